#pragma once

#include <QWidget>

class QMenu;
class QPushButton;

namespace quarlo {

class KeyEdit;
class PageHost;
class ReportList;

// What the Switch page's inputs were before a refill or a reopen.
struct SwitchPageMemo {
    QString GotoText;
    QString FindText;
    int SelectedIndex = 0;
    bool Pending = false;
};

// The Switch page: every switch with its number, name and value.
class SwitchPage : public QWidget {
    Q_OBJECT
public:
    SwitchPage(PageHost& host, QWidget* parent = nullptr);

    void FillSwitchPage();
    void ResetPage();
    // Records the page's inputs for the fill after a reopen.
    void Remember(SwitchPageMemo& memo) const;

    KeyEdit* GotoEdit;
    QPushButton* SwGoto;
    QPushButton* SwSnap;
    KeyEdit* FindEdit;
    QPushButton* SwFind;
    QPushButton* SwNext;
    ReportList* SwitchList;
    int LastFoundRow = 0;

private:
    PageHost& host_;
};

} // namespace quarlo
