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

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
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

std::string ToStd(const QString& s)
{
    return s.toStdString();
}

QAction* AddItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut = {})
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty()) {
        // shown in the menu; the key itself is handled by the window so that its guards hold
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WidgetShortcut);
    }
    return action;
}

QString FolderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

TMainF::TMainF(UiHost& ui) : TMainF(ui, Options{}) {}

TMainF::TMainF(UiHost& ui, const Options& options) : QMainWindow(nullptr), ui_(ui)
{
    setObjectName(QStringLiteral("TMainF"));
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
        connect(SelectPage, &QTabWidget::currentChanged, this, [this] { SelectPageChange(); });
        BuildMenus();

        RepeatTimer = new QTimer(this);
        RepeatTimer->setObjectName(QStringLiteral("RepeatTimer"));
        RepeatTimer->setInterval(2000);
        connect(RepeatTimer, &QTimer::timeout, this, &TMainF::SetTimerFunc);

        doc_.SetErrorHandler([this](const std::string& message, bool closed) { OnCodecError(message, closed); });
        PartySheet->ImgBox->setToolTip(AboutText());

        QString start = options.startDir.isEmpty() ? QDir::currentPath() : options.startDir;
        if (start.isEmpty())
            start = QCoreApplication::applicationDirPath();
        OpenSaveDialog = {QString(), start, QString::fromLatin1(AnySaveFilter) + '|' + QString::fromLatin1(BackupFilter),
                          QStringLiteral("rxdata")};
        SaveAsDialog = {QString(), start, QString::fromLatin1(AnySaveFilter), QStringLiteral("rxdata")};
        OpenSettingsDialog = {QString(), start, QStringLiteral("Initialization Files (*.ini)|*.ini"), QStringLiteral("ini")};

        LoadPictures(options.resources ? options.resources : ResourceLoader([](int id, std::vector<uint8_t>& bytes) {
            return LoadPackedResource(id, bytes);
        }));
        setWindowIcon(QIcon(aboutIcon_));
        for (int i = 0; i < 3; ++i)
            (i == 0 ? MnNull : i == 1 ? MnFalse : MnTrue)->setIcon(switchStateImages_[static_cast<size_t>(i)]);
        AttachSwitchPage();

        const QString settingsPath = options.settingsPath.value_or(
            QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".ini"));
        const SettingsLoadResult loaded = LoadSettings(ToStd(settingsPath), settings_);
        if (loaded.ok) {
            OpenSettingsDialog.fileName = settingsPath;
            titleBase_ = DisplayName(settings_.TitleBase);
            ActorSheet->SetEquipmentBoxes(EquipmentBoxContents(settings_));
        } else {
            ShowError(FromStd(loaded.error));
        }

        {
            const QSignalBlocker block(SelectPage);
            SelectPage->setCurrentIndex(0);
        }
        SetFileState(false);
        setWindowTitle(titleBase_);
    } catch (const std::exception& e) {
        ShowError(FromStd(ErrorMessage(e)));
        initFailed_ = true;
    }
    qApp->installEventFilter(this);
}

TMainF::~TMainF()
{
    qApp->removeEventFilter(this);
    doc_.SetPageHook(nullptr);
    doc_.SetErrorHandler(nullptr);
}

void TMainF::LoadPictures(const ResourceLoader& resources)
{
    std::vector<uint8_t> buffer;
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

    MnReload = new QAction(this);
    MnReload->setObjectName(QStringLiteral("MnReload"));

    for (QMenu* menu : {MnFile, MnSettings, MnSystem, MnHelp}) {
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

void TMainF::FormCreate()
{
    if (initFailed_)
        return;
    setWindowTitle(titleBase_);
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                    Qt::WindowTitleHint | Qt::WindowSystemMenuHint) &
                   ~Qt::WindowMaximizeButtonHint);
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
    if (closed)
        CloseSave();
    ShowError(FromStd(message));
}

void TMainF::SetCaption(bool withFile)
{
    if (withFile) {
        const QString damaged = doc_.Loaded() && doc_.Damage() ? QStringLiteral(" [damaged]") : QString();
        setWindowTitle(titleBase_ + QStringLiteral(" / ") + QFileInfo(OpenSaveDialog.fileName).fileName() + damaged);
    } else
        setWindowTitle(titleBase_);
}

void TMainF::SetFileState(bool loaded)
{
    if (!loaded)
        doc_.Close();
    for (QAction* a : {MnSave, MnSaveAs, MnClose})
        a->setEnabled(loaded);
    PartySheet->ResetPage(loaded);
    ActorSheet->ResetPage(loaded);
    SwitchSheet->ResetPage();
    HideSnapshotWindow();
    MnSystem->menuAction()->setEnabled(loaded);
    MnSystem->menuAction()->setVisible(loaded);
    for (QAction* a : {MnSysSave, MnSysMenu, MnSysBattle})
        a->setChecked(false);
    RepeatTimer->stop();
}

void TMainF::SetUiEnabled(bool enabled)
{
    uiLocked_ = !enabled;
    for (QMenu* menu : {MnFile, MnSettings, MnHelp})
        menu->menuAction()->setEnabled(enabled);
    if (MnSystem->menuAction()->isVisible())
        MnSystem->menuAction()->setEnabled(enabled);
    if (SelectPage->currentIndex() == 0)
        PartySheet->SetLocked(!enabled);
    SelectPage->setEnabled(enabled);
    setAcceptDrops(enabled);
}

void TMainF::PumpEvents()
{
    // often enough to repaint, seldom enough that a fill of thousands of rows stays fast
    if (pumpClock_.elapsed() < 15)
        return;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    pumpClock_.restart();
}

void TMainF::HideSnapshotWindow()
{
    if (SnapWindow && SnapWindow->isVisible())
        SnapWindow->hide();
}

void TMainF::SelectPageChange()
{
    HideSnapshotWindow();
    const int page = SelectPage->currentIndex();
    doc_.SetPageHook(page == 0 ? PartySheet->shiftHook() : nullptr);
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
            CloseSave();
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

void TMainF::OpenSequence(bool showDialog)
{
    if (showDialog) {
        FileDialogRequest request{false, QStringLiteral("Open"), OpenSaveDialog.initialDir, QString(),
                            OpenSaveDialog.filter, OpenSaveDialog.defaultExt};
        const auto chosen = ui_.chooseFile(this, request);
        if (!chosen || chosen->isEmpty())
            return;
        OpenSaveDialog.fileName = *chosen;
    }
    SwitchSheet->Remember(Memo);
    if (doc_.Loaded()) {
        setWindowTitle(titleBase_);
        SetFileState(false);
        SaveAsDialog.fileName.clear();
    }
    OpenFromDialog(OpenSaveDialog);
}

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
        const SettingsLoadResult result = LoadSettings(ToStd(dialog.fileName), settings_);
        if (!result.ok) {
            ShowError(FromStd(result.error));
            return;
        }
        titleBase_ = DisplayName(settings_.TitleBase);
        ActorSheet->SetEquipmentBoxes(EquipmentBoxContents(settings_));
        SetCaption(doc_.Loaded());
        SelectPageChange();
    } catch (const std::exception& e) {
        ShowError(FromStd(ErrorMessage(e)));
    }
}

void TMainF::OpenSave()
{
    const QString path = OpenSaveDialog.fileName;
    OpenSaveDialog.initialDir = FolderOf(path);
    if (doc_.Loaded())
        SetFileState(false);
    const GameVariant byName = ExtensionVariant(ToStd(path), doc_.Variant());
    const std::string error = doc_.Open(ToStd(path));
    // a damaged file whose fields are missing says so after the usual message
    const bool notFound = error.starts_with(msg::CannotFindString);
    if (error.empty() || error == msg::IncorrectData || notFound) {
        const SaveFilter filter = SaveAsFilterFor(byName);
        SaveAsDialog.filter = FromStd(filter.filter);
        SaveAsDialog.defaultExt = FromStd(filter.defaultExtension);
    }
    if (!error.empty()) {
        if (notFound)
            CloseSave();
        else
            SetCaption(false);
        ShowError(FromStd(error));
        return;
    }
    SetCaption(true);
    SetFileState(true);
    ActorSheet->SetStatCaptions(doc_.StatCaptions());
    SelectPageChange();
    if (doc_.Loaded())
        SetupSystemMenu();
    if (doc_.Loaded() && doc_.Damage())
        ShowError(FromStd(doc_.DamageText() + "Its pages show what could be read; it cannot be saved. "));
}

void TMainF::SetupSystemMenu()
{
    const SystemState state = ReadSystemState(doc_);
    if (!doc_.Loaded())
        return;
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
    if (!item->property(BaseText).isValid())
        item->setProperty(BaseText, item->text());
    const QString base = item->property(BaseText).toString();
    item->setChecked(value == FlagValue::True);
    item->setText(value == FlagValue::Other ? base + QStringLiteral(" (holds another value)") : base);
}

void TMainF::CloseSave()
{
    doc_.Close();
    OpenSaveDialog.fileName.clear();
    SaveAsDialog.fileName.clear();
    HideSnapshotWindow();
    setWindowTitle(titleBase_);
    SetFileState(false);
}

void TMainF::SaveCommand()
{
    switch (DecideSave(doc_.Loaded(), ToStd(OpenSaveDialog.fileName))) {
    case SaveAction::Nothing:
        return;
    case SaveAction::InPlace:
        if (const std::string error = SaveTo(doc_, ToStd(OpenSaveDialog.fileName)); !error.empty())
            ShowError(FromStd(error));
        return;
    case SaveAction::SaveAs:
        SaveAsCommand();
        return;
    }
}

void TMainF::SaveAsCommand()
{
    if (!doc_.Loaded())
        return;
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
    if (!chosen || chosen->isEmpty() || !doc_.Loaded())
        return;
    if (const std::string error = SaveTo(doc_, ToStd(*chosen)); !error.empty())
        ShowError(FromStd(error));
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
    if (!doc_.Loaded() || doc_.StoredFixnum(doc_.Slot(PosSaveCount)).value_or(0) == 0)
        return;
    SetUiEnabled(false);
    try {
        const bool zero = quarlo::ResetSaveCount(doc_);
        if (doc_.Loaded() && zero) {
            N4->setVisible(false);
            MnSysReset->setEnabled(false);
            MnSysReset->setVisible(false);
        }
        SetUiEnabled(true);
    } catch (const std::exception& e) {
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

bool TMainF::AcceleratorCommand(int id)
{
    switch (id) {
    case 1001:
    case 1002:
    case 1003:
        if (SelectPage->currentIndex() != id - 1001) {
            {
                const QSignalBlocker block(SelectPage);
                SelectPage->setCurrentIndex(id - 1001);
            }
            SelectPageChange();
        }
        return true;
    case 1004:
    case 1005: {
        QAction* item = id == 1004 ? MnSnapCreate : MnSnapChange;
        if (!uiLocked_ && SelectPage->currentIndex() == 2 && SwitchSheet->SwSnap->isEnabledTo(SwitchSheet) && item->isEnabled())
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

// The menu shortcuts: they win over the focused control, and a disabled item or heading
// swallows its key.
bool TMainF::ShortcutKey(QKeyEvent* event)
{
    if (event->modifiers() != Qt::ControlModifier)
        return false;
    struct Entry {
        int key;
        QMenu* heading;
        QAction* item;
    };
    const Entry entries[] = {{Qt::Key_O, MnFile, MnOpen},  {Qt::Key_S, MnFile, MnSave},
                             {Qt::Key_A, MnFile, MnSaveAs}, {Qt::Key_C, MnFile, MnClose},
                             {Qt::Key_X, MnFile, MnExit},   {Qt::Key_L, MnSettings, MnLoad}};
    for (const Entry& e : entries) {
        if (event->key() != e.key)
            continue;
        if (e.heading->menuAction()->isEnabled() && e.item->isEnabled())
            MainMenuClick(e.item);
        return true;
    }
    return false;
}

bool TMainF::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || initFailed_)
        return QMainWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return QMainWindow::eventFilter(watched, event);
    const bool mainActive = widget->window() == this && isActiveWindow() && isEnabled();
    const bool snapActive = SnapWindow && widget->window() == SnapWindow && SnapWindow->isActiveWindow();
    if (!mainActive && !snapActive)
        return QMainWindow::eventFilter(watched, event);

    auto* key = static_cast<QKeyEvent*>(event);
    if (mainActive && ShortcutKey(key))
        return true;
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool keypad = key->modifiers() & Qt::KeypadModifier;
    int id = 0;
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

void TMainF::SetTimerFunc()
{
    RepeatTimer->stop();
    if (repeatStep_ >= RepeatSteps.back())
        return;
    const int next = NextRepeatStep(repeatStep_);
    if (auto* bar = qobject_cast<QSlider*>(repeatTarget_)) {
        repeatStep_ = next;
        bar->setSingleStep(next);
    } else if (auto* updown = qobject_cast<UpDown*>(repeatTarget_)) {
        repeatStep_ = next;
        updown->setStep(next);
    }
}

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
    SwitchSheet->Remember(Memo);
    if (target == &OpenSaveDialog && doc_.Loaded())
        MainMenuClick(MnClose);
    target->initialDir = FolderOf(path);
    target->fileName = path;
    OpenFromDialog(*target);
    return true;
}

void TMainF::dragEnterEvent(QDragEnterEvent* event)
{
    if (!uiLocked_ && !QApplication::activeModalWidget() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMainF::dropEvent(QDropEvent* event)
{
    if (uiLocked_ || QApplication::activeModalWidget())
        return;
    const QList<QUrl> urls = event->mimeData()->urls();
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

void TMainF::OpenFromOutside(const QString& path)
{
    BringForward();
    if (!uiLocked_ && !QApplication::activeModalWidget())
        FileDropHandler(path);
}

void TMainF::closeEvent(QCloseEvent* event)
{
    // unsaved edits are dropped without a question
    RepeatTimer->stop();
    doc_.SetPageHook(nullptr);
    doc_.Close();
    if (SnapWindow)
        SnapWindow->hide();
    event->accept();
}

} // namespace quarlo
