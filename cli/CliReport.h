#pragma once

#include "MarshalReader.h"
#include "SaveIndex.h"
#include "SavePath.h"
#include "SwitchEditor.h"
#include "SystemFlags.h"
#include "VariableEditor.h"


#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarlo {
class SaveDocument;
}

namespace quarlo::cli {

class Session;

// Display names are UTF-8 (DisplayText); ids without a name carry the unnamed caption.
struct ReportEntry {
    int64_t id = 0;
    std::string name;
    int64_t amount = 0;
};

struct ReportStat {
    std::string caption;
    int64_t value = 0;
};

// One actor stored in Game_Actors, as the Player page shows it.
struct ReportActor {
    int64_t id = 0; // the element of Game_Actors' @data
    std::string name;
    std::string characterName;
    std::string nameLine;
    std::array<ReportStat, StatCount> stats;
    std::array<int64_t, EquipCount> equipment{};
    std::array<std::string, EquipCount> equipmentNames; // empty for an empty slot
    std::vector<int64_t> expTable;
    std::vector<ReportEntry> skills; // amount unused
    std::string skillsEnd; // where and why the skills stop short of the array; empty when they do not
};

struct ReportVariable {
    int64_t number = 0;
    std::string name; // empty when the settings name none
    VariableRow row;
};

struct ReportSwitch {
    int64_t number = 0;
    std::string name; // empty when the settings name none
    SwitchValue value = SwitchValue::None;
};

// What the three pages and the Game System menu show for one save.
struct Report {
    std::string file;
    GameVariant variant = GameVariant::Xp;
    std::optional<MarshalDamage> damage; // where the file stops being whole dumps
    std::string damageText;
    SaveIndex index{};
    int64_t gold = 0;
    std::array<std::vector<ReportEntry>, 3> inventories; // armors, weapons, items
    std::array<std::string, 3> inventoryEnds; // where and why each stops short of its hash; empty when it does not
    std::vector<std::string> warnings; // what the game would not read as Quarlo does
    std::vector<ReportActor> actors; // every actor stored, in id order; the first is the one shown first
    std::vector<ReportSwitch> switches; // element 0 first; the number is the element index
    std::string switchesEnd; // where and why the list stops short of the array; empty when it does not
    std::vector<ReportVariable> variables; // element 0 first; the number is the element index
    std::string variablesEnd; // why the list stops short of the array or is empty; empty when it does not
    SystemState system;
};

// Reads everything the pages read; throws QuarloError when the save turns out damaged.
Report buildReport(Session& session);

// One value get prints: its path as written back, and the value.
struct GotValue {
    std::string path;
    ValueDescription value;
};
// A value as get prints it: a number, true, false, nil, :symbol, a string quoted as a path
// writes it (bytes(HEX) when not UTF-8), the size of an array or hash, an object's class.
std::string valueText(const ValueDescription& value);
// A line each: PATH = VALUE for whole numbers, floats, true, false, nil, symbols and strings,
// PATH : TYPE for the rest (an array or hash with its size, an object with its class).
std::string gotText(const std::vector<GotValue>& values);
// One JSON array of {"path", "type", "value"}, without a final line break.
std::string gotJson(const std::vector<GotValue>& values);

// The report as JSON text, two spaces a level, without a final line break.
std::string reportJson(const Report& report);
std::string reportText(const Report& report);
// What show prints for a whole save without the pages' fields: the file, its dumps, why the
// pages cannot show it and what still works on it.
std::string withoutPagesText(const std::string& file, const SaveDocument& doc);

} // namespace quarlo::cli
