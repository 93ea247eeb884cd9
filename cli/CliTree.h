#pragma once

#include "ObjectTree.h"

#include <optional>
#include <ostream>
#include <string>

namespace quarlo::cli {

// What `tree` prints: the value at start (every dump when none) and what it holds, down to
// depth levels below it (no limit when none).
struct TreeRequest {
    std::optional<ObjectRef> start;
    std::optional<int> depth;
};

// Writes, a piece at a time, one line a value, indented two spaces a level: "name = value" for
// a value that holds nothing, "name : Type" for one that holds more, "name -> PATH" for a link.
// Pieces are passed on as they are made: the whole text, five to fifteen times the save's size,
// is never held at once.
void writeTreeText(ObjectTree& tree, const TreeRequest& request, std::ostream& out);

// The same as JSON, ending in a line break: objects as {"class", "ivars": {...}}, arrays as
// arrays, hashes as {"hash": [[key, value], ...]} (and "default" when set), links as
// {"link": PATH}, symbols as {"symbol": NAME}, strings as text or {"bytes": HEX}; a container
// past the depth as {"cut": DESCRIPTION, "path": PATH}.
void writeTreeJson(ObjectTree& tree, const TreeRequest& request, std::ostream& out);

} // namespace quarlo::cli
