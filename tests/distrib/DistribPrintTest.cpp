// The print forms of a distribution file: the file read where it lies, the territory groups and
// their totals, the codes, the summary, the totals in words, the names of the treasury's exchange
// files, the budget of the title, and the files that cannot be printed.

#include "support/PrintChecks.h"
#include "PrintFixture.h"

#include "data/CodeChecks.h"
#include "data/Helpers.h"
#include "distrib/DistribFile.h"
#include "distrib/DistribPrint.h"
#include "distrib/clR_Distrib.h"
#include "platform/text/Codec.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace distrib_test;

namespace {

class DistribPrintTest : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        settings().VidB = QStringLiteral("ПКВМБ");
        settings().cxRiv = QStringLiteral("1");
    }

    QString makeFile(const QString& name, const QList<QVariantMap>& rows) {
        const QString path = chosen() + u'/' + name;
        QList<QVariantMap> full;
        for (const QVariantMap& r : rows)
            full << vddRow(r);
        makeTableAt(path, QStringLiteral("Vdd.dbf"), full);
        return path;
    }
    // The document of the preview that printing `path` opened (valid until the next print).
    const report::Document& printed(void (*print)(), const QString& path) {
        const qsizetype before = ui.previews().size();
        ui.giveFileName(path);
        print();
        EXPECT_EQ(ui.previews().size(), before + 1) << ui.texts().join(" / ").toStdString();
        static const report::Document none;
        return ui.previews().isEmpty() ? none : ui.previews().last().document;
    }
    static QStringList allLines(const report::Document& doc) {
        QStringList out;
        for (int p = 0; p < doc.pageCount(); ++p)
            out << doc.lineTexts(p);
        return out;
    }
};

TEST_F(DistribPrintTest, TerritoryGroupsCloseWithTheirOwnTotals) {
    const QString path = makeFile("Vdd.dbf", {{{"UZL", 26}, {"VZL", 6}, {"S0", cash("7")}, {"NOB", "Друге"}},
                                              {{"UZL", 26}, {"VZL", 5}, {"S0", cash("100.5")}, {"NOB", "Перше"}},
                                              {{"UZL", 26}, {"VZL", 5}, {"S0", cash("1000")}, {"NOB", "Перше"}}});
    const report::Document& doc = printed(PrintDistrPr, path);
    EXPECT_EQ(tagged(doc, "territory.header", "department"), QStringList({"Перше", "Друге"}));
    EXPECT_EQ(tagged(doc, "territory.footer", "label"),
              QStringList({"Разом щодо територіальної одиниці", "Разом щодо територіальної одиниці"}));
    EXPECT_EQ(tagged(doc, "territory.footer", "sum"), QStringList({"1 100.50", "7.00"}));
    EXPECT_EQ(tagged(doc, "detail", "territory"), QStringList({"2605", "2605", "2606"}));
    EXPECT_EQ(doc.pages.first().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(doc.pages.last().orientation(), QPageLayout::Landscape);
    // The summary follows on a page of its own, with the signers of the settings.
    EXPECT_EQ(tagged(doc, "summary", "total"), QStringList{"1 107.50"});
    EXPECT_GT(doc.itemsTagged("summary", "total").first().page, doc.itemsTagged("territory.footer", "sum").last().page);
    EXPECT_EQ(tagged(doc, "pageFooter", QString()).last(), QStringLiteral("Стор.%1").arg(doc.pageCount()));
}

TEST_F(DistribPrintTest, DepartmentNameByNetworkLevel) {
    struct Case {
        const char* level;
        const char* nra;
        QString shown;
    };
    // "_" is the books' stand-in that the print's fix-up turns into "і", at every level.
    const QList<Case> cases{{"1", "Район_", "Облі"}, {"2", "Район_", "Районі"}, {"3", "", "Облі"}};
    for (const Case& c : cases) {
        settings().cxRiv = QString::fromLatin1(c.level);
        ui.clearShown();
        const QString path = makeFile(QStringLiteral("Vdd%1.dbf").arg(c.level), {{{"NOB", "Обл_"}, {"NRA", QString::fromUtf8(c.nra)}}});
        const int before = int(ui.previews().size());
        ui.giveFileName(path);
        PrintDistrPr();
        ASSERT_EQ(ui.previews().size(), before + 1) << c.level;
        EXPECT_EQ(tagged(ui.previews().last().document, "territory.header", "department"), QStringList{c.shown}) << c.level;
    }
}

TEST_F(DistribPrintTest, TitleOfTheLocalForm) {
    settings().NameK = QStringLiteral("ГУ ДКСУ");
    settings().NameR = QStringLiteral("Управління освіти");
    fillMap("Budget.dbf", {{{"CODE", "2600000000"}, {"NAME", "Обласний бюджет"}, {"KVK", 101}},
                           {{"CODE", "9900000000"}, {"NAME", "Державний бюджет"}, {"KVK", 101}},
                           {{"CODE", "9900000000"}, {"NAME", "Інший"}, {"KVK", 102}}});
    load(dm->dxMemR_ZPBudg, dmsql::qrSelBudg);
    dm->dxMemR_ZPBudg.first();
    const QString path = makeFile("Vdd.dbf", {{{"DAGL", QDate(2026, 3, 5)}, {"NRGL", 12}, {"KVK", 101}, {"SK", 1}}});
    const QStringList lines = allLines(printed(PrintDistrPr, path));
    for (const char* want : {"ГУ ДКСУ", "Державний бюджет, 9900000000", "Розподіл виділених бюджетних асигнувань",
                             "з рахунка № 35413345123456", "від 05 березня 2026р. № 12", "Управління освіти", "КВК 101",
                             "Код коштів 0"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(want))) << want;
    // The look-up leaves the program's current budget where it was.
    EXPECT_EQ(dm->dxMemR_ZPBudg.currentRow(), 0);
    EXPECT_EQ(dm->dxMemR_ZPBudg.value("NAME").toString(), "Обласний бюджет");

    // No budget of that code and KVK: a blank.
    ui.clearShown();
    const QString other = makeFile("vdd001.dbf", {{{"KVK", 5}}});
    const report::Document& doc = printed(PrintDistrPr, other);
    EXPECT_EQ(tagged(doc, "title", "budget"), QStringList{" "});
    EXPECT_TRUE(allLines(doc).contains("КВК 05"));
}

TEST_F(DistribPrintTest, FundCodeOfTheFirstRow) {
    const QList<QPair<int, QString>> cases{{1, "0"}, {7, "1"}, {2, "2"}};
    for (const auto& [sk, shown] : cases) {
        for (const char* vidb : {"ПКВМБ", "ДБ"}) {
            settings().VidB = QString::fromUtf8(vidb);
            const QString path = makeFile(QStringLiteral("vdd%1.dbf").arg(sk), {{{"SK", sk}}, {{"SK", 3}, {"UZL", 27}}});
            ui.giveFileName(path);
            if (settings().VidB == u"ДБ")
                PrintDistrPrDb();
            else
                PrintDistrPr();
            ASSERT_FALSE(ui.previews().isEmpty());
            EXPECT_EQ(tagged(ui.previews().last().document, "title", "fund"), QStringList{"Код коштів " + shown})
                << sk << vidb;
        }
    }
}

TEST_F(DistribPrintTest, CodesArePaddedWithZeros) {
    struct Case {
        const char* vidb;
        QVariantMap row;
        QString kpol, code;
    };
    const QList<Case> cases{
        {"ПКВМБ", {{"KPOL", 12}, {"KPK", 101101}, {"KFK", 0}}, "00012", "0101101"},
        {"ПКВМБ", {{"KPOL", 12345}, {"KPK", 1234567}}, "12345", "1234567"},
        {"ТКВМБ", {{"KPOL", 12345}, {"KFK", 70101}, {"KPK", QVariant()}}, "12345", "070101"},
        {"ТКВМБ", {{"KPOL", 1}, {"KFK", 100201}}, "00001", "100201"},
    };
    int n = 0;
    for (const Case& c : cases) {
        settings().VidB = QString::fromUtf8(c.vidb);
        const QString path = makeFile(QStringLiteral("vdd%1.dbf").arg(n++), {c.row});
        const report::Document& doc = printed(PrintDistrPr, path);
        EXPECT_EQ(tagged(doc, "detail", "kpol"), QStringList{c.kpol}) << n;
        EXPECT_EQ(tagged(doc, "detail", "code"), QStringList{c.code}) << n;
        ui.clearShown();
    }
}

TEST_F(DistribPrintTest, SummaryByCodeAndEconomicCode) {
    // A row with a functional code is summed under it; the same pair in two territories makes one
    // line; the lines come in the order of the code.
    const QString path = makeFile("Vdd.dbf", {{{"UZL", 26}, {"KPK", 2000000}, {"KFK", 0}, {"KEKV", 2111}, {"S0", cash("5")}},
                                              {{"UZL", 26}, {"KPK", 1011010}, {"KFK", 70101}, {"KEKV", 2111}, {"S0", cash("1")}},
                                              {{"UZL", 27}, {"KPK", 1011010}, {"KFK", 70101}, {"KEKV", 2111}, {"S0", cash("2")}},
                                              {{"UZL", 27}, {"KPK", 2000000}, {"KFK", 0}, {"KEKV", 2120}, {"S0", cash("3")}}});
    const report::Document& doc = printed(PrintDistrPr, path);
    EXPECT_EQ(tagged(doc, "detail", "code"), QStringList({"2000000", "1011010", "1011010", "2000000"}));
    EXPECT_EQ(tagged(doc, "detail", "kekv"), QStringList({"2111", "2111", "2111", "2120"}));
    // The functional code prints at its own width, six digits, beside the programme codes' seven.
    EXPECT_EQ(tagged(doc, "sumLine", "code"), QStringList({"070101", "2000000", "2000000"}));
    EXPECT_EQ(tagged(doc, "sumLine", "s0"), QStringList({"3.00", "5.00", "3.00"}));
    EXPECT_EQ(tagged(doc, "sumLine", "kekv"), QStringList({"2111", "2111", "2120"}));
    EXPECT_EQ(tagged(doc, "summary", "total"), QStringList{"11.00"});

    // Under "ТКВМБ" the summary's code is six digits wide.
    settings().VidB = QStringLiteral("ТКВМБ");
    ui.clearShown();
    ui.giveFileName(path);
    PrintDistrPr();
    EXPECT_EQ(tagged(ui.previews().last().document, "sumLine", "code"), QStringList({"070101", "2000000", "2000000"}));
}

TEST_F(DistribPrintTest, StateFormWithBankDetailsNotesAndDepartmentTotals) {
    settings().VidB = QStringLiteral("ДБ");
    const QString path = makeFile("Vdd.dbf", {{{"UZL", 26}, {"NOB", "Обл_"}, {"S0", cash("10")}, {"S1", cash("4")}, {"S2", cash("6")}, {"NAZ", ""}},
                                              {{"UZL", 26}, {"NOB", "Обл_"}, {"S0", cash("5")}, {"S1", cash("5")}, {"S2", cash("0")}, {"NAZ", "аванс"}},
                                              {{"UZL", 27}, {"NOB", "Друге"}, {"S0", cash("1")}, {"S1", cash("0")}, {"S2", cash("1")}}});
    const report::Document& doc = printed(PrintDistrPrDb, path);
    EXPECT_EQ(tagged(doc, "detail", "number"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(tagged(doc, "detail", "nazb"), QStringList({"Банк", "Банк", "Банк"}));
    EXPECT_EQ(tagged(doc, "detail", "mfo"), QStringList({"311528", "311528", "311528"}));
    EXPECT_EQ(tagged(doc, "detail", "s1"), QStringList({"4.00", "5.00", "0.00"}));
    EXPECT_EQ(tagged(doc, "note", "naz"), QStringList({"(аванс)", "(Примітка!)"}));
    EXPECT_EQ(tagged(doc, "uzl.footer", "label"), QStringList({"Разом щодо Облі", "Разом щодо Друге"}));
    EXPECT_EQ(tagged(doc, "uzl.footer", "s0"), QStringList({"15.00", "1.00"}));
    EXPECT_EQ(tagged(doc, "uzl.footer", "s2"), QStringList({"6.00", "1.00"}));
    EXPECT_EQ(tagged(doc, "title", "date"), QStringList{"від 10.03.2026  № 5"});
    EXPECT_EQ(tagged(doc, "title", "heading"), QStringList{"Розподіл"});
    EXPECT_EQ(tagged(doc, "title", "heading").size(), 1);
    EXPECT_EQ(tagged(doc, "summary", "total"), QStringList{"16.00"});
    EXPECT_EQ(tagged(doc, "summary", "words").join(" "), AmountInWords(Currency::parse("16")));

    // At the second level no line closes a department.
    settings().cxRiv = QStringLiteral("2");
    ui.clearShown();
    const report::Document& second = printed(PrintDistrPrDb, path);
    EXPECT_TRUE(second.itemsTagged("uzl.footer").isEmpty());
    EXPECT_EQ(tagged(second, "title", "heading").size(), 1);
    EXPECT_TRUE(allLines(second).contains("Сума, всього, у т.ч. щодо Друге, КПКВК та КЕКВ/ККК"));
}

TEST_F(DistribPrintTest, TotalInWordsOfTheStateForm) {
    settings().VidB = QStringLiteral("ДБ");
    struct Case {
        QList<const char*> amounts;
        QString words;
    };
    const QList<Case> cases{
        {{"0"}, AmountInWords(Currency())},
        {{"1234.5"}, AmountInWords(Currency::parse("1234.50"))},
        {{"10", "-25.3"}, "Мінус " + AmountInWords(Currency::parse("15.30"))},
    };
    int n = 0;
    for (const Case& c : cases) {
        QList<QVariantMap> rows;
        for (const char* a : c.amounts)
            rows << QVariantMap{{"S0", cash(a)}};
        const QString path = makeFile(QStringLiteral("vdd%1.dbf").arg(n++), rows);
        const report::Document& doc = printed(PrintDistrPrDb, path);
        EXPECT_EQ(tagged(doc, "summary", "words").join(" "), c.words) << n;
        ui.clearShown();
    }
    EXPECT_EQ(SignedAmountInWords(Currency::parse("-1234567.891")), "Мінус " + AmountInWords(Currency::parse("1234567.89")));
}

// The words under a distribution's or an order's total, negative totals and totals that round to
// zero included, as the forms have always written them.
TEST(DistribTotalInWords, NegativeAndRoundedTotals) {
    const struct {
        const char* total;
        QString words;
    } cases[] = {
        {"-234.5", "Мінус Двісті тридцять чотири грн. 50 коп."},
        {"-0.004", "Нуль грн. 00 коп."},
        {"-0.005", "Мінус Нуль грн. 01 коп."},
        {"-0.01", "Мінус Нуль грн. 01 коп."},
        {"0", "Нуль грн. 00 коп."},
        {"-5000000000000", "Мінус П'ять трильйонів грн. 00 коп."},
        {"1001.01", "Одна тисяча одна грн. 01 коп."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SignedAmountInWords(Currency::parse(QString::fromLatin1(c.total))), c.words) << c.total;
}

// Names written by the distributions' exchange file and printed back from it: the DOS letters
// come back through cp866 and the fix-ups; the same rows of our own table print through cp1251.
TEST_F(DistribPrintTest, NamesOfTheTreasuryExchangeFile) {
    struct Case {
        QString name;       // as entered
        QString fromDos;    // as the print shows it from the exchange file
        QString fromTable;  // as it shows it from Vdd.dbf
    };
    const QList<Case> cases{
        {"Середня школа № 5", "Середня школа № 5", "Середня школа № 5"},
        // "є" travels as the DOS "ї" and is put back by the fix-up.
        {"Об'єднання", "Об'єднання", "Об'єднання"},
        // "і" travels as "ў", which the fix-up reads as "і".
        {"Лікарня", "Лікарня", "Лікарня"},
        // "Є" travels as "Ї", put back to "Є".
        {"Європа", "Європа", "Європа"},
        // cp866 has no "І": it travels as the Latin letter.
        {"Ірпінь", "Iрпінь", "Ірпінь"},
        // "ї" shares the DOS byte of "є", and the fix-up turns a genuine "ї" into "є" either way.
        {"Київ", "Києв", "Києв"},
    };
    QList<QVariantMap> rows;
    int kpol = 1;
    for (const Case& c : cases)
        rows << vddRow({{"KVKD", 4}, {"KPOL", kpol++}, {"POLUT", c.name}});
    makeVdd(rows);
    const QString medium = dir.filePath("medium");
    ui.giveFileName(medium + "/vdd_345.dbf");
    distr::acSaveVddExecute(reg);
    const QString exported = medium + "/35413345123456/vdd_345.dbf";
    ASSERT_TRUE(QFile::exists(exported)) << ui.texts().join(" / ").toStdString();

    QStringList fromDos, fromTable;
    for (const Case& c : cases) {
        fromDos << c.fromDos;
        fromTable << c.fromTable;
    }
    EXPECT_EQ(tagged(printed(PrintDistrPr, exported), "detail", "polut"), fromDos);
    ui.clearShown();
    // The working copy in the data folder carries the DOS name too.
    EXPECT_EQ(tagged(printed(PrintDistrPrDb, folder + "/FVDD345.DBF"), "detail", "polut"), fromDos);
    ui.clearShown();
    EXPECT_EQ(tagged(printed(PrintDistrPr, folder + "/Vdd.dbf"), "detail", "polut"), fromTable);
}

// The code-page byte decides how a file's texts read; a file whose byte says nothing reads as DOS
// text when it is named like an exchange file for the treasury, else as Windows text.
TEST_F(DistribPrintTest, TextsReadInTheCodePageTheFileNames) {
    const QString name = QStringLiteral("Д-15");
    struct Case {
        const char* file;
        quint8 language;
        bool dosBytes;
    };
    const Case cases[] = {
        {"Vdd26.dbf", 0x26, true}, {"fvdd026.dbf", 0x26, true}, {"vdd_57.dbf", 0x57, false},
        {"fvdd000.dbf", 0x00, true}, {"Vdd00.dbf", 0x00, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = makeFile(QString::fromLatin1(c.file), {{{"KPOL", 1}}});
        {
            const QByteArray bytes = c.dosBytes ? text::toCp866(name) : text::toCp1251(name);
            fixture::patchRecordField(path, 0, "POLUT", bytes);
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.seek(29));
            f.write(reinterpret_cast<const char*>(&c.language), 1);
        }
        EXPECT_EQ(tagged(printed(PrintDistrPr, path), "detail", "polut"), QStringList{name});
        ui.clearShown();
    }
}

TEST_F(DistribPrintTest, ExchangeFileNamesAreRecognisedInAnyCase) {
    for (const char* name : {"fvdd345.dbf", "FVDD001.DBF", "vdd_1.dbf", "Vdd_abc.DBF", "/a/b/fVdD9.dbf"})
        EXPECT_TRUE(distr::isDosDistribFile(QString::fromLatin1(name))) << name;
    for (const char* name : {"Vdd.dbf", "VddArh.dbf", "vdd001.dbf", "xfvdd.dbf", "/fvdd/Vdd.dbf"})
        EXPECT_FALSE(distr::isDosDistribFile(QString::fromLatin1(name))) << name;
}

TEST_F(DistribPrintTest, ArchiveFilePrintsAsOneDistributionWithEveryState) {
    const QString path = makeFile("VddArh.dbf", {{{"NRGL", 3}, {"DAGL", QDate(2026, 1, 2)}, {"KVKD", 3}, {"UZL", 26}},
                                                 {{"NRGL", 4}, {"DAGL", QDate(2026, 2, 3)}, {"KVKD", 0}, {"UZL", 27}}});
    const report::Document& doc = printed(PrintDistrPr, path);
    EXPECT_EQ(tagged(doc, "detail", "territory").mid(0, 2), QStringList({"2605", "2705"}));
    EXPECT_EQ(tagged(doc, "title", "date"), QStringList{"від 02 січня 2026р. № 3"});
}

TEST_F(DistribPrintTest, CancelAndEmptyFile) {
    ui.giveFileName("");
    PrintDistrPr();
    EXPECT_TRUE(ui.shown().isEmpty());
    ASSERT_EQ(ui.fileAsks().size(), 1);
    EXPECT_EQ(ui.fileAsks()[0].caption, "Документи в файлі DBF");
    EXPECT_EQ(ui.fileAsks()[0].filter, "Файл бази даних (*.dbf)|Vdd???.dbf;fvdd*.dbf;vdd.dbf;vdd_*.dbf");

    const QString path = makeFile("Vdd.dbf", {});
    for (void (*print)() : {PrintDistrPr, PrintDistrPrDb}) {
        ui.clearShown();
        ui.giveFileName(path);
        print();
        EXPECT_EQ(ui.texts(), QStringList{"Інформація відсутня !"});
    }
    EXPECT_TRUE(ui.previews().isEmpty());
}

TEST_F(DistribPrintTest, FilesThatCannotBePrintedLeaveEverythingAsItWas) {
    struct Case {
        const char* what;
        std::function<QString()> make;
    };
    const QList<Case> cases{
        {"garbage bytes",
         [&] {
             return garbageFile("vdd_bad.dbf",
                                QByteArray("\x13\x77 not a table at all, just some words and bytes \xff\xfe", 52).repeated(8));
         }},
        {"truncated header", [&] { return truncated(makeFile("fvdd777.dbf", {{}}), 100); }},
        {"a column missing", [&] { return withoutColumn("vdd002.dbf", "Vdd.dbf", "NAZ", vddRow()); }},
        {"cut after its first record",
         [&] {
             const QString p = makeFile("fvdd778.dbf", {{{"KPOL", 1}}, {{"KPOL", 2}}, {{"KPOL", 3}}});
             fixture::cutAfterRecords(p, 1);
             return p;
         }},
        {"a header counting fewer records than it holds",
         [&] {
             const QString p = makeFile("vdd003.dbf", {{{"KPOL", 1}}, {{"KPOL", 2}}});
             fixture::setStoredCount(p, 1);
             return p;
         }},
        {"an amount that is no number",
         [&] {
             const QString p = makeFile("vdd004.dbf", {{{"KPOL", 1}}, {{"KPOL", 2}}});
             fixture::patchRecordField(p, 1, "S0", "12a.45");
             return p;
         }},
        {"a date that is no date",
         [&] {
             const QString p = makeFile("vdd005.dbf", {{{"KPOL", 1}}});
             fixture::patchRecordField(p, 0, "DAGL", "2026AB01");
             return p;
         }},
        // Printed, it would be rounded to 2 000.21 on its line, and the total would differ from
        // the sum of the lines.
        {"an amount of three decimals",
         [&] {
             const QString p = makeFile("vdd006.dbf", {{{"KPOL", 1}}, {{"KPOL", 2}}});
             fixture::patchRecordField(p, 1, "S0", "      2000.205");
             return p;
         }},
        {"another layout",
         [&] {
             const QString p = chosen() + "/vdd.dbf";
             makeTableAt(p, "Order.dbf",
                         {{{"NRGL", "5"}, {"UZL", 26}, {"VZL", 5}, {"KPOL", 1}, {"KEKV", 2111}, {"S0", cash("5")}}});
             return p;
         }},
    };
    for (const Case& c : cases) {
        const QString path = c.make();
        for (void (*print)() : {PrintDistrPr, PrintDistrPrDb})
            expectRefused(print, path, c.what);
    }
}

TEST_F(DistribPrintTest, RegisterPrintsByKindOfBudget) {
    const QString path = makeFile("Vdd.dbf", {{}});
    const QList<QPair<QString, QString>> cases{
        {"ДБ", "Розподіл"}, {"ПКВМБ", "Розподіл виділених бюджетних асигнувань"}, {"ТКВМБ", "Розподіл виділених бюджетних асигнувань"}};
    for (const auto& [vidb, heading] : cases) {
        settings().VidB = vidb;
        TfrmR_Distrib w;
        const int before = int(ui.previews().size());
        ui.giveFileName(path);
        w.acPrintDistrExecute();
        ASSERT_EQ(ui.previews().size(), before + 1) << vidb.toStdString();
        EXPECT_EQ(tagged(ui.previews().last().document, "title", "heading"), QStringList{heading});
    }
    // A file it cannot read is told in the register's words.
    ui.clearShown();
    const QString bad = chosen() + "/vdd_x.dbf";
    QFile f(bad);
    f.open(QIODevice::WriteOnly);
    f.write("garbage");
    f.close();
    TfrmR_Distrib w;
    ui.giveFileName(bad);
    w.acPrintDistrExecute();
    EXPECT_EQ(ui.texts(), QStringList{distr::kPrintLoadError});
}

// Wherever a page of the local budgets' form breaks, a territorial unit's line goes to the next page
// with the first line under it: the first unit's lines grow one by one until the next unit's line
// has stood at every place at the foot of a page.
TEST_F(DistribPrintTest, ATerritoryLineGoesOverToTheNextPageWithItsFirstLine) {
    settings().VidB = QStringLiteral("ПКВМБ");
    settings().cxRiv = QStringLiteral("2");
    for (int n = 10; n <= 34; ++n) {
        QList<QVariantMap> rows;
        for (int k = 0; k < n + 3; ++k)
            rows << QVariantMap{{"UZL", 26}, {"VZL", k < n ? 5 : 6}, {"NOB", k < n ? "Перше" : "Друге"},
                                {"KEKV", 2111 + k}, {"S0", cash("100")}};
        SCOPED_TRACE("lines of the first unit " + std::to_string(n));
        const report::Document& doc = printed(PrintDistrPr, makeFile("VddPages.dbf", rows));
        printcheck::expectNoGroupLineLast(doc);
        printcheck::expectNothingAlone(doc);
    }
}

// A distribution file printed at every level and under both forms, as it is handed over: the
// longest names the file holds and lines enough for more than a page; nothing cut, no total or
// signature without its table.
TEST_F(DistribPrintTest, EveryFormPrintsTheLongestNamesWholeAndKeepsItsSignaturesWithTheTable) {
    const int width = printcheck::fieldWidth("Vdd.dbf", "NOB");
    const QString body = printcheck::longName(width, "Орган");
    const QString district = printcheck::longName(width, "Район");
    const QString recipient = printcheck::longName(printcheck::fieldWidth("Vdd.dbf", "POLUT"), "Одержувач");
    const QString note = printcheck::longName(printcheck::fieldWidth("Vdd.dbf", "NAZ"), "Примітка");
    const QString signer = printcheck::longName(printcheck::fieldWidth("Vdd.dbf", "PON"), "Посада");
    QList<QVariantMap> rows;
    for (int k = 0; k < 70; ++k)
        rows << QVariantMap{{"UZL", 26 + k / 35}, {"VZL", 5 + k % 2}, {"NOB", body}, {"NRA", district},
                            {"POLUT", recipient}, {"NAZ", note}, {"PON", signer}, {"KEKV", 2111 + k},
                            {"S0", cash(QByteArray::number(100 + k).constData())}, {"S1", cash(QByteArray::number(100 + k).constData())}};
    const QString path = makeFile("VddLong.dbf", rows);
    for (const char* level : {"1", "2", "3"})
        for (const char* vidb : {"ПКВМБ", "ДБ"}) {
            SCOPED_TRACE(std::string(level) + vidb);
            settings().cxRiv = QString::fromLatin1(level);
            settings().VidB = QString::fromUtf8(vidb);
            const report::Document& doc =
                printed(settings().VidB == u"ДБ" ? PrintDistrPrDb : PrintDistrPr, path);
            printcheck::expectHandedOverWhole(doc, {});
            printcheck::expectWholeWherePrinted(doc, {body, district, recipient, note, signer});
        }
}

}  // namespace
