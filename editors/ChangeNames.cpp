/*
 * Turns one entry of a save comparison into what a reader sees: the printed value, the name the
 * settings give it, and the page and row that show it. Both changeName and placeOfChange parse the
 * path text afresh, then match its root class and the shape of its first steps. For switches,
 * variables and inventories the id sits in the path itself; for an actor's fields the id is the
 * changed value, so both sides are looked up. A path that fits no pattern gives an empty name and
 * the Objects page.
 */
#include "ChangeNames.h"

#include "EditorText.h"
#include "Settings.h"

#include <optional>

namespace quarlo {

namespace {

// Bytes that are not UTF-8 are wrapped in bytes(...) as the description gives them; other text
// goes through the path literal writer, so a string looks the same as a value and as a key in a
// path.
std::string stringText(const ValueDescription& v)
{
    if (!v.utf8)
        return "bytes(" + v.text + ")";
    PathLiteral literal;
    literal.kind = PathLiteral::Kind::String;
    literal.text = v.text;
    return literalText(literal);
}

bool isIvar(const PathStep& step, std::string_view name)
{
    return step.kind == PathStep::Kind::Ivar && step.name == name;
}

bool isIndex(const PathStep& step)
{
    return step.kind == PathStep::Kind::Index;
}

// The table is searched by the plain decimal text of the id, without padding. An id without a name
// gives an empty string, which the callers pass on as "no name".
std::string nameOfId(const NameTable& table, int64_t id)
{
    return displayText(nameOf(table, std::to_string(id)));
}

// A side that holds an id: its name, when it is a whole number the settings name.
std::string nameOfSide(const NameTable& table, const std::optional<ValueDescription>& side)
{
    if (!side || side->type != "Fixnum")
        return {};
    // parseId takes digits only, so a negative id has no name here.
    const std::optional<int64_t> id = parseId(side->text);
    return id ? nameOfId(table, *id) : std::string();
}

std::string namesOfSides(const NameTable& table, const ValueChange& change)
{
    const std::string before = nameOfSide(table, change.before);
    const std::string after = nameOfSide(table, change.after);
    // With one side unnamed the other stands alone: "Club" and "" give "Club", and two empty sides
    // give "". Two different ids that share a name also print it just once.
    if (before.empty() || after.empty() || before == after)
        return before.empty() ? after : before;
    return before + " -> " + after;
}

const NameTable* actorFieldNames(const std::vector<PathStep>& fields, const Settings& settings)
{
    if (fields.size() == 1 && isIvar(fields[0], "@weapon_id"))
        return &settings.WeaponNames;
    // Prefix and suffix are tested instead of a fixed list, so @armor1_id and @armor4_id both
    // pass.
    if (fields.size() == 1 && fields[0].kind == PathStep::Kind::Ivar && fields[0].name.starts_with("@armor") &&
        fields[0].name.ends_with("_id"))
        return &settings.ArmorNames;
    if (fields.size() == 2 && isIvar(fields[0], "@skills") && isIndex(fields[1]))
        return &settings.SkillNames;
    return nullptr;
}

} // namespace

std::string changeValueText(const ValueDescription& value)
{
    if (value.type == "link")
        return "link to " + value.text;
    return value.type == "String" ? stringText(value) : value.text;
}

std::string changeName(const ValueChange& change, const Settings& settings)
{
    // A name needs a field and an element below the root, hence two steps at least; @gold alone
    // ends here with no name.
    const Result<SavePath> parsed = parseSavePath(change.path);
    if (!parsed || parsed->dump || parsed->steps.size() < 2)
        return {};
    const std::string& root = parsed->rootClass;
    const std::vector<PathStep>& steps = parsed->steps;
    if (steps.size() == 2 && isIvar(steps[0], "@data") && isIndex(steps[1])) {
        if (root == "Game_Switches")
            return nameOfId(settings.SwitchNames, steps[1].index);
        if (root == "Game_Variables")
            return nameOfId(settings.VariableNames, steps[1].index);
    }
    // Inventory pairs are reached by hash key, unlike the array index used for @data, and a key
    // that is not an integer names nothing.
    if (root == "Game_Party" && steps.size() == 2 && steps[1].kind == PathStep::Kind::Key &&
        steps[1].key.kind == PathLiteral::Kind::Integer) {
        const int64_t id = steps[1].key.integer;
        if (isIvar(steps[0], "@items"))
            return nameOfId(settings.ItemNames, id);
        if (isIvar(steps[0], "@weapons"))
            return nameOfId(settings.WeaponNames, id);
        if (isIvar(steps[0], "@armors"))
            return nameOfId(settings.ArmorNames, id);
    }
    if (root == "Game_Actors" && steps.size() >= 3 && isIvar(steps[0], "@data") && isIndex(steps[1])) {
        // What follows @data[K] is the path inside the actor: Game_Actors.@data[1].@weapon_id
        // leaves the single step @weapon_id.
        const std::vector<PathStep> fields(steps.begin() + 2, steps.end());
        if (const NameTable* table = actorFieldNames(fields, settings))
            return namesOfSides(*table, change);
    }
    return {};
}

ChangePlace placeOfChange(const std::string& path)
{
    const Result<SavePath> parsed = parseSavePath(path);
    // One step is enough here, unlike in changeName, because @gold is a field directly under
    // Game_Party.
    if (!parsed || parsed->dump || parsed->steps.empty())
        return {};
    const std::string& root = parsed->rootClass;
    const std::vector<PathStep>& steps = parsed->steps;
    const bool element = steps.size() == 2 && isIvar(steps[0], "@data") && isIndex(steps[1]);
    if (element && root == "Game_Switches")
        return {ChangePlace::Page::Switch, steps[1].index, std::nullopt};
    if (element && root == "Game_Variables")
        return {ChangePlace::Page::Variable, steps[1].index, std::nullopt};
    if (root == "Game_Party" && isIvar(steps[0], "@gold"))
        return {ChangePlace::Page::Party, 0, std::nullopt};
    if (root == "Game_Party") {
        const std::pair<std::string_view, InventoryKind> inventories[] = {
            {"@items", InventoryKind::Items}, {"@weapons", InventoryKind::Weapons}, {"@armors", InventoryKind::Armors}};
        for (const auto& [name, kind] : inventories) {
            if (!isIvar(steps[0], name))
                continue;
            // a pair of the hash names its item; the hash as a whole names none
            const bool pair = steps.size() == 2 && steps[1].kind == PathStep::Kind::Key &&
                              steps[1].key.kind == PathLiteral::Kind::Integer;
            // A change to the hash as a whole still opens the right inventory, with number 0
            // standing for no particular item.
            return {ChangePlace::Page::Party, pair ? steps[1].key.integer : 0, kind};
        }
    }
    // an actor's field, not the actor as a whole (which may be added or removed)
    if (root == "Game_Actors" && steps.size() >= 3 && isIvar(steps[0], "@data") && isIndex(steps[1]))
        return {ChangePlace::Page::Player, steps[1].index, std::nullopt};
    return {};
}

} // namespace quarlo
