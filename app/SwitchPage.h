#pragma once

#include "SwitchEditor.h"

#include <QIcon>
#include <QPushButton>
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
class ReportView;
class SnapshotWindow;
class SwitchModel;

// What the Switch page's inputs were before a refill or a reopen.
struct SwitchPageMemo {
    QString gotoText;
    QString findText;
    int selectedIndex = 0;
    bool pending = false;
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
    void attach(const SwitchPageMenus& menus);
    void setSnapshotWindow(SnapshotWindow* window);

    void fill();
    void reset();
    // Records the page's inputs for the fill after a reopen.
    void remember(SwitchPageMemo& memo) const;

    void setSwitchValue(int row, SwitchValue value);
    void goToRow();
    // Selects switch `number`'s row, as Go to does; false when the list has no such row.
    bool showSwitch(int64_t number);
    void findSwitch(QObject* button);
    void showSnapshotMenu();
    void runSnapshotItem(QAction* item);
    // The snapshot button is usable: a save with switches is shown.
    bool snapshotsAvailable() const { return snapshotButton_->isEnabledTo(this); }
    // Entries of the snapshot: one value per row when it was taken.
    size_t snapshotSize() const { return snapshot_.size(); }

private:
    KeyEdit* gotoEdit_;
    QPushButton* gotoButton_;
    QPushButton* snapshotButton_;
    KeyEdit* findEdit_;
    QPushButton* findButton_;
    QPushButton* findNextButton_;
    ReportView* switchList_;
    SwitchModel* model_;
    QLabel* listEndLabel_; // where and why the list stops short of the array

    int lastFoundRow_ = 0;

    void gotoEdited();
    void findEdited();
    void cycleRow(int row);
    void showValues();
    void clearSnapshot();
    void changeSelected();
    bool loaded() const;
    int rowCount() const;
    void showListEnd(const QString& text);

    PageHost& host_;
    SwitchEditor editor_;
    SwitchPageMenus menus_;
    SnapshotWindow* snapshotWindow_ = nullptr;
    std::vector<SwitchValue> snapshot_;
    quint64 spaceReleasedAt_ = 0;
};

} // namespace quarlo
