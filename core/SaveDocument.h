#pragma once

#include "SaveImage.h"
#include "SaveIndex.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarlo {

class SaveDocument;

// Positions that the page on display keeps outside the slots it shares with everyone
// (the inventory rows and PosInventoryEnd, or PosSkillsEnd). ShiftIndex calls the active
// page's hook before it moves the slots, with the slots still as they were.
class PageShiftHook {
public:
    virtual ~PageShiftHook() = default;
    virtual void shiftPagePositions(SaveDocument& doc, int32_t editPos, int32_t delta) = 0;
};

struct PairPositions {
    int32_t keyPos = 0;
    int32_t valuePos = 0;
};

// Moves the positions of inventory rows after an edit changed the image length by delta.
// refRow < 0: every row moves (the edit lay before the whole hash). Otherwise only rows whose
// key and value both lie behind the reference row's move; rows may be sorted, so this goes by
// position, never by row order.
template <typename Row>
void ShiftInventoryRows(std::span<Row> rows, int refRow, int32_t delta)
{
    if (delta == 0 || refRow >= static_cast<int>(rows.size()))
        return;
    if (refRow < 0) {
        for (Row& row : rows) {
            row.keyPos += delta;
            row.valuePos += delta;
        }
        return;
    }
    const int32_t refKey = rows[static_cast<size_t>(refRow)].keyPos;
    const int32_t refValue = rows[static_cast<size_t>(refRow)].valuePos;
    for (Row& row : rows) {
        if (row.keyPos > refKey && row.valuePos > refValue) {
            row.keyPos += delta;
            row.valuePos += delta;
        }
    }
}

// The open save: its byte image, the index of the fields Quarlo edits, the generation and the
// codec operations on them. Codec operations catch their own errors: the save is closed and
// the error handler told (the shell shows the message), and the failure value is returned.
class SaveDocument {
public:
    // message, and whether the save was closed because of it
    using ErrorHandler = std::function<void(const std::string& message, bool closed)>;

    SaveDocument();

    // Reads and checks the file, decides the generation and builds the index. Returns the
    // error message, or an empty string when the save is open. Nothing stays open on failure.
    std::string Open(const std::filesystem::path& path);
    // Engine part of closing: the image is emptied and Loaded cleared; the index is kept.
    void Close();

    bool Loaded() const { return loaded_; }
    GameVariant Variant() const { return variant_; }
    void SetVariant(GameVariant v) { variant_ = v; }

    SaveImage& Image() { return image_; }
    const SaveImage& Image() const { return image_; }
    SaveIndex& Index() { return index_; }
    const SaveIndex& Index() const { return index_; }
    int32_t& Slot(int slot) { return index_.at(static_cast<size_t>(slot)); }
    int32_t Slot(int slot) const { return index_.at(static_cast<size_t>(slot)); }
    const std::array<std::string, 10>& StatCaptions() const { return statCaptions_; }

    void SetErrorHandler(ErrorHandler handler) { errorHandler_ = std::move(handler); }
    void SetPageHook(PageShiftHook* hook) { pageHook_ = hook; }
    PageShiftHook* PageHook() const { return pageHook_; }

    // Codec operations.
    int32_t FindPattern(std::string_view pattern, int32_t start);
    // FindPattern for several patterns at once, in one pass when they share a first byte that
    // is not a letter; the results are what separate calls would give.
    std::vector<int32_t> FindPatterns(std::span<const std::string_view> patterns, int32_t start);
    int64_t ReadFixnum(int32_t pos);
    static int FixnumLength(int64_t value);
    // For walks over arrays and hashes of Fixnums: steps over the type byte at the cursor and
    // gives the body's position, or nothing when no whole Fixnum stands there.
    std::optional<int32_t> StepToFixnumBody();
    int32_t WriteFixnum(int64_t value, int32_t pos, bool insert);
    std::string ReadString(int32_t pos);
    bool ReadFlag(int32_t pos);
    bool WriteFlag(int32_t pos, bool value);
    std::optional<PairPositions> InsertHashPair(int64_t key, int64_t value);
    void ShiftIndex(int32_t editPos, int32_t delta);

    // Reports an error by the codec's convention: close, then tell the handler.
    void CloseOnError(const std::string& message);

    static constexpr int32_t MinimumSize = 8193;
    static constexpr int64_t MaximumSize = int64_t{1} << 30;
    static constexpr int64_t MaximumFixnum = 0x7FFFFFFF;

private:
    void BuildIndex();
    int32_t Search(std::string_view pattern, int32_t start);
    int64_t ReadFixnumUnchecked(int32_t pos);
    bool FlagPositionValid(int32_t pos) const;
    // Position behind the whole Fixnum body at pos, or -1 when the body runs past the end.
    int32_t FixnumBodyEnd(int32_t pos) const;
    void ReportFlagError(const std::string& message);

    SaveImage image_;
    SaveIndex index_{};
    GameVariant variant_ = GameVariant::Xp;
    bool loaded_ = false;
    std::array<std::string, 10> statCaptions_;
    ErrorHandler errorHandler_;
    PageShiftHook* pageHook_ = nullptr;
};

// A file name's extension in lower case, with its dot (".rxdata"); empty when it has none.
std::string LowerExtension(const std::filesystem::path& path);

// The generation a file name suggests; any other extension keeps the previous one.
GameVariant ExtensionVariant(const std::filesystem::path& path, GameVariant previous);

// ASCII case folding: the comparison FindPattern uses.
constexpr uint8_t FoldAscii(uint8_t b)
{
    return (b >= 'A' && b <= 'Z') ? static_cast<uint8_t>(b + ('a' - 'A')) : b;
}
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

} // namespace quarlo
