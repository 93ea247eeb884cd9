/*
 * Compares an image held by the document with a file on disk and leads from a listed difference to
 * its value. The menu command and the changed bar's command meet in startComparison and differ in
 * the image they hand over: the edited one, or the one as opened or last saved. The differences
 * window answers through signals. A chosen path is turned into a page and a number by
 * placeOfChange, and the Objects page takes what no other page could show.
 */
#include "MainWindow.h"

#include "ChangeModel.h"
#include "ChangeNames.h"
#include "CompareWindow.h"
#include "ObjectsPage.h"
#include "PartyPage.h"
#include "PlayerPage.h"
#include "Utility.h"
#include "VariablePage.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QTabWidget>

// Comparing the open save with another file, and going from a difference to its page.

namespace quarlo {

void MainWindow::compareWithChosenFile()
{
    if (!doc_.loaded())
        return;
    FileDialogRequest request{false, tr("Compare with"), openSaveDialog_.initialDir, QString(),
                              openSaveDialog_.filter, openSaveDialog_.defaultExt};
    const auto chosen = ui_.chooseFile(this, request);
    if (chosen && !chosen->isEmpty())
        compareWith(*chosen);
}

void MainWindow::compareWith(const QString& path)
{
    if (!doc_.loaded()) {
        showStatus(tr("No save is open to compare."));
        return;
    }
    // the image as it is now, unsaved edits included; the thread reads its own copy
    ImageBytes copy;
    appendBytes(copy, doc_.image().bytes());
    startComparison(std::move(copy), false, path);
}

void MainWindow::compareDiskChanges()
{
    if (!doc_.loaded()) {
        showStatus(tr("No save is open to compare."));
        return;
    }
    startComparison(doc_.openedImage(), true, openSaveDialog_.fileName);
}

void MainWindow::rememberDiskImage()
{
    // the document keeps the dumps edits touch from now on, not a copy of the whole image
    doc_.forgetOpenedDumps();
}

void MainWindow::startComparison(ImageBytes old, bool asOnDisk, const QString& path)
{
    // Made at the first comparison and then kept, so that the signals are connected once;
    // connecting at each call would run showChange several times for one choice.
    if (!compareWindow_) {
        compareWindow_ = new CompareWindow(this);
        connect(compareWindow_, &CompareWindow::changeChosen, this, &MainWindow::showChange);
        connect(compareWindow_, &CompareWindow::comparisonFailed, this, [this](const QString& message) {
            // The window is shown before the result is known, so a failure has to take it away
            // again.
            compareWindow_->hide();
            showStatus(tr("Nothing was compared."));
            ui_.showError(this, message);
        });
        connect(compareWindow_, &CompareWindow::comparisonShown, this, [this] {
            const int found = compareWindow_->model()->rowCount();
            showStatus(found == 0 ? tr("The saves do not differ.")
                       : found == 1 ? tr("1 difference found.")
                                    : tr("%1 differences found.").arg(QLocale().toString(found)));
        });
    }
    const QString openName = openSaveDialog_.fileName.isEmpty() ? tr("the open save") : openSaveDialog_.fileName;
    compareWindow_->compare(std::move(old), openName, asOnDisk, path, settings_);
    compareWindow_->show();
    compareWindow_->raise();
    compareWindow_->activateWindow();
    showStatus(tr("Comparing with %1...").arg(QFileInfo(path).fileName()));
}

void MainWindow::showChange(const QString& path)
{
    // The differences window can outlive the save it lists and stays up beside dialogs and fills,
    // so a choice made there may come when no page can be switched.
    if (!doc_.loaded() || uiLocked_ || QApplication::activeModalWidget())
        return;
    raise();
    activateWindow();
    const ChangePlace place = placeOfChange(toStd(path));
    // Stays false until a page reports the value. A save without page fields, or a switch the list
    // does not have, thus ends on the Objects page.
    bool shown = false;
    if (doc_.hasPageFields()) {
        switch (place.page) {
        case ChangePlace::Page::Switch:
            pages_->setCurrentWidget(switchPage_);
            shown = switchPage_->showSwitch(place.number);
            break;
        case ChangePlace::Page::Variable:
            pages_->setCurrentWidget(variablePage_);
            shown = variablePage_->showVariable(place.number);
            break;
        case ChangePlace::Page::Party:
            // The page switch may not take, since leavePlayerPage can keep the user on the Player
            // page; hence the check of the current page before an item is selected.
            pages_->setCurrentWidget(partyPage_);
            // an item only the other save has, or one the list hides, leaves its inventory shown
            if (place.inventory && pages_->currentWidget() == partyPage_)
                partyPage_->showItem(*place.inventory, place.number);
            shown = true;
            break;
        case ChangePlace::Page::Player:
            // an actor only the other save has is not in the actor box
            if (doc_.findActor(place.number)) {
                pages_->setCurrentWidget(playerPage_);
                shown = playerPage_->showActor(place.number);
            }
            break;
        case ChangePlace::Page::Objects:
            break;
        }
    }
    if (shown)
        return;
    pages_->setCurrentWidget(objectsPage_);
    if (!objectsPage_->showPath(path))
        showStatus(tr("Only the other save has that value."));
}

} // namespace quarlo
