/*
 * Checks the command-line parser on literal text, with no save file set up. parseEdit turns one
 * edit into an Edit, and parseArguments turns a whole argument list into Options that hold such
 * edits. Both hand back a Result, so a test looks either at the fields of the parsed value or at
 * the message and kind of the failure. Tables of cases drive most of the checks, and SCOPED_TRACE
 * names the row that failed.
 */
#include "CliArgs.h"

#include <gtest/gtest.h>

using namespace quarlo;
using namespace quarlo::cli;

namespace {

// One edit text with the fields it must parse to. A negative value on any kind but Variable marks
// a text that must be refused. Fields a form does not use are expected to be 0, and they are
// compared too.
struct EditSyntax {
    const char* text;
    EditKind kind;
    int target;
    int64_t id;
    int64_t value;
};

TEST(parseEdit, ReadsEveryForm)
{
    // The number after the equals sign does not always land in value. "weapon:1073741823=99" gives
    // target 1, the number as id and 99 as value, while "equip:Accessory=88" gives target 4, id 88
    // and value 0. A path edit leaves all three numbers at 0.
    const EditSyntax cases[] = {
        {"gold=0", EditKind::Gold, 0, 0, 0},
        {"GOLD=9999999", EditKind::Gold, 0, 0, 9999999},
        {"Game_Party.@gold=5", EditKind::Path, 0, 0, 0}, // a class name and a step: any value by its path
        {"#2{\"gold=1\"}=true", EditKind::Path, 0, 0, 0},
        {"armor:7=0", EditKind::Inventory, 0, 7, 0},
        {"weapon:1073741823=99", EditKind::Inventory, 1, 1073741823, 99}, // the game's largest Fixnum
        {"item:25=1", EditKind::Inventory, 2, 25, 1},
        {"skill+131", EditKind::Skill, 0, 131, 0},
        {"skill+1073741823", EditKind::Skill, 0, 1073741823, 0},
        {"stat:exp=3483", EditKind::Stat, 1, 0, 3483},
        {"stat:exp=1073741823", EditKind::Stat, 1, 0, 1073741823},
        {"stat:HP=1", EditKind::Stat, 2, 0, 1},
        {"stat:sp=5", EditKind::Stat, 3, 0, 5},
        {"stat:mp=5", EditKind::Stat, 3, 0, 5},
        {"stat:maxsp_plus=5", EditKind::Stat, 5, 0, 5},
        {"stat:atk_plus=5", EditKind::Stat, 6, 0, 5},
        {"stat:Dextery_Plus=5", EditKind::Stat, 0, 0, -1}, // the caption's spelling is not a name
        {"stat:def_plus=5", EditKind::Stat, 7, 0, 5},
        {"stat:spirit_plus=5", EditKind::Stat, 9, 0, 5},
        {"equip:weapon=0", EditKind::Equip, 0, 0, 0},
        {"equip:Accessory=88", EditKind::Equip, 4, 88, 0},
        {"equip:shield=1073741823", EditKind::Equip, 1, 1073741823, 0},
        {"switch:1=on", EditKind::Switch, 0, 1, 0},
        {"switch:0=on", EditKind::Switch, 0, 0, 0}, // element 0 is listed and can be set
        {"variable:1=-1073741824", EditKind::Variable, 0, 1, -1073741824},
        {"Variable:4999=1073741823", EditKind::Variable, 0, 4999, 1073741823},
        {"variable:0=-0", EditKind::Variable, 0, 0, 0},
        {"flag:encounter=off", EditKind::Flag, 0, 0, 0},
        {"reset-saves", EditKind::ResetSaves, 0, 0, 0},
    };
    for (const EditSyntax& c : cases) {
        SCOPED_TRACE(c.text);
        const Result<Edit> parsed = parseEdit(c.text);
        // Variable is left out of the refusal marker because its values may really be negative:
        // "variable:1=-1073741824" has to parse, while the -1 in the "stat:Dextery_Plus=5" row
        // only says that the text is refused.
        if (c.kind != EditKind::Variable && c.value < 0) {
            EXPECT_FALSE(parsed.ok());
            continue;
        }
        // An assertion rather than an expectation, since the lines below read the parsed edit and
        // a failure has none.
        ASSERT_TRUE(parsed.ok()) << parsed.message();
        EXPECT_EQ(parsed->kind, c.kind);
        EXPECT_EQ(parsed->target, c.target);
        EXPECT_EQ(parsed->id, c.id);
        EXPECT_EQ(parsed->value, c.value);
    }
    // Switch and flag edits keep their state in fields of their own, so the table rows, which show
    // 0 as their value, cannot check it. "NONE" also shows that the state is read in capitals.
    EXPECT_EQ(parseEdit("switch:3=NONE")->switchValue, SwitchValue::None);
    EXPECT_EQ(parseEdit("switch:3=off")->switchValue, SwitchValue::False);
    // The word is stored as written, not inverted: "on" gives true for MenuDisabled.
    EXPECT_EQ(parseEdit("flag:menu=on")->flag, SystemFlag::MenuDisabled);
    EXPECT_TRUE(parseEdit("flag:menu=on")->flagValue);
}

TEST(parseEdit, RefusesMalformedEdits)
{
    // Several texts lie one step past a limit that ReadsEveryForm accepts: 1073741823 parses as a
    // variable, an id or exp, 1073741824 does not, and -1073741825 is one below the smallest
    // variable value. The twenty-digit gold is too large for 64 bits and must fail instead of
    // wrapping to some other number.
    for (const char* text : {"", "gold", "gold=", "gold=1e3", "gold= 5", "gold=+5", "gold=99999999999999999999",
                             "gold:1=5", "armor=5", "armor:x=5", "armor:-1=5", "armor:2147483648=1", "item:1=",
                             "skill+", "skill+-1", "skill 5", "stat:=5", "stat:level=1", "stat:exp=-1",
                             "equip:weapon=", "equip:ring=1", "switch:1=", "switch:a=on", "switch:-1=on",
                             "flag:battle=on", "flag:save=1", "reset-saves=1", "reset", "variable:1=1073741824",
                             "variable:1=-1073741825", "armor:1073741824=1", "skill+1073741824",
                             "stat:exp=1073741824", "equip:weapon=1073741824", "variable:1=--1", "variable:1=-", "variable:-1=5", "variable:1=1.5",
                             "variable=5"}) {
        SCOPED_TRACE(text);
        const Result<Edit> parsed = parseEdit(text);
        EXPECT_FALSE(parsed.ok());
        // The message has to quote the edit in full, so that a user who gave several can tell
        // which one is meant.
        EXPECT_NE(parsed.message().find(std::string("\"") + text + "\""), std::string::npos) << parsed.message();
    }
}

TEST(parseArguments, UsageErrorsAreFoundBeforeAnythingIsOpened)
{
    // The message is a fragment that must occur in the error, not its whole text.
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // In the row with both "bad" and "stat:luck=1" the message must name the second, so reporting
    // cannot end at the first malformed edit.
    const Case cases[] = {
        {{}, "no command"},
        {{"edit", "a.rxdata"}, "unknown command \"edit\""},
        {{"show"}, "no save file"},
        {{"show", "a.rxdata", "b.rxdata"}, "unexpected \"b.rxdata\""},
        {{"show", "a.rxdata", "-o", "b.rxdata"}, "unknown option \"-o\""},
        {{"set", "a.rxdata", "--json", "gold=1"}, "unknown option \"--json\""},
        {{"show", "a.rxdata", "--no-backup"}, "unknown option \"--no-backup\""},
        {{"set", "a.rxdata"}, "no edit"},
        {{"set", "a.rxdata", "--settings"}, "needs a file"},
        {{"set", "a.rxdata", "--settings=", "gold=1"}, "needs a file"},
        {{"set", "a.rxdata", "-o", "b", "-o", "c", "gold=1"}, "twice"},
        {{"set", "a.rxbak", "gold=1"}, "-o OUT"},
        {{"set", "a.sav", "gold=1"}, "-o OUT"},
        {{"set", "a.rxdata", "gold=1", "bad", "stat:luck=1"}, "\"stat:luck=1\""},
        {{"set", "a.rxdata", "--actor", "x", "stat:hp=1"}, "--actor takes an actor id"},
        {{"set", "a.rxdata", "--actor=-1", "stat:hp=1"}, "--actor takes an actor id"},
        {{"set", "a.rxdata", "--actor", "1", "--actor=2", "stat:hp=1"}, "twice"},
        {{"set", "a.rxdata", "stat:hp=1", "--actor"}, "needs an actor id"},
        {{"show", "a.rxdata", "--actor", "1"}, "unknown option \"--actor\""},
        // standard input is not edited in place; --dry-run and --quiet belong to set
        {{"set", "-", "gold=1"}, "-o OUT (-o - for standard output)"},
        {{"set", "-", "--no-backup", "gold=1"}, "not edited in place"},
        {{"show", "a.rxdata", "--dry-run"}, "unknown option \"--dry-run\""},
        {{"get", "a.rxdata", "--quiet", "#0"}, "unknown option \"--quiet\""},
        {{"--version", "show"}, "--version takes nothing more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const Result<Options> parsed = parseArguments(c.args);
        EXPECT_FALSE(parsed.ok());
        // The exit code follows from the kind of the failure, so a right message with a wrong kind
        // would still fail here.
        EXPECT_EQ(exitCodeFor(parsed.kind()), ExitUsage);
        EXPECT_NE(parsed.message().find(c.message), std::string::npos) << parsed.message();
    }
}

TEST(parseArguments, OptionsMayComeAnywhere)
{
    // Options stand before the save, between the edits and after them, and their values are given
    // both as a separate argument and after an equals sign.
    const Result<Options> parsed =
        parseArguments({"set", "-o", "out.rxdata", "a.RXDATA", "gold=1", "--settings", "x.ini", "--no-backup", "skill+3",
                        "--actor=8"});
    ASSERT_TRUE(parsed.ok()) << parsed.message();
    EXPECT_EQ(parsed->save, "a.RXDATA");
    EXPECT_TRUE(parsed->noBackup);
    EXPECT_EQ(parsed->output, "out.rxdata");
    EXPECT_EQ(parsed->settings, "x.ini");
    // Only "gold=1" and "skill+3" count as edits; "x.ini", which follows --settings, must not be
    // taken for one.
    EXPECT_EQ(parsed->edits.size(), 2u);
    EXPECT_EQ(parsed->actor, 8);

    // a backup can be edited when the target is named
    EXPECT_TRUE(parseArguments({"set", "a.rvbak", "-o", "a.rvdata", "gold=1"}).ok());
    // a dry run writes nowhere, so any input will do
    for (const char* save : {"-", "a.sav"}) {
        // Without --dry-run both inputs are refused for want of -o, as the table of usage errors
        // shows.
        const Result<Options> dry = parseArguments({"set", save, "gold=1", "--dry-run", "--json"});
        ASSERT_TRUE(dry.ok()) << dry.message();
        EXPECT_TRUE(dry->dryRun && dry->json);
    }
    EXPECT_EQ(parseArguments({"set", "-", "-o", "-", "-q", "gold=1"})->output, "-");
    // Help wins over what would otherwise be usage errors: "show" has no save here and "set x" has
    // no edit.
    for (const auto& help : {std::vector<std::string>{"--help"}, {"show", "--help"}, {"set", "x", "-h"}, {"help", "set"}})
        EXPECT_EQ(parseArguments(help)->command, Command::Help);
}

} // namespace
