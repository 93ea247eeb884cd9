#pragma once

#include "ObjectTree.h"

#include <optional>
#include <string>

namespace quarlo::cli {

// What `tree` prints: the value at start (every dump when none) and what it holds, down to
// depth levels below it (no limit when none).
struct TreeRequest {
    std::optional<ObjectRef> start;
    std::optional<int> depth;
};

// One line a value, indented two spaces a level: "name = value" for a value that holds
// nothing, "name : Type" for one that holds more, "name -> PATH" for a link.
std::string treeText(ObjectTree& tree, const TreeRequest& request);

// The same as JSON: objects as {"class", "ivars": {...}}, arrays as arrays, hashes as
// {"hash": [[key, value], ...]} (and "default" when set), links as {"link": PATH}, symbols as
// {"symbol": NAME}, strings as text or {"bytes": HEX}; a container past the depth as
// {"cut": DESCRIPTION, "path": PATH}.
std::string treeJson(ObjectTree& tree, const TreeRequest& request);

} // namespace quarlo::cli
