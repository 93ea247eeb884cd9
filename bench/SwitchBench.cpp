// The Switch page: reading 6,000 switches and captioning each with its settings name.

#include "BenchSaves.h"
#include "MiniSave.h"
#include "SaveDocument.h"
#include "Settings.h"
#include "SwitchEditor.h"

#ifdef QUARLO_BENCH_GUI
#include "BenchWindow.h"
#include "MainWindow.h"
#include "SwitchPage.h"

#include <QAbstractItemView>
#include <QAction>
#include <QTabWidget>

#include <fstream>
#endif

namespace quarlo::bench {
namespace {

// Measures a 6,000-row switch list first without widgets, as an editor fill followed by
// captioning, and then, in builds with QUARLO_BENCH_GUI, as the page's own fill() in a real
// window. Both use the same generated save and identical names, which reach the editor path as
// parsed Settings and the window as an ini file. Setup stays outside the timed loops, and a wrong
// row count stops the run with an error.
constexpr size_t SwitchCount = 6000;

std::filesystem::path switches6000Save()
{
    static const std::filesystem::path path = [] {
        test::MiniSaveOptions options;
        options.switches.clear();
        // Indexing the literal repeats 0, T, F, which are Ruby Marshal's type bytes for nil, true
        // and false. Switch 0 is nil, 1 true, 2 false, 3 nil again, giving 2,000 of each.
        for (size_t k = 0; k < SwitchCount; ++k)
            options.switches += "0TF"[k % 3];
        options.size = 20000;
        const std::filesystem::path out = runFile("switches6000.rxdata");
        writeBytes(out, test::makeMiniSave(options).data);
        return out;
    }();
    return path;
}

// Every switch named, as a settings file copied from a big game's switch list.
Settings namedSwitches()
{
    std::string text = "[Switches]\r\n";
    // Keys start at 0 and end at 5999, one for each array index. Integer division puts 500
    // switches in a chapter, so the last name is "Story flag 5999 (chapter 11)".
    for (size_t k = 0; k < SwitchCount; ++k)
        text += std::to_string(k) + "=Story flag " + std::to_string(k) + " (chapter " + std::to_string(k / 500) + ")\r\n";
    return parseSettings(text);
}

// What the page's fill does before it makes widget rows: read the array, caption every row.
void BM_FillSwitches6000Named(benchmark::State& state)
{
    const Settings settings = namedSwitches();
    SaveDocument doc;
    if (const std::string error = doc.open(switches6000Save()).message(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    SwitchEditor editor;
    size_t named = 0;
    for (auto _ : state) {
        // The fill takes no settings; names come in with switchCaptions below, so both calls are
        // needed to cover the named rows.
        if (!editor.fill(doc) || editor.count() != SwitchCount) {
            state.SkipWithError("fill failed");
            break;
        }
        // The vector is built and freed within each pass, so its allocations count towards the
        // time.
        const std::vector<std::string> captions = switchCaptions(editor, settings);
        named = captions.back().size();
        benchmark::DoNotOptimize(captions.data());
    }
    state.counters["rows"] = static_cast<double>(editor.count());
    // Reported as a check on the captions: the last switch's settings name alone is 28 bytes. The
    // value stays 0 if the first fill fails.
    state.counters["last_caption_bytes"] = static_cast<double>(named);
}

#ifdef QUARLO_BENCH_GUI
// The whole page fill the user waits for: the rows above and the list over them, in the real
// window with every switch named.
void BM_SwitchPageFill6000Named(benchmark::State& state)
{
    ensureApplication();
    // The window takes a settings path instead of a Settings object, so the text of
    // namedSwitches() is built again for a file. Keep the two in step, or the two benchmarks stop
    // being comparable.
    std::string ini = "[Switches]\r\n";
    for (size_t k = 0; k < SwitchCount; ++k)
        ini += std::to_string(k) + "=Story flag " + std::to_string(k) + " (chapter " + std::to_string(k / 500) + ")\r\n";
    const std::filesystem::path iniPath = runFile("switches6000.ini");
    // The file has to be complete before MainWindow is constructed with its path; the temporary
    // stream closes it at the end of this statement.
    std::ofstream(iniPath, std::ios::binary) << ini;
    BenchHost host(QString::fromStdString(switches6000Save().string()));
    MainWindow::Options options;
    options.settingsPath = QString::fromStdString(iniPath.string());
    MainWindow window(host, options);
    window.findChild<QAction*>(QStringLiteral("MnOpen"))->trigger();
    // Index 2 must be the tab that holds SwitchSheet, the page filled below.
    window.findChild<QTabWidget*>(QStringLiteral("SelectPage"))->setCurrentIndex(2);
    auto* page = window.findChild<SwitchPage*>(QStringLiteral("SwitchSheet"));
    auto* list = window.findChild<QAbstractItemView*>(QStringLiteral("SwitchList"));
    if (!host.errors.isEmpty() || !page || !list) {
        state.SkipWithError("the window did not open the save");
        return;
    }
    for (auto _ : state) {
        page->fill();
        if (list->model()->rowCount() != static_cast<int>(SwitchCount)) {
            state.SkipWithError("fill failed");
            break;
        }
    }
    state.counters["rows"] = static_cast<double>(list->model()->rowCount());
}
#endif

} // namespace

BENCHMARK(BM_FillSwitches6000Named)->Unit(benchmark::kMicrosecond)->Apply(medians);
#ifdef QUARLO_BENCH_GUI
// Needs the same guard as the function, which doesn't exist in builds without the GUI.
BENCHMARK(BM_SwitchPageFill6000Named)->Unit(benchmark::kMicrosecond)->Apply(medians);
#endif

} // namespace quarlo::bench
