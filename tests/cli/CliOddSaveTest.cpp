// Saves that are valid but odd, made by Ruby from a fixture: each is read as Ruby reads it, and
// an edit either lands (Ruby sees it and nothing else change) or is refused with the reason.
#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace quarlo::test;
namespace fs = std::filesystem;

namespace {

// One odd save and what is expected of it. An empty edit means the save is shown and left alone;
// with an edit, an empty refusal means it must land and change as many oracle lines as added
// holds, and a refusal means exit code 1 and an unchanged file.
struct OddSave {
    const char* name;
    const char* ruby; // changes the fixture's dumps `d` (see rewrite.rb)
    // what show --json holds: JSON pointer and value
    std::vector<std::pair<std::string, nlohmann::json>> shown;
    std::vector<std::string> edit = {};  // set's arguments; none: only shown
    std::vector<std::string> added = {}; // the oracle lines the edit adds, when it lands
    std::string refusal = {};          // part of the message, when the edit is refused
};

// How many Strings carry instance variables (the encoding mark a newer Ruby writes among them).
size_t encodingMarks(const std::vector<uint8_t>& bytes)
{
    const std::string mark = "I\"";
    size_t count = 0;
    // The search goes on one byte past each match; the assignment inside the condition ends the
    // loop at the end of the bytes before at could be advanced past it.
    for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), mark.begin(), mark.end())) != bytes.end(); ++at)
        ++count;
    return count;
}

void PrintTo(const OddSave& c, std::ostream* os)
{
    *os << c.name;
}

class OddButValidSave : public ::testing::TestWithParam<OddSave> {};

TEST_P(OddButValidSave, ReadsAsRubyDoesAndEditsSafely)
{
    const OddSave& c = GetParam();
    TempDir dir;
    const fs::path save = dir.file("odd.rxdata");
    std::string said;
    ASSERT_TRUE(rubyRewrite(fixturePath("xp_basic.rxdata"), save, c.ruby, &said)) << said;
    const OracleResult before = runOracle(save);
    ASSERT_TRUE(before.ok) << before.lines.front();

    const CliRun show = runCli({"show", "--json", save.string()});
    ASSERT_EQ(show.code, 0) << show.err;
    const nlohmann::json report = nlohmann::json::parse(show.out);
    EXPECT_EQ(report["damaged"], nullptr);
    // at throws when a pointer leads nowhere, so an expected nullptr, as for /weapons_end, means
    // the field is there and null, not that it is absent.
    for (const auto& [pointer, value] : c.shown)
        EXPECT_EQ(report.at(nlohmann::json::json_pointer(pointer)), value) << pointer;

    if (c.edit.empty())
        return;
    const std::vector<uint8_t> original = readFile(save);
    std::vector<std::string> args{"set", "--no-backup", save.string()};
    args.insert(args.end(), c.edit.begin(), c.edit.end());
    const CliRun run = runCli(args);
    if (!c.refusal.empty()) {
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.err.find(c.refusal), std::string::npos) << run.err;
        EXPECT_EQ(readFile(save), original);
        return;
    }
    ASSERT_EQ(run.code, 0) << run.err;
    // the encoding marks around Strings stay, one for one
    EXPECT_EQ(encodingMarks(readFile(save)), encodingMarks(original));
    const OracleResult after = runOracle(save);
    ASSERT_TRUE(after.ok) << after.lines.front();
    const LineDiff diff = diffLines(before.lines, after.lines);
    EXPECT_EQ(diff.added, sorted(c.added));
    // An edit in the table changes values that are already there, so each added line must have one
    // removed line for it; what the old line said is not compared.
    EXPECT_EQ(diff.removed.size(), c.added.size());
}

// The Ruby text changes the dumps, and shown holds what the report must say of them. In the first
// case exp_list[1] becomes -10 and appears as exp_table/0, one place lower. In
// ListsThatStopSayWhereAndWhy the second of three pairs has a nil amount, so reading stops there,
// and item:1=9 is refused although pair 1 itself is whole. Where two actors share one skills
// array, a write would change both, so it is refused by page edit and by path alike.
const OddSave OddSaves[] = {
    {"NegativeNumbersShowAsStored",
     "p = find(d, 'Game_Party'); set(p, 'gold', -5); set(p, 'items', {20 => -3, -2 => 4});"
     "a = actors(d).first; set(a, 'skills', [-7, 1]); iv(a, 'exp_list')[1] = -10",
     {{"/gold", -5},
      {"/items/0/id", 20},
      {"/items/0/amount", -3},
      {"/items/1/id", -2},
      {"/actor/skills/0", -7},
      {"/actor/exp_table/0", -10}},
     {"item:20=0"},
     {"dump[8].@items{20} = 0"}},
    {"AmountAboveTheLimitShownAsStored", "set(find(d, 'Game_Party'), 'items', {1 => 150})", {{"/items/0/amount", 150}},
     {"item:1=98"}, {"dump[8].@items{1} = 98"}},
    {"ListsThatStopSayWhereAndWhy",
     "set(find(d, 'Game_Party'), 'items', {1 => 2, 5 => nil, 6 => 1}); set(actors(d).first, 'skills', [1, 2.5, 3])",
     {{"/items_end", "The list stops at pair 2 of 3: its amount is nil, not a whole number."},
      {"/actor/skills_end", "The list stops at skill 2 of 3: it is a Float, not a whole number."},
      {"/weapons_end", nullptr}},
     {"item:1=9"},
     {},
     "holds something other than pairs"},
    {"NameLinkedToAnEqualString", "a, b = actors(d); set(b, 'character_name', iv(a, 'character_name'))",
     {{"/actors/1/character_name", "Hero_Corvin"}}, {"gold=7"}, {"dump[8].@gold = 7"}},
    {"NameLinkedDeeperThanTheFirstWalkKeeps",
     "a, b = actors(d); n = 'Deep'.b; set(a, 'note', [n]); set(b, 'character_name', n)",
     {{"/actors/1/character_name", "Deep"}}, {"gold=8"}, {"dump[8].@gold = 8"}},
    {"SkillsSharedByTwoActorsAreNotWritten", "a, b = actors(d); set(b, 'skills', iv(a, 'skills'))",
     {{"/actors/1/skills/0", 1}}, {"--actor", "2", "skill+67"}, {}, "shared with another place"},
    {"SharedArrayIsNotWrittenByPath", "a, b = actors(d); set(b, 'skills', iv(a, 'skills'))", {},
     {"Game_Actors.@data[1].@skills[0]=5"}, {}, "shared with another place"},
    {"NameWithInstanceVariables", "n = iv(actors(d).first, 'name'); n.instance_variable_set(:@mark, 1)",
     {{"/actor/name", "Corvin"}}, {"stat:hp=500"}, {"dump[7].@data[1].@hp = 500"}},
    {"ActorExtendedByAModule", "module Blessed; end; actors(d).first.extend(Blessed)",
     {{"/actors/0/name", "Corvin"}}, {"stat:hp=501"}, {"dump[7].@data[1].@hp = 501"}},
    {"ExperienceTableWithAWholeNumberFirst", "iv(actors(d).first, 'exp_list')[0] = 0",
     {{"/actor/exp_table/0", 0}, {"/actor/exp_table/1", 30}}},
    {"StringsWithEncodingMarks", "utf8!(d)", {{"/actor/name", "Corvin"}}, {"Game_Actors.@data[1].@name=\"Corwin\""},
     {"dump[7].@data[1].@name = \"Corwin\""}},
    {"ValueNestedThreeThousandDeep", "v = 1; 3000.times { v = [v] }; iv(find(d, 'Game_Variables'), 'data')[5] = v",
     {{"/variables/5/type", "Array"}}, {"gold=9"}, {"dump[8].@gold = 9"}},
};

// gtest needs each test name to be unique and made of letters, digits or underscores, which the
// names in the table have to keep to.
INSTANTIATE_TEST_SUITE_P(Cli, OddButValidSave, ::testing::ValuesIn(OddSaves),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(OddSave, NestingBeyondWhatIsReadIsNotCalledDamage)
{
    TempDir dir;
    const fs::path save = dir.file("deep.rxdata");
    std::string said;
    // 6000 levels pass the limit of 5000 named in the message, while the table's 3000 levels are
    // still read and edited.
    ASSERT_TRUE(rubyRewrite(fixturePath("xp_basic.rxdata"), save,
                            "v = 1; 6000.times { v = [v] }; iv(find(d, 'Game_Variables'), 'data')[5] = v", &said))
        << said;
    const CliRun show = runCli({"show", save.string()});
    EXPECT_EQ(show.code, 1);
    EXPECT_NE(show.err.find("nested deeper than 5000 levels"), std::string::npos) << show.err;
    EXPECT_EQ(show.err.find("damaged"), std::string::npos) << show.err;
}

TEST(OddSave, WarnsOfWhatTheGameWouldNotReadAlike)
{
    TempDir dir;
    const fs::path swapped = dir.file("swapped.rxdata");
    std::string said;
    // The oracle counts dumps from 0 and the warning from 1: Game_Actors moves from 7 to 8 and
    // Game_Party from 8 to 7, which the warning calls dumps 9 and 8.
    ASSERT_TRUE(rubyRewrite(fixturePath("xp_basic.rxdata"), swapped,
                            "i = d.index(find(d, 'Game_Actors')); j = d.index(find(d, 'Game_Party')); d[i], d[j] = d[j], d[i]",
                            &said))
        << said;
    // a class name no Ruby constant can have, the same length as the real one
    const fs::path renamed = dir.file("renamed.rxdata");
    std::vector<uint8_t> bytes = readFile(fixturePath("xp_basic.rxdata"));
    const std::string troop = "Game_Troop";
    const auto at = std::search(bytes.begin(), bytes.end(), troop.begin(), troop.end());
    // Stops before the write below when the name is not found, since at would then be the end of
    // the bytes. Keeping the length matters because Marshal stores it in front of the name.
    ASSERT_NE(at, bytes.end());
    *at = 'g';
    writeFile(renamed, bytes);

    const std::pair<fs::path, std::string> cases[] = {
        {swapped, "Dump 9 holds Game_Actors after Game_Party in dump 8"},
        {renamed, "classes the game's Ruby cannot resolve (\"game_Troop\")"},
    };
    for (const auto& [path, warning] : cases) {
        const CliRun show = runCli({"show", "--json", path.string()});
        ASSERT_EQ(show.code, 0) << show.err;
        const nlohmann::json report = nlohmann::json::parse(show.out);
        ASSERT_EQ(report["warnings"].size(), 1u) << path;
        EXPECT_NE(report["warnings"][0].get<std::string>().find(warning), std::string::npos) << report["warnings"][0];
        // an edit still lands, but not without a word
        const CliRun set = runCli({"set", "--no-backup", path.string(), "gold=3"});
        EXPECT_EQ(set.code, 0) << set.err;
        // The warning has to come first on standard error, ahead of anything told about the write.
        EXPECT_TRUE(set.err.starts_with("quarlo-cli: warning: ")) << set.err;
        EXPECT_NE(set.err.find(warning), std::string::npos) << set.err;
    }
}

TEST(OddSave, RefusalsSayWhatTheyFound)
{
    TempDir dir;
    const fs::path bignum = dir.file("bignum.rxdata");
    std::string said;
    // 2**40 is beyond the range of a Fixnum in Marshal, so Ruby stores a Bignum.
    ASSERT_TRUE(rubyRewrite(fixturePath("xp_basic.rxdata"), bignum, "set(find(d, 'Game_Party'), 'gold', 2**40)", &said))
        << said;
    const fs::path tiny = dir.file("tiny.rxdata");
    // These three bytes are a complete Marshal 4.8 dump of nil, so the size is what the refusal
    // has to name.
    writeFile(tiny, {0x04, 0x08, '0'});
    const fs::path text = dir.file("notes.rxdata");
    // 9000 bytes are above the smallest size of 8193, so this one gets past the size check and
    // fails on its first bytes; x is 78 in hex.
    writeFile(text, std::vector<uint8_t>(9000, 'x'));

    const std::pair<fs::path, std::string> cases[] = {
        {bignum, "Game_Party's @gold holds a Bignum"},
        {tiny, "\"" + tiny.string() + "\" holds 3 bytes; the smallest save holds 8193"},
        {text, "\"" + text.string() + "\" does not begin as a Ruby Marshal 4.8 dump: its first bytes are 78 78 78"},
    };
    for (const auto& [path, message] : cases) {
        const CliRun run = runCli({"set", path.string(), "gold=1"});
        EXPECT_EQ(run.code, 1) << path;
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    }
}

} // namespace
