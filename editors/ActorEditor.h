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
int64_t levelForExp(const std::vector<int64_t>& expTable, int64_t exp);

// The range a statistic row may take on the page.
struct StatRange {
    int64_t minimum = 0;
    int64_t maximum = 0;
    bool adjustable = false; // Level follows Experience and is never set directly
};

// An entry of an equipment box or of the skill offer: names can repeat, so each carries its id.
struct BoxEntry {
    int64_t id = 0;
    std::string name; // the settings' bytes, or the unnamed caption
    bool operator==(const BoxEntry&) const = default;
};

// The Player page's data for the actor the save has selected (SaveDocument::selectActor; the
// first stored actor unless another was chosen): name line, statistics with pending values,
// equipment, experience table and skills. The edits write to the actor it was filled with:
// once the save selects another, they write nothing until the next fill.
class ActorEditor {
public:
    static constexpr int LevelRow = 0;
    static constexpr int ExpRow = 1;
    static constexpr size_t MaxExpEntries = 100;

    bool hideUnnamed = false;

    // Reads the selected actor. Returns false when the save was closed by an error meanwhile.
    bool fill(SaveDocument& doc, const Settings& settings);
    // Selects actors()[which] in the save and reads it; false when there is no such actor
    // (nothing changes then) or the save was closed by an error.
    bool fillActor(SaveDocument& doc, const Settings& settings, size_t which);
    void reset();
    // The place in SaveDocument::actors() of the actor read; nothing before a fill.
    std::optional<size_t> actorIndex() const { return actorIndex_; }

    // "name "character"" or the character name alone when the actor has no name (raw bytes).
    const std::string& nameLine() const { return nameLine_; }
    // The game's @actor_id of the actor shown; nothing when the save holds none.
    std::optional<int64_t> actorId() const { return actorId_; }
    // The name line and the actor's id (" - #001", as unnamed captions write ids), as the page
    // shows it.
    std::string labelText() const;

    // Statistics. Stored is what the file holds, negative values included.
    int64_t stored(int row) const { return stored_.at(static_cast<size_t>(row)); }
    int64_t pending(int row) const { return pending_.at(static_cast<size_t>(row)); }
    const std::vector<int64_t>& expTable() const { return expTable_; }
    StatRange rangeFor(int row) const;
    // The bar moved on a row: sets its pending value (clamped to the range), and the level
    // when it is the experience row. Returns true when any row now differs from the file.
    bool setPending(int row, int64_t value);
    bool anyPending() const;
    void discard();
    // Writes every row the user set whose value differs from the file's, in row order.
    void change(SaveDocument& doc);

    // The five boxes as a settings load leaves them: the empty entry (id 0), then the entries
    // whose id the slot's filter allows, in table order.
    static std::array<std::vector<BoxEntry>, EquipCount> equipmentBoxes(const Settings& settings);
    // Equipment: the box entry chosen for each slot (0 = the empty entry) and the stored ids.
    // A stored id the box does not offer gets an entry of its own at the end of that box.
    int equipChoice(int slot) const { return equipChoice_.at(static_cast<size_t>(slot)); }
    int64_t equipId(int slot) const { return equipIds_.at(static_cast<size_t>(slot)); }
    const std::vector<BoxEntry>& equipBox(int slot) const { return equipBoxes_.at(static_cast<size_t>(slot)); }
    // The user chose box entry `entry` for the slot: when that is another entry than the one
    // chosen, writes its id.
    void chooseEquipment(SaveDocument& doc, const Settings& settings, int slot, int entry);

    // Skills.
    bool skillsListed() const { return skillsListed_; }
    const std::vector<int64_t>& skillIds() const { return skillIds_; } // every element, hidden too
    const std::vector<std::string>& skillRows() const { return skillRows_; }
    const std::vector<BoxEntry>& skillOffer() const { return skillOffer_; }
    bool canAddSkill() const { return skillWalkComplete_; }
    // Why the skills stop before the list's end; empty when they do not.
    const std::string& skillsEndText() const { return skillsEndText_.text(); }
    const Message& skillsEndMessage() const { return skillsEndText_; } // the same by message id
    // Appends the offered skill to the array; returns the new row's index. *nextChoice gets
    // the offer index to choose next (-1 when the offer is empty).
    std::optional<size_t> addSkill(SaveDocument& doc, const Settings& settings, size_t offerIndex,
                                   int* nextChoice = nullptr);

private:
    bool fillSkills(SaveDocument& doc, const Settings& settings);
    // Elements 1 on of @exp_list, as far as they are whole numbers that do not fall.
    void readExpTable(const SaveDocument& doc, int32_t slot);
    // The save still has the actor of the last fill selected.
    bool showsSelected(const SaveDocument& doc) const;

    std::optional<size_t> actorIndex_;
    std::string nameLine_;
    std::optional<int64_t> actorId_;
    std::array<int64_t, StatCount> stored_{};
    std::array<int64_t, StatCount> pending_{};
    // the rows the user set since the last fill: only those are written
    std::array<bool, StatCount> userSet_{};
    std::vector<int64_t> expTable_;
    std::array<int64_t, EquipCount> equipIds_{};
    std::array<int, EquipCount> equipChoice_{};
    std::array<std::vector<BoxEntry>, EquipCount> equipBoxes_;
    bool skillsListed_ = false;
    bool skillWalkComplete_ = false;
    Message skillsEndText_;
    std::vector<int64_t> skillIds_;
    std::vector<std::string> skillRows_;
    std::vector<BoxEntry> skillOffer_;
};

} // namespace quarlo
