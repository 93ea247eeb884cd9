#include "Controls.h"
#include "MainWindow.h"
#include "Oracle.h"
#include "TestUiHost.h"
#include "VariablePage.h"
#include "WindowFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QtTest>

#include <fstream>

#include <nlohmann/json.hpp>

using namespace quarlo;
using namespace quarlo::test;

namespace {

// The window on a copy of a fixture with variables of every kind, the Variables page shown.
struct VariableWindow : WindowFixture {
    explicit VariableWindow(const std::string& fixture)
        : WindowFixture("[Variables]\r\n3=Coins\r\n7=Door state\r\n", 3)
    {
        const std::string ext = fixture.substr(fixture.find('.'));
        path = dir.file("game" + ext);
        writeFile(path, readFile(fixturePath(fixture)));
        host.answers << QString::fromStdString(path.string());
        child<QAction>(w, "MnOpen")->trigger();
        p = child<VariablePage>(w, "VariableSheet");
        list = child<ReportView>(p, "VariableList");
    }
    // Chooses the row, types the value and presses Set, as a user does.
    void set(int row, const QString& value)
    {
        list->selectRow(row);
        child<KeyEdit>(p, "VarValueEdit")->setText(value);
        child<QPushButton>(p, "VarSet")->click();
    }
    QString cell(int row, int column) const { return list->model()->index(row, column).data().toString(); }

    std::filesystem::path path;
    VariablePage* p = nullptr;
    ReportView* list = nullptr;
};

} // namespace

class VariablePageTest : public QObject {
    Q_OBJECT
private slots:
    void showsEveryKind_data();
    void showsEveryKind();
    void setWritesWhatRubyReads_data();
    void setWritesWhatRubyReads();
    void gotoFindAndUndo();
    void gotoAndFindWorkAfterARefill();
};

namespace {

void bothGenerations()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("xp") << QStringLiteral("xp_mixed.rxdata");
    QTest::newRow("vx") << QStringLiteral("vx_mixed.rvdata");
}

} // namespace

void VariablePageTest::showsEveryKind_data()
{
    bothGenerations();
}

// Every element is a row numbered as the game numbers it; what is not nil or a whole number
// is shown with its type and cannot be written.
void VariablePageTest::showsEveryKind()
{
    QFETCH(QString, fixture);
    VariableWindow win(fixture.toStdString());
    std::string json = fixture.toStdString();
    json = json.substr(0, json.find('.')) + ".json";
    const nlohmann::json truth = nlohmann::json::parse(std::ifstream(fixturePath(json)))["variables"];
    QCOMPARE(win.list->rowCount(), static_cast<int>(truth.size()));
    QCOMPARE(win.cell(3, 0), QStringLiteral("#0003 - Coins"));
    QCOMPARE(win.cell(4, 0), QStringLiteral("#0004"));
    int readOnly = 0;
    for (int r = 0; r < win.list->rowCount(); ++r) {
        const nlohmann::json& v = truth[static_cast<size_t>(r)];
        const QString type = QString::fromStdString(v["type"].get<std::string>());
        QCOMPARE(win.cell(r, 2), type);
        if (v["value"].is_number())
            QCOMPARE(win.cell(r, 1), QString::number(v["value"].get<int64_t>()));
        win.list->selectRow(r);
        const bool editable = type == QStringLiteral("nil") || type == QStringLiteral("Fixnum");
        QCOMPARE(child<KeyEdit>(win.p, "VarValueEdit")->isEnabled(), editable);
        readOnly += editable ? 0 : 1;
    }
    QVERIFY(readOnly >= 8);
    QVERIFY(win.host.errors.isEmpty());
}

void VariablePageTest::setWritesWhatRubyReads_data()
{
    bothGenerations();
}

// Whole numbers of every length, negative ones and a nil element take new values; after the
// save Ruby reads exactly those and nothing else changed, though the lengths moved the rows
// behind them. A value the game cannot hold cannot be set.
void VariablePageTest::setWritesWhatRubyReads()
{
    QFETCH(QString, fixture);
    VariableWindow win(fixture.toStdString());
    const OracleResult before = runOracle(win.path);
    QVERIFY(before.ok);
    const std::vector<std::pair<int, QString>> edits{
        {1, QStringLiteral("5")},           // nil becomes a number
        {2, QStringLiteral("-124")},        // 0 becomes a longer negative
        {5, QStringLiteral("1073741823")},  // the largest
        {6, QStringLiteral("-1073741824")}, // the smallest
        {9, QStringLiteral("-1")},
    };
    for (const auto& [row, value] : edits) {
        win.set(row, value);
        QCOMPARE(win.cell(row, 1), value);
        QCOMPARE(win.cell(row, 2), QStringLiteral("Fixnum"));
    }
    QCOMPARE(win.w->statusBar()->currentMessage(), QStringLiteral("Variable #0009 set to %1.").arg(QLocale().toString(-1)));
    win.list->selectRow(3);
    child<KeyEdit>(win.p, "VarValueEdit")->setText(QStringLiteral("1073741824"));
    QVERIFY(!child<QPushButton>(win.p, "VarSet")->isEnabled());

    child<QAction>(win.w, "MnSave")->trigger();
    QVERIFY2(win.host.errors.isEmpty(), qPrintable(win.host.errors.join('|')));
    const OracleResult after = runOracle(win.path);
    QVERIFY(after.ok);
    const LineDiff diff = diffLines(before.lines, after.lines);
    std::vector<std::string> added;
    for (const auto& [row, value] : edits)
        added.push_back("@data[" + std::to_string(row) + "] = " + value.toStdString());
    QCOMPARE(diff.added.size(), added.size());
    for (size_t i = 0; i < added.size(); ++i)
        QVERIFY2(diff.added[i].ends_with(added[i]), diff.added[i].c_str());
}

// Go to and Find reach rows as on the Switch page; Undo brings the old value back on the page.
void VariablePageTest::gotoFindAndUndo()
{
    VariableWindow win("xp_mixed.rxdata");
    child<KeyEdit>(win.p, "VarGotoEdit")->setText(QStringLiteral("12"));
    child<QPushButton>(win.p, "VarGoto")->click();
    QCOMPARE(win.list->selectedRow(), 12);
    child<KeyEdit>(win.p, "VarFindEdit")->setText(QStringLiteral("door"));
    child<QPushButton>(win.p, "VarFind")->click();
    QCOMPARE(win.list->selectedRow(), 7);

    const QString old = win.cell(3, 1);
    win.set(3, QStringLiteral("-300"));
    QVERIFY(win.w->isWindowModified());
    QTest::keyClick(win.list, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(win.cell(3, 1), old);
    QVERIFY(!win.w->isWindowModified());
    QTest::keyClick(win.list, Qt::Key_4, Qt::ControlModifier); // already there: nothing
    QCOMPARE(child<QTabWidget>(win.w, "SelectPage")->currentIndex(), 3);
}

// Leaving the page and coming back fills it again with the boxes as they were: their buttons
// work as before, though the boxes' texts did not change.
void VariablePageTest::gotoAndFindWorkAfterARefill()
{
    VariableWindow win("xp_mixed.rxdata");
    child<KeyEdit>(win.p, "VarGotoEdit")->setText(QStringLiteral("12"));
    child<KeyEdit>(win.p, "VarFindEdit")->setText(QStringLiteral("door"));
    auto* pages = child<QTabWidget>(win.w, "SelectPage");
    pages->setCurrentIndex(0);
    pages->setCurrentIndex(3);
    QCOMPARE(child<KeyEdit>(win.p, "VarGotoEdit")->text(), QStringLiteral("12"));
    QVERIFY(child<QPushButton>(win.p, "VarGoto")->isEnabled());
    QVERIFY(child<QPushButton>(win.p, "VarFind")->isEnabled());
    child<QPushButton>(win.p, "VarGoto")->click();
    QCOMPARE(win.list->selectedRow(), 12);
    child<QPushButton>(win.p, "VarFind")->click();
    QCOMPARE(win.list->selectedRow(), 7);
}

QTEST_MAIN(VariablePageTest)
#include "VariablePageTest.moc"
