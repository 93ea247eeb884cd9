// A length-changing edit near the start of an 8 MiB save against one move of the tail behind it.
// The save count sits in Game_System, before nearly the whole image, so each edit moves ~8 MiB.

#include "BenchSaves.h"
#include "InventoryEditor.h"
#include "SaveDocument.h"
#include "Settings.h"

#include <cstring>

namespace quarlo::bench {
namespace {

// Bodies of 2 and 4 bytes: every write changes the image length by 2 one way or the other.
constexpr int64_t ShortValue = 100;
constexpr int64_t LongValue = 100000;

GameVariant variantOf(const benchmark::State& state)
{
    return state.range(0) ? GameVariant::Vx : GameVariant::Xp;
}

bool openBig(benchmark::State& state, SaveDocument& doc)
{
    const std::filesystem::path path = bigSave(8 * MiB, variantOf(state));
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

void BM_MoveTailOnly(benchmark::State& state)
{
    SaveDocument doc;
    if (!openBig(state, doc))
        return;
    const auto pos = static_cast<size_t>(doc.position(PosSaveCount));
    const size_t tail = static_cast<size_t>(doc.image().size()) - pos;
    // the image plus room for the two bytes the edit adds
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
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(tail));
}

void BM_WriteSaveCount(benchmark::State& state)
{
    SaveDocument doc;
    if (!openBig(state, doc))
        return;
    const int32_t pos = doc.position(PosSaveCount);
    const size_t tail = static_cast<size_t>(doc.image().size() - pos);
    // The first growth after Open reallocates the whole image (see BM_FirstEditAfterOpen);
    // measure the steady state of a save being edited.
    doc.writeFixnum(LongValue, pos, false);
    doc.writeFixnum(ShortValue, pos, false);
    bool grow = true;
    for (auto _ : state) {
        const int32_t delta = doc.writeFixnum(grow ? LongValue : ShortValue, pos, false);
        if (delta == 0) {
            state.SkipWithError("the write did not change the length");
            break;
        }
        grow = !grow;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(tail));
}

// The Party page's gold edit: write, shift the index and the page's rows, read back.
void BM_SetGold(benchmark::State& state)
{
    SaveDocument doc;
    if (!openBig(state, doc))
        return;
    Settings settings;
    (void)loadSettings("", settings); // the built-in defaults; only a broken build fails here
    InventoryEditor editor;
    editor.setKind(static_cast<int>(InventoryKind::Items));
    if (!editor.fill(doc, settings)) {
        state.SkipWithError("fill failed");
        return;
    }
    doc.addListener(&editor);
    editor.setGold(doc, LongValue);
    editor.setGold(doc, ShortValue);
    bool grow = true;
    for (auto _ : state) {
        const int64_t want = grow ? LongValue : ShortValue;
        editor.setGold(doc, want);
        if (editor.gold() != want) {
            state.SkipWithError("gold not written");
            break;
        }
        grow = !grow;
    }
    doc.removeListener(&editor);
}

// The first growing edit after Open: the image has no spare room, so the vector reallocates.
void BM_FirstEditAfterOpen(benchmark::State& state)
{
    SaveDocument doc;
    for (auto _ : state) {
        state.PauseTiming();
        if (!openBig(state, doc))
            break;
        const int32_t pos = doc.position(PosSaveCount);
        state.ResumeTiming();
        doc.writeFixnum(LongValue, pos, false);
    }
}

void variants(benchmark::internal::Benchmark* b)
{
    b->ArgName("vx")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
    medians(b);
}

BENCHMARK(BM_MoveTailOnly)->Apply(variants);
BENCHMARK(BM_WriteSaveCount)->Apply(variants);
BENCHMARK(BM_SetGold)->Apply(variants);
BENCHMARK(BM_FirstEditAfterOpen)->Apply(variants)->Iterations(30);

} // namespace
} // namespace quarlo::bench
