/*
 * Runs show, get and set of quarlo-cli on a save that holds four dumps but no Game_System object,
 * made by makeOtherLayoutSave. Values can be read and written by their paths, while anything that
 * needs the pages ends with the one shared message in Problem. Successful writes are checked
 * through Ruby's reading before and after, refusals by comparing the state of the folder.
 */
#include "CliTestSupport.h"

#include <gtest/gtest.h>

using namespace quarlo::test;
namespace fs = std::filesystem;

namespace {

const char* const Problem = "The save has no Game_System object, so only the Objects page can show it.";

// A whole save without the pages' classes: get and set by path work on it, show says what is
// missing, and every edit of the pages is refused with nothing written.
TEST(OtherLayout, ShowSaysWhatIsMissingAndPointsToThePaths)
{
    TempDir dir;
    const fs::path save = dir.file("Save01.rvdata2");
    writeFile(save, makeOtherLayoutSave().data);

    const CliRun text = runCli({"show", save.string()});
    EXPECT_EQ(text.code, 0) << text.err;
    EXPECT_EQ(text.out, "File: Save01.rvdata2\nDumps: 4\n" + std::string(Problem) +
                            "\nIts values are shown with quarlo-cli tree SAVE, read with quarlo-cli get SAVE PATH and "
                            "written with quarlo-cli set SAVE 'PATH=VALUE'; the edits of the pages are refused.\n");

    // Text output can explain what is missing and ends with 0; with --json there is no report to
    // give, so standard output stays empty and the message goes to standard error.
    const CliRun json = runCli({"show", save.string(), "--json"});
    EXPECT_EQ(json.code, 1);
    EXPECT_EQ(json.out, "");
    EXPECT_NE(json.err.find(Problem), std::string::npos) << json.err;

    // #2 names a dump by its index from 0, {:key} and {1} are a symbol key and a whole number key
    // of its Hash, and a container such as #3 is told by kind and size instead of a value.
    const CliRun got = runCli({"get", save.string(), "Game_Timer.@count", "#2{:key}[0]", "#2{1}", "#3"});
    ASSERT_EQ(got.code, 0) << got.err;
    EXPECT_EQ(got.out, "Game_Timer.@count = 42\n#2{:key}[0] = \"text\"\n#2{1} = \"one\"\n#3 : Array(1)\n");
}

TEST(OtherLayout, SetByPathChangesOnlyThoseValues)
{
    TempDir dir;
    const fs::path save = dir.file("Save01.rvdata2");
    const std::vector<uint8_t> original = makeOtherLayoutSave().data;
    writeFile(save, original);
    const OracleResult before = runOracle(save);
    ASSERT_TRUE(before.ok) << before.lines.front();

    const CliRun run = runCli({"set", save.string(), "Game_Timer.@count=1234", "#2{:key}[0]=\"word\""});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "quarlo-cli: wrote " + save.string() +
                           ": 2 values changed (Game_Timer.@count: 42 -> 1234; #2{:key}[0]: \"text\" -> \"word\").\n");

    const OracleResult after = runOracle(save);
    ASSERT_TRUE(after.ok) << after.lines.front();
    const LineDiff diff = diffLines(before.lines, after.lines);
    EXPECT_EQ(diff.removed, sorted({"dump[1].@count = 42", "dump[2]{:key}[0] = \"text\""}));
    EXPECT_EQ(diff.added, sorted({"dump[1].@count = 1234", "dump[2]{:key}[0] = \"word\""}));
    // saved in place like a Vx save: the old file is the backup
    EXPECT_EQ(readFile(dir.file("Save01.rvbak")), original);
}

TEST(OtherLayout, EditsOfThePagesAreRefusedAndNothingIsWritten)
{
    // The last two hold a path edit that lands by itself in the test above; a page edit or --actor
    // beside it has the whole command refused.
    const std::vector<std::vector<std::string>> edits = {
        {"gold=5"},
        {"item:1=5"},
        {"skill+7"},
        {"stat:hp=10"},
        {"equip:weapon=0"},
        {"switch:1=on"},
        {"variable:1=5"},
        {"flag:save=on"},
        {"reset-saves"},
        {"Game_Timer.@count=7", "gold=5"},
        {"--actor", "1", "Game_Timer.@count=7"},
    };
    for (const std::vector<std::string>& edit : edits) {
        SCOPED_TRACE(edit.front());
        TempDir dir;
        // The extension differs from the tests above and the message does not, so the contents
        // decide what is missing, not the name.
        const fs::path save = dir.file("game.rxdata");
        writeFile(save, makeOtherLayoutSave().data);
        const auto before = folderState(dir.path());
        std::vector<std::string> args{"set", save.string()};
        args.insert(args.end(), edit.begin(), edit.end());
        const CliRun run = runCli(args);
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.err.find(Problem), std::string::npos) << run.err;
        EXPECT_EQ(folderState(dir.path()), before);
    }
}

} // namespace
