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

GameVariant VariantOf(const benchmark::State& state)
{
    return state.range(0) ? GameVariant::Vx : GameVariant::Xp;
}

bool OpenBig(benchmark::State& state, SaveDocument& doc)
{
    const std::filesystem::path path = BigSave(8 * MiB, VariantOf(state));
    if (path.empty()) {
        state.SkipWithError("no save");
        return false;
    }
    if (const std::string error = doc.Open(path).message(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return false;
    }
    return true;
}

void BM_MoveTailOnly(benchmark::State& state)
{
    SaveDocument doc;
    if (!OpenBig(state, doc))
        return;
    const auto pos = static_cast<size_t>(doc.Position(PosSaveCount));
    const size_t tail = static_cast<size_t>(doc.Image().size()) - pos;
    // the image plus room for the two bytes the edit adds
    std::vector<uint8_t> bytes(doc.Image().bytes().begin(), doc.Image().bytes().end());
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
    if (!OpenBig(state, doc))
        return;
    const int32_t pos = doc.Position(PosSaveCount);
    const size_t tail = static_cast<size_t>(doc.Image().size() - pos);
    // The first growth after Open reallocates the whole image (see BM_FirstEditAfterOpen);
    // measure the steady state of a save being edited.
    doc.WriteFixnum(LongValue, pos, false);
    doc.WriteFixnum(ShortValue, pos, false);
    bool grow = true;
    for (auto _ : state) {
        const int32_t delta = doc.WriteFixnum(grow ? LongValue : ShortValue, pos, false);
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
    if (!OpenBig(state, doc))
        return;
    Settings settings;
    (void)LoadSettings("", settings); // the built-in defaults; only a broken build fails here
    InventoryEditor editor;
    editor.SetKind(static_cast<int>(InventoryKind::Items));
    if (!editor.Fill(doc, settings)) {
        state.SkipWithError("fill failed");
        return;
    }
    doc.AddListener(&editor);
    editor.SetGold(doc, LongValue);
    editor.SetGold(doc, ShortValue);
    bool grow = true;
    for (auto _ : state) {
        const int64_t want = grow ? LongValue : ShortValue;
        editor.SetGold(doc, want);
        if (editor.Gold() != want) {
            state.SkipWithError("gold not written");
            break;
        }
        grow = !grow;
    }
    doc.RemoveListener(&editor);
}

// The first growing edit after Open: the image has no spare room, so the vector reallocates.
void BM_FirstEditAfterOpen(benchmark::State& state)
{
    SaveDocument doc;
    for (auto _ : state) {
        state.PauseTiming();
        if (!OpenBig(state, doc))
            break;
        const int32_t pos = doc.Position(PosSaveCount);
        state.ResumeTiming();
        doc.WriteFixnum(LongValue, pos, false);
    }
}

void Variants(benchmark::internal::Benchmark* b)
{
    b->ArgName("vx")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
    Medians(b);
}

BENCHMARK(BM_MoveTailOnly)->Apply(Variants);
BENCHMARK(BM_WriteSaveCount)->Apply(Variants);
BENCHMARK(BM_SetGold)->Apply(Variants);
BENCHMARK(BM_FirstEditAfterOpen)->Apply(Variants)->Iterations(30);

} // namespace
} // namespace quarlo::bench
