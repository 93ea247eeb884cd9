/*
 * Presents the rows of a VariableEditor as a read-only table of name, value and type. show
 * attaches an editor with its captions, rowsChanged repaints after values change, and clear
 * detaches it. Cells are read from the editor on demand, so no values are copied here.
 */
#include "VariableModel.h"

#include "Controls.h"

namespace quarlo {

VariableModel::VariableModel(QObject* parent) : QAbstractTableModel(parent) {}

void VariableModel::show(const VariableEditor& editor, std::vector<std::string> captions)
{
    beginResetModel();
    // Only the address is kept, so the editor must outlive its use here or be detached with clear
    // first.
    editor_ = &editor;
    captions_ = std::move(captions);
    // The shorter list decides: 10 captions and 8 editor rows show 8, so a row below rows_ has a
    // caption.
    rows_ = static_cast<int>(std::min(captions_.size(), editor.rows().size()));
    endResetModel();
}

void VariableModel::clear()
{
    beginResetModel();
    editor_ = nullptr;
    captions_.clear();
    rows_ = 0;
    endResetModel();
}

void VariableModel::rowsChanged()
{
    // Without rows there is no valid last index to report. Row count and captions stay as show set
    // them.
    if (rows_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, ColumnCount - 1));
}

int VariableModel::rowCount(const QModelIndex& parent) const
{
    // Cells have no children, so a valid parent gets 0 and the table stays flat.
    return parent.isValid() ? 0 : rows_;
}

int VariableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant VariableModel::data(const QModelIndex& index, int role) const
{
    // the editor may hold fewer rows than the view was told, for a moment during a refill
    if (!editor_ || !index.isValid() || index.row() >= rows_ || static_cast<size_t>(index.row()) >= editor_->rows().size())
        return {};
    const auto r = static_cast<size_t>(index.row());
    const VariableRow& row = editor_->rows()[r];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case NameColumn:
            return displayName(captions_[r]);
        case ValueColumn:
            return displayName(variableValueText(row));
        case TypeColumn: {
            const std::string_view type = variableTypeName(row);
            // The length is passed because a string_view need not end in a null character.
            return QString::fromLatin1(type.data(), static_cast<qsizetype>(type.size()));
        }
        default:
            return {};
        }
    case Qt::TextAlignmentRole:
        return index.column() == ValueColumn ? QVariant((Qt::AlignRight | Qt::AlignVCenter).toInt()) : QVariant();
    case Qt::ForegroundRole:
        // An empty QVariant leaves the view's normal text colour; only rows that cannot be edited
        // get readOnly_.
        return editor_->editable(r) ? QVariant() : QVariant(readOnly_);
    case RowRole:
        return index.row();
    default:
        return {};
    }
}

QVariant VariableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return tr("Variable");
    case ValueColumn:
        return tr("Value");
    case TypeColumn:
        return tr("Type");
    default:
        return {};
    }
}

} // namespace quarlo
