#include "EditorText.h"

#include "IdFilters.h"
#include "SaveDocument.h"

namespace quarlo {

std::string UnnamedCaption(int64_t id)
{
    return "??? - #" + PadId(std::to_string(id));
}

std::optional<int64_t> ParseId(std::string_view text)
{
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > SaveDocument::MaximumFixnum)
        return std::nullopt;
    return value;
}

int CompareIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const uint8_t x = FoldAscii(static_cast<uint8_t>(a[i]));
        const uint8_t y = FoldAscii(static_cast<uint8_t>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace quarlo
