/*
 * Runs the built programs as real processes and checks their exit codes, their output and the
 * files they leave. Processes start in one of two ways: through a shell with both output streams
 * folded together, which also lets several run at once, or through posix_spawn with separate
 * streams and a chosen input, output and environment. Saves are copies of a fixture in a temporary
 * folder, and results are judged by comparing bytes or by the lines runOracle reads from the file.
 * The later tests make programs compete for one save, or hold its lock themselves.
 */
#include "MiniSave.h"
#include "Oracle.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

using namespace quarlo::test;

namespace {

// The code stays -1 if the pipe could not be opened or the command did not exit normally.
struct Result {
    int code = -1;
    std::string out;
};

// Makes one shell word. A single quote cannot be escaped inside single quotes, so the quoting is
// closed, an escaped quote added and the quoting opened again: a'b becomes 'a'\''b'.
std::string quoted(const std::string& s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Returns while the program is still running. The arguments are shell text and are passed on as
// they are, so callers quote the paths in them; the stream must go to finish, which closes it.
FILE* startProgram(const std::string& arguments)
{
    return ::popen((quoted(QUARLO_CLI) + " " + arguments + " 2>&1").c_str(), "r");
}

// Reads to the end before closing. pclose waits for the command, and a program blocked on a full
// pipe that nobody reads would never end.
Result finish(FILE* pipe)
{
    Result result;
    if (!pipe)
        return result;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.out.append(buffer, n);
    const int status = ::pclose(pipe);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The built program, standard error folded into the output.
Result runProgram(const std::string& arguments)
{
    return finish(startProgram(arguments));
}

// Runs the program once for each argument list, all at the same time.
std::vector<Result> runTogether(const std::vector<std::string>& arguments)
{
    std::vector<FILE*> pipes;
    for (const std::string& a : arguments)
        pipes.push_back(startProgram(a));
    // Collected only after every program has been started, or they would run one after another.
    // Results keep the order of the arguments, whichever program ends first.
    std::vector<Result> results;
    for (FILE* pipe : pipes)
        results.push_back(finish(pipe));
    return results;
}

// Compares whole lines, so a value of 5 is not found in a line that ends in 55.
bool holds(const OracleResult& oracle, const std::string& line)
{
    return std::find(oracle.lines.begin(), oracle.lines.end(), line) != oracle.lines.end();
}

struct Spawned {
    int code = -1; // -1: did not exit normally (a signal)
    std::string out;
    std::string err;
};

// The caller keeps ownership of outFd: spawnProgram duplicates it for the child and does not close
// it.
struct SpawnSetup {
    std::string input = "/dev/null"; // standard input
    int outFd = -1;                  // standard output; -1: captured
    std::vector<std::string> unset;  // environment variables taken away
};

SpawnSetup readingFrom(const std::string& input)
{
    SpawnSetup setup;
    setup.input = input;
    return setup;
}

SpawnSetup writingTo(int fd)
{
    SpawnSetup setup;
    setup.outFd = fd;
    return setup;
}

// Runs program with the default action for every signal (SIGPIPE included), as a shell does.
Spawned spawnProgram(const std::string& program, const std::vector<std::string>& args, const SpawnSetup& setup = {})
{
    // The output is captured in files here, so the child can be waited for without draining pipes
    // meanwhile. The folder has to last until both files are read back.
    const TempDir dir;
    const std::string outFile = dir.file("out").string();
    const std::string errFile = dir.file("err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, setup.input.c_str(), O_RDONLY, 0);
    if (setup.outFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, setup.outFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all;
    sigfillset(&all);
    sigset_t none;
    sigemptyset(&none);
    // Ignored signals and the signal mask are both inherited through exec. With SIGPIPE ignored by
    // whatever started the tests, a program that relies on that would pass here and die in a
    // shell.
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    // The two signal sets have no effect unless their flags are set.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // The whole name up to the equals sign is compared, so taking away DISPLAY leaves
        // WAYLAND_DISPLAY in place.
        const std::string name = entry.substr(0, entry.find('='));
        if (std::find(setup.unset.begin(), setup.unset.end(), name) == setup.unset.end())
            environment.push_back(entry);
    }
    // Pointers are taken only once the vector of strings is complete, because growing it could
    // move the strings and leave the pointers dangling. The same holds for argv below; both arrays
    // must end with a null pointer.
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    Spawned result;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // A program that could not be started gives code -1 and no output.
    if (spawned != 0)
        return result;
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const std::vector<uint8_t> out = readFile(outFile);
    const std::vector<uint8_t> err = readFile(errFile);
    result.out.assign(out.begin(), out.end());
    result.err.assign(err.begin(), err.end());
    return result;
}

TEST(Binary, ExitCodesAndOutput)
{
    TempDir dir;
    const auto save = dir.file("game.rxdata");
    writeFile(save, readFile(fixturePath("xp_basic.rxdata")));
    const auto original = readFile(save);

    struct Case {
        std::string arguments;
        int code;
        const char* output;
    };
    // Code 2 stands for a command line that is wrong in itself, such as gold one above its limit
    // of 9999999; code 1 for a failure that shows only with the files at hand, such as a save that
    // does not exist.
    const Case cases[] = {
        {"--help", 0, "Usage: quarlo-cli COMMAND"},
        {"set --help", 0, "str_plus, atk_plus"},
        {"", 2, "no command"},
        {"show", 2, "no save file"},
        {"names", 2, "no game folder"},
        {"set " + quoted(save.string()) + " gold=10000000", 2, "0 to 9999999"},
        {"show " + quoted(dir.file("none.rxdata").string()), 1, "none.rxdata"},
        {"set " + quoted(save.string()) + " armor:99=1", 1, "no name"},
        {"show " + quoted(save.string()) + " --json", 0, "\"PosGold\": "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Result r = runProgram(c.arguments);
        EXPECT_EQ(r.code, c.code) << r.out;
        EXPECT_NE(r.out.find(c.output), std::string::npos) << r.out;
    }
    // Neither the refused edits nor the show commands may have touched the save.
    EXPECT_EQ(readFile(save), original);

    const Result set = runProgram("set " + quoted(save.string()) + " gold=12345");
    EXPECT_EQ(set.code, 0) << set.out;
    // standard error is folded in: the one line about the write
    EXPECT_EQ(set.out, "quarlo-cli: wrote " + save.string() + ": 1 value changed (Game_Party.@gold: 100 -> 12345).\n");
    const OracleResult oracle = runOracle(save);
    ASSERT_TRUE(oracle.ok);
    EXPECT_NE(std::find(oracle.lines.begin(), oracle.lines.end(), "dump[8].@gold = 12345"), oracle.lines.end());
    // The backup holds the bytes from before the edit, under the save's name with the ending
    // changed to .rxbak.
    EXPECT_EQ(readFile(dir.file("game.rxbak")), original);
}

TEST(Binary, StandardStreams)
{
    TempDir dir;
    const auto save = dir.file("game.rxdata");
    writeFile(save, readFile(fixturePath("xp_basic.rxdata")));
    const auto original = readFile(save);

    const Spawned got = spawnProgram(QUARLO_CLI, {"get", "-", "Game_Party.@gold"}, readingFrom(save.string()));
    EXPECT_EQ(got.code, 0) << got.err;
    EXPECT_EQ(got.out, "Game_Party.@gold = 100\n");

    // -o - writes what -o FILE writes, and only that
    const Spawned toFile = spawnProgram(QUARLO_CLI, {"set", save.string(), "-o", dir.file("out.rxdata").string(), "gold=777"});
    ASSERT_EQ(toFile.code, 0) << toFile.err;
    // The same edit of the same bytes as above, so the two outputs can be compared byte for byte.
    const Spawned piped = spawnProgram(QUARLO_CLI, {"set", "-", "-o", "-", "gold=777"}, readingFrom(save.string()));
    EXPECT_EQ(piped.code, 0) << piped.err;
    const auto written = readFile(dir.file("out.rxdata"));
    EXPECT_EQ(piped.out, std::string(written.begin(), written.end()));
    // The report goes to standard error, since on standard output it would become part of the
    // save.
    EXPECT_EQ(piped.err, "quarlo-cli: wrote standard output: 1 value changed (Game_Party.@gold: 100 -> 777).\n");

    // a reader that is gone: a failure with its reason, not a success and not a death by SIGPIPE
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    // The reading end is closed before the start, so the child cannot inherit it and keep the pipe
    // alive; its first write then fails.
    const Spawned closed = spawnProgram(QUARLO_CLI, {"set", save.string(), "-o", "-", "gold=5"}, writingTo(fds[1]));
    ::close(fds[1]);
    // Death by SIGPIPE would show as -1, so 1 means that the program saw the failed write and
    // ended by itself.
    EXPECT_EQ(closed.code, 1);
    EXPECT_NE(closed.err.find("Cannot write the save to standard output: Broken pipe."), std::string::npos) << closed.err;
    EXPECT_EQ(closed.err.find("wrote"), std::string::npos) << closed.err;
    // the same for what show prints
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    const Spawned shown = spawnProgram(QUARLO_CLI, {"show", save.string()}, writingTo(fds[1]));
    ::close(fds[1]);
    EXPECT_EQ(shown.code, 1);

    // a terminal gets no save bytes
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    // The other side of a pseudoterminal can be opened only after it has been granted and
    // unlocked. O_NOCTTY keeps it from becoming the controlling terminal of the test process.
    ASSERT_EQ(::grantpt(terminal), 0);
    ASSERT_EQ(::unlockpt(terminal), 0);
    const int side = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY);
    ASSERT_GE(side, 0);
    const Spawned onTerminal = spawnProgram(QUARLO_CLI, {"set", save.string(), "-o", "-", "gold=5"}, writingTo(side));
    ::close(side);
    EXPECT_EQ(onTerminal.code, 2);
    EXPECT_NE(onTerminal.err.find("standard output is a terminal"), std::string::npos) << onTerminal.err;
    // nor is a save waited for from one
    const Spawned fromTerminal = spawnProgram(QUARLO_CLI, {"show", "-"}, readingFrom(::ptsname(terminal)));
    EXPECT_EQ(fromTerminal.code, 2);
    EXPECT_NE(fromTerminal.err.find("standard input is a terminal"), std::string::npos) << fromTerminal.err;
    ::fcntl(terminal, F_SETFL, O_NONBLOCK);
    char shownOnTerminal[64];
    // With the terminal set to non-blocking, a read that finds nothing returns at once with 0 or
    // -1. A single byte written to the terminal by either run would make the result positive.
    EXPECT_LE(::read(terminal, shownOnTerminal, sizeof shownOnTerminal), 0);
    ::close(terminal);

    // The edits above went to another file, to standard output or nowhere, so the save is
    // unchanged and no backup was made.
    EXPECT_EQ(readFile(save), original);
    EXPECT_FALSE(std::filesystem::exists(dir.file("game.rxbak")));
}

TEST(Binary, Versions)
{
    const Spawned cli = spawnProgram(QUARLO_CLI, {"--version"});
    EXPECT_EQ(cli.code, 0);
    EXPECT_EQ(cli.out, std::string("quarlo-cli ") + QUARLO_VERSION + "\n");
}

#ifdef QUARLO_WINDOW
// The window's command line is read before anything needs a display.
TEST(Binary, WindowCommandLine)
{
    SpawnSetup noDisplay;
    // With these gone a Qt window has no display to connect to, so a run that tried to open one
    // before reading its arguments would fail instead of giving the expected code.
    noDisplay.unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {{"--version"}, 0, std::string("quarlo ") + QUARLO_VERSION + "\n", ""},
        {{"-v"}, 0, std::string("quarlo ") + QUARLO_VERSION + "\n", ""},
        {{"--help"}, 0, "Usage: quarlo [options] [FILE]\n", ""},
        {{"-h", "save.rxdata"}, 0, "Usage: quarlo [options] [FILE]\n", ""},
        {{"--bogus"}, 2, "", "quarlo: Unknown option 'bogus'.\n"},
        {{"save.rxdata", "--bogus=1"}, 2, "", "quarlo: Unknown option 'bogus'.\n"},
        {{"-style"}, 2, "", "quarlo: Missing value after '-style'.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        const Spawned run = spawnProgram(QUARLO_WINDOW, c.args, noDisplay);
        EXPECT_EQ(run.code, c.code) << run.err;
        // Only the beginning is compared, as the help goes on after its usage line.
        EXPECT_TRUE(run.out.starts_with(c.out)) << run.out;
        EXPECT_TRUE(run.err.starts_with(c.err)) << run.err;
    }
    const Spawned help = spawnProgram(QUARLO_WINDOW, {"--help"}, noDisplay);
    EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
    // Qt's own options, such as -platform, are to stay out of the help.
    EXPECT_EQ(help.out.find("platform"), std::string::npos) << help.out;
}
#endif

// Where the competing runs write: all to the save by its name, to the save by its name and through
// a symbolic link in turn, or all from the save to one other file.
enum class Target { InPlace, ByNameAndThroughALink, OneOutput };

struct WritersCase {
    const char* name;
    int runs;
    Target target;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const WritersCase& c, std::ostream* os)
{
    *os << c.name;
}

class Writers : public ::testing::TestWithParam<WritersCase> {};

// Several programs save one file at once. They take turns: each run either lands its edit or
// fails, naming the file, without writing; an edit reported done is never lost to a later
// save, and the file and its backup stay whole saves.
TEST_P(Writers, TakeTurnsAndLoseNoEditReportedDone)
{
    const WritersCase& c = GetParam();
    TempDir dir;
    const auto save = dir.file("game.rxdata");
    writeFile(save, readFile(fixturePath("xp_basic.rxdata")));
    // The target is relative and is resolved from the link's own folder, so it means the save
    // beside it.
    std::filesystem::create_symlink("game.rxdata", dir.file("link.rxdata"));
    const auto out = dir.file("out.rxdata");
    // The output exists beforehand, so even the first run has a file to replace.
    if (c.target == Target::OneOutput)
        writeFile(out, readFile(save));

    std::vector<std::string> arguments;
    for (int k = 1; k <= c.runs; ++k) {
        // Odd runs take the link: of six, runs 1, 3 and 5 go through it and 2, 4 and 6 use the
        // name. A lock tied to the path as typed would not make the two groups wait for each
        // other.
        const bool viaLink = c.target == Target::ByNameAndThroughALink && k % 2 == 1;
        std::string a = "set " + quoted((viaLink ? dir.file("link.rxdata") : save).string());
        if (c.target == Target::OneOutput)
            a += " -o " + quoted(out.string());
        // Each run sets a variable of its own to a value of its own, such as variable 3 to 1003,
        // so the final file shows whose edits landed.
        arguments.push_back(a + " variable:" + std::to_string(k) + "=" + std::to_string(1000 + k));
    }
    const std::vector<Result> results = runTogether(arguments);

    const auto written = c.target == Target::OneOutput ? out : save;
    const OracleResult oracle = runOracle(written);
    ASSERT_TRUE(oracle.ok) << oracle.lines.front();
    int landed = 0;
    int done = 0;
    for (int k = 1; k <= c.runs; ++k) {
        const Result& r = results[static_cast<size_t>(k - 1)];
        SCOPED_TRACE(arguments[static_cast<size_t>(k - 1)] + ": " + r.out);
        const bool holdsIt = holds(oracle, "dump[4].@data[" + std::to_string(k) + "] = " + std::to_string(1000 + k));
        landed += holdsIt ? 1 : 0;
        if (r.code == 0) {
            ++done;
            EXPECT_TRUE(r.out.starts_with("quarlo-cli: wrote ")) << r.out;
            // every run to -o writes a whole image of its own: only the last stays
            if (c.target != Target::OneOutput) {
                EXPECT_TRUE(holdsIt);
            }
            continue;
        }
        EXPECT_EQ(r.code, 1);
        EXPECT_FALSE(holdsIt);
        // A run may fail for two reasons only: the save changed after it was read, or the wait for
        // the other program took too long.
        const bool refused = r.out.find(".rxdata\" was changed by another program") != std::string::npos ||
                             r.out.find("\": it is being saved by another program") != std::string::npos;
        EXPECT_TRUE(refused);
        // Leaving out the backup would not help against another writer, so the message must not
        // suggest it.
        EXPECT_EQ(r.out.find("--no-backup"), std::string::npos);
    }
    EXPECT_GE(done, 1);
    if (c.target == Target::OneOutput) {
        EXPECT_EQ(done, c.runs) << "a run to -o waits its turn and replaces what it finds";
        // Each run starts from the untouched save and replaces the whole output, so with ten runs
        // all ten report success and only the last one's variable is left.
        EXPECT_EQ(landed, 1);
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        // Matches working files with this text anywhere in their name, including a lock file such
        // as .game.rxdata.quarlo-lock.
        EXPECT_EQ(name.find("quarlo-"), std::string::npos) << name << " was left behind";
        if (name.ends_with(".rxbak")) {
            const OracleResult backup = runOracle(entry.path());
            EXPECT_TRUE(backup.ok) << name << ": " << backup.lines.front();
        }
    }
}

const WritersCase WritersCases[] = {
    {"TwoInPlace", 2, Target::InPlace},
    {"TenInPlace", 10, Target::InPlace},
    {"ByNameAndThroughALink", 6, Target::ByNameAndThroughALink},
    {"TenToOneOutput", 10, Target::OneOutput},
};

// GoogleTest builds the test names from these, which is why they are unique and have no spaces.
INSTANTIATE_TEST_SUITE_P(Binary, Writers, ::testing::ValuesIn(WritersCases),
                         [](const auto& test) { return test.param.name; });

// The lock a save takes, held here as another program would: a save waits for it, and gives
// up after a while, writing nothing, rather than hang.
TEST(Binary, ASaveWaitsForAnotherAndThenGivesUp)
{
    TempDir dir;
    const auto save = dir.file("game.rxdata");
    writeFile(save, readFile(fixturePath("xp_basic.rxdata")));
    const auto original = readFile(save);
    // The lock works only if this is the very file the program locks: beside the save, named after
    // it with a leading dot.
    const auto lockFile = dir.file(".game.rxdata.quarlo-lock");
    // An flock lasts until every descriptor of the same open file is closed. Without O_CLOEXEC the
    // started program would inherit one and keep the lock alive after the close here.
    const int lock = ::open(lockFile.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    FILE* waiting = startProgram("set " + quoted(save.string()) + " gold=5");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Half a second on, the program must still be waiting, with nothing written.
    EXPECT_EQ(readFile(save), original);
    ::close(lock);
    // Closing the descriptor released the lock, so the waiting run can now finish its save.
    const Result waited = finish(waiting);
    EXPECT_EQ(waited.code, 0) << waited.out;
    EXPECT_TRUE(holds(runOracle(save), "dump[8].@gold = 5"));
    EXPECT_FALSE(std::filesystem::exists(lockFile));

    const auto saved = readFile(save);
    // The finished save removed the lock file, so it is created anew.
    const int again = ::open(lockFile.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(again, 0);
    ASSERT_EQ(::flock(again, LOCK_EX), 0);
    // The lock is held until this call returns, so the program can end only by giving up.
    const Result gaveUp = runProgram("set " + quoted(save.string()) + " gold=6");
    ::close(again);
    EXPECT_EQ(gaveUp.code, 1);
    EXPECT_NE(gaveUp.out.find("game.rxdata\": it is being saved by another program. Nothing was written."),
              std::string::npos)
        << gaveUp.out;
    EXPECT_EQ(gaveUp.out.find("--no-backup"), std::string::npos);
    EXPECT_EQ(readFile(save), saved);
}

} // namespace
