#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarlo {

// An INI text read by the settings rules: lines trimmed, ';' comments only as the first
// character, section names and keys without regard to ASCII case, the first section of a
// name and the first of a key win. Bytes are kept as they are (single-byte text).
class IniDocument {
public:
    static IniDocument parse(std::string_view text);

    // Value of the first entry with this key in the first section of this name; empty when none.
    std::string readString(std::string_view section, std::string_view key) const;
    // Every stored line of the section in file order: "key=value", or a line without '='.
    std::vector<std::string> readSection(std::string_view section) const;
    bool hasSection(std::string_view section) const;

private:
    struct Section {
        std::string name;
        std::vector<std::string> lines;
    };
    const Section* findSection(std::string_view name) const;

    std::vector<Section> sections_;
};

// Trims leading and trailing spaces and control characters (bytes up to 0x20).
std::string_view TrimText(std::string_view text);
// ASCII case-insensitive equality; other bytes must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b);

} // namespace quarlo
