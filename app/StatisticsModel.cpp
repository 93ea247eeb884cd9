/*
 * Feeds a two-column table whose captions are stored here and whose numbers come from the editor
 * on each read. The number of rows is fixed, so a change is announced with dataChanged and needs
 * no reset. Nothing here notices an edit by itself: valuesChanged() has to be called after one.
 */
#include "StatisticsModel.h"

#include "Controls.h"
#include "MessageText.h"
#include "SaveIndex.h"

namespace quarlo {

StatisticsModel::StatisticsModel(const ActorEditor& editor, QObject* parent) : QAbstractTableModel(parent), editor_(editor)
{
    // These captions hold until setCaptions() replaces them. The length is passed along, so the
    // text needs no terminating zero.
    for (size_t r = 0; r < captions_.size(); ++r)
        captions_[r] = QString::fromLatin1(StatFields[r].xpCaption.data(), static_cast<qsizetype>(StatFields[r].xpCaption.size()));
}

void StatisticsModel::setCaptions(const std::array<std::string, StatCount>& captions)
{
    for (size_t r = 0; r < captions_.size(); ++r)
        captions_[r] = captionText(captions[r]);
    emit dataChanged(index(0, CaptionColumn), index(StatCount - 1, CaptionColumn), {Qt::DisplayRole});
}

void StatisticsModel::valuesChanged()
{
    emit dataChanged(index(0, ValueColumn), index(StatCount - 1, ValueColumn), {Qt::DisplayRole});
}

int StatisticsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : StatCount;
}

int StatisticsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant StatisticsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= StatCount)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // A column other than CaptionColumn is answered with the number from pending(), so a new
        // column needs its own case.
        return index.column() == CaptionColumn ? captions_[static_cast<size_t>(index.row())]
                                               : QString::number(editor_.pending(index.row()));
    case Qt::TextAlignmentRole:
        return index.column() == ValueColumn ? QVariant((Qt::AlignRight | Qt::AlignVCenter).toInt()) : QVariant();
    case RowRole:
        return index.row();
    default:
        return {};
    }
}

} // namespace quarlo
