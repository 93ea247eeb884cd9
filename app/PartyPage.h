#pragma once

#include "InventoryEditor.h"

#include <QWidget>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

namespace quarlo {

class InventoryModel;
class KeyEdit;
class PageHost;
class PictureBox;
class ReportView;
class UpDown;

// The Party page: gold and the three inventories.
class PartyPage : public QWidget {
    Q_OBJECT
public:
    PartyPage(PageHost& host, QWidget* parent = nullptr);

    void fill();
    // The no-file or open-file state of every control (the window's setFileState).
    void reset(bool loaded);
    // The window's lock: these three follow it while the page is shown.
    void setLocked(bool locked);
    void setPicture(const QPixmap& picture);

    void setGold();
    void addItemClicked(QObject* sender);
    void setItemClicked(QObject* sender);
    void traceItemPositions(int row);
    // Shows the inventory of this kind and selects the row of the item with this id when the
    // list holds it; false when it does not.
    bool showItem(InventoryKind kind, int64_t id);

    InventoryEditor& editor() { return editor_; }
    SaveListener* shiftListener() { return &editor_; }

private:
    void showListEnd(const QString& text);
    PictureBox* picture_;
    QGroupBox* pictureGroup_;
    QGroupBox* goldGroup_;
    KeyEdit* goldEdit_;
    QPushButton* goldSetButton_;
    QLabel* countLabel_;
    QLabel* listEndLabel_;  // why the list stops short of the hash, when it does
    QFrame* countFrame_;
    QLabel* inventoryLabel_; // the caption of the inventory box
    QComboBox* inventoryBox_;
    ReportView* itemList_;
    InventoryModel* model_;
    QGroupBox* addGroup_;
    QLabel* addItemLabel_;
    QComboBox* addItemBox_;
    KeyEdit* addAmountEdit_;
    UpDown* addAmountStepper_;
    QPushButton* addMinMaxButton_;
    QPushButton* addItemButton_;
    QGroupBox* setGroup_;
    QLabel* setItemLabel_;
    KeyEdit* setAmountEdit_;
    UpDown* setAmountStepper_;
    QPushButton* setMinMaxButton_;
    QPushButton* setItemButton_;

    void amountEdited(KeyEdit* edit);
    void inventoryChosen();
    void addItemChosen();
    void rowSelected();
    void setAmountStepping(int newPosition);
    void sortByColumn(int column);
    void itemListKeyDown(QKeyEvent* event, bool* swallow);
    void itemListKeyUp(QKeyEvent* event);
    void showCount();
    void showRows(int selectRow);
    void enableAddControls(bool enabled);
    bool loaded() const;

    PageHost& host_;
    InventoryEditor editor_;
};

} // namespace quarlo
