#include "Controls.h"
#include "MiniSave.h"
#include "Oracle.h"
#include "PackedResources.h"
#include "PartyPage.h"
#include "PlayerPage.h"
#include "SingleInstance.h"
#include "SwitchPage.h"
#include "TMainF.h"
#include "TSnapF.h"
#include "TestUiHost.h"
#include "Utility.h"

#include <QComboBox>
#include <QLocalServer>
#include <QLocalSocket>
#include <QDir>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using namespace quarlo;
using namespace quarlo::test;

namespace {

// A window with the built-in settings, shown and active, with the test's dialog answers.
struct Window {
    explicit Window(const TMainF::Options& options = defaults()) : w(host, options)
    {
        w.FormCreate();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
    static TMainF::Options defaults()
    {
        TMainF::Options o;
        o.settingsPath = QString(); // the built-in settings, whatever the working folder holds
        return o;
    }
    // Opens path through the File menu, as a user would.
    void open(const QString& path)
    {
        host.answers << path;
        w.MnOpen->trigger();
    }
    TestUiHost host;
    TMainF w;
};

QString CopyFixture(const TempDir& dir, const QString& name, const QString& as = {})
{
    const auto target = dir.file((as.isEmpty() ? name : as).toStdString());
    WriteFile(target, ReadFile(FixturePath(name.toStdString())));
    return QString::fromStdString(target.string());
}

void Shot(QWidget* widget, const QString& name)
{
    QTest::qWait(30); // let pending layouts settle first
    QDir().mkpath(QStringLiteral(QUARLO_SHOT_DIR));
    widget->grab().save(QStringLiteral(QUARLO_SHOT_DIR) + '/' + name + QStringLiteral(".png"));
}

} // namespace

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
    void saveAsWritesACopyAndStaysOnTheOpenedFile();
    void failedSaveKeepsTheEdits();
    void gameSystemMenu();
    void flagHoldingAnotherValueIsLeftAlone();
    void damagedSaveOpensButIsNeverSaved();
    void textsNamingFieldsAreNotTakenForThem();
    void shortcutGuards();
    void acceleratorsSwitchPages();
    void settingsLoadAndReload();
    void dropCases();
    void aboutBox();
    void secondStartRaisesTheFirst();
    void placementArithmetic();
    void screenshots();
};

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
    TMainF::Options options = Window::defaults();
    options.resources = [&](int id, std::vector<uint8_t>& bytes) {
        tried << id;
        if (id != brokenId)
            return LoadPackedResource(id, bytes);
        if (!damaged)
            return false;
        bytes.assign(200, 0x42); // not a picture
        return true;
    };
    TestUiHost host;
    TMainF w(host, options);
    QVERIFY(w.InitFailed());
    QCOMPARE(host.errors, QStringList{QStringLiteral("Initialization error. ")});
    QCOMPARE(tried, expectTried);
    w.FormCreate();
    QVERIFY(!w.isVisible());
}

void MainWindowTest::noFileState()
{
    Window win;
    TMainF& w = win.w;
    QVERIFY(!w.InitFailed());
    QVERIFY(win.host.errors.isEmpty());
    QVERIFY(w.windowTitle().startsWith(QStringLiteral("Quarlo - ")));
    QVERIFY(w.MnOpen->isEnabled());
    QVERIFY(!w.MnSave->isEnabled());
    QVERIFY(!w.MnSaveAs->isEnabled());
    QVERIFY(!w.MnClose->isEnabled());
    QVERIFY(w.MnExit->isEnabled());
    QVERIFY(!w.MnSystem->menuAction()->isVisible());
    QVERIFY(w.MnAllItems->isEnabled());
    QVERIFY(w.MnHideUnnamed->isEnabled());
    QCOMPARE(w.SelectPage->currentIndex(), 0);
    PartyPage* p = w.PartySheet;
    const QList<QWidget*> controls{p->SelectBox, p->GoldEdit, p->GoldSet, p->ItemList, p->ItemBox,
                                                       p->AddItem, p->SetItem, w.ActorSheet->ActorList,
                                                       w.ActorSheet->EquipBoxes[0], w.SwitchSheet->SwGoto,
                                                       w.SwitchSheet->GotoEdit};
    for (QWidget* c : controls)
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
    QCOMPARE(w.ActorSheet->ActorList->topLevelItemCount(), 10);
    QCOMPARE(w.ActorSheet->ActorList->topLevelItem(9)->text(0), QStringLiteral("Intelligence Plus"));
    QCOMPARE(w.ActorSheet->EquipBoxes[1]->count(), 10);
    QCOMPARE(w.size(), QSize(579, 389 + w.menuBar()->sizeHint().height()));
    QVERIFY(!w.SnapWindow->isVisible());
}

void MainWindowTest::openShowsTheSaveAndReloadDropsEdits()
{
    TempDir dir;
    const QString path = CopyFixture(dir, QStringLiteral("xp_basic.rxdata"));
    Window win;
    TMainF& w = win.w;
    win.open(path);
    QVERIFY2(win.host.errors.isEmpty(), qPrintable(win.host.errors.join('|')));
    QCOMPARE(w.windowTitle(), w.TitleBase() + QStringLiteral(" / xp_basic.rxdata"));
    QVERIFY(w.MnSave->isEnabled());
    QVERIFY(w.MnSystem->menuAction()->isVisible());
    PartyPage* p = w.PartySheet;
    QCOMPARE(p->GoldEdit->text(), QStringLiteral("100"));
    QCOMPARE(p->ItemList->topLevelItemCount(), 3);
    QVERIFY(p->ItemList->isEnabled());
    QCOMPARE(w.OpenSaveDialog.initialDir, QFileInfo(path).absolutePath());

    // an edit, then F5: the file is read again and the edit is gone
    p->GoldEdit->setText(QStringLiteral("4321"));
    p->GoldSet->click();
    QCOMPARE(w.document().ReadFixnum(w.document().Slot(PosGold)), 4321);
    w.SwitchSheet->FindEdit->setText(QStringLiteral("door"));
    QTest::keyClick(p->ItemList, Qt::Key_F5);
    QCOMPARE(w.document().ReadFixnum(w.document().Slot(PosGold)), 100);
    QCOMPARE(p->GoldEdit->text(), QStringLiteral("100"));
    QCOMPARE(w.Memo.FindText, QStringLiteral("door"));
    QVERIFY(w.Memo.Pending);

    w.MnClose->trigger();
    QVERIFY(!w.document().Loaded());
    QCOMPARE(w.windowTitle(), w.TitleBase());
    QVERIFY(w.OpenSaveDialog.fileName.isEmpty());
    QVERIFY(!w.MnSystem->menuAction()->isVisible());
    QCOMPARE(p->ItemList->topLevelItemCount(), 0);
    QTest::keyClick(p, Qt::Key_F5); // no save open: nothing
    QVERIFY(!w.document().Loaded());
}

void MainWindowTest::rejectedOpenLeavesNoFileOpen()
{
    TempDir dir;
    const QString good = CopyFixture(dir, QStringLiteral("vx_basic.rvdata"));
    WriteFile(dir.file("bad.rvdata"), std::vector<uint8_t>(9000, 'x'));
    Window win;
    win.open(good);
    QVERIFY(win.w.document().Loaded());
    win.open(QString::fromStdString(dir.file("bad.rvdata").string()));
    QCOMPARE(win.host.errors, QStringList{QStringLiteral("Incorrect data. ")});
    QVERIFY(!win.w.document().Loaded());
    QCOMPARE(win.w.windowTitle(), win.w.TitleBase());
    QVERIFY(!win.w.MnSave->isEnabled());
    QCOMPARE(win.w.PartySheet->ItemList->topLevelItemCount(), 0);

    // cancelling the dialog leaves an open save as it was
    win.open(good);
    win.host.answers << std::nullopt;
    win.w.MnOpen->trigger();
    QVERIFY(win.w.document().Loaded());
}

void MainWindowTest::saveInPlaceKeepsABackup()
{
    TempDir dir;
    const QString path = CopyFixture(dir, QStringLiteral("xp_basic.rxdata"));
    const auto original = ReadFile(path.toStdString());
    Window win;
    win.open(path);
    win.w.PartySheet->GoldEdit->setText(QStringLiteral("777"));
    win.w.PartySheet->GoldSet->click();
    win.w.MnSave->trigger();
    QVERIFY2(win.host.errors.isEmpty(), qPrintable(win.host.errors.join('|')));
    QVERIFY(win.host.asked.size() == 1);
    QCOMPARE(ReadFile(dir.file("xp_basic.rxbak")), original);
    SaveDocument again;
    QCOMPARE(again.Open(path.toStdString()), std::string());
    QCOMPARE(again.ReadFixnum(again.Slot(PosGold)), 777);
}

void MainWindowTest::saveOfABackupBecomesSaveAs()
{
    TempDir dir;
    const QString backup = CopyFixture(dir, QStringLiteral("vx_basic.rvdata"), QStringLiteral("game.rvbak"));
    const QString data = CopyFixture(dir, QStringLiteral("xp_basic.rxdata"), QStringLiteral("game.rvdata"));
    const auto before = ReadFile(data.toStdString());
    Window win;
    win.open(backup);
    win.host.answers << data;
    win.w.MnSave->trigger();
    QCOMPARE(win.host.asked.size(), 2);
    const FileDialogRequest request = win.host.asked.at(1);
    QVERIFY(request.save);
    QCOMPARE(request.fileName, QString::fromStdString(dir.file("game.rvdata").string()));
    QCOMPARE(request.filter, QStringLiteral("RPGVX Data (*.rvdata)|*.rvdata"));
    QCOMPARE(request.defaultSuffix, QStringLiteral("rvdata"));
    // the existing game.rvdata went to the backup that was opened, then was replaced
    QCOMPARE(ReadFile(backup.toStdString()), before);
    QCOMPARE(ReadFile(data.toStdString()), ReadFile(FixturePath("vx_basic.rvdata")));
}

void MainWindowTest::saveAsWritesACopyAndStaysOnTheOpenedFile()
{
    TempDir dir;
    const QString path = CopyFixture(dir, QStringLiteral("xp_basic.rxdata"));
    const QString copy = QString::fromStdString(dir.file("copy.rxdata").string());
    Window win;
    win.open(path);
    win.w.PartySheet->GoldEdit->setText(QStringLiteral("55555"));
    win.w.PartySheet->GoldSet->click();
    win.host.answers << copy;
    win.w.MnSaveAs->trigger();
    QVERIFY(QFileInfo::exists(copy));
    QVERIFY(!QFileInfo::exists(QString::fromStdString(dir.file("copy.rxbak").string())));
    QCOMPARE(win.w.windowTitle(), win.w.TitleBase() + QStringLiteral(" / xp_basic.rxdata"));
    QCOMPARE(ReadFile(path.toStdString()), ReadFile(FixturePath("xp_basic.rxdata")));
    win.w.MnSave->trigger();
    QVERIFY(ReadFile(path.toStdString()) != ReadFile(FixturePath("xp_basic.rxdata")));
}

void MainWindowTest::failedSaveKeepsTheEdits()
{
    TempDir dir;
    const QString path = CopyFixture(dir, QStringLiteral("xp_basic.rxdata"));
    Window win;
    win.open(path);
    win.w.PartySheet->GoldEdit->setText(QStringLiteral("31"));
    win.w.PartySheet->GoldSet->click();
    win.host.answers << QStringLiteral("/proc/self/nope.rxdata");
    win.w.MnSaveAs->trigger();
    QCOMPARE(win.host.errors.size(), 1);
    QVERIFY(win.w.document().Loaded());
    QCOMPARE(win.w.document().ReadFixnum(win.w.document().Slot(PosGold)), 31);
}

void MainWindowTest::gameSystemMenu()
{
    TempDir dir;
    Window win;
    TMainF& w = win.w;
    // counter 0: no reset item
    win.open(CopyFixture(dir, QStringLiteral("xp_edge.rxdata")));
    QVERIFY(!w.MnSysReset->isVisible());
    QVERIFY(!w.N4->isVisible());
    QVERIFY(!w.MnSysSave->isChecked());
    QVERIFY(w.MnSysMenu->isChecked());

    // counter 300: the reset shortens the image and hides the item
    win.open(CopyFixture(dir, QStringLiteral("xp_reordered.rxdata")));
    QVERIFY(w.MnSysReset->isVisible() && w.MnSysReset->isEnabled() && w.N4->isVisible());
    QVERIFY(w.MnSysSave->isChecked());
    const int32_t size = w.document().Image().size();
    const int32_t gold = w.document().Slot(PosGold);
    w.MnSysReset->trigger();
    QCOMPARE(w.document().Image().size(), size - 2);
    QCOMPARE(w.document().Slot(PosGold), gold - 2);
    QVERIFY(!w.MnSysReset->isVisible());
    QVERIFY(!w.uiLocked());

    // toggles are written at once; twice gives the byte back
    const int32_t flag = w.document().Slot(PosSaveDisabled);
    w.MnSysSave->trigger();
    QVERIFY(!w.MnSysSave->isChecked());
    QCOMPARE(char(w.document().Image().bytes()[static_cast<size_t>(flag)]), 'F');
    w.MnSysSave->trigger();
    QCOMPARE(char(w.document().Image().bytes()[static_cast<size_t>(flag)]), 'T');
    QCOMPARE(w.document().Image().size(), size - 2);
    QVERIFY(win.host.errors.isEmpty());

    w.MnClose->trigger();
    QVERIFY(!w.MnSystem->menuAction()->isVisible());
    QVERIFY(!w.MnSysSave->isChecked());
}

void MainWindowTest::flagHoldingAnotherValueIsLeftAlone()
{
    // a script left the number 1 in @encounter_disabled
    ByteBuilder save = MakeMiniSave();
    const auto at = static_cast<ptrdiff_t>(save.at("PosEncounterDisabled"));
    save.data[static_cast<size_t>(at)] = 'i';
    save.data.insert(save.data.begin() + at + 1, 0x06);
    TempDir dir;
    WriteFile(dir.file("flag.rxdata"), save.data);
    Window win;
    TMainF& w = win.w;
    win.open(QString::fromStdString(dir.file("flag.rxdata").string()));
    QVERIFY2(win.host.errors.isEmpty(), qPrintable(win.host.errors.join('|')));
    QVERIFY(w.MnSysBattle->text().endsWith(QStringLiteral("(holds another value)")));
    QVERIFY(!w.MnSysBattle->isChecked());
    QVERIFY(!w.MnSysMenu->text().contains(QStringLiteral("another")));

    const std::vector<uint8_t> before(w.document().Image().bytes().begin(), w.document().Image().bytes().end());
    w.MnSysBattle->trigger();
    QCOMPARE(win.host.errors.size(), 1);
    QVERIFY(win.host.errors.front().contains(QStringLiteral("other than true, false or nil")));
    QVERIFY(!w.MnSysBattle->isChecked());
    QVERIFY(w.document().Loaded());
    QVERIFY(std::equal(before.begin(), before.end(), w.document().Image().bytes().begin(), w.document().Image().bytes().end()));
}

void MainWindowTest::damagedSaveOpensButIsNeverSaved()
{
    // cut inside the map, behind every field
    TempDir dir;
    std::vector<uint8_t> bytes = ReadFile(FixturePath("xp_basic.rxdata"));
    bytes.resize(23000);
    const auto path = dir.file("cut.rxdata");
    WriteFile(path, bytes);
    Window win;
    TMainF& w = win.w;
    win.open(QString::fromStdString(path.string()));
    QVERIFY(w.document().Loaded());
    QCOMPARE(win.host.errors.size(), 1);
    QVERIFY2(win.host.errors.front().startsWith(QStringLiteral(
                 "\"cut.rxdata\" is damaged: dump 11 of the file breaks off at byte 23000 (the data ends early).")),
             qPrintable(win.host.errors.front()));
    QCOMPARE(w.windowTitle(), w.TitleBase() + QStringLiteral(" / cut.rxdata [damaged]"));
    QCOMPARE(w.PartySheet->GoldEdit->text(), QStringLiteral("100"));

    w.PartySheet->GoldEdit->setText(QStringLiteral("5"));
    w.PartySheet->GoldSet->click();
    w.MnSave->trigger();
    win.host.answers << QString::fromStdString(dir.file("copy.rxdata").string());
    w.MnSaveAs->trigger();
    QCOMPARE(win.host.errors.size(), 3);
    QVERIFY(win.host.errors.at(1).contains(QStringLiteral("Saving it is refused")));
    QVERIFY(win.host.errors.at(2).contains(QStringLiteral("Saving it is refused")));
    QCOMPARE(ReadFile(path), bytes);
    // no copy, backup or temporary file
    QCOMPARE(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
    QVERIFY(w.document().Loaded());
}

void MainWindowTest::textsNamingFieldsAreNotTakenForThem()
{
    TempDir dir;
    Window win;
    TMainF& w = win.w;
    for (const char* name : {"xp_decoy.rxdata", "vx_decoy.rvdata"}) {
        const nlohmann::json truth = GroundTruth(name);
        win.open(CopyFixture(dir, QString::fromLatin1(name)));
        QVERIFY2(win.host.errors.isEmpty(), qPrintable(win.host.errors.join('|')));
        QCOMPARE(w.PartySheet->GoldEdit->text(), QString::number(truth["gold"].get<int64_t>()));
        w.SelectPage->setCurrentIndex(1);
        const QString nameLine = w.ActorSheet->NameLabel->text();
        QVERIFY2(nameLine.startsWith(QString::fromStdString(truth["actor"]["name"].get<std::string>())), qPrintable(nameLine));
        w.SelectPage->setCurrentIndex(0);
    }
}

void MainWindowTest::shortcutGuards()
{
    TempDir dir;
    const QString path = CopyFixture(dir, QStringLiteral("vx_basic.rvdata"));
    Window win;
    TMainF& w = win.w;

    QTest::keyClick(w.PartySheet, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(win.host.asked.isEmpty());

    win.open(path);
    QVERIFY(w.document().Loaded());
    // Ctrl+C closes the save even in an edit box
    w.PartySheet->GoldEdit->setFocus();
    QTest::keyClick(w.PartySheet->GoldEdit, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(!w.document().Loaded());

    win.open(path);
    QTest::keyClick(w.PartySheet->ItemList, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(win.host.asked.size(), 3);
    QVERIFY(win.host.asked.last().save);

    // while the window is locked, the File heading blocks Ctrl+O and F5 waits
    w.SetUiEnabled(false);
    QTest::keyClick(w.PartySheet, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(win.host.asked.size(), 3);
    w.PartySheet->GoldEdit->setText(QStringLiteral("9"));
    w.SetUiEnabled(true);
    w.PartySheet->GoldSet->click();
    w.SetUiEnabled(false);
    QTest::keyClick(w.PartySheet, Qt::Key_F5);
    QCOMPARE(w.document().ReadFixnum(w.document().Slot(PosGold)), 9);
    w.SetUiEnabled(true);
    QVERIFY(win.host.errors.isEmpty());
}

void MainWindowTest::acceleratorsSwitchPages()
{
    Window win;
    TMainF& w = win.w;
    QTest::keyClick(w.PartySheet, Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(w.SelectPage->currentIndex(), 1);
    QVERIFY(!w.MnAllItems->isEnabled());
    QVERIFY(w.MnHideUnnamed->isEnabled());
    QTest::keyClick(w.ActorSheet, Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(w.SelectPage->currentIndex(), 2);
    QVERIFY(!w.MnHideUnnamed->isEnabled());
    // a page change while locked shows the page without filling it
    w.SetUiEnabled(false);
    QTest::keyClick(w.SwitchSheet, Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(w.SelectPage->currentIndex(), 0);
    QVERIFY(w.MnAllItems->isEnabled());
    w.SetUiEnabled(true);
    // Esc hides the snapshot window
    w.SnapWindow->show();
    w.activateWindow(); // keys go to the active window
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(w.PartySheet, Qt::Key_Escape);
    QVERIFY(!w.SnapWindow->isVisible());
}

void MainWindowTest::settingsLoadAndReload()
{
    TempDir dir;
    const auto ini = dir.file("game.ini");
    const std::string text = "[Game]\r\nName =  Test Game  \r\n[Items]\r\n1=Herb\r\n";
    WriteFile(ini, std::vector<uint8_t>(text.begin(), text.end()));
    const QString save = CopyFixture(dir, QStringLiteral("xp_basic.rxdata"));
    Window win;
    TMainF& w = win.w;
    QTest::keyClick(w.PartySheet, Qt::Key_F5, Qt::ControlModifier); // no settings file named: nothing
    QVERIFY(win.host.errors.isEmpty());
    win.open(save);
    w.PartySheet->SelectBox->setCurrentIndex(2);
    win.host.answers << QString::fromStdString(ini.string());
    QTest::keyClick(w.PartySheet, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(w.windowTitle(), QStringLiteral("Quarlo - Test Game / xp_basic.rxdata"));
    QCOMPARE(w.PartySheet->ItemList->topLevelItem(0)->text(0), QStringLiteral("Herb"));
    QCOMPARE(w.ActorSheet->EquipBoxes[0]->count(), 1);

    // Ctrl+F5 reads the file again
    const std::string changed = "[Game]\r\nName=Other\r\n";
    WriteFile(ini, std::vector<uint8_t>(changed.begin(), changed.end()));
    QTest::keyClick(w.PartySheet, Qt::Key_F5, Qt::ControlModifier);
    QCOMPARE(w.windowTitle(), QStringLiteral("Quarlo - Other / xp_basic.rxdata"));

    // a failed load keeps everything as it was
    std::filesystem::remove(ini);
    std::filesystem::create_directory(ini);
    QTest::keyClick(w.PartySheet, Qt::Key_F5, Qt::ControlModifier);
    QCOMPARE(win.host.errors.size(), 1);
    QCOMPARE(w.windowTitle(), QStringLiteral("Quarlo - Other / xp_basic.rxdata"));
}

void MainWindowTest::dropCases()
{
    TempDir dir;
    const QString first = CopyFixture(dir, QStringLiteral("xp_basic.rxdata"), QStringLiteral("first.RXDATA"));
    const QString second = CopyFixture(dir, QStringLiteral("vx_basic.rvdata"), QStringLiteral("second.rvdata"));
    const auto ini = dir.file("names.INI");
    const std::string text = "[Game]\r\nName=Dropped\r\n";
    WriteFile(ini, std::vector<uint8_t>(text.begin(), text.end()));
    WriteFile(dir.file("notes.txt"), {'x'});
    Window win;
    TMainF& w = win.w;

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
    drop({QString::fromStdString(dir.file("notes.txt").string())});
    QVERIFY(!w.document().Loaded());
    drop({first, second});
    QVERIFY2(w.document().Loaded(), qPrintable(win.host.errors.join('|')));
    QCOMPARE(w.windowTitle(), w.TitleBase() + QStringLiteral(" / first.RXDATA"));
    drop({QString::fromStdString(ini.string())});
    QCOMPARE(w.windowTitle(), QStringLiteral("Quarlo - Dropped / first.RXDATA"));
    drop({second});
    QCOMPARE(w.windowTitle(), QStringLiteral("Quarlo - Dropped / second.rvdata"));
    QCOMPARE(w.document().Variant(), GameVariant::Vx);

    // a rejected drop leaves no save open
    WriteFile(dir.file("bad.rxbak"), {});
    drop({QString::fromStdString(dir.file("bad.rxbak").string())});
    QVERIFY(!w.document().Loaded());
    QCOMPARE(win.host.errors, QStringList{QStringLiteral("File is empty. ")});

    // nothing is taken while the window is locked
    w.SetUiEnabled(false);
    QVERIFY(!w.acceptDrops());
    drop({first});
    QVERIFY(!w.document().Loaded());
    w.SetUiEnabled(true);
}

void MainWindowTest::aboutBox()
{
    Window win;
    QSize client;
    QPoint centre;
    QString okText;
    win.host.onDialog = [&](QDialog* box) {
        client = box->size();
        centre = box->frameGeometry().center();
        okText = box->findChild<QPushButton*>(QStringLiteral("OkButton"))->text();
    };
    win.w.MnAbout->trigger();
    QCOMPARE(win.host.dialogs, 1);
    QCOMPARE(client, QSize(280, 140));
    QCOMPARE(okText, QStringLiteral("ok"));
    QVERIFY((centre - win.w.frameGeometry().center()).manhattanLength() <= 2);
    emit win.w.PartySheet->ImgBox->doubleClicked();
    QCOMPARE(win.host.dialogs, 2);
    QCOMPARE(win.w.PartySheet->ImgBox->toolTip().split('\n').last().size(), 20);
}

void MainWindowTest::secondStartRaisesTheFirst()
{
    const QString name = QStringLiteral("quarlo-test-%1").arg(QCoreApplication::applicationPid());
    // a socket file left by a crashed copy does not stop a normal start
    {
        QLocalServer stale;
        QVERIFY(stale.listen(name));
    }
    SingleInstance first(name);
    QVERIFY(first.listen());
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUARLO_INSTANCE_NAME"), name);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(QUARLO_APP_BINARY), {QStringLiteral("some/save.rxdata")});
    QVERIFY(second.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 15000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(raised.count(), 1);

    // anything but the one request is ignored
    QLocalSocket stranger;
    stranger.connectToServer(name);
    QVERIFY(stranger.waitForConnected(1000));
    stranger.write("open /etc/passwd\n");
    stranger.flush();
    QTest::qWait(100);
    QCOMPARE(raised.count(), 1);
}

void MainWindowTest::placementArithmetic()
{
    QCOMPARE(CentredPosition(QRect(0, 0, 200, 100), QSize(101, 10)).x(), 50);
    QCOMPARE(CentredPosition(QRect(0, 0, 201, 100), QSize(101, 10)).x(), 51);
    QCOMPARE(ResizedRect(QRect(10, 10, 100, 100), 51, 51, true).topLeft(), QPoint(34, 34));
    QCOMPARE(ResizedRect(QRect(10, 10, 100, 100), 51, 51, false).topLeft(), QPoint(10, 10));
    QCOMPARE(FormatTraceSigned(-1), std::string("0xffffffffffffffff: -1"));
    QCOMPARE(FormatTraceUnsigned(-1), std::string("0xffffffffffffffff: 18446744073709551615"));
    QCOMPARE(FormatTraceSigned(300), std::string("0x000000000000012c: 300"));
}

void MainWindowTest::screenshots()
{
    TempDir dir;
    Window win;
    TMainF& w = win.w;
    const char* pages[] = {"party", "player", "switch"};
    for (int i = 0; i < 3; ++i) {
        w.SelectPage->setCurrentIndex(i);
        Shot(&w, QStringLiteral("nofile-%1").arg(QLatin1String(pages[i])));
    }
    win.host.onDialog = [](QDialog* box) { Shot(box, QStringLiteral("about")); };
    w.MnAbout->trigger();
    w.SelectPage->setCurrentIndex(0);
    win.open(CopyFixture(dir, QStringLiteral("vx_edge.rvdata")));
    w.PartySheet->SelectBox->setCurrentIndex(2);
    for (int i = 0; i < 3; ++i) {
        w.SelectPage->setCurrentIndex(i);
        Shot(&w, QStringLiteral("open-%1").arg(QLatin1String(pages[i])));
    }
    QVERIFY(win.host.errors.isEmpty());
}

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
