/*
 * Builds and runs the main window: five tab pages over one open document, menus made from a
 * command table, a bar for changes on disk, and pictures that follow the palette. The constructor
 * creates pages, then menus, then pictures, since the Switch page is attached with parts of all
 * three; showAtStart() then makes the window visible. setFileState() puts every page and menu into
 * the state for an open or closed save, and showCurrentPage() fills the tab on display. Menu
 * actions run through onTriggered(), which turns exceptions into error messages, while document
 * errors arrive at onCodecError().
 */
#include "MainWindow.h"

#include "AboutDialog.h"
#include "Controls.h"
#include "MessageText.h"
#include "PackedResources.h"
#include "PartyPage.h"
#include "PlayerPage.h"
#include "QuarloError.h"
#include "RepeatAccelerator.h"
#include "SaveFileOps.h"
#include "SnapshotWindow.h"
#include "SystemFlags.h"
#include "Utility.h"
#include "VariablePage.h"
#include "ObjectsPage.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFrame>
#include <QHBoxLayout>
#include <QIconEngine>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QMenuBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quarlo {

namespace {

// The designed client area: the window's default size, less menu and status bar.
constexpr int ClientWidth = 579;
constexpr int ClientHeight = 389;

// A picture drawn in its light or its dark form as the window's palette says; copies of the
// icon held by the lists and menus follow the switch too.
class PaletteIconEngine : public QIconEngine {
public:
    // The flag is shared with the window, which writes it in loadPictures() and followPalette();
    // the engine reads it at each call, so one write switches every icon made with it.
    PaletteIconEngine(QIcon light, QIcon dark, std::shared_ptr<const bool> darkShown)
        : light_(std::move(light)), dark_(std::move(dark)), darkShown_(std::move(darkShown))
    {
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        shown().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return shown().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return shown().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return shown().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return shown().availableSizes(mode, state);
    }
    // The copy takes over the shared pointer too, not the flag's present value, so a cloned icon
    // keeps following the palette.
    QIconEngine* clone() const override { return new PaletteIconEngine(*this); }

private:
    // Each override goes through here, so painting, sizes and pixmaps all come from the same one
    // of the two icons.
    const QIcon& shown() const { return *darkShown_ ? dark_ : light_; }
    QIcon light_;
    QIcon dark_;
    std::shared_ptr<const bool> darkShown_;
};

// Judges by the colour behind lists and text fields, on a lightness scale of 0 to 255: white gives
// 255 and is light, a grey of 48, 48, 48 gives 48 and is dark.
bool isDark(const QPalette& palette)
{
    return palette.color(QPalette::Base).lightness() < 128;
}

// The labels the editors give their edits, for lupdate; shown through tr() at run time.
[[maybe_unused]] const char* const EditLabels[] = {
    QT_TRANSLATE_NOOP("quarlo::MainWindow", "Set Gold"),
    QT_TRANSLATE_NOOP("quarlo::MainWindow", "Add Item"),
    QT_TRANSLATE_NOOP("quarlo::MainWindow", "Set Item"),
    QT_TRANSLATE_NOOP("quarlo::MainWindow", "Set Switch"),
    QT_TRANSLATE_NOOP("quarlo::MainWindow", "Set Variable"),
    QT_TRANSLATE_NOOP("quarlo::MainWindow", "Change Statistics"),
    QT_TRANSLATE_NOOP("quarlo::MainWindow", "Change Equipment"),
    QT_TRANSLATE_NOOP("quarlo::MainWindow", "Add Skill"),
    QT_TRANSLATE_NOOP("quarlo::MainWindow", "Set Value"),
    QT_TRANSLATE_NOOP("quarlo::MainWindow", "Set Save Disabled"),
    QT_TRANSLATE_NOOP("quarlo::MainWindow", "Set Menu Disabled"),
    QT_TRANSLATE_NOOP("quarlo::MainWindow", "Set Encounter Disabled"),
    QT_TRANSLATE_NOOP("quarlo::MainWindow", "Reset Saves"),
};

// A string_view need not end in a null character, while translate() takes a C string, hence the
// copy. A label without a translation comes back unchanged.
QString editLabelText(std::string_view label)
{
    const std::string text(label);
    return QCoreApplication::translate("quarlo::MainWindow", text.c_str());
}

} // namespace

MainWindow::MainWindow(UiHost& ui) : MainWindow(ui, Options{}) {}

// Any exception during the build is shown and remembered in initFailed_ instead of leaving the
// constructor, so the caller still gets an object, which showAtStart() then refuses to show.
MainWindow::MainWindow(UiHost& ui, const Options& options)
    : QMainWindow(nullptr), ui_(ui), saveFault_(options.saveFault)
{
    setObjectName(QStringLiteral("TMainF"));
    try {
        auto* central = new QWidget(this);
        setCentralWidget(central);
        buildPages(central);
        buildMenus();
        repeat_ = new RepeatAccelerator(this);

        // The handler and the listener hold on to this window, so the destructor has to take both
        // back.
        doc_.setErrorHandler([this](const Error& error, bool closed) { onCodecError(error, closed); });
        doc_.addListener(&changeRelay_);
        // the save as opened or last saved stays known for "Show changes"
        doc_.keepOpenedDumps();

        // The dialogs start in the directory from the options, else the current one, else the
        // application's own; currentPath() is empty when the current directory no longer exists.
        QString start = options.startDir.isEmpty() ? QDir::currentPath() : options.startDir;
        if (start.isEmpty())
            start = QCoreApplication::applicationDirPath();
        // A filter is a caption and a pattern joined by a bar, and filters are joined by bars as
        // well, so this piece brings its own leading bar to be appended to the others.
        const QString allFiles = QStringLiteral("|") + QString::fromLatin1(AllFilesFilter);
        openSaveDialog_ = {QString(), start,
                           QString::fromLatin1(AnySaveFilter) + '|' + QString::fromLatin1(BackupFilter) + allFiles,
                           QStringLiteral("rxdata")};
        saveAsDialog_ = {QString(), start, QString::fromLatin1(AnySaveFilter) + allFiles, QStringLiteral("rxdata")};
        settingsDialog_ = {QString(), start, tr("Initialization Files (*.ini)|*.ini"), QStringLiteral("ini")};

        // A loader given in the options replaces the packed resources. Without usable pictures
        // this call throws, and the steps below are skipped.
        loadPictures(options.resources ? options.resources : ResourceLoader([](int id, std::vector<uint8_t>& bytes) {
            return loadPackedResource(id, bytes);
        }));
        setWindowIcon(QIcon(aboutIcon_));
        // The order none, false, true is the one in which loadPictures() stores the images.
        for (int i = 0; i < 3; ++i)
            (i == 0 ? switchNoneAction_ : i == 1 ? switchFalseAction_ : switchTrueAction_)->setIcon(switchStateImages_[static_cast<size_t>(i)]);
        attachSwitchPage();

        // Without a path in the options the name comes from the executable: completeBaseName()
        // drops only the last suffix, so "tool.v2.exe" gives "tool.v2.ini". A path given in the
        // options also bypasses the remembered one below.
        QString settingsPath = options.settingsPath.value_or(
            QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".ini"));
        // the names the user loaded last come back; one that is gone is forgotten
        if (!options.settingsPath) {
            const QString last = QSettings().value(QString::fromLatin1(LastSettingsKey)).toString();
            if (QFileInfo(last).isFile())
                settingsPath = last;
            else if (!last.isEmpty())
                QSettings().remove(QString::fromLatin1(LastSettingsKey));
        }
        // names go to the file system in its own encoding; a missing file here means the defaults
        const Status loaded = loadStartupSettings(QFile::encodeName(settingsPath).toStdString(), settings_);
        // Only a successful load sets the dialog's file name, the title and the equipment boxes. A
        // failure is reported, but the window is still built.
        if (loaded) {
            settingsDialog_.fileName = settingsPath;
            titleBase_ = displayName(settings_.TitleBase);
            playerPage_->setEquipmentBoxes();
        } else {
            showError(messageText(loaded.error()));
        }

        {
            // Without the blocker a change of tab would run showCurrentPage() before
            // setFileState() has put the pages into their empty state.
            const QSignalBlocker block(pages_);
            pages_->setCurrentIndex(0);
        }
        setFileState(false);
        setWindowTitle(titleBase_);
    } catch (const std::exception& e) {
        showError(messageText(errorOf(e)));
        initFailed_ = true;
    }
    // The filter sits on the application, so it sees events for other windows and widgets as well.
    // It is installed even after a failed start, which matches the removal in the destructor.
    qApp->installEventFilter(this);
}

// The document is told to forget the handler and both listeners first, since it would otherwise
// keep pointers into a window that is going away. QMainWindow would delete the Objects page only
// after this class's members are gone, too late for a page that still has to leave the document.
MainWindow::~MainWindow()
{
    qApp->removeEventFilter(this);
    doc_.removeListener(partyPage_->shiftListener());
    doc_.setErrorHandler(nullptr);
    doc_.removeListener(&changeRelay_);
    // the page stops listening while the document it listens to still exists
    delete objectsPage_;
    objectsPage_ = nullptr;
}

// The order of the addTab() calls fixes the page numbers used elsewhere: 0 Party, 1 Player, 2
// Switch, 3 Variables, 4 Objects. Moving a tab means changing showCurrentPage(), setUiEnabled()
// and the leave check below with it.
void MainWindow::buildPages(QWidget* central)
{
    pages_ = new QTabWidget(central);
    pages_->setObjectName(QStringLiteral("SelectPage"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(8, 8, 8, 8);
    buildChangedBar(central);
    layout->addWidget(changedBar_);
    layout->addWidget(pages_);
    partyPage_ = new PartyPage(*this);
    partyPage_->setObjectName(QStringLiteral("PartySheet"));
    playerPage_ = new PlayerPage(*this);
    playerPage_->setObjectName(QStringLiteral("ActorSheet"));
    switchPage_ = new SwitchPage(*this);
    switchPage_->setObjectName(QStringLiteral("SwitchSheet"));
    pages_->addTab(partyPage_, tr("&Party"));
    pages_->addTab(playerPage_, tr("P&layer"));
    pages_->addTab(switchPage_, tr("S&witch"));
    variablePage_ = new VariablePage(*this);
    variablePage_->setObjectName(QStringLiteral("VariableSheet"));
    pages_->addTab(variablePage_, tr("&Variables"));
    objectsPage_ = new ObjectsPage(*this);
    objectsPage_->setObjectName(QStringLiteral("ObjectSheet"));
    pages_->addTab(objectsPage_, tr("&Objects"));
    connect(playerPage_, &PlayerPage::pendingChanged, this, [this] { updateModifiedMark(); });
    // Qt has already switched the tab when this runs, so shownPage_ tells which page the user came
    // from. If leaving is refused, the tab is set back to 1 with signals blocked, which keeps this
    // handler from running again and the Player page from being refilled over its pending values.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int page) {
        // statistics set but not written on the Player page are not left behind unasked
        if (shownPage_ == 1 && page != 1 && !leavePlayerPage()) {
            const QSignalBlocker block(pages_);
            pages_->setCurrentIndex(1);
            return;
        }
        showCurrentPage();
    });

    statusFile_ = new QLabel(this);
    statusFile_->setObjectName(QStringLiteral("StatusFile"));
    setStatusBar(new StatusBar(this));
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    // A permanent widget stays visible while the passing messages of showStatus() come and go.
    statusBar()->addPermanentWidget(statusFile_);
}

// Builds the bar hidden, along with the file watcher and the delay timer that lead to
// checkOpenFileOnDisk().
void MainWindow::buildChangedBar(QWidget* central)
{
    changedBar_ = new QFrame(central);
    changedBar_->setObjectName(QStringLiteral("ChangedBar"));
    changedBar_->setFrameShape(QFrame::StyledPanel);
    // the palette's tooltip colours stand out from the page in light and dark themes alike
    changedBar_->setBackgroundRole(QPalette::ToolTipBase);
    changedBar_->setForegroundRole(QPalette::ToolTipText);
    changedBar_->setAutoFillBackground(true);
    changedText_ = new QLabel(changedBar_);
    changedText_->setObjectName(QStringLiteral("ChangedText"));
    changedText_->setWordWrap(true);
    changedText_->setForegroundRole(QPalette::ToolTipText);
    changedReload_ = new QPushButton(tr("&Reload"), changedBar_);
    changedReload_->setObjectName(QStringLiteral("ChangedReload"));
    changedReload_->setToolTip(tr("Read the file again as the other program wrote it"));
    changedCompare_ = new QPushButton(tr("Show changes"), changedBar_);
    changedCompare_->setObjectName(QStringLiteral("ChangedCompare"));
    changedCompare_->setToolTip(tr("Compare the save as it was opened or last saved with the file on disk"));
    changedKeep_ = new QPushButton(tr("Keep"), changedBar_);
    changedKeep_->setObjectName(QStringLiteral("ChangedKeep"));
    changedKeep_->setToolTip(tr("Go on with the save shown here; saving asks before it overwrites the file"));
    auto* row = new QHBoxLayout(changedBar_);
    row->setContentsMargins(8, 4, 4, 4);
    // The stretch of 1 gives the text all the spare width; the buttons keep their own size.
    row->addWidget(changedText_, 1);
    row->addWidget(changedReload_);
    row->addWidget(changedCompare_);
    row->addWidget(changedKeep_);
    changedBar_->hide();
    connect(changedReload_, &QPushButton::clicked, this, [this] { reloadFromBar(); });
    connect(changedCompare_, &QPushButton::clicked, this, [this] { compareDiskChanges(); });
    // Keeping notes the identity of the file as it is on disk at this moment, so that this state
    // can be told from a later change.
    connect(changedKeep_, &QPushButton::clicked, this, [this] {
        keptOverIdentity_ = identityOf(toStd(openSaveDialog_.fileName));
        hideChangedBar();
    });

    watcher_ = new QFileSystemWatcher(this);
    diskCheckTimer_ = new QTimer(this);
    diskCheckTimer_->setSingleShot(true);
    // a writer sends several changes for one save: look once they have settled
    diskCheckTimer_->setInterval(150);
    connect(diskCheckTimer_, &QTimer::timeout, this, [this] { checkOpenFileOnDisk(); });
    // start() on a running timer begins the wait anew: changes at 0, 50 and 120 ms lead to one
    // check at about 270 ms. Directory changes count as well, because the watcher stops following
    // a file that is removed or renamed, as happens when a writer replaces it.
    connect(watcher_, &QFileSystemWatcher::fileChanged, diskCheckTimer_, qOverload<>(&QTimer::start));
    connect(watcher_, &QFileSystemWatcher::directoryChanged, diskCheckTimer_, qOverload<>(&QTimer::start));
}

// Fills the Party picture, the About picture, the three switch images and the About icon, or
// throws if one of them is missing or does not decode.
void MainWindow::loadPictures(const ResourceLoader& resources)
{
    std::vector<uint8_t> buffer;
    // Empties the buffer after decoding, so the next resource starts from nothing. Data that does
    // not decode gives a null image, which the callers test for.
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
            // Rows count from the top, so the last one is height - 1: in a picture 100 pixels high
            // the sample is taken at (0, 99). All pixels of exactly that colour become
            // transparent.
            picture.setMask(picture.createMaskFromColor(image.pixelColor(0, image.height() - 1)));
            partyPicture_ = picture;
            partyPage_->setPicture(picture);
        }
    }
    if (resources(ResAboutPicture, buffer))
        aboutPicture_ = decode("BMP");
    if (partyPicture_.isNull() || aboutPicture_.isNull())
        throw QuarloError(ErrorKind::Internal, msg::InitializationError);

    *darkPictures_ = isDark(palette());
    // The first three places are also the indexes into switchStateImages_, and the fourth is the
    // About icon; the i < 3 test below depends on this order.
    const int icons[] = {ResSwitchNone, ResSwitchFalse, ResSwitchTrue, ResAboutIcon};
    switchImageCount_ = 0;
    for (int i = 0; i < 4; ++i) {
        // Stopping at a missing resource or skipping an undecodable one both leave the set
        // incomplete, which the check after the loop turns into an exception.
        if (!resources(icons[i], buffer))
            break;
        const QImage image = decode("ICO");
        if (image.isNull())
            continue;
        if (i < 3) {
            // white boxes on a dark list would glare and hide the empty one: a dark palette
            // gets them dark, their marks light
            const QImage light = image.convertToFormat(QImage::Format_ARGB32);
            QImage dark = light;
            // InvertRgb leaves alpha alone: opaque white 255, 255, 255 becomes opaque black 0, 0,
            // 0, and transparent pixels stay transparent.
            dark.invertPixels(QImage::InvertRgb);
            switchStateImages_[static_cast<size_t>(i)] = QIcon(
                new PaletteIconEngine(QIcon(QPixmap::fromImage(light)), QIcon(QPixmap::fromImage(dark)), darkPictures_));
            ++switchImageCount_;
        } else {
            aboutIcon_ = QPixmap::fromImage(image);
        }
    }
    // Two switch images out of three are as fatal as none, since the menu and the Switch page use
    // all three.
    if (switchImageCount_ != 3 || aboutIcon_.isNull())
        throw QuarloError(ErrorKind::Internal, msg::InitializationError);
}

void MainWindow::changeEvent(QEvent* event)
{
    // The base class handles the event first, so that palette() is up to date when followPalette()
    // reads it.
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        followPalette();
}

// Writing the shared flag is enough to switch the icons; the views only have to be repainted. When
// light or dark stays the same, nothing is redrawn.
void MainWindow::followPalette()
{
    const bool dark = isDark(palette());
    if (dark == *darkPictures_)
        return;
    *darkPictures_ = dark;
    // the snapshot window's list too, which has a palette of its own
    for (QAbstractItemView* view : findChildren<QAbstractItemView*>())
        view->viewport()->update();
}

// Walks the command table in order and stores each created menu or action in the member its row
// points to. A menu's row has to come before the rows that add to it, because those reach the menu
// through that same member.
void MainWindow::buildMenus()
{
    for (const CommandRow& row : commands()) {
        switch (row.kind) {
        case RowKind::Menu: {
            // A row without text makes a menu that is not on the menu bar but is still owned by
            // the window.
            QMenu* menu = row.text ? menuBar()->addMenu(tr(row.text)) : new QMenu(this);
            menu->setObjectName(QString::fromLatin1(row.name));
            this->*row.menu = menu;
            break;
        }
        case RowKind::Submenu: {
            QMenu* menu = (this->*row.menu)->addMenu(tr(row.text));
            menu->setObjectName(QString::fromLatin1(row.name));
            this->*row.submenu = menu;
            break;
        }
        case RowKind::Separator: {
            QAction* line = (this->*row.menu)->addSeparator();
            line->setObjectName(QString::fromLatin1(row.name));
            // Separators with a member can be hidden later, as showSystemMenu() does with
            // resetSeparator_.
            if (row.action)
                this->*row.action = line;
            break;
        }
        case RowKind::Item:
            addCommandItem(row);
            break;
        // A Key row makes no action and no menu entry.
        case RowKind::Key:
            break;
        }
    }

    // Open Recent lists the files when it opens
    recentMenu_->menuAction()->setObjectName(QStringLiteral("MnRecentItem"));
    clearRecentAction_ = new QAction(tr("&Clear"), this);
    clearRecentAction_->setObjectName(QStringLiteral("MnRecentClear"));
    onTriggered(clearRecentAction_, [this] { clearRecentFiles(); });
    connect(recentMenu_, &QMenu::aboutToShow, this, [this] { showRecentFiles(); });

    deleteSnapshotAction_->setEnabled(false);
    searchChangesAction_->setEnabled(false);
    showRecentFiles();
}

// An item without a menu becomes an action owned by the window itself. The members for item and
// menu are optional in a row, so each is tested before use.
void MainWindow::addCommandItem(const CommandRow& row)
{
    QAction* item = row.menu ? (this->*row.menu)->addAction(row.text ? tr(row.text) : QString()) : new QAction(this);
    item->setObjectName(QString::fromLatin1(row.name));
    item->setCheckable(row.checkable);
    if (row.action)
        this->*row.action = item;
    // The row's function is copied into the handler, so the handler does not depend on the row
    // afterwards.
    if (row.run)
        onTriggered(item, [this, item, run = row.run] { run(*this, item); });
    if (!row.keys.empty() && row.route != KeyRoute::HelpOnly) {
        item->setShortcuts(QList<QKeySequence>(row.keys.begin(), row.keys.end()));
        // shown in the menu; the window routes the key itself so that its guards hold, and an
        // item of its own is live only in the list it was added to
        item->setShortcutContext(Qt::WidgetShortcut);
    }
}

// Needs the menus and actions from buildMenus() and the images from loadPictures(), so it has to
// run after both.
void MainWindow::attachSwitchPage()
{
    SwitchPageMenus menus;
    menus.switchMenu = switchMenu_;
    menus.none = switchNoneAction_;
    menus.falseItem = switchFalseAction_;
    menus.trueItem = switchTrueAction_;
    menus.snapMenu = snapshotMenu_;
    menus.create = createSnapshotAction_;
    menus.remove = deleteSnapshotAction_;
    menus.search = searchChangesAction_;
    menus.pictures = switchStateImages_;
    switchPage_->attach(menus);
}

// After a failed start this does nothing, and the window stays hidden.
void MainWindow::showAtStart()
{
    if (initFailed_)
        return;
    setWindowTitle(titleBase_);
    // The designed size covers the client area only, so the bars are added: with a menu of 22 and
    // a status bar of 20 pixels the height is 389 + 22 + 20 = 431. expandedTo() then raises either
    // dimension that is below the layout's minimum.
    const QSize designed(ClientWidth, ClientHeight + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    // the smallest is what the layouts need in the user's font
    resize(designed.expandedTo(minimumSizeHint()));
    setAcceptDrops(true);
    restoreGeometryFromSettings();
    show();
    // Created after the main window has its final place, since it is centred over it.
    snapshotWindow_ = new SnapshotWindow(this);
    centreWindow(snapshotWindow_, this);
    switchPage_->setSnapshotWindow(snapshotWindow_);
}

void MainWindow::restoreGeometryFromSettings()
{
    // where the window was last time (restoreGeometry brings a place no screen shows any more
    // back inside one); centred the first time
    const QByteArray saved = QSettings().value(QString::fromLatin1(GeometryKey)).toByteArray();
    // restoreGeometry() returns false for data it cannot use, and the window is then centred as on
    // a first start.
    if (saved.isEmpty() || !restoreGeometry(saved))
        centreWindow(this, nullptr);
}

void MainWindow::showStatus(const QString& text)
{
    statusBar()->showMessage(text);
}

void MainWindow::showError(const QString& message)
{
    ui_.showError(this, message);
}

// A closing error closes the save before the message appears, so the pages are not left showing it
// behind the box.
void MainWindow::onCodecError(const Error& error, bool closed)
{
    if (closed)
        closeSave();
    showError(messageText(error));
}

// Qt replaces the "[*]" with a modified mark while setWindowModified() is on, so the title need
// not be rebuilt for each edit. With a title base of "Base", a damaged file reads "Base /
// Save1.rxdata[*] [damaged]".
void MainWindow::setCaption(bool withFile)
{
    if (withFile) {
        const QString damaged = doc_.loaded() && doc_.damage() ? tr(" [damaged]") : QString();
        setWindowTitle(titleBase_ + QStringLiteral(" / ") + QFileInfo(openSaveDialog_.fileName).fileName() +
                       QStringLiteral("[*]") + damaged);
    } else
        setWindowTitle(titleBase_);
}

// The document is closed first, because the undo items, the page resets and the modified mark
// below all read its state.
void MainWindow::setFileState(bool loaded)
{
    if (!loaded)
        doc_.close();
    updateUndoItems();
    hideChangedBar();
    for (QAction* a : {saveAction_, saveAsAction_, compareAction_, closeAction_})
        a->setEnabled(loaded);
    if (!loaded) {
        statusFile_->clear();
        statusFile_->setToolTip(QString());
    }
    // a save without the pages' fields leaves them empty and disabled
    const bool fields = loaded && doc_.hasPageFields();
    partyPage_->reset(fields);
    playerPage_->reset(fields);
    switchPage_->reset();
    variablePage_->reset();
    objectsPage_->reset();
    // The four pages are disabled only for a loaded save without page fields. The Objects page is
    // not in the list, so it stays usable for such a save.
    for (QWidget* page : std::initializer_list<QWidget*>{partyPage_, playerPage_, switchPage_, variablePage_})
        page->setEnabled(!loaded || fields);
    hideSnapshotWindow();
    systemMenu_->menuAction()->setEnabled(fields);
    systemMenu_->menuAction()->setVisible(fields);
    // The ticks of the last save are cleared here; showSystemMenu() sets them from the document.
    for (QAction* a : {saveDisabledAction_, menuDisabledAction_, encounterDisabledAction_})
        a->setChecked(false);
    repeat_->stop();
    updateModifiedMark(); // once the Player page has dropped what it held for the last save
    watchOpenFile();
}

// Locks the window during a longer step; each call with false needs a later one with true, on the
// error path as well.
void MainWindow::setUiEnabled(bool enabled)
{
    uiLocked_ = !enabled;
    for (QMenu* menu : {fileMenu_, editMenu_, settingsMenu_, helpMenu_})
        menu->menuAction()->setEnabled(enabled);
    // setFileState() shows the System menu only when the save has page fields, so testing its
    // visibility keeps the unlock from enabling it for other saves.
    if (systemMenu_->menuAction()->isVisible())
        systemMenu_->menuAction()->setEnabled(enabled);
    if (pages_->currentIndex() == 0)
        partyPage_->setLocked(!enabled);
    pages_->setEnabled(enabled);
    setAcceptDrops(enabled);
}

void MainWindow::hideSnapshotWindow()
{
    // The constructor already gets here through setFileState(), while the snapshot window is
    // created only in showAtStart(), hence the null test.
    if (snapshotWindow_ && snapshotWindow_->isVisible())
        snapshotWindow_->hide();
}

void MainWindow::showCurrentPage()
{
    hideSnapshotWindow();
    const int page = pages_->currentIndex();
    shownPage_ = page;
    // only the page on display keeps positions; the others read theirs again when shown
    if (page == 0)
        doc_.addListener(partyPage_->shiftListener());
    else
        doc_.removeListener(partyPage_->shiftListener());
    // While the pages are locked the page number and the listener still follow the tab, but
    // nothing is read from the document.
    if (pages_->isEnabled()) {
        switch (page) {
        case 0: partyPage_->fill(); break;
        case 1: playerPage_->fill(); break;
        case 2: switchPage_->fill(); break;
        case 3: variablePage_->fill(); break;
        case 4: objectsPage_->fill(); break;
        default: break;
        }
    }
    allowEventItemsAction_->setEnabled(page == 0);
    hideUnnamedAction_->setEnabled(page == 0 || page == 1);
}

// Wraps a handler so that it is skipped for a disabled action and its exceptions end in a message;
// Qt does not support exceptions passing through its signal delivery.
void MainWindow::onTriggered(QAction* action, std::function<void()> handler)
{
    connect(action, &QAction::triggered, this, [this, action, handler = std::move(handler)] {
        if (!action->isEnabled())
            return;
        try {
            handler();
        } catch (const std::exception& e) {
            showError(messageText(errorOf(e)));
        }
    });
}

void MainWindow::undoOrRedo(bool undo)
{
    // The lock is tested first, so a locked window leaves the undo history untouched. A false
    // result from the document means nothing was undone, and no status text appears.
    if (uiLocked_ || !(undo ? doc_.undo() : doc_.redo()))
        return;
    showUndoneState();
    showStatus(undo ? tr("Undone.") : tr("Redone."));
}

void MainWindow::showSystemMenu()
{
    // The state is read before loaded() is tested, so that a save closed during the read leaves
    // the menu alone.
    const SystemState state = readSystemState(doc_);
    if (!doc_.loaded())
        return;
    // With a count of 0 there is nothing to reset, so the item and its separator disappear
    // together.
    const bool counted = state.saveCount != 0;
    resetSeparator_->setVisible(counted);
    resetSavesAction_->setVisible(counted);
    resetSavesAction_->setEnabled(counted);
    showFlag(saveDisabledAction_, state.saveDisabled);
    showFlag(menuDisabledAction_, state.menuDisabled);
    showFlag(encounterDisabledAction_, state.encounterDisabled);
}

void MainWindow::showFlag(QAction* item, FlagValue value)
{
    // a script can leave any value in a flag: say so rather than show it as off
    static const char* const BaseText = "quarloBaseText";
    // The plain text is stored at the first call and reused afterwards; building on the current
    // text would add the suffix again each time the menu is shown.
    if (!item->property(BaseText).isValid())
        item->setProperty(BaseText, item->text());
    const QString base = item->property(BaseText).toString();
    item->setChecked(value == FlagValue::True);
    item->setText(value == FlagValue::Other ? base + tr(" (holds another value)") : base);
}

void MainWindow::updateUndoItems()
{
    undoAction_->setEnabled(doc_.canUndo());
    redoAction_->setEnabled(doc_.canRedo());
    // the items say what they would take back
    const QString undoLabel = editLabelText(doc_.undoLabel());
    const QString redoLabel = editLabelText(doc_.redoLabel());
    undoAction_->setText(undoLabel.isEmpty() ? tr("&Undo") : tr("&Undo %1").arg(undoLabel));
    redoAction_->setText(redoLabel.isEmpty() ? tr("&Redo") : tr("&Redo %1").arg(redoLabel));
}

void MainWindow::updateModifiedMark()
{
    // Values entered on the Player page but not yet written count as changes too, although the
    // document does not know of them.
    setWindowModified(doc_.modified() || (doc_.loaded() && playerPage_->editor().anyPending()));
}

void MainWindow::showUndoneState()
{
    // An undo can touch data of any page; the one on display is refilled now, the others when they
    // are next shown.
    showCurrentPage();
    if (doc_.loaded())
        showSystemMenu();
    updateUndoItems();
}

void MainWindow::toggleSystemFlag(QAction* item)
{
    // Qt has already flipped the tick of a checkable item when it triggers, so isChecked() is the
    // value to write. An item that is neither of the first two is taken as the encounter flag.
    const SystemFlag flag = item == saveDisabledAction_ ? SystemFlag::SaveDisabled
                            : item == menuDisabledAction_ ? SystemFlag::MenuDisabled
                                                : SystemFlag::EncounterDisabled;
    // a refused write leaves the menu showing what the file holds
    if (!writeSystemFlag(doc_, flag, item->isChecked())) {
        if (doc_.loaded())
            showSystemMenu();
        return;
    }
    // text() returns a copy, so removing the "&" here leaves the menu item's access key in place.
    showStatus(tr("%1: %2.").arg(item->text().remove(QLatin1Char('&')),
                                             item->isChecked() ? tr("on") : tr("off")));
}

void MainWindow::resetSaveCount()
{
    // A count that is not stored as a fixnum is treated as 0, and the reset is then skipped.
    if (!doc_.loaded() || !doc_.hasPageFields() || doc_.storedFixnum(doc_.position(PosSaveCount)).value_or(0) == 0)
        return;
    setUiEnabled(false);
    try {
        const bool zero = quarlo::resetSaveCount(doc_);
        if (zero)
            showStatus(tr("Save count reset to 0."));
        if (doc_.loaded() && zero) {
            resetSeparator_->setVisible(false);
            resetSavesAction_->setEnabled(false);
            resetSavesAction_->setVisible(false);
        }
        setUiEnabled(true);
    } catch (const std::exception& e) {
        // The window is unlocked before the save is closed and the error shown, so a failure does
        // not leave it disabled.
        setUiEnabled(true);
        closeSave();
        showError(messageText(errorOf(e)));
    }
}

void MainWindow::showAboutDialog()
{
    // Keeps the box from opening over a hidden or disabled window or on top of another modal
    // dialog.
    if (!isVisible() || !isEnabled() || QApplication::activeModalWidget())
        return;
    AboutDialog box(aboutPicture_, aboutIcon_, this);
    ui_.runDialog(&box);
}

// This and the next three methods pass on to the one accelerator, which setFileState() stops when
// the save changes.
void MainWindow::repeatPress(QWidget* target, bool leftButton)
{
    repeat_->press(target, leftButton);
}

void MainWindow::repeatRelease(QWidget* target)
{
    repeat_->release(target);
}

void MainWindow::stepUpRepeat()
{
    repeat_->stepUp();
}

int MainWindow::repeatStep() const
{
    return repeat_->step();
}

void MainWindow::bringForward()
{
    // where the user left it: only a minimised window comes back
    if (isMinimized())
        showNormal();
    else
        show();
    // raise() only changes the stacking order and activateWindow() asks for the keyboard focus, so
    // both are needed.
    raise();
    activateWindow();
}

} // namespace quarlo
