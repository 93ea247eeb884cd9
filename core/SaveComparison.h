#pragma once

#include "QuarloError.h"
#include "SavePath.h"

#include <optional>
#include <string>
#include <vector>

namespace quarlo {

class SaveDocument;

// One value that differs between two saves: its path and the value on each side; nothing on
// the side where the value does not exist (a pair added to a hash, a dump only in one file).
struct ValueChange {
    std::string path;
    std::optional<ValueDescription> before;
    std::optional<ValueDescription> after;
};

// Every value that differs, in the order of the save (dump, then row). Dumps are matched by
// their place in the file; one found in a single file is one change, told by its root. Rows are
// matched in place, then by their name (a hash key, an instance variable, an index); a value
// whose type changed is one change, and links are compared by where they lead, not walked.
// What has the same bytes (and reads the same symbols and links) is stepped over, so the time
// grows with the size of the saves, not with the number of values described. A damaged save is
// compared by its whole dumps: past the last of them nothing is told for that side.
std::vector<ValueChange> compareSaves(const SaveDocument& a, const SaveDocument& b);

// What the edits of a document changed since SaveDocument::keepOpenedDumps: the changes
// compareSaves tells of a copy taken then, told from only the dumps the edits touched.
Result<std::vector<ValueChange>> compareWithOpened(const SaveDocument& edited);
// What the edits of a whole save changed since it was opened, told from its undo history, for
// a last look that keeps no dump as it was: the document's image becomes the save as edited,
// each dump no edit reached replaced in place by a stand-in, and a copy of that with the edits
// taken back the save as opened. The document is closed after, whatever the result.
Result<std::vector<ValueChange>> takeChangesOfEdits(SaveDocument& edited);

} // namespace quarlo
