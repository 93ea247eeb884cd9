/*
 * Stateless helpers the editors share: they read and caption ids, compare names without regard to
 * ASCII case, pick the name table for a kind or slot, and word the reason a list walk stopped.
 */
#include "EditorText.h"

#include "IdFilters.h"
#include "KindMessage.h"
#include "MarshalReader.h"
#include "SaveDocument.h"
#include "Settings.h"
#include "TextBytes.h"

#include <algorithm>

namespace quarlo {

Message listStopText(const SaveDocument& doc, const char* what, int64_t at, int64_t count, const char* part,
                     int32_t pos)
{
    const Message entry(what);
    const std::string from = std::to_string(at);
    const std::string of = std::to_string(count);
    const std::span<const uint8_t> bytes = doc.image().bytes();
    // The position is checked before the byte is read, since a walk can stop exactly at the end of
    // the image.
    if (pos < 0 || static_cast<size_t>(pos) >= bytes.size())
        return Message(msg::ListStopsFileEnds, {entry, from, of});
    const char type = static_cast<char>(bytes[static_cast<size_t>(pos)]);
    const Message read(part ? part : msg::WordIt);
    // 'i' is the type byte of a Fixnum, so meeting it where the read failed means that its body is
    // incomplete.
    if (type == 'i')
        return Message(msg::ListStopsCutShort, {entry, from, of, read});
    return Message(msg::ListStopsNotANumber, {entry, from, of, read, kindMessage(type)});
}

std::string unnamedCaption(int64_t id)
{
    // a negative id (a script's doing) keeps its sign in front of the padding
    if (id < 0)
        return "??? - #-" + padId(std::to_string(-id));
    return "??? - #" + padId(std::to_string(id));
}

std::optional<int64_t> parseId(std::string_view text)
{
    // Ten digits are enough for the maximum and cannot overflow the 64-bit sum. Leading zeros
    // count towards the ten: "007" gives 7, but eleven characters are refused whatever their
    // value.
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > SaveDocument::MaximumFixnum)
        return std::nullopt;
    return value;
}

int compareIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned bytes, so those above 127 sort after ASCII whether or not char is
        // signed.
        const uint8_t x = foldAscii(static_cast<uint8_t>(a[i]));
        const uint8_t y = foldAscii(static_cast<uint8_t>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one text begins with the other, the shorter comes first.
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

const NameTable& inventoryNames(const Settings& settings, int kind)
{
    // Any kind other than 1 or 2 gets the armors, in line with InventoryEditor::setKind.
    switch (kind) {
    case 1: return settings.WeaponNames;
    case 2: return settings.ItemNames;
    default: return settings.ArmorNames;
    }
}

const NameTable& equipmentNames(const Settings& settings, int slot)
{
    return slot == 0 ? settings.WeaponNames : settings.ArmorNames;
}

std::optional<size_t> indexOfName(const std::vector<std::string>& names, std::string_view name, size_t from)
{
    for (size_t i = from; i < names.size(); ++i) {
        if (equalsIgnoringAsciiCase(names[i], name))
            return i;
    }
    return std::nullopt;
}

} // namespace quarlo
