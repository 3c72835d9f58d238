#pragma once
// Data folders for the tests of the data module and the main window: the empty database of the
// schema registry, with the books a test needs rewritten with its rows.

#include "platform/dbf/DbfFile.h"
#include "schema/Schema.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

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

}  // namespace fixture
