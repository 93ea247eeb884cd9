#include "MiniSave.h"
#include "Oracle.h"
#include "QuarloError.h"
#include "SaveDocument.h"
#include "SaveFileOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace quarlo;
using namespace quarlo::test;

namespace {

using Bytes = std::vector<uint8_t>;

// An open save whose bytes at `at` are replaced by `patch`, recording what the codec reports.
struct OpenSave {
    explicit OpenSave(const MiniSaveOptions& options = {}) : builder(makeMiniSave(options))
    {
        path = dir.file("game.rxdata");
        writeFile(path, builder.data);
        const std::string error = doc.open(path).message();
        EXPECT_EQ(error, "");
        doc.setErrorHandler([this](const Error& reported, bool closed) {
            messages.push_back(reported.message);
            kinds.push_back(reported.kind);
            closedByError = closed;
        });
    }
    Bytes bytesAt(int32_t pos, size_t n) const
    {
        auto span = doc.image().bytes().subspan(static_cast<size_t>(pos), n);
        return {span.begin(), span.end()};
    }
    // an edit like any other (it joins the undo history), so that odd bytes can be read back
    void poke(int32_t pos, const Bytes& patch)
    {
        const RangeEdit range{pos, static_cast<int32_t>(patch.size()), patch};
        ASSERT_TRUE(doc.replaceRanges(std::span<const RangeEdit>(&range, 1)));
    }

    TempDir dir;
    std::filesystem::path path;
    ByteBuilder builder;
    SaveDocument doc;
    std::vector<std::string> messages;
    std::vector<ErrorKind> kinds;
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
        {"four bytes top bit set", {0x04, 0xFF, 0xFF, 0xFF, 0xFF}, 4294967295, 5},
        {"negative short form", {0xFA}, -1, 1},
        {"negative short form lowest", {0x80}, -123, 1},
        {"negative one byte", {0xFF, 0x00}, -256, 2},
        {"negative two bytes", {0xFE, 0x00, 0xFF}, -256, 3},
        {"negative four bytes", {0xFC, 0x00, 0x00, 0x00, 0x80}, -2147483648, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenSave save;
        const int32_t pos = save.builder.at("PosGold");
        save.poke(pos, c.body);
        const std::optional<FixnumRead> read = save.doc.readFixnumAt(pos);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->value, c.value);
        EXPECT_EQ(read->end, pos + c.consumed);
    }
}

TEST(Codec, ReadFixnumAtTheEdges)
{
    OpenSave save;
    const int32_t size = save.doc.image().size();
    EXPECT_EQ(save.doc.readFixnum(size), 0);
    EXPECT_EQ(save.doc.readFixnum(size + 1), std::nullopt);
    EXPECT_EQ(save.doc.readFixnum(-1), std::nullopt);
    // a multi-byte body cut by the end of the image takes the bytes that are there
    save.poke(size - 2, {0x03, 0x07});
    EXPECT_EQ(save.doc.readFixnum(size - 2), 7);
    EXPECT_EQ(save.doc.readFixnumAt(size - 2)->end, size);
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
        {"largest the game keeps", 0, 1073741823, {0x04, 0xFF, 0xFF, 0xFF, 0x3F}, 4},
        {"short form grows", 100, 101, {0x01, 0x65}, 1},
        {"unchanged keeps short form", 100, 100, {0x69}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MiniSaveOptions options;
        options.gold = c.stored;
        OpenSave save(options);
        const int32_t pos = save.builder.at("PosGold");
        const int32_t size = save.doc.image().size();
        const Bytes after = save.bytesAt(pos + static_cast<int32_t>(c.expected.size()) - c.delta, 12);
        EXPECT_EQ(save.doc.writeFixnum(c.value, pos, false), c.delta);
        EXPECT_EQ(save.bytesAt(pos, c.expected.size()), c.expected);
        EXPECT_EQ(save.doc.image().size(), size + c.delta);
        EXPECT_EQ(save.bytesAt(pos + static_cast<int32_t>(c.expected.size()), 12), after) << "tail moved intact";
        EXPECT_EQ(save.doc.readFixnum(pos), c.value);
    }
}

TEST(Codec, WriteFixnumInsertAndRefusals)
{
    OpenSave save;
    const int32_t pos = save.builder.at("SkillsEnd");
    const int32_t size = save.doc.image().size();
    EXPECT_EQ(save.doc.writeFixnum(5, pos, true), 3);
    EXPECT_EQ(save.bytesAt(pos, 4), (Bytes{0x69, 0x01, 0x05, 0x04}));
    EXPECT_EQ(save.doc.image().cursor(), save.doc.image().size());

    const Bytes before(save.doc.image().bytes().begin(), save.doc.image().bytes().end());
    EXPECT_EQ(save.doc.writeFixnum(-1, pos, false), 0);
    EXPECT_EQ(save.doc.writeFixnum(1, -1, false), 0);
    EXPECT_EQ(save.doc.writeFixnum(1, size + 3, false), 0); // one past the last byte
    EXPECT_TRUE(save.messages.empty());
    // the game's Ruby keeps 2^30 and more as another type: refused with a word, save open
    EXPECT_EQ(save.doc.writeFixnum(int64_t{1} << 30, pos, false), 0);
    EXPECT_EQ(save.doc.writeFixnum(int64_t{1} << 31, pos, true), 0);
    save.doc.position(PosInventoryEnd) = save.builder.at("PosItemsEnd");
    EXPECT_EQ(save.doc.insertHashPair(int64_t{1} << 30, 1), std::nullopt);
    EXPECT_EQ(Bytes(save.doc.image().bytes().begin(), save.doc.image().bytes().end()), before);
    EXPECT_EQ(save.messages, (std::vector<std::string>{tooLargeMessage(int64_t{1} << 30), tooLargeMessage(int64_t{1} << 31),
                                                       tooLargeMessage(int64_t{1} << 30)}));
    EXPECT_EQ(save.kinds, std::vector<ErrorKind>(3, ErrorKind::Refused));
    EXPECT_TRUE(save.doc.loaded());
}

TEST(Codec, WriteFixnumRewritesANegativeForm)
{
    // 0xFA means -1; writing 0 over it must really write 0, not take it for "unchanged"
    OpenSave save;
    const int32_t pos = save.builder.at("PosGold");
    save.poke(pos, {0xFA});
    EXPECT_EQ(save.doc.writeFixnum(0, pos, false), 0);
    EXPECT_EQ(save.bytesAt(pos, 1), Bytes{0x00});
}

TEST(Codec, ReadStringStopsAtNulAndAtTheEnd)
{
    OpenSave save;
    const int32_t pos = save.builder.at("PosActorName");
    EXPECT_EQ(save.doc.readString(pos), "Alex");
    save.poke(pos + 3, {0x00});
    EXPECT_EQ(save.doc.readString(pos), "Al");
    // a length of 2 GB reads what is left and allocates no more
    const int32_t size = save.doc.image().size();
    save.poke(size - 8, {0x04, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b', 'c'});
    EXPECT_EQ(save.doc.readString(size - 8), "abc");
    EXPECT_EQ(save.doc.readString(size), "");
    EXPECT_EQ(save.doc.readString(-1), "");
}

TEST(Codec, Flags)
{
    OpenSave save;
    SaveDocument& doc = save.doc;
    const int32_t encounter = save.builder.at("PosEncounterDisabled"); // stored as nil
    const int32_t size = doc.image().size();
    EXPECT_EQ(doc.readFlagValue(encounter), FlagValue::Nil);
    EXPECT_EQ(doc.readFlagValue(save.builder.at("PosMenuDisabled")), FlagValue::True);
    EXPECT_TRUE(doc.writeFlag(encounter, true));
    EXPECT_EQ(save.bytesAt(encounter, 1), Bytes{'T'});
    EXPECT_TRUE(doc.writeFlag(encounter, false));
    EXPECT_EQ(save.bytesAt(encounter, 1), Bytes{'F'});
    EXPECT_EQ(doc.image().size(), size);
    EXPECT_TRUE(save.messages.empty());

    // at the end: the byte cannot be read or written, the save stays open
    EXPECT_EQ(doc.readFlagValue(size), FlagValue::Other);
    EXPECT_FALSE(doc.writeFlag(size, true));
    EXPECT_EQ(save.messages, (std::vector<std::string>{msg::DataWriteError}));
    EXPECT_TRUE(doc.loaded());
    EXPECT_EQ(doc.image().size(), size);

    // a flag a script set to a number is shown as it is and never overwritten
    save.poke(encounter, {'i'});
    EXPECT_EQ(doc.readFlagValue(encounter), FlagValue::Other);
    EXPECT_FALSE(doc.writeFlag(encounter, true));
    EXPECT_EQ(save.bytesAt(encounter, 1), Bytes{'i'});
    EXPECT_TRUE(doc.loaded());
    save.messages.clear();

    // beyond the end: an internal error closes the save
    EXPECT_FALSE(doc.writeFlag(size + 1, true));
    EXPECT_EQ(save.messages.back(), msg::InternalError);
    EXPECT_EQ(save.kinds.back(), ErrorKind::Internal);
    EXPECT_TRUE(save.closedByError);
    EXPECT_FALSE(doc.loaded());
}

TEST(Codec, insertHashPair)
{
    OpenSave save;
    SaveDocument& doc = save.doc;
    const int32_t end = save.builder.at("PosArmorsEnd");
    doc.position(PosInventoryEnd) = end;
    const auto positions = doc.insertHashPair(7, 99);
    ASSERT_TRUE(positions.has_value());
    EXPECT_EQ(save.bytesAt(end, 6), (Bytes{0x69, 0x01, 0x07, 0x69, 0x01, 0x63}));
    EXPECT_EQ(positions->keyPos, end + 1);
    EXPECT_EQ(positions->valuePos, end + 4);
    EXPECT_EQ(doc.position(PosInventoryEnd), end + 6);
    EXPECT_EQ(doc.readFixnum(positions->valuePos), 99);

    const int32_t size = doc.image().size();
    EXPECT_FALSE(doc.insertHashPair(-1, 1));
    EXPECT_FALSE(doc.insertHashPair(1, -1));
    doc.position(PosInventoryEnd) = size;
    EXPECT_FALSE(doc.insertHashPair(1, 1));
    EXPECT_EQ(doc.image().size(), size);
    EXPECT_TRUE(save.messages.empty());
}

namespace {

struct RecordingHook : SaveListener {
    void positionsShifted(const PositionShift& shift) override { calls.push_back(shift); }
    void imageChanged() override { ++changes; }
    std::vector<PositionShift> calls;
    int changes = 0;
};

} // namespace

TEST(Codec, PositionShiftMovesWhatLiesBehindTheEdit)
{
    struct Case {
        const char* name;
        PositionShift shift;
        int32_t position;
        int32_t expected;
    };
    const Case cases[] = {
        {"before a replacement stays", {100, 2, 3}, 99, 99},
        {"the replaced value itself stays", {100, 2, 3}, 100, 100},
        {"behind a replacement moves", {100, 2, 3}, 102, 105},
        {"shrinking moves back", {100, 5, -4}, 200, 196},
        {"the byte an insertion pushes moves", {100, 0, 6}, 100, 106},
        {"before an insertion stays", {100, 0, 6}, 99, 99},
        {"0 means not found and never moves", {0, 0, 6}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t position = c.position;
        c.shift.apply(position);
        EXPECT_EQ(position, c.expected);
    }
}

TEST(Codec, AnEditMovesTheIndexThePageAndTheDumps)
{
    OpenSave save;
    SaveDocument& doc = save.doc;
    RecordingHook hook;
    doc.addListener(&hook);
    doc.position(PosInventoryEnd) = save.builder.at("PosItemsEnd");
    doc.position(PosSkillsEnd) = save.builder.at("SkillsEnd");
    const SaveIndex before = doc.index();
    const int32_t gold = doc.position(PosGold);

    EXPECT_EQ(doc.writeFixnum(300, gold, false), 2); // 0x69 -> 02 2C 01
    for (int slot = 0; slot < SaveIndexSize; ++slot) {
        const int32_t old = before[static_cast<size_t>(slot)];
        EXPECT_EQ(doc.position(fieldInSlot(slot)), old > gold ? old + 2 : old) << "slot " << slot;
    }
    ASSERT_EQ(hook.calls.size(), 1u);
    EXPECT_EQ(hook.calls[0].pos, gold);
    EXPECT_EQ(hook.calls[0].delta, 2);

    // every dump still reads and ends where it should: saving is allowed
    EXPECT_EQ(doc.checkBeforeWrite().message(), "");
    EXPECT_EQ(doc.readFixnum(doc.position(PosItems)), 3);
    EXPECT_EQ(doc.writeFixnum(300, gold, false), 0) << "an unchanged value writes nothing";
    EXPECT_EQ(hook.calls.size(), 1u);
}

// Every listener hears every change, each once however often it was added, until it is removed
// or its scope ends.
TEST(Codec, EveryListenerIsTold)
{
    OpenSave save;
    SaveDocument& doc = save.doc;
    RecordingHook page;
    RecordingHook window;
    RecordingHook gone;
    doc.addListener(&page);
    doc.addListener(&page);
    doc.addListener(&gone);
    doc.removeListener(&gone);
    const int32_t gold = doc.position(PosGold);
    {
        const SaveDocument::ListenerScope scope(doc, window);
        ASSERT_EQ(doc.writeFixnum(300, gold, false), 2);
        ASSERT_TRUE(doc.undo());
    }
    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(page.calls.size(), 3u);
    EXPECT_EQ(page.changes, 3);
    EXPECT_EQ(window.calls.size(), 2u);
    EXPECT_EQ(window.changes, 2);
    EXPECT_EQ(window.calls[1].delta, -2) << "the undo moves back what the edit moved";
    EXPECT_TRUE(gone.calls.empty());
    EXPECT_EQ(gone.changes, 0);
}

TEST(Codec, AWriteThatBreaksADumpIsRefusedBeforeSaving)
{
    OpenSave save;
    SaveDocument& doc = save.doc;
    // a count that no longer matches the elements: the dump no longer reads whole
    doc.writeFixnum(5, save.builder.at("PosSkills"), false);
    const Status check = doc.checkBeforeWrite();
    ASSERT_FALSE(check.ok());
    EXPECT_EQ(check.kind(), ErrorKind::Refused);
    const std::string refused = check.message();
    EXPECT_NE(refused.find("The edits would break \"game.rxdata\": dump 4"), std::string::npos) << refused;
    EXPECT_NE(refused.find("Nothing was written"), std::string::npos);
    EXPECT_TRUE(doc.loaded()) << "the edits stay open";
    EXPECT_EQ(writeSave(doc, save.path).message(), refused);
    EXPECT_EQ(readFile(save.path), save.builder.data);
    EXPECT_FALSE(std::filesystem::exists(save.dir.file("game.rxbak"))) << "not even the backup is written";
}

// Undo and Redo name the action they would take back: the outermost group that gives a label
// names all of it; an edit outside any group has none.
TEST(Codec, ActionsKeepTheirLabels)
{
    OpenSave save;
    SaveDocument& doc = save.doc;
    EXPECT_EQ(doc.undoLabel(), "");
    doc.writeFixnum(300, doc.position(PosGold), false);
    EXPECT_EQ(doc.undoLabel(), "") << "no group, no label";
    {
        const SaveDocument::EditGroup outer(doc);
        const SaveDocument::EditGroup named(doc, "Add Item"); // an unnamed outer group takes it
        doc.position(PosInventoryEnd) = save.builder.at("PosArmorsEnd");
        ASSERT_TRUE(doc.insertHashPair(7, 99));
        const SaveDocument::EditGroup inner(doc, "Set Item"); // the outer name wins
        doc.writeFixnum(3, doc.position(PosArmors), false);
    }
    EXPECT_EQ(doc.undoLabel(), "Add Item");
    {
        const SaveDocument::EditGroup group(doc, "Set Gold");
        doc.writeFixnum(5, doc.position(PosGold), false);
    }
    EXPECT_EQ(doc.undoLabel(), "Set Gold");
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.undoLabel(), "Add Item");
    EXPECT_EQ(doc.redoLabel(), "Set Gold");
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.redoLabel(), "Add Item");
    ASSERT_TRUE(doc.undo());
    EXPECT_FALSE(doc.canUndo());
    EXPECT_EQ(doc.undoLabel(), "");
    {
        const SaveDocument::EditGroup group(doc, "Set Gold"); // a new edit drops what could be redone
        doc.writeFixnum(6, doc.position(PosGold), false);
    }
    EXPECT_EQ(doc.redoLabel(), "");
    doc.close();
    EXPECT_EQ(doc.undoLabel(), "") << "nothing to undo once closed";
}

// Every edit taken back, in any mix of kinds, gives the image, the index and the dumps back;
// redo gives the edited image back; a new edit after an undo drops what could be redone.
TEST(Codec, UndoAndRedoWholeActions)
{
    OpenSave save;
    SaveDocument& doc = save.doc;
    const Bytes original(doc.image().bytes().begin(), doc.image().bytes().end());
    const SaveIndex index = doc.index();

    doc.writeFixnum(300, doc.position(PosGold), false); // grows
    {
        const SaveDocument::EditGroup group(doc);
        doc.position(PosInventoryEnd) = save.builder.at("PosArmorsEnd");
        ASSERT_TRUE(doc.insertHashPair(7, 99));
        doc.writeFixnum(3, doc.position(PosArmors), false);
    }
    ASSERT_TRUE(doc.writeFlag(doc.position(PosSaveDisabled), true));
    doc.writeFixnum(0, doc.position(PosSaveCount), false); // shrinks
    const Bytes edited(doc.image().bytes().begin(), doc.image().bytes().end());
    const SaveIndex editedIndex = doc.index();
    EXPECT_TRUE(doc.modified());

    int undone = 0;
    while (doc.undo())
        ++undone;
    EXPECT_EQ(undone, 4) << "the pair and its count are one action";
    EXPECT_EQ(Bytes(doc.image().bytes().begin(), doc.image().bytes().end()), original);
    for (int slot = 0; slot < SearchedFieldCount; ++slot)
        EXPECT_EQ(doc.position(fieldInSlot(slot)), index[static_cast<size_t>(slot)]) << "slot " << slot;
    EXPECT_FALSE(doc.modified()) << "back where the file was";
    EXPECT_EQ(doc.checkBeforeWrite().message(), "");

    while (doc.redo()) {
    }
    EXPECT_EQ(Bytes(doc.image().bytes().begin(), doc.image().bytes().end()), edited);
    for (int slot = 0; slot < SearchedFieldCount; ++slot)
        EXPECT_EQ(doc.position(fieldInSlot(slot)), editedIndex[static_cast<size_t>(slot)]) << "slot " << slot;
    doc.markSaved();
    EXPECT_FALSE(doc.modified());
    ASSERT_TRUE(doc.undo());
    EXPECT_TRUE(doc.modified()) << "the file holds what was saved";
    EXPECT_TRUE(doc.canRedo());
    doc.writeFixnum(5, doc.position(PosGold), false);
    EXPECT_FALSE(doc.canRedo()) << "a new edit drops the redo";
    EXPECT_EQ(doc.checkBeforeWrite().message(), "");
    EXPECT_TRUE(save.messages.empty());
}

// Every Fixnum Ruby's Marshal wrote in marshal_values.bin (each form, both signs, both ends of
// the game's range): the encoder writes the same bytes for its value.
TEST(Codec, RubyFormIsWhatRubyWrites)
{
    const Bytes bytes = readFile(fixturePath("marshal_values.bin"));
    const nlohmann::json values = groundTruth("marshal_values.bin");
    int checked = 0;
    for (const nlohmann::json& dump : values["dumps"]) {
        for (const nlohmann::json& node : dump["nodes"]) {
            if (node[0] != "i")
                continue;
            const auto start = node[1].get<size_t>() + 1;
            const Bytes body(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.begin() + node[2].get<std::ptrdiff_t>());
            const std::optional<FixnumBody> decoded = decodeFixnum(bytes, start);
            ASSERT_TRUE(decoded);
            EXPECT_EQ(encodeRubyFixnumBody(decoded->value), body) << decoded->value;
            ++checked;
        }
    }
    EXPECT_GT(checked, 246) << "the one-byte forms and every longer one";
}

// A variable holding nil or a Fixnum takes any whole number the game keeps; the save stays
// whole, everything behind moves, and Undo gives the bytes back.
TEST(Codec, WholeNumberOverNilOrAFixnum)
{
    struct Case {
        const char* name;
        std::string element;
        int64_t value;
        Bytes written;
    };
    const Case cases[] = {
        {"nil to a short form", "0", 5, {'i', 0x0A}},
        {"nil to the lowest", "0", -1073741824, {'i', 0xFC, 0x00, 0x00, 0x00, 0xC0}},
        {"short form to the highest", std::string("i\x0A"), 1073741823, {'i', 0x04, 0xFF, 0xFF, 0xFF, 0x3F}},
        {"four bytes to -124", std::string("i\x04\xFF\xFF\xFF\x3F", 6), -124, {'i', 0xFF, 0x84}},
        {"negative to 0", std::string("i\xFF\x84", 3), 0, {'i', 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MiniSaveOptions options;
        options.variablesData = variablesArray({"0", c.element, "T"});
        OpenSave save(options);
        SaveDocument& doc = save.doc;
        const Bytes original(doc.image().bytes().begin(), doc.image().bytes().end());
        const int32_t pos = doc.position(PosVariables) + 2; // behind the count and element 0
        const int32_t gold = doc.position(PosGold);
        const int32_t delta = static_cast<int32_t>(c.written.size() - c.element.size());

        EXPECT_EQ(doc.writeWholeNumber(pos, c.value), delta);
        Bytes followed = c.written;
        followed.push_back('T'); // the next element
        EXPECT_EQ(save.bytesAt(pos, followed.size()), followed);
        EXPECT_EQ(doc.position(PosGold), gold + delta);
        EXPECT_EQ(doc.storedFixnum(doc.position(PosGold)), 100);
        EXPECT_EQ(doc.checkBeforeWrite().message(), "");
        EXPECT_EQ(doc.writeWholeNumber(pos, c.value), 0) << "the value is there: nothing written";
        ASSERT_TRUE(doc.undo());
        EXPECT_EQ(Bytes(doc.image().bytes().begin(), doc.image().bytes().end()), original);
        EXPECT_EQ(doc.position(PosGold), gold);
        EXPECT_FALSE(doc.canUndo());
        EXPECT_TRUE(save.messages.empty());
    }
}

TEST(Codec, WholeNumberRefusesWhatTheGameCannotHold)
{
    MiniSaveOptions options;
    options.variablesData = variablesArray({"0", "T", std::string("\"\x09text", 6)});
    OpenSave save(options);
    SaveDocument& doc = save.doc;
    const Bytes original(doc.image().bytes().begin(), doc.image().bytes().end());
    const int32_t nil = doc.position(PosVariables) + 1;
    const struct {
        int32_t pos;
        int64_t value;
        std::string message;
    } cases[] = {
        {nil, 1073741824, tooLargeMessage(1073741824)},
        {nil, -1073741825,
         "The value -1073741825 is too small for the game: it keeps whole numbers down to -1073741824. Nothing was changed. "},
        {nil + 1, 1, "This value is neither nil nor a whole number (a script put it there); it is left as it is. "},
        {nil + 2, 1, "This value is neither nil nor a whole number (a script put it there); it is left as it is. "},
    };
    for (const auto& c : cases) {
        save.messages.clear();
        EXPECT_FALSE(doc.writeWholeNumber(c.pos, c.value));
        EXPECT_EQ(save.messages, std::vector<std::string>{c.message});
        EXPECT_FALSE(save.closedByError);
    }
    EXPECT_TRUE(doc.loaded());
    EXPECT_EQ(Bytes(doc.image().bytes().begin(), doc.image().bytes().end()), original);
    EXPECT_FALSE(doc.canUndo());
}

namespace {

// A page that keeps every position of the image, so that each one is followed through the edits.
struct EveryPosition : SaveListener {
    explicit EveryPosition(int32_t size)
    {
        for (int32_t p = 1; p < size; ++p)
            positions.push_back(p);
    }
    void positionsShifted(const PositionShift& shift) override
    {
        for (int32_t& p : positions)
            shift.apply(p);
    }
    std::vector<int32_t> positions;
};

// What an edit moves or marks: the bytes, every actor's slots, the page's positions, the dump
// each byte lies in, and what saving would say of the touched dumps.
struct EditedState {
    Bytes bytes;
    std::vector<SaveIndex> actors;
    std::vector<int32_t> page;
    std::vector<std::optional<int32_t>> dumpStarts;
    std::string check;
};

EditedState stateOf(SaveDocument& doc, const EveryPosition& page)
{
    EditedState state;
    state.bytes.assign(doc.image().bytes().begin(), doc.image().bytes().end());
    const size_t selected = doc.selectedActor();
    for (size_t a = 0; a < doc.actors().size(); ++a) {
        doc.selectActor(a);
        state.actors.push_back(doc.index());
    }
    doc.selectActor(selected);
    state.page = page.positions;
    for (int32_t p = 0; p < doc.image().size(); ++p)
        state.dumpStarts.push_back(doc.dumpStartAt(p));
    state.check = doc.checkBeforeWrite().message();
    return state;
}

void expectSameState(const EditedState& got, const EditedState& want)
{
    EXPECT_TRUE(got.bytes == want.bytes) << "the bytes";
    EXPECT_TRUE(got.actors == want.actors) << "the index of some actor";
    const auto page = std::mismatch(got.page.begin(), got.page.end(), want.page.begin(), want.page.end());
    EXPECT_TRUE(page.first == got.page.end()) << "the page position that was " << (page.first - got.page.begin() + 1);
    EXPECT_TRUE(got.dumpStarts == want.dumpStarts) << "the dump extents";
    EXPECT_EQ(got.check, want.check);
}

} // namespace

// Several ranges replaced in one call leave what the same replacements made one by one leave:
// the bytes, every kept position, the dumps and their marks; and one Undo and one Redo give
// what undoing and redoing each of them gives.
TEST(Codec, ReplaceRangesIsTheEditsOneByOneInOneStep)
{
    struct Range {
        IndexField slot; // the index field the range is placed by
        int32_t offset;  // from that slot's position
        int32_t removed; // -1: the Fixnum body that lies there
        Bytes bytes;
    };
    struct Case {
        const char* name;
        std::vector<Range> ranges;
    };
    const Case cases[] = {
        {"whole numbers grow and shrink in three dumps",
         {{PosSaveCount, 0, -1, {0x02, 0x2C, 0x01}}, {statIndexField(2), 0, -1, {0x0A}}, {PosEquip, 0, -1, {0x02, 0xE8, 0x03}},
          {PosGold, 0, -1, {0x0A}}}},
        {"insertions at kept positions, before and behind replacements",
         {{PosSaveDisabled, 0, 0, {'0'}}, {PosMenuDisabled, -2, 2, {1, 2, 3}}, {PosMenuDisabled, 0, 0, {9}},
          {PosMenuDisabled, 0, 1, {'T', 'T'}}, {PosSwitches, 0, 0, {}}, {PosVariables, 1, 0, {'0', '0'}}}},
        {"a range shrinks under kept positions; a deletion ends where an insertion starts",
         {{PosSkills, -1, 40, {'['}}, {PosGold, 0, 3, {}}, {PosGold, 3, 0, {0x0A}}, {PosGold, 3, 0, {0x0A}}}},
        {"same-length writes", {{PosSaveDisabled, 0, 1, {'T'}}, {PosSwitches, 2, 1, {'F'}}, {PosGold, 0, 3, {7, 8, 9}}}},
        {"a dump broken behind one that grew", {{PosSaveCount, 0, -1, {0x02, 0x2C, 0x01}}, {PosGold, -1, 1, {'X'}}}},
    };
    const auto path = fixturePath("xp_mixed.rxdata");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveDocument batch;
        SaveDocument single;
        ASSERT_EQ(batch.open(path).message(), "");
        ASSERT_EQ(single.open(path).message(), "");
        EveryPosition batchPage(batch.image().size());
        EveryPosition singlePage(single.image().size());
        batch.addListener(&batchPage);
        single.addListener(&singlePage);
        int told = 0;
        ChangeCallback counter([&] { ++told; });
        batch.addListener(&counter);

        std::vector<RangeEdit> ranges;
        for (const Range& r : c.ranges) {
            const int32_t pos = batch.position(r.slot) + r.offset;
            const int32_t removed = r.removed >= 0 ? r.removed : decodeFixnum(batch.image().bytes(), static_cast<size_t>(pos))->length;
            ranges.push_back(RangeEdit{pos, removed, r.bytes});
        }
        std::sort(ranges.begin(), ranges.end(), [](const RangeEdit& a, const RangeEdit& b) { return a.pos < b.pos; });
        const Bytes original = stateOf(batch, batchPage).bytes;

        ASSERT_TRUE(batch.replaceRanges(ranges));
        int32_t moved = 0;
        for (const RangeEdit& r : ranges) {
            const RangeEdit now{r.pos + moved, r.removed, r.bytes};
            ASSERT_TRUE(single.replaceRanges(std::span<const RangeEdit>(&now, 1)));
            moved += static_cast<int32_t>(r.bytes.size()) - r.removed;
        }
        EXPECT_EQ(told, 1);
        const EditedState edited = stateOf(single, singlePage);
        expectSameState(stateOf(batch, batchPage), edited);
        if (std::string(c.name).starts_with("whole numbers")) {
            EXPECT_EQ(edited.check, "") << "the dumps still read";
            EXPECT_EQ(batch.storedFixnum(batch.position(PosGold)), 5);
        }
        if (std::string(c.name).starts_with("a dump broken")) {
            EXPECT_TRUE(edited.check.starts_with("The edits would break \"xp_mixed.rxdata\": dump 9 ")) << edited.check;
        }

        ASSERT_TRUE(batch.undo());
        EXPECT_FALSE(batch.canUndo()) << "one undo step";
        while (single.undo()) {
        }
        const EditedState undone = stateOf(single, singlePage);
        EXPECT_TRUE(undone.bytes == original);
        expectSameState(stateOf(batch, batchPage), undone);
        ASSERT_TRUE(batch.redo());
        EXPECT_FALSE(batch.canRedo());
        while (single.redo()) {
        }
        EXPECT_TRUE(stateOf(single, singlePage).bytes == edited.bytes);
        expectSameState(stateOf(batch, batchPage), stateOf(single, singlePage));
        EXPECT_EQ(told, 3);
    }
}

// Ranges spliced in at once, in place, give what splicing them one by one from the back
// gives, whichever way the runs between them move: ranges that grow, shrink, insert, delete
// and keep their length, side by side and at both ends.
TEST(Codec, ImageSplicesManyRangesAsOneByOne)
{
    std::mt19937 random(7);
    for (int trial = 0; trial < 2000; ++trial) {
        SCOPED_TRACE(trial);
        const auto size = static_cast<int32_t>(random() % 48);
        ImageBytes start;
        for (int32_t k = 0; k < size; ++k)
            start.push_back(static_cast<uint8_t>(k));
        std::vector<Bytes> written;
        std::vector<RangeEdit> ranges;
        for (int32_t pos = 0; pos <= size && ranges.size() < 6;) {
            pos += static_cast<int32_t>(random() % 9);
            if (pos > size)
                break;
            const auto removed = std::min(static_cast<int32_t>(random() % 5), size - pos);
            Bytes bytes(random() % 6, static_cast<uint8_t>(200 + ranges.size()));
            written.push_back(bytes);
            ranges.push_back(RangeEdit{pos, removed, {}});
            pos += removed;
        }
        for (size_t k = 0; k < ranges.size(); ++k)
            ranges[k].bytes = written[k];
        SaveImage together;
        together.assign(start);
        together.splice(ranges);
        SaveImage apart;
        apart.assign(start);
        for (size_t k = ranges.size(); k-- > 0;)
            apart.splice(ranges[k].pos, ranges[k].removed, ranges[k].bytes);
        ASSERT_TRUE(std::ranges::equal(together.bytes(), apart.bytes()));
    }
}

TEST(Codec, ReplaceRangesRefusesRangesOutOfOrderOrOutsideTheImage)
{
    OpenSave save;
    SaveDocument& doc = save.doc;
    const Bytes original(doc.image().bytes().begin(), doc.image().bytes().end());
    const int32_t size = doc.image().size();
    const Bytes two{1, 2};
    const std::vector<RangeEdit> refused[] = {
        {{100, 2, two}, {101, 1, two}}, // overlapping
        {{200, 0, two}, {100, 0, two}}, // out of order
        {{-1, 1, two}},
        {{size - 1, 2, two}},
        {{100, -1, two}},
    };
    for (const auto& ranges : refused)
        EXPECT_FALSE(doc.replaceRanges(ranges));
    EXPECT_TRUE(doc.replaceRanges({})) << "nothing to do";
    EXPECT_TRUE(Bytes(doc.image().bytes().begin(), doc.image().bytes().end()) == original);
    EXPECT_FALSE(doc.canUndo());
    EXPECT_TRUE(doc.loaded());
    EXPECT_TRUE(save.messages.empty());
}

// The save as opened is known from the dumps edits touched, kept at their first edit: through
// every kind of edit, undo, a save (after which the save as saved is what is known) and the
// broken rest of a damaged file.
TEST(Codec, TheSaveAsOpenedIsKnownFromTheDumpsEditsTouched)
{
    TempDir dir;
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "whole");
        Bytes original = readFile(fixturePath("xp_mixed.rxdata"));
        if (damaged)
            original.resize(original.size() - 3); // Game_Player, the last dump, cut short
        writeFile(dir.file("save.rxdata"), original);
        SaveDocument doc;
        doc.keepOpenedDumps();
        ASSERT_EQ(doc.open(dir.file("save.rxdata")).message(), "");
        ASSERT_EQ(doc.damage().has_value(), damaged);
        const auto image = [&] { return Bytes(doc.image().bytes().begin(), doc.image().bytes().end()); };
        const auto opened = [&] {
            const ImageBytes bytes = doc.openedImage();
            return Bytes(bytes.begin(), bytes.end());
        };

        EXPECT_NE(doc.writeFixnum(70000, doc.position(PosGold), false), 0); // grows by two bytes
        ASSERT_TRUE(doc.writeFlag(doc.position(PosSaveDisabled), true));
        const uint8_t first = doc.image().bytes()[3];
        const Bytes mark = {0x7B};
        // the first dump's first value, and the image's last byte (of the broken rest when damaged)
        const RangeEdit ends[] = {{3, 1, mark}, {doc.image().size() - 1, 1, mark}};
        ASSERT_TRUE(doc.replaceRanges(ends));
        ASSERT_NE(image(), original);
        EXPECT_EQ(opened(), original);
        // the first dump, Game_System, Game_Party and the last one (or the broken rest)
        EXPECT_EQ(doc.openedDumps().size(), 4u);

        // what was saved is known from then on; undo goes back past it
        doc.forgetOpenedDumps();
        const Bytes saved = image();
        EXPECT_EQ(opened(), saved);
        const RangeEdit back{3, 1, std::span<const uint8_t>(&first, 1)};
        ASSERT_TRUE(doc.replaceRanges(std::span<const RangeEdit>(&back, 1)));
        EXPECT_EQ(opened(), saved);
        while (doc.canUndo())
            ASSERT_TRUE(doc.undo());
        EXPECT_EQ(image(), original);
        EXPECT_EQ(opened(), saved);
    }
}
