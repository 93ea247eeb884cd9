#include "SaveDocument.h"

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

namespace quarlo {

namespace {

// Revisions are unique across documents, so a page never takes another save's for its own.
uint64_t NextRevision()
{
    static std::atomic<uint64_t> last{0};
    return ++last;
}

std::string SystemReason(int error)
{
    std::string reason = std::strerror(error);
    return reason.empty() ? std::string("unknown error") : reason;
}

// Whether the first bytes can begin a save: Marshal 4.8, an array whose first element is an
// array whose first element is a string.
bool LooksLikeSave(const uint8_t* bytes)
{
    return bytes[0] == 0x04 && bytes[1] == 0x08 && bytes[2] == '[' && bytes[4] == '[' && bytes[6] == '"';
}

Error FileError(std::string message)
{
    return {ErrorKind::FileAccess, std::move(message)};
}

// Reads the whole file; on failure the error names the file and the reason, or tells a file
// that cannot be a save (FileSize, NotASave). The size and the first bytes are checked before
// the rest is read, so that a large file of something else is refused at once.
Status ReadWholeFile(const std::filesystem::path& path, ImageBytes& out)
{
    const std::string name = path.string();
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec)
        return FileError("Cannot open \"" + name + "\": " + ec.message() + ". ");
    if (std::filesystem::is_directory(status))
        return FileError("Cannot open \"" + name + "\": it is a folder. ");
    if (!std::filesystem::is_regular_file(status))
        return FileError("Cannot open \"" + name + "\": not a regular file. ");
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return FileError("Cannot open \"" + name + "\": " + ec.message() + ". ");
    // positions in the image are 32-bit: the one limit on a save's size
    if (size > static_cast<uintmax_t>(SaveDocument::MaximumSize))
        return Error{ErrorKind::FileSize, std::string(msg::IncorrectFileSize) + "\"" + name + "\" holds " + std::to_string(size) +
                                              " bytes; Quarlo opens saves of up to 1 GiB (" +
                                              std::to_string(SaveDocument::MaximumSize) + " bytes). "};

    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (!file)
        return FileError("Cannot open \"" + name + "\": " + SystemReason(errno) + ". ");
    uint8_t head[8] = {};
    const size_t headGot = std::fread(head, 1, sizeof head, file);
    if (std::ferror(file) != 0) {
        const int error = errno;
        std::fclose(file);
        return FileError("Cannot read \"" + name + "\": " + SystemReason(error) + ". ");
    }
    if (headGot == 0) {
        std::fclose(file);
        return Error{ErrorKind::FileSize, msg::FileEmpty};
    }
    if (size < static_cast<uintmax_t>(SaveDocument::MinimumSize)) {
        std::fclose(file);
        return Error{ErrorKind::FileSize, msg::IncorrectFileSize};
    }
    if (headGot < 7 || !LooksLikeSave(head)) {
        std::fclose(file);
        return Error{ErrorKind::NotASave, msg::IncorrectData};
    }
    // room for the edits to come, so the first one that grows the image does not copy it
    out.reserve(static_cast<size_t>(size) + 64 * 1024);
    out.resize(static_cast<size_t>(size));
    std::copy(head, head + headGot, out.begin());
    const size_t rest = out.size() - std::min(out.size(), headGot);
    const size_t got = headGot + (rest == 0 ? 0 : std::fread(out.data() + headGot, 1, rest, file));
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    // The file may have changed size since it was measured; trust what was read.
    if (!failed && got == out.size()) {
        char extra;
        if (std::fread(&extra, 1, 1, file) == 1) {
            std::fclose(file);
            return FileError("Cannot read \"" + name + "\": the file changed while it was read. ");
        }
    }
    std::fclose(file);
    if (failed)
        return FileError("Cannot read \"" + name + "\": " + SystemReason(error) + ". ");
    out.resize(std::min(got, out.size()));
    return {};
}

} // namespace

GameVariant ExtensionVariant(const std::filesystem::path& path, GameVariant previous)
{
    const std::string ext = LowerExtension(path);
    if (ext == ".rxdata" || ext == ".rxbak")
        return GameVariant::Xp;
    if (ext == ".rvdata" || ext == ".rvbak")
        return GameVariant::Vx;
    return previous;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(static_cast<uint8_t>(a[i])) != FoldAscii(static_cast<uint8_t>(b[i])))
            return false;
    }
    return true;
}

std::string LowerExtension(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    for (char& c : ext)
        c = static_cast<char>(FoldAscii(static_cast<uint8_t>(c)));
    return ext;
}

SaveDocument::SaveDocument()
{
    for (int r = 0; r < StatCount; ++r)
        statCaptions_[static_cast<size_t>(r)] = std::string(StatFields[static_cast<size_t>(r)].xpCaption);
}

std::string TooLargeMessage(int64_t value)
{
    return "The value " + std::to_string(value) +
           " is too large for the game: it keeps whole numbers up to 1073741823. Nothing was changed. ";
}

std::string TooSmallMessage(int64_t value)
{
    return "The value " + std::to_string(value) +
           " is too small for the game: it keeps whole numbers down to -1073741824. Nothing was changed. ";
}

Status SaveDocument::Open(const std::filesystem::path& path)
{
    if (loaded_)
        Close();
    image_.clear();
    dumps_.clear();
    damage_.reset();
    undo_.clear();
    redo_.clear();
    groupOpen_ = false;
    nextState_ = state_ = savedState_ = 0;
    revision_ = NextRevision();
    actors_.clear();
    actorSlots_.clear();
    actorVxStats_.clear();
    selectedActor_ = 0;
    variablesProblem_.clear();

    ImageBytes bytes;
    try {
        if (Status read = ReadWholeFile(path, bytes); !read) {
            if (read.kind() == ErrorKind::NotASave)
                variant_ = ExtensionVariant(path, variant_);
            return read;
        }
    } catch (const std::exception& e) {
        return ErrorOf(e);
    }
    // the file may have shrunk while it was read
    if (bytes.empty())
        return Error{ErrorKind::FileSize, msg::FileEmpty};
    if (bytes.size() < static_cast<size_t>(MinimumSize))
        return Error{ErrorKind::FileSize, msg::IncorrectFileSize};

    variant_ = ExtensionVariant(path, variant_);
    if (!LooksLikeSave(bytes.data()))
        return Error{ErrorKind::NotASave, msg::IncorrectData};

    image_.assign(std::move(bytes));
    loaded_ = true;
    fileName_ = path.filename().string();
    try {
        const MarshalStructure structure = ReadMarshalStream(image_.bytes(), IndexReadOptions());
        damage_ = structure.damage;
        dumps_.reserve(structure.dumps.size());
        for (const MarshalDump& dump : structure.dumps)
            dumps_.push_back(DumpExtent{dump.start, dump.end, false});
        BuildIndex(structure);
    } catch (const std::exception& e) {
        const std::string damage = DamageText();
        Close();
        Error error = ErrorOf(e);
        error.message += damage;
        return error;
    }
    return {};
}

void SaveDocument::Close()
{
    image_.clear();
    loaded_ = false;
}

void SaveDocument::CloseOnError(const Error& error)
{
    Close();
    if (errorHandler_)
        errorHandler_(error, true);
}

void SaveDocument::Refuse(const std::string& message)
{
    if (errorHandler_)
        errorHandler_(Error{ErrorKind::Refused, message}, false);
}

std::string SaveDocument::DamageText() const
{
    if (!damage_)
        return {};
    return "\"" + fileName_ + "\" is damaged: dump " + std::to_string(damage_->dump + 1) + " of the file breaks off at byte " +
           std::to_string(damage_->offset) + " (" + damage_->reason + "). ";
}

Status SaveDocument::CheckBeforeWrite() const
{
    if (!loaded_)
        return Error{ErrorKind::Internal, msg::InternalError};
    if (damage_)
        return Error{ErrorKind::Damaged, DamageText() + "Saving it is refused, so that no damaged file replaces another. "};
    int32_t expected = 0;
    for (size_t d = 0; d < dumps_.size(); ++d) {
        const DumpExtent& dump = dumps_[d];
        std::optional<MarshalDamage> fault;
        if (dump.start != expected)
            fault = MarshalDamage{0, dump.start, "the dumps no longer follow each other"};
        else if (dump.touched)
            fault = CheckMarshalDump(image_.bytes(), dump.start, dump.end);
        if (fault) {
            return Error{ErrorKind::Refused, "The edits would break \"" + fileName_ + "\": dump " + std::to_string(d + 1) +
                                                 " no longer reads at byte " + std::to_string(fault->offset) + " (" +
                                                 fault->reason + "). Nothing was written; the edits are still open. "};
        }
        expected = dump.end;
    }
    if (expected != image_.size())
        return Error{ErrorKind::Refused, "The edits would break \"" + fileName_ +
                                             "\": its dumps no longer end where the file ends. " +
                                             "Nothing was written; the edits are still open. "};
    return {};
}

namespace {

// The classes the index reads its fields from.
constexpr std::array<std::string_view, 5> AnchorClasses{"Game_System", "Game_Switches", "Game_Variables", "Game_Party",
                                                        "Game_Actors"};
// How deep an anchor may lie in a dump that is not its own and still be found.
constexpr int AnchorSearchDepth = 3;

// Keeps what the index reads and nothing else: the dumps' roots, the fields of the anchor
// objects, and Game_Actors' @data with each Game_Actor's fields. Everything else (self
// switches, maps, events, the elements of the switch and variable lists) is checked but not
// kept.
bool KeepForIndex(const MarshalStructure& s, const MarshalKeepQuery& q)
{
    const MarshalNode& node = s.nodes[static_cast<size_t>(q.node)];
    switch (node.depth) {
    case 0:
        return node.type == 'o' && std::find(AnchorClasses.begin(), AnchorClasses.end(), q.nodeClass) != AnchorClasses.end();
    case 1:
        return node.type == '[' && q.parentClass == "Game_Actors" && q.previous >= 0 &&
               s.SymbolText(s.nodes[static_cast<size_t>(q.previous)].symbol) == "@data";
    case 2:
        return node.type == 'o' && q.nodeClass == "Game_Actor";
    default:
        return false;
    }
}

// An object the index reads, in the walk that kept it.
struct Anchor {
    const MarshalStructure* s = nullptr;
    int32_t node = -1;
};

} // namespace

// The first object of the class among the top-level dumps; else the first one within a few
// levels of any dump, which is walked again with its nodes kept.
class AnchorFinder {
public:
    AnchorFinder(const MarshalStructure& s, std::span<const uint8_t> bytes) : s_(s), bytes_(bytes) {}

    std::optional<Anchor> findIfAny(std::string_view className)
    {
        for (const MarshalDump& dump : s_.dumps) {
            if (dump.root >= 0 && s_.nodes[static_cast<size_t>(dump.root)].type == 'o' && s_.NameOf(dump.root) == className)
                return Anchor{&s_, dump.root};
        }
        if (s_.damagedRoot >= 0 && s_.nodes[static_cast<size_t>(s_.damagedRoot)].type == 'o' &&
            s_.NameOf(s_.damagedRoot) == className)
            return Anchor{&s_, s_.damagedRoot};
        const auto watched = std::find(AnchorClasses.begin(), AnchorClasses.end(), className);
        if (watched == AnchorClasses.end())
            return std::nullopt;
        const int dump = s_.watchedDump[static_cast<size_t>(watched - AnchorClasses.begin())];
        if (dump < 0)
            return std::nullopt;
        const MarshalStructure& nested = walkAgain(dump);
        for (size_t k = 0; k < nested.nodes.size(); ++k) {
            if (nested.nodes[k].type == 'o' && nested.NameOf(static_cast<int32_t>(k)) == className)
                return Anchor{&nested, static_cast<int32_t>(k)};
        }
        return std::nullopt;
    }

    Anchor find(std::string_view className)
    {
        if (const std::optional<Anchor> anchor = findIfAny(className))
            return *anchor;
        throw QuarloError(ErrorKind::MissingField, msg::CannotFindString);
    }

private:
    const MarshalStructure& walkAgain(int dump)
    {
        for (const auto& [number, walked] : again_) {
            if (number == dump)
                return walked;
        }
        const auto d = static_cast<size_t>(dump);
        const int32_t start = d < s_.dumps.size() ? s_.dumps[d].start : (s_.dumps.empty() ? 0 : s_.dumps.back().end);
        MarshalReadOptions options;
        options.keepDepth = AnchorSearchDepth;
        again_.emplace_back(dump, ReadMarshalDump(bytes_, start, options));
        return again_.back().second;
    }

    const MarshalStructure& s_;
    std::span<const uint8_t> bytes_;
    std::deque<std::pair<int, MarshalStructure>> again_; // stable: anchors point into it
};

MarshalReadOptions SaveDocument::IndexReadOptions()
{
    MarshalReadOptions options;
    options.keepDepth = 3;
    options.keepChildren = KeepForIndex;
    options.watchClasses.assign(AnchorClasses.begin(), AnchorClasses.end());
    options.watchDepth = AnchorSearchDepth;
    return options;
}

namespace {

// The position of an instance variable's value: its type byte, or for the types given the
// byte behind it (a Fixnum's body, a string's length, a container's count).
std::optional<int32_t> FieldPos(const MarshalStructure& s, int32_t object, std::string_view name, char type)
{
    const std::optional<int32_t> value = s.Ivar(object, name);
    if (!value)
        return std::nullopt;
    const MarshalNode& node = s.nodes[static_cast<size_t>(*value)];
    if (type == 0)
        return node.start;
    if (node.type != type)
        return std::nullopt;
    return node.start + 1;
}

int32_t RequireField(const MarshalStructure& s, int32_t object, std::string_view name, char type)
{
    if (const std::optional<int32_t> pos = FieldPos(s, object, name, type))
        return *pos;
    throw QuarloError(ErrorKind::MissingField, msg::CannotFindString);
}

struct ActorFields {
    std::array<int32_t, ActorIndexFieldCount> slots{};
    std::array<bool, StatCount> vxStats{};
};

// The positions of an actor's fields, in ActorIndexFields order; nothing when one is missing or
// holds another kind of value.
std::optional<ActorFields> FindActorFields(const MarshalStructure& s, int32_t actor)
{
    SaveIndex found{};
    ActorFields fields;
    auto field = [&](int slot, std::string_view name, char type) {
        const std::optional<int32_t> pos = FieldPos(s, actor, name, type);
        found[static_cast<size_t>(slot)] = pos.value_or(0);
        return pos.has_value();
    };
    bool whole = field(PosActorName, "@name", '"') && field(PosCharacterName, "@character_name", '"');
    for (int e = 0; e < EquipCount && whole; ++e)
        whole = field(PosEquip + e, EquipNames[static_cast<size_t>(e)], 'i');
    for (int r = 0; r < StatCount && whole; ++r) {
        const StatField& stat = StatFields[static_cast<size_t>(r)];
        // the Vx name first
        fields.vxStats[static_cast<size_t>(r)] = field(PosStats + r, stat.vxName, 'i');
        whole = fields.vxStats[static_cast<size_t>(r)] || field(PosStats + r, stat.xpName, 'i');
    }
    whole = whole && field(PosSkills, "@skills", '[') && field(PosExpList, "@exp_list", '[');
    if (!whole)
        return std::nullopt;
    for (size_t k = 0; k < ActorIndexFields.size(); ++k)
        fields.slots[k] = found[static_cast<size_t>(ActorIndexFields[k])];
    return fields;
}

// The bytes of the string whose length lies at pos, as far as the image holds them.
std::string StringAt(std::span<const uint8_t> bytes, int32_t pos)
{
    const std::optional<FixnumBody> length = DecodeFixnum(bytes, static_cast<size_t>(pos));
    if (!length || length->value <= 0)
        return {};
    const size_t first = static_cast<size_t>(pos) + static_cast<size_t>(length->length);
    const size_t n = std::min(static_cast<size_t>(length->value), bytes.size() - std::min(first, bytes.size()));
    return {reinterpret_cast<const char*>(bytes.data()) + first, n};
}

} // namespace

void SaveDocument::BuildIndex(const MarshalStructure& structure)
{
    AnchorFinder anchors(structure, image_.bytes());
    const Anchor system = anchors.find("Game_System");
    index_[PosSaveCount] = RequireField(*system.s, system.node, "@save_count", 'i');
    index_[PosSaveDisabled] = RequireField(*system.s, system.node, "@save_disabled", 0);
    index_[PosMenuDisabled] = RequireField(*system.s, system.node, "@menu_disabled", 0);
    index_[PosEncounterDisabled] = RequireField(*system.s, system.node, "@encounter_disabled", 0);

    const Anchor switches = anchors.find("Game_Switches");
    const Anchor party = anchors.find("Game_Party");
    IndexActors(anchors);

    index_[PosSwitches] = RequireField(*switches.s, switches.node, "@data", '[');
    index_[PosGold] = RequireField(*party.s, party.node, "@gold", 'i');
    index_[PosArmors] = RequireField(*party.s, party.node, "@armors", '{');
    index_[PosWeapons] = RequireField(*party.s, party.node, "@weapons", '{');
    index_[PosItems] = RequireField(*party.s, party.node, "@items", '{');
    IndexVariables(anchors);
}

void SaveDocument::IndexActors(AnchorFinder& anchors)
{
    const Anchor actors = anchors.find("Game_Actors");
    const MarshalStructure& s = *actors.s;
    const std::optional<int32_t> data = s.Ivar(actors.node, "@data");
    if (!data || s.nodes[static_cast<size_t>(*data)].type != '[')
        throw QuarloError(ErrorKind::MissingField, msg::CannotFindString);
    int64_t element = 0;
    for (const int32_t node : s.Children(*data)) {
        const int64_t id = element++;
        if (s.nodes[static_cast<size_t>(node)].type != 'o' || s.NameOf(node) != "Game_Actor")
            continue;
        const std::optional<ActorFields> fields = FindActorFields(s, node);
        if (!fields) {
            // the first actor is the one the Player page has always shown: it must be whole
            if (actors_.empty())
                throw QuarloError(ErrorKind::MissingField, msg::CannotFindString);
            continue;
        }
        ActorEntry entry;
        entry.id = id;
        if (const std::optional<int32_t> actorId = s.Ivar(node, "@actor_id");
            actorId && s.nodes[static_cast<size_t>(*actorId)].type == 'i') {
            if (const auto body = DecodeFixnum(image_.bytes(), static_cast<size_t>(s.nodes[static_cast<size_t>(*actorId)].start) + 1))
                entry.actorId = body->value;
        }
        entry.name = StringAt(image_.bytes(), fields->slots[0]);
        actors_.push_back(std::move(entry));
        actorSlots_.push_back(fields->slots);
        actorVxStats_.push_back(fields->vxStats);
    }
    if (actors_.empty())
        throw QuarloError(ErrorKind::MissingField, msg::CannotFindString);
    // the first actor's last statistic tells the generation, as it always has
    variant_ = actorVxStats_.front().back() ? GameVariant::Vx : GameVariant::Xp;
    SelectActor(0);
}

void SaveDocument::IndexVariables(AnchorFinder& anchors)
{
    index_[PosVariables] = 0;
    variablesProblem_.clear();
    const std::optional<Anchor> variables = anchors.findIfAny("Game_Variables");
    if (!variables) {
        variablesProblem_ = "The save holds no Game_Variables object, so it has no variables to show. ";
        return;
    }
    const MarshalStructure& s = *variables->s;
    const std::optional<int32_t> data = s.Ivar(variables->node, "@data");
    if (!data) {
        variablesProblem_ = "Game_Variables holds no whole @data, so no variables are shown. ";
        return;
    }
    const MarshalNode& node = s.nodes[static_cast<size_t>(*data)];
    if (node.type != '[') {
        variablesProblem_ = "Game_Variables' @data holds a value of the kind " + std::string(MarshalTypeName(node.type)) +
                            ", not an array, so no variables are shown. ";
        return;
    }
    index_[PosVariables] = node.start + 1;
}

bool SaveDocument::SelectActor(size_t which)
{
    if (which >= actors_.size())
        return false;
    for (size_t k = 0; k < ActorIndexFields.size(); ++k)
        index_[static_cast<size_t>(ActorIndexFields[k])] = actorSlots_[which][k];
    for (size_t r = 0; r < StatCount; ++r) {
        const StatField& field = StatFields[r];
        statCaptions_[r] = std::string(actorVxStats_[which][r] ? field.vxCaption : field.xpCaption);
    }
    // the end of another actor's skills; the Player page finds this actor's when it fills
    index_[PosSkillsEnd] = 0;
    selectedActor_ = which;
    return true;
}

std::optional<size_t> SaveDocument::FindActor(int64_t id) const
{
    for (size_t k = 0; k < actors_.size(); ++k) {
        if (actors_[k].id == id)
            return k;
    }
    return std::nullopt;
}

std::optional<MarshalStructure> SaveDocument::DumpTree(size_t dump) const
{
    if (!loaded_ || dump >= DumpCount())
        return std::nullopt;
    const int32_t start = dump < dumps_.size() ? dumps_[dump].start : (dumps_.empty() ? 0 : dumps_.back().end);
    const int32_t end = dump < dumps_.size() ? dumps_[dump].end : image_.size();
    // a save runs to a value for every two or three bytes; room never used costs no memory,
    // and a list that never grows is never copied
    MarshalReadOptions options;
    options.reserveNodes = static_cast<size_t>(end - start) / 2 + 16;
    MarshalStructure tree = ReadMarshalDump(image_.bytes(), start, options);
    if (tree.damage)
        tree.damage->dump = static_cast<int>(dump);
    return tree;
}

std::optional<int32_t> SaveDocument::DumpStartAt(int32_t pos) const
{
    const auto after = std::upper_bound(dumps_.begin(), dumps_.end(), pos,
                                        [](int32_t p, const DumpExtent& d) { return p < d.start; });
    if (after != dumps_.begin() && pos < std::prev(after)->end)
        return std::prev(after)->start;
    const int32_t broken = dumps_.empty() ? 0 : dumps_.back().end;
    if (damage_ && pos >= broken && pos < image_.size())
        return broken;
    return std::nullopt;
}

// Decodes the Fixnum body at pos, leaving the cursor behind it. Returns the signed value the
// format means; negative forms are consumed whole so that a walk keeps its place. A body cut
// by the end of the image reads its missing bytes as 0.
int64_t SaveDocument::ReadFixnumUnchecked(int32_t pos)
{
    const std::span<const uint8_t> bytes = image_.bytes();
    if (const std::optional<FixnumBody> body = DecodeFixnum(bytes, static_cast<size_t>(pos))) {
        image_.setCursor(pos + body->length);
        return body->value;
    }
    image_.setCursor(image_.size());
    if (pos >= image_.size())
        return 0;
    // a cut body: what is there, missing high bytes as 0
    const auto c = static_cast<int8_t>(bytes[static_cast<size_t>(pos)]);
    uint64_t value = 0;
    for (int32_t i = pos + 1; i < image_.size(); ++i)
        value |= static_cast<uint64_t>(bytes[static_cast<size_t>(i)]) << (8 * (i - pos - 1));
    return c > 0 ? static_cast<int64_t>(value) : 0;
}

int64_t SaveDocument::ReadFixnum(int32_t pos)
{
    if (pos < 0 || pos > image_.size())
        return -1;
    try {
        const int64_t value = ReadFixnumUnchecked(pos);
        // a 4-byte number with its top bit set, like every negative form, reads as 0
        if (value < 0 || value > MaximumFixnum)
            return 0;
        return value;
    } catch (const std::exception& e) {
        CloseOnError(ErrorOf(e));
        return -1;
    }
}

std::optional<int64_t> SaveDocument::StoredFixnum(int32_t pos) const
{
    if (pos < 0)
        return std::nullopt;
    const std::optional<FixnumBody> body = DecodeFixnum(image_.bytes(), static_cast<size_t>(pos));
    if (!body)
        return std::nullopt;
    return body->value;
}

std::optional<int32_t> SaveDocument::StepToFixnumBody()
{
    if (image_.readByte() != TypeFixnum)
        return std::nullopt;
    const int32_t body = image_.cursor();
    if (!DecodeFixnum(image_.bytes(), static_cast<size_t>(body)))
        return std::nullopt;
    return body;
}

void SaveDocument::Changed()
{
    if (changeHandler_)
        changeHandler_();
}

void SaveDocument::Record(EditStep step)
{
    if (replaying_)
        return;
    redo_.clear();
    if (!groupOpen_ || undo_.empty()) {
        undo_.push_back(Action{++nextState_, {}});
        groupOpen_ = groupDepth_ > 0;
    }
    undo_.back().steps.push_back(std::move(step));
    state_ = undo_.back().state;
}

std::vector<RangeEdit> SaveDocument::StepRanges(const EditStep& step, bool undo)
{
    const std::span<const uint8_t> before = step.before;
    const std::span<const uint8_t> after = step.after;
    std::vector<RangeEdit> ranges;
    ranges.reserve(step.ranges.size());
    size_t beforeAt = 0;
    size_t afterAt = 0;
    int32_t moved = 0; // by the ranges before this one, once the step is made
    for (const EditStep::Range& r : step.ranges) {
        const auto removed = before.subspan(beforeAt, static_cast<size_t>(r.removed));
        const auto written = after.subspan(afterAt, static_cast<size_t>(r.written));
        if (undo)
            ranges.push_back(RangeEdit{r.pos + moved, r.written, removed});
        else
            ranges.push_back(RangeEdit{r.pos, r.removed, written});
        beforeAt += removed.size();
        afterAt += written.size();
        moved += r.written - r.removed;
    }
    return ranges;
}

void SaveDocument::Replay(bool undo)
{
    std::vector<Action>& from = undo ? undo_ : redo_;
    std::vector<Action>& to = undo ? redo_ : undo_;
    Action action = std::move(from.back());
    from.pop_back();
    replaying_ = true;
    try {
        if (undo) {
            for (auto step = action.steps.rbegin(); step != action.steps.rend(); ++step)
                ApplyRanges(StepRanges(*step, true));
        } else {
            for (const EditStep& step : action.steps)
                ApplyRanges(StepRanges(step, false));
        }
    } catch (const std::exception& e) {
        replaying_ = false;
        CloseOnError(ErrorOf(e));
        return;
    }
    replaying_ = false;
    state_ = undo ? (undo_.empty() ? 0 : undo_.back().state) : action.state;
    to.push_back(std::move(action));
    groupOpen_ = false;
    Changed();
}

bool SaveDocument::Undo()
{
    if (!CanUndo())
        return false;
    Replay(true);
    return loaded_;
}

bool SaveDocument::Redo()
{
    if (!CanRedo())
        return false;
    Replay(false);
    return loaded_;
}

void SaveDocument::MarkTouched(int32_t pos, bool insertion)
{
    for (DumpExtent& dump : dumps_) {
        const bool inside = insertion ? (pos > dump.start && pos <= dump.end) : (pos >= dump.start && pos < dump.end);
        if (inside)
            dump.touched = true;
    }
}

void SaveDocument::Splice(int32_t pos, int32_t removed, std::span<const uint8_t> data)
{
    const RangeEdit range{pos, removed, data};
    ApplyRanges(std::span<const RangeEdit>(&range, 1));
}

bool SaveDocument::ReplaceRanges(std::span<const RangeEdit> ranges)
{
    if (!loaded_)
        return false;
    int32_t end = 0;
    for (const RangeEdit& r : ranges) {
        if (r.pos < end || r.removed < 0 || r.pos > image_.size() - r.removed)
            return false;
        end = r.pos + r.removed;
    }
    if (ranges.empty())
        return true;
    try {
        ApplyRanges(ranges);
    } catch (const std::exception& e) {
        CloseOnError(ErrorOf(e));
        return false;
    }
    return loaded_;
}

void SaveDocument::ApplyRanges(std::span<const RangeEdit> ranges)
{
    const std::span<const uint8_t> bytes = image_.bytes();
    std::vector<PositionShift> shifts;
    shifts.reserve(ranges.size());
    EditStep step;
    if (!replaying_)
        step.ranges.reserve(ranges.size());
    int64_t size = image_.size();
    for (const RangeEdit& r : ranges) {
        // positions are 32-bit: the image may not outgrow them at any step of the way
        size += static_cast<int64_t>(r.bytes.size()) - r.removed;
        if (size > std::numeric_limits<int32_t>::max())
            throw std::bad_alloc();
        const auto written = static_cast<int32_t>(r.bytes.size());
        shifts.push_back(PositionShift{r.pos, r.removed, written - r.removed});
        if (replaying_)
            continue;
        const auto first = bytes.begin() + r.pos;
        step.ranges.push_back(EditStep::Range{r.pos, r.removed, written});
        step.before.insert(step.before.end(), first, first + r.removed);
        step.after.insert(step.after.end(), r.bytes.begin(), r.bytes.end());
    }

    const int32_t start = ranges.front().pos;
    const int32_t end = ranges.back().pos + ranges.back().removed;
    if (ranges.size() == 1) {
        image_.splice(start, end - start, ranges.front().bytes);
    } else {
        // The region from the first range to the end of the last, as it will read, goes in
        // with one splice, so that the image behind it moves once.
        std::vector<uint8_t> region;
        region.reserve(static_cast<size_t>(end - start + size - image_.size()));
        for (size_t k = 0; k < ranges.size(); ++k) {
            const RangeEdit& r = ranges[k];
            region.insert(region.end(), r.bytes.begin(), r.bytes.end());
            if (k + 1 < ranges.size())
                region.insert(region.end(), bytes.begin() + r.pos + r.removed, bytes.begin() + ranges[k + 1].pos);
        }
        image_.splice(start, end - start, region);
    }
    revision_ = NextRevision();
    Record(std::move(step));
    const bool deletes = std::any_of(ranges.begin(), ranges.end(), [](const RangeEdit& r) { return r.removed > 0 && r.bytes.empty(); });
    if (ranges.size() == 1 || deletes) {
        // Each range marks and moves what its own edit would, from where it lies by then.
        int32_t moved = 0;
        for (const PositionShift& shift : shifts) {
            const PositionShift now{shift.pos + moved, shift.removed, shift.delta};
            MarkTouched(now.pos, now.removed == 0);
            if (now.delta != 0)
                MovePositions(now);
            moved += now.delta;
        }
    } else {
        // The same at one search per position: unless a range only deletes, a position lies
        // before, at or behind each range, by its turn, as it did before the edits, so the
        // ranges that move it are the first ones, and the dumps they lie in are the same.
        for (const RangeEdit& r : ranges)
            MarkTouched(r.pos, r.removed == 0);
        MovePositions(shifts);
    }
    if (!replaying_) // a replay tells once, when all of it is back
        Changed();
}

void SaveDocument::MovePositions(std::span<const PositionShift> shifts)
{
    // moved[k]: how far the first k shifts move a position that each of them moves
    std::vector<int32_t> moved(shifts.size() + 1, 0);
    for (size_t k = 0; k < shifts.size(); ++k)
        moved[k + 1] = moved[k] + shifts[k].delta;
    const auto apply = [&](int32_t& position) {
        if (position <= 0)
            return;
        const auto movers = std::partition_point(shifts.begin(), shifts.end(),
                                                 [&](const PositionShift& s) { return s.Moves(position); });
        position += moved[static_cast<size_t>(movers - shifts.begin())];
    };
    for (int32_t& slot : index_)
        apply(slot);
    for (auto& slots : actorSlots_) {
        for (int32_t& slot : slots)
            apply(slot);
    }
    for (DumpExtent& dump : dumps_) {
        apply(dump.start);
        apply(dump.end);
    }
    if (pageHook_) {
        // the page takes the shifts one by one, each where its range lies by then
        for (size_t k = 0; k < shifts.size(); ++k) {
            if (shifts[k].delta != 0)
                pageHook_->shiftPagePositions(PositionShift{shifts[k].pos + moved[k], shifts[k].removed, shifts[k].delta});
        }
    }
}

void SaveDocument::MovePositions(const PositionShift& shift)
{
    MovePositions(std::span<const PositionShift>(&shift, 1));
}

int32_t SaveDocument::WriteFixnum(int64_t value, int32_t pos, bool insert)
{
    if (value < 0 || pos < 0 || pos > image_.size() - 1)
        return 0;
    if (value > GameFixnumMax) {
        Refuse(TooLargeMessage(value));
        return 0;
    }
    try {
        std::vector<uint8_t> bytes;
        int32_t replaced = 0;
        if (!insert) {
            // compare with the value the bytes really mean, so a negative or oversized
            // form is rewritten rather than mistaken for 0
            const int64_t current = ReadFixnumUnchecked(pos);
            if (current == value)
                return 0;
            replaced = image_.cursor() - pos;
        } else {
            bytes.push_back(TypeFixnum);
        }
        const std::vector<uint8_t> body = EncodeFixnumBody(value);
        bytes.insert(bytes.end(), body.begin(), body.end());
        const int32_t delta = static_cast<int32_t>(bytes.size()) - replaced;
        Splice(pos, replaced, bytes);
        return delta;
    } catch (const std::exception& e) {
        CloseOnError(ErrorOf(e));
        return 0;
    }
}

std::string SaveDocument::ReadString(int32_t pos)
{
    if (pos < 0 || pos >= image_.size())
        return {};
    try {
        const int64_t length = ReadFixnum(pos);
        if (length <= 0)
            return {};
        // a length beyond the image only reads what is there
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(length, image_.remaining()));
        std::string text(static_cast<size_t>(n), '\0');
        const int32_t got = image_.read(reinterpret_cast<uint8_t*>(text.data()), n);
        text.resize(static_cast<size_t>(got));
        if (const auto nul = text.find('\0'); nul != std::string::npos)
            text.resize(nul);
        return text;
    } catch (const std::exception& e) {
        CloseOnError(ErrorOf(e));
        return {};
    }
}

void SaveDocument::ReportFlagError(const Error& error)
{
    // a position outside the image means the index is wrong: nothing more can be trusted
    const bool internal = error.kind == ErrorKind::Internal;
    if (internal)
        Close();
    if (errorHandler_)
        errorHandler_(error, internal);
}

bool SaveDocument::ReadFlag(int32_t pos)
{
    try {
        if (pos < 0 || pos > image_.size())
            throw QuarloError(ErrorKind::Internal, msg::InternalError);
        image_.setCursor(pos);
        const int b = image_.readByte();
        if (b < 0)
            throw QuarloError(ErrorKind::Damaged, msg::DataReadError);
        return b == 'T';
    } catch (const std::exception& e) {
        ReportFlagError(ErrorOf(e));
        return false;
    }
}

FlagValue SaveDocument::ReadFlagValue(int32_t pos) const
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

bool SaveDocument::WriteFlag(int32_t pos, bool value)
{
    try {
        if (pos < 0 || pos > image_.size())
            throw QuarloError(ErrorKind::Internal, msg::InternalError);
        // writing at the very end would grow the image; a flag never changes its length
        if (pos >= image_.size())
            throw QuarloError(ErrorKind::Refused, msg::DataWriteError);
    } catch (const std::exception& e) {
        ReportFlagError(ErrorOf(e));
        return false;
    }
    if (ReadFlagValue(pos) == FlagValue::Other) {
        Refuse("This flag holds a value other than true, false or nil (a script put it there); "
               "it is left as it is. ");
        return false;
    }
    return WriteOneByteValue(pos, value ? TypeTrue : TypeFalse);
}

bool SaveDocument::WriteOneByteValue(int32_t pos, uint8_t value)
{
    const bool oneByte = value == TypeNil || value == TypeTrue || value == TypeFalse;
    if (!loaded_ || !oneByte || ReadFlagValue(pos) == FlagValue::Other)
        return false;
    if (image_.bytes()[static_cast<size_t>(pos)] == value)
        return true;
    EditStep step;
    step.ranges.push_back(EditStep::Range{pos, 1, 1});
    step.before.push_back(image_.bytes()[static_cast<size_t>(pos)]);
    step.after.push_back(value);
    image_.setCursor(pos);
    image_.write(std::span<const uint8_t>(&value, 1));
    revision_ = NextRevision();
    MarkTouched(pos, false);
    Record(std::move(step));
    Changed();
    return true;
}

std::optional<int32_t> SaveDocument::WriteWholeNumber(int32_t pos, int64_t value)
{
    if (!loaded_ || pos < 0 || pos >= image_.size())
        return std::nullopt;
    if (!CheckWholeNumber(value))
        return std::nullopt;
    const std::span<const uint8_t> bytes = image_.bytes();
    int32_t replaced = 1; // nil
    if (bytes[static_cast<size_t>(pos)] == TypeFixnum) {
        const std::optional<FixnumBody> body = DecodeFixnum(bytes, static_cast<size_t>(pos) + 1);
        if (!body) {
            Refuse(std::string(msg::DataReadError));
            return std::nullopt;
        }
        if (body->value == value)
            return 0;
        replaced += body->length;
    } else if (bytes[static_cast<size_t>(pos)] != TypeNil) {
        Refuse("This value is neither nil nor a whole number (a script put it there); it is left as it is. ");
        return std::nullopt;
    }
    try {
        std::vector<uint8_t> written{TypeFixnum};
        const std::vector<uint8_t> body = EncodeRubyFixnumBody(value);
        written.insert(written.end(), body.begin(), body.end());
        Splice(pos, replaced, written);
        return static_cast<int32_t>(written.size()) - replaced;
    } catch (const std::exception& e) {
        CloseOnError(ErrorOf(e));
        return std::nullopt;
    }
}

bool SaveDocument::CheckWholeNumber(int64_t value)
{
    if (value > GameFixnumMax) {
        Refuse(TooLargeMessage(value));
        return false;
    }
    if (value < GameFixnumMin) {
        Refuse(TooSmallMessage(value));
        return false;
    }
    return true;
}

std::optional<PairPositions> SaveDocument::InsertHashPair(int64_t key, int64_t value)
{
    const int32_t end = index_[PosInventoryEnd];
    if (end <= 0 || end >= image_.size() || key < 0 || value < 0)
        return std::nullopt;
    if (key > GameFixnumMax || value > GameFixnumMax) {
        Refuse(TooLargeMessage(std::max(key, value)));
        return std::nullopt;
    }
    try {
        const std::vector<uint8_t> keyBody = EncodeFixnumBody(key);
        const std::vector<uint8_t> valueBody = EncodeFixnumBody(value);
        std::vector<uint8_t> pair;
        pair.push_back(TypeFixnum);
        pair.insert(pair.end(), keyBody.begin(), keyBody.end());
        pair.push_back(TypeFixnum);
        pair.insert(pair.end(), valueBody.begin(), valueBody.end());

        PairPositions positions;
        positions.keyPos = end + 1;
        positions.valuePos = end + 1 + static_cast<int32_t>(keyBody.size()) + 1;
        Splice(end, 0, pair);
        return positions;
    } catch (const std::exception& e) {
        CloseOnError(ErrorOf(e));
        return std::nullopt;
    }
}

} // namespace quarlo
