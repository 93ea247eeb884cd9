#pragma once

#include <string>
#include <span>
#include <string_view>
#include <vector>

namespace quarlo {

// Id lists are tested as text, never split: "033;034;035".

// Pads an id text of one or two characters to three with leading zeros (7 -> 007).
std::string padId(std::string_view id);
// True when the padded id occurs anywhere in the list.
bool idListContains(std::string_view list, std::string_view id);
// True when the filter holds "???" anywhere or lists the id. An empty filter allows nothing.
bool filterAllows(std::string_view filter, std::string_view id);

// IdListContains and FilterAllows for many ids against one list, in one pass over the list
// for each length of padded id: a long list and a long name table stay linear.
std::vector<bool> idListContainsEach(std::string_view list, std::span<const std::string_view> ids);
std::vector<bool> filterAllowsEach(std::string_view filter, std::span<const std::string_view> ids);

} // namespace quarlo
