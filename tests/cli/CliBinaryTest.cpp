#include "MiniSave.h"
#include "Oracle.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <string>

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

// The built program, standard error folded into the output.
Result runProgram(const std::string& arguments)
{
    Result result;
    FILE* pipe = ::popen((quoted(QUARLO_CLI) + " " + arguments + " 2>&1").c_str(), "r");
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

} // namespace
