#include "SystemFlags.h"

#include "SaveDocument.h"

namespace quarlo {

IndexField SlotOf(SystemFlag flag)
{
    switch (flag) {
    case SystemFlag::SaveDisabled: return PosSaveDisabled;
    case SystemFlag::MenuDisabled: return PosMenuDisabled;
    case SystemFlag::EncounterDisabled: return PosEncounterDisabled;
    }
    return PosSaveDisabled;
}

SystemState ReadSystemState(SaveDocument& doc)
{
    SystemState state;
    if (!doc.Loaded())
        return state;
    const int32_t counter = doc.Position(PosSaveCount);
    state.saveCount = doc.StoredFixnum(counter).value_or(doc.ReadFixnum(counter).value_or(-1));
    state.saveDisabled = doc.ReadFlagValue(doc.Position(PosSaveDisabled));
    state.menuDisabled = doc.ReadFlagValue(doc.Position(PosMenuDisabled));
    state.encounterDisabled = doc.ReadFlagValue(doc.Position(PosEncounterDisabled));
    return state;
}

bool WriteSystemFlag(SaveDocument& doc, SystemFlag flag, bool value)
{
    return doc.WriteFlag(doc.Position(SlotOf(flag)), value);
}

bool ResetSaveCount(SaveDocument& doc)
{
    // a negative counter is reset too: it reads as 0 but is not
    if (!doc.Loaded() || doc.StoredFixnum(doc.Position(PosSaveCount)).value_or(0) == 0)
        return false;
    doc.WriteFixnum(0, doc.Position(PosSaveCount), false);
    return doc.Loaded() && doc.StoredFixnum(doc.Position(PosSaveCount)) == 0;
}

} // namespace quarlo
