#include "CliEdits.h"

#include "ActorEditor.h"
#include "CliSession.h"
#include "EditorText.h"
#include "InventoryEditor.h"
#include "ObjectTree.h"
#include "QuarloError.h"
#include "VariableEditor.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <map>
#include <optional>
#include <span>

namespace quarlo::cli {

namespace {

constexpr const char* KindWords[] = {"armor", "weapon", "item"};
constexpr const char* SlotBoxes[] = {"Weapon", "Shield", "Helmet", "Armor", "Accessory"};

[[noreturn]] void refuse(const Edit& edit, const std::string& why)
{
    throw QuarloError(ErrorKind::Refused, "\"" + edit.text + "\": " + why);
}

void checkFilled(Session& session, const Edit& edit, bool filled)
{
    session.throwIfFailed("\"" + edit.text + "\"");
    if (!filled)
        refuse(edit, msg::IncorrectData);
}

void setGold(Session& session, const Edit& edit)
{
    InventoryEditor inventory;
    inventory.setGold(session.doc(), edit.value);
    session.throwIfFailed("\"" + edit.text + "\"");
}

void setInventory(Session& session, const Edit& edit)
{
    SaveDocument& doc = session.doc();
    const Settings& settings = session.settings();
    InventoryEditor inventory;
    inventory.allowEventItems = true;
    inventory.setKind(edit.target);
    const SaveDocument::ListenerScope listening(doc, inventory);
    checkFilled(session, edit, inventory.fill(doc, settings));
    if (!inventory.canAdd())
        refuse(edit, std::string("the ") + KindWords[edit.target] +
                         " inventory holds something other than pairs of whole numbers; it is left alone.");

    const auto& rows = inventory.rows();
    const auto held = std::find_if(rows.begin(), rows.end(), [&](const InventoryRow& r) { return r.id == edit.id; });
    if (held != rows.end()) {
        const size_t row = static_cast<size_t>(held - rows.begin());
        const int64_t stored = held->amount;
        if (stored == edit.value)
            return;
        // Set Item counts a stored amount above 99 as the 99 its stepper shows and would leave it
        if (stored > InventoryEditor::MaxAmount && edit.value == InventoryEditor::MaxAmount)
            refuse(edit, "the stored amount " + std::to_string(stored) +
                             " is above 99 and Set Item takes it as 99, so it would be left unchanged.");
        const auto written = inventory.setItem(doc, row, edit.value);
        session.throwIfFailed("\"" + edit.text + "\"");
        if (!written)
            refuse(edit, msg::DataWriteError);
        return;
    }

    if (edit.value < 1)
        refuse(edit, std::string("the ") + KindWords[edit.target] +
                         " inventory does not hold this id; adding it needs an amount from 1 to 99.");
    const NameTable& names = inventoryNames(settings, edit.target);
    const std::string name = nameOf(names, std::to_string(edit.id));
    if (name.empty())
        refuse(edit, "the settings give this id no name, so it cannot be added.");
    const auto& ids = inventory.offerIds();
    const auto at = std::find(ids.begin(), ids.end(), edit.id);
    if (at == ids.end())
        refuse(edit, "\"" + displayText(name) + "\" is already listed under another id, so it is not offered.");
    const std::optional<size_t> offered = static_cast<size_t>(at - ids.begin());
    const auto added = inventory.addItem(doc, *offered, edit.value);
    session.throwIfFailed("\"" + edit.text + "\"");
    if (!added)
        refuse(edit, "the pair could not be inserted.");
}

void addSkill(Session& session, const Edit& edit)
{
    SaveDocument& doc = session.doc();
    const Settings& settings = session.settings();
    ActorEditor actor;
    checkFilled(session, edit, actor.fill(doc, settings));
    if (!actor.skillsListed())
        refuse(edit, "the actor's experience table has fewer than two elements, so its skills are not listed.");
    if (!actor.canAddSkill())
        refuse(edit, "the actor's skill list holds something other than whole numbers; it is left alone.");
    const auto& ids = actor.skillIds();
    if (std::find(ids.begin(), ids.end(), edit.id) != ids.end())
        refuse(edit, "the actor already has this skill.");
    const std::string name = nameOf(settings.SkillNames, std::to_string(edit.id));
    if (name.empty())
        refuse(edit, "the settings give this skill no name, so it cannot be added.");
    const auto& offer = actor.skillOffer();
    const auto offered = std::find_if(offer.begin(), offer.end(), [&](const BoxEntry& e) { return e.id == edit.id; });
    if (offered == offer.end())
        refuse(edit, "\"" + displayText(name) +
                         "\" is not offered: the skill filter leaves it out, or the actor has a skill of that name.");
    const auto added = actor.addSkill(doc, settings, static_cast<size_t>(offered - offer.begin()));
    session.throwIfFailed("\"" + edit.text + "\"");
    if (!added)
        refuse(edit, "the skill could not be appended.");
}

void setStat(Session& session, const Edit& edit)
{
    SaveDocument& doc = session.doc();
    ActorEditor actor;
    checkFilled(session, edit, actor.fill(doc, session.settings()));
    const StatRange range = actor.rangeFor(edit.target);
    if (!range.adjustable)
        refuse(edit, "the actor has no experience table to move the experience along.");
    if (edit.value < range.minimum || edit.value > range.maximum)
        refuse(edit, "the value must be from " + std::to_string(range.minimum) + " to " +
                         std::to_string(range.maximum) + ".");
    actor.setPending(edit.target, edit.value);
    actor.change(doc);
    session.throwIfFailed("\"" + edit.text + "\"");
}

void setEquipment(Session& session, const Edit& edit)
{
    SaveDocument& doc = session.doc();
    const Settings& settings = session.settings();
    ActorEditor actor;
    checkFilled(session, edit, actor.fill(doc, settings));
    const int slot = edit.target;
    if (actor.equipId(slot) == edit.id)
        return;
    int entry = 0;
    if (edit.id != 0) {
        const NameTable& names = equipmentNames(settings, slot);
        const std::string name = nameOf(names, std::to_string(edit.id));
        if (name.empty())
            refuse(edit, "the settings give this id no name, so the box does not offer it.");
        const auto& box = actor.equipBox(slot);
        const auto found = std::find_if(box.begin() + 1, box.end(), [&](const BoxEntry& e) { return e.id == edit.id; });
        if (found == box.end())
            refuse(edit, std::string("the ") + SlotBoxes[slot] + " box does not offer \"" + displayText(name) +
                             "\" (the slot's filter leaves it out).");
        entry = static_cast<int>(found - box.begin());
    }
    actor.chooseEquipment(doc, settings, slot, entry);
    session.throwIfFailed("\"" + edit.text + "\"");
}

// The switch edits share one fill: only they change the list, and each writes one byte in place.
void setSwitch(Session& session, std::optional<SwitchEditor>& switches, const Edit& edit)
{
    SaveDocument& doc = session.doc();
    if (!switches) {
        switches.emplace();
        checkFilled(session, edit, switches->fill(doc));
    }
    // the number is the element index, as on the Switch page
    if (edit.id >= static_cast<int64_t>(switches->count())) {
        std::string why = "the save lists switches 0 to " + std::to_string(static_cast<int64_t>(switches->count()) - 1) + ".";
        if (switches->count() == 0)
            why = "the save lists no switches.";
        if (const std::string end = switchListEndText(*switches); !end.empty())
            why += " " + end;
        refuse(edit, why);
    }
    const bool written = switches->setSwitchValue(doc, static_cast<size_t>(edit.id), edit.switchValue);
    session.throwIfFailed("\"" + edit.text + "\"");
    if (!written)
        refuse(edit, msg::DataWriteError);
}

// The row a variable edit sets; throws its refusal when the save cannot take it.
size_t rowToSet(const VariableEditor& variables, const Edit& edit)
{
    // the number is the element index, as on the Variables page
    if (edit.id >= static_cast<int64_t>(variables.count())) {
        std::string why = variables.count() == 0
                              ? std::string("the save lists no variables.")
                              : "the save lists variables 0 to " + std::to_string(variables.count() - 1) + ".";
        if (!variables.endText().empty())
            why += " " + variables.endText();
        refuse(edit, why);
    }
    const auto row = static_cast<size_t>(edit.id);
    if (!variables.editable(row)) {
        const VariableRow& held = variables.rows()[row];
        refuse(edit, "the variable holds a value of the kind " + std::string(variableTypeName(held)) + " (" +
                         displayText(variableValueText(held)) + "), which is left as it is: only nil and whole numbers are set.");
    }
    return row;
}

// A refusal kept back until its edit's turn.
struct HeldRefusal {
    size_t edit = 0;
    std::exception_ptr error;
};

// Variables change only through variable edits, and the save moves every position an edit
// moves, so all of them are written first: one walk of the list and one move of what lies
// behind it. One the save cannot take writes none of them; its refusal is held back, so that
// an earlier edit's refusal is still the one reported.
std::optional<HeldRefusal> setVariables(Session& session, const std::vector<Edit>& edits)
{
    SaveDocument& doc = session.doc();
    VariableEditor variables;
    const Edit* first = nullptr;
    std::vector<VariableWrite> writes;
    for (size_t k = 0; k < edits.size(); ++k) {
        const Edit& edit = edits[k];
        if (edit.kind != EditKind::Variable)
            continue;
        if (!first) {
            first = &edit;
            checkFilled(session, edit, variables.fill(doc));
        }
        try {
            writes.push_back(VariableWrite{rowToSet(variables, edit), edit.value});
        } catch (const QuarloError&) {
            return HeldRefusal{k, std::current_exception()};
        }
    }
    if (writes.empty())
        return std::nullopt;
    const bool written = variables.setValues(doc, writes);
    session.throwIfFailed("\"" + first->text + "\"");
    if (!written)
        refuse(*first, msg::DataWriteError);
    return std::nullopt;
}

void setFlag(Session& session, const Edit& edit)
{
    const bool written = writeSystemFlag(session.doc(), edit.flag, edit.flagValue);
    session.throwIfFailed("\"" + edit.text + "\"");
    if (!written)
        refuse(edit, msg::DataWriteError);
}

// Any value by its path, looked for in the save as the edits before it left it.
void setPath(Session& session, const Edit& edit)
{
    SaveDocument& doc = session.doc();
    // the tree keeps only the containers on the way, not the whole dump the value lies in;
    // it is read again for each edit, as the edits before it moved what follows them
    std::optional<PathTarget> kept;
    {
        ObjectTree tree(doc);
        const Result<std::optional<ObjectRef>> found = tree.lookUp(edit.path.path);
        if (!found)
            refuse(edit, found.message());
        if (*found)
            kept = tree.writeTarget(**found);
        else if (const std::optional<ObjectRef> linked = tree.findThroughLinks(edit.path.path))
            kept = tree.writeTarget(*linked);
    }
    Result<PathTarget> target = kept ? Result<PathTarget>(std::move(*kept)) : resolveSavePath(doc, edit.path.path);
    if (!target)
        refuse(edit, target.message());
    if (const Status written = writeValueAt(doc, *target, edit.path.value); !written)
        refuse(edit, written.message());
    session.throwIfFailed("\"" + edit.text + "\"");
}

// Edits by path one after another: their values are found in one tree of the document as it
// is before them and written as one batch, each value read and the tails moved once. That
// holds up to the first edit whose value is not found that way, that refuses, or that lies
// in a value an edit before it writes (it must see that edit): the edits before it are
// written, and how many they are is returned, for the caller to go on from there.
size_t setPathsTogether(Session& session, std::span<const Edit> run)
{
    SaveDocument& doc = session.doc();
    std::vector<ValueEdit> edits;
    std::map<int32_t, int32_t> extents; // of the values found so far: start to end
    {
        ObjectTree tree(doc);
        for (const Edit& e : run) {
            const std::optional<ObjectRef> found = tree.findExactly(e.path.path);
            const std::optional<PathTarget> target = found ? tree.writeTarget(*found) : std::nullopt;
            if (!target)
                break;
            Result<std::optional<ValueEdit>> edit = valueEditAt(doc, target->tree, target->node, e.path.value);
            if (!edit)
                break; // refused: told by the edit alone, after those before it
            const MarshalNode& n = target->tree.nodes[static_cast<size_t>(target->node)];
            const auto behind = extents.upper_bound(n.start);
            const bool overlaps = (behind != extents.end() && behind->first < n.end) ||
                                  (behind != extents.begin() && std::prev(behind)->second > n.start);
            if (overlaps)
                break;
            extents.emplace(n.start, n.end);
            if (*edit)
                edits.push_back(std::move(**edit));
        }
    }
    const size_t taken = extents.size();
    std::sort(edits.begin(), edits.end(), [](const ValueEdit& a, const ValueEdit& b) { return a.pos < b.pos; });
    std::vector<RangeEdit> ranges;
    ranges.reserve(edits.size());
    for (const ValueEdit& e : edits)
        ranges.push_back(e.range());
    const bool written = doc.replaceRanges(ranges);
    session.throwIfFailed("\"" + run.front().text + "\"");
    if (!written)
        throw QuarloError(ErrorKind::Internal, msg::InternalError);
    return taken;
}

// A run of edits by path: as many as can go together at a time, the others one by one. When
// two attempts in a row take none, the rest go one by one.
void setPaths(Session& session, std::span<const Edit> run)
{
    int missed = 0;
    for (size_t done = 0; done < run.size();) {
        const size_t left = run.size() - done;
        const size_t taken = left > 1 && missed < 2 ? setPathsTogether(session, run.subspan(done)) : 0;
        if (taken == 0) {
            ++missed;
            setPath(session, run[done]);
            ++done;
        } else {
            missed = 0;
            done += taken;
        }
    }
}

void resetSaves(Session& session, const Edit& edit)
{
    SaveDocument& doc = session.doc();
    if (doc.storedFixnum(doc.position(PosSaveCount)).value_or(0) == 0)
        return;
    const bool reset = resetSaveCount(doc);
    session.throwIfFailed("\"" + edit.text + "\"");
    if (!reset)
        refuse(edit, msg::DataWriteError);
}

} // namespace

void applyEdits(Session& session, const std::vector<Edit>& edits)
{
    // a save without the pages' fields takes edits by path only; nothing is written otherwise
    const SaveDocument& doc = session.doc();
    for (const Edit& edit : edits) {
        if (edit.kind != EditKind::Path && !doc.hasPageFields())
            throw QuarloError(ErrorKind::MissingField, "\"" + edit.text + "\": " + doc.pagesProblem());
    }
    const std::optional<HeldRefusal> refused = setVariables(session, edits);
    std::optional<SwitchEditor> switches;
    for (size_t k = 0; k < edits.size(); ++k) {
        const Edit& edit = edits[k];
        switch (edit.kind) {
        case EditKind::Gold: setGold(session, edit); break;
        case EditKind::Inventory: setInventory(session, edit); break;
        case EditKind::Skill: addSkill(session, edit); break;
        case EditKind::Stat: setStat(session, edit); break;
        case EditKind::Equip: setEquipment(session, edit); break;
        case EditKind::Switch: setSwitch(session, switches, edit); break;
        case EditKind::Variable:
            if (refused && refused->edit == k)
                std::rethrow_exception(refused->error);
            break; // written already
        case EditKind::Flag: setFlag(session, edit); break;
        case EditKind::ResetSaves: resetSaves(session, edit); break;
        case EditKind::Path: {
            size_t end = k + 1;
            while (end < edits.size() && edits[end].kind == EditKind::Path)
                ++end;
            setPaths(session, std::span<const Edit>(edits.data() + k, end - k));
            k = end - 1;
            break;
        }
        }
    }
}

void selectActor(Session& session, int64_t id)
{
    SaveDocument& doc = session.doc();
    if (!doc.hasPageFields())
        throw QuarloError(ErrorKind::MissingField, "--actor " + std::to_string(id) + ": " + doc.pagesProblem());
    const std::optional<size_t> which = doc.findActor(id);
    if (which && doc.selectActor(*which))
        return;
    std::string ids;
    for (const ActorEntry& actor : doc.actors())
        ids += (ids.empty() ? "" : ", ") + std::to_string(actor.id);
    throw QuarloError(ErrorKind::Refused, "--actor " + std::to_string(id) + ": the save stores no actor " +
                                              std::to_string(id) + " in Game_Actors; it stores " + ids +
                                              ". Nothing was written. ");
}

} // namespace quarlo::cli
