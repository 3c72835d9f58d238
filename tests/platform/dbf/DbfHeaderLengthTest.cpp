// A header whose length field does not match where the records begin: what writers leave between
// the descriptors and the records is read as ever, anything else there (a record's bytes) is
// damage that no reader reads shifted, no writer writes over and no replacement tells of as a
// table put right.

#include "DbfTestUtil.h"

#include "platform/dbf/TableReplacement.h"
#include "platform/text/Words.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace dbf;
using namespace dbftest;

inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace {

// A number first, as in most tables of the program: right-justified, so a record whose number is
// blank begins with blanks.
const QVector<Field> kLayout = {field("CNT", 'N', 6), field("NAME", 'C', 20)};
constexpr int kTerminator = 32 + 2 * 32;  // where the 0x0D is
constexpr int kHeaderLength = kTerminator + 1;
constexpr int kRecordLength = 1 + 6 + 20;

// Six records, the first with its number blank when `blankFirst`.
QByteArray sixRecords(const QString& path, bool blankFirst) {
    DbfFile::create(path, kLayout);
    {
        DbfFile f(path, DbfFile::ReadWrite);
        for (int i = 0; i < 6; ++i)
            f.append({i == 0 && blankFirst ? QVariant() : QVariant(i + 1), QStringLiteral("r%1").arg(i)});
    }
    return readAll(path);
}

// The header's length field made `more` bytes higher.
void lengthPlus(QByteArray& b, int more) { setLe16(b, 8, quint16(kHeaderLength + more)); }
// `pad` put between the 0x0D and the first record, the header's length counting it.
void padded(QByteArray& b, const QByteArray& pad) {
    b.insert(kHeaderLength, pad);
    lengthPlus(b, int(pad.size()));
}
QByteArray backlink(const QByteArray& path) { return path + QByteArray(263 - path.size(), '\0'); }

struct LengthCase {
    const char* label;
    bool blankFirst;
    std::function<void(QByteArray&)> change;
    bool damaged;
};

const LengthCase kCases[] = {
    // What the table's writers put there, read as ever.
    {"nothing after the 0x0D", false, [](QByteArray&) {}, false},
    {"a NUL after the 0x0D", false, [](QByteArray& b) { padded(b, QByteArray(1, '\0')); }, false},
    {"seven NULs", false, [](QByteArray& b) { padded(b, QByteArray(7, '\0')); }, false},
    {"blanks", true, [](QByteArray& b) { padded(b, QByteArray(4, ' ')); }, false},
    {"Visual FoxPro's backlink of NULs", false,
     [](QByteArray& b) {
         b[0] = '\x30';
         padded(b, backlink({}));
     },
     false},
    {"Visual FoxPro's backlink naming a database", false,
     [](QByteArray& b) {
         b[0] = '\x30';
         padded(b, backlink("..\\data\\budget.dbc"));
     },
     false},
    {"Visual FoxPro's backlink of NULs, the file cut short", false,
     [](QByteArray& b) {
         b[0] = '\x30';
         padded(b, backlink({}));
         b.chop(40);
     },
     false},
    // The length says more than the header is: the first record's bytes are taken for the header's.
    {"7 too many, on the first record's number", false, [](QByteArray& b) { lengthPlus(b, 7); }, true},
    {"7 too many, on the first record's blank number", true, [](QByteArray& b) { lengthPlus(b, 7); }, true},
    {"1 too many, on the first record's mark", false, [](QByteArray& b) { lengthPlus(b, 1); }, true},
    {"1 too many, on a deleted first record's mark", false,
     [](QByteArray& b) {
         b[kHeaderLength] = '*';
         lengthPlus(b, 1);
     },
     true},
    {"7 too many after a NUL", false,
     [](QByteArray& b) {
         padded(b, QByteArray(1, '\0'));
         setLe16(b, 8, quint16(kHeaderLength + 1 + 7));
     },
     true},
    {"7 too many after Visual FoxPro's backlink", false,
     [](QByteArray& b) {
         b[0] = '\x30';
         padded(b, backlink({}));
         setLe16(b, 8, quint16(kHeaderLength + 263 + 7));
     },
     true},
    // An empty table whose header counts the end byte after its 0x0D: its size agrees, and there
    // is no record to read shifted; every reader reads it empty.
    {"an empty table whose header counts its end byte", false,
     [](QByteArray& b) {
         b.truncate(kHeaderLength);
         b += '\x1A';
         setLe32(b, 4, 0);
         lengthPlus(b, 1);
     },
     false},
    {"7 too many without the end byte", false,
     [](QByteArray& b) {
         b.chop(1);
         lengthPlus(b, 7);
     },
     true},
};

class DbfHeaderLengthTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("URZB.dbf"));
        setDamageTeller([this](const QString& text) { m_told << text; });
    }
    void TearDown() override { setDamageTeller(nullptr); }

    QTemporaryDir m_dir;
    QString m_path;
    QStringList m_told;
};

TEST_F(DbfHeaderLengthTest, WhatWritersLeaveIsReadAndRecordBytesAreDamage) {
    for (const LengthCase& c : kCases) {
        SCOPED_TRACE(c.label);
        m_told.clear();
        QByteArray bytes = sixRecords(m_path, c.blankFirst);
        c.change(bytes);
        writeAll(m_path, bytes);
        if (!c.damaged) {
            DbfFile f(m_path, DbfFile::ReadOnly);
            const qint64 whole = std::min<qint64>(6, (bytes.size() - f.headerLength()) / kRecordLength);
            ASSERT_EQ(f.recordCount(), whole);
            for (qint64 i = 0; i < whole; ++i)
                EXPECT_EQ(f.readValues(i).value(1).toString(), QStringLiteral("r%1").arg(i));
            continue;
        }
        for (const DbfFile::Mode mode : {DbfFile::ReadOnly, DbfFile::ReadWrite}) {
            try {
                DbfFile f(m_path, mode);
                ADD_FAILURE() << "opened, " << f.recordCount() << " records";
            } catch (const DbfError& e) {
                EXPECT_EQ(e.fault(), Fault::Damaged) << e.what();
                EXPECT_EQ(e.file(), m_path);
                EXPECT_TRUE(e.what_().startsWith("broken header: header length ")) << e.what();
                EXPECT_TRUE(e.userMessage().startsWith("Таблицю " + m_path + " пошкоджено: за її заголовком записи "
                                                                             "починаються після "))
                    << e.userMessage();
                EXPECT_TRUE(e.userMessage().endsWith("Програма не читає і не змінює таку таблицю: відновіть її з "
                                                     "архівної копії."))
                    << e.userMessage();
            }
        }
        // A whole replacement (an installation of a sound file, a clearing that keeps the old one
        // as its backup) is not refused, but tells nothing of the file as put right and keeps no
        // copy of it: what the box says of a table with a count gone wrong is not true here.
        { const TableLock lock(m_path); }
        EXPECT_EQ(m_told, QStringList());
        EXPECT_FALSE(QFile::exists(m_path + QStringLiteral(".damaged")));
        EXPECT_EQ(readAll(m_path), bytes);
    }
}

// Where the records really begin is named when the file tells it; else what lies where they are said
// to begin.
TEST_F(DbfHeaderLengthTest, TheMessageSaysWhatWasFound) {
    QByteArray bytes = sixRecords(m_path, false);
    lengthPlus(bytes, 7);
    writeAll(m_path, bytes);
    try {
        DbfFile f(m_path, DbfFile::ReadOnly);
        ADD_FAILURE() << "opened";
    } catch (const DbfError& e) {
        EXPECT_EQ(e.userMessage(),
                  "Таблицю " + m_path +
                      " пошкоджено: за її заголовком записи починаються після 104 байтів файлу, а насправді — після "
                      "97, тож 7 байтів першого запису заголовок зараховує собі, а кожен запис прочитався б зі "
                      "зсувом. Програма не читає і не змінює таку таблицю: відновіть її з архівної копії.");
    }
    // The counts as Ukrainian says them: "після 101 байта", "4 байти".
    bytes = sixRecords(m_path, false);
    lengthPlus(bytes, 4);
    writeAll(m_path, bytes);
    try {
        DbfFile f(m_path, DbfFile::ReadOnly);
        ADD_FAILURE() << "opened";
    } catch (const DbfError& e) {
        EXPECT_TRUE(e.userMessage().startsWith("Таблицю " + m_path +
                                               " пошкоджено: за її заголовком записи починаються після 101 байта файлу, "
                                               "а насправді — після 97, тож 4 байти першого запису"))
            << e.userMessage();
    }
    bytes = sixRecords(m_path, false);
    lengthPlus(bytes, 7);
    // Records that do not fit from anywhere (a count gone wrong as well): the bytes are named.
    setLe32(bytes, 4, 60);
    writeAll(m_path, bytes);
    try {
        DbfFile f(m_path, DbfFile::ReadOnly);
        ADD_FAILURE() << "opened";
    } catch (const DbfError& e) {
        EXPECT_EQ(e.userMessage(),
                  "Таблицю " + m_path +
                      " пошкоджено: за її заголовком записи починаються після 104 байтів файлу, але опис полів "
                      "закінчується на 97-му байті, а між ним і записами стоять дані, а не порожнє доповнення "
                      "заголовка (з 104-го байта). Програма не читає і не змінює таку таблицю: відновіть її з "
                      "архівної копії.");
    }
}

// ---- layouts of files from outside ------------------------------------------------------------

// Three records with `pad` between the 0x0D and the first record, the header's length counting
// it, and the version byte `version`; `change` then makes the rest of the case.
QByteArray threeRecords(const QString& path, quint8 version, const QByteArray& pad) {
    DbfFile::create(path, kLayout);
    {
        DbfFile f(path, DbfFile::ReadWrite);
        for (int i = 0; i < 3; ++i)
            f.append({i + 1, QStringLiteral("r%1").arg(i)});
    }
    QByteArray b = readAll(path);
    b[0] = char(version);
    padded(b, pad);
    return b;
}

struct Layout {
    const char* label;
    quint8 version;
    QByteArray pad;
    std::function<void(QByteArray&)> change;  // null: as made, with the end byte
    qint64 records;                           // read whole; -1: refused as a header length gone wrong
};

const QByteArray kPath = "C:\\BUDGET\\DATA\\BUDGET.DBC";

const Layout kLayouts[] = {
    // Where the stated length and the count give the file's size, whatever a writer put after the 0x0D.
    {"0x0D 0x0A, the 0x0A counted", 0x03, "\n", {}, 3},
    {"0x0D 0x0A in FoxPro 2", 0xF5, "\n", {}, 3},
    {"0x0D 0x0A without the end byte", 0x03, "\n", [](QByteArray& b) { b.chop(1); }, 3},
    {"0x0D 0x1A counted", 0x03, "\x1A", {}, 3},
    {"0x0D 0x1A counted, an empty table", 0x03, "\x1A",
     [](QByteArray& b) {
         b.truncate(kHeaderLength + 1);
         b += '\x1A';
         setLe32(b, 4, 0);
     },
     0},
    {"0x0D 0x1A counted, an empty table without the end byte", 0x03, "\x1A",
     [](QByteArray& b) {
         b.truncate(kHeaderLength + 1);
         setLe32(b, 4, 0);
     },
     0},
    {"a path in a dBase III file", 0x03, backlink(kPath), {}, 3},
    {"a path in a FoxPro 2 file", 0xF5, backlink(kPath), {}, 3},
    {"00 01 02 03 after the 0x0D", 0x03, QByteArray("\0\x01\x02\x03", 4), {}, 3},
    {"0x0D 0x0A, a tail padded to a block", 0x03, "\n",
     [](QByteArray& b) {
         while (b.size() % 512 != 0)
             b += '\x1A';
     },
     3},
    {"0x0D 0x0A, a tail of NULs", 0x03, "\n", [](QByteArray& b) { b += QByteArray(40, '\0'); }, 3},
    // The same writers' bytes with a length too high: the first record's bytes taken for the header's.
    {"0x0D 0x0A, 1 too many", 0x03, "\n", [](QByteArray& b) { lengthPlus(b, 2); }, -1},
    {"0x0D 0x0A, 7 too many", 0x03, "\n", [](QByteArray& b) { lengthPlus(b, 8); }, -1},
    {"00 01 02 03, 1 too many", 0x03, QByteArray("\0\x01\x02\x03", 4), [](QByteArray& b) { lengthPlus(b, 5); }, -1},
    {"a path in a dBase III file, 7 too many", 0x03, backlink(kPath),
     [](QByteArray& b) { lengthPlus(b, 263 + 7); }, -1},
    {"0x0D 0x1A counted, 1 too many", 0x03, "\x1A", [](QByteArray& b) { lengthPlus(b, 2); }, -1},
    {"0x0D 0x0A, 7 too many, without the end byte", 0x03, "\n",
     [](QByteArray& b) {
         b.chop(1);
         lengthPlus(b, 8);
     },
     -1},
    {"0x0D 0x0A, 1 too many, a tail padded to a block", 0x03, "\n",
     [](QByteArray& b) {
         lengthPlus(b, 2);
         while (b.size() % 512 != 0)
             b += '\x1A';
     },
     -1},
};

TEST_F(DbfHeaderLengthTest, AHeaderTheFilesSizeAgreesWithStandsWhateverFollowsTheDescriptors) {
    const QString python = pythonWithDbfread();
    ASSERT_FALSE(python.isEmpty()) << "python3 with dbfread (python3-dbfread) is needed";
    QStringList whole;
    for (const Layout& c : kLayouts) {
        SCOPED_TRACE(c.label);
        QByteArray bytes = threeRecords(m_path, c.version, c.pad);
        if (c.change)
            c.change(bytes);
        writeAll(m_path, bytes);
        if (c.records >= 0) {
            for (const DbfFile::Mode mode : {DbfFile::ReadOnly, DbfFile::ReadWrite}) {
                DbfFile f(m_path, mode);
                ASSERT_EQ(f.recordCount(), c.records);
                for (qint64 i = 0; i < c.records; ++i) {
                    const QVariantList values = f.readValues(i);
                    EXPECT_EQ(values.value(0).toLongLong(), i + 1);
                    EXPECT_EQ(values.value(1).toString(), QStringLiteral("r%1").arg(i));
                }
                EXPECT_EQ(f.cutShortText(), QString());
            }
            EXPECT_EQ(parseHeader(bytes, bytes.size(), m_path).recordCount, c.records);
            // What dbfread reads of it, kept for once the cases are done.
            const QString kept = m_dir.filePath(QStringLiteral("layout%1.dbf").arg(whole.size()));
            writeAll(kept, bytes);
            whole << kept;
            continue;
        }
        try {
            DbfFile f(m_path, DbfFile::ReadOnly);
            ADD_FAILURE() << "opened, " << f.recordCount() << " records";
        } catch (const DbfError& e) {
            EXPECT_EQ(e.fault(), Fault::Damaged) << e.what();
            EXPECT_TRUE(e.what_().startsWith("broken header: header length ")) << e.what();
        }
        EXPECT_THROW(parseHeader(bytes, bytes.size(), m_path), DbfError);
        EXPECT_EQ(readAll(m_path), bytes);
    }
    const QMap<QString, QStringList> read = namesByDbfread(python, whole);
    for (const QString& path : whole) {
        const QStringList names = read.value(path);
        for (qsizetype i = 0; i < names.size(); ++i)
            EXPECT_EQ(names[i], QStringLiteral("r%1").arg(i)) << path;
    }
}

// A table cut inside its last record, whatever lies between its descriptors and its records: its
// whole records are read, it is named as cut, and a write puts its header right and keeps the
// file as it was found.
TEST_F(DbfHeaderLengthTest, ATableCutInsideItsLastRecordIsNamedAsCutWhateverItsPadding) {
    const struct {
        const char* label;
        QByteArray pad;
        int cut;  // bytes of the last record that are gone
    } cases[] = {
        {"blanks", QByteArray(4, ' '), 7},
        {"blanks, one byte gone", QByteArray(4, ' '), 1},
        {"blanks, longer than the cut", QByteArray(30, ' '), 20},
        {"NULs", QByteArray(4, '\0'), 7},
        {"a line feed", "\n", 7},
        {"nothing", {}, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        m_told.clear();
        QFile::remove(m_path + QStringLiteral(".damaged"));
        QByteArray bytes = threeRecords(m_path, 0x03, c.pad);
        bytes.chop(1 + c.cut);  // the end byte and the end of the last record
        writeAll(m_path, bytes);

        DbfFile f(m_path, DbfFile::ReadOnly);
        ASSERT_EQ(f.recordCount(), 2);
        for (qint64 i = 0; i < 2; ++i)
            EXPECT_EQ(f.readValues(i).value(1).toString(), QStringLiteral("r%1").arg(i));
        const QString found = QStringLiteral("Таблицю %1 пошкоджено: заголовок каже 3 записи, у файлі 2 і ще %2 поза цілими "
                                             "записами.")
                                  .arg(m_path, text::counted(kRecordLength - c.cut, QStringLiteral("байт"),
                                                             QStringLiteral("байти"), QStringLiteral("байтів")));
        EXPECT_TRUE(f.cutShortText().startsWith(found + QStringLiteral("\r\nФайл обірвано"))) << f.cutShortText();
        try {
            f.requireNotCut();
            ADD_FAILURE() << "a table cut short passed";
        } catch (const DbfError& e) {
            EXPECT_EQ(e.fault(), Fault::Damaged);
            EXPECT_TRUE(e.userMessage().startsWith(found)) << e.userMessage();
        }
        EXPECT_EQ(readAll(m_path), bytes) << "reading and naming write nothing";

        // The first write tells of it as of any table cut short, keeping the file as found.
        {
            DbfFile w(m_path, DbfFile::ReadWrite);
            w.append({9, QStringLiteral("new")});
        }
        ASSERT_EQ(m_told.size(), 1);
        EXPECT_TRUE(m_told.front().startsWith(found)) << m_told.front();
        EXPECT_EQ(readAll(m_path + QStringLiteral(".damaged")), bytes);
        DbfFile after(m_path, DbfFile::ReadOnly);
        EXPECT_EQ(after.recordCount(), 3);
        EXPECT_EQ(after.readValues(2).value(1).toString(), QStringLiteral("new"));
    }
}

// A count too high in a file that ends in its end byte after its whole records: the records counted
// are not there, and whatever is read, shown or made of the table lacks them, as of a table cut
// short. It is named so, and refused where a table cut short is.
TEST_F(DbfHeaderLengthTest, ACountTooHighBeforeTheEndByteIsNamedAsRecordsMissing) {
    QByteArray bytes = threeRecords(m_path, 0x03, {});
    setLe32(bytes, 4, 5);
    writeAll(m_path, bytes);
    const DbfFile f(m_path, DbfFile::ReadOnly);
    EXPECT_EQ(f.recordCount(), 3);
    const QString found = QStringLiteral("Таблицю %1 пошкоджено: заголовок каже 5 записів, у файлі 3.").arg(m_path);
    EXPECT_EQ(f.cutShortText(), found + QStringLiteral("\r\nПісля цих записів файл закінчується, тож у вікнах, друці "
                                                       "й файлах, зроблених з цієї таблиці, решти записів немає.\r\n"
                                                       "Якщо записів має бути більше, відновіть таблицю з архівної "
                                                       "копії."));
    const std::optional<DbfFile::CutShort> cut = f.cutShort();
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->stored, 5);
    EXPECT_EQ(cut->held, 3);
    try {
        f.requireNotCut();
        ADD_FAILURE() << "not refused";
    } catch (const DbfError& e) {
        EXPECT_EQ(e.fault(), Fault::Damaged);
        EXPECT_EQ(e.userMessage(), found + QStringLiteral(" Решти записів у файлі немає, тож таблицю не прочитано: "
                                                          "відновіть її з архівної копії."));
    }
}

// A header spoiled after the file was opened (another program wrote it meanwhile): the first write
// refuses, naming the damage, with the file as it is; nothing is told as put right.
TEST_F(DbfHeaderLengthTest, AHeaderSpoiledAfterTheOpeningRefusesTheFirstWrite) {
    const struct {
        const char* label;
        std::function<void(DbfFile&)> write;
    } writes[] = {
        {"append", [](DbfFile& f) { f.append({7, QStringLiteral("new")}); }},
        {"writeRecord", [](DbfFile& f) { f.writeRecord(5, {7, QStringLiteral("new")}); }},
        {"updateFields", [](DbfFile& f) { f.updateFields(5, {1}, {QStringLiteral("new")}); }},
        {"setDeleted", [](DbfFile& f) { f.setDeleted(5, true); }},
        {"finish", [](DbfFile& f) { f.finish(); }},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.label);
        m_told.clear();
        QByteArray bytes = sixRecords(m_path, false);
        DbfFile f(m_path, DbfFile::ReadWrite);
        lengthPlus(bytes, 7);
        writeAll(m_path, bytes);  // the same file, written over
        try {
            w.write(f);
            ADD_FAILURE() << "written";
        } catch (const DbfError& e) {
            EXPECT_EQ(e.fault(), Fault::Damaged);
            EXPECT_TRUE(e.userMessage().startsWith("Таблицю " + m_path + " пошкоджено")) << e.userMessage();
        }
        EXPECT_EQ(readAll(m_path), bytes);
        EXPECT_EQ(m_told, QStringList());
        EXPECT_FALSE(QFile::exists(m_path + QStringLiteral(".damaged")));
    }
}

// ---- two starts ---------------------------------------------------------------------------------

// A file without its end byte whose header length is too high by bytes of its first record, where
// the records read as records both from there and from where the header says: text fields end in
// blanks, and blanks read as a deletion mark and empty fields. Read from the stated length, every
// record would lose its first bytes and take the next one's (a number read blank, one record
// fewer); so the table is refused, named, and left as it is, by every reader and writer.
struct TwoStarts {
    QString label;
    QVector<Field> layout;
    int records;
    std::function<QVariantList(int)> row;
    int more;  // bytes the header length says too many
};

QVector<TwoStarts> twoStartCases() {
    QVector<TwoStarts> cases;
    cases.append({QStringLiteral("A C(5), B C(20), 3 records, 10 too many"),
                  {field("A", 'C', 5), field("B", 'C', 20)},
                  3,
                  [](int i) { return QVariantList{QStringLiteral("a%1").arg(i), QStringLiteral("r%1").arg(i)}; },
                  10});
    for (int more = 48; more <= 104; ++more)
        cases.append({QStringLiteral("N(4) + C(100), 21 records, %1 too many").arg(more),
                      {field("NUM", 'N', 4), field("NAME", 'C', 100)},
                      21,
                      [](int i) { return QVariantList{i + 1, QStringLiteral("name %1").arg(i)}; },
                      more});
    return cases;
}

TEST_F(DbfHeaderLengthTest, AFileThatLeavesTwoStartsPossibleIsNotRead) {
    for (const TwoStarts& c : twoStartCases()) {
        SCOPED_TRACE(c.label.toStdString());
        m_told.clear();
        QFile::remove(m_path);
        DbfFile::create(m_path, c.layout);
        {
            DbfFile f(m_path, DbfFile::ReadWrite);
            for (int i = 0; i < c.records; ++i)
                f.append(c.row(i));
        }
        QByteArray bytes = readAll(m_path);
        const int headerLength = 32 + 32 * int(c.layout.size()) + 1;
        bytes.chop(1);  // no end byte
        setLe16(bytes, 8, quint16(headerLength + c.more));
        writeAll(m_path, bytes);

        for (const DbfFile::Mode mode : {DbfFile::ReadOnly, DbfFile::ReadWrite}) {
            try {
                DbfFile f(m_path, mode);
                ADD_FAILURE() << "opened, " << f.recordCount() << " records";
            } catch (const DbfError& e) {
                EXPECT_EQ(e.fault(), Fault::Damaged) << e.what();
                EXPECT_EQ(e.file(), m_path);
                EXPECT_TRUE(e.what_().startsWith("broken header: header length ")) << e.what();
                EXPECT_TRUE(e.userMessage().startsWith("Таблицю " + m_path +
                                                       " пошкоджено: за її заголовком записи починаються після "))
                    << e.userMessage();
                EXPECT_TRUE(e.userMessage().endsWith("Програма не читає і не змінює таку таблицю: відновіть її з "
                                                     "архівної копії."))
                    << e.userMessage();
            }
        }
        EXPECT_THROW(parseHeader(bytes, bytes.size(), m_path), DbfError);
        { const TableLock lock(m_path); }
        EXPECT_EQ(m_told, QStringList());
        EXPECT_FALSE(QFile::exists(m_path + QStringLiteral(".damaged")));
        EXPECT_EQ(readAll(m_path), bytes);
    }
}

// The message names both starts and what the header takes of the first record.
TEST_F(DbfHeaderLengthTest, TwoStartsAreNamed) {
    DbfFile::create(m_path, {field("A", 'C', 5), field("B", 'C', 20)});
    {
        DbfFile f(m_path, DbfFile::ReadWrite);
        for (int i = 0; i < 3; ++i)
            f.append({QStringLiteral("a%1").arg(i), QStringLiteral("r%1").arg(i)});
    }
    QByteArray bytes = readAll(m_path);
    bytes.chop(1);
    setLe16(bytes, 8, quint16(97 + 10));
    writeAll(m_path, bytes);
    try {
        DbfFile f(m_path, DbfFile::ReadOnly);
        ADD_FAILURE() << "opened";
    } catch (const DbfError& e) {
        EXPECT_EQ(e.userMessage(),
                  "Таблицю " + m_path +
                      " пошкоджено: за її заголовком записи починаються після 107 байтів файлу, але всі 3 записи, "
                      "які він зазначає, закінчуються разом із файлом, якщо починаються після 97, і тоді 10 байтів "
                      "першого запису заголовок зараховує собі. Записи читаються як записи з обох місць, і з кожного "
                      "мали б інші значення, тож невідомо, де вони насправді починаються. Програма не читає і не "
                      "змінює таку таблицю: відновіть її з архівної копії.");
    }
}

// The same tables with their headers right, and cut short by the blanks a writer padded the
// header with: one start only, where the header says; the whole records are read and the table
// is named as cut.
TEST_F(DbfHeaderLengthTest, OneStartIsRead) {
    for (const TwoStarts& c : twoStartCases()) {
        SCOPED_TRACE(c.label.toStdString());
        QFile::remove(m_path);
        DbfFile::create(m_path, c.layout);
        {
            DbfFile f(m_path, DbfFile::ReadWrite);
            for (int i = 0; i < c.records; ++i)
                f.append(c.row(i));
        }
        QByteArray bytes = readAll(m_path);
        bytes.chop(1);
        writeAll(m_path, bytes);
        {
            DbfFile f(m_path, DbfFile::ReadOnly);
            ASSERT_EQ(f.recordCount(), c.records);
            for (int i = 0; i < c.records; ++i)
                EXPECT_EQ(f.readValues(i), c.row(i));
        }
    }
    // Blanks after the 0x0D, counted in the header, and the file cut by as many bytes.
    QByteArray bytes = threeRecords(m_path, 0x03, QByteArray(4, ' '));
    bytes.chop(1 + 4);
    writeAll(m_path, bytes);
    DbfFile f(m_path, DbfFile::ReadOnly);
    ASSERT_EQ(f.recordCount(), 2);
    EXPECT_EQ(f.readValues(0), (QVariantList{1, QStringLiteral("r0")}));
    EXPECT_EQ(f.readValues(1), (QVariantList{2, QStringLiteral("r1")}));
    EXPECT_TRUE(f.cutShortText().contains(QStringLiteral("заголовок каже 3 записи, у файлі 2"))) << f.cutShortText();
}

// An empty table whose header counts the end byte after its 0x0D is read empty, takes a record
// where its header says, and reads as the program wrote it to dbfread.
TEST_F(DbfHeaderLengthTest, AnEmptyTableWhoseHeaderCountsItsEndByteTakesRecords) {
    const QString python = pythonWithDbfread();
    ASSERT_FALSE(python.isEmpty()) << "python3 with dbfread (python3-dbfread) is needed";
    QByteArray bytes = sixRecords(m_path, false);
    bytes.truncate(kHeaderLength);
    bytes += '\x1A';
    setLe32(bytes, 4, 0);
    lengthPlus(bytes, 1);
    writeAll(m_path, bytes);
    EXPECT_EQ(DbfFile(m_path, DbfFile::ReadOnly).recordCount(), 0);
    EXPECT_EQ(namesByDbfread(python, {m_path}).value(m_path), QStringList());
    {
        DbfFile f(m_path, DbfFile::ReadWrite);
        f.append({1, QStringLiteral("r0")});
        f.append({2, QStringLiteral("r1")});
    }
    EXPECT_EQ(m_told, QStringList());
    const QByteArray after = readAll(m_path);
    EXPECT_EQ(after.left(kHeaderLength + 1).mid(12), bytes.mid(12));  // the header as it was, bar the count
    DbfFile f(m_path, DbfFile::ReadOnly);
    ASSERT_EQ(f.recordCount(), 2);
    EXPECT_EQ(f.readValues(1), (QVariantList{2, QStringLiteral("r1")}));
    EXPECT_EQ(namesByDbfread(python, {m_path}).value(m_path), (QStringList{"r0", "r1"}));
}

}  // namespace
