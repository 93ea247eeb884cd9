#pragma once

#include "ObjectTree.h"

#include <QAbstractItemModel>

namespace quarlo {

class SaveDocument;
struct Settings;

// The Objects page's tree: every value of the open save, one row each, made as the view asks
// for it. Columns: the name in its parent, the type, the value, the name the settings give it,
// the byte offset.
class ObjectModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { NameColumn, TypeColumn, ValueColumn, GameNameColumn, OffsetColumn, ColumnCount };

    ObjectModel(const SaveDocument& doc, const Settings& settings, QObject* parent = nullptr);

    // After any change of the image: every row is read again.
    void reload();

    ObjectTree& tree() { return tree_; }
    ObjectRef refOf(const QModelIndex& index) const;
    QModelIndex indexOf(ObjectRef ref, int column = 0) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // A value as the page shows it: text as itself, other bytes as \xNN.
    static QString valueText(const ValueDescription& d);
    // What the settings call the value: a switch's or variable's name, an item's, an
    // equipped weapon's or armor's, a learnt skill's. Empty when they name nothing.
    QString gameName(ObjectRef ref) const;

private:
    const Settings& settings_;
    // rows are made as they are asked for, which a const view call may do
    mutable ObjectTree tree_;
};

} // namespace quarlo
