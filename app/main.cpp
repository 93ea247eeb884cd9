#include "QuarloError.h"
#include "SingleInstance.h"
#include "MainWindow.h"
#include "UiHost.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarlo"));
    QApplication::setOrganizationName(QStringLiteral("Quarlo"));
    // ties the window to its installed desktop entry and icon
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quarlo.Quarlo"));
    quarlo::QtUiHost host;
    try {
        // quarlo [FILE]: the file opens as a dropped one would, in the copy already running if any.
        // QApplication has taken its own options out of argv.
        const QString file = argc > 1 ? QFileInfo(QFile::decodeName(argv[1])).absoluteFilePath() : QString();
        // without a private place for the socket every start is a first one
        const QString name = quarlo::SingleInstance::defaultName();
        if (!name.isEmpty() && quarlo::SingleInstance::runningInstanceCheck(name, file))
            return 0;
        quarlo::MainWindow window(host);
        if (window.initFailed())
            return 0;
        std::unique_ptr<quarlo::SingleInstance> instance;
        if (!name.isEmpty()) {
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
