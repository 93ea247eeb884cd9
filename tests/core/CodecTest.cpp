#include "MiniSave.h"
#include "QuarloError.h"
#include "SaveDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quarlo;
using namespace quarlo::test;

namespace {

using Bytes = std::vector<uint8_t>;

// An open save whose bytes at `at` are replaced by `patch`, recording what the codec reports.
struct OpenSave {
    explicit OpenSave(const MiniSaveOptions& options = {}) : builder(MakeMiniSave(options))
    {
        path = dir.file("game.rxdata");
        WriteFile(path, builder.data);
        const std::string error = doc.Open(path);
        EXPECT_EQ(error, "");
        doc.SetErrorHandler([this](const std::string& message, bool closed) {
            messages.push_back(message);
            closedByError = closed;
        });
    }
    Bytes bytesAt(int32_t pos, size_t n) const
    {
        auto span = doc.Image().bytes().subspan(static_cast<size_t>(pos), n);
        return {span.begin(), span.end()};
    }
    void poke(int32_t pos, const Bytes& patch)
    {
        doc.Image().setCursor(pos);
        doc.Image().write(patch);
    }

    TempDir dir;
    std::filesystem::path path;
    ByteBuilder builder;
    SaveDocument doc;
    std::vector<std::string> messages;
    bool closedByError = false;
};

} // namespace

TEST(Codec, ReadFixnumDecodesEveryForm)
{
    struct Case {
        const char* name;
        Bytes body;
        int64_t value;
        int32_t consumed;
    };
    const Case cases[] = {
        {"zero", {0x00}, 0, 1},
        {"short form largest", {0x7F}, 122, 1},
        {"short form 100", {0x69}, 100, 1},
        {"one byte", {0x01, 0xC8}, 200, 2},
        {"two bytes", {0x02, 0x2C, 0x01}, 300, 3},
        {"three bytes", {0x03, 0x00, 0x00, 0x01}, 65536, 4},
        {"four bytes", {0x04, 0x00, 0x00, 0x00, 0x01}, 16777216, 5},
        {"four bytes top bit set", {0x04, 0xFF, 0xFF, 0xFF, 0xFF}, 0, 5},
        {"negative short form", {0xFA}, 0, 1},
        {"negative short form lowest", {0x80}, 0, 1},
        {"negative one byte", {0xFF, 0x00}, 0, 2},
        {"negative two bytes", {0xFE, 0x00, 0xFF}, 0, 3},
        {"negative four bytes", {0xFC, 0x00, 0x00, 0x00, 0x80}, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenSave save;
        const int32_t pos = save.builder.at("PosGold");
        save.poke(pos, c.body);
        EXPECT_EQ(save.doc.ReadFixnum(pos), c.value);
        EXPECT_EQ(save.doc.Image().cursor(), pos + c.consumed);
    }
}

TEST(Codec, ReadFixnumAtTheEdges)
{
    OpenSave save;
    const int32_t size = save.doc.Image().size();
    EXPECT_EQ(save.doc.ReadFixnum(size), 0);
    EXPECT_EQ(save.doc.ReadFixnum(size + 1), -1);
    EXPECT_EQ(save.doc.ReadFixnum(-1), -1);
    // a multi-byte body cut by the end of the image takes the bytes that are there
    save.poke(size - 2, {0x03, 0x07});
    EXPECT_EQ(save.doc.ReadFixnum(size - 2), 7);
    EXPECT_EQ(save.doc.Image().cursor(), size);
    EXPECT_TRUE(save.messages.empty());
}

TEST(Codec, WriteFixnumEncodingsAndDeltas)
{
    struct Case {
        const char* name;
        int64_t stored; // as the game wrote it (short form where it fits)
        int64_t value;
        Bytes expected;
        int32_t delta;
    };
    const Case cases[] = {
        {"zero", 300, 0, {0x00}, -2},
        {"one", 300, 1, {0x01, 0x01}, -1},
        {"three hundred", 100, 300, {0x02, 0x2C, 0x01}, 2},
        {"four bytes", 300, 16777216, {0x04, 0x00, 0x00, 0x00, 0x01}, 2},
        {"largest", 0, 2147483647, {0x04, 0xFF, 0xFF, 0xFF, 0x7F}, 4},
        {"short form grows", 100, 101, {0x01, 0x65}, 1},
        {"unchanged keeps short form", 100, 100, {0x69}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MiniSaveOptions options;
        options.gold = c.stored;
        OpenSave save(options);
        const int32_t pos = save.builder.at("PosGold");
        const int32_t size = save.doc.Image().size();
        const Bytes after = save.bytesAt(pos + static_cast<int32_t>(c.expected.size()) - c.delta, 12);
        EXPECT_EQ(save.doc.WriteFixnum(c.value, pos, false), c.delta);
        EXPECT_EQ(save.bytesAt(pos, c.expected.size()), c.expected);
        EXPECT_EQ(save.doc.Image().size(), size + c.delta);
        EXPECT_EQ(save.bytesAt(pos + static_cast<int32_t>(c.expected.size()), 12), after) << "tail moved intact";
        EXPECT_EQ(save.doc.ReadFixnum(pos), c.value);
    }
}

TEST(Codec, WriteFixnumInsertAndRefusals)
{
    OpenSave save;
    const int32_t pos = save.builder.at("SkillsEnd");
    const int32_t size = save.doc.Image().size();
    EXPECT_EQ(save.doc.WriteFixnum(5, pos, true), 3);
    EXPECT_EQ(save.bytesAt(pos, 4), (Bytes{0x69, 0x01, 0x05, '0'}));
    EXPECT_EQ(save.doc.Image().cursor(), save.doc.Image().size());

    const Bytes before(save.doc.Image().bytes().begin(), save.doc.Image().bytes().end());
    EXPECT_EQ(save.doc.WriteFixnum(-1, pos, false), 0);
    EXPECT_EQ(save.doc.WriteFixnum(1, -1, false), 0);
    EXPECT_EQ(save.doc.WriteFixnum(1, size + 3, false), 0); // one past the last byte
    EXPECT_EQ(save.doc.WriteFixnum(int64_t{1} << 31, pos, false), 0);
    EXPECT_EQ(Bytes(save.doc.Image().bytes().begin(), save.doc.Image().bytes().end()), before);
    EXPECT_TRUE(save.messages.empty());
}

TEST(Codec, WriteFixnumRewritesANegativeForm)
{
    // 0xFA means -1; writing 0 over it must really write 0, not take it for "unchanged"
    OpenSave save;
    const int32_t pos = save.builder.at("PosGold");
    save.poke(pos, {0xFA});
    EXPECT_EQ(save.doc.WriteFixnum(0, pos, false), 0);
    EXPECT_EQ(save.bytesAt(pos, 1), Bytes{0x00});
}

TEST(Codec, FindPattern)
{
    OpenSave save;
    SaveDocument& doc = save.doc;
    const int32_t gold = save.builder.at("PosGold");
    EXPECT_EQ(doc.FindPattern("@goldi", 0), gold);
    EXPECT_EQ(doc.Image().cursor(), gold);
    EXPECT_EQ(doc.FindPattern("@goldi", gold - 6), gold) << "a match starting at start is found";
    EXPECT_EQ(doc.FindPattern("@goldi", gold - 5), 0) << "start past the only match";
    EXPECT_EQ(doc.Image().cursor(), doc.Image().size());
    EXPECT_EQ(doc.FindPattern("@GOLDI", -50), gold) << "case is ignored, a negative start is 0";
    EXPECT_EQ(doc.FindPattern("@goldI", 0), gold);
    EXPECT_EQ(doc.FindPattern("", 0), 0);
    EXPECT_EQ(doc.FindPattern(std::string_view("@gold\0", 6), 0), 0) << "a window with 0x00 never matches";
    EXPECT_EQ(doc.FindPattern("nothing like it", 0), 0);

    // a match that would run past the end of the image is not found
    const int32_t size = doc.Image().size();
    save.poke(size - 3, {'@', 'z', 'q'});
    EXPECT_EQ(doc.FindPattern("@zq", 0), size);
    EXPECT_EQ(doc.FindPattern("@zqr", 0), 0);

    doc.Close();
    EXPECT_EQ(doc.FindPattern("@goldi", 0), 0) << "nothing open";
}

TEST(Codec, FindPatternsAgreesWithFindPattern)
{
    OpenSave save;
    SaveDocument& doc = save.doc;
    const std::vector<std::string_view> shared{"@goldi", "@HPI", "@mpi", "@skills[", "@nothing_here", "@expi"};
    const std::vector<std::string_view> mixed{"Game_Party", "@goldi", "g"};
    for (const auto* patterns : {&shared, &mixed}) {
        for (int32_t start : {-3, 0, save.builder.at("PosGold") - 6, save.builder.at("PosGold"), doc.Image().size()}) {
            const std::vector<int32_t> together = doc.FindPatterns(*patterns, start);
            ASSERT_EQ(together.size(), patterns->size());
            for (size_t k = 0; k < patterns->size(); ++k)
                EXPECT_EQ(together[k], doc.FindPattern((*patterns)[k], start)) << (*patterns)[k] << " from " << start;
        }
    }
}

TEST(Codec, ReadStringStopsAtNulAndAtTheEnd)
{
    OpenSave save;
    const int32_t pos = save.builder.at("PosActorName");
    EXPECT_EQ(save.doc.ReadString(pos), "Alex");
    save.poke(pos + 3, {0x00});
    EXPECT_EQ(save.doc.ReadString(pos), "Al");
    // a length of 2 GB reads what is left and allocates no more
    const int32_t size = save.doc.Image().size();
    save.poke(size - 8, {0x04, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b', 'c'});
    EXPECT_EQ(save.doc.ReadString(size - 8), "abc");
    EXPECT_EQ(save.doc.ReadString(size), "");
    EXPECT_EQ(save.doc.ReadString(-1), "");
}

TEST(Codec, Flags)
{
    OpenSave save;
    SaveDocument& doc = save.doc;
    const int32_t encounter = save.builder.at("PosEncounterDisabled"); // stored as nil
    const int32_t size = doc.Image().size();
    EXPECT_FALSE(doc.ReadFlag(encounter));
    EXPECT_TRUE(doc.ReadFlag(save.builder.at("PosMenuDisabled")));
    EXPECT_TRUE(doc.WriteFlag(encounter, true));
    EXPECT_EQ(save.bytesAt(encounter, 1), Bytes{'T'});
    EXPECT_TRUE(doc.WriteFlag(encounter, false));
    EXPECT_EQ(save.bytesAt(encounter, 1), Bytes{'F'});
    EXPECT_EQ(doc.Image().size(), size);
    EXPECT_TRUE(save.messages.empty());

    // at the end: the byte cannot be read or written, the save stays open
    EXPECT_FALSE(doc.ReadFlag(size));
    EXPECT_FALSE(doc.WriteFlag(size, true));
    EXPECT_EQ(save.messages, (std::vector<std::string>{msg::DataReadError, msg::DataWriteError}));
    EXPECT_TRUE(doc.Loaded());
    EXPECT_EQ(doc.Image().size(), size);

    // beyond the end: an internal error closes the save
    EXPECT_FALSE(doc.WriteFlag(size + 1, true));
    EXPECT_EQ(save.messages.back(), msg::InternalError);
    EXPECT_TRUE(save.closedByError);
    EXPECT_FALSE(doc.Loaded());
}

TEST(Codec, InsertHashPair)
{
    OpenSave save;
    SaveDocument& doc = save.doc;
    const int32_t end = save.builder.at("PosArmorsEnd");
    doc.Slot(PosInventoryEnd) = end;
    const auto positions = doc.InsertHashPair(7, 99);
    ASSERT_TRUE(positions.has_value());
    EXPECT_EQ(save.bytesAt(end, 6), (Bytes{0x69, 0x01, 0x07, 0x69, 0x01, 0x63}));
    EXPECT_EQ(positions->keyPos, end + 1);
    EXPECT_EQ(positions->valuePos, end + 4);
    EXPECT_EQ(doc.Slot(PosInventoryEnd), end + 6);
    EXPECT_EQ(doc.ReadFixnum(positions->valuePos), 99);

    const int32_t size = doc.Image().size();
    EXPECT_FALSE(doc.InsertHashPair(-1, 1));
    EXPECT_FALSE(doc.InsertHashPair(1, -1));
    doc.Slot(PosInventoryEnd) = size;
    EXPECT_FALSE(doc.InsertHashPair(1, 1));
    EXPECT_EQ(doc.Image().size(), size);
    EXPECT_TRUE(save.messages.empty());
}

namespace {

struct RecordingHook : PageShiftHook {
    void shiftPagePositions(SaveDocument& doc, int32_t editPos, int32_t delta) override
    {
        goldSeen = doc.Slot(PosGold);
        calls.push_back({editPos, delta});
        if (fail)
            throw QuarloError(msg::InternalError);
    }
    std::vector<std::pair<int32_t, int32_t>> calls;
    int32_t goldSeen = 0;
    bool fail = false;
};

} // namespace

TEST(Codec, ShiftIndexMovesOnlySlotsBehindTheEdit)
{
    OpenSave save;
    SaveDocument& doc = save.doc;
    RecordingHook hook;
    doc.SetPageHook(&hook);
    doc.Slot(PosInventoryEnd) = 1234;
    doc.Slot(PosSkillsEnd) = 4321;
    const SaveIndex before = doc.Index();
    const int32_t gold = doc.Slot(PosGold);

    doc.ShiftIndex(gold, +1);
    for (int slot = 0; slot < SearchedSlotCount; ++slot) {
        const int32_t old = before[static_cast<size_t>(slot)];
        EXPECT_EQ(doc.Slot(slot), old > gold ? old + 1 : old) << "slot " << slot;
    }
    EXPECT_EQ(doc.Slot(PosInventoryEnd), 1234) << "page positions move only through the page";
    EXPECT_EQ(doc.Slot(PosSkillsEnd), 4321);
    ASSERT_EQ(hook.calls.size(), 1u);
    EXPECT_EQ(hook.goldSeen, gold) << "the hook sees the slots before they move";

    doc.ShiftIndex(gold, 0);
    EXPECT_EQ(hook.calls.size(), 1u) << "a delta of 0 does nothing";

    doc.Slot(PosSwitches) = 0;
    doc.ShiftIndex(0, +5);
    EXPECT_EQ(doc.Slot(PosSwitches), 0) << "a slot holding 0 never moves";
}

TEST(Codec, ShiftIndexErrorsCloseTheSave)
{
    {
        OpenSave save;
        save.doc.ShiftIndex(save.doc.Image().size(), 1);
        EXPECT_EQ(save.messages, std::vector<std::string>{msg::InternalError});
        EXPECT_FALSE(save.doc.Loaded());
    }
    {
        OpenSave save;
        RecordingHook hook;
        hook.fail = true;
        save.doc.SetPageHook(&hook);
        const SaveIndex before = save.doc.Index();
        save.doc.ShiftIndex(save.doc.Slot(PosGold), 1);
        EXPECT_EQ(save.messages, std::vector<std::string>{msg::InternalError});
        EXPECT_FALSE(save.doc.Loaded());
        EXPECT_EQ(save.doc.Index(), before);
    }
}

TEST(Codec, ShiftInventoryRowsGoesByPosition)
{
    struct Row {
        int32_t keyPos, valuePos;
    };
    // rows sorted by something else than their place in the file
    const std::vector<Row> sorted{{30, 32}, {10, 12}, {20, 22}};
    struct Case {
        const char* name;
        int ref;
        int32_t delta;
        std::vector<Row> expected;
    };
    const Case cases[] = {
        {"no reference moves all", -1, 2, {{32, 34}, {12, 14}, {22, 24}}},
        {"reference moves those behind it", 1, 1, {{31, 33}, {10, 12}, {21, 23}}},
        {"last pair moves nothing else", 0, 1, {{30, 32}, {10, 12}, {20, 22}}},
        {"zero delta", -1, 0, {{30, 32}, {10, 12}, {20, 22}}},
        {"reference out of range", 3, 5, {{30, 32}, {10, 12}, {20, 22}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Row> rows = sorted;
        ShiftInventoryRows(std::span<Row>(rows), c.ref, c.delta);
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].keyPos, c.expected[i].keyPos);
            EXPECT_EQ(rows[i].valuePos, c.expected[i].valuePos);
        }
    }
}
