/*
 * Encodes whole numbers as Marshal Fixnum bodies, without the type byte, in a plain
 * length-prefixed form and in the compact signed form.
 */
#include "ValueCodec.h"

namespace quarlo {

int fixnumLength(int64_t value)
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

std::vector<uint8_t> encodeFixnumBody(int64_t value)
{
    const int n = fixnumLength(value);
    std::vector<uint8_t> body;
    body.reserve(static_cast<size_t>(n) + 1);
    body.push_back(static_cast<uint8_t>(n));
    // Lowest byte first: 300 is 0x012C, so the body is 02 2C 01.
    for (int i = 0; i < n; ++i)
        body.push_back(static_cast<uint8_t>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF));
    return body;
}

std::vector<uint8_t> encodeRubyFixnumBody(int64_t value)
{
    if (value == 0)
        return {0x00};
    if (value > 0 && value < 123)
        return {static_cast<uint8_t>(value + 5)};
    if (value < 0 && value > -124)
        return {static_cast<uint8_t>((value - 5) & 0xFF)};
    std::vector<uint8_t> body{0};
    int64_t rest = value;
    // Stops once the bytes left out are pure sign: -200 gives the byte 38 and leaves -1, so the
    // length is -1 and the body is FF 38.
    for (int n = 1; n <= 8; ++n) {
        body.push_back(static_cast<uint8_t>(rest & 0xFF));
        rest >>= 8; // arithmetic: a negative value ends in -1
        if (rest == 0 || rest == -1) {
            body[0] = static_cast<uint8_t>(rest == 0 ? n : -n);
            break;
        }
    }
    return body;
}

} // namespace quarlo
