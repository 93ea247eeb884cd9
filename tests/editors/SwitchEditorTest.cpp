#include "EditorFixture.h"
#include "NumericInput.h"
#include "SwitchEditor.h"

using namespace quarlo;
using namespace quarlo::test;

TEST(Switches, FillCaptionsAndSet)
{
    OpenMini save({}, "[Switches]\n2=Door open\n0007=Never\n");
    SwitchEditor s;
    ASSERT_TRUE(s.Fill(save.doc));
    EXPECT_EQ(s.Values(), (std::vector<SwitchValue>{SwitchValue::None, SwitchValue::True, SwitchValue::False}));
    EXPECT_EQ(SwitchCaption(1, save.settings), "#0001");
    EXPECT_EQ(SwitchCaption(2, save.settings), "#0002 - Door open");
    EXPECT_EQ(SwitchCaption(7, save.settings), "#0007") << "key 0007 is not switch 7";
    EXPECT_EQ(SwitchNumberText(12345), "#12345");

    const auto before = save.bytes();
    ASSERT_TRUE(s.SetSwitchValue(save.doc, 2, SwitchValue::True));
    ASSERT_TRUE(s.SetSwitchValue(save.doc, 0, NextSwitchValue(SwitchValue::None)));
    auto expected = before;
    const auto first = static_cast<size_t>(save.builder.at("SwitchElements"));
    expected[first] = 'F';
    expected[first + 2] = 'T';
    EXPECT_EQ(save.bytes(), expected);
    EXPECT_FALSE(s.SetSwitchValue(save.doc, 3, SwitchValue::True));
}

TEST(Switches, OnlyOneByteElementsAreListed)
{
    struct Case {
        const char* name;
        std::string elements;
        int64_t count;
        size_t rows;
    };
    const Case cases[] = {
        {"a number stops the list", "0TiFF", 4, 2}, // nil, true, 65, false
        {"empty array", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MiniSaveOptions options;
        options.switches = c.elements;
        options.switchCount = c.count;
        OpenMini save(options);
        SwitchEditor s;
        ASSERT_TRUE(s.Fill(save.doc));
        EXPECT_EQ(s.Count(), c.rows);
    }
}

TEST(Switches, GotoText)
{
    EXPECT_EQ(GotoText("500", 120), "120");
    EXPECT_EQ(GotoText("0", 120), "1");
    EXPECT_EQ(GotoText("", 120), "1");
    EXPECT_EQ(GotoText("9999", 6000), "5000");
    EXPECT_EQ(StepGotoText("1", -1, 120), "1");
    EXPECT_EQ(StepGotoText("120", +1, 120), "120");
    EXPECT_EQ(StepGotoText("abc", +1, 120), "1");
    EXPECT_EQ(StepGotoText("", -1, 120), "1");

}

TEST(Switches, SnapshotComparison)
{
    using V = SwitchValue;
    const std::vector<V> snap{V::None, V::True, V::False};
    EXPECT_TRUE(CompareWithSnapshot(snap, snap).empty());
    const auto changed = CompareWithSnapshot(snap, {V::None, V::False, V::False, V::True});
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[0].row, 1u);
    EXPECT_EQ(changed[0].old, V::True) << "the snapshot's value is shown";
    EXPECT_EQ(changed[1].row, 3u);
    EXPECT_EQ(changed[1].old, V::True) << "a new row shows its current value";
    EXPECT_TRUE(CompareWithSnapshot(snap, {V::None, V::True}).empty()) << "a shorter array reports nothing missing";
}

TEST(NumericInput, Filter)
{
    struct Case {
        const char* in;
        bool zeroBecomesOne;
        const char* out;
    };
    const Case cases[] = {{"12a3", false, "123"}, {"007", false, "7"}, {"", false, "0"}, {"", true, "1"},
                          {"0", true, "1"}, {"-7", false, "7"}, {"05", false, "5"}, {"123", false, "123"}};
    for (const Case& c : cases)
        EXPECT_EQ(NumericEditFilter(c.in, c.zeroBecomesOne), c.out) << c.in;
    EXPECT_EQ(NextRepeatStep(1), 5);
    EXPECT_EQ(NextRepeatStep(100000), 100000);
}
