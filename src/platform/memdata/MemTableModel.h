#pragma once
// The Qt item model over a MemTable: one row per table row, one column per field. Display text is
// the plain value (the grid formats amounts itself); the edit role and ValueRole give the typed
// value. Writing through setData() writes the table row directly.
//
// While the table's display is frozen the model keeps answering with the row and column counts it
// had when the freeze began and sends no signals; the thaw sends one update.

#include <QAbstractTableModel>

class MemTable;

class MemTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { ValueRole = Qt::UserRole + 1, MarkedRole };

    MemTable* table() const { return m_table; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Plain text of a value: numbers as digits, money with its column's decimals, dates dd.MM.yyyy.
    static QString displayText(const QVariant& v, int decimals);

private:
    friend class MemTable;
    explicit MemTableModel(MemTable* table);

    void freeze();
    void thaw();

    MemTable* m_table;
    bool m_frozen = false;
    int m_frozenRows = 0;
    int m_frozenCols = 0;
};
