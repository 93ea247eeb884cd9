#pragma once

#include "SaveDocument.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarlo {

struct Settings;

// Level for an experience value: reaching a threshold exactly gives the new level.
int64_t LevelForExp(const std::vector<int64_t>& expTable, int64_t exp);

// The range a statistic row may take on the page.
struct StatRange {
    int64_t minimum = 0;
    int64_t maximum = 0;
    bool adjustable = false; // Level follows Experience and is never set directly
};

// The Player page's data: the first actor's name line, statistics with pending values,
// equipment, experience table and skills.
class ActorEditor {
public:
    static constexpr int LevelRow = 0;
    static constexpr int ExpRow = 1;
    static constexpr size_t MaxExpEntries = 100;

    bool hideUnnamed = false;

    // Reads the actor. Returns false when the save was closed by an error meanwhile.
    bool Fill(SaveDocument& doc, const Settings& settings);
    void Reset();

    // "name "character"" or the character name alone when the actor has no name (raw bytes).
    const std::string& NameLine() const { return nameLine_; }

    // Statistics.
    int64_t Stored(int row) const { return stored_.at(static_cast<size_t>(row)); }
    int64_t Pending(int row) const { return pending_.at(static_cast<size_t>(row)); }
    const std::vector<int64_t>& ExpTable() const { return expTable_; }
    StatRange RangeFor(int row) const;
    // The bar moved on a row: sets its pending value (clamped to the range), and the level
    // when it is the experience row. Returns true when any row now differs from the file.
    bool SetPending(int row, int64_t value);
    bool AnyPending() const;
    void Discard();
    // Writes every row the user set whose value differs from the file's, in row order.
    void Change(SaveDocument& doc);

    // Equipment: the box entry chosen for each slot (0 = the empty entry) and the stored ids.
    int EquipChoice(int slot) const { return equipChoice_.at(static_cast<size_t>(slot)); }
    int64_t EquipId(int slot) const { return equipIds_.at(static_cast<size_t>(slot)); }
    const std::vector<std::string>& EquipBox(int slot) const { return equipBoxes_.at(static_cast<size_t>(slot)); }
    // The user chose box entry `entry` for the slot: writes the id when it differs.
    void ChooseEquipment(SaveDocument& doc, const Settings& settings, int slot, int entry);

    // Skills.
    bool SkillsListed() const { return skillsListed_; }
    const std::vector<int64_t>& SkillIds() const { return skillIds_; } // every element, hidden too
    const std::vector<std::string>& SkillRows() const { return skillRows_; }
    const std::vector<std::string>& SkillOffer() const { return skillOffer_; }
    bool CanAddSkill() const { return skillWalkComplete_; }
    // Appends the offered skill to the array; returns the new row's index. *nextChoice gets
    // the offer index to choose next (-1 when the offer is empty).
    std::optional<size_t> AddSkill(SaveDocument& doc, const Settings& settings, size_t offerIndex,
                                   int* nextChoice = nullptr);

private:
    bool FillSkills(SaveDocument& doc, const Settings& settings);

    std::string nameLine_;
    std::array<int64_t, StatCount> stored_{};
    std::array<int64_t, StatCount> pending_{};
    // what the file really holds (stored_ shows a negative or oversized value as 0), and the
    // rows the user set since the last fill
    std::array<int64_t, StatCount> fileValues_{};
    std::array<bool, StatCount> userSet_{};
    std::vector<int64_t> expTable_;
    std::array<int64_t, EquipCount> equipIds_{};
    std::array<int, EquipCount> equipChoice_{};
    std::array<std::vector<std::string>, EquipCount> equipBoxes_;
    bool skillsListed_ = false;
    bool skillWalkComplete_ = false;
    std::vector<int64_t> skillIds_;
    std::vector<std::string> skillRows_;
    std::vector<std::string> skillOffer_;
};

} // namespace quarlo
