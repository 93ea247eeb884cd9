// File > Compare With... and the differences window, driven through the real window: the open
// save (as edited) against a second save Ruby made from the same fixture.
#include "ChangeModel.h"
#include "CompareWindow.h"
#include "Controls.h"
#include "MainWindow.h"
#include "Oracle.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace quarlo;
using namespace quarlo::test;

namespace {

const std::string Names = "[Switches]\r\n1=Door opened\r\n[Variables]\r\n2=Coins\r\n[Items]\r\n1=Potion\r\n2=Bread\r\n";

// One change of each kind the pages show, and a dump the open save does not have.
const std::string Changes = "iv(find(d, 'Game_Switches'), 'data')[1] = true;"
                            "iv(find(d, 'Game_Variables'), 'data')[2] = 500;"
                            "iv(find(d, 'Game_SelfSwitches'), 'data')[[3, 2, 'B'.b]] = true;"
                            "iv(find(d, 'Game_SelfSwitches'), 'data')[[9, 9, 'A'.b]] = true;"
                            "set(find(d, 'Game_Party'), 'gold', 777);"
                            "iv(find(d, 'Game_Party'), 'items').delete(1);"
                            "iv(find(d, 'Game_Party'), 'items')[2] = 9;"
                            "set(actors(d)[1], 'hp', 1);"
                            "d << 42";

// Path | Name | Old | New, as the list shows them.
const QStringList ExpectedRows = {
    "Game_Switches.@data[1] | Door opened | nil | true",
    "Game_Variables.@data[2] | Coins | 122 | 500",
    "Game_SelfSwitches.@data{[3,2,\"B\"]} |  | false | true",
    "Game_SelfSwitches.@data{[9,9,\"A\"]} |  | added | true",
    "Game_Actors.@data[2].@hp |  | 480 | 1",
    "Game_Party.@gold |  | 100 | 777",
    "Game_Party.@items{2} | Bread | 3 | 9",
    "Game_Party.@items{1} | Potion | 5 | removed",
    "#12 |  | added | 42",
};

void shot(QWidget* widget, const QString& name)
{
    QTest::qWait(30);
    QDir().mkpath(QStringLiteral(QUARLO_SHOT_DIR));
    widget->grab().save(QStringLiteral(QUARLO_SHOT_DIR) + '/' + name + QStringLiteral(".png"));
}

// The window on the fixture, and a second save with the changes beside it.
struct CompareFixture : WindowFixture {
    CompareFixture() : WindowFixture(Names, 0)
    {
        openSave(readFile(fixturePath("xp_basic.rxdata")));
        other = dir.file("later.rxdata");
        std::string said;
        QVERIFY2(rubyRewrite(fixturePath("xp_basic.rxdata"), other, Changes, &said), said.c_str());
    }

    // Runs File > Compare With..., the dialog answered with path, and waits for the outcome.
    void compareWith(const std::filesystem::path& path, bool expectFailure = false)
    {
        host.answers << QString::fromStdString(path.string());
        child<QAction>(w, "MnCompare")->trigger();
        // the main window goes on while the comparison runs, under a busy cursor
        QVERIFY(child<CompareWindow>(w, "CompareWindow")->busy());
        QVERIFY(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor);
        waitForComparison(expectFailure);
        QVERIFY(!QApplication::overrideCursor());
    }
    void waitForComparison(bool expectFailure = false)
    {
        window = child<CompareWindow>(w, "CompareWindow");
        QSignalSpy shown(window, &CompareWindow::comparisonShown);
        QSignalSpy failed(window, &CompareWindow::comparisonFailed);
        QTRY_VERIFY_WITH_TIMEOUT(shown.count() + failed.count() > 0, 20000);
        QCOMPARE(failed.count(), expectFailure ? 1 : 0);
        QTRY_VERIFY(!window->busy());
    }

    QTableView* list() const { return child<QTableView>(window, "CompareList"); }
    QStringList rows() const
    {
        QStringList out;
        const QAbstractItemModel* m = list()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->index(r, c).data().toString();
            out << cells.join(QStringLiteral(" | "));
        }
        return out;
    }
    QString summary() const { return child<QLabel>(window, "CompareSummary")->text(); }
    // The list's row whose path is path, as the list shows it.
    QModelIndex rowOf(const QString& path) const
    {
        const QAbstractItemModel* m = list()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            if (m->index(r, ChangeModel::PathColumn).data().toString() == path)
                return m->index(r, ChangeModel::PathColumn);
        }
        return {};
    }

    std::filesystem::path other;
    CompareWindow* window = nullptr;
};

} // namespace

class CompareWindowTest : public QObject {
    Q_OBJECT
private slots:
    void listsEachDifferenceWithItsName();
    void anUnsavedEditIsCompared();
    void filterOverEveryColumn();
    void choosingARowShowsItsValue_data();
    void choosingARowShowsItsValue();
    void aFileThatCannotBeComparedIsNamed();
    void aDamagedFileSaysWhereItStops();
};

void CompareWindowTest::listsEachDifferenceWithItsName()
{
    CompareFixture f;
    QVERIFY(child<QAction>(f.w, "MnCompare")->isEnabled());
    f.compareWith(f.other);
    QCOMPARE(f.host.asked.size(), 2);
    // the same files as Open offers, from where the open save is
    QCOMPARE(f.host.asked.last().filter, f.host.asked.first().filter);
    QVERIFY(!f.host.asked.last().save);
    QCOMPARE(f.rows(), ExpectedRows);
    QCOMPARE(f.summary(), QStringLiteral("9 differences."));
    QVERIFY(f.window->isVisible());
    QVERIFY(f.host.errors.isEmpty());
    QCOMPARE(f.w->statusBar()->currentMessage(), QStringLiteral("9 differences found."));
    // the window's own save is only read
    QVERIFY(!f.w->document().modified());
    shot(f.window, QStringLiteral("compare-window"));

    // the same file again: nothing differs
    f.compareWith(f.dir.file("game.rxdata"));
    QCOMPARE(f.rows(), QStringList());
    QCOMPARE(f.summary(), QStringLiteral("The saves do not differ."));
    QTest::keyClick(f.list(), Qt::Key_Escape);
    QVERIFY(!f.window->isVisible());
}

// The open save is compared as edited, not as it is on disk; compareWith is what the notice
// of a save changed on disk calls.
void CompareWindowTest::anUnsavedEditIsCompared()
{
    CompareFixture f;
    auto* gold = child<KeyEdit>(f.w, "GoldEdit");
    gold->setText(QStringLiteral("555"));
    child<QPushButton>(f.w, "GoldSet")->click();
    QVERIFY(f.w->document().modified());

    f.w->compareWith(QString::fromStdString(f.dir.file("game.rxdata").string()));
    f.waitForComparison();
    QCOMPARE(f.rows(), QStringList{"Game_Party.@gold |  | 555 | 100"});
    QVERIFY(f.w->document().modified());

    f.w->compareWith(QString::fromStdString(f.other.string()));
    f.waitForComparison();
    QCOMPARE(f.rowOf(QStringLiteral("Game_Party.@gold")).siblingAtColumn(ChangeModel::OldColumn).data().toString(),
             QStringLiteral("555"));
    QCOMPARE(f.rows().size(), ExpectedRows.size());

    // asked again before the first is done: only the last one asked for is shown
    f.w->compareWith(QString::fromStdString(f.other.string()));
    f.w->compareWith(QString::fromStdString(f.dir.file("game.rxdata").string()));
    f.waitForComparison();
    QTRY_VERIFY(!f.window->busy());
    QCOMPARE(f.rows(), QStringList{"Game_Party.@gold |  | 555 | 100"});
    QVERIFY(!QApplication::overrideCursor());
}

void CompareWindowTest::filterOverEveryColumn()
{
    CompareFixture f;
    f.compareWith(f.other);
    auto* filter = child<QLineEdit>(f.window, "CompareFilter");
    struct Case {
        const char* text;
        QStringList rows;
    };
    const Case cases[] = {
        {"DOOR", {ExpectedRows[0]}},                                 // a name, case ignored
        {"@items", {ExpectedRows[6], ExpectedRows[7]}},              // paths
        {"777", {ExpectedRows[5]}},                                  // a new value
        {"removed", {ExpectedRows[7]}},                              // the side that is not there
        {"480", {ExpectedRows[4]}},                                  // an old value
        {"nothing like it", {}},
    };
    for (const Case& c : cases) {
        filter->setText(QString::fromLatin1(c.text));
        QCOMPARE(f.rows(), c.rows);
        QCOMPARE(f.summary(), QStringLiteral("%1 of 9 differences shown.").arg(c.rows.size()));
    }
    filter->clear();
    QCOMPARE(f.rows(), ExpectedRows);
    QCOMPARE(f.summary(), QStringLiteral("9 differences."));
}

void CompareWindowTest::choosingARowShowsItsValue_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("enter"); // Enter instead of a double-click
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("row"); // the list's row, or the actor box's entry
    QTest::addColumn<QString>("shownPath"); // what the Objects page shows

    QTest::newRow("switch") << "Game_Switches.@data[1]" << false << "SwitchSheet" << "SwitchList" << 1 << "";
    QTest::newRow("variable by Enter") << "Game_Variables.@data[2]" << true << "VariableSheet" << "VariableList" << 2 << "";
    QTest::newRow("gold") << "Game_Party.@gold" << false << "PartySheet" << "" << 0 << "";
    QTest::newRow("item removed") << "Game_Party.@items{1}" << true << "PartySheet" << "" << 0 << "";
    // the page opens on the armors: the items are chosen and the item's own line selected
    QTest::newRow("item changed") << "Game_Party.@items{2}" << false << "PartySheet" << "ItemList" << 1 << "";
    QTest::newRow("second actor's field") << "Game_Actors.@data[2].@hp" << false << "ActorSheet" << "ActorBox" << 1 << "";
    QTest::newRow("self switch") << "Game_SelfSwitches.@data{[3,2,\"B\"]}" << false << "ObjectSheet" << "" << 0
                                 << "Game_SelfSwitches.@data{[3,2,\"B\"]}";
    // only the other save has it: the value that would hold it
    QTest::newRow("self switch added") << "Game_SelfSwitches.@data{[9,9,\"A\"]}" << false << "ObjectSheet" << "" << 0
                                       << "Game_SelfSwitches.@data";
    QTest::newRow("dump added") << "#12" << true << "ObjectSheet" << "" << 0 << "";
}

void CompareWindowTest::choosingARowShowsItsValue()
{
    QFETCH(QString, path);
    QFETCH(bool, enter);
    QFETCH(QString, page);
    QFETCH(QString, list);
    QFETCH(int, row);
    QFETCH(QString, shownPath);

    CompareFixture f;
    auto* pages = child<QTabWidget>(f.w, "SelectPage");
    // from another page than the one expected, so that landing there means something
    pages->setCurrentWidget(child<QWidget>(f.w, page == QStringLiteral("ObjectSheet") ? "SwitchSheet" : "ObjectSheet"));
    f.compareWith(f.other);
    const QModelIndex index = f.rowOf(path);
    QVERIFY(index.isValid());
    QTableView* view = f.list();
    view->scrollTo(index);
    if (enter) {
        view->setCurrentIndex(index);
        QTest::keyClick(view, Qt::Key_Return);
    } else {
        const QPoint at = view->visualRect(index).center();
        // a person's double-click: the first click, then the second one as a double-click
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    QCOMPARE(pages->currentWidget()->objectName(), page);
    if (list == QStringLiteral("ActorBox"))
        QCOMPARE(child<QComboBox>(f.w, "ActorBox")->currentIndex(), row);
    else if (!list.isEmpty())
        QCOMPARE(child<ReportView>(f.w, list.toLatin1().constData())->selectedRow(), row);
    if (list == QStringLiteral("ItemList"))
        QCOMPARE(child<ReportView>(f.w, "ItemList")->textAt(row), index.siblingAtColumn(ChangeModel::NameColumn).data().toString());
    if (page == QStringLiteral("ObjectSheet"))
        QCOMPARE(child<KeyEdit>(f.w, "ObjPathEdit")->text(), shownPath);
    if (page == QStringLiteral("ObjectSheet") && shownPath != path)
        QVERIFY2(f.w->statusBar()->currentMessage().contains(QStringLiteral("Only the other save has that value.")),
                 qPrintable(f.w->statusBar()->currentMessage()));
    QVERIFY(f.host.errors.isEmpty());
    QVERIFY(!f.w->document().modified());
    shot(f.w.get(), QStringLiteral("compare-went-to-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
}

void CompareWindowTest::aFileThatCannotBeComparedIsNamed()
{
    CompareFixture f;
    const std::filesystem::path text = f.dir.file("notes.rxdata");
    writeFile(text, std::vector<uint8_t>(9000, 'x'));
    const std::vector<uint8_t> before = readFile(f.dir.file("game.rxdata"));
    struct Case {
        std::filesystem::path file;
        QString named;
    };
    const Case cases[] = {
        {f.dir.file("missing.rxdata"), QStringLiteral("missing.rxdata")},
        {text, QStringLiteral("notes.rxdata")},
    };
    for (const Case& c : cases) {
        f.host.errors.clear();
        f.compareWith(c.file, true);
        QCOMPARE(f.host.errors.size(), 1);
        QVERIFY2(f.host.errors.first().contains(c.named), qPrintable(f.host.errors.first()));
        QVERIFY(!f.window->isVisible());
        QCOMPARE(f.window->model()->rowCount(), 0);
    }
    // nothing of the open save or its file was touched
    QVERIFY(f.w->document().loaded());
    QVERIFY(!f.w->document().modified());
    QCOMPARE(readFile(f.dir.file("game.rxdata")), before);

    // a dialog cancelled compares nothing; with no save open there is nothing to compare
    child<QAction>(f.w, "MnCompare")->trigger();
    QVERIFY(!f.window->isVisible());
    child<QAction>(f.w, "MnClose")->trigger();
    QVERIFY(!child<QAction>(f.w, "MnCompare")->isEnabled());
}

void CompareWindowTest::aDamagedFileSaysWhereItStops()
{
    CompareFixture f;
    std::vector<uint8_t> bytes = readFile(f.other);
    bytes.resize(bytes.size() - 10);
    const std::filesystem::path cut = f.dir.file("cut.rxdata");
    writeFile(cut, bytes);
    f.compareWith(cut);
    // the last dumps are broken or gone; what came before them is listed
    QVERIFY(f.rows().contains(ExpectedRows[0]));
    QVERIFY(f.rows().contains(ExpectedRows[5]));
    QVERIFY2(f.summary().contains(QStringLiteral("\"cut.rxdata\" is damaged")), qPrintable(f.summary()));
    QVERIFY(f.summary().contains(QStringLiteral("Only its whole dumps were compared.")));
    QVERIFY(f.host.errors.isEmpty());
    shot(f.window, QStringLiteral("compare-window-damaged"));
}

QTEST_MAIN(CompareWindowTest)
#include "CompareWindowTest.moc"
