// Comparing two object-heavy saves, as `quarlo-cli diff A B` does before it prints: both opened,
// then compareSaves. The second save is the first with some values changed in place (variables
// and self switches, as an event changes them), every other byte kept, the way a game writes
// its next save. BM_DiffReadBoth and BM_DiffOpenBoth are the floors, in the same run.

#include "BenchSaves.h"
#include "ObjectTree.h"
#include "SaveComparison.h"
#include "SaveDocument.h"
#include "SavePath.h"

#include <map>
#include <utility>

namespace quarlo::bench {
namespace {

// Arguments: size in MiB, values changed (a fifth of them self switches, the rest variables).
std::pair<std::filesystem::path, std::filesystem::path> savesFor(const benchmark::State& state)
{
    static std::map<std::pair<int64_t, int64_t>, std::pair<std::filesystem::path, std::filesystem::path>> made;
    const std::pair<int64_t, int64_t> key{state.range(0), state.range(1)};
    if (const auto found = made.find(key); found != made.end())
        return found->second;
    const std::filesystem::path first = heavySave(key.first * MiB, GameVariant::Xp);
    if (first.empty())
        return {};
    SaveDocument doc;
    if (!doc.open(first))
        return {};
    const int64_t changes = key.second;
    const int64_t selfSwitches = changes / 5;
    ObjectTree tree(doc);
    const Result<ObjectRef> hash = tree.find(*parseSavePath("Game_SelfSwitches.@data"));
    if (!hash)
        return {};
    const size_t pairs = tree.rowCount(*hash);
    // the self switches first, spread over the hash; the paths are taken before any write
    std::vector<std::string> paths;
    for (int64_t k = 0; k < selfSwitches; ++k) {
        const ObjectRef row = *tree.row(*hash, static_cast<size_t>(k) * pairs / static_cast<size_t>(selfSwitches + 1));
        paths.push_back(savePathText(*tree.pathOf(row)));
    }
    for (const std::string& text : paths) {
        const Result<PathTarget> target = resolveSavePath(doc, *parseSavePath(text));
        if (!target)
            return {};
        const MarshalNode& n = target->tree.nodes[static_cast<size_t>(target->node)];
        PathLiteral flipped;
        flipped.kind = n.type == 'T' ? PathLiteral::Kind::False : PathLiteral::Kind::True;
        if (!writeValueAt(doc, *target, flipped))
            return {};
    }
    for (int64_t k = 0; k < changes - selfSwitches; ++k) {
        const Result<PathTarget> target =
            resolveSavePath(doc, *parseSavePath("Game_Variables.@data[" + std::to_string(1 + k * 7) + "]"));
        PathLiteral value;
        value.kind = PathLiteral::Kind::Integer;
        value.integer = 100000 + k;
        if (!target || !writeValueAt(doc, *target, value))
            return {};
    }
    const std::filesystem::path second =
        runFile("diff_" + std::to_string(key.first) + "_" + std::to_string(changes) + ".rxdata");
    const std::span<const uint8_t> bytes = doc.image().bytes();
    writeBytes(second, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return made[key] = {first, second};
}

void pairs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"MiB", "changes"});
    for (int64_t mib : {1, 8, 32})
        b->Args({mib, 50});
    for (int64_t changes : {5, 500})
        b->Args({8, changes});
    b->Unit(benchmark::kMillisecond);
}

void BM_DiffReadBoth(benchmark::State& state)
{
    const auto [a, b] = savesFor(state);
    std::vector<uint8_t> x, y;
    for (auto _ : state) {
        if (a.empty() || !readWholeFile(a, x) || !readWholeFile(b, y)) {
            state.SkipWithError("no saves");
            return;
        }
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(y.data());
    }
}

void BM_DiffOpenBoth(benchmark::State& state)
{
    const auto [a, b] = savesFor(state);
    for (auto _ : state) {
        SaveDocument x, y;
        if (a.empty() || !x.open(a) || !y.open(b)) {
            state.SkipWithError("no saves");
            return;
        }
        benchmark::DoNotOptimize(x.dumpCount() + y.dumpCount());
    }
}

void BM_DiffHeavySaves(benchmark::State& state)
{
    const auto [a, b] = savesFor(state);
    size_t found = 0;
    for (auto _ : state) {
        SaveDocument x, y;
        if (a.empty() || !x.open(a) || !y.open(b)) {
            state.SkipWithError("no saves");
            return;
        }
        found = compareSaves(x, y).size();
    }
    state.counters["differences"] = static_cast<double>(found);
}

} // namespace

BENCHMARK(BM_DiffReadBoth)->Apply(pairs)->Apply(medians);
BENCHMARK(BM_DiffOpenBoth)->Apply(pairs)->Apply(medians);
BENCHMARK(BM_DiffHeavySaves)->Apply(pairs)->Apply(medians);

} // namespace quarlo::bench
