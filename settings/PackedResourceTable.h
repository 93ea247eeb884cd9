#pragma once

#include <cstddef>
#include <cstdint>

namespace quarlo {

// One zlib stream packed at build time by tools/respack.
struct PackedResource {
    int id;
    const uint8_t* bytes;
    size_t size;
};

// Defined in the source that respack generates.
extern const PackedResource kPackedResources[];
extern const size_t kPackedResourceCount;

} // namespace quarlo
