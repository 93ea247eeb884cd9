#pragma once

#include "UiHost.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

namespace quarlo::test {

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

    QStringList errors;
    QStringList messages;
    QList<std::optional<QString>> answers;
    QList<FileDialogRequest> asked;
    int dialogs = 0;
    std::function<void(QDialog*)> onDialog;
};

} // namespace quarlo::test
