#include "ActorEditor.h"
#include "InventoryEditor.h"
#include "MiniSave.h"
#include "Oracle.h"
#include "PagesRefused.h"
#include "SaveDocument.h"
#include "Settings.h"
#include "SwitchEditor.h"
#include "SystemFlags.h"
#include "VariableEditor.h"

#include <gtest/gtest.h>

#include <random>

using namespace quarlo;
using namespace quarlo::test;

// Saves damaged at random places (a fixed seed, so a failure can be replayed) must open with a
// message or be edited without reading or writing outside the image, and never be saved while
// damaged; run under the sanitizers.
TEST(DamagedSaves, OpenAndEditWithoutStrayAccess)
{
    Settings settings;
    ASSERT_TRUE(loadSettings("", settings).ok());
    std::mt19937 random(20261215);
    TempDir dir;
    const auto path = dir.file("damaged.rxdata");
    int opened = 0;
    for (const char* name : {"xp_basic.rxdata", "xp_edge.rxdata", "vx_edge.rvdata", "vx_reordered.rvdata", "xp_mixed.rxdata"}) {
        const std::vector<uint8_t> original = readFile(fixturePath(name));
        for (int round = 0; round < 60; ++round) {
            std::vector<uint8_t> bytes = original;
            // damage near the fields the editor walks, where it hurts most
            SaveDocument probe;
            writeFile(path, bytes);
            ASSERT_EQ(probe.open(path).message(), "");
            // the variables come before the actors in both generations
            const int32_t from = (probe.position(PosVariables) > 0 ? probe.position(PosVariables) : probe.position(PosActorName)) - 200;
            const int32_t to = std::min<int32_t>(probe.image().size(), probe.position(PosItems) + 400);
            std::uniform_int_distribution<int32_t> where(std::max(from, 8), to - 1);
            std::uniform_int_distribution<int> what(0, 255);
            const int hits = 1 + round % 8;
            for (int h = 0; h < hits; ++h)
                bytes[static_cast<size_t>(where(random))] = static_cast<uint8_t>(what(random));
            if (round % 5 == 0)
                bytes.resize(static_cast<size_t>(std::max(8193, to - round * 7)));
            writeFile(path, bytes);

            SaveDocument doc;
            if (!doc.open(path).message().empty())
                continue;
            ++opened;
            InventoryEditor inventory;
            doc.addListener(&inventory);
            for (int kind = 0; kind < 3 && doc.loaded(); ++kind) {
                inventory.setKind(kind);
                inventory.allowEventItems = true;
                if (inventory.fill(doc, settings)) {
                    if (!inventory.rows().empty())
                        inventory.setItem(doc, 0, 42);
                    if (!inventory.offer().empty())
                        inventory.addItem(doc, 0, 3);
                }
            }
            inventory.setGold(doc, 1234567);
            doc.removeListener(&inventory);
            VariableEditor variables;
            if (variables.fill(doc) && variables.count() > 2) {
                variables.setValue(doc, 1, -1073741824);
                variables.setValue(doc, variables.count() - 1, 5);
            }
            ActorEditor actor;
            if (actor.fillActor(doc, settings, doc.actors().size() - 1)) {
                actor.setPending(2, 999);
                actor.change(doc);
                if (!actor.skillOffer().empty())
                    actor.addSkill(doc, settings, 0);
                actor.chooseEquipment(doc, settings, 0, 1);
            }
            SwitchEditor switches;
            if (switches.fill(doc) && switches.count() > 0)
                switches.setSwitchValue(doc, switches.count() - 1, SwitchValue::True);
            resetSaveCount(doc);
            readSystemState(doc);
            // whatever happened, every slot that is set still lies inside the image; a damaged
            // file is never saved, and the edits never break a whole one
            if (doc.loaded()) {
                for (int slot = 0; slot < SearchedFieldCount; ++slot)
                    EXPECT_LE(doc.position(fieldInSlot(slot)), doc.image().size()) << name << " round " << round << " slot " << slot;
                if (doc.damage())
                    EXPECT_NE(doc.checkBeforeWrite().message(), "") << name << " round " << round;
                else
                    EXPECT_EQ(doc.checkBeforeWrite().message(), "") << name << " round " << round;
            }
        }
    }
    EXPECT_GT(opened, 20) << "damage behind the fields leaves a save that still opens";
}

// A whole save without the pages' classes opens with every position 0: no editor may read or
// write there; each says why instead, and the image stays as it was.
TEST(OtherLayoutSave, EditorsRefuseWithTheReason)
{
    Settings settings;
    ASSERT_TRUE(loadSettings("", settings).ok());
    TempDir dir;
    const ByteBuilder b = makeOtherLayoutSave();
    writeFile(dir.file("game.rxdata"), b.data);
    SaveDocument doc;
    std::vector<Error> told;
    doc.setErrorHandler([&](const Error& error, bool) { told.push_back(error); });
    ASSERT_EQ(doc.open(dir.file("game.rxdata")).message(), "");

    InventoryEditor inventory;
    EXPECT_FALSE(inventory.fill(doc, settings));
    inventory.setGold(doc, 5);
    ActorEditor actor;
    EXPECT_FALSE(actor.fill(doc, settings));
    SwitchEditor switches;
    EXPECT_FALSE(switches.fill(doc));
    VariableEditor variables;
    EXPECT_FALSE(variables.fill(doc));
    ASSERT_EQ(told.size(), 5u);
    expectPagesRefused(doc, told, b.data);
}
