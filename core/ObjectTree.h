#pragma once

#include "MarshalReader.h"
#include "SavePath.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarlo {

class SaveDocument;

// One row of the tree: a value of one dump, by its node in that dump's full walk. A value
// inside a wrapper (a String with its encoding, a subclass of Array) is the wrapper's row.
struct ObjectRef {
    size_t dump = 0;
    int32_t node = 0;
    bool operator==(const ObjectRef&) const = default;
};

// Every value of an open save as a tree of rows: the dumps, then what each value holds
// (an object's instance variables, an array's elements, a hash's values by key). A dump's
// nodes are walked when it is first looked into, a container's rows listed when first
// asked for, so a save of millions of values costs only what is looked at. Holds until the
// image changes: call reset() then.
class ObjectTree {
public:
    explicit ObjectTree(const SaveDocument& doc);
    ~ObjectTree();
    ObjectTree(const ObjectTree&) = delete;
    ObjectTree& operator=(const ObjectTree&) = delete;

    void reset();

    size_t dumpCount() const;
    ObjectRef dumpRow(size_t dump) const { return {dump, 0}; }

    // Whether a value holds rows; a dump's root is told without walking the dump.
    bool hasRows(ObjectRef ref);
    // How many rows a value holds, and the row-th of them.
    size_t rowCount(ObjectRef ref);
    std::optional<ObjectRef> row(ObjectRef parent, size_t row);
    // The row holding ref; nothing for a dump's root.
    std::optional<ObjectRef> parentOf(ObjectRef ref);
    // Its place among its parent's rows (the dump's number for a root).
    size_t rowOf(ObjectRef ref);

    // What the row is called in its parent: "#2", "@gold", "[3]", "{[12, 3, \"A\"]}", "default".
    std::string nameOf(ObjectRef ref);
    // Ruby's name for its type (an object's class) and the value as text.
    ValueDescription describe(ObjectRef ref);
    // Where its bytes start in the image.
    int32_t offsetOf(ObjectRef ref);
    // For a hash's value: its key, a value of its own (not a row: nothing leads up from it).
    std::optional<ObjectRef> keyOf(ObjectRef ref);
    // For a link: the row it names.
    std::optional<ObjectRef> linkTarget(ObjectRef ref);
    // The path that leads here; nothing when a step on the way has no literal (a hash keyed
    // by an object, a hash's default).
    std::optional<SavePath> pathOf(ObjectRef ref);
    // The row a path leads to (a link at its end followed); fails as resolveSavePath does.
    Result<ObjectRef> find(const SavePath& path);
    // The next row after `after` (from the start when nothing) whose name or value holds text,
    // without regard to ASCII case; the search goes round to the start once.
    std::optional<ObjectRef> findText(std::string_view text, std::optional<ObjectRef> after);
    // The links elsewhere in the dump to this value or to an object holding it: the same
    // object seen from those places.
    std::vector<ObjectRef> linksTo(ObjectRef ref);

    // The dump's full walk; nullptr when the dump cannot be read at all.
    const MarshalStructure* tree(size_t dump);

private:
    struct DumpView;
    DumpView* view(size_t dump);
    const std::vector<std::pair<int32_t, int32_t>>& rowsOf(DumpView& v, int32_t core);

    const SaveDocument& doc_;
    std::vector<std::unique_ptr<DumpView>> views_;
};

} // namespace quarlo
