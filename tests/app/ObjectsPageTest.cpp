#include "Controls.h"
#include "MainWindow.h"
#include "ObjectModel.h"
#include "ObjectsPage.h"
#include "Oracle.h"
#include "TestUiHost.h"
#include "ByteBuilder.h"
#include "WindowFixture.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeView>
#include <QtTest>

using namespace quarlo;
using namespace quarlo::test;

namespace {

// The window on a copy of a fixture, the Objects page shown through its key.
struct ObjectsWindow : WindowFixture {
    // behind: bytes after the fixture's, such as a dump of its own
    explicit ObjectsWindow(const std::string& fixture, const std::vector<uint8_t>& behind = {})
        : WindowFixture("[Items]\r\n1=Potion\r\n[Switches]\r\n2=Door open\r\n", 0)
    {
        const std::string ext = fixture.substr(fixture.find('.'));
        path = dir.file("game" + ext);
        std::vector<uint8_t> bytes = readFile(fixturePath(fixture));
        bytes.insert(bytes.end(), behind.begin(), behind.end());
        writeFile(path, bytes);
        host.answers << QString::fromStdString(path.string());
        child<QAction>(w, "MnOpen")->trigger();
        QTest::keyClick(w.get(), Qt::Key_5, Qt::ControlModifier);
        p = child<ObjectsPage>(w, "ObjectSheet");
        view = child<QTreeView>(p, "ObjectTree");
    }
    // Types a path and presses Go to, as a user does.
    void goTo(const QString& to)
    {
        child<KeyEdit>(p, "ObjPathEdit")->setText(to);
        child<QPushButton>(p, "ObjGoto")->click();
    }
    void set(const QString& to, const QString& value)
    {
        goTo(to);
        QCOMPARE(currentPath(), to);
        child<KeyEdit>(p, "ObjValueEdit")->setText(value);
        QVERIFY(child<QPushButton>(p, "ObjSet")->isEnabled());
        child<QPushButton>(p, "ObjSet")->click();
    }
    QString cell(int column) const { return view->currentIndex().siblingAtColumn(column).data().toString(); }
    QString currentPath() const { return child<KeyEdit>(p, "ObjPathEdit")->text(); }
    QString status() const { return w->statusBar()->currentMessage(); }

    std::filesystem::path path;
    ObjectsPage* p = nullptr;
    QTreeView* view = nullptr;
};

void shot(QWidget* widget, const QString& name)
{
    QTest::qWait(30);
    QDir().mkpath(QStringLiteral(QUARLO_SHOT_DIR));
    widget->grab().save(QStringLiteral(QUARLO_SHOT_DIR) + '/' + name + QStringLiteral(".png"));
}

} // namespace

class ObjectsPageTest : public QObject {
    Q_OBJECT
private slots:
    void showsEveryDumpAndNames();
    void editsUndoAndSave();
    void findAndGoTo();
    void saveOfAnotherLayout();
    void offsetsOfALargeSaveAreNotCut();
};

// One row a dump; a row opens into what it holds, with the settings' names beside values.
void ObjectsPageTest::showsEveryDumpAndNames()
{
    ObjectsWindow win("xp_mixed.rxdata");
    QCOMPARE(child<QTabWidget>(win.w, "SelectPage")->currentIndex(), 4);
    QAbstractItemModel* model = win.view->model();
    QVERIFY(model->rowCount() >= 9);
    QCOMPARE(model->index(8, ObjectModel::NameColumn).data().toString(), QStringLiteral("#8"));
    QCOMPARE(model->index(8, ObjectModel::TypeColumn).data().toString(), QStringLiteral("Game_Party"));

    win.goTo(QStringLiteral("Game_Party.@items{1}"));
    QCOMPARE(win.cell(ObjectModel::ValueColumn), QStringLiteral("7"));
    QCOMPARE(win.cell(ObjectModel::GameNameColumn), QStringLiteral("Potion"));
    QVERIFY(win.view->isExpanded(win.view->currentIndex().parent()));
    win.goTo(QStringLiteral("Game_Switches.@data[2]"));
    QCOMPARE(win.cell(ObjectModel::TypeColumn), QStringLiteral("true"));
    QCOMPARE(win.cell(ObjectModel::GameNameColumn), QStringLiteral("Door open"));
    win.goTo(QStringLiteral("Game_Actors.@data[1].@name"));
    QCOMPARE(win.cell(ObjectModel::ValueColumn), QStringLiteral("Corvin"));
    QVERIFY(win.cell(ObjectModel::OffsetColumn).startsWith(QStringLiteral("0x")));

    // an array is shown, not written
    win.goTo(QStringLiteral("Game_Switches.@data"));
    QVERIFY(!child<KeyEdit>(win.p, "ObjValueEdit")->isEnabled());
    QVERIFY(win.status().endsWith(QStringLiteral("it is shown, not written.")));
    child<QPushButton>(win.p, "ObjCopyPath")->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Game_Switches.@data"));
    win.w->resize(900, 560);
    shot(win.w.get(), QStringLiteral("objects-page"));
    QVERIFY(win.host.errors.isEmpty());
}

// A whole number, a flag and text of another length are written in place; the view keeps its
// place; Undo takes the last back; after the save Ruby reads exactly the edits.
void ObjectsPageTest::editsUndoAndSave()
{
    ObjectsWindow win("xp_mixed.rxdata");
    const OracleResult before = runOracle(win.path);
    QVERIFY(before.ok);
    win.set(QStringLiteral("Game_Party.@gold"), QStringLiteral("123456"));
    QCOMPARE(win.status(), QStringLiteral("Game_Party.@gold set to 123456."));
    QCOMPARE(win.currentPath(), QStringLiteral("Game_Party.@gold"));
    QCOMPARE(win.cell(ObjectModel::ValueColumn), QStringLiteral("123456"));
    QVERIFY(win.w->isWindowModified());
    win.set(QStringLiteral("Game_Switches.@data[3]"), QStringLiteral("nil"));
    QCOMPARE(win.cell(ObjectModel::TypeColumn), QStringLiteral("nil"));
    // text that changes its length, in a dump followed by others
    win.set(QStringLiteral("Game_Actors.@data[1].@name"), QStringLiteral("Corvin the Elder"));
    QCOMPARE(win.cell(ObjectModel::ValueColumn), QStringLiteral("Corvin the Elder"));
    win.set(QStringLiteral("Game_Variables.@data[15]"), QStringLiteral("2.75"));
    QCOMPARE(win.cell(ObjectModel::TypeColumn), QStringLiteral("Float"));
    QCOMPARE(win.cell(ObjectModel::ValueColumn), QStringLiteral("2.75"));
    win.set(QStringLiteral("Game_Actors.@data[1].@hp"), QStringLiteral("1"));
    QTest::keyClick(win.view, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(win.currentPath(), QStringLiteral("Game_Actors.@data[1].@hp"));
    QCOMPARE(win.cell(ObjectModel::ValueColumn), QStringLiteral("612"));

    // a value the game cannot keep is refused, with nothing changed
    win.goTo(QStringLiteral("Game_Party.@gold"));
    child<KeyEdit>(win.p, "ObjValueEdit")->setText(QStringLiteral("\"text\""));
    QVERIFY(!child<QPushButton>(win.p, "ObjSet")->isEnabled());
    child<KeyEdit>(win.p, "ObjValueEdit")->setText(QStringLiteral("1073741824"));
    child<QPushButton>(win.p, "ObjSet")->click();
    QCOMPARE(win.host.errors.size(), 1);
    win.host.errors.clear();

    child<QAction>(win.w, "MnSave")->trigger();
    QVERIFY2(win.host.errors.isEmpty(), qPrintable(win.host.errors.join('|')));
    const OracleResult after = runOracle(win.path);
    QVERIFY(after.ok);
    const LineDiff diff = diffLines(before.lines, after.lines);
    QCOMPARE(qtLines(diff.added), QStringList({QStringLiteral("dump[3].@data[3] = nil"),
                                               QStringLiteral("dump[4].@data[15] = 2.75"),
                                               QStringLiteral("dump[7].@data[1].@name = \"Corvin the Elder\""),
                                               QStringLiteral("dump[8].@gold = 123456")}));
    QCOMPARE(diff.removed.size(), 4u);
}

// Find goes through names and values, Next goes on and round; a path that leads nowhere says
// which step failed.
void ObjectsPageTest::findAndGoTo()
{
    ObjectsWindow win("xp_mixed.rxdata");
    child<KeyEdit>(win.p, "ObjFindEdit")->setText(QStringLiteral("corvin"));
    child<QPushButton>(win.p, "ObjFind")->click();
    QVERIFY(win.cell(ObjectModel::ValueColumn).contains(QStringLiteral("corvin"), Qt::CaseInsensitive));
    const QString first = win.currentPath();
    QVERIFY(child<QPushButton>(win.p, "ObjNext")->isEnabled());
    child<QPushButton>(win.p, "ObjNext")->click();
    QVERIFY(win.currentPath() != first);
    QVERIFY(win.cell(ObjectModel::ValueColumn).contains(QStringLiteral("corvin"), Qt::CaseInsensitive));
    for (int i = 0; i < 10 && win.currentPath() != first; ++i)
        child<QPushButton>(win.p, "ObjNext")->click();
    QCOMPARE(win.currentPath(), first);
    QCOMPARE(win.status(), QStringLiteral("Found from the start again."));

    child<KeyEdit>(win.p, "ObjFindEdit")->setText(QStringLiteral("no such words"));
    child<QPushButton>(win.p, "ObjFind")->click();
    QCOMPARE(win.status(), QStringLiteral("\"no such words\" is not in the save."));

    win.goTo(QStringLiteral("Game_Party.@nothing"));
    QVERIFY(win.status().contains(QStringLiteral("has no @nothing")));
    win.goTo(QStringLiteral("Game_Party.@@"));
    QVERIFY(!win.status().isEmpty());
    // what a failed step said is not left standing when the next one finds its value
    win.goTo(QStringLiteral("Game_Party.@gold"));
    QCOMPARE(win.currentPath(), QStringLiteral("Game_Party.@gold"));
    QCOMPARE(win.status(), QString());
    child<KeyEdit>(win.p, "ObjFindEdit")->setText(QStringLiteral("no such words"));
    child<QPushButton>(win.p, "ObjFind")->click();
    child<KeyEdit>(win.p, "ObjFindEdit")->setText(QStringLiteral("corvin"));
    child<QPushButton>(win.p, "ObjFind")->click();
    QCOMPARE(win.status(), QString());
    QVERIFY(win.host.errors.isEmpty());
}

// A save that starts with a Hash and holds none of the pages' classes, as a later engine
// writes them, opens on the Objects page alone and takes an edit that Ruby then reads.
void ObjectsPageTest::saveOfAnotherLayout()
{
    WindowFixture win("", 0);
    ByteBuilder b;
    b.raw({0x04, 0x08, '{', 0x06, ':', 0x0A}).text("title").raw({'"', 0x0A}).text("Quest");
    b.raw({0x04, 0x08, 'o', ':', 0x0F}).text("Game_Timer").raw({0x06, ':', 0x0B}).text("@count").raw({'i', 0x2F});
    b.raw({0x04, 0x08, '"'}).fixnum(9000).text(std::string(9000, 'x')); // a save is never small
    const std::filesystem::path path = win.dir.file("game.rvdata2");
    writeFile(path, b.data);
    const OracleResult before = runOracle(path);
    QVERIFY(before.ok);
    win.host.answers << QString::fromStdString(path.string());
    child<QAction>(win.w, "MnOpen")->trigger();
    QVERIFY2(win.host.errors.isEmpty(), qPrintable(win.host.errors.join('|')));
    QVERIFY(!child<QWidget>(win.w, "PartySheet")->isEnabled());
    QTest::keyClick(win.w.get(), Qt::Key_5, Qt::ControlModifier);
    auto* page = child<ObjectsPage>(win.w, "ObjectSheet");
    QVERIFY(page->isEnabled());
    QCOMPARE(page->view()->model()->rowCount(), 3);
    child<KeyEdit>(page, "ObjPathEdit")->setText(QStringLiteral("Game_Timer.@count"));
    child<QPushButton>(page, "ObjGoto")->click();
    child<KeyEdit>(page, "ObjValueEdit")->setText(QStringLiteral("7"));
    child<QPushButton>(page, "ObjSet")->click();
    child<QAction>(win.w, "MnSave")->trigger();
    QVERIFY2(win.host.errors.isEmpty(), qPrintable(win.host.errors.join('|')));
    const OracleResult after = runOracle(path);
    QVERIFY(after.ok);
    const LineDiff diff = diffLines(before.lines, after.lines);
    QCOMPARE(qtLines(diff.added), QStringList({QStringLiteral("dump[1].@count = 7")}));
}

QTEST_MAIN(ObjectsPageTest)
// A save of 17 MB has offsets of seven hexadecimal digits; the column holds them whole.
void ObjectsPageTest::offsetsOfALargeSaveAreNotCut()
{
    // a String of 17 MB as a dump of its own behind the save: 04 08 " and its length
    const int32_t length = 17 << 20;
    std::vector<uint8_t> big = {0x04, 0x08, '"', 0x04};
    for (int k = 0; k < 4; ++k)
        big.push_back(static_cast<uint8_t>(length >> (8 * k)));
    big.resize(big.size() + static_cast<size_t>(length), 'x');
    std::vector<uint8_t> after = {0x04, 0x08, 'i', 0x06};
    big.insert(big.end(), after.begin(), after.end());
    ObjectsWindow win("xp_basic.rxdata", big);
    QAbstractItemModel* model = win.view->model();
    const int last = model->rowCount() - 1;
    const QString offset = model->index(last, ObjectModel::OffsetColumn).data().toString();
    QCOMPARE(offset.size(), 9); // 0x and seven digits
    const int room = win.view->header()->sectionSize(ObjectModel::OffsetColumn);
    QVERIFY2(win.view->fontMetrics().horizontalAdvance(offset) + 8 <= room,
             qPrintable(QStringLiteral("%1 in %2 px").arg(offset).arg(room)));
    QVERIFY(win.host.errors.isEmpty());
}

#include "ObjectsPageTest.moc"
