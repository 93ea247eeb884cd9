#include "NameTable.h"

#include "IniDocument.h"

namespace quarlo {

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

std::string NameOf(const NameTable& table, std::string_view key)
{
    // A line without '=' has no name, so an empty key must not match it.
    if (key.empty())
        return {};
    for (size_t i = 0; i < table.count(); ++i) {
        if (table.entry(i).find('=') != std::string::npos && EqualsNoCase(table.name(i), key))
            return std::string(table.value(i));
    }
    return {};
}

} // namespace quarlo
