#include "Cli.h"

#include "CliArgs.h"
#include "CliEdits.h"
#include "CliReport.h"
#include "CliSession.h"
#include "GameFolderNames.h"
#include "QuarloError.h"
#include "SaveFileOps.h"

#include <exception>

namespace quarlo::cli {

namespace {

void PrintError(std::ostream& err, const std::string& message)
{
    std::string text = message;
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n'))
        text.pop_back();
    err << "quarlo-cli: " << text << "\n";
}

int Show(const Options& o, std::ostream& out)
{
    Session session(o.save, o.settings);
    const Report report = BuildReport(session);
    if (o.json)
        out << ReportJson(report).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    else
        out << ReportText(report);
    return ExitOk;
}

int Set(const Options& o)
{
    Session session(o.save, o.settings);
    if (o.actor)
        SelectActor(session, *o.actor);
    ApplyEdits(session, o.edits);

    const std::string target = o.output ? *o.output : o.save;
    SaveOptions options;
    options.backup = !o.noBackup;
    const SaveResult saved = WriteSave(session.doc(), target, options);
    if (saved.backupFailed)
        throw CliError(ExitDataError, saved.error + "Nothing was written; --no-backup saves without a backup. ");
    if (!saved.error.empty())
        throw CliError(ExitDataError, saved.error);
    return ExitOk;
}

int Names(const Options& o, std::ostream& out, std::ostream& err)
{
    const GameFolderNames names = ReadGameFolderNames(o.gameDir);
    if (!names.ok())
        throw CliError(ExitDataError, names.error);
    for (const std::string& note : names.notes)
        PrintError(err, "note: " + note);
    if (!o.output) {
        out << names.settingsText;
        return ExitOk;
    }
    const std::string failed = WriteSettingsFile(*o.output, names.settingsText);
    if (!failed.empty())
        throw CliError(ExitDataError, failed);
    return ExitOk;
}

} // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const ParsedOptions parsed = ParseArguments(args);
    if (!parsed.options) {
        PrintError(err, parsed.failure.message);
        return parsed.failure.code;
    }
    const Options& o = *parsed.options;
    try {
        switch (o.command) {
        case Command::Help:
            out << (o.helpTopic == "show"    ? ShowHelpText()
                    : o.helpTopic == "set"   ? SetHelpText()
                    : o.helpTopic == "names" ? NamesHelpText()
                                             : UsageText());
            return ExitOk;
        case Command::Show:
            return Show(o, out);
        case Command::Set:
            return Set(o);
        case Command::Names:
            return Names(o, out, err);
        }
    } catch (const CliError& e) {
        PrintError(err, e.what());
        return e.code();
    } catch (const std::bad_alloc&) {
        PrintError(err, msg::MemoryAllocationError);
        return ExitDataError;
    } catch (const std::exception& e) {
        PrintError(err, e.what());
        return ExitDataError;
    }
    return ExitUsage;
}

} // namespace quarlo::cli
