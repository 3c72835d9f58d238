// The exchange file of the marked distribution rows: its name, the values of its columns as bytes
// in the DOS code page, the copy to the chosen folder, the marks, and a failed file that is never
// offered nor reported as formed.

#include "DistribFixture.h"

#include "data/ExportTarget.h"
#include "data/Helpers.h"
#include "dbffile/XBase.h"
#include "distrib/DistribFile.h"
#include "platform/files/FileOps.h"
#include "support/TableFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace distrib_test;
using ia::BoxKind;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

int le16(const QByteArray& b, int at) { return quint8(b[at]) | quint8(b[at + 1]) << 8; }
int le32(const QByteArray& b, int at) { return le16(b, at) | le16(b, at + 2) << 16; }

// The records of a dBase file as cells of bytes by column name, read straight from its bytes.
struct RawFile {
    int headerLength = 0, recordLength = 0, count = 0, size = 0;
    QList<QMap<QString, QByteArray>> records;
};

RawFile readRaw(const QString& path) {
    const QByteArray b = readAll(path);
    RawFile out;
    if (b.size() < 32)
        return out;
    out.size = b.size();
    out.count = le32(b, 4);
    out.headerLength = le16(b, 8);
    out.recordLength = le16(b, 10);
    for (int r = 0; r < out.count; ++r) {
        const QByteArray rec = b.mid(out.headerLength + r * out.recordLength, out.recordLength);
        QMap<QString, QByteArray> cells;
        int at = 1;
        for (const dbf::Field& f : schema::findTable(QStringLiteral("Zvdd.Dbf"))->fields) {
            cells[f.name] = rec.mid(at, f.length);
            at += f.length;
        }
        out.records << cells;
    }
    return out;
}

// A cell as the file holds it: numbers to the right, texts to the left, the rest blanks.
QByteArray cell(const QString& column, const QByteArray& value) {
    for (const dbf::Field& f : schema::findTable(QStringLiteral("Zvdd.Dbf"))->fields)
        if (f.name == column) {
            const QByteArray v = value.left(f.length);
            const QByteArray pad(f.length - v.size(), ' ');
            return f.type == 'N' ? pad + v : v + pad;
        }
    return {};
}

class VddFileTest : public DistribTest {
protected:
    QString medium() const { return folder + "/media/stick"; }
    QString working() const { return folder + "/fvdd345.dbf"; }
    QString target() const { return medium() + "/35413345123456/vdd_123.dbf"; }
};

TEST_F(VddFileTest, NamesOfTheWorkingFileAndOfTheTarget) {
    EXPECT_EQ(distr::vddWorkingFile("/d", "35413345123456"), "/d/fvdd345.dbf");
    EXPECT_EQ(distr::vddWorkingFile("/d", " 35413345123456 "), "/d/fvdd345.dbf");
    struct Case {
        const char* chosen;
        const char* target;
    } cases[] = {
        {"/media/stick/vdd_123.dbf", "/media/stick/35413345123456/vdd_123.dbf"},
        {"/media/stick/35413345123456/vdd_123.dbf", "/media/stick/35413345123456/vdd_123.dbf"},
        {"/media/stick/3541334512345/x.dbf", "/media/stick/3541334512345/35413345123456/x.dbf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(accountTarget(c.chosen, "35413345123456"), c.target) << c.chosen;
}

TEST_F(VddFileTest, EmptyWorkingSetOrNoMarkStopsWithItsMessage) {
    makeVdd({});
    distr::acSaveVddExecute(reg);
    makeVdd({vddRow(), vddRow({{"KVKD", 3}})});
    distr::acSaveVddExecute(reg);
    EXPECT_EQ(ui.texts(), QStringList({"Потрібно завантажити розподіл !", "Відсутні відмічені записи розподілу !"}));
    EXPECT_TRUE(ui.fileAsks().isEmpty());
    EXPECT_FALSE(QFile::exists(working()));
}

TEST_F(VddFileTest, MarkedRowsAreWrittenColumnByColumnInTheDosCodePage) {
    makeVdd({vddRow({{"KVKD", 4}, {"SK", 1}, {"KPOL", 201}, {"POLUT", "Школа"}}),
             vddRow({{"KVKD", 0}, {"KPOL", 202}}),
             vddRow({{"KVKD", 4}, {"SK", 7}, {"KPOL", 203}, {"MFO", 0}, {"NLSK", ""}, {"NRA", ""}, {"NAZB", ""},
                     {"KPK", 0}, {"KFK", 0}, {"NAZ", ""}, {"FN", ""}, {"PON", ""}, {"FB", ""}, {"POB", ""}}),
             vddRow({{"KVKD", 3}, {"KPOL", 204}}),
             vddRow({{"KVKD", 4}, {"SK", 2}, {"KPOL", 205}, {"S1", cash("0")}, {"S2", cash("1234567.8")}})});
    ui.giveFileName(medium() + "/vdd_123.dbf");
    distr::acSaveVddExecute(reg);

    ASSERT_EQ(ui.fileAsks().size(), 1);
    EXPECT_EQ(ui.fileAsks()[0].kind, "save");
    EXPECT_EQ(ui.fileAsks()[0].caption, "Зберегти документи в файлі DBF ");
    EXPECT_EQ(ui.fileAsks()[0].startDir, "a:\\");
    EXPECT_EQ(ui.fileAsks()[0].suggestedName, "vdd_123.dbf");
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].kind, BoxKind::Message);
    EXPECT_EQ(ui.shown()[0].text, "Файл розподілу асигнувань " + QDir::toNativeSeparators(target()) + " зформовано!");
    EXPECT_EQ(states(), QList<int>({0, 0, 0, 3, 0}));
    EXPECT_EQ(dm->dxMemR_DR.currentRow(), 0);
    // The table is not touched: marks live in the working set.
    EXPECT_EQ(readAll(working()), readAll(target()));

    const RawFile f = readRaw(target());
    ASSERT_EQ(f.count, 3);
    // The file says that its texts are DOS text.
    EXPECT_EQ(quint8(readAll(target()).at(29)), 0x26);
    // No end-of-file byte after the records.
    EXPECT_EQ(f.size, f.headerLength + f.count * f.recordLength);
    EXPECT_EQ(f.records[0]["KPOL"], cell("KPOL", "201"));
    EXPECT_EQ(f.records[1]["KPOL"], cell("KPOL", "203"));
    EXPECT_EQ(f.records[2]["KPOL"], cell("KPOL", "205"));

    // The first record, cell by cell; "Школа" by its cp866 bytes.
    const QMap<QString, QByteArray> want{
        {"KVK", "101"}, {"DAGL", "20260310"}, {"NRGL", "5"}, {"UZL", "26"}, {"VZL", "5"}, {"DK", "0"},
        {"KOBL", "1"}, {"KRAJ", "2"}, {"KSEL", "3"}, {"KTER", "0"}, {"NOB", WinToDosUkr("Житомирське ГУ")},
        {"NRA", WinToDosUkr("Розпорядник")}, {"NLSA", "35413345123456"}, {"KOKPO", "12345678"}, {"KPOL", "201"},
        {"POLUT", QByteArray("\x98\xAA\xAE\xAB\xA0")}, {"NAZB", WinToDosUkr("Банк")}, {"MFO", "311528"},
        {"NLSK", "35412000000001"}, {"KEKV", "2111"}, {"KEKVD", "2110"}, {"KFK", "70101"}, {"KPK", "1011010"},
        {"KFKD", "0"}, {"S0", "100.50"}, {"S1", "100.50"}, {"S2", "0.00"}, {"NAZ", toOem("Примітка!")},
        {"FN", toOem("Іваненко І.І.")}, {"PON", toOem("Керівник")}, {"FB", toOem("Петренко П.П.")},
        {"POB", toOem("Головний бухгалтер")}, {"RIV", "2"}, {"SK", "0"}, {"BUDGET", "9900000000"}, {"KVKD", "0"}};
    for (auto it = want.begin(); it != want.end(); ++it)
        EXPECT_EQ(f.records[0][it.key()], cell(it.key(), it.value())) << it.key().toStdString();
    // cp866 lacks "І": it is written as the Latin "I".
    EXPECT_EQ(f.records[0]["FN"].left(2), QByteArray("I\xA2"));

    // The optional columns of an empty row stay blank; fund 7 is the treasury's 6.
    for (const char* c : {"MFO", "NLSK", "NRA", "NAZB", "KPK", "KFK", "NAZ", "FN", "PON", "FB", "POB"})
        EXPECT_EQ(f.records[1][c], QByteArray(cell(c, "").size(), ' ')) << c;
    EXPECT_EQ(f.records[1]["SK"], cell("SK", "6"));
    EXPECT_EQ(f.records[2]["SK"], cell("SK", "2"));
    EXPECT_EQ(f.records[2]["S0"], cell("S0", "1234567.80"));
    EXPECT_EQ(f.records[2]["S1"], cell("S1", "0.00"));
    EXPECT_EQ(f.records[2]["S2"], cell("S2", "1234567.80"));

    // Exporting again finds no mark.
    ui.clearShown();
    distr::acSaveVddExecute(reg);
    EXPECT_EQ(ui.texts(), QStringList({"Відсутні відмічені записи розподілу !"}));
    EXPECT_TRUE(ui.scriptDone());
}

TEST_F(VddFileTest, AFolderNamedAfterTheAccountTakesTheFileDirectly) {
    makeVdd({vddRow({{"KVKD", 4}})});
    const QString chosen = medium() + "/35413345123456/vdd_123.dbf";
    ui.giveFileName(chosen);
    distr::acSaveVddExecute(reg);
    EXPECT_TRUE(QFile::exists(chosen));
    EXPECT_FALSE(QDir(medium() + "/35413345123456/35413345123456").exists());
    EXPECT_EQ(ui.texts(), QStringList({"Файл розподілу асигнувань " + QDir::toNativeSeparators(chosen) + " зформовано!"}));
}

TEST_F(VddFileTest, CancelledDialogKeepsTheWorkingFileAndClearsTheMarks) {
    makeVdd({vddRow({{"KVKD", 4}})});
    ui.giveFileName("");
    distr::acSaveVddExecute(reg);
    EXPECT_TRUE(ui.shown().isEmpty());
    EXPECT_EQ(readRaw(working()).count, 1);
    EXPECT_EQ(states(), QList<int>({0}));
}

// A blank name or a number without value stops the file at that row: nothing is offered, nothing
// is said to be formed, and every marked row keeps its mark for the next try.
TEST_F(VddFileTest, ARowTheFileRefusesLeavesEveryMarkAndOffersNothing) {
    struct Case {
        const char* column;
        QVariant value;
    } cases[] = {{"POLUT", ""}, {"NOB", ""}, {"KOKPO", ""}, {"KEKV", QVariant()}, {"DAGL", QVariant()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        QList<QVariantMap> rows;
        for (int i = 0; i < 5; ++i)
            rows << vddRow({{"KVKD", 4}, {"KPOL", 200 + i}});
        rows[2][c.column] = c.value;
        makeVdd(rows);
        ui.clearShown();
        distr::acSaveVddExecute(reg);
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_EQ(ui.shown()[0].kind, BoxKind::AppError);
        // The box names the field in Ukrainian and says that it is empty (nothing was too long);
        // the xBase layer's words are only quoted.
        EXPECT_TRUE(ui.shown()[0].text.startsWith(QStringLiteral("Значення поля %1 порожнє: ").arg(c.column)))
            << ui.shown()[0].text.toStdString();
        EXPECT_FALSE(ui.shown()[0].text.contains("не вміщується")) << ui.shown()[0].text.toStdString();
        EXPECT_TRUE(ui.fileAsks().isEmpty());
        EXPECT_EQ(states(), QList<int>({4, 4, 4, 4, 4}));
        // The records written before the refused one went into a work file that is gone: no
        // half-written file is left for the print's picker to offer.
        EXPECT_FALSE(QFile::exists(working()));
        EXPECT_EQ(QDir(folder).entryList({".*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
    EXPECT_FALSE(QDir(medium()).exists());

    // An earlier export's file stays as it was.
    makeVdd({vddRow({{"KVKD", 4}})});
    ui.giveFileName("");
    distr::acSaveVddExecute(reg);
    const QByteArray earlier = readAll(working());
    ASSERT_EQ(readRaw(working()).count, 1);
    QList<QVariantMap> rows{vddRow({{"KVKD", 4}}), vddRow({{"KVKD", 4}, {"POLUT", ""}})};
    makeVdd(rows);
    ui.clearShown();
    distr::acSaveVddExecute(reg);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_TRUE(ui.shown()[0].text.contains("Значення поля POLUT порожнє")) << ui.shown()[0].text.toStdString();
    EXPECT_FALSE(ui.shown()[0].text.contains("/.")) << "a work file named in the box";
    EXPECT_EQ(readAll(working()), earlier);
}

// The copy never replaces a table of the data folder or a book of NDI, also through a folder
// bearing the account's name that leads there; the table stays byte for byte as it was.
TEST_F(VddFileTest, ACopyAimedAtTheDataFolderOrTheBooksIsRefused) {
    makeVdd({vddRow({{"KVKD", 4}})});
    const QString viaData = dir.filePath("viaData"), viaBooks = dir.filePath("viaBooks");
    QDir().mkpath(viaData);
    QDir().mkpath(viaBooks);
    ASSERT_TRUE(QFile::link(folder, viaData + "/35413345123456"));
    ASSERT_TRUE(QFile::link(folder + "/NDI", viaBooks + "/35413345123456"));
    struct Case {
        QString chosen, table, place;
    } cases[] = {
        {viaData + "/35413345123456/Vdd.dbf", folder + "/Vdd.dbf", "папка даних програми"},
        {viaData + "/35413345123456/VDD.DBF", folder + "/Vdd.dbf", "папка даних програми"},
        {viaBooks + "/35413345123456/Accounts.dbf", folder + "/NDI/Accounts.dbf", "папка довідників NDI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        ui.clearShown();
        dm->dxMemR_DR.setValue(0, dm->dxMemR_DR.field(QStringLiteral("KVKD")), 4);
        const QByteArray before = readAll(files::resolve(c.table));
        ui.giveFileName(c.chosen);
        distr::acSaveVddExecute(reg);
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_EQ(ui.shown()[0].kind, BoxKind::AppError);
        EXPECT_EQ(ui.shown()[0].text, "Файл " + c.chosen + " не записано: це " + c.place +
                                          ", її таблиці експорт не замінює. Виберіть іншу папку.");
        EXPECT_EQ(readAll(files::resolve(c.table)), before);
    }
}

TEST_F(VddFileTest, AFolderThatCannotBeMadeIsShownAndNothingIsSaidFormed) {
    makeVdd({vddRow({{"KVKD", 4}})});
    QDir().mkpath(medium());
    QFile blocker(medium() + "/35413345123456");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ui.giveFileName(medium() + "/vdd_123.dbf");
    distr::acSaveVddExecute(reg);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].kind, BoxKind::AppError);
    EXPECT_TRUE(ui.shown()[0].text.startsWith("Помилка утворення каталогу: ")) << ui.shown()[0].text.toStdString();
}

// A template that does not read is named, and nothing is made of it: no working file, no work file,
// no offer, no "formed", every mark kept. An earlier export's file stays as it was.
TEST_F(VddFileTest, ADamagedTemplateIsNamedAndNothingIsWritten) {
    makeVdd({vddRow({{"KVKD", 4}})});
    ui.giveFileName("");
    distr::acSaveVddExecute(reg);
    const QByteArray earlier = readAll(working());
    ASSERT_FALSE(earlier.isEmpty());
    const QString templ = folder + "/Zvdd.Dbf";
    const QByteArray sound = readAll(templ);
    for (tablefile::Damage how : tablefile::kDamages) {
        SCOPED_TRACE(tablefile::damageName(how));
        {
            QFile f(templ);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(sound);
        }
        ASSERT_TRUE(tablefile::damageTable(templ, how));
        makeVdd({vddRow({{"KVKD", 4}}), vddRow({{"KVKD", 4}, {"KPOL", 202}})});
        ui.clearShown();
        const qsizetype asked = ui.fileAsks().size();
        ui.giveFileName(medium() + "/vdd_123.dbf");
        distr::acSaveVddExecute(reg);
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_EQ(ui.shown()[0].kind, BoxKind::AppError);
        const QString text = ui.shown()[0].text;
        EXPECT_TRUE(text.startsWith("Не вдалося прочитати шаблон " + QDir::toNativeSeparators(templ) +
                                    ", тож із нього нічого не створено і нічого не змінено."))
            << text.toStdString();
        EXPECT_FALSE(text.contains("внутрішня помилка")) << text.toStdString();
        EXPECT_FALSE(text.contains("/.")) << "a work file named in the box";
        EXPECT_EQ(ui.fileAsks().size(), asked);
        EXPECT_EQ(states(), QList<int>({4, 4}));
        EXPECT_EQ(readAll(working()), earlier);
        EXPECT_EQ(tablefile::hiddenFiles(folder), QStringList());
        EXPECT_FALSE(QDir(medium()).exists());
    }
}

// "Formed" is said of a file the program's own reader and the writer's own reader read whole.
TEST_F(VddFileTest, TheFormedFileReadsBackWhole) {
    makeVdd({vddRow({{"KVKD", 4}}), vddRow({{"KVKD", 4}, {"KPOL", 202}})});
    ui.giveFileName(medium() + "/vdd_123.dbf");
    distr::acSaveVddExecute(reg);
    ASSERT_EQ(ui.texts(), QStringList{"Файл розподілу асигнувань " + QDir::toNativeSeparators(target()) + " зформовано!"});
    const dbf::DbfFile file(target(), dbf::DbfFile::ReadOnly);
    file.requireWhole();
    EXPECT_EQ(file.recordCount(), 2);
}

// A foreign reader (Python's dbfread, cp866) finds the values we meant.
TEST_F(VddFileTest, AForeignReaderReadsTheFileInTheDosCodePage) {
    QString python;
    for (const QString& candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess p;
        p.start(candidate, {"-c", "import dbfread"});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) {
            python = candidate;
            break;
        }
    }
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with dbfread is not installed";
    makeVdd({vddRow({{"KVKD", 4}, {"POLUT", "Школа №1"}, {"SK", 7}}),
             vddRow({{"KVKD", 4}, {"MFO", 0}, {"NLSK", ""}, {"S1", cash("0")}, {"S2", cash("200")}})});
    ui.giveFileName(medium() + "/vdd_123.dbf");
    distr::acSaveVddExecute(reg);
    const char* reader = R"(
import datetime, json, sys
import dbfread
rows = []
for record in dbfread.DBF(sys.argv[1], encoding="cp866", char_decode_errors="strict"):
    rows.append({k: (v.isoformat() if isinstance(v, datetime.date) else str(v)) for k, v in record.items()})
print(json.dumps(rows, ensure_ascii=True))
)";
    QProcess p;
    p.start(python, {"-c", reader, target()});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    ASSERT_EQ(rows.size(), 2);
    const QJsonObject a = rows[0].toObject(), b = rows[1].toObject();
    EXPECT_EQ(a["DAGL"].toString(), "2026-03-10");
    EXPECT_EQ(a["POLUT"].toString(), "Школа №1");
    EXPECT_EQ(a["NOB"].toString(), "Житомирське ГУ");
    EXPECT_EQ(a["FN"].toString(), "Iваненко I.I.");
    EXPECT_EQ(a["SK"].toString(), "6");
    EXPECT_EQ(a["S0"].toString(), "100.5");
    EXPECT_EQ(a["KPK"].toString(), "1011010");
    EXPECT_EQ(b["MFO"].toString(), "None");
    EXPECT_EQ(b["NLSK"].toString(), "");
    EXPECT_EQ(b["S0"].toString(), "200.0");
    EXPECT_EQ(b["S1"].toString(), "0.0");
    EXPECT_EQ(b["KVKD"].toString(), "0");
}

}  // namespace
