#include "MainWindow.h"

#include <QFileInfo>

// The comparison of the open save with another file. For now it only says so; the differences
// window takes this place.

namespace quarlo {

void MainWindow::compareWith(const QString& path)
{
    showStatus(tr("Comparing with %1 is not available yet.").arg(QFileInfo(path).fileName()));
}

} // namespace quarlo
