#pragma once

#include "InventoryEditor.h"

#include <QAbstractTableModel>

namespace quarlo {

// The Party page's item list over the editor's rows, in the editor's display order: a fill or
// a sort is one reset, with nothing copied into items.
class InventoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ItemColumn, AmountColumn, ColumnCount };

    explicit InventoryModel(QObject* parent = nullptr);

    // Shows the editor's rows until the next show or clear.
    void show(const InventoryEditor& editor);
    // No rows; call before the editor drops or rebuilds its rows.
    void clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const InventoryEditor* editor_ = nullptr;
    int rows_ = 0; // what the view was told, kept until the next reset
};

} // namespace quarlo
