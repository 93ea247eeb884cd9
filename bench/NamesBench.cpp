// quarlo-cli names: a settings file from a game folder whose every table has 2,000 entries,
// against reading the same files into memory.

#include "ActorEditor.h"
#include "BenchSaves.h"
#include "GameFolderNames.h"
#include "MarshalReader.h"
#include "Settings.h"

#include <cstdio>
#include <cstdlib>

namespace quarlo::bench {
namespace {

constexpr int Entries = 2000;

std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// xp/ and vx/ made by the generator once per run; empty when it failed.
std::filesystem::path gameFolder(bool vx)
{
    static const std::filesystem::path root = [] {
        const std::filesystem::path out = runFile("games");
        const std::string command = quoted(QUARLO_RUBY) + " " +
                                    quoted(std::string(QUARLO_SOURCE_DIR) + "/tools/fixtures/make_game_folders.rb") +
                                    " --entries " + std::to_string(Entries) + " " + quoted(out.string()) + " >&2";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "quarlo_bench: the generator failed: %s\n", command.c_str());
            return std::filesystem::path();
        }
        return out;
    }();
    return root.empty() ? root : root / (vx ? "vx" : "xp");
}

std::vector<std::filesystem::path> dataFiles(bool vx)
{
    if (gameFolder(vx).empty())
        return {};
    std::vector<std::filesystem::path> files{gameFolder(vx) / "Game.ini"};
    for (const char* name : {"System", "Items", "Weapons", "Armors", "Skills", "Actors", "Classes"})
        files.push_back(gameFolder(vx) / "Data" / (std::string(name) + (vx ? ".rvdata" : ".rxdata")));
    return files;
}

// Sized, allocated and read in one call, as the command reads each file.
std::vector<uint8_t> readAll(const std::filesystem::path& path)
{
    std::vector<uint8_t> data(static_cast<size_t>(std::filesystem::file_size(path)));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return {};
    data.resize(std::fread(data.data(), 1, data.size(), file));
    std::fclose(file);
    return data;
}

// The floor: every file the command reads, read into memory.
void BM_NamesReadFilesOnly(benchmark::State& state)
{
    const std::vector<std::filesystem::path> files = dataFiles(state.range(0) != 0);
    if (files.empty()) {
        state.SkipWithError("no game folder");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const auto& file : files) {
            const std::vector<uint8_t> data = readAll(file);
            bytes += data.size();
            benchmark::DoNotOptimize(data.data());
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

// Reading and walking every file, every node kept, room reserved as the command does: what
// the reader costs of the whole.
void BM_NamesWalkFiles(benchmark::State& state)
{
    const std::vector<std::filesystem::path> files = dataFiles(state.range(0) != 0);
    if (files.empty()) {
        state.SkipWithError("no game folder");
        return;
    }
    size_t nodes = 0;
    for (auto _ : state) {
        nodes = 0;
        for (const auto& file : files) {
            const std::vector<uint8_t> data = readAll(file);
            MarshalReadOptions options;
            options.reserveNodes = data.size() / 2;
            const MarshalStructure s = readMarshalStream(data, options);
            nodes += s.nodes.size();
            benchmark::DoNotOptimize(s.nodes.data());
        }
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}

// What `quarlo-cli names GAMEDIR` does before it prints: read, check, build the text.
void BM_ReadGameFolderNames(benchmark::State& state)
{
    const std::filesystem::path folder = gameFolder(state.range(0) != 0);
    size_t textBytes = 0;
    for (auto _ : state) {
        const Result<GameFolderNames> names = readGameFolderNames(folder);
        if (!names.ok()) {
            state.SkipWithError(names.message().c_str());
            break;
        }
        textBytes = names->settingsText.size();
        benchmark::DoNotOptimize(names->settingsText.data());
    }
    state.counters["text_bytes"] = static_cast<double>(textBytes);
}

// The window loading what names wrote: 2,000 names a table and armor filters of about 500
// ids each, which must not bring back the quadratic filter tests.
void BM_LoadNamesSettings(benchmark::State& state)
{
    const Result<GameFolderNames> names = readGameFolderNames(gameFolder(state.range(0) != 0));
    if (!names.ok()) {
        state.SkipWithError(names.message().c_str());
        return;
    }
    size_t offered = 0;
    for (auto _ : state) {
        const Settings settings = parseSettings(names->settingsText);
        const auto boxes = ActorEditor::equipmentBoxes(settings);
        offered = boxes[SlotShield].size() + boxes[SlotHelmet].size() + boxes[SlotArmor].size() +
                  boxes[SlotAccessory].size();
        benchmark::DoNotOptimize(boxes.data());
    }
    state.counters["armors_offered"] = static_cast<double>(offered);
}

void variants(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"vx"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
    medians(b);
}

BENCHMARK(BM_NamesReadFilesOnly)->Apply(variants);
BENCHMARK(BM_NamesWalkFiles)->Apply(variants);
BENCHMARK(BM_ReadGameFolderNames)->Apply(variants);
BENCHMARK(BM_LoadNamesSettings)->Apply(variants);

} // namespace
} // namespace quarlo::bench
