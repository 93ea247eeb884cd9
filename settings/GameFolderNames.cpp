#include "GameFolderNames.h"

#include "IdFilters.h"
#include "IniDocument.h"
#include "MarshalReader.h"
#include "QuarloError.h"
#include "SaveFileOps.h"
#include "Settings.h"
#include "TextBytes.h"
#include "ValueCodec.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>

namespace quarlo {

namespace fs = std::filesystem;

namespace {

// The database files, in the order they are read.
constexpr std::array<std::string_view, 7> DataFiles = {"System", "Items", "Weapons", "Armors", "Skills", "Actors",
                                                       "Classes"};
// A real game's database file is far smaller; a larger one is refused unread.
constexpr std::uintmax_t MaxDataFileSize = std::uintmax_t{64} << 20;
constexpr std::uintmax_t MaxIniSize = std::uintmax_t{1} << 20;
// Notes per section before the rest is summed up in one.
constexpr size_t NotesPerSection = 10;

std::string extension(GameVariant v)
{
    return v == GameVariant::Xp ? ".rxdata" : ".rvdata";
}

// dir/name, or else the entry of dir that matches name without regard to ASCII case: games
// come from Windows, where "data/items.rxdata" is the same file.
fs::path entryIn(const fs::path& dir, std::string_view name)
{
    fs::path exact = dir / std::string(name);
    std::error_code ec;
    if (fs::symlink_status(exact, ec).type() != fs::file_type::not_found)
        return exact;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (equalsIgnoringAsciiCase(it->path().filename().string(), name))
            return it->path();
    }
    return exact;
}

bool pathExists(const fs::path& path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

// The whole file; throws QuarloError naming it.
std::string readWhole(const fs::path& path, std::uintmax_t limit)
{
    Result<std::string> bytes = readWholeFile(path, limit);
    if (bytes.ok())
        return std::move(*bytes);
    const Message why =
        bytes.kind() == ErrorKind::FileSize ? Message(msg::FileTooLarge, {bytes.error().text()}) : bytes.error().text();
    throw QuarloError(ErrorKind::FileAccess, Message(msg::CannotReadDataFile, {path.string(), why}));
}

// One database file: its bytes and the reader's walk over them. Every failure names the file.
class DataFile {
public:
    explicit DataFile(fs::path path)
        : path_(std::move(path)), file_(readWhole(path_, MaxDataFileSize)),
          bytes_(reinterpret_cast<const uint8_t*>(file_.data()), file_.size())
    {
        // Game data runs to about one value for every two or three bytes.
        MarshalReadOptions options;
        options.reserveNodes = bytes_.size() / 2;
        s_ = readMarshalStream(bytes_, options);
    }
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    [[noreturn]] void fail(const Message& what) const
    {
        throw QuarloError(ErrorKind::BadSettings, Message(msg::CannotReadDataFile, {path_.string(), what}));
    }

    // The first dump's value (the game reads no further), followed through a link.
    int32_t root() const
    {
        if (bytes_.empty())
            fail(Message(msg::DataFileEmpty));
        if (s_.dumps.empty()) {
            const MarshalDamage& d = *s_.damage;
            fail(Message(msg::DataDamagedAt, {std::to_string(d.offset), d.reason}));
        }
        return resolve(s_.dumps[0].root);
    }

    const MarshalNode& node(int32_t k) const { return s_.nodes[static_cast<size_t>(k)]; }
    std::vector<int32_t> children(int32_t k) const { return s_.children(k); }
    std::string_view classOf(int32_t k) const { return s_.nameOf(k); }

    // An object's instance variable, followed through a link; nothing when it has none.
    std::optional<int32_t> ivar(int32_t object, std::string_view name) const
    {
        const std::optional<int32_t> value = s_.ivar(object, name);
        return value ? std::optional<int32_t>(resolve(*value)) : std::nullopt;
    }

    // What a link names; any other node is itself.
    int32_t resolve(int32_t k) const
    {
        if (node(k).type != '@')
            return k;
        const int32_t target = node(k).link;
        if (target < 0 || static_cast<size_t>(target) >= s_.nodes.size())
            fail(Message(msg::DataLinkToNothing, {std::to_string(node(k).start)}));
        return target;
    }

    // The bytes of a String (also inside an encoding wrapper, as a String subclass or through a
    // link); empty for nil. Anything else fails, described by what.
    std::string text(int32_t k, const std::string& what) const
    {
        const int32_t start = k;
        for (int step = 0; step < 4; ++step) {
            k = resolve(k);
            const MarshalNode& n = node(k);
            if (n.type == '0')
                return {};
            if (n.type == 'I' && n.next > k + 1) {
                k = k + 1; // the wrapped value comes first
                continue;
            }
            if (n.type == 'C') {
                const std::vector<int32_t> c = children(k);
                if (c.size() < 2)
                    break;
                k = c[1];
                continue;
            }
            if (n.type != '"')
                break;
            const size_t at = static_cast<size_t>(n.start) + 1;
            const std::optional<FixnumBody> length = decodeFixnum(bytes_, at);
            const size_t from = at + static_cast<size_t>(length ? length->length : 0);
            if (!length || length->value < 0 || from + static_cast<size_t>(length->value) > static_cast<size_t>(n.end))
                break; // the walk checked this; never trust it blindly
            return std::string(reinterpret_cast<const char*>(bytes_.data()) + from, static_cast<size_t>(length->value));
        }
        fail(Message(msg::DataNotAString, {what, describe(start)}));
    }

    // A number, or nothing when the value is not a Fixnum.
    std::optional<int64_t> number(int32_t k) const
    {
        const MarshalNode& n = node(k);
        if (n.type != 'i')
            return std::nullopt;
        const std::optional<FixnumBody> body = decodeFixnum(bytes_, static_cast<size_t>(n.start) + 1);
        return body ? std::optional<int64_t>(body->value) : std::nullopt;
    }

    // What a value is, in words, for messages.
    Message describe(int32_t k) const
    {
        k = resolve(k);
        const MarshalNode& n = node(k);
        switch (n.type) {
        case '0': return Message::plain("nil");
        case 'T': return Message::plain("true");
        case 'F': return Message::plain("false");
        case 'i':
        case 'l': return Message(msg::DataKindNumber);
        case 'f': return Message(msg::DataKindFloat);
        case '"': return Message(msg::DataKindString);
        case ':':
        case ';': return Message(msg::DataKindSymbol);
        case '[': return Message(msg::DataKindArray);
        case '{':
        case '}': return Message(msg::DataKindHash);
        case 'I': return n.next > k + 1 ? describe(k + 1) : Message(msg::DataKindDamaged);
        default: break;
        }
        const std::string_view name = classOf(k);
        if (!name.empty())
            return Message(msg::DataKindObject, {std::string(name)});
        return Message(msg::DataKindOfType, {std::string(1, n.type)});
    }

private:
    fs::path path_;
    std::string file_;
    std::span<const uint8_t> bytes_; // file_'s
    MarshalStructure s_; // points into file_
};

// One named id of a table.
struct Entry {
    int64_t id = 0;
    std::string name;
    std::optional<int64_t> kind; // armors only
};

// A database table: an array whose element i is nil or the object of id i (the game looks
// objects up by index, so the index is the id).
std::vector<Entry> readTable(const DataFile& f, std::string_view className, bool withKind,
                             std::vector<int64_t>& withoutName)
{
    const int32_t root = f.root();
    if (f.node(root).type != '[')
        f.fail(Message(msg::DataNotAnArrayOf, {f.describe(root), std::string(className)}));
    std::vector<Entry> entries;
    const std::vector<int32_t> elements = f.children(root);
    entries.reserve(elements.size());
    for (size_t i = 0; i < elements.size(); ++i) {
        const int32_t e = f.resolve(elements[i]);
        if (f.node(e).type == '0')
            continue;
        if (f.node(e).type != 'o' || f.classOf(e) != className)
            f.fail(Message(msg::DataElementNotA, {std::to_string(i), f.describe(e), std::string(className)}));
        Entry entry;
        entry.id = static_cast<int64_t>(i);
        if (const std::optional<int32_t> name = f.ivar(e, "@name"))
            entry.name = f.text(*name, "the @name of element " + std::to_string(i));
        else
            withoutName.push_back(entry.id);
        if (withKind) {
            if (const std::optional<int32_t> kind = f.ivar(e, "@kind"))
                entry.kind = f.number(*kind);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// @switches or @variables of RPG::System: the name of id i at index i, nil or "" for none.
std::vector<Entry> readNameList(const DataFile& f, int32_t list, const std::string& ivar)
{
    if (f.node(list).type != '[')
        f.fail(Message(msg::DataNotNames, {ivar, f.describe(list)}));
    std::vector<Entry> entries;
    const std::vector<int32_t> elements = f.children(list);
    entries.reserve(elements.size());
    for (size_t i = 0; i < elements.size(); ++i) {
        std::string name = f.text(elements[i], ivar + " element " + std::to_string(i));
        if (!name.empty())
            entries.push_back({static_cast<int64_t>(i), std::move(name), std::nullopt});
    }
    return entries;
}

struct SystemData {
    std::optional<std::string> title;
    std::vector<Entry> switches;
    std::vector<Entry> variables;
};

SystemData readSystem(const DataFile& f, std::vector<Message>& notes)
{
    const int32_t root = f.root();
    if (f.node(root).type != 'o' || f.classOf(root) != "RPG::System")
        f.fail(Message(msg::DataNotASystem, {f.describe(root)}));
    SystemData system;
    // XP's System has no title; VX's has.
    if (const std::optional<int32_t> title = f.ivar(root, "@game_title"))
        system.title = f.text(*title, "@game_title");
    for (const std::string ivar : {"@switches", "@variables"}) {
        std::vector<Entry>& list = ivar == "@switches" ? system.switches : system.variables;
        if (const std::optional<int32_t> value = f.ivar(root, ivar))
            list = readNameList(f, *value, ivar);
        else
            notes.push_back(Message(msg::NoteNoNameList, {ivar, ivar == "@switches" ? "Switches" : "Variables"}));
    }
    return system;
}

struct GameIni {
    bool present = false;
    std::string title;
    std::string library;
};

GameIni readGameIni(const fs::path& gameDir, std::vector<Message>& notes)
{
    GameIni ini;
    const fs::path path = entryIn(gameDir, "Game.ini");
    if (!pathExists(path))
        return ini;
    try {
        const IniDocument doc = IniDocument::parse(readWhole(path, MaxIniSize));
        ini.present = true;
        ini.title = doc.readString("Game", "Title");
        ini.library = doc.readString("Game", "Library");
    } catch (const QuarloError& e) {
        notes.push_back(e.text());
    }
    return ini;
}

// Which generation's files to read (see the header); nothing when Data holds neither's.
std::optional<GameVariant> chooseVariant(const fs::path& gameDir, const fs::path& dataDir, const GameIni& ini)
{
    std::array<int, 2> present{};
    for (const GameVariant v : {GameVariant::Xp, GameVariant::Vx}) {
        for (const std::string_view name : DataFiles)
            present[static_cast<size_t>(v)] += pathExists(entryIn(dataDir, std::string(name) + extension(v)));
    }
    const int xp = present[static_cast<size_t>(GameVariant::Xp)];
    const int vx = present[static_cast<size_t>(GameVariant::Vx)];
    if (xp == 0 && vx == 0)
        return std::nullopt;
    if (xp == 0 || vx == 0)
        return vx > 0 ? GameVariant::Vx : GameVariant::Xp;

    // Both: the player the game starts (RGSS1 is XP's, RGSS2 VX's), else the editor's project.
    const std::string library = foldAscii(ini.library);
    if (library.starts_with("rgss1"))
        return GameVariant::Xp;
    if (library.starts_with("rgss2"))
        return GameVariant::Vx;
    const bool rxproj = pathExists(entryIn(gameDir, "Game.rxproj"));
    const bool rvproj = pathExists(entryIn(gameDir, "Game.rvproj"));
    if (rxproj != rvproj)
        return rxproj ? GameVariant::Xp : GameVariant::Vx;
    return xp > vx ? GameVariant::Xp : GameVariant::Vx;
}

// An archive the game's data may be packed into, when the folder has one.
std::optional<fs::path> packedArchive(const fs::path& gameDir)
{
    for (const std::string_view name : {"Game.rgssad", "Game.rgss2a", "Game.rgss3a"}) {
        const fs::path path = entryIn(gameDir, name);
        if (pathExists(path))
            return path;
    }
    return std::nullopt;
}

Message packedHint(const fs::path& archive)
{
    return Message(msg::DataPacked, {archive.string()});
}

// What a settings line gives back as its value: it ends at a line break and loses bytes up to
// 0x20 at both ends. A line break inside becomes one space.
std::string lineValue(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    bool inBreak = false;
    for (const char c : name) {
        const bool lineBreak = c == '\r' || c == '\n';
        if (lineBreak && !inBreak)
            out += ' ';
        if (!lineBreak)
            out += c;
        inBreak = lineBreak;
    }
    return std::string(trimText(out));
}

// A name in a note: control bytes written as escapes, so the note stays on one line.
std::string shown(std::string_view name)
{
    std::string out = "\"";
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (b < 0x20 || b == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string idList(const std::vector<int64_t>& ids, size_t shown = 10)
{
    std::string out;
    for (size_t i = 0; i < ids.size() && i < shown; ++i)
        out += (i ? ", " : "") + std::to_string(ids[i]);
    if (ids.size() > shown)
        out += ", ...";
    return out;
}

class SettingsText {
public:
    void line(std::string_view line = {})
    {
        text_ += line;
        text_ += "\r\n";
    }

    // id=name lines for a section, and notes on the names a line cannot carry as they are.
    void nameSection(std::string_view section, const std::vector<Entry>& entries, std::vector<Message>& notes)
    {
        const std::string tag = "[" + std::string(section) + "]";
        line(tag);
        std::vector<int64_t> cleanedLater;
        std::vector<int64_t> notUtf8;
        size_t detailed = 0;
        for (const Entry& e : entries) {
            const std::string value = lineValue(e.name);
            if (value != e.name) {
                if (detailed < NotesPerSection) {
                    ++detailed;
                    notes.push_back(value.empty()
                                        ? Message(msg::NoteNameLeftOut, {tag, std::to_string(e.id), shown(e.name)})
                                        : Message(msg::NoteNameCleaned, {tag, std::to_string(e.id), shown(e.name), shown(value)}));
                } else {
                    cleanedLater.push_back(e.id);
                }
            }
            if (!isUtf8(value))
                notUtf8.push_back(e.id);
            if (value.empty())
                continue;
            text_ += std::to_string(e.id);
            text_ += '=';
            text_ += value;
            text_ += "\r\n";
        }
        if (!cleanedLater.empty())
            notes.push_back(Message(msg::NoteMoreCleaned, {tag, std::to_string(cleanedLater.size()), idList(cleanedLater)}));
        if (!notUtf8.empty())
            notes.push_back(notUtf8.size() == 1 ? Message(msg::NoteOneNotUtf8, {tag, idList(notUtf8)})
                                                : Message(msg::NoteNotUtf8, {tag, std::to_string(notUtf8.size()), idList(notUtf8)}));
        line();
    }

    std::string take()
    {
        // A byte order mark tells Windows editors the names are UTF-8; the reader skips it.
        const bool ascii = std::all_of(text_.begin(), text_.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (!ascii && isUtf8(text_))
            text_.insert(0, "\xEF\xBB\xBF");
        return std::move(text_);
    }

private:
    std::string text_;
};

constexpr std::array<std::string_view, 4> ArmorSlotKeys = {"Shield", "Helmet", "Armor", "Accessory"};

// The four armor slot filters: the ids of each @kind, padded and joined the settings' way.
std::array<std::string, 4> armorFilters(const std::vector<Entry>& armors, std::vector<Message>& notes)
{
    std::array<std::string, 4> filters;
    std::vector<int64_t> noSlot;
    for (const Entry& a : armors) {
        if (!a.kind || *a.kind < 0 || *a.kind > 3) {
            noSlot.push_back(a.id);
            continue;
        }
        std::string& f = filters[static_cast<size_t>(*a.kind)];
        if (!f.empty())
            f += ';';
        f += padId(std::to_string(a.id));
    }
    if (!noSlot.empty())
        notes.push_back(Message(noSlot.size() == 1 ? msg::NoteOneArmorNoSlot : msg::NoteArmorsNoSlot, {idList(noSlot)}));

    // A filter is searched as text: a four-digit id such as 1234 also holds 123 and 234.
    std::vector<std::string> idTexts;
    idTexts.reserve(armors.size());
    for (const Entry& a : armors)
        idTexts.push_back(std::to_string(a.id));
    const std::vector<std::string_view> ids(idTexts.begin(), idTexts.end());
    for (size_t k = 0; k < filters.size(); ++k) {
        const std::vector<bool> allowed = filterAllowsEach(filters[k], ids);
        std::vector<int64_t> extra;
        for (size_t i = 0; i < armors.size(); ++i) {
            if (allowed[i] && armors[i].kind != static_cast<int64_t>(k))
                extra.push_back(armors[i].id);
        }
        if (!extra.empty())
            notes.push_back(Message(msg::NoteFilterAllowsMore,
                                    {std::string(ArmorSlotKeys[k]), idList(extra), std::to_string(extra.size())}));
    }
    return filters;
}

void noteWithoutName(std::string_view section, const std::vector<int64_t>& ids, std::vector<Message>& notes)
{
    if (!ids.empty())
        notes.push_back(Message(ids.size() == 1 ? msg::NoteOneWithoutName : msg::NoteWithoutName, {std::string(section), idList(ids)}));
}

GameFolderNames readGameFolder(const fs::path& gameDir)
{
    GameFolderNames result;
    std::error_code ec;
    const fs::file_status status = fs::status(gameDir, ec);
    if (ec || !fs::exists(status))
        throw QuarloError(ErrorKind::FileAccess, Message(msg::CannotReadGameFolder,
                                                         {gameDir.string(), ec ? ec.message() : std::string(std::strerror(ENOENT))}));
    if (!fs::is_directory(status))
        throw QuarloError(ErrorKind::BadSettings, Message(msg::GameFolderNotAFolder, {gameDir.string()}));

    std::vector<Message>& notes = result.noteMessages;
    const GameIni ini = readGameIni(gameDir, notes);
    const fs::path dataDir = entryIn(gameDir, "Data");
    const std::optional<fs::path> archive = packedArchive(gameDir);
    std::optional<GameVariant> chosen = chooseVariant(gameDir, dataDir, ini);
    if (!chosen && !archive)
        throw QuarloError(ErrorKind::BadSettings,
                          Message(msg::NoGameData, {entryIn(dataDir, "System.rxdata").string(), entryIn(dataDir, "System.rvdata").string()}));
    // A packed game: the files its archive stands for are the ones named missing.
    if (!chosen)
        chosen = equalsIgnoringAsciiCase(archive->extension().string(), ".rgssad") ? GameVariant::Xp : GameVariant::Vx;
    const GameVariant variant = *chosen;
    result.variant = variant;

    // One file at a time, each let go before the next, as a walk keeps a node for every value;
    // all of them are read and checked before the caller writes anything.
    const auto open = [&](size_t i) {
        const fs::path path = entryIn(dataDir, std::string(DataFiles[i]) + extension(variant));
        try {
            return std::make_unique<DataFile>(path);
        } catch (const QuarloError& e) {
            throw QuarloError(e.kind(), archive && !pathExists(path) ? e.text() + packedHint(*archive) : e.text());
        }
    };
    const SystemData system = readSystem(*open(0), notes);
    std::array<std::vector<int64_t>, DataFiles.size()> withoutName;
    const std::vector<Entry> items = readTable(*open(1), "RPG::Item", false, withoutName[1]);
    const std::vector<Entry> weapons = readTable(*open(2), "RPG::Weapon", false, withoutName[2]);
    const std::vector<Entry> armors = readTable(*open(3), "RPG::Armor", true, withoutName[3]);
    const std::vector<Entry> skills = readTable(*open(4), "RPG::Skill", false, withoutName[4]);
    // Actors and Classes name nothing the settings hold; they are read so that a broken set of
    // files is refused as a whole.
    readTable(*open(5), "RPG::Actor", false, withoutName[5]);
    readTable(*open(6), "RPG::Class", false, withoutName[6]);
    noteWithoutName("Items", withoutName[1], notes);
    noteWithoutName("Weapons", withoutName[2], notes);
    noteWithoutName("Armors", withoutName[3], notes);
    noteWithoutName("Skills", withoutName[4], notes);

    // The title: System's when it has one, else Game.ini's (what XP's window shows).
    const std::string rawTitle = system.title && !lineValue(*system.title).empty() ? *system.title : ini.title;
    const std::string title = lineValue(rawTitle);
    if (title.empty())
        notes.push_back(Message(system.title ? (ini.present ? msg::NoteTitleEmptyIniNone : msg::NoteTitleEmptyNoIni)
                                             : (ini.present ? msg::NoteNoTitleIniNone : msg::NoteNoTitleNoIni)));
    else if (title != rawTitle)
        notes.push_back(Message(msg::NoteTitleCleaned, {shown(rawTitle), shown(title)}));
    if (!isUtf8(title))
        notes.push_back(Message(msg::NoteTitleNotUtf8));
    result.title = title;

    SettingsText text;
    text.line(std::string("; Names from the ") + (variant == GameVariant::Xp ? "RPGXP" : "RPGVX") +
              " game's own data, made by Quarlo");
    text.line("[Game]");
    text.line("Name=" + title);
    text.line();
    text.line("[Player]");
    text.line("Weapon=???");
    const std::array<std::string, 4> filters = armorFilters(armors, notes);
    for (size_t k = 0; k < filters.size(); ++k)
        text.line(std::string(ArmorSlotKeys[k]) + "=" + filters[k]);
    text.line("Skill=???");
    text.line();
    // Nothing in these files tells which items the game's events hand out.
    text.line("[Event]");
    text.line("Armors=");
    text.line("Weapons=");
    text.line("Items=");
    text.line();
    text.nameSection("Armors", armors, notes);
    text.nameSection("Weapons", weapons, notes);
    text.nameSection("Items", items, notes);
    text.nameSection("Skills", skills, notes);
    text.nameSection("Switches", system.switches, notes);
    text.nameSection("Variables", system.variables, notes);
    result.settingsText = text.take();
    for (const Message& note : result.noteMessages)
        result.notes.push_back(note.text());
    return result;
}

} // namespace

Result<GameFolderNames> readGameFolderNames(const fs::path& gameDir)
{
    try {
        return readGameFolder(gameDir);
    } catch (const std::exception& e) {
        return errorOf(e);
    }
}

Status writeSettingsFile(const fs::path& path, std::string_view text)
{
    return writeFileAtomically(
        path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

} // namespace quarlo
