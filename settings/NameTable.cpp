/*
 * Looks up stored "id=name" lines by the text before their first '='. The constructor indexes
 * those texts folded to lower case and find folds its key the same way, so the two must keep using
 * the same folding. name and value return views into the table's own strings, which stop being
 * valid once the table is replaced or destroyed.
 */
#include "NameTable.h"

#include "IniDocument.h"
#include "TextBytes.h"

namespace quarlo {

NameTable::NameTable(std::vector<std::string> entries) : entries_(std::move(entries))
{
    firstByName_.reserve(entries_.size());
    // emplace keeps an index already stored: with "7=A" before "7=B", key 7 leads to A.
    for (size_t i = 0; i < entries_.size(); ++i) {
        // a line without '=' has no name, so no key finds it
        if (entries_[i].find('=') != std::string::npos)
            firstByName_.emplace(foldAscii(name(i)), i);
    }
}

std::vector<std::string_view> NameTable::names() const
{
    std::vector<std::string_view> all(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i)
        all[i] = name(i);
    return all;
}

std::optional<size_t> NameTable::find(std::string_view key) const
{
    // A line such as "=x" is indexed under an empty name, yet an empty key finds nothing.
    if (key.empty())
        return std::nullopt;
    const auto it = firstByName_.find(foldAscii(key));
    if (it == firstByName_.end())
        return std::nullopt;
    return it->second;
}

std::string_view NameTable::name(size_t i) const
{
    const std::string_view e = entry(i);
    const size_t eq = e.find('=');
    return eq == std::string_view::npos ? std::string_view{} : e.substr(0, eq);
}

std::string_view NameTable::value(size_t i) const
{
    const std::string_view e = entry(i);
    const size_t eq = e.find('=');
    return eq == std::string_view::npos ? std::string_view{} : e.substr(eq + 1);
}

std::string nameOf(const NameTable& table, std::string_view key)
{
    const std::optional<size_t> entry = table.find(key);
    return entry ? std::string(table.value(*entry)) : std::string();
}

} // namespace quarlo
