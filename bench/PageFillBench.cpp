// The Party and Player page fills in the real window: the inventory of 300 items and an actor
// with 300 skills, every one named, against the editors' fills alone in the same run.

#include "ActorEditor.h"
#include "BenchSaves.h"
#include "InventoryEditor.h"
#include "MiniSave.h"
#include "SaveDocument.h"
#include "Settings.h"

#include "BenchWindow.h"
#include "MainWindow.h"
#include "PartyPage.h"
#include "PlayerPage.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QTabWidget>

#include <fstream>
#include <string>

namespace quarlo::bench {
namespace {

// Times the refill of two 300-row lists at two levels: an editor called directly on an opened
// document, and a page's fill() inside a live MainWindow. Both levels work from one generated save
// and one settings text, parsed in memory for the editors and written to a file for the window, so
// the gap between paired results is what the page adds. Opening, parsing and window construction
// happen before the timed loops. The row count is checked after each fill, so a short list ends as
// an error rather than as a fast result.
constexpr int64_t ListLength = 300;

// 300 items, and an actor who knows 300 of the 600 skills the settings name.
std::filesystem::path longListsSave()
{
    // Google Benchmark can enter a benchmark function several times while it settles the iteration
    // count. The static initialiser writes the save on the first call, and later calls get the
    // same path.
    static const std::filesystem::path path = [] {
        test::MiniSaveOptions options;
        options.items.clear();
        // Amounts cycle through 1 to 99 and are never zero: id 98 gives 99, id 99 gives 1 and id
        // 300 gives 4.
        for (int64_t id = 1; id <= ListLength; ++id)
            options.items.emplace_back(id, id % 99 + 1);
        options.skills.clear();
        // The ids are the even numbers 2 to 600, so known skills alternate with named ones the
        // actor lacks.
        for (int64_t id = 1; id <= ListLength; ++id)
            options.skills.push_back(2 * id);
        options.size = 20000;
        const std::filesystem::path out = runFile("longlists.rxdata");
        writeBytes(out, test::makeMiniSave(options).data);
        return out;
    }();
    return path;
}

std::string longListsIni()
{
    std::string text = "[Items]\r\n";
    for (int64_t id = 1; id <= ListLength; ++id)
        text += std::to_string(id) + "=Item " + std::to_string(id) + "\r\n";
    text += "[Skills]\r\n";
    // Names must reach twice ListLength because the actor's highest skill id is 600. Stopping at
    // 300 would leave the skills from 302 up without a name.
    for (int64_t id = 1; id <= 2 * ListLength; ++id)
        text += std::to_string(id) + "=Skill " + std::to_string(id) + " of the fourth circle\r\n";
    return text;
}

std::filesystem::path longListsIniFile()
{
    static const std::filesystem::path path = [] {
        const std::filesystem::path out = runFile("longlists.ini");
        // The temporary stream is flushed and closed at the end of this statement, before the path
        // is handed out for the window to read. Binary mode keeps the \r\n endings as built.
        std::ofstream(out, std::ios::binary) << longListsIni();
        return out;
    }();
    return path;
}

// Opens the save of long lists, or skips the benchmark with the reason.
bool openLongLists(SaveDocument& doc, benchmark::State& state)
{
    // On false the state already carries the error, and the caller has to return without entering
    // its loop.
    if (const std::string error = doc.open(longListsSave()).message(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return false;
    }
    return true;
}

// The floors: what each page's fill asks of its editor.
void BM_FillItems300Editor(benchmark::State& state)
{
    const Settings settings = parseSettings(longListsIni());
    SaveDocument doc;
    if (!openLongLists(doc, state))
        return;
    InventoryEditor editor;
    editor.setKind(static_cast<int>(InventoryKind::Items));
    for (auto _ : state) {
        if (!editor.fill(doc, settings) || editor.rows().size() != static_cast<size_t>(ListLength)) {
            state.SkipWithError("fill failed");
            // SkipWithError doesn't leave the loop by itself, so the break is needed.
            break;
        }
        benchmark::DoNotOptimize(editor.rows().data());
    }
}

void BM_FillSkills300Editor(benchmark::State& state)
{
    const Settings settings = parseSettings(longListsIni());
    SaveDocument doc;
    if (!openLongLists(doc, state))
        return;
    ActorEditor editor;
    for (auto _ : state) {
        if (!editor.fill(doc, settings) || editor.skillRows().size() != static_cast<size_t>(ListLength)) {
            state.SkipWithError("fill failed");
            break;
        }
        benchmark::DoNotOptimize(editor.skillRows().data());
    }
}

// The window with the save open on the given page; the list is found by its name.
struct OpenWindow {
    // The host is declared before the window because the window is constructed with it; members
    // are built in that order and destroyed in reverse. The save's path goes to the host alone,
    // while the settings path goes in through the options, which a lambda fills so that they're
    // ready inside the initialiser list.
    explicit OpenWindow(int page)
        : host(QString::fromStdString(longListsSave().string())), window(host, [] {
              MainWindow::Options options;
              options.settingsPath = QString::fromStdString(longListsIniFile().string());
              return options;
          }())
    {
        window.findChild<QAction*>(QStringLiteral("MnOpen"))->trigger();
        window.findChild<QTabWidget*>(QStringLiteral("SelectPage"))->setCurrentIndex(page);
    }
    BenchHost host;
    MainWindow window;
};

void BM_PartyPageFillItems300(benchmark::State& state)
{
    // Qt needs an application object before the first widget is constructed, so this comes ahead
    // of OpenWindow.
    ensureApplication();
    OpenWindow open(0);
    auto* page = open.window.findChild<PartyPage*>(QStringLiteral("PartySheet"));
    auto* list = open.window.findChild<QAbstractItemView*>(QStringLiteral("ItemList"));
    auto* inventory = open.window.findChild<QComboBox*>(QStringLiteral("SelectBox"));
    // A failed open shows up as text collected in host.errors, and a lookup by a changed object
    // name gives null. Both are tested before the pointers are used.
    if (!open.host.errors.isEmpty() || !page || !list || !inventory) {
        state.SkipWithError("the window did not open the save");
        return;
    }
    // The enum value serves as the combo box index, so the order of the box's entries must match
    // InventoryKind.
    inventory->setCurrentIndex(static_cast<int>(InventoryKind::Items));
    for (auto _ : state) {
        // The loop calls fill() directly and doesn't return to the event loop between passes, so
        // paint events left in the queue aren't part of the time.
        page->fill();
        if (list->model()->rowCount() != static_cast<int>(ListLength)) {
            state.SkipWithError("fill failed");
            break;
        }
    }
    state.counters["rows"] = static_cast<double>(list->model()->rowCount());
}

void BM_PlayerPageFillSkills300(benchmark::State& state)
{
    ensureApplication();
    OpenWindow open(1);
    auto* page = open.window.findChild<PlayerPage*>(QStringLiteral("ActorSheet"));
    auto* list = open.window.findChild<QAbstractItemView*>(QStringLiteral("SkillList"));
    if (!open.host.errors.isEmpty() || !page || !list) {
        state.SkipWithError("the window did not open the save");
        return;
    }
    for (auto _ : state) {
        page->fill();
        // Counting through the view's model checks what reached the list, not just what the editor
        // read.
        if (list->model()->rowCount() != static_cast<int>(ListLength)) {
            state.SkipWithError("fill failed");
            break;
        }
    }
    state.counters["rows"] = static_cast<double>(list->model()->rowCount());
}

} // namespace

// Benchmarks run in the order they're registered, which puts each editor's floor right above its
// page in the report.
BENCHMARK(BM_FillItems300Editor)->Unit(benchmark::kMicrosecond)->Apply(medians);
BENCHMARK(BM_PartyPageFillItems300)->Unit(benchmark::kMicrosecond)->Apply(medians);
BENCHMARK(BM_FillSkills300Editor)->Unit(benchmark::kMicrosecond)->Apply(medians);
BENCHMARK(BM_PlayerPageFillSkills300)->Unit(benchmark::kMicrosecond)->Apply(medians);

} // namespace quarlo::bench
