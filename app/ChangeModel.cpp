/*
 * Serves a list of save differences to a table view as four columns of text. setRows() replaces
 * the whole list within a model reset, and data() answers each role straight from the stored row.
 * The added and removed flags decide which side counts as missing, in the wording as well as in
 * the font and colour.
 */
#include "ChangeModel.h"

#include <QBrush>
#include <QFont>
#include <QPalette>

namespace quarlo {

void ChangeModel::setRows(std::vector<ChangeRow> rows)
{
    // The vector may change only between these two calls, which make views and proxies drop the
    // indexes they hold on the old rows.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int ChangeModel::rowCount(const QModelIndex& parent) const
{
    // The cells of a table have no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ChangeModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ChangeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ChangeRow& row = rows_[static_cast<size_t>(index.row())];
    // the side that has no value says so in words, told apart from a value by its slant
    const bool missing = (index.column() == OldColumn && row.added) || (index.column() == NewColumn && row.removed);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        switch (index.column()) {
        case PathColumn: return row.path;
        case NameColumn: return row.name;
        // An empty before without the flag is a real empty value and shows as an empty cell.
        case OldColumn: return row.added ? tr("added") : row.before;
        case NewColumn: return row.removed ? tr("removed") : row.after;
        default: return {};
        }
    case Qt::FontRole:
        if (missing) {
            QFont font;
            font.setItalic(true);
            return font;
        }
        return {};
    case Qt::ForegroundRole:
        if (missing)
            return QBrush(QPalette().color(QPalette::Disabled, QPalette::Text));
        return {};
    case PathRole:
        return row.path;
    default:
        return {};
    }
}

QVariant ChangeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case PathColumn: return tr("Path");
    case NameColumn: return tr("Name");
    case OldColumn: return tr("Old");
    case NewColumn: return tr("New");
    default: return {};
    }
}

} // namespace quarlo
