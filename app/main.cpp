#include "QuarloError.h"
#include "SingleInstance.h"
#include "TMainF.h"
#include "UiHost.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarlo"));
    quarlo::QtUiHost host;
    try {
        // The command line is ignored: a second start only brings the first copy forward.
        const QString name = quarlo::SingleInstance::DefaultName();
        if (quarlo::SingleInstance::RunningInstanceCheck(name))
            return 0;
        quarlo::TMainF window(host);
        if (window.InitFailed())
            return 0;
        quarlo::SingleInstance instance(name);
        instance.listen();
        QObject::connect(&instance, &quarlo::SingleInstance::raiseRequested, &window, &quarlo::TMainF::BringForward);
        window.FormCreate();
        app.exec();
    } catch (const std::exception& e) {
        host.showError(nullptr, QString::fromUtf8(e.what()));
    } catch (...) {
        host.showError(nullptr, QString());
    }
    return 0;
}
