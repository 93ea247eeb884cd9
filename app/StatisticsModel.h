#pragma once

#include "ActorEditor.h"

#include <QAbstractTableModel>

#include <array>
#include <string>

namespace quarlo {

// The Player page's statistics: the ten captions of the save's generation beside the values
// the editor holds for them, pending ones included (0 before a fill).
class StatisticsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { CaptionColumn, ValueColumn, ColumnCount };

    explicit StatisticsModel(const ActorEditor& editor, QObject* parent = nullptr);

    void setCaptions(const std::array<std::string, StatCount>& captions);
    QString caption(int row) const { return captions_.at(static_cast<size_t>(row)); }
    // The editor's values changed: the view reads them again.
    void valuesChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const ActorEditor& editor_;
    std::array<QString, StatCount> captions_;
};

} // namespace quarlo
