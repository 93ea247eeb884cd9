#include "CliTestSupport.h"
#include "ByteBuilder.h"
#include "MiniSave.h"
#include "Oracle.h"
#include "SavePath.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <nlohmann/json.hpp>

using namespace quarlo;
using namespace quarlo::cli;
using namespace quarlo::test;

TEST(Get, PrintsEachValueByItsPath)
{
    const std::string save = fixturePath("xp_basic.rxdata").string();
    const CliRun text = runCli({"get", save, "Game_Party.@gold", "Game_Actors.@data[1].@name", "Game_Party.@items", "#0",
                                "Game_System.@map_interpreter.@main", "Game_Party.@actors[0]"});
    ASSERT_EQ(text.code, 0) << text.err;
    EXPECT_EQ(text.out, "Game_Party.@gold = 100\n"
                        "Game_Actors.@data[1].@name = \"Corvin\"\n"
                        "Game_Party.@items : Hash(3)\n"
                        "#0 : Array(3)\n"
                        "Game_System.@map_interpreter.@main = true\n"
                        "Game_Party.@actors[0] : Game_Actor\n");

    const CliRun json = runCli({"get", save, "--json", "Game_Party.@gold", "Game_Actors.@data[1].@name", "#0"});
    ASSERT_EQ(json.code, 0) << json.err;
    const nlohmann::json values = nlohmann::json::parse(json.out);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], (nlohmann::json{{"path", "Game_Party.@gold"}, {"type", "Fixnum"}, {"value", 100}}));
    EXPECT_EQ(values[1]["value"], "Corvin");
    EXPECT_EQ(values[2]["type"], "Array");
}

namespace {

// The name of the save's last dump, as `tree` lists the dumps.
std::string lastDumpName(const std::filesystem::path& path)
{
    const CliRun listed = runCli({"tree", path.string(), "--depth", "0"});
    EXPECT_EQ(listed.code, 0) << listed.err;
    return "#" + std::to_string(std::count(listed.out.begin(), listed.out.end(), '\n') - 1);
}

} // namespace

// A value reached through a link, or that is one, reads as the value it names; the tree follows
// the link, as it names a row of its own.
TEST(Get, ThroughALinkReadsWhatItNames)
{
    ByteBuilder save = makeMiniSave();
    // [obj, obj] with obj = Foo{@a: "x"}; the second is a link to the first (object 1)
    save.raw({0x04, 0x08, '[', 0x07, 'o', ':', 0x08}).text("Foo").raw({0x06, ':', 0x07}).text("@a").raw({'"', 0x06});
    save.text("x").raw({'@', 0x06});
    TempDir dir;
    const std::filesystem::path path = dir.file("game.rxdata");
    writeFile(path, save.data);
    const std::string last = lastDumpName(path);
    const CliRun got = runCli({"get", path.string(), last + "[0].@a", last + "[1].@a", last + "[1]"});
    ASSERT_EQ(got.code, 0) << got.err;
    EXPECT_EQ(got.out, last + "[0].@a = \"x\"\n" + last + "[1].@a = \"x\"\n" + last + "[1] : Foo\n");
}

// A wrapper's own instance variable, given twice, reads as the walk of the whole dump reads it:
// its last value, not the String it wraps.
TEST(Get, AWrappersOwnVariableIsItsLastValue)
{
    ByteBuilder save = makeMiniSave();
    save.raw({0x04, 0x08, 'I', '"', 0x08}).text("abc").raw({0x07, ':', 0x07}).text("@x").raw({'F', ';', 0x00, 'T'});
    TempDir dir;
    const std::filesystem::path path = dir.file("game.rxdata");
    writeFile(path, save.data);
    const std::string last = lastDumpName(path);
    const CliRun got = runCli({"get", path.string(), last + ".@x", last});
    ASSERT_EQ(got.code, 0) << got.err;
    EXPECT_EQ(got.out, last + ".@x = true\n" + last + " = \"abc\"\n");
}

// Nothing is printed unless every path leads somewhere; a path that cannot be read at all is a
// usage error, found before the save is opened.
TEST(Get, RefusalsSayWhyAndPrintNothing)
{
    const std::string save = fixturePath("xp_basic.rxdata").string();
    const struct {
        std::vector<std::string> args;
        int code;
        const char* said;
    } cases[] = {
        {{"get", save, "Game_Party.@gold", "Game_Party.@gold.@x"}, 1, "\"Game_Party.@gold.@x\" leads nowhere"},
        {{"get", save, "Game_Party.gold"}, 2, "\"Game_Party.gold\" is no path: at character 12"},
        {{"get", save}, 2, "no path given"},
        {{"get", "missing.rxdata", "Game_Party.@gold"}, 1, "missing.rxdata"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    }
}

namespace {

// A path's key literal as tree --json writes a key.
nlohmann::json keyJson(const PathLiteral& l)
{
    switch (l.kind) {
    case PathLiteral::Kind::Integer: return l.integer;
    case PathLiteral::Kind::String: return l.text;
    case PathLiteral::Kind::Symbol: return nlohmann::json{{"symbol", l.text}};
    case PathLiteral::Kind::True: return true;
    case PathLiteral::Kind::False: return false;
    case PathLiteral::Kind::Array: {
        nlohmann::json a = nlohmann::json::array();
        for (const PathLiteral& e : l.elements)
            a.push_back(keyJson(e));
        return a;
    }
    default: return nullptr;
    }
}

// Follows a path's steps through tree --json's output; null when it leads nowhere.
const nlohmann::json* follow(const nlohmann::json& root, const SavePath& path)
{
    const nlohmann::json* at = &root;
    for (const PathStep& step : path.steps) {
        if (step.kind == PathStep::Kind::Ivar) {
            if (!at->is_object() || !at->contains("ivars") || !(*at)["ivars"].contains(step.name))
                return nullptr;
            at = &(*at)["ivars"][step.name];
        } else if (step.kind == PathStep::Kind::Index) {
            if (!at->is_array() || static_cast<size_t>(step.index) >= at->size())
                return nullptr;
            at = &(*at)[static_cast<size_t>(step.index)];
        } else {
            if (!at->is_object() || !at->contains("hash"))
                return nullptr;
            const nlohmann::json* found = nullptr;
            for (const nlohmann::json& pair : (*at)["hash"])
                if (pair[0] == keyJson(step.key))
                    found = &pair[1];
            if (!found)
                return nullptr;
            at = found;
        }
    }
    return at;
}

} // namespace

// tree --json holds every value Ruby reads, where its path leads: numbers, true, false, nil,
// strings and symbols, through objects, arrays and hashes keyed by numbers, text and arrays.
TEST(Tree, HoldsWhatRubyReads)
{
    for (const char* name : {"xp_mixed.rxdata", "vx_edge.rvdata"}) {
        SCOPED_TRACE(name);
        const std::string save = fixturePath(name).string();
        const CliRun run = runCli({"tree", save, "--json"});
        ASSERT_EQ(run.code, 0) << run.err;
        const nlohmann::json dumps = nlohmann::json::parse(run.out);
        const OracleResult oracle = runOracle(save);
        ASSERT_TRUE(oracle.ok);
        size_t checked = 0;
        for (const OracleValue& v : oracleValues(oracle)) {
            if (!v.leaf)
                continue;
            SCOPED_TRACE(v.line);
            const std::string& value = v.value;
            const size_t dump = std::stoul(v.path.substr(1));
            const Result<SavePath> path = parseSavePath(v.path);
            ASSERT_TRUE(path.ok()) << path.message();
            ASSERT_LT(dump, dumps.size());
            const nlohmann::json* at = follow(dumps[dump], *path);
            ASSERT_NE(at, nullptr);
            if (value.front() == '"')
                EXPECT_EQ(*at, value.substr(1, value.size() - 2));
            else if (value.front() == ':')
                EXPECT_EQ(*at, (nlohmann::json{{"symbol", value.substr(1)}}));
            else if (value == "nil")
                EXPECT_TRUE(at->is_null());
            else if (value == "true" || value == "false")
                EXPECT_EQ(*at, value == "true");
            else if (at->is_number())
                EXPECT_EQ(at->get<int64_t>(), std::stoll(value));
            else
                EXPECT_EQ(*at, value); // a Bignum as its digits
            ++checked;
        }
        EXPECT_GT(checked, 300u);
    }
}

// A start and a depth: text lines indented by level, a cut that says where to go on; refusals
// as get's.
TEST(Tree, StartDepthAndRefusals)
{
    const std::string save = fixturePath("xp_basic.rxdata").string();
    const CliRun text = runCli({"tree", save, "Game_Party", "--depth", "1"});
    ASSERT_EQ(text.code, 0) << text.err;
    EXPECT_TRUE(text.out.starts_with("Game_Party : Game_Party\n  @")) << text.out;
    EXPECT_NE(text.out.find("\n  @items : Hash(3)\n"), std::string::npos);
    EXPECT_NE(text.out.find("\n  @gold = 100\n"), std::string::npos);
    EXPECT_EQ(text.out.find("\n    "), std::string::npos); // nothing two levels down

    const CliRun json = runCli({"tree", save, "Game_Party", "--depth=1", "--json"});
    ASSERT_EQ(json.code, 0) << json.err;
    const nlohmann::json party = nlohmann::json::parse(json.out);
    EXPECT_EQ(party["class"], "Game_Party");
    EXPECT_EQ(party["ivars"]["@gold"], 100);
    EXPECT_EQ(party["ivars"]["@items"], (nlohmann::json{{"cut", "Hash(3)"}, {"path", "Game_Party.@items"}}));

    const struct {
        std::vector<std::string> args;
        int code;
        const char* said;
    } cases[] = {
        {{"tree", save, "Game_Party.@nothing"}, 1, "has no @nothing"},
        {{"tree", save, "--depth", "x"}, 2, "--depth takes a number of levels"},
        {{"tree", save, "#0", "#1"}, 2, "tree takes one path"},
        {{"tree", save, "Game_Party.gold"}, 2, "is no path"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    }
}
