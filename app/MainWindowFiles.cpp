#include "MainWindow.h"

#include "Controls.h"
#include "GameFolderNames.h"
#include "MessageText.h"
#include "PartyPage.h"
#include "PlayerPage.h"
#include "QuarloError.h"
#include "RepeatAccelerator.h"
#include "SaveFileOps.h"
#include "SnapshotWindow.h"
#include "Utility.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>

// The file commands: open, reload, save, save as, close, settings files, drops and hand-overs.

namespace quarlo {

void MainWindow::openSequence(bool showDialog)
{
    if (!maybeSave())
        return;
    if (showDialog) {
        FileDialogRequest request{false, QStringLiteral("Open"), openSaveDialog_.initialDir, QString(),
                            openSaveDialog_.filter, openSaveDialog_.defaultExt};
        const auto chosen = ui_.chooseFile(this, request);
        if (!chosen || chosen->isEmpty())
            return;
        openSaveDialog_.fileName = *chosen;
    }
    reloadDroppingEdits();
}

bool MainWindow::openFromDialog(FileDialogState& dialog)
{
    if (&dialog == &openSaveDialog_) {
        openSave();
        return doc_.loaded();
    }
    if (&dialog != &settingsDialog_)
        return false;
    try {
        dialog.initialDir = folderOf(dialog.fileName);
        const Status result = loadSettings(QFile::encodeName(dialog.fileName).toStdString(), settings_);
        if (!result) {
            showError(messageText(result.error()));
            return false;
        }
        titleBase_ = displayName(settings_.TitleBase);
        playerPage_->setEquipmentBoxes();
        setCaption(doc_.loaded());
        showCurrentPage();
        showStatus(QStringLiteral("Settings loaded from %1.").arg(dialog.fileName));
        return true;
    } catch (const std::exception& e) {
        showError(messageText(errorOf(e)));
        return false;
    }
}

void MainWindow::openSave()
{
    const QString path = openSaveDialog_.fileName;
    openSaveDialog_.initialDir = folderOf(path);
    if (doc_.loaded())
        setFileState(false);
    const GameVariant byName = extensionVariant(toStd(path), doc_.variant());
    const Status opened = doc_.open(toStd(path));
    // a damaged file whose fields are missing says so after the usual message
    const bool notFound = !opened && opened.kind() == ErrorKind::MissingField;
    if (opened || opened.kind() == ErrorKind::NotASave || notFound) {
        const SaveFilter filter = saveAsFilterFor(byName);
        saveAsDialog_.filter = fromStd(filter.filter);
        saveAsDialog_.defaultExt = fromStd(filter.defaultExtension);
    }
    if (!opened) {
        if (notFound)
            closeSave();
        else
            setCaption(false);
        showStatus(QStringLiteral("Could not open %1.").arg(QFileInfo(path).fileName()));
        showError(messageText(opened.error()));
        return;
    }
    fileIdentity_ = doc_.openedIdentity();
    setCaption(true);
    setFileState(true);
    playerPage_->setStatCaptions(doc_.statCaptions());
    showCurrentPage();
    if (doc_.loaded())
        showSystemMenu();
    showOpenedStatus();
    if (doc_.loaded() && doc_.damage())
        showError(messageText(doc_.damageMessage() + Message(msg::PagesOpenUnsaveable)));
}

void MainWindow::closeSave()
{
    doc_.close();
    openSaveDialog_.fileName.clear();
    saveAsDialog_.fileName.clear();
    hideSnapshotWindow();
    setWindowTitle(titleBase_);
    setFileState(false);
    showStatus(QStringLiteral("No save is open."));
}

bool MainWindow::settlePendingStatistics()
{
    ActorEditor& actor = playerPage_->editor();
    if (!doc_.loaded() || !actor.anyPending())
        return true;
    // values shown in the list but not yet written would otherwise be lost without a word
    const int answer = ui_.choose(this, QStringLiteral("The Player page shows statistics not yet written with Change."),
                                  QStringLiteral("Change writes them into the save; Discard drops them."),
                                  {QStringLiteral("&Change"), QStringLiteral("&Discard"), QStringLiteral("Cancel")});
    if (answer == 2)
        return false;
    playerPage_->settlePending(answer == 0);
    return doc_.loaded();
}

bool MainWindow::save()
{
    if (!settlePendingStatistics())
        return false;
    switch (decideSave(doc_.loaded(), toStd(openSaveDialog_.fileName))) {
    case SaveAction::Nothing:
        return false;
    case SaveAction::InPlace: {
        const QString path = openSaveDialog_.fileName;
        // the game may have saved to the file since: never overwrite that without a word
        if (const std::optional<FileIdentity> now = identityOf(toStd(path)); now != fileIdentity_)
            return now ? askChangedOnDisk(path) == 0 && writeTo(path, true) : saveOverGoneFile(path);
        return writeTo(path, true, fileIdentity_);
    }
    case SaveAction::SaveAs:
        return saveAs();
    }
    return false;
}

int MainWindow::askChangedOnDisk(const QString& path)
{
    const int answer = ui_.choose(
        this, QStringLiteral("\"%1\" was changed on disk since it was opened or saved.").arg(QFileInfo(path).fileName()),
        QStringLiteral("Overwriting it keeps the file on disk as the backup. Reloading drops the edits made here."),
        {QStringLiteral("&Overwrite"), QStringLiteral("&Reload"), QStringLiteral("Cancel")});
    if (answer == 1)
        reloadDroppingEdits();
    return answer;
}

bool MainWindow::saveOverGoneFile(const QString& path)
{
    // nothing is there to reload: the edits here are all that is left of the save
    const int answer = ui_.choose(
        this,
        QStringLiteral("\"%1\" is no longer on disk: it was deleted or moved since it was opened.").arg(QFileInfo(path).fileName()),
        QStringLiteral("Saving writes it again, with the edits made here."),
        {QStringLiteral("&Save"), QStringLiteral("Save &as..."), QStringLiteral("Cancel")});
    if (answer == 0)
        return writeTo(path, true);
    if (answer == 1)
        return saveAs();
    return false;
}

bool MainWindow::writeTo(const QString& path, bool offerSaveAs, const std::optional<FileIdentity>& expected)
{
    if (const Status refused = doc_.checkBeforeWrite(); !refused) {
        showError(messageText(refused.error()));
        return false;
    }
    SaveOptions options;
    options.expected = expected;
    options.fault = saveFault_;
    Status result = writeSave(doc_, toStd(path), options);
    // another program wrote the open file while this save was under way: the same question
    if (!result && result.kind() == ErrorKind::FileChanged && offerSaveAs) {
        if (!identityOf(toStd(path)))
            return saveOverGoneFile(path);
        if (askChangedOnDisk(path) != 0)
            return false;
        options.expected.reset();
        result = writeSave(doc_, toStd(path), options);
    }
    if (!result) {
        const bool backupFailed = result.kind() == ErrorKind::BackupFailed;
        QStringList answers;
        if (backupFailed)
            answers << QStringLiteral("Save &without a backup");
        if (offerSaveAs)
            answers << QStringLiteral("Save &as...");
        if (answers.isEmpty()) {
            showError(messageText(result.error()));
            return false;
        }
        answers << QStringLiteral("Cancel");
        const int answer = ui_.choose(this, messageText(result.error()), QStringLiteral("Nothing was written."), answers);
        if (answer == answers.size() - 1)
            return false;
        if (!backupFailed || answer == 1)
            return saveAs();
        options.backup = false;
        result = writeSave(doc_, toStd(path), options);
        if (!result) {
            showError(messageText(result.error()));
            return false;
        }
    }
    doc_.markSaved();
    showStatus(options.backup ? QStringLiteral("Saved %1; the old file is kept as %2.")
                                    .arg(path, QFile::decodeName(backupPathFor(toStd(path), doc_.variant()).c_str()))
                              : QStringLiteral("Saved %1 without a backup.").arg(path));
    fileIdentity_ = identityOf(toStd(path));
    setWindowModified(false);
    updateFileStatus(); // the size written, not the size opened
    return true;
}

void MainWindow::reloadDroppingEdits()
{
    switchPage_->remember(switchMemo_);
    if (doc_.loaded()) {
        setWindowTitle(titleBase_);
        setFileState(false);
        saveAsDialog_.fileName.clear();
    }
    openFromDialog(openSaveDialog_);
}

bool MainWindow::maybeSave()
{
    if (!settlePendingStatistics())
        return false;
    if (!doc_.modified())
        return true;
    switch (ui_.askToSave(this, QFileInfo(openSaveDialog_.fileName).fileName())) {
    case SaveChoice::Save: return save();
    case SaveChoice::Discard: return true;
    case SaveChoice::Cancel: return false;
    }
    return false;
}

bool MainWindow::saveAs()
{
    if (!doc_.loaded() || !settlePendingStatistics())
        return false;
    const SaveAsProposal proposal = proposeSaveAs(toStd(openSaveDialog_.fileName), doc_.variant());
    if (proposal.replaceFilter) {
        saveAsDialog_.filter = fromStd(proposal.filter.filter);
        saveAsDialog_.defaultExt = fromStd(proposal.filter.defaultExtension);
    }
    saveAsDialog_.fileName = fromStd(proposal.fileName);
    saveAsDialog_.initialDir = openSaveDialog_.initialDir;
    FileDialogRequest request{true, QStringLiteral("Save as"), saveAsDialog_.initialDir, saveAsDialog_.fileName,
                        saveAsDialog_.filter, saveAsDialog_.defaultExt};
    const auto chosen = ui_.chooseFile(this, request);
    if (!chosen || chosen->isEmpty() || !doc_.loaded())
        return false;
    if (!writeTo(*chosen, false))
        return false;
    // from now on the window works on the file it wrote: title, F5 and the next Save
    openSaveDialog_.fileName = *chosen;
    openSaveDialog_.initialDir = folderOf(*chosen);
    setCaption(true);
    setWindowModified(false);
    return true;
}

bool MainWindow::openDroppedFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf('.');
    const QString ext = dot >= 0 ? name.mid(dot).toLower() : QString();
    FileDialogState* target = nullptr;
    if (ext == QStringLiteral(".ini"))
        target = &settingsDialog_;
    else if (ext == QStringLiteral(".rxdata") || ext == QStringLiteral(".rvdata") || ext == QStringLiteral(".rvdata2") ||
             ext == QStringLiteral(".rxbak") || ext == QStringLiteral(".rvbak"))
        target = &openSaveDialog_;
    if (!target)
        return false;
    raise();
    activateWindow();
    if (target == &openSaveDialog_ && !maybeSave())
        return true;
    switchPage_->remember(switchMemo_);
    if (target == &openSaveDialog_ && doc_.loaded())
        closeSave();
    target->initialDir = folderOf(path);
    target->fileName = path;
    openFromDialog(*target);
    return true;
}

void MainWindow::openFromOutside(const QString& path)
{
    bringForward();
    if (!uiLocked_ && !QApplication::activeModalWidget())
        openDroppedFile(path);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!maybeSave()) {
        event->ignore();
        return;
    }
    setWindowModified(false);
    repeat_->stop();
    QSettings().setValue(QString::fromLatin1(GeometryKey), saveGeometry());
    doc_.removeListener(partyPage_->shiftListener());
    doc_.close();
    if (snapshotWindow_)
        snapshotWindow_->hide();
    event->accept();
}
void MainWindow::loadSettingsCommand()
{
    FileDialogRequest request{false, QStringLiteral("Load settings"), settingsDialog_.initialDir,
                              settingsDialog_.fileName, settingsDialog_.filter, settingsDialog_.defaultExt};
    if (const auto chosen = ui_.chooseFile(this, request); chosen && !chosen->isEmpty()) {
        settingsDialog_.fileName = *chosen;
        openFromDialog(settingsDialog_);
    }
}

namespace {

// A file name made from a game's title: what a file system or a settings dialog would trip on
// goes, and an empty title gives a plain name.
QString settingsFileNameFor(const std::string& title)
{
    QString name = QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())).simplified();
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    for (QChar& c : name) {
        if (c.unicode() < 0x20 || refused.contains(c))
            c = QLatin1Char('_');
    }
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("Game");
    return name.left(120) + QStringLiteral(".ini");
}

} // namespace

void MainWindow::namesFromGameFolder()
{
    // the game folder is where its saves are, unless the saves were moved
    const QString start = doc_.loaded() && !openSaveDialog_.fileName.isEmpty() ? folderOf(openSaveDialog_.fileName)
                                                                               : openSaveDialog_.initialDir;
    FileDialogRequest folderRequest;
    folderRequest.title = QStringLiteral("Names from Game Folder");
    folderRequest.folder = start;
    folderRequest.chooseFolder = true;
    const auto folder = ui_.chooseFile(this, folderRequest);
    if (!folder || folder->isEmpty())
        return;
    const Result<GameFolderNames> names =
        readGameFolderNames(std::filesystem::path(QFile::encodeName(*folder).toStdString()));
    if (!names) {
        showStatus(QStringLiteral("No names were read."));
        showError(messageText(names.error()));
        return;
    }
    FileDialogRequest fileRequest{true, QStringLiteral("Save names as"), start, settingsFileNameFor(names->title),
                                  settingsDialog_.filter, settingsDialog_.defaultExt};
    const auto target = ui_.chooseFile(this, fileRequest);
    if (!target || target->isEmpty())
        return;
    if (const Status written = writeSettingsFile(QFile::encodeName(*target).toStdString(), names->settingsText);
        !written) {
        showError(messageText(written.error()));
        return;
    }
    settingsDialog_.fileName = *target;
    if (openFromDialog(settingsDialog_))
        showStatus(QStringLiteral("Names of %1 written to %2 and loaded.")
                       .arg(names->title.empty() ? QStringLiteral("the game") : fromStd(names->title), *target));
    if (!names->notes.empty()) {
        QString text = QStringLiteral("Notes on the names read:\n");
        for (const Message& note : names->noteMessages)
            text += QStringLiteral("\n") + messageText(note).trimmed();
        ui_.showMessage(this, text);
    }
}

bool MainWindow::changedOnDisk() const
{
    // a file that is gone cannot be read again, so the open image is all there is
    if (!doc_.loaded() || openSaveDialog_.fileName.isEmpty())
        return false;
    const std::optional<FileIdentity> now = identityOf(toStd(openSaveDialog_.fileName));
    return now && now != fileIdentity_;
}

void MainWindow::updateFileStatus()
{
    const QString generation = doc_.variant() == GameVariant::Xp ? QStringLiteral("RPGXP") : QStringLiteral("RPGVX");
    const size_t warnings = doc_.warnings().size();
    statusFile_->setText(QStringLiteral("%1, %2 bytes%3%4")
                             .arg(generation, QLocale().toString(static_cast<qlonglong>(doc_.image().size())),
                                  doc_.damage() ? QStringLiteral(", damaged") : QString(),
                                  warnings == 0   ? QString()
                                  : warnings == 1 ? QStringLiteral(", 1 warning")
                                                  : QStringLiteral(", %1 warnings").arg(warnings)));
    QStringList tips;
    for (const Message& warning : doc_.warningMessages())
        tips << messageText(warning);
    statusFile_->setToolTip(tips.join(QLatin1Char('\n')));
}

void MainWindow::showOpenedStatus()
{
    if (!doc_.loaded())
        return;
    const QString generation = doc_.variant() == GameVariant::Xp ? QStringLiteral("RPGXP") : QStringLiteral("RPGVX");
    QString text = QStringLiteral("Opened %1: %2 save, %3 bytes.")
                       .arg(QFileInfo(openSaveDialog_.fileName).fileName(), generation,
                            QLocale().toString(static_cast<qlonglong>(doc_.image().size())));
    if (doc_.damage())
        text += QStringLiteral(" Damaged: it cannot be saved.");
    // no message box: the save is open, only its pages are not
    if (!doc_.hasPageFields())
        text += QStringLiteral(" ") + messageText(doc_.pagesProblemMessage()).trimmed();
    for (const Message& warning : doc_.warningMessages())
        text += QStringLiteral(" ") + messageText(warning);
    showStatus(text);
    updateFileStatus();
}

} // namespace quarlo
