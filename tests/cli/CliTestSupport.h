#pragma once

#include "Cli.h"
#include "MiniSave.h"
#include "Oracle.h"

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

inline std::vector<std::string> sorted(std::vector<std::string> lines)
{
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace quarlo::test
