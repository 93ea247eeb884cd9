#include "ObjectTree.h"

#include "SaveDocument.h"
#include "TextBytes.h"
#include "ValueCodec.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>

namespace quarlo {

namespace {

constexpr int32_t NoKey = -1;
constexpr int32_t DefaultKey = -2; // the row of a hash's default value

bool isWrapper(char type)
{
    return type == 'I' || type == 'C' || type == 'e';
}

bool isContainer(char type)
{
    return type == '[' || type == '{' || type == '}' || type == 'o' || type == 'S' || type == 'U';
}

bool containsFolded(std::string_view haystack, std::string_view foldedNeedle)
{
    if (foldedNeedle.empty() || haystack.size() < foldedNeedle.size())
        return false;
    const size_t last = haystack.size() - foldedNeedle.size();
    for (size_t i = 0; i <= last; ++i) {
        size_t k = 0;
        while (k < foldedNeedle.size() &&
               foldAscii(static_cast<uint8_t>(haystack[i + k])) == static_cast<uint8_t>(foldedNeedle[k]))
            ++k;
        if (k == foldedNeedle.size())
            return true;
    }
    return false;
}

} // namespace

struct ObjectTree::DumpView {
    MarshalStructure tree;
    std::vector<int32_t> parent;     // the node each node lies in, -1 for the root
    std::vector<int32_t> ordinal;    // its place among that node's children
    std::vector<int32_t> childCount; // how many children each node has
    // the row each node is seen in: itself for a row; for a hash key or an instance variable's
    // name the value's row; for what a wrapper holds or a class name, the row of the value
    std::vector<int32_t> rowNode;
    // per container (a wrapper looked through): its rows as (key node, value node); the key is
    // a name symbol, a hash key, NoKey for an element or DefaultKey for a hash's default
    std::unordered_map<int32_t, std::vector<std::pair<int32_t, int32_t>>> rows;

    const MarshalNode& at(int32_t node) const { return tree.nodes[static_cast<size_t>(node)]; }
};

ObjectTree::ObjectTree(const SaveDocument& doc) : doc_(doc)
{
}

ObjectTree::~ObjectTree() = default;

void ObjectTree::reset()
{
    views_.clear();
}

size_t ObjectTree::dumpCount() const
{
    return doc_.loaded() ? doc_.dumpCount() : 0;
}

ObjectTree::DumpView* ObjectTree::view(size_t dump)
{
    if (dump >= dumpCount())
        return nullptr;
    if (views_.size() < dumpCount())
        views_.resize(dumpCount());
    std::unique_ptr<DumpView>& slot = views_[dump];
    if (!slot) {
        std::optional<MarshalStructure> tree = doc_.dumpTree(dump);
        if (!tree || tree->nodes.empty())
            return nullptr;
        auto v = std::make_unique<DumpView>();
        v->tree = std::move(*tree);
        const auto n = static_cast<int32_t>(v->tree.nodes.size());
        v->parent.assign(static_cast<size_t>(n), -1);
        v->ordinal.assign(static_cast<size_t>(n), 0);
        v->childCount.assign(static_cast<size_t>(n), 0);
        // pre-order with each subtree's end: the open containers form a stack
        std::vector<int32_t> open;
        for (int32_t i = 0; i < n; ++i) {
            while (!open.empty() && v->at(open.back()).next <= i)
                open.pop_back();
            if (!open.empty()) {
                const int32_t p = open.back();
                v->parent[static_cast<size_t>(i)] = p;
                v->ordinal[static_cast<size_t>(i)] = v->childCount[static_cast<size_t>(p)]++;
            }
            if (v->at(i).next > i + 1)
                open.push_back(i);
        }
        // parents come before their children, so one pass in order settles every row
        v->rowNode.assign(static_cast<size_t>(n), 0);
        std::vector<uint8_t> inName(static_cast<size_t>(n), 0); // a key, a name: no rows inside
        for (int32_t i = 1; i < n; ++i) {
            const int32_t p = v->parent[static_cast<size_t>(i)];
            const int32_t o = v->ordinal[static_cast<size_t>(i)];
            const int32_t count = v->childCount[static_cast<size_t>(p)];
            const char t = v->at(p).type;
            int32_t& row = v->rowNode[static_cast<size_t>(i)];
            if (inName[static_cast<size_t>(p)]) {
                inName[static_cast<size_t>(i)] = 1;
                row = v->rowNode[static_cast<size_t>(p)];
                continue;
            }
            const bool hashKey = (t == '{' || t == '}') && o % 2 == 0 && !(t == '}' && o == count - 1);
            const bool ivarName = (t == 'o' || t == 'S') && o % 2 == 1;
            if (hashKey || ivarName) {
                inName[static_cast<size_t>(i)] = 1;
                // the value behind it; a damaged dump may end before it
                row = v->at(i).next < n ? v->at(i).next : v->rowNode[static_cast<size_t>(p)];
                continue;
            }
            const bool rowPlace = t == '[' || t == '{' || t == '}' || ((t == 'o' || t == 'S') && o >= 2) ||
                                  (t == 'U' && o == 1);
            if (rowPlace) {
                row = i;
            } else {
                // a class name, what a wrapper holds and its marks: the row of the whole
                row = v->rowNode[static_cast<size_t>(p)];
                if (t == 'I' && o >= 1)
                    inName[static_cast<size_t>(i)] = 1;
            }
        }
        slot = std::move(v);
    }
    return slot.get();
}

const MarshalStructure* ObjectTree::tree(size_t dump)
{
    DumpView* v = view(dump);
    return v ? &v->tree : nullptr;
}

const std::vector<std::pair<int32_t, int32_t>>& ObjectTree::rowsOf(DumpView& v, int32_t core)
{
    auto found = v.rows.find(core);
    if (found != v.rows.end())
        return found->second;
    std::vector<int32_t> children;
    children.reserve(static_cast<size_t>(v.childCount[static_cast<size_t>(core)]));
    for (int32_t c = core + 1; c < v.at(core).next; c = v.at(c).next)
        children.push_back(c);
    std::vector<std::pair<int32_t, int32_t>> rows;
    switch (v.at(core).type) {
    case '[':
        rows.reserve(children.size());
        for (const int32_t c : children)
            rows.emplace_back(NoKey, c);
        break;
    case '{':
    case '}':
        rows.reserve(children.size() / 2 + 1);
        for (size_t k = 0; k + 1 < children.size(); k += 2)
            rows.emplace_back(children[k], children[k + 1]);
        if (v.at(core).type == '}' && children.size() % 2 == 1)
            rows.emplace_back(DefaultKey, children.back());
        break;
    case 'o':
    case 'S':
        for (size_t k = 1; k + 1 < children.size(); k += 2)
            rows.emplace_back(children[k], children[k + 1]);
        break;
    case 'U':
        if (children.size() == 2)
            rows.emplace_back(NoKey, children[1]);
        break;
    default:
        break;
    }
    return v.rows.emplace(core, std::move(rows)).first->second;
}

bool ObjectTree::hasRows(ObjectRef ref)
{
    if (ref.node == 0 && (ref.dump >= views_.size() || !views_[ref.dump])) {
        // a dump's root, before its walk: from its first bytes
        const RootInfo root = rootInfo(doc_, ref.dump);
        if (root.count)
            return *root.count > 0;
        if (!isContainer(root.type) && !isWrapper(root.type))
            return false;
    }
    return rowCount(ref) > 0;
}

size_t ObjectTree::rowCount(ObjectRef ref)
{
    DumpView* v = view(ref.dump);
    if (!v || ref.node < 0 || static_cast<size_t>(ref.node) >= v->tree.nodes.size())
        return 0;
    const int32_t core = wrappedValue(v->tree, ref.node);
    // leaves are most rows: they list nothing
    if (!isContainer(v->at(core).type))
        return 0;
    return rowsOf(*v, core).size();
}

std::optional<ObjectRef> ObjectTree::row(ObjectRef parent, size_t row)
{
    DumpView* v = view(parent.dump);
    if (!v || parent.node < 0 || static_cast<size_t>(parent.node) >= v->tree.nodes.size())
        return std::nullopt;
    const auto& rows = rowsOf(*v, wrappedValue(v->tree, parent.node));
    if (row >= rows.size())
        return std::nullopt;
    return ObjectRef{parent.dump, rows[row].second};
}

std::optional<ObjectRef> ObjectTree::parentOf(ObjectRef ref)
{
    DumpView* v = view(ref.dump);
    if (!v || ref.node <= 0)
        return std::nullopt;
    const int32_t p = v->parent[static_cast<size_t>(ref.node)];
    if (p < 0)
        return std::nullopt;
    return ObjectRef{ref.dump, v->rowNode[static_cast<size_t>(p)]};
}

size_t ObjectTree::rowOf(ObjectRef ref)
{
    if (ref.node == 0)
        return ref.dump;
    DumpView* v = view(ref.dump);
    if (!v)
        return 0;
    const int32_t p = v->parent[static_cast<size_t>(ref.node)];
    const auto o = static_cast<size_t>(v->ordinal[static_cast<size_t>(ref.node)]);
    switch (v->at(p).type) {
    case '[': return o;
    case '{':
    case '}': return o % 2 == 1 ? (o - 1) / 2 : o / 2;
    case 'o':
    case 'S': return (o - 2) / 2;
    default: return 0;
    }
}

std::string ObjectTree::nameOf(ObjectRef ref)
{
    if (ref.node == 0)
        return "#" + std::to_string(ref.dump);
    DumpView* v = view(ref.dump);
    if (!v)
        return {};
    const int32_t p = v->parent[static_cast<size_t>(ref.node)];
    const std::span<const uint8_t> bytes = doc_.image().bytes();
    switch (v->at(p).type) {
    case '[': return "[" + std::to_string(v->ordinal[static_cast<size_t>(ref.node)]) + "]";
    case '{':
    case '}': {
        const int32_t key = rowsOf(*v, p)[rowOf(ref)].first;
        if (key == DefaultKey)
            return "default";
        if (const std::optional<PathLiteral> literal = keyLiteral(v->tree, key, bytes))
            return "{" + literalText(*literal) + "}";
        return "{" + describeValue(v->tree, key, bytes).text + "}";
    }
    case 'o':
    case 'S': {
        const MarshalNode& key = v->at(ref.node - 1); // a name is a symbol: one node
        return std::string(v->tree.symbolText(key.symbol));
    }
    case 'U': return "data";
    default: return {};
    }
}

ValueDescription ObjectTree::describe(ObjectRef ref)
{
    if (ref.node == 0 && (ref.dump >= views_.size() || !views_[ref.dump])) {
        // the first level shows every dump: told from their first bytes, not walked
        const RootInfo root = rootInfo(doc_, ref.dump);
        if (root.type == 'o' && !root.className.empty())
            return {std::string(root.className), std::string(root.className), true};
        if (root.count && root.type == '[')
            return {"Array", "Array(" + std::to_string(*root.count) + ")", true};
        if (root.count)
            return {"Hash", "Hash(" + std::to_string(*root.count) + ")", true};
    }
    DumpView* v = view(ref.dump);
    if (!v)
        return {"?", "?", true};
    if (v->at(ref.node).type == '@') {
        std::string where = "?";
        if (const std::optional<ObjectRef> target = linkTarget(ref)) {
            const std::optional<SavePath> path = pathOf(*target);
            where = path ? savePathText(*path) : "#" + std::to_string(ref.dump) + " at " + std::to_string(offsetOf(*target));
        }
        return {"link", where, true};
    }
    return describeValue(v->tree, ref.node, doc_.image().bytes());
}

int32_t ObjectTree::offsetOf(ObjectRef ref)
{
    DumpView* v = view(ref.dump);
    return v ? v->at(ref.node).start : 0;
}

std::optional<ObjectRef> ObjectTree::keyOf(ObjectRef ref)
{
    DumpView* v = view(ref.dump);
    if (!v || ref.node <= 0)
        return std::nullopt;
    const int32_t p = v->parent[static_cast<size_t>(ref.node)];
    if (v->at(p).type != '{' && v->at(p).type != '}')
        return std::nullopt;
    const int32_t key = rowsOf(*v, p)[rowOf(ref)].first;
    if (key < 0)
        return std::nullopt;
    return ObjectRef{ref.dump, key};
}

std::optional<ObjectRef> ObjectTree::linkTarget(ObjectRef ref)
{
    DumpView* v = view(ref.dump);
    if (!v || v->at(ref.node).type != '@' || v->at(ref.node).link < 0)
        return std::nullopt;
    return ObjectRef{ref.dump, v->rowNode[static_cast<size_t>(v->at(ref.node).link)]};
}

std::optional<SavePath> ObjectTree::pathOf(ObjectRef ref)
{
    DumpView* v = view(ref.dump);
    if (!v)
        return std::nullopt;
    const std::span<const uint8_t> bytes = doc_.image().bytes();
    SavePath path;
    for (ObjectRef at = ref; at.node != 0;) {
        const int32_t p = v->parent[static_cast<size_t>(at.node)];
        PathStep step;
        switch (v->at(p).type) {
        case '[':
            step.kind = PathStep::Kind::Index;
            step.index = v->ordinal[static_cast<size_t>(at.node)];
            break;
        case '{':
        case '}': {
            const int32_t key = rowsOf(*v, p)[rowOf(at)].first;
            std::optional<PathLiteral> literal = key >= 0 ? keyLiteral(v->tree, key, bytes) : std::nullopt;
            if (!literal)
                return std::nullopt;
            step.kind = PathStep::Kind::Key;
            step.key = std::move(*literal);
            break;
        }
        case 'o':
        case 'S': {
            step.kind = PathStep::Kind::Ivar;
            const std::string_view name = v->tree.symbolText(v->at(at.node - 1).symbol);
            step.name = name.starts_with('@') ? std::string(name) : "@" + std::string(name);
            break;
        }
        default:
            return std::nullopt;
        }
        path.steps.push_back(std::move(step));
        at = ObjectRef{ref.dump, v->rowNode[static_cast<size_t>(p)]};
    }
    std::reverse(path.steps.begin(), path.steps.end());
    // the first dump whose root is an object of a class is named by that class
    const std::string_view cls = rootInfo(doc_, ref.dump).className;
    bool first = !cls.empty();
    for (size_t d = 0; d < ref.dump && first; ++d)
        first = rootInfo(doc_, d).className != cls;
    if (first)
        path.rootClass = std::string(cls);
    else
        path.dump = ref.dump;
    return path;
}

Result<ObjectRef> ObjectTree::find(const SavePath& path)
{
    const Result<size_t> dump = pathDump(doc_, path);
    if (!dump)
        return dump.error();
    DumpView* v = view(*dump);
    if (!v)
        return Error{ErrorKind::Damaged, Message(msg::DumpUnreadable, {std::to_string(*dump)})};
    const Result<int32_t> node = followSteps(v->tree, doc_.image().bytes(), path);
    if (!node)
        return node.error();
    return ObjectRef{*dump, v->rowNode[static_cast<size_t>(*node)]};
}

std::optional<ObjectRef> ObjectTree::findText(std::string_view text, std::optional<ObjectRef> after)
{
    const std::string needle = foldAscii(text);
    const size_t dumps = dumpCount();
    if (needle.empty() || dumps == 0)
        return std::nullopt;
    const ObjectRef start = after.value_or(ObjectRef{0, -1});
    const std::span<const uint8_t> bytes = doc_.image().bytes();
    // The text a node shows, without making a string: every name and value is some node's
    // (an instance variable's name is its symbol, a hash key its own values, an object's class
    // its class symbol), and a hit is shown on the row that node belongs to.
    char digits[24];
    const auto matches = [&](const DumpView& v, int32_t node) {
        const MarshalNode& n = v.at(node);
        switch (n.type) {
        case 'i': {
            const std::optional<FixnumBody> body = decodeFixnum(bytes, static_cast<size_t>(n.start) + 1);
            if (!body)
                return false;
            const auto written = std::to_chars(digits, digits + sizeof digits, body->value);
            return containsFolded(std::string_view(digits, static_cast<size_t>(written.ptr - digits)), needle);
        }
        case '"':
        case 'f': {
            const std::optional<FixnumBody> length = decodeFixnum(bytes, static_cast<size_t>(n.start) + 1);
            if (!length || length->value < 0)
                return false;
            const size_t first = static_cast<size_t>(n.start) + 1 + static_cast<size_t>(length->length);
            if (first > bytes.size())
                return false;
            const size_t count = std::min(static_cast<size_t>(length->value), bytes.size() - first);
            return containsFolded(std::string_view(reinterpret_cast<const char*>(bytes.data()) + first, count), needle);
        }
        case ':':
        case ';': return containsFolded(v.tree.symbolText(n.symbol), needle);
        case 'T': return containsFolded("true", needle);
        case 'F': return containsFolded("false", needle);
        case '0': return containsFolded("nil", needle);
        case 'l': return containsFolded(describeValue(v.tree, node, bytes).text, needle);
        default: return false;
        }
    };
    // each dump from the start's on, then round to the start's dump again up to the start
    for (size_t step = 0; step <= dumps; ++step) {
        const size_t d = (start.dump + step) % dumps;
        DumpView* v = view(d);
        if (!v)
            continue;
        const auto n = static_cast<int32_t>(v->tree.nodes.size());
        const int32_t first = step == 0 ? start.node + 1 : 0;
        const int32_t last = step == dumps ? std::min(n, start.node + 1) : n; // one past
        for (int32_t node = first; node < last; ++node) {
            const int32_t p = v->parent[static_cast<size_t>(node)];
            // a String's encoding mark is no text of the game's
            if (p >= 0 && v->at(p).type == 'I' && v->ordinal[static_cast<size_t>(node)] >= 1)
                continue;
            if (!matches(*v, node))
                continue;
            const ObjectRef row{d, v->rowNode[static_cast<size_t>(node)]};
            // the chosen row's own class or wrapped text: not a next one
            if (step == 0 && after && row == *after)
                continue;
            return row;
        }
    }
    return std::nullopt;
}

std::vector<ObjectRef> ObjectTree::linksTo(ObjectRef ref)
{
    DumpView* v = view(ref.dump);
    if (!v)
        return {};
    std::unordered_set<int32_t> holders;
    for (int32_t at = ref.node; at >= 0; at = v->parent[static_cast<size_t>(at)])
        holders.insert(at);
    std::vector<ObjectRef> links;
    for (int32_t node = 0; node < static_cast<int32_t>(v->tree.nodes.size()); ++node) {
        const MarshalNode& n = v->at(node);
        if (n.type == '@' && n.link >= 0 && holders.contains(n.link))
            links.push_back(ObjectRef{ref.dump, v->rowNode[static_cast<size_t>(node)]});
    }
    return links;
}

} // namespace quarlo
