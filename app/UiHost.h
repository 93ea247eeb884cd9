#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QDialog;
class QWidget;

namespace quarlo {

// What a file dialog is asked to show. The filter is "description|pattern|..." pairs.
struct FileDialogRequest {
    bool save = false;
    QString title;
    QString folder;
    QString fileName;
    QString filter;
    QString defaultSuffix;
    // Asks for a folder instead of a file (filter and suffix unused).
    bool chooseFolder = false;
};

enum class SaveChoice { Save, Discard, Cancel };

// Every modal interaction of the window goes through this, so that tests can answer it.
class UiHost {
public:
    virtual ~UiHost() = default;
    // The standard error box.
    virtual void showError(QWidget* parent, const QString& message) = 0;
    // The plain message box.
    virtual void showMessage(QWidget* parent, const QString& message) = 0;
    // A file dialog; nothing when the user cancels.
    virtual std::optional<QString> chooseFile(QWidget* parent, const FileDialogRequest& request) = 0;
    // Runs a ready-made modal dialog (the About box).
    virtual void runDialog(QDialog* dialog) = 0;
    // The open save has unsaved edits and is about to be left: save, discard or stay.
    virtual SaveChoice askToSave(QWidget* parent, const QString& fileName) = 0;
    // A question with its own answers; returns the index of the one chosen. The last answer
    // is the one that changes nothing, and closing the box gives it.
    virtual int choose(QWidget* parent, const QString& question, const QString& details, const QStringList& answers) = 0;
};

// The real thing: Qt's message boxes and file dialogs.
class QtUiHost : public UiHost {
public:
    void showError(QWidget* parent, const QString& message) override;
    void showMessage(QWidget* parent, const QString& message) override;
    std::optional<QString> chooseFile(QWidget* parent, const FileDialogRequest& request) override;
    void runDialog(QDialog* dialog) override;
    SaveChoice askToSave(QWidget* parent, const QString& fileName) override;
    int choose(QWidget* parent, const QString& question, const QString& details, const QStringList& answers) override;
};

// "Desc (*.a;*.b)|*.a;*.b|..." as Qt's "Desc (*.a *.A *.b *.B);;..." (patterns match either case).
QString qtFilterOf(const QString& filter);

} // namespace quarlo
