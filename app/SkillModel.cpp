/*
 * Presents an ActorEditor's skill rows to a view without copying them. The model keeps a pointer
 * to the editor and the row count it last announced, and data() reads the names from the editor
 * each time. The editor must therefore stay alive from show() until clear() or the next show().
 */
#include "SkillModel.h"

#include "Controls.h"

#include <QCoreApplication>

namespace quarlo {

SkillModel::SkillModel(QObject* parent) : QAbstractListModel(parent) {}

void SkillModel::show(const ActorEditor& editor)
{
    beginResetModel();
    editor_ = &editor;
    rows_ = static_cast<int>(editor.skillRows().size());
    endResetModel();
}

void SkillModel::clear()
{
    beginResetModel();
    editor_ = nullptr;
    rows_ = 0;
    endResetModel();
}

void SkillModel::rowAppended()
{
    if (!editor_ || static_cast<size_t>(rows_) >= editor_->skillRows().size())
        return;
    // Rows from the old count to the new end are announced together: with 5 rows known and 7 in
    // the editor, rows 5 to 6 are inserted.
    beginInsertRows({}, rows_, static_cast<int>(editor_->skillRows().size()) - 1);
    rows_ = static_cast<int>(editor_->skillRows().size());
    endInsertRows();
}

int SkillModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

QVariant SkillModel::data(const QModelIndex& index, int role) const
{
    // The editor may hold fewer rows than the view was told, so both counts bound the index.
    if (!editor_ || !index.isValid() || index.row() >= rows_ || static_cast<size_t>(index.row()) >= editor_->skillRows().size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return displayName(editor_->skillRows()[static_cast<size_t>(index.row())]);
    case RowRole:
        return index.row();
    default:
        return {};
    }
}

QVariant SkillModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section != 0)
        return {};
    // the caption keeps the page's translation context
    return QCoreApplication::translate("quarlo::PlayerPage", "Skill");
}

} // namespace quarlo
