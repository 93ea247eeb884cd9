// Opening a save (read, check, build the index) against only reading the file into memory.

#include "BenchSaves.h"
#include "SaveDocument.h"

#include <cstdio>

namespace quarlo::bench {
namespace {

// Arguments: size in MiB, then 0 for an XP save or 1 for a VX save.
std::filesystem::path SaveFor(const benchmark::State& state)
{
    return BigSave(state.range(0) * MiB, state.range(1) ? GameVariant::Vx : GameVariant::Xp);
}

void BM_ReadFileOnly(benchmark::State& state)
{
    const std::filesystem::path path = SaveFor(state);
    if (path.empty()) {
        state.SkipWithError("no save");
        return;
    }
    for (auto _ : state) {
        // what any reader of the whole file must do: size it, allocate, read
        const auto size = std::filesystem::file_size(path);
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file || std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
            if (file)
                std::fclose(file);
            state.SkipWithError("read failed");
            break;
        }
        std::fclose(file);
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}

void BM_OpenAndIndex(benchmark::State& state)
{
    const std::filesystem::path path = SaveFor(state);
    if (path.empty()) {
        state.SkipWithError("no save");
        return;
    }
    for (auto _ : state) {
        SaveDocument doc;
        const std::string error = doc.Open(path);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(doc.Slot(PosExpList));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}

// One search for a field the save lacks, from Game_Actors to the end of the image. Open does
// five of these on an XP save: it tries each statistic's VX name before the XP one.
void BM_SearchMissingField(benchmark::State& state)
{
    const std::filesystem::path path = SaveFor(state);
    SaveDocument doc;
    if (path.empty() || !doc.Open(path).empty()) {
        state.SkipWithError("no save");
        return;
    }
    const int32_t from = doc.Slot(PosActorName);
    const int32_t scanned = doc.Image().size() - from;
    for (auto _ : state) {
        if (doc.FindPattern("@maxmp_plusi_absent", from) != 0) {
            state.SkipWithError("found");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * scanned);
}

void SizesAndVariants(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"MiB", "vx"});
    for (int64_t mib : {1, 8})
        for (int64_t vx : {0, 1})
            b->Args({mib, vx});
    b->Unit(benchmark::kMillisecond);
    Medians(b);
}

BENCHMARK(BM_ReadFileOnly)->Apply(SizesAndVariants);
BENCHMARK(BM_OpenAndIndex)->Apply(SizesAndVariants);
BENCHMARK(BM_SearchMissingField)->ArgNames({"MiB", "vx"})->Args({8, 0})->Unit(benchmark::kMillisecond)->Apply(Medians);

} // namespace
} // namespace quarlo::bench
