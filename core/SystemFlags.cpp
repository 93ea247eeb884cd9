#include "SystemFlags.h"

#include "SaveDocument.h"

namespace quarlo {

int SlotOf(SystemFlag flag)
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
    state.saveCount = doc.ReadFixnum(doc.Slot(PosSaveCount));
    state.saveDisabled = doc.ReadFlag(doc.Slot(PosSaveDisabled));
    state.menuDisabled = doc.ReadFlag(doc.Slot(PosMenuDisabled));
    state.encounterDisabled = doc.ReadFlag(doc.Slot(PosEncounterDisabled));
    return state;
}

bool WriteSystemFlag(SaveDocument& doc, SystemFlag flag, bool value)
{
    return doc.WriteFlag(doc.Slot(SlotOf(flag)), value);
}

bool ResetSaveCount(SaveDocument& doc)
{
    if (!doc.Loaded() || doc.ReadFixnum(doc.Slot(PosSaveCount)) < 1)
        return false;
    const int32_t pos = doc.Slot(PosSaveCount);
    const int32_t delta = doc.WriteFixnum(0, pos, false);
    if (!doc.Loaded())
        return false;
    if (delta != 0)
        doc.ShiftIndex(pos, delta);
    return doc.Loaded() && doc.ReadFixnum(doc.Slot(PosSaveCount)) == 0;
}

} // namespace quarlo
