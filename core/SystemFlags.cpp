/*
 * Reads and changes three flags and the save counter of an open save, through positions that the
 * document keeps. Reading without a usable save gives the default state; each change runs in a
 * named edit group.
 */
#include "SystemFlags.h"

#include "SaveDocument.h"

namespace quarlo {

IndexField slotOf(SystemFlag flag)
{
    switch (flag) {
    case SystemFlag::SaveDisabled: return PosSaveDisabled;
    case SystemFlag::MenuDisabled: return PosMenuDisabled;
    case SystemFlag::EncounterDisabled: return PosEncounterDisabled;
    }
    return PosSaveDisabled;
}

SystemState readSystemState(SaveDocument& doc)
{
    SystemState state;
    if (!doc.loaded() || !doc.hasPageFields())
        return state;
    const int32_t counter = doc.position(PosSaveCount);
    // The stored number is tried first, since readFixnum would show a negative counter as 0; -1
    // stands for one that neither call can read.
    state.saveCount = doc.storedFixnum(counter).value_or(doc.readFixnum(counter).value_or(-1));
    state.saveDisabled = doc.readFlagValue(doc.position(PosSaveDisabled));
    state.menuDisabled = doc.readFlagValue(doc.position(PosMenuDisabled));
    state.encounterDisabled = doc.readFlagValue(doc.position(PosEncounterDisabled));
    return state;
}

bool writeSystemFlag(SaveDocument& doc, SystemFlag flag, bool value)
{
    const char* const labels[] = {"Set Save Disabled", "Set Menu Disabled", "Set Encounter Disabled"};
    // The flag's number picks its label, so the labels must keep the enumerators' order:
    // EncounterDisabled is 2, the third label.
    const SaveDocument::EditGroup group(doc, labels[static_cast<size_t>(flag)]);
    return doc.writeFlag(doc.position(slotOf(flag)), value);
}

bool resetSaveCount(SaveDocument& doc)
{
    // a negative counter is reset too: it reads as 0 but is not
    if (!doc.loaded() || !doc.checkPageFields() || doc.storedFixnum(doc.position(PosSaveCount)).value_or(0) == 0)
        return false;
    const SaveDocument::EditGroup group(doc, "Reset Saves");
    doc.writeFixnum(0, doc.position(PosSaveCount), false);
    return doc.loaded() && doc.storedFixnum(doc.position(PosSaveCount)) == 0;
}

} // namespace quarlo
