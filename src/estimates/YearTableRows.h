#pragma once
// What the registers of the estimates, of the plans of use and of the changes do alike with the
// working set of a year table: its columns while nothing is loaded, the running numbers of a load,
// the grid's read-only columns, and the writer of the rows their entry dialogs post.
//
// A stored row is named by its record number (est::kRecNoColumn), but that number is only a hint:
// another copy of the program may have compacted the table (which renumbers its records), replaced
// or emptied it since the load, and the number may now name another row, even one of the same key.
// So an edit or a delete writes the record only when, under the table's save lock, it still holds
// every value the window read of the row (RowImage, data/StoredRow.h); the key as loaded stays in
// the statement as well. Otherwise nothing is written, the user is told, and the working set is
// loaded again, so the grid shows what the table holds now.

#include "data/StoredRow.h"
#include "platform/memdata/MemTable.h"
#include "platform/widgets/DataGridColumn.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <functional>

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

// Row `row` of a working set as the window read it: its record number and every column loaded
// but the running number.
RowImage rowAsRead(const MemTable& ws, int row);

// A year table as its register writes it.
struct YearTableRows {
    MemTable& ws;               // the working set
    QString from;               // the table's name in SQL
    QStringList insertColumns;  // the columns an insert writes, in stored order
    QStringList updateColumns;  // the columns an update sets
    QString keyGuard;           // the condition on the key as loaded (:paKpol, ...)
    QString notFound;           // the text of a write whose record no longer holds the row read
    QString inserted;           // the message after an insert
    QString noRow;              // the text of a save without a current row
    // A register whose table may not be chosen leaves `from` empty and gives the table's file name
    // here: it is named in SQL by each statement, so that a name it cannot take fails there. With
    // no table at all an insert fails with `noTable` and a delete with `notFound`.
    QString table{};
    QString noTable{};
    // Loads the working set again as the register last loaded it (with its record numbers): after
    // a write that did not go through, the grid shows what the table holds now.
    std::function<void()> reload{};
};

// Stores the current row of the set under the table's save lock: an insert (mode 1) whose record
// number the row then keeps, or an update of the record `read` names (the row as the dialog read
// it, before it was edited), written only while that record still holds every value of `read`,
// with `oldKey` (the guard's parameters) in the statement too. The row then holds what the record
// holds. A row never inserted leaves the set; after a failed update nothing is written and the
// set is loaded again. Throws the failure (`notFound` when the record is not the row read).
void storeCurrentRow(const YearTableRows& rows, int mode, const QVariantMap& oldKey, const RowImage& read = {});

// Deletes the record of the current row, guarded by `key` (with :paRec) and, under the table's
// save lock, by every value of the row as shown: the row is marked deleted (KVK 0) in the set and
// in the table, then the record goes. A failure is shown; when the record was not marked nothing
// is written and the set is loaded again.
void deleteCurrentRow(const YearTableRows& rows, const QVariantMap& key);

}  // namespace est
