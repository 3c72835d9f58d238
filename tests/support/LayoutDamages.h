#pragma once
// The ways a table file or a template can hold other columns than its layout: a column left out,
// one of another type, one narrowed, one renamed, a name that fills all eleven bytes of its
// descriptor with no zero byte after it, and two columns of one name. Each is written over the
// file at `path` from the layout of `table` in the registry (the first two columns carry the
// change, so every table has them), and says in a few words of the user's text what a refusal of
// it names: the column and what differs (empty where only the file is sure to be named, as a
// header check may name it first).

#include "platform/dbf/DbfFile.h"
#include "schema/Schema.h"
#include "support/TableFiles.h"

#include <QFile>
#include <QString>
#include <QVector>

#include <functional>

namespace layoutdamage {

struct Case {
    const char* name;
    // Writes the file at `path` from the layout of `table`, changed; returns what a refusal says.
    std::function<QString(const QString& path, const QString& table)> write;
};

inline QString typeAndWidth(const dbf::Field& f) {
    QString s = QStringLiteral("%1 %2").arg(QLatin1Char(f.type)).arg(f.length);
    if (f.decimals > 0)
        s += QStringLiteral(".%1").arg(f.decimals);
    return s;
}

// The layout of `table` with `change` applied, written at `path`.
inline QVector<dbf::Field> writeChanged(const QString& path, const QString& table,
                                        const std::function<void(QVector<dbf::Field>&)>& change) {
    QVector<dbf::Field> fields = schema::findTable(table)->fields;
    change(fields);
    QFile::remove(path);
    dbf::DbfFile::create(path, fields, schema::kLanguage);
    return fields;
}

// Overwrites the 11 name bytes of descriptor `index` (from 0) of the file at `path`.
inline bool setNameBytes(const QString& path, int index, const QByteArray& name) {
    QByteArray bytes = tablefile::bytesOf(path);
    const int at = 32 + 32 * index;
    if (bytes.size() < at + 32)
        return false;
    for (int i = 0; i < 11; ++i)
        bytes[at + i] = i < name.size() ? name[i] : '\0';
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline const QVector<Case>& cases() {
    static const QVector<Case> all = {
        {"a column left out",
         [](const QString& path, const QString& table) {
             const dbf::Field gone = schema::findTable(table)->fields[1];
             writeChanged(path, table, [](QVector<dbf::Field>& f) { f.remove(1); });
             return QStringLiteral("немає поля %1 (%2)").arg(gone.name, typeAndWidth(gone));
         }},
        {"a column of another type",
         [](const QString& path, const QString& table) {
             const dbf::Field was = schema::findTable(table)->fields[1];
             dbf::Field now = was;
             now.type = was.type == 'C' ? 'N' : 'C';
             now.decimals = 0;
             if (now.length > 19 && now.type == 'N')
                 now.length = 19;
             writeChanged(path, table, [&](QVector<dbf::Field>& f) { f[1] = now; });
             return QStringLiteral("поле %1 має тип і ширину %2, а має бути %3")
                 .arg(was.name, typeAndWidth(now), typeAndWidth(was));
         }},
        {"a column narrowed",
         [](const QString& path, const QString& table) {
             const dbf::Field was = schema::findTable(table)->fields[1];
             dbf::Field now = was;
             now.length = was.length - 1;
             if (now.type == 'D')
                 now.type = 'C';
             writeChanged(path, table, [&](QVector<dbf::Field>& f) { f[1] = now; });
             return QStringLiteral("поле %1 має тип і ширину %2, а має бути %3")
                 .arg(was.name, typeAndWidth(now), typeAndWidth(was));
         }},
        {"a column renamed",
         [](const QString& path, const QString& table) {
             const dbf::Field was = schema::findTable(table)->fields[1];
             writeChanged(path, table, [](QVector<dbf::Field>& f) { f[1].name = QStringLiteral("RENAMED"); });
             return QStringLiteral("немає поля %1").arg(was.name);
         }},
        {"a name of 11 bytes with no zero byte",
         [](const QString& path, const QString& table) {
             writeChanged(path, table, [](QVector<dbf::Field>&) {});
             setNameBytes(path, 1, "ABCDEFGHIJK");
             return QString();
         }},
        {"two columns of one name",
         [](const QString& path, const QString& table) {
             const QVector<dbf::Field> fields = writeChanged(path, table, [](QVector<dbf::Field>&) {});
             setNameBytes(path, 1, fields[0].name.toLatin1());
             return QString();
         }},
    };
    return all;
}

}  // namespace layoutdamage
