// What the comparison list calls a changed path, and which page shows it.
#include "ChangeNames.h"
#include "Settings.h"

#include <gtest/gtest.h>

using namespace quarlo;

namespace {

// Returns an optional so that a case can put std::nullopt in the same place for a side that has no
// value.
std::optional<ValueDescription> fixnum(const char* text)
{
    return ValueDescription{"Fixnum", text};
}

// An empty before means the value was added, an empty after that it was removed; the name then has
// to come from the path or from the side that exists.
struct NameCase {
    const char* name;
    const char* path;
    std::optional<ValueDescription> before;
    std::optional<ValueDescription> after;
    const char* expected;
};

// GoogleTest finds this through argument-dependent lookup and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

// The tables hold different ids so that a lookup in the wrong one shows: variable 5 must stay
// unnamed although item 5 is Potion.
const Settings Names = parseSettings("[Switches]\r\n3=Door\r\n[Variables]\r\n4=Coins\r\n[Items]\r\n5=Potion\r\n"
                                     "[Weapons]\r\n1=Club\r\n2=Sword\r\n[Armors]\r\n7=Cap\r\n[Skills]\r\n9=Fire\r\n");

// For an element, the id is the index or key in the path. For an actor's id field it is the value:
// 1 to 2 gives both names, 0 to 7 gives only Cap, and a String "2" does not count as an id.
const NameCase NameCases[] = {
    {"Switch", "Game_Switches.@data[3]", fixnum("1"), fixnum("2"), "Door"},
    {"Variable", "Game_Variables.@data[4]", fixnum("1"), fixnum("2"), "Coins"},
    {"UnnamedVariable", "Game_Variables.@data[5]", fixnum("1"), fixnum("2"), ""},
    {"ItemAdded", "Game_Party.@items{5}", std::nullopt, fixnum("2"), "Potion"},
    {"WeaponRemoved", "Game_Party.@weapons{2}", fixnum("1"), std::nullopt, "Sword"},
    {"Armor", "Game_Party.@armors{7}", fixnum("1"), fixnum("3"), "Cap"},
    // an id held in an actor's field names what each side holds
    {"WeaponIdOfAnActor", "Game_Actors.@data[1].@weapon_id", fixnum("1"), fixnum("2"), "Club -> Sword"},
    {"ArmorIdOneSideNamed", "Game_Actors.@data[2].@armor3_id", fixnum("0"), fixnum("7"), "Cap"},
    {"SkillLearned", "Game_Actors.@data[1].@skills[0]", std::nullopt, fixnum("9"), "Fire"},
    {"IdThatIsNoNumber", "Game_Actors.@data[1].@weapon_id", fixnum("1"), ValueDescription{"String", "2"}, "Club"},
    {"ActorHp", "Game_Actors.@data[1].@hp", fixnum("1"), fixnum("2"), ""},
    {"DeeperThanAnElement", "Game_Switches.@data[3][0]", fixnum("1"), fixnum("2"), ""},
    {"ByDumpNumber", "#1.@data[3]", fixnum("1"), fixnum("2"), ""},
    {"NoPath", "Game_Switches.@data[", fixnum("1"), fixnum("2"), ""},
};

class ChangeName : public ::testing::TestWithParam<NameCase> {};

TEST_P(ChangeName, TheSettingsNameWhereThePathHasOne)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(changeName(ValueChange{c.path, c.before, c.after}, Names), c.expected);
}

// The case name becomes part of the test name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Paths, ChangeName, ::testing::ValuesIn(NameCases), [](const auto& test) { return test.param.name; });

TEST(PlaceOfChange, ThePageThatShowsAPath)
{
    using Page = ChangePlace::Page;
    using Kind = InventoryKind;
    // number is the index, key or actor to show, and 0 when the path gives none that a page can
    // show.
    struct Case {
        const char* path;
        Page page;
        int64_t number;
        std::optional<Kind> inventory = std::nullopt;
    };
    // A path inside an actor yields the actor's index and not the inner one, so @skills[1] of
    // actor 2 gives 2. What no other page shows falls back to Objects with number 0.
    const Case cases[] = {
        {"Game_Switches.@data[12]", Page::Switch, 12},
        {"Game_Variables.@data[0]", Page::Variable, 0},
        {"Game_Party.@gold", Page::Party, 0},
        {"Game_Party.@items{3}", Page::Party, 3, Kind::Items},
        {"Game_Party.@weapons{40}", Page::Party, 40, Kind::Weapons},
        {"Game_Party.@armors{3}", Page::Party, 3, Kind::Armors},
        {"Game_Party.@items", Page::Party, 0, Kind::Items}, // the hash itself: no item of it
        {"Game_Party.@actors[0]", Page::Objects, 0},
        {"Game_Actors.@data[2].@hp", Page::Player, 2},
        {"Game_Actors.@data[2].@skills[1]", Page::Player, 2},
        {"Game_Actors.@data[2]", Page::Objects, 0}, // a whole actor added or removed
        {"Game_SelfSwitches.@data{[3,2,\"B\"]}", Page::Objects, 0},
        {"Game_Switches.@data[1][0]", Page::Objects, 0},
        {"#12", Page::Objects, 0},
        {"not a path[", Page::Objects, 0},
    };
    for (const Case& c : cases) {
        const ChangePlace place = placeOfChange(c.path);
        EXPECT_EQ(place.page, c.page) << c.path;
        EXPECT_EQ(place.number, c.number) << c.path;
        EXPECT_EQ(place.inventory, c.inventory) << c.path;
    }
}

} // namespace
