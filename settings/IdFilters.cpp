#include "IdFilters.h"

#include <map>
#include <unordered_map>

namespace quarlo {

std::string padId(std::string_view id)
{
    // An empty text stays empty: it names no id.
    std::string padded;
    // "7" becomes "007" and "12" becomes "012"; "1234" stays as it is.
    if (id.size() == 1 || id.size() == 2)
        padded.assign(3 - id.size(), '0');
    padded += id;
    return padded;
}

bool idListContains(std::string_view list, std::string_view id)
{
    return !id.empty() && list.find(padId(id)) != std::string_view::npos;
}

bool filterAllows(std::string_view filter, std::string_view id)
{
    return filter.find("???") != std::string_view::npos || idListContains(filter, id);
}

std::vector<bool> idListContainsEach(std::string_view list, std::span<const std::string_view> ids)
{
    std::vector<bool> found(ids.size(), false);
    std::vector<std::string> padded;
    padded.reserve(ids.size());
    // padded id -> the ids it stands for, grouped by its length
    std::map<size_t, std::unordered_map<std::string_view, std::vector<size_t>>> byLength;
    for (size_t i = 0; i < ids.size(); ++i)
        padded.push_back(ids[i].empty() ? std::string() : padId(ids[i]));
    // The map's keys are views into padded, so padded must be complete before this loop.
    for (size_t i = 0; i < ids.size(); ++i) {
        if (!padded[i].empty() && padded[i].size() <= list.size())
            byLength[padded[i].size()][padded[i]].push_back(i);
    }
    for (auto& [length, wanted] : byLength) {
        for (size_t at = 0; at + length <= list.size() && !wanted.empty(); ++at) {
            const auto it = wanted.find(list.substr(at, length));
            if (it == wanted.end())
                continue;
            // "7" and "007" share one key, so a single match marks both.
            for (size_t i : it->second)
                found[i] = true;
            // Dropping a found key lets the walk stop early once none are left.
            wanted.erase(it);
        }
    }
    return found;
}

std::vector<bool> filterAllowsEach(std::string_view filter, std::span<const std::string_view> ids)
{
    if (filter.find("???") != std::string_view::npos)
        return std::vector<bool>(ids.size(), true);
    return idListContainsEach(filter, ids);
}

} // namespace quarlo
