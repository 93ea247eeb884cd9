// tree prints a value and all it holds from one walk of its bytes: what it prints must be what
// the Objects tree's rows show, asked one at a time, over saves with links, keys of every kind,
// hash defaults, wrappers and damage.
#include "CliTestSupport.h"

#include "CliTree.h"
#include "JsonWriter.h"
#include "SaveDocument.h"
#include "TextBytes.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace quarlo;
using namespace quarlo::cli;
using namespace quarlo::test;
namespace fs = std::filesystem;

namespace {

// The rows as the Objects page reads them, one at a time: what tree printed before it walked.
std::string pathOrPlace(ObjectTree& tree, ObjectRef ref)
{
    // Not each value can be reached by a path. The fallback gives the dump number and the byte
    // offset, in the form "#3 at byte 120".
    const std::optional<SavePath> path = tree.pathOf(ref);
    return path ? savePathText(*path) : "#" + std::to_string(ref.dump) + " at byte " + std::to_string(tree.offsetOf(ref));
}

// Prints one line for ref, then calls itself for the rows below it, indenting two spaces a level.
// It asks the tree about one row at a time, which makes it an independent check on the single
// walk.
void rowsText(ObjectTree& tree, ObjectRef ref, const std::string& name, int level, std::optional<int> depth, std::string& out)
{
    const ValueDescription d = tree.describe(ref);
    out += std::string(static_cast<size_t>(level) * 2, ' ') + name;
    // A link is printed and not followed. Its target is shown where it is stored, and a value that
    // links back to itself cannot cause endless recursion.
    if (d.type == "link") {
        out += " -> " + d.text + "\n";
        return;
    }
    const size_t rows = tree.rowCount(ref);
    // An empty Array or Hash has no rows either but keeps the container form with " : ", so it is
    // left out here.
    if (rows == 0 && d.type != "Array" && d.type != "Hash") {
        out += " = " + (d.type == "String" ? (d.utf8 ? "\"" + d.text + "\"" : "bytes " + d.text) : d.text) + "\n";
        return;
    }
    out += " : " + (d.type == "Array" || d.type == "Hash" ? d.text : d.type) + "\n";
    // The depth limits the children and not the line itself: depth 0 prints just the start, depth
    // 1 also its direct rows. Without a depth nothing is cut.
    for (size_t r = 0; r < rows && !(depth && level >= *depth); ++r) {
        const ObjectRef child = *tree.row(ref, r);
        rowsText(tree, child, tree.nameOf(child), level + 1, depth, out);
    }
}

// The JSON counterpart of rowsText. The order of the branches matters: links and plain values come
// before the depth test, so they are written in full at any level and only containers are cut.
void rowsJson(ObjectTree& tree, ObjectRef ref, int level, std::optional<int> depth, JsonWriter& json)
{
    const ValueDescription d = tree.describe(ref);
    const std::string& type = d.type;
    const size_t rows = tree.rowCount(ref);
    // Array and Hash count as containers even when empty; other types need at least one row. A
    // link is never one, whatever its row count.
    const bool container = type != "link" && (rows > 0 || type == "Array" || type == "Hash");
    if (type == "link") {
        json.beginObject();
        json.field("link", d.text);
        json.endObject();
    } else if (type == "Fixnum") {
        json.value(static_cast<int64_t>(std::stoll(d.text)));
    } else if (type == "true" || type == "false") {
        json.value(type == "true");
    } else if (type == "nil") {
        json.null();
    } else if (type == "String" && d.utf8) {
        json.value(d.text);
    } else if (type == "String" || type == "Symbol") {
        json.beginObject();
        // Symbols and strings that are not UTF-8 get an object with a telling key, so that they
        // can't be mistaken for ordinary text. A symbol's text loses its first character here.
        if (type == "Symbol")
            json.field("symbol", d.text.substr(1));
        else
            json.field("bytes", d.text);
        json.endObject();
    } else if (!container) {
        // Written as JSON strings: a Bignum such as 2**64 does not fit the 64-bit integer used for
        // a Fixnum, and JSON has no number for the infinity among the odd values.
        if (type == "Bignum" || type == "Float") {
            json.value(d.text);
        } else {
            json.beginObject();
            json.field("class", type);
            json.endObject();
        }
    } else if (depth && level >= *depth) {
        // Stands in for a container at the depth limit. With depth 1, an array held directly by
        // the start becomes an object with its description and the path where it can be read on.
        json.beginObject();
        json.field("cut", type == "Array" || type == "Hash" ? d.text : type);
        json.field("path", pathOrPlace(tree, ref));
        json.endObject();
    } else if (type == "Array") {
        json.beginArray();
        for (size_t r = 0; r < rows; ++r)
            rowsJson(tree, *tree.row(ref, r), level + 1, depth, json);
        json.endArray();
    } else if (type == "Hash") {
        json.beginObject();
        json.key("hash");
        json.beginArray();
        // The row without a key is the hash's default. It is held back until the pairs are closed,
        // because "default" is a field beside "hash" and the writer takes its calls in output
        // order.
        std::optional<ObjectRef> defaultValue;
        for (size_t r = 0; r < rows; ++r) {
            const ObjectRef child = *tree.row(ref, r);
            const std::optional<ObjectRef> key = tree.keyOf(child);
            if (!key) {
                defaultValue = child;
                continue;
            }
            json.beginArray();
            // Keys are written without a depth limit, so a pair can be told from its neighbours
            // even where its value is cut.
            rowsJson(tree, *key, level + 1, std::nullopt, json);
            rowsJson(tree, child, level + 1, depth, json);
            json.endArray();
        }
        json.endArray();
        if (defaultValue) {
            json.key("default");
            rowsJson(tree, *defaultValue, level + 1, depth, json);
        }
        json.endObject();
    } else {
        json.beginObject();
        json.field("class", type);
        json.key("ivars");
        json.beginObject();
        for (size_t r = 0; r < rows; ++r) {
            const ObjectRef child = *tree.row(ref, r);
            json.key(tree.nameOf(child));
            rowsJson(tree, child, level + 1, depth, json);
        }
        json.endObject();
        json.endObject();
    }
}

// Both printers on fresh trees, the start found in each as tree finds it.
void expectSameAsRows(const SaveDocument& doc, const std::optional<std::string>& start, std::optional<int> depth)
{
    SCOPED_TRACE((start ? *start : "every dump") + (depth ? " to depth " + std::to_string(*depth) : ""));
    // a tree each, as quarlo-cli makes one a run: a dump's root is told from its first bytes
    // until its dump is walked
    ObjectTree walked(doc);
    ObjectTree rows(doc);
    // Kept apart from the tree for the text, so that the walk behind one output can't change what
    // the other one reads.
    ObjectTree jsonRows(doc);
    TreeRequest request;
    request.depth = depth;
    std::optional<SavePath> path;
    if (start) {
        const Result<SavePath> parsed = parseSavePath(*start);
        ASSERT_TRUE(parsed.ok()) << parsed.message();
        path = *parsed;
        const Result<ObjectRef> found = walked.find(*path);
        ASSERT_TRUE(found.ok()) << found.message();
        request.start = *found;
    }
    std::string text;
    JsonWriter json;
    if (path) {
        // Dereferenced without a check: the same path was found above in another tree of the same
        // document, or the test would have stopped there.
        const ObjectRef at = *rows.find(*path);
        const std::optional<SavePath> named = rows.pathOf(at);
        // The heading is the path the tree gives for the value, which may be spelled otherwise
        // than the start; a value with no path goes by its row name.
        rowsText(rows, at, named ? savePathText(*named) : rows.nameOf(at), 0, depth, text);
        rowsJson(jsonRows, *jsonRows.find(*path), 0, depth, json);
    } else {
        // Without a start the JSON is one array with an element for each dump, while the text
        // simply sets the dumps one after another.
        json.beginArray();
        for (size_t d = 0; d < rows.dumpCount(); ++d) {
            rowsText(rows, rows.dumpRow(d), rows.nameOf(rows.dumpRow(d)), 0, depth, text);
            rowsJson(jsonRows, jsonRows.dumpRow(d), 0, depth, json);
        }
        json.endArray();
    }
    std::ostringstream printed;
    writeTreeText(walked, request, printed);
    EXPECT_EQ(printed.str(), text);
    // writeTreeText has used the first tree, so the JSON run gets a new one, and the start is
    // looked up again in the tree it will be used with.
    ObjectTree walkedAgain(doc);
    if (path)
        request.start = *walkedAgain.find(*path);
    std::ostringstream printedJson;
    writeTreeJson(walkedAgain, request, printedJson);
    EXPECT_EQ(printedJson.str(), json.take() + "\n");
}

struct TreeSave {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    const char* fixture;
    const char* ruby; // run over the fixture's dumps (rewrite.rb); empty: the fixture as it is
    // Paths to print from, besides the run over all dumps. One that a shortened save no longer
    // holds is skipped.
    std::vector<std::string> starts;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const TreeSave& c, std::ostream* os)
{
    *os << c.name;
}

// Links to arrays, strings, floats and objects, a hash with a default keyed by every kind of
// value (objects, floats, Bignums, arrays, a linked array and string), a Struct, subclasses of
// Array, String and Hash, an array with instance variables, extended values, a user class's
// marshal_dump, encodings and bytes that are no UTF-8, a regexp and a range.
constexpr const char* OddValues = R"(
Pt = Struct.new(:x, :y) unless defined?(Pt)
class SubArr < Array; end
class SubStr < String; end
class SubHash < Hash; end
class UD; def initialize(v) = (@v = v); def marshal_dump = [@v, 'x'.b]; def marshal_load(a) = (@v = a[0]); end
module Ext; end
class Game_Odd; end
s = 'shared'.b
arr = [1, 2, s]
h = Hash.new(5); h[1] = 'a'.b; h[[1, 2, 'A'.b]] = true; h[:sym] = s; h['k'.b] = arr
o = Game_Odd.new; o.instance_variable_set(:@n, 3)
ho = {o => 'v'.b, 2.5 => 1, 2**70 => 2, arr => 'arrkey'.b, s => 'strkey'.b, nil => 0, true => 1, -3 => :x}
sa = SubArr.new; sa << 1 << s; sa.instance_variable_set(:@iv, 4)
sh = SubHash.new; sh[1] = 2
ar = [9, 8]; ar.instance_variable_set(:@mark, s)
e = 'ext'.b; e.extend(Ext)
eo = Game_Odd.new; eo.extend(Ext)
f = 1.5
set(find(d, 'Game_Party'), 'odd', [arr, arr, h, h, ho, Pt.new(1, s), sa, SubStr.new('sub'), sh, ar, e, eo, 'héllo',
    "\xff\xfe".b, "\xff".force_encoding('UTF-8'), 'sjis'.force_encoding('Shift_JIS'), f, f, -0.0, 1.0 / 0, 2**64,
    -(2**64), /re+/i, :sym, :sym, UD.new(7), o, o, 1..3, "q\"\\\n\t".b, {f => f}])
a, b = actors(d); set(b, 'skills', iv(a, 'skills')); d << d[3]; d << [d[2], d[2]]
)";

class TreeOfSave : public ::testing::TestWithParam<TreeSave> {};

TEST_P(TreeOfSave, PrintsWhatTheRowsShow)
{
    const TreeSave& c = GetParam();
    TempDir dir;
    fs::path save = fixturePath(c.fixture);
    if (*c.ruby) {
        // Keeps the fixture's file name, and with it the extension that the shortened copies below
        // take over.
        save = dir.file(fs::path(c.fixture).filename().string());
        std::string said;
        ASSERT_TRUE(rubyRewrite(fixturePath(c.fixture), save, c.ruby, &said)) << said;
    }
    const std::vector<uint8_t> whole = readFile(save);
    // whole, then cut short at a few places: each as far as it reads
    for (size_t keep = whole.size(), cuts = 0; cuts < 6 && keep > 8193; ++cuts, keep -= (whole.size() - 8193) / 6) {
        // Up to six lengths are tried, the whole save first. For 20193 bytes the step is (20193 -
        // 8193) / 6 = 2000, so they run 20193, 18193 and so on down to 10193.
        SCOPED_TRACE("bytes kept: " + std::to_string(keep));
        const fs::path cut = dir.file("cut" + std::to_string(cuts) + save.extension().string());
        writeFile(cut, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep)));
        SaveDocument doc;
        if (!doc.open(cut).ok())
            continue;
        // No limit at all, then the limits 0 to 3, which place the cut at different levels of the
        // same values.
        for (const std::optional<int> depth : {std::optional<int>(), std::optional<int>(0), std::optional<int>(1),
                                               std::optional<int>(2), std::optional<int>(3)}) {
            expectSameAsRows(doc, std::nullopt, depth);
            for (const std::string& start : c.starts) {
                // A tree just for this question. expectSameAsRows asserts that its start exists,
                // so a start lost with the cut must be filtered out here.
                ObjectTree tree(doc);
                const Result<SavePath> path = parseSavePath(start);
                if (path.ok() && tree.find(*path).ok())
                    expectSameAsRows(doc, start, depth);
            }
        }
    }
}

// The starts in OddValues index the array its script builds: 1 and 17 are the second mentions of
// arr and f, so printing begins at a link, 4 is the hash with keys of many kinds and 10 the
// extended string.
INSTANTIATE_TEST_SUITE_P(
    Saves, TreeOfSave,
    ::testing::Values(
        TreeSave{"XpFixture", "xp_mixed.rxdata", "", {"Game_Party", "Game_Actors.@data[1]", "#3"}},
        TreeSave{"VxFixture", "vx_edge.rvdata", "", {"Game_Party.@items", "Game_Actors"}},
        TreeSave{"OddValues", "xp_basic.rxdata", OddValues,
                 {"Game_Party.@odd", "Game_Party.@odd[1]", "Game_Party.@odd[2]", "Game_Party.@odd[4]",
                  "Game_Party.@odd[10]", "Game_Party.@odd[17]"}}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
