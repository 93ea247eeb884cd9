/*
 * Keeps one save in memory as its raw bytes, together with the positions of known fields, the
 * limits of its dumps and a journal of edits. Opening checks and parses the bytes, then builds the
 * index; a save whose index cannot be built may still open for edits by path. Edits that can
 * change the length go through applyRanges, which saves the old bytes, splices the image, records
 * the step and moves the stored positions before listeners hear of it. One-byte values take a
 * shorter way, as nothing moves. A refused edit is reported and leaves the document open, while a
 * failure inside a splice closes it.
 */
#include "SaveDocument.h"

#include "KindMessage.h"
#include "QuarloError.h"
#include "ValueCodec.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <limits>
#include <new>
#include <utility>

namespace quarlo {

namespace {

// Revisions are unique across documents, so a page never takes another save's for its own.
uint64_t nextRevision()
{
    // The first number given is 1, so 0 can stand for no revision. Being atomic, the counter gives
    // different numbers even to documents edited on different threads.
    static std::atomic<uint64_t> last{0};
    return ++last;
}

} // namespace

// The captions start as the xpCaption ones, so they have text before an actor is selected;
// selectActor replaces them.
SaveDocument::SaveDocument()
{
    for (int r = 0; r < StatCount; ++r)
        statCaptions_[static_cast<size_t>(r)] = std::string(StatFields[static_cast<size_t>(r)].xpCaption);
}

Message tooLarge(int64_t value)
{
    return Message(msg::ValueTooLarge, {std::to_string(value)});
}

Message tooSmall(int64_t value)
{
    return Message(msg::ValueTooSmall, {std::to_string(value)});
}

std::string tooLargeMessage(int64_t value)
{
    return tooLarge(value).text();
}

std::string tooSmallMessage(int64_t value)
{
    return tooSmall(value).text();
}

// Resets what the previous save left behind before a new one is read. close() alone is not enough,
// as it leaves the dumps, journal, actors and messages in place. variant_ is not reset: open()
// hands the old value to extensionVariant.
void SaveDocument::clearForOpen()
{
    if (loaded_)
        close();
    image_.clear();
    dumps_.clear();
    damage_.reset();
    openedDumps_.clear();
    journal_.clear();
    revision_ = nextRevision();
    actors_.clear();
    actorFields_.clear();
    selectedActor_ = 0;
    variablesProblem_.clear();
    variablesProblemText_ = {};
    pagesProblem_.clear();
    pagesProblemText_ = {};
    warnings_.clear();
    warningMessages_.clear();
    shared_.fill(false);
    openedIdentity_.reset();
}

// The file is read into a local buffer first, so a failed read leaves the document empty and not
// loaded. openedIdentity_ is set on this way of opening alone; the stream and byte forms leave it
// empty.
Status SaveDocument::open(const std::filesystem::path& path)
{
    clearForOpen();
    ImageBytes bytes;
    try {
        const Result<FileIdentity> read = readSaveFile(path, bytes);
        if (!read) {
            // Even a file that is refused as no save sets the variant from its extension.
            if (read.kind() == ErrorKind::NotASave)
                variant_ = extensionVariant(path, variant_);
            return read.error();
        }
        openedIdentity_ = *read;
    } catch (const std::exception& e) {
        return errorOf(e);
    }
    variant_ = extensionVariant(path, variant_);
    return openRead(std::move(bytes), path.filename().string());
}

Status SaveDocument::open(std::istream& in, const std::string& name)
{
    clearForOpen();
    ImageBytes bytes;
    try {
        if (Status read = readSaveStream(in, name, bytes); !read)
            return read;
    } catch (const std::exception& e) {
        return errorOf(e);
    }
    return openRead(std::move(bytes), name);
}

Status SaveDocument::openBytes(ImageBytes bytes, const std::string& name)
{
    clearForOpen();
    return openRead(std::move(bytes), name);
}

// Opens the bytes for their dumps alone: no index, actors or warnings are built. The pages problem
// set at the end makes checkPageFields fail, so writeFixnum, writeFlag and insertHashPair refuse,
// while replaceRanges and writeWholeNumber, which do not ask it, still work.
Status SaveDocument::openDumps(ImageBytes bytes, const std::string& name)
{
    clearForOpen();
    if (!looksLikeSave(bytes))
        return notASaveError(name, bytes);
    image_.assign(std::move(bytes));
    loaded_ = true;
    fileName_ = name;
    try {
        const MarshalStructure structure = readMarshalStream(image_.bytes(), indexReadOptions());
        damage_ = structure.damage;
        dumps_.assign(structure.dumps);
    } catch (const std::exception& e) {
        close();
        return errorOf(e);
    }
    // no page reads or edits these
    pagesProblemText_ = Message(msg::InternalError);
    pagesProblem_ = pagesProblemText_.text();
    return {};
}

// Shared end of the opening functions, which must have called clearForOpen. Up to the assignment
// of the image a refusal leaves nothing loaded; after it, each error return has to close the
// document first.
Status SaveDocument::openRead(ImageBytes bytes, const std::string& fileName)
{
    // the file may have shrunk while it was read
    if (bytes.empty())
        return Error{ErrorKind::FileSize, msg::FileEmpty};
    if (bytes.size() < static_cast<size_t>(MinimumSize))
        return tooShortError(fileName, bytes.size());
    if (!looksLikeSave(bytes))
        return notASaveError(fileName, bytes);

    image_.assign(std::move(bytes));
    loaded_ = true;
    // Set before the parse, because damageMessage puts the file name in its text.
    fileName_ = fileName;
    try {
        const MarshalStructure structure = readMarshalStream(image_.bytes(), indexReadOptions());
        damage_ = structure.damage;
        warningMessages_ = saveWarnings(structure);
        warnings_.clear();
        for (const Message& warning : warningMessages_)
            warnings_.push_back(warning.text());
        // Assigned before the index is built, so a save that ends in the IndexMissing branch still
        // knows its dump limits and can be edited.
        dumps_.assign(structure.dumps);
        BuiltIndex built = buildSaveIndex(structure, image_.bytes());
        index_ = built.index;
        shared_ = built.shared;
        actors_ = std::move(built.actors);
        actorFields_ = std::move(built.actorFields);
        // as a message, in the text; as a line of the Variables page, by id
        variablesProblem_ = built.variablesProblem.empty() ? std::string() : built.variablesProblem.text() + " ";
        variablesProblemText_ = std::move(built.variablesProblem);
        variant_ = built.variant;
        // Copies the first actor's positions into index_. With no actors it returns false and the
        // index stays as built, which is no error here.
        selectActor(0);
    } catch (const IndexMissing& e) {
        // a whole file of another layout opens for the reads and writes by path; a damaged one
        // is refused as it always was, as its fields may lie in what could not be read
        if (damage_) {
            close();
            return Error{e.kind(), e.text() + e.problemText() + damageMessage()};
        }
        // A position of 0 means the field is absent: isIndexed and movePositions pass over it, so
        // half-built positions cannot linger.
        index_ = SaveIndex{};
        shared_.fill(false);
        pagesProblem_ = e.problem();
        pagesProblemText_ = e.problemText();
    } catch (const std::exception& e) {
        const Message damage = damageMessage();
        close();
        const Error error = errorOf(e);
        return Error{error.kind, error.text() + damage};
    }
    return {};
}

// Hands the bytes over to the caller and closes the document, which has no image left to work on.
ImageBytes SaveDocument::takeImage()
{
    ImageBytes bytes = image_.take();
    close();
    return bytes;
}

// Drops the image and the kept dumps. Positions, journal and damage stay as they were until
// clearForOpen, so code that may run after a close must look at loaded_ first.
void SaveDocument::close()
{
    image_.clear();
    openedDumps_.clear();
    loaded_ = false;
}

// Closes before telling, so the handler already finds the document closed. The second argument of
// the handler is true where the document was closed and false where it is still open.
void SaveDocument::closeOnError(const Error& error)
{
    close();
    if (errorHandler_)
        errorHandler_(error, true);
}

void SaveDocument::refuse(const Message& message)
{
    if (errorHandler_)
        errorHandler_(Error{ErrorKind::Refused, message}, false);
}

// Returns true when the field may be edited. A shared field is refused, with what named in the
// message, because its value is reached by a link as well and an edit would show in both places.
bool SaveDocument::checkNotShared(IndexField field, std::string_view what)
{
    if (!isShared(field))
        return true;
    refuse(Message(msg::SharedByLink, {std::string(what)}));
    return false;
}

std::string SaveDocument::damageText() const
{
    return damageMessage().text();
}

// Empty when there is no damage, so callers can append it without asking. Dumps are counted from 0
// in the code and from 1 in the text: dump 2 is told as 3.
Message SaveDocument::damageMessage() const
{
    if (!damage_)
        return {};
    if (damage_->tooDeep)
        return Message(msg::NestedTooDeep, {fileName_, std::to_string(damage_->dump + 1), std::to_string(MaxMarshalDepth),
                                            std::to_string(damage_->offset)});
    return Message(msg::DumpBreaksOff, {fileName_, std::to_string(damage_->dump + 1), std::to_string(damage_->offset),
                                        damageReasonMessage(damage_->reason)});
}

// The order of the checks decides which reason is told: not loaded, then nested too deep, then
// broken off, and last what the dumps themselves find. Damaged saves are thus refused before
// dumps_.check runs.
Status SaveDocument::checkBeforeWrite() const
{
    if (!loaded_)
        return Error{ErrorKind::Internal, msg::InternalError};
    if (damage_ && damage_->tooDeep)
        return Error{ErrorKind::Refused, damageMessage() + Message(msg::SaveRefusedUnread)};
    if (damage_)
        return Error{ErrorKind::Damaged, damageMessage() + Message(msg::SaveRefusedDamaged)};
    return dumps_.check(image_.bytes(), fileName_);
}

// Gate for writes that rely on the index. It reports the stored problem itself, so a caller just
// returns on false.
bool SaveDocument::checkPageFields()
{
    if (pagesProblem_.empty())
        return true;
    if (errorHandler_)
        errorHandler_(Error{ErrorKind::MissingField, pagesProblemText_}, false);
    return false;
}

// Copies one actor's positions, shared marks and captions into the common tables the pages read.
// Slot k of the actor's lists belongs to ActorIndexFields[k], so both must keep the same order. An
// index out of range changes nothing.
bool SaveDocument::selectActor(size_t which)
{
    if (which >= actors_.size())
        return false;
    for (size_t k = 0; k < ActorIndexFields.size(); ++k) {
        index_[indexSlot(ActorIndexFields[k])] = actorFields_[which].positions[k];
        shared_[indexSlot(ActorIndexFields[k])] = actorFields_[which].shared[k];
    }
    for (size_t r = 0; r < StatCount; ++r) {
        const StatField& field = StatFields[r];
        statCaptions_[r] = std::string(actorFields_[which].vxStats[r] ? field.vxCaption : field.xpCaption);
    }
    // the end of another actor's skills; the Player page finds this actor's when it fills
    index_[indexSlot(PosSkillsEnd)] = 0;
    selectedActor_ = which;
    return true;
}

// Looks through the current index and the stored positions of all actors, so a field of an actor
// who is not selected counts too.
bool SaveDocument::isIndexed(int32_t pos) const
{
    if (pos <= 0)
        return false;
    if (std::find(index_.begin(), index_.end(), pos) != index_.end())
        return true;
    return std::any_of(actorFields_.begin(), actorFields_.end(), [&](const ActorFields& actor) {
        return std::find(actor.positions.begin(), actor.positions.end(), pos) != actor.positions.end();
    });
}

// Gives the place in actors_, which selectActor takes, not the id. If an id occurs twice, the
// first one wins.
std::optional<size_t> SaveDocument::findActor(int64_t id) const
{
    for (size_t k = 0; k < actors_.size(); ++k) {
        if (actors_[k].id == id)
            return k;
    }
    return std::nullopt;
}

// Start and end of a dump, the end being one past its last byte. The number just after the last
// whole dump stands for the rest of the image, provided dumpCount() admits it.
std::optional<std::pair<int32_t, int32_t>> SaveDocument::dumpExtent(size_t dump) const
{
    if (!loaded_ || dump >= dumpCount())
        return std::nullopt;
    if (dump < dumps_.size())
        return std::pair{dumps_[dump].start, dumps_[dump].end};
    return std::pair{dumps_.wholeEnd(), image_.size()};
}

std::optional<MarshalStructure> SaveDocument::dumpTree(size_t dump) const
{
    const std::optional<std::pair<int32_t, int32_t>> extent = dumpExtent(dump);
    if (!extent)
        return std::nullopt;
    const auto [start, end] = *extent;
    // a save runs to a value for every two or three bytes; room never used costs no memory,
    // and a list that never grows is never copied
    MarshalReadOptions options;
    // Example: a dump of 1000 bytes reserves room for 516 nodes.
    options.reserveNodes = static_cast<size_t>(end - start) / 2 + 16;
    MarshalStructure tree = readMarshalDump(image_.bytes(), start, options);
    // The reader was started at this one dump, so the number is replaced by the dump's place in
    // the file, as damageMessage and its like expect.
    if (tree.damage)
        tree.damage->dump = static_cast<int>(dump);
    return tree;
}

// Besides the whole dumps, a damaged save has a broken rest from wholeEnd() to the end of the
// image; a position in it belongs to that start.
std::optional<int32_t> SaveDocument::dumpStartAt(int32_t pos) const
{
    if (const std::optional<int32_t> start = dumps_.startAt(pos))
        return start;
    const int32_t broken = dumps_.wholeEnd();
    if (damage_ && pos >= broken && pos < image_.size())
        return broken;
    return std::nullopt;
}

// Decodes the Fixnum body at pos, which lies inside the image or at its end. Returns the
// signed value the format means and where the body ends; negative forms are read whole so that
// a walk keeps its place. A body cut by the end of the image reads its missing bytes as 0.
FixnumRead SaveDocument::decodeFixnumAt(int32_t pos) const
{
    const std::span<const uint8_t> bytes = image_.bytes();
    if (const std::optional<FixnumBody> body = decodeFixnum(bytes, static_cast<size_t>(pos)))
        return {body->value, pos + body->length};
    if (pos >= image_.size())
        return {0, image_.size()};
    // a cut body: what is there, missing high bytes as 0
    const auto c = static_cast<int8_t>(bytes[static_cast<size_t>(pos)]);
    // Low bytes come first. Example: the last bytes 03 10 27 announce three bytes and hold two,
    // giving 0x10 + 0x27 * 256 = 10000, with the third taken as 0. A negative form that is cut
    // gives 0.
    uint64_t value = 0;
    for (int32_t i = pos + 1; i < image_.size(); ++i)
        value |= static_cast<uint64_t>(bytes[static_cast<size_t>(i)]) << (8 * (i - pos - 1));
    return {c > 0 ? static_cast<int64_t>(value) : 0, image_.size()};
}

// The position one past the last byte is accepted and reads as 0, ending there; beyond that, or
// below 0, there is no value.
std::optional<FixnumRead> SaveDocument::readFixnumAt(int32_t pos) const
{
    if (pos < 0 || pos > image_.size())
        return std::nullopt;
    // negative and oversized forms read as stored: a page shows what the game holds
    return decodeFixnumAt(pos);
}

std::optional<int64_t> SaveDocument::readFixnum(int32_t pos) const
{
    const std::optional<FixnumRead> read = readFixnumAt(pos);
    if (!read)
        return std::nullopt;
    return read->value;
}

// Stricter than readFixnum: a body cut by the end of the image gives nothing here, where
// readFixnum would fill the missing bytes with zeros.
std::optional<int64_t> SaveDocument::storedFixnum(int32_t pos) const
{
    if (pos < 0)
        return std::nullopt;
    const std::optional<FixnumBody> body = decodeFixnum(image_.bytes(), static_cast<size_t>(pos));
    if (!body)
        return std::nullopt;
    return body->value;
}

// Takes the position of the type byte, not of the body, and returns the limits of the body.
// Example: a type byte at 100 followed by a body of two bytes gives 101 and 103.
std::optional<FixnumField> SaveDocument::fixnumAt(int32_t pos) const
{
    if (pos < 0 || pos >= image_.size() || image_.bytes()[static_cast<size_t>(pos)] != TypeFixnum)
        return std::nullopt;
    const std::optional<FixnumBody> body = decodeFixnum(image_.bytes(), static_cast<size_t>(pos) + 1);
    if (!body)
        return std::nullopt;
    return FixnumField{pos + 1, pos + 1 + body->length};
}

// Null and repeated listeners are ignored, so one listener is told once per change. The bare
// pointer is kept, so a listener must be removed before it is destroyed.
void SaveDocument::addListener(SaveListener* listener)
{
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void SaveDocument::removeListener(SaveListener* listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

// Because the loop runs over a copy, a listener removed by another during it is still told this
// once and must live until the loop ends.
void SaveDocument::changed()
{
    // a listener may add or remove listeners while it is told
    const std::vector<SaveListener*> listeners = listeners_;
    for (SaveListener* listener : listeners)
        listener->imageChanged();
}

// Runs one action from the journal through applyRanges, backwards or forwards. A failure may come
// after some steps were applied, and the image then matches neither state, so the replay is
// abandoned and the document closed. The journal is finished before changed(), so listeners ask it
// for undo and redo in its new state.
void SaveDocument::replay(bool undo)
{
    EditJournal::Action action = journal_.takeForReplay(undo);
    try {
        if (undo) {
            // Undo must go from the last step to the first, since a step's positions count the
            // steps before it. If step 1 put 4 bytes at 10 and step 2 wrote at 50, that 50 is
            // right while the 4 bytes are still there.
            for (auto step = action.steps.rbegin(); step != action.steps.rend(); ++step)
                applyRanges(EditJournal::stepRanges(*step, true));
        } else {
            for (const EditStep& step : action.steps)
                applyRanges(EditJournal::stepRanges(step, false));
        }
    } catch (const std::exception& e) {
        journal_.abandonReplay();
        closeOnError(errorOf(e));
        return;
    }
    journal_.finishReplay(std::move(action), undo);
    changed();
}

bool SaveDocument::undo()
{
    if (!canUndo())
        return false;
    replay(true);
    // False when the replay failed and closed the document.
    return loaded_;
}

bool SaveDocument::redo()
{
    if (!canRedo())
        return false;
    replay(false);
    return loaded_;
}

void SaveDocument::splice(int32_t pos, int32_t removed, std::span<const uint8_t> data)
{
    const RangeEdit range{pos, removed, data};
    applyRanges(std::span<const RangeEdit>(&range, 1));
}

// Ranges must be in rising order, must not overlap, and give positions as they are before any of
// them is applied. All are checked before the first byte changes, so a bad list returns false with
// the save untouched. An empty list succeeds without a step or a message to listeners.
bool SaveDocument::replaceRanges(std::span<const RangeEdit> ranges)
{
    if (!loaded_)
        return false;
    int32_t end = 0;
    for (const RangeEdit& r : ranges) {
        // Subtracting from the size keeps the test from overflowing. In an image of 100 bytes, a
        // range at 98 that removes 3 fails, as 98 > 97; one that starts where the last ended
        // passes.
        if (r.pos < end || r.removed < 0 || r.pos > image_.size() - r.removed)
            return false;
        end = r.pos + r.removed;
    }
    if (ranges.empty())
        return true;
    try {
        applyRanges(ranges);
    } catch (const std::exception& e) {
        closeOnError(errorOf(e));
        return false;
    }
    return loaded_;
}

// Copies the dumps that the ranges reach, as they are now, so it has to run before the image is
// changed. The key is the dump's place in the file, which openedImage uses to put the copies back.
void SaveDocument::keepDumpsOf(std::span<const RangeEdit> ranges)
{
    const std::span<const uint8_t> bytes = image_.bytes();
    for (const RangeEdit& r : ranges) {
        const auto [first, last] = dumps_.reached(r.pos, r.removed);
        for (size_t d = first; d < last; ++d) {
            // The first copy is the one to keep: by a later edit the bytes in the image are no
            // longer those that were opened.
            if (openedDumps_.contains(d))
                continue;
            ImageBytes kept;
            const auto size = static_cast<size_t>(dumps_[d].end - dumps_[d].start);
            kept.reserve(size);
            appendBytes(kept, bytes.subspan(static_cast<size_t>(dumps_[d].start), size));
            // Stored when the copy is complete, so running out of memory on the way leaves no
            // partial dump behind.
            openedDumps_.emplace(d, std::move(kept));
        }
        // the broken rest of a damaged file
        const size_t rest = dumps_.size();
        // The rest is kept under the number after the last dump, as in dumpExtent. The >= also
        // catches an edit that ends just where the rest begins, such as an insertion there.
        if (damage_ && r.pos + r.removed >= dumps_.wholeEnd() && !openedDumps_.contains(rest)) {
            ImageBytes kept;
            appendBytes(kept, bytes.subspan(static_cast<size_t>(dumps_.wholeEnd())));
            openedDumps_.emplace(rest, std::move(kept));
        }
    }
}

// Puts the opened save together from the kept copies and, for dumps without one, the current
// image. That is the opened state as long as keepOpened_ was on for every edit. Sizes are summed
// first so that the result is allocated once.
ImageBytes SaveDocument::openedImage() const
{
    if (!loaded_)
        return {};
    const std::span<const uint8_t> bytes = image_.bytes();
    std::vector<std::span<const uint8_t>> parts;
    size_t size = 0;
    // One turn more than there are dumps, for the bytes behind the last whole one.
    for (size_t d = 0; d <= dumps_.size(); ++d) {
        const auto kept = openedDumps_.find(d);
        if (kept != openedDumps_.end())
            parts.emplace_back(kept->second);
        else if (d < dumps_.size())
            parts.push_back(bytes.subspan(static_cast<size_t>(dumps_[d].start), static_cast<size_t>(dumps_[d].end - dumps_[d].start)));
        else
            parts.push_back(bytes.subspan(static_cast<size_t>(dumps_.wholeEnd())));
        size += parts.back().size();
    }
    ImageBytes image;
    image.reserve(size);
    for (const std::span<const uint8_t> part : parts)
        appendBytes(image, part);
    return image;
}

// The common way of edits that go through splice, replaceRanges and replay. What needs the old
// bytes comes first: the kept dumps, the shifts and the journal's copy of removed bytes. Then the
// image changes, and positions follow before listeners are told, so that they do not read new
// bytes with old positions. It does not check the ranges; callers must.
void SaveDocument::applyRanges(std::span<const RangeEdit> ranges)
{
    if (keepOpened_)
        keepDumpsOf(ranges);
    const std::span<const uint8_t> bytes = image_.bytes();
    std::vector<PositionShift> shifts;
    shifts.reserve(ranges.size());
    EditStep step;
    const bool replaying = journal_.replaying();
    if (!replaying)
        step.ranges.reserve(ranges.size());
    int64_t size = image_.size();
    for (const RangeEdit& r : ranges) {
        // positions are 32-bit: the image may not outgrow them at any step of the way
        size += static_cast<int64_t>(r.bytes.size()) - r.removed;
        // Thrown before the image is touched. The sum is 64-bit, so it can pass the limit without
        // wrapping round.
        if (size > std::numeric_limits<int32_t>::max())
            throw std::bad_alloc();
        const auto written = static_cast<int32_t>(r.bytes.size());
        shifts.push_back(PositionShift{r.pos, r.removed, written - r.removed});
        // In a replay the journal already holds the step, so its bytes are not copied again.
        if (replaying)
            continue;
        const auto first = bytes.begin() + r.pos;
        step.ranges.push_back(EditStep::Range{r.pos, r.removed, written});
        // The removed bytes of all ranges lie end to end in before, and the written ones in after;
        // the lengths in step.ranges tell where to cut them.
        step.before.insert(step.before.end(), first, first + r.removed);
        step.after.insert(step.after.end(), r.bytes.begin(), r.bytes.end());
    }

    if (ranges.size() == 1)
        image_.splice(ranges.front().pos, ranges.front().removed, ranges.front().bytes);
    else
        image_.splice(ranges);
    revision_ = nextRevision();
    journal_.record(std::move(step));
    const bool deletes = std::any_of(ranges.begin(), ranges.end(), [](const RangeEdit& r) { return r.removed > 0 && r.bytes.empty(); });
    if (ranges.size() == 1 || deletes) {
        // Each range marks and moves what its own edit would, from where it lies by then.
        int32_t moved = 0;
        for (const PositionShift& shift : shifts) {
            // Ranges give positions from before the edits, so the shifts already applied are
            // added. Example: removing 2 bytes at 10 and inserting 3 at 20 makes the second shift
            // start at 18.
            const PositionShift now{shift.pos + moved, shift.removed, shift.delta};
            dumps_.markTouched(now.pos, now.removed == 0);
            if (now.delta != 0)
                movePositions(now);
            moved += now.delta;
        }
    } else {
        // The same at one search per position: unless a range only deletes, a position lies
        // before, at or behind each range, by its turn, as it did before the edits, so the
        // ranges that move it are the first ones, and the dumps they lie in are the same.
        for (const RangeEdit& r : ranges)
            dumps_.markTouched(r.pos, r.removed == 0);
        movePositions(shifts);
    }
    if (!replaying) // a replay tells once, when all of it is back
        changed();
}

// Moves the stored positions in one pass over the index, all actors and the dumps, then tells
// listeners. The shifts must be in rising order with positions from before the edits.
void SaveDocument::movePositions(std::span<const PositionShift> shifts)
{
    // moved[k]: how far the first k shifts move a position that each of them moves
    std::vector<int32_t> moved(shifts.size() + 1, 0);
    // Example: shifts of +3 at 10, -1 at 40 and +5 at 90 give moved = 0, 3, 2, 7. A position of 60
    // lies behind the first two, takes moved[2] and becomes 62.
    for (size_t k = 0; k < shifts.size(); ++k)
        moved[k + 1] = moved[k] + shifts[k].delta;
    const auto apply = [&](int32_t& position) {
        // Absent fields hold 0 and must stay so; a shift would make them look like real positions.
        if (position <= 0)
            return;
        // The search is binary, so the shifts that move a position have to be the first ones in
        // the list, without a gap.
        const auto movers = std::partition_point(shifts.begin(), shifts.end(),
                                                 [&](const PositionShift& s) { return s.moves(position); });
        position += moved[static_cast<size_t>(movers - shifts.begin())];
    };
    for (int32_t& slot : index_)
        apply(slot);
    // Actors who are not selected are moved too, or selectActor would later copy outdated
    // positions into the index.
    for (ActorFields& actor : actorFields_) {
        for (int32_t& slot : actor.positions)
            apply(slot);
    }
    dumps_.movePositions(apply);
    // listeners take the shifts one by one, each where its range lies by then
    const std::vector<SaveListener*> listeners = listeners_;
    for (SaveListener* listener : listeners) {
        for (size_t k = 0; k < shifts.size(); ++k) {
            if (shifts[k].delta != 0)
                listener->positionsShifted(PositionShift{shifts[k].pos + moved[k], shifts[k].removed, shifts[k].delta});
        }
    }
}

void SaveDocument::movePositions(const PositionShift& shift)
{
    movePositions(std::span<const PositionShift>(&shift, 1));
}

// Returns how many bytes the image grew, negative if it shrank: a body of one byte replaced by
// three gives 2. The result is also 0 for an unchanged value, a refusal or a failure, so it does
// not prove that the value was written. Without insert, pos is the body behind the type byte; with
// insert, it is where a new type byte goes.
int32_t SaveDocument::writeFixnum(int64_t value, int32_t pos, bool insert)
{
    // The page check stands last, so a bad value or position returns without a message.
    if (value < 0 || pos < 0 || pos > image_.size() - 1 || !checkPageFields())
        return 0;
    if (value > GameFixnumMax) {
        refuse(tooLarge(value));
        return 0;
    }
    try {
        std::vector<uint8_t> bytes;
        int32_t replaced = 0;
        if (!insert) {
            // compare with the value the bytes really mean, so a negative or oversized
            // form is rewritten rather than mistaken for 0
            const FixnumRead current = decodeFixnumAt(pos);
            if (current.value == value)
                return 0;
            replaced = current.end - pos;
        } else {
            bytes.push_back(TypeFixnum);
        }
        const std::vector<uint8_t> body = encodeFixnumBody(value);
        bytes.insert(bytes.end(), body.begin(), body.end());
        const int32_t delta = static_cast<int32_t>(bytes.size()) - replaced;
        splice(pos, replaced, bytes);
        return delta;
    } catch (const std::exception& e) {
        closeOnError(errorOf(e));
        return 0;
    }
}

// pos is the length in front of the text. A length of 0 or less, or a position outside the image,
// gives an empty string. The text also ends at the first zero byte.
std::string SaveDocument::readString(int32_t pos) const
{
    const std::optional<FixnumRead> length = readFixnumAt(pos);
    if (pos >= image_.size() || !length || length->value <= 0)
        return {};
    // a length beyond the image only reads what is there
    const int64_t n = std::min<int64_t>(length->value, image_.size() - length->end);
    std::string text(reinterpret_cast<const char*>(image_.bytes().data()) + length->end, static_cast<size_t>(n));
    if (const auto nul = text.find('\0'); nul != std::string::npos)
        text.resize(nul);
    return text;
}

void SaveDocument::reportFlagError(const Error& error)
{
    // a position outside the image means the index is wrong: nothing more can be trusted
    const bool internal = error.kind == ErrorKind::Internal;
    if (internal)
        close();
    if (errorHandler_)
        errorHandler_(error, internal);
}

FlagValue SaveDocument::readFlagValue(int32_t pos) const
{
    if (pos < 0 || pos >= image_.size())
        return FlagValue::Other;
    switch (image_.bytes()[static_cast<size_t>(pos)]) {
    case TypeNil: return FlagValue::Nil;
    case TypeFalse: return FlagValue::False;
    case TypeTrue: return FlagValue::True;
    default: return FlagValue::Other;
    }
}

// Writes true or false over a byte that holds nil, true or false. Any other value is refused,
// since changing its first byte would break the data behind it. A position outside the image
// closes the document by way of reportFlagError; one exactly at the end is refused and leaves it
// open.
bool SaveDocument::writeFlag(int32_t pos, bool value)
{
    if (!checkPageFields())
        return false;
    try {
        if (pos < 0 || pos > image_.size())
            throw QuarloError(ErrorKind::Internal, msg::InternalError);
        // writing at the very end would grow the image; a flag never changes its length
        if (pos >= image_.size())
            throw QuarloError(ErrorKind::Refused, msg::DataWriteError);
    } catch (const std::exception& e) {
        reportFlagError(errorOf(e));
        return false;
    }
    if (readFlagValue(pos) == FlagValue::Other) {
        refuse(Message(msg::FlagOtherValue));
        return false;
    }
    return writeOneByteValue(pos, value ? TypeTrue : TypeFalse);
}

// Overwrites in place, without applyRanges: the length stays the same, so no position moves. It
// therefore has to keep the dump, take a new revision, mark the dump, record the step and tell
// listeners itself. A value already there returns true and leaves no step to undo. Wrong arguments
// return false without a message.
bool SaveDocument::writeOneByteValue(int32_t pos, uint8_t value)
{
    const bool oneByte = value == TypeNil || value == TypeTrue || value == TypeFalse;
    if (!loaded_ || !oneByte || readFlagValue(pos) == FlagValue::Other)
        return false;
    if (image_.bytes()[static_cast<size_t>(pos)] == value)
        return true;
    EditStep step;
    try {
        // what may run out of memory comes before the byte is written: a refusal changes nothing
        step.ranges.push_back(EditStep::Range{pos, 1, 1});
        step.before.push_back(image_.bytes()[static_cast<size_t>(pos)]);
        step.after.push_back(value);
        if (keepOpened_) {
            const RangeEdit range{pos, 1, step.after};
            keepDumpsOf(std::span<const RangeEdit>(&range, 1));
        }
    } catch (const std::exception& e) {
        if (errorHandler_)
            errorHandler_(errorOf(e), false);
        return false;
    }
    image_.setCursor(pos);
    image_.write(std::span<const uint8_t>(&value, 1));
    revision_ = nextRevision();
    dumps_.markTouched(pos, false);
    journal_.record(std::move(step));
    changed();
    return true;
}

// Writes a number over a nil or another number, with pos at the type byte. Returns the change in
// length, or nothing if refused or failed, so 0 is a success here, unlike in writeFixnum. It does
// not ask checkPageFields and so works on saves without an index. Nil replaced by 5 turns one byte
// into two and returns 1.
std::optional<int32_t> SaveDocument::writeWholeNumber(int32_t pos, int64_t value)
{
    if (!loaded_ || pos < 0 || pos >= image_.size())
        return std::nullopt;
    if (!checkWholeNumber(value))
        return std::nullopt;
    const std::span<const uint8_t> bytes = image_.bytes();
    int32_t replaced = 1; // nil
    if (bytes[static_cast<size_t>(pos)] == TypeFixnum) {
        const std::optional<FixnumBody> body = decodeFixnum(bytes, static_cast<size_t>(pos) + 1);
        // The length of a cut body is unknown, so there is no telling how many bytes to replace.
        if (!body) {
            refuse(Message(msg::DataReadError));
            return std::nullopt;
        }
        if (body->value == value)
            return 0;
        // The type byte counted above plus the body, as both are written anew.
        replaced += body->length;
    } else if (bytes[static_cast<size_t>(pos)] != TypeNil) {
        refuse(Message(msg::NeitherNilNorNumber));
        return std::nullopt;
    }
    try {
        std::vector<uint8_t> written{TypeFixnum};
        const std::vector<uint8_t> body = encodeRubyFixnumBody(value);
        written.insert(written.end(), body.begin(), body.end());
        splice(pos, replaced, written);
        return static_cast<int32_t>(written.size()) - replaced;
    } catch (const std::exception& e) {
        closeOnError(errorOf(e));
        return std::nullopt;
    }
}

// Reports the refusal itself, so callers return without a message of their own. Both limits are
// allowed values.
bool SaveDocument::checkWholeNumber(int64_t value)
{
    if (value > GameFixnumMax) {
        refuse(tooLarge(value));
        return false;
    }
    if (value < GameFixnumMin) {
        refuse(tooSmall(value));
        return false;
    }
    return true;
}

// Adds the bytes of a key and a value at the end of the inventory hash, both as numbers of 0 or
// more. The pair count stored in the hash is not changed here. A missing end position, held as 0,
// returns nothing.
std::optional<PairPositions> SaveDocument::insertHashPair(int64_t key, int64_t value)
{
    const int32_t end = index_[indexSlot(PosInventoryEnd)];
    if (!checkPageFields() || end <= 0 || end >= image_.size() || key < 0 || value < 0)
        return std::nullopt;
    if (key > GameFixnumMax || value > GameFixnumMax) {
        // One message serves both numbers; the larger is sure to be over the limit.
        refuse(tooLarge(std::max(key, value)));
        return std::nullopt;
    }
    try {
        const std::vector<uint8_t> keyBody = encodeFixnumBody(key);
        const std::vector<uint8_t> valueBody = encodeFixnumBody(value);
        std::vector<uint8_t> pair;
        pair.push_back(TypeFixnum);
        pair.insert(pair.end(), keyBody.begin(), keyBody.end());
        pair.push_back(TypeFixnum);
        pair.insert(pair.end(), valueBody.begin(), valueBody.end());

        PairPositions positions;
        positions.keyPos = end + 1;
        // Both positions point at the bodies, behind the type bytes, as writeFixnum expects them.
        // Example: with the end at 500 and a key body of one byte, the key is at 501, the value's
        // type byte at 502 and its body at 503.
        positions.valuePos = end + 1 + static_cast<int32_t>(keyBody.size()) + 1;
        splice(end, 0, pair);
        return positions;
    } catch (const std::exception& e) {
        closeOnError(errorOf(e));
        return std::nullopt;
    }
}

} // namespace quarlo
