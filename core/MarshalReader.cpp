#include "MarshalReader.h"

#include "ValueCodec.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace quarlo {

std::string_view MarshalStructure::SymbolText(int32_t symbol) const
{
    if (symbol < 0 || static_cast<size_t>(symbol) >= symbols_.size())
        return {};
    const auto [pos, length] = symbols_[static_cast<size_t>(symbol)];
    return {reinterpret_cast<const char*>(bytes_.data()) + pos, static_cast<size_t>(length)};
}

std::string_view MarshalStructure::NameOf(int32_t node) const
{
    if (node < 0 || static_cast<size_t>(node) >= nodes.size())
        return {};
    return SymbolText(nodes[static_cast<size_t>(node)].symbol);
}

std::vector<int32_t> MarshalStructure::Children(int32_t node) const
{
    std::vector<int32_t> children;
    if (node < 0 || static_cast<size_t>(node) >= nodes.size())
        return children;
    const int32_t last = nodes[static_cast<size_t>(node)].next;
    for (int32_t k = node + 1; k < last; k = nodes[static_cast<size_t>(k)].next)
        children.push_back(k);
    return children;
}

std::optional<int32_t> MarshalStructure::Ivar(int32_t object, std::string_view name) const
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
        if (key.complete && SymbolText(key.symbol) == name)
            found = nodes[static_cast<size_t>(value)].complete ? std::optional<int32_t>(value) : std::nullopt;
        k = nodes[static_cast<size_t>(value)].next;
    }
    return found;
}

std::string_view MarshalTypeName(char type)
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

} // namespace

// The iterative walker: an explicit stack instead of recursion, so deep nesting cannot
// exhaust the program's stack and a fault leaves every finished node in place.
class MarshalWalker {
public:
    MarshalWalker(std::span<const uint8_t> bytes, const MarshalReadOptions& options, MarshalStructure& out)
        : bytes_(bytes), options_(options), out_(out)
    {
        out_.bytes_ = bytes;
        if (options.keepDepth >= 0)
            out_.nodes.reserve(std::max<size_t>(4096, std::min(options.reserveNodes, options.maxNodes)));
        stack_.reserve(64);
        objects_.reserve(1024);
    }

    // Walks one dump from pos (its 04 08 header already checked); true when it is complete.
    bool WalkDump(int32_t& pos, int32_t& root);
    Fault fault{0, nullptr};

private:
    struct Frame {
        int32_t node;
        int32_t start;
        int64_t remaining; // children still to come once past phase 0
        int32_t symbol;
        uint16_t depth;
        char type;
        bool header; // still waiting for the first child (class symbol or wrapped value)
    };

    bool Fail(int32_t offset, const char* reason)
    {
        fault = {offset, reason};
        return false;
    }
    // Reads a Fixnum at pos_ (a count, length or index).
    bool ReadLong(int64_t& value);
    // A byte length, never negative.
    bool ReadLength(int64_t& length);
    // An element or pair count that the bytes left can hold, one byte an element at least.
    bool ReadCount(int64_t& count);
    // An index into a table of size entries.
    bool ReadIndex(int64_t& index, size_t size, const char* reason);
    bool Skip(int64_t length);
    bool StartValue(uint16_t depth, bool wantSymbol, Finished& leaf, bool& pushed);
    bool Accept(Frame& frame, const Finished& child);
    static bool WantsSymbol(const Frame& frame);
    static bool NeedsChild(const Frame& frame) { return frame.header || frame.remaining > 0; }
    Finished Finish(const Frame& frame);
    int32_t Keep(char type, int32_t start, uint16_t depth);
    void Complete(int32_t node, int32_t symbol);
    void Register(int32_t node) { objects_.push_back(node); }

    std::span<const uint8_t> bytes_;
    const MarshalReadOptions& options_;
    MarshalStructure& out_;
    int32_t pos_ = 0;
    std::vector<Frame> stack_;
    std::vector<int32_t> objects_; // this dump's object table (node index or -1)
    size_t symbolBase_ = 0;        // this dump's first symbol
    std::string reasonText_;
};

inline bool MarshalWalker::ReadLong(int64_t& value)
{
    const std::optional<FixnumBody> body = DecodeFixnum(bytes_, static_cast<size_t>(pos_));
    if (!body)
        return Fail(static_cast<int32_t>(bytes_.size()), EndsEarly);
    value = body->value;
    pos_ += body->length;
    return true;
}

inline bool MarshalWalker::ReadLength(int64_t& length)
{
    const int32_t at = pos_;
    if (!ReadLong(length))
        return false;
    return length >= 0 || Fail(at, "a negative length");
}

inline bool MarshalWalker::ReadCount(int64_t& count)
{
    const int32_t at = pos_;
    if (!ReadLong(count))
        return false;
    if (count < 0)
        return Fail(at, "a negative count");
    if (count > static_cast<int64_t>(bytes_.size()) - pos_)
        return Fail(static_cast<int32_t>(bytes_.size()), EndsEarly);
    return true;
}

inline bool MarshalWalker::ReadIndex(int64_t& index, size_t size, const char* reason)
{
    const int32_t at = pos_;
    if (!ReadLong(index))
        return false;
    return (index >= 0 && static_cast<uint64_t>(index) < size) || Fail(at, reason);
}

inline bool MarshalWalker::Skip(int64_t length)
{
    if (length < 0)
        return Fail(pos_, "a negative length");
    if (length > static_cast<int64_t>(bytes_.size()) - pos_)
        return Fail(static_cast<int32_t>(bytes_.size()), EndsEarly);
    pos_ += static_cast<int32_t>(length);
    return true;
}

inline int32_t MarshalWalker::Keep(char type, int32_t start, uint16_t depth)
{
    if (static_cast<int>(depth) > options_.keepDepth)
        return -1;
    if (out_.nodes.size() >= options_.maxNodes) {
        out_.nodesDropped = true;
        return -1;
    }
    MarshalNode node;
    node.start = start;
    node.depth = depth;
    node.type = type;
    out_.nodes.push_back(node);
    return static_cast<int32_t>(out_.nodes.size() - 1);
}

inline void MarshalWalker::Complete(int32_t node, int32_t symbol)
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

inline bool MarshalWalker::WantsSymbol(const Frame& frame)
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

bool MarshalWalker::StartValue(uint16_t depth, bool wantSymbol, Finished& leaf, bool& pushed)
{
    pushed = false;
    if (depth > MaxMarshalDepth)
        return Fail(pos_, "values nested too deeply");
    if (pos_ >= static_cast<int32_t>(bytes_.size()))
        return Fail(pos_, EndsEarly);
    const int32_t start = pos_;
    const char type = static_cast<char>(bytes_[static_cast<size_t>(pos_)]);
    // where a name belongs only a symbol will do, or an 'I' around one: refused at its type byte
    if (wantSymbol && type != ':' && type != ';' && type != 'I')
        return Fail(start, "a symbol was expected");
    if (wantSymbol && type == 'I' && (pos_ + 1 >= static_cast<int32_t>(bytes_.size()) || bytes_[static_cast<size_t>(pos_) + 1] != ':'))
        return Fail(pos_ + 1 < static_cast<int32_t>(bytes_.size()) ? pos_ + 1 : static_cast<int32_t>(bytes_.size()),
                    pos_ + 1 < static_cast<int32_t>(bytes_.size()) ? "a symbol was expected" : EndsEarly);
    ++pos_;
    int64_t n = 0;
    auto push = [&](int32_t node, int64_t remaining, bool header) {
        stack_.push_back(Frame{node, start, remaining, -1, depth, type, header});
        pushed = true;
        return true;
    };
    int32_t node = -1;
    switch (type) {
    case '0':
    case 'T':
    case 'F':
        node = Keep(type, start, depth);
        break;
    case 'i':
        node = Keep(type, start, depth);
        if (!ReadLong(n))
            return false;
        break;
    case 'l': {
        node = Keep(type, start, depth);
        Register(node);
        // a sign byte, then the length in 16-bit words
        if (!Skip(1) || !ReadLength(n) || !Skip(n * 2))
            return false;
        break;
    }
    case '"':
    case 'f':
    case 'c':
    case 'm':
    case 'M':
    case '/': {
        node = Keep(type, start, depth);
        Register(node);
        if (!ReadLength(n) || !Skip(n) || (type == '/' && !Skip(1)))
            return false;
        break;
    }
    case ':': {
        node = Keep(type, start, depth);
        if (!ReadLength(n))
            return false;
        const int32_t text = pos_;
        if (!Skip(n))
            return false;
        leaf.symbol = static_cast<int32_t>(out_.symbols_.size());
        out_.symbols_.emplace_back(text, static_cast<int32_t>(n));
        break;
    }
    case ';': {
        node = Keep(type, start, depth);
        if (!ReadIndex(n, out_.symbols_.size() - symbolBase_, "a symbol link to no symbol"))
            return false;
        leaf.symbol = static_cast<int32_t>(symbolBase_ + static_cast<size_t>(n));
        break;
    }
    case '@': {
        node = Keep(type, start, depth);
        if (!ReadIndex(n, objects_.size(), "an object link to no object"))
            return false;
        if (node >= 0)
            out_.nodes[static_cast<size_t>(node)].link = objects_[static_cast<size_t>(n)];
        break;
    }
    case '[':
    case '{':
    case '}': {
        node = Keep(type, start, depth);
        Register(node);
        if (!ReadCount(n))
            return false;
        return push(node, type == '[' ? n : 2 * n + (type == '}' ? 1 : 0), false);
    }
    case 'o':
    case 'S':
    case 'U':
    case 'd':
        node = Keep(type, start, depth);
        Register(node);
        return push(node, 0, true);
    case 'u':
    case 'C':
    case 'e':
    case 'I':
        // 'u' registers itself too, but only once its data is read: that comes to the same
        // place in the table, as nothing is registered in between
        node = Keep(type, start, depth);
        if (type == 'u')
            Register(node);
        return push(node, 0, true);
    default: {
        char reason[40];
        std::snprintf(reason, sizeof reason, "an unknown type byte 0x%02X", static_cast<unsigned>(bytes_[static_cast<size_t>(start)]));
        reasonText_ = reason;
        return Fail(start, reasonText_.c_str());
    }
    }
    leaf.type = type;
    Complete(node, leaf.symbol);
    return true;
}

inline bool MarshalWalker::Accept(Frame& frame, const Finished& child)
{
    const bool wantedSymbol = WantsSymbol(frame);
    if (wantedSymbol && child.symbol < 0)
        return Fail(pos_, "a symbol was expected");
    if (!frame.header) {
        --frame.remaining;
        return true;
    }
    frame.header = false;
    int64_t n = 0;
    switch (frame.type) {
    case 'o':
    case 'S': {
        frame.symbol = child.symbol;
        if (!ReadCount(n))
            return false;
        frame.remaining = 2 * n;
        return true;
    }
    case 'u': {
        frame.symbol = child.symbol;
        return ReadLength(n) && Skip(n);
    }
    case 'U':
    case 'd':
    case 'C':
    case 'e':
        frame.symbol = child.symbol;
        frame.remaining = 1;
        return true;
    case 'I': {
        frame.symbol = child.symbol; // an 'I' around a symbol still names it
        if (!ReadCount(n))
            return false;
        frame.remaining = 2 * n;
        return true;
    }
    default:
        return true;
    }
}

Finished MarshalWalker::Finish(const Frame& frame)
{
    Finished done;
    done.type = frame.type;
    // an 'I' around a symbol passes it on as a name, but names nothing itself; an object's
    // symbol is its class, never a name
    if (frame.type == 'I') {
        done.symbol = frame.symbol;
        Complete(frame.node, -1);
    } else {
        Complete(frame.node, frame.symbol);
    }
    return done;
}

bool MarshalWalker::WalkDump(int32_t& pos, int32_t& root)
{
    pos_ = pos;
    stack_.clear();
    objects_.clear();
    symbolBase_ = out_.symbols_.size();
    root = options_.keepDepth >= 0 && out_.nodes.size() < options_.maxNodes ? static_cast<int32_t>(out_.nodes.size()) : -1;
    uint16_t depth = 0;
    for (;;) {
        Finished finished;
        bool pushed = false;
        const bool wantSymbol = !stack_.empty() && WantsSymbol(stack_.back());
        if (!StartValue(depth, wantSymbol, finished, pushed))
            return false;
        if (!pushed) {
            if (stack_.empty())
                break;
            if (!Accept(stack_.back(), finished))
                return false;
        }
        // close every container that needs nothing more
        bool done = false;
        while (!stack_.empty() && !NeedsChild(stack_.back())) {
            const Finished closed = Finish(stack_.back());
            stack_.pop_back();
            if (stack_.empty()) {
                done = true;
                break;
            }
            if (!Accept(stack_.back(), closed))
                return false;
        }
        if (done)
            break;
        depth = static_cast<uint16_t>(stack_.back().depth + 1);
    }
    pos = pos_;
    return true;
}

namespace {

bool HasHeader(std::span<const uint8_t> bytes, int32_t pos)
{
    return bytes.size() - static_cast<size_t>(pos) >= 2 && bytes[static_cast<size_t>(pos)] == 0x04 &&
           bytes[static_cast<size_t>(pos) + 1] == 0x08;
}

} // namespace

namespace {

// Walks the dump at pos into out and moves pos behind it; false (damage noted) when it breaks.
bool WalkOneDump(MarshalWalker& walker, MarshalStructure& out, std::span<const uint8_t> bytes, int32_t& pos)
{
    const int dump = static_cast<int>(out.dumps.size());
    if (!HasHeader(bytes, pos)) {
        out.damage = MarshalDamage{dump, pos, "no Marshal 4.8 dump starts here"};
        return false;
    }
    const int32_t start = pos;
    pos += 2;
    int32_t root = -1;
    if (!walker.WalkDump(pos, root)) {
        out.damage = MarshalDamage{dump, walker.fault.offset, walker.fault.reason};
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

MarshalStructure ReadMarshalStream(std::span<const uint8_t> bytes, const MarshalReadOptions& options)
{
    MarshalStructure out;
    MarshalWalker walker(bytes, options, out);
    int32_t pos = 0;
    const auto size = static_cast<int32_t>(bytes.size());
    while (pos < size && WalkOneDump(walker, out, bytes, pos)) {
    }
    return out;
}

MarshalStructure ReadMarshalDump(std::span<const uint8_t> bytes, int32_t start, const MarshalReadOptions& options)
{
    MarshalStructure out;
    if (start < 0 || static_cast<size_t>(start) > bytes.size()) {
        out.damage = MarshalDamage{0, start, "the dump lies outside the image"};
        return out;
    }
    MarshalWalker walker(bytes, options, out);
    int32_t pos = start;
    WalkOneDump(walker, out, bytes, pos);
    return out;
}

std::optional<MarshalDamage> CheckMarshalDump(std::span<const uint8_t> bytes, int32_t start, int32_t end)
{
    if (start < 0 || end < start || static_cast<size_t>(end) > bytes.size())
        return MarshalDamage{0, start, "the dump lies outside the image"};
    const std::span<const uint8_t> dump = bytes.first(static_cast<size_t>(end));
    if (!HasHeader(dump, start))
        return MarshalDamage{0, start, "no Marshal 4.8 dump starts here"};
    MarshalStructure out;
    MarshalReadOptions options;
    options.keepDepth = -1;
    MarshalWalker walker(dump, options, out);
    int32_t pos = start + 2;
    int32_t root = -1;
    if (!walker.WalkDump(pos, root))
        return MarshalDamage{0, walker.fault.offset, walker.fault.reason};
    if (pos != end)
        return MarshalDamage{0, pos, "the dump ends before its old end"};
    return std::nullopt;
}

} // namespace quarlo
