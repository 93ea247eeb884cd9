#include "MarshalReader.h"

#include "ValueCodec.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace quarlo {

std::string_view MarshalStructure::symbolText(int32_t symbol) const
{
    if (symbol < 0 || static_cast<size_t>(symbol) >= symbols_.size())
        return {};
    const auto [pos, length] = symbols_[static_cast<size_t>(symbol)];
    return {reinterpret_cast<const char*>(bytes_.data()) + pos, static_cast<size_t>(length)};
}

std::string_view MarshalStructure::nameOf(int32_t node) const
{
    if (node < 0 || static_cast<size_t>(node) >= nodes.size())
        return {};
    return symbolText(nodes[static_cast<size_t>(node)].symbol);
}

std::vector<int32_t> MarshalStructure::children(int32_t node) const
{
    std::vector<int32_t> children;
    if (node < 0 || static_cast<size_t>(node) >= nodes.size())
        return children;
    const int32_t last = nodes[static_cast<size_t>(node)].next;
    for (int32_t k = node + 1; k < last; k = nodes[static_cast<size_t>(k)].next)
        children.push_back(k);
    return children;
}

std::optional<int32_t> MarshalStructure::ivar(int32_t object, std::string_view name) const
{
    if (object < 0 || static_cast<size_t>(object) >= nodes.size() || nodes[static_cast<size_t>(object)].type != 'o')
        return std::nullopt;
    const int32_t last = nodes[static_cast<size_t>(object)].next;
    int32_t k = object + 1;
    if (k < last)
        k = nodes[static_cast<size_t>(k)].next; // the class symbol
    // a name given twice keeps its last value, as Ruby's loader does
    std::optional<int32_t> found;
    while (k < last) {
        const MarshalNode& key = nodes[static_cast<size_t>(k)];
        const int32_t value = key.next;
        if (value >= last)
            break;
        if (key.complete && symbolText(key.symbol) == name)
            found = nodes[static_cast<size_t>(value)].complete ? std::optional<int32_t>(value) : std::nullopt;
        k = nodes[static_cast<size_t>(value)].next;
    }
    return found;
}

namespace {

// A name Ruby resolves to a constant: segments joined by "::", each a capital letter (or a
// byte above ASCII, as Ruby allows) followed by letters, digits and underscores.
bool isConstantPath(std::string_view name)
{
    if (name.empty())
        return false;
    size_t at = 0;
    for (;;) {
        const auto first = static_cast<unsigned char>(name[at]);
        if (!((first >= 'A' && first <= 'Z') || first >= 0x80))
            return false;
        ++at;
        while (at < name.size()) {
            const auto c = static_cast<unsigned char>(name[at]);
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80))
                break;
            ++at;
        }
        if (at == name.size())
            return true;
        if (name.substr(at, 2) != "::" || at + 2 >= name.size())
            return false;
        at += 2;
    }
}

} // namespace

std::string marshalKindWords(char type)
{
    const std::string_view name = marshalTypeName(type);
    if (name == "nil" || name == "true" || name == "false")
        return std::string(name);
    const bool vowel = !name.empty() && std::string_view("AEIOUaeiou").find(name[0]) != std::string_view::npos;
    return (vowel ? "an " : "a ") + std::string(name);
}

std::string MarshalStructure::kindWords(int32_t node) const
{
    const MarshalNode& n = nodes[static_cast<size_t>(node)];
    if (n.type == 'o')
        return "a " + std::string(nameOf(node)) + " object";
    return marshalKindWords(n.type);
}

std::vector<std::string_view> MarshalStructure::badClassNames() const
{
    std::vector<std::string_view> bad;
    for (size_t k = 0; k < classSymbol_.size(); ++k) {
        if (!classSymbol_[k])
            continue;
        const std::string_view name = symbolText(static_cast<int32_t>(k));
        if (!isConstantPath(name) && std::find(bad.begin(), bad.end(), name) == bad.end())
            bad.push_back(name);
    }
    return bad;
}

std::string_view marshalTypeName(char type)
{
    switch (type) {
    case '0': return "nil";
    case 'T': return "true";
    case 'F': return "false";
    case 'i': return "Fixnum";
    case 'l': return "Bignum";
    case 'f': return "Float";
    case '"': return "String";
    case ':':
    case ';': return "Symbol";
    case '[': return "Array";
    case '{':
    case '}': return "Hash";
    case '/': return "Regexp";
    case 'c': return "Class";
    case 'm':
    case 'M': return "Module";
    case 'S': return "Struct";
    case '@': return "link";
    default: return "Object";
    }
}

namespace {

// What a finished value tells the container it belongs to.
struct Finished {
    char type = 0;
    int32_t symbol = -1; // a symbol's id, also through an 'I' wrapper
};

struct Fault {
    int32_t offset;
    const char* reason;
};

constexpr const char* EndsEarly = "the data ends early";
constexpr const char* TooDeep = "values nested deeper than the 5000 levels Quarlo reads";

} // namespace

// The iterative walker: an explicit stack instead of recursion, so deep nesting cannot
// exhaust the program's stack and a fault leaves every finished node in place. Values that are
// kept go through StartValue<true> and Accept; values nobody keeps go through SkipValues, which
// makes the same checks and faults without a node, a frame or an allocation per value.
class MarshalWalker {
public:
    MarshalWalker(std::span<const uint8_t> bytes, const MarshalReadOptions& options, MarshalStructure& out)
        : bytes_(bytes), options_(options), out_(out)
    {
        out_.bytes_ = bytes;
        if (options.keepDepth >= 0 && options.reserveNodes > 0)
            out_.nodes.reserve(options.reserveNodes);
        out_.watchedDump.assign(options.watchClasses.size(), -1);
    }

    // Walks one dump from pos (its 04 08 header already checked); true when it is complete.
    bool walkDump(int32_t& pos, int32_t& root);
    // Walks count values from place, inside a dump whose walk so far defined the first
    // place.symbols symbols of before and place.objects objects.
    bool walkValues(const MarshalStructure& before, MarshalPlace place, int64_t count);
    Fault fault{0, nullptr};

private:
    struct Frame {
        int32_t node;
        int64_t remaining; // children still to come once past the header
        int32_t symbol;
        int32_t lastChild; // the last kept child, -1 before the first
        int32_t previous;  // the kept node before this one in its container, -1 when none
        uint16_t depth;
        char type;
        bool header;   // still waiting for the first child (class symbol or wrapped value)
        bool keepKids; // the children are kept
    };
    // A container inside a value that is stepped over.
    struct SkipFrame {
        int64_t remaining;
        int32_t symbol;
        char type;
        bool header;
        bool pairs; // names and values by turns once past the header
    };

    bool fail(int32_t offset, const char* reason)
    {
        fault = {offset, reason};
        return false;
    }
    bool unknownType(int32_t start);
    // Reads a Fixnum at pos_ (a count, length or index).
    bool readLong(int64_t& value);
    // A byte length, never negative.
    bool readLength(int64_t& length);
    // An element or pair count that the bytes left can hold, one byte an element at least.
    bool readCount(int64_t& count);
    // An index into a table of size entries.
    bool readIndex(int64_t& index, size_t size, const char* reason);
    bool skip(int64_t length);
    // The checks every value makes at its type byte.
    bool checkStart(uint16_t depth, bool wantSymbol);
    template <bool Keeping>
    bool startValue(uint16_t depth, bool wantSymbol, Finished& leaf, bool& pushed);
    bool skipValues(size_t base, uint16_t depth, bool wantSymbol, Finished& done);
    // Steps over one value at pos, at depth, when it is nil, true, false, a whole number or a
    // String and, Levels deep at most, arrays and hashes of up to SmallCount such values and
    // objects of a class this dump named, whose names link its symbols: where it ends, its
    // table entries added to objects. -1 when it holds anything else or might be a fault: the
    // long way reads it then and reports the fault exactly. All or nothing, so that nothing it
    // saw is counted twice.
    template <int Levels>
    int32_t stepSmall(int32_t pos, int depth, int64_t symbols, int64_t& objects);
    // StepSmall's containers and rarer forms, out of line, so that its common leaves inline.
    template <int Levels>
    int32_t stepSmallRest(int32_t pos, int depth, int64_t symbols, int64_t& objects);
    // A symbol link at pos to one of the symbols the dump has defined so far (symbols of
    // them): behind it, with its index in index; -1 when it is no such link.
    int32_t stepSymbolLink(int32_t pos, int64_t symbols, int64_t& index) const;
    // A symbol that names a class or module.
    void markClass(int32_t symbol);
    bool accept(Frame& frame, const Finished& child);
    // Accept, then the keep rule's answer once an object's class is known.
    bool acceptChild(const Finished& child);
    template <typename F>
    bool acceptHeader(F& frame, const Finished& child, uint16_t depth);
    template <typename F>
    static bool wantsSymbol(const F& frame);
    template <typename F>
    static bool needsChild(const F& frame)
    {
        return frame.header || frame.remaining > 0;
    }
    Finished finish(const Frame& frame);
    int32_t keepNode(char type, int32_t start, uint16_t depth);
    void complete(int32_t node, int32_t symbol);
    void registerObject(int32_t node)
    {
        keptObjects_.emplace_back(objectCount_, node);
        ++objectCount_;
    }
    int32_t addSymbol(int32_t text, int64_t length);
    void watch(int32_t symbol, uint16_t depth)
    {
        if (symbol < 0 || static_cast<size_t>(symbol) >= out_.symbolWatch_.size() || depth > options_.watchDepth)
            return;
        const int8_t watched = out_.symbolWatch_[static_cast<size_t>(symbol)];
        if (watched >= 0 && out_.watchedDump[static_cast<size_t>(watched)] < 0)
            out_.watchedDump[static_cast<size_t>(watched)] = static_cast<int>(out_.dumps.size());
    }
    void decide(Frame& frame, const Frame* parent);
    bool walkValue(int32_t& root);
    // Notes the place of the mark level's next child when it is due.
    void markChild(const SkipFrame& frame, int32_t pos)
    {
        const int64_t index = markTotal_ - frame.remaining;
        if (frame.remaining > 0 && index == markNext_) {
            out_.marks.push_back(MarshalPlace{pos, static_cast<int32_t>(out_.symbols_.size() - symbolBase_), objectCount_});
            markNext_ += options_.markEvery;
        }
    }

    std::span<const uint8_t> bytes_;
    const MarshalReadOptions& options_;
    MarshalStructure& out_;
    int32_t pos_ = 0;
    std::vector<Frame> stack_;
    std::vector<SkipFrame> skip_;
    int64_t objectCount_ = 0; // this dump's object table: how many entries so far
    std::vector<std::pair<int64_t, int32_t>> keptObjects_; // entry and node of each kept one
    size_t symbolBase_ = 0;   // this dump's first symbol
    // marks: the skip_ depth of the marked value's children, their count, the next one due
    size_t markLevel_ = SIZE_MAX;
    int64_t markTotal_ = 0;
    int64_t markNext_ = 0;
    bool marked_ = false; // only the first value's children are marked
    std::string reasonText_;
};

inline bool MarshalWalker::readLong(int64_t& value)
{
    const std::optional<FixnumBody> body = decodeFixnum(bytes_, static_cast<size_t>(pos_));
    if (!body)
        return fail(static_cast<int32_t>(bytes_.size()), EndsEarly);
    value = body->value;
    pos_ += body->length;
    return true;
}

inline bool MarshalWalker::readLength(int64_t& length)
{
    const int32_t at = pos_;
    if (!readLong(length))
        return false;
    return length >= 0 || fail(at, "a negative length");
}

inline bool MarshalWalker::readCount(int64_t& count)
{
    const int32_t at = pos_;
    if (!readLong(count))
        return false;
    if (count < 0)
        return fail(at, "a negative count");
    if (count > static_cast<int64_t>(bytes_.size()) - pos_)
        return fail(static_cast<int32_t>(bytes_.size()), EndsEarly);
    return true;
}

inline bool MarshalWalker::readIndex(int64_t& index, size_t size, const char* reason)
{
    const int32_t at = pos_;
    if (!readLong(index))
        return false;
    return (index >= 0 && static_cast<uint64_t>(index) < size) || fail(at, reason);
}

inline bool MarshalWalker::skip(int64_t length)
{
    if (length < 0)
        return fail(pos_, "a negative length");
    if (length > static_cast<int64_t>(bytes_.size()) - pos_)
        return fail(static_cast<int32_t>(bytes_.size()), EndsEarly);
    pos_ += static_cast<int32_t>(length);
    return true;
}

bool MarshalWalker::unknownType(int32_t start)
{
    char reason[40];
    std::snprintf(reason, sizeof reason, "an unknown type byte 0x%02X", static_cast<unsigned>(bytes_[static_cast<size_t>(start)]));
    reasonText_ = reason;
    return fail(start, reasonText_.c_str());
}

inline int32_t MarshalWalker::keepNode(char type, int32_t start, uint16_t depth)
{
    MarshalNode node;
    node.start = start;
    node.depth = depth;
    node.type = type;
    out_.nodes.push_back(node);
    return static_cast<int32_t>(out_.nodes.size() - 1);
}

inline void MarshalWalker::complete(int32_t node, int32_t symbol)
{
    if (node < 0)
        return;
    MarshalNode& n = out_.nodes[static_cast<size_t>(node)];
    n.end = pos_;
    n.next = static_cast<int32_t>(out_.nodes.size());
    n.complete = true;
    if (symbol >= 0)
        n.symbol = symbol;
}

int32_t MarshalWalker::addSymbol(int32_t text, int64_t length)
{
    const auto id = static_cast<int32_t>(out_.symbols_.size());
    out_.symbols_.emplace_back(text, static_cast<int32_t>(length));
    if (!options_.watchClasses.empty()) {
        const std::string_view name(reinterpret_cast<const char*>(bytes_.data()) + text, static_cast<size_t>(length));
        int8_t watched = -1;
        for (size_t k = 0; k < options_.watchClasses.size() && k < 127; ++k) {
            if (options_.watchClasses[k] == name) {
                watched = static_cast<int8_t>(k);
                break;
            }
        }
        out_.symbolWatch_.resize(static_cast<size_t>(id), -1);
        out_.symbolWatch_.push_back(watched);
    }
    return id;
}

template <typename F>
inline bool MarshalWalker::wantsSymbol(const F& frame)
{
    switch (frame.type) {
    case 'o':
    case 'S':
        // the class symbol, then name symbol and value by turns
        return frame.header || frame.remaining % 2 == 0;
    case 'u':
    case 'U':
    case 'd':
    case 'C':
    case 'e':
        return frame.header;
    case 'I':
        return !frame.header && frame.remaining % 2 == 0;
    default:
        return false;
    }
}

inline bool MarshalWalker::checkStart(uint16_t depth, bool wantSymbol)
{
    if (depth > MaxMarshalDepth)
        return fail(pos_, TooDeep);
    const auto size = static_cast<int32_t>(bytes_.size());
    if (pos_ >= size)
        return fail(pos_, EndsEarly);
    if (!wantSymbol)
        return true;
    // where a name belongs only a symbol will do, or an 'I' around one: refused at its type byte
    const char type = static_cast<char>(bytes_[static_cast<size_t>(pos_)]);
    if (type != ':' && type != ';' && type != 'I')
        return fail(pos_, "a symbol was expected");
    if (type == 'I' && (pos_ + 1 >= size || bytes_[static_cast<size_t>(pos_) + 1] != ':'))
        return fail(pos_ + 1 < size ? pos_ + 1 : size, pos_ + 1 < size ? "a symbol was expected" : EndsEarly);
    return true;
}

// Starts one value at pos_: a leaf is read whole, a container is pushed (on stack_ when the
// value is kept, on skip_ when it is stepped over). One reading for both, so that a value
// stepped over is checked exactly as a kept one is.
template <bool Keeping>
bool MarshalWalker::startValue(uint16_t depth, bool wantSymbol, Finished& leaf, bool& pushed)
{
    const int32_t previous = Keeping && !stack_.empty() ? stack_.back().lastChild : -1;
    pushed = false;
    if (!checkStart(depth, wantSymbol))
        return false;
    const int32_t start = pos_;
    const char type = static_cast<char>(bytes_[static_cast<size_t>(pos_)]);
    ++pos_;
    int64_t n = 0;
    leaf = Finished{type, -1};
    int32_t node = -1;
    auto keep = [&] {
        if constexpr (Keeping)
            node = keepNode(type, start, depth);
    };
    // an entry in the dump's object table, where Ruby's loader makes one
    auto enter = [&] {
        if constexpr (Keeping)
            registerObject(node);
        else
            ++objectCount_;
    };
    auto push = [&](int64_t remaining, bool header) {
        if constexpr (Keeping)
            stack_.push_back(Frame{node, remaining, -1, -1, previous, depth, type, header, static_cast<int>(depth) < options_.keepDepth});
        else
            skip_.push_back(SkipFrame{remaining, -1, type, header, type == 'o' || type == 'S' || type == 'I'});
        pushed = true;
        return true;
    };
    switch (type) {
    case '0':
    case 'T':
    case 'F':
        keep();
        break;
    case 'i':
        keep();
        if (!readLong(n))
            return false;
        break;
    case 'l':
        keep();
        enter();
        out_.hasBignum = true;
        // a sign byte, then the length in 16-bit words
        if (!skip(1) || !readLength(n) || !skip(n * 2))
            return false;
        break;
    case '"':
    case 'f':
    case 'c':
    case 'm':
    case 'M':
    case '/':
        keep();
        enter();
        if (!readLength(n) || !skip(n) || (type == '/' && !skip(1)))
            return false;
        break;
    case ':': {
        keep();
        if (!readLength(n))
            return false;
        const int32_t text = pos_;
        if (!skip(n))
            return false;
        leaf.symbol = addSymbol(text, n);
        break;
    }
    case ';':
        keep();
        if (!readIndex(n, out_.symbols_.size() - symbolBase_, "a symbol link to no symbol"))
            return false;
        leaf.symbol = static_cast<int32_t>(symbolBase_ + static_cast<size_t>(n));
        break;
    case '@':
        keep();
        if (!readIndex(n, static_cast<size_t>(objectCount_), "an object link to no object"))
            return false;
        out_.lowestLink = std::min(out_.lowestLink, n);
        if (!options_.watchLinks.empty() && std::binary_search(options_.watchLinks.begin(), options_.watchLinks.end(), n))
            out_.watchedLinked = true;
        // stepped-over links are looked up too: a kept value they name is shared
        if (!keptObjects_.empty()) {
            const auto kept = std::lower_bound(keptObjects_.begin(), keptObjects_.end(), std::pair<int64_t, int32_t>(n, -1));
            if (kept != keptObjects_.end() && kept->first == n) {
                out_.nodes[static_cast<size_t>(kept->second)].linkedTo = true;
                if constexpr (Keeping)
                    out_.nodes[static_cast<size_t>(node)].link = kept->second;
            }
        }
        break;
    case '[':
    case '{':
    case '}':
        keep();
        enter();
        if (!readCount(n))
            return false;
        // a step has no frame to close later: an empty container is finished at once
        if (!Keeping && n == 0 && type != '}')
            break;
        return push(type == '[' ? n : 2 * n + (type == '}' ? 1 : 0), false);
    case 'o':
    case 'S':
    case 'U':
    case 'd':
    case 'u':
        // 'u' enters the table only once its data is read, but nothing enters in between, so
        // its place is the same
        keep();
        enter();
        return push(0, true);
    case 'C':
    case 'e':
    case 'I':
        keep();
        return push(0, true);
    default:
        return unknownType(start);
    }
    complete(node, leaf.symbol);
    return true;
}

template <typename F>
inline bool MarshalWalker::acceptHeader(F& frame, const Finished& child, uint16_t depth)
{
    frame.header = false;
    frame.symbol = child.symbol; // an 'I' around a symbol still names it
    if (frame.type != 'I' && child.symbol >= 0)
        markClass(child.symbol);
    int64_t n = 0;
    switch (frame.type) {
    case 'o':
        watch(child.symbol, depth);
        [[fallthrough]];
    case 'S':
    case 'I':
        if (!readCount(n))
            return false;
        frame.remaining = 2 * n;
        return true;
    case 'u':
        return readLength(n) && skip(n);
    case 'U':
    case 'd':
    case 'C':
    case 'e':
        frame.remaining = 1;
        return true;
    default:
        return true;
    }
}

inline bool MarshalWalker::accept(Frame& frame, const Finished& child)
{
    if (wantsSymbol(frame) && child.symbol < 0)
        return fail(pos_, "a symbol was expected");
    if (!frame.header) {
        --frame.remaining;
        return true;
    }
    return acceptHeader(frame, child, frame.depth);
}

// Whether a kept container keeps its children; asked once its class is known. A class symbol
// kept before the answer was no is given back.
void MarshalWalker::decide(Frame& frame, const Frame* parent)
{
    if (frame.keepKids && options_.keepChildren) {
        MarshalKeepQuery query{frame.node, parent ? parent->node : -1, frame.previous, {}, {}};
        if (frame.type != 'I')
            query.nodeClass = out_.symbolText(frame.symbol);
        if (parent && parent->type != 'I')
            query.parentClass = out_.symbolText(parent->symbol);
        frame.keepKids = options_.keepChildren(out_, query);
    }
    if (!frame.keepKids) {
        out_.nodes[static_cast<size_t>(frame.node)].childrenKept = false;
        out_.nodes.resize(static_cast<size_t>(frame.node) + 1);
    }
}

bool MarshalWalker::acceptChild(const Finished& child)
{
    Frame& top = stack_.back();
    const bool header = top.header;
    if (!accept(top, child))
        return false;
    if (header && top.type != 'I')
        decide(top, stack_.size() >= 2 ? &stack_[stack_.size() - 2] : nullptr);
    return true;
}

Finished MarshalWalker::finish(const Frame& frame)
{
    Finished done;
    done.type = frame.type;
    // an 'I' around a symbol passes it on as a name, but names nothing itself; an object's
    // symbol is its class, never a name
    if (frame.type == 'I') {
        done.symbol = frame.symbol;
        complete(frame.node, -1);
    } else {
        complete(frame.node, frame.symbol);
    }
    return done;
}

namespace {

// How many elements or pairs a container stepped over all or nothing may hold: the counts of a
// one-byte Fixnum, so that a value the long way must read again is never long.
constexpr int64_t SmallCount = 122;
// How deep such a value nests: an event (its pages, a page, its command list, a command, its
// parameters, a sound among them, the sound's fields) in one step.
constexpr int SmallLevels = 7;

// The Fixnum body at pos when it lies inside the image: behind it, or -1.
inline int32_t fixnumAt(const uint8_t* b, int32_t size, int32_t pos, int64_t& value)
{
    if (pos >= size)
        return -1;
    const auto c = static_cast<int8_t>(b[pos]);
    if (c == 0 || c > 4 || c < -4) {
        value = c == 0 ? 0 : (c > 0 ? c - 5 : c + 5);
        return pos + 1;
    }
    const int n = c > 0 ? c : -c;
    if (size - pos - 1 < n)
        return -1;
    uint64_t x = 0;
    for (int k = 0; k < n; ++k)
        x |= static_cast<uint64_t>(b[pos + 1 + k]) << (8 * k);
    if (c < 0)
        x |= ~uint64_t{0} << (8 * n);
    value = static_cast<int64_t>(x);
    return pos + 1 + n;
}

} // namespace

inline int32_t MarshalWalker::stepSymbolLink(int32_t pos, int64_t symbols, int64_t& index) const
{
    const auto size = static_cast<int32_t>(bytes_.size());
    if (pos >= size || bytes_[static_cast<size_t>(pos)] != ';')
        return -1;
    const int32_t end = fixnumAt(bytes_.data(), size, pos + 1, index);
    return index >= 0 && index < symbols ? end : -1;
}

[[gnu::always_inline]] inline void MarshalWalker::markClass(int32_t symbol)
{
    // the names the game's Ruby must resolve to classes and modules, checked after the walk
    auto& named = out_.classSymbol_;
    if (named.size() <= static_cast<size_t>(symbol))
        named.resize(out_.symbols_.size(), 0);
    named[static_cast<size_t>(symbol)] = 1;
}

namespace {

// Nil, true, false, a whole number or a String with a one-byte length at pos, inside the
// image: behind it, its table entries added to objects; -1 when it is anything else.
[[gnu::always_inline]] inline int32_t stepLeaf(const uint8_t* b, int32_t size, int32_t pos, int64_t& objects)
{
    if (pos + 1 >= size)
        return pos < size && (b[pos] == '0' || b[pos] == 'T' || b[pos] == 'F') ? pos + 1 : -1;
    const uint8_t c = b[pos];
    const auto d = static_cast<int8_t>(b[pos + 1]);
    if (c == 'i') {
        if (d == 0 || d > 4 || d < -4)
            return pos + 2;
        // a body of one to four bytes behind its length
        const int body = d > 0 ? d : -d;
        return body <= size - pos - 2 ? pos + 2 + body : -1;
    }
    if (c == '0' || c == 'T' || c == 'F')
        return pos + 1;
    if (c == '"' && (d == 0 || d > 4)) {
        const int32_t length = d == 0 ? 0 : d - 5;
        if (length <= size - pos - 2) {
            ++objects;
            return pos + 2 + length;
        }
    }
    return -1;
}

} // namespace

template <int Levels>
[[gnu::always_inline]] inline int32_t MarshalWalker::stepSmall(int32_t pos, int depth, int64_t symbols, int64_t& objects)
{
    const uint8_t* const b = bytes_.data();
    const auto size = static_cast<int32_t>(bytes_.size());
    const int32_t leaf = stepLeaf(b, size, pos, objects);
    if (leaf >= 0)
        return leaf;
    // a short array of leaves (a self switch's key, most commands' parameters) in this loop
    if (Levels > 0 && pos + 1 < size && b[pos] == '[') {
        const auto d = static_cast<int8_t>(b[pos + 1]);
        if (d == 0 || d > 4) {
            int64_t entries = 1;
            int32_t at = pos + 2;
            for (int k = d == 0 ? 0 : d - 5; k > 0 && at >= 0; --k)
                at = stepLeaf(b, size, at, entries);
            if (at >= 0) {
                objects += entries;
                return at;
            }
        }
    }
    return stepSmallRest<Levels>(pos, depth, symbols, objects);
}

template <int Levels>
[[gnu::noinline]] int32_t MarshalWalker::stepSmallRest(int32_t pos, int depth, int64_t symbols, int64_t& objects)
{
    const uint8_t* const b = bytes_.data();
    const auto size = static_cast<int32_t>(bytes_.size());
    if (pos >= size)
        return -1;
    const uint8_t c = b[pos];
    if (c == '0' || c == 'T' || c == 'F')
        return pos + 1;
    if (c == 'o') {
        if constexpr (Levels > 0) {
            int64_t klass = 0;
            int64_t count = 0;
            const int32_t named = stepSymbolLink(pos + 1, symbols, klass);
            if (named < 0)
                return -1;
            pos = fixnumAt(b, size, named, count);
            if (pos < 0 || count < 0 || count > SmallCount)
                return -1;
            const auto symbol = static_cast<int32_t>(symbolBase_ + static_cast<size_t>(klass));
            markClass(symbol);
            watch(symbol, static_cast<uint16_t>(depth));
            ++objects;
            for (int64_t k = 0; k < count; ++k) {
                int64_t name = 0;
                pos = stepSymbolLink(pos, symbols, name);
                if (pos < 0)
                    return -1;
                pos = stepSmall<Levels - 1>(pos, depth + 1, symbols, objects);
                if (pos < 0)
                    return -1;
            }
            return pos;
        }
        return -1;
    }
    int64_t n = 0;
    const int32_t at = fixnumAt(b, size, pos + 1, n);
    if (at < 0)
        return -1;
    switch (c) {
    case 'i':
        return at;
    case '"':
        if (n < 0 || n > size - at)
            return -1;
        ++objects;
        return at + static_cast<int32_t>(n);
    case '[':
    case '{':
        if (n < 0 || n > SmallCount || (Levels == 0 && n > 0))
            return -1;
        ++objects;
        if constexpr (Levels > 0) {
            pos = at;
            for (int64_t k = c == '[' ? n : 2 * n; k > 0 && pos >= 0; --k)
                pos = stepSmall<Levels - 1>(pos, depth + 1, symbols, objects);
            return pos;
        }
        return at;
    default:
        return -1;
    }
}

// Steps over whole values without keeping anything: one value at depth when skip_ holds base
// frames, or the rest of the container skip_[base] at depth (then done is that container). The
// common values of a save (whole numbers, nil, true, false, strings, symbols, arrays, hashes,
// objects) are read here with the position in a register; anything else, and anything that
// might be a fault, goes through StartValue, which reads it the checked way.
bool MarshalWalker::skipValues(size_t base, uint16_t depth, bool wantSymbol, Finished& done)
{
    const uint8_t* const b = bytes_.data();
    const auto size = static_cast<int32_t>(bytes_.size());
    int32_t pos = pos_;
    // a Fixnum at pos, or false (pos unmoved) when it runs past the end
    auto readLong = [&](int64_t& value) {
        if (pos >= size)
            return false;
        const auto c = static_cast<int8_t>(b[pos]);
        if (c == 0 || c > 4 || c < -4) {
            value = c == 0 ? 0 : (c > 0 ? c - 5 : c + 5);
            ++pos;
            return true;
        }
        const int n = c > 0 ? c : -c;
        if (size - pos - 1 < n)
            return false;
        uint64_t x = 0;
        for (int k = 0; k < n; ++k)
            x |= static_cast<uint64_t>(b[pos + 1 + k]) << (8 * k);
        if (c < 0)
            x |= ~uint64_t{0} << (8 * n);
        value = static_cast<int64_t>(x);
        pos += n + 1;
        return true;
    };
    for (;;) {
        const size_t level = skip_.size() - base;
        const auto here = static_cast<uint16_t>(depth + level);
        bool want = wantSymbol;
        if (level > 0) {
            SkipFrame& top = skip_.back();
            const bool marking = skip_.size() == markLevel_ && !top.header;
            if (marking)
                markChild(top, pos);
            // Runs of small values (switch and variable lists, self switches, event commands and
            // whole events) and, where a name belongs, links to this dump's symbols, in a tight
            // loop. When it takes the last child too, the container is finished below as if the
            // loop had read it.
            if (!top.header && here <= MaxMarshalDepth) {
                const auto symbols = static_cast<int64_t>(out_.symbols_.size() - symbolBase_);
                int64_t left = top.remaining;
                // a marked level's loop stops at the next child due a mark
                const int64_t floor = marking ? std::max<int64_t>(0, markTotal_ - markNext_) : 0;
                // names and values by turns: a name where an even count is left
                bool name = top.pairs && left % 2 == 0;
                const bool deep = here + SmallLevels <= MaxMarshalDepth;
                while (left > floor) {
                    int32_t end = -1;
                    int64_t entries = 0;
                    if (name) {
                        int64_t index = 0;
                        end = stepSymbolLink(pos, symbols, index);
                    } else {
                        end = deep ? stepSmall<SmallLevels>(pos, here, symbols, entries) : stepSmall<0>(pos, here, symbols, entries);
                    }
                    if (end < 0)
                        break;
                    pos = end;
                    objectCount_ += entries;
                    name = top.pairs && !name;
                    --left;
                }
                top.remaining = left;
                if (marking)
                    markChild(top, pos);
            }
            want = top.header ? top.type != 'I' : top.pairs && top.remaining % 2 == 0;
        }
        Finished child;
        bool pushed = false;
        const bool allTaken = level > 0 && !skip_.back().header && skip_.back().remaining == 0;
        if (allTaken) {
            child = Finished{skip_.back().type, skip_.back().type == 'I' ? skip_.back().symbol : -1};
            skip_.pop_back();
        }
        bool fast = !allTaken && here <= MaxMarshalDepth && pos < size;
        if (fast) {
            const int32_t start = pos;
            const char type = static_cast<char>(b[pos]);
            child.type = type;
            int64_t n = 0;
            ++pos;
            switch (type) {
            case '0':
            case 'T':
            case 'F':
                fast = !want;
                break;
            case 'i':
                fast = !want && readLong(n);
                break;
            case '"':
                fast = !want && readLong(n) && n >= 0 && n <= size - pos;
                if (fast) {
                    pos += static_cast<int32_t>(n);
                    ++objectCount_;
                }
                break;
            case ':':
                fast = readLong(n) && n >= 0 && n <= size - pos;
                if (fast) {
                    child.symbol = addSymbol(pos, n);
                    pos += static_cast<int32_t>(n);
                }
                break;
            case ';':
                fast = readLong(n) && n >= 0 && static_cast<uint64_t>(n) < out_.symbols_.size() - symbolBase_;
                if (fast)
                    child.symbol = static_cast<int32_t>(symbolBase_ + static_cast<size_t>(n));
                break;
            case '[':
            case '{':
                fast = !want && readLong(n) && n >= 0 && n <= size - pos;
                if (fast) {
                    ++objectCount_;
                    if (n > 0) {
                        skip_.push_back(SkipFrame{type == '[' ? n : 2 * n, -1, type, false, false});
                        pushed = true;
                    }
                }
                break;
            case 'o': {
                fast = !want;
                if (!fast)
                    break;
                ++objectCount_;
                // a class this dump named and a count the bytes left can hold: past the header
                // at once, as the long way would take it
                int64_t klass = 0;
                const int32_t named = here < MaxMarshalDepth ? stepSymbolLink(pos, static_cast<int64_t>(out_.symbols_.size() - symbolBase_), klass) : -1;
                const int32_t counted = named < 0 ? -1 : fixnumAt(b, size, named, n);
                if (counted >= 0 && n >= 0 && n <= size - counted) {
                    const auto symbol = static_cast<int32_t>(symbolBase_ + static_cast<size_t>(klass));
                    markClass(symbol);
                    watch(symbol, here);
                    pos = counted;
                    skip_.push_back(SkipFrame{2 * n, symbol, type, false, true});
                } else {
                    skip_.push_back(SkipFrame{0, -1, type, true, true});
                }
                pushed = true;
                break;
            }
            default:
                fast = false;
                break;
            }
            if (!fast)
                pos = start;
        }
        if (!fast && !allTaken) {
            pos_ = pos;
            if (!startValue<false>(here, want, child, pushed))
                return false;
            pos = pos_;
        }
        if (pushed)
            continue;
        // hand the finished value to its container, closing every container it completes
        for (;;) {
            if (skip_.size() == base) {
                pos_ = pos;
                done = child;
                return true;
            }
            // where a name belongs the value started as a symbol, so it finished as one
            SkipFrame& frame = skip_.back();
            if (!frame.header) {
                if (--frame.remaining > 0)
                    break;
            } else {
                pos_ = pos;
                if (!acceptHeader(frame, child, static_cast<uint16_t>(depth + (skip_.size() - base) - 1)))
                    return false;
                pos = pos_;
                if (needsChild(frame))
                    break;
            }
            child = Finished{frame.type, frame.type == 'I' ? frame.symbol : -1};
            skip_.pop_back();
        }
    }
}

bool MarshalWalker::walkDump(int32_t& pos, int32_t& root)
{
    // a walk of a few values from inside a dump needs no room up front; a dump's does
    stack_.reserve(64);
    skip_.reserve(64);
    pos_ = pos;
    stack_.clear();
    skip_.clear();
    objectCount_ = 0;
    keptObjects_.clear();
    symbolBase_ = out_.symbols_.size();
    if (!walkValue(root))
        return false;
    pos = pos_;
    return true;
}

bool MarshalWalker::walkValues(const MarshalStructure& before, MarshalPlace place, int64_t count)
{
    pos_ = place.pos;
    stack_.clear();
    skip_.clear();
    keptObjects_.clear();
    const size_t symbols = std::min(static_cast<size_t>(std::max(place.symbols, 0)), before.symbols_.size());
    out_.symbols_.assign(before.symbols_.begin(), before.symbols_.begin() + static_cast<ptrdiff_t>(symbols));
    symbolBase_ = 0;
    objectCount_ = place.objects;
    bool ok = true;
    if (options_.placeValues)
        out_.places.reserve(static_cast<size_t>(std::min<int64_t>(count, 4096)));
    // values that keep nothing and mark nothing (a hash's keys and values looked through) are
    // stepped one by one the way a run of them inside a container is, the rest the long way
    const bool stepped = options_.keepDepth < 0 && options_.markEvery == 0;
    for (int64_t k = 0; k < count && ok; ++k) {
        if (options_.placeValues)
            out_.places.push_back(MarshalPlace{pos_, static_cast<int32_t>(out_.symbols_.size()), objectCount_});
        if (stepped) {
            int64_t entries = 0;
            const int32_t end = stepSmall<SmallLevels>(pos_, 0, static_cast<int64_t>(out_.symbols_.size()), entries);
            if (end >= 0) {
                pos_ = end;
                objectCount_ += entries;
                continue;
            }
        }
        int32_t root = -1;
        ok = walkValue(root);
        if (k == 0) {
            // what the first value's marked level finished, also when it broke
            if (markLevel_ != SIZE_MAX && skip_.size() >= markLevel_)
                out_.childrenDone = markTotal_ - skip_[markLevel_ - 1].remaining;
            else if (markLevel_ != SIZE_MAX)
                out_.childrenDone = markTotal_;
            markLevel_ = SIZE_MAX;
        }
    }
    out_.reached = MarshalPlace{pos_, static_cast<int32_t>(out_.symbols_.size()), objectCount_};
    return ok;
}

bool MarshalWalker::walkValue(int32_t& root)
{
    root = -1;
    if (options_.keepDepth < 0) {
        Finished done;
        return skipValues(0, 0, false, done);
    }
    root = static_cast<int32_t>(out_.nodes.size());
    uint16_t depth = 0;
    for (;;) {
        Finished finished;
        bool pushed = false;
        bool accepted = false;
        if (!stack_.empty() && !stack_.back().keepKids) {
            Frame& top = stack_.back();
            if (!top.header) {
                // every child left, in one go
                skip_.push_back(SkipFrame{top.remaining, top.symbol, top.type, false, top.type == 'o' || top.type == 'S' || top.type == 'I'});
                if (options_.markEvery > 0 && stack_.size() == 1 && out_.marks.empty() && markLevel_ == SIZE_MAX &&
                    out_.childrenDone == 0 && !marked_) {
                    marked_ = true;
                    markLevel_ = skip_.size();
                    markTotal_ = top.remaining;
                    markNext_ = 0;
                    // sized once: a hash of millions would hold its marks twice while growing;
                    // each child takes a byte at least, so a damaged count asks no more
                    const int64_t left = static_cast<int64_t>(bytes_.size()) - pos_;
                    out_.marks.reserve(static_cast<size_t>(std::min(top.remaining, std::max<int64_t>(left, 0)) / options_.markEvery + 1));
                }
                if (!skipValues(skip_.size() - 1, top.depth, false, finished))
                    return false;
                top.remaining = 0;
                accepted = true;
            } else if (!skipValues(skip_.size(), depth, wantsSymbol(top), finished)) {
                return false;
            }
        } else {
            const bool wantSymbol = !stack_.empty() && wantsSymbol(stack_.back());
            const auto kept = static_cast<int32_t>(out_.nodes.size());
            if (!startValue<true>(depth, wantSymbol, finished, pushed))
                return false;
            if (stack_.size() > (pushed ? 1u : 0u))
                stack_[stack_.size() - (pushed ? 2 : 1)].lastChild = kept;
            // a container without a class is asked at once; an 'I' before what it wraps
            if (pushed && (!stack_.back().header || stack_.back().type == 'I'))
                decide(stack_.back(), stack_.size() >= 2 ? &stack_[stack_.size() - 2] : nullptr);
        }
        if (!pushed && !accepted) {
            if (stack_.empty())
                break;
            if (!acceptChild(finished))
                return false;
        }
        // close every container that needs nothing more
        bool done = false;
        while (!stack_.empty() && !needsChild(stack_.back())) {
            const Finished closed = finish(stack_.back());
            stack_.pop_back();
            if (stack_.empty()) {
                done = true;
                break;
            }
            if (!acceptChild(closed))
                return false;
        }
        if (done)
            break;
        depth = static_cast<uint16_t>(stack_.back().depth + 1);
    }
    return true;
}

namespace {

bool hasHeader(std::span<const uint8_t> bytes, int32_t pos)
{
    return bytes.size() - static_cast<size_t>(pos) >= 2 && bytes[static_cast<size_t>(pos)] == 0x04 &&
           bytes[static_cast<size_t>(pos) + 1] == 0x08;
}

} // namespace

namespace {

// Walks the dump at pos into out and moves pos behind it; false (damage noted) when it breaks.
bool walkOneDump(MarshalWalker& walker, MarshalStructure& out, std::span<const uint8_t> bytes, int32_t& pos)
{
    const int dump = static_cast<int>(out.dumps.size());
    if (!hasHeader(bytes, pos)) {
        out.damage = MarshalDamage{dump, pos, "no Marshal 4.8 dump starts here"};
        return false;
    }
    const int32_t start = pos;
    pos += 2;
    int32_t root = -1;
    if (!walker.walkDump(pos, root)) {
        out.damage = MarshalDamage{dump, walker.fault.offset, walker.fault.reason, walker.fault.reason == TooDeep};
        out.damagedRoot = root >= 0 && static_cast<size_t>(root) < out.nodes.size() ? root : -1;
        // unfinished nodes keep next = the end of what was kept, so walks over them stop there
        for (MarshalNode& node : out.nodes) {
            if (!node.complete)
                node.next = static_cast<int32_t>(out.nodes.size());
        }
        return false;
    }
    out.dumps.push_back(MarshalDump{start, pos, root < static_cast<int32_t>(out.nodes.size()) ? root : -1});
    return true;
}

} // namespace

MarshalStructure readMarshalStream(std::span<const uint8_t> bytes, const MarshalReadOptions& options)
{
    MarshalStructure out;
    MarshalWalker walker(bytes, options, out);
    int32_t pos = 0;
    const auto size = static_cast<int32_t>(bytes.size());
    while (pos < size && walkOneDump(walker, out, bytes, pos)) {
    }
    return out;
}

MarshalStructure readMarshalDump(std::span<const uint8_t> bytes, int32_t start, const MarshalReadOptions& options)
{
    MarshalStructure out;
    if (start < 0 || static_cast<size_t>(start) > bytes.size()) {
        out.damage = MarshalDamage{0, start, "the dump lies outside the image"};
        return out;
    }
    MarshalWalker walker(bytes, options, out);
    int32_t pos = start;
    walkOneDump(walker, out, bytes, pos);
    return out;
}

MarshalStructure readMarshalValues(std::span<const uint8_t> bytes, const MarshalStructure& dumpWalk, MarshalPlace place,
                                   int64_t count, const MarshalReadOptions& options)
{
    MarshalStructure out;
    if (place.pos < 0 || static_cast<size_t>(place.pos) > bytes.size() || count < 0) {
        out.damage = MarshalDamage{0, place.pos, "the dump lies outside the image"};
        return out;
    }
    MarshalWalker walker(bytes, options, out);
    if (!walker.walkValues(dumpWalk, place, count)) {
        out.damage = MarshalDamage{0, walker.fault.offset, walker.fault.reason, walker.fault.reason == TooDeep};
        for (MarshalNode& node : out.nodes) {
            if (!node.complete)
                node.next = static_cast<int32_t>(out.nodes.size());
        }
    }
    return out;
}

std::optional<MarshalDamage> checkMarshalDump(std::span<const uint8_t> bytes, int32_t start, int32_t end)
{
    if (start < 0 || end < start || static_cast<size_t>(end) > bytes.size())
        return MarshalDamage{0, start, "the dump lies outside the image"};
    const std::span<const uint8_t> dump = bytes.first(static_cast<size_t>(end));
    if (!hasHeader(dump, start))
        return MarshalDamage{0, start, "no Marshal 4.8 dump starts here"};
    MarshalStructure out;
    MarshalReadOptions options;
    options.keepDepth = -1;
    MarshalWalker walker(dump, options, out);
    int32_t pos = start + 2;
    int32_t root = -1;
    if (!walker.walkDump(pos, root))
        return MarshalDamage{0, walker.fault.offset, walker.fault.reason, walker.fault.reason == TooDeep};
    if (pos != end)
        return MarshalDamage{0, pos, "the dump ends before its old end"};
    return std::nullopt;
}

} // namespace quarlo
