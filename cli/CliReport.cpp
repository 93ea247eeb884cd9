/*
 * Gathers what the pages show of one save into a plain Report, then renders that snapshot as JSON
 * or as text; single values read by path and a save without page fields get texts of their own.
 * buildReport runs the editors one after another on the session's document and checks for errors
 * after each fill, so damage met on the way ends in a QuarloError rather than a partial report.
 * The two report renderers work from the finished data alone and never touch the session. Entry
 * names pass through displayText while the report is built, but the type and value texts of
 * variables only when they are printed.
 */
#include "CliReport.h"

#include "ActorEditor.h"
#include "ChangeNames.h"
#include "CliSession.h"
#include "EditorText.h"
#include "InventoryEditor.h"
#include "JsonWriter.h"
#include "QuarloError.h"

#include <filesystem>
#include <sstream>

namespace quarlo::cli {

namespace {

// Indexed by the kind given to InventoryEditor::setKind, in the order of Report::inventories: 0
// armors, 1 weapons, 2 items. The keys serve both as JSON names and as the subject of error
// messages. Both arrays must keep the same order, or lists would appear under the wrong heading.
constexpr const char* KindKeys[] = {"armors", "weapons", "items"};
constexpr const char* KindTitles[] = {"Armors", "Weapons", "Items"};

// nil shows as off, as in the window; a value of any other kind as "other"
void flagJson(JsonWriter& json, std::string_view key, FlagValue v)
{
    json.key(key);
    // The JSON type varies with the value: a string for Other, a boolean otherwise, so a reader of
    // the output has to accept both.
    if (v == FlagValue::Other)
        json.value("other");
    else
        json.value(v == FlagValue::True);
}
// Indexed by equipment slot, like ReportActor::equipment. Slot 0 has to stay the weapon, as
// equipmentName picks the name table by it.
constexpr const char* SlotKeys[] = {"weapon", "shield", "helmet", "armor", "accessory"};
constexpr const char* SlotTitles[] = {"Weapon", "Shield", "Helmet", "Armor", "Accessory"};

// A fill that gave up without a codec message met data it cannot read (a negative count).
void require(Session& session, bool filled, const std::string& what)
{
    // A reported error goes first because it carries the actual cause; the general message below
    // is for a fill that returned false with nothing reported.
    session.throwIfFailed(what);
    if (!filled)
        throw QuarloError(ErrorKind::Damaged, what + ": " + msg::IncorrectData);
}

// Id 0 is an empty slot and gives an empty name, which reportText takes as the sign to print the
// id alone. Slot 0 is looked up among the weapon names, the others among the armor names: id 3 in
// slot 2 is searched as "3" among the armors and gets the unnamed caption when nothing is found.
std::string equipmentName(const Settings& settings, int slot, int64_t id)
{
    if (id == 0)
        return {};
    const std::string name = nameOf(slot == 0 ? settings.WeaponNames : settings.ArmorNames, std::to_string(id));
    return name.empty() ? unnamedCaption(id) : displayText(name);
}

// Where and why a list stops short; null when it does not.
void listEndJson(JsonWriter& json, std::string_view key, const std::string& text)
{
    // The key is written in both cases, so a reader can count on it and test for null.
    json.key(key);
    if (text.empty())
        json.null();
    else
        json.value(text);
}

// Skills are split over two parallel arrays, skills with the ids and skill_names with the names:
// element i of one belongs to element i of the other. Both loops must therefore walk a.skills in
// the same order and skip nothing.
void actorJson(JsonWriter& json, const ReportActor& a)
{
    json.beginObject();
    json.field("id", a.id);
    json.field("name", a.name);
    json.field("character_name", a.characterName);
    json.key("stats");
    json.beginArray();
    for (const ReportStat& stat : a.stats) {
        json.beginObject();
        json.field("caption", stat.caption);
        json.field("value", stat.value);
        json.endObject();
    }
    json.endArray();
    json.key("equipment");
    json.beginObject();
    for (size_t slot = 0; slot < EquipCount; ++slot)
        json.field(SlotKeys[slot], a.equipment[slot]);
    json.endObject();
    json.key("exp_table");
    json.beginArray();
    for (const int64_t exp : a.expTable)
        json.value(exp);
    json.endArray();
    json.key("skills");
    json.beginArray();
    for (const ReportEntry& e : a.skills)
        json.value(e.id);
    json.endArray();
    listEndJson(json, "skills_end", a.skillsEnd);
    json.field("name_line", a.nameLine);
    json.key("equipment_names");
    json.beginObject();
    for (size_t slot = 0; slot < EquipCount; ++slot)
        json.field(SlotKeys[slot], a.equipmentNames[slot]);
    json.endObject();
    json.key("skill_names");
    json.beginArray();
    for (const ReportEntry& e : a.skills)
        json.value(e.name);
    json.endArray();
    json.endObject();
}

} // namespace

// The editors are short-lived, but they all work on the session's one document and its selected
// actor, so the order of the steps matters where the selection moves.
Report buildReport(Session& session)
{
    SaveDocument& doc = session.doc();
    const Settings& settings = session.settings();
    Report r;
    // Keeps only the last path component, so the output does not depend on the folder the save was
    // named with.
    r.file = std::filesystem::path(session.savePath()).filename().string();
    r.variant = doc.variant();
    r.damage = doc.damage();
    r.damageText = doc.damageText();
    // Copied before the actor loop moves the selection, so selecting other actors cannot change
    // the index the report gives.
    r.index = doc.index();
    r.warnings = doc.warnings();

    for (int kind = 0; kind < 3; ++kind) {
        InventoryEditor inventory;
        inventory.setKind(kind);
        doc.addListener(&inventory);
        const bool filled = inventory.fill(doc, settings);
        // Unregistered before require, which may throw: the editor ends with this pass, while the
        // document lives on in the session and would keep a pointer to it.
        doc.removeListener(&inventory);
        require(session, filled, KindKeys[kind]);
        // Gold does not belong to a kind; each pass stores it again and the value from the last
        // pass stays.
        r.gold = inventory.gold();
        for (const InventoryRow& row : inventory.rows())
            r.inventories[static_cast<size_t>(kind)].push_back({row.id, displayText(row.caption), row.amount});
        r.inventoryEnds[static_cast<size_t>(kind)] = inventory.endText();
    }

    // every actor as the Player page shows it once chosen; the first stays selected
    for (size_t a = 0; a < doc.actors().size(); ++a) {
        ActorEditor actor;
        const std::string what = "actor " + std::to_string(doc.actors()[a].id);
        require(session, actor.fillActor(doc, settings, a), what);
        // The reference stays valid for the whole pass, since r.actors grows only here.
        ReportActor& shown = r.actors.emplace_back();
        shown.id = doc.actors()[a].id;
        // position() is not told which actor is meant, so these reads rely on fillActor having
        // just run for actor a.
        shown.name = displayText(doc.readString(doc.position(PosActorName)));
        shown.characterName = displayText(doc.readString(doc.position(PosCharacterName)));
        shown.nameLine = displayText(actor.nameLine());
        // The string reads above return no status; an error reported during them is raised here,
        // under this actor's label.
        session.throwIfFailed(what);
        for (int row = 0; row < StatCount; ++row)
            shown.stats[static_cast<size_t>(row)] = {doc.statCaptions()[static_cast<size_t>(row)], actor.stored(row)};
        for (int slot = 0; slot < EquipCount; ++slot) {
            shown.equipment[static_cast<size_t>(slot)] = actor.equipId(slot);
            shown.equipmentNames[static_cast<size_t>(slot)] = equipmentName(settings, slot, actor.equipId(slot));
        }
        shown.expTable = actor.expTable();
        // with no hidden rows the captions line up with the ids
        for (size_t i = 0; i < actor.skillIds().size() && i < actor.skillRows().size(); ++i)
            shown.skills.push_back({actor.skillIds()[i], displayText(actor.skillRows()[i]), 0});
        shown.skillsEnd = actor.skillsEndText();
    }
    // The loop ends on the last actor, so the selection is put back for whoever goes on using the
    // session.
    doc.selectActor(0);

    SwitchEditor switches;
    require(session, switches.fill(doc), "switches");
    r.switches.reserve(switches.count());
    // the number is the element index: the game's switch id, named by the settings key of that id
    for (size_t i = 0; i < switches.count(); ++i) {
        // Element 0 is kept, so position and number agree: element 12 gets the number 12 and the
        // name stored under "12". Without such a name the text stays empty; the unnamed caption is
        // not used here.
        const int64_t number = static_cast<int64_t>(i);
        r.switches.push_back({number, displayText(nameOf(settings.SwitchNames, std::to_string(number))),
                              switches.values()[i]});
    }
    r.switchesEnd = switchListEndText(switches);

    VariableEditor variables;
    require(session, variables.fill(doc), "variables");
    r.variables.reserve(variables.count());
    for (size_t i = 0; i < variables.count(); ++i) {
        // Numbered and named as the switches are, but the whole row is kept, because the renderers
        // derive type, value and text from it.
        const int64_t number = static_cast<int64_t>(i);
        r.variables.push_back({number, displayText(nameOf(settings.VariableNames, std::to_string(number))),
                               variables.rows()[i]});
    }
    r.variablesEnd = variables.endText();

    r.system = readSystemState(doc);
    // readSystemState returns the state itself and no success flag, so require does not fit and
    // only the session is asked.
    session.throwIfFailed("system");
    return r;
}

std::string reportJson(const Report& r)
{
    JsonWriter json;
    json.beginObject();
    json.field("file", r.file);
    json.field("variant", r.variant == GameVariant::Vx ? "Vx" : "Xp");
    json.key("damaged");
    if (r.damage) {
        // dump counts from 1, as in the message
        json.beginObject();
        json.field("dump", int64_t{r.damage->dump} + 1);
        // Passed on as stored, unlike the dump number, which is raised by one.
        json.field("offset", int64_t{r.damage->offset});
        json.field("reason", r.damage->reason);
        json.endObject();
    } else {
        json.null();
    }
    json.key("warnings");
    json.beginArray();
    for (const std::string& w : r.warnings)
        json.value(w);
    json.endArray();

    // The braces allow only a widening conversion to int64_t; an element type that might not fit
    // would fail to compile.
    auto slot = [&](IndexField f) { return int64_t{r.index[indexSlot(f)]}; };
    // Writes an array whose element i is the index entry of field(i), so the order of PosStats and
    // PosEquip is that of the stat rows and equipment slots.
    auto slots = [&](std::string_view name, IndexField (*field)(int), int count) {
        json.key(name);
        json.beginArray();
        for (int i = 0; i < count; ++i)
            json.value(slot(field(i)));
        json.endArray();
    };
    json.key("index");
    json.beginObject();
    json.field("PosArmors", slot(PosArmors));
    json.field("PosWeapons", slot(PosWeapons));
    json.field("PosItems", slot(PosItems));
    json.field("PosActorName", slot(PosActorName));
    json.field("PosCharacterName", slot(PosCharacterName));
    slots("PosStats", statIndexField, StatCount);
    slots("PosEquip", equipIndexField, EquipCount);
    json.field("PosSaveDisabled", slot(PosSaveDisabled));
    json.field("PosMenuDisabled", slot(PosMenuDisabled));
    json.field("PosEncounterDisabled", slot(PosEncounterDisabled));
    json.field("PosSaveCount", slot(PosSaveCount));
    json.field("PosGold", slot(PosGold));
    json.field("PosExpList", slot(PosExpList));
    json.field("PosSkills", slot(PosSkills));
    json.field("PosSwitches", slot(PosSwitches));
    json.field("PosVariables", slot(PosVariables));
    json.endObject();

    json.field("gold", r.gold);
    for (size_t kind = 0; kind < 3; ++kind) {
        json.key(KindKeys[kind]);
        json.beginArray();
        for (const ReportEntry& e : r.inventories[kind]) {
            json.beginObject();
            json.field("id", e.id);
            json.field("name", e.name);
            json.field("amount", e.amount);
            json.endObject();
        }
        json.endArray();
        // Gives each list a sibling key, such as armors_end beside armors.
        listEndJson(json, std::string(KindKeys[kind]) + "_end", r.inventoryEnds[kind]);
    }

    // Repeats the first element of actors. A save with no actors gives null here and an empty
    // array below.
    json.key("actor");
    if (r.actors.empty())
        json.null();
    else
        actorJson(json, r.actors.front());
    json.key("actors");
    json.beginArray();
    for (const ReportActor& a : r.actors)
        actorJson(json, a);
    json.endArray();

    json.key("switches");
    json.beginArray();
    for (const ReportSwitch& s : r.switches) {
        json.beginObject();
        json.field("number", s.number);
        json.field("name", s.name);
        json.field("value", switchValueName(s.value));
        json.endObject();
    }
    json.endArray();
    listEndJson(json, "switches_end", r.switchesEnd);

    json.key("variables");
    json.beginArray();
    for (const ReportVariable& v : r.variables) {
        json.beginObject();
        json.field("number", v.number);
        json.field("name", v.name);
        // the number for a whole number; nil and every other kind give null, told apart by the type
        json.key("value");
        if (v.row.kind == VariableKind::Fixnum)
            json.value(v.row.value);
        else
            json.null();
        // Type and text are written for each row, so a variable whose value is null above can
        // still be identified.
        json.field("type", displayText(variableTypeName(v.row)));
        json.field("text", displayText(variableValueText(v.row)));
        json.endObject();
    }
    json.endArray();
    listEndJson(json, "variables_end", r.variablesEnd);

    json.key("system");
    json.beginObject();
    flagJson(json, "save_disabled", r.system.saveDisabled);
    flagJson(json, "menu_disabled", r.system.menuDisabled);
    flagJson(json, "encounter_disabled", r.system.encounterDisabled);
    json.field("save_count", r.system.saveCount);
    json.endObject();
    json.endObject();
    return json.take();
}

namespace {

// Chooses the separator in gotText. A type name not listed here is printed as a container or
// object would be, so a new scalar type has to be added.
bool isScalar(const ValueDescription& v)
{
    return v.type == "Fixnum" || v.type == "Bignum" || v.type == "Float" || v.type == "true" || v.type == "false" ||
           v.type == "nil" || v.type == "Symbol" || v.type == "String";
}

} // namespace

std::string valueText(const ValueDescription& value)
{
    return changeValueText(value);
}

// Every line ends with a break, the last one too, and an empty list gives an empty string. A
// Fixnum 5 comes out as PATH = 5, an array as PATH : followed by its size.
std::string gotText(const std::vector<GotValue>& values)
{
    std::string out;
    for (const GotValue& g : values)
        out += g.path + (isScalar(g.value) ? " = " : " : ") + valueText(g.value) + "\n";
    return out;
}

std::string gotJson(const std::vector<GotValue>& values)
{
    JsonWriter json;
    json.beginArray();
    for (const GotValue& g : values) {
        json.beginObject();
        json.field("path", g.path);
        // Needed to read the value correctly: a Float and a String both arrive as JSON strings and
        // differ only by this field.
        json.field("type", g.value.type);
        json.key("value");
        const std::string& type = g.value.type;
        if (type == "Fixnum") {
            // A Marshal Fixnum fits easily into 64 bits, so parsing its text back cannot overflow.
            // A Bignum has no such bound and stays text.
            json.value(static_cast<int64_t>(std::stoll(g.value.text)));
        } else if (type == "true" || type == "false") {
            json.value(type == "true");
        } else if (type == "nil") {
            json.null();
        } else if (type == "String" && !g.value.utf8) {
            // The object keeps the text form of raw bytes from being taken for a string with the
            // same characters.
            json.beginObject();
            json.field("bytes", g.value.text);
            json.endObject();
        } else {
            // a Bignum or Float as written (JSON numbers need not fit 64 bits), the rest as text
            json.value(g.value.text);
        }
        json.endObject();
    }
    json.endArray();
    return json.take();
}

std::string withoutPagesText(const std::string& file, const SaveDocument& doc)
{
    std::string problem = doc.pagesProblem();
    // Drops trailing spaces so that the line break follows the message directly. The empty test
    // comes first, as back() must not be called on an empty string.
    while (!problem.empty() && problem.back() == ' ')
        problem.pop_back();
    return "File: " + file + "\nDumps: " + std::to_string(doc.dumpCount()) + "\n" + problem +
           "\nIts values are shown with quarlo-cli tree SAVE, read with quarlo-cli get SAVE PATH and written with "
           "quarlo-cli set SAVE 'PATH=VALUE'; the edits of the pages are refused.\n";
}

// What is absent is left out here, where the JSON writes null or an empty string: no damage line,
// no end note, no name column.
std::string reportText(const Report& r)
{
    std::ostringstream out;
    out << "File: " << r.file << "\n";
    out << "Generation: " << (r.variant == GameVariant::Vx ? "RPGVX (Vx)" : "RPGXP (Xp)") << "\n";
    if (r.damage)
        out << "Damaged: " << r.damageText << "\n";
    for (const std::string& w : r.warnings)
        out << "Warning: " << w << "\n";
    out << "Gold: " << r.gold << "\n";
    for (size_t kind = 0; kind < 3; ++kind) {
        out << "\n" << KindTitles[kind] << " (" << r.inventories[kind].size() << "):\n";
        for (const ReportEntry& e : r.inventories[kind])
            out << "  " << e.id << "\t" << e.amount << "\t" << e.name << "\n";
        if (!r.inventoryEnds[kind].empty())
            out << "  " << r.inventoryEnds[kind] << "\n";
    }

    for (const ReportActor& a : r.actors) {
        out << "\nActor " << a.id << ": " << a.nameLine << "\n";
        for (const ReportStat& s : a.stats)
            out << "  " << s.caption << ": " << s.value << "\n";
        out << "\nEquipment:\n";
        for (size_t s = 0; s < EquipCount; ++s) {
            out << "  " << SlotTitles[s] << ": " << a.equipment[s];
            // The name is empty for an empty slot, which then shows just its 0.
            if (!a.equipmentNames[s].empty())
                out << "\t" << a.equipmentNames[s];
            out << "\n";
        }
        // The heading ends without a line break because the first value brings its own: indexes 0,
        // 10, 20 start a new indented line, the rest follow after a space. That is also why the
        // Skills heading opens with two breaks, one to end the last row and one for the blank
        // line.
        out << "\nExperience table (" << a.expTable.size() << "):";
        for (size_t i = 0; i < a.expTable.size(); ++i)
            out << (i % 10 == 0 ? "\n  " : " ") << a.expTable[i];
        out << "\n\nSkills (" << a.skills.size() << "):\n";
        for (const ReportEntry& e : a.skills)
            out << "  " << e.id << "\t" << e.name << "\n";
        if (!a.skillsEnd.empty())
            out << "  " << a.skillsEnd << "\n";
    }

    out << "\nSwitches (" << r.switches.size() << "):\n";
    for (const ReportSwitch& s : r.switches) {
        out << "  " << switchNumberText(s.number) << "\t" << switchValueName(s.value);
        // The optional name comes last, so the columns before it keep their places whether or not
        // there is one.
        if (!s.name.empty())
            out << "\t" << s.name;
        out << "\n";
    }
    if (!r.switchesEnd.empty())
        out << "  " << r.switchesEnd << "\n";

    out << "\nVariables (" << r.variables.size() << "):\n";
    for (const ReportVariable& v : r.variables) {
        out << "  " << switchNumberText(v.number) << "\t" << displayText(variableTypeName(v.row)) << "\t"
            << displayText(variableValueText(v.row));
        if (!v.name.empty())
            out << "\t" << v.name;
        out << "\n";
    }
    if (!r.variablesEnd.empty())
        out << "  " << r.variablesEnd << "\n";

    // Folds the values as flagJson does: Other is tested first, then True, and whatever remains,
    // nil included, reads as off.
    auto yesNo = [](FlagValue v) { return v == FlagValue::Other ? "another value" : v == FlagValue::True ? "on" : "off"; };
    out << "\nGame System:\n";
    out << "  Save disabled: " << yesNo(r.system.saveDisabled) << "\n";
    out << "  Menu disabled: " << yesNo(r.system.menuDisabled) << "\n";
    out << "  Encounter disabled: " << yesNo(r.system.encounterDisabled) << "\n";
    out << "  Save count: " << r.system.saveCount << "\n";
    return out.str();
}

} // namespace quarlo::cli
