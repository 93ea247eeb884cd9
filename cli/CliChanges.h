#pragma once

#include "SaveComparison.h"

#include <string>
#include <vector>

namespace quarlo {
struct Settings;
}

namespace quarlo::cli {

// One line a change: "PATH: OLD -> NEW", "(none)" for a side that does not exist, the values
// as get prints them. With settings, a change they name (changeName) ends in two spaces and its
// name in double quotes.
std::string changesText(const std::vector<ValueChange>& changes, const Settings* names = nullptr);
// One JSON array of {"path", "old", "new"}, the values as text, null for a side that does not
// exist; with settings also "name", null when none. Without a final line break.
std::string changesJson(const std::vector<ValueChange>& changes, const Settings* names = nullptr);
// "2 values changed (PATH: OLD -> NEW; ...)", the first few named.
std::string changesSummary(const std::vector<ValueChange>& changes);

} // namespace quarlo::cli
