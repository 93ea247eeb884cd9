#pragma once

#include "ObjectTree.h"
#include "SaveDocument.h"

#include <QWidget>

#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTreeView;

namespace quarlo {

class KeyEdit;
class ObjectModel;
class PageHost;

// The Objects page: every value of the save as a tree, found by path or by text, and the
// simple ones (whole numbers, true, false, nil, floats, text) written in place.
class ObjectsPage : public QWidget, private SaveListener {
    Q_OBJECT
public:
    explicit ObjectsPage(PageHost& host, QWidget* parent = nullptr);
    ~ObjectsPage() override;

    void fill();
    void reset();
    // Goes to the row the path box names.
    void goToPath();
    // Goes to the row of the path, or of the nearest value that holds it when the save has no
    // such value (one only the other save of a comparison has); false then.
    bool showPath(const QString& path);
    // Writes the value box into the chosen row.
    void setValue();
    void findText(bool next);

    ObjectModel* model() const { return model_; }
    QTreeView* view() const { return view_; }

private:
    void imageChanged() override;
    void fitColumns();
    int offsetWidth() const;
    void reload();
    void restoreView();
    void rowChosen();
    void valueEdited();
    bool loaded() const;
    std::optional<ObjectRef> chosen() const;
    void choose(ObjectRef ref);
    std::string pathText(ObjectRef ref);
    // The value box read as what the chosen row can take; nothing when it takes nothing.
    std::optional<PathLiteral> typedValue() const;

    PageHost& host_;
    ObjectModel* model_;
    KeyEdit* pathEdit_;
    QPushButton* gotoButton_;
    QPushButton* copyButton_;
    KeyEdit* findEdit_;
    QPushButton* findButton_;
    QPushButton* findNextButton_;
    QTreeView* view_;
    QLabel* valueLabel_;
    KeyEdit* valueEdit_;
    QPushButton* setButton_;
    // what the view showed, by path, so that it shows the same after the save changed
    std::vector<std::string> expandedPaths_;
    std::string currentPath_;
    int scrollValue_ = 0;
    uint64_t shownRevision_ = 0;
    bool needsRestore_ = false;
    bool restoring_ = false;
    bool writing_ = false;
    bool changedWhileWriting_ = false;
    // the chosen row's kind of value, for the value box
    std::string chosenType_;
};

} // namespace quarlo
