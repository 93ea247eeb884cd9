#pragma once

#include "QuarloError.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quarlo {

// ASCII case folding, for names, keys and extensions: other bytes stay as they are, so the
// settings' and saves' bytes in any code page compare as themselves.
constexpr uint8_t foldAscii(uint8_t b)
{
    return (b >= 'A' && b <= 'Z') ? static_cast<uint8_t>(b + ('a' - 'A')) : b;
}
std::string foldAscii(std::string_view text);
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// Appends the code point as UTF-8 (1 to 4 bytes); the caller passes no surrogate and nothing
// past U+10FFFF.
void appendUtf8(std::string& out, uint32_t codePoint);

// True when the bytes are valid UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool isUtf8(std::string_view s);

// Reads a whole regular file of at most limit bytes. A pipe or device is refused, so nothing
// blocks. The error's message is the reason alone, for the caller's own sentence: FileAccess
// with the system's words or "not a regular file"; FileSize with the sizes ("N bytes; at most
// M MiB", or "at most M MiB" when the file grew past the limit while it was read).
Result<std::string> readWholeFile(const std::filesystem::path& path, std::uintmax_t limit);

} // namespace quarlo
