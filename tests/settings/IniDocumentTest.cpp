/*
 * Checks how IniDocument reads text into sections and entries, with no file involved. A table of
 * small documents, each with one lookup and its expected value, covers trimming, comments, letter
 * case, repeated names, line ends and encodings through readString. A separate test covers
 * readSection, which returns a section's lines as a list and so shows entries that a lookup by key
 * would hide.
 */
#include "IniDocument.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace quarlo {
namespace {

// An empty expected value stands both for an empty entry and for one that is not found, as
// readString gives the same for the two.
struct ReadCase {
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    std::string expected;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

// Text as UTF-16 bytes with the byte order mark in front.
std::string utf16(std::u16string_view text, bool bigEndian)
{
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // Works on UTF-16 units, so a character beyond U+FFFF goes out as its two surrogates. U+00E9
    // becomes E9 00 in little endian and 00 E9 in big endian.
    for (const char16_t u : text) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

class IniReadString : public testing::TestWithParam<ReadCase> {};

TEST_P(IniReadString, FindsTheValueTheRulesGive)
{
    const ReadCase& c = GetParam();
    EXPECT_EQ(IniDocument::parse(c.text).readString(c.section, c.key), c.expected);
}

// Some literals are split, as in "\xE9" "e", because a hex escape would take the following letter
// as another digit. HighBytesKeptAsIs shows that letter case is ignored for ASCII only. In the
// lone surrogate case the bytes 00 D8 are the unit D800, with no partner before "a", and become
// U+FFFD; the length 4 is given because the literal holds zero bytes.
INSTANTIATE_TEST_SUITE_P(Rules, IniReadString, testing::Values(
    ReadCase{"TrimsSpacesAndControls", "[Game]\r\n \t Name = \x01 My Game \t\r\n", "Game", "Name", "My Game"},
    ReadCase{"CrLfAndLfMixed", "[A]\r\nx=1\ny=2\r\n", "A", "y", "2"},
    ReadCase{"CommentLineIgnored", "[A]\n;x=1\nx=2\n", "A", "x", "2"},
    ReadCase{"CommentAfterLeadingSpaces", "[A]\n   ;x=1\n", "A", ";x", ""},
    ReadCase{"SemicolonInsideValueKept", "[A]\nx=1;2 ;3\n", "A", "x", "1;2 ;3"},
    ReadCase{"SectionNameTrimmed", "[  Game \t]\nName=N\n", "Game", "Name", "N"},
    ReadCase{"LinesBeforeFirstSectionIgnored", "Name=Outside\n[Game]\n", "Game", "Name", ""},
    ReadCase{"SplitAtFirstEquals", "[A]\nk = a=b = c\n", "A", "k", "a=b = c"},
    ReadCase{"EmptyValue", "[A]\nk=\nk=later\n", "A", "k", ""},
    ReadCase{"LineWithoutEqualsNeverFound", "[A]\nk\n", "A", "k", ""},
    ReadCase{"SectionCaseIgnored", "[aRmOrS]\n1=Cap\n", "Armors", "1", "Cap"},
    ReadCase{"KeyCaseIgnored", "[Player]\nWEAPON=???\n", "Player", "Weapon", "???"},
    ReadCase{"RepeatedKeyFirstWins", "[A]\nk=first\nK=second\n", "A", "k", "first"},
    ReadCase{"RepeatedSectionOnlyFirstSeen", "[A]\nx=1\n[B]\n[a]\nx=2\ny=3\n", "A", "y", ""},
    ReadCase{"UnclosedBracketIsAnEntry", "[A]\n[B=1\n", "A", "[B", "1"},
    ReadCase{"MissingSection", "[A]\nx=1\n", "B", "x", ""},
    ReadCase{"NoFinalLineEnd", "[A]\nx=last", "A", "x", "last"},
    ReadCase{"Utf8ByteOrderMarkSkipped", "\xEF\xBB\xBF[Game]\r\nName=N\r\n", "Game", "Name", "N"},
    ReadCase{"HighBytesKeptAsIs", "[A]\n\xC9p\xE9" "e=\xE9\n", "a", "\xC9P\xE9" "E", "\xE9"},
    ReadCase{"CrOnlyLineEnds", "[A]\rx=1\ry=2\r", "A", "y", "2"},
    ReadCase{"Utf16LittleEndian", utf16(u"[Game]\r\nName=Caf\u00E9\r\n", false), "Game", "Name", "Caf\xC3\xA9"},
    ReadCase{"Utf16BigEndianCrOnly", utf16(u"[Game]\rName=\u65E5\U0001F600\r", true), "Game", "Name",
             "\xE6\x97\xA5\xF0\x9F\x98\x80"},
    ReadCase{"Utf16LoneSurrogateReplaced", utf16(u"[A]\nx=", false) + std::string("\x00\xD8" "a\x00", 4), "A", "x",
             "\xEF\xBF\xBD" "a"},
    ReadCase{"Utf16OddLastByteDropped", utf16(u"[A]\nx=1", true) + '\0', "A", "x", "1"}),
    [](const testing::TestParamInfo<ReadCase>& test) { return std::string(test.param.name); });

TEST(IniReadSection, ReturnsEveryLineInFileOrder)
{
    const auto doc = IniDocument::parse(
        "[Items]\r\n"
        " 2 = Bread Loaf \r\n"
        "; not this one\r\n"
        "loose line\r\n"
        "2=Duplicate\r\n"
        "=no key\r\n"
        "\r\n"
        "[Other]\r\n"
        "x=1\r\n"
        "[ITEMS]\r\n"
        "9=Hidden\r\n");
    // Spaces around the equals sign go, while the duplicate, the line without a sign and the one
    // without a key stay. Comments and blank lines are left out, and 9=Hidden is missing because
    // only the first section of a name counts.
    EXPECT_EQ(doc.readSection("items"),
              (std::vector<std::string>{"2=Bread Loaf", "loose line", "2=Duplicate", "=no key"}));
    EXPECT_TRUE(doc.hasSection("OTHER"));
    EXPECT_TRUE(doc.readSection("Missing").empty());
}

} // namespace
} // namespace quarlo
