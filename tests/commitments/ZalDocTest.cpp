// The remainders window: the two statements built into their scratch tables with running
// remainders per number, what is left out (later dates, deleted rows, other codes and accounts),
// the messages of an empty choice or an empty result, the two prints on the page model, and the
// faults of the files the statements read.

#include "AprilRegisterFixture.h"

#include "commitments/Register.h"
#include "commitments/clR_ZalDoc.h"
#include "commitments/clR_ZalZFPr.h"
#include "commitments/clR_ZalZPr.h"
#include "documents/clR_Docum.h"
#include "platform/files/FileOps.h"
#include "platform/text/Currency.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/Editors.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTabWidget>

namespace {

using aprilreg::kAcc;
// An account other than the one the window works with; rows on it must stay out of the statement.
const QString kOtherAcc = QStringLiteral("35419999999999");
// One text stands for each fault of the files, whether a file is missing, broken or laid out
// differently. The line break is part of the compared text.
const QString kBadFile = QStringLiteral("Неможливо загрузити файл \r\nпомилкова структура");

QVariant cash(qint64 v) { return QVariant::fromValue(Currency::fromWhole(v)); }

// Builds a legal commitment that the statement takes by default: account kAcc, code 2240, OP 0.
// The prepayment is a tenth in whole units, so 300 gives 30 and 50 gives 5. DATER decides whether
// the row falls within the date; DATEDOC is fixed and is the date that gets printed.
QVariantMap legal(const QString& ndoc, qint64 s, const QDate& dater, QVariant op = 0) {
    return {{"OP", op},       {"DATER", dater},        {"RRAX", kAcc},  {"KEKV", 2240},
            {"S", cash(s)},   {"SO", cash(s / 10)},    {"NDOC", ndoc},  {"DATEDOC", QDate(2026, 3, 1)}};
}
// NDOC names the legal commitment this one draws on, NDOCF is its own number. The legal statement
// groups by the first, the financial one by the second.
QVariantMap financial(const QString& ndoc, const QString& ndocf, qint64 s, const QDate& dater, QVariant op = 0) {
    return {{"OP", op},     {"DATER", dater},   {"RRAX", kAcc},   {"KEKV", 2240},  {"S", cash(s)},
            {"SO", cash(0)}, {"NDOC", ndoc},    {"NDOCF", ndocf}, {"DATEDOCF", QDate(2026, 4, 6)}};
}
// A payment order of a financial commitment with the KEKV in slot `slot` (1..4).
QVariantMap order(const QString& ndoc, const QString& nd, int slot, qint64 s, const QDate& da, QVariant op = 0) {
    // Slot 1 starts with code 2210 and amount 1. An order for another slot keeps that pair, so a
    // statement that ignored the slot's code would be off by 1.
    QVariantMap o{{"OP", op},   {"ND", nd},     {"DA", da},       {"NLSA", kAcc},  {"NDOC", ndoc},
                  {"KEKV", 2210}, {"S1", cash(1)}, {"VZK", 6},     {"SK", 1}};
    const char* codes[] = {"KEKV", "KEKV1", "KEKV2", "KEKV3"};
    const char* amounts[] = {"S1", "S2", "S3", "S4"};
    // Slots count from 1 and the arrays from 0; a slot outside 1..4 would read past their ends.
    // Slot 2, for example, writes KEKV1 and S2.
    o[codes[slot - 1]] = 2240;
    o[amounts[slot - 1]] = cash(s);
    return o;
}

// The column captions of the first page, each caption's lines put back together, in the order the
// form adds them, blanks compared as one.
QStringList captionsOf(const report::Document& doc) {
    // QHash keeps no order, so names remembers the order in which elements first appear, while
    // parts gathers the lines of each.
    QStringList names, out;
    QHash<QString, QStringList> parts;
    for (const auto& t : doc.itemsTagged("columnHeader")) {
        // Headers are repeated on every page of a report, so only page 0 counts; frames and other
        // items without text are left out.
        if (t.page != 0 || t.item.kind != report::Item::Text)
            continue;
        if (!parts.contains(t.item.element))
            names << t.item.element;
        parts[t.item.element] << t.item.text;
    }
    for (const QString& n : names) {
        // A word broken at a hyphen joins without a blank.
        QString joined;
        // The hyphen itself stays: "Дата до-" and "кумента" give "Дата до-кумента", which is how
        // the expected captions are written.
        for (const QString& p : parts[n])
            joined += joined.isEmpty() || joined.endsWith('-') ? p : " " + p;
        out << joined.simplified();
    }
    return out;
}
// The captions as the form gives them, blanks compared as one (a line break takes a blank away).
QStringList simplified(QStringList list) {
    // The list is taken by value, so the caller's captions keep their double blanks.
    for (QString& s : list)
        s = s.simplified();
    return list;
}

// Adds to the April register fixture the code reference and two sets of rows, one per statement.
// Rows that must be left out sit among those that count, mostly with large amounts, so that one
// slipping in would change rows and totals.
class ZalDocTest : public AprilRegisterTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, as the fill and load below use what it prepares.
        AprilRegisterTest::SetUp();
        // The book keeps "і" on the byte of "ў", as the reference tables came; the print puts it back.
        DocTest::fill("Klstt.dbf", {{{"KEKV", 2210}, {"NAMEK", "Предмети"}}, {{"KEKV", 2240}, {"NAMEK", "Оплата послуг (крўм)"}}});
        // The table is loaded again after the fill so that memory holds these two codes and names.
        load(dm->dxMemR_ZPK, dmsql::qrSelKEKV);
    }
    void legalFixture() {
        // This row and the next copy a row that would count and change one field, so each tests a
        // single condition: the account here, the code there.
        QVariantMap otherAccount = legal("Д-1", 7000, QDate(2026, 4, 2));
        otherAccount["RRAX"] = kOtherAcc;
        QVariantMap otherCode = legal("Д-1", 8000, QDate(2026, 4, 2));
        otherCode["KEKV"] = 2210;
        // Four rows count: Д-1 with 300 and 200, Д-2 with 1000, and Д-3 with 50, whose null OP is
        // treated like 0. Left out are 9000 (dated after 30 April), 9100 (OP 3), and the other
        // account and code. Д-2 is stored first so that the order by number is tested.
        fill("URZB.dbf", {legal("Д-2", 1000, QDate(2026, 4, 5)), legal("Д-1", 300, QDate(2026, 4, 2)),
                          legal("Д-1", 9000, QDate(2026, 5, 2)), legal("Д-1", 9100, QDate(2026, 4, 2), 3),
                          legal("Д-1", 200, QDate(2026, 4, 3)), otherAccount, otherCode,
                          legal("Д-3", 50, QDate(2026, 4, 3), QVariant())});
        // Only Ф-1 reduces Д-1; Ф-8 has OP 3 and Ф-9 is dated in May.
        fill("FINZB.dbf", {financial("Д-1", "Ф-1", 450, QDate(2026, 4, 7)), financial("Д-1", "Ф-8", 10, QDate(2026, 4, 7), 3),
                           financial("Д-1", "Ф-9", 20, QDate(2026, 5, 7))});
    }
    void financialFixture() {
        fill("FINZB.dbf", {financial("Д-1", "Ф-2", 200, QDate(2026, 4, 8)), financial("Д-1", "Ф-1", 1000, QDate(2026, 4, 7)),
                           financial("Д-1", "Ф-1", 5000, QDate(2026, 4, 7), 3)});
        // Orders 5, 6 and 9 count, from slots 2, 1 and 4, with a null OP on order 6. Order 7 is
        // dated 1 May, one day past the statement's date, and order 8 has OP 3.
        fill("QV.dbf", {order("Ф-1", "5", 2, 300, QDate(2026, 4, 10)), order("Ф-1", "6", 1, 100, QDate(2026, 4, 12), QVariant()),
                        order("Ф-1", "7", 1, 50, QDate(2026, 5, 1)), order("Ф-1", "8", 1, 40, QDate(2026, 4, 12), 3),
                        order("Ф-2", "9", 4, 20, QDate(2026, 4, 20))});
    }
    // Level 1 opens the legal statement and level 2 the financial one. The window isn't shown; the
    // tests call its methods directly.
    std::unique_ptr<TfrmR_ZalDoc> window(int level, const QString& kekv = "2240") {
        auto w = std::make_unique<TfrmR_ZalDoc>(level);
        w->KEKV->setText(kekv);
        return w;
    }
};

TEST_F(ZalDocTest, LegalStatementRunsTheRemainderPerNumber) {
    legalFixture();
    auto w = window(1);
    EXPECT_EQ(w->windowTitle(), "Інформація про залишки юридичних та фінансових зобо\"язань");
    EXPECT_EQ(w->OperDate->date(), QDate(2026, 4, 30));
    EXPECT_EQ(w->aAccount->text(), kAcc);
    EXPECT_FALSE(w->acPrintZal->isVisible());
    w->acZalZExecute();
    EXPECT_TRUE(ui.shown().isEmpty());
    // The remainder of Д-1 grows with its own rows and falls with the financial one: 300, then 300
    // + 200 = 500, then 500 - 450 = 50. It starts afresh at Д-2 and Д-3.
    EXPECT_EQ(rows("SELECT NP, NDOC, SU, SOU, NDOCF, SF, ZSU FROM UrzbTmp1"),
              (QStringList{"1|Д-1|300|30|||300", "2|Д-1|200|20|||500", "3||||Ф-1|450|50", "4|Д-2|1000|100|||1000",
                           "5|Д-3|50|5|||50"}));
    // A row fills only its own side: the financial one has no DATERU or DATEDOC, and the legal one
    // below has no DATERF.
    EXPECT_EQ(rows("SELECT NDOCF, RRAX, KEKV, DATERF, DATEDOCF, SOF, DATERU, DATEDOC FROM UrzbTmp1 WHERE NP = 3"),
              QStringList{"Ф-1|35412345678901|2240|2026-04-07|2026-04-06|0||"});
    EXPECT_EQ(rows("SELECT RRAX, KEKV, DATERU, DATEDOC, DATERF FROM UrzbTmp1 WHERE NP = 1"),
              QStringList{"35412345678901|2240|2026-04-02|2026-03-01|"});
    EXPECT_EQ(w->qrUrzbTmp1.rowCount(), 5);
    // 300 + 200 + 1000 + 50 = 1550. The running remainder has no footer, since adding its steps
    // would count the same money repeatedly.
    EXPECT_EQ(w->gridUr->footerText(w->gridUr->columnOf("SU")), "1 550.00");
    EXPECT_EQ(w->gridUr->footerText(w->gridUr->columnOf("SF")), "450.00");
    EXPECT_EQ(w->gridUr->footerText(w->gridUr->columnOf("ZSU")), "");
    EXPECT_TRUE(w->acPrintZal->isVisible());
}

TEST_F(ZalDocTest, FinancialStatementTakesEachSlotCarryingTheCode) {
    financialFixture();
    auto w = window(2);
    EXPECT_FALSE(w->legalTabActive());
    w->acZalZExecute();
    EXPECT_TRUE(ui.shown().isEmpty());
    // Order 6 comes before order 5 although it is two days later, because slot 1 is gone through
    // before slot 2: 1000 - 100 = 900, then 900 - 300 = 600. Ф-2 starts again at 200 and order 9
    // leaves 180.
    EXPECT_EQ(rows("SELECT NP, NDOCF, SF, TRIM(ND), SP, KEKV, ZSF FROM FinzbTmp"),
              (QStringList{"1|Ф-1|1000|||2240|1000", "2|||6|100|2240|900", "3|||5|300|2240|600", "4|Ф-2|200|||2240|200",
                           "5|||9|20|2240|180"}));
    EXPECT_EQ(rows("SELECT RRAX, DA, DATERF, DATEDOCF FROM FinzbTmp WHERE NP IN (1, 3) ORDER BY NP"),
              (QStringList{"35412345678901||2026-04-07|2026-04-06", "35412345678901|2026-04-10||"}));
    // 100 + 300 + 20; the amount of 1 left in slot 1 of orders 5 and 9 belongs to code 2210 and
    // isn't counted.
    EXPECT_EQ(w->gridFin->footerText(w->gridFin->columnOf("SP")), "420.00");
    EXPECT_EQ(w->gridFin->footerText(w->gridFin->columnOf("SF")), "1 200.00");
}

TEST_F(ZalDocTest, OrderCarryingTheCodeInTwoSlotsPaysInEach) {
    fill("FINZB.dbf", {financial("Д-1", "Ф-1", 1000, QDate(2026, 4, 7))});
    QVariantMap twice = order("Ф-1", "2", 1, 100, QDate(2026, 4, 11));
    // KEKV2 and S3 together form slot 3, so this order pays 100 from slot 1 and 5 from slot 3.
    twice["KEKV2"] = 2240;
    twice["S3"] = cash(5);
    fill("QV.dbf", {order("Ф-1", "1", 3, 30, QDate(2026, 4, 10)), twice});
    auto w = window(2);
    w->acZalZExecute();
    // Slot by slot, in record order within a slot.
    EXPECT_EQ(rows("SELECT NP, TRIM(ND), SP, ZSF FROM FinzbTmp"),
              (QStringList{"1|||1000", "2|2|100|900", "3|1|30|870", "4|2|5|865"}));
}

TEST_F(ZalDocTest, EmptyCodeOrEmptyResultIsTold) {
    legalFixture();
    financialFixture();
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        auto w = window(level);
        MemTable& grid = level == 1 ? w->qrUrzbTmp1 : w->qrFinzbTmp;
        w->acZalZExecute();
        const int built = grid.rowCount();
        // Without rows in the grid beforehand, the later checks that it is kept or emptied would
        // prove nothing.
        ASSERT_GT(built, 0);

        ui.clearShown();
        // Blanks count as no code. The build stops at the message, and the earlier statement stays
        // in the grid and can still be printed.
        w->KEKV->setText("  ");
        w->acZalZExecute();
        EXPECT_EQ(ui.texts(), QStringList{"Для перегляду залишків зобов\"язань потрібно задати КЕКВ!"});
        EXPECT_EQ(grid.rowCount(), built);
        EXPECT_TRUE(w->acPrintZal->isVisible());

        ui.clearShown();
        // Here the build does run and finds nothing, so the old rows must go and printing is
        // withdrawn, or the user could print a statement for another code.
        w->KEKV->setText("2800");
        w->acZalZExecute();
        EXPECT_EQ(ui.texts(), QStringList{level == 1 ? "Відсутні юридичні зобов\"язання по рахунку 35412345678901 КЕКВ 2800"
                                                     : "Відсутні фінансові зобов\"яання по рахунку 35412345678901 КЕКВ 2800"});
        EXPECT_EQ(grid.rowCount(), 0);
        EXPECT_FALSE(w->acPrintZal->isVisible());
    }
    // The code is checked when the field is left.
    auto w = window(1, "9999");
    // The check hands back its message as a return value; an empty string means that the code is
    // accepted.
    EXPECT_EQ(w->KEKVExit(), "Невірний код КЕКВ");
    w->KEKV->setText("2210");
    EXPECT_EQ(w->KEKVExit(), "");
}

TEST_F(ZalDocTest, LegalPrintShowsTheStatementAndEmptiesTheGrid) {
    legalFixture();
    auto w = window(1);
    w->acZalZExecute();
    w->acPrintZalExecute();
    ASSERT_EQ(ui.previews().size(), 1);
    // Printing empties the grid, so another print needs a new build, which the end of this test
    // goes through.
    EXPECT_EQ(w->qrUrzbTmp1.rowCount(), 0);
    const report::Document& doc = ui.previews()[0].document;
    ASSERT_EQ(doc.pageCount(), 1);
    const QStringList lines = doc.lineTexts(0);
    EXPECT_EQ(lines.value(0), "Інформація про залишки юридичних зобов\"язань");
    EXPECT_EQ(lines.value(1), "на 30 квітня 2026р., рахунок № 35412345678901");
    // The stored name has "крўм"; the print must show "крім".
    EXPECT_EQ(lines.value(2), "КЕКВ 2240 Оплата послуг (крім)");
    const QStringList captions{"№ з/п", "Дані зобов'язання", "Дата до-кумента", "Номер документа", "Сума  (грн.)",
                               "у т.ч.:  попередня оплата", "Дані фінансового зобов'язання", "Дата", "Номер документа",
                               "Сума (грн.)", "у т.ч.:  поперед-ня оплата", "Залишок суми зобов\"язань"};
    EXPECT_EQ(captionsOf(doc), simplified(captions));
    // The printed date is the document's, 01.03.2026, not the DATER of 2 April by which the row
    // was selected.
    EXPECT_TRUE(lines.contains("1 01.03.2026 Д-1 300.00 30.00 300.00"));
    EXPECT_TRUE(lines.contains("3 06.04.2026 Ф-1 450.00 0.00 50.00"));
    EXPECT_TRUE(lines.contains("4 01.03.2026 Д-2 1 000.00 100.00 1 000.00"));
    EXPECT_TRUE(lines.contains("Усього 1 550.00 450.00"));
    const auto page = doc.itemsTagged("pageFooter", "pageNumber");
    ASSERT_EQ(page.size(), 1);
    EXPECT_EQ(page[0].item.text, "Стор.1");
    const auto printed = doc.itemsTagged("pageFooter", "printDate");
    ASSERT_EQ(printed.size(), 1);
    // The footer carries the day of printing, which differs from the statement's date of 30 April
    // in the heading.
    EXPECT_EQ(printed[0].item.text, "Віддрук. 10.04.2026");

    // The grid fills again with the next build; nothing to print leaves the preview alone.
    w->acZalZExecute();
    EXPECT_EQ(w->qrUrzbTmp1.rowCount(), 5);
    // The financial tab of this window was never built, so printing from it must add no second
    // preview, even though the legal grid is full.
    w->cxGrid1->setCurrentIndex(1);
    w->acPrintZalExecute();
    EXPECT_EQ(ui.previews().size(), 1);
}

TEST_F(ZalDocTest, FinancialPrintShowsTheStatement) {
    financialFixture();
    auto w = window(2);
    w->acZalZExecute();
    w->acPrintZalExecute();
    ASSERT_EQ(ui.previews().size(), 1);
    EXPECT_EQ(w->qrFinzbTmp.rowCount(), 0);
    const report::Document& doc = ui.previews()[0].document;
    const QStringList lines = doc.lineTexts(0);
    EXPECT_EQ(lines.value(0), "Інформація про залишки фінансових зобов\"язань");
    EXPECT_EQ(lines.value(1), "на 30 квітня 2026р., рахунок № 35412345678901");
    const QStringList captions{"№ з/п", "Дані фінансового зобов'язання", "Дата до-кумента", "Номер документа",
                               "Сума  (грн.)", "у т.ч.:  попередня оплата", "Хід виконання фінансового зобов'язання",
                               "Дата плат. до-кумента", "Номер плат. документа", "Сума плат. документа  (грн.)",
                               "Залишок суми фінансових зобов\"язань"};
    EXPECT_EQ(captionsOf(doc), simplified(captions));
    EXPECT_TRUE(lines.contains("1 06.04.2026 Ф-1 1 000.00 0.00 1 000.00"));
    // A payment row leaves the commitment's cells empty, so its line goes straight from the row
    // number to the order's date, number, amount and remainder.
    EXPECT_TRUE(lines.contains("3 10.04.2026 5 300.00 600.00"));
    EXPECT_TRUE(lines.contains("Усього 1 200.00 420.00"));
    EXPECT_EQ(doc.itemsTagged("pageFooter", "printDate").value(0).item.text, "Віддрук. 10.04.2026");
}

TEST_F(ZalDocTest, FaultyFilesGiveTheLoadMessageAndTouchNoDocument) {
    // Each case spoils one file that the statement of its level reads: a template from which the
    // scratch table is made, or a table of documents.
    const struct {
        const char* name;
        int level;
        std::function<void(const QString& folder)> spoil;
    } cases[] = {
        {"missing legal template", 1, [](const QString& f) { files::deleteFile(f + "/ZUrzbf1.Dbf"); }},
        {"missing financial template", 2, [](const QString& f) { files::deleteFile(f + "/ZfinzbP.Dbf"); }},
        {"broken legal template", 1,
         [](const QString& f) {
             QFile t(files::resolve(f + "/ZUrzbf1.Dbf"));
             // A failed ASSERT leaves only this lambda, not the test; the case would then go on
             // with the file unspoiled.
             ASSERT_TRUE(t.open(QIODevice::WriteOnly | QIODevice::Truncate));
             t.write("garbage");
         }},
        {"financial template of another layout", 2,
         [](const QString& f) { schema::createTable(*schema::findTable("ZfinzbP1.Dbf"), files::resolve(f + "/ZfinzbP.Dbf")); }},
        {"legal commitments of another layout", 1,
         [](const QString& f) { schema::createTable(*schema::findTable("ZfinzbP.Dbf"), f + "/URZB.dbf"); }},
        {"financial commitments of another layout", 1,
         [](const QString& f) { schema::createTable(*schema::findTable("ZUrzbf.Dbf"), f + "/FINZB.dbf"); }},
        {"orders of another layout", 2,
         [](const QString& f) { schema::createTable(*schema::findTable("ZUrzbf.Dbf"), f + "/QV.dbf"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The tables are made anew for each case, so the damage of one doesn't reach the next.
        // Rows are filled in before spoiling, while the layouts still fit.
        schema::makeFixture(folder, {"ZUrzbf1.Dbf", "ZfinzbP.Dbf", "URZB.dbf", "FINZB.dbf", "QV.dbf"});
        legalFixture();
        financialFixture();
        c.spoil(folder);
        // Taken after spoiling, since some cases replace FINZB or QV themselves. What is compared
        // is the state just before the build with the state after it.
        const QStringList commitmentRows = rows("SELECT * FROM FINZB"), orderRows = rows("SELECT * FROM QV");
        auto w = window(c.level);
        ui.clearShown();
        w->acZalZExecute();
        EXPECT_EQ(ui.texts(), QStringList{kBadFile});
        EXPECT_EQ(w->qrUrzbTmp1.rowCount() + w->qrFinzbTmp.rowCount(), 0);
        EXPECT_FALSE(w->acPrintZal->isVisible());
        EXPECT_EQ(rows("SELECT * FROM FINZB"), commitmentRows);
        EXPECT_EQ(rows("SELECT * FROM QV"), orderRows);
    }
}

// FinzbTmp.Dbf is also the payment-order chooser's scratch table, made from another template: the
// two layouts take turns on one connection.
TEST_F(ZalDocTest, ScratchTableTakesEitherLayoutInTurn) {
    financialFixture();
    // The second round makes the chooser's layout follow the statement's, so both changes of
    // layout are covered on the same connection.
    for (int round = 0; round < 2; ++round) {
        // The file name is spelled differently from the FinzbTmp used in the queries on purpose of
        // the check at the end: both spellings must reach one file.
        files::copyFile(files::resolve(folder + "/ZfinzbP1.Dbf"), folder + "/Finzbtmp.dbf");
        sql::Query(*data, "INSERT INTO FinzbTmp (KEKV, NDOCF, EDRPOUKR, SP) VALUES (2240, 'X', '1234', 5)").exec();
        EXPECT_EQ(rows("SELECT KEKV, NDOCF, EDRPOUKR, SP FROM FinzbTmp"), QStringList{"2240|X|1234|5"});

        auto w = window(2);
        w->acZalZExecute();
        EXPECT_TRUE(ui.shown().isEmpty());
        // Five rows mean that the chooser's row inserted above is gone and the statement's layout
        // is in place.
        EXPECT_EQ(w->qrFinzbTmp.rowCount(), 5);
        EXPECT_EQ(rows("SELECT NP, ZSF FROM FinzbTmp WHERE NP = 5"), QStringList{"5|180"});
    }
    // One file under either spelling.
    int files = 0;
    // Names are compared in lower case because a case-sensitive file system could hold two
    // spellings side by side, and the count would then be 2.
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        files += name.toLower() == "finzbtmp.dbf";
    EXPECT_EQ(files, 1);
}

TEST_F(ZalDocTest, RegisterOpensTheTabOfItsOwn) {
    // The register and its commands are global, so they are cleared before the commitments add
    // theirs; otherwise leftovers of another test could answer the action.
    docs::setDocumRegister(nullptr);
    docs::registerCommands() = docs::RegisterCommands();
    registerCommitments();
    DocTest::fill("Rsk.dbf", {{{"SK", 1}, {"NSK", "Загальний"}, {"TAG", 0}}});
    DocTest::fill("Accounts.dbf", {{{"SK", 1}, {"ACCOUNT", kAcc}, {"NAZ", "Рахунок"}, {"TAG", 0}}});
    TfrmR_Docum r;
    r.FormShow();
    // The month's period is what makes the remainders window open with 30 April, its last day.
    r.cbPeriod->setCurrentIndex(int(docs::PeriodKind::Month));
    r.aAccount->setText(kAcc);
    r.acExecExecute();
    QList<int> tabs;
    // The handler only notes what the window opened with and then rejects it; no statement is
    // built.
    ui.onModal("TfrmR_ZalDoc", [&](QDialog* d) {
        auto* w = static_cast<TfrmR_ZalDoc*>(d);
        tabs << w->cxGrid1->currentIndex();
        EXPECT_EQ(w->OperDate->date(), QDate(2026, 4, 30));
        EXPECT_EQ(w->aAccount->text(), kAcc);
        return int(QDialog::Rejected);
    });
    for (int tab : {0, 1, 2}) {
        r.cxGrid1->setCurrentIndex(tab);
        r.acZal->trigger();
    }
    // The legal tab opens the legal statement; the financial tab and the one after it both open
    // the financial statement.
    EXPECT_EQ(tabs, (QList<int>{0, 1, 1}));
    // Clears the global commands again so that later tests don't inherit those of the commitments.
    docs::registerCommands() = docs::RegisterCommands();
}

}  // namespace
