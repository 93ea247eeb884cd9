#pragma once

#include "FileIdentity.h"
#include "QuarloError.h"
#include "SaveIndex.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace quarlo {

class SaveDocument;

// The backup name of path for the generation: the extension replaced (or appended).
std::filesystem::path backupPathFor(const std::filesystem::path& path, GameVariant variant);

// The system steps of a save, for SaveOptions::fault.
enum class FileStep { Access, Lock, Create, Write, Owner, Mode, Sync, Rename, Link };

struct SaveOptions {
    // false: the old file is replaced without a copy, and an existing backup is left alone
    bool backup = true;
    // The target as the caller read it (SaveDocument::openedIdentity()): a target that is
    // another file now, or was rewritten, is not overwritten (FileChanged). Without it the
    // target is compared with itself as the save found it.
    std::optional<FileIdentity> expected;
    // For tests: asked before each step with the file it concerns (the target's or the backup's
    // name for Lock, Create, Write, Owner, Mode, Sync, Rename and Link; the file or folder
    // checked for Access). A nonzero errno makes that step fail with it; a failed Link makes
    // the backup a copy, and EWOULDBLOCK at Lock stands for another program's lock.
    std::function<int(FileStep step, const std::filesystem::path& file)> fault;
};

// Copies the file about to be overwritten to its backup beside it, through a temporary file
// that replaces the backup only once complete, under the backup's lock as writeSave takes it.
// Nothing happens for a new file or when path is itself the backup.
Status makeBackup(const std::filesystem::path& path, GameVariant variant, const SaveOptions& options = {});

// Refuses a damaged image or one whose edited dumps no longer read whole; otherwise saves it to
// path in an order in which no failure loses anything: the target's and the backup's locks
// first (another save of either waits a few seconds, then fails as FileBusy), every check
// (the target a writable regular file, links followed even when they lead nowhere yet, in a
// writable folder; the backup replaceable), then the new content to a temporary file beside
// the target, the old file to a temporary name beside its backup (a second name for the same
// file where the file system allows, else a copy), the backup renamed into place, the target
// last. A target that is not the file expected (SaveOptions::expected) is left as it is
// (FileChanged). On any failure the target is as it was, and so is the old backup unless the
// failure came after it was replaced (the backup then holds the old file); no temporary file
// stays, and the document keeps its edits. Temporary files a crash left for the target or its
// backup are removed. A backup that cannot be written fails as BackupFailed: saving without
// one may still work.
Status writeSave(const SaveDocument& doc, const std::filesystem::path& path, const SaveOptions& options = {});

// Writes bytes to path the same safe way, without a backup.
Status writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                                const SaveOptions& options = {});

enum class SaveAction { Nothing, InPlace, SaveAs };

// What Save does for the open file: in place for .rxdata, .rvdata and .rvdata2, otherwise
// Save As.
SaveAction decideSave(bool loaded, const std::string& openFileName);

// A file dialog filter in "description|pattern" form and its default extension.
struct SaveFilter {
    std::string filter;
    std::string defaultExtension;
};

// The filter Save As gets when a save of this generation is opened.
SaveFilter saveAsFilterFor(GameVariant variant);
inline const char* const AnySaveFilter =
    "RPGXP/RPGVX Data (*.rxdata;*.rvdata;*.rvdata2)|*.rxdata;*.rvdata;*.rvdata2";
inline const char* const BackupFilter = "RPGXP/RPGVX Data Backup (*.rxbak;*.rvbak)|*.rxbak;*.rvbak";
// a save of any name opens: the dialogs offer every file too
inline const char* const AllFilesFilter = "All files (*)|*";

// What the Save As dialog shows for the open file.
struct SaveAsProposal {
    bool replaceFilter = false; // false: keep the filter and extension the open left
    SaveFilter filter;
    std::string fileName;
    std::filesystem::path folder;
};
SaveAsProposal proposeSaveAs(const std::string& openFileName, GameVariant variant);

} // namespace quarlo
