#pragma once

#include "InventoryEditor.h"
#include "SaveComparison.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quarlo {

struct Settings;

// A value as the comparison and quarlo-cli print it: "12", "\"Potion\"", "bytes(ff00)",
// "link to #3[1]".
std::string changeValueText(const ValueDescription& value);

// The name the settings give what a changed path holds, for a person reading the list: the
// switch or variable (Game_Switches.@data[K]), the item, weapon or armor of an inventory
// (Game_Party.@items{K}), and for an actor's @weapon_id, @armorN_id and @skills[i] the one each
// side's id names ("Club -> Sword" when both do and differ). Empty when the settings name none.
std::string changeName(const ValueChange& change, const Settings& settings);

// Which page shows the value a path leads to, and which of its rows.
struct ChangePlace {
    enum class Page { Switch, Variable, Party, Player, Objects };
    Page page = Page::Objects;
    int64_t number = 0; // Switch, Variable: the element; Player: the actor's id; Party: the item's id
    // Party: the inventory of an item, weapon or armor; nothing for the gold
    std::optional<InventoryKind> inventory;
};
ChangePlace placeOfChange(const std::string& path);

} // namespace quarlo
