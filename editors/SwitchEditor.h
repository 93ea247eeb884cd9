#pragma once

#include "SaveDocument.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarlo {

struct Settings;

enum class SwitchValue : int { None = 0, False = 1, True = 2 };

SwitchValue switchValueOfByte(uint8_t b);
uint8_t byteOfSwitchValue(SwitchValue v);
SwitchValue nextSwitchValue(SwitchValue v); // None -> False -> True -> None
const char* switchValueName(SwitchValue v);  // "None", "False", "True"

// "#0007 - name", or "#0007" when the switch has no name. The number is the element index,
// which is the game's switch id: the game never uses element 0, and settings key k names it k.
std::string switchCaption(int64_t number, const Settings& settings);
// "#0007": the number part alone.
std::string switchNumberText(int64_t number);

// Why the list holds fewer rows than the array has elements.
enum class SwitchListEnd { Complete, OtherValue, EndOfFile };

// The Switch page's data: one value per element of the switch array, in array order, so
// row r is element r and switch number r.
class SwitchEditor {
public:
    // Reads the array. Every element must be one byte (nil, true or false): the list ends at
    // the first element that is not, and at the end of the image, so nothing is ever written
    // over a longer value. Returns false when the save was closed by an error meanwhile.
    bool fill(SaveDocument& doc);
    void reset();

    const std::vector<SwitchValue>& values() const { return values_; }
    size_t count() const { return values_.size(); }
    // The element count the array states, and why fewer are listed (at element count()).
    int64_t elementCount() const { return elementCount_; }
    SwitchListEnd end() const { return end_; }

    // Writes one element byte; the image length never changes.
    bool setSwitchValue(SaveDocument& doc, size_t row, SwitchValue value);

private:
    std::vector<SwitchValue> values_;
    int64_t elementCount_ = 0;
    SwitchListEnd end_ = SwitchListEnd::Complete;
};

// Every row's caption, in row order; the fill's one pass over the names.
std::vector<std::string> switchCaptions(const SwitchEditor& editor, const Settings& settings);

// Where and why the list stops short of the array; empty when every element is listed.
std::string switchListEndText(const SwitchEditor& editor);
Message switchListEndMessage(const SwitchEditor& editor); // the same by message id

// The Go-to box rule: the number limited to the last row number (the row count - 1); an empty
// text stays empty, so that typing replaces nothing. Returns the text to show.
std::string gotoText(const std::string& digits, size_t rowCount);
// Up (+1) or Down (-1) on the Go-to box, within 0 and the last row number.
std::string stepGotoText(const std::string& text, int direction, size_t rowCount);

// A snapshot of switch values, compared by row position alone.
struct SwitchChange {
    size_t row = 0;
    SwitchValue old = SwitchValue::None; // the snapshot's value, or the current one for a new row
    SwitchValue now = SwitchValue::None;
    bool added = false; // a row the snapshot does not cover
};
std::vector<SwitchChange> compareWithSnapshot(const std::vector<SwitchValue>& snapshot,
                                              const std::vector<SwitchValue>& current);
// "#0002 True → False" for the change list; "#0101 new → True" for a row the snapshot lacks.
std::string switchChangeText(const SwitchChange& change);

} // namespace quarlo
