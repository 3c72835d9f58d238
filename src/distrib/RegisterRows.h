#pragma once
// What the distribution and the orders registers do alike with their working sets: the columns of
// a set opened empty, the grid's columns, the marks of the rows for the exchange file, and a row
// given back its stored values after a failed write.

#include "platform/memdata/MemTable.h"
#include "platform/widgets/DataGridColumn.h"

#include <QString>
#include <QVector>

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

// The marks (state 4) of the rows bound for the exchange file; deleted rows (3) keep their state.
void toggleMark(MemTable& ws);  // the current row
void markAll(MemTable& ws);
void recallAll(MemTable& ws);

// Gives the current row of `ws` the values of its record (`recNo` column) in `quotedTable` again,
// after a write that failed. Best effort: the failure itself is what is shown.
void restoreRow(MemTable& ws, sql::Connection& db, const QString& quotedTable, const QString& recNo);

}  // namespace distr
