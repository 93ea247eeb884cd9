#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quarlo {

// An INI text read by the settings rules: lines end at CR LF, LF or CR and are trimmed, ';'
// comments only as the first character, section names and keys without regard to ASCII case,
// the first section of a name and the first of a key win. Bytes are kept as they are
// (single-byte text); UTF-16 text with a byte order mark is read as its UTF-8 bytes.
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
    // section names folded to lower case -> index: a file of many sections stays linear
    std::unordered_map<std::string, size_t> sectionIndex_;
};

// Trims leading and trailing spaces and control characters (bytes up to 0x20).
std::string_view trimText(std::string_view text);

} // namespace quarlo
