#include "VariablePage.h"

#include "AnchorLayout.h"
#include "Controls.h"
#include "MessageText.h"
#include "PageHost.h"
#include "SaveDocument.h"
#include "Settings.h"
#include "ValueCodec.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

namespace quarlo {

namespace {

QString numberCaption(int row)
{
    return QString::fromStdString(switchNumberText(row));
}

} // namespace

VariablePage::VariablePage(PageHost& host, QWidget* parent) : QWidget(parent), host_(host)
{
    gotoEdit_ = placeControl<KeyEdit>(this, "VarGotoEdit", 12, 12, 50, 24);
    gotoEdit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gotoEdit_->setMaxLength(4);
    gotoEdit_->setToolTip(QStringLiteral("A variable number; Up and Down step it"));
    gotoButton_ = placeControl<QPushButton>(this, "VarGoto", 68, 12, 70, 25, QStringLiteral("Go &to..."));
    findEdit_ = placeControl<KeyEdit>(this, "VarFindEdit", 144, 12, 246, 24);
    findEdit_->setToolTip(QStringLiteral("Text to find in the variable names"));
    findButton_ = placeControl<QPushButton>(this, "VarFind", 396, 12, 70, 25, QStringLiteral("Fi&nd"));
    findNextButton_ = placeControl<QPushButton>(this, "VarNext", 472, 12, 70, 25, QStringLiteral("Ne&xt"));
    variableList_ = placeControl<ReportList>(this, "VariableList", 12, 46, 530, 246);
    variableList_->setColumns({QStringLiteral("Variable"), QStringLiteral("Value"), QStringLiteral("Type")},
                              {250, 190, 86}, true);
    valueLabel_ = placeControl<QLabel>(this, "VarValueLabel", 12, 300, 44, 24, QStringLiteral("&Value:"));
    valueEdit_ = placeControl<KeyEdit>(this, "VarValueEdit", 58, 300, 110, 24);
    valueEdit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // a sign and the digits of the largest number the game keeps
    valueEdit_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,10}")), valueEdit_));
    valueEdit_->setToolTip(QStringLiteral("A whole number from -1073741824 to 1073741823"));
    valueLabel_->setBuddy(valueEdit_);
    setButton_ = placeControl<QPushButton>(this, "VarSet", 174, 299, 70, 25, QStringLiteral("&Set"));
    listEndLabel_ = placeControl<QLabel>(this, "VariableEnd", 252, 300, 290, 24);
    listEndLabel_->setTextFormat(Qt::PlainText);

    auto* layout = new AnchorLayout(this, PageDesignedSize);
    layout->anchor(findEdit_, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge);
    layout->anchor(findButton_, Qt::RightEdge | Qt::TopEdge);
    layout->anchor(findNextButton_, Qt::RightEdge | Qt::TopEdge);
    layout->anchor(variableList_, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
    for (QWidget* w : std::initializer_list<QWidget*>{valueLabel_, valueEdit_, setButton_})
        layout->anchor(w, Qt::LeftEdge | Qt::BottomEdge);
    layout->anchor(listEndLabel_, Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge);

    connect(variableList_, &QTreeWidget::itemSelectionChanged, this, [this] { rowSelected(); });
    connect(valueEdit_, &QLineEdit::textChanged, this, [this] { valueEdited(); });
    connect(setButton_, &QPushButton::clicked, this, &VariablePage::setValue);
    connect(valueEdit_, &KeyEdit::keyReleased, this, [this](QKeyEvent* e) {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && setButton_->isEnabled())
            setValue();
    });
    connect(gotoEdit_, &QLineEdit::textChanged, this, [this] { gotoEdited(); });
    connect(gotoButton_, &QPushButton::clicked, this, &VariablePage::goToRow);
    connect(gotoEdit_, &KeyEdit::keyPressed, this, [this](QKeyEvent* e) { stepGotoBox(gotoEdit_, e, rowCount()); });
    connect(gotoEdit_, &KeyEdit::keyReleased, this, [this](QKeyEvent* e) {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && gotoButton_->isEnabled())
            goToRow();
    });
    connect(findEdit_, &QLineEdit::textChanged, this, [this] {
        findNextButton_->setEnabled(false);
        lastFoundRow_ = 0;
        findButton_->setEnabled(rowCount() > 0 && !findEdit_->text().isEmpty());
    });
    connect(findEdit_, &KeyEdit::keyReleased, this, [this](QKeyEvent* e) {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && findButton_->isEnabled())
            findVariable(findButton_);
    });
    connect(findButton_, &QPushButton::clicked, this, [this] { findVariable(findButton_); });
    connect(findNextButton_, &QPushButton::clicked, this, [this] { findVariable(findNextButton_); });

    // the page from top to bottom, left to right
    QWidget* const tabOrder[] = {gotoEdit_, gotoButton_, findEdit_, findButton_, findNextButton_,
                                 variableList_, valueEdit_, setButton_};
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    reset();
}

bool VariablePage::loaded() const
{
    return host_.document().loaded();
}

int VariablePage::rowCount() const
{
    return variableList_->topLevelItemCount();
}

void VariablePage::reset()
{
    variableList_->clear();
    editor_.reset();
    for (QWidget* w : std::initializer_list<QWidget*>{gotoEdit_, gotoButton_, findEdit_, findButton_, findNextButton_,
                                                      valueEdit_, setButton_})
        w->setEnabled(false);
    const QSignalBlocker blockValue(valueEdit_);
    valueEdit_->clear();
    listEndLabel_->clear();
    lastFoundRow_ = 0;
}

void VariablePage::fill()
{
    host_.hideSnapshotWindow();
    const int selected = variableList_->selectedRow();
    const QString gotoText = gotoEdit_->text();
    const QString findText = findEdit_->text();
    reset();
    // a save without the pages' fields leaves the page empty, without a word
    if (!loaded() || !host_.document().hasPageFields())
        return;
    UiLock lock(host_);
    if (!editor_.fill(host_.document()) || !loaded())
        return;
    const std::vector<std::string> captions = variableCaptions(editor_, host_.settings());
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(captions.size()));
    const QBrush readOnly = palette().brush(QPalette::Disabled, QPalette::Text);
    for (size_t r = 0; r < captions.size(); ++r) {
        const VariableRow& row = editor_.rows()[r];
        auto* item = new QTreeWidgetItem({displayName(captions[r]), displayName(variableValueText(row)),
                                          QString::fromLatin1(variableTypeName(row).data(),
                                                              static_cast<qsizetype>(variableTypeName(row).size()))});
        item->setData(0, RowRole, static_cast<int>(r));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        if (!editor_.editable(r)) {
            for (int c = 0; c < 3; ++c)
                item->setForeground(c, readOnly);
        }
        items.append(item);
        host_.pumpEvents();
        if (!loaded()) {
            qDeleteAll(items);
            return;
        }
    }
    variableList_->addTopLevelItems(items);
    listEndLabel_->setText(messageText(editor_.endMessage()));
    host_.showStatus(QStringLiteral("%1 variables in the list.").arg(formatNumber(rowCount())));
    if (rowCount() == 0)
        return;
    gotoEdit_->setEnabled(true);
    findEdit_->setEnabled(true);
    gotoEdit_->setMaxLength(std::max<int>(4, static_cast<int>(QString::number(rowCount() - 1).size())));
    gotoEdit_->setText(gotoText.isEmpty() ? QStringLiteral("1") : gotoText);
    findEdit_->setText(findText);
    variableList_->selectRow(selected >= 0 && selected < rowCount() ? selected : std::min(1, rowCount() - 1));
    lock.release(); // before the focus: a locked page cannot take it
    variableList_->focusIfPossible();
}

void VariablePage::rowSelected()
{
    const int row = variableList_->selectedRow();
    const bool editable = row >= 0 && editor_.editable(static_cast<size_t>(row));
    {
        const QSignalBlocker block(valueEdit_);
        valueEdit_->setText(editable && editor_.rows()[static_cast<size_t>(row)].kind == VariableKind::Fixnum
                                ? QString::number(editor_.rows()[static_cast<size_t>(row)].value)
                                : QString());
    }
    valueEdit_->setEnabled(editable);
    valueEdited();
    if (row >= 0 && !editable)
        host_.showStatus(QStringLiteral("Variable %1 holds a %2: it is shown, not written.")
                             .arg(numberCaption(row), variableList_->topLevelItem(row)->text(2)));
}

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
    if (!loaded() || row < 0 || !value || !editor_.editable(static_cast<size_t>(row)))
        return;
    if (!editor_.setValue(host_.document(), static_cast<size_t>(row), *value) || !loaded())
        return;
    showRow(row);
    host_.showStatus(QStringLiteral("Variable %1 set to %2.").arg(numberCaption(row), formatNumber(*value)));
}

void VariablePage::showRow(int row)
{
    const VariableRow& variable = editor_.rows()[static_cast<size_t>(row)];
    QTreeWidgetItem* item = variableList_->topLevelItem(row);
    item->setText(1, displayName(variableValueText(variable)));
    const std::string_view type = variableTypeName(variable);
    item->setText(2, QString::fromLatin1(type.data(), static_cast<qsizetype>(type.size())));
}

void VariablePage::gotoEdited()
{
    cleanGotoBox(gotoEdit_, gotoButton_, rowCount());
}

void VariablePage::goToRow()
{
    // the number is the row: element k is variable k
    goToTypedRow(gotoEdit_, variableList_);
}

void VariablePage::findVariable(QObject* button)
{
    const int first = button == findNextButton_ ? lastFoundRow_ + 1 : 0;
    const QString text = findEdit_->text();
    if (text.isEmpty() || rowCount() == 0 || first >= rowCount())
        return;
    if (const int r = findRowWithText(variableList_, text, first); r >= 0) {
        lastFoundRow_ = r;
        variableList_->selectRow(r);
        findNextButton_->setEnabled(true);
    } else {
        findNextButton_->setEnabled(false);
        lastFoundRow_ = 0;
    }
    variableList_->focusIfPossible();
}

} // namespace quarlo
