#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <utility>
#include <vector>

namespace quarlo {

// Large images live in memory that may use huge pages: on some machines faulting in a few
// megabytes page by page costs more than everything else an open or a save does.
template <typename T>
struct ImageAllocator {
    using value_type = T;
    static constexpr size_t HugePage = size_t{2} << 20;

    ImageAllocator() = default;
    template <typename U>
    ImageAllocator(const ImageAllocator<U>&) noexcept {}

    T* allocate(size_t n);
    void deallocate(T* p, size_t n) noexcept;
    // Growing leaves bytes uninitialised: they are read from the file or copied in right after.
    template <typename U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    bool operator==(const ImageAllocator<U>&) const noexcept { return true; }
};

using ImageBytes = std::vector<uint8_t, ImageAllocator<uint8_t>>;

// Appends bytes to an image: the room is grown unset, then copied into at once, rather than
// constructed byte by byte as an insert through the allocator would.
void appendBytes(ImageBytes& image, std::span<const uint8_t> bytes);
// Gives the memory of whole pages past the image's size back to the system; the room stays
// the image's, and reads as zeros if it is grown into again.
void releaseRoomPastEnd(ImageBytes& image);

// One replacement of a batch (SaveDocument::replaceRanges): [pos, pos + removed) becomes bytes.
struct RangeEdit {
    int32_t pos = 0;
    int32_t removed = 0;
    std::span<const uint8_t> bytes;
};

// The whole open save as one byte buffer with a single cursor. Byte 0 is the file's first byte.
// The cursor always stays within 0 .. size().
class SaveImage {
public:
    int32_t size() const { return static_cast<int32_t>(bytes_.size()); }
    bool empty() const { return bytes_.empty(); }
    void clear();

    int32_t cursor() const { return cursor_; }
    void setCursor(int32_t pos);
    int32_t moveCursor(int32_t delta);
    int32_t remaining() const { return size() - cursor_; }

    // Reads up to n bytes at the cursor; returns how many were read.
    int32_t read(uint8_t* out, int32_t n);
    // Reads one byte at the cursor; -1 at the end.
    int readByte();
    // Overwrites at the cursor, growing the buffer when writing past its end.
    void write(std::span<const uint8_t> data);
    // Replaces [pos, pos + removeLength) by data; the cursor ends at the end of the image.
    // Throws std::bad_alloc when the image would outgrow 32-bit positions.
    void splice(int32_t pos, int32_t removeLength, std::span<const uint8_t> data);
    // The same for ranges in order that do not overlap, in their positions before any of them,
    // in place: what lies between them is moved once. Throws as splice does, with nothing changed.
    void splice(std::span<const RangeEdit> ranges);

    std::span<const uint8_t> bytes() const { return bytes_; }
    void assign(ImageBytes bytes);
    // Hands the bytes over; the image is empty after.
    ImageBytes take();

private:
    ImageBytes bytes_;
    int32_t cursor_ = 0;
};

} // namespace quarlo
