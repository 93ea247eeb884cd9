/*
 * Shows a save's switches in a list with Go to and Find, edits one value at a time and compares
 * the values with an earlier snapshot. After construction come attach() and setSnapshotWindow(),
 * then fill() to show a save and reset() to empty the page. The editor holds the values and writes
 * edits to the document; the model points into the editor, so it is cleared before the editor is
 * refilled or reset. Space, a double click and the value actions all end in setSwitchValue(),
 * which writes and then refreshes the list.
 */
#include "SwitchPage.h"

#include "Controls.h"
#include "MessageText.h"
#include "NumericInput.h"
#include "PageHost.h"
#include "SaveDocument.h"
#include "Settings.h"
#include "SnapshotWindow.h"
#include "SwitchModel.h"
#include "UiHost.h"

#include <QAction>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

namespace quarlo {

SwitchPage::SwitchPage(PageHost& host, QWidget* parent) : QWidget(parent), host_(host)
{
    gotoEdit_ = makeControl<KeyEdit>(this, "GotoEdit", tr("Switch number to go to"));
    gotoEdit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Enough for rows up to 9999. fill() raises the limit for longer lists: 12000 rows end at
    // 11999, which takes 5 digits.
    gotoEdit_->setMaxLength(4);
    fitDigits(gotoEdit_, 5);
    gotoButton_ = makeControl<QPushButton>(this, "SwGoto", {}, tr("Go &to..."));
    snapshotButton_ = makeControl<QPushButton>(this, "SwSnap", tr("Switch snapshots"), tr("S"));
    // a square button, as wide as it is high
    snapshotButton_->setFixedWidth(std::max(snapshotButton_->sizeHint().height(),
                                            snapshotButton_->fontMetrics().horizontalAdvance(snapshotButton_->text()) +
                                                2 * style()->pixelMetric(QStyle::PM_ButtonMargin) + 4));
    findEdit_ = makeControl<KeyEdit>(this, "FindEdit", tr("Text to find in the switch names"));
    findButton_ = makeControl<QPushButton>(this, "SwFind", {}, tr("Fi&nd"));
    findNextButton_ = makeControl<QPushButton>(this, "SwNext", {}, tr("Ne&xt"));
    switchList_ = makeControl<ReportView>(this, "SwitchList", tr("Switches"));
    model_ = new SwitchModel(this);
    switchList_->setModel(model_);
    switchList_->setHeaderHidden(true);
    switchList_->setColumnWidths({494});
    switchList_->setIconSize(QSize(16, 16));
    switchList_->setContextMenuPolicy(Qt::CustomContextMenu);
    // shown under a shortened list when the array holds more than the list can show
    listEndLabel_ = makeControl<QLabel>(this, "SwitchEnd", {});
    listEndLabel_->setWordWrap(true);
    listEndLabel_->hide();
    snapshotButton_->setToolTip(tr("Switch snapshots: take one (F8), then search for what changed (F9)"));
    gotoEdit_->setToolTip(tr("A switch number; Up and Down step it"));
    findEdit_->setToolTip(tr("Text to find in the switch names"));

    auto* page = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(gotoEdit_);
    top->addWidget(gotoButton_);
    top->addWidget(snapshotButton_);
    top->addWidget(findEdit_, 1);
    top->addWidget(findButton_);
    top->addWidget(findNextButton_);
    page->addLayout(top);
    page->addWidget(switchList_, 1);
    page->addWidget(listEndLabel_);

    // textChanged also fires when code sets the text, not just on typing, which is why reset() and
    // fill() block it while they clear the boxes.
    connect(gotoEdit_, &QLineEdit::textChanged, this, [this] { gotoEdited(); });
    connect(findEdit_, &QLineEdit::textChanged, this, [this] { findEdited(); });
    connect(gotoButton_, &QPushButton::clicked, this, &SwitchPage::goToRow);
    connect(findButton_, &QPushButton::clicked, this, [this] { findSwitch(findButton_); });
    connect(findNextButton_, &QPushButton::clicked, this, [this] { findSwitch(findNextButton_); });
    connect(snapshotButton_, &QPushButton::clicked, this, &SwitchPage::showSnapshotMenu);
    connect(gotoEdit_, &KeyEdit::keyPressed, this, [this](QKeyEvent* e) { stepGotoBox(gotoEdit_, e, rowCount()); });
    // Return does the button's work under the button's own condition, so a number the button would
    // refuse is refused here too.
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
    connect(switchList_, &ReportView::keyPressed, this, [this](QKeyEvent* e, bool*) {
        if (e->key() != Qt::Key_Space)
            return;
        // A release stamped 5000 followed by a press stamped 5000 is a held key and is skipped; a
        // press stamped 5080 cycles the value. A zero timestamp says nothing about the time, so it
        // is not compared.
        const bool repeat = e->isAutoRepeat() || (e->timestamp() != 0 && e->timestamp() == spaceReleasedAt_);
        if (!repeat && switchList_->selectedRow() >= 0)
            cycleRow(switchList_->selectedRow());
    });
    connect(switchList_, &ReportView::keyReleased, this, [this](QKeyEvent* e) {
        if (e->key() == Qt::Key_Space)
            spaceReleasedAt_ = e->timestamp();
    });
    connect(switchList_, &ReportView::mouseDoubleClicked, this, [this](QMouseEvent* e) {
        if (e->button() != Qt::LeftButton)
            return;
        // A double click below the last row has no index and changes nothing.
        if (const QModelIndex index = switchList_->indexAt(e->position().toPoint()); index.isValid())
            cycleRow(index.row());
    });
    // the page from top to bottom, left to right
    QWidget* const tabOrder[] = {gotoEdit_, gotoButton_, snapshotButton_, findEdit_, findButton_, findNextButton_, switchList_};
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

// Call this once, before the first fill(), which takes its pictures from these menus. A second
// call would connect everything again, and one trigger would then run its handler twice.
void SwitchPage::attach(const SwitchPageMenus& menus)
{
    menus_ = menus;
    // these keys act while the switch list has the focus
    switchList_->addActions({menus_.none, menus_.falseItem, menus_.trueItem});
    connect(switchList_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // no menu where no row lies under the pointer
        if (switchList_->indexAt(pos).isValid() && menus_.switchMenu)
            menus_.switchMenu->popup(switchList_->viewport()->mapToGlobal(pos));
    });
    // The row is looked up when the action is triggered, so the value goes to whatever row is
    // selected at that moment.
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
    // A Qt view gets a new selection model with each setModel(), so this connection holds only as
    // long as the list keeps the model it had here. SnapshotWindow sets that model in its
    // constructor.
    connect(snapshotWindow_->changeList()->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { changeSelected(); });
}

bool SwitchPage::loaded() const
{
    return host_.document().loaded();
}

int SwitchPage::rowCount() const
{
    // This is the count the view was told, not the editor's: it is 0 from model_->clear() on, even
    // while the editor still holds values.
    return model_->rowCount();
}

void SwitchPage::showListEnd(const QString& text)
{
    listEndLabel_->setText(text);
    // A hidden label takes no room in the layout, so an empty text gives the space back to the
    // list.
    listEndLabel_->setVisible(!text.isEmpty());
}

// The snapshot is not dropped here. A later fill() enables its menu items again when it still has
// entries.
void SwitchPage::reset()
{
    // the view lets go of the rows before the editor drops or refills them
    model_->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{gotoButton_, findButton_, findNextButton_, gotoEdit_, findEdit_, snapshotButton_})
        w->setEnabled(false);
    {
        // Without the blockers, clearing the boxes would run gotoEdited() and findEdited() in the
        // middle of the teardown.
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
    // Tells the next fill() to use this memo instead of reading the boxes, which reset() may have
    // emptied by then.
    memo.pending = true;
    // With nothing selected, the index already in the memo is kept.
    if (const int row = switchList_->selectedRow(); row >= 0)
        memo.selectedIndex = row;
}

void SwitchPage::fill()
{
    // The window's lines refer to rows of the list that is about to be replaced.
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
    // Used up by this fill: the next one reads the boxes again unless remember() is called before
    // it.
    memo.pending = false;
    {
        const QSignalBlocker blockGoto(gotoEdit_);
        const QSignalBlocker blockFind(findEdit_);
        gotoEdit_->clear();
        findEdit_->clear();
    }
    // the view lets go of the rows before the editor drops or refills them
    model_->clear();
    showListEnd({});

    // On failure the page stays as prepared above: an empty list, with the boxes and their buttons
    // disabled.
    if (!editor_.fill(host_.document()) || !loaded())
        return;
    // one reset of the model, however many switches: no item per row, no events let through
    model_->show(editor_, switchCaptions(editor_, host_.settings()), menus_.pictures);
    showListEnd(messageText(switchListEndMessage(editor_)));
    host_.showStatus(tr("%1 switches in the list.").arg(formatNumber(rowCount())));
    if (rowCount() == 0)
        return;

    gotoEdit_->setEnabled(true);
    findEdit_->setEnabled(true);
    snapshotButton_->setEnabled(true);
    // The menu items are null until attach() has run; remove stands for search as well in this
    // check.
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
    // Called directly because setText() emits no textChanged when the text stays the same: the box
    // was just cleared, so an empty remembered text would otherwise leave the Find buttons unset.
    findEdited();
    // The new list may be shorter than the remembered one: index 120 in a list of 100 rows falls
    // back to row 0.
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
        // A changed text makes the last match meaningless, so Next stays off until Find has a
        // match for the new text.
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

bool SwitchPage::showSwitch(int64_t number)
{
    // Compared in 64 bits before anything is narrowed, so a huge number cannot wrap round to a
    // valid row.
    if (number < 0 || number >= rowCount())
        return false;
    // Going through the box leaves the number visible there, just as if it had been typed.
    gotoEdit_->setText(QString::number(number));
    goToRow();
    return true;
}

void SwitchPage::findSwitch(QObject* button)
{
    if (button != findButton_ && button != findNextButton_)
        return;
    // Find starts at row 0 and Next one past the last match: after a match in row 7 it starts at
    // row 8. The search does not wrap round to the top.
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
    // No match: the selection stays where it was. The focus moves to the list first, because Qt
    // passes the focus of a widget being disabled along the tab order by itself.
    switchList_->focusIfPossible();
    findNextButton_->setEnabled(false);
    lastFoundRow_ = 0;
}

void SwitchPage::setSwitchValue(int row, SwitchValue value)
{
    if (row < 0 || row >= rowCount())
        return;
    const bool written = editor_.setSwitchValue(host_.document(), static_cast<size_t>(row), value);
    // The document is asked again after the write; once it is no longer loaded, there are no
    // values to show.
    if (!loaded())
        return;
    // Runs even when nothing was written, since the editor may have read the array afresh during
    // the attempt and its values may differ from those on screen.
    showValues();
    if (written) {
        host_.showStatus(tr("Switch %1 set to %2.")
                             .arg(QString::fromStdString(switchNumberText(row)),
                                  QString::fromLatin1(switchValueName(value))));
    }
}

// The editor's values after an edit: the same rows, or, when it had to walk the array again
// first, perhaps others.
void SwitchPage::showValues()
{
    // With the same count the captions are kept and just the pictures are redrawn, which leaves
    // selection and scroll position alone.
    if (static_cast<size_t>(model_->rowCount()) == editor_.count()) {
        model_->valuesChanged();
        return;
    }
    // Read before show(), whose model reset drops the selection.
    const int selected = switchList_->selectedRow();
    model_->show(editor_, switchCaptions(editor_, host_.settings()), menus_.pictures);
    // Selected row 120 in a list now 100 rows long becomes row 99; no selection, -1, stays -1.
    switchList_->selectRow(std::min(selected, rowCount() - 1));
}

void SwitchPage::cycleRow(int row)
{
    // Checked against the editor's count because the editor's values are indexed below;
    // setSwitchValue() then checks the row against the model's count.
    if (row < 0 || static_cast<size_t>(row) >= editor_.count())
        return;
    setSwitchValue(row, nextSwitchValue(editor_.values()[static_cast<size_t>(row)]));
}

void SwitchPage::showSnapshotMenu()
{
    if (!snapshotButton_->isEnabled())
        return;
    // The button can still be enabled from an earlier fill while the list is empty, as fill() does
    // not disable it at its start. A press then turns it off instead of opening the menu.
    if (rowCount() > 0 && menus_.snapMenu)
        // below its button, whether a click or a key pressed it
        menus_.snapMenu->popup(snapshotButton_->mapToGlobal(QPoint(0, snapshotButton_->height())));
    else
        snapshotButton_->setEnabled(false);
}

// The window is hidden and emptied together with the snapshot, as its lines describe differences
// from values no longer held. The menu items are used without a check, so attach() must have run.
void SwitchPage::clearSnapshot()
{
    snapshot_.clear();
    host_.hideSnapshotWindow();
    if (snapshotWindow_)
        snapshotWindow_->clearChanges();
    menus_.remove->setEnabled(false);
    menus_.search->setEnabled(false);
}

void SwitchPage::runSnapshotItem(QAction* item)
{
    // isEnabledTo(this) leaves the page's own state out, so a page that is disabled as a whole
    // does not cost the user the snapshot; a button disabled by itself does.
    if (rowCount() == 0 || !snapshotButton_->isEnabledTo(this)) {
        snapshotButton_->setEnabled(false);
        clearSnapshot();
        return;
    }
    if (item == menus_.create) {
        // The old results go first, so the window cannot go on listing changes against a snapshot
        // that has been replaced.
        clearSnapshot();
        // A copy of the values, one per row, which later edits in the editor do not touch.
        snapshot_ = editor_.values();
        host_.showStatus(tr("Snapshot taken of %1 switches.").arg(formatNumber(static_cast<int64_t>(snapshot_.size()))));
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
        // The comparison is made with the values as they are now. Its result is a fixed list, so
        // after further edits Search has to be run again to see them.
        snapshotWindow_->showChanges(compareWithSnapshot(snapshot_, editor_.values()), menus_.pictures);
        const int changed = snapshotWindow_->changeCount();
        host_.showStatus(tr("%1 switches changed since the snapshot.").arg(formatNumber(changed)));
        if (changed == 0)
            host_.ui().showMessage(host_.window(), tr("Nothing has changed... "));
        else
            snapshotWindow_->show();
    }
}

void SwitchPage::changeSelected()
{
    if (!snapshotWindow_)
        return;
    const int line = snapshotWindow_->changeList()->selectedRow();
    // The selection can also change to nothing, and then there is no row to follow.
    if (line < 0 || rowCount() == 0)
        return;
    const int row = snapshotWindow_->changeList()->model()->index(line, 0).data(RowRole).toInt();
    // The list may have been refilled since the comparison, so the stored row is checked against
    // the present count.
    if (row < 0 || row >= rowCount())
        return;
    switchList_->selectRow(row);
}

} // namespace quarlo
