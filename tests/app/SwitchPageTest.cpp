/*
 * Drives the Switch page inside a real main window, where each row is one element of the save's
 * switch array and a change is written into the open image at once. SwitchWindow builds a save
 * from a string of element bytes, opens it and can also replace the file on disk as a running game
 * would. The snapshot tests take a snapshot with F8, change something, then press F9 to list the
 * differences in a second window. That order matters, because F9 without a snapshot does nothing.
 * Each test has its own window, so no snapshot or input carries over.
 */
#include "Controls.h"
#include "MiniSave.h"
#include "SwitchPage.h"
#include "MainWindow.h"
#include "SnapshotWindow.h"
#include "TestUiHost.h"
#include "WindowFixture.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <chrono>
#include <filesystem>
#include <optional>
#include <tuple>
#include <QTabWidget>
#include <QtTest>

using namespace quarlo;
using namespace quarlo::test;

namespace {

// The window with the Switch page shown, on a MiniSave holding these switch bytes. The names
// are keyed as the game numbers its switches: switch 1 is element 1, which holds true in "0TF".
struct SwitchWindow : WindowFixture {
    // Each character is one element: 0 for nil, T for true, F for false. count, when given, sets
    // the array's declared length apart from the bytes that follow.
    explicit SwitchWindow(const std::string& switches, std::optional<int64_t> count = std::nullopt)
        : WindowFixture("[Switches]\r\n1=Door OPEN\r\n12=Key found\r\n0007=never shown\r\n", 2)
    {
        open(switches, count);
        p = child<SwitchPage>(w, "SwitchSheet");
    }
    // Static, as it needs no window; both open() and gameSaves() build their files with it.
    static std::vector<uint8_t> save(const std::string& switches, std::optional<int64_t> count = std::nullopt)
    {
        MiniSaveOptions options;
        options.switches = switches;
        options.switchCount = count;
        return makeMiniSave(options).data;
    }
    // Can be called again on a window in use. If there are unsaved edits, the answer to the
    // question must be queued in host.saveAnswers first.
    void open(const std::string& switches, std::optional<int64_t> count = std::nullopt)
    {
        openSave(save(switches, count));
    }
    // What the game does when it saves: a new file under the open one's name.
    void gameSaves(const std::string& switches)
    {
        const auto path = dir.file("game.rxdata");
        // The old time is read before the write replaces it. Setting the new one two seconds later
        // makes the file look newer even where file times are coarse or the test runs fast.
        const auto before = std::filesystem::last_write_time(path);
        writeFile(path, save(switches));
        std::filesystem::last_write_time(path, before + std::chrono::seconds(2));
    }
    void key(QWidget* target, QEvent::Type type, bool autoRepeat, ulong timestamp, int k = Qt::Key_Space)
    {
        // Built by hand to control the repeat flag and the timestamp, the two things by which a
        // held key is recognised. Space also carries its text, as a real key press does.
        QKeyEvent event(type, k, Qt::NoModifier, k == Qt::Key_Space ? QStringLiteral(" ") : QString(), autoRepeat);
        event.setTimestamp(timestamp);
        QApplication::sendEvent(target, &event);
    }
    QModelIndex row(int r) const { return child<ReportView>(p, "SwitchList")->model()->index(r, 0); }
    QString caption(int r) const { return row(r).data().toString(); }
    // QIcon has no comparison operator; copies of one icon share a cache key, so equal keys mean
    // the same picture.
    qint64 picture(int r) const { return row(r).data(Qt::DecorationRole).value<QIcon>().cacheKey(); }
    qint64 image(SwitchValue v) const { return w->switchStateImages()[static_cast<size_t>(v)].cacheKey(); }
    char byte(int row)
    {
        const SaveDocument& doc = w->document();
        // The elements start right after the array's count, and nil, true and false take one byte
        // each, so the row is the offset: row 2 of 0TF is first + 2, an F. This holds only while
        // the elements before the row are of these three kinds.
        const int32_t first = doc.readFixnumAt(doc.position(PosSwitches))->end;
        return static_cast<char>(doc.image().bytes()[static_cast<size_t>(first + row)]);
    }

    SwitchPage* p = nullptr;
};

// (type, auto-repeat flag, timestamp) per key event, as platforms send them for a held key
using KeyEvents = QList<std::tuple<QEvent::Type, bool, ulong>>;

QString line(const MainWindow& w, int i)
{
    // Text of row i in the snapshot window's list of changes.
    return child<SnapshotWindow>(&w, "SnapWindow")->changeList()->textAt(i, 0);
}

std::string switches(size_t n)
{
    // Repeats nil, true, false, so an element's value follows from its index modulo 3: 100 gives
    // 1, true, and 102 gives 0, nil.
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += "0TF"[i % 3];
    return s;
}

} // namespace

class SwitchPageTest : public QObject {
    Q_OBJECT
private slots:
    void fillShowsEverySwitch();
    void settingValues();
    void spaceChangesOncePerPress_data();
    void spaceChangesOncePerPress();
    void gotoAndFind();
    void gotoReachesEveryRow();
    void reopenKeepsTheInputs();
    void emptyArray();
    void listCutShortSaysWhere();
    void snapshots();
    void snapshotWindowCentredEachTimeAndTakesKeys();
    void searchReadsTheFileTheGameSaved_data();
    void searchReadsTheFileTheGameSaved();
    void tabFollowsThePage();
};

void SwitchPageTest::fillShowsEverySwitch()
{
    SwitchWindow win("0TF");
    QVERIFY2(win.host.errors.isEmpty(), qPrintable(win.host.errors.join('|')));
    QCOMPARE(child<ReportView>(win.p, "SwitchList")->rowCount(), 3);
    // row = element = the game's switch id; element 0, unused by the game, is listed too
    QCOMPARE(win.caption(0), QStringLiteral("#0000"));
    QCOMPARE(win.caption(1), QStringLiteral("#0001 - Door OPEN"));
    QCOMPARE(win.caption(2), QStringLiteral("#0002"));
    QVERIFY(!child<QLabel>(win.p, "SwitchEnd")->isVisible());
    QCOMPARE(win.picture(0), win.image(SwitchValue::None));
    QCOMPARE(win.picture(1), win.image(SwitchValue::True));
    QCOMPARE(win.picture(2), win.image(SwitchValue::False));
    // The Goto box starts at 1, the first switch the game uses, although row 0 is the one
    // selected.
    QCOMPARE(child<KeyEdit>(win.p, "GotoEdit")->text(), QStringLiteral("1"));
    QVERIFY(child<QPushButton>(win.p, "SwGoto")->isEnabled());
    // Find needs a text to look for, and the box is still empty.
    QVERIFY(!child<QPushButton>(win.p, "SwFind")->isEnabled());
    QVERIFY(child<QPushButton>(win.p, "SwSnap")->isEnabled());
    QCOMPARE(child<ReportView>(win.p, "SwitchList")->selectedRow(), 0);
    QVERIFY(!win.w->uiLocked());
}

void SwitchPageTest::settingValues()
{
    SwitchWindow win("0TF");
    SwitchPage* p = win.p;
    // A copy, so that the whole image can be compared after the edits.
    const std::vector<uint8_t> before(win.w->document().image().bytes().begin(), win.w->document().image().bytes().end());
    child<ReportView>(p, "SwitchList")->selectRow(2);
    child<QAction>(win.w, "MnTrue")->trigger();
    QCOMPARE(win.byte(2), 'T');
    QCOMPARE(win.picture(2), win.image(SwitchValue::True));
    // Space cycles True -> None
    QTest::keyClick(child<ReportView>(p, "SwitchList"), Qt::Key_Space);
    // The order of the cycle is None, False, True and back to None, so one press on True gives
    // nil.
    QCOMPARE(win.byte(2), '0');
    // a double click on a row showing None sets False
    const QRect rect = child<ReportView>(p, "SwitchList")->visualRect(win.row(0));
    // Mouse events go to the viewport, because visualRect gives its rectangle in the viewport's
    // coordinates.
    QTest::mouseDClick(child<ReportView>(p, "SwitchList")->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QCOMPARE(win.byte(0), 'F');
    // nothing else in the image changed: rows 1 and 3 are the only bytes that differ
    std::vector<uint8_t> after(win.w->document().image().bytes().begin(), win.w->document().image().bytes().end());
    // The three values are one byte each, so changing a switch never alters the image's length.
    QCOMPARE(after.size(), before.size());
    int differing = 0;
    for (size_t i = 0; i < after.size(); ++i)
        differing += after[i] != before[i];
    // Row 2 went from F by way of T to 0 and row 0 from 0 to F: two elements, two bytes.
    QCOMPARE(differing, 2);
    // a double click below the last row does nothing
    QTest::mouseDClick(child<ReportView>(p, "SwitchList")->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 250));
    QCOMPARE(win.byte(0), 'F');
    QCOMPARE(win.byte(1), 'T');
}

void SwitchPageTest::spaceChangesOncePerPress_data()
{
    using Events = KeyEvents;
    const QEvent::Type down = QEvent::KeyPress;
    const QEvent::Type up = QEvent::KeyRelease;
    QTest::addColumn<Events>("events");
    QTest::addColumn<int>("steps");
    // Here the platform marks the repeats; only the first press and the last release come without
    // the flag.
    QTest::newRow("held, repeats flagged") << Events{{down, false, 10}, {up, true, 40}, {down, true, 40}, {up, true, 70},
                                                     {down, true, 70}, {up, false, 95}}
                                           << 1;
    // No flags here: each repeat is a release and a press with the same timestamp, which is the
    // only sign that the key is still down.
    QTest::newRow("held, release/press pairs at one time")
        << Events{{down, false, 10}, {up, false, 40}, {down, false, 40}, {up, false, 70}, {down, false, 70}, {up, false, 95}}
        << 1;
    // The second press comes 110 ms after the release, so it counts as a press of its own.
    QTest::newRow("two presses") << Events{{down, false, 10}, {up, false, 90}, {down, false, 200}, {up, false, 260}} << 2;
}

void SwitchPageTest::spaceChangesOncePerPress()
{
    // QFETCH is a macro and would split a type at its commas, hence the KeyEvents alias in place
    // of the full tuple type.
    QFETCH(KeyEvents, events);
    QFETCH(int, steps);
    SwitchWindow win("000");
    child<ReportView>(win.p, "SwitchList")->selectRow(1);
    for (const auto& [type, repeat, time] : events)
        win.key(child<ReportView>(win.p, "SwitchList"), type, repeat, time);
    // From nil, one step gives F and two give T. If the repeats counted, the three presses of a
    // held row would go full circle and leave 0.
    QCOMPARE(win.byte(1), steps == 1 ? 'F' : 'T');
}

void SwitchPageTest::gotoAndFind()
{
    SwitchWindow win(switches(120)); // #0000 to #0119
    SwitchPage* p = win.p;
    child<KeyEdit>(p, "GotoEdit")->setText(QStringLiteral("500"));
    // A number beyond the list becomes the last row: with 120 switches, 500 turns into 119.
    QCOMPARE(child<KeyEdit>(p, "GotoEdit")->text(), QStringLiteral("119"));
    child<KeyEdit>(p, "GotoEdit")->setText(QStringLiteral("0"));
    QCOMPARE(child<KeyEdit>(p, "GotoEdit")->text(), QStringLiteral("0"));
    QTest::keyClick(child<KeyEdit>(p, "GotoEdit"), Qt::Key_Down);
    // The arrow keys stop at both ends, at 0 here and at 119 below, instead of wrapping round.
    QCOMPARE(child<KeyEdit>(p, "GotoEdit")->text(), QStringLiteral("0"));
    child<KeyEdit>(p, "GotoEdit")->setText(QStringLiteral("118"));
    QTest::keyClick(child<KeyEdit>(p, "GotoEdit"), Qt::Key_Up);
    QTest::keyClick(child<KeyEdit>(p, "GotoEdit"), Qt::Key_Up);
    QCOMPARE(child<KeyEdit>(p, "GotoEdit")->text(), QStringLiteral("119"));
    QTest::keyClick(child<KeyEdit>(p, "GotoEdit"), Qt::Key_Return);
    // Return in the box does the same as the Goto button.
    QCOMPARE(child<ReportView>(p, "SwitchList")->selectedRow(), 119);
    // a cleared box stays empty, so that typing replaces what was there
    child<KeyEdit>(p, "GotoEdit")->setText(QStringLiteral("7"));
    child<KeyEdit>(p, "GotoEdit")->setFocus();
    QTest::keyClick(child<KeyEdit>(p, "GotoEdit"), Qt::Key_Backspace);
    QCOMPARE(child<KeyEdit>(p, "GotoEdit")->text(), QString());
    QVERIFY(!child<QPushButton>(p, "SwGoto")->isEnabled());
    QTest::keyClicks(child<KeyEdit>(p, "GotoEdit"), QStringLiteral("42"));
    // Had the cleared box been refilled with a digit, the typed 42 would have been joined to it
    // and given another number.
    QCOMPARE(child<KeyEdit>(p, "GotoEdit")->text(), QStringLiteral("42"));
    QTest::keyClick(child<KeyEdit>(p, "GotoEdit"), Qt::Key_Return);
    QCOMPARE(child<ReportView>(p, "SwitchList")->selectedRow(), 42);

    child<KeyEdit>(p, "FindEdit")->setText(QStringLiteral("door"));
    QVERIFY(child<QPushButton>(p, "SwFind")->isEnabled());
    child<QPushButton>(p, "SwFind")->click();
    // The search ignores case: door finds Door OPEN.
    QCOMPARE(child<ReportView>(p, "SwitchList")->selectedRow(), 1);
    QVERIFY(child<QPushButton>(p, "SwNext")->isEnabled());
    child<QPushButton>(p, "SwNext")->click();
    // There is no second match, so Next leaves the selection where it is and is then disabled.
    QCOMPARE(child<ReportView>(p, "SwitchList")->selectedRow(), 1);
    QVERIFY(!child<QPushButton>(p, "SwNext")->isEnabled());
    child<KeyEdit>(p, "FindEdit")->setText(QStringLiteral("#0012"));
    QTest::keyClick(child<KeyEdit>(p, "FindEdit"), Qt::Key_Return);
    // The number is part of the text searched, so a switch can be found by its id as well as by
    // its name.
    QCOMPARE(child<ReportView>(p, "SwitchList")->selectedRow(), 12);
    QCOMPARE(win.caption(12), QStringLiteral("#0012 - Key found"));
    child<KeyEdit>(p, "FindEdit")->setText(QStringLiteral("#000"));
    // Ten captions contain #000, from #0000 to #0009. Find starts at the top although row 12 is
    // selected, so it lands on row 0 and eight times Next leads to row 8.
    child<QPushButton>(p, "SwFind")->click();
    for (int i = 0; i < 8; ++i)
        child<QPushButton>(p, "SwNext")->click();
    QCOMPARE(child<ReportView>(p, "SwitchList")->selectedRow(), 8);
}

void SwitchPageTest::gotoReachesEveryRow()
{
    // One more than 12000, so that the last row is #12000, a number with five digits that the box
    // must accept in full.
    SwitchWindow win(switches(12001));
    SwitchPage* p = win.p;
    for (const char* n : {"5000", "9999", "12000"}) {
        child<KeyEdit>(p, "GotoEdit")->setText(QString::fromLatin1(n));
        QCOMPARE(child<KeyEdit>(p, "GotoEdit")->text(), QString::fromLatin1(n));
        child<QPushButton>(p, "SwGoto")->click();
        QCOMPARE(child<ReportView>(p, "SwitchList")->selectedRow(), QString::fromLatin1(n).toInt());
    }
}

void SwitchPageTest::reopenKeepsTheInputs()
{
    SwitchWindow win(switches(300));
    SwitchPage* p = win.p;
    child<ReportView>(p, "SwitchList")->selectRow(249);
    child<KeyEdit>(p, "FindEdit")->setText(QStringLiteral("key"));
    child<KeyEdit>(p, "GotoEdit")->setText(QStringLiteral("77"));
    // F5 reads the file again. Nothing was edited, so no question needs an answer.
    QTest::keyClick(child<ReportView>(p, "SwitchList"), Qt::Key_F5);
    QCOMPARE(child<ReportView>(p, "SwitchList")->selectedRow(), 249);
    QCOMPARE(child<KeyEdit>(p, "FindEdit")->text(), QStringLiteral("key"));
    QCOMPARE(child<KeyEdit>(p, "GotoEdit")->text(), QStringLiteral("77"));
    // a remembered row beyond a shorter array selects the first
    win.open(switches(10));
    QCOMPARE(child<ReportView>(p, "SwitchList")->rowCount(), 10);
    QCOMPARE(child<ReportView>(p, "SwitchList")->selectedRow(), 0);
    // The kept 77 is beyond the new list of ten, so the box is brought down to its last row, 9.
    QCOMPARE(child<KeyEdit>(p, "GotoEdit")->text(), QStringLiteral("9"));
}

void SwitchPageTest::emptyArray()
{
    SwitchWindow win("");
    SwitchPage* p = win.p;
    QCOMPARE(child<ReportView>(p, "SwitchList")->rowCount(), 0);
    // The list is typed as QWidget pointers because it mixes edits and buttons; the object name in
    // the message tells which one failed.
    for (QWidget* c : std::initializer_list<QWidget*>{child<KeyEdit>(p, "GotoEdit"), child<KeyEdit>(p, "FindEdit"), child<QPushButton>(p, "SwSnap"), child<QPushButton>(p, "SwGoto"), child<QPushButton>(p, "SwFind"), child<QPushButton>(p, "SwNext")})
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
    // An empty array is still a valid save, so the window itself stays usable.
    QVERIFY(!win.w->uiLocked());
}

void SwitchPageTest::listCutShortSaysWhere()
{
    // The literal is split before F because a hex escape takes in every hex digit that follows:
    // written together, \x06F would be one character.
    SwitchWindow win(std::string("0T") + "i\x06" + "F", 4); // nil, true, 1, false
    QCOMPARE(child<ReportView>(win.p, "SwitchList")->rowCount(), 2);
    QVERIFY(child<QLabel>(win.p, "SwitchEnd")->isVisible());
    // Both numbers are indexes: #0002 is the element that could not be shown, and #0003 is the
    // last of the four declared.
    QCOMPARE(child<QLabel>(win.p, "SwitchEnd")->text(),
             QStringLiteral("The list stops at #0002 of #0003: that element is not nil, false or true."));
    // A complete list has to clear the notice left by the save before it.
    win.open("0TF");
    QVERIFY(!child<QLabel>(win.p, "SwitchEnd")->isVisible());
}

void SwitchPageTest::snapshots()
{
    SwitchWindow win(switches(100));
    SwitchPage* p = win.p;
    MainWindow& w = *win.w;
    QTest::keyClick(child<ReportView>(p, "SwitchList"), Qt::Key_F9); // no snapshot: nothing
    QVERIFY(win.host.messages.isEmpty());
    QTest::keyClick(child<ReportView>(p, "SwitchList"), Qt::Key_F8);
    QVERIFY(child<QAction>(&w, "MnSnapChange")->isEnabled());
    QCOMPARE(p->snapshotSize(), 100u);

    QTest::keyClick(child<ReportView>(p, "SwitchList"), Qt::Key_F9);
    // With a snapshot but no difference, a message appears and the window stays hidden.
    QCOMPARE(win.host.messages, QStringList{QStringLiteral("Nothing has changed... ")});
    QVERIFY(!child<SnapshotWindow>(&w, "SnapWindow")->isVisible());

    child<ReportView>(p, "SwitchList")->selectRow(1); // True
    child<QAction>(&w, "MnFalse")->trigger();
    // The file has not changed here, so the comparison uses the open image, including the unsaved
    // edit.
    QTest::keyClick(child<ReportView>(p, "SwitchList"), Qt::Key_F9);
    QVERIFY(child<SnapshotWindow>(&w, "SnapWindow")->isVisible());
    ReportView* changes = child<SnapshotWindow>(&w, "SnapWindow")->changeList();
    QCOMPARE(changes->rowCount(), 1);
    QCOMPARE(line(w, 0), QStringLiteral("#0001 True \u2192 False"));
    // The picture is that of the value in the snapshot, not the current one.
    QCOMPARE(changes->model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey(), win.image(SwitchValue::True));
    // Moves the selection away first; otherwise row 1 would still be selected from before and the
    // next check would prove nothing.
    child<ReportView>(p, "SwitchList")->selectRow(50);
    changes->selectRow(0);
    QCOMPARE(child<ReportView>(p, "SwitchList")->selectedRow(), 1);
    QTest::keyClick(child<ReportView>(p, "SwitchList"), Qt::Key_Escape);
    QVERIFY(!child<SnapshotWindow>(&w, "SnapWindow")->isVisible());

    // a reopened save with more switches: the new ones are listed, compared by position
    win.host.saveAnswers << SaveChoice::Discard;
    // The edit of switch 1 was never saved, so reopening asks about it, and the answer queued
    // above drops it.
    win.open(switches(103));
    QVERIFY(child<QAction>(&w, "MnSnapChange")->isEnabled());
    QTest::keyClick(child<ReportView>(p, "SwitchList"), Qt::Key_F9);
    // the file still holds #0001 as it was when the snapshot was taken
    QCOMPARE(changes->rowCount(), 3);
    // The snapshot held 100 switches, #0000 to #0099, so the three added ones have no old value
    // and show as new.
    QCOMPARE(line(w, 0), QStringLiteral("#0100 new \u2192 True"));
    QCOMPARE(line(w, 2), QStringLiteral("#0102 new \u2192 None"));
    // the Party page hides the window; coming back does not show it again
    child<QTabWidget>(&w, "SelectPage")->setCurrentIndex(0);
    QVERIFY(!child<SnapshotWindow>(&w, "SnapWindow")->isVisible());
    child<QTabWidget>(&w, "SelectPage")->setCurrentIndex(2);
    QVERIFY(!child<SnapshotWindow>(&w, "SnapWindow")->isVisible());
    // the close box hides it
    QTest::keyClick(child<ReportView>(p, "SwitchList"), Qt::Key_F9);
    QVERIFY(child<SnapshotWindow>(&w, "SnapWindow")->isVisible());
    child<SnapshotWindow>(&w, "SnapWindow")->close();
    QVERIFY(!child<SnapshotWindow>(&w, "SnapWindow")->isVisible());
    // delete
    child<QAction>(&w, "MnSnapDelete")->trigger();
    // Without a snapshot there is nothing to compare with, so the menu entry is disabled again.
    QCOMPARE(p->snapshotSize(), 0u);
    QVERIFY(!child<QAction>(&w, "MnSnapChange")->isEnabled());
}

void SwitchPageTest::snapshotWindowCentredEachTimeAndTakesKeys()
{
    SwitchWindow win(switches(30));
    MainWindow& w = *win.w;
    SwitchPage* p = win.p;
    auto centredOverMain = [&] {
        // The frames are compared, title bars included. One pixel is allowed, since the centre of
        // an even size has to be rounded.
        const QPoint d = child<SnapshotWindow>(&w, "SnapWindow")->frameGeometry().center() - w.frameGeometry().center();
        return std::abs(d.x()) <= 1 && std::abs(d.y()) <= 1;
    };
    QTest::keyClick(child<ReportView>(p, "SwitchList"), Qt::Key_F8);
    child<ReportView>(p, "SwitchList")->selectRow(2);
    // Switch 2 was false, so this makes a real difference; without one, F9 would show a message
    // instead of the window.
    child<QAction>(&w, "MnTrue")->trigger();
    QTest::keyClick(child<ReportView>(p, "SwitchList"), Qt::Key_F9);
    QVERIFY(child<SnapshotWindow>(&w, "SnapWindow")->isVisible());
    QVERIFY(centredOverMain());

    // the keys act for the window they come to, whichever window is active
    child<SnapshotWindow>(&w, "SnapWindow")->activateWindow();
    // Activation is up to the window system and happens later, so the test has to wait for it
    // before sending the key.
    QVERIFY(QTest::qWaitForWindowActive(child<SnapshotWindow>(&w, "SnapWindow")));
    QTest::keyClick(child<ReportView>(p, "SwitchList"), Qt::Key_Escape);
    QVERIFY(!child<SnapshotWindow>(&w, "SnapWindow")->isVisible());
    w.move(w.pos() + QPoint(120, 70));
    QTest::keyClick(child<ReportView>(p, "SwitchList"), Qt::Key_F9);
    QVERIFY(child<SnapshotWindow>(&w, "SnapWindow")->isVisible());
    // The main window has moved since the first showing, so a position kept from then would fail
    // here.
    QVERIFY(centredOverMain());
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(child<SnapshotWindow>(&w, "SnapWindow")->changeList(), Qt::Key_Escape);
    QVERIFY(!child<SnapshotWindow>(&w, "SnapWindow")->isVisible());
    QTest::keyClick(child<SnapshotWindow>(&w, "SnapWindow")->changeList(), Qt::Key_F9);
    // F9 also works when sent to the list of the snapshot window, here while that window is
    // hidden.
    QVERIFY(child<SnapshotWindow>(&w, "SnapWindow")->isVisible());
}

void SwitchPageTest::searchReadsTheFileTheGameSaved_data()
{
    QTest::addColumn<bool>("unsavedEdit");
    QTest::addColumn<QList<SaveChoice>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("firstLine"); // empty: no search
    // Without edits nothing can be lost, so the newer file is read without asking.
    QTest::newRow("no edits: read again, no question") << false << QList<SaveChoice>{} << 0
                                                    << QStringLiteral("#0002 False \u2192 True");
    QTest::newRow("edits discarded") << true << QList<SaveChoice>{SaveChoice::Discard} << 1
                                     << QStringLiteral("#0002 False \u2192 True");
    // Cancel stops the whole search: the file is not read and no window appears.
    QTest::newRow("cancelled: nothing happens") << true << QList<SaveChoice>{SaveChoice::Cancel} << 1 << QString();
}

void SwitchPageTest::searchReadsTheFileTheGameSaved()
{
    QFETCH(bool, unsavedEdit);
    QFETCH(QList<SaveChoice>, answers);
    QFETCH(int, questions);
    QFETCH(QString, firstLine);
    SwitchWindow win("0TF0TF");
    MainWindow& w = *win.w;
    SwitchPage* p = win.p;
    // The snapshot is taken from the first file, before both the edit and the game's save, so it
    // is the old side of the comparison.
    QTest::keyClick(child<ReportView>(p, "SwitchList"), Qt::Key_F8);
    child<ReportView>(p, "SwitchList")->selectRow(4);
    child<KeyEdit>(p, "FindEdit")->setText(QStringLiteral("door"));
    if (unsavedEdit)
        child<QAction>(&w, "MnNull")->trigger(); // #0004 True -> None, only in the window
    // Only element 2 differs from the first file, F to T, which is the one line expected.
    win.gameSaves("0TT0TF");
    win.host.saveAnswers = answers;

    QTest::keyClick(child<ReportView>(p, "SwitchList"), Qt::Key_F9);
    QCOMPARE(win.host.saveQuestions.size(), questions);
    QVERIFY(win.host.messages.isEmpty());
    QCOMPARE(child<SnapshotWindow>(&w, "SnapWindow")->isVisible(), !firstLine.isEmpty());
    if (firstLine.isEmpty()) {
        // Switch 2 is still false although the file on disk says true, which shows that the file
        // was not read; there is no list to check in this case.
        QCOMPARE(win.byte(2), 'F'); // the open image as it was
        return;
    }
    // The discarded edit of switch 4 must not appear: the comparison is with the file just read.
    QCOMPARE(child<SnapshotWindow>(&w, "SnapWindow")->changeList()->rowCount(), 1);
    QCOMPARE(line(w, 0), firstLine);
    // the page's inputs survive the reading, as with F5
    QCOMPARE(child<ReportView>(p, "SwitchList")->selectedRow(), 4);
    QCOMPARE(child<KeyEdit>(p, "FindEdit")->text(), QStringLiteral("door"));
}

void SwitchPageTest::tabFollowsThePage()
{
    SwitchWindow win(switches(5));
    const QStringList controls{"GotoEdit", "SwGoto", "SwSnap", "FindEdit", "SwFind", "SwNext", "SwitchList"};
    QStringList order;
    QWidget* widget = child<KeyEdit>(win.p, "GotoEdit");
    // Follows Qt's focus chain instead of pressing Tab, so that SwFind and SwNext count although
    // they are disabled here. The chain is a ring, so 200 steps bound the walk if a control is
    // missing; other widgets are passed over.
    for (int i = 0; i < 200 && order.size() < controls.size(); ++i, widget = widget->nextInFocusChain()) {
        if (controls.contains(widget->objectName()) && !order.contains(widget->objectName()))
            order << widget->objectName();
    }
    QCOMPARE(order, controls);
}

QTEST_MAIN(SwitchPageTest)
#include "SwitchPageTest.moc"
