#pragma once

#include "Message.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarlo {

class NameTable;
struct Settings;

// "??? - #" and the padded id: what a row shows for an id the settings do not name.
std::string unnamedCaption(int64_t id);

// Reads an id text of the settings as a number: decimal digits only, at most 2,147,483,647.
std::optional<int64_t> parseId(std::string_view text);

// The ASCII case-insensitive order of two captions (other bytes by value): <0, 0 or >0.
int compareIgnoringAsciiCase(std::string_view a, std::string_view b);

// The names of an inventory kind (0 armors, 1 weapons, 2 items) and of an equipment slot
// (0 weapon, 1 to 4 armors).
const NameTable& inventoryNames(const Settings& settings, int kind);
const NameTable& equipmentNames(const Settings& settings, int slot);

class SaveDocument;

// Why a list of whole numbers stops early at entry `at` (counted from 1) of `count`: what the
// byte at pos begins instead of a Fixnum. `what` names an entry (msg::WordPair, msg::WordSkill)
// and `part` the value of it that was read (msg::WordItsAmount; nullptr for the entry itself).
Message listStopText(const SaveDocument& doc, const char* what, int64_t at, int64_t count, const char* part,
                     int32_t pos);

// The first of `names` from `from` on that equals `name`, ASCII case ignored.
std::optional<size_t> indexOfName(const std::vector<std::string>& names, std::string_view name, size_t from = 0);

// Takes an entry out of an offer list; the entry to choose next is the one now at the same
// place, or the last one, and -1 when the list is empty.
template <typename Entry>
int takeFromOffer(std::vector<Entry>& offer, size_t index)
{
    if (index >= offer.size())
        return offer.empty() ? -1 : static_cast<int>(offer.size() - 1);
    offer.erase(offer.begin() + static_cast<std::ptrdiff_t>(index));
    if (offer.empty())
        return -1;
    return static_cast<int>(std::min(index, offer.size() - 1));
}

} // namespace quarlo
