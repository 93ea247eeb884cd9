#include "SwitchPage.h"

#include "Controls.h"
#include "PageHost.h"

#include <QPushButton>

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
}

void SwitchPage::ResetPage()
{
    SwitchList->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{SwGoto, SwFind, SwNext, GotoEdit, FindEdit, SwSnap})
        w->setEnabled(false);
    GotoEdit->clear();
    FindEdit->clear();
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
    // Listing and setting switches arrives with its own change; until then the page only
    // shows its reset state.
    host_.HideSnapshotWindow();
}

} // namespace quarlo
