#include "TSnapF.h"

#include "Controls.h"
#include "Utility.h"

#include <QCloseEvent>
#include <QShowEvent>

namespace quarlo {

TSnapF::TSnapF(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("TSnapF"));
    setWindowTitle(QStringLiteral("Changed switches"));
    setFixedSize(204, 225);
    ChangeList = Place<ReportList>(this, "ChangeList", 8, 8, 188, 210);
    ChangeList->setColumns({QString(), QString()}, {156, 0}, false);
    ChangeList->setIconSize(QSize(16, 16));
    hide();
}

void TSnapF::paintEvent(QPaintEvent* event)
{
    // a modal box of the main window may have left it disabled
    if (!isEnabled())
        setEnabled(true);
    if (keepShown && !keepShown()) {
        hide();
        return;
    }
    QWidget::paintEvent(event);
}

void TSnapF::showEvent(QShowEvent* event)
{
    // the main window may have moved since the last time; a restore by the system keeps its place
    if (!event->spontaneous())
        CentreWindow(this, parentWidget());
    QWidget::showEvent(event);
}

void TSnapF::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}

} // namespace quarlo
