#pragma once

#include "MiniSave.h"
#include "TMainF.h"
#include "TestUiHost.h"

#include <QTabWidget>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

namespace quarlo::test {

// Oracle lines as Qt strings, for QCOMPARE.
inline QStringList QtLines(const std::vector<std::string>& lines)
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
        WriteFile(dir.file("names.ini"), std::vector<uint8_t>(ini.begin(), ini.end()));
        TMainF::Options options;
        options.settingsPath = QString::fromStdString(dir.file("names.ini").string());
        w = std::make_unique<TMainF>(host, options);
        w->FormCreate();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->SelectPage->setCurrentIndex(page);
    }
    // Writes the save beside the settings and opens it through File > Open.
    void openSave(const std::vector<uint8_t>& bytes)
    {
        WriteFile(dir.file("game.rxdata"), bytes);
        host.answers << QString::fromStdString(dir.file("game.rxdata").string());
        w->MnOpen->trigger();
    }

    TempDir dir;
    TestUiHost host;
    std::unique_ptr<TMainF> w;
};

} // namespace quarlo::test
