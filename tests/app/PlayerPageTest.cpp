#include "Controls.h"
#include "MiniSave.h"
#include "Oracle.h"
#include "PlayerPage.h"
#include "TMainF.h"
#include "TestUiHost.h"
#include "WindowFixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using namespace quarlo;
using namespace quarlo::test;

namespace {

const char* const Names = "[Player]\r\nWeapon=???\r\nShield=001\r\nHelmet=019\r\nArmor=052\r\nSkill=067;068;073\r\n"
                          "[Armors]\r\n1=Buckler\r\n19=Leather Helmet\r\n52=Chain Mail\r\n"
                          "[Weapons]\r\n2=Wooden Staff\r\n4=Bronze Rod\r\n"
                          "[Skills]\r\n67=Fire\r\n68=Ice\r\n73=Rain Dance\r\n";

// The window on a MiniSave with the names above, the Player page shown.
struct PlayerWindow : WindowFixture {
    explicit PlayerWindow(const MiniSaveOptions& save = {}) : WindowFixture(Names, 1)
    {
        openSave(MakeMiniSave(save).data);
        p = w->ActorSheet;
    }
    QString value(int row) const { return p->ActorList->topLevelItem(row)->text(1); }
    int64_t stored(int row) { return w->document().ReadFixnum(w->document().Slot(PosStats + row)); }

    PlayerPage* p = nullptr;
};

} // namespace

class PlayerPageTest : public QObject {
    Q_OBJECT
private slots:
    void fillShowsTheActor();
    void experienceMovesTheLevelAndChangeWrites();
    void storedValuesOutsideTheRange();
    void equipmentIsWrittenAtOnce();
    void addSkill();
    void holdingAnArrowSpeedsUp();
};

void PlayerPageTest::fillShowsTheActor()
{
    PlayerWindow win;
    PlayerPage* p = win.p;
    QVERIFY2(win.host.errors.isEmpty(), qPrintable(win.host.errors.join('|')));
    QVERIFY(!win.w->uiLocked());
    QCOMPARE(p->NameLabel->text(), QStringLiteral("Alex \"001-Fighter01\""));
    QCOMPARE(p->EquipBoxes[0]->currentText(), QStringLiteral("Wooden Staff"));
    QCOMPARE(p->EquipBoxes[1]->currentText(), QString());
    QCOMPARE(p->EquipBoxes[2]->currentText(), QStringLiteral("Leather Helmet"));
    QCOMPARE(p->ActorList->topLevelItem(6)->text(0), QStringLiteral("Strength Plus"));
    QCOMPARE(win.value(2), QStringLiteral("500"));
    QCOMPARE(p->SkillList->topLevelItemCount(), 1);
    QCOMPARE(p->SkillBox->count(), 2);
    QVERIFY(p->SkillAdd->isEnabled());
    QVERIFY(!p->Change->isEnabled());

    // selecting Level sets its range but leaves the bar disabled
    p->ActorList->selectRow(0);
    QCOMPARE(p->AdjustBar->minimum(), 1);
    QCOMPARE(p->AdjustBar->maximum(), 4);
    QVERIFY(!p->AdjustBar->isEnabled());
    p->ActorList->selectRow(6);
    QVERIFY(p->AdjustBar->isEnabled());
    QCOMPARE(p->AdjustBar->maximum(), 999);
}

void PlayerPageTest::experienceMovesTheLevelAndChangeWrites()
{
    PlayerWindow win;
    PlayerPage* p = win.p;
    p->ActorList->selectRow(1);
    QCOMPARE(p->AdjustBar->minimum(), 0);
    QCOMPARE(p->AdjustBar->maximum(), 120);
    p->AdjustBar->setValue(120);
    QCOMPARE(win.value(0), QStringLiteral("4"));
    p->AdjustBar->setValue(119);
    QCOMPARE(win.value(0), QStringLiteral("3"));
    QVERIFY(p->Change->isEnabled());
    p->AdjustBar->setValue(65); // back to the stored value
    QVERIFY(!p->Change->isEnabled());
    QVERIFY(!p->Discard->isEnabled());

    p->AdjustBar->setValue(25);
    p->ActorList->selectRow(2);
    p->AdjustBar->setValue(700);
    p->Discard->click();
    QCOMPARE(win.value(2), QStringLiteral("500"));
    QCOMPARE(win.value(0), QStringLiteral("3"));
    QCOMPARE(win.stored(2), 500);

    p->AdjustBar->setValue(701);
    p->ActorList->selectRow(1);
    p->AdjustBar->setValue(25);
    p->Change->click();
    QCOMPARE(win.stored(0), 2);
    QCOMPARE(win.stored(1), 25);
    QCOMPARE(win.stored(2), 701);
    QCOMPARE(win.stored(3), 120);
    QVERIFY(!p->Change->isEnabled());
    QVERIFY(!win.w->uiLocked());
}

void PlayerPageTest::storedValuesOutsideTheRange()
{
    MiniSaveOptions save;
    save.stats = {3, 65, 0, 12000, 0, 0, 10, 20, 30, 40};
    PlayerWindow win(save);
    PlayerPage* p = win.p;
    QCOMPARE(win.value(2), QStringLiteral("0"));
    // a stored Health of 0 meets the minimum of 1 when its row is selected
    p->ActorList->selectRow(2);
    QCOMPARE(win.value(2), QStringLiteral("1"));
    QVERIFY(p->Change->isEnabled());
    // a stored Mana above 9999 raises the maximum
    p->ActorList->selectRow(3);
    QCOMPARE(p->AdjustBar->maximum(), 12000);
    QCOMPARE(p->AdjustBar->value(), 12000);
}

void PlayerPageTest::equipmentIsWrittenAtOnce()
{
    PlayerWindow win;
    PlayerPage* p = win.p;
    SaveDocument& doc = win.w->document();
    p->EquipBoxes[0]->setCurrentIndex(2); // the program's choice writes nothing
    QCOMPARE(doc.ReadFixnum(doc.Slot(PosEquip)), 2);
    p->EquipBoxes[0]->activated(2); // the user's choice
    QCOMPARE(doc.ReadFixnum(doc.Slot(PosEquip)), 4);
    p->EquipBoxes[3]->setCurrentIndex(0);
    p->EquipBoxes[3]->activated(0);
    QCOMPARE(doc.ReadFixnum(doc.Slot(PosEquip + 3)), 0);
    QCOMPARE(win.stored(2), 500);
}

void PlayerPageTest::addSkill()
{
    MiniSaveOptions save;
    save.skills = {};
    PlayerWindow win(save);
    PlayerPage* p = win.p;
    SaveDocument& doc = win.w->document();
    QCOMPARE(p->SkillBox->count(), 3);
    const int32_t gold = doc.Slot(PosGold);
    p->SkillBox->setCurrentIndex(1);
    p->SkillAdd->click();
    QCOMPARE(p->SkillList->topLevelItemCount(), 1);
    QCOMPARE(p->SkillList->topLevelItem(0)->text(0), QStringLiteral("Ice"));
    QCOMPARE(doc.ReadFixnum(doc.Slot(PosSkills)), 1);
    QCOMPARE(doc.Slot(PosGold), gold + 4);
    QCOMPARE(p->SkillBox->currentText(), QStringLiteral("Rain Dance"));
    p->SkillAdd->click();
    p->SkillAdd->click();
    QCOMPARE(p->SkillBox->count(), 0);
    QVERIFY(!p->SkillBox->isEnabled());
    QVERIFY(!p->SkillAdd->isEnabled());
    QCOMPARE(doc.ReadFixnum(doc.Slot(PosSkills)), 3);
    QCOMPARE(doc.ReadFixnum(doc.Slot(PosGold)), 100);
}

void PlayerPageTest::holdingAnArrowSpeedsUp()
{
    PlayerWindow win;
    PlayerPage* p = win.p;
    TMainF& w = *win.w;
    p->ActorList->selectRow(2);
    p->AdjustBar->setFocus();
    QTest::keyPress(p->AdjustBar, Qt::Key_Up);
    QVERIFY(w.RepeatTimer->isActive());
    w.SetTimerFunc();
    QTest::keyPress(p->AdjustBar, Qt::Key_Up);
    w.SetTimerFunc();
    QTest::keyPress(p->AdjustBar, Qt::Key_Up);
    w.SetTimerFunc();
    QCOMPARE(p->AdjustBar->singleStep(), 100);
    QTest::keyRelease(p->AdjustBar, Qt::Key_Up);
    QCOMPARE(p->AdjustBar->singleStep(), 1);
    QVERIFY(!w.RepeatTimer->isActive());
}

QTEST_MAIN(PlayerPageTest)
#include "PlayerPageTest.moc"
