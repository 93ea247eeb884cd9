/*
 * Feeds a two-column table view straight from an inventory editor, looking each cell up when the
 * view asks for it. show() and clear() swap the borrowed editor pointer and the row count inside a
 * model reset, and the other methods answer from that pair. The editor is not owned, so it has to
 * outlive its display here.
 */
#include "InventoryModel.h"

#include "Controls.h"

#include <QCoreApplication>

namespace quarlo {

InventoryModel::InventoryModel(QObject* parent) : QAbstractTableModel(parent) {}

void InventoryModel::show(const InventoryEditor& editor)
{
    // Pointer and count change between begin and end, so the view drops its old indexes before it
    // asks about the new rows.
    beginResetModel();
    editor_ = &editor;
    rows_ = static_cast<int>(editor.rows().size());
    endResetModel();
}

void InventoryModel::clear()
{
    beginResetModel();
    editor_ = nullptr;
    rows_ = 0;
    endResetModel();
}

int InventoryModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and the cells of a flat table have no children.
    return parent.isValid() ? 0 : rows_;
}

int InventoryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant InventoryModel::data(const QModelIndex& index, int role) const
{
    // an edit changes the editor's rows a moment before the page shows them again
    if (!editor_ || !index.isValid() || index.row() >= rows_ || static_cast<size_t>(index.row()) >= editor_->rows().size())
        return {};
    const InventoryRow& row = editor_->rows()[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == ItemColumn ? displayName(row.caption) : QString::number(row.amount);
    case Qt::TextAlignmentRole:
        return index.column() == AmountColumn ? QVariant(Qt::AlignCenter) : QVariant();
    // The id is given for either column, so a selected cell leads back to its row without regard
    // to sorting.
    case RowRole:
        return QVariant::fromValue<qlonglong>(row.id);
    default:
        return {};
    }
}

QVariant InventoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole && section == AmountColumn)
        return QVariant(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    // the captions keep the page's translation context
    switch (section) {
    case ItemColumn:
        return QCoreApplication::translate("quarlo::PartyPage", "Item");
    case AmountColumn:
        return QCoreApplication::translate("quarlo::PartyPage", "Amount");
    default:
        return {};
    }
}

} // namespace quarlo
