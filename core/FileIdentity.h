#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

struct stat;

namespace quarlo {

// What tells one state of a file from another: a rewrite in place changes the size or the
// modification time, a replacement the inode.
struct FileIdentity {
    uint64_t size = 0;
    int64_t mtimeNs = 0;
    uint64_t inode = 0;
    uint64_t device = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const struct stat& st);
// The identity of the file at path (a link followed); nothing when it is missing or unreadable.
std::optional<FileIdentity> identityOf(const std::filesystem::path& path);

} // namespace quarlo
