#include "MiniSave.h"
#include "SaveDocument.h"
#include "SaveFileOps.h"

#include <gtest/gtest.h>

#include <random>
#include <sys/stat.h>

using namespace quarlo;
using namespace quarlo::test;
namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> Bytes(const SaveDocument& doc)
{
    return {doc.Image().bytes().begin(), doc.Image().bytes().end()};
}

std::vector<std::string> FolderListing(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(SaveFile, BackupHoldsTheFileAsItWasBeforeEachSave)
{
    TempDir dir;
    const fs::path save = dir.file("game.rxdata");
    const std::vector<uint8_t> original = MakeMiniSave().data;
    WriteFile(save, original);
    SaveDocument doc;
    ASSERT_EQ(doc.Open(save), "");

    doc.WriteFixnum(1234, doc.Slot(PosGold), false);
    ASSERT_EQ(SaveTo(doc, save), "");
    const std::vector<uint8_t> firstSaved = Bytes(doc);
    EXPECT_EQ(ReadFile(save), firstSaved);
    EXPECT_EQ(ReadFile(dir.file("game.rxbak")), original);

    doc.WriteFixnum(99, doc.Slot(PosGold), false);
    ASSERT_EQ(SaveTo(doc, save), "");
    EXPECT_EQ(ReadFile(dir.file("game.rxbak")), firstSaved) << "one generation: the previous save";
    EXPECT_EQ(FolderListing(dir.path()), (std::vector<std::string>{"game.rxbak", "game.rxdata"}))
        << "no temporary file is left behind";
}

TEST(SaveFile, BackupNames)
{
    struct Case {
        const char* name;
        const char* saved;
        GameVariant variant;
        const char* backup; // nullptr: no backup is made
    };
    const Case cases[] = {
        {"xp", "game.rxdata", GameVariant::Xp, "game.rxbak"},
        {"vx content under an xp name", "game.rxdata", GameVariant::Vx, "game.rvbak"},
        {"no extension", "game", GameVariant::Xp, "game.rxbak"},
        {"saving the backup itself", "game.rxbak", GameVariant::Xp, nullptr},
        {"saving the backup itself, other case", "game.RXBAK", GameVariant::Xp, nullptr},
        {"backup of the other generation", "game.rvbak", GameVariant::Xp, "game.rxbak"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteFile(dir.file(c.saved), {1, 2, 3});
        MakeBackup(dir.file(c.saved), c.variant);
        std::vector<std::string> expected{c.saved};
        if (c.backup)
            expected.push_back(c.backup);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FolderListing(dir.path()), expected);
        if (c.backup) {
            EXPECT_EQ(ReadFile(dir.file(c.backup)), (std::vector<uint8_t>{1, 2, 3}));
        }
    }
}

TEST(SaveFile, ReadOnlyBackupIsReplacedAndNewFilesGetNone)
{
    TempDir dir;
    WriteFile(dir.file("game.rxdata"), {1});
    WriteFile(dir.file("game.rxbak"), {9, 9});
    fs::permissions(dir.file("game.rxbak"), fs::perms::owner_read | fs::perms::group_read);
    MakeBackup(dir.file("game.rxdata"), GameVariant::Xp);
    EXPECT_EQ(ReadFile(dir.file("game.rxbak")), std::vector<uint8_t>{1});
    EXPECT_NE(fs::status(dir.file("game.rxbak")).permissions() & fs::perms::owner_write, fs::perms::none);

    MakeBackup(dir.file("new.rxdata"), GameVariant::Xp);
    MakeBackup("", GameVariant::Xp);
    EXPECT_FALSE(fs::exists(dir.file("new.rxbak")));
}

TEST(SaveFile, FailedWriteLeavesTheTargetWholeAndTheEditsInMemory)
{
    TempDir dir;
    const fs::path save = dir.file("game.rxdata");
    WriteFile(save, MakeMiniSave().data);
    SaveDocument doc;
    ASSERT_EQ(doc.Open(save), "");
    doc.WriteFixnum(777, doc.Slot(PosGold), false);

    // /proc refuses new files even to root, so this stands for a read-only folder
    const std::string error = SaveTo(doc, "/proc/self/game.rxdata");
    EXPECT_NE(error, "");
    EXPECT_EQ(error.substr(error.size() - 2), ". ");
    EXPECT_TRUE(doc.Loaded());
    EXPECT_EQ(doc.ReadFixnum(doc.Slot(PosGold)), 777);

    // a folder where the file should be
    fs::create_directory(dir.file("taken.rxdata"));
    EXPECT_NE(SaveTo(doc, dir.file("taken.rxdata")), "");
    EXPECT_TRUE(fs::is_directory(dir.file("taken.rxdata")));
    // a missing folder
    EXPECT_NE(SaveTo(doc, dir.file("gone/game.rxdata")), "");
    // a read-only save is not replaced behind its back
    WriteFile(dir.file("locked.rxdata"), {1, 2, 3});
    fs::permissions(dir.file("locked.rxdata"), fs::perms::owner_read | fs::perms::group_read);
    EXPECT_NE(SaveTo(doc, dir.file("locked.rxdata")).find("read-only"), std::string::npos);
    EXPECT_EQ(ReadFile(dir.file("locked.rxdata")), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(ReadFile(save), MakeMiniSave().data);
}

TEST(SaveFile, WriteKeepsPermissionBitsAndFollowsLinks)
{
    TempDir dir;
    const fs::path real = dir.file("real.rxdata");
    WriteFile(real, {1, 2});
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    fs::create_symlink(real, dir.file("link.rxdata"));
    const std::vector<uint8_t> bytes{7, 8, 9};
    ASSERT_EQ(WriteFileAtomically(dir.file("link.rxdata"), bytes), "");
    EXPECT_TRUE(fs::is_symlink(dir.file("link.rxdata")));
    EXPECT_EQ(ReadFile(real), bytes);
    EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
}

// The file goes out in pieces; sizes around the piece length must arrive whole and in order.
TEST(SaveFile, LargeWritesArriveWhole)
{
    TempDir dir;
    std::mt19937 random(7); // no period, so a piece written at the wrong place shows
    for (const size_t size : {size_t{1} << 20, (size_t{1} << 20) + 1, (size_t{5} << 19) + 7}) {
        std::vector<uint8_t> bytes(size);
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(random());
        ASSERT_EQ(WriteFileAtomically(dir.file("big.rxdata"), bytes), "") << size;
        EXPECT_EQ(ReadFile(dir.file("big.rxdata")), bytes) << size;
    }
}

TEST(SaveFile, SaveDecisionsAndProposals)
{
    struct Case {
        const char* name;
        const char* open;
        GameVariant variant;
        SaveAction action;
        bool replaceFilter;
        const char* filter;
        const char* proposed;
    };
    const Case cases[] = {
        {"xp save", "/g/game.rxdata", GameVariant::Xp, SaveAction::InPlace, true, "RPGXP Data (*.rxdata)|*.rxdata", "/g/game.rxdata"},
        {"vx save, capitals", "/g/game.RVDATA", GameVariant::Vx, SaveAction::InPlace, true, "RPGVX Data (*.rvdata)|*.rvdata", "/g/game.RVDATA"},
        {"xp backup", "/g/game.rxbak", GameVariant::Xp, SaveAction::SaveAs, false, "", "/g/game.rxdata"},
        {"vx backup", "/g/game.rvbak", GameVariant::Vx, SaveAction::SaveAs, false, "", "/g/game.rvdata"},
        {"foreign name", "/g/game.sav", GameVariant::Vx, SaveAction::SaveAs, false, "", "/g/game.rvdata"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecideSave(true, c.open), c.action);
        const SaveAsProposal p = ProposeSaveAs(c.open, c.variant);
        EXPECT_EQ(p.replaceFilter, c.replaceFilter);
        if (c.replaceFilter) {
            EXPECT_EQ(p.filter.filter, c.filter);
        }
        EXPECT_EQ(p.fileName, c.proposed);
        EXPECT_EQ(p.folder, fs::path("/g"));
    }
    EXPECT_EQ(DecideSave(false, "/g/game.rxdata"), SaveAction::Nothing);
    EXPECT_EQ(DecideSave(true, ""), SaveAction::Nothing);
    EXPECT_EQ(SaveAsFilterFor(GameVariant::Vx).defaultExtension, "rvdata");
}
