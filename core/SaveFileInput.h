#pragma once

#include "FileIdentity.h"
#include "QuarloError.h"
#include "SaveImage.h"
#include "SaveIndex.h"

#include <cstdint>
#include <filesystem>
#include <istream>
#include <span>
#include <string>

namespace quarlo {

// A save is at least this long; anything shorter is refused as it has always been.
inline constexpr int32_t MinimumSaveSize = 8193;
// Positions in the image are 32-bit: the one limit on a save's size.
inline constexpr int64_t MaximumSaveSize = int64_t{1} << 30;

// Whether the first bytes can begin a save: Marshal 4.8 and the type byte of a value.
bool looksLikeSave(std::span<const uint8_t> head);

// The refusals of a file shorter than any save and of one that does not begin as a dump: what
// was found, with the file's name.
Error tooShortError(const std::string& name, uint64_t size);
Error notASaveError(const std::string& name, std::span<const uint8_t> head);

// Reads the whole file into out. On failure the error names the file and the reason
// (FileAccess), or tells a file that cannot be a save (FileSize, NotASave). The size and the
// first bytes are checked before the rest is read, so that a large file of something else is
// refused at once. The identity returned is that of the file read, which a save compares
// with the file it is about to replace.
Result<FileIdentity> readSaveFile(const std::filesystem::path& path, ImageBytes& out);

// Reads a whole stream (standard input) into out with the checks and limits of readSaveFile;
// name stands for the stream in messages. A stream of something else is refused once its
// first 8 KiB are in, so that a large one is not read to its end.
Status readSaveStream(std::istream& in, const std::string& name, ImageBytes& out);

// A file name's extension in lower case, with its dot (".rxdata"); empty when it has none.
std::string lowerExtension(const std::filesystem::path& path);

// The generation a file name suggests; any other extension keeps the previous one.
GameVariant extensionVariant(const std::filesystem::path& path, GameVariant previous);

} // namespace quarlo
