/*
 * Drives a main window through its named controls and checks three things against each other: what
 * the user is shown, what the document in memory holds and what lands on disk. Window pairs a
 * TestUiHost with a MainWindow; a test queues answers in the host, triggers a menu item, button or
 * key, then reads the questions, errors and dialogs the host recorded. Answers have to be queued
 * first, because the window asks while the trigger is still running. Saves are fixtures copied
 * into a TempDir, so a test may cut, overwrite or delete them. The tests of second starts and of
 * the command line run the built program as child processes.
 */
#include "Controls.h"
#include "MiniSave.h"
#include "GameFolders.h"
#include "Oracle.h"
#include "PackedResources.h"
#include "PartyPage.h"
#include "PlayerPage.h"
#include "SingleInstance.h"
#include "SwitchPage.h"
#include "MainWindow.h"
#include "SnapshotWindow.h"
#include "TestUiHost.h"
#include "Utility.h"
#include "Version.h"

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSysInfo>
#include <QDir>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QHeaderView>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QFileInfo>
#include <QLocale>
#include <QtTest>

#include <utility>

#include <QDeadlineTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

using namespace quarlo;
using namespace quarlo::test;

namespace {

// A window with the built-in settings, shown and active, with the test's dialog answers.
struct Window {
    // The options have to be complete before this call, since the window loads its pictures, icons
    // and settings while it is built. A test that needs a hook, such as a failing resource or a
    // disturbed save, fills in its own options and passes them here.
    explicit Window(const MainWindow::Options& options = defaults()) : w(host, options)
    {
        w.showAtStart();
        w.activateWindow();
        // Many tests set the focus and send keys straight after this. Both depend on the window
        // being the active one, which the window system grants some time after the request, so the
        // wait belongs here and not in each test.
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
    // The base for each window that must not depend on the machine. Setting the path to an empty
    // string differs from leaving the option alone: lastSettingsComeBackAtStart uses untouched
    // options to get the settings file remembered from an earlier window.
    static MainWindow::Options defaults()
    {
        MainWindow::Options o;
        o.settingsPath = QString(); // the built-in settings, whatever the working folder holds
        return o;
    }
    // Opens path through the File menu, as a user would.
    void open(const QString& path)
    {
        // The file dialog is asked for and answered inside trigger(), so the path must already be
        // queued. When this function returns the save has been loaded or refused, and the caller
        // can check the document or the host's errors without waiting.
        host.answers << path;
        child<QAction>(&w, "MnOpen")->trigger();
    }
    // Opens path and sets the gold on the Party page: the save then has an unsaved edit.
    void openWithGold(const QString& path, const QString& gold)
    {
        // Goes through the box and its button as a user does, so the title mark, the undo item and
        // the page follow the edit. Filling the box alone does not touch the document; the click
        // on GoldSet writes the number.
        open(path);
        child<KeyEdit>(&w, "GoldEdit")->setText(gold);
        child<QPushButton>(&w, "GoldSet")->click();
    }
    // Members are built in this order and destroyed in reverse, so the host exists before the
    // window is given it and is still there while the window is torn down. Swapping the two lines
    // would break both ends.
    TestUiHost host;
    MainWindow w;
};

// A data table of one column, "answer": the index of each named choice, in order.
void addAnswerRows(std::initializer_list<const char*> choices)
{
    // The test queues the column's number as the index of the chosen button, so the names must
    // stand in the order of the question's buttons. With "change", "discard", "cancel" the row
    // "cancel" carries 2.
    QTest::addColumn<int>("answer");
    int answer = 0;
    for (const char* choice : choices)
        QTest::newRow(choice) << answer++;
}

// Puts a fixture into the test's own folder, under its own name or under as, and returns the full
// path. The tests save over, cut and delete what they open, so they work on a copy and leave the
// fixture whole for the next test.
QString copyFixture(const TempDir& dir, const QString& name, const QString& as = {})
{
    const auto target = dir.file((as.isEmpty() ? name : as).toStdString());
    writeFile(target, readFile(fixturePath(name.toStdString())));
    return QString::fromStdString(target.string());
}

// Keeps a picture for a person to look at. No test compares it with anything, and the result of
// save() is not looked at, so it has no say in whether a test passes.
void shot(QWidget* widget, const QString& name)
{
    QTest::qWait(30); // let pending layouts settle first
    // mkpath() creates missing parent folders too and succeeds when the folder is already there,
    // so each shot can call it without asking whether it is the first.
    QDir().mkpath(QStringLiteral(QUARLO_SHOT_DIR));
    widget->grab().save(QStringLiteral(QUARLO_SHOT_DIR) + '/' + name + QStringLiteral(".png"));
}

// A second start of the program that finds the first copy through name; true when it ran and
// ended by itself with exit code 0.
bool runSecondCopy(const QString& name, const QStringList& arguments, const QString& workingDir)
{
    // The child learns the instance name from its environment, so it meets the SingleInstance of
    // this test and not a copy the user may have running. The offscreen platform lets it start
    // without a display.
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUARLO_INSTANCE_NAME"), name);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(env);
    if (!workingDir.isEmpty())
        second.setWorkingDirectory(workingDir);
    second.start(QStringLiteral(QUARLO_APP_BINARY), arguments);
    if (!second.waitForStarted())
        return false;
    // The copy being looked for lives in this very process, so the event loop must turn while the
    // child runs; a blocking wait would keep the first copy from answering. After 15 seconds the
    // child counts as not ended, and the QProcess destructor kills it.
    const bool ended = QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 15000);
    return ended && second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the rows for the slot
// of the same name, which then runs once for each row. The tests make their own windows but share
// the program's stored settings, such as recent files and window size, so a test that needs a
// known start has to set it up, as recentFilesAreKeptAndCleared does with MnRecentClear.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void constructionFailures_data();
    void constructionFailures();
    void noFileState();
    void openShowsTheSaveAndReloadDropsEdits();
    void rejectedOpenLeavesNoFileOpen();
    void saveInPlaceKeepsABackup();
    void saveOfABackupBecomesSaveAs();
    void saveAsMovesTheWindowToTheCopy();
    void unsavedEditsAreAskedAbout_data();
    void unsavedEditsAreAskedAbout();
    void filesDroppedOnTextBoxesAreOpened();
    void changedOnDiskIsAskedAbout_data();
    void changedOnDiskIsAskedAbout();
    void changedWhileSavingIsAskedAbout_data();
    void changedWhileSavingIsAskedAbout();
    void refusedSaveOffersWhatCanBeDone();
    void undoAndRedoAcrossPages();
    void statusBarAnswersEveryCommand();
    void failedSaveKeepsTheEdits();
    void gameSystemMenu();
    void flagHoldingAnotherValueIsLeftAlone();
    void damagedSaveOpensButIsNeverSaved();
    void anotherLayoutOpensWithThePagesDisabled();
    void listsThatStopAndWarningsAreShown();
    void pendingStatisticsAreNotLostUnasked_data();
    void pendingStatisticsAreNotLostUnasked();
    void deletedSaveIsWrittenAgainNotReloaded_data();
    void deletedSaveIsWrittenAgainNotReloaded();
    void textsNamingFieldsAreNotTakenForThem();
    void shortcutGuards();
    void acceleratorsSwitchPages();
    void namesFromGameFolder();
    void settingsLoadAndReload();
    void dropCases();
    void aboutBox();
    void secondStartRaisesTheFirst();
    void placementArithmetic();
    void screenshots();
    void resizingGrowsTheLists();
    void secondStartWithAFileHandsItOver();
    void strangersAreNeitherAnsweredNorHeard();
    void socketLivesInAPrivateFolder();
    void keysTableListsEveryKey();
    void recentFilesAreKeptAndCleared();
    void lastSettingsComeBackAtStart();
    void changedOnDiskShowsTheBar_data();
    void changedOnDiskShowsTheBar();
    void ownSavesDoNotShowTheBar();
    void undoItemsSayWhatTheyUndo();
    void handOverWaitsForTheDialog();
    void startFileOpensAfterTheFirstPaint();
    void handOverKeepsTheWindowsPlace();
    void menuLettersDoNotClashWithPages();
    void snapshotMenuOpensAtItsButton();
    void damagedSaveIsNotOfferedASave();
    void otherFilesOpenOrSayWhy_data();
    void otherFilesOpenOrSayWhy();
    void gameDataFileIsNamedAsSuch();
    void typedStatisticIsAnUnsavedEdit_data();
    void typedStatisticIsAnUnsavedEdit();
    void twoStartsAtOnceLeaveOneRunning();
    void lockOfADeadCopyIsTakenOver();
    void switchIconsFollowThePalette();
    void commandLineSpeaksTheChosenLanguage_data();
    void commandLineSpeaksTheChosenLanguage();
};

// expectTried lists the resource ids in the order in which the window asks for them until it gives
// up. Both picture rows expect the same two ids, so both pictures are asked for whichever of them
// is broken; the icon rows show that the start goes further only once the pictures are good.
void MainWindowTest::constructionFailures_data()
{
    QTest::addColumn<int>("brokenId");
    QTest::addColumn<bool>("damaged"); // false: missing
    QTest::addColumn<QList<int>>("expectTried");
    QTest::newRow("party picture missing") << int(ResPartyPicture) << false << QList<int>{110, 111};
    QTest::newRow("about picture damaged") << int(ResAboutPicture) << true << QList<int>{110, 111};
    QTest::newRow("false switch icon missing") << int(ResSwitchFalse) << false << QList<int>{110, 111, 30, 46};
    QTest::newRow("about icon damaged") << int(ResAboutIcon) << true << QList<int>{110, 111, 30, 46, 54, 99};
}

void MainWindowTest::constructionFailures()
{
    QFETCH(int, brokenId);
    QFETCH(bool, damaged);
    QFETCH(QList<int>, expectTried);
    QList<int> tried;
    MainWindow::Options options = Window::defaults();
    // Takes the place of the packed resources. It notes each id, passes the others on to
    // loadPackedResource unchanged, and for the broken one either reports that it is missing or
    // hands out bytes that do not decode. That separates a failed load from a failed picture, and
    // both must end in the same error.
    options.resources = [&](int id, std::vector<uint8_t>& bytes) {
        tried << id;
        if (id != brokenId)
            return loadPackedResource(id, bytes);
        if (!damaged)
            return false;
        // The loader reports success here, so the failure has to be noticed when the bytes are
        // turned into a picture and not by the loader's return value.
        bytes.assign(200, 0x42); // not a picture
        return true;
    };
    TestUiHost host;
    MainWindow w(host, options);
    QVERIFY(w.initFailed());
    // One message is expected in each row, however many resources were asked for, so a failed
    // start does not pile up errors.
    QCOMPARE(host.errors, QStringList{QStringLiteral("Initialization error. ")});
    QCOMPARE(tried, expectTried);
    // The start may call this without looking at initFailed() first: a window whose construction
    // failed stays hidden.
    w.showAtStart();
    QVERIFY(!w.isVisible());
}

// The state before a save is opened: Open, Exit and the list's view items work, the commands that
// need a document are off, and the pages are there with their controls disabled.
void MainWindowTest::noFileState()
{
    Window win;
    MainWindow& w = win.w;
    QVERIFY(!w.initFailed());
    QVERIFY(win.host.errors.isEmpty());
    QVERIFY(w.windowTitle().startsWith(QStringLiteral("Quarlo - ")));
    QVERIFY(child<QAction>(&w, "MnOpen")->isEnabled());
    QVERIFY(!child<QAction>(&w, "MnSave")->isEnabled());
    QVERIFY(!child<QAction>(&w, "MnSaveAs")->isEnabled());
    QVERIFY(!child<QAction>(&w, "MnClose")->isEnabled());
    QVERIFY(child<QAction>(&w, "MnExit")->isEnabled());
    // Whether a menu stands in the menu bar is a property of its menuAction(). The menu's own
    // isVisible() only tells whether it is popped up at the moment, so it would be false here in
    // any case.
    QVERIFY(!child<QMenu>(&w, "MnSystem")->menuAction()->isVisible());
    QVERIFY(child<QAction>(&w, "MnAllItems")->isEnabled());
    QVERIFY(child<QAction>(&w, "MnHideUnnamed")->isEnabled());
    QCOMPARE(child<QTabWidget>(&w, "SelectPage")->currentIndex(), 0);
    PartyPage* p = child<PartyPage>(&w, "PartySheet");
    const QList<QWidget*> controls{child<QComboBox>(p, "SelectBox"), child<KeyEdit>(p, "GoldEdit"), child<QPushButton>(p, "GoldSet"), child<ReportView>(p, "ItemList"), child<QComboBox>(p, "ItemBox"),
                                                       child<QPushButton>(p, "AddItem"), child<QPushButton>(p, "SetItem"), child<ReportView>(&w, "ActorList"),
                                                       child<QComboBox>(&w, "BoxWeapon"), child<QPushButton>(&w, "SwGoto"),
                                                       child<KeyEdit>(&w, "GotoEdit")};
    for (QWidget* c : controls)
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
    // The statistics list is disabled yet keeps its ten captions, rows 0 to 9, without a save. The
    // item list differs: it has no rows once a save is closed.
    QCOMPARE(child<ReportView>(&w, "ActorList")->rowCount(), 10);
    QCOMPARE(child<ReportView>(&w, "ActorList")->textAt(9, 0), QStringLiteral("Intelligence Plus"));
    QCOMPARE(child<QComboBox>(&w, "BoxArmor1")->count(), 10);
    // the designed size, with the status bar below it, is the default; the smallest is what
    // the layouts need, here no more than that
    const QSize designed(579, 389 + w.menuBar()->sizeHint().height() + w.statusBar()->sizeHint().height());
    // expandedTo() takes the larger value for width and for height separately. With a small font
    // the result is the designed 579 pixels of width; with a font that needs more room the
    // layout's minimum wins, and the check still holds.
    QCOMPARE(w.size(), designed.expandedTo(w.minimumSizeHint()));
    QVERIFY(w.minimumSize().width() <= w.width() && w.minimumSize().height() <= w.height());
    QVERIFY(!child<SnapshotWindow>(&w, "SnapWindow")->isVisible());
}

void MainWindowTest::openShowsTheSaveAndReloadDropsEdits()
{
    TempDir dir;
    const QString path = copyFixture(dir, QStringLiteral("xp_basic.rxdata"));
    Window win;
    MainWindow& w = win.w;
    win.open(path);
    QVERIFY2(win.host.errors.isEmpty(), qPrintable(win.host.errors.join('|')));
    // Qt shows the [*] as a star while the window is marked as modified. windowTitle() returns the
    // text as it was set, so the placeholder itself belongs in the expected string whether or not
    // there are edits.
    QCOMPARE(w.windowTitle(), w.titleBase() + QStringLiteral(" / xp_basic.rxdata[*]"));
    QVERIFY(child<QAction>(&w, "MnSave")->isEnabled());
    QVERIFY(child<QMenu>(&w, "MnSystem")->menuAction()->isVisible());
    PartyPage* p = child<PartyPage>(&w, "PartySheet");
    QCOMPARE(child<KeyEdit>(p, "GoldEdit")->text(), QStringLiteral("100"));
    QCOMPARE(child<ReportView>(p, "ItemList")->rowCount(), 3);
    QVERIFY(child<ReportView>(p, "ItemList")->isEnabled());
    QCOMPARE(w.openSaveDialog().initialDir, QFileInfo(path).absolutePath());

    // an edit, then F5 and Discard: the file is read again and the edit is gone
    child<KeyEdit>(p, "GoldEdit")->setText(QStringLiteral("4321"));
    // The click writes 4321 to the document in memory only. The file still holds 100, and that
    // difference is what lets the reload below be told from an edit that was merely kept.
    child<QPushButton>(p, "GoldSet")->click();
    QCOMPARE(w.document().readFixnum(w.document().position(PosGold)), 4321);
    child<KeyEdit>(&w, "FindEdit")->setText(QStringLiteral("door"));
    win.host.saveAnswers << SaveChoice::Discard;
    // The key is sent to the list and not to the window, as it would arrive from a user working
    // there. The window has to pick it up from a child that has the focus.
    QTest::keyClick(child<ReportView>(p, "ItemList"), Qt::Key_F5);
    QCOMPARE(win.host.saveQuestions.size(), 1);
    QCOMPARE(w.document().readFixnum(w.document().position(PosGold)), 100);
    QCOMPARE(child<KeyEdit>(p, "GoldEdit")->text(), QStringLiteral("100"));
    // A reload drops the edits but not the user's place: the search text typed before it is held
    // in the memo, which is still marked as pending afterwards.
    QCOMPARE(w.memo().findText, QStringLiteral("door"));
    QVERIFY(w.memo().pending);

    // No answer is queued for this close. The reload left nothing unsaved, so the window must
    // close the save without asking.
    child<QAction>(&w, "MnClose")->trigger();
    QVERIFY(!w.document().loaded());
    QCOMPARE(w.windowTitle(), w.titleBase());
    QVERIFY(w.openSaveDialog().fileName.isEmpty());
    QVERIFY(!child<QMenu>(&w, "MnSystem")->menuAction()->isVisible());
    QCOMPARE(child<ReportView>(p, "ItemList")->rowCount(), 0);
    QTest::keyClick(p, Qt::Key_F5); // no save open: nothing
    QVERIFY(!w.document().loaded());
}

void MainWindowTest::pendingStatisticsAreNotLostUnasked_data()
{
    addAnswerRows({"change", "discard", "cancel"});
}

// A statistic set on the Player page shows in its list before Change writes it: Save and
// Close ask about it rather than dropping it.
void MainWindowTest::pendingStatisticsAreNotLostUnasked()
{
    // The rows are the three buttons of the question: 0 writes the pending value, 1 drops it and 2
    // calls off what was asked for.
    QFETCH(int, answer);
    TempDir dir;
    const QString path = copyFixture(dir, QStringLiteral("xp_basic.rxdata"));
    Window win;
    MainWindow& w = win.w;
    win.open(path);
    child<QTabWidget>(&w, "SelectPage")->setCurrentIndex(1);
    child<ReportView>(&w, "ActorList")->selectRow(2);
    // Moving the slider changes the value shown for row 2 of the list but not the document. The
    // Change button becoming enabled is the sign that a value is waiting to be written.
    child<QSlider>(&w, "AdjustBar")->setValue(700);
    QVERIFY(child<QPushButton>(&w, "Change")->isEnabled());

    win.host.choiceAnswers << answer;
    child<QAction>(&w, "MnSave")->trigger();
    QCOMPARE(win.host.questions.size(), 1);
    QVERIFY2(win.host.questions.front().contains(QStringLiteral("not yet written")), qPrintable(win.host.questions.front()));
    SaveDocument onDisk;
    QCOMPARE(onDisk.open(path.toStdString()).message(), std::string());
    // Only the first answer puts 700 into the document before the save. Discard saves the file
    // with its old 612, and Cancel leaves the file alone, so 612 is expected for both.
    QCOMPARE(onDisk.readFixnum(onDisk.position(statIndexField(2))), answer == 0 ? 700 : 612);
    // A save in place leaves a backup behind, so the backup's existence tells whether a save took
    // place. Discard drops the statistic but still saves; Cancel stops both.
    QCOMPARE(std::filesystem::exists(dir.file("xp_basic.rxbak")), answer != 2); // Cancel stops the save
    QCOMPARE(child<QPushButton>(&w, "Change")->isEnabled(), answer == 2);
    if (answer == 2) {
        // closing asks the same, and Cancel keeps the window and its value
        win.host.choiceAnswers << 2;
        QVERIFY(!w.close());
        QCOMPARE(win.host.questions.size(), 2);
        QVERIFY(child<QPushButton>(&w, "Change")->isEnabled());
    }
}

void MainWindowTest::deletedSaveIsWrittenAgainNotReloaded_data()
{
    addAnswerRows({"save", "save as", "cancel"});
}

// The save was deleted while open: nothing can be reloaded, so the edits are never dropped.
void MainWindowTest::deletedSaveIsWrittenAgainNotReloaded()
{
    QFETCH(int, answer);
    TempDir dir;
    const QString path = copyFixture(dir, QStringLiteral("xp_basic.rxdata"));
    Window win;
    MainWindow& w = win.w;
    win.openWithGold(path, QStringLiteral("777"));
    // Taken away behind the window's back, after the edit and before the save. The only copy of
    // the edited game is now the one in memory.
    std::filesystem::remove(path.toStdString());

    const auto copy = dir.file("copy.rxdata");
    // Queued in each row, but only "save as" leads to a file dialog that takes it. In the other
    // two rows it stays unused and does no harm.
    win.host.answers << QString::fromStdString(copy.string());
    win.host.choiceAnswers << answer;
    child<QAction>(&w, "MnSave")->trigger();
    QCOMPARE(win.host.questions.size(), 1);
    QVERIFY2(win.host.questions.front().contains(QStringLiteral("is no longer on disk")), qPrintable(win.host.questions.front()));
    QVERIFY2(win.host.errors.isEmpty(), qPrintable(win.host.errors.join('|')));
    QVERIFY(w.document().loaded());
    QCOMPARE(child<KeyEdit>(&w, "GoldEdit")->text(), QStringLiteral("777"));
    // The file expected to hold the edit: the old path for "save", the copy for "save as", and
    // none for "cancel". In the last case the edit must still be in the window and marked as
    // unsaved.
    const auto written = answer == 0 ? std::optional(path.toStdString()) : answer == 1 ? std::optional(copy.string()) : std::nullopt;
    QCOMPARE(std::filesystem::exists(path.toStdString()), answer == 0);
    QCOMPARE(w.isWindowModified(), answer == 2);
    if (written) {
        SaveDocument onDisk;
        QCOMPARE(onDisk.open(*written).message(), std::string());
        QCOMPARE(onDisk.readFixnum(onDisk.position(PosGold)), 777);
    }
}

// Three oddities in one save, each told in its own place: the item list and the skill list stop
// early and get a note under the list, while the swapped order of two objects becomes a warning in
// the status bar.
void MainWindowTest::listsThatStopAndWarningsAreShown()
{
    TempDir dir;
    const auto save = dir.file("odd.rxdata");
    std::string said;
    // items and skills that stop early, and the party's object before the actors'
    QVERIFY2(rubyRewrite(fixturePath("xp_basic.rxdata"), save,
                         "set(find(d, 'Game_Party'), 'items', {1 => 2, 5 => nil}); set(actors(d).first, 'skills', [1, nil]);"
                         "i = d.index(find(d, 'Game_Actors')); j = d.index(find(d, 'Game_Party')); d[i], d[j] = d[j], d[i]",
                         &said),
             said.c_str());
    Window win;
    MainWindow& w = win.w;
    win.open(QString::fromStdString(save.string()));
    QVERIFY2(win.host.errors.isEmpty(), qPrintable(win.host.errors.join('|')));
    QVERIFY2(w.statusBar()->currentMessage().contains(QStringLiteral("holds Game_Actors after Game_Party")),
             qPrintable(w.statusBar()->currentMessage()));
    // the status line moves on; the file's own field keeps the warning
    auto* fileStatus = child<QLabel>(&w, "StatusFile");
    // The count is 1 and not 3: only the order of the objects is a warning about the file. The two
    // lists that stop are told by the notes on their pages.
    QVERIFY2(fileStatus->text().endsWith(QStringLiteral(", 1 warning")), qPrintable(fileStatus->text()));
    QVERIFY(fileStatus->toolTip().contains(QStringLiteral("holds Game_Actors after Game_Party")));
    auto* pages = child<QTabWidget>(&w, "SelectPage");
    pages->setCurrentIndex(0);
    child<QComboBox>(&w, "SelectBox")->setCurrentIndex(2);
    auto* itemsEnd = child<QLabel>(&w, "InventoryEnd");
    QVERIFY(itemsEnd->isVisible());
    // The items were rewritten as 1 => 2, 5 => nil. The first pair is read; the second has an
    // amount that is no whole number, so the message names pair 2 of 2.
    QCOMPARE(itemsEnd->text(), QStringLiteral("The list stops at pair 2 of 2: its amount is nil, not a whole number."));
    // the note takes room from the list, not from what lies below it
    QTRY_VERIFY(child<ReportView>(&w, "ItemList")->geometry().bottom() < itemsEnd->geometry().top());
    // The note belongs to the list being shown. Another kind of thing is chosen here, whose list
    // was not altered, so the note must go again and not linger from the items.
    child<QComboBox>(&w, "SelectBox")->setCurrentIndex(1);
    QVERIFY(!itemsEnd->isVisible());
    pages->setCurrentIndex(1);
    auto* skillsEnd = child<QLabel>(&w, "SkillsEnd");
    QVERIFY(skillsEnd->isVisible());
    QCOMPARE(skillsEnd->text(), QStringLiteral("The list stops at skill 2 of 2: it is nil, not a whole number."));
    QTRY_VERIFY(child<ReportView>(&w, "SkillList")->geometry().bottom() < skillsEnd->geometry().top());
    // Together with the check above this pins the note between the list and the box below it, so
    // room is made by shrinking the list and not by covering the controls that follow.
    QVERIFY(skillsEnd->geometry().bottom() < child<QComboBox>(&w, "SkillBox")->geometry().top());
}

// A whole save without the pages' classes opens quietly: the pages stay empty and disabled on
// every tab, the status bar says why, and nothing reads or writes their 0 positions.
void MainWindowTest::anotherLayoutOpensWithThePagesDisabled()
{
    TempDir dir;
    const QString good = copyFixture(dir, QStringLiteral("xp_basic.rxdata"));
    const auto other = dir.file("Save01.rvdata2");
    writeFile(other, makeOtherLayoutSave().data);
    Window win;
    MainWindow& w = win.w;
    // A normal save is opened first so that the pages are filled and enabled. The second open then
    // has to empty and disable them, which a freshly made window would not show.
    win.open(good);
    win.open(QString::fromStdString(other.string()));
    const FileDialogRequest& asked = win.host.asked.last();
    QVERIFY2(asked.filter.contains(QStringLiteral("*.rvdata2")), qPrintable(asked.filter));
    QVERIFY2(asked.filter.endsWith(QStringLiteral("|All files (*)|*")), qPrintable(asked.filter));

    QVERIFY2(win.host.errors.isEmpty(), qPrintable(win.host.errors.join('|')));
    QVERIFY(w.document().loaded());
    QVERIFY(!w.document().hasPageFields());
    QCOMPARE(w.windowTitle(), w.titleBase() + QStringLiteral(" / Save01.rvdata2[*]"));
    QVERIFY(w.statusBar()->currentMessage().endsWith(
        QStringLiteral("The save has no Game_System object, so only the Objects page can show it.")));
    QVERIFY(child<QAction>(&w, "MnSave")->isEnabled());
    QVERIFY(!child<QMenu>(&w, "MnSystem")->menuAction()->isVisible());
    auto* pages = child<QTabWidget>(&w, "SelectPage");
    // Each page is brought to the front as well as looked at, because showing a page is what makes
    // it fill itself. The check for errors after the loop would notice a page that tried to read
    // fields this save does not have.
    for (int page = 0; page < 4; ++page) {
        pages->setCurrentIndex(page);
        QVERIFY2(!pages->widget(page)->isEnabled(), qPrintable(pages->widget(page)->objectName()));
    }
    QVERIFY2(win.host.errors.isEmpty(), qPrintable(win.host.errors.join('|')));
    QCOMPARE(child<ReportView>(&w, "ItemList")->rowCount(), 0);
    QVERIFY(!child<KeyEdit>(&w, "GoldEdit")->isEnabled());
    // Visiting the pages must not write anything either: a save that cannot be shown there has to
    // stay exactly as it was opened.
    QVERIFY(!w.document().modified());

    // a save with the pages' fields enables them again
    win.open(good);
    // Nothing is rebuilt in between: the same page widgets that were disabled for the other layout
    // have to come back to life with the next save.
    QVERIFY(pages->widget(0)->isEnabled());
    pages->setCurrentIndex(0);
    QCOMPARE(child<KeyEdit>(&w, "GoldEdit")->text(), QStringLiteral("100"));
    QVERIFY(win.host.errors.isEmpty());
}

void MainWindowTest::rejectedOpenLeavesNoFileOpen()
{
    TempDir dir;
    const QString good = copyFixture(dir, QStringLiteral("vx_basic.rvdata"));
    // The letter x is 0x78, which is why the message checked below quotes 78 78 78 as the first
    // bytes.
    writeFile(dir.file("bad.rvdata"), std::vector<uint8_t>(9000, 'x'));
    Window win;
    win.open(good);
    QVERIFY(win.w.document().loaded());
    win.open(QString::fromStdString(dir.file("bad.rvdata").string()));
    QCOMPARE(win.host.errors.size(), 1);
    QVERIFY2(win.host.errors.front().startsWith(QStringLiteral("Incorrect data. \"")), qPrintable(win.host.errors.front()));
    QVERIFY(win.host.errors.front().endsWith(QStringLiteral("bad.rvdata\" does not begin as a Ruby Marshal 4.8 dump: its first bytes are 78 78 78. ")));
    // The save that was open before is gone as well. A file that turns out not to be a save leaves
    // the window empty, not showing the earlier game under a failed open.
    QVERIFY(!win.w.document().loaded());
    QCOMPARE(win.w.windowTitle(), win.w.titleBase());
    QVERIFY(!child<QAction>(&win.w, "MnSave")->isEnabled());
    QCOMPARE(child<ReportView>(&win.w, "ItemList")->rowCount(), 0);

    // cancelling the dialog leaves an open save as it was
    win.open(good);
    // An empty answer stands for a cancelled file dialog. Cancelling comes before anything is
    // closed, so here, unlike after the refused file above, the open save stays.
    win.host.answers << std::nullopt;
    child<QAction>(&win.w, "MnOpen")->trigger();
    QVERIFY(win.w.document().loaded());
}

void MainWindowTest::saveInPlaceKeepsABackup()
{
    TempDir dir;
    const QString path = copyFixture(dir, QStringLiteral("xp_basic.rxdata"));
    const auto original = readFile(path.toStdString());
    Window win;
    win.open(path);
    child<KeyEdit>(&win.w, "GoldEdit")->setText(QStringLiteral("777"));
    child<QPushButton>(&win.w, "GoldSet")->click();
    child<QAction>(&win.w, "MnSave")->trigger();
    QVERIFY2(win.host.errors.isEmpty(), qPrintable(win.host.errors.join('|')));
    // The single file dialog is the one that opened the save. Saving in place must not ask for a
    // name.
    QVERIFY(win.host.asked.size() == 1);
    // The backup holds the bytes from before the save, not a second copy of the new ones.
    QCOMPARE(readFile(dir.file("xp_basic.rxbak")), original);
    SaveDocument again;
    QCOMPARE(again.open(path.toStdString()).message(), std::string());
    QCOMPARE(again.readFixnum(again.position(PosGold)), 777);
    // the status bar tells the size written, which the longer number changed
    const auto written = static_cast<qlonglong>(readFile(path.toStdString()).size());
    // Marshal stores 100 in a single byte but 777 as a length byte and two more, so the file
    // grows. Without this check the status text below could be right by showing the old size.
    QVERIFY(written != static_cast<qlonglong>(original.size()));
    QCOMPARE(child<QLabel>(&win.w, "StatusFile")->text(), QStringLiteral("RPGXP, %1 bytes").arg(QLocale().toString(written)));
}

void MainWindowTest::saveOfABackupBecomesSaveAs()
{
    TempDir dir;
    const QString backup = copyFixture(dir, QStringLiteral("vx_basic.rvdata"), QStringLiteral("game.rvbak"));
    // The data file is deliberately given the contents of another game. Its bytes then differ from
    // those of the backup that is opened, so the comparisons at the end show which contents went
    // to which name.
    const QString data = copyFixture(dir, QStringLiteral("xp_basic.rxdata"), QStringLiteral("game.rvdata"));
    const auto before = readFile(data.toStdString());
    Window win;
    win.open(backup);
    win.host.answers << data;
    child<QAction>(&win.w, "MnSave")->trigger();
    // One dialog for opening and one for saving. A backup is not saved over under its own name, so
    // plain Save has to ask where to write.
    QCOMPARE(win.host.asked.size(), 2);
    const FileDialogRequest request = win.host.asked.at(1);
    QVERIFY(request.save);
    // The proposed name is the opened one with the backup's ending turned back into the data
    // file's: game.rvbak gives game.rvdata in the same folder.
    QCOMPARE(request.fileName, QString::fromStdString(dir.file("game.rvdata").string()));
    QCOMPARE(request.filter, QStringLiteral("RPGVX Data (*.rvdata)|*.rvdata"));
    QCOMPARE(request.defaultSuffix, QStringLiteral("rvdata"));
    // the existing game.rvdata went to the backup that was opened, then was replaced
    QCOMPARE(readFile(backup.toStdString()), before);
    QCOMPARE(readFile(data.toStdString()), readFile(fixturePath("vx_basic.rvdata")));
}

void MainWindowTest::saveAsMovesTheWindowToTheCopy()
{
    TempDir dir;
    const QString path = copyFixture(dir, QStringLiteral("xp_basic.rxdata"));
    const QString copy = QString::fromStdString(dir.file("copy.rxdata").string());
    Window win;
    win.open(path);
    child<KeyEdit>(&win.w, "GoldEdit")->setText(QStringLiteral("55555"));
    child<QPushButton>(&win.w, "GoldSet")->click();
    QVERIFY(win.w.isWindowModified());
    win.host.answers << copy;
    child<QAction>(&win.w, "MnSaveAs")->trigger();
    QVERIFY(QFileInfo::exists(copy));
    // Nothing stood under the new name, so there was nothing to back up. The backup checked at the
    // end of the test comes from the second save, which does replace a file.
    QVERIFY(!QFileInfo::exists(QString::fromStdString(dir.file("copy.rxbak").string())));
    QCOMPARE(win.w.windowTitle(), win.w.titleBase() + QStringLiteral(" / copy.rxdata[*]"));
    QVERIFY(!win.w.isWindowModified());
    QCOMPARE(readFile(path.toStdString()), readFile(fixturePath("xp_basic.rxdata")));

    // the next Save and F5 work on the copy; the opened file stays as it was
    child<KeyEdit>(&win.w, "GoldEdit")->setText(QStringLiteral("66"));
    child<QPushButton>(&win.w, "GoldSet")->click();
    child<QAction>(&win.w, "MnSave")->trigger();
    // The edit has just been saved, so the reload asks nothing. Reading 66 shows that it read the
    // copy; the file opened at first still holds its old gold.
    QTest::keyClick(child<ReportView>(&win.w, "ItemList"), Qt::Key_F5);
    QCOMPARE(child<KeyEdit>(&win.w, "GoldEdit")->text(), QStringLiteral("66"));
    QCOMPARE(readFile(path.toStdString()), readFile(fixturePath("xp_basic.rxdata")));
    QVERIFY(QFileInfo::exists(QString::fromStdString(dir.file("copy.rxbak").string())));
    QVERIFY(win.host.errors.isEmpty());
    QVERIFY(win.host.saveQuestions.isEmpty());
}

void MainWindowTest::unsavedEditsAreAskedAbout_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("answer");
    // Five ways and three answers make fifteen rows, named like "drop, cancel". The way is a plain
    // word, and the test turns it into the matching action.
    for (const char* way : {"close", "open", "reload", "drop", "exit"}) {
        QTest::addRow("%s, save", way) << QString::fromLatin1(way) << int(SaveChoice::Save);
        QTest::addRow("%s, discard", way) << QString::fromLatin1(way) << int(SaveChoice::Discard);
        QTest::addRow("%s, cancel", way) << QString::fromLatin1(way) << int(SaveChoice::Cancel);
    }
}

// Every way that would drop unsaved edits asks first; Save writes them, Discard drops them,
// Cancel keeps everything as it was.
void MainWindowTest::unsavedEditsAreAskedAbout()
{
    QFETCH(QString, way);
    QFETCH(int, answer);
    TempDir dir;
    const QString path = copyFixture(dir, QStringLiteral("xp_basic.rxdata"));
    const QString other = copyFixture(dir, QStringLiteral("vx_basic.rvdata"));
    const auto original = readFile(path.toStdString());
    Window win;
    MainWindow& w = win.w;
    win.open(path);
    QVERIFY(!w.isWindowModified());
    child<QAction>(&w, "MnClose")->trigger(); // nothing to ask about yet
    QVERIFY(win.host.saveQuestions.isEmpty());
    win.open(path);
    child<KeyEdit>(&w, "GoldEdit")->setText(QStringLiteral("4242"));
    child<QPushButton>(&w, "GoldSet")->click();
    QVERIFY(w.isWindowModified());

    // Queued before any of the five ways is taken, since each of them asks while it runs.
    win.host.saveAnswers << SaveChoice(answer);
    if (way == QStringLiteral("close")) {
        child<QAction>(&w, "MnClose")->trigger();
    } else if (way == QStringLiteral("open")) {
        win.host.answers << other;
        child<QAction>(&w, "MnOpen")->trigger();
    } else if (way == QStringLiteral("reload")) {
        QTest::keyClick(child<ReportView>(&w, "ItemList"), Qt::Key_F5);
    } else if (way == QStringLiteral("drop")) {
        // A dropped file and one handed over by another start come in through this call; the drag
        // events themselves are covered by the tests of dropping.
        w.openFromOutside(other);
    } else {
        // The remaining way is "exit". close() returns only after the question was answered, so
        // the window's visibility can be checked straight away.
        w.close();
    }
    // Exactly one question, naming the save that would be lost and not the file that is about to
    // be opened.
    QCOMPARE(win.host.saveQuestions, QStringList{QStringLiteral("xp_basic.rxdata")});
    const bool cancelled = SaveChoice(answer) == SaveChoice::Cancel;
    const bool saved = SaveChoice(answer) == SaveChoice::Save;
    // Compares two truths: the file on disk differs from the original exactly when the answer was
    // Save. Discard and Cancel must both leave it byte for byte the same.
    QCOMPARE(readFile(path.toStdString()) != original, saved);
    if (cancelled) {
        QVERIFY(w.isVisible());
        QVERIFY(w.isWindowModified());
        QCOMPARE(w.document().readFixnum(w.document().position(PosGold)), 4242);
    } else {
        QVERIFY(!w.isWindowModified());
        // Reads as "if the way was exit, the window is gone". For the other ways the first half is
        // true and the window may stay open.
        QVERIFY(way != QStringLiteral("exit") || !w.isVisible());
    }
    if (saved)
        QCOMPARE(readFile(dir.file("xp_basic.rxbak")), original);
    QVERIFY2(win.host.errors.isEmpty(), qPrintable(win.host.errors.join('|')));
}

void MainWindowTest::filesDroppedOnTextBoxesAreOpened()
{
    TempDir dir;
    const QString first = copyFixture(dir, QStringLiteral("xp_basic.rxdata"));
    const QString second = copyFixture(dir, QStringLiteral("vx_basic.rvdata"));
    Window win;
    MainWindow& w = win.w;
    win.open(first);
    // A line edit takes dropped links as text of its own accord. Without special care a save
    // dropped on one of these boxes would leave its address in the box and open nothing.
    QLineEdit* boxes[] = {child<KeyEdit>(&w, "GoldEdit"), child<KeyEdit>(&w, "FindEdit"), child<KeyEdit>(&w, "GotoEdit")};
    // The names alternate and start with the save that is not open yet, so each of the three drops
    // has to change the title. A drop that did nothing would leave the previous name there.
    const QString files[] = {second, first, second};
    for (int i = 0; i < 3; ++i) {
        QLineEdit* box = boxes[i];
        const QString before = box->text();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(files[i])});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
        // A platform sends the drop only to a target that accepted the drag, so an ignored enter
        // event would mean that the user cannot drop here at all.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &drop);
        QVERIFY2(w.windowTitle().contains(QFileInfo(files[i]).fileName()), qPrintable(w.windowTitle()));
        // The file must be opened instead of typed: neither a link nor the folder's path may end
        // up in the box.
        QVERIFY2(!box->text().contains(QStringLiteral("file:")) && !box->text().contains(dir.path().c_str()),
                 qPrintable(box->text()));
    }
    QVERIFY(win.host.errors.isEmpty());
}

void MainWindowTest::changedOnDiskIsAskedAbout_data()
{
    addAnswerRows({"overwrite", "reload", "cancel"});
}

// The game saved to the file while it was open here: Save asks before overwriting that.
void MainWindowTest::changedOnDiskIsAskedAbout()
{
    QFETCH(int, answer);
    TempDir dir;
    const QString path = copyFixture(dir, QStringLiteral("xp_basic.rxdata"));
    Window win;
    MainWindow& w = win.w;
    win.openWithGold(path, QStringLiteral("777"));
    // This save holds 250 gold. The box can then show only three telling values: 100 as opened,
    // 777 as typed here, 250 as written by the game.
    const auto newer = readFile(fixturePath("xp_reordered.rxdata"));
    writeFile(path.toStdString(), newer);

    win.host.choiceAnswers << answer;
    child<QAction>(&w, "MnSave")->trigger();
    QCOMPARE(win.host.questions.size(), 1);
    QVERIFY(win.host.questions.front().contains(QStringLiteral("changed on disk")));
    SaveDocument onDisk;
    QCOMPARE(onDisk.open(path.toStdString()).message(), std::string());
    if (answer == 0) {
        QCOMPARE(onDisk.readFixnum(onDisk.position(PosGold)), 777);
        // The backup is made from what lies on disk at the moment of saving. The game's newer save
        // survives there, although the window never had it open.
        QCOMPARE(readFile(dir.file("xp_basic.rxbak")), newer);
        QVERIFY(!w.isWindowModified());
        child<QAction>(&w, "MnSave")->trigger(); // the file is as saved now: no second question
        QCOMPARE(win.host.questions.size(), 1);
    } else {
        QCOMPARE(readFile(path.toStdString()), newer);
        QVERIFY(!std::filesystem::exists(dir.file("xp_basic.rxbak")));
        const int64_t shown = child<KeyEdit>(&w, "GoldEdit")->text().toLongLong();
        // Reload shows the game's 250 and drops the edit. Cancel keeps the 777 in the window,
        // still unsaved, with the game's file untouched on disk.
        QCOMPARE(shown, answer == 1 ? int64_t{250} : int64_t{777});
        QCOMPARE(w.isWindowModified(), answer == 2);
    }
    QVERIFY(win.host.errors.isEmpty());
}

void MainWindowTest::changedWhileSavingIsAskedAbout_data()
{
    changedOnDiskIsAskedAbout_data();
}

// The game saves to the file while the window's own save is under way: what the game wrote is
// kept, and the same question is asked; overwriting it then saves after all.
void MainWindowTest::changedWhileSavingIsAskedAbout()
{
    QFETCH(int, answer);
    TempDir dir;
    const QString path = copyFixture(dir, QStringLiteral("xp_basic.rxdata"));
    const auto newer = readFile(fixturePath("xp_reordered.rxdata"));
    bool gameSaved = false;
    MainWindow::Options options = Window::defaults();
    // Called at each file step of a save; returning 0 lets the step go ahead. It waits for the
    // step that renames onto the save itself, which is the last moment at which another program
    // can still get in first. exchange() makes it act once only, so the repeated save after
    // "overwrite" runs undisturbed.
    options.saveFault = [&](FileStep step, const std::filesystem::path& file) {
        if (step == FileStep::Rename && file.filename() == "xp_basic.rxdata" && !std::exchange(gameSaved, true)) {
            // The game's file is written beside the save and then renamed over it. The path thus
            // names a different file from one moment to the next, and a reader never meets a half
            // written one.
            writeFile(dir.file("game.tmp"), newer);
            std::filesystem::rename(dir.file("game.tmp"), file);
        }
        return 0;
    };
    Window win(options);
    MainWindow& w = win.w;
    win.open(path);
    child<KeyEdit>(&w, "GoldEdit")->setText(QStringLiteral("777"));
    child<QPushButton>(&w, "GoldSet")->click();

    win.host.choiceAnswers << answer;
    child<QAction>(&w, "MnSave")->trigger();
    // Shows that the hook was reached. Without it the row could pass or fail for reasons that have
    // nothing to do with a save disturbed half way.
    QVERIFY(gameSaved);
    QCOMPARE(win.host.questions.size(), 1);
    QVERIFY(win.host.questions.front().contains(QStringLiteral("changed on disk")));
    SaveDocument onDisk;
    QCOMPARE(onDisk.open(path.toStdString()).message(), std::string());
    if (answer == 0) {
        QCOMPARE(onDisk.readFixnum(onDisk.position(PosGold)), 777);
        // The backup must hold what the game wrote during the save and not the version the window
        // had opened, or overwriting would lose the newer game for good.
        QCOMPARE(readFile(dir.file("xp_basic.rxbak")), newer);
        QVERIFY(!w.isWindowModified());
    } else {
        QCOMPARE(readFile(path.toStdString()), newer);
        const int64_t shown = child<KeyEdit>(&w, "GoldEdit")->text().toLongLong();
        QCOMPARE(shown, answer == 1 ? int64_t{250} : int64_t{777});
        QCOMPARE(w.isWindowModified(), answer == 2);
    }
    QVERIFY(win.host.errors.isEmpty());
}

// A save refused before anything was replaced offers what can still be done.
void MainWindowTest::refusedSaveOffersWhatCanBeDone()
{
    TempDir dir;
    const QString path = copyFixture(dir, QStringLiteral("xp_basic.rxdata"));
    const auto original = readFile(path.toStdString());
    // A folder under the backup's name cannot be replaced by a file, so making the backup fails
    // while the save itself could still be written. This is the state the first two questions are
    // about.
    std::filesystem::create_directory(dir.file("xp_basic.rxbak"));
    Window win;
    MainWindow& w = win.w;
    win.open(path);
    child<KeyEdit>(&w, "GoldEdit")->setText(QStringLiteral("31"));
    child<QPushButton>(&w, "GoldSet")->click();

    // the backup's place holds a folder: cancel, then save without a backup
    child<QAction>(&w, "MnSave")->trigger();
    // No choice is queued for this first attempt, and the host then answers as if the question had
    // been cancelled: the file is unchanged and the edit is still there for the second attempt.
    QCOMPARE(win.host.questions.size(), 1);
    QVERIFY2(win.host.questions.back().contains(QStringLiteral("xp_basic.rxbak")), qPrintable(win.host.questions.back()));
    QCOMPARE(readFile(path.toStdString()), original);
    win.host.choiceAnswers << 0;
    child<QAction>(&w, "MnSave")->trigger();
    QVERIFY(readFile(path.toStdString()) != original);
    // Saving without a backup means leaving the obstacle alone. The folder is neither removed nor
    // replaced.
    QVERIFY(std::filesystem::is_directory(dir.file("xp_basic.rxbak")));
    QVERIFY(!w.isWindowModified());

    // a read-only file: Save As is offered and writes elsewhere
    std::filesystem::permissions(path.toStdString(), std::filesystem::perms::owner_read);
    // Taken after the first successful save, so it holds the edit to 31. The refused save below
    // must not change even that.
    const auto readOnly = readFile(path.toStdString());
    child<KeyEdit>(&w, "GoldEdit")->setText(QStringLiteral("32"));
    child<QPushButton>(&w, "GoldSet")->click();
    win.host.choiceAnswers << 0;
    win.host.answers << QString::fromStdString(dir.file("copy.rxdata").string());
    child<QAction>(&w, "MnSave")->trigger();
    // Three questions in all: the cancelled one and the accepted one about the backup, and now the
    // one about the read-only file.
    QCOMPARE(win.host.questions.size(), 3);
    QVERIFY2(win.host.questions.back().contains(QStringLiteral("read-only")), qPrintable(win.host.questions.back()));
    QCOMPARE(readFile(path.toStdString()), readOnly);
    QVERIFY(std::filesystem::exists(dir.file("copy.rxdata")));
    // Taking the offered Save As moves the window to the copy, just as choosing Save As from the
    // menu does.
    QCOMPARE(w.windowTitle(), w.titleBase() + QStringLiteral(" / copy.rxdata[*]"));
    QVERIFY(win.host.errors.isEmpty());
}

// Edits on three pages and the menu; undoing half of them and saving leaves exactly the other
// half in the file, as Ruby reads it. Undoing back to the saved state clears the mark.
void MainWindowTest::undoAndRedoAcrossPages()
{
    TempDir dir;
    const QString path = copyFixture(dir, QStringLiteral("xp_basic.rxdata"));
    // The oracle reads the file with Ruby, independently of the program's own reader, and gives it
    // as lines of text. Taken before any edit, it is what the saved file is compared with.
    const OracleResult original = runOracle(path.toStdString());
    QVERIFY(original.ok);
    Window win;
    MainWindow& w = win.w;
    win.open(path);
    QVERIFY(!child<QAction>(&w, "MnUndo")->isEnabled() && !child<QAction>(&w, "MnRedo")->isEnabled());

    child<KeyEdit>(&w, "GoldEdit")->setText(QStringLiteral("70000"));
    child<QPushButton>(&w, "GoldSet")->click();                      // 1: gold
    child<QAction>(&w, "MnSysMenu")->trigger();                              // 2: a flag
    child<QTabWidget>(&w, "SelectPage")->setCurrentIndex(2);
    child<SwitchPage>(&w, "SwitchSheet")->setSwitchValue(3, SwitchValue::False); // 3: switch 3, true before
    child<QTabWidget>(&w, "SelectPage")->setCurrentIndex(0);
    child<QAction>(&w, "MnSysReset")->trigger();                             // 4: the save counter
    QVERIFY(w.isWindowModified());

    // Ctrl+Z takes back the reset of the counter, the menu item below takes back the switch. Edits
    // 1 and 2, the gold and the flag, are what remains for the save.
    QTest::keyClick(child<ReportView>(&w, "ItemList"), Qt::Key_Z, Qt::ControlModifier);
    child<QAction>(&w, "MnUndo")->trigger(); // the counter and the switch are back
    QVERIFY(child<QAction>(&w, "MnRedo")->isEnabled());
    QVERIFY(child<QAction>(&w, "MnSysReset")->isVisible()); // the menu shows the counter again
    child<QAction>(&w, "MnSave")->trigger();
    QVERIFY(!w.isWindowModified());
    const OracleResult saved = runOracle(path.toStdString());
    QVERIFY(saved.ok);
    const LineDiff diff = diffLines(original.lines, saved.lines);
    // One line removed and one added for each surviving edit, and nothing else. A switch or
    // counter not put back exactly, or any stray change in the file, would show up as an extra
    // line.
    QCOMPARE(diff.removed, (std::vector<std::string>{"dump[2].@menu_disabled = false", "dump[8].@gold = 100"}));
    QCOMPARE(diff.added, (std::vector<std::string>{"dump[2].@menu_disabled = true", "dump[8].@gold = 70000"}));

    // redo and undo around the saved state: the mark follows
    QTest::keyClick(child<ReportView>(&w, "ItemList"), Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(w.isWindowModified());
    QTest::keyClick(child<ReportView>(&w, "ItemList"), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!w.isWindowModified());
    // Two more steps lead back to the save as it was opened. Nothing is left to undo, yet the
    // window counts as modified, because the file on disk now holds the gold and the flag.
    child<QAction>(&w, "MnUndo")->trigger();
    child<QAction>(&w, "MnUndo")->trigger();
    QVERIFY(!child<QAction>(&w, "MnUndo")->isEnabled());
    QCOMPARE(child<KeyEdit>(&w, "GoldEdit")->text(), QStringLiteral("100")); // the page shows the image again
    QVERIFY(w.isWindowModified()); // the file holds the saved edits
    QVERIFY2(win.host.errors.isEmpty(), qPrintable(win.host.errors.join('|')));
}

// The status bar says what each command did, in the user's own number format.
void MainWindowTest::statusBarAnswersEveryCommand()
{
    TempDir dir;
    const QString path = copyFixture(dir, QStringLiteral("xp_basic.rxdata"));
    Window win;
    MainWindow& w = win.w;
    auto status = [&] { return w.statusBar()->currentMessage(); };
    // Formats with the same locale the window uses, so the expected texts hold on a machine that
    // groups digits with a comma, a point or a space.
    auto number = [](qlonglong n) { return QLocale().toString(n); };

    win.open(path);
    QCOMPARE(status(), QStringLiteral("Opened xp_basic.rxdata: RPGXP save, %1 bytes.")
                           .arg(number(QFileInfo(path).size())));
    QCOMPARE(child<QLabel>(&w, "StatusFile")->text(), QStringLiteral("RPGXP, %1 bytes").arg(number(QFileInfo(path).size())));
    child<QComboBox>(&w, "SelectBox")->setCurrentIndex(2);
    // The count is taken from the list itself, so the message is checked against what the user can
    // see and not against a number written down here.
    QCOMPARE(status(), QStringLiteral("Items: %1 in the list.").arg(child<ReportView>(&w, "ItemList")->rowCount()));
    child<KeyEdit>(&w, "GoldEdit")->setText(QStringLiteral("50000"));
    child<QPushButton>(&w, "GoldSet")->click();
    QCOMPARE(status(), QStringLiteral("Gold set to %1.").arg(number(50000)));
    // Read before the click, as the offered item may change once it has been added to the list.
    const QString offered = child<QComboBox>(&w, "ItemBox")->currentText();
    child<QPushButton>(&w, "AddItem")->click();
    QCOMPARE(status(), QStringLiteral("Added 1 \u00d7 %1.").arg(offered));
    child<ReportView>(&w, "ItemList")->selectRow(0);
    const QString item = child<ReportView>(&w, "ItemList")->textAt(0, 0);
    child<KeyEdit>(&w, "SetNum")->setText(QStringLiteral("9"));
    child<QPushButton>(&w, "SetItem")->click();
    QCOMPARE(status(), QStringLiteral("%1 set to 9.").arg(item));
    child<QAction>(&w, "MnSysMenu")->trigger();
    QCOMPARE(status(), QStringLiteral("Menu disabled: on."));
    child<QTabWidget>(&w, "SelectPage")->setCurrentIndex(2);
    QCOMPARE(status(), QStringLiteral("%1 switches in the list.").arg(child<ReportView>(&w, "SwitchList")->rowCount()));
    child<SwitchPage>(&w, "SwitchSheet")->setSwitchValue(3, SwitchValue::False);
    QCOMPARE(status(), QStringLiteral("Switch #0003 set to False."));
    child<QAction>(&w, "MnUndo")->trigger();
    QCOMPARE(status(), QStringLiteral("Undone."));
    child<QAction>(&w, "MnSave")->trigger();
    // replace() changes the string it is called on, so it works on a temporary copy and leaves
    // path as it is. The backup keeps the folder and base name and only swaps the ending, .rxdata
    // to .rxbak.
    QCOMPARE(status(), QStringLiteral("Saved %1; the old file is kept as %2.")
                           .arg(path, QString(path).replace(QStringLiteral(".rxdata"), QStringLiteral(".rxbak"))));
    child<QAction>(&w, "MnClose")->trigger();
    QCOMPARE(status(), QStringLiteral("No save is open."));
    QVERIFY(child<QLabel>(&w, "StatusFile")->text().isEmpty());

    // a save cut short says so in the status bar as well as in its message
    const std::vector<uint8_t> whole = readFile(path.toStdString());
    // Dropping the last 40 bytes leaves the beginning readable, so the save still opens, but its
    // last part breaks off before its end.
    writeFile(dir.file("cut.rxdata"), std::vector<uint8_t>(whole.begin(), whole.end() - 40));
    win.open(QString::fromStdString(dir.file("cut.rxdata").string()));
    QVERIFY2(status().endsWith(QStringLiteral("Damaged: it cannot be saved.")), qPrintable(status()));
}

void MainWindowTest::failedSaveKeepsTheEdits()
{
    TempDir dir;
    const QString path = copyFixture(dir, QStringLiteral("xp_basic.rxdata"));
    Window win;
    win.open(path);
    child<KeyEdit>(&win.w, "GoldEdit")->setText(QStringLiteral("31"));
    child<QPushButton>(&win.w, "GoldSet")->click();
    // No file can be created at this place, whatever the account the tests run under, so the write
    // fails even for root.
    win.host.answers << QStringLiteral("/proc/self/nope.rxdata");
    child<QAction>(&win.w, "MnSaveAs")->trigger();
    QCOMPARE(win.host.errors.size(), 1);
    // A failed Save As must leave the window as it was, with the save open and the edit in memory,
    // so that the user can try another place.
    QVERIFY(win.w.document().loaded());
    QCOMPARE(win.w.document().readFixnum(win.w.document().position(PosGold)), 31);
}

void MainWindowTest::gameSystemMenu()
{
    TempDir dir;
    Window win;
    MainWindow& w = win.w;
    // counter 0: no reset item
    win.open(copyFixture(dir, QStringLiteral("xp_edge.rxdata")));
    QVERIFY(!child<QAction>(&w, "MnSysReset")->isVisible());
    QVERIFY(!child<QAction>(&w, "N4")->isVisible());
    QVERIFY(!child<QAction>(&w, "MnSysSave")->isChecked());
    QVERIFY(child<QAction>(&w, "MnSysMenu")->isChecked());

    // counter 300: the reset shortens the image and hides the item
    win.open(copyFixture(dir, QStringLiteral("xp_reordered.rxdata")));
    // The item appears together with its separator line, and only while there is a counter to
    // reset; with the counter at 0 in the save before, both were hidden.
    QVERIFY(child<QAction>(&w, "MnSysReset")->isVisible() && child<QAction>(&w, "MnSysReset")->isEnabled() && child<QAction>(&w, "N4")->isVisible());
    QVERIFY(child<QAction>(&w, "MnSysSave")->isChecked());
    const int32_t size = w.document().image().size();
    const int32_t gold = w.document().position(PosGold);
    child<QAction>(&w, "MnSysReset")->trigger();
    // Marshal writes 300 as a length byte and two more, and 0 as a single byte, so the reset makes
    // the image two bytes shorter. The gold lies behind the counter, so its noted position must
    // move back by the same two bytes, or the next edit would land in the wrong place.
    QCOMPARE(w.document().image().size(), size - 2);
    QCOMPARE(w.document().position(PosGold), gold - 2);
    QVERIFY(!child<QAction>(&w, "MnSysReset")->isVisible());
    // The window locks itself while the image changes length and must be usable again afterwards.
    QVERIFY(!w.uiLocked());

    // toggles are written at once; twice gives the byte back
    const int32_t flag = w.document().position(PosSaveDisabled);
    // true and false are one letter each in the file, T and F, so a toggle replaces a byte in
    // place. That is why the size after both toggles is still the one the reset left.
    child<QAction>(&w, "MnSysSave")->trigger();
    QVERIFY(!child<QAction>(&w, "MnSysSave")->isChecked());
    QCOMPARE(char(w.document().image().bytes()[static_cast<size_t>(flag)]), 'F');
    child<QAction>(&w, "MnSysSave")->trigger();
    QCOMPARE(char(w.document().image().bytes()[static_cast<size_t>(flag)]), 'T');
    QCOMPARE(w.document().image().size(), size - 2);
    QVERIFY(win.host.errors.isEmpty());

    // The reset counts as an unsaved edit, so closing asks. When the save is gone the ticks are
    // cleared too, and the next game does not start with this one's flags.
    win.host.saveAnswers << SaveChoice::Discard;
    child<QAction>(&w, "MnClose")->trigger();
    QVERIFY(!child<QMenu>(&w, "MnSystem")->menuAction()->isVisible());
    QVERIFY(!child<QAction>(&w, "MnSysSave")->isChecked());
}

void MainWindowTest::flagHoldingAnotherValueIsLeftAlone()
{
    // a script left the number 1 in @encounter_disabled
    ByteBuilder save = makeMiniSave();
    const auto at = static_cast<ptrdiff_t>(save.at("PosEncounterDisabled"));
    // Replaces the flag's single letter by two bytes: i marks a whole number, and Marshal stores
    // small positive numbers with 5 added, so 0x06 is 1. The insertion shifts what follows by one
    // byte, and the reader has to cope with that.
    save.data[static_cast<size_t>(at)] = 'i';
    save.data.insert(save.data.begin() + at + 1, 0x06);
    TempDir dir;
    writeFile(dir.file("flag.rxdata"), save.data);
    Window win;
    MainWindow& w = win.w;
    win.open(QString::fromStdString(dir.file("flag.rxdata").string()));
    QVERIFY2(win.host.errors.isEmpty(), qPrintable(win.host.errors.join('|')));
    QVERIFY(child<QAction>(&w, "MnSysBattle")->text().endsWith(QStringLiteral("(holds another value)")));
    QVERIFY(!child<QAction>(&w, "MnSysBattle")->isChecked());
    // Only the flag concerned is labelled. The others in the same menu go on working as plain on
    // and off items.
    QVERIFY(!child<QAction>(&w, "MnSysMenu")->text().contains(QStringLiteral("another")));

    // A copy, not a view: the image is compared with it after the refused command, when a view
    // would only show the image compared with itself.
    const std::vector<uint8_t> before(w.document().image().bytes().begin(), w.document().image().bytes().end());
    child<QAction>(&w, "MnSysBattle")->trigger();
    QCOMPARE(win.host.errors.size(), 1);
    QVERIFY(win.host.errors.front().contains(QStringLiteral("other than true, false or nil")));
    // A checkable item flips its tick by itself when triggered. The write is refused, so the
    // window has to take the tick back, or the menu would show a state that the file does not
    // have.
    QVERIFY(!child<QAction>(&w, "MnSysBattle")->isChecked());
    QVERIFY(w.document().loaded());
    // With both ends given, equal() also compares the lengths, so a byte added or lost is noticed
    // as well as one changed.
    QVERIFY(std::equal(before.begin(), before.end(), w.document().image().bytes().begin(), w.document().image().bytes().end()));
}

void MainWindowTest::damagedSaveOpensButIsNeverSaved()
{
    // cut inside the map, behind every field
    TempDir dir;
    std::vector<uint8_t> bytes = readFile(fixturePath("xp_basic.rxdata"));
    bytes.resize(23000);
    const auto path = dir.file("cut.rxdata");
    writeFile(path, bytes);
    Window win;
    MainWindow& w = win.w;
    win.open(QString::fromStdString(path.string()));
    QVERIFY(w.document().loaded());
    // The damage is reported on opening, but the save stays open for reading. The two further
    // errors counted below come from the two refused attempts to save.
    QCOMPARE(win.host.errors.size(), 1);
    QVERIFY2(win.host.errors.front().startsWith(QStringLiteral(
                 "\"cut.rxdata\" is damaged: dump 11 of the file breaks off at byte 23000 (the data ends early).")),
             qPrintable(win.host.errors.front()));
    QCOMPARE(w.windowTitle(), w.titleBase() + QStringLiteral(" / cut.rxdata[*] [damaged]"));
    // The fields lie before the cut, so their values are still right and can be shown.
    QCOMPARE(child<KeyEdit>(&w, "GoldEdit")->text(), QStringLiteral("100"));

    child<KeyEdit>(&w, "GoldEdit")->setText(QStringLiteral("5"));
    child<QPushButton>(&w, "GoldSet")->click();
    child<QAction>(&w, "MnSave")->trigger();
    // A name is queued in case the window should ask for one. If it did and then wrote the file,
    // the count of entries in the folder at the end would be 2.
    win.host.answers << QString::fromStdString(dir.file("copy.rxdata").string());
    child<QAction>(&w, "MnSaveAs")->trigger();
    // One error from opening, one from Save and one from Save As. Editing the gold in between is
    // allowed and adds none.
    QCOMPARE(win.host.errors.size(), 3);
    QVERIFY(win.host.errors.at(1).contains(QStringLiteral("Saving it is refused")));
    QVERIFY(win.host.errors.at(2).contains(QStringLiteral("Saving it is refused")));
    QCOMPARE(readFile(path), bytes);
    // no copy, backup or temporary file
    QCOMPARE(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
    QVERIFY(w.document().loaded());
}

void MainWindowTest::textsNamingFieldsAreNotTakenForThem()
{
    TempDir dir;
    Window win;
    MainWindow& w = win.w;
    for (const char* name : {"xp_decoy.rxdata", "vx_decoy.rvdata"}) {
        // The expected values come from the ground truth kept with the fixture and not from the
        // program's own reading, so a value taken from a text that merely looks like a field would
        // differ.
        const nlohmann::json truth = groundTruth(name);
        win.open(copyFixture(dir, QString::fromLatin1(name)));
        QVERIFY2(win.host.errors.isEmpty(), qPrintable(win.host.errors.join('|')));
        QCOMPARE(child<KeyEdit>(&w, "GoldEdit")->text(), QString::number(truth["gold"].get<int64_t>()));
        child<QTabWidget>(&w, "SelectPage")->setCurrentIndex(1);
        const QString nameLine = child<QLabel>(&w, "NameLabel")->text();
        QVERIFY2(nameLine.startsWith(QString::fromStdString(truth["actor"]["name"].get<std::string>())), qPrintable(nameLine));
        // Back to the first page, so that the second save is opened under the same conditions as
        // the first.
        child<QTabWidget>(&w, "SelectPage")->setCurrentIndex(0);
    }
}

void MainWindowTest::shortcutGuards()
{
    TempDir dir;
    const QString path = copyFixture(dir, QStringLiteral("vx_basic.rvdata"));
    Window win;
    MainWindow& w = win.w;

    // Outside a text box Ctrl+A means Save As. Without a save there is nothing to write, so no
    // dialog may appear.
    QTest::keyClick(child<PartyPage>(&w, "PartySheet"), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(win.host.asked.isEmpty());

    win.open(path);
    QVERIFY(w.document().loaded());
    // in a text box the clipboard and undo keys are the box's own
    QLineEdit* gold = child<KeyEdit>(&w, "GoldEdit");
    gold->setFocus();
    gold->setText(QStringLiteral("1234"));
    QTest::keyClick(gold, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(gold->selectedText(), QStringLiteral("1234"));
    // Elsewhere in the window Ctrl+C closes the save and Ctrl+X leaves the program. In a text box
    // both must stay copy and cut, or copying a number would throw the game away.
    QTest::keyClick(gold, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1234"));
    QTest::keyClick(gold, Qt::Key_X, Qt::ControlModifier);
    QVERIFY(w.document().loaded() && w.isVisible());
    QTest::keyClick(gold, Qt::Key_End);
    QTest::keyClick(gold, Qt::Key_V, Qt::ControlModifier);
    QVERIFY2(gold->text().contains(QStringLiteral("1234")), qPrintable(gold->text()));
    QTest::keyClick(gold, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(w.document().loaded());
    // The one request counted is the dialog that opened the save. None of the keys pressed in the
    // box got through to the menu.
    QCOMPARE(win.host.asked.size(), 1); // no Save As from Ctrl+A in the box
    QVERIFY(w.isVisible());

    // elsewhere the menu keys act, the Linux ones too
    QTest::keyClick(child<ReportView>(&w, "ItemList"), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(win.host.asked.size(), 2);
    QVERIFY(win.host.asked.last().save);
    // Shift+Ctrl+S has no meaning in a text box, so it reaches the menu even with the focus there.
    // The guard holds back only the keys a text box uses itself.
    QTest::keyClick(gold, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(win.host.asked.size(), 3);
    QVERIFY(win.host.asked.last().save);
    // The text typed into the box was not set, so the save has no edit and closes without a
    // question.
    QTest::keyClick(gold, Qt::Key_W, Qt::ControlModifier);
    QVERIFY(!w.document().loaded());
    win.open(path);
    QTest::keyClick(child<ReportView>(&w, "ItemList"), Qt::Key_C, Qt::ControlModifier);
    QVERIFY(!w.document().loaded());
    // the menus show the Linux keys
    QCOMPARE(child<QAction>(&w, "MnClose")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    QCOMPARE(child<QAction>(&w, "MnExit")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    QCOMPARE(child<QAction>(&w, "MnSaveAs")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    win.open(path);

    // while the window is locked, the File heading blocks Ctrl+O and F5 waits
    const auto asked = win.host.asked.size();
    // Locking is what the window does while it fills its lists. Keys that arrive then must not
    // open, close or reload the save under a fill that is still running.
    w.setUiEnabled(false);
    QTest::keyClick(child<PartyPage>(&w, "PartySheet"), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(win.host.asked.size(), asked);
    child<KeyEdit>(&w, "GoldEdit")->setText(QStringLiteral("9"));
    // Unlocked just for the click, since the button has to write the 9; then locked again for the
    // key. Had F5 read the file again, the edit would be gone and the gold back at its old value.
    w.setUiEnabled(true);
    child<QPushButton>(&w, "GoldSet")->click();
    w.setUiEnabled(false);
    QTest::keyClick(child<PartyPage>(&w, "PartySheet"), Qt::Key_F5);
    QCOMPARE(w.document().readFixnum(w.document().position(PosGold)), 9);
    w.setUiEnabled(true);
    QVERIFY(win.host.errors.isEmpty());
    win.host.saveAnswers << SaveChoice::Discard;
    // The 9 is still unsaved, so leaving asks, and the queued Discard lets the window close.
    QTest::keyClick(child<ReportView>(&w, "ItemList"), Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!w.isVisible());
}

void MainWindowTest::acceleratorsSwitchPages()
{
    Window win;
    MainWindow& w = win.w;
    QTest::keyClick(child<PartyPage>(&w, "PartySheet"), Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(child<QTabWidget>(&w, "SelectPage")->currentIndex(), 1);
    // The view items follow the page in front: the first page offers both, the second only the
    // hiding of unnamed entries, the third neither.
    QVERIFY(!child<QAction>(&w, "MnAllItems")->isEnabled());
    QVERIFY(child<QAction>(&w, "MnHideUnnamed")->isEnabled());
    QTest::keyClick(child<PlayerPage>(&w, "ActorSheet"), Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(child<QTabWidget>(&w, "SelectPage")->currentIndex(), 2);
    QVERIFY(!child<QAction>(&w, "MnHideUnnamed")->isEnabled());
    // a page key while locked waits for the fill to end, then shows and fills the page
    w.setUiEnabled(false);
    QTest::keyClick(child<SwitchPage>(&w, "SwitchSheet"), Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(child<QTabWidget>(&w, "SelectPage")->currentIndex(), 2);
    w.setUiEnabled(true);
    // The page key pressed while locked is carried out after the unlock, through the event loop,
    // so the test polls instead of comparing at once.
    QTRY_COMPARE(child<QTabWidget>(&w, "SelectPage")->currentIndex(), 0);
    QVERIFY(child<QAction>(&w, "MnAllItems")->isEnabled());
    // Esc hides the snapshot window
    child<SnapshotWindow>(&w, "SnapWindow")->show();
    w.activateWindow(); // keys go to the active window
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(child<PartyPage>(&w, "PartySheet"), Qt::Key_Escape);
    QVERIFY(!child<SnapshotWindow>(&w, "SnapWindow")->isVisible());
}

// Settings > Names from Game Folder: the game's own names are written where the user says
// and loaded; a folder that cannot give them writes nothing and keeps the names in use.
void MainWindowTest::namesFromGameFolder()
{
    // The game folders are prepared once and shared; failure() says why when they could not be
    // made, and the test then stops with that reason and not with a puzzling later one.
    const GameFolders& folders = GameFolders::get();
    QVERIFY2(folders.ok(), folders.failure().c_str());
    TempDir dir;
    const QString save = copyFixture(dir, QStringLiteral("xp_basic.rxdata"));
    Window win;
    MainWindow& w = win.w;
    win.open(save);
    const QString before = w.windowTitle();

    // a folder without the data files, as a packed game is
    std::filesystem::create_directories(dir.file("packed"));
    const QString ini = QString::fromStdString(dir.file("names.ini").string());
    // Two dialogs may follow: first the game's folder, then the file to write the names to. Only
    // the first is reached here, as the folder has nothing to offer.
    win.host.answers << QString::fromStdString(dir.file("packed").string()) << ini;
    child<QAction>(&w, "MnNamesFromGame")->trigger();
    QCOMPARE(win.host.errors.size(), 1);
    QVERIFY2(win.host.errors.last().contains(QStringLiteral("System")), qPrintable(win.host.errors.last()));
    QVERIFY(!QFileInfo::exists(ini));
    QCOMPARE(w.windowTitle(), before);
    QCOMPARE(win.host.asked.last().folder, QFileInfo(save).absolutePath()); // starts at the save's folder
    QVERIFY(win.host.asked.last().chooseFolder);
    // Drops the file name that was never asked for. Left in the queue, it would be taken for the
    // game's folder by the next run.
    win.host.answers.clear();

    const nlohmann::json truth = folders.truth("xp");
    const QString title = QString::fromStdString(truth["title"].get<std::string>());
    win.host.answers << QString::fromStdString(folders.folder("xp").string()) << ini;
    child<QAction>(&w, "MnNamesFromGame")->trigger();
    // Still the one error from the packed folder, so the second run added none.
    QCOMPARE(win.host.errors.size(), 1);
    QCOMPARE(win.host.asked.last().fileName, title + QStringLiteral(".ini")); // proposed from the title
    QVERIFY(QFileInfo::exists(ini));
    QVERIFY2(w.windowTitle().startsWith(QStringLiteral("Quarlo - ") + title), qPrintable(w.windowTitle()));
    QCOMPARE(w.statusBar()->currentMessage(),
             QStringLiteral("Names of %1 written to %2 and loaded.").arg(title, ini));
    // the game has names a settings line cannot carry: what was done to them is said
    QCOMPARE(win.host.messages.size(), 1);
    QVERIFY(win.host.messages.last().startsWith(QStringLiteral("Notes on the names read:")));
    // the item list shows the game's own name for an id the save holds
    child<QComboBox>(&w, "SelectBox")->setCurrentIndex(2);
    // The names are compared for the first item the save actually holds, since that is the one
    // shown in row 0 of the list.
    const int64_t firstId = w.document().loaded() ? child<PartyPage>(&w, "PartySheet")->editor().rows().front().id : 0;
    bool compared = false;
    for (const nlohmann::json& entry : truth["items"]) {
        // Each entry is a pair of id and name. Other ids and entries without a name are passed
        // over.
        if (entry[0].get<int64_t>() != firstId || !entry[1].is_string())
            continue;
        QCOMPARE(child<ReportView>(&w, "ItemList")->textAt(0, 0),
                 QString::fromStdString(entry[1].get<std::string>()).trimmed());
        compared = true;
    }
    // Guards the loop above: if no entry had the wanted id, nothing would have been compared and
    // the test would pass without having checked a name.
    QVERIFY(compared);
    shot(&w, QStringLiteral("game-names"));
}

void MainWindowTest::settingsLoadAndReload()
{
    TempDir dir;
    const auto ini = dir.file("game.ini");
    // The spaces around the name are there on purpose; the title checked below has the name
    // without them.
    const std::string text = "[Game]\r\nName =  Test Game  \r\n[Items]\r\n1=Herb\r\n";
    writeFile(ini, std::vector<uint8_t>(text.begin(), text.end()));
    const QString save = copyFixture(dir, QStringLiteral("xp_basic.rxdata"));
    Window win;
    MainWindow& w = win.w;
    QTest::keyClick(child<PartyPage>(&w, "PartySheet"), Qt::Key_F5, Qt::ControlModifier); // no settings file named: nothing
    QVERIFY(win.host.errors.isEmpty());
    win.open(save);
    child<QComboBox>(&w, "SelectBox")->setCurrentIndex(2);
    win.host.answers << QString::fromStdString(ini.string());
    QTest::keyClick(child<PartyPage>(&w, "PartySheet"), Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(w.windowTitle(), QStringLiteral("Quarlo - Test Game / xp_basic.rxdata[*]"));
    QCOMPARE(child<ReportView>(&w, "ItemList")->textAt(0, 0), QStringLiteral("Herb"));
    // The file names no weapons, and the weapon box is left with a single entry.
    QCOMPARE(child<QComboBox>(&w, "BoxWeapon")->count(), 1);

    // Ctrl+F5 reads the file again
    const std::string changed = "[Game]\r\nName=Other\r\n";
    writeFile(ini, std::vector<uint8_t>(changed.begin(), changed.end()));
    QTest::keyClick(child<PartyPage>(&w, "PartySheet"), Qt::Key_F5, Qt::ControlModifier);
    QCOMPARE(w.windowTitle(), QStringLiteral("Quarlo - Other / xp_basic.rxdata[*]"));

    // a failed load keeps everything as it was; a vanished file is told, not swapped for the defaults
    std::filesystem::remove(ini);
    // A folder under the file's name exists but cannot be read as a file, which makes the load
    // fail in a way that differs from the missing file tried next.
    std::filesystem::create_directory(ini);
    QTest::keyClick(child<PartyPage>(&w, "PartySheet"), Qt::Key_F5, Qt::ControlModifier);
    QCOMPARE(win.host.errors.size(), 1);
    QCOMPARE(w.windowTitle(), QStringLiteral("Quarlo - Other / xp_basic.rxdata[*]"));
    std::filesystem::remove(ini);
    QTest::keyClick(child<PartyPage>(&w, "PartySheet"), Qt::Key_F5, Qt::ControlModifier);
    // A second error, so the failure is told each time. The title after it still shows the name
    // from the last good load.
    QCOMPARE(win.host.errors.size(), 2);
    QCOMPARE(win.host.errors.last(), QStringLiteral("Cannot read the settings file \"%1\": No such file or directory. ")
                                         .arg(QString::fromStdString(ini.string())));
    QCOMPARE(w.windowTitle(), QStringLiteral("Quarlo - Other / xp_basic.rxdata[*]"));

    // UTF-16 with CR line ends, under a name that is not ASCII
    const auto utf16 = dir.file("r\xC3\xA9glages.ini");
    // FE FF is the byte order mark of UTF-16 with the high byte first. The loop below writes each
    // character in the same order, for example 00 5B for the opening bracket.
    std::vector<uint8_t> bytes{0xFE, 0xFF};
    for (const QChar c : QStringLiteral("[Game]\rName=\u00C9t\u00E9\r"))
        bytes.insert(bytes.end(), {uint8_t(c.unicode() >> 8), uint8_t(c.unicode() & 0xFF)});
    writeFile(utf16, bytes);
    win.host.answers << QString::fromStdString(utf16.string());
    QTest::keyClick(child<PartyPage>(&w, "PartySheet"), Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(win.host.errors.size(), 2);
    QCOMPARE(w.windowTitle(), QStringLiteral("Quarlo - \u00C9t\u00E9 / xp_basic.rxdata[*]"));
}

void MainWindowTest::dropCases()
{
    TempDir dir;
    const QString first = copyFixture(dir, QStringLiteral("xp_basic.rxdata"), QStringLiteral("first.RXDATA"));
    const QString second = copyFixture(dir, QStringLiteral("vx_basic.rvdata"), QStringLiteral("second.rvdata"));
    const auto ini = dir.file("names.INI");
    const std::string text = "[Game]\r\nName=Dropped\r\n";
    writeFile(ini, std::vector<uint8_t>(text.begin(), text.end()));
    writeFile(dir.file("notes.txt"), {'x'});
    Window win;
    MainWindow& w = win.w;

    // Plays a whole drag with one or more files onto the window itself. The mime data lives until
    // both events were handled, as the events only point to it.
    auto drop = [&](const QStringList& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        data.setUrls(urls);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // as the platform does it: the window takes the drag first, then the drop
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &enter);
        QApplication::sendEvent(&w, &event);
    };
    // a file of another extension is tried as a save, and says why it is none
    drop({QString::fromStdString(dir.file("notes.txt").string())});
    QVERIFY(!w.document().loaded());
    QCOMPARE(win.host.errors.size(), 1);
    // Takes the message out of the list as well as checking it, so the later checks can count from
    // an empty list.
    QVERIFY2(win.host.errors.takeFirst().contains(QStringLiteral("notes.txt")), "the message names the file");
    // Two saves in one drop: the first is opened. Its ending is in capitals, so the ending has to
    // be recognised in either case.
    drop({first, second});
    QVERIFY2(w.document().loaded(), qPrintable(win.host.errors.join('|')));
    QCOMPARE(w.windowTitle(), w.titleBase() + QStringLiteral(" / first.RXDATA[*]"));
    drop({QString::fromStdString(ini.string())});
    // Settings dropped on the window change the names and leave the open save open; the next drop
    // changes the save and leaves the names.
    QCOMPARE(w.windowTitle(), QStringLiteral("Quarlo - Dropped / first.RXDATA[*]"));
    drop({second});
    QCOMPARE(w.windowTitle(), QStringLiteral("Quarlo - Dropped / second.rvdata[*]"));
    QCOMPARE(w.document().variant(), GameVariant::Vx);

    // a rejected drop leaves no save open
    writeFile(dir.file("bad.rxbak"), {});
    drop({QString::fromStdString(dir.file("bad.rxbak").string())});
    QVERIFY(!w.document().loaded());
    // The whole list is compared, which also shows that the drops in between reported nothing.
    QCOMPARE(win.host.errors, QStringList{QStringLiteral("\"bad.rxbak\": File is empty. ")});

    // nothing is taken while the window is locked
    w.setUiEnabled(false);
    // The window stops accepting drops altogether while it is locked, so the user sees during the
    // drag that it will not work.
    QVERIFY(!w.acceptDrops());
    drop({first});
    QVERIFY(!w.document().loaded());
    w.setUiEnabled(true);
}

void MainWindowTest::aboutBox()
{
    Window win;
    QPoint centre;
    QString okText;
    QString aboutShown;
    bool textClear = false;
    // Runs while the dialog exists. The values are noted here and compared afterwards, when the
    // box itself may be gone.
    win.host.onDialog = [&](QDialog* box) {
        centre = box->frameGeometry().center();
        okText = child<QPushButton>(box, "OkButton")->text();
        // the whole text fits its label, and the label stays off the picture
        const QLabel* text = child<QLabel>(box, "AboutText");
        aboutShown = text->text();
        const QWidget* picture = child<QWidget>(box, "AboutPicture");
        // expandedTo() with the wanted size gives the label's own size back only if the label is
        // at least as wide and as high as its text needs.
        textClear = text->size().expandedTo(text->sizeHint()) == text->size() &&
                    !text->geometry().intersects(picture->geometry()) && picture->size() == QSize(280, 140);
    };
    child<QAction>(&win.w, "MnAbout")->trigger();
    QCOMPARE(win.host.dialogs, 1);
    QVERIFY(textClear);
    QCOMPARE(okText, QStringLiteral("OK"));
    // the project's version, as --version and the package give it
    QVERIFY2(aboutShown.startsWith(QStringLiteral("Quarlo %1\n").arg(QString::fromLatin1(QuarloVersion))),
             qPrintable(aboutShown));
    // Halving odd sizes can shift the centre by a pixel in each direction, so up to two pixels in
    // all are allowed.
    QVERIFY((centre - win.w.frameGeometry().center()).manhattanLength() <= 2);
    // The second way to the box: a double click on the picture, sent as the signal the picture
    // gives.
    emit child<PictureBox>(&win.w, "ImgBox")->doubleClicked();
    QCOMPARE(win.host.dialogs, 2);
    QCOMPARE(child<PictureBox>(&win.w, "ImgBox")->toolTip().split('\n').last().size(), 20);
}

void MainWindowTest::secondStartRaisesTheFirst()
{
    // The process id keeps the name apart from that of another test run on the same machine at the
    // same time.
    const QString name = QStringLiteral("quarlo-test-%1").arg(QCoreApplication::applicationPid());
    // a socket file left by a crashed copy does not stop a normal start
    {
        QLocalServer stale;
        QVERIFY(stale.listen(name));
    }
    SingleInstance first(name);
    QVERIFY(first.listen());
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);
    QSignalSpy opened(&first, &SingleInstance::openRequested);

    QVERIFY(runSecondCopy(name, {}, {}));
    // The second copy was started without a file, so it asks the first one to come forward and
    // then ends with exit code 0.
    QTRY_COMPARE(raised.count(), 1);

    // anything but the two requests a start sends goes unanswered and unheard
    const QByteArray unknown[] = {
        "open relative/save.rxdata\n", "open /raw space.rxdata\n", "open /bad%zz.rxdata\n",
        "open /nul%00.rxdata\n", "open /no-line-end.rxdata", "open\n", "raise now\n", "RAISE\n", "\n",
        "open /" + QByteArray(SingleInstance::MaxRequest, 'x') + "\n",
    };
    // The connections are kept open to the end of the test, so an answer that came late to any of
    // them would still be read and counted.
    std::vector<std::unique_ptr<QLocalSocket>> strangers;
    qint64 answered = 0;
    for (const QByteArray& request : unknown) {
        strangers.push_back(std::make_unique<QLocalSocket>());
        QLocalSocket* stranger = strangers.back().get();
        connect(stranger, &QLocalSocket::readyRead, this,
                [&answered, stranger] { answered += stranger->readAll().size(); });
        stranger->connectToServer(name);
        QVERIFY(stranger->waitForConnected(1000));
        stranger->write(request);
    }
    // the one well-formed request among them shows that answers do arrive
    QLocalSocket known;
    connect(&known, &QLocalSocket::readyRead, this, [&answered, &known] { answered += known.readAll().size(); });
    known.connectToServer(name);
    QVERIFY(known.waitForConnected(1000));
    known.write("raise\n");
    QTRY_COMPARE(raised.count(), 2);
    QTest::qWait(100);
    // Three bytes in all, the "ok" and line end sent to the one proper request. A single byte sent
    // to any of the strangers would make the sum larger.
    QCOMPARE(answered, qint64(3));
    // Several of the bad requests look like an order to open a file, so none of them may have come
    // through as one.
    QCOMPARE(opened.count(), 0);
}

void MainWindowTest::placementArithmetic()
{
    // Pins the rounding. The exact middle would be at 49.5 here and at 50 in the line below; the
    // expected places are 50 and 51.
    QCOMPARE(centredPosition(QRect(0, 0, 200, 100), QSize(101, 10)).x(), 50);
    QCOMPARE(centredPosition(QRect(0, 0, 201, 100), QSize(101, 10)).x(), 51);
    QCOMPARE(formatTraceSigned(-1), std::string("0xffffffffffffffff: -1"));
    // The same 64 bits read without a sign: all ones is 2 to the power of 64, less 1. The
    // hexadecimal part is padded to 16 digits, so 300 is written as twelve and a c behind zeros,
    // 0x12c.
    QCOMPARE(formatTraceUnsigned(-1), std::string("0xffffffffffffffff: 18446744073709551615"));
    QCOMPARE(formatTraceSigned(300), std::string("0x000000000000012c: 300"));
}

void MainWindowTest::screenshots()
{
    TempDir dir;
    Window win;
    MainWindow& w = win.w;
    const char* pages[] = {"party", "player", "switch", "variables"};
    for (int i = 0; i < 4; ++i) {
        child<QTabWidget>(&w, "SelectPage")->setCurrentIndex(i);
        shot(&w, QStringLiteral("nofile-%1").arg(QLatin1String(pages[i])));
    }
    // Set before the item is triggered, because the picture can only be taken while the dialog is
    // there.
    win.host.onDialog = [](QDialog* box) { shot(box, QStringLiteral("about")); };
    child<QAction>(&w, "MnAbout")->trigger();
    child<QTabWidget>(&w, "SelectPage")->setCurrentIndex(0);
    win.open(copyFixture(dir, QStringLiteral("vx_mixed.rvdata")));
    child<QComboBox>(&w, "SelectBox")->setCurrentIndex(2);
    for (int i = 0; i < 4; ++i) {
        child<QTabWidget>(&w, "SelectPage")->setCurrentIndex(i);
        shot(&w, QStringLiteral("open-%1").arg(QLatin1String(pages[i])));
    }
    w.resize(900, 640);
    for (int i = 0; i < 4; ++i) {
        child<QTabWidget>(&w, "SelectPage")->setCurrentIndex(i);
        shot(&w, QStringLiteral("grown-%1").arg(QLatin1String(pages[i])));
    }
    // The pictures are for a person; what the test itself checks is that visiting the pages empty,
    // filled and enlarged raises no error.
    QVERIFY(win.host.errors.isEmpty());
}

// Lists grow with the window, everything stays inside it, and the size is there next time.
void MainWindowTest::resizingGrowsTheLists()
{
    TempDir dir;
    const QString path = copyFixture(dir, QStringLiteral("xp_basic.rxdata"));
    QSize lists[3];
    const char* listNames[] = {"ItemList", "ActorList", "SwitchList"};
    {
        // The window lives in its own block, so it is closed and gone before the next one is made
        // and reads the size it left behind.
        Window win;
        MainWindow& w = win.w;
        win.open(path);
        for (int i = 0; i < 3; ++i) {
            child<QTabWidget>(&w, "SelectPage")->setCurrentIndex(i);
            QTest::qWait(1);
            lists[i] = child<QAbstractItemView>(&w, listNames[i])->size();
        }
        w.resize(w.width() + 200, w.height() + 150);
        for (int i = 0; i < 3; ++i) {
            child<QTabWidget>(&w, "SelectPage")->setCurrentIndex(i);
            QWidget* page = child<QTabWidget>(&w, "SelectPage")->currentWidget();
            QTest::qWait(1);
            const QSize grown = child<QAbstractItemView>(&w, listNames[i])->size();
            QVERIFY2(grown.width() > lists[i].width() && grown.height() > lists[i].height(), listNames[i]);
            for (QWidget* control : page->findChildren<QWidget*>()) {
                // Only direct children are compared: geometry() is relative to the parent, so for
                // deeper ones the page's rectangle would be the wrong frame.
                if (!control->isVisible() || control->parentWidget() != page)
                    continue;
                QVERIFY2(page->rect().contains(control->geometry()), qPrintable(control->objectName()));
            }
        }
        w.resize(100, 100); // never below the designed size
        QCOMPARE(w.size(), w.minimumSize());
        // A size that is neither the default nor the minimum, so that finding it again in the next
        // window can only come from the stored settings.
        w.resize(w.minimumWidth() + 40, w.minimumHeight() + 30);
        w.close();
    }
    {
        Window again;
        QCOMPARE(again.w.size(), again.w.minimumSize() + QSize(40, 30));
        // a place no screen shows any more (a monitor unplugged since) is not restored
        again.w.move(20000, 20000);
        // Closing stores the far-off place. The window made next has to notice that no screen
        // shows it and choose a place of its own.
        again.w.close();
    }
    Window back;
    QVERIFY(back.w.screen()->availableGeometry().contains(back.w.geometry()));
}

namespace {

// A start given a file: the name holds a line end and a request's words, which must stay the name.
const char OddSaveName[] = "odd\nraise 100% caf\xC3\xA9.rxdata";

// Runs body in a child process under the "nobody" account; only system calls in there.
pid_t startAsStranger(int (*body)(const char* path), const char* path)
{
    // fork() copies only the calling thread, so a lock held by another thread at that moment stays
    // locked in the child. That is why body must keep to system calls and stay away from Qt and
    // the heap.
    const pid_t pid = ::fork();
    // The child leaves through _exit(), which skips exit handlers and destructors. Otherwise it
    // would tidy up objects that belong to the test running in the parent.
    if (pid == 0) {
        // The group is changed first: once the user id is given up, the process no longer has the
        // right to change its group. Exit code 99 tells this failure from those of the body.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(99);
        ::_exit(body(path));
    }
    return pid;
}

// The child's exit code, or -1; the event loop runs meanwhile, as the other end may be here.
int waitForStranger(pid_t pid)
{
    int status = 0;
    QDeadlineTimer deadline(10000);
    // With WNOHANG the call returns 0 as long as the child runs, so the loop can let events
    // through between two looks.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        // A child stuck in a blocking call is killed after ten seconds and then collected, so that
        // it neither hangs the test nor stays behind as a zombie.
        if (deadline.hasExpired()) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        QTest::qWait(10);
    }
    // A child ended by a signal has no exit code and gives -1, which none of the bodies returns.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

sockaddr_un socketAddress(const char* path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies at most one byte less than the field holds. The structure was filled with zeros, so
    // the last byte stays zero and the path is terminated even when it had to be cut.
    std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
    return address;
}

// Another account's server: answers "ok" to the first request, as a copy of Quarlo would.
int strangerServer(const char* path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = socketAddress(path);
    // Code 2 means that the socket could not be set up, so the test can tell a failed preparation
    // from a wrong behaviour of the copy.
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0)
        return 2;
    ::chmod(path, 0777); // also tells the test that it listens
    // Waits for the one client the test sends. If none comes, the time limit in waitForStranger
    // ends the wait.
    const int peer = ::accept(fd, nullptr, nullptr);
    char buffer[64];
    if (peer >= 0 && ::read(peer, buffer, sizeof buffer) > 0)
        (void)!::write(peer, "ok\n", 3);
    return 0;
}

// Another account's client: 0 when the copy sends nothing back to its raise request.
int strangerClient(const char* path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = socketAddress(path);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return 2;
    if (::write(fd, "raise\n", 6) != 6)
        return 3;
    char buffer[8];
    // read() returns 0 when the other end closes without a word, which is the wanted outcome.
    // Should the copy keep the connection open and silent, the read would block until
    // waitForStranger kills this process and reports -1.
    return ::read(fd, buffer, sizeof buffer) > 0 ? 1 : 0;
}

// Sets or clears an environment variable for one scope.
struct EnvScope {
    // The old value is noted before the new one is set, and an unset variable is kept apart from
    // an empty one, so the destructor can put back either state.
    EnvScope(const char* variable, const std::optional<QByteArray>& value)
        : name(variable), old(qEnvironmentVariableIsSet(variable) ? std::optional(qgetenv(variable)) : std::nullopt)
    {
        set(value);
    }
    ~EnvScope() { set(old); }
    void set(const std::optional<QByteArray>& value) { value ? qputenv(name, *value) : qunsetenv(name); }
    // Only the pointer is kept, so the name must outlive the scope; the tests pass string
    // literals.
    const char* name;
    std::optional<QByteArray> old;
};

} // namespace

void MainWindowTest::secondStartWithAFileHandsItOver()
{
    TempDir dir;
    // The odd name has to travel in a request that ends at the first line end, so it must be
    // encoded on the way and come out unchanged on the other side.
    const QString save = copyFixture(dir, QStringLiteral("xp_basic.rxdata"), QString::fromUtf8(OddSaveName));
    const QString name = QStringLiteral("quarlo-test-open-%1").arg(QCoreApplication::applicationPid());
    Window win;
    SingleInstance first(name);
    QVERIFY(first.listen());
    // Connected as a running program would be, so the test follows the name from the other process
    // right into the window.
    connect(&first, &SingleInstance::openRequested, &win.w, &MainWindow::openFromOutside);
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);
    QSignalSpy opened(&first, &SingleInstance::openRequested);

    // given relative to its own working folder, as from a shell
    QVERIFY(runSecondCopy(name, {QString::fromUtf8(OddSaveName)}, QString::fromStdString(dir.path().string())));

    QTRY_COMPARE(opened.count(), 1);
    QCOMPARE(raised.count(), 0);
    const QString handed = opened.first().first().toString();
    // The name was given relative to the child's working folder, which this process does not
    // share. The child therefore has to make it absolute before sending it.
    QVERIFY2(QDir::isAbsolutePath(handed), qPrintable(handed));
    // Both sides are resolved to their real location, so the comparison also holds when the
    // temporary folder is reached through a symlink.
    QCOMPARE(QFileInfo(handed).canonicalFilePath(), QFileInfo(save).canonicalFilePath());
    QVERIFY2(win.w.document().loaded(), qPrintable(win.host.errors.join('|')));
    QCOMPARE(win.w.openSaveDialog().fileName, handed);

    // a name too long to send is not sent: the start only raises the running copy
    const QString tooLong = QLatin1Char('/') + QString(SingleInstance::MaxRequest, QLatin1Char('x'));
    // The slash and MaxRequest letters are already over the limit before the words of the request
    // are added. An empty request is the sign that there is nothing to send.
    QVERIFY(SingleInstance::openRequest(tooLong).isEmpty());
}

void MainWindowTest::strangersAreNeitherAnsweredNorHeard()
{
    if (::geteuid() != 0)
        QSKIP("another account is needed, and only root can become one");
    TempDir dir;
    // Temporary folders are usually closed to other accounts. Without this the stranger could not
    // create or reach the socket, and the refusals below would prove nothing.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all); // the stranger may enter
    const std::string path = dir.file("quarlo-instance").string();

    // another account listening where this user's copy would be: this start is not taken
    const pid_t server = startAsStranger(strangerServer, path.c_str());
    // The socket's file appears with bind(), before the server listens. The server changes its
    // mode only after listen(), so waiting for the full mode avoids asking too early.
    QTRY_VERIFY(std::filesystem::exists(path)
                && std::filesystem::status(path).permissions() == std::filesystem::perms::all);
    // The stranger would answer "ok" just as a real copy does. The refusal must therefore rest on
    // whose process it is and not on what it says.
    QVERIFY(!SingleInstance::runningInstanceCheck(QString::fromStdString(path)));
    // Code 0 shows that the stranger had set up its socket and that its wait for a client came to
    // an end; a stranger killed by the time limit would give -1.
    QCOMPARE(waitForStranger(server), 0);
    std::filesystem::remove(path);

    // another account reaching this user's copy gets no answer and is not heard
    SingleInstance first(QString::fromStdString(path));
    QVERIFY(first.listen());
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);
    // Opens the socket to other accounts on purpose. With its own mode the connection might
    // already fail, and the check of who is asking would not be reached.
    std::filesystem::permissions(path, std::filesystem::perms::all);
    QCOMPARE(waitForStranger(startAsStranger(strangerClient, path.c_str())), 0);
    QTest::qWait(50);
    // Silence towards the stranger is not enough: its request must not have been carried out
    // either.
    QCOMPARE(raised.count(), 0);
    // while this user is still heard
    QLocalSocket own;
    own.connectToServer(QString::fromStdString(path));
    QVERIFY(own.waitForConnected(1000));
    QByteArray answer;
    connect(&own, &QLocalSocket::readyRead, this, [&] { answer += own.readAll(); });
    own.write("raise\n");
    // The counterpart to the silence above: the same words from the user's own process are
    // answered, so the check does not simply shut everyone out.
    QTRY_COMPARE(answer, QByteArray("ok\n"));
    QTRY_COMPARE(raised.count(), 1);
}

void MainWindowTest::socketLivesInAPrivateFolder()
{
    namespace fs = std::filesystem;
    TempDir dir;
    const fs::path base = dir.path();
    // The fallback folder carries the user's number, so that several users can have theirs side by
    // side in one temporary folder.
    const fs::path own = base / ("quarlo-" + std::to_string(::getuid()));
    const fs::path runtime = base / "runtime";
    const bool root = ::geteuid() == 0;
    // The mode is set in a separate step because the mode given at creation would be reduced by
    // the process's umask. It returns true so that it can serve as the set-up of a case.
    const auto folder = [](const fs::path& p, fs::perms mode) {
        fs::create_directory(p);
        fs::permissions(p, mode);
        return true;
    };
    // The folder behind the link has the right owner and mode, so the link itself is the only
    // reason left to turn it down.
    const auto linkedFolder = [&](const fs::path& link) {
        folder(base / "real", fs::perms::owner_all);
        fs::create_directory_symlink(base / "real", link);
        return true;
    };
    const struct {
        const char* name;
        std::function<bool()> setUp;
        bool session; // XDG_RUNTIME_DIR names runtime
        fs::path expected; // the socket's folder; empty: none is safe
    } cases[] = {
        {"the session's folder", [&] { return folder(runtime, fs::perms::owner_all); }, true, runtime},
        {"a session folder others may enter",
         [&] { return folder(runtime, fs::perms::owner_all | fs::perms::group_exec); }, true, own},
        {"a session folder behind a symlink", [&] { return linkedFolder(runtime); }, true, own},
        {"no session folder", [] { return true; }, false, own},
        {"an own folder too open", [&] { return folder(own, fs::perms::all); }, false, own},
        {"a symlink in place of the own folder", [&] { return linkedFolder(own); }, false, {}},
        {"someone else's folder in its place",
         [&] { return folder(own, fs::perms::owner_all) && (!root || ::chown(own.c_str(), 65534, 65534) == 0); },
         false, root ? fs::path() : own},
    };
    // Without root the last case cannot give the folder to someone else. It then stays the user's
    // own, which is why its expected result depends on the account.
    for (const auto& c : cases) {
        fs::remove_all(base / "real");
        // Removing a link takes the link and not what it points to, so this works whether the last
        // case left a folder or a symlink there. Each case starts without any of the three.
        fs::remove(runtime);
        fs::remove_all(own);
        QVERIFY2(c.setUp(), c.name);
        // Both variables are put back at the end of each round, also on the way out through a
        // failed check.
        const EnvScope tmp("TMPDIR", QByteArray(base.c_str()));
        const EnvScope xdg("XDG_RUNTIME_DIR", c.session ? std::optional(QByteArray(runtime.c_str())) : std::nullopt);
        const QString socket = SingleInstance::privateSocketPath();
        if (c.expected.empty()) {
            // An empty path means that no folder will do, so the program gets none at all and not
            // one that others could reach.
            QVERIFY2(socket.isEmpty(), c.name);
            continue;
        }
        QCOMPARE(socket, QString::fromStdString((c.expected / "quarlo-instance").string()));
        struct stat st {};
        // lstat() looks at the name itself. With stat() a symlink to a proper folder would pass as
        // a folder.
        QVERIFY2(::lstat(c.expected.c_str(), &st) == 0 && S_ISDIR(st.st_mode), c.name);
        QCOMPARE(st.st_uid, ::getuid());
        // The mask keeps the nine permission bits and the three special ones. The case of a folder
        // too open starts at 0777, so it passes only if the folder was narrowed to 0700.
        QCOMPARE(st.st_mode & 07777, mode_t(0700));
    }

    // the copy listens there
    const EnvScope tmp("TMPDIR", QByteArray(base.c_str()));
    const EnvScope xdg("XDG_RUNTIME_DIR", std::nullopt);
    // Clears a name that the surrounding run may have set, so that defaultName() falls back to the
    // private socket.
    const EnvScope test("QUARLO_INSTANCE_NAME", std::nullopt);
    fs::remove_all(own);
    SingleInstance first(SingleInstance::defaultName());
    QVERIFY(first.listen());
    QCOMPARE(first.serverPath(), QString::fromStdString((own / "quarlo-instance").string()));
}


namespace {

// The letter after a single '&' of a caption, lower case; nothing when it has none.
std::optional<QChar> mnemonicOf(const QString& text)
{
    // Stops one short of the end, so text[i + 1] exists and a lone ampersand at the end counts as
    // no letter. The size is signed, so an empty caption ends the loop at once.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        // A doubled ampersand stands for a plain one in Qt's captions. Both are skipped, so "Save
        // && &Quit" gives q and not the second ampersand.
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return std::nullopt;
}

// Another program writes the file: in place, or a new file renamed over it, as editors and
// some games do.
bool rewriteFromOutside(const QString& path, const QString& from, bool byRename)
{
    // The two paths are handed over as the script's arguments and quoted there, so names with
    // spaces or special signs arrive whole. The word sh in front of them becomes the script's own
    // name, which makes from the first argument and path the second.
    const QString script = byRename ? QStringLiteral("cp \"$1\" \"$2.new\" && mv \"$2.new\" \"$2\"")
                                    : QStringLiteral("cat \"$1\" > \"$2\"");
    return QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, QStringLiteral("sh"), from, path}) == 0;
}

} // namespace

void MainWindowTest::keysTableListsEveryKey()
{
    Window win;
    QStringList rows;
    win.host.onDialog = [&](QDialog* box) {
        const auto* table = child<QTableWidget>(box, "KeysTable");
        for (int r = 0; r < table->rowCount(); ++r)
            rows << table->item(r, 0)->text() + QStringLiteral(" = ") + table->item(r, 1)->text();
        // every row in view, nothing cut
        box->show();
        // The host only announces the dialog, so the box is shown here to get its real layout, and
        // the short wait lets that settle before the scroll bar is looked at.
        QTest::qWait(30);
        QVERIFY(!table->horizontalScrollBar()->isVisible());
        shot(box, QStringLiteral("keys"));
        box->hide();
    };
    child<QAction>(&win.w, "MnKeys")->trigger();
    QCOMPARE(win.host.dialogs, 1);
    QVERIFY(win.host.messages.isEmpty());
    QVERIFY2(rows.contains(QStringLiteral("Ctrl+Shift+Z, Ctrl+Y = Redo")), qPrintable(rows.join('\n')));
    QVERIFY(rows.contains(QStringLiteral("Ctrl+5 = Objects page")));
    QVERIFY(rows.contains(QStringLiteral("Esc = Hide the changed switches")));
    // every item with keys, in a menu or not, has a row of exactly its keys
    QStringList keyColumn;
    for (const QString& row : rows)
        keyColumn << row.section(QStringLiteral(" = "), 0, 0);
    // Counts the items that have keys, so that the check after the loop can tell a window full of
    // shortcuts from a search that found none.
    int items = 0;
    for (const QAction* item : win.w.findChildren<QAction*>()) {
        QStringList keys;
        for (const QKeySequence& key : item->shortcuts())
            keys << key.toString(QKeySequence::NativeText);
        if (keys.isEmpty())
            continue;
        ++items;
        // An item's keys are joined the way the table writes them, "Ctrl+Shift+Z, Ctrl+Y" for
        // example. The whole cell has to match, so a key missing from the table or added to it
        // fails.
        QVERIFY2(keyColumn.contains(keys.join(QStringLiteral(", "))), qPrintable(item->objectName()));
    }
    QVERIFY(items > 10);
    // and no key is listed, and routed, twice
    QStringList everyKey;
    for (const QString& keys : keyColumn)
        everyKey << keys.split(QStringLiteral(", "));
    // A set keeps one of each, so it has as many members as the list only if no key occurs twice.
    QCOMPARE(QSet<QString>(everyKey.begin(), everyKey.end()).size(), everyKey.size());
    QCOMPARE(child<QAction>(&win.w, "MnExit")->shortcuts().value(1), QKeySequence(Qt::CTRL | Qt::Key_X));
}

void MainWindowTest::recentFilesAreKeptAndCleared()
{
    TempDir dir;
    // The name contains an ampersand, which a menu would take for the mark of a letter unless it
    // is doubled.
    const QString first = copyFixture(dir, QStringLiteral("xp_basic.rxdata"), QStringLiteral("first & one.rxdata"));
    const QString second = copyFixture(dir, QStringLiteral("vx_basic.rvdata"), QStringLiteral("second.rvdata"));
    {
        Window win;
        // The list is kept in the settings, and the tests before this one have opened files too.
        // Clearing it gives a known start.
        child<QAction>(&win.w, "MnRecentClear")->trigger();
        QVERIFY(!child<QMenu>(&win.w, "MnRecent")->menuAction()->isEnabled());
        win.open(first);
        win.open(second);
        win.open(first);
        // Opening a file again moves it to the front and does not list it a second time: first,
        // second, first ends as first, second.
        QCOMPARE(win.w.recentFiles(), (QStringList{first, second}));
        auto* menu = child<QMenu>(&win.w, "MnRecent");
        QCOMPARE(child<QAction>(menu, "MnRecent1")->text(), QStringLiteral("&1 %1").arg(QString(first).replace('&', "&&")));
        menu->popup(win.w.mapToGlobal(QPoint(40, 40)));
        QTRY_VERIFY(menu->isVisible());
        shot(menu, QStringLiteral("recent-files"));
        menu->hide();
        // the second entry opens its file
        child<QAction>(menu, "MnRecent2")->trigger();
        QCOMPARE(win.w.openSaveDialog().fileName, second);
        QVERIFY(win.w.document().loaded());
    }
    // kept for the next start; a file gone is said and taken off
    Window again;
    // Opening the second entry above moved it to the front, so the order is now turned round and
    // the file deleted next is number 2.
    QCOMPARE(again.w.recentFiles(), (QStringList{second, first}));
    std::filesystem::remove(first.toStdString());
    child<QAction>(child<QMenu>(&again.w, "MnRecent"), "MnRecent2")->trigger();
    QCOMPARE(again.host.errors.size(), 1);
    QVERIFY2(again.host.errors.front().contains(first), qPrintable(again.host.errors.front()));
    // The missing file is dropped from the list once it has been tried, so the user does not run
    // into it again.
    QCOMPARE(again.w.recentFiles(), QStringList{second});
    child<QAction>(&again.w, "MnRecentClear")->trigger();
    QVERIFY(again.w.recentFiles().isEmpty());
    QVERIFY(!child<QMenu>(&again.w, "MnRecent")->menuAction()->isEnabled());
}

void MainWindowTest::lastSettingsComeBackAtStart()
{
    TempDir dir;
    const auto ini = dir.file("names.ini");
    const std::string text = "[Game]\r\nName=Remembered\r\n";
    writeFile(ini, std::vector<uint8_t>(text.begin(), text.end()));
    MainWindow::Options remembered;  // as the program starts: no settings file named
    {
        // This window has the built-in settings; loading the file through its menu is what makes
        // the program remember it for the next start.
        Window win;
        win.host.answers << QString::fromStdString(ini.string());
        child<QAction>(&win.w, "MnLoad")->trigger();
        QCOMPARE(win.w.titleBase(), QStringLiteral("Quarlo - Remembered"));
    }
    {
        Window win(remembered);
        QCOMPARE(win.w.titleBase(), QStringLiteral("Quarlo - Remembered"));
        QVERIFY(win.host.errors.isEmpty());
    }
    // a file gone since is forgotten, and the start goes on with the defaults
    std::filesystem::remove(ini);
    Window win(remembered);
    // A short-lived window with the built-in settings tells what the default title is, so the name
    // need not be written down here.
    QCOMPARE(win.w.titleBase(), Window().w.titleBase());
    QVERIFY(win.host.errors.isEmpty());
    // The remembered path is cleared and not just passed over, so the start after this one does
    // not look for the file again.
    QVERIFY(QSettings().value(QStringLiteral("files/lastSettings")).toString().isEmpty());
}

void MainWindowTest::changedOnDiskShowsTheBar_data()
{
    QTest::addColumn<bool>("byRename");
    QTest::addColumn<QString>("answer");
    // Two ways of writing and three answers give six rows. Both ways matter, because a file
    // renamed over the save is a new file, and a watch on the old one does not see later changes
    // to it.
    for (const bool rename : {false, true})
        for (const char* answer : {"reload", "keep", "show changes"})
            QTest::addRow("%s, %s", rename ? "renamed over" : "written in place", answer) << rename << QString::fromLatin1(answer);
}

void MainWindowTest::changedOnDiskShowsTheBar()
{
    QFETCH(bool, byRename);
    QFETCH(QString, answer);
    TempDir dir;
    const QString path = copyFixture(dir, QStringLiteral("xp_basic.rxdata"));
    Window win;
    MainWindow& w = win.w;
    win.openWithGold(path, QStringLiteral("4321"));
    auto* bar = child<QFrame>(&w, "ChangedBar");
    QVERIFY(!bar->isVisible());

    // the game saves over it: gold 100 becomes 777
    SaveDocument other;
    QVERIFY(other.open(path.toStdString()));
    // Changes the gold in a second document of its own, which stands for the game. The result goes
    // to a separate file first and is then put over the save by another process.
    other.writeFixnum(777, other.position(PosGold), false);
    const auto written = dir.file("written.rxdata");
    writeFile(written, std::vector<uint8_t>(other.image().bytes().begin(), other.image().bytes().end()));
    QVERIFY(rewriteFromOutside(path, QString::fromStdString(written.string()), byRename));
    // Word of a changed file arrives through the event loop some time after the write, so the bar
    // is waited for.
    QTRY_VERIFY(bar->isVisible());
    QVERIFY(child<QLabel>(bar, "ChangedText")->text().contains(QStringLiteral("xp_basic.rxdata")));
    if (answer == QStringLiteral("reload"))
        shot(&w, QStringLiteral("changed-on-disk"));

    if (answer == QStringLiteral("reload")) {
        // the edit made here is asked about first
        win.host.saveAnswers << SaveChoice::Discard;
        child<QPushButton>(bar, "ChangedReload")->click();
        QCOMPARE(win.host.saveQuestions.size(), 1);
        // The 777 comes from the other program; the 4321 typed here was given up with Discard.
        QCOMPARE(w.document().readFixnum(w.document().position(PosGold)), 777);
        QVERIFY(!bar->isVisible());
        QVERIFY(!w.document().modified());
    } else if (answer == QStringLiteral("keep")) {
        child<QPushButton>(bar, "ChangedKeep")->click();
        QVERIFY(!bar->isVisible());
        QCOMPARE(w.document().readFixnum(w.document().position(PosGold)), 4321);
        // Gives a late or repeated notice of the same change time to arrive before the bar is
        // checked again.
        QTest::qWait(400);
        QVERIFY(!bar->isVisible()); // not again for the same change
        // saving still asks before it overwrites the other program's file
        child<QAction>(&w, "MnSave")->trigger();
        // No answer is queued, so the question is cancelled and the other program's file is left
        // as it is.
        QCOMPARE(win.host.questions.size(), 1);
        QVERIFY(win.host.questions.front().contains(QStringLiteral("was changed on disk")));
    } else {
        child<QPushButton>(bar, "ChangedCompare")->click();
        QVERIFY(w.statusBar()->currentMessage().contains(QStringLiteral("xp_basic.rxdata")));
        QVERIFY(w.document().modified()); // nothing was dropped
        // what the other program changed, from the file as it was opened: the gold typed here
        // and not saved is not one of its changes
        auto* list = child<QTableView>(&w, "CompareList");
        // The comparison shows one row: 100, as the save was opened, against 777 on disk. Had it
        // started from the edited document, the old value would read 4321.
        QTRY_COMPARE(list->model()->rowCount(), 1);
        const auto cell = [&](int column) { return list->model()->index(0, column).data().toString(); };
        QCOMPARE(cell(0), QStringLiteral("Game_Party.@gold"));
        QCOMPARE(cell(2), QStringLiteral("100"));
        QCOMPARE(cell(3), QStringLiteral("777"));
    }
    QVERIFY(win.host.errors.isEmpty());
}

void MainWindowTest::ownSavesDoNotShowTheBar()
{
    TempDir dir;
    const QString path = copyFixture(dir, QStringLiteral("xp_basic.rxdata"));
    Window win;
    win.openWithGold(path, QStringLiteral("55"));
    child<QAction>(&win.w, "MnSave")->trigger();
    // The second save also replaces the backup of the first one, so both files next to each other
    // change through the window's own doing.
    win.openWithGold(path, QStringLiteral("56")); // saved again over the backup made first
    child<QAction>(&win.w, "MnSave")->trigger();
    // Waits long enough for a notice about the window's own writing to come in; only then does the
    // hidden bar mean something.
    QTest::qWait(500);
    QVERIFY(!child<QFrame>(&win.w, "ChangedBar")->isVisible());
    QVERIFY(win.host.questions.isEmpty());
    // and a deleted file says so, with nothing to reload
    std::filesystem::remove(path.toStdString());
    QTRY_VERIFY(child<QFrame>(&win.w, "ChangedBar")->isVisible());
    // With the file gone there is nothing to read again, so the bar appears without its Reload
    // button.
    QVERIFY(!child<QPushButton>(&win.w, "ChangedReload")->isVisible());
}

void MainWindowTest::undoItemsSayWhatTheyUndo()
{
    TempDir dir;
    Window win;
    MainWindow& w = win.w;
    auto* undo = child<QAction>(&w, "MnUndo");
    auto* redo = child<QAction>(&w, "MnRedo");
    QCOMPARE(undo->text(), QStringLiteral("&Undo"));
    win.openWithGold(copyFixture(dir, QStringLiteral("xp_basic.rxdata")), QStringLiteral("4321"));
    QCOMPARE(undo->text(), QStringLiteral("&Undo Set Gold"));
    child<QAction>(&w, "MnSysMenu")->trigger();
    QCOMPARE(undo->text(), QStringLiteral("&Undo Set Menu Disabled"));
    undo->trigger();
    QCOMPARE(undo->text(), QStringLiteral("&Undo Set Gold"));
    QCOMPARE(redo->text(), QStringLiteral("&Redo Set Menu Disabled"));
    undo->trigger();
    QCOMPARE(undo->text(), QStringLiteral("&Undo"));
    QVERIFY(!undo->isEnabled());
    QCOMPARE(redo->text(), QStringLiteral("&Redo Set Gold"));
    // a switch set on its page
    child<QTabWidget>(&w, "SelectPage")->setCurrentIndex(2);
    child<ReportView>(&w, "SwitchList")->selectRow(0);
    child<QAction>(&w, "MnTrue")->trigger();
    QCOMPARE(undo->text(), QStringLiteral("&Undo Set Switch"));
    // A new edit after an undo cuts off the steps that could be redone, so the item falls back to
    // its plain caption.
    QCOMPARE(redo->text(), QStringLiteral("&Redo"));
    child<QAction>(&w, "MnClose")->trigger(); // Cancel: the edits stay
    win.host.saveAnswers << SaveChoice::Discard;
    child<QAction>(&w, "MnClose")->trigger();
    // The steps belong to the save they were made in and go with it when it is closed.
    QCOMPARE(undo->text(), QStringLiteral("&Undo"));
}

void MainWindowTest::handOverWaitsForTheDialog()
{
    TempDir dir;
    const QString path = copyFixture(dir, QStringLiteral("xp_basic.rxdata"));
    Window win;
    // a dialog of the window is up (shown, not run, so that the test goes on)
    QDialog box(&win.w);
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    // Polls until Qt really counts the box as the modal one, since that is what the window looks
    // at when a file is handed over.
    QTRY_VERIFY(QApplication::activeModalWidget() == &box);
    win.w.openFromOutside(path);
    // Time enough for a file that was not held back to open, so that the check after it means the
    // window is waiting.
    QTest::qWait(300);
    QVERIFY(!win.w.document().loaded());
    box.close();
    // Closing the dialog is the only thing that happened since, so the file must have been kept
    // and not dropped.
    QTRY_VERIFY(win.w.document().loaded());
    QCOMPARE(win.w.openSaveDialog().fileName, path);
}

// The command line's file opens once the window has painted, so that the window shows at once
// however large the save; a hand-over that comes first opens after it, as it did when the start
// file opened at once; a window that is never shown still opens it.
void MainWindowTest::startFileOpensAfterTheFirstPaint()
{
    TempDir dir;
    const QString path = copyFixture(dir, QStringLiteral("xp_basic.rxdata"));
    const QString other = copyFixture(dir, QStringLiteral("vx_basic.rvdata"));
    TestUiHost host;
    {
        MainWindow w(host, Window::defaults());
        // Watches the paint events of the window and its children and notes, at the first one
        // only, whether the save was already loaded.
        struct PaintSpy : QObject {
            MainWindow* w = nullptr;
            int painted = 0;
            bool loadedAtFirstPaint = false;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                // The conditions are tried from left to right, so painted counts only paint events
                // of this window, and painted++ == 0 holds for the first of them alone.
                if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == w &&
                    painted++ == 0)
                    loadedAtFirstPaint = w->document().loaded();
                // Returning false lets each event go on to its receiver; the spy only looks.
                return false;
            }
        } spy;
        spy.w = &w;
        qApp->installEventFilter(&spy);
        w.showAtStart();
        w.openAtStart(path);
        // Still unloaded right after the call: the file has been noted, and opening it waits for
        // the event loop.
        QVERIFY(!w.document().loaded());
        QTRY_VERIFY(w.document().loaded());
        qApp->removeEventFilter(&spy);
        QVERIFY(spy.painted > 0);
        QVERIFY(!spy.loadedAtFirstPaint);
        QCOMPARE(w.openSaveDialog().fileName, path);
    }
    {
        MainWindow w(host, Window::defaults());
        w.showAtStart();
        w.openAtStart(path);
        // The hand-over comes before the window had a chance to paint. The start file has to take
        // its turn first, so that the file handed over is the one left open.
        w.openFromOutside(other);
        QCOMPARE(w.openSaveDialog().fileName, other);
        QVERIFY(w.document().loaded());
        QTest::qWait(100);
        // Checked again after events have run: the delayed opening of the start file must not fire
        // now and replace the newer save.
        QCOMPARE(w.openSaveDialog().fileName, other);
    }
    {
        MainWindow w(host, Window::defaults());
        // This window is never shown, so no paint event will come, and the file must be opened by
        // another way than the first paint.
        w.openAtStart(path);
        QTRY_VERIFY_WITH_TIMEOUT(w.document().loaded(), 5000);
        QCOMPARE(w.openSaveDialog().fileName, path);
    }
    QVERIFY(host.errors.isEmpty());
}

void MainWindowTest::handOverKeepsTheWindowsPlace()
{
    TempDir dir;
    const QString path = copyFixture(dir, QStringLiteral("xp_basic.rxdata"));
    Window win;
    const QRect screen = win.w.screen()->availableGeometry();
    win.w.move(screen.topLeft() + QPoint(37, 29));
    // The window system may carry out the move later, so the place is waited for before it is
    // noted as the one to keep.
    QTRY_COMPARE(win.w.pos(), screen.topLeft() + QPoint(37, 29));
    const QPoint place = win.w.pos();
    win.w.openFromOutside(path);
    QVERIFY(win.w.document().loaded());
    QCOMPARE(win.w.pos(), place);
    // Raising the window by itself must not move it either; a hand-over does both, opening the
    // file and coming forward.
    win.w.bringForward();
    QCOMPARE(win.w.pos(), place);
}

void MainWindowTest::menuLettersDoNotClashWithPages()
{
    Window win;
    QSet<QChar> menuLetters;
    for (const QAction* heading : win.w.menuBar()->actions()) {
        const std::optional<QChar> letter = mnemonicOf(heading->text());
        // Each heading must have a letter at all, and the next check makes sure that no two
        // headings share one.
        QVERIFY2(letter, qPrintable(heading->text()));
        QVERIFY2(!menuLetters.contains(*letter), qPrintable(heading->text()));
        menuLetters.insert(*letter);
    }
    auto* pages = child<QTabWidget>(&win.w, "SelectPage");
    for (int i = 0; i < pages->count(); ++i) {
        // All pages are searched, not only the one in front, as a clash would show up only when
        // the user gets to that page.
        for (const QAbstractButton* button : pages->widget(i)->findChildren<QAbstractButton*>()) {
            const std::optional<QChar> letter = mnemonicOf(button->text());
            QVERIFY2(!letter || !menuLetters.contains(*letter), qPrintable(button->text()));
        }
    }
    // Alt+S on the Variables page is its Set button's, and no menu opens
    QVERIFY(menuLetters.contains('g'));
    QVERIFY(!menuLetters.contains('s'));
}

void MainWindowTest::snapshotMenuOpensAtItsButton()
{
    TempDir dir;
    Window win;
    MainWindow& w = win.w;
    win.open(copyFixture(dir, QStringLiteral("xp_basic.rxdata")));
    child<QTabWidget>(&w, "SelectPage")->setCurrentIndex(2);
    auto* button = child<QPushButton>(&w, "SwSnap");
    // The pointer is put in the far corner, so a menu that opens at the pointer and not at the
    // button would be noticed.
    QCursor::setPos(w.mapToGlobal(QPoint(w.width() - 5, w.height() - 5))); // far from the button
    button->setFocus();
    // Space presses the focused button, as a keyboard user would do; there is no click whose
    // position the menu could use.
    QTest::keyClick(button, Qt::Key_Space);
    auto* menu = child<QMenu>(&w, "SnapMenu");
    QTRY_VERIFY(menu->isVisible());
    const QPoint below = button->mapToGlobal(QPoint(0, button->height()));
    QVERIFY2((menu->pos() - below).manhattanLength() <= 4,
             qPrintable(QStringLiteral("%1,%2 vs %3,%4").arg(menu->x()).arg(menu->y()).arg(below.x()).arg(below.y())));
    menu->hide();
}

void MainWindowTest::damagedSaveIsNotOfferedASave()
{
    TempDir dir;
    std::vector<uint8_t> bytes = readFile(fixturePath("xp_basic.rxdata"));
    bytes.resize(23000);
    const auto path = dir.file("cut.rxdata");
    writeFile(path, bytes);
    Window win;
    MainWindow& w = win.w;
    // The gold lies before the cut and can still be edited, which gives a save with an edit that
    // can no longer be written.
    win.openWithGold(QString::fromStdString(path.string()), QStringLiteral("5"));
    QVERIFY(w.document().modified());
    // the question has no Save, and closing it (the safe answer) keeps the save open
    child<QAction>(&w, "MnClose")->trigger();
    // The usual question with Save, Discard and Cancel is not asked. The host records the other
    // one among its plain questions.
    QVERIFY(win.host.saveQuestions.isEmpty());
    QCOMPARE(win.host.questions.size(), 1);
    QVERIFY2(win.host.questions.front().contains(QStringLiteral("cannot be saved")), qPrintable(win.host.questions.front()));
    QVERIFY(w.document().loaded());
    win.host.choiceAnswers << 0; // Discard
    QVERIFY(w.close());
    // Discarding on the way out must not write anything to the damaged file.
    QCOMPARE(readFile(path), bytes);
}

void MainWindowTest::otherFilesOpenOrSayWhy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("says");
    QTest::addColumn<bool>("keepsTheOpenSave"); // when it does not open
    QTest::newRow("a save under another extension") << QStringLiteral("Save1.sav") << true << QString() << false;
    QTest::newRow("no extension") << QStringLiteral("Save1") << true << QString() << false;
    // The last column tells what becomes of the save already open. The text file and the folder
    // are turned down with it still open; the empty and the missing file, named like saves, leave
    // the window empty.
    QTest::newRow("a text file") << QStringLiteral("notes.txt") << false << QStringLiteral("notes.txt") << true;
    QTest::newRow("an empty file") << QStringLiteral("empty.rxdata") << false << QStringLiteral("empty.rxdata") << false;
    QTest::newRow("a folder") << QStringLiteral("folder.rxdata") << false << QStringLiteral("folder.rxdata") << true;
    QTest::newRow("missing") << QStringLiteral("gone.rvdata") << false << QStringLiteral("gone.rvdata") << false;
}

void MainWindowTest::otherFilesOpenOrSayWhy()
{
    QFETCH(QString, name);
    QFETCH(bool, opens);
    QFETCH(QString, says);
    QFETCH(bool, keepsTheOpenSave);
    TempDir dir;
    const auto file = dir.file(name.toStdString());
    // Prepares the file that the row's name stands for. The missing one matches none of the
    // branches, so nothing is written for it.
    if (name == QStringLiteral("notes.txt"))
        writeFile(file, std::vector<uint8_t>(9000, 'x'));
    else if (name == QStringLiteral("empty.rxdata"))
        writeFile(file, {});
    else if (name == QStringLiteral("folder.rxdata"))
        std::filesystem::create_directory(file);
    else if (opens)
        writeFile(file, readFile(fixturePath("xp_basic.rxdata")));
    Window win;
    const QString first = copyFixture(dir, QStringLiteral("vx_basic.rvdata"));
    win.open(first);
    // a start with the file, or a hand-over: opened as a drop is
    win.w.openFromOutside(QString::fromStdString(file.string()));
    // Two questions in two lines: whether any save is open, and whether it is still the first one.
    // For a row that opens, the first is true and the second false.
    QCOMPARE(win.w.document().loaded(), opens || keepsTheOpenSave);
    QCOMPARE(win.w.openSaveDialog().fileName == first, !opens && keepsTheOpenSave);
    if (opens) {
        QVERIFY2(win.host.errors.isEmpty(), qPrintable(win.host.errors.join('|')));
        return;
    }
    QCOMPARE(win.host.errors.size(), 1);
    QVERIFY2(win.host.errors.front().contains(says), qPrintable(win.host.errors.front()));
}

void MainWindowTest::gameDataFileIsNamedAsSuch()
{
    // Actors.rxdata: [nil, #<RPG::Actor @id=1, @name="xx...">], long enough to be read
    ByteBuilder b;
    // The lengths are part of the bytes, with 5 added to small ones: 0x0f announces the 10 letters
    // of RPG::Actor. A changed text needs its length changed with it.
    b.raw({0x04, 0x08, '[', 0x07, '0', 'o', ':', 0x0f});
    b.text("RPG::Actor");
    b.raw({0x07, ':', 0x08});
    b.text("@id");
    b.raw({'i', 0x06, ':', 0x0a});
    b.text("@name");
    // A length too large for one byte: 0x02 says that two bytes follow, low one first, so 0x28
    // 0x23 is 0x2328, the 9000 letters written next.
    b.raw({'"', 0x02, 0x28, 0x23});
    b.text(std::string(9000, 'x'));
    TempDir dir;
    const auto path = dir.file("Actors.rxdata");
    writeFile(path, b.data);
    Window win;
    win.open(QString::fromStdString(path.string()));
    QVERIFY2(win.w.document().loaded(), qPrintable(win.host.errors.join('|')));
    QVERIFY(win.host.errors.isEmpty());
    const QString status = win.w.statusBar()->currentMessage();
    QVERIFY2(status.contains(QStringLiteral("one of the game's data files (RPG::Actor objects), not a saved game")),
             qPrintable(status));
    // A file of the game's data has none of a save's objects. Saying that they are missing would
    // suggest a broken save, so the message must name the kind of file instead.
    QVERIFY(!status.contains(QStringLiteral("missing")));
}

void MainWindowTest::typedStatisticIsAnUnsavedEdit_data()
{
    QTest::addColumn<QString>("then");
    for (const char* then : {"save", "exit", "leave the page", "stay on the page", "enter"})
        QTest::newRow(then) << QString::fromLatin1(then);
}

// A number typed into the value box and not entered is not lost by what comes next.
void MainWindowTest::typedStatisticIsAnUnsavedEdit()
{
    QFETCH(QString, then);
    TempDir dir;
    const QString path = copyFixture(dir, QStringLiteral("xp_basic.rxdata"));
    Window win;
    MainWindow& w = win.w;
    win.open(path);
    child<QTabWidget>(&w, "SelectPage")->setCurrentIndex(1);
    child<ReportView>(&w, "ActorList")->selectRow(2);
    auto* edit = child<QSpinBox>(&w, "AdjustEdit");
    edit->setFocus();
    edit->selectAll();
    // Typed key by key and not followed by Enter, so the number stands in the box without having
    // been taken over. setValue() would skip just the state this test is about.
    QTest::keyClicks(edit, QStringLiteral("650"));
    if (then == QStringLiteral("enter")) {
        QTest::keyClick(edit, Qt::Key_Return);
        // Enter moves the number into the list and makes it pending. That alone marks the window
        // as modified.
        QCOMPARE(child<ReportView>(&w, "ActorList")->textAt(2, 1), QStringLiteral("650"));
        QVERIFY(w.isWindowModified());
        return;
    }
    const bool stay = then == QStringLiteral("stay on the page");
    // The index 0 is Change and 2 is Cancel. The answer about saving is queued as well, but only
    // "exit" gets as far as asking for it.
    win.host.choiceAnswers << (stay ? 2 : 0); // Cancel or Change
    win.host.saveAnswers << SaveChoice::Discard;
    if (then == QStringLiteral("save"))
        child<QAction>(&w, "MnSave")->trigger();
    else if (then == QStringLiteral("exit"))
        QVERIFY(w.close());
    else if (stay)
        child<QTabWidget>(&w, "SelectPage")->setCurrentIndex(3);
    else
        QTest::keyClick(edit, Qt::Key_1, Qt::ControlModifier);
    // One question about the pending value in each of the remaining rows, although the number was
    // never entered.
    QCOMPARE(win.host.questions.size(), 1);
    QVERIFY(win.host.questions.front().contains(QStringLiteral("not yet written")));
    if (stay) {
        // the page stays, with the value shown and counted as an edit
        QCOMPARE(child<QTabWidget>(&w, "SelectPage")->currentIndex(), 1);
        QCOMPARE(child<ReportView>(&w, "ActorList")->textAt(2, 1), QStringLiteral("650"));
        QVERIFY(w.isWindowModified());
        // The window counts a pending value as an edit, while the document knows nothing of it
        // until Change writes it. Both are needed: the mark warns the user, and the file stays as
        // it was.
        QVERIFY(!w.document().modified());
        return;
    }
    if (then == QStringLiteral("leave the page")) {
        QCOMPARE(child<QTabWidget>(&w, "SelectPage")->currentIndex(), 0);
        // Answering Change writes the 650 before the page is left, so the value is in the document
        // and can be undone or saved like other edits.
        QCOMPARE(w.document().readFixnum(w.document().position(statIndexField(2))), 650);
        QVERIFY(w.isWindowModified());
        return;
    }
    // Leaving asks twice: first about the pending value, then about the edit that writing it has
    // just made.
    if (then == QStringLiteral("exit"))
        QCOMPARE(win.host.saveQuestions.size(), 1); // then the edit Change made
    if (then == QStringLiteral("save")) {
        SaveDocument onDisk;
        QVERIFY(onDisk.open(path.toStdString()));
        QCOMPARE(onDisk.readFixnum(onDisk.position(statIndexField(2))), 650);
    }
}

void MainWindowTest::twoStartsAtOnceLeaveOneRunning()
{
    const QString name = QStringLiteral("quarlo-test-race-%1").arg(QCoreApplication::applicationPid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUARLO_INSTANCE_NAME"), name);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    TempDir dir;
    std::vector<std::unique_ptr<QProcess>> starts;
    // All three are started before the first is waited for, so that they really compete for the
    // same name.
    for (int i = 0; i < 3; ++i) {
        auto start = std::make_unique<QProcess>();
        start->setProcessEnvironment(env);
        start->setWorkingDirectory(QString::fromStdString(dir.path().string()));
        start->start(QStringLiteral(QUARLO_APP_BINARY), {});
        starts.push_back(std::move(start));
    }
    for (const auto& start : starts)
        QVERIFY(start->waitForStarted());
    const auto running = [&] {
        return std::count_if(starts.begin(), starts.end(),
                             [](const auto& p) { return p->state() != QProcess::NotRunning; });
    };
    QTRY_COMPARE_WITH_TIMEOUT(running(), 1, 15000);
    // One running copy could still be about to end. The second count after a pause shows that
    // exactly one stays, not none.
    QTest::qWait(500);
    QCOMPARE(running(), 1);
    for (const auto& start : starts) {
        if (start->state() == QProcess::NotRunning) {
            // The copies that gave way must have ended by themselves and without an error, as a
            // user sees nothing wrong with a second start.
            QCOMPARE(start->exitStatus(), QProcess::NormalExit);
            QCOMPARE(start->exitCode(), 0);
        } else {
            // the one left answers a later start
            QVERIFY(SingleInstance::runningInstanceCheck(name));
            start->kill();
            start->waitForFinished();
        }
    }
}

void MainWindowTest::lockOfADeadCopyIsTakenOver()
{
    const QString name = QStringLiteral("quarlo-test-stale-%1").arg(QCoreApplication::applicationPid());
    // The lock lies in the temporary folder under the instance's name, and the name is this test's
    // own, so a copy in use elsewhere is not touched.
    const QString lockPath = QDir::tempPath() + QLatin1Char('/') + name + QStringLiteral(".lock");
    // a copy that crashed holding the lock: its process is gone
    QProcess gone;
    // A real process that has ended gives a number that was valid and is now free, which is what a
    // crashed copy leaves in its lock.
    gone.start(QStringLiteral("/bin/sleep"), {QStringLiteral("0.1")});
    QVERIFY(gone.waitForStarted());
    const qint64 pid = gone.processId();
    QVERIFY(gone.waitForFinished());
    QFile lock(lockPath);
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // The lines QLockFile writes: process number, program name and host name. The host must be
    // this one, since only for its own machine can QLockFile tell whether the process still runs.
    lock.write(QByteArray::number(pid) + "\nquarlo\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    SingleInstance::Start start = SingleInstance::claim(name, {}, 3000);
    QVERIFY(!start.handedOver);
    // No copy answered and the lock's owner is dead, so this start takes the lock over and becomes
    // the running copy.
    QVERIFY(start.lock && start.lock->isLocked());
    // while it is held, a start that finds nobody listening waits, then runs without listening
    const SingleInstance::Start second = SingleInstance::claim(name, {}, 300);
    QVERIFY(!second.handedOver);
    QVERIFY(!second.lock);
    // Letting go of the lock also removes its file, so nothing stale is left for the next start.
    start.lock.reset();
    QVERIFY(!QFileInfo::exists(lockPath));
}

void MainWindowTest::switchIconsFollowThePalette()
{
    const QPalette light = QApplication::palette();
    QPalette dark = light;
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        dark.setColor(role, QColor(40, 40, 44));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, QColor(230, 230, 230));
    // the middle of each box: light on a light list, dark on a dark one
    const auto middle = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage().pixelColor(9, 11).lightness(); };
    TempDir dir;
    Window win;
    win.open(copyFixture(dir, QStringLiteral("xp_basic.rxdata")));
    child<QTabWidget>(&win.w, "SelectPage")->setCurrentIndex(2);
    auto* list = child<ReportView>(&win.w, "SwitchList");
    list->selectRow(1);
    // Sets the selected switch to a known state, so that row 1 of the list has a picture to look
    // at.
    child<QAction>(&win.w, "MnTrue")->trigger();
    // the pictures as the window, the list's model and the menu hold them
    const auto pictures = [&] {
        // Fetched anew on each call. The window makes new pictures when the palette changes, and
        // icons kept from before would go on showing the old ones.
        const auto& own = win.w.switchStateImages();
        return std::vector<QIcon>{own[0], own[1], own[2], qvariant_cast<QIcon>(list->model()->index(1, 0).data(Qt::DecorationRole)),
                                  child<QAction>(&win.w, "MnNull")->icon()};
    };
    for (const QIcon& icon : pictures())
        QVERIFY(middle(icon) > 200);

    // the palette changes while the window is up, and back
    // a window hears of the application's new palette through a posted event
    QApplication::setPalette(dark);
    // Delivers the posted news of the palette now, so the pictures can be checked without waiting
    // for the event loop.
    QCoreApplication::sendPostedEvents();
    const std::vector<QIcon> shown = pictures();
    for (size_t i = 0; i < shown.size(); ++i)
        QVERIFY2(middle(shown[i]) < 60, qPrintable(QString::number(i)));
    // the True box's T stays readable: light on the dark box
    QVERIFY(win.w.switchStateImages()[2].pixmap(16, 16).toImage().pixelColor(7, 5).lightness() > 200);
    shot(&win.w, QStringLiteral("dark-switch"));
    {
        // a window started in the dark is dark from the start
        Window second;
        // The first window reacted to a change; this one has to take the palette as it finds it
        // while being built.
        QVERIFY(middle(second.w.switchStateImages()[0]) < 60);
    }
    // The palette belongs to the whole application, so it is put back for the tests that follow,
    // and the first window gets to show the way back as well.
    QApplication::setPalette(light);
    QCoreApplication::sendPostedEvents();
    for (const QIcon& icon : pictures())
        QVERIFY(middle(icon) > 200);
}

// --help and the command line's errors, printed before any window exists, speak the language
// the window would: --lang, else the setting, else the system's.
void MainWindowTest::commandLineSpeaksTheChosenLanguage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("system");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("printed");
    // Only some telling pieces of the output are listed, not the whole help, so a new option does
    // not break the rows.
    const QStringList english{"Usage: quarlo [options] [FILE]\n", "Show this help and exit.", "Options:"};
    const QStringList japanese{"使い方: quarlo [オプション] [FILE]\n", "このヘルプを表示して終了する。", "オプション:",
                               "ウィンドウをシステムの言語ではなく LANGUAGE (en, ja) で表示する。"};
    QTest::newRow("english") << QStringList{"--help"} << QString() << "C" << 0 << english;
    QTest::newRow("--lang") << QStringList{"--lang", "ja", "--help"} << QString() << "C" << 0 << japanese;
    // The language option stands behind the one that asks for help, so the whole line has to be
    // looked through before anything is printed.
    QTest::newRow("--lang= after --help") << QStringList{"-h", "--lang=ja_JP"} << QString() << "C" << 0 << japanese;
    QTest::newRow("setting") << QStringList{"--help"} << "ja" << "C" << 0 << japanese;
    QTest::newRow("--lang over the setting") << QStringList{"--help", "-lang", "en"} << "ja" << "C" << 0 << english;
    QTest::newRow("system") << QStringList{"--help"} << QString() << "ja_JP.UTF-8" << 0 << japanese;
    // Wrong use ends with code 2, and its message goes to the error output; the test reads one or
    // the other by the exit code.
    QTest::newRow("wrong option") << QStringList{"--lang", "ja", "--bogus"} << QString() << "C" << 2
                                  << QStringList{"quarlo: 'bogus' は未知のオプションです。\n「quarlo --help」を参照してください。\n"};
    // The language asked for does not exist, so the complaint about it is made in the next choice,
    // the Japanese of the setting.
    QTest::newRow("unknown language") << QStringList{"--lang", "xx"} << "ja" << "C" << 2
                                      << QStringList{"言語「xx」の翻訳はありません。あるのは en, ja です。"};
}

void MainWindowTest::commandLineSpeaksTheChosenLanguage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, setting);
    QFETCH(QString, system);
    QFETCH(int, exitCode);
    QFETCH(QStringList, printed);
    // the program's own settings file in a folder of the test's
    const TempDir config;
    // An empty setting writes no file, which is how the rows without one leave the choice to the
    // option or the system.
    if (!setting.isEmpty()) {
        const std::string text = "[General]\nlanguage=" + setting.toStdString() + "\n";
        std::filesystem::create_directories(config.file("Quarlo"));
        // The place where QSettings looks for the program's file below the configuration folder.
        // Written by hand, so the test does not touch the settings of the user running it.
        writeFile(config.file("Quarlo/Quarlo.conf"), std::vector<uint8_t>(text.begin(), text.end()));
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(config.path().string()));
    // These variables take precedence over LANG for the language of messages, so one left over
    // from the tester's own session would decide the row.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), system);
    // no display is needed
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // With neither a platform nor a display named, the program must print and end before it tries
    // to connect to a screen.
    env.remove(QStringLiteral("DISPLAY"));
    QProcess quarlo;
    quarlo.setProcessEnvironment(env);
    quarlo.start(QStringLiteral(QUARLO_APP_BINARY), arguments);
    // False too when the program could not be started at all, so no separate check of the start is
    // needed.
    QVERIFY(quarlo.waitForFinished(20000));
    QCOMPARE(quarlo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(quarlo.exitCode(), exitCode);
    const QString out = QString::fromUtf8(exitCode == 0 ? quarlo.readAllStandardOutput() : quarlo.readAllStandardError());
    for (const QString& text : printed)
        QVERIFY2(out.contains(text), qPrintable(out));
}

// Makes the application object with its event loop and runs the tests. The class is declared in
// this source file, so the generated meta-object code has to be included after it.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
