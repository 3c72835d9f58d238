/*
 * Takes an image of a loaded row and compares it, value by value, with what a database table holds
 * now. RowImage::of makes the image; recordHolds and reread then fetch one record by its rowid,
 * while recordsHolding goes through the whole table. Matching goes through rowHolds, which brings
 * both sides to the window's column type with asColumn before sameStoredValue compares them.
 * Nothing here takes a lock or writes to a table, so a caller that means to write must already
 * hold the save lock.
 */
#include "data/StoredRow.h"

#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"

namespace {

QString rightTrimmed(QString s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == u' ')
        --n;
    s.truncate(n);
    return s;
}

// The value as the window's column holds it; a value it cannot hold stays as it is (and then
// compares unequal to anything the window could have read).
QVariant asColumn(const MemField& f, const QVariant& v) {
    try {
        MemField loose = f;
        loose.size = 0;  // a stored text never fails the width check
        return MemTable::convert(loose, v);
    } catch (const MemTableError&) {
        return v;
    }
}

// Whether row `row` of `q` holds the image's values in every column both have.
bool rowHolds(const sql::Query& q, int row, const RowImage& image) {
    for (int i = 0; i < image.fields.size(); ++i) {
        const int c = q.columnIndex(image.fields[i].name);
        if (c < 0)
            continue;
        const MemField& f = image.fields[i];
        // Both sides pass the same conversion, so a value that differs only in the type it arrives
        // in still counts as equal.
        if (!sameStoredValue(f.type, asColumn(f, q.value(row, c)), asColumn(f, image.values[i])))
            return false;
    }
    return true;
}

}  // namespace

RowImage RowImage::of(const MemTable& ws, int row, const QString& recNo, const QStringList& skip) {
    RowImage image;
    const int recCol = ws.fieldIndex(recNo);
    // Without a recNo column rec stays invalid, isStored() is false, and recordHolds later refuses
    // the row.
    if (recCol >= 0)
        image.rec = ws.value(row, recCol);
    for (int c = 0; c < ws.fieldCount(); ++c) {
        const MemField& f = ws.fields()[c];
        if (c == recCol || skip.contains(f.name, Qt::CaseInsensitive))
            continue;
        image.fields << f;
        image.values << ws.value(row, c);
    }
    return image;
}

QVariant RowImage::value(const QString& column) const {
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return values[i];
    return {};
}

// Matches names without regard to case; a column the image lacks is ignored. The value is kept as
// given, since rowHolds converts it when comparing.
void RowImage::setValue(const QString& column, const QVariant& v) {
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(column, Qt::CaseInsensitive) == 0)
            values[i] = v;
}

bool sameStoredValue(MemField::Type type, const QVariant& a, const QVariant& b) {
    if (type == MemField::Text) {
        // "AB" and "AB  " are equal, but " AB" and "AB" are not: only blanks at the end are
        // dropped.
        const QString x = a.isValid() ? rightTrimmed(a.toString()) : QString();
        const QString y = b.isValid() ? rightTrimmed(b.toString()) : QString();
        return x == y;
    }
    return MemTable::compareValues(type, a, b) == 0;
}

bool recordHolds(sql::Connection& db, const QString& quotedTable, const RowImage& image) {
    if (!image.isStored())
        return false;
    sql::Query q(db, QStringLiteral("SELECT * FROM %1 WHERE rowid = :paRec").arg(quotedTable));
    q.bind(QStringLiteral("paRec"), image.rec);
    q.exec();
    return q.rowCount() == 1 && rowHolds(q, 0, image);
}

RowImage reread(sql::Connection& db, const QString& quotedTable, const RowImage& image) {
    RowImage now = image;
    if (!image.isStored())
        return now;
    sql::Query q(db, QStringLiteral("SELECT * FROM %1 WHERE rowid = :paRec").arg(quotedTable));
    q.bind(QStringLiteral("paRec"), image.rec);
    q.exec();
    if (q.rowCount() != 1) {
        // A record that is gone loses only its number; the values stay as they were in the image
        // passed in.
        now.rec = QVariant();
        return now;
    }
    for (int i = 0; i < now.fields.size(); ++i) {
        const int c = q.columnIndex(now.fields[i].name);
        if (c >= 0)
            now.values[i] = asColumn(now.fields[i], q.value(0, c));
    }
    return now;
}

QVector<qint64> recordsHolding(sql::Connection& db, const QString& quotedTable, const RowImage& image) {
    // The rowid is selected first, so column 0 below is the record number. Rows with equal values
    // are all returned.
    sql::Query q(db, QStringLiteral("SELECT rowid AS StoredRowRec, * FROM %1").arg(quotedTable));
    q.exec();
    QVector<qint64> out;
    for (int r = 0; r < q.rowCount(); ++r)
        if (rowHolds(q, r, image))
            out << q.value(r, 0).toLongLong();
    return out;
}

void standOnRowHolding(MemTable& ws, const QString& recNo, sql::Connection& db, const QString& quotedTable,
                       const RowImage& image, int fallback) {
    if (ws.isEmpty())
        return;
    const int recCol = ws.fieldIndex(recNo);
    const QVector<qint64> holding =
        image.isStored() && recCol >= 0 ? recordsHolding(db, quotedTable, image) : QVector<qint64>();
    // With several matching records, the first one in the order of ws becomes current.
    for (int r = 0; !holding.isEmpty() && r < ws.rowCount(); ++r) {
        const QVariant v = ws.value(r, recCol);
        if (!v.isNull() && holding.contains(v.toLongLong())) {
            ws.setCurrentRow(r);
            return;
        }
    }
    // The fallback is held inside the set: 7 in a set of 5 rows gives row 4, and -1 gives row 0.
    ws.setCurrentRow(qBound(0, fallback, ws.rowCount() - 1));
}
