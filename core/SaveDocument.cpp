#include "SaveDocument.h"

#include "QuarloError.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace quarlo {

namespace {

constexpr uint8_t TypeFixnum = 0x69; // 'i'

// The Fixnum body bytes the writer uses for a value of 0 or more: a length byte, then the bytes.
std::vector<uint8_t> EncodeFixnumBody(int64_t value)
{
    const int n = SaveDocument::FixnumLength(value);
    std::vector<uint8_t> body;
    body.reserve(static_cast<size_t>(n) + 1);
    body.push_back(static_cast<uint8_t>(n));
    for (int i = 0; i < n; ++i)
        body.push_back(static_cast<uint8_t>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF));
    return body;
}

std::string SystemReason(int error)
{
    std::string reason = std::strerror(error);
    return reason.empty() ? std::string("unknown error") : reason;
}

// Reads the whole file; on failure returns the message naming the file and the reason.
std::string ReadWholeFile(const std::filesystem::path& path, ImageBytes& out)
{
    const std::string name = path.string();
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec)
        return "Cannot open \"" + name + "\": " + ec.message() + ". ";
    if (std::filesystem::is_directory(status))
        return "Cannot open \"" + name + "\": it is a folder. ";
    if (!std::filesystem::is_regular_file(status))
        return "Cannot open \"" + name + "\": not a regular file. ";
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return "Cannot open \"" + name + "\": " + ec.message() + ". ";
    if (size > static_cast<uintmax_t>(SaveDocument::MaximumSize))
        return msg::IncorrectFileSize;

    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (!file)
        return "Cannot open \"" + name + "\": " + SystemReason(errno) + ". ";
    // room for the edits to come, so the first one that grows the image does not copy it
    out.reserve(static_cast<size_t>(size) + 64 * 1024);
    out.resize(static_cast<size_t>(size));
    const size_t got = out.empty() ? 0 : std::fread(out.data(), 1, out.size(), file);
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    // The file may have changed size since it was measured; trust what was read.
    if (!failed && got == out.size()) {
        char extra;
        if (std::fread(&extra, 1, 1, file) == 1) {
            std::fclose(file);
            return "Cannot read \"" + name + "\": the file changed while it was read. ";
        }
    }
    std::fclose(file);
    if (failed)
        return "Cannot read \"" + name + "\": " + SystemReason(error) + ". ";
    out.resize(got);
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

std::string SaveDocument::Open(const std::filesystem::path& path)
{
    if (loaded_)
        Close();
    image_.clear();

    ImageBytes bytes;
    try {
        if (std::string error = ReadWholeFile(path, bytes); !error.empty())
            return error;
    } catch (const std::exception& e) {
        return ErrorMessage(e);
    }
    if (bytes.empty())
        return msg::FileEmpty;
    if (bytes.size() < static_cast<size_t>(MinimumSize))
        return msg::IncorrectFileSize;

    variant_ = ExtensionVariant(path, variant_);

    // Marshal 4.8, an array whose first element is an array whose first element is a string.
    if (bytes[0] != 0x04 || bytes[1] != 0x08 || bytes[2] != '[' || bytes[4] != '[' || bytes[6] != '"')
        return msg::IncorrectData;

    image_.assign(std::move(bytes));
    loaded_ = true;
    try {
        BuildIndex();
    } catch (const std::exception& e) {
        Close();
        return ErrorMessage(e);
    }
    return {};
}

void SaveDocument::Close()
{
    image_.clear();
    loaded_ = false;
}

void SaveDocument::CloseOnError(const std::string& message)
{
    Close();
    if (errorHandler_)
        errorHandler_(message, true);
}

int32_t SaveDocument::Search(std::string_view pattern, int32_t start)
{
    const int32_t pos = FindPattern(pattern, start);
    if (pos == 0)
        throw QuarloError(msg::CannotFindString);
    return pos;
}

void SaveDocument::BuildIndex()
{
    const int32_t system = Search("Game_System", 0);
    index_[PosSaveCount] = Search("@save_counti", system);
    index_[PosSaveDisabled] = Search("@save_disabled", system);
    index_[PosMenuDisabled] = Search("@menu_disabled", system);
    index_[PosEncounterDisabled] = Search("@encounter_disabled", system);

    const int32_t switches = Search("Game_Switches", 0);
    const int32_t party = Search("Game_Party", 0);
    const int32_t actors = Search("Game_Actors", 0);

    index_[PosSwitches] = Search("@data[", switches);
    index_[PosGold] = Search("@goldi", party);
    index_[PosArmors] = Search("@armors{", party);
    index_[PosWeapons] = Search("@weapons{", party);
    index_[PosItems] = Search("@items{", party);
    index_[PosActorName] = Search("@name\"", actors);
    index_[PosCharacterName] = Search("@character_name\"", actors);
    for (int e = 0; e < EquipCount; ++e)
        index_[static_cast<size_t>(PosEquip + e)] = Search(EquipPatterns[static_cast<size_t>(e)], actors);

    // an Xp save has none of several Vx names: look for all of them in one pass
    std::array<std::string_view, StatCount> vxPatterns;
    for (int r = 0; r < StatCount; ++r)
        vxPatterns[static_cast<size_t>(r)] = StatFields[static_cast<size_t>(r)].vxPattern;
    const std::vector<int32_t> vxFound = FindPatterns(vxPatterns, actors);

    bool lastWasVx = false;
    for (int r = 0; r < StatCount; ++r) {
        const StatField& field = StatFields[static_cast<size_t>(r)];
        const auto slot = static_cast<size_t>(PosStats + r);
        if (const int32_t vx = vxFound[static_cast<size_t>(r)]) {
            index_[slot] = vx;
            statCaptions_[static_cast<size_t>(r)] = std::string(field.vxCaption);
            lastWasVx = true;
        } else {
            index_[slot] = Search(field.xpPattern, actors);
            statCaptions_[static_cast<size_t>(r)] = std::string(field.xpCaption);
            lastWasVx = false;
        }
    }
    variant_ = lastWasVx ? GameVariant::Vx : GameVariant::Xp;

    index_[PosSkills] = Search("@skills[", actors);
    index_[PosExpList] = Search("@exp_list[", actors);
}

int32_t SaveDocument::FindPattern(std::string_view pattern, int32_t start)
{
    if (!loaded_ || pattern.empty())
        return 0;
    try {
        std::vector<uint8_t> folded(pattern.size());
        for (size_t i = 0; i < pattern.size(); ++i)
            folded[i] = FoldAscii(static_cast<uint8_t>(pattern[i]));

        const std::span<const uint8_t> bytes = image_.bytes();
        const size_t m = folded.size();
        const size_t size = bytes.size();
        const size_t from = static_cast<size_t>(std::max(start, 0));
        // a window holding 0x00 never matches, so neither does a pattern holding one
        const bool hasNul = std::find(folded.begin(), folded.end(), uint8_t{0}) != folded.end();
        if (!hasNul && from <= size && m <= size) {
            const uint8_t first = folded[0];
            const bool letter = first >= 'a' && first <= 'z';
            const uint8_t* data = bytes.data();
            const size_t last = size - m; // the last place a whole window fits
            size_t i = from;
            while (i <= last) {
                if (!letter) {
                    // most patterns start with '@': let memchr skip to the candidates
                    const void* hit = std::memchr(data + i, first, last - i + 1);
                    if (!hit)
                        break;
                    i = static_cast<size_t>(static_cast<const uint8_t*>(hit) - data);
                } else if (FoldAscii(data[i]) != first) {
                    ++i;
                    continue;
                }
                size_t k = 1;
                while (k < m && FoldAscii(data[i + k]) == folded[k])
                    ++k;
                if (k == m) {
                    image_.setCursor(static_cast<int32_t>(i + m));
                    return static_cast<int32_t>(i + m);
                }
                ++i;
            }
        }
        image_.setCursor(image_.size());
        return 0;
    } catch (const std::exception& e) {
        CloseOnError(ErrorMessage(e));
        return 0;
    }
}

std::vector<int32_t> SaveDocument::FindPatterns(std::span<const std::string_view> patterns, int32_t start)
{
    std::vector<int32_t> found(patterns.size(), 0);
    if (!loaded_ || patterns.empty())
        return found;
    const uint8_t first = patterns[0].empty() ? 0 : FoldAscii(static_cast<uint8_t>(patterns[0][0]));
    const bool shared = first != 0 && !(first >= 'a' && first <= 'z') &&
                        std::all_of(patterns.begin(), patterns.end(), [&](std::string_view p) {
                            return p.size() >= 2 && FoldAscii(static_cast<uint8_t>(p[0])) == first &&
                                   p.find('\0') == std::string_view::npos;
                        });
    if (!shared) {
        for (size_t k = 0; k < patterns.size(); ++k)
            found[k] = FindPattern(patterns[k], start);
        return found;
    }
    const std::span<const uint8_t> bytes = image_.bytes();
    const uint8_t* data = bytes.data();
    const size_t size = bytes.size();
    size_t open = patterns.size();
    size_t i = static_cast<size_t>(std::max(start, 0));
    while (open > 0 && i < size) {
        const void* hit = std::memchr(data + i, first, size - i);
        if (!hit)
            break;
        i = static_cast<size_t>(static_cast<const uint8_t*>(hit) - data);
        for (size_t k = 0; k < patterns.size(); ++k) {
            const std::string_view p = patterns[k];
            if (found[k] != 0 || i + p.size() > size)
                continue;
            size_t j = 1;
            while (j < p.size() && FoldAscii(data[i + j]) == FoldAscii(static_cast<uint8_t>(p[j])))
                ++j;
            if (j == p.size()) {
                found[k] = static_cast<int32_t>(i + p.size());
                --open;
            }
        }
        ++i;
    }
    image_.setCursor(image_.size());
    return found;
}

// Decodes the Fixnum body at pos, leaving the cursor behind it. Returns the signed value the
// format means; negative forms are consumed whole so that a walk keeps its place.
int64_t SaveDocument::ReadFixnumUnchecked(int32_t pos)
{
    image_.setCursor(pos);
    const int first = image_.readByte();
    if (first < 0)
        return 0;
    const auto c = static_cast<int8_t>(first);
    if (c == 0)
        return 0;
    if (c >= 5)
        return c - 5;
    if (c <= -5)
        return c + 5;
    const int n = c > 0 ? c : -c;
    uint64_t value = 0;
    for (int i = 0; i < n; ++i) {
        const int b = image_.readByte();
        if (b < 0)
            break; // missing high bytes count as 0
        value |= static_cast<uint64_t>(b) << (8 * i);
    }
    if (c > 0)
        return static_cast<int64_t>(value);
    // negative form: the missing high bytes are ones
    const uint64_t fill = n >= 8 ? 0 : (~uint64_t{0} << (8 * n));
    return static_cast<int64_t>(value | fill);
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
        CloseOnError(ErrorMessage(e));
        return -1;
    }
}

int32_t SaveDocument::FixnumBodyEnd(int32_t pos) const
{
    if (pos < 0 || pos >= image_.size())
        return -1;
    const auto c = static_cast<int8_t>(image_.bytes()[static_cast<size_t>(pos)]);
    const int n = (c >= 1 && c <= 4) ? c : (c >= -4 && c <= -1) ? -c : 0;
    const int64_t end = static_cast<int64_t>(pos) + 1 + n;
    return end <= image_.size() ? static_cast<int32_t>(end) : -1;
}

std::optional<int32_t> SaveDocument::StepToFixnumBody()
{
    if (image_.readByte() != TypeFixnum)
        return std::nullopt;
    const int32_t body = image_.cursor();
    if (FixnumBodyEnd(body) < 0)
        return std::nullopt;
    return body;
}

int SaveDocument::FixnumLength(int64_t value)
{
    if (value <= 0)
        return 0;
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFFFF)
        return 3;
    return 4;
}

int32_t SaveDocument::WriteFixnum(int64_t value, int32_t pos, bool insert)
{
    if (value < 0 || value > MaximumFixnum || pos < 0 || pos > image_.size() - 1)
        return 0;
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
        image_.splice(pos, replaced, bytes);
        return delta;
    } catch (const std::exception& e) {
        CloseOnError(ErrorMessage(e));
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
        CloseOnError(ErrorMessage(e));
        return {};
    }
}

bool SaveDocument::FlagPositionValid(int32_t pos) const
{
    return pos >= 0 && pos <= image_.size();
}

void SaveDocument::ReportFlagError(const std::string& message)
{
    const bool internal = EqualsIgnoringAsciiCase(message, msg::InternalError);
    if (internal)
        Close();
    if (errorHandler_)
        errorHandler_(message, internal);
}

bool SaveDocument::ReadFlag(int32_t pos)
{
    try {
        if (!FlagPositionValid(pos))
            throw QuarloError(msg::InternalError);
        image_.setCursor(pos);
        const int b = image_.readByte();
        if (b < 0)
            throw QuarloError(msg::DataReadError);
        return b == 'T';
    } catch (const std::exception& e) {
        ReportFlagError(ErrorMessage(e));
        return false;
    }
}

bool SaveDocument::WriteFlag(int32_t pos, bool value)
{
    try {
        if (!FlagPositionValid(pos))
            throw QuarloError(msg::InternalError);
        // writing at the very end would grow the image; a flag never changes its length
        if (pos >= image_.size())
            throw QuarloError(msg::DataWriteError);
        image_.setCursor(pos);
        const uint8_t b = value ? 'T' : 'F';
        image_.write(std::span<const uint8_t>(&b, 1));
        return true;
    } catch (const std::exception& e) {
        ReportFlagError(ErrorMessage(e));
        return false;
    }
}

std::optional<PairPositions> SaveDocument::InsertHashPair(int64_t key, int64_t value)
{
    const int32_t end = index_[PosInventoryEnd];
    if (end <= 0 || end >= image_.size() || key < 0 || value < 0 || key > MaximumFixnum ||
        value > MaximumFixnum)
        return std::nullopt;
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
        image_.splice(end, 0, pair);
        index_[PosInventoryEnd] = end + static_cast<int32_t>(pair.size());
        return positions;
    } catch (const std::exception& e) {
        CloseOnError(ErrorMessage(e));
        return std::nullopt;
    }
}

void SaveDocument::ShiftIndex(int32_t editPos, int32_t delta)
{
    // an edit whose error closed the save has nothing left to shift
    if (!loaded_)
        return;
    try {
        if (editPos >= image_.size())
            throw QuarloError(msg::InternalError);
        if (delta == 0)
            return;
        if (pageHook_)
            pageHook_->shiftPagePositions(*this, editPos, delta);
        for (int slot = 0; slot < SearchedSlotCount; ++slot) {
            int32_t& value = index_[static_cast<size_t>(slot)];
            if (editPos < value)
                value += delta;
        }
    } catch (const std::exception& e) {
        CloseOnError(ErrorMessage(e));
    }
}

} // namespace quarlo
