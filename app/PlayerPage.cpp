#include "PlayerPage.h"

#include "Controls.h"
#include "PageHost.h"
#include "SaveIndex.h"
#include "Settings.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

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

    ActorList = Place<ReportList>(this, "ActorList", 298, 12, 212, 282);
    ActorList->setColumns({QString(), QString()}, {126, 75}, false);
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

    AdjustBar = Place<QSlider>(this, "AdjustBar", 516, 12, 28, 177, Qt::Vertical);
    AdjustBar->setRange(0, 99);
    AdjustBar->setTickPosition(QSlider::NoTicks);
    AdjustBar->setInvertedAppearance(false);
    Discard = Place<QPushButton>(this, "Discard", 364, 300, 70, 25, QStringLiteral("Discard"));
    Change = Place<QPushButton>(this, "Change", 440, 300, 70, 25, QStringLiteral("Change"));

    SetEquipmentBoxes({});
}

void PlayerPage::SetEquipmentBoxes(const std::array<std::vector<std::string>, 5>& boxes)
{
    for (size_t i = 0; i < EquipBoxes.size(); ++i) {
        QComboBox* box = EquipBoxes[i];
        const QSignalBlocker block(box);
        box->clear();
        if (boxes[i].empty())
            box->addItem(QString());
        for (const std::string& name : boxes[i])
            box->addItem(QString::fromStdString(DisplayText(name)));
        box->setCurrentIndex(0);
    }
}

void PlayerPage::SetStatCaptions(const std::array<std::string, 10>& captions)
{
    for (int r = 0; r < StatCount; ++r)
        ActorList->topLevelItem(r)->setText(0, QString::fromStdString(captions[static_cast<size_t>(r)]));
}

void PlayerPage::ResetPage(bool loaded)
{
    NameLabel->clear();
    for (QComboBox* box : EquipBoxes) {
        const QSignalBlocker block(box);
        box->setEnabled(loaded);
        box->setCurrentIndex(0);
    }
    {
        const QSignalBlocker block(ActorList);
        ActorList->clearSelection();
        ActorList->setCurrentItem(nullptr);
    }
    Change->setEnabled(false);
    Discard->setEnabled(false);
    AdjustBar->setEnabled(false);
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
    // The statistics, equipment and skills editing arrives with its own change; until then the
    // page only shows its reset state.
    host_.HideSnapshotWindow();
}

} // namespace quarlo
