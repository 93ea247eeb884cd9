#pragma once

#include "IdFilters.h"
#include "NameTable.h"
#include "QuarloError.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quarlo {

// Indexes of SlotFilters and of the equipment boxes (BoxWeapon, BoxArmor1 .. BoxArmor4).
enum SlotIndex : size_t { SlotWeapon = 0, SlotShield, SlotHelmet, SlotArmor, SlotAccessory, SlotCount };
// Indexes of EventItems, in the order of the inventory kinds.
enum KindIndex : size_t { KindArmors = 0, KindWeapons, KindItems, KindCount };

// Everything one settings load fills. A default-constructed object is the state before the
// first successful load: caption "Quarlo", no names, filters that allow nothing.
struct Settings {
    std::string TitleBase = "Quarlo";
    std::array<std::string, SlotCount> SlotFilters;
    std::string SkillFilter;
    std::array<std::string, KindCount> EventItems;
    NameTable ArmorNames;
    NameTable WeaponNames;
    NameTable ItemNames;
    NameTable SkillNames;
    NameTable SwitchNames;
    NameTable VariableNames;
};

// Builds the tables from a settings text. Never fails: missing sections and keys read as empty.
Settings parseSettings(std::string_view text);

// Settings files larger than this are refused unread.
inline constexpr std::uintmax_t MaxSettingsFileSize = 16u * 1024 * 1024;

// Loads the settings file at path into settings, all or nothing: on failure settings is left
// exactly as it was, and a missing file is a failure. An empty path loads the built-in defaults.
// A file that cannot be read or used fails as BadSettings, its message ending in ". ".
// Throws QuarloError when the built-in defaults cannot be inflated.
Status loadSettings(const std::filesystem::path& path, Settings& settings);

// The start-up load of the program's own file: as LoadSettings, but when no file exists at
// path the built-in defaults are loaded without a word.
Status loadStartupSettings(const std::filesystem::path& path, Settings& settings);

// The built-in default settings text (packed resource 112).
std::string defaultSettingsText();

// Settings bytes as UTF-8 for display: unchanged when the text is valid UTF-8, otherwise read
// as Windows-1252. Tables keep the raw bytes; lookups compare those.
std::string displayText(std::string_view raw);

} // namespace quarlo
