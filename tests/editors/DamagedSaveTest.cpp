#include "ActorEditor.h"
#include "InventoryEditor.h"
#include "MiniSave.h"
#include "Oracle.h"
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
    ASSERT_TRUE(LoadSettings("", settings).ok());
    std::mt19937 random(20261215);
    TempDir dir;
    const auto path = dir.file("damaged.rxdata");
    int opened = 0;
    for (const char* name : {"xp_basic.rxdata", "xp_edge.rxdata", "vx_edge.rvdata", "vx_reordered.rvdata", "xp_mixed.rxdata"}) {
        const std::vector<uint8_t> original = ReadFile(FixturePath(name));
        for (int round = 0; round < 60; ++round) {
            std::vector<uint8_t> bytes = original;
            // damage near the fields the editor walks, where it hurts most
            SaveDocument probe;
            WriteFile(path, bytes);
            ASSERT_EQ(probe.Open(path).message(), "");
            // the variables come before the actors in both generations
            const int32_t from = (probe.Position(PosVariables) > 0 ? probe.Position(PosVariables) : probe.Position(PosActorName)) - 200;
            const int32_t to = std::min<int32_t>(probe.Image().size(), probe.Position(PosItems) + 400);
            std::uniform_int_distribution<int32_t> where(std::max(from, 8), to - 1);
            std::uniform_int_distribution<int> what(0, 255);
            const int hits = 1 + round % 8;
            for (int h = 0; h < hits; ++h)
                bytes[static_cast<size_t>(where(random))] = static_cast<uint8_t>(what(random));
            if (round % 5 == 0)
                bytes.resize(static_cast<size_t>(std::max(8193, to - round * 7)));
            WriteFile(path, bytes);

            SaveDocument doc;
            if (!doc.Open(path).message().empty())
                continue;
            ++opened;
            InventoryEditor inventory;
            doc.AddListener(&inventory);
            for (int kind = 0; kind < 3 && doc.Loaded(); ++kind) {
                inventory.SetKind(kind);
                inventory.allowEventItems = true;
                if (inventory.Fill(doc, settings)) {
                    if (!inventory.Rows().empty())
                        inventory.SetItem(doc, 0, 42);
                    if (!inventory.Offer().empty())
                        inventory.AddItem(doc, 0, 3);
                }
            }
            inventory.SetGold(doc, 1234567);
            doc.RemoveListener(&inventory);
            VariableEditor variables;
            if (variables.Fill(doc) && variables.Count() > 2) {
                variables.SetValue(doc, 1, -1073741824);
                variables.SetValue(doc, variables.Count() - 1, 5);
            }
            ActorEditor actor;
            if (actor.FillActor(doc, settings, doc.Actors().size() - 1)) {
                actor.SetPending(2, 999);
                actor.Change(doc);
                if (!actor.SkillOffer().empty())
                    actor.AddSkill(doc, settings, 0);
                actor.ChooseEquipment(doc, settings, 0, 1);
            }
            SwitchEditor switches;
            if (switches.Fill(doc) && switches.Count() > 0)
                switches.SetSwitchValue(doc, switches.Count() - 1, SwitchValue::True);
            ResetSaveCount(doc);
            ReadSystemState(doc);
            // whatever happened, every slot that is set still lies inside the image; a damaged
            // file is never saved, and the edits never break a whole one
            if (doc.Loaded()) {
                for (int slot = 0; slot < SearchedFieldCount; ++slot)
                    EXPECT_LE(doc.Position(FieldInSlot(slot)), doc.Image().size()) << name << " round " << round << " slot " << slot;
                if (doc.Damage())
                    EXPECT_NE(doc.CheckBeforeWrite().message(), "") << name << " round " << round;
                else
                    EXPECT_EQ(doc.CheckBeforeWrite().message(), "") << name << " round " << round;
            }
        }
    }
    EXPECT_GT(opened, 20) << "damage behind the fields leaves a save that still opens";
}
