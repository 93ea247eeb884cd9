#include "Cli.h"

#include "CliArgs.h"
#include "CliChanges.h"
#include "CliEdits.h"
#include "CliReport.h"
#include "CliSession.h"
#include "CliTree.h"
#include "ObjectTree.h"
#include "GameFolderNames.h"
#include "QuarloError.h"
#include "SaveFileOps.h"
#include "Version.h"

#include <cerrno>
#include <cstring>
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

int show(const Options& o, std::ostream& out, const Console& console)
{
    Session session(o.save, o.settings, console.in);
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

// The whole save to standard output: a failed or short write is an error, never a success.
void writeToOutput(const SaveDocument& doc, std::ostream& out)
{
    if (!doc.loaded())
        throw QuarloError(ErrorKind::Internal, msg::InternalError);
    if (const Status checked = doc.checkBeforeWrite(); !checked)
        throw QuarloError(checked.kind(), checked.message());
    const std::span<const uint8_t> bytes = doc.image().bytes();
    errno = 0;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
        const int error = errno;
        throw QuarloError(ErrorKind::FileAccess, std::string("Cannot write the save to standard output: ") +
                                                     (error != 0 ? std::strerror(error) : "the write failed") + ". ");
    }
}

// The last look at the document: told from its undo history, its image becomes the save as
// edited, so that no second copy of the save is held; the document is closed after.
std::vector<ValueChange> changesOfEdits(SaveDocument& doc)
{
    Result<std::vector<ValueChange>> changes = takeChangesOfEdits(doc);
    if (!changes)
        throw QuarloError(changes.kind(), changes.message());
    return std::move(*changes);
}

int set(const Options& o, std::ostream& out, std::ostream& err, const Console& console)
{
    const bool toOutput = o.output && *o.output == StandardStream;
    if (toOutput && !o.dryRun && console.outIsTerminal)
        throw QuarloError(ErrorKind::Usage, "standard output is a terminal, and a save is binary: redirect it to a "
                                            "file or a pipe, or write to a file with -o FILE. ");
    Session session(o.save, o.settings, console.in);
    // a save the game would not read as Quarlo does is not edited without a word
    if (!o.quiet) {
        for (const std::string& warning : session.doc().warnings())
            printError(err, "warning: " + warning);
    }
    const bool tellChanges = o.dryRun || !o.quiet;
    if (o.actor)
        selectActor(session, *o.actor);
    applyEdits(session, o.edits);

    if (o.dryRun) {
        // the checks a write makes before it touches any file
        if (const Status checked = session.doc().checkBeforeWrite(); !checked)
            throw QuarloError(checked.kind(), checked.message());
        const std::vector<ValueChange> changes = changesOfEdits(session.doc());
        out << (o.json ? changesJson(changes) + "\n" : changesText(changes));
        return ExitOk;
    }

    const std::string target = o.output ? *o.output : o.save;
    if (toOutput) {
        writeToOutput(session.doc(), out);
    } else {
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
    }
    if (tellChanges) {
        std::string told;
        try {
            told = changesSummary(changesOfEdits(session.doc()));
        } catch (const std::exception& e) {
            // the save is written: a line that cannot be told (out of memory) fails nothing
            std::string why = errorMessage(e);
            while (!why.empty() && (why.back() == ' ' || why.back() == '.'))
                why.pop_back();
            told = "what changed cannot be told (" + why + ")";
        }
        printError(err, "wrote " + (toOutput ? std::string("standard output") : target) + ": " + told + ".");
    }
    return ExitOk;
}

// Every path is followed before anything is printed: a script gets all of its values or none.
int get(const Options& o, std::ostream& out, const Console& console)
{
    Session session(o.save, o.settings, console.in);
    const SaveDocument& doc = session.doc();
    // the tree reads only the rows on the way, not the whole dump the value lies in
    ObjectTree tree(doc);
    std::vector<GotValue> values;
    for (const SavePath& path : o.paths) {
        const Result<std::optional<ObjectRef>> found = tree.lookUp(path);
        if (!found)
            throw QuarloError(found.kind(), found.message());
        if (*found) {
            values.push_back({savePathText(path), tree.describe(**found)});
            continue;
        }
        if (const std::optional<ObjectRef> linked = tree.findThroughLinks(path)) {
            values.push_back({savePathText(path), tree.describe(*linked)});
            continue;
        }
        // through a link the tree does not follow: as the walk of the whole dump reads it, or why not
        const Result<PathTarget> target = resolveSavePath(doc, path);
        if (!target)
            throw QuarloError(target.kind(), target.message());
        values.push_back({savePathText(path), describeValue(target->tree, target->node, doc.image().bytes())});
    }
    out << (o.json ? gotJson(values) + "\n" : gotText(values));
    return ExitOk;
}

int tree(const Options& o, std::ostream& out, const Console& console)
{
    Session session(o.save, o.settings, console.in);
    ObjectTree tree(session.doc());
    TreeRequest request;
    request.depth = o.depth;
    if (!o.paths.empty()) {
        const Result<ObjectRef> start = tree.find(o.paths.front());
        if (!start)
            throw QuarloError(start.kind(), start.message());
        request.start = *start;
    }
    if (o.json)
        writeTreeJson(tree, request, out);
    else
        writeTreeText(tree, request, out);
    return ExitOk;
}

// Exits as diff(1) does: 0 the same, 1 different, 2 trouble, which a damaged save is even when
// its whole dumps could be compared.
int diff(const Options& o, std::ostream& out, std::ostream& err, const Console& console)
{
    Session first(o.save, o.settings, console.in);
    Session second(o.other, o.settings, console.in);
    const std::vector<ValueChange> changes = compareSaves(first.doc(), second.doc());
    const Settings& names = first.settings();
    out << (o.json ? changesJson(changes, &names) + "\n" : changesText(changes, &names));
    bool damaged = false;
    for (Session* s : {&first, &second}) {
        if (s->doc().damage()) {
            damaged = true;
            printError(err, s->doc().damageText() + "Only its whole dumps were compared.");
        }
    }
    if (damaged)
        return ExitDiffTrouble;
    return changes.empty() ? ExitOk : ExitDataError;
}

int nameMap(const Options& o, std::ostream& out, std::ostream& err)
{
    const Result<GameFolderNames> names = readGameFolderNames(o.gameDir);
    if (!names)
        throw QuarloError(names.kind(), names.message());
    for (const std::string& note : names->notes)
        printError(err, "note: " + note);
    if (!o.output || *o.output == StandardStream) {
        out << names->settingsText;
        return ExitOk;
    }
    if (const Status written = writeSettingsFile(*o.output, names->settingsText); !written)
        throw QuarloError(written.kind(), written.message());
    return ExitOk;
}

} // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const Console& console)
{
    const Result<Options> parsed = parseArguments(args);
    if (!parsed) {
        printError(err, parsed.message());
        return exitCodeFor(parsed.kind());
    }
    const Options& o = *parsed;
    if (o.command != Command::Names && o.save == StandardStream && console.inIsTerminal) {
        printError(err, "standard input is a terminal; pipe or redirect a save into it, or name the file.");
        return ExitUsage;
    }
    try {
        switch (o.command) {
        case Command::Help:
            out << (o.helpTopic == "show"    ? showHelpText()
                    : o.helpTopic == "set"   ? setHelpText()
                    : o.helpTopic == "get"   ? getHelpText()
                    : o.helpTopic == "tree"  ? treeHelpText()
                    : o.helpTopic == "diff"  ? diffHelpText()
                    : o.helpTopic == "names" ? namesHelpText()
                                             : usageText());
            return ExitOk;
        case Command::Version:
            out << "quarlo-cli " << QuarloVersion << "\n";
            return ExitOk;
        case Command::Show:
            return show(o, out, console);
        case Command::Set:
            return set(o, out, err, console);
        case Command::Get:
            return get(o, out, console);
        case Command::Tree:
            return tree(o, out, console);
        case Command::Names:
            return nameMap(o, out, err);
        case Command::Diff:
            return diff(o, out, err, console);
        }
    } catch (const std::exception& e) {
        const Error error = errorOf(e);
        // the messages of both saves name their file
        if (o.command == Command::Diff) {
            printError(err, error.message);
            return ExitDiffTrouble;
        }
        // a script running over many saves learns which one failed
        const std::string name = std::filesystem::path(o.save).filename().string();
        const bool named = o.save.empty() || o.save == "-" || error.message.find(name) != std::string::npos;
        printError(err, named ? error.message : o.save + ": " + error.message);
        return exitCodeFor(error.kind);
    }
    return ExitUsage;
}

} // namespace quarlo::cli
