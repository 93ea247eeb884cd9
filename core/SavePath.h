#pragma once

#include "MarshalReader.h"
#include "QuarloError.h"
#include "SaveImage.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarlo {

class SaveDocument;

// A literal that a hash key is matched against: an integer, "text", :symbol, true, false,
// nil, or an array of such literals (self switches are keyed by [map, event, "A"]).
struct PathLiteral {
    enum class Kind { Integer, String, Symbol, True, False, Nil, Array, Float };
    Kind kind = Kind::Nil;
    int64_t integer = 0;
    double real = 0;                   // Float: only a value to write, never a key
    std::string text;                  // String and Symbol: the bytes
    std::vector<PathLiteral> elements; // Array
};

// One step from a value to a value inside it.
struct PathStep {
    enum class Kind { Ivar, Index, Key };
    Kind kind = Kind::Ivar;
    std::string name;   // Ivar: the instance variable, with its @
    int64_t index = 0;  // Index: the element
    PathLiteral key;    // Key: the hash key
};

// A value of a save: where it starts (a dump by number, or the first dump whose root object is
// of a class) and the steps from there. Written as in "Game_Party.@gold",
// "Game_Actors.@data[3].@name", "Game_SelfSwitches.@data{[12,3,"A"]}" or "#0[1]".
struct SavePath {
    std::optional<size_t> dump; // #N, counted from 0
    std::string rootClass;      // otherwise
    std::vector<PathStep> steps;
};

// Reads a path; a text that is no path fails as Usage, saying where and why.
Result<SavePath> parseSavePath(std::string_view text);

// One value written by path, as in "Game_Party.@gold=5000": the path, then = and a literal (a
// whole number, a float such as 1.5, "text", true, false or nil).
struct PathEdit {
    SavePath path;
    PathLiteral value;
};
// Reads such an edit; fails as Usage, saying where and why.
Result<PathEdit> parsePathEdit(std::string_view text);
// Reads the value alone, as after the = of an edit.
Result<PathLiteral> parseValue(std::string_view text);
// Whether an argument is meant as a path edit: it starts at a dump, #N or a class name
// followed by a step.
bool looksLikePathEdit(std::string_view text);
// The path written out again, in the form ParseSavePath reads.
std::string savePathText(const SavePath& path);
std::string literalText(const PathLiteral& literal);

// Where a path leads: the dump, that dump's whole node tree, and the value's node in it (a link
// followed to what it names).
struct PathTarget {
    size_t dump = 0;
    MarshalStructure tree;
    int32_t node = -1;
};

// What a dump's first bytes say of its root: its type, an object's class, a container's size.
// Read without a walk, for the dumps' rows and for paths that start at a class.
struct RootInfo {
    char type = 0;
    std::string_view className; // 'o' only: into the image
    std::optional<int64_t> count; // '[' '{' '}': elements or pairs; 'o': instance variables
};
RootInfo rootInfo(const SaveDocument& doc, size_t dump);
// The dump a path starts at; fails as MissingField when there is none.
Result<size_t> pathDump(const SaveDocument& doc, const SavePath& path);
// Follows a path's steps from the root of its dump's walk (a link at the end followed).
Result<int32_t> followSteps(const MarshalStructure& tree, std::span<const uint8_t> bytes, const SavePath& path);

// Follows a path through the open save. A path that leads nowhere fails as MissingField,
// naming the step that failed and what it found there.
Result<PathTarget> resolveSavePath(const SaveDocument& doc, const SavePath& path);

// A value as a person reads it: Ruby's name for its type (the object's class for an object)
// and a short text of it ("12", "true", "\"Potion\"", ":name", "Array(3)", "Hash(2)").
struct ValueDescription {
    std::string type;
    std::string text;
    bool utf8 = true; // a String's bytes are UTF-8 (text then holds them), else text is their hex
};
ValueDescription describeValue(const MarshalStructure& tree, int32_t node, std::span<const uint8_t> bytes);

// Writes a value in place of the one a path leads to, as the document's one edit (undo, every
// position moved, the dump checked before saving). A whole number the game keeps, true, false
// and nil go over any of those four (none of them is an object, so no link elsewhere moves); a
// float over a Float; a string over a String, its wrapper and encoding marks kept. Anything
// else is refused (Refused), as is a whole number the game cannot keep; nothing is changed then.
Status writeValueAt(SaveDocument& doc, const MarshalStructure& tree, int32_t node, const PathLiteral& value);
// The range writeValueAt replaces and what it puts there.
struct ValueEdit {
    int32_t pos = 0;
    int32_t removed = 0;
    std::vector<uint8_t> bytes;
    RangeEdit range() const { return RangeEdit{pos, removed, bytes}; }
};
// What writeValueAt would write, nothing when the value is there already, or why it refuses;
// the document is not changed.
Result<std::optional<ValueEdit>> valueEditAt(const SaveDocument& doc, const MarshalStructure& tree, int32_t node,
                                             const PathLiteral& value);
inline Status writeValueAt(SaveDocument& doc, const PathTarget& target, const PathLiteral& value)
{
    return writeValueAt(doc, target.tree, target.node, value);
}

// The value at node, or the outermost container around it, that a link of the dump names: a
// write there changes what the link shows too. Nothing when no link shares it.
std::optional<int32_t> sharedAround(const MarshalStructure& tree, int32_t node);

// The value a wrapper holds ('I' a value with instance variables, 'C' a subclass of a
// built-in, 'e' an extended object), looked through as often as it takes; the node otherwise.
int32_t wrappedValue(const MarshalStructure& tree, int32_t node);

// The literal that a hash key reads as, for a path: nothing for a key no literal can name
// (an object, a float, a number past 64 bits).
std::optional<PathLiteral> keyLiteral(const MarshalStructure& tree, int32_t node, std::span<const uint8_t> bytes);

// A String's bytes (its 'I' wrapper looked through); nothing for any other value.
std::optional<std::string> stringValue(const MarshalStructure& tree, int32_t node, std::span<const uint8_t> bytes);

} // namespace quarlo
