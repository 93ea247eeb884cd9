#pragma once

#include "SaveDocument.h"
#include "SwitchEditor.h" // GotoText, StepGotoText, the number text

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarlo {

struct Settings;

// nil and Fixnums can be set to any whole number the game keeps; anything else a script left
// in a variable is shown, never written.
enum class VariableKind { Nil, Fixnum, Other };

// One element of Game_Variables' @data.
struct VariableRow {
    int32_t pos = 0; // the element's type byte
    VariableKind kind = VariableKind::Nil;
    int64_t value = 0; // a Fixnum's value as stored, negative included
    std::string type;  // Other: the value's class ("String", "Bignum", "Game_Timer")
    std::string text;  // Other: a short text of it; a string's own bytes, cut at MaxTextBytes
};

// One write of a batch (VariableEditor::setValues): the row's variable becomes value.
struct VariableWrite {
    size_t row = 0;
    int64_t value = 0;
};

// "nil", "Fixnum", or an Other row's class.
std::string_view variableTypeName(const VariableRow& row);
// The value column: "" for nil, the number, or the short text.
std::string variableValueText(const VariableRow& row);

// The Variables page's data: one row per element of Game_Variables' @data, in array order, so
// row r is element r and variable number r (the game never uses element 0).
class VariableEditor {
public:
    // A string or symbol longer than this shows its first bytes and "...".
    static constexpr size_t MaxTextBytes = 40;

    // Walks the array (the one dump that holds it). Returns false when the save was closed
    // by an error meanwhile; a save without readable variables fills no rows and says why
    // in endText().
    bool fill(SaveDocument& doc);
    void reset();

    const std::vector<VariableRow>& rows() const { return rows_; }
    size_t count() const { return rows_.size(); }
    // The element count the array states; fewer rows are listed when the file breaks off.
    int64_t elementCount() const { return elementCount_; }
    // Why fewer rows are listed than the array has, or why none; empty when all are.
    const std::string& endText() const { return endText_.text(); }
    const Message& endMessage() const { return endText_; } // the same by message id
    bool editable(size_t row) const { return row < rows_.size() && rows_[row].kind != VariableKind::Other; }

    // The rows show the save as it is now: false once an edit, undo or redo went past this
    // editor (the page fills again then).
    bool current(const SaveDocument& doc) const { return doc.loaded() && revision_ == doc.revision(); }

    // Writes value into the row's variable, which must hold nil or a Fixnum. A value outside
    // GameFixnumMin .. GameFixnumMax is refused through the save's error handler. When the
    // save changed since the fill, the array is walked again first. The image's length may
    // change: the rows behind move with it. Returns true when the variable holds value.
    bool setValue(SaveDocument& doc, size_t row, int64_t value);
    // SetValue for many rows as one edit of the save: one undo step, and what lies behind the
    // array moves once. Every write is checked first, in the order given: a row that is not
    // editable, or a value the game cannot keep (refused through the save's error handler),
    // refuses them all, and nothing is written. A row given twice takes its last value.
    // Returns true when every variable holds its value.
    bool setValues(SaveDocument& doc, std::span<const VariableWrite> writes);

private:
    std::vector<VariableRow> rows_;
    int64_t elementCount_ = 0;
    Message endText_;
    uint64_t revision_ = 0;
};

// "#0007 - name", or "#0007" when the [Variables] settings name none (raw bytes).
std::string variableCaption(int64_t number, const Settings& settings);
// Every row's caption, in row order.
std::vector<std::string> variableCaptions(const VariableEditor& editor, const Settings& settings);

// Find on the page: the first caption from `first` on that holds text, ASCII case ignored;
// nothing for an empty text or no match. Go to uses GotoText and StepGotoText (SwitchEditor.h).
std::optional<size_t> findCaption(const std::vector<std::string>& captions, std::string_view text, size_t first = 0);

} // namespace quarlo
