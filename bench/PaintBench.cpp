// Time from process start to the window's first paint.
//
//   quarlo_paint_bench [FILE]     the real window, started as app/main.cpp starts it
//   quarlo_paint_bench --empty    a bare QMainWindow: what any Qt Widgets program pays
//   quarlo_paint_bench --skeleton a QMainWindow with menus, five tabs, a table and a dozen
//                                 controls: what any window with text and a page pays
//   quarlo_paint_bench --open FILE  SaveDocument::open of FILE alone, in a fresh process
//
// Prints one line of name=milliseconds pairs and exits: first_paint_ms (any widget's first
// paint), painted_ms (that frame done) and, with a FILE, opened_ms (the first paint with the
// save open). The start is QUARLO_PAINT_T0_US (microseconds since the epoch, set by the
// caller just before it starts the program) when given, else the kernel's start time of the
// process, which is good only to a clock tick.
// bench/heavy_saves.sh runs it with its own runtime and config folders, so that neither a
// running Quarlo nor its saved settings take part.

#include "MainWindow.h"
#include "SaveDocument.h"
#include "SingleInstance.h"
#include "UiHost.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

double clockMs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Milliseconds since the epoch at which the process started.
double processStartMs()
{
    if (const char* given = std::getenv("QUARLO_PAINT_T0_US"); given && *given)
        return std::strtod(given, nullptr) / 1e3;
    // /proc/self/stat: the 22nd field, clock ticks after boot; the name in field 2 may hold spaces
    std::ifstream stat("/proc/self/stat");
    const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int k = 3; k <= 22 && fields >> field; ++k) {
    }
    const double sinceBootMs = std::strtod(field.c_str(), nullptr) * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
    return clockMs(CLOCK_REALTIME) - clockMs(CLOCK_BOOTTIME) + sinceBootMs;
}

double sinceStart(double startMs)
{
    return clockMs(CLOCK_REALTIME) - startMs;
}

// Notes the first paint of any widget and when the event loop is back after it, that is when
// the first frame is done.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(double startMs) : startMs_(startMs) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && paintMs_ < 0) {
            paintMs_ = sinceStart(startMs_);
            QTimer::singleShot(0, this, [this] {
                paintedMs_ = sinceStart(startMs_);
                finishIfDone();
            });
        }
        if (event->type() == QEvent::Paint && opened_ && openedMs_ < 0 && opened_()) {
            openedMs_ = sinceStart(startMs_);
            QTimer::singleShot(0, this, [this] { finishIfDone(); });
        }
        return QObject::eventFilter(watched, event);
    }

    // The program's own start-up is over (the window shown, its file on the way); the rest is
    // up to the event loop, which may not run yet. opened, when given, tells when the file is
    // open: the first paint after that is when the save is shown.
    void started(std::function<bool()> opened = {})
    {
        opened_ = std::move(opened);
        QTimer::singleShot(0, this, [this] {
            startedUp_ = true;
            finishIfDone();
        });
    }

private:
    void finishIfDone()
    {
        if (!startedUp_ || paintedMs_ < 0 || (opened_ && openedMs_ < 0))
            return;
        std::printf("first_paint_ms=%.2f painted_ms=%.2f", paintMs_, paintedMs_);
        if (openedMs_ >= 0)
            std::printf(" opened_ms=%.2f", openedMs_);
        std::printf("\n");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    double startMs_;
    double paintMs_ = -1;
    double paintedMs_ = -1;
    double openedMs_ = -1;
    std::function<bool()> opened_;
    bool startedUp_ = false;
};

// The real error box would wait for a click that never comes.
class PrintingHost : public quarlo::QtUiHost {
public:
    void showError(QWidget*, const QString& message) override
    {
        std::fprintf(stderr, "quarlo_paint_bench: %s\n", qPrintable(message));
        std::exit(1);
    }
};

int openOnly(const char* file)
{
    quarlo::SaveDocument doc;
    const double begin = clockMs(CLOCK_MONOTONIC);
    const std::string error = doc.open(file).message();
    const double ms = clockMs(CLOCK_MONOTONIC) - begin;
    if (!error.empty()) {
        std::fprintf(stderr, "quarlo_paint_bench: %s\n", error.c_str());
        return 1;
    }
    std::printf("open_ms=%.2f\n", ms);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const double startMs = processStartMs();
    if (argc == 3 && std::strcmp(argv[1], "--open") == 0)
        return openOnly(argv[2]);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    FirstPaint probe(startMs);
    app.installEventFilter(&probe);
    // nothing painted within half a minute means something waits for an answer
    QTimer::singleShot(30000, &app, [] {
        std::fprintf(stderr, "quarlo_paint_bench: no paint within 30 s\n");
        QCoreApplication::exit(2);
    });

    if (argc > 1 && std::strcmp(argv[1], "--skeleton") == 0) {
        QMainWindow window;
        for (int m = 0; m < 5; ++m) {
            QMenu* menu = window.menuBar()->addMenu(QStringLiteral("Menu %1").arg(m));
            for (int a = 0; a < 8; ++a)
                menu->addAction(QStringLiteral("Action %1").arg(a));
        }
        auto* tabs = new QTabWidget;
        auto* page = new QWidget;
        auto* grid = new QGridLayout(page);
        auto* table = new QTableView;
        table->setModel(new QStandardItemModel(20, 3, page));
        grid->addWidget(table, 0, 0, 1, 4);
        for (int k = 0; k < 4; ++k) {
            grid->addWidget(new QPushButton(QStringLiteral("Button %1").arg(k)), 1, k);
            grid->addWidget(new QComboBox, 2, k);
            grid->addWidget(new QLineEdit, 3, k);
        }
        tabs->addTab(page, QStringLiteral("Page"));
        for (int t = 1; t < 5; ++t)
            tabs->addTab(new QWidget, QStringLiteral("Page %1").arg(t));
        window.setCentralWidget(tabs);
        window.statusBar()->showMessage(QStringLiteral("Ready"));
        window.show();
        probe.started();
        return app.exec();
    }
    if (argc > 1 && std::strcmp(argv[1], "--empty") == 0) {
        QMainWindow window;
        window.show();
        probe.started();
        return app.exec();
    }

    // The steps of app/main.cpp.
    QApplication::setApplicationName(QStringLiteral("Quarlo"));
    QApplication::setOrganizationName(QStringLiteral("Quarlo"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quarlo.Quarlo"));
    PrintingHost host;
    const QString file = argc > 1 ? QFileInfo(QFile::decodeName(argv[1])).absoluteFilePath() : QString();
    const QString name = quarlo::SingleInstance::defaultName();
    if (!name.isEmpty() && quarlo::SingleInstance::runningInstanceCheck(name, file)) {
        std::fprintf(stderr, "quarlo_paint_bench: a running copy answered; give this run its own XDG_RUNTIME_DIR\n");
        return 3;
    }
    quarlo::MainWindow window(host);
    if (window.initFailed())
        return 1;
    std::unique_ptr<quarlo::SingleInstance> instance;
    if (!name.isEmpty()) {
        instance = std::make_unique<quarlo::SingleInstance>(name);
        instance->listen();
    }
    window.showAtStart();
    window.openAtStart(file);
    if (file.isEmpty())
        probe.started();
    else
        probe.started([&window] { return window.document().loaded(); });
    return app.exec();
}
