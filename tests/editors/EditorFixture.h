#pragma once

#include "MiniSave.h"
#include "SaveDocument.h"
#include "Settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarlo::test {

// A small settings text in CR LF, as users write them.
inline std::string crLf(const std::string& text)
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
        : builder(makeMiniSave(options)), settings(parseSettings(crLf(ini)))
    {
        writeFile(dir.file("game.rxdata"), builder.data);
        const std::string error = doc.open(dir.file("game.rxdata")).message();
        EXPECT_EQ(error, "");
        doc.setErrorHandler([this](const Error& reported, bool) { messages.push_back(reported.message); });
    }
    std::vector<uint8_t> bytes() const { return {doc.image().bytes().begin(), doc.image().bytes().end()}; }

    TempDir dir;
    ByteBuilder builder;
    SaveDocument doc;
    Settings settings;
    std::vector<std::string> messages;
};

// Every slot, for every stored actor, as a fresh open of the image finds it: what positions
// kept through edits, undo and redo must come to.
inline void expectPositionsAsOpened(SaveDocument& doc, const TempDir& dir)
{
    writeFile(dir.file("now.rxdata"), {doc.image().bytes().begin(), doc.image().bytes().end()});
    SaveDocument fresh;
    ASSERT_EQ(fresh.open(dir.file("now.rxdata")).message(), "");
    ASSERT_EQ(fresh.actors().size(), doc.actors().size());
    const size_t selected = doc.selectedActor();
    for (size_t a = 0; a < doc.actors().size(); ++a) {
        ASSERT_TRUE(doc.selectActor(a) && fresh.selectActor(a));
        for (int slot = 0; slot < SearchedFieldCount; ++slot)
            EXPECT_EQ(doc.position(fieldInSlot(slot)), fresh.position(fieldInSlot(slot))) << "actor " << doc.actors()[a].id << " slot " << slot;
    }
    doc.selectActor(selected);
}

} // namespace quarlo::test
