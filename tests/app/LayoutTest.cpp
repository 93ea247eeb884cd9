#include "Controls.h"
#include "MainWindow.h"
#include "Oracle.h"
#include "SnapshotWindow.h"
#include "TestUiHost.h"
#include "WindowFixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QtTest>

#include <memory>
#include <optional>

using namespace quarlo;
using namespace quarlo::test;

namespace {

const char* const PageNames[] = {"party", "player", "switch", "variables", "objects"};

// The application's font and palette for one test, as the user's desktop would set them.
struct Look {
    int pointSize = 0; // 0: the desktop's own
    bool dark = false;
};

QPalette darkPalette()
{
    QPalette p;
    const QColor window(45, 45, 48), base(30, 30, 32), text(230, 230, 230), button(60, 60, 64);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(140, 140, 140));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Light, button.lighter(150));
    p.setColor(QPalette::Midlight, button.lighter(120));
    p.setColor(QPalette::Mid, button.darker(120));
    p.setColor(QPalette::Dark, button.darker(150));
    p.setColor(QPalette::Shadow, Qt::black);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(120, 120, 120));
    return p;
}

// Sets the look for as long as it lives; the next test starts from the default again.
class LookScope {
public:
    explicit LookScope(const Look& look) : font_(QApplication::font()), palette_(QApplication::palette())
    {
        if (look.pointSize > 0) {
            QFont f = font_;
            f.setPointSize(look.pointSize);
            QApplication::setFont(f);
        }
        if (look.dark)
            QApplication::setPalette(darkPalette());
    }
    ~LookScope()
    {
        QApplication::setFont(font_);
        QApplication::setPalette(palette_);
    }

private:
    QFont font_;
    QPalette palette_;
};

QString scaleSuffix()
{
    const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
    return scale.isEmpty() ? QString() : QStringLiteral("-scale") + QString::fromLatin1(scale);
}

void shot(QWidget* widget, const QString& name)
{
    QDir().mkpath(QStringLiteral(QUARLO_SHOT_DIR));
    QVERIFY(widget->grab().save(QStringLiteral(QUARLO_SHOT_DIR) + QStringLiteral("/layout-") + name + scaleSuffix() +
                                QStringLiteral(".png")));
}

// The window on the example save, with a few names so that the lists read like a game's.
struct ExampleWindow : WindowFixture {
    ExampleWindow()
        : WindowFixture("[Switches]\r\n1=Door OPEN\r\n2=Met the innkeeper\r\n[Variables]\r\n1=Coins\r\n", 0)
    {
        openSave(readFile(std::filesystem::path(QUARLO_EXAMPLE_DIR) / "xp-demo.rxdata"));
    }
    QWidget* showPage(int index)
    {
        auto* pages = child<QTabWidget>(w, "SelectPage");
        pages->setCurrentIndex(index);
        // pending font changes and layouts settle, however slow the machine: posted events
        // are handled until none is left, not for a fixed time
        for (int round = 0; round < 10; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        QTest::qWait(20);
        return pages->currentWidget();
    }
};

// The example window in the look of the test's row (point size, dark, whileRunning): the look
// set before the window is made, or (whileRunning) once it is up, as a desktop changes it.
struct LookedWindow {
    std::optional<LookScope> look;
    std::unique_ptr<ExampleWindow> win;
    QString row;

    LookedWindow()
    {
        QFETCH(int, pointSize);
        QFETCH(bool, dark);
        QFETCH(bool, whileRunning);
        const Look wanted{pointSize, dark};
        row = QString::fromLatin1(QTest::currentDataTag());
        if (!whileRunning)
            look.emplace(wanted);
        win = std::make_unique<ExampleWindow>();
        if (whileRunning)
            look.emplace(wanted);
    }
};

// The controls of ours a person sees on a page: named, shown, not Qt's own parts of them.
QList<QWidget*> shownControls(QWidget* root)
{
    QList<QWidget*> found;
    for (QWidget* c : root->findChildren<QWidget*>()) {
        if (c->objectName().isEmpty() || c->objectName().startsWith(QLatin1String("qt_")) || !c->isVisibleTo(root))
            continue;
        found << c;
    }
    return found;
}

QRect inWindow(const QWidget* c)
{
    return {c->mapTo(c->window(), QPoint(0, 0)), c->size()};
}

QString plainCaption(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// What a person would call broken on a page or window; empty when nothing is.
QStringList faultsOf(QWidget* root)
{
    QStringList faults;
    const QList<QWidget*> controls = shownControls(root);
    const QRect window = root->window()->rect();
    for (QWidget* c : controls) {
        const QString name = c->objectName();
        if (!c->parentWidget()->rect().contains(c->geometry()) || !window.contains(inWindow(c)))
            faults << name + QStringLiteral(" lies outside its box or the window");
        for (QWidget* other : controls) {
            if (other == c || c->isAncestorOf(other) || other->isAncestorOf(c) || name > other->objectName())
                continue;
            if (inWindow(c).intersects(inWindow(other)))
                faults << name + QStringLiteral(" overlaps ") + other->objectName();
        }
        const QFontMetrics metrics = c->fontMetrics();
        if (auto* label = qobject_cast<QLabel*>(c); label && !label->text().isEmpty() && label->pixmap().isNull()) {
            const QString text = label->buddy() ? plainCaption(label->text()) : label->text();
            const bool fits = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                                : metrics.boundingRect(QRect(0, 0, 10000, 10000), 0, text).width() <=
                                                      label->contentsRect().width();
            if (!fits)
                faults << name + QStringLiteral(" cuts its text \"") + text + '"';
        }
        // a caption stays beside its box however wide the page grows
        if (auto* label = qobject_cast<QLabel*>(c); label && label->buddy() && label->buddy()->isVisibleTo(root)) {
            const int textEnd = inWindow(label).left() + metrics.horizontalAdvance(plainCaption(label->text()));
            if (inWindow(label->buddy()).left() - textEnd > 3 * metrics.height())
                faults << name + QStringLiteral(" stands far from its box");
        }
        if (auto* button = qobject_cast<QAbstractButton*>(c); button && !button->text().isEmpty()) {
            if (metrics.horizontalAdvance(plainCaption(button->text())) + 4 > button->width())
                faults << name + QStringLiteral(" cuts its caption");
        }
        if (auto* box = qobject_cast<QComboBox*>(c); box && !box->currentText().isEmpty()) {
            QStyleOptionComboBox option;
            option.initFrom(box);
            const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
            if (metrics.horizontalAdvance(box->currentText()) > field.width())
                faults << name + QStringLiteral(" cuts \"") + box->currentText() + '"';
        }
        if (auto* list = qobject_cast<QTreeView*>(c); list && !list->header()->isHidden()) {
            const QHeaderView* header = list->header();
            for (int i = 0; i < header->count(); ++i) {
                const QString caption = list->model()->headerData(i, Qt::Horizontal).toString();
                if (!header->isSectionHidden(i) && header->fontMetrics().horizontalAdvance(caption) + 4 > header->sectionSize(i))
                    faults << name + QStringLiteral(" cuts its column caption ") + caption;
            }
        }
    }
    return faults;
}

} // namespace

class LayoutTest : public QObject {
    Q_OBJECT
private slots:
    void pagesShowEverythingWhole_data();
    void pagesShowEverythingWhole();
    void snapshotWindowShowsItsWholeTitle_data();
    void snapshotWindowShowsItsWholeTitle();
    void everyControlSaysWhatItIsFor();
    void sunkenBoxesShowFourEdges();
    void longStatusIsShortenedNotCut();
};

void LayoutTest::pagesShowEverythingWhole_data()
{
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("whileRunning"); // the user changes the font with the window open
    QTest::newRow("default") << 0 << false << false;
    QTest::newRow("16pt") << 16 << false << false;
    QTest::newRow("dark") << 0 << true << false;
    QTest::newRow("16pt-later") << 16 << false << true;
}

// Every page and the About box at the user's font and palette: nothing overlaps, nothing is
// cut or outside the window; the default size is the designed one unless the font needs more.
// The screenshots are kept for a person to look at.
void LayoutTest::pagesShowEverythingWhole()
{
    LookedWindow looked;
    ExampleWindow& win = *looked.win;
    const QString& row = looked.row;
    QVERIFY2(win.host.errors.isEmpty(), qPrintable(win.host.errors.join('|')));
    MainWindow& w = *win.w;
    QVERIFY(w.width() >= 579 && w.minimumWidth() <= w.width() && w.minimumHeight() <= w.height());
    auto everyPage = [&](const QString& shotPrefix, const QString& said) {
        for (int i = 0; i < 5; ++i) {
            QWidget* page = win.showPage(i);
            shot(&w, row + shotPrefix + QLatin1String(PageNames[i]));
            const QStringList faults = faultsOf(page);
            QVERIFY2(faults.isEmpty(),
                     qPrintable(QLatin1String(PageNames[i]) + said + QStringLiteral(": ") + faults.join(QStringLiteral("; "))));
        }
    };
    everyPage(QStringLiteral("-"), QString());
    // grown, the lists take the room and the captions stay whole
    const QSize before = child<ReportView>(&w, "SwitchList")->size();
    w.resize(w.width() + 300, w.height() + 200);
    everyPage(QStringLiteral("-grown-"), QStringLiteral(" grown"));
    const QSize grown = child<ReportView>(&w, "SwitchList")->size();
    QVERIFY(grown.width() > before.width() && grown.height() > before.height());
    // each statistic's value stays beside its caption in the grown list
    win.showPage(1);
    auto* statistics = child<ReportView>(&w, "ActorList");
    int caption = 0;
    for (int r = 0; r < statistics->rowCount(); ++r)
        caption = std::max(caption, statistics->fontMetrics().horizontalAdvance(statistics->textAt(r, 0)));
    const QRect firstRow = statistics->visualRect(statistics->model()->index(0, 0)).united(statistics->visualRect(statistics->model()->index(0, 1)));
    const QRect value = firstRow.intersected(
        QRect(statistics->header()->sectionViewportPosition(1), 0, statistics->header()->sectionSize(1), statistics->height()));
    QVERIFY2(value.right() - caption <= statistics->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) +
                                            4 * statistics->fontMetrics().height(),
             qPrintable(QStringLiteral("value ends at %1, caption at %2").arg(value.right()).arg(caption)));

    // the About box
    QStringList aboutFaults;
    win.host.onDialog = [&](QDialog* box) {
        box->ensurePolished();
        box->adjustSize();
        shot(box, row + QStringLiteral("-about"));
        aboutFaults = faultsOf(box);
    };
    child<QAction>(&w, "MnAbout")->trigger();
    QCOMPARE(win.host.dialogs, 1);
    QVERIFY2(aboutFaults.isEmpty(), qPrintable(aboutFaults.join(QStringLiteral("; "))));
}

void LayoutTest::snapshotWindowShowsItsWholeTitle_data()
{
    pagesShowEverythingWhole_data();
}

// The window of changed switches, found after one switch was set.
void LayoutTest::snapshotWindowShowsItsWholeTitle()
{
    LookedWindow looked;
    ExampleWindow& win = *looked.win;
    const QString& row = looked.row;
    MainWindow& w = *win.w;
    win.showPage(2);
    auto* switches = child<ReportView>(&w, "SwitchList");
    child<QAction>(&w, "MnSnapCreate")->trigger();
    switches->selectRow(3);
    const bool wasTrue = switches->model()->index(3, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey() ==
                         child<QAction>(&w, "MnTrue")->icon().cacheKey();
    child<QAction>(&w, wasTrue ? "MnFalse" : "MnTrue")->trigger();
    child<QAction>(&w, "MnSnapChange")->trigger();
    auto* snapshot = child<SnapshotWindow>(&w, "SnapWindow");
    QVERIFY(snapshot->isVisible());
    QCOMPARE(snapshot->changeList()->rowCount(), 1);
    shot(snapshot, row + QStringLiteral("-snapshot"));
    QVERIFY2(faultsOf(snapshot).isEmpty(), qPrintable(faultsOf(snapshot).join(QStringLiteral("; "))));
    // its whole title fits beside the title bar's icon and close button, and it has one size,
    // so no window manager gives it maximise or minimise buttons
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    const int titleBar = QFontMetrics(titleFont).height() + 8;
    QVERIFY2(snapshot->width() >= QFontMetrics(titleFont).horizontalAdvance(snapshot->windowTitle()) + 3 * titleBar,
             qPrintable(QString::number(snapshot->width())));
    QCOMPARE(snapshot->minimumSize(), snapshot->maximumSize());
    QVERIFY(!(snapshot->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint)));
}

// A screen reader says what each control is for: every control the Tab key reaches has a
// name, a combo box not just its current value, and a caption is the buddy of its box.
void LayoutTest::everyControlSaysWhatItIsFor()
{
    ExampleWindow win;
    QStringList unnamed;
    for (int i = 0; i < 5; ++i) {
        QWidget* page = win.showPage(i);
        for (QWidget* c : shownControls(page)) {
            if (!(c->focusPolicy() & Qt::TabFocus) || !c->isVisible())
                continue;
            // Qt on Linux reports a combo box's value as its name and leaves the label to the
            // labelled-by relation, a caption whose buddy it is; other readers get our name
            auto* box = qobject_cast<QComboBox*>(c);
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(c);
            QString said = box ? box->accessibleName() : face ? face->text(QAccessible::Name) : QString();
            if (box) {
                QString labelledBy;
                for (const auto& [label, relation] : face->relations(QAccessible::Label))
                    labelledBy += label->text(QAccessible::Name);
                if (labelledBy.isEmpty() || labelledBy == box->currentText())
                    said.clear();
            }
            if (said.isEmpty() || (box && said == box->currentText()))
                unnamed << c->objectName() + QStringLiteral(" (") + said + ')';
        }
        for (QLabel* label : page->findChildren<QLabel*>()) {
            if (label->text().endsWith(QLatin1Char(':')) && !label->buddy())
                unnamed << label->objectName() + QStringLiteral(" has no buddy");
        }
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
}

// A sunken box (the Party page's count, the Player page's name line) shows all four edges
// against the page, not just the two a flat panel draws dark.
void LayoutTest::sunkenBoxesShowFourEdges()
{
    ExampleWindow win;
    const std::pair<int, const char*> boxes[] = {{0, "CountBevel"}, {1, "NameBevel"}};
    for (const auto& [page, name] : boxes) {
        win.showPage(page);
        auto* box = child<QWidget>(win.w, name);
        const QImage image = box->grab().toImage();
        const int background = box->palette().color(QPalette::Window).lightness();
        const qreal ratio = image.devicePixelRatio();
        const int w = image.width(), h = image.height();
        // the strongest contrast within the outer two pixels of each edge, at its middle
        auto edge = [&](int x0, int y0, int dx, int dy) {
            int strongest = 0;
            for (int k = 0; k < static_cast<int>(2 * ratio); ++k)
                strongest = std::max(strongest, std::abs(image.pixelColor(x0 + k * dx, y0 + k * dy).lightness() - background));
            return strongest;
        };
        const int edges[] = {edge(w / 2, 0, 0, 1), edge(w / 2, h - 1, 0, -1), edge(0, h / 2, 1, 0), edge(w - 1, h / 2, -1, 0)};
        for (int e = 0; e < 4; ++e)
            QVERIFY2(edges[e] >= 32, qPrintable(QStringLiteral("%1 edge %2: contrast %3").arg(QLatin1String(name)).arg(e).arg(edges[e])));
    }
}

// A message longer than the bar ends in an ellipsis, not in half a letter; the whole of it
// stays the bar's message and its tooltip.
void LayoutTest::longStatusIsShortenedNotCut()
{
    ExampleWindow win;
    QStatusBar* bar = win.w->statusBar();
    const QString message = QStringLiteral("Saved /home/player/Games/A very long game folder name/Save01.rxdata; the old "
                                           "file is kept as /home/player/Games/A very long game folder name/Save01.rxdata.bak.");
    bar->showMessage(message);
    const QVariant shown = bar->property("shownMessage");
    QVERIFY2(shown.isValid(), "the bar does not say what it draws");
    QVERIFY(shown.toString().endsWith(QChar(0x2026)));
    const QWidget* file = child<QLabel>(win.w, "StatusFile");
    QVERIFY(bar->fontMetrics().horizontalAdvance(shown.toString()) <= file->x());
    QCOMPARE(bar->currentMessage(), message);
    QCOMPARE(bar->toolTip(), message);
    // a short one is drawn whole
    bar->showMessage(QStringLiteral("Gold set to 5."));
    QCOMPARE(bar->property("shownMessage").toString(), QStringLiteral("Gold set to 5."));
}

QTEST_MAIN(LayoutTest)
#include "LayoutTest.moc"
