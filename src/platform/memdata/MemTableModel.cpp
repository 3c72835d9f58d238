/*
 * Presents a MemTable to Qt views as a flat grid, keeping no cell values of its own: reads and
 * writes go to the table at the time of the call. The one state kept here is the freeze flag with
 * its remembered counts, which rowCount() and columnCount() return instead of the live ones.
 * thaw() compares those counts with the table's to choose between a cell update and a full reset.
 */
#include "platform/memdata/MemTableModel.h"

#include "platform/memdata/MemTable.h"

MemTableModel::MemTableModel(MemTable* table) : QAbstractTableModel(table), m_table(table) {}

int MemTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return m_frozen ? m_frozenRows : m_table->rowCount();
}

int MemTableModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return m_frozen ? m_frozenCols : m_table->fieldCount();
}

QString MemTableModel::displayText(const QVariant& v, int decimals) {
    if (!v.isValid())
        return {};
    // Decimals are clamped to 0..4, so 6 is formatted with 4 places and -1 with none.
    if (v.typeId() == qMetaTypeId<Currency>())
        return v.value<Currency>().toString(qBound(0, decimals, 4));
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    return v.toString();
}

QVariant MemTableModel::data(const QModelIndex& index, int role) const {
    // While frozen the counts above may be larger than the table now is: such cells are empty.
    const int row = index.row(), col = index.column();
    if (!index.isValid() || row >= m_table->rowCount() || col >= m_table->fieldCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_table->displayText(row, col);  // straight from the store
    case Qt::EditRole:
    case ValueRole:
        return m_table->value(row, col);
    case MarkedRole:
        return m_table->isMarked(row);
    case Qt::TextAlignmentRole: {
        const auto t = m_table->fields()[col].type;
        if (t == MemField::Integer || t == MemField::Money)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    default:
        return {};
    }
}

bool MemTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || (role != Qt::EditRole && role != ValueRole) || index.row() >= m_table->rowCount())
        return false;
    // A refused value becomes a false result, so the MemTableError does not travel up through the
    // calling view.
    try {
        m_table->setValue(index.row(), index.column(), value);
    } catch (const MemTableError&) {
        return false;
    }
    return true;
}

QVariant MemTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    // During a freeze a view may still ask for a column the table has since lost.
    if (section < 0 || section >= m_table->fieldCount())
        return {};
    return m_table->fields()[section].name;
}

Qt::ItemFlags MemTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void MemTableModel::freeze() {
    m_frozen = true;
    m_frozenRows = m_table->rowCount();
    m_frozenCols = m_table->fieldCount();
}

void MemTableModel::thaw() {
    const bool sameShape = m_frozenRows == m_table->rowCount() && m_frozenCols == m_table->fieldCount();
    if (sameShape) {
        m_frozen = false;
        // An empty table has no corner cells to name, so nothing is sent. A 100 by 5 table sends
        // (0, 0) to (99, 4).
        if (m_frozenRows > 0 && m_frozenCols > 0)
            Q_EMIT dataChanged(index(0, 0), index(m_frozenRows - 1, m_frozenCols - 1));
        return;
    }
    // The reset must open before the flag drops, so that the counts change only inside it.
    beginResetModel();
    m_frozen = false;
    endResetModel();
}
