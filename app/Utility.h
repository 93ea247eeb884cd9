#pragma once

#include <QFileInfo>
#include <QRect>
#include <QString>

#include <cstdint>
#include <string>

class QWidget;

namespace quarlo {

// The libraries below speak UTF-8 std::string; the window speaks QString.
inline QString fromStd(const std::string& s)
{
    return QString::fromStdString(s);
}

inline std::string toStd(const QString& s)
{
    return s.toStdString();
}

inline QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

// Where a window of the given size goes to be centred over the reference rectangle.
// Halves truncate towards zero; the result is not limited to the screen.
QPoint centredPosition(const QRect& reference, const QSize& window);

// Centres a top-level window over reference, or over its parent, or over its screen.
bool centreWindow(QWidget* window, QWidget* reference = nullptr);

// "0x" + 16 hexadecimal digits + ": " + the value in decimal, signed or unsigned.
std::string formatTraceSigned(int64_t value);
std::string formatTraceUnsigned(int64_t value);
// Write one such line to standard error.
void debugTraceSigned(int64_t value);
void debugTraceUnsigned(int64_t value);

} // namespace quarlo
