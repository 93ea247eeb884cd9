#include "Cli.h"

#include "CliArgs.h"
#include "CliEdits.h"
#include "CliReport.h"
#include "CliSession.h"
#include "QuarloError.h"
#include "SaveFileOps.h"

#include <sys/stat.h>
#include <unistd.h>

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

// The rename in SaveTo would replace a read-only file; like the window on its home
// platform, refuse it instead (also when running with rights that ignore the bits).
void RefuseReadOnlyTarget(const std::string& target)
{
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0)
        throw CliError(ExitDataError, "Cannot write \"" + target + "\": the file is read-only. ");
}

int Set(const Options& o)
{
    Session session(o.save, o.settings);
    for (const Edit& edit : o.edits)
        ApplyEdit(session, edit);

    const std::string target = o.output ? *o.output : o.save;
    RefuseReadOnlyTarget(target);
    const std::string error = SaveTo(session.doc(), target);
    if (!error.empty())
        throw CliError(ExitDataError, error);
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
            out << (o.helpTopic == "show" ? ShowHelpText() : o.helpTopic == "set" ? SetHelpText() : UsageText());
            return ExitOk;
        case Command::Show:
            return Show(o, out);
        case Command::Set:
            return Set(o);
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
