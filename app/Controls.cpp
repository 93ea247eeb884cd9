/*
 * Supplies the list view, edit box, picture and status bar, with helpers that size them and move
 * through numbered lists. ReportView, KeyEdit and PictureBox announce their events as signals
 * before the base class handles them, and only a key press in ReportView can be stopped by a
 * listener. The Go to helpers share a KeyEdit: stepping and cleaning rewrite its text, and
 * goToTypedRow() turns that text into a selected row. Sizes that depend on a font are worked out
 * again through refitOnFontChange(), which fitDigits() and setColumnWidths() both rely on.
 */
#include "Controls.h"

#include "NumericInput.h"
#include "SwitchEditor.h"

#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>

#include "Settings.h"

#include <QFontInfo>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace quarlo {

QString displayName(const std::string& raw)
{
    return QString::fromStdString(displayText(raw));
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit doubleClicked();
    QLabel::mouseDoubleClickEvent(event);
}

void stepGotoBox(KeyEdit* box, const QKeyEvent* event, int rowCount)
{
    if ((event->key() != Qt::Key_Up && event->key() != Qt::Key_Down) || rowCount <= 0)
        return;
    // Up asks for the higher number, even though that row lies further down the list.
    const std::string next = stepGotoText(box->text().toStdString(), event->key() == Qt::Key_Up ? +1 : -1,
                                          static_cast<size_t>(rowCount));
    // Selecting everything and inserting counts as an edit that undo can take back; setText()
    // would clear the undo history.
    box->selectAll();
    box->insert(QString::fromStdString(next));
}

void cleanGotoBox(KeyEdit* box, QPushButton* button, int rowCount)
{
    const QString text = box->text();
    QString clean;
    // With no rows clean stays empty, so the button goes off, but the typed text is left alone by
    // the test further down.
    if (!text.isEmpty() && rowCount > 0)
        clean = QString::fromStdString(gotoText(numericEditFilter(text.toStdString(), false), static_cast<size_t>(rowCount)));
    button->setEnabled(!clean.isEmpty());
    if (rowCount > 0 && clean != text) {
        // setText() would emit textChanged; with signals blocked, the correction does not set
        // listeners off again.
        const QSignalBlocker block(box);
        box->setText(clean);
    }
}

void goToTypedRow(const KeyEdit* box, ReportView* view)
{
    // toInt() returns 0 for text that is no number, so only ok tells an empty box from row 0.
    bool ok = false;
    const int row = box->text().toInt(&ok);
    if (!ok || row < 0 || row >= view->rowCount())
        return;
    view->selectRow(row);
    view->focusIfPossible();
}

int findRowWithText(const ReportView* view, const QString& text, int first)
{
    if (text.isEmpty() || !view->model())
        return -1;
    const QAbstractItemModel* model = view->model();
    // A negative first starts at row 0, and one past the end finds nothing. The search does not
    // wrap round; a caller who wants that has to search again from 0.
    for (int r = std::max(first, 0); r < model->rowCount(); ++r) {
        if (model->index(r, 0).data().toString().contains(text, Qt::CaseInsensitive))
            return r;
    }
    return -1;
}

int designedPixels(const QWidget* widget, int pixels)
{
    // QFontInfo gives a pixel size also for a font set in points, where QFont::pixelSize() would
    // return -1.
    const int fontPixels = std::max(1, QFontInfo(widget->font()).pixelSize());
    // Scales up but never below the design: 100 becomes 100 * 16 / 13 = 123 with a 16 px font,
    // while a 10 px font would give 76 and so leaves it at 100.
    return std::max(pixels, pixels * fontPixels / 13);
}

namespace {

// Calls refit_ on each font or style change of one widget. The widget is also the watcher's
// parent, so both go together and refit_ may hold a plain pointer to that widget.
class FontWatcher : public QObject {
public:
    FontWatcher(QWidget* widget, std::function<void()> refit) : QObject(widget), refit_(std::move(refit))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            refit_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> refit_;
};

void fitDigitsNow(QLineEdit* box, int digits)
{
    QStyleOptionFrame option;
    option.initFrom(box);
    option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
    const QMargins margins = box->textMargins();
    const int text = box->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0'))) + margins.left() +
                     margins.right() + 2 * 2; // the box's own inner margin on each side
    // The style turns the room for the text into the size of the whole box, so the frame and
    // padding it draws are counted whichever style is in use.
    const QSize size = box->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(text, box->fontMetrics().height()), box);
    box->setFixedWidth(size.width());
}

} // namespace

void refitOnFontChange(QWidget* widget, std::function<void()> refit)
{
    // Each call adds another watcher, so repeating it with the same refit would run that twice for
    // every change.
    new FontWatcher(widget, std::move(refit));
}

void fitDigits(QLineEdit* box, int digits)
{
    fitDigitsNow(box, digits);
    refitOnFontChange(box, [box, digits] { fitDigitsNow(box, digits); });
}

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent)
{
    connect(this, &QStatusBar::messageChanged, this, [this](const QString& text) { setToolTip(text); });
}

// Where QStatusBar draws its message: from the left edge to the first permanent widget.
QRect StatusBar::messageRect() const
{
    // The limits start at the bar's edges and each visible child narrows them. In a bar 400 wide
    // with a font 16 high, a child at x 300 leaves a gap of 10 and puts the right limit at 290, so
    // the message gets 284 pixels.
    int left = 6;
    int right = width() - 12;
    // a gap, so that an ellipsis does not run into the first permanent widget
    const int gap = fontMetrics().height() / 2 + 2;
    for (const QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible() || child->isWindow())
            continue;
        if (layoutDirection() == Qt::RightToLeft)
            left = std::max(left, child->x() + child->width() + gap);
        else
            right = std::min(right, child->x() - gap);
    }
    return {left, 0, std::max(0, right - left), height()};
}

QString StatusBar::shownMessage() const
{
    return fontMetrics().elidedText(currentMessage(), Qt::ElideRight, messageRect().width());
}

void StatusBar::paintEvent(QPaintEvent* event)
{
    if (currentMessage().isEmpty()) {
        QStatusBar::paintEvent(event);
        return;
    }
    // The base class would draw the message unshortened, so with a message the whole bar is
    // painted here: the panel first, then the frames round the children, and the text last.
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter, this);
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible() || child->isWindow() || child->inherits("QSizeGrip"))
            continue;
        QStyleOption item;
        item.rect = child->geometry().adjusted(-2, -1, 2, 1);
        item.palette = palette();
        item.state = QStyle::State_None;
        style()->drawPrimitive(QStyle::PE_FrameStatusBarItem, &item, &painter, child);
    }
    painter.setPen(palette().windowText().color());
    painter.drawText(messageRect(), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, shownMessage());
}

QString formatNumber(int64_t value)
{
    return QLocale().toString(static_cast<qlonglong>(value));
}

ReportView::ReportView(QWidget* parent) : QTreeView(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void ReportView::setColumnWidths(const QList<int>& widths)
{
    // Only the first call installs the watcher. Later ones just replace widths_, which the lambda
    // reads anew each time.
    const bool first = widths_.isEmpty();
    widths_ = widths;
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    for (int i = 0; i < header()->count(); ++i)
        header()->setSectionResizeMode(i, i == 0 ? QHeaderView::Stretch : QHeaderView::Fixed);
    applyWidths();
    if (first)
        refitOnFontChange(this, [this] { applyWidths(); });
}

void ReportView::applyWidths()
{
    if (!model())
        return;
    const int captionRoom = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 8;
    // Column 0 is stretched, so its entry in widths_ is not used. The shorter of the two lists
    // sets the end, and surplus widths or columns are passed over.
    for (int i = 1; i < std::min<int>(static_cast<int>(widths_.size()), header()->count()); ++i) {
        // a column sized by its contents keeps that size
        if (header()->sectionResizeMode(i) != QHeaderView::Fixed)
            continue;
        const QString caption = model()->headerData(i, Qt::Horizontal).toString();
        // The caption's own width is the lower limit, so a long heading is not cut off in a column
        // designed narrower.
        setColumnWidth(i, std::max(designedPixels(this, widths_[i]), header()->fontMetrics().horizontalAdvance(caption) + captionRoom));
    }
}

QString ReportView::textAt(int row, int column) const
{
    return model() ? model()->index(row, column).data().toString() : QString();
}

int ReportView::selectedRow() const
{
    if (!selectionModel())
        return -1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void ReportView::selectRow(int row)
{
    // A row outside the list is ignored and the present selection stays.
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    const QModelIndex index = model()->index(row, 0);
    setCurrentIndex(index);
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void ReportView::focusIfPossible()
{
    if (isEnabled() && isVisible())
        setFocus();
}

void ReportView::keyPressEvent(QKeyEvent* event)
{
    // The listener must be connected directly: this local is read right after the emit, and a
    // queued slot would write to it when it no longer exists.
    bool swallow = false;
    emit keyPressed(event, &swallow);
    if (!swallow)
        QTreeView::keyPressEvent(event);
}

void ReportView::keyReleaseEvent(QKeyEvent* event)
{
    emit keyReleased(event);
    QTreeView::keyReleaseEvent(event);
}

void ReportView::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit mouseDoubleClicked(event);
    QTreeView::mouseDoubleClickEvent(event);
}

void KeyEdit::keyPressEvent(QKeyEvent* event)
{
    // Listeners hear of the key before the box handles it, so text() still holds the old content
    // at that moment.
    emit keyPressed(event);
    QLineEdit::keyPressEvent(event);
}

void KeyEdit::keyReleaseEvent(QKeyEvent* event)
{
    emit keyReleased(event);
    QLineEdit::keyReleaseEvent(event);
}

} // namespace quarlo
