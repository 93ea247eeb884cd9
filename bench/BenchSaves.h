#pragma once

#include "SaveIndex.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quarlo::bench {

inline constexpr int64_t MiB = 1024 * 1024;

// A save of about sizeBytes made by the fixture generator, once per run and kept in the run's
// temporary folder (removed at exit). Empty when the generator failed; the reason goes to stderr.
std::filesystem::path bigSave(int64_t sizeBytes, GameVariant variant);

// The same for an object-heavy save (the generator's --heavy): self switches by the hundred
// thousand and a map of events with their command lists, no big Table.
std::filesystem::path heavySave(int64_t sizeBytes, GameVariant variant);

// A file name in the run's temporary folder.
std::filesystem::path runFile(const std::string& name);

void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// What any reader of a whole file must do: size it, allocate, fread. False when it fails.
bool readWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes);

// The floors and the open every save size is measured with: reading the file into memory, and
// SaveDocument::open of it (read, walk, index). Both report bytes a second.
void timeReadFile(benchmark::State& state, const std::filesystem::path& path);
void timeOpen(benchmark::State& state, const std::filesystem::path& path);

// Every benchmark here reports the median of ten runs; wall time, because reading is I/O.
inline void medians(benchmark::internal::Benchmark* b)
{
    b->Repetitions(10)->ReportAggregatesOnly(true)->UseRealTime();
}

} // namespace quarlo::bench
