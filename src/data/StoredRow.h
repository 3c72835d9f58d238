#pragma once
// A record a window read, written only while it still is that record.
//
// What a window loaded may be stale: another copy of the program may since have archived the
// table's rows, compacted the table (which renumbers its records) or emptied it, and a record
// number read before then may now name another row — one with the same codes, even. So a window
// that edits or deletes a loaded row keeps the row as it read it (`RowImage`), and writes the
// record only when, under the save lock of its table (SaveSection), the record of that number is
// live and still holds every one of those values (`recordHolds`). The record number is only a
// hint; the values are the identity.
//
//     const RowImage read = RowImage::of(ws, ws.currentRow(), {QStringLiteral("RECNO")});
//     ... the user edits the row ...
//     const SaveSection section(db, {QStringLiteral("Vdd")});
//     if (!recordHolds(db, QStringLiteral("Vdd"), read)) { ...show what the table holds now...; return; }
//     ... UPDATE Vdd SET ... WHERE rowid = :rec ...

#include "platform/memdata/MemTable.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace sql {
class Connection;
}

struct RowImage {
    QVariant rec;                // the record number the row was read from (NULL: never stored)
    QVector<MemField> fields;    // the columns kept, with the types the window holds them in
    QVariantList values;         // their values as read

    // Row `row` of `ws` as it stands: its record number from column `recNo` and every other
    // column but those named in `skip` (the window's own columns: a running number, a state
    // the window keeps only on screen). Columns the table does not have are left out when
    // compared.
    static RowImage of(const MemTable& ws, int row, const QString& recNo, const QStringList& skip = {});
    // The value kept for `column` (NULL when the image has no such column).
    QVariant value(const QString& column) const;
    // Gives `column` the value it had as read when the window changed it before the image was
    // taken (a cell edit posts first): the old value replaces the new.
    void setValue(const QString& column, const QVariant& v);
    bool isStored() const { return rec.isValid() && !rec.isNull(); }
};

// Whether two values of a column of type `type` are one stored value: text equal without regard
// to the blanks that end it (NULL and "" alike), numbers and money by value, dates by day.
bool sameStoredValue(MemField::Type type, const QVariant& a, const QVariant& b);

// Whether the live record `image.rec` of `quotedTable` (as statements name it) holds every value
// of `image` in the columns the table has. Call it with the table's save lock held, and write in
// the same lock: nobody can then change the record in between. False for a row never stored, a
// record deleted, gone or holding anything else.
bool recordHolds(sql::Connection& db, const QString& quotedTable, const RowImage& image);

// What record `image.rec` of `quotedTable` holds now, in the columns and types of `image`: the image
// a window keeps of a record it has just written itself, under the save lock it checked it in (a
// value may read back otherwise than the window's row shows it: a name stored with Latin "i", a
// column the writer leaves empty). Columns the table does not have keep their values; a record gone
// gives an image never stored.
RowImage reread(sql::Connection& db, const QString& quotedTable, const RowImage& image);

// The records of `quotedTable` that hold every value of `image` now (record numbers, in order),
// wherever they lie: for a window that tells a row moved by a compaction from a row gone.
QVector<qint64> recordsHolding(sql::Connection& db, const QString& quotedTable, const RowImage& image);

// After a window read its table again because a write found the record changed: makes current the
// row of `ws` (record numbers in column `recNo`) whose record holds what `image` held (a row a
// compaction moved), else the row nearest `fallback`. Nothing for an empty set.
void standOnRowHolding(MemTable& ws, const QString& recNo, sql::Connection& db, const QString& quotedTable,
                       const RowImage& image, int fallback);
