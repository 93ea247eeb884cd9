#pragma once

#include <cstddef>
#include <string>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quarlo {

// One section of names in file order. Each entry is a stored line: "id=name", or a line
// without '=' that has neither name nor value. Bytes are kept as read; see DisplayText.
class NameTable {
public:
    NameTable() = default;
    explicit NameTable(std::vector<std::string> entries);

    size_t count() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const std::string& entry(size_t i) const { return entries_.at(i); }
    // Text before the entry's first '=' (the id text); empty when it has no '='.
    std::string_view name(size_t i) const;
    // Text after the entry's first '=' (the display name); empty when it has no '='.
    std::string_view value(size_t i) const;
    // Every entry's name, in file order (empty for a line without '=').
    std::vector<std::string_view> names() const;
    // The first entry whose name equals key without regard to ASCII case.
    std::optional<size_t> find(std::string_view key) const;

private:
    std::vector<std::string> entries_;
    // names folded to lower case -> first entry, built once per load: pages look up thousands
    std::unordered_map<std::string, size_t> firstByName_;
};

// Value of the first entry whose name equals key without regard to ASCII case; empty when
// there is none. Keys are ids in decimal without leading zeros, so "0007" is never found for 7.
std::string nameOf(const NameTable& table, std::string_view key);

} // namespace quarlo
