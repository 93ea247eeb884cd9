#pragma once

#include "PageHost.h"
#include "SaveDocument.h"
#include "SaveFileOps.h"
#include "Settings.h"
#include "SwitchPage.h"
#include "UiHost.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QImage>
#include <QMainWindow>

#include <optional>
#include <QPixmap>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QTabWidget;
class QTimer;

namespace quarlo {

class PartyPage;
class PlayerPage;
class TSnapF;

// The state of one of the three file dialogs between uses.
struct FileDialogState {
    QString fileName;
    QString initialDir;
    QString filter;
    QString defaultExt;
};

// Where the window's packed pictures come from; tests swap in broken ones.
using ResourceLoader = std::function<bool(int id, std::vector<uint8_t>& bytes)>;

// The main window: owns the open save, the settings, the dialogs and the pages.
class TMainF : public QMainWindow, public PageHost {
    Q_OBJECT
public:
    struct Options {
        ResourceLoader resources;      // default: the packed resources
        std::optional<QString> settingsPath; // default: the program's name + ".ini" in the working folder
        QString startDir;              // default: the working folder
    };

    TMainF(UiHost& ui, const Options& options);
    explicit TMainF(UiHost& ui);
    ~TMainF() override;

    bool InitFailed() const { return initFailed_; }
    // The create handler: caption, size, centring, showing, the snapshot window.
    void FormCreate();

    // PageHost
    SaveDocument& document() override { return doc_; }
    const Settings& settings() const override { return settings_; }
    UiHost& ui() override { return ui_; }
    QWidget* window() override { return this; }
    void SetUiEnabled(bool enabled) override;
    void PumpEvents() override;
    void HideSnapshotWindow() override;
    bool AllowEventItems() const override { return allowEventItems_; }
    bool HideUnnamed() const override { return hideUnnamed_; }
    void ShowAboutDialog() override;
    void RepeatPress(QWidget* target, bool leftButton) override;
    void RepeatRelease(QWidget* target) override;
    SwitchPageMemo& memo() override { return Memo; }

    void SetFileState(bool loaded);
    void SelectPageChange();
    void MainMenuClick(QAction* sender);
    // Runs the action of an accelerator key (ids 1001 to 1008); false when the id is not one.
    bool AcceleratorCommand(int id);
    // Opens what the dialog names: a save for the save dialog, settings for the settings one.
    void OpenFromDialog(FileDialogState& dialog);
    void CloseSave();
    // Hands a dropped file to the open operations; false when it is not taken.
    bool FileDropHandler(const QString& path);
    // The tick of the hold-to-speed-up timer.
    void SetTimerFunc();
    // Brings the window forward for a second start.
    void BringForward();
    // A file named on the command line or handed over by a second start: opened as a drop is.
    void OpenFromOutside(const QString& path);

    FileDialogState OpenSaveDialog;
    FileDialogState SaveAsDialog;
    FileDialogState OpenSettingsDialog;
    SwitchPageMemo Memo;
    GameVariant gameVariant() const { return doc_.Variant(); }
    const QString& TitleBase() const { return titleBase_; }
    bool uiLocked() const { return uiLocked_; }
    int RepeatStep() const { return repeatStep_; }

    QTabWidget* SelectPage;
    PartyPage* PartySheet;
    PlayerPage* ActorSheet;
    SwitchPage* SwitchSheet;
    TSnapF* SnapWindow = nullptr;
    QTimer* RepeatTimer;

    QMenu* MnFile;
    QAction* MnOpen;
    QAction* MnSave;
    QAction* MnSaveAs;
    QAction* MnClose;
    QAction* MnExit;
    QMenu* MnEdit;
    QAction* MnUndo;
    QAction* MnRedo;
    QMenu* MnSettings;
    QAction* MnLoad;
    QAction* MnAllItems;
    QAction* MnHideUnnamed;
    QMenu* MnSystem;
    QAction* MnSysSave;
    QAction* MnSysMenu;
    QAction* MnSysBattle;
    QAction* N4;
    QAction* MnSysReset;
    QMenu* MnHelp;
    QAction* MnAbout;
    QAction* MnReload;
    QMenu* SwitchMenu;
    QAction* MnNull;
    QAction* MnFalse;
    QAction* MnTrue;
    QMenu* SnapMenu;
    QAction* MnSnapCreate;
    QAction* MnSnapDelete;
    QAction* MnSnapChange;

    const std::array<QIcon, 3>& SwitchStateImages() const { return switchStateImages_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    void AttachSwitchPage();
    void LoadPictures(const ResourceLoader& resources);
    void OpenSequence(bool showDialog);
    void OpenSave();
    // True when the file was written.
    bool SaveCommand();
    bool SaveAsCommand();
    // Asks about unsaved edits before they would be dropped; true when the caller may go on.
    bool MaybeSave();
    // Writes the image to path, offering what can still be done when that fails; true when
    // the file was written.
    bool WriteTo(const QString& path, bool offerSaveAs);
    // Reads the open file again; unsaved edits are dropped.
    void ReloadDroppingEdits();
    // After Undo or Redo: the pages and the menu show the image again.
    void ShowUndoneState();
    void UpdateUndoItems();
    void ToggleSystemFlag(QAction* item);
    void ResetSaveCount();
    void SetupSystemMenu();
    void ShowFlag(QAction* item, FlagValue value);
    void OnCodecError(const std::string& message, bool closed);
    void ShowError(const QString& message);
    void SetCaption(bool withFile);
    bool ShortcutKey(QObject* focus, QKeyEvent* event);
    bool FileDragFilter(QObject* watched, QEvent* event);

    UiHost& ui_;
    SaveDocument doc_;
    Settings settings_;
    QString titleBase_ = QStringLiteral("Quarlo");
    bool initFailed_ = false;
    bool allowEventItems_ = false;
    bool hideUnnamed_ = false;
    bool uiLocked_ = false;
    bool inModal_ = false;
    QImage aboutPicture_;
    QPixmap aboutIcon_;
    QPixmap partyPicture_;
    std::array<QIcon, 3> switchStateImages_;
    int switchImageCount_ = 0;
    int repeatStep_ = 1;
    QWidget* repeatTarget_ = nullptr;
    QElapsedTimer pumpClock_;
    // the open file as it was on disk when opened or last saved
    std::optional<FileIdentity> fileIdentity_;
};

} // namespace quarlo
