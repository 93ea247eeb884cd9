/*
 * Exercises listing, adding, changing and sorting the pairs of a save's inventory hashes, and
 * setting the gold. setKind picks the hash and fill then walks it, building the rows and the offer
 * of what can still be added; without setKind these tests work on the armors. Each row keeps the
 * positions of its id and amount in the image. Tests that edit therefore register the editor as a
 * listener first, and check afterwards that the rows still point at their own numbers.
 */
#include "EditorFixture.h"
#include "InventoryEditor.h"

using namespace quarlo;
using namespace quarlo::test;

namespace {

// Bread Loaf and BREAD LOAF differ only in case, to test how an offer is matched against listed
// captions. Apple (4) is an event item; 99 is one too but has no name.
const char* const Names = R"([Event]
Items=004;099
[Armors]
1=Cloth Cap
19=Leather Helmet
[Items]
2=Bread Loaf
4=Apple
5=Potion
6=BREAD LOAF
9=Ether
)";

std::vector<std::string> captions(const InventoryEditor& e)
{
    std::vector<std::string> captions;
    for (const InventoryRow& row : e.rows())
        captions.push_back(row.caption);
    return captions;
}

// Every row's positions must still point at its id and amount.
void expectRowsConsistent(SaveDocument& doc, const InventoryEditor& e)
{
    // A position that was not moved along with an edit would read some other byte, so comparing
    // both numbers exposes it.
    for (const InventoryRow& row : e.rows()) {
        EXPECT_EQ(doc.readFixnum(row.keyPos), row.id) << row.caption;
        EXPECT_EQ(doc.readFixnum(row.valuePos), row.amount) << row.caption;
    }
}

} // namespace

TEST(Inventory, FillListsPairsAndOffersWhatCanBeAdded)
{
    MiniSaveOptions options;
    options.items = {{2, 5}, {4, 300}, {7, 99}, {42, 1}, {1234, 3}};
    OpenMini save(options, Names);
    InventoryEditor e;
    e.setKind(2);
    ASSERT_TRUE(e.fill(save.doc, save.settings));
    EXPECT_EQ(e.gold(), 100);
    // An id without a name is padded to three digits, and a longer one such as 1234 is shown
    // whole.
    EXPECT_EQ(captions(e), (std::vector<std::string>{"Bread Loaf", "Apple", "??? - #007", "??? - #042", "??? - #1234"}));
    EXPECT_EQ(e.rows()[1].amount, 300) << "an amount above 99 is shown as stored";
    EXPECT_EQ(save.doc.position(PosInventoryEnd), save.builder.at("PosItemsEnd"));
    // Apple (4) is held although it is an event item; BREAD LOAF is already listed as a caption;
    // Ether is not offered while event items are not allowed... it is not an event item: offered.
    EXPECT_EQ(e.offer(), (std::vector<std::string>{"Potion", "Ether"}));
    EXPECT_TRUE(e.canAdd());
    expectRowsConsistent(save.doc, e);

    e.hideUnnamed = true;
    e.allowEventItems = true;
    ASSERT_TRUE(e.fill(save.doc, save.settings));
    EXPECT_EQ(captions(e), (std::vector<std::string>{"Bread Loaf", "Apple"}));
    // The count covers all pairs of the hash, although only two of them are shown as rows.
    EXPECT_EQ(e.pairCount(), 5);
    EXPECT_EQ(save.doc.position(PosInventoryEnd), save.builder.at("PosItemsEnd")) << "hidden pairs are walked";
}

TEST(Inventory, EventItemsAreOfferedOnlyWhenAllowed)
{
    MiniSaveOptions options;
    options.items = {};
    OpenMini save(options, Names);
    InventoryEditor e;
    e.setKind(2);
    ASSERT_TRUE(e.fill(save.doc, save.settings));
    // With nothing held, no caption is taken, so both spellings of the loaf are offered.
    EXPECT_EQ(e.offer(), (std::vector<std::string>{"Bread Loaf", "Potion", "BREAD LOAF", "Ether"}));
    // The flag takes effect with the next fill, which builds the offer anew.
    e.allowEventItems = true;
    ASSERT_TRUE(e.fill(save.doc, save.settings));
    EXPECT_EQ(e.offer(), (std::vector<std::string>{"Bread Loaf", "Apple", "Potion", "BREAD LOAF", "Ether"}));
}

TEST(Inventory, AddToAnEmptyHashGrowsTheCountAndMovesEverythingBehind)
{
    MiniSaveOptions options;
    options.armors = {};
    OpenMini save(options, Names);
    InventoryEditor e;
    save.doc.addListener(&e);
    ASSERT_TRUE(e.fill(save.doc, save.settings));
    EXPECT_TRUE(e.rows().empty());
    const int32_t slot = save.doc.position(PosArmors);
    // An empty hash is just its count, a single byte, so the end lies one byte behind the slot.
    EXPECT_EQ(save.doc.position(PosInventoryEnd), slot + 1) << "directly behind the count";
    const int32_t weapons = save.doc.position(PosWeapons);
    const int32_t size = save.doc.image().size();

    int next = 99;
    // Index 1 of the offer is Leather Helmet, because Cloth Cap comes first in the table.
    const auto row = e.addItem(save.doc, 1, 250, &next); // Leather Helmet, clamped to 99
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(next, 0);
    // Id and amount take three bytes each: a type byte, a length byte and the value. The count
    // goes from one byte to two, so 7 bytes are added in all.
    EXPECT_EQ(save.doc.image().size(), size + 6 + 1) << "the pair and one more byte for the count";
    const auto bytes = save.bytes();
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + slot, bytes.begin() + slot + 8),
              (std::vector<uint8_t>{0x01, 0x01, 0x69, 0x01, 19, 0x69, 0x01, 99}));
    EXPECT_EQ(save.doc.position(PosWeapons), weapons + 7);
    EXPECT_EQ(save.doc.position(PosInventoryEnd), slot + 8);
    EXPECT_EQ(e.rows()[*row].amount, 99);
    expectRowsConsistent(save.doc, e);

    // the last offer taken leaves nothing to add
    ASSERT_TRUE(e.addItem(save.doc, 0, 1, &next).has_value());
    // -1 tells the caller that there is no offer left to select.
    EXPECT_EQ(next, -1);
    EXPECT_TRUE(e.offer().empty());
    EXPECT_EQ(save.doc.readFixnum(slot), 2);
    expectRowsConsistent(save.doc, e);
}

TEST(Inventory, CountGrowthMovesEveryRowWhileSorted)
{
    // 122 pairs keep the count in the short form; the 123rd needs a length byte
    MiniSaveOptions options;
    options.items.clear();
    // The 122 ids run from 200 to 321, and the amounts are scattered so that the sorted rows
    // differ from the order in the file.
    for (int64_t id = 200; id < 322; ++id)
        options.items.push_back({id, (id * 7) % 100});
    options.size = 12000;
    OpenMini save(options, Names);
    InventoryEditor e;
    save.doc.addListener(&e);
    e.setKind(2);
    ASSERT_TRUE(e.fill(save.doc, save.settings));
    e.columnClick(1);
    // The first click on the column sorts ascending, and the second turns the order round.
    e.columnClick(1); // amounts descending
    EXPECT_FALSE(e.sortAscending(1));
    ASSERT_TRUE(e.addItem(save.doc, 0, 50).has_value());
    EXPECT_EQ(save.doc.readFixnum(save.doc.position(PosItems)), 123);
    expectRowsConsistent(save.doc, e);
    for (size_t i = 1; i < e.rows().size(); ++i)
        EXPECT_GE(e.rows()[i - 1].amount, e.rows()[i].amount) << "the list stays sorted";
}

TEST(Inventory, setItem)
{
    struct Case {
        const char* name;
        size_t row;
        int64_t amount;
        bool written;
        int64_t stored;
    };
    // The stored amount is capped at 99 before it is compared: setting 99 over 300 writes nothing
    // and 300 stays, while 98 is written. A stored -5 is not raised to 0 first, so setting 0 does
    // write.
    const Case cases[] = {
        {"same amount writes nothing", 0, 5, false, 5},
        {"zero keeps the pair", 0, 0, true, 0},
        {"above 99 clamps", 0, 500, true, 99},
        {"stored above 99 counts as 99", 1, 99, false, 300},
        {"stored negative is not 0", 2, 0, true, 0},
        {"stored above 99 lowered", 1, 98, true, 98},
        {"growing encoding", 0, 77, true, 77},
    };
    MiniSaveOptions options;
    options.items = {{2, 5}, {4, 300}, {7, -5}};
    // Each case opens its own save, so no edit carries over into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenMini save(options, Names);
        InventoryEditor e;
        save.doc.addListener(&e);
        e.setKind(2);
        ASSERT_TRUE(e.fill(save.doc, save.settings));
        const auto before = save.bytes();
        const SaveIndex index = save.doc.index();
        EXPECT_EQ(e.setItem(save.doc, c.row, c.amount).has_value(), c.written);
        EXPECT_EQ(save.doc.readFixnum(e.rows()[c.row].valuePos), c.stored);
        if (!c.written) {
            EXPECT_EQ(save.bytes(), before);
        }
        expectRowsConsistent(save.doc, e);
        // The end must move by exactly the change in size, in either direction: 5 to 77 adds a
        // byte, and 300 to 98 takes one away.
        EXPECT_EQ(save.doc.position(PosInventoryEnd), index[indexSlot(PosInventoryEnd)] + (save.doc.image().size() - static_cast<int32_t>(before.size())));
        EXPECT_EQ(save.doc.position(PosArmors), index[indexSlot(PosArmors)]) << "slots before the edit stay";
    }
}

TEST(Inventory, EditsBeforeTheHashMoveTheRows)
{
    OpenMini save({}, Names);
    InventoryEditor e;
    save.doc.addListener(&e);
    e.setKind(2);
    ASSERT_TRUE(e.fill(save.doc, save.settings));
    e.columnClick(0);
    const int32_t end = save.doc.position(PosInventoryEnd);
    e.setGold(save.doc, 50'000'000); // clamped to 9999999: three bytes instead of one
    EXPECT_EQ(e.gold(), 9999999);
    // 9999999 takes a length byte and three more, four in all, where the stored 100 took one.
    EXPECT_EQ(save.doc.position(PosInventoryEnd), end + 3);
    expectRowsConsistent(save.doc, e);
    // A negative amount is clamped to 0, which needs one byte again, so the rows have to move
    // back.
    e.setGold(save.doc, -5);
    EXPECT_EQ(save.doc.readFixnum(save.doc.position(PosGold)), 0);
    expectRowsConsistent(save.doc, e);
}

TEST(Inventory, SortOrder)
{
    // The two positions are 0 because the comparison looks only at caption and amount.
    const InventoryRow apple{"apple", 1, 5, 0, 0}, bread{"Bread", 2, 5, 0, 0}, cap{"CAP", 3, 1, 0, 0};
    struct Case {
        const char* name;
        InventoryRow a, b;
        int column;
        bool ascending;
        bool aFirst;
    };
    // Descending order reverses the chosen column only. Where amounts are equal, the captions
    // still run upwards, so apple stays ahead of Bread.
    const Case cases[] = {
        {"caption ignores case", apple, bread, 0, true, true},
        {"caption descending", apple, bread, 0, false, false},
        {"amount ascending", cap, apple, 1, true, true},
        {"amount descending", cap, apple, 1, false, false},
        {"equal amounts by caption, also descending", apple, bread, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InventoryEditor::compare(c.a, c.b, c.column, c.ascending) < 0, c.aFirst);
    }
}

TEST(Inventory, HashesOfOtherValuesAreShownButNotAddedTo)
{
    // a string where the second amount should be: the file is whole, the walk stops there
    OpenMini save({}, Names);
    auto bytes = save.builder.data;
    const auto pos = static_cast<ptrdiff_t>(save.builder.at("PosItems"));
    const auto end = static_cast<ptrdiff_t>(save.builder.at("PosItemsEnd"));
    // The second pair has a string, marked by the quote, where an amount marked by i is expected.
    // A normal pair follows it, which the walk must not reach.
    const std::vector<uint8_t> items{0x08, 'i', 0x07, 'i', 0x0A, 'i', 0x09, '"', 0x06, 'a', 'i', 0x0C, 'i', 0x01, 0x63};
    // The new hash replaces the old one between the builder's marks, so the dumps around it stay
    // whole and the file still opens.
    bytes.erase(bytes.begin() + pos, bytes.begin() + end);
    bytes.insert(bytes.begin() + pos, items.begin(), items.end());
    writeFile(save.dir.file("game.rxdata"), bytes);
    ASSERT_EQ(save.doc.open(save.dir.file("game.rxdata")).message(), "");
    InventoryEditor e;
    e.setKind(2);
    ASSERT_TRUE(e.fill(save.doc, save.settings));
    // Only the pair before the string is listed. As the walk never reached the end of the hash,
    // there is no known place to add a pair.
    EXPECT_EQ(e.rows().size(), 1u);
    EXPECT_FALSE(e.canAdd());
    EXPECT_FALSE(e.addItem(save.doc, 0, 1).has_value());
    EXPECT_EQ(save.bytes(), bytes);
}
