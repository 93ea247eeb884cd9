#pragma once

#include "SwitchEditor.h"

#include <QIcon>
#include <QWidget>

#include <array>
#include <vector>

namespace quarlo {

class ReportView;
class SwitchChangeModel;

// The small always-on-top window that lists the switches a snapshot comparison found changed.
// Closing it only hides it; each time it is shown it is centred over the main window. Its
// page hides it whenever the snapshot or the page goes away.
class SnapshotWindow : public QWidget {
    Q_OBJECT
public:
    explicit SnapshotWindow(QWidget* owner);
    // One line per changed switch; each line's RowRole is the switch list's row.
    ReportView* changeList() const { return changeList_; }
    void showChanges(std::vector<SwitchChange> changes, const std::array<QIcon, 3>& pictures);
    void clearChanges();
    int changeCount() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fitSize();
    ReportView* changeList_;
    SwitchChangeModel* model_;
};

} // namespace quarlo
