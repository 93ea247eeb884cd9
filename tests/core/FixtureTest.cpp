/*
 * Opens prepared save files through SaveDocument and compares what it finds with two outside
 * sources: a JSON ground truth stored for a fixture, and the value-by-value listing Ruby gives of
 * a save. The first test only reads; the second edits a temporary copy, writes it, and requires
 * the difference between Ruby's listings before and after to be exactly the expected lines; the
 * third has a script generate large saves. The helpers share the document's position index, which
 * edits of differing width shift, so they look a position up again for each step instead of
 * carrying offsets from one edit to the next.
 */
#include "MarshalReader.h"
#include "MiniSave.h"
#include "Oracle.h"
#include "SaveDocument.h"
#include "SaveFileOps.h"
#include "SystemFlags.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace quarlo;
using namespace quarlo::test;

namespace {

// The expected variant comes from the ground truth, not from the file extension. A name added here
// needs both the fixture and its ground truth.
const char* const Fixtures[] = {"xp_basic.rxdata", "xp_reordered.rxdata", "xp_edge.rxdata", "vx_basic.rvdata",
                                "vx_reordered.rvdata", "vx_edge.rvdata", "vx_named_as_xp.rxdata",
                                "xp_decoy.rxdata", "vx_decoy.rvdata", "xp_mixed.rxdata", "vx_mixed.rvdata"};

// Where an array (one Fixnum an entry) or a hash (two) ends, walked as the game wrote it.
int32_t endOfFixnums(const SaveDocument& doc, IndexField slot, int perEntry)
{
    // The slot points at the count's body, behind the type byte, and the end of a read is one past
    // its last byte. So count.end is already the type byte of the first entry.
    const FixnumRead count = doc.readFixnumAt(doc.position(slot)).value_or(FixnumRead{});
    int32_t at = count.end;
    // A hash of 3 pairs takes 2 * 3 = 6 steps. A failed read advances by one byte, so the loop
    // still ends after the counted steps, though its result then means nothing.
    for (int64_t i = 0; i < perEntry * count.value; ++i)
        at = doc.readFixnumAt(at + 1).value_or(FixnumRead{0, at + 1}).end; // the type byte, then the body
    // One past the last entry, which is where a new one goes. For an empty container the loop does
    // not run and this is the byte right behind the count.
    return at;
}

// Adds a pair the way the inventory page does: the pair, then the count.
void insertPair(SaveDocument& doc, IndexField slot, int64_t key, int64_t value)
{
    // insertHashPair is given no place, so the end of this particular hash has to be put in the
    // index first. The walk relies on the count still being the old one.
    doc.position(PosInventoryEnd) = endOfFixnums(doc, slot, 2);
    ASSERT_TRUE(doc.insertHashPair(key, value));
    // The count goes last: it lies ahead of the pairs, and a wider count moves them all, which
    // would leave an end computed earlier pointing into the wrong bytes.
    doc.writeFixnum(doc.readFixnum(doc.position(slot)).value() + 1, doc.position(slot), false);
}

// Appends to the skill array the way the player page does.
void appendSkill(SaveDocument& doc, int64_t id)
{
    const int64_t count = doc.readFixnum(doc.position(PosSkills)).value();
    // The last argument true adds a new element, while false replaces the body of an existing one.
    // The end is found with the old count; had the count been raised first, the walk would run one
    // element past the array.
    ASSERT_GT(doc.writeFixnum(id, endOfFixnums(doc, PosSkills, 1), true), 0);
    doc.writeFixnum(count + 1, doc.position(PosSkills), false);
}

void setGold(SaveDocument& doc, int64_t gold)
{
    doc.writeFixnum(gold, doc.position(PosGold), false);
}

} // namespace

// The fields of the initially selected actor are checked before any call to selectActor, because
// selecting an actor points the same index slots at that actor's fields.
TEST(Fixtures, IndexMatchesTheGroundTruth)
{
    for (const char* name : Fixtures) {
        SCOPED_TRACE(name);
        const nlohmann::json truth = groundTruth(name);
        SaveDocument doc;
        // Comparing the message with an empty text, instead of asking for success, makes a failure
        // print why the save did not open.
        ASSERT_EQ(doc.open(fixturePath(name)).message(), "");
        EXPECT_EQ(doc.variant() == GameVariant::Vx ? "Vx" : "Xp", truth["variant"]);
        const nlohmann::json& index = truth["index"];
        const std::pair<IndexField, const char*> named[] = {
            {PosArmors, "PosArmors"}, {PosWeapons, "PosWeapons"}, {PosItems, "PosItems"},
            {PosActorName, "PosActorName"}, {PosCharacterName, "PosCharacterName"},
            {PosSaveDisabled, "PosSaveDisabled"}, {PosMenuDisabled, "PosMenuDisabled"},
            {PosEncounterDisabled, "PosEncounterDisabled"}, {PosSaveCount, "PosSaveCount"},
            {PosGold, "PosGold"}, {PosExpList, "PosExpList"}, {PosSkills, "PosSkills"}, {PosSwitches, "PosSwitches"},
            {PosVariables, "PosVariables"}};
        for (auto [slot, key] : named)
            EXPECT_EQ(doc.position(slot), index[key].get<int32_t>()) << key;
        for (int r = 0; r < StatCount; ++r)
            EXPECT_EQ(doc.position(statIndexField(r)), index["PosStats"][static_cast<size_t>(r)].get<int32_t>()) << r;
        for (int e = 0; e < EquipCount; ++e)
            EXPECT_EQ(doc.position(equipIndexField(e)), index["PosEquip"][static_cast<size_t>(e)].get<int32_t>()) << e;
        // the Game_Actors copy of the first actor, not the party's copy
        EXPECT_EQ(doc.readString(doc.position(PosActorName)), truth["actor"]["name"].get<std::string>());
        EXPECT_EQ(doc.readFixnum(doc.position(PosStats)), truth["actor"]["stats"][0].get<int64_t>());
        EXPECT_EQ(doc.readFixnum(doc.position(PosGold)), truth["gold"].get<int64_t>());
        EXPECT_EQ(doc.variablesProblem(), "");

        // every stored actor, and its fields once selected
        const nlohmann::json& actors = truth["actors"];
        // Fatal on a mismatch, since the loop below uses one index for both lists.
        ASSERT_EQ(doc.actors().size(), actors.size());
        for (size_t a = 0; a < actors.size(); ++a) {
            SCOPED_TRACE("actor " + actors[a]["id"].dump());
            const nlohmann::json& at = actors[a]["index"];
            EXPECT_EQ(doc.actors()[a].id, actors[a]["id"].get<int64_t>());
            EXPECT_EQ(doc.actors()[a].actorId, actors[a]["actor_id"].get<int64_t>());
            EXPECT_EQ(doc.actors()[a].name, actors[a]["name"].get<std::string>());
            ASSERT_TRUE(doc.selectActor(a));
            EXPECT_EQ(doc.selectedActor(), a);
            // findActor goes from a stored id back to the place in the list, the number
            // selectActor takes. The two numbers need not be equal.
            EXPECT_EQ(doc.findActor(doc.actors()[a].id), a);
            const std::pair<IndexField, const char*> fields[] = {
                {PosActorName, "PosActorName"}, {PosCharacterName, "PosCharacterName"},
                {PosExpList, "PosExpList"}, {PosSkills, "PosSkills"}};
            for (auto [slot, key] : fields)
                EXPECT_EQ(doc.position(slot), at[key].get<int32_t>()) << key;
            for (int r = 0; r < StatCount; ++r)
                EXPECT_EQ(doc.position(statIndexField(r)), at["PosStats"][static_cast<size_t>(r)].get<int32_t>()) << r;
            for (int e = 0; e < EquipCount; ++e)
                EXPECT_EQ(doc.position(equipIndexField(e)), at["PosEquip"][static_cast<size_t>(e)].get<int32_t>()) << e;
        }
        // Valid places run from 0 to size - 1, so the size itself is the first one that must be
        // refused.
        EXPECT_FALSE(doc.selectActor(actors.size()));
    }
}

TEST(Fixtures, EditsSurviveRubyAndNothingElseChanges)
{
    // The lists are compared in order, and they stand in text order: dump[10] comes before
    // dump[4]. A container that grows appears in both, because its line carries its size: Array(3)
    // goes and Array(4) comes, along with the line for the new element.
    struct Case {
        const char* fixture;
        std::function<void(SaveDocument&)> edit;
        std::vector<std::string> removed;
        std::vector<std::string> added;
    };
    const Case cases[] = {
        {"xp_basic.rxdata",
         [](SaveDocument& doc) {
             setGold(doc, 101); // short form 0x69 grows to 01 65
             writeSystemFlag(doc, SystemFlag::MenuDisabled, true);
             appendSkill(doc, 9);
             insertPair(doc, PosArmors, 5, 7);
         },
         {"dump[2].@menu_disabled = false", "dump[7].@data[1].@skills : Array(3)", "dump[8].@armors : Hash(3)",
          "dump[8].@gold = 100"},
         {"dump[2].@menu_disabled = true", "dump[7].@data[1].@skills : Array(4)", "dump[7].@data[1].@skills[3] = 9",
          "dump[8].@armors : Hash(4)", "dump[8].@armors{5} = 7", "dump[8].@gold = 101"}},
        {"xp_reordered.rxdata",
         [](SaveDocument& doc) {
             // The save count lies in dump 2, ahead of the party in dump 8. Shrinking it moves the
             // items and the gold, so the two edits below also show that the index followed.
             ASSERT_TRUE(resetSaveCount(doc)); // 300: two bytes shorter
             insertPair(doc, PosItems, 300, 1);
             // In Marshal's form 250 is 01 FA and 70000 is 03 70 11 01, so this grows by two
             // bytes.
             setGold(doc, 70000);
         },
         {"dump[2].@save_count = 300", "dump[8].@gold = 250", "dump[8].@items : Hash(5)"},
         {"dump[2].@save_count = 0", "dump[8].@gold = 70000", "dump[8].@items : Hash(6)", "dump[8].@items{300} = 1"}},
        {"xp_edge.rxdata",
         [](SaveDocument& doc) {
             insertPair(doc, PosArmors, 40, 3); // count 00 becomes 01 01
             appendSkill(doc, 81);
             // nil, true and false are one byte each in the format, so this edit moves nothing
             // behind it.
             writeSystemFlag(doc, SystemFlag::EncounterDisabled, true); // was nil
         },
         {"dump[2].@encounter_disabled = nil", "dump[7].@data[1].@skills : Array(0)", "dump[8].@armors : Hash(0)"},
         {"dump[2].@encounter_disabled = true", "dump[7].@data[1].@skills : Array(1)", "dump[7].@data[1].@skills[0] = 81",
          "dump[8].@armors : Hash(1)", "dump[8].@armors{40} = 3"}},
        {"vx_edge.rvdata",
         [](SaveDocument& doc) {
             ASSERT_TRUE(resetSaveCount(doc)); // 70000: three bytes shorter
             insertPair(doc, PosItems, 131, 9);
             // From the single byte 00 to 03 7F 96 98, three bytes more.
             setGold(doc, 9999999);
         },
         {"dump[10].@gold = 0", "dump[10].@items : Hash(130)", "dump[4].@save_count = 70000"},
         {"dump[10].@gold = 9999999", "dump[10].@items : Hash(131)", "dump[10].@items{131} = 9", "dump[4].@save_count = 0"}},
        // texts ahead of the real objects name every class and field: only the fields change
        {"xp_decoy.rxdata",
         [](SaveDocument& doc) {
             setGold(doc, 70000);
             ASSERT_TRUE(resetSaveCount(doc));
             writeSystemFlag(doc, SystemFlag::MenuDisabled, false);
             // Stat 2 is the current @hp, and the first equip slot on the next line is @weapon_id,
             // as the expected lines show.
             doc.writeFixnum(999, doc.position(statIndexField(2)), false);
             doc.writeFixnum(25, doc.position(PosEquip), false);
             appendSkill(doc, 9);
             insertPair(doc, PosItems, 5, 7);
             // element 3 lies three bytes behind the count
             ASSERT_TRUE(doc.writeOneByteValue(doc.readFixnumAt(doc.position(PosSwitches))->end + 3, 'T'));
         },
         {"dump[2].@menu_disabled = true", "dump[2].@save_count = 42", "dump[3].@data[3] = false",
          "dump[7].@data[1].@hp = 612", "dump[7].@data[1].@skills : Array(3)", "dump[7].@data[1].@weapon_id = 1",
          "dump[8].@gold = 4321", "dump[8].@items : Hash(2)"},
         {"dump[2].@menu_disabled = false", "dump[2].@save_count = 0", "dump[3].@data[3] = true",
          "dump[7].@data[1].@hp = 999", "dump[7].@data[1].@skills : Array(4)", "dump[7].@data[1].@skills[3] = 9",
          "dump[7].@data[1].@weapon_id = 25", "dump[8].@gold = 70000", "dump[8].@items : Hash(3)",
          "dump[8].@items{5} = 7"}},
        {"vx_decoy.rvdata",
         [](SaveDocument& doc) {
             // The opposite direction: 5678 takes three bytes, and 1 fewer, so what follows the
             // gold moves forward.
             setGold(doc, 1);
             ASSERT_TRUE(resetSaveCount(doc));
             writeSystemFlag(doc, SystemFlag::EncounterDisabled, true);
             doc.writeFixnum(77, doc.position(statIndexField(2)), false);
             insertPair(doc, PosItems, 300, 2);
         },
         {"dump[10].@gold = 5678", "dump[10].@items : Hash(2)", "dump[4].@encounter_disabled = false",
          "dump[4].@save_count = 9", "dump[9].@data[1].@hp = 305"},
         {"dump[10].@gold = 1", "dump[10].@items : Hash(3)", "dump[10].@items{300} = 2",
          "dump[4].@encounter_disabled = true", "dump[4].@save_count = 0", "dump[9].@data[1].@hp = 77"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        TempDir dir;
        const auto path = dir.file(c.fixture);
        // Kept in memory because the save below replaces the file at this path; the backup is
        // compared with these bytes.
        const std::vector<uint8_t> original = readFile(fixturePath(c.fixture));
        writeFile(path, original);
        const OracleResult before = runOracle(path);
        ASSERT_TRUE(before.ok) << before.lines.front();

        SaveDocument doc;
        ASSERT_EQ(doc.open(path).message(), "");
        // An ASSERT that fails inside an edit returns only from that lambda or helper. The test is
        // marked as failed, but the run carries on with the checks below.
        c.edit(doc);
        ASSERT_TRUE(doc.loaded());
        ASSERT_EQ(writeSave(doc, path).message(), "");

        const OracleResult after = runOracle(path);
        ASSERT_TRUE(after.ok) << (after.lines.empty() ? "" : after.lines.front());
        const LineDiff diff = diffLines(before.lines, after.lines);
        // Both directions are needed: a value changed by accident would add a line to each list,
        // and a lost one would show up only among the removed.
        EXPECT_EQ(diff.removed, c.removed);
        EXPECT_EQ(diff.added, c.added);
        EXPECT_EQ(readFile(backupPathFor(path, doc.variant())), original);

        // the saved file opens again and the index still finds every field
        SaveDocument again;
        EXPECT_EQ(again.open(path).message(), "");
    }
}

// The benchmarks' object-heavy saves (make_fixtures.rb --heavy) have no ground truth of their
// own: Ruby must read every dump, the index must find the basic fixture's fields behind the
// bulk, and the bulk must be small objects, not bytes a reader steps over.
TEST(Fixtures, HeavySavesReadInRubyAndQuarlo)
{
    for (const GameVariant variant : {GameVariant::Xp, GameVariant::Vx}) {
        const bool xp = variant == GameVariant::Xp;
        SCOPED_TRACE(xp ? "xp" : "vx");
        TempDir dir;
        const auto path = dir.file(xp ? "heavy.rxdata" : "heavy.rvdata");
        // The single quotes keep paths with spaces in one piece for the shell. Only standard
        // output is dropped, so the script's error messages still reach the test log.
        const std::string command = std::string("'") + QUARLO_RUBY + "' '" + QUARLO_SOURCE_DIR +
                                    "/tools/fixtures/make_fixtures.rb' --heavy 300000 --variant " +
                                    (xp ? "xp" : "vx") + " '" + path.string() + "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        // The script aims at the requested size without hitting it exactly; 5 percent either way,
        // 285000 to 315000 bytes, is accepted.
        EXPECT_NEAR(static_cast<double>(std::filesystem::file_size(path)), 300000.0, 15000.0);

        const OracleResult oracle = runOracle(path);
        ASSERT_TRUE(oracle.ok) << (oracle.lines.empty() ? "" : oracle.lines.front());

        SaveDocument doc;
        ASSERT_EQ(doc.open(path).message(), "");
        EXPECT_EQ(doc.variant(), variant);
        EXPECT_EQ(doc.readFixnum(doc.position(PosGold)), xp ? 100 : 1234);
        // A container's slot holds its count, so this reads the number of entries: 5001, for
        // indexes 0 to 5000.
        EXPECT_EQ(doc.readFixnum(doc.position(PosSwitches)), 5001);
        EXPECT_EQ(doc.readFixnum(doc.position(PosVariables)), 5001);
        EXPECT_EQ(doc.readFixnum(doc.position(PosItems)), 400);
        EXPECT_EQ(doc.variablesProblem(), "");

        // a value every few bytes; a save padded with one Table has a few hundred in all
        const MarshalStructure all = readMarshalStream(doc.image().bytes());
        EXPECT_FALSE(all.damage);
        // At 300000 bytes this asks for more than 37500 values, an average of under eight bytes
        // each.
        EXPECT_GT(all.nodes.size(), static_cast<size_t>(doc.image().size() / 8));
    }
}
