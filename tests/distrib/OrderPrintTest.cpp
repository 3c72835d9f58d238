// The print form of an order file: read where it lies with the code names from the books of NDI,
// the fund line and the account caption by the first row's fund, the codes, the order and
// numbering of the lines, the total in words, the budget's name, and the files that cannot be
// printed, none of which leaves a trace anywhere.

#include "support/PrintChecks.h"
#include "PrintFixture.h"

#include "data/CodeChecks.h"
#include "data/Helpers.h"
#include "distrib/DistribPrint.h"
#include "distrib/OrderPrint.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace distrib_test;

namespace {

const QString kSpecialLine = QStringLiteral("про виділення коштів спеціального фонду місцевих бюджетів з рахунка №");
const QString kGeneralLine = QStringLiteral("про виділення коштів загального фонду місцевих бюджетів з рахунка №");
const QString kGeneralCaption = QStringLiteral(
    "Номер особового рахунка/ реєстраційного рахунка головного розпорядника бюджетних коштів (розпорядника "
    "бюджетних коштів нижчого рівня)");
const QString kSpecialCaption = QStringLiteral(
    "Номер особового рахунка/ спеціального реєстраційного рахунка головного розпорядника бюджетних коштів "
    "(розпорядника бюджетних коштів нижчого рівня)");

class OrderPrintTest : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        settings().VidB = QStringLiteral("ПКВМБ");
        fillMap("Klvid.dbf", {{{"KFK", 70101}, {"NAMEP", "Освіта"}}});
        fillMap("Klstt.dbf", {{{"KEKV", 2111}, {"NA", "Оплата праці"}}});
    }

    static QVariantMap orderRow(const QVariantMap& over = {}) {
        QVariantMap r{{"KVK", 5},          {"DAGL", QDate(2026, 3, 5)}, {"NRGL", "7"},        {"UZL", 26},
                      {"VZL", 1},          {"NOB", "Управління"},        {"DK", 10},           {"NRA", ""},
                      {"NLSA", "35423000000001"}, {"KOKPO", "12345678"}, {"KPOL", 123},       {"POLUT", "Відділ освіти"},
                      {"NAZB", "Банк"},    {"MFO", 820172},              {"NLSK", "35421000000002"}, {"KEKV", 2111},
                      {"KFK", 70101},      {"KPK", 1011010},             {"S0", cash("100")},  {"NAZ", " аванс "},
                      {"FN", "Іваненко І.І."}, {"PON", "Начальник"},      {"FB", "Петренко П._."}, {"POB", "Бухгалтер"},
                      {"RIV", 1},          {"SK", 1},                    {"BUDGET", "0910000000"}, {"NAMER", "Район"},
                      {"KOKPOR", 123}};
        for (auto it = over.begin(); it != over.end(); ++it)
            r[it.key()] = it.value();
        return r;
    }
    QString makeFile(const QString& name, const QList<QVariantMap>& rows, const QString& where = QString()) {
        const QString path = (where.isEmpty() ? chosen() : where) + u'/' + name;
        QList<QVariantMap> full;
        for (const QVariantMap& r : rows)
            full << orderRow(r);
        makeTableAt(path, QStringLiteral("Zorder1.Dbf"), full);
        return path;
    }
    // The document of the preview that printing `path` opened (valid until the next print).
    const report::Document& printed(const QString& path) {
        const qsizetype before = ui.previews().size();
        ui.giveFileName(path);
        PrintOrderPr();
        EXPECT_EQ(ui.previews().size(), before + 1) << ui.texts().join(" / ").toStdString();
        static const report::Document none;
        return ui.previews().size() == before ? none : ui.previews().last().document;
    }
    // A wrapped text as one line again.
    static QString joined(const report::Document& doc, const QString& band, const QString& element) {
        return tagged(doc, band, element).join(u' ');
    }
};

TEST_F(OrderPrintTest, FundLineAndAccountCaptionByTheFirstRow) {
    struct Case {
        int sk;
        QString line, caption;
    };
    const QList<Case> cases{{7, kSpecialLine, kSpecialCaption},
                            {1, kGeneralLine, kGeneralCaption},
                            {0, kGeneralLine, kGeneralCaption},
                            {3, kGeneralLine, kSpecialCaption},
                            {9, kSpecialLine, kSpecialCaption}};
    for (const Case& c : cases) {
        // The first row in print order decides; a later row of another fund changes nothing.
        const QString path = makeFile(QStringLiteral("fr%1.dbf").arg(c.sk), {{{"SK", c.sk}, {"KPOL", 1}}, {{"SK", 1}, {"KPOL", 2}}});
        const report::Document& doc = printed(path);
        EXPECT_EQ(joined(doc, "title", "fund"), c.line + " 35423000000001") << c.sk;
        EXPECT_EQ(joined(doc, "columnHeader", "cap7"), c.caption) << c.sk;
    }
}

TEST_F(OrderPrintTest, LinesInOrderWithTheirCodes) {
    const QString path = makeFile("fr050326.dbf", {{{"KPOL", 2}, {"NLSK", "2"}, {"KEKV", 2111}, {"S0", cash("1000")}},
                                                   {{"KPOL", 1}, {"NLSK", "9"}, {"KEKV", 2111}, {"S0", cash("200")}},
                                                   {{"KPOL", 1}, {"NLSK", "3"}, {"KEKV", 2120}, {"S0", cash("30")}},
                                                   {{"KPOL", 1}, {"NLSK", "3"}, {"KEKV", 2111}, {"S0", cash("4.5")}}});
    const report::Document& doc = printed(path);
    EXPECT_EQ(tagged(doc, "detail", "number"), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(tagged(doc, "detail", "kpol"), QStringList({"00001", "00001", "00001", "00002"}));
    EXPECT_EQ(tagged(doc, "detail", "nlsk"), QStringList({"3", "3", "9", "2"}));
    EXPECT_EQ(tagged(doc, "detail", "kekv"), QStringList({"2111", "2120", "2111", "2111"}));
    EXPECT_EQ(tagged(doc, "detail", "s0"), QStringList({"4.50", "30.00", "200.00", "1 000.00"}));
    EXPECT_EQ(tagged(doc, "detail", "kvk"), QStringList({"05", "05", "05", "05"}));
    EXPECT_EQ(tagged(doc, "detail", "naz"), QStringList({"аванс", "аванс", "аванс", "аванс"}));
    // Under "ПКВМБ" the programme code prints as stored.
    EXPECT_EQ(tagged(doc, "detail", "code").first(), "1011010");
    EXPECT_EQ(tagged(doc, "summary", "totalLabel"), QStringList{"Усього"});
    EXPECT_EQ(joined(doc, "summary", "words"), AmountInWords(Currency::parse("1234.50")));
    EXPECT_EQ(tagged(doc, "summary", "words.caption"), QStringList{"(сума словами)"});
    EXPECT_EQ(tagged(doc, "summary", "fb"), QStringList{"Петренко П.і."});
    EXPECT_EQ(doc.pages.first().orientation(), QPageLayout::Portrait);
    EXPECT_EQ(tagged(doc, "pageFooter", QString()), QStringList{"Стор.1"});
}

TEST_F(OrderPrintTest, FunctionalCodeUnderTheTerritorialKind) {
    settings().VidB = QStringLiteral("ТКВМБ");
    const QString path = makeFile("fr010126.dbf", {{{"KFK", 70101}, {"KPK", QVariant()}, {"KPOL", 1}},
                                                   {{"KFK", 100201}, {"KPK", QVariant()}, {"KPOL", 2}}});
    EXPECT_EQ(tagged(printed(path), "detail", "code"), QStringList({"070101", "100201"}));
}

TEST_F(OrderPrintTest, NegativeTotalInWords) {
    const QString path = makeFile("fr020226.dbf", {{{"S0", cash("10")}}, {{"S0", cash("-1244.5")}}});
    EXPECT_EQ(joined(printed(path), "summary", "words"), "Мінус " + AmountInWords(Currency::parse("1234.50")));
}

TEST_F(OrderPrintTest, TitleWithTheWholeBudgetNameAndTheApproval) {
    settings().NameK = QStringLiteral("УДКСУ");
    settings().BUDG = QStringLiteral("0910000000-05-ТКВМБ-Івано-Франківський міський бюджет");
    ASSERT_EQ(BudgName(), "Івано-Франківський міський бюджет");
    const report::Document& doc = printed(makeFile("fr050326.dbf", {{{"NRGL", "  7"}}}));
    EXPECT_EQ(tagged(doc, "title", "nameK"), QStringList{"УДКСУ"});
    EXPECT_EQ(joined(doc, "title", "budget"), "Івано-Франківський міський бюджет, 0910000000");
    EXPECT_EQ(joined(doc, "title", "approval.heading"), "ЗАТВЕРДЖУЮ");
    EXPECT_EQ(joined(doc, "title", "approval.position"), "Начальник");
    EXPECT_EQ(joined(doc, "title", "approval.person"), "Іваненко І.І.");
    EXPECT_EQ(tagged(doc, "title", "heading"), QStringList{"Розпорядження"});
    EXPECT_EQ(tagged(doc, "title", "date"), QStringList{"05 березня 2026р."});
    EXPECT_EQ(tagged(doc, "title", "date.caption"), QStringList{"(число, місяць, рік)"});
    EXPECT_EQ(tagged(doc, "title", "number"), QStringList{"№ 7"});
    EXPECT_EQ(tagged(doc, "title", "uah"), QStringList{"(грн.)"});
}

TEST_F(OrderPrintTest, BooksComeFromNdiAndNothingIsWrittenAnywhere) {
    // A table named like a book lies beside the chosen one: the names still come from NDI (this
    // one has no column of names, so reading it would fail the print).
    makeFile("klstt.dbf", {{}});
    const QString path = makeFile("Otrim.dbf", {{}});
    const QMap<QString, QByteArray> before = snapshot();
    const report::Document& doc = printed(path);
    EXPECT_EQ(tagged(doc, "detail", "kpol"), QStringList{"00123"});
    EXPECT_EQ(snapshot(), before);

    // A book itself chosen inside NDI is no order file: refused, NDI byte for byte as it was.
    ui.clearShown();
    const qsizetype previews = ui.previews().size();
    ui.giveFileName(ndiPath("Klstt.dbf"));
    PrintOrderPr();
    EXPECT_EQ(ui.texts(), QStringList{distr::kPrintLoadError});
    EXPECT_EQ(ui.previews().size(), previews);
    EXPECT_EQ(snapshot(), before);

    // An order file inside NDI under a book's name prints, and NDI keeps every byte.
    const QString inNdi = makeFile("Otrim.dbf", {{{"KPOL", 4}}}, folder + "/NDI");
    const QMap<QString, QByteArray> withIt = snapshot();
    EXPECT_EQ(tagged(printed(inNdi), "detail", "kpol"), QStringList{"00004"});
    EXPECT_EQ(snapshot(), withIt);
}

TEST_F(OrderPrintTest, MissingBookStopsThePrint) {
    for (const char* book : {"Klvid.dbf", "Klstt.dbf"}) {
        SCOPED_TRACE(book);
        const QString path = makeFile("fr050326.dbf", {{}});
        const QString bookPath = ndiPath(QString::fromLatin1(book));
        QFile::rename(bookPath, bookPath + ".away");
        ui.clearShown();
        const qsizetype previews = ui.previews().size();
        ui.giveFileName(path);
        PrintOrderPr();
        EXPECT_EQ(ui.texts(), QStringList{distr::kPrintLoadError});
        EXPECT_EQ(ui.previews().size(), previews);
        QFile::rename(bookPath + ".away", bookPath);
    }
}

TEST_F(OrderPrintTest, CancelAndEmptyFileShowNothing) {
    ui.giveFileName("");
    PrintOrderPr();
    ASSERT_EQ(ui.fileAsks().size(), 1);
    EXPECT_EQ(ui.fileAsks()[0].kind, "open");
    EXPECT_EQ(ui.fileAsks()[0].caption, "Документи в файлі DBF");
    EXPECT_EQ(ui.fileAsks()[0].filter, "Файл бази даних (*.dbf)|Fr??????.dbf");
    ui.giveFileName(makeFile("fr050326.dbf", {}));
    PrintOrderPr();
    EXPECT_TRUE(ui.shown().isEmpty());
    EXPECT_TRUE(ui.previews().isEmpty());
}

TEST_F(OrderPrintTest, FilesThatCannotBePrintedLeaveEverythingAsItWas) {
    struct Case {
        const char* what;
        std::function<QString()> make;
    };
    const QList<Case> cases{
        {"garbage bytes",
         [&] {
             return garbageFile("fr000001.dbf",
                                QByteArray("\x03\x7a rubbish in place of a table \x00\xff", 34).repeated(10));
         }},
        {"truncated header", [&] { return truncated(makeFile("fr000002.dbf", {{}}), 90); }},
        {"a column missing", [&] { return withoutColumn("fr000003.dbf", "Zorder1.Dbf", "POB", orderRow()); }},
        {"a distribution file",
         [&] {
             const QString p = chosen() + "/fr000004.dbf";
             makeTableAt(p, "Vdd.dbf", {vddRow()});
             return p;
         }},
        {"cut after its first record",
         [&] {
             const QString p = makeFile("fr000005.dbf", {{{"KPOL", 1}}, {{"KPOL", 2}}});
             fixture::cutAfterRecords(p, 1);
             return p;
         }},
        {"a header counting fewer records than it holds",
         [&] {
             const QString p = makeFile("fr000006.dbf", {{{"KPOL", 1}}, {{"KPOL", 2}}});
             fixture::setStoredCount(p, 1);
             return p;
         }},
        {"an amount that is no number",
         [&] {
             const QString p = makeFile("fr000007.dbf", {{{"KPOL", 1}}, {{"KPOL", 2}}});
             fixture::patchRecordField(p, 1, "S0", "12a.45");
             return p;
         }},
        {"an amount of three decimals",
         [&] {
             const QString p = makeFile("fr000008.dbf", {{{"KPOL", 1}}, {{"KPOL", 2}}});
             fixture::patchRecordField(p, 1, "S0", "      2000.205");
             return p;
         }},
    };
    for (const Case& c : cases) {
        expectRefused(PrintOrderPr, c.make(), c.what);
    }
}

// An order printed as it is handed over: the longest names its file holds and lines enough for
// more than a page; nothing cut, the total and the signatures kept with the table.
TEST_F(OrderPrintTest, PrintsTheLongestNamesWholeAndKeepsItsSignaturesWithTheTable) {
    const auto longest = [](const char* field, const char* stem) {
        return printcheck::longName(printcheck::fieldWidth("Zorder1.Dbf", QString::fromLatin1(field)), QString::fromUtf8(stem));
    };
    const QString recipient = longest("POLUT", "Одержувач"), bank = longest("NAZB", "Банк"), note = longest("NAZ", "Мета"),
                  body = longest("NOB", "Орган"), unit = longest("NAMER", "Розпорядник");
    QList<QVariantMap> rows;
    for (int k = 0; k < 70; ++k)
        rows << QVariantMap{{"KPOL", 1 + k}, {"POLUT", recipient}, {"NAZB", bank}, {"NAZ", note}, {"NOB", body},
                            {"NAMER", unit}, {"KEKV", 2111 + k}, {"S0", cash(QByteArray::number(10 + k).constData())}};
    const report::Document& doc = printed(makeFile("frlong.dbf", rows));
    printcheck::expectHandedOverWhole(doc, {});
    printcheck::expectWholeWherePrinted(doc, {recipient, bank, note, body, unit});
}

// A line whose note wraps to three lines and whose name wraps to two: every cell of the line is
// framed down to the line's bottom. The column captions break between words only.
TEST_F(OrderPrintTest, TheCellsOfALineShareItsHeightAndTheCaptionsBreakNoWord) {
    const QString name = QStringLiteral("Управління освіти і науки міської ради");
    const QString note = QStringLiteral("Заробітна плата працівників закладів освіти");
    const report::Document& doc = printed(makeFile("frcells.dbf", {{{"POLUT", name}, {"NAZ", note}}, {}}));
    ASSERT_EQ(tagged(doc, "detail", "polut").size(), 3);  // two lines, then the second row's one
    QMap<double, QList<QRectF>> framesByTop;
    for (const report::Document::Tagged& t : doc.itemsTagged(QStringLiteral("detail")))
        if (t.item.kind == report::Item::Box)
            framesByTop[t.item.rect.top()] << t.item.rect;
    ASSERT_EQ(framesByTop.size(), 2);
    for (const QList<QRectF>& line : framesByTop) {
        ASSERT_EQ(line.size(), 9);
        for (const QRectF& frame : line)
            EXPECT_NEAR(frame.bottom(), line.first().bottom(), 0.01);
    }
    EXPECT_GT(framesByTop.first().first().height(), framesByTop.last().first().height() * 2);
    printcheck::expectWordsWhole(
        doc, QStringLiteral("columnHeader"),
        {QStringLiteral("№ з/п"), QStringLiteral("Код головного розпорядника бюджетних коштів"),
         QStringLiteral("Найменування головного розпорядника бюджетних коштів"),
         QStringLiteral("Код відомчої класиф. видатків та кредитування бюджету (КВК)"),
         QStringLiteral("Код програмної класиф. видатків та кредитування (КПКВК)"), QStringLiteral("КЕКВ"),
         kGeneralCaption, QStringLiteral("Сума"), QStringLiteral("Примітка"), QStringLiteral("1 2 3 4 5 6 7 8 9")});
}

}  // namespace

TEST_F(OrderPrintTest, BrokenBookBesideTheChosenFileIsNeverOpened) {
    const QString path = makeFile("Otrim.dbf", {{}});
    for (const char* book : {"klvid.dbf", "KLSTT.DBF"}) {
        QFile f(QFileInfo(path).absolutePath() + u'/' + QString::fromLatin1(book));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("garbage, not a table");
    }
    EXPECT_EQ(tagged(printed(path), "detail", "kpol"), QStringList{"00123"});
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join('\n').toStdString();
}
