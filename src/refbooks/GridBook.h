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
//
// The table keeps a text without its trailing blanks and reads a blank text back as NULL, so a
// posted text loses its trailing blanks before any test or statement sees it (the cache then
// holds what the table holds), and a text key column is matched with NULL and blank as one value.
// An UPDATE or DELETE by key that finds no record is a failure the user is told of; the cache
// keeps its values then. A value longer than its column holds is refused, never cut.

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

// The most characters (text) or digits (whole numbers) the column `field` of a book's cache holds:
// the cache's own width, else the width the layout of `table` gives it; 0 when unknown.
int bookColumnWidth(const MemTable& cache, const QString& table, const QString& field);
// A value typed or picked for the cache's `field`, as it is posted: a text as the table keeps it
// (trailing blanks dropped, NULL when nothing is left). Throws BookCheckError, naming the column
// by `caption`, when it does not fit the column.
QVariant bookPostedValue(const MemTable& cache, const QString& table, const QString& field, const QString& caption,
                         const QVariant& value);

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
    // The value is taken as postedValue() gives it.
    void ValidateCell(const QString& field, const QVariant& typed);
    // The one-column UPDATE of the current (stored) row, found by the key it holds now.
    void UpdateColumn(const QString& field, const QVariant& value);
    // The state of a cache row (blank = 0) and of the current row (-1 without a row).
    int stateOf(int row) const;
    int currentState() const;

    // The UPDATE template as it stands (line 3 is the SET line of the last cell edit).
    const QStringList& updateTemplate() const { return m_update; }

    // A text as the table keeps it: without trailing blanks, and NULL when nothing is left.
    static QVariant storedText(const QVariant& value);
    // A text key as the statements compare it (IFNULL(column, '') = :key): never NULL.
    static QString keyText(const QVariant& value);
    // A value typed or picked for the cache's `field`, as it is posted: texts as the table keeps
    // them. Throws BookCheckError when it does not fit the column.
    QVariant postedValue(const QString& field, const QVariant& value) const;
    // The most characters (text) or digits (numbers) the column of `field` holds; 0 when unknown.
    int columnWidth(const QString& field) const;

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
    // Whether Add and OK look for a stored row with the new row's key first.
    virtual bool hasDuplicateTest() const { return true; }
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
    // Runs a statement of the book; a failure of the data layer is raised as a BookCheckError
    // with the text the user reads.
    qint64 exec(const QString& sqlText, const QVariantMap& params) const;
    // The key parameters of the current row (named like the key columns, with `suffix`); text
    // keys as keyText() gives them.
    QVariantMap keyParams(const QString& suffix = QString()) const;
    // Drops the trailing blanks of every text of the current row (posting it), as the insert
    // will store them.
    void postStoredTexts();
    // Delete's statements for the current stored row: the state 3 set in the table, the record
    // deleted there, and only then the cache row marked deleted. A record that is not found
    // fails (BookCheckError) and the cache stays.
    void deleteCurrentRecord();
    // The messages of an UPDATE / DELETE by key that found no record.
    QString noRecordToChange() const;
    QString noRecordToDelete() const;

    // A stored row with the current row's key (the values given, or those of the current row) in
    // the table or in the cache (other than `skipRow`); moves the cache onto a cached one when
    // asked. True when there is one; then the book's duplicate message has been shown.
    bool isDuplicate(const QVariantList& key, int skipRow, bool moveToFound = true);
    QVariantList currentKey() const;

private:
    // Stores the current new row: check, duplicate test, insert, state 0, message. False when it
    // was not stored (the reason was shown).
    bool storeCurrent();

    bool isTextField(const QString& field) const;

    QStringList m_update;
    QStringList m_editable;  // the fields a cell edit may write
};
