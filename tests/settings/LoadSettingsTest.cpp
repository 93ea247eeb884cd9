/*
 * Loads settings files from a temporary folder made for each test and checks what ends up in a
 * Settings object. SetUp first loads a small known file, so every fixture test starts with filled
 * tables. A load that succeeds must replace those tables, and a load that fails must leave them as
 * they were, which expectOldTables checks. The final test needs no folder: it parses the built-in
 * default text and checks that its id lists and name tables agree.
 */
#include "Settings.h"

#include "ActorEditor.h"
#include "IniDocument.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace quarlo {
namespace {

namespace fs = std::filesystem;

class LoadSettingsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep the folders of parallel runs and of different
        // tests apart. An earlier process may have had the same id, so leftovers are removed
        // before the folder is made.
        dir_ = fs::temp_directory_path()
            / ("quarlo-settings-" + std::to_string(::getpid()) + "-"
               + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // A distinct load whose tables a failed load must leave alone.
        ASSERT_TRUE(loadSettings(write("old.ini", "[Game]\nName=Old\n[Player]\nShield=001\n"
                                                  "[Armors]\n1=Old Buckler\n"),
                                 settings_).ok());
    }
    void TearDown() override
    {
        // Only one test creates locked.ini, so elsewhere the permissions call fails. The
        // error_code overloads put that failure in ec instead of throwing out of TearDown.
        std::error_code ec;
        fs::permissions(dir_ / "locked.ini", fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }

    fs::path write(const char* name, const std::string& text)
    {
        const fs::path p = dir_ / name;
        // The stream is a temporary that is destroyed at the end of this statement, so the text is
        // flushed and the file closed before a caller loads it. Binary mode keeps CR and zero
        // bytes as given.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    // The title and the armor name are each read from one table, while the shield boxes combine
    // two: filter "001" lets armor 1 through, after the blank entry with id 0. A load that
    // replaced only some of the tables would show up here.
    void expectOldTables() const
    {
        EXPECT_EQ(settings_.TitleBase, "Quarlo - Old");
        EXPECT_EQ(nameOf(settings_.ArmorNames, "1"), "Old Buckler");
        EXPECT_EQ(ActorEditor::equipmentBoxes(settings_)[SlotShield],
                  (std::vector<BoxEntry>{{0, ""}, {1, "Old Buckler"}}));
    }

    fs::path dir_;
    Settings settings_;
};

TEST_F(LoadSettingsTest, ASuccessfulLoadReplacesEveryTable)
{
    // The new file has no Game, Player or Armors section, so any title, shield filter or armor
    // name still present afterwards must be left over from old.ini.
    const auto result = loadSettings(write("new.ini", "[Weapons]\n2=Club\n"), settings_);
    ASSERT_TRUE(result.ok()) << result.message();
    EXPECT_TRUE(result.message().empty());
    EXPECT_EQ(settings_.TitleBase, "Quarlo");
    EXPECT_TRUE(settings_.ArmorNames.empty());
    EXPECT_EQ(settings_.SlotFilters[SlotShield], "");
    EXPECT_EQ(nameOf(settings_.WeaponNames, "2"), "Club");
}

TEST_F(LoadSettingsTest, FailedLoadsKeepTheOldTables)
{
    const fs::path folder = dir_ / "folder.ini";
    fs::create_directory(folder);
    auto result = loadSettings(folder, settings_);
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.message().find(folder.string()), std::string::npos) << result.message();
    EXPECT_NE(result.message().find("Is a directory"), std::string::npos) << result.message();
    EXPECT_TRUE(result.message().ends_with(". ")) << result.message();
    expectOldTables();

    // A pipe would block a plain read; it is refused instead.
    const fs::path pipe = dir_ / "pipe.ini";
    // Nothing opens this pipe for writing, so a load that opened it in the ordinary blocking way
    // would hang the test rather than fail it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    result = loadSettings(pipe, settings_);
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.message().find("not a regular file"), std::string::npos) << result.message();
    expectOldTables();

    // Too large to be a settings file: refused before anything is read.
    const fs::path huge = write("huge.ini", "[Game]\nName=Huge\n");
    // Growing the file to one byte past the limit fills it with zero bytes after a valid section,
    // which makes this the smallest size that must be refused.
    fs::resize_file(huge, MaxSettingsFileSize + 1);
    result = loadSettings(huge, settings_);
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.message().find("too large"), std::string::npos) << result.message();
    EXPECT_TRUE(result.message().ends_with(". ")) << result.message();
    expectOldTables();
}

TEST_F(LoadSettingsTest, UnreadableFileKeepsTheOldTables)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not stop root";
    const fs::path locked = write("locked.ini", "[Game]\nName=Locked\n");
    // With no permission bits left, opening fails even for the file's owner. Root is exempt from
    // that check, hence the skip above.
    fs::permissions(locked, fs::perms::none);
    const auto result = loadSettings(locked, settings_);
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.message().find("Permission denied"), std::string::npos) << result.message();
    expectOldTables();
}

// Only the start-up load stands in the built-in defaults for a missing file; a load the user
// asks for names the file and keeps what was loaded.
TEST_F(LoadSettingsTest, MissingFileGivesTheDefaultsOnlyAtStartUp)
{
    using Loader = Status (*)(const fs::path&, Settings&);
    const fs::path missing = dir_ / "quarlo.ini";
    // An empty path gives the defaults with both loaders. A path to a file that does not exist
    // gives them only through loadStartupSettings.
    const struct {
        const char* name;
        Loader load;
        fs::path path;
        bool defaults;
    } cases[] = {
        {"empty path", loadSettings, fs::path(), true},
        {"empty path at start-up", loadStartupSettings, fs::path(), true},
        {"missing file at start-up", loadStartupSettings, missing, true},
        {"missing file", loadSettings, missing, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp has written old.ini. Loading it again gives each case the same start; without this
        // the last case would find the defaults of the case before it and expectOldTables would
        // fail.
        ASSERT_TRUE(loadSettings(dir_ / "old.ini", settings_).ok());
        const auto result = c.load(c.path, settings_);
        if (!c.defaults) {
            EXPECT_FALSE(result.ok());
            EXPECT_EQ(result.message(), "Cannot read the settings file \"" + missing.string()
                                        + "\": No such file or directory. ");
            expectOldTables();
            continue;
        }
        ASSERT_TRUE(result.ok()) << result.message();
        EXPECT_EQ(settings_.TitleBase, "Quarlo - Tales of Veldmoor");
        EXPECT_EQ(settings_.ArmorNames.count(), 51u);
        EXPECT_EQ(settings_.WeaponNames.count(), 58u);
        EXPECT_EQ(settings_.ItemNames.count(), 185u);
        EXPECT_EQ(settings_.SkillNames.count(), 40u);
        // The default text ends with a bare [Switches] header, so this table has no entries.
        EXPECT_TRUE(settings_.SwitchNames.empty());
        const auto boxes = ActorEditor::equipmentBoxes(settings_);
        EXPECT_EQ(boxes[SlotShield].size(), 1u + 9u);
        EXPECT_EQ(boxes[SlotShield].front(), (BoxEntry{0, ""}));
        EXPECT_EQ(boxes[SlotWeapon].size(), 1u + 58u);
    }
}

// File names are bytes: one that is not UTF-8 loads, and a UTF-16 file with CR-only line ends
// reads as its UTF-8 text.
TEST_F(LoadSettingsTest, NonUtf8NameAndUtf16Text)
{
    // The text holds zero bytes, so its length must be passed on: a plain conversion to
    // std::string would stop after the first bracket. The 1 taken off is the literal's own
    // terminator, not the zero that belongs to the last CR. The pair E9 00 is U+00E9, which
    // becomes C3 A9 in UTF-8.
    const char utf16le[] = "\xFF\xFE[\0G\0a\0m\0e\0]\0\r\0N\0a\0m\0e\0=\0C\0a\0f\0\xE9\0\r\0";
    const fs::path name = write("caf\xE9-\xFF.ini", std::string(utf16le, sizeof utf16le - 1));
    const auto result = loadSettings(name, settings_);
    ASSERT_TRUE(result.ok()) << result.message();
    EXPECT_EQ(settings_.TitleBase, "Quarlo - Caf\xC3\xA9");
}

// Every id a built-in filter or event list names must be an entry of its section.
TEST(defaultSettings, ListsOnlyNamedIdsAndHasTheDocumentedShape)
{
    const std::string text = defaultSettingsText();
    ASSERT_TRUE(text.starts_with("[Game]\r\n"));
    EXPECT_TRUE(text.ends_with("[Switches]\r\n"));
    // Each byte must be printable ASCII or part of a line end, and a CR must have an LF behind it.
    // Looking at i + 1 is defined even for the last byte, because a std::string gives a zero at
    // index size().
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        ASSERT_TRUE(b < 0x80 && (b >= 0x20 || (b == '\r' && text[i + 1] == '\n') || b == '\n'))
            << "byte " << i;
    }

    const Settings s = parseSettings(text);
    // Splits a list by position: three digits and one separator make a step of 4, so it suits only
    // three-digit ids. The trip through a number drops the leading zeros, as the tables use plain
    // decimal ids: "019;052" gives "19" and "52". An empty list gives no ids.
    const auto ids = [](const std::string& list) {
        std::vector<std::string> out;
        for (size_t at = 0; at < list.size(); at += 4) {
            const std::string id = list.substr(at, 3);
            out.push_back(std::to_string(std::stoi(id)));
        }
        return out;
    };
    // The rows hold references into s, so s must outlive them. The counts catch a list that lost
    // or gained an id, which the name check alone would miss.
    const struct {
        const std::string& list;
        const NameTable& table;
        size_t count;
    } lists[] = {
        {s.SlotFilters[SlotShield], s.ArmorNames, 9},  {s.SlotFilters[SlotHelmet], s.ArmorNames, 7},
        {s.SlotFilters[SlotArmor], s.ArmorNames, 17},  {s.SlotFilters[SlotAccessory], s.ArmorNames, 14},
        {s.EventItems[KindArmors], s.ArmorNames, 6},   {s.EventItems[KindWeapons], s.WeaponNames, 0},
        {s.EventItems[KindItems], s.ItemNames, 95},
    };
    for (const auto& l : lists) {
        const auto listed = ids(l.list);
        EXPECT_EQ(listed.size(), l.count) << l.list;
        for (const std::string& id : listed)
            EXPECT_NE(nameOf(l.table, id), "") << id;
    }
    EXPECT_EQ(s.SlotFilters[SlotWeapon], "???");
    EXPECT_EQ(s.SkillFilter, "???");
    EXPECT_EQ(nameOf(s.ArmorNames, "19"), "Leather Helmet");
    EXPECT_EQ(nameOf(s.ArmorNames, "52"), "Chain Mail");
    EXPECT_EQ(nameOf(s.WeaponNames, "2"), "Wooden Staff");
    EXPECT_EQ(nameOf(s.WeaponNames, "4"), "Bronze Rod");
    EXPECT_EQ(nameOf(s.ItemNames, "2"), "Bread Loaf");
    EXPECT_EQ(nameOf(s.ItemNames, "4"), "Apple");
    EXPECT_EQ(nameOf(s.SkillNames, "73"), "Rain Dance");
    EXPECT_EQ(nameOf(s.SkillNames, "79"), "Sleep Lullaby");
}

} // namespace
} // namespace quarlo
