#include "SaveFileOps.h"

#include "QuarloError.h"
#include "SaveDocument.h"
#include "TextBytes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <sys/file.h>
#include <thread>
#include <utility>
#include <vector>

namespace quarlo {

namespace fs = std::filesystem;

namespace {

std::string reason(int error)
{
    return std::strerror(error);
}

int injectedFault(const SaveOptions& o, FileStep step, const fs::path& file)
{
    return o.fault ? o.fault(step, file) : 0;
}

fs::path folderOf(const fs::path& file)
{
    fs::path dir = file.parent_path();
    return dir.empty() ? fs::path(".") : dir;
}

// The start of the hidden names beside file; a long name is cut so that the whole stays
// within the system's limit on a name.
std::string hiddenPrefix(const fs::path& file)
{
    std::string name = file.filename().string();
    if (name.size() > 200)
        name.resize(200);
    return "." + name + ".quarlo-";
}

std::string tempPrefix(const fs::path& file)
{
    return hiddenPrefix(file) + "tmp-";
}
constexpr size_t TempSuffixLength = 6; // mkstemp's XXXXXX

// A file as found before the save: a link is followed, so that what it points to is replaced
// (or made, when it points to nothing yet) and the link stays.
struct Found {
    fs::path named; // as given, for messages
    fs::path real;
    struct stat st {};
    bool exists = false;
};

// Where the links from path lead, each hop read as the system would follow it; the last name
// need not exist.
int followLinks(const fs::path& path, fs::path& out)
{
    fs::path at = path;
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(at, ec))) {
            out = at;
            return 0;
        }
        const fs::path to = fs::read_symlink(at, ec);
        if (ec)
            return ec.value();
        at = to.is_absolute() ? to : folderOf(at) / to;
    }
    return ELOOP;
}

// 0, or the errno that stat gave (a missing file is no error).
int findFile(const fs::path& path, Found& found)
{
    found = Found{};
    found.named = path;
    found.real = path;
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        if (const int e = followLinks(path, found.real))
            return e;
        const fs::path resolved = fs::canonical(found.real, ec);
        if (!ec)
            found.real = resolved;
    }
    if (::stat(found.real.c_str(), &found.st) == 0) {
        found.exists = true;
        return 0;
    }
    return errno == ENOENT ? 0 : errno;
}

std::optional<FileIdentity> identityFound(const Found& found)
{
    return found.exists ? std::optional<FileIdentity>(identityOf(found.st)) : std::nullopt;
}

// 0 when the process, with its effective ids, may write file (and enter it, for a folder).
int writable(const fs::path& file, const SaveOptions& o, bool folder)
{
    if (const int e = injectedFault(o, FileStep::Access, file))
        return e;
    return ::faccessat(AT_FDCWD, file.c_str(), folder ? W_OK | X_OK : W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

Error writeError(Message message)
{
    return {ErrorKind::FileAccess, std::move(message)};
}

Error busyError(const fs::path& file)
{
    return {ErrorKind::FileBusy, Message(msg::SavedByAnotherProgram, {file.string()})};
}

Error changedError(const fs::path& file, bool sinceOpened)
{
    return {ErrorKind::FileChanged,
            Message(sinceOpened ? msg::ChangedSinceOpened : msg::ChangedWhileSaved, {file.string()})};
}

Status checkFolder(const fs::path& file, const SaveOptions& o)
{
    const fs::path dir = folderOf(file);
    if (const int e = writable(dir, o, true))
        return writeError(Message(msg::CannotWriteFolder, {dir.string(), reason(e)}));
    return {};
}

// The rename would get past a read-only file; respect it as a plain write would.
Status checkTarget(const fs::path& path, Found& target, const SaveOptions& o)
{
    if (const int e = findFile(path, target))
        return writeError(Message(msg::CannotWriteBecause, {path.string(), reason(e)}));
    if (target.exists) {
        if (!S_ISREG(target.st.st_mode))
            return writeError(Message(msg::CannotWriteNotRegular, {path.string()}));
        if ((target.st.st_mode & 0222) == 0)
            return writeError(Message(msg::CannotWriteReadOnly, {path.string()}));
        if (const int e = writable(target.real, o, false))
            return writeError(Message(msg::CannotWriteBecause, {path.string(), reason(e)}));
    }
    return checkFolder(target.real, o);
}

// why: a template of the backup's name (%1) and the system's reason (%2)
Error backupError(const fs::path& backup, const char* why, const std::string& reason = {})
{
    return {ErrorKind::BackupFailed, Message(why, {backup.string(), reason})};
}

Error backupError(const fs::path& backup, const std::string& reason)
{
    return backupError(backup, msg::BackupCannotWriteBecause, reason);
}

// The old backup may be replaced when it is the process's own (a read-only one from an earlier
// save included) or writable to it.
Status checkBackup(const fs::path& path, const Found& target, Found& backup, const SaveOptions& o)
{
    if (const int e = findFile(path, backup))
        return backupError(path, reason(e));
    if (backup.exists) {
        if (!S_ISREG(backup.st.st_mode))
            return backupError(path, msg::BackupNotRegular);
        // a link to the target itself would have the old file replaced along with the target
        std::error_code ec;
        if (backup.real != backup.named && fs::canonical(target.real, ec) == backup.real)
            return backupError(path, msg::BackupLinkToTarget);
        if (backup.st.st_uid != ::geteuid()) {
            if (const int e = writable(backup.real, o, false))
                return backupError(path, reason(e));
        }
    }
    // a folder where the backup cannot go is the backup's failure: saving without one may work
    if (Status folder = checkFolder(backup.real, o); !folder)
        return Error{ErrorKind::BackupFailed, folder.error().text()};
    return {};
}

// Only one save of a file at a time, in this process or another: each holds an exclusive lock
// on a lock file beside the file for its whole run. The holder removes the lock file while
// still holding it, so none is left behind; a waiter that then gets the lock of the removed
// file sees that the name is no longer that file and tries again.
class FileLock {
public:
    FileLock() = default;
    ~FileLock()
    {
        if (fd_ >= 0) {
            ::unlink(path_.c_str());
            ::close(fd_);
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // 0, EWOULDBLOCK when another save still holds it after a few seconds, or the errno of
    // the lock file. Polled, so that a lock never left by its holder cannot hang the save.
    int acquire(const fs::path& file, const SaveOptions& o)
    {
        if (const int e = injectedFault(o, FileStep::Lock, file))
            return e;
        path_ = folderOf(file) / (hiddenPrefix(file) + "lock");
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            // read access is enough for flock: another user who may write the file can lock it
            const int fd = ::open(path_.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd < 0)
                return errno;
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                struct stat held {};
                struct stat named {};
                if (::fstat(fd, &held) == 0 && ::lstat(path_.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
                    held.st_dev == named.st_dev) {
                    fd_ = fd;
                    return 0;
                }
                ::close(fd);
                continue;
            }
            const int e = errno;
            ::close(fd);
            if (e != EWOULDBLOCK && e != EINTR)
                return e;
            if (std::chrono::steady_clock::now() >= giveUp)
                return EWOULDBLOCK;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

private:
    fs::path path_;
    int fd_ = -1;
};

// Takes the lock of the file that check finds; every check is made again under it, where it
// holds. Checks that fail before the lock is taken are reported without waiting for it.
template <typename Check>
Status lockAndCheck(FileLock& lock, const fs::path& named, const Found& found, const SaveOptions& o, bool backup,
                    const Check& check)
{
    if (Status refused = check(); !refused)
        return refused;
    const int e = lock.acquire(found.real, o);
    if (e == EWOULDBLOCK)
        return busyError(named);
    if (e) {
        return backup ? backupError(named, msg::BackupLockFile, reason(e))
                      : writeError(Message(msg::CannotWriteLockFile, {named.string(), reason(e)}));
    }
    return check();
}

// Removes the temporary files a crashed save left beside file. Every save that makes one holds
// the lock of file, as the caller does: none of them can be another save's.
void removeStaleTemps(const fs::path& file)
{
    const std::string prefix = tempPrefix(file);
    std::error_code ec;
    for (auto it = fs::directory_iterator(folderOf(file), ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() == prefix.size() + TempSuffixLength && name.starts_with(prefix) && it->is_regular_file(ec))
            ::unlink(it->path().c_str());
    }
}

// Makes the renames in the folder durable. The files are already in place, so a failure here
// is not reported.
void syncFolder(const fs::path& file)
{
    const int fd = ::open(folderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The file at path is still the one expected (nothing there, when nothing is expected).
bool stillExpected(const fs::path& path, const std::optional<FileIdentity>& expected)
{
    return identityOf(path) == expected;
}

// What a step of a file's writing reports: 0, or the errno of the failure and what failed.
struct StepError {
    int error = 0;
    enum Lost { Nothing, Owner, Permissions } lost = Nothing; // Nothing: the system's reason says it
    explicit operator bool() const { return error != 0; }
    // Why file, or its backup, could not be written.
    Message message(const fs::path& file, bool backup) const
    {
        static constexpr const char* Write[] = {msg::CannotWriteBecause, msg::CannotWriteOwner, msg::CannotWritePermissions};
        static constexpr const char* Backup[] = {msg::BackupCannotWriteBecause, msg::BackupOwner, msg::BackupPermissions};
        return Message((backup ? Backup : Write)[lost], {file.string(), reason(error)});
    }
};

// A temporary file beside its final name, removed unless it was renamed into place. Every
// operation returns 0 or the errno of the failure.
class TempFile {
public:
    TempFile(const fs::path& final, const SaveOptions& o) : final_(final), o_(o) {}
    ~TempFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int create()
    {
        if (const int e = injectedFault(o_, FileStep::Create, final_))
            return e;
        std::string name = (folderOf(final_) / (tempPrefix(final_) + "XXXXXX")).string();
        fd_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd_ < 0)
            return errno;
        path_ = name;
        return 0;
    }

    // Written a piece at a time, each piece sent on to the disk at once, so that the fsync
    // waits for less: the flush is most of the time a save takes.
    int write(std::span<const uint8_t> bytes)
    {
        size_t written = 0;
        while (written < bytes.size()) {
            if (const int e = injectedFault(o_, FileStep::Write, final_))
                return e;
            const ssize_t n = ::write(fd_, bytes.data() + written, std::min(Piece, bytes.size() - written));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            ::sync_file_range(fd_, static_cast<off_t>(offset_), n, SYNC_FILE_RANGE_WRITE);
            written += static_cast<size_t>(n);
            offset_ += static_cast<size_t>(n);
        }
        return 0;
    }

    int copyFrom(int in)
    {
        std::vector<uint8_t> buffer(Piece);
        for (;;) {
            const ssize_t n = ::read(in, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n < 0 ? errno : 0;
            if (const int e = write({buffer.data(), static_cast<size_t>(n)}))
                return e;
        }
    }

    // The owner of the file replaced and its permission bits, then flushed and closed. A file
    // that would come out with another owner or other rights is not saved: the game or another
    // user might no longer read it.
    StepError finish(mode_t mode, const struct stat* owner)
    {
        if (owner) {
            if (const int e = injectedFault(o_, FileStep::Owner, final_))
                return {e, StepError::Owner};
            struct stat now {};
            if (::fstat(fd_, &now) != 0)
                return {errno, StepError::Owner};
            if ((now.st_uid != owner->st_uid || now.st_gid != owner->st_gid) &&
                ::fchown(fd_, owner->st_uid, owner->st_gid) != 0)
                return {errno, StepError::Owner};
        }
        if (const int e = injectedFault(o_, FileStep::Mode, final_))
            return {e, StepError::Permissions};
        if (::fchmod(fd_, mode) != 0)
            return {errno, StepError::Permissions};
        if (const int e = injectedFault(o_, FileStep::Sync, final_))
            return {e};
        if (::fsync(fd_) != 0)
            return {errno};
        return {::close(std::exchange(fd_, -1)) == 0 ? 0 : errno};
    }

    // Renamed over the final name, unless that is no longer the file expected there: then
    // false, with nothing changed.
    Result<bool> renameIntoPlace(const std::optional<FileIdentity>* expected = nullptr)
    {
        if (const int e = injectedFault(o_, FileStep::Rename, final_))
            return Error{ErrorKind::FileAccess, reason(e)};
        if (expected && !stillExpected(final_, *expected))
            return false;
        if (::rename(path_.c_str(), final_.c_str()) != 0)
            return Error{ErrorKind::FileAccess, reason(errno)};
        path_.clear();
        return true;
    }

private:
    static constexpr size_t Piece = size_t{1} << 20;
    fs::path final_;
    const SaveOptions& o_;
    fs::path path_;
    int fd_ = -1;
    size_t offset_ = 0;
};

// The backup name for path, when a backup is due: path exists and is not itself the backup.
std::optional<fs::path> backupDue(const fs::path& path, GameVariant variant, const Found& target)
{
    if (path.empty() || !target.exists)
        return std::nullopt;
    fs::path backup = backupPathFor(path, variant);
    if (equalsIgnoringAsciiCase(backup.string(), path.string()))
        return std::nullopt;
    return backup;
}

// The old file copied to a temporary file beside the backup, which then replaces the backup.
// With expected, the copy is made only of that file: one changed meanwhile is FileChanged.
Status copyToBackup(const Found& target, const Found& backup, const SaveOptions& o,
                    const std::optional<FileIdentity>* expected = nullptr)
{
    const int in = ::open(target.real.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        if (expected && errno == ENOENT)
            return changedError(target.named, o.expected.has_value());
        return backupError(backup.named, reason(errno));
    }
    struct stat source {};
    if (::fstat(in, &source) != 0) {
        const int e = errno;
        ::close(in);
        return backupError(backup.named, reason(e));
    }
    if (expected && std::optional<FileIdentity>(identityOf(source)) != *expected) {
        ::close(in);
        return changedError(target.named, o.expected.has_value());
    }
    TempFile copy(backup.real, o);
    StepError e{copy.create()};
    if (!e)
        e = StepError{copy.copyFrom(in)};
    ::close(in);
    if (!e)
        e = copy.finish(source.st_mode & 07777, &source);
    if (e)
        return Error{ErrorKind::BackupFailed, e.message(backup.named, true)};
    const Result<bool> renamed = copy.renameIntoPlace();
    if (!renamed)
        return backupError(backup.named, renamed.message());
    syncFolder(backup.real);
    return {};
}

// When the target is about to be replaced by a new file, the old file itself can become the
// backup: a second name for it, beside the backup, which then replaces the backup. Nothing is
// copied, and the backup is byte for byte, mode and owner the file the game wrote. Its data
// is flushed first, as a copy's would be. False, with nothing changed, where no such name can
// be made (another file system, one without links, a file with other names already, which a
// later write through them would change); the caller copies then. True when linked, or the
// error of a link that was made but could not become the backup, or that is not the file
// expected.
Result<bool> linkToBackup(const Found& target, const Found& backup, const SaveOptions& o,
                          const std::optional<FileIdentity>& expected)
{
    if (target.st.st_nlink != 1 || injectedFault(o, FileStep::Link, backup.real) != 0)
        return false;
    // a free name for the link: made unique, then given up to the link
    std::string name = (folderOf(backup.real) / (tempPrefix(backup.real) + "XXXXXX")).string();
    const int reserved = ::mkostemp(name.data(), O_CLOEXEC);
    if (reserved < 0)
        return false;
    ::close(reserved);
    ::unlink(name.c_str());
    if (::link(target.real.c_str(), name.c_str()) != 0)
        return false;
    // the name given is linked, not the file opened: it may be another program's file by now
    if (!stillExpected(name, expected)) {
        ::unlink(name.c_str());
        return changedError(target.named, o.expected.has_value());
    }
    int e = injectedFault(o, FileStep::Sync, backup.real);
    if (!e) {
        const int old = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        e = old < 0 ? errno : (::fsync(old) == 0 ? 0 : errno);
        if (old >= 0)
            ::close(old);
    }
    if (!e)
        e = injectedFault(o, FileStep::Rename, backup.real);
    if (!e && ::rename(name.c_str(), backup.real.c_str()) != 0)
        e = errno;
    if (e) {
        ::unlink(name.c_str());
        return backupError(backup.named, reason(e));
    }
    syncFolder(backup.real);
    return true;
}

// A backup that is the target's own file must not stay so once the target was kept: a game
// writing into it would change both.
void unshareBackup(const Found& target, const Found& backup, const SaveOptions& o)
{
    const std::optional<FileIdentity> now = identityOf(target.real);
    const std::optional<FileIdentity> backupNow = identityOf(backup.real);
    if (now && backupNow && now->inode == backupNow->inode && now->device == backupNow->device)
        (void)copyToBackup(target, backup, o);
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// backupWanted: a backup is made when one is due.
Status write(const fs::path& path, std::span<const uint8_t> bytes, GameVariant variant, bool backupWanted,
             const SaveOptions& o)
{
    Found target;
    FileLock targetLock;
    if (Status refused = lockAndCheck(targetLock, path, target, o, false, [&] { return checkTarget(path, target, o); });
        !refused)
        return refused;
    // what is replaced must be what the caller read, and stay what this save found
    const std::optional<FileIdentity> expected = identityFound(target);
    if (o.expected && expected != o.expected)
        return changedError(path, true);

    const std::optional<fs::path> backupName = backupWanted ? backupDue(path, variant, target) : std::nullopt;
    Found backup;
    FileLock backupLock;
    if (backupName) {
        if (Status refused = lockAndCheck(backupLock, *backupName, backup, o, true,
                                          [&] { return checkBackup(*backupName, target, backup, o); });
            !refused)
            return refused;
        removeStaleTemps(backup.real);
    }
    removeStaleTemps(target.real);

    TempFile fresh(target.real, o);
    StepError e{fresh.create()};
    if (!e)
        e = StepError{fresh.write(bytes)};
    if (!e)
        e = fresh.finish(target.exists ? target.st.st_mode & 07777 : newFileMode(), target.exists ? &target.st : nullptr);
    if (e)
        return writeError(e.message(path, false));
    bool linked = false;
    if (backupName) {
        const Result<bool> link = linkToBackup(target, backup, o, expected);
        if (!link)
            return link.error();
        linked = *link;
        if (!linked) {
            if (Status copied = copyToBackup(target, backup, o, &expected); !copied)
                return copied;
        }
    }
    const Result<bool> renamed = fresh.renameIntoPlace(&expected);
    if (!renamed || !*renamed) {
        if (linked)
            unshareBackup(target, backup, o);
        if (!renamed)
            return writeError(Message(msg::CannotWriteBecause, {path.string(), renamed.message()}));
        return changedError(path, o.expected.has_value());
    }
    syncFolder(target.real);
    return {};
}

} // namespace

fs::path backupPathFor(const fs::path& path, GameVariant variant)
{
    fs::path backup = path;
    backup.replace_extension(variant == GameVariant::Vx ? ".rvbak" : ".rxbak");
    return backup;
}

Status makeBackup(const fs::path& path, GameVariant variant, const SaveOptions& options)
{
    Found target;
    if (findFile(path, target) != 0 || !S_ISREG(target.st.st_mode))
        return {};
    const std::optional<fs::path> backupName = backupDue(path, variant, target);
    if (!backupName)
        return {};
    Found backup;
    FileLock lock;
    if (Status refused = lockAndCheck(lock, *backupName, backup, options, true,
                                      [&] { return checkBackup(*backupName, target, backup, options); });
        !refused)
        return refused;
    removeStaleTemps(backup.real);
    return copyToBackup(target, backup, options);
}

Status writeFileAtomically(const fs::path& path, std::span<const uint8_t> bytes, const SaveOptions& options)
{
    return write(path, bytes, GameVariant::Xp, false, options);
}

Status writeSave(const SaveDocument& doc, const fs::path& path, const SaveOptions& options)
{
    if (!doc.loaded())
        return {};
    if (Status refused = doc.checkBeforeWrite(); !refused)
        return refused;
    return write(path, doc.image().bytes(), doc.variant(), options.backup, options);
}

SaveAction decideSave(bool loaded, const std::string& openFileName)
{
    if (!loaded || openFileName.empty())
        return SaveAction::Nothing;
    const std::string ext = lowerExtension(openFileName);
    if (ext == ".rvdata" || ext == ".rxdata" || ext == ".rvdata2")
        return SaveAction::InPlace;
    return SaveAction::SaveAs;
}

SaveFilter saveAsFilterFor(GameVariant variant)
{
    if (variant == GameVariant::Vx)
        return {"RPGVX Data (*.rvdata)|*.rvdata", "rvdata"};
    return {"RPGXP Data (*.rxdata)|*.rxdata", "rxdata"};
}

SaveAsProposal proposeSaveAs(const std::string& openFileName, GameVariant variant)
{
    SaveAsProposal proposal;
    const fs::path open(openFileName);
    const std::string ext = lowerExtension(open);
    if (ext == ".rxdata" || ext == ".rvdata") {
        proposal.replaceFilter = true;
        proposal.filter = saveAsFilterFor(ext == ".rvdata" ? GameVariant::Vx : GameVariant::Xp);
        proposal.fileName = openFileName;
    } else if (ext == ".rvdata2") {
        // the name stays; the generation's own filter would hide it
        proposal.replaceFilter = true;
        proposal.filter = {std::string(AnySaveFilter) + "|" + AllFilesFilter, "rvdata2"};
        proposal.fileName = openFileName;
    } else {
        fs::path proposed = open;
        proposed.replace_extension(variant == GameVariant::Vx ? ".rvdata" : ".rxdata");
        proposal.fileName = proposed.string();
    }
    proposal.folder = open.parent_path();
    return proposal;
}

} // namespace quarlo
