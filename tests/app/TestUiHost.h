#pragma once

#include "FindControl.h"
#include "UiHost.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QSettings>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

namespace quarlo::test {

// The window's remembered size and place go to a folder of the test run, never the user's.
inline const bool IsolatedUserSettings = [] {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QDir::tempPath() + QStringLiteral("/quarlo-test-settings-") +
                           QString::number(QCoreApplication::applicationPid()));
    return true;
}();

// Records every message and answers file dialogs from a queue; never blocks.
class TestUiHost : public UiHost {
public:
    void showError(QWidget*, const QString& message) override { errors << message; }
    void showMessage(QWidget*, const QString& message) override { messages << message; }
    std::optional<QString> chooseFile(QWidget*, const FileDialogRequest& request) override
    {
        asked << request;
        if (answers.isEmpty())
            return std::nullopt;
        return answers.takeFirst();
    }
    void runDialog(QDialog* dialog) override
    {
        ++dialogs;
        if (onDialog)
            onDialog(dialog);
    }
    // An unexpected question is answered Cancel and still counted.
    SaveChoice askToSave(QWidget*, const QString& fileName) override
    {
        saveQuestions << fileName;
        return saveAnswers.isEmpty() ? SaveChoice::Cancel : saveAnswers.takeFirst();
    }

    // An unexpected question is answered with its last answer (the one that changes nothing).
    int choose(QWidget*, const QString& question, const QString&, const QStringList& choices) override
    {
        questions << question;
        return choiceAnswers.isEmpty() ? static_cast<int>(choices.size()) - 1 : choiceAnswers.takeFirst();
    }

    QStringList errors;
    QStringList messages;
    QList<std::optional<QString>> answers;
    QList<FileDialogRequest> asked;
    int dialogs = 0;
    QStringList saveQuestions;
    QList<SaveChoice> saveAnswers;
    QStringList questions;
    QList<int> choiceAnswers;
    std::function<void(QDialog*)> onDialog;
};

} // namespace quarlo::test
