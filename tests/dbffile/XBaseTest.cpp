/*
 * Drives TXBase against real dBase files in a temporary directory and compares the bytes on disk,
 * the component's state and its error texts with exact expectations. A test builds a table with
 * makeTable, opens it by setting the file name and activating, then works in the order Append,
 * GotoRecord, SetFieldByName, Post. That order matters because Append leaves the current record
 * where it was, and a field is set in the current record. Tests that check written bytes close the
 * table before reading the file back. Refusals arrive as EXBaseException, whose message() is the
 * component's fixed wording and whose userMessage() is the Ukrainian text for the user.
 */
#include "dbffile/XBase.h"

#include "DbfFixture.h"
#include "platform/text/Codec.h"
#include "support/FailingWrites.h"

#include <csignal>
#include <sys/resource.h>

using namespace dbftest;

namespace {

// Runs f and turns a refusal into its message, so one EXPECT_EQ can check it. A call that goes
// through gives "<no error>", which matches none of the expected messages, so a missing refusal
// shows up as a failure. Exceptions of other types pass through and fail the test.
template <class F>
QString errorOf(F f) {
    try {
        f();
    } catch (const EXBaseException& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// Each test gets a new fixture object and so a directory of its own, which is why the tests can
// all reuse the name rozp.dbf. A TXBase local to a test is destroyed before m_dir removes the
// directory.
class XBaseTest : public ::testing::Test {
protected:
    QString path(const char* name = "rozp.dbf") const { return m_dir.filePath(QString::fromUtf8(name)); }
    // Opens `name` (given without ".dbf") in `x`.
    void open(TXBase& x, const char* name = "rozp") const {
        // The file name goes first, since activation opens whatever name is set. A missing file
        // does not throw on activation, so the Active check below is what catches it; ASSERT needs
        // a function returning void.
        x.setFilename(path(name));
        x.setActive(true);
        ASSERT_TRUE(x.Active());
    }
    QTemporaryDir m_dir;
};

// A record takes 1 + 20 + 12 + 8 = 41 bytes with its deletion mark, and the header 32 * 3 + 33 =
// 129. Several tests below write these numbers out, so a change here must be carried into them.
const QVector<Fld> kExportFields = {{"NAME", 'C', 20}, {"SUMA", 'N', 12, 2}, {"DATA", 'D', 8}};

// Record n (from 1) of a table of `recordLength`, straight from the file.
QByteArray recordOf(const QByteArray& file, int headerLength, int recordLength, int n) {
    // With a 129-byte header and 41-byte records, record 2 starts at 129 + 41 = 170.
    return file.mid(headerLength + (n - 1) * recordLength, recordLength);
}

// Walks through the whole export cycle on an empty table and then checks the file piece by piece:
// its size, the header bytes that must stay, the count, and both records.
TEST_F(XBaseTest, ExportSequenceWritesRecordsInPlace) {
    writeFile(path(), makeTable(kExportFields, {}));
    const QByteArray before = readFile(path());
    TXBase x;
    open(x);
    int appended = 0;
    // The handler is called once per Append and gets the table itself as the sender; the count is
    // compared with the two rows below.
    x.setOnAppended([&](TXBase* sender) {
        EXPECT_EQ(sender, &x);
        ++appended;
    });
    const QList<QList<QByteArray>> rows = {{"Школа №1", "1234.50", "20240131"}, {"Ліцей", "7.00", "20240201"}};
    for (const auto& row : rows) {
        x.Append();
        EXPECT_EQ(x.Recno(), 1);  // Append does not move
        // The new record is the last one, so its number equals the count. Without this move the
        // second row would overwrite record 1, which is still current.
        x.GotoRecord(x.RecordCount());
        // Field names match whatever their case: "name" and "Suma" reach NAME and SUMA. The
        // QByteArray overload stores the bytes as given, so the CP866 conversion is done here.
        x.SetFieldByName("name", text::toCp866(QString::fromUtf8(row[0])));
        x.SetFieldByName("Suma", row[1]);
        x.SetFieldByName("DATA", row[2]);
        EXPECT_TRUE(x.Modified());
        x.Post();
        EXPECT_FALSE(x.Modified());
    }
    EXPECT_EQ(appended, 2);
    EXPECT_EQ(x.RecordCount(), 2);
    x.setActive(false);

    const QByteArray after = readFile(path());
    const int headerLength = 32 * 3 + 33, recordLength = 41;
    // The empty table was 129 + 1 = 130 bytes with its end byte; two records make it 129 + 82 =
    // 211, the first one starting where the 0x1A stood.
    ASSERT_EQ(after.size(), headerLength + 2 * recordLength);  // the old 0x1A overwritten, none added
    EXPECT_EQ(after.left(4), before.left(4));                   // version and date untouched
    // Offset 4 is the low byte of the little-endian record count, enough for counts below 256.
    EXPECT_EQ(after[4], 2);
    EXPECT_EQ(after.mid(8, headerLength - 8), before.mid(8, headerLength - 8));
    // Text is padded with blanks on the right and numbers on the left: "1234.50" has 7 bytes, so 5
    // blanks precede it in the 12-byte field.
    EXPECT_EQ(recordOf(after, headerLength, recordLength, 1),
              " " + text::toCp866(QString::fromUtf8("Школа №1")).leftJustified(20, ' ') + "     1234.5020240131");
    EXPECT_EQ(recordOf(after, headerLength, recordLength, 2),
              " " + text::toCp866(QString::fromUtf8("Ліцей")).leftJustified(20, ' ') + "        7.0020240201");
}

TEST_F(XBaseTest, AppendAfterRecordsOverwritesTheEndByte) {
    const QVector<Fld> fields = {{"A", 'C', 3}};
    writeFile(path(), makeTable(fields, {" abc", "*def"}));
    TXBase x;
    open(x);
    EXPECT_EQ(x.RecordCount(), 2);  // the deleted record counts
    // No Post follows: Append alone already puts a blank record in the file, here four blanks, one
    // for the deletion mark and three for A.
    x.Append();
    EXPECT_EQ(x.RecordCount(), 3);
    x.setActive(false);
    const QByteArray after = readFile(path());
    EXPECT_EQ(after.mid(32 + 32 + 1), QByteArray(" abc*def    "));
    EXPECT_EQ(after[4], 3);
}

// The record writer of exchange files on a disk that cannot take a record, at each of its writes:
// the user reads the file and that the disk is full, and the fault is told as one of writing.
TEST_F(XBaseTest, AWriteTheDiskCannotTakeNamesTheFileAndTheFullDisk) {
    writeFile(path(), makeTable({{"A", 'C', 3}}, {}));
    // The table is written once, before the loop, so each later round opens what the failed round
    // left behind. That file must still be accepted on opening.
    for (int nth = 1; nth <= 3; ++nth) {
        SCOPED_TRACE(nth);
        TXBase x;
        open(x);
        // Created after the table is open, so only the writes that follow are counted. It is
        // destroyed before x at the end of the round, so x is closed without the fault in force.
        const failtest::FailingWrite failing(nth, ENOSPC, 0, "rozp.dbf");
        try {
            x.Append();
            x.GotoRecord(x.RecordCount());
            x.SetFieldByName("A", QByteArray("abc"));
            x.Post();
            ADD_FAILURE() << "written";
        } catch (const EXBaseException& e) {
            EXPECT_TRUE(e.isWriteFailure());
            EXPECT_EQ(e.userMessage(), "Файл " + path() +
                                           " не записано: на диску немає вільного місця. Звільніть місце на диску й "
                                           "повторіть дію.");
        }
    }
}

// One value offered to a one-field table, with either the stored bytes or the refusal expected.
struct PlainCase {
    const char* what;
    Fld field;
    QByteArray value;
    QByteArray cell;  // expected bytes in the record, or empty when `error` is expected
    const char* error;
};
// GoogleTest finds this by its name and signature and prints the case's description instead of a
// dump of the struct's bytes.
void PrintTo(const PlainCase& c, std::ostream* os) { *os << c.what; }


// Takes the temporary directory and open() from XBaseTest and adds the case as a parameter.
class XBasePlain : public XBaseTest, public ::testing::WithParamInterface<PlainCase> {};

TEST_P(XBasePlain, StoresOrRefuses) {
    const PlainCase& c = GetParam();
    // The table starts with one blank record, so the value goes into record 1 without an Append,
    // and a refused value must leave exactly these bytes.
    const QByteArray blank(1 + c.field.length, ' ');
    writeFile(path(), makeTable({c.field}, {blank}));
    TXBase x;
    open(x);
    const QString error = errorOf([&] { x.SetFieldByName(QString::fromLatin1(c.field.name), c.value); });
    if (c.error) {
        EXPECT_EQ(error, QString::fromLatin1(c.error)) << c.what;
        // A refusal must come before the record buffer is touched; otherwise a later Post would
        // write a half-changed record.
        EXPECT_FALSE(x.Modified()) << c.what;
    } else {
        EXPECT_EQ(error, "<no error>") << c.what;
        x.Post();
    }
    x.setActive(false);
    // One field makes a header of 32 + 32 + 1 = 65 bytes, and the record follows with its deletion
    // mark first.
    const QByteArray record = readFile(path()).mid(32 + 32 + 1, 1 + c.field.length);
    EXPECT_EQ(record, c.error ? blank : " " + c.cell) << c.what;
}

// Text and logical values are cut to the field, while N and F values that do not fit are refused,
// since a cut number would be a different number. Length is judged after trailing blanks are
// dropped: "12345   " is 8 bytes but fits a field of 5, and a value of blanks alone becomes empty
// and is refused. Numbers in N fields go to the right, in F fields to the left. bin() keeps the
// NUL that a plain string literal would end at.
INSTANTIATE_TEST_SUITE_P(Cases, XBasePlain, ::testing::Values(
    PlainCase{"text cut to its field", {"NAME", 'C', 38}, QByteArray(60, 'x').replace(37, 1, "y"),
              QByteArray(37, 'x') + "y", nullptr},
    PlainCase{"number right-justified", {"SUMA", 'N', 10}, "12345", "     12345", nullptr},
    PlainCase{"number filling its field", {"SUMA", 'N', 5, 2}, "12.34", "12.34", nullptr},
    PlainCase{"number too long", {"SUMA", 'N', 5, 2}, "123.45", {}, "Data Overflow"},
    PlainCase{"float too long", {"K", 'F', 4}, "1.234", {}, "Data Overflow"},
    PlainCase{"float left-justified", {"K", 'F', 6}, "1.5", "1.5   ", nullptr},
    PlainCase{"trailing blanks do not count", {"SUMA", 'N', 5}, "12345   ", "12345", nullptr},
    PlainCase{"leading blanks kept", {"NAME", 'C', 6}, "  ab  ", "  ab  ", nullptr},
    PlainCase{"blanks only", {"NAME", 'C', 6}, "   ", {}, "Data Overflow"},
    PlainCase{"empty", {"NAME", 'C', 6}, "", {}, "Data Overflow"},
    PlainCase{"date", {"DATA", 'D', 8}, "20240131", "20240131", nullptr},
    PlainCase{"logical", {"FLAG", 'L', 1}, "TRUE", "T", nullptr},
    PlainCase{"bytes unchanged", {"NAME", 'C', 4}, bin("\x8f\xe0\x00\xff"), bin("\x8f\xe0\x00\xff"), nullptr},
    PlainCase{"lower-case name found", {"name", 'C', 2}, "ab", "ab", nullptr}));

// The component refuses a value too long and an empty one with the same words; the user's box
// tells the two apart, since only one of them is fixed by shortening the value.
TEST_F(XBaseTest, TheBoxSaysWhetherAValueIsTooLongOrEmpty) {
    writeFile(path(), makeTable({{"NOB", 'C', 6}, {"SUMA", 'N', 5, 2}}, {QByteArray(1 + 6 + 5, ' ')}));
    TXBase x;
    open(x);
    const struct {
        const char* field;
        QByteArray value;
        const char* words;
    } cases[] = {
        {"NOB", "", "Значення поля NOB порожнє: порожнє значення у файл %1 записати неможливо (Data Overflow)."},
        {"NOB", "    ", "Значення поля NOB порожнє: порожнє значення у файл %1 записати неможливо (Data Overflow)."},
        {"SUMA", "", "Значення поля SUMA порожнє: порожнє значення у файл %1 записати неможливо (Data Overflow)."},
        {"SUMA", "123.45", "Значення поля SUMA не вміщується у файл %1 (Data Overflow)."},
    };
    // message() stays the same for all four cases; only userMessage() tells an empty value from
    // one too long, and blanks alone count as empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        try {
            x.SetFieldByName(QString::fromLatin1(c.field), c.value);
            ADD_FAILURE() << "not refused";
        } catch (const EXBaseException& e) {
            EXPECT_EQ(e.message(), "Data Overflow");
            EXPECT_EQ(e.userMessage(), QString::fromUtf8(c.words).arg(QDir::toNativeSeparators(path())));
        }
    }
}

TEST_F(XBaseTest, UnknownFieldAndFieldNumbers) {
    writeFile(path(), makeTable({{"kod", 'C', 2}, {"SUMA", 'N', 5}}, {}));
    TXBase x;
    open(x);
    EXPECT_EQ(x.FieldCount(), 2);
    // Field numbers start from 1, and a name stored in lower case in the header is given back in
    // upper case.
    EXPECT_EQ(x.FieldName(1), "KOD");
    EXPECT_EQ(x.FieldName(2), "SUMA");
    EXPECT_EQ(errorOf([&] { x.FieldName(0); }), "Invalid Field Number: 0");
    EXPECT_EQ(errorOf([&] { x.FieldName(3); }), "Invalid Field Number: 3");
    EXPECT_EQ(errorOf([&] { x.SetFieldByName("KODX", QByteArray("1")); }), "Invalid Field Name");
    EXPECT_EQ(errorOf([&] { x.SetFieldByName("", QByteArray("1")); }), "Invalid Field Name");
}

TEST_F(XBaseTest, TextOverloadWritesCp1251) {
    writeFile(path(), makeTable({{"NAME", 'C', 6}}, {"       "}));
    TXBase x;
    open(x);
    x.SetFieldByName("NAME", QString::fromUtf8("Київ"));
    x.Post();
    x.setActive(false);
    // The record starts at 65 and its deletion mark takes one byte, so the field starts at 66.
    // Four Cyrillic letters make 4 bytes in CP1251 and two blanks fill the field of 6.
    EXPECT_EQ(readFile(path()).mid(66, 6), text::toCp1251(QString::fromUtf8("Київ  ")));
}

// The extension is looked for only after the last slash or backslash: a search through the whole
// path would turn /x/exch.2024/rozp into /x/exch.dbf. Only the last extension goes, so
// rozp.tmp.DBF keeps its ".tmp", and the one stored is lower-case ".dbf".
TEST_F(XBaseTest, FilenameDropsOnlyTheFilesExtension) {
    const struct {
        const char* given;
        const char* stored;
    } cases[] = {
        {"/x/exch.2024/rozp.dbf", "/x/exch.2024/rozp.dbf"},
        {"/x/exch.2024/rozp", "/x/exch.2024/rozp.dbf"},
        {"/x/exch.2024/rozp.tmp.DBF", "/x/exch.2024/rozp.tmp.dbf"},
        {"C:\\exch.2024\\rozp", "C:\\exch.2024\\rozp.dbf"},
        {"rozp", "rozp.dbf"},
    };
    TXBase x;
    for (const auto& c : cases) {
        x.setFilename(QString::fromUtf8(c.given));
        EXPECT_EQ(x.Filename(), QString::fromUtf8(c.stored)) << c.given;
    }
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("exch.2024"));
    writeFile(path("exch.2024/rozp.dbf"), makeTable(kExportFields, {}));
    // The name is given with ".DBF" but the file on disk ends in ".dbf"; it opens on a
    // case-sensitive file system because the stored extension is lower-case.
    x.setFilename(path("exch.2024/rozp.DBF"));
    x.setActive(true);
    EXPECT_TRUE(x.Active());
    EXPECT_EQ(x.FieldCount(), 3);
}

TEST_F(XBaseTest, ChangingFilenameWhileOpenReopens) {
    writeFile(path("a.dbf"), makeTable({{"A", 'C', 1}}, {" 1"}));
    writeFile(path("b.dbf"), makeTable({{"B", 'C', 1}, {"C", 'C', 1}}, {}));
    TXBase x;
    open(x, "a");
    // The field count going from 1 to 2 shows that the new file's header was read, with no call to
    // setActive.
    x.setFilename(path("b"));
    EXPECT_TRUE(x.Active());
    EXPECT_EQ(x.FieldCount(), 2);
    // The old table is closed even though the new one cannot be opened, and no exception is
    // thrown, so callers have to look at Active().
    x.setFilename(path("missing"));
    EXPECT_FALSE(x.Active());
}

TEST_F(XBaseTest, MissingFileOrClosedTable) {
    TXBase x;
    x.setFilename(path("missing"));
    x.setActive(true);
    EXPECT_FALSE(x.Active());
    // A directory carrying the table's name exists but cannot be opened as a file; it is treated
    // like a missing one.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.dbf"));
    x.setFilename(path("folder"));
    x.setActive(true);
    EXPECT_FALSE(x.Active());
    EXPECT_EQ(errorOf([&] { x.Append(); }), "Data File Not Open");
    EXPECT_EQ(errorOf([&] { x.GotoRecord(1); }), "Data File Not Open");
    EXPECT_EQ(errorOf([&] { x.SetFieldByName("A", QByteArray("1")); }), "Data File Not Open");
    EXPECT_EQ(errorOf([&] { x.Post(); }), "Data File Not Open");
    // Unlike the calls above, marking a closed table does nothing and does not throw.
    x.setDeleted(true);
    EXPECT_FALSE(x.Deleted());
}

TEST_F(XBaseTest, PositionBofEof) {
    writeFile(path(), makeTable(kExportFields, {}));
    TXBase x;
    open(x);
    EXPECT_EQ(x.RecordCount(), 0);
    // An empty table still reports record 1 as current although no such record exists, so Recno
    // alone does not prove that there is something to write.
    EXPECT_EQ(x.Recno(), 1);
    EXPECT_TRUE(x.Bof());
    EXPECT_FALSE(x.Eof());
    EXPECT_EQ(errorOf([&] { x.GotoRecord(1); }), "Record Number Out of Range");
    // With no record under Recno a Post would write a record no reader counts.
    EXPECT_EQ(errorOf([&] { x.Post(); }), "Record Number Out of Range");
    x.setActive(false);

    writeFile(path(), makeTable({{"A", 'C', 1}}, {" 1", "*2", " 3"}));
    open(x);
    EXPECT_EQ(x.Recno(), 1);
    EXPECT_TRUE(x.Bof());
    EXPECT_FALSE(x.Eof());
    EXPECT_EQ(errorOf([&] { x.GotoRecord(0); }), "Record Number Out of Range");
    EXPECT_EQ(errorOf([&] { x.GotoRecord(4); }), "Record Number Out of Range");
    EXPECT_EQ(errorOf([&] { x.GotoRecord(-1); }), "Record Number Out of Range");
    x.GotoRecord(2);
    EXPECT_TRUE(x.Deleted());
    EXPECT_FALSE(x.Bof());
    EXPECT_FALSE(x.Eof());
    x.GotoRecord(3);
    EXPECT_FALSE(x.Deleted());
    // Eof is already true on the last record itself, not one step past it, so a loop that stops on
    // Eof before handling the record would miss the last one.
    EXPECT_TRUE(x.Eof());

    int asked = 0;
    // The handler receives allowed as true and can veto the move by clearing it. The refused move
    // is silent: GotoRecord returns without an error and Recno stays at 3.
    x.setOnChanging([&](TXBase*, bool& allowed) {
        EXPECT_TRUE(allowed);
        ++asked;
        allowed = false;
    });
    x.GotoRecord(1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(x.Recno(), 3);
}

TEST_F(XBaseTest, DeletionMarkAskedAndPosted) {
    writeFile(path(), makeTable({{"A", 'C', 1}}, {" 1", " 2"}));
    TXBase x;
    open(x);
    bool allow = false;
    x.setOnDeleting([&](TXBase*, bool& allowed) {
        EXPECT_TRUE(allowed);
        allowed = allow;
    });
    // The handler refuses this one, so the mark does not change and no error is raised.
    x.setDeleted(true);
    EXPECT_FALSE(x.Deleted());
    allow = true;
    x.GotoRecord(2);
    x.setDeleted(true);
    EXPECT_TRUE(x.Deleted());
    x.Post();
    x.GotoRecord(1);
    // Set and cleared again before Post, so record 1 keeps its blank mark on disk.
    x.setDeleted(true);
    x.setDeleted(false);
    x.Post();
    x.setActive(false);
    // Only record 2 carries the asterisk, and the 0x1A stays because nothing was appended.
    EXPECT_EQ(readFile(path()).mid(65), QByteArray(" 1*2\x1a"));
}

// Checks memo storage from three sides: the block numbers in the table, the bytes of the memo
// file, and a reading by an independent reader.
TEST_F(XBaseTest, MemoRoundTrip) {
    const QVector<Fld> fields = {{"NAME", 'C', 5}, {"NOTE", 'M', 10}};
    writeFile(path(), makeTable(fields, {}, 131));
    QByteArray dbt(512, '\0');
    // The memo file's header block holds the next free block as a little-endian number; block 0 is
    // the header itself, so the first free one is 1.
    dbt[0] = 1;
    writeFile(path("rozp.dbt"), dbt);

    const QByteArray longText = QByteArray(600, 'a').replace(599, 1, "z");
    TXBase x;
    open(x);
    for (const QByteArray& note : {longText, QByteArray("short")}) {
        x.Append();
        x.GotoRecord(x.RecordCount());
        x.SetFieldByName("NAME", QByteArray("n"));
        x.SetFieldByName("NOTE", note);
        x.Post();
    }
    x.setActive(false);

    const QByteArray table = readFile(path());
    // The memo field holds its block number as text, right-justified in 10 bytes. A record is 1 +
    // 5 + 10 = 16 bytes, and two descriptors make the header 97.
    EXPECT_EQ(table.mid(32 * 3 + 1, 16), QByteArray(" n             1"));
    EXPECT_EQ(table.mid(32 * 3 + 1 + 16, 16), QByteArray(" n             3"));
    const QByteArray memo = readFile(path("rozp.dbt"));
    // The 600 bytes and two end bytes take 602, so blocks 1 and 2; "short" goes to block 3, and
    // the next free block becomes 4.
    EXPECT_EQ(memo.left(4), QByteArray("\x04\0\0\0", 4));
    EXPECT_EQ(memo.mid(512, 602), longText + "\x1a\x1a");
    EXPECT_EQ(memo.mid(3 * 512, 7), QByteArray("short\x1a\x1a"));
    EXPECT_EQ(readWithDbfread(path(), "cp1251"), (QStringList{"n|" + QString::fromLatin1(longText), "n|short"}));
}

TEST_F(XBaseTest, MemoFieldNeedsAMemoFile) {
    const QVector<Fld> fields = {{"NOTE", 'M', 10}};
    writeFile(path(), makeTable(fields, {"           "}));
    TXBase x;
    open(x);
    // With version 3 the table opens without a memo file, and the refusal comes only when the memo
    // field is set.
    EXPECT_EQ(errorOf([&] { x.SetFieldByName("NOTE", QByteArray("text")); }), "Memo Field Without Memo File");
    x.setActive(false);

    writeFile(path(), makeTable(fields, {"           "}, 131));
    x.setFilename(path());
    // With version 131 the memo file is required on opening. Its absence throws, whereas a missing
    // table file only leaves Active() false.
    EXPECT_EQ(errorOf([&] { x.setActive(true); }), "Cannot open file " + path("rozp.dbt"));
    EXPECT_FALSE(x.Active());
}

// Each case breaks one bound of the header: count at offset 4, header length at 8, record length
// at 10, or the number of fields. Opening must refuse it, leave the table closed and not change a
// byte of the file.
TEST_F(XBaseTest, BrokenHeadersRefusedOnOpening) {
    QVector<Fld> wide;
    for (int i = 0; i < 129; ++i)
        wide.append({"F" + QByteArray::number(i), 'C', 1});
    QByteArray longRecord = makeTable({{"A", 'C', 200}}, {});
    putLe(longRecord, 10, 4001, 2);
    QByteArray shortFields = makeTable({{"A", 'C', 10}}, {});
    putLe(shortFields, 10, 5, 2);
    QByteArray tooMany = makeTable({{"A", 'C', 1}}, {" 1"});
    // The count says three records while the file holds one.
    putLe(tooMany, 4, 3, 4);
    QByteArray hugeCount = makeTable({{"A", 'C', 1}}, {});
    putLe(hugeCount, 4, 0xFFFFFFFF, 4);
    QByteArray longHeader = makeTable({{"A", 'C', 1}}, {});
    putLe(longHeader, 8, 0xFFFF, 2);
    QByteArray smallHeader = makeTable({{"A", 'C', 1}}, {});
    putLe(smallHeader, 8, 31, 2);
    QByteArray noRecordLength = makeTable({{"A", 'C', 1}}, {});
    putLe(noRecordLength, 10, 0, 2);

    const QList<QPair<const char*, QByteArray>> cases = {
        {"129 fields", makeTable(wide, {})},
        {"record over 4000 bytes", longRecord},
        {"fields longer than the record", shortFields},
        {"more records than the file holds", tooMany},
        {"record count out of range", hugeCount},
        {"header past the end", longHeader},
        {"header shorter than 32", smallHeader},
        {"record length 0", noRecordLength},
        {"20 bytes", QByteArray(20, '\x03')},
        {"empty file", QByteArray()},
    };
    for (const auto& [what, bytes] : cases) {
        writeFile(path(), bytes);
        TXBase x;
        x.setFilename(path());
        EXPECT_EQ(errorOf([&] { x.setActive(true); }), "Error Reading Header Info.") << what;
        EXPECT_FALSE(x.Active()) << what;
        EXPECT_EQ(errorOf([&] { x.Append(); }), "Data File Not Open") << what;
        EXPECT_EQ(readFile(path()), bytes) << what;
    }

    // 128 fields of a 4000-byte record are still within bounds.
    QVector<Fld> widest;
    // 127 fields of 31 bytes make 3937, and with the deletion mark the last field gets 4000 - 1 -
    // 3937 = 62, so the record is exactly 4000 bytes.
    for (int i = 0; i < 128; ++i)
        widest.append({"F" + QByteArray::number(i), 'C', i < 127 ? 31 : 4000 - 1 - 127 * 31});
    writeFile(path(), makeTable(widest, {}));
    TXBase x;
    open(x);
    x.Append();
    x.GotoRecord(1);
    // The 200 bytes are cut to the 62 of the last field, which ends at the very end of the record.
    x.SetFieldByName("F127", QByteArray(200, 'q'));
    x.Post();
    EXPECT_EQ(x.FieldCount(), 128);

    QByteArray dbt(512, '\0');  // next free block 0 would write over the memo file's header
    writeFile(path(), makeTable({{"NOTE", 'M', 10}}, {}, 131));
    writeFile(path("rozp.dbt"), dbt);
    TXBase m;
    m.setFilename(path());
    EXPECT_EQ(errorOf([&] { m.setActive(true); }), "Error Reading Header Info.");
    // Too short to hold the four-byte block number. The same object is activated again, so a
    // refused opening must leave it fit for another try.
    writeFile(path("rozp.dbt"), "\x01\0");
    EXPECT_EQ(errorOf([&] { m.setActive(true); }), "Error Reading Header Info.");
}

// A header no reader of the program takes is refused before anything is written, and the user
// reads in Ukrainian that the file is damaged, not that the action failed inside the program.
TEST_F(XBaseTest, AHeaderTheProgramsReaderRefusesIsNamedAsDamaged) {
    QByteArray recordLength = makeTable(kExportFields, {});
    putLe(recordLength, 10, 42, 2);  // the fields make 41
    QByteArray noTerminator = makeTable(kExportFields, {});
    // Offset 128, where the 0x0D that closes the three descriptors stood.
    noTerminator[32 + 32 * 3] = ' ';
    // One byte too high over a record: its deletion mark taken for the header's last byte.
    QByteArray headerLength = makeTable(kExportFields, {" " + QByteArray(40, ' ')});
    // File size alone cannot reveal this: the file has 129 + 41 + 1 = 171 bytes, and 130 + 41 is
    // also 171, with the end byte taken for the record's last.
    putLe(headerLength, 8, 32 * 3 + 34, 2);
    QByteArray unknownType = makeTable(kExportFields, {});
    unknownType[32 + 11] = 'X';
    for (const QByteArray& bytes : {recordLength, noTerminator, headerLength, unknownType}) {
        writeFile(path(), bytes);
        TXBase x;
        x.setFilename(path());
        try {
            x.setActive(true);
            ADD_FAILURE() << "opened";
        } catch (const EXBaseException& e) {
            EXPECT_EQ(e.message(), "Error Reading Header Info.");
            EXPECT_TRUE(e.userMessage().startsWith("Таблицю " + path() + " пошкоджено")) << e.userMessage().toStdString();
        }
        EXPECT_FALSE(x.Active());
        EXPECT_EQ(readFile(path()), bytes);
    }
}

// The header is judged as every other reader of the program judges it, with the file's size and
// the records after it: a template whose descriptors are followed by 0x0D 0x0A (the line feed
// counted in the header) takes records where its header says; an empty one whose header counts
// its end byte is empty; one whose records read from two starts is named and left as it is.
TEST_F(XBaseTest, TheHeaderIsJudgedWithTheFile) {
    const int headerLength = 32 * 3 + 33;
    QByteArray lineFeed = makeTable(kExportFields, {" " + QByteArray("old").leftJustified(20) + "        1.00" + "20240101"});
    lineFeed.insert(headerLength, '\n');
    // The line feed at offset 129 is counted in, so the header length becomes 130 and the record
    // starts right after it.
    putLe(lineFeed, 8, headerLength + 1, 2);
    QByteArray endByte = makeTable(kExportFields, {});
    putLe(endByte, 8, headerLength + 1, 2);
    for (const QByteArray& bytes : {lineFeed, endByte}) {
        writeFile(path(), bytes);
        // One record in the first table, none in the second.
        const int records = int(quint8(bytes[4]));
        TXBase x;
        open(x);
        EXPECT_EQ(x.RecordCount(), records);
        x.Append();
        x.GotoRecord(x.RecordCount());
        x.SetFieldByName("NAME", QByteArray("new"));
        x.Post();
        x.setActive(false);
        // An outside reader must find the new record too, which shows that Append wrote it where
        // the header tells every reader to look.
        const QStringList rows = readWithDbfread(path(), "cp1251");
        ASSERT_EQ(rows.size(), records + 1);
        EXPECT_TRUE(rows.back().startsWith("new|")) << rows.back().toStdString();
    }

    QByteArray twoStarts = makeTable({{"A", 'C', 5}, {"B", 'C', 20}},
                                     {" a0   r0                  ", " a1   r1                  ", " a2   r2                  "},
                                     3, false);
    // The descriptors end at 97 but the header now says 107. Records are 26 bytes, and offsets
    // 107, 133 and 159 all fall on blanks inside field B, so each passes for a deletion mark and
    // the wrong start looks plausible.
    putLe(twoStarts, 8, 32 * 2 + 33 + 10, 2);
    writeFile(path(), twoStarts);
    TXBase x;
    x.setFilename(path());
    try {
        x.setActive(true);
        ADD_FAILURE() << "opened";
    } catch (const EXBaseException& e) {
        EXPECT_EQ(e.message(), "Error Reading Header Info.");
        EXPECT_TRUE(e.userMessage().startsWith("Таблицю " + path() + " пошкоджено: за її заголовком записи починаються "
                                               "після 107 байтів"))
            << e.userMessage().toStdString();
    }
    EXPECT_FALSE(x.Active());
    EXPECT_EQ(readFile(path()), twoStarts);
}

// A failed Append leaves the count in memory one higher than the count in the file; this test
// fixes that difference in place.
TEST_F(XBaseTest, FailedAppendKeepsTheRaisedCount) {
    writeFile(path(), makeTable({{"A", 'C', 100}}, {}));
    TXBase x;
    open(x);
    const qint64 size = readFile(path()).size();

    // A file-size limit at the current size makes the record write fail.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write fail with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // Only the soft limit is lowered, so it can be raised again. The file has 66 bytes and the new
    // 101-byte record would start at 65, so it cannot fit.
    limited.rlim_cur = rlim_t(size);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const QString error = errorOf([&] { x.Append(); });
    // The limit covers the whole process, so it is lifted before the checks, ahead of any other
    // file the test program writes.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(error, "Error Writing Record");
    EXPECT_EQ(x.RecordCount(), 1);
    x.setActive(false);
    EXPECT_EQ(readFile(path())[4], 0);  // the file's own count was not raised
}

}  // namespace
