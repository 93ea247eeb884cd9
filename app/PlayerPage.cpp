/*
 * Shows the chosen actor's statistics, equipment and skills and passes changes to the editor.
 * Statistics are changed in two steps: the bar or the typed box stores a pending value in the
 * editor, and Change writes the pending values or Discard drops them. Equipment and skill choices
 * go to the document at once. Choosing an actor selects it in the document and fills the page
 * again. Updates made by the program block the signals of the bar and boxes where they would pass
 * for the user's own moves.
 */
#include "PlayerPage.h"

#include "Controls.h"
#include "MessageText.h"
#include "PageHost.h"
#include "SaveDocument.h"
#include "SaveIndex.h"
#include "Settings.h"
#include "SkillModel.h"
#include "StatisticsModel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace quarlo {

// Reads the settings while building, through showEquipmentBoxes(), so the host must be able to
// give its settings before this page is created.
PlayerPage::PlayerPage(PageHost& host, QWidget* parent) : QWidget(parent), host_(host)
{
    // a sunken box the style draws whole, with the name line inside it
    nameFrame_ = makeControl<QFrame>(this, "NameBevel", {});
    nameFrame_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    nameLabel_ = makeControl<QLabel>(nameFrame_, "NameLabel", tr("Actor's name, class and level"));
    nameLabel_->setAlignment(Qt::AlignCenter);
    nameLabel_->setTextFormat(Qt::PlainText);
    // The layout disregards the width of the text, so a long name line cannot widen the left
    // column.
    nameLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* nameArea = new QHBoxLayout(nameFrame_);
    nameArea->setContentsMargins(4, 2, 4, 2);
    nameArea->addWidget(nameLabel_);

    const char* labelNames[] = {"LabelA", "LabelB", "LabelC", "LabelD", "LabelE"};
    const QString labelTexts[] = {tr("Weapon:"), tr("Shield:"), tr("Helmet:"), tr("Armor:"), tr("Accessory:")};
    const QString boxTexts[] = {tr("Weapon"), tr("Shield"), tr("Helmet"), tr("Armor"), tr("Accessory")};
    const char* boxNames[] = {"BoxWeapon", "BoxArmor1", "BoxArmor2", "BoxArmor3", "BoxArmor4"};
    // The four arrays run in parallel, and i is also the slot number used with the editor's
    // equipBox(), equipChoice() and chooseEquipment(). Reordering one array alone would put a
    // caption on the wrong slot.
    for (size_t i = 0; i < 5; ++i) {
        equipmentLabels_[i] = makeControl<QLabel>(this, labelNames[i], {}, labelTexts[i]);
        equipmentLabels_[i]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        equipmentBoxes_[i] = makeControl<QComboBox>(this, boxNames[i], boxTexts[i]);
        // The box is sized for a fixed number of characters instead of its longest entry, so the
        // column keeps its width whatever items are listed.
        equipmentBoxes_[i]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        equipmentBoxes_[i]->setMinimumContentsLength(12);
        equipmentLabels_[i]->setBuddy(equipmentBoxes_[i]);
    }
    skillList_ = makeControl<ReportView>(this, "SkillList", tr("Skills"));
    skillModel_ = new SkillModel(this);
    skillList_->setModel(skillModel_);
    skillList_->setColumnWidths({236});
    skillList_->setFocusPolicy(Qt::ClickFocus);
    skillsEndLabel_ = makeControl<QLabel>(this, "SkillsEnd", {});
    skillsEndLabel_->setTextFormat(Qt::PlainText);
    skillsEndLabel_->setWordWrap(true);
    skillsEndLabel_->hide();
    skillBox_ = makeControl<QComboBox>(this, "SkillBox", tr("Skill to add"));
    skillBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    skillBox_->setMinimumContentsLength(10);
    // a combo box's accessible name is its value on Linux: screen readers name it by its caption
    skillLabel_ = makeControl<QLabel>(this, "SkillLabel", tr("Skill to add"), tr("Add:"));
    skillLabel_->setBuddy(skillBox_);
    skillAddButton_ = makeControl<QPushButton>(this, "SkillAdd", {}, tr("Add S&kill"));

    // the statistics, equipment and skills below are the chosen actor's
    actorLabel_ = makeControl<QLabel>(this, "ActorLabel", {}, tr("&Actor:"));
    actorBox_ = makeControl<QComboBox>(this, "ActorBox", tr("Actor"));
    actorBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    actorBox_->setMinimumContentsLength(12);
    actorLabel_->setBuddy(actorBox_);
    actorBox_->setToolTip(tr("Every actor the save stores, by id"));
    statisticsList_ = makeControl<ReportView>(this, "ActorList", tr("Statistics"));
    // This model holds on to the editor and reads from it, so a change there only needs
    // valuesChanged(). The skill model is instead handed the editor at each show().
    statisticsModel_ = new StatisticsModel(editor_, this);
    statisticsList_->setModel(statisticsModel_);
    statisticsList_->setHeaderHidden(true);
    statisticsList_->setColumnWidths({120, 94});
    // the values stay beside their captions however wide the list grows
    statisticsList_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    statisticsList_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    QPalette palette = statisticsList_->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    statisticsList_->setPalette(palette);
    fitStatistics();
    refitOnFontChange(statisticsList_, [this] { fitStatistics(); });

    adjustBar_ = makeControl<QSlider>(this, "AdjustBar", tr("New value of the chosen statistic"), Qt::Vertical);
    adjustBar_->setRange(0, 99);
    adjustBar_->setTickPosition(QSlider::NoTicks);
    adjustBar_->setInvertedAppearance(false);
    // experience runs to millions: a value the bar can only reach in thousands of steps is typed
    adjustEdit_ = makeControl<QSpinBox>(this, "AdjustEdit", tr("New value of the chosen statistic, typed"));
    adjustEdit_->setRange(0, 99);
    // With tracking off, a typed number is reported once it is finished, by Enter or by leaving
    // the box. Typing 1500 does not make 1, 15 and 150 pending on the way. commitTyped() collects
    // a number that is still unfinished.
    adjustEdit_->setKeyboardTracking(false);
    adjustEdit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    adjustEdit_->setMinimumWidth(designedPixels(adjustEdit_, 112));
    discardButton_ = makeControl<QPushButton>(this, "Discard", {}, tr("&Discard"));
    changeButton_ = makeControl<QPushButton>(this, "Change", {}, tr("&Change"));

    auto* left = new QGridLayout;
    left->addWidget(nameFrame_, 0, 0, 1, 2);
    for (int i = 0; i < 5; ++i) {
        left->addWidget(equipmentLabels_[static_cast<size_t>(i)], i + 1, 0);
        left->addWidget(equipmentBoxes_[static_cast<size_t>(i)], i + 1, 1);
    }
    left->setColumnStretch(1, 1);
    left->addWidget(skillList_, 6, 0, 1, 2);
    left->setRowStretch(6, 1);
    left->addWidget(skillsEndLabel_, 7, 0, 1, 2);
    auto* addSkillRow = new QHBoxLayout;
    addSkillRow->addWidget(skillLabel_);
    addSkillRow->addWidget(skillBox_, 1);
    addSkillRow->addWidget(skillAddButton_);
    left->addLayout(addSkillRow, 8, 0, 1, 2);

    auto* right = new QGridLayout;
    auto* actorRow = new QHBoxLayout;
    actorRow->addWidget(actorLabel_);
    actorRow->addWidget(actorBox_, 1);
    right->addLayout(actorRow, 0, 0, 1, 2);
    right->addWidget(statisticsList_, 1, 0);
    right->addWidget(adjustBar_, 1, 1);
    right->setRowStretch(1, 1);
    right->setColumnStretch(0, 1);
    right->addWidget(adjustEdit_, 2, 0, 1, 2, Qt::AlignRight);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(discardButton_);
    buttons->addWidget(changeButton_);
    right->addLayout(buttons, 3, 0, 1, 2);

    auto* page = new QHBoxLayout(this);
    page->addLayout(left, 1);
    page->addSpacing(designedPixels(this, 8));
    page->addLayout(right, 1);

    adjustBar_->setToolTip(tr("The chosen statistic's new value; hold an arrow to step faster"));
    adjustEdit_->setToolTip(tr("The chosen statistic's new value, typed"));
    releaseTimer_ = new QTimer(this);
    releaseTimer_->setSingleShot(true);
    // The same gap as the one arrowKey() compares timestamps with; the two must stay equal for a
    // held key to be told from a new press.
    releaseTimer_->setInterval(HeldKeyGap);

    showEquipmentBoxes(false);
    enableBar(false);
    // the page from top to bottom, the left column first
    QWidget* const tabOrder[] = {equipmentBoxes_[0], equipmentBoxes_[1], equipmentBoxes_[2], equipmentBoxes_[3], equipmentBoxes_[4],
                                 skillBox_,      skillAddButton_,      actorBox_,       statisticsList_,     adjustBar_,     adjustEdit_,
                                 discardButton_,       changeButton_};
    // Pairs are linked in sequence to form one chain. The skill list is absent because its focus
    // policy accepts clicks only.
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(statisticsList_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { rowSelected(); });
    // The bar is the master of the two controls. Its value is copied to the typed box with that
    // box's signals blocked, so it does not echo back, and then becomes pending.
    connect(adjustBar_, &QSlider::valueChanged, this, [this](int value) {
        const QSignalBlocker block(adjustEdit_);
        adjustEdit_->setValue(value);
        adjustBarMoved();
    });
    // A typed value goes by way of the bar: 1500 typed moves the bar to 1500, whose own signal
    // then runs adjustBarMoved(). Both inputs thus share one path.
    connect(adjustEdit_, &QSpinBox::valueChanged, adjustBar_, &QSlider::setValue);
    // No press came within the gap, so the arrow key is really up and the step size can start
    // over.
    connect(releaseTimer_, &QTimer::timeout, this, [this] {
        releasePending_ = false;
        host_.repeatRelease(adjustBar_);
    });
    connect(changeButton_, &QPushButton::clicked, this, [this] { changeClicked(changeButton_); });
    connect(discardButton_, &QPushButton::clicked, this, [this] { changeClicked(discardButton_); });
    connect(skillAddButton_, &QPushButton::clicked, this, &PlayerPage::addSkill);
    // activated fires for the user's choice only, not for setCurrentIndex(), so filling the box
    // does not switch actors.
    connect(actorBox_, &QComboBox::activated, this, &PlayerPage::actorChosen);
    connect(skillBox_, &QComboBox::currentIndexChanged, this,
            [this] { skillAddButton_->setEnabled(skillBox_->currentIndex() >= 0 && editor_.canAddSkill()); });
    for (int i = 0; i < 5; ++i) {
        // only the user's choice writes; the program's choices are made with signals blocked
        connect(equipmentBoxes_[static_cast<size_t>(i)], &QComboBox::activated, this,
                [this, i](int entry) { equipmentChosen(i, entry); });
    }
    // Lets eventFilter() see the arrow keys before the slider moves.
    adjustBar_->installEventFilter(this);
}

bool PlayerPage::loaded() const
{
    return host_.document().loaded();
}

// Leaves the editor's last fill aside: the entries come from the settings alone and the first
// entry of each box is chosen.
void PlayerPage::setEquipmentBoxes()
{
    showEquipmentBoxes(false);
}

// The boxes of the last fill (with a stored id the settings do not offer), or those of the
// settings alone; each entry carries its id.
void PlayerPage::showEquipmentBoxes(bool fromEditor)
{
    // Kept in a local because entries below refers into it. When the editor supplies the boxes it
    // stays empty, and the settings are not consulted.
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
    // New captions can be longer, so the list's minimum width is worked out again.
    statisticsModel_->setCaptions(captions);
    fitStatistics();
}

// Room for the longest caption and ten digits side by side, in the list's font; both columns
// take the width of what they show, so a value stays beside its caption.
void PlayerPage::fitStatistics()
{
    const QFontMetrics metrics = statisticsList_->fontMetrics();
    int caption = 0;
    for (int r = 0; r < StatCount; ++r)
        caption = std::max(caption, metrics.horizontalAdvance(statisticsModel_->caption(r)));
    // One padding goes to each column, and value already includes its own. With a caption of 80
    // pixels, ten digits of 70, a margin of 2, a frame of 1 and a scroll bar of 16, padding is 12,
    // value is 82 and the width is 80 + 12 + 82 + 2 + 16 = 192.
    const int padding = 2 * statisticsList_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, statisticsList_) + 8;
    const int value = metrics.horizontalAdvance(QStringLiteral("0000000000")) + padding;
    const int scrollBar = statisticsList_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, statisticsList_);
    statisticsList_->setMinimumWidth(caption + padding + value + 2 * statisticsList_->frameWidth() + scrollBar);
    // every statistic shows without scrolling
    const int rows = StatCount;
    // The font height plus 4 is the floor, for when the view gives no usable hint, such as -1 for
    // a missing row.
    const int rowHeight = std::max(metrics.height() + 4, statisticsList_->sizeHintForRow(0));
    statisticsList_->setMinimumHeight(rows * rowHeight + 2 * statisticsList_->frameWidth());
}

// Empties the page. With loaded true the equipment boxes and the statistics list come on, while
// the actor box, the bar and the skill controls stay off until fill() or a selected row has
// something for them.
void PlayerPage::reset(bool loaded)
{
    // the views let go of the rows before the editor drops them
    skillModel_->clear();
    editor_.reset();
    // The model reads the editor, so the view must be told right after the editor's values are
    // dropped.
    statisticsModel_->valuesChanged();
    {
        const QSignalBlocker block(actorBox_);
        actorBox_->clear();
    }
    actorBox_->setEnabled(false);
    nameLabel_->clear();
    showEquipmentBoxes(false);
    for (QComboBox* box : equipmentBoxes_)
        box->setEnabled(loaded);
    statisticsList_->clearSelection();
    statisticsList_->setCurrentIndex({});
    changeButton_->setEnabled(false);
    discardButton_->setEnabled(false);
    enableBar(false);
    statisticsList_->setEnabled(loaded);
    showSkillsEnd({});
    skillBox_->clear();
    skillBox_->setEnabled(false);
    skillAddButton_->setEnabled(false);
}

void PlayerPage::showSkillsEnd(const QString& text)
{
    skillsEndLabel_->setText(text);
    skillsEndLabel_->setVisible(!text.isEmpty());
}

// Rebuilds the page for the actor selected in the document. The editor reads first; the actors,
// name, equipment and values are shown even if it reports failure, as long as the save is still
// loaded. The skill list and its offer are shown only after a fill that succeeded and listed
// skills.
void PlayerPage::fill()
{
    host_.hideSnapshotWindow();
    // a save without the pages' fields leaves the page empty, without a word
    if (!loaded() || !host_.document().hasPageFields())
        return;
    skillModel_->clear();
    {
        const QSignalBlocker block(skillBox_);
        skillBox_->clear();
    }
    nameLabel_->clear();
    changeButton_->setEnabled(false);
    discardButton_->setEnabled(false);
    skillAddButton_->setEnabled(false);
    UiLock lock(host_);

    // Puts the boxes on their first entry until showEquipmentBoxes(true) fills them; if the save
    // stops being loaded during the fill, they stay there.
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
        // Row 0 keeps the bar off whatever its range says; the other rows follow the editor's
        // adjustable flag.
        enableBar(row >= 1 && editor_.rangeFor(row).adjustable);
    }
    // Comes before the return below, so the reason for a missing or short skill list still shows.
    showSkillsEnd(messageText(editor_.skillsEndMessage()));
    if (!filled || !editor_.skillsListed())
        return;
    skillModel_->show(editor_);
    // Signals are blocked, so the connected handler does not set the Add button; it is set by hand
    // below. The entries keep the order of the offer, because addSkill() passes the box index back
    // to the editor.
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
    statisticsModel_->valuesChanged();
}

// Moves the bar to the newly selected statistic. If the bar goes from 40 to a pending 75,
// adjustBarMoved() stores 75 again, which also brings the buttons up to date. If the pending value
// is 120 and the range ends at 99, the bar stops at 99 and 99 becomes pending. The step size
// starts over, so speed gained on the last row does not carry to this one.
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

// Fits both controls to the row's range and pending value, and returns whether that value had to
// be clamped. The sliders work in int, so the range is cut to 0 to INT32_MAX, with the maximum no
// lower than the minimum. A range of -10 to 250000 becomes 0 to 250000, and a pending 300000 is
// placed at 250000 with true returned.
bool PlayerPage::placeBar(int row)
{
    const StatRange range = editor_.rangeFor(row);
    const int minimum = static_cast<int>(std::clamp<int64_t>(range.minimum, 0, INT32_MAX));
    const int maximum = static_cast<int>(std::clamp<int64_t>(range.maximum, minimum, INT32_MAX));
    const int wanted = static_cast<int>(std::clamp<int64_t>(editor_.pending(row), minimum, maximum));
    // Setting a range can itself move the value. Without the blockers that would be stored as the
    // user's change, possibly before the wanted value is in place.
    const QSignalBlocker block(adjustBar_);
    const QSignalBlocker blockEdit(adjustEdit_);
    adjustBar_->setRange(minimum, maximum);
    adjustBar_->setValue(wanted);
    // One page is a hundredth of the maximum: 2500 for 250000. For 99 the division gives 0, so 1
    // is the floor.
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

// Stores the bar's value as pending for the selected row, and lets the editor's answer decide
// whether Change and Discard are on. Nothing is written to the save here. The level row takes no
// pending value from the bar, so it leaves the buttons as they are.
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
    emit pendingChanged();
}

// Settles pending values as if Change or Discard had been clicked, with the same loaded check and
// the same signal at the end.
void PlayerPage::settlePending(bool write)
{
    changeClicked(write ? changeButton_ : discardButton_);
}

// Takes over a number still being typed, which the box has not reported because keyboard tracking
// is off. It then reaches the bar and becomes pending, so this must run before settlePending() for
// the number to count.
void PlayerPage::commitTyped()
{
    if (adjustEdit_->isEnabled())
        adjustEdit_->interpretText();
}

// Writes or drops the pending values according to the button passed in; another sender changes
// nothing. Both ways end with the values shown again, the buttons off and pendingChanged()
// emitted.
void PlayerPage::changeClicked(QObject* sender)
{
    if (!loaded())
        return;
    if (sender == changeButton_) {
        {
            // The inner block ends the lock straight after the write, so the button states set
            // below come after the window is enabled again and are not overridden by it.
            UiLock lock(host_);
            editor_.change(host_.document());
        }
        if (!loaded())
            return;
        host_.showStatus(tr("Statistics written."));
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
    emit pendingChanged();
}

// Lists the document's actors in their stored order, so a box index is also the index that
// selectedActor(), findActor() and selectActor() work with.
void PlayerPage::showActors()
{
    const SaveDocument& doc = host_.document();
    const QSignalBlocker block(actorBox_);
    actorBox_->clear();
    for (const ActorEntry& actor : doc.actors()) {
        // Ids are padded to three digits and longer ones are kept whole: 7 gives #007 and 1234
        // gives #1234. An actor without a name shows the id alone.
        const QString id = QStringLiteral("#%1").arg(actor.id, 3, 10, QLatin1Char('0'));
        actorBox_->addItem(actor.name.empty() ? id : id + QLatin1Char(' ') + displayName(actor.name),
                           QVariant::fromValue<qlonglong>(actor.id));
    }
    actorBox_->setCurrentIndex(static_cast<int>(doc.selectedActor()));
    actorBox_->setEnabled(actorBox_->count() > 0);
}

// Looks the actor up by id and checks the index against the box, which may be empty when the page
// has not been filled.
bool PlayerPage::showActor(int64_t id)
{
    const std::optional<size_t> which = host_.document().findActor(id);
    if (!loaded() || !which || *which >= static_cast<size_t>(actorBox_->count()))
        return false;
    actorBox_->setCurrentIndex(static_cast<int>(*which));
    // setCurrentIndex() does not emit activated, so the switch has to be started by hand.
    actorChosen(static_cast<int>(*which));
    return true;
}

// Choosing the actor already selected returns early, so its pending values survive. Otherwise the
// document switches first, because both the captions and the fill read the actor selected there.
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
        host_.showStatus(tr("Actor %1 chosen.").arg(actorBox_->currentText()));
}

// Has the editor write the choice, then compares its choice with the box. If entry 4 was picked
// but the editor stays at 2, no status line appears and the box goes back to 2, with signals
// blocked.
void PlayerPage::equipmentChosen(int slot, int entry)
{
    if (!loaded())
        return;
    editor_.chooseEquipment(host_.document(), host_.settings(), slot, entry);
    if (loaded() && editor_.equipChoice(slot) == entry) {
        const QString item = equipmentBoxes_[static_cast<size_t>(slot)]->currentText();
        // The caption already ends in a colon, so the line reads like "Weapon: Sword." or, for an
        // entry without text, "Weapon: nothing."
        host_.showStatus(QStringLiteral("%1 %2").arg(equipmentLabels_[static_cast<size_t>(slot)]->text(),
                                                     item.isEmpty() ? tr("nothing.") : item + '.'));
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
    // Receives the entry to choose once the added skill has left the box; a negative value means
    // none and turns the Add button off.
    int next = -1;
    const auto row = editor_.addSkill(host_.document(), host_.settings(), static_cast<size_t>(chosen), &next);
    if (!row || !loaded())
        return;
    // The new skill is the last row, so the model announces one appended row instead of a reset,
    // and the row can be selected right after.
    skillModel_->rowAppended();
    host_.showStatus(tr("Skill %1 added.").arg(displayName(editor_.skillRows()[*row])));
    skillList_->selectRow(static_cast<int>(*row));
    {
        // Keeps the box's handler from switching the Add button while the entry is being removed.
        // next counts in the shortened box, so the removal comes first.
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
    // The arrow keys are only observed here; the event still goes on to the slider, which does the
    // moving.
    return QWidget::eventFilter(watched, event);
}

// Holding an arrow climbs through the steps; letting go starts again at 1. A held key is told
// from a new press by the time between a release and the next press, not by the events'
// repeat flag, which X servers leave unset on the release/press pairs of a held key.
void PlayerPage::arrowKey(QKeyEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // For a held key on X, a release stamped 1000 and a press stamped 1002 lie 2 ms apart: if
        // that is within HeldKeyGap, the pending release is dropped and the steps go on climbing.
        const bool held = releasePending_ && event->timestamp() - releaseTime_ <= static_cast<quint64>(HeldKeyGap);
        // A longer gap while the release is still pending means the timer has not had its turn
        // yet, so the release is passed on here, before the new press.
        const bool released = releasePending_ && !held;
        releaseTimer_->stop();
        releasePending_ = false;
        if (released)
            host_.repeatRelease(adjustBar_);
        host_.repeatPress(adjustBar_, true);
    } else if (!event->isAutoRepeat()) {
        // The release is held back, not passed on: either a press within the gap cancels it or the
        // timer delivers it.
        releasePending_ = true;
        releaseTime_ = event->timestamp();
        releaseTimer_->start();
    }
}

} // namespace quarlo
