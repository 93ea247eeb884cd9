#pragma once

#include <cstdint>

#include "SaveDocument.h"

namespace quarlo {

enum class SystemFlag { SaveDisabled, MenuDisabled, EncounterDisabled };

// What the Game System menu shows for the open save. nil shows as off; a flag holding any
// other value is shown as such and cannot be toggled.
struct SystemState {
    FlagValue saveDisabled = FlagValue::False;
    FlagValue menuDisabled = FlagValue::False;
    FlagValue encounterDisabled = FlagValue::False;
    int64_t saveCount = 0; // as stored, negative included
};

IndexField slotOf(SystemFlag flag);
SystemState readSystemState(SaveDocument& doc);

// Writes the flag's byte ('T' or 'F'); the image length never changes. A flag holding
// something other than nil, true or false is refused through the save's error handler.
bool writeSystemFlag(SaveDocument& doc, SystemFlag flag, bool value);

// Sets the save counter to 0 (a negative one too). Returns true when the counter now holds 0.
// Does nothing (and returns false) when no save is open or it holds 0.
bool resetSaveCount(SaveDocument& doc);

} // namespace quarlo
