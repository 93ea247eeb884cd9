// Object-heavy saves: self switches by the hundred thousand and a map of events with command
// lists, as long games write them. Every value is a small object the reader walks one by one,
// unlike the big saves, whose bulk is one Table stepped over at once.
//
// 1, 8 and 32 MiB; QUARLO_BENCH_HEAVY_128=1 adds 128 MiB (its save alone takes half a minute
// to generate, and Ruby's load of it as long).

#include "BenchSaves.h"
#include "MarshalReader.h"
#include "SaveDocument.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quarlo::bench {
namespace {

// Arguments: size in MiB, then 0 for an XP save or 1 for a VX save.
std::filesystem::path saveFor(const benchmark::State& state)
{
    return heavySave(state.range(0) * MiB, state.range(1) ? GameVariant::Vx : GameVariant::Xp);
}

bool with128()
{
    const char* value = std::getenv("QUARLO_BENCH_HEAVY_128");
    return value && *value && std::strcmp(value, "0") != 0;
}

void heavySizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"MiB", "vx"});
    for (int64_t mib : {1, 8, 32})
        for (int64_t vx : {0, 1})
            b->Args({mib, vx});
    if (with128())
        b->Args({128, 0})->Args({128, 1});
    b->Unit(benchmark::kMillisecond);
}

void BM_HeavyReadFileOnly(benchmark::State& state)
{
    timeReadFile(state, saveFor(state));
}

void BM_HeavyOpenAndIndex(benchmark::State& state)
{
    timeOpen(state, saveFor(state));
}

// The walk over every dump. The image is read from the file, not through Open, so that the walk
// is measured even where opening fails.
void walkAllDumps(benchmark::State& state, const MarshalReadOptions& options)
{
    const std::filesystem::path path = saveFor(state);
    std::vector<uint8_t> bytes;
    if (path.empty() || !readWholeFile(path, bytes)) {
        state.SkipWithError("no save");
        return;
    }
    size_t nodes = 0;
    for (auto _ : state) {
        const MarshalStructure structure = readMarshalStream(bytes, options);
        if (structure.damage) {
            state.SkipWithError(structure.damage->reason.c_str());
            break;
        }
        nodes = structure.nodes.size();
        benchmark::DoNotOptimize(structure.nodes.data());
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

// Checks every byte and keeps nothing: the least any reader does.
void BM_HeavyWalkAllDumps(benchmark::State& state)
{
    MarshalReadOptions options;
    options.keepDepth = -1;
    walkAllDumps(state, options);
}

// The same walk keeping every node, as a full tree is built.
void BM_HeavyWalkAllDumpsKeepAll(benchmark::State& state)
{
    walkAllDumps(state, MarshalReadOptions{});
}

// Ruby's Marshal.load of every dump. Each iteration is one Ruby start that times a few passes
// and reports the median pass; fewer passes on the larger saves, which take seconds each.
void BM_HeavyRubyLoadAllDumps(benchmark::State& state)
{
    const std::filesystem::path path = saveFor(state);
    if (path.empty()) {
        state.SkipWithError("no save");
        return;
    }
    const int64_t mib = state.range(0);
    const int passes = mib <= 1 ? 10 : mib <= 8 ? 3 : 1;
    const std::string command = std::string(QUARLO_RUBY) + " '" + QUARLO_SOURCE_DIR + "/bench/marshal_load.rb' '" +
                                path.string() + "' " + std::to_string(passes);
    for (auto _ : state) {
        std::FILE* pipe = ::popen(command.c_str(), "r");
        double seconds = 0;
        const bool read = pipe && std::fscanf(pipe, "%lf", &seconds) == 1;
        const bool ok = pipe && ::pclose(pipe) == 0 && read;
        if (!ok) {
            state.SkipWithError("ruby failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

BENCHMARK(BM_HeavyReadFileOnly)->Apply(heavySizes)->Apply(medians);
BENCHMARK(BM_HeavyOpenAndIndex)->Apply(heavySizes)->Apply(medians);
BENCHMARK(BM_HeavyWalkAllDumps)->Apply(heavySizes)->Apply(medians);
BENCHMARK(BM_HeavyWalkAllDumpsKeepAll)->Apply(heavySizes)->Apply(medians);
BENCHMARK(BM_HeavyRubyLoadAllDumps)
    ->Apply(heavySizes)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace
} // namespace quarlo::bench
