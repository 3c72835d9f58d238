#pragma once
// What the distribution and the orders registers do alike with their working sets: the columns of
// a set opened empty, the grid's columns, the marks of the rows for the exchange file, what the
// register read of each row's record, and a row given back its stored values after a failed write.

#include "data/StoredRow.h"
#include "platform/memdata/MemTable.h"
#include "platform/widgets/DataGridColumn.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

#include <functional>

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

// The statement that appends a record with `columns`, each bound to its own name.
QString insertStatement(const QString& quotedTable, const QStringList& columns);

// Runs a print; whatever escapes it but a silent abort is told as `failure`.
void runPrint(const std::function<void()>& print, const QString& failure);

// What the register read of the records its rows show, by each row's running number: a row's
// stored values as loaded, or as the register itself last wrote them, which may read back otherwise
// than the row shows them (a name stored with Latin "i", a column the writer leaves empty). A row's
// record is written only while, under the save lock, it still holds them (recordHolds); the record
// number they keep is only a hint, and a row shown but never read (a row not stored) has none.
class ReadRecords {
public:
    ReadRecords(const QString& recNoColumn, const QString& recIdColumn);
    // Every row of `ws` as it stands, after a load (none for a set emptied).
    void takeAll(const MemTable& ws);
    // The image of row `row` of `ws`; null when the register has none.
    RowImage* find(const MemTable& ws, int row);
    void put(const MemTable& ws, int row, const RowImage& image);
    void remove(const MemTable& ws, int row);
    // `value` written into `column` of the records of every row shown.
    void setInAll(const QString& column, const QVariant& value);

private:
    QString m_recNo;
    QString m_recId;
    QHash<qint64, RowImage> m_images;
};

// Gives row `row` of `ws` the values of `image` (what its record holds), after a write that failed:
// the row shows what the table holds, not the values that were not stored.
void showImage(MemTable& ws, int row, const RowImage& image);

}  // namespace distr
