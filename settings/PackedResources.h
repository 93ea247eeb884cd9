#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quarlo {

// Ids of the resources packed into the program at build time.
enum PackedResourceId : int {
    ResSwitchNone = 30,
    ResSwitchFalse = 46,
    ResSwitchTrue = 54,
    ResAboutIcon = 99,
    ResPartyPicture = 110,
    ResAboutPicture = 111,
    ResDefaultSettings = 112,
};

// The packed (zlib) bytes of a resource; empty for an unknown id.
std::span<const uint8_t> packedResourceBytes(int id);

// Inflates resource id into target. Unknown id: false, target untouched. Otherwise target is
// emptied first and the result is true when it then holds at least as many bytes as the packed
// data. A damaged stream throws QuarloError with the inflater's reason.
bool loadPackedResource(int id, std::vector<uint8_t>& target);

// The same for packed bytes given directly. Empty packed data: false, target untouched.
bool inflatePacked(std::span<const uint8_t> packed, std::vector<uint8_t>& target);

} // namespace quarlo
