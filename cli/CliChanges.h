#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quarlo {
class SaveDocument;
}

namespace quarlo::cli {

// One value that differs between two states of a save: its path and the value before and
// after as get prints it; nothing on the side where the value does not exist (a pair added
// to a hash, an element appended).
struct ValueChange {
    std::string path;
    std::optional<std::string> before;
    std::optional<std::string> after;
};

// Every value that differs, in the order of the save (dump, then row). Dumps whose bytes are
// the same in both are not walked.
std::vector<ValueChange> changesBetween(const SaveDocument& before, const SaveDocument& after);

// One line a change: "PATH: OLD -> NEW", "(none)" for a side that does not exist.
std::string changesText(const std::vector<ValueChange>& changes);
// One JSON array of {"path", "old", "new"}, the values as text, null for a side that does not
// exist; without a final line break.
std::string changesJson(const std::vector<ValueChange>& changes);
// "2 values changed (PATH: OLD -> NEW; ...)", the first few named.
std::string changesSummary(const std::vector<ValueChange>& changes);

} // namespace quarlo::cli
