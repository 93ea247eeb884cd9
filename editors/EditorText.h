#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarlo {

// "??? - #" and the padded id: what a row shows for an id the settings do not name.
std::string UnnamedCaption(int64_t id);

// Reads an id text of the settings as a number: decimal digits only, at most 2,147,483,647.
std::optional<int64_t> ParseId(std::string_view text);

// The ASCII case-insensitive order of two captions (other bytes by value): <0, 0 or >0.
int CompareIgnoringAsciiCase(std::string_view a, std::string_view b);

} // namespace quarlo
