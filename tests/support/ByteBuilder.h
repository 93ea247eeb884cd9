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
    // A Fixnum body as the games write it: the short form for 0 .. 122, otherwise length + bytes.
    ByteBuilder& fixnum(int64_t value)
    {
        if (value == 0)
            return raw({0x00});
        if (value > 0 && value < 123)
            return raw({static_cast<uint8_t>(value + 5)});
        int n = value <= 0xFF ? 1 : value <= 0xFFFF ? 2 : value <= 0xFFFFFF ? 3 : 4;
        data.push_back(static_cast<uint8_t>(n));
        for (int i = 0; i < n; ++i)
            data.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xFF));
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
