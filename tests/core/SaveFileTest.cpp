/*
 * Edited saves are written back to disk through writeSave, makeBackup and writeFileAtomically, and
 * the tests compare the whole folder before and after. A save takes locks, turns the old file into
 * the backup and then renames a finished new file over the target, so a failure should leave
 * either the old state or the new one. SaveOptions::fault is called before the steps with the step
 * and the file's final name; a returned errno makes that step fail, and the hook can also change
 * files at that moment. The last test covers which action and file name are proposed for a save.
 */
#include "MiniSave.h"
#include "SaveDocument.h"
#include "SaveFileOps.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

using namespace quarlo;
using namespace quarlo::test;
namespace fs = std::filesystem;

namespace {

// Copies the document's current image into a plain vector, so that it can be compared directly
// with what readFile returns.
std::vector<uint8_t> imageBytes(const SaveDocument& doc)
{
    return {doc.image().bytes().begin(), doc.image().bytes().end()};
}

// A directory iterator promises no order, so the names are sorted before they are compared with a
// fixed list.
std::vector<std::string> folderListing(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What a folder holds, down to the inode, so that even a rewrite with equal bytes shows.
struct EntryState {
    std::vector<uint8_t> bytes;
    ino_t inode = 0;
    mode_t mode = 0;
    uid_t owner = 0;
    // Compares all four fields, so a file with equal bytes but a new inode, mode or owner counts
    // as changed.
    bool operator==(const EntryState&) const = default;
};

std::map<std::string, EntryState> snapshot(const fs::path& dir)
{
    std::map<std::string, EntryState> entries;
    for (const auto& entry : fs::directory_iterator(dir)) {
        // lstat describes a link itself and not the file it leads to, so a link replaced by a
        // regular file shows as a different mode and inode.
        struct stat st {};
        ::lstat(entry.path().c_str(), &st);
        EntryState& e = entries[entry.path().filename().string()];
        // This check follows links: a link to a file also records that file's bytes, while folders
        // and dangling links keep an empty list.
        if (entry.is_regular_file())
            e.bytes = readFile(entry.path());
        e.inode = st.st_ino;
        e.mode = st.st_mode;
        e.owner = st.st_uid;
    }
    return entries;
}

// Options whose nth call of step on the file or folder named name fails with error.
SaveOptions failAt(FileStep step, const std::string& name, int error, int nth = 1)
{
    SaveOptions options;
    // The counter is shared because a std::function copies its callable: copies of the options, or
    // of the hook wrapped in another one, go on counting together.
    auto calls = std::make_shared<int>(0);
    options.fault = [=](FileStep s, const fs::path& file) {
        // The count rises only when both step and name match, since && stops early. With nth = 2
        // the first matching call returns 0 and goes ahead, the second returns the error, and
        // later ones go ahead again.
        return s == step && file.filename() == name && ++*calls == nth ? error : 0;
    };
    return options;
}

// Asks for the effective user, the one whose rights apply to file access. Permission bits do not
// hold root back, so some tests arrange their refusal in another way.
bool root()
{
    return ::geteuid() == 0;
}

} // namespace

// Saves twice to see the backup move on. After the first save it holds the original file, after
// the second it holds the result of the first, so the original is gone by then.
TEST(SaveFile, BackupHoldsTheFileAsItWasBeforeEachSave)
{
    TempDir dir;
    const fs::path save = dir.file("game.rxdata");
    const std::vector<uint8_t> original = makeMiniSave().data;
    writeFile(save, original);
    SaveDocument doc;
    ASSERT_EQ(doc.open(save).message(), "");

    doc.writeFixnum(1234, doc.position(PosGold), false);
    ASSERT_EQ(writeSave(doc, save).message(), "");
    // Kept before the next edit, because the second save must leave exactly these bytes in the
    // backup.
    const std::vector<uint8_t> firstSaved = imageBytes(doc);
    EXPECT_EQ(readFile(save), firstSaved);
    EXPECT_EQ(readFile(dir.file("game.rxbak")), original);

    doc.writeFixnum(99, doc.position(PosGold), false);
    ASSERT_EQ(writeSave(doc, save).message(), "");
    EXPECT_EQ(readFile(dir.file("game.rxbak")), firstSaved) << "one generation: the previous save";
    EXPECT_EQ(folderListing(dir.path()), (std::vector<std::string>{"game.rxbak", "game.rxdata"}))
        << "no temporary file is left behind";
}

// The backup keeps the stem and takes its extension from the variant, not from the file's own
// extension: game.rxdata with Vx gives game.rvbak. No backup is made when the name already has the
// backup extension of that variant, whatever its case. With Xp, game.rvbak therefore still gets
// game.rxbak.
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
        // Three bytes are enough, as makeBackup copies the file without looking at its content.
        writeFile(dir.file(c.saved), {1, 2, 3});
        EXPECT_EQ(makeBackup(dir.file(c.saved), c.variant).message(), "");
        std::vector<std::string> expected{c.saved};
        if (c.backup)
            expected.push_back(c.backup);
        // folderListing returns sorted names, so the expected ones have to be sorted as well.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(folderListing(dir.path()), expected);
        if (c.backup) {
            EXPECT_EQ(readFile(dir.file(c.backup)), (std::vector<uint8_t>{1, 2, 3}));
        }
    }
}

// A read-only backup does not block the next one, since the old entry is replaced and not written
// into. A path with no file behind it, or an empty path, counts as success and creates nothing.
TEST(SaveFile, ReadOnlyBackupIsReplacedAndNewFilesGetNone)
{
    TempDir dir;
    writeFile(dir.file("game.rxdata"), {1});
    writeFile(dir.file("game.rxbak"), {9, 9});
    fs::permissions(dir.file("game.rxbak"), fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(makeBackup(dir.file("game.rxdata"), GameVariant::Xp).message(), "");
    EXPECT_EQ(readFile(dir.file("game.rxbak")), std::vector<uint8_t>{1});
    // The new backup must be writable again and not inherit the mode of the one it replaced.
    EXPECT_NE(fs::status(dir.file("game.rxbak")).permissions() & fs::perms::owner_write, fs::perms::none);

    EXPECT_EQ(makeBackup(dir.file("new.rxdata"), GameVariant::Xp).message(), "");
    EXPECT_EQ(makeBackup("", GameVariant::Xp).message(), "");
    EXPECT_FALSE(fs::exists(dir.file("new.rxbak")));
}

// Tries three targets that cannot be written: a folder that takes no files, a folder under the
// file's own name, and a path whose folder is missing. After the first the document is still
// loaded with its edit, and at the end the file it was opened from holds its original bytes.
TEST(SaveFile, FailedWriteLeavesTheTargetWholeAndTheEditsInMemory)
{
    TempDir dir;
    const fs::path save = dir.file("game.rxdata");
    writeFile(save, makeMiniSave().data);
    SaveDocument doc;
    ASSERT_EQ(doc.open(save).message(), "");
    doc.writeFixnum(777, doc.position(PosGold), false);

    // /proc refuses new files even to root, so this stands for a read-only folder
    const std::string error = writeSave(doc, "/proc/self/game.rxdata").message();
    EXPECT_NE(error, "");
    // Messages end with a full stop and a space. The check above reports an empty message but does
    // not stop the test.
    EXPECT_EQ(error.substr(error.size() - 2), ". ");
    EXPECT_TRUE(doc.loaded());
    EXPECT_EQ(doc.readFixnum(doc.position(PosGold)), 777);

    // a folder where the file should be
    fs::create_directory(dir.file("taken.rxdata"));
    EXPECT_NE(writeSave(doc, dir.file("taken.rxdata")).message(), "");
    // A failed save must not remove the folder to make room for the file.
    EXPECT_TRUE(fs::is_directory(dir.file("taken.rxdata")));
    // a missing folder
    EXPECT_NE(writeSave(doc, dir.file("gone/game.rxdata")).message(), "");
    EXPECT_EQ(readFile(save), makeMiniSave().data);
}

struct FailureCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; they receive
    // the folder and the options as arguments. It runs after the document was opened and edited,
    // but before the folder is recorded.
    void (*arrange)(const TempDir& dir, SaveOptions& options);
    const char* reason;
    const char* named; // the file the message names; nullptr: the folder
    bool backupReplaced = false; // the failure comes after the old file became the backup
    std::optional<ErrorKind> kind = std::nullopt; // nothing: BackupFailed at the backup, else FileAccess
};

// GoogleTest finds this function through the type's namespace and prints the case name with it;
// otherwise it would print the raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class SaveFailure : public ::testing::TestWithParam<FailureCase> {};

// Whatever step fails, the target and the old backup are as they were and no temporary file
// is left in the folder.
TEST_P(SaveFailure, LosesNothing)
{
    const FailureCase& c = GetParam();
    TempDir dir;
    const fs::path save = dir.file("game.rxdata");
    MiniSaveOptions large;
    // This is 1.5 MiB, so writing it takes more than one piece and a fault on the second write
    // leaves a temporary file that is already partly filled.
    large.size = size_t{3} << 19; // above the write piece, so that a failure can come halfway through a file
    const std::vector<uint8_t> original = makeMiniSave(large).data;
    writeFile(save, original);
    writeFile(dir.file("game.rxbak"), {9, 9, 9});
    SaveDocument doc;
    ASSERT_EQ(doc.open(save).message(), "");
    doc.writeFixnum(4321, doc.position(PosGold), false);
    SaveOptions options;
    c.arrange(dir, options);
    // A failed ASSERT or a GTEST_SKIP inside arrange returns only from the lambda, so the test has
    // to notice it here and stop.
    if (HasFatalFailure() || IsSkipped())
        return;
    // Taken after arrange, so that the changes the case made on purpose belong to the expected
    // state.
    const auto before = snapshot(dir.path());

    const Status saved = writeSave(doc, save, options);
    ASSERT_FALSE(saved.ok());
    // what failed at the backup may be tried again without one; nothing else may
    const bool atTheBackup = c.named && std::string_view(c.named) == "game.rxbak";
    // A kind given in the table wins. Otherwise a failure named at game.rxbak is expected as
    // BackupFailed, and one at the target or its folder as FileAccess.
    EXPECT_EQ(saved.kind(), c.kind ? *c.kind : atTheBackup ? ErrorKind::BackupFailed : ErrorKind::FileAccess);
    const std::string error = saved.message();
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    const std::string named = c.named ? c.named : dir.path().filename().string();
    // The path stands in quotes before the reason, so its last part is followed by a closing
    // quote, a colon and a space. Searching for that ties the name to the end of the path.
    EXPECT_NE(error.find(named + "\": "), std::string::npos) << error;
    EXPECT_TRUE(error.ends_with(". ")) << error;

    auto after = snapshot(dir.path());
    if (c.backupReplaced) {
        EXPECT_EQ(after["game.rxbak"].bytes, original);
        // The new backup has been checked by its bytes, so its entry is set back to the old one.
        // The comparison below then still covers the target and finds any extra file.
        after["game.rxbak"] = before.at("game.rxbak");
    }
    EXPECT_EQ(after, before);
}

// Each entry stops the save at one point and gives the reason and the file the message must name.
// Faults are matched by final names such as game.rxdata or game.rxbak, even where the step works
// on a temporary file. Most entries expect the old backup to survive; only the failed rename of
// the target comes after the backup was replaced.
const FailureCase FailureCases[] = {
    {"ReadOnlyTarget", [](const TempDir& dir, SaveOptions&) { fs::permissions(dir.file("game.rxdata"), fs::perms::owner_read); },
     "the file is read-only", "game.rxdata"},
    {"UnwritableFolder",
     [](const TempDir& dir, SaveOptions& options) {
         // the permission bits do not stop root
         if (root())
             options = failAt(FileStep::Access, dir.path().filename(), EACCES);
         else
             fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
     },
     "Permission denied", nullptr},
    {"FolderInTheBackupsPlace",
     [](const TempDir& dir, SaveOptions&) {
         // The old backup has to go first, since a folder cannot be created under a name that a
         // file holds.
         fs::remove(dir.file("game.rxbak"));
         fs::create_directory(dir.file("game.rxbak"));
     },
     "not a regular file", "game.rxbak"},
    {"BackupIsALinkToTheTarget",
     [](const TempDir& dir, SaveOptions&) {
         // The link's target is relative and resolves in the link's own folder, so the backup name
         // leads back to the save. Writing a backup through it would overwrite the very file it is
         // meant to preserve.
         fs::remove(dir.file("game.rxbak"));
         fs::create_symlink("game.rxdata", dir.file("game.rxbak"));
     },
     "link to the file being saved", "game.rxbak"},
    {"AnotherOwnersBackup",
     [](const TempDir& dir, SaveOptions& options) {
         // Skips only this lambda; the test body then sees IsSkipped and returns.
         if (!root())
             GTEST_SKIP() << "only root can give a file to another owner";
         // root may write any file, so the refusal an ordinary user would get is made here
         ASSERT_EQ(::chown(dir.file("game.rxbak").c_str(), 65534, 65534), 0);
         // The owner is really changed above, but as root the access check would still succeed, so
         // the hook supplies the refusal.
         options = failAt(FileStep::Access, "game.rxbak", EACCES);
     },
     "Permission denied", "game.rxbak"},
    {"FullDiskWritingTheNewFile",
     [](const TempDir&, SaveOptions& options) { options = failAt(FileStep::Write, "game.rxdata", ENOSPC, 2); },
     "No space left on device", "game.rxdata"},
    {"FullDiskCopyingTheBackup",
     [](const TempDir&, SaveOptions& options) {
         // a file system without links, where the backup is a copy
         options = failAt(FileStep::Write, "game.rxbak", ENOSPC, 2);
         // The existing hook is moved into the new one's capture before options.fault is
         // overwritten. Answering Link with EXDEV forces the copy; with a link there would be no
         // second write to game.rxbak for the inner hook to fail.
         options.fault = [write = options.fault](FileStep step, const fs::path& file) {
             return step == FileStep::Link ? EXDEV : write(step, file);
         };
     },
     "No space left on device", "game.rxbak"},
    {"FlushingTheOldFileForTheBackupFails",
     [](const TempDir&, SaveOptions& options) { options = failAt(FileStep::Sync, "game.rxbak", EIO); },
     "Input/output error", "game.rxbak"},
    {"FlushingTheNewFileFails",
     [](const TempDir&, SaveOptions& options) { options = failAt(FileStep::Sync, "game.rxdata", EIO); },
     "Input/output error", "game.rxdata"},
    {"RenamingTheBackupFails",
     [](const TempDir&, SaveOptions& options) { options = failAt(FileStep::Rename, "game.rxbak", EIO); },
     "Input/output error", "game.rxbak"},
    {"RenamingTheTargetFails",
     [](const TempDir&, SaveOptions& options) { options = failAt(FileStep::Rename, "game.rxdata", EIO); },
     "Input/output error", "game.rxdata", true},
    // a saved file that another user or the game could no longer read is no save
    {"OwnerOfTheNewFileCannotBeKept",
     [](const TempDir&, SaveOptions& options) { options = failAt(FileStep::Owner, "game.rxdata", EPERM); },
     "its owner cannot be kept: Operation not permitted", "game.rxdata"},
    {"ModeOfTheNewFileCannotBeKept",
     [](const TempDir&, SaveOptions& options) { options = failAt(FileStep::Mode, "game.rxdata", EROFS); },
     "its permissions cannot be kept: Read-only file system", "game.rxdata"},
    {"OwnerOfTheBackupCopyCannotBeKept",
     [](const TempDir&, SaveOptions& options) {
         options = failAt(FileStep::Owner, "game.rxbak", EIO);
         // Refuses the link as in the full-disk case above, so that a copy is made whose owner has
         // to be set. Every other step is passed on to the inner hook.
         options.fault = [owner = options.fault](FileStep step, const fs::path& file) {
             return step == FileStep::Link ? EXDEV : owner(step, file);
         };
     },
     "its owner cannot be kept: Input/output error", "game.rxbak"},
    {"LockFileCannotBeMade",
     [](const TempDir&, SaveOptions& options) { options = failAt(FileStep::Lock, "game.rxdata", EACCES); },
     "its lock file cannot be made: Permission denied", "game.rxdata"},
    {"AnotherProgramIsSavingTheFile",
     [](const TempDir&, SaveOptions& options) { options = failAt(FileStep::Lock, "game.rxdata", EWOULDBLOCK); },
     "it is being saved by another program", "game.rxdata", false, ErrorKind::FileBusy},
    {"AnotherProgramIsSavingTheBackup",
     [](const TempDir&, SaveOptions& options) { options = failAt(FileStep::Lock, "game.rxbak", EWOULDBLOCK); },
     "it is being saved by another program", "game.rxbak", false, ErrorKind::FileBusy},
};

// Names each test after its case, as in SaveFile/SaveFailure.LosesNothing/ReadOnlyTarget.
// GoogleTest wants these names to be unique and made of letters, digits and underscores, so the
// names in the table must be too.
INSTANTIATE_TEST_SUITE_P(SaveFile, SaveFailure, ::testing::ValuesIn(FailureCases),
                         [](const auto& test) { return test.param.name; });

// Another program writes the file while it is being saved: what it wrote stays in the file,
// the save says so and names the file, and the backup is never all that is left of it.
TEST(SaveFile, AFileChangedMeanwhileIsNotOverwritten)
{
    // Replaced puts a new file under the name, RewrittenInPlace writes into the existing one, and
    // Removed leaves no file at all. The difference matters when the backup is a second link to
    // the old file: only a write in place reaches it.
    enum class Change { Replaced, RewrittenInPlace, Removed };
    // What game.rxbak must hold afterwards: Old is the {9, 9, 9} from before the save, Opened the
    // bytes the document was opened from, and Theirs the other program's bytes.
    enum class Backup { Old, Opened, Theirs };
    struct Case {
        const char* name;
        FileStep step; // the change comes just before this step
        const char* file;
        Change change;
        bool expectOpened; // the caller passes the identity it read
        Backup backup;     // Opened: the old file became the backup before the change was seen
        // Makes the hook refuse links, so that the backup is a copy and its Create step is
        // reached.
        bool noLinks = false;
    };
    const Case cases[] = {
        {"replaced before the final rename", FileStep::Rename, "game.rxdata", Change::Replaced, false, Backup::Opened},
        // the backup was the old file itself, which the other program wrote into: a copy now
        {"rewritten in place before the final rename", FileStep::Rename, "game.rxdata", Change::RewrittenInPlace, true,
         Backup::Theirs},
        {"removed before the final rename", FileStep::Rename, "game.rxdata", Change::Removed, false, Backup::Opened},
        {"replaced before the backup is linked", FileStep::Link, "game.rxbak", Change::Replaced, false, Backup::Old},
        {"rewritten in place before the backup is linked", FileStep::Link, "game.rxbak", Change::RewrittenInPlace, true,
         Backup::Old},
        {"replaced while the backup is copied", FileStep::Create, "game.rxbak", Change::Replaced, false, Backup::Opened, true},
        {"replaced before this save began", FileStep::Lock, "game.rxdata", Change::Replaced, true, Backup::Old},
    };
    const std::vector<uint8_t> theirs{'t', 'h', 'e', 'i', 'r', 's'};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path save = dir.file("game.rxdata");
        const std::vector<uint8_t> original = makeMiniSave().data;
        writeFile(save, original);
        writeFile(dir.file("game.rxbak"), {9, 9, 9});
        SaveDocument doc;
        ASSERT_EQ(doc.open(save).message(), "");
        doc.writeFixnum(4321, doc.position(PosGold), false);

        SaveOptions options;
        // With the identity from the open, the save can compare the file with what the document
        // was read from. The case that replaces the file at the Lock step depends on it, because
        // that change comes before the save has looked at the file itself.
        if (c.expectOpened)
            options.expected = doc.openedIdentity();
        bool changed = false;
        options.fault = [&](FileStep step, const fs::path& file) {
            if (c.noLinks && step == FileStep::Link)
                return EXDEV;
            // exchange runs only when step and file match, and it returns the former value. The
            // first match therefore makes the change and later ones do nothing, so a repeated step
            // cannot change the file twice.
            if (step != c.step || file.filename() != c.file || std::exchange(changed, true))
                return 0;
            if (c.change == Change::Replaced) {
                // Writing beside the file and renaming over it gives the name a new inode and
                // leaves the old data untouched. The temporary name disappears with the rename, so
                // it does not show in the folder listing below.
                writeFile(dir.file("theirs.tmp"), theirs);
                fs::rename(dir.file("theirs.tmp"), save);
            } else if (c.change == Change::RewrittenInPlace) {
                // The same file gets new content, so a backup linked to it changes as well; that
                // is how the expected backup can be Theirs.
                writeFile(save, theirs);
            } else {
                fs::remove(save);
            }
            // The step itself goes ahead. The save has to discover the change on its own, not
            // through a failing call.
            return 0;
        };
        const Status saved = writeSave(doc, save, options);
        // Guards against a case whose step is never reached, in which nothing would have been
        // changed.
        ASSERT_TRUE(changed);
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.kind(), ErrorKind::FileChanged);
        EXPECT_NE(saved.message().find("game.rxdata\" was changed by another program"), std::string::npos)
            << saved.message();
        if (c.change == Change::Removed) {
            EXPECT_FALSE(fs::exists(save));
        } else {
            // The other program's content wins: the save gives up and does not put its own bytes
            // over it.
            EXPECT_EQ(readFile(save), theirs);
        }
        const std::vector<uint8_t> backup = c.backup == Backup::Opened ? original
                                            : c.backup == Backup::Theirs ? theirs
                                                                         : std::vector<uint8_t>{9, 9, 9};
        EXPECT_EQ(readFile(dir.file("game.rxbak")), backup);
        // A count of 2 would mean that the backup is still the same file as the target, so that a
        // later write in place would change both.
        EXPECT_EQ(fs::hard_link_count(dir.file("game.rxbak")), 1u) << "the backup shares its data with no other name";
        std::vector<std::string> left = folderListing(dir.path());
        // The target is missing in the Removed case and present in the others. Taking it out of
        // the list lets one expectation serve all of them.
        std::erase(left, "game.rxdata");
        EXPECT_EQ(left, std::vector<std::string>{"game.rxbak"}) << "no temporary or lock file stays";
        // The edit is still in memory, so the caller can decide what to do and save again.
        EXPECT_EQ(doc.readFixnum(doc.position(PosGold)), 4321);
    }
}

// A link that leads to no file yet is followed as one that does: the file is made where it
// points, and the link stays. A link into a missing folder is refused without touching it.
TEST(SaveFile, DanglingLinksAreFollowed)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> links; // name, where it points
        const char* made;                                      // nullptr: refused
    };
    const Case cases[] = {
        {"beside it", {{"link.rxdata", "real.rxdata"}}, "real.rxdata"},
        {"into a subfolder", {{"link.rxdata", "sub/real.rxdata"}}, "sub/real.rxdata"},
        {"through another link", {{"link.rxdata", "hop.rxdata"}, {"hop.rxdata", "sub/real.rxdata"}}, "sub/real.rxdata"},
        {"absolute", {{"link.rxdata", "ABS"}}, "sub/real.rxdata"},
        {"into a missing folder", {{"link.rxdata", "gone/real.rxdata"}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::create_directory(dir.file("sub"));
        for (const auto& [name, to] : c.links)
            fs::create_symlink(std::string(to) == "ABS" ? dir.file("sub/real.rxdata") : fs::path(to), dir.file(name));
        const fs::path save = dir.file("game.rxdata");
        writeFile(save, makeMiniSave().data);
        SaveDocument doc;
        ASSERT_EQ(doc.open(save).message(), "");
        doc.writeFixnum(4321, doc.position(PosGold), false);
        // Includes the links, so the refused case can show that neither they nor anything beside
        // them changed.
        const auto before = snapshot(dir.path());

        const Status saved = writeSave(doc, dir.file("link.rxdata"));
        EXPECT_TRUE(fs::is_symlink(dir.file("link.rxdata")));
        if (!c.made) {
            EXPECT_EQ(saved.kind(), ErrorKind::FileAccess);
            // The message names the missing folder the link leads into, not the link itself.
            EXPECT_NE(saved.message().find("gone\": No such file or directory"), std::string::npos) << saved.message();
            EXPECT_EQ(snapshot(dir.path()), before);
            continue;
        }
        ASSERT_EQ(saved.message(), "");
        // The bytes must arrive in the file at the end of the chain, even when one link leads to
        // another.
        EXPECT_EQ(readFile(dir.file(c.made)), imageBytes(doc));
        // a second save finds the file: it goes to the backup, beside the name saved to
        ASSERT_EQ(writeSave(doc, dir.file("link.rxdata")).message(), "");
        EXPECT_TRUE(fs::is_symlink(dir.file("link.rxdata")));
        // Nothing was edited between the two saves, so the file that became the backup already
        // held the current image.
        EXPECT_EQ(readFile(dir.file("link.rxbak")), imageBytes(doc));
        // The subfolder holds at most the saved file: the backup went beside the link, and no
        // temporary file was left where the data was written.
        EXPECT_EQ(folderListing(dir.file("sub")),
                  std::string(c.made).starts_with("sub/") ? std::vector<std::string>{"real.rxdata"} : std::vector<std::string>{});
    }
}

// A temporary name is a dot, the final name, ".quarlo-tmp-" and six characters. A save clears
// leftovers of its own two names, game.rxdata and game.rxbak, and leaves those that belong to
// another file.
TEST(SaveFile, TemporaryFilesLeftByACrashAreRemoved)
{
    TempDir dir;
    const fs::path save = dir.file("game.rxdata");
    writeFile(save, makeMiniSave().data);
    for (const char* stale : {".game.rxdata.quarlo-tmp-a1B2c3", ".game.rxbak.quarlo-tmp-Zz9Zz9",
                              ".other.rxdata.quarlo-tmp-a1B2c3"})
        writeFile(dir.file(stale), {1});
    SaveDocument doc;
    ASSERT_EQ(doc.open(save).message(), "");
    ASSERT_EQ(writeSave(doc, save).message(), "");
    EXPECT_EQ(folderListing(dir.path()),
              (std::vector<std::string>{".other.rxdata.quarlo-tmp-a1B2c3", "game.rxbak", "game.rxdata"}))
        << "another file's temporary file may belong to a save under way";
}

// The backup is the old file itself under a second name where the file system allows: no copy
// to write and flush. Where it does not, or where the old file has other names that a later
// write through them would change along with the backup, it is a copy. Either way the saved
// file is a file of its own.
TEST(SaveFile, BackupIsTheOldFileOrACopyOfIt)
{
    struct Case {
        const char* name;
        bool otherName;   // the save has a second hard link
        bool linkRefused; // the file system makes no links
        bool sameFile;    // expected: the backup is the old file itself
    };
    const Case cases[] = {
        {"the old file becomes the backup", false, false, true},
        {"a file with another name is copied", true, false, false},
        {"no links on this file system: a copy", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path save = dir.file("game.rxdata");
        const std::vector<uint8_t> original = makeMiniSave().data;
        writeFile(save, original);
        if (c.otherName)
            fs::create_hard_link(save, dir.file("elsewhere.rxdata"));
        // The inode is noted before the save, because afterwards the name leads to a new file.
        struct stat old {};
        ASSERT_EQ(::stat(save.c_str(), &old), 0);
        SaveDocument doc;
        ASSERT_EQ(doc.open(save).message(), "");
        doc.writeFixnum(4321, doc.position(PosGold), false);
        SaveOptions options;
        // EPERM is what a file system without hard links may answer. It must lead to a copy, not
        // to a failed save.
        if (c.linkRefused)
            options = failAt(FileStep::Link, "game.rxbak", EPERM);
        ASSERT_EQ(writeSave(doc, save, options).message(), "");

        EXPECT_EQ(readFile(save), imageBytes(doc));
        EXPECT_EQ(readFile(dir.file("game.rxbak")), original);
        struct stat saved {};
        struct stat backup {};
        ASSERT_EQ(::stat(save.c_str(), &saved), 0);
        ASSERT_EQ(::stat(dir.file("game.rxbak").c_str(), &backup), 0);
        EXPECT_EQ(saved.st_nlink, 1u);
        EXPECT_NE(saved.st_ino, backup.st_ino);
        // An equal inode proves that the old file was given the backup's name; a different one
        // proves a copy. The copy is made while the old file still exists, so it cannot have
        // received a reused inode number by chance.
        EXPECT_EQ(backup.st_ino == old.st_ino, c.sameFile);
        EXPECT_EQ(backup.st_nlink, 1u) << "the backup shares its data with no other name";
        if (c.otherName) {
            // The other name still leads to the old data, since the save replaced one directory
            // entry and did not write into the shared file.
            EXPECT_EQ(readFile(dir.file("elsewhere.rxdata")), original);
        }
        // The save and its backup make two entries, and elsewhere.rxdata is the third where the
        // case created it.
        EXPECT_EQ(folderListing(dir.path()).size(), c.otherName ? 3u : 2u) << "no temporary name is left";
    }
}

// With backup turned off the backup's place is not even checked: a folder there, which stops an
// ordinary save, does not matter.
TEST(SaveFile, WithoutBackupTheOldBackupIsLeftAlone)
{
    for (const bool folderInItsPlace : {false, true}) {
        SCOPED_TRACE(folderInItsPlace ? "a folder in the backup's place" : "an old backup");
        TempDir dir;
        const fs::path save = dir.file("game.rxdata");
        writeFile(save, makeMiniSave().data);
        if (folderInItsPlace)
            fs::create_directory(dir.file("game.rxbak"));
        else
            writeFile(dir.file("game.rxbak"), {9, 9, 9});
        // Holds the inode along with the bytes, so replacing the backup with an equal one would be
        // noticed as well.
        const auto backupBefore = snapshot(dir.path()).at("game.rxbak");
        SaveDocument doc;
        ASSERT_EQ(doc.open(save).message(), "");
        doc.writeFixnum(55, doc.position(PosGold), false);

        SaveOptions options;
        options.backup = false;
        ASSERT_EQ(writeSave(doc, save, options).message(), "");
        EXPECT_EQ(readFile(save), imageBytes(doc));
        EXPECT_EQ(snapshot(dir.path()).at("game.rxbak"), backupBefore);
        EXPECT_EQ(folderListing(dir.path()), (std::vector<std::string>{"game.rxbak", "game.rxdata"}));
    }
}

// Where the rights allow it, the saved file and the backup keep the file's owner; here, root.
TEST(SaveFile, SavedFileAndBackupKeepModeAndOwner)
{
    TempDir dir;
    const fs::path save = dir.file("game.rxdata");
    writeFile(save, makeMiniSave().data);
    // Read and write for the owner and read for the group, which is the 0640 checked below.
    fs::permissions(save, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Only root may give a file away. Any other user keeps their own ids, so the chown succeeds
    // and changes nothing, and the test then checks the mode and that the owner stays.
    const uid_t owner = root() ? 65534 : ::geteuid();
    const gid_t group = root() ? 65534 : ::getegid();
    ASSERT_EQ(::chown(save.c_str(), owner, group), 0);
    SaveDocument doc;
    ASSERT_EQ(doc.open(save).message(), "");
    ASSERT_EQ(writeSave(doc, save).message(), "");
    for (const char* name : {"game.rxdata", "game.rxbak"}) {
        SCOPED_TRACE(name);
        struct stat st {};
        ASSERT_EQ(::stat(dir.file(name).c_str(), &st), 0);
        // The mask drops the file type bits from st_mode and keeps the permission bits together
        // with setuid, setgid and sticky.
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(st.st_uid, owner);
        EXPECT_EQ(st.st_gid, group);
    }
}

// An identity exists only for a file that exists, and asking twice without a change gives equal
// values. That is what lets a save tell that the file on disk is still the one that was opened.
TEST(SaveFile, FileIdentityChangesWhenTheFileIsReplaced)
{
    TempDir dir;
    const fs::path file = dir.file("game.rxdata");
    EXPECT_EQ(identityOf(file), std::nullopt);
    writeFile(file, {1, 2, 3});
    const std::optional<FileIdentity> first = identityOf(file);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size, 3u);
    EXPECT_EQ(identityOf(file), first);
    // the same bytes written again by another program still count as a change
    ASSERT_EQ(writeFileAtomically(file, std::vector<uint8_t>{1, 2, 3}).message(), "");
    // An atomic write puts a new file under the name, so the identity differs although size and
    // bytes are the same.
    EXPECT_NE(identityOf(file), first);
}

// The new content goes to the file behind the link. A rename onto the link's own name would
// replace the link with a regular file and leave the real one with its old bytes.
TEST(SaveFile, WriteKeepsPermissionBitsAndFollowsLinks)
{
    TempDir dir;
    const fs::path real = dir.file("real.rxdata");
    writeFile(real, {1, 2});
    // An unusual mode, 0604, that a newly created file would hardly get by default, so a lost mode
    // cannot go unnoticed.
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    fs::create_symlink(real, dir.file("link.rxdata"));
    const std::vector<uint8_t> bytes{7, 8, 9};
    ASSERT_EQ(writeFileAtomically(dir.file("link.rxdata"), bytes).message(), "");
    EXPECT_TRUE(fs::is_symlink(dir.file("link.rxdata")));
    EXPECT_EQ(readFile(real), bytes);
    EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
}

// The file goes out in pieces; sizes around the piece length must arrive whole and in order.
TEST(SaveFile, LargeWritesArriveWhole)
{
    TempDir dir;
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7); // no period, so a piece written at the wrong place shows
    // The sizes are 1 MiB, one byte more, and 2.5 MiB plus 7 bytes. They cover a round size, a
    // remainder of a single byte, and a longer run with an uneven end.
    for (const size_t size : {size_t{1} << 20, (size_t{1} << 20) + 1, (size_t{5} << 19) + 7}) {
        std::vector<uint8_t> bytes(size);
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(random());
        ASSERT_EQ(writeFileAtomically(dir.file("big.rxdata"), bytes).message(), "") << size;
        EXPECT_EQ(readFile(dir.file("big.rxdata")), bytes) << size;
    }
}

// The test creates no folder /g, so the results have to come from the name and the variant alone.
// A save extension, in either case, is saved in place under its own name. A backup or an unknown
// extension leads to Save As, with the variant's extension proposed: game.sav with Vx becomes
// game.rvdata.
TEST(SaveFile, SaveDecisionsAndProposals)
{
    struct Case {
        const char* name;
        const char* open;
        GameVariant variant;
        SaveAction action;
        // When this is false the proposal leaves the dialog's filter as it is, so the filter text
        // is not compared.
        bool replaceFilter;
        const char* filter;
        const char* proposed;
    };
    const Case cases[] = {
        {"xp save", "/g/game.rxdata", GameVariant::Xp, SaveAction::InPlace, true, "RPGXP Data (*.rxdata)|*.rxdata", "/g/game.rxdata"},
        {"vx save, capitals", "/g/game.RVDATA", GameVariant::Vx, SaveAction::InPlace, true, "RPGVX Data (*.rvdata)|*.rvdata", "/g/game.RVDATA"},
        {"later engine's save", "/g/Save1.rvdata2", GameVariant::Vx, SaveAction::InPlace, true,
         "RPGXP/RPGVX Data (*.rxdata;*.rvdata;*.rvdata2)|*.rxdata;*.rvdata;*.rvdata2|All files (*)|*", "/g/Save1.rvdata2"},
        {"xp backup", "/g/game.rxbak", GameVariant::Xp, SaveAction::SaveAs, false, "", "/g/game.rxdata"},
        {"vx backup", "/g/game.rvbak", GameVariant::Vx, SaveAction::SaveAs, false, "", "/g/game.rvdata"},
        {"foreign name", "/g/game.sav", GameVariant::Vx, SaveAction::SaveAs, false, "", "/g/game.rvdata"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decideSave(true, c.open), c.action);
        const SaveAsProposal p = proposeSaveAs(c.open, c.variant);
        EXPECT_EQ(p.replaceFilter, c.replaceFilter);
        if (c.replaceFilter) {
            EXPECT_EQ(p.filter.filter, c.filter);
        }
        EXPECT_EQ(p.fileName, c.proposed);
        EXPECT_EQ(p.folder, fs::path("/g"));
    }
    // Without an open document, or without a path, there is nothing to save, even if the other of
    // the two is present.
    EXPECT_EQ(decideSave(false, "/g/game.rxdata"), SaveAction::Nothing);
    EXPECT_EQ(decideSave(true, ""), SaveAction::Nothing);
    EXPECT_EQ(saveAsFilterFor(GameVariant::Vx).defaultExtension, "rvdata");
}
