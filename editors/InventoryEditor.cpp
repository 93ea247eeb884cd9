/*
 * Shows one of the party's three inventories and the gold, and writes edits back into the save.
 * After setKind, fill walks the stored hash and keeps the byte position of each key and amount in
 * its row; the edits write at those positions, and positionsShifted keeps them right when bytes
 * move. Named entries not yet listed form the offer, from which addItem takes. Since sorting
 * reorders the rows, an edited row is found again by its key position.
 */
#include "InventoryEditor.h"

#include "EditorText.h"
#include "QuarloError.h"
#include "Settings.h"
#include "TextBytes.h"

#include <algorithm>
#include <unordered_set>

namespace quarlo {

namespace {

// The key position identifies a row even where captions or ids repeat. Returns rows.size() when no
// row has it.
size_t indexOfKey(const std::vector<InventoryRow>& rows, int32_t keyPos)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].keyPos == keyPos)
            return i;
    }
    return rows.size();
}

} // namespace

// The rows stay those of the former kind until the next fill. An unknown kind becomes 0, which
// keeps kind_ a valid index for EventItems and sharedWhat.
void InventoryEditor::setKind(int kind)
{
    kind_ = (kind >= 0 && kind <= 2) ? kind : 0;
}

void InventoryEditor::reset()
{
    rows_.clear();
    offer_.clear();
    offerIds_.clear();
    gold_ = 0;
    pairCount_ = 0;
    walkComplete_ = false;
    endText_ = {};
    sortColumn_ = 0;
    // columnClick flips the direction before sorting, so starting from false makes the first click
    // on either column ascending.
    sortAscending_ = {false, false};
    userSorted_ = false;
}

bool InventoryEditor::fill(SaveDocument& doc, const Settings& settings)
{
    // Emptied before the checks below, so a failed fill leaves no rows with outdated positions.
    rows_.clear();
    offer_.clear();
    offerIds_.clear();
    walkComplete_ = false;
    pairCount_ = 0;
    endText_ = {};
    if (!doc.loaded() || !doc.checkPageFields())
        return false;
    const int32_t slot = doc.position(hashField());
    if (slot == 0) {
        doc.closeOnError({ErrorKind::Internal, msg::InternalError});
        return false;
    }
    gold_ = doc.readFixnum(doc.position(PosGold)).value_or(0);
    const std::optional<FixnumRead> count = doc.readFixnumAt(slot);
    if (!count)
        return false;

    // Walk the pairs, checking every type byte and body, so that nothing is ever written
    // where the walk did not find a Fixnum. A count larger than the image stops at its end.
    const NameTable& names = inventoryNames(settings, kind_);
    int32_t at = count->end;
    bool complete = true;
    for (int64_t i = 0; i < count->value; ++i) {
        const std::optional<FixnumField> key = doc.fixnumAt(at);
        const std::optional<FixnumField> value = key ? doc.fixnumAt(key->end) : std::nullopt;
        // With a count of 3 and an unreadable second amount, the first row stays, the message
        // names entry 2, and walkComplete_ ends up false, which blocks addItem.
        if (!value) {
            complete = false;
            endText_ = listStopText(doc, msg::WordPair, i + 1, count->value, key ? msg::WordItsAmount : msg::WordItsId,
                                    key ? key->end : at);
            break;
        }
        at = value->end;
        const int64_t id = doc.readFixnum(key->body).value_or(0);
        const int64_t amount = doc.readFixnum(value->body).value_or(0);
        // Counted before the hiding below, so pairCount_ includes pairs without a row.
        ++pairCount_;
        std::string caption = nameOf(names, std::to_string(id));
        if (caption.empty()) {
            if (hideUnnamed)
                continue;
            caption = unnamedCaption(id);
        }
        rows_.push_back({std::move(caption), id, amount, key->body, value->body});
    }
    walkComplete_ = complete;
    // The end is known only after a full walk; 0 marks it as unknown.
    doc.position(PosInventoryEnd) = complete ? at : 0;

    const std::string& eventItems = settings.EventItems[static_cast<size_t>(kind_)];
    // Holds one answer per name in table order, so it shares the index i with the loop below.
    const std::vector<bool> eventItem = idListContainsEach(eventItems, names.names());
    // captions folded once, so a long name table against many rows stays linear
    std::unordered_set<std::string> listed;
    for (const InventoryRow& row : rows_)
        listed.insert(foldAscii(row.caption));
    for (size_t i = 0; i < names.count(); ++i) {
        const std::string_view idText = names.name(i);
        const std::string_view name = names.value(i);
        if (idText.empty() || name.empty())
            continue;
        if (!allowEventItems && eventItem[i])
            continue;
        const std::optional<int64_t> id = parseId(idText);
        // Matched by caption, not id: an id whose name is already listed under another id is not
        // offered. Both lists grow together, so one index serves offer_ and offerIds_.
        if (id && !listed.contains(foldAscii(name))) {
            offer_.emplace_back(name);
            offerIds_.push_back(*id);
        }
    }
    return true;
}

void InventoryEditor::setGold(SaveDocument& doc, int64_t gold)
{
    if (!doc.loaded())
        return;
    gold = std::clamp<int64_t>(gold, 0, MaxGold);
    const SaveDocument::EditGroup group(doc, "Set Gold");
    doc.writeFixnum(gold, doc.position(PosGold), false);
    // Read back from the save, so the page shows what is really stored; the write may have closed
    // the document.
    if (doc.loaded())
        gold_ = doc.readFixnum(doc.position(PosGold)).value_or(0);
}

std::optional<size_t> InventoryEditor::addItem(SaveDocument& doc, size_t offerIndex, int64_t amount,
                                               int* nextChoice)
{
    if (!doc.loaded() || offerIndex >= offer_.size() || !walkComplete_)
        return std::nullopt;
    // A new pair starts at 1 or more, whereas setItem also accepts 0.
    amount = std::clamp<int64_t>(amount, 1, MaxAmount);
    const int32_t slot = doc.position(hashField());
    if (slot == 0) {
        doc.closeOnError({ErrorKind::Internal, msg::InternalError});
        return std::nullopt;
    }
    if (!doc.checkNotShared(hashField(), sharedWhat()))
        return std::nullopt;
    // the offered entry's own id: a twin name must not write the first id of that name
    const int64_t id = offerIds_[offerIndex];
    const std::string caption = offer_[offerIndex];

    // The count must have room for one more pair, and this is settled before anything is written.
    const std::optional<int64_t> stored = doc.storedFixnum(slot);
    if (!stored || *stored < 0 || *stored >= GameFixnumMax)
        return std::nullopt;
    const SaveDocument::EditGroup group(doc, "Add Item"); // the pair and the count are undone together
    const std::optional<PairPositions> pair = doc.insertHashPair(id, amount);
    if (!pair)
        return std::nullopt;
    // the count grows after the row is in place, so the row moves with the others
    rows_.push_back({caption, id, amount, pair->keyPos, pair->valuePos});
    const int64_t count = *stored + 1;
    doc.writeFixnum(count, doc.position(hashField()), false);
    if (!doc.loaded())
        return std::nullopt;
    // Taken from the row after the count is written, not from pair->keyPos: going from 122 to 123
    // pairs makes the Marshal count a byte longer and moves all that follows.
    const int32_t keyPos = rows_.back().keyPos;
    if (userSorted_)
        sort();

    // The same index leaves both lists, or later offers would be added under the wrong id.
    takeFromOffer(offerIds_, offerIndex);
    const int next = takeFromOffer(offer_, offerIndex);
    if (nextChoice)
        *nextChoice = next;
    pairCount_ = count;
    return indexOfKey(rows_, keyPos);
}

std::optional<size_t> InventoryEditor::setItem(SaveDocument& doc, size_t row, int64_t amount)
{
    if (!doc.loaded() || row >= rows_.size())
        return std::nullopt;
    const int64_t n = std::clamp<int64_t>(amount, 0, MaxAmount);
    const int32_t pos = rows_[row].valuePos;
    // an amount above 99 counts as the 99 the stepper shows, but a negative one is not 0
    const std::optional<int64_t> stored = doc.storedFixnum(pos);
    // A stored 150 counts as 99, so asking for 99 writes nothing and keeps the 150. A stored -3 is
    // compared as it is, so asking for 0 does write.
    if (!stored || n == (*stored < 0 ? *stored : std::min(*stored, MaxAmount)) ||
        !doc.checkNotShared(hashField(), sharedWhat()))
        return std::nullopt;

    rows_[row].amount = n;
    // Can be read before the write, because the key lies ahead of its amount and a longer amount
    // does not move it.
    const int32_t keyPos = rows_[row].keyPos;
    const SaveDocument::EditGroup group(doc, "Set Item");
    doc.writeFixnum(n, pos, false);
    if (!doc.loaded())
        return std::nullopt;
    if (userSorted_)
        sort();
    return indexOfKey(rows_, keyPos);
}

std::string InventoryEditor::sharedWhat() const
{
    static constexpr const char* Names[] = {"@armors", "@weapons", "@items"};
    return std::string("Game_Party's ") + Names[kind_];
}

void InventoryEditor::columnClick(int column)
{
    sortColumn_ = column == 1 ? 1 : 0;
    // Each column remembers its own direction, so returning to a column reverses the order it last
    // had.
    sortAscending_[static_cast<size_t>(sortColumn_)] = !sortAscending_[static_cast<size_t>(sortColumn_)];
    userSorted_ = true;
    sort();
}

int InventoryEditor::compare(const InventoryRow& a, const InventoryRow& b, int column, bool ascending)
{
    // Descending order swaps the operands. Equal amounts below fall back to the caption, ascending
    // in both directions.
    if (column == 0)
        return ascending ? compareIgnoringAsciiCase(a.caption, b.caption)
                         : compareIgnoringAsciiCase(b.caption, a.caption);
    if (a.amount != b.amount) {
        const bool less = ascending ? a.amount < b.amount : b.amount < a.amount;
        return less ? -1 : 1;
    }
    return compareIgnoringAsciiCase(a.caption, b.caption);
}

void InventoryEditor::sort()
{
    const int column = sortColumn_;
    const bool ascending = sortAscending_[static_cast<size_t>(column)];
    // Stable, so rows that compare equal keep their present order.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const InventoryRow& a, const InventoryRow& b) {
        return compare(a, b, column, ascending) < 0;
    });
}

// Has to run for every change of length in the image while rows are held; otherwise the next edit
// would write at a position that no longer holds the row's number.
void InventoryEditor::positionsShifted(const PositionShift& shift)
{
    for (InventoryRow& row : rows_) {
        shift.apply(row.keyPos);
        shift.apply(row.valuePos);
    }
}

} // namespace quarlo
