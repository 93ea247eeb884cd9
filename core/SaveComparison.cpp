#include "SaveComparison.h"

#include "ObjectTree.h"
#include "SaveDocument.h"

#include <algorithm>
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
    TreeComparison(const SaveDocument& a, const SaveDocument& b) : docA_(a), docB_(b) {}

    std::vector<ValueChange> run()
    {
        const size_t countA = wholeDumps(docA_);
        const size_t countB = wholeDumps(docB_);
        for (size_t d = 0; d < std::min(countA, countB); ++d) {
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

    static const MarshalNode* nodeOf(ObjectTree& tree, ObjectRef ref)
    {
        const MarshalStructure* walked = tree.tree(ref.dump);
        if (!walked || ref.node < 0 || static_cast<size_t>(ref.node) >= walked->nodes.size())
            return nullptr;
        const MarshalNode& n = walked->nodes[static_cast<size_t>(ref.node)];
        return n.complete ? &n : nullptr;
    }

    // Equal bytes inside a dump hold the same value only when the symbols and links they
    // refer to by number are the same ones: a symbol or an object stored earlier in one file
    // but not in the other shifts those numbers.
    bool sameValue(ObjectRef a, ObjectRef b)
    {
        const MarshalNode* na = nodeOf(treeA_, a);
        const MarshalNode* nb = nodeOf(treeB_, b);
        if (!na || !nb || na->next - a.node != nb->next - b.node)
            return false;
        const auto x = docA_.image().bytes().subspan(static_cast<size_t>(na->start), static_cast<size_t>(na->end - na->start));
        const auto y = docB_.image().bytes().subspan(static_cast<size_t>(nb->start), static_cast<size_t>(nb->end - nb->start));
        if (!std::equal(x.begin(), x.end(), y.begin(), y.end()))
            return false;
        const MarshalStructure& ta = *treeA_.tree(a.dump);
        const MarshalStructure& tb = *treeB_.tree(b.dump);
        for (int32_t k = 0; k < na->next - a.node; ++k) {
            const MarshalNode& u = ta.nodes[static_cast<size_t>(a.node + k)];
            const MarshalNode& v = tb.nodes[static_cast<size_t>(b.node + k)];
            if ((u.symbol >= 0) != (v.symbol >= 0) || (u.symbol >= 0 && ta.symbolText(u.symbol) != tb.symbolText(v.symbol)))
                return false;
            // a link out of the value is compared where it leads, by the row that holds it
            if (u.type == '@' && (u.link < a.node || v.link < b.node || u.link - a.node != v.link - b.node))
                return false;
        }
        return true;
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

    void compareRows(ObjectRef a, ObjectRef b, bool isArray)
    {
        const size_t countA = treeA_.rowCount(a);
        const size_t countB = treeB_.rowCount(b);
        // in place first: rows that kept their value, or their name
        size_t r = 0;
        for (; r < std::min(countA, countB); ++r) {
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
    ObjectTree treeA_{docA_};
    ObjectTree treeB_{docB_};
    std::vector<ValueChange> changes_;
};

} // namespace

std::vector<ValueChange> compareSaves(const SaveDocument& a, const SaveDocument& b)
{
    return TreeComparison(a, b).run();
}

} // namespace quarlo
