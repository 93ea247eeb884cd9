// The input as a stream of Marshal dumps. The walk must never crash or hang, what it keeps
// must lie inside the input and nest properly, a shallow walk, one that keeps nothing and one
// that keeps only what a keep rule asks for must find the same dumps and damage as a full one,
// and every dump it found complete must check as whole on its own.

#include "MarshalReader.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

using namespace quarlo;

namespace {

// Trapping raises a signal in any build, so the fuzzer keeps the input as a crash; an assert would
// vanish under NDEBUG. The number printed is a node index, a byte offset or a count, depending on
// the caller.
[[noreturn]] void fail(const char* what, int64_t where)
{
    std::fprintf(stderr, "fuzz_marshal: %s (%lld)\n", what, static_cast<long long>(where));
    __builtin_trap();
}

// Kept texts must be views into the input itself. An empty text passes wherever it points, since
// an empty view may hold a null pointer.
bool inside(std::span<const uint8_t> bytes, std::string_view text)
{
    const auto* begin = reinterpret_cast<const char*>(bytes.data());
    return text.empty() || (text.data() >= begin && text.data() + text.size() <= begin + bytes.size());
}

void checkStructure(std::span<const uint8_t> bytes, const MarshalStructure& s, int keepDepth)
{
    const auto size = static_cast<int64_t>(bytes.size());
    const auto count = static_cast<int32_t>(s.nodes.size());
    for (int32_t k = 0; k < count; ++k) {
        const MarshalNode& node = s.nodes[static_cast<size_t>(k)];
        if (node.start < 0 || node.start >= size)
            fail("a node starts outside the input", k);
        // end is exclusive, so a node may end exactly at size. For a node that is not complete,
        // end is left unchecked.
        if (node.complete && (node.end <= node.start || node.end > size))
            fail("a complete node ends outside the input", k);
        // next is the index just past the node's subtree: k + 1 for a leaf, count for the last
        // subtree. A value of k or less would keep a loop that steps by next from advancing.
        if (node.next <= k || node.next > count)
            fail("a node's subtree runs outside the nodes", k);
        if (node.depth > keepDepth)
            fail("a node deeper than asked for was kept", k);
        // Links only point backwards; a negative link passes.
        if (node.link >= k)
            fail("a link names a node not yet read", k);
        if (!inside(bytes, s.symbolText(node.symbol)) || !inside(bytes, s.nameOf(k)))
            fail("a symbol's text lies outside the input", k);
        for (const int32_t child : s.children(k)) {
            const MarshalNode& c = s.nodes[static_cast<size_t>(child)];
            if (c.depth != node.depth + 1 || c.start <= node.start)
                fail("a child does not follow its parent", child);
            // The last child may end where its parent does, so only a larger end fails.
            if (node.complete && (!c.complete || c.end > node.end))
                fail("a child of a complete node runs past it", child);
        }
        // The result is dropped: the lookup runs on every kept object, complete or not, only to
        // exercise its reads.
        if (node.type == 'o')
            (void)s.ivar(k, "@data");
    }

    // Where the next dump has to start. Beginning at 0 and moving to each dump's end rules out
    // gaps and overlaps.
    int32_t expected = 0;
    for (const MarshalDump& dump : s.dumps) {
        if (dump.start != expected || dump.end <= dump.start || dump.end > size)
            fail("the dumps do not follow each other", dump.start);
        // A negative root is accepted, as a walk may keep no node of a dump. Otherwise the root
        // follows the two Marshal version bytes: a dump at 100 has its root at 102.
        if (dump.root >= count || (dump.root >= 0 && s.nodes[static_cast<size_t>(dump.root)].start != dump.start + 2))
            fail("a dump's root is not where the dump starts", dump.start);
        if (const auto fault = checkMarshalDump(bytes, dump.start, dump.end))
            fail(("a complete dump does not check: " + fault->reason).c_str(), fault->offset);
        expected = dump.end;
    }
    // Damage has to lie at or behind the last whole dump and carry that dump's index: after two
    // whole dumps, damage->dump is 2. Without damage the dumps must reach the end, which an empty
    // input meets with none.
    if (s.damage) {
        if (s.damage->offset < expected || s.damage->offset > size || s.damage->reason.empty() ||
            s.damage->dump != static_cast<int>(s.dumps.size()))
            fail("the damage is not behind the whole dumps", s.damage->offset);
    } else if (expected != size) {
        fail("the whole dumps do not cover the input", expected);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    const MarshalStructure full = readMarshalStream(bytes);
    checkStructure(bytes, full, MaxMarshalDepth + 1);

    MarshalReadOptions shallowOptions;
    shallowOptions.keepDepth = 3;
    const MarshalStructure shallow = readMarshalStream(bytes, shallowOptions);
    checkStructure(bytes, shallow, 3);

    MarshalReadOptions nothingOptions;
    nothingOptions.keepDepth = -1;
    // This result skips checkStructure; only its dumps and damage are compared below.
    const MarshalStructure nothing = readMarshalStream(bytes, nothingOptions);

    // objects and the first array inside them keep their children; the rest is stepped over
    MarshalReadOptions ruleOptions;
    ruleOptions.keepChildren = [](const MarshalStructure& s, const MarshalKeepQuery& q) {
        const MarshalNode& node = s.nodes[static_cast<size_t>(q.node)];
        // The length test splits arrays by class name: a parentClass of "Game_Party" (10 letters)
        // passes, "A" (1) does not, and an empty one passes.
        return node.type == 'o' || (node.type == '[' && q.previous >= 0 && q.parentClass.size() % 2 == 0);
    };
    ruleOptions.watchClasses = {"Game_Party", "A"};
    ruleOptions.watchDepth = 2;
    const MarshalStructure ruled = readMarshalStream(bytes, ruleOptions);
    checkStructure(bytes, ruled, MaxMarshalDepth + 1);

    // keeping fewer nodes must not change what the walk decides
    for (const MarshalStructure* other : {&shallow, &nothing, &ruled}) {
        // Equal counts are settled first, so the loop below can index both lists with d.
        if (other->dumps.size() != full.dumps.size())
            fail("a walk that keeps less finds other dumps", static_cast<int64_t>(other->dumps.size()));
        for (size_t d = 0; d < full.dumps.size(); ++d) {
            if (other->dumps[d].start != full.dumps[d].start || other->dumps[d].end != full.dumps[d].end)
                fail("a walk that keeps less finds other dumps", full.dumps[d].start);
        }
        // The has_value comparison comes first, so other->damage is set wherever it is
        // dereferenced.
        if (other->damage.has_value() != full.damage.has_value() ||
            (full.damage && (other->damage->offset != full.damage->offset || other->damage->reason != full.damage->reason)))
            fail("a walk that keeps less finds other damage", full.damage ? full.damage->offset : -1);
    }
    // every object of a watched class within the watched depth is seen, kept or not
    for (size_t w = 0; w < ruleOptions.watchClasses.size(); ++w) {
        // -1 means no match yet. The first match sets it to 0 or more, which also ends the node
        // loop.
        int first = -1;
        for (size_t k = 0; k < full.nodes.size() && first < 0; ++k) {
            const MarshalNode& node = full.nodes[k];
            if (node.type == 'o' && node.depth <= ruleOptions.watchDepth && node.complete &&
                full.nameOf(static_cast<int32_t>(k)) == ruleOptions.watchClasses[w]) {
                first = 0;
                // Counts the dumps that end at or before the node. With dumps 0 to 50 and 50 to
                // 90, a node at 52 gives 1; a node behind all whole dumps gives their count.
                while (static_cast<size_t>(first) < full.dumps.size() && full.dumps[static_cast<size_t>(first)].end <= node.start)
                    ++first;
            }
        }
        // Seeing the class in an earlier dump is accepted; only a later one or none fails.
        if (first >= 0 && (ruled.watchedDump[w] < 0 || ruled.watchedDump[w] > first))
            fail("a watched object was not seen", first);
    }
    return 0;
}
