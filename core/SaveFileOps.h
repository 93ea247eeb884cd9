#pragma once

#include "SaveIndex.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace quarlo {

class SaveDocument;

// The backup name of path for the generation: the extension replaced (or appended).
std::filesystem::path BackupPathFor(const std::filesystem::path& path, GameVariant variant);

// Copies the file about to be overwritten to its backup beside it. Never stops a save: a
// failed copy is silent. Nothing happens for a new file or when path is itself the backup.
void MakeBackup(const std::filesystem::path& path, GameVariant variant);

// Refuses a damaged image or one whose edited dumps no longer read whole (nothing is written,
// not even the backup); otherwise MakeBackup, then writes the image to path through a
// temporary file in the same folder that replaces the target only once it is complete. Returns
// the error message, or empty on success; on failure the target is as it was and the document
// keeps its edits.
std::string SaveTo(const SaveDocument& doc, const std::filesystem::path& path);

// Writes bytes to path safely (temporary file, flush, rename over the target, target's
// permission bits kept). Returns the error message, or empty on success.
std::string WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);

enum class SaveAction { Nothing, InPlace, SaveAs };

// What Save does for the open file: in place for .rxdata and .rvdata, otherwise Save As.
SaveAction DecideSave(bool loaded, const std::string& openFileName);

// A file dialog filter in "description|pattern" form and its default extension.
struct SaveFilter {
    std::string filter;
    std::string defaultExtension;
};

// The filter Save As gets when a save of this generation is opened.
SaveFilter SaveAsFilterFor(GameVariant variant);
inline const char* const AnySaveFilter = "RPGXP/RPGVX Data (*.rxdata;*.rvdata)|*.rxdata;*.rvdata";
inline const char* const BackupFilter = "RPGXP/RPGVX Data Backup (*.rxbak;*.rvbak)|*.rxbak;*.rvbak";

// What the Save As dialog shows for the open file.
struct SaveAsProposal {
    bool replaceFilter = false; // false: keep the filter and extension the open left
    SaveFilter filter;
    std::string fileName;
    std::filesystem::path folder;
};
SaveAsProposal ProposeSaveAs(const std::string& openFileName, GameVariant variant);

} // namespace quarlo
