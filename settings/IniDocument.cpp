#include "IniDocument.h"

#include "TextBytes.h"

#include <algorithm>
#include <cstdint>

namespace quarlo {

namespace {

// UTF-16 text after its byte order mark, as UTF-8. A lone surrogate becomes U+FFFD; an odd
// last byte is dropped.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian)
{
    const auto unit = [&](size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<uint32_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    };
    std::string out;
    out.reserve(bytes.size() / 2 * 3);
    const size_t units = bytes.size() / 2;
    for (size_t k = 0; k < units; ++k) {
        uint32_t cp = unit(2 * k);
        if (cp >= 0xD800 && cp <= 0xDBFF && k + 1 < units) {
            const uint32_t low = unit(2 * (k + 1));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                ++k;
            }
        }
        if (cp >= 0xD800 && cp <= 0xDFFF)
            cp = 0xFFFD;
        appendUtf8(out, cp);
    }
    return out;
}

bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

} // namespace

std::string_view trimText(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

IniDocument IniDocument::parse(std::string_view text)
{
    // Windows editors save "Unicode" text as UTF-16 with a byte order mark; the rules work on
    // bytes, so it is read as UTF-8.
    std::string converted;
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
        converted = utf16ToUtf8(text.substr(2), text.front() == '\xFE');
        text = converted;
    }
    // Editors that save as UTF-8 often put a byte order mark in front of "[Game]".
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (text.starts_with(bom))
        text.remove_prefix(bom.size());

    IniDocument doc;
    // Lines of a repeated section go here: only the first section of a name is ever seen.
    Section ignored;
    Section* current = nullptr;
    while (!text.empty()) {
        // CR LF, LF and CR alone all end a line; the empty line inside CR LF is skipped below.
        const size_t end = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

        line = trimText(line);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            const std::string_view name = trimText(line.substr(1, line.size() - 2));
            if (doc.findSection(name)) {
                current = &ignored;
                current->lines.clear();
            } else {
                doc.sectionIndex_.emplace(foldAscii(name), doc.sections_.size());
                doc.sections_.push_back({std::string(name), {}});
                current = &doc.sections_.back();
            }
            continue;
        }
        if (!current)
            continue;
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            current->lines.emplace_back(line);
        } else {
            std::string entry(trimText(line.substr(0, eq)));
            entry += '=';
            entry += trimText(line.substr(eq + 1));
            current->lines.push_back(std::move(entry));
        }
    }
    return doc;
}

const IniDocument::Section* IniDocument::findSection(std::string_view name) const
{
    const auto it = sectionIndex_.find(foldAscii(name));
    return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

bool IniDocument::hasSection(std::string_view section) const
{
    return findSection(section) != nullptr;
}

std::string IniDocument::readString(std::string_view section, std::string_view key) const
{
    const Section* s = findSection(section);
    if (!s)
        return {};
    for (const std::string& line : s->lines) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos && equalsIgnoringAsciiCase(std::string_view(line).substr(0, eq), key))
            return line.substr(eq + 1);
    }
    return {};
}

std::vector<std::string> IniDocument::readSection(std::string_view section) const
{
    const Section* s = findSection(section);
    return s ? s->lines : std::vector<std::string>{};
}

} // namespace quarlo
