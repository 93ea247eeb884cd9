#include "UiHost.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

namespace quarlo {

QString QtFilterOf(const QString& filter)
{
    const QStringList parts = filter.split('|');
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        description.remove(QRegularExpression(R"(\s*\([^)]*\)\s*$)"));
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
            patterns << p;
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
    dialog.setNameFilter(QtFilterOf(request.filter));
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (request.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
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
            QStringLiteral("%1 does not exist.\nDo you want to create it?").arg(QFileInfo(chosen).fileName()));
        if (answer != QMessageBox::Yes)
            return std::nullopt;
    }
    return chosen;
}

void QtUiHost::runDialog(QDialog* dialog)
{
    dialog->exec();
}

} // namespace quarlo
