#pragma once

#include "MiniSave.h"
#include "MainWindow.h"
#include "TestUiHost.h"

#include <QTabWidget>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

namespace quarlo::test {

// Oracle lines as Qt strings, for QCOMPARE.
inline QStringList qtLines(const std::vector<std::string>& lines)
{
    QStringList list;
    for (const std::string& line : lines)
        list << QString::fromStdString(line);
    return list;
}

// The window with its settings from a temporary folder, shown, active and on the given page.
struct WindowFixture {
    WindowFixture(const std::string& ini, int page)
    {
        writeFile(dir.file("names.ini"), std::vector<uint8_t>(ini.begin(), ini.end()));
        MainWindow::Options options;
        options.settingsPath = QString::fromStdString(dir.file("names.ini").string());
        w = std::make_unique<MainWindow>(host, options);
        w->showAtStart();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        child<QTabWidget>(w, "SelectPage")->setCurrentIndex(page);
    }
    // Writes the save beside the settings and opens it through File > Open.
    void openSave(const std::vector<uint8_t>& bytes)
    {
        writeFile(dir.file("game.rxdata"), bytes);
        host.answers << QString::fromStdString(dir.file("game.rxdata").string());
        child<QAction>(w, "MnOpen")->trigger();
    }

    TempDir dir;
    TestUiHost host;
    std::unique_ptr<MainWindow> w;
};

} // namespace quarlo::test
