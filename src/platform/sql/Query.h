#pragma once
// One SQL statement with :name parameters. Every value from outside is bound, never spliced.
// A SELECT is read whole into rows of QVariant, with the columns' names and declared types.

#include "platform/sql/Connection.h"
#include "platform/sql/CutShort.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

namespace sql {

class RowSink;

struct Column {
    QString name;
    QString type;      // "TEXT", "INTEGER", "REAL", "DATE", or "" for an expression of no table
    int width = 0;     // the field's width for table columns (C length, N length), else 0
    int decimals = 0;  // N/F decimals
};

class Query {
public:
    explicit Query(Connection& connection, const QString& sqlText = QString());
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void setSql(const QString& sqlText);  // forgets the prepared statement and the bound values
    const QString& sqlText() const;

    // Binds :name (given with or without the colon). Accepted: null QVariant (NULL), QString, int,
    // qint64, double, Currency (as REAL), QDate (ISO text "YYYY-MM-DD"; an invalid date is NULL), bool.
    void bind(const QString& name, const QVariant& value);
    void clearBindings();

    // Runs the statement; a SELECT's rows are read whole. The statement stays prepared, so running
    // it again with other bound values costs no new prepare. Throws SqlError with SQLite's message
    // and the statement's text (or the missing file's name).
    void exec();
    // Runs a SELECT handing its rows one by one to `sink` (see RowReader.h) instead of keeping
    // them: rows() stays empty. For results too big to hold twice.
    void exec(RowSink& sink);

    int rowCount() const;
    int columnCount() const;
    const Column& column(int i) const;
    int columnIndex(const QString& name) const;  // without regard to case; -1 when none
    // Values: NULL -> null QVariant; integers -> qint64; reals -> double; text -> QString;
    // DATE columns -> QDate.
    const QVariant& value(int row, int col) const;
    QVariant value(int row, const QString& name) const;
    const QVector<QVariantList>& rows() const;
    qint64 rowsAffected() const;  // of the last INSERT, UPDATE or DELETE
    // The tables the last run read cut short (see Connection::setRefusesCutTables): what a grid
    // loaded from it keeps (MemTable::cutShortReads), so that a file or a print made of its rows
    // says what it lacks. Empty when the run failed or read none.
    const CutShortReads& cutShortReads() const;
    // The record the last run appended (the last one when it appended several), as the rowid
    // names it: its 1-based record number, so `UPDATE ... WHERE rowid = :rec` changes exactly it.
    // -1 when the run appended nothing. Asking writes the table's pending appends first, and the
    // number is where the record really went, also when another program appended meanwhile.
    // Throws SqlError when the pending appends cannot be written.
    qint64 lastInsertRecord() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace sql
