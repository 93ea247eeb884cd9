/*
 * Moves saves and settings between the disk and the window and guards unsaved work on the way. The
 * opening routes put a path into a dialog's state first and end in openFromDialog, which reads it
 * from there; Save and Save As end in writeTo. Steps that would drop edits pass maybeSave first,
 * which settles pending statistics before it looks at the modified flag. The shared fileIdentity_
 * says which file on disk the image belongs to: a successful open or write renews it, and save,
 * changedOnDisk and the watcher's check compare the disk with it.
 */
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
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QLocale>
#include <QSettings>

#include <functional>
#include <utility>

// The file commands: open, reload, save, save as, close, settings files, drops and hand-overs.

namespace quarlo {

namespace {

// A message about a file that does not say which one gets its name in front.
QString namingFile(const QString& text, const QString& path)
{
    // Only the last part of the path is looked for and put in front, so a text that already holds
    // "Save1.rxdata" does not get it a second time.
    const QString name = QFileInfo(path).fileName();
    return text.contains(name) ? text : QCoreApplication::translate("quarlo::MainWindow", "\"%1\": %2").arg(name, text);
}

// Calls call once a widget of window (its parent) has painted, when that frame is done; after a
// second at most, for a window that is never shown.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget* window, std::function<void()> call) : QObject(window), call_(std::move(call))
    {
        // The filter sits on the application because a paint may go to a child widget without the
        // window itself getting one.
        qApp->installEventFilter(this);
        QTimer::singleShot(1000, this, [this] { run(); });
    }
    ~AfterFirstPaint() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == parent()) {
            qApp->removeEventFilter(this);
            // queued: the rest of the frame is painted and shown first
            QTimer::singleShot(0, this, [this] { run(); });
        }
        // The filter only watches. Returning true would keep events from their receivers in the
        // whole application.
        return false;
    }

private:
    void run()
    {
        // Both the timer started by the paint and the one-second timer lead here; done_ lets only
        // the first of them make the call.
        if (done_)
            return;
        done_ = true;
        // Moved into a local so that the callable stays alive even if this object goes away while
        // it runs.
        const std::function<void()> call = std::move(call_);
        deleteLater();
        call();
    }

    std::function<void()> call_;
    bool done_ = false;
};

} // namespace

// Edits are settled before the dialog appears, yet nothing is dropped until a file is chosen:
// cancelling the dialog leaves the open save as it was. Without the dialog the name already in
// openSaveDialog_ is read again.
void MainWindow::openSequence(bool showDialog)
{
    if (!maybeSave())
        return;
    if (showDialog) {
        FileDialogRequest request{false, tr("Open"), openSaveDialog_.initialDir, QString(),
                            openSaveDialog_.filter, openSaveDialog_.defaultExt};
        const auto chosen = ui_.chooseFile(this, request);
        if (!chosen || chosen->isEmpty())
            return;
        openSaveDialog_.fileName = *chosen;
    }
    reloadDroppingEdits();
}

// The state is recognised by its address, so it must be the window's own member: a copy, or
// saveAsDialog_, gives false. openSave returns nothing, so its success is read from the document.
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
            showError(namingFile(messageText(result.error()), dialog.fileName));
            return false;
        }
        // The title and the equipment boxes take their text from the settings, so they are renewed
        // before the current page is shown again.
        titleBase_ = displayName(settings_.TitleBase);
        playerPage_->setEquipmentBoxes();
        setCaption(doc_.loaded());
        showCurrentPage();
        showStatus(tr("Settings loaded from %1.").arg(dialog.fileName));
        // the names come back at the next start
        QSettings().setValue(QString::fromLatin1(LastSettingsKey), QFileInfo(dialog.fileName).absoluteFilePath());
        return true;
    } catch (const std::exception& e) {
        showError(messageText(errorOf(e)));
        return false;
    }
}

void MainWindow::openSave()
{
    // A copy, because closeSave clears the dialog's name on the failure path while the messages
    // after it still need the path.
    const QString path = openSaveDialog_.fileName;
    openSaveDialog_.initialDir = folderOf(path);
    if (doc_.loaded())
        setFileState(false);
    // Worked out before the open, which may change the document's variant that goes in here. The
    // Save As filter then follows the file's name.
    const GameVariant byName = extensionVariant(toStd(path), doc_.variant());
    const Status opened = doc_.open(toStd(path));
    // a damaged file whose fields are missing says so after the usual message
    const bool notFound = !opened && opened.kind() == ErrorKind::MissingField;
    // Failures of another kind leave the Save As filter as it was.
    if (opened || opened.kind() == ErrorKind::NotASave || notFound) {
        const SaveFilter filter = saveAsFilterFor(byName);
        saveAsDialog_.filter = fromStd(filter.filter);
        saveAsDialog_.defaultExt = fromStd(filter.defaultExtension);
    }
    if (!opened) {
        // closeSave also clears the name, so after a missing field there is nothing to reload.
        // After other errors the name stays and a reload tries the same file again.
        if (notFound)
            closeSave();
        else
            setCaption(false);
        showStatus(tr("Could not open %1.").arg(QFileInfo(path).fileName()));
        showError(namingFile(messageText(opened.error()), path));
        return;
    }
    // Taken from the document's own open. Asking the disk again here could pick up a write made
    // since the read and pass it off as the version in the window.
    fileIdentity_ = doc_.openedIdentity();
    keptOverIdentity_.reset();
    rememberDiskImage();
    setCaption(true);
    setFileState(true);
    addRecentFile(path);
    playerPage_->setStatCaptions(doc_.statCaptions());
    showCurrentPage();
    // showCurrentPage may end with the save closed, so the state is asked again before the menu
    // and the damage message.
    if (doc_.loaded())
        showSystemMenu();
    showOpenedStatus();
    if (doc_.loaded() && doc_.damage())
        showError(messageText(doc_.damageMessage() + Message(msg::PagesOpenUnsaveable)));
}

// Asks nothing: edits are gone after this, so a caller that may hold some runs maybeSave first.
// The names go with the document, because watchOpenFile and the disk checks take an empty name to
// mean that there is no file to look at.
void MainWindow::closeSave()
{
    doc_.close();
    openSaveDialog_.fileName.clear();
    saveAsDialog_.fileName.clear();
    hideSnapshotWindow();
    setWindowTitle(titleBase_);
    setFileState(false);
    showStatus(tr("No save is open."));
}

bool MainWindow::settlePendingStatistics()
{
    // a number typed but not yet entered counts as set
    playerPage_->commitTyped();
    ActorEditor& actor = playerPage_->editor();
    if (!doc_.loaded() || !actor.anyPending())
        return true;
    // values shown in the list but not yet written would otherwise be lost without a word
    const int answer = ui_.choose(this, tr("The Player page shows statistics not yet written with Change."),
                                  tr("Change writes them into the save; Discard drops them."),
                                  {tr("&Change"), tr("&Discard"), tr("Cancel")});
    if (answer == 2)
        return false;
    // Answer 0 writes the numbers into the image and answer 1 drops them. Either way the title's
    // mark has to be worked out again, as it also stands for pending statistics.
    playerPage_->settlePending(answer == 0);
    updateModifiedMark();
    // If the save is no longer open after the writing, the caller is stopped just as by Cancel.
    return doc_.loaded();
}

bool MainWindow::leavePlayerPage()
{
    return settlePendingStatistics();
}

bool MainWindow::save()
{
    if (!settlePendingStatistics())
        return false;
    switch (decideSave(doc_.loaded(), toStd(openSaveDialog_.fileName))) {
    case SaveAction::Nothing:
        return false;
    case SaveAction::InPlace: {
        // Three cases follow. A file that still matches fileIdentity_ goes on to the plain write.
        // A changed one is asked about, and only Overwrite writes; after Reload or Cancel the
        // result is false because nothing was written. A missing one gets its own question, as it
        // cannot be reloaded.
        const QString path = openSaveDialog_.fileName;
        // the game may have saved to the file since: never overwrite that without a word
        if (const std::optional<FileIdentity> now = identityOf(toStd(path)); now != fileIdentity_)
            return now ? askChangedOnDisk(path) == 0 && writeTo(path, true) : saveOverGoneFile(path);
        // The identity goes along because the check above leaves a gap: another program may write
        // between that look and this write, which then fails with FileChanged instead of replacing
        // the newer file.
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
        this, tr("\"%1\" was changed on disk since it was opened or saved.").arg(QFileInfo(path).fileName()),
        tr("Overwriting it keeps the file on disk as the backup. Reloading drops the edits made here."),
        {tr("&Overwrite"), tr("&Reload"), tr("Cancel")});
    // Reloading here leaves callers with one test, for 0. After answer 1 they must not write,
    // since the image they meant to save has been replaced.
    if (answer == 1)
        reloadDroppingEdits();
    return answer;
}

bool MainWindow::saveOverGoneFile(const QString& path)
{
    // nothing is there to reload: the edits here are all that is left of the save
    const int answer = ui_.choose(
        this,
        tr("\"%1\" is no longer on disk: it was deleted or moved since it was opened.").arg(QFileInfo(path).fileName()),
        tr("Saving writes it again, with the edits made here."),
        {tr("&Save"), tr("Save &as..."), tr("Cancel")});
    // No expected identity goes along, because there is no file left to hold the write to.
    if (answer == 0)
        return writeTo(path, true);
    if (answer == 1)
        return saveAs();
    return false;
}

// Tries up to three times: as asked, again once the user agrees to overwrite a changed file, and
// again without a backup. Each further try needs an answer from the user, and the document is
// marked saved only after a try has succeeded.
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
        // The user has just agreed to replace whatever is there, so the second try must not be
        // held to the old identity.
        options.expected.reset();
        result = writeSave(doc_, toStd(path), options);
    }
    if (!result) {
        const bool backupFailed = result.kind() == ErrorKind::BackupFailed;
        // The answers' numbers depend on what is offered. With a failed backup and Save As offered
        // they are 0 without a backup, 1 Save As, 2 Cancel. With another error Save As is 0 and
        // Cancel 1. Called from saveAs, a failed backup gives 0 without a backup and 1 Cancel, and
        // that 1 has returned before the test for Save As is reached.
        QStringList answers;
        if (backupFailed)
            answers << tr("Save &without a backup");
        if (offerSaveAs)
            answers << tr("Save &as...");
        if (answers.isEmpty()) {
            showError(messageText(result.error()));
            return false;
        }
        answers << tr("Cancel");
        const int answer = ui_.choose(this, messageText(result.error()), tr("Nothing was written."), answers);
        if (answer == answers.size() - 1)
            return false;
        if (!backupFailed || answer == 1)
            return saveAs();
        // Reached only with answer 0 after a failed backup. Unless an overwrite was agreed to,
        // options.expected is still set, so this try too replaces only the file it was asked to.
        options.backup = false;
        result = writeSave(doc_, toStd(path), options);
        if (!result) {
            showError(messageText(result.error()));
            return false;
        }
    }
    doc_.markSaved();
    // what was just written is the file the bar compares with from now on
    fileIdentity_ = identityOf(toStd(path));
    keptOverIdentity_.reset();
    rememberDiskImage();
    showStatus(options.backup ? tr("Saved %1; the old file is kept as %2.")
                                    .arg(path, QFile::decodeName(backupPathFor(toStd(path), doc_.variant()).c_str()))
                              : tr("Saved %1 without a backup.").arg(path));
    updateModifiedMark();
    updateFileStatus(); // the size written, not the size opened
    watchOpenFile();
    return true;
}

void MainWindow::reloadDroppingEdits()
{
    // Remembered while the page still shows the old save, so that its place can be found again
    // after the reload.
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
    // Comes before the modified test because Change writes the statistics into the image. Tested
    // the other way round, those fresh edits would be dropped without a question.
    if (!settlePendingStatistics())
        return false;
    if (!doc_.modified())
        return true;
    if (doc_.damage()) {
        // a damaged save cannot be written: offer no Save that would only be refused
        const int answer = ui_.choose(
            this,
            tr("\"%1\" has unsaved edits, but it is damaged and cannot be saved.")
                .arg(QFileInfo(openSaveDialog_.fileName).fileName()),
            tr("Discard drops the edits made here; Cancel keeps the save open."), {tr("&Discard"), tr("Cancel")});
        return answer == 0;
    }
    switch (ui_.askToSave(this, QFileInfo(openSaveDialog_.fileName).fileName())) {
    // A save that failed, was cancelled or turned into a reload gives false and stops the caller,
    // so edits are not dropped because a write went wrong.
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
    FileDialogRequest request{true, tr("Save as"), saveAsDialog_.initialDir, saveAsDialog_.fileName,
                        saveAsDialog_.filter, saveAsDialog_.defaultExt};
    const auto chosen = ui_.chooseFile(this, request);
    // The document is asked again because the window's events go on being handled while a dialog
    // is up.
    if (!chosen || chosen->isEmpty() || !doc_.loaded())
        return false;
    // The false keeps a failed write from offering Save As from within Save As. No identity is
    // expected, as the user has just named the target. Until the write succeeds the window stays
    // on its old file.
    if (!writeTo(*chosen, false))
        return false;
    // from now on the window works on the file it wrote: title, F5 and the next Save
    openSaveDialog_.fileName = *chosen;
    openSaveDialog_.initialDir = folderOf(*chosen);
    setCaption(true);
    updateModifiedMark();
    addRecentFile(*chosen);
    // writeTo has renewed the watch already, but with the old name still in openSaveDialog_; this
    // call moves it to the new file.
    watchOpenFile();
    return true;
}

// False means the path was not taken: it is empty or a folder. True also covers a file that was
// looked at but could not be read, and one the user declined in favour of the open edits.
bool MainWindow::openDroppedFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString name = QFileInfo(path).fileName();
    // The extension runs from the last dot, in lower case: "Save1.RXDATA" gives ".rxdata" and
    // "a.b.ini" gives ".ini". A name without a dot gives an empty one, which counts as a save and
    // goes through the probe.
    const qsizetype dot = name.lastIndexOf('.');
    const QString ext = dot >= 0 ? name.mid(dot).toLower() : QString();
    if (QFileInfo(path).isDir()) {
        showError(tr("\"%1\" is a folder, not a save or a settings file.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    // a save named otherwise (a copy, a game's own extension) is opened by what it holds
    FileDialogState* target = ext == QStringLiteral(".ini") ? &settingsDialog_ : &openSaveDialog_;
    raise();
    activateWindow();
    // Files with these endings skip the probe and are opened straight away, so a broken one still
    // takes the place of the open save.
    const QStringList saveExtensions = {QStringLiteral(".rxdata"), QStringLiteral(".rvdata"), QStringLiteral(".rvdata2"),
                                        QStringLiteral(".rxbak"), QStringLiteral(".rvbak")};
    if (target == &openSaveDialog_ && !saveExtensions.contains(ext)) {
        // a file dropped by mistake (a picture, a text) must not close the save that is open
        SaveDocument probe;
        if (const Status read = probe.open(toStd(path)); !read) {
            showStatus(tr("Could not open %1.").arg(name));
            showError(namingFile(messageText(read.error()), path));
            return true;
        }
    }
    // Loading settings leaves the image alone, so only a save asks about edits. The question comes
    // after the probe, so that nobody is asked over a file that cannot be opened anyway.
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

void MainWindow::openAtStart(const QString& path)
{
    if (path.isEmpty())
        return;
    // Kept in the member and not in the callback, so that a hand-over arriving before the first
    // paint can open it first. The callback then finds it empty and does nothing.
    startFile_ = path;
    new AfterFirstPaint(this, [this] {
        if (!startFile_.isEmpty())
            openFromOutside(std::exchange(startFile_, QString()));
    });
}

// std::exchange empties startFile_ before the inner call starts, so the recursion is one level
// deep.
void MainWindow::openFromOutside(const QString& path)
{
    // a hand-over before the start file opened comes after it, as it did when that opened at once
    if (!startFile_.isEmpty())
        openFromOutside(std::exchange(startFile_, QString()));
    bringForward();
    const auto busy = [this] {
        return uiLocked_ || QApplication::activeModalWidget() || QApplication::activePopupWidget();
    };
    // A file already waiting holds back a new one even when nothing blocks at this moment;
    // otherwise the new one would overtake it.
    if (!busy() && waitingOpens_.isEmpty()) {
        openDroppedFile(path);
        return;
    }
    // a dialog or a fill is under way: the file opens once it is over, in the order asked
    waitingOpens_ << path;
    showStatus(tr("%1 opens once the dialog is closed.").arg(QFileInfo(path).fileName()));
    if (!waitingOpenTimer_) {
        waitingOpenTimer_ = new QTimer(this);
        waitingOpenTimer_->setInterval(100);
        // busy is asked again before each file, since opening one may put up a dialog. takeFirst
        // removes the path before it is opened, so a tick that arrives while that dialog is up
        // cannot open it twice.
        connect(waitingOpenTimer_, &QTimer::timeout, this, [this, busy] {
            while (!waitingOpens_.isEmpty() && !busy())
                openDroppedFile(waitingOpens_.takeFirst());
            if (waitingOpens_.isEmpty())
                waitingOpenTimer_->stop();
        });
    }
    waitingOpenTimer_->start();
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
    // Taken off before the document closes, so that closing it no longer calls into the Party
    // page.
    doc_.removeListener(partyPage_->shiftListener());
    doc_.close();
    if (snapshotWindow_)
        snapshotWindow_->hide();
    event->accept();
}
void MainWindow::loadSettingsCommand()
{
    FileDialogRequest request{false, tr("Load settings"), settingsDialog_.initialDir,
                              settingsDialog_.fileName, settingsDialog_.filter, settingsDialog_.defaultExt};
    if (const auto chosen = ui_.chooseFile(this, request); chosen && !chosen->isEmpty()) {
        // The name is kept even if loading fails, so the dialog proposes it again next time.
        settingsDialog_.fileName = *chosen;
        openFromDialog(settingsDialog_);
    }
}

namespace {

// A file name made from a game's title: what a file system or a settings dialog would trip on
// goes, and an empty title gives a plain name.
QString settingsFileNameFor(const std::string& title)
{
    // simplified trims the ends and turns each run of white space into one blank. The title
    // Dragon: "Rise" becomes Dragon_ _Rise_.ini, each refused character giving one underscore.
    QString name = QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())).simplified();
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    for (QChar& c : name) {
        if (c.unicode() < 0x20 || refused.contains(c))
            c = QLatin1Char('_');
    }
    // A leading dot would hide the file on Unix-like systems. A title of nothing but dots ends up
    // empty and takes the plain name below.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("Game");
    // The title is cut before the ending is added, so a long one cannot lose it; the result has at
    // most 124 UTF-16 units.
    return name.left(120) + QStringLiteral(".ini");
}

} // namespace

void MainWindow::namesFromGameFolder()
{
    // the game folder is where its saves are, unless the saves were moved
    const QString start = doc_.loaded() && !openSaveDialog_.fileName.isEmpty() ? folderOf(openSaveDialog_.fileName)
                                                                               : openSaveDialog_.initialDir;
    FileDialogRequest folderRequest;
    folderRequest.title = tr("Names from Game Folder");
    folderRequest.folder = start;
    folderRequest.chooseFolder = true;
    const auto folder = ui_.chooseFile(this, folderRequest);
    if (!folder || folder->isEmpty())
        return;
    // Read before the second dialog, because the proposed file name comes from the title found
    // here and a folder without usable data should not ask for a target.
    const Result<GameFolderNames> names =
        readGameFolderNames(std::filesystem::path(QFile::encodeName(*folder).toStdString()));
    if (!names) {
        showStatus(tr("No names were read."));
        showError(messageText(names.error()));
        return;
    }
    FileDialogRequest fileRequest{true, tr("Save names as"), start, settingsFileNameFor(names->title),
                                  settingsDialog_.filter, settingsDialog_.defaultExt};
    const auto target = ui_.chooseFile(this, fileRequest);
    if (!target || target->isEmpty())
        return;
    if (const Status written = writeSettingsFile(QFile::encodeName(*target).toStdString(), names->settingsText);
        !written) {
        showError(messageText(written.error()));
        return;
    }
    // Loaded in the same way as a file chosen by hand, so the new file also becomes the one that
    // comes back at the next start.
    settingsDialog_.fileName = *target;
    if (openFromDialog(settingsDialog_))
        showStatus(tr("Names of %1 written to %2 and loaded.")
                       .arg(names->title.empty() ? tr("the game") : fromStd(names->title), *target));
    // Shown even when the loading failed, since the notes are about the reading of the folder.
    if (!names->notes.empty()) {
        QString text = tr("Notes on the names read:\n");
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
    // An intact Xp save of 20480 bytes with two warnings reads "RPGXP, 20,480 bytes, 2 warnings"
    // in an English locale. A variant other than Xp is shown as RPGVX.
    statusFile_->setText(tr("%1, %2 bytes%3%4")
                             .arg(generation, QLocale().toString(static_cast<qlonglong>(doc_.image().size())),
                                  doc_.damage() ? tr(", damaged") : QString(),
                                  warnings == 0   ? QString()
                                  : warnings == 1 ? tr(", 1 warning")
                                                  : tr(", %1 warnings").arg(warnings)));
    QStringList tips;
    for (const Message& warning : doc_.warningMessages())
        tips << messageText(warning);
    statusFile_->setToolTip(tips.join(QLatin1Char('\n')));
}

void MainWindow::showOpenedStatus()
{
    if (!doc_.loaded())
        return;
    if (const std::optional<QString> dataClass = gameDataClass()) {
        // not a save with missing classes: the game's own data, which only the Objects page shows
        showStatus(tr("Opened %1: one of the game's data files (%2 objects), not a saved game; the Objects page "
                      "shows its values.")
                       .arg(QFileInfo(openSaveDialog_.fileName).fileName(), *dataClass));
        updateFileStatus();
        return;
    }
    const QString generation = doc_.variant() == GameVariant::Xp ? QStringLiteral("RPGXP") : QStringLiteral("RPGVX");
    QString text = tr("Opened %1: %2 save, %3 bytes.")
                       .arg(QFileInfo(openSaveDialog_.fileName).fileName(), generation,
                            QLocale().toString(static_cast<qlonglong>(doc_.image().size())));
    if (doc_.damage())
        text += tr(" Damaged: it cannot be saved.");
    // no message box: the save is open, only its pages are not
    if (!doc_.hasPageFields())
        text += QStringLiteral(" ") + messageText(doc_.pagesProblemMessage()).trimmed();
    for (const Message& warning : doc_.warningMessages())
        text += QStringLiteral(" ") + messageText(warning);
    showStatus(text);
    updateFileStatus();
}

} // namespace quarlo

namespace quarlo {

std::optional<QString> MainWindow::gameDataClass() const
{
    // a data file is one dump: an Array (Actors, Items...) or a Hash (MapInfos) of RPG:: objects
    if (!doc_.loaded() || doc_.hasPageFields() || doc_.dumpCount() != 1 || doc_.damage())
        return std::nullopt;
    const std::optional<std::pair<int32_t, int32_t>> extent = doc_.dumpExtent(0);
    if (!extent)
        return std::nullopt;
    // the root and its elements are all that is looked at: a large map's events are not kept
    MarshalReadOptions options;
    options.keepDepth = 1;
    const MarshalStructure tree = readMarshalDump(doc_.image().bytes(), extent->first, options);
    if (tree.damage || tree.dumps.empty() || tree.dumps[0].root < 0)
        return std::nullopt;
    const int32_t root = tree.dumps[0].root;
    // In Ruby's Marshal format '[' marks an Array, '{' a Hash and 'o' a plain object.
    const char type = tree.nodes[static_cast<size_t>(root)].type;
    if (type != '[' && type != '{')
        return std::nullopt;
    // Elements of other types are passed over, such as a leading nil or the integer keys of a
    // Hash. The first RPG:: object decides: an array of nil and RPG::Actor objects gives
    // "RPG::Actor". Without one the file does not count as game data.
    for (const int32_t child : tree.children(root)) {
        const MarshalNode& node = tree.nodes[static_cast<size_t>(child)];
        if (node.type == 'o' && tree.nameOf(child).starts_with("RPG::"))
            return QString::fromStdString(std::string(tree.nameOf(child)));
    }
    return std::nullopt;
}

QStringList MainWindow::recentFiles() const
{
    return QSettings().value(QString::fromLatin1(RecentFilesKey)).toStringList();
}

void MainWindow::addRecentFile(const QString& path)
{
    QStringList files = recentFiles();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Removed before it is put in front, so a known file moves up instead of appearing twice: with
    // A, B, C kept, opening C gives C, A, B. The path is made absolute first, since the comparison
    // is by text.
    files.removeAll(absolute);
    files.prepend(absolute);
    while (files.size() > MaxRecentFiles)
        files.removeLast();
    QSettings().setValue(QString::fromLatin1(RecentFilesKey), files);
    showRecentFiles();
}

void MainWindow::clearRecentFiles()
{
    QSettings().remove(QString::fromLatin1(RecentFilesKey));
    showRecentFiles();
}

void MainWindow::showRecentFiles()
{
    // the item being triggered may be among them: deleted once its signal is over
    for (QAction* old : recentMenu_->actions()) {
        recentMenu_->removeAction(old);
        if (old != clearRecentAction_) {
            // The old item lives on until the event loop deletes it, and the new items use the
            // same names; emptying its name keeps a search by name from finding the old one.
            old->setObjectName(QString());
            old->deleteLater();
        }
    }
    const QStringList files = recentFiles();
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString path = files.at(i);
        QString caption = QDir::toNativeSeparators(path);
        // A single ampersand in a menu text marks the next character as its access key and is not
        // shown; a doubled one shows as itself.
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* item = recentMenu_->addAction(i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(caption) : caption);
        item->setObjectName(QStringLiteral("MnRecent%1").arg(i + 1));
        item->setData(path);
        onTriggered(item, [this, path] { openRecentFile(path); });
    }
    if (!files.isEmpty())
        recentMenu_->addSeparator();
    recentMenu_->addAction(clearRecentAction_);
    clearRecentAction_->setEnabled(!files.isEmpty());
    recentMenu_->menuAction()->setEnabled(!files.isEmpty());
}

void MainWindow::openRecentFile(const QString& path)
{
    if (uiLocked_ || !maybeSave())
        return;
    // Tested before anything is reset, so a vanished file costs only its entry in the list and the
    // open save stays as it is.
    if (!QFileInfo(path).isFile()) {
        QStringList files = recentFiles();
        files.removeAll(path);
        QSettings().setValue(QString::fromLatin1(RecentFilesKey), files);
        showRecentFiles();
        showError(tr("\"%1\" is no longer there; it was taken off the recent files.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    openSaveDialog_.fileName = path;
    reloadDroppingEdits();
}

void MainWindow::watchOpenFile()
{
    // Qt warns when removePaths gets an empty list, hence the tests. The old watches go first, so
    // with no save open nothing stays watched.
    if (!watcher_->files().isEmpty())
        watcher_->removePaths(watcher_->files());
    if (!watcher_->directories().isEmpty())
        watcher_->removePaths(watcher_->directories());
    if (!doc_.loaded() || openSaveDialog_.fileName.isEmpty())
        return;
    // the folder too: a program that writes a new file and renames it over the old one leaves
    // the file's own watch on the old, deleted one
    watcher_->addPath(openSaveDialog_.fileName);
    watcher_->addPath(folderOf(openSaveDialog_.fileName));
}

void MainWindow::checkOpenFileOnDisk()
{
    if (!doc_.loaded() || openSaveDialog_.fileName.isEmpty())
        return;
    const QString path = openSaveDialog_.fileName;
    // A file that was deleted or renamed away drops out of the watcher's list; it is added again
    // once something exists under its name.
    if (!watcher_->files().contains(path) && QFileInfo::exists(path))
        watcher_->addPath(path);
    const std::optional<FileIdentity> now = identityOf(toStd(path));
    // our own saves set the identity before this runs, so they never show the bar
    if (now == fileIdentity_) {
        hideChangedBar();
        return;
    }
    // Only the one version the user chose to edit over is kept quiet. A further write gives
    // another identity and brings the bar back, and so does the file's disappearance.
    if (now && now == keptOverIdentity_)
        return;
    const QString name = QFileInfo(path).fileName();
    changedText_->setText(now ? tr("\"%1\" was changed on disk by another program.").arg(name)
                              : tr("\"%1\" is no longer on disk: it was deleted or moved. Saving writes it again.")
                                    .arg(name));
    // A file that is gone can be neither read again nor compared, so both buttons go with it.
    changedReload_->setVisible(now.has_value());
    changedCompare_->setVisible(now.has_value());
    changedBar_->show();
}

void MainWindow::hideChangedBar()
{
    // The pointer is null until buildChangedBar has made the bar.
    if (changedBar_)
        changedBar_->hide();
}

void MainWindow::reloadFromBar()
{
    if (uiLocked_ || !doc_.loaded() || !maybeSave())
        return;
    // Settling or saving inside maybeSave may leave no save open, and then there is nothing to
    // reload.
    if (doc_.loaded())
        reloadDroppingEdits();
}

} // namespace quarlo
