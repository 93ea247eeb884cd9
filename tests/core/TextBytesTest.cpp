/*
 * Checks the byte-level text helpers: ASCII case folding and comparison, UTF-8 encoding and
 * validation, and reading a whole file under a size limit. Most tests walk a table of inputs
 * chosen at the edges of a range, where an off-by-one would show. The encoder and the validator
 * are also tied together, as what appendUtf8 produces must pass isUtf8. The file test works on
 * real files in a temporary folder that it creates and removes.
 */
#include "TextBytes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace quarlo {
namespace {

namespace fs = std::filesystem;

TEST(TextBytes, FoldAsciiTouchesOnlyAsciiCapitals)
{
    const struct {
        const char* text;
        const char* folded;
    } cases[] = {
        {"", ""},
        {"AZ az @[`{", "az az @[`{"},  // the neighbours of A..Z and a..z stay
        {"Game.RXDATA", "game.rxdata"},
        {"\xC3\x89T\xC3\xA9", "\xC3\x89t\xC3\xA9"}, // UTF-8 and Windows-1252 bytes unchanged
        {"\xC9", "\xC9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(foldAscii(c.text), c.folded) << c.text;
    // Evaluated at compile time, so the overload for a single byte has to remain constexpr.
    static_assert(foldAscii(uint8_t{'Q'}) == 'q' && foldAscii(uint8_t{0xC9}) == 0xC9);
}

TEST(TextBytes, equalsIgnoringAsciiCase)
{
    // The literals with \xE9 are split before the e because a hex escape takes in every hex digit
    // that follows it.
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"", "", true},
        {"Armors", "aRMORS", true},
        {"Armors", "Armor", false},
        {"\xC9p\xE9" "e", "\xE9p\xE9" "e", false}, // only ASCII letters fold
        {"[", "{", false},                         // 0x5B and 0x7B differ by 0x20 but are no letters
        {"@", "`", false},
    };
    // Both orders are tried because a comparison that ran only over its first argument would
    // accept "Armor" against "Armors" and still refuse the reverse.
    for (const auto& c : cases) {
        EXPECT_EQ(equalsIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(equalsIgnoringAsciiCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
    }
}

TEST(TextBytes, AppendUtf8AtEveryLengthBoundary)
{
    // The rows sit on both sides of each change in length: 0x7F takes one byte and 0x80 two, 0x7FF
    // two and 0x800 three. In between, 0x20AC splits into the bits 0010, 000010 and 101100, which
    // gives E2 82 AC.
    const struct {
        uint32_t cp;
        const char* bytes;
    } cases[] = {
        {0x00, "\0"}, {0x7F, "\x7F"},
        {0x80, "\xC2\x80"}, {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"}, {0x20AC, "\xE2\x82\xAC"}, {0xFFFD, "\xEF\xBF\xBD"},
        {0x10000, "\xF0\x90\x80\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        // Starting with a character shows that the bytes are appended and the existing text is
        // kept.
        std::string out = "x";
        appendUtf8(out, c.cp);
        // A C string ends at its first NUL, so the expected text for code point 0 is built with an
        // explicit length of 2.
        const std::string expected = c.cp == 0 ? std::string("x\0", 2) : "x" + std::string(c.bytes);
        EXPECT_EQ(out, expected) << std::hex << c.cp;
        EXPECT_TRUE(isUtf8(out)) << std::hex << c.cp;
    }
}

TEST(TextBytes, IsUtf8RefusesWhatIsNotWellFormed)
{
    // An overlong form spends more bytes than its code point needs: C0 AF and E0 80 AF both decode
    // to 0x2F. ED A0 80 would be the surrogate U+D800, and F4 90 80 80 would be U+110000, one past
    // the highest code point.
    const struct {
        const char* name;
        std::string bytes;
        bool valid;
    } cases[] = {
        {"empty", "", true},
        {"ASCII with a NUL", std::string("a\0b", 3), true},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
        {"highest code point", "\xF4\x8F\xBF\xBF", true},
        {"overlong two bytes", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"overlong four bytes", "\xF0\x80\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"cut sequence", "ok \xE2\x82", false},
        {"lone continuation", "\x80", false},
        {"Windows-1252", "\xC9p\xE9" "e", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isUtf8(c.bytes), c.valid) << c.name;
}

TEST(TextBytes, ReadWholeFileReadsRegularFilesWithinTheLimit)
{
    const fs::path dir = fs::temp_directory_path() / ("quarlo-textbytes-" + std::to_string(::getpid()));
    // Leftovers under the same process number have to go first, since mkfifo fails when its name
    // already exists.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto write = [&](const char* name, const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before the returned path is used.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    };
    // The limit is inclusive: 1048576 bytes are read under a limit of 1u << 20, and one byte more
    // is refused.
    const std::string mib(1u << 20, 'x');
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    const struct {
        const char* name;
        fs::path path;
        std::uintmax_t limit;
        std::optional<std::string> read; // nothing: the kind and message below
        ErrorKind kind;
        std::string message;
    } cases[] = {
        {"bytes as they are", write("a.ini", std::string("a\0\xFF\r\n", 5)), 10, std::string("a\0\xFF\r\n", 5), {}, ""},
        {"empty", write("empty", ""), 10, std::string(), {}, ""},
        {"exactly the limit", write("mib", mib), 1u << 20, mib, {}, ""},
        {"one byte over", write("over", mib + "x"), 1u << 20, std::nullopt, ErrorKind::FileSize,
         "1048577 bytes; at most 1 MiB"},
        {"missing", dir / "missing", 10, std::nullopt, ErrorKind::FileAccess, "No such file or directory"},
        {"a folder", dir, 10, std::nullopt, ErrorKind::FileAccess, "Is a directory"},
        {"a pipe, which would block", dir / "pipe", 10, std::nullopt, ErrorKind::FileAccess, "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<std::string> got = readWholeFile(c.path, c.limit);
        // An empty file holds an empty string here, not nullopt, so it counts as a successful
        // read. Rows that expect a read leave kind and message unused.
        if (c.read) {
            ASSERT_TRUE(got.ok()) << got.message();
            EXPECT_EQ(*got, *c.read);
        } else {
            ASSERT_FALSE(got.ok());
            EXPECT_EQ(got.kind(), c.kind);
            EXPECT_EQ(got.message(), c.message);
        }
    }
    fs::remove_all(dir);
}

} // namespace
} // namespace quarlo
