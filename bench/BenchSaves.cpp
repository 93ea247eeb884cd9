/*
 * Makes the save files that benchmarks run on and holds the timed loops for reading and opening
 * them. A save comes from a Ruby script run through the shell, once for each mode, size and
 * variant, and lands in a temporary folder that belongs to this process. A save that could not be
 * made is an empty path, which the timed loops report as a skipped benchmark.
 */
#include "BenchSaves.h"

#include "SaveDocument.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <tuple>
#include <unistd.h>

namespace quarlo::bench {

namespace {

// The process id in the name keeps runs at the same time out of each other's files.
class RunFolder {
public:
    RunFolder()
        : path_(std::filesystem::temp_directory_path() / ("quarlo-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(path_);
    }
    ~RunFolder()
    {
        // With an error code remove_all() reports a failed removal instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Made at the first call and removed when the process exits normally; a run that needs no file
// makes no folder.
RunFolder& folder()
{
    static RunFolder folder;
    return folder;
}

// Wraps the text in single quotes for the shell. A quote inside closes the string, adds an escaped
// quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

std::filesystem::path runFile(const std::string& name)
{
    return folder().path() / name;
}

namespace {

// mode: "big" or "heavy", the generator's option of that name.
std::filesystem::path generatedSave(const std::string& mode, int64_t sizeBytes, GameVariant variant)
{
    // Benchmarks are set up again for every repetition; generate each save only once.
    static std::map<std::tuple<std::string, int64_t, GameVariant>, std::filesystem::path> made;
    const auto key = std::make_tuple(mode, sizeBytes, variant);
    // Also finds the empty path of an earlier failure.
    if (const auto it = made.find(key); it != made.end())
        return it->second;

    const bool xp = variant == GameVariant::Xp;
    // Mode, size and variant are all in the name, so no two keys share a file: big, 8388608 and Xp
    // give big_8388608.rxdata.
    const std::filesystem::path out =
        runFile(mode + "_" + std::to_string(sizeBytes) + (xp ? ".rxdata" : ".rvdata"));
    const std::string generator = std::string(QUARLO_SOURCE_DIR) + "/tools/fixtures/make_fixtures.rb";
    // The generator's output is sent to stderr, which keeps it out of results printed on stdout.
    const std::string command = quoted(QUARLO_RUBY) + " " + quoted(generator) + " --" + mode + " " +
                                std::to_string(sizeBytes) + " --variant " + (xp ? "xp" : "vx") + " " +
                                quoted(out.string()) + " >&2";
    if (std::system(command.c_str()) != 0 || !std::filesystem::exists(out)) {
        std::fprintf(stderr, "quarlo_bench: the generator failed: %s\n", command.c_str());
        // Remembered like a success, so the next repetition does not run the failing generator
        // again.
        made[key] = std::filesystem::path();
        return {};
    }
    made[key] = out;
    return out;
}

} // namespace

std::filesystem::path bigSave(int64_t sizeBytes, GameVariant variant)
{
    return generatedSave("big", sizeBytes, variant);
}

std::filesystem::path heavySave(int64_t sizeBytes, GameVariant variant)
{
    return generatedSave("heavy", sizeBytes, variant);
}

// Replaces a file already there. A failed open is caught by the same check, as writing to a failed
// stream leaves it failed.
void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}

bool readWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return false;
    bytes = std::vector<uint8_t>(static_cast<size_t>(size));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    // A file that became shorter since its size was taken counts as a failure; an empty one reads
    // 0 of 0 bytes and succeeds.
    const bool read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    return read;
}

void timeReadFile(benchmark::State& state, const std::filesystem::path& path)
{
    // Has to return before the loop and the file_size() at the end, which throws for a path that
    // does not exist.
    if (path.empty()) {
        state.SkipWithError("no save");
        return;
    }
    for (auto _ : state) {
        // Made anew in each pass, so the time includes allocating and zeroing the buffer.
        std::vector<uint8_t> bytes;
        if (!readWholeFile(path, bytes)) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}

void timeOpen(benchmark::State& state, const std::filesystem::path& path)
{
    if (path.empty()) {
        state.SkipWithError("no save");
        return;
    }
    for (auto _ : state) {
        // A new document for each pass, so no pass starts from one already open; its destruction
        // is timed too.
        SaveDocument doc;
        const std::string error = doc.open(path).message();
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(doc.position(PosExpList));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}

} // namespace quarlo::bench
