#include "MainWindow.h"

#include "SnapshotWindow.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>

// The key routing: menu keys with their guards, the page and snapshot keys, and files dragged
// over any control.

namespace quarlo {

void MainWindow::runCommand(Command command)
{
    switch (command) {
    case Command::ShowPartyPage:
    case Command::ShowPlayerPage:
    case Command::ShowSwitchPage:
    case Command::ShowVariablePage:
    case Command::ShowObjectsPage: {
        // a page switched to in the middle of a fill would never be filled: switch after it
        if (uiLocked_) {
            QTimer::singleShot(20, this, [this, command] { runCommand(command); });
            return;
        }
        const int page = static_cast<int>(command) - static_cast<int>(Command::ShowPartyPage);
        if (pages_->currentIndex() != page) {
            {
                const QSignalBlocker block(pages_);
                pages_->setCurrentIndex(page);
            }
            showCurrentPage();
        }
        return;
    }
    case Command::CreateSnapshot:
    case Command::SearchChanges: {
        QAction* item = command == Command::CreateSnapshot ? createSnapshotAction_ : searchChangesAction_;
        auto applies = [&] {
            return !uiLocked_ && pages_->currentIndex() == 2 && switchPage_->snapshotsAvailable() && item->isEnabled();
        };
        if (!applies())
            return;
        // the game saved while the snapshot waited: compare with what it wrote, not the old image
        if (command == Command::SearchChanges && changedOnDisk()) {
            if (!maybeSave())
                return;
            if (changedOnDisk())
                reloadDroppingEdits();
            if (!applies())
                return;
        }
        item->trigger();
        return;
    }
    case Command::HideSnapshotWindow:
        hideSnapshotWindow();
        return;
    case Command::Reload:
        // a reload in the middle of a fill would pull the image from under it
        if (!uiLocked_ && doc_.loaded() && !openSaveDialog_.fileName.isEmpty())
            reloadAction_->trigger();
        return;
    case Command::ReloadSettings:
        if (!uiLocked_ && !settingsDialog_.fileName.isEmpty())
            openFromDialog(settingsDialog_);
        return;
    }
}

std::optional<Command> MainWindow::commandOfKey(const QKeyEvent* key) const
{
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool keypad = key->modifiers() & Qt::KeypadModifier;
    if (mods == Qt::ControlModifier && !keypad) {
        switch (key->key()) {
        case Qt::Key_1: return Command::ShowPartyPage;
        case Qt::Key_2: return Command::ShowPlayerPage;
        case Qt::Key_3: return Command::ShowSwitchPage;
        case Qt::Key_4: return Command::ShowVariablePage;
        case Qt::Key_5: return Command::ShowObjectsPage;
        case Qt::Key_F5: return Command::ReloadSettings;
        default: return std::nullopt;
        }
    }
    if (mods != Qt::NoModifier)
        return std::nullopt;
    switch (key->key()) {
    case Qt::Key_F8: return Command::CreateSnapshot;
    case Qt::Key_F9: return Command::SearchChanges;
    case Qt::Key_Escape: return Command::HideSnapshotWindow;
    case Qt::Key_F5: return Command::Reload;
    default: return std::nullopt;
    }
}

namespace {

// A control the user types text into: the clipboard and undo keys are its own there.
bool takesText(const QObject* widget)
{
    if (auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    if (auto* box = qobject_cast<const QComboBox*>(widget))
        return box->isEditable();
    return qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

} // namespace

// The menu shortcuts: they win over the focused control, except the text keys in a text box,
// and a disabled item or heading swallows its key.
bool MainWindow::menuShortcut(QObject* focus, QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool redoKey = (mods == (Qt::ControlModifier | Qt::ShiftModifier) && event->key() == Qt::Key_Z) ||
                         (mods == Qt::ControlModifier && event->key() == Qt::Key_Y);
    if (redoKey && takesText(focus))
        return false;
    if (mods == Qt::ControlModifier && takesText(focus)) {
        switch (event->key()) {
        case Qt::Key_C:
        case Qt::Key_X:
        case Qt::Key_A:
        case Qt::Key_V:
        case Qt::Key_Z:
            return false;
        default:
            break;
        }
    }
    struct Entry {
        Qt::KeyboardModifiers mods;
        int key;
        QMenu* heading;
        QAction* item;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const Entry entries[] = {{ctrl, Qt::Key_O, fileMenu_, openAction_},       {ctrl, Qt::Key_S, fileMenu_, saveAction_},
                             {ctrl, Qt::Key_A, fileMenu_, saveAsAction_},     {ctrlShift, Qt::Key_S, fileMenu_, saveAsAction_},
                             {ctrl, Qt::Key_C, fileMenu_, closeAction_},      {ctrl, Qt::Key_W, fileMenu_, closeAction_},
                             {ctrl, Qt::Key_X, fileMenu_, exitAction_},       {ctrl, Qt::Key_Q, fileMenu_, exitAction_},
                             {ctrl, Qt::Key_L, settingsMenu_, loadSettingsAction_},   {ctrl, Qt::Key_Z, editMenu_, undoAction_},
                             {ctrlShift, Qt::Key_Z, editMenu_, redoAction_},  {ctrl, Qt::Key_Y, editMenu_, redoAction_}};
    for (const Entry& e : entries) {
        if (mods != e.mods || event->key() != e.key)
            continue;
        if (e.heading->menuAction()->isEnabled() && e.item->isEnabled())
            e.item->trigger();
        return true;
    }
    return false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (initFailed_)
        return QMainWindow::eventFilter(watched, event);
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop)
        return fileDragFilter(watched, event);
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return QMainWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // F8, F9 and Esc act for the window the key came to, whichever of the two holds the
    // activation: a shown snapshot window may take it from the main window and back
    const bool snapKey = key->modifiers() == Qt::NoModifier &&
                         (key->key() == Qt::Key_F8 || key->key() == Qt::Key_F9 || key->key() == Qt::Key_Escape);
    const bool mainActive =
        widget->window() == this && (isActiveWindow() || snapKey) && isEnabled();
    const bool snapActive =
        snapshotWindow_ && widget->window() == snapshotWindow_ && (snapshotWindow_->isActiveWindow() || snapKey);
    if (!mainActive && !snapActive)
        return QMainWindow::eventFilter(watched, event);

    if (mainActive && menuShortcut(watched, key))
        return true;
    if (const std::optional<Command> command = commandOfKey(key)) {
        runCommand(*command);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Files dragged over any control of the window, text boxes included, are the window's drop:
// a text box would paste the path or swallow it.
bool MainWindow::fileDragFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget == this || widget->window() != this)
        return QMainWindow::eventFilter(watched, event);
    auto* drop = static_cast<QDropEvent*>(event);
    if (!drop->mimeData()->hasUrls())
        return QMainWindow::eventFilter(watched, event);
    if (event->type() == QEvent::Drop)
        dropEvent(drop);
    else if (!uiLocked_ && !QApplication::activeModalWidget())
        drop->acceptProposedAction();
    else
        drop->ignore();
    return true;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!uiLocked_ && !QApplication::activeModalWidget() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    if (uiLocked_ || QApplication::activeModalWidget())
        return;
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.constFirst().isLocalFile())
        return;
    event->acceptProposedAction();
    openDroppedFile(urls.constFirst().toLocalFile());
}
} // namespace quarlo
