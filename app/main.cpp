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
};

// Read before QApplication exists, so that --help, --version and a wrong option need no display.
StartOptions parseCommandLine(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    // Qt's options are single-dash words (-platform, -style)
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral("Quarlo edits RPGXP and RPGVX saved games."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption lang(QStringLiteral("lang"),
                                  QStringLiteral("Show the window in LANGUAGE (%1) instead of the system's.")
                                      .arg(quarlo::availableLanguages().join(QStringLiteral(", "))),
                                  QStringLiteral("LANGUAGE"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(lang);
    addQtOptions(parser);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("A save or settings file to open; a window already running opens it "
                                                "instead. Only the first file given is opened."),
                                 QStringLiteral("[FILE]"));

    StartOptions start;
    start.done = true;
    if (!parser.parse(arguments)) {
        print(stderr, QStringLiteral("quarlo: %1\nTry \"quarlo --help\".\n").arg(parser.errorText()));
        start.exitCode = ExitUsage;
        return start;
    }
    if (parser.isSet(help)) {
        // without an application object the parser cannot know the program's name
        QString text = parser.helpText();
        text.replace(QStringLiteral("<executable_name>"), QStringLiteral("quarlo"));
        print(stdout, text);
        return start;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("quarlo %1\n").arg(QString::fromLatin1(quarlo::QuarloVersion)));
        return start;
    }
    if (parser.isSet(lang)) {
        start.language = quarlo::supportedLanguage(parser.value(lang));
        if (start.language.isEmpty()) {
            print(stderr, QStringLiteral("quarlo: no translation for the language \"%1\"; there are: %2.\nTry \"quarlo --help\".\n")
                              .arg(parser.value(lang), quarlo::availableLanguages().join(QStringLiteral(", "))));
            start.exitCode = ExitUsage;
            return start;
        }
    }
    const QStringList files = parser.positionalArguments();
    for (qsizetype i = 1; i < files.size(); ++i)
        print(stderr, QStringLiteral("quarlo: only one file opens; \"%1\" is left out.\n").arg(files[i]));
    start.done = false;
    if (!files.isEmpty())
        start.file = QFileInfo(files.front()).absoluteFilePath();
    return start;
}

} // namespace

int main(int argc, char** argv)
{
    const StartOptions start = parseCommandLine(argc, argv);
    if (start.done)
        return start.exitCode;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarlo"));
    QApplication::setApplicationVersion(QString::fromLatin1(quarlo::QuarloVersion));
    QApplication::setOrganizationName(QStringLiteral("Quarlo"));
    // ties the window to its installed desktop entry and icon
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quarlo.Quarlo"));
    quarlo::installTranslations(quarlo::chosenLanguage(start.language));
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
        if (!file.isEmpty())
            window.openFromOutside(file);
        app.exec();
    } catch (const std::exception& e) {
        host.showError(nullptr, QString::fromUtf8(e.what()));
    } catch (...) {
        host.showError(nullptr, QString());
    }
    return 0;
}
