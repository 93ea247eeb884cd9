#pragma once

#include "CliArgs.h"
#include "SaveDocument.h"
#include "Settings.h"

#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace quarlo::cli {

// One open save with its settings, and what the codec reported while working on it.
class Session {
public:
    // Throws QuarloError when the settings or the save cannot be read. A save named "-" is
    // read whole from in (standard input).
    Session(const std::string& savePath, const std::string& settingsPath, std::istream* in = nullptr);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    SaveDocument& doc() { return *doc_; }
    const Settings& settings() const { return settings_; }
    const std::string& savePath() const { return savePath_; }

    // Throws QuarloError naming `what` when the codec reported an error since the last check
    // or the save was closed by one.
    void throwIfFailed(const std::string& what);

private:
    std::string savePath_;
    Settings settings_;
    // the handler refers to this object; keep the document where it was built
    std::unique_ptr<SaveDocument> doc_;
    std::vector<Error> reported_;
};

} // namespace quarlo::cli
