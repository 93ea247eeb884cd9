#include "SaveFileOps.h"

#include "QuarloError.h"
#include "SaveDocument.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarlo {

namespace fs = std::filesystem;

namespace {

std::string Reason(int error)
{
    return std::strerror(error);
}

} // namespace

fs::path BackupPathFor(const fs::path& path, GameVariant variant)
{
    fs::path backup = path;
    backup.replace_extension(variant == GameVariant::Vx ? ".rvbak" : ".rxbak");
    return backup;
}

void MakeBackup(const fs::path& path, GameVariant variant)
{
    std::error_code ec;
    if (path.empty() || !fs::exists(path, ec))
        return;
    const fs::path backup = BackupPathFor(path, variant);
    if (EqualsIgnoringAsciiCase(backup.string(), path.string()))
        return;
    // a read-only backup from an earlier save is made writable so that it can be replaced
    const auto status = fs::status(backup, ec);
    if (!ec && fs::exists(status) && (status.permissions() & fs::perms::owner_write) == fs::perms::none)
        fs::permissions(backup, fs::perms::owner_write, fs::perm_options::add, ec);
    fs::copy_file(path, backup, fs::copy_options::overwrite_existing, ec);
}

std::string WriteFileAtomically(const fs::path& path, std::span<const uint8_t> bytes)
{
    const std::string name = path.string();
    // Replace what a link points to, not the link itself.
    std::error_code ec;
    fs::path target = path;
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        const fs::path resolved = fs::canonical(path, ec);
        if (!ec)
            target = resolved;
    }

    mode_t mode = 0666;
    struct stat st {};
    const bool existed = ::stat(target.c_str(), &st) == 0;
    if (existed) {
        if (!S_ISREG(st.st_mode))
            return "Cannot write \"" + name + "\": not a regular file. ";
        // the rename below would get past a read-only file; respect it as a plain write would
        if ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)
            return "Cannot write \"" + name + "\": the file is read-only. ";
        mode = st.st_mode & 07777;
    }

    fs::path dir = target.parent_path();
    if (dir.empty())
        dir = ".";
    std::string hidden = ".";
    hidden += target.filename().string();
    hidden += ".XXXXXX";
    std::string tmpl = (dir / hidden).string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        return "Cannot create file in \"" + dir.string() + "\": " + Reason(errno) + ". ";

    // the temporary file goes; the target was never touched
    auto fail = [&](int error) {
        ::unlink(tmpl.c_str());
        return "Cannot write \"" + name + "\": " + Reason(error) + ". ";
    };
    auto closeAndFail = [&](int error) {
        ::close(fd);
        return fail(error);
    };

    // Written a piece at a time, each piece sent on to the disk at once, so that the fsync
    // below waits for less: the flush is most of the time a save takes.
    constexpr size_t Piece = size_t{1} << 20;
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, std::min(Piece, bytes.size() - written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return closeAndFail(errno);
        }
        ::sync_file_range(fd, static_cast<off_t>(written), n, SYNC_FILE_RANGE_WRITE);
        written += static_cast<size_t>(n);
    }
    // mkstemp makes the file 0600; a new save gets the usual umask-based bits
    if (!existed) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
        return closeAndFail(errno);
    if (::close(fd) != 0 || ::rename(tmpl.c_str(), target.c_str()) != 0)
        return fail(errno);
    // make the rename itself durable
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

std::string SaveTo(const SaveDocument& doc, const fs::path& path)
{
    if (!doc.Loaded())
        return {};
    if (std::string refused = doc.CheckBeforeWrite(); !refused.empty())
        return refused;
    try {
        MakeBackup(path, doc.Variant());
    } catch (const std::exception&) {
        // a backup that cannot be made never stops the save
    }
    return WriteFileAtomically(path, doc.Image().bytes());
}

SaveAction DecideSave(bool loaded, const std::string& openFileName)
{
    if (!loaded || openFileName.empty())
        return SaveAction::Nothing;
    const std::string ext = LowerExtension(openFileName);
    if (ext == ".rvdata" || ext == ".rxdata")
        return SaveAction::InPlace;
    return SaveAction::SaveAs;
}

SaveFilter SaveAsFilterFor(GameVariant variant)
{
    if (variant == GameVariant::Vx)
        return {"RPGVX Data (*.rvdata)|*.rvdata", "rvdata"};
    return {"RPGXP Data (*.rxdata)|*.rxdata", "rxdata"};
}

SaveAsProposal ProposeSaveAs(const std::string& openFileName, GameVariant variant)
{
    SaveAsProposal proposal;
    const fs::path open(openFileName);
    const std::string ext = LowerExtension(open);
    if (ext == ".rxdata" || ext == ".rvdata") {
        proposal.replaceFilter = true;
        proposal.filter = SaveAsFilterFor(ext == ".rvdata" ? GameVariant::Vx : GameVariant::Xp);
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
