#pragma once

#include "InventoryEditor.h"

#include <QWidget>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidgetItem;

namespace quarlo {

class KeyEdit;
class PageHost;
class PictureBox;
class ReportList;
class UpDown;

// The Party page: gold and the three inventories.
class PartyPage : public QWidget {
    Q_OBJECT
public:
    PartyPage(PageHost& host, QWidget* parent = nullptr);

    void FillPartyPage();
    // The no-file or open-file state of every control (the window's SetFileState).
    void ResetPage(bool loaded);
    // The window's lock: these three follow it while the page is shown.
    void SetLocked(bool locked);
    void SetPicture(const QPixmap& picture);

    void GoldSetClick();
    void AddItemClick(QObject* sender);
    void SetItemClick(QObject* sender);
    void TraceItemPositions(int row);

    InventoryEditor& editor() { return editor_; }
    PageShiftHook* shiftHook() { return &editor_; }

    PictureBox* ImgBox;
    QGroupBox* GrpBoxImg;
    QGroupBox* GrpBox;
    KeyEdit* GoldEdit;
    QPushButton* GoldSet;
    QLabel* CountLabel;
    QFrame* CountBevel;
    QComboBox* SelectBox;
    ReportList* ItemList;
    QGroupBox* GrpBoxAdd;
    QComboBox* ItemBox;
    KeyEdit* AddNum;
    UpDown* AddUD;
    QPushButton* AddMM;
    QPushButton* AddItem;
    QGroupBox* GrpBoxSet;
    QLabel* ItemText;
    KeyEdit* SetNum;
    UpDown* SetUD;
    QPushButton* SetMM;
    QPushButton* SetItem;

private:
    void AnyEditChange(KeyEdit* edit);
    void SelectBoxChange();
    void ItemBoxChange();
    void AnyListSelectItem();
    void SetUDChangingEx(int newPosition);
    void ItemListColumnClick(int column);
    void ItemListKeyDown(QKeyEvent* event, bool* swallow);
    void ItemListKeyUp(QKeyEvent* event);
    void CountItems();
    void ShowRows(int selectRow, bool pump = false);
    void EnableAddControls(bool enabled);
    bool Loaded() const;

    PageHost& host_;
    InventoryEditor editor_;
};

} // namespace quarlo
