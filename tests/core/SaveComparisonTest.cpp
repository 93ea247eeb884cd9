#include "MiniSave.h"
#include "Oracle.h"
#include "SaveComparison.h"
#include "SaveDocument.h"
#include "SavePath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace quarlo;
using namespace quarlo::test;

namespace {

std::string sideText(const std::optional<ValueDescription>& d)
{
    return d ? d->type + ":" + d->text : std::string("(none)");
}

std::vector<std::string> lines(const std::vector<ValueChange>& changes)
{
    std::vector<std::string> out;
    for (const ValueChange& c : changes)
        out.push_back(c.path + ": " + sideText(c.before) + " -> " + sideText(c.after));
    return out;
}

// Path edits written together as one step of several ranges, as set writes a run of them.
void writeTogether(SaveDocument& doc, const std::vector<std::string>& edits)
{
    std::vector<ValueEdit> found;
    for (const std::string& text : edits) {
        const Result<PathEdit> edit = parsePathEdit(text);
        ASSERT_TRUE(edit.ok()) << text;
        const Result<PathTarget> target = resolveSavePath(doc, edit->path);
        ASSERT_TRUE(target.ok()) << target.message();
        const Result<std::optional<ValueEdit>> value = valueEditAt(doc, target->tree, target->node, edit->value);
        ASSERT_TRUE(value.ok()) << value.message();
        if (*value)
            found.push_back(**value);
    }
    std::sort(found.begin(), found.end(), [](const ValueEdit& a, const ValueEdit& b) { return a.pos < b.pos; });
    std::vector<RangeEdit> ranges;
    for (const ValueEdit& e : found)
        ranges.push_back(e.range());
    ASSERT_TRUE(doc.replaceRanges(ranges));
}

} // namespace

// What the edits changed, told from the undo history with the dumps they did not reach standing
// in, is what a comparison of the whole file with the whole edited save finds: wherever the
// edits lie, whatever they did to the lengths, and after undo and redo.
TEST(ChangesOfEdits, AreWhatAComparisonWithTheFileFinds)
{
    const std::vector<uint8_t> secondParty = secondPartyDump();
    // Each step: a path edit, several joined by " & " (one step of many ranges), "undo" or "redo".
    struct Case {
        const char* fixture;
        std::vector<std::string> steps;
        size_t changes;
    } const cases[] = {
        {"xp_basic.rxdata", {"#12.@gold=300"}, 1},
        {"xp_basic.rxdata", {"#0[0][0]=\"a much longer name\"", "#1=7", "Game_Party.@gold=70000", "#12.@gold=1"}, 4},
        {"xp_basic.rxdata", {"#0[0][0]=\"\"", "#12.@gold=100000", "#0[0][0]=\"back again, longer\""}, 2},
        // the last dump edited first: where that edit lay is told after the first dump grew
        {"xp_basic.rxdata", {"#12.@gold=300", "#0[0][0]=\"a name longer than the whole of the last dump\""}, 2},
        {"vx_basic.rvdata", {"#0[0][0]=\"x\" & Game_Party.@gold=1 & #14.@gold=123456", "#1=-5"}, 4},
        {"vx_basic.rvdata", {"Game_Party.@gold=1", "#1=99999", "undo", "#14.@gold=7", "undo", "redo"}, 2},
        {"xp_basic.rxdata", {"#1=1000000", "Game_Party.@gold=3", "undo", "undo", "redo"}, 1},
        {"vx_basic.rvdata", {"Game_Party.@gold=5", "undo"}, 0},
        {"xp_basic.rxdata", {}, 0},
    };
    for (const Case& c : cases) {
        std::string said = c.fixture;
        for (const std::string& step : c.steps)
            said += "; " + step;
        SCOPED_TRACE(said);
        std::vector<uint8_t> bytes = readFile(fixturePath(c.fixture));
        bytes.insert(bytes.end(), secondParty.begin(), secondParty.end());
        SaveDocument file;
        ASSERT_TRUE(file.openBytes(ImageBytes(bytes.begin(), bytes.end()), c.fixture).ok());
        SaveDocument doc;
        ASSERT_TRUE(doc.openBytes(ImageBytes(bytes.begin(), bytes.end()), c.fixture).ok());
        for (const std::string& step : c.steps) {
            if (step == "undo" || step == "redo") {
                ASSERT_TRUE(step == "undo" ? doc.undo() : doc.redo()) << step;
                continue;
            }
            std::vector<std::string> together;
            for (size_t at = 0; at != std::string::npos;) {
                const size_t joint = step.find(" & ", at);
                together.push_back(step.substr(at, joint == std::string::npos ? joint : joint - at));
                at = joint == std::string::npos ? joint : joint + 3;
            }
            ASSERT_NO_FATAL_FAILURE(writeTogether(doc, together));
        }
        ASSERT_TRUE(doc.loaded());
        const std::vector<std::string> found = lines(compareSaves(file, doc));
        EXPECT_EQ(found.size(), c.changes);

        const Result<std::vector<ValueChange>> told = takeChangesOfEdits(doc);
        ASSERT_TRUE(told.ok()) << told.message();
        EXPECT_EQ(lines(*told), found);
        EXPECT_FALSE(doc.loaded());
    }
}
