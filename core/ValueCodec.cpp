#include "ValueCodec.h"

namespace quarlo {

std::optional<FixnumBody> DecodeFixnum(std::span<const uint8_t> bytes, size_t pos)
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

int FixnumLength(int64_t value)
{
    if (value <= 0)
        return 0;
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFFFF)
        return 3;
    return 4;
}

std::vector<uint8_t> EncodeFixnumBody(int64_t value)
{
    const int n = FixnumLength(value);
    std::vector<uint8_t> body;
    body.reserve(static_cast<size_t>(n) + 1);
    body.push_back(static_cast<uint8_t>(n));
    for (int i = 0; i < n; ++i)
        body.push_back(static_cast<uint8_t>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF));
    return body;
}

} // namespace quarlo
