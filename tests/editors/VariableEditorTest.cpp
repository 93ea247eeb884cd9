#include "EditorFixture.h"
#include "Oracle.h"
#include "SaveFileOps.h"
#include "VariableEditor.h"

using namespace quarlo;
using namespace quarlo::test;

namespace {

// An editor that followed every edit holds what a fresh walk of the save finds.
void expectRowsAsWalked(const VariableEditor& editor, SaveDocument& doc)
{
    VariableEditor fresh;
    ASSERT_TRUE(fresh.fill(doc));
    ASSERT_EQ(editor.count(), fresh.count());
    for (size_t r = 0; r < fresh.count(); ++r) {
        const VariableRow& got = editor.rows()[r];
        const VariableRow& want = fresh.rows()[r];
        EXPECT_EQ(got.pos, want.pos) << "row " << r;
        EXPECT_EQ(variableTypeName(got), variableTypeName(want)) << "row " << r;
        EXPECT_EQ(variableValueText(got), variableValueText(want)) << "row " << r;
    }
}

std::vector<uint8_t> imageOf(const SaveDocument& doc)
{
    return {doc.image().bytes().begin(), doc.image().bytes().end()};
}

} // namespace

// The row number is the element index; each row's type and value are what Ruby loads.
TEST(Variables, RowsShowWhatRubyStored)
{
    for (const char* fixture : {"xp_basic.rxdata", "xp_decoy.rxdata", "xp_mixed.rxdata", "vx_mixed.rvdata"}) {
        SCOPED_TRACE(fixture);
        const nlohmann::json truth = groundTruth(fixture)["variables"];
        SaveDocument doc;
        ASSERT_EQ(doc.open(fixturePath(fixture)).message(), "");
        VariableEditor v;
        ASSERT_TRUE(v.fill(doc));
        EXPECT_EQ(v.endText(), "");
        ASSERT_EQ(v.count(), truth.size());
        EXPECT_EQ(v.elementCount(), static_cast<int64_t>(truth.size()));
        for (size_t r = 0; r < truth.size(); ++r) {
            const VariableRow& row = v.rows()[r];
            EXPECT_EQ(variableTypeName(row), truth[r]["type"].get<std::string>()) << r;
            EXPECT_EQ(v.editable(r), truth[r]["type"] == "nil" || truth[r]["type"] == "Fixnum") << r;
            if (row.kind == VariableKind::Fixnum) {
                EXPECT_EQ(row.value, truth[r]["value"].get<int64_t>()) << r;
            }
            if (truth[r].contains("text")) {
                EXPECT_EQ(variableValueText(row), truth[r]["text"].get<std::string>()) << r;
            }
        }
    }

    // what the value column shows for what scripts leave behind (xp_mixed)
    SaveDocument doc;
    ASSERT_EQ(doc.open(fixturePath("xp_mixed.rxdata")).message(), "");
    VariableEditor v;
    ASSERT_TRUE(v.fill(doc));
    const std::pair<size_t, const char*> shown[] = {
        {1, ""}, {12, "-1073741824"}, {15, "1.5"}, {16, "\"Hello\""}, {17, "2 elements"}, {18, "3 pairs"},
        {19, ":quest_done"}, {20, "true"}, {23, "\"shared text\""}, // a link to the string before
        {24, "\"Gr\xC3\xBC\xC3\x9F" "e aus dem Nebelwald, wo die alten ...\""}, // cut before a whole character
        {25, "#<RPG::AudioFile>"}, {26, "#<Tone>"}, {27, ":quest_done"}};   // a symbol link
    for (auto [row, text] : shown)
        EXPECT_EQ(variableValueText(v.rows()[row]), text) << row;
}

// Writes that grow and shrink the array move every row behind and the fields of later dumps;
// after Undo and Redo the editor walks again before it writes. Ruby reads the result.
TEST(Variables, RowsStayRightThroughWritesUndoAndRedo)
{
    TempDir dir;
    const auto path = dir.file("xp_mixed.rxdata");
    writeFile(path, readFile(fixturePath("xp_mixed.rxdata")));
    const OracleResult before = runOracle(path);
    ASSERT_TRUE(before.ok);
    SaveDocument doc;
    ASSERT_EQ(doc.open(path).message(), "");
    const int64_t gold = groundTruth("xp_mixed.rxdata")["gold"].get<int64_t>();
    VariableEditor v;
    ASSERT_TRUE(v.fill(doc));

    const std::pair<size_t, int64_t> writes[] = {
        {1, -1073741824},  // nil, 1 byte, grows to 6
        {12, 1073741823},  // 6 bytes stay 6
        {11, 0},           // shrinks to 2
        {29, 123},         // the short form's last value grows to 3 bytes
        {35, -124},        // -300 (4 bytes) shrinks to 3
    };
    for (auto [row, value] : writes) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(v.setValue(doc, row, value));
        EXPECT_EQ(v.rows()[row].value, value);
        EXPECT_TRUE(v.current(doc));
        expectRowsAsWalked(v, doc);
        EXPECT_EQ(doc.storedFixnum(doc.position(PosGold)), gold) << "a later dump's field";
    }

    ASSERT_TRUE(doc.undo()); // row 35 back to -300
    ASSERT_TRUE(doc.undo()); // row 29 back to 122
    EXPECT_FALSE(v.current(doc));
    ASSERT_TRUE(v.setValue(doc, 40, -7));
    expectRowsAsWalked(v, doc);
    EXPECT_EQ(variableValueText(v.rows()[29]), "122");
    EXPECT_EQ(variableValueText(v.rows()[35]), "-300");
    ASSERT_TRUE(doc.undo());
    ASSERT_TRUE(doc.redo()); // -7 again
    // an edit before the array moves it too
    ASSERT_EQ(doc.writeFixnum(70000, doc.position(PosSaveCount), false), 3);
    ASSERT_TRUE(v.setValue(doc, 2, 1));
    expectRowsAsWalked(v, doc);
    expectPositionsAsOpened(doc, dir);

    ASSERT_EQ(writeSave(doc, path).message(), "");
    const OracleResult after = runOracle(path);
    ASSERT_TRUE(after.ok) << after.lines.front();
    const LineDiff diff = diffLines(before.lines, after.lines);
    EXPECT_EQ(diff.removed, (std::vector<std::string>{"dump[2].@save_count = 12", "dump[4].@data[11] = 1073741823",
                                                      "dump[4].@data[12] = -1073741824", "dump[4].@data[1] = nil",
                                                      "dump[4].@data[2] = 0", "dump[4].@data[40] = 4000"}));
    EXPECT_EQ(diff.added, (std::vector<std::string>{"dump[2].@save_count = 70000", "dump[4].@data[11] = 0",
                                                    "dump[4].@data[12] = 1073741823", "dump[4].@data[1] = -1073741824",
                                                    "dump[4].@data[2] = 1", "dump[4].@data[40] = -7"}));
}

// A batch is one edit: it leaves what the old way, a walk of the list and a write for each
// value, leaves, with one undo step; Ruby reads the values, the last one given for a row.
TEST(Variables, ABatchWritesWhatWritingEachValueAfterAWalkWrites)
{
    TempDir dir;
    const auto path = dir.file("xp_mixed.rxdata");
    writeFile(path, readFile(fixturePath("xp_mixed.rxdata")));
    const OracleResult before = runOracle(path);
    ASSERT_TRUE(before.ok);
    const std::vector<VariableWrite> writes = {
        {12, 1073741823},  // 6 bytes stay 6
        {1, -1073741824},  // nil grows to 6 bytes, behind a write given earlier
        {11, 0},           // shrinks to 2
        {40, 1}, {40, -7}, // the last value wins
        {3, 5},            // there already: nothing is written
        {29, 123},         // the short form's last value grows to 3 bytes
        {35, -124},        // shrinks by one
        {67, 300},         // the last row
        {0, 7},            // the element the game leaves unused
    };
    SaveDocument one;
    ASSERT_EQ(one.open(path).message(), "");
    for (const VariableWrite& w : writes) {
        VariableEditor walked;
        ASSERT_TRUE(walked.fill(one));
        ASSERT_TRUE(one.writeWholeNumber(walked.rows()[w.row].pos, w.value));
    }

    SaveDocument doc;
    ASSERT_EQ(doc.open(path).message(), "");
    const std::vector<uint8_t> original = imageOf(doc);
    int told = 0;
    ChangeCallback counter([&] { ++told; });
    doc.addListener(&counter);
    VariableEditor v;
    ASSERT_TRUE(v.fill(doc));
    ASSERT_TRUE(v.setValues(doc, writes));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(imageOf(doc), imageOf(one));
    EXPECT_TRUE(v.current(doc));
    expectRowsAsWalked(v, doc);
    expectPositionsAsOpened(doc, dir);
    EXPECT_EQ(doc.checkBeforeWrite().message(), "");

    ASSERT_TRUE(doc.undo());
    EXPECT_FALSE(doc.canUndo()) << "one step";
    EXPECT_EQ(imageOf(doc), original);
    expectPositionsAsOpened(doc, dir);
    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(imageOf(doc), imageOf(one));
    expectPositionsAsOpened(doc, dir);

    ASSERT_EQ(writeSave(doc, path).message(), "");
    const OracleResult after = runOracle(path);
    ASSERT_TRUE(after.ok) << after.lines.front();
    const LineDiff diff = diffLines(before.lines, after.lines);
    EXPECT_EQ(diff.removed, (std::vector<std::string>{"dump[4].@data[0] = nil", "dump[4].@data[11] = 1073741823",
                                                      "dump[4].@data[12] = -1073741824", "dump[4].@data[1] = nil",
                                                      "dump[4].@data[29] = 122", "dump[4].@data[35] = -300",
                                                      "dump[4].@data[40] = 4000", "dump[4].@data[67] = 7"}));
    EXPECT_EQ(diff.added, (std::vector<std::string>{"dump[4].@data[0] = 7", "dump[4].@data[11] = 0",
                                                    "dump[4].@data[12] = 1073741823", "dump[4].@data[1] = -1073741824",
                                                    "dump[4].@data[29] = 123", "dump[4].@data[35] = -124",
                                                    "dump[4].@data[40] = -7", "dump[4].@data[67] = 300"}));
}

// One write the page would not make refuses the whole batch, whatever comes after it.
TEST(Variables, OneBadWriteRefusesTheBatch)
{
    const struct {
        const char* name;
        std::vector<VariableWrite> writes;
        const char* message; // "" when refused without a word, as SetValue refuses it
    } cases[] = {
        {"a row beyond the list", {{1, 5}, {68, 1}}, ""},
        {"a text among whole numbers", {{1, 5}, {16, 1}, {2, 6}}, ""},
        {"a value too large, though a later one replaces it", {{3, 1073741824}, {3, 1}}, "The value 1073741824 is too large"},
        {"a value too small", {{2, 1}, {4, -1073741825}}, "The value -1073741825 is too small"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveDocument doc;
        ASSERT_EQ(doc.open(fixturePath("vx_mixed.rvdata")).message(), "");
        std::vector<std::string> messages;
        doc.setErrorHandler([&](const Error& error, bool) { messages.push_back(error.message); });
        VariableEditor v;
        ASSERT_TRUE(v.fill(doc));
        const auto original = imageOf(doc);
        EXPECT_FALSE(v.setValues(doc, c.writes));
        if (*c.message) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_TRUE(messages[0].starts_with(c.message)) << messages[0];
        } else {
            EXPECT_TRUE(messages.empty());
        }
        EXPECT_TRUE(doc.loaded());
        EXPECT_EQ(imageOf(doc), original);
        EXPECT_FALSE(doc.canUndo());
        expectRowsAsWalked(v, doc);
    }
}

TEST(Variables, WhatTheGameCannotHoldIsRefusedAndNothingChanges)
{
    SaveDocument doc;
    ASSERT_EQ(doc.open(fixturePath("vx_mixed.rvdata")).message(), "");
    std::vector<std::string> messages;
    doc.setErrorHandler([&](const Error& error, bool) { messages.push_back(error.message); });
    VariableEditor v;
    ASSERT_TRUE(v.fill(doc));
    const auto original = imageOf(doc);
    const struct {
        size_t row;
        int64_t value;
        const char* message; // "" when refused without a word: the page offers no such edit
    } cases[] = {
        {3, 1073741824, "The value 1073741824 is too large"},
        {3, -1073741825, "The value -1073741825 is too small"},
        {13, 1, ""}, // a Bignum
        {16, 1, ""}, // a String
        {68, 1, ""}, // no such row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        messages.clear();
        EXPECT_FALSE(v.setValue(doc, c.row, c.value));
        if (*c.message) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_TRUE(messages[0].starts_with(c.message)) << messages[0];
        } else {
            EXPECT_TRUE(messages.empty());
        }
    }
    EXPECT_TRUE(doc.loaded());
    EXPECT_EQ(imageOf(doc), original);
    EXPECT_FALSE(doc.canUndo());
}

// No Game_Variables, or an @data that is no array: the other pages work, this one says why.
TEST(Variables, ASaveWithoutReadableVariablesListsNone)
{
    const std::pair<std::optional<std::string>, const char*> cases[] = {
        {std::nullopt, "The save holds no Game_Variables object, so it has no variables to show."},
        {std::string("\"\x09text", 6),
         "Game_Variables' @data holds a String, not an array, so no variables are shown."},
        {std::string("{\x06i\x06i\x07", 6),
         "Game_Variables' @data holds a Hash, not an array, so no variables are shown."},
    };
    for (const auto& [data, why] : cases) {
        SCOPED_TRACE(why);
        MiniSaveOptions options;
        options.variablesData = data;
        OpenMini save(options);
        EXPECT_EQ(save.doc.position(PosVariables), 0);
        VariableEditor v;
        ASSERT_TRUE(v.fill(save.doc));
        EXPECT_EQ(v.count(), 0u);
        EXPECT_EQ(v.endText(), why);
        EXPECT_FALSE(v.setValue(save.doc, 1, 5));
        EXPECT_TRUE(save.doc.loaded());
        EXPECT_TRUE(save.messages.empty());
    }
}

TEST(Variables, CaptionsAndFind)
{
    MiniSaveOptions options;
    options.variablesData = variablesArray({"0", "0", "i\x06", std::string("i\x04\xFF\xFF\xFF\x3F", 6)});
    OpenMini save(options, "[Variables]\n1=Gold found\n3=Coins left\n0002=never shown\n");
    VariableEditor v;
    ASSERT_TRUE(v.fill(save.doc));
    const std::vector<std::string> captions = variableCaptions(v, save.settings);
    EXPECT_EQ(captions, (std::vector<std::string>{"#0000", "#0001 - Gold found", "#0002", "#0003 - Coins left"}));

    const struct {
        const char* text;
        size_t first;
        std::optional<size_t> found;
    } finds[] = {{"gold", 0, 1}, {"COINS", 0, 3}, {"#0002", 0, 2}, {"gold", 2, std::nullopt},
                 {"", 0, std::nullopt}, {"#000", 1, 1}, {"never", 0, std::nullopt}};
    for (const auto& f : finds)
        EXPECT_EQ(findCaption(captions, f.text, f.first), f.found) << f.text << " from " << f.first;
    EXPECT_EQ(gotoText("9", v.count()), "3") << "Go to works on any row count";
}

// A count the file cannot hold is damage: the save opens only as far as it reads, and here
// the actors lie behind it.
TEST(Variables, AnAbsurdCountIsDamageNamedAtOpen)
{
    std::vector<uint8_t> bytes = readFile(fixturePath("xp_mixed.rxdata"));
    const auto count = static_cast<size_t>(groundTruth("xp_mixed.rxdata")["index"]["PosVariables"].get<int32_t>());
    ASSERT_EQ(bytes[count], 68 + 5);
    bytes[count] = 0x04; // 1,073,741,823 elements in a file of 25 KiB
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(count) + 1, {0xFF, 0xFF, 0xFF, 0x3F});
    TempDir dir;
    writeFile(dir.file("absurd.rxdata"), bytes);
    SaveDocument doc;
    const std::string error = doc.open(dir.file("absurd.rxdata")).message();
    EXPECT_TRUE(error.starts_with("Cannot find string. The save has no Game_Party object")) << error;
    EXPECT_NE(error.find("\"absurd.rxdata\" is damaged: dump 5 of the file breaks off"), std::string::npos) << error;
    EXPECT_TRUE(error.ends_with("(the data ends early). ")) << error;
    EXPECT_FALSE(doc.loaded());
}
