#include "MainWindow.h"

#include "SnapshotWindow.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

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
        if (pages_->currentIndex() != page && (shownPage_ != 1 || leavePlayerPage())) {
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

const std::vector<MainWindow::KeyBinding>& MainWindow::keyBindings()
{
    using K = QKeySequence;
    const auto ctrl = [](Qt::Key key) { return K(Qt::CTRL | key); };
    const auto ctrlShift = [](Qt::Key key) { return K(Qt::CTRL | Qt::SHIFT | key); };
    const KeyRoute menu = KeyRoute::Menu;
    const KeyRoute command = KeyRoute::Command;
    static const std::vector<KeyBinding> table = {
        {menu, &MainWindow::openAction_, &MainWindow::fileMenu_, {}, {ctrl(Qt::Key_O)},
         QT_TRANSLATE_NOOP("quarlo::MainWindow", "Open a save")},
        {menu, &MainWindow::saveAction_, &MainWindow::fileMenu_, {}, {ctrl(Qt::Key_S)},
         QT_TRANSLATE_NOOP("quarlo::MainWindow", "Save")},
        // the keys a Linux user tries first come first, so the menus show them
        {menu, &MainWindow::saveAsAction_, &MainWindow::fileMenu_, {}, {ctrlShift(Qt::Key_S), ctrl(Qt::Key_A)},
         QT_TRANSLATE_NOOP("quarlo::MainWindow", "Save as")},
        {menu, &MainWindow::closeAction_, &MainWindow::fileMenu_, {}, {ctrl(Qt::Key_W), ctrl(Qt::Key_C)},
         QT_TRANSLATE_NOOP("quarlo::MainWindow", "Close the save")},
        {menu, &MainWindow::exitAction_, &MainWindow::fileMenu_, {}, {ctrl(Qt::Key_Q), ctrl(Qt::Key_X)},
         QT_TRANSLATE_NOOP("quarlo::MainWindow", "Exit")},
        {command, &MainWindow::reloadAction_, nullptr, Command::Reload, {K(Qt::Key_F5)},
         QT_TRANSLATE_NOOP("quarlo::MainWindow", "Read the save from disk again")},
        {menu, &MainWindow::undoAction_, &MainWindow::editMenu_, {}, {ctrl(Qt::Key_Z)},
         QT_TRANSLATE_NOOP("quarlo::MainWindow", "Undo")},
        {menu, &MainWindow::redoAction_, &MainWindow::editMenu_, {}, {ctrlShift(Qt::Key_Z), ctrl(Qt::Key_Y)},
         QT_TRANSLATE_NOOP("quarlo::MainWindow", "Redo")},
        {menu, &MainWindow::loadSettingsAction_, &MainWindow::settingsMenu_, {}, {ctrl(Qt::Key_L)},
         QT_TRANSLATE_NOOP("quarlo::MainWindow", "Load settings")},
        {command, nullptr, nullptr, Command::ReloadSettings, {ctrl(Qt::Key_F5)},
         QT_TRANSLATE_NOOP("quarlo::MainWindow", "Read the settings file again")},
        {command, nullptr, nullptr, Command::ShowPartyPage, {ctrl(Qt::Key_1)},
         QT_TRANSLATE_NOOP("quarlo::MainWindow", "Party page")},
        {command, nullptr, nullptr, Command::ShowPlayerPage, {ctrl(Qt::Key_2)},
         QT_TRANSLATE_NOOP("quarlo::MainWindow", "Player page")},
        {command, nullptr, nullptr, Command::ShowSwitchPage, {ctrl(Qt::Key_3)},
         QT_TRANSLATE_NOOP("quarlo::MainWindow", "Switch page")},
        {command, nullptr, nullptr, Command::ShowVariablePage, {ctrl(Qt::Key_4)},
         QT_TRANSLATE_NOOP("quarlo::MainWindow", "Variables page")},
        {command, nullptr, nullptr, Command::ShowObjectsPage, {ctrl(Qt::Key_5)},
         QT_TRANSLATE_NOOP("quarlo::MainWindow", "Objects page")},
        {KeyRoute::HelpOnly, nullptr, nullptr, {}, {K(Qt::Key_Space)},
         QT_TRANSLATE_NOOP("quarlo::MainWindow", "Next value of the chosen switch")},
        {KeyRoute::Own, &MainWindow::switchNoneAction_, nullptr, {}, {ctrl(Qt::Key_N)},
         QT_TRANSLATE_NOOP("quarlo::MainWindow", "Set the chosen switch to None")},
        {KeyRoute::Own, &MainWindow::switchFalseAction_, nullptr, {}, {ctrl(Qt::Key_F)},
         QT_TRANSLATE_NOOP("quarlo::MainWindow", "Set the chosen switch to False")},
        {KeyRoute::Own, &MainWindow::switchTrueAction_, nullptr, {}, {ctrl(Qt::Key_T)},
         QT_TRANSLATE_NOOP("quarlo::MainWindow", "Set the chosen switch to True")},
        {command, &MainWindow::createSnapshotAction_, nullptr, Command::CreateSnapshot, {K(Qt::Key_F8)},
         QT_TRANSLATE_NOOP("quarlo::MainWindow", "Take a switch snapshot")},
        {command, &MainWindow::searchChangesAction_, nullptr, Command::SearchChanges, {K(Qt::Key_F9)},
         QT_TRANSLATE_NOOP("quarlo::MainWindow", "Search for switches changed since the snapshot")},
        {command, nullptr, nullptr, Command::HideSnapshotWindow, {K(Qt::Key_Escape)},
         QT_TRANSLATE_NOOP("quarlo::MainWindow", "Hide the changed switches")},
        {KeyRoute::HelpOnly, nullptr, nullptr, {}, {K(Qt::Key_Up), K(Qt::Key_Down)},
         QT_TRANSLATE_NOOP("quarlo::MainWindow", "Step through a list; in Go to, step the number")},
        {KeyRoute::HelpOnly, nullptr, nullptr, {}, {K(Qt::Key_Enter)},
         QT_TRANSLATE_NOOP("quarlo::MainWindow", "Press the button beside a number box")},
    };
    return table;
}

void MainWindow::applyKeyBindings()
{
    for (const KeyBinding& binding : keyBindings()) {
        if (!binding.action || binding.route == KeyRoute::HelpOnly)
            continue;
        QAction* action = this->*binding.action;
        action->setShortcuts(QList<QKeySequence>(binding.keys.begin(), binding.keys.end()));
        // shown in the menu; the window routes the key itself so that its guards hold, and an
        // item of its own is live only in the list it was added to
        action->setShortcutContext(Qt::WidgetShortcut);
    }
}

namespace {

// The key of an event as the table spells it; the keypad does not count, except that Ctrl
// and a keypad digit is no page key.
std::optional<QKeySequence> sequenceOf(const QKeyEvent* key)
{
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if ((key->modifiers() & Qt::KeypadModifier) && key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9)
        return std::nullopt;
    if (key->key() == Qt::Key_unknown || key->key() == 0)
        return std::nullopt;
    return QKeySequence(QKeyCombination(mods, static_cast<Qt::Key>(key->key())));
}

bool bindsKey(const std::vector<QKeySequence>& keys, const QKeySequence& key)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

} // namespace

std::optional<Command> MainWindow::commandOfKey(const QKeyEvent* key) const
{
    const std::optional<QKeySequence> pressed = sequenceOf(key);
    if (!pressed)
        return std::nullopt;
    for (const KeyBinding& binding : keyBindings()) {
        if (binding.route == KeyRoute::Command && binding.command && bindsKey(binding.keys, *pressed))
            return binding.command;
    }
    return std::nullopt;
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

// The keys a text box uses for itself: clipboard, select all, undo and redo.
bool isTextKey(const QKeySequence& key)
{
    static const QKeySequence keys[] = {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_X),
                                        QKeySequence(Qt::CTRL | Qt::Key_A), QKeySequence(Qt::CTRL | Qt::Key_V),
                                        QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                        QKeySequence(Qt::CTRL | Qt::Key_Y)};
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

} // namespace

// The menu shortcuts: they win over the focused control, except the text keys in a text box,
// and a disabled item or heading swallows its key.
bool MainWindow::menuShortcut(QObject* focus, QKeyEvent* event)
{
    const std::optional<QKeySequence> pressed = sequenceOf(event);
    if (!pressed || (takesText(focus) && isTextKey(*pressed)))
        return false;
    for (const KeyBinding& binding : keyBindings()) {
        if (binding.route != KeyRoute::Menu || !bindsKey(binding.keys, *pressed))
            continue;
        QAction* item = this->*binding.action;
        if ((this->*binding.heading)->menuAction()->isEnabled() && item->isEnabled())
            item->trigger();
        return true;
    }
    return false;
}

void MainWindow::showKeysDialog()
{
    QDialog box(this);
    box.setObjectName(QStringLiteral("KeysBox"));
    box.setWindowTitle(tr("Keyboard Shortcuts"));
    auto* table = new QTableWidget(&box);
    table->setObjectName(QStringLiteral("KeysTable"));
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels({tr("Keys"), tr("Command")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setWordWrap(false);
    const std::vector<KeyBinding>& bindings = keyBindings();
    table->setRowCount(static_cast<int>(bindings.size()));
    for (size_t i = 0; i < bindings.size(); ++i) {
        QStringList keys;
        for (const QKeySequence& key : bindings[i].keys)
            keys << key.toString(QKeySequence::NativeText);
        const int row = static_cast<int>(i);
        table->setItem(row, 0, new QTableWidgetItem(keys.join(QStringLiteral(", "))));
        table->setItem(row, 1, new QTableWidgetItem(QCoreApplication::translate("quarlo::MainWindow", bindings[i].help)));
    }
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setAccessibleName(tr("Keyboard shortcuts"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &box);
    connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(table);
    layout->addWidget(buttons);
    // every row and both columns in view without scrolling, as far as the screen allows
    const int width = table->horizontalHeader()->length() + table->frameWidth() * 2 + 24;
    const int height = table->horizontalHeader()->height() + table->verticalHeader()->length() + table->frameWidth() * 2;
    const QSize room = screen() ? screen()->availableGeometry().size() * 3 / 4 : QSize(900, 700);
    table->setMinimumSize(std::min(width, room.width()), std::min(height, room.height()));
    ui_.runDialog(&box);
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
    // the snapshot keys act for the window the key came to, whichever of the two holds the
    // activation: a shown snapshot window may take it from the main window and back
    const std::optional<Command> command = commandOfKey(key);
    const bool snapKey = key->modifiers() == Qt::NoModifier && command &&
                         (*command == Command::CreateSnapshot || *command == Command::SearchChanges ||
                          *command == Command::HideSnapshotWindow);
    const bool mainActive =
        widget->window() == this && (isActiveWindow() || snapKey) && isEnabled();
    const bool snapActive =
        snapshotWindow_ && widget->window() == snapshotWindow_ && (snapshotWindow_->isActiveWindow() || snapKey);
    if (!mainActive && !snapActive)
        return QMainWindow::eventFilter(watched, event);

    if (mainActive && menuShortcut(watched, key))
        return true;
    if (command) {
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
