/*
 * Turns the save's switch array into one value per element, writes single elements back in place,
 * and builds the captions, Go-to texts and change lists shown around them. Reading and writing
 * both find the array through the same count lookup and treat a row number as a byte offset from
 * the first element, which holds only while each listed element is one byte long. The list must
 * therefore be filled before a row can be set, and rows past its end are refused.
 */
#include "SwitchEditor.h"

#include "QuarloError.h"
#include "Settings.h"

#include <algorithm>
#include <cstdio>

namespace quarlo {

SwitchValue switchValueOfByte(uint8_t b)
{
    // Anything but 'T' and 'F' becomes None, not just the nil byte '0', so fill tests the byte
    // itself before it converts it.
    if (b == 'T')
        return SwitchValue::True;
    if (b == 'F')
        return SwitchValue::False;
    return SwitchValue::None;
}

uint8_t byteOfSwitchValue(SwitchValue v)
{
    // Indexed by the enumerator's number, so this order must match None, False, True; otherwise a
    // different value would be written.
    static constexpr uint8_t bytes[] = {'0', 'F', 'T'};
    return bytes[static_cast<int>(v)];
}

SwitchValue nextSwitchValue(SwitchValue v)
{
    return static_cast<SwitchValue>((static_cast<int>(v) + 1) % 3);
}

const char* switchValueName(SwitchValue v)
{
    static constexpr const char* names[] = {"None", "False", "True"};
    return names[static_cast<int>(v)];
}

std::string switchNumberText(int64_t number)
{
    char text[32];
    // Four digits is the least width, not a limit: 7 gives "#0007" and 12345 gives "#12345".
    std::snprintf(text, sizeof text, "#%04lld", static_cast<long long>(number));
    return text;
}

std::string switchCaption(int64_t number, const Settings& settings)
{
    std::string caption = switchNumberText(number);
    // The settings key is the bare number, so switch 7 is looked up as "7", not "0007".
    const std::string name = nameOf(settings.SwitchNames, std::to_string(number));
    if (!name.empty())
        caption += " - " + name;
    return caption;
}

namespace {

// The array's element count and where its first element lies; nothing when the save was
// closed or the array is not indexed (an internal error, reported by the save).
std::optional<FixnumRead> readSwitchCount(SaveDocument& doc)
{
    if (!doc.loaded() || !doc.checkPageFields())
        return std::nullopt;
    const int32_t slot = doc.position(PosSwitches);
    if (slot == 0) {
        doc.closeOnError({ErrorKind::Internal, msg::InternalError});
        return std::nullopt;
    }
    // The result's value is the element count and its end is the position of element 0, from which
    // both callers measure rows.
    return doc.readFixnumAt(slot);
}

} // namespace

void SwitchEditor::reset()
{
    values_.clear();
    elementCount_ = 0;
    end_ = SwitchListEnd::Complete;
}

bool SwitchEditor::fill(SaveDocument& doc)
{
    reset();
    const std::optional<FixnumRead> count = readSwitchCount(doc);
    if (!count)
        return false;
    elementCount_ = count->value;
    const std::span<const uint8_t> bytes = doc.image().bytes();
    // The stated count may exceed the bytes that are left, so the smaller of the two limits the
    // reservation and the loop; a negative count gives no rows. A count of 500 with 120 bytes left
    // reads at most 120.
    const int64_t available = std::clamp<int64_t>(count->value, 0, doc.image().size() - count->end);
    values_.reserve(static_cast<size_t>(available));
    for (int64_t k = 0; k < available; ++k) {
        const uint8_t b = bytes[static_cast<size_t>(count->end + k)];
        // Behind a longer value the offset of a row would no longer be its element number, so
        // reading ends here. The rows before it stay usable, which is why this still returns true.
        if (b != '0' && b != 'T' && b != 'F') {
            end_ = SwitchListEnd::OtherValue;
            return true;
        }
        values_.push_back(switchValueOfByte(b));
    }
    // Reached only when every byte read was a one-byte value, so a shortfall can only come from
    // the image ending.
    if (available < count->value)
        end_ = SwitchListEnd::EndOfFile;
    return true;
}

std::vector<std::string> switchCaptions(const SwitchEditor& editor, const Settings& settings)
{
    std::vector<std::string> captions;
    captions.reserve(editor.count());
    for (size_t r = 0; r < editor.count(); ++r)
        captions.push_back(switchCaption(static_cast<int64_t>(r), settings));
    return captions;
}

std::string switchListEndText(const SwitchEditor& editor)
{
    return switchListEndMessage(editor).text();
}

Message switchListEndMessage(const SwitchEditor& editor)
{
    if (editor.end() == SwitchListEnd::Complete)
        return {};
    // The first element not listed and the last one of the array: 40 rows of 100 elements give
    // "#0040" and "#0099".
    const std::vector<MessageArg> numbers{switchNumberText(static_cast<int64_t>(editor.count())),
                                          switchNumberText(editor.elementCount() - 1)};
    return Message(editor.end() == SwitchListEnd::OtherValue ? msg::SwitchesStopOtherValue : msg::SwitchesStopFileEnds,
                   numbers);
}

bool SwitchEditor::setSwitchValue(SaveDocument& doc, size_t row, SwitchValue value)
{
    // Only rows that fill has seen as one-byte values pass, which keeps the write off longer
    // values.
    if (row >= values_.size())
        return false;
    // The count is read afresh because the array may have moved or changed since the list was
    // filled.
    const std::optional<FixnumRead> count = readSwitchCount(doc);
    if (!count || static_cast<int64_t>(row) >= count->value)
        return false;
    const int64_t pos = static_cast<int64_t>(count->end) + static_cast<int64_t>(row);
    if (pos >= doc.image().size() || !doc.checkNotShared(PosSwitches, "Game_Switches' @data"))
        return false;
    const SaveDocument::EditGroup group(doc, "Set Switch");
    if (!doc.writeOneByteValue(static_cast<int32_t>(pos), byteOfSwitchValue(value)))
        return false;
    // Updated only after the write succeeded, so that a refused edit leaves the list equal to the
    // image.
    values_[row] = value;
    return true;
}

namespace {

// The number a text starts with; nothing when it does not start with a digit.
std::optional<int64_t> leadingNumber(const std::string& text)
{
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return std::nullopt;
    int64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        // Capped at every digit, so a long run of digits cannot overflow: the product stays near
        // ten thousand million at most.
        n = std::min<int64_t>(n * 10 + (c - '0'), 1'000'000'000);
    }
    return n;
}

int64_t lastRow(size_t rowCount)
{
    // An empty list gives 0 rather than -1, which keeps the bounds of the clamp below in order.
    return std::max<int64_t>(static_cast<int64_t>(rowCount) - 1, 0);
}

} // namespace

std::string gotoText(const std::string& digits, size_t rowCount)
{
    // With 100 rows "250" becomes "99" and "12x" becomes "12", while "x12" gives an empty text.
    const std::optional<int64_t> n = leadingNumber(digits);
    if (!n)
        return {};
    return std::to_string(std::min(*n, lastRow(rowCount)));
}

std::string stepGotoText(const std::string& text, int direction, size_t rowCount)
{
    // Text without a leading number counts as 0, so Up leads to 1 if that row exists and Down
    // stays at 0.
    const int64_t v = leadingNumber(text).value_or(0);
    if (direction > 0)
        return std::to_string(std::min(v + 1, lastRow(rowCount)));
    // The upper bound matters here too: from 500 in a list of 100 rows, Down lands on 99.
    return std::to_string(std::clamp<int64_t>(v - 1, 0, lastRow(rowCount)));
}

std::vector<SwitchChange> compareWithSnapshot(const std::vector<SwitchValue>& snapshot,
                                              const std::vector<SwitchValue>& current)
{
    std::vector<SwitchChange> changes;
    // Only current rows are walked, so snapshot rows beyond the current list produce no change.
    for (size_t i = 0; i < current.size(); ++i) {
        if (i >= snapshot.size())
            changes.push_back({i, current[i], current[i], true});
        else if (snapshot[i] != current[i])
            changes.push_back({i, snapshot[i], current[i], false});
    }
    return changes;
}

std::string switchChangeText(const SwitchChange& change)
{
    // The added flag is tested first, since old merely repeats the current value for such a row.
    return switchNumberText(static_cast<int64_t>(change.row)) + " " +
           (change.added ? "new" : switchValueName(change.old)) + " \u2192 " + switchValueName(change.now);
}

} // namespace quarlo
