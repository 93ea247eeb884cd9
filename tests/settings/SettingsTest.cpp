/*
 * Tests the settings functions that work on text in memory, without any files: id padding and
 * filters, name lookup, parsing of a whole settings text, and the conversion of raw bytes for
 * display. Most checks run over small tables that pair an input with its expected result.
 */
#include "Settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarlo {
namespace {

TEST(IdFilters, PadIdAndListTests)
{
    // Ids are filled up to three characters; longer ones and the empty id stay as they are.
    const struct {
        const char* id;
        const char* padded;
    } pads[] = {{"7", "007"}, {"23", "023"}, {"105", "105"}, {"1000", "1000"}, {"", ""}};
    for (const auto& p : pads)
        EXPECT_EQ(padId(p.id), p.padded) << p.id;

    // The id is padded before the search: "34" is found as "034", while "3" becomes "003" and is
    // not found although the list contains that digit. The search ignores separators, so "100" is
    // found inside "1000". An empty id is never contained, even in an empty list.
    const struct {
        const char* list;
        const char* id;
        bool contains;
        bool allows;
    } cases[] = {
        {"033;034;035", "34", true, true},
        {"033;034;035", "3", false, false},
        {"033;???", "12", false, true},     // "???" opens the filter to every id
        {"???", "1000", false, true},
        {"1000;2000", "100", true, true},   // tested as text, never split
        {"", "1", false, false},            // an empty filter allows nothing
        {"", "", false, false},
        {"001;002", "", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(idListContains(c.list, c.id), c.contains) << c.list << " / " << c.id;
        EXPECT_EQ(filterAllows(c.list, c.id), c.allows) << c.list << " / " << c.id;
        // the batch forms give the same answers, a repeated id included
        const std::vector<std::string_view> ids{c.id, "9999", c.id};
        // Answers are matched to ids by position, so a repeated id must get its own answer each
        // time.
        const std::vector<bool> contains = idListContainsEach(c.list, ids);
        const std::vector<bool> allows = filterAllowsEach(c.list, ids);
        for (size_t i = 0; i < ids.size(); ++i) {
            EXPECT_EQ(contains[i], idListContains(c.list, ids[i])) << c.list << " / " << ids[i];
            EXPECT_EQ(allows[i], filterAllows(c.list, ids[i])) << c.list << " / " << ids[i];
        }
    }
}

TEST(nameOf, LooksUpByDecimalIdWithoutRegardToCase)
{
    // Keys are compared as text, so "0007" and "7" are different entries, and of two equal keys
    // the first wins.
    const Settings s = parseSettings(
        "[Switches]\n0007=Padded\n7=Door open\n7=Second\n[Items]\nAbc=Lower\nnoequals\n=Empty key\n");
    EXPECT_EQ(nameOf(s.SwitchNames, "7"), "Door open");
    EXPECT_EQ(nameOf(s.SwitchNames, "0007"), "Padded");
    EXPECT_EQ(nameOf(s.SwitchNames, "8"), "");
    EXPECT_EQ(nameOf(s.ItemNames, "ABC"), "Lower");
    EXPECT_EQ(nameOf(s.ItemNames, "noequals"), "");
    EXPECT_EQ(nameOf(s.ItemNames, ""), "");
    // The line without an equals sign still takes a place, as entry 1 with an empty name and
    // value, which moves "Empty key" to entry 2.
    ASSERT_EQ(s.ItemNames.count(), 3u);
    EXPECT_EQ(s.ItemNames.name(1), "");
    EXPECT_EQ(s.ItemNames.value(1), "");
    EXPECT_EQ(s.ItemNames.name(2), "");
    EXPECT_EQ(s.ItemNames.value(2), "Empty key");
}

TEST(parseSettings, FillsEveryTableFromMixedCaseSections)
{
    const Settings s = parseSettings(
        "[game]\nNAME =  Lost Isle  \n"
        "[PLAYER]\nweapon=???\nShield=001\nHelmet=002\nArmor=003\nAccessory=004\nSkill=010\n"
        "[event]\narmors=001\nWEAPONS=\nItems=005;006\n"
        "[armors]\n1=Cap\n[Weapons]\n1=Stick\n[ITEMS]\n5=Herb\n[skills]\n10=Spark\n[switches]\n1=Gate\n[VARIABLES]\n1=Gold found\n");
    // Blanks around the name are trimmed before it is joined to the program's title.
    EXPECT_EQ(s.TitleBase, "Quarlo - Lost Isle");
    // The expected order is that of the slot constants, weapon first, not the order of lines in
    // the file.
    EXPECT_EQ(s.SlotFilters, (std::array<std::string, SlotCount>{"???", "001", "002", "003", "004"}));
    EXPECT_EQ(s.SkillFilter, "010");
    EXPECT_EQ(s.EventItems, (std::array<std::string, KindCount>{"001", "", "005;006"}));
    EXPECT_EQ(nameOf(s.ArmorNames, "1"), "Cap");
    EXPECT_EQ(nameOf(s.WeaponNames, "1"), "Stick");
    EXPECT_EQ(nameOf(s.ItemNames, "5"), "Herb");
    EXPECT_EQ(nameOf(s.SkillNames, "10"), "Spark");
    EXPECT_EQ(nameOf(s.SwitchNames, "1"), "Gate");
    EXPECT_EQ(nameOf(s.VariableNames, "1"), "Gold found");

    // With no Name key, or one that is blank after trimming, the title has no dash.
    EXPECT_EQ(parseSettings("[Game]\nTitle=x\n").TitleBase, "Quarlo");
    EXPECT_EQ(parseSettings("[Game]\nName=   \n").TitleBase, "Quarlo");
}

TEST(displayText, KeepsUtf8AndReadsOtherBytesAsWindows1252)
{
    // Some literals are split before an "e" because it is a hex digit and would be read as part of
    // the escape. In the surrogate row each byte is converted alone: ED gives C3 AD, A0 gives C2
    // A0 and 80 gives E2 82 AC.
    const struct {
        const char* raw;
        const char* shown;
    } cases[] = {
        {"Bronze Rod", "Bronze Rod"},
        {"\xC3\x89p\xC3\xA9" "e", "\xC3\x89p\xC3\xA9" "e"},            // valid UTF-8 stays
        {"\xC9p\xE9" "e", "\xC3\x89p\xC3\xA9" "e"},                    // Windows-1252 "Epee" with accents
        {"\x80 \x99 \x9F", "\xE2\x82\xAC \xE2\x84\xA2 \xC5\xB8"},     // euro, trade mark, Y diaeresis
        {"\x81", "\xC2\x81"},                                          // unassigned: C1 control
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                              // overlong form is not UTF-8
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},              // nor is a surrogate
        {"ok \xE2\x82", "ok \xC3\xA2\xE2\x80\x9A"},                    // nor a cut sequence
    };
    for (const auto& c : cases)
        EXPECT_EQ(displayText(c.raw), c.shown) << c.raw;
}

} // namespace
} // namespace quarlo
