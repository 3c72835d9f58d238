#pragma once
// Small fixtures for the table file tests: layouts, whole-file bytes, a record buffer.

#include "platform/dbf/DbfFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace dbftest {

inline dbf::Field field(const char* name, char type, int length, int decimals = 0) {
    dbf::Field f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.length = length;
    f.decimals = decimals;
    return f;
}

// A field placed at offset 1 of a record, for encoding and decoding one value.
inline dbf::Field single(char type, int length, int decimals = 0) {
    dbf::Field f = field("F", type, length, decimals);
    f.offset = 1;
    return f;
}

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline quint32 le32At(const QByteArray& b, int at) {
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16 |
           quint32(quint8(b[at + 3])) << 24;
}
inline void setLe32(QByteArray& b, int at, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}
inline void setLe16(QByteArray& b, int at, quint16 v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

// The layout most tests use: text, whole number, amount, date, flag.
inline QVector<dbf::Field> sampleLayout() {
    return {field("NAME", 'C', 20), field("CNT", 'N', 6), field("SUMA", 'N', 15, 2), field("DT", 'D', 8),
            field("OK", 'L', 1)};
}

// The Python that has dbfread: the system one first, since a python3 earlier on PATH may lack it.
inline QString pythonWithDbfread() {
    for (const QString& candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess p;
        p.start(candidate, {"-c", "import dbfread"});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return candidate;
    }
    return {};
}

// Prints {path: [NAME of each record dbfread yields, ...], ...} for the files named.
inline const char* const kNames = R"(
import json, sys
import dbfread
print(json.dumps({p: [r["NAME"] for r in dbfread.DBF(p, encoding="cp1251")] for p in sys.argv[1:]}))
)";

// NAME of each record as dbfread yields it, per file.
inline QMap<QString, QStringList> namesByDbfread(const QString& python, const QStringList& paths) {
    QProcess p;
    p.start(python, QStringList{"-c", kNames} + paths);
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QMap<QString, QStringList> out;
    const QJsonObject all = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    for (const QString& path : paths)
        for (const QJsonValue& v : all.value(path).toArray())
            out[path] << v.toString();
    return out;
}

}  // namespace dbftest
