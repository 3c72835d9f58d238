// The check of changes against their certificate: the work tables row by row, the certificate
// match, both protocols on the page model (groups, deviations, masks by the kind of budget, the
// title), repeated runs and layouts, and the failures.

#include "ChangesFixture.h"

#include "changes/Register.h"
#include "changes/ZmCheck.h"
#include "changes/clChZmDovMPr.h"
#include "changes/clChZmDovRPr.h"
#include "platform/files/FileOps.h"

#include <QAction>
#include <QComboBox>
#include <QTabWidget>
#include <QFile>
#include <QLocale>

#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, so both overloads must stand in the
// global namespace, where the Qt types live. Moved into the anonymous namespace below they would
// no longer be found, and failures would not print the Cyrillic text as readable strings.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// One string to a line, so that the expected and the printed protocol can be compared row by row
// when an expectation fails.
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << "{\n";
    for (const QString& s : l)
        *os << "  \"" << s.toStdString() << "\"\n";
    *os << '}';
}

namespace {

using namespace chg_test;

// Date and number by which the rows are matched: a change cites them in DAT and NOM, a certificate
// carries them in DTSP and NMIN. The helpers below put them into both sides, and a test that needs
// a mismatch overrides one column.
const QDate kDat(2026, 3, 5);
const QString kNom = QStringLiteral("7");

// A file that cannot be opened gives an empty array, the same as an empty file. A comparison of
// before and after therefore means something only when the file was created first.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The helpers build pairs of change and certificate rows, run the check through a real register
// form and read the resulting preview back as text. Previews pile up over the runs of one test,
// while the message boxes are cleared before each check, so counts of previews are totals and
// counts of texts belong to the last run.
class ZmCheckTest : public ChangesTest {
protected:
    // The state budget is the starting point of every test. A test of a local budget overrides
    // BudgKind before it runs the check.
    void SetUp() override {
        ChangesTest::SetUp();
        settings().BudgKind = QStringLiteral("ДБ");
    }

    // A change of the annual estimate under certificate 7 of kDat.
    static Row annualChange(int kpol, int kekv, double general, double special, int sk = 10) {
        // Amounts of changes are in hryvnias, unlike those of certificates. Row kind 10 is the
        // annual one; the plan rows use 11 and up.
        Row r = change(kpol, kNom, kekv, sk, general);
        r["DAT"] = kDat;
        r["SUTVSG"] = special;
        return r;
    }
    // An annual certificate row of certificate 7 (thousands).
    static Row annualCertificate(int kekv, double general, double special, int sk = 10) {
        // The amounts are multiplied by 1000 on their way into the work table: 12.3 here is met by
        // changes of 10000 and 2300.
        Row r = certificate(kNom, kekv, sk, general);
        r["DTSP"] = kDat;
        r["SUTVSG"] = special;
        return r;
    }
    // Monthly rows: the given months (1-based) with their amounts, the year their sum.
    static void setMonths(Row& r, const QMap<int, double>& months) {
        // QMap::value gives 0 for a month that is not listed, so all twelve columns are written.
        // The year is always the sum of the months: {1: 0.5, 12: 1.25} gives SUTVR 1.75, which as
        // a certificate becomes 1750 hryvnias.
        double year = 0;
        for (int m = 1; m <= 12; ++m) {
            r[QStringLiteral("SUTV%1").arg(m)] = months.value(m);
            year += months.value(m);
        }
        r["SUTVR"] = year;
        // A monthly row carries its sums in SUTVR and SUTV1 to SUTV12. The two annual sums are
        // taken out of the row altogether, not set to zero.
        r.remove("SUTVG");
        r.remove("SUTVSG");
    }
    static Row monthlyChange(int kpol, int kekv, int sk, const QMap<int, double>& months) {
        Row r = change(kpol, kNom, kekv, sk, 0);
        r["DAT"] = kDat;
        setMonths(r, months);
        return r;
    }
    // Months are in thousands here but in hryvnias in monthlyChange, so a certificate month of
    // 0.01 is balanced by a change of 10.
    static Row monthlyCertificate(int kekv, int sk, const QMap<int, double>& months) {
        Row r = certificate(kNom, kekv, sk, 0);
        r["DTSP"] = kDat;
        setMonths(r, months);
        return r;
    }

    // Opens the register, loads it, stands on change row `row` and runs the check.
    void check(int row = 0, int kindIndex = 0) {
        // Each call builds a new form, so nothing chosen in an earlier run carries over. What does
        // carry over is on disk and in the data module: the work tables and the rows last loaded.
        TfrmR_KoshtZm w;
        // The kind must be chosen before the load, because it decides which change table
        // acExecExecute reads.
        if (kindIndex != 0)
            w.cxNrgl->setCurrentIndex(kindIndex);
        w.acExecExecute();
        // The current row supplies the certificate number, date, KVK and row kind for the check.
        // The load has to come first, since it fills the table in which the row is chosen.
        dm->dxMemZminv_gg.setCurrentRow(row);
        // Drops whatever the load has shown, so that ui.texts() afterwards holds only the messages
        // of the check itself. The previews are kept.
        ui.clearShown();
        chg::acCheckZmRExecute(w);
    }

    // The texts of one element of a band over the whole document.
    static QStringList tagged(const report::Document& doc, const QString& band, const QString& element) {
        // A caption broken over several lines gives one entry per printed line: "caption1" of the
        // annual title comes back as three strings.
        QStringList out;
        for (const auto& t : doc.itemsTagged(band, element))
            if (t.item.kind == report::Item::Text)
                out << t.item.text;
        return out;
    }
    // The first text item of a band's element (a frame is an item too).
    static report::Item firstText(const report::Document& doc, const QString& band, const QString& element) {
        // When the element printed no text, the result is a default-constructed item, so a missing
        // element shows up as a failed expectation and not as a crash.
        for (const auto& t : doc.itemsTagged(band, element))
            if (t.item.kind == report::Item::Text)
                return t.item;
        return {};
    }
    static QStringList allLines(const report::Document& doc) {
        QStringList out;
        for (int p = 0; p < doc.pageCount(); ++p)
            out << doc.lineTexts(p);
        return out;
    }
    // The lines from the column numbers to the page footer: the protocol's table.
    static QStringList tableLines(const report::Document& doc, const QString& numbers) {
        const QStringList lines = allLines(doc);
        const int from = int(lines.indexOf(numbers));
        const int to = int(lines.indexOf(QStringLiteral("Стор.1")));
        return from < 0 || to < 0 ? lines : lines.mid(from + 1, to - from - 1);
    }
    // Lists the text items that carry a clip rectangle, as element and text, so a failure names
    // the column concerned. The tests expect the list to be empty.
    static QStringList clipped(const report::Document& doc) {
        QStringList out;
        for (const report::Page& p : doc.pages)
            for (const report::Item& i : p.items)
                if (i.kind == report::Item::Text && !i.clip.isNull())
                    out << i.element + u':' + i.text;
        return out;
    }
    // Needs at least one preview, because last() must not be called on an empty list. Tests that
    // may have none assert on the count first.
    const report::Document& lastPreview() const { return ui.previews().last().document; }
};

// The columns that identify a row of the work table, in the order of the expected strings; a test
// appends the amounts it wants to see.
const QString kHead = QStringLiteral("BUDGET, SRK, NR, NOM, DAT, KVK, KPOL, UZL, VZL, KPK, KFK, KEKV, SK");
// The line of column numbers under the headings of the annual protocol, used by tableLines() as
// the start of the table.
const QString kAnnualNumbers = QStringLiteral("1 2 3 4 5 6 7 8");

// --- the work tables -------------------------------------------------------------------------------

TEST_F(ZmCheckTest, AnnualWorkTableHoldsTheCertificateInHryvniasThenEveryChangeCitingIt) {
    // Each extra certificate or change differs from certificate 7 in one respect, such as number,
    // date, KVK or row kind, and each must stay out of the work table. The certificate rows that
    // remain have SRK, KPOL, UZL and VZL at 0 and an empty NR, while the change rows keep their
    // own values.
    Row certificateOfKvk230 = annualCertificate(2111, 7, 0);
    certificateOfKvk230["KVK"] = 230;
    annual({annualCertificate(2111, 12.3, 0.125), annualCertificate(2800, 1, 0),
            // another certificate, another date, another KVK
            certificate("8", 2111, 10, 5), certificate(kNom, 2111, 10, 6), certificateOfKvk230});
    Row otherKvk = annualChange(126, 2111, 4, 0);
    otherKvk["KVK"] = 230;
    Row otherDate = annualChange(127, 2111, 5, 0);
    otherDate["DAT"] = QDate(2026, 3, 6);
    Row otherNom = annualChange(128, 2111, 6, 0);
    otherNom["NOM"] = "77";
    changes({annualChange(123, 2111, 10000, 0), otherKvk, annualChange(124, 2111, 2300, 125), otherDate, otherNom,
             annualChange(125, 2111, 9, 0, 11) /* a plan row */});
    // Stands on the third row, change 124, yet change 123 is expected in the table as well: the
    // current row only names the certificate, and all changes citing it are taken.
    check(2);
    EXPECT_EQ(stored(chg::kAnnualCheckTable, kHead + ", SUTVGR, SUTVSGR"),
              (QStringList{"1000000000|0||7|2026-03-05|220|0|0|0|2201010|0|2111|10|12300|125",
                           "1000000000|0||7|2026-03-05|220|0|0|0|2201010|0|2800|10|1000|0",
                           "1000000000|3|7|7|2026-03-05|220|123|6|5|2201010|0|2111|10|10000|0",
                           "1000000000|3|7|7|2026-03-05|220|124|6|5|2201010|0|2111|10|2300|125"}));
    // An annual check leaves the monthly work table alone and does not even create it.
    EXPECT_FALSE(files::exists(path(chg::kMonthlyCheckTable)));
    EXPECT_EQ(ui.texts(), QStringList());
    ASSERT_EQ(ui.previews().size(), 1);
}

TEST_F(ZmCheckTest, MonthlyWorkTableTakesTheRowKindOfTheCurrentRowOfEachKind) {
    // Every kind has its own pair of change and certificate tables and its own row kinds. otherSk
    // is a second row kind within the same tables; its amounts of 9 and 9000 must not reach the
    // work table.
    const struct {
        int kindIndex;
        const char *change, *monthly;
        int sk, otherSk;
    } cases[] = {
        {0, "Zminv_26.dbf", "Dvdmv_26.dbf", 12, 11},
        {1, "Zmink_26.dbf", "Dvdmk_26.dbf", 22, 23},
        {2, "Zminp_26.dbf", "Dvdmp_26.dbf", 25, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sk);
        monthly({monthlyCertificate(2110, c.sk, {{1, 0.5}, {12, 1.25}}), monthlyCertificate(2110, c.otherSk, {{1, 9}})},
                QString::fromLatin1(c.monthly));
        changes({monthlyChange(123, 2110, c.otherSk, {{1, 9000}}), monthlyChange(123, 2110, c.sk, {{1, 400}, {2, 7}})},
                QString::fromLatin1(c.change));
        // Row 1 is the one with c.sk, since the row of the other kind was written first. A check
        // that took the first row, or every row, would fail here.
        check(1, c.kindIndex);
        // Certificate: 0.5 and 1.25 thousand give 500 and 1250, with 1750 for the year. Change:
        // 400 + 7 = 407, taken over unscaled.
        QStringList expected{QStringLiteral("0||0|0|0|%1|1750|500|0|0|0|0|0|0|0|0|0|0|1250").arg(c.sk),
                             QStringLiteral("3|7|123|6|5|%1|407|400|7|0|0|0|0|0|0|0|0|0|0").arg(c.sk)};
        QString months = QStringLiteral("SRK, NR, KPOL, UZL, VZL, SK, SUTVRR");
        for (int m = 1; m <= 12; ++m)
            months += QStringLiteral(", SUTV%1R").arg(m);
        EXPECT_EQ(stored(chg::kMonthlyCheckTable, months), expected);
        EXPECT_EQ(ui.texts(), QStringList());
    }
    EXPECT_EQ(ui.previews().size(), 3);
}

// --- the certificate match -------------------------------------------------------------------------

TEST_F(ZmCheckTest, AChangeWhoseCertificateIsNotThereGetsTheMessageAndNoTableIsTouched) {
    // The change cites " 7": the number is matched as stored and shown trimmed.
    const auto cert = [](const char* column, const QVariant& value) {
        // The padded number is set before the column under test, so that the "another number" case
        // can replace it with the unpadded "7". In the other cases the number matches and only the
        // named column differs.
        Row r = annualCertificate(2111, 1, 0);
        r["NMIN"] = " 7";
        r[column] = value;
        return r;
    };
    const struct {
        const char* what;
        Row certificate;
    } cases[] = {
        {"another date", cert("DTSP", QDate(2026, 3, 4))},
        {"another KVK", cert("KVK", 221)},
        {"another SK", cert("SK", 20)},
        {"another number", cert("NMIN", "7")},
    };
    Row row = annualChange(123, 2111, 1000, 0);
    row["NOM"] = " 7";
    const QString message = QStringLiteral("Звірка змін з довідкою не виконується із-за відсутності довідки №7 від ") +
                            QStringLiteral("05.03.26 по КВК 220 !");  // the system short date, Ukrainian
    // The work table is filled beforehand so that its bytes can prove that a refused check neither
    // empties nor rebuilds it.
    makeTable(chg::kAnnualCheckTable, chg::kAnnualCheckTemplate, {annualChange(1, 2111, 1, 0)});
    const QByteArray before = bytesOf(path(chg::kAnnualCheckTable));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        annual({c.certificate});
        changes({row});
        check();
        EXPECT_EQ(ui.texts(), QStringList{message});
        EXPECT_EQ(bytesOf(path(chg::kAnnualCheckTable)), before);
        EXPECT_FALSE(files::exists(path(chg::kMonthlyCheckTable)));
        EXPECT_TRUE(ui.previews().isEmpty());
    }
    // The same certificate as cited: the check runs.
    annual({cert("SK", 10)});
    // The change table still holds the row from the loop, citing " 7". Only the certificate has
    // been replaced, so the match alone decides that the check now runs.
    check();
    EXPECT_EQ(ui.texts(), QStringList());
    EXPECT_EQ(ui.previews().size(), 1);
}

TEST_F(ZmCheckTest, WithoutACurrentChangeRowItAsksForTheLoad) {
    changes({annualChange(123, 2111, 1, 0)});
    TfrmR_KoshtZm w;
    chg::acCheckZmRExecute(w);  // not loaded
    w.acExecExecute();
    // Emptying the loaded table leaves the form loaded but without a current row, which must lead
    // to the same message as a form that was never loaded.
    dm->dxMemZminv_gg.clear();
    chg::acCheckZmRExecute(w);  // loaded, empty
    EXPECT_EQ(ui.texts(), (QStringList{"Потрібно завантажити дані!", "Потрібно завантажити дані!"}));
    EXPECT_TRUE(ui.previews().isEmpty());
    EXPECT_FALSE(files::exists(path(chg::kAnnualCheckTable)));
}

// --- the annual protocol ---------------------------------------------------------------------------

TEST_F(ZmCheckTest, AnnualProtocolClosesEachGroupWithTheCertificateLessItsChanges) {
    // Deviation is certificate less changes, per economic code. 2111: 12300 - 10000 - 2300 = 0 and
    // 500 - 500 = 0. 2210 has no changes: 1500. 2800 has no certificate: -40 and -2. The total is
    // 0 + 1500 - 40 = 1460 and -2. A zero amount in a row prints as nothing, while a zero
    // deviation prints as 0.
    annual({annualCertificate(2111, 12.3, 0.5), annualCertificate(2210, 1.5, 0)});
    changes({annualChange(123, 2111, 10000, 500), annualChange(124, 2111, 2300, 0), annualChange(125, 2800, 40, 2)});
    check();
    ASSERT_EQ(ui.previews().size(), 1);
    const report::Document& doc = lastPreview();
    EXPECT_EQ(doc.pages[0].orientation(), QPageLayout::Portrait);
    const QStringList lines = allLines(doc);
    EXPECT_EQ(lines.mid(0, 3), (QStringList{"Протокол відхилень сум змін річного кошторису від відповідних сум довідок "
                                            "Мінфіну",
                                            "довідка № 7 від 05 березня 2026р.", "КВК 220 (грн.)"}));
    EXPECT_TRUE(firstText(doc, "title", "KVK").font.bold);
    EXPECT_EQ(tagged(doc, "title", "caption1"), (QStringList{"Код розп.", "бюджетних", "коштів"}));
    EXPECT_EQ(tagged(doc, "title", "caption4"), QStringList{"КПК"});
    // A certificate without changes deviates by itself, a change without certificate by minus itself.
    EXPECT_EQ(tableLines(doc, kAnnualNumbers),
              (QStringList{"2201010 2111 Довідка Мінфіну 12 300 500",
                           "123 6 5 2201010 2111 Зміни згідно довідки 10 000 500",
                           "124 6 5 2201010 2111 Зміни згідно довідки 2 300", "Відхилення: 2111 0 0",
                           "2201010 2210 Довідка Мінфіну 1 500", "Відхилення: 2210 1 500 0",
                           "125 6 5 2201010 2800 Зміни згідно довідки 40 2", "Відхилення: 2800 -40 -2",
                           "Всього відхилення: 1 460 -2"}));
    for (const QString& e : {QStringLiteral("caption"), QStringLiteral("SUTVGR")})
        EXPECT_TRUE(firstText(doc, "group.footer", e).font.bold) << e.toStdString();
    EXPECT_TRUE(firstText(doc, "summary", "SUTVGR").font.bold);
    EXPECT_EQ(tagged(doc, "pageFooter", QString()).join(' '), "Стор.1");
    EXPECT_EQ(clipped(doc), QStringList());
}

TEST_F(ZmCheckTest, TheKindOfBudgetChoosesTheCodeColumnAndTheMasks) {
    const struct {
        const char* budgKind;
        const char* caption;
        QStringList table;
    } cases[] = {
        // Whole hryvnias: a deviation of 0.40 prints as 0.
        {"ДБ", "КПК",
         {"2201010 2111 Довідка Мінфіну 1 000", "123 6 5 2201010 2111 Зміни згідно довідки 1 000",
          "Відхилення: 2111 0 0", "Всього відхилення: 0 0"}},
        {"МБ", "КФК",
         {"000150 2111 Довідка Мінфіну 1000.00", "123 6 5 000150 2111 Зміни згідно довідки 999.60",
          "Відхилення: 2111 0.40 0.00", "Всього відхилення: 0.40 0.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.budgKind);
        settings().BudgKind = QString::fromUtf8(c.budgKind);
        // A local budget keeps the functional code in both.
        const bool local = settings().BudgKind == u"МБ";
        Row cert = annualCertificate(2111, 1, 0);
        // The 40 kopecks tell the two masks apart: 999.6 prints as 1 000 under the state budget
        // and as 999.60 under the local one.
        Row row = annualChange(123, 2111, 999.6, 0);
        // Both rows get the same pair of codes. If only one were changed they would fall into
        // separate groups, and the deviation would no longer be 0.40.
        for (Row* r : {&cert, &row}) {
            (*r)["KPK"] = local ? 0 : 2201010;
            (*r)["KFK"] = local ? 150 : 0;
        }
        annual({cert});
        changes({row});
        check();
        const report::Document& doc = lastPreview();
        EXPECT_EQ(tagged(doc, "title", "caption4"), QStringList{QString::fromUtf8(c.caption)});
        EXPECT_EQ(tableLines(doc, kAnnualNumbers), c.table);
    }
}

TEST_F(ZmCheckTest, UnderPkvmbCertificateAndChangeRowsStayInGroupsOfTheirOwn) {
    settings().BudgKind = QStringLiteral("МБ");
    settings().VidB = QStringLiteral("ПКВМБ");
    // The certificate carries the functional code, the changes the programme code.
    Row cert = annualCertificate(2111, 2, 0);
    // The rows now differ in both codes: 0 and 150 for the certificate, 2201010 and 0 for the
    // changes. They therefore form two groups of the same economic code, with 2000 - 0 = 2000 and
    // 0 - 1900 = -1900, and only the total of 100 brings them together. The code column prints
    // KFK, hence the 0 in the change rows.
    cert["KPK"] = 0;
    cert["KFK"] = 150;
    changes({annualChange(123, 2111, 1500, 0), annualChange(124, 2111, 400, 0)});
    annual({cert});
    check();
    EXPECT_EQ(tableLines(lastPreview(), kAnnualNumbers),
              (QStringList{"000150 2111 Довідка Мінфіну 2000.00", "Відхилення: 2111 2000.00 0.00",
                           "123 6 5 0 2111 Зміни згідно довідки 1500.00", "124 6 5 0 2111 Зміни згідно довідки 400.00",
                           "Відхилення: 2111 -1900.00 0.00", "Всього відхилення: 100.00 0.00"}));
}

// --- the monthly protocol --------------------------------------------------------------------------

TEST_F(ZmCheckTest, MonthlyProtocolLaysTheMonthsOnTwoLinesWithTheFundInTheTitle) {
    const struct {
        int sk;
        const char* fund;
    } cases[] = {
        {11, "загального фонду державного бюджету"},
        {12, "спеціального фонду державного бюджету"},
        {22, "загального фонду державного бюджету"},
        {24, "загального фонду державного бюджету"},
        {25, "спеціального фонду державного бюджету"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sk);
        // Row kinds below 20 belong to the first pair of tables, those from 20 to 23 to the second
        // and the rest to the third. The kind index passed to check() follows the same borders and
        // must stay in step with the table names.
        const QString monthlyName = c.sk < 20 ? "Dvdmv_26.dbf" : c.sk < 24 ? "Dvdmk_26.dbf" : "Dvdmp_26.dbf";
        const QString changeName = c.sk < 20 ? "Zminv_26.dbf" : c.sk < 24 ? "Zmink_26.dbf" : "Zminp_26.dbf";
        monthly({monthlyCertificate(2110, c.sk, {{1, 1}, {2, 2}, {3, 3}})}, monthlyName);
        changes({monthlyChange(123, 2110, c.sk, {{1, 1000}, {2, 1500}, {4, 5}})}, changeName);
        check(0, c.sk < 20 ? 0 : c.sk < 24 ? 1 : 2);
        ASSERT_FALSE(ui.previews().isEmpty());
        const report::Document& doc = lastPreview();
        EXPECT_EQ(doc.pages[0].orientation(), QPageLayout::Landscape);
        const QStringList lines = allLines(doc);
        EXPECT_EQ(lines.mid(0, 4),
                  (QStringList{"Протокол відхилень сум змін помісячного плану від відповідних сум довідок Мінфіну",
                               QString::fromUtf8(c.fund), "довідка № 7 від 05 березня 2026р.",
                               QStringLiteral("КВК 220 Код виду розпису %1 (грн.)").arg(c.sk)}));
        EXPECT_TRUE(firstText(doc, "title", "SK").font.bold);
        // Odd months on the upper line of a row, even months on the lower.
        EXPECT_EQ(tagged(doc, "title", "month1"), QStringList{"січень"});
        // The second month stands directly under the first: same centre, lower top edge.
        EXPECT_NEAR(doc.itemsTagged("title", "month2").first().item.rect.center().x(),
                    doc.itemsTagged("title", "month1").first().item.rect.center().x(), 0.01);
        EXPECT_GT(doc.itemsTagged("title", "month2").first().item.rect.top(),
                  doc.itemsTagged("title", "month1").first().item.rect.top());
        // The numbers of the upper months come first, those of the first seven columns print on a
        // line between, and those of the lower months come last.
        const int numbers = int(lines.indexOf("8 10 12 14 16 18"));
        ASSERT_GT(numbers, 0) << lines.join('\n').toStdString();
        EXPECT_EQ(lines.mid(numbers, 3), (QStringList{"8 10 12 14 16 18", "1 2 3 4 5 6 7", "9 11 13 15 17 19"}));
        // Certificate: 1 + 2 + 3 thousand = 6 000. Change: 1000 + 1500 + 5 = 2 505. May has no
        // amount in either row, so its column prints no text at all.
        EXPECT_EQ(tagged(doc, "detail", "SUTVRR"), (QStringList{"6 000", "2 505"}));
        EXPECT_EQ(tagged(doc, "detail", "SUTV4R"), QStringList{"5"});
        EXPECT_EQ(tagged(doc, "detail", "SUTV5R"), QStringList{});
        EXPECT_TRUE(firstText(doc, "detail", "KPOL").font.bold);
        EXPECT_TRUE(firstText(doc, "detail", "UZL").font.bold);
        EXPECT_FALSE(firstText(doc, "detail", "VZL").font.bold);
        EXPECT_TRUE(firstText(doc, "pageFooter", QString()).font.bold);
        EXPECT_EQ(clipped(doc), QStringList());
    }
}

TEST_F(ZmCheckTest, MonthlyDeviationsOfTheStateBudgetGroupOnlyTheYearAndMarch) {
    const struct {
        const char* budgKind;
        QStringList group, total;  // year, January, March, April
    } cases[] = {
        {"ДБ", {"3 500", "1000", "2 500", "0"}, {"3500", "1000", "2500", "0"}},
        {"МБ", {"3500.40", "1000.40", "2500.00", "0.00"}, {"3500.40", "1000.40", "2500.00", "0.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.budgKind);
        settings().BudgKind = QString::fromUtf8(c.budgKind);
        // January: 1500 - 499.6 = 1000.4. March: 2500. April: 10 - 10 = 0. Year: 4010 - 509.6 =
        // 3500.4. January and March both reach a thousand, which is what shows that the group line
        // separates thousands in March but not in January, and the total line in neither.
        monthly({monthlyCertificate(2110, 11, {{1, 1.5}, {3, 2.5}, {4, 0.01}})});
        changes({monthlyChange(123, 2110, 11, {{1, 499.6}, {4, 10}})});
        check();
        const report::Document& doc = lastPreview();
        QStringList group, total;
        for (const char* column : {"SUTVRR", "SUTV1R", "SUTV3R", "SUTV4R"}) {
            group << tagged(doc, "group.footer", column);
            total << tagged(doc, "summary", column);
        }
        EXPECT_EQ(group, c.group);
        EXPECT_EQ(total, c.total);
    }
}

// --- repeated runs and layouts ---------------------------------------------------------------------

TEST_F(ZmCheckTest, EveryRunAndEveryLayoutStartsFromNothing) {
    annual({annualCertificate(2111, 1, 0)});
    Row second = annualCertificate(2111, 3, 0);
    second["NMIN"] = "8";
    annual({annualCertificate(2111, 1, 0), second});
    Row other = annualChange(124, 2111, 2500, 0);
    other["NOM"] = "8";
    changes({annualChange(123, 2111, 1000, 0), other});
    // The first run fills the work table with certificate 7, the second must replace it with
    // certificate 8. Rows left from the first would add to the expected 3000 - 2500 = 500.
    check(0);
    check(1);
    ASSERT_EQ(ui.previews().size(), 2);
    EXPECT_EQ(tableLines(lastPreview(), kAnnualNumbers),
              (QStringList{"2201010 2111 Довідка Мінфіну 3 000", "124 6 5 2201010 2111 Зміни згідно довідки 2 500",
                           "Відхилення: 2111 500 0", "Всього відхилення: 500 0"}));
    // A print from the preview lays the same protocol out again.
    TfrmChZmDovRPr form;
    // Opens the work table that the last check left behind. Laying it out twice must give equal
    // text, so the sums and group state of one pass may not leak into the next.
    ASSERT_TRUE(form.open());
    const QStringList first = allLines(form.layout());
    EXPECT_EQ(allLines(form.layout()), first);
    EXPECT_EQ(first, allLines(lastPreview()));
}

// --- failures --------------------------------------------------------------------------------------

TEST_F(ZmCheckTest, FailuresAreShownAndNoPreviewOpensOverAHalfBuiltTable) {
    annual({annualCertificate(2111, 1, 0)});
    monthly({monthlyCertificate(2110, 11, {{1, 1}})});
    // One change table holds both an annual and a monthly row, so the row number of a case decides
    // which of the two checks runs.
    changes({annualChange(123, 2111, 1000, 0), monthlyChange(123, 2110, 11, {{1, 1}})});
    const struct {
        const char* what;
        const char* removed;
        int row;
        QString box;
    } cases[] = {
        {"no template", "ZmChR.Dbf", 0, "Файл ZmChR.Dbf не знайдено!"},
        {"no monthly certificates", "Dvdmv_26.dbf", 1, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TfrmR_KoshtZm w;
        w.acExecExecute();
        dm->dxMemZminv_gg.setCurrentRow(c.row);
        // The file is removed after the load and before the check, which is why check() cannot be
        // used here: the load must succeed and only the check may meet the missing file. The
        // template removed by the first case stays away, but the second case goes through the
        // monthly check.
        QFile::remove(path(c.removed));
        ui.clearShown();
        chg::acCheckZmRExecute(w);
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
        // Where no exact text is given, the message only has to name the missing table.
        if (!c.box.isEmpty())
            EXPECT_EQ(ui.shown()[0].text, c.box);
        else
            EXPECT_TRUE(ui.shown()[0].text.contains("Dvdmv_26")) << ui.shown()[0].text.toStdString();
        EXPECT_TRUE(ui.previews().isEmpty());
    }
}

TEST_F(ZmCheckTest, AProtocolOverAnEmptyOrBrokenWorkTableOpensNoPreview) {
    const struct {
        const char* what;
        QByteArray bytes;  // empty: the empty template
        QString box;
    } cases[] = {
        {"empty", {}, "Інформація відсутня !"},
        {"garbage", QByteArray(700, '\x5a'), "Неможливо загрузити файл\r помилкова структура або невірні дані!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both work tables are prepared in the same state, so the two print calls below must each
        // show the message of the case once.
        for (const QString& name : {chg::kAnnualCheckTable, chg::kMonthlyCheckTable}) {
            if (c.bytes.isEmpty()) {
                files::copyFile(path(name == chg::kAnnualCheckTable ? "ZmChR.Dbf" : "ZmChM.Dbf"), path(name));
            } else {
                QFile f(path(name));
                // Truncate makes the garbage the whole content, with nothing left of the table
                // copied in the previous case.
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(c.bytes);
            }
        }
        ui.clearShown();
        PrintChZmDovR();
        PrintChZmDovM();
        EXPECT_EQ(ui.texts(), (QStringList{c.box, c.box}));
        EXPECT_TRUE(ui.previews().isEmpty());
    }
}

// --- the register's command ------------------------------------------------------------------------

TEST_F(ZmCheckTest, TheRegisterRunsTheCheckFromItsCommand) {
    // Here the check is reached through the action of the form, where the other tests call it
    // directly, so the connection made by the registration is covered too.
    registerChanges();
    annual({annualCertificate(2111, 1, 0)});
    changes({annualChange(123, 2111, 1000, 0)});
    TfrmR_KoshtZm w;
    w.acExecExecute();
    w.cxGrid1->setCurrentIndex(w.changesTabIndex());
    w.acCheck->trigger();
    EXPECT_EQ(ui.texts(), QStringList());
    ASSERT_EQ(ui.previews().size(), 1);
    EXPECT_TRUE(tableLines(lastPreview(), kAnnualNumbers).contains("Відхилення: 2111 0 0"));
}

TEST_F(ZmCheckTest, TheMainUnitRegisterHasNoCertificatesToCheckAgainst) {
    // The rows go into the change table of the main unit's profile, so the load succeeds and there
    // is a current row. The error box therefore comes from the check itself, which must stop
    // before it creates a work table.
    makeTable("Zmglv_26.dbf", "Zmin.Dbf", {annualChange(123, 2111, 1000, 0)});
    TfrmR_KoshtZm w(chg::mainUnitProfile());
    w.acExecExecute();
    ui.clearShown();
    chg::acCheckZmRExecute(w);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
    EXPECT_TRUE(ui.previews().isEmpty());
    EXPECT_FALSE(files::exists(path(chg::kAnnualCheckTable)));
}

}  // namespace
