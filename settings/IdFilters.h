#pragma once

#include <string>
#include <string_view>

namespace quarlo {

// Id lists are tested as text, never split: "033;034;035".

// Pads an id text of one or two characters to three with leading zeros (7 -> 007).
std::string PadId(std::string_view id);
// True when the padded id occurs anywhere in the list.
bool IdListContains(std::string_view list, std::string_view id);
// True when the filter holds "???" anywhere or lists the id. An empty filter allows nothing.
bool FilterAllows(std::string_view filter, std::string_view id);

} // namespace quarlo
