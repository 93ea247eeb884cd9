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
struct ObjectTreeEntry;

// One row of the tree: a value of one dump, by the number the tree gave it when it was first
// looked at (0 is the dump's root). A value inside a wrapper (a String with its encoding, a
// subclass of Array) is the wrapper's row.
struct ObjectRef {
    size_t dump = 0;
    int32_t node = 0;
    bool operator==(const ObjectRef&) const = default;
};

// Every value of an open save as a tree of rows: the dumps, then what each value holds
// (an object's instance variables, an array's elements, a hash's values by key). Opening a
// container walks only its own bytes, noting where every few of its children start; a row is
// read when it is asked for, so a save of millions of values costs only what is looked at.
// Holds until the image changes: call reset() then.
class ObjectTree {
public:
    explicit ObjectTree(const SaveDocument& doc);
    ~ObjectTree();
    ObjectTree(const ObjectTree&) = delete;
    ObjectTree& operator=(const ObjectTree&) = delete;

    void reset();
    const SaveDocument& document() const { return doc_; }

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
    // The row the dump's object-th object is seen in, as a link naming it leads there.
    std::optional<ObjectRef> objectRow(size_t dump, int64_t object);
    // The path that leads here; nothing when a step on the way has no literal (a hash keyed
    // by an object, a hash's default).
    std::optional<SavePath> pathOf(ObjectRef ref);
    // The row a path leads to (a link at its end followed); fails as resolveSavePath does.
    Result<ObjectRef> find(const SavePath& path);
    // The row a path leads to when the path is that row's own: no link followed on the way or
    // at its end, no wrapper's mark asked for. It is then the value resolveSavePath finds,
    // read without walking the whole dump; nothing otherwise.
    std::optional<ObjectRef> findExactly(const SavePath& path);
    // What get and set read at a path: the row findExactly finds; or, where the path leads
    // nowhere in a dump that was read whole, why, as resolveSavePath tells it; or nothing,
    // when only the walk of the whole dump can tell (a link on the way, a damaged dump).
    Result<std::optional<ObjectRef>> lookUp(const SavePath& path);
    // What get and set read at a path through links that lookUp leaves to the walk of the whole
    // dump: the row find follows the links to, when each link names a row of its own, not a
    // wrapper's value, a hash key or anything inside one; nothing otherwise, and nothing for a
    // wrapper's own mark or in a damaged dump.
    std::optional<ObjectRef> findThroughLinks(const SavePath& path);
    // The next row after `after` (from the start when nothing) whose name or value holds text,
    // without regard to ASCII case; the search goes round to the start once.
    std::optional<ObjectRef> findText(std::string_view text, std::optional<ObjectRef> after);
    // The same search over a walk of each dump whole, holding all its values at once: what
    // findText is checked against.
    std::optional<ObjectRef> findTextInWholeDumps(std::string_view text, std::optional<ObjectRef> after);
    // The links elsewhere in the dump to this value or to an object holding it: the same
    // object seen from those places.
    std::vector<ObjectRef> linksTo(ObjectRef ref);
    // The same from a walk of the dump whole, holding all its values at once: what linksTo is
    // checked against.
    std::vector<ObjectRef> linksToInWholeDump(ObjectRef ref);

    // The value as a write needs it: read alone when no link of its dump names it or a
    // container around it, else a walk of its dump that keeps the containers around it, with
    // their links noted; nothing when the dump cannot be read.
    std::optional<PathTarget> writeTarget(ObjectRef ref);

    // Where the row's bytes end (one past), with what its dump defined before it starts and
    // behind it; for the comparison of two saves.
    struct Extent {
        MarshalPlace start;
        int32_t end = 0;
        bool complete = false;
    };
    std::optional<Extent> extentOf(ObjectRef ref);
    // The symbols of the row's dump, in the order the dump defines them.
    const MarshalStructure* symbolsOf(size_t dump);
    // The place of the row-th row's first byte (its key's for a hash, its name's for an
    // object), and where the parent's rows end; for skipping equal rows without reading them.
    std::optional<MarshalPlace> rowPlace(ObjectRef parent, size_t row);
    // The first row of parent that starts at or after pos is; nothing when none does.
    std::optional<size_t> rowAtOrAfter(ObjectRef parent, int32_t pos);
    // How many values rows [from, to) of parent take: two a pair (key or name, value), one an element.
    int64_t valuesOfRows(ObjectRef parent, size_t from, size_t to);
    // The lowest object number a link in [place, place + count values) names (INT64_MAX: none).
    int64_t lowestLink(size_t dump, MarshalPlace place, int64_t count);

private:
    struct DumpView;
    struct Listing;
    struct DumpParts;
    struct TextSearch;
    struct LinkSearch;
    std::optional<ObjectRef> searchText(std::string_view text, std::optional<ObjectRef> after, bool inPieces);
    std::vector<ObjectRef> searchLinks(ObjectRef ref, bool inPieces);
    // The numbers of the objects a link could name that shows the row's value: the value's and
    // every container's around it (a wrapper's is the value's it wraps; whole numbers, nil,
    // true, false and symbols are none), sorted.
    std::vector<int64_t> linkableObjects(DumpView& v, int32_t node);
    std::optional<ObjectRef> exactly(ObjectRef found, const SavePath& path);
    // find; plainLinks, when given, is cleared where the row found may not be the value the
    // walk of the whole dump finds: a link names no row of its own, a wrapper's mark is asked for
    Result<ObjectRef> follow(const SavePath& path, bool* plainLinks);
    DumpView* view(size_t dump);
    Listing& listing(DumpView& v, int32_t entry);
    Listing& listingAt(DumpView& v, MarshalPlace place, MarshalStructure* walked = nullptr);
    MarshalPlace corePlace(DumpView& v, int32_t entry);
    MarshalPlace childPlace(DumpView& v, Listing& l, int64_t child);
    int32_t rowEntry(DumpView& v, int32_t parent, size_t row, bool now = true);
    int32_t makeEntry(DumpView& v, MarshalPlace place, int32_t parent, size_t row, bool isKey, MarshalPlace* behind = nullptr);
    void fillEntryAt(DumpView& v, int32_t id, MarshalPlace place, MarshalPlace* behind);
    // A row's entry, read when it is first looked at; valid tells an id the tree gave out.
    int32_t real(DumpView& v, int32_t id);
    bool valid(DumpView& v, int32_t id);
    bool isRead(DumpView& v, int32_t id); // a valid row id only
    Listing* blockOf(DumpView& v, int32_t offset);
    // Whether a row not read yet holds rows, told from its first bytes; nothing when only
    // reading it can tell.
    std::optional<bool> rowHasRows(DumpView& v, int32_t id);
    ObjectTreeEntry& entryAt(DumpView& v, int32_t id);
    // The dump's view with the row read, or nullptr when there is no such row.
    DumpView* viewOf(ObjectRef ref);
    // The row a byte or an object of the dump is seen in (exact: a hash key itself).
    int32_t holding(DumpView& v, int32_t pos, int64_t object, bool exact);
    std::optional<PathLiteral> keyOfEntry(DumpView& v, int32_t entry);
    bool keyMatches(DumpView& v, int32_t entry, const PathLiteral& key, int hops);
    // The row's entry when its key, at keyPlace, reads as the literal; and the first such row,
    // found through the listing's index of its keys (made at the first call).
    std::optional<int32_t> matchingRow(DumpView& v, int32_t owner, size_t row, MarshalPlace keyPlace, const PathLiteral& key);
    std::optional<int32_t> indexedKey(DumpView& v, Listing& l, int32_t owner, const PathLiteral& key);
    // writeTarget for a value no link shares: the value alone, read at its place.
    std::optional<PathTarget> valueTarget(DumpView& v, ObjectRef ref, std::pair<int32_t, int32_t> extent);

    const SaveDocument& doc_;
    std::vector<std::unique_ptr<DumpView>> views_;
    const DumpView* lastView_ = nullptr;
    int32_t lastEntry_ = -1;
    Listing* lastListing_ = nullptr;
};

} // namespace quarlo
