// The document search: its statements (fixed and optional lines, the twin of count and sum), the
// period choice, the fund field, the searches of the three pages on a small data folder, the
// texts it shows and the record panels of its results.

#include "documents/DocFixture.h"

#include "app/EntryPoints.h"
#include "documents/DocumWriters.h"
#include "exchange/Register.h"
#include "exchange/clFndR_Docum.h"
#include "exchange/clFndR_DocumHlp.h"
#include "platform/memdata/MemTable.h"
#include "platform/memdata/MemTableModel.h"
#include "platform/text/Currency.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/EnterAsTab.h"
#include "refbooks/clBookFrame.h"
#include "schema/Schema.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QTabWidget>
#include <QTextEdit>

#include <algorithm>

namespace {

using fnd::Page;
using fnd::PeriodKind;

// The prefix 354 fits mask 354%, which applies while VidB is empty. Under "ДБ" the masks start
// with 351, 352 and 37 instead, so rows with this account would drop out of each search here.
const QString kAcc = QStringLiteral("35412345678901");    // a payer account of the "other" kind of budget
const QString kAcc2 = QStringLiteral("35430000000002");   // another one
// Prefix 31 is the fourth mask of Orders and is absent from the commitment masks, so the same
// account is found on one page and dropped on the others.
const QString kOrderOnly = QStringLiteral("31110000000003");  // matches the payment masks alone
const QString kForeign = QStringLiteral("26001234567890");    // matches no mask
// The day that SetUp gives the clock. It lies inside June, so a bound that stops today (15.06) can
// be told from one that runs to the month's end (30.06).
const QDate kDay(2009, 6, 15);

Currency money(const char* text) { return Currency::parse(QString::fromLatin1(text)); }
QVariant m(const char* text) { return QVariant::fromValue(money(text)); }

// Rows of the three tables; `key` is what the tests list (ND of orders, NP of commitments).
QVariantMap order(const QString& nd, const QVariantMap& extra = {}) {
    // The defaults pass a search of June 2009 for fund 1, so a test names only the field that
    // should make its row differ. The sum of 10.00 also makes expected totals easy to add up.
    QVariantMap r{{"OP", 0},       {"ND", nd},       {"DA", QDate(2009, 6, 1)}, {"NLSA", kAcc},
                  {"SK", 1},       {"S", m("10.00")}, {"KOKPO", "11111111"},     {"MFO", 820172},
                  {"NLSK", "26000000000001"}, {"KEKV", 2240}, {"VZK", 6}, {"NAZ", "Оплата"}, {"NAMER", "Установа"}};
    // insert() replaces a default that has the same key. A null QVariant is stored too, which is
    // how a test gets a row whose OP is empty.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        r.insert(it.key(), it.value());
    return r;
}
QVariantMap commitment(int np, const QVariantMap& extra = {}) {
    // Same idea as order(), with the column names of URZB and FINZB: the date is DATER, the payer
    // account RRAX, the recipient code EDRPOUK and the bank MFOK. NP is the number found() lists,
    // while NDOC is what the document number criterion is matched against.
    QVariantMap r{{"OP", 0},      {"NP", np},        {"DATER", QDate(2009, 6, 1)}, {"RRAX", kAcc},
                  {"SK", 1},      {"S", m("10.00")}, {"EDRPOUK", "11111111"},      {"MFOK", 820172},
                  {"NLSK", "26000000000001"}, {"KEKV", 2240}, {"NDOC", "1"}, {"NREE", 1}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        r.insert(it.key(), it.value());
    return r;
}

// Fixture for the window tests. Searches run through the window's own fields and handlers, and
// results are read back from the working sets in dm. A test therefore has to fill its tables
// before it searches.
class FindTest : public DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        // The clock is fixed before a window exists, because opening the window already takes its
        // first dates from it.
        setToday(kDay);
        settings().VidB = QString();  // not a state budget: masks 353%, 354%, ...
        // Two funds with one account each. After a fund change, the account list then shows by its
        // single entry which fund it was loaded for.
        fill("Rsk.dbf", {{{"SK", 1}, {"NSK", "Загальний"}, {"TAG", 0}}, {{"SK", 2}, {"NSK", "Спеціальний"}, {"TAG", 0}}});
        fill("Accounts.dbf", {{{"SK", 1}, {"ACCOUNT", kAcc}, {"NAZ", "Рахунок"}, {"TAG", 0}},
                              {{"SK", 2}, {"ACCOUNT", kAcc2}, {"NAZ", "Спецрахунок"}, {"TAG", 0}}});
        // The window takes its fund from the current row of this working set. Standing on the
        // first row makes it open with fund 1, which the default rows carry.
        load(dm->dxMemR_SK, dmsql::qrSelRSK);
        dm->dxMemR_SK.first();
    }
    void TearDown() override {
        // The window goes first, while the working sets that its views show are still in place.
        window.reset();
        setToday(QDate());
        DocTest::TearDown();
    }
    // FormShow is called directly and the window itself stays unshown. A second call replaces the
    // window, so a reference kept from an earlier call is no longer valid.
    TfrmFndR_Docum& open() {
        window = std::make_unique<TfrmFndR_Docum>();
        window->FormShow();
        return *window;
    }
    // A search of the whole June 2009 on a page with the given criteria.
    void search(Page page, const fnd::Criteria& c) {
        // An open window is reused, so state that is not set below carries over from the test.
        // That matters for the fund: cbSK is left alone, and a test can choose it beforehand.
        TfrmFndR_Docum& w = window ? *window : open();
        w.PageControl1->setCurrentIndex(int(page));
        // The kind has to come before the dates, because choosing a kind rewrites both date
        // fields. Set the other way round, Free would put today into them and the search would
        // cover 15.06 alone.
        w.cbPeriod->setCurrentIndex(int(PeriodKind::Free));
        w.stDa->setDate(QDate(2009, 6, 1));
        w.FinDA->setDate(QDate(2009, 6, 30));
        w.aAccount->setText(c.aAccount);
        w.bAccount->setText(c.bAccount);
        w.bMfo->setText(c.bMfo);
        w.bCode->setText(c.bCode);
        w.Ndoc->setText(c.Ndoc);
        // A zero sum stands for "not given" and leaves the field blank. The case of a zero really
        // typed in needs its own test, since it cannot be reached through here.
        if (c.Sum.isZero())
            w.Sum->setNull();
        else
            w.Sum->setValue(c.Sum);
        w.pKekv->setText(c.pKekv);
        w.acExecExecute();
    }
    // Keys come in the order of the working set's rows. Trimming is needed because some tests
    // store order numbers padded on the left, so "        12" is listed as "12".
    QStringList found(Page page) const {
        const MemTable& t = page == Page::Legal ? dm->dxMemR_ZU : page == Page::Financial ? dm->dxMemR_ZF : dm->dxMemR_ZP;
        QStringList keys;
        for (int r = 0; r < t.rowCount(); ++r)
            keys << t.value(r, page == Page::Orders ? "ND" : "NP").toString().trimmed();
        return keys;
    }
    // The status text computed from the rows listed.
    QString listedTotal(Page page) const {
        // The sum is added up from the rows themselves. Compared with panelTotal, it shows that
        // the count and sum on the status bar belong to the same rows as the list.
        const MemTable& t = page == Page::Legal ? dm->dxMemR_ZU : page == Page::Financial ? dm->dxMemR_ZF : dm->dxMemR_ZP;
        Currency sum;
        for (int r = 0; r < t.rowCount(); ++r)
            sum += t.value(r, "S").value<Currency>();
        return fnd::statusText(t.rowCount(), sum);
    }
    // Empty until open() or the first search(). Tests that use it directly must have called one of
    // them.
    std::unique_ptr<TfrmFndR_Docum> window;
};

// --- statements -------------------------------------------------------------------------------

fnd::Criteria allFilled() {
    fnd::Criteria c;
    c.aAccount = kAcc;
    c.bAccount = "26000000000001";
    c.bMfo = "820172";
    c.bCode = "11111111";
    // The blanks are deliberate: the parameter has to come out as "12", because the statement
    // compares it with a trimmed column.
    c.Ndoc = "  12 ";
    c.Sum = money("100.5");
    c.pKekv = "2240";
    return c;
}

TEST(FindStatements, FixedLinesOfEachPage) {
    struct Case {
        Page page;
        QString vidB;
        QStringList lines;
        QStringList masks;
    };
    // Legal and Financial share one shape and differ in the table. Orders has six mask parameters
    // whatever the budget kind; under "ДБ" the last two are both 44%, which keeps the statement
    // text the same while only the values change.
    const Case cases[] = {
        {Page::Legal, "ДБ",
         {"FROM URZB", "WHERE DATER >= :stDA and DATER <= :finDA", "and SK = :cbSK",
          "and (RRAX like :pa1NLSA or RRAX like :pa2NLSA or RRAX like :pa3NLSA)"},
         {"351%", "352%", "37%"}},
        {Page::Financial, "МБ",
         {"FROM FINZB", "WHERE DATER >= :stDA and DATER <= :finDA", "and SK = :cbSK",
          "and (RRAX like :pa1NLSA or RRAX like :pa2NLSA or RRAX like :pa3NLSA)"},
         {"353%", "354%", "37%"}},
        {Page::Orders, "ДБ",
         {"FROM QV", "WHERE DA >= :stDA and DA <= :finDA", "and SK = :cbSK",
          "and (NLSA like :pa1NLSA or NLSA like :pa2NLSA or NLSA like :pa3NLSA or NLSA like :pa4NLSA or "
          "NLSA like :pa5NLSA or NLSA like :pa6NLSA)"},
         {"351%", "352%", "37%", "31%", "44%", "44%"}},
        {Page::Orders, "",
         {"FROM QV", "WHERE DA >= :stDA and DA <= :finDA", "and SK = :cbSK",
          "and (NLSA like :pa1NLSA or NLSA like :pa2NLSA or NLSA like :pa3NLSA or NLSA like :pa4NLSA or "
          "NLSA like :pa5NLSA or NLSA like :pa6NLSA)"},
         {"353%", "354%", "37%", "31%", "44%", "32%"}},
    };
    for (const Case& c : cases) {
        // The number shown on a failure is the page alone, so both Orders cases report the same
        // trace and the differing masks tell them apart.
        SCOPED_TRACE(int(c.page));
        const fnd::Statements s =
            fnd::buildStatements(c.page, QDate(2009, 1, 1), QDate(2009, 1, 31), "2", c.vidB, fnd::Criteria());
        EXPECT_EQ(s.lines.mid(0, 4), c.lines);
        // An unused criterion leaves an empty string instead of dropping its line. Each criterion
        // thus keeps its index, from 4 for aAccount to 10 for pKekv.
        EXPECT_EQ(s.lines.size(), 4 + 7);  // one line per criterion, all empty
        for (int i = 4; i < s.lines.size(); ++i)
            EXPECT_EQ(s.lines[i], "");
        EXPECT_EQ(fnd::pageMasks(c.page, c.vidB), c.masks);
        // Parameter names count from 1 and the list from 0, so masks[0] is checked against
        // pa1NLSA.
        for (int i = 0; i < c.masks.size(); ++i)
            EXPECT_EQ(s.params.value(QStringLiteral("pa%1NLSA").arg(i + 1)).toString(), c.masks[i]);
        EXPECT_EQ(s.params.value("stDA").toDate(), QDate(2009, 1, 1));
        EXPECT_EQ(s.params.value("finDA").toDate(), QDate(2009, 1, 31));
        // The fund is passed in as the text "2" and must arrive as an integer, to be compared with
        // the numeric SK column.
        EXPECT_EQ(s.params.value("cbSK"), QVariant(2));
        // No condition on the row state, no ordering.
        EXPECT_FALSE(s.select.contains(QRegularExpression("\\bOP\\b", QRegularExpression::CaseInsensitiveOption)));
        EXPECT_FALSE(s.select.contains("ORDER", Qt::CaseInsensitive));
    }
}

TEST(FindStatements, CriteriaLinesOverThePages) {
    // The criterion lines in their order: aAccount, bAccount, bMfo, bCode, Ndoc, Sum, pKekv.
    struct Case {
        Page page;
        // Every criterion is filled in for each page, so an empty string here means that the page
        // ignores the field, not that nothing was typed.
        QStringList lines;
    };
    const Case cases[] = {
        {Page::Legal,
         {"and RRAX =:aAccount", "", "", "and EDRPOUK =:bCode", "and Trim(NDOC) =:nDoc", "and S =:Sum",
          "and KEKV =:pKekv"}},
        {Page::Financial,
         {"and RRAX =:aAccount", "and NLSK =:bAccount", "and MFOK =:bMfo", "and EDRPOUK =:bCode",
          "and Trim(NDOC) =:nDoc", "and S =:Sum", "and KEKV =:pKekv"}},
        {Page::Orders,
         {"and NLSA =:aAccount", "and NLSK =:bAccount", "and MFO =:bMfo", "and KOKPO =:bCode", "and Trim(ND) =:nDoc",
          "and S =:Sum", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.page));
        const fnd::Statements s = fnd::buildStatements(c.page, kDay, kDay, "1", "", allFilled());
        // Skips the four fixed lines that the previous test covers.
        EXPECT_EQ(s.lines.mid(4), c.lines);
        // The twin differs in its select alone.
        EXPECT_EQ(s.select, "SELECT *\n" + s.lines.join('\n'));
        // Sharing the lines is what makes the total describe exactly the listed rows. A condition
        // added to one statement alone would break this.
        EXPECT_EQ(s.twin, "SELECT SUM(S) vSum, COUNT(*) vCnt\n" + s.lines.join('\n'));
        // Values: texts as typed, the number trimmed, the sum exact, integer columns as numbers.
        EXPECT_EQ(s.params.value("aAccount").toString(), kAcc);
        EXPECT_EQ(s.params.value("nDoc").toString(), "12");
        EXPECT_EQ(s.params.value("Sum").value<Currency>(), money("100.50"));
        // A value is bound only where its line exists. An ignored field must leave neither a
        // condition nor a parameter behind.
        EXPECT_EQ(s.params.contains("bMfo"), c.page != Page::Legal);
        EXPECT_EQ(s.params.contains("bAccount"), c.page != Page::Legal);
        EXPECT_EQ(s.params.contains("pKekv"), c.page != Page::Orders);
        if (c.page != Page::Legal) {
            // The bank column is numeric, so the typed text has to be converted before it is
            // bound.
            EXPECT_EQ(s.params.value("bMfo").typeId(), QMetaType::LongLong);
        }
        if (c.page != Page::Orders) {
            EXPECT_EQ(s.params.value("pKekv"), QVariant(qint64(2240)));
        }
    }
}

TEST(FindStatements, ZeroSumAndEmptyFieldsApplyNoCriterion) {
    fnd::Criteria c;
    c.Sum = Currency();
    const fnd::Statements s = fnd::buildStatements(Page::Orders, kDay, kDay, "1", "", c);
    EXPECT_FALSE(s.params.contains("Sum"));
    EXPECT_FALSE(s.select.contains(":Sum"));
    // Nine parameters: stDA and finDA, cbSK, and pa1NLSA to pa6NLSA. The exact count also catches
    // a criterion that binds a value without adding its line.
    EXPECT_EQ(s.params.size(), 2 + 1 + 6);  // period, fund, masks
}

TEST(FindStatements, UnreadableFundBankCodeOrKekvIsRefused) {
    fnd::Criteria mfo;
    // The third character is the letter O, not a zero, so the text looks like a bank code but does
    // not convert to a number.
    mfo.bMfo = "82O172";
    fnd::Criteria kekv;
    kekv.pKekv = "22a0";
    // An empty fund is an error, unlike an empty criterion, because the SK condition is one of the
    // fixed lines and always needs a value.
    EXPECT_THROW(fnd::buildStatements(Page::Legal, kDay, kDay, "", "", {}), std::invalid_argument);
    EXPECT_THROW(fnd::buildStatements(Page::Legal, kDay, kDay, "x", "", {}), std::invalid_argument);
    EXPECT_THROW(fnd::buildStatements(Page::Financial, kDay, kDay, "1", "", mfo), std::invalid_argument);
    EXPECT_THROW(fnd::buildStatements(Page::Financial, kDay, kDay, "1", "", kekv), std::invalid_argument);
    // Where the page ignores the field, its text does not matter.
    EXPECT_NO_THROW(fnd::buildStatements(Page::Legal, kDay, kDay, "1", "", mfo));
    // The same text that Financial refuses is harmless here: Orders has no KEKV condition, so the
    // field is not converted at all.
    EXPECT_NO_THROW(fnd::buildStatements(Page::Orders, kDay, kDay, "1", "", kekv));
    // Only the first character of the fund field counts.
    EXPECT_EQ(fnd::buildStatements(Page::Legal, kDay, kDay, "2-Спеціальний", "", {}).params.value("cbSK"), QVariant(2));
}

TEST(FindStatements, StatusTextIsAPlainNumber) {
    // Trailing zeros go, and so does a bare decimal point: 1234.50 becomes 1234.5 and 100 stays
    // 100. Thousands are not grouped, as 1000000.01 shows.
    const std::pair<const char*, const char*> cases[] = {
        {"0", "0"}, {"1234.5", "1234.5"}, {"1234.50", "1234.5"}, {"100", "100"}, {"0.05", "0.05"},
        {"-12.30", "-12.3"}, {"1000000.01", "1000000.01"}};
    for (const auto& [amount, shown] : cases)
        EXPECT_EQ(fnd::plainAmount(money(amount)), QString::fromLatin1(shown)) << amount;
    EXPECT_EQ(fnd::statusText(3, money("1234.50")), "Кількість документів- 3 на суму- 1234.5");
    EXPECT_EQ(fnd::statusText(0, Currency()), "Кількість документів- 0 на суму- 0");
}

// --- period ----------------------------------------------------------------------------------

TEST(FindPeriod, BoundsOfKindsAndSelections) {
    struct Case {
        PeriodKind kind;
        int selection;  // -1: the kind chosen, else the item of cbSel
        QDate today, from, to;
    };
    // Choosing the kind Year ends today, while picking a year from the list covers it to 31
    // December. Month and Quarter run to their last day either way. List positions count from 0:
    // year item 3 is 2005 + 3 = 2008, month item 1 is February (29 days in 2024), quarter item 3
    // starts in October.
    const Case cases[] = {
        {PeriodKind::Year, -1, QDate(2009, 6, 15), QDate(2009, 1, 1), QDate(2009, 6, 15)},
        {PeriodKind::Year, 3, QDate(2009, 6, 15), QDate(2008, 1, 1), QDate(2008, 12, 31)},
        {PeriodKind::Year, 4, QDate(2009, 6, 15), QDate(2009, 1, 1), QDate(2009, 12, 31)},
        {PeriodKind::Month, 1, QDate(2009, 6, 15), QDate(2009, 2, 1), QDate(2009, 2, 28)},
        {PeriodKind::Month, 1, QDate(2024, 6, 15), QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {PeriodKind::Month, -1, QDate(2009, 6, 15), QDate(2009, 6, 1), QDate(2009, 6, 30)},
        {PeriodKind::Quarter, -1, QDate(2009, 6, 15), QDate(2009, 4, 1), QDate(2009, 6, 30)},
        {PeriodKind::Quarter, 3, QDate(2009, 6, 15), QDate(2009, 10, 1), QDate(2009, 12, 31)},
        {PeriodKind::Day, -1, QDate(2009, 6, 15), QDate(2009, 6, 15), QDate(2009, 6, 15)},
        {PeriodKind::Free, -1, QDate(2009, 6, 15), QDate(2009, 6, 15), QDate(2009, 6, 15)},
    };
    for (const Case& c : cases) {
        // A negative selection takes the route of a kind just chosen; otherwise the position in
        // the list decides.
        const auto [from, to] = c.selection < 0 ? fnd::kindBounds(c.kind, c.today)
                                                : fnd::selectionBounds(c.kind, c.selection, c.today);
        EXPECT_EQ(from, c.from) << int(c.kind) << " " << c.selection;
        EXPECT_EQ(to, c.to) << int(c.kind) << " " << c.selection;
    }
}

TEST_F(FindTest, PeriodChoiceInTheWindow) {
    TfrmFndR_Docum& w = open();
    // Day: "на" and one date, today.
    EXPECT_EQ(w.cbPeriod->currentIndex(), int(PeriodKind::Day));
    // isHidden() reports what was set on the widget itself. isVisible() would be false for every
    // field here, because the window is not shown.
    EXPECT_FALSE(w.lbSel->isHidden());
    EXPECT_TRUE(w.cbSel->isHidden());
    EXPECT_FALSE(w.stDa->isHidden());
    EXPECT_TRUE(w.FinDA->isHidden());
    EXPECT_EQ(w.stDa->date(), kDay);

    // Year: the list runs from 2005 to this year, this year chosen; the kind searches up to today.
    w.cbPeriod->setCurrentIndex(int(PeriodKind::Year));
    QStringList years;
    for (int i = 0; i < w.cbSel->count(); ++i)
        years << w.cbSel->itemText(i);
    // The first year is fixed at 2005 and the last comes from the clock, so with today in 2009
    // there are five items.
    EXPECT_EQ(years, (QStringList{"2005", "2006", "2007", "2008", "2009"}));
    EXPECT_EQ(w.cbSel->currentText(), "2009");
    EXPECT_FALSE(w.cbSel->isHidden());
    EXPECT_TRUE(w.stDa->isHidden());
    EXPECT_EQ(w.stDa->date(), QDate(2009, 1, 1));
    // Ends on 15.06 and not on 31.12, although the list already shows 2009. The full year applies
    // only after an item is picked.
    EXPECT_EQ(w.FinDA->date(), kDay);
    // The handler is called by hand after the index is set, as a user's pick would do. Changing
    // cbPeriod needs no such call: its index change updates the fields by itself.
    w.cbSel->setCurrentIndex(3);
    w.cbSelChange();
    EXPECT_EQ(w.stDa->date(), QDate(2008, 1, 1));
    EXPECT_EQ(w.FinDA->date(), QDate(2008, 12, 31));

    // Month: the current one chosen; February of this year.
    w.cbPeriod->setCurrentIndex(int(PeriodKind::Month));
    // June, the month of the fixed day, is item 5 of the list.
    EXPECT_EQ(w.cbSel->currentText(), "Червень");
    w.cbSel->setCurrentIndex(1);
    w.cbSelChange();
    EXPECT_EQ(w.stDa->date(), QDate(2009, 2, 1));
    EXPECT_EQ(w.FinDA->date(), QDate(2009, 2, 28));

    w.cbPeriod->setCurrentIndex(int(PeriodKind::Quarter));
    // June falls in the second quarter, so item 1 is preselected.
    EXPECT_EQ(w.cbSel->currentText(), "ІІ квартал");
    EXPECT_EQ(w.cbSel->count(), 4);

    // Free: both dates with their labels, no list.
    w.cbPeriod->setCurrentIndex(int(PeriodKind::Free));
    EXPECT_TRUE(w.cbSel->isHidden());
    EXPECT_TRUE(w.lbSel->isHidden());
    for (QWidget* shown : std::initializer_list<QWidget*>{w.lbSD, w.stDa, w.lbFD, w.FinDA})
        EXPECT_FALSE(shown->isHidden());
    // Free starts from today in both fields, whatever bounds the kind before it had left.
    EXPECT_EQ(w.stDa->date(), kDay);
    EXPECT_EQ(w.FinDA->date(), kDay);
}

TEST_F(FindTest, YearListFollowsTheClock) {
    // Replaces the day set by SetUp, before the window is opened and reads the clock.
    setToday(QDate(2026, 12, 16));
    TfrmFndR_Docum& w = open();
    w.cbPeriod->setCurrentIndex(int(PeriodKind::Year));
    // Both ends count, which gives 22 items.
    EXPECT_EQ(w.cbSel->count(), 2026 - 2005 + 1);
    EXPECT_EQ(w.cbSel->itemText(0), "2005");
    EXPECT_EQ(w.cbSel->currentText(), "2026");
}

TEST_F(FindTest, DaySearchEndsOnTheChosenDay) {
    // Neighbouring days on both sides. With the stale end date of 30.06 row 3 would be found as
    // well, and with a wrong start row 1 would be.
    fill("QV.dbf", {order("1", {{"DA", QDate(2009, 6, 10)}}), order("2", {{"DA", QDate(2009, 6, 11)}}),
                    order("3", {{"DA", QDate(2009, 6, 12)}})});
    TfrmFndR_Docum& w = open();
    w.PageControl1->setCurrentIndex(int(Page::Orders));
    w.FinDA->setDate(QDate(2009, 6, 30));  // left from another kind: the day overrides it
    w.stDa->setDate(QDate(2009, 6, 11));
    w.acExecExecute();
    // The search itself moves the hidden end date onto the chosen day, so the field and the rows
    // agree afterwards.
    EXPECT_EQ(w.FinDA->date(), QDate(2009, 6, 11));
    EXPECT_EQ(found(Page::Orders), QStringList{"2"});
}

// --- opening and the fund ----------------------------------------------------------------------

TEST_F(FindTest, OpeningShowsTheFirstPageTheDayTheFundAndItsAccounts) {
    // Moves off the first row that SetUp chose. Fund "2" in the field then proves that opening
    // follows the current row and not a fixed default.
    dm->dxMemR_SK.setCurrentRow(1);
    TfrmFndR_Docum& w = open();
    EXPECT_EQ(w.windowTitle(), "Пошук документів");
    EXPECT_EQ(w.PageControl1->currentIndex(), 0);
    EXPECT_EQ(w.PageControl1->count(), 3);
    EXPECT_EQ(w.PageControl1->tabText(0), "Юридичні зобов\"язання");
    EXPECT_EQ(w.PageControl1->tabText(1), "Фінансові зобов\"язання");
    EXPECT_EQ(w.PageControl1->tabText(2), "Платіжні доручення");
    EXPECT_EQ(w.cbSK->text(), "2");
    EXPECT_EQ(column(dm->dxMemR_ACC, "Account"), QStringList{kAcc2});
    EXPECT_FALSE(w.Nzp->isEnabled());
    // A normal opening shows no message.
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(FindTest, UnreadableAccountBookOnOpeningIsReported) {
    // The file is removed after SetUp wrote it and before the window loads its accounts. Opening
    // must report this once and still return.
    QFile::remove(ndiPath("Accounts.dbf"));
    open();
    EXPECT_EQ(ui.texts(), QStringList{"Неможливо загрузити файл \r\nпомилкова структура"});
}

TEST_F(FindTest, LeavingTheFundField) {
    TfrmFndR_Docum& w = open();
    ASSERT_EQ(w.cbSK->text(), "1");
    // setText() alone does not leave the field, so the exit handler is called explicitly.
    w.cbSK->setText("2");
    w.cbSKExit();
    EXPECT_EQ(column(dm->dxMemR_ACC, "Account"), QStringList{kAcc2});
    // Empty: "0", which the cache does not hold: kept, accounts not reloaded.
    w.cbSK->setText("");
    w.cbSKExit();
    EXPECT_EQ(w.cbSK->text(), "0");
    EXPECT_EQ(column(dm->dxMemR_ACC, "Account"), QStringList{kAcc2});
    // A fund the cache does not hold is searched as it is.
    fill("QV.dbf", {order("1", {{"SK", 7}}), order("2")});
    w.cbSK->setText("7");
    w.cbSKExit();
    EXPECT_EQ(w.cbSK->text(), "7");
    // search() does not touch cbSK, so the 7 typed above is still the fund in the statement.
    search(Page::Orders, {});
    EXPECT_EQ(found(Page::Orders), QStringList{"1"});
    // An account book that cannot be read on a fund change.
    QFile::remove(ndiPath("Accounts.dbf"));
    // Fund 1 is in the cache, so leaving the field tries to reload the accounts and meets the
    // missing file. With 7 no reload would be tried and no message would appear.
    w.cbSK->setText("1");
    w.cbSKExit();
    EXPECT_EQ(ui.texts(), QStringList{"Неможливо загрузити файл \r\nпомилкова структура"});
}

TEST_F(FindTest, PickersPutTheirChoiceIntoTheFields) {
    TfrmFndR_Docum& w = open();
    // The scripted answer stands in for the user: it moves the book's current row to fund 2 and
    // accepts, and the window then takes the value from that row.
    ui.onModal([](QDialog* d) {
        auto* frame = qobject_cast<TBookFrame*>(d);
        // EXPECT_NE does not stop the test, so the check below still has to guard the pointer.
        EXPECT_NE(frame, nullptr);
        if (frame)
            frame->cache().locate("Sk", {2});
        return int(QDialog::Accepted);
    });
    w.cbSKButtonClick();
    EXPECT_EQ(w.cbSK->text(), "2");
    EXPECT_EQ(column(dm->dxMemR_ACC, "Account"), QStringList{kAcc2});
    // No row is chosen this time. The fund picked above has left a single account in the list, so
    // accepting returns that one. The two pickers must therefore run in this order.
    ui.onModal([](QDialog*) { return int(QDialog::Accepted); });
    w.aAccountButtonClick();
    EXPECT_EQ(w.aAccount->text(), kAcc2);
}

// --- searches ---------------------------------------------------------------------------------

TEST_F(FindTest, SearchWithoutCriteriaTakesPeriodFundAndMasksWithDeletedLeftovers) {
    // Four of the seven rows stay. Row 3 has another fund, row 4 lies one day past the end of June
    // and row 6 fits no mask. Rows 2 and 7 stay although their OP is 3 and null, because the
    // statement has no condition on that column.
    fill("QV.dbf", {order("1"), order("2", {{"OP", 3}}), order("3", {{"SK", 2}}), order("4", {{"DA", QDate(2009, 7, 1)}}),
                    order("5", {{"NLSA", kOrderOnly}}), order("6", {{"NLSA", kForeign}}),
                    order("7", {{"OP", QVariant()}, {"NLSA", kAcc2}, {"S", m("0.55")}})});
    // Row 3 fits only a payment mask and row 4 lies one day before the period, which leaves 1 and
    // 2.
    fill("URZB.dbf", {commitment(1), commitment(2, {{"OP", 3}}), commitment(3, {{"RRAX", kOrderOnly}}),
                      commitment(4, {{"DATER", QDate(2009, 5, 31)}})});
    // Row 2 goes because of its fund. The odd cent in row 1 makes this page's total differ from
    // the others: 0.01 + 10.00 = 10.01.
    fill("FINZB.dbf", {commitment(1, {{"S", m("0.01")}}), commitment(2, {{"SK", 2}}), commitment(3, {{"OP", 4}})});
    // Financial comes last on purpose, since the total checked after the loop is the one of the
    // latest search.
    const std::pair<Page, QStringList> cases[] = {
        {Page::Orders, {"1", "2", "5", "7"}}, {Page::Legal, {"1", "2"}}, {Page::Financial, {"1", "3"}}};
    for (const auto& [page, keys] : cases) {
        SCOPED_TRACE(int(page));
        search(page, {});
        EXPECT_EQ(found(page), keys);
        EXPECT_EQ(window->panelTotal->text(), listedTotal(page));
    }
    EXPECT_EQ(window->panelTotal->text(), "Кількість документів- 2 на суму- 10.01");
    // Each page keeps what its own last search found.
    EXPECT_EQ(found(Page::Orders), (QStringList{"1", "2", "5", "7"}));
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(FindTest, EachCriterionOnEachPage) {
    const QString kNlsk2 = QStringLiteral("26000000000002");
    // Near misses surround each match: number 120 beside 12, and sums 100.05 and 100.51 beside
    // 100.50. Row 14 has a different KEKV, so a search that wrongly used that field on Orders
    // would show it.
    fill("QV.dbf", {order("        12"), order("       120", {{"NLSA", kAcc2}}),
                    order("13", {{"NLSK", kNlsk2}, {"MFO", 300001}, {"KOKPO", "22222222"}, {"S", m("100.50")}}),
                    order("14", {{"S", m("100.05")}, {"KEKV", 2210}}), order("15", {{"S", m("100.51")}})});
    // "A-5" and "A-55" check that the number is compared as a whole. Row 3 carries its own
    // recipient account and bank, so the cases where Legal ignores them would shrink to that row
    // if a condition slipped in.
    fill("URZB.dbf", {commitment(1, {{"NDOC", "  A-5"}}), commitment(2, {{"RRAX", kAcc2}, {"KEKV", 2210}}),
                      commitment(3, {{"EDRPOUK", "22222222"}, {"S", m("100.50")}, {"NLSK", kNlsk2}, {"MFOK", 300001}}),
                      commitment(4, {{"NDOC", "A-55"}})});
    // The same rows as in URZB, so any difference between the two pages comes from their
    // statements and not from the data.
    fill("FINZB.dbf", {commitment(1, {{"NDOC", "  A-5"}}), commitment(2, {{"RRAX", kAcc2}, {"KEKV", 2210}}),
                       commitment(3, {{"EDRPOUK", "22222222"}, {"S", m("100.50")}, {"NLSK", kNlsk2}, {"MFOK", 300001}}),
                       commitment(4, {{"NDOC", "A-55"}})});
    struct Case {
        const char* name;
        Page page;
        fnd::Criteria criteria;
        QStringList keys;
    };
    // Starts each case from empty criteria and lets the lambda set only what the case is about.
    auto with = [](auto set) {
        fnd::Criteria c;
        set(c);
        return c;
    };
    // A case marked "ignored" expects every row of its table: the field is filled in, yet the
    // result equals a search without criteria.
    const Case cases[] = {
        {"payer account", Page::Orders, with([&](auto& c) { c.aAccount = kAcc2; }), {"120"}},
        {"payer account", Page::Legal, with([&](auto& c) { c.aAccount = kAcc2; }), {"2"}},
        {"recipient account", Page::Orders, with([&](auto& c) { c.bAccount = kNlsk2; }), {"13"}},
        {"recipient account", Page::Financial, with([&](auto& c) { c.bAccount = kNlsk2; }), {"3"}},
        {"recipient account ignored", Page::Legal, with([&](auto& c) { c.bAccount = kNlsk2; }), {"1", "2", "3", "4"}},
        {"bank", Page::Orders, with([&](auto& c) { c.bMfo = "300001"; }), {"13"}},
        {"bank", Page::Financial, with([&](auto& c) { c.bMfo = "300001"; }), {"3"}},
        {"bank ignored", Page::Legal, with([&](auto& c) { c.bMfo = "300001"; }), {"1", "2", "3", "4"}},
        {"code", Page::Orders, with([&](auto& c) { c.bCode = "22222222"; }), {"13"}},
        {"code", Page::Legal, with([&](auto& c) { c.bCode = "22222222"; }), {"3"}},
        {"code", Page::Financial, with([&](auto& c) { c.bCode = "22222222"; }), {"3"}},
        {"number, blanks around", Page::Orders, with([&](auto& c) { c.Ndoc = " 12 "; }), {"12"}},
        {"number, blanks around", Page::Legal, with([&](auto& c) { c.Ndoc = "A-5 "; }), {"1"}},
        {"number, blanks around", Page::Financial, with([&](auto& c) { c.Ndoc = "  A-5"; }), {"1"}},
        {"sum exact", Page::Orders, with([&](auto& c) { c.Sum = money("100.5"); }), {"13"}},
        {"sum exact", Page::Legal, with([&](auto& c) { c.Sum = money("100.5"); }), {"3"}},
        {"sum exact", Page::Financial, with([&](auto& c) { c.Sum = money("100.50"); }), {"3"}},
        {"KEKV", Page::Legal, with([&](auto& c) { c.pKekv = "2210"; }), {"2"}},
        {"KEKV", Page::Financial, with([&](auto& c) { c.pKekv = "2210"; }), {"2"}},
        {"KEKV ignored", Page::Orders, with([&](auto& c) { c.pKekv = "2210"; }), {"12", "120", "13", "14", "15"}},
        {"several", Page::Orders,
         with([&](auto& c) {
             // The account alone would leave four of the five rows. Code and sum both narrow the
             // result to 13, so the conditions have to hold together.
             c.aAccount = kAcc;
             c.bCode = "22222222";
             c.Sum = money("100.50");
         }),
         {"13"}},
        {"nothing matches", Page::Financial,
         with([&](auto& c) {
             // Row 2 is the only one with this account, but its KEKV is 2210. Each condition
             // matches something by itself and the pair matches nothing.
             c.aAccount = kAcc2;
             c.pKekv = "2240";
         }),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " on page " + std::to_string(int(c.page)));
        // Sets every criterion field again, so a value from the previous case cannot linger in the
        // shared window.
        search(c.page, c.criteria);
        EXPECT_EQ(found(c.page), c.keys);
        EXPECT_EQ(window->panelTotal->text(), listedTotal(c.page));
    }
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(FindTest, MessageWindowTextsOfThePages) {
    const std::pair<Page, QString> cases[] = {
        {Page::Legal, "Виконується завантаження юридичних зобов\"язань"},
        {Page::Financial, "Виконується завантаження фінансових зобов\"язань"},
        {Page::Orders, "Виконується завантаження платіжних документів"}};
    for (const auto& [page, text] : cases) {
        ui.clearShown();
        // Remembers where the call log stands, so that only the calls of this page's search are
        // compared.
        const int before = int(ui.windowCalls().size());
        search(page, {});
        const auto calls = ui.windowCalls().mid(before);
        // Exactly one show followed by one hide, the hide with no text. A second show or a missing
        // hide fails here.
        EXPECT_EQ(calls, (QList<ia::ScriptedInteraction::WindowCall>{{"showMessageWindow", text},
                                                                      {"hideMessageWindow", ""}}));
        EXPECT_FALSE(ui.messageWindowVisible());
    }
}

TEST_F(FindTest, ToolBarStatusBarAndEnterKeys) {
    TfrmFndR_Docum& w = open();
    const QList<QAction*> tools = w.ToolBar1->actions();
    // The separator is an action too, hence four entries for three buttons. The assertion stops
    // the test before the indexes below could run past the list.
    ASSERT_EQ(tools.size(), 4);
    EXPECT_EQ(tools[0], w.acExec);
    EXPECT_EQ(tools[1], w.acHelp);
    EXPECT_TRUE(tools[2]->isSeparator());
    EXPECT_EQ(tools[3], w.acExit);
    EXPECT_EQ(w.acExec->toolTip(), "Завантажити");
    EXPECT_EQ(w.acHelp->toolTip(), "Допомога");
    EXPECT_EQ(w.acExit->toolTip(), "Вихід");
    EXPECT_EQ(w.StatusBar1->findChildren<QLabel*>().size(), 2);
    // The fields in which Enter should move on to the next one, including those that the chosen
    // period kind currently hides. A field added to the window belongs in this list.
    for (QWidget* field : std::initializer_list<QWidget*>{w.cbPeriod, w.cbSel, w.stDa, w.FinDA, w.cbSK, w.aAccount,
                                                          w.bAccount, w.bMfo, w.bCode, w.Ndoc, w.Sum, w.pKekv})
        EXPECT_TRUE(EnterAsTab::movesFocus(field)) << field->objectName().toStdString();
}

TEST_F(FindTest, ATypedZeroSumIsNoCriterion) {
    // If zero counted as a criterion, only row 1 would be found. Both rows listed means that it
    // was left out.
    fill("QV.dbf", {order("1", {{"S", m("0")}}), order("2", {{"S", m("5")}})});
    TfrmFndR_Docum& w = open();
    // This first search sets the period and page and leaves the sum blank. The zero is then
    // entered directly, bypassing the blanking in search().
    search(Page::Orders, {});
    w.Sum->setValue(Currency());
    w.acExecExecute();
    EXPECT_EQ(found(Page::Orders), (QStringList{"1", "2"}));
    EXPECT_EQ(w.panelTotal->text(), "Кількість документів- 2 на суму- 5");
}

TEST_F(FindTest, NoPeriodKindIsRefused) {
    TfrmFndR_Docum& w = open();
    // Index -1 is a combo box with nothing selected.
    w.cbPeriod->setCurrentIndex(-1);
    w.acExecExecute();
    EXPECT_EQ(ui.texts(), QStringList{"Потрібно задати період або дату для пошуку документів!"});
    // The refusal comes before the search starts, so the "loading" window must not even flash up.
    EXPECT_TRUE(ui.windowCalls().isEmpty());
}

TEST_F(FindTest, FailedSearchesShowTheLoadMessageAndKeepTheResults) {
    fill("QV.dbf", {order("1"), order("2")});
    // A successful search first, so there are rows and a total that the failures below could
    // wrongly wipe out.
    search(Page::Orders, {});
    ASSERT_EQ(found(Page::Orders), (QStringList{"1", "2"}));
    const QString total = window->panelTotal->text();
    const QString kLoad = QStringLiteral("Неможливо загрузити файл \r\nпомилкова структура");

    // The fund field cleared and the search run without leaving it.
    window->cbSK->setText("");
    // Without the exit handler the empty text is not turned into "0". It reaches the statement
    // builder as it is, which refuses it, and the window has to turn that into the load message.
    window->acExecExecute();
    EXPECT_EQ(ui.texts(), QStringList{kLoad});
    EXPECT_EQ(found(Page::Orders), (QStringList{"1", "2"}));
    EXPECT_EQ(window->panelTotal->text(), total);
    // The message window must be taken down on the failing path as well, or it would stay over the
    // program.
    EXPECT_FALSE(ui.messageWindowVisible());

    // A bank code that is not a number.
    ui.clearShown();
    // The fund is made valid again, so that the bank code is the only thing left that can fail.
    window->cbSK->setText("1");
    window->bMfo->setText("8201x");
    window->acExecExecute();
    EXPECT_EQ(ui.texts(), QStringList{kLoad});
    EXPECT_EQ(found(Page::Orders), (QStringList{"1", "2"}));

    // A table that cannot be read.
    ui.clearShown();
    // Clears the bad bank code for the same reason: the statement is now sound and the failure can
    // come only from reading the table.
    window->bMfo->clear();
    QFile qv(folder + "/QV.dbf");
    ASSERT_TRUE(qv.open(QIODevice::WriteOnly | QIODevice::Truncate));
    qv.write("not a table");
    // Closing writes the bytes out before the search opens the file.
    qv.close();
    window->acExecExecute();
    EXPECT_EQ(ui.texts(), QStringList{kLoad});
    EXPECT_EQ(found(Page::Orders), (QStringList{"1", "2"}));
    EXPECT_FALSE(ui.messageWindowVisible());
}

TEST_F(FindTest, ExitClosesTheWorkingSetsAndWritesNothing) {
    fill("QV.dbf", {order("1")});
    fill("URZB.dbf", {commitment(1)});
    // Reading inside a lambda closes the file as soon as its bytes are taken, so no handle is held
    // while the searches run.
    const QByteArray before = [&] {
        QFile f(folder + "/QV.dbf");
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    search(Page::Orders, {});
    search(Page::Legal, {});
    // Shows that there is something to close; a count of 0 after the exit would otherwise prove
    // nothing.
    ASSERT_EQ(dm->dxMemR_ZP.rowCount(), 1);
    window->acExitExecute();
    // Both searched pages are emptied, not just Legal, which is the one in front when the window
    // exits.
    EXPECT_EQ(dm->dxMemR_ZP.rowCount(), 0);
    EXPECT_EQ(dm->dxMemR_ZU.rowCount(), 0);
    QFile f(folder + "/QV.dbf");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The whole file is compared byte by byte, so even a rewritten header would show.
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(FindTest, HelpAndTheMainWindowsEntry) {
    TfrmFndR_Docum& w = open();
    QString caption, text;
    // Caption and text are copied while the dialog is open. The cast is unchecked and rests on the
    // dialog's name having been matched.
    ui.onModal("frmFndHlp", [&](QDialog* d) {
        caption = d->windowTitle();
        text = static_cast<TfrmFndHlp*>(d)->RichEdit1->toPlainText();
        return int(QDialog::Rejected);
    });
    w.acHelpExecute();
    EXPECT_EQ(caption, "Допомога");
    for (const char* word : {"Завантажити", "Допомога", "Вихід", "Період", "Фонд"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word;
    // Drops the fixture's window, because the entry point below opens one of its own.
    window.reset();

    registerExchange();
    // The entry is called below, so the test stops here if registering left it empty.
    ASSERT_TRUE(bool(entryPoints().ShowFndR_Docum));
    QString opened;
    ui.onModal("frmFndR_Docum", [&](QDialog* d) {
        opened = d->windowTitle();
        // Rejecting closes the dialog, so that the call to the entry point returns.
        return int(QDialog::Rejected);
    });
    entryPoints().ShowFndR_Docum();
    EXPECT_EQ(opened, "Пошук документів");
}

// --- record panels ----------------------------------------------------------------------------

TEST_F(FindTest, PanelsShowTheRowsFields) {
    // The payer's code and bank are set here, while the recipient's come from order(). Different
    // codes for the two would reveal swapped columns in the panel text.
    fill("QV.dbf", {order("        12", {{"DA", QDate(2009, 6, 3)}, {"S", m("1234.5")}, {"S1", m("1234.5")},
                                        {"KOKPOR", "33333333"}, {"MFOP", 820172}, {"POLUT", "ТОВ Ромашка"}})});
    fill("URZB.dbf", {commitment(5, {{"NDOC", "A-5"}, {"DATEDOC", QDate(2009, 5, 20)}, {"NAMER", "Школа"},
                                     {"EDRPOUR", "44444444"}, {"S", m("7")}, {"SO", m("1.5")},
                                     {"DATETERM", QDate(2009, 12, 31)}, {"POLUT", "ТОВ Ромашка"}})});
    search(Page::Orders, {});
    search(Page::Legal, {});
    // The padded number is shown trimmed and sums keep two decimals: 1234.5 reads 1234.50 here,
    // while the status bar would show 1234.5.
    EXPECT_EQ(fnd::panelTexts(Page::Orders, dm->dxMemR_ZP, 0),
              (QStringList{"Призначення платежу Оплата", "Документ № 12 від 03.06.2009",
                           "Платник Установа 33333333 820172 " + kAcc + " 1234.50",
                           "Одержувач ТОВ Ромашка 11111111 820172 26000000000001",
                           "Розпис суми по КЕКВ 2240 1234.50"}));
    EXPECT_EQ(fnd::panelTexts(Page::Legal, dm->dxMemR_ZU, 0),
              (QStringList{"Документ № A-5 від 20.05.2009",
                           "Платник Школа ЄДРПОУ 44444444 Сума 7.00 КЕКВ 2240 Рахунок " + kAcc,
                           "Одержувач ТОВ Ромашка 11111111",
                           "Сума поперед,оплати 1.50 Дата реєстру 01.06.2009 № з/п 5 Термін дії угоди 31.12.2009"}));
    // Every field a panel names is a column of its table.
    for (Page page : {Page::Legal, Page::Financial, Page::Orders}) {
        const schema::TableDef* def =
            schema::findTable(page == Page::Legal ? "URZB" : page == Page::Financial ? "FINZB" : "QV");
        for (const fnd::PanelLine& line : fnd::panelLayout(page))
            for (const fnd::PanelItem& item : line) {
                // The layout names its columns as text, so a misspelt name would go unnoticed by
                // the compiler. This lookup in the schema catches it for all three pages.
                const bool known = std::any_of(def->fields.begin(), def->fields.end(),
                                               [&](const dbf::Field& f) { return f.name == item.field; });
                // An item without a field is allowed and needs no column.
                EXPECT_TRUE(item.field.isEmpty() || known) << item.field.toStdString();
            }
    }
}

TEST_F(FindTest, OneViewOfPanelsPerPageSharingItsHeight) {
    QList<QVariantMap> rows;
    // Far more rows than fit on the page, so the height has to come from the panels meant to be
    // visible and not from the row count.
    for (int i = 1; i <= 40; ++i)
        rows << order(QString::number(i));
    fill("QV.dbf", rows);
    TfrmFndR_Docum& w = open();
    // The window is really shown in this test, because the viewport heights checked below depend
    // on an actual layout.
    w.resize(1200, 900);
    w.show();
    search(Page::Orders, {});
    for (fnd::RecordPanelView* v : {w.viewZU, w.viewZF, w.viewZP}) {
        // Two of the three views are on tabs that are not in front, so each is told to lay itself
        // out before it is measured.
        v->relayout();
        const int shown = fnd::panelsVisible(v->page());
        EXPECT_EQ(shown, v->page() == Page::Orders ? 3 : 4);
        const int h = v->delegate()->panelHeight();
        // The exact share is expected only if panels of minimum height fit. A viewport of 600 with
        // three panels gives 200 each; with a large font the minimum may need more room, and then
        // the height is not checked.
        if (v->viewport()->height() >= shown * v->delegate()->minimumHeight(v->fontMetrics())) {
            EXPECT_EQ(h, v->viewport()->height() / shown);
        }
    }
    // The view's current panel and the working set's current row move together.
    fnd::RecordPanelView* v = w.viewZP;
    // The view shows the working set's own model, not a copy. That is why its rows and current
    // position can follow each other below.
    EXPECT_EQ(v->model(), static_cast<QAbstractItemModel*>(dm->dxMemR_ZP.model()));
    EXPECT_EQ(v->model()->rowCount(), 40);
    EXPECT_EQ(v->currentIndex().row(), 0);
    // One direction is checked with row 7 and the other with row 12. Two different rows ensure
    // that the second check cannot pass on what the first one left behind.
    dm->dxMemR_ZP.setCurrentRow(7);
    EXPECT_EQ(v->currentIndex().row(), 7);
    v->setCurrentIndex(v->model()->index(12, 0));
    EXPECT_EQ(dm->dxMemR_ZP.currentRow(), 12);
    // Painting a panel reads the working set (no crash on any row, including past a short line).
    QImage image(v->viewport()->size(), QImage::Format_ARGB32);
    // Rendering into an image runs the delegate's painting without relying on a repaint of the
    // screen. The pixels are not examined.
    v->viewport()->render(&image);
    w.hide();
}

}  // namespace
