/*
 * Drives the Party page through its own controls and checks the result on two sides: what the
 * list, boxes and buttons show, and what the open document reads at the positions the page's
 * editor keeps. PartyWindow opens a small generated save with a fixed set of names and turns the
 * list and the offer into text that can be compared. The page opens on kind 0, armors, so tests
 * about items choose kind 2 first. One test works on a copy of a real save and compares Ruby's
 * reading before and after, and the last two check that a fill runs to its end without letting
 * events in.
 */
#include "Controls.h"
#include "MiniSave.h"
#include "Oracle.h"
#include "PartyPage.h"
#include "PlayerPage.h"
#include "MainWindow.h"
#include "TestUiHost.h"
#include "UpDown.h"
#include "Utility.h"
#include "WindowFixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <fcntl.h>
#include <unistd.h>

using namespace quarlo;
using namespace quarlo::test;

namespace {

// The entries are chosen for the offer's rules: item 4 is marked as an event item, and items 2 and
// 6 have the same name but for upper and lower case. Several tests compare whole lists, so a name
// added here changes what they expect.
const char* const Names = "[Event]\r\nItems=004\r\n"
                          "[Armors]\r\n1=Cloth Cap\r\n19=Leather Helmet\r\n"
                          "[Items]\r\n2=Bread Loaf\r\n4=Apple\r\n5=Potion\r\n6=bread loaf\r\n9=Ether\r\n";

// The window on a MiniSave with the names above, the Party page shown.
struct PartyWindow : WindowFixture {
    // The names go to the fixture before the save is opened, so the first fill already has them.
    // The default options give a save with two named armors and three items.
    explicit PartyWindow(const MiniSaveOptions& save = {}) : WindowFixture(Names, 0)
    {
        openSave(makeMiniSave(save).data);
        p = child<PartyPage>(w, "PartySheet");
    }
    // Column 0 of the list from top to bottom, in the order shown, so a sort or a hidden row
    // changes the result.
    QStringList captions() const
    {
        QStringList out;
        for (int i = 0; i < child<ReportView>(p, "ItemList")->rowCount(); ++i)
            out << child<ReportView>(p, "ItemList")->textAt(i, 0);
        return out;
    }
    // Column 1 in the same row order as captions(), so an index found in one list can be used in
    // the other.
    QStringList amounts() const
    {
        QStringList out;
        for (int i = 0; i < child<ReportView>(p, "ItemList")->rowCount(); ++i)
            out << child<ReportView>(p, "ItemList")->textAt(i, 1);
        return out;
    }
    // The names Add Item can still choose from; the order counts too, since the tests compare the
    // whole list.
    QStringList offer() const
    {
        QStringList out;
        for (int i = 0; i < child<QComboBox>(p, "ItemBox")->count(); ++i)
            out << child<QComboBox>(p, "ItemBox")->itemText(i);
        return out;
    }
    // Every shown row's positions must still point at its id and amount.
    void checkPositions()
    {
        // Row i of the list must be row i of the editor, after a sort as well. An insert or a
        // longer number moves the bytes behind it, and a position that did not move along would
        // read some other value here. A failed QCOMPARE leaves only this helper: the test is
        // marked as failed, but the calling function goes on.
        SaveDocument& doc = w->document();
        const auto& rows = p->editor().rows();
        QCOMPARE(child<ReportView>(p, "ItemList")->rowCount(), static_cast<int>(rows.size()));
        for (int i = 0; i < child<ReportView>(p, "ItemList")->rowCount(); ++i) {
            const InventoryRow& row = rows[static_cast<size_t>(i)];
            QCOMPARE(doc.readFixnum(row.keyPos), row.id);
            QCOMPARE(doc.readFixnum(row.valuePos), child<ReportView>(p, "ItemList")->textAt(i, 1).toLongLong());
        }
    }
    // The index is the kind: 0 armors, 1 weapons, 2 items. Changing it refills the list and the
    // offer.
    void chooseKind(int kind) { child<QComboBox>(p, "SelectBox")->setCurrentIndex(kind); }
    // The name must be in the offer exactly as written. findText gives -1 for one that is not, and
    // the box would then have nothing chosen when Add Item is pressed.
    void addByName(const QString& name, int amount)
    {
        child<QComboBox>(p, "ItemBox")->setCurrentIndex(child<QComboBox>(p, "ItemBox")->findText(name));
        child<KeyEdit>(p, "AddNum")->setText(QString::number(amount));
        child<QPushButton>(p, "AddItem")->click();
    }

    PartyPage* p = nullptr;
};

} // namespace

// Each test function opens its own window on its own save, so no edit or option carries over into
// the next one.
class PartyPageTest : public QObject {
    Q_OBJECT
private slots:
    void fillShowsRowsAndTheOffer();
    void optionsRefreshThePage();
    void addToAnEmptyHash();
    void addKeepsTheSortAndPositions();
    void setItemAndItsKeys();
    void shiftDeleteTracesPositions();
    void digitFilter_data();
    void digitFilter();
    void minMaxAndHoldToSpeedUp();
    void editsSurviveRuby();
    void typedAmountThenEnterSetsTheItem();
    void tabFollowsThePage();
    void pageKeysDuringAFillFillThePage();
    void fillsLetNoEventsRun();
};

void PartyPageTest::fillShowsRowsAndTheOffer()
{
    MiniSaveOptions save;
    // Ids 2 and 4 have names; 7, 42 and 1234 have none and differ in their number of digits. The
    // 300 lies above the 99 the page itself sets.
    save.items = {{2, 5}, {4, 300}, {7, 99}, {42, 1}, {1234, 3}};
    PartyWindow win(save);
    QVERIFY2(win.host.errors.isEmpty(), qPrintable(win.host.errors.join('|')));
    QVERIFY(!win.w->uiLocked());
    QVERIFY(child<QTabWidget>(win.w, "SelectPage")->isEnabled());
    QCOMPARE(child<KeyEdit>(win.p, "GoldEdit")->text(), QStringLiteral("100"));
    QCOMPARE(win.captions(), (QStringList{QStringLiteral("Cloth Cap"), QStringLiteral("Leather Helmet")}));
    QCOMPARE(child<QLabel>(win.p, "CountLabel")->text(), QStringLiteral("2"));
    // A fill selects the first row. Set Item stays off since the amount box shows what is already
    // stored, and the add controls are off since both named armors are held and nothing is left to
    // offer.
    QVERIFY(child<ReportView>(win.p, "ItemList")->currentIndex().row() == 0);
    QCOMPARE(child<QLabel>(win.p, "ItemText")->text(), QStringLiteral("Cloth Cap"));
    QVERIFY(!child<QPushButton>(win.p, "SetItem")->isEnabled());
    QVERIFY(child<QPushButton>(win.p, "SetMM")->isEnabled());
    QVERIFY(!child<QComboBox>(win.p, "ItemBox")->isEnabled());
    QVERIFY(!child<QPushButton>(win.p, "AddItem")->isEnabled());

    win.chooseKind(2);
    // An id without a name is shown by its number, filled up to three digits: 7 becomes #007,
    // while 1234 keeps its four.
    QCOMPARE(win.captions(), (QStringList{QStringLiteral("Bread Loaf"), QStringLiteral("Apple"), QStringLiteral("??? - #007"),
                                          QStringLiteral("??? - #042"), QStringLiteral("??? - #1234")}));
    // A stored amount above 99 is shown as it is, not cut to the page's limit.
    QCOMPARE(win.amounts().at(1), QStringLiteral("300"));
    // Apple is an event item but held; "bread loaf" is listed already under another id
    QCOMPARE(win.offer(), (QStringList{QStringLiteral("Potion"), QStringLiteral("Ether")}));
    QVERIFY(child<QPushButton>(win.p, "AddItem")->isEnabled());
    win.checkPositions();
}

void PartyPageTest::optionsRefreshThePage()
{
    MiniSaveOptions save;
    // Id 7 has no name and is the pair that hiding will take out; id 2 keeps one row in the list.
    save.items = {{7, 1}, {2, 3}};
    PartyWindow win(save);
    win.chooseKind(2);
    // Apple is missing though it is not held, because its id 4 is listed under Event.
    QCOMPARE(win.offer(), (QStringList{QStringLiteral("Potion"), QStringLiteral("Ether")}));
    child<QAction>(win.w, "MnAllItems")->trigger();
    QVERIFY(child<QAction>(win.w, "MnAllItems")->isChecked());
    // The option lets in the event item and nothing more: "bread loaf" with id 6 stays out, as its
    // name is still that of id 2. The page was not touched in between, so the menu action itself
    // has to refill the offer.
    QCOMPARE(win.offer(), (QStringList{QStringLiteral("Apple"), QStringLiteral("Potion"), QStringLiteral("Ether")}));
    child<QAction>(win.w, "MnHideUnnamed")->trigger();
    QCOMPARE(win.captions(), QStringList{QStringLiteral("Bread Loaf")});
    QCOMPARE(child<QLabel>(win.p, "CountLabel")->text(), QStringLiteral("1"));
    // the hidden pair still counts: the count written by Add is 3
    win.addByName(QStringLiteral("Ether"), 2);
    // The hash held two pairs, ids 7 and 2, of which one is on screen. A count made from the shown
    // rows would write 2, and Ruby would then read one pair too few and take the rest for
    // something else.
    QCOMPARE(win.w->document().readFixnum(win.w->document().position(PosItems)), 3);
    win.checkPositions();
    // The refills by the options and by Add must leave the chosen kind alone, not fall back to
    // armors.
    QCOMPARE(child<QComboBox>(win.p, "SelectBox")->currentIndex(), 2);
}

void PartyPageTest::addToAnEmptyHash()
{
    MiniSaveOptions save;
    // With no armors the page opens on an empty list, and the first pair has to be placed without
    // a neighbour to go by.
    save.armors = {};
    PartyWindow win(save);
    SaveDocument& doc = win.w->document();
    QCOMPARE(child<ReportView>(win.p, "ItemList")->rowCount(), 0);
    QVERIFY(child<QLabel>(win.p, "CountLabel")->text().isEmpty());
    QCOMPARE(win.offer(), (QStringList{QStringLiteral("Cloth Cap"), QStringLiteral("Leather Helmet")}));
    // Taken before the add, to be compared with the position afterwards.
    const int32_t weapons = doc.position(PosWeapons);
    win.addByName(QStringLiteral("Leather Helmet"), 3);
    QCOMPARE(win.captions(), QStringList{QStringLiteral("Leather Helmet")});
    QCOMPARE(doc.readFixnum(doc.position(PosArmors)), 1);
    // The weapons lie behind the armors in the save, so the inserted pair pushes them back. The
    // document must move its recorded position by the same seven bytes, or later reads and edits
    // of weapons would hit the wrong place.
    QCOMPARE(doc.position(PosWeapons), weapons + 7);
    QCOMPARE(win.offer(), QStringList{QStringLiteral("Cloth Cap")});
    QCOMPARE(child<QLabel>(win.p, "ItemText")->text(), QStringLiteral("Leather Helmet"));
    // This takes the last name from the offer, so the controls for adding must all go off
    // together; the loop names the one that did not.
    win.addByName(QStringLiteral("Cloth Cap"), 1);
    QCOMPARE(child<QComboBox>(win.p, "ItemBox")->count(), 0);
    for (QWidget* c : std::initializer_list<QWidget*>{child<QComboBox>(win.p, "ItemBox"), child<QPushButton>(win.p, "AddItem"), child<QPushButton>(win.p, "AddMM"), child<UpDown>(win.p, "AddUD"), child<KeyEdit>(win.p, "AddNum")})
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
    win.checkPositions();
}

void PartyPageTest::addKeepsTheSortAndPositions()
{
    // 122 pairs: the count is one byte, and the next add needs a length byte
    MiniSaveOptions save;
    save.items.clear();
    // The loop gives ids 200 to 321, which are 122 pairs. Id 2 makes 123 and dropping the first
    // pair, id 200, brings it back to 122, with id 201 now first in the file. The amounts run
    // through the remainders of 100, so file order is not amount order.
    for (int64_t id = 200; id < 322; ++id)
        save.items.push_back({id, (id * 7) % 100});
    save.items.push_back({2, 50});
    save.items.erase(save.items.begin());
    save.size = 12000;
    PartyWindow win(save);
    win.chooseKind(2);
    QCOMPARE(child<ReportView>(win.p, "ItemList")->rowCount(), 122);
    // Calling the signal stands for a click on the amount column's header; the first sorts
    // upwards, the second turns it round.
    child<ReportView>(win.p, "ItemList")->header()->sectionClicked(1);
    child<ReportView>(win.p, "ItemList")->header()->sectionClicked(1); // amounts descending
    QStringList before = win.amounts();
    win.addByName(QStringLiteral("Ether"), 99);
    // In Ruby's format 122 is the single byte 7F, and 123 is the two bytes 01 7B. This add
    // therefore moves the pairs by the longer count as well as by the new pair, which
    // checkPositions() below would show if it were missed.
    QCOMPARE(win.w->document().readFixnum(win.w->document().position(PosItems)), 123);
    // Id 257 has 99 already (257 * 7 = 1799), so the top amount alone does not prove where Ether
    // went. The label shows that the new row is selected, and the loop that the whole list is
    // still in order.
    QCOMPARE(win.amounts().first(), QStringLiteral("99"));
    QCOMPARE(child<QLabel>(win.p, "ItemText")->text(), QStringLiteral("Ether"));
    const QStringList amounts = win.amounts();
    for (int i = 1; i < amounts.size(); ++i)
        QVERIFY(amounts[i - 1].toInt() >= amounts[i].toInt());
    win.checkPositions();

    // another kind forgets the sort: rows come back in file order
    win.chooseKind(0);
    win.chooseKind(2);
    // Id 201 is the first pair in the file since 200 was dropped; a sort still in force would put
    // an amount of 99 on top.
    QCOMPARE(child<ReportView>(win.p, "ItemList")->textAt(0, 0), QStringLiteral("??? - #201"));
}

void PartyPageTest::setItemAndItsKeys()
{
    MiniSaveOptions save;
    save.items = {{2, 5}, {4, 300}, {9, 7}};
    PartyWindow win(save);
    win.chooseKind(2);
    PartyPage* p = win.p;
    SaveDocument& doc = win.w->document();

    // changing the amount enables Set Item; the same amount does not
    child<UpDown>(p, "SetUD")->setPosition(6);
    QVERIFY(child<QPushButton>(p, "SetItem")->isEnabled());
    child<UpDown>(p, "SetUD")->setPosition(5);
    QVERIFY(!child<QPushButton>(p, "SetItem")->isEnabled());

    child<UpDown>(p, "SetUD")->setPosition(0);
    child<QPushButton>(p, "SetItem")->click();
    QCOMPARE(win.amounts(), (QStringList{QStringLiteral("0"), QStringLiteral("300"), QStringLiteral("7")}));
    // An amount of 0 keeps its pair: the row stays and the count in the save is still 3.
    QCOMPARE(doc.readFixnum(doc.position(PosItems)), 3);

    // above 99 counts as 99: Shift + keypad plus writes nothing
    child<ReportView>(p, "ItemList")->selectRow(1);
    // A copy of the whole image, since comparing the shown amount alone would miss a write that
    // puts the same value back or touches another place.
    const auto bytes = std::vector<uint8_t>(doc.image().bytes().begin(), doc.image().bytes().end());
    QTest::keyClick(child<ReportView>(p, "ItemList"), Qt::Key_Plus, Qt::ShiftModifier | Qt::KeypadModifier);
    QCOMPARE(std::vector<uint8_t>(doc.image().bytes().begin(), doc.image().bytes().end()), bytes);
    QCOMPARE(win.amounts().at(1), QStringLiteral("300"));
    QTest::keyClick(child<ReportView>(p, "ItemList"), Qt::Key_Minus, Qt::ShiftModifier | Qt::KeypadModifier);
    QCOMPARE(win.amounts().at(1), QStringLiteral("0"));

    // on a freshly selected row, with Set Item still disabled, Shift + keypad plus sets 99
    child<ReportView>(p, "ItemList")->selectRow(2);
    // The key must not depend on the button's state: the row shows its stored 7, so Set Item has
    // nothing to do, yet the key still writes 99.
    QVERIFY(!child<QPushButton>(p, "SetItem")->isEnabled());
    QTest::keyClick(child<ReportView>(p, "ItemList"), Qt::Key_Plus, Qt::ShiftModifier | Qt::KeypadModifier);
    QCOMPARE(win.amounts().at(2), QStringLiteral("99"));
    // Ctrl + keypad plus does nothing
    QTest::keyClick(child<ReportView>(p, "ItemList"), Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(win.amounts().at(2), QStringLiteral("99"));
    win.checkPositions();

    // Enter in the gold box presses Set Gold
    child<KeyEdit>(p, "GoldEdit")->setText(QStringLiteral("123456"));
    QTest::keyClick(child<KeyEdit>(p, "GoldEdit"), Qt::Key_Return);
    // A number this much larger than the 100 before can take more room in the save and move what
    // lies behind it, so the rows' positions are compared once more.
    QCOMPARE(doc.readFixnum(doc.position(PosGold)), 123456);
    win.checkPositions();
    QVERIFY(win.host.errors.isEmpty());
}

void PartyPageTest::shiftDeleteTracesPositions()
{
    PartyWindow win;
    win.chooseKind(2);
    child<ReportView>(win.p, "ItemList")->selectRow(1);
    // A copy, taken before the key is pressed, so the expected positions do not depend on what the
    // key does to the editor's rows.
    const InventoryRow row = win.p->editor().rows()[1];

    // the trace goes to standard error: catch it in a file for the length of the key
    TempDir dir;
    const std::string log = dir.file("stderr.txt").string();
    // Text still waiting in the buffer has to go out now, or it would end up in the file as extra
    // lines.
    std::fflush(stderr);
    // Keeps the real standard error open under another number, so it can be put back after the
    // key. No check stands between here and there: a failing one would return from the function
    // with standard error still sent to the file.
    const int saved = ::dup(2);
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 2);
    QTest::keyClick(child<ReportView>(win.p, "ItemList"), Qt::Key_Delete, Qt::ShiftModifier);
    // The trace must leave the buffer while descriptor 2 still is the file; flushed after the
    // switch back it would be missing from the log.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(fd);
    ::close(saved);

    const std::vector<uint8_t> bytes = readFile(log);
    // The bytes have no closing zero, so the length is given. Empty parts are skipped because the
    // newline at the end would otherwise count as one more line.
    const QStringList lines = QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()))
                                  .split('\n', Qt::SkipEmptyParts);
    // Exactly two lines are expected, first the position of the key, then that of the amount.
    QCOMPARE(lines, (QStringList{QString::fromStdString(formatTraceSigned(row.keyPos)),
                                 QString::fromStdString(formatTraceUnsigned(row.valuePos))}));
    // The key only reports: none of the three items is removed.
    QCOMPARE(child<ReportView>(win.p, "ItemList")->rowCount(), 3);
}

// The boxes differ in their lowest value: an amount to set may be 0, which keeps the pair, while
// an amount to add is at least 1. That is why the same empty text ends as 0 in SetNum and as 1 in
// AddNum.
void PartyPageTest::digitFilter_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("pasted letters") << "GoldEdit" << "12a3" << "123";
    QTest::newRow("leading zeros") << "GoldEdit" << "007" << "7";
    QTest::newRow("cleared set amount") << "SetNum" << "" << "0";
    QTest::newRow("cleared add amount") << "AddNum" << "" << "1";
    QTest::newRow("add amount zero") << "AddNum" << "0" << "1";
    QTest::newRow("minus sign") << "SetNum" << "-7" << "7";
}

void PartyPageTest::digitFilter()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    PartyWindow win;
    auto* edit = win.p->findChild<QLineEdit*>(box);
    QVERIFY(edit);
    // setText goes past the keyboard, as a paste does, so the filter has to work on the changed
    // text and not just on single keys.
    edit->setText(typed);
    QCOMPARE(edit->text(), shown);
    // The 0 put in for an empty box is selected, so the next digit typed replaces it: 5 gives 5,
    // not 05.
    if (shown == QStringLiteral("0"))
        QCOMPARE(edit->selectedText(), QStringLiteral("0"));
}

void PartyPageTest::minMaxAndHoldToSpeedUp()
{
    PartyWindow win;
    win.chooseKind(2);
    PartyPage* p = win.p;
    MainWindow& w = *win.w;
    // The button switches between the two ends: from 1 it goes to 99, and from 99 back to 1.
    child<QPushButton>(p, "AddMM")->click();
    QCOMPARE(child<KeyEdit>(p, "AddNum")->text(), QStringLiteral("99"));
    child<QPushButton>(p, "AddMM")->click();
    QCOMPARE(child<KeyEdit>(p, "AddNum")->text(), QStringLiteral("1"));
    child<QPushButton>(p, "SetMM")->click();
    QCOMPARE(child<KeyEdit>(p, "SetNum")->text(), QStringLiteral("99"));

    // holding the left button: after a tick the step is 5; the release brings back 1
    QTest::mousePress(child<UpDown>(p, "SetUD")->upButton(), Qt::LeftButton);
    QVERIFY(child<QTimer>(&w, "RepeatTimer")->isActive());
    // Called directly in place of the timer's tick, so the test does not wait for it. One tick is
    // enough: the timer stops and the larger step stays until the button is released.
    w.stepUpRepeat();
    QVERIFY(!child<QTimer>(&w, "RepeatTimer")->isActive());
    QCOMPARE(child<UpDown>(p, "SetUD")->step(), 5);
    QTest::mouseRelease(child<UpDown>(p, "SetUD")->upButton(), Qt::LeftButton);
    QCOMPARE(child<UpDown>(p, "SetUD")->step(), 1);
    // The window keeps a step of its own beside that of the control; both must be back at 1, or
    // the next click would still move by 5.
    QCOMPARE(w.repeatStep(), 1);
    // the right button never starts the timer
    QTest::mousePress(child<UpDown>(p, "AddUD")->downButton(), Qt::RightButton);
    QVERIFY(!child<QTimer>(&w, "RepeatTimer")->isActive());
    QTest::mouseRelease(child<UpDown>(p, "AddUD")->downButton(), Qt::RightButton);
}

void PartyPageTest::editsSurviveRuby()
{
    TempDir dir;
    const auto path = dir.file("game.rxdata");
    // Works on a copy, since Save writes over the file that was opened.
    writeFile(path, readFile(fixturePath("xp_basic.rxdata")));
    // Ruby's reading has to be taken before the window saves to the same path.
    const OracleResult before = runOracle(path);
    QVERIFY(before.ok);
    TestUiHost host;
    MainWindow::Options options;
    options.settingsPath = QString(); // built-in names
    MainWindow w(host, options);
    w.showAtStart();
    // Open asks the host for a path, so the answer must be waiting before the action is triggered.
    host.answers << QString::fromStdString(path.string());
    child<QAction>(&w, "MnOpen")->trigger();
    PartyPage* p = child<PartyPage>(&w, "PartySheet");

    child<KeyEdit>(p, "GoldEdit")->setText(QStringLiteral("2500"));
    child<QPushButton>(p, "GoldSet")->click();
    // Each kind gets the same two edits: the first row's amount becomes 42, and the first name on
    // offer is added with 7.
    for (int kind = 0; kind < 3; ++kind) {
        child<QComboBox>(p, "SelectBox")->setCurrentIndex(kind);
        child<ReportView>(p, "ItemList")->selectRow(0);
        child<UpDown>(p, "SetUD")->setPosition(42);
        child<QPushButton>(p, "SetItem")->click();
        child<QComboBox>(p, "ItemBox")->setCurrentIndex(0);
        child<KeyEdit>(p, "AddNum")->setText(QStringLiteral("7"));
        child<QPushButton>(p, "AddItem")->click();
    }
    QVERIFY2(host.errors.isEmpty(), qPrintable(host.errors.join('|')));
    child<QAction>(&w, "MnSave")->trigger();
    const OracleResult after = runOracle(path);
    QVERIFY(after.ok);
    const LineDiff diff = diffLines(before.lines, after.lines);
    // what changed: gold, the first amount of each hash, one new pair in each
    const QStringList removed = qtLines(diff.removed);
    const QStringList added = qtLines(diff.added);
    // Seven lines go: the gold, and for each of the three hashes its size line and its first
    // amount.
    QCOMPARE(removed, (QStringList{"dump[8].@armors : Hash(3)", "dump[8].@armors{1} = 1", "dump[8].@gold = 100",
                                   "dump[8].@items : Hash(3)", "dump[8].@items{1} = 5", "dump[8].@weapons : Hash(2)",
                                   "dump[8].@weapons{1} = 1"}));
    // Ten lines come: the gold, and for each hash its new size, the changed amount and the new
    // pair.
    QCOMPARE(added.size(), 10);
    QVERIFY(added.contains("dump[8].@gold = 2500"));
    QVERIFY(added.contains("dump[8].@items{1} = 42"));
    QVERIFY(added.contains("dump[8].@armors : Hash(4)"));
    for (const char* kind : {"armors", "weapons", "items"}) {
        const QString prefix = QStringLiteral("dump[8].@%1{").arg(QLatin1String(kind));
        // The id of the new pair depends on the built-in names, so it is found by its amount: one
        // added line of each hash must end in 7. The changed amount is 42 and cannot be mistaken
        // for it.
        const int pairs = static_cast<int>(std::count_if(added.begin(), added.end(), [&](const QString& l) {
            return l.startsWith(prefix) && l.endsWith(QStringLiteral("= 7"));
        }));
        QCOMPARE(pairs, 1);
    }
}

void PartyPageTest::typedAmountThenEnterSetsTheItem()
{
    PartyWindow win;
    win.chooseKind(2);
    PartyPage* p = win.p;
    SaveDocument& doc = win.w->document();
    child<KeyEdit>(p, "SetNum")->setFocus();
    // With the old text selected, the first key replaces it instead of adding to it.
    child<KeyEdit>(p, "SetNum")->selectAll();
    QTest::keyClicks(child<KeyEdit>(p, "SetNum"), QStringLiteral("5"));
    // The first row holds 5, so typing 5 changes nothing and the button stays off; the next key
    // makes it 52 and turns it on.
    QVERIFY2(!child<QPushButton>(p, "SetItem")->isEnabled(), "the amount stored");
    QTest::keyClicks(child<KeyEdit>(p, "SetNum"), QStringLiteral("2"));
    QVERIFY(child<QPushButton>(p, "SetItem")->isEnabled());
    QTest::keyClick(child<KeyEdit>(p, "SetNum"), Qt::Key_Return);
    QCOMPARE(win.amounts().at(0), QStringLiteral("52"));
    // The position is asked from the editor again after the edit, since a write may have moved it.
    QCOMPARE(doc.readFixnum(p->editor().rows()[0].valuePos), 52);
    QVERIFY(!child<QPushButton>(p, "SetItem")->isEnabled());
    win.checkPositions();

    // Enter in the add amount box adds the chosen entry with that amount
    const int rows = child<ReportView>(p, "ItemList")->rowCount();
    // Read before the add, because the name leaves the offer once it is held.
    const QString offered = child<QComboBox>(p, "ItemBox")->currentText();
    QVERIFY(child<QPushButton>(p, "AddItem")->isEnabled());
    child<KeyEdit>(p, "AddNum")->setFocus();
    child<KeyEdit>(p, "AddNum")->selectAll();
    QTest::keyClicks(child<KeyEdit>(p, "AddNum"), QStringLiteral("7"));
    QTest::keyClick(child<KeyEdit>(p, "AddNum"), Qt::Key_Return);
    QCOMPARE(child<ReportView>(p, "ItemList")->rowCount(), rows + 1);
    QVERIFY(win.captions().contains(offered));
    QCOMPARE(win.amounts().at(win.captions().indexOf(offered)), QStringLiteral("7"));
    win.checkPositions();
}

void PartyPageTest::tabFollowsThePage()
{
    PartyWindow win;
    win.chooseKind(2);
    PartyPage* p = win.p;
    // Tab passes over disabled controls, so without a changed amount Set Item would not be reached
    // and the order would not end there.
    child<KeyEdit>(p, "SetNum")->setText(QStringLiteral("9")); // enables Set Item
    child<KeyEdit>(p, "GoldEdit")->setFocus();
    QStringList order{QApplication::focusWidget()->objectName()};
    // Ten steps from GoldEdit give eleven names, the whole way round the page before it would
    // begin again.
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order, (QStringList{"GoldEdit", "GoldSet", "SelectBox", "ItemList", "ItemBox", "AddNum", "AddMM",
                                 "AddItem", "SetNum", "SetMM", "SetItem"}));
}

// Ctrl+2 pressed while the Party page fills: the Player page it switches to must be filled.
void PartyPageTest::pageKeysDuringAFillFillThePage()
{
    MiniSaveOptions save;
    save.items.clear();
    // A long list makes the fill take long enough for a key to fall into it.
    for (int64_t id = 1; id <= 3000; ++id)
        save.items.push_back({id, 1});
    save.size = 40000;
    PartyWindow win(save);
    // The Player page has not been filled yet, so the name found at the end can only come from the
    // switch.
    QVERIFY(child<QLabel>(win.w, "NameLabel")->text().isEmpty());
    QTest::qWait(30); // a fill that let events run would do so at once
    // Posted, not sent: the key waits in the queue and is delivered when events next run, whereas
    // QTest::keyClick would switch the page before the fill begins. The queue takes over the event
    // and deletes it.
    QCoreApplication::postEvent(win.w.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_2, Qt::ControlModifier));
    win.chooseKind(2);
    // The comparison runs the event loop while it waits, and that is what delivers the key.
    QTRY_COMPARE(child<QTabWidget>(win.w, "SelectPage")->currentIndex(), 1);
    QCOMPARE(child<QLabel>(win.w, "NameLabel")->text(), QStringLiteral("Alex \"001-Fighter01\""));
    QVERIFY(!win.w->uiLocked());
}

// A fill is one reset of each list: nothing else of the window runs in the middle of it.
void PartyPageTest::fillsLetNoEventsRun()
{
    MiniSaveOptions save;
    save.items.clear();
    for (int64_t id = 1; id <= 300; ++id)
        save.items.push_back({id, 1});
    save.skills.clear();
    for (int64_t id = 1; id <= 300; ++id)
        save.skills.push_back(id);
    save.size = 20000;
    PartyWindow win(save);
    win.chooseKind(2);
    auto* player = child<PlayerPage>(win.w, "ActorSheet");
    // The fills are called directly, so the Player page is measured too, though the Party page is
    // the one shown.
    const std::function<void()> fills[] = {[&] { win.p->fill(); }, [&] { player->fill(); }};
    for (const auto& fill : fills) {
        QTest::qWait(30); // long enough since the last fill for one that lets events run
        bool ran = false;
        // A timer of 0 ms fires as soon as events run, so it tells whether the fill let them in.
        QTimer::singleShot(0, win.w.get(), [&ran] { ran = true; });
        fill();
        QVERIFY(!ran);
        // The timer must fire once events do run; without this a timer that never worked would
        // pass the check above. It also keeps ran alive until the callback has written to it.
        QTRY_VERIFY(ran);
    }
    QCOMPARE(child<ReportView>(win.p, "ItemList")->rowCount(), 300);
    QCOMPARE(child<ReportView>(win.w, "SkillList")->rowCount(), 300);
}

QTEST_MAIN(PartyPageTest)
#include "PartyPageTest.moc"
