// One damaged QV.dbf met by every command that copies or rewrites it: the compaction, the archive
// and the clearing. Each refuses to copy it over a copy the user restores from, tells the finding
// in the same words as the others, once, with the field and what is wrong with it, and never
// says the opposite in the same run (that a header will be put right, then a refusal; that the
// program leaves such a table alone, then that it was cleared). A table that reads whole, though
// it holds what only other writers leave (GDAL's asterisks for a number without a value), is
// copied as any other.

#include "app/Maintenance.h"
#include "app/clClear.h"
#include "data/BookFixture.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "platform/dbf/DbfFile.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"
#include "platform/interaction/ScriptedInteraction.h"
#include "platform/sql/Connection.h"
#include "schema/Schema.h"
#include "support/LayoutDamages.h"
#include "support/TableFiles.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct Case {
    const char* name;
    std::function<bool(const QString& path)> damage;
    const char* says;  // a part of the finding; empty for a table that reads whole
};

// The file as a copy that stopped leaves it, then closed by an end byte: the header counts six
// records, the file holds three.
bool countTooHighWithEndByte(const QString& path) {
    if (!tablefile::cutTable(path, 3))
        return false;
    QFile f(path);
    return f.open(QIODevice::Append) && f.write("\x1A", 1) == 1;
}

bool setRecordLength(const QString& path, int more) {
    QByteArray bytes = tablefile::bytesOf(path);
    const int v = (quint8(bytes[10]) | quint8(bytes[11]) << 8) + more;
    bytes[10] = char(v & 0xFF);
    bytes[11] = char((v >> 8) & 0xFF);
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

const Case kCases[] = {
    {"ND renamed OP", [](const QString& p) { return layoutdamage::setNameBytes(p, 1, "OP"); },
     "два поля мають у заголовку файлу одну назву OP (поля № 1 і № 2)"},
    {"record length +3", [](const QString& p) { return setRecordLength(p, 3); }, "довжина запису в її заголовку"},
    {"a count 3 too high, the file closed by its end byte", countTooHighWithEndByte, "6 записів"},
    {"cut in its last record", [](const QString& p) { return tablefile::cutTable(p, 5, 3); }, "6 записів"},
    {"a count 3 too low", [](const QString& p) { return tablefile::countLess(p, 3); }, "3 записи"},
    {"a field of width 0", [](const QString& p) { return tablefile::damageTable(p, tablefile::Damage::ZeroLengthField); },
     "поле OP має ширину 0"},
    {"decimals over the width",
     [](const QString& p) { return tablefile::damageTable(p, tablefile::Damage::DecimalsOverWidth); },
     "після коми при ширині"},
    {"an integer 8 bytes wide", [](const QString& p) { return tablefile::damageTable(p, tablefile::Damage::WideInteger); },
     "поле OP типу «I» має ширину 8, а читають його лише шириною 4"},
    {"FoxPro's varchar",
     [](const QString& p) {
         QByteArray bytes = tablefile::bytesOf(p);
         bytes[64 + 11] = 'V';
         QFile f(p);
         return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
     },
     "поле ND має в заголовку файлу тип «V» (поле змінної довжини з Visual FoxPro), якого ця програма не читає"},
    {"GDAL's asterisks for a number without a value",
     [](const QString& p) {
         const dbf::Field op = schema::findTable("QV.dbf")->fields[0];
         fixture::patchRecordField(p, 1, op.name, QByteArray(op.length, '*'));
         return true;
     },
     ""},
};

class DamageToldAlikeTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        resetSettings();
        setToday(QDate(2024, 5, 15));
        folder = dir.filePath("base");
        fixture::makeDataFolder(folder);
        setProgramFolder(folder);
        data = std::make_unique<sql::Connection>(folder);
        // As the program tells what a write finds.
        dbf::setDamageTeller([](const QString& text) { ia::ui().warning(text); });
    }
    void TearDown() override {
        dbf::setDamageTeller({});
        resetSettings();
    }

    QString path(const QString& name) const { return folder + "/" + name; }
    QString shown(const QString& name) const { return QDir::toNativeSeparators(path(name)); }

    // QV.dbf of six orders, the third deleted; its backup and archive copy are good copies of an
    // earlier day; the damage of the case is written over QV.dbf.
    void freshTables() {
        QDir(folder).removeRecursively();
        fixture::makeDataFolder(folder);
        schema::createTable(*schema::findTable("QV.dbf"), path("QV.dbf"));
        {
            dbf::DbfFile qv(path("QV.dbf"), dbf::DbfFile::ReadWrite);
            for (int i = 1; i <= 6; ++i)
                qv.append({1, QStringLiteral("%1").arg(i)});
            qv.setDeleted(2, true);
        }
        ia::ScriptedInteraction quiet;
        ArchiveDocuments(folder);
        ASSERT_TRUE(QFile::copy(path("QV.dbf"), path("Qv.Bak")));
        ASSERT_TRUE(GetParam().damage(path("QV.dbf")));
        damaged = tablefile::bytesOf(path("QV.dbf"));
        backup = tablefile::bytesOf(path("Qv.Bak"));
        archived = tablefile::bytesOf(path("ARCHIVE/QV.dbf"));
    }

    bool sound() const { return QString::fromUtf8(GetParam().says).isEmpty(); }

    // What the boxes of a run say of QV.dbf's damage: the words after "пошкоджено:" up to the end
    // of their sentence, each time they are told.
    QStringList findings(const QStringList& boxes) const {
        QStringList out;
        const QRegularExpression said(QRegularExpression::escape(shown("QV.dbf")) +
                                      QStringLiteral(" пошкоджено: (.*?)\\.(\\r\\n|\\s|$)"));
        for (const QString& box : boxes)
            for (auto it = said.globalMatch(box); it.hasNext();)
                out << it.next().captured(1);
        return out;
    }

    // The checks every command shares: the finding told once and with what the case says, no
    // line told twice, no fault of the program.
    void expectToldOnce(const QStringList& boxes) {
        const QString all = boxes.join(" / ");
        if (sound()) {
            EXPECT_FALSE(all.contains("пошкоджено")) << all.toStdString();
            return;
        }
        const QStringList found = findings(boxes);
        ASSERT_EQ(found.size(), 1) << all.toStdString();
        EXPECT_TRUE(found[0].contains(QString::fromUtf8(GetParam().says))) << found[0].toStdString();
        QStringList lines;
        for (const QString& box : boxes)
            lines += box.split("\r\n", Qt::SkipEmptyParts);
        lines.removeDuplicates();
        int count = 0;
        for (const QString& box : boxes)
            count += int(box.split("\r\n", Qt::SkipEmptyParts).size());
        EXPECT_EQ(lines.size(), count) << "a line told twice: " << all.toStdString();
        EXPECT_FALSE(all.contains("внутрішня помилка")) << all.toStdString();
        allFindings << found[0];
    }

    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<sql::Connection> data;
    QByteArray damaged, backup, archived;
    QStringList allFindings;  // the finding as each command told it
};

TEST_P(DamageToldAlikeTest, EveryCommandKeepsTheGoodCopiesAndTellsTheSameFindingOnce) {
    // Compaction of the documents.
    {
        SCOPED_TRACE("compaction");
        freshTables();
        ia::ScriptedInteraction run;
        CompressDocuments(*data);
        const QStringList boxes = run.texts();
        const QString all = boxes.join(" / ");
        expectToldOnce(boxes);
        if (sound()) {
            EXPECT_EQ(tablefile::bytesOf(path("Qv.Bak")), damaged);
            EXPECT_EQ(boxes, QStringList{"Базу документів стиснуто успішно !"});
        } else {
            EXPECT_EQ(tablefile::bytesOf(path("Qv.Bak")), backup);
            const bool asFound = tablefile::bytesOf(path("QV.dbf")) == damaged;
            EXPECT_TRUE(asFound || tablefile::bytesOf(path("QV.dbf.damaged")) == damaged);
            if (asFound) {
                // Refused: nothing is said to be put right, nor the command to have succeeded.
                EXPECT_FALSE(all.contains("виправлено")) << all.toStdString();
                EXPECT_FALSE(all.contains("стиснуто успішно")) << all.toStdString();
            }
        }
        EXPECT_TRUE(QDir(folder).entryList({"QvTmp*"}, QDir::Files).isEmpty());
    }
    // The documents' archive.
    {
        SCOPED_TRACE("archive");
        freshTables();
        ia::ScriptedInteraction run;
        ArchiveDocuments(folder);
        const QStringList boxes = run.texts();
        expectToldOnce(boxes);
        ASSERT_EQ(boxes.size(), 1) << boxes.join(" / ").toStdString();
        if (sound()) {
            EXPECT_EQ(tablefile::bytesOf(path("ARCHIVE/QV.dbf")), damaged);
            EXPECT_TRUE(boxes[0].startsWith("Базу документів збережено в архів!")) << boxes[0].toStdString();
        } else {
            EXPECT_EQ(tablefile::bytesOf(path("ARCHIVE/QV.dbf")), archived);
            EXPECT_EQ(tablefile::bytesOf(path("QV.dbf")), damaged);
            EXPECT_FALSE(boxes[0].contains("ARCHIVE/QV.dbf")) << boxes[0].toStdString();
        }
    }
    // The clearing: the damaged table is the one it replaces.
    {
        SCOPED_TRACE("clearing");
        freshTables();
        ia::ScriptedInteraction run;
        run.answer(true);
        TfrmClear window(folder);
        window.cxCheckBox3->setChecked(true);
        window.btOKClick();
        const QStringList boxes = run.texts().mid(1);
        expectToldOnce(boxes);
        const QString all = boxes.join(" / ");
        EXPECT_EQ(tablefile::bytesOf(path("QV.dbf")), tablefile::bytesOf(path("Zplat.Dbf")));
        if (sound()) {
            EXPECT_EQ(tablefile::bytesOf(path("Qv.Bak")), damaged);
        } else {
            EXPECT_EQ(tablefile::bytesOf(path("Qv.Bak")), backup);
            EXPECT_EQ(tablefile::bytesOf(path("QV.dbf.damaged")), damaged);
            EXPECT_FALSE(all.contains("Програма не читає")) << all.toStdString();
            EXPECT_FALSE(all.contains("не змінює")) << all.toStdString();
        }
    }
    // Every command told the finding in one set of words.
    allFindings.removeDuplicates();
    EXPECT_LE(allFindings.size(), 1) << allFindings.join(" / ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(QvDamages, DamageToldAlikeTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

}  // namespace

namespace {

// Two fields of one name written over a book, a year table and the archive of distributions, as
// a hand edit leaves them (the second field given the first one's name): every command that
// copies or rewrites the table keeps its good copy, writes nothing of it, names it with the name
// told twice, and never calls its work a success where it left the table out.
class SameNameTwiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetSettings();
        setToday(QDate(2024, 5, 15));
        folder = dir.filePath("base");
        fixture::makeDataFolder(folder);
        setProgramFolder(folder);
        data = std::make_unique<sql::Connection>(folder);
        ndi = std::make_unique<sql::Connection>(folder + "/NDI");
    }
    void TearDown() override { resetSettings(); }

    // `path` of the layout `table` with rows whose first field counts from 1 and second is text.
    static void fillRows(const QString& path, const QString& table, int rows) {
        QFile::remove(path);
        schema::createTable(*schema::findTable(table), path);
        dbf::DbfFile file(path, dbf::DbfFile::ReadWrite);
        for (int i = 1; i <= rows; ++i) {
            QVariantList values;
            for (const dbf::Field& f : file.fields())
                values << (f.type == 'C' ? QVariant(QStringLiteral("ж%1").arg(i).left(f.length))
                                         : f.type == 'D' ? QVariant(QDate(2024, 1, i)) : f.type == 'L' ? QVariant(true) : QVariant(i));
            file.append(values);
        }
    }
    static QString secondNamedAsFirst(const QString& path) {
        const dbf::Field first = dbf::DbfFile(path, dbf::DbfFile::ReadOnly).fields()[0];
        EXPECT_TRUE(layoutdamage::setNameBytes(path, 1, first.name.toLatin1()));
        return QStringLiteral("два поля мають у заголовку файлу одну назву %1 (поля № 1 і № 2)").arg(first.name);
    }

    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<sql::Connection> data, ndi;
};

TEST_F(SameNameTwiceTest, CompactionsAndArchivesKeepTheGoodCopies) {
    const struct {
        const char* name;
        QString table, layout, keep;  // the table, its layout, the good copy the command must keep
        std::function<void()> run;
        const char* success;  // what the command says when it has done it all
    } commands[] = {
        {"the books' compaction", "NDI/Rsk.dbf", "Rsk.dbf", "NDI/Rsk.Bak",
         [this] { CompressBooks(*ndi, *data); }, "стиснуто успішно"},
        {"the year tables' compaction", "Zvdb_24.dbf", "Zzdb", "Zvdb_24.Bak",
         [this] { CompressYearTables(*data); }, "стиснуто успішно"},
        {"the year tables' archive", "Zvdb_24.dbf", "Zzdb", "4/Zvdb_24.dbf",
         [this] { ArchiveYearTables(folder); }, "збережено в архів до каталогу"},
        {"the documents' archive", "VddArh.dbf", "VddArh.dbf", "ARCHIVE/VDDARH.dbf",
         [this] { ArchiveDocuments(folder); }, "Базу документів збережено в архів!"},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        const QString table = folder + "/" + c.table;
        const QString keep = folder + "/" + c.keep;
        QDir().mkpath(QFileInfo(keep).path());
        fillRows(keep, c.layout, 2);
        fillRows(table, c.layout, 3);
        const QString says = secondNamedAsFirst(table);
        const QByteArray good = tablefile::bytesOf(keep);
        const QByteArray damaged = tablefile::bytesOf(table);
        ia::ScriptedInteraction run;

        c.run();

        EXPECT_EQ(tablefile::bytesOf(keep), good);
        EXPECT_EQ(tablefile::bytesOf(table), damaged);
        const QString all = run.texts().join(" / ");
        EXPECT_TRUE(all.contains(QDir::toNativeSeparators(table) + " пошкоджено: " + says)) << all.toStdString();
        EXPECT_FALSE(all.contains(c.success)) << all.toStdString();
        EXPECT_EQ(all.count(says), 1) << all.toStdString();
        EXPECT_TRUE(tablefile::hiddenFiles(QFileInfo(table).path()).isEmpty());
        QFile::remove(table);
    }
}

// Two tables of the documents' archive found damaged in two ways: the box names each with its own
// finding, once, says "збережено" of the others only, and both archive copies stay as they were.
TEST_F(SameNameTwiceTest, TwoDamagedTablesAreEachNamedOnceByTheArchive) {
    const QStringList names{"URZB.dbf", "FINZB.dbf", "QV.dbf", "VddArh.dbf", "Order.dbf"};
    for (const QString& n : names)
        fillRows(folder + "/" + n, n, 3);
    {
        ia::ScriptedInteraction quiet;
        ArchiveDocuments(folder);
    }
    const QByteArray goodQv = tablefile::bytesOf(folder + "/ARCHIVE/QV.dbf");
    const QByteArray goodArh = tablefile::bytesOf(folder + "/ARCHIVE/VDDARH.dbf");
    ASSERT_FALSE(goodArh.isEmpty());
    const QString qvSays = secondNamedAsFirst(folder + "/QV.dbf");
    ASSERT_TRUE(tablefile::countLess(folder + "/VddArh.dbf", 1));
    fillRows(folder + "/URZB.dbf", "URZB.dbf", 4);
    ia::ScriptedInteraction run;

    ArchiveDocuments(folder);

    EXPECT_EQ(tablefile::bytesOf(folder + "/ARCHIVE/QV.dbf"), goodQv);
    EXPECT_EQ(tablefile::bytesOf(folder + "/ARCHIVE/VDDARH.dbf"), goodArh);
    EXPECT_EQ(tablefile::bytesOf(folder + "/ARCHIVE/URZB.dbf"), tablefile::bytesOf(folder + "/URZB.dbf"));
    ASSERT_EQ(run.texts().size(), 1) << run.texts().join(" / ").toStdString();
    const QString text = run.texts()[0];
    const QString saved = text.section("Не збережено:", 0, 0);
    const QString left = text.section("Не збережено:", 1);
    EXPECT_TRUE(saved.startsWith("Базу документів збережено в архів частково!")) << text.toStdString();
    EXPECT_FALSE(saved.contains("QV.dbf") || saved.contains("VDDARH.dbf")) << text.toStdString();
    EXPECT_EQ(left.count(QDir::toNativeSeparators(folder + "/QV.dbf") + " пошкоджено: " + qvSays), 1) << text.toStdString();
    EXPECT_EQ(left.count(QDir::toNativeSeparators(folder + "/VddArh.dbf") + " пошкоджено: "), 1) << text.toStdString();
    QStringList lines = text.split("\r\n", Qt::SkipEmptyParts);
    const int count = int(lines.size());
    lines.removeDuplicates();
    EXPECT_EQ(lines.size(), count) << text.toStdString();
}

}  // namespace
