// The Objects page on object-heavy saves: what the first level, the first screen of a
// 300,000-pair hash and a Find over every value cost. BM_HeavyReadFileOnly is the floor.

#include "BenchSaves.h"
#include "ObjectTree.h"
#include "SaveDocument.h"

#ifdef QUARLO_BENCH_GUI
#include "BenchWindow.h"
#include "MainWindow.h"
#include "ObjectModel.h"
#include "ObjectsPage.h"
#include <QAction>
#include <QTabWidget>
#include <QTreeView>
#endif

namespace quarlo::bench {
namespace {

std::filesystem::path saveFor(const benchmark::State& state)
{
    return heavySave(state.range(0) * MiB, state.range(1) ? GameVariant::Vx : GameVariant::Xp);
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"MiB", "vx"})->Args({8, 0})->Args({8, 1})->Unit(benchmark::kMillisecond);
}

bool openSave(benchmark::State& state, SaveDocument& doc)
{
    const std::filesystem::path path = saveFor(state);
    if (path.empty() || !doc.open(path)) {
        state.SkipWithError("the save did not open");
        return false;
    }
    return true;
}

// Open, then every dump's row as the first level shows it.
void BM_ObjectsOpenFirstLevel(benchmark::State& state)
{
    const std::filesystem::path path = saveFor(state);
    for (auto _ : state) {
        SaveDocument doc;
        if (path.empty() || !doc.open(path)) {
            state.SkipWithError("the save did not open");
            return;
        }
        ObjectTree tree(doc);
        size_t shown = 0;
        for (size_t d = 0; d < tree.dumpCount(); ++d)
            shown += tree.nameOf(tree.dumpRow(d)).size() + (tree.hasRows(tree.dumpRow(d)) ? 1 : 0);
        benchmark::DoNotOptimize(shown);
    }
}

// The self switches' hash opened (its bytes walked once, every 32nd child's place noted) and
// a first screen of its rows read and described.
void BM_ObjectsExpandSelfSwitches(benchmark::State& state)
{
    SaveDocument doc;
    if (!openSave(state, doc))
        return;
    const Result<SavePath> path = parseSavePath("Game_SelfSwitches.@data");
    size_t rows = 0;
    for (auto _ : state) {
        ObjectTree tree(doc);
        const Result<ObjectRef> hash = tree.find(*path);
        if (!hash) {
            state.SkipWithError("no self switches");
            return;
        }
        rows = tree.rowCount(*hash);
        for (size_t r = 0; r < std::min<size_t>(rows, 40); ++r) {
            const ObjectRef row = *tree.row(*hash, r);
            benchmark::DoNotOptimize(tree.nameOf(row));
            benchmark::DoNotOptimize(tree.describe(row));
        }
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// Go to the path of the hash's last self switch, in a fresh tree: the keys are read in groups
// and matched, a row made only for the one that matches.
void BM_ObjectsGoToLastSelfSwitch(benchmark::State& state)
{
    SaveDocument doc;
    if (!openSave(state, doc))
        return;
    std::optional<SavePath> last;
    {
        ObjectTree tree(doc);
        const Result<ObjectRef> hash = tree.find(*parseSavePath("Game_SelfSwitches.@data"));
        if (!hash || tree.rowCount(*hash) == 0) {
            state.SkipWithError("no self switches");
            return;
        }
        last = tree.pathOf(*tree.row(*hash, tree.rowCount(*hash) - 1));
    }
    for (auto _ : state) {
        ObjectTree tree(doc);
        const Result<ObjectRef> found = tree.find(*last);
        if (!found) {
            state.SkipWithError("the path led nowhere");
            return;
        }
        benchmark::DoNotOptimize(found->node);
    }
}

// A Find that matches nothing: every dump walked, every value's name and text looked at.
void BM_ObjectsFindEverything(benchmark::State& state)
{
    SaveDocument doc;
    if (!openSave(state, doc))
        return;
    for (auto _ : state) {
        ObjectTree tree(doc);
        benchmark::DoNotOptimize(tree.findText("no such words anywhere", std::nullopt));
    }
}

// The same with digits found nowhere, which a whole number's text may hold, so that no dump is
// passed by its text alone (Whole: every dump walked holding all its values at once, as Find
// did before it read a large dump a part at a time).
template <bool Whole>
void BM_ObjectsFindNumberEverywhere(benchmark::State& state)
{
    SaveDocument doc;
    if (!openSave(state, doc))
        return;
    for (auto _ : state) {
        ObjectTree tree(doc);
        benchmark::DoNotOptimize(Whole ? tree.findTextInWholeDumps("-987654321987", std::nullopt)
                                       : tree.findText("-987654321987", std::nullopt));
    }
}

// Find Next, twenty times, for "D" (the fourth self switch of an event, and any name or text
// that holds a d), the way one searches in the window: each search reads on from the chosen row.
template <bool Whole>
void BM_ObjectsFindNextSelfSwitch(benchmark::State& state)
{
    SaveDocument doc;
    if (!openSave(state, doc))
        return;
    for (auto _ : state) {
        ObjectTree tree(doc);
        std::optional<ObjectRef> at;
        for (int k = 0; k < 20; ++k)
            at = Whole ? tree.findTextInWholeDumps("D", at) : tree.findText("D", at);
        benchmark::DoNotOptimize(at);
    }
}

#ifdef QUARLO_BENCH_GUI
// The window on the Objects page, with the save opened once.
struct ObjectsWindow {
    explicit ObjectsWindow(const benchmark::State& state)
        : host((ensureApplication(), QString::fromStdString(saveFor(state).string()))), window(host, {})
    {
        window.resize(900, 600);
        window.show();
        window.findChild<QTabWidget*>(QStringLiteral("SelectPage"))->setCurrentIndex(4);
        view = window.findChild<QTreeView*>(QStringLiteral("ObjectTree"));
    }
    bool open()
    {
        window.findChild<QAction*>(QStringLiteral("MnOpen"))->trigger();
        view->viewport()->repaint();
        return host.errors.isEmpty() && view->model()->rowCount() > 0;
    }
    BenchHost host;
    MainWindow window;
    QTreeView* view = nullptr;
};

// In the real window: the save opened on the Objects page and its first level painted; then
// the 300,000-pair hash expanded and its first screen painted.
void BM_ObjectsPageOpen(benchmark::State& state)
{
    ObjectsWindow w(state);
    for (auto _ : state) {
        if (!w.open()) {
            state.SkipWithError("the window did not open the save");
            return;
        }
    }
}

void BM_ObjectsPageExpandSelfSwitches(benchmark::State& state)
{
    ObjectsWindow w(state);
    if (!w.open()) {
        state.SkipWithError("the window did not open the save");
        return;
    }
    QTreeView* view = w.view;
    auto* model = static_cast<ObjectModel*>(view->model());
    const Result<SavePath> path = parseSavePath("Game_SelfSwitches.@data");
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        view->collapseAll();
        model->reload(); // every row read again, as after an edit
        state.ResumeTiming();
        const Result<ObjectRef> hash = model->tree().find(*path);
        if (!hash) {
            state.SkipWithError("no self switches");
            return;
        }
        const QModelIndex index = model->indexOf(*hash);
        view->expand(index.parent());
        view->expand(index);
        view->scrollTo(model->index(0, 0, index), QAbstractItemView::PositionAtTop);
        view->viewport()->repaint();
        rows = model->rowCount(index);
    }
    state.counters["rows"] = rows;
}
#endif

} // namespace

BENCHMARK(BM_ObjectsOpenFirstLevel)->Apply(sizes)->Apply(medians);
BENCHMARK(BM_ObjectsExpandSelfSwitches)->Apply(sizes)->Apply(medians);
BENCHMARK(BM_ObjectsGoToLastSelfSwitch)->Apply(sizes)->Apply(medians);
BENCHMARK(BM_ObjectsFindEverything)->Apply(sizes)->Apply(medians);
BENCHMARK(BM_ObjectsFindNumberEverywhere<false>)->Apply(sizes)->Apply(medians);
BENCHMARK(BM_ObjectsFindNumberEverywhere<true>)->Apply(sizes)->Apply(medians);
BENCHMARK(BM_ObjectsFindNextSelfSwitch<false>)->Apply(sizes)->Apply(medians);
BENCHMARK(BM_ObjectsFindNextSelfSwitch<true>)->Apply(sizes)->Apply(medians);
#ifdef QUARLO_BENCH_GUI
BENCHMARK(BM_ObjectsPageOpen)->Apply(sizes)->Apply(medians);
BENCHMARK(BM_ObjectsPageExpandSelfSwitches)->Apply(sizes)->Apply(medians);
#endif

} // namespace quarlo::bench
