// The empty database: made once, never touching what is already there, and usable by the
// statements the program runs.

#include "platform/dbf/DbfFile.h"
#include "platform/files/FileOps.h"
#include "platform/sql/Query.h"
#include "platform/text/Currency.h"
#include "schema/Schema.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <ostream>

// Kept in the global namespace, where gtest's argument-dependent lookup finds it for QString;
// failure messages then show the text itself.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace {

// A file that cannot be opened gives a marker instead of an empty array, so a lost file is not
// mistaken for an empty one when contents are compared.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Entries of a folder equal to `name` without regard to case.
QStringList spellings(const QString& folder, const QString& name) {
    // Gathers each entry that matches, not just the first. On a file system that tells case apart,
    // a second file made beside the user's would lengthen the list, so comparing with a
    // one-element list proves there is no double.
    QStringList out;
    for (const QString& e : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            out << e;
    return out;
}

// Hidden entries are included, so a leftover hidden file would show as well, and sorting by name
// makes the result fit for comparison with a fixed list.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

TEST(Skeleton, MakesEveryTableOnceInItsPlace) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // writeSkeleton returns the number of tables it made: the whole registry on the first run and
    // 0 on the second, when there is nothing left to make.
    EXPECT_EQ(schema::writeSkeleton(dir.path()), schema::allTables().size());
    for (const schema::TableDef& t : schema::allTables()) {
        const QString path = schema::tablePath(t, dir.path());
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
        // Compares two conditions with each other, so it fails both for a book outside NDI and for
        // a data table inside it.
        EXPECT_EQ(QFileInfo(path).dir().dirName() == u"NDI", t.where == schema::Location::Ndi) << path.toStdString();
    }
    EXPECT_EQ(schema::writeSkeleton(dir.path()), 0);
}

TEST(Skeleton, KeepsWhatTheUserEnteredAndMakesOnlyWhatIsMissing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    schema::writeSkeleton(dir.path());
    const QString qv = dir.filePath(QStringLiteral("QV.dbf"));
    const QString budget = dir.filePath(QStringLiteral("NDI/Budget.dbf"));
    {
        // The inner block closes both files before their bytes are read below. The appended rows
        // are shorter than the layouts, 2 values of 38 for QV and 5 of 7 for Budget; values go in
        // from the first column on.
        dbf::DbfFile f(qv, dbf::DbfFile::ReadWrite);
        f.append({0, QStringLiteral("         1")});
        dbf::DbfFile b(budget, dbf::DbfFile::ReadWrite);
        b.append({QStringLiteral("9900000000"), QStringLiteral("Державний бюджет"), 750, 123, 0});
    }
    const QByteArray qvBytes = bytesOf(qv);
    const QByteArray budgetBytes = bytesOf(budget);
    // With one table removed, the next run must report exactly 1 and leave the two filled files as
    // they were, byte for byte.
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("Zplat.Dbf"))));

    EXPECT_EQ(schema::writeSkeleton(dir.path()), 1);
    EXPECT_EQ(bytesOf(qv), qvBytes);
    EXPECT_EQ(bytesOf(budget), budgetBytes);
    EXPECT_EQ(dbf::DbfFile(qv, dbf::DbfFile::ReadOnly).recordCount(), 1);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("Zplat.Dbf"))));
}

TEST(Skeleton, AFileInAnotherLetterCaseIsNotDoubled) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder and two files are set up in spellings that differ from the registry's, which
    // matters on a file system that tells case apart: a plain existence check there would miss
    // them and create doubles.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("ndi")));
    QFile odd(dir.filePath(QStringLiteral("qv.DBF")));  // not even a table: still the user's
    ASSERT_TRUE(odd.open(QIODevice::WriteOnly));
    odd.write("user data");
    odd.close();
    schema::createTable(*schema::findTable(QStringLiteral("Budget")), dir.filePath(QStringLiteral("ndi/BUDGET.DBF")));

    // Two tables count as present, qv.DBF in the data folder and BUDGET.DBF in ndi, so the number
    // made is the registry's size less 2.
    EXPECT_EQ(schema::writeSkeleton(dir.path()), schema::allTables().size() - 2);
    EXPECT_EQ(spellings(dir.path(), QStringLiteral("QV.dbf")), QStringList{QStringLiteral("qv.DBF")});
    EXPECT_EQ(bytesOf(dir.filePath(QStringLiteral("qv.DBF"))), QByteArray("user data"));
    EXPECT_EQ(spellings(dir.path(), QStringLiteral("NDI")), QStringList{QStringLiteral("ndi")});
    EXPECT_EQ(spellings(dir.filePath(QStringLiteral("ndi")), QStringLiteral("Budget.dbf")),
              QStringList{QStringLiteral("BUDGET.DBF")});
    // ZKpk was not there before, so it shows that new books go into the existing ndi folder and
    // that tablePath leads to that spelling too.
    EXPECT_TRUE(QFileInfo::exists(schema::tablePath(*schema::findTable(QStringLiteral("ZKpk")), dir.path())));
}

TEST(Skeleton, BadFoldersAndNamesAreRefusedWithoutWritingAnything) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("nowhere"));
    // Caught by hand rather than with EXPECT_THROW, because the message is examined as well: it
    // has to name the folder that was refused.
    try {
        schema::writeSkeleton(missing);
        ADD_FAILURE() << "a missing folder was accepted";
    } catch (const schema::SkeletonError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("nowhere"))) << e.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(missing));

    // A plain file takes the place of the NDI folder. The run must fail without leaving tables in
    // the data folder either, so the listing afterwards holds this file alone, with its content
    // unchanged.
    QFile ndi(dir.filePath(QStringLiteral("NDI")));
    ASSERT_TRUE(ndi.open(QIODevice::WriteOnly));
    ndi.write("not a folder");
    ndi.close();
    EXPECT_THROW(schema::writeSkeleton(dir.path()), schema::SkeletonError);
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("NDI")});
    EXPECT_EQ(bytesOf(dir.filePath(QStringLiteral("NDI"))), QByteArray("not a folder"));

    QTemporaryDir fixture;
    ASSERT_TRUE(fixture.isValid());
    // The known name comes first and the unknown one second. The folder must still be empty
    // afterwards, so one bad name may not leave the good table behind.
    EXPECT_THROW(schema::makeFixture(fixture.path(), {QStringLiteral("QV"), QStringLiteral("Zvdb_26")}),
                 schema::SkeletonError);
    EXPECT_TRUE(entriesOf(fixture.path()).isEmpty());
}

// The document writer's INSERT into the empty table, then the export's copy of the template filled
// by position from it, then the payment-order window's commitment chooser on its scratch template.
TEST(Skeleton, DocumentStatementsRunOnTheEmptyDatabase) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    schema::writeSkeleton(dir.path());
    sql::Connection c(dir.path());

    // The parameter :S fills both S and S1, and :DA fills three date columns, so one bind serves
    // several places. S1 is the amount that the second chooser statement reads further down.
    sql::Query ins(c, QStringLiteral(
        "INSERT INTO \"QV.dbf\" (OP, ND, DA, MFOP, NLSA, KOKPOR, RRAX, KVK, KPK, KPOL, S, KFK, KEKV, S1, "
        "NAZB, MFO, NLSK, KOKPO, POLUT, NAZ, VZK, SK, NAMER, DATERZ, NREE, NDOC, DATEDOC) VALUES (0, :ND, :DA, "
        "820172, '35412000123456', '12345678', '000000000123', 750, 7501010, 123, :S, 0, 2210, :S, 'Банк', "
        "820172, '35419000000001', '87654321', 'Отримувач', :NAZ, 6, 1, 'Установа', :DA, 0, 'Д-1', :DA)"));
    // The number is padded on the left to the 10 characters of ND, and the blanks must survive the
    // way through both tables.
    ins.bind(QStringLiteral("ND"), QStringLiteral("         7"));
    ins.bind(QStringLiteral("DA"), QDate(2026, 3, 5));
    ins.bind(QStringLiteral("S"), QVariant::fromValue(Currency::parse(QStringLiteral("1234.56"))));
    // 160 letters fill NAZ to its full width, so a layout with a narrower column, or one that
    // counted two bytes for a Cyrillic letter, would cut the text and fail the comparison below.
    ins.bind(QStringLiteral("NAZ"), QString(160, u'Я'));
    ins.exec();

    // This commitment of 2000 agrees with the document above in KEKV, recipient account, document
    // date and document number. Those are the four values the last query groups by, so changing
    // one of them here would split the group.
    sql::Query finIns(c, QStringLiteral(
        "INSERT INTO \"FINZB.dbf\" (OP, NP, DATER, RRAX, KEKV, S, SO, NLSK, EDRPOUK, DATEDOCF, NDOCF) "
        "VALUES (0, 1, :D, '35412000123456', 2210, 2000, 0, '35419000000001', '87654321', :D, 'Д-1')"));
    finIns.bind(QStringLiteral("D"), QDate(2026, 3, 5));
    finIns.exec();

    // Zplat has the layout of QV, which is what lets SELECT * fill the copy by position. Copying
    // the file leaves the template itself empty for later use.
    files::copyFile(dir.filePath(QStringLiteral("Zplat.Dbf")), dir.filePath(QStringLiteral("fplat.dbf")));
    sql::Query exp(c, QStringLiteral("INSERT INTO \"fplat.dbf\" SELECT * FROM \"QV.dbf\" WHERE OP <> 3"));
    exp.exec();
    sql::Query back(c, QStringLiteral("SELECT ND, DA, S, NAZ, NDOC FROM \"fplat.dbf\""));
    back.exec();
    ASSERT_EQ(back.rowCount(), 1);
    EXPECT_EQ(back.value(0, 0).toString(), QStringLiteral("         7"));
    EXPECT_EQ(back.value(0, 1).toDate(), QDate(2026, 3, 5));
    EXPECT_DOUBLE_EQ(back.value(0, 2).toDouble(), 1234.56);
    EXPECT_EQ(back.value(0, 3).toString(), QString(160, u'Я'));
    EXPECT_EQ(back.value(0, 4).toString(), QStringLiteral("Д-1"));

    files::copyFile(dir.filePath(QStringLiteral("ZfinzbP1.Dbf")), dir.filePath(QStringLiteral("FinzbTmp.Dbf")));
    // Brings in the commitment with Sf = 2000 and Sp = 0; the following statement adds the payment
    // with Sf = 0 and Sp = 1234.56. The account is matched against Rrax here but against Nlsa
    // there, because RRAX of the QV row holds a different number.
    sql::Query chooser(c, QStringLiteral(
        "INSERT INTO \"FinzbTmp.dbf\" (Kekv, Datedocr, NdocF, Nlsk, Edrpoukr, Sf, SOf, Sp) "
        "SELECT Kekv, DatedocF, NdocF, Nlsk, Edrpouk, S, SO, 0 FROM \"FINZB.dbf\" WHERE Rrax = :paRrax AND OP <> 3"));
    chooser.bind(QStringLiteral("paRrax"), QStringLiteral("35412000123456"));
    chooser.exec();
    sql::Query paid(c, QStringLiteral(
        "INSERT INTO \"FinzbTmp.dbf\" (Kekv, Datedocr, NdocF, Nlsk, Edrpoukr, Sf, SOf, Sp) "
        "SELECT KEKV, Datedoc, Ndoc, Nlsk, Kokpo, 0, 0, S1 FROM \"QV.dbf\" WHERE Nlsa = :paRrax AND OP <> 3"));
    paid.bind(QStringLiteral("paRrax"), QStringLiteral("35412000123456"));
    paid.exec();
    // Both rows fall into one group, and the sum is (2000 - 0) + (0 - 1234.56) = 765.44, the part
    // of the commitment not yet paid.
    sql::Query left(c, QStringLiteral(
        "SELECT Kekv, NdocF, SUM(Sf - Sp) AS Zs FROM \"FinzbTmp.dbf\" GROUP BY Kekv, Datedocr, NdocF, Nlsk"));
    left.exec();
    ASSERT_EQ(left.rowCount(), 1);
    EXPECT_EQ(left.value(0, 0).toLongLong(), 2210);
    EXPECT_DOUBLE_EQ(left.value(0, 2).toDouble(), 765.44);
}

// The compaction of a book (template copied, filled by position from the book) and the reading
// of an empty book as the data module reads it.
TEST(Skeleton, BookStatementsRunOnTheEmptyDatabase) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    schema::writeSkeleton(dir.path());
    // The connection is opened on the NDI folder itself, so statements name the books without a
    // folder, while file operations still need the NDI prefix.
    sql::Connection ndi(dir.filePath(QStringLiteral("NDI")));

    sql::Query budget(ndi, QStringLiteral("SELECT * FROM \"Budget.dbf\""));
    budget.exec();
    EXPECT_EQ(budget.rowCount(), 0);
    // An empty book has to report its columns even though it has no rows. The count is asserted
    // before column 1 is asked for; counting from 0, that is NAME with its 63 characters.
    ASSERT_EQ(budget.columnCount(), 7);
    EXPECT_EQ(budget.column(1).width, 63);

    sql::Query in(ndi, QStringLiteral(
        "INSERT INTO \"AccDistr.dbf\" (SK, ACCOUNT, NAZ, KPK, TAG) VALUES (1, '31420000000001', 'Рахунок', 7501010, 0)"));
    in.exec();
    // The copied template gives an empty table in the layout of AccDistr, so the following SELECT
    // * puts SK, ACCOUNT, NAZ, KPK and TAG where they belong.
    files::copyFile(dir.filePath(QStringLiteral("NDI/ZAccount.dbf")), dir.filePath(QStringLiteral("NDI/AccDiTmp.Dbf")));
    sql::Query fill(ndi, QStringLiteral("INSERT INTO \"AccDiTmp.Dbf\" SELECT * FROM \"AccDistr.dbf\""));
    fill.exec();
    // Columns are read by name and in another order than they are stored, so a value that had
    // landed in the wrong column would be noticed.
    sql::Query back(ndi, QStringLiteral("SELECT ACCOUNT, KPK, NAZ FROM \"AccDiTmp.Dbf\""));
    back.exec();
    ASSERT_EQ(back.rowCount(), 1);
    EXPECT_EQ(back.value(0, 0).toString(), QStringLiteral("31420000000001"));
    EXPECT_EQ(back.value(0, 1).toLongLong(), 7501010);
    EXPECT_EQ(back.value(0, 2).toString(), QStringLiteral("Рахунок"));
}

}  // namespace
