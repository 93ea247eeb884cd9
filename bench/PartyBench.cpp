// The Party page: filling the list from a 300-pair items hash, and adding an item to an 8 MiB save.

#include "BenchSaves.h"
#include "InventoryEditor.h"
#include "MiniSave.h"
#include "SaveDocument.h"
#include "Settings.h"

#include <algorithm>
#include <string>

namespace quarlo::bench {
namespace {

// The generator's big saves carry only a handful of items, so the 300-pair hash is built here.
std::filesystem::path items300Save()
{
    static const std::filesystem::path path = [] {
        test::MiniSaveOptions options;
        options.items.clear();
        for (int64_t id = 1; id <= 300; ++id)
            options.items.emplace_back(id, id % 99 + 1);
        const std::filesystem::path out = runFile("items300.rxdata");
        writeBytes(out, test::makeMiniSave(options).data);
        return out;
    }();
    return path;
}

Settings builtInSettings()
{
    Settings settings;
    (void)loadSettings("", settings); // the built-in defaults; only a broken build fails here
    return settings;
}

// A name for every pair: each row looks its name up, and each name is checked against the rows.
Settings names300()
{
    std::string text = "[Items]\r\n";
    for (int id = 1; id <= 300; ++id)
        text += std::to_string(id) + "=Item " + std::to_string(id) + "\r\n";
    return parseSettings(text);
}

void BM_FillItems300(benchmark::State& state)
{
    const Settings settings = names300();
    SaveDocument doc;
    if (const std::string error = doc.open(items300Save()).message(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    InventoryEditor editor;
    editor.setKind(static_cast<int>(InventoryKind::Items));
    for (auto _ : state) {
        if (!editor.fill(doc, settings) || editor.pairCount() != 300) {
            state.SkipWithError("fill failed");
            break;
        }
        benchmark::DoNotOptimize(editor.rows().data());
    }
    state.counters["rows"] = static_cast<double>(editor.rows().size());
    state.counters["offer"] = static_cast<double>(editor.offer().size());
    state.counters["named"] = static_cast<double>(std::count_if(editor.rows().begin(), editor.rows().end(),
                                                                [](const InventoryRow& r) { return r.caption.rfind("???", 0) != 0; }));
}

bool openAndFill(benchmark::State& state, SaveDocument& doc, InventoryEditor& editor, const Settings& settings)
{
    const std::filesystem::path path = bigSave(8 * MiB, state.range(0) ? GameVariant::Vx : GameVariant::Xp);
    if (path.empty()) {
        state.SkipWithError("no save");
        return false;
    }
    doc.removeListener(&editor);
    if (const std::string error = doc.open(path).message(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return false;
    }
    editor.reset();
    editor.setKind(static_cast<int>(InventoryKind::Items));
    if (!editor.fill(doc, settings) || editor.offer().empty()) {
        state.SkipWithError("fill failed");
        return false;
    }
    doc.addListener(&editor);
    return true;
}

// Add right after opening: the image has no spare room yet, so the insert reallocates it.
void BM_AddItemAfterOpen(benchmark::State& state)
{
    const Settings settings = builtInSettings();
    SaveDocument doc;
    InventoryEditor editor;
    for (auto _ : state) {
        state.PauseTiming();
        if (!openAndFill(state, doc, editor, settings))
            break;
        state.ResumeTiming();
        if (!editor.addItem(doc, 0, 5)) {
            state.SkipWithError("add failed");
            break;
        }
    }
    doc.removeListener(&editor);
}

// Add to a save already edited once: the image has room, the insert only moves the tail.
void BM_AddItemWarm(benchmark::State& state)
{
    const Settings settings = builtInSettings();
    SaveDocument doc;
    InventoryEditor editor;
    if (!openAndFill(state, doc, editor, settings))
        return;
    // Take the add back, keeping the buffer and the room the first add made.
    auto restore = [&] { return doc.undo() && editor.fill(doc, settings); };
    if (!editor.addItem(doc, 0, 5) || !restore()) {
        state.SkipWithError("warm-up add failed");
        return;
    }
    for (auto _ : state) {
        if (!editor.addItem(doc, 0, 5)) {
            state.SkipWithError("add failed");
            break;
        }
        state.PauseTiming();
        if (!restore()) {
            state.SkipWithError("restore failed");
            break;
        }
        state.ResumeTiming();
    }
    doc.removeListener(&editor);
}

BENCHMARK(BM_FillItems300)->Unit(benchmark::kMicrosecond)->Apply(medians);
BENCHMARK(BM_AddItemAfterOpen)->ArgName("vx")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(30)->Apply(medians);
BENCHMARK(BM_AddItemWarm)->ArgName("vx")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(medians);

} // namespace
} // namespace quarlo::bench
