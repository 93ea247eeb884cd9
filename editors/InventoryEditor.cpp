#include "InventoryEditor.h"

#include "EditorText.h"
#include "QuarloError.h"
#include "Settings.h"
#include "TextBytes.h"

#include <algorithm>
#include <unordered_set>

namespace quarlo {

namespace {

size_t IndexOfKey(const std::vector<InventoryRow>& rows, int32_t keyPos)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].keyPos == keyPos)
            return i;
    }
    return rows.size();
}

} // namespace

void InventoryEditor::SetKind(int kind)
{
    kind_ = (kind >= 0 && kind <= 2) ? kind : 0;
}

void InventoryEditor::Reset()
{
    rows_.clear();
    offer_.clear();
    offerIds_.clear();
    gold_ = 0;
    pairCount_ = 0;
    walkComplete_ = false;
    sortColumn_ = 0;
    sortAscending_ = {false, false};
    userSorted_ = false;
}

bool InventoryEditor::Fill(SaveDocument& doc, const Settings& settings)
{
    rows_.clear();
    offer_.clear();
    offerIds_.clear();
    walkComplete_ = false;
    pairCount_ = 0;
    if (!doc.Loaded())
        return false;
    const int32_t slot = doc.Position(HashField());
    if (slot == 0) {
        doc.CloseOnError({ErrorKind::Internal, msg::InternalError});
        return false;
    }
    gold_ = doc.ReadFixnum(doc.Position(PosGold)).value_or(0);
    const std::optional<FixnumRead> count = doc.ReadFixnumAt(slot);
    if (!count)
        return false;

    // Walk the pairs, checking every type byte and body, so that nothing is ever written
    // where the walk did not find a Fixnum. A count larger than the image stops at its end.
    const NameTable& names = InventoryNames(settings, kind_);
    int32_t at = count->end;
    bool complete = true;
    for (int64_t i = 0; i < count->value; ++i) {
        const std::optional<FixnumField> key = doc.FixnumAt(at);
        const std::optional<FixnumField> value = key ? doc.FixnumAt(key->end) : std::nullopt;
        if (!value) {
            complete = false;
            break;
        }
        at = value->end;
        const int64_t id = doc.ReadFixnum(key->body).value_or(0);
        const int64_t amount = doc.ReadFixnum(value->body).value_or(0);
        ++pairCount_;
        std::string caption = NameOf(names, std::to_string(id));
        if (caption.empty()) {
            if (hideUnnamed)
                continue;
            caption = UnnamedCaption(id);
        }
        rows_.push_back({std::move(caption), id, amount, key->body, value->body});
    }
    walkComplete_ = complete;
    doc.Position(PosInventoryEnd) = complete ? at : 0;

    const std::string& eventItems = settings.EventItems[static_cast<size_t>(kind_)];
    const std::vector<bool> eventItem = IdListContainsEach(eventItems, names.names());
    // captions folded once, so a long name table against many rows stays linear
    std::unordered_set<std::string> listed;
    for (const InventoryRow& row : rows_)
        listed.insert(FoldAscii(row.caption));
    for (size_t i = 0; i < names.count(); ++i) {
        const std::string_view idText = names.name(i);
        const std::string_view name = names.value(i);
        if (idText.empty() || name.empty())
            continue;
        if (!allowEventItems && eventItem[i])
            continue;
        const std::optional<int64_t> id = ParseId(idText);
        if (id && !listed.contains(FoldAscii(name))) {
            offer_.emplace_back(name);
            offerIds_.push_back(*id);
        }
    }
    return true;
}

void InventoryEditor::SetGold(SaveDocument& doc, int64_t gold)
{
    if (!doc.Loaded())
        return;
    gold = std::clamp<int64_t>(gold, 0, MaxGold);
    doc.WriteFixnum(gold, doc.Position(PosGold), false);
    if (doc.Loaded())
        gold_ = doc.ReadFixnum(doc.Position(PosGold)).value_or(0);
}

std::optional<size_t> InventoryEditor::AddItem(SaveDocument& doc, size_t offerIndex, int64_t amount,
                                               int* nextChoice)
{
    if (!doc.Loaded() || offerIndex >= offer_.size() || !walkComplete_)
        return std::nullopt;
    amount = std::clamp<int64_t>(amount, 1, MaxAmount);
    const int32_t slot = doc.Position(HashField());
    if (slot == 0) {
        doc.CloseOnError({ErrorKind::Internal, msg::InternalError});
        return std::nullopt;
    }
    // the offered entry's own id: a twin name must not write the first id of that name
    const int64_t id = offerIds_[offerIndex];
    const std::string caption = offer_[offerIndex];

    const std::optional<int64_t> stored = doc.StoredFixnum(slot);
    if (!stored || *stored < 0 || *stored >= GameFixnumMax)
        return std::nullopt;
    const SaveDocument::EditGroup group(doc); // the pair and the count are undone together
    const std::optional<PairPositions> pair = doc.InsertHashPair(id, amount);
    if (!pair)
        return std::nullopt;
    // the count grows after the row is in place, so the row moves with the others
    rows_.push_back({caption, id, amount, pair->keyPos, pair->valuePos});
    const int64_t count = *stored + 1;
    doc.WriteFixnum(count, doc.Position(HashField()), false);
    if (!doc.Loaded())
        return std::nullopt;
    const int32_t keyPos = rows_.back().keyPos;
    if (userSorted_)
        Sort();

    TakeFromOffer(offerIds_, offerIndex);
    const int next = TakeFromOffer(offer_, offerIndex);
    if (nextChoice)
        *nextChoice = next;
    pairCount_ = count;
    return IndexOfKey(rows_, keyPos);
}

std::optional<size_t> InventoryEditor::SetItem(SaveDocument& doc, size_t row, int64_t amount)
{
    if (!doc.Loaded() || row >= rows_.size())
        return std::nullopt;
    const int64_t n = std::clamp<int64_t>(amount, 0, MaxAmount);
    const int32_t pos = rows_[row].valuePos;
    // an amount above 99 counts as the 99 shown, but a negative one is not the 0 shown
    const std::optional<int64_t> stored = doc.StoredFixnum(pos);
    if (!stored || n == (*stored < 0 ? *stored : std::min(*stored, MaxAmount)))
        return std::nullopt;

    rows_[row].amount = n;
    const int32_t keyPos = rows_[row].keyPos;
    doc.WriteFixnum(n, pos, false);
    if (!doc.Loaded())
        return std::nullopt;
    if (userSorted_)
        Sort();
    return IndexOfKey(rows_, keyPos);
}

void InventoryEditor::ColumnClick(int column)
{
    sortColumn_ = column == 1 ? 1 : 0;
    sortAscending_[static_cast<size_t>(sortColumn_)] = !sortAscending_[static_cast<size_t>(sortColumn_)];
    userSorted_ = true;
    Sort();
}

int InventoryEditor::Compare(const InventoryRow& a, const InventoryRow& b, int column, bool ascending)
{
    if (column == 0)
        return ascending ? CompareIgnoringAsciiCase(a.caption, b.caption)
                         : CompareIgnoringAsciiCase(b.caption, a.caption);
    if (a.amount != b.amount) {
        const bool less = ascending ? a.amount < b.amount : b.amount < a.amount;
        return less ? -1 : 1;
    }
    return CompareIgnoringAsciiCase(a.caption, b.caption);
}

void InventoryEditor::Sort()
{
    const int column = sortColumn_;
    const bool ascending = sortAscending_[static_cast<size_t>(column)];
    std::stable_sort(rows_.begin(), rows_.end(), [&](const InventoryRow& a, const InventoryRow& b) {
        return Compare(a, b, column, ascending) < 0;
    });
}

void InventoryEditor::positionsShifted(const PositionShift& shift)
{
    for (InventoryRow& row : rows_) {
        shift.Apply(row.keyPos);
        shift.Apply(row.valuePos);
    }
}

} // namespace quarlo
