#pragma once

#include "ActorEditor.h"

#include <QAbstractListModel>

namespace quarlo {

// The Player page's skill list over the editor's skill rows: a fill is one reset.
class SkillModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit SkillModel(QObject* parent = nullptr);

    // Shows the editor's skill rows until the next show or clear.
    void show(const ActorEditor& editor);
    // No rows; call before the editor drops or rebuilds its rows.
    void clear();
    // The editor appended a row (an added skill).
    void rowAppended();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const ActorEditor* editor_ = nullptr;
    int rows_ = 0; // what the view was told, kept until the next reset
};

} // namespace quarlo
