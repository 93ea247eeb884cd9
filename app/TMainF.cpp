/*
 * Runs the main window of a save-file editor: it builds the menus and the three tab pages, and
 * turns menu clicks, keys, dropped files and paths from outside into open, save, reload, undo and
 * flag changes on one shared document. Menu actions and most shortcuts meet in MainMenuClick, and
 * the other keys in AcceleratorCommand. Opening a save ends in OpenSave, which resets the pages,
 * fills the current one and then sets up the system menu. Document errors come back through
 * OnCodecError and may close the file in mid-step, so the code checks Loaded again after such
 * calls. FormCreate must follow the constructor.
 */
#include "TMainF.h"

#include "AboutDialog.h"
#include "Controls.h"
#include "NumericInput.h"
#include "PackedResources.h"
#include "PartyPage.h"
#include "PlayerPage.h"
#include "QuarloError.h"
#include "SaveFileOps.h"
#include "SystemFlags.h"
#include "TSnapF.h"
#include "UpDown.h"
#include "Utility.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>

#include <new>

namespace quarlo {

namespace {

constexpr int ClientWidth = 579;
constexpr int ClientHeight = 389;

QString FromStd(const std::string& s)
{
    return QString::fromStdString(s);
}

// UTF-8 on both sides, as in FromStd, so a name outside ASCII survives the trip to std::string and
// back.
std::string ToStd(const QString& s)
{
    return s.toStdString();
}

// Creates the action inside the menu, which owns it. The click is not connected here: BuildMenus
// wires the menu bar items in one loop, and the items of the two context menus are handed to the
// switch page.
QAction* AddItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut = {})
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty()) {
        // shown in the menu; the key itself is handled by the window so that its guards hold
        action->setShortcut(shortcut);
        // With this context Qt fires the shortcut only while a widget that holds the action has
        // the focus. The menu bar keys therefore do not fire a second time beside ShortcutKey.
        action->setShortcutContext(Qt::WidgetShortcut);
    }
    return action;
}

// The folder is made absolute, so a relative path is resolved against the current directory:
// "/saves/Save1.rxdata" gives "/saves". The file itself need not exist.
QString FolderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

TMainF::TMainF(UiHost& ui) : TMainF(ui, Options{}) {}

// The order of the steps matters: pages come before the menus, because BuildMenus adds actions to
// the switch list; pictures come before AttachSwitchPage, which hands them on; and menus, pages
// and timer all exist before SetFileState touches them. An exception in any step is shown and
// leaves initFailed_ set instead of leaving the constructor.
TMainF::TMainF(UiHost& ui, const Options& options) : QMainWindow(nullptr), ui_(ui)
{
    setObjectName(QStringLiteral("TMainF"));
    // Started before any page exists, because PumpEvents reads the elapsed time and a
    // QElapsedTimer that was never started has no defined value.
    pumpClock_.start();
    try {
        QFont windowFont = font();
        windowFont.setPixelSize(13);
        setFont(windowFont);

        auto* central = new QWidget(this);
        central->setFixedSize(ClientWidth, ClientHeight);
        setCentralWidget(central);
        SelectPage = Place<QTabWidget>(central, "SelectPage", 8, 8, 563, 370);
        PartySheet = new PartyPage(*this);
        PartySheet->setObjectName(QStringLiteral("PartySheet"));
        ActorSheet = new PlayerPage(*this);
        ActorSheet->setObjectName(QStringLiteral("ActorSheet"));
        SwitchSheet = new SwitchPage(*this);
        SwitchSheet->setObjectName(QStringLiteral("SwitchSheet"));
        SelectPage->addTab(PartySheet, QStringLiteral("Party"));
        SelectPage->addTab(ActorSheet, QStringLiteral("Player"));
        SelectPage->addTab(SwitchSheet, QStringLiteral("Switch"));
        // Connected only after the tabs are added. Adding the first tab already changes the
        // current index, and SelectPageChange would then use menu items that BuildMenus has not
        // created yet.
        connect(SelectPage, &QTabWidget::currentChanged, this, [this] { SelectPageChange(); });
        BuildMenus();

        RepeatTimer = new QTimer(this);
        RepeatTimer->setObjectName(QStringLiteral("RepeatTimer"));
        RepeatTimer->setInterval(2000);
        connect(RepeatTimer, &QTimer::timeout, this, &TMainF::SetTimerFunc);

        // Both handlers capture this and reach menus, pages and the timer, so they are set once
        // those exist, and the destructor takes them away again.
        doc_.SetErrorHandler([this](const std::string& message, bool closed) { OnCodecError(message, closed); });
        doc_.SetChangeHandler([this] {
            setWindowModified(doc_.Modified());
            UpdateUndoItems();
        });
        PartySheet->ImgBox->setToolTip(AboutText());

        QString start = options.startDir.isEmpty() ? QDir::currentPath() : options.startDir;
        if (start.isEmpty())
            start = QCoreApplication::applicationDirPath();
        // The fields are file name, start folder, filter and default extension. An empty file name
        // is what later code tests for "no file", so the names stay empty until a file is chosen.
        OpenSaveDialog = {QString(), start, QString::fromLatin1(AnySaveFilter) + '|' + QString::fromLatin1(BackupFilter),
                          QStringLiteral("rxdata")};
        SaveAsDialog = {QString(), start, QString::fromLatin1(AnySaveFilter), QStringLiteral("rxdata")};
        OpenSettingsDialog = {QString(), start, QStringLiteral("Initialization Files (*.ini)|*.ini"), QStringLiteral("ini")};

        LoadPictures(options.resources ? options.resources : ResourceLoader([](int id, std::vector<uint8_t>& bytes) {
            return LoadPackedResource(id, bytes);
        }));
        setWindowIcon(QIcon(aboutIcon_));
        // Index 0, 1 and 2 stand for none, false and true, the same order in which LoadPictures
        // stores the state icons.
        for (int i = 0; i < 3; ++i)
            (i == 0 ? MnNull : i == 1 ? MnFalse : MnTrue)->setIcon(switchStateImages_[static_cast<size_t>(i)]);
        AttachSwitchPage();

        // The default is the program's base name plus ".ini" with no folder, so it is looked up in
        // the current directory.
        const QString settingsPath = options.settingsPath.value_or(
            QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".ini"));
        // names go to the file system in its own encoding; a missing file here means the defaults
        const SettingsLoadResult loaded =
            LoadStartupSettings(QFile::encodeName(settingsPath).toStdString(), settings_);
        if (loaded.ok) {
            // The name is kept only after a successful load. Ctrl+F5 tests it, and does nothing
            // while it is empty.
            OpenSettingsDialog.fileName = settingsPath;
            titleBase_ = DisplayName(settings_.TitleBase);
            ActorSheet->SetEquipmentBoxes();
        } else {
            ShowError(FromStd(loaded.error));
        }

        {
            // The signal is blocked so that choosing the first tab at startup cannot start a page
            // fill; the pages are put in their empty state by SetFileState just below.
            const QSignalBlocker block(SelectPage);
            SelectPage->setCurrentIndex(0);
        }
        SetFileState(false);
        setWindowTitle(titleBase_);
    } catch (const std::exception& e) {
        ShowError(FromStd(ErrorMessage(e)));
        initFailed_ = true;
    }
    // Installed on the application, so the filter sees events of every object in this thread, the
    // snapshot window included. It is installed after a failed start too; eventFilter then passes
    // everything on untouched.
    qApp->installEventFilter(this);
}

// The handlers and the page hook point into this window and its pages. They are cleared while doc_
// is still alive, so nothing it does during its own destruction can call back into a
// half-destroyed window.
TMainF::~TMainF()
{
    qApp->removeEventFilter(this);
    doc_.SetPageHook(nullptr);
    doc_.SetErrorHandler(nullptr);
    doc_.SetChangeHandler(nullptr);
}

// Every picture is required: a missing or undecodable one ends in the same InitializationError,
// which the constructor catches. The two bitmaps are checked first, then the four icons.
void TMainF::LoadPictures(const ResourceLoader& resources)
{
    std::vector<uint8_t> buffer;
    // All pictures share one buffer. It is emptied after each decode, so the next resource starts
    // from an empty vector.
    auto decode = [&](const char* format) {
        QImage image;
        image.loadFromData(buffer.data(), static_cast<int>(buffer.size()), format);
        buffer.clear();
        return image;
    };
    if (resources(ResPartyPicture, buffer)) {
        const QImage image = decode("BMP");
        if (!image.isNull()) {
            // the bottom-left colour is the background that is not drawn
            QPixmap picture = QPixmap::fromImage(image);
            picture.setMask(picture.createMaskFromColor(image.pixelColor(0, image.height() - 1)));
            partyPicture_ = picture;
            PartySheet->SetPicture(picture);
        }
    }
    if (resources(ResAboutPicture, buffer))
        aboutPicture_ = decode("BMP");
    if (partyPicture_.isNull() || aboutPicture_.isNull())
        throw QuarloError(msg::InitializationError);

    const int icons[] = {ResSwitchNone, ResSwitchFalse, ResSwitchTrue, ResAboutIcon};
    switchImageCount_ = 0;
    // A missing icon ends the loop and an undecodable one is skipped, but both are caught by the
    // test below. If the second icon cannot be decoded, for instance, the count stops at 2 and the
    // start fails.
    for (int i = 0; i < 4; ++i) {
        if (!resources(icons[i], buffer))
            break;
        const QImage image = decode("ICO");
        if (image.isNull())
            continue;
        if (i < 3) {
            switchStateImages_[static_cast<size_t>(i)] = QIcon(QPixmap::fromImage(image));
            ++switchImageCount_;
        } else {
            aboutIcon_ = QPixmap::fromImage(image);
        }
    }
    if (switchImageCount_ != 3 || aboutIcon_.isNull())
        throw QuarloError(msg::InitializationError);
}

// Must run after the pages are created and before AttachSwitchPage and the first SetFileState,
// which use these items.
void TMainF::BuildMenus()
{
    MnFile = menuBar()->addMenu(QStringLiteral("&File"));
    MnFile->setObjectName(QStringLiteral("MnFile"));
    MnOpen = AddItem(MnFile, "MnOpen", QStringLiteral("&Open"), QKeySequence(Qt::CTRL | Qt::Key_O));
    MnFile->addSeparator()->setObjectName(QStringLiteral("N1"));
    MnSave = AddItem(MnFile, "MnSave", QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    MnSaveAs = AddItem(MnFile, "MnSaveAs", QStringLiteral("Save &as..."), QKeySequence(Qt::CTRL | Qt::Key_A));
    MnClose = AddItem(MnFile, "MnClose", QStringLiteral("&Close"), QKeySequence(Qt::CTRL | Qt::Key_C));
    MnFile->addSeparator()->setObjectName(QStringLiteral("N2"));
    MnExit = AddItem(MnFile, "MnExit", QStringLiteral("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_X));
    // the keys a Linux user tries first come first, so the menus show them
    MnSaveAs->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), QKeySequence(Qt::CTRL | Qt::Key_A)});
    MnClose->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_C)});
    MnExit->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::CTRL | Qt::Key_X)});

    MnEdit = menuBar()->addMenu(QStringLiteral("&Edit"));
    MnEdit->setObjectName(QStringLiteral("MnEdit"));
    MnUndo = AddItem(MnEdit, "MnUndo", QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    MnRedo = AddItem(MnEdit, "MnRedo", QStringLiteral("&Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    MnRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});

    MnSettings = menuBar()->addMenu(QStringLiteral("&Settings"));
    MnSettings->setObjectName(QStringLiteral("MnSettings"));
    MnLoad = AddItem(MnSettings, "MnLoad", QStringLiteral("&Load"), QKeySequence(Qt::CTRL | Qt::Key_L));
    MnSettings->addSeparator()->setObjectName(QStringLiteral("N5"));
    MnAllItems = AddItem(MnSettings, "MnAllItems", QStringLiteral("&Allow event items"));
    MnHideUnnamed = AddItem(MnSettings, "MnHideUnnamed", QStringLiteral("&Hide unnamed items"));
    MnAllItems->setCheckable(true);
    MnHideUnnamed->setCheckable(true);

    MnSystem = menuBar()->addMenu(QStringLiteral("&Game System"));
    MnSystem->setObjectName(QStringLiteral("MnSystem"));
    MnSysSave = AddItem(MnSystem, "MnSysSave", QStringLiteral("&Save disabled"));
    MnSysMenu = AddItem(MnSystem, "MnSysMenu", QStringLiteral("&Menu disabled"));
    MnSysBattle = AddItem(MnSystem, "MnSysBattle", QStringLiteral("&Encounter disabled"));
    for (QAction* a : {MnSysSave, MnSysMenu, MnSysBattle})
        a->setCheckable(true);
    N4 = MnSystem->addSeparator();
    N4->setObjectName(QStringLiteral("N4"));
    MnSysReset = AddItem(MnSystem, "MnSysReset", QStringLiteral("&Reset Saves"));

    MnHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    MnHelp->setObjectName(QStringLiteral("MnHelp"));
    MnAbout = AddItem(MnHelp, "MnAbout", QStringLiteral("&About"));

    // Belongs to no menu, so the loop below does not reach it and it gets its own connection. F5
    // passes it to MainMenuClick to reopen the current file without a dialog.
    MnReload = new QAction(this);
    MnReload->setObjectName(QStringLiteral("MnReload"));

    // Each item passes itself as the sender, and MainMenuClick compares pointers. An item added to
    // one of these menus is therefore connected without more work, but does nothing until
    // MainMenuClick has a branch for it.
    for (QMenu* menu : {MnFile, MnEdit, MnSettings, MnSystem, MnHelp}) {
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator())
                connect(action, &QAction::triggered, this, [this, action] { MainMenuClick(action); });
        }
    }
    connect(MnReload, &QAction::triggered, this, [this] { MainMenuClick(MnReload); });

    SwitchMenu = new QMenu(this);
    SwitchMenu->setObjectName(QStringLiteral("SwitchMenu"));
    MnNull = AddItem(SwitchMenu, "MnNull", QStringLiteral("&None"), QKeySequence(Qt::CTRL | Qt::Key_N));
    MnFalse = AddItem(SwitchMenu, "MnFalse", QStringLiteral("&False"), QKeySequence(Qt::CTRL | Qt::Key_F));
    MnTrue = AddItem(SwitchMenu, "MnTrue", QStringLiteral("&True"), QKeySequence(Qt::CTRL | Qt::Key_T));
    // these keys act while the switch list has the focus
    SwitchSheet->SwitchList->addActions({MnNull, MnFalse, MnTrue});

    SnapMenu = new QMenu(this);
    SnapMenu->setObjectName(QStringLiteral("SnapMenu"));
    MnSnapCreate = AddItem(SnapMenu, "MnSnapCreate", QStringLiteral("&Create snapshot"), QKeySequence(Qt::Key_F8));
    MnSnapDelete = AddItem(SnapMenu, "MnSnapDelete", QStringLiteral("&Delete snapshot"));
    SnapMenu->addSeparator()->setObjectName(QStringLiteral("N3"));
    MnSnapChange = AddItem(SnapMenu, "MnSnapChange", QStringLiteral("&Search for changes"), QKeySequence(Qt::Key_F9));
    MnSnapDelete->setEnabled(false);
    MnSnapChange->setEnabled(false);
}

// Gives the switch page the two context menus, their items and the state pictures. LoadPictures
// must have filled switchStateImages_ by then.
void TMainF::AttachSwitchPage()
{
    SwitchPageMenus menus;
    menus.switchMenu = SwitchMenu;
    menus.none = MnNull;
    menus.falseItem = MnFalse;
    menus.trueItem = MnTrue;
    menus.snapMenu = SnapMenu;
    menus.create = MnSnapCreate;
    menus.remove = MnSnapDelete;
    menus.search = MnSnapChange;
    menus.pictures = switchStateImages_;
    SwitchSheet->Attach(menus);
}

// Second stage of the start, to be called once after construction. After a failed start it returns
// at once, so the window is never shown and SnapWindow is not created.
void TMainF::FormCreate()
{
    if (initFailed_)
        return;
    setWindowTitle(titleBase_);
    // Changing window flags hides a widget in Qt, so this comes before show(). The maximize button
    // is removed because the size is fixed.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                    Qt::WindowTitleHint | Qt::WindowSystemMenuHint) &
                   ~Qt::WindowMaximizeButtonHint);
    // The page area keeps its 579 x 389 pixels, and the height of the menu bar is added on top,
    // whatever the style and font make it.
    setFixedSize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
    setAcceptDrops(true);
    show();
    CentreWindow(this, nullptr);
    SnapWindow = new TSnapF(this);
    CentreWindow(SnapWindow, this);
    SwitchSheet->SetSnapWindow(SnapWindow);
}

void TMainF::ShowError(const QString& message)
{
    ui_.showError(this, message);
}

void TMainF::OnCodecError(const std::string& message, bool closed)
{
    // The file is closed before the message appears. A message box runs its own event loop, and
    // the pages should not offer data of a closed document meanwhile.
    if (closed)
        CloseSave();
    ShowError(FromStd(message));
}

// The file name comes from OpenSaveDialog, so that must be up to date before the call. Qt replaces
// "[*]" with the modified mark or with nothing, giving a title such as "Base / Save1.rxdata*
// [damaged]" from a titleBase_ of "Base".
void TMainF::SetCaption(bool withFile)
{
    if (withFile) {
        const QString damaged = doc_.Loaded() && doc_.Damage() ? QStringLiteral(" [damaged]") : QString();
        setWindowTitle(titleBase_ + QStringLiteral(" / ") + QFileInfo(OpenSaveDialog.fileName).fileName() +
                       QStringLiteral("[*]") + damaged);
    } else
        setWindowTitle(titleBase_);
}

// Brings menus and pages into the state for "file open" or "no file". With false it also closes
// the document; with true it expects the document to be open already and only prepares the pages,
// so the caller still has to fill the current one with SelectPageChange.
void TMainF::SetFileState(bool loaded)
{
    if (!loaded)
        doc_.Close();
    setWindowModified(doc_.Modified());
    UpdateUndoItems();
    for (QAction* a : {MnSave, MnSaveAs, MnClose})
        a->setEnabled(loaded);
    PartySheet->ResetPage(loaded);
    ActorSheet->ResetPage(loaded);
    SwitchSheet->ResetPage();
    HideSnapshotWindow();
    MnSystem->menuAction()->setEnabled(loaded);
    MnSystem->menuAction()->setVisible(loaded);
    // The check marks of the last file are dropped here; SetupSystemMenu sets them from the new
    // file.
    for (QAction* a : {MnSysSave, MnSysMenu, MnSysBattle})
        a->setChecked(false);
    RepeatTimer->stop();
}

// Lock for long work that keeps handling events. uiLocked_ stops shortcuts, drops and paths from
// outside, which do not all depend on a disabled widget. Each lock needs an unlock on the error
// path too, as ResetSaveCount does.
void TMainF::SetUiEnabled(bool enabled)
{
    uiLocked_ = !enabled;
    for (QMenu* menu : {MnFile, MnEdit, MnSettings, MnHelp})
        menu->menuAction()->setEnabled(enabled);
    // A hidden system menu means no file is open, and it must stay disabled then, even when the
    // lock ends.
    if (MnSystem->menuAction()->isVisible())
        MnSystem->menuAction()->setEnabled(enabled);
    if (SelectPage->currentIndex() == 0)
        PartySheet->SetLocked(!enabled);
    SelectPage->setEnabled(enabled);
    setAcceptDrops(enabled);
}

// Handles pending events at most about every 15 ms and for about 5 ms at a time. User input is
// among them, so a caller can be re-entered from here and should have locked the window with
// SetUiEnabled(false).
void TMainF::PumpEvents()
{
    // often enough to repaint, seldom enough that a fill of thousands of rows stays fast
    if (pumpClock_.elapsed() < 15)
        return;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Restarted after the events are handled, so the 15 ms count as working time for the caller
    // and not as time spent in the events.
    pumpClock_.restart();
}

// SnapWindow is still null while the constructor runs SetFileState, as FormCreate creates it
// later.
void TMainF::HideSnapshotWindow()
{
    if (SnapWindow && SnapWindow->isVisible())
        SnapWindow->hide();
}

// Also serves as "refill the current page" after an open, an undo, new settings or a changed
// filter, not just after a tab change. Other pages are left alone and are filled when the user
// turns to them.
void TMainF::SelectPageChange()
{
    HideSnapshotWindow();
    const int page = SelectPage->currentIndex();
    // Only the party page hooks into the document, so the hook is taken off as soon as another
    // page is shown.
    doc_.SetPageHook(page == 0 ? PartySheet->shiftHook() : nullptr);
    // While the window is locked the tabs are disabled and the fill is skipped, so a change of tab
    // during a fill does not start a second one.
    if (SelectPage->isEnabled()) {
        switch (page) {
        case 0: PartySheet->FillPartyPage(); break;
        case 1: ActorSheet->FillPlayerPage(); break;
        case 2: SwitchSheet->FillSwitchPage(); break;
        default: break;
        }
    }
    MnAllItems->setEnabled(page == 0);
    MnHideUnnamed->setEnabled(page == 0 || page == 1);
}

// Shortcuts come here directly and not through the action, so the enabled state is tested again.
// Exceptions from a command end here as a message, and the window goes on running.
void TMainF::MainMenuClick(QAction* sender)
{
    if (!sender || !sender->isEnabled())
        return;
    try {
        if (sender == MnOpen) {
            OpenSequence(true);
        } else if (sender == MnReload) {
            OpenSequence(false);
        } else if (sender == MnSave) {
            if (doc_.Loaded() && !OpenSaveDialog.fileName.isEmpty())
                SaveCommand();
        } else if (sender == MnSaveAs) {
            if (doc_.Loaded())
                SaveAsCommand();
        } else if (sender == MnClose) {
            // Saving comes first: CloseSave drops the document without asking.
            if (MaybeSave())
                CloseSave();
        } else if (sender == MnUndo || sender == MnRedo) {
            if (!uiLocked_ && (sender == MnUndo ? doc_.Undo() : doc_.Redo()))
                ShowUndoneState();
        } else if (sender == MnExit) {
            close();
        } else if (sender == MnLoad) {
            FileDialogRequest request{false, QStringLiteral("Load settings"), OpenSettingsDialog.initialDir,
                                OpenSettingsDialog.fileName, OpenSettingsDialog.filter, OpenSettingsDialog.defaultExt};
            if (const auto chosen = ui_.chooseFile(this, request); chosen && !chosen->isEmpty()) {
                OpenSettingsDialog.fileName = *chosen;
                OpenFromDialog(OpenSettingsDialog);
            }
        } else if (sender == MnAllItems) {
            // Qt has already flipped the check mark when the click arrives. The member decides,
            // and the mark is set from it, so the two cannot drift apart.
            allowEventItems_ = !allowEventItems_;
            MnAllItems->setChecked(allowEventItems_);
            if (SelectPage->currentIndex() == 0)
                SelectPageChange();
        } else if (sender == MnHideUnnamed) {
            hideUnnamed_ = !hideUnnamed_;
            MnHideUnnamed->setChecked(hideUnnamed_);
            if (SelectPage->currentIndex() == 0 || SelectPage->currentIndex() == 1)
                SelectPageChange();
        } else if (sender == MnSysSave || sender == MnSysMenu || sender == MnSysBattle) {
            // ToggleSystemFlag reads the new value from the check mark, so this branch relies on
            // Qt having toggled the item before triggered was sent.
            ToggleSystemFlag(sender);
        } else if (sender == MnSysReset) {
            if (doc_.Loaded())
                ResetSaveCount();
        } else if (sender == MnAbout) {
            ShowAboutDialog();
        }
    } catch (const std::exception& e) {
        ShowError(FromStd(ErrorMessage(e)));
    }
}

// The question about unsaved edits comes before the file dialog. Cancelling either one leaves the
// open document and its file name as they were.
void TMainF::OpenSequence(bool showDialog)
{
    if (!MaybeSave())
        return;
    if (showDialog) {
        FileDialogRequest request{false, QStringLiteral("Open"), OpenSaveDialog.initialDir, QString(),
                            OpenSaveDialog.filter, OpenSaveDialog.defaultExt};
        const auto chosen = ui_.chooseFile(this, request);
        if (!chosen || chosen->isEmpty())
            return;
        OpenSaveDialog.fileName = *chosen;
    }
    ReloadDroppingEdits();
}

// The address of the dialog state decides what is loaded: the state for saves goes on to OpenSave,
// the one for settings is handled here. Either way dialog.fileName must be set before the call.
void TMainF::OpenFromDialog(FileDialogState& dialog)
{
    if (&dialog == &OpenSaveDialog) {
        OpenSave();
        return;
    }
    if (&dialog != &OpenSettingsDialog)
        return;
    try {
        dialog.initialDir = FolderOf(dialog.fileName);
        const SettingsLoadResult result = LoadSettings(QFile::encodeName(dialog.fileName).toStdString(), settings_);
        if (!result.ok) {
            ShowError(FromStd(result.error));
            // Returns before the title, the equipment boxes and the page are touched, so the
            // window keeps showing what it did.
            return;
        }
        titleBase_ = DisplayName(settings_.TitleBase);
        ActorSheet->SetEquipmentBoxes();
        SetCaption(doc_.Loaded());
        SelectPageChange();
    } catch (const std::exception& e) {
        ShowError(FromStd(ErrorMessage(e)));
    }
}

// Opens the file named in OpenSaveDialog and brings the whole window in line with it. It does not
// ask about unsaved edits; callers have to settle that first.
void TMainF::OpenSave()
{
    const QString path = OpenSaveDialog.fileName;
    OpenSaveDialog.initialDir = FolderOf(path);
    // Pages and undo items are reset before the new file is read, so that none of them still works
    // on the old document.
    if (doc_.Loaded())
        SetFileState(false);
    const GameVariant byName = ExtensionVariant(ToStd(path), doc_.Variant());
    const std::string error = doc_.Open(ToStd(path));
    // a damaged file whose fields are missing says so after the usual message
    const bool notFound = error.starts_with(msg::CannotFindString);
    // The Save as filter follows the file name when the file opened or at least failed in its
    // content. Other errors leave the filter of the last file in place.
    if (error.empty() || error == msg::IncorrectData || notFound) {
        const SaveFilter filter = SaveAsFilterFor(byName);
        SaveAsDialog.filter = FromStd(filter.filter);
        SaveAsDialog.defaultExt = FromStd(filter.defaultExtension);
    }
    if (!error.empty()) {
        // CloseSave also forgets the file name, while the other branch only takes the name out of
        // the title.
        if (notFound)
            CloseSave();
        else
            SetCaption(false);
        ShowError(FromStd(error));
        return;
    }
    // Remembers which state of the file on disk the image came from. SaveCommand and F9 compare
    // against it to notice that something else wrote to the file.
    fileIdentity_ = IdentityOf(ToStd(path));
    SetCaption(true);
    // SetFileState only resets the pages; the captions and the fill follow it, since they would be
    // lost if they came first.
    SetFileState(true);
    ActorSheet->SetStatCaptions(doc_.StatCaptions());
    SelectPageChange();
    // Filling the page can report an error that closes the document through OnCodecError, so
    // Loaded is tested again here and once more after the system menu.
    if (doc_.Loaded())
        SetupSystemMenu();
    if (doc_.Loaded() && doc_.Damage())
        ShowError(FromStd(doc_.DamageText() + "Its pages show what could be read; it cannot be saved. "));
}

void TMainF::SetupSystemMenu()
{
    const SystemState state = ReadSystemState(doc_);
    // The read above may itself have closed the file through OnCodecError; the state is then not
    // used.
    if (!doc_.Loaded())
        return;
    // Resetting is offered only for a save count other than 0, and the separator above it goes
    // with it.
    const bool counted = state.saveCount != 0;
    N4->setVisible(counted);
    MnSysReset->setVisible(counted);
    MnSysReset->setEnabled(counted);
    ShowFlag(MnSysSave, state.saveDisabled);
    ShowFlag(MnSysMenu, state.menuDisabled);
    ShowFlag(MnSysBattle, state.encounterDisabled);
}

void TMainF::ShowFlag(QAction* item, FlagValue value)
{
    // a script can leave any value in a flag: say so rather than show it as off
    static const char* const BaseText = "quarloBaseText";
    // The plain caption is stored once in a property of the item, and each text is built from it.
    // The added note thus never piles up: "&Save disabled" becomes "&Save disabled (holds another
    // value)" and later goes back to "&Save disabled".
    if (!item->property(BaseText).isValid())
        item->setProperty(BaseText, item->text());
    const QString base = item->property(BaseText).toString();
    item->setChecked(value == FlagValue::True);
    item->setText(value == FlagValue::Other ? base + QStringLiteral(" (holds another value)") : base);
}

// Closes without asking and forgets both file names. A caller that wants to open a file next must
// set the name after this call, as FileDropHandler does.
void TMainF::CloseSave()
{
    doc_.Close();
    OpenSaveDialog.fileName.clear();
    SaveAsDialog.fileName.clear();
    HideSnapshotWindow();
    setWindowTitle(titleBase_);
    SetFileState(false);
}

// Returns true only when a file was written. MaybeSave passes this on, so a cancelled or failed
// save also stops the close or open that asked for it.
bool TMainF::SaveCommand()
{
    switch (DecideSave(doc_.Loaded(), ToStd(OpenSaveDialog.fileName))) {
    case SaveAction::Nothing:
        return false;
    case SaveAction::InPlace: {
        const QString path = OpenSaveDialog.fileName;
        // the game may have saved to the file since: never overwrite that without a word
        if (IdentityOf(ToStd(path)) != fileIdentity_) {
            const int answer = ui_.choose(
                this, QStringLiteral("\"%1\" was changed on disk since it was opened or saved.").arg(QFileInfo(path).fileName()),
                QStringLiteral("Overwriting it keeps the file on disk as the backup. Reloading drops the edits made here."),
                {QStringLiteral("&Overwrite"), QStringLiteral("&Reload"), QStringLiteral("Cancel")});
            // Answers are numbered in button order: 0 overwrites, 1 reloads, 2 cancels. Reloading
            // still returns false, because nothing was saved and the action that asked must not go
            // on with the old document.
            if (answer == 1)
                ReloadDroppingEdits();
            if (answer != 0)
                return false;
        }
        return WriteTo(path, true);
    }
    case SaveAction::SaveAs:
        return SaveAsCommand();
    }
    return false;
}

// Writes the document and brings the saved mark and the file identity up to date. SaveAsCommand
// passes false for offerSaveAs, since otherwise a failed write there could lead from one Save as
// into the next.
bool TMainF::WriteTo(const QString& path, bool offerSaveAs)
{
    if (const std::string refused = doc_.CheckBeforeWrite(); !refused.empty()) {
        ShowError(FromStd(refused));
        return false;
    }
    SaveOptions options;
    SaveResult result = WriteSave(doc_, ToStd(path), options);
    if (!result.error.empty()) {
        QStringList answers;
        if (result.backupFailed)
            answers << QStringLiteral("Save &without a backup");
        if (offerSaveAs)
            answers << QStringLiteral("Save &as...");
        if (answers.isEmpty()) {
            ShowError(FromStd(result.error));
            return false;
        }
        answers << QStringLiteral("Cancel");
        const int answer = ui_.choose(this, FromStd(result.error), QStringLiteral("Nothing was written."), answers);
        if (answer == answers.size() - 1)
            return false;
        // With both choices offered the buttons are 0 without backup, 1 Save as, 2 Cancel. Without
        // a backup failure they are 0 Save as, 1 Cancel. As Cancel has already returned, a 1 here
        // can only mean Save as, and so can a 0 when the backup did not fail.
        if (!result.backupFailed || answer == 1)
            return SaveAsCommand();
        options.backup = false;
        result = WriteSave(doc_, ToStd(path), options);
        if (!result.error.empty()) {
            ShowError(FromStd(result.error));
            return false;
        }
    }
    doc_.MarkSaved();
    // Writing changed the file on disk. Without the new identity the next save would take our own
    // write for one made by the game.
    fileIdentity_ = IdentityOf(ToStd(path));
    setWindowModified(false);
    return true;
}

void TMainF::UpdateUndoItems()
{
    MnUndo->setEnabled(doc_.CanUndo());
    MnRedo->setEnabled(doc_.CanRedo());
}

// An undo step may have changed any page or a system flag, so the visible page is filled again and
// the flags are read anew.
void TMainF::ShowUndoneState()
{
    SelectPageChange();
    if (doc_.Loaded())
        SetupSystemMenu();
    UpdateUndoItems();
}

// Reads the current file again and drops the edits without a question; the callers have asked
// before. Remember has to run before SetFileState resets the switch page.
void TMainF::ReloadDroppingEdits()
{
    SwitchSheet->Remember(Memo);
    if (doc_.Loaded()) {
        setWindowTitle(titleBase_);
        // Not CloseSave, because that would clear the file name which OpenFromDialog needs a few
        // lines below.
        SetFileState(false);
        SaveAsDialog.fileName.clear();
    }
    OpenFromDialog(OpenSaveDialog);
}

// True means the caller may drop the document: it has no edits, they were saved, or the user gave
// them up. False means stop and leave everything as it is.
bool TMainF::MaybeSave()
{
    if (!doc_.Modified())
        return true;
    switch (ui_.askToSave(this, QFileInfo(OpenSaveDialog.fileName).fileName())) {
    case SaveChoice::Save: return SaveCommand();
    case SaveChoice::Discard: return true;
    case SaveChoice::Cancel: return false;
    }
    return false;
}

bool TMainF::SaveAsCommand()
{
    if (!doc_.Loaded())
        return false;
    const SaveAsProposal proposal = ProposeSaveAs(ToStd(OpenSaveDialog.fileName), doc_.Variant());
    if (proposal.replaceFilter) {
        SaveAsDialog.filter = FromStd(proposal.filter.filter);
        SaveAsDialog.defaultExt = FromStd(proposal.filter.defaultExtension);
    }
    SaveAsDialog.fileName = FromStd(proposal.fileName);
    SaveAsDialog.initialDir = OpenSaveDialog.initialDir;
    FileDialogRequest request{true, QStringLiteral("Save as"), SaveAsDialog.initialDir, SaveAsDialog.fileName,
                        SaveAsDialog.filter, SaveAsDialog.defaultExt};
    const auto chosen = ui_.chooseFile(this, request);
    // Loaded is tested again, because events are handled while the file dialog is open.
    if (!chosen || chosen->isEmpty() || !doc_.Loaded())
        return false;
    // On failure the window stays with its old file. The name is taken over only once the new file
    // has been written.
    if (!WriteTo(*chosen, false))
        return false;
    // from now on the window works on the file it wrote: title, F5 and the next Save
    OpenSaveDialog.fileName = *chosen;
    OpenSaveDialog.initialDir = FolderOf(*chosen);
    SetCaption(true);
    setWindowModified(false);
    return true;
}

void TMainF::ToggleSystemFlag(QAction* item)
{
    const SystemFlag flag = item == MnSysSave ? SystemFlag::SaveDisabled
                            : item == MnSysMenu ? SystemFlag::MenuDisabled
                                                : SystemFlag::EncounterDisabled;
    // a refused write leaves the menu showing what the file holds
    if (!WriteSystemFlag(doc_, flag, item->isChecked()) && doc_.Loaded())
        SetupSystemMenu();
}

void TMainF::ResetSaveCount()
{
    // A count that is missing, not a stored number, or already 0 leaves nothing to do.
    if (!doc_.Loaded() || doc_.StoredFixnum(doc_.Slot(PosSaveCount)).value_or(0) == 0)
        return;
    SetUiEnabled(false);
    try {
        // The qualifier picks the free function; the bare name would find this method, which takes
        // no argument.
        const bool zero = quarlo::ResetSaveCount(doc_);
        if (doc_.Loaded() && zero) {
            N4->setVisible(false);
            MnSysReset->setEnabled(false);
            MnSysReset->setVisible(false);
        }
        SetUiEnabled(true);
    } catch (const std::exception& e) {
        // Unlocked before CloseSave, so that the disabled and hidden menus of the "no file" state
        // are set last and stay that way.
        SetUiEnabled(true);
        CloseSave();
        ShowError(FromStd(ErrorMessage(e)));
    }
}

void TMainF::ShowAboutDialog()
{
    if (!isVisible() || !isEnabled() || QApplication::activeModalWidget())
        return;
    AboutDialog box(aboutPicture_, aboutIcon_, this);
    ui_.runDialog(&box);
}

// Carries out the commands that eventFilter makes from keys. True means the key is used up, even
// if the command did not apply at that moment, so it does not reach the focused control.
bool TMainF::AcceleratorCommand(int id)
{
    switch (id) {
    case 1001:
    case 1002:
    case 1003:
        // a page switched to in the middle of a fill would never be filled: switch after it
        if (uiLocked_) {
            // Tries again every 20 ms until the lock is gone. The key counts as handled meanwhile.
            QTimer::singleShot(20, this, [this, id] { AcceleratorCommand(id); });
            return true;
        }
        if (SelectPage->currentIndex() != id - 1001) {
            {
                // The id gives the tab index, so 1002 selects index 1. The signal is blocked and
                // the handler called by hand, which makes one fill per change.
                const QSignalBlocker block(SelectPage);
                SelectPage->setCurrentIndex(id - 1001);
            }
            SelectPageChange();
        }
        return true;
    case 1004:
    case 1005: {
        QAction* item = id == 1004 ? MnSnapCreate : MnSnapChange;
        // F8 and F9 work only on the switch page, with the window unlocked and the item enabled.
        // It is a lambda because a reload in between can change the answer.
        auto applies = [&] {
            return !uiLocked_ && SelectPage->currentIndex() == 2 && SwitchSheet->SwSnap->isEnabledTo(SwitchSheet) &&
                   item->isEnabled();
        };
        // the open file on disk is no longer the one the image was read from or saved to; a file
        // that is gone cannot be read again, so the open image is all there is
        auto changedOnDisk = [this] {
            if (!doc_.Loaded() || OpenSaveDialog.fileName.isEmpty())
                return false;
            const std::optional<FileIdentity> now = IdentityOf(ToStd(OpenSaveDialog.fileName));
            return now && now != fileIdentity_;
        };
        if (!applies())
            return true;
        // the game saved while the snapshot waited: compare with what it wrote, not the old image
        if (id == 1005 && changedOnDisk()) {
            if (!MaybeSave())
                return true;
            // Tested a second time because the answer to MaybeSave matters. If the user saved, the
            // identity was renewed and the image is current; if the edits were discarded, the file
            // still differs and is read again.
            if (changedOnDisk())
                ReloadDroppingEdits();
            if (!applies())
                return true;
        }
        // Triggered as an action and not through MainMenuClick, which has no branch for the
        // snapshot items.
        item->trigger();
        return true;
    }
    case 1006:
        HideSnapshotWindow();
        return true;
    case 1007:
        // a reload in the middle of a fill would pull the image from under it
        if (!uiLocked_ && doc_.Loaded() && !OpenSaveDialog.fileName.isEmpty())
            MainMenuClick(MnReload);
        return true;
    case 1008:
        if (!uiLocked_ && !OpenSettingsDialog.fileName.isEmpty())
            OpenFromDialog(OpenSettingsDialog);
        return true;
    default:
        return false;
    }
}

namespace {

// A control the user types text into: the clipboard and undo keys are its own there.
bool TakesText(const QObject* widget)
{
    // A read-only box has no editing to protect, so the keys go to the menu there.
    if (auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    if (auto* box = qobject_cast<const QComboBox*>(widget))
        return box->isEditable();
    return qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

} // namespace

// The menu shortcuts: they win over the focused control, except the text keys in a text box,
// and a disabled item or heading swallows its key.
bool TMainF::ShortcutKey(QObject* focus, QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool redoKey = (mods == (Qt::ControlModifier | Qt::ShiftModifier) && event->key() == Qt::Key_Z) ||
                         (mods == Qt::ControlModifier && event->key() == Qt::Key_Y);
    // Returning false lets the event go on to the control, so a text box does its own redo.
    if (redoKey && TakesText(focus))
        return false;
    if (mods == Qt::ControlModifier && TakesText(focus)) {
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
    const Entry entries[] = {{ctrl, Qt::Key_O, MnFile, MnOpen},       {ctrl, Qt::Key_S, MnFile, MnSave},
                             {ctrl, Qt::Key_A, MnFile, MnSaveAs},     {ctrlShift, Qt::Key_S, MnFile, MnSaveAs},
                             {ctrl, Qt::Key_C, MnFile, MnClose},      {ctrl, Qt::Key_W, MnFile, MnClose},
                             {ctrl, Qt::Key_X, MnFile, MnExit},       {ctrl, Qt::Key_Q, MnFile, MnExit},
                             {ctrl, Qt::Key_L, MnSettings, MnLoad},   {ctrl, Qt::Key_Z, MnEdit, MnUndo},
                             {ctrlShift, Qt::Key_Z, MnEdit, MnRedo},  {ctrl, Qt::Key_Y, MnEdit, MnRedo}};
    // The first entry that fits ends the search. Ctrl+W, for instance, finds MnClose under MnFile.
    // While SetUiEnabled has locked the window the headings are disabled, so the key is swallowed
    // without any effect.
    for (const Entry& e : entries) {
        if (mods != e.mods || event->key() != e.key)
            continue;
        if (e.heading->menuAction()->isEnabled() && e.item->isEnabled())
            MainMenuClick(e.item);
        return true;
    }
    return false;
}

bool TMainF::eventFilter(QObject* watched, QEvent* event)
{
    if (initFailed_)
        return QMainWindow::eventFilter(watched, event);
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop)
        return FileDragFilter(watched, event);
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Open dialogs and popup menus keep their keys. The cast also lets the native window object
    // pass, which is not a QWidget and gets the key before the focused widget, so one press is
    // handled once.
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
        SnapWindow && widget->window() == SnapWindow && (SnapWindow->isActiveWindow() || snapKey);
    if (!mainActive && !snapActive)
        return QMainWindow::eventFilter(watched, event);

    // Only the main window gets the menu shortcuts. In the snapshot window just the commands below
    // work.
    if (mainActive && ShortcutKey(watched, key))
        return true;
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool keypad = key->modifiers() & Qt::KeypadModifier;
    int id = 0;
    // Ctrl+2 gives 1001 + 1 = 1002, the second tab. Digits from the number pad are left out,
    // although the pad is ignored for the other keys.
    if (mods == Qt::ControlModifier && !keypad && key->key() >= Qt::Key_1 && key->key() <= Qt::Key_3)
        id = 1001 + (key->key() - Qt::Key_1);
    else if (mods == Qt::NoModifier && key->key() == Qt::Key_F8)
        id = 1004;
    else if (mods == Qt::NoModifier && key->key() == Qt::Key_F9)
        id = 1005;
    else if (mods == Qt::NoModifier && key->key() == Qt::Key_Escape)
        id = 1006;
    else if (mods == Qt::NoModifier && key->key() == Qt::Key_F5)
        id = 1007;
    else if (mods == Qt::ControlModifier && key->key() == Qt::Key_F5)
        id = 1008;
    if (id != 0)
        return AcceleratorCommand(id);
    return QMainWindow::eventFilter(watched, event);
}

// Called for presses on a step control. The timer is started only if it is idle, so further
// presses do not push the next step back. A press without the left button, or one with the last
// step already reached, sets everything back to 1.
void TMainF::RepeatPress(QWidget* target, bool leftButton)
{
    if (leftButton && repeatStep_ < RepeatSteps.back()) {
        repeatTarget_ = target;
        if (!RepeatTimer->isActive())
            RepeatTimer->start();
        return;
    }
    RepeatRelease(target);
}

void TMainF::RepeatRelease(QWidget* target)
{
    repeatStep_ = 1;
    if (auto* updown = qobject_cast<UpDown*>(target))
        updown->setStep(1);
    else if (auto* bar = qobject_cast<QSlider*>(target))
        bar->setSingleStep(1);
    RepeatTimer->stop();
}

// Each timeout moves the held control one entry up the step list. The timer stops itself, and the
// next RepeatPress starts it again, so the step grows no faster than once in two seconds and only
// while presses keep coming.
void TMainF::SetTimerFunc()
{
    RepeatTimer->stop();
    if (repeatStep_ >= RepeatSteps.back())
        return;
    const int next = NextRepeatStep(repeatStep_);
    if (auto* bar = qobject_cast<QSlider*>(repeatTarget_)) {
        // The step advances only when the target is one of the two known controls, so the counter
        // and the control's own step stay equal.
        repeatStep_ = next;
        bar->setSingleStep(next);
    } else if (auto* updown = qobject_cast<UpDown*>(repeatTarget_)) {
        repeatStep_ = next;
        updown->setStep(next);
    }
}

// The return value says whether the kind of file was accepted, not whether it was opened: a
// cancelled save question also gives true. Only the end of the name counts, in any case, so
// "Save1.RXDATA" is a save and "a.rxdata.ini" is a settings file.
bool TMainF::FileDropHandler(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf('.');
    const QString ext = dot >= 0 ? name.mid(dot).toLower() : QString();
    FileDialogState* target = nullptr;
    if (ext == QStringLiteral(".ini"))
        target = &OpenSettingsDialog;
    else if (ext == QStringLiteral(".rxdata") || ext == QStringLiteral(".rvdata") || ext == QStringLiteral(".rxbak") ||
             ext == QStringLiteral(".rvbak"))
        target = &OpenSaveDialog;
    if (!target)
        return false;
    raise();
    activateWindow();
    // Only a save file replaces the open document, so a dropped settings file does not raise the
    // question.
    if (target == &OpenSaveDialog && !MaybeSave())
        return true;
    SwitchSheet->Remember(Memo);
    if (target == &OpenSaveDialog && doc_.Loaded())
        CloseSave();
    target->initialDir = FolderOf(path);
    // Set after CloseSave, which clears the name in the same dialog state.
    target->fileName = path;
    OpenFromDialog(*target);
    return true;
}

// Files dragged over any control of the window, text boxes included, are the window's drop:
// a text box would paste the path or swallow it.
bool TMainF::FileDragFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    // Events for the window itself go on to dragEnterEvent and dropEvent by the normal way; only
    // those for its child controls are taken over here.
    if (!widget || widget == this || widget->window() != this)
        return QMainWindow::eventFilter(watched, event);
    // Drag enter and drag move events derive from QDropEvent, so the cast holds for all three
    // types that eventFilter sends here.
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

void TMainF::dragEnterEvent(QDragEnterEvent* event)
{
    if (!uiLocked_ && !QApplication::activeModalWidget() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMainF::dropEvent(QDropEvent* event)
{
    // Tested again at the drop, since a lock or a dialog may have started after the drag came in.
    if (uiLocked_ || QApplication::activeModalWidget())
        return;
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first file of a drop is used, and only if it is local; others dropped with it are
    // ignored.
    if (urls.isEmpty() || !urls.constFirst().isLocalFile())
        return;
    event->acceptProposedAction();
    FileDropHandler(urls.constFirst().toLocalFile());
}

void TMainF::BringForward()
{
    CentreWindow(this, nullptr);
    showNormal();
    raise();
    activateWindow();
}

// The window comes to the front in any case, even when it is busy or a dialog is open and the path
// is therefore not taken.
void TMainF::OpenFromOutside(const QString& path)
{
    BringForward();
    if (!uiLocked_ && !QApplication::activeModalWidget())
        FileDropHandler(path);
}

void TMainF::closeEvent(QCloseEvent* event)
{
    // Cancel, or a save that did not succeed, keeps the window open with its edits.
    if (!MaybeSave()) {
        event->ignore();
        return;
    }
    setWindowModified(false);
    RepeatTimer->stop();
    // The hook goes first, so closing the document cannot call back into the party page.
    doc_.SetPageHook(nullptr);
    doc_.Close();
    if (SnapWindow)
        SnapWindow->hide();
    event->accept();
}

} // namespace quarlo
