// The print forms of the refined estimate as they are handed over: every form the refined-estimate
// window's print menu offers, in both estimate kind settings, with the longest names the books
// allow and lines enough for more than a page; nothing cut, no total alone on a page, no group
// line left at the foot of a page without a line of its table. And negative refined amounts,
// which the build lets through, print as figures with their minus.

#include "KoshtUzPrintFixture.h"

#include "support/PrintChecks.h"
#include "data/BookFixture.h"
#include "estimates/KoshtUzForm.h"
#include "estimates/KoshtUzPrints.h"
#include "platform/report/Document.h"

#include <tuple>

namespace {

using uzprint::Row;
using printcheck::fieldWidth;
using printcheck::longName;

// A refined line of department 220 (unit level 3, treasury body 12): identity, then amounts by name.
Row line(int kpol, int vzl, int kpk, int kfk, int kekv, int sk, const Row& amounts) {
    return uzprint::line(3, kpol, 12, vzl, kpk, kfk, kekv, sk, amounts);
}

// Every amount column of a refined line filled, so that each column of each form prints.
Row amounts(double base) {
    Row a{{"SUTVG", base * 10}, {"SUTVSG", base}, {"SUTVS", base / 2}, {"S101", base / 2}, {"SUTVD", base / 4},
          {"S201", base / 4},   {"SUTVI", base / 4}, {"SUTVR", base * 12}};
    for (int m = 1; m <= 12; ++m)
        a.insert(QStringLiteral("SUTV%1").arg(m), base);
    return a;
}

const QStringList kOpeners = {"annual", "plan 1", "plan 2"};

class KoshtUzFormsTest : public KoshtUzPrintBase {
protected:
    void SetUp() override {
        KoshtUzPrintBase::SetUp();
        Settings& s = settings();
        // The name of the department in the settings, long as a book's full name.
        s.NameR = longName(fieldWidth("Kvk_mb.dbf", "NAMEP"), "Орган");

        budget = longName(fieldWidth("Budget.dbf", "NAME"), "Бюджет");
        naVk = longName(fieldWidth("Budget.dbf", "NAVK"), "Відомство");
        kvkShort = longName(fieldWidth("Pklvid.dbf", "NAMEK"), "Міністерство");
        kvkFull = longName(fieldWidth("Kvk_mb.dbf", "NAMEP"), "Департамент");
        units = {longName(fieldWidth("Fpo.dbf", "NPOP"), "Установа"), longName(fieldWidth("Fpo.dbf", "NPOP"), "Заклад"),
                 longName(fieldWidth("Fpo.dbf", "NPOP"), "Школа")};
        bodies = {longName(fieldWidth("Uzl.dbf", "NAMEK"), "Казначейство"),
                  longName(fieldWidth("Uzl.dbf", "NAMEK"), "Управління"),
                  longName(fieldWidth("Uzl.dbf", "NAMEK"), "Відділення")};

        nameBooks(kvkShort, kvkFull, kvkShort, kvkFull, budget);
        fillMap(QStringLiteral("Fpo.dbf"), {{{"KVK", 220}, {"KPOL", 101}, {"UZL", 12}, {"VZL", 5}, {"NPOP", units[0]}},
                                            {{"KVK", 220}, {"KPOL", 102}, {"UZL", 12}, {"VZL", 5}, {"NPOP", units[1]}},
                                            {{"KVK", 220}, {"KPOL", 103}, {"UZL", 12}, {"VZL", 6}, {"NPOP", units[2]}}});
        fillMap(QStringLiteral("Uzl.dbf"), {{{"UZL", 12}, {"VZL", 0}, {"NAMEK", bodies[0]}},
                                            {{"UZL", 12}, {"VZL", 5}, {"NAMEK", bodies[1]}},
                                            {{"UZL", 12}, {"VZL", 6}, {"NAMEK", bodies[2]}}});
    }

    void makeRefined(const QList<Row>& rows, int kind) {
        makeTableAt(folder + u'/' + est::koshtUzTable(kind), QStringLiteral("Zzdbu.Dbf"), rows);
    }
    // The lines of every row kind of a kind of schedule. Consolidated: three units under two
    // treasury bodies; individual: unit 101 alone. Each unit has three programmes of `perProgramme`
    // lines each, of amounts from `base` up.
    static QList<Row> refinedRows(est::KoshtUzForm::Scope scope, int kind, int perProgramme, double base) {
        using F = est::KoshtUzForm;
        QList<Row> rows;
        const QList<std::pair<int, int>> unitBodies =
            scope == F::Consolidated ? QList<std::pair<int, int>>{{101, 5}, {102, 5}, {103, 6}}
                                     : QList<std::pair<int, int>>{{101, 5}};
        for (const int sk : {F::rowKind(F::Estimate, kind, 0), F::rowKind(F::Plan, kind, 1), F::rowKind(F::Plan, kind, 2)})
            for (const auto& [kpol, vzl] : unitBodies)
                for (int p = 0; p < 3; ++p)
                    for (int k = 0; k < perProgramme; ++k)
                        rows << line(kpol, vzl, 2201010 + 10 * p, 10116 + p, 2110 + k, sk, amounts(base + k));
        return rows;
    }

    // The previews of one print-menu item as the window runs it for its setting.
    void print(est::KoshtUzForm::Scope scope, const QString& opener) {
        const bool cons = scope == est::KoshtUzForm::Consolidated;
        if (opener == QStringLiteral("annual")) {
            if (cons) {
                PreviewR_koshtUzPr();
                PreviewR_koshtzsfUzPr();
            } else {
                PreviewR_ikoshtUzPr();
                PreviewR_ikoshtzsfUzPr();
            }
            return;
        }
        const int fund = opener.right(1).toInt();
        if (cons)
            PreviewR_planUzPr(fund);
        else
            PreviewR_iplanUzPr(fund);
    }

    // The title lines of a form.
    static QStringList titles(est::KoshtUzForm::Scope scope, const QString& opener, bool special, int kind) {
        const bool cons = scope == est::KoshtUzForm::Consolidated;
        const QString date = QStringLiteral("04 травня 2026 р.");
        if (opener == QStringLiteral("annual")) {
            const QString head = special ? QStringLiteral("Уточнені зведені показники спеціального фонду")
                                 : cons  ? QStringLiteral("Уточнений розподіл показників зведених кошторисів")
                                         : QStringLiteral("Уточнений кошторис");
            if (special && !cons)
                return {head + " від " + date};  // on one line
            return {head, (special ? "від " : "на ") + date};
        }
        const QString lead = cons ? QStringLiteral("Уточнений розподіл показників зведених планів ")
                                  : QStringLiteral("Уточнений помісячний план ");
        const QString budget = settings().VidB == QStringLiteral("ДБ") ? QStringLiteral("державного бюджету")
                                                                        : QStringLiteral("місцевих бюджетів");
        if (opener.endsWith(u'2'))
            return {lead + QStringLiteral("спеціального фонду ") + budget,
                    QStringLiteral("(за винятком власних надходжень бюджетних установ та відповідних видатків)"),
                    "на " + date};
        const char* what[] = {"асигнувань загального фонду ", "надання кредитів із загального фонду ",
                              "повернення кредитів із загального фонду "};
        return {lead + QString::fromUtf8(what[kind - 1]) + budget, "на " + date};
    }

    QString shownText() const { return ui.shown().isEmpty() ? QString() : ui.shown().first().text; }

    QString budget, naVk, kvkShort, kvkFull;
    QStringList units, bodies;
};

// Every form of the print menu: the annual item's estimate and special-fund breakdown and both
// monthly plans, consolidated and individual, under each kind of budget (which picks the name of
// the main spending unit: the short name of the state budget's programme book, the local books'
// departmental name, the budget's own, the setting's name of a department no book knows) and each
// kind of schedule (which picks the plan titles, the longest ones for the repayment of credits),
// with figures of hundreds of millions in kopecks.
TEST_F(KoshtUzFormsTest, EveryFormPrintsTheLongestNamesWholeAndKeepsItsTotalsWithTheTable) {
    using F = est::KoshtUzForm;
    struct Case {
        const char* vidB;
        const char* budgKind;
        bool withNaVk;
        int kind;
        const char* kindText;
        const char* sumK;
        double base;
        bool known;  // the department is in the programmes' book
    };
    const Case cases[] = {{"ДБ", "ДБ", false, 1, "1 - асигнування", "грн.", 100, true},
                          {"ПКВМБ", "МБ", false, 2, "2 - надання кредитів", "коп.", 1234567.89, true},
                          {"ТКВМБ", "МБ", true, 3, "3 - повернення кредитів ", "грн.", 1234567.89, true},
                          {"ДБ", "ДБ", false, 2, "2 - надання кредитів", "грн.", 100, false}};
    for (const Case& c : cases) {
        Settings& s = settings();
        s.VidB = QString::fromUtf8(c.vidB);
        s.BudgKind = QString::fromUtf8(c.budgKind);
        s.SumK = QString::fromUtf8(c.sumK);
        module->dxMemR_ZPBudg.setValue(QStringLiteral("NaVk"), c.withNaVk ? naVk : QString());
        module->dxMemR_ZPBudg.post();
        window.kind = QString::fromUtf8(c.kindText);
        module->dxMemR_ZPP.clear();
        if (c.known)
            module->dxMemR_ZPP.appendRow({2200000, kvkShort, kvkFull});
        const QString kvkName = !c.known                          ? s.NameR
                                : s.VidB == QStringLiteral("ДБ") ? kvkShort
                                : c.withNaVk                      ? naVk
                                                                  : kvkFull;

        for (const F::Scope scope : {F::Consolidated, F::Individual}) {
            makeRefined(refinedRows(scope, c.kind, scope == F::Consolidated ? 8 : 20, c.base), c.kind);
            for (const QString& opener : kOpeners) {
                SCOPED_TRACE(std::string(c.vidB) + " kind " + std::to_string(c.kind) +
                             (scope == F::Consolidated ? " consolidated " : " individual ") + opener.toStdString());
                ui.clearShown();
                const int before = int(ui.previews().size());
                print(scope, opener);
                ASSERT_TRUE(ui.shown().isEmpty()) << shownText().toStdString();
                ASSERT_EQ(int(ui.previews().size()), before + (opener == QStringLiteral("annual") ? 2 : 1));
                for (int i = before; i < int(ui.previews().size()); ++i) {
                    const report::Document& doc = ui.previews().at(i).document;
                    const bool special = opener == QStringLiteral("annual") && i == before + 1;
                    // The breakdown of the special fund names the main regional body; the others
                    // the body of the lines.
                    QStringList texts{budget, kvkName, units[0]};
                    if (special)
                        texts << bodies[0];
                    else
                        texts << bodies[1];
                    if (scope == F::Consolidated) {
                        texts << units[1] << units[2];
                        if (!special)
                            texts << bodies[2];
                    }
                    texts << titles(scope, opener, special, c.kind);
                    printcheck::expectHandedOverWhole(doc, texts);
                    printcheck::expectNoGroupLineLast(doc);
                }
            }
        }
    }
}

// Wherever a page breaks, a group line (a treasury body's, a spending unit's) goes to the next page
// with the first line under it: the first unit's lines grow one by one until the next groups' lines
// have stood at every place at the foot of a page.
TEST_F(KoshtUzFormsTest, AGroupLineGoesOverToTheNextPageWithItsFirstLine) {
    for (int n = 30; n <= 60; ++n) {
        QList<Row> rows;
        for (const int sk : {10, 11})
            for (const auto& [kpol, vzl, count] : {std::tuple{101, 5, n}, std::tuple{102, 5, 3}, std::tuple{103, 6, 3}})
                for (int k = 0; k < count; ++k)
                    rows << line(kpol, vzl, 2201010, 0, 2110 + k, sk, amounts(100 + k));
        makeRefined(rows, 1);
        // The estimate upright and the plan across (the breakdown is laid out as the plan is).
        const int before = int(ui.previews().size());
        PreviewR_koshtUzPr();
        PreviewR_planUzPr(1);
        ASSERT_EQ(int(ui.previews().size()), before + 2) << shownText().toStdString();
        for (int i = before; i < before + 2; ++i) {
            SCOPED_TRACE("lines of the first unit " + std::to_string(n) + ", form " + std::to_string(i - before));
            printcheck::expectNoGroupLineLast(ui.previews().at(i).document);
            printcheck::expectNothingAlone(ui.previews().at(i).document);
        }
    }
}

// A refined amount may come out negative; the forms print it as a figure with its minus, in the
// lines and in every total, and the individual ones (which carry no sum in words) print at all.
TEST_F(KoshtUzFormsTest, NegativeRefinedAmountsPrintAsFiguresWithTheirMinus) {
    using F = est::KoshtUzForm;
    makeRefined({line(101, 5, 2201010, 0, 2111, 10, {{"SUTVG", -1234.56}, {"SUTVSG", 200}, {"SUTVS", 200}}),
                 line(101, 5, 2201010, 0, 2112, 10, {{"SUTVG", 34.56}, {"SUTVSG", -300}, {"SUTVI", -300}}),
                 line(101, 5, 2201010, 0, 2111, 11, {{"SUTVR", -500}, {"SUTV1", -600}, {"SUTV2", 100}})},
                1);
    for (const F::Scope scope : {F::Consolidated, F::Individual}) {
        SCOPED_TRACE(scope == F::Consolidated ? "consolidated" : "individual");
        ui.clearShown();
        const int before = int(ui.previews().size());
        print(scope, QStringLiteral("annual"));
        print(scope, QStringLiteral("plan 1"));
        ASSERT_TRUE(ui.shown().isEmpty()) << shownText().toStdString();
        ASSERT_EQ(int(ui.previews().size()), before + 3);
        const auto texts = [&](int i, const QString& band, const QString& element) {
            QStringList out;
            for (const auto& t : ui.previews().at(before + i).document.itemsTagged(band, element))
                if (t.item.kind == report::Item::Text)
                    out << t.item.text;
            return out;
        };
        const QString footer = scope == F::Consolidated ? QStringLiteral("body.footer") : QStringLiteral("unit.footer");
        const bool cons = scope == F::Consolidated;
        // The estimate: lines in whole hryvnias; totals whole on the consolidated form, with their
        // kopecks on the individual one.
        EXPECT_EQ(texts(0, "detail", "SUTVGR"), QStringList({"-1 235", "35"}));
        EXPECT_EQ(texts(0, "detail", "SUTVSGR"), QStringList({"200", "-300"}));
        EXPECT_EQ(texts(0, "detail", "SUM"), QStringList({"-1 035", "-265"}));
        EXPECT_EQ(texts(0, footer, "SUTVGR"), QStringList({cons ? "-1 200" : "-1 200.00"}));
        EXPECT_EQ(texts(0, footer, "SUTVSGR"), QStringList({cons ? "-100" : "-100.00"}));
        EXPECT_EQ(texts(0, footer, "SUM"), QStringList({"-1 300"}));
        // The special-fund breakdown and the plan.
        EXPECT_EQ(texts(1, "detail", "SUTVIR"), QStringList({"-300"}));
        EXPECT_EQ(texts(1, footer, "SUTVSGR"), QStringList({cons ? "-100" : "-100.00"}));
        EXPECT_EQ(texts(2, "detail", "SUTVRR"), QStringList({"-500"}));
        EXPECT_EQ(texts(2, "detail", "SUTV1R"), QStringList({"-600"}));
        EXPECT_EQ(texts(2, footer, "SUTV1R"), QStringList({cons ? "-600" : "-600.00"}));
    }
}

}  // namespace
