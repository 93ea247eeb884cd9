#pragma once

#include "SwitchEditor.h"

#include <QAbstractListModel>
#include <QIcon>

#include <array>
#include <string>
#include <vector>

namespace quarlo {

// The Switch page's list over the editor's values: each row's caption and the picture of its
// value, read when the view asks, so a fill of thousands of switches is one reset.
class SwitchModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit SwitchModel(QObject* parent = nullptr);

    // Shows the editor's rows under these captions (one a row) until the next show or clear.
    void show(const SwitchEditor& editor, std::vector<std::string> captions, const std::array<QIcon, 3>& pictures);
    // No rows; call before the editor drops its values.
    void clear();
    // The editor's values changed in place (an edit): the view reads them again.
    void valuesChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const SwitchEditor* editor_ = nullptr;
    std::vector<std::string> captions_;
    std::array<QIcon, 3> pictures_;
    int rows_ = 0; // what the view was told, kept until the next reset
};

} // namespace quarlo
