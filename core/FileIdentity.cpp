/*
 * Reduces what stat reports about a file to four comparable numbers; the path form calls stat
 * first.
 */
#include "FileIdentity.h"

#include <sys/stat.h>

namespace quarlo {

FileIdentity identityOf(const struct stat& st)
{
    // Whole seconds are scaled and added to the nanosecond part: 2 s and 5 ns give 2'000'000'005.
    return FileIdentity{static_cast<uint64_t>(st.st_size),
                        static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                        static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_dev)};
}

std::optional<FileIdentity> identityOf(const std::filesystem::path& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return identityOf(st);
}

} // namespace quarlo
