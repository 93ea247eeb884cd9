/*
 * Key presses and file drags sent to the main window's controls pass through eventFilter before
 * the control sees them. One static table, built by commands(), describes menus, items, keys and
 * help texts, and the matching functions and the shortcuts dialog read it. A key press is turned
 * into a QKeySequence, tried against the menu rows first and then against the command rows, whose
 * commands runCommand carries out with its own guards. Many paths test uiLocked_, so that nothing
 * switches, reloads or opens while the window is being filled. Drags that carry URLs end in
 * dropEvent, which opens the first local file.
 */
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

// Carries out a command under its own guards, so callers need not test anything first. A page
// switch asked for while the window is locked is put off, while the snapshot and reload commands
// are simply dropped then.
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
            // The retry goes through the whole function again, so it is put off anew every 20 ms
            // until the lock is gone. With this as the timer's context, a pending retry dies with
            // the window.
            QTimer::singleShot(20, this, [this, command] { runCommand(command); });
            return;
        }
        // The page commands must stand in the enum in tab order without gaps. ShowSwitchPage, for
        // instance, has to come out as 2, the index the snapshot guard below tests for.
        const int page = static_cast<int>(command) - static_cast<int>(Command::ShowPartyPage);
        // leavePlayerPage() is asked only when page 1 is the one shown and another is wanted; if
        // it returns false the switch is dropped and the tab stays where it is.
        if (pages_->currentIndex() != page && (shownPage_ != 1 || leavePlayerPage())) {
            {
                // With the tab widget's signals blocked, the index change notifies nobody, and the
                // page is filled by the one explicit showCurrentPage() call. The inner scope ends
                // the block before that call.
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
        // The guard is a lambda because it is needed twice: it captures by reference and reads the
        // lock, the page and the item's state afresh at each call.
        auto applies = [&] {
            return !uiLocked_ && pages_->currentIndex() == 2 && switchPage_->snapshotsAvailable() && item->isEnabled();
        };
        if (!applies())
            return;
        // the game saved while the snapshot waited: compare with what it wrote, not the old image
        if (command == Command::SearchChanges && changedOnDisk()) {
            // A false answer abandons the search before anything is reloaded or compared.
            if (!maybeSave())
                return;
            // The disk is checked a second time because maybeSave() may have changed the
            // situation; the reload happens only if the file still differs from what is held.
            if (changedOnDisk())
                reloadDroppingEdits();
            // Asking and reloading can change the page, the lock or the item's enabled state, so
            // the first answer no longer counts.
            if (!applies())
                return;
        }
        // Triggering the action gives the key the same path as a click on the menu item. The table
        // has no handler for these two items, as the page runs them.
        item->trigger();
        return;
    }
    case Command::HideSnapshotWindow:
        hideSnapshotWindow();
        return;
    // Reloading needs both a loaded document and a file name to read again. It goes through
    // reloadAction_, whose row in the table calls openSequence(false).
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

// The table is built once, on the first call, and shared from then on. Its rows hold pointers to
// members rather than to live objects, so they must be applied to a window with this->*. Since it
// is static and const, pointers to its rows stay valid, which showKeysDialog() relies on.
const std::vector<MainWindow::CommandRow>& MainWindow::commands()
{
    using K = QKeySequence;
    using W = MainWindow;
    const auto ctrl = [](Qt::Key key) { return K(Qt::CTRL | key); };
    const auto ctrlShift = [](Qt::Key key) { return K(Qt::CTRL | Qt::SHIFT | key); };
    // one maker per kind of row
    const auto menu = [](QMenu* W::*made, const char* name, const char* text) {
        // Texts are stored untranslated; QT_TR_NOOP only marks them for the translation tools, and
        // tr() has to be applied where they are shown.
        return CommandRow{.kind = RowKind::Menu, .menu = made, .name = name, .text = text};
    };
    const auto item = [](QMenu* W::*in, QAction* W::*made, const char* name, const char* text, Handler run = nullptr) {
        return CommandRow{.kind = RowKind::Item, .menu = in, .action = made, .name = name, .text = text, .run = run};
    };
    const auto check = [&](QMenu* W::*in, QAction* W::*made, const char* name, const char* text, Handler run) {
        // A checkable row is an ordinary item row with one flag more, so whatever item() sets
        // holds for it too.
        CommandRow row = item(in, made, name, text, run);
        row.checkable = true;
        return row;
    };
    const auto separator = [](QMenu* W::*in, const char* name, QAction* W::*made = nullptr) {
        return CommandRow{.kind = RowKind::Separator, .menu = in, .action = made, .name = name};
    };
    // Adds the key part to a row made by one of the other makers. The row is taken by value, so
    // the makers can be nested in a single expression.
    const auto keyed = [](CommandRow row, KeyRoute route, std::vector<K> keys, const char* help,
                          std::optional<Command> command = std::nullopt) {
        row.route = route;
        row.keys = std::move(keys);
        row.help = help;
        row.command = command;
        return row;
    };
    // For keys without a menu item: menu and action stay unset, so such a row must not get the
    // Menu route, where both are dereferenced.
    const auto key = [&](KeyRoute route, std::vector<K> keys, const char* help, std::optional<Command> command = std::nullopt) {
        return keyed(CommandRow{.kind = RowKind::Key}, route, std::move(keys), help, command);
    };
    // The route decides who acts on a key: menuShortcut() looks only at Menu rows and
    // commandOfKey() only at Command rows. Own and HelpOnly rows match in neither, but their keys
    // still appear in the shortcuts dialog.
    const KeyRoute byMenu = KeyRoute::Menu;
    const KeyRoute byCommand = KeyRoute::Command;
    // Both lookups stop at the first matching row, so a key bound twice within one route would
    // reach only the earlier row. A Menu row needs its menu and action set; the reload row can do
    // without a menu because it takes the Command route.
    static const std::vector<CommandRow> table = {
        menu(&W::fileMenu_, "MnFile", QT_TR_NOOP("&File")),
        keyed(item(&W::fileMenu_, &W::openAction_, "MnOpen", QT_TR_NOOP("&Open"),
                   [](W& w, QAction*) { w.openSequence(true); }),
              byMenu, {ctrl(Qt::Key_O)}, QT_TR_NOOP("Open a save")),
        {.kind = RowKind::Submenu, .menu = &W::fileMenu_, .submenu = &W::recentMenu_, .name = "MnRecent",
         .text = QT_TR_NOOP("Open &Recent")},
        separator(&W::fileMenu_, "N1"),
        keyed(item(&W::fileMenu_, &W::saveAction_, "MnSave", QT_TR_NOOP("&Save"),
                   [](W& w, QAction*) {
                       // Without a loaded document or a file name there is nothing to write or
                       // nowhere to write it, and the command does nothing.
                       if (w.doc_.loaded() && !w.openSaveDialog_.fileName.isEmpty())
                           w.save();
                   }),
              byMenu, {ctrl(Qt::Key_S)}, QT_TR_NOOP("Save")),
        // the keys a Linux user tries first come first, so the menus show them
        keyed(item(&W::fileMenu_, &W::saveAsAction_, "MnSaveAs", QT_TR_NOOP("Save &as..."),
                   [](W& w, QAction*) {
                       if (w.doc_.loaded())
                           w.saveAs();
                   }),
              byMenu, {ctrlShift(Qt::Key_S), ctrl(Qt::Key_A)}, QT_TR_NOOP("Save as")),
        item(&W::fileMenu_, &W::compareAction_, "MnCompare", QT_TR_NOOP("Compare &With..."),
             [](W& w, QAction*) { w.compareWithChosenFile(); }),
        keyed(item(&W::fileMenu_, &W::closeAction_, "MnClose", QT_TR_NOOP("&Close"),
                   [](W& w, QAction*) {
                       // The save is closed only after maybeSave() agrees; a false answer leaves
                       // it open.
                       if (w.maybeSave())
                           w.closeSave();
                   }),
              byMenu, {ctrl(Qt::Key_W), ctrl(Qt::Key_C)}, QT_TR_NOOP("Close the save")),
        separator(&W::fileMenu_, "N2"),
        keyed(item(&W::fileMenu_, &W::exitAction_, "MnExit", QT_TR_NOOP("E&xit"), [](W& w, QAction*) { w.close(); }),
              byMenu, {ctrl(Qt::Key_Q), ctrl(Qt::Key_X)}, QT_TR_NOOP("Exit")),
        keyed(item(nullptr, &W::reloadAction_, "MnReload", nullptr, [](W& w, QAction*) { w.openSequence(false); }),
              byCommand, {K(Qt::Key_F5)}, QT_TR_NOOP("Read the save from disk again"), Command::Reload),

        menu(&W::editMenu_, "MnEdit", QT_TR_NOOP("&Edit")),
        keyed(item(&W::editMenu_, &W::undoAction_, "MnUndo", QT_TR_NOOP("&Undo"), [](W& w, QAction*) { w.undoOrRedo(true); }),
              byMenu, {ctrl(Qt::Key_Z)}, QT_TR_NOOP("Undo")),
        keyed(item(&W::editMenu_, &W::redoAction_, "MnRedo", QT_TR_NOOP("&Redo"), [](W& w, QAction*) { w.undoOrRedo(false); }),
              byMenu, {ctrlShift(Qt::Key_Z), ctrl(Qt::Key_Y)}, QT_TR_NOOP("Redo")),

        // not Alt+S or Alt+G: pages have their own &Set, and the two menus need letters apart
        menu(&W::settingsMenu_, "MnSettings", QT_TR_NOOP("Settin&gs")),
        keyed(item(&W::settingsMenu_, &W::loadSettingsAction_, "MnLoad", QT_TR_NOOP("&Load"),
                   [](W& w, QAction*) { w.loadSettingsCommand(); }),
              byMenu, {ctrl(Qt::Key_L)}, QT_TR_NOOP("Load settings")),
        item(&W::settingsMenu_, &W::namesFromGameAction_, "MnNamesFromGame", QT_TR_NOOP("&Names from Game Folder..."),
             [](W& w, QAction*) { w.namesFromGameFolder(); }),
        separator(&W::settingsMenu_, "N5"),
        check(&W::settingsMenu_, &W::allowEventItemsAction_, "MnAllItems", QT_TR_NOOP("&Allow event items"),
              [](W& w, QAction* a) {
                  // The member flag is the truth and the check mark is set from it, so the two
                  // cannot drift apart.
                  w.allowEventItems_ = !w.allowEventItems_;
                  a->setChecked(w.allowEventItems_);
                  // Only page 0 is refilled at once; on any other page the new flag is just
                  // stored.
                  if (w.pages_->currentIndex() == 0)
                      w.showCurrentPage();
              }),
        check(&W::settingsMenu_, &W::hideUnnamedAction_, "MnHideUnnamed", QT_TR_NOOP("&Hide unnamed items"),
              [](W& w, QAction* a) {
                  w.hideUnnamed_ = !w.hideUnnamed_;
                  a->setChecked(w.hideUnnamed_);
                  // This flag refills pages 0 and 1, one page more than the event items flag
                  // above.
                  if (w.pages_->currentIndex() == 0 || w.pages_->currentIndex() == 1)
                      w.showCurrentPage();
              }),
        key(byCommand, {ctrl(Qt::Key_F5)}, QT_TR_NOOP("Read the settings file again"), Command::ReloadSettings),
        key(byCommand, {ctrl(Qt::Key_1)}, QT_TR_NOOP("Party page"), Command::ShowPartyPage),
        key(byCommand, {ctrl(Qt::Key_2)}, QT_TR_NOOP("Player page"), Command::ShowPlayerPage),
        key(byCommand, {ctrl(Qt::Key_3)}, QT_TR_NOOP("Switch page"), Command::ShowSwitchPage),
        key(byCommand, {ctrl(Qt::Key_4)}, QT_TR_NOOP("Variables page"), Command::ShowVariablePage),
        key(byCommand, {ctrl(Qt::Key_5)}, QT_TR_NOOP("Objects page"), Command::ShowObjectsPage),

        menu(&W::systemMenu_, "MnSystem", QT_TR_NOOP("Game S&ystem")),
        check(&W::systemMenu_, &W::saveDisabledAction_, "MnSysSave", QT_TR_NOOP("&Save disabled"),
              [](W& w, QAction* a) { w.toggleSystemFlag(a); }),
        check(&W::systemMenu_, &W::menuDisabledAction_, "MnSysMenu", QT_TR_NOOP("&Menu disabled"),
              [](W& w, QAction* a) { w.toggleSystemFlag(a); }),
        check(&W::systemMenu_, &W::encounterDisabledAction_, "MnSysBattle", QT_TR_NOOP("&Encounter disabled"),
              [](W& w, QAction* a) { w.toggleSystemFlag(a); }),
        separator(&W::systemMenu_, "N4", &W::resetSeparator_),
        item(&W::systemMenu_, &W::resetSavesAction_, "MnSysReset", QT_TR_NOOP("&Reset Saves"),
             [](W& w, QAction*) {
                 if (w.doc_.loaded())
                     w.resetSaveCount();
             }),

        menu(&W::helpMenu_, "MnHelp", QT_TR_NOOP("&Help")),
        item(&W::helpMenu_, &W::keysAction_, "MnKeys", QT_TR_NOOP("&Keyboard Shortcuts"), [](W& w, QAction*) { w.showKeysDialog(); }),
        item(&W::helpMenu_, &W::aboutAction_, "MnAbout", QT_TR_NOOP("&About"), [](W& w, QAction*) { w.showAboutDialog(); }),

        // the Switch page's menus; the page runs their items
        key(KeyRoute::HelpOnly, {K(Qt::Key_Space)}, QT_TR_NOOP("Next value of the chosen switch")),
        menu(&W::switchMenu_, "SwitchMenu", nullptr),
        keyed(item(&W::switchMenu_, &W::switchNoneAction_, "MnNull", QT_TR_NOOP("&None")), KeyRoute::Own, {ctrl(Qt::Key_N)},
              QT_TR_NOOP("Set the chosen switch to None")),
        keyed(item(&W::switchMenu_, &W::switchFalseAction_, "MnFalse", QT_TR_NOOP("&False")), KeyRoute::Own,
              {ctrl(Qt::Key_F)}, QT_TR_NOOP("Set the chosen switch to False")),
        keyed(item(&W::switchMenu_, &W::switchTrueAction_, "MnTrue", QT_TR_NOOP("&True")), KeyRoute::Own, {ctrl(Qt::Key_T)},
              QT_TR_NOOP("Set the chosen switch to True")),
        menu(&W::snapshotMenu_, "SnapMenu", nullptr),
        keyed(item(&W::snapshotMenu_, &W::createSnapshotAction_, "MnSnapCreate", QT_TR_NOOP("&Create snapshot")), byCommand,
              {K(Qt::Key_F8)}, QT_TR_NOOP("Take a switch snapshot"), Command::CreateSnapshot),
        item(&W::snapshotMenu_, &W::deleteSnapshotAction_, "MnSnapDelete", QT_TR_NOOP("&Delete snapshot")),
        separator(&W::snapshotMenu_, "N3"),
        keyed(item(&W::snapshotMenu_, &W::searchChangesAction_, "MnSnapChange", QT_TR_NOOP("&Search for changes")), byCommand,
              {K(Qt::Key_F9)}, QT_TR_NOOP("Search for switches changed since the snapshot"), Command::SearchChanges),
        key(byCommand, {K(Qt::Key_Escape)}, QT_TR_NOOP("Hide the changed switches"), Command::HideSnapshotWindow),

        key(KeyRoute::HelpOnly, {K(Qt::Key_Up), K(Qt::Key_Down)}, QT_TR_NOOP("Step through a list; in Go to, step the number")),
        key(KeyRoute::HelpOnly, {K(Qt::Key_Enter)}, QT_TR_NOOP("Press the button beside a number box")),
    };
    return table;
}

namespace {

// The key of an event as the table spells it; the keypad does not count, except that Ctrl
// and a keypad digit is no page key.
std::optional<QKeySequence> sequenceOf(const QKeyEvent* key)
{
    // Dropping the keypad bit lets a key match its table entry wherever it sits: Enter on the
    // keypad compares equal to a plain Qt::Key_Enter.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    // This test must read the original modifiers, since mods has already lost the keypad bit.
    // Keypad 5 with Ctrl gives no sequence at all, so it cannot match Ctrl+5.
    if ((key->modifiers() & Qt::KeypadModifier) && key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9)
        return std::nullopt;
    if (key->key() == Qt::Key_unknown || key->key() == 0)
        return std::nullopt;
    return QKeySequence(QKeyCombination(mods, static_cast<Qt::Key>(key->key())));
}

// The match is exact, modifiers included: Ctrl+Shift+S does not match a row that holds only
// Ctrl+S.
bool bindsKey(const std::vector<QKeySequence>& keys, const QKeySequence& key)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

} // namespace

// Only looks the command up and runs nothing. F5 alone yields Reload, while Ctrl+F5 is a different
// sequence and yields ReloadSettings; a key of a Menu row yields nothing here.
std::optional<Command> MainWindow::commandOfKey(const QKeyEvent* key) const
{
    const std::optional<QKeySequence> pressed = sequenceOf(key);
    if (!pressed)
        return std::nullopt;
    for (const CommandRow& row : commands()) {
        if (row.route == KeyRoute::Command && row.command && bindsKey(row.keys, *pressed))
            return row.command;
    }
    return std::nullopt;
}

namespace {

// A control the user types text into: the clipboard and undo keys are its own there.
bool takesText(const QObject* widget)
{
    // A read-only line takes no typing, so it does not keep the text keys from the menus.
    if (auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    if (auto* box = qobject_cast<const QComboBox*>(widget))
        return box->isEditable();
    // Spin boxes count as text controls without a look at their read-only state.
    return qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

// The keys a text box uses for itself: clipboard, select all, undo and redo.
bool isTextKey(const QKeySequence& key)
{
    // All of these but Ctrl+V are also menu keys in the table, for example Ctrl+A for Save as. A
    // new menu key that text boxes use as well belongs in this list.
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
    // False hands the key back to the caller. In an editable line Ctrl+A therefore selects the
    // text, while Ctrl+S is no text key and still saves.
    if (!pressed || (takesText(focus) && isTextKey(*pressed)))
        return false;
    for (const CommandRow& row : commands()) {
        if (row.route != KeyRoute::Menu || !bindsKey(row.keys, *pressed))
            continue;
        QAction* item = this->*row.action;
        // The heading is tested as well as the item, because a key can reach an item whose menu
        // cannot be opened.
        if ((this->*row.menu)->menuAction()->isEnabled() && item->isEnabled())
            item->trigger();
        // The key counts as handled even when nothing was triggered, so the focused control does
        // not act on it instead.
        return true;
    }
    return false;
}

// Lists the keys straight from the command table, so a new row with keys shows up here without
// further work.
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
    // Collecting the rows first gives the row count before the cells are filled. The choice goes
    // by keys alone, not by route, so keys handled elsewhere are listed too.
    std::vector<const CommandRow*> keyed;
    for (const CommandRow& row : commands()) {
        if (!row.keys.empty())
            keyed.push_back(&row);
    }
    table->setRowCount(static_cast<int>(keyed.size()));
    for (size_t i = 0; i < keyed.size(); ++i) {
        QStringList keys;
        // Alternative keys share one cell in table order, such as "Ctrl+Shift+S, Ctrl+A" for Save
        // as.
        for (const QKeySequence& key : keyed[i]->keys)
            keys << key.toString(QKeySequence::NativeText);
        const int row = static_cast<int>(i);
        table->setItem(row, 0, new QTableWidgetItem(keys.join(QStringLiteral(", "))));
        // The help text is translated here, each time the dialog opens, since the table holds only
        // the source text.
        table->setItem(row, 1, new QTableWidgetItem(tr(keyed[i]->help)));
    }
    // Sizing has to follow the filling, because the width and height worked out below are read
    // from the resulting header lengths.
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setAccessibleName(tr("Keyboard shortcuts"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &box);
    // A Close button has the reject role, so the button box emits rejected() and never accepted().
    connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(table);
    layout->addWidget(buttons);
    // every row and both columns in view without scrolling, as far as the screen allows
    const int width = table->horizontalHeader()->length() + table->frameWidth() * 2 + 24;
    const int height = table->horizontalHeader()->height() + table->verticalHeader()->length() + table->frameWidth() * 2;
    // Three quarters of the available screen is the limit: 1920 by 1080 gives 1440 by 810. A fixed
    // size stands in when the window has no screen.
    const QSize room = screen() ? screen()->availableGeometry().size() * 3 / 4 : QSize(900, 700);
    // The smaller value wins on each axis: with 810 as the limit, a table 600 high gets 600, and
    // one 1000 high gets 810 and scrolls.
    table->setMinimumSize(std::min(width, room.width()), std::min(height, room.height()));
    ui_.runDialog(&box);
}

// Returning true ends an event here; whatever is not claimed goes on to QMainWindow. The order
// matters: drags are sorted out first, then keys are checked for their window, and only then are
// the menu keys and commands tried.
bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // After a failed start no key or drag is interpreted at all.
    if (initFailed_)
        return QMainWindow::eventFilter(watched, event);
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop)
        return fileDragFilter(watched, event);
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // While a dialog or an open menu is up, the keys belong to it: Escape should close the menu,
    // not hide the snapshot window.
    if (!widget || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return QMainWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // the snapshot keys act for the window the key came to, whichever of the two holds the
    // activation: a shown snapshot window may take it from the main window and back
    const std::optional<Command> command = commandOfKey(key);
    // Only the bare keys count, with no modifier held. The command is tested before it is
    // dereferenced, as most keys have none.
    const bool snapKey = key->modifiers() == Qt::NoModifier && command &&
                         (*command == Command::CreateSnapshot || *command == Command::SearchChanges ||
                          *command == Command::HideSnapshotWindow);
    // The window must be enabled even for a snapshot key; only the need to be active is waived for
    // those.
    const bool mainActive =
        widget->window() == this && (isActiveWindow() || snapKey) && isEnabled();
    // The null test comes first because the snapshot window need not exist.
    const bool snapActive =
        snapshotWindow_ && widget->window() == snapshotWindow_ && (snapshotWindow_->isActiveWindow() || snapKey);
    if (!mainActive && !snapActive)
        return QMainWindow::eventFilter(watched, event);

    // Menu keys work only from the main window. With the snapshot window active Ctrl+S passes
    // through, while command keys such as F5 or Ctrl+1 still run.
    if (mainActive && menuShortcut(watched, key))
        return true;
    // The key is used up even if runCommand() finds its guards unmet: F8 on the party page does
    // nothing and does not reach the control either.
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
    // The window itself is left out because its drags arrive at dragEnterEvent() and dropEvent()
    // in the normal way; widgets of other windows keep their own handling.
    if (!widget || widget == this || widget->window() != this)
        return QMainWindow::eventFilter(watched, event);
    // The cast holds for all three event types let in by eventFilter, since Qt derives the drag
    // enter and drag move events from QDropEvent.
    auto* drop = static_cast<QDropEvent*>(event);
    // Drags without URLs, such as selected text, stay with the control under the pointer.
    if (!drop->mimeData()->hasUrls())
        return QMainWindow::eventFilter(watched, event);
    // A drop goes to the window's own handler, which makes its own checks; only enter and move are
    // answered here.
    if (event->type() == QEvent::Drop)
        dropEvent(drop);
    else if (!uiLocked_ && !QApplication::activeModalWidget())
        drop->acceptProposedAction();
    else
        drop->ignore();
    // True also after ignore(): a refused drag must not fall through to the control.
    return true;
}

// Any URL is let in at this stage; whether it names a local file is decided at the drop.
void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!uiLocked_ && !QApplication::activeModalWidget() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    // Checked again although the drag was accepted, because the lock or a modal dialog may have
    // come up while the files hung over the window.
    if (uiLocked_ || QApplication::activeModalWidget())
        return;
    const QList<QUrl> urls = event->mimeData()->urls();
    // The empty test must come first, as constFirst() needs an element. Only the first URL counts:
    // of three dropped files the other two are passed over, and if the first is not local nothing
    // opens.
    if (urls.isEmpty() || !urls.constFirst().isLocalFile())
        return;
    event->acceptProposedAction();
    openDroppedFile(urls.constFirst().toLocalFile());
}
} // namespace quarlo
