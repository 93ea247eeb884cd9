#include "MarshalReader.h"
#include "MiniSave.h"
#include "Oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace quarlo;
using namespace quarlo::test;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes fromHex(const std::string& hex)
{
    Bytes bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

Bytes repeat(const std::string& piece, int times, const std::string& tail)
{
    Bytes bytes{0x04, 0x08};
    for (int i = 0; i < times; ++i)
        bytes.insert(bytes.end(), piece.begin(), piece.end());
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

} // namespace

// Every type the format has, as Ruby's own Marshal.dump wrote it (tools/fixtures/
// make_marshal_values.rb): each node's type, extent, depth and name in pre-order.
TEST(MarshalReader, FindsWhatRubyWrote)
{
    const Bytes bytes = readFile(fixturePath("marshal_values.bin"));
    const nlohmann::json expected = groundTruth("marshal_values.bin");
    const MarshalStructure s = readMarshalStream(bytes);
    ASSERT_FALSE(s.damage) << s.damage->reason << " at " << s.damage->offset;
    ASSERT_EQ(s.dumps.size(), expected["dumps"].size());
    for (size_t d = 0; d < s.dumps.size(); ++d) {
        const nlohmann::json& dump = expected["dumps"][d];
        SCOPED_TRACE(dump["name"].get<std::string>());
        EXPECT_EQ(s.dumps[d].start, dump["offset"].get<int32_t>());
        EXPECT_EQ(s.dumps[d].end, dump["offset"].get<int32_t>() + dump["length"].get<int32_t>());
        const int32_t first = s.dumps[d].root;
        const int32_t last = d + 1 < s.dumps.size() ? s.dumps[d + 1].root : static_cast<int32_t>(s.nodes.size());
        ASSERT_EQ(static_cast<size_t>(last - first), dump["nodes"].size());
        for (int32_t k = first; k < last; ++k) {
            const MarshalNode& node = s.nodes[static_cast<size_t>(k)];
            const nlohmann::json& want = dump["nodes"][static_cast<size_t>(k - first)];
            SCOPED_TRACE("node " + std::to_string(k - first));
            EXPECT_TRUE(node.complete);
            EXPECT_EQ(std::string(1, node.type), want[0].get<std::string>());
            EXPECT_EQ(node.start, want[1].get<int32_t>());
            EXPECT_EQ(node.end, want[2].get<int32_t>());
            EXPECT_EQ(node.depth, want[3].get<int>());
            EXPECT_EQ(std::string(s.nameOf(k)), want[4].is_null() ? std::string() : want[4].get<std::string>());
        }
    }
}

TEST(MarshalReader, BrokenImagesSayWhere)
{
    const nlohmann::json expected = groundTruth("marshal_values.bin");
    for (const nlohmann::json& broken : expected["broken"]) {
        SCOPED_TRACE(broken["name"].get<std::string>());
        const MarshalStructure s = readMarshalStream(fromHex(broken["hex"].get<std::string>()));
        ASSERT_TRUE(s.damage);
        EXPECT_EQ(s.damage->offset, broken["error_offset"].get<int32_t>()) << s.damage->reason;
        EXPECT_EQ(s.damage->dump, 0);
    }

    struct Case {
        const char* name;
        Bytes bytes;
        int dump;
        int32_t offset;
        std::string reason;
    };
    const Bytes whole{0x04, 0x08, '[', 0x06, 'T'};
    auto then = [&](const Bytes& tail) {
        Bytes b = whole;
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    const Case cases[] = {
        {"trailing garbage", then({'x', 'y'}), 1, 5, "no Marshal 4.8 dump starts here"},
        {"a second dump cut short", then({0x04, 0x08, '"', 0x0A, 'a'}), 1, 10, "the data ends early"},
        {"an absurd count", Bytes{0x04, 0x08, '[', 0x04, 0xFF, 0xFF, 0xFF, 0x3F, '0'}, 0, 9, "the data ends early"},
        {"a number where a class name belongs", Bytes{0x04, 0x08, 'o', 'i', 0x06, 0x00}, 0, 3, "a symbol was expected"},
        {"5000 nested arrays read", repeat("[\x06", 5000, "0"), -1, 0, ""},
        {"5001 nested arrays stop the walk", repeat("[\x06", 5001, "0"), 0, 2 + 2 * 5001,
         "values nested deeper than the 5000 levels Quarlo reads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MarshalStructure s = readMarshalStream(c.bytes);
        if (c.dump < 0) {
            EXPECT_FALSE(s.damage);
            continue;
        }
        ASSERT_TRUE(s.damage);
        EXPECT_EQ(s.damage->dump, c.dump);
        EXPECT_EQ(s.damage->offset, c.offset);
        EXPECT_EQ(s.damage->reason, c.reason);
        EXPECT_EQ(s.damage->tooDeep, std::string_view(c.name).starts_with("5001"));
        EXPECT_EQ(s.dumps.size(), static_cast<size_t>(c.dump)) << "the whole dumps before it are kept";
    }
}

// A save cut anywhere: the walk stops at the cut and keeps what was whole before it. Run
// under the sanitizers, this also shows that no cut makes it read outside the image.
TEST(MarshalReader, EveryCutOfASaveIsFound)
{
    const Bytes full = readFile(fixturePath("xp_basic.rxdata"));
    const MarshalStructure whole = readMarshalStream(full);
    ASSERT_FALSE(whole.damage);
    for (size_t cut = 0; cut < full.size(); cut += 13) {
        const Bytes bytes(full.begin(), full.begin() + static_cast<ptrdiff_t>(cut));
        const MarshalStructure s = readMarshalStream(bytes);
        size_t wholeDumps = 0;
        while (wholeDumps < whole.dumps.size() && whole.dumps[wholeDumps].end <= static_cast<int32_t>(cut))
            ++wholeDumps;
        EXPECT_EQ(s.dumps.size(), wholeDumps) << "cut at " << cut;
        const bool atBoundary = wholeDumps > 0 ? whole.dumps[wholeDumps - 1].end == static_cast<int32_t>(cut) : cut == 0;
        EXPECT_EQ(s.damage.has_value(), !atBoundary) << "cut at " << cut;
        if (s.damage) {
            EXPECT_LE(s.damage->offset, static_cast<int32_t>(cut));
        }
        for (const MarshalNode& node : s.nodes)
            EXPECT_TRUE(!node.complete || node.end <= static_cast<int32_t>(cut));
    }
}

TEST(MarshalReader, ObjectsAndTheirFields)
{
    const ByteBuilder save = makeMiniSave();
    MarshalReadOptions options;
    options.keepDepth = 3;
    const MarshalStructure s = readMarshalStream(save.data, options);
    ASSERT_FALSE(s.damage);
    ASSERT_EQ(s.dumps.size(), 6u);
    const int32_t party = s.dumps[4].root;
    EXPECT_EQ(s.nameOf(party), "Game_Party");
    const std::optional<int32_t> gold = s.ivar(party, "@gold");
    ASSERT_TRUE(gold);
    EXPECT_EQ(s.nodes[static_cast<size_t>(*gold)].start + 1, save.at("PosGold"));
    EXPECT_FALSE(s.ivar(party, "@GOLD")) << "names match exactly";
    EXPECT_FALSE(s.ivar(party, "@steps"));
    EXPECT_EQ(s.children(party).size(), 1u + 2u * 4u) << "the class, then four names and values";

    // the kept depth: the actor's fields are there, the elements of its arrays are not
    const int32_t actors = s.dumps[3].root;
    const std::optional<int32_t> data = s.ivar(actors, "@data");
    ASSERT_TRUE(data);
    const std::vector<int32_t> elements = s.children(*data);
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(s.nameOf(elements[1]), "Game_Actor");
    const std::optional<int32_t> skills = s.ivar(elements[1], "@skills");
    ASSERT_TRUE(skills);
    EXPECT_TRUE(s.children(*skills).empty());
}

// What a walk keeps must not change what it decides: a walk that keeps nothing, one that keeps
// a few levels and one that keeps only what a keep rule asks for find the same dumps and the
// same damage, at the same offset for the same reason, as the walk that keeps every node.
TEST(MarshalReader, SteppedOverValuesAreCheckedAlike)
{
    using namespace std::string_literals; // the bytes below hold zeros
    std::vector<std::pair<std::string, Bytes>> inputs;
    inputs.emplace_back("marshal_values.bin", readFile(fixturePath("marshal_values.bin")));
    // kept in a local: a range-for over a member of the returned temporary reads freed memory
    const nlohmann::json truth = groundTruth("marshal_values.bin");
    for (const nlohmann::json& broken : truth["broken"])
        inputs.emplace_back(broken["name"].get<std::string>(), fromHex(broken["hex"].get<std::string>()));
    inputs.emplace_back("1001 nested arrays", repeat("[\x06", 1001, "0"));
    // Self switches: a hash keyed by short arrays of small values, which the walk steps over in
    // one go. Faults inside such an array, values it leaves to the long way, and links that
    // count the arrays and strings before them must come out as the full walk finds them.
    const std::string key = "[\x08i\x06i\x07\"\x06" "A";
    const std::string selfSwitches = "\x04\x08[\x07{\x08" + key + "T" + key + "F" + key + "T";
    for (const auto& [what, tail] : std::vector<std::pair<std::string, std::string>>{
             {"whole", "@\x0C"},                       // the last key's string: object 7
             {"a link one past the objects", "@\x0D"}, // object 8 does not exist
             {"a long Fixnum in a key", "[\x07i\x01\xC8i\x06"},
             {"a link in a key", "[\x06@\x07"},
             {"a string past the end", "[\x06\"\x7F"},
             {"an unknown type in a key", "[\x07i\x06\xFF"},
             {"a key cut short", "[\x08i\x06"},
             {"an empty key", "[\x00"}}) {
        inputs.emplace_back("self switches, " + what, Bytes(selfSwitches.begin(), selfSwitches.end()));
        inputs.back().second.insert(inputs.back().second.end(), tail.begin(), tail.end());
    }
    inputs.emplace_back("1000 nested objects", repeat("o:\x06" "A\x06:\x06" "a", 1000, "0"));
    // Event commands: objects of a class named before, whose fields are small values and a
    // sound object among the parameters, stepped over whole. The first command names every
    // symbol (0-7) and makes objects 0-4; each case is the second command and a third element.
    const std::string firstCommand = "o:\x16RPG::EventCommand\x08:\x0A@codei\x01\xFA:\x0C@indenti\x00:\x10@parameters[\x06"
                                     "o:\x13RPG::AudioFile\x08:\x0A@name\"\x0A" "Door1:\x0C@volumei\x55:\x0B@pitchi\x69"s;
    const std::string sound = "o;\x09\x08;\x0A\"\x0A" "Door1;\x0Bi\x55;\x0Ci\x69"s;
    const std::string command = "o;\x00\x08;\x06i\x01\xFA;\x07i\x00;\x08[\x06"s + sound; // objects 5-8
    for (const auto& [what, tail] : std::vector<std::pair<std::string, std::string>>{
             {"whole", command + "@\x0D"},                      // the second sound's name
             {"a link one past the objects", command + "@\x0E"}, // object 9 does not exist
             {"one field", "o;\x00\x06;\x06i\x06" "0"s},
             {"a count in two bytes", "o;\x00\x01\x01;\x06i\x02\x01\x02@\x0A"s},
             {"a class link past the symbols", "o;\x0D\x06;\x06i\x06" "0"s},
             {"a name that is no symbol", "o;\x00\x06i\x06i\x06" "0"s},
             {"a name link past the symbols", "o;\x00\x06;\x0Di\x06" "0"s},
             {"a negative count", "o;\x00\xFA" "0"s},
             {"a field cut short", "o;\x00\x08;\x06i\x06"s},
             {"a count past the end", "o;\x00\x7F;\x06i\x06" "0"s},
             {"a bad byte in the sound", "o;\x00\x06;\x08[\x06o;\x09\x06;\x0A\xFF" "0"s},
             {"a sound cut short", "o;\x00\x06;\x08[\x06o;\x09\x08;\x0A\"\x0A" "Do"s},
             {"a link among the parameters", "o;\x00\x06;\x08[\x07i\x06@\x07@\x0B"s},
             {"a symbol named among the fields", "o;\x00\x06:\x0D@message\"\x06" "A;\x0D"s},
             {"a long string", "o;\x00\x06;\x08[\x06\"\x01\x80"s + std::string(128, 'x') + "@\x0B"},
             {"a negative string length", "o;\x00\x06;\x08[\x06\"\xFA" "0"s}}) {
        const std::string list = "\x04\x08[\x08" + firstCommand + tail;
        inputs.emplace_back("event commands, " + what, Bytes(list.begin(), list.end()));
    }
    // as deep as the walk reads, and one level deeper: the second sound's fields at 5000, 5001
    for (const int arrays : {4996, 4997})
        inputs.emplace_back(std::to_string(arrays) + " nested arrays around event commands",
                            repeat("[\x06", arrays, "[\x07" + firstCommand + command));
    for (const char* name : {"xp_decoy.rxdata", "vx_edge.rvdata"}) {
        const Bytes save = readFile(fixturePath(name));
        for (size_t cut = 0; cut < save.size(); cut += 97)
            inputs.emplace_back(std::string(name) + " cut at " + std::to_string(cut), Bytes(save.begin(), save.begin() + static_cast<ptrdiff_t>(cut)));
        // one byte made into each kind of fault in turn: unknown types, counts, links
        for (size_t at = 0; at < save.size(); at += 41) {
            for (const uint8_t b : {uint8_t{0xFF}, uint8_t{'@'}, uint8_t{';'}, uint8_t{0x7F}, uint8_t{0xFB}}) {
                Bytes bent = save;
                bent[at] = b;
                inputs.emplace_back(std::string(name) + " byte " + std::to_string(at) + " = " + std::to_string(b), std::move(bent));
            }
        }
    }

    const auto damageOf = [&](const std::string& name) {
        const auto input = std::find_if(inputs.begin(), inputs.end(), [&](const auto& i) { return i.first == name; });
        return readMarshalStream(input->second).damage.has_value();
    };
    EXPECT_FALSE(damageOf("self switches, whole"));
    EXPECT_TRUE(damageOf("self switches, a link one past the objects"));
    for (const char* whole : {"event commands, whole", "event commands, a count in two bytes", "event commands, a link among the parameters",
                              "event commands, a symbol named among the fields", "event commands, a long string", "event commands, one field",
                              "4996 nested arrays around event commands"})
        EXPECT_FALSE(damageOf(whole)) << whole;
    EXPECT_TRUE(damageOf("event commands, a link one past the objects"));
    EXPECT_TRUE(damageOf("4997 nested arrays around event commands"));

    MarshalReadOptions nothing;
    nothing.keepDepth = -1;
    MarshalReadOptions shallow;
    shallow.keepDepth = 1;
    MarshalReadOptions ruled;
    ruled.keepChildren = [](const MarshalStructure& s, const MarshalKeepQuery& q) {
        const MarshalNode& node = s.nodes[static_cast<size_t>(q.node)];
        return node.depth == 0 ? q.nodeClass == "Game_Party" : node.type == '{';
    };
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        const MarshalStructure full = readMarshalStream(bytes);
        for (const MarshalReadOptions* options : {&nothing, &shallow, &ruled}) {
            const MarshalStructure s = readMarshalStream(bytes, *options);
            ASSERT_EQ(s.dumps.size(), full.dumps.size());
            for (size_t d = 0; d < s.dumps.size(); ++d)
                EXPECT_EQ(s.dumps[d].end, full.dumps[d].end);
            ASSERT_EQ(s.damage.has_value(), full.damage.has_value());
            if (full.damage) {
                EXPECT_EQ(s.damage->offset, full.damage->offset);
                EXPECT_EQ(s.damage->reason, full.damage->reason);
            }
            // the symbols, the class names and the links it saw on the way are the same too
            EXPECT_EQ(s.symbolCount(), full.symbolCount());
            EXPECT_EQ(s.badClassNames(), full.badClassNames());
            EXPECT_EQ(s.lowestLink, full.lowestLink);
        }
        // values walked from inside a dump, as a path or a hash's lookup walks them: the first
        // dump's root as one value, and an array's elements each as a value of its own
        if (bytes.size() < 3 || bytes[0] != 0x04 || bytes[1] != 0x08)
            continue;
        std::vector<std::pair<MarshalPlace, int64_t>> runs = {{MarshalPlace{2, 0, 0}, 1}};
        if (bytes[2] == '[' && bytes.size() > 3 && (bytes[3] == 0 || (bytes[3] > 5 && bytes[3] < 0x80)))
            runs.push_back({MarshalPlace{4, 0, 1}, bytes[3] == 0 ? 0 : bytes[3] - 5});
        MarshalReadOptions kept;
        kept.placeValues = true;
        MarshalReadOptions stepped = kept;
        stepped.keepDepth = -1;
        for (const auto& [place, count] : runs) {
            const MarshalStructure a = readMarshalValues(bytes, MarshalStructure{}, place, count, kept);
            const MarshalStructure b = readMarshalValues(bytes, MarshalStructure{}, place, count, stepped);
            ASSERT_EQ(b.damage.has_value(), a.damage.has_value()) << count;
            if (a.damage) {
                EXPECT_EQ(b.damage->offset, a.damage->offset);
                EXPECT_EQ(b.damage->reason, a.damage->reason);
            }
            ASSERT_EQ(b.places.size(), a.places.size());
            for (size_t k = 0; k < a.places.size(); ++k) {
                EXPECT_EQ(b.places[k].pos, a.places[k].pos) << k;
                EXPECT_EQ(b.places[k].symbols, a.places[k].symbols) << k;
                EXPECT_EQ(b.places[k].objects, a.places[k].objects) << k;
            }
            EXPECT_EQ(b.reached.pos, a.reached.pos);
            EXPECT_EQ(b.reached.objects, a.reached.objects);
            EXPECT_EQ(b.symbolCount(), a.symbolCount());
            EXPECT_EQ(b.badClassNames(), a.badClassNames());
        }
    }
}

// A keep rule keeps the containers it is asked about and steps over the rest; what it keeps
// still reads as the full walk reads it.
TEST(MarshalReader, KeepRuleKeepsOnlyWhatItAsksFor)
{
    const ByteBuilder save = makeMiniSave();
    MarshalReadOptions options;
    std::vector<std::string> asked;
    options.keepChildren = [&](const MarshalStructure& s, const MarshalKeepQuery& q) {
        asked.push_back(std::string(q.nodeClass) + "<" + std::string(q.parentClass));
        return s.nodes[static_cast<size_t>(q.node)].depth == 0 && q.nodeClass == "Game_Party";
    };
    const MarshalStructure s = readMarshalStream(save.data, options);
    ASSERT_FALSE(s.damage);
    ASSERT_EQ(s.dumps.size(), 6u);
    const int32_t party = s.dumps[4].root;
    EXPECT_EQ(s.nameOf(party), "Game_Party");
    const std::optional<int32_t> gold = s.ivar(party, "@gold");
    ASSERT_TRUE(gold);
    EXPECT_EQ(s.nodes[static_cast<size_t>(*gold)].start + 1, save.at("PosGold"));
    const std::optional<int32_t> items = s.ivar(party, "@items");
    ASSERT_TRUE(items);
    EXPECT_FALSE(s.nodes[static_cast<size_t>(*items)].childrenKept);
    EXPECT_EQ(s.nodes[static_cast<size_t>(*items)].end, save.at("PosItemsEnd")) << "a stepped-over hash keeps its extent";

    // every other root is one node whose fields were stepped over, its class still named
    const int32_t actors = s.dumps[3].root;
    EXPECT_EQ(s.nameOf(actors), "Game_Actors");
    EXPECT_FALSE(s.nodes[static_cast<size_t>(actors)].childrenKept);
    EXPECT_TRUE(s.children(actors).empty());
    EXPECT_EQ(s.nodes.size(), 1u + 1u + 1u + 1u + (1u + 1u + 2u * 4u) + 1u) << "six roots and the party's fields";
    // asked once for each kept container: the roots, then the party's three hashes
    EXPECT_EQ(asked, (std::vector<std::string>{"<", "Game_System<", "Game_Switches<", "Game_Actors<", "Game_Party<",
                                               "<Game_Party", "<Game_Party", "<Game_Party", "Game_Map<"}));
}
