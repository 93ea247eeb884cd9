#pragma once

#include "PageHost.h"
#include "SaveDocument.h"
#include "SaveFileOps.h"
#include "Settings.h"
#include "SwitchPage.h"
#include "UiHost.h"

#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QPixmap>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QFileSystemWatcher;
class QFrame;
class QKeySequence;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;

namespace quarlo {

class PartyPage;
class PlayerPage;
class RepeatAccelerator;
class SnapshotWindow;
class VariablePage;
class ObjectsPage;
class CompareWindow;

// The state of one of the three file dialogs between uses.
struct FileDialogState {
    QString fileName;
    QString initialDir;
    QString filter;
    QString defaultExt;
};

// Where the window's packed pictures come from; tests swap in broken ones.
using ResourceLoader = std::function<bool(int id, std::vector<uint8_t>& bytes)>;

// The window's keys that are not menu items.
enum class Command {
    ShowPartyPage,
    ShowPlayerPage,
    ShowSwitchPage,
    ShowVariablePage,
    ShowObjectsPage,
    CreateSnapshot,
    SearchChanges,
    HideSnapshotWindow,
    Reload,
    ReloadSettings,
};

// The main window: owns the open save, the settings, the dialogs and the pages.
// MainWindow.cpp builds it and its pages, MainWindowFiles.cpp holds the file commands and
// MainWindowKeys.cpp the command table and the key routing.
class MainWindow : public QMainWindow, public PageHost {
    Q_OBJECT
public:
    struct Options {
        ResourceLoader resources;      // default: the packed resources
        std::optional<QString> settingsPath; // default: the program's name + ".ini" in the working folder
        QString startDir;              // default: the working folder
        // tests: failures and other programs' writes injected into every save
        std::function<int(FileStep step, const std::filesystem::path& file)> saveFault;
    };

    MainWindow(UiHost& ui, const Options& options);
    explicit MainWindow(UiHost& ui);
    ~MainWindow() override;

    bool initFailed() const { return initFailed_; }
    // Caption, size, place on the screen, showing, the snapshot window.
    void showAtStart();

    // PageHost
    SaveDocument& document() override { return doc_; }
    const Settings& settings() const override { return settings_; }
    UiHost& ui() override { return ui_; }
    QWidget* window() override { return this; }
    void setUiEnabled(bool enabled) override;
    void hideSnapshotWindow() override;
    bool allowEventItems() const override { return allowEventItems_; }
    bool hideUnnamed() const override { return hideUnnamed_; }
    void showAboutDialog() override;
    void repeatPress(QWidget* target, bool leftButton) override;
    void repeatRelease(QWidget* target) override;
    SwitchPageMemo& memo() override { return switchMemo_; }
    void showStatus(const QString& text) override;

    // Runs a key's command; the guards of each are its own.
    void runCommand(Command command);
    // The tick of the hold-to-speed-up timer.
    void stepUpRepeat();
    // Brings the window forward for a second start.
    void bringForward();
    // A file named on the command line or handed over by a second start: opened as a drop is,
    // once no dialog is up and no fill is under way.
    void openFromOutside(const QString& path);
    // The file named on the command line: opened as openFromOutside does once the window has
    // painted, so that the window shows at once however large the save.
    void openAtStart(const QString& path);
    // Lists, in the differences window, what differs between the open save as edited and the
    // file at path (File > Compare With..., and the watched save's "Show changes").
    void compareWith(const QString& path);

    // File > Open Recent, newest first, as kept between runs.
    QStringList recentFiles() const;
    static constexpr int MaxRecentFiles = 8;

    const FileDialogState& openSaveDialog() const { return openSaveDialog_; }
    GameVariant gameVariant() const { return doc_.variant(); }
    const QString& titleBase() const { return titleBase_; }
    bool uiLocked() const { return uiLocked_; }
    int repeatStep() const;
    const std::array<QIcon, 3>& switchStateImages() const { return switchStateImages_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // MainWindow.cpp: the window, its menus and pages
    void buildPages(QWidget* central);
    // The bar above the pages that says the open file was changed on disk.
    void buildChangedBar(QWidget* central);
    void buildMenus();
    // Each item runs its own handler; a disabled item does nothing and errors become messages.
    void onTriggered(QAction* action, std::function<void()> handler);

    void attachSwitchPage();
    void loadPictures(const ResourceLoader& resources);
    // The switch pictures in the form for the palette shown now: light boxes on a light list.
    void followPalette();
    void setFileState(bool loaded);
    void showCurrentPage();
    void undoOrRedo(bool undo);
    // After Undo or Redo: the pages and the menu show the image again.
    void showUndoneState();
    void updateUndoItems();
    void toggleSystemFlag(QAction* item);
    void resetSaveCount();
    void showSystemMenu();
    void showFlag(QAction* item, FlagValue value);
    void onCodecError(const Error& error, bool closed);
    void showError(const QString& message);
    void setCaption(bool withFile);
    // The title's modified mark: unsaved edits, or statistics set but not written.
    void updateModifiedMark();
    // The Player page is left: statistics set there but not written are settled first; false
    // when the user stays.
    bool leavePlayerPage();
    // Help > Keyboard Shortcuts: every key of the window, as a table.
    void showKeysDialog();
    void restoreGeometryFromSettings();

    // MainWindowFiles.cpp: opening, saving, closing, settings files, drops
    void openSequence(bool showDialog);
    // Opens what the dialog names: a save for the save dialog, settings for the settings one;
    // true when it was read.
    bool openFromDialog(FileDialogState& dialog);
    void openSave();
    void loadSettingsCommand();
    // Settings > Names from Game Folder: reads a game's data files, writes a settings file
    // made from them where the user says, and loads it.
    void namesFromGameFolder();
    void closeSave();
    // True when the file was written.
    bool save();
    bool saveAs();
    // Asks about unsaved edits before they would be dropped; true when the caller may go on.
    bool maybeSave();
    // Writes the image to path, offering what can still be done when that fails; true when
    // the file was written.
    // expected: the file as it was opened or last saved, which the write replaces only while it
    // is still that file; nothing: overwritten whatever it is.
    bool writeTo(const QString& path, bool offerSaveAs, const std::optional<FileIdentity>& expected = std::nullopt);
    // The question about a file another program changed: 0 overwrite, 1 reload (done here),
    // anything else cancel.
    int askChangedOnDisk(const QString& path);
    // The open file was deleted or moved: Save writes it again, Save As elsewhere.
    bool saveOverGoneFile(const QString& path);
    // Statistics set on the Player page but not written: Change or Discard them, or Cancel
    // (false) what was about to happen.
    bool settlePendingStatistics();
    // The status bar's field for the open save: generation, size, damage, warnings.
    void updateFileStatus();
    // Reads the open file again; unsaved edits are dropped.
    void reloadDroppingEdits();
    // The open file on disk is no longer the one the image was read from or saved to.
    bool changedOnDisk() const;
    void showOpenedStatus();
    // The open file is one of a game's data files (an Array or Hash of RPG:: objects); the
    // class of its objects, or nothing.
    std::optional<QString> gameDataClass() const;
    // Recent files: the list kept in QSettings and the menu that shows it.
    void addRecentFile(const QString& path);
    void clearRecentFiles();
    void showRecentFiles();
    void openRecentFile(const QString& path);
    // The watched save: another program's write shows the bar above the pages.
    void watchOpenFile();
    void checkOpenFileOnDisk();
    void hideChangedBar();
    void reloadFromBar();
    // Hands a dropped file to the open operations; false when it is not taken.
    bool openDroppedFile(const QString& path);

    // MainWindowCompare.cpp: File > Compare With... and going to a difference
    void compareWithChosenFile();
    // The watched save's "Show changes": what another program wrote over the file, against the
    // save as it was opened or last saved here, so that this window's unsaved edits are not
    // counted among the other program's changes.
    void compareDiskChanges();
    void startComparison(ImageBytes old, bool asOnDisk, const QString& path);
    // Keeps the image as the file now holds it (after an open or a save) for compareDiskChanges.
    void rememberDiskImage();
    // Shows the value of a difference on the page that edits it, or on the Objects page.
    void showChange(const QString& path);

    // MainWindowKeys.cpp: the command table, menu keys, page and snapshot keys, drops
    // How a key of the table reaches its command.
    enum class KeyRoute {
        None,     // the row has no key
        Menu,     // a menu item, triggered by the window unless a text box keeps the key
        Command,  // a window command (runCommand)
        Own,      // the item's own shortcut, live where its list has the focus
        HelpOnly, // a key a control handles itself; only Help lists it
    };
    // What a row of the command table makes.
    enum class RowKind {
        Menu,      // a menu of the bar, or without a text a menu the lists pop up
        Item,      // an item of its menu; without a menu, an action of the window's
        Submenu,   // a menu within its menu, filled by code of its own
        Separator, // a line between items of its menu
        Key,       // a key with no item of its own
    };
    using Handler = void (*)(MainWindow& window, QAction* item);
    struct CommandRow {
        RowKind kind;
        QMenu* MainWindow::*menu = nullptr;      // Menu: the menu made; else the menu it goes in
        QMenu* MainWindow::*submenu = nullptr;   // Submenu: the menu made
        QAction* MainWindow::*action = nullptr;  // the item made, when the window keeps it
        const char* name = nullptr;              // its objectName
        const char* text = nullptr;              // its text (translated at run time)
        Handler run = nullptr;                   // what the item does; null where its list acts
        bool checkable = false;
        KeyRoute route = KeyRoute::None;
        std::optional<Command> command = std::nullopt;
        std::vector<QKeySequence> keys = {};     // the first is the one menus show
        const char* help = nullptr;              // what Help says the keys do (translated at run time)
    };
    // Every menu, item and key of the window: the menus are built in its order, the keys are
    // routed by it and Help lists the rows with keys in its order.
    static const std::vector<CommandRow>& commands();
    // MainWindow.cpp: an item of the table in its menu, with its keys and handler.
    void addCommandItem(const CommandRow& row);
    bool menuShortcut(QObject* focus, QKeyEvent* event);
    bool fileDragFilter(QObject* watched, QEvent* event);
    std::optional<Command> commandOfKey(const QKeyEvent* event) const;

    // where QSettings keeps the window's size and place between runs
    static constexpr const char* GeometryKey = "window/geometry";
    static constexpr const char* RecentFilesKey = "files/recent";
    static constexpr const char* LastSettingsKey = "files/lastSettings";

    UiHost& ui_;
    SaveDocument doc_;
    // the modified mark and the undo items follow every change of the image
    ChangeCallback changeRelay_{[this] {
        updateModifiedMark();
        updateUndoItems();
    }};
    Settings settings_;
    QString titleBase_ = QStringLiteral("Quarlo");
    bool initFailed_ = false;
    bool allowEventItems_ = false;
    bool hideUnnamed_ = false;
    bool uiLocked_ = false;
    QImage aboutPicture_;
    QPixmap aboutIcon_;
    QPixmap partyPicture_;
    std::array<QIcon, 3> switchStateImages_;
    // which form the switch pictures show, shared by every copy of them
    std::shared_ptr<bool> darkPictures_ = std::make_shared<bool>(false);
    int switchImageCount_ = 0;
    // the open file as it was on disk when opened or last saved
    std::optional<FileIdentity> fileIdentity_;
    std::function<int(FileStep step, const std::filesystem::path& file)> saveFault_;

    FileDialogState openSaveDialog_;
    FileDialogState saveAsDialog_;
    FileDialogState settingsDialog_;
    SwitchPageMemo switchMemo_;
    // the command line's file, until the window's first paint
    QString startFile_;
    // hand-overs that came while a dialog was up, opened once it is gone
    QStringList waitingOpens_;
    QTimer* waitingOpenTimer_ = nullptr;
    // the page on display, to tell which one a switch leaves
    int shownPage_ = 0;
    QFileSystemWatcher* watcher_ = nullptr;
    QTimer* diskCheckTimer_ = nullptr;
    // the file on disk the user chose to keep editing over; the bar stays away for it
    std::optional<FileIdentity> keptOverIdentity_;
    QFrame* changedBar_ = nullptr;
    QLabel* changedText_ = nullptr;
    QPushButton* changedReload_ = nullptr;
    QPushButton* changedCompare_ = nullptr;
    QPushButton* changedKeep_ = nullptr;

    QTabWidget* pages_ = nullptr;
    PartyPage* partyPage_ = nullptr;
    PlayerPage* playerPage_ = nullptr;
    SwitchPage* switchPage_ = nullptr;
    VariablePage* variablePage_ = nullptr;
    ObjectsPage* objectsPage_ = nullptr;
    SnapshotWindow* snapshotWindow_ = nullptr;
    RepeatAccelerator* repeat_ = nullptr;
    QLabel* statusFile_ = nullptr;

    QMenu* fileMenu_ = nullptr;
    QAction* openAction_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QAction* clearRecentAction_ = nullptr;
    QAction* saveAction_ = nullptr;
    QAction* saveAsAction_ = nullptr;
    QAction* compareAction_ = nullptr;
    CompareWindow* compareWindow_ = nullptr;
    QAction* closeAction_ = nullptr;
    QAction* exitAction_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
    QMenu* settingsMenu_ = nullptr;
    QAction* loadSettingsAction_ = nullptr;
    QAction* namesFromGameAction_ = nullptr;
    QAction* allowEventItemsAction_ = nullptr;
    QAction* hideUnnamedAction_ = nullptr;
    QMenu* systemMenu_ = nullptr;
    QAction* saveDisabledAction_ = nullptr;
    QAction* menuDisabledAction_ = nullptr;
    QAction* encounterDisabledAction_ = nullptr;
    QAction* resetSeparator_ = nullptr;
    QAction* resetSavesAction_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QAction* keysAction_ = nullptr;
    QAction* aboutAction_ = nullptr;
    QAction* reloadAction_ = nullptr;
    QMenu* switchMenu_ = nullptr;
    QAction* switchNoneAction_ = nullptr;
    QAction* switchFalseAction_ = nullptr;
    QAction* switchTrueAction_ = nullptr;
    QMenu* snapshotMenu_ = nullptr;
    QAction* createSnapshotAction_ = nullptr;
    QAction* deleteSnapshotAction_ = nullptr;
    QAction* searchChangesAction_ = nullptr;
};

} // namespace quarlo
