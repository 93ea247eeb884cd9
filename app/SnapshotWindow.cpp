#include "SnapshotWindow.h"

#include "Controls.h"
#include "SwitchChangeModel.h"
#include "Utility.h"

#include <QApplication>
#include <QCloseEvent>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace quarlo {

SnapshotWindow::SnapshotWindow(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("SnapWindow"));
    setWindowTitle(tr("Changed switches"));
    changeList_ = makeControl<ReportView>(this, "ChangeList", tr("Changed switches"));
    model_ = new SwitchChangeModel(this);
    changeList_->setModel(model_);
    changeList_->setHeaderHidden(true);
    changeList_->setColumnWidths({156});
    changeList_->setIconSize(QSize(16, 16));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(changeList_);
    fitSize();
    refitOnFontChange(this, [this] { fitSize(); });
    hide();
}

void SnapshotWindow::showChanges(std::vector<SwitchChange> changes, const std::array<QIcon, 3>& pictures)
{
    model_->show(std::move(changes), pictures);
}

void SnapshotWindow::clearChanges()
{
    model_->clear();
}

int SnapshotWindow::changeCount() const
{
    return model_->rowCount();
}

// A window of one size: a window manager offers no maximise button for it. It is wide enough
// for its whole title beside the title bar's icon and close button.
void SnapshotWindow::fitSize()
{
    const int titleBar = std::max(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this), fontMetrics().height() + 8);
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + 3 * titleBar;
    setFixedSize(std::max(designedPixels(this, 204), titleWidth), designedPixels(this, 225));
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
