#include "Controls.h"

#include "NumericInput.h"
#include "SwitchEditor.h"

#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>

#include "Settings.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace quarlo {

QString displayName(const std::string& raw)
{
    return QString::fromStdString(displayText(raw));
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit doubleClicked();
    QLabel::mouseDoubleClickEvent(event);
}

void stepGotoBox(KeyEdit* box, const QKeyEvent* event, int rowCount)
{
    if ((event->key() != Qt::Key_Up && event->key() != Qt::Key_Down) || rowCount <= 0)
        return;
    const std::string next = stepGotoText(box->text().toStdString(), event->key() == Qt::Key_Up ? +1 : -1,
                                          static_cast<size_t>(rowCount));
    box->selectAll();
    box->insert(QString::fromStdString(next));
}

void cleanGotoBox(KeyEdit* box, QPushButton* button, int rowCount)
{
    const QString text = box->text();
    QString clean;
    if (!text.isEmpty() && rowCount > 0)
        clean = QString::fromStdString(gotoText(numericEditFilter(text.toStdString(), false), static_cast<size_t>(rowCount)));
    button->setEnabled(!clean.isEmpty());
    if (rowCount > 0 && clean != text) {
        const QSignalBlocker block(box);
        box->setText(clean);
    }
}

void goToTypedRow(const KeyEdit* box, ReportList* list)
{
    bool ok = false;
    const int row = box->text().toInt(&ok);
    if (!ok || row < 0 || row >= list->topLevelItemCount())
        return;
    list->selectRow(row);
    list->focusIfPossible();
}

int findRowWithText(const ReportList* list, const QString& text, int first)
{
    if (text.isEmpty())
        return -1;
    for (int r = std::max(first, 0); r < list->topLevelItemCount(); ++r) {
        if (list->topLevelItem(r)->text(0).contains(text, Qt::CaseInsensitive))
            return r;
    }
    return -1;
}

QString formatNumber(int64_t value)
{
    return QLocale().toString(static_cast<qlonglong>(value));
}

ReportList::ReportList(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void ReportList::setColumns(const QStringList& captions, const QList<int>& widths, bool showHeader)
{
    setColumnCount(static_cast<int>(captions.size()));
    setHeaderLabels(captions);
    header()->setVisible(showHeader);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    // the first column takes what a grown list gains
    for (int i = 0; i < captions.size(); ++i) {
        header()->setSectionResizeMode(i, i == 0 ? QHeaderView::Stretch : QHeaderView::Fixed);
        if (widths.value(i) == 0)
            setColumnHidden(i, true);
        else
            setColumnWidth(i, widths.value(i));
    }
}

int ReportList::selectedRow() const
{
    const QList<QTreeWidgetItem*> items = selectedItems();
    return items.isEmpty() ? -1 : indexOfTopLevelItem(items.constFirst());
}

void ReportList::selectRow(int row)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return;
    setCurrentItem(item);
    item->setSelected(true);
    scrollToItem(item);
}

void ReportList::focusIfPossible()
{
    if (isEnabled() && isVisible())
        setFocus();
}

void ReportList::keyPressEvent(QKeyEvent* event)
{
    bool swallow = false;
    emit keyPressed(event, &swallow);
    if (!swallow)
        QTreeWidget::keyPressEvent(event);
}

void ReportList::keyReleaseEvent(QKeyEvent* event)
{
    emit keyReleased(event);
    QTreeWidget::keyReleaseEvent(event);
}

void ReportList::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit mouseDoubleClicked(event);
    QTreeWidget::mouseDoubleClickEvent(event);
}

void KeyEdit::keyPressEvent(QKeyEvent* event)
{
    emit keyPressed(event);
    QLineEdit::keyPressEvent(event);
}

void KeyEdit::keyReleaseEvent(QKeyEvent* event)
{
    emit keyReleased(event);
    QLineEdit::keyReleaseEvent(event);
}

} // namespace quarlo
