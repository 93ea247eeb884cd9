#pragma once

// The real window for the page benchmarks, on Qt's offscreen platform.

#include "UiHost.h"

#include <QApplication>

namespace quarlo::bench {

// Opens whatever file it was given; every other question gets the answer that changes nothing.
class BenchHost : public UiHost {
public:
    explicit BenchHost(QString file) : file_(std::move(file)) {}
    void showError(QWidget*, const QString& message) override { errors << message; }
    void showMessage(QWidget*, const QString&) override {}
    std::optional<QString> chooseFile(QWidget*, const FileDialogRequest&) override { return file_; }
    void runDialog(QDialog*) override {}
    SaveChoice askToSave(QWidget*, const QString&) override { return SaveChoice::Cancel; }
    int choose(QWidget*, const QString&, const QString&, const QStringList& answers) override
    {
        return static_cast<int>(answers.size()) - 1;
    }
    QStringList errors;

private:
    QString file_;
};

inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "quarlo_bench";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QApplication app(argc, argv);
    }
}

} // namespace quarlo::bench
