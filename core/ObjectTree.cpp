#include "ObjectTree.h"

#include "SaveDocument.h"
#include "TextBytes.h"

#include <algorithm>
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
    roots_.reset();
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

bool ObjectTree::isRow(const DumpView& v, int32_t node) const
{
    const int32_t p = v.parent[static_cast<size_t>(node)];
    if (p < 0)
        return true;
    const int32_t o = v.ordinal[static_cast<size_t>(node)];
    switch (v.at(p).type) {
    case '[': return true;
    case '{': return o % 2 == 1;
    case '}': return o % 2 == 1 || (o == v.childCount[static_cast<size_t>(p)] - 1);
    case 'o':
    case 'S': return o >= 2 && o % 2 == 0;
    case 'U': return o == 1;
    default: return false;
    }
}

// The row a node is seen as: the outermost wrapper around it.
int32_t ObjectTree::displayNode(const DumpView& v, int32_t node) const
{
    for (int32_t q = v.parent[static_cast<size_t>(node)]; q >= 0 && isWrapper(v.at(q).type);
         q = v.parent[static_cast<size_t>(node)]) {
        const bool wrapped = v.at(q).type == 'I' ? node == q + 1 : (q + 1 < v.at(q).next && node == v.at(q + 1).next);
        if (!wrapped)
            break;
        node = q;
    }
    return node;
}

bool ObjectTree::hasRows(ObjectRef ref)
{
    if (ref.node == 0 && (ref.dump >= views_.size() || !views_[ref.dump])) {
        // a dump's root, before its walk: by its type alone
        readRoots();
        if (ref.dump < roots_->dumps.size() && roots_->dumps[ref.dump].root >= 0)
            return isContainer(roots_->nodes[static_cast<size_t>(roots_->dumps[ref.dump].root)].type) ||
                   isWrapper(roots_->nodes[static_cast<size_t>(roots_->dumps[ref.dump].root)].type);
        if (ref.dump == roots_->dumps.size() && roots_->damagedRoot >= 0)
            return true;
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
    return ObjectRef{ref.dump, displayNode(*v, p)};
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
    return ObjectRef{ref.dump, displayNode(*v, v->at(ref.node).link)};
}

void ObjectTree::readRoots()
{
    if (roots_)
        return;
    MarshalReadOptions rootsOnly;
    rootsOnly.keepDepth = 0;
    roots_ = readMarshalStream(doc_.image().bytes(), rootsOnly);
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
        at = ObjectRef{ref.dump, displayNode(*v, p)};
    }
    std::reverse(path.steps.begin(), path.steps.end());
    // the first dump whose root is an object of a class is named by that class
    readRoots();
    const auto rootClass = [&](size_t d) -> std::string_view {
        const int32_t root = d < roots_->dumps.size() ? roots_->dumps[d].root
                             : d == roots_->dumps.size() ? roots_->damagedRoot
                                                         : -1;
        if (root < 0 || roots_->nodes[static_cast<size_t>(root)].type != 'o')
            return {};
        return roots_->nameOf(root);
    };
    const std::string_view cls = rootClass(ref.dump);
    bool first = !cls.empty();
    for (size_t d = 0; d < ref.dump && first; ++d)
        first = rootClass(d) != cls;
    if (first)
        path.rootClass = std::string(cls);
    else
        path.dump = ref.dump;
    return path;
}

Result<ObjectRef> ObjectTree::find(const SavePath& path)
{
    Result<PathTarget> target = resolveSavePath(doc_, path);
    if (!target)
        return target.error();
    DumpView* v = view(target->dump);
    if (!v || static_cast<size_t>(target->node) >= v->tree.nodes.size())
        return Error{ErrorKind::Internal, msg::InternalError};
    return ObjectRef{target->dump, displayNode(*v, target->node)};
}

std::optional<ObjectRef> ObjectTree::findText(std::string_view text, std::optional<ObjectRef> after)
{
    const std::string needle = foldAscii(text);
    const size_t dumps = dumpCount();
    if (needle.empty() || dumps == 0)
        return std::nullopt;
    const ObjectRef start = after.value_or(ObjectRef{0, -1});
    const std::span<const uint8_t> bytes = doc_.image().bytes();
    // each dump from the start's, then round to the start's dump again up to the start
    for (size_t step = 0; step <= dumps; ++step) {
        const size_t d = (start.dump + step) % dumps;
        DumpView* v = view(d);
        if (!v)
            continue;
        const auto n = static_cast<int32_t>(v->tree.nodes.size());
        int32_t first = 0;
        int32_t last = n; // one past
        if (step == 0)
            first = start.node + 1;
        if (step == dumps)
            last = std::min(n, start.node + 1);
        for (int32_t node = first; node < last; ++node) {
            if (!isRow(*v, node))
                continue;
            const int32_t p = v->parent[static_cast<size_t>(node)];
            // the name: an instance variable's or a hash key's
            if (p >= 0 && (v->at(p).type == 'o' || v->at(p).type == 'S')) {
                if (containsFolded(v->tree.symbolText(v->at(node - 1).symbol), needle))
                    return ObjectRef{d, node};
            } else if (p >= 0 && (v->at(p).type == '{' || v->at(p).type == '}')) {
                if (containsFolded(nameOf(ObjectRef{d, node}), needle))
                    return ObjectRef{d, node};
            }
            const int32_t core = wrappedValue(v->tree, node);
            const char type = v->at(core).type;
            if (type == 'o') {
                if (containsFolded(v->tree.nameOf(core), needle))
                    return ObjectRef{d, node};
            } else if (!isContainer(type) && type != '@') {
                if (containsFolded(describeValue(v->tree, node, bytes).text, needle))
                    return ObjectRef{d, node};
            }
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
            links.push_back(ObjectRef{ref.dump, displayNode(*v, node)});
    }
    return links;
}

} // namespace quarlo
