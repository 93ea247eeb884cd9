#include "MiniSave.h"
#include "Oracle.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace quarlo::test;

namespace {

struct Result {
    int code = -1;
    std::string out;
};

std::string quoted(const std::string& s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

FILE* startProgram(const std::string& arguments)
{
    return ::popen((quoted(QUARLO_CLI) + " " + arguments + " 2>&1").c_str(), "r");
}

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
    std::vector<Result> results;
    for (FILE* pipe : pipes)
        results.push_back(finish(pipe));
    return results;
}

bool holds(const OracleResult& oracle, const std::string& line)
{
    return std::find(oracle.lines.begin(), oracle.lines.end(), line) != oracle.lines.end();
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
    EXPECT_EQ(readFile(save), original);

    const Result set = runProgram("set " + quoted(save.string()) + " gold=12345");
    EXPECT_EQ(set.code, 0) << set.out;
    EXPECT_EQ(set.out, "");
    const OracleResult oracle = runOracle(save);
    ASSERT_TRUE(oracle.ok);
    EXPECT_NE(std::find(oracle.lines.begin(), oracle.lines.end(), "dump[8].@gold = 12345"), oracle.lines.end());
    EXPECT_EQ(readFile(dir.file("game.rxbak")), original);
}

enum class Target { InPlace, ByNameAndThroughALink, OneOutput };

struct WritersCase {
    const char* name;
    int runs;
    Target target;
};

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
    std::filesystem::create_symlink("game.rxdata", dir.file("link.rxdata"));
    const auto out = dir.file("out.rxdata");
    if (c.target == Target::OneOutput)
        writeFile(out, readFile(save));

    std::vector<std::string> arguments;
    for (int k = 1; k <= c.runs; ++k) {
        const bool viaLink = c.target == Target::ByNameAndThroughALink && k % 2 == 1;
        std::string a = "set " + quoted((viaLink ? dir.file("link.rxdata") : save).string());
        if (c.target == Target::OneOutput)
            a += " -o " + quoted(out.string());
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
            EXPECT_EQ(r.out, "");
            // every run to -o writes a whole image of its own: only the last stays
            if (c.target != Target::OneOutput) {
                EXPECT_TRUE(holdsIt);
            }
            continue;
        }
        EXPECT_EQ(r.code, 1);
        EXPECT_FALSE(holdsIt);
        const bool refused = r.out.find(".rxdata\" was changed by another program") != std::string::npos ||
                             r.out.find("\": it is being saved by another program") != std::string::npos;
        EXPECT_TRUE(refused);
        EXPECT_EQ(r.out.find("--no-backup"), std::string::npos);
    }
    EXPECT_GE(done, 1);
    if (c.target == Target::OneOutput) {
        EXPECT_EQ(done, c.runs) << "a run to -o waits its turn and replaces what it finds";
        EXPECT_EQ(landed, 1);
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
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
    const auto lockFile = dir.file(".game.rxdata.quarlo-lock");
    const int lock = ::open(lockFile.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    FILE* waiting = startProgram("set " + quoted(save.string()) + " gold=5");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(readFile(save), original);
    ::close(lock);
    const Result waited = finish(waiting);
    EXPECT_EQ(waited.code, 0) << waited.out;
    EXPECT_TRUE(holds(runOracle(save), "dump[8].@gold = 5"));
    EXPECT_FALSE(std::filesystem::exists(lockFile));

    const auto saved = readFile(save);
    const int again = ::open(lockFile.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(again, 0);
    ASSERT_EQ(::flock(again, LOCK_EX), 0);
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
