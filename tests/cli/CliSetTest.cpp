/*
 * Runs the set command of quarlo-cli on copies of fixture saves and lets Ruby judge the result:
 * runOracle prints a save as lines of paths and values, and diffLines compares the lines before
 * and after an edit. In the tables, an edit that lands must change exactly the lines its case
 * lists and keep the old bytes in a backup, while a refused one must leave the folder as it was.
 * Larger tests mix page edits with edits by path, and the last one picks leaves and values at
 * random. Each test works in a temporary folder of its own.
 */
#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace quarlo::test;
namespace fs = std::filesystem;

namespace {

// One set command on one fixture. removed and added are oracle lines: a changed value has one in
// each, while an added pair or element has the container's size line in both and its own line in
// added alone. For example, item:25=9 turns Hash(5) into Hash(6) and adds @items{25} = 9.
struct EditCase {
    const char* name;
    const char* fixture;
    std::vector<std::string> edits;
    std::vector<std::string> removed;
    std::vector<std::string> added;
};

// Runs set in place and compares Ruby's reading of the file before and after.
void expectOnlyTheseChanges(const EditCase& c)
{
    TempDir dir;
    const fs::path save = copyFixture(dir, c.fixture);
    const std::vector<uint8_t> original = readFile(save);
    // This reading is the base of the comparison at the end, so it has to be taken while the copy
    // is untouched.
    const OracleResult before = runOracle(save);
    ASSERT_TRUE(before.ok) << before.lines.front();

    // The save comes first and the edits follow in the order of the case, which matters where two
    // edits meet the same value.
    std::vector<std::string> args{"set", save.string()};
    args.insert(args.end(), c.edits.begin(), c.edits.end());

    // a dry run first: it touches nothing, and names each value Ruby sees change
    const auto folderBefore = folderState(dir.path());
    std::vector<std::string> dryArgs = args;
    dryArgs.push_back("--dry-run");
    const CliRun dry = runCli(dryArgs);
    ASSERT_EQ(dry.code, 0) << dry.err;
    EXPECT_EQ(dry.err, "");
    EXPECT_EQ(folderState(dir.path()), folderBefore);
    const std::vector<DryRunLine> told = dryRunLines(dry.out);
    // Counts the lines with a value, known by " = "; a size line such as @items : Hash(6) has " :
    // " instead and gets no line of its own in a dry run. An edit of exp that moves the level
    // counts twice, once for each value.
    EXPECT_EQ(told.size(), size_t(std::count_if(c.added.begin(), c.added.end(),
                                                [](const std::string& line) { return line.find(" = ") != std::string::npos; })))
        << dry.out;

    const CliRun run = runCli(args);
    ASSERT_EQ(run.code, 0) << run.err;
    // one line tells what was written
    EXPECT_TRUE(run.err.starts_with("quarlo-cli: wrote " + save.string() + ": ")) << run.err;
    // One newline in all, so no warning or note may come beside the line about the write.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // The number comes from the dry run. The text stops at value, so it fits both 1 value and 2
    // values. With no change the save is still written and a backup made, as the checks here ask
    // of ResetOfZeroChangesNothing too.
    EXPECT_NE(run.err.find(told.empty() ? std::string("no value changed") : std::to_string(told.size()) + " value"),
              std::string::npos)
        << run.err;
    // what the dry run told is what get reads now, and read before (in the backup)
    const fs::path backup = fs::path(save).replace_extension(fs::path(c.fixture).extension() == ".rvdata" ? ".rvbak" : ".rxbak");
    // Each told line is checked from both sides: get must find the new value in the save and the
    // old one in the backup, which is named .rvbak for a .rvdata fixture and .rxbak for the
    // others.
    for (const DryRunLine& line : told) {
        SCOPED_TRACE(line.path);
        EXPECT_TRUE(valueIs(save, line.path, line.after));
        EXPECT_TRUE(valueIs(backup, line.path, line.before));
    }

    const OracleResult after = runOracle(save);
    ASSERT_TRUE(after.ok) << after.lines.front();
    const LineDiff diff = diffLines(before.lines, after.lines);
    // Sorted on the expected side, so a case may list its lines in the order of its edits. Both
    // lists must match whole: a line too many is a value changed by mistake.
    EXPECT_EQ(diff.removed, sorted(c.removed));
    EXPECT_EQ(diff.added, sorted(c.added));
    // Save in place leaves the file as it was in the backup
    EXPECT_EQ(readFile(fs::path(save).replace_extension(fs::path(c.fixture).extension() == ".rvdata" ? ".rvbak" : ".rxbak")),
              original);
}

void PrintTo(const EditCase& c, std::ostream* os)
{
    *os << c.name;
}

class SetEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(SetEdit, RubySeesTheNewValuesAndNothingElseChanged)
{
    expectOnlyTheseChanges(GetParam());
}

// Without --actor an edit goes to the first stored actor, which is element 2 in
// vx_reordered.rvdata. Experience sets the level by its thresholds: 3483 reaches level 13, 3482
// stays at 12. Amount 0 keeps the pair of a held item. Whole numbers change width in the file:
// Marshal keeps 122 in one byte and needs two for 123, so what lies behind variable 29 moves and
// has to stay readable. An entry with two empty lists asks that no value changes, though the file
// is written.
const EditCase EditCases[] = {
    {"GoldGrowsItsEncoding", "xp_basic.rxdata", {"gold=101"}, {"dump[8].@gold = 100"}, {"dump[8].@gold = 101"}},
    {"GoldAtTheLimit", "vx_edge.rvdata", {"gold=9999999"}, {"dump[10].@gold = 0"}, {"dump[10].@gold = 9999999"}},
    {"HeldArmorAmount", "xp_basic.rxdata", {"armor:13=5"}, {"dump[8].@armors{13} = 2"}, {"dump[8].@armors{13} = 5"}},
    {"HeldWeaponToZeroKeepsThePair", "vx_basic.rvdata", {"weapon:2=0"}, {"dump[10].@weapons{2} = 1"},
     {"dump[10].@weapons{2} = 0"}},
    {"ItemAdded", "xp_reordered.rxdata", {"item:25=9"}, {"dump[8].@items : Hash(5)"},
     {"dump[8].@items : Hash(6)", "dump[8].@items{25} = 9"}},
    {"EventItemAdded", "vx_basic.rvdata", {"item:95=1"}, {"dump[10].@items : Hash(3)"},
     {"dump[10].@items : Hash(4)", "dump[10].@items{95} = 1"}},
    {"ArmorAddedToAnEmptyHash", "xp_edge.rxdata", {"armor:40=3"}, {"dump[8].@armors : Hash(0)"},
     {"dump[8].@armors : Hash(1)", "dump[8].@armors{40} = 3"}},
    {"ItemAddedBehind130Pairs", "vx_edge.rvdata", {"item:200=99"}, {"dump[10].@items : Hash(130)"},
     {"dump[10].@items : Hash(131)", "dump[10].@items{200} = 99"}},
    {"SkillAppended", "xp_basic.rxdata", {"skill+67"}, {"dump[7].@data[1].@skills : Array(3)"},
     {"dump[7].@data[1].@skills : Array(4)", "dump[7].@data[1].@skills[3] = 67"}},
    {"SkillToAnEmptyList", "xp_edge.rxdata", {"skill+131"}, {"dump[7].@data[1].@skills : Array(0)"},
     {"dump[7].@data[1].@skills : Array(1)", "dump[7].@data[1].@skills[0] = 131"}},
    {"SkillOfTheFirstStoredActor", "vx_reordered.rvdata", {"skill+74"}, {"dump[9].@data[2].@skills : Array(5)"},
     {"dump[9].@data[2].@skills : Array(6)", "dump[9].@data[2].@skills[5] = 74"}},
    {"ExperienceOnAThresholdRaisesTheLevel", "xp_basic.rxdata", {"stat:exp=3483"},
     {"dump[7].@data[1].@exp = 2749", "dump[7].@data[1].@level = 12"},
     {"dump[7].@data[1].@exp = 3483", "dump[7].@data[1].@level = 13"}},
    {"ExperienceBelowAThresholdKeepsTheLevel", "xp_basic.rxdata", {"stat:Experience=3482"},
     {"dump[7].@data[1].@exp = 2749"}, {"dump[7].@data[1].@exp = 3482"}},
    {"ExperienceDownLowersTheLevel", "xp_edge.rxdata", {"stat:exp=0"},
     {"dump[7].@data[1].@exp = 26721", "dump[7].@data[1].@level = 20"},
     {"dump[7].@data[1].@exp = 0", "dump[7].@data[1].@level = 1"}},
    {"Health", "vx_basic.rvdata", {"stat:hp=9999"}, {"dump[9].@data[1].@hp = 305"}, {"dump[9].@data[1].@hp = 9999"}},
    {"XpMana", "xp_basic.rxdata", {"stat:SP=0"}, {"dump[7].@data[1].@sp = 140"}, {"dump[7].@data[1].@sp = 0"}},
    {"VxAttackOfTheFirstStoredActor", "vx_reordered.rvdata", {"stat:atk_plus=999"},
     {"dump[9].@data[2].@atk_plus = 0"}, {"dump[9].@data[2].@atk_plus = 999"}},
    {"StoredAboveTheRangeShrinks", "vx_edge.rvdata", {"stat:maxhp_plus=5"},
     {"dump[9].@data[1].@maxhp_plus = 1073741823"}, {"dump[9].@data[1].@maxhp_plus = 5"}},
    {"XpIntelligence", "xp_edge.rxdata", {"stat:int_plus=999"}, {"dump[7].@data[1].@int_plus = 1"},
     {"dump[7].@data[1].@int_plus = 999"}},
    {"ShieldChosen", "xp_basic.rxdata", {"equip:shield=3"}, {"dump[7].@data[1].@armor1_id = 1"},
     {"dump[7].@data[1].@armor1_id = 3"}},
    {"WeaponEmptied", "xp_reordered.rxdata", {"equip:weapon=0"}, {"dump[7].@data[1].@weapon_id = 31"},
     {"dump[7].@data[1].@weapon_id = 0"}},
    {"AccessoryReplacesAnUnnamedId", "xp_edge.rxdata", {"equip:accessory=88"}, {"dump[7].@data[1].@armor4_id = 300"},
     {"dump[7].@data[1].@armor4_id = 88"}},
    // a switch's number is its element index, the id the game uses
    {"GamesFirstSwitch", "xp_basic.rxdata", {"switch:1=on"}, {"dump[3].@data[1] = nil"}, {"dump[3].@data[1] = true"}},
    {"UnusedElementZero", "xp_basic.rxdata", {"switch:0=off"}, {"dump[3].@data[0] = nil"}, {"dump[3].@data[0] = false"}},
    {"LastSwitchOfALongArray", "vx_edge.rvdata", {"switch:1000=none"}, {"dump[6].@data[1000] = false"},
     {"dump[6].@data[1000] = nil"}},
    // each width of Ruby's Fixnum form, both ends of the game's range; the party behind still reads
    {"VariablesAcrossTheGamesRange", "xp_mixed.rxdata",
     {"variable:1=-1073741824", "variable:12=1073741823", "variable:2=-5", "variable:29=123", "variable:9=0", "gold=778"},
     {"dump[4].@data[1] = nil", "dump[4].@data[12] = -1073741824", "dump[4].@data[2] = 0", "dump[4].@data[29] = 122",
      "dump[4].@data[9] = -256", "dump[8].@gold = 777"},
     {"dump[4].@data[1] = -1073741824", "dump[4].@data[12] = 1073741823", "dump[4].@data[2] = -5",
      "dump[4].@data[29] = 123", "dump[4].@data[9] = 0", "dump[8].@gold = 778"}},
    {"VxVariablesThenASwitch", "vx_mixed.rvdata", {"variable:0=7", "variable:5=-124", "variable:67=-1", "switch:50=none"},
     {"dump[7].@data[0] = nil", "dump[7].@data[5] = 123", "dump[7].@data[67] = nil", "dump[6].@data[50] = true"},
     {"dump[7].@data[0] = 7", "dump[7].@data[5] = -124", "dump[7].@data[67] = -1", "dump[6].@data[50] = nil"}},
    // the Game_Actors copy changes; the party's own copy of actor 8 (dump[8].@actors[1]) does not
    {"EditsGoToTheChosenActor", "xp_mixed.rxdata", {"--actor", "8", "stat:hp=999", "equip:weapon=0", "skill+67"},
     {"dump[7].@data[8].@hp = 300", "dump[7].@data[8].@weapon_id = 9", "dump[7].@data[8].@skills : Array(2)"},
     {"dump[7].@data[8].@hp = 999", "dump[7].@data[8].@weapon_id = 0", "dump[7].@data[8].@skills : Array(3)",
      "dump[7].@data[8].@skills[2] = 67"}},
    {"VxActorBetweenGaps", "vx_mixed.rvdata", {"--actor=3", "stat:mp=9999", "variable:3=-300"},
     {"dump[9].@data[3].@mp = 12", "dump[7].@data[3] = 5"}, {"dump[9].@data[3].@mp = 9999", "dump[7].@data[3] = -300"}},
    // variable edits go in as one batch and switch edits share one fill, among other edits;
    // the last edit of a switch or a variable wins
    {"BatchesAmongOtherEdits", "xp_basic.rxdata",
     {"switch:1=on", "variable:1=123", "gold=101", "switch:2=off", "variable:8=-5", "armor:13=5", "variable:1=200",
      "switch:1=none", "switch:4=on", "variable:9=70000", "flag:save=on"},
     {"dump[3].@data[2] = true", "dump[3].@data[4] = nil", "dump[4].@data[1] = 122", "dump[4].@data[8] = nil",
      "dump[4].@data[9] = nil", "dump[8].@gold = 100", "dump[8].@armors{13} = 2", "dump[2].@save_disabled = false"},
     {"dump[3].@data[2] = false", "dump[3].@data[4] = true", "dump[4].@data[1] = 200", "dump[4].@data[8] = -5",
      "dump[4].@data[9] = 70000", "dump[8].@gold = 101", "dump[8].@armors{13} = 5", "dump[2].@save_disabled = true"}},
    {"NilFlagSet", "xp_edge.rxdata", {"flag:encounter=on"}, {"dump[2].@encounter_disabled = nil"},
     {"dump[2].@encounter_disabled = true"}},
    {"MenuFlagCleared", "vx_basic.rvdata", {"flag:menu=off"}, {"dump[4].@menu_disabled = true"},
     {"dump[4].@menu_disabled = false"}},
    {"ResetThreeByteCounter", "vx_edge.rvdata", {"reset-saves"}, {"dump[4].@save_count = 70000"},
     {"dump[4].@save_count = 0"}},
    {"ResetOfZeroChangesNothing", "xp_edge.rxdata", {"reset-saves"}, {}, {}},
    {"SameValuesChangeNothing", "xp_basic.rxdata", {"gold=100", "armor:13=2", "equip:weapon=1", "stat:hp=612"}, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Cli, SetEdit, ::testing::ValuesIn(EditCases), [](const auto& test) { return test.param.name; });

TEST(Set, EveryKindOfEditAtOnce)
{
    // Each case sums up a whole command: removed holds what the fixture stored and added the final
    // state. gold=70000 is overtaken by gold=70001 and shows nowhere. skill+74 and skill+67 take
    // elements 3 and 4, and the array's size line changes once, from 3 to 5. The slots weapon,
    // shield, helmet, armor and accessory write @weapon_id and then @armor1_id to @armor4_id, in
    // that order.
    const EditCase cases[] = {
        {"xp", "xp_reordered.rxdata",
         {"reset-saves", "gold=70000", "armor:11=0", "armor:40=1", "weapon:30=99", "item:25=9", "skill+67",
          "stat:exp=216530", "stat:hp=1", "stat:maxsp_plus=9999", "stat:dex_plus=0", "equip:helmet=17",
          "equip:accessory=0", "switch:300=off", "switch:1=off", "flag:save=off", "flag:menu=on", "flag:encounter=off",
          "gold=70001"},
         {"dump[2].@save_count = 300", "dump[8].@gold = 250", "dump[8].@armors{11} = 2", "dump[8].@armors : Hash(3)",
          "dump[8].@weapons{30} = 1", "dump[8].@items : Hash(5)", "dump[7].@data[1].@skills : Array(6)",
          "dump[7].@data[1].@exp = 200572", "dump[7].@data[1].@level = 45", "dump[7].@data[1].@hp = 2150",
          "dump[7].@data[1].@maxsp_plus = 0", "dump[7].@data[1].@dex_plus = 12", "dump[7].@data[1].@armor2_id = 12",
          "dump[7].@data[1].@armor4_id = 255", "dump[3].@data[300] = true", "dump[3].@data[1] = true",
          "dump[2].@save_disabled = true", "dump[2].@menu_disabled = false", "dump[2].@encounter_disabled = true"},
         {"dump[2].@save_count = 0", "dump[8].@gold = 70001", "dump[8].@armors{11} = 0", "dump[8].@armors : Hash(4)",
          "dump[8].@armors{40} = 1", "dump[8].@weapons{30} = 99", "dump[8].@items : Hash(6)", "dump[8].@items{25} = 9",
          "dump[7].@data[1].@skills : Array(7)", "dump[7].@data[1].@skills[6] = 67", "dump[7].@data[1].@exp = 216530",
          "dump[7].@data[1].@level = 46", "dump[7].@data[1].@hp = 1", "dump[7].@data[1].@maxsp_plus = 9999",
          "dump[7].@data[1].@dex_plus = 0", "dump[7].@data[1].@armor2_id = 17", "dump[7].@data[1].@armor4_id = 0",
          "dump[3].@data[300] = false", "dump[3].@data[1] = false", "dump[2].@save_disabled = false",
          "dump[2].@menu_disabled = true", "dump[2].@encounter_disabled = false"}},
        {"vx", "vx_basic.rvdata",
         {"item:2=50", "item:25=1", "armor:5=0", "weapon:4=2", "skill+74", "skill+67", "stat:exp=322",
          "stat:mp=9999", "stat:atk_plus=999", "stat:spi_plus=5", "equip:weapon=104", "equip:armor=66",
          "switch:150=on", "flag:encounter=on", "reset-saves", "gold=0"},
         {"dump[10].@items{2} = 1", "dump[10].@items : Hash(3)", "dump[10].@armors{5} = 1",
          "dump[10].@weapons : Hash(1)", "dump[9].@data[1].@skills : Array(3)", "dump[9].@data[1].@exp = 267",
          "dump[9].@data[1].@mp = 40", "dump[9].@data[1].@atk_plus = 0", "dump[9].@data[1].@spi_plus = 0",
          "dump[9].@data[1].@weapon_id = 1", "dump[9].@data[1].@armor3_id = 13", "dump[6].@data[150] = nil",
          "dump[4].@encounter_disabled = false", "dump[4].@save_count = 17", "dump[10].@gold = 1234"},
         {"dump[10].@items{2} = 50", "dump[10].@items : Hash(4)", "dump[10].@items{25} = 1", "dump[10].@armors{5} = 0",
          "dump[10].@weapons : Hash(2)", "dump[10].@weapons{4} = 2", "dump[9].@data[1].@skills : Array(5)",
          "dump[9].@data[1].@skills[3] = 74", "dump[9].@data[1].@skills[4] = 67", "dump[9].@data[1].@exp = 322",
          "dump[9].@data[1].@mp = 9999", "dump[9].@data[1].@atk_plus = 999", "dump[9].@data[1].@spi_plus = 5",
          "dump[9].@data[1].@weapon_id = 104", "dump[9].@data[1].@armor3_id = 66", "dump[6].@data[150] = true",
          "dump[4].@encounter_disabled = true", "dump[4].@save_count = 0", "dump[10].@gold = 0"}},
    };
    // A fatal check in the helper ends only the helper, so the loop goes on with the next case;
    // the trace says which one failed.
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        expectOnlyTheseChanges(c);
    }
}

// Any value by its path, mixed with the pages' edits and applied in the order given: a float,
// a string that grows inside a dump with others behind it, nil made a whole number, a flag,
// and a page edit after a path edit of the same field.
TEST(Set, ValuesByPathAmongThePagesEdits)
{
    // The gold goes from 777 to 100 by path and then to 101 by the page edit; just 777 and 101
    // appear in the lists, since Ruby reads the file after the last edit. variable:3=4 and the
    // paths into Game_Variables.@data write to the same array. The key of a self switch is an
    // Array, so its path holds the whole Array between the braces.
    expectOnlyTheseChanges({"paths", "xp_mixed.rxdata",
                            {"Game_Variables.@data[15]=2.25", "Game_Actors.@data[1].@name=\"Corvin the Bold\"",
                             "variable:3=4", "Game_Variables.@data[28]=-12", "#2.@map_interpreter.@main=false",
                             "Game_SelfSwitches.@data{[6, 1, \"A\"]}=false",
                             "Game_Party.@gold=100", "gold=101"},
                            {"dump[4].@data[15] = 1.5", "dump[7].@data[1].@name = \"Corvin\"", "dump[4].@data[28] = nil",
                             "dump[2].@map_interpreter.@main = true", "dump[8].@gold = 777", "dump[4].@data[3] = 5",
                             "dump[5].@data{[6, 1, \"A\"]} = true"},
                            {"dump[4].@data[15] = 2.25", "dump[7].@data[1].@name = \"Corvin the Bold\"",
                             "dump[4].@data[28] = -12", "dump[2].@map_interpreter.@main = false", "dump[8].@gold = 101",
                             "dump[4].@data[3] = 4", "dump[5].@data{[6, 1, \"A\"]} = false"}});
}

// Edits by path in one set are written together; the save they make is the one the same edits
// make one set after another, in any order of their places, with the same value edited twice
// (the later wins), and with a refusal among them (nothing written, the refused edit named).
TEST(Set, EditsByPathInOneSetAreTheEditsOneAfterAnother)
{
    // The lists cover edits that move what lies behind them: a name that shrinks to Al and then
    // grows, gold that is stored short, long and short again (5, 70000, 8), and a flag that
    // returns to the value it had.
    const std::vector<std::vector<std::string>> runs = {
        {"Game_Variables.@data[28]=-12", "Game_Actors.@data[1].@name=\"Corvin the Bold\"",
         "Game_SelfSwitches.@data{[6, 1, \"A\"]}=false", "Game_Party.@gold=70000", "Game_Variables.@data[15]=2.25",
         "#2.@map_interpreter.@main=false"},
        {"Game_SelfSwitches.@data{[6, 1, \"A\"]}=false", "Game_Party.@gold=5", "Game_SelfSwitches.@data{[6, 1, \"A\"]}=true"},
        {"Game_Actors.@data[1].@name=\"Al\"", "Game_Actors.@data[1].@name=\"Corvin the Bold\"", "Game_Party.@gold=6"},
        {"Game_Party.@gold=5", "Game_Variables.@data[28]=300", "Game_Party.@gold=70000", "Game_Variables.@data[29]=4",
         "Game_Variables.@data[28]=9", "Game_Actors.@data[1].@name=\"Al\"", "Game_Party.@gold=8"},
    };
    for (const std::vector<std::string>& edits : runs) {
        SCOPED_TRACE(edits.front());
        TempDir dir;
        const fs::path together = copyFixture(dir, "xp_mixed.rxdata");
        const fs::path apart = dir.file("apart.rxdata");
        writeFile(apart, readFile(together));
        std::vector<std::string> args = {"set", together.string(), "--quiet", "--no-backup"};
        args.insert(args.end(), edits.begin(), edits.end());
        ASSERT_EQ(runCli(args).code, 0);
        // Each run opens what the one before it wrote, so the order of the edits is kept.
        for (const std::string& edit : edits)
            ASSERT_EQ(runCli({"set", apart.string(), "--quiet", "--no-backup", edit}).code, 0) << edit;
        // Equal bytes ask more than equal values: the batch may not even store a number or a
        // length in another form.
        EXPECT_EQ(readFile(together), readFile(apart));
    }

    // a refusal among them is told for its own edit, and nothing is written
    const std::pair<std::vector<std::string>, std::string> refusals[] = {
        {{"Game_Party.@gold=5", "Game_Party.@items=5", "Game_Variables.@data[28]=1"},
         "\"Game_Party.@items=5\": Cannot write a whole number over a Hash"},
        {{"Game_Party.@gold=5", "Game_Variables.@data[28]=1", "Game_Party.@nothing=1", "Game_Party.@gold=6"},
         "\"Game_Party.@nothing=1\": \"Game_Party.@nothing\" leads nowhere"},
    };
    // The refused edit stands behind a good one and before another, so neither those already taken
    // nor those to come may reach the file.
    for (const auto& [edits, told] : refusals) {
        SCOPED_TRACE(told);
        TempDir dir;
        const fs::path save = copyFixture(dir, "xp_mixed.rxdata");
        const std::vector<uint8_t> before = readFile(save);
        std::vector<std::string> args = {"set", save.string()};
        args.insert(args.end(), edits.begin(), edits.end());
        const CliRun run = runCli(args);
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.err.find(told), std::string::npos) << run.err;
        EXPECT_EQ(readFile(save), before);
    }
}

TEST(Set, SaveAsWritesACopyAndBacksUpOnlyAnExistingTarget)
{
    TempDir dir;
    // A Vx save under an .rxdata name: the backup is named by what the save holds, not by its
    // extension.
    const fs::path save = copyFixture(dir, "vx_named_as_xp.rxdata");
    const std::vector<uint8_t> original = readFile(save);

    // a new name: no backup, the opened file untouched
    const fs::path copy = dir.file("copy.rxdata");
    CliRun run = runCli({"set", save.string(), "-o", copy.string(), "gold=123"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(readFile(save), original);
    EXPECT_FALSE(fs::exists(dir.file("copy.rvbak")));
    // Kept for the next two steps, which compare the backup with it; it must differ from the
    // original, or a backup of the wrong file would pass.
    const std::vector<uint8_t> first = readFile(copy);
    EXPECT_NE(first, original);

    // over an existing file: its old content goes to the backup of the generation (Vx here)
    run = runCli({"set", save.string(), "--output=" + copy.string(), "gold=124"});
    ASSERT_EQ(run.code, 0) << run.err;
    // The backup holds the target's old content, with gold at 123, and not the save that was
    // opened.
    EXPECT_EQ(readFile(dir.file("copy.rvbak")), first);
    const OracleResult oracle = runOracle(copy);
    ASSERT_TRUE(oracle.ok);
    EXPECT_NE(std::find(oracle.lines.begin(), oracle.lines.end(), "dump[10].@gold = 124"), oracle.lines.end());

    // a backup opened as the source: Save would become Save As, so -o names the target
    const fs::path backup = dir.file("copy.rvbak");
    run = runCli({"set", backup.string(), "-o", dir.file("restored.rvdata").string(), "gold=125"});
    ASSERT_EQ(run.code, 0) << run.err;
    // Reading from a backup may not change it, and a target with a new name gets no backup of its
    // own.
    EXPECT_EQ(readFile(backup), first);
    EXPECT_EQ(fs::exists(dir.file("restored.rvbak")), false);
}

// One command that must fail. message is a part of standard error; code tells the two kinds of
// failure apart, 1 when the save, the settings or the output file stand in the way and 2 when the
// arguments are wrong in themselves.
struct RefusalCase {
    const char* name;
    const char* fixture;
    std::vector<std::string> args; // after "set SAVE"
    int code;
    const char* message;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class SetRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Settings with names that collide: the page picks by name, so the later id is unreachable.
const char* const CollidingSettings = "[Player]\r\nWeapon=???\r\nShield=003\r\nSkill=067\r\n"
                                      "[Items]\r\n1=Potion\r\n25=potion\r\n"
                                      "[Weapons]\r\n2=Club\r\n4=CLUB\r\n"
                                      "[Armors]\r\n3=Bronze Shield\r\n5=Iron Shield\r\n"
                                      "[Skills]\r\n67=Fire Bolt\r\n68=Frost Needle\r\n";

TEST_P(SetRefusal, ExitsWithAMessageAndWritesNothing)
{
    const RefusalCase& c = GetParam();
    TempDir dir;
    const fs::path save = copyFixture(dir, c.fixture);
    writeText(dir.file("names.ini"), CollidingSettings);
    // Three cases need more than arguments and are known by their names, so a case renamed in the
    // table has to be renamed here too, or its setup is left out.
    if (std::string(c.name) == "ReadOnlySave")
        fs::permissions(save, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The place where the backup would go is taken by a folder, so no backup can be made and the
    // save may not be replaced.
    if (std::string(c.name) == "BackupIsAFolder")
        fs::create_directory(dir.file("xp_basic.rxbak"));
    if (std::string(c.name) == "HashThatIsNotAllPairs") {
        // the first item key becomes an empty string: the file stays whole
        std::vector<uint8_t> bytes = readFile(save);
        // PosItems leads to the byte just before the first key. The key is stored as i and 06,
        // which is 1, as Marshal adds 5 to small positive numbers; it becomes a double quote and
        // 00, a String of length 0. Both forms take two bytes, so nothing behind them moves.
        const int32_t items = groundTruth(c.fixture)["index"]["PosItems"].get<int32_t>();
        // Checked before the bytes are changed, so a fixture with another first key stops the test
        // instead of yielding a broken save.
        ASSERT_EQ(bytes[static_cast<size_t>(items) + 1], 'i');
        ASSERT_EQ(bytes[static_cast<size_t>(items) + 2], 0x06);
        bytes[static_cast<size_t>(items) + 1] = '"';
        bytes[static_cast<size_t>(items) + 2] = 0x00;
        writeFile(save, bytes);
    }
    // Made for every case, so that the FOLDER argument has something to name, and before the
    // snapshot below, which must include it.
    fs::create_directory(dir.file("folder.rxdata"));
    const auto before = folderState(dir.path());

    std::vector<std::string> args{"set", save.string()};
    // INI, OUT and FOLDER in the table become paths in the temporary folder, whose name is known
    // only once the test runs; any other argument is passed on as it is.
    for (const std::string& a : c.args)
        args.push_back(a == "INI" ? dir.file("names.ini").string() : a == "OUT"    ? dir.file("out.rxdata").string()
                       : a == "FOLDER" ? dir.file("folder.rxdata").string()
                                       : a);
    const CliRun run = runCli(args);
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(folderState(dir.path()), before);
}

// CollidingSettings supplies names through INI: item 25 is potion, which counts as the same name
// as item 1, Potion, so it is already listed; the filters Skill=067 and Shield=003 leave out skill
// 68 and armor 5. With several bad edits the earliest is named: armor:99=1 comes before
// variable:51=1. The number 1073741824 ends with 1 when a path writes it and with 2 as variable:1,
// whose range is checked with the arguments.
const RefusalCase RefusalCases[] = {
    // data errors: the save cannot take the edit
    {"UnnamedArmorNotAdded", "xp_basic.rxdata", {"armor:99=1"}, 1, "no name"},
    {"AbsentItemSetToZero", "xp_basic.rxdata", {"item:4=0"}, 1, "needs an amount from 1 to 99"},
    {"NameAlreadyListed", "xp_basic.rxdata", {"--settings", "INI", "item:25=1"}, 1, "already listed"},
    {"StoredAmountAbove99", "xp_edge.rxdata", {"item:1=99"}, 1, "stored amount 1000000000"},
    {"HashThatIsNotAllPairs", "xp_basic.rxdata", {"item:25=1"}, 1, "something other than pairs"},
    {"SkillHeld", "xp_basic.rxdata", {"skill+7"}, 1, "already has"},
    {"SkillUnnamed", "xp_basic.rxdata", {"skill+66"}, 1, "no name"},
    {"SkillFiltered", "xp_basic.rxdata", {"--settings", "INI", "skill+68"}, 1, "skill filter"},
    {"HealthAboveRange", "xp_basic.rxdata", {"stat:hp=10000"}, 1, "from 1 to 9999"},
    {"PathLeadsNowhere", "xp_basic.rxdata", {"gold=5", "Game_Party.@nothing=1"}, 1, "leads nowhere"},
    {"PathKeepsTheKindThePagesRead", "xp_basic.rxdata", {"Game_Party.@gold=true"}, 1, "keeps its kind"},
    {"PathOverAHash", "xp_basic.rxdata", {"Game_Party.@items=5"}, 1, "Cannot write a whole number over a Hash"},
    {"PathSymbolValue", "xp_basic.rxdata", {"Game_Party.@gold=:x"}, 1, "Cannot write a symbol"},
    {"PathValueTooLarge", "xp_basic.rxdata", {"Game_Party.@gold=1073741824"}, 1, "too large for the game"},
    {"PathWithoutValue", "xp_basic.rxdata", {"Game_Party.@gold"}, 2, "= and the value to write"},
    {"PathValueWithATail", "xp_basic.rxdata", {"Game_Party.@gold=1x"}, 2, "nothing more after the value"},
    {"HealthBelowRange", "vx_basic.rvdata", {"stat:health=0"}, 1, "from 1 to 9999"},
    {"PlusAboveRange", "vx_basic.rvdata", {"stat:def_plus=1000"}, 1, "from 0 to 999"},
    {"ExperienceBeyondTheTable", "xp_edge.rxdata", {"stat:exp=26722"}, 1, "from 0 to 26721"},
    {"ShieldBoxOffersNoHelmet", "xp_basic.rxdata", {"equip:shield=17"}, 1, "Shield box does not offer"},
    {"ShieldFilteredBySettings", "xp_basic.rxdata", {"--settings", "INI", "equip:shield=5"}, 1, "does not offer"},
    {"UnnamedWeapon", "xp_basic.rxdata", {"equip:weapon=3"}, 1, "no name"},
    {"SwitchBeyondTheArray", "xp_edge.rxdata", {"switch:3=on"}, 1, "lists switches 0 to 2."},
    {"VariableBeyondTheArray", "xp_basic.rxdata", {"variable:51=1"}, 1, "lists variables 0 to 50."},
    {"VariableHoldsText", "xp_mixed.rxdata", {"variable:16=5"}, 1, "kind String (\"Hello\")"},
    {"VariableHoldsABignum", "vx_mixed.rvdata", {"variable:13=5"}, 1, "kind Bignum (1073741824)"},
    // the first edit the save cannot take is the one named, whatever its kind
    {"RefusalBeforeABatchedVariable", "xp_basic.rxdata", {"variable:1=5", "armor:99=1", "variable:51=1"}, 1,
     "\"armor:99=1\": the settings give this id no name"},
    {"VariableRefusedAmongGoodOnes", "xp_mixed.rxdata", {"variable:1=5", "gold=5", "variable:16=5", "armor:99=1", "variable:2=6"},
     1, "\"variable:16=5\": the variable holds a value of the kind String"},
    {"SwitchRefusedAfterOthers", "xp_edge.rxdata", {"switch:1=on", "gold=5", "switch:3=on"}, 1,
     "\"switch:3=on\": the save lists switches 0 to 2."},
    {"UnknownActor", "xp_mixed.rxdata", {"--actor", "2", "stat:hp=5"}, 1, "stores no actor 2 in Game_Actors; it stores 1, 3, 8."},
    {"LaterEditFailsSoEarlierOnesAreDropped", "xp_basic.rxdata", {"gold=5", "flag:save=on", "armor:99=1"}, 1, "armor:99=1"},
    {"ReadOnlySave", "xp_basic.rxdata", {"gold=5"}, 1, "read-only"},
    {"MissingSettings", "xp_basic.rxdata", {"--settings", "nothing.ini", "gold=5"}, 1, "no such settings file"},
    {"OutputIsAFolder", "xp_basic.rxdata", {"-o", "FOLDER", "gold=5"}, 1, "not a regular file"},
    {"BackupIsAFolder", "xp_basic.rxdata", {"gold=5"}, 1, "xp_basic.rxbak\": not a regular file. Nothing was written; --no-backup"},
    // usage errors: nothing is opened
    {"GoldAboveTheLimit", "xp_basic.rxdata", {"gold=10000000"}, 2, "0 to 9999999"},
    {"NegativeGold", "xp_basic.rxdata", {"gold=-1"}, 2, "0 to 9999999"},
    {"AmountAbove99", "xp_basic.rxdata", {"armor:1=100"}, 2, "0 to 99"},
    {"LevelIsNotSetDirectly", "xp_basic.rxdata", {"stat:level=5"}, 2, "follows the experience"},
    {"UnknownStatistic", "xp_basic.rxdata", {"stat:luck=5"}, 2, "unknown statistic"},
    {"UnknownSlot", "xp_basic.rxdata", {"equip:boots=1"}, 2, "weapon, shield, helmet, armor or accessory"},
    {"SwitchNumberNegative", "xp_basic.rxdata", {"switch:-1=on"}, 2, "a number from 0"},
    {"SwitchValue", "xp_basic.rxdata", {"switch:1=yes"}, 2, "on, off or none"},
    {"VariableAboveTheGamesRange", "xp_basic.rxdata", {"variable:1=1073741824"}, 2, "-1073741824 to 1073741823"},
    {"FlagValue", "xp_basic.rxdata", {"flag:menu=none"}, 2, "on or off"},
    {"UnknownEdit", "xp_basic.rxdata", {"gold=5", "money=5"}, 2, "\"money=5\": unknown edit"},
    {"NoEdit", "xp_basic.rxdata", {"-o", "OUT"}, 2, "no edit"},
};

INSTANTIATE_TEST_SUITE_P(Cli, SetRefusal, ::testing::ValuesIn(RefusalCases),
                         [](const auto& test) { return test.param.name; });

// Weapons 2 and 4 share a name, as games' data often do: adding 4 adds 4, not the first of the name.
TEST(Set, ATwinNameAddsItsOwnId)
{
    TempDir dir;
    const fs::path save = copyFixture(dir, "xp_basic.rxdata");
    writeText(dir.file("names.ini"), CollidingSettings);
    const OracleResult before = runOracle(save);
    ASSERT_TRUE(before.ok);
    // Club and CLUB differ in case alone, so a lookup by name would end at weapon 2; the id in the
    // edit decides.
    const CliRun run = runCli({"set", save.string(), "--settings", dir.file("names.ini").string(), "weapon:4=1"});
    ASSERT_EQ(run.code, 0) << run.err;
    const OracleResult after = runOracle(save);
    ASSERT_TRUE(after.ok);
    const LineDiff diff = diffLines(before.lines, after.lines);
    EXPECT_EQ(diff.removed, std::vector<std::string>{"dump[8].@weapons : Hash(2)"});
    EXPECT_EQ(diff.added, (std::vector<std::string>{"dump[8].@weapons : Hash(3)", "dump[8].@weapons{4} = 1"}));
}

// -o onto a link that leads to no file yet makes the file it points to; the link stays.
TEST(Set, OutputThroughADanglingLink)
{
    TempDir dir;
    const fs::path save = copyFixture(dir, "xp_basic.rxdata");
    // The folder has to exist beforehand, so that the file itself is all that is left for the
    // command to make.
    fs::create_directory(dir.file("saves"));
    // A relative link is followed from the folder it lies in, so this one leads to
    // saves/out.rxdata in the temporary folder wherever the test runs.
    fs::create_symlink("saves/out.rxdata", dir.file("out.rxdata"));
    const CliRun run = runCli({"set", save.string(), "-o", dir.file("out.rxdata").string(), "gold=5"});
    ASSERT_EQ(run.code, 0) << run.err;
    // A new file moved onto the name would have put a regular file in the link's place; the write
    // has to go to where the link leads.
    EXPECT_TRUE(fs::is_symlink(dir.file("out.rxdata")));
    const OracleResult oracle = runOracle(dir.file("saves/out.rxdata"));
    ASSERT_TRUE(oracle.ok) << oracle.lines.front();
    EXPECT_NE(std::find(oracle.lines.begin(), oracle.lines.end(), "dump[8].@gold = 5"), oracle.lines.end());
}

TEST(Set, NoBackupLeavesTheOldBackupAsItWas)
{
    TempDir dir;
    const fs::path save = copyFixture(dir, "xp_basic.rxdata");
    writeFile(dir.file("xp_basic.rxbak"), {9, 9, 9});
    const auto before = folderState(dir.path());
    const CliRun run = runCli({"set", save.string(), "--no-backup", "gold=5"});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto after = folderState(dir.path());
    EXPECT_EQ(after.at("xp_basic.rxbak"), before.at("xp_basic.rxbak"));
    // Without this the test would also pass if nothing was written.
    EXPECT_NE(after.at("xp_basic.rxdata").bytes, before.at("xp_basic.rxdata").bytes);
    EXPECT_EQ(after.size(), 2u);
}

TEST(Set, ABackupIsNotSavedInPlace)
{
    TempDir dir;
    // A whole save under a backup's name, so the name is the reason for the refusal and not the
    // content.
    const fs::path backup = copyFixture(dir, "xp_basic.rxdata", "xp_basic.rxbak");
    const auto before = folderState(dir.path());
    const CliRun run = runCli({"set", backup.string(), "gold=5"});
    // Counted as a usage error: a backup can still be the source when -o names a target, as the
    // third step of SaveAsWritesACopyAndBacksUpOnlyAnExistingTarget shows.
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("-o OUT"), std::string::npos) << run.err;
    EXPECT_EQ(folderState(dir.path()), before);
}

} // namespace

namespace {

// A value of the same kind as the one a leaf holds (a whole number for nil), as set takes it
// and as Ruby's oracle prints it; strings change length, so everything behind them moves.
std::pair<std::string, std::string> otherValue(const std::string& old, std::mt19937& random)
{
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    if (old == "true")
        return {"false", "false"};
    if (old == "false")
        return {"true", "true"};
    // Asked before the search for a dot, since a string may hold one and would pass for a float.
    if (old.starts_with('"')) {
        std::string text;
        // Letters need no escapes, so Ruby prints the string as it was written; a draw of 0 gives
        // the empty string.
        for (int k = pick(0, 40); k > 0; --k)
            text += static_cast<char>('a' + pick(0, 25));
        return {"\"" + text + "\"", "\"" + text + "\""};
    }
    if (old.find('.') != std::string::npos) {
        // a quarter is exact in binary, so Ruby prints it as written
        const std::string text = std::to_string(pick(-5000, 5000)) + ".25";
        return {text, text};
    }
    // nil or a whole number: any value the game's Fixnum holds, short and long forms alike
    const int64_t value = pick(0, 1) ? pick(-300, 300) : static_cast<int64_t>(pick(-(1 << 30), (1 << 30) - 1));
    return {std::to_string(value), std::to_string(value)};
}

} // namespace

// Leaves of every editable kind chosen at random (a fixed seed per save, so a failure repeats),
// written in one set: Ruby reads exactly those values changed and nothing else. A value that a
// link shares is refused by the dry run and not chosen.
TEST(Set, RandomValuesByPathAreExactlyWhatRubyReads)
{
    const char* const fixtures[] = {"xp_mixed.rxdata", "vx_mixed.rvdata", "xp_edge.rxdata", "vx_edge.rvdata"};
    std::map<std::string, int> edited; // over all the saves: the edge ones share their floats
    for (size_t f = 0; f < std::size(fixtures); ++f) {
        SCOPED_TRACE(fixtures[f]);
        TempDir dir;
        const fs::path save = copyFixture(dir, fixtures[f]);
        const OracleResult before = runOracle(save);
        ASSERT_TRUE(before.ok) << before.lines.front();

        // path is what set takes, value what the oracle prints, and line the oracle's whole line,
        // kept for the expected lists.
        struct Leaf {
            std::string path, value, line;
        };
        std::vector<Leaf> leaves;
        for (const OracleValue& v : oracleValues(before)) {
            // Strings with a backslash are passed over, as their printed form holds escapes. The
            // last test lets whole numbers through, negative ones too, and keeps out anything with
            // a dot or a letter.
            const bool editable = v.value == "nil" || v.value == "true" || v.value == "false" ||
                                  (v.value.starts_with('"') && v.value.find('\\') == std::string::npos) ||
                                  v.value.find_first_not_of("-0123456789") == std::string::npos;
            if (v.leaf && editable && v.path.find("@_dump") == std::string::npos)
                leaves.push_back({v.path, v.value, v.line});
        }
        // floats, which the oracle's values leave out: "dump[N]PATH = 1.5" with no hash key
        for (const std::string& line : before.lines) {
            // The last " = " splits the line, and the value starts three characters after its
            // beginning.
            const size_t eq = line.rfind(" = ");
            if (!line.starts_with("dump[") || eq == std::string::npos || line.find('{') != std::string::npos ||
                line.find("@_dump") != std::string::npos)
                continue;
            const std::string value = line.substr(eq + 3);
            // A String has quotes and a float with an exponent has an e, so both are dropped here;
            // what is left has a dot and digits.
            if (value.find('.') == std::string::npos || value.find_first_not_of("-0123456789.") != std::string::npos)
                continue;
            const size_t close = line.find(']');
            // Turns the oracle's place into a path for set: in dump[4].@data[15] = 1.5 the number
            // starts at 5, close is 6 and eq is 17, which gives 4 and .@data[15], joined to
            // #4.@data[15].
            leaves.push_back({"#" + line.substr(5, close - 5) + line.substr(close + 1, eq - close - 1), value, line});
        }
        // Guards against a test that passes because hardly any line was understood and nothing was
        // edited.
        ASSERT_GE(leaves.size(), 40u);

        // Adding f gives each save its own sequence. The engine's numbers are fixed by the
        // standard, but shuffle and the distributions are left to the library, so a failure
        // repeats with the same library and may not with another.
        std::mt19937 random(20261217u + static_cast<unsigned>(f));
        std::shuffle(leaves.begin(), leaves.end(), random);
        std::vector<std::string> args{"set", save.string(), "--quiet"};
        std::vector<std::string> removed, added;
        std::map<std::string, int> kinds; // four of each kind at most
        for (const Leaf& leaf : leaves) {
            // The order of the questions matters: a string may hold dots and digits, and a float
            // holds digits. nil falls in the last group, though otherValue gives it a whole
            // number.
            const std::string kind = leaf.value.starts_with('"')                ? "string"
                                     : leaf.value.find('.') != std::string::npos ? "float"
                                     : leaf.value.find_first_of("0123456789") != std::string::npos ? "whole number"
                                                                                                    : "true, false or nil";
            // A full kind skips this leaf alone; the loop goes on so that rarer kinds can still
            // fill up.
            if (kinds[kind] == 4)
                continue;
            const auto [written, printed] = otherValue(leaf.value, random);
            const std::string edit = leaf.path + "=" + written;
            // The edit is tried alone against the untouched save, and a dry run writes nothing, so
            // the real run below still starts from the reading in before.
            if (runCli({"set", save.string(), edit, "--dry-run"}).code != 0)
                continue; // shared through a link, or a key no path can name
            args.push_back(edit);
            removed.push_back(leaf.line);
            // Keeps the line up to and with " = " and puts the new value behind it:
            // dump[4].@data[15] = 1.5 with -3.25 becomes dump[4].@data[15] = -3.25.
            added.push_back(leaf.line.substr(0, leaf.line.rfind(" = ") + 3) + printed);
            ++kinds[kind];
        }
        for (const auto& [kind, count] : kinds)
            edited[kind] += count;
        const CliRun run = runCli(args);
        ASSERT_EQ(run.code, 0) << run.err;
        const OracleResult after = runOracle(save);
        ASSERT_TRUE(after.ok) << after.lines.front();
        const LineDiff diff = diffLines(before.lines, after.lines);
        EXPECT_EQ(diff.removed, sorted(removed));
        EXPECT_EQ(diff.added, sorted(added));
    }
    // Shows that the random choice reached every kind. A kind that was never edited gets the count
    // 0 from the map here and fails.
    for (const char* kind : {"string", "float", "whole number", "true, false or nil"})
        EXPECT_GE(edited[kind], 2) << kind;
}
