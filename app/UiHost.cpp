/*
 * Puts the window's questions to the user as modal Qt dialogs and turns the answers into plain
 * values: an optional path, a SaveChoice or an index. The calls block until the user is done, and
 * nothing is kept between them. Leaving a question without a clear answer gives the result that
 * changes nothing. File filters pass through qtFilterOf, which looks up translations by the texts
 * in FilterDescriptions.
 */
#include "UiHost.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace quarlo {

namespace {

// The descriptions of the core's file filters, for lupdate; qtFilterOf translates them.
[[maybe_unused]] const char* const FilterDescriptions[] = {
    QT_TRANSLATE_NOOP("quarlo::UiHost", "RPGXP/RPGVX Data"),
    QT_TRANSLATE_NOOP("quarlo::UiHost", "RPGXP/RPGVX Data Backup"),
    QT_TRANSLATE_NOOP("quarlo::UiHost", "RPGXP Data"),
    QT_TRANSLATE_NOOP("quarlo::UiHost", "RPGVX Data"),
    QT_TRANSLATE_NOOP("quarlo::UiHost", "All files"),
};

} // namespace

QString qtFilterOf(const QString& filter)
{
    const QStringList parts = filter.split('|');
    QStringList entries;
    // Parts are taken in pairs, so a description without a pattern, such as the empty part after a
    // closing "|", is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        // Cuts the bracketed patterns off the end, since the translation is looked up by the bare
        // text: "All files (*.*)" becomes "All files".
        description.remove(QRegularExpression(R"(\s*\([^)]*\)\s*$)"));
        description = QCoreApplication::translate("quarlo::UiHost", description.toUtf8().constData());
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
            patterns << p;
            // Adds the upper-case form only where it differs: "*.dat" gives "*.dat *.DAT", while
            // "*.*" stays single.
            if (p.toUpper() != p)
                patterns << p.toUpper();
        }
        entries << description + " (" + patterns.join(' ') + ")";
    }
    return entries.join(";;");
}

void QtUiHost::showError(QWidget* parent, const QString& message)
{
    QMessageBox::critical(parent, QStringLiteral("Quarlo"), message);
}

void QtUiHost::showMessage(QWidget* parent, const QString& message)
{
    QMessageBox::information(parent, QStringLiteral("Quarlo"), message);
}

std::optional<QString> QtUiHost::chooseFile(QWidget* parent, const FileDialogRequest& request)
{
    QFileDialog dialog(parent, request.title, request.folder);
    if (!request.chooseFolder)
        dialog.setNameFilter(qtFilterOf(request.filter));
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (request.chooseFolder) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
    } else if (request.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Leaves Qt's own question about replacing an existing file switched on; the question
        // further down covers the opposite case, a name that does not exist yet.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    if (request.save && !QFileInfo::exists(chosen)) {
        const auto answer = QMessageBox::question(parent, request.title,
            QCoreApplication::translate("quarlo::UiHost", "%1 does not exist.\nDo you want to create it?").arg(QFileInfo(chosen).fileName()));
        // Any answer but Yes ends the whole request as a cancel; the file dialog is not shown
        // again.
        if (answer != QMessageBox::Yes)
            return std::nullopt;
    }
    return chosen;
}

void QtUiHost::runDialog(QDialog* dialog)
{
    dialog->exec();
}

SaveChoice QtUiHost::askToSave(QWidget* parent, const QString& fileName)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Quarlo"),
                    QCoreApplication::translate("quarlo::UiHost", "\"%1\" has unsaved edits.").arg(fileName),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setInformativeText(QCoreApplication::translate("quarlo::UiHost", "Save them before it is closed?"));
    box.setDefaultButton(QMessageBox::Save);
    // Escape and the close button count as Cancel, so the edits are neither saved nor dropped.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save: return SaveChoice::Save;
    case QMessageBox::Discard: return SaveChoice::Discard;
    default: return SaveChoice::Cancel;
    }
}

} // namespace quarlo

namespace quarlo {

// Maps the clicked button back to its index in answers by keeping the buttons in that order,
// because Qt may arrange them differently on screen according to their roles.
int QtUiHost::choose(QWidget* parent, const QString& question, const QString& details, const QStringList& answers)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Quarlo"), question, QMessageBox::NoButton, parent);
    box.setInformativeText(details);
    QList<QAbstractButton*> buttons;
    for (int i = 0; i < answers.size(); ++i) {
        const bool last = i == answers.size() - 1;
        buttons << box.addButton(answers.at(i), last ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    }
    if (!buttons.isEmpty()) {
        // The last answer takes both Escape and Enter, so a hasty key press changes nothing.
        box.setEscapeButton(buttons.last());
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.last()));
    }
    box.exec();
    const int chosen = static_cast<int>(buttons.indexOf(box.clickedButton()));
    // A click that matches no listed button counts as the last answer: with three answers, -1
    // becomes 2. An empty list returns -1.
    return chosen < 0 ? static_cast<int>(answers.size()) - 1 : chosen;
}

} // namespace quarlo
