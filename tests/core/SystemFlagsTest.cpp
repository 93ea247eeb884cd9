#include "MiniSave.h"
#include "SaveDocument.h"
#include "SystemFlags.h"

#include <gtest/gtest.h>

using namespace quarlo;
using namespace quarlo::test;

TEST(SystemFlags, ReadAndToggle)
{
    TempDir dir;
    WriteFile(dir.file("g.rxdata"), MakeMiniSave().data);
    SaveDocument doc;
    ASSERT_EQ(doc.Open(dir.file("g.rxdata")).message(), "");
    const int32_t size = doc.Image().size();

    SystemState state = ReadSystemState(doc);
    EXPECT_EQ(state.saveDisabled, FlagValue::False);
    EXPECT_EQ(state.menuDisabled, FlagValue::True);
    EXPECT_EQ(state.encounterDisabled, FlagValue::Nil);
    EXPECT_EQ(state.saveCount, 5);

    ASSERT_TRUE(WriteSystemFlag(doc, SystemFlag::EncounterDisabled, true));
    ASSERT_TRUE(WriteSystemFlag(doc, SystemFlag::SaveDisabled, true));
    ASSERT_TRUE(WriteSystemFlag(doc, SystemFlag::SaveDisabled, false));
    state = ReadSystemState(doc);
    EXPECT_EQ(state.encounterDisabled, FlagValue::True);
    EXPECT_EQ(state.saveDisabled, FlagValue::False);
    EXPECT_EQ(doc.Image().size(), size);
}

TEST(SystemFlags, ResetSaveCount)
{
    struct Case {
        const char* name;
        int64_t count;
        int32_t sizeChange;
        bool reset;
    };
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
        WriteFile(dir.file("g.rxdata"), MakeMiniSave(options).data);
        SaveDocument doc;
        ASSERT_EQ(doc.Open(dir.file("g.rxdata")).message(), "");
        const SaveIndex before = doc.Index();
        const int32_t size = doc.Image().size();
        const int32_t pos = doc.Position(PosSaveCount);

        EXPECT_EQ(ResetSaveCount(doc), c.reset);
        EXPECT_EQ(doc.Image().size(), size + c.sizeChange);
        EXPECT_EQ(doc.ReadFixnum(pos), 0);
        for (int slot = 0; slot < SearchedFieldCount; ++slot) {
            const int32_t old = before[static_cast<size_t>(slot)];
            EXPECT_EQ(doc.Position(FieldInSlot(slot)), old > pos ? old + c.sizeChange : old) << "slot " << slot;
        }
        EXPECT_EQ(doc.ReadFixnum(doc.Position(PosGold)), 100) << "fields behind still read right";
    }
}
