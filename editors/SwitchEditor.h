#pragma once

#include "SaveDocument.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarlo {

struct Settings;

enum class SwitchValue : int { None = 0, False = 1, True = 2 };

SwitchValue SwitchValueOfByte(uint8_t b);
uint8_t ByteOfSwitchValue(SwitchValue v);
SwitchValue NextSwitchValue(SwitchValue v); // None -> False -> True -> None
const char* SwitchValueName(SwitchValue v);  // "None", "False", "True"

// "#0007 - name", or "#0007" when the switch has no name. Number k is row k - 1.
std::string SwitchCaption(int64_t number, const Settings& settings);
// "#0007": the number part alone.
std::string SwitchNumberText(int64_t number);

// The Switch page's data: one value per element of the switch array, in array order.
class SwitchEditor {
public:
    // Reads the array. Every element must be one byte (nil, true or false): the list ends at
    // the first element that is not, and at the end of the image, so nothing is ever written
    // over a longer value. Returns false when the save was closed by an error meanwhile.
    bool Fill(SaveDocument& doc);
    void Reset() { values_.clear(); }

    const std::vector<SwitchValue>& Values() const { return values_; }
    size_t Count() const { return values_.size(); }

    // Writes one element byte; the image length never changes.
    bool SetSwitchValue(SaveDocument& doc, size_t row, SwitchValue value);

private:
    std::vector<SwitchValue> values_;
};

// The Go-to box rule: the number limited to the row count, then to 5000, then at least 1.
// Returns the text to show (unchanged when it is already right).
std::string GotoText(const std::string& digits, size_t rowCount);
// Up (+1) or Down (-1) on the Go-to box.
std::string StepGotoText(const std::string& text, int direction, size_t rowCount);

// A snapshot of switch values, compared by row position alone.
struct SwitchChange {
    size_t row = 0;
    SwitchValue old = SwitchValue::None; // the snapshot's value, or the current one for a new row
};
std::vector<SwitchChange> CompareWithSnapshot(const std::vector<SwitchValue>& snapshot,
                                              const std::vector<SwitchValue>& current);

} // namespace quarlo
