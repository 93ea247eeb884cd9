#include "ByteBuilder.h"
#include "MiniSave.h"
#include "Oracle.h"
#include "ObjectTree.h"
#include "SaveDocument.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <tuple>

namespace quarlo {

using namespace test;

namespace {

// A path by dump number, as the oracle names every value.
std::string numberedPath(SavePath path, size_t dump)
{
    path.rootClass.clear();
    path.dump = dump;
    return savePathText(path);
}

// Every row of the tree, depth first, checking on the way that each row's parent and place
// lead back to it.
void walkRows(ObjectTree& tree, const std::function<void(ObjectRef)>& visit)
{
    std::function<void(ObjectRef)> walk = [&](ObjectRef at) {
        visit(at);
        const size_t rows = tree.rowCount(at);
        EXPECT_EQ(tree.hasRows(at), rows > 0);
        for (size_t r = 0; r < rows; ++r) {
            const std::optional<ObjectRef> child = tree.row(at, r);
            ASSERT_TRUE(child);
            ASSERT_EQ(tree.parentOf(*child), at);
            ASSERT_EQ(tree.rowOf(*child), r);
            walk(*child);
        }
    };
    for (size_t d = 0; d < tree.dumpCount(); ++d) {
        EXPECT_FALSE(tree.parentOf(tree.dumpRow(d)));
        EXPECT_EQ(tree.rowOf(tree.dumpRow(d)), d);
        walk(tree.dumpRow(d));
    }
}

// The row's path reads back to it, in either form; get and set read such a row from the tree,
// and it is what the walk of the whole dump reads there.
void checkAgainstWholeWalk(const SaveDocument& doc, ObjectTree& tree, ObjectRef at, const SavePath& path)
{
    const Result<ObjectRef> found = tree.find(path);
    if (tree.describe(at).type == "link") {
        EXPECT_FALSE(tree.findExactly(path)) << "a link is followed: " << savePathText(path);
        return;
    }
    ASSERT_TRUE(found.ok()) << found.message();
    EXPECT_EQ(*found, at) << savePathText(path);
    ASSERT_EQ(tree.findExactly(path), std::optional<ObjectRef>(at)) << savePathText(path);
    const Result<PathTarget> whole = resolveSavePath(doc, path);
    ASSERT_TRUE(whole.ok()) << whole.message();
    const ValueDescription d = describeValue(whole->tree, whole->node, doc.image().bytes());
    const ValueDescription t = tree.describe(at);
    EXPECT_EQ(std::tie(t.type, t.text, t.utf8), std::tie(d.type, d.text, d.utf8)) << savePathText(path);
    const std::optional<PathTarget> kept = tree.writeTarget(at);
    ASSERT_TRUE(kept);
    const auto shared = [](const PathTarget& p) { return sharedAround(p.tree, p.node).has_value(); };
    const MarshalNode& a = kept->tree.nodes[size_t(kept->node)];
    const MarshalNode& b = whole->tree.nodes[size_t(whole->node)];
    EXPECT_EQ(std::tie(a.start, a.end, a.type), std::tie(b.start, b.end, b.type)) << savePathText(path);
    EXPECT_EQ(tree.offsetOf(at), b.start) << savePathText(path);
    const std::optional<ObjectTree::Extent> extent = tree.extentOf(at);
    ASSERT_TRUE(extent);
    EXPECT_EQ(std::tie(extent->start.pos, extent->end, extent->complete), std::tie(b.start, b.end, b.complete))
        << savePathText(path);
    EXPECT_EQ(shared(*kept), shared(*whole)) << savePathText(path);
}

struct OpenBytes {
    explicit OpenBytes(const std::vector<uint8_t>& bytes)
    {
        const auto path = dir.file("game.rxdata");
        writeFile(path, bytes);
        EXPECT_EQ(doc.open(path).message(), "");
    }
    TempDir dir;
    SaveDocument doc;
};

} // namespace

// The tree holds every value Ruby's own Marshal reads from the fixtures, with the same type
// and value, each under the path that leads back to it.
TEST(ObjectTree, ShowsWhatRubyReads)
{
    for (const char* name : {"xp_basic.rxdata", "vx_basic.rvdata", "xp_edge.rxdata", "vx_edge.rvdata", "xp_mixed.rxdata",
                             "vx_reordered.rvdata"}) {
        SCOPED_TRACE(name);
        SaveDocument doc;
        ASSERT_TRUE(doc.open(fixturePath(name)).ok());
        ObjectTree tree(doc);
        std::map<std::string, ValueDescription> rows;
        size_t unnamed = 0;
        walkRows(tree, [&](ObjectRef at) {
            const std::optional<SavePath> path = tree.pathOf(at);
            if (!path) {
                ++unnamed;
                return;
            }
            checkAgainstWholeWalk(doc, tree, at, *path);
            rows.emplace(numberedPath(*path, at.dump), tree.describe(at));
        });
        EXPECT_EQ(unnamed, 0u);

        const OracleResult oracle = runOracle(fixturePath(name));
        ASSERT_TRUE(oracle.ok);
        size_t checked = 0;
        for (const OracleValue& v : oracleValues(oracle)) {
            SCOPED_TRACE(v.line);
            const bool leaf = v.leaf;
            const std::string& value = v.value;
            const Result<SavePath> path = parseSavePath(v.path);
            ASSERT_TRUE(path.ok()) << path.message();
            const auto row = rows.find(savePathText(*path));
            ASSERT_NE(row, rows.end());
            const ValueDescription& d = row->second;
            if (!leaf)
                EXPECT_EQ(d.type == "Array" || d.type == "Hash" ? d.text : d.type, value);
            else if (value.front() == '"')
                EXPECT_EQ("\"" + d.text + "\"", value);
            else
                EXPECT_EQ(d.text, value);
            ++checked;
        }
        EXPECT_GT(checked, 100u);
    }
}

// A link shows where it leads, and the object it names says where else it is seen; a hash's
// default is a row of its own that no path names; a subclass of Array shows its elements.
TEST(ObjectTree, LinksDefaultsAndWrappers)
{
    ByteBuilder save = makeMiniSave();
    // [obj, obj] with obj = Foo{@a: 1}; the second is a link to the first (object 1)
    save.raw({0x04, 0x08, '[', 0x07, 'o', ':', 0x08}).text("Foo").raw({0x06, ':', 0x07}).text("@a").raw({'i', 0x06});
    save.raw({'@', 0x06});
    // {1 => 2} with the default 0
    save.raw({0x04, 0x08, '}', 0x06, 'i', 0x06, 'i', 0x07, 'i', 0x00});
    // a subclass of Array: List[7]
    save.raw({0x04, 0x08, 'C', ':', 0x09}).text("List").raw({'[', 0x06, 'i', 0x0C});
    // {[9, "Zed"] => true}, keyed as self switches are
    save.raw({0x04, 0x08, '{', 0x06, '[', 0x07, 'i', 0x0E, '"', 0x08}).text("Zed").raw({'T'});
    OpenBytes open(save.data);
    ObjectTree tree(open.doc);
    ASSERT_GE(tree.dumpCount(), 4u);
    const size_t last = tree.dumpCount() - 2;

    const ObjectRef links = tree.dumpRow(last - 2);
    ASSERT_EQ(tree.rowCount(links), 2u);
    const ObjectRef object = *tree.row(links, 0);
    const ObjectRef link = *tree.row(links, 1);
    EXPECT_EQ(tree.describe(object).type, "Foo");
    EXPECT_EQ(tree.nameOf(*tree.row(object, 0)), "@a");
    EXPECT_EQ(tree.describe(link).type, "link");
    EXPECT_EQ(tree.describe(link).text, "#" + std::to_string(last - 2) + "[0]");
    EXPECT_EQ(tree.linkTarget(link), object);
    EXPECT_EQ(tree.linksTo(*tree.row(object, 0)), std::vector<ObjectRef>{link});
    // a write into the linked object would change what the link shows too: refused, naming it
    {
        const std::optional<PathTarget> into = tree.writeTarget(*tree.row(object, 0));
        ASSERT_TRUE(into);
        PathLiteral five;
        five.kind = PathLiteral::Kind::Integer;
        five.integer = 5;
        const Status written = writeValueAt(open.doc, *into, five);
        EXPECT_EQ(written.kind(), ErrorKind::Refused);
        EXPECT_NE(written.message().find("Foo"), std::string::npos) << written.message();
    }

    const ObjectRef hash = tree.dumpRow(last - 1);
    ASSERT_EQ(tree.rowCount(hash), 2u);
    EXPECT_EQ(tree.nameOf(*tree.row(hash, 0)), "{1}");
    EXPECT_EQ(tree.describe(*tree.row(hash, 0)).text, "2");
    EXPECT_EQ(tree.nameOf(*tree.row(hash, 1)), "default");
    EXPECT_EQ(tree.describe(*tree.row(hash, 1)).text, "0");
    EXPECT_FALSE(tree.pathOf(*tree.row(hash, 1)));
    EXPECT_EQ(savePathText(*tree.pathOf(*tree.row(hash, 0))), "#" + std::to_string(last - 1) + "{1}");

    const ObjectRef list = tree.dumpRow(last);
    EXPECT_EQ(tree.describe(list).type, "List");
    ASSERT_EQ(tree.rowCount(list), 1u);
    const ObjectRef element = *tree.row(list, 0);
    EXPECT_EQ(tree.parentOf(element), list);
    const Result<ObjectRef> found = tree.find(*tree.pathOf(element));
    ASSERT_TRUE(found.ok()) << found.message();
    EXPECT_EQ(*found, element);
    EXPECT_EQ(tree.describe(element).text, "7");

    // what Find meets in a key or a class name is shown on the row it belongs to
    const std::optional<ObjectRef> keyed = tree.findText("zed", std::nullopt);
    ASSERT_TRUE(keyed);
    EXPECT_EQ(tree.parentOf(*keyed), tree.dumpRow(last + 1));
    EXPECT_EQ(tree.nameOf(*keyed), "{[9,\"Zed\"]}");
    EXPECT_EQ(tree.findText("foo", tree.dumpRow(last - 2)), object);
    EXPECT_EQ(tree.findText("list", tree.dumpRow(last - 1)), list);
    // true, false, nil and whole numbers are texts the dump's bytes do not hold as such
    const std::optional<ObjectRef> flag = tree.findText("RUE", tree.dumpRow(last));
    ASSERT_TRUE(flag);
    EXPECT_EQ(tree.describe(*flag).text, "true");
    EXPECT_EQ(tree.findText("7", tree.dumpRow(last - 1)), element);
}

// A wrapper's own instance variables are no rows: the tree finds the wrapper for one, so a path
// to it is read from the whole dump's walk, where it is the variable's last value.
TEST(ObjectTree, APathToAWrappersOwnVariableIsNotTheWrapper)
{
    ByteBuilder save = makeMiniSave();
    // "abc" with an instance variable of its own, @x, given twice: Ruby keeps the last, true
    save.raw({0x04, 0x08, 'I', '"', 0x08}).text("abc").raw({0x07, ':', 0x07}).text("@x").raw({'F', ';', 0x00, 'T'});
    OpenBytes open(save.data);
    ObjectTree tree(open.doc);
    const size_t last = tree.dumpCount() - 1;
    const Result<SavePath> mark = parseSavePath("#" + std::to_string(last) + ".@x");
    ASSERT_TRUE(mark.ok()) << mark.message();
    EXPECT_FALSE(tree.findExactly(*mark));
    const Result<PathTarget> whole = resolveSavePath(open.doc, *mark);
    ASSERT_TRUE(whole.ok()) << whole.message();
    EXPECT_EQ(describeValue(whole->tree, whole->node, open.doc.image().bytes()).text, "true");
    const Result<SavePath> text = parseSavePath("#" + std::to_string(last));
    ASSERT_EQ(tree.findExactly(*text), std::optional<ObjectRef>(tree.dumpRow(last)));
    EXPECT_EQ(tree.describe(tree.dumpRow(last)).text, "abc");
}

// Find goes through names and values in tree order, goes round once, and says when nothing
// holds the text.
TEST(ObjectTree, FindsNamesAndValues)
{
    SaveDocument doc;
    ASSERT_TRUE(doc.open(fixturePath("xp_basic.rxdata")).ok());
    ObjectTree tree(doc);
    const std::optional<ObjectRef> gold = tree.findText("@GOLD", std::nullopt);
    ASSERT_TRUE(gold);
    EXPECT_EQ(savePathText(*tree.pathOf(*gold)), "Game_Party.@gold");
    // the only match: Next comes back to it
    EXPECT_EQ(tree.findText("@gold", gold), gold);
    // a class name, then the next row holding it
    const std::optional<ObjectRef> actor = tree.findText("game_actor", std::nullopt);
    ASSERT_TRUE(actor);
    const std::optional<ObjectRef> next = tree.findText("game_actor", actor);
    ASSERT_TRUE(next);
    EXPECT_NE(*next, *actor);
    EXPECT_FALSE(tree.findText("no such text anywhere", std::nullopt));
    EXPECT_FALSE(tree.findText("", std::nullopt));
}

// Digits are looked for in whole numbers, which their bytes do not spell: 0 and 5, then 5 and
// -10, each in a dump with no digit in its bytes.
TEST(ObjectTree, FindsDigitsOfWholeNumbers)
{
    ByteBuilder save = makeMiniSave();
    save.raw({0x04, 0x08, '[', 0x07, 'i', 0x00, 'i', 0x0A});
    save.raw({0x04, 0x08, '[', 0x07, 'i', 0x0A, 'i', 0xF1});
    OpenBytes open(save.data);
    ObjectTree tree(open.doc);
    const size_t last = tree.dumpCount() - 1;
    for (const auto& [needle, dump, row] : {std::tuple{"0", 1, 0}, {"10", 0, 1}, {"-1", 0, 1}, {"-10", 0, 1}, {"5", 1, 1}}) {
        SCOPED_TRACE(needle);
        const ObjectRef list = tree.dumpRow(last - static_cast<size_t>(dump));
        EXPECT_EQ(tree.findText(needle, tree.dumpRow(last - 2)), tree.row(list, static_cast<size_t>(row)));
    }
}

// A path through a link is followed by the tree where the link names a row of its own, to the
// value the walk of the whole dump finds; a link to a wrapper's value, which is no row, is left
// to that walk.
TEST(ObjectTree, ALinkIsFollowedWhereItNamesARowOfItsOwn)
{
    ByteBuilder save = makeMiniSave();
    // [Foo{@a: "x"}, link to the Foo, "y" with an encoding mark, link to that String]
    save.raw({0x04, 0x08, '[', 0x09, 'o', ':', 0x08}).text("Foo").raw({0x06, ':', 0x07}).text("@a").raw({'"', 0x06});
    save.text("x").raw({'@', 0x06, 'I', '"', 0x06}).text("y").raw({0x06, ':', 0x06, 'E', 'T', '@', 0x08});
    OpenBytes open(save.data);
    ObjectTree tree(open.doc);
    const std::string last = "#" + std::to_string(tree.dumpCount() - 1);
    for (const char* text : {"[1].@a", "[1]", "[0].@a"}) {
        SCOPED_TRACE(text);
        const SavePath path = *parseSavePath(last + text);
        const std::optional<ObjectRef> found = tree.findThroughLinks(path);
        ASSERT_TRUE(found);
        const Result<PathTarget> whole = resolveSavePath(open.doc, path);
        ASSERT_TRUE(whole.ok()) << whole.message();
        EXPECT_EQ(tree.offsetOf(*found), whole->tree.nodes[static_cast<size_t>(whole->node)].start);
        EXPECT_EQ(tree.describe(*found).text, describeValue(whole->tree, whole->node, open.doc.image().bytes()).text);
    }
    EXPECT_FALSE(tree.findThroughLinks(*parseSavePath(last + "[3]")));
    EXPECT_TRUE(resolveSavePath(open.doc, *parseSavePath(last + "[3]")).ok());
}

// A dump of many values is searched a part at a time: a hash too large to hold whole, then an
// array whose elements stop being held on the way, with class names and names given by links
// to symbols defined before. Find Next meets the same rows, in the same order, as a search of
// the dump read whole.
TEST(ObjectTree, FindInALargeDumpMeetsWhatTheWholeDumpHolds)
{
    constexpr int Count = 9000; // more pairs than half of what Find holds at once
    ByteBuilder save = makeMiniSave();
    save.raw({0x04, 0x08, 'o', ':', 0x08}).text("Big").raw({0x08, ':', 0x0A}).text("@zed9").raw({'0', ':', 0x0A});
    save.text("@hash").raw({'{'}).fixnum(Count);
    for (int k = 0; k < Count; ++k) {
        const std::string key = "h" + std::to_string(k);
        save.raw({'"'}).fixnum(static_cast<int64_t>(key.size())).text(key);
        if (k % 1000 == 999)
            save.raw({'o', ';', 0x00, 0x06, ';', 0x06, '0'}); // a Big whose one name is @zed9
        else if (k == 5000) // 123456789012345678, a Bignum
            save.raw({'l', '+', 0x09, 0x4E, 0xF3, 0x30, 0xA6, 0x4B, 0x9B, 0xB6, 0x01});
        else
            save.raw({'i'}).fixnum(7 * k);
    }
    save.raw({':', 0x0A}).text("@list").raw({'['}).fixnum(Count);
    for (int k = 0; k < Count; ++k) {
        const std::string text = "k" + std::to_string(k);
        if (k % 100 == 0) {
            save.raw({'o', ';', 0x00, 0x00}); // an object of class Big, named by a link
            continue;
        }
        save.raw({'[', 0x07, 'i'}).fixnum(k).raw({'"'}).fixnum(static_cast<int64_t>(text.size())).text(text);
    }
    OpenBytes open(save.data);
    ObjectTree tree(open.doc);
    ObjectTree whole(open.doc);
    for (const char* needle : {"K899", "2799", "big", "h39", "zed9", "345678901234"}) {
        SCOPED_TRACE(needle);
        std::optional<ObjectRef> x;
        std::optional<ObjectRef> y;
        std::vector<std::string> texts;
        const int steps = std::string_view(needle) == "K899" ? 13 : 5;
        for (int k = 0; k < steps; ++k) {
            x = tree.findText(needle, x);
            y = whole.findTextInWholeDumps(needle, y);
            ASSERT_EQ(x.has_value(), y.has_value());
            ASSERT_TRUE(x);
            ASSERT_EQ(x->dump, y->dump);
            ASSERT_EQ(tree.offsetOf(*x), whole.offsetOf(*y));
            texts.push_back(tree.describe(*x).text);
        }
        if (std::string_view(needle) == "K899") {
            // eleven rows, then round to the first
            const std::vector<std::string> first(texts.begin(), texts.begin() + 12);
            EXPECT_EQ(first, (std::vector<std::string>{"k899", "k8990", "k8991", "k8992", "k8993", "k8994", "k8995", "k8996",
                                                       "k8997", "k8998", "k8999", "k899"}));
        }
    }
}

// The links to a value in a dump too large to hold whole at once: those to the value itself
// (a String with its own instance variable among them, which is the String's object) and those
// to a container around it, as a walk of the whole dump finds them.
TEST(ObjectTree, LinksInALargeDumpAreFoundAsInTheWholeDump)
{
    constexpr int Count = 20000;
    ByteBuilder save = makeMiniSave();
    // objects: the array #0, the String #1 (its wrapper is none), the Big #2, then each element
    save.raw({0x04, 0x08, '['}).fixnum(Count).raw({'I', '"', 0x08}).text("abc").raw({0x06, ':', 0x06, 'E', 'T'});
    save.raw({'o', ':', 0x08}).text("Big").raw({0x00});
    std::map<int, std::vector<int>> linking; // the elements that link each object
    for (int k = 2; k < Count; ++k) {
        save.raw({'[', 0x07, 'i'}).fixnum(k);
        const int named = k % 5003 == 0 ? 0 : k % 97 == 0 ? 1 : k % 89 == 0 ? 2 : -1;
        if (named < 0) {
            save.raw({'i'}).fixnum(k);
            continue;
        }
        save.raw({'@'}).fixnum(named);
        linking[named].push_back(k);
    }
    OpenBytes open(save.data);
    ObjectTree tree(open.doc);
    ObjectTree whole(open.doc);
    const ObjectRef root = tree.dumpRow(tree.dumpCount() - 1);
    const auto paths = [&](ObjectTree& t, const std::vector<ObjectRef>& links) {
        std::vector<std::string> out;
        for (const ObjectRef at : links)
            out.push_back(savePathText(*t.pathOf(at)));
        return out;
    };
    // the value's own and the array's, in the order they lie
    for (const size_t row : {size_t{0}, size_t{1}, size_t{7}}) {
        SCOPED_TRACE(row);
        const ObjectRef value = row == 7 ? *tree.row(*tree.row(root, row), 0) : *tree.row(root, row);
        std::vector<int> elements = linking[0];
        if (row < 2)
            elements.insert(elements.end(), linking[static_cast<int>(row) + 1].begin(), linking[static_cast<int>(row) + 1].end());
        std::sort(elements.begin(), elements.end());
        std::vector<std::string> expected;
        for (const int k : elements)
            expected.push_back("#" + std::to_string(root.dump) + "[" + std::to_string(k) + "][1]");
        EXPECT_EQ(paths(tree, tree.linksTo(value)), expected);
        const ObjectRef same = row == 7 ? *whole.row(*whole.row(whole.dumpRow(root.dump), row), 0) : *whole.row(whole.dumpRow(root.dump), row);
        EXPECT_EQ(paths(whole, whole.linksToInWholeDump(same)), expected);
    }
}

} // namespace quarlo

namespace quarlo {

using namespace test;

// A damaged save shows what could be read: every row of the broken dump leads back to its
// parent, and Find and paths go through it without reading past the image.
TEST(ObjectTree, DamagedSaveShowsWhatCouldBeRead)
{
    const std::vector<uint8_t> whole = readFile(fixturePath("xp_mixed.rxdata"));
    size_t opened = 0;
    for (size_t keep = whole.size() - 1; keep > whole.size() / 2; keep -= whole.size() / 23) {
        SCOPED_TRACE(keep);
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep));
        TempDir dir;
        writeFile(dir.file("game.rxdata"), cut);
        SaveDocument doc;
        if (!doc.open(dir.file("game.rxdata")).ok())
            continue;
        ++opened;
        ObjectTree tree(doc);
        size_t rows = 0;
        walkRows(tree, [&](ObjectRef at) {
            ++rows;
            (void)tree.describe(at);
            (void)tree.pathOf(at);
        });
        EXPECT_GT(rows, 100u);
        EXPECT_FALSE(tree.findText("no such words", std::nullopt));
    }
    EXPECT_GT(opened, 3u);

    // the file ends between a hash's key and its value, between a name and its value
    for (const std::vector<uint8_t>& tail : {std::vector<uint8_t>{0x04, 0x08, '{', 0x06, 'i', 0x7F},
                                            std::vector<uint8_t>{0x04, 0x08, 'o', ':', 0x08, 'F', 'o', 'o', 0x06, ':', 0x07,
                                                                 '@', 'z'}}) {
        ByteBuilder save = makeMiniSave();
        save.data.insert(save.data.end(), tail.begin(), tail.end());
        OpenBytes open(save.data);
        ASSERT_TRUE(open.doc.damage());
        ObjectTree tree(open.doc);
        walkRows(tree, [&](ObjectRef at) { (void)tree.describe(at); });
        for (const char* text : {"122", "@z", "foo"}) {
            if (const std::optional<ObjectRef> hit = tree.findText(text, tree.dumpRow(tree.dumpCount() - 2))) {
                EXPECT_EQ(hit->dump, tree.dumpCount() - 1);
                (void)tree.nameOf(*hit);
                (void)tree.pathOf(*hit);
            }
        }
    }
}

} // namespace quarlo

namespace quarlo {

using namespace test;

namespace {

// [:alpha, "s1", @1, ;0, "s4", @1, ;0, ...]: symbols and objects defined early and named by
// number far behind, across the places where an opened container notes its children.
void appendMixedArray(ByteBuilder& save, int count)
{
    save.raw({0x04, 0x08, '['}).fixnum(count);
    for (int k = 0; k < count; ++k) {
        if (k == 0) {
            save.raw({':'}).fixnum(5).text("alpha");
        } else if (k % 3 == 1) {
            const std::string s = "s" + std::to_string(k);
            save.raw({'"'}).fixnum(static_cast<int64_t>(s.size())).text(s);
        } else if (k % 3 == 2) {
            save.raw({'@'}).fixnum(1); // the first string ("s1"); object 0 is the array
        } else {
            save.raw({';'}).fixnum(0);
        }
    }
}

// {[k, "A"] => k, ...}, keyed as self switches are.
void appendKeyedHash(ByteBuilder& save, int count)
{
    save.raw({0x04, 0x08, '{'}).fixnum(count);
    for (int k = 0; k < count; ++k)
        save.raw({'[', 0x07, 'i'}).fixnum(k).raw({'"', 0x06, 'A', 'i'}).fixnum(k);
}

} // namespace

// Rows asked for in any order read alike: each one's name, value, path and link are the same
// whether the rows before it were read or not, also far from where the container was opened.
TEST(ObjectTree, RowsReadAlikeInAnyOrder)
{
    // past 4096 rows a container holds the rows read by row, until so many are read that it
    // lists them all
    for (const size_t Count : {size_t{100}, size_t{10000}}) {
        SCOPED_TRACE(Count);
        ByteBuilder save = makeMiniSave();
        appendMixedArray(save, static_cast<int>(Count));
        appendKeyedHash(save, static_cast<int>(Count));
        OpenBytes open(save.data);
        ASSERT_FALSE(open.doc.damage());

        struct Row {
            std::string name, type, text, path;
            int32_t offset;
        };
        auto readRows = [&](ObjectTree& tree, ObjectRef parent, const std::vector<size_t>& order) {
            std::map<size_t, Row> rows;
            for (const size_t r : order) {
                const std::optional<ObjectRef> row = tree.row(parent, r);
                EXPECT_TRUE(row) << r;
                if (!row)
                    continue;
                EXPECT_EQ(tree.parentOf(*row), parent);
                EXPECT_EQ(tree.rowOf(*row), r);
                const std::optional<SavePath> path = tree.pathOf(*row);
                const ValueDescription d = tree.describe(*row);
                rows[r] = Row{tree.nameOf(*row), d.type, d.text, path ? savePathText(*path) : "", tree.offsetOf(*row)};
            }
            return rows;
        };
        std::vector<size_t> forward(Count), backward(Count), scattered(Count);
        for (size_t k = 0; k < Count; ++k) {
            forward[k] = k;
            backward[k] = Count - 1 - k;
            scattered[k] = (k * 37) % Count;
        }
        for (const size_t dumpFromEnd : {size_t{2}, size_t{1}}) {
            SCOPED_TRACE(dumpFromEnd);
            ObjectTree inOrder(open.doc);
            const size_t dump = inOrder.dumpCount() - dumpFromEnd;
            ASSERT_EQ(inOrder.rowCount(inOrder.dumpRow(dump)), Count);
            const std::map<size_t, Row> expected = readRows(inOrder, inOrder.dumpRow(dump), forward);
            for (const auto* order : {&backward, &scattered}) {
                ObjectTree tree(open.doc);
                const std::map<size_t, Row> rows = readRows(tree, tree.dumpRow(dump), *order);
                for (size_t k = 0; k < Count; ++k) {
                    SCOPED_TRACE(k);
                    EXPECT_EQ(rows.at(k).name, expected.at(k).name);
                    EXPECT_EQ(rows.at(k).type, expected.at(k).type);
                    EXPECT_EQ(rows.at(k).text, expected.at(k).text);
                    EXPECT_EQ(rows.at(k).path, expected.at(k).path);
                    EXPECT_EQ(rows.at(k).offset, expected.at(k).offset);
                }
                // a path straight to a row far in, before any row was read (97: no link, which
                // a path follows)
                ObjectTree fresh(open.doc);
                const Result<ObjectRef> found = fresh.find(*parseSavePath(expected.at(Count - 3).path));
                ASSERT_TRUE(found.ok()) << found.message();
                EXPECT_EQ(fresh.offsetOf(*found), expected.at(Count - 3).offset);
            }
            // what the rows hold, by their kind
            for (size_t k = 0; k < Count; ++k) {
                SCOPED_TRACE(k);
                const Row& row = expected.at(k);
                if (dumpFromEnd == 1) {
                    EXPECT_EQ(row.name, "{[" + std::to_string(k) + ",\"A\"]}");
                    EXPECT_EQ(row.text, std::to_string(k));
                } else if (k == 0 || k % 3 == 0) {
                    EXPECT_EQ(row.text, ":alpha");
                } else if (k % 3 == 1) {
                    EXPECT_EQ(row.text, "s" + std::to_string(k));
                } else {
                    EXPECT_EQ(row.type, "link");
                    EXPECT_EQ(row.text, "#" + std::to_string(dump) + "[1]");
                }
            }
        }
        // the string every link names is seen from each of them
        ObjectTree tree(open.doc);
        const ObjectRef array = tree.dumpRow(tree.dumpCount() - 2);
        EXPECT_EQ(tree.linksTo(*tree.row(array, 1)).size(), Count / 3);
        EXPECT_EQ(tree.findText("S97", std::nullopt), tree.row(array, 97));

    }
}

// Arrays and hashes of many elements inside other values (a big key among them, and a value
// behind a big one) read as the walk of the whole dump reads them, row by row.
TEST(ObjectTree, LargeContainersInsideRowsReadAsTheWholeDump)
{
    ByteBuilder save = makeMiniSave();
    auto symbol = [&](std::string_view name) { save.raw({':'}).fixnum(static_cast<int64_t>(name.size())).text(name); };
    auto string = [&](std::string_view text) { save.raw({'"'}).fixnum(static_cast<int64_t>(text.size())).text(text); };
    save.raw({0x04, 0x08, 'o'});
    symbol("Holder");
    save.fixnum(4);
    // object 0 is the holder, 1 the list, 2 its first string
    symbol("@list");
    save.raw({'['}).fixnum(1100);
    for (int k = 0; k < 1100; ++k) {
        if (k % 3 == 0)
            save.raw({';'}).fixnum(0);
        else if (k % 3 == 1)
            string("s" + std::to_string(k));
        else
            save.raw({'@'}).fixnum(2);
    }
    symbol("@map");
    save.raw({'{'}).fixnum(1100);
    for (int k = 0; k < 1100; ++k)
        save.raw({'[', 0x07, 'i'}).fixnum(k).raw({'"', 0x06, 'A', 'i'}).fixnum(k);
    symbol("@keyed");
    save.raw({'{'}).fixnum(2).raw({'['}).fixnum(1100);
    for (int k = 0; k < 1100; ++k)
        save.raw({'i'}).fixnum(k * 1000);
    save.raw({'i'}).fixnum(7);
    string("after");
    save.raw({'i'}).fixnum(8);
    symbol("@nested");
    save.raw({'[', 0x07, '}'}).fixnum(1200);
    for (int k = 0; k < 1200; ++k)
        save.raw({'i'}).fixnum(k).raw({'T'});
    save.raw({'0'});
    string("tail");
    OpenBytes open(save.data);
    ASSERT_FALSE(open.doc.damage());

    ObjectTree tree(open.doc);
    const ObjectRef holder = tree.dumpRow(tree.dumpCount() - 1);
    size_t rows = 0;
    std::function<void(ObjectRef)> visit = [&](ObjectRef at) {
        ++rows;
        if (const std::optional<SavePath> path = tree.pathOf(at))
            checkAgainstWholeWalk(open.doc, tree, at, *path);
        else if (tree.describe(at).type != "nil") // a hash's default is named by no path
            ADD_FAILURE() << "a row without a path at " << tree.offsetOf(at);
        for (size_t r = 0; r < tree.rowCount(at); ++r)
            visit(*tree.row(at, r));
    };
    visit(holder);
    // the holder, its four variables, the list, the map's and @keyed's values, @nested's two
    // and the pairs and default of the hash in it
    EXPECT_EQ(rows, size_t{1 + 4 + 1100 + 1100 + 2 + 2 + 1201});
    EXPECT_EQ(tree.describe(*tree.find(*parseSavePath("#" + std::to_string(tree.dumpCount() - 1) + ".@nested[1]"))).text, "tail");
}

// Paths that look up many keys of a large hash find them through an index of its keys: the
// same row as the first look, which goes through the keys in order, also when a link to an
// equal key comes before the key itself.
TEST(ObjectTree, AKeyFoundThroughTheIndexIsTheFirstInOrder)
{
    ByteBuilder save = makeMiniSave();
    save.raw({0x04, 0x08, 'o', ':'}).fixnum(6).text("Holder").fixnum(2);
    save.raw({':'}).fixnum(6).text("@first").raw({'[', 0x07, 'i'}).fixnum(900).raw({'"', 0x06, 'A'});
    save.raw({':'}).fixnum(4).text("@map").raw({'{'}).fixnum(1100);
    for (int k = 0; k < 1100; ++k) {
        if (k == 3)
            save.raw({'@', 0x06}); // object 1: @first
        else
            save.raw({'[', 0x07, 'i'}).fixnum(k).raw({'"', 0x06, 'A'});
        save.raw({'i'}).fixnum(k);
    }
    OpenBytes open(save.data);
    ASSERT_FALSE(open.doc.damage());
    ObjectTree tree(open.doc);
    const std::string dump = "#" + std::to_string(tree.dumpCount() - 1);
    for (int lookup = 0; lookup < 12; ++lookup) {
        SCOPED_TRACE(lookup);
        for (const auto& [key, value] : {std::pair{"[900, \"A\"]", "3"}, {"[899, \"A\"]", "899"}, {"[0, \"A\"]", "0"}}) {
            const Result<ObjectRef> found = tree.find(*parseSavePath(dump + ".@map{" + key + "}"));
            ASSERT_TRUE(found.ok()) << found.message();
            EXPECT_EQ(tree.describe(*found).text, value) << key;
        }
        EXPECT_FALSE(tree.find(*parseSavePath(dump + ".@map{[1100, \"A\"]}")).ok());
    }
}

// Keys of every kind a path names are found through the index as the first look finds them:
// whole numbers of one and more bytes, Strings with and without their encoding, symbols
// defined and linked, nil, true and false, arrays nested and holding encoded Strings, a key
// given twice, and a link to a value; keys no path names (an object, a Float) are stepped past.
TEST(ObjectTree, KeysOfEveryKindAreFoundThroughTheIndex)
{
    ByteBuilder save = makeMiniSave();
    // symbols: Holder 0, @map 1, E 2, other 3; objects: the holder 0, the hash 1, row 0's key
    // and its "A" 2 and 3, row 1's key and "A" 4 and 5, row 1's value [77] 6
    save.raw({0x04, 0x08, 'o', ':'}).fixnum(6).text("Holder").fixnum(1);
    save.raw({':'}).fixnum(4).text("@map").raw({'{'}).fixnum(1100);
    const auto vxString = [&](std::string_view text, bool defineE) {
        save.raw({'I', '"'}).fixnum(static_cast<int64_t>(text.size())).text(text).fixnum(1);
        if (defineE)
            save.raw({':', 0x06, 'E'});
        else
            save.raw({';', 0x07});
        save.raw({'T'});
    };
    for (int k = 0; k < 1100; ++k) {
        switch (k) {
        case 10: save.raw({'i'}).fixnum(300); break;
        case 11: save.raw({'i'}).fixnum(-7); break;
        case 12: case 21: save.raw({'"', 0x08}).text("Zed"); break;
        case 13: vxString("Mia", true); break;
        case 14: save.raw({':', 0x0A}).text("other"); break;
        case 15: save.raw({';', 0x00}); break;
        case 16: save.raw({'0'}); break;
        case 17: save.raw({'T'}); break;
        case 18: save.raw({'F'}); break;
        case 19: save.raw({'[', 0x07, '[', 0x07, 'i', 0x06, '"', 0x06, 'B', 'i', 0x07}); break;
        case 20: save.raw({'[', 0x07, 'i', 0x0A}); vxString("Q", false); break;
        case 22: save.raw({'@', 0x0B}); break;
        case 23: save.raw({'o', ';', 0x00, 0x00}); break;
        case 24: save.raw({'f', 0x08}).text("1.5"); break;
        default: save.raw({'[', 0x07, 'i'}).fixnum(k).raw({'"', 0x06, 'A'});
        }
        if (k == 1)
            save.raw({'[', 0x06, 'i'}).fixnum(77);
        else
            save.raw({'i'}).fixnum(k);
    }
    OpenBytes open(save.data);
    ASSERT_FALSE(open.doc.damage());
    const std::string dump = "#" + std::to_string(ObjectTree(open.doc).dumpCount() - 1);
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"300", "10"}, {"-7", "11"}, {"\"Zed\"", "12"}, {"\"Mia\"", "13"}, {":other", "14"},
        {":Holder", "15"}, {"nil", "16"}, {"true", "17"}, {"false", "18"}, {"[[1,\"B\"],2]", "19"},
        {"[5,\"Q\"]", "20"}, {"[77]", "22"}, {"[1099,\"A\"]", "1099"}, {"[25,\"A\"]", "25"},
        {"[1100,\"A\"]", ""}, {"\"Nope\"", ""}, {"[5]", ""}};
    ObjectTree indexed(open.doc);
    for (int round = 0; round < 3; ++round) {
        for (const auto& [key, value] : keys) {
            SCOPED_TRACE(key + " in round " + std::to_string(round));
            const SavePath path = *parseSavePath(dump + ".@map{" + key + "}");
            ObjectTree first(open.doc);
            const Result<ObjectRef> scanned = first.find(path);
            const Result<ObjectRef> found = indexed.find(path);
            ASSERT_EQ(found.ok(), !value.empty()) << found.message();
            ASSERT_EQ(scanned.ok(), found.ok());
            if (found.ok()) {
                EXPECT_EQ(indexed.describe(*found).text, value);
                EXPECT_EQ(first.describe(*scanned).text, indexed.describe(*found).text);
            }
        }
    }
}

// A dump cut inside a container of many rows shows the rows read before the cut, the one it
// broke in included, and nothing past it.
TEST(ObjectTree, CutInsideAnOpenedContainer)
{
    constexpr int Count = 100;
    ByteBuilder save = makeMiniSave();
    appendKeyedHash(save, Count);
    const size_t whole = save.data.size();
    const size_t pairBytes = 9; // [ 07 i k " 06 A i k, for k under 118
    for (const size_t cutPairs : {size_t{40}, size_t{70}}) {
        for (const size_t into : {size_t{0}, size_t{5}, size_t{8}}) {
            SCOPED_TRACE(std::to_string(cutPairs) + " pairs and " + std::to_string(into) + " bytes");
            std::vector<uint8_t> cut(save.data.begin(), save.data.begin() +
                                                        static_cast<std::ptrdiff_t>(whole - (Count - cutPairs) * pairBytes + into));
            OpenBytes open(cut);
            ASSERT_TRUE(open.doc.damage());
            ObjectTree tree(open.doc);
            const ObjectRef hash = tree.dumpRow(tree.dumpCount() - 1);
            // the pair it broke in counts once its value has started
            const size_t rows = tree.rowCount(hash);
            EXPECT_EQ(rows, cutPairs + (into == 8 ? 1 : 0));
            walkRows(tree, [&](ObjectRef at) { (void)tree.describe(at); });
            for (size_t r = rows; r-- > 0;)
                EXPECT_EQ(tree.nameOf(*tree.row(hash, r)), "{[" + std::to_string(r) + ",\"A\"]}");
            EXPECT_FALSE(tree.row(hash, rows));
            const Result<ObjectRef> past = tree.find(*parseSavePath("#" + std::to_string(tree.dumpCount() - 1) + "{[" +
                                                                    std::to_string(cutPairs + 1) + ",\"A\"]}"));
            EXPECT_FALSE(past.ok());
        }
    }
}

} // namespace quarlo
