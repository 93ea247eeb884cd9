/*
 * Turns settings text into name tables and filters, and reports why a file could not be used.
 * loadStartupSettings chooses between the given path and the built-in defaults, loadSettings
 * fetches the text, and parseSettings builds a fresh Settings from it. Trouble with a file comes
 * back as a Status, while trouble with the built-in text is thrown.
 */
#include "Settings.h"

#include "IniDocument.h"
#include "PackedResources.h"
#include "QuarloError.h"
#include "TextBytes.h"

#include <system_error>

namespace quarlo {

Settings parseSettings(std::string_view text)
{
    const IniDocument ini = IniDocument::parse(text);
    Settings s;

    const std::string game = ini.readString("Game", "Name");
    // Without a name the title keeps its default, "Quarlo"; "Name=Foo" makes it "Quarlo - Foo".
    if (!game.empty())
        s.TitleBase = "Quarlo - " + game;

    // Must stay in the order of SlotIndex, since k picks both the key and the filter.
    static constexpr std::array<std::string_view, SlotCount> slotKeys = {
        "Weapon", "Shield", "Helmet", "Armor", "Accessory"};
    for (size_t k = 0; k < SlotCount; ++k)
        s.SlotFilters[k] = ini.readString("Player", slotKeys[k]);
    s.SkillFilter = ini.readString("Player", "Skill");

    static constexpr std::array<std::string_view, KindCount> kinds = {"Armors", "Weapons", "Items"};
    // Must match kinds and KindIndex in order. Each word in kinds serves twice: "Items" is a
    // section of names and also a key in [Event].
    NameTable* const kindTables[KindCount] = {&s.ArmorNames, &s.WeaponNames, &s.ItemNames};
    for (size_t k = 0; k < KindCount; ++k) {
        *kindTables[k] = NameTable(ini.readSection(kinds[k]));
        s.EventItems[k] = ini.readString("Event", kinds[k]);
    }
    s.SkillNames = NameTable(ini.readSection("Skills"));
    s.SwitchNames = NameTable(ini.readSection("Switches"));
    s.VariableNames = NameTable(ini.readSection("Variables"));
    return s;
}

std::string defaultSettingsText()
{
    std::vector<uint8_t> bytes;
    // Also false when the inflated text is shorter than its packed bytes; a damaged stream throws
    // from inside the call.
    if (!loadPackedResource(ResDefaultSettings, bytes))
        throw QuarloError(ErrorKind::Internal, msg::InitializationError);
    return std::string(bytes.begin(), bytes.end());
}

namespace {

Message readFailure(const std::filesystem::path& path, const MessageArg& reason)
{
    return Message(msg::CannotReadSettings, {path.string(), reason});
}

// Reads the whole file, or returns the reason it could not.
Result<std::string> readSettingsFile(const std::filesystem::path& path)
{
    Result<std::string> text = readWholeFile(path, MaxSettingsFileSize);
    if (text.ok())
        return text;
    // An oversized file gets its own message, but both failures become BadSettings, so callers see
    // one kind for either.
    if (text.kind() == ErrorKind::FileSize)
        return Error{ErrorKind::BadSettings, Message(msg::SettingsTooLarge, {path.string(), text.error().text()})};
    return Error{ErrorKind::BadSettings, readFailure(path, text.error().text())};
}

} // namespace

Status loadSettings(const std::filesystem::path& path, Settings& settings)
{
    std::string text;
    if (path.empty()) {
        text = defaultSettingsText();
    } else {
        Result<std::string> read = readSettingsFile(path);
        if (!read)
            return read.error();
        text = std::move(*read);
    }
    // Built apart and moved in whole, so a failure above leaves the old tables in place.
    settings = parseSettings(text);
    return {};
}

Status loadStartupSettings(const std::filesystem::path& path, Settings& settings)
{
    if (!path.empty()) {
        std::error_code ec;
        const bool exists = std::filesystem::exists(path, ec);
        // A check that failed is not the same as a missing file: falling through to the defaults
        // here would hide the user's own settings without a message.
        if (ec)
            return Error{ErrorKind::BadSettings, readFailure(path, ec.message())};
        if (!exists)
            return loadSettings({}, settings);
    }
    return loadSettings(path, settings);
}

std::string displayText(std::string_view raw)
{
    // Plain ASCII passes this test too, so only text with invalid byte sequences is converted.
    if (isUtf8(raw))
        return std::string(raw);

    // Windows-1252 0x80..0x9F; the five unassigned bytes map to the C1 controls, as Windows does.
    static constexpr char16_t cp1252High[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string out;
    // Two bytes per character is an estimate; table entries such as U+20AC take three, and the
    // string then grows.
    out.reserve(raw.size() * 2);
    for (const char ch : raw) {
        const auto b = static_cast<unsigned char>(ch);
        // Outside 0x80..0x9F a byte is its own code point: 0xE9 becomes U+00E9, while 0x80 takes
        // table entry 0, U+20AC.
        appendUtf8(out, (b >= 0x80 && b < 0xA0) ? cp1252High[b - 0x80] : b);
    }
    return out;
}

} // namespace quarlo
