#pragma once

#include <QWidget>

namespace quarlo {

class ReportList;

// The small always-on-top window that lists the switches a snapshot comparison found changed.
// Closing it only hides it; each time it is shown it is centred over the main window. Its
// page hides it whenever the snapshot or the page goes away.
class SnapshotWindow : public QWidget {
    Q_OBJECT
public:
    explicit SnapshotWindow(QWidget* owner);
    // One line per changed switch; each line's RowRole is the switch list's row.
    ReportList* changeList() const { return changeList_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fitSize();
    ReportList* changeList_;
};

} // namespace quarlo
