#include "PartyPage.h"

#include "Controls.h"
#include "NumericInput.h"
#include "PageHost.h"
#include "SaveDocument.h"
#include "Settings.h"
#include "UpDown.h"
#include "Utility.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace quarlo {

PartyPage::PartyPage(PageHost& host, QWidget* parent) : QWidget(parent), host_(host)
{
    GrpBoxImg = Place<QGroupBox>(this, "GrpBoxImg", 4, 0, 134, 252);
    ImgBox = Place<PictureBox>(GrpBoxImg, "ImgBox", 3, 10, 128, 239);
    ImgBox->setAlignment(Qt::AlignCenter);

    GrpBox = Place<QGroupBox>(this, "GrpBox", 147, 0, 402, 252);
    GoldEdit = Place<KeyEdit>(GrpBox, "GoldEdit", 8, 16, 70, 24);
    GoldEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    GoldEdit->setMaxLength(7);
    GoldSet = Place<QPushButton>(GrpBox, "GoldSet", 84, 16, 70, 25, QStringLiteral("Set Gold"));
    CountLabel = Place<QLabel>(GrpBox, "CountLabel", 160, 16, 64, 24);
    CountLabel->setAlignment(Qt::AlignCenter);
    CountBevel = Place<QFrame>(GrpBox, "CountBevel", 160, 16, 64, 24);
    CountBevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    CountBevel->setAttribute(Qt::WA_TransparentForMouseEvents);
    SelectBox = Place<QComboBox>(GrpBox, "SelectBox", 230, 16, 164, 24);
    ItemList = Place<ReportList>(GrpBox, "ItemList", 8, 47, 386, 196);
    ItemList->setColumns({QStringLiteral("Item"), QStringLiteral("Amount")}, {294, 60}, true);
    ItemList->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    ItemList->header()->setSectionsClickable(true);
    ItemList->setEnabled(false);

    GrpBoxAdd = Place<QGroupBox>(this, "GrpBoxAdd", 4, 254, 268, 78);
    ItemBox = Place<QComboBox>(GrpBoxAdd, "ItemBox", 8, 16, 252, 24);
    AddNum = Place<KeyEdit>(GrpBoxAdd, "AddNum", 8, 46, 32, 22);
    AddNum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AddNum->setMaxLength(2);
    AddUD = Place<UpDown>(GrpBoxAdd, "AddUD", 40, 46, 22, 22);
    AddUD->setRange(1, 99);
    AddUD->setBuddy(AddNum);
    AddUD->setPosition(1);
    AddMM = Place<QPushButton>(GrpBoxAdd, "AddMM", 70, 45, 70, 25, QStringLiteral("Min/Max"));
    AddItem = Place<QPushButton>(GrpBoxAdd, "AddItem", 190, 45, 70, 25, QStringLiteral("Add Item"));

    GrpBoxSet = Place<QGroupBox>(this, "GrpBoxSet", 281, 254, 268, 78);
    ItemText = Place<QLabel>(GrpBoxSet, "ItemText", 8, 17, 252, 22);
    ItemText->setFrameStyle(QFrame::Box | QFrame::Plain);
    ItemText->setBackgroundRole(QPalette::Base);
    ItemText->setAutoFillBackground(true);
    ItemText->setTextFormat(Qt::PlainText);
    SetNum = Place<KeyEdit>(GrpBoxSet, "SetNum", 8, 46, 32, 22);
    SetNum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetNum->setMaxLength(2);
    SetUD = Place<UpDown>(GrpBoxSet, "SetUD", 40, 46, 22, 22);
    SetUD->setRange(0, 99);
    SetUD->setBuddy(SetNum);
    SetMM = Place<QPushButton>(GrpBoxSet, "SetMM", 70, 45, 70, 25, QStringLiteral("Min/Max"));
    SetItem = Place<QPushButton>(GrpBoxSet, "SetItem", 190, 45, 70, 25, QStringLiteral("Set Item"));

    SelectBox->addItems({QStringLiteral("Armors"), QStringLiteral("Weapons"), QStringLiteral("Items")});

    connect(ImgBox, &PictureBox::doubleClicked, this, [this] { host_.ShowAboutDialog(); });
    connect(GoldSet, &QPushButton::clicked, this, &PartyPage::GoldSetClick);
    connect(AddMM, &QPushButton::clicked, this, [this] { AddItemClick(AddMM); });
    connect(AddItem, &QPushButton::clicked, this, [this] { AddItemClick(AddItem); });
    connect(SetMM, &QPushButton::clicked, this, [this] { SetItemClick(SetMM); });
    connect(SetItem, &QPushButton::clicked, this, [this] { SetItemClick(SetItem); });
    connect(SelectBox, &QComboBox::currentIndexChanged, this, [this] { SelectBoxChange(); });
    connect(ItemBox, &QComboBox::currentIndexChanged, this, [this] { ItemBoxChange(); });
    connect(ItemList, &QTreeWidget::itemSelectionChanged, this, [this] { AnyListSelectItem(); });
    connect(ItemList->header(), &QHeaderView::sectionClicked, this, &PartyPage::ItemListColumnClick);
    connect(ItemList, &ReportList::keyPressed, this, &PartyPage::ItemListKeyDown);
    connect(ItemList, &ReportList::keyReleased, this, &PartyPage::ItemListKeyUp);
    connect(SetUD, &UpDown::changing, this, &PartyPage::SetUDChangingEx);
    for (KeyEdit* edit : {GoldEdit, AddNum, SetNum})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { AnyEditChange(edit); });
    connect(GoldEdit, &KeyEdit::keyReleased, this, [this](QKeyEvent* e) {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && GoldSet->isEnabled())
            GoldSetClick();
    });
    connect(SetNum, &KeyEdit::keyReleased, this, [this](QKeyEvent* e) {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && SetItem->isEnabled())
            SetItemClick(SetItem);
    });
    for (UpDown* ud : {AddUD, SetUD}) {
        connect(ud, &UpDown::pressed, this, [this, ud](Qt::MouseButton b) { host_.RepeatPress(ud, b == Qt::LeftButton); });
        connect(ud, &UpDown::released, this, [this, ud] { host_.RepeatRelease(ud); });
    }
    // the page from top to bottom, left to right
    QWidget* const tabOrder[] = {GoldEdit, GoldSet, SelectBox, ItemList, ItemBox, AddNum,
                                 AddMM,    AddItem, SetNum,    SetMM,    SetItem};
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

bool PartyPage::Loaded() const
{
    return host_.document().Loaded();
}

void PartyPage::SetPicture(const QPixmap& picture)
{
    ImgBox->setPixmap(picture);
}

void PartyPage::ResetPage(bool loaded)
{
    const QSignalBlocker blockSelect(SelectBox);
    const QSignalBlocker blockItems(ItemBox);
    const QSignalBlocker blockList(ItemList);
    editor_.Reset();
    GoldEdit->clear();
    ItemBox->clear();
    ItemList->clear();
    ItemText->clear();
    CountLabel->clear();
    SetUD->setPosition(0);
    SelectBox->setCurrentIndex(0);
    editor_.SetKind(0);
    for (QWidget* w : std::initializer_list<QWidget*>{ItemList, SetItem, SetMM, SetUD, SetNum, AddItem, AddMM, AddUD, AddNum, ItemBox})
        w->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{SelectBox, GoldEdit, GoldSet})
        w->setEnabled(loaded);
}

void PartyPage::SetLocked(bool locked)
{
    GoldSet->setEnabled(!locked);
    SelectBox->setEnabled(!locked);
    ItemList->setEnabled(!locked);
}

void PartyPage::FillPartyPage()
{
    host_.HideSnapshotWindow();
    if (!Loaded())
        return;
    const QSignalBlocker blockItems(ItemBox);
    GoldEdit->clear();
    ItemBox->clear();
    {
        const QSignalBlocker blockList(ItemList);
        ItemList->clear();
    }
    UiLock lock(host_);

    if (SelectBox->currentIndex() < 0 || SelectBox->currentIndex() > 2) {
        const QSignalBlocker block(SelectBox);
        SelectBox->setCurrentIndex(0);
    }
    editor_.SetKind(SelectBox->currentIndex());
    editor_.hideUnnamed = host_.HideUnnamed();
    editor_.allowEventItems = host_.AllowEventItems();
    SaveDocument& doc = host_.document();
    doc.SetPageHook(&editor_);
    if (!editor_.Fill(doc, host_.settings()) || !Loaded())
        return;
    if (GoldEdit->isEnabledTo(this))
        GoldEdit->setText(QString::number(editor_.Gold()));

    ShowRows(-1, true);
    for (const std::string& name : editor_.Offer()) {
        ItemBox->addItem(DisplayName(name));
        host_.PumpEvents();
        if (!Loaded())
            return;
    }
    if (ItemBox->count() > 0) {
        ItemBox->setCurrentIndex(0);
        ItemBox->setEnabled(editor_.CanAdd());
        ItemBoxChange();
    } else {
        ItemBox->setEnabled(false);
        EnableAddControls(false);
    }
    // unlock before selecting, so the list can take the focus
    lock.release();
    if (ItemList->topLevelItemCount() > 0) {
        ItemList->selectRow(0);
        ItemList->focusIfPossible();
    }
}

// Shows the editor's rows in display order; the editor keeps each row's positions.
void PartyPage::ShowRows(int selectRow, bool pump)
{
    const QSignalBlocker block(ItemList);
    ItemList->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(editor_.Rows().size()));
    for (const InventoryRow& row : editor_.Rows()) {
        auto* item = new QTreeWidgetItem({DisplayName(row.caption), QString::number(row.amount)});
        item->setTextAlignment(1, Qt::AlignCenter);
        items.append(item);
        // only a fill, with the window locked, may let other events run
        if (pump)
            host_.PumpEvents();
    }
    ItemList->addTopLevelItems(items);
    CountItems();
    if (selectRow >= 0) {
        ItemList->selectRow(selectRow);
    }
    AnyListSelectItem();
}

void PartyPage::CountItems()
{
    const int n = ItemList->topLevelItemCount();
    CountLabel->setText(n > 0 ? QString::number(n) : QString());
}

void PartyPage::EnableAddControls(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{AddUD, AddItem, AddMM, AddNum})
        w->setEnabled(enabled);
}

void PartyPage::ItemBoxChange()
{
    EnableAddControls(ItemBox->currentIndex() >= 0 && ItemBox->count() > 0 && editor_.CanAdd());
}

void PartyPage::SelectBoxChange()
{
    {
        const QSignalBlocker block(ItemList);
        ItemList->clear();
    }
    ItemText->clear();
    CountLabel->clear();
    SetUD->setPosition(0);
    for (QWidget* w : std::initializer_list<QWidget*>{SetItem, SetMM, SetUD, SetNum, AddItem, AddMM, AddUD, AddNum})
        w->setEnabled(false);
    editor_.Reset();
    if (Loaded())
        FillPartyPage();
}

void PartyPage::AnyListSelectItem()
{
    const int row = ItemList->selectedRow();
    if (row >= 0 && static_cast<size_t>(row) < editor_.Rows().size()) {
        const InventoryRow& r = editor_.Rows()[static_cast<size_t>(row)];
        ItemText->setText(DisplayName(r.caption));
        SetUD->setPosition(static_cast<int>(std::clamp<int64_t>(r.amount, 0, 99)));
        SetItem->setEnabled(false);
        for (QWidget* w : std::initializer_list<QWidget*>{SetMM, SetUD, SetNum})
            w->setEnabled(true);
    } else {
        ItemText->clear();
        SetUD->setPosition(0);
        SetItem->setEnabled(false);
        for (QWidget* w : std::initializer_list<QWidget*>{SetMM, SetUD, SetNum})
            w->setEnabled(false);
    }
}

void PartyPage::SetUDChangingEx(int newPosition)
{
    const int row = ItemList->selectedRow();
    if (row < 0 || static_cast<size_t>(row) >= editor_.Rows().size()) {
        SetItem->setEnabled(false);
        return;
    }
    const int64_t amount = std::clamp<int64_t>(editor_.Rows()[static_cast<size_t>(row)].amount, 0, 99);
    SetItem->setEnabled(std::clamp(newPosition, 0, 99) != amount);
}

void PartyPage::AnyEditChange(KeyEdit* edit)
{
    int caret = -1;
    const QString text = edit->text();
    const std::string clean = NumericEditFilter(text.toStdString(), edit == AddNum, &caret);
    if (QString::fromStdString(clean) != text) {
        const QSignalBlocker block(edit);
        edit->setText(QString::fromStdString(clean));
        if (clean == "0")
            edit->selectAll();
        else if (caret >= 0)
            edit->setCursorPosition(std::min<int>(caret, static_cast<int>(clean.size())));
    }
    // a typed amount counts as much as one set with the arrows
    if (edit == SetNum)
        SetUDChangingEx(SetUD->position());
}

void PartyPage::GoldSetClick()
{
    if (!Loaded())
        return;
    bool ok = false;
    const qlonglong typed = GoldEdit->text().toLongLong(&ok);
    editor_.SetGold(host_.document(), ok ? typed : 0);
    if (Loaded())
        GoldEdit->setText(QString::number(editor_.Gold()));
}

void PartyPage::AddItemClick(QObject* sender)
{
    if (sender == AddMM) {
        const int n = std::clamp(AddUD->position(), 1, 99);
        AddUD->setPosition(n == 99 ? 1 : 99);
        return;
    }
    if (sender != AddItem || !Loaded())
        return;
    const int amount = std::clamp(AddUD->position(), 1, 99);
    const int chosen = ItemBox->currentIndex();
    if (chosen < 0)
        return;
    int next = -1;
    const auto row = editor_.AddItem(host_.document(), static_cast<size_t>(chosen), amount, &next);
    if (!row || !Loaded())
        return;
    ShowRows(static_cast<int>(*row));
    {
        const QSignalBlocker block(ItemBox);
        ItemBox->removeItem(chosen);
        ItemBox->setCurrentIndex(next);
    }
    ItemBoxChange();
    if (ItemBox->count() == 0) {
        ItemBox->setEnabled(false);
        EnableAddControls(false);
    }
}

void PartyPage::SetItemClick(QObject* sender)
{
    if (sender == SetMM) {
        const int n = std::clamp(SetUD->position(), 0, 99);
        SetUD->setPosition(n == 99 ? 0 : 99);
        return;
    }
    if (sender != SetItem || !Loaded())
        return;
    const int row = ItemList->selectedRow();
    if (row < 0)
        return;
    const int n = std::clamp(SetUD->position(), 0, 99);
    const auto moved = editor_.SetItem(host_.document(), static_cast<size_t>(row), n);
    if (!Loaded())
        return;
    ShowRows(moved ? static_cast<int>(*moved) : row);
}

void PartyPage::ItemListColumnClick(int column)
{
    if (column < 0 || column > 1 || editor_.Rows().empty())
        return;
    const int row = ItemList->selectedRow();
    const int32_t keyPos = row >= 0 ? editor_.Rows()[static_cast<size_t>(row)].keyPos : -1;
    editor_.ColumnClick(column);
    int select = -1;
    for (size_t i = 0; i < editor_.Rows().size(); ++i) {
        if (editor_.Rows()[i].keyPos == keyPos)
            select = static_cast<int>(i);
    }
    ShowRows(select);
}

void PartyPage::ItemListKeyDown(QKeyEvent* event, bool* swallow)
{
    if (event->key() == Qt::Key_Plus && (event->modifiers() & Qt::KeypadModifier) &&
        (event->modifiers() & Qt::ControlModifier))
        *swallow = true;
}

void PartyPage::ItemListKeyUp(QKeyEvent* event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const int row = ItemList->selectedRow();
    if (!shift || ItemList->topLevelItemCount() == 0 || row < 0)
        return;
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    if (event->key() == Qt::Key_Delete) {
        TraceItemPositions(row);
    } else if (keypad && event->key() == Qt::Key_Plus) {
        SetUD->setPosition(99);
        SetItemClick(SetItem);
    } else if (keypad && event->key() == Qt::Key_Minus) {
        SetUD->setPosition(0);
        SetItemClick(SetItem);
    }
}

void PartyPage::TraceItemPositions(int row)
{
    if (row < 0 || static_cast<size_t>(row) >= editor_.Rows().size())
        return;
    const InventoryRow& r = editor_.Rows()[static_cast<size_t>(row)];
    DebugTraceSigned(r.keyPos);
    DebugTraceUnsigned(r.valuePos);
}

} // namespace quarlo
