/*
 * Checks the resources that are packed into the program as compressed bytes. packedResourceBytes
 * gives the packed form of an id, loadPackedResource inflates it into a vector, and inflatePacked
 * does the same for bytes the caller supplies. The tests separate three outcomes: true for a
 * usable result, false for an unknown id or too little data, and a QuarloError for a damaged
 * stream.
 */
#include "PackedResources.h"

#include "QuarloError.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace quarlo {
namespace {

// The name becomes part of the GoogleTest name, so it must be unique and hold only letters, digits
// and underscores. The head is what the inflated file must begin with.
struct ResourceCase {
    const char* name;
    int id;
    std::vector<uint8_t> head;
};

std::vector<uint8_t> bytesOf(const std::string& s)
{
    return {s.begin(), s.end()};
}

const std::vector<uint8_t> iconHead = {0, 0, 1, 0, 1, 0};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ResourceCase. Failures then show the name instead of raw bytes.
void PrintTo(const ResourceCase& c, std::ostream* os)
{
    *os << c.name;
}

class PackedResource : public testing::TestWithParam<ResourceCase> {};

TEST_P(PackedResource, InflatesToItsFileType)
{
    const ResourceCase& c = GetParam();
    const auto packed = packedResourceBytes(c.id);
    // A fatal check, since the next two lines would read past the end of a shorter span.
    ASSERT_GE(packed.size(), 2u);
    EXPECT_EQ(packed[0], 0x78);
    EXPECT_EQ(packed[1], 0xDA);

    // Whatever the target held before is dropped, so the file starts at byte 0.
    std::vector<uint8_t> target(5000, 0xEE);
    ASSERT_TRUE(loadPackedResource(c.id, target));
    ASSERT_GT(target.size(), packed.size());
    EXPECT_EQ(std::vector<uint8_t>(target.begin(), target.begin() + static_cast<std::ptrdiff_t>(c.head.size())), c.head);
}

INSTANTIATE_TEST_SUITE_P(All, PackedResource, testing::Values(
    ResourceCase{"SwitchNone", ResSwitchNone, iconHead},
    ResourceCase{"SwitchFalse", ResSwitchFalse, iconHead},
    ResourceCase{"SwitchTrue", ResSwitchTrue, iconHead},
    ResourceCase{"AboutIcon", ResAboutIcon, iconHead},
    ResourceCase{"PartyPicture", ResPartyPicture, bytesOf("BM")},
    ResourceCase{"AboutPicture", ResAboutPicture, bytesOf("BM")},
    ResourceCase{"DefaultSettings", ResDefaultSettings, bytesOf("[Game]\r\n")}),
    [](const testing::TestParamInfo<ResourceCase>& test) { return std::string(test.param.name); });

TEST(loadPackedResource, SwitchIconIsTheWholeFile)
{
    // One 16 x 16 image: header, entry, bitmap header, palette, pixels, mask.
    std::vector<uint8_t> target{1, 2, 3};
    ASSERT_TRUE(loadPackedResource(ResSwitchTrue, target));
    // The sum is 1406: the palette is 256 entries of 4 bytes, the pixels take one byte each, and
    // the mask has 16 rows padded to 4 bytes.
    EXPECT_EQ(target.size(), 6u + 16u + 40u + 1024u + 256u + 64u);
}

TEST(loadPackedResource, UnknownIdLeavesTheTargetAlone)
{
    const std::vector<uint8_t> before{9, 8, 7};
    for (const int id : {0, -1, 31, 113}) {
        std::vector<uint8_t> target = before;
        EXPECT_FALSE(loadPackedResource(id, target)) << id;
        EXPECT_EQ(target, before) << id;
    }
    std::vector<uint8_t> target = before;
    // Empty input is reported by the return value, not by an exception, and the target keeps its
    // bytes.
    EXPECT_FALSE(inflatePacked({}, target));
    EXPECT_EQ(target, before);
}

TEST(loadPackedResource, DamagedStreamRaisesTheInflaterError)
{
    const auto packed = packedResourceBytes(ResAboutPicture);
    const struct {
        const char* name;
        size_t at;
        uint8_t value;
    } damages[] = {
        {"header", 0, 0x00},
        {"checksum", packed.size() - 1, static_cast<uint8_t>(packed.back() ^ 0xFF)},
        {"block type", 2, 0xFF},
    };
    for (const auto& d : damages) {
        std::vector<uint8_t> copy(packed.begin(), packed.end());
        copy[d.at] = d.value;
        std::vector<uint8_t> target;
        try {
            inflatePacked(copy, target);
            ADD_FAILURE() << d.name << ": no error";
        } catch (const QuarloError& e) {
            const std::string message = e.message();
            EXPECT_TRUE(message.starts_with("Packed data error: ")) << message;
            EXPECT_TRUE(message.ends_with(". ")) << message;
        }
    }
}

TEST(loadPackedResource, TruncatedStreamIsNotAnError)
{
    // Inflation stops where the data stops; the size check decides the result.
    const auto packed = packedResourceBytes(ResDefaultSettings);
    std::vector<uint8_t> target;
    // Three bytes are the two-byte header and one byte of data, too little to yield the file.
    // Cutting four bytes off the end removes just the checksum, so the whole content still comes
    // out.
    EXPECT_FALSE(inflatePacked(packed.first(3), target));
    EXPECT_TRUE(inflatePacked(packed.first(packed.size() - 4), target));
}

} // namespace
} // namespace quarlo
