#include "CliEdits.h"

#include "ActorEditor.h"
#include "CliSession.h"
#include "EditorText.h"
#include "InventoryEditor.h"
#include "QuarloError.h"
#include "VariableEditor.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace quarlo::cli {

namespace {

constexpr const char* KindWords[] = {"armor", "weapon", "item"};
constexpr const char* SlotBoxes[] = {"Weapon", "Shield", "Helmet", "Armor", "Accessory"};

[[noreturn]] void Refuse(const Edit& edit, const std::string& why)
{
    throw QuarloError(ErrorKind::Refused, "\"" + edit.text + "\": " + why);
}

void CheckFilled(Session& session, const Edit& edit, bool filled)
{
    session.ThrowIfFailed("\"" + edit.text + "\"");
    if (!filled)
        Refuse(edit, msg::IncorrectData);
}

void SetGold(Session& session, const Edit& edit)
{
    InventoryEditor inventory;
    inventory.SetGold(session.doc(), edit.value);
    session.ThrowIfFailed("\"" + edit.text + "\"");
}

void SetInventory(Session& session, const Edit& edit)
{
    SaveDocument& doc = session.doc();
    const Settings& settings = session.settings();
    InventoryEditor inventory;
    inventory.allowEventItems = true;
    inventory.SetKind(edit.target);
    const SaveDocument::ListenerScope listening(doc, inventory);
    CheckFilled(session, edit, inventory.Fill(doc, settings));
    if (!inventory.CanAdd())
        Refuse(edit, std::string("the ") + KindWords[edit.target] +
                         " inventory holds something other than pairs of whole numbers; it is left alone.");

    const auto& rows = inventory.Rows();
    const auto held = std::find_if(rows.begin(), rows.end(), [&](const InventoryRow& r) { return r.id == edit.id; });
    if (held != rows.end()) {
        const size_t row = static_cast<size_t>(held - rows.begin());
        const int64_t stored = held->amount;
        if (stored == edit.value)
            return;
        // Set Item counts a stored amount outside 0..99 as its nearest limit and would leave it
        if (std::clamp<int64_t>(stored, 0, InventoryEditor::MaxAmount) == edit.value)
            Refuse(edit, "the stored amount " + std::to_string(stored) +
                             " is outside 0 to 99 and Set Item takes it as " + std::to_string(edit.value) +
                             ", so it would be left unchanged.");
        const auto written = inventory.SetItem(doc, row, edit.value);
        session.ThrowIfFailed("\"" + edit.text + "\"");
        if (!written)
            Refuse(edit, msg::DataWriteError);
        return;
    }

    if (edit.value < 1)
        Refuse(edit, std::string("the ") + KindWords[edit.target] +
                         " inventory does not hold this id; adding it needs an amount from 1 to 99.");
    const NameTable& names = InventoryNames(settings, edit.target);
    const std::string name = NameOf(names, std::to_string(edit.id));
    if (name.empty())
        Refuse(edit, "the settings give this id no name, so it cannot be added.");
    const auto& ids = inventory.OfferIds();
    const auto at = std::find(ids.begin(), ids.end(), edit.id);
    if (at == ids.end())
        Refuse(edit, "\"" + DisplayText(name) + "\" is already listed under another id, so it is not offered.");
    const std::optional<size_t> offered = static_cast<size_t>(at - ids.begin());
    const auto added = inventory.AddItem(doc, *offered, edit.value);
    session.ThrowIfFailed("\"" + edit.text + "\"");
    if (!added)
        Refuse(edit, "the pair could not be inserted.");
}

void AddSkill(Session& session, const Edit& edit)
{
    SaveDocument& doc = session.doc();
    const Settings& settings = session.settings();
    ActorEditor actor;
    CheckFilled(session, edit, actor.Fill(doc, settings));
    if (!actor.SkillsListed())
        Refuse(edit, "the actor's experience table has fewer than two elements, so its skills are not listed.");
    if (!actor.CanAddSkill())
        Refuse(edit, "the actor's skill list holds something other than whole numbers; it is left alone.");
    const auto& ids = actor.SkillIds();
    if (std::find(ids.begin(), ids.end(), edit.id) != ids.end())
        Refuse(edit, "the actor already has this skill.");
    const std::string name = NameOf(settings.SkillNames, std::to_string(edit.id));
    if (name.empty())
        Refuse(edit, "the settings give this skill no name, so it cannot be added.");
    const auto& offer = actor.SkillOffer();
    const auto offered = std::find_if(offer.begin(), offer.end(), [&](const BoxEntry& e) { return e.id == edit.id; });
    if (offered == offer.end())
        Refuse(edit, "\"" + DisplayText(name) +
                         "\" is not offered: the skill filter leaves it out, or the actor has a skill of that name.");
    const auto added = actor.AddSkill(doc, settings, static_cast<size_t>(offered - offer.begin()));
    session.ThrowIfFailed("\"" + edit.text + "\"");
    if (!added)
        Refuse(edit, "the skill could not be appended.");
}

void SetStat(Session& session, const Edit& edit)
{
    SaveDocument& doc = session.doc();
    ActorEditor actor;
    CheckFilled(session, edit, actor.Fill(doc, session.settings()));
    const StatRange range = actor.RangeFor(edit.target);
    if (!range.adjustable)
        Refuse(edit, "the actor has no experience table to move the experience along.");
    if (edit.value < range.minimum || edit.value > range.maximum)
        Refuse(edit, "the value must be from " + std::to_string(range.minimum) + " to " +
                         std::to_string(range.maximum) + ".");
    actor.SetPending(edit.target, edit.value);
    actor.Change(doc);
    session.ThrowIfFailed("\"" + edit.text + "\"");
}

void SetEquipment(Session& session, const Edit& edit)
{
    SaveDocument& doc = session.doc();
    const Settings& settings = session.settings();
    ActorEditor actor;
    CheckFilled(session, edit, actor.Fill(doc, settings));
    const int slot = edit.target;
    if (actor.EquipId(slot) == edit.id)
        return;
    int entry = 0;
    if (edit.id != 0) {
        const NameTable& names = EquipmentNames(settings, slot);
        const std::string name = NameOf(names, std::to_string(edit.id));
        if (name.empty())
            Refuse(edit, "the settings give this id no name, so the box does not offer it.");
        const auto& box = actor.EquipBox(slot);
        const auto found = std::find_if(box.begin() + 1, box.end(), [&](const BoxEntry& e) { return e.id == edit.id; });
        if (found == box.end())
            Refuse(edit, std::string("the ") + SlotBoxes[slot] + " box does not offer \"" + DisplayText(name) +
                             "\" (the slot's filter leaves it out).");
        entry = static_cast<int>(found - box.begin());
    }
    actor.ChooseEquipment(doc, settings, slot, entry);
    session.ThrowIfFailed("\"" + edit.text + "\"");
}

// The switch edits share one fill: only they change the list, and each writes one byte in place.
void SetSwitch(Session& session, std::optional<SwitchEditor>& switches, const Edit& edit)
{
    SaveDocument& doc = session.doc();
    if (!switches) {
        switches.emplace();
        CheckFilled(session, edit, switches->Fill(doc));
    }
    // the number is the element index, as on the Switch page
    if (edit.id >= static_cast<int64_t>(switches->Count())) {
        std::string why = "the save lists switches 0 to " + std::to_string(static_cast<int64_t>(switches->Count()) - 1) + ".";
        if (switches->Count() == 0)
            why = "the save lists no switches.";
        if (const std::string end = SwitchListEndText(*switches); !end.empty())
            why += " " + end;
        Refuse(edit, why);
    }
    const bool written = switches->SetSwitchValue(doc, static_cast<size_t>(edit.id), edit.switchValue);
    session.ThrowIfFailed("\"" + edit.text + "\"");
    if (!written)
        Refuse(edit, msg::DataWriteError);
}

// The row a variable edit sets; throws its refusal when the save cannot take it.
size_t RowToSet(const VariableEditor& variables, const Edit& edit)
{
    // the number is the element index, as on the Variables page
    if (edit.id >= static_cast<int64_t>(variables.Count())) {
        std::string why = variables.Count() == 0
                              ? std::string("the save lists no variables.")
                              : "the save lists variables 0 to " + std::to_string(variables.Count() - 1) + ".";
        if (!variables.EndText().empty())
            why += " " + variables.EndText();
        Refuse(edit, why);
    }
    const auto row = static_cast<size_t>(edit.id);
    if (!variables.Editable(row)) {
        const VariableRow& held = variables.Rows()[row];
        Refuse(edit, "the variable holds a value of the kind " + std::string(VariableTypeName(held)) + " (" +
                         DisplayText(VariableValueText(held)) + "), which is left as it is: only nil and whole numbers are set.");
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
std::optional<HeldRefusal> SetVariables(Session& session, const std::vector<Edit>& edits)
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
            CheckFilled(session, edit, variables.Fill(doc));
        }
        try {
            writes.push_back(VariableWrite{RowToSet(variables, edit), edit.value});
        } catch (const QuarloError&) {
            return HeldRefusal{k, std::current_exception()};
        }
    }
    if (writes.empty())
        return std::nullopt;
    const bool written = variables.SetValues(doc, writes);
    session.ThrowIfFailed("\"" + first->text + "\"");
    if (!written)
        Refuse(*first, msg::DataWriteError);
    return std::nullopt;
}

void SetFlag(Session& session, const Edit& edit)
{
    const bool written = WriteSystemFlag(session.doc(), edit.flag, edit.flagValue);
    session.ThrowIfFailed("\"" + edit.text + "\"");
    if (!written)
        Refuse(edit, msg::DataWriteError);
}

// Any value by its path, looked for in the save as the edits before it left it.
void SetPath(Session& session, const Edit& edit)
{
    SaveDocument& doc = session.doc();
    const Result<PathTarget> target = ResolveSavePath(doc, edit.path.path);
    if (!target)
        Refuse(edit, target.message());
    if (const Status written = WriteValueAt(doc, *target, edit.path.value); !written)
        Refuse(edit, written.message());
    session.ThrowIfFailed("\"" + edit.text + "\"");
}

void ResetSaves(Session& session, const Edit& edit)
{
    SaveDocument& doc = session.doc();
    if (doc.StoredFixnum(doc.Position(PosSaveCount)).value_or(0) == 0)
        return;
    const bool reset = ResetSaveCount(doc);
    session.ThrowIfFailed("\"" + edit.text + "\"");
    if (!reset)
        Refuse(edit, msg::DataWriteError);
}

} // namespace

void ApplyEdits(Session& session, const std::vector<Edit>& edits)
{
    const std::optional<HeldRefusal> refused = SetVariables(session, edits);
    std::optional<SwitchEditor> switches;
    for (size_t k = 0; k < edits.size(); ++k) {
        const Edit& edit = edits[k];
        switch (edit.kind) {
        case EditKind::Gold: SetGold(session, edit); break;
        case EditKind::Inventory: SetInventory(session, edit); break;
        case EditKind::Skill: AddSkill(session, edit); break;
        case EditKind::Stat: SetStat(session, edit); break;
        case EditKind::Equip: SetEquipment(session, edit); break;
        case EditKind::Switch: SetSwitch(session, switches, edit); break;
        case EditKind::Variable:
            if (refused && refused->edit == k)
                std::rethrow_exception(refused->error);
            break; // written already
        case EditKind::Flag: SetFlag(session, edit); break;
        case EditKind::ResetSaves: ResetSaves(session, edit); break;
        case EditKind::Path: SetPath(session, edit); break;
        }
    }
}

void SelectActor(Session& session, int64_t id)
{
    SaveDocument& doc = session.doc();
    const std::optional<size_t> which = doc.FindActor(id);
    if (which && doc.SelectActor(*which))
        return;
    std::string ids;
    for (const ActorEntry& actor : doc.Actors())
        ids += (ids.empty() ? "" : ", ") + std::to_string(actor.id);
    throw QuarloError(ErrorKind::Refused, "--actor " + std::to_string(id) + ": the save stores no actor " +
                                              std::to_string(id) + " in Game_Actors; it stores " + ids +
                                              ". Nothing was written. ");
}

} // namespace quarlo::cli
