/*
 * Checks the switch page's logic and the numeric text helpers without a window. Small saves built
 * in memory are opened, and SwitchEditor::fill has to run first, since values, captions and writes
 * all work on the rows it lists. Edits go through the editor into the document, so the tests
 * compare both the rows and the raw save bytes. The remaining tests call free functions on plain
 * values and need no save.
 */
#include "EditorFixture.h"
#include "NumericInput.h"
#include "SwitchEditor.h"

using namespace quarlo;
using namespace quarlo::test;

// The game keeps switch k in element k of @data and never uses element 0; its settings name
// switch k by key k. So the element holding true must carry the name "is on".
TEST(Switches, RowNumberIsTheElementIndexAndTheGamesSwitchId)
{
    OpenMini save({}, "[Switches]\n1=is on\n2=is off\n0007=Never\n"); // elements nil, true, false
    SwitchEditor s;
    ASSERT_TRUE(s.fill(save.doc));
    EXPECT_EQ(s.values(), (std::vector<SwitchValue>{SwitchValue::None, SwitchValue::True, SwitchValue::False}));
    EXPECT_EQ(switchCaptions(s, save.settings), (std::vector<std::string>{"#0000", "#0001 - is on", "#0002 - is off"}));
    EXPECT_EQ(switchCaption(7, save.settings), "#0007") << "key 0007 is not switch 7";
    // Four digits is the minimum width, not a limit: longer numbers are not cut.
    EXPECT_EQ(switchNumberText(12345), "#12345");

    const auto before = save.bytes();
    ASSERT_TRUE(s.setSwitchValue(save.doc, 2, SwitchValue::True));
    ASSERT_TRUE(s.setSwitchValue(save.doc, 0, nextSwitchValue(SwitchValue::None)));
    // nil, true and false take one byte each, so row r lies at element0 + r and a write replaces a
    // byte in place. Comparing the whole image also proves that nothing else moved or changed. Row
    // 0 goes from nil to false, the step after None.
    auto expected = before;
    const auto element0 = static_cast<size_t>(save.builder.at("SwitchElements"));
    expected[element0] = 'F';
    expected[element0 + 2] = 'T';
    EXPECT_EQ(save.bytes(), expected);
    // Rows 0 to 2 exist, so 3 is the first one refused.
    EXPECT_FALSE(s.setSwitchValue(save.doc, 3, SwitchValue::True));
}

TEST(Switches, OnlyOneByteElementsAreListedAndTheStopIsExplained)
{
    struct Case {
        const char* name;
        std::string elements;
        int64_t count;
        size_t rows;
        const char* end;
    };
    // Marshal stores a small positive integer as value + 5, so 0x45 (69) is 64. The literal is
    // split because "\x45FF" would read the F's as more hex digits. The end text names the first
    // unlisted index, 2, and the last index, count - 1 = 4.
    const Case cases[] = {
        {"a number stops the list", std::string("0T") + "i\x45" + "FF", 5, 2, // nil, true, 64, false, false
         "The list stops at #0002 of #0004: that element is not nil, false or true."},
        {"every element listed", "0TF", 3, 3, ""},
        {"empty array", "", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MiniSaveOptions options;
        options.switches = c.elements;
        options.switchCount = c.count;
        OpenMini save(options);
        SwitchEditor s;
        // Stopping early or finding an empty array still counts as success; only the end text
        // tells them apart.
        ASSERT_TRUE(s.fill(save.doc));
        EXPECT_EQ(s.count(), c.rows);
        EXPECT_EQ(switchListEndText(s), c.end);
    }
}

TEST(Switches, GotoReachesEveryRowAndAClearedBoxStaysEmpty)
{
    struct Case {
        const char* text;
        size_t rows;
        const char* shown;
    };
    // Numbers past the end clamp to rows - 1, so 500 of 120 gives 119.
    const Case cases[] = {{"500", 120, "119"}, {"0", 120, "0"},       {"", 120, ""},
                          {"5999", 6000, "5999"}, {"9999", 6000, "5999"}, {"12345", 20000, "12345"}};
    for (const Case& c : cases)
        EXPECT_EQ(gotoText(c.text, c.rows), c.shown) << c.text << " of " << c.rows;

    struct Step {
        const char* text;
        int direction;
        size_t rows;
        const char* shown;
    };
    // Steps clamp at both ends, and text without a number counts as 0: "abc" + 1 gives 1.
    const Step steps[] = {{"0", -1, 120, "0"},     {"1", -1, 120, "0"}, {"119", +1, 120, "119"},
                          {"5000", +1, 6000, "5001"}, {"abc", +1, 120, "1"}, {"", -1, 120, "0"}};
    for (const Step& st : steps)
        EXPECT_EQ(stepGotoText(st.text, st.direction, st.rows), st.shown) << st.text << " " << st.direction;
}

TEST(Switches, SnapshotComparisonShowsOldAndNew)
{
    using V = SwitchValue;
    const std::vector<V> snap{V::None, V::True, V::False};
    EXPECT_TRUE(compareWithSnapshot(snap, snap).empty());
    const auto changed = compareWithSnapshot(snap, {V::None, V::False, V::False, V::True});
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[0].row, 1u);
    EXPECT_EQ(changed[0].old, V::True) << "the snapshot's value is shown";
    EXPECT_EQ(switchChangeText(changed[0]), "#0001 True \u2192 False");
    EXPECT_EQ(changed[1].row, 3u);
    EXPECT_EQ(changed[1].old, V::True) << "a new row shows its current value";
    EXPECT_EQ(switchChangeText(changed[1]), "#0003 new \u2192 True");
    EXPECT_TRUE(compareWithSnapshot(snap, {V::None, V::True}).empty()) << "a shorter array reports nothing missing";
}

TEST(NumericInput, Filter)
{
    struct Case {
        const char* in;
        bool zeroBecomesOne;
        const char* out;
    };
    // Non-digits go first, the minus sign included, then leading zeros; if nothing is left the
    // result is 0, or 1 when zeroBecomesOne is set.
    const Case cases[] = {{"12a3", false, "123"}, {"007", false, "7"}, {"", false, "0"}, {"", true, "1"},
                          {"0", true, "1"}, {"-7", false, "7"}, {"05", false, "5"}, {"123", false, "123"}};
    for (const Case& c : cases)
        EXPECT_EQ(numericEditFilter(c.in, c.zeroBecomesOne), c.out) << c.in;
    EXPECT_EQ(nextRepeatStep(1), 5);
    // 100000 is the ceiling: the step no longer grows.
    EXPECT_EQ(nextRepeatStep(100000), 100000);
}
