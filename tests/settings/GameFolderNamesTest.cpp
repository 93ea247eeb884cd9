/*
 * Checks that the names in a game folder become settings text that the settings reader turns back
 * into the same title, names and filters. Generated folders come with a JSON truth, and the round
 * trip runs readGameFolderNames, then parseSettings, and compares the result with it. Tests that
 * need a changed game work on copies in the fixture's temporary directory, since the generated
 * folders are shared. These cover refused folders, the choice between two generations' files,
 * title fallback and the notes. The last test writes a settings file and checks that a refused
 * write leaves the old one whole.
 */
#include "GameFolderNames.h"

#include "GameFolders.h"
#include "IniDocument.h"
#include "MiniSave.h"
#include "Settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>

namespace quarlo {
namespace {

namespace fs = std::filesystem;
using test::GameFolders;

// Turns each pair of hex digits into one byte, so "c3a9" gives the two bytes C3 A9. An odd last
// digit is dropped, and std::stoi throws on a pair that does not start with a hex digit.
std::string fromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// id -> name as the truth file gives them: [id, "text"] or [id, {"hex": "..."}].
std::map<int64_t, std::string> nameMap(const nlohmann::json& list)
{
    std::map<int64_t, std::string> names;
    for (const nlohmann::json& entry : list) {
        const nlohmann::json& name = entry[1];
        // JSON strings are UTF-8, so a name in other bytes comes as hex. An id listed twice would
        // keep its last name.
        names[entry[0].get<int64_t>()] = name.is_string() ? name.get<std::string>() : fromHex(name["hex"]);
    }
    return names;
}

// Hands out the one shared set of generated folders. ADD_FAILURE marks the test as failed but does
// not stop it, because a fatal ASSERT cannot be used in a function that returns a value; the
// caller goes on with the folders as they are.
const GameFolders& folders()
{
    const GameFolders& folders = GameFolders::get();
    if (!folders.ok())
        ADD_FAILURE() << folders.failure();
    return folders;
}

// One row for the round trip; folder picks both the game folder and its truth.
struct Generation {
    const char* folder;
    GameVariant variant;
    bool byteOrderMark; // vx holds a name that is not UTF-8, so its text gets none
};

void PrintTo(const Generation& g, std::ostream* os)
{
    *os << g.folder;
}

class ReadBack : public testing::TestWithParam<Generation> {};

// Every name of the game comes back from the settings reader as the game holds it, or as
// the generator says a settings line gives it back; the filters allow exactly each kind.
TEST_P(ReadBack, TheSettingsReaderGivesBackTheGamesNames)
{
    const Generation& g = GetParam();
    // The truth is const, and the const operator[] of nlohmann::json cannot add a missing key, so
    // every key looked up below has to be in the file.
    const nlohmann::json truth = folders().truth(g.folder);
    const Result<GameFolderNames> names = readGameFolderNames(folders().folder(g.folder));
    // This has to be fatal, since the lines below reach into the result.
    ASSERT_TRUE(names.ok()) << names.message();
    EXPECT_EQ(names->variant, g.variant);
    EXPECT_EQ(names->title, truth["title"].get<std::string>());
    EXPECT_EQ(names->settingsText.starts_with("\xEF\xBB\xBF"), g.byteOrderMark);

    const Settings s = parseSettings(names->settingsText);
    EXPECT_EQ(s.TitleBase, "Quarlo - " + truth["title"].get<std::string>());
    // The settings text is parsed a second time as plain sections, because the variables are
    // checked through their section and not through a table of Settings.
    const IniDocument ini = IniDocument::parse(names->settingsText);
    // Each key is the name of a list in the truth, paired with the table that must match it.
    const std::pair<const char*, const NameTable*> tables[] = {
        {"armors", &s.ArmorNames}, {"weapons", &s.WeaponNames}, {"items", &s.ItemNames},
        {"skills", &s.SkillNames}, {"switches", &s.SwitchNames}};
    for (const auto& [key, table] : tables) {
        SCOPED_TRACE(key);
        const std::map<int64_t, std::string> expected = nameMap(truth[key]);
        size_t named = 0;
        for (const auto& [id, name] : expected) {
            EXPECT_EQ(nameOf(*table, std::to_string(id)), name) << "id " << id;
            // Adds 1 for a name with text and 0 for an empty one. An unnamed id must look up as
            // empty and must not take an entry in the table, or the count check below fails.
            named += !name.empty();
        }
        // nothing beyond the game's names, every key the decimal id
        EXPECT_EQ(table->count(), named);
        for (size_t i = 0; i < table->count(); ++i) {
            const std::string idKey(table->name(i));
            // The emptiness test comes first so that idKey[0] has a character to read. A leading
            // zero is refused because "012" is another key than "12" though both are the same
            // number, and at most nine digits always fit std::stoll.
            const bool decimal = !idKey.empty() && idKey.size() < 10 && idKey[0] != '0' &&
                                 idKey.find_first_not_of("0123456789") == std::string::npos;
            // std::stoll runs only for a decimal key; on a key without digits it would throw and
            // end the test.
            EXPECT_TRUE(decimal && expected.contains(std::stoll(idKey))) << table->entry(i);
        }
    }
    const std::map<int64_t, std::string> variables = nameMap(truth["variables"]);
    const NameTable variableNames(ini.readSection("Variables"));
    for (const auto& [id, name] : variables)
        EXPECT_EQ(nameOf(variableNames, std::to_string(id)), name) << "variable " << id;

    // each armor slot allows its kind's ids and no other armor's; weapons and skills all
    std::vector<std::string> armorIds;
    for (const auto& [id, name] : nameMap(truth["armors"]))
        armorIds.push_back(std::to_string(id));
    // The views point into armorIds, so that vector must not change or go away while they are
    // used.
    const std::vector<std::string_view> ids(armorIds.begin(), armorIds.end());
    const char* kinds[] = {"shield", "helmet", "armor", "accessory"};
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(kinds[k]);
        std::set<std::string> ofKind;
        for (const nlohmann::json& id : truth["armor_kinds"][kinds[k]])
            ofKind.insert(std::to_string(id.get<int64_t>()));
        // The answers come in the order of ids, one for each. Adding k to SlotShield relies on the
        // slots following each other in the order of kinds, so a reordered slot list needs kinds
        // reordered as well.
        const std::vector<bool> allowed = filterAllowsEach(s.SlotFilters[SlotShield + k], ids);
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(allowed[i], ofKind.contains(armorIds[i])) << "armor " << armorIds[i];
    }
    for (const auto& [id, name] : nameMap(truth["weapons"]))
        EXPECT_TRUE(filterAllows(s.SlotFilters[SlotWeapon], std::to_string(id)));
    for (const auto& [id, name] : nameMap(truth["skills"]))
        EXPECT_TRUE(filterAllows(s.SkillFilter, std::to_string(id)));
    for (const std::string& items : s.EventItems)
        EXPECT_EQ(items, "");

    // every name that could not be written as it is has its note
    const std::map<std::string, std::string> sections = {{"armors", "[Armors] "}, {"weapons", "[Weapons] "},
        {"items", "[Items] "}, {"skills", "[Skills] "}, {"switches", "[Switches] "}, {"variables", "[Variables] "}};
    for (const auto& [key, tag] : sections) {
        for (const nlohmann::json& id : truth["cleaned"][key]) {
            // The colon and space after the id keep the notes apart: "[Items] 3: " does not match
            // a note that starts with "[Items] 30: ".
            const std::string start = tag + std::to_string(id.get<int64_t>()) + ": ";
            EXPECT_TRUE(std::any_of(names->notes.begin(), names->notes.end(),
                                    [&](const std::string& n) { return n.starts_with(start); }))
                << start;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Generations, ReadBack,
                         testing::Values(Generation{"xp", GameVariant::Xp, true},
                                         Generation{"vx", GameVariant::Vx, false}),
                         [](const auto& test) { return std::string(test.param.folder); });

// A copy of a generated folder to change.
class GameFolderTest : public testing::Test {
protected:
    // The copy is named after the variant, so a test that needs two copies of one variant has to
    // place the second elsewhere.
    fs::path copy(const std::string& variant)
    {
        const fs::path to = dir_.file(variant);
        test::copyFolder(folders().folder(variant), to);
        return to;
    }
    test::TempDir dir_;
};

// One way to spoil a game folder. Each text in said must occur somewhere in the message, in no
// fixed order.
struct Refusal {
    const char* name;
    std::function<void(const fs::path& game)> change;
    std::vector<std::string> said; // each in the message
};

// The copied game already has the file, and copy_file without this option would fail on it.
void replaceFile(const fs::path& file, const fs::path& with)
{
    fs::copy_file(with, file, fs::copy_options::overwrite_existing);
}

// Each case spoils a fresh copy of the XP game and looks for the file and the reason in the
// message. ASSERT_FALSE leaves the whole test, so a case that is wrongly accepted also keeps the
// later ones from running.
TEST_F(GameFolderTest, RefusesAFolderWithAMissingOrBadFile)
{
    const GameFolders& g = folders();
    // The packed VX case starts from the XP game too: with Data gone, the Game.rgss2a file alone
    // must make the message name System.rvdata. With no archive either, both System files are
    // named. In the pipe case a plain blocking open would wait for a writer that never comes, so a
    // hang here points to the check of the file type.
    const Refusal cases[] = {
        {"missing file", [](const fs::path& d) { fs::remove(d / "Data/Skills.rxdata"); },
         {"Data/Skills.rxdata\"", "No such file"}},
        {"packed XP game", [](const fs::path& d) { fs::remove_all(d / "Data"); test::writeFile(d / "Game.rgssad", {'R', 'G', 'S', 'S'}); },
         {"Data/System.rxdata\"", "Game.rgssad", "does not read"}},
        {"packed VX game", [](const fs::path& d) { fs::remove_all(d / "Data"); test::writeFile(d / "Game.rgss2a", {'R', 'G', 'S', 'S'}); },
         {"Data/System.rvdata\"", "Game.rgss2a"}},
        {"no data at all", [](const fs::path& d) { fs::remove_all(d / "Data"); },
         {"Data/System.rxdata\"", "Data/System.rvdata\""}},
        {"a folder where a file belongs", [](const fs::path& d) { fs::remove(d / "Data/Items.rxdata"); fs::create_directory(d / "Data/Items.rxdata"); },
         {"Data/Items.rxdata\"", "Is a directory"}},
        {"a pipe where a file belongs", [](const fs::path& d) { fs::remove(d / "Data/Items.rxdata"); ::mkfifo((d / "Data/Items.rxdata").c_str(), 0600); },
         {"Data/Items.rxdata\"", "not a regular file"}},
        {"empty file", [](const fs::path& d) { test::writeFile(d / "Data/Actors.rxdata", {}); },
         {"Data/Actors.rxdata\"", "empty"}},
        {"a number for a name", [&](const fs::path& d) { replaceFile(d / "Data/Items.rxdata", g.bad("Items_name_number.rxdata")); },
         {"Data/Items.rxdata\"", "@name of element 3 is a number, not a string"}},
        {"a hash for a table", [&](const fs::path& d) { replaceFile(d / "Data/Armors.rxdata", g.bad("Armors_hash.rxdata")); },
         {"Data/Armors.rxdata\"", "a hash, not an array"}},
        {"truncated", [&](const fs::path& d) { replaceFile(d / "Data/Weapons.rxdata", g.bad("Weapons_truncated.rxdata")); },
         {"Data/Weapons.rxdata\"", "damaged at byte", "the data ends early"}},
        {"another table's objects", [&](const fs::path& d) { replaceFile(d / "Data/Skills.rxdata", g.bad("Skills_wrong_class.rxdata")); },
         {"Data/Skills.rxdata\"", "element 1 is an object of class RPG::Item, not an RPG::Skill"}},
        {"a number for the switches", [&](const fs::path& d) { replaceFile(d / "Data/System.rxdata", g.bad("System_switches_number.rxdata")); },
         {"Data/System.rxdata\"", "@switches is a number"}},
        {"an absurd count", [&](const fs::path& d) { replaceFile(d / "Data/Items.rxdata", g.bad("Items_huge_count.rxdata")); },
         {"Data/Items.rxdata\"", "damaged"}},
        {"not Marshal data", [&](const fs::path& d) { replaceFile(d / "Data/Items.rxdata", g.bad("Items_not_marshal.rxdata")); },
         {"Data/Items.rxdata\"", "no Marshal 4.8 dump"}},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name is also its folder's name, so names must differ or two cases would share
        // a copy.
        const fs::path game = dir_.file(c.name);
        test::copyFolder(g.folder("xp"), game);
        c.change(game);
        const Result<GameFolderNames> names = readGameFolderNames(game);
        ASSERT_FALSE(names.ok());
        // The sentence ends with a space so that another message can follow it directly.
        EXPECT_TRUE(names.message().ends_with(". ")) << names.message();
        for (const std::string& part : c.said)
            EXPECT_NE(names.message().find(part), std::string::npos) << names.message();
    }

    // A path that does not exist is a file access error, while an existing file given in place of
    // a folder is a settings error, as the next check shows.
    const Result<GameFolderNames> none = readGameFolderNames(dir_.file("nowhere"));
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.kind(), ErrorKind::FileAccess);
    EXPECT_NE(none.message().find("nowhere\": No such file"), std::string::npos) << none.message();
    test::writeFile(dir_.file("Game.ini"), {'x'});
    const Result<GameFolderNames> file = readGameFolderNames(dir_.file("Game.ini"));
    ASSERT_FALSE(file.ok());
    EXPECT_EQ(file.kind(), ErrorKind::BadSettings);
    EXPECT_NE(file.message().find("is not a folder"), std::string::npos) << file.message();
}

// With both generations' files in Data, the game's player decides, then its project file,
// then the fuller set; names are found in any letter case.
TEST_F(GameFolderTest, ChoosesTheGenerationTheGameRuns)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path& game)> change;
        GameVariant expected;
    };
    // Gives back a change that writes Game.ini anew with the given library. The pointer is
    // captured by value because the returned lambda runs after this call has ended.
    const auto ini = [](const char* library) {
        return [library](const fs::path& d) { std::ofstream(d / "Game.ini") << "[Game]\nLibrary=" << library << "\nTitle=T\n"; };
    };
    // The cases go down the order of choice by taking away the stronger sign. The library cases
    // keep Game.ini; the project cases remove it and add a project file; the last two have
    // neither. Without Actors.rvdata the VX set is one file short and XP wins, and with both sets
    // whole VX wins. The lower case "rgss202j.dll" shows that the library's letter case does not
    // matter.
    const Case cases[] = {
        {"library RGSS1", ini("RGSS102E.dll"), GameVariant::Xp},
        {"library RGSS2", ini("rgss202j.dll"), GameVariant::Vx},
        {"XP project", [](const fs::path& d) { fs::remove(d / "Game.ini"); test::writeFile(d / "Game.rxproj", {'1'}); }, GameVariant::Xp},
        {"VX project", [](const fs::path& d) { fs::remove(d / "Game.ini"); test::writeFile(d / "Game.rvproj", {'1'}); }, GameVariant::Vx},
        {"more XP files", [](const fs::path& d) { fs::remove(d / "Game.ini"); fs::remove(d / "Data/Actors.rvdata"); }, GameVariant::Xp},
        {"a tie", [](const fs::path& d) { fs::remove(d / "Game.ini"); }, GameVariant::Vx},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path game = dir_.file(c.name);
        test::copyFolder(folders().folder("xp"), game);
        // Adds the VX data files beside the XP ones. copy_file throws here if a name is already
        // present, so the two sets must not share a file name.
        for (const auto& entry : fs::directory_iterator(folders().folder("vx") / "Data"))
            fs::copy_file(entry.path(), game / "Data" / entry.path().filename());
        c.change(game);
        const Result<GameFolderNames> names = readGameFolderNames(game);
        ASSERT_TRUE(names.ok()) << names.message();
        EXPECT_EQ(names->variant, c.expected);
    }

    const fs::path game = copy("vx");
    fs::rename(game / "Data", game / "data");
    fs::rename(game / "data/Items.rvdata", game / "data/ITEMS.RVDATA");
    const Result<GameFolderNames> names = readGameFolderNames(game);
    ASSERT_TRUE(names.ok()) << names.message();
    // Comparing the whole text shows that the changed letter case of the paths leaves no trace in
    // the settings.
    EXPECT_EQ(names->settingsText, readGameFolderNames(folders().folder("vx"))->settingsText);
}

// A filter is searched as text, so an armor id of four digits also lets in ids of three that
// are of another kind; each filter that does so is noted.
TEST_F(GameFolderTest, NotesWhatFourDigitIdsAlsoLetIn)
{
    ASSERT_TRUE(test::makeGameFolders(dir_.path(), 1010));
    const nlohmann::json truth = nlohmann::json::parse(std::ifstream(dir_.file("xp.json")));
    const Result<GameFolderNames> names = readGameFolderNames(dir_.file("xp"));
    ASSERT_TRUE(names.ok()) << names.message();
    const Settings s = parseSettings(names->settingsText);

    // Maps each armor id to the index of its kind. The same index picks the slot and the key
    // below, so kinds, keys and the slots from SlotShield on must keep one order.
    std::map<std::string, int> kindOf;
    const char* kinds[] = {"shield", "helmet", "armor", "accessory"};
    for (int k = 0; k < 4; ++k) {
        for (const nlohmann::json& id : truth["armor_kinds"][kinds[k]])
            kindOf[std::to_string(id.get<int64_t>())] = k;
    }
    // The views point at the map's keys, which stay in place while the map lives. The lookup by id
    // further down finds keys that exist, so it adds none.
    std::vector<std::string_view> ids;
    for (const auto& [id, kind] : kindOf)
        ids.push_back(id);
    const char* keys[] = {"Shield", "Helmet", "Armor", "Accessory"};
    bool anyNoted = false;
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(keys[k]);
        const std::vector<bool> allowed = filterAllowsEach(s.SlotFilters[SlotShield + static_cast<size_t>(k)], ids);
        bool others = false;
        for (size_t i = 0; i < ids.size(); ++i) {
            const int kind = kindOf[std::string(ids[i])];
            if (kind == k) {
                EXPECT_TRUE(allowed[i]) << ids[i];
            }
            // True once the filter lets in an id of another kind. An id "1002" in the filter's
            // text also contains "100", so armor 100 passes as well, whatever its kind.
            others = others || (allowed[i] && kind != k);
        }
        const std::string note = std::string("[Player] ") + keys[k] + " also allows the armors ";
        // Equality checks both directions: a stray id without a note fails, and so does a note
        // without a stray id.
        EXPECT_EQ(others, std::any_of(names->notes.begin(), names->notes.end(),
                                      [&](const std::string& n) { return n.starts_with(note); }));
        anyNoted = anyNoted || others;
    }
    // Without one real overlap the comparisons above would pass with no note ever tested.
    EXPECT_TRUE(anyNoted);
}

// XP's System has no title: Game.ini's is used, and without one the name is left empty.
TEST_F(GameFolderTest, TitleFallsBackToGameIniThenNothing)
{
    const fs::path game = copy("xp");
    fs::remove(game / "Game.ini");
    const Result<GameFolderNames> names = readGameFolderNames(game);
    ASSERT_TRUE(names.ok()) << names.message();
    EXPECT_EQ(names->title, "");
    // An empty title leaves the bare program name, without the dash that comes before a title.
    EXPECT_EQ(parseSettings(names->settingsText).TitleBase, "Quarlo");
    EXPECT_TRUE(std::any_of(names->notes.begin(), names->notes.end(),
                            [](const std::string& n) { return n.starts_with("No title found"); }));
}

// The second write must replace an existing file, and the third must fail and leave the second's
// bytes as they were.
TEST_F(GameFolderTest, WritingReplacesTheFileWholeOrNotAtAll)
{
    const fs::path target = dir_.file("game.ini");
    ASSERT_TRUE(writeSettingsFile(target, "[Game]\r\nName=One\r\n").ok());
    ASSERT_TRUE(writeSettingsFile(target, "[Game]\r\nName=Two\r\n").ok());
    const auto written = test::readFile(target);
    EXPECT_EQ(parseSettings(std::string(written.begin(), written.end())).TitleBase, "Quarlo - Two");

    ::chmod(target.c_str(), 0444);
    // The file is read-only by now. On POSIX a rename over it needs write permission on the folder
    // only, so the mode of the target would not stop a replacement made that way; the refusal has
    // to take the file itself into account.
    const std::string refused = writeSettingsFile(target, "[Game]\r\nName=Three\r\n").message();
    EXPECT_NE(refused.find("game.ini"), std::string::npos) << refused;
    const auto bytes = test::readFile(target);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "[Game]\r\nName=Two\r\n");
    // Counts the entries of the folder: only game.ini may be there, so neither the finished writes
    // nor the refused one may leave a temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1);
}

} // namespace
} // namespace quarlo
