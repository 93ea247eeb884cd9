#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quarlo {

// The whole open save as one byte buffer with a single cursor. Byte 0 is the file's first byte.
// The cursor always stays within 0 .. size().
class SaveImage {
public:
    int32_t size() const { return static_cast<int32_t>(bytes_.size()); }
    bool empty() const { return bytes_.empty(); }
    void setSize(int32_t newSize);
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
    void splice(int32_t pos, int32_t removeLength, std::span<const uint8_t> data);

    std::span<const uint8_t> bytes() const { return bytes_; }
    void assign(std::vector<uint8_t> bytes);

private:
    std::vector<uint8_t> bytes_;
    int32_t cursor_ = 0;
};

} // namespace quarlo
