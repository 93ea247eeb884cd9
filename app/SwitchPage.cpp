#include "SwitchPage.h"

#include "AnchorLayout.h"
#include "Controls.h"
#include "MessageText.h"
#include "NumericInput.h"
#include "PageHost.h"
#include "SaveDocument.h"
#include "Settings.h"
#include "SnapshotWindow.h"
#include "UiHost.h"

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>

namespace quarlo {

SwitchPage::SwitchPage(PageHost& host, QWidget* parent) : QWidget(parent), host_(host)
{
    gotoEdit_ = placeControl<KeyEdit>(this, "GotoEdit", 12, 12, 42, 24);
    gotoEdit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gotoEdit_->setMaxLength(4);
    gotoButton_ = placeControl<QPushButton>(this, "SwGoto", 60, 12, 70, 25, QStringLiteral("Go &to..."));
    snapshotButton_ = placeControl<QPushButton>(this, "SwSnap", 136, 12, 26, 25, QStringLiteral("S"));
    findEdit_ = placeControl<KeyEdit>(this, "FindEdit", 168, 12, 221, 24);
    findButton_ = placeControl<QPushButton>(this, "SwFind", 396, 12, 70, 25, QStringLiteral("Fi&nd"));
    findNextButton_ = placeControl<QPushButton>(this, "SwNext", 472, 12, 70, 25, QStringLiteral("Ne&xt"));
    switchList_ = placeControl<ReportList>(this, "SwitchList", ListArea.x(), ListArea.y(), ListArea.width(), ListArea.height());
    switchList_->setColumns({QString()}, {494}, false);
    switchList_->setIconSize(QSize(16, 16));
    switchList_->setContextMenuPolicy(Qt::CustomContextMenu);
    // shown under a shortened list when the array holds more than the list can show
    listEndLabel_ = placeControl<QLabel>(this, "SwitchEnd", ListArea.x(), ListArea.bottom() + 1 - ListEndHeight + 4,
                                         ListArea.width(), 16);
    listEndLabel_->hide();
    snapshotButton_->setToolTip(QStringLiteral("Switch snapshots: take one (F8), then search for what changed (F9)"));
    gotoEdit_->setToolTip(QStringLiteral("A switch number; Up and Down step it"));
    findEdit_->setToolTip(QStringLiteral("Text to find in the switch names"));
    layout_ = new AnchorLayout(this, PageDesignedSize);
    layout_->anchor(findEdit_, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge);
    layout_->anchor(findButton_, Qt::RightEdge | Qt::TopEdge);
    layout_->anchor(findNextButton_, Qt::RightEdge | Qt::TopEdge);
    layout_->anchor(switchList_, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
    layout_->anchor(listEndLabel_, Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge);

    connect(gotoEdit_, &QLineEdit::textChanged, this, [this] { gotoEdited(); });
    connect(findEdit_, &QLineEdit::textChanged, this, [this] { findEdited(); });
    connect(gotoButton_, &QPushButton::clicked, this, &SwitchPage::goToRow);
    connect(findButton_, &QPushButton::clicked, this, [this] { findSwitch(findButton_); });
    connect(findNextButton_, &QPushButton::clicked, this, [this] { findSwitch(findNextButton_); });
    connect(snapshotButton_, &QPushButton::clicked, this, &SwitchPage::showSnapshotMenu);
    connect(gotoEdit_, &KeyEdit::keyPressed, this, [this](QKeyEvent* e) { stepGotoBox(gotoEdit_, e, rowCount()); });
    connect(gotoEdit_, &KeyEdit::keyReleased, this, [this](QKeyEvent* e) {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && gotoButton_->isEnabled())
            goToRow();
    });
    connect(findEdit_, &KeyEdit::keyReleased, this, [this](QKeyEvent* e) {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && findButton_->isEnabled())
            findSwitch(findButton_);
    });
    // Space cycles once per press. A held key repeats: Qt flags the repeats, and an X server may
    // send release/press pairs that share one timestamp.
    connect(switchList_, &ReportList::keyPressed, this, [this](QKeyEvent* e, bool*) {
        if (e->key() != Qt::Key_Space)
            return;
        const bool repeat = e->isAutoRepeat() || (e->timestamp() != 0 && e->timestamp() == spaceReleasedAt_);
        if (!repeat && switchList_->selectedRow() >= 0)
            cycleRow(switchList_->selectedRow());
    });
    connect(switchList_, &ReportList::keyReleased, this, [this](QKeyEvent* e) {
        if (e->key() == Qt::Key_Space)
            spaceReleasedAt_ = e->timestamp();
    });
    connect(switchList_, &ReportList::mouseDoubleClicked, this, [this](QMouseEvent* e) {
        if (e->button() != Qt::LeftButton)
            return;
        if (QTreeWidgetItem* item = switchList_->itemAt(e->position().toPoint()))
            cycleRow(switchList_->indexOfTopLevelItem(item));
    });
    // the page from top to bottom, left to right
    QWidget* const tabOrder[] = {gotoEdit_, gotoButton_, snapshotButton_, findEdit_, findButton_, findNextButton_, switchList_};
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

void SwitchPage::attach(const SwitchPageMenus& menus)
{
    menus_ = menus;
    // these keys act while the switch list has the focus
    switchList_->addActions({menus_.none, menus_.falseItem, menus_.trueItem});
    connect(switchList_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // no menu where no row lies under the pointer
        if (switchList_->itemAt(pos) && menus_.switchMenu)
            menus_.switchMenu->popup(switchList_->viewport()->mapToGlobal(pos));
    });
    const std::pair<QAction*, SwitchValue> values[] = {
        {menus_.none, SwitchValue::None}, {menus_.falseItem, SwitchValue::False}, {menus_.trueItem, SwitchValue::True}};
    for (const auto& [action, entryValue] : values) {
        const SwitchValue value = entryValue; // clang before 16 cannot capture a structured binding
        connect(action, &QAction::triggered, this, [this, value] {
            if (switchList_->selectedRow() >= 0)
                setSwitchValue(switchList_->selectedRow(), value);
        });
    }
    for (QAction* item : {menus_.create, menus_.remove, menus_.search})
        connect(item, &QAction::triggered, this, [this, item] { runSnapshotItem(item); });
}

void SwitchPage::setSnapshotWindow(SnapshotWindow* window)
{
    snapshotWindow_ = window;
    connect(snapshotWindow_->changeList(), &QTreeWidget::itemSelectionChanged, this, [this] { changeSelected(); });
}

bool SwitchPage::loaded() const
{
    return host_.document().loaded();
}

int SwitchPage::rowCount() const
{
    return switchList_->topLevelItemCount();
}

void SwitchPage::showListEnd(const QString& text)
{
    listEndLabel_->setText(text);
    listEndLabel_->setVisible(!text.isEmpty());
    layout_->redesign(switchList_, text.isEmpty() ? ListArea : ListArea.adjusted(0, 0, 0, -ListEndHeight));
}

void SwitchPage::reset()
{
    switchList_->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{gotoButton_, findButton_, findNextButton_, gotoEdit_, findEdit_, snapshotButton_})
        w->setEnabled(false);
    {
        const QSignalBlocker blockGoto(gotoEdit_);
        const QSignalBlocker blockFind(findEdit_);
        gotoEdit_->clear();
        findEdit_->clear();
    }
    editor_.reset();
    showListEnd({});
    lastFoundRow_ = 0;
}

void SwitchPage::remember(SwitchPageMemo& memo) const
{
    memo.gotoText = gotoEdit_->text();
    memo.findText = findEdit_->text();
    memo.pending = true;
    if (const int row = switchList_->selectedRow(); row >= 0)
        memo.selectedIndex = row;
}

void SwitchPage::fill()
{
    host_.hideSnapshotWindow();
    // a save without the pages' fields leaves the page empty, without a word
    if (!loaded() || !host_.document().hasPageFields())
        return;
    for (QWidget* w : std::initializer_list<QWidget*>{gotoButton_, findButton_, findNextButton_, gotoEdit_, findEdit_})
        w->setEnabled(false);
    UiLock lock(host_);

    // after a reopen the memo already holds what the page showed; otherwise take it now
    SwitchPageMemo& memo = host_.memo();
    if (!memo.pending)
        remember(memo);
    memo.pending = false;
    {
        const QSignalBlocker blockGoto(gotoEdit_);
        const QSignalBlocker blockFind(findEdit_);
        gotoEdit_->clear();
        findEdit_->clear();
    }
    switchList_->clear();
    showListEnd({});

    if (!editor_.fill(host_.document()) || !loaded())
        return;
    const std::vector<std::string> captions = switchCaptions(editor_, host_.settings());
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(captions.size()));
    for (size_t r = 0; r < captions.size(); ++r) {
        auto* item = new QTreeWidgetItem({displayName(captions[r])});
        item->setIcon(0, menus_.pictures[static_cast<size_t>(editor_.values()[r])]);
        items.append(item);
        host_.pumpEvents();
        if (!loaded()) {
            qDeleteAll(items);
            return;
        }
    }
    switchList_->addTopLevelItems(items);
    showListEnd(messageText(switchListEndMessage(editor_)));
    host_.showStatus(QStringLiteral("%1 switches in the list.").arg(formatNumber(rowCount())));
    if (rowCount() == 0)
        return;

    gotoEdit_->setEnabled(true);
    findEdit_->setEnabled(true);
    snapshotButton_->setEnabled(true);
    if (menus_.remove) {
        menus_.remove->setEnabled(snapshotSize() > 0);
        menus_.search->setEnabled(snapshotSize() > 0);
    }
    // room for the last row's number, however many switches there are
    gotoEdit_->setMaxLength(std::max<int>(4, static_cast<int>(QString::number(rowCount() - 1).size())));
    // with nothing remembered, the game's first switch
    gotoEdit_->setText(memo.gotoText.isEmpty() ? QStringLiteral("1") : memo.gotoText);
    gotoEdited();
    findEdit_->setText(memo.findText);
    findEdited();
    if (memo.selectedIndex < 0 || memo.selectedIndex >= rowCount())
        memo.selectedIndex = 0;
    switchList_->selectRow(memo.selectedIndex);

    lock.release(); // before the focus: a locked page cannot take it
    switchList_->focusIfPossible();
}

void SwitchPage::gotoEdited()
{
    cleanGotoBox(gotoEdit_, gotoButton_, rowCount());
}

void SwitchPage::findEdited()
{
    if (rowCount() > 0) {
        findNextButton_->setEnabled(false);
        lastFoundRow_ = 0;
        findButton_->setEnabled(!findEdit_->text().isEmpty());
    } else {
        findButton_->setEnabled(false);
    }
}

void SwitchPage::goToRow()
{
    // the number is the row: #0000 is element 0
    goToTypedRow(gotoEdit_, switchList_);
}

void SwitchPage::findSwitch(QObject* button)
{
    if (button != findButton_ && button != findNextButton_)
        return;
    const int first = button == findNextButton_ ? lastFoundRow_ + 1 : 0;
    const QString text = findEdit_->text();
    if (text.isEmpty() || rowCount() == 0)
        return;
    if (first >= rowCount())
        return; // the last match was the last row: nothing, and Next stays
    if (const int r = findRowWithText(switchList_, text, first); r >= 0) {
        lastFoundRow_ = r;
        switchList_->selectRow(r);
        findNextButton_->setEnabled(true);
        switchList_->focusIfPossible();
        return;
    }
    switchList_->focusIfPossible();
    findNextButton_->setEnabled(false);
    lastFoundRow_ = 0;
}

void SwitchPage::setSwitchValue(int row, SwitchValue value)
{
    if (row < 0 || row >= rowCount())
        return;
    if (editor_.setSwitchValue(host_.document(), static_cast<size_t>(row), value) && loaded()) {
        switchList_->topLevelItem(row)->setIcon(0, menus_.pictures[static_cast<size_t>(value)]);
        host_.showStatus(QStringLiteral("Switch %1 set to %2.")
                             .arg(QString::fromStdString(switchNumberText(row)),
                                  QString::fromLatin1(switchValueName(value))));
    }
}

void SwitchPage::cycleRow(int row)
{
    if (row < 0 || static_cast<size_t>(row) >= editor_.count())
        return;
    setSwitchValue(row, nextSwitchValue(editor_.values()[static_cast<size_t>(row)]));
}

void SwitchPage::showSnapshotMenu()
{
    if (!snapshotButton_->isEnabled())
        return;
    if (rowCount() > 0 && menus_.snapMenu)
        menus_.snapMenu->popup(QCursor::pos());
    else
        snapshotButton_->setEnabled(false);
}

void SwitchPage::clearSnapshot()
{
    snapshot_.clear();
    host_.hideSnapshotWindow();
    if (snapshotWindow_)
        snapshotWindow_->changeList()->clear();
    menus_.remove->setEnabled(false);
    menus_.search->setEnabled(false);
}

void SwitchPage::runSnapshotItem(QAction* item)
{
    if (rowCount() == 0 || !snapshotButton_->isEnabledTo(this)) {
        snapshotButton_->setEnabled(false);
        clearSnapshot();
        return;
    }
    if (item == menus_.create) {
        clearSnapshot();
        snapshot_ = editor_.values();
        host_.showStatus(QStringLiteral("Snapshot taken of %1 switches.").arg(formatNumber(static_cast<int64_t>(snapshot_.size()))));
        menus_.remove->setEnabled(!snapshot_.empty());
        menus_.search->setEnabled(!snapshot_.empty());
    } else if (item == menus_.remove) {
        clearSnapshot();
    } else if (item == menus_.search) {
        if (snapshot_.empty()) {
            clearSnapshot();
            return;
        }
        if (!snapshotWindow_)
            return;
        ReportList* list = snapshotWindow_->changeList();
        {
            const QSignalBlocker block(list);
            list->clear();
            for (const SwitchChange& change : compareWithSnapshot(snapshot_, editor_.values())) {
                auto* line = new QTreeWidgetItem({QString::fromStdString(switchChangeText(change))});
                line->setData(0, RowRole, static_cast<int>(change.row));
                line->setIcon(0, menus_.pictures[static_cast<size_t>(change.old)]);
                list->addTopLevelItem(line);
            }
        }
        host_.showStatus(QStringLiteral("%1 switches changed since the snapshot.").arg(formatNumber(list->topLevelItemCount())));
        if (list->topLevelItemCount() == 0)
            host_.ui().showMessage(host_.window(), QStringLiteral("Nothing has changed... "));
        else
            snapshotWindow_->show();
    }
}

void SwitchPage::changeSelected()
{
    if (!snapshotWindow_)
        return;
    const int line = snapshotWindow_->changeList()->selectedRow();
    if (line < 0 || rowCount() == 0)
        return;
    const int row = snapshotWindow_->changeList()->topLevelItem(line)->data(0, RowRole).toInt();
    if (row < 0 || row >= rowCount())
        return;
    switchList_->selectRow(row);
}

} // namespace quarlo
