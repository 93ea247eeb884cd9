// The Variables page: reading 5,000 variables, captioning each with its settings name and
// giving each its value text, and the page's whole fill in the window, against the walk of
// their dump alone.

#include "BenchSaves.h"
#include "MarshalReader.h"
#include "MiniSave.h"
#include "SaveDocument.h"
#include "Settings.h"
#include "VariableEditor.h"

#ifdef QUARLO_BENCH_GUI
#include "BenchWindow.h"
#include "MainWindow.h"
#include "VariablePage.h"

#include <QAction>
#include <QApplication>
#include <QTabWidget>
#include <QTreeWidget>

#include <fstream>
#endif

namespace quarlo::bench {
namespace {

constexpr size_t VariableCount = 5000;

// Mostly whole numbers of every width and nil, as games keep them; now and then a text.
std::filesystem::path variables5000Save()
{
    static const std::filesystem::path path = [] {
        std::vector<std::string> elements;
        const int64_t widths[] = {0, 7, 122, 200, 4000, 70000, 30000000, -1, -300, -1073741824};
        for (size_t k = 0; k < VariableCount; ++k) {
            test::ByteBuilder b;
            b.data.reserve(64); // also keeps GCC 12's -O3 from a false overflow warning
            if (k % 11 == 0)
                b.text("0");
            else if (k % 500 == 7)
                b.text("\"").fixnum(24).text("Quest note " + std::to_string(100000000000 + static_cast<int64_t>(k)) + "!");
            else
                b.text("i").fixnum(widths[k % 10] + static_cast<int64_t>(k));
            elements.emplace_back(b.data.begin(), b.data.end());
        }
        test::MiniSaveOptions options;
        options.variablesData = test::variablesArray(elements);
        options.size = 64000;
        const std::filesystem::path out = runFile("variables5000.rxdata");
        writeBytes(out, test::makeMiniSave(options).data);
        return out;
    }();
    return path;
}

// Every variable named, as a settings file copied from a big game's variable list.
Settings namedVariables()
{
    std::string text = "[Variables]\r\n";
    for (size_t k = 0; k < VariableCount; ++k)
        text += std::to_string(k) + "=Counter " + std::to_string(k) + " (chapter " + std::to_string(k / 500) + ")\r\n";
    return parseSettings(text);
}

bool openVariables(benchmark::State& state, SaveDocument& doc)
{
    if (const std::string error = doc.open(variables5000Save()).message(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return false;
    }
    return true;
}

// What the page's fill does before it makes widget rows: walk the array, caption every row,
// give every row its value and type text.
void BM_FillVariables5000Named(benchmark::State& state)
{
    const Settings settings = namedVariables();
    SaveDocument doc;
    if (!openVariables(state, doc))
        return;
    VariableEditor editor;
    size_t textBytes = 0;
    for (auto _ : state) {
        if (!editor.fill(doc) || editor.count() != VariableCount) {
            state.SkipWithError("fill failed");
            break;
        }
        const std::vector<std::string> captions = variableCaptions(editor, settings);
        textBytes = 0;
        for (const VariableRow& row : editor.rows())
            textBytes += variableValueText(row).size() + variableTypeName(row).size();
        benchmark::DoNotOptimize(captions.data());
    }
    state.counters["rows"] = static_cast<double>(editor.count());
    state.counters["text_bytes"] = static_cast<double>(textBytes);
}

// The rows alone: the walk and a row for each element, no names, no texts.
void BM_FillVariables5000(benchmark::State& state)
{
    SaveDocument doc;
    if (!openVariables(state, doc))
        return;
    VariableEditor editor;
    for (auto _ : state) {
        if (!editor.fill(doc) || editor.count() != VariableCount) {
            state.SkipWithError("fill failed");
            break;
        }
        benchmark::DoNotOptimize(editor.rows().data());
    }
    state.counters["rows"] = static_cast<double>(editor.count());
}

// The floor: the walk of the dump that holds the variables, which any fill starts with.
void BM_WalkVariablesDump5000(benchmark::State& state)
{
    SaveDocument doc;
    if (!openVariables(state, doc))
        return;
    const std::optional<int32_t> start = doc.dumpStartAt(doc.position(PosVariables));
    if (!start) {
        state.SkipWithError("no variables");
        return;
    }
    MarshalReadOptions options;
    options.keepDepth = 3;
    size_t nodes = 0;
    for (auto _ : state) {
        const MarshalStructure s = readMarshalDump(doc.image().bytes(), *start, options);
        nodes = s.nodes.size();
        benchmark::DoNotOptimize(s.nodes.data());
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}

#ifdef QUARLO_BENCH_GUI
// The whole page fill the user waits for: the rows above and a list line for each, in the
// real window with every variable named.
void BM_VariablePageFill5000Named(benchmark::State& state)
{
    ensureApplication();
    std::string ini = "[Variables]\r\n";
    for (size_t k = 0; k < VariableCount; ++k)
        ini += std::to_string(k) + "=Counter " + std::to_string(k) + " (chapter " + std::to_string(k / 500) + ")\r\n";
    const std::filesystem::path iniPath = runFile("variables5000.ini");
    std::ofstream(iniPath, std::ios::binary) << ini;
    BenchHost host(QString::fromStdString(variables5000Save().string()));
    MainWindow::Options options;
    options.settingsPath = QString::fromStdString(iniPath.string());
    MainWindow window(host, options);
    window.findChild<QAction*>(QStringLiteral("MnOpen"))->trigger();
    window.findChild<QTabWidget*>(QStringLiteral("SelectPage"))->setCurrentIndex(3);
    auto* page = window.findChild<VariablePage*>(QStringLiteral("VariableSheet"));
    auto* list = window.findChild<QAbstractItemView*>(QStringLiteral("VariableList"));
    if (!host.errors.isEmpty() || !page || !list) {
        state.SkipWithError("the window did not open the save");
        return;
    }
    for (auto _ : state) {
        page->fill();
        if (list->model()->rowCount() != static_cast<int>(VariableCount)) {
            state.SkipWithError("fill failed");
            break;
        }
    }
    state.counters["rows"] = static_cast<double>(list->model()->rowCount());
}
#endif

} // namespace

#ifdef QUARLO_BENCH_GUI
BENCHMARK(BM_VariablePageFill5000Named)->Unit(benchmark::kMicrosecond)->Apply(medians);
#endif
BENCHMARK(BM_WalkVariablesDump5000)->Unit(benchmark::kMicrosecond)->Apply(medians);
BENCHMARK(BM_FillVariables5000)->Unit(benchmark::kMicrosecond)->Apply(medians);
BENCHMARK(BM_FillVariables5000Named)->Unit(benchmark::kMicrosecond)->Apply(medians);

} // namespace quarlo::bench
