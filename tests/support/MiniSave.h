#pragma once

#include "ByteBuilder.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quarlo::test {

// A small hand-made save image: a valid Marshal stream of the dumps the editor reads.
// Every field the index needs is present and marked by its slot name.
struct MiniSaveOptions {
    bool vx = false;
    int64_t saveCount = 5;
    char saveDisabled = 'F';
    char menuDisabled = 'T';
    char encounterDisabled = '0';
    std::string switches = "0TF"; // the array's element bytes
    std::optional<int64_t> switchCount; // the count written, when not the bytes' length
    // Game_Variables' @data value as bytes ("[", count, elements); no Game_Variables without it
    std::optional<std::string> variablesData;
    int64_t gold = 100;
    std::vector<std::pair<int64_t, int64_t>> armors{{1, 2}, {19, 1}};
    std::vector<std::pair<int64_t, int64_t>> weapons{{2, 1}};
    std::vector<std::pair<int64_t, int64_t>> items{{2, 5}, {4, 300}, {7, 99}};
    std::string name = "Alex";
    std::string characterName = "001-Fighter01";
    std::vector<int64_t> stats{3, 65, 500, 120, 0, 0, 10, 20, 30, 40};
    std::vector<int64_t> equip{2, 0, 19, 52, 0};
    std::vector<int64_t> skills{73};
    std::vector<int64_t> expList{0, 25, 65, 120};
    bool omitEncounter = false;
    size_t size = 9000;
};

inline ByteBuilder makeMiniSave(const MiniSaveOptions& o = {})
{
    ByteBuilder b;
    auto symbol = [&](std::string_view name) -> ByteBuilder& {
        return b.text(":").fixnum(static_cast<int64_t>(name.size())).text(name);
    };
    auto string = [&](std::string_view text) -> ByteBuilder& {
        return b.text("\"").fixnum(static_cast<int64_t>(text.size())).text(text);
    };
    auto object = [&](std::string_view klass, int64_t ivars) -> ByteBuilder& {
        b.text("o");
        symbol(klass);
        return b.fixnum(ivars);
    };
    auto fixnumIvar = [&](std::string_view name, const std::string& mark, int64_t value) {
        symbol(name).text("i").mark(mark).fixnum(value);
    };

    b.raw({0x04, 0x08, '[', 0x06, '[', 0x07});
    string(o.characterName).text("i").fixnum(0);
    b.raw({0x04, 0x08});
    object("Game_System", o.omitEncounter ? 3 : 4);
    fixnumIvar("@save_count", "PosSaveCount", o.saveCount);
    symbol("@save_disabled").mark("PosSaveDisabled").raw({static_cast<uint8_t>(o.saveDisabled)});
    symbol("@menu_disabled").mark("PosMenuDisabled").raw({static_cast<uint8_t>(o.menuDisabled)});
    if (!o.omitEncounter)
        symbol("@encounter_disabled").mark("PosEncounterDisabled").raw({static_cast<uint8_t>(o.encounterDisabled)});
    b.raw({0x04, 0x08});
    object("Game_Switches", 1);
    symbol("@data").text("[").mark("PosSwitches").fixnum(static_cast<int64_t>(o.switchCount.value_or(o.switches.size())));
    b.mark("SwitchElements").text(o.switches);
    if (o.variablesData) {
        b.raw({0x04, 0x08});
        object("Game_Variables", 1);
        symbol("@data").mark("VariablesData").text(*o.variablesData);
    }

    b.raw({0x04, 0x08});
    object("Game_Actors", 1);
    symbol("@data").text("[").fixnum(2).text("0");
    object("Game_Actor", 19);
    symbol("@name").text("\"").mark("PosActorName").fixnum(static_cast<int64_t>(o.name.size())).text(o.name);
    symbol("@character_name").text("\"").mark("PosCharacterName").fixnum(static_cast<int64_t>(o.characterName.size())).text(o.characterName);
    const char* equipNames[] = {"@weapon_id", "@armor1_id", "@armor2_id", "@armor3_id", "@armor4_id"};
    for (int e = 0; e < 5; ++e)
        fixnumIvar(equipNames[e], "PosEquip" + std::to_string(e), o.equip[static_cast<size_t>(e)]);
    const char* xp[] = {"@level", "@exp", "@hp", "@sp", "@maxhp_plus", "@maxsp_plus", "@str_plus", "@dex_plus", "@agi_plus", "@int_plus"};
    const char* vx[] = {"@level", "@exp", "@hp", "@mp", "@maxhp_plus", "@maxmp_plus", "@atk_plus", "@def_plus", "@agi_plus", "@spi_plus"};
    for (int r = 0; r < 10; ++r)
        fixnumIvar(o.vx ? vx[r] : xp[r], "PosStats" + std::to_string(r), o.stats[static_cast<size_t>(r)]);
    symbol("@exp_list").text("[").mark("PosExpList").fixnum(static_cast<int64_t>(o.expList.size()) + 1).text("0");
    for (int64_t v : o.expList)
        b.text("i").fixnum(v);
    symbol("@skills").text("[").mark("PosSkills").fixnum(static_cast<int64_t>(o.skills.size()));
    for (int64_t v : o.skills)
        b.text("i").fixnum(v);
    b.mark("SkillsEnd");

    b.raw({0x04, 0x08});
    object("Game_Party", 4);
    fixnumIvar("@gold", "PosGold", o.gold);
    auto hash = [&](const char* field, const std::string& mark, const std::vector<std::pair<int64_t, int64_t>>& pairs) {
        symbol(field).text("{").mark(mark).fixnum(static_cast<int64_t>(pairs.size()));
        for (auto [k, v] : pairs)
            b.text("i").fixnum(k).text("i").fixnum(v);
        b.mark(mark + "End");
    };
    hash("@armors", "PosArmors", o.armors);
    hash("@weapons", "PosWeapons", o.weapons);
    hash("@items", "PosItems", o.items);

    // the map's bulk: a string sized so that the image is o.size bytes long where it can be
    b.raw({0x04, 0x08});
    object("Game_Map", 1);
    symbol("@map").text("\"");
    const int64_t room = static_cast<int64_t>(o.size) - b.size();
    int64_t length = 0;
    for (int64_t prefix = 1; prefix <= 5; ++prefix) {
        ByteBuilder probe;
        probe.fixnum(room - prefix);
        if (room - prefix >= 0 && probe.size() == prefix) {
            length = room - prefix;
            break;
        }
    }
    b.fixnum(length);
    b.data.resize(b.data.size() + static_cast<size_t>(length), 'x');
    return b;
}

// A whole save of another layout: none of the classes the pages edit, only a Game_Timer, a
// Hash and an Array with a String (the bulk, so that the file is `size` bytes long). Its first
// dump is the character list every save starts with. Marks: TimerCount (the Fixnum's body).
inline ByteBuilder makeOtherLayoutSave(size_t size = 9000)
{
    ByteBuilder b;
    auto symbol = [&](std::string_view name) -> ByteBuilder& {
        return b.text(":").fixnum(static_cast<int64_t>(name.size())).text(name);
    };
    auto string = [&](std::string_view text) -> ByteBuilder& {
        return b.text("\"").fixnum(static_cast<int64_t>(text.size())).text(text);
    };
    b.raw({0x04, 0x08, '[', 0x06, '[', 0x07});
    string("Hero").text("i").fixnum(0);
    b.raw({0x04, 0x08, 'o'});
    symbol("Game_Timer").fixnum(2);
    symbol("@count").text("i").mark("TimerCount").fixnum(42);
    symbol("@working").text("F");
    b.raw({0x04, 0x08, '{'}).fixnum(2);
    b.text("i").fixnum(1);
    string("one");
    symbol("key").text("[").fixnum(2);
    string("text").text("i").fixnum(5);
    b.raw({0x04, 0x08, '[', 0x06, '"'});
    // the bulk's length takes three bytes for any size from 256 to 65535
    const int64_t length = static_cast<int64_t>(size) - b.size() - 3;
    b.fixnum(length);
    b.data.resize(b.data.size() + static_cast<size_t>(length), 'x');
    return b;
}

// Game_Variables' @data for MiniSaveOptions::variablesData: elements given as their bytes.
inline std::string variablesArray(const std::vector<std::string>& elements)
{
    ByteBuilder b;
    b.text("[").fixnum(static_cast<int64_t>(elements.size()));
    for (const std::string& e : elements)
        b.text(e);
    return {b.data.begin(), b.data.end()};
}

// A second Game_Party dump (@gold 5) to put behind a fixture: a small last dump that can grow,
// whose paths are named by number, not by class.
inline std::vector<uint8_t> secondPartyDump()
{
    return {0x04, 0x08, 'o', ':', 0x0F, 'G', 'a', 'm', 'e', '_', 'P', 'a', 'r', 't', 'y', 0x06, ':', 0x0A, '@', 'g', 'o',
            'l', 'd', 'i', 0x0A};
}

// A fresh folder under the system's temporary folder, removed at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path file(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readFile(const std::filesystem::path& path);

} // namespace quarlo::test
