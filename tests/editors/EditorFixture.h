#pragma once

#include "MiniSave.h"
#include "SaveDocument.h"
#include "Settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarlo::test {

// A small settings text in CR LF, as users write them.
inline std::string CrLf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// An open MiniSave with settings parsed from text; records what the codec reports.
struct OpenMini {
    explicit OpenMini(const MiniSaveOptions& options = {}, const std::string& ini = "")
        : builder(MakeMiniSave(options)), settings(ParseSettings(CrLf(ini)))
    {
        WriteFile(dir.file("game.rxdata"), builder.data);
        const std::string error = doc.Open(dir.file("game.rxdata")).message();
        EXPECT_EQ(error, "");
        doc.SetErrorHandler([this](const Error& reported, bool) { messages.push_back(reported.message); });
    }
    std::vector<uint8_t> bytes() const { return {doc.Image().bytes().begin(), doc.Image().bytes().end()}; }

    TempDir dir;
    ByteBuilder builder;
    SaveDocument doc;
    Settings settings;
    std::vector<std::string> messages;
};

// Every slot, for every stored actor, as a fresh open of the image finds it: what positions
// kept through edits, undo and redo must come to.
inline void ExpectPositionsAsOpened(SaveDocument& doc, const TempDir& dir)
{
    WriteFile(dir.file("now.rxdata"), {doc.Image().bytes().begin(), doc.Image().bytes().end()});
    SaveDocument fresh;
    ASSERT_EQ(fresh.Open(dir.file("now.rxdata")).message(), "");
    ASSERT_EQ(fresh.Actors().size(), doc.Actors().size());
    const size_t selected = doc.SelectedActor();
    for (size_t a = 0; a < doc.Actors().size(); ++a) {
        ASSERT_TRUE(doc.SelectActor(a) && fresh.SelectActor(a));
        for (int slot = 0; slot < SearchedFieldCount; ++slot)
            EXPECT_EQ(doc.Position(FieldInSlot(slot)), fresh.Position(FieldInSlot(slot))) << "actor " << doc.Actors()[a].id << " slot " << slot;
    }
    doc.SelectActor(selected);
}

} // namespace quarlo::test
