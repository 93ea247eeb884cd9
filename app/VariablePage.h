#pragma once

#include "VariableEditor.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quarlo {

class KeyEdit;
class PageHost;
class ReportView;
class VariableModel;

// The Variables page: every game variable with its number, name, value and type. Whole numbers
// and nil take a new whole number; what a script left there otherwise is shown, not written.
class VariablePage : public QWidget {
    Q_OBJECT
public:
    VariablePage(PageHost& host, QWidget* parent = nullptr);

    void fill();
    void reset();
    // Writes the value box into the chosen variable.
    void setValue();
    // Selects variable `number`'s row, as Go to does; false when the list has no such row.
    bool showVariable(int64_t number);

private:
    void rowSelected();
    void valueEdited();
    void gotoEdited();
    void findEdited();
    void goToRow();
    void findVariable(QObject* button);
    void showRows();
    bool loaded() const;
    int rowCount() const;
    // The value the box holds, when it is a whole number the game can keep.
    std::optional<int64_t> typedValue() const;

    PageHost& host_;
    VariableEditor editor_;
    KeyEdit* gotoEdit_;
    QPushButton* gotoButton_;
    KeyEdit* findEdit_;
    QPushButton* findButton_;
    QPushButton* findNextButton_;
    ReportView* variableList_;
    VariableModel* model_;
    QLabel* valueLabel_;
    KeyEdit* valueEdit_;
    QPushButton* setButton_;
    QLabel* listEndLabel_;
    int lastFoundRow_ = 0;
};

} // namespace quarlo
