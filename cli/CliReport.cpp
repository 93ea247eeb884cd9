#include "CliReport.h"

#include "ActorEditor.h"
#include "CliSession.h"
#include "EditorText.h"
#include "InventoryEditor.h"
#include "QuarloError.h"

#include <filesystem>
#include <sstream>

namespace quarlo::cli {

namespace {

constexpr const char* KindKeys[] = {"armors", "weapons", "items"};
constexpr const char* KindTitles[] = {"Armors", "Weapons", "Items"};

// nil shows as off, as in the window; a value of any other kind as "other"
nlohmann::ordered_json FlagJson(FlagValue v)
{
    if (v == FlagValue::Other)
        return "other";
    return v == FlagValue::True;
}
constexpr const char* SlotKeys[] = {"weapon", "shield", "helmet", "armor", "accessory"};
constexpr const char* SlotTitles[] = {"Weapon", "Shield", "Helmet", "Armor", "Accessory"};

// A fill that gave up without a codec message met data it cannot read (a negative count).
void Require(Session& session, bool filled, const std::string& what)
{
    session.ThrowIfFailed(what);
    if (!filled)
        throw QuarloError(ErrorKind::Damaged, what + ": " + msg::IncorrectData);
}

std::string EquipmentName(const Settings& settings, int slot, int64_t id)
{
    if (id == 0)
        return {};
    const std::string name = NameOf(slot == 0 ? settings.WeaponNames : settings.ArmorNames, std::to_string(id));
    return name.empty() ? UnnamedCaption(id) : DisplayText(name);
}

nlohmann::ordered_json ActorJson(const ReportActor& a)
{
    using Json = nlohmann::ordered_json;
    Json actor = Json::object();
    actor["id"] = a.id;
    actor["name"] = a.name;
    actor["character_name"] = a.characterName;
    Json statList = Json::array();
    for (const ReportStat& s : a.stats)
        statList.push_back({{"caption", s.caption}, {"value", s.value}});
    actor["stats"] = statList;
    Json equipment = Json::object();
    Json equipmentNames = Json::object();
    for (size_t s = 0; s < EquipCount; ++s) {
        equipment[SlotKeys[s]] = a.equipment[s];
        equipmentNames[SlotKeys[s]] = a.equipmentNames[s];
    }
    actor["equipment"] = equipment;
    actor["exp_table"] = a.expTable;
    Json skills = Json::array();
    Json skillNames = Json::array();
    for (const ReportEntry& e : a.skills) {
        skills.push_back(e.id);
        skillNames.push_back(e.name);
    }
    actor["skills"] = skills;
    actor["name_line"] = a.nameLine;
    actor["equipment_names"] = equipmentNames;
    actor["skill_names"] = skillNames;
    return actor;
}

} // namespace

Report BuildReport(Session& session)
{
    SaveDocument& doc = session.doc();
    const Settings& settings = session.settings();
    Report r;
    r.file = std::filesystem::path(session.savePath()).filename().string();
    r.variant = doc.Variant();
    r.damage = doc.Damage();
    r.damageText = doc.DamageText();
    r.index = doc.Index();

    for (int kind = 0; kind < 3; ++kind) {
        InventoryEditor inventory;
        inventory.SetKind(kind);
        doc.AddListener(&inventory);
        const bool filled = inventory.Fill(doc, settings);
        doc.RemoveListener(&inventory);
        Require(session, filled, KindKeys[kind]);
        r.gold = inventory.Gold();
        for (const InventoryRow& row : inventory.Rows())
            r.inventories[static_cast<size_t>(kind)].push_back({row.id, DisplayText(row.caption), row.amount});
    }

    // every actor as the Player page shows it once chosen; the first stays selected
    for (size_t a = 0; a < doc.Actors().size(); ++a) {
        ActorEditor actor;
        const std::string what = "actor " + std::to_string(doc.Actors()[a].id);
        Require(session, actor.FillActor(doc, settings, a), what);
        ReportActor& shown = r.actors.emplace_back();
        shown.id = doc.Actors()[a].id;
        shown.name = DisplayText(doc.ReadString(doc.Position(PosActorName)));
        shown.characterName = DisplayText(doc.ReadString(doc.Position(PosCharacterName)));
        shown.nameLine = DisplayText(actor.NameLine());
        session.ThrowIfFailed(what);
        for (int row = 0; row < StatCount; ++row)
            shown.stats[static_cast<size_t>(row)] = {doc.StatCaptions()[static_cast<size_t>(row)], actor.Stored(row)};
        for (int slot = 0; slot < EquipCount; ++slot) {
            shown.equipment[static_cast<size_t>(slot)] = actor.EquipId(slot);
            shown.equipmentNames[static_cast<size_t>(slot)] = EquipmentName(settings, slot, actor.EquipId(slot));
        }
        shown.expTable = actor.ExpTable();
        // with no hidden rows the captions line up with the ids
        for (size_t i = 0; i < actor.SkillIds().size() && i < actor.SkillRows().size(); ++i)
            shown.skills.push_back({actor.SkillIds()[i], DisplayText(actor.SkillRows()[i]), 0});
    }
    doc.SelectActor(0);

    SwitchEditor switches;
    Require(session, switches.Fill(doc), "switches");
    r.switches.reserve(switches.Count());
    // the number is the element index: the game's switch id, named by the settings key of that id
    for (size_t i = 0; i < switches.Count(); ++i) {
        const int64_t number = static_cast<int64_t>(i);
        r.switches.push_back({number, DisplayText(NameOf(settings.SwitchNames, std::to_string(number))),
                              switches.Values()[i]});
    }
    r.switchesEnd = SwitchListEndText(switches);

    VariableEditor variables;
    Require(session, variables.Fill(doc), "variables");
    r.variables.reserve(variables.Count());
    for (size_t i = 0; i < variables.Count(); ++i) {
        const int64_t number = static_cast<int64_t>(i);
        r.variables.push_back({number, DisplayText(NameOf(settings.VariableNames, std::to_string(number))),
                               variables.Rows()[i]});
    }
    r.variablesEnd = variables.EndText();

    r.system = ReadSystemState(doc);
    session.ThrowIfFailed("system");
    return r;
}

nlohmann::ordered_json ReportJson(const Report& r)
{
    using Json = nlohmann::ordered_json;
    auto slot = [&](int s) { return r.index[static_cast<size_t>(s)]; };
    Json index = Json::object();
    index["PosArmors"] = slot(PosArmors);
    index["PosWeapons"] = slot(PosWeapons);
    index["PosItems"] = slot(PosItems);
    index["PosActorName"] = slot(PosActorName);
    index["PosCharacterName"] = slot(PosCharacterName);
    Json stats = Json::array();
    for (int i = 0; i < StatCount; ++i)
        stats.push_back(slot(PosStats + i));
    index["PosStats"] = stats;
    Json equip = Json::array();
    for (int i = 0; i < EquipCount; ++i)
        equip.push_back(slot(PosEquip + i));
    index["PosEquip"] = equip;
    index["PosSaveDisabled"] = slot(PosSaveDisabled);
    index["PosMenuDisabled"] = slot(PosMenuDisabled);
    index["PosEncounterDisabled"] = slot(PosEncounterDisabled);
    index["PosSaveCount"] = slot(PosSaveCount);
    index["PosGold"] = slot(PosGold);
    index["PosExpList"] = slot(PosExpList);
    index["PosSkills"] = slot(PosSkills);
    index["PosSwitches"] = slot(PosSwitches);
    index["PosVariables"] = slot(PosVariables);

    Json j = Json::object();
    j["file"] = r.file;
    j["variant"] = r.variant == GameVariant::Vx ? "Vx" : "Xp";
    // dump counts from 1, as in the message
    j["damaged"] = r.damage ? Json{{"dump", r.damage->dump + 1}, {"offset", r.damage->offset}, {"reason", r.damage->reason}}
                            : Json(nullptr);
    j["index"] = index;
    j["gold"] = r.gold;
    for (size_t kind = 0; kind < 3; ++kind) {
        Json list = Json::array();
        for (const ReportEntry& e : r.inventories[kind])
            list.push_back({{"id", e.id}, {"name", e.name}, {"amount", e.amount}});
        j[KindKeys[kind]] = list;
    }

    Json actors = Json::array();
    for (const ReportActor& a : r.actors)
        actors.push_back(ActorJson(a));
    j["actor"] = actors.empty() ? Json() : actors.front();
    j["actors"] = actors;

    // the two long lists are built in place: thousands of rows, each copied once otherwise
    Json& switches = j["switches"] = Json::array();
    switches.get_ref<Json::array_t&>().reserve(r.switches.size());
    for (const ReportSwitch& s : r.switches) {
        Json& row = switches.emplace_back(Json::object());
        row["number"] = s.number;
        row["name"] = s.name;
        row["value"] = SwitchValueName(s.value);
    }
    j["switches_end"] = r.switchesEnd.empty() ? Json() : Json(r.switchesEnd);
    Json& variables = j["variables"] = Json::array();
    variables.get_ref<Json::array_t&>().reserve(r.variables.size());
    for (const ReportVariable& v : r.variables) {
        Json& row = variables.emplace_back(Json::object());
        row["number"] = v.number;
        row["name"] = v.name;
        // the number for a whole number; nil and every other kind give null, told apart by the type
        row["value"] = v.row.kind == VariableKind::Fixnum ? Json(v.row.value) : Json();
        row["type"] = DisplayText(VariableTypeName(v.row));
        row["text"] = DisplayText(VariableValueText(v.row));
    }
    j["variables_end"] = r.variablesEnd.empty() ? Json() : Json(r.variablesEnd);
    j["system"] = {{"save_disabled", FlagJson(r.system.saveDisabled)},
                   {"menu_disabled", FlagJson(r.system.menuDisabled)},
                   {"encounter_disabled", FlagJson(r.system.encounterDisabled)},
                   {"save_count", r.system.saveCount}};
    return j;
}

std::string ReportText(const Report& r)
{
    std::ostringstream out;
    out << "File: " << r.file << "\n";
    out << "Generation: " << (r.variant == GameVariant::Vx ? "RPGVX (Vx)" : "RPGXP (Xp)") << "\n";
    if (r.damage)
        out << "Damaged: " << r.damageText << "\n";
    out << "Gold: " << r.gold << "\n";
    for (size_t kind = 0; kind < 3; ++kind) {
        out << "\n" << KindTitles[kind] << " (" << r.inventories[kind].size() << "):\n";
        for (const ReportEntry& e : r.inventories[kind])
            out << "  " << e.id << "\t" << e.amount << "\t" << e.name << "\n";
    }

    for (const ReportActor& a : r.actors) {
        out << "\nActor " << a.id << ": " << a.nameLine << "\n";
        for (const ReportStat& s : a.stats)
            out << "  " << s.caption << ": " << s.value << "\n";
        out << "\nEquipment:\n";
        for (size_t s = 0; s < EquipCount; ++s) {
            out << "  " << SlotTitles[s] << ": " << a.equipment[s];
            if (!a.equipmentNames[s].empty())
                out << "\t" << a.equipmentNames[s];
            out << "\n";
        }
        out << "\nExperience table (" << a.expTable.size() << "):";
        for (size_t i = 0; i < a.expTable.size(); ++i)
            out << (i % 10 == 0 ? "\n  " : " ") << a.expTable[i];
        out << "\n\nSkills (" << a.skills.size() << "):\n";
        for (const ReportEntry& e : a.skills)
            out << "  " << e.id << "\t" << e.name << "\n";
    }

    out << "\nSwitches (" << r.switches.size() << "):\n";
    for (const ReportSwitch& s : r.switches) {
        out << "  " << SwitchNumberText(s.number) << "\t" << SwitchValueName(s.value);
        if (!s.name.empty())
            out << "\t" << s.name;
        out << "\n";
    }
    if (!r.switchesEnd.empty())
        out << "  " << r.switchesEnd << "\n";

    out << "\nVariables (" << r.variables.size() << "):\n";
    for (const ReportVariable& v : r.variables) {
        out << "  " << SwitchNumberText(v.number) << "\t" << DisplayText(VariableTypeName(v.row)) << "\t"
            << DisplayText(VariableValueText(v.row));
        if (!v.name.empty())
            out << "\t" << v.name;
        out << "\n";
    }
    if (!r.variablesEnd.empty())
        out << "  " << r.variablesEnd << "\n";

    auto yesNo = [](FlagValue v) { return v == FlagValue::Other ? "another value" : v == FlagValue::True ? "on" : "off"; };
    out << "\nGame System:\n";
    out << "  Save disabled: " << yesNo(r.system.saveDisabled) << "\n";
    out << "  Menu disabled: " << yesNo(r.system.menuDisabled) << "\n";
    out << "  Encounter disabled: " << yesNo(r.system.encounterDisabled) << "\n";
    out << "  Save count: " << r.system.saveCount << "\n";
    return out.str();
}

} // namespace quarlo::cli
