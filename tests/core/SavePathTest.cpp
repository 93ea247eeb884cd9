/*
 * Checks the text syntax that addresses one value inside a save, first on its own and then against
 * fixture files. Text goes through parseSavePath to a SavePath, and resolveSavePath follows that
 * through an open SaveDocument to a tree and a node, which describeValue turns into a type and a
 * text. What a path should lead to comes from an oracle run on the same fixture. The two ways to
 * fail stay apart: text that breaks the syntax gives ErrorKind::Usage, while a well-formed path
 * that leads nowhere gives ErrorKind::MissingField.
 */
#include "ObjectTree.h"
#include "Oracle.h"
#include "SaveDocument.h"
#include "SavePath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quarlo;
using namespace quarlo::test;

TEST(SavePath, ReadsAndWritesThePathSyntax)
{
    struct Case {
        const char* text;
        const char* written; // nullptr: as given
    };
    // Spaces are accepted between the elements of an array key but not written back, so [12, 3,
    // "A"] comes out as [12,3,"A"]. Each other row must come back character for character,
    // including the escaped quote, backslash and control byte of the last one.
    const Case valid[] = {
        {"Game_Party.@gold", nullptr},
        {"Game_Actors.@data[3].@name", nullptr},
        {"Game_SelfSwitches.@data{[12, 3, \"A\"]}", "Game_SelfSwitches.@data{[12,3,\"A\"]}"},
        {"#0[1]", nullptr},
        {"#12", nullptr},
        {"RPG::Map.@events{7}.@pages[0]", nullptr},
        {"#3{:sym}{-5}{true}{false}{nil}{[]}{[[1],\"\"]}", nullptr},
        {"#0{\"a \\\"quoted\\\" \\\\ \\x01 text\"}", "#0{\"a \\\"quoted\\\" \\\\ \\x01 text\"}"},
    };
    for (const Case& c : valid) {
        SCOPED_TRACE(c.text);
        const Result<SavePath> path = parseSavePath(c.text);
        // The assertion has to end the test here, because the lines after it dereference the
        // result.
        ASSERT_TRUE(path.ok()) << path.message();
        EXPECT_EQ(savePathText(*path), c.written ? c.written : c.text);
        // what it writes reads back the same
        EXPECT_EQ(savePathText(*parseSavePath(savePathText(*path))), savePathText(*path));
    }
    // The wanted texts are only fragments, searched for inside the message. An element number
    // takes no sign, so [-1] is refused although {-5} is a valid key. A space is refused between
    // steps. The last row has twenty digits, more than a 64-bit integer can hold, and must give an
    // error rather than a wrapped number.
    const struct {
        const char* text;
        const char* said;
    } invalid[] = {
        {"", "at character 1 it needs #N or the class"},
        {"#", "a dump number after #"},
        {"Game_Party.gold", "@ and an instance variable's name"},
        {"Game_Party.@", "an instance variable's name after .@"},
        {"#0[x]", "an element number and ]"},
        {"#0[-1]", "an element number and ]"},
        {"#0{\"open", "the closing \" of the text"},
        {"#0{[1,2}", ", or ] in the array"},
        {"#0{1", "} after the key"},
        {"#0{maybe}", "a key: a whole number"},
        {"#0 [1]", ".@name, [N] or {KEY}"},
        {"#0{99999999999999999999}", "a whole number"},
    };
    for (const auto& c : invalid) {
        SCOPED_TRACE(c.text);
        const Result<SavePath> path = parseSavePath(c.text);
        ASSERT_FALSE(path.ok());
        EXPECT_EQ(path.kind(), ErrorKind::Usage);
        EXPECT_NE(path.message().find(c.said), std::string::npos) << path.message();
    }
}

// Every value Ruby's own Marshal reads from the fixtures is found by its path, with the same
// type and value: whole numbers, true, false, nil, symbols, strings, arrays, hashes, objects.
TEST(SavePath, FindsWhatRubyReads)
{
    size_t checked = 0;
    for (const char* name : {"xp_basic.rxdata", "vx_basic.rvdata", "xp_edge.rxdata", "vx_edge.rvdata", "xp_mixed.rxdata",
                             "vx_reordered.rvdata"}) {
        SCOPED_TRACE(name);
        SaveDocument doc;
        ASSERT_TRUE(doc.open(fixturePath(name)).ok());
        const OracleResult oracle = runOracle(fixturePath(name));
        ASSERT_TRUE(oracle.ok);
        for (const OracleValue& v : oracleValues(oracle)) {
            SCOPED_TRACE(v.line);
            const bool leaf = v.leaf;
            const std::string& value = v.value;
            // The oracle supplies the path along with the value, so its notation has to stay
            // within what parseSavePath accepts.
            const Result<SavePath> path = parseSavePath(v.path);
            ASSERT_TRUE(path.ok()) << path.message();
            const Result<PathTarget> target = resolveSavePath(doc, *path);
            ASSERT_TRUE(target.ok()) << target.message();
            const ValueDescription d = describeValue(target->tree, target->node, doc.image().bytes());
            // Values that are not leaves are compared by kind: an Array or Hash by its descriptive
            // text, another object by its type name alone. A string leaf has quotes in the
            // oracle's value but not in d.text, so they are added before comparing; an empty
            // string is therefore expected as two quotes.
            if (!leaf)
                EXPECT_EQ(d.type == "Array" || d.type == "Hash" ? d.text : d.type, value);
            else if (value.front() == '"')
                EXPECT_EQ("\"" + d.text + "\"", value);
            else
                EXPECT_EQ(d.text, value);
            ++checked;
        }
    }
    // An oracle that listed nothing would leave the loops with no comparison to fail, so this
    // floor makes such a run fail too.
    EXPECT_GT(checked, 1000u);
}

// A path that leads nowhere names the step that failed and what it found there.
TEST(SavePath, APathThatLeadsNowhereSaysWhere)
{
    SaveDocument doc;
    ASSERT_TRUE(doc.open(fixturePath("xp_basic.rxdata")).ok());
    // Fragments such as "it has " stop before a count that depends on the fixture. With
    // Game_Party.@gold.@x the first step succeeds and the second fails, so the message names the
    // path only as far as the Fixnum it reached.
    const struct {
        const char* path;
        const char* said;
    } cases[] = {
        {"#99", "The save has no dump #99: it has "},
        {"Game_Nothing.@x", "No dump of the save has a Game_Nothing object at its root"},
        {"Game_Party.@nothing", "\"Game_Party.@nothing\" leads nowhere: Game_Party (a Game_Party object) has no @nothing"},
        {"Game_Party.@gold.@x", "Game_Party.@gold is a Fixnum, which has no instance variables"},
        {"Game_Party.@gold[0]", "Game_Party.@gold is a Fixnum, not an Array"},
        {"Game_Party.@items[0]", "Game_Party.@items is a Hash, not an Array"},
        {"Game_Party.@actors[99]", "Game_Party.@actors has "},
        {"Game_Party.@items{12345}", "Game_Party.@items has no key 12345"},
        {"Game_Party.@actors{1}", "is an Array, not a Hash"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The parse result is dereferenced unchecked because each row is valid syntax; only the
        // resolving may fail.
        const Result<PathTarget> target = resolveSavePath(doc, *parseSavePath(c.path));
        ASSERT_FALSE(target.ok());
        EXPECT_EQ(target.kind(), ErrorKind::MissingField);
        EXPECT_NE(target.message().find(c.said), std::string::npos) << target.message();
        // the tree, which reads only the rows on the way, tells the same
        ObjectTree tree(doc);
        // The failure must arrive as the error of the Result, not as an empty optional inside a
        // successful one.
        const Result<std::optional<ObjectRef>> looked = tree.lookUp(*parseSavePath(c.path));
        ASSERT_FALSE(looked.ok());
        EXPECT_EQ(looked.message(), target.message());
    }
}
