/*
 * Finds zlib streams in the packed table by id and inflates them into the caller's vector. An
 * unknown id yields an empty span, which inflatePacked turns down before it touches target.
 */
#include "PackedResources.h"

#include "PackedResourceTable.h"
#include "QuarloError.h"

#include <zlib.h>

#include <string>

namespace quarlo {

std::span<const uint8_t> packedResourceBytes(int id)
{
    for (size_t i = 0; i < kPackedResourceCount; ++i) {
        if (kPackedResources[i].id == id)
            return {kPackedResources[i].bytes, kPackedResources[i].size};
    }
    return {};
}

bool loadPackedResource(int id, std::vector<uint8_t>& target)
{
    return inflatePacked(packedResourceBytes(id), target);
}

bool inflatePacked(std::span<const uint8_t> packed, std::vector<uint8_t>& target)
{
    // avail_in is a 32-bit count, so a larger size would be cut short by the cast below.
    if (packed.empty() || packed.size() > UINT32_MAX)
        return false;

    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    // Frees the inflater's state on the normal return and when the error below is thrown.
    struct InflateEnd {
        z_stream* zs;
        ~InflateEnd() { inflateEnd(zs); }
    } const release{&zs};

    target.clear();
    zs.next_in = const_cast<Bytef*>(packed.data());
    zs.avail_in = static_cast<uInt>(packed.size());
    constexpr size_t chunk = 128;
    for (;;) {
        const size_t at = target.size();
        target.resize(at + chunk);
        // Set again on each pass, because resize may have moved the buffer.
        zs.next_out = target.data() + at;
        zs.avail_out = chunk;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        // Drops the unused tail: with 28 of 128 bytes left over, 100 stay.
        target.resize(at + (chunk - zs.avail_out));
        if (rc == Z_STREAM_END)
            break;
        // Input ran out before the end of the stream: what was inflated so far is the result.
        if (rc == Z_BUF_ERROR || (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0))
            break;
        if (rc != Z_OK) {
            const std::string reason = zs.msg ? zs.msg : zError(rc);
            throw QuarloError(ErrorKind::Internal, "Packed data error: " + reason + ". ");
        }
    }
    // Input that ran out also gets here: 300 packed bytes that gave only 200 return false.
    return target.size() >= packed.size();
}

} // namespace quarlo
