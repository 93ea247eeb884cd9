#pragma once

#include "SaveImage.h"
#include "Settings.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QTableView;
class QThread;

namespace quarlo {

class ChangeModel;

// The differences between the open save and another file, in a window of its own beside the
// main one: Path, Name, Old, New, a filter and a line of totals. The comparison runs in a
// thread of its own, so that a big save does not stop the main window meanwhile; choosing a
// row (double-click or Enter) asks the main window to show that value.
class CompareWindow : public QWidget {
    Q_OBJECT
public:
    explicit CompareWindow(QWidget* owner);
    ~CompareWindow() override;

    // Compares the image (the open save named openName: as edited, or as the file held it when
    // opened or last saved) with the file at otherPath, naming changes by the settings. A
    // comparison still running is forgotten.
    void compare(ImageBytes image, const QString& openName, bool asOnDisk, const QString& otherPath,
                 const Settings& settings);
    // A comparison is running.
    bool busy() const { return running_ > 0; }
    ChangeModel* model() const { return model_; }

signals:
    // A row was chosen: the path of its value.
    void changeChosen(const QString& path);
    // The other file (or the image) could not be read: the message names which.
    void comparisonFailed(const QString& message);
    // The rows of the last comparison are shown.
    void comparisonShown();

public:
    // What a comparison found, built in its thread.
    struct Outcome;

private:
    void finish(unsigned generation, Outcome outcome);
    void filterChanged();
    void showTotals();

    QLabel* filesLabel_;
    QLineEdit* filterEdit_;
    QTableView* view_;
    QLabel* summaryLabel_;
    ChangeModel* model_;
    QSortFilterProxyModel* filter_;
    // what the last comparison's files say of their damage, shown under the totals
    QString damageNotes_;
    unsigned generation_ = 0;
    bool comparing_ = false; // the last comparison asked for has not come back yet
    int running_ = 0;
    std::vector<QThread*> threads_;
};

} // namespace quarlo
