// The three protocols of the register's checks printed as they are handed over: codes as wide as
// the work tables hold them, the institution's longest name, amounts to the width of their
// columns and deviations enough for more than a page; nothing cut, no total alone on a page.

#include "support/PrintLayoutChecks.h"

#include "data/BookFixture.h"
#include "estimates/KoshtCheckPrint.h"
#include "estimates/KoshtChecks.h"
#include "estimates/clKoshtZfCheckPr.h"
#include "estimates/clR_Kosht.h"
#include "estimates/clRvSfCheckPr.h"
#include "estimates/clRvdbCheckPr.h"
#include "platform/dbf/DbfFile.h"
#include "platform/report/Font.h"
#include "support/RegisterDayFixture.h"
#include "schema/Schema.h"

#include <QComboBox>
#include <QFile>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Row = QVariantMap;

class ChecksForms : public RegisterDayTest {
public:
    using RegisterDayTest::path;

    void SetUp() override {
        RegisterDayTest::SetUp();
        settings().Vrosp = QStringLiteral("звед.");
        settings().NameR = printcheck::longName(300, QStringLiteral("Установа"));
        cancelEntryDialogs();
    }

    // Each case makes its tables anew.
    void makeTable(const QString& name, const QVector<dbf::Field>& fields, const QList<Row>& rows) {
        QFile::remove(path(name));
        RegisterDayTest::makeTable(name, fields, rows);
    }

    // The largest number a numeric column of the year table holds in its integer places.
    static qint64 widest(const QString& field) { return printcheck::widestNumber(QStringLiteral("Zzdb.Dbf"), field); }
};

// The row kinds and codes of one kind of schedule: the annual rows, the general and special
// monthly rows, the annual code and the code the monthly rows carry.
struct Kind {
    int index;  // in the register's kind box
    const char* year;
    const char* schedule;
    int annualSk, generalSk, specialSk;
    int annualKekv, monthlyKekv;
};

const Kind kKinds[] = {
    {0, "Zvdb_26.dbf", "Rvdb_26.dbf", 10, 11, 12, 2111, 2110},
    {1, "Zkdb_26.dbf", "Rkdb_26.dbf", 20, 22, 23, 4111, 4111},
    {2, "Zpdb_26.dbf", "Rpdb_26.dbf", 21, 24, 25, 4121, 4121},
};

TEST_F(ChecksForms, EveryProtocolPrintsItsWidestCodesWholeAndKeepsItsTotalsWithTheLines) {
    const struct {
        const char* vidb;
        const char* budgKind;
        int kind;
    } cases[] = {
        {"ДБ", "ДБ", 0},      // both fund protocols, the special-fund schedule and the schedule
        {"ТКВМБ", "МБ", 0},   // kopecks, the functional code
        {"ПКВМБ", "МБ", 1},   // granting of credits
        {"ДБ", "ДБ", 2},      // repayment of credits
    };
    // Codes of the widest the work tables hold; amounts of the widest a money column holds with a
    // sign (the schedule's are negated), so that every cell is tried with its longest text.
    const qint64 kpol = widest("KPOL"), kpk = widest("KPK"), kfk = widest("KFK");
    const int units = 70;
    for (const auto& c : cases) {
        const Kind& k = kKinds[c.kind];
        SCOPED_TRACE(std::string(c.vidb) + " kind " + std::to_string(c.kind + 1));
        settings().VidB = QString::fromUtf8(c.vidb);
        settings().BudgKind = QString::fromUtf8(c.budgKind);

        QList<Row> year, schedule;
        QList<Row> special;
        for (int i = 0; i < units; ++i) {
            const double annual = 9999990000000.55 - i * 1000003.0;
            // Every fourth unit agrees with its plan: its line is left out, its sums still count.
            const double deviation = i % 4 == 3 ? 0 : (i % 2 ? -1 : 1) * (7777777.77 + i);
            Row base{{"BUDGET", "9999999999"}, {"SRK", 9},      {"KVK", qint64(widest("KVK"))},
                     {"KPOL", kpol - i},       {"UZL", widest("UZL") - i % 9}, {"VZL", widest("VZL")},
                     {"KPK", kpk - i},         {"KFK", kfk - i}};
            Row a = base;
            a["KEKV"] = k.annualKekv;
            a["SK"] = k.annualSk;
            a["SUTVG"] = annual;
            a["SUTVSG"] = annual / 10;
            a["S101"] = annual / 10;
            year << a;
            for (int sk : {k.generalSk, k.specialSk}) {
                Row m = base;
                m["KEKV"] = k.monthlyKekv;
                m["SK"] = sk;
                const double sum = (sk == k.generalSk ? annual : annual / 10) - deviation;
                m["SUTVR"] = sum;
                for (int month = 1; month <= 12; ++month)
                    m[QStringLiteral("SUTV%1").arg(month)] = month == 12 ? sum - 11 * (sum / 12) : sum / 12;
                year << m;
            }
            Row s{{"BUDGET", "9999999999"}, {"KVK", qint64(widest("KVK"))}, {"KPK", kpk - i}, {"KFK", kfk - i},
                  {"KEKV", k.annualKekv},   {"SK", k.annualSk}, {"SUTVG", annual + deviation},
                  {"SUTVSG", annual / 10},  {"SUTVR", 0}};
            schedule << s;
            special << Row{{"KVK", qint64(widest("KVK"))}, {"KPK", kpk - i}, {"KFK", 25010100},
                           {"S1", annual / 10 + deviation}};
        }
        makeTable(QString::fromLatin1(k.year), schema::findTable(QStringLiteral("Zzdb.Dbf"))->fields, year);
        makeTable(QString::fromLatin1(k.schedule), schema::findSuppliedTable(QString::fromLatin1(k.schedule))->fields,
                  schedule);
        makeTable(QStringLiteral("Rvsf_26.dbf"), schema::findSuppliedTable(QStringLiteral("Rvsf_26.dbf"))->fields,
                  special);

        TfrmR_Kosht w;
        if (k.index != 0)
            w.cxNrgl->setCurrentIndex(k.index);
        ui.clearShown();
        const int first = int(ui.previews().size());
        est::acCheckZfExecute(w);
        est::acCheckSfExecute(w);
        w.acExecExecute();
        est::acCheckRvExecute(w);
        EXPECT_TRUE(ui.shown().isEmpty()) << ui.shown().value(0).text.toStdString();
        // The special-fund schedule follows for the state budget's allocations only.
        const bool withSpecial = settings().VidB == u"ДБ" && k.index == 0;
        ASSERT_EQ(ui.previews().size(), first + (withSpecial ? 4 : 3));
        const qint64 code = settings().VidB == u"ТКВМБ" ? kfk : kpk;
        const QStringList lineCodes{QString::number(code - units + 1), QString::number(code)};
        const QStringList threeSums{QStringLiteral("annual"), QStringLiteral("plan"), QStringLiteral("deviation")};
        for (int p = first; p < first + 2; ++p) {
            SCOPED_TRACE(p == first ? "general fund" : "special fund");
            const report::Document& doc = ui.previews().at(p).document;
            // The form again over the work table the checks left, for its fixed texts.
            TfrmKoshtZfCheckPr fund(p == first ? QStringLiteral("Z") : QStringLiteral("S"));
            ASSERT_TRUE(fund.open());
            fund.layout();
            printcheck::expectWordsUnbroken(doc, printcheck::fixedTexts(fund.qrKoshtZfCheck));
            printcheck::expectNoTextOverlaps(doc);
            printcheck::expectHandedOverWhole(doc, lineCodes + QStringList{QString::number(kpol)});
            printcheck::expectOneLineEach(doc, QStringLiteral("detail"), threeSums, QStringLiteral("KEKVR"));
            printcheck::expectOneLineEach(doc, QStringLiteral("summary"), threeSums, QStringLiteral("caption"));
            printcheck::expectNothingAloneAtEveryBreak([&fund] { return fund.layout(); },
                                                       [&fund] { return printcheck::dropLastRow(fund.qrZZdbchTm); });
        }
        QStringList sixCodes;
        for (int i = 1; i <= 6; ++i)
            sixCodes << QStringLiteral("amount%1").arg(i);
        if (withSpecial) {
            SCOPED_TRACE("special-fund schedule");
            const report::Document& doc = ui.previews().at(first + 2).document;
            TfrmRvSfCheckPr form;
            ASSERT_TRUE(form.open());
            form.layout();
            printcheck::expectWordsUnbroken(doc, printcheck::fixedTexts(form.qrRvSfCheck));
            printcheck::expectNoTextOverlaps(doc);
            printcheck::expectHandedOverWhole(doc, {QString::number(kpk - units + 1), QString::number(kpk)});
            for (const char* band : {"schedule", "estimate", "deviation", "summary"})
                printcheck::expectOneLineEach(doc, QString::fromLatin1(band), sixCodes, QStringLiteral("caption"));
            printcheck::expectNothingAloneAtEveryBreak([&form] { return form.layout(); },
                                                       [&form] { return printcheck::dropLastRow(form.qrZZrvsfTm); });
        }
        {
            SCOPED_TRACE("schedule of appropriations");
            const report::Document& doc = ui.previews().last().document;
            TfrmRvdbCheckPr form;
            ASSERT_TRUE(form.open());
            form.layout();
            printcheck::expectWordsUnbroken(doc, printcheck::fixedTexts(form.qrRvdbCheck));
            printcheck::expectNoTextOverlaps(doc);
            printcheck::expectHandedOverWhole(doc, lineCodes + QStringList{settings().NameR});
            QStringList fifteen{QStringLiteral("SUTVGR"), QStringLiteral("SUTVSGR"), QStringLiteral("SUTVR")};
            for (int m = 1; m <= 12; ++m)
                fifteen << QStringLiteral("SUTV%1R").arg(m);
            printcheck::expectOneLineEach(doc, QStringLiteral("detail"), fifteen, QStringLiteral("KEKV"));
        }
    }
}

}  // namespace
