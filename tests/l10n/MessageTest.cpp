// Messages by id: the English text quarlo-cli prints is made from the same templates and
// arguments the window translates, and both survive the ways errors travel.

#include "QuarloError.h"
#include "SaveDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

namespace quarlo {
namespace {

struct FormatCase {
    const char* name;
    const char* templ;
    std::vector<std::string> args;
    std::string expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name on a
// failure, where it would otherwise dump the struct's raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.name;
}

class FormatMessage : public ::testing::TestWithParam<FormatCase> {};

// The arguments must go in during one pass over the template. With "%2.rxdata" for %1 and "3" for
// %2, replacing one placeholder after another would turn the file name into "3.rxdata"; the
// expected text keeps it as it was given.
TEST_P(FormatMessage, PutsEachArgumentInOnce)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(Message(c.templ, std::vector<MessageArg>(c.args.begin(), c.args.end())).text(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Templates, FormatMessage,
    ::testing::Values(FormatCase{"InOrder", "Cannot read \"%1\": %2. ", {"a.rxdata", "No such file"},
                                 "Cannot read \"a.rxdata\": No such file. "},
                      FormatCase{"OutOfOrder", "%2 of %1", {"a", "b"}, "b of a"},
                      FormatCase{"ArgumentLooksLikeAPlaceholder", "\"%1\" holds %2 bytes", {"%2.rxdata", "3"},
                                 "\"%2.rxdata\" holds 3 bytes"},
                      FormatCase{"MissingArgumentStays", "%1 and %2", {"a"}, "a and %2"},
                      FormatCase{"PercentSignsThatAreNoPlaceholder", "100% of %1, %0", {"x"}, "100% of x, %0"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Message, NestedMessagesAndPartsKeepTheEnglishText)
{
    const Message reason(msg::FileTooLarge, {Message(msg::AtMostMiB, {"64"})});
    // The joined message keeps two parts, and the reason travels as the second argument of the
    // second part. Its own argument "64" sits one level deeper still, yet the text comes out as
    // one sentence.
    const Message m = Message(msg::IncorrectData) + Message(msg::CannotReadDataFile, {"Data/Items.rxdata", reason});
    EXPECT_EQ(m.text(), "Incorrect data. Cannot read \"Data/Items.rxdata\": the file is too large (at most 64 MiB). ");
    ASSERT_EQ(m.parts().size(), 2u);
    // STREQ compares the characters of the ids, so equal text at different addresses passes.
    EXPECT_STREQ(m.parts()[1].id, msg::CannotReadDataFile);
    ASSERT_EQ(m.parts()[1].args.size(), 2u);
    ASSERT_EQ(m.parts()[1].args[1].parts.size(), 1u);
    EXPECT_STREQ(m.parts()[1].args[1].parts[0].id, msg::FileTooLarge);
}

// However an error is made and passed on, its text and its ids stay together.
TEST(Message, ErrorsKeepTheirIdsWhereverTheyTravel)
{
    const Message m(msg::CannotOpenFolder, {"saves"});
    const Error made{ErrorKind::FileAccess, m};
    EXPECT_EQ(made.message, "Cannot open \"saves\": it is a folder. ");
    EXPECT_EQ(made.text().text(), made.message);
    ASSERT_EQ(made.text().parts().size(), 1u);
    EXPECT_STREQ(made.text().parts()[0].id, msg::CannotOpenFolder);

    // The exception gets another kind than the error above, so the kind seen here can only come
    // from the exception.
    const Error thrown = errorOf(QuarloError(ErrorKind::BadSettings, m));
    EXPECT_EQ(thrown.kind, ErrorKind::BadSettings);
    EXPECT_EQ(thrown.message, made.message);
    ASSERT_EQ(thrown.parts.size(), 1u);
    EXPECT_STREQ(thrown.parts[0].id, msg::CannotOpenFolder);

    // a text made without an id is shown as it is
    const Error plain{ErrorKind::Internal, std::string("boom")};
    ASSERT_EQ(plain.text().parts().size(), 1u);
    // A null id marks text that has no template to look up.
    EXPECT_EQ(plain.text().parts()[0].id, nullptr);
    EXPECT_EQ(plain.text().text(), "boom");
    // This compares the pointers themselves, unlike the STREQ checks above.
    EXPECT_EQ(errorOf(std::bad_alloc()).parts[0].id, msg::MemoryAllocationError);
}

// A real failure of the core: its error names the template the window translates.
TEST(Message, OpeningAFolderGivesItsTemplateAndTheName)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quarlo-message-test.rxdata";
    // A folder left by an earlier run is no error here.
    std::filesystem::create_directories(dir);
    SaveDocument doc;
    const Status opened = doc.open(dir);
    // The folder goes before the first ASSERT, which leaves the test at once on failure and would
    // skip a later cleanup.
    std::filesystem::remove(dir);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.kind(), ErrorKind::FileAccess);
    ASSERT_EQ(opened.error().parts.size(), 1u);
    EXPECT_STREQ(opened.error().parts[0].id, msg::CannotOpenFolder);
    ASSERT_EQ(opened.error().parts[0].args.size(), 1u);
    EXPECT_EQ(opened.error().parts[0].args[0].text, dir.string());
}

} // namespace
} // namespace quarlo
