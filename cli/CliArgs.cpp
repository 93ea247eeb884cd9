/*
 * Turns the words after the program name into one Options value, or into a usage error whose text
 * can be printed as it stands. parseArguments picks the command from the first word, gathers
 * options and positional words in one pass, and only then checks what the command needs, so
 * options may stand before, between or after the other words. The names command goes to a loop of
 * its own, and each edit of a set goes through parseEdit, which yields one Edit. No save is opened
 * here: syntax and fixed number ranges are checked, while everything that depends on a save's
 * contents is left to the code that applies the result. The help texts at the end are also
 * appended to some of the errors.
 */
#include "CliArgs.h"

#include "InventoryEditor.h"
#include "SaveDocument.h"
#include "SaveFileOps.h"
#include "TextBytes.h"
#include "ValueCodec.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quarlo::cli {

namespace {

// Decimal digits only, no sign; nothing when empty, not digits or above maximum.
std::optional<int64_t> parseNumber(std::string_view text, int64_t maximum)
{
    // The length limit keeps the loop below from overflowing: the largest number of 18 digits is
    // 999999999999999999, which an int64_t holds with room to spare. Leading zeros count towards
    // the length, so a 1 written with 19 digits is refused.
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    int64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // For "407" n goes 4, 40, 407. The range is checked only after the loop, which is fine
        // because the length limit already bounds n.
        n = n * 10 + (c - '0');
    }
    if (n > maximum)
        return std::nullopt;
    return n;
}

// A decimal number with an optional '-'; nothing when it is not one or lies outside min .. max.
std::optional<int64_t> parseSignedNumber(std::string_view text, int64_t minimum, int64_t maximum)
{
    const bool negative = text.starts_with('-');
    // The digits are parsed without their sign, so the bound here is the larger magnitude of the
    // two ends; the signed check below then decides. For -1073741824 to 1073741823 the digits
    // 1073741824 pass here, and only the form with '-' survives. A lone "-" leaves an empty text
    // and "--5" a second '-', so parseNumber refuses both; minimum must be a number whose negation
    // fits an int64_t.
    const std::optional<int64_t> n = parseNumber(negative ? text.substr(1) : text, std::max(-minimum, maximum));
    if (!n)
        return std::nullopt;
    const int64_t value = negative ? -*n : *n;
    if (value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

// "key:sub=value" split at the first ':' and the first '=' after it.
struct EditPieces {
    // The pieces are views into the text given to split and own nothing, so that text must outlive
    // them.
    std::string_view key;
    std::string_view sub;
    std::string_view value;
    // Tells an empty part from an absent one: "gold:=5" has a sub that is empty, "gold=5" has
    // none, and parseEdit accepts only the second.
    bool hasSub = false;
    bool hasValue = false;
};

// Never fails: a text with neither sign comes back whole as key with both flags false, and it is
// parseEdit that refuses it.
EditPieces split(std::string_view text)
{
    EditPieces p;
    // The '=' is looked for first and the ':' only to its left, so a ':' inside the value stays
    // there: "a=b:c" gives key "a", no sub and value "b:c". Without '=' eq is npos, and substr
    // then takes the whole text as the left side.
    const size_t eq = text.find('=');
    std::string_view left = text.substr(0, eq);
    if (eq != std::string_view::npos) {
        p.hasValue = true;
        p.value = text.substr(eq + 1);
    }
    const size_t colon = left.find(':');
    p.key = left.substr(0, colon);
    if (colon != std::string_view::npos) {
        p.hasSub = true;
        p.sub = left.substr(colon + 1);
    }
    return p;
}

// Ids and values are written as Fixnums: the check allows what the write keeps.
const std::string UpToGameFixnumMax = "from 0 to " + std::to_string(GameFixnumMax);

// Puts the edit as typed, in quotes, before the reason. parseArguments joins the messages of
// several failed edits line by line, and the quoted text is what tells them apart.
Error bad(std::string_view text, const std::string& why)
{
    std::string message = "\"";
    message.append(text);
    message += "\": ";
    message += why;
    return {ErrorKind::Usage, std::move(message)};
}

// The order carries meaning: the index of a name here becomes the target of an equip edit, so
// moving a name would send its edit to another slot. The names must be lower case, since they are
// compared with folded text.
constexpr std::array<std::string_view, EquipCount> SlotNames{"weapon", "shield", "helmet", "armor", "accessory"};

// One accepted spelling and the row it stands for. The row becomes the target of a stat edit, and
// several spellings may share one.
struct StatName {
    std::string_view name;
    int row;
};
// Either generation's field name and the page's caption address the same row.
constexpr std::array<StatName, 26> StatNames{{
    {"exp", 1}, {"experience", 1},
    {"hp", 2}, {"health", 2},
    {"mp", 3}, {"sp", 3}, {"mana", 3},
    {"maxhp_plus", 4}, {"health_plus", 4},
    {"maxmp_plus", 5}, {"maxsp_plus", 5}, {"mana_plus", 5},
    {"str_plus", 6}, {"atk_plus", 6}, {"strength_plus", 6}, {"attack_plus", 6},
    {"dex_plus", 7}, {"def_plus", 7}, {"dexterity_plus", 7}, {"defense_plus", 7},
    {"agi_plus", 8}, {"agility_plus", 8},
    {"int_plus", 9}, {"spi_plus", 9}, {"intelligence_plus", 9}, {"spirit_plus", 9},
}};

} // namespace

// Folds the name and scans the table, so "HP" and "health" both give 2. The table's names must
// therefore be lower case. "level" is not among them and gives nothing, which is why parseEdit
// answers it before calling this.
std::optional<int> statRowOf(std::string_view name)
{
    const std::string lower = foldAscii(name);
    for (const StatName& s : StatNames) {
        if (s.name == lower)
            return s.row;
    }
    return std::nullopt;
}

// Tries the forms in a fixed order: path edits first, then the two forms without '=', then the
// KEY=VALUE ones. Returns the first problem found in the text. Passing here means only that the
// edit is well formed and within the fixed ranges, because no save is at hand to look an id or an
// index up in.
Result<Edit> parseEdit(std::string_view text)
{
    Edit edit;
    edit.text = std::string(text);
    // any value by its path: the edits of the pages are all lower case
    if (looksLikePathEdit(text)) {
        // The path parser gets the text before any folding, because Ruby's instance variable and
        // class names, and the text of a string value, depend on letter case.
        Result<PathEdit> path = parsePathEdit(text);
        // This error is passed on as the path parser worded it, without the quoted prefix that bad
        // adds.
        if (!path)
            return path.error();
        edit.kind = EditKind::Path;
        edit.path = std::move(*path);
        return edit;
    }
    // The folded copy serves only to recognise a form; numbers are cut from the original text.
    const std::string lowerText = foldAscii(text);

    // This form and skill+ID carry no '=', so both must be matched before the test for a value
    // further down, which would refuse them as unknown.
    if (lowerText == "reset-saves") {
        edit.kind = EditKind::ResetSaves;
        return edit;
    }
    if (lowerText.starts_with("skill+")) {
        // 6 is the length of "skill+". "Skill+12" gives id 12, while "skill+" alone and
        // "skill+5=1" are refused, because an empty text and a '=' are not numbers.
        const auto id = parseNumber(text.substr(6), GameFixnumMax);
        if (!id)
            return bad(text, "the skill id must be a number " + UpToGameFixnumMax + ".");
        edit.kind = EditKind::Skill;
        edit.id = *id;
        return edit;
    }

    const EditPieces p = split(text);
    const std::string key = foldAscii(p.key);
    if (!p.hasValue)
        return bad(text, "unknown edit; see \"quarlo-cli set --help\".");

    // A known key with the wrong shape, such as "gold:1=5", fails this condition and the ones
    // after it and ends at the last line as an unknown edit.
    if (key == "gold" && !p.hasSub) {
        // The limit is checked through MaxGold, but the message below and setHelpText spell it out
        // as 9999999, so a change to the constant has to be repeated in both.
        const auto n = parseNumber(p.value, InventoryEditor::MaxGold);
        if (!n)
            return bad(text, "gold must be a number from 0 to 9999999.");
        edit.kind = EditKind::Gold;
        edit.value = *n;
        return edit;
    }

    if ((key == "armor" || key == "weapon" || key == "item") && p.hasSub) {
        // The id is checked before the amount, so "item:x=y" is told about its id. An id of 0
        // passes here.
        const auto id = parseNumber(p.sub, GameFixnumMax);
        if (!id)
            return bad(text, "the id must be a number " + UpToGameFixnumMax + ".");
        const auto n = parseNumber(p.value, InventoryEditor::MaxAmount);
        if (!n)
            return bad(text, "the amount must be a number from 0 to 99.");
        edit.kind = EditKind::Inventory;
        // The meaning of target depends on the kind: an inventory number here, a row for a stat
        // edit, a slot index for an equip edit. "weapon:12=3" becomes target 1, id 12, value 3.
        edit.target = key == "armor" ? 0 : key == "weapon" ? 1 : 2;
        edit.id = *id;
        edit.value = *n;
        return edit;
    }

    if (key == "stat" && p.hasSub) {
        // Answered before the table lookup so that the user learns which statistic to set instead;
        // statRowOf would only report the name as unknown.
        if (foldAscii(p.sub) == "level")
            return bad(text, "the level follows the experience; set stat:exp instead.");
        const auto row = statRowOf(p.sub);
        if (!row)
            return bad(text, "unknown statistic; see \"quarlo-cli set --help\".");
        // This bounds the value only by what the game keeps as a Fixnum. The narrower range of the
        // single statistic, which the help speaks of, is not tested here.
        const auto n = parseNumber(p.value, GameFixnumMax);
        if (!n)
            return bad(text, "the value must be a number " + UpToGameFixnumMax + ".");
        edit.kind = EditKind::Stat;
        edit.target = *row;
        edit.value = *n;
        return edit;
    }

    if (key == "equip" && p.hasSub) {
        const std::string slot = foldAscii(p.sub);
        size_t s = 0;
        // Leaves s at the matching index, or at SlotNames.size() when nothing matched, which the
        // next test turns into an error. "equip:helmet=7" stops at s = 2.
        while (s < SlotNames.size() && SlotNames[s] != slot)
            ++s;
        if (s == SlotNames.size())
            return bad(text, "the slot must be weapon, shield, helmet, armor or accessory.");
        const auto id = parseNumber(p.value, GameFixnumMax);
        if (!id)
            return bad(text, "the id must be a number " + UpToGameFixnumMax + " (0 empties the slot).");
        // The number after '=' goes into id, not value, unlike in the inventory and stat edits. An
        // id of 0 is kept as 0 and means an empty slot.
        edit.kind = EditKind::Equip;
        edit.target = static_cast<int>(s);
        edit.id = *id;
        return edit;
    }

    if (key == "switch" && p.hasSub) {
        // The number is the position of an element, not a value stored in the save, so its limit
        // is MaximumFixnum rather than the GameFixnumMax used for ids and values.
        const auto k = parseNumber(p.sub, SaveDocument::MaximumFixnum);
        if (!k)
            return bad(text, "the switch number must be a number from 0 (the element index, which the game uses as the id).");
        const std::string v = foldAscii(p.value);
        // "none" is a third state beside on and off, which is why this edit has a SwitchValue
        // where a flag edit has a plain bool. "switch:12=ON" becomes id 12 with SwitchValue::True.
        if (v == "on")
            edit.switchValue = SwitchValue::True;
        else if (v == "off")
            edit.switchValue = SwitchValue::False;
        else if (v == "none")
            edit.switchValue = SwitchValue::None;
        else
            return bad(text, "a switch is set to on, off or none.");
        edit.kind = EditKind::Switch;
        edit.id = *k;
        return edit;
    }

    if (key == "variable" && p.hasSub) {
        const auto k = parseNumber(p.sub, SaveDocument::MaximumFixnum);
        if (!k)
            return bad(text, "the variable number must be a number from 0 (the element index, which the game uses as the id).");
        // The only KEY=VALUE edit here that takes a negative number: "variable:3=-5" is accepted,
        // "gold=-5" is not.
        const auto n = parseSignedNumber(p.value, GameFixnumMin, GameFixnumMax);
        if (!n)
            return bad(text, "a variable is set to a whole number from -1073741824 to 1073741823, which the game keeps.");
        edit.kind = EditKind::Variable;
        edit.id = *k;
        edit.value = *n;
        return edit;
    }

    if (key == "flag" && p.hasSub) {
        const std::string which = foldAscii(p.sub);
        // Each flag says that something is disabled, so "on" forbids it: "flag:save=on" sets
        // SaveDisabled to true.
        if (which == "save")
            edit.flag = SystemFlag::SaveDisabled;
        else if (which == "menu")
            edit.flag = SystemFlag::MenuDisabled;
        else if (which == "encounter")
            edit.flag = SystemFlag::EncounterDisabled;
        else
            return bad(text, "the flag must be save, menu or encounter.");
        const std::string v = foldAscii(p.value);
        if (v != "on" && v != "off")
            return bad(text, "a flag is set to on or off.");
        edit.kind = EditKind::Flag;
        edit.flagValue = v == "on";
        return edit;
    }

    // Reached by a text with '=' whose key is unknown, or whose key is known but has a sub too
    // many or too few, such as "stat=5".
    return bad(text, "unknown edit; see \"quarlo-cli set --help\".");
}

namespace {

// Unlike bad, this adds no quoted prefix; the message is shown as given. The Usage kind is what
// run turns into the exit code.
Error usage(const std::string& message)
{
    return {ErrorKind::Usage, message};
}

// names GAMEDIR [-o FILE]
// -o FILE, --output FILE or --output=FILE at args[i] (i moves past a separate FILE).
Status takeOutputOption(const std::vector<std::string>& args, size_t& i, std::optional<std::string>& output)
{
    const std::string option = args[i];
    // Tested before the two spellings part ways, so "-o A --output=B" is refused as well as a
    // repeated "-o".
    if (output)
        return usage("-o given twice.");
    // 9 is the length of "--output=".
    if (option.starts_with("--output=")) {
        output = option.substr(9);
    } else {
        // Steps on to the file name, and because i is the caller's own index, its loop then goes
        // on after that name; otherwise FILE would be read again as a positional word. The next
        // word is taken whatever it looks like, so "-o -" gives "-", which stands for standard
        // output.
        if (++i == args.size())
            return usage(option + " needs a file.");
        output = args[i];
    }
    // Covers both spellings: an empty word after -o and a bare "--output=".
    if (output->empty())
        return usage("-o needs a file.");
    return {};
}

// The names command has its own loop because it takes a folder instead of a save and knows only
// the help and output options. args[0] is the command itself, so the loop starts at 1.
Result<Options> parseNames(const std::vector<std::string>& args)
{
    Options o;
    o.command = Command::Names;
    bool optionsEnded = false;
    std::vector<std::string> positional;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" and an empty word count as positional, and so does everything after "--",
        // which lets a folder whose name begins with '-' be given.
        if (optionsEnded || a.empty() || a[0] != '-' || a == "-") {
            positional.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a == "--help" || a == "-h") {
            // Help ends the parsing at once, so a missing folder or later words are not complained
            // about; a wrong option before it has already returned its error.
            o.command = Command::Help;
            o.helpTopic = "names";
            return o;
        } else if (a == "-o" || a == "--output" || a.starts_with("--output=")) {
            if (Status taken = takeOutputOption(args, i, o.output); !taken)
                return taken.error();
        } else {
            return usage("unknown option \"" + a + "\".\n\n" + namesHelpText());
        }
    }
    if (positional.empty())
        return usage("no game folder given.\n\n" + namesHelpText());
    if (positional.size() > 1)
        return usage("names takes one game folder; unexpected \"" + positional[1] + "\".");
    o.gameDir = positional[0];
    return o;
}

} // namespace

// The first word decides the path: help, version and names return early, while the other five
// commands share the loop below. After the loop positional[0] is the save, and what follows it is
// a second save, paths or edits depending on the command. The result is complete only when no
// error was returned, so run needs no further check of the option combinations refused here.
Result<Options> parseArguments(const std::vector<std::string>& args)
{
    Options o;
    if (args.empty())
        return usage("no command given.\n\n" + usageText());
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        o.command = Command::Help;
        // Only the word "help" takes a topic: "help set" shows the text for set, while "--help
        // set" ignores the second word and shows the general usage.
        if (command == "help" && args.size() > 1)
            o.helpTopic = args[1];
        // An unknown topic has to be stopped here, because run falls back to the general usage
        // text for a topic it does not match. An empty topic is allowed and gets that text.
        if (!o.helpTopic.empty() && o.helpTopic != "show" && o.helpTopic != "set" && o.helpTopic != "names" &&
            o.helpTopic != "get" && o.helpTopic != "tree" && o.helpTopic != "diff")
            return usage("unknown command \"" + o.helpTopic + "\".\n\n" + usageText());
        return o;
    }
    if (command == "--version") {
        if (args.size() > 1)
            return usage("--version takes nothing more; unexpected \"" + args[1] + "\".");
        o.command = Command::Version;
        return o;
    }
    // Branches off before the shared loop, whose options and SAVE argument do not apply to it.
    if (command == "names")
        return parseNames(args);
    if (command == "show")
        o.command = Command::Show;
    else if (command == "set")
        o.command = Command::Set;
    else if (command == "get")
        o.command = Command::Get;
    else if (command == "tree")
        o.command = Command::Tree;
    else if (command == "diff")
        o.command = Command::Diff;
    else
        return usage("unknown command \"" + command + "\".\n\n" + usageText());
    // Five commands can reach this line and four are tested, so the last branch stands for set. A
    // command added above needs its own case here, or its errors would show the help of set.
    const std::string help = o.command == Command::Show   ? showHelpText()
                             : o.command == Command::Get  ? getHelpText()
                             : o.command == Command::Tree ? treeHelpText()
                             : o.command == Command::Diff ? diffHelpText()
                                                          : setHelpText();

    bool settingsGiven = false;
    bool optionsEnded = false;
    std::vector<std::string> positional;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // "-" is positional because it names standard input as the save. After "--" a save called
        // "-x.rxdata" can be given; an edit such as "variable:3=-5" needs no "--", since it does
        // not begin with '-'.
        if (optionsEnded || a.empty() || a[0] != '-' || a == "-") {
            positional.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
        } else if (a == "--help" || a == "-h") {
            // The command word doubles as the help topic. Parsing stops here, so "show --help"
            // works without a save file.
            o.helpTopic = command;
            o.command = Command::Help;
            return o;
        } else if (a == "--json") {
            // Accepted for all five commands at this point. For set it is valid only with
            // --dry-run, which may still follow, so that is tested after the loop.
            o.json = true;
        } else if (o.command == Command::Tree && (a == "--depth" || a.starts_with("--depth="))) {
            // The command is part of the condition, so an option of another command falls through
            // to the "unknown option" error; the set options below work the same way. depth is an
            // optional because 0 is a valid depth and must differ from none given.
            if (o.depth)
                return usage("--depth given twice.");
            std::string n;
            if (a == "--depth") {
                // The next word is consumed as the number even when it begins with '-': "--depth
                // -1" reports "-1" as no number of levels, not as an unknown option.
                if (++i == args.size())
                    return usage("--depth needs a number of levels.");
                n = args[i];
            } else {
                n = a.substr(8);
            }
            const std::optional<int64_t> levels = parseNumber(n, MaxMarshalDepth);
            if (!levels)
                return usage("--depth takes a number of levels from 0 to " + std::to_string(MaxMarshalDepth) + "; \"" + n +
                             "\" is none.");
            o.depth = static_cast<int>(*levels);
        } else if (a == "--no-backup" && o.command == Command::Set) {
            o.noBackup = true;
        } else if (a == "--dry-run" && o.command == Command::Set) {
            o.dryRun = true;
        } else if ((a == "--quiet" || a == "-q") && o.command == Command::Set) {
            o.quiet = true;
        } else if (o.command == Command::Set && (a == "--actor" || a.starts_with("--actor="))) {
            if (o.actor)
                return usage("--actor given twice.");
            std::string id;
            if (a == "--actor") {
                if (++i == args.size())
                    return usage("--actor needs an actor id.");
                id = args[i];
            } else {
                id = a.substr(8);
            }
            // A failed parse leaves o.actor empty and is refused right away, so a filled o.actor
            // always means a valid id was given, which the test for a repeated option relies on.
            o.actor = parseNumber(id, SaveDocument::MaximumFixnum);
            if (!o.actor)
                return usage("--actor takes an actor id, a number from 0; \"" + id + "\" is none.");
        } else if (a == "--settings" || a.starts_with("--settings=")) {
            if (settingsGiven)
                return usage("--settings given twice.");
            settingsGiven = true;
            if (a == "--settings") {
                if (++i == args.size())
                    return usage("--settings needs a file.");
                o.settings = args[i];
            } else {
                o.settings = a.substr(11);
            }
            // Catches both an empty word after --settings and a bare "--settings=".
            if (o.settings.empty())
                return usage("--settings needs a file.");
        } else if (o.command == Command::Set && (a == "-o" || a == "--output" || a.starts_with("--output="))) {
            // The index is passed by reference, as in parseNames, so a separate file name is
            // skipped by this loop too.
            if (Status taken = takeOutputOption(args, i, o.output); !taken)
                return taken.error();
        } else {
            return usage("unknown option \"" + a + "\".\n\n" + help);
        }
    }

    if (positional.empty())
        return usage("no save file given.\n\n" + help);
    o.save = positional[0];
    if (o.command == Command::Show) {
        if (positional.size() > 1)
            return usage("show takes one save file; unexpected \"" + positional[1] + "\".");
        return o;
    }
    if (o.command == Command::Diff) {
        if (positional.size() < 2)
            return usage("diff compares two save files; only one given.\n\n" + help);
        if (positional.size() > 2)
            return usage("diff compares two save files; unexpected \"" + positional[2] + "\".");
        // Standard input can be read through only once, so it can supply one of the two saves but
        // not both.
        if (positional[0] == StandardStream && positional[1] == StandardStream)
            return usage("only one of the two saves can be read from standard input.");
        o.other = positional[1];
        return o;
    }
    if (o.command == Command::Tree) {
        if (positional.size() > 2)
            return usage("tree takes one path; unexpected \"" + positional[2] + "\".");
        // The path is optional: without it o.paths stays empty and the tree starts from the whole
        // save.
        if (positional.size() == 2) {
            Result<SavePath> path = parseSavePath(positional[1]);
            // Rewrapped through usage, so a malformed path counts as a usage error whatever kind
            // the parser gave it. The get branch does the same.
            if (!path)
                return usage(path.message());
            o.paths.push_back(std::move(*path));
        }
        return o;
    }
    if (o.command == Command::Get) {
        if (positional.size() < 2)
            return usage("no path given.\n\n" + help);
        // Collects the errors of all paths so that one run reports every mistake. The newline goes
        // in only between messages: two bad paths give two lines with no blank one before them.
        std::string errors;
        for (size_t i = 1; i < positional.size(); ++i) {
            Result<SavePath> path = parseSavePath(positional[i]);
            if (path)
                o.paths.push_back(std::move(*path));
            else
                errors += (errors.empty() ? "" : "\n") + path.message();
        }
        if (!errors.empty())
            return usage(errors);
        return o;
    }

    // Only set gets this far, as the other commands have returned.
    if (positional.size() < 2)
        return usage("no edit given.\n\n" + help);
    if (o.json && !o.dryRun)
        return usage("unknown option \"--json\" without --dry-run: a set that writes tells its changes on standard "
                     "error, a dry run prints them as JSON.");
    // Edits are kept in the order given, since that is the order they are applied in. One bad edit
    // discards the whole list, and all bad ones are reported together.
    std::string errors;
    for (size_t i = 1; i < positional.size(); ++i) {
        Result<Edit> parsed = parseEdit(positional[i]);
        if (parsed)
            o.edits.push_back(std::move(*parsed));
        else
            errors += (errors.empty() ? "" : "\n") + parsed.message();
    }
    if (!errors.empty())
        return usage(errors);

    // nothing is written on a dry run, so it needs no place to write to
    if (o.dryRun)
        return o;
    // A dry run has already returned, so a place to write is needed from here on. This stands
    // before the test of the file name so that "-" gets advice about standard input rather than
    // about its extension.
    if (!o.output && o.save == StandardStream)
        return usage("a save read from standard input is not edited in place; choose where to write with -o OUT "
                     "(-o - for standard output), or look first with --dry-run.");
    // Save writes in place only over a save's own name; the window asks for a name otherwise.
    if (!o.output && decideSave(true, o.save) != SaveAction::InPlace)
        return usage("\"" + o.save + "\" is not a .rxdata or .rvdata file, so it is not saved in place; "
                     "choose where to write with -o OUT.");
    return o;
}

// Shown for help without a topic and appended to the errors for a missing or unknown command. It
// ends in a newline because run prints help texts as they are; in an error, printError strips the
// trailing newlines.
std::string usageText()
{
    return "Usage: quarlo-cli COMMAND ...\n"
           "\n"
           "Commands:\n"
           "  show SAVE [--settings INI] [--json]       what the editor shows for a save\n"
           "  set SAVE [--settings INI] [-o OUT] [--no-backup] [--actor ID] [--dry-run]\n"
           "      [--json] [--quiet] EDIT...            edit a save and write it\n"
           "  names GAMEDIR [-o FILE]                   a settings file from a game's own data\n"
           "  get SAVE [--json] PATH...                 any value of a save, by its path\n"
           "  tree SAVE [PATH] [--depth N] [--json]     every value of a save, or below a path\n"
           "  diff SAVE1 SAVE2 [--settings INI] [--json]\n"
           "                                            the values that differ between two saves\n"
           "\n"
           "A SAVE of \"-\" is read from standard input; \"-o -\" writes to standard output.\n"
           "\"quarlo-cli COMMAND --help\" describes a command; \"quarlo-cli --version\" prints\n"
           "the version.\n"
           "Exit codes: 0 done, 1 file or data error, 2 usage error; diff: 0 the same,\n"
           "1 different, 2 an error.\n";
}

// The paragraph on a save without the pages' classes follows the first branch of show in Cli.cpp:
// the text form prints a short description and exits 0, while --json throws, so that a script
// never takes a partial document for a whole one.
std::string showHelpText()
{
    return "Usage: quarlo-cli show SAVE [--settings INI] [--json]\n"
           "\n"
           "SAVE \"-\" reads the save from standard input.\n"
           "Prints the generation, gold, the armor, weapon and item inventories, every\n"
           "actor stored (name, statistics, equipment, experience table, skills), every\n"
           "switch and variable, the game system flags and the save counter.\n"
           "A save without the classes the pages edit (another engine's save, a game's own\n"
           "classes) prints its file, its number of dumps and what is missing; its values\n"
           "are read with get and written with set PATH=VALUE, and --json exits 1.\n"
           "\n"
           "  --settings INI  names and filters from this settings file (default: built-in)\n"
           "  --json          one JSON document instead of text\n";
}

// The one place where the path syntax is explained; the tree and set texts refer to it with "see
// get --help", so a change to the syntax needs to be described here.
std::string getHelpText()
{
    return "Usage: quarlo-cli get SAVE [--json] PATH...\n"
           "\n"
           "Prints the value at each path, as PATH = VALUE (whole numbers, true, false, nil,\n"
           "symbols and strings) or PATH : TYPE (arrays and hashes with their size, objects\n"
           "with their class). A path starts at a dump, by number (#0) or by the class of its\n"
           "root object (Game_Party), then takes steps: .@name an instance variable, [N] an\n"
           "array element, {KEY} a hash value by its key, which is a whole number, \"text\",\n"
           ":symbol, true, false, nil or an array of those. For example:\n"
           "  Game_Party.@gold   Game_Actors.@data[1].@name   Game_SelfSwitches.@data{[12,3,\"A\"]}\n"
           "\n"
           "  --json  one JSON array of {\"path\", \"type\", \"value\"}; a string that is not\n"
           "          UTF-8 is {\"bytes\": HEX}\n"
           "\n"
           "A path that leads nowhere prints nothing and exits 1, naming the step that failed.\n"
           "SAVE \"-\" reads the save from standard input.\n";
}

// The upper limit of --depth is not named here; the error for a bad number in parseArguments
// states it.
std::string treeHelpText()
{
    return "Usage: quarlo-cli tree SAVE [PATH] [--depth N] [--json]\n"
           "\n"
           "Prints every value of the save, or the value at PATH (see get --help) and what it\n"
           "holds: one line a value, indented two spaces a level, as NAME = VALUE for a value\n"
           "that holds nothing, NAME : TYPE for one that holds more, NAME -> PATH for a link.\n"
           "\n"
           "  --depth N  only N levels below the start (0: the start alone)\n"
           "  --json     one JSON value: objects as {\"class\", \"ivars\": {...}}, arrays as\n"
           "             arrays, hashes as {\"hash\": [[KEY, VALUE], ...]} (and \"default\"),\n"
           "             links as {\"link\": PATH}, symbols as {\"symbol\": NAME}, strings as\n"
           "             text or {\"bytes\": HEX}, Bignums and Floats as text; past the depth\n"
           "             a value that holds more is {\"cut\": DESCRIPTION, \"path\": PATH}\n"
           "\n"
           "A path that leads nowhere prints nothing and exits 1, naming the step that failed.\n"
           "SAVE \"-\" reads the save from standard input.\n";
}

// The "name" key is listed here but not in the text for set, because diff passes the settings to
// changesJson and a dry run does not. The exit codes differ from the other commands as well: 1 is
// a difference found, and errors move to 2.
std::string diffHelpText()
{
    return "Usage: quarlo-cli diff SAVE1 SAVE2 [--settings INI] [--json]\n"
           "\n"
           "Prints every value that differs between two saves, one line each, in the order\n"
           "of the save: PATH: OLD -> NEW, the values as get prints them, \"(none)\" for a\n"
           "side where the value does not exist (a pair added to a hash, a dump only in one\n"
           "file, told by its root). A switch, variable, item, weapon, armor or skill the\n"
           "settings name ends in two spaces and its name in double quotes:\n"
           "  Game_Switches.@data[12]: false -> true  \"Door opened\"\n"
           "Dumps are matched in order, values by their place, then by name (hash key,\n"
           "instance variable, index); links are compared by where they lead.\n"
           "\n"
           "  --settings INI  names from this settings file (default: built-in)\n"
           "  --json          one JSON array of {\"path\", \"old\", \"new\", \"name\"}; null\n"
           "                  for a side that does not exist and for no name\n"
           "\n"
           "Exit codes, as diff(1): 0 nothing differs, 1 something does, 2 an error (a file\n"
           "that cannot be read or is no save, a usage error). A damaged save is compared by\n"
           "its whole dumps, says so on standard error and exits 2.\n"
           "One SAVE of \"-\" is read from standard input.\n";
}

// "-o -" also means standard output for this command, the same as leaving -o out, because nameMap
// tests for StandardStream.
std::string namesHelpText()
{
    return "Usage: quarlo-cli names GAMEDIR [-o FILE]\n"
           "\n"
           "Makes a settings file from an unpacked game folder: the title, the names of the\n"
           "armors, weapons, items, skills, switches and variables, and the equipment slot\n"
           "filters from the armors' kinds (every weapon and skill allowed), read from\n"
           "Data/System, Items, Weapons, Armors, Skills, Actors and Classes (.rxdata or\n"
           ".rvdata) and Game.ini. [Event] is left empty.\n"
           "\n"
           "A folder where one of these files is missing or unreadable, such as a game\n"
           "packed into Game.rgssad or Game.rgss2a, is refused (exit 1) and nothing is\n"
           "written. Names a settings line cannot carry as they are (a line break, spaces\n"
           "at the ends) are cleaned, with a note on standard error.\n"
           "\n"
           "  -o, --output FILE  write the settings to FILE (replaced whole, or not at all)\n"
           "                     instead of standard output\n";
}

// The ranges and the statistic names are typed by hand and repeat what parseEdit checks and the
// StatNames table holds, so a change there has to be made here too. Besides the line after
// writing, --quiet also silences the warnings that set prints once the save is opened.
std::string setHelpText()
{
    return "Usage: quarlo-cli set SAVE [--settings INI] [-o OUT] [--no-backup] [--actor ID]\n"
           "                      [--dry-run] [--json] [--quiet] EDIT...\n"
           "\n"
           "Applies the edits in order and writes the save: in place over a .rxdata or\n"
           ".rvdata file, after copying the old file to its backup (.rxbak/.rvbak), or to\n"
           "OUT with -o (the same backup rule when OUT exists). Nothing is written unless\n"
           "every edit succeeds; a save that cannot be written, or whose backup cannot,\n"
           "leaves the file and its old backup as they were. A .rvdata2 file is saved in\n"
           "place too (backup .rvbak). A save without the classes the pages edit takes\n"
           "PATH=VALUE edits only: any other edit is refused and nothing is written.\n"
           "A SAVE of \"-\" is read from standard input and needs -o (or --dry-run).\n"
           "After writing, one line on standard error tells what changed.\n"
           "\n"
           "  --settings INI  names and filters from this settings file (default: built-in)\n"
           "  -o, --output OUT  write to OUT instead of SAVE; \"-\" writes the save to\n"
           "                  standard output (not to a terminal), without a backup\n"
           "  --dry-run       check everything, write nothing, and print each value that\n"
           "                  would change: \"PATH: OLD -> NEW\" (\"(none)\" where there is\n"
           "                  no value), one line each\n"
           "  --json          with --dry-run: one JSON array of {\"path\", \"old\", \"new\"}\n"
           "  -q, --quiet     no line on standard error after writing\n"
           "  --no-backup     replace the file without copying it to its backup; an old\n"
           "                  backup is left as it is\n"
           "  --actor ID      the stat:, equip: and skill+ edits go to actor ID (its element\n"
           "                  in Game_Actors' @data, as \"show\" lists it); default: the\n"
           "                  first actor stored\n"
           "\n"
           "Edits:\n"
           "  gold=N                 0 to 9999999\n"
           "  armor:ID=N             sets the amount (0 to 99) when the inventory holds ID,\n"
           "  weapon:ID=N            otherwise adds it (1 to 99); an added id must be named\n"
           "  item:ID=N              in the settings and not yet listed under that name\n"
           "  skill+ID               appends a skill the settings name and the skill filter\n"
           "                         allows, which the actor does not have\n"
           "  stat:NAME=N            within the Player page's range for the statistic;\n"
           "                         setting the experience also sets the level\n"
           "  equip:SLOT=ID          SLOT weapon, shield, helmet, armor or accessory; ID one\n"
           "                         the slot's box offers, or 0 to empty the slot\n"
           "  switch:K=on|off|none   K the switch number the Switch page shows: the game's\n"
           "                         switch id, the element index of @data (0, 1, ...)\n"
           "  variable:K=N           K the variable number (the element index of @data);\n"
           "                         N from -1073741824 to 1073741823; the variable must\n"
           "                         hold nil or a whole number\n"
           "  flag:F=on|off          F save, menu or encounter (\"... disabled\")\n"
           "  reset-saves            sets the save counter to 0\n"
           "  PATH=VALUE             any value by its path (see get --help): a whole number,\n"
           "                         true, false or nil over one of those, a float over a\n"
           "                         Float, \"text\" over a String\n"
           "\n"
           "Statistic names (either generation's, any letter case):\n"
           "  exp, experience               hp, health\n"
           "  mp, sp, mana                  maxhp_plus, health_plus\n"
           "  maxmp_plus, maxsp_plus, mana_plus\n"
           "  str_plus, atk_plus, strength_plus, attack_plus\n"
           "  dex_plus, def_plus, dexterity_plus, defense_plus\n"
           "  agi_plus, agility_plus        int_plus, spi_plus, intelligence_plus, spirit_plus\n"
           "The level is not set directly: it follows the experience.\n";
}

} // namespace quarlo::cli
