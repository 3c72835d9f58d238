// Files the program did not make, read through a Chosen connection or folder: only whole, every
// value readable, text in the code page of byte 29.

#include "platform/dbf/DbfFile.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/text/Codec.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

dbf::Field textField(const char* name, int length) {
    dbf::Field f;
    f.name = QString::fromLatin1(name);
    f.type = 'C';
    f.length = length;
    return f;
}
dbf::Field numberField(const char* name, int length, int decimals) {
    dbf::Field f = textField(name, length);
    f.type = 'N';
    f.decimals = decimals;
    return f;
}

// NOM C 10 in the given code page's bytes, S N 10.2; one record per pair.
void makeFile(const QString& path, quint8 language, const QVector<std::pair<QString, double>>& rows, bool dos) {
    dbf::DbfFile::create(path, {textField("NOM", 10), numberField("S", 10, 2)}, language);
    dbf::DbfFile f(path, dbf::DbfFile::ReadWrite);
    for (const auto& [nom, s] : rows) {
        QByteArray rec(1 + 10 + 10, ' ');
        const QByteArray text = dos ? text::toCp866(nom) : text::toCp1251(nom);
        rec.replace(1, text.size(), text);
        const QByteArray amount = QByteArray::number(s, 'f', 2).rightJustified(10, ' ');
        rec.replace(11, 10, amount);
        f.appendRaw(rec.constData());
    }
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QStringList noms(sql::Connection& c, const QString& table, const QString& where = QString()) {
    sql::Query q(c, QStringLiteral("SELECT NOM FROM %1%2").arg(sql::Connection::fileTableName(table), where));
    q.exec();
    QStringList out;
    for (int r = 0; r < q.rowCount(); ++r)
        out << q.value(r, 0).toString();
    return out;
}

}  // namespace

TEST(ChosenFile, RefusedUnlessWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.dbf"));
    makeFile(path, 0x57, {{QStringLiteral("A"), 1}, {QStringLiteral("B"), 2}, {QStringLiteral("C"), 3}}, false);
    const QByteArray whole = bytesOf(path);
    const int header = 32 + 2 * 32 + 1, record = 21;
    ASSERT_EQ(whole.size(), header + 3 * record + 1);

    {
        sql::Connection c(dir.path(), sql::Connection::Chosen);
        EXPECT_EQ(noms(c, QStringLiteral("f.dbf")), (QStringList{"A", "B", "C"}));
        // Cut after the first statement: the next one sees the change and refuses the file.
        writeBytes(path, whole.left(header + 2 * record));
        try {
            noms(c, QStringLiteral("f.dbf"));
            ADD_FAILURE() << "a cut file was read";
        } catch (const sql::SqlError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("holds 2 whole records of the 3"))) << e.message().toStdString();
            EXPECT_TRUE(e.userMessage().contains(QStringLiteral("обривається на записі 3 з 3")))
                << e.userMessage().toStdString();
        }
    }
    // The same file, cut, on a connection of the program's own tables: read as far as it goes.
    {
        sql::Connection c(dir.path(), sql::Connection::ReadOnly);
        EXPECT_EQ(noms(c, QStringLiteral("f.dbf")), (QStringList{"A", "B"}));
    }
    // A folder attached as Chosen is strict and read only too.
    {
        QTemporaryDir data;
        sql::Connection c(data.path());
        c.attachFolder(QStringLiteral("ext"), dir.path(), sql::Connection::Chosen);
        EXPECT_THROW(c.exec(QStringLiteral("SELECT * FROM ext.\"f.dbf\"")), sql::SqlError);
        writeBytes(path, whole);
        c.attachFolder(QStringLiteral("ext"), dir.path(), sql::Connection::Chosen);
        EXPECT_THROW(c.exec(QStringLiteral("DELETE FROM ext.\"f.dbf\"")), sql::SqlError);
        EXPECT_EQ(bytesOf(path), whole);
    }
    // A value that does not read fails the statement, naming record and field for the log.
    QByteArray bad = whole;
    bad.replace(header + record + 11, 10, "   12a.45 ");
    writeBytes(path, bad);
    sql::Connection c(dir.path(), sql::Connection::Chosen);
    try {
        noms(c, QStringLiteral("f.dbf"));
        ADD_FAILURE() << "an unreadable amount was read";
    } catch (const sql::SqlError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("record 2, field S"))) << e.message().toStdString();
    }
}

TEST(ChosenFile, TextInTheCodePageOfItsHeader) {
    QTemporaryDir dir;
    const QString dos = QStringLiteral("Д-15"), other = QStringLiteral("Є-7 ї");
    struct Case {
        const char* file;
        quint8 language;
        bool dosBytes;
        sql::Connection::Mode mode;
    };
    const Case cases[] = {
        {"dos26.dbf", 0x26, true, sql::Connection::Chosen},
        {"dos65.dbf", 0x65, true, sql::Connection::Chosen},
        {"dos0.dbf", 0x00, true, sql::Connection::ChosenDos},
        {"win57.dbf", 0x57, false, sql::Connection::ChosenDos},
        {"win0.dbf", 0x00, false, sql::Connection::Chosen},
        {"win3.dbf", 0x03, false, sql::Connection::ChosenDos},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.file);
        makeFile(dir.filePath(name), c.language, {{dos, 1}, {other, 2}}, c.dosBytes);
        sql::Connection conn(dir.path(), c.mode);
        EXPECT_EQ(noms(conn, name), (QStringList{dos, other})) << c.file;
        // A comparison with the text finds the row whatever the bytes on disk.
        EXPECT_EQ(noms(conn, name, QStringLiteral(" WHERE NOM = 'Д-15'")), QStringList{dos}) << c.file;
        EXPECT_EQ(noms(conn, name, QStringLiteral(" WHERE NOM IN ('Є-7 ї', 'x')")), QStringList{other}) << c.file;
    }
    // The program's own tables stay cp1251 whatever their byte says.
    sql::Connection own(dir.path(), sql::Connection::ReadOnly);
    EXPECT_EQ(noms(own, QStringLiteral("dos26.dbf")).value(0), QStringLiteral("„-15"));
}
