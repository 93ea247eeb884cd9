// Many variable or switch edits at once on a big save, as one `quarlo-cli set` makes them:
// a batch walks the list once and moves the image behind it once, so its cost grows with the
// number of edits only by the few bytes each one writes. Beside it, the edits one by one as
// they were made before (a walk and a move of the tail for each), and the floors: one move of
// the tail and one walk of the list.

#include "BenchSaves.h"
#include "SaveDocument.h"
#include "SwitchEditor.h"
#include "VariableEditor.h"

#include <cstring>

namespace quarlo::bench {
namespace {

// The big saves hold 3,000 variables and 2,000 switches near the start, before the map that
// makes up the rest of the file.
constexpr size_t BigVariables = 3000;
constexpr size_t BigSwitches = 2000;

int64_t sizeOf(const benchmark::State& state)
{
    return state.range(1) * MiB;
}

bool openBig(benchmark::State& state, SaveDocument& doc)
{
    const std::filesystem::path path = bigSave(sizeOf(state), GameVariant::Xp);
    if (path.empty()) {
        state.SkipWithError("no save");
        return false;
    }
    if (const std::string error = doc.open(path).message(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return false;
    }
    return true;
}

// n rows spread over the list, from row 1 (the game never uses row 0).
std::vector<size_t> spreadRows(size_t n, size_t rows)
{
    std::vector<size_t> spread;
    for (size_t k = 0; k < n; ++k)
        spread.push_back(1 + k * (rows - 1) / n);
    return spread;
}

// Each pass writes every variable in a form 2 bytes longer or shorter than the last pass's
// (2 and 4 bytes), so every pass moves the tail.
int64_t passValue(bool longForm, size_t k)
{
    return longForm ? 100000 + static_cast<int64_t>(k) : 5;
}

void tailCounters(benchmark::State& state, const SaveDocument& doc)
{
    state.counters["edits"] = static_cast<double>(state.range(0));
    state.counters["tail_MB"] = static_cast<double>(doc.image().size() - doc.position(PosVariables)) / 1e6;
}

// What `set` does now: one walk of the list, then SetValues with every edit.
void BM_SetVariablesBatch(benchmark::State& state)
{
    SaveDocument doc;
    if (!openBig(state, doc))
        return;
    const std::vector<size_t> rows = spreadRows(static_cast<size_t>(state.range(0)), BigVariables);
    std::vector<VariableWrite> writes(rows.size());
    bool longForm = true;
    for (auto _ : state) {
        for (size_t k = 0; k < rows.size(); ++k)
            writes[k] = VariableWrite{rows[k], passValue(longForm, k)};
        VariableEditor editor;
        if (!editor.fill(doc) || editor.count() != BigVariables || !editor.setValues(doc, writes)) {
            state.SkipWithError("the batch was not written");
            break;
        }
        longForm = !longForm;
    }
    tailCounters(state, doc);
}

// What `set` did before: for each edit a walk of the list and a write that moves the tail.
void BM_SetVariablesOneByOne(benchmark::State& state)
{
    SaveDocument doc;
    if (!openBig(state, doc))
        return;
    const std::vector<size_t> rows = spreadRows(static_cast<size_t>(state.range(0)), BigVariables);
    bool longForm = true;
    for (auto _ : state) {
        for (size_t k = 0; k < rows.size(); ++k) {
            VariableEditor editor;
            if (!editor.fill(doc) || !doc.writeWholeNumber(editor.rows()[rows[k]].pos, passValue(longForm, k))) {
                state.SkipWithError("an edit was not written");
                return;
            }
        }
        longForm = !longForm;
    }
    tailCounters(state, doc);
}

// The floor of one move: a memmove of everything behind the variables by 2 bytes.
void BM_MoveTailBehindVariables(benchmark::State& state)
{
    SaveDocument doc;
    if (!openBig(state, doc))
        return;
    const auto pos = static_cast<size_t>(doc.position(PosVariables));
    const size_t tail = static_cast<size_t>(doc.image().size()) - pos;
    std::vector<uint8_t> bytes(doc.image().bytes().begin(), doc.image().bytes().end());
    bytes.resize(bytes.size() + 2);
    bool grow = true;
    for (auto _ : state) {
        if (grow)
            std::memmove(bytes.data() + pos + 2, bytes.data() + pos, tail);
        else
            std::memmove(bytes.data() + pos, bytes.data() + pos + 2, tail);
        grow = !grow;
        benchmark::ClobberMemory();
    }
    tailCounters(state, doc);
}

// The floor of one walk: the variables' list read into rows.
void BM_FillBigVariables(benchmark::State& state)
{
    SaveDocument doc;
    if (!openBig(state, doc))
        return;
    for (auto _ : state) {
        VariableEditor editor;
        if (!editor.fill(doc) || editor.count() != BigVariables) {
            state.SkipWithError("fill failed");
            break;
        }
        benchmark::DoNotOptimize(editor.rows().data());
    }
    tailCounters(state, doc);
}

// Switch edits write one byte each: what a batch saves is the walk of the list for each edit.
void setSwitches(benchmark::State& state, bool fillEach)
{
    SaveDocument doc;
    if (!openBig(state, doc))
        return;
    const std::vector<size_t> rows = spreadRows(static_cast<size_t>(state.range(0)), BigSwitches);
    bool on = true;
    for (auto _ : state) {
        SwitchEditor editor;
        for (size_t k = 0; k < rows.size(); ++k) {
            const bool filled = (k > 0 && !fillEach) || editor.fill(doc);
            if (!filled || !editor.setSwitchValue(doc, rows[k], on ? SwitchValue::True : SwitchValue::False)) {
                state.SkipWithError("a switch was not written");
                return;
            }
        }
        on = !on;
    }
    state.counters["edits"] = static_cast<double>(state.range(0));
}

void BM_SetSwitchesOneFill(benchmark::State& state)
{
    setSwitches(state, false);
}

void BM_SetSwitchesFillEach(benchmark::State& state)
{
    setSwitches(state, true);
}

void batchSizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"edits", "MiB"});
    for (const int64_t size : {8, 32}) {
        for (const int64_t edits : {1, 10, 100, 1000})
            b->Args({edits, size});
    }
    b->Unit(benchmark::kMillisecond)->Apply(medians);
}

void switchSizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"edits", "MiB"});
    for (const int64_t edits : {1, 10, 100, 1000})
        b->Args({edits, 8});
    b->Unit(benchmark::kMicrosecond)->Apply(medians);
}

void oneByOneSizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"edits", "MiB"});
    // a thousand edits one by one on 32 MiB take seconds a pass; the trend shows below it
    b->Args({1, 8})->Args({10, 8})->Args({100, 8})->Args({1000, 8});
    b->Args({1, 32})->Args({10, 32})->Args({100, 32});
    b->Unit(benchmark::kMillisecond)->Apply(medians);
}

void floors(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"edits", "MiB"})->Args({0, 8})->Args({0, 32})->Unit(benchmark::kMillisecond)->Apply(medians);
}

} // namespace

BENCHMARK(BM_MoveTailBehindVariables)->Apply(floors);
BENCHMARK(BM_FillBigVariables)->Apply(floors);
BENCHMARK(BM_SetVariablesBatch)->Apply(batchSizes);
BENCHMARK(BM_SetVariablesOneByOne)->Apply(oneByOneSizes);
BENCHMARK(BM_SetSwitchesOneFill)->Apply(switchSizes);
BENCHMARK(BM_SetSwitchesFillEach)->Apply(switchSizes);

} // namespace quarlo::bench
