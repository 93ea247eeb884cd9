#pragma once

#include "SwitchEditor.h"

#include <QAbstractListModel>
#include <QIcon>

#include <array>
#include <vector>

namespace quarlo {

// The snapshot window's list of the switches changed since the snapshot: one line a change,
// with the picture of the snapshot's value; RowRole is the switch list's row.
class SwitchChangeModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit SwitchChangeModel(QObject* parent = nullptr);

    void show(std::vector<SwitchChange> changes, const std::array<QIcon, 3>& pictures);
    void clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<SwitchChange> changes_;
    std::array<QIcon, 3> pictures_;
};

} // namespace quarlo
