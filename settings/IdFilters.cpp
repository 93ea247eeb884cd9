#include "IdFilters.h"

namespace quarlo {

std::string PadId(std::string_view id)
{
    // An empty text stays empty: it names no id.
    std::string padded;
    if (id.size() == 1 || id.size() == 2)
        padded.assign(3 - id.size(), '0');
    padded += id;
    return padded;
}

bool IdListContains(std::string_view list, std::string_view id)
{
    return !id.empty() && list.find(PadId(id)) != std::string_view::npos;
}

bool FilterAllows(std::string_view filter, std::string_view id)
{
    return filter.find("???") != std::string_view::npos || IdListContains(filter, id);
}

} // namespace quarlo
