// Storing legal and financial commitments: NP at insert, the update of the record the edit read, the
// code rule by the kind of budget, and an edit of a record another copy changed, which writes nothing.

#include "DocFixture.h"

#include "platform/text/Currency.h"

namespace {

// Every legal and financial row here carries this account unless a case passes another, and NP is
// counted within it.
const QString kAcc = QStringLiteral("35412345678901");
const QDate kDater(2026, 4, 10);

// Builds a row as the edit form would post it. NP is left out because saving assigns it, and OP
// starts at 2 so that a later 0 proves the save reset it. The texts hold the Ukrainian "І" and "і"
// on purpose: saving turns them into the Latin "I" and "i", so "Ліцей" comes back as "Лiцей". KPK
// and KFK are both filled, which leaves it to the save to drop one.
QVariantMap legal(int nree, const QDate& dater = kDater, const QString& rrax = kAcc) {
    return {{"OP", 2},          {"DATER", dater},        {"EDRPOUR", "12345678"}, {"RRAX", rrax},
            {"KVK", 10},        {"KPK", 1011010},        {"KPOL", 12345},         {"S", QVariant::fromValue(Currency::fromWhole(1000))},
            {"KFK", 70101},     {"KEKV", 2240},          {"SO", QVariant::fromValue(Currency::fromWhole(0))},
            {"DATEDOC", QDate(2026, 4, 1)}, {"NDOC", "Д-І/1"}, {"NOTE", "Умова І"}, {"SK", 1},
            {"NAMER", "Ліцей"}, {"DATEPOCH", QDate(2026, 4, 1)}, {"DATETERM", QDate(2026, 12, 31)},
            {"BUDGET", "0100000000"}, {"NREE", nree}};
}

// Counterpart of legal() for FINZB. NOTE is a date here, not a text, and the row has two document
// numbers with their own dates: NDOC repeats the one in legal(), NDOCF is its own.
QVariantMap financial(int nree) {
    return {{"OP", 2},           {"DATER", kDater},      {"EDRPOUR", "12345678"}, {"RRAX", kAcc},
            {"KVK", 10},         {"KPK", 1011010},       {"KPOL", 12345},         {"S", QVariant::fromValue(Currency::fromWhole(500))},
            {"KFK", 70101},      {"KEKV", 2240},         {"NAZB", "Банк І"},      {"MFOK", 820172},
            {"NLSK", "26001234567890"}, {"DATEDOC", QDate(2026, 4, 1)}, {"NDOC", "Д-І/1"},
            {"DATEDOCF", QDate(2026, 4, 5)}, {"NDOCF", "Р-І/5"}, {"NOTE", QDate(2026, 5, 1)},
            {"EDRPOUK", "87654321"}, {"POLUT", "Інна"}, {"SK", 1}, {"NAMER", "Ліцей"}, {"DATERZ", kDater},
            {"NPRZ", 1}, {"BUDGET", "0100000000"}, {"NREE", nree}};
}

using DocCommitments = DocTest;

TEST_F(DocCommitments, SerialNumberRestartsPerRegisterAndSkipsDeletedRows) {
    settings().VidB = "ДБ";
    // Rows already in the table for the numbering to meet. Only the first should count: the second
    // has OP 3, the third lies on the next day. Counting them would make the first new number 3 or
    // 6 instead of 2.
    QVariantMap one = legal(1), deleted = legal(1), otherDay = legal(1, kDater.addDays(1));
    one["OP"] = 0;
    one["NP"] = 1;
    deleted["OP"] = 3;
    deleted["NP"] = 2;
    otherDay["OP"] = 0;
    otherDay["NP"] = 5;
    fill("URZB.dbf", {one, deleted, otherDay});
    reload();

    // The order matters, as each save adds to what the next one counts. NREE 1 has NP 1 stored, so
    // it gives 2, then 3; another NREE, or the same NREE under another account, begins again at 1.
    const struct {
        QVariantMap row;
        int np;
    } cases[] = {{legal(1), 2}, {legal(1), 3}, {legal(2), 1}, {legal(1, kDater, "35410000000000"), 1}};
    for (const auto& c : cases) {
        post(dm->dxMemR_ZU, c.row, true);
        reg.acSaveUExecute(QDate());
        EXPECT_EQ(dm->dxMemR_ZU.integer("NP"), c.np);
        EXPECT_EQ(dm->dxMemR_ZU.integer("OP"), 0);
        EXPECT_EQ(ui.texts().last(), QStringLiteral("Додано запис за №%1 від 10.04.26.").arg(c.np));
    }
    // The query has no ORDER BY, hence the sort. Of the two rows "1|1|0", the one with Cyrillic
    // "І" was put in by fill() and keeps its letters; the one with Latin "I" was saved for the
    // other account.
    QStringList stored = rows("SELECT NREE, NP, OP, NDOC, NOTE, NAMER FROM URZB WHERE DATER = '2026-04-10' AND "
                              "IFNULL(OP, 0) <> 3");
    stored.sort();
    EXPECT_EQ(stored,
              (QStringList{"1|1|0|Д-I/1|Умова I|Лiцей", "1|1|0|Д-І/1|Умова І|Ліцей", "1|2|0|Д-I/1|Умова I|Лiцей",
                           "1|3|0|Д-I/1|Умова I|Лiцей", "2|1|0|Д-I/1|Умова I|Лiцей"}));
}

TEST_F(DocCommitments, CodesFollowTheKindOfBudget) {
    // KPK is kept for "ДБ", KFK for "ТКВМБ", both for "ПКВМБ" and neither for an empty kind; a
    // dropped code reads back as an empty text.
    const struct {
        const char* vidB;
        const char* codes;
    } cases[] = {{"ДБ", "1011010|"}, {"ПКВМБ", "1011010|70101"}, {"ТКВМБ", "|70101"}, {"", "|"}};
    // A new NREE for each case lets the WHERE below find just that case's row in both tables.
    int nree = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vidB);
        settings().VidB = QString::fromUtf8(c.vidB);
        post(dm->dxMemR_ZU, legal(++nree), true);
        reg.acSaveUExecute(QDate());
        post(dm->dxMemR_ZF, financial(nree), true);
        reg.acSaveFExecute(QDate());
        const QString where = QStringLiteral(" WHERE NREE = %1").arg(nree);
        EXPECT_EQ(rows("SELECT KPK, KFK FROM URZB" + where), QStringList{c.codes});
        EXPECT_EQ(rows("SELECT KPK, KFK FROM FINZB" + where), QStringList{c.codes});
    }
}

TEST_F(DocCommitments, FinancialCommitmentIsWrittenWithItsTextRules) {
    settings().VidB = "ПКВМБ";
    post(dm->dxMemR_ZF, financial(3), true);
    reg.acSaveFExecute(QDate());
    // The legal commitment's number is stored as the legal commitments store it.
    EXPECT_EQ(rows("SELECT OP, NP, NAZB, NDOC, NDOCF, POLUT, NAMER, NOTE, NPRZ, S FROM FINZB"),
              QStringList{"0|1|Банк I|Д-I/1|Р-I/5|Iнна|Лiцей|2026-05-01|1|500"});
}

TEST_F(DocCommitments, EditWritesTheRecordItReadAndNothingOnceAnotherCopyChangedIt) {
    settings().VidB = "ДБ";
    // These settings fit the rows under test: RRAX is kAcc, SK is 1, and both register dates used,
    // 10 and 20 April, fall within the period. The set is expected to show both rows again after
    // the refused save.
    reg.Account = kAcc;
    reg.FundDigit = "1";
    reg.stDa = QDate(2026, 4, 1);
    reg.FinDA = QDate(2026, 4, 30);
    for (bool isLegal : {true, false}) {
        SCOPED_TRACE(isLegal);
        const docs::DocTab tab = isLegal ? docs::DocTab::Legal : docs::DocTab::Financial;
        const QString table = isLegal ? "URZB" : "FINZB";
        MemTable& t = isLegal ? dm->dxMemR_ZU : dm->dxMemR_ZF;
        // Two records are inserted, NP 1 and 2, so that the checks can also show that the second
        // is left alone.
        post(t, isLegal ? legal(1) : financial(1), true);
        isLegal ? reg.acSaveUExecute(QDate()) : reg.acSaveFExecute(QDate());
        post(t, isLegal ? legal(1) : financial(1), true);
        isLegal ? reg.acSaveUExecute(QDate()) : reg.acSaveFExecute(QDate());

        // The register date changes with the rest: the record is the one read, whatever its date.
        t.first();
        // Must come before the row is changed, and again before each further edit, because the
        // previous save has altered the record.
        reg.rememberEdit(tab);
        post(t, {{"OP", 1}, {"DATER", QDate(2026, 4, 20)}, {"NAMER", "Інший"}}, false);
        // The argument is the register date before the edit, 10 April, while the row already holds
        // 20 April; the next edits therefore pass 20 April.
        isLegal ? reg.acSaveUExecute(kDater) : reg.acSaveFExecute(kDater);
        EXPECT_EQ(t.integer("OP"), 0);
        EXPECT_EQ(rows("SELECT NP, DATER, NAMER FROM " + table + " ORDER BY NP"),
                  (QStringList{"1|2026-04-20|Iнший", "2|2026-04-10|Лiцей"}));
        // The row holds what the table keeps, so the next edit through it goes through too.
        EXPECT_EQ(t.text("NAMER"), "Iнший");
        reg.rememberEdit(tab);
        post(t, {{"OP", 1}, {"NAMER", "Третій"}}, false);
        isLegal ? reg.acSaveUExecute(QDate(2026, 4, 20)) : reg.acSaveFExecute(QDate(2026, 4, 20));
        EXPECT_EQ(rows("SELECT NAMER FROM " + table + " WHERE NP = 1"), QStringList{"Третiй"});

        // Another copy changes the record meanwhile: nothing is written, the set shows the table.
        reg.rememberEdit(tab);
        // Changes only S, a field the following edit does not touch, directly in the table. The
        // save must still refuse, so a difference outside the edited fields counts too.
        Tdm::execute(*data, "UPDATE " + table + " SET S = 777 WHERE NP = 1");
        post(t, {{"OP", 1}, {"NAMER", "Четвертий"}}, false);
        try {
            isLegal ? reg.acSaveUExecute(QDate(2026, 4, 20)) : reg.acSaveFExecute(QDate(2026, 4, 20));
            FAIL() << "no error";
        } catch (const docs::StaleDocument& e) {
            // The message names the document by its stored number and its own date, not by the
            // register date: NDOC and DATEDOC for a legal commitment, NDOCF and DATEDOCF for a
            // financial one.
            EXPECT_EQ(e.userMessage(), QString(isLegal ? "Юридичне зобов\"язання №Д-I/1 від 01.04.26"
                                                       : "Фінансове зобов\"язання №Р-I/5 від 05.04.26") +
                                           " змінено або вилучено в іншій копії програми після завантаження: "
                                           "зміни не збережено. Документи завантажено знову.");
        }
        EXPECT_EQ(rows("SELECT NP, S, NAMER FROM " + table + " ORDER BY NP"),
                  (QStringList{"1|777|Третiй", isLegal ? "2|1000|Лiцей" : "2|500|Лiцей"}));
        // "Четвертий" is gone from the set as well, OP is 0 again, and the cursor stands on the
        // record whose edit was refused.
        EXPECT_EQ(column(t, "NAMER"), (QStringList{"Третiй", "Лiцей"}));
        EXPECT_EQ(column(t, "OP"), (QStringList{"0", "0"}));
        EXPECT_EQ(t.currentRow(), 0);
        Tdm::execute(*data, "DELETE FROM " + table);
        reload();
    }
}

}  // namespace
