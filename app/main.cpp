#include "Language.h"
#include "QuarloError.h"
#include "SingleInstance.h"
#include "MainWindow.h"
#include "UiHost.h"
#include "Version.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QLockFile>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

enum ExitCode : int { ExitOk = 0, ExitUsage = 2 };

void print(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// Qt's own options, which QApplication takes out of argv: accepted here, and not listed.
void addQtOptions(QCommandLineParser& parser)
{
    const char* const withValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                                     "geometry", "qwindowtitle", "title", "qwindowicon", "icon", "session", "style",
                                     "stylesheet", "display", "name", "qmljsdebugger"};
    const char* const flags[] = {"reverse", "widgetcount", "nograb", "dograb", "testability"};
    for (const char* name : withValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : flags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

struct StartOptions {
    QString file; // empty: none
    QString language; // --lang; empty: the setting's or the system's
    bool done = false;
    int exitCode = ExitOk;
    // what a start that ends here prints, and where; for one that goes on, notes for stderr
    QString output;
    std::FILE* stream = stdout;
};

// The --lang value as written, found before the parser runs so that its texts can be in that
// language; nothing when it is not given.
std::optional<QString> languageArgument(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--"))
            break;
        // single-dash words are long options too (-lang ja)
        QString name = argument.startsWith(QLatin1String("--")) ? argument.mid(2)
                       : argument.startsWith(u'-')             ? argument.mid(1)
                                                               : QString();
        if (name == QLatin1String("lang"))
            return i + 1 < arguments.size() ? arguments[i + 1] : QString();
        if (name.startsWith(QLatin1String("lang=")))
            return name.mid(5);
    }
    return std::nullopt;
}

// What the command line asks for, read before QApplication exists, so that --help, --version
// and a wrong option need no display; its texts in the language whose translations are installed.
StartOptions parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    // Qt's options are single-dash words (-platform, -style)
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QCoreApplication::translate("quarlo::CommandLine", "Quarlo edits RPGXP and RPGVX saved games."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QCoreApplication::translate("quarlo::CommandLine", "Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QCoreApplication::translate("quarlo::CommandLine", "Show the version and exit."));
    const QCommandLineOption lang(
        QStringLiteral("lang"),
        QCoreApplication::translate("quarlo::CommandLine", "Show the window in LANGUAGE (%1) instead of the system's.")
            .arg(quarlo::availableLanguages().join(QStringLiteral(", "))),
        QStringLiteral("LANGUAGE"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(lang);
    addQtOptions(parser);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QCoreApplication::translate("quarlo::CommandLine",
                                                             "A save or settings file to open; a window already running "
                                                             "opens it instead. Only the first file given is opened."),
                                 QStringLiteral("[FILE]"));

    StartOptions start;
    start.done = true;
    const QString tryHelp = QCoreApplication::translate("quarlo::CommandLine", "Try \"quarlo --help\".");
    if (!parser.parse(arguments)) {
        start.output = QStringLiteral("quarlo: %1\n%2\n").arg(parser.errorText(), tryHelp);
        start.stream = stderr;
        start.exitCode = ExitUsage;
        return start;
    }
    if (parser.isSet(help)) {
        start.output = parser.helpText();
        return start;
    }
    if (parser.isSet(version)) {
        start.output = QStringLiteral("quarlo %1\n").arg(QString::fromLatin1(quarlo::QuarloVersion));
        return start;
    }
    if (parser.isSet(lang)) {
        start.language = quarlo::supportedLanguage(parser.value(lang));
        if (start.language.isEmpty()) {
            start.output = QStringLiteral("quarlo: %1\n%2\n")
                               .arg(QCoreApplication::translate("quarlo::CommandLine",
                                                                "no translation for the language \"%1\"; there are: %2.")
                                        .arg(parser.value(lang), quarlo::availableLanguages().join(QStringLiteral(", "))),
                                    tryHelp);
            start.stream = stderr;
            start.exitCode = ExitUsage;
            return start;
        }
    }
    const QStringList files = parser.positionalArguments();
    for (qsizetype i = 1; i < files.size(); ++i)
        start.output += QStringLiteral("quarlo: %1\n")
                            .arg(QCoreApplication::translate("quarlo::CommandLine",
                                                             "only one file opens; \"%1\" is left out.")
                                     .arg(files[i]));
    start.stream = stderr;
    start.done = false;
    if (!files.isEmpty())
        start.file = QFileInfo(files.front()).absoluteFilePath();
    return start;
}

} // namespace

int main(int argc, char** argv)
{
    // the language setting is read before any application object exists
    QCoreApplication::setApplicationName(QStringLiteral("Quarlo"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(quarlo::QuarloVersion));
    QCoreApplication::setOrganizationName(QStringLiteral("Quarlo"));
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    StartOptions start = parseCommandLine(arguments);
    if (start.done) {
        // read again in the user's language: translations need an application object, and
        // one without a display is all that a start that prints and ends may have
        // (named so that the help's usage line says "quarlo" wherever it was started from)
        int count = 1;
        char name[] = "quarlo";
        char* names[] = {name, nullptr};
        const QCoreApplication core(count, names);
        // a --lang naming no translation is the error printed, in the setting's language
        QString wanted = languageArgument(arguments).value_or(QString());
        if (quarlo::supportedLanguage(wanted).isEmpty())
            wanted.clear();
        quarlo::installTranslations(quarlo::chosenLanguage(wanted));
        start = parseCommandLine(arguments);
        print(start.stream, start.output);
        return start.exitCode;
    }

    QApplication app(argc, argv);
    // ties the window to its installed desktop entry and icon
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quarlo.Quarlo"));
    quarlo::installTranslations(quarlo::chosenLanguage(start.language));
    // the notes about the files left out, in the window's language
    if (!start.output.isEmpty())
        print(stderr, parseCommandLine(arguments).output);
    quarlo::QtUiHost host;
    try {
        // the file opens as a dropped one would, in the copy already running if any
        const QString& file = start.file;
        // without a private place for the socket every start is a first one
        const QString name = quarlo::SingleInstance::defaultName();
        quarlo::SingleInstance::Start claimed;
        if (!name.isEmpty()) {
            claimed = quarlo::SingleInstance::claim(name, file);
            if (claimed.handedOver)
                return 0;
        }
        quarlo::MainWindow window(host);
        if (window.initFailed())
            return 0;
        std::unique_ptr<quarlo::SingleInstance> instance;
        // without the lock another copy may be listening already: never take its socket
        if (!name.isEmpty() && claimed.lock) {
            instance = std::make_unique<quarlo::SingleInstance>(name);
            instance->listen();
            QObject::connect(instance.get(), &quarlo::SingleInstance::raiseRequested, &window,
                             &quarlo::MainWindow::bringForward);
            QObject::connect(instance.get(), &quarlo::SingleInstance::openRequested, &window,
                             &quarlo::MainWindow::openFromOutside);
        }
        window.showAtStart();
        window.openAtStart(file);
        app.exec();
    } catch (const std::exception& e) {
        host.showError(nullptr, QString::fromUtf8(e.what()));
    } catch (...) {
        host.showError(nullptr, QString());
    }
    return 0;
}
