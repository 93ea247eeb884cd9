#pragma once

#include "SaveDocument.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarlo {

struct Settings;

// One key/value pair of the inventory hash shown. The positions follow every edit.
struct InventoryRow {
    std::string caption; // the settings' bytes, or the unnamed caption
    int64_t id = 0;
    int64_t amount = 0;
    int32_t keyPos = 0;
    int32_t valuePos = 0;
};

enum class InventoryKind { Armors = 0, Weapons = 1, Items = 2 };

// The index field of a kind's hash in Game_Party.
constexpr IndexField inventoryField(InventoryKind kind)
{
    switch (kind) {
    case InventoryKind::Armors: return PosArmors;
    case InventoryKind::Weapons: return PosWeapons;
    case InventoryKind::Items: return PosItems;
    }
    return PosArmors;
}

// The Party page's data: gold, the rows of the chosen hash and what can still be added.
// While the page is shown it is the save's page hook, so that every edit moves the rows.
class InventoryEditor : public SaveListener {
public:
    static constexpr int64_t MaxGold = 9999999;
    static constexpr int64_t MaxAmount = 99;

    // Options that survive files.
    bool hideUnnamed = false;
    bool allowEventItems = false;

    // Reads gold and the hash of the current kind; rebuilds rows (file order) and the offer.
    // Returns false when the save was closed by an error meanwhile.
    bool fill(SaveDocument& doc, const Settings& settings);
    // Forgets rows, offer and sort, as when another kind is chosen or the file changes.
    void reset();

    int kind() const { return kind_; }
    // Out of 0..2 means 0, like a box with nothing chosen.
    void setKind(int kind);

    int64_t gold() const { return gold_; }
    const std::vector<InventoryRow>& rows() const { return rows_; }
    std::vector<InventoryRow>& rows() { return rows_; }
    const std::vector<std::string>& offer() const { return offer_; }
    // The id each offered name stands for: names repeat in games' data, ids do not.
    const std::vector<int64_t>& offerIds() const { return offerIds_; }
    // False when the walk met something other than Fixnum pairs or the end of the image:
    // the rows read are shown, but nothing can be added.
    bool canAdd() const { return walkComplete_; }
    // Why the rows stop before the hash's end; empty when they do not.
    const std::string& endText() const { return endText_.text(); }
    const Message& endMessage() const { return endText_; } // the same by message id
    // Pairs in the hash, hidden ones included.
    int64_t pairCount() const { return pairCount_; }

    // Gold clamped to 0 .. MaxGold.
    void setGold(SaveDocument& doc, int64_t gold);
    // Adds a pair for the offered entry (its own id) with amount clamped to 1..99; returns the new row's
    // index (in display order), or nothing when nothing was added. Removes the name from the
    // offer; *nextChoice gets the offer index to choose next (-1 when the offer is empty).
    std::optional<size_t> addItem(SaveDocument& doc, size_t offerIndex, int64_t amount, int* nextChoice = nullptr);
    // Writes the amount (clamped to 0..99) of a row; returns the row's new index in display
    // order (the list stays sorted), or nothing when nothing was written.
    std::optional<size_t> setItem(SaveDocument& doc, size_t row, int64_t amount);

    // Sorting by a header click: ascending first, then descending, per column.
    void columnClick(int column);
    int sortColumn() const { return sortColumn_; }
    bool sortAscending(int column) const { return sortAscending_[static_cast<size_t>(column & 1)]; }
    // <0 when a comes first.
    static int compare(const InventoryRow& a, const InventoryRow& b, int column, bool ascending);

    void positionsShifted(const PositionShift& shift) override;

private:
    void sort();
    IndexField hashField() const { return inventoryField(static_cast<InventoryKind>(kind_)); }
    // The hash's name in a refusal.
    std::string sharedWhat() const;

    int kind_ = 0;
    int64_t gold_ = 0;
    int64_t pairCount_ = 0;
    bool walkComplete_ = false;
    Message endText_;
    std::vector<InventoryRow> rows_;
    std::vector<std::string> offer_;
    std::vector<int64_t> offerIds_;
    int sortColumn_ = 0;
    std::array<bool, 2> sortAscending_{false, false};
    bool userSorted_ = false;
};

} // namespace quarlo
