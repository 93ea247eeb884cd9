#include "Cli.h"

#include "CliArgs.h"
#include "CliEdits.h"
#include "CliReport.h"
#include "CliSession.h"
#include "CliTree.h"
#include "ObjectTree.h"
#include "GameFolderNames.h"
#include "QuarloError.h"
#include "SaveFileOps.h"

#include <exception>
#include <filesystem>

namespace quarlo::cli {

namespace {

void printError(std::ostream& err, const std::string& message)
{
    std::string text = message;
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n'))
        text.pop_back();
    err << "quarlo-cli: " << text << "\n";
}

int show(const Options& o, std::ostream& out)
{
    Session session(o.save, o.settings);
    const SaveDocument& doc = session.doc();
    if (!doc.hasPageFields()) {
        // the JSON document's keys are the pages' fields: a script gets all of them or an error
        if (o.json)
            throw QuarloError(ErrorKind::MissingField, "\"" + o.save + "\": " + doc.pagesProblem());
        out << withoutPagesText(std::filesystem::path(o.save).filename().string(), doc);
        return ExitOk;
    }
    const Report report = buildReport(session);
    if (o.json)
        out << reportJson(report) << "\n";
    else
        out << reportText(report);
    return ExitOk;
}

int set(const Options& o)
{
    Session session(o.save, o.settings);
    if (o.actor)
        selectActor(session, *o.actor);
    applyEdits(session, o.edits);

    const std::string target = o.output ? *o.output : o.save;
    SaveOptions options;
    options.backup = !o.noBackup;
    // the opened file is replaced only while it is still what was read
    std::error_code ec;
    if (!o.output || std::filesystem::equivalent(*o.output, o.save, ec))
        options.expected = session.doc().openedIdentity();
    const Status saved = writeSave(session.doc(), target, options);
    if (!saved && saved.kind() == ErrorKind::BackupFailed)
        throw QuarloError(saved.kind(), saved.message() + "Nothing was written; --no-backup saves without a backup. ");
    if (!saved)
        throw QuarloError(saved.kind(), saved.message());
    return ExitOk;
}

// Every path is followed before anything is printed: a script gets all of its values or none.
int get(const Options& o, std::ostream& out)
{
    Session session(o.save, o.settings);
    const SaveDocument& doc = session.doc();
    std::vector<GotValue> values;
    for (const SavePath& path : o.paths) {
        const Result<PathTarget> target = resolveSavePath(doc, path);
        if (!target)
            throw QuarloError(target.kind(), target.message());
        values.push_back({savePathText(path), describeValue(target->tree, target->node, doc.image().bytes())});
    }
    out << (o.json ? gotJson(values) + "\n" : gotText(values));
    return ExitOk;
}

int tree(const Options& o, std::ostream& out)
{
    Session session(o.save, o.settings);
    ObjectTree tree(session.doc());
    TreeRequest request;
    request.depth = o.depth;
    if (!o.paths.empty()) {
        const Result<ObjectRef> start = tree.find(o.paths.front());
        if (!start)
            throw QuarloError(start.kind(), start.message());
        request.start = *start;
    }
    out << (o.json ? treeJson(tree, request) + "\n" : treeText(tree, request));
    return ExitOk;
}

int nameMap(const Options& o, std::ostream& out, std::ostream& err)
{
    const Result<GameFolderNames> names = readGameFolderNames(o.gameDir);
    if (!names)
        throw QuarloError(names.kind(), names.message());
    for (const std::string& note : names->notes)
        printError(err, "note: " + note);
    if (!o.output) {
        out << names->settingsText;
        return ExitOk;
    }
    if (const Status written = writeSettingsFile(*o.output, names->settingsText); !written)
        throw QuarloError(written.kind(), written.message());
    return ExitOk;
}

} // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const Result<Options> parsed = parseArguments(args);
    if (!parsed) {
        printError(err, parsed.message());
        return exitCodeFor(parsed.kind());
    }
    const Options& o = *parsed;
    try {
        switch (o.command) {
        case Command::Help:
            out << (o.helpTopic == "show"    ? showHelpText()
                    : o.helpTopic == "set"   ? setHelpText()
                    : o.helpTopic == "get"   ? getHelpText()
                    : o.helpTopic == "tree"  ? treeHelpText()
                    : o.helpTopic == "names" ? namesHelpText()
                                             : usageText());
            return ExitOk;
        case Command::Show:
            return show(o, out);
        case Command::Set:
            return set(o);
        case Command::Get:
            return get(o, out);
        case Command::Tree:
            return tree(o, out);
        case Command::Names:
            return nameMap(o, out, err);
        }
    } catch (const std::exception& e) {
        const Error error = errorOf(e);
        // a script running over many saves learns which one failed
        const std::string name = std::filesystem::path(o.save).filename().string();
        const bool named = o.save.empty() || error.message.find(name) != std::string::npos;
        printError(err, named ? error.message : o.save + ": " + error.message);
        return exitCodeFor(error.kind);
    }
    return ExitUsage;
}

} // namespace quarlo::cli
