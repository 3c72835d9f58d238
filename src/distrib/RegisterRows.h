#pragma once
// What the distribution and the orders registers do alike with their working sets: the columns of
// a set opened empty, the grid's columns, the marks of the rows for the exchange file, the key that
// guards a row's record, and a row given back its stored values after a failed write.

#include "platform/memdata/MemTable.h"
#include "platform/widgets/DataGridColumn.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

#include <functional>

namespace sql {
class Connection;
}

namespace distr {

// The working set's columns when nothing is loaded: the record number `recNo`, the running number
// `recId` and the columns of the table template `templateName`, so a dialog can post into a set
// that was opened empty.
QVector<MemField> workingFields(const QString& templateName, const QString& recNo, const QString& recId);

GridColumn gridColumn(const QString& field, const QString& caption, int width, GridColumn::Kind kind,
                      bool readOnly = false);
// The column of the row's state (deleted 3, marked 4) as an image.
GridColumn stateColumn();
// The amount "Сума на перерах." of column `field`, with its total under the grid.
GridColumn transferColumn(const QString& field);

// The marks (state 4) of the rows bound for the exchange file; deleted rows (3) keep their state.
void toggleMark(MemTable& ws);  // the current row
void markAll(MemTable& ws);
void recallAll(MemTable& ws);

// Sets `values` (column, value) into the current row of `ws` and posts it.
void setRowValues(MemTable& ws, const QVariantMap& values);
// Sets `value` into `column` of every row of `ws`.
void setInAllRows(MemTable& ws, const QString& column, const QVariant& value);
// Gives the rows of `ws` their running numbers 1, 2, … in `recIdColumn` and makes the first current.
void numberRows(MemTable& ws, const QString& recIdColumn);

// The guard of a row's record: `numberCondition` (the number compared with ":paNRGL"), then
// KOKPO, KEKV and KPK (KFK under "ТКВМБ"). A blank code reads back as NULL.
QString rowKeyGuard(const QString& numberCondition);
// The values of that guard for row `row` of `ws`: `number` as ":paNRGL" and the record number of
// column `recNo` as ":paRec".
QVariantMap rowKey(const MemTable& ws, int row, const QString& recNo, const QVariant& number);
// Marks the record `key` names deleted (3), then deletes it, `keyGuard` matching the row's key:
// of two records sharing a key only this one goes. `marked` tells whether the mark was stored.
// Throws `notFound` when the row has no record or a statement finds none.
void deleteRecord(sql::Connection& db, const QString& quotedTable, const QString& keyGuard, const QVariantMap& key,
                  const QString& notFound, bool& marked);
// The statement that appends a record with `columns`, each bound to its own name.
QString insertStatement(const QString& quotedTable, const QStringList& columns);

// Runs a print; whatever escapes it but a silent abort is told as `failure`.
void runPrint(const std::function<void()>& print, const QString& failure);

// Gives the current row of `ws` the values of its record (`recNo` column) in `quotedTable` again,
// after a write that failed. Best effort: the failure itself is what is shown.
void restoreRow(MemTable& ws, sql::Connection& db, const QString& quotedTable, const QString& recNo);

}  // namespace distr
