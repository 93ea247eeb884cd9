#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quarlo::test {

// Builds a byte image piece by piece and remembers named positions in it.
class ByteBuilder {
public:
    ByteBuilder& raw(std::initializer_list<uint8_t> bytes)
    {
        data.insert(data.end(), bytes);
        return *this;
    }
    ByteBuilder& text(std::string_view s)
    {
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    // A Fixnum body as Ruby writes it: the short forms for -123 .. 122, otherwise a signed
    // length and the fewest bytes.
    ByteBuilder& fixnum(int64_t value)
    {
        if (value == 0)
            return raw({0x00});
        if (value > 0 && value < 123)
            return raw({static_cast<uint8_t>(value + 5)});
        if (value < 0 && value > -124)
            return raw({static_cast<uint8_t>((value - 5) & 0xFF)});
        uint8_t body[4];
        int64_t x = value;
        for (int i = 1; i <= 4; ++i) {
            body[i - 1] = static_cast<uint8_t>(x & 0xFF);
            x >>= 8;
            if (x == 0 || x == -1) {
                data.push_back(static_cast<uint8_t>(x == 0 ? i : -i));
                data.insert(data.end(), body, body + i);
                return *this;
            }
        }
        data.push_back(4); // beyond 32 bits: the low four bytes, as a damaged file might hold
        data.insert(data.end(), body, body + 4);
        return *this;
    }
    ByteBuilder& mark(const std::string& name)
    {
        marks[name] = static_cast<int32_t>(data.size());
        return *this;
    }
    ByteBuilder& padTo(size_t size, uint8_t fill = 'x')
    {
        if (data.size() < size)
            data.resize(size, fill);
        return *this;
    }
    int32_t at(const std::string& name) const { return marks.at(name); }
    int32_t size() const { return static_cast<int32_t>(data.size()); }

    std::vector<uint8_t> data;
    std::map<std::string, int32_t> marks;
};

} // namespace quarlo::test
