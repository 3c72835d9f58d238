// A row a window read is known again only by what it held, never by its record number alone.

#include "data/StoredRow.h"
#include "platform/dbf/DbfFile.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class StoredRowTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.filePath(QStringLiteral("T.dbf"));
        dbf::DbfFile::create(path, {{QStringLiteral("NAME"), 'C', 20, 0, 0},
                                    {QStringLiteral("SUMA"), 'N', 12, 2, 0},
                                    {QStringLiteral("DAT"), 'D', 8, 0, 0},
                                    {QStringLiteral("KEKV"), 'N', 4, 0, 0}});
        dbf::DbfFile f(path, dbf::DbfFile::ReadWrite);
        f.append({QStringLiteral("r1"), 100.0, QDate(2026, 3, 1), 2110});
        f.append({QStringLiteral("r2"), 20.0, QDate(2026, 3, 2), 2110});
        f.append({QStringLiteral("r3"), 30.0, QDate(2026, 3, 2), 2110});
        f.append({QVariant(), 0.5, QVariant(), QVariant()});
        db = std::make_unique<sql::Connection>(dir.path());
    }

    // The table as a register loads it: the record number first.
    void load() {
        sql::Query q(*db, QStringLiteral("SELECT rowid AS RECNO, * FROM T"));
        ws.load(q);
    }
    RowImage imageOf(int row) const { return RowImage::of(ws, row, QStringLiteral("RECNO")); }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<sql::Connection> db;
    MemTable ws;
};

TEST_F(StoredRowTest, ARowAsReadIsHeldByItsRecordAndNoOther) {
    load();
    ASSERT_EQ(ws.rowCount(), 4);
    for (int r = 0; r < ws.rowCount(); ++r) {
        const RowImage image = imageOf(r);
        EXPECT_TRUE(recordHolds(*db, QStringLiteral("T"), image)) << r;
        EXPECT_EQ(recordsHolding(*db, QStringLiteral("T"), image), QVector<qint64>{r + 1}) << r;
    }
    // A row never stored is held by no record.
    RowImage fresh = imageOf(1);
    fresh.rec = QVariant();
    EXPECT_FALSE(recordHolds(*db, QStringLiteral("T"), fresh));
}

TEST_F(StoredRowTest, ARecordChangedOrGoneSinceTheReadIsNotTheRow) {
    struct Case {
        const char* name;
        QString change;
    } cases[] = {
        {"amount changed", QStringLiteral("UPDATE T SET SUMA = 25 WHERE rowid = 2")},
        {"name changed", QStringLiteral("UPDATE T SET NAME = 'r2 ' || 'x' WHERE rowid = 2")},
        {"date changed", QStringLiteral("UPDATE T SET DAT = '2026-04-02' WHERE rowid = 2")},
        {"deleted", QStringLiteral("DELETE FROM T WHERE rowid = 2")},
    };
    for (const Case& c : cases) {
        SetUp();
        load();
        const RowImage image = imageOf(1);
        sql::Query(*db, c.change).exec();
        EXPECT_FALSE(recordHolds(*db, QStringLiteral("T"), image)) << c.name;
        EXPECT_TRUE(recordsHolding(*db, QStringLiteral("T"), image).isEmpty()) << c.name;
    }
}

TEST_F(StoredRowTest, ACompactionThatRenumbersTheRecordsIsNoticedEvenWithTheSameCodes) {
    load();
    const RowImage r2 = imageOf(1);  // record 2
    // Another copy removes the first record and compacts: r3, of the same KEKV, is record 2 now.
    sql::Query(*db, QStringLiteral("DELETE FROM T WHERE rowid = 1")).exec();
    const QString packed = dir.filePath(QStringLiteral("P.dbf"));
    {
        dbf::DbfFile from(path, dbf::DbfFile::ReadOnly);
        dbf::DbfFile::create(packed, from.fields());
        dbf::DbfFile to(packed, dbf::DbfFile::ReadWrite);
        for (qint64 i = 0; i < from.recordCount(); ++i)
            if (!from.isDeleted(i))
                to.appendRaw(from.readRecord(i).constData());
    }
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(packed, path));
    EXPECT_FALSE(recordHolds(*db, QStringLiteral("T"), r2));
    EXPECT_EQ(recordsHolding(*db, QStringLiteral("T"), r2), QVector<qint64>{1});
}

TEST_F(StoredRowTest, AValueTheWindowChangedIsComparedAsItWasRead) {
    load();
    ws.setCurrentRow(2);
    ws.setValue(QStringLiteral("SUMA"), QVariant::fromValue(Currency::fromWhole(25)));
    ws.post();
    RowImage image = imageOf(2);
    EXPECT_FALSE(recordHolds(*db, QStringLiteral("T"), image));
    image.setValue(QStringLiteral("SUMA"), 30.0);
    EXPECT_TRUE(recordHolds(*db, QStringLiteral("T"), image));
    EXPECT_EQ(image.value(QStringLiteral("name")).toString(), QStringLiteral("r3"));
}

TEST(StoredValue, BlanksAtTheEndAndNullTextAreOneValueNumbersCompareByValue) {
    EXPECT_TRUE(sameStoredValue(MemField::Text, QStringLiteral("ab  "), QStringLiteral("ab")));
    EXPECT_TRUE(sameStoredValue(MemField::Text, QVariant(), QString()));
    EXPECT_FALSE(sameStoredValue(MemField::Text, QStringLiteral(" ab"), QStringLiteral("ab")));
    EXPECT_TRUE(sameStoredValue(MemField::Money, QVariant::fromValue(Currency::fromDouble(0.1)),
                                QVariant::fromValue(Currency::fromDouble(0.1))));
    EXPECT_FALSE(sameStoredValue(MemField::Integer, QVariant(), qint64(0)));
}

}  // namespace
