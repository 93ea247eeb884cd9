/*
 * Runs the names command of quarlo-cli and compares what it prints, writes and returns with what
 * readGameFolderNames gives for the same game folder. The game folders come from one shared
 * GameFolders object, and a test that has to change one works on a copy in its own temporary
 * folder. Writes are checked by the target's bytes and by the state of the whole folder, so a
 * stray file shows up as well.
 */
#include "CliTestSupport.h"
#include "GameFolderNames.h"
#include "GameFolders.h"

#include <gtest/gtest.h>

using namespace quarlo;
using namespace quarlo::test;

namespace {

namespace fs = std::filesystem;

const GameFolders& folders()
{
    const GameFolders& folders = GameFolders::get();
    // ASSERT_TRUE cannot stand here, since gtest's fatal checks need a function that returns void;
    // the failure is recorded and the caller goes on with the reference.
    if (!folders.ok())
        ADD_FAILURE() << folders.failure();
    return folders;
}

std::string text(const fs::path& file)
{
    const std::vector<uint8_t> bytes = readFile(file);
    return {bytes.begin(), bytes.end()};
}

// Without -o the settings go to standard output, with -o to the file (replaced whole); notes
// go to standard error either way.
TEST(CliNames, PrintsOrWritesTheSettings)
{
    const fs::path game = folders().folder("vx");
    const Result<GameFolderNames> expected = readGameFolderNames(game);
    ASSERT_TRUE(expected.ok()) << expected.message();

    const CliRun printed = runCli({"names", game.string()});
    EXPECT_EQ(printed.code, 0) << printed.err;
    EXPECT_EQ(printed.out, expected->settingsText);
    // A lone dash after -o means standard output, the same as leaving -o out.
    EXPECT_EQ(runCli({"names", game.string(), "-o", "-"}).out, expected->settingsText);
    EXPECT_NE(printed.err.find("quarlo-cli: note: [Items] 40: \"Potion \\n\" is written as \"Potion\""),
              std::string::npos)
        << printed.err;

    TempDir dir;
    const fs::path target = dir.file("game.ini");
    writeText(target, "old settings");
    // Both spellings of the option write to the same target, so the second run replaces the first
    // one's output; the -- before the folder ends the options.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"names", game.string(), "-o", target.string()},
          std::vector<std::string>{"names", "--output=" + target.string(), "--", game.string()}}) {
        const CliRun written = runCli(args);
        EXPECT_EQ(written.code, 0) << written.err;
        EXPECT_EQ(written.out, "");
        EXPECT_EQ(text(target), expected->settingsText);
    }
    EXPECT_EQ(folderState(dir.path()).size(), 1u); // no temporary file left
}

// A refused folder writes nothing: an existing -o file stays as it was, a new one is not made.
TEST(CliNames, ARefusedFolderWritesNothing)
{
    TempDir dir;
    const fs::path game = dir.file("packed");
    copyFolder(folders().folder("vx"), game);
    fs::remove_all(game / "Data");
    writeText(game / "Game.rgss2a", "RGSSAD");
    writeText(dir.file("old.ini"), "[Game]\r\nName=Old\r\n");
    // Taken after the last change to the folder and compared after both runs, so anything the
    // first target leaves behind also fails the second.
    const auto before = folderState(dir.path());

    for (const char* target : {"old.ini", "new.ini"}) {
        SCOPED_TRACE(target);
        const CliRun run = runCli({"names", game.string(), "-o", dir.file(target).string()});
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("System.rvdata"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("Game.rgss2a"), std::string::npos) << run.err;
        EXPECT_EQ(folderState(dir.path()), before);
    }
}

TEST(CliNames, UsageErrorsAndHelp)
{
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* said;
    };
    const Case cases[] = {
        {{"names"}, 2, "no game folder given"},
        {{"names", "a", "b"}, 2, "unexpected \"b\""},
        {{"names", "a", "-o"}, 2, "-o needs a file"},
        {{"names", "a", "-o", ""}, 2, "-o needs a file"},
        {{"names", "a", "-o", "x", "--output", "y"}, 2, "-o given twice"},
        {{"names", "a", "--settings", "x.ini"}, 2, "unknown option \"--settings\""},
        {{"names", "a", "--json"}, 2, "unknown option \"--json\""},
        {{"names", "--help"}, 0, "Usage: quarlo-cli names GAMEDIR [-o FILE]"},
        {{"help", "names"}, 0, "Game.rgssad"},
        {{"--help"}, 0, "names GAMEDIR [-o FILE]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : c.args[0]);
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.code, c.code);
        // Errors are looked for on standard error and help on standard output, as the exit code
        // tells; both are printed when the text is missing.
        EXPECT_NE((c.code ? run.err : run.out).find(c.said), std::string::npos) << run.out << run.err;
    }
}

} // namespace
