/*
 * Keeps the form state for one actor and writes its changes to the save. Filling clears the old
 * state, then reads the selected actor's names, equipment, statistics, experience table and
 * skills; an exception on the way closes the document. Statistics are staged in pending_ and
 * marked in userSet_ until change writes them or discard drops them, while equipment and skills
 * are written at once. Every write first checks that the actor filled in is still the one
 * selected.
 */
#include "ActorEditor.h"

#include "EditorText.h"
#include "MarshalReader.h"
#include "QuarloError.h"
#include "Settings.h"

#include <algorithm>

namespace quarlo {

namespace {

// What the file holds at a Fixnum body, negative values included; -1 outside the image.
int64_t storedValue(const SaveDocument& doc, int32_t pos)
{
    return doc.storedFixnum(pos).value_or(doc.readFixnum(pos).value_or(-1));
}

// Where the value at pos ends, whatever it holds; nothing when it does not read whole.
std::optional<int32_t> valueEndAt(const SaveDocument& doc, int32_t pos)
{
    if (const std::optional<FixnumField> fixnum = doc.fixnumAt(pos))
        return fixnum->end;
    // nil, true and false are a single type byte, so the value ends right behind it.
    if (doc.readFlagValue(pos) != FlagValue::Other)
        return pos + 1;
    // anything else is rare here: its dump is walked to find where it ends
    const std::optional<int32_t> dump = doc.dumpStartAt(pos);
    if (!dump)
        return std::nullopt;
    const MarshalStructure s = readMarshalDump(doc.image().bytes(), *dump);
    // The binary search relies on the nodes being in order of their start.
    const auto at = std::lower_bound(s.nodes.begin(), s.nodes.end(), pos,
                                     [](const MarshalNode& n, int32_t start) { return n.start < start; });
    // The search gives the first node at or after pos, so the start must match exactly; a node
    // that is not complete has no end to go on from.
    if (at == s.nodes.end() || at->start != pos || !at->complete)
        return std::nullopt;
    return at->end;
}

} // namespace

// Entry k of the table is the experience at which level k + 1 begins. With {0, 30, 80}, 30 passes
// entry 1 and stops at entry 2, so the level is 2; 80 or more passes them all and gives 3, the
// table's size.
int64_t levelForExp(const std::vector<int64_t>& expTable, int64_t exp)
{
    if (expTable.empty())
        return 1;
    // This matters when later entries equal the first: with {0, 0, 50}, 0 gives level 1, where the
    // loop would give 2.
    if (exp == expTable[0])
        return 1;
    for (size_t k = 1; k < expTable.size(); ++k) {
        if (expTable[k] > exp)
            return static_cast<int64_t>(k);
    }
    return static_cast<int64_t>(expTable.size());
}

// equipBoxes_ is not cleared here; fill replaces it right after this call.
void ActorEditor::reset()
{
    actorIndex_.reset();
    nameLine_.clear();
    actorId_.reset();
    stored_.fill(0);
    pending_.fill(0);
    userSet_.fill(false);
    expTable_.clear();
    equipIds_.fill(0);
    equipChoice_.fill(0);
    skillsListed_ = false;
    skillWalkComplete_ = false;
    skillIds_.clear();
    skillsEndText_ = {};
    skillRows_.clear();
    skillOffer_.clear();
}

bool ActorEditor::fill(SaveDocument& doc, const Settings& settings)
{
    reset();
    // The boxes depend on the settings alone, so they are built even when no save is open.
    equipBoxes_ = equipmentBoxes(settings);
    if (!doc.loaded() || !doc.checkPageFields())
        return false;
    // Position 0 means the field was not found. The throw lands in the catch below, so a missing
    // field closes the document instead of being read at offset 0.
    auto requireSlot = [&](IndexField field) {
        if (doc.position(field) == 0)
            throw QuarloError(ErrorKind::Internal, msg::InternalError);
        return doc.position(field);
    };
    try {
        const std::string name = doc.readString(requireSlot(PosActorName));
        const std::string character = doc.readString(requireSlot(PosCharacterName));
        nameLine_ = name.empty() ? character : name + " \"" + character + "\"";
        // showsSelected compares this index later, so it must be taken from the same selection
        // that the fields are read from.
        actorIndex_ = doc.selectedActor();
        if (doc.selectedActor() < doc.actors().size())
            actorId_ = doc.actors()[doc.selectedActor()].actorId;

        for (int e = 0; e < EquipCount; ++e) {
            const int64_t id = storedValue(doc, requireSlot(equipIndexField(e)));
            equipIds_[static_cast<size_t>(e)] = id;
            auto& box = equipBoxes_[static_cast<size_t>(e)];
            const auto offered = std::find_if(box.begin(), box.end(), [id](const BoxEntry& b) { return b.id == id; });
            if (offered == box.end()) {
                // shown as what it is, in this box only and until the next fill
                std::string caption = nameOf(equipmentNames(settings, e), std::to_string(id));
                box.push_back({id, caption.empty() ? unnamedCaption(id) : std::move(caption)});
            }
            // Searched again because push_back may have moved the entries, and offered would then
            // no longer be valid.
            const auto entry = std::find_if(box.begin(), box.end(), [id](const BoxEntry& b) { return b.id == id; });
            equipChoice_[static_cast<size_t>(e)] = static_cast<int>(entry - box.begin());
        }
        for (int r = 0; r < StatCount; ++r)
            stored_[static_cast<size_t>(r)] = storedValue(doc, requireSlot(statIndexField(r)));
        pending_ = stored_;

        readExpTable(doc, requireSlot(PosExpList));
        if (!doc.loaded())
            return false;
        return fillSkills(doc, settings);
    } catch (const std::exception& e) {
        doc.closeOnError(errorOf(e));
        return false;
    }
}

// Collects the experience for level 1 upwards into expTable_. The array's count includes element
// 0, so 100 elements give at most 99 entries. The walk stops at the first entry that is no Fixnum
// or is lower than the one before, and keeps what it has: levelForExp and rangeFor need a table
// that never descends.
void ActorEditor::readExpTable(const SaveDocument& doc, int32_t slot)
{
    const std::optional<FixnumRead> n = doc.readFixnumAt(slot);
    if (!n || n->value < 2)
        return;
    // element 0 stands for no level: whatever it holds is stepped over
    const std::optional<int32_t> first = valueEndAt(doc, n->end);
    if (!first)
        return;
    int32_t at = *first;
    for (int64_t k = 0; k < n->value - 1; ++k) {
        // Limits the table whatever count the file claims.
        if (static_cast<size_t>(k) >= MaxExpEntries)
            break;
        const std::optional<FixnumField> entry = doc.fixnumAt(at);
        if (!entry)
            break;
        at = entry->end;
        const int64_t v = doc.readFixnum(entry->body).value_or(0);
        if (k > 0 && v < expTable_.back())
            break;
        expTable_.push_back(v);
    }
}

bool ActorEditor::fillActor(SaveDocument& doc, const Settings& settings, size_t which)
{
    // The actor is selected before the fill, because fill reads whichever one the document has
    // selected.
    if (!doc.loaded() || !doc.selectActor(which))
        return false;
    return fill(doc, settings);
}

bool ActorEditor::showsSelected(const SaveDocument& doc) const
{
    // Before a fill actorIndex_ is empty and equals no index, so the answer is false.
    return doc.loaded() && actorIndex_ == doc.selectedActor();
}

std::string ActorEditor::labelText() const
{
    if (!actorId_)
        return nameLine_;
    // The sign is taken off before padding and put in front afterwards, so padId gets digits only.
    const std::string id = *actorId_ < 0 ? "-" + padId(std::to_string(-*actorId_)) : padId(std::to_string(*actorId_));
    return nameLine_ + " - #" + id;
}

// Walks the skill array element by element, as each Fixnum's length decides where the next one
// starts, then builds the list of skills that can still be added. Expects the cleared lists that
// reset leaves.
bool ActorEditor::fillSkills(SaveDocument& doc, const Settings& settings)
{
    const int32_t slot = doc.position(PosSkills);
    if (slot == 0)
        throw QuarloError(ErrorKind::Internal, msg::InternalError);
    const std::optional<FixnumRead> count = doc.readFixnumAt(slot);
    if (!doc.loaded() || !count)
        return false;
    int32_t at = count->end;
    bool complete = true;
    for (int64_t i = 0; i < count->value; ++i) {
        const std::optional<FixnumField> entry = doc.fixnumAt(at);
        if (!entry) {
            // The rows read so far stay on show, but the end of the array is now unknown, so
            // addSkill will refuse to append.
            complete = false;
            skillsEndText_ = listStopText(doc, msg::WordSkill, i + 1, count->value, nullptr, at);
            break;
        }
        at = entry->end;
        const int64_t id = doc.readFixnum(entry->body).value_or(0);
        // Recorded before the name is looked up: a skill hidden for want of a name still counts as
        // held and is not offered again. skillIds_ can therefore be longer than skillRows_.
        skillIds_.push_back(id);
        std::string caption = nameOf(settings.SkillNames, std::to_string(id));
        if (caption.empty()) {
            if (hideUnnamed)
                continue;
            caption = unnamedCaption(id);
        }
        skillRows_.push_back(std::move(caption));
    }
    skillsListed_ = true;
    skillWalkComplete_ = complete;
    // addSkill inserts at this position; 0 marks that there is none.
    doc.position(PosSkillsEnd) = complete ? at : 0;

    // An empty filter leaves the offer empty, which is not a failure.
    if (settings.SkillFilter.empty())
        return true;
    const NameTable& names = settings.SkillNames;
    const std::vector<bool> allowed = filterAllowsEach(settings.SkillFilter, names.names());
    for (size_t i = 0; i < names.count(); ++i) {
        const std::string_view idText = names.name(i);
        const std::string_view name = names.value(i);
        if (idText.empty() || name.empty() || !allowed[i])
            continue;
        const std::optional<int64_t> id = parseId(idText);
        // a skill held under another name is not offered again either
        if (!id || indexOfName(skillRows_, name) || std::find(skillIds_.begin(), skillIds_.end(), *id) != skillIds_.end())
            continue;
        skillOffer_.push_back({*id, std::string(name)});
    }
    return true;
}

std::array<std::vector<BoxEntry>, EquipCount> ActorEditor::equipmentBoxes(const Settings& settings)
{
    std::array<std::vector<BoxEntry>, EquipCount> boxes;
    for (int slot = 0; slot < EquipCount; ++slot) {
        auto& box = boxes[static_cast<size_t>(slot)];
        // Entry 0 is always id 0 without a name, whatever the filter allows; chooseEquipment falls
        // back on it for an entry out of range.
        box.push_back({0, {}});
        const NameTable& names = equipmentNames(settings, slot);
        const std::vector<bool> allowed = filterAllowsEach(settings.SlotFilters[static_cast<size_t>(slot)], names.names());
        for (size_t i = 0; i < names.count(); ++i) {
            const std::string_view idText = names.name(i);
            const std::string_view name = names.value(i);
            if (idText.empty() || name.empty() || !allowed[i])
                continue;
            if (const std::optional<int64_t> id = parseId(idText))
                box.push_back({*id, std::string(name)});
        }
    }
    return boxes;
}

// Gives the limits that setPending clamps to. The level row is not adjustable, since its value
// follows from the experience.
StatRange ActorEditor::rangeFor(int row) const
{
    StatRange range;
    switch (row) {
    case LevelRow:
        range = {1, static_cast<int64_t>(expTable_.size()), false};
        break;
    case ExpRow:
        // without a table there is nothing to move along
        if (expTable_.empty())
            return {stored_[1], stored_[1], false};
        range = {expTable_.front(), expTable_.back(), true};
        break;
    case 2:
        range = {1, 9999, true};
        break;
    case 3:
    case 4:
    case 5:
        range = {0, 9999, true};
        break;
    default:
        range = {0, 999, true};
        break;
    }
    // A stored value above the usual limit stays reachable: row 2 holding 12000 gets the range 1
    // to 12000, so touching the row does not force it down to 9999.
    if (row >= 1)
        range.maximum = std::max(range.maximum, stored_[static_cast<size_t>(row)]);
    return range;
}

// Stages a value without writing it and tells whether anything now differs from the save. The
// level row, a row out of range or one that is not adjustable changes nothing.
bool ActorEditor::setPending(int row, int64_t value)
{
    if (row <= LevelRow || row >= StatCount)
        return anyPending();
    const StatRange range = rangeFor(row);
    // without an experience table there is no level to derive, and nothing to move
    if (!range.adjustable)
        return anyPending();
    // std::clamp requires that the upper bound is not below the lower one, which the inner max
    // ensures.
    value = std::clamp(value, range.minimum, std::max(range.minimum, range.maximum));
    pending_[static_cast<size_t>(row)] = value;
    userSet_[static_cast<size_t>(row)] = true;
    // The level is staged with the experience so that the two are written together: with the table
    // {0, 30, 80}, staging 30 also stages level 2.
    if (row == ExpRow) {
        pending_[LevelRow] = levelForExp(expTable_, value);
        userSet_[LevelRow] = true;
    }
    return anyPending();
}

bool ActorEditor::anyPending() const
{
    for (size_t r = 0; r < StatCount; ++r) {
        // Both tests are needed: a row the user moved and then put back to its stored value is no
        // change.
        if (userSet_[r] && pending_[r] != stored_[r])
            return true;
    }
    return false;
}

void ActorEditor::discard()
{
    pending_ = stored_;
    userSet_.fill(false);
}

void ActorEditor::change(SaveDocument& doc)
{
    if (!showsSelected(doc))
        return;
    const SaveDocument::EditGroup group(doc, "Change Statistics"); // every row of one Change is undone together
    // Each position is asked for just before its write, because a number of another length shifts
    // the bytes behind it. The loop ends if a write closes the document.
    for (int r = 0; r < StatCount && doc.loaded(); ++r) {
        const auto row = static_cast<size_t>(r);
        // only what the user set is written
        if (userSet_[row] && pending_[row] != stored_[row])
            doc.writeFixnum(pending_[row], doc.position(statIndexField(r)), false);
    }
    if (!doc.loaded())
        return;
    // Read back from the document instead of copied from pending_, so the form shows what the save
    // holds even if a write was refused.
    for (int r = 0; r < StatCount; ++r)
        stored_[static_cast<size_t>(r)] = storedValue(doc, doc.position(statIndexField(r)));
    pending_ = stored_;
    userSet_.fill(false);
}

void ActorEditor::chooseEquipment(SaveDocument& doc, const Settings&, int slot, int entry)
{
    if (!showsSelected(doc) || slot < 0 || slot >= EquipCount)
        return;
    const auto& box = equipBoxes_[static_cast<size_t>(slot)];
    if (entry < 0 || static_cast<size_t>(entry) >= box.size())
        entry = 0;
    // the entry shown already stands for what the file holds
    if (entry == equipChoice_[static_cast<size_t>(slot)])
        return;
    const int64_t id = box[static_cast<size_t>(entry)].id;
    const int32_t pos = doc.position(equipIndexField(slot));
    // Two entries can share an id; then nothing is written and only the choice moves.
    if (doc.storedFixnum(pos) != id) {
        const SaveDocument::EditGroup group(doc, "Change Equipment");
        doc.writeFixnum(id, pos, false);
    }
    // The choice moves only when the save holds the new id, so a refused write leaves the old
    // entry selected.
    if (doc.loaded() && doc.storedFixnum(pos) == id) {
        equipChoice_[static_cast<size_t>(slot)] = entry;
        equipIds_[static_cast<size_t>(slot)] = id;
    }
}

// Appends an offered skill to the actor's array and returns its row, or nothing when it was not
// added. On success nextChoice, if given, receives the offer entry to select next.
std::optional<size_t> ActorEditor::addSkill(SaveDocument& doc, const Settings&, size_t offerIndex,
                                            int* nextChoice)
{
    if (!showsSelected(doc) || offerIndex >= skillOffer_.size() || !skillWalkComplete_)
        return std::nullopt;
    if (doc.position(PosSkills) == 0 || doc.position(PosSkillsEnd) == 0) {
        doc.closeOnError({ErrorKind::Internal, msg::InternalError});
        return std::nullopt;
    }
    if (!doc.checkNotShared(PosSkills, "This actor's @skills"))
        return std::nullopt;
    const int64_t id = skillOffer_[offerIndex].id;
    // Copied before takeFromOffer changes the list that the name comes from.
    const std::string caption = skillOffer_[offerIndex].name;

    const std::optional<int64_t> stored = doc.storedFixnum(doc.position(PosSkills));
    // The count is about to grow by one and must stay within what the game keeps as a Fixnum.
    if (!stored || *stored < 0 || *stored >= GameFixnumMax)
        return std::nullopt;
    const SaveDocument::EditGroup group(doc, "Add Skill"); // the element and the count are undone together
    // The element goes in first and the count follows only if that worked, so a refused element
    // does not leave a count that is one too high.
    if (doc.writeFixnum(id, doc.position(PosSkillsEnd), true) == 0)
        return std::nullopt;
    doc.writeFixnum(*stored + 1, doc.position(PosSkills), false);
    if (!doc.loaded())
        return std::nullopt;
    skillIds_.push_back(id);
    skillRows_.push_back(caption);
    const int next = takeFromOffer(skillOffer_, offerIndex);
    if (nextChoice)
        *nextChoice = next;
    // The row comes from skillRows_, not skillIds_, because hidden skills have an id but no row.
    return skillRows_.size() - 1;
}

} // namespace quarlo
