/*
 * Builds a small save in a temporary folder, opens it and edits its system values through the
 * document. Flag writes must leave the image's size alone, while resetting the save count may
 * shorten the image, and the indexed positions behind it then have to move along.
 */
#include "MiniSave.h"
#include "SaveDocument.h"
#include "SystemFlags.h"

#include <gtest/gtest.h>

using namespace quarlo;
using namespace quarlo::test;

TEST(SystemFlags, ReadAndToggle)
{
    TempDir dir;
    writeFile(dir.file("g.rxdata"), makeMiniSave().data);
    SaveDocument doc;
    ASSERT_EQ(doc.open(dir.file("g.rxdata")).message(), "");
    // Marshal writes true, false and nil as one byte each, so even turning nil into true must keep
    // this size.
    const int32_t size = doc.image().size();

    SystemState state = readSystemState(doc);
    EXPECT_EQ(state.saveDisabled, FlagValue::False);
    EXPECT_EQ(state.menuDisabled, FlagValue::True);
    EXPECT_EQ(state.encounterDisabled, FlagValue::Nil);
    EXPECT_EQ(state.saveCount, 5);

    ASSERT_TRUE(writeSystemFlag(doc, SystemFlag::EncounterDisabled, true));
    ASSERT_TRUE(writeSystemFlag(doc, SystemFlag::SaveDisabled, true));
    ASSERT_TRUE(writeSystemFlag(doc, SystemFlag::SaveDisabled, false));
    state = readSystemState(doc);
    EXPECT_EQ(state.encounterDisabled, FlagValue::True);
    EXPECT_EQ(state.saveDisabled, FlagValue::False);
    EXPECT_EQ(doc.image().size(), size);
}

TEST(SystemFlags, resetSaveCount)
{
    struct Case {
        const char* name;
        int64_t count;
        int32_t sizeChange;
        bool reset;
    };
    // Marshal stores small numbers in one byte and larger ones as a length byte plus their value
    // bytes. So 300 takes three bytes (02 2C 01) and 0 takes one, a change of -2; 200 takes two, a
    // change of -1. A count that is already 0 makes resetSaveCount return false.
    const Case cases[] = {
        {"short form 5", 5, 0, true},
        {"one byte 200", 200, -1, true},
        {"two bytes 300", 300, -2, true},
        {"already 0", 0, 0, false},
        {"negative short form", -3, 0, true},
        {"negative two bytes", -300, -2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        MiniSaveOptions options;
        options.saveCount = c.count;
        writeFile(dir.file("g.rxdata"), makeMiniSave(options).data);
        SaveDocument doc;
        ASSERT_EQ(doc.open(dir.file("g.rxdata")).message(), "");
        // This has to be a copy taken before the reset, since the document's own positions change
        // with it.
        const SaveIndex before = doc.index();
        const int32_t size = doc.image().size();
        const int32_t pos = doc.position(PosSaveCount);

        EXPECT_EQ(resetSaveCount(doc), c.reset);
        EXPECT_EQ(doc.image().size(), size + c.sizeChange);
        EXPECT_EQ(doc.readFixnum(pos), 0);
        for (int slot = 0; slot < SearchedFieldCount; ++slot) {
            const int32_t old = before[static_cast<size_t>(slot)];
            // Only fields strictly behind the count move, the count's own position does not: with
            // 300 stored, each later one drops by 2.
            EXPECT_EQ(doc.position(fieldInSlot(slot)), old > pos ? old + c.sizeChange : old) << "slot " << slot;
        }
        EXPECT_EQ(doc.readFixnum(doc.position(PosGold)), 100) << "fields behind still read right";
    }
}
