#include "CliSession.h"

#include "QuarloError.h"

#include <filesystem>
#include <system_error>

namespace quarlo::cli {

namespace fs = std::filesystem;

namespace {

// The library's file messages name the file already; the codec's short ones do not.
std::string AboutFile(const std::string& path, const std::string& message)
{
    if (message.find("\"" + path + "\"") != std::string::npos)
        return message;
    return "\"" + path + "\": " + message;
}

} // namespace

Session::Session(const std::string& savePath, const std::string& settingsPath)
    : savePath_(savePath), doc_(std::make_unique<SaveDocument>())
{
    if (!settingsPath.empty()) {
        // the window only loads files that exist; a missing one here is a typing error
        std::error_code ec;
        if (!fs::is_regular_file(settingsPath, ec))
            throw CliError(ExitDataError, "\"" + settingsPath + "\": no such settings file. ");
    }
    try {
        const SettingsLoadResult loaded = LoadSettings(settingsPath, settings_);
        if (!loaded.ok)
            throw CliError(ExitDataError, AboutFile(settingsPath, loaded.error));
    } catch (const QuarloError& e) {
        throw CliError(ExitDataError, e.message());
    }

    const std::string error = doc_->Open(savePath);
    if (!error.empty())
        throw CliError(ExitDataError, AboutFile(savePath, error));
    doc_->SetErrorHandler([this](const std::string& message, bool) { reported_.push_back(message); });
}

void Session::ThrowIfFailed(const std::string& what)
{
    if (reported_.empty() && doc_->Loaded())
        return;
    const std::string message = reported_.empty() ? std::string(msg::InternalError) : reported_.front();
    reported_.clear();
    throw CliError(ExitDataError, what + ": " + message);
}

} // namespace quarlo::cli
