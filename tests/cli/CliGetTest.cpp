#include "CliTestSupport.h"
#include "Oracle.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace quarlo;
using namespace quarlo::cli;
using namespace quarlo::test;

TEST(Get, PrintsEachValueByItsPath)
{
    const std::string save = fixturePath("xp_basic.rxdata").string();
    const CliRun text = runCli({"get", save, "Game_Party.@gold", "Game_Actors.@data[1].@name", "Game_Party.@items", "#0",
                                "Game_System.@map_interpreter.@main", "Game_Party.@actors[0]"});
    ASSERT_EQ(text.code, 0) << text.err;
    EXPECT_EQ(text.out, "Game_Party.@gold = 100\n"
                        "Game_Actors.@data[1].@name = \"Corvin\"\n"
                        "Game_Party.@items : Hash(3)\n"
                        "#0 : Array(3)\n"
                        "Game_System.@map_interpreter.@main = true\n"
                        "Game_Party.@actors[0] : Game_Actor\n");

    const CliRun json = runCli({"get", save, "--json", "Game_Party.@gold", "Game_Actors.@data[1].@name", "#0"});
    ASSERT_EQ(json.code, 0) << json.err;
    const nlohmann::json values = nlohmann::json::parse(json.out);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], (nlohmann::json{{"path", "Game_Party.@gold"}, {"type", "Fixnum"}, {"value", 100}}));
    EXPECT_EQ(values[1]["value"], "Corvin");
    EXPECT_EQ(values[2]["type"], "Array");
}

// Nothing is printed unless every path leads somewhere; a path that cannot be read at all is a
// usage error, found before the save is opened.
TEST(Get, RefusalsSayWhyAndPrintNothing)
{
    const std::string save = fixturePath("xp_basic.rxdata").string();
    const struct {
        std::vector<std::string> args;
        int code;
        const char* said;
    } cases[] = {
        {{"get", save, "Game_Party.@gold", "Game_Party.@gold.@x"}, 1, "\"Game_Party.@gold.@x\" leads nowhere"},
        {{"get", save, "Game_Party.gold"}, 2, "\"Game_Party.gold\" is no path: at character 12"},
        {{"get", save}, 2, "no path given"},
        {{"get", "missing.rxdata", "Game_Party.@gold"}, 1, "missing.rxdata"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    }
}
