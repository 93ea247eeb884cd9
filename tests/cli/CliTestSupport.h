#pragma once

#include "Cli.h"
#include "MiniSave.h"
#include "Oracle.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace quarlo::test {

struct CliRun {
    int code = -1;
    std::string out;
    std::string err;
};

inline CliRun runCli(const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    const int code = cli::run(args, out, err);
    return {code, out.str(), err.str()};
}

// What a folder holds, down to the inode, so that even a rewrite with equal bytes shows.
struct FileState {
    std::vector<uint8_t> bytes;
    int64_t mtimeNs = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    bool operator==(const FileState&) const = default;
};

inline std::map<std::string, FileState> folderState(const std::filesystem::path& dir)
{
    std::map<std::string, FileState> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        struct stat st {};
        ::stat(entry.path().c_str(), &st);
        FileState state;
        if (entry.is_regular_file())
            state.bytes = readFile(entry.path());
        state.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
        state.inode = st.st_ino;
        state.mode = st.st_mode;
        files[entry.path().filename().string()] = std::move(state);
    }
    return files;
}

inline void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A fixture copied into dir, under its own name unless another is given.
inline std::filesystem::path copyFixture(const TempDir& dir, const std::string& fixture, std::string name = "")
{
    const auto path = dir.file(name.empty() ? fixture : name);
    writeFile(path, readFile(fixturePath(fixture)));
    return path;
}

// One line of set --dry-run: "PATH: OLD -> NEW", "(none)" where there is no value.
struct DryRunLine {
    std::string path;
    std::string before;
    std::string after;
};

inline std::vector<DryRunLine> dryRunLines(const std::string& out)
{
    std::vector<DryRunLine> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        const size_t colon = line.find(": ");
        const size_t arrow = line.find(" -> ", colon);
        if (colon == std::string::npos || arrow == std::string::npos)
            return {{line, "", ""}}; // not a change line: fails any comparison
        lines.push_back({line.substr(0, colon), line.substr(colon + 2, arrow - colon - 2), line.substr(arrow + 4)});
    }
    return lines;
}

// Whether get reads value at path ("(none)": the path leads nowhere).
inline ::testing::AssertionResult valueIs(const std::filesystem::path& save, const std::string& path, const std::string& value)
{
    const CliRun got = runCli({"get", save.string(), path});
    if (value == "(none)")
        return got.code == 1 ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << got.out;
    if (got.code == 0 && (got.out == path + " = " + value + "\n" || got.out == path + " : " + value + "\n"))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "get printed " << got.out << got.err << ", expected " << value;
}

inline std::vector<std::string> sorted(std::vector<std::string> lines)
{
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace quarlo::test
