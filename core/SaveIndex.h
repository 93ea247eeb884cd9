#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quarlo {

enum class GameVariant { Xp, Vx };

// The fields of SaveIndex, each a byte position in the image; 0 means "not found". A field is
// no number: IndexSlot gives its place in SaveIndex, StatIndexField and EquipIndexField the
// fields of a row or slot.
enum class IndexField : int {
    PosArmors = 0,
    PosWeapons = 1,
    PosItems = 2,
    PosActorName = 3,
    PosCharacterName = 4,
    PosStats = 5,          // 5 .. 14, one per statistic row
    PosEquip = 15,         // 15 .. 19: weapon, armor 1 .. 4
    PosSaveDisabled = 20,
    PosMenuDisabled = 21,
    PosEncounterDisabled = 22,
    PosSaveCount = 23,
    PosGold = 24,
    PosExpList = 25,
    PosSkills = 26,
    PosSwitches = 27,
    PosVariables = 28,     // 0 also when the save holds no readable variables
    // kept by the page on display, not found at open
    PosInventoryEnd = 29,
    PosSkillsEnd = 30,
};

using enum IndexField;

inline constexpr int SaveIndexSize = 31;
inline constexpr int SearchedFieldCount = 29;
inline constexpr int StatCount = 10;
inline constexpr int EquipCount = 5;

// The field's place in SaveIndex.
constexpr size_t indexSlot(IndexField field)
{
    return static_cast<size_t>(field);
}
// The field in place `slot` of SaveIndex (0 .. SaveIndexSize - 1), for walks over every field.
constexpr IndexField fieldInSlot(int slot)
{
    return static_cast<IndexField>(slot);
}
// The field of statistic row `row` (0 .. StatCount - 1) and of equipment slot `slot` (0 weapon,
// 1 .. 4 armors).
constexpr IndexField statIndexField(int row)
{
    return fieldInSlot(static_cast<int>(PosStats) + row);
}
constexpr IndexField equipIndexField(int slot)
{
    return fieldInSlot(static_cast<int>(PosEquip) + slot);
}

// The slots that lie in the actor the Player page shows: SaveDocument::selectActor points them
// at another stored actor.
inline constexpr int ActorIndexFieldCount = 2 + StatCount + EquipCount + 2;
inline constexpr std::array<IndexField, ActorIndexFieldCount> ActorIndexFields = [] {
    std::array<IndexField, ActorIndexFieldCount> list{};
    size_t k = 0;
    list[k++] = PosActorName;
    list[k++] = PosCharacterName;
    for (int r = 0; r < StatCount; ++r)
        list[k++] = statIndexField(r);
    for (int e = 0; e < EquipCount; ++e)
        list[k++] = equipIndexField(e);
    list[k++] = PosExpList;
    list[k++] = PosSkills;
    return list;
}();

using SaveIndex = std::array<int32_t, SaveIndexSize>;

// The instance variables the statistics rows come from, each a Fixnum; the Vx name is tried
// first.
struct StatField {
    std::string_view vxName;
    std::string_view vxCaption;
    std::string_view xpName;
    std::string_view xpCaption;
};

inline constexpr std::array<StatField, StatCount> StatFields{{
    {"@level", "Level", "@level", "Level"},
    {"@exp", "Experience", "@exp", "Experience"},
    {"@hp", "Health", "@hp", "Health"},
    {"@mp", "Mana", "@sp", "Mana"},
    {"@maxhp_plus", "Health Plus", "@maxhp_plus", "Health Plus"},
    {"@maxmp_plus", "Mana Plus", "@maxsp_plus", "Mana Plus"},
    {"@atk_plus", "Attack Plus", "@str_plus", "Strength Plus"},
    {"@def_plus", "Defense Plus", "@dex_plus", "Dextery Plus"},
    {"@agi_plus", "Agility Plus", "@agi_plus", "Agility Plus"},
    {"@spi_plus", "Spirit Plus", "@int_plus", "Intelligence Plus"},
}};

inline constexpr std::array<std::string_view, EquipCount> EquipNames{
    "@weapon_id", "@armor1_id", "@armor2_id", "@armor3_id", "@armor4_id"};

} // namespace quarlo
