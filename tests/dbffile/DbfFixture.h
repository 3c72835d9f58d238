#pragma once
// Small dBase tables built byte by byte, so each test states exactly what lies on disk.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <gtest/gtest.h>

namespace dbftest {

struct Fld {
    QByteArray name;
    char type;
    int length;
    int decimals = 0;
};

// Byte strings with NULs inside.
template <size_t N>
QByteArray bin(const char (&s)[N]) { return QByteArray(s, N - 1); }

inline void putLe(QByteArray& b, int at, quint32 v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Header date 1999-01-02, so a test can see that nobody touched it.
inline QByteArray makeTable(const QVector<Fld>& fields, const QList<QByteArray>& records, quint8 version = 3,
                            bool endByte = true) {
    int recordLength = 1;
    for (const Fld& f : fields)
        recordLength += f.length;
    const int headerLength = 32 * int(fields.size()) + 33;
    QByteArray b(32, '\0');
    b[0] = char(version);
    b[1] = 99;
    b[2] = 1;
    b[3] = 2;
    putLe(b, 4, quint32(records.size()), 4);
    putLe(b, 8, quint32(headerLength), 2);
    putLe(b, 10, quint32(recordLength), 2);
    for (const Fld& f : fields) {
        QByteArray d(32, '\0');
        d.replace(0, f.name.size(), f.name);
        d[11] = f.type;
        d[16] = char(f.length);
        d[17] = char(f.decimals);
        b += d;
    }
    b += '\x0d';
    for (const QByteArray& r : records)
        b += r;
    if (endByte)
        b += '\x1a';
    return b;
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads a table with the python dbfread package (a reader that owes nothing to ours) and gives one
// line per record: the values joined by '|', as python prints them.
inline QStringList readWithDbfread(const QString& path, const char* encoding) {
    const char* script =
        "import sys, dbfread\n"
        "for r in dbfread.DBF(sys.argv[1], encoding=sys.argv[2], char_decode_errors='strict'):\n"
        "    print('|'.join(str(v) for v in r.values()))\n";
    QProcess p;
    const QString python = QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
    p.start(python, {"-c", QString::fromLatin1(script), path, QString::fromLatin1(encoding)});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QString out = QString::fromUtf8(p.readAllStandardOutput());
    out.remove(u'\r');
    QStringList lines = out.split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace dbftest
