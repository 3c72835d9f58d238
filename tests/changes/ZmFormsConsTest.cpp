// The print forms of the consolidated registers of changes as the clerk hands them over: every form
// in every kind of budget and fund, from both registers, with the longest names their books allow
// and lines enough for more than a page; nothing cut, and no sum or signature on a page of its own.

#include "ZmReportsFixture.h"
#include "support/PrintChecks.h"

#include "changes/ZmForms.h"
#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "platform/report/Document.h"

#include <gtest/gtest.h>

#include <iterator>

namespace chg_test {
namespace {

// The spending units of the fixture: code, treasury body, how many programmes and economic codes
// they change. Two units share a treasury body, and two bodies a region.
struct Unit {
    int kpol, uzl, vzl, programmes, codes;
};
const Unit kUnits[] = {{11, 6, 5, 2, 8}, {12, 6, 5, 1, 8}, {13, 6, 7, 1, 4}, {99999, 99, 99, 1, 6}};
constexpr int kUnitCount = int(std::size(kUnits));
// The treasury bodies: UZL, VZL.
const int kBodies[][2] = {{6, 5}, {6, 7}, {99, 99}};
constexpr int kBodyCount = int(std::size(kBodies));

// Economic codes of the lines, more than a page of them over the four units.
const int kKekv[] = {2111, 2112, 2120, 2210, 2220, 2230, 2240, 2250, 2271, 2272, 2273, 2274, 2275, 2281, 2282,
                     2610, 2620, 2630, 2700, 2730, 2800, 3110, 3122, 3132, 3142, 3210, 3220, 3240};

const QString kNom = QStringLiteral("12345/67-8");  // as long as a certificate number goes

class ZmFormsConsTest : public ZmReportsTest {
protected:
    void SetUp() override {
        ZmReportsTest::SetUp();
        // Stems without "_", which the names' fix-up of DOS letters reads as "І".
        for (int i = 0; i < kUnitCount; ++i)
            unitNames << printcheck::longName(printcheck::fieldWidth("Fpo.dbf", "NPOP"),
                                              QStringLiteral("Установа") + QChar(u'А' + i));
        for (int i = 0; i < kBodyCount; ++i)
            bodyNames << printcheck::longName(printcheck::fieldWidth("Uzl.dbf", "NAMEK"),
                                              QStringLiteral("Орган") + QChar(u'А' + i));
        ministry = printcheck::longName(printcheck::fieldWidth("Pklvid.dbf", "NAMEP"), QStringLiteral("Міністерство"));
        department = printcheck::longName(printcheck::fieldWidth("Kvk_mb.dbf", "NAMEP"), QStringLiteral("Управління"));
        naVk = printcheck::longName(printcheck::fieldWidth("Budget.dbf", "NAVK"), QStringLiteral("Відомство"));
        budgetName = printcheck::longName(printcheck::fieldWidth("Budget.dbf", "NAME"), QStringLiteral("Бюджет"));

        QList<QVariantMap> fpo;
        for (int i = 0; i < kUnitCount; ++i)
            fpo << QVariantMap{{"KVK", 220}, {"KPOL", kUnits[i].kpol}, {"UZL", kUnits[i].uzl}, {"VZL", kUnits[i].vzl},
                               {"SRK", 3},   {"NPOP", unitNames[i]},   {"KOKPO", "12345678"}};
        fillMap("Fpo.dbf", fpo);
        QList<QVariantMap> uzl;
        for (int i = 0; i < kBodyCount; ++i)
            uzl << QVariantMap{{"UZL", kBodies[i][0]}, {"VZL", kBodies[i][1]}, {"NAMEK", bodyNames[i]}};
        fillMap("Uzl.dbf", uzl);
        fillMap("Pklvid.dbf", {{{"KPK", 2200000}, {"KFK", 0}, {"NAMEK", "Міністерство"}, {"NAMEP", ministry}}});
        fillMap("Kvk_mb.dbf", {{{"KVK", 220}, {"NAMEK", "Управління"}, {"NAMEP", department}}});
        load(dm->dxMemR_ZPP, QStringLiteral("SELECT Kpk, Kfk, Namek, Namep, Prim FROM Pklvid"));
        load(dm->qrSelKVK_MB, dmsql::qrSelKVK_MB);

        Settings& st = settings();
        st.PKer = printcheck::longName(125, QStringLiteral("Посада"));
        st.PBuh = printcheck::longName(125, QStringLiteral("Бухгалтер"));
        st.Ker = QStringLiteral("Іваненко-Петренко Олександра Володимирівна");
        st.Buh = QStringLiteral("Коваленко-Шевченко Марія-Христина Василівна");
        st.DialogConfirmed = true;
    }

    // The current budget: its kind of classification and its departments' name (none: empty).
    void budget(const char* vidB, const QString& departmentName) {
        settings().VidB = QString::fromUtf8(vidB);
        settings().BudgKind = settings().VidB == QStringLiteral("ДБ") ? QStringLiteral("ДБ") : QStringLiteral("МБ");
        fillMap("Budget.dbf", {{{"CODE", "1000000000"}, {"NAME", budgetName}, {"KVK", 220}, {"KPOL", 1}, {"TAG", 0},
                                {"NAVK", departmentName}, {"VIDB", settings().VidB}}});
        load(dm->dxMemR_ZPBudg, dmsql::qrSelBudg);
    }

    // The change rows of certificate kNom of row kind `sk`: every unit changes its programmes'
    // economic codes, the last unit `extra` codes more; amounts in every column of the fund.
    static QList<Row> rows(int sk, int extra = 0) {
        const bool functional = settings().VidB == QStringLiteral("ТКВМБ");
        QList<Row> out;
        int n = 0;
        for (int u = 0; u < kUnitCount; ++u) {
            const Unit& unit = kUnits[u];
            const int codes = unit.codes + (u == kUnitCount - 1 ? extra : 0);
            for (int p = 0; p < unit.programmes; ++p) {
                const qint64 kpk = functional ? 0 : 2201010 + 10 * p;
                const qint64 kfk = functional ? 10116 + 60000 * p : 0;
                for (int k = 0; k < codes; ++k) {
                    const int kekv = kKekv[(k + 3 * u) % std::size(kKekv)];
                    Row r = line(kNom, kpk, kfk, kekv, sk, {}, unit.kpol);
                    r["UZL"] = unit.uzl;
                    r["VZL"] = unit.vzl;
                    r["NR"] = 123456;
                    ++n;
                    if (sk == 10) {
                        r["SUTVG"] = 1000000.5 * n;
                        r["SUTVSG"] = 110 * n;
                        r["SUTVS"] = 50 * n;
                        r["S101"] = 20 * n;
                        r["S102"] = 10 * n;
                        r["S103"] = 10 * n;
                        r["S104"] = 10 * n;
                        r["SUTVD"] = 40 * n;
                        r["S201"] = 20 * n;
                        r["S202"] = 10 * n;
                        r["S203"] = 10 * n;
                        r["SUTVI"] = 20 * n;
                    } else {
                        r["SUTVR"] = 1200000 * n + 0.25;
                        for (int m = 1; m <= 12; ++m)
                            r[QStringLiteral("SUTV%1").arg(m)] = 100000 * n + (m == 1 ? 0.25 : 0);
                    }
                    out << r;
                }
            }
        }
        return out;
    }

    static int kindOf(int sk) { return sk < 20 ? 1 : sk < 24 ? 2 : 3; }
    // The register's change table of the kind of a row kind.
    static QString changeTable(const chg::RegisterProfile& p, int sk) {
        const QString stem = &p == &chg::mainUnitProfile() ? QStringLiteral("Zmgl") : QStringLiteral("Zmin");
        return stem + QStringLiteral("vkp").at(kindOf(sk) - 1) + QStringLiteral("_26.dbf");
    }

    // The annual action: the general register, then its special fund.
    void printAnnual(const chg::RegisterProfile& p) {
        StandInRegister reg(1, p);
        answerPicker(kNom);
        ia::guarded([&] { chg::acPrintKoshtZmFExecute(reg); });
    }
    void printPlan(const chg::RegisterProfile& p, int sk) {
        StandInRegister reg(kindOf(sk), p);
        answerPicker(kNom, sk);
        ia::guarded([&] { chg::acPrintPlanZmZfExecute(reg); });
    }

    // A variant of the settings the forms print under.
    struct Variant {
        const char* vidB;
        bool naVkSet = false;   // the budget names its departments (local budgets)
        bool mainUnit = false;  // the register of the main spending unit's certificates
        bool byRegion = false;  // the network kept by region: districts in one treasury-body group
        bool kopecks = false;   // amounts with their kopecks
    };
    static std::string traceOf(const Variant& v) {
        return std::string(v.vidB) + (v.mainUnit ? " main unit" : " ministry") + (v.naVkSet ? " NaVk" : "") +
               (v.byRegion ? " by region" : "") + (v.kopecks ? " коп." : "");
    }
    const chg::RegisterProfile& profileOf(const Variant& v) const {
        return v.mainUnit ? chg::mainUnitProfile() : chg::ministryProfile();
    }
    // Sets the variant up; gives the names every form of it prints whole: the units, the treasury
    // bodies that head a group, the department, the budget outside the state budget, the signers.
    QStringList prepare(const Variant& v) {
        budget(v.vidB, v.naVkSet ? naVk : QString());
        settings().cxRiv = v.byRegion ? QStringLiteral("1") : QStringLiteral("2");
        settings().SumK = v.kopecks ? QStringLiteral("коп.") : QStringLiteral("грн.");
        const bool state = settings().VidB == QStringLiteral("ДБ");
        QStringList whole = unitNames + bodyNames;
        if (v.byRegion)
            whole.removeAll(bodyNames[1]);  // its district is in the group of the region's first one
        whole << (state ? ministry : v.naVkSet ? naVk : department) << settings().PKer << settings().Ker
              << settings().PBuh << settings().Buh;
        if (!state)
            whole << budgetName;
        return whole;
    }

    // The bands in the order they print, each with its page ("unit.footer@2"); one entry for each
    // run of items of a band, the page's frame left out.
    static QList<std::pair<QString, int>> bandRuns(const report::Document& doc) {
        QList<std::pair<QString, int>> out;
        for (int p = 0; p < doc.pageCount(); ++p)
            for (const report::Item& i : doc.pages[p].items) {
                if (printcheck::framing(i.band))
                    continue;
                if (out.isEmpty() || out.last().first != i.band || out.last().second != p)
                    out << std::pair{i.band, p};
            }
        return out;
    }
    // The unit's footer stays on the page of the treasury body's footer after it, and that one on
    // the page of the signatures.
    static void expectFootersKeptTogether(const report::Document& doc) {
        const auto runs = bandRuns(doc);
        int pairs = 0;
        for (qsizetype k = 1; k < runs.size(); ++k) {
            const QString& before = runs[k - 1].first;
            const QString& after = runs[k].first;
            if ((before == QLatin1String("unit.footer") && after == QLatin1String("body.footer")) ||
                (before == QLatin1String("body.footer") && after == QLatin1String("summary"))) {
                ++pairs;
                EXPECT_EQ(runs[k - 1].second, runs[k].second) << before.toStdString() << " and " << after.toStdString()
                                                              << " on pages " << runs[k - 1].second + 1 << " and "
                                                              << runs[k].second + 1;
            }
        }
        EXPECT_GE(pairs, 2) << "the footers did not print";
    }

    // The captions of the three forms' column headers.
    static const QStringList& captions() {
        static const QStringList texts{
            QStringLiteral("Рівень розпорядника бюджетних коштів"),
            QStringLiteral("Код програмної класифікації видатків та кредитування (КПКВК)"),
            QStringLiteral("Код програм. класифікації видатків та кредитування (КПКВК)"),
            QStringLiteral("КЕКВ/ ККК"),
            QStringLiteral("Сума змін (зменшення \"-\", збільшення \"+\")"),
            QStringLiteral("загальний фонд спеціальний фонд Усього"),
            QStringLiteral("Показ-ники Разом за спеціальним фондом"),
            QStringLiteral("Надходження від плати за послуги, що надаються бюджетними установами згідно із "
                           "законодавством"),
            QStringLiteral("разом у т.ч. за підгрупами 25010100 25010200 25010300 25010400 25020100 25020200 "
                           "25020300"),
            QStringLiteral("інші джерела власних надходжень бюджетних установ Інші надходження"),
            QStringLiteral("Разом на рік У тому числі за місяцями"),
            QStringLiteral("січень лютий березень квітень травень червень липень серпень вересень жовтень листопад "
                           "грудень"),
        };
        return texts;
    }

    // No two lines of text print over each other (a grown name pushed into its neighbour).
    static void expectNoTextOverlaps(const report::Document& doc) {
        for (int p = 0; p < doc.pageCount(); ++p) {
            const auto& items = doc.pages[p].items;
            for (qsizetype a = 0; a < items.size(); ++a)
                for (qsizetype b = a + 1; b < items.size(); ++b) {
                    if (items[a].kind != report::Item::Text || items[b].kind != report::Item::Text)
                        continue;
                    const QRectF both = items[a].rect.intersected(items[b].rect);
                    EXPECT_FALSE(both.width() > 0.3 && both.height() > 0.3)
                        << "page " << p + 1 << ": \"" << items[a].text.toStdString() << "\" over \""
                        << items[b].text.toStdString() << "\"";
                }
        }
    }

    // The whole check of a preview.
    void expectHandedOver(int preview, const QStringList& whole) {
        const report::Document& doc = ui.previews().at(preview).document;
        printcheck::expectHandedOverWhole(doc, whole);
        expectFootersKeptTogether(doc);
        printcheck::expectWordsWhole(doc, QStringLiteral("columnHeader"), captions());
        expectNoTextOverlaps(doc);
    }

    QStringList unitNames, bodyNames;
    QString ministry, department, naVk, budgetName;
};

// The annual registers by kind of budget, from the Ministry's register and from the main spending
// unit's: the general register, then the special fund, both over more than a page.
TEST_F(ZmFormsConsTest, TheAnnualRegistersPrintEveryNameWholeAndKeepTheirSumsWithTheTable) {
    const Variant variants[] = {
        {"ДБ"},
        {"ДБ", false, true},
        {"ДБ", false, false, true, true},
        {"ПКВМБ", true},
        {"ТКВМБ"},
        {"ТКВМБ", true, true, false, true},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(traceOf(v));
        const QStringList whole = prepare(v);
        changes(rows(10), changeTable(profileOf(v), 10));
        const int first = int(ui.previews().size());
        printAnnual(profileOf(v));
        ASSERT_EQ(ui.previews().size(), first + 2)
            << (ui.shown().isEmpty() ? "" : ui.shown().last().text.toStdString());
        for (int i = first; i < first + 2; ++i) {
            SCOPED_TRACE(i == first ? "general" : "special fund");
            expectHandedOver(i, whole);
        }
    }
}

// The monthly register of every fund of every kind of schedule, by kind of budget, from both
// registers.
TEST_F(ZmFormsConsTest, TheMonthlyRegisterPrintsEveryNameWholeAndKeepsItsSumsWithTheTable) {
    const struct {
        Variant v;
        int sk;
    } cases[] = {
        {{"ДБ"}, 11},
        {{"ДБ", false, true}, 12},
        {{"ДБ", false, false, true, true}, 22},
        {{"ПКВМБ"}, 23},
        {{"ПКВМБ", true, true}, 24},
        {{"ТКВМБ", true, false, false, true}, 25},
        {{"ТКВМБ", false, true, true}, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(traceOf(c.v) + " " + std::to_string(c.sk));
        const QStringList whole = prepare(c.v);
        changes(rows(c.sk), changeTable(profileOf(c.v), c.sk));
        const int first = int(ui.previews().size());
        printPlan(profileOf(c.v), c.sk);
        ASSERT_EQ(ui.previews().size(), first + 1)
            << (ui.shown().isEmpty() ? "" : ui.shown().last().text.toStdString());
        expectHandedOver(first, whole);
    }
}

// However many lines the last unit has, its footer, the treasury body's footer and the signatures
// close the table on the page of its last line.
TEST_F(ZmFormsConsTest, WhereverThePageBreaksGroupLinesSumsAndSignaturesStayWithTheirLines) {
    prepare({"ДБ"});
    for (int extra = 0; extra < 12; ++extra) {
        SCOPED_TRACE(extra);
        changes(rows(10, extra) + rows(11, extra));
        const int first = int(ui.previews().size());
        printAnnual(chg::ministryProfile());
        printPlan(chg::ministryProfile(), 11);
        ASSERT_EQ(ui.previews().size(), first + 3);
        for (int i = first; i < first + 3; ++i) {
            printcheck::expectNothingAlone(ui.previews().at(i).document);
            printcheck::expectNoGroupLineLast(ui.previews().at(i).document);
            expectFootersKeptTogether(ui.previews().at(i).document);
        }
    }
}

// The certificate line names the Ministry's certificate under the state budget only in the general
// and monthly registers, and under every kind of budget in the special fund's.
TEST_F(ZmFormsConsTest, TheCertificateLineFollowsTheKindOfBudgetExceptInTheSpecialFund) {
    const QString certificate =
        QStringLiteral("( згідно з довідкою № ") + kNom + QStringLiteral(" від 02 березня 2026р.)");
    const auto printed = [&](int preview) {
        QStringList lines;
        for (const auto& t : ui.previews().at(preview).document.itemsTagged(QStringLiteral("title"),
                                                                              QStringLiteral("certificate")))
            lines << t.item.text;
        return lines.join(u' ');
    };
    const Variant variants[] = {{"ДБ"}, {"ПКВМБ"}, {"ТКВМБ"}, {"ДБ", false, true}, {"ПКВМБ", false, true}};
    for (const Variant& v : variants) {
        SCOPED_TRACE(traceOf(v));
        prepare(v);
        const chg::RegisterProfile& p = profileOf(v);
        QList<Row> all = rows(10).mid(0, 2) + rows(11).mid(0, 2);
        changes(all, changeTable(p, 10));
        const int first = int(ui.previews().size());
        printAnnual(p);
        printPlan(p, 11);
        ASSERT_EQ(ui.previews().size(), first + 3);
        const bool state = settings().VidB == QStringLiteral("ДБ");
        EXPECT_EQ(printed(first), state ? certificate : QString()) << "general";
        EXPECT_EQ(printed(first + 1), certificate) << "special fund";
        EXPECT_EQ(printed(first + 2), state ? certificate : QString()) << "monthly";
    }
}

}  // namespace
}  // namespace chg_test
