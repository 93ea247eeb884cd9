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

// The largest whole number the games' Ruby keeps as a Fixnum (31-bit): a larger value in the
// 'i' form reads back wrongly there.
inline constexpr int64_t GameFixnumMax = (int64_t{1} << 30) - 1;

struct FixnumBody {
    int64_t value = 0;
    int32_t length = 0; // bytes of the body, the length byte included
};

// Decodes the Fixnum body at pos in every form the format has (short, positive, negative);
// nothing when the body runs past the end.
std::optional<FixnumBody> DecodeFixnum(std::span<const uint8_t> bytes, size_t pos);

// The number of value bytes the length-prefixed form uses for value (0 for 0 and less).
int FixnumLength(int64_t value);

// The length-prefixed body written for a value of 0 or more: a length byte, then the bytes.
std::vector<uint8_t> EncodeFixnumBody(int64_t value);

} // namespace quarlo
