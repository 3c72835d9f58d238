// The register of the payment orders of an exchange file and its totals by KEKV, on the page
// model: the totals in the order in which they first appear, the slots without an amount, the
// fund code, the signatures and the page numbers of the two reports as one document.

#include "support/PrintChecks.h"
#include "RegPrintFixture.h"

#include "documents/orders/clR_ZPRPrint.h"

#include <QRegularExpression>

namespace {

const QString kAcc1 = QStringLiteral("35412000123456");
const QString kAcc2 = QStringLiteral("35413000654321");

class RegPrintOrders : public RegPrintTest {
protected:
    // The register of a file as the viewer prints it: through the standard error box's guard.
    const report::Document* print(const QString& name, ia::ScriptedInteraction& own) {
        ia::guarded([&] { PrintPayOrderRegister(name, medium); });
        if (own.previews().size() != 1)
            return nullptr;
        return &own.previews().front().document;
    }
};

TEST_F(RegPrintOrders, TotalsByKekvComeInTheOrderOfTheirFirstAppearance) {
    settings().PKeru = QStringLiteral("Директор");
    settings().Keru = QStringLiteral("І.І. Іваненко");
    settings().PBuh = QStringLiteral("Головний бухгалтер");
    settings().Buh = QStringLiteral("О.О. Петренко");
    writeFile("QV.dbf", "Fp0012305032010.dbf",
              {// slot 1 2210, slot 2 2240; slot 3 carries a code but no amount
               order("         1", kAcc1, "100", 2210, "60",
                     {{"S2", money("40")}, {"KEKV1", 2240}, {"S3", money("0")}, {"KEKV2", 2111}}),
               // 2240 first in slot 1 here, and 2210 again through slot 3 of another order
               order("         2", kAcc1, "50", 2240, "30", {{"S3", money("20")}, {"KEKV2", 2210}}),
               // the same code on another account is a total of its own
               order("         3", kAcc2, "10", 2210, "10"),
               // a code of three digits
               order("         4", kAcc1, "5.25", 800, "5.25", {{"S4", money("0")}, {"KEKV3", 2210}})});
    ia::ScriptedInteraction own;
    const report::Document* doc = print("Fp0012305032010.dbf", own);
    ASSERT_NE(doc, nullptr) << own.texts().join('\n').toStdString();
    EXPECT_TRUE(own.shown().isEmpty());

    EXPECT_EQ(texts(*doc, "kekv", "NLSA"), (QStringList{kAcc1, kAcc1, kAcc2, kAcc1}));
    EXPECT_EQ(texts(*doc, "kekv", "KEKV"), (QStringList{"2210", "2240", "2210", "0800"}));
    EXPECT_EQ(texts(*doc, "kekv", "S1"), (QStringList{"80,00", "70,00", "10,00", "5,25"}));
    EXPECT_EQ(textOf(*doc, "kekvSummary", "sum"), "165,25");
    EXPECT_EQ(textOf(*doc, "kekvSummary", "count"), "Введено:  4 док");
    EXPECT_EQ(textOf(*doc, "title", "kekvTitle"), "По КЕКВ:");
    EXPECT_EQ(textOf(*doc, "columnHeader", "kh1"), "Рахунок");
    EXPECT_EQ(textOf(*doc, "columnHeader", "kh2"), "КЕКВ");
    EXPECT_EQ(textOf(*doc, "columnHeader", "kh3"), "Сума");

    // The register itself: one line per order in the file's order, the sum of S.
    EXPECT_EQ(texts(*doc, "detail", "no"), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(texts(*doc, "detail", "ND"), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(texts(*doc, "detail", "S"), (QStringList{"100,00", "50,00", "10,00", "5,25"}));
    EXPECT_EQ(textOf(*doc, "summary", "sum"), "165,25");

    // Signatures, the seal.
    EXPECT_EQ(textOf(*doc, "kekvSummary", "head.position"), "Директор");
    EXPECT_EQ(textOf(*doc, "kekvSummary", "head.person"), "І.І. Іваненко");
    EXPECT_EQ(textOf(*doc, "kekvSummary", "accountant.position"), "Головний бухгалтер");
    EXPECT_EQ(textOf(*doc, "kekvSummary", "accountant.person"), "О.О. Петренко");
    EXPECT_EQ(textOf(*doc, "kekvSummary", "head.sign.caption"), "підпис");
    EXPECT_EQ(textOf(*doc, "kekvSummary", "head.person.caption"), "прізвище");
    EXPECT_EQ(textOf(*doc, "kekvSummary", "seal"), "М.П.");

    // Two reports, one document: the totals start on a page of their own, the pages count on.
    const QList<int> registerPages = pagesOf(*doc, "detail", "ND");
    const QList<int> totalsPages = pagesOf(*doc, "kekv", "KEKV");
    ASSERT_FALSE(registerPages.isEmpty());
    ASSERT_FALSE(totalsPages.isEmpty());
    EXPECT_GT(totalsPages.front(), registerPages.back());
    ASSERT_EQ(doc->pageCount(), 2);
    for (int p = 0; p < doc->pageCount(); ++p) {
        EXPECT_EQ(doc->pages[p].orientation(), QPageLayout::Portrait);
        EXPECT_EQ(doc->pages[p].number, p + 1);
        QStringList footer;
        for (const report::Document::Tagged& t : doc->itemsTagged("pageFooter"))
            if (t.page == p && t.item.kind == report::Item::Text)
                footer << t.item.text;
        EXPECT_EQ(footer.join(u' ').remove(u' '), QStringLiteral("Стор.%1").arg(p + 1)) << footer.join('|').toStdString();
    }
}

TEST_F(RegPrintOrders, TheTitleAndTheLinesOfTheRegister) {
    writeFile("QV.dbf", "fplat.dbf",
              {order("        12", kAcc1, "1234567.8", 2210, "1234567.8",
                     {{"NAMER", "Гімназія № 1"}, {"POLUT", "ФОП Сидоренко"}, {"NDOC", "  ФЗ-3"}}),
               order("        13", kAcc1, "0.5", 2210, "0.5", {{"NDOC", QVariant()}})});
    ia::ScriptedInteraction own;
    const report::Document* doc = print("fplat.dbf", own);
    ASSERT_NE(doc, nullptr) << own.texts().join('\n').toStdString();
    EXPECT_EQ(textOf(*doc, "title", "title").trimmed(),
              "Реєстр платіжних доручень розпорядників (одержувачів) бюджетних коштів");
    EXPECT_EQ(textOf(*doc, "title", "date"), "від 05 березня 2010р.");
    EXPECT_EQ(textOf(*doc, "title", "namerCaption"), "Найменування розпорядника коштів");
    EXPECT_EQ(textOf(*doc, "title", "NAMER"), "Гімназія № 1");
    EXPECT_EQ(textOf(*doc, "title", "nlsaCaption"), "Номер реєстраційного рахунку");
    EXPECT_EQ(textOf(*doc, "title", "NLSA"), kAcc1);
    EXPECT_EQ(textOf(*doc, "title", "fundCaption"), "Код коштів:");
    EXPECT_EQ(textOf(*doc, "title", "fundCode"), "0");
    const QStringList heads = {"№ з\\п", "Номер документа", "Найменування одержувача", "МФО банку",
                               "Номер рахунку в банку", "Сума (грн.)", "Номер докум. фін. зобов."};
    for (int i = 0; i < heads.size(); ++i)
        EXPECT_EQ(textOf(*doc, "columnHeader", QStringLiteral("h%1").arg(i + 1)), heads[i]);
    EXPECT_EQ(texts(*doc, "detail", "ND"), (QStringList{"12", "13"}));
    EXPECT_EQ(texts(*doc, "detail", "POLUT"), (QStringList{"ФОП Сидоренко", "ТОВ Канцтовари"}));
    EXPECT_EQ(texts(*doc, "detail", "MFO"), (QStringList{"300711", "300711"}));
    EXPECT_EQ(texts(*doc, "detail", "NLSK"), (QStringList{"26001000054321", "26001000054321"}));
    EXPECT_EQ(texts(*doc, "detail", "S"), (QStringList{"1 234 567,80", "0,50"}));
    EXPECT_EQ(texts(*doc, "detail", "NDOC"), (QStringList{"ФЗ-3"}));  // the second has none
    EXPECT_EQ(textOf(*doc, "summary", "sum"), "1 234 568,30");
    for (const report::Document::Tagged& t : doc->itemsTagged("summary", "sum"))
        if (t.item.kind == report::Item::Text) {
            EXPECT_TRUE(t.item.font.bold);
        }
}

TEST_F(RegPrintOrders, FundCodeRule) {
    const std::pair<QVariant, QString> cases[] = {{7, "1"}, {1, "0"}, {2, "2"}, {0, "0"}, {3, "3"}, {QVariant(), ""}};
    for (const auto& [sk, printed] : cases) {
        SCOPED_TRACE(sk.toString().toStdString());
        writeFile("QV.dbf", "fplat.dbf", {order("         1", kAcc1, "1", 2210, "1", {{"SK", sk}})});
        ia::ScriptedInteraction own;
        const report::Document* doc = print("fplat.dbf", own);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(textOf(*doc, "title", "fundCode"), printed);
    }
}

TEST_F(RegPrintOrders, PositionsAreTrimmedAndCutTo155Characters) {
    settings().PKeru = QStringLiteral("  ") + QStringLiteral("ддддддддд ").repeated(20);
    settings().PBuh = QStringLiteral(" Головний бухгалтер ");
    writeFile("QV.dbf", "fplat.dbf", {order("         1", kAcc1, "1", 2210, "1")});
    ia::ScriptedInteraction own;
    const report::Document* doc = print("fplat.dbf", own);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(textOf(*doc, "kekvSummary", "head.position"), QStringLiteral("ддддддддд ").repeated(15) + "ддддд");
    EXPECT_EQ(textOf(*doc, "kekvSummary", "accountant.position"), "Головний бухгалтер");
}

TEST_F(RegPrintOrders, TheTotalsSetHoldsOnlyTheFilesCodes) {
    // The form's own set, as the register keeps it: NLSA, KEKV, S1.
    writeFile("QV.dbf", "fplat.dbf",
              {order("         1", kAcc1, "3", 2210, "1", {{"S2", money("2")}, {"KEKV1", QVariant()}})});
    sql::Connection files(medium, sql::Connection::ReadOnly);
    sql::Query q(files, "SELECT * FROM fplat");
    MemTable rows;
    rows.load(q);
    TfrmR_ZPRPrint form;
    form.setDataSet(rows);
    EXPECT_EQ(form.orderCount, 1);
    ASSERT_EQ(form.dxMemR_ZPS.rowCount(), 2);
    EXPECT_EQ(form.dxMemR_ZPS.value(0, "KEKV").toLongLong(), 2210);
    // A slot with an amount and no code still counts, under no code ("0000" on paper).
    EXPECT_TRUE(form.dxMemR_ZPS.value(1, "KEKV").isNull());
    EXPECT_EQ(form.dxMemR_ZPS.value(1, "S1").value<Currency>(), Currency::parse("2"));
    const report::Document doc = form.layout();
    EXPECT_EQ(texts(doc, "kekv", "KEKV"), (QStringList{"2210", "0000"}));
}

TEST_F(RegPrintOrders, AnEmptyFileShowsNothing) {
    writeFile("QV.dbf", "fplat.dbf", {});
    ia::ScriptedInteraction own;
    EXPECT_EQ(print("fplat.dbf", own), nullptr);
    EXPECT_TRUE(own.previews().isEmpty());
    EXPECT_TRUE(own.shown().isEmpty());
}

// The register of payment orders printed as it is handed over: the longest names the table holds
// and lines enough for more than a page; nothing cut, the totals and signatures with the table.
TEST_F(RegPrintOrders, PrintsTheLongestNamesWholeAndKeepsItsTotalsWithTheTable) {
    const QString unit = printcheck::longName(printcheck::fieldWidth("QV.dbf", "NAMER"), "Розпорядник");
    const QString recipient = printcheck::longName(printcheck::fieldWidth("QV.dbf", "POLUT"), "Одержувач");
    const QString position = printcheck::longName(155, "Посада");
    settings().PKeru = settings().PBuh = position;
    settings().Keru = settings().Buh = QStringLiteral("Іваненко-Петренко Олександра Володимирівна");
    QList<QVariantMap> rows;
    for (int k = 0; k < 60; ++k)
        rows << order(QStringLiteral("%1").arg(10 + k, 10), kAcc1, "100.5", 2210 + k % 5, "100.5",
                      {{"NAMER", unit}, {"POLUT", recipient}});
    writeFile("QV.dbf", "fplat.dbf", rows);
    ia::ScriptedInteraction own;
    const report::Document* doc = print("fplat.dbf", own);
    ASSERT_NE(doc, nullptr) << own.texts().join('\n').toStdString();
    printcheck::expectHandedOverWhole(*doc, {unit, position, settings().Keru});
    printcheck::expectWholeWherePrinted(*doc, {recipient});
}

}  // namespace
