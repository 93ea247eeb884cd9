#include "SaveComparison.h"

#include "ObjectTree.h"
#include "SaveDocument.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace quarlo {

namespace {

size_t wholeDumps(const SaveDocument& doc)
{
    const size_t count = doc.dumpCount();
    return doc.damage() && count > 0 ? count - 1 : count;
}

// Walks the trees of two saves side by side.
class TreeComparison {
public:
    // only: the dumps to compare, all when null; the rest are known to be equal
    TreeComparison(const SaveDocument& a, const SaveDocument& b, const std::vector<bool>* only = nullptr)
        : docA_(a), docB_(b), only_(only)
    {
    }

    std::vector<ValueChange> run()
    {
        const size_t countA = wholeDumps(docA_);
        const size_t countB = wholeDumps(docB_);
        for (size_t d = 0; d < std::min(countA, countB); ++d) {
            if (only_ && (d >= only_->size() || !(*only_)[d]))
                continue;
            if (!sameDump(d))
                compare(treeA_.dumpRow(d), treeB_.dumpRow(d));
        }
        // what lies past a damaged file's whole dumps is unknown, neither added nor removed
        if (countB > countA && !docA_.damage()) {
            for (size_t d = countA; d < countB; ++d)
                changes_.push_back({pathText(treeB_, treeB_.dumpRow(d)), std::nullopt, treeB_.describe(treeB_.dumpRow(d))});
        }
        if (countA > countB && !docB_.damage()) {
            for (size_t d = countB; d < countA; ++d)
                changes_.push_back({pathText(treeA_, treeA_.dumpRow(d)), treeA_.describe(treeA_.dumpRow(d)), std::nullopt});
        }
        return std::move(changes_);
    }

private:
    // Each dump starts its own tables of symbols and objects: equal bytes are an equal dump.
    bool sameDump(size_t dump) const
    {
        const auto a = docA_.dumpExtent(dump);
        const auto b = docB_.dumpExtent(dump);
        if (!a || !b)
            return false;
        const auto bytesA = docA_.image().bytes().subspan(static_cast<size_t>(a->first), static_cast<size_t>(a->second - a->first));
        const auto bytesB = docB_.image().bytes().subspan(static_cast<size_t>(b->first), static_cast<size_t>(b->second - b->first));
        return std::equal(bytesA.begin(), bytesA.end(), bytesB.begin(), bytesB.end());
    }

    static bool isSized(const ValueDescription& d) { return d.type == "Array" || d.type == "Hash"; }

    static std::string pathText(ObjectTree& tree, ObjectRef ref)
    {
        const std::optional<SavePath> path = tree.pathOf(ref);
        return path ? savePathText(*path)
                    : "#" + std::to_string(ref.dump) + " at byte " + std::to_string(tree.offsetOf(ref));
    }

    // How many symbols the two dumps define alike from their start: a symbol link below that
    // number reads the same text on both sides.
    int32_t commonSymbols(size_t dump)
    {
        if (commonDump_ == dump)
            return common_;
        const MarshalStructure* a = treeA_.symbolsOf(dump);
        const MarshalStructure* b = treeB_.symbolsOf(dump);
        int32_t n = 0;
        if (a && b) {
            const size_t most = std::min(a->symbolCount(), b->symbolCount());
            while (static_cast<size_t>(n) < most && a->symbolText(n) == b->symbolText(n))
                ++n;
        }
        commonDump_ = dump;
        common_ = n;
        return n;
    }

    // Equal bytes inside a dump hold the same value only when the symbols and objects they
    // refer to by number are the same ones: both start with the same symbols and objects
    // defined before them, those symbols read alike, and no link reaches out of the value (it
    // is compared where it leads, by the row that holds it).
    bool sameBytes(size_t dump, MarshalPlace a, MarshalPlace b, int32_t length, int64_t values)
    {
        if (a.symbols != b.symbols || a.objects != b.objects || a.symbols > commonSymbols(dump))
            return false;
        const auto x = docA_.image().bytes().subspan(static_cast<size_t>(a.pos), static_cast<size_t>(length));
        const auto y = docB_.image().bytes().subspan(static_cast<size_t>(b.pos), static_cast<size_t>(length));
        if (!std::equal(x.begin(), x.end(), y.begin(), y.end()))
            return false;
        return treeA_.lowestLink(dump, a, values) >= a.objects && treeB_.lowestLink(dump, b, values) >= b.objects;
    }

    bool sameValue(ObjectRef a, ObjectRef b)
    {
        const std::optional<ObjectTree::Extent> x = treeA_.extentOf(a);
        const std::optional<ObjectTree::Extent> y = treeB_.extentOf(b);
        if (!x || !y || !x->complete || !y->complete || x->end - x->start.pos != y->end - y->start.pos)
            return false;
        return sameBytes(a.dump, x->start, y->start, x->end - x->start.pos, 1);
    }

    // Rows in the same place with the same value (and key) need no look inside. This keeps a
    // one-byte change in a hash of 300,000 pairs from describing every pair.
    bool sameRow(ObjectRef a, ObjectRef b, bool isArray)
    {
        if (!sameValue(a, b))
            return false;
        if (isArray)
            return true;
        const std::optional<ObjectRef> keyA = treeA_.keyOf(a);
        const std::optional<ObjectRef> keyB = treeB_.keyOf(b);
        if (keyA && keyB)
            return sameValue(*keyA, *keyB);
        return !keyA && !keyB && treeA_.nameOf(a) == treeB_.nameOf(b);
    }

    void compare(ObjectRef a, ObjectRef b)
    {
        ValueDescription da = treeA_.describe(a);
        ValueDescription db = treeB_.describe(b);
        // an array's or hash's text is its size: what changed inside is told row by row
        if (da.type != db.type || (!isSized(da) && (da.text != db.text || da.utf8 != db.utf8))) {
            changes_.push_back({pathText(treeB_, b), std::move(da), std::move(db)});
            return;
        }
        if (da.type != "link" && (treeA_.hasRows(a) || treeB_.hasRows(b)))
            compareRows(a, b, da.type == "Array");
    }

    // The first row from r on that may differ: the bytes from row r on are compared at once,
    // and the rows that lie wholly in what is equal are stepped over unread. A hash of 300,000
    // pairs with one changed is then one comparison of its bytes and one row read.
    size_t equalRun(ObjectRef a, ObjectRef b, size_t r, size_t rows)
    {
        const std::optional<MarshalPlace> pa = treeA_.rowPlace(a, r);
        const std::optional<MarshalPlace> pb = treeB_.rowPlace(b, r);
        const std::optional<ObjectTree::Extent> ea = treeA_.extentOf(a);
        const std::optional<ObjectTree::Extent> eb = treeB_.extentOf(b);
        if (!pa || !pb || !ea || !eb || !ea->complete || !eb->complete || pa->symbols != pb->symbols ||
            pa->objects != pb->objects || pa->symbols > commonSymbols(a.dump))
            return r;
        const auto x = docA_.image().bytes().subspan(static_cast<size_t>(pa->pos), static_cast<size_t>(ea->end - pa->pos));
        const auto y = docB_.image().bytes().subspan(static_cast<size_t>(pb->pos), static_cast<size_t>(eb->end - pb->pos));
        const size_t most = std::min(x.size(), y.size());
        const size_t equal = static_cast<size_t>(std::mismatch(x.begin(), x.begin() + static_cast<ptrdiff_t>(most), y.begin()).first - x.begin());
        // the row holding the first byte that differs; all before it are equal
        const std::optional<size_t> after = treeA_.rowAtOrAfter(a, pa->pos + static_cast<int32_t>(equal) + 1);
        size_t last = after ? *after : countOf(treeA_, a);
        if (last == 0)
            return r;
        last -= 1; // may differ
        if (last <= r)
            return r;
        // links out of the equal rows are compared one by one instead
        const std::optional<MarshalPlace> end = treeA_.rowPlace(a, last);
        if (!end)
            return r;
        const int64_t values = treeA_.valuesOfRows(a, r, last);
        if (treeA_.lowestLink(a.dump, *pa, values) < pa->objects || treeB_.lowestLink(b.dump, *pb, values) < pb->objects)
            return r;
        return std::min(last, rows);
    }

    static size_t countOf(ObjectTree& tree, ObjectRef ref) { return tree.rowCount(ref); }

    void compareRows(ObjectRef a, ObjectRef b, bool isArray)
    {
        const size_t countA = treeA_.rowCount(a);
        const size_t countB = treeB_.rowCount(b);
        // in place first: rows that kept their value, or their name
        size_t r = 0;
        for (; r < std::min(countA, countB); ++r) {
            r = equalRun(a, b, r, std::min(countA, countB));
            if (r >= std::min(countA, countB))
                break;
            const ObjectRef rowA = *treeA_.row(a, r);
            const ObjectRef rowB = *treeB_.row(b, r);
            if (sameRow(rowA, rowB, isArray))
                continue;
            if (treeA_.nameOf(rowA) != treeB_.nameOf(rowB))
                break;
            compare(rowA, rowB);
        }
        if (r == countA && r == countB)
            return;
        // the rest by name: rows added, taken away or moved
        std::unordered_map<std::string, size_t> placeA;
        for (size_t k = r; k < countA; ++k)
            placeA.emplace(treeA_.nameOf(*treeA_.row(a, k)), k);
        std::vector<bool> matched(countA, false);
        for (size_t k = r; k < countB; ++k) {
            const ObjectRef rowB = *treeB_.row(b, k);
            const auto found = placeA.find(treeB_.nameOf(rowB));
            if (found == placeA.end() || matched[found->second]) {
                changes_.push_back({pathText(treeB_, rowB), std::nullopt, treeB_.describe(rowB)});
                continue;
            }
            matched[found->second] = true;
            const ObjectRef rowA = *treeA_.row(a, found->second);
            if (!sameValue(rowA, rowB))
                compare(rowA, rowB);
        }
        for (size_t k = r; k < countA; ++k) {
            if (!matched[k]) {
                const ObjectRef rowA = *treeA_.row(a, k);
                changes_.push_back({pathText(treeA_, rowA), treeA_.describe(rowA), std::nullopt});
            }
        }
    }

    const SaveDocument& docA_;
    const SaveDocument& docB_;
    const std::vector<bool>* only_;
    ObjectTree treeA_{docA_};
    ObjectTree treeB_{docB_};
    std::vector<ValueChange> changes_;
    size_t commonDump_ = SIZE_MAX;
    int32_t common_ = 0;
};

// A dump that stands for one no edit touched: as the first level of paths names dumps, by the
// class of their root object only, it is an object of that class without a field, or nil.
void appendStandIn(ImageBytes& image, std::string_view rootClass)
{
    image.insert(image.end(), {0x04, 0x08});
    if (rootClass.empty()) {
        image.push_back(uint8_t{'0'});
        return;
    }
    image.insert(image.end(), {uint8_t{'o'}, uint8_t{':'}});
    const std::vector<uint8_t> length = encodeFixnumBody(static_cast<int64_t>(rootClass.size()));
    image.insert(image.end(), length.begin(), length.end());
    for (const char c : rootClass)
        image.push_back(static_cast<uint8_t>(c));
    image.push_back(0x00);
}

} // namespace

std::vector<ValueChange> compareSaves(const SaveDocument& a, const SaveDocument& b)
{
    return TreeComparison(a, b).run();
}

namespace {

// Hands take the ranges that take each step of a document's edits back, last step first, each
// in the image as it is before they are made; stops at the first it refuses.
template <typename Take>
bool forEachStepBack(const SaveDocument& doc, Take&& take)
{
    const std::vector<EditJournal::Action>& actions = doc.appliedEdits();
    for (auto action = actions.rbegin(); action != actions.rend(); ++action) {
        for (auto step = action->steps.rbegin(); step != action->steps.rend(); ++step) {
            if (!take(EditJournal::stepRanges(*step, true)))
                return false;
        }
    }
    return true;
}

// The dumps [first, last] a range touches: those its bytes lie in, or for an insertion both
// dumps at whose edge it lies.
struct Reach {
    size_t first = 0;
    size_t last = 0;
};

// Takes a document's edits back, last to first, in the sizes of its dumps alone: for each step
// it hands visit the ranges that take the step back (in the image as it is before they are
// made) and the dumps each one touches, then moves the sizes. What a range adds or removes is
// counted to the dump its first byte lies in; where that is uncertain (an insertion at an edge)
// both dumps are touched, so that the sum of the two, all that the places of the other dumps
// depend on, stays right. False when a range lies outside the dumps or a size would fall below
// nothing, which whole edits never do.
template <typename Visit>
bool takeBackInSizes(const SaveDocument& doc, std::vector<int64_t> sizes, Visit&& visit)
{
    std::vector<int64_t> starts(sizes.size() + 1);
    std::vector<Reach> reach;
    // the dump holding byte pos (the last one for the image's end)
    const auto holding = [&](int64_t pos) {
        const auto at = std::upper_bound(starts.begin(), starts.end() - 1, pos) - starts.begin() - 1;
        return std::min(static_cast<size_t>(std::max<ptrdiff_t>(at, 0)), sizes.size() - 1);
    };
    return forEachStepBack(doc, [&](const std::vector<RangeEdit>& ranges) {
        std::partial_sum(sizes.begin(), sizes.end(), starts.begin() + 1);
        reach.clear();
        for (const RangeEdit& r : ranges) {
            if (r.pos < 0 || r.removed < 0 || int64_t{r.pos} + r.removed > starts.back())
                return false;
            if (r.removed > 0) {
                reach.push_back({holding(r.pos), holding(int64_t{r.pos} + r.removed - 1)});
            } else {
                // the dump ending at or after pos, and the one starting at or before it
                const auto ending = std::lower_bound(starts.begin() + 1, starts.end(), int64_t{r.pos}) - (starts.begin() + 1);
                reach.push_back({static_cast<size_t>(ending), std::max(static_cast<size_t>(ending), holding(r.pos))});
            }
        }
        visit(ranges, std::as_const(reach));
        for (const RangeEdit& r : ranges) {
            int64_t& size = sizes[holding(r.pos)];
            size += static_cast<int64_t>(r.bytes.size()) - r.removed;
            if (size < 0)
                return false;
        }
        return true;
    });
}

} // namespace

Result<std::vector<ValueChange>> takeChangesOfEdits(SaveDocument& edited)
{
    if (!edited.loaded() || edited.damage()) {
        edited.close();
        return Error{ErrorKind::Internal, msg::InternalError};
    }
    const size_t count = edited.dumpCount();
    if (count == 0 || edited.appliedEdits().empty()) {
        edited.close();
        return std::vector<ValueChange>{};
    }
    std::vector<int64_t> starts(count);
    std::vector<int64_t> sizes(count);
    for (size_t d = 0; d < count; ++d) {
        const auto extent = edited.dumpExtent(d);
        starts[d] = extent->first;
        sizes[d] = extent->second - extent->first;
    }

    // Which dumps the edits reached, and how far the image grows at most while they are taken back.
    std::vector<bool> kept(count, false);
    int64_t grown = 0;
    int64_t most = 0;
    const bool placed = takeBackInSizes(edited, sizes, [&](const std::vector<RangeEdit>& ranges, const std::vector<Reach>& reach) {
        for (const Reach& r : reach)
            std::fill(kept.begin() + static_cast<ptrdiff_t>(r.first), kept.begin() + static_cast<ptrdiff_t>(r.last) + 1, true);
        for (const RangeEdit& r : ranges)
            grown += static_cast<int64_t>(r.bytes.size()) - r.removed;
        most = std::max(most, grown);
    });
    if (!placed)
        kept.assign(count, true); // taken back in the whole image, where positions need no moving

    // A dump no edit reached stands in by its root's class, written over its own bytes: one that
    // is shorter than its stand-in is kept whole.
    std::vector<ImageBytes> standIns(count);
    for (size_t d = 0; d < count; ++d) {
        if (kept[d])
            continue;
        appendStandIn(standIns[d], rootInfo(edited, d).className);
        if (static_cast<int64_t>(standIns[d].size()) > sizes[d])
            kept[d] = true;
    }

    // The save as edited is the document's own image, the stand-ins put in place and the room
    // they free given back, so that the whole save and the two sides are never held at once.
    // shift[d]: how far dump d moves to the front, the same for every dump of a run of kept ones.
    std::vector<int64_t> shift(count);
    ImageBytes after = edited.takeImage();
    size_t size = 0;
    for (size_t d = 0; d < count; ++d) {
        shift[d] = starts[d] - static_cast<int64_t>(size);
        if (kept[d]) {
            if (shift[d] != 0)
                std::memmove(after.data() + size, after.data() + starts[d], static_cast<size_t>(sizes[d]));
            size += static_cast<size_t>(sizes[d]);
        } else {
            std::memcpy(after.data() + size, standIns[d].data(), standIns[d].size());
            size += standIns[d].size();
        }
    }
    after.resize(size);
    releaseRoomPastEnd(after);

    // The save as opened: a copy, with every step taken back where its dumps now lie. The
    // document is closed by now; its undo history stays until the next open.
    SaveImage before;
    {
        ImageBytes copy;
        copy.reserve(size + static_cast<size_t>(most));
        appendBytes(copy, after);
        before.assign(std::move(copy));
    }
    if (placed) {
        std::vector<RangeEdit> moved;
        takeBackInSizes(edited, sizes, [&](const std::vector<RangeEdit>& ranges, const std::vector<Reach>& reach) {
            moved.clear();
            for (size_t k = 0; k < ranges.size(); ++k)
                moved.push_back({static_cast<int32_t>(ranges[k].pos - shift[reach[k].first]), ranges[k].removed, ranges[k].bytes});
            before.splice(moved);
        });
    } else {
        forEachStepBack(edited, [&](const std::vector<RangeEdit>& ranges) {
            before.splice(ranges);
            return true;
        });
    }

    SaveDocument opened;
    SaveDocument now;
    if (const Status read = opened.openDumps(before.take(), "the save as opened"); !read)
        return Error{read.kind(), read.message()};
    if (const Status read = now.openDumps(std::move(after), "the save as edited"); !read)
        return Error{read.kind(), read.message()};
    if (opened.damage() || now.damage() || opened.dumpCount() != count || now.dumpCount() != count)
        return Error{ErrorKind::Internal, msg::InternalError};
    return TreeComparison(opened, now, &kept).run();
}

Result<std::vector<ValueChange>> compareWithOpened(const SaveDocument& edited)
{
    // the save as opened: the kept dumps where edits touched, stand-ins elsewhere
    const std::map<size_t, ImageBytes>& kept = edited.openedDumps();
    if (!edited.loaded())
        return Error{ErrorKind::Internal, msg::InternalError};
    const size_t whole = wholeDumps(edited);
    std::vector<bool> touched(whole, false);
    for (const auto& [dump, bytes] : kept) {
        if (dump < whole)
            touched[dump] = true;
    }
    if (std::find(touched.begin(), touched.end(), true) == touched.end())
        return std::vector<ValueChange>{};
    std::vector<ImageBytes> standIns(whole);
    std::vector<std::span<const uint8_t>> parts(whole);
    size_t size = 0;
    for (size_t d = 0; d < whole; ++d) {
        if (touched[d]) {
            parts[d] = kept.at(d);
        } else {
            appendStandIn(standIns[d], rootInfo(edited, d).className);
            parts[d] = standIns[d];
        }
        size += parts[d].size();
    }
    ImageBytes image;
    // sized once: growing past a large kept dump would hold two copies of it for a moment
    image.reserve(size);
    for (size_t d = 0; d < whole; ++d)
        appendBytes(image, parts[d]);
    SaveDocument opened;
    if (const Status read = opened.openDumps(std::move(image), "the save as opened"); !read)
        return Error{read.kind(), read.message()};
    if (opened.damage() || wholeDumps(opened) != whole)
        return Error{ErrorKind::Internal, msg::InternalError};
    return TreeComparison(opened, edited, &touched).run();
}

} // namespace quarlo
