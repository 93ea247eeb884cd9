#pragma once

#include <QFileInfo>
#include <QRect>
#include <QString>

#include <cstdint>
#include <string>

class QWidget;

namespace quarlo {

// The libraries below speak UTF-8 std::string; the window speaks QString.
inline QString FromStd(const std::string& s)
{
    return QString::fromStdString(s);
}

inline std::string ToStd(const QString& s)
{
    return s.toStdString();
}

inline QString FolderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

// Where a window of the given size goes to be centred over the reference rectangle.
// Halves truncate towards zero; the result is not limited to the screen.
QPoint CentredPosition(const QRect& reference, const QSize& window);
// The rectangle a window gets when resized, keeping its centre when asked.
QRect ResizedRect(const QRect& old, int width, int height, bool keepCentre);

// Centres a top-level window over reference, or over its parent, or over its screen.
bool CentreWindow(QWidget* window, QWidget* reference = nullptr);
bool ResizeWindow(QWidget* window, int width, int height, bool keepCentre);

// "0x" + 16 hexadecimal digits + ": " + the value in decimal, signed or unsigned.
std::string FormatTraceSigned(int64_t value);
std::string FormatTraceUnsigned(int64_t value);
// Write one such line to standard error.
void DebugTraceSigned(int64_t value);
void DebugTraceUnsigned(int64_t value);

} // namespace quarlo
