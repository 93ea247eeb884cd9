/*
 * Shows the save as a tree in which a value can be found by path or text and simple values can be
 * overwritten. Nearly every action ends in a change of the current row, which runs rowChosen() to
 * fill the path and value boxes and set the buttons. A changed image makes the model read its rows
 * again, and since row refs do not outlive that, the open rows and the current row are remembered
 * as path texts and looked up afresh by restoreView(). Two flags steer this: restoring_ keeps the
 * page's own moves from being recorded as the user's, and writing_ puts off a reload during a
 * write.
 */
#include "ObjectsPage.h"

#include "Controls.h"
#include "MessageText.h"
#include "ObjectModel.h"
#include "PageHost.h"
#include "UiHost.h"
#include "Utility.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

namespace quarlo {

namespace {

bool isEnter(const QKeyEvent* e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// The kinds the value box writes; the others are shown, not written.
bool writable(const std::string& type)
{
    return type == "Fixnum" || type == "true" || type == "false" || type == "nil" || type == "Float" || type == "String";
}

} // namespace

ObjectsPage::ObjectsPage(PageHost& host, QWidget* parent) : QWidget(parent), host_(host)
{
    pathEdit_ = makeControl<KeyEdit>(this, "ObjPathEdit", tr("Path of the chosen value"));
    pathEdit_->setPlaceholderText(tr("A path, e.g. Game_Party.@gold"));
    pathEdit_->setToolTip(tr("The chosen value's path; type one and press Enter to go there"));
    gotoButton_ = makeControl<QPushButton>(this, "ObjGoto", {}, tr("Go &to"));
    copyButton_ = makeControl<QPushButton>(this, "ObjCopyPath", {}, tr("&Copy"));
    copyButton_->setToolTip(tr("Copies the chosen value's path"));
    findEdit_ = makeControl<KeyEdit>(this, "ObjFindEdit", tr("Text to find in names and values"));
    findEdit_->setToolTip(tr("Text to find in names and values"));
    findButton_ = makeControl<QPushButton>(this, "ObjFind", {}, tr("Fi&nd"));
    findNextButton_ = makeControl<QPushButton>(this, "ObjNext", {}, tr("Ne&xt"));
    view_ = makeControl<QTreeView>(this, "ObjectTree", tr("Every value of the save"));
    model_ = new ObjectModel(host_.document(), host_.settings(), this);
    view_->setModel(model_);
    view_->setUniformRowHeights(true); // a hash of 300,000 rows scrolls without measuring each
    view_->setAllColumnsShowFocus(true);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->header()->setStretchLastSection(false);
    view_->header()->setSectionResizeMode(ObjectModel::ValueColumn, QHeaderView::Stretch);
    fitColumns();
    refitOnFontChange(view_, [this] { fitColumns(); });
    valueLabel_ = makeControl<QLabel>(this, "ObjValueLabel", {}, tr("&Value:"));
    valueEdit_ = makeControl<KeyEdit>(this, "ObjValueEdit", tr("New value of the chosen row"));
    valueLabel_->setBuddy(valueEdit_);
    setButton_ = makeControl<QPushButton>(this, "ObjSet", {}, tr("&Set"));

    // the boxes share one column, the buttons the two beside it
    auto* page = new QGridLayout(this);
    page->addWidget(pathEdit_, 0, 0, 1, 2);
    page->addWidget(gotoButton_, 0, 2);
    page->addWidget(copyButton_, 0, 3);
    page->addWidget(findEdit_, 1, 0, 1, 2);
    page->addWidget(findButton_, 1, 2);
    page->addWidget(findNextButton_, 1, 3);
    page->addWidget(view_, 2, 0, 1, 4);
    page->addWidget(valueLabel_, 3, 0);
    page->addWidget(valueEdit_, 3, 1);
    page->addWidget(setButton_, 3, 2);
    page->setColumnStretch(1, 1);
    page->setRowStretch(2, 1);

    connect(gotoButton_, &QPushButton::clicked, this, &ObjectsPage::goToPath);
    // The same condition stands in fill(), since the text stays in the box while saves come and
    // go.
    connect(pathEdit_, &QLineEdit::textChanged, this, [this] { gotoButton_->setEnabled(loaded() && !pathEdit_->text().trimmed().isEmpty()); });
    connect(pathEdit_, &KeyEdit::keyReleased, this, [this](QKeyEvent* e) {
        // Enter obeys the button's state, so the key cannot start what the button would refuse.
        if (isEnter(e) && gotoButton_->isEnabled())
            goToPath();
    });
    connect(copyButton_, &QPushButton::clicked, this, [this] {
        if (const std::optional<ObjectRef> ref = chosen()) {
            const std::string path = pathText(*ref);
            if (path.empty()) {
                host_.showStatus(tr("No path leads to that value: a key on the way is no literal."));
                return;
            }
            QGuiApplication::clipboard()->setText(QString::fromStdString(path));
            host_.showStatus(tr("Copied %1.").arg(QString::fromStdString(path)));
        }
    });
    connect(findEdit_, &QLineEdit::textChanged, this, [this] {
        findButton_->setEnabled(loaded() && !findEdit_->text().isEmpty());
        // Next continues a search that has found something; a changed text has to be found once
        // before it is offered again.
        findNextButton_->setEnabled(false);
    });
    connect(findEdit_, &KeyEdit::keyReleased, this, [this](QKeyEvent* e) {
        if (isEnter(e) && findButton_->isEnabled())
            findText(false);
    });
    connect(findButton_, &QPushButton::clicked, this, [this] { findText(false); });
    connect(findNextButton_, &QPushButton::clicked, this, [this] { findText(true); });
    connect(view_, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (restoring_)
            return;
        // A row without a path cannot be found again after a reload, so it is not remembered. The
        // search through the list keeps a path from being entered twice.
        const std::string path = pathText(model_->refOf(index));
        if (!path.empty() && std::find(expandedPaths_.begin(), expandedPaths_.end(), path) == expandedPaths_.end())
            expandedPaths_.push_back(path);
    });
    connect(view_, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (restoring_)
            return;
        // Only this row's path goes; open rows beneath it stay in the list and are expanded again
        // by the next restore.
        std::erase(expandedPaths_, pathText(model_->refOf(index)));
    });
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Expanding and selecting rows during a restore can move the bar, and those moves must not
        // replace the position about to be put back.
        if (!restoring_)
            scrollValue_ = value;
    });
    // Has to follow setModel(), which gives the view the selection model connected here.
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { rowChosen(); });
    connect(view_, &QTreeView::doubleClicked, this, [this] {
        if (valueEdit_->isEnabled()) {
            valueEdit_->setFocus();
            valueEdit_->selectAll();
        }
    });
    connect(valueEdit_, &QLineEdit::textChanged, this, [this] { valueEdited(); });
    connect(valueEdit_, &KeyEdit::keyReleased, this, [this](QKeyEvent* e) {
        if (isEnter(e) && setButton_->isEnabled())
            setValue();
    });
    connect(setButton_, &QPushButton::clicked, this, &ObjectsPage::setValue);

    QWidget* const tabOrder[] = {pathEdit_, gotoButton_, copyButton_, findEdit_, findButton_, findNextButton_,
                                 view_, valueEdit_, setButton_};
    // setTabOrder() links one pair at a time, so each pair starts with the widget that ended the
    // one before.
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    // From here on the document may call this page, so the widgets and the model must exist by
    // now; the destructor ends the registration.
    host_.document().addListener(this);
    reset();
}

// Column widths designed for a 13 px font, in the view's font.
void ObjectsPage::fitColumns()
{
    view_->header()->resizeSection(ObjectModel::NameColumn, designedPixels(view_, 150));
    view_->header()->resizeSection(ObjectModel::TypeColumn, designedPixels(view_, 110));
    view_->header()->resizeSection(ObjectModel::ValueColumn, designedPixels(view_, 130));
    view_->header()->resizeSection(ObjectModel::GameNameColumn, designedPixels(view_, 90));
    view_->header()->resizeSection(ObjectModel::OffsetColumn, std::max(designedPixels(view_, 66), offsetWidth()));
    // the fixed columns and some of the values side by side, without scrolling
    const QHeaderView* header = view_->header();
    int fixed = 0;
    for (int c = 0; c < header->count(); ++c) {
        // The value column is left out because it stretches: its present width says nothing about
        // what it needs. Its share is valueRoom, the larger of its heading with a margin and a
        // designed width.
        if (c != ObjectModel::ValueColumn && !header->isSectionHidden(c))
            fixed += header->sectionSize(c);
    }
    const QString value = model_->headerData(ObjectModel::ValueColumn, Qt::Horizontal).toString();
    const int valueRoom = std::max(header->fontMetrics().horizontalAdvance(value) + 24, designedPixels(view_, 90));
    view_->setMinimumWidth(fixed + valueRoom + 2 * view_->frameWidth() +
                           view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_));
}

// Room for the largest offset of the open save, in hexadecimal digits like any other.
int ObjectsPage::offsetWidth() const
{
    const int32_t size = loaded() ? host_.document().image().size() : 0;
    // The last offset is one less than the size: 65536 bytes end at ffff, which is four digits.
    // With no save the size is 0, the max() keeps the offset from turning negative, and one digit
    // is left.
    const int digits = std::max(1, static_cast<int>(QString::number(std::max(size - 1, 0), 16).size()));
    return view_->fontMetrics().horizontalAdvance(QStringLiteral("0x") + QString(digits, u'D')) + designedPixels(view_, 14);
}

ObjectsPage::~ObjectsPage()
{
    // The document must still exist at this point, so the host has to outlive the page.
    host_.document().removeListener(this);
}

bool ObjectsPage::loaded() const
{
    return host_.document().loaded();
}

// Puts the page in its state without a save and forgets the open rows, the current row and the
// scroll position. The texts in the path and find boxes are kept.
void ObjectsPage::reset()
{
    model_->reload();
    expandedPaths_.clear();
    currentPath_.clear();
    scrollValue_ = 0;
    needsRestore_ = false;
    // Zero makes the next fill() read the rows again for any document whose revision is not zero.
    shownRevision_ = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{gotoButton_, copyButton_, findButton_, findNextButton_, valueEdit_, setButton_})
        w->setEnabled(false);
    pathEdit_->setEnabled(false);
    findEdit_->setEnabled(false);
    // The box is disabled by now, so the valueEdited() that clearing may trigger leaves the Set
    // button off.
    valueEdit_->clear();
    chosenType_.clear();
}

void ObjectsPage::fill()
{
    host_.hideSnapshotWindow();
    if (!loaded()) {
        reset();
        return;
    }
    // a larger save's offsets are longer: never cut, whatever width the user chose
    if (view_->header()->sectionSize(ObjectModel::OffsetColumn) < offsetWidth())
        view_->header()->resizeSection(ObjectModel::OffsetColumn, offsetWidth());
    pathEdit_->setEnabled(true);
    findEdit_->setEnabled(true);
    findButton_->setEnabled(!findEdit_->text().isEmpty());
    gotoButton_->setEnabled(!pathEdit_->text().trimmed().isEmpty());
    // A change that came while the page was hidden has already been read by reload(), with the
    // revision noted; then only the view is left to restore. A revision that differs means the
    // rows themselves are out of date.
    if (shownRevision_ != host_.document().revision())
        reload();
    else if (needsRestore_)
        restoreView();
    // Stands after the restore, whose rowChosen() may have shown a message about a row that cannot
    // be written; this one replaces it.
    host_.showStatus(tr("%1 dumps in the save.").arg(formatNumber(static_cast<int64_t>(model_->tree().dumpCount()))));
    view_->setFocus();
}

void ObjectsPage::imageChanged()
{
    // the write in progress still reads the old rows: read them again once it is done
    if (writing_) {
        // setValue() looks at this once the write has ended, so several changes during one write
        // cost a single reload.
        changedWhileWriting_ = true;
        return;
    }
    reload();
}

void ObjectsPage::reload()
{
    model_->reload();
    // Noted even while the page is hidden, so that fill() does not read the same image twice.
    shownRevision_ = host_.document().revision();
    // the rows of a hidden page are read again when it is shown
    needsRestore_ = true;
    if (isVisible())
        restoreView();
}

// Finds each remembered path in the new rows. A path that leads nowhere is passed over but stays
// in the list, so its row opens again if a later image has it.
void ObjectsPage::restoreView()
{
    needsRestore_ = false;
    restoring_ = true;
    ObjectTree& tree = model_->tree();
    for (const std::string& text : expandedPaths_) {
        const Result<SavePath> path = parseSavePath(text);
        if (!path)
            continue;
        if (const Result<ObjectRef> ref = tree.find(*path))
            view_->expand(model_->indexOf(*ref));
    }
    if (!currentPath_.empty()) {
        const Result<SavePath> path = parseSavePath(currentPath_);
        if (path) {
            if (const Result<ObjectRef> ref = tree.find(*path))
                view_->setCurrentIndex(model_->indexOf(*ref));
        }
    }
    // Goes last because expanding and selecting change the bar's range and position; set earlier,
    // the value could be cut to a shorter tree.
    view_->verticalScrollBar()->setValue(scrollValue_);
    restoring_ = false;
    // Called by hand with restoring_ off again, so the boxes show the value as it now is. If no
    // row is current, it returns before touching currentPath_, and the remembered path survives
    // for the next restore.
    rowChosen();
}

std::optional<ObjectRef> ObjectsPage::chosen() const
{
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid() || !loaded())
        return std::nullopt;
    return model_->refOf(current);
}

// An empty result means that no path can be written for the value. Callers test for that and fall
// back on the row's name or leave the row out.
std::string ObjectsPage::pathText(ObjectRef ref)
{
    const std::optional<SavePath> path = model_->tree().pathOf(ref);
    return path ? savePathText(*path) : std::string();
}

void ObjectsPage::choose(ObjectRef ref)
{
    const QModelIndex index = model_->indexOf(ref);
    // When this changes the current row, rowChosen() runs before the call returns, so any status
    // it shows is already up.
    view_->setCurrentIndex(index);
    // Opens collapsed parents too, and the expanded signal then adds their paths to
    // expandedPaths_.
    view_->scrollTo(index);
}

void ObjectsPage::rowChosen()
{
    const std::optional<ObjectRef> ref = chosen();
    // With no type set, typedValue() yields nothing, so the Set button stays off unless the row
    // proves writable below.
    chosenType_.clear();
    {
        // Without the block, each change of text would run valueEdited() on a half-updated page;
        // it is called once at the end instead.
        const QSignalBlocker block(valueEdit_);
        valueEdit_->clear();
    }
    copyButton_->setEnabled(ref.has_value());
    if (!ref) {
        valueEdit_->setEnabled(false);
        valueEdited();
        return;
    }
    ObjectTree& tree = model_->tree();
    const ValueDescription d = tree.describe(*ref);
    const std::string path = pathText(*ref);
    if (!restoring_)
        currentPath_ = path;
    {
        const QSignalBlocker block(pathEdit_);
        pathEdit_->setText(QString::fromStdString(path));
    }
    // The box's own signal was blocked, so its button has to be set here.
    gotoButton_->setEnabled(!path.empty());
    // A String that is not UTF-8 is shown as "\xff" and the like. Typed text is taken literally,
    // so setting it would store those four characters in place of the one byte.
    const bool editable = writable(d.type) && d.utf8;
    valueEdit_->setEnabled(editable);
    if (editable) {
        chosenType_ = d.type;
        const QSignalBlocker block(valueEdit_);
        valueEdit_->setText(ObjectModel::valueText(d));
    } else if (!restoring_) {
        const QString what = d.type == "link" ? tr("a link to %1").arg(QString::fromStdString(d.text))
                             : d.type == "String" ? tr("text that is not UTF-8")
                                                  : tr("a %1").arg(QString::fromStdString(d.type));
        host_.showStatus(tr("%1 holds %2: it is shown, not written.")
                             .arg(QString::fromStdString(tree.nameOf(*ref)), what));
    }
    valueEdited();
}

// Reads the box by the type of the chosen row; nothing means the text does not fit it, and the Set
// button goes off. A String takes any text as it stands, even an empty one or "12".
std::optional<PathLiteral> ObjectsPage::typedValue() const
{
    if (chosenType_.empty())
        return std::nullopt;
    const QString text = valueEdit_->text();
    if (chosenType_ == "String") {
        PathLiteral l;
        l.kind = PathLiteral::Kind::String;
        l.text = text.toStdString();
        return l;
    }
    Result<PathLiteral> value = parseValue(text.toStdString());
    if (!value)
        return std::nullopt;
    if (chosenType_ == "Float") {
        // a whole number typed for a float is that float
        if (value->kind == PathLiteral::Kind::Integer) {
            // "3" typed for a Float becomes 3.0, whereas "1.5" typed for a Fixnum is refused
            // below.
            value->real = static_cast<double>(value->integer);
            value->kind = PathLiteral::Kind::Float;
        }
        return value->kind == PathLiteral::Kind::Float ? std::optional<PathLiteral>(*value) : std::nullopt;
    }
    const bool simple = value->kind == PathLiteral::Kind::Integer || value->kind == PathLiteral::Kind::True ||
                        value->kind == PathLiteral::Kind::False || value->kind == PathLiteral::Kind::Nil;
    // Integers, true, false and nil may replace one another, so a nil can become 5 and a Fixnum
    // can become nil.
    return simple ? std::optional<PathLiteral>(*value) : std::nullopt;
}

void ObjectsPage::valueEdited()
{
    setButton_->setEnabled(valueEdit_->isEnabled() && typedValue().has_value());
}

void ObjectsPage::setValue()
{
    const std::optional<ObjectRef> ref = chosen();
    const std::optional<PathLiteral> value = typedValue();
    if (!ref || !value)
        return;
    ObjectTree& tree = model_->tree();
    const std::optional<PathTarget> walked = tree.writeTarget(*ref);
    if (!walked)
        return;
    // The name and the links are gathered while the ref is still good: a reload after the write
    // gives the rows new refs.
    const std::string path = pathText(*ref);
    const std::string name = path.empty() ? tree.nameOf(*ref) : path;
    // what else shows the same object, said before the write changes the rows
    QStringList elsewhere;
    for (const ObjectRef link : tree.linksTo(*ref)) {
        const std::string at = pathText(link);
        elsewhere << QString::fromStdString(at.empty() ? tree.nameOf(link) : at);
    }
    Status written;
    {
        // While this is set, imageChanged() only notes the change. A reload in the middle would
        // empty the tree from which the write's target was taken.
        writing_ = true;
        changedWhileWriting_ = false;
        const SaveDocument::EditGroup group(host_.document(), "Set Value");
        written = writeValueAt(host_.document(), *walked, *value);
        writing_ = false;
    }
    // Comes before the error check, because a write that failed may still have changed the image
    // and the rows must match it.
    if (changedWhileWriting_)
        reload();
    if (!written) {
        host_.ui().showError(host_.window(), messageText(written.error()));
        return;
    }
    QString status = tr("%1 set to %2.").arg(QString::fromStdString(name),
                                                         value->kind == PathLiteral::Kind::String
                                                             ? valueEdit_->text()
                                                             : QString::fromStdString(literalText(*value)));
    if (!elsewhere.isEmpty())
        status += tr(" The same object is also seen at %1.").arg(elsewhere.join(QStringLiteral(", ")));
    host_.showStatus(status);
}

void ObjectsPage::goToPath()
{
    if (!loaded())
        return;
    const std::string text = pathEdit_->text().trimmed().toStdString();
    const Result<SavePath> path = parseSavePath(text);
    if (!path) {
        host_.showStatus(messageText(path.error()).trimmed());
        return;
    }
    const Result<ObjectRef> ref = model_->tree().find(*path);
    if (!ref) {
        host_.showStatus(messageText(ref.error()).trimmed());
        return;
    }
    // an earlier step's failure no longer holds
    host_.showStatus(QString());
    choose(*ref);
    view_->setFocus();
}

// Goes to the value or, if it is missing, to the nearest ancestor that exists. True means the
// exact value was reached; false can mean an ancestor is now chosen, or that nothing changed
// because there is no save, the path does not parse or no part of it was found.
bool ObjectsPage::showPath(const QString& path)
{
    Result<SavePath> parsed = parseSavePath(path.trimmed().toStdString());
    if (!loaded() || !parsed)
        return false;
    bool exact = true;
    Result<ObjectRef> ref = model_->tree().find(*parsed);
    // Each round drops the last step, so the loop ends at the latest when none is left.
    while (!ref && !parsed->steps.empty()) {
        parsed->steps.pop_back();
        ref = model_->tree().find(*parsed);
        exact = false;
    }
    if (!ref)
        return false;
    // rowChosen() fills this box only when the current row changes; if the row found is already
    // current, the text has to come from here.
    pathEdit_->setText(QString::fromStdString(savePathText(*parsed)));
    choose(*ref);
    view_->setFocus();
    return exact;
}

void ObjectsPage::findText(bool next)
{
    const QString text = findEdit_->text();
    if (!loaded() || text.isEmpty())
        return;
    // Taken before choose() moves the current row, since the check for wrapping below compares the
    // hit with this starting point.
    const std::optional<ObjectRef> from = next ? chosen() : std::nullopt;
    // every value of a large save may be looked at: that takes a moment
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const std::optional<ObjectRef> found = model_->tree().findText(text.toStdString(), from);
    QGuiApplication::restoreOverrideCursor();
    if (!found) {
        findNextButton_->setEnabled(false);
        host_.showStatus(tr("\"%1\" is not in the save.").arg(text));
        return;
    }
    choose(*found);
    // Set only after a hit; a search that fails switches it off above.
    findNextButton_->setEnabled(true);
    // rows are numbered as they are read, so where a row lies is told by its offset
    ObjectTree& tree = model_->tree();
    // A hit in an earlier dump, or at the same or a lower offset in the same dump, means the
    // search went round. Equal offsets count, so a text that occurs once is reported as found from
    // the start again.
    const bool wrapped = from && (found->dump < from->dump || (found->dump == from->dump && tree.offsetOf(*found) <= tree.offsetOf(*from)));
    host_.showStatus(wrapped ? tr("Found from the start again.") : QString());
    view_->setFocus();
}

} // namespace quarlo
