/*
 * Holds its own list of a comparison's results, so the lines stay as they were found while
 * switches are edited further. show() replaces lines and pictures within one reset.
 */
#include "SwitchChangeModel.h"

#include "Controls.h"

namespace quarlo {

SwitchChangeModel::SwitchChangeModel(QObject* parent) : QAbstractListModel(parent) {}

void SwitchChangeModel::show(std::vector<SwitchChange> changes, const std::array<QIcon, 3>& pictures)
{
    beginResetModel();
    changes_ = std::move(changes);
    pictures_ = pictures;
    endResetModel();
}

void SwitchChangeModel::clear()
{
    beginResetModel();
    changes_.clear();
    endResetModel();
}

int SwitchChangeModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(changes_.size());
}

QVariant SwitchChangeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || static_cast<size_t>(index.row()) >= changes_.size())
        return {};
    const SwitchChange& change = changes_[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(switchChangeText(change));
    case Qt::DecorationRole:
        // The old value is the index into the pictures, so their order must follow the numbering
        // of the values.
        return pictures_[static_cast<size_t>(change.old)];
    case RowRole:
        return static_cast<int>(change.row);
    default:
        return {};
    }
}

} // namespace quarlo
