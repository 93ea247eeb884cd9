#include "PlayerPage.h"

#include "Controls.h"
#include "PageHost.h"
#include "SaveDocument.h"
#include "SaveIndex.h"
#include "Settings.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>

namespace quarlo {

PlayerPage::PlayerPage(PageHost& host, QWidget* parent) : QWidget(parent), host_(host)
{
    NameLabel = Place<QLabel>(this, "NameLabel", 12, 12, 270, 24);
    NameLabel->setAlignment(Qt::AlignCenter);
    NameLabel->setTextFormat(Qt::PlainText);
    NameBevel = Place<QFrame>(this, "NameBevel", 12, 12, 270, 24);
    NameBevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    NameBevel->setAttribute(Qt::WA_TransparentForMouseEvents);

    const char* labelNames[] = {"LabelA", "LabelB", "LabelC", "LabelD", "LabelE"};
    const char* labelTexts[] = {"Weapon:", "Shield:", "Helmet:", "Armor:", "Accessory:"};
    const char* boxNames[] = {"BoxWeapon", "BoxArmor1", "BoxArmor2", "BoxArmor3", "BoxArmor4"};
    for (int i = 0; i < 5; ++i) {
        const int y = 42 + 30 * i;
        EquipLabels[static_cast<size_t>(i)] = Place<QLabel>(this, labelNames[i], 12, y, 70, 24, QString::fromLatin1(labelTexts[i]));
        EquipLabels[static_cast<size_t>(i)]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        EquipBoxes[static_cast<size_t>(i)] = Place<QComboBox>(this, boxNames[i], 84, y, 198, 24);
    }
    SkillList = Place<ReportList>(this, "SkillList", 12, 200, 270, 94);
    SkillList->setColumns({QStringLiteral("Skill")}, {236}, true);
    SkillList->setFocusPolicy(Qt::ClickFocus);
    SkillBox = Place<QComboBox>(this, "SkillBox", 12, 300, 193, 24);
    SkillAdd = Place<QPushButton>(this, "SkillAdd", 212, 300, 70, 25, QStringLiteral("Add Skill"));

    ActorList = Place<ReportList>(this, "ActorList", 298, 12, 220, 250);
    // a few pixels wider than designed: "Intelligence Plus" and ten digits must both fit
    ActorList->setColumns({QString(), QString()}, {120, 94}, false);
    QPalette palette = ActorList->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    ActorList->setPalette(palette);
    for (int r = 0; r < StatCount; ++r) {
        auto* item = new QTreeWidgetItem({QString::fromLatin1(StatFields[static_cast<size_t>(r)].xpCaption.data(),
                                                              static_cast<qsizetype>(StatFields[static_cast<size_t>(r)].xpCaption.size())),
                                          QStringLiteral("0")});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        ActorList->addTopLevelItem(item);
    }

    AdjustBar = Place<QSlider>(this, "AdjustBar", 522, 12, 28, 250, Qt::Vertical);
    AdjustBar->setRange(0, 99);
    AdjustBar->setTickPosition(QSlider::NoTicks);
    AdjustBar->setInvertedAppearance(false);
    // experience runs to millions: a value the bar can only reach in thousands of steps is typed
    AdjustEdit = Place<QSpinBox>(this, "AdjustEdit", 438, 268, 112, 25);
    AdjustEdit->setRange(0, 99);
    AdjustEdit->setKeyboardTracking(false);
    AdjustEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Discard = Place<QPushButton>(this, "Discard", 372, 300, 70, 25, QStringLiteral("Discard"));
    Change = Place<QPushButton>(this, "Change", 448, 300, 70, 25, QStringLiteral("Change"));
    releaseTimer_ = new QTimer(this);
    releaseTimer_->setSingleShot(true);
    releaseTimer_->setInterval(HeldKeyGap);

    ShowEquipmentBoxes(false);
    EnableBar(false);
    // the page from top to bottom, the left column first
    QWidget* const tabOrder[] = {EquipBoxes[0], EquipBoxes[1], EquipBoxes[2], EquipBoxes[3], EquipBoxes[4],
                                 SkillBox,      SkillAdd,      ActorList,     AdjustBar,     AdjustEdit,
                                 Discard,       Change};
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(ActorList, &QTreeWidget::itemSelectionChanged, this, [this] { AnyListSelectItem(); });
    connect(AdjustBar, &QSlider::valueChanged, this, [this](int value) {
        const QSignalBlocker block(AdjustEdit);
        AdjustEdit->setValue(value);
        AdjustBarChange();
    });
    connect(AdjustEdit, &QSpinBox::valueChanged, AdjustBar, &QSlider::setValue);
    connect(releaseTimer_, &QTimer::timeout, this, [this] {
        releasePending_ = false;
        host_.RepeatRelease(AdjustBar);
    });
    connect(Change, &QPushButton::clicked, this, [this] { ChangeClick(Change); });
    connect(Discard, &QPushButton::clicked, this, [this] { ChangeClick(Discard); });
    connect(SkillAdd, &QPushButton::clicked, this, &PlayerPage::SkillAddClick);
    connect(SkillBox, &QComboBox::currentIndexChanged, this,
            [this] { SkillAdd->setEnabled(SkillBox->currentIndex() >= 0 && editor_.CanAddSkill()); });
    for (int i = 0; i < 5; ++i) {
        // only the user's choice writes; the program's choices are made with signals blocked
        connect(EquipBoxes[static_cast<size_t>(i)], &QComboBox::activated, this,
                [this, i](int entry) { AnyEquipBoxChange(i, entry); });
    }
    AdjustBar->installEventFilter(this);
}

bool PlayerPage::Loaded() const
{
    return host_.document().Loaded();
}

void PlayerPage::SetEquipmentBoxes()
{
    ShowEquipmentBoxes(false);
}

// The boxes of the last fill (with a stored id the settings do not offer), or those of the
// settings alone; each entry carries its id.
void PlayerPage::ShowEquipmentBoxes(bool fromEditor)
{
    const auto fromSettings = fromEditor ? decltype(ActorEditor::EquipmentBoxes(host_.settings())){}
                                         : ActorEditor::EquipmentBoxes(host_.settings());
    for (size_t i = 0; i < EquipBoxes.size(); ++i) {
        QComboBox* box = EquipBoxes[i];
        const auto& entries = fromEditor ? editor_.EquipBox(static_cast<int>(i)) : fromSettings[i];
        const QSignalBlocker block(box);
        box->clear();
        for (const BoxEntry& entry : entries)
            box->addItem(DisplayName(entry.name), QVariant::fromValue<qlonglong>(entry.id));
        box->setCurrentIndex(fromEditor ? editor_.EquipChoice(static_cast<int>(i)) : 0);
    }
}

void PlayerPage::SetStatCaptions(const std::array<std::string, 10>& captions)
{
    for (int r = 0; r < StatCount; ++r)
        ActorList->topLevelItem(r)->setText(0, QString::fromStdString(captions[static_cast<size_t>(r)]));
}

void PlayerPage::ResetPage(bool loaded)
{
    editor_.Reset();
    NameLabel->clear();
    ShowEquipmentBoxes(false);
    for (QComboBox* box : EquipBoxes)
        box->setEnabled(loaded);
    {
        const QSignalBlocker block(ActorList);
        ActorList->clearSelection();
        ActorList->setCurrentItem(nullptr);
    }
    Change->setEnabled(false);
    Discard->setEnabled(false);
    EnableBar(false);
    ActorList->setEnabled(loaded);
    for (int r = 0; r < ActorList->topLevelItemCount(); ++r)
        ActorList->topLevelItem(r)->setText(1, QStringLiteral("0"));
    SkillList->clear();
    SkillBox->clear();
    SkillBox->setEnabled(false);
    SkillAdd->setEnabled(false);
}

void PlayerPage::FillPlayerPage()
{
    host_.HideSnapshotWindow();
    if (!Loaded())
        return;
    SkillList->clear();
    {
        const QSignalBlocker block(SkillBox);
        SkillBox->clear();
    }
    NameLabel->clear();
    Change->setEnabled(false);
    Discard->setEnabled(false);
    SkillAdd->setEnabled(false);
    UiLock lock(host_);

    for (QComboBox* box : EquipBoxes) {
        const QSignalBlocker block(box);
        box->setCurrentIndex(0);
    }
    editor_.hideUnnamed = host_.HideUnnamed();
    SaveDocument& doc = host_.document();
    const bool filled = editor_.Fill(doc, host_.settings());
    if (!Loaded())
        return;
    NameLabel->setText(DisplayName(editor_.LabelText()));
    ShowEquipmentBoxes(true);
    ShowValues();
    // the pending values are the file's again: so is the bar
    if (const int row = ActorList->selectedRow(); row >= 0) {
        PlaceBar(row);
        EnableBar(row >= 1 && editor_.RangeFor(row).adjustable);
    }
    if (!filled || !editor_.SkillsListed())
        return;
    for (const std::string& row : editor_.SkillRows()) {
        SkillList->addTopLevelItem(new QTreeWidgetItem({DisplayName(row)}));
        host_.PumpEvents();
    }
    const QSignalBlocker block(SkillBox);
    for (const BoxEntry& entry : editor_.SkillOffer())
        SkillBox->addItem(DisplayName(entry.name), QVariant::fromValue<qlonglong>(entry.id));
    if (SkillBox->count() > 0) {
        SkillBox->setCurrentIndex(0);
        SkillBox->setEnabled(editor_.CanAddSkill());
        SkillAdd->setEnabled(editor_.CanAddSkill());
    } else {
        SkillBox->setEnabled(false);
    }
}

void PlayerPage::ShowValues()
{
    for (int r = 0; r < StatCount; ++r)
        ActorList->topLevelItem(r)->setText(1, QString::number(editor_.Pending(r)));
}

void PlayerPage::AnyListSelectItem()
{
    const int row = ActorList->selectedRow();
    if (row < 0) {
        EnableBar(false);
        return;
    }
    const int before = AdjustBar->value();
    const bool clamped = PlaceBar(row);
    host_.RepeatRelease(AdjustBar);
    // a position the range moved counts as a move by the user
    if (AdjustBar->value() != before || clamped)
        AdjustBarChange();
    EnableBar(row >= 1 && editor_.RangeFor(row).adjustable);
}

bool PlayerPage::PlaceBar(int row)
{
    const StatRange range = editor_.RangeFor(row);
    const int minimum = static_cast<int>(std::clamp<int64_t>(range.minimum, 0, INT32_MAX));
    const int maximum = static_cast<int>(std::clamp<int64_t>(range.maximum, minimum, INT32_MAX));
    const int wanted = static_cast<int>(std::clamp<int64_t>(editor_.Pending(row), minimum, maximum));
    const QSignalBlocker block(AdjustBar);
    const QSignalBlocker blockEdit(AdjustEdit);
    AdjustBar->setRange(minimum, maximum);
    AdjustBar->setValue(wanted);
    AdjustBar->setPageStep(std::max(1, maximum / 100));
    AdjustEdit->setRange(minimum, maximum);
    AdjustEdit->setValue(wanted);
    return wanted != editor_.Pending(row);
}

void PlayerPage::EnableBar(bool enabled)
{
    AdjustBar->setEnabled(enabled);
    AdjustEdit->setEnabled(enabled);
}

void PlayerPage::AdjustBarChange()
{
    if (!Loaded())
        return;
    const int row = ActorList->selectedRow();
    if (row < 0) {
        Change->setEnabled(false);
        Discard->setEnabled(false);
        return;
    }
    if (row == ActorEditor::LevelRow)
        return;
    const bool pending = editor_.SetPending(row, AdjustBar->value());
    ShowValues();
    Change->setEnabled(pending);
    Discard->setEnabled(pending);
}

void PlayerPage::ChangeClick(QObject* sender)
{
    if (!Loaded())
        return;
    if (sender == Change) {
        {
            UiLock lock(host_);
            editor_.Change(host_.document());
        }
        if (!Loaded())
            return;
    } else if (sender == Discard) {
        editor_.Discard();
        // the next arrow press steps from the value shown, not from the one dropped
        if (const int row = ActorList->selectedRow(); row >= 0)
            PlaceBar(row);
    } else {
        return;
    }
    ShowValues();
    Change->setEnabled(false);
    Discard->setEnabled(false);
}

void PlayerPage::AnyEquipBoxChange(int slot, int entry)
{
    if (!Loaded())
        return;
    editor_.ChooseEquipment(host_.document(), host_.settings(), slot, entry);
    if (Loaded() && editor_.EquipChoice(slot) != EquipBoxes[static_cast<size_t>(slot)]->currentIndex()) {
        const QSignalBlocker block(EquipBoxes[static_cast<size_t>(slot)]);
        EquipBoxes[static_cast<size_t>(slot)]->setCurrentIndex(editor_.EquipChoice(slot));
    }
}

void PlayerPage::SkillAddClick()
{
    const int chosen = SkillBox->currentIndex();
    if (!Loaded() || SkillBox->count() == 0 || chosen < 0)
        return;
    int next = -1;
    const auto row = editor_.AddSkill(host_.document(), host_.settings(), static_cast<size_t>(chosen), &next);
    if (!row || !Loaded())
        return;
    auto* item = new QTreeWidgetItem({DisplayName(editor_.SkillRows()[*row])});
    SkillList->addTopLevelItem(item);
    SkillList->selectRow(SkillList->indexOfTopLevelItem(item));
    {
        const QSignalBlocker block(SkillBox);
        SkillBox->removeItem(chosen);
        SkillBox->setCurrentIndex(next);
    }
    SkillAdd->setEnabled(next >= 0);
    if (SkillBox->count() == 0) {
        SkillBox->setEnabled(false);
        SkillAdd->setEnabled(false);
    }
}

bool PlayerPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AdjustBar && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)
            ArrowKey(key);
    }
    return QWidget::eventFilter(watched, event);
}

// Holding an arrow climbs through the steps; letting go starts again at 1. A held key is told
// from a new press by the time between a release and the next press, not by the events'
// repeat flag, which X servers leave unset on the release/press pairs of a held key.
void PlayerPage::ArrowKey(QKeyEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const bool held = releasePending_ && event->timestamp() - releaseTime_ <= static_cast<quint64>(HeldKeyGap);
        const bool released = releasePending_ && !held;
        releaseTimer_->stop();
        releasePending_ = false;
        if (released)
            host_.RepeatRelease(AdjustBar);
        host_.RepeatPress(AdjustBar, true);
    } else if (!event->isAutoRepeat()) {
        releasePending_ = true;
        releaseTime_ = event->timestamp();
        releaseTimer_->start();
    }
}

} // namespace quarlo
