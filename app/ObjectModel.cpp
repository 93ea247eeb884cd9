/*
 * Lets a Qt view walk the values of a save by passing its questions on to an ObjectTree. An index
 * carries a packed ObjectRef as its internal id, so each call unpacks the ref, asks the tree and
 * packs the answer again. Top-level rows are the dumps and the rows below them are the values
 * inside. Refs and indexes hold only until reload(), after which they must be looked up anew.
 */
#include "ObjectModel.h"

#include "Controls.h"
#include "Settings.h"
#include "Utility.h"

#include <charconv>

namespace quarlo {

namespace {

// Packs the dump, plus one, into the high 32 bits and the node into the low 32, which takes a
// 64-bit quintptr. Dump 0, node 5 becomes 0x100000005; refOf() takes the same steps back, so the
// two must change together.
quintptr idOf(ObjectRef ref)
{
    return (static_cast<quintptr>(ref.dump + 1) << 32) | static_cast<quint32>(ref.node);
}

// The whole text must be the number: "12" gives 12, while "12a", an empty text or a number too
// large for 64 bits gives nothing.
std::optional<int64_t> wholeNumber(std::string_view text)
{
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Ids start at 1 here: a missing, zero or negative id yields an empty name without a look into the
// table.
QString named(const NameTable& table, std::optional<int64_t> id)
{
    if (!id || *id <= 0)
        return {};
    const std::string name = nameOf(table, std::to_string(*id));
    return name.empty() ? QString() : displayName(name);
}

} // namespace

ObjectModel::ObjectModel(const SaveDocument& doc, const Settings& settings, QObject* parent)
    : QAbstractItemModel(parent), settings_(settings), tree_(doc)
{
}

void ObjectModel::reload()
{
    // The ids inside existing indexes point into the old rows, so the tree is emptied between the
    // begin and end calls, which make the view drop its indexes.
    beginResetModel();
    tree_.reset();
    endResetModel();
}

ObjectRef ObjectModel::refOf(const QModelIndex& index) const
{
    const quintptr id = index.internalId();
    return {static_cast<size_t>(id >> 32) - 1, static_cast<int32_t>(id & 0xFFFFFFFFu)};
}

QModelIndex ObjectModel::indexOf(ObjectRef ref, int column) const
{
    return createIndex(static_cast<int>(tree_.rowOf(ref)), column, idOf(ref));
}

QModelIndex ObjectModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= ColumnCount)
        return {};
    if (!parent.isValid()) {
        if (static_cast<size_t>(row) >= tree_.dumpCount())
            return {};
        return createIndex(row, column, idOf(tree_.dumpRow(static_cast<size_t>(row))));
    }
    const std::optional<ObjectRef> child = tree_.row(refOf(parent), static_cast<size_t>(row));
    return child ? createIndex(row, column, idOf(*child)) : QModelIndex();
}

QModelIndex ObjectModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    const std::optional<ObjectRef> up = tree_.parentOf(refOf(index));
    return up ? indexOf(*up) : QModelIndex();
}

int ObjectModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return static_cast<int>(tree_.dumpCount());
    // Only the first column has children, as Qt's tree views expect; hasChildren() keeps to the
    // same rule.
    if (parent.column() != 0)
        return 0;
    return static_cast<int>(tree_.rowCount(refOf(parent)));
}

int ObjectModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

bool ObjectModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return tree_.dumpCount() > 0;
    return parent.column() == 0 && tree_.hasRows(refOf(parent));
}

QString ObjectModel::valueText(const ValueDescription& d)
{
    if (d.utf8)
        return QString::fromStdString(d.text);
    // the description holds the bytes' hex
    QString out;
    // Two hex digits become four characters, hence twice the size: "ff" turns into "\xff".
    out.reserve(static_cast<qsizetype>(d.text.size() * 2));
    for (size_t i = 0; i + 1 < d.text.size(); i += 2)
        out += QStringLiteral("\\x") + QChar(d.text[i]) + QChar(d.text[i + 1]);
    return out;
}

// The value alone does not tell what it stands for, so the choice rests on its own name and the
// names and types of its parent and grandparent. A top-level row has no parent and gets no name.
QString ObjectModel::gameName(ObjectRef ref) const
{
    const std::optional<ObjectRef> parent = tree_.parentOf(ref);
    if (!parent)
        return {};
    const std::string parentName = tree_.nameOf(*parent);
    const std::string parentType = tree_.describe(*parent).type;
    const std::optional<ObjectRef> grand = tree_.parentOf(*parent);
    const std::string grandType = grand ? tree_.describe(*grand).type : std::string();
    const std::string name = tree_.nameOf(ref);
    const auto value = [&] { return wholeNumber(tree_.describe(ref).text); };
    // An "@data" list counts only when its owner is node 0 of its dump. The row number serves as
    // the id, so row 0 gets no name and row 7 gets name 7.
    if (parentName == "@data" && grand && grand->node == 0) {
        // element k of the lists is switch or variable k
        const auto number = static_cast<int64_t>(tree_.rowOf(ref));
        if (grandType == "Game_Switches")
            return named(settings_.SwitchNames, number);
        if (grandType == "Game_Variables")
            return named(settings_.VariableNames, number);
    }
    // The key sits between braces: "{12}" gives id 12. A key that is not a whole number gives no
    // id and so an empty name.
    if (grandType == "Game_Party" && name.size() > 2 && name.front() == '{') {
        // the inventories are keyed by id
        const std::optional<int64_t> id = wholeNumber(std::string_view(name).substr(1, name.size() - 2));
        if (parentName == "@items")
            return named(settings_.ItemNames, id);
        if (parentName == "@weapons")
            return named(settings_.WeaponNames, id);
        if (parentName == "@armors")
            return named(settings_.ArmorNames, id);
    }
    if (parentType == "Game_Actor") {
        if (name == "@weapon_id")
            return named(settings_.WeaponNames, value());
        // Matches names such as "@armor1_id", whatever stands between the two ends.
        if (name.starts_with("@armor") && name.ends_with("_id"))
            return named(settings_.ArmorNames, value());
    }
    if (grandType == "Game_Actor" && parentName == "@skills")
        return named(settings_.SkillNames, value());
    return {};
}

QVariant ObjectModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::TextAlignmentRole))
        return {};
    const ObjectRef ref = refOf(index);
    if (role == Qt::TextAlignmentRole)
        return index.column() == OffsetColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    switch (index.column()) {
    case NameColumn: return QString::fromStdString(tree_.nameOf(ref));
    case TypeColumn: return QString::fromStdString(tree_.describe(ref).type);
    case ValueColumn: {
        const ValueDescription d = tree_.describe(ref);
        if (d.type == "link")
            return QStringLiteral("\u2192 ") + QString::fromStdString(d.text);
        return valueText(d);
    }
    case GameNameColumn: return gameName(ref);
    // toUpper() raises the prefix along with the digits, so it is put back afterwards: 0x1a2f,
    // then 0X1A2F, then 0x1A2F.
    case OffsetColumn: return QStringLiteral("0x%1").arg(tree_.offsetOf(ref), 0, 16).toUpper().replace(QStringLiteral("0X"), QStringLiteral("0x"));
    default: return {};
    }
}

QVariant ObjectModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn: return tr("Name");
    case TypeColumn: return tr("Type");
    case ValueColumn: return tr("Value");
    case GameNameColumn: return tr("Game name");
    case OffsetColumn: return tr("Offset");
    default: return {};
    }
}

} // namespace quarlo
