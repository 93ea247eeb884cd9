#include "ObjectTree.h"

#include "KindMessage.h"
#include "MessageCatalog.h"
#include "SaveDocument.h"
#include "TextBytes.h"
#include "ValueCodec.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <unordered_map>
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
    // without a letter, only the same bytes fold to the needle's
    if (std::none_of(foldedNeedle.begin(), foldedNeedle.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        return haystack.find(foldedNeedle) != std::string_view::npos;
    const size_t last = haystack.size() - foldedNeedle.size();
    const auto first = static_cast<uint8_t>(foldedNeedle[0]);
    for (size_t i = 0; i <= last; ++i) {
        if (foldAscii(static_cast<uint8_t>(haystack[i])) != first)
            continue;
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

namespace {

// Every how many children of an opened container the walk notes where one starts: a row is
// then read by stepping over at most this many of its siblings.
constexpr int32_t MarkEvery = 32;

constexpr int32_t VirtualBase = 1 << 30;

// How many children of a hash a key lookup steps over in one walk.
constexpr int64_t KeysPerWalk = 32 * MarkEvery;

// A hash of this many pairs whose keys paths looked up this many times gets an index of them:
// it costs about one walk of the keys, where a lookup costs half of one on average.
#ifdef QUARLO_FUZZ_LIMITS
constexpr int64_t KeyIndexRows = 4;
constexpr int KeyIndexAfter = 2;
#else
constexpr int64_t KeyIndexRows = 1024;
constexpr int KeyIndexAfter = 3;
#endif

// From how many elements on an array's or hash's entry is filled from its listing.
#ifdef QUARLO_FUZZ_LIMITS
constexpr int64_t ListedOnFill = 3;
#else
constexpr int64_t ListedOnFill = 1024;
#endif

bool entersTable(char type)
{
    switch (type) {
    case 'l': case '"': case 'f': case 'c': case 'm': case 'M': case '/':
    case '[': case '{': case '}': case 'o': case 'S': case 'U': case 'd': case 'u':
        return true;
    default:
        return false;
    }
}

// The child that holds a row's value, and how many children a row takes, by container type.
int64_t valueChild(char type, size_t row)
{
    const auto r = static_cast<int64_t>(row);
    switch (type) {
    case '[': return r;
    case 'U': return 0;
    default: return 2 * r + 1;
    }
}

int64_t firstChild(char type, size_t row)
{
    const auto r = static_cast<int64_t>(row);
    switch (type) {
    case '[': return r;
    case 'U': return 0;
    default: return 2 * r;
    }
}

// Whether the key at node of a walk that kept it whole reads as the literal. A link inside a
// key names what the walk did not keep: no match.
bool literalMatches(const MarshalStructure& t, int32_t node, const PathLiteral& key, std::span<const uint8_t> bytes)
{
    const MarshalNode& n = t.nodes[static_cast<size_t>(node)];
    switch (key.kind) {
    case PathLiteral::Kind::Integer: {
        if (n.type != 'i')
            return false;
        const std::optional<FixnumBody> body = decodeFixnum(bytes, static_cast<size_t>(n.start) + 1);
        return body && body->value == key.integer;
    }
    case PathLiteral::Kind::String: {
        const std::optional<std::string> text = stringValue(t, node, bytes);
        return text && *text == key.text;
    }
    case PathLiteral::Kind::Symbol: return (n.type == ':' || n.type == ';') && t.symbolText(n.symbol) == key.text;
    case PathLiteral::Kind::True: return n.type == 'T';
    case PathLiteral::Kind::False: return n.type == 'F';
    case PathLiteral::Kind::Nil: return n.type == '0';
    case PathLiteral::Kind::Float: return false;
    case PathLiteral::Kind::Array: {
        if (n.type != '[' || !n.childrenKept)
            return false;
        size_t k = 0;
        for (int32_t c = node + 1; c < n.next; c = t.nodes[static_cast<size_t>(c)].next, ++k) {
            if (k >= key.elements.size() || !literalMatches(t, c, key.elements[k], bytes))
                return false;
            if (t.nodes[static_cast<size_t>(c)].next <= c)
                return false;
        }
        return k == key.elements.size();
    }
    }
    return false;
}

// A short hash of a key's value, fed alike by a literal and by the bytes of every key that
// reads as it (a match is checked anyway).
class KeyHash {
public:
    void tagged(char t, uint64_t x) { word(x ^ (uint64_t{static_cast<uint8_t>(t)} << 56)); }
    void word(uint64_t x)
    {
        h_ = (h_ ^ x) * 0x9E3779B97F4A7C15ULL;
        h_ ^= h_ >> 29;
    }
    void text(char t, const uint8_t* p, size_t n)
    {
        tagged(t, n);
        for (; n >= 8; p += 8, n -= 8) {
            uint64_t x = 0;
            std::memcpy(&x, p, 8);
            word(x);
        }
        if (n > 0) {
            // the few bytes left, a key's one-letter String above all, without a call
            uint64_t x = 0;
            for (size_t k = 0; k < n; ++k)
                x |= uint64_t{p[k]} << (8 * k);
            word(x);
        }
    }
    uint64_t value() const { return h_ ^ (h_ >> 32); }

private:
    uint64_t h_ = 0x243F6A8885A308D3ULL;
};

void hashLiteral(const PathLiteral& l, KeyHash& h)
{
    switch (l.kind) {
    case PathLiteral::Kind::Integer: h.tagged('i', static_cast<uint64_t>(l.integer)); return;
    case PathLiteral::Kind::String:
    case PathLiteral::Kind::Symbol:
        h.text(l.kind == PathLiteral::Kind::String ? '"' : ':', reinterpret_cast<const uint8_t*>(l.text.data()), l.text.size());
        return;
    case PathLiteral::Kind::True: h.tagged('T', 0); return;
    case PathLiteral::Kind::False: h.tagged('F', 0); return;
    case PathLiteral::Kind::Nil: h.tagged('0', 0); return;
    case PathLiteral::Kind::Float: h.tagged('f', 0); return; // never a key's value
    case PathLiteral::Kind::Array:
        h.tagged('[', l.elements.size());
        for (const PathLiteral& e : l.elements)
            hashLiteral(e, h);
        return;
    }
}

// A count or whole number at at, before limit: behind it, or -1.
inline int64_t countAt(std::span<const uint8_t> bytes, size_t at, size_t limit, int64_t& n)
{
    if (at >= limit)
        return -1;
    // most counts and numbers of a key are one byte
    if (const auto c = static_cast<int8_t>(bytes[at]); c == 0 || c > 4 || c < -4) {
        n = c == 0 ? 0 : (c > 0 ? c - 5 : c + 5);
        return static_cast<int64_t>(at) + 1;
    }
    const std::optional<FixnumBody> f = decodeFixnum(bytes.first(limit), at);
    if (!f)
        return -1;
    n = f->value;
    return static_cast<int64_t>(at) + f->length;
}

constexpr int64_t NotALeaf = -2;

// hashKeyAt for a whole number, nil, true, false, a String without its encoding or a symbol;
// NotALeaf for anything else.
inline int64_t hashLeafAt(std::span<const uint8_t> bytes, size_t pos, size_t limit, const MarshalStructure& walk, KeyHash& h)
{
    int64_t n = 0;
    switch (bytes[pos]) {
    case 'i': {
        const int64_t end = countAt(bytes, pos + 1, limit, n);
        if (end >= 0)
            h.tagged('i', static_cast<uint64_t>(n));
        return end;
    }
    case 'T':
    case 'F':
    case '0': h.tagged(static_cast<char>(bytes[pos]), 0); return static_cast<int64_t>(pos) + 1;
    case '"':
    case ':': {
        const int64_t first = countAt(bytes, pos + 1, limit, n);
        if (first < 0 || n < 0 || n > static_cast<int64_t>(limit) - first)
            return -1;
        h.text(static_cast<char>(bytes[pos]), bytes.data() + first, static_cast<size_t>(n));
        return first + n;
    }
    case ';': {
        const int64_t end = countAt(bytes, pos + 1, limit, n);
        if (end < 0 || n < 0 || static_cast<uint64_t>(n) >= walk.symbolCount())
            return -1;
        const std::string_view name = walk.symbolText(static_cast<int32_t>(n));
        h.text(':', reinterpret_cast<const uint8_t*>(name.data()), name.size());
        return end;
    }
    default: return NotALeaf;
    }
}

// Hashes the key at pos, which ends by limit, as hashLiteral hashes the literal it reads as;
// behind it, or -1 for a key that no literal is told from its bytes alone (a link, an object,
// a wrapped value other than a String), which is then looked at on every lookup. The key is
// one a walk read whole; the bounds are checked all the same.
int64_t hashKeyAt(std::span<const uint8_t> bytes, size_t pos, size_t limit, const MarshalStructure& walk, KeyHash& h,
                  int depth = 0)
{
    if (pos >= limit || limit > bytes.size() || depth > 16)
        return -1;
    if (const int64_t leaf = hashLeafAt(bytes, pos, limit, walk, h); leaf != NotALeaf)
        return leaf;
    int64_t n = 0;
    switch (bytes[pos]) {
    case 'I': {
        // a String with its encoding: the String names it, its instance variables do not
        if (pos + 1 >= limit || bytes[pos + 1] != '"')
            return -1;
        int64_t at = hashLeafAt(bytes, pos + 1, limit, walk, h);
        int64_t ivars = 0;
        at = at < 0 ? -1 : countAt(bytes, static_cast<size_t>(at), limit, ivars);
        for (int64_t k = 0; k < ivars && at >= 0; ++k) {
            KeyHash unused;
            if (static_cast<size_t>(at) >= limit || (bytes[static_cast<size_t>(at)] != ':' && bytes[static_cast<size_t>(at)] != ';'))
                return -1;
            at = hashLeafAt(bytes, static_cast<size_t>(at), limit, walk, unused);
            at = at < 0 ? -1 : hashKeyAt(bytes, static_cast<size_t>(at), limit, walk, unused, depth + 1);
        }
        return ivars < 0 ? -1 : at;
    }
    case '[': {
        int64_t at = countAt(bytes, pos + 1, limit, n);
        if (at < 0 || n < 0)
            return -1;
        // the hash in a local, where it stays in a register over the elements
        KeyHash local = h;
        local.tagged('[', static_cast<uint64_t>(n));
        for (int64_t k = 0; k < n && at >= 0; ++k) {
            const auto here = static_cast<size_t>(at);
            at = here < limit ? hashLeafAt(bytes, here, limit, walk, local) : -1;
            if (at == NotALeaf)
                at = hashKeyAt(bytes, here, limit, walk, local, depth + 1);
        }
        h = local;
        return at;
    }
    default: return -1;
    }
}

// Whether the key at pos may read as the literal, told from its first bytes without walking
// it: not when it is, or its array begins with, a whole number, true, false or nil other than
// the literal's, or when it is of a kind such a literal never reads as. A link may lead
// anywhere. end: where the key ends, when its bytes tell.
bool mayReadAs(std::span<const uint8_t> bytes, size_t pos, const PathLiteral& key, size_t* end = nullptr)
{
    if (pos >= bytes.size() || bytes[pos] == '@')
        return true;
    const auto type = static_cast<char>(bytes[pos]);
    switch (key.kind) {
    case PathLiteral::Kind::Integer: {
        if (type != 'i')
            return false;
        const std::optional<FixnumBody> body = decodeFixnum(bytes, pos + 1);
        if (!body)
            return true;
        if (end)
            *end = pos + 1 + static_cast<size_t>(body->length);
        return body->value == key.integer;
    }
    case PathLiteral::Kind::True:
    case PathLiteral::Kind::False:
    case PathLiteral::Kind::Nil:
        if (end)
            *end = pos + 1;
        return type == (key.kind == PathLiteral::Kind::True ? 'T' : key.kind == PathLiteral::Kind::False ? 'F' : '0');
    case PathLiteral::Kind::Float: return false;
    case PathLiteral::Kind::Array: {
        if (type != '[')
            return false;
        const std::optional<FixnumBody> count = decodeFixnum(bytes, pos + 1);
        if (!count)
            return true;
        size_t at = pos + 1 + static_cast<size_t>(count->length);
        for (size_t k = 0; k < key.elements.size() && static_cast<int64_t>(k) < count->value; ++k) {
            const PathLiteral::Kind kind = key.elements[k].kind;
            if (kind != PathLiteral::Kind::Integer && kind != PathLiteral::Kind::True &&
                kind != PathLiteral::Kind::False && kind != PathLiteral::Kind::Nil)
                return true;
            size_t next = SIZE_MAX;
            if (!mayReadAs(bytes, at, key.elements[k], &next))
                return false;
            if (next == SIZE_MAX)
                return true;
            at = next;
        }
        return true;
    }
    case PathLiteral::Kind::String:
    case PathLiteral::Kind::Symbol: return true;
    }
    return true;
}

} // namespace

// One value the tree has looked at: a row, or a hash's key.
struct ObjectTreeEntry {
    MarshalPlace place;
    int32_t end = 0;
    int32_t symbol = -1; // a symbol's own, or an object's class
    int32_t parent = -1; // the row it is a row of (a key: the hash's row)
    int32_t row = 0;     // its place among the parent's rows
    int32_t key = NoKey; // a hash's value: its key's entry, or DefaultKey
    int32_t name = -1;   // an instance variable's value: the name's symbol
    int32_t value = -1;  // a key: the value it leads to
    char type = 0;
    char parentType = 0; // what the parent's rows are: '[', '{', 'o'...
    bool complete = false;
    bool isKey = false;
    bool resolved = false; // a row named before it was read holds only parent, row and parentType
};

namespace {

// Per row once it was read: its entry. A path or a comparison reads a few rows of a hash of a
// million, so they are held by row until so many are read that a list of all costs less.
class RowEntries {
public:
    std::optional<int32_t> find(size_t row) const
    {
        if (!dense_.empty())
            return row < dense_.size() && dense_[row] > 0 ? std::optional<int32_t>(dense_[row] - 1) : std::nullopt;
        if (sparse_.empty())
            return std::nullopt;
        const auto found = sparse_.find(row);
        return found != sparse_.end() ? std::optional<int32_t>(found->second) : std::nullopt;
    }

    void set(size_t row, int32_t entry, size_t rows)
    {
        if (dense_.empty() && (rows <= DenseRows || sparse_.size() >= rows / 64)) {
            dense_.assign(rows, 0);
            for (const auto& [r, e] : sparse_)
                dense_[r] = e + 1;
            sparse_.clear();
        }
        if (!dense_.empty())
            dense_[row] = entry + 1;
        else
            sparse_[row] = entry;
    }

private:
#ifdef QUARLO_FUZZ_LIMITS
    static constexpr size_t DenseRows = 8;
#else
    static constexpr size_t DenseRows = 4096;
#endif
    std::vector<int32_t> dense_; // entry + 1, 0 before it is read
    std::unordered_map<size_t, int32_t> sparse_;
};

} // namespace

struct ObjectTree::Listing {
    MarshalPlace core;
    char type = 0;
    bool complete = false;
    int32_t end = 0;
    // what the walk that listed it read of the container itself, when it read it, and where
    // that walk stopped
    bool read = false;
    int32_t symbol = -1;
    MarshalPlace reached;
    std::vector<MarshalPlace> marks;
    int64_t children = 0; // children that can be read: the finished ones, and one cut short
    size_t rows = 0;
    int32_t base = -1;  // the first of the ids its rows are named by, once they are
    int32_t owner = -1; // the row it lists
    // per row, once its group of MarkEvery children was read: its value's first byte and
    // type (0: not read yet), which is all a view asks of most rows
    std::vector<int32_t> valuePos;
    std::vector<char> valueType;
    RowEntries rowEntries;
    // per group of MarkEvery children once one was looked into: where each starts, and where
    // the group ends
    std::unordered_map<size_t, std::vector<MarshalPlace>> groups;
    // a hash's keys by a hash of their values, once paths looked up keys in it a few times;
    // keys whose bytes tell no value (links among them) are looked at on every lookup
    int keyLookups = 0;
    bool keysIndexed = false;
    std::vector<uint32_t> keyRows;    // the named rows by the bucket of their hash, in order within one
    std::vector<uint16_t> keyTags;    // beside each, more of its hash
    std::vector<uint32_t> keyBuckets; // where each bucket ends in keyRows (and the next begins)
    int keyBits = 0;                  // a bucket is the hash's first keyBits bits
    std::vector<uint32_t> keysUnnamed;
};

struct ObjectTree::DumpView {
    MarshalStructure walk; // the root's walk: every symbol of the dump, and whether it has links
    std::vector<ObjectTreeEntry> entries;
    std::unordered_map<int32_t, Listing> listings; // by the container's first byte
    // rows are named by ids from VirtualBase on, a block for each container, and read into
    // entries when first looked at; keys and the root are entries from the start
    std::vector<std::pair<int32_t, Listing*>> blocks; // first id (less VirtualBase), container
    int32_t nextBase = 0;
    Listing* lastBlock = nullptr;
};

ObjectTree::ObjectTree(const SaveDocument& doc) : doc_(doc)
{
}

ObjectTree::~ObjectTree() = default;

void ObjectTree::reset()
{
    views_.clear();
    lastView_ = nullptr;
}

size_t ObjectTree::dumpCount() const
{
    return doc_.loaded() ? doc_.dumpCount() : 0;
}

namespace {

MarshalStructure walkAt(std::span<const uint8_t> bytes, const MarshalStructure& dump, MarshalPlace place, int64_t count,
                        int keepDepth, int32_t markEvery = 0)
{
    MarshalReadOptions options;
    options.keepDepth = keepDepth;
    options.markEvery = markEvery;
    return readMarshalValues(bytes, dump, place, count, options);
}

// The keys of a listed hash: its children from the marks on, KeysPerWalk at a time, each group
// stepped over with only the places of its values kept. visit(first child, group) returns
// whether to go on.
template <typename Visit>
void walkKeyGroups(std::span<const uint8_t> bytes, const MarshalStructure& dump, const std::vector<MarshalPlace>& marks,
                   int64_t keys, Visit&& visit)
{
    MarshalReadOptions places;
    places.keepDepth = -1;
    places.placeValues = true;
    for (int64_t first = 0; first < keys; first += KeysPerWalk) {
        const auto mark = static_cast<size_t>(first / MarkEvery);
        if (mark >= marks.size())
            return;
        if (!visit(first, readMarshalValues(bytes, dump, marks[mark], std::min<int64_t>(KeysPerWalk, keys - first), places)))
            return;
    }
}

} // namespace

ObjectTree::DumpView* ObjectTree::view(size_t dump)
{
    if (dump >= dumpCount())
        return nullptr;
    if (views_.size() < dumpCount())
        views_.resize(dumpCount());
    std::unique_ptr<DumpView>& slot = views_[dump];
    if (!slot) {
        const std::optional<std::pair<int32_t, int32_t>> extent = doc_.dumpExtent(dump);
        if (!extent || extent->second - extent->first < 3)
            return nullptr;
        auto v = std::make_unique<DumpView>();
        const MarshalPlace rootPlace{extent->first + 2, 0, 0};
        // one walk of the whole dump: the root, where its children start, every symbol
        v->walk = walkAt(doc_.image().bytes(), MarshalStructure{}, rootPlace, 1, 0, MarkEvery);
        if (v->walk.nodes.empty())
            return nullptr;
        const MarshalNode& root = v->walk.nodes[0];
        ObjectTreeEntry e;
        e.place = rootPlace;
        e.end = root.end;
        e.symbol = root.symbol;
        e.type = root.type;
        e.complete = root.complete;
        e.resolved = true;
        v->entries.push_back(e);
        if (!isWrapper(root.type))
            listingAt(*v, rootPlace, &v->walk);
        slot = std::move(v);
    }
    return slot.get();
}

ObjectTree::DumpView* ObjectTree::viewOf(ObjectRef ref)
{
    DumpView* v = view(ref.dump);
    if (v && valid(*v, ref.node))
        (void)real(*v, ref.node);
    return v;
}

MarshalPlace ObjectTree::corePlace(DumpView& v, int32_t entry)
{
    const std::span<const uint8_t> bytes = doc_.image().bytes();
    MarshalPlace at = entryAt(v, entry).place;
    for (int hops = 0; hops < MaxMarshalDepth && static_cast<size_t>(at.pos) + 1 < bytes.size(); ++hops) {
        const char type = static_cast<char>(bytes[static_cast<size_t>(at.pos)]);
        if (type == 'I') {
            at.pos += 1; // the wrapped value, before its marks; the wrapper enters nothing
        } else if (type == 'C' || type == 'e') {
            // the class or module symbol, then the value
            const MarshalStructure name = walkAt(bytes, v.walk, MarshalPlace{at.pos + 1, at.symbols, at.objects}, 1, -1);
            if (name.damage || static_cast<size_t>(name.reached.pos) >= bytes.size())
                break;
            at = name.reached;
        } else {
            break;
        }
    }
    return at;
}

ObjectTree::Listing& ObjectTree::listingAt(DumpView& v, MarshalPlace place, MarshalStructure* walked)
{
    if (auto found = v.listings.find(place.pos); found != v.listings.end())
        return found->second;
    const std::span<const uint8_t> bytes = doc_.image().bytes();
    Listing l;
    l.core = place;
    MarshalStructure own;
    if (!walked) {
        own = walkAt(bytes, v.walk, place, 1, 0, MarkEvery);
        walked = &own;
    }
    if (!walked->nodes.empty()) {
        l.read = true;
        l.type = walked->nodes[0].type;
        l.complete = walked->nodes[0].complete;
        l.end = walked->nodes[0].end;
        l.symbol = walked->nodes[0].symbol;
    }
    l.reached = walked->reached;
    l.marks = std::move(walked->marks);
    walked->marks.clear();
    l.children = walked->childrenDone;
    if (l.type == 0 && static_cast<size_t>(place.pos) < bytes.size())
        l.type = static_cast<char>(bytes[static_cast<size_t>(place.pos)]);
    // a container cut short: the child it broke in is shown too, when it started
    if (!l.complete && !l.marks.empty()) {
        const MarshalPlace next = childPlace(v, l, l.children);
        const std::optional<MarshalDamage> damage =
            walkAt(bytes, v.walk, next, 1, -1).damage;
        if (damage && next.pos < damage->offset && static_cast<size_t>(next.pos) < bytes.size())
            ++l.children;
    }
    switch (l.type) {
    case '[': l.rows = static_cast<size_t>(l.children); break;
    case '{':
    case 'o':
    case 'S': l.rows = static_cast<size_t>(l.children / 2); break;
    case '}': l.rows = static_cast<size_t>(l.children / 2) + (l.complete ? 1 : 0); break;
    case 'U': l.rows = l.children >= 1 ? 1 : 0; break;
    default: l.rows = 0; break;
    }
    return v.listings.emplace(place.pos, std::move(l)).first->second;
}

ObjectTree::Listing& ObjectTree::listing(DumpView& v, int32_t entry)
{
    // a view asks of one container's rows many times in a row; a listing stays where it is
    if (&v == lastView_ && entry == lastEntry_)
        return *lastListing_;
    Listing& l = listingAt(v, corePlace(v, entry));
    lastView_ = &v;
    lastEntry_ = entry;
    lastListing_ = &l;
    return l;
}

MarshalPlace ObjectTree::childPlace(DumpView& v, Listing& l, int64_t child)
{
    if (l.marks.empty() || child < 0)
        return l.core;
    const auto group = std::min(static_cast<size_t>(child / MarkEvery), l.marks.size() - 1);
    const auto at = static_cast<size_t>(child - static_cast<int64_t>(group) * MarkEvery);
    // where the group's children start, as far as they were walked to: read on only as far as asked
    std::vector<MarshalPlace>& places = l.groups[group];
    if (places.empty())
        places.push_back(l.marks[group]);
    if (at >= places.size()) {
        MarshalReadOptions options;
        options.keepDepth = -1;
        options.placeValues = true;
        const MarshalStructure w = readMarshalValues(doc_.image().bytes(), v.walk, places.back(),
                                                     static_cast<int64_t>(at + 1 - places.size()), options);
        if (w.damage)
            return places.back();
        places.insert(places.end(), w.places.begin() + (w.places.empty() ? 0 : 1), w.places.end());
        places.push_back(w.reached);
    }
    return places[std::min(at, places.size() - 1)];
}

int32_t ObjectTree::makeEntry(DumpView& v, MarshalPlace place, int32_t parent, size_t row, bool isKey, MarshalPlace* behind)
{
    ObjectTreeEntry e;
    e.parent = parent;
    e.row = static_cast<int32_t>(row);
    e.isKey = isKey;
    v.entries.push_back(e);
    const auto id = static_cast<int32_t>(v.entries.size() - 1);
    fillEntryAt(v, id, place, behind);
    return id;
}

void ObjectTree::fillEntryAt(DumpView& v, int32_t id, MarshalPlace place, MarshalPlace* behind)
{
    const std::span<const uint8_t> bytes = doc_.image().bytes();
    // An array or hash of many rows is listed by the walk that finds its end: opening it, or
    // a path through it, then reads its rows without walking the whole of it again.
    if (const auto at = static_cast<size_t>(place.pos); at < bytes.size() && (bytes[at] == '[' || bytes[at] == '{' || bytes[at] == '}')) {
        const std::optional<FixnumBody> count = decodeFixnum(bytes, at + 1);
        if (count && count->value >= ListedOnFill) {
            const Listing& l = listingAt(v, place);
            ObjectTreeEntry& e = entryAt(v, id);
            e.place = place;
            e.resolved = true;
            if (l.read) {
                e.type = l.type;
                e.end = l.end;
                e.symbol = l.symbol;
                e.complete = l.complete;
            }
            if (behind)
                *behind = l.reached;
            return;
        }
    }
    const MarshalStructure w = walkAt(bytes, v.walk, place, 1, 0);
    ObjectTreeEntry& e = entryAt(v, id);
    e.place = place;
    e.resolved = true;
    if (!w.nodes.empty()) {
        e.type = w.nodes[0].type;
        e.end = w.nodes[0].end;
        e.symbol = w.nodes[0].symbol;
        e.complete = w.nodes[0].complete;
    }
    if (behind)
        *behind = w.reached;
}

ObjectTree::Listing* ObjectTree::blockOf(DumpView& v, int32_t offset)
{
    // the rows asked for come mostly from one container at a time
    if (v.lastBlock && offset >= v.lastBlock->base && offset - v.lastBlock->base < static_cast<int32_t>(v.lastBlock->rows))
        return v.lastBlock;
    const auto block = std::upper_bound(v.blocks.begin(), v.blocks.end(), offset,
                                        [](int32_t o, const std::pair<int32_t, Listing*>& b) { return o < b.first; });
    if (block == v.blocks.begin())
        return nullptr;
    v.lastBlock = std::prev(block)->second;
    return v.lastBlock;
}

int32_t ObjectTree::real(DumpView& v, int32_t id)
{
    if (id < VirtualBase)
        return id;
    // the block of ids the row's container gave out, and the row's place in it
    const int32_t offset = id - VirtualBase;
    Listing& l = *blockOf(v, offset);
    const auto row = static_cast<size_t>(offset - l.base);
    if (const std::optional<int32_t> read = l.rowEntries.find(row))
        return *read;
    const int32_t parent = l.owner;
    const char type = l.type;
    const bool isDefault = type == '}' && row == static_cast<size_t>(l.children / 2);
    int32_t key = NoKey;
    int32_t name = -1;
    const int64_t child = isDefault ? l.children - 1 : valueChild(type, row);
    MarshalPlace place = childPlace(v, l, firstChild(type, row));
    if (isDefault) {
        key = DefaultKey;
    } else if (type == '{' || type == '}') {
        key = makeEntry(v, place, parent, row, true, &place);
    } else if (type == 'o' || type == 'S') {
        const MarshalStructure w = walkAt(doc_.image().bytes(), v.walk, place, 1, 0);
        name = w.nodes.empty() ? -1 : w.nodes[0].symbol;
        place = w.reached;
    }
    MarshalPlace behind;
    const int32_t made = makeEntry(v, place, parent, row, false, &behind);
    ObjectTreeEntry& e = v.entries[static_cast<size_t>(made)];
    e.key = key;
    e.name = name;
    e.parentType = type;
    if (key >= 0) {
        v.entries[static_cast<size_t>(key)].value = id;
        v.entries[static_cast<size_t>(key)].parentType = type;
    }
    l.rowEntries.set(row, made, l.rows);
    (void)child;
    return made;
}

bool ObjectTree::isRead(DumpView& v, int32_t id)
{
    const Listing* l = blockOf(v, id - VirtualBase);
    const auto row = static_cast<size_t>(id - VirtualBase - l->base);
    return row < l->rows && l->rowEntries.find(row).has_value();
}

bool ObjectTree::valid(DumpView& v, int32_t id)
{
    if (id < 0)
        return false;
    if (id < VirtualBase)
        return static_cast<size_t>(id) < v.entries.size();
    const int32_t offset = id - VirtualBase;
    const Listing* l = blockOf(v, offset);
    return l && static_cast<size_t>(offset - l->base) < l->rows;
}

ObjectTreeEntry& ObjectTree::entryAt(DumpView& v, int32_t id)
{
    return v.entries[static_cast<size_t>(real(v, id))];
}

int32_t ObjectTree::rowEntry(DumpView& v, int32_t parent, size_t row, bool now)
{
    Listing& l = listing(v, parent);
    if (row >= l.rows)
        return -1;
    if (l.base < 0) {
        // a row is numbered when it is first named, and read when first looked at: a view
        // names every row of what it opens
        l.base = v.nextBase;
        l.owner = parent;
        v.nextBase += static_cast<int32_t>(std::min<size_t>(l.rows, static_cast<size_t>(INT32_MAX - VirtualBase - v.nextBase)));
        v.blocks.emplace_back(l.base, &l); // listings stay where they are
    }
    if (static_cast<int64_t>(l.base) + static_cast<int64_t>(row) >= INT32_MAX - VirtualBase)
        return -1;
    const int32_t id = VirtualBase + l.base + static_cast<int32_t>(row);
    if (now)
        (void)real(v, id);
    return id;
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
    if (DumpView* v = view(ref.dump); v && ref.node >= VirtualBase && valid(*v, ref.node) && !isRead(*v, ref.node)) {
        const std::optional<bool> known = rowHasRows(*v, ref.node);
        if (known)
            return *known;
    }
    return rowCount(ref) > 0;
}

std::optional<bool> ObjectTree::rowHasRows(DumpView& v, int32_t id)
{
    const int32_t offset = id - VirtualBase;
    Listing& l = *blockOf(v, offset);
    const auto row = static_cast<size_t>(offset - l.base);
    if (l.valueType.empty()) {
        l.valueType.assign(l.rows, 0);
        l.valuePos.assign(l.rows, 0);
    }
    if (l.valueType[row] == 0) {
        // the whole group of children the row lies in, in one walk
        const std::span<const uint8_t> bytes = doc_.image().bytes();
        const int64_t first = firstChild(l.type, row) / MarkEvery * MarkEvery;
        const auto mark = static_cast<size_t>(first / MarkEvery);
        if (mark >= l.marks.size())
            return std::nullopt;
        const int64_t count = std::min<int64_t>(MarkEvery, l.children - first);
        MarshalReadOptions options;
        options.keepDepth = -1;
        options.placeValues = true;
        const MarshalStructure w = readMarshalValues(bytes, v.walk, l.marks[mark], count, options);
        for (size_t k = 0; k < w.places.size(); ++k) {
            const int64_t child = first + static_cast<int64_t>(k);
            // the rows whose value is this child
            size_t r = 0;
            if (l.type == '[')
                r = static_cast<size_t>(child);
            else if (l.type == 'U')
                r = 0;
            else if (l.type == '}' && l.complete && child == l.children - 1)
                r = static_cast<size_t>(child / 2);
            else if (child % 2 == 1)
                r = static_cast<size_t>(child / 2);
            else
                continue;
            if (r < l.rows && static_cast<size_t>(w.places[k].pos) < bytes.size()) {
                l.valuePos[r] = w.places[k].pos;
                l.valueType[r] = static_cast<char>(bytes[static_cast<size_t>(w.places[k].pos)]);
            }
        }
        if (l.valueType[row] == 0)
            return std::nullopt;
    }
    const char type = l.valueType[row];
    if (!isContainer(type) && !isWrapper(type))
        return false;
    if (type == '[' || type == '{' || type == '}') {
        // a size in its first bytes; a container cut short is read the long way
        const std::optional<FixnumBody> count = decodeFixnum(doc_.image().bytes(), static_cast<size_t>(l.valuePos[row]) + 1);
        if (count && l.complete)
            return count->value > 0 || type == '}';
    }
    return std::nullopt;
}

size_t ObjectTree::rowCount(ObjectRef ref)
{
    DumpView* v = viewOf(ref);
    if (!v || !valid(*v, ref.node))
        return 0;
    const ObjectTreeEntry& e = entryAt(*v, ref.node);
    // leaves are most rows: they list nothing
    if (!isContainer(e.type) && !isWrapper(e.type))
        return 0;
    return listing(*v, ref.node).rows;
}

std::optional<ObjectRef> ObjectTree::row(ObjectRef parent, size_t row)
{
    DumpView* v = viewOf(parent);
    if (!v || !valid(*v, parent.node))
        return std::nullopt;
    const int32_t id = rowEntry(*v, parent.node, row, false);
    if (id < 0)
        return std::nullopt;
    return ObjectRef{parent.dump, id};
}

std::optional<ObjectRef> ObjectTree::parentOf(ObjectRef ref)
{
    DumpView* v = view(ref.dump);
    if (!v || ref.node == 0 || !valid(*v, ref.node))
        return std::nullopt;
    return ObjectRef{ref.dump, entryAt(*v, ref.node).parent};
}

size_t ObjectTree::rowOf(ObjectRef ref)
{
    if (ref.node == 0)
        return ref.dump;
    DumpView* v = view(ref.dump);
    if (!v || !valid(*v, ref.node))
        return 0;
    return static_cast<size_t>(entryAt(*v, ref.node).row);
}

std::optional<PathLiteral> ObjectTree::keyOfEntry(DumpView& v, int32_t entry)
{
    const ObjectTreeEntry& e = entryAt(v, entry);
    if (e.type == '@') {
        const std::optional<FixnumBody> n = decodeFixnum(doc_.image().bytes(), static_cast<size_t>(e.place.pos) + 1);
        const int32_t target = n ? holding(v, -1, n->value, true) : -1;
        if (target < 0 || target == entry)
            return std::nullopt;
        return keyOfEntry(v, target);
    }
    const MarshalStructure w = walkAt(doc_.image().bytes(), v.walk, e.place, 1, MaxMarshalDepth);
    if (w.nodes.empty())
        return std::nullopt;
    return keyLiteral(w, 0, doc_.image().bytes());
}

std::string ObjectTree::nameOf(ObjectRef ref)
{
    if (ref.node == 0)
        return "#" + std::to_string(ref.dump);
    DumpView* v = viewOf(ref);
    if (!v || !valid(*v, ref.node))
        return {};
    const ObjectTreeEntry& e = entryAt(*v, ref.node);
    switch (e.parentType) {
    case '[': return "[" + std::to_string(e.row) + "]";
    case '{':
    case '}': {
        if (e.key == DefaultKey)
            return "default";
        if (e.key < 0)
            return {};
        const int32_t key = e.key;
        if (const std::optional<PathLiteral> literal = keyOfEntry(*v, key))
            return "{" + literalText(*literal) + "}";
        return "{" + describe(ObjectRef{ref.dump, key}).text + "}";
    }
    case 'o':
    case 'S': return std::string(v->walk.symbolText(e.name));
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
    DumpView* v = viewOf(ref);
    if (!v || !valid(*v, ref.node))
        return {"?", "?", true};
    const ObjectTreeEntry e = entryAt(*v, ref.node);
    const std::span<const uint8_t> bytes = doc_.image().bytes();
    switch (e.type) {
    case '@': {
        std::string where = "?";
        if (const std::optional<ObjectRef> target = linkTarget(ref)) {
            const std::optional<SavePath> path = pathOf(*target);
            where = path ? savePathText(*path) : "#" + std::to_string(ref.dump) + " at " + std::to_string(offsetOf(*target));
        }
        return {"link", where, true};
    }
    case '[':
    case '{':
    case '}': {
        // a whole container's size is in its first bytes; a cut one shows what was read
        std::optional<FixnumBody> count = decodeFixnum(bytes, static_cast<size_t>(e.place.pos) + 1);
        int64_t n = count ? count->value : 0;
        if (!e.complete) {
            const Listing& l = listing(*v, ref.node);
            n = e.type == '[' ? l.children : l.children / 2;
        }
        return e.type == '[' ? ValueDescription{"Array", "Array(" + std::to_string(n) + ")", true}
                             : ValueDescription{"Hash", "Hash(" + std::to_string(n) + ")", true};
    }
    case 'o':
    case 'S':
    case 'u':
    case 'U':
    case 'd':
    case 'C':
    case 'e': {
        // named by the class symbol behind the type byte; what follows is not read
        const std::string name(v->walk.symbolText(e.symbol));
        if (e.type == 'o' || !name.empty())
            return {name, name, true};
        const std::string type(marshalTypeName(e.type));
        return {type, type, true};
    }
    case 'I': {
        if (static_cast<size_t>(e.place.pos) + 1 < bytes.size() && bytes[static_cast<size_t>(e.place.pos) + 1] == '"') {
            const MarshalStructure w = walkAt(bytes, v->walk, e.place, 1, 1);
            if (!w.nodes.empty())
                return describeValue(w, 0, bytes);
        }
        return {"Object", "Object", true};
    }
    default: {
        const MarshalStructure w = walkAt(bytes, v->walk, e.place, 1, 0);
        if (w.nodes.empty())
            return {"?", "?", true};
        return describeValue(w, 0, bytes);
    }
    }
}

int32_t ObjectTree::offsetOf(ObjectRef ref)
{
    DumpView* v = viewOf(ref);
    if (!v || !valid(*v, ref.node))
        return 0;
    return entryAt(*v, ref.node).place.pos;
}

std::optional<ObjectRef> ObjectTree::keyOf(ObjectRef ref)
{
    DumpView* v = viewOf(ref);
    if (!v || ref.node == 0 || !valid(*v, ref.node))
        return std::nullopt;
    const int32_t key = entryAt(*v, ref.node).key;
    if (key < 0)
        return std::nullopt;
    return ObjectRef{ref.dump, key};
}

int32_t ObjectTree::holding(DumpView& v, int32_t pos, int64_t object, bool exact)
{
    const std::span<const uint8_t> bytes = doc_.image().bytes();
    const bool byObject = pos < 0;
    auto at = [&](const MarshalPlace& p) { return byObject ? p.objects : static_cast<int64_t>(p.pos); };
    const int64_t wanted = byObject ? object : pos;
    int32_t e = 0;
    for (int hops = 0; hops < MaxMarshalDepth; ++hops) {
        const ObjectTreeEntry here = entryAt(v, e);
        if (!byObject && here.place.pos == pos)
            return e;
        const MarshalPlace core = corePlace(v, e);
        if (byObject && core.objects == object && static_cast<size_t>(core.pos) < bytes.size() &&
            entersTable(static_cast<char>(bytes[static_cast<size_t>(core.pos)])))
            return e;
        if (!isContainer(here.type) && !isWrapper(here.type))
            return byObject ? -1 : e;
        Listing& l = listing(v, e);
        if (l.marks.empty() || at(l.marks[0]) > wanted)
            return byObject ? -1 : e;
        // the last mark at or before it, then child by child
        size_t m = 0;
        for (size_t lo = 0, hi = l.marks.size(); lo < hi;) {
            const size_t mid = (lo + hi) / 2;
            if (at(l.marks[mid]) <= wanted) {
                m = mid;
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        int64_t found = -1;
        for (int64_t child = static_cast<int64_t>(m) * MarkEvery; child < l.children; ++child) {
            // the child it lies in ends where the next starts; the last holds what is left
            if (child + 1 >= l.children || at(childPlace(v, l, child + 1)) > wanted) {
                found = child;
                break;
            }
        }
        if (found < 0)
            return byObject ? -1 : e;
        size_t row = 0;
        bool isKeyOrName = false;
        switch (l.type) {
        case '[': row = static_cast<size_t>(found); break;
        case 'U': row = 0; break;
        case '}':
            if (l.complete && found == l.children - 1) {
                row = static_cast<size_t>(found / 2);
                break;
            }
            [[fallthrough]];
        default:
            row = static_cast<size_t>(found / 2);
            isKeyOrName = found % 2 == 0;
            break;
        }
        const int32_t r = rowEntry(v, e, row);
        if (r < 0)
            return byObject ? -1 : e;
        if (isKeyOrName) {
            const int32_t key = entryAt(v, r).key;
            if (!exact || key < 0)
                return byObject && key < 0 ? -1 : r;
            e = key;
            if (at(entryAt(v, key).place) == wanted && !byObject)
                return key;
            continue;
        }
        e = r;
    }
    return -1;
}

std::optional<ObjectRef> ObjectTree::linkTarget(ObjectRef ref)
{
    DumpView* v = viewOf(ref);
    if (!v || !valid(*v, ref.node) ||
        entryAt(*v, ref.node).type != '@')
        return std::nullopt;
    const std::optional<FixnumBody> n =
        decodeFixnum(doc_.image().bytes(), static_cast<size_t>(entryAt(*v, ref.node).place.pos) + 1);
    if (!n)
        return std::nullopt;
    return objectRow(ref.dump, n->value);
}

std::optional<ObjectRef> ObjectTree::objectRow(size_t dump, int64_t object)
{
    DumpView* v = view(dump);
    if (!v)
        return std::nullopt;
    const int32_t target = holding(*v, -1, object, false);
    if (target < 0)
        return std::nullopt;
    return ObjectRef{dump, target};
}

std::optional<SavePath> ObjectTree::pathOf(ObjectRef ref)
{
    DumpView* v = viewOf(ref);
    if (!v || !valid(*v, ref.node))
        return std::nullopt;
    SavePath path;
    for (int32_t at = ref.node; at != 0;) {
        const ObjectTreeEntry& e = entryAt(*v, at);
        if (e.isKey)
            return std::nullopt;
        PathStep step;
        switch (e.parentType) {
        case '[':
            step.kind = PathStep::Kind::Index;
            step.index = e.row;
            break;
        case '{':
        case '}': {
            std::optional<PathLiteral> literal = e.key >= 0 ? keyOfEntry(*v, e.key) : std::nullopt;
            if (!literal)
                return std::nullopt;
            step.kind = PathStep::Kind::Key;
            step.key = std::move(*literal);
            break;
        }
        case 'o':
        case 'S': {
            step.kind = PathStep::Kind::Ivar;
            const std::string_view name = v->walk.symbolText(e.name);
            step.name = name.starts_with('@') ? std::string(name) : "@" + std::string(name);
            break;
        }
        default:
            return std::nullopt;
        }
        path.steps.push_back(std::move(step));
        at = entryAt(*v, at).parent;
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

bool ObjectTree::keyMatches(DumpView& v, int32_t entry, const PathLiteral& key, int hops)
{
    const ObjectTreeEntry e = entryAt(v, entry);
    const std::span<const uint8_t> bytes = doc_.image().bytes();
    if (e.type == '@') {
        const std::optional<FixnumBody> n = decodeFixnum(bytes, static_cast<size_t>(e.place.pos) + 1);
        const int32_t target = n && hops < 64 ? holding(v, -1, n->value, true) : -1;
        return target >= 0 && target != entry && keyMatches(v, target, key, hops + 1);
    }
    // the first bytes tell most keys apart without reading them
    switch (key.kind) {
    case PathLiteral::Kind::Integer: {
        if (e.type != 'i')
            return false;
        const std::optional<FixnumBody> body = decodeFixnum(bytes, static_cast<size_t>(e.place.pos) + 1);
        return body && body->value == key.integer;
    }
    case PathLiteral::Kind::True: return e.type == 'T';
    case PathLiteral::Kind::False: return e.type == 'F';
    case PathLiteral::Kind::Nil: return e.type == '0';
    case PathLiteral::Kind::Float: return false;
    case PathLiteral::Kind::Array:
        if (e.type != '[')
            return false;
        break;
    case PathLiteral::Kind::Symbol:
        if (e.type != ':' && e.type != ';')
            return false;
        return v.walk.symbolText(e.symbol) == key.text;
    case PathLiteral::Kind::String:
        if (e.type != '"' && e.type != 'I')
            return false;
        break;
    }
    const std::optional<PathLiteral> literal = keyOfEntry(v, entry);
    if (!literal)
        return false;
    return literalText(*literal) == literalText(key);
}

std::optional<int32_t> ObjectTree::matchingRow(DumpView& v, int32_t owner, size_t row, MarshalPlace keyPlace, const PathLiteral& key)
{
    const std::span<const uint8_t> bytes = doc_.image().bytes();
    const MarshalStructure w = walkAt(bytes, v.walk, keyPlace, 1, MaxMarshalDepth);
    if (w.nodes.empty())
        return std::nullopt;
    const bool link = w.nodes[0].type == '@';
    if (!link && !literalMatches(w, 0, key, bytes))
        return std::nullopt;
    const int32_t id = rowEntry(v, owner, row);
    if (id < 0 || (link && !keyMatches(v, entryAt(v, id).key, key, 0)))
        return std::nullopt;
    return id;
}

std::optional<int32_t> ObjectTree::indexedKey(DumpView& v, Listing& l, int32_t owner, const PathLiteral& key)
{
    const std::span<const uint8_t> bytes = doc_.image().bytes();
    const int64_t keys = 2 * (l.children / 2);
    const auto bucketOf = [&](uint64_t hash) { return l.keyBits == 0 ? size_t{0} : static_cast<size_t>(hash >> (64 - l.keyBits)); };
    const auto tagOf = [](uint64_t hash) { return static_cast<uint16_t>(hash); };
    if (!l.keysIndexed) {
        l.keysIndexed = true;
        // the pairs stepped over a group of marks at a time, each key hashed from its bytes;
        // a key is whole once its value has started: one cut short, and those a damaged walk
        // did not reach, are looked at on every lookup
        const auto eachKey = [&](auto&& hashed) {
            walkKeyGroups(bytes, v.walk, l.marks, keys, [&](int64_t first, const MarshalStructure& group) {
                for (size_t k = 0; k + 1 < group.places.size(); k += 2) {
                    KeyHash h;
                    const auto end = static_cast<size_t>(group.places[k + 1].pos);
                    if (hashKeyAt(bytes, static_cast<size_t>(group.places[k].pos), end, group, h) == static_cast<int64_t>(end))
                        hashed(static_cast<size_t>((first + static_cast<int64_t>(k)) / 2), h.value());
                }
                return true;
            });
        };
        // walked twice, counted and then placed, so that no hash of every row is held; in
        // buckets of a few hundred rows, few enough to be filled within the cache, and looked
        // through by their tags
        const auto rows = static_cast<size_t>(keys / 2);
        while (l.keyBits < 30 && (size_t{256} << l.keyBits) < rows)
            ++l.keyBits;
        l.keyBuckets.assign(size_t{1} << l.keyBits, 0);
        std::vector<bool> named(rows, false);
        size_t namedCount = 0;
        eachKey([&](size_t row, uint64_t hash) {
            named[row] = true;
            ++namedCount;
            ++l.keyBuckets[bucketOf(hash)];
        });
        // each bucket's start, which moves on to its end as it is filled, in the rows' order
        uint32_t start = 0;
        for (uint32_t& b : l.keyBuckets)
            start += std::exchange(b, start);
        l.keyRows.resize(namedCount);
        l.keyTags.resize(namedCount);
        eachKey([&](size_t row, uint64_t hash) {
            const uint32_t at = l.keyBuckets[bucketOf(hash)]++;
            l.keyRows[at] = static_cast<uint32_t>(row);
            l.keyTags[at] = tagOf(hash);
        });
        for (size_t row = 0; row < rows; ++row) {
            if (!named[row])
                l.keysUnnamed.push_back(static_cast<uint32_t>(row));
        }
    }
    // the first row whose key matches, in the hash's order, as the scan finds it
    KeyHash h;
    hashLiteral(key, h);
    const uint64_t wanted = h.value();
    const size_t bucket = bucketOf(wanted);
    size_t named = bucket == 0 ? 0 : l.keyBuckets[bucket - 1];
    const size_t namedEnd = l.keyBuckets[bucket];
    auto unnamed = l.keysUnnamed.begin();
    for (;;) {
        while (named != namedEnd && l.keyTags[named] != tagOf(wanted))
            ++named;
        const bool haveNamed = named != namedEnd;
        const bool haveUnnamed = unnamed != l.keysUnnamed.end();
        if (!haveNamed && !haveUnnamed)
            return std::nullopt;
        const bool takeNamed = haveNamed && (!haveUnnamed || l.keyRows[named] < *unnamed);
        const uint32_t row = takeNamed ? l.keyRows[named++] : *(unnamed++);
        if (const std::optional<int32_t> id = matchingRow(v, owner, row, childPlace(v, l, 2 * static_cast<int64_t>(row)), key))
            return id;
    }
}

std::optional<ObjectRef> ObjectTree::findExactly(const SavePath& path)
{
    const Result<ObjectRef> found = find(path);
    if (!found)
        return std::nullopt;
    return exactly(*found, path);
}

std::optional<ObjectRef> ObjectTree::exactly(ObjectRef found, const SavePath& path)
{
    std::optional<SavePath> own = pathOf(found);
    if (!own)
        return std::nullopt;
    // the same steps from the same dump, however the dump was named
    SavePath asked = path;
    for (SavePath* p : {&asked, &*own}) {
        p->dump = found.dump;
        p->rootClass.clear();
    }
    if (savePathText(asked) != savePathText(*own))
        return std::nullopt;
    return found;
}

Result<std::optional<ObjectRef>> ObjectTree::lookUp(const SavePath& path)
{
    const Result<size_t> dump = pathDump(doc_, path);
    if (!dump)
        return dump.error();
    const Result<ObjectRef> found = find(path);
    if (found)
        return exactly(*found, path);
    // the steps were taken as the whole dump's walk takes them, and one of them led nowhere
    const std::optional<MarshalDamage>& damage = doc_.damage();
    if (found.kind() != ErrorKind::MissingField || (damage && static_cast<size_t>(damage->dump) <= *dump))
        return std::optional<ObjectRef>();
    return found.error();
}

Result<ObjectRef> ObjectTree::find(const SavePath& path)
{
    return follow(path, nullptr);
}

std::optional<ObjectRef> ObjectTree::findThroughLinks(const SavePath& path)
{
    // a damaged dump is read as far as the whole dump's walk reads it
    const Result<size_t> dump = pathDump(doc_, path);
    const std::optional<MarshalDamage>& damage = doc_.damage();
    if (!dump || (damage && static_cast<size_t>(damage->dump) <= *dump))
        return std::nullopt;
    bool plain = true;
    const Result<ObjectRef> found = follow(path, &plain);
    if (!found || !plain)
        return std::nullopt;
    return *found;
}

Result<ObjectRef> ObjectTree::follow(const SavePath& path, bool* plainLinks)
{
    const Result<size_t> dump = pathDump(doc_, path);
    if (!dump)
        return dump.error();
    DumpView* v = view(*dump);
    if (!v)
        return Error{ErrorKind::Damaged, Message(msg::DumpUnreadable, {std::to_string(*dump)})};
    const std::span<const uint8_t> bytes = doc_.image().bytes();
    std::string walked = path.dump ? "#" + std::to_string(*path.dump) : path.rootClass;
    int32_t at = 0;
    auto followed = [&](int32_t entry) {
        for (int hops = 0; entry >= 0 && hops < 64 && entryAt(*v, entry).type == '@'; ++hops) {
            const std::optional<FixnumBody> n =
                decodeFixnum(bytes, static_cast<size_t>(entryAt(*v, entry).place.pos) + 1);
            entry = n ? holding(*v, -1, n->value, true) : -1;
            // the walk of the whole dump lands on the object itself: inside a wrapper's row, or
            // on a key, which is no row, or inside one
            for (int32_t up = entry; plainLinks && up >= 0; up = entryAt(*v, up).parent) {
                if (isWrapper(entryAt(*v, up).type) || entryAt(*v, up).isKey)
                    *plainLinks = false;
                if (up == 0)
                    break;
            }
        }
        return entry;
    };
    auto kindWords = [&](int32_t entry) {
        const ObjectTreeEntry& e = entryAt(*v, entry);
        if (e.type == 'o')
            return Message(msg::KindObject, {std::string(v->walk.symbolText(e.symbol))});
        return kindMessage(e.type);
    };
    for (const PathStep& step : path.steps) {
        at = followed(at);
        if (at < 0)
            return Error{ErrorKind::MissingField, Message(msg::LinkToNothing, {walked})};
        const std::string here = walked;
        switch (step.kind) {
        case PathStep::Kind::Ivar: walked += "." + step.name; break;
        case PathStep::Kind::Index: walked += "[" + std::to_string(step.index) + "]"; break;
        case PathStep::Kind::Key: walked += "{" + literalText(step.key) + "}"; break;
        }
        auto failed = [&](const Message& why) {
            return Error{ErrorKind::MissingField, Message(msg::LeadsNowhere, {walked, why})};
        };
        const ObjectTreeEntry e = entryAt(*v, at);
        // an element or key lies inside what a wrapper holds: a subclass of Array or Hash
        char type = e.type;
        if (step.kind != PathStep::Kind::Ivar)
            type = listing(*v, at).type;
        const Message kind = step.kind != PathStep::Kind::Ivar && type != e.type ? kindMessage(type) : kindWords(at);
        switch (step.kind) {
        case PathStep::Kind::Ivar: {
            if (type != 'o' && type != 'I' && type != 'S')
                return failed(Message(msg::HasNoIvars, {here, kind}));
            const std::string_view wanted = type == 'S' && step.name.starts_with('@') ? std::string_view(step.name).substr(1)
                                                                                    : std::string_view(step.name);
            std::optional<int32_t> value;
            if (type == 'I') {
                // a wrapper's own marks: shown on its row, which is not the mark's value
                if (plainLinks)
                    *plainLinks = false;
                Listing& l = listingAt(*v, e.place);
                for (int64_t c = 0; c + 1 < l.children && !value; c += 2) {
                    const MarshalStructure w = walkAt(bytes, v->walk, childPlace(*v, l, c), 1, 0);
                    if (!w.nodes.empty() && v->walk.symbolText(w.nodes[0].symbol) == wanted)
                        value = at;
                }
            } else {
                // a name given twice keeps its last value, as Ruby's loader does
                const size_t rows = listing(*v, at).rows;
                for (size_t r = 0; r < rows; ++r) {
                    const int32_t id = rowEntry(*v, at, r);
                    if (id >= 0 && v->walk.symbolText(entryAt(*v, id).name) == wanted)
                        value = entryAt(*v, id).complete ? std::optional<int32_t>(id) : std::nullopt;
                }
            }
            if (!value)
                return failed(Message(msg::HasNoIvar, {here, kind, step.name}));
            at = *value;
            break;
        }
        case PathStep::Kind::Index: {
            if (type != '[')
                return failed(Message(msg::NotAnArray, {here, kind}));
            const size_t rows = listing(*v, at).rows;
            if (step.index < 0 || static_cast<size_t>(step.index) >= rows)
                return failed(Message(msg::HasElements, {here, std::to_string(rows)}));
            at = rowEntry(*v, at, static_cast<size_t>(step.index));
            break;
        }
        case PathStep::Kind::Key: {
            if (type != '{' && type != '}')
                return failed(Message(msg::NotAHash, {here, kind}));
            Listing& l = listing(*v, at);
            const int64_t keys = 2 * (l.children / 2); // the children that are pairs, not the default
            std::optional<int32_t> value;
            if (keys / 2 >= KeyIndexRows && ++l.keyLookups >= KeyIndexAfter) {
                value = indexedKey(*v, l, at, step.key);
            } else {
                // the keys are stepped over a group of children at a time; a key whose first
                // bytes may read as the literal is read whole, and a row is made only for the
                // one that matches
                walkKeyGroups(bytes, v->walk, l.marks, keys, [&](int64_t first, const MarshalStructure& group) {
                    for (size_t k = 0; k < group.places.size() && !value; k += 2) {
                        if (mayReadAs(bytes, static_cast<size_t>(group.places[k].pos), step.key))
                            value = matchingRow(*v, at, static_cast<size_t>((first + static_cast<int64_t>(k)) / 2),
                                                group.places[k], step.key);
                    }
                    return !value;
                });
            }
            if (!value)
                return failed(Message(msg::HasNoKey, {here, literalText(step.key)}));
            at = *value;
            break;
        }
        }
    }
    at = followed(at);
    if (at < 0)
        return Error{ErrorKind::MissingField, Message(msg::LinkToNothing, {walked})};
    // a key found through a link is seen on its value's row
    if (entryAt(*v, at).isKey)
        at = entryAt(*v, at).value;
    return ObjectRef{*dump, at};
}

namespace {

// How many values a search through a dump (Find, the links to a value) holds at once, and how
// many children of a large container it reads in one walk: a search of a dump of millions of
// values never holds all of them.
#ifdef QUARLO_FUZZ_LIMITS
constexpr size_t PartValuesHeld = 4;
constexpr int64_t PartChildrenPerWalk = MarkEvery;
#else
constexpr size_t PartValuesHeld = size_t{1} << 14;
constexpr int64_t PartChildrenPerWalk = 32 * MarkEvery;
#endif
// How many large containers inside one another are read that way; deeper, the dump whole.
constexpr int PartNesting = 256;

// The containers a walk in parts leaves for their listing: those of many children, and any
// once the walk holds enough.
bool heldWhole(std::span<const uint8_t> bytes, const MarshalStructure& t, const MarshalKeepQuery& q)
{
    const MarshalNode& n = t.nodes[static_cast<size_t>(q.node)];
    const size_t held = t.nodes.size();
    switch (n.type) {
    case '[':
    case '{':
    case '}': {
        if (held >= PartValuesHeld)
            return false;
        const std::optional<FixnumBody> count = decodeFixnum(bytes, static_cast<size_t>(n.start) + 1);
        const auto room = static_cast<int64_t>(PartValuesHeld - held) / (n.type == '[' ? 1 : 2);
        return count && count->value <= room;
    }
    case 'o':
    case 'S': return held < PartValuesHeld;
    default: return true;
    }
}

} // namespace

// A whole dump walked a bounded part at a time, in the order its values start, for a search
// through all of them: each value held is offered to the visitor, and an object left for its
// listing offers its class first; a part of the bytes the visitor wants nothing of is passed by.
struct ObjectTree::DumpParts {
    enum class End { On, Done, Failed };

    struct Visitor {
        virtual ~Visitor() = default;
        // A value held; mark: a wrapper's own instance variable, or its name.
        virtual End value(const MarshalStructure& t, int32_t node, bool mark) = 0;
        // The class symbol of an object whose children are read from its listing, at its place.
        virtual End objectClass(const MarshalStructure& t, int32_t at, int32_t symbol) = 0;
        // Whether [from, to) may hold anything the search wants.
        virtual bool wanted(int32_t from, int32_t to) = 0;
        // The walk starts again from the dump's start, the dump read whole.
        virtual void restart() = 0;
    };

    ObjectTree& tree;
    DumpView& v;
    std::span<const uint8_t> bytes;
    Visitor& visitor;
    int nesting = 0;

    // The dump in parts when inParts and it is whole, else (or when a part cannot be found
    // again) read whole at once.
    End walk(size_t dump, int32_t start, bool inParts)
    {
        End end = End::Failed;
        const std::optional<MarshalDamage>& damage = tree.doc_.damage();
        if (inParts && !(damage && static_cast<size_t>(damage->dump) <= dump)) {
            const MarshalStructure walked = readMarshalDump(bytes, start, options());
            if (!walked.damage)
                end = scan(walked);
        }
        if (end == End::Failed) {
            visitor.restart();
            const std::optional<MarshalStructure> walked = tree.doc_.dumpTree(dump);
            end = walked ? scan(*walked) : End::Failed;
        }
        return end;
    }

    End scan(const MarshalStructure& t)
    {
        struct Open {
            int32_t node;
            int32_t children;
        };
        std::vector<Open> open;
        const auto n = static_cast<int32_t>(t.nodes.size());
        for (int32_t node = 0; node < n; ++node) {
            const MarshalNode& here = t.nodes[static_cast<size_t>(node)];
            while (!open.empty() && t.nodes[static_cast<size_t>(open.back().node)].next <= node)
                open.pop_back();
            int32_t ordinal = 0;
            char parentType = 0;
            if (!open.empty()) {
                ordinal = open.back().children++;
                parentType = t.nodes[static_cast<size_t>(open.back().node)].type;
            }
            if (here.next > node + 1)
                open.push_back(Open{node, 0});
            End end = visitor.value(t, node, parentType == 'I' && ordinal >= 1);
            if (end == End::On && !here.childrenKept)
                end = children(t, node);
            if (end != End::On)
                return end;
        }
        return End::On;
    }

    // A container the walk left: its class, then its children read through its listing.
    End children(const MarshalStructure& t, int32_t node)
    {
        const MarshalNode c = t.nodes[static_cast<size_t>(node)];
        if (c.complete && !visitor.wanted(c.start, c.end))
            return End::On;
        if (c.type == 'o' || c.type == 'S') {
            const End end = visitor.objectClass(t, c.start + 1, c.symbol);
            if (end != End::On)
                return end;
        }
        if (nesting >= PartNesting)
            return End::Failed;
        const int32_t e = tree.holding(v, c.start, -1, true);
        if (e < 0 || (tree.entryAt(v, e).place.pos != c.start && tree.corePlace(v, e).pos != c.start))
            return End::Failed;
        const Listing& l = tree.listing(v, e);
        if (!l.complete || l.core.pos != c.start)
            return End::Failed;
        ++nesting;
        const MarshalReadOptions held = options();
        End end = End::On;
        for (int64_t first = 0; first < l.children && end == End::On; first += PartChildrenPerWalk) {
            const auto mark = static_cast<size_t>(first / MarkEvery);
            if (mark >= l.marks.size()) {
                end = End::Failed;
                break;
            }
            const auto next = static_cast<size_t>((first + PartChildrenPerWalk) / MarkEvery);
            const int32_t behind = next < l.marks.size() ? l.marks[next].pos : l.end;
            if (!visitor.wanted(l.marks[mark].pos, behind))
                continue;
            const MarshalStructure w =
                readMarshalValues(bytes, v.walk, l.marks[mark], std::min(PartChildrenPerWalk, l.children - first), held);
            end = w.damage ? End::Failed : scan(w);
        }
        --nesting;
        return end;
    }

    MarshalReadOptions options() const
    {
        MarshalReadOptions o;
        o.keepChildren = [b = bytes](const MarshalStructure& t, const MarshalKeepQuery& q) { return heldWhole(b, t, q); };
        return o;
    }
};

// One dump searched for findText.
struct ObjectTree::TextSearch final : DumpParts::Visitor {
    using End = DumpParts::End;

    // what can hold the needle: only texts, which lie in the dump as they are (a String's,
    // a Float's, a Symbol's, which a link repeats from the dump's own bytes); texts and whole
    // numbers (digits); or true, false or nil as well
    enum class Needle { Text, Digits, Any };

    TextSearch(ObjectTree& t, DumpView& view, std::span<const uint8_t> b, std::string_view n, Needle k, size_t d)
        : tree(t), v(view), bytes(b), needle(n), kind(k), dump(d)
    {
    }

    ObjectTree& tree;
    DumpView& v;
    std::span<const uint8_t> bytes;
    std::string_view needle;
    Needle kind;
    size_t dump;
    bool firstRound = false; // the dump the search starts in: only what starts behind startPos
    bool lastRound = false;  // that dump again, round from the start: only what starts up to startPos
    int32_t startPos = -1;
    std::optional<ObjectRef> after;
    std::optional<ObjectRef> found;
    std::optional<bool> symbolsHold; // a symbol of the dump holds the needle: a link may show it

    // The text a node shows, without making a string: every name and value is some node's
    // (an instance variable's name is its symbol, a hash key its own values, an object's class
    // its class symbol), and a hit is shown on the row that node belongs to.
    bool matches(const MarshalStructure& t, int32_t node) const
    {
        const MarshalNode& n = t.nodes[static_cast<size_t>(node)];
        switch (n.type) {
        case 'i': {
            const std::optional<FixnumBody> body = decodeFixnum(bytes, static_cast<size_t>(n.start) + 1);
            if (!body)
                return false;
            char digits[24];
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
        case ';': return containsFolded(t.symbolText(n.symbol), needle);
        case 'T': return containsFolded("true", needle);
        case 'F': return containsFolded("false", needle);
        case '0': return containsFolded("nil", needle);
        case 'l': return containsFolded(describeValue(t, node, bytes).text, needle);
        default: return false;
        }
    }

    static Needle kindOf(std::string_view needle)
    {
        for (std::string_view shown : {"true", "false", "nil"}) {
            if (shown.find(needle) != std::string_view::npos)
                return Needle::Any;
        }
        return needle.find_first_not_of("0123456789-") == std::string_view::npos ? Needle::Digits : Needle::Text;
    }

    // Whether a value in [from, to) may hold the needle, told from the bytes alone: those
    // without are passed by unread.
    bool mayHold(int32_t from, int32_t to) const
    {
        const auto* const b = reinterpret_cast<const char*>(bytes.data());
        if (kind == Needle::Any || containsFolded(std::string_view(b + from, static_cast<size_t>(to - from)), needle))
            return true;
        if (kind == Needle::Text)
            return false;
        // a Bignum's digits take long to work out: a dump that has one is read
        if (v.walk.hasBignum)
            return true;
        // every whole number starts with an 'i', and bytes that only look like one are checked
        // alike. A number too small to have as many digits as the needle, or without the
        // needle's sign, cannot hold it.
        const bool negative = needle.front() == '-';
        const size_t figures = static_cast<size_t>(std::count_if(needle.begin(), needle.end(), [](char c) { return c != '-'; }));
        uint64_t least = 0; // every number has one figure, 0 too
        for (size_t k = 1; k < figures && least <= UINT64_MAX / 10; ++k)
            least = least == 0 ? 10 : least * 10;
        for (int32_t p = from; p < to; ++p) {
            if (b[p] == 'i') {
                const std::optional<FixnumBody> body = decodeFixnum(bytes, static_cast<size_t>(p) + 1);
                char digits[24];
                const uint64_t magnitude = !body ? 0
                                           : body->value < 0 ? uint64_t{0} - static_cast<uint64_t>(body->value)
                                                             : static_cast<uint64_t>(body->value);
                if (body && magnitude >= least && (!negative || body->value < 0)) {
                    const auto written = std::to_chars(digits, digits + sizeof digits, body->value);
                    if (containsFolded(std::string_view(digits, static_cast<size_t>(written.ptr - digits)), needle))
                        return true;
                }
            }
        }
        return false;
    }

    // The same for a part of the dump, whose links may name symbols defined before it.
    bool partMayHold(int32_t from, int32_t to)
    {
        if (!symbolsHold) {
            symbolsHold = false;
            for (size_t k = 0; k < v.walk.symbolCount() && !*symbolsHold; ++k)
                symbolsHold = containsFolded(v.walk.symbolText(static_cast<int32_t>(k)), needle);
        }
        return *symbolsHold || mayHold(from, to);
    }

    // A node that starts at `at`; hit tells whether it holds the text, asked only when it counts.
    template <typename Hit>
    End consider(int32_t at, Hit&& hit)
    {
        if (firstRound && startPos >= 0 && at <= startPos)
            return End::On;
        if (lastRound && at > startPos)
            return End::Done;
        if (!hit())
            return End::On;
        const int32_t row = tree.holding(v, at, -1, false);
        if (row < 0)
            return End::On;
        // the chosen row's own class or wrapped text: not a next one
        if (firstRound && after && ObjectRef{dump, row} == *after)
            return End::On;
        found = ObjectRef{dump, row};
        return End::Done;
    }

    End value(const MarshalStructure& t, int32_t node, bool mark) override
    {
        // a String's encoding mark is no text of the game's
        return consider(t.nodes[static_cast<size_t>(node)].start, [&] { return !mark && matches(t, node); });
    }

    End objectClass(const MarshalStructure& t, int32_t at, int32_t symbol) override
    {
        return consider(at, [&] { return containsFolded(t.symbolText(symbol), needle); });
    }

    bool wanted(int32_t from, int32_t to) override
    {
        // Find Next: what ends before the chosen row holds nothing that counts
        return !(firstRound && startPos >= 0 && to - 1 <= startPos) && partMayHold(from, to);
    }

    void restart() override { found.reset(); }
};

std::optional<ObjectRef> ObjectTree::findText(std::string_view text, std::optional<ObjectRef> after)
{
    return searchText(text, after, true);
}

std::optional<ObjectRef> ObjectTree::findTextInWholeDumps(std::string_view text, std::optional<ObjectRef> after)
{
    return searchText(text, after, false);
}

std::optional<ObjectRef> ObjectTree::searchText(std::string_view text, std::optional<ObjectRef> after, bool inPieces)
{
    const std::string needle = foldAscii(text);
    const size_t dumps = dumpCount();
    if (needle.empty() || dumps == 0)
        return std::nullopt;
    const ObjectRef start = after.value_or(ObjectRef{0, -1});
    int32_t startPos = -1; // the chosen row's first byte: the search goes on behind it
    if (after) {
        startPos = offsetOf(*after);
        if (!view(after->dump))
            startPos = -1;
    }
    const std::span<const uint8_t> bytes = doc_.image().bytes();
    const TextSearch::Needle kind = TextSearch::kindOf(needle);
    // each dump from the start's on, then round to the start's dump again up to the start
    for (size_t step = 0; step <= dumps; ++step) {
        const size_t d = (start.dump + step) % dumps;
        if (step == dumps && startPos < 0)
            break;
        DumpView* v = view(d);
        if (!v)
            continue;
        const std::optional<std::pair<int32_t, int32_t>> extent = doc_.dumpExtent(d);
        if (!extent)
            continue;
        TextSearch search(*this, *v, bytes, needle, kind, d);
        search.firstRound = step == 0;
        search.lastRound = step == dumps;
        search.startPos = startPos;
        search.after = after;
        // (the search it is checked against passes by only what the text alone tells)
        if ((inPieces || kind == TextSearch::Needle::Text) && !search.mayHold(extent->first, extent->second))
            continue;
        DumpParts parts{*this, *v, bytes, search};
        const DumpParts::End end = parts.walk(d, extent->first, inPieces);
        if (search.found)
            return search.found;
        if (end == DumpParts::End::Done)
            break;
    }
    return std::nullopt;
}

std::vector<int64_t> ObjectTree::linkableObjects(DumpView& v, int32_t node)
{
    std::vector<int64_t> objects;
    for (int32_t at = node; at >= 0; at = entryAt(v, at).parent) {
        const ObjectTreeEntry& e = entryAt(v, at);
        if (std::string_view("iTF0:;@").find(e.type) == std::string_view::npos)
            objects.push_back(e.place.objects);
        if (at == 0)
            break;
    }
    std::sort(objects.begin(), objects.end());
    return objects;
}

// The links of one dump that name one of some objects, each as the row it is seen on.
struct ObjectTree::LinkSearch final : DumpParts::Visitor {
    using End = DumpParts::End;

    LinkSearch(ObjectTree& t, DumpView& view, std::span<const uint8_t> b, size_t d, std::vector<int64_t> o)
        : tree(t), v(view), bytes(b), dump(d), objects(std::move(o))
    {
    }

    ObjectTree& tree;
    DumpView& v;
    std::span<const uint8_t> bytes;
    size_t dump;
    std::vector<int64_t> objects;
    std::vector<ObjectRef> links;

    End value(const MarshalStructure& t, int32_t node, bool) override
    {
        const MarshalNode& n = t.nodes[static_cast<size_t>(node)];
        if (n.type != '@')
            return End::On;
        const std::optional<FixnumBody> named = decodeFixnum(bytes, static_cast<size_t>(n.start) + 1);
        if (named && std::binary_search(objects.begin(), objects.end(), named->value)) {
            const int32_t row = tree.holding(v, n.start, -1, false);
            if (row >= 0)
                links.push_back(ObjectRef{dump, row});
        }
        return End::On;
    }

    End objectClass(const MarshalStructure&, int32_t, int32_t) override { return End::On; }

    // every link is an '@' and the object's number: bytes that only look like one are read alike
    bool wanted(int32_t from, int32_t to) override
    {
        const uint8_t* const b = bytes.data();
        for (const uint8_t* at = b + from; at < b + to;) {
            at = static_cast<const uint8_t*>(std::memchr(at, '@', static_cast<size_t>(b + to - at)));
            if (!at)
                return false;
            const std::optional<FixnumBody> named = decodeFixnum(bytes, static_cast<size_t>(at - b) + 1);
            if (named && std::binary_search(objects.begin(), objects.end(), named->value))
                return true;
            ++at;
        }
        return false;
    }

    void restart() override { links.clear(); }
};

std::vector<ObjectRef> ObjectTree::linksTo(ObjectRef ref)
{
    return searchLinks(ref, true);
}

std::vector<ObjectRef> ObjectTree::linksToInWholeDump(ObjectRef ref)
{
    return searchLinks(ref, false);
}

std::vector<ObjectRef> ObjectTree::searchLinks(ObjectRef ref, bool inPieces)
{
    DumpView* v = viewOf(ref);
    if (!v || !valid(*v, ref.node))
        return {};
    // a dump without links, the most common, is told by the walk it was opened with
    if (v->walk.lowestLink == INT64_MAX)
        return {};
    const std::optional<std::pair<int32_t, int32_t>> extent = doc_.dumpExtent(ref.dump);
    if (!extent)
        return {};
    LinkSearch search(*this, *v, doc_.image().bytes(), ref.dump, linkableObjects(*v, ref.node));
    // a link names only objects before it: a dump whose links all name later ones names none
    if (search.objects.empty() || v->walk.lowestLink > search.objects.back())
        return {};
    // (the search it is checked against reads every dump that has links)
    if (inPieces && !search.wanted(extent->first, extent->second))
        return {};
    DumpParts parts{*this, *v, doc_.image().bytes(), search};
    if (parts.walk(ref.dump, extent->first, inPieces) == DumpParts::End::Failed)
        return {};
    return std::move(search.links);
}

std::optional<PathTarget> ObjectTree::valueTarget(DumpView& v, ObjectRef ref, std::pair<int32_t, int32_t> extent)
{
    const std::span<const uint8_t> bytes = doc_.image().bytes();
    const std::vector<int64_t> objects = linkableObjects(v, ref.node);
    // a link names only objects before it: a dump whose links all name later ones shares none
    if (!objects.empty() && v.walk.lowestLink <= objects.back()) {
        MarshalReadOptions options;
        options.keepDepth = -1;
        options.watchLinks = objects;
        const MarshalStructure links = readMarshalValues(bytes, MarshalStructure{}, MarshalPlace{extent.first + 2, 0, 0}, 1, options);
        if (links.damage || links.watchedLinked)
            return std::nullopt;
    }
    const ObjectTreeEntry& e = entryAt(v, ref.node);
    PathTarget target;
    target.dump = ref.dump;
    target.tree = walkAt(bytes, v.walk, e.place, 1, 1 << 30);
    if (target.tree.damage || target.tree.nodes.empty() || target.tree.nodes[0].start != e.place.pos)
        return std::nullopt;
    target.node = 0;
    return target;
}

std::optional<PathTarget> ObjectTree::writeTarget(ObjectRef ref)
{
    DumpView* v = viewOf(ref);
    if (!v || !valid(*v, ref.node))
        return std::nullopt;
    const std::optional<std::pair<int32_t, int32_t>> extent = doc_.dumpExtent(ref.dump);
    if (!extent)
        return std::nullopt;
    // what no link shares needs only itself read
    if (std::optional<PathTarget> alone = valueTarget(*v, ref, *extent))
        return alone;
    // keep the containers around the value and the value's own parts; step over the rest
    std::unordered_set<int32_t> around;
    for (int32_t at = ref.node; at >= 0; at = entryAt(*v, at).parent) {
        around.insert(entryAt(*v, at).place.pos);
        around.insert(corePlace(*v, at).pos);
        if (at == 0)
            break;
    }
    MarshalReadOptions options;
    options.keepChildren = [&](const MarshalStructure& t, const MarshalKeepQuery& q) {
        return around.contains(t.nodes[static_cast<size_t>(q.node)].start);
    };
    PathTarget target;
    target.dump = ref.dump;
    target.tree = readMarshalDump(doc_.image().bytes(), extent->first, options);
    const int32_t pos = entryAt(*v, ref.node).place.pos;
    const auto found = std::lower_bound(target.tree.nodes.begin(), target.tree.nodes.end(), pos,
                                        [](const MarshalNode& n, int32_t p) { return n.start < p; });
    if (found == target.tree.nodes.end() || found->start != pos)
        return std::nullopt;
    target.node = static_cast<int32_t>(found - target.tree.nodes.begin());
    return target;
}

std::optional<ObjectTree::Extent> ObjectTree::extentOf(ObjectRef ref)
{
    DumpView* v = viewOf(ref);
    if (!v || !valid(*v, ref.node))
        return std::nullopt;
    const ObjectTreeEntry& e = entryAt(*v, ref.node);
    return Extent{e.place, e.end, e.complete};
}

const MarshalStructure* ObjectTree::symbolsOf(size_t dump)
{
    DumpView* v = view(dump);
    return v ? &v->walk : nullptr;
}

std::optional<MarshalPlace> ObjectTree::rowPlace(ObjectRef parent, size_t row)
{
    DumpView* v = viewOf(parent);
    if (!v || !valid(*v, parent.node))
        return std::nullopt;
    Listing& l = listing(*v, parent.node);
    if (row >= l.rows)
        return std::nullopt;
    return childPlace(*v, l, firstChild(l.type, row));
}

std::optional<size_t> ObjectTree::rowAtOrAfter(ObjectRef parent, int32_t pos)
{
    DumpView* v = viewOf(parent);
    if (!v || !valid(*v, parent.node))
        return std::nullopt;
    Listing& l = listing(*v, parent.node);
    if (l.marks.empty())
        return std::nullopt;
    size_t m = 0;
    for (size_t lo = 0, hi = l.marks.size(); lo < hi;) {
        const size_t mid = (lo + hi) / 2;
        if (l.marks[mid].pos <= pos) {
            m = mid;
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    int64_t child = static_cast<int64_t>(m) * MarkEvery;
    while (child < l.children && childPlace(*v, l, child).pos < pos)
        ++child;
    if (child >= l.children)
        return std::nullopt;
    const size_t row = l.type == '[' || l.type == 'U' ? static_cast<size_t>(child) : static_cast<size_t>((child + 1) / 2);
    if (row >= l.rows)
        return std::nullopt;
    return row;
}

int64_t ObjectTree::valuesOfRows(ObjectRef parent, size_t from, size_t to)
{
    DumpView* v = viewOf(parent);
    if (!v || !valid(*v, parent.node) || to < from)
        return 0;
    const char type = listing(*v, parent.node).type;
    return firstChild(type, to) - firstChild(type, from);
}

int64_t ObjectTree::lowestLink(size_t dump, MarshalPlace place, int64_t count)
{
    DumpView* v = view(dump);
    if (!v)
        return 0;
    if (v->walk.lowestLink == INT64_MAX)
        return INT64_MAX;
    const MarshalStructure w = walkAt(doc_.image().bytes(), v->walk, place, count, -1);
    return w.damage ? 0 : w.lowestLink;
}

} // namespace quarlo
