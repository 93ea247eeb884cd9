#pragma once

#include <cstdint>

namespace quarlo {

class SaveDocument;

enum class SystemFlag { SaveDisabled, MenuDisabled, EncounterDisabled };

// What the Game System menu shows for the open save.
struct SystemState {
    bool saveDisabled = false;
    bool menuDisabled = false;
    bool encounterDisabled = false;
    int64_t saveCount = 0;
};

int SlotOf(SystemFlag flag);
SystemState ReadSystemState(SaveDocument& doc);

// Writes the flag's byte ('T' or 'F'); the image length never changes.
bool WriteSystemFlag(SaveDocument& doc, SystemFlag flag, bool value);

// Sets the save counter to 0, shifting the index when its encoding shrinks. Returns true when
// the counter now reads 0. Does nothing (and returns false) when no save is open or it is 0.
bool ResetSaveCount(SaveDocument& doc);

} // namespace quarlo
