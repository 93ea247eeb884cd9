/*
 * Keeps a save's bytes in one growable buffer and edits them in place around a single cursor.
 * Reads and writes start at the cursor and advance it, while splices take absolute positions and
 * leave it at the end. Buffers of 2 MiB or more come from aligned memory that the kernel is asked
 * to back with huge pages, smaller ones from the standard allocator. Whole buffers come in through
 * assign and leave through take, both of which reset the cursor to 0.
 */
#include "SaveImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace quarlo {

template <>
uint8_t* ImageAllocator<uint8_t>::allocate(size_t n)
{
    if (n < HugePage)
        return std::allocator<uint8_t>().allocate(n);
    // aligned_alloc wants a size that is a multiple of the alignment: 2 MiB + 1 byte becomes 4
    // MiB.
    const size_t rounded = (n + HugePage - 1) / HugePage * HugePage;
    void* p = std::aligned_alloc(HugePage, rounded);
    if (!p)
        throw std::bad_alloc();
    ::madvise(p, rounded, MADV_HUGEPAGE); // only advice: without it the memory still works
    return static_cast<uint8_t*>(p);
}

template <>
void ImageAllocator<uint8_t>::deallocate(uint8_t* p, size_t n) noexcept
{
    // The same test on the same n as in allocate, so each block goes back to the allocator it came
    // from.
    if (n < HugePage)
        std::allocator<uint8_t>().deallocate(p, n);
    else
        std::free(p);
}

void appendBytes(ImageBytes& image, std::span<const uint8_t> bytes)
{
    // The old size is taken before the resize, as it is where the new bytes begin.
    const size_t at = image.size();
    image.resize(at + bytes.size());
    std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
}

void releaseRoomPastEnd(ImageBytes& image)
{
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    if (page == 0 || image.capacity() == 0)
        return;
    const auto base = reinterpret_cast<uintptr_t>(image.data());
    // The start rounds up and the end down, so a page holding live bytes or reaching past the
    // capacity is left out. With 4096-byte pages, base 0, size 5000 and capacity 20000, the range
    // is 8192 to 16384.
    const uintptr_t from = (base + image.size() + page - 1) / page * page;
    const uintptr_t to = (base + image.capacity()) / page * page;
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED); // only advice: nothing breaks without it
}

void SaveImage::clear()
{
    bytes_.clear();
    // A cleared vector keeps its capacity; this asks for the memory back too.
    bytes_.shrink_to_fit();
    cursor_ = 0;
}

void SaveImage::setCursor(int32_t pos)
{
    cursor_ = std::clamp(pos, 0, size());
}

int32_t SaveImage::moveCursor(int32_t delta)
{
    // Summed in 64 bits, since a large delta could overflow int32_t before the clamp.
    const int64_t target = static_cast<int64_t>(cursor_) + delta;
    cursor_ = static_cast<int32_t>(std::clamp<int64_t>(target, 0, size()));
    return cursor_;
}

int32_t SaveImage::read(uint8_t* out, int32_t n)
{
    // A negative n counts as 0, and one past the end is cut to what remains.
    const int32_t count = std::clamp(n, 0, remaining());
    if (count > 0)
        std::memcpy(out, bytes_.data() + cursor_, static_cast<size_t>(count));
    cursor_ += count;
    return count;
}

int SaveImage::readByte()
{
    if (cursor_ >= size())
        return -1;
    return bytes_[static_cast<size_t>(cursor_++)];
}

void SaveImage::write(std::span<const uint8_t> data)
{
    // The cursor is never past the end, so growing leaves no gap of unset bytes before the data.
    const size_t end = static_cast<size_t>(cursor_) + data.size();
    if (end > bytes_.size())
        bytes_.resize(end);
    std::copy(data.begin(), data.end(), bytes_.begin() + cursor_);
    cursor_ = static_cast<int32_t>(end);
}

void SaveImage::splice(int32_t pos, int32_t removeLength, std::span<const uint8_t> data)
{
    // positions are 32-bit: an image may not grow past what they can reach
    if (static_cast<int64_t>(bytes_.size()) - removeLength + static_cast<int64_t>(data.size()) >
        std::numeric_limits<int32_t>::max())
        throw std::bad_alloc();
    const auto first = bytes_.begin() + pos;
    // The overlapping part is overwritten and only the difference moves the tail: replacing 4
    // bytes by 6 overwrites 4 and inserts 2.
    const auto common = std::min<size_t>(static_cast<size_t>(removeLength), data.size());
    std::copy(data.begin(), data.begin() + static_cast<ptrdiff_t>(common), first);
    if (data.size() > common)
        bytes_.insert(first + static_cast<ptrdiff_t>(common), data.begin() + static_cast<ptrdiff_t>(common), data.end());
    else if (static_cast<size_t>(removeLength) > common)
        bytes_.erase(first + static_cast<ptrdiff_t>(common), first + removeLength);
    cursor_ = size();
}

void SaveImage::splice(std::span<const RangeEdit> ranges)
{
    // The run behind range k moves by what ranges 0..k changed. Those moved left go first, from
    // the front, then those moved right, from the back: in the image as it ends, each lands
    // behind every run before it, so none overwrites a run that has yet to move.
    std::vector<int64_t> shift(ranges.size());
    // With size 12, replacing 1 byte at 2 by 3 and 4 bytes at 6 by 1 gives shifts +2 and -1: bytes
    // 10..11 move to 9 first, then 3..5 to 5, and the size ends at 11.
    int64_t grown = 0;
    for (size_t k = 0; k < ranges.size(); ++k) {
        grown += static_cast<int64_t>(ranges[k].bytes.size()) - ranges[k].removed;
        shift[k] = grown;
    }
    const int64_t oldSize = size();
    if (oldSize + grown > std::numeric_limits<int32_t>::max())
        throw std::bad_alloc();
    // Growth comes before the data pointer is taken, as a resize may reallocate; shrinking waits
    // until the runs have moved out of the tail.
    if (grown > 0)
        bytes_.resize(static_cast<size_t>(oldSize + grown));
    uint8_t* const b = bytes_.data();
    const auto run = [&](size_t k) {
        const int64_t from = ranges[k].pos + ranges[k].removed;
        const int64_t to = k + 1 < ranges.size() ? ranges[k + 1].pos : oldSize;
        if (shift[k] != 0 && to > from)
            std::memmove(b + from + shift[k], b + from, static_cast<size_t>(to - from));
    };
    for (size_t k = 0; k < ranges.size(); ++k) {
        if (shift[k] < 0)
            run(k);
    }
    for (size_t k = ranges.size(); k-- > 0;) {
        if (shift[k] > 0)
            run(k);
    }
    for (size_t k = 0; k < ranges.size(); ++k) {
        // A range's own start moves only by what the ranges before it changed, hence the previous
        // shift.
        const int64_t at = ranges[k].pos + (k == 0 ? 0 : shift[k - 1]);
        if (!ranges[k].bytes.empty())
            std::memcpy(b + at, ranges[k].bytes.data(), ranges[k].bytes.size());
    }
    if (grown < 0)
        bytes_.resize(static_cast<size_t>(oldSize + grown));
    cursor_ = size();
}

void SaveImage::assign(ImageBytes bytes)
{
    bytes_ = std::move(bytes);
    cursor_ = 0;
}

ImageBytes SaveImage::take()
{
    cursor_ = 0;
    // The exchange leaves a fresh empty vector behind, matching the cursor at 0.
    return std::exchange(bytes_, {});
}

} // namespace quarlo
