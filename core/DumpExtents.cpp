/*
 * Keeps the extents of the dumps in file order, each start included and each end excluded, and
 * tells from them which dumps an edit concerns. Edits set touched flags and move the positions;
 * check then reads the flagged dumps again and tests that all extents still cover the image
 * without gaps. The binary searches rely on the ascending order.
 */
#include "DumpExtents.h"

#include "KindMessage.h"

#include <algorithm>
#include <iterator>

namespace quarlo {

void DumpExtents::assign(const std::vector<MarshalDump>& dumps)
{
    extents_.clear();
    extents_.reserve(dumps.size());
    for (const MarshalDump& dump : dumps)
        extents_.push_back(Extent{dump.start, dump.end, false});
}

void DumpExtents::markTouched(int32_t pos, bool insertion)
{
    for (Extent& dump : extents_) {
        // With dumps [0, 10) and [10, 20), an insertion at 10 touches the first, while a change of
        // the byte at 10 touches the second. An insertion at 0 touches none.
        const bool inside = insertion ? (pos > dump.start && pos <= dump.end) : (pos >= dump.start && pos < dump.end);
        if (inside)
            dump.touched = true;
    }
}

// Both edges count, so with dumps [0, 10), [10, 20) and [20, 30), pos 10 with nothing removed
// gives {0, 2}, and pos 12 with 3 removed gives {1, 2}.
std::pair<size_t, size_t> DumpExtents::reached(int32_t pos, int32_t removed) const
{
    // the dumps whose bytes or either edge meet [pos, pos + removed]
    const auto first = std::lower_bound(extents_.begin(), extents_.end(), pos,
                                        [](const Extent& d, int32_t p) { return d.end < p; });
    const auto last = std::upper_bound(first, extents_.end(), pos + removed,
                                       [](int32_t p, const Extent& d) { return p < d.start; });
    return {static_cast<size_t>(first - extents_.begin()), static_cast<size_t>(last - extents_.begin())};
}

std::optional<int32_t> DumpExtents::startAt(int32_t pos) const
{
    // The only candidate is the last dump starting at or before pos; a position before the first
    // dump or at the end of the last gives nothing.
    const auto after = std::upper_bound(extents_.begin(), extents_.end(), pos,
                                        [](int32_t p, const Extent& d) { return p < d.start; });
    if (after != extents_.begin() && pos < std::prev(after)->end)
        return std::prev(after)->start;
    return std::nullopt;
}

Status DumpExtents::check(std::span<const uint8_t> image, const std::string& fileName) const
{
    int32_t expected = 0;
    for (size_t d = 0; d < extents_.size(); ++d) {
        const Extent& dump = extents_[d];
        std::optional<MarshalDamage> fault;
        // Tested for untouched dumps too, because an edit elsewhere moves them; their contents are
        // not read again.
        if (dump.start != expected)
            fault = MarshalDamage{0, dump.start, "the dumps no longer follow each other"};
        else if (dump.touched)
            fault = checkMarshalDump(image, dump.start, dump.end);
        if (fault) {
            return Error{ErrorKind::Refused, Message(msg::EditsBreakDump, {fileName, std::to_string(d + 1),
                                                                           std::to_string(fault->offset),
                                                                           damageReasonMessage(fault->reason)})};
        }
        expected = dump.end;
    }
    // cmp_not_equal compares the signed position with the unsigned size by value. With no dumps,
    // only an empty image passes.
    if (std::cmp_not_equal(expected, image.size()))
        return Error{ErrorKind::Refused, Message(msg::EditsBreakEnd, {fileName})};
    return {};
}

} // namespace quarlo
