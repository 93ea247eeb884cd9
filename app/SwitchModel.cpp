/*
 * Lists switches with captions held here and values read live through a pointer to the editor. An
 * edit in place therefore needs just valuesChanged(), while a different set of rows needs show()
 * again.
 */
#include "SwitchModel.h"

#include "Controls.h"

namespace quarlo {

SwitchModel::SwitchModel(QObject* parent) : QAbstractListModel(parent) {}

void SwitchModel::show(const SwitchEditor& editor, std::vector<std::string> captions, const std::array<QIcon, 3>& pictures)
{
    beginResetModel();
    editor_ = &editor;
    captions_ = std::move(captions);
    pictures_ = pictures;
    // The shorter of the two counts: 10 captions and 8 values give 8 rows, so captions_[r] stays
    // in range.
    rows_ = static_cast<int>(std::min(captions_.size(), editor.values().size()));
    endResetModel();
}

void SwitchModel::clear()
{
    beginResetModel();
    editor_ = nullptr;
    captions_.clear();
    rows_ = 0;
    endResetModel();
}

void SwitchModel::valuesChanged()
{
    // Without rows there is no valid last index to announce. Captions do not change with an edit,
    // so just the pictures are redrawn.
    if (rows_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, 0), {Qt::DecorationRole});
}

int SwitchModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

QVariant SwitchModel::data(const QModelIndex& index, int role) const
{
    if (!editor_ || !index.isValid() || index.row() >= rows_ || static_cast<size_t>(index.row()) >= editor_->values().size())
        return {};
    const auto r = static_cast<size_t>(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return displayName(captions_[r]);
    case Qt::DecorationRole:
        return pictures_[static_cast<size_t>(editor_->values()[r])];
    case RowRole:
        return index.row();
    default:
        return {};
    }
}

} // namespace quarlo
