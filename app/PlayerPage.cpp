#include "PlayerPage.h"

#include "AnchorLayout.h"
#include "Controls.h"
#include "MessageText.h"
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
    nameLabel_ = placeControl<QLabel>(this, "NameLabel", 12, 12, 270, 24);
    nameLabel_->setAlignment(Qt::AlignCenter);
    nameLabel_->setTextFormat(Qt::PlainText);
    nameFrame_ = placeControl<QFrame>(this, "NameBevel", 12, 12, 270, 24);
    nameFrame_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    nameFrame_->setAttribute(Qt::WA_TransparentForMouseEvents);

    const char* labelNames[] = {"LabelA", "LabelB", "LabelC", "LabelD", "LabelE"};
    const char* labelTexts[] = {"Weapon:", "Shield:", "Helmet:", "Armor:", "Accessory:"};
    const char* boxNames[] = {"BoxWeapon", "BoxArmor1", "BoxArmor2", "BoxArmor3", "BoxArmor4"};
    for (int i = 0; i < 5; ++i) {
        const int y = 42 + 30 * i;
        equipmentLabels_[static_cast<size_t>(i)] = placeControl<QLabel>(this, labelNames[i], 12, y, 70, 24, QString::fromLatin1(labelTexts[i]));
        equipmentLabels_[static_cast<size_t>(i)]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        equipmentBoxes_[static_cast<size_t>(i)] = placeControl<QComboBox>(this, boxNames[i], 84, y, 198, 24);
    }
    skillList_ = placeControl<ReportList>(this, "SkillList", 12, 200, 270, 94);
    skillList_->setColumns({QStringLiteral("Skill")}, {236}, true);
    skillList_->setFocusPolicy(Qt::ClickFocus);
    skillsEndLabel_ = placeControl<QLabel>(this, "SkillsEnd", 12, 262, 270, 32);
    skillsEndLabel_->setTextFormat(Qt::PlainText);
    skillsEndLabel_->setWordWrap(true);
    skillsEndLabel_->hide();
    skillBox_ = placeControl<QComboBox>(this, "SkillBox", 12, 300, 193, 24);
    skillAddButton_ = placeControl<QPushButton>(this, "SkillAdd", 212, 300, 70, 25, QStringLiteral("Add S&kill"));

    // the statistics, equipment and skills below are the chosen actor's
    actorLabel_ = placeControl<QLabel>(this, "ActorLabel", 298, 12, 42, 24, QStringLiteral("&Actor:"));
    actorBox_ = placeControl<QComboBox>(this, "ActorBox", 342, 12, 208, 24);
    actorLabel_->setBuddy(actorBox_);
    actorBox_->setToolTip(QStringLiteral("Every actor the save stores, by id"));
    statisticsList_ = placeControl<ReportList>(this, "ActorList", 298, 42, 220, 220);
    // a few pixels wider than designed: "Intelligence Plus" and ten digits must both fit
    statisticsList_->setColumns({QString(), QString()}, {120, 94}, false);
    QPalette palette = statisticsList_->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    statisticsList_->setPalette(palette);
    for (int r = 0; r < StatCount; ++r) {
        auto* item = new QTreeWidgetItem({QString::fromLatin1(StatFields[static_cast<size_t>(r)].xpCaption.data(),
                                                              static_cast<qsizetype>(StatFields[static_cast<size_t>(r)].xpCaption.size())),
                                          QStringLiteral("0")});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        statisticsList_->addTopLevelItem(item);
    }

    adjustBar_ = placeControl<QSlider>(this, "AdjustBar", 522, 42, 28, 220, Qt::Vertical);
    adjustBar_->setRange(0, 99);
    adjustBar_->setTickPosition(QSlider::NoTicks);
    adjustBar_->setInvertedAppearance(false);
    // experience runs to millions: a value the bar can only reach in thousands of steps is typed
    adjustEdit_ = placeControl<QSpinBox>(this, "AdjustEdit", 438, 268, 112, 25);
    adjustEdit_->setRange(0, 99);
    adjustEdit_->setKeyboardTracking(false);
    adjustEdit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    discardButton_ = placeControl<QPushButton>(this, "Discard", 372, 300, 70, 25, QStringLiteral("&Discard"));
    changeButton_ = placeControl<QPushButton>(this, "Change", 448, 300, 70, 25, QStringLiteral("&Change"));
    auto* page = new AnchorLayout(this, PageDesignedSize);
    layout_ = page;
    page->anchor(skillList_, Qt::LeftEdge | Qt::TopEdge | Qt::BottomEdge);
    page->anchor(skillsEndLabel_, Qt::LeftEdge | Qt::BottomEdge);
    page->anchor(skillBox_, Qt::LeftEdge | Qt::BottomEdge);
    page->anchor(skillAddButton_, Qt::LeftEdge | Qt::BottomEdge);
    page->anchor(actorBox_, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge);
    page->anchor(statisticsList_, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
    page->anchor(adjustBar_, Qt::RightEdge | Qt::TopEdge | Qt::BottomEdge);
    for (QWidget* w : std::initializer_list<QWidget*>{adjustEdit_, discardButton_, changeButton_})
        page->anchor(w, Qt::RightEdge | Qt::BottomEdge);
    adjustBar_->setToolTip(QStringLiteral("The chosen statistic's new value; hold an arrow to step faster"));
    adjustEdit_->setToolTip(QStringLiteral("The chosen statistic's new value, typed"));
    releaseTimer_ = new QTimer(this);
    releaseTimer_->setSingleShot(true);
    releaseTimer_->setInterval(HeldKeyGap);

    showEquipmentBoxes(false);
    enableBar(false);
    // the page from top to bottom, the left column first
    QWidget* const tabOrder[] = {equipmentBoxes_[0], equipmentBoxes_[1], equipmentBoxes_[2], equipmentBoxes_[3], equipmentBoxes_[4],
                                 skillBox_,      skillAddButton_,      actorBox_,       statisticsList_,     adjustBar_,     adjustEdit_,
                                 discardButton_,       changeButton_};
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(statisticsList_, &QTreeWidget::itemSelectionChanged, this, [this] { rowSelected(); });
    connect(adjustBar_, &QSlider::valueChanged, this, [this](int value) {
        const QSignalBlocker block(adjustEdit_);
        adjustEdit_->setValue(value);
        adjustBarMoved();
    });
    connect(adjustEdit_, &QSpinBox::valueChanged, adjustBar_, &QSlider::setValue);
    connect(releaseTimer_, &QTimer::timeout, this, [this] {
        releasePending_ = false;
        host_.repeatRelease(adjustBar_);
    });
    connect(changeButton_, &QPushButton::clicked, this, [this] { changeClicked(changeButton_); });
    connect(discardButton_, &QPushButton::clicked, this, [this] { changeClicked(discardButton_); });
    connect(skillAddButton_, &QPushButton::clicked, this, &PlayerPage::addSkill);
    connect(actorBox_, &QComboBox::activated, this, &PlayerPage::actorChosen);
    connect(skillBox_, &QComboBox::currentIndexChanged, this,
            [this] { skillAddButton_->setEnabled(skillBox_->currentIndex() >= 0 && editor_.canAddSkill()); });
    for (int i = 0; i < 5; ++i) {
        // only the user's choice writes; the program's choices are made with signals blocked
        connect(equipmentBoxes_[static_cast<size_t>(i)], &QComboBox::activated, this,
                [this, i](int entry) { equipmentChosen(i, entry); });
    }
    adjustBar_->installEventFilter(this);
}

bool PlayerPage::loaded() const
{
    return host_.document().loaded();
}

void PlayerPage::setEquipmentBoxes()
{
    showEquipmentBoxes(false);
}

// The boxes of the last fill (with a stored id the settings do not offer), or those of the
// settings alone; each entry carries its id.
void PlayerPage::showEquipmentBoxes(bool fromEditor)
{
    const auto fromSettings = fromEditor ? decltype(ActorEditor::equipmentBoxes(host_.settings())){}
                                         : ActorEditor::equipmentBoxes(host_.settings());
    for (size_t i = 0; i < equipmentBoxes_.size(); ++i) {
        QComboBox* box = equipmentBoxes_[i];
        const auto& entries = fromEditor ? editor_.equipBox(static_cast<int>(i)) : fromSettings[i];
        const QSignalBlocker block(box);
        box->clear();
        for (const BoxEntry& entry : entries)
            box->addItem(displayName(entry.name), QVariant::fromValue<qlonglong>(entry.id));
        box->setCurrentIndex(fromEditor ? editor_.equipChoice(static_cast<int>(i)) : 0);
    }
}

void PlayerPage::setStatCaptions(const std::array<std::string, 10>& captions)
{
    for (int r = 0; r < StatCount; ++r)
        statisticsList_->topLevelItem(r)->setText(0, captionText(captions[static_cast<size_t>(r)]));
}

void PlayerPage::reset(bool loaded)
{
    editor_.reset();
    {
        const QSignalBlocker block(actorBox_);
        actorBox_->clear();
    }
    actorBox_->setEnabled(false);
    nameLabel_->clear();
    showEquipmentBoxes(false);
    for (QComboBox* box : equipmentBoxes_)
        box->setEnabled(loaded);
    {
        const QSignalBlocker block(statisticsList_);
        statisticsList_->clearSelection();
        statisticsList_->setCurrentItem(nullptr);
    }
    changeButton_->setEnabled(false);
    discardButton_->setEnabled(false);
    enableBar(false);
    statisticsList_->setEnabled(loaded);
    for (int r = 0; r < statisticsList_->topLevelItemCount(); ++r)
        statisticsList_->topLevelItem(r)->setText(1, QStringLiteral("0"));
    skillList_->clear();
    showSkillsEnd({});
    skillBox_->clear();
    skillBox_->setEnabled(false);
    skillAddButton_->setEnabled(false);
}

void PlayerPage::showSkillsEnd(const QString& text)
{
    static const QRect listArea(12, 200, 270, 94);
    skillsEndLabel_->setText(text);
    skillsEndLabel_->setVisible(!text.isEmpty());
    layout_->redesign(skillList_, text.isEmpty() ? listArea : listArea.adjusted(0, 0, 0, -34));
}

void PlayerPage::fill()
{
    host_.hideSnapshotWindow();
    // a save without the pages' fields leaves the page empty, without a word
    if (!loaded() || !host_.document().hasPageFields())
        return;
    skillList_->clear();
    {
        const QSignalBlocker block(skillBox_);
        skillBox_->clear();
    }
    nameLabel_->clear();
    changeButton_->setEnabled(false);
    discardButton_->setEnabled(false);
    skillAddButton_->setEnabled(false);
    UiLock lock(host_);

    for (QComboBox* box : equipmentBoxes_) {
        const QSignalBlocker block(box);
        box->setCurrentIndex(0);
    }
    editor_.hideUnnamed = host_.hideUnnamed();
    SaveDocument& doc = host_.document();
    const bool filled = editor_.fill(doc, host_.settings());
    if (!loaded())
        return;
    showActors();
    nameLabel_->setText(displayName(editor_.labelText()));
    showEquipmentBoxes(true);
    showValues();
    // the pending values are the file's again: so is the bar
    if (const int row = statisticsList_->selectedRow(); row >= 0) {
        placeBar(row);
        enableBar(row >= 1 && editor_.rangeFor(row).adjustable);
    }
    showSkillsEnd(messageText(editor_.skillsEndMessage()));
    if (!filled || !editor_.skillsListed())
        return;
    for (const std::string& row : editor_.skillRows()) {
        skillList_->addTopLevelItem(new QTreeWidgetItem({displayName(row)}));
        host_.pumpEvents();
    }
    const QSignalBlocker block(skillBox_);
    for (const BoxEntry& entry : editor_.skillOffer())
        skillBox_->addItem(displayName(entry.name), QVariant::fromValue<qlonglong>(entry.id));
    if (skillBox_->count() > 0) {
        skillBox_->setCurrentIndex(0);
        skillBox_->setEnabled(editor_.canAddSkill());
        skillAddButton_->setEnabled(editor_.canAddSkill());
    } else {
        skillBox_->setEnabled(false);
    }
}

void PlayerPage::showValues()
{
    for (int r = 0; r < StatCount; ++r)
        statisticsList_->topLevelItem(r)->setText(1, QString::number(editor_.pending(r)));
}

void PlayerPage::rowSelected()
{
    const int row = statisticsList_->selectedRow();
    if (row < 0) {
        enableBar(false);
        return;
    }
    const int before = adjustBar_->value();
    const bool clamped = placeBar(row);
    host_.repeatRelease(adjustBar_);
    // a position the range moved counts as a move by the user
    if (adjustBar_->value() != before || clamped)
        adjustBarMoved();
    enableBar(row >= 1 && editor_.rangeFor(row).adjustable);
}

bool PlayerPage::placeBar(int row)
{
    const StatRange range = editor_.rangeFor(row);
    const int minimum = static_cast<int>(std::clamp<int64_t>(range.minimum, 0, INT32_MAX));
    const int maximum = static_cast<int>(std::clamp<int64_t>(range.maximum, minimum, INT32_MAX));
    const int wanted = static_cast<int>(std::clamp<int64_t>(editor_.pending(row), minimum, maximum));
    const QSignalBlocker block(adjustBar_);
    const QSignalBlocker blockEdit(adjustEdit_);
    adjustBar_->setRange(minimum, maximum);
    adjustBar_->setValue(wanted);
    adjustBar_->setPageStep(std::max(1, maximum / 100));
    adjustEdit_->setRange(minimum, maximum);
    adjustEdit_->setValue(wanted);
    return wanted != editor_.pending(row);
}

void PlayerPage::enableBar(bool enabled)
{
    adjustBar_->setEnabled(enabled);
    adjustEdit_->setEnabled(enabled);
}

void PlayerPage::adjustBarMoved()
{
    if (!loaded())
        return;
    const int row = statisticsList_->selectedRow();
    if (row < 0) {
        changeButton_->setEnabled(false);
        discardButton_->setEnabled(false);
        return;
    }
    if (row == ActorEditor::LevelRow)
        return;
    const bool pending = editor_.setPending(row, adjustBar_->value());
    showValues();
    changeButton_->setEnabled(pending);
    discardButton_->setEnabled(pending);
}

void PlayerPage::settlePending(bool write)
{
    changeClicked(write ? changeButton_ : discardButton_);
}

void PlayerPage::changeClicked(QObject* sender)
{
    if (!loaded())
        return;
    if (sender == changeButton_) {
        {
            UiLock lock(host_);
            editor_.change(host_.document());
        }
        if (!loaded())
            return;
        host_.showStatus(QStringLiteral("Statistics written."));
    } else if (sender == discardButton_) {
        editor_.discard();
        // the next arrow press steps from the value shown, not from the one dropped
        if (const int row = statisticsList_->selectedRow(); row >= 0)
            placeBar(row);
    } else {
        return;
    }
    showValues();
    changeButton_->setEnabled(false);
    discardButton_->setEnabled(false);
}

void PlayerPage::showActors()
{
    const SaveDocument& doc = host_.document();
    const QSignalBlocker block(actorBox_);
    actorBox_->clear();
    for (const ActorEntry& actor : doc.actors()) {
        const QString id = QStringLiteral("#%1").arg(actor.id, 3, 10, QLatin1Char('0'));
        actorBox_->addItem(actor.name.empty() ? id : id + QLatin1Char(' ') + displayName(actor.name),
                           QVariant::fromValue<qlonglong>(actor.id));
    }
    actorBox_->setCurrentIndex(static_cast<int>(doc.selectedActor()));
    actorBox_->setEnabled(actorBox_->count() > 0);
}

void PlayerPage::actorChosen(int which)
{
    SaveDocument& doc = host_.document();
    if (!loaded() || which < 0 || static_cast<size_t>(which) == doc.selectedActor())
        return;
    // values moved on the bar but not changed belong to the actor left, as when leaving the page
    if (!doc.selectActor(static_cast<size_t>(which)))
        return;
    setStatCaptions(doc.statCaptions());
    fill();
    if (loaded())
        host_.showStatus(QStringLiteral("Actor %1 chosen.").arg(actorBox_->currentText()));
}

void PlayerPage::equipmentChosen(int slot, int entry)
{
    if (!loaded())
        return;
    editor_.chooseEquipment(host_.document(), host_.settings(), slot, entry);
    if (loaded() && editor_.equipChoice(slot) == entry) {
        const QString item = equipmentBoxes_[static_cast<size_t>(slot)]->currentText();
        host_.showStatus(QStringLiteral("%1 %2").arg(equipmentLabels_[static_cast<size_t>(slot)]->text(),
                                                     item.isEmpty() ? QStringLiteral("nothing.") : item + '.'));
    }
    if (loaded() && editor_.equipChoice(slot) != equipmentBoxes_[static_cast<size_t>(slot)]->currentIndex()) {
        const QSignalBlocker block(equipmentBoxes_[static_cast<size_t>(slot)]);
        equipmentBoxes_[static_cast<size_t>(slot)]->setCurrentIndex(editor_.equipChoice(slot));
    }
}

void PlayerPage::addSkill()
{
    const int chosen = skillBox_->currentIndex();
    if (!loaded() || skillBox_->count() == 0 || chosen < 0)
        return;
    int next = -1;
    const auto row = editor_.addSkill(host_.document(), host_.settings(), static_cast<size_t>(chosen), &next);
    if (!row || !loaded())
        return;
    auto* item = new QTreeWidgetItem({displayName(editor_.skillRows()[*row])});
    host_.showStatus(QStringLiteral("Skill %1 added.").arg(item->text(0)));
    skillList_->addTopLevelItem(item);
    skillList_->selectRow(skillList_->indexOfTopLevelItem(item));
    {
        const QSignalBlocker block(skillBox_);
        skillBox_->removeItem(chosen);
        skillBox_->setCurrentIndex(next);
    }
    skillAddButton_->setEnabled(next >= 0);
    if (skillBox_->count() == 0) {
        skillBox_->setEnabled(false);
        skillAddButton_->setEnabled(false);
    }
}

bool PlayerPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == adjustBar_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)
            arrowKey(key);
    }
    return QWidget::eventFilter(watched, event);
}

// Holding an arrow climbs through the steps; letting go starts again at 1. A held key is told
// from a new press by the time between a release and the next press, not by the events'
// repeat flag, which X servers leave unset on the release/press pairs of a held key.
void PlayerPage::arrowKey(QKeyEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const bool held = releasePending_ && event->timestamp() - releaseTime_ <= static_cast<quint64>(HeldKeyGap);
        const bool released = releasePending_ && !held;
        releaseTimer_->stop();
        releasePending_ = false;
        if (released)
            host_.repeatRelease(adjustBar_);
        host_.repeatPress(adjustBar_, true);
    } else if (!event->isAutoRepeat()) {
        releasePending_ = true;
        releaseTime_ = event->timestamp();
        releaseTimer_->start();
    }
}

} // namespace quarlo
