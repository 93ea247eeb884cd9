#include "SwitchPage.h"

#include "Controls.h"
#include "NumericInput.h"
#include "PageHost.h"
#include "SaveDocument.h"
#include "Settings.h"
#include "TSnapF.h"
#include "UiHost.h"

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>

namespace quarlo {

SwitchPage::SwitchPage(PageHost& host, QWidget* parent) : QWidget(parent), host_(host)
{
    GotoEdit = Place<KeyEdit>(this, "GotoEdit", 12, 12, 42, 24);
    GotoEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    GotoEdit->setMaxLength(4);
    SwGoto = Place<QPushButton>(this, "SwGoto", 60, 12, 70, 25, QStringLiteral("Go to..."));
    SwSnap = Place<QPushButton>(this, "SwSnap", 136, 12, 26, 25, QStringLiteral("S"));
    FindEdit = Place<KeyEdit>(this, "FindEdit", 168, 12, 221, 24);
    SwFind = Place<QPushButton>(this, "SwFind", 396, 12, 70, 25, QStringLiteral("Find"));
    SwNext = Place<QPushButton>(this, "SwNext", 472, 12, 70, 25, QStringLiteral("Next"));
    SwitchList = Place<ReportList>(this, "SwitchList", 12, 46, 530, 278);
    SwitchList->setColumns({QString()}, {494}, false);
    SwitchList->setIconSize(QSize(16, 16));
    SwitchList->setContextMenuPolicy(Qt::CustomContextMenu);
    // shown under a shortened list when the array holds more than the list can show
    SwitchEnd = Place<QLabel>(this, "SwitchEnd", 12, 46 + ShortListHeight + 4, 530, 16);
    SwitchEnd->hide();

    connect(GotoEdit, &QLineEdit::textChanged, this, [this] { GotoEditChange(); });
    connect(FindEdit, &QLineEdit::textChanged, this, [this] { FindEditChange(); });
    connect(SwGoto, &QPushButton::clicked, this, &SwitchPage::SwGotoClick);
    connect(SwFind, &QPushButton::clicked, this, [this] { FindSwitch(SwFind); });
    connect(SwNext, &QPushButton::clicked, this, [this] { FindSwitch(SwNext); });
    connect(SwSnap, &QPushButton::clicked, this, &SwitchPage::SwSnapClick);
    connect(GotoEdit, &KeyEdit::keyPressed, this, [this](QKeyEvent* e) {
        if ((e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) && RowCount() > 0) {
            const std::string next = StepGotoText(GotoEdit->text().toStdString(), e->key() == Qt::Key_Up ? +1 : -1,
                                                  static_cast<size_t>(RowCount()));
            GotoEdit->selectAll();
            GotoEdit->insert(QString::fromStdString(next));
        }
    });
    connect(GotoEdit, &KeyEdit::keyReleased, this, [this](QKeyEvent* e) {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && SwGoto->isEnabled())
            SwGotoClick();
    });
    connect(FindEdit, &KeyEdit::keyReleased, this, [this](QKeyEvent* e) {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && SwFind->isEnabled())
            FindSwitch(SwFind);
    });
    // Space cycles once per press. A held key repeats: Qt flags the repeats, and an X server may
    // send release/press pairs that share one timestamp.
    connect(SwitchList, &ReportList::keyPressed, this, [this](QKeyEvent* e, bool*) {
        if (e->key() != Qt::Key_Space)
            return;
        const bool repeat = e->isAutoRepeat() || (e->timestamp() != 0 && e->timestamp() == spaceReleasedAt_);
        if (!repeat && SwitchList->selectedRow() >= 0)
            CycleRow(SwitchList->selectedRow());
    });
    connect(SwitchList, &ReportList::keyReleased, this, [this](QKeyEvent* e) {
        if (e->key() == Qt::Key_Space)
            spaceReleasedAt_ = e->timestamp();
    });
    connect(SwitchList, &ReportList::mouseDoubleClicked, this, [this](QMouseEvent* e) {
        if (e->button() != Qt::LeftButton)
            return;
        if (QTreeWidgetItem* item = SwitchList->itemAt(e->position().toPoint()))
            CycleRow(SwitchList->indexOfTopLevelItem(item));
    });
    // the page from top to bottom, left to right
    QWidget* const tabOrder[] = {GotoEdit, SwGoto, SwSnap, FindEdit, SwFind, SwNext, SwitchList};
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

void SwitchPage::Attach(const SwitchPageMenus& menus)
{
    menus_ = menus;
    connect(SwitchList, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // no menu where no row lies under the pointer
        if (SwitchList->itemAt(pos) && menus_.switchMenu)
            menus_.switchMenu->popup(SwitchList->viewport()->mapToGlobal(pos));
    });
    const std::pair<QAction*, SwitchValue> values[] = {
        {menus_.none, SwitchValue::None}, {menus_.falseItem, SwitchValue::False}, {menus_.trueItem, SwitchValue::True}};
    for (auto [action, value] : values) {
        connect(action, &QAction::triggered, this, [this, value] {
            if (SwitchList->selectedRow() >= 0)
                SetSwitchValue(SwitchList->selectedRow(), value);
        });
    }
    for (QAction* item : {menus_.create, menus_.remove, menus_.search})
        connect(item, &QAction::triggered, this, [this, item] { SnapMenuClick(item); });
}

void SwitchPage::SetSnapWindow(TSnapF* window)
{
    snapWindow_ = window;
    connect(snapWindow_->ChangeList, &QTreeWidget::itemSelectionChanged, this, [this] { ChangeListSelectItem(); });
    snapWindow_->keepShown = [this] { return isVisible() && SwCount() > 0; };
}

bool SwitchPage::Loaded() const
{
    return host_.document().Loaded();
}

int SwitchPage::RowCount() const
{
    return SwitchList->topLevelItemCount();
}

void SwitchPage::ShowListEnd(const QString& text)
{
    SwitchEnd->setText(text);
    SwitchEnd->setVisible(!text.isEmpty());
    SwitchList->resize(SwitchList->width(), text.isEmpty() ? FullListHeight : ShortListHeight);
}

void SwitchPage::ResetPage()
{
    SwitchList->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{SwGoto, SwFind, SwNext, GotoEdit, FindEdit, SwSnap})
        w->setEnabled(false);
    {
        const QSignalBlocker blockGoto(GotoEdit);
        const QSignalBlocker blockFind(FindEdit);
        GotoEdit->clear();
        FindEdit->clear();
    }
    editor_.Reset();
    ShowListEnd({});
    LastFoundRow = 0;
}

void SwitchPage::Remember(SwitchPageMemo& memo) const
{
    memo.GotoText = GotoEdit->text();
    memo.FindText = FindEdit->text();
    memo.Pending = true;
    if (const int row = SwitchList->selectedRow(); row >= 0)
        memo.SelectedIndex = row;
}

void SwitchPage::FillSwitchPage()
{
    host_.HideSnapshotWindow();
    if (!Loaded())
        return;
    for (QWidget* w : std::initializer_list<QWidget*>{SwGoto, SwFind, SwNext, GotoEdit, FindEdit})
        w->setEnabled(false);
    UiLock lock(host_);

    // after a reopen the memo already holds what the page showed; otherwise take it now
    SwitchPageMemo& memo = host_.memo();
    if (!memo.Pending)
        Remember(memo);
    memo.Pending = false;
    {
        const QSignalBlocker blockGoto(GotoEdit);
        const QSignalBlocker blockFind(FindEdit);
        GotoEdit->clear();
        FindEdit->clear();
    }
    SwitchList->clear();
    ShowListEnd({});

    if (!editor_.Fill(host_.document()) || !Loaded())
        return;
    const std::vector<std::string> captions = SwitchCaptions(editor_, host_.settings());
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(captions.size()));
    for (size_t r = 0; r < captions.size(); ++r) {
        auto* item = new QTreeWidgetItem({DisplayName(captions[r])});
        item->setIcon(0, menus_.pictures[static_cast<size_t>(editor_.Values()[r])]);
        items.append(item);
        host_.PumpEvents();
        if (!Loaded()) {
            qDeleteAll(items);
            return;
        }
    }
    SwitchList->addTopLevelItems(items);
    ShowListEnd(QString::fromStdString(SwitchListEndText(editor_)));
    if (RowCount() == 0)
        return;

    GotoEdit->setEnabled(true);
    FindEdit->setEnabled(true);
    SwSnap->setEnabled(true);
    if (menus_.remove) {
        menus_.remove->setEnabled(SwCount() > 0);
        menus_.search->setEnabled(SwCount() > 0);
    }
    // room for the last row's number, however many switches there are
    GotoEdit->setMaxLength(std::max<int>(4, static_cast<int>(QString::number(RowCount() - 1).size())));
    // with nothing remembered, the game's first switch
    GotoEdit->setText(memo.GotoText.isEmpty() ? QStringLiteral("1") : memo.GotoText);
    GotoEditChange();
    FindEdit->setText(memo.FindText);
    FindEditChange();
    if (memo.SelectedIndex < 0 || memo.SelectedIndex >= RowCount())
        memo.SelectedIndex = 0;
    SwitchList->selectRow(memo.SelectedIndex);

    lock.release(); // before the focus: a locked page cannot take it
    SwitchList->focusIfPossible();
}

void SwitchPage::GotoEditChange()
{
    const QString text = GotoEdit->text();
    if (RowCount() == 0) {
        SwGoto->setEnabled(false);
        return;
    }
    // a cleared box stays empty, so that what is typed next replaces it
    QString clean;
    if (!text.isEmpty()) {
        clean = QString::fromStdString(NumericEditFilter(text.toStdString(), false));
        clean = QString::fromStdString(GotoText(clean.toStdString(), static_cast<size_t>(RowCount())));
    }
    SwGoto->setEnabled(!clean.isEmpty());
    if (clean != text) {
        const QSignalBlocker block(GotoEdit);
        GotoEdit->setText(clean);
    }
}

void SwitchPage::FindEditChange()
{
    if (RowCount() > 0) {
        SwNext->setEnabled(false);
        LastFoundRow = 0;
        SwFind->setEnabled(!FindEdit->text().isEmpty());
    } else {
        SwFind->setEnabled(false);
    }
}

void SwitchPage::SwGotoClick()
{
    // the number is the row: #0000 is element 0
    bool ok = false;
    const int row = GotoEdit->text().toInt(&ok);
    if (!ok || row < 0 || row >= RowCount())
        return;
    SwitchList->selectRow(row);
    SwitchList->focusIfPossible();
}

void SwitchPage::FindSwitch(QObject* button)
{
    if (button != SwFind && button != SwNext)
        return;
    const int first = button == SwNext ? LastFoundRow + 1 : 0;
    const QString text = FindEdit->text().toLower();
    if (text.isEmpty() || RowCount() == 0)
        return;
    if (first >= RowCount())
        return; // the last match was the last row: nothing, and Next stays
    for (int r = first; r < RowCount(); ++r) {
        const QString caption = SwitchList->topLevelItem(r)->text(0).toLower();
        if (!caption.isEmpty() && caption.contains(text)) {
            LastFoundRow = r;
            SwitchList->selectRow(r);
            SwNext->setEnabled(true);
            SwitchList->focusIfPossible();
            return;
        }
    }
    SwitchList->focusIfPossible();
    SwNext->setEnabled(false);
    LastFoundRow = 0;
}

void SwitchPage::SetSwitchValue(int row, SwitchValue value)
{
    if (row < 0 || row >= RowCount())
        return;
    if (editor_.SetSwitchValue(host_.document(), static_cast<size_t>(row), value) && Loaded())
        SwitchList->topLevelItem(row)->setIcon(0, menus_.pictures[static_cast<size_t>(value)]);
}

void SwitchPage::CycleRow(int row)
{
    if (row < 0 || static_cast<size_t>(row) >= editor_.Count())
        return;
    SetSwitchValue(row, NextSwitchValue(editor_.Values()[static_cast<size_t>(row)]));
}

void SwitchPage::SwSnapClick()
{
    if (!SwSnap->isEnabled())
        return;
    if (RowCount() > 0 && menus_.snapMenu)
        menus_.snapMenu->popup(QCursor::pos());
    else
        SwSnap->setEnabled(false);
}

void SwitchPage::ClearSnapshot()
{
    snapshot_.clear();
    host_.HideSnapshotWindow();
    if (snapWindow_)
        snapWindow_->ChangeList->clear();
    menus_.remove->setEnabled(false);
    menus_.search->setEnabled(false);
}

void SwitchPage::SnapMenuClick(QAction* item)
{
    if (RowCount() == 0 || !SwSnap->isEnabledTo(this)) {
        SwSnap->setEnabled(false);
        ClearSnapshot();
        return;
    }
    if (item == menus_.create) {
        ClearSnapshot();
        snapshot_ = editor_.Values();
        menus_.remove->setEnabled(!snapshot_.empty());
        menus_.search->setEnabled(!snapshot_.empty());
    } else if (item == menus_.remove) {
        ClearSnapshot();
    } else if (item == menus_.search) {
        if (snapshot_.empty()) {
            ClearSnapshot();
            return;
        }
        if (!snapWindow_)
            return;
        ReportList* list = snapWindow_->ChangeList;
        {
            const QSignalBlocker block(list);
            list->clear();
            for (const SwitchChange& change : CompareWithSnapshot(snapshot_, editor_.Values())) {
                auto* line = new QTreeWidgetItem({QString::fromStdString(SwitchChangeText(change)),
                                                  QString::number(change.row)});
                line->setIcon(0, menus_.pictures[static_cast<size_t>(change.old)]);
                list->addTopLevelItem(line);
            }
        }
        if (list->topLevelItemCount() == 0)
            host_.ui().showMessage(host_.window(), QStringLiteral("Nothing has changed... "));
        else
            snapWindow_->show();
    }
}

void SwitchPage::ChangeListSelectItem()
{
    if (!snapWindow_)
        return;
    const int line = snapWindow_->ChangeList->selectedRow();
    if (line < 0 || RowCount() == 0)
        return;
    const int row = snapWindow_->ChangeList->topLevelItem(line)->text(1).toInt();
    if (row < 0 || row >= RowCount())
        return;
    SwitchList->selectRow(row);
}

} // namespace quarlo
