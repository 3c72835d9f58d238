#pragma once
// What the registers of the estimates and of the plans of use do alike with the working set of a
// year table: its columns while nothing is loaded, the running numbers of a load, the grid's
// read-only columns, and the writer of the rows their entry dialogs post. Each stored row is named
// by its record number (est::kRecNoColumn) and guarded by its key as loaded, so of two records
// sharing a key only the one shown changes.

#include "platform/memdata/MemTable.h"
#include "platform/widgets/DataGridColumn.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

namespace est {

// The working set's columns when nothing is loaded: the record number (when `withRecNo`), the
// running number and the columns of the table template `templateName`.
QVector<MemField> closedFieldsOf(const QString& templateName, bool withRecNo);

// Writes the running numbers 1, 2, ... into the rows of a loaded set.
void numberRows(MemTable& ws);

// A read-only grid column; a programme or functional code shows at its book's width, and money
// follows the grid's sums setting.
GridColumn readOnlyColumn(const QString& field, const QString& caption, int width, GridColumn::Kind kind);

// The columns an update sets: all but BUDGET and KVK, which the stored record keeps.
QStringList withoutBudgetAndKvk(const QStringList& columns);

// A year table as its register writes it.
struct YearTableRows {
    MemTable& ws;               // the working set
    QString from;               // the table's name in SQL
    QStringList insertColumns;  // the columns an insert writes, in stored order
    QStringList updateColumns;  // the columns an update sets
    QString keyGuard;           // the condition on the key as loaded (:paKpol, ...)
    QString notFound;           // the text of a write whose guard found no record
    QString inserted;           // the message after an insert
    QString noRow;              // the text of a save without a current row
    // A register whose table may not be chosen leaves `from` empty and gives the table's file name
    // here: it is named in SQL by each statement, so that a name it cannot take fails there. With
    // no table at all an insert fails with `noTable` and a delete with `notFound`.
    QString table{};
    QString noTable{};
};

// Stores the current row of the set: an insert (mode 1) whose record number the row then keeps,
// or an update of the record the row came from guarded by `oldKey` (the guard's parameters).
// A row never inserted leaves the set; a failed update shows the stored values again. Throws the
// failure.
void storeCurrentRow(const YearTableRows& rows, int mode, const QVariantMap& oldKey);

// Deletes the record of the current row, guarded by `key` (with :paRec): the row is marked deleted
// (KVK 0) in the set and in the table, then the record goes. A failure is shown; a record not
// marked keeps its row as stored.
void deleteCurrentRow(const YearTableRows& rows, const QVariantMap& key);

// Puts the stored values of record `rec` back into the current row; a record no longer there
// leaves the row shown as deleted. Best effort: it runs after a failure, which is what is shown.
void restoreRow(const YearTableRows& rows, const QVariant& rec);

}  // namespace est
