#include "Settings.h"

#include "IniDocument.h"
#include "PackedResources.h"
#include "QuarloError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

namespace quarlo {

Settings ParseSettings(std::string_view text)
{
    const IniDocument ini = IniDocument::parse(text);
    Settings s;

    const std::string game = ini.readString("Game", "Name");
    if (!game.empty())
        s.TitleBase = "Quarlo - " + game;

    static constexpr std::array<std::string_view, SlotCount> slotKeys = {
        "Weapon", "Shield", "Helmet", "Armor", "Accessory"};
    for (size_t k = 0; k < SlotCount; ++k)
        s.SlotFilters[k] = ini.readString("Player", slotKeys[k]);
    s.SkillFilter = ini.readString("Player", "Skill");

    static constexpr std::array<std::string_view, KindCount> kinds = {"Armors", "Weapons", "Items"};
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

std::string DefaultSettingsText()
{
    std::vector<uint8_t> bytes;
    if (!LoadPackedResource(ResDefaultSettings, bytes))
        throw QuarloError(ErrorKind::Internal, msg::InitializationError);
    return std::string(bytes.begin(), bytes.end());
}

namespace {

std::string readFailure(const std::filesystem::path& path, const std::string& reason)
{
    return "Cannot read the settings file \"" + path.string() + "\": " + reason + ". ";
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Reads the whole file, or returns the reason it could not.
bool readWholeFile(const std::filesystem::path& path, std::string& text, std::string& error)
{
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (std::filesystem::is_directory(status)) {
        error = readFailure(path, std::make_error_code(std::errc::is_a_directory).message());
        return false;
    }
    // A pipe or a device could block or never end.
    if (!ec && !std::filesystem::is_regular_file(status)) {
        error = readFailure(path, "not a regular file");
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size > MaxSettingsFileSize) {
        error = "The settings file \"" + path.string() + "\" is too large ("
            + std::to_string(size) + " bytes; at most 16 MiB). ";
        return false;
    }

    errno = 0;
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = readFailure(path, errno ? std::strerror(errno) : "cannot open");
        return false;
    }
    std::string data;
    char buffer[65536];
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
        data.append(buffer, n);
        // The size was only a hint: the file may grow, or be a device without a size.
        if (data.size() > MaxSettingsFileSize) {
            error = "The settings file \"" + path.string() + "\" is too large (at most 16 MiB). ";
            return false;
        }
        if (n < sizeof buffer)
            break;
    }
    if (std::ferror(file.get())) {
        error = readFailure(path, errno ? std::strerror(errno) : "read error");
        return false;
    }
    text = std::move(data);
    return true;
}

} // namespace

Status LoadSettings(const std::filesystem::path& path, Settings& settings)
{
    std::string text;
    if (path.empty()) {
        text = DefaultSettingsText();
    } else {
        std::string error;
        if (!readWholeFile(path, text, error))
            return Error{ErrorKind::BadSettings, std::move(error)};
    }
    // Built apart and moved in whole, so a failure above leaves the old tables in place.
    settings = ParseSettings(text);
    return {};
}

Status LoadStartupSettings(const std::filesystem::path& path, Settings& settings)
{
    if (!path.empty()) {
        std::error_code ec;
        const bool exists = std::filesystem::exists(path, ec);
        if (ec)
            return Error{ErrorKind::BadSettings, readFailure(path, ec.message())};
        if (!exists)
            return LoadSettings({}, settings);
    }
    return LoadSettings(path, settings);
}

bool IsUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        size_t len = 0;
        uint32_t cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            cp = b & 0x07;
        } else {
            return false;
        }
        if (i + len > s.size())
            return false;
        for (size_t k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // No overlong forms, no surrogates, nothing past U+10FFFF.
        if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

std::string DisplayText(std::string_view raw)
{
    if (IsUtf8(raw))
        return std::string(raw);

    // Windows-1252 0x80..0x9F; the five unassigned bytes map to the C1 controls, as Windows does.
    static constexpr char16_t cp1252High[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string out;
    out.reserve(raw.size() * 2);
    for (const char ch : raw) {
        const auto b = static_cast<unsigned char>(ch);
        const uint32_t cp = (b >= 0x80 && b < 0xA0) ? cp1252High[b - 0x80] : b;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

} // namespace quarlo
