/*
 * Opens the settings and then the save, and turns failures into exceptions. Once the save is open,
 * the constructor installs a handler that collects later codec errors in reported_. Code working
 * on the document calls throwIfFailed after a step, which raises the first collected error under
 * that step's name.
 */
#include "CliSession.h"

#include "QuarloError.h"

#include <filesystem>
#include <system_error>

namespace quarlo::cli {

namespace fs = std::filesystem;

namespace {

const char* const StandardInput = "standard input";

// How messages name a save: "FILE" in quotes, or standard input for "-".
std::string quotedName(const std::string& path)
{
    return path == StandardStream ? std::string(StandardInput) : "\"" + path + "\"";
}

// The library's file messages name the file already; the codec's short ones do not.
std::string aboutFile(const std::string& path, const std::string& message)
{
    // Looks for the quoted name so that a message already holding it is not prefixed a second
    // time.
    const std::string name = quotedName(path);
    if (message.find(name) != std::string::npos)
        return message;
    return name + ": " + message;
}

} // namespace

Session::Session(const std::string& savePath, const std::string& settingsPath, std::istream* in)
    : savePath_(savePath), doc_(std::make_unique<SaveDocument>())
{
    if (!settingsPath.empty()) {
        // the window only loads files that exist; a missing one here is a typing error
        std::error_code ec;
        const fs::file_status status = fs::status(settingsPath, ec);
        // The order of the tests selects the message: a folder, then other non-regular files, and
        // last a path that is missing or whose status cannot be read.
        if (status.type() == fs::file_type::directory)
            throw QuarloError(ErrorKind::BadSettings, "\"" + settingsPath + "\" is a folder, not a settings file. ");
        if (fs::exists(status) && status.type() != fs::file_type::regular)
            throw QuarloError(ErrorKind::BadSettings, "\"" + settingsPath + "\" is not a regular file, so not a settings file. ");
        if (status.type() != fs::file_type::regular)
            throw QuarloError(ErrorKind::BadSettings, "\"" + settingsPath + "\": no such settings file. ");
    }
    if (const Status loaded = loadSettings(settingsPath, settings_); !loaded)
        throw QuarloError(loaded.kind(), aboutFile(settingsPath, loaded.message()));

    if (savePath == StandardStream) {
        if (!in)
            throw QuarloError(ErrorKind::FileAccess, "Cannot read standard input here. ");
        if (const Status opened = doc_->open(*in, StandardInput); !opened)
            throw QuarloError(opened.kind(), aboutFile(savePath, opened.message()));
    } else if (const Status opened = doc_->open(savePath); !opened) {
        throw QuarloError(opened.kind(), aboutFile(savePath, opened.message()));
    }
    doc_->setErrorHandler([this](const Error& error, bool) { reported_.push_back(error); });
}

void Session::throwIfFailed(const std::string& what)
{
    // A document that is no longer loaded counts as failed even when nothing was reported; it then
    // gets the internal error.
    if (reported_.empty() && doc_->loaded())
        return;
    // Copied, because clear() destroys the element.
    const Error error = reported_.empty() ? Error{ErrorKind::Internal, msg::InternalError} : reported_.front();
    reported_.clear();
    throw QuarloError(error.kind, what + ": " + error.message);
}

} // namespace quarlo::cli
