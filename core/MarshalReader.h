#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarlo {

// One value of a Marshal 4.8 stream as the reader found it. Nodes are kept in pre-order:
// the children of node k are the nodes k+1 .. next-1 at depth + 1.
//
// Children by type: '[' its elements; '{' key, value, ...; '}' the pairs, then the default;
// 'o' and 'S' the class symbol, then name symbol, value, ...; 'u' the class symbol;
// 'U' and 'd' the class symbol, then the data; 'C' the class symbol, then the wrapped value;
// 'e' the module symbol, then the wrapped value; 'I' the wrapped value, then name symbol,
// value, ... Every other type is a leaf.
//
// A container whose children were stepped over (the walk's keep rule did not want them) has
// childrenKept false and no child nodes; its extent is still exact.
struct MarshalNode {
    int32_t start = 0; // the type byte
    int32_t end = 0;   // one past the last byte; only meaningful when complete
    int32_t next = 0;  // the node index behind this node's subtree
    int32_t symbol = -1; // ':' ';' its symbol; 'o' 'S' 'u' 'U' 'C' 'e' 'd' the class or module
    int32_t link = -1;   // '@': the node the link names, when that node was kept
    uint16_t depth = 0;
    char type = 0;
    bool complete : 1 = false;
    bool childrenKept : 1 = true;
    // a link of the dump names this node: writing into it changes every place that links it
    bool linkedTo : 1 = false;
};

// Where a stream stops being a sequence of complete dumps.
struct MarshalDamage {
    int dump = 0;       // 0-based number of the dump the fault lies in (the count of whole dumps)
    int32_t offset = 0; // byte offset of the fault in the image
    std::string reason; // short English text, e.g. "the data ends early"
    // not damage: the values are nested deeper than MaxMarshalDepth, more than is read
    bool tooDeep = false;
};

struct MarshalDump {
    int32_t start = 0; // the 04 08 header
    int32_t end = 0;
    int32_t root = -1; // the root's node index, -1 when not kept
};

class MarshalStructure;

// What a keep rule is asked about: a container that was kept (an object once its class is
// known), the container it lies in (-1 for a dump's root) and the node before it in that
// container (for an instance variable's value, its name; -1 when none was kept). The classes
// are given here because a node's own name is set only once it is complete.
struct MarshalKeepQuery {
    int32_t node = -1;
    int32_t parent = -1;
    int32_t previous = -1;
    std::string_view nodeClass;
    std::string_view parentClass;
};

// A place inside a dump: the position, and how many symbols and objects the dump defined
// before it (what a walk starting there needs to read links and symbol links).
struct MarshalPlace {
    int32_t pos = 0;
    int32_t symbols = 0;
    int64_t objects = 0;
};

struct MarshalReadOptions {
    // Nodes deeper than this are walked and checked but not kept; -1 keeps none.
    int keepDepth = 1 << 30;
    // Asked once for each kept container: whether its children are kept too. Unset: all of
    // them, down to keepDepth. What is not kept is still walked and checked, by a step that
    // keeps nothing per value.
    std::function<bool(const MarshalStructure&, const MarshalKeepQuery&)> keepChildren;
    // Room for this many nodes is reserved up front, so that a caller who can guess the count
    // spares the copies of a growing list; untouched room costs no memory.
    size_t reserveNodes = 0;
    // Objects of these classes are looked for at every depth up to watchDepth, kept or not:
    // MarshalStructure::watchedDump tells the first dump that holds one.
    std::vector<std::string> watchClasses;
    int watchDepth = 0;
    // readMarshalValues only: the place of every markEvery-th child of the first value walked
    // (children 0, markEvery, ...: for an object or a wrapper, those behind its header), kept in
    // MarshalStructure::marks; the children are stepped over, never kept.
    int32_t markEvery = 0;
    // readMarshalValues only: the place of each value walked, in MarshalStructure::places.
    bool placeValues = false;
    // Object numbers, sorted: MarshalStructure::watchedLinked tells whether a link names one.
    std::vector<int64_t> watchLinks;
};

// What a walk over an image found. Symbol texts point into the walked bytes.
class MarshalStructure {
public:
    std::vector<MarshalNode> nodes;
    std::vector<MarshalDump> dumps; // complete dumps only
    std::optional<MarshalDamage> damage;
    int32_t damagedRoot = -1;  // the root node of the dump the damage lies in, -1 when none
    // per watched class: the number of the first dump holding an object of it within the
    // watched depth (the broken dump counts, as far as it reads), -1 when none does
    std::vector<int> watchedDump;
    // readMarshalValues: the marked children's places, how many children of the first value
    // were finished, where the walk stopped (behind the last value, or at the fault), and the
    // lowest object number a link of the walk names (none: INT64_MAX)
    std::vector<MarshalPlace> marks;
    std::vector<MarshalPlace> places;
    int64_t childrenDone = 0;
    MarshalPlace reached;
    int64_t lowestLink = INT64_MAX;
    bool watchedLinked = false; // a link names one of MarshalReadOptions::watchLinks
    bool hasBignum = false;     // the walk read a Bignum

    std::string_view symbolText(int32_t symbol) const;
    // The class (or module) name of node k; empty when it has none.
    std::string_view nameOf(int32_t node) const;

    // Children of a node, in order.
    std::vector<int32_t> children(int32_t node) const;
    // The value of an object's ('o') instance variable named exactly name; nothing when the
    // object has none or the value is not complete.
    std::optional<int32_t> ivar(int32_t object, std::string_view name) const;

    // What node k is, as a message says it: "a Game_Party object", "an Array", "nil".
    std::string kindWords(int32_t node) const;

    // The class and module names of the walk that the game's Ruby cannot resolve (bytes that
    // are no constant's name), once each.
    std::vector<std::string_view> badClassNames() const;

    // How many symbols the walk defined.
    size_t symbolCount() const { return symbols_.size(); }

private:
    friend class MarshalWalker;
    std::span<const uint8_t> bytes_;
    std::vector<std::pair<int32_t, int32_t>> symbols_; // position and length of each symbol's text
    std::vector<int8_t> symbolWatch_;                   // per symbol: the watched class it names, or -1
    std::vector<uint8_t> classSymbol_;                  // per symbol: 1 once it named a class or module
};

// The Ruby class of a value of this type byte, with the games' Ruby 1.8 names ("Fixnum",
// "Bignum"), "nil", "true" and "false" for those three; "Object" for an object, whose own class
// the node names (NameOf), and "link" for '@'.
std::string_view marshalTypeName(char type);
// The same with its article, as a message says it: "an Array", "a Float", "nil".
std::string marshalKindWords(char type);

// Walks every dump of the image from its start. Never reads outside the image; its time grows
// linearly with the image's size; nesting deeper than MaxMarshalDepth stops it (tooDeep).
MarshalStructure readMarshalStream(std::span<const uint8_t> bytes, const MarshalReadOptions& options = {});

// Walks the one dump that starts at start, as far as it reads: dumps holds it when it is whole,
// damage says where it breaks otherwise (its dump number is 0).
MarshalStructure readMarshalDump(std::span<const uint8_t> bytes, int32_t start, const MarshalReadOptions& options = {});

// Walks count values one after another from place.pos, inside a dump (no header) whose walk
// up to there defined the first place.symbols symbols of dumpWalk and place.objects objects:
// the same reading and checks as a walk from the dump's start. damage says where it breaks
// (its dump number is 0).
MarshalStructure readMarshalValues(std::span<const uint8_t> bytes, const MarshalStructure& dumpWalk, MarshalPlace place,
                                   int64_t count, const MarshalReadOptions& options = {});

// Walks the one dump that should occupy [start, end). Nothing when it parses and ends at end.
std::optional<MarshalDamage> checkMarshalDump(std::span<const uint8_t> bytes, int32_t start, int32_t end);

// About what the games' Ruby loads on a 1 MB stack (nested arrays; nested objects fewer).
inline constexpr int MaxMarshalDepth = 5000;

} // namespace quarlo
