#pragma once

#include "MarshalReader.h"
#include "QuarloError.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace quarlo {

// Where each whole dump of the open image lies, and which ones an edit touched: the checks made
// before anything is written walk those again.
class DumpExtents {
public:
    struct Extent {
        int32_t start = 0;
        int32_t end = 0;
        bool touched = false;
    };

    void assign(const std::vector<MarshalDump>& dumps);
    void clear() { extents_.clear(); }
    size_t size() const { return extents_.size(); }
    const Extent& operator[](size_t dump) const { return extents_[dump]; }
    // Where the whole dumps end: the start of a damaged file's broken dump.
    int32_t wholeEnd() const { return extents_.empty() ? 0 : extents_.back().end; }

    // An edit at pos: the dump it lies in is walked again before a write. An insertion at a
    // dump's end belongs to that dump.
    void markTouched(int32_t pos, bool insertion);
    // Hands every start and end to apply, which moves it.
    template <typename Mover>
    void movePositions(Mover&& apply)
    {
        for (Extent& e : extents_) {
            apply(e.start);
            apply(e.end);
        }
    }
    // The whole dumps [first, last) that a replacement of [pos, pos + removed) reaches or
    // inserts into, by the rule of markTouched; at most one more at either side.
    std::pair<size_t, size_t> reached(int32_t pos, int32_t removed) const;
    // The start of the whole dump that holds pos.
    std::optional<int32_t> startAt(int32_t pos) const;

    // Whether the image may be written: the dumps still follow each other, each one an edit
    // touched still reads whole, and the last ends where the image ends. A failure (Refused)
    // names the file and the dump.
    Status check(std::span<const uint8_t> image, const std::string& fileName) const;

private:
    std::vector<Extent> extents_;
};

} // namespace quarlo
