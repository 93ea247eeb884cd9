/*
 * Runs the command-line program's `show` command through `runCli` and checks its exit code, output
 * and error text. A parameterised test compares the JSON output with the stored ground truth for
 * each fixture. The remaining tests cover names taken from a settings file, a switch list that
 * stops early, the plain-text layout, a damaged save and unusable input. Tests that need their own
 * files build them in a `TempDir`, and the last two also compare the folder's state before and
 * after the runs to prove that nothing was written.
 */
#include "CliTestSupport.h"

#include <gtest/gtest.h>

using namespace quarlo::test;
using nlohmann::json;

namespace {

// The parameter is a fixture's file name, extension included; the same string selects both the
// save to show and its ground truth.
class ShowJson : public ::testing::TestWithParam<const char*> {};

TEST_P(ShowJson, MatchesTheGeneratorsGroundTruth)
{
    const std::string fixture = GetParam();
    const CliRun run = runCli({"show", fixturePath(fixture).string(), "--json"});
    // Must stop the test here on failure: parsing output that is not JSON would throw and hide the
    // program's own error text.
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const json shown = json::parse(run.out);
    const json truth = groundTruth(fixture);

    EXPECT_EQ(shown["file"], truth["file"]);
    EXPECT_EQ(shown["variant"], truth["variant"]);
    EXPECT_TRUE(shown["damaged"].is_null());
    EXPECT_EQ(shown["index"], truth["index"]);
    EXPECT_EQ(shown["gold"], truth["gold"]);
    for (const char* kind : {"armors", "weapons", "items"}) {
        SCOPED_TRACE(kind);
        // The sizes must match before the loop, because indexing a const json array past its end
        // is undefined behaviour rather than a failed check.
        ASSERT_EQ(shown[kind].size(), truth[kind].size());
        for (size_t i = 0; i < truth[kind].size(); ++i) {
            EXPECT_EQ(shown[kind][i]["id"], truth[kind][i]["id"]);
            EXPECT_EQ(shown[kind][i]["amount"], truth[kind][i]["amount"]);
            // Names are only required to be non-empty, as no settings file is passed here; the
            // exact wording is checked in the settings test.
            EXPECT_FALSE(shown[kind][i]["name"].get<std::string>().empty());
        }
    }

    // every actor stored, in id order; "actor" is the first of them
    ASSERT_EQ(shown["actors"].size(), truth["actors"].size());
    EXPECT_EQ(shown["actor"], shown["actors"][0]);
    for (size_t a = 0; a < truth["actors"].size(); ++a) {
        const json& actor = shown["actors"][a];
        const json& want = truth["actors"][a];
        SCOPED_TRACE("actor " + want["id"].dump());
        EXPECT_EQ(actor["id"], want["id"]);
        EXPECT_EQ(actor["name"], want["name"]);
        EXPECT_EQ(actor["character_name"], want["character_name"]);
        // The two sides differ in shape: `show` gives an object per stat with its number under
        // "value", while the ground truth holds the bare numbers.
        ASSERT_EQ(actor["stats"].size(), 10u);
        for (size_t r = 0; r < 10; ++r)
            EXPECT_EQ(actor["stats"][r]["value"], want["stats"][r]) << r;
        EXPECT_EQ(actor["equipment"], want["equipment"]);
        EXPECT_EQ(actor["exp_table"], want["exp_table"]);
        EXPECT_EQ(actor["skills"], want["skills"]);
        EXPECT_EQ(actor["skill_names"].size(), actor["skills"].size());
    }

    // the ground truth lists @data per element from element 0; the number is the element index
    ASSERT_EQ(shown["switches"].size(), truth["switches"].size());
    EXPECT_TRUE(shown["switches_end"].is_null());
    for (size_t k = 0; k < truth["switches"].size(); ++k) {
        EXPECT_EQ(shown["switches"][k]["number"], k);
        EXPECT_EQ(shown["switches"][k]["value"], truth["switches"][k]) << k;
    }

    ASSERT_EQ(shown["variables"].size(), truth["variables"].size());
    EXPECT_TRUE(shown["variables_end"].is_null());
    for (size_t k = 0; k < truth["variables"].size(); ++k) {
        const json& variable = shown["variables"][k];
        const json& want = truth["variables"][k];
        EXPECT_EQ(variable["number"], k);
        EXPECT_EQ(variable["type"], want["type"]) << k;
        EXPECT_EQ(variable["value"], want["value"]) << k;
        // Only some variables carry "text" in the ground truth. The guard is needed because `want`
        // is const, and reading a missing key from a const json object is undefined.
        if (want.contains("text")) {
            EXPECT_EQ(variable["text"], want["text"]) << k;
        }
    }

    // the menu shows a flag the game left nil as unchecked
    for (const char* flag : {"save_disabled", "menu_disabled", "encounter_disabled"})
        EXPECT_EQ(shown["system"][flag], truth["system"][flag].is_null() ? json(false) : truth["system"][flag]) << flag;
    EXPECT_EQ(shown["system"]["save_count"], truth["system"]["save_count"]);
}

// The last argument turns each file name into a test name. GoogleTest accepts only letters, digits
// and underscores there, so the extension is dropped: "xp_basic.rxdata" becomes "xp_basic". Stems
// must therefore stay unique, even between files with different extensions.
INSTANTIATE_TEST_SUITE_P(Fixtures, ShowJson,
                         ::testing::Values("xp_basic.rxdata", "xp_reordered.rxdata", "xp_edge.rxdata", "vx_basic.rvdata",
                                           "vx_reordered.rvdata", "vx_edge.rvdata", "vx_named_as_xp.rxdata",
                                           "xp_decoy.rxdata", "vx_decoy.rvdata", "xp_mixed.rxdata", "vx_mixed.rvdata"),
                         [](const auto& test) { return std::filesystem::path(test.param).stem().string(); });

TEST(Show, NamesComeFromTheSettingsAsUtf8AndUnnamedIdsGetTheCaption)
{
    TempDir dir;
    const auto ini = dir.file("game.ini");
    // single-byte settings text, as users write them
    writeText(ini, "[Armors]\r\n1=Buckler\r\n13=Dragon Scale\r\n[Weapons]\r\n5=Caf\xe9 Club\r\n"
                   "[Skills]\r\n2=Heal\r\n[Switches]\r\n3=Door \xabopen\xbb\r\n[Variables]\r\n2=Coins \xbd\r\n");
    const CliRun run = runCli({"show", fixturePath("xp_basic.rxdata").string(), "--settings", ini.string(), "--json"});
    ASSERT_EQ(run.code, 0) << run.err;
    const json shown = json::parse(run.out);

    EXPECT_EQ(shown["armors"][0]["name"], "Buckler");
    // An id without a key gets a caption with the number padded to three digits, here 21 as
    // "#021".
    EXPECT_EQ(shown["armors"][2]["name"], "??? - #021");
    // The single byte E9 in the settings has to come out as the UTF-8 form of U+00E9; passed
    // through unchanged, it would not be valid UTF-8 in the JSON.
    EXPECT_EQ(shown["weapons"][1]["name"], "Caf\u00e9 Club");
    EXPECT_EQ(shown["actor"]["skill_names"], json({"??? - #001", "Heal", "??? - #007"}));
    EXPECT_EQ(shown["actor"]["equipment_names"]["shield"], "Buckler");
    EXPECT_EQ(shown["actor"]["equipment_names"]["accessory"], "");
    EXPECT_EQ(shown["actor"]["stats"][6]["caption"], "Strength Plus");
    // key 3 names the element the game calls switch 3
    EXPECT_EQ(shown["switches"][3]["name"], "Door \u00abopen\u00bb");
    EXPECT_EQ(shown["switches"][2]["name"], "");
    EXPECT_EQ(shown["variables"][2]["name"], "Coins \u00bd");
    EXPECT_EQ(shown["variables"][3]["name"], "");
}

TEST(Show, SaysWhereTheSwitchListStopsAndWhy)
{
    TempDir dir;
    MiniSaveOptions options;
    // "F" is kept in a separate literal because a hex escape takes every hex digit that follows:
    // "\x06F" would be the one byte 6F. The leading std::string makes the + operators join text.
    options.switches = std::string("0T") + "i\x06" + "F"; // nil, true, 1, false
    options.switchCount = 4;
    writeFile(dir.file("game.rxdata"), makeMiniSave(options).data);
    // Both numbers are element indexes, so four switches end at #0003, and the integer at index 2
    // is where reading stops.
    const std::string stop = "The list stops at #0002 of #0003: that element is not nil, false or true.";

    // The trailing underscore keeps the variable from hiding the `json` type, which the parse
    // below still needs.
    const CliRun json_ = runCli({"show", dir.file("game.rxdata").string(), "--json"});
    ASSERT_EQ(json_.code, 0) << json_.err;
    const json shown = json::parse(json_.out);
    // Only nil and true come before the stop; the false after the integer is not listed, although
    // it would be a valid value.
    EXPECT_EQ(shown["switches"].size(), 2u);
    EXPECT_EQ(shown["switches_end"], stop);
    const CliRun text = runCli({"show", dir.file("game.rxdata").string()});
    EXPECT_NE(text.out.find("  #0001\tTrue\n  " + stop + "\n"), std::string::npos) << text.out;
}

TEST(Show, TextNamesTheGenerationsCaptionsAndValues)
{
    // Each expected piece ends in a newline, so a longer value cannot pass: "Gold: 100\n" does not
    // match "Gold: 1000". The order of the lines is not checked.
    const CliRun xp = runCli({"show", fixturePath("xp_basic.rxdata").string()});
    ASSERT_EQ(xp.code, 0) << xp.err;
    for (const char* line : {"Gold: 100\n", "Actor 1: Corvin \"Hero_Corvin\"\n", "Actor 3: Brandt \"Hero_Brandt\"\n",
                             "  Strength Plus: 3\n", "Variables (51):\n", "  #0000\tnil\t\n", "  #0001\tFixnum\t122\n",
                             "  Dextery Plus: 0\n", "  Shield: 1\tWooden Buckler\n", "  #0000\tNone\n", "  #0002\tTrue\n",
                             "  Save count: 5\n", "  1\t1\tWooden Buckler\n"})
        EXPECT_NE(xp.out.find(line), std::string::npos) << line;

    // The two numbers are -2^30, the lowest value marshalled as a Fixnum, and -2^70, which does
    // not fit in 64 bits.
    const CliRun mixed = runCli({"show", fixturePath("xp_mixed.rxdata").string()});
    ASSERT_EQ(mixed.code, 0) << mixed.err;
    for (const char* line : {"Actor 8: Mira \"Hero_Mira\"\n", "  #0012\tFixnum\t-1073741824\n",
                             "  #0014\tBignum\t-1180591620717411303424\n", "  #0016\tString\t\"Hello\"\n"})
        EXPECT_NE(mixed.out.find(line), std::string::npos) << line;

    const CliRun vx = runCli({"show", fixturePath("vx_edge.rvdata").string()});
    ASSERT_EQ(vx.code, 0) << vx.err;
    for (const char* line : {"Generation: RPGVX (Vx)\n", "  Attack Plus: 65536\n", "  Health Plus: 1073741823\n",
                             "  Encounter disabled: on\n", "Weapons (0):\n"})
        EXPECT_NE(vx.out.find(line), std::string::npos) << line;
}

// Cut inside the map, after every field: the pages show, the damage is named, nothing is saved.
TEST(Show, ADamagedSaveIsShownButNeverSaved)
{
    TempDir dir;
    const auto path = dir.file("cut.rxdata");
    std::vector<uint8_t> bytes = readFile(fixturePath("xp_basic.rxdata"));
    bytes.resize(23000);
    writeFile(path, bytes);
    // Taken after the cut file is written, so any later difference comes from the program's runs.
    const auto before = folderState(dir.path());

    const CliRun show = runCli({"show", path.string(), "--json"});
    ASSERT_EQ(show.code, 0) << show.err;
    const json shown = json::parse(show.out);
    // The offset equals the shortened length, 23000, which is the position of the first missing
    // byte.
    EXPECT_EQ(shown["damaged"], json({{"dump", 11}, {"offset", 23000}, {"reason", "the data ends early"}}));
    EXPECT_EQ(shown["gold"], groundTruth("xp_basic.rxdata")["gold"]);
    const CliRun text = runCli({"show", path.string()});
    EXPECT_NE(text.out.find("Damaged: \"cut.rxdata\" is damaged: dump 11 of the file breaks off at byte 23000"),
              std::string::npos)
        << text.out;

    // Covers saving in place and saving to another file with -o; the refusal applies to both, even
    // though the second would leave the damaged save alone.
    for (const auto& args : {std::vector<std::string>{"set", path.string(), "gold=5"},
                             std::vector<std::string>{"set", path.string(), "gold=5", "-o", dir.file("out.rxdata").string()}}) {
        const CliRun set = runCli(args);
        EXPECT_EQ(set.code, 1);
        EXPECT_NE(set.err.find("is damaged"), std::string::npos) << set.err;
        EXPECT_NE(set.err.find("Saving it is refused"), std::string::npos) << set.err;
    }
    EXPECT_EQ(folderState(dir.path()), before) << "no file, backup or temporary file written";
}

TEST(Show, BadInputIsAFileErrorAndWritesNothing)
{
    TempDir dir;
    const auto truncated = dir.file("short.rxdata");
    std::vector<uint8_t> bytes = readFile(fixturePath("xp_basic.rxdata"));
    // This cut falls much earlier than the 23000 bytes of the previous test, and here `show` fails
    // instead of displaying a partial save.
    bytes.resize(9000);
    writeFile(truncated, bytes);
    const auto zeros = dir.file("zeros.rvdata");
    writeFile(zeros, std::vector<uint8_t>(10000, 0));
    const auto empty = dir.file("empty.rxdata");
    writeFile(empty, {});
    std::filesystem::create_directory(dir.file("folder.rxdata"));
    const auto before = folderState(dir.path());

    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The first five cases give an unusable save; the last three pair a good save with an unusable
    // --settings path.
    const Case cases[] = {
        {{"show", truncated.string()}, "Cannot find string. "},
        {{"show", zeros.string(), "--json"}, "Incorrect data. "},
        {{"show", empty.string()}, "File is empty. "},
        {{"show", dir.file("folder.rxdata").string()}, "it is a folder."},
        {{"show", dir.file("missing.rxdata").string()}, "missing.rxdata"},
        {{"show", fixturePath("xp_basic.rxdata").string(), "--settings", dir.file("none.ini").string()},
         "no such settings file"},
        {{"show", fixturePath("xp_basic.rxdata").string(), "--settings", dir.path().string()},
         "is a folder, not a settings file"},
        {{"show", fixturePath("xp_basic.rxdata").string(), "--settings", "/dev/null"},
         "\"/dev/null\" is not a regular file, so not a settings file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.code, 1);
        // Standard output stays empty even with --json, so a caller never receives partial JSON
        // alongside the error.
        EXPECT_EQ(run.out, "");
        // Trailing spaces are trimmed before the search, so "File is empty. " is looked up as its
        // first 14 characters. A message must hold something other than spaces, or the search text
        // becomes empty and matches anything.
        EXPECT_NE(run.err.find(std::string(c.message).substr(0, c.message.find_last_not_of(' ') + 1)), std::string::npos)
            << run.err;
    }
    EXPECT_EQ(folderState(dir.path()), before);
}

} // namespace
