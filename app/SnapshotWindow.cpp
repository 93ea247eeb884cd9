#include "SnapshotWindow.h"

#include "Controls.h"
#include "Utility.h"

#include <QCloseEvent>
#include <QShowEvent>

namespace quarlo {

SnapshotWindow::SnapshotWindow(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("SnapWindow"));
    setWindowTitle(QStringLiteral("Changed switches"));
    setFixedSize(204, 225);
    changeList_ = placeControl<ReportList>(this, "ChangeList", 8, 8, 188, 210);
    changeList_->setColumns({QString()}, {156}, false);
    changeList_->setIconSize(QSize(16, 16));
    hide();
}

void SnapshotWindow::showEvent(QShowEvent* event)
{
    // the main window may have moved since the last time; a restore by the system keeps its place
    if (!event->spontaneous())
        centreWindow(this, parentWidget());
    QWidget::showEvent(event);
}

void SnapshotWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}

} // namespace quarlo
