#pragma once
// Data folders for the tests of the data module and the main window: the empty database of the
// schema registry, with the books a test needs rewritten with its rows.

#include "platform/dbf/DbfFile.h"
#include "schema/Schema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <stdexcept>

namespace fixture {

// The empty database in `folder` (made when missing), without the tables named in `skip`.
inline void makeDataFolder(const QString& folder, const QStringList& skip = {}) {
    QDir().mkpath(folder);
    schema::writeSkeleton(folder);
    for (const QString& name : skip)
        QFile::remove(schema::tablePath(*schema::findTable(name), folder));
}

// Rewrites one table of the folder (a book in NDI or a table of the data folder) with these rows,
// given in the registry's column order.
inline void fillBook(const QString& folder, const QString& table, const QList<QVariantList>& rows) {
    const schema::TableDef* def = schema::findTable(table);
    if (!def)
        throw std::invalid_argument("no such table in the schema");
    const QString path = schema::tablePath(*def, folder);
    schema::createTable(*def, path);
    if (rows.isEmpty())
        return;
    dbf::DbfFile file(path, dbf::DbfFile::ReadWrite);
    for (const QVariantList& r : rows)
        file.append(r);
}

// Damage of a table file as it comes from outside. setStoredCount: the header's record count, the
// records left as they are. cutAfterRecords: the file ends after its first `records` records.
// patchField: raw bytes (padded with blanks) over one field of one record (0-based).
inline void setStoredCount(const QString& path, quint32 count) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(4))
        throw std::runtime_error("cannot patch the header");
    const char bytes[4] = {char(count & 0xFF), char((count >> 8) & 0xFF), char((count >> 16) & 0xFF), char(count >> 24)};
    f.write(bytes, 4);
}
inline void cutAfterRecords(const QString& path, int records) {
    qint64 size = 0;
    {
        dbf::DbfFile file(path, dbf::DbfFile::ReadOnly);
        size = file.headerLength() + qint64(records) * file.recordLength();
    }
    if (!QFile(path).resize(size))
        throw std::runtime_error("cannot cut the file");
}
inline void patchRecordField(const QString& path, qint64 record, const QString& column, const QByteArray& bytes) {
    qint64 at = 0;
    int length = 0;
    {
        dbf::DbfFile file(path, dbf::DbfFile::ReadOnly);
        const dbf::Field& f = file.fields().at(file.fieldIndex(column));
        at = file.headerLength() + record * file.recordLength() + f.offset;
        length = f.length;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(at))
        throw std::runtime_error("cannot patch the record");
    f.write(bytes.leftJustified(length, ' ', true));
}

// Every file under `folder` (its NDI and other subfolders too) by its path inside the folder, with
// a digest of its bytes: two snapshots are equal when nothing was added, removed or changed.
inline QMap<QString, QByteArray> folderSnapshot(const QString& folder) {
    QMap<QString, QByteArray> out;
    const QDir base(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        QByteArray digest("<unreadable>");
        if (f.open(QIODevice::ReadOnly))
            digest = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
        out.insert(base.relativeFilePath(path), digest);
    }
    return out;
}

}  // namespace fixture
