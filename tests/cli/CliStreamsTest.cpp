/*
 * Calls the quarlo-cli entry point in process, with string streams or hand-made buffers as the
 * standard streams, and checks exit codes, both outputs and the files left on disk. runWithInput
 * collects the output and hands over to runWith, which passes the streams to quarlo::cli::run with
 * flags telling which of them counts as a terminal; runCli passes no input. Special buffers cover
 * what a string stream cannot do: run out of room or never end. Refused data and failed writes are
 * expected to give code 1, wrong usage code 2. Tests that write files work in a TempDir, so the
 * fixtures stay as they are.
 */
#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <streambuf>

using namespace quarlo::test;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Copies by iterator range, so NUL bytes inside a save are kept; building the string from a char
// pointer would stop at the first one.
std::string asText(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Which of the two streams is reported as a terminal. The streams are string streams or test
// buffers either way, so only the flags passed to run differ.
enum class Terminal { None, In, Out };

// A run with standard input holding input and standard output going to out.
CliRun runWith(const std::vector<std::string>& args, const std::string& input, std::ostream& out,
               Terminal terminal = Terminal::None)
{
    std::istringstream in(input);
    std::ostringstream err;
    // err is a local stream, while out belongs to the caller. That is why the result below leaves
    // its out field empty: a caller's stream may have no text to take, as with FailingBuffer.
    const int code = quarlo::cli::run(args, out, err, {&in, terminal == Terminal::In, terminal == Terminal::Out});
    return {code, "", err.str()};
}

// Fills in the output that runWith leaves empty, for the runs whose output stream is to accept
// everything.
CliRun runWithInput(const std::vector<std::string>& args, const std::string& input, Terminal terminal = Terminal::None)
{
    std::ostringstream out;
    CliRun run = runWith(args, input, out, terminal);
    run.out = out.str();
    return run;
}

// Takes `room` bytes, then fails every write, as a pipe whose reader left or a full disk does.
class FailingBuffer : public std::streambuf {
public:
    // No put area is ever set, so a single character goes to overflow and a block to xsputn.
    // Nothing waits in a buffer, and a lack of room shows at the write itself.
    explicit FailingBuffer(size_t room) : room_(room) {}

protected:
    int_type overflow(int_type c) override
    {
        // An eof argument carries no character to store, so it succeeds without using up room;
        // not_eof gives a value the caller won't read as failure.
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        // xsputn only counts and never looks at its pointer, so null will do here.
        return xsputn(nullptr, 1) == 1 ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char*, std::streamsize n) override
    {
        // A block larger than the room is taken in part: with 4096 left, a write of 10000 returns
        // 4096 and leaves 0. The short count is what makes ostream::write set badbit.
        const auto taken = std::min<std::streamsize>(n, static_cast<std::streamsize>(room_));
        room_ -= static_cast<size_t>(taken);
        return taken;
    }

private:
    size_t room_;
};

// An endless stream of one byte: reading it to its end would never finish.
class EndlessBuffer : public std::streambuf {
public:
    explicit EndlessBuffer(char byte) : chunk_(64 * 1024, byte) {}
    // Bytes made available so far, counted in whole chunks at each refill, so it may be more than
    // the reader consumed.
    size_t served = 0;

protected:
    int_type underflow() override
    {
        served += chunk_.size();
        // The same chunk is offered again from its start at each refill, so the stream goes on
        // without growing in memory and never reports eof.
        setg(chunk_.data(), chunk_.data(), chunk_.data() + chunk_.size());
        // Returns the current character without consuming it, as underflow must. to_int_type keeps
        // a byte of 0xFF apart from eof.
        return traits_type::to_int_type(chunk_[0]);
    }

private:
    std::string chunk_;
};

TEST(StandardInput, ReadsLikeTheFile)
{
    const fs::path file = fixturePath("vx_mixed.rvdata");
    const std::string bytes = asText(readFile(file));
    const std::vector<std::vector<std::string>> commands = {
        {"get", "@", "Game_Party.@gold", "Game_Actors.@data[3].@name"},
        {"get", "@", "--json", "Game_Variables.@data[5]"},
        {"tree", "@", "Game_Party", "--depth", "1"},
        {"show", "@"},
    };
    for (std::vector<std::string> args : commands) {
        // Copied before args is changed, since both lists need the "@" placeholder: one gets "-",
        // the other the file's path.
        std::vector<std::string> fromFile = args;
        // Compares whole arguments, so the "@" inside "Game_Party.@gold" is left alone.
        std::replace(args.begin(), args.end(), std::string("@"), std::string("-"));
        std::replace(fromFile.begin(), fromFile.end(), std::string("@"), file.string());
        SCOPED_TRACE(args.front());
        const CliRun piped = runWithInput(args, bytes);
        const CliRun named = runCli(fromFile);
        ASSERT_EQ(piped.code, 0) << piped.err;
        EXPECT_EQ(piped.err, "");
        // The output for the named file is the reference; only show needs an adjustment, because
        // it prints the name of its input.
        std::string expected = named.out;
        if (args.front() == "show") // the file's name is the one difference
            expected.replace(expected.find("vx_mixed.rvdata"), std::string("vx_mixed.rvdata").size(), "-");
        EXPECT_EQ(piped.out, expected);
    }

    const json shown = json::parse(runWithInput({"show", "-", "--json"}, bytes).out);
    EXPECT_EQ(shown["file"], "-");
    EXPECT_EQ(shown["variant"], "Vx");
}

TEST(StandardInput, RefusedWithTheFilesChecks)
{
    const std::string save = asText(readFile(fixturePath("xp_basic.rxdata")));
    struct Case {
        const char* name;
        std::string input;
        const char* message;
    };
    const Case cases[] = {
        {"empty", "", "empty"},
        {"short", save.substr(0, 100), ""},
        {"not a save", std::string(20000, 'x'), "Incorrect data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = runWithInput({"get", "-", "Game_Party.@gold"}, c.input);
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.out, "");
        // Messages name "standard input" where a file's name would otherwise stand.
        EXPECT_TRUE(run.err.starts_with("quarlo-cli: standard input: ")) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // without a standard input to read (the library called with none)
    EXPECT_EQ(runCli({"show", "-"}).code, 1);
}

// A reader that took in everything before checking would hang here instead of failing.
TEST(StandardInput, SomethingElseIsRefusedWithoutReadingItAll)
{
    EndlessBuffer endless('x');
    std::istream in(&endless);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(quarlo::cli::run({"show", "-"}, out, err, {&in, false, false}), 1);
    EXPECT_NE(err.str().find("Incorrect data"), std::string::npos) << err.str();
    // Allows two refills of 64 KiB: the refusal has to come from the first bytes of the stream.
    EXPECT_LE(endless.served, 128u * 1024);
}

TEST(StandardOutput, TheSaveAsOutputWouldWriteItAndNothingElse)
{
    TempDir dir;
    const fs::path save = copyFixture(dir, "xp_mixed.rxdata");
    const std::vector<std::string> edits = {"gold=5000", "variable:1=-7", "item:25=3", "Game_Actors.@data[8].@name=\"Zed\""};

    std::vector<std::string> toFile = {"set", save.string(), "-o", dir.file("out.rxdata").string(), "--quiet"};
    toFile.insert(toFile.end(), edits.begin(), edits.end());
    ASSERT_EQ(runCli(toFile).code, 0);
    const std::vector<uint8_t> expected = readFile(dir.file("out.rxdata"));
    // Guards the comparisons below: if the edits changed nothing, a run that merely copied its
    // input would pass as well.
    ASSERT_NE(expected, readFile(save));

    // Taken once out.rxdata exists, so it covers just the runs that write to standard output.
    const auto folder = folderState(dir.path());
    for (const std::string& input : {std::string("file"), std::string("-")}) {
        SCOPED_TRACE(input);
        // The first turn reads the named file and the second reads "-"; both must give the bytes
        // that -o wrote to a file.
        std::vector<std::string> args = {"set", input == "-" ? input : save.string(), "-o", "-"};
        args.insert(args.end(), edits.begin(), edits.end());
        const CliRun run = runWithInput(args, asText(readFile(save)));
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.out, asText(expected));
        // One value for each of the four edits. The line goes to standard error because standard
        // output carries the save.
        EXPECT_TRUE(run.err.starts_with("quarlo-cli: wrote standard output: 4 values changed (")) << run.err;
        // no backup, no temporary file, the input as it was
        EXPECT_EQ(folderState(dir.path()), folder);
    }
    // a stdin save written to a file takes that file's backup rule
    std::vector<std::string> args = {"set", "-", "-o", dir.file("out.rxdata").string(), "-q"};
    args.insert(args.end(), edits.begin(), edits.end());
    const CliRun run = runWithInput(args, asText(readFile(save)));
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readFile(dir.file("out.rxdata")), expected);
    // out.rxdata already held the result of the first set, so the backup of the old content equals
    // the new content.
    EXPECT_EQ(readFile(dir.file("out.rxbak")), expected);
}

TEST(StandardOutput, AFailedWriteIsAnError)
{
    const std::string save = asText(readFile(fixturePath("xp_basic.rxdata")));
    // The write fails at the first byte, part of the way through, and one byte short of the size
    // of the save that was read.
    for (const size_t room : {size_t{0}, size_t{4096}, save.size() - 1}) {
        SCOPED_TRACE(room);
        FailingBuffer buffer(room);
        std::ostream out(&buffer);
        const CliRun run = runWith({"set", "-", "-o", "-", "gold=5"}, save, out);
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.err.starts_with("quarlo-cli: Cannot write the save to standard output")) << run.err;
        // A success line starts with "wrote", so it must not appear beside the error.
        EXPECT_EQ(run.err.find("wrote"), std::string::npos) << run.err;
    }
}

TEST(StandardStreams, NotFromOrToATerminal)
{
    const std::string save = asText(readFile(fixturePath("xp_basic.rxdata")));
    const fs::path file = fixturePath("xp_basic.rxdata");
    struct Case {
        std::vector<std::string> args;
        Terminal terminal;
        const char* message;
    };
    // The second case reads a named file, which shows that the refusal for output does not depend
    // on where the save comes from.
    const Case cases[] = {
        {{"set", "-", "-o", "-", "gold=5"}, Terminal::Out, "standard output is a terminal"},
        {{"set", file.string(), "-o", "-", "gold=5"}, Terminal::Out, "standard output is a terminal"},
        {{"show", "-"}, Terminal::In, "standard input is a terminal"},
        {{"set", "-", "-o", "-", "gold=5"}, Terminal::In, "standard input is a terminal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A readable save is supplied in each case, so the terminal flag is the only ground for
        // refusal.
        const CliRun refused = runWithInput(c.args, save, c.terminal);
        EXPECT_EQ(refused.code, 2);
        EXPECT_EQ(refused.out, "");
        EXPECT_NE(refused.err.find(c.message), std::string::npos) << refused.err;
    }
    // a file named is read as ever, and text goes to a terminal
    EXPECT_EQ(runWithInput({"get", file.string(), "Game_Party.@gold"}, "", Terminal::In).out, "Game_Party.@gold = 100\n");
    // a dry run writes no save there
    const CliRun dry = runWithInput({"set", "-", "-o", "-", "--dry-run", "gold=5"}, save, Terminal::Out);
    EXPECT_EQ(dry.code, 0) << dry.err;
    EXPECT_EQ(dry.out, "Game_Party.@gold: 100 -> 5\n");
}

TEST(DryRun, TellsEachChangeAndWritesNothing)
{
    TempDir dir;
    const fs::path save = copyFixture(dir, "xp_basic.rxdata");
    // Compared again at the very end, so one check covers all the runs in between, the refused one
    // included.
    const auto folder = folderState(dir.path());
    const std::vector<std::string> edits = {"gold=5000", "item:25=9", "stat:exp=3483", "switch:1=on",
                                            "Game_Actors.@data[1].@name=\"Al \\\"B\\\"\""};

    std::vector<std::string> args = {"set", save.string(), "--dry-run"};
    args.insert(args.end(), edits.begin(), edits.end());
    const CliRun text = runCli(args);
    ASSERT_EQ(text.code, 0) << text.err;
    EXPECT_EQ(text.err, "");
    // Five edits give six lines, because stat:exp=3483 also raises the level from 12 to 13. The
    // lines don't follow the order of the arguments: gold is given first but comes after the
    // switch and the actor.
    EXPECT_EQ(text.out, "Game_Switches.@data[1]: nil -> true\n"
                        "Game_Actors.@data[1].@name: \"Corvin\" -> \"Al \\\"B\\\"\"\n"
                        "Game_Actors.@data[1].@level: 12 -> 13\n"
                        "Game_Actors.@data[1].@exp: 2749 -> 3483\n"
                        "Game_Party.@gold: 100 -> 5000\n"
                        "Game_Party.@items{25}: (none) -> 9\n");

    args.push_back("--json");
    const CliRun asJson = runCli(args);
    ASSERT_EQ(asJson.code, 0) << asJson.err;
    const json changes = json::parse(asJson.out);
    ASSERT_EQ(changes.size(), 6u);
    EXPECT_EQ(changes[0], json({{"path", "Game_Switches.@data[1]"}, {"old", "nil"}, {"new", "true"}}));
    // A key the hash lacks has a JSON null as its old value, while a stored nil is the string
    // "nil", as in the first change.
    EXPECT_EQ(changes[5], json({{"path", "Game_Party.@items{25}"}, {"old", nullptr}, {"new", "9"}}));

    // what a real set would refuse, a dry run refuses too, with nothing on standard output
    const CliRun refused = runCli({"set", save.string(), "--dry-run", "gold=5", "armor:99=1"});
    // gold=5 alone would be accepted; one bad edit refuses the whole command, and no line for the
    // good one is printed.
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("\"armor:99=1\""), std::string::npos) << refused.err;
    // nothing to write needs no place to write to
    EXPECT_EQ(runWithInput({"set", "-", "--dry-run", "gold=5"}, asText(readFile(save))).code, 0);
    EXPECT_EQ(runCli({"set", save.string(), "--dry-run", "gold=100"}).out, "");

    EXPECT_EQ(folderState(dir.path()), folder);
}

TEST(Set, TheLineAboutTheWriteAndQuiet)
{
    TempDir dir;
    const fs::path save = copyFixture(dir, "xp_basic.rxdata");
    // switch 2 is on already: no change to tell
    const CliRun many =
        runCli({"set", save.string(), "gold=1", "gold=2", "switch:1=on", "switch:2=on", "switch:4=on", "variable:8=-5"});
    ASSERT_EQ(many.code, 0) << many.err;
    EXPECT_EQ(many.out, "");
    // The two gold edits count as one change and switch 2 as none, which makes four: switches 1
    // and 4, variable 8 and gold. The line spells out three and sums up the rest as "1 more".
    EXPECT_EQ(many.err, "quarlo-cli: wrote " + save.string() +
                            ": 4 values changed (Game_Switches.@data[1]: nil -> true; Game_Switches.@data[4]: nil -> true; "
                            "Game_Variables.@data[8]: nil -> -5; 1 more).\n");

    // Gold is 2 since the run before, so no value differs, yet the save is still reported as
    // written.
    const CliRun same = runCli({"set", save.string(), "gold=2"});
    EXPECT_EQ(same.err, "quarlo-cli: wrote " + save.string() + ": no value changed.\n");

    for (const char* quiet : {"--quiet", "-q"}) {
        const CliRun run = runCli({"set", save.string(), quiet, "gold=3"});
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, "");
    }
    // Shows that the quiet option silences the line and not the write.
    EXPECT_TRUE(valueIs(save, "Game_Party.@gold", "3"));
}

TEST(Version, FromTheProjectsNumber)
{
    const CliRun run = runCli({"--version"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, std::string("quarlo-cli ") + QUARLO_VERSION + "\n");
    // An extra argument after --version is wrong usage.
    EXPECT_EQ(runCli({"--version", "x"}).code, 2);
}

} // namespace
