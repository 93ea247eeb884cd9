#include "CliChanges.h"

#include "CliReport.h"
#include "JsonWriter.h"
#include "ObjectTree.h"
#include "SaveDocument.h"

#include <algorithm>
#include <unordered_map>

namespace quarlo::cli {

namespace {

// Walks two trees of the same save side by side; rows are matched by their names.
class TreeComparison {
public:
    TreeComparison(const SaveDocument& before, const SaveDocument& after) : before_(before), after_(after) {}

    std::vector<ValueChange> run()
    {
        const size_t dumps = std::min(before_.dumpCount(), after_.dumpCount());
        for (size_t d = 0; d < dumps; ++d) {
            if (!sameDump(d))
                compare(old_.dumpRow(d), new_.dumpRow(d));
        }
        return std::move(changes_);
    }

private:
    bool sameDump(size_t dump) const
    {
        const auto a = before_.dumpExtent(dump);
        const auto b = after_.dumpExtent(dump);
        if (!a || !b)
            return false;
        const auto bytesA = before_.image().bytes().subspan(static_cast<size_t>(a->first), static_cast<size_t>(a->second - a->first));
        const auto bytesB = after_.image().bytes().subspan(static_cast<size_t>(b->first), static_cast<size_t>(b->second - b->first));
        return std::equal(bytesA.begin(), bytesA.end(), bytesB.begin(), bytesB.end());
    }

    static bool isSized(const ValueDescription& d) { return d.type == "Array" || d.type == "Hash"; }

    static std::string pathText(ObjectTree& tree, ObjectRef ref)
    {
        const std::optional<SavePath> path = tree.pathOf(ref);
        return path ? savePathText(*path)
                    : "#" + std::to_string(ref.dump) + " at byte " + std::to_string(tree.offsetOf(ref));
    }

    // The bytes of one value; empty when the walk could not finish it.
    static std::span<const uint8_t> bytesOf(ObjectTree& tree, const SaveDocument& doc, ObjectRef ref)
    {
        const MarshalStructure* walked = tree.tree(ref.dump);
        if (!walked || ref.node < 0 || static_cast<size_t>(ref.node) >= walked->nodes.size())
            return {};
        const MarshalNode& n = walked->nodes[static_cast<size_t>(ref.node)];
        if (!n.complete)
            return {};
        return doc.image().bytes().subspan(static_cast<size_t>(n.start), static_cast<size_t>(n.end - n.start));
    }

    bool sameBytes(ObjectRef a, ObjectRef b)
    {
        const std::span<const uint8_t> x = bytesOf(old_, before_, a);
        const std::span<const uint8_t> y = bytesOf(new_, after_, b);
        return !x.empty() && std::equal(x.begin(), x.end(), y.begin(), y.end());
    }

    // Rows in the same place with the same bytes (and key) hold the same value: the edits
    // neither add nor take away objects, so links inside read the same too. This keeps a
    // one-byte edit in a hash of 300,000 pairs from describing every pair.
    bool sameRow(ObjectRef a, ObjectRef b, bool isArray)
    {
        if (!sameBytes(a, b))
            return false;
        if (isArray)
            return true;
        const std::optional<ObjectRef> keyA = old_.keyOf(a);
        const std::optional<ObjectRef> keyB = new_.keyOf(b);
        if (keyA && keyB)
            return sameBytes(*keyA, *keyB);
        return !keyA && !keyB && old_.nameOf(a) == new_.nameOf(b);
    }

    void compare(ObjectRef a, ObjectRef b)
    {
        const ValueDescription da = old_.describe(a);
        const ValueDescription db = new_.describe(b);
        // an array's or hash's text is its size: what changed inside is told row by row
        if (da.type != db.type || (!isSized(da) && (da.text != db.text || da.utf8 != db.utf8))) {
            changes_.push_back({pathText(new_, b), valueText(da), valueText(db)});
            return;
        }
        if (da.type != "link" && (old_.hasRows(a) || new_.hasRows(b)))
            compareRows(a, b, da.type == "Array");
    }

    void compareRows(ObjectRef a, ObjectRef b, bool isArray)
    {
        const size_t countA = old_.rowCount(a);
        const size_t countB = new_.rowCount(b);
        // in place first: rows that kept their bytes, or their name
        size_t r = 0;
        for (; r < std::min(countA, countB); ++r) {
            const ObjectRef rowA = *old_.row(a, r);
            const ObjectRef rowB = *new_.row(b, r);
            if (sameRow(rowA, rowB, isArray))
                continue;
            if (old_.nameOf(rowA) != new_.nameOf(rowB))
                break;
            compare(rowA, rowB);
        }
        if (r == countA && r == countB)
            return;
        // the rest by name: rows added, taken away or moved
        std::unordered_map<std::string, size_t> placeA;
        for (size_t k = r; k < countA; ++k)
            placeA.emplace(old_.nameOf(*old_.row(a, k)), k);
        std::vector<bool> matched(countA, false);
        for (size_t k = r; k < countB; ++k) {
            const ObjectRef rowB = *new_.row(b, k);
            const auto found = placeA.find(new_.nameOf(rowB));
            if (found == placeA.end() || matched[found->second]) {
                changes_.push_back({pathText(new_, rowB), std::nullopt, valueText(new_.describe(rowB))});
                continue;
            }
            matched[found->second] = true;
            compare(*old_.row(a, found->second), rowB);
        }
        for (size_t k = r; k < countA; ++k) {
            if (!matched[k]) {
                const ObjectRef rowA = *old_.row(a, k);
                changes_.push_back({pathText(old_, rowA), valueText(old_.describe(rowA)), std::nullopt});
            }
        }
    }

    const SaveDocument& before_;
    const SaveDocument& after_;
    ObjectTree old_{before_};
    ObjectTree new_{after_};
    std::vector<ValueChange> changes_;
};

std::string sideText(const std::optional<std::string>& value)
{
    return value ? *value : "(none)";
}

std::string changeText(const ValueChange& c)
{
    return c.path + ": " + sideText(c.before) + " -> " + sideText(c.after);
}

} // namespace

std::vector<ValueChange> changesBetween(const SaveDocument& before, const SaveDocument& after)
{
    return TreeComparison(before, after).run();
}

std::string changesText(const std::vector<ValueChange>& changes)
{
    std::string out;
    for (const ValueChange& c : changes)
        out += changeText(c) + "\n";
    return out;
}

std::string changesJson(const std::vector<ValueChange>& changes)
{
    JsonWriter json;
    json.beginArray();
    for (const ValueChange& c : changes) {
        json.beginObject();
        json.field("path", c.path);
        for (const auto& [key, value] : {std::pair{"old", &c.before}, std::pair{"new", &c.after}}) {
            json.key(key);
            if (*value)
                json.value(**value);
            else
                json.null();
        }
        json.endObject();
    }
    json.endArray();
    return json.take();
}

std::string changesSummary(const std::vector<ValueChange>& changes)
{
    if (changes.empty())
        return "no value changed";
    constexpr size_t Named = 3;
    std::string out = std::to_string(changes.size()) + (changes.size() == 1 ? " value" : " values") + " changed (";
    for (size_t k = 0; k < std::min(Named, changes.size()); ++k)
        out += (k == 0 ? "" : "; ") + changeText(changes[k]);
    if (changes.size() > Named)
        out += "; " + std::to_string(changes.size() - Named) + " more";
    return out + ")";
}

} // namespace quarlo::cli
