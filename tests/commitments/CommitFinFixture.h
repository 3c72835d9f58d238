/*
 * Sets up the data and helpers that the financial commitment tests run on. SetUp() writes the
 * tables, loads the reference caches from them and only then installs the register, which the
 * windows read when they are prepared. Tests add stored rows through addLegal() or addFinancial(),
 * open a window with window(), fill it with fillValid() and compare what was saved through
 * stored() for the table and workingSet() for the rows in memory. The register is shared by
 * pointer, so a test may change it between two windows.
 */
#pragma once
// A data folder with one payer account, one bank, two KEKV codes and legal commitments of the
// account, the register's writers standing for the open register, and a financial commitment
// window filled with a commitment that passes every check.

#include "commitments/clCommitFin.h"
#include "data/CodeChecks.h"
#include "documents/DocFixture.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/FocusCheck.h"

#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <memory>

namespace finfix {

inline const QString kAcc = QStringLiteral("35211000000001");  // the payer account
inline const QString kMfo = QStringLiteral("820172");
inline const QDate kToday(2026, 3, 10);

// An account of `base` (14 digits) with its key digit (the 5th) made right for `mfo`.
inline QString keyed(const QString& mfo, QString base) {
    // The check takes the bank code together with the account, so the same base has to be keyed
    // anew for another bank.
    for (char d = '0'; d <= '9'; ++d) {
        base[4] = QChar(d);
        if (IsAccountKeyValid(mfo, base))
            return base;
    }
    // No digit fitted: the caller gets an empty string, not the unkeyed base.
    return {};
}
// The same account with a wrong key digit.
inline QString misKeyed(const QString& mfo, const QString& base) {
    QString ok = keyed(mfo, base);
    // Moves the key digit one up, with 9 wrapping to 0: a right key of 3 becomes 4. Only this
    // digit differs, so the bank and the rest of the number stay valid.
    ok[4] = QChar(ok[4] == u'9' ? '0' : char(ok[4].toLatin1() + 1));
    return ok;
}

inline QVariant money(const char* text) { return QVariant::fromValue(Currency::parse(QString::fromLatin1(text))); }

}  // namespace finfix

class CommitFinTest : public DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        setToday(finfix::kToday);
        settings().NameR = QStringLiteral("Ліцей");
        settings().EDRPOU = QStringLiteral("12345678");
        settings().BUDG = QStringLiteral("9900000000-0-ДБ-Державний бюджет");
        settings().VidB = QStringLiteral("ДБ");
        // Computed before any row is built, because finRow() and fillValid() both use it.
        creditorAcc = finfix::keyed(finfix::kMfo, QStringLiteral("26000000012345"));
        fill("Klstt.dbf", {{{"KEKV", 2240}, {"NAMEK", "Оплата послуг"}}, {{"KEKV", 2210}, {"NAMEK", "Предмети"}}});
        fill("Bnk.dbf", {{{"MFO", 820172}, {"NAZ", "Казначейство"}}});
        fill("Accounts.dbf", {{{"SK", 1}, {"ACCOUNT", finfix::kAcc}, {"NAZ", "Рахунок"}, {"KPK", 2201010}, {"TAG", 0}}});
        fill("Otrim.dbf", {});
        // L-1 holds 1000.00, the limit the remainder tests count against: with 600.00 drawn,
        // 400.00 passes and 400.01 is refused.
        addLegal(1, "L-1", 2240, "1000.00");
        loadCaches();
        reg.Account = finfix::kAcc;
        reg.FundDigit = QStringLiteral("1");
        reg.Period = docs::PeriodKind::Month;
        reg.ActiveTab = docs::DocTab::Financial;
        docs::setDocumRegister(&reg);
    }
    void TearDown() override {
        // Withdraws the pointer to the fixture's register before the base class tears down, so
        // nothing keeps it after the test.
        docs::setDocumRegister(nullptr);
        DocTest::TearDown();
    }

    // Copies the tables into memory. A test that refills Accounts.dbf or Bnk.dbf must call this
    // again, or windows go on seeing the old rows.
    void loadCaches() {
        Tdm::load(dm->dxMemR_ZPK, *ndi, dmsql::qrSelKEKV);
        Tdm::load(dm->dxMemR_ZPB, *ndi, dmsql::qrSelBNK);
        Tdm::load(dm->dxMemR_ACC, *ndi, QStringLiteral("SELECT Sk, Account, Naz, Kpk, Tag FROM Accounts"));
        Tdm::load(dm->dxMemR_OTR, *ndi, dmsql::qrBookOtr);
    }

    // A stored legal commitment of the payer account.
    QVariantMap legalRow(int np, const char* ndoc, int kekv, const char* s, int op = 0,
                         const QDate& datedoc = QDate(2026, 3, 1)) {
        return {{"OP", op},          {"NP", np},           {"DATER", QDate(2026, 3, 1)}, {"EDRPOUR", "12345678"},
                {"RRAX", finfix::kAcc}, {"KVK", 220},      {"KPK", 2201010},   {"KPOL", 12345},
                {"S", finfix::money(s)}, {"KFK", 70101},    {"KEKV", kekv},     {"SO", finfix::money("0")},
                {"DATEDOC", datedoc}, {"NDOC", ndoc},      {"SK", 1},          {"NAMER", "Ліцей"},
                {"BUDGET", "9900000000"}, {"NREE", 1},     {"EDRPOUK", "55554444"}, {"POLUT", "Постачальник"}};
    }
    void addLegal(int np, const char* ndoc, int kekv, const char* s, int op = 0) {
        // The whole list is written each time because fill() replaces the table's contents; the
        // new row alone would drop the earlier ones.
        legal << legalRow(np, ndoc, kekv, s, op);
        fill("URZB.dbf", legal);
        reload();
    }
    // A stored financial commitment drawing on legal commitment `ndoc`.
    QVariantMap finRow(int np, const char* ndoc, const char* ndocf, const char* s, int op = 0) {
        // KEKV 2240 and NPRZ 1 match L-1; a test that needs another value changes the returned
        // map. An `op` of 3 makes a deleted row.
        return {{"OP", op},          {"NP", np},            {"DATER", kToday()},      {"EDRPOUR", "12345678"},
                {"RRAX", finfix::kAcc}, {"KVK", 220},       {"KPK", 2201010},        {"KPOL", 12345},
                {"S", finfix::money(s)}, {"KEKV", 2240},     {"SO", finfix::money("0")}, {"NAZB", "Казначейство"},
                {"MFOK", 820172},    {"NLSK", creditorAcc}, {"DATEDOC", QDate(2026, 3, 1)}, {"NDOC", ndoc},
                {"DATEDOCF", kToday()}, {"NDOCF", ndocf},   {"NOTE", QDate(2026, 4, 1)}, {"EDRPOUK", "1234567890"},
                {"POLUT", "Кредитор"}, {"SK", 1},           {"NAMER", "Ліцей"},      {"DATERZ", kToday()},
                {"NPRZ", 1},         {"BUDGET", "9900000000"}, {"NREE", 1}};
    }
    void addFinancial(const QVariantMap& row) {
        financial << row;
        fill("FINZB.dbf", financial);
        reload();
    }
    static QDate kToday() { return finfix::kToday; }

    // Mode 1 adds and mode 0 edits. For an edit, first locate the row in dxMemR_ZF, since the
    // window opens on the current one.
    std::unique_ptr<TfrmCommitFin> window(int mode) {
        settings().FormMode = mode;
        auto w = std::make_unique<TfrmCommitFin>(dm->dxMemR_ZF, mode);
        w->prepare();
        return w;
    }
    // Every field a commitment needs, for legal commitment L-1.
    void fillValid(TfrmCommitFin& w, const char* amount = "100.00", const char* ndocf = "F-1") {
        // Setting text does not run the exit checks, so the bank's name is given by hand and NPRZ
        // stays empty until a check or the save looks it up.
        w.KEKV->setText("2240");
        w.nDoc->setText("L-1");
        w.nDocF->setText(ndocf);
        w.Amount->setValue(Currency::parse(QString::fromLatin1(amount)));
        w.bMFO->setText(finfix::kMfo);
        w.bpMFO->setText("Казначейство");
        w.bAccount->setText(creditorAcc);
        w.bCode->setText("1234567890");
        w.bName->setText("Кредитор");
        w.Note->setDate(QDate(2026, 4, 1));
    }
    static bool leave(QWidget* field) { return FocusCheck::of(field)->run(); }
    QStringList stored(const QString& columns = QStringLiteral("NP, NDOC, NDOCF, S, NPRZ, OP")) {
        return rows("SELECT " + columns + " FROM FINZB ORDER BY NP");
    }
    // The working set of financial commitments as the table's rows: the columns given, "|"-joined.
    QStringList workingSet(const QStringList& columns = {"NP", "NDOC", "NDOCF", "S", "NPRZ", "OP"}) {
        QStringList out;
        const MemTable& t = dm->dxMemR_ZF;
        for (int r = 0; r < t.rowCount(); ++r) {
            QStringList cells;
            for (const QString& c : columns) {
                const QVariant v = t.value(r, c);
                // Six significant digits at most, so 100.00 reads "100", the same form stored()
                // gives; a larger amount such as 1234567 would come out rounded.
                cells << (v.typeId() == qMetaTypeId<Currency>() ? QString::number(v.value<Currency>().toDouble())
                                                                : v.toString());
            }
            out << cells.join('|');
        }
        // Sorted as text, so a row numbered 10 comes before row 2.
        out.sort();
        return out;
    }

    QString creditorAcc;
    QList<QVariantMap> legal, financial;
};
