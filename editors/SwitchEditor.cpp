#include "SwitchEditor.h"

#include "QuarloError.h"
#include "Settings.h"

#include <algorithm>
#include <cstdio>

namespace quarlo {

SwitchValue SwitchValueOfByte(uint8_t b)
{
    if (b == 'T')
        return SwitchValue::True;
    if (b == 'F')
        return SwitchValue::False;
    return SwitchValue::None;
}

uint8_t ByteOfSwitchValue(SwitchValue v)
{
    static constexpr uint8_t bytes[] = {'0', 'F', 'T'};
    return bytes[static_cast<int>(v)];
}

SwitchValue NextSwitchValue(SwitchValue v)
{
    return static_cast<SwitchValue>((static_cast<int>(v) + 1) % 3);
}

const char* SwitchValueName(SwitchValue v)
{
    static constexpr const char* names[] = {"None", "False", "True"};
    return names[static_cast<int>(v)];
}

std::string SwitchNumberText(int64_t number)
{
    char text[32];
    std::snprintf(text, sizeof text, "#%04lld", static_cast<long long>(number));
    return text;
}

std::string SwitchCaption(int64_t number, const Settings& settings)
{
    std::string caption = SwitchNumberText(number);
    const std::string name = NameOf(settings.SwitchNames, std::to_string(number));
    if (!name.empty())
        caption += " - " + name;
    return caption;
}

namespace {

// The array's element count, leaving the cursor on its first element; nothing when the save
// was closed or the array is not indexed (an internal error, reported by the save).
std::optional<int64_t> ReadSwitchCount(SaveDocument& doc)
{
    if (!doc.Loaded())
        return std::nullopt;
    const int32_t slot = doc.Slot(PosSwitches);
    if (slot == 0) {
        doc.CloseOnError(msg::InternalError);
        return std::nullopt;
    }
    const int64_t count = doc.ReadFixnum(slot);
    if (!doc.Loaded() || count < 0)
        return std::nullopt;
    return count;
}

} // namespace

bool SwitchEditor::Fill(SaveDocument& doc)
{
    values_.clear();
    const std::optional<int64_t> count = ReadSwitchCount(doc);
    if (!count)
        return false;
    SaveImage& image = doc.Image();
    const int64_t available = std::min<int64_t>(*count, image.remaining());
    values_.reserve(static_cast<size_t>(available));
    for (int64_t k = 0; k < available; ++k) {
        const int b = image.readByte();
        if (b != '0' && b != 'T' && b != 'F')
            break;
        values_.push_back(SwitchValueOfByte(static_cast<uint8_t>(b)));
    }
    return true;
}

bool SwitchEditor::SetSwitchValue(SaveDocument& doc, size_t row, SwitchValue value)
{
    if (row >= values_.size())
        return false;
    const std::optional<int64_t> count = ReadSwitchCount(doc);
    if (!count || static_cast<int64_t>(row) >= *count)
        return false;
    const int64_t pos = static_cast<int64_t>(doc.Image().cursor()) + static_cast<int64_t>(row);
    if (pos >= doc.Image().size())
        return false;
    if (!doc.WriteOneByteValue(static_cast<int32_t>(pos), ByteOfSwitchValue(value)))
        return false;
    values_[row] = value;
    return true;
}

std::string GotoText(const std::string& digits, size_t rowCount)
{
    int64_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            break;
        n = std::min<int64_t>(n * 10 + (c - '0'), 1'000'000'000);
    }
    n = std::min<int64_t>(n, static_cast<int64_t>(rowCount));
    n = std::min<int64_t>(n, 5000);
    n = std::max<int64_t>(n, 1);
    return std::to_string(n);
}

std::string StepGotoText(const std::string& text, int direction, size_t rowCount)
{
    int64_t v = 0;
    bool number = !text.empty() && text.size() <= 9;
    for (char c : text) {
        if (c < '0' || c > '9') {
            number = false;
            break;
        }
        v = v * 10 + (c - '0');
    }
    if (!number)
        v = 0;
    if (direction > 0)
        v = std::min<int64_t>(v + 1, static_cast<int64_t>(rowCount));
    else
        v = std::max<int64_t>(v - 1, 1);
    return std::to_string(v);
}

std::vector<SwitchChange> CompareWithSnapshot(const std::vector<SwitchValue>& snapshot,
                                              const std::vector<SwitchValue>& current)
{
    std::vector<SwitchChange> changes;
    for (size_t i = 0; i < current.size(); ++i) {
        if (i >= snapshot.size())
            changes.push_back({i, current[i]});
        else if (snapshot[i] != current[i])
            changes.push_back({i, snapshot[i]});
    }
    return changes;
}

} // namespace quarlo
