/*
 * Drives the Player page inside a real main window and checks three places: what its widgets show,
 * what the open document holds and, in the tests on fixture files, what Ruby reads after a save. A
 * statistic takes two steps: the bar or the spin box sets a pending value for the selected row,
 * and Change writes what is pending. Equipment and added skills go into the document at once.
 * PlayerWindow opens a save and finds the page, and each test builds its own, so no state passes
 * between tests. A row must be selected before the bar or the spin box is used.
 */
#include "Controls.h"
#include "MiniSave.h"
#include "Oracle.h"
#include "PlayerPage.h"
#include "MainWindow.h"
#include "TestUiHost.h"
#include "WindowFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QKeyEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <fstream>

using namespace quarlo;
using namespace quarlo::test;

namespace {

const char* const Names = "[Player]\r\nWeapon=???\r\nShield=001\r\nHelmet=019\r\nArmor=052\r\nSkill=067;068;073\r\n"
                          "[Armors]\r\n1=Buckler\r\n19=Leather Helmet\r\n52=Chain Mail\r\n"
                          "[Weapons]\r\n2=Wooden Staff\r\n4=Bronze Rod\r\n"
                          "[Skills]\r\n67=Fire\r\n68=Ice\r\n73=Rain Dance\r\n";

// The window on a MiniSave with the names above, the Player page shown.
struct PlayerWindow : WindowFixture {
    // The second argument of WindowFixture is the index of the page to show; 1 is the tab that
    // discardAndLeavingThePageResetTheBar comes back to.
    explicit PlayerWindow(const MiniSaveOptions& save = {}) : WindowFixture(Names, 1)
    {
        openSave(makeMiniSave(save).data);
        p = child<PlayerPage>(w, "ActorSheet");
    }
    // Takes a names text and the bytes of a whole save, for tests that open a fixture file in
    // place of a MiniSave.
    PlayerWindow(const std::string& ini, const std::vector<uint8_t>& bytes) : WindowFixture(ini, 1)
    {
        openSave(bytes);
        p = child<PlayerPage>(w, "ActorSheet");
    }
    // Reads the text on display, which includes a pending value; compare with stored(), which sees
    // a change only after it is written.
    QString value(int row) const { return child<ReportView>(p, "ActorList")->textAt(row, 1); }
    // Asks for the position on each call, because an edit that changes the image's length moves
    // the fields behind it. A field with no stored fixnum gives -999, a number no test here
    // expects, so the comparison fails visibly.
    int64_t stored(int row) { return w->document().storedFixnum(w->document().position(statIndexField(row))).value_or(-999); }
    // Returns a copy, so a test can keep the image from before an action and compare it with the
    // image afterwards.
    std::vector<uint8_t> bytes() { return {w->document().image().bytes().begin(), w->document().image().bytes().end()}; }
    // An arrow key event with the time the window system gave it.
    void arrow(QEvent::Type type, ulong time)
    {
        // Built by hand because the tests need to choose the timestamp, which is what tells a held
        // key from a new press. sendEvent delivers it before returning and leaves ownership here,
        // so an event on the stack is fine.
        QKeyEvent event(type, Qt::Key_Up, Qt::NoModifier);
        event.setTimestamp(time);
        QApplication::sendEvent(child<QSlider>(p, "AdjustBar"), &event);
    }

    PlayerPage* p = nullptr;
};

// Names repeat in these tables, as they do in games' own data.
const char* const TwinNames = "[Player]\r\nWeapon=???\r\nShield=???\r\nHelmet=???\r\nArmor=???\r\nAccessory=004\r\n"
                              "Skill=???\r\n"
                              "[Weapons]\r\n1=Bronze Sword\r\n2=Iron Sword\r\n3=bronze sword\r\n"
                              "[Armors]\r\n1=Bronze Shield\r\n4=Ring\r\n5=Cap\r\n13=Mail\r\n"
                              "[Skills]\r\n1=Heal\r\n2=Fire\r\n7=Ice\r\n10=Bolt\r\n11=Bolt\r\n";

} // namespace

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data is not a
// test itself: it fills the table of rows for the slot of the same name without the ending.
class PlayerPageTest : public QObject {
    Q_OBJECT
private slots:
    void fillShowsTheActor();
    void experienceMovesTheLevelAndChangeWrites();
    void storedValuesOutsideTheRange();
    void equipmentIsWrittenAtOnce();
    void addSkill();
    void holdingAnArrowSpeedsUp();
    void noExperienceTableWritesNothing();
    void entriesWriteTheirIdsAndSurviveRuby_data();
    void entriesWriteTheirIdsAndSurviveRuby();
    void unofferedIdsShowAsTheyAre();
    void negativeStatisticsShowAsStored();
    void discardAndLeavingThePageResetTheBar();
    void valuesCanBeTyped();
    void tabFollowsThePage();
    void chosenActorIsTheOneEdited_data();
    void chosenActorIsTheOneEdited();
};

void PlayerPageTest::fillShowsTheActor()
{
    PlayerWindow win;
    PlayerPage* p = win.p;
    // Checked first, since a save that failed to open would make the later checks fail for
    // misleading reasons; the error texts become the failure message.
    QVERIFY2(win.host.errors.isEmpty(), qPrintable(win.host.errors.join('|')));
    QVERIFY(!win.w->uiLocked());
    QCOMPARE(child<QLabel>(p, "NameLabel")->text(), QStringLiteral("Alex \"001-Fighter01\""));
    QCOMPARE(child<QComboBox>(p, "BoxWeapon")->currentText(), QStringLiteral("Wooden Staff"));
    // No shield is equipped, which shows as the empty entry at index 0.
    QCOMPARE(child<QComboBox>(p, "BoxArmor1")->currentText(), QString());
    QCOMPARE(child<QComboBox>(p, "BoxArmor2")->currentText(), QStringLiteral("Leather Helmet"));
    QCOMPARE(child<ReportView>(p, "ActorList")->textAt(6, 0), QStringLiteral("Strength Plus"));
    QCOMPARE(win.value(2), QStringLiteral("500"));
    QCOMPARE(child<ReportView>(p, "SkillList")->rowCount(), 1);
    // The Skill line offers three ids and the actor already holds one of them, so two are left to
    // add.
    QCOMPARE(child<QComboBox>(p, "SkillBox")->count(), 2);
    QVERIFY(child<QPushButton>(p, "SkillAdd")->isEnabled());
    QVERIFY(!child<QPushButton>(p, "Change")->isEnabled());

    // selecting Level sets its range but leaves the bar disabled
    child<ReportView>(p, "ActorList")->selectRow(0);
    QCOMPARE(child<QSlider>(p, "AdjustBar")->minimum(), 1);
    // The top level comes from the save's experience table, whose last step is at 120 points, as
    // the next test shows.
    QCOMPARE(child<QSlider>(p, "AdjustBar")->maximum(), 4);
    QVERIFY(!child<QSlider>(p, "AdjustBar")->isEnabled());
    child<ReportView>(p, "ActorList")->selectRow(6);
    QVERIFY(child<QSlider>(p, "AdjustBar")->isEnabled());
    QCOMPARE(child<QSlider>(p, "AdjustBar")->maximum(), 999);
}

void PlayerPageTest::experienceMovesTheLevelAndChangeWrites()
{
    PlayerWindow win;
    PlayerPage* p = win.p;
    child<ReportView>(p, "ActorList")->selectRow(1);
    QCOMPARE(child<QSlider>(p, "AdjustBar")->minimum(), 0);
    QCOMPARE(child<QSlider>(p, "AdjustBar")->maximum(), 120);
    // The level follows the pending experience: 120 is exactly where level 4 begins, so 119 falls
    // back to level 3.
    child<QSlider>(p, "AdjustBar")->setValue(120);
    QCOMPARE(win.value(0), QStringLiteral("4"));
    child<QSlider>(p, "AdjustBar")->setValue(119);
    QCOMPARE(win.value(0), QStringLiteral("3"));
    QVERIFY(child<QPushButton>(p, "Change")->isEnabled());
    child<QSlider>(p, "AdjustBar")->setValue(65); // back to the stored value
    // Pending means different from the stored value, not merely touched: with the bar back at 65
    // there is nothing to write or to discard.
    QVERIFY(!child<QPushButton>(p, "Change")->isEnabled());
    QVERIFY(!child<QPushButton>(p, "Discard")->isEnabled());

    // Leaves two rows pending, experience at 25 and Health at 700, to show that one Discard drops
    // both, including the row no longer selected. The level returns to 3 because it is derived
    // from the stored 65 again.
    child<QSlider>(p, "AdjustBar")->setValue(25);
    child<ReportView>(p, "ActorList")->selectRow(2);
    child<QSlider>(p, "AdjustBar")->setValue(700);
    child<QPushButton>(p, "Discard")->click();
    QCOMPARE(win.value(2), QStringLiteral("500"));
    QCOMPARE(win.value(0), QStringLiteral("3"));
    QCOMPARE(win.stored(2), 500);

    // The same two rows are now set in the other order and written by one Change. 25 points give
    // level 2, which is stored along with the experience, while row 3 keeps its 120.
    child<QSlider>(p, "AdjustBar")->setValue(701);
    child<ReportView>(p, "ActorList")->selectRow(1);
    child<QSlider>(p, "AdjustBar")->setValue(25);
    child<QPushButton>(p, "Change")->click();
    QCOMPARE(win.stored(0), 2);
    QCOMPARE(win.stored(1), 25);
    QCOMPARE(win.stored(2), 701);
    QCOMPARE(win.stored(3), 120);
    QVERIFY(!child<QPushButton>(p, "Change")->isEnabled());
    QVERIFY(!win.w->uiLocked());
}

void PlayerPageTest::storedValuesOutsideTheRange()
{
    MiniSaveOptions save;
    // The order is that of the list's rows: level, experience, Health, Mana and so on, with
    // Strength Plus at index 6.
    save.stats = {3, 65, 0, 12000, 0, 0, 10, 20, 30, 40};
    PlayerWindow win(save);
    PlayerPage* p = win.p;
    // Before its row is selected the value appears as stored; filling the list does not force it
    // into the bar's range.
    QCOMPARE(win.value(2), QStringLiteral("0"));
    // a stored Health of 0 meets the minimum of 1 when its row is selected
    child<ReportView>(p, "ActorList")->selectRow(2);
    QCOMPARE(win.value(2), QStringLiteral("1"));
    QVERIFY(child<QPushButton>(p, "Change")->isEnabled());
    // a stored Mana above 9999 raises the maximum
    child<ReportView>(p, "ActorList")->selectRow(3);
    QCOMPARE(child<QSlider>(p, "AdjustBar")->maximum(), 12000);
    // With a fixed top of 9999 the mere selection of the row would have pulled 12000 down and made
    // a lower value pending.
    QCOMPARE(child<QSlider>(p, "AdjustBar")->value(), 12000);
}

void PlayerPageTest::equipmentIsWrittenAtOnce()
{
    PlayerWindow win;
    PlayerPage* p = win.p;
    SaveDocument& doc = win.w->document();
    child<QComboBox>(p, "BoxWeapon")->setCurrentIndex(2); // the program's choice writes nothing
    // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the document
    // still holds id 2 here.
    QCOMPARE(doc.readFixnum(doc.position(PosEquip)), 2);
    // Emitting the signal stands in for the user's click. Entry 2 is Bronze Rod, so its id 4 is
    // written, not the index.
    child<QComboBox>(p, "BoxWeapon")->activated(2); // the user's choice
    QCOMPARE(doc.readFixnum(doc.position(PosEquip)), 4);
    child<QComboBox>(p, "BoxArmor3")->setCurrentIndex(0);
    child<QComboBox>(p, "BoxArmor3")->activated(0);
    // Entry 0 is the empty one and writes id 0, which means nothing equipped.
    QCOMPARE(doc.readFixnum(doc.position(equipIndexField(3))), 0);
    // A neighbouring statistic is read to show that the equipment writes landed in their own
    // fields.
    QCOMPARE(win.stored(2), 500);
}

void PlayerPageTest::addSkill()
{
    MiniSaveOptions save;
    // With no skills held, the three ids of the Skill line are all on offer.
    save.skills = {};
    PlayerWindow win(save);
    PlayerPage* p = win.p;
    SaveDocument& doc = win.w->document();
    QCOMPARE(child<QComboBox>(p, "SkillBox")->count(), 3);
    // Taken before the add, because the gold lies behind the skills in the image and its position
    // moves when the array grows.
    const int32_t gold = doc.position(PosGold);
    child<QComboBox>(p, "SkillBox")->setCurrentIndex(1);
    child<QPushButton>(p, "SkillAdd")->click();
    QCOMPARE(child<ReportView>(p, "SkillList")->rowCount(), 1);
    QCOMPARE(child<ReportView>(p, "SkillList")->textAt(0, 0), QStringLiteral("Ice"));
    // The fixnum at PosSkills is the array's element count, so it must rise with each added skill.
    QCOMPARE(doc.readFixnum(doc.position(PosSkills)), 1);
    QCOMPARE(doc.position(PosGold), gold + 4);
    // The added skill leaves the offer and the next one moves into its place, so repeated clicks
    // on SkillAdd work through the rest.
    QCOMPARE(child<QComboBox>(p, "SkillBox")->currentText(), QStringLiteral("Rain Dance"));
    child<QPushButton>(p, "SkillAdd")->click();
    child<QPushButton>(p, "SkillAdd")->click();
    QCOMPARE(child<QComboBox>(p, "SkillBox")->count(), 0);
    QVERIFY(!child<QComboBox>(p, "SkillBox")->isEnabled());
    QVERIFY(!child<QPushButton>(p, "SkillAdd")->isEnabled());
    QCOMPARE(doc.readFixnum(doc.position(PosSkills)), 3);
    // The position is asked for again after three insertions; reading 100 there shows that the
    // fields behind the array moved intact.
    QCOMPARE(doc.readFixnum(doc.position(PosGold)), 100);
}

// X servers send a held key as release/press pairs without the repeat flag: only the time
// between them tells a held key from a new press.
void PlayerPageTest::holdingAnArrowSpeedsUp()
{
    PlayerWindow win;
    PlayerPage* p = win.p;
    MainWindow& w = *win.w;
    child<ReportView>(p, "ActorList")->selectRow(2);
    child<QSlider>(p, "AdjustBar")->setFocus();
    // This first press adds 1, making 501, and starts the timer that raises the step during a
    // hold.
    win.arrow(QEvent::KeyPress, 1000);
    QVERIFY(child<QTimer>(&w, "RepeatTimer")->isActive());
    for (ulong t : {1500UL, 2000UL, 2500UL}) {
        // Called directly so that the test need not wait for the timer. The release and press that
        // follow share one timestamp, so the hold goes on and the press moves the bar by the
        // raised step: 5, then 10, then 100.
        w.stepUpRepeat();
        win.arrow(QEvent::KeyRelease, t);
        win.arrow(QEvent::KeyPress, t);
    }
    QCOMPARE(child<QSlider>(p, "AdjustBar")->singleStep(), 100);
    QCOMPARE(win.value(2), QStringLiteral("616")); // 500 + 1 + 5 + 10 + 100
    QVERIFY(child<QTimer>(&w, "RepeatTimer")->isActive());

    // a press well after a release is a new one: the step starts again
    win.arrow(QEvent::KeyRelease, 3000);
    // 300 ms after the release, this counts as a new press, so the step drops from 100 to 1.
    win.arrow(QEvent::KeyPress, 3300);
    QCOMPARE(child<QSlider>(p, "AdjustBar")->singleStep(), 1);
    w.stepUpRepeat();
    QCOMPARE(child<QSlider>(p, "AdjustBar")->singleStep(), 5);
    // a release that no press follows ends the hold
    win.arrow(QEvent::KeyRelease, 3400);
    // At the moment of the release it is not yet known whether a press will follow, so the step is
    // reset a little later; QTRY_COMPARE keeps processing events until then.
    QTRY_COMPARE(child<QSlider>(p, "AdjustBar")->singleStep(), 1);
    QVERIFY(!child<QTimer>(&w, "RepeatTimer")->isActive());
}

void PlayerPageTest::noExperienceTableWritesNothing()
{
    MiniSaveOptions save;
    save.expList = {};
    PlayerWindow win(save);
    PlayerPage* p = win.p;
    const auto before = win.bytes();
    // Level and experience both depend on the table. Row 1 comes twice so that returning to it
    // from another row is covered too.
    for (int row : {1, 0, 1}) {
        child<ReportView>(p, "ActorList")->selectRow(row);
        QVERIFY(!child<QSlider>(p, "AdjustBar")->isEnabled());
        QVERIFY(!child<QPushButton>(p, "Change")->isEnabled());
    }
    QCOMPARE(win.value(0), QStringLiteral("3"));
    // A click on the disabled button would do nothing, so the slot is called directly to check
    // that it writes nothing either.
    p->changeClicked(child<QPushButton>(p, "Change"));
    QCOMPARE(win.bytes(), before);
}

void PlayerPageTest::entriesWriteTheirIdsAndSurviveRuby_data()
{
    // The columns must be declared before the first row, and each row gives its values in this
    // order.
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("nameLine");
    QTest::addColumn<QString>("actor"); // the first actor's path in the oracle's lines
    QTest::addColumn<int>("skills");    // skills held before the add
    // The two formats keep the actors at different places in the dump, index 7 against 9, so the
    // path is part of the row.
    QTest::newRow("xp") << "xp_basic.rxdata" << "Corvin \"Hero_Corvin\" - #001" << "dump[7].@data[1]" << 3;
    QTest::newRow("vx") << "vx_basic.rvdata" << "Ilka \"Actor1\" - #001" << "dump[9].@data[1]" << 3;
}

// Every entry carries its id: twin names write the id chosen, checked by Ruby after saving.
void PlayerPageTest::entriesWriteTheirIdsAndSurviveRuby()
{
    QFETCH(QString, fixture);
    QFETCH(QString, nameLine);
    QFETCH(QString, actor);
    QFETCH(int, skills);
    PlayerWindow win(TwinNames, readFile(fixturePath(fixture.toStdString())));
    PlayerPage* p = win.p;
    const auto path = win.dir.file("game.rxdata");
    // Ruby's view of the file has to be taken before the save below overwrites it, as it is the
    // base of the comparison.
    const OracleResult before = runOracle(path);
    QVERIFY(before.ok);
    QCOMPARE(child<QLabel>(p, "NameLabel")->text(), nameLine);

    QComboBox* weapon = child<QComboBox>(p, "BoxWeapon");
    // Ids 1 and 3 differ in name only by letter case, so a lookup by name could easily write 1;
    // the entry's own data says 3.
    QCOMPARE(weapon->itemText(3), QStringLiteral("bronze sword"));
    QCOMPARE(weapon->itemData(3).toLongLong(), 3);
    weapon->setCurrentIndex(3);
    weapon->activated(3);
    QComboBox* accessory = child<QComboBox>(p, "BoxArmor4");
    // The Accessory line offers id 4 alone, so entry 1, just after the empty one, is Ring.
    accessory->setCurrentIndex(1);
    accessory->activated(1);
    // the last "Bolt" of the offer is id 11, whatever else the actor holds
    const int last = child<QComboBox>(p, "SkillBox")->count() - 1;
    QCOMPARE(child<QComboBox>(p, "SkillBox")->itemText(last), QStringLiteral("Bolt"));
    QCOMPARE(child<QComboBox>(p, "SkillBox")->itemData(last).toLongLong(), 11);
    child<QComboBox>(p, "SkillBox")->setCurrentIndex(last);
    // Two skills are named Bolt, ids 10 and 11; the expected dump line with 11 shows which one was
    // written.
    child<QPushButton>(p, "SkillAdd")->click();
    QVERIFY2(win.host.errors.isEmpty(), qPrintable(win.host.errors.join('|')));

    child<QAction>(win.w, "MnSave")->trigger();
    const OracleResult after = runOracle(path);
    QVERIFY(after.ok);
    // Comparing the whole dump also catches unwanted changes: a line that differs anywhere else
    // would make the two lists below too long.
    const LineDiff diff = diffLines(before.lines, after.lines);
    const QStringList removed = qtLines(diff.removed);
    const QStringList added = qtLines(diff.added);
    // The old count is also the index of the new element: with 3 skills held, the array becomes
    // Array(4) and the new line is skills[3].
    const QString n = QString::number(skills);
    QCOMPARE(removed, (QStringList{actor + ".@armor4_id = 0", actor + ".@skills : Array(" + n + ")", actor + ".@weapon_id = 1"}));
    QCOMPARE(added, (QStringList{actor + ".@armor4_id = 4", actor + ".@skills : Array(" + QString::number(skills + 1) + ")",
                                 actor + ".@skills[" + n + "] = 11", actor + ".@weapon_id = 3"}));
}

void PlayerPageTest::unofferedIdsShowAsTheyAre()
{
    MiniSaveOptions save;
    save.equip = {2, 0, 19, 52, 7}; // the Accessory filter is empty: 7 is not offered
    PlayerWindow win(save);
    PlayerPage* p = win.p;
    SaveDocument& doc = win.w->document();
    QComboBox* accessory = child<QComboBox>(p, "BoxArmor4");
    // An equipped id that the filter leaves out gets an entry of its own in that box, with the id
    // padded to three digits; the next box does not get it.
    QCOMPARE(accessory->currentText(), QStringLiteral("??? - #007"));
    QCOMPARE(accessory->currentData().toLongLong(), 7);
    QCOMPARE(child<QComboBox>(p, "BoxArmor3")->findText(QStringLiteral("??? - #007")), -1);

    const auto before = win.bytes();
    // Choosing again what is already equipped must leave the image as it is, byte for byte, even
    // for an id without a name.
    accessory->activated(accessory->currentIndex());
    child<QComboBox>(p, "BoxArmor1")->activated(0); // nothing equipped, the empty entry again
    QCOMPARE(win.bytes(), before);
    accessory->setCurrentIndex(0);
    accessory->activated(0);
    QCOMPARE(doc.storedFixnum(doc.position(equipIndexField(4))), 0);
    QCOMPARE(win.stored(2), 500);
}

void PlayerPageTest::negativeStatisticsShowAsStored()
{
    MiniSaveOptions save;
    save.stats = {3, 65, 500, -5, 0, 0, 10, 20, 30, 40};
    PlayerWindow win(save);
    PlayerPage* p = win.p;
    QCOMPARE(win.value(3), QStringLiteral("-5"));
    // Showing -5 is not an edit, so nothing is pending until the row is selected.
    QVERIFY(!child<QPushButton>(p, "Change")->isEnabled());
    // the bar cannot go below 0: selecting the row makes 0 pending, which differs from -5
    child<ReportView>(p, "ActorList")->selectRow(3);
    QCOMPARE(win.value(3), QStringLiteral("0"));
    QVERIFY(child<QPushButton>(p, "Change")->isEnabled());
    child<QPushButton>(p, "Change")->click();
    // The pending 0 is written only by Change; the Health next to it stays at 500.
    QCOMPARE(win.stored(3), 0);
    QCOMPARE(win.stored(2), 500);
}

void PlayerPageTest::discardAndLeavingThePageResetTheBar()
{
    PlayerWindow win;
    PlayerPage* p = win.p;
    child<ReportView>(p, "ActorList")->selectRow(2);
    child<QSlider>(p, "AdjustBar")->setFocus();
    child<QSlider>(p, "AdjustBar")->setValue(700);
    child<QPushButton>(p, "Discard")->click();
    QCOMPARE(child<QSlider>(p, "AdjustBar")->value(), 500);
    // The key starts from the bar's own value. Had Discard reset the list but not the bar, this
    // would give 701 instead of 501.
    QTest::keyClick(child<QSlider>(p, "AdjustBar"), Qt::Key_Up);
    QCOMPARE(win.value(2), QStringLiteral("501"));

    // leaving the page asks about the value set but not written; Discard drops it
    win.host.choiceAnswers << 1;
    child<QTabWidget>(win.w, "SelectPage")->setCurrentIndex(0);
    // Exactly one question: the pending 501 is asked about once.
    QCOMPARE(win.host.questions.size(), 1);
    child<QTabWidget>(win.w, "SelectPage")->setCurrentIndex(1);
    QCOMPARE(win.value(2), QStringLiteral("500"));
    QCOMPARE(child<QSlider>(p, "AdjustBar")->value(), 500);
    QCOMPARE(child<QSpinBox>(p, "AdjustEdit")->value(), 500);
    child<QSlider>(p, "AdjustBar")->setFocus();
    QTest::keyClick(child<QSlider>(p, "AdjustBar"), Qt::Key_Up);
    // Again 501, not 502: the dropped value is gone from the bar as well as from the list.
    QCOMPARE(win.value(2), QStringLiteral("501"));
}

void PlayerPageTest::valuesCanBeTyped()
{
    PlayerWindow win;
    PlayerPage* p = win.p;
    // No row is selected yet, so there is nothing a typed number could apply to.
    QVERIFY(!child<QSpinBox>(p, "AdjustEdit")->isEnabled());
    child<ReportView>(p, "ActorList")->selectRow(1);
    QVERIFY(child<QSpinBox>(p, "AdjustEdit")->isEnabled());
    QCOMPARE(child<QSpinBox>(p, "AdjustEdit")->minimum(), child<QSlider>(p, "AdjustBar")->minimum());
    QCOMPARE(child<QSpinBox>(p, "AdjustEdit")->maximum(), child<QSlider>(p, "AdjustBar")->maximum());
    child<QSpinBox>(p, "AdjustEdit")->setFocus();
    // With the old text selected, the typed digits replace it instead of being added to it.
    child<QSpinBox>(p, "AdjustEdit")->selectAll();
    QTest::keyClicks(child<QSpinBox>(p, "AdjustEdit"), QStringLiteral("100"));
    QCOMPARE(win.value(1), QStringLiteral("65")); // nothing before Enter
    QTest::keyClick(child<QSpinBox>(p, "AdjustEdit"), Qt::Key_Return);
    QCOMPARE(win.value(1), QStringLiteral("100"));
    // 100 points are still short of the 120 that level 4 needs.
    QCOMPARE(win.value(0), QStringLiteral("3"));
    QCOMPARE(child<QSlider>(p, "AdjustBar")->value(), 100);
    child<QPushButton>(p, "Change")->click();
    QCOMPARE(win.stored(1), 100);

    // a value beyond the range is kept inside it
    child<ReportView>(p, "ActorList")->selectRow(2);
    QCOMPARE(child<QSpinBox>(p, "AdjustEdit")->maximum(), 9999);
    child<QSpinBox>(p, "AdjustEdit")->selectAll();
    QTest::keyClicks(child<QSpinBox>(p, "AdjustEdit"), QStringLiteral("123456"));
    QTest::keyClick(child<QSpinBox>(p, "AdjustEdit"), Qt::Key_Return);
    // The check asks just for the upper bound, because the spin box may refuse the extra digits or
    // limit the number, and either is fine.
    QVERIFY(win.value(2).toInt() <= 9999);
}

void PlayerPageTest::tabFollowsThePage()
{
    PlayerWindow win;
    PlayerPage* p = win.p;
    child<ReportView>(p, "ActorList")->selectRow(2);
    // Tab skips disabled widgets, so without a pending value Discard and Change would be missing
    // from the order.
    child<QSlider>(p, "AdjustBar")->setValue(501); // enables Change and Discard
    child<QComboBox>(p, "BoxWeapon")->setFocus();
    QStringList order{QApplication::focusWidget()->objectName()};
    // Twelve steps after the starting widget give the thirteen names expected below.
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order, (QStringList{"BoxWeapon", "BoxArmor1", "BoxArmor2", "BoxArmor3", "BoxArmor4", "SkillBox",
                                 "SkillAdd", "ActorBox", "ActorList", "AdjustBar", "AdjustEdit", "Discard", "Change"}));
}

void PlayerPageTest::chosenActorIsTheOneEdited_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("xp") << QStringLiteral("xp_mixed.rxdata");
    QTest::newRow("vx") << QStringLiteral("vx_mixed.rvdata");
}

// The chooser lists every stored actor by id; the page shows and edits the chosen one. An undo
// of another actor's edit leaves the chosen one right, and Ruby reads exactly the one edit, in
// Game_Actors (an XP party's own copy of its members stays as it was; the game relinks it).
void PlayerPageTest::chosenActorIsTheOneEdited()
{
    QFETCH(QString, fixture);
    PlayerWindow win("", readFile(fixturePath(fixture.toStdString())));
    PlayerPage* p = win.p;
    const std::filesystem::path path = win.dir.file("game.rxdata");
    const OracleResult before = runOracle(path);
    QVERIFY(before.ok);
    std::string json = fixture.toStdString();
    json = json.substr(0, json.find('.')) + ".json";
    // The expected names and statistics come from a JSON file with the fixture's stem:
    // xp_mixed.rxdata goes with xp_mixed.json.
    const nlohmann::json actors = nlohmann::json::parse(std::ifstream(fixturePath(json)))["actors"];
    auto name = [&](size_t i) { return QString::fromStdString(actors[i]["name"].get<std::string>()); };
    auto health = [&](size_t i) { return QString::number(actors[i]["stats"][2].get<int64_t>()); };
    QComboBox* box = child<QComboBox>(p, "ActorBox");
    QCOMPARE(box->count(), 3);
    QCOMPARE(box->itemText(0), QStringLiteral("#001 ") + name(0));
    // The stored ids are 1, 3 and 8, so an entry's index is not the actor's id.
    QCOMPARE(box->itemText(2), QStringLiteral("#008 ") + name(2));
    QCOMPARE(box->currentIndex(), 0);

    // Setting the index alone does not emit activated, so the signal is sent as well, as after a
    // user's choice.
    auto choose = [&](int which) {
        box->setCurrentIndex(which);
        emit box->activated(which);
    };
    // The row comes first, since the spin box edits whichever row is selected; Change then writes
    // the value as one edit.
    auto setHealth = [&](int value) {
        child<ReportView>(p, "ActorList")->selectRow(2);
        child<QSpinBox>(p, "AdjustEdit")->setValue(value);
        child<QPushButton>(p, "Change")->click();
    };
    choose(1);
    QCOMPARE(win.w->statusBar()->currentMessage(), QStringLiteral("Actor #003 %1 chosen.").arg(name(1)));
    QVERIFY(child<QLabel>(p, "NameLabel")->text().startsWith(name(1)));
    QCOMPARE(win.value(2), health(1));
    setHealth(250);
    choose(2);
    setHealth(1);
    choose(1);
    // The last edit was made to the third actor while the second is now chosen, so the undo has to
    // reach an actor that is not on display.
    QTest::keyClick(child<ReportView>(p, "ActorList"), Qt::Key_Z, Qt::ControlModifier); // Mira's edit
    QCOMPARE(box->currentIndex(), 1);
    QCOMPARE(win.value(2), QStringLiteral("250"));

    child<QAction>(win.w, "MnSave")->trigger();
    QVERIFY2(win.host.errors.isEmpty(), qPrintable(win.host.errors.join('|')));
    const OracleResult after = runOracle(path);
    QVERIFY(after.ok);
    const LineDiff diff = diffLines(before.lines, after.lines);
    QCOMPARE(diff.added.size(), size_t(1));
    // Actor 3 sits at index 3 of @data. The undone edit of actor 8 leaves no line, so this one is
    // the sole addition.
    QVERIFY2(diff.added[0].ends_with(".@data[3].@hp = 250"), diff.added[0].c_str());
    QVERIFY2(diff.removed[0].ends_with(".@data[3].@hp = " + health(1).toStdString()), diff.removed[0].c_str());
}

// QTEST_MAIN supplies main() with the application object that widgets need. The moc output is
// included after it because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(PlayerPageTest)
#include "PlayerPageTest.moc"
