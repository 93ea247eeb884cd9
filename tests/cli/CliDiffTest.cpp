// quarlo-cli diff over pairs of saves made by Ruby from a fixture: each difference is found
// exactly once and nothing else is told.
#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace quarlo::test;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct DiffCase {
    const char* name;
    std::string first;  // Ruby over the fixture's dumps `d` for the first save; empty: the fixture
    std::string second; // the same for the second save
    std::vector<std::string> lines;
};

void PrintTo(const DiffCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

// "PATH: OLD -> NEW" told from the other side; a name behind it stays behind it.
std::string mirrored(const std::string& line)
{
    const size_t named = line.find("  \"");
    const std::string body = line.substr(0, named);
    const std::string name = named == std::string::npos ? std::string() : line.substr(named);
    const size_t colon = body.find(": ");
    const size_t arrow = body.find(" -> ");
    return body.substr(0, colon + 2) + body.substr(arrow + 4) + " -> " + body.substr(colon + 2, arrow - colon - 2) + name;
}

fs::path makeSave(const TempDir& dir, const std::string& name, const std::string& ruby)
{
    const fs::path out = dir.file(name);
    if (ruby.empty()) {
        writeFile(out, readFile(fixturePath("xp_basic.rxdata")));
        return out;
    }
    std::string said;
    EXPECT_TRUE(rubyRewrite(fixturePath("xp_basic.rxdata"), out, ruby, &said)) << said;
    return out;
}

class Diff : public ::testing::TestWithParam<DiffCase> {};

TEST_P(Diff, TellsEachDifferenceOnceAndNothingElse)
{
    const DiffCase& c = GetParam();
    TempDir dir;
    const fs::path a = makeSave(dir, "a.rxdata", c.first);
    const fs::path b = makeSave(dir, "b.rxdata", c.second);

    const CliRun run = runCli({"diff", a.string(), b.string()});
    EXPECT_EQ(run.code, c.lines.empty() ? 0 : 1) << run.err;
    EXPECT_EQ(run.out, joined(c.lines));
    EXPECT_EQ(run.err, "");

    std::vector<std::string> back;
    for (const std::string& line : c.lines)
        back.push_back(mirrored(line));
    const CliRun reverse = runCli({"diff", b.string(), a.string()});
    EXPECT_EQ(reverse.code, c.lines.empty() ? 0 : 1) << reverse.err;
    EXPECT_EQ(reverse.out, joined(back));
}

const std::string ManyTexts = "h = iv(find(d, 'Game_SelfSwitches'), 'data'); 2000.times { |i| h[[i, 7, 'A'.b]] = 'x'.b }";
const std::string ManySelfSwitches = "h = iv(find(d, 'Game_SelfSwitches'), 'data'); 100000.times { |i| h[[i, 7, 'A'.b]] = true }";

const DiffCase DiffCases[] = {
    {"Switch", "", "iv(find(d, 'Game_Switches'), 'data')[1] = true", {"Game_Switches.@data[1]: nil -> true"}},
    {"Variable", "", "iv(find(d, 'Game_Variables'), 'data')[2] = 500", {"Game_Variables.@data[2]: 122 -> 500"}},
    {"SelfSwitch", "", "iv(find(d, 'Game_SelfSwitches'), 'data')[[3, 2, 'B'.b]] = true",
     {"Game_SelfSwitches.@data{[3,2,\"B\"]}: false -> true"}},
    {"Gold", "", "set(find(d, 'Game_Party'), 'gold', 777)", {"Game_Party.@gold: 100 -> 777"}},
    {"ItemAdded", "", "iv(find(d, 'Game_Party'), 'items')[99] = 4", {"Game_Party.@items{99}: (none) -> 4  \"Mithril Ore\""}},
    {"ItemRemoved", "", "iv(find(d, 'Game_Party'), 'items').delete(1)", {"Game_Party.@items{1}: 5 -> (none)"}},
    {"ActorField", "", "set(actors(d).first, 'hp', 1)", {"Game_Actors.@data[1].@hp: 612 -> 1"}},
    {"StringOfAnotherLength", "", "set(actors(d).first, 'name', 'Corvinus'.b)",
     {"Game_Actors.@data[1].@name: \"Corvin\" -> \"Corvinus\""}},
    {"TypeChanged", "", "iv(find(d, 'Game_Variables'), 'data')[2] = 'x'.b", {"Game_Variables.@data[2]: 122 -> \"x\""}},
    {"DumpAdded", "", "d << 42", {"#12: (none) -> 42"}},
    {"DumpRemoved", "", "d.pop", {"Game_Player: Game_Player -> (none)"}},
    // the second actor's name is a reference to the first one's symbol: the same bytes in
    // both files, yet another symbol
    {"SymbolStoredOnceAndReadAgain", "actors(d)[0].instance_variable_set(:@name, :foo); actors(d)[1].instance_variable_set(:@name, :foo)",
     "actors(d)[0].instance_variable_set(:@name, :bar); actors(d)[1].instance_variable_set(:@name, :bar)",
     {"Game_Actors.@data[1].@name: :foo -> :bar", "Game_Actors.@data[2].@name: :foo -> :bar"}},
    // the last elements are the same link by number, to objects at other places
    {"LinkComparedByWhereItLeads", "s = 'y'.b; d << [[], s, s]", "z = 'z'.b; d << [[z], 'y'.b, z]",
     {"#12[0][0]: (none) -> \"z\"", "#12[2]: link to #12[1] -> link to #12[0][0]"}},
    {"SeveralInTheOrderOfTheSave", "",
     "set(find(d, 'Game_Party'), 'gold', 0); iv(find(d, 'Game_Switches'), 'data')[4] = false; d << nil",
     {"Game_Switches.@data[4]: nil -> false", "Game_Party.@gold: 100 -> 0", "#12: (none) -> nil"}},
    {"HashPairsInAnotherOrder", "", "p = find(d, 'Game_Party'); set(p, 'items', iv(p, 'items').to_a.reverse.to_h)", {}},
    {"RewrittenByRubyUnchanged", "", "nil", {}},
    {"OnePairOfAHugeHash", ManySelfSwitches,
     ManySelfSwitches + "; h[[50000, 7, 'A'.b]] = false",
     {"Game_SelfSwitches.@data{[50000,7,\"A\"]}: true -> false"}},
    // the first and last pair: the equal bytes between them are passed by at once
    {"FirstAndLastPairsOfAHugeHash", ManySelfSwitches,
     ManySelfSwitches + "; h[[0, 7, 'A'.b]] = false; h[[99999, 7, 'A'.b]] = false",
     {"Game_SelfSwitches.@data{[0,7,\"A\"]}: true -> false", "Game_SelfSwitches.@data{[99999,7,\"A\"]}: true -> false"}},
    // a value that grew shifts every pair behind it; the next change is still found alone
    {"AHugeHashWithAValueThatGrew", ManyTexts, ManyTexts + "; h[[500, 7, 'A'.b]] = 'xyz'.b; h[[1999, 7, 'A'.b]] = 'q'.b",
     {"Game_SelfSwitches.@data{[500,7,\"A\"]}: \"x\" -> \"xyz\"", "Game_SelfSwitches.@data{[1999,7,\"A\"]}: \"x\" -> \"q\""}},
};

INSTANTIATE_TEST_SUITE_P(Saves, Diff, ::testing::ValuesIn(DiffCases), [](const auto& test) { return test.param.name; });

TEST(DiffNames, ASwitchOrVariableTheSettingsNameCarriesItsName)
{
    TempDir dir;
    const fs::path a = makeSave(dir, "a.rxdata", "");
    const fs::path b = makeSave(dir, "b.rxdata",
                                "iv(find(d, 'Game_Switches'), 'data')[1] = true; iv(find(d, 'Game_Variables'), 'data')[2] = 7;"
                                "set(find(d, 'Game_Party'), 'gold', 5)");
    const fs::path ini = dir.file("game.ini");
    writeText(ini, "[Switches]\r\n1=Door \"opened\"\r\n[Variables]\r\n2=Coins\r\n");

    const CliRun text = runCli({"diff", a.string(), b.string(), "--settings", ini.string()});
    EXPECT_EQ(text.code, 1) << text.err;
    EXPECT_EQ(text.out, "Game_Switches.@data[1]: nil -> true  \"Door \\\"opened\\\"\"\n"
                        "Game_Variables.@data[2]: 122 -> 7  \"Coins\"\n"
                        "Game_Party.@gold: 100 -> 5\n");

    const CliRun asJson = runCli({"diff", "--json", "--settings", ini.string(), a.string(), b.string()});
    EXPECT_EQ(asJson.code, 1) << asJson.err;
    EXPECT_EQ(json::parse(asJson.out),
              json::parse(R"([{"path": "Game_Switches.@data[1]", "old": "nil", "new": "true", "name": "Door \"opened\""},
                              {"path": "Game_Variables.@data[2]", "old": "122", "new": "7", "name": "Coins"},
                              {"path": "Game_Party.@gold", "old": "100", "new": "5", "name": null}])"));
}

TEST(DiffJson, ASideThatDoesNotExistIsNullAndEqualSavesAreAnEmptyArray)
{
    TempDir dir;
    const fs::path a = makeSave(dir, "a.rxdata", "");
    const fs::path b = makeSave(dir, "b.rxdata", "iv(find(d, 'Game_Party'), 'items').delete(2); d << 1");
    const CliRun run = runCli({"diff", a.string(), b.string(), "--json"});
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_EQ(json::parse(run.out), json::parse(R"([{"path": "Game_Party.@items{2}", "old": "3", "new": null, "name": "Bread Loaf"},
                                                    {"path": "#12", "old": null, "new": "1", "name": null}])"));

    const CliRun same = runCli({"diff", a.string(), a.string(), "--json"});
    EXPECT_EQ(same.code, 0) << same.err;
    EXPECT_EQ(json::parse(same.out), json::array());
}

// Trouble is 2, never 1: a script must not take an unreadable file for a different one.
TEST(DiffErrors, ExitTwoWithTheFileNamedAndNothingOnStandardOutput)
{
    TempDir dir;
    const fs::path save = makeSave(dir, "a.rxdata", "");
    const fs::path text = dir.file("notes.rxdata");
    writeText(text, std::string(9000, 'x'));
    const fs::path cut = dir.file("cut.rxdata");
    std::vector<uint8_t> bytes = readFile(save);
    bytes.resize(bytes.size() - 10);
    writeFile(cut, bytes);

    struct Case {
        std::vector<std::string> args;
        std::string said;
    };
    const Case cases[] = {
        {{"diff", save.string(), text.string()}, "notes.rxdata"},
        {{"diff", dir.file("missing.rxdata").string(), save.string()}, "missing.rxdata"},
        {{"diff", save.string()}, "only one given"},
        {{"diff", save.string(), save.string(), save.string()}, "unexpected"},
        {{"diff", "-", "-"}, "standard input"},
        // the whole dumps are the same; what the broken one held is unknown
        {{"diff", save.string(), cut.string()}, "\"cut.rxdata\" is damaged"},
    };
    for (const Case& c : cases) {
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.code, 2) << c.said;
        EXPECT_EQ(run.out, "") << c.said;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    }
}

TEST(DiffErrors, ADamagedSaveStillTellsWhatDiffersInItsWholeDumps)
{
    TempDir dir;
    const fs::path save = makeSave(dir, "a.rxdata", "");
    const fs::path cut = makeSave(dir, "cut.rxdata", "set(find(d, 'Game_Party'), 'gold', 1)");
    std::vector<uint8_t> bytes = readFile(cut);
    bytes.resize(bytes.size() - 10);
    writeFile(cut, bytes);

    const CliRun run = runCli({"diff", save.string(), cut.string()});
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "Game_Party.@gold: 100 -> 1\n");
    EXPECT_NE(run.err.find("Only its whole dumps were compared."), std::string::npos) << run.err;
}

// set tells what its edits changed from only the dumps they touched; diff, from every dump of
// the files before and after, must tell the same, wherever the edits lie and however the dumps
// they reach are named.
TEST(SetAndDiff, TheChangesSetTellsAreWhatDiffFinds)
{
    const std::vector<uint8_t> secondParty = secondPartyDump();
    struct Case {
        const char* fixture;
        std::vector<std::string> edits;
    } const cases[] = {
        // the last dump, growing at the end of the image
        {"xp_basic.rxdata", {"#12.@gold=300"}},
        // the first dump growing, a root value, the first Game_Party and the second, a switch
        {"xp_basic.rxdata", {"#0[0][0]=\"a much longer name\"", "#1=7", "gold=70000", "#12.@gold=1", "switch:5=on"}},
        {"vx_basic.rvdata", {"variable:3=99", "flag:menu=off", "switch:7=on", "#14.@gold=0", "stat:exp=322", "item:2=50"}},
        // edits that end where they began
        {"vx_basic.rvdata", {"gold=5", "gold=1234"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edits.front());
        TempDir dir;
        std::vector<uint8_t> bytes = readFile(fixturePath(c.fixture));
        bytes.insert(bytes.end(), secondParty.begin(), secondParty.end());
        const fs::path before = dir.file(std::string("before-") + c.fixture);
        const fs::path after = dir.file(c.fixture);
        writeFile(before, bytes);
        writeFile(after, bytes);

        std::vector<std::string> dry = {"set", after.string(), "--dry-run"};
        dry.insert(dry.end(), c.edits.begin(), c.edits.end());
        const CliRun told = runCli(dry);
        ASSERT_EQ(told.code, 0) << told.err;
        std::vector<std::string> set = {"set", after.string(), "--no-backup", "--quiet"};
        set.insert(set.end(), c.edits.begin(), c.edits.end());
        ASSERT_EQ(runCli(set).code, 0);

        const CliRun found = runCli({"diff", before.string(), after.string()});
        EXPECT_EQ(found.code, found.out.empty() ? 0 : 1) << found.err;
        // diff adds the names an item or a switch has; set does not
        std::string unnamed;
        std::istringstream lines(found.out);
        for (std::string line; std::getline(lines, line);)
            unnamed += line.substr(0, line.find("  \"")) + "\n";
        EXPECT_EQ(told.out, unnamed);
    }
}

} // namespace
