/*
 * Exercises the editor for one actor's name, equipment, stats and skills, on small built saves and
 * on fixture files. A test opens a save, fills the editor from the document's selected actor and
 * then edits through it. Stat edits wait as pending values until change writes them, while
 * chooseEquipment and addSkill write at once. The checks read the document back through its kept
 * positions, because a written number can take more bytes than before and move everything behind
 * it. The tests on several actors also compare with recorded contents or with what Ruby reads from
 * the file.
 */
#include "ActorEditor.h"
#include "EditorFixture.h"
#include "Oracle.h"
#include "SaveFileOps.h"

using namespace quarlo;
using namespace quarlo::test;

namespace {

// Drops the ids so that an offer can be compared by name; the order of the entries still counts.
std::vector<std::string> namesOf(const std::vector<BoxEntry>& entries)
{
    std::vector<std::string> names;
    for (const BoxEntry& e : entries)
        names.push_back(e.name);
    return names;
}

const char* const Names = R"([Player]
Weapon=???
Shield=001
Helmet=019
Armor=052
Accessory=
Skill=067;068;073
[Armors]
1=Buckler
19=Leather Helmet
52=Chain Mail
[Weapons]
2=Wooden Staff
4=Bronze Rod
[Skills]
67=Fire
68=Ice
73=Rain Dance
79=Sleep Lullaby
)";

} // namespace

TEST(Actor, levelForExp)
{
    // Entry i is the experience needed for level i + 1, so the level is the number of thresholds
    // reached: 64 reaches 0 and 25 and gives 2, 65 gives 3. Anything past the last entry stays at
    // the table's size, 4.
    const std::vector<int64_t> table{0, 25, 65, 120};
    const std::pair<int64_t, int64_t> cases[] = {{0, 1}, {24, 1}, {25, 2}, {64, 2}, {65, 3}, {119, 3}, {120, 4}, {5000, 4}};
    for (auto [exp, level] : cases)
        EXPECT_EQ(levelForExp(table, exp), level) << exp;
    // Without thresholds to count, the result is still level 1, not 0.
    EXPECT_EQ(levelForExp({}, 10), 1);
}

TEST(Actor, FillReadsNameEquipmentStatsAndSkills)
{
    OpenMini save({}, Names);
    ActorEditor a;
    ASSERT_TRUE(a.fill(save.doc, save.settings));
    EXPECT_EQ(a.nameLine(), "Alex \"001-Fighter01\"");
    // A choice is an index into the slot's box, not an id. Entry 0 is the empty one, so the weapon
    // with id 2 sits at index 1.
    EXPECT_EQ(a.equipChoice(0), 1) << "Wooden Staff";
    EXPECT_EQ(a.equipChoice(1), 0) << "nothing equipped";
    EXPECT_EQ(a.equipChoice(2), 1) << "Leather Helmet";
    EXPECT_EQ(a.equipChoice(3), 1) << "Chain Mail";
    EXPECT_EQ(a.equipBox(4), (std::vector<BoxEntry>{{0, ""}})) << "an empty filter offers only the empty entry";
    EXPECT_EQ(a.stored(2), 500);
    // Element 0 of the saved array is not part of the table; the first entry here is the threshold
    // of level 1.
    EXPECT_EQ(a.expTable(), (std::vector<int64_t>{0, 25, 65, 120}));
    EXPECT_EQ(a.skillRows(), std::vector<std::string>{"Rain Dance"});
    EXPECT_EQ(a.skillOffer(), (std::vector<BoxEntry>{{67, "Fire"}, {68, "Ice"}})) << "filtered, and not what the actor has";
    // The walk over the skills must end exactly on the byte the builder marked, since addSkill
    // puts a new element there.
    EXPECT_EQ(save.doc.position(PosSkillsEnd), save.builder.at("SkillsEnd"));

    // Filling the same editor from a second save must replace what the first one left. With an
    // empty name, the line is the second part alone and loses its quotes.
    MiniSaveOptions unnamed;
    unnamed.name = "";
    OpenMini other(unnamed, Names);
    ASSERT_TRUE(a.fill(other.doc, other.settings));
    EXPECT_EQ(a.nameLine(), "001-Fighter01");
}

// The table takes the elements from index 1 on and stops at 100 entries or before the first value
// that is lower than its predecessor.
TEST(Actor, ExperienceTableEndsAtAHundredOrAtADrop)
{
    struct Case {
        const char* name;
        std::vector<int64_t> expList; // elements 1 .. n-1
        size_t entries;
    };
    std::vector<int64_t> growing;
    // The values rise from 0 to 98010. With element 0 in front, the array has 101 elements and
    // gives exactly 100 entries.
    for (int64_t i = 0; i < 100; ++i)
        growing.push_back(i * i * 10);
    std::vector<int64_t> dropping = growing;
    // The final 0 follows 96040 and counts as a drop, so it is left out and 99 entries remain.
    dropping.back() = 0;
    std::vector<int64_t> longer = growing;
    // This value still rises, so only the limit of 100 entries can keep it out.
    longer.push_back(10'000'000);
    const Case cases[] = {
        {"101 elements", growing, 100},
        {"last element 0", dropping, 99},
        {"more than 100", longer, 100},
        {"one element", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MiniSaveOptions options;
        options.expList = c.expList;
        options.size = 12000;
        OpenMini save(options, Names);
        ActorEditor a;
        ASSERT_TRUE(a.fill(save.doc, save.settings));
        EXPECT_EQ(a.expTable().size(), c.entries);
        EXPECT_TRUE(a.skillsListed()) << "a short table still lets the skills be listed";
    }
}

TEST(Actor, RangesAndPendingValues)
{
    MiniSaveOptions options;
    options.stats = {3, 65, 12000, 0, 0, 0, 10, 20, 30, 40};
    OpenMini save(options, Names);
    ActorEditor a;
    ASSERT_TRUE(a.fill(save.doc, save.settings));
    // The highest level is the number of table entries, 4. The row cannot be adjusted because the
    // level follows from the experience.
    EXPECT_EQ(a.rangeFor(0).maximum, 4);
    EXPECT_FALSE(a.rangeFor(0).adjustable);
    EXPECT_EQ(a.rangeFor(1).minimum, 0);
    // The range ends at the last threshold, beyond which no further level is reached.
    EXPECT_EQ(a.rangeFor(1).maximum, 120);
    EXPECT_EQ(a.rangeFor(2).maximum, 12000) << "a stored value above the limit is kept reachable";
    EXPECT_EQ(a.rangeFor(6).maximum, 999);

    // The result is true while the value set differs from the stored one. 25 reaches only the
    // second threshold, so the pending level drops from the stored 3 to 2.
    EXPECT_TRUE(a.setPending(1, 25));
    EXPECT_EQ(a.pending(0), 2) << "a threshold reached gives the level";
    EXPECT_TRUE(a.setPending(1, 24));
    EXPECT_EQ(a.pending(0), 1);
    // 65 is the stored experience and gives the stored level 3, so neither row is pending any
    // more.
    EXPECT_FALSE(a.setPending(1, 65)) << "back to the stored values";
    EXPECT_FALSE(a.anyPending());

    // Three rows are now due, the level among them. Writing one can move the rows behind it, so
    // change has to find each at its current position.
    a.setPending(2, 700);
    a.setPending(1, 120);
    const SaveIndex before = save.doc.index();
    a.change(save.doc);
    // The level was never set directly; it is written because 120 experience reaches the fourth
    // threshold.
    EXPECT_EQ(save.doc.readFixnum(save.doc.position(statIndexField(0))), 4);
    EXPECT_EQ(save.doc.readFixnum(save.doc.position(statIndexField(1))), 120);
    EXPECT_EQ(save.doc.readFixnum(save.doc.position(statIndexField(2))), 700);
    EXPECT_EQ(save.doc.readFixnum(save.doc.position(statIndexField(3))), 0);
    EXPECT_EQ(save.doc.position(statIndexField(0)), before[indexSlot(statIndexField(0))]);
    // Small positive numbers are written with a length byte in front, so 3 to 4 and 65 to 120 each
    // grow from one byte to two. 12000 and 700 both take a length byte and two more. The gold lies
    // behind the actor and moves by the sum, 2.
    EXPECT_EQ(save.doc.position(PosGold), before[indexSlot(PosGold)] + 2) << "4 and 120 leave the short form; 700 keeps two bytes";
    EXPECT_FALSE(a.anyPending());

    // discard drops the pending value without writing, so the row shows the stored 0 again.
    a.setPending(3, 5);
    a.discard();
    EXPECT_EQ(a.pending(3), 0);
}

TEST(Actor, Equipment)
{
    OpenMini save({}, Names);
    ActorEditor a;
    ASSERT_TRUE(a.fill(save.doc, save.settings));
    const auto before = save.bytes();
    // The bytes are compared, not just the id, because writing the same id again could store it in
    // a longer form.
    a.chooseEquipment(save.doc, save.settings, 0, 1); // already Wooden Staff
    EXPECT_EQ(save.bytes(), before);
    // Index 2 is Bronze Rod, and its id 4 is what gets written. PosEquip is the field of slot 0.
    a.chooseEquipment(save.doc, save.settings, 0, 2);
    EXPECT_EQ(save.doc.readFixnum(save.doc.position(PosEquip)), 4);
    // The empty entry unequips by writing id 0; the field itself stays in the save.
    a.chooseEquipment(save.doc, save.settings, 3, 0);
    EXPECT_EQ(save.doc.readFixnum(save.doc.position(equipIndexField(3))), 0);
    EXPECT_EQ(save.doc.readFixnum(save.doc.position(PosStats)), 3) << "fields behind still read";
}

TEST(Actor, EquipmentBoxesFollowTheTableOrderAndTheSlotFilters)
{
    const Settings s = parseSettings(
        "[Player]\n"
        "Weapon=???\n"
        "Shield=033;001\n"
        "Helmet=\n"
        "Armor=033;002;009\n"
        "Accessory=007\n"
        "[Armors]\n"
        "1=Buckler\n"
        "2=\n"          // empty name: in no box
        "=Nameless\n"   // empty id: in no box
        "no equals 9\n"
        "7=Lucky Ring\n"
        "33=Tower Shield\n"
        "9=Robe\n"
        "[Weapons]\n"
        "4=Bronze Rod\n"
        "x5=Odd Key\n"  // not a number, so no id to write: in no box
        "2=Wooden Staff\n"
        "3=\n");
    using Box = std::vector<BoxEntry>;
    // The boxes come from the settings alone, so no save is needed. A filter only selects entries;
    // their order is that of the table.
    const auto boxes = ActorEditor::equipmentBoxes(s);
    EXPECT_EQ(boxes[SlotWeapon], (Box{{0, ""}, {4, "Bronze Rod"}, {2, "Wooden Staff"}}));
    // The filter names 33 first, but Buckler stands earlier in [Armors] and so leads the box.
    EXPECT_EQ(boxes[SlotShield], (Box{{0, ""}, {1, "Buckler"}, {33, "Tower Shield"}}));
    EXPECT_EQ(boxes[SlotHelmet], (Box{{0, ""}}));
    // 33 stays ahead of 9 because the table is not sorted by id. Id 2 is in the filter but drops
    // out for its empty name.
    EXPECT_EQ(boxes[SlotArmor], (Box{{0, ""}, {33, "Tower Shield"}, {9, "Robe"}}));
    EXPECT_EQ(boxes[SlotAccessory], (Box{{0, ""}, {7, "Lucky Ring"}}));

    // Before any load every box holds only its empty first entry.
    for (const Box& box : ActorEditor::equipmentBoxes(Settings{}))
        EXPECT_EQ(box, (Box{{0, ""}}));
}

TEST(Actor, addSkill)
{
    struct Case {
        const char* name;
        std::vector<int64_t> skills;
        int32_t growth; // element and count bytes
    };
    // 122 is the largest count that fits in one byte. The id pushed further down makes it 123, so
    // that count has its length byte before the test adds a skill.
    std::vector<int64_t> many;
    for (int64_t i = 0; i < 122; ++i)
        many.push_back(200 + i);
    // A new element takes three bytes: a type byte, a length byte and the id 67. A one-byte count
    // grows by one more, because it is rewritten with a length byte.
    const Case cases[] = {
        {"empty array", {}, 3 + 1},
        {"short-form count", {73}, 3 + 1},
        {"count needing a length byte already", many, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MiniSaveOptions options;
        options.skills = c.skills;
        if (c.skills.size() > 100) {
            options.skills.push_back(322); // 123 elements: count stored as 01 7B
            options.size = 12000;
        }
        OpenMini save(options, Names);
        ActorEditor a;
        ASSERT_TRUE(a.fill(save.doc, save.settings));
        const int32_t size = save.doc.image().size();
        const int32_t gold = save.doc.position(PosGold);
        const size_t count = a.skillIds().size();
        // Starts at 7 so that the 0 expected afterwards proves that addSkill set it. Ice is still
        // on offer, so there is an entry to select next.
        int next = 7;
        ASSERT_TRUE(a.addSkill(save.doc, save.settings, 0, &next).has_value());
        EXPECT_EQ(next, 0);
        EXPECT_EQ(save.doc.image().size(), size + c.growth);
        EXPECT_EQ(save.doc.position(PosGold), gold + c.growth);
        EXPECT_EQ(save.doc.readFixnum(save.doc.position(PosSkills)), static_cast<int64_t>(count + 1));
        // the new element is last, right before PosSkillsEnd
        EXPECT_EQ(save.doc.readFixnum(save.doc.position(PosSkillsEnd) - 2), 67);
        // A Marshal dump starts with its major version, 4. Finding it here shows that the end
        // position moved by as much as was inserted.
        EXPECT_EQ(save.doc.image().bytes()[static_cast<size_t>(save.doc.position(PosSkillsEnd))], 0x04) << "the next dump";
        EXPECT_EQ(save.doc.checkBeforeWrite().message(), "");
    }
}

TEST(Actor, SkillOfferFollowsTheFilter)
{
    struct Case {
        const char* name;
        const char* filter;
        std::vector<std::string> offer;
    };
    const Case cases[] = {
        {"empty filter offers nothing", "", {}},
        {"??? offers every named skill not held", "???", {"Fire", "Ice", "Sleep Lullaby"}},
        {"listed ids only", "067;068", {"Fire", "Ice"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string ini = Names;
        // 17 is the length of the text searched for, so only the Skill line is replaced.
        ini.replace(ini.find("Skill=067;068;073"), 17, std::string("Skill=") + c.filter);
        OpenMini save({}, ini);
        ActorEditor a;
        ASSERT_TRUE(a.fill(save.doc, save.settings));
        EXPECT_EQ(namesOf(a.skillOffer()), c.offer);
    }
}

// A script can leave negative values: they show as stored, and setting 0 writes it.
TEST(Actor, NegativeValuesShowAsStoredAnd0IsWritten)
{
    MiniSaveOptions options;
    options.stats = {3, 65, 500, -5, -7, 0, 10, 20, 30, 40};
    options.equip = {2, 0, -3, 52, 0};
    OpenMini save(options, Names);
    ActorEditor a;
    ASSERT_TRUE(a.fill(save.doc, save.settings));
    EXPECT_EQ(a.stored(3), -5);
    EXPECT_EQ(a.pending(4), -7);
    EXPECT_FALSE(a.anyPending());
    EXPECT_TRUE(a.setPending(3, 0)) << "0 differs from the -5 stored";
    a.change(save.doc);
    EXPECT_EQ(save.doc.storedFixnum(save.doc.position(statIndexField(3))), 0);
    EXPECT_EQ(save.doc.storedFixnum(save.doc.position(statIndexField(4))), -7) << "a row the user did not set";
    EXPECT_FALSE(a.anyPending());

    // The stored -3 has no name and no entry in the filtered box, so it gets one of its own, with
    // a caption made from the id padded to three digits.
    EXPECT_EQ(a.equipBox(2)[static_cast<size_t>(a.equipChoice(2))], (BoxEntry{-3, "??? - #-003"}));
    a.chooseEquipment(save.doc, save.settings, 2, 0);
    EXPECT_EQ(save.doc.storedFixnum(save.doc.position(equipIndexField(2))), 0);
    EXPECT_EQ(save.doc.checkBeforeWrite().message(), "");
    EXPECT_TRUE(save.messages.empty());
}

// Without an experience table nothing moves the level: selecting Experience (which sets the
// bar to the stored value) must leave the save as it is.
TEST(Actor, NoExperienceTableWritesNothing)
{
    MiniSaveOptions options;
    options.expList = {};
    OpenMini save(options, Names);
    ActorEditor a;
    ASSERT_TRUE(a.fill(save.doc, save.settings));
    const auto before = save.bytes();
    EXPECT_FALSE(a.rangeFor(ActorEditor::ExpRow).adjustable);
    EXPECT_FALSE(a.setPending(ActorEditor::ExpRow, 65));
    // levelForExp gives 1 for an empty table. If the level were worked out here, the stored 3
    // would become pending as 1 and change would write it.
    EXPECT_EQ(a.pending(ActorEditor::LevelRow), 3);
    a.change(save.doc);
    EXPECT_EQ(save.bytes(), before);
}

// Names can repeat in the settings: each entry writes its own id.
TEST(Actor, EntriesWriteTheirOwnId)
{
    const char* const ini = R"([Player]
Weapon=???
Shield=030
Skill=090;068
[Armors]
1=Buckler
30=Buckler
[Weapons]
2=Wooden Staff
4=Bronze Rod
9=wooden staff
[Skills]
67=Fire
68=Ice
90=Fire
)";
    MiniSaveOptions options;
    options.skills = {};
    OpenMini save(options, ini);
    ActorEditor a;
    ASSERT_TRUE(a.fill(save.doc, save.settings));
    EXPECT_EQ(a.equipBox(1), (std::vector<BoxEntry>{{0, ""}, {30, "Buckler"}})) << "id 1 is filtered out";
    // Index 1 is the Buckler with id 30; looking the id up again by name would meet id 1 first.
    a.chooseEquipment(save.doc, save.settings, 1, 1);
    EXPECT_EQ(save.doc.storedFixnum(save.doc.position(equipIndexField(1))), 30);
    // This entry differs from Wooden Staff only in case and must still write its own id 9, not 2.
    a.chooseEquipment(save.doc, save.settings, 0, 3);
    EXPECT_EQ(save.doc.storedFixnum(save.doc.position(PosEquip)), 9);

    // The offer follows the table too: 68 comes before 90 although the filter lists 090 first.
    ASSERT_EQ(a.skillOffer(), (std::vector<BoxEntry>{{68, "Ice"}, {90, "Fire"}}));
    ASSERT_TRUE(a.addSkill(save.doc, save.settings, 1));
    EXPECT_EQ(a.skillIds(), std::vector<int64_t>{90}) << "not 67, which the filter leaves out";
    EXPECT_EQ(save.doc.checkBeforeWrite().message(), "");
}

// Only a change of choice writes; a stored id the box does not offer is shown as an entry of
// its own in that box, and the empty entry unequips it.
TEST(Actor, OnlyAChangeOfChoiceWrites)
{
    struct Case {
        const char* name;
        int64_t stored;   // in the Accessory slot, whose empty filter offers nothing
        BoxEntry shown;
        int chosen;
        int64_t written;
    };
    const Case cases[] = {
        {"named but filtered out", 19, {19, "Leather Helmet"}, 0, 0},
        {"unnamed", 7, {7, "??? - #007"}, 0, 0},
        {"the shown entry again", 19, {19, "Leather Helmet"}, 1, 19},
        {"nothing equipped, the empty entry again", 0, {0, ""}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MiniSaveOptions options;
        options.equip = {2, 0, 19, 52, c.stored};
        OpenMini save(options, Names);
        ActorEditor a;
        ASSERT_TRUE(a.fill(save.doc, save.settings));
        // For 19 and 7 the choice is index 1, the entry added for the stored id; for 0 it is the
        // empty entry at index 0.
        EXPECT_EQ(a.equipBox(4)[static_cast<size_t>(a.equipChoice(4))], c.shown);
        EXPECT_EQ(ActorEditor::equipmentBoxes(save.settings)[4].size(), 1u) << "not offered to others";
        const auto before = save.bytes();
        a.chooseEquipment(save.doc, save.settings, 4, c.chosen);
        EXPECT_EQ(save.doc.storedFixnum(save.doc.position(equipIndexField(4))), c.written);
        if (c.written == c.stored) {
            // Reading the id back would not be enough: 19 written again could take two bytes
            // instead of one and still read as 19.
            EXPECT_EQ(save.bytes(), before);
        }
    }
}

// The game's @actor_id of the indexed actor: in vx_reordered actor 1 never joined.
TEST(Actor, ActorIdComesFromTheIndexedActor)
{
    const std::pair<const char*, int64_t> cases[] = {{"xp_basic.rxdata", 1}, {"vx_reordered.rvdata", 2}};
    for (auto [file, id] : cases) {
        SCOPED_TRACE(file);
        SaveDocument doc;
        ASSERT_EQ(doc.open(fixturePath(file)).message(), "");
        ActorEditor a;
        // Empty settings are enough, since the actor id comes from the save and not from the name
        // tables.
        ASSERT_TRUE(a.fill(doc, Settings{}));
        EXPECT_EQ(a.actorId(), id);
        // The label pads the id to three digits; two fixed zeros do here because both ids have one
        // digit.
        EXPECT_EQ(a.labelText(), a.nameLine() + " - #00" + std::to_string(id));
    }
    OpenMini mini({}, Names);
    ActorEditor a;
    ASSERT_TRUE(a.fill(mini.doc, mini.settings));
    EXPECT_FALSE(a.actorId()) << "a save without @actor_id";
    EXPECT_EQ(a.labelText(), a.nameLine());
}


// Actors 1, 3 and 8 with nil between: each is shown and takes the Player page's edits.
TEST(Actor, EveryStoredActorIsShown)
{
    for (const char* fixture : {"xp_mixed.rxdata", "vx_mixed.rvdata"}) {
        SCOPED_TRACE(fixture);
        const nlohmann::json truth = groundTruth(fixture)["actors"];
        SaveDocument doc;
        ASSERT_EQ(doc.open(fixturePath(fixture)).message(), "");
        const Settings settings = parseSettings(Names);
        ActorEditor a;
        ASSERT_TRUE(a.fill(doc, settings));
        EXPECT_EQ(a.actorIndex(), 0u) << "the first at open";
        for (size_t k = 0; k < truth.size(); ++k) {
            // k counts the stored actors, not the elements of the array: 0, 1 and 2 stand for
            // actors 1, 3 and 8.
            ASSERT_TRUE(a.fillActor(doc, settings, k));
            EXPECT_EQ(a.actorIndex(), k);
            EXPECT_EQ(a.actorId(), truth[k]["actor_id"].get<int64_t>());
            EXPECT_TRUE(a.nameLine().starts_with(truth[k]["name"].get<std::string>())) << a.nameLine();
            for (int r = 0; r < StatCount; ++r)
                EXPECT_EQ(a.stored(r), truth[k]["stats"][static_cast<size_t>(r)].get<int64_t>()) << r;
            EXPECT_EQ(a.expTable(), truth[k]["exp_table"].get<std::vector<int64_t>>());
            EXPECT_EQ(a.skillIds(), truth[k]["skills"].get<std::vector<int64_t>>());
        }
        // One past the last index is refused, and the editor keeps the actor from the last round
        // of the loop.
        EXPECT_FALSE(a.fillActor(doc, settings, truth.size()));
        EXPECT_EQ(a.actorIndex(), truth.size() - 1) << "a refused choice changes nothing";
    }
}

// Edits to two actors, then Undo and Redo while the other is selected: each actor's bytes
// come back, every actor's positions stay those a fresh open finds, and Ruby reads the file.
TEST(Actor, UndoOfAnotherActorsEditKeepsEveryActorRight)
{
    TempDir dir;
    const auto path = dir.file("vx_mixed.rvdata");
    // The test works on a copy because it writes the edited save back to the same path.
    writeFile(path, readFile(fixturePath("vx_mixed.rvdata")));
    const OracleResult before = runOracle(path);
    ASSERT_TRUE(before.ok);
    SaveDocument doc;
    ASSERT_EQ(doc.open(path).message(), "");
    const Settings settings = parseSettings(Names);
    ActorEditor a;

    ASSERT_TRUE(a.fillActor(doc, settings, 0)); // actor 1
    a.setPending(4, 9999); // Health Plus: 0 grows to three bytes
    // Each change, addSkill and chooseEquipment here makes one undo step, four in all, so three
    // undos leave only this first edit standing.
    a.change(doc);
    ASSERT_TRUE(a.addSkill(doc, settings, 0)); // Fire, 67
    ASSERT_TRUE(a.fillActor(doc, settings, 2)); // actor 8, behind actor 1
    a.setPending(4, 500);
    a.change(doc);
    a.chooseEquipment(doc, settings, 0, 1); // Wooden Staff, 2
    expectPositionsAsOpened(doc, dir);

    // The undos and the redo now alter actors that are not selected, and the positions of all
    // three must still follow.
    ASSERT_TRUE(a.fillActor(doc, settings, 1)); // actor 3 selected from here on
    ASSERT_TRUE(doc.undo()); // actor 8's weapon
    ASSERT_TRUE(doc.undo()); // actor 8's Health Plus
    ASSERT_TRUE(doc.undo()); // actor 1's skill
    expectPositionsAsOpened(doc, dir);
    ASSERT_TRUE(doc.redo()); // actor 1's skill again
    expectPositionsAsOpened(doc, dir);
    // fill loads the selected actor, which is still actor 3, so the editor starts from the save as
    // the undos and the redo left it.
    ASSERT_TRUE(a.fill(doc, settings));
    a.setPending(2, 1); // actor 3's health, behind actor 1's longer skill list
    a.change(doc);
    expectPositionsAsOpened(doc, dir);

    ASSERT_EQ(writeSave(doc, path).message(), "");
    const OracleResult after = runOracle(path);
    ASSERT_TRUE(after.ok) << after.lines.front();
    const LineDiff diff = diffLines(before.lines, after.lines);
    // Only the edits left standing may show up: Health Plus and the skill of actor 1, and the
    // health of actor 3. A line for actor 8 would mean that its undo was incomplete.
    EXPECT_EQ(diff.removed, (std::vector<std::string>{"dump[9].@data[1].@maxhp_plus = 0", "dump[9].@data[1].@skills : Array(3)",
                                                      "dump[9].@data[3].@hp = 410"}));
    EXPECT_EQ(diff.added, (std::vector<std::string>{"dump[9].@data[1].@maxhp_plus = 9999", "dump[9].@data[1].@skills : Array(4)",
                                                    "dump[9].@data[1].@skills[3] = 67", "dump[9].@data[3].@hp = 1"}));
}

// The editor writes to the actor it was filled with; once another is selected, nothing.
TEST(Actor, AnEditorForAnotherActorWritesNothing)
{
    SaveDocument doc;
    ASSERT_EQ(doc.open(fixturePath("xp_mixed.rxdata")).message(), "");
    const Settings settings = parseSettings(Names);
    ActorEditor a;
    ASSERT_TRUE(a.fill(doc, settings));
    // Makes sure that addSkill is refused further down because of the selection and not for want
    // of an offer.
    ASSERT_FALSE(a.skillOffer().empty());
    const std::vector<uint8_t> original(doc.image().bytes().begin(), doc.image().bytes().end());
    // Changes the selection without telling the editor, which still holds the values of the actor
    // at index 0.
    ASSERT_TRUE(doc.selectActor(2));
    a.setPending(2, 1);
    a.change(doc);
    a.chooseEquipment(doc, settings, 0, 2);
    EXPECT_FALSE(a.addSkill(doc, settings, 0));
    EXPECT_EQ(std::vector<uint8_t>(doc.image().bytes().begin(), doc.image().bytes().end()), original);
    // A refused edit must leave no undo step behind and must not close the document either.
    EXPECT_FALSE(doc.canUndo());
    EXPECT_TRUE(doc.loaded());
}
