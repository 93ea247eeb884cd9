/*
 * Lists the game's variables and lets one be found, chosen and given a new whole number. fill()
 * reads the document into the editor, shows the editor's rows through the model and then wakes the
 * boxes; reset() undoes this and is also the state the constructor ends in. Choosing a row leads
 * through rowSelected() to valueEdited(), and a write goes from typedValue() through the editor to
 * showRows(). The model reads the editor's own rows, so it has to be cleared before they are
 * dropped and told when they change.
 */
#include "VariablePage.h"

#include "Controls.h"
#include "MessageText.h"
#include "PageHost.h"
#include "SaveDocument.h"
#include "Settings.h"
#include "ValueCodec.h"
#include "VariableModel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quarlo {

namespace {

QString numberCaption(int row)
{
    return QString::fromStdString(switchNumberText(row));
}

} // namespace

VariablePage::VariablePage(PageHost& host, QWidget* parent) : QWidget(parent), host_(host)
{
    gotoEdit_ = makeControl<KeyEdit>(this, "VarGotoEdit", tr("Variable number to go to"));
    gotoEdit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Only a start value: fill() widens it when the last row's number has more than four digits.
    gotoEdit_->setMaxLength(4);
    fitDigits(gotoEdit_, 5);
    gotoEdit_->setToolTip(tr("A variable number; Up and Down step it"));
    gotoButton_ = makeControl<QPushButton>(this, "VarGoto", {}, tr("Go &to..."));
    findEdit_ = makeControl<KeyEdit>(this, "VarFindEdit", tr("Text to find in the variable names"));
    findEdit_->setToolTip(tr("Text to find in the variable names"));
    findButton_ = makeControl<QPushButton>(this, "VarFind", {}, tr("Fi&nd"));
    findNextButton_ = makeControl<QPushButton>(this, "VarNext", {}, tr("Ne&xt"));
    variableList_ = makeControl<ReportView>(this, "VariableList", tr("Variables"));
    model_ = new VariableModel(this);
    model_->setReadOnlyBrush(palette().brush(QPalette::Disabled, QPalette::Text));
    variableList_->setModel(model_);
    variableList_->setColumnWidths({250, 190, 86});
    valueLabel_ = makeControl<QLabel>(this, "VarValueLabel", {}, tr("&Value:"));
    valueEdit_ = makeControl<KeyEdit>(this, "VarValueEdit", tr("New value of the chosen variable"));
    valueEdit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fitDigits(valueEdit_, 12);
    // a sign and the digits of the largest number the game keeps
    valueEdit_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,10}")), valueEdit_));
    valueEdit_->setToolTip(tr("A whole number from -1073741824 to 1073741823"));
    valueLabel_->setBuddy(valueEdit_);
    setButton_ = makeControl<QPushButton>(this, "VarSet", {}, tr("&Set"));
    listEndLabel_ = makeControl<QLabel>(this, "VariableEnd", {});
    listEndLabel_->setTextFormat(Qt::PlainText);
    listEndLabel_->setWordWrap(true);

    auto* page = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(gotoEdit_);
    top->addWidget(gotoButton_);
    top->addWidget(findEdit_, 1);
    top->addWidget(findButton_);
    top->addWidget(findNextButton_);
    page->addLayout(top);
    page->addWidget(variableList_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(valueLabel_);
    bottom->addWidget(valueEdit_);
    bottom->addWidget(setButton_);
    bottom->addWidget(listEndLabel_, 1);
    page->addLayout(bottom);

    // The view gets a new selection model with setModel(), so this connection has to come after
    // it.
    connect(variableList_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { rowSelected(); });
    connect(valueEdit_, &QLineEdit::textChanged, this, [this] { valueEdited(); });
    connect(setButton_, &QPushButton::clicked, this, &VariablePage::setValue);
    // Enter goes by the button's state, so it does nothing where a click could do nothing.
    connect(valueEdit_, &KeyEdit::keyReleased, this, [this](QKeyEvent* e) {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && setButton_->isEnabled())
            setValue();
    });
    connect(gotoEdit_, &QLineEdit::textChanged, this, [this] { gotoEdited(); });
    connect(gotoButton_, &QPushButton::clicked, this, &VariablePage::goToRow);
    // The row count is asked at each key press, so stepping follows the latest fill.
    connect(gotoEdit_, &KeyEdit::keyPressed, this, [this](QKeyEvent* e) { stepGotoBox(gotoEdit_, e, rowCount()); });
    connect(gotoEdit_, &KeyEdit::keyReleased, this, [this](QKeyEvent* e) {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && gotoButton_->isEnabled())
            goToRow();
    });
    connect(findEdit_, &QLineEdit::textChanged, this, [this] { findEdited(); });
    connect(findEdit_, &KeyEdit::keyReleased, this, [this](QKeyEvent* e) {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && findButton_->isEnabled())
            findVariable(findButton_);
    });
    connect(findButton_, &QPushButton::clicked, this, [this] { findVariable(findButton_); });
    connect(findNextButton_, &QPushButton::clicked, this, [this] { findVariable(findNextButton_); });

    // the page from top to bottom, left to right
    QWidget* const tabOrder[] = {gotoEdit_, gotoButton_, findEdit_, findButton_, findNextButton_,
                                 variableList_, valueEdit_, setButton_};
    // Starts at 1 because each step links a widget to the one before it.
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    // Last, since it touches the model and nearly every control made above.
    reset();
}

// fill() and setValue() ask this again after the editor has worked on the document, so that
// neither goes on with one that is no longer loaded.
bool VariablePage::loaded() const
{
    return host_.document().loaded();
}

// The count the view was last told, not the editor's own: the two can differ after an edit until
// showRows() has run.
int VariablePage::rowCount() const
{
    return model_->rowCount();
}

// Leaves the texts of the go-to and find boxes alone; only the value box is emptied.
void VariablePage::reset()
{
    // the view lets go of the rows before the editor drops them
    model_->clear();
    editor_.reset();
    for (QWidget* w : std::initializer_list<QWidget*>{gotoEdit_, gotoButton_, findEdit_, findButton_, findNextButton_,
                                                      valueEdit_, setButton_})
        w->setEnabled(false);
    // Keeps clear() from calling valueEdited() halfway through; the Set button is already off.
    const QSignalBlocker blockValue(valueEdit_);
    valueEdit_->clear();
    listEndLabel_->clear();
    lastFoundRow_ = 0;
}

void VariablePage::fill()
{
    host_.hideSnapshotWindow();
    // Has to be read before reset(), which empties the list and with it the selection.
    const int selected = variableList_->selectedRow();
    const QString gotoText = gotoEdit_->text();
    const QString findText = findEdit_->text();
    reset();
    // a save without the pages' fields leaves the page empty, without a word
    if (!loaded() || !host_.document().hasPageFields())
        return;
    UiLock lock(host_);
    // The model has not been given the rows yet, so leaving here keeps the list empty and the
    // boxes disabled.
    if (!editor_.fill(host_.document()) || !loaded())
        return;
    // one reset of the model, however many rows: no item per row, no events let through
    model_->setReadOnlyBrush(palette().brush(QPalette::Disabled, QPalette::Text));
    model_->show(editor_, variableCaptions(editor_, host_.settings()));
    listEndLabel_->setText(messageText(editor_.endMessage()));
    host_.showStatus(tr("%1 variables in the list.").arg(formatNumber(rowCount())));
    // An empty list still gets its end message and status, but nothing to type into.
    if (rowCount() == 0)
        return;
    gotoEdit_->setEnabled(true);
    findEdit_->setEnabled(true);
    // As many digits as the last row's number needs, and at least four: 3000 rows end at 2999 and
    // keep 4, 12000 end at 11999 and get 5. Set before the text goes back, as the box cuts off
    // what is longer than its limit.
    gotoEdit_->setMaxLength(std::max<int>(4, static_cast<int>(QString::number(rowCount() - 1).size())));
    gotoEdit_->setText(gotoText.isEmpty() ? QStringLiteral("1") : gotoText);
    findEdit_->setText(findText);
    // the boxes may hold what they held before the refill, which changes no text: the buttons
    // follow them all the same
    gotoEdited();
    findEdited();
    // The old row if it still exists, otherwise row 1, or row 0 when it is the only one: min(1, 1
    // - 1) is 0.
    variableList_->selectRow(selected >= 0 && selected < rowCount() ? selected : std::min(1, rowCount() - 1));
    lock.release(); // before the focus: a locked page cannot take it
    variableList_->focusIfPossible();
}

void VariablePage::rowSelected()
{
    const int row = variableList_->selectedRow();
    const bool editable = row >= 0 && editor_.editable(static_cast<size_t>(row));
    {
        // Without the block valueEdited() would run while the box still has the enabled state of
        // the row chosen before; it is called once below instead.
        const QSignalBlocker block(valueEdit_);
        // An editable row that holds no whole number, such as nil, shows an empty box, which
        // typedValue() refuses until a number is typed.
        valueEdit_->setText(editable && editor_.rows()[static_cast<size_t>(row)].kind == VariableKind::Fixnum
                                ? QString::number(editor_.rows()[static_cast<size_t>(row)].value)
                                : QString());
    }
    valueEdit_->setEnabled(editable);
    // After setEnabled(), because the Set button depends on whether the box is enabled.
    valueEdited();
    if (row >= 0 && !editable)
        host_.showStatus(tr("Variable %1 holds a %2: it is shown, not written.")
                             .arg(numberCaption(row), model_->index(row, VariableModel::TypeColumn).data().toString()));
}

// The validator limits only the length and the characters: 9999999999 passes it and fits a
// qlonglong, so the range check is what turns it down. An empty box or a lone minus sign fails the
// conversion.
std::optional<int64_t> VariablePage::typedValue() const
{
    bool ok = false;
    const qlonglong value = valueEdit_->text().toLongLong(&ok);
    if (!ok || value < GameFixnumMin || value > GameFixnumMax)
        return std::nullopt;
    return value;
}

void VariablePage::valueEdited()
{
    setButton_->setEnabled(valueEdit_->isEnabled() && typedValue().has_value());
}

void VariablePage::setValue()
{
    const int row = variableList_->selectedRow();
    const std::optional<int64_t> value = typedValue();
    // Checked in full here because callers need not come through the Set button; the row is tested
    // before it is cast to an unsigned index.
    if (!loaded() || row < 0 || !value || !editor_.editable(static_cast<size_t>(row)))
        return;
    const bool written = editor_.setValue(host_.document(), static_cast<size_t>(row), *value);
    if (!loaded())
        return;
    // Runs even when nothing was written, since the editor may have walked the array again and
    // hold other rows.
    showRows();
    if (!written)
        return;
    host_.showStatus(tr("Variable %1 set to %2.").arg(numberCaption(row), formatNumber(*value)));
}

// The editor's rows after an edit: the same rows, or, when it had to walk the array again
// first, perhaps others.
void VariablePage::showRows()
{
    // Read first, because show() resets the model and the selection goes with it.
    const int selected = variableList_->selectedRow();
    // With an equal count the view only reads the rows again, and the captions from the last
    // show() stay. Another count needs new captions and a reset.
    if (static_cast<size_t>(model_->rowCount()) == editor_.count()) {
        model_->rowsChanged();
        return;
    }
    model_->show(editor_, variableCaptions(editor_, host_.settings()));
    // Stays on the same row or moves up to the last one: row 9 in a list cut to 5 rows becomes 4.
    variableList_->selectRow(std::min(selected, rowCount() - 1));
}

void VariablePage::gotoEdited()
{
    cleanGotoBox(gotoEdit_, gotoButton_, rowCount());
}

// A changed text starts the search over: Next stays off until findVariable() has a hit to go on
// from.
void VariablePage::findEdited()
{
    findNextButton_->setEnabled(false);
    lastFoundRow_ = 0;
    findButton_->setEnabled(rowCount() > 0 && !findEdit_->text().isEmpty());
}

void VariablePage::goToRow()
{
    // the number is the row: element k is variable k
    goToTypedRow(gotoEdit_, variableList_);
}

// The number goes through the box, so the box shows it and the jump takes the same way as a typed
// one. The range is checked first; with an empty list every number is refused.
bool VariablePage::showVariable(int64_t number)
{
    if (number < 0 || number >= rowCount())
        return false;
    gotoEdit_->setText(QString::number(number));
    goToRow();
    return true;
}

void VariablePage::findVariable(QObject* button)
{
    // Next goes on behind the last hit, from row 42 after a hit in row 41; Find starts at row 0.
    const int first = button == findNextButton_ ? lastFoundRow_ + 1 : 0;
    const QString text = findEdit_->text();
    // The search does not wrap: after a hit in the last row, first equals the row count and
    // nothing happens.
    if (text.isEmpty() || rowCount() == 0 || first >= rowCount())
        return;
    if (const int r = findRowWithText(variableList_, text, first); r >= 0) {
        lastFoundRow_ = r;
        variableList_->selectRow(r);
        findNextButton_->setEnabled(true);
    } else {
        // A miss leaves the selection where it was and ends the series, so only Find can start
        // again.
        findNextButton_->setEnabled(false);
        lastFoundRow_ = 0;
    }
    variableList_->focusIfPossible();
}

} // namespace quarlo
