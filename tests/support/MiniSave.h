#pragma once

#include "ByteBuilder.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace quarlo::test {

// A small hand-made save image: Marshal-shaped where the editor looks, filler elsewhere.
// Every field the index needs is present and marked by its slot name.
struct MiniSaveOptions {
    bool vx = false;
    int64_t saveCount = 5;
    char saveDisabled = 'F';
    char menuDisabled = 'T';
    char encounterDisabled = '0';
    std::string switches = "0TF";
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

inline ByteBuilder MakeMiniSave(const MiniSaveOptions& o = {})
{
    ByteBuilder b;
    b.raw({0x04, 0x08, '[', 0x06, '[', 0x07, '"'}).fixnum(static_cast<int64_t>(o.characterName.size())).text(o.characterName);
    b.text("i").fixnum(0);
    b.text("\x04\x08o:\x10Game_System\x06");
    b.text(":\x10@save_counti").mark("PosSaveCount").fixnum(o.saveCount);
    b.text(":\x13@save_disabled").mark("PosSaveDisabled").raw({static_cast<uint8_t>(o.saveDisabled)});
    b.text(":\x13@menu_disabled").mark("PosMenuDisabled").raw({static_cast<uint8_t>(o.menuDisabled)});
    if (!o.omitEncounter)
        b.text(":\x18@encounter_disabled").mark("PosEncounterDisabled").raw({static_cast<uint8_t>(o.encounterDisabled)});
    b.text("\x04\x08o:\x12Game_Switches\x06:\x0a@data[").mark("PosSwitches").fixnum(static_cast<int64_t>(o.switches.size()));
    b.mark("SwitchElements").text(o.switches);
    b.text("\x04\x08o:\x10Game_Actors\x06:\x0a@data[").fixnum(2).text("0o:\x0fGame_Actor\x10");
    b.text(":\x0a@name\"").mark("PosActorName").fixnum(static_cast<int64_t>(o.name.size())).text(o.name);
    b.text(":\x14@character_name\"").mark("PosCharacterName").fixnum(static_cast<int64_t>(o.characterName.size())).text(o.characterName);
    const char* equipNames[] = {"@weapon_idi", "@armor1_idi", "@armor2_idi", "@armor3_idi", "@armor4_idi"};
    for (int e = 0; e < 5; ++e)
        b.text(":\x10").text(equipNames[e]).mark("PosEquip" + std::to_string(e)).fixnum(o.equip[static_cast<size_t>(e)]);
    const char* xp[] = {"@leveli", "@expi", "@hpi", "@spi", "@maxhp_plusi", "@maxsp_plusi", "@str_plusi", "@dex_plusi", "@agi_plusi", "@int_plusi"};
    const char* vx[] = {"@leveli", "@expi", "@hpi", "@mpi", "@maxhp_plusi", "@maxmp_plusi", "@atk_plusi", "@def_plusi", "@agi_plusi", "@spi_plusi"};
    for (int r = 0; r < 10; ++r)
        b.text(":\x0c").text(o.vx ? vx[r] : xp[r]).mark("PosStats" + std::to_string(r)).fixnum(o.stats[static_cast<size_t>(r)]);
    b.text(":\x0c@exp_list[").mark("PosExpList").fixnum(static_cast<int64_t>(o.expList.size()) + 1).text("0");
    for (int64_t v : o.expList)
        b.text("i").fixnum(v);
    b.text(":\x0c@skills[").mark("PosSkills").fixnum(static_cast<int64_t>(o.skills.size()));
    for (int64_t v : o.skills)
        b.text("i").fixnum(v);
    b.mark("SkillsEnd").text("0");
    b.text("\x04\x08o:\x0fGame_Party\x06:\x0a@goldi").mark("PosGold").fixnum(o.gold);
    auto hash = [&](const char* field, const std::string& mark, const std::vector<std::pair<int64_t, int64_t>>& pairs) {
        b.text(":\x0c").text(field).mark(mark).fixnum(static_cast<int64_t>(pairs.size()));
        for (auto [k, v] : pairs)
            b.text("i").fixnum(k).text("i").fixnum(v);
        b.mark(mark + "End");
    };
    hash("@armors{", "PosArmors", o.armors);
    hash("@weapons{", "PosWeapons", o.weapons);
    hash("@items{", "PosItems", o.items);
    b.text("\x04\x08o:\x0eGame_Map\x06:\x0a@mapu").padTo(o.size, 'x');
    return b;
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

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFile(const std::filesystem::path& path);

} // namespace quarlo::test
