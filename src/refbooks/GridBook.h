#pragma once
// The protocol of the books edited straight in the grid (funds, accounts, recipients, purposes,
// distribution accounts, budgets, the network).
//
// Every row carries a state: 0 stored (in the table and the cache), 50 new (typed in, cache only),
// 3 deleted (set in the table, then deleted there; the cache shows it until it is next loaded). A
// blank state counts as 0, in the cache and in every statement. No statement ever writes 50.
//
// Add stores the last row when it is new and appends a fresh new row; OK stores the current row
// when it is new and otherwise closes; a cell edit of a stored row is written at once by a
// one-column UPDATE; Delete asks, then marks and deletes the row. The cache changes only after
// the statements behind it succeeded, so it never shows what the table does not hold; a key is
// refused when a stored row of the table already has it, also when a cell edit changes it.

#include "refbooks/clBookFrame.h"

#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <stdexcept>

namespace sql {
class Connection;
}

// A failed row or value check; its text is the book's message.
class BookCheckError : public std::runtime_error {
public:
    explicit BookCheckError(const QString& message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

class TGridBook : public TBookFrame {
    Q_OBJECT
public:
    enum RowState { Stored = 0, Deleted = 3, New = 50 };

    TGridBook(MemTable& cache, const QString& caption, QWidget* parent = nullptr);

    // Pick mode: whole rows, no cell editing; Enter and a double click choose the row.
    void setPickMode();
    bool isPickMode() const;

    // --- the protocol (the book's own commands call these)
    void Add();      // the Add command
    void Ok();       // "OK"
    void Delete();   // the Delete command
    // The cell edit of the current row's `field`: checks and writes a stored row; the typed value
    // stays what the cache keeps. Throws BookCheckError / the statement's error to refuse it.
    void ValidateCell(const QString& field, const QVariant& value);
    // The one-column UPDATE of the current (stored) row, found by the key it holds now.
    void UpdateColumn(const QString& field, const QVariant& value);
    // The state of a cache row (blank = 0) and of the current row (-1 without a row).
    int stateOf(int row) const;
    int currentState() const;

    // The UPDATE template as it stands (line 3 is the SET line of the last cell edit).
    const QStringList& updateTemplate() const { return m_update; }

protected:
    // --- what a book gives
    // The state column and the key columns, as the cache names them.
    virtual QString stateField() const = 0;
    virtual QStringList keyFields() const = 0;
    // The table in NDI (or in the data folder, with dataFolder()).
    virtual QString tableName() const = 0;
    virtual bool dataFolder() const { return false; }
    // The initial values of a new row (the state is set to 50 afterwards).
    virtual void initRow(MemTable& cache) = 0;
    // Throw BookCheckError with the rule's message.
    virtual void CheckRow() = 0;
    virtual void CheckValue(const QString& field, const QVariant& value) = 0;
    virtual QString duplicateMessage() const = 0;
    virtual QString storedMessage() const = 0;
    // Inserts the current cache row into the table with state 0.
    virtual void insertRow() = 0;
    // What a cell edit writes for the typed value (a book converts its texts here).
    virtual QVariant writtenValue(const QString& field, const QVariant& value) const { return value; }
    // The statements of Delete: the state set to TAG, then the record deleted (key parameters are
    // named like the key columns).
    virtual QString upTagSql() const = 0;
    virtual QString deleteSql() const = 0;

    // Sets up the columns; editable columns get the cell edit of their field.
    void setBookColumns(QVector<GridColumn> columns);
    // The UPDATE template: six lines, line 3 the empty line after "SET".
    void setUpdateTemplate(const QStringList& lines) { m_update = lines; }

    sql::Connection& connection() const;
    qint64 exec(const QString& sqlText, const QVariantMap& params) const;
    // The key parameters of the current row (named like the key columns, with `suffix`).
    QVariantMap keyParams(const QString& suffix = QString()) const;

    // A stored row with the current row's key (the values given, or those of the current row) in
    // the table or in the cache (other than `skipRow`); moves the cache onto a cached one when
    // asked. True when there is one; then the book's duplicate message has been shown.
    bool isDuplicate(const QVariantList& key, int skipRow, bool moveToFound = true);
    QVariantList currentKey() const;

private:
    // Stores the current new row: check, duplicate test, insert, state 0, message. False when it
    // was not stored (the reason was shown).
    bool storeCurrent();

    QStringList m_update;
    QStringList m_editable;  // the fields a cell edit may write
};
