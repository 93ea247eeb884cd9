#pragma once

#include "SwitchEditor.h"

#include <QIcon>
#include <QWidget>

#include <array>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace quarlo {

class KeyEdit;
class PageHost;
class ReportList;
class TSnapF;

// What the Switch page's inputs were before a refill or a reopen.
struct SwitchPageMemo {
    QString GotoText;
    QString FindText;
    int SelectedIndex = 0;
    bool Pending = false;
};

// The menus and pictures the page uses, owned by the main window.
struct SwitchPageMenus {
    QMenu* switchMenu = nullptr;
    QAction* none = nullptr;
    QAction* falseItem = nullptr;
    QAction* trueItem = nullptr;
    QMenu* snapMenu = nullptr;
    QAction* create = nullptr;
    QAction* remove = nullptr;
    QAction* search = nullptr;
    std::array<QIcon, 3> pictures;
};

// The Switch page: every switch with its number, name and value, and switch snapshots.
class SwitchPage : public QWidget {
    Q_OBJECT
public:
    SwitchPage(PageHost& host, QWidget* parent = nullptr);
    void Attach(const SwitchPageMenus& menus);
    void SetSnapWindow(TSnapF* window);

    void FillSwitchPage();
    void ResetPage();
    // Records the page's inputs for the fill after a reopen.
    void Remember(SwitchPageMemo& memo) const;

    void SetSwitchValue(int row, SwitchValue value);
    void SwGotoClick();
    void FindSwitch(QObject* button);
    void SwSnapClick();
    void SnapMenuClick(QAction* item);
    // Entries of the snapshot: one value per row when it was taken.
    size_t SwCount() const { return snapshot_.size(); }

    KeyEdit* GotoEdit;
    QPushButton* SwGoto;
    QPushButton* SwSnap;
    KeyEdit* FindEdit;
    QPushButton* SwFind;
    QPushButton* SwNext;
    ReportList* SwitchList;
    QLabel* SwitchEnd; // where and why the list stops short of the array
    int LastFoundRow = 0;

private:
    void GotoEditChange();
    void FindEditChange();
    void CycleRow(int row);
    void ClearSnapshot();
    void ChangeListSelectItem();
    bool Loaded() const;
    int RowCount() const;
    void ShowListEnd(const QString& text);

    static constexpr int FullListHeight = 278;
    static constexpr int ShortListHeight = 258;

    PageHost& host_;
    SwitchEditor editor_;
    SwitchPageMenus menus_;
    TSnapF* snapWindow_ = nullptr;
    std::vector<SwitchValue> snapshot_;
    quint64 spaceReleasedAt_ = 0;
};

} // namespace quarlo
