#pragma once

#include "QuarloError.h"
#include "SavePath.h"
#include "SwitchEditor.h"
#include "SystemFlags.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarlo::cli {

enum ExitCode : int { ExitOk = 0, ExitDataError = 1, ExitUsage = 2 };
// diff exits 1 when the saves differ, so any error there is 2, as with diff(1)
inline constexpr int ExitDiffTrouble = 2;

// The exit code a run ends with for an error of this kind: a command line that cannot be run is
// a usage error, everything else an error in the data or the files.
constexpr ExitCode exitCodeFor(ErrorKind kind)
{
    return kind == ErrorKind::Usage ? ExitUsage : ExitDataError;
}

enum class EditKind { Gold, Inventory, Skill, Stat, Equip, Switch, Variable, Flag, ResetSaves, Path };

// One EDIT argument, checked for syntax and for the limits that do not depend on the save.
struct Edit {
    EditKind kind = EditKind::Gold;
    std::string text;     // the argument as given, for messages
    int target = 0;       // inventory kind, statistic row, equipment slot or nothing
    int64_t id = 0;       // item, skill or equipment id; switch or variable number
    int64_t value = 0;    // gold, amount, statistic or variable
    SwitchValue switchValue = SwitchValue::None;
    SystemFlag flag = SystemFlag::SaveDisabled;
    bool flagValue = false;
    PathEdit path; // Path: where, and what to write there
};

// The edit, or the usage error explaining what is wrong with it.
Result<Edit> parseEdit(std::string_view text);

// Statistic row (1..9) of a name such as "hp" or "str_plus", ignoring case; nothing when the
// name is unknown. Level (row 0) is never returned: it follows the experience.
std::optional<int> statRowOf(std::string_view name);

enum class Command { Help, Version, Show, Set, Names, Get, Tree, Diff };

// A save or output named this is standard input or standard output.
inline constexpr std::string_view StandardStream = "-";

struct Options {
    Command command = Command::Help;
    std::string helpTopic;   // "" or a command's name for Command::Help
    std::string save;
    std::string other;       // diff: the second save
    std::string gameDir;     // names: the game folder
    std::string settings;    // empty: the built-in defaults
    std::optional<std::string> output;
    bool noBackup = false;   // set: the old file is not copied to its backup
    bool dryRun = false;     // set: check and tell the changes, write nothing
    bool quiet = false;      // set: no line on standard error about what changed
    std::optional<int64_t> actor; // set: the actor id the statistic, equipment and skill edits go to
    bool json = false;
    std::vector<Edit> edits;
    std::vector<SavePath> paths; // get: the values asked for; tree: where it starts, if given
    std::optional<int> depth;    // tree: how many levels below the start
};

// Parses the arguments after the program name; what cannot be run fails as Usage. Every edit is
// checked before anything is opened.
Result<Options> parseArguments(const std::vector<std::string>& args);

std::string usageText();
std::string showHelpText();
std::string setHelpText();
std::string namesHelpText();
std::string getHelpText();
std::string treeHelpText();
std::string diffHelpText();

} // namespace quarlo::cli
