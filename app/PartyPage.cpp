/*
 * Shows gold and one inventory at a time, and turns clicks, keys and typed amounts into calls on
 * the editor, which holds the rows and carries out the changes to the document. fill() runs the
 * editor over the save, showRows() hands its rows to the list model, and rowSelected() derives the
 * set controls from the selected row. A list row number doubles as an index into the editor's
 * rows, so the list must be shown anew after the editor adds, sets or sorts. The document may stop
 * being loaded during an editor call, so handlers test loaded() again before they show a result.
 */
#include "PartyPage.h"

#include "AboutDialog.h"
#include "Controls.h"
#include "MessageText.h"
#include "InventoryModel.h"
#include "NumericInput.h"
#include "PageHost.h"
#include "SaveDocument.h"
#include "Settings.h"
#include "UpDown.h"
#include "Utility.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace quarlo {

// Creates the controls group by group, lays them out, and connects signals last. Later steps lean
// on earlier ones: the set label takes its height from the add box, and the selection model can be
// connected only once the list has its model.
PartyPage::PartyPage(PageHost& host, QWidget* parent) : QWidget(parent), host_(host)
{
    pictureGroup_ = makeControl<QGroupBox>(this, "GrpBoxImg", {});
    picture_ = makeControl<PictureBox>(pictureGroup_, "ImgBox", {});
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setMinimumSize(128, 128);

    goldGroup_ = makeControl<QGroupBox>(this, "GrpBox", {});
    goldEdit_ = makeControl<KeyEdit>(goldGroup_, "GoldEdit", tr("Gold"));
    goldEdit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Seven characters limit typing to 9999999 at most; the two amount boxes below stop at two
    // characters, which matches the steppers' upper end of 99.
    goldEdit_->setMaxLength(7);
    fitDigits(goldEdit_, 7);
    goldSetButton_ = makeControl<QPushButton>(goldGroup_, "GoldSet", {}, tr("Set G&old"));
    // a sunken box the style draws whole, with the count inside it
    countFrame_ = makeControl<QFrame>(goldGroup_, "CountBevel", {});
    countFrame_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    countLabel_ = makeControl<QLabel>(countFrame_, "CountLabel", tr("Entries in the list"));
    countLabel_->setAlignment(Qt::AlignCenter);
    // Keeps room for five digits, so the frame does not change width as the count goes from 9 to
    // 10 or from 99 to 100. The width depends on the font, so the same lambda runs now and is
    // handed on for font changes.
    auto fitCount = [this] { countLabel_->setMinimumWidth(countLabel_->fontMetrics().horizontalAdvance(QStringLiteral("00000"))); };
    fitCount();
    refitOnFontChange(countLabel_, fitCount);
    auto* countArea = new QHBoxLayout(countFrame_);
    countArea->setContentsMargins(2, 0, 2, 0);
    countArea->addWidget(countLabel_);
    inventoryBox_ = makeControl<QComboBox>(goldGroup_, "SelectBox", tr("Inventory"));
    // a combo box's accessible name is its value on Linux: screen readers name it by its caption
    inventoryLabel_ = makeControl<QLabel>(goldGroup_, "SelectLabel", {}, tr("Inventory:"));
    inventoryLabel_->setBuddy(inventoryBox_);
    itemList_ = makeControl<ReportView>(goldGroup_, "ItemList", tr("Inventory items"));
    model_ = new InventoryModel(this);
    itemList_->setModel(model_);
    listEndLabel_ = makeControl<QLabel>(goldGroup_, "InventoryEnd", {});
    listEndLabel_->setTextFormat(Qt::PlainText);
    listEndLabel_->setWordWrap(true);
    listEndLabel_->hide();
    itemList_->setColumnWidths({294, 60});
    itemList_->header()->setSectionsClickable(true);
    // The list stays off until setLocked(false) turns it on; reset() turns it off again, even for
    // a loaded save.
    itemList_->setEnabled(false);

    addGroup_ = makeControl<QGroupBox>(this, "GrpBoxAdd", {});
    addItemBox_ = makeControl<QComboBox>(addGroup_, "ItemBox", tr("Item to add"));
    addItemLabel_ = makeControl<QLabel>(addGroup_, "ItemLabel", tr("Item to add"), tr("Add:"));
    addItemLabel_->setBuddy(addItemBox_);
    addAmountEdit_ = makeControl<KeyEdit>(addGroup_, "AddNum", tr("Amount to add"));
    addAmountEdit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    addAmountEdit_->setMaxLength(2);
    fitDigits(addAmountEdit_, 2);
    addAmountStepper_ = makeControl<UpDown>(addGroup_, "AddUD", tr("Amount to add"));
    // Adding starts at 1, while the set stepper further down starts at 0, so an item already in
    // the list can be set to none.
    addAmountStepper_->setRange(1, 99);
    addAmountStepper_->setBuddy(addAmountEdit_);
    addAmountStepper_->setPosition(1);
    addMinMaxButton_ = makeControl<QPushButton>(addGroup_, "AddMM", {}, tr("Mi&n/Max"));
    addItemButton_ = makeControl<QPushButton>(addGroup_, "AddItem", {}, tr("&Add Item"));

    setGroup_ = makeControl<QGroupBox>(this, "GrpBoxSet", {});
    setItemLabel_ = makeControl<QLabel>(setGroup_, "ItemText", tr("Chosen item"));
    setItemLabel_->setFrameStyle(QFrame::Box | QFrame::Plain);
    setItemLabel_->setBackgroundRole(QPalette::Base);
    setItemLabel_->setAutoFillBackground(true);
    setItemLabel_->setTextFormat(Qt::PlainText);
    setItemLabel_->setMinimumHeight(addItemBox_->sizeHint().height());
    // Ignored makes the layout disregard the text's width, so a long item name cannot widen the
    // page.
    setItemLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAmountEdit_ = makeControl<KeyEdit>(setGroup_, "SetNum", tr("Amount to set"));
    setAmountEdit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setAmountEdit_->setMaxLength(2);
    fitDigits(setAmountEdit_, 2);
    setAmountStepper_ = makeControl<UpDown>(setGroup_, "SetUD", tr("Amount to set"));
    setAmountStepper_->setRange(0, 99);
    setAmountStepper_->setBuddy(setAmountEdit_);
    setMinMaxButton_ = makeControl<QPushButton>(setGroup_, "SetMM", {}, tr("Min/Ma&x"));
    setItemButton_ = makeControl<QPushButton>(setGroup_, "SetItem", {}, tr("Set &Item"));

    auto* pictureArea = new QVBoxLayout(pictureGroup_);
    pictureArea->addWidget(picture_);

    auto* goldArea = new QGridLayout(goldGroup_);
    goldArea->addWidget(goldEdit_, 0, 0);
    goldArea->addWidget(goldSetButton_, 0, 1);
    goldArea->addWidget(countFrame_, 0, 2);
    goldArea->addWidget(inventoryLabel_, 0, 3, Qt::AlignRight);
    goldArea->addWidget(inventoryBox_, 0, 4);
    // The spare width goes to the column of the right-aligned caption, which keeps the caption
    // next to its box while the gold controls stay at the left.
    goldArea->setColumnStretch(3, 1);
    goldArea->addWidget(itemList_, 1, 0, 1, 5);
    goldArea->addWidget(listEndLabel_, 2, 0, 1, 5);
    goldArea->setRowStretch(1, 1);

    // the number and its arrows as one box
    auto amountPair = [](KeyEdit* edit, UpDown* stepper) {
        auto* pair = new QHBoxLayout;
        pair->setSpacing(0);
        pair->addWidget(edit);
        pair->addWidget(stepper);
        return pair;
    };
    auto* addArea = new QGridLayout(addGroup_);
    addArea->addWidget(addItemLabel_, 0, 0);
    addArea->addWidget(addItemBox_, 0, 1, 1, 3);
    addArea->addLayout(amountPair(addAmountEdit_, addAmountStepper_), 1, 0);
    addArea->addWidget(addMinMaxButton_, 1, 1);
    // Column 2 holds no widget in this row; stretching it pushes the add button to the right edge,
    // away from the Min/Max button.
    addArea->setColumnStretch(2, 1);
    addArea->addWidget(addItemButton_, 1, 3);

    auto* setArea = new QGridLayout(setGroup_);
    setArea->addWidget(setItemLabel_, 0, 0, 1, 4);
    setArea->addLayout(amountPair(setAmountEdit_, setAmountStepper_), 1, 0);
    setArea->addWidget(setMinMaxButton_, 1, 1);
    setArea->setColumnStretch(2, 1);
    setArea->addWidget(setItemButton_, 1, 3);

    // the list and the picture grow with the window; the add and set boxes stay at the bottom
    auto* page = new QGridLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(pictureGroup_);
    top->addWidget(goldGroup_, 1);
    page->addLayout(top, 0, 0, 1, 2);
    page->addWidget(addGroup_, 1, 0);
    page->addWidget(setGroup_, 1, 1);
    page->setRowStretch(0, 1);
    page->setColumnStretch(0, 1);
    page->setColumnStretch(1, 1);

    // short captions say more on hover
    addMinMaxButton_->setToolTip(tr("Switch the amount to add between 1 and 99"));
    setMinMaxButton_->setToolTip(tr("Switch the amount to set between 0 and 99"));
    countLabel_->setToolTip(tr("Entries in the list"));
    picture_->setToolTip(aboutText());

    // The first entry moves the index from -1 to 0. The box is connected only further down, so
    // this does not start a fill during construction. The position of each entry is the kind
    // number passed to the editor, so the order must match InventoryKind.
    inventoryBox_->addItems({tr("Armors"), tr("Weapons"), tr("Items")});

    connect(picture_, &PictureBox::doubleClicked, this, [this] { host_.showAboutDialog(); });
    connect(goldSetButton_, &QPushButton::clicked, this, &PartyPage::setGold);
    connect(addMinMaxButton_, &QPushButton::clicked, this, [this] { addItemClicked(addMinMaxButton_); });
    connect(addItemButton_, &QPushButton::clicked, this, [this] { addItemClicked(addItemButton_); });
    connect(setMinMaxButton_, &QPushButton::clicked, this, [this] { setItemClicked(setMinMaxButton_); });
    connect(setItemButton_, &QPushButton::clicked, this, [this] { setItemClicked(setItemButton_); });
    connect(inventoryBox_, &QComboBox::currentIndexChanged, this, [this] { inventoryChosen(); });
    connect(addItemBox_, &QComboBox::currentIndexChanged, this, [this] { addItemChosen(); });
    // setModel() gives a view a new selection model, so this must come after it, and setting
    // another model later would leave this connection on the old one.
    connect(itemList_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { rowSelected(); });
    connect(itemList_->header(), &QHeaderView::sectionClicked, this, &PartyPage::sortByColumn);
    connect(itemList_, &ReportView::keyPressed, this, &PartyPage::itemListKeyDown);
    connect(itemList_, &ReportView::keyReleased, this, &PartyPage::itemListKeyUp);
    connect(setAmountStepper_, &UpDown::changing, this, &PartyPage::setAmountStepping);
    // textChanged also fires when the program sets the text, so values written by fill() or
    // setGold() pass through the same filter as typed ones.
    for (KeyEdit* edit : {goldEdit_, addAmountEdit_, setAmountEdit_})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { amountEdited(edit); });
    // Enter acts only while the button is enabled, so the key cannot do what a click could not.
    connect(goldEdit_, &KeyEdit::keyReleased, this, [this](QKeyEvent* e) {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && goldSetButton_->isEnabled())
            setGold();
    });
    connect(setAmountEdit_, &KeyEdit::keyReleased, this, [this](QKeyEvent* e) {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && setItemButton_->isEnabled())
            setItemClicked(setItemButton_);
    });
    // Enter in either amount box presses its button, as the keyboard help says
    connect(addAmountEdit_, &KeyEdit::keyReleased, this, [this](QKeyEvent* e) {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && addItemButton_->isEnabled())
            addItemClicked(addItemButton_);
    });
    for (UpDown* ud : {addAmountStepper_, setAmountStepper_}) {
        connect(ud, &UpDown::pressed, this, [this, ud](Qt::MouseButton b) { host_.repeatPress(ud, b == Qt::LeftButton); });
        connect(ud, &UpDown::released, this, [this, ud] { host_.repeatRelease(ud); });
    }
    // the page from top to bottom, left to right
    QWidget* const tabOrder[] = {goldEdit_, goldSetButton_, inventoryBox_, itemList_, addItemBox_, addAmountEdit_,
                                 addMinMaxButton_,    addItemButton_, setAmountEdit_,    setMinMaxButton_,    setItemButton_};
    // Each call links one widget to the next, so the pairs must be made in sequence for the chain
    // to hold. The steppers are left out: their amounts are reached through the edit boxes.
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

bool PartyPage::loaded() const
{
    return host_.document().loaded();
}

void PartyPage::setPicture(const QPixmap& picture)
{
    picture_->setPixmap(picture);
}

// Brings the controls back to their empty state. The blockers matter: moving the inventory box to
// 0 would otherwise run inventoryChosen() and, with a loaded save, a fill in the middle of the
// reset. With loaded true just the inventory box and the gold controls come on; the add and set
// controls wait for fill() and rowSelected().
void PartyPage::reset(bool loaded)
{
    const QSignalBlocker blockSelect(inventoryBox_);
    const QSignalBlocker blockItems(addItemBox_);
    // the view lets go of the rows before the editor drops them
    model_->clear();
    editor_.reset();
    goldEdit_->clear();
    addItemBox_->clear();
    setItemLabel_->clear();
    countLabel_->clear();
    showListEnd({});
    setAmountStepper_->setPosition(0);
    inventoryBox_->setCurrentIndex(0);
    // The box's signal is blocked, so the editor is told of kind 0 directly to stay in step with
    // the box.
    editor_.setKind(0);
    for (QWidget* w : std::initializer_list<QWidget*>{itemList_, setItemButton_, setMinMaxButton_, setAmountStepper_, setAmountEdit_, addItemButton_, addMinMaxButton_, addAmountStepper_, addAmountEdit_, addItemBox_})
        w->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{inventoryBox_, goldEdit_, goldSetButton_})
        w->setEnabled(loaded);
}

// Empty text hides the label, so it takes no room in the layout when there is nothing to say.
void PartyPage::showListEnd(const QString& text)
{
    listEndLabel_->setText(text);
    listEndLabel_->setVisible(!text.isEmpty());
}

// The add and set controls are not touched here, because their state depends on the offer and on
// the selected row.
void PartyPage::setLocked(bool locked)
{
    goldSetButton_->setEnabled(!locked);
    inventoryBox_->setEnabled(!locked);
    itemList_->setEnabled(!locked);
}

// Rebuilds the page from the save for the kind in the inventory box. The editor gets its kind and
// its two options before its fill() reads the document; the rows are shown next, then the offer of
// items to add, and the first row is selected last, once the window is unlocked.
void PartyPage::fill()
{
    host_.hideSnapshotWindow();
    // a save without the pages' fields leaves the page empty, without a word
    if (!loaded() || !host_.document().hasPageFields())
        return;
    const QSignalBlocker blockItems(addItemBox_);
    goldEdit_->clear();
    addItemBox_->clear();
    model_->clear();
    UiLock lock(host_);

    // An index outside 0 to 2, such as -1 for no choice, falls back to 0. The blocker keeps this
    // from entering fill() a second time through inventoryChosen().
    if (inventoryBox_->currentIndex() < 0 || inventoryBox_->currentIndex() > 2) {
        const QSignalBlocker block(inventoryBox_);
        inventoryBox_->setCurrentIndex(0);
    }
    editor_.setKind(inventoryBox_->currentIndex());
    editor_.hideUnnamed = host_.hideUnnamed();
    editor_.allowEventItems = host_.allowEventItems();
    SaveDocument& doc = host_.document();
    doc.addListener(&editor_);
    const bool filled = editor_.fill(doc, host_.settings());
    // Set before the return below, so the message shows even when the editor reports a failed
    // fill.
    showListEnd(messageText(editor_.endMessage()));
    if (!filled || !loaded())
        return;
    // isEnabledTo() looks at the box and its parents only up to this page. isEnabled() would also
    // be false if the lock had disabled a widget further up, and the gold would then stay blank.
    if (goldEdit_->isEnabledTo(this))
        goldEdit_->setText(QString::number(editor_.gold()));

    // No row is selected yet, so this leaves the set controls cleared; selecting waits until the
    // lock is released.
    showRows(-1);
    host_.showStatus(tr("%1: %2 in the list.").arg(inventoryBox_->currentText(), formatNumber(itemList_->rowCount())));
    // The box keeps the order of the editor's offer, because addItemClicked() passes the box index
    // straight back to the editor. Sorting or skipping names here would add the wrong item.
    QStringList offer;
    offer.reserve(static_cast<qsizetype>(editor_.offer().size()));
    for (const std::string& name : editor_.offer())
        offer.append(displayName(name));
    addItemBox_->addItems(offer);
    if (addItemBox_->count() > 0) {
        addItemBox_->setCurrentIndex(0);
        addItemBox_->setEnabled(editor_.canAdd());
        // Called directly, because the box's signals are still blocked and the index change goes
        // unheard.
        addItemChosen();
    } else {
        addItemBox_->setEnabled(false);
        enableAddControls(false);
    }
    // unlock before selecting, so the list can take the focus
    lock.release();
    if (itemList_->rowCount() > 0) {
        itemList_->selectRow(0);
        itemList_->focusIfPossible();
    }
}

// Shows the editor's rows in display order (one reset); the editor keeps each row's positions.
void PartyPage::showRows(int selectRow)
{
    // The model comes first, since showCount() reads the row count from the list. A selectRow of
    // -1 leaves the list without a selection.
    model_->show(editor_);
    showCount();
    if (selectRow >= 0)
        itemList_->selectRow(selectRow);
    // also when nothing is selected after the reset
    rowSelected();
}

// An empty list shows a blank box rather than 0.
void PartyPage::showCount()
{
    const int n = itemList_->rowCount();
    countLabel_->setText(n > 0 ? QString::number(n) : QString());
}

// Leaves the item box alone; callers set it themselves when the offer is empty.
void PartyPage::enableAddControls(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{addAmountStepper_, addItemButton_, addMinMaxButton_, addAmountEdit_})
        w->setEnabled(enabled);
}

void PartyPage::addItemChosen()
{
    enableAddControls(addItemBox_->currentIndex() >= 0 && addItemBox_->count() > 0 && editor_.canAdd());
}

// Blanks the page before asking for the new kind, so the old rows do not linger when fill()
// returns early. The model is cleared before the editor is reset because the view must not refer
// to rows that are gone.
void PartyPage::inventoryChosen()
{
    model_->clear();
    setItemLabel_->clear();
    countLabel_->clear();
    showListEnd({});
    setAmountStepper_->setPosition(0);
    for (QWidget* w : std::initializer_list<QWidget*>{setItemButton_, setMinMaxButton_, setAmountStepper_, setAmountEdit_, addItemButton_, addMinMaxButton_, addAmountStepper_, addAmountEdit_})
        w->setEnabled(false);
    editor_.reset();
    if (loaded())
        fill();
}

namespace {

// What Set Item compares a new amount with: a stored amount above 99 counts as 99.
int64_t settableAmount(int64_t stored)
{
    // Negative amounts pass through unchanged: 250 becomes 99, 7 stays 7 and -5 stays -5.
    return std::min<int64_t>(stored, 99);
}

} // namespace

// Fits the set controls to the selected row. A stored 250 shows as 99 and compares as 99, so the
// Set button stays off; a stored -5 shows as 0 but compares as -5, so it comes on. Without a valid
// row the label is cleared and the set controls are turned off.
void PartyPage::rowSelected()
{
    const int row = itemList_->selectedRow();
    if (row >= 0 && static_cast<size_t>(row) < editor_.rows().size()) {
        const InventoryRow& r = editor_.rows()[static_cast<size_t>(row)];
        setItemLabel_->setText(displayName(r.caption));
        const int shown = static_cast<int>(std::clamp<int64_t>(r.amount, 0, 99));
        setAmountStepper_->setPosition(shown);
        // a negative amount can be set to the 0 shown at once
        setItemButton_->setEnabled(shown != settableAmount(r.amount));
        for (QWidget* w : std::initializer_list<QWidget*>{setMinMaxButton_, setAmountStepper_, setAmountEdit_})
            w->setEnabled(true);
    } else {
        setItemLabel_->clear();
        setAmountStepper_->setPosition(0);
        setItemButton_->setEnabled(false);
        for (QWidget* w : std::initializer_list<QWidget*>{setMinMaxButton_, setAmountStepper_, setAmountEdit_})
            w->setEnabled(false);
    }
}

// Turns the Set button on only when the amount would change something. With 12 stored, 12 leaves
// it off and 13 turns it on; with 250 stored, 99 leaves it off and 98 turns it on.
void PartyPage::setAmountStepping(int newPosition)
{
    const int row = itemList_->selectedRow();
    if (row < 0 || static_cast<size_t>(row) >= editor_.rows().size()) {
        setItemButton_->setEnabled(false);
        return;
    }
    setItemButton_->setEnabled(std::clamp(newPosition, 0, 99) != settableAmount(editor_.rows()[static_cast<size_t>(row)].amount));
}

// Runs the text through the filter and writes it back only if the filter changed it. The blocker
// stops that write from calling this method again. A lone 0 is selected so that the next digit
// replaces it; otherwise the caret goes where the filter put it, no further than the end of the
// text.
void PartyPage::amountEdited(KeyEdit* edit)
{
    int caret = -1;
    const QString text = edit->text();
    const std::string clean = numericEditFilter(text.toStdString(), edit == addAmountEdit_, &caret);
    if (QString::fromStdString(clean) != text) {
        const QSignalBlocker block(edit);
        edit->setText(QString::fromStdString(clean));
        if (clean == "0")
            edit->selectAll();
        else if (caret >= 0)
            edit->setCursorPosition(std::min<int>(caret, static_cast<int>(clean.size())));
    }
    // a typed amount counts as much as one set with the arrows
    if (edit == setAmountEdit_)
        setAmountStepping(setAmountStepper_->position());
}

// Text that does not parse, an empty box included, counts as 0. The box is then rewritten with the
// gold the editor holds, and the status line appears only when that equals the wanted amount, so a
// refused value is not reported as set.
void PartyPage::setGold()
{
    if (!loaded())
        return;
    bool ok = false;
    const qlonglong typed = goldEdit_->text().toLongLong(&ok);
    const int64_t wanted = ok ? typed : 0;
    editor_.setGold(host_.document(), wanted);
    if (!loaded())
        return;
    goldEdit_->setText(QString::number(editor_.gold()));
    if (editor_.gold() == wanted)
        host_.showStatus(tr("Gold set to %1.").arg(formatNumber(wanted)));
}

void PartyPage::addItemClicked(QObject* sender)
{
    if (sender == addMinMaxButton_) {
        // The button toggles: 99 goes to 1, and another amount, say 40, goes to 99.
        const int n = std::clamp(addAmountStepper_->position(), 1, 99);
        addAmountStepper_->setPosition(n == 99 ? 1 : 99);
        return;
    }
    if (sender != addItemButton_ || !loaded())
        return;
    const int amount = std::clamp(addAmountStepper_->position(), 1, 99);
    const int chosen = addItemBox_->currentIndex();
    if (chosen < 0)
        return;
    int next = -1;
    const QString name = addItemBox_->currentText();
    // The result is the row where the new item now stands, or nothing when it was not added; next
    // receives the entry the add box should choose afterwards.
    const auto row = editor_.addItem(host_.document(), static_cast<size_t>(chosen), amount, &next);
    if (!row || !loaded())
        return;
    host_.showStatus(tr("Added %1 \u00d7 %2.").arg(formatNumber(amount), name));
    showRows(static_cast<int>(*row));
    {
        // Removing the entry and choosing another can each change the index. With signals blocked,
        // addItemChosen() runs once below on the final state. next counts in the shortened box, so
        // the removal must come first.
        const QSignalBlocker block(addItemBox_);
        addItemBox_->removeItem(chosen);
        addItemBox_->setCurrentIndex(next);
    }
    addItemChosen();
    if (addItemBox_->count() == 0) {
        addItemBox_->setEnabled(false);
        enableAddControls(false);
    }
}

void PartyPage::setItemClicked(QObject* sender)
{
    if (sender == setMinMaxButton_) {
        // As in the add box, but down to 0: 99 goes to 0 and another amount goes to 99.
        const int n = std::clamp(setAmountStepper_->position(), 0, 99);
        setAmountStepper_->setPosition(n == 99 ? 0 : 99);
        return;
    }
    if (sender != setItemButton_ || !loaded())
        return;
    const int row = itemList_->selectedRow();
    if (row < 0)
        return;
    const int n = std::clamp(setAmountStepper_->position(), 0, 99);
    // Read before the write, while this row number still stands for the item; setting an amount
    // can move it to another row.
    const QString name = itemList_->textAt(row, InventoryModel::ItemColumn);
    const auto moved = editor_.setItem(host_.document(), static_cast<size_t>(row), n);
    if (moved && loaded())
        host_.showStatus(tr("%1 set to %2.").arg(name, formatNumber(n)));
    if (!loaded())
        return;
    // The rows are shown again even if nothing was written. The selection follows the item to its
    // new row, or stays where it was.
    showRows(moved ? static_cast<int>(*moved) : row);
}

// Sorting changes row numbers, so the selected item is remembered by its keyPos and looked up
// afterwards. If the item in row 3 sorts to the top, select ends as 0 and the same item stays
// chosen.
void PartyPage::sortByColumn(int column)
{
    if (column < 0 || column > 1 || editor_.rows().empty())
        return;
    const int row = itemList_->selectedRow();
    const int32_t keyPos = row >= 0 ? editor_.rows()[static_cast<size_t>(row)].keyPos : -1;
    editor_.columnClick(column);
    int select = -1;
    for (size_t i = 0; i < editor_.rows().size(); ++i) {
        if (editor_.rows()[i].keyPos == keyPos)
            select = static_cast<int>(i);
    }
    showRows(select);
}

// Matches Ctrl with the keypad's plus; the plus of the main keys lacks the keypad modifier. For
// other keys *swallow is left as the caller set it.
void PartyPage::itemListKeyDown(QKeyEvent* event, bool* swallow)
{
    if (event->key() == Qt::Key_Plus && (event->modifiers() & Qt::KeypadModifier) &&
        (event->modifiers() & Qt::ControlModifier))
        *swallow = true;
}

// Acts only with Shift held and a row selected: keypad plus sets the item to 99 and keypad minus
// to 0, through the same path as the Set button, while Delete traces the row's positions.
void PartyPage::itemListKeyUp(QKeyEvent* event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const int row = itemList_->selectedRow();
    if (!shift || itemList_->rowCount() == 0 || row < 0)
        return;
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    if (event->key() == Qt::Key_Delete) {
        traceItemPositions(row);
    } else if (keypad && event->key() == Qt::Key_Plus) {
        setAmountStepper_->setPosition(99);
        setItemClicked(setItemButton_);
    } else if (keypad && event->key() == Qt::Key_Minus) {
        setAmountStepper_->setPosition(0);
        setItemClicked(setItemButton_);
    }
}

// Changing the box runs inventoryChosen() and fill() before setCurrentIndex() returns, so the
// search below already sees the new rows. The kind is checked again in case that fill did not get
// through. While the inventory box is disabled, as under the lock, nothing is changed and the
// result is false.
bool PartyPage::showItem(InventoryKind kind, int64_t id)
{
    if (!loaded() || !inventoryBox_->isEnabled())
        return false;
    // choosing another inventory fills the page with it
    if (inventoryBox_->currentIndex() != static_cast<int>(kind))
        inventoryBox_->setCurrentIndex(static_cast<int>(kind));
    if (!loaded() || editor_.kind() != static_cast<int>(kind))
        return false;
    const auto& rows = editor_.rows();
    const auto found = std::find_if(rows.begin(), rows.end(), [id](const InventoryRow& r) { return r.id == id; });
    if (found == rows.end())
        return false;
    itemList_->selectRow(static_cast<int>(found - rows.begin()));
    itemList_->focusIfPossible();
    return true;
}

void PartyPage::traceItemPositions(int row)
{
    if (row < 0 || static_cast<size_t>(row) >= editor_.rows().size())
        return;
    const InventoryRow& r = editor_.rows()[static_cast<size_t>(row)];
    debugTraceSigned(r.keyPos);
    debugTraceUnsigned(r.valuePos);
}

} // namespace quarlo
