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

const char* const Fixtures[] = {"xp_basic.rxdata", "xp_reordered.rxdata", "xp_edge.rxdata", "vx_basic.rvdata",
                                "vx_reordered.rvdata", "vx_edge.rvdata", "vx_named_as_xp.rxdata",
                                "xp_decoy.rxdata", "vx_decoy.rvdata", "xp_mixed.rxdata", "vx_mixed.rvdata"};

// Where an array (one Fixnum an entry) or a hash (two) ends, walked as the game wrote it.
int32_t EndOfFixnums(const SaveDocument& doc, IndexField slot, int perEntry)
{
    const FixnumRead count = doc.ReadFixnumAt(doc.Position(slot)).value_or(FixnumRead{});
    int32_t at = count.end;
    for (int64_t i = 0; i < perEntry * count.value; ++i)
        at = doc.ReadFixnumAt(at + 1).value_or(FixnumRead{0, at + 1}).end; // the type byte, then the body
    return at;
}

// Adds a pair the way the inventory page does: the pair, then the count.
void InsertPair(SaveDocument& doc, IndexField slot, int64_t key, int64_t value)
{
    doc.Position(PosInventoryEnd) = EndOfFixnums(doc, slot, 2);
    ASSERT_TRUE(doc.InsertHashPair(key, value));
    doc.WriteFixnum(doc.ReadFixnum(doc.Position(slot)).value() + 1, doc.Position(slot), false);
}

// Appends to the skill array the way the player page does.
void AppendSkill(SaveDocument& doc, int64_t id)
{
    const int64_t count = doc.ReadFixnum(doc.Position(PosSkills)).value();
    ASSERT_GT(doc.WriteFixnum(id, EndOfFixnums(doc, PosSkills, 1), true), 0);
    doc.WriteFixnum(count + 1, doc.Position(PosSkills), false);
}

void SetGold(SaveDocument& doc, int64_t gold)
{
    doc.WriteFixnum(gold, doc.Position(PosGold), false);
}

} // namespace

TEST(Fixtures, IndexMatchesTheGroundTruth)
{
    for (const char* name : Fixtures) {
        SCOPED_TRACE(name);
        const nlohmann::json truth = GroundTruth(name);
        SaveDocument doc;
        ASSERT_EQ(doc.Open(FixturePath(name)).message(), "");
        EXPECT_EQ(doc.Variant() == GameVariant::Vx ? "Vx" : "Xp", truth["variant"]);
        const nlohmann::json& index = truth["index"];
        const std::pair<IndexField, const char*> named[] = {
            {PosArmors, "PosArmors"}, {PosWeapons, "PosWeapons"}, {PosItems, "PosItems"},
            {PosActorName, "PosActorName"}, {PosCharacterName, "PosCharacterName"},
            {PosSaveDisabled, "PosSaveDisabled"}, {PosMenuDisabled, "PosMenuDisabled"},
            {PosEncounterDisabled, "PosEncounterDisabled"}, {PosSaveCount, "PosSaveCount"},
            {PosGold, "PosGold"}, {PosExpList, "PosExpList"}, {PosSkills, "PosSkills"}, {PosSwitches, "PosSwitches"},
            {PosVariables, "PosVariables"}};
        for (auto [slot, key] : named)
            EXPECT_EQ(doc.Position(slot), index[key].get<int32_t>()) << key;
        for (int r = 0; r < StatCount; ++r)
            EXPECT_EQ(doc.Position(StatIndexField(r)), index["PosStats"][static_cast<size_t>(r)].get<int32_t>()) << r;
        for (int e = 0; e < EquipCount; ++e)
            EXPECT_EQ(doc.Position(EquipIndexField(e)), index["PosEquip"][static_cast<size_t>(e)].get<int32_t>()) << e;
        // the Game_Actors copy of the first actor, not the party's copy
        EXPECT_EQ(doc.ReadString(doc.Position(PosActorName)), truth["actor"]["name"].get<std::string>());
        EXPECT_EQ(doc.ReadFixnum(doc.Position(PosStats)), truth["actor"]["stats"][0].get<int64_t>());
        EXPECT_EQ(doc.ReadFixnum(doc.Position(PosGold)), truth["gold"].get<int64_t>());
        EXPECT_EQ(doc.VariablesProblem(), "");

        // every stored actor, and its fields once selected
        const nlohmann::json& actors = truth["actors"];
        ASSERT_EQ(doc.Actors().size(), actors.size());
        for (size_t a = 0; a < actors.size(); ++a) {
            SCOPED_TRACE("actor " + actors[a]["id"].dump());
            const nlohmann::json& at = actors[a]["index"];
            EXPECT_EQ(doc.Actors()[a].id, actors[a]["id"].get<int64_t>());
            EXPECT_EQ(doc.Actors()[a].actorId, actors[a]["actor_id"].get<int64_t>());
            EXPECT_EQ(doc.Actors()[a].name, actors[a]["name"].get<std::string>());
            ASSERT_TRUE(doc.SelectActor(a));
            EXPECT_EQ(doc.SelectedActor(), a);
            EXPECT_EQ(doc.FindActor(doc.Actors()[a].id), a);
            const std::pair<IndexField, const char*> fields[] = {
                {PosActorName, "PosActorName"}, {PosCharacterName, "PosCharacterName"},
                {PosExpList, "PosExpList"}, {PosSkills, "PosSkills"}};
            for (auto [slot, key] : fields)
                EXPECT_EQ(doc.Position(slot), at[key].get<int32_t>()) << key;
            for (int r = 0; r < StatCount; ++r)
                EXPECT_EQ(doc.Position(StatIndexField(r)), at["PosStats"][static_cast<size_t>(r)].get<int32_t>()) << r;
            for (int e = 0; e < EquipCount; ++e)
                EXPECT_EQ(doc.Position(EquipIndexField(e)), at["PosEquip"][static_cast<size_t>(e)].get<int32_t>()) << e;
        }
        EXPECT_FALSE(doc.SelectActor(actors.size()));
    }
}

TEST(Fixtures, EditsSurviveRubyAndNothingElseChanges)
{
    struct Case {
        const char* fixture;
        std::function<void(SaveDocument&)> edit;
        std::vector<std::string> removed;
        std::vector<std::string> added;
    };
    const Case cases[] = {
        {"xp_basic.rxdata",
         [](SaveDocument& doc) {
             SetGold(doc, 101); // short form 0x69 grows to 01 65
             WriteSystemFlag(doc, SystemFlag::MenuDisabled, true);
             AppendSkill(doc, 9);
             InsertPair(doc, PosArmors, 5, 7);
         },
         {"dump[2].@menu_disabled = false", "dump[7].@data[1].@skills : Array(3)", "dump[8].@armors : Hash(3)",
          "dump[8].@gold = 100"},
         {"dump[2].@menu_disabled = true", "dump[7].@data[1].@skills : Array(4)", "dump[7].@data[1].@skills[3] = 9",
          "dump[8].@armors : Hash(4)", "dump[8].@armors{5} = 7", "dump[8].@gold = 101"}},
        {"xp_reordered.rxdata",
         [](SaveDocument& doc) {
             ASSERT_TRUE(ResetSaveCount(doc)); // 300: two bytes shorter
             InsertPair(doc, PosItems, 300, 1);
             SetGold(doc, 70000);
         },
         {"dump[2].@save_count = 300", "dump[8].@gold = 250", "dump[8].@items : Hash(5)"},
         {"dump[2].@save_count = 0", "dump[8].@gold = 70000", "dump[8].@items : Hash(6)", "dump[8].@items{300} = 1"}},
        {"xp_edge.rxdata",
         [](SaveDocument& doc) {
             InsertPair(doc, PosArmors, 40, 3); // count 00 becomes 01 01
             AppendSkill(doc, 81);
             WriteSystemFlag(doc, SystemFlag::EncounterDisabled, true); // was nil
         },
         {"dump[2].@encounter_disabled = nil", "dump[7].@data[1].@skills : Array(0)", "dump[8].@armors : Hash(0)"},
         {"dump[2].@encounter_disabled = true", "dump[7].@data[1].@skills : Array(1)", "dump[7].@data[1].@skills[0] = 81",
          "dump[8].@armors : Hash(1)", "dump[8].@armors{40} = 3"}},
        {"vx_edge.rvdata",
         [](SaveDocument& doc) {
             ASSERT_TRUE(ResetSaveCount(doc)); // 70000: three bytes shorter
             InsertPair(doc, PosItems, 131, 9);
             SetGold(doc, 9999999);
         },
         {"dump[10].@gold = 0", "dump[10].@items : Hash(130)", "dump[4].@save_count = 70000"},
         {"dump[10].@gold = 9999999", "dump[10].@items : Hash(131)", "dump[10].@items{131} = 9", "dump[4].@save_count = 0"}},
        // texts ahead of the real objects name every class and field: only the fields change
        {"xp_decoy.rxdata",
         [](SaveDocument& doc) {
             SetGold(doc, 70000);
             ASSERT_TRUE(ResetSaveCount(doc));
             WriteSystemFlag(doc, SystemFlag::MenuDisabled, false);
             doc.WriteFixnum(999, doc.Position(StatIndexField(2)), false);
             doc.WriteFixnum(25, doc.Position(PosEquip), false);
             AppendSkill(doc, 9);
             InsertPair(doc, PosItems, 5, 7);
             // element 3 lies three bytes behind the count
             ASSERT_TRUE(doc.WriteOneByteValue(doc.ReadFixnumAt(doc.Position(PosSwitches))->end + 3, 'T'));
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
             SetGold(doc, 1);
             ASSERT_TRUE(ResetSaveCount(doc));
             WriteSystemFlag(doc, SystemFlag::EncounterDisabled, true);
             doc.WriteFixnum(77, doc.Position(StatIndexField(2)), false);
             InsertPair(doc, PosItems, 300, 2);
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
        const std::vector<uint8_t> original = ReadFile(FixturePath(c.fixture));
        WriteFile(path, original);
        const OracleResult before = RunOracle(path);
        ASSERT_TRUE(before.ok) << before.lines.front();

        SaveDocument doc;
        ASSERT_EQ(doc.Open(path).message(), "");
        c.edit(doc);
        ASSERT_TRUE(doc.Loaded());
        ASSERT_EQ(WriteSave(doc, path).message(), "");

        const OracleResult after = RunOracle(path);
        ASSERT_TRUE(after.ok) << (after.lines.empty() ? "" : after.lines.front());
        const LineDiff diff = DiffLines(before.lines, after.lines);
        EXPECT_EQ(diff.removed, c.removed);
        EXPECT_EQ(diff.added, c.added);
        EXPECT_EQ(ReadFile(BackupPathFor(path, doc.Variant())), original);

        // the saved file opens again and the index still finds every field
        SaveDocument again;
        EXPECT_EQ(again.Open(path).message(), "");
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
        const std::string command = std::string("'") + QUARLO_RUBY + "' '" + QUARLO_SOURCE_DIR +
                                    "/tools/fixtures/make_fixtures.rb' --heavy 300000 --variant " +
                                    (xp ? "xp" : "vx") + " '" + path.string() + "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_NEAR(static_cast<double>(std::filesystem::file_size(path)), 300000.0, 15000.0);

        const OracleResult oracle = RunOracle(path);
        ASSERT_TRUE(oracle.ok) << (oracle.lines.empty() ? "" : oracle.lines.front());

        SaveDocument doc;
        ASSERT_EQ(doc.Open(path).message(), "");
        EXPECT_EQ(doc.Variant(), variant);
        EXPECT_EQ(doc.ReadFixnum(doc.Position(PosGold)), xp ? 100 : 1234);
        EXPECT_EQ(doc.ReadFixnum(doc.Position(PosSwitches)), 5001);
        EXPECT_EQ(doc.ReadFixnum(doc.Position(PosVariables)), 5001);
        EXPECT_EQ(doc.ReadFixnum(doc.Position(PosItems)), 400);
        EXPECT_EQ(doc.VariablesProblem(), "");

        // a value every few bytes; a save padded with one Table has a few hundred in all
        const MarshalStructure all = ReadMarshalStream(doc.Image().bytes());
        EXPECT_FALSE(all.damage);
        EXPECT_GT(all.nodes.size(), static_cast<size_t>(doc.Image().size() / 8));
    }
}
