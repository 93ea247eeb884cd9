#include "Utility.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cinttypes>
#include <cstdio>

namespace quarlo {

QPoint centredPosition(const QRect& reference, const QSize& window)
{
    const int right = reference.x() + reference.width();
    const int bottom = reference.y() + reference.height();
    return {right - reference.width() / 2 - window.width() / 2, bottom - reference.height() / 2 - window.height() / 2};
}

QRect resizedRect(const QRect& old, int width, int height, bool keepCentre)
{
    QPoint topLeft = old.topLeft();
    if (keepCentre) {
        topLeft.rx() += (old.width() - width) / 2;
        topLeft.ry() += (old.height() - height) / 2;
    }
    return {topLeft, QSize(width, height)};
}

bool centreWindow(QWidget* window, QWidget* reference)
{
    if (!window)
        return false;
    QRect area;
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

bool resizeWindow(QWidget* window, int width, int height, bool keepCentre)
{
    if (!window)
        return false;
    if (!window->isWindow()) {
        window->resize(width, height);
        return true;
    }
    const QRect target = resizedRect(window->frameGeometry(), width, height, keepCentre);
    window->move(target.topLeft());
    window->resize(width - (window->frameGeometry().width() - window->width()),
                   height - (window->frameGeometry().height() - window->height()));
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
