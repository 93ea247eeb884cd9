/*
 * Saves built in memory or taken from fixtures are written to a temporary folder and opened
 * through SaveDocument, and the tests then look at what the open left behind. An accepted file
 * leaves an index of byte positions, a variant and stat captions, with a damage record when part
 * of it cannot be read and a reason when the pages cannot be shown. A refused file leaves a Status
 * with a kind and a message, and a document that holds nothing. ByteBuilder supplies the expected
 * positions, since it records named marks while it builds the bytes.
 */
#include "MiniSave.h"
#include "Oracle.h"
#include "PagesRefused.h"
#include "QuarloError.h"
#include "SaveDocument.h"
#include "SystemFlags.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace quarlo;
using namespace quarlo::test;

// Compares the positions the open finds with the marks the builder recorded under the same names.
// Both sides are byte offsets into one file, so a field found one byte early or late shows up as a
// difference under its own name.
TEST(OpenSave, IndexesEveryFieldOfTheFirstActor)
{
    TempDir dir;
    const ByteBuilder b = makeMiniSave();
    writeFile(dir.file("game.rxdata"), b.data);
    SaveDocument doc;
    // Comparing the message with an empty string, instead of asking for ok, puts the reason for a
    // failed open into the test output.
    ASSERT_EQ(doc.open(dir.file("game.rxdata")).message(), "");
    EXPECT_TRUE(doc.loaded());
    const std::pair<IndexField, const char*> named[] = {
        {PosArmors, "PosArmors"}, {PosWeapons, "PosWeapons"}, {PosItems, "PosItems"},
        {PosActorName, "PosActorName"}, {PosCharacterName, "PosCharacterName"},
        {PosSaveDisabled, "PosSaveDisabled"}, {PosMenuDisabled, "PosMenuDisabled"},
        {PosEncounterDisabled, "PosEncounterDisabled"}, {PosSaveCount, "PosSaveCount"},
        {PosGold, "PosGold"}, {PosExpList, "PosExpList"}, {PosSkills, "PosSkills"},
        {PosSwitches, "PosSwitches"}};
    for (auto [slot, name] : named)
        EXPECT_EQ(doc.position(slot), b.at(name)) << name;
    // Stat and equipment slots are numbered, so slot and mark are both derived from the number: r
    // = 3 compares statIndexField(3) with the mark "PosStats3". A shift in the order of either
    // series fails here.
    for (int r = 0; r < StatCount; ++r)
        EXPECT_EQ(doc.position(statIndexField(r)), b.at("PosStats" + std::to_string(r))) << r;
    for (int e = 0; e < EquipCount; ++e)
        EXPECT_EQ(doc.position(equipIndexField(e)), b.at("PosEquip" + std::to_string(e))) << e;
    EXPECT_EQ(doc.variant(), GameVariant::Xp);
    // Caption 9 is one that differs between the generations: "Intelligence Plus" here, "Spirit
    // Plus" for vx content in the next test.
    EXPECT_EQ(doc.statCaptions()[6], "Strength Plus");
    EXPECT_EQ(doc.statCaptions()[9], "Intelligence Plus");
}

// The variant is settled in two steps. The extension sets it first, even if the header is then
// refused, and the content of an accepted file has the last word. For "a.rxdata" with vx content,
// a refused open gives Xp and a successful one gives Vx. An extension that is not recognised
// leaves the earlier variant until content decides: "a.sav" stays Vx after the refusal and becomes
// Xp after the open.
TEST(OpenSave, GenerationFromExtensionThenContent)
{
    struct Case {
        const char* name;
        const char* file;
        bool vxContent;
        // Set before both opens. In the first three cases it is the opposite of the expected
        // result, so a variant that was never touched cannot pass for one that was decided.
        GameVariant before;
        GameVariant afterRejectedHeader; // decided by the extension alone
        GameVariant afterOpen;
    };
    const Case cases[] = {
        {"xp save", "a.rxdata", false, GameVariant::Vx, GameVariant::Xp, GameVariant::Xp},
        {"capital extension", "a.RVDATA", true, GameVariant::Xp, GameVariant::Vx, GameVariant::Vx},
        {"vx backup", "a.rvbak", true, GameVariant::Xp, GameVariant::Vx, GameVariant::Vx},
        {"vx content under an xp name", "a.rxdata", true, GameVariant::Xp, GameVariant::Xp, GameVariant::Vx},
        {"other extension keeps the previous", "a.sav", false, GameVariant::Vx, GameVariant::Vx, GameVariant::Xp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        MiniSaveOptions options;
        options.vx = c.vxContent;
        ByteBuilder b = makeMiniSave(options);
        SaveDocument doc;

        b.data[2] = 'X'; // no Marshal value starts so
        writeFile(dir.file(c.file), b.data);
        doc.setVariant(c.before);
        EXPECT_TRUE(doc.open(dir.file(c.file)).message().starts_with(msg::IncorrectData));
        EXPECT_EQ(doc.variant(), c.afterRejectedHeader);

        // Puts the array type byte back after the two version bytes, which makes the same file
        // readable again.
        b.data[2] = '[';
        writeFile(dir.file(c.file), b.data);
        // The refused open may already have changed the variant, so it is set again; otherwise the
        // second open would start from the result of the first.
        doc.setVariant(c.before);
        ASSERT_EQ(doc.open(dir.file(c.file)).message(), "");
        EXPECT_EQ(doc.variant(), c.afterOpen);
        // Captions follow the content and not the name: the vx content stored as "a.rxdata" still
        // gets "Spirit Plus".
        EXPECT_EQ(doc.statCaptions()[9], c.vxContent ? "Spirit Plus" : "Intelligence Plus");
    }
}

// Runs broken, cut and unusual files through an open and separates two outcomes. With an expected
// message the open fails, the kind matches and the image is empty. Without one the file is loaded,
// and pagesProblem tells whether the page fields were all found.
TEST(OpenSave, BadInputIsRefusedAndNothingStaysOpen)
{
    TempDir dir;
    const ByteBuilder good = makeMiniSave();
    // Takes the bytes by value, so the good save stays unchanged for the other cases. Only the
    // first bytes are overwritten and the size stays the same, which keeps a bad header from being
    // mistaken for a bad size.
    auto withHeader = [](std::vector<uint8_t> bytes, std::initializer_list<uint8_t> head) {
        std::copy(head.begin(), head.end(), bytes.begin());
        return bytes;
    };
    // Keeps the bytes in front of a mark, plus extra more. With extra = 0 the file ends directly
    // before the marked position.
    auto cutAt = [&](const char* mark, int32_t extra) {
        return std::vector<uint8_t>(good.data.begin(), good.data.begin() + good.at(mark) + extra);
    };
    MiniSaveOptions noEncounter;
    noEncounter.omitEncounter = true;
    std::vector<uint8_t> upperCase = good.data;
    // PosGold lies just after the type byte 'i' of the value, so the name's letters are at PosGold
    // - 5 to PosGold - 2. The loop turns "gold" into "GOLD" and leaves the '@' and the 'i' alone.
    // The length stays the same, so the file still parses and only the lookup by name fails.
    for (int32_t i = good.at("PosGold") - 5; i < good.at("PosGold") - 1; ++i)
        upperCase[static_cast<size_t>(i)] = static_cast<uint8_t>(std::toupper(upperCase[static_cast<size_t>(i)]));

    // the kind is what callers act on; it matters only where a message is expected
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string expected;
        ErrorKind kind = ErrorKind::Internal;
        std::string pagesProblem = {}; // a whole file opens, without the pages when this is set
    };
    // At 8192 bytes the size itself is refused. The first 8 bytes come from a good save, so the
    // header cannot be the cause.
    std::vector<uint8_t> exact(8192, 'x');
    std::copy(good.data.begin(), good.data.begin() + 8, exact.begin());
    std::vector<uint8_t> justEnough = good.data;
    // One byte past the refused size, 8193, is the smallest size accepted here, and the case
    // expects a full open with its page fields.
    justEnough.resize(8193);
    // The cut files are kept above 8192 bytes, by padding with zeros to 8193 or by cutting at
    // 8500. Shorter ones would be refused for their size before their structure was read, and the
    // case would test the wrong thing.
    const Case cases[] = {
        {"empty", {}, msg::FileEmpty, ErrorKind::FileSize},
        {"exactly 8192 bytes", exact, msg::IncorrectFileSize, ErrorKind::FileSize},
        {"8193 bytes", justEnough, ""},
        {"wrong marshal version", withHeader(good.data, {0x04, 0x09}), msg::IncorrectData, ErrorKind::NotASave},
        {"no value after the header", withHeader(good.data, {0x04, 0x08, 'X'}), msg::IncorrectData, ErrorKind::NotASave},
        {"header right, structure not", withHeader(good.data, {0x04, 0x08, '[', 0x00, '[', 0xFF, '"', 0x00}), msg::CannotFindString, ErrorKind::MissingField},
        {"missing field", makeMiniSave(noEncounter).data, "", ErrorKind::Internal,
         "Game_System's @encounter_disabled is missing, so only the Objects page can show the save. "},
        {"cut inside the party", [&] { auto b = cutAt("PosArmors", 0); b.resize(std::max<size_t>(b.size(), 8193), 0); return b; }(), msg::CannotFindString, ErrorKind::MissingField},
        {"upper-case field name is another field", upperCase, "", ErrorKind::Internal,
         "Game_Party's @gold is missing, so only the Objects page can show the save. "},
        {"another layout", makeOtherLayoutSave().data, "", ErrorKind::Internal,
         "The save has no Game_System object, so only the Objects page can show it. "},
        {"another layout, cut", [] { auto b = makeOtherLayoutSave(9000).data; b.resize(8500); return b; }(),
         msg::CannotFindString, ErrorKind::MissingField},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir.file("game.rxdata"), c.bytes);
        SaveDocument doc;
        // a damaged file says where after the message
        const Status opened = doc.open(dir.file("game.rxdata"));
        const std::string error = opened.message();
        // Every string starts with the empty string, so a case that expects success has to ask for
        // an empty error; starts_with alone would accept any failure.
        EXPECT_TRUE(c.expected.empty() ? error.empty() : error.starts_with(c.expected)) << error;
        EXPECT_EQ(doc.loaded(), c.expected.empty());
        EXPECT_EQ(doc.pagesProblem(), c.pagesProblem);
        // hasPageFields and pagesProblem must agree. Refused files also expect an empty problem
        // and so report true here, which is why loaded is checked separately.
        EXPECT_EQ(doc.hasPageFields(), c.pagesProblem.empty());
        if (!c.expected.empty()) {
            EXPECT_EQ(opened.kind(), c.kind);
            EXPECT_TRUE(doc.image().empty());
        }
    }
}

// A whole save without the pages' classes opens for the reads and writes by path; every write
// the pages make is refused as MissingField with the reason, and nothing is written.
TEST(OpenSave, AnotherLayoutOpensWithoutThePages)
{
    struct Case {
        const char* file;
        GameVariant variant;
    };
    const Case cases[] = {{"game.rxdata", GameVariant::Xp}, {"Save01.rvdata2", GameVariant::Vx},
                          {"SAVE01.RVDATA2", GameVariant::Vx}, {"game.sav", GameVariant::Xp}};
    const ByteBuilder b = makeOtherLayoutSave();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        writeFile(dir.file(c.file), b.data);
        SaveDocument doc;
        std::vector<Error> told;
        // Collects the refusals in the order they are reported. The flag must stay false: a
        // refused write leaves the document open.
        doc.setErrorHandler([&](const Error& error, bool closed) {
            EXPECT_FALSE(closed);
            told.push_back(error);
        });
        ASSERT_EQ(doc.open(dir.file(c.file)).message(), "");
        EXPECT_EQ(doc.variant(), c.variant);
        EXPECT_EQ(doc.dumpCount(), 4u);
        // None of the page classes were found, so the index must equal a default one, with no
        // field filled in halfway.
        EXPECT_EQ(doc.index(), SaveIndex{});
        EXPECT_TRUE(doc.actors().empty());
        EXPECT_TRUE(doc.checkBeforeWrite().ok());

        // The next writes go through different functions, and each has to report exactly one
        // error: writeFixnum, writeSystemFlag, resetSaveCount and insertHashPair make the four
        // counted below. The state read after them must add none.
        EXPECT_EQ(doc.writeFixnum(7, doc.position(PosGold), false), 0);
        EXPECT_FALSE(writeSystemFlag(doc, SystemFlag::SaveDisabled, true));
        EXPECT_FALSE(resetSaveCount(doc));
        // Gives the insert a position that really lies in the file. With that in place the refusal
        // has to come from the missing page fields and not from an unset position.
        doc.position(PosInventoryEnd) = b.at("TimerCount");
        EXPECT_FALSE(doc.insertHashPair(1, 1));
        // Reading does not fail without the pages; it returns the count of a default SystemState.
        EXPECT_EQ(readSystemState(doc).saveCount, SystemState{}.saveCount);
        ASSERT_EQ(told.size(), 4u);
        expectPagesRefused(doc, told, b.data);
    }
}

// A missing file and a folder are both refused as FileAccess, and the message for the missing file
// contains its name. The same document is used throughout, so each open also has to cope with what
// the one before left.
TEST(OpenSave, UnreadablePathsNameTheFile)
{
    TempDir dir;
    SaveDocument doc;
    const Status none = doc.open(dir.file("none.rxdata"));
    const std::string missing = none.message();
    // Ends the test here if the open succeeded, because substr below throws on a message shorter
    // than two characters.
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.kind(), ErrorKind::FileAccess);
    EXPECT_NE(missing.find("none.rxdata"), std::string::npos) << missing;
    EXPECT_EQ(missing.substr(missing.size() - 2), ". ");
    const Status folder = doc.open(dir.path());
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.kind(), ErrorKind::FileAccess);
    EXPECT_FALSE(doc.loaded());

    // opening a bad file after a good one leaves nothing open
    writeFile(dir.file("good.rxdata"), makeMiniSave().data);
    // The good open must really succeed, or the checks after the bad one would pass without
    // anything having been closed.
    ASSERT_EQ(doc.open(dir.file("good.rxdata")).message(), "");
    writeFile(dir.file("bad.rxdata"), {});
    EXPECT_EQ(doc.open(dir.file("bad.rxdata")).message(), msg::FileEmpty);
    EXPECT_FALSE(doc.loaded());
    EXPECT_TRUE(doc.image().empty());
}

// The open keeps nodes only for what the index reads, but checks every byte: a fault deep in
// a dump it steps over (the map's events here) is still found, with its dump and offset, and
// the save opens as far as it reads. An anchor a dump holds a level down is still found.
TEST(OpenSave, SteppedOverDumpsAreStillChecked)
{
    TempDir dir;
    for (const char* name : {"xp_basic.rxdata", "vx_decoy.rvdata"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> original = readFile(fixturePath(name));
        const MarshalStructure full = readMarshalStream(original);
        // The fixture has to be whole to begin with, so that the damage found later can only be
        // the byte changed below.
        ASSERT_FALSE(full.damage);
        // a whole number deep inside the map's dump, which the index does not read
        int map = -1;
        for (size_t d = 0; d < full.dumps.size(); ++d) {
            if (full.nameOf(full.dumps[d].root) == "Game_Map")
                map = static_cast<int>(d);
        }
        ASSERT_GE(map, 0);
        int32_t deep = -1;
        const int32_t root = full.dumps[static_cast<size_t>(map)].root;
        // Nodes are stored in reading order and next is the index after a node's last descendant,
        // so root to next covers the whole dump. The search stops at the first whole number at
        // least four levels down.
        for (int32_t k = root; k < full.nodes[static_cast<size_t>(root)].next; ++k) {
            if (full.nodes[static_cast<size_t>(k)].type == 'i' && full.nodes[static_cast<size_t>(k)].depth >= 4) {
                deep = full.nodes[static_cast<size_t>(k)].start;
                break;
            }
        }
        ASSERT_GT(deep, 0);
        std::vector<uint8_t> bent = original;
        // start is the offset of the node's type byte. Overwriting it with 0xFE, which is no
        // Marshal type, makes the fault appear at exactly that offset.
        bent[static_cast<size_t>(deep)] = 0xFE;
        writeFile(dir.file("bent.rxdata"), bent);
        SaveDocument doc;
        // Damage does not fail the open: the message is empty and the fault is reported through
        // damage().
        ASSERT_EQ(doc.open(dir.file("bent.rxdata")).message(), "");
        ASSERT_TRUE(doc.damage());
        EXPECT_EQ(doc.damage()->dump, map);
        EXPECT_EQ(doc.damage()->offset, deep);
        EXPECT_EQ(doc.damage()->reason, "an unknown type byte 0xFE");
    }

    // Game_Party wrapped in a one-element array: found a level down, its fields in place
    const ByteBuilder b = makeMiniSave();
    std::vector<uint8_t> wrapped = b.data;
    // Walks back from the gold value to the 'o' that starts the party object. The literal repeats
    // the bytes between them: 'o', ':', a length, "Game_Party", the field count, ':', a length,
    // "@gold" and 'i', 22 in all. It relies on @gold being the party's first field.
    const int32_t party = b.at("PosGold") - static_cast<int32_t>(std::string_view("o:\x0FGame_Party\x09:\x0A@gold\x69").size());
    ASSERT_EQ(wrapped[static_cast<size_t>(party)], 'o');
    // Marshal stores small counts with 5 added, so 0x06 means one element. The two new bytes make
    // the party the only element of an array.
    wrapped.insert(wrapped.begin() + party, {'[', 0x06});
    writeFile(dir.file("wrapped.rxdata"), wrapped);
    SaveDocument doc;
    ASSERT_EQ(doc.open(dir.file("wrapped.rxdata")).message(), "");
    EXPECT_FALSE(doc.damage());
    // Both positions lie behind the inserted array header, so they move by its 2 bytes. The value
    // read there is still 100.
    EXPECT_EQ(doc.position(PosGold), b.at("PosGold") + 2);
    EXPECT_EQ(doc.storedFixnum(doc.position(PosGold)), 100);
    EXPECT_EQ(doc.position(PosItems), b.at("PosItems") + 2);
}

// The open keeps only what the index reads; a whole dump's nodes are there on demand, the
// broken dump of a damaged file as far as it reads.
TEST(OpenSave, AWholeDumpsNodesOnDemand)
{
    TempDir dir;
    const ByteBuilder b = makeMiniSave();
    // cut inside the map's string, the last dump
    std::vector<uint8_t> broken = b.data;
    broken.resize(broken.size() - 10);
    writeFile(dir.file("broken.rxdata"), broken);
    SaveDocument doc;
    ASSERT_EQ(doc.open(dir.file("broken.rxdata")).message(), "");
    ASSERT_TRUE(doc.damage());
    EXPECT_EQ(doc.dumpCount(), 6u);

    // Dump 4 lies in front of the cut, so its tree is complete even though the file is damaged.
    const std::optional<MarshalStructure> party = doc.dumpTree(4);
    ASSERT_TRUE(party);
    EXPECT_FALSE(party->damage);
    const int32_t root = party->dumps.at(0).root;
    EXPECT_EQ(party->nameOf(root), "Game_Party");
    const std::optional<int32_t> items = party->ivar(root, "@items");
    ASSERT_TRUE(items);
    // A hash's children are its keys and values in turn, so three pairs give six nodes.
    EXPECT_EQ(party->children(*items).size(), 6u) << "three pairs, every element kept";

    const std::optional<MarshalStructure> map = doc.dumpTree(5);
    ASSERT_TRUE(map);
    ASSERT_TRUE(map->damage);
    EXPECT_EQ(map->damage->dump, 5);
    // The string promises more bytes than the file has, so the fault is placed at the end of the
    // file. Its offset counts from the start of the file, not of the dump.
    EXPECT_EQ(map->damage->offset, static_cast<int32_t>(broken.size()));
    EXPECT_EQ(map->damagedRoot, 0);
    // Dumps are numbered from 0 and there are six, so 6 is the first number without one.
    EXPECT_FALSE(doc.dumpTree(6));
}

// A file too large to be a save says what the limit is; a large file of something else is
// refused from its first bytes (both files are sparse: nothing is written to disk).
TEST(OpenSave, LargeFilesAreRefusedByTheirSizeOrFirstBytes)
{
    TempDir dir;
    // The file has to exist before resize_file can grow it. The added range reads as zeros.
    const auto sparse = [&](const char* name, int64_t size) {
        writeFile(dir.file(name), {});
        std::filesystem::resize_file(dir.file(name), static_cast<uintmax_t>(size));
        return dir.file(name);
    };
    SaveDocument doc;
    // MaximumSize is 1073741824 bytes, or 1 GiB, so this file is too large by a single byte and
    // the message gives its exact size.
    const Status huge = doc.open(sparse("huge.rxdata", SaveDocument::MaximumSize + 1));
    ASSERT_FALSE(huge.ok());
    EXPECT_EQ(huge.kind(), ErrorKind::FileSize);
    const std::string tooLarge = huge.message();
    EXPECT_TRUE(tooLarge.starts_with(msg::IncorrectFileSize)) << tooLarge;
    EXPECT_NE(tooLarge.find("\"" + dir.file("huge.rxdata").string() + "\" holds 1073741825 bytes"), std::string::npos) << tooLarge;
    EXPECT_NE(tooLarge.find("up to 1 GiB"), std::string::npos) << tooLarge;
    // Exactly the maximum passes the size check, so the refusal has to come from the header: the
    // file begins with zeros where a Marshal stream has 4 and 8.
    EXPECT_TRUE(doc.open(sparse("zeros.rxdata", SaveDocument::MaximumSize)).message().starts_with(msg::IncorrectData));
    EXPECT_FALSE(doc.loaded());
}
