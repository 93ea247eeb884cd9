#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quarlo {

// The Marshal value encodings Quarlo reads and writes, as plain functions over bytes.

inline constexpr uint8_t TypeFixnum = 'i';
inline constexpr uint8_t TypeNil = '0';
inline constexpr uint8_t TypeTrue = 'T';
inline constexpr uint8_t TypeFalse = 'F';

// The whole numbers the games' Ruby keeps as a Fixnum (31-bit): a value outside them in the
// 'i' form reads back wrongly there.
inline constexpr int64_t GameFixnumMax = (int64_t{1} << 30) - 1;
inline constexpr int64_t GameFixnumMin = -(int64_t{1} << 30);

struct FixnumBody {
    int64_t value = 0;
    int32_t length = 0; // bytes of the body, the length byte included
};

// Decodes the Fixnum body at pos in every form the format has (short, positive, negative);
// nothing when the body runs past the end. Inline: the reader calls it for every value.
inline std::optional<FixnumBody> decodeFixnum(std::span<const uint8_t> bytes, size_t pos)
{
    if (pos >= bytes.size())
        return std::nullopt;
    const auto c = static_cast<int8_t>(bytes[pos]);
    if (c == 0)
        return FixnumBody{0, 1};
    if (c >= 5)
        return FixnumBody{c - 5, 1};
    if (c <= -5)
        return FixnumBody{c + 5, 1};
    const int n = c > 0 ? c : -c;
    if (bytes.size() - pos - 1 < static_cast<size_t>(n))
        return std::nullopt;
    uint64_t value = 0;
    for (int i = 0; i < n; ++i)
        value |= static_cast<uint64_t>(bytes[pos + 1 + static_cast<size_t>(i)]) << (8 * i);
    if (c < 0)
        value |= ~uint64_t{0} << (8 * n); // the missing high bytes of a negative form are ones
    return FixnumBody{static_cast<int64_t>(value), n + 1};
}

// The number of value bytes the length-prefixed form uses for value (0 for 0 and less).
int fixnumLength(int64_t value);

// The length-prefixed body written for a value of 0 or more: a length byte, then the bytes.
std::vector<uint8_t> encodeFixnumBody(int64_t value);

// The body Ruby's Marshal itself writes for a value of -2^31 .. 2^31-1: 0 as 00, 1 .. 122 and
// -123 .. -1 in one byte (value + 5, value - 5), otherwise a signed length byte (negative for
// a negative value) and the fewest little-endian bytes that keep the value's sign.
std::vector<uint8_t> encodeRubyFixnumBody(int64_t value);

} // namespace quarlo
