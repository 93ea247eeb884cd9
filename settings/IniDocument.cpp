#include "IniDocument.h"

#include <algorithm>

namespace quarlo {

namespace {

bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

char foldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::string_view TrimText(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return foldAscii(x) == foldAscii(y); });
}

IniDocument IniDocument::parse(std::string_view text)
{
    // Editors that save as UTF-8 often put a byte order mark in front of "[Game]".
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (text.starts_with(bom))
        text.remove_prefix(bom.size());

    IniDocument doc;
    // Lines of a repeated section go here: only the first section of a name is ever seen.
    Section ignored;
    Section* current = nullptr;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

        line = TrimText(line);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            const std::string_view name = TrimText(line.substr(1, line.size() - 2));
            if (doc.findSection(name)) {
                current = &ignored;
                current->lines.clear();
            } else {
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
            std::string entry(TrimText(line.substr(0, eq)));
            entry += '=';
            entry += TrimText(line.substr(eq + 1));
            current->lines.push_back(std::move(entry));
        }
    }
    return doc;
}

const IniDocument::Section* IniDocument::findSection(std::string_view name) const
{
    for (const Section& s : sections_) {
        if (EqualsNoCase(s.name, name))
            return &s;
    }
    return nullptr;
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
        if (eq != std::string::npos && EqualsNoCase(std::string_view(line).substr(0, eq), key))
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
