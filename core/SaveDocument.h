#pragma once

#include "DumpExtents.h"
#include "EditJournal.h"
#include "MarshalReader.h"
#include "QuarloError.h"
#include "SaveFileInput.h"
#include "SaveImage.h"
#include "SaveIndexBuilder.h"
#include "SaveIndex.h"
#include "ValueCodec.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarlo {

class SaveDocument;

// How one edit moved the bytes behind it: [pos, pos + removed) was replaced by removed + delta
// bytes. A position behind the replaced bytes moves; for an insertion (nothing removed) the
// byte that stood at pos moves too.
struct PositionShift {
    int32_t pos = 0;
    int32_t removed = 0;
    int32_t delta = 0;

    bool moves(int32_t position) const { return removed == 0 ? position >= pos : position > pos; }
    void apply(int32_t& position) const
    {
        if (position > 0 && moves(position))
            position += delta;
    }
};

// Told of every change of an open save's image; any number may listen (the page on display
// with positions of its own, the window's modified mark).
class SaveListener {
public:
    virtual ~SaveListener() = default;
    // Positions behind an edit moved: told once for each range that changed the image's
    // length, where that range lies by then.
    virtual void positionsShifted(const PositionShift& shift) { (void)shift; }
    // The image changed: told once for each edit, undo and redo.
    virtual void imageChanged() {}
};

// A listener that calls a function on every change of the image.
class ChangeCallback : public SaveListener {
public:
    explicit ChangeCallback(std::function<void()> changed) : changed_(std::move(changed)) {}
    void imageChanged() override
    {
        if (changed_)
            changed_();
    }

private:
    std::function<void()> changed_;
};

// A Fixnum body read at a position, and the position behind it.
struct FixnumRead {
    int64_t value = 0;
    int32_t end = 0;
};

// A whole Fixnum in the image: the position of its body (behind the type byte) and where it ends.
struct FixnumField {
    int32_t body = 0;
    int32_t end = 0;
};

struct PairPositions {
    int32_t keyPos = 0;
    int32_t valuePos = 0;
};

// What a system flag holds. A script can leave any value there; only the three one-byte ones
// can be toggled without changing the file's structure.
enum class FlagValue { Nil, False, True, Other };

// The open save: its byte image, the index of the fields Quarlo edits, the generation, the
// extent of every Marshal dump and the codec operations on them. Reads and edits catch their
// own errors: the save is closed and the error handler told (the shell shows the message), and
// the failure value is returned. An edit that is refused (a value the game cannot hold) tells
// the handler without closing. Every edit moves every position behind it: the index, the dump
// extents and, through SaveListener, the positions pages keep. The file input
// (SaveFileInput), the index (SaveIndexBuilder), the undo history (EditJournal) and the checks
// before a write (DumpExtents) each live in their own part.
class SaveDocument {
public:
    // the error, and whether the save was closed because of it
    using ErrorHandler = std::function<void(const Error& error, bool closed)>;

    SaveDocument();
    // Handlers and listeners point at their owners: a copy would tell the wrong ones.
    SaveDocument(const SaveDocument&) = delete;
    SaveDocument& operator=(const SaveDocument&) = delete;

    // Reads the file, walks its dumps, decides the generation and builds the index from the
    // objects found. Nothing stays open on failure. A damaged file opens when its fields lie in
    // what could be read; damage() then tells where the walk stopped. A whole file whose
    // objects are not those the pages edit (another engine's save, a game's own classes) opens
    // without them: hasPageFields() is false, and only reads and writes by path work on it.
    Status open(const std::filesystem::path& path);
    // The same for a save read whole from a stream (standard input), with the file's size
    // limits and checks; name stands for it in messages. The generation comes from the content.
    Status open(std::istream& in, const std::string& name);
    // The same for bytes already in memory.
    Status openBytes(ImageBytes bytes, const std::string& name);
    // Opens dumps that stand for a save in a comparison (compareWithOpened): walked and
    // checked, but of any size, and without the index, so nothing edits them.
    Status openDumps(ImageBytes bytes, const std::string& name);
    // Engine part of closing: the image is emptied and Loaded cleared; the index is kept.
    void close();

    bool loaded() const { return loaded_; }
    // The file as it was read by the last open, for a save to tell whether another program
    // changed it since; nothing when no file was read.
    const std::optional<FileIdentity>& openedIdentity() const { return openedIdentity_; }
    GameVariant variant() const { return variant_; }
    void setVariant(GameVariant v) { variant_ = v; }

    // The image, for reading; edits go through the operations below.
    const SaveImage& image() const { return image_; }
    const SaveIndex& index() const { return index_; }
    int32_t& position(IndexField field) { return index_.at(indexSlot(field)); }
    int32_t position(IndexField field) const { return index_.at(indexSlot(field)); }
    // Whether the field's value is shared with another place of the save through a link, so
    // that writing into it would change that place too.
    // What the open noticed that the game would not read as Quarlo does; one sentence each.
    const std::vector<std::string>& warnings() const { return warnings_; }
    const std::vector<Message>& warningMessages() const { return warningMessages_; } // the same by message id
    bool isShared(IndexField field) const { return shared_.at(indexSlot(field)); }
    // Refuses (the handler told) a write into a shared field, which `what` names; true when
    // the field may be written.
    bool checkNotShared(IndexField field, std::string_view what);
    const std::array<std::string, 10>& statCaptions() const { return statCaptions_; }

    // Every Game_Actor stored in Game_Actors' @data that has every field the Player page
    // edits, in element order, which is id order. The actor slots of the index (ActorIndexFields)
    // point into the selected one; the first is selected at open.
    const std::vector<ActorEntry>& actors() const { return actors_; }
    size_t selectedActor() const { return selectedActor_; }
    // Points the actor slots and the statistic captions at actors()[which] and clears
    // PosSkillsEnd, which the Player page sets again when it fills. Every actor's positions
    // follow every edit, undo and redo, so selecting needs no walk. False when there is no
    // such actor.
    bool selectActor(size_t which);
    // The place in actors() of the actor with this id; nothing when none has it.
    std::optional<size_t> findActor(int64_t id) const;

    // Whether pos is a position the pages edit through: a slot of the index or of any actor.
    bool isIndexed(int32_t pos) const;

    // Whether the open found the fields the pages edit; when not, every position is 0 and
    // pagesProblem() says which class or field is missing.
    bool hasPageFields() const { return pagesProblem_.empty(); }
    const std::string& pagesProblem() const { return pagesProblem_; }
    const Message& pagesProblemMessage() const { return pagesProblemText_; }
    // Whether the pages' fields are there; when not, the handler is told why (MissingField,
    // the save left open), so that no page reads or writes the 0 positions.
    bool checkPageFields();

    // Why PosVariables is 0 (no Game_Variables, or its @data is no array); empty when it is set.
    const std::string& variablesProblem() const { return variablesProblem_; }
    const Message& variablesProblemMessage() const { return variablesProblemText_; } // without the closing space

    // Where the dump that holds pos starts (for the broken dump of a damaged file, where that
    // one starts); nothing when pos lies in no dump.
    std::optional<int32_t> dumpStartAt(int32_t pos) const;

    // Changes with every change of the image (each open, edit, undo and redo), and no two
    // documents share one: a page that keeps positions of its own can tell whether the save
    // changed since it last looked.
    uint64_t revision() const { return revision_; }

    // How many dumps the file holds: the whole ones, and the broken one of a damaged file.
    size_t dumpCount() const { return dumps_.size() + (damage_ ? 1 : 0); }
    // Where a dump lies in the image, [start, end): the broken dump of a damaged file runs to
    // the image's end. Nothing for a dump the file does not have.
    std::optional<std::pair<int32_t, int32_t>> dumpExtent(size_t dump) const;
    // Every node of one dump, walked when asked: the open keeps nodes only for the fields it
    // indexes. The broken dump of a damaged file reads as far as it goes, its damage set.
    // Names in the result point into the image, so it holds until the next edit. Nothing for
    // a dump the file does not have.
    std::optional<MarshalStructure> dumpTree(size_t dump) const;

    // Where the file stops being whole Marshal dumps, if it does.
    const std::optional<MarshalDamage>& damage() const { return damage_; }
    // The damage in words, naming the file: empty for a whole file.
    std::string damageText() const;
    Message damageMessage() const; // the same by message id
    // Before anything is written: refuses a damaged file, and walks again every dump an edit
    // touched; a dump that no longer reads whole, or no longer ends where it should, refuses
    // the write (Refused); a damaged file is refused as Damaged.
    Status checkBeforeWrite() const;

    // Whether the image differs from the file as opened or last saved: undoing back to that
    // state clears it.
    bool modified() const { return loaded_ && journal_.modified(); }
    // From now on (this save and every one opened later) the first edit of each dump keeps the
    // dump's bytes as they were opened, so that the save as opened can be told without a copy.
    void keepOpenedDumps() { keepOpened_ = true; }
    // The kept dumps by number (a damaged file's broken rest as number dumps_.size()); every
    // other dump still reads as opened.
    const std::map<size_t, ImageBytes>& openedDumps() const { return openedDumps_; }
    // The image is what the file holds now (it was saved): the kept dumps are let go.
    void forgetOpenedDumps() { openedDumps_.clear(); }
    // The image as opened (or as last saved, after forgetOpenedDumps), from the kept dumps
    // and the ones no edit touched.
    ImageBytes openedImage() const;
    // The image is now what the file holds.
    void markSaved() { journal_.markSaved(); }
    // The edits that make the image what it is from the one opened, oldest first (what Undo
    // would take back, in the order it was done).
    const std::vector<EditJournal::Action>& appliedEdits() const { return journal_.applied(); }
    // Hands the image over and closes the save: for a last look that needs no second copy. The
    // undo history stays readable (appliedEdits) until the next open.
    ImageBytes takeImage();

    // Undo and Redo of whole user actions. Each edit keeps only the bytes it replaced and
    // wrote; taking it back is the reverse edit, which moves every position back.
    class EditGroup {
    public:
        // The edits made while a group lives form one action; nested groups join the outer one.
        // The label names the action in the Edit menu ("Set Gold"); the outermost one given wins.
        explicit EditGroup(SaveDocument& doc, std::string_view label = {}) : doc_(doc)
        {
            doc_.journal_.beginGroup(label);
        }
        ~EditGroup() { doc_.journal_.endGroup(); }
        EditGroup(const EditGroup&) = delete;
        EditGroup& operator=(const EditGroup&) = delete;

    private:
        SaveDocument& doc_;
    };
    bool canUndo() const { return loaded_ && journal_.canUndo(); }
    bool canRedo() const { return loaded_ && journal_.canRedo(); }
    // What Undo (or Redo) would take back, as its edit group named it; empty when unnamed.
    std::string_view undoLabel() const { return canUndo() ? journal_.undoLabel() : std::string_view(); }
    std::string_view redoLabel() const { return canRedo() ? journal_.redoLabel() : std::string_view(); }
    bool undo();
    bool redo();
    void setErrorHandler(ErrorHandler handler) { errorHandler_ = std::move(handler); }
    // A listener is told of every change until it is removed; adding one twice adds it once.
    // The document does not own it: remove it before it goes.
    void addListener(SaveListener* listener);
    void removeListener(SaveListener* listener);
    // A listener for as long as the scope lasts.
    class ListenerScope {
    public:
        ListenerScope(SaveDocument& doc, SaveListener& listener) : doc_(doc), listener_(listener)
        {
            doc_.addListener(&listener_);
        }
        ~ListenerScope() { doc_.removeListener(&listener_); }
        ListenerScope(const ListenerScope&) = delete;
        ListenerScope& operator=(const ListenerScope&) = delete;

    private:
        SaveDocument& doc_;
        SaveListener& listener_;
    };

    // Reads: none of them changes anything, the image included.
    // The Fixnum body at pos as stored, negative and oversized forms included, and where it
    // ends; a body cut by the end of the image reads the bytes that are there.
    // Nothing when pos lies outside the image (its end included, which reads as 0).
    std::optional<FixnumRead> readFixnumAt(int32_t pos) const;
    // Its value alone.
    std::optional<int64_t> readFixnum(int32_t pos) const;
    // The value the Fixnum body at pos really holds, negative forms included. Nothing when pos
    // holds no whole body.
    std::optional<int64_t> storedFixnum(int32_t pos) const;
    // For walks over arrays and hashes of Fixnums: the whole Fixnum whose type byte is at pos,
    // its body's position and where it ends; nothing when no whole Fixnum stands there.
    std::optional<FixnumField> fixnumAt(int32_t pos) const;
    // The string whose length lies at pos, up to its first NUL byte; empty when there is none.
    std::string readString(int32_t pos) const;
    FlagValue readFlagValue(int32_t pos) const;

    // Edits.
    // Writes value at pos (replacing the body there, or inserting 'i' and a body). Nothing is
    // written when the body already holds the value. Returns the change of the image's length.
    int32_t writeFixnum(int64_t value, int32_t pos, bool insert);
    // Writes 'T' or 'F' over a flag that holds nil, true or false; refuses any other value.
    bool writeFlag(int32_t pos, bool value);
    // Overwrites one of the one-byte values nil, true, false with another.
    bool writeOneByteValue(int32_t pos, uint8_t value);
    std::optional<PairPositions> insertHashPair(int64_t key, int64_t value);
    // Writes a whole number over the value whose type byte is at pos, which must hold nil or a
    // Fixnum (a game variable): 'i' and the body in the form Ruby itself writes, negatives
    // included. A value outside GameFixnumMin .. GameFixnumMax or any other value at pos is
    // refused (the handler told, the save left open). Returns the change of the image's
    // length (0 when the value is there already), nothing when nothing was written.
    std::optional<int32_t> writeWholeNumber(int32_t pos, int64_t value);
    // Whether the game keeps value as a whole number; when not, the handler is told why, as
    // WriteWholeNumber tells it (the save stays open).
    bool checkWholeNumber(int64_t value);
    // Replaces several ranges in one edit. The ranges are given in the image's positions now,
    // sorted and not overlapping (one may start where the one before it ends); their bytes
    // lie outside the image. Every position moves, and every dump is marked, as the same
    // replacements made one by one from the first would do; but the image behind the first
    // range moves once, the change handler is told once, and the call is one undo step.
    // False, with nothing changed, when the ranges are not so; false also when the save was
    // closed by an error.
    bool replaceRanges(std::span<const RangeEdit> ranges);

    // Reports an error by the codec's convention: close, then tell the handler.
    void closeOnError(const Error& error);

    static constexpr int32_t MinimumSize = MinimumSaveSize;
    static constexpr int64_t MaximumSize = MaximumSaveSize;
    static constexpr int64_t MaximumFixnum = 0x7FFFFFFF;

private:
    // What every open starts with: nothing of the last save left.
    void clearForOpen();
    // The open of bytes read whole: the checks, the walk of the dumps and the index.
    Status openRead(ImageBytes bytes, const std::string& fileName);
    // Replaces [pos, pos + removed) by data and moves every position behind it.
    void splice(int32_t pos, int32_t removed, std::span<const uint8_t> data);
    // Keeps the dumps the ranges reach that were not kept yet (keepOpenedDumps).
    void keepDumpsOf(std::span<const RangeEdit> ranges);
    // ReplaceRanges without the checks: the ranges are known to be sorted and inside the image.
    void applyRanges(std::span<const RangeEdit> ranges);
    // Moves every kept position: the index, every actor's slots, the dump extents, the listeners'.
    void movePositions(const PositionShift& shift);
    // The same for the sorted shifts of one call, given in the positions before it, none of
    // them a range that only deletes.
    void movePositions(std::span<const PositionShift> shifts);
    void changed();
    void replay(bool undo);
    // Tells the handler of a refused edit; the save stays open.
    void refuse(const Message& message);
    FixnumRead decodeFixnumAt(int32_t pos) const;
    void reportFlagError(const Error& error);

    SaveImage image_;
    SaveIndex index_{};
    std::array<bool, SaveIndexSize> shared_{};
    std::vector<std::string> warnings_;
    std::vector<Message> warningMessages_;
    GameVariant variant_ = GameVariant::Xp;
    bool loaded_ = false;
    std::array<std::string, 10> statCaptions_;
    std::vector<ActorEntry> actors_;
    std::vector<ActorFields> actorFields_;
    size_t selectedActor_ = 0;
    std::string variablesProblem_;
    Message variablesProblemText_;
    std::string pagesProblem_;
    Message pagesProblemText_; // the same by message id
    uint64_t revision_ = 0;
    std::string fileName_; // the name the file was opened under, for messages
    std::optional<FileIdentity> openedIdentity_;
    DumpExtents dumps_;
    std::optional<MarshalDamage> damage_;
    bool keepOpened_ = false;
    std::map<size_t, ImageBytes> openedDumps_;
    EditJournal journal_;
    ErrorHandler errorHandler_;
    std::vector<SaveListener*> listeners_;
};

// The message for a value the game's Ruby cannot keep as a whole number.
std::string tooLargeMessage(int64_t value);
Message tooLarge(int64_t value);
// The same for a value below GameFixnumMin.
std::string tooSmallMessage(int64_t value);
Message tooSmall(int64_t value);

} // namespace quarlo
