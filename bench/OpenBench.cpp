// Opening a save (read, check, build the index) against only reading the file into memory.

#include "BenchSaves.h"
#include "MarshalReader.h"
#include "SaveDocument.h"

#include <cstdio>

namespace quarlo::bench {
namespace {

// Arguments: size in MiB, then 0 for an XP save or 1 for a VX save.
std::filesystem::path saveFor(const benchmark::State& state)
{
    return bigSave(state.range(0) * MiB, state.range(1) ? GameVariant::Vx : GameVariant::Xp);
}

void BM_ReadFileOnly(benchmark::State& state)
{
    timeReadFile(state, saveFor(state));
}

void BM_OpenAndIndex(benchmark::State& state)
{
    timeOpen(state, saveFor(state));
}

// The reader's full walk over every dump, every node kept, against Ruby's own Marshal.load
// of every dump of the same file.
void BM_WalkAllDumps(benchmark::State& state)
{
    const std::filesystem::path path = saveFor(state);
    SaveDocument doc;
    if (path.empty() || !doc.open(path).message().empty()) {
        state.SkipWithError("no save");
        return;
    }
    for (auto _ : state) {
        const MarshalStructure structure = readMarshalStream(doc.image().bytes());
        if (structure.damage) {
            state.SkipWithError("damaged");
            break;
        }
        benchmark::DoNotOptimize(structure.nodes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * doc.image().size());
}

// Each iteration runs Ruby once for ten passes and takes the median pass as its time.
void BM_RubyLoadAllDumps(benchmark::State& state)
{
    const std::filesystem::path path = saveFor(state);
    if (path.empty()) {
        state.SkipWithError("no save");
        return;
    }
    const std::string command = std::string(QUARLO_RUBY) + " '" + QUARLO_SOURCE_DIR + "/bench/marshal_load.rb' '" +
                                path.string() + "' 10";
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

void sizesAndVariants(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"MiB", "vx"});
    for (int64_t mib : {1, 8})
        for (int64_t vx : {0, 1})
            b->Args({mib, vx});
    b->Unit(benchmark::kMillisecond);
    medians(b);
}

BENCHMARK(BM_ReadFileOnly)->Apply(sizesAndVariants);
BENCHMARK(BM_OpenAndIndex)->Apply(sizesAndVariants);
BENCHMARK(BM_WalkAllDumps)->Apply(sizesAndVariants)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RubyLoadAllDumps)
    ->ArgNames({"MiB", "vx"})
    ->Args({1, 0})->Args({1, 1})->Args({8, 0})->Args({8, 1})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace
} // namespace quarlo::bench
