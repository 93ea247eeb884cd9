#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quarlo {

enum class GameVariant { Xp, Vx };

// Slots of SaveIndex. 0 in a slot means "not found".
enum Slot : int {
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
    PosInventoryEnd = 28,
    PosSkillsEnd = 29,
};

inline constexpr int SaveIndexSize = 30;
inline constexpr int SearchedSlotCount = 28;
inline constexpr int StatCount = 10;
inline constexpr int EquipCount = 5;

using SaveIndex = std::array<int32_t, SaveIndexSize>;

struct StatField {
    std::string_view vxPattern;
    std::string_view vxCaption;
    std::string_view xpPattern;
    std::string_view xpCaption;
};

// The ten statistics rows; the Vx pattern is tried first.
inline constexpr std::array<StatField, StatCount> StatFields{{
    {"@leveli", "Level", "@leveli", "Level"},
    {"@expi", "Experience", "@expi", "Experience"},
    {"@hpi", "Health", "@hpi", "Health"},
    {"@mpi", "Mana", "@spi", "Mana"},
    {"@maxhp_plusi", "Health Plus", "@maxhp_plusi", "Health Plus"},
    {"@maxmp_plusi", "Mana Plus", "@maxsp_plusi", "Mana Plus"},
    {"@atk_plusi", "Attack Plus", "@str_plusi", "Strength Plus"},
    {"@def_plusi", "Defense Plus", "@dex_plusi", "Dextery Plus"},
    {"@agi_plusi", "Agility Plus", "@agi_plusi", "Agility Plus"},
    {"@spi_plusi", "Spirit Plus", "@int_plusi", "Intelligence Plus"},
}};

inline constexpr std::array<std::string_view, EquipCount> EquipPatterns{
    "@weapon_idi", "@armor1_idi", "@armor2_idi", "@armor3_idi", "@armor4_idi"};

} // namespace quarlo
