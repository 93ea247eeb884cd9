/*
 * Centres windows over another window or a screen, and formats 64-bit values as trace lines. The
 * debug functions print what the format functions return.
 */
#include "Utility.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cinttypes>
#include <cstdio>

namespace quarlo {

QPoint centredPosition(const QRect& reference, const QSize& window)
{
    // Edges are x + width, as QRect::right() would be one less. For x 0, width 101 and a window 51
    // wide, the left edge is 101 - 50 - 25 = 26.
    const int right = reference.x() + reference.width();
    const int bottom = reference.y() + reference.height();
    return {right - reference.width() / 2 - window.width() / 2, bottom - reference.height() / 2 - window.height() / 2};
}

bool centreWindow(QWidget* window, QWidget* reference)
{
    if (!window)
        return false;
    QRect area;
    // A child widget's parent is widened to its top-level window, whose frame is in screen
    // coordinates.
    if (!reference)
        reference = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (reference) {
        area = reference->frameGeometry();
    } else {
        QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return false;
        area = screen->geometry();
    }
    if (!area.isValid())
        return false;
    window->move(centredPosition(area, window->frameGeometry().size()));
    return true;
}

std::string formatTraceSigned(int64_t value)
{
    char text[64];
    std::snprintf(text, sizeof text, "0x%016" PRIx64 ": %" PRId64, static_cast<uint64_t>(value), value);
    return text;
}

std::string formatTraceUnsigned(int64_t value)
{
    char text[64];
    // Both numbers show the same bits: -1 prints as 0xffffffffffffffff and 18446744073709551615,
    // where the signed form ends in -1.
    std::snprintf(text, sizeof text, "0x%016" PRIx64 ": %" PRIu64, static_cast<uint64_t>(value), static_cast<uint64_t>(value));
    return text;
}

void debugTraceSigned(int64_t value)
{
    std::fprintf(stderr, "%s\n", formatTraceSigned(value).c_str());
}

void debugTraceUnsigned(int64_t value)
{
    std::fprintf(stderr, "%s\n", formatTraceUnsigned(value).c_str());
}

} // namespace quarlo
