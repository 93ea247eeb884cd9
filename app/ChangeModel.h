#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <vector>

namespace quarlo {

// One difference between two saves as the comparison window lists it.
struct ChangeRow {
    QString path;
    QString name;   // the settings' name; empty when they give none
    QString before; // empty with added: the value is only in the new file
    QString after;  // empty with removed: the value is only in the old file
    bool added = false;
    bool removed = false;
};

// The differences of a comparison: Path, Name, Old, New.
class ChangeModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { PathColumn, NameColumn, OldColumn, NewColumn, ColumnCount };
    // the row's path, whatever the column
    static constexpr int PathRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<ChangeRow> rows);
    const std::vector<ChangeRow>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<ChangeRow> rows_;
};

} // namespace quarlo
