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
        out << ReportJson(report) << "\n";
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
    const Status saved = WriteSave(session.doc(), target, options);
    if (!saved && saved.kind() == ErrorKind::BackupFailed)
        throw QuarloError(saved.kind(), saved.message() + "Nothing was written; --no-backup saves without a backup. ");
    if (!saved)
        throw QuarloError(saved.kind(), saved.message());
    return ExitOk;
}

// Every path is followed before anything is printed: a script gets all of its values or none.
int Get(const Options& o, std::ostream& out)
{
    Session session(o.save, o.settings);
    const SaveDocument& doc = session.doc();
    std::vector<GotValue> values;
    for (const SavePath& path : o.paths) {
        const Result<PathTarget> target = ResolveSavePath(doc, path);
        if (!target)
            throw QuarloError(target.kind(), target.message());
        values.push_back({SavePathText(path), DescribeValue(target->tree, target->node, doc.Image().bytes())});
    }
    out << (o.json ? GotJson(values) + "\n" : GotText(values));
    return ExitOk;
}

int Names(const Options& o, std::ostream& out, std::ostream& err)
{
    const Result<GameFolderNames> names = ReadGameFolderNames(o.gameDir);
    if (!names)
        throw QuarloError(names.kind(), names.message());
    for (const std::string& note : names->notes)
        PrintError(err, "note: " + note);
    if (!o.output) {
        out << names->settingsText;
        return ExitOk;
    }
    if (const Status written = WriteSettingsFile(*o.output, names->settingsText); !written)
        throw QuarloError(written.kind(), written.message());
    return ExitOk;
}

} // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const Result<Options> parsed = ParseArguments(args);
    if (!parsed) {
        PrintError(err, parsed.message());
        return ExitCodeFor(parsed.kind());
    }
    const Options& o = *parsed;
    try {
        switch (o.command) {
        case Command::Help:
            out << (o.helpTopic == "show"    ? ShowHelpText()
                    : o.helpTopic == "set"   ? SetHelpText()
                    : o.helpTopic == "get"   ? GetHelpText()
                    : o.helpTopic == "names" ? NamesHelpText()
                                             : UsageText());
            return ExitOk;
        case Command::Show:
            return Show(o, out);
        case Command::Set:
            return Set(o);
        case Command::Get:
            return Get(o, out);
        case Command::Names:
            return Names(o, out, err);
        }
    } catch (const std::exception& e) {
        const Error error = ErrorOf(e);
        PrintError(err, error.message);
        return ExitCodeFor(error.kind);
    }
    return ExitUsage;
}

} // namespace quarlo::cli
