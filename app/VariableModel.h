#pragma once

#include "VariableEditor.h"

#include <QAbstractTableModel>
#include <QBrush>

#include <string>
#include <vector>

namespace quarlo {

// The Variables page's list over the editor's rows: it reads them when the view asks, so a
// fill of thousands of variables is one reset, with nothing copied into items.
class VariableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn, ValueColumn, TypeColumn, ColumnCount };

    explicit VariableModel(QObject* parent = nullptr);

    // Shows the editor's rows under these captions (one a row) until the next show or clear.
    void show(const VariableEditor& editor, std::vector<std::string> captions);
    // No rows; call before the editor drops its rows.
    void clear();
    // The editor's rows changed in place (an edit): the view reads them again.
    void rowsChanged();
    // How the rows that are shown but not written look.
    void setReadOnlyBrush(const QBrush& brush) { readOnly_ = brush; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const VariableEditor* editor_ = nullptr;
    std::vector<std::string> captions_;
    int rows_ = 0; // what the view was told, kept until the next reset
    QBrush readOnly_;
};

} // namespace quarlo
