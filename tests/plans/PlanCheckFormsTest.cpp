// The protocol of the check of the plan of use printed as it is handed over: codes as wide as the
// year table holds them, amounts of the widest its columns hold and deviations enough for more
// than a page; nothing cut, the totals with the lines, every amount on one line of its cell.

#include "support/PrintLayoutChecks.h"

#include "PlanFixture.h"

#include "plans/clPvZfCheckPr.h"

namespace {

using namespace plan_test;

class PlanCheckForms : public PlanTest {
protected:
    // The largest number a numeric column of the year table holds in its integer places.
    static qint64 widest(const char* field) {
        return printcheck::widestNumber(QStringLiteral("ZzPvdb.Dbf"), QString::fromLatin1(field));
    }
};

TEST_F(PlanCheckForms, TheProtocolPrintsTheWidestCodesAndAmountsWholeAndKeepsItsTotalsWithTheLines) {
    // A year amount of the widest the annual and monthly year columns hold (the check reads no
    // month, and a month's column is narrower).
    const double year = 99999999999.99;
    const qint64 kpol = widest("KPOL"), kpk = widest("KPK"), kfk = widest("KFK");
    const int units = 70;
    for (const char* budgKind : {"ДБ", "МБ"}) {
        SCOPED_TRACE(budgKind);
        settings().BudgKind = QString::fromUtf8(budgKind);
        QList<Row> rows;
        for (int i = 0; i < units; ++i) {
            Row annual = row(2281, 2111, 10, year - i, int(kpol - i), int(widest("KVK")));
            // Every fourth unit agrees with its plan: its line is left out, its sums still count.
            Row monthly = row(2281, 2110, 11, i % 4 == 3 ? year - i : -(year - i), int(kpol - i), int(widest("KVK")));
            monthly.remove("SUTV1");
            for (Row* r : {&annual, &monthly}) {
                (*r)["BUDGET"] = "9999999999";
                (*r)["UZL"] = widest("UZL");
                (*r)["VZL"] = widest("VZL");
                (*r)["KPK"] = kpk - i;
                (*r)["KFK"] = kfk - i;
            }
            rows << annual << monthly;
        }
        makeYear(rows);
        auto w = openRegister();
        const int before = int(ui.previews().size());
        w->acCheckPvExecute();
        EXPECT_TRUE(ui.shown().isEmpty()) << ui.shown().value(0).text.toStdString();
        ASSERT_EQ(ui.previews().size(), before + 1);
        const report::Document& doc = ui.previews().last().document;

        // The form again over the work table the check left, for its fixed texts.
        TfrmPvZfCheckPr form(QStringLiteral("Z"));
        ASSERT_TRUE(form.open());
        form.layout();
        printcheck::expectWordsUnbroken(doc, printcheck::fixedTexts(form.qrPvZfCheck));
        const qint64 code = settings().BudgKind == u"ДБ" ? kpk : kfk;
        printcheck::expectNoTextOverlaps(doc);
        printcheck::expectHandedOverWhole(doc, {QString::number(code), QString::number(code - units + 1),
                                                QString::number(kpol), QString::number(kpol - units + 1)});
        const QStringList sums{QStringLiteral("annual"), QStringLiteral("plan"), QStringLiteral("deviation")};
        printcheck::expectOneLineEach(doc, QStringLiteral("detail"), sums, QStringLiteral("KEKVR"));
        printcheck::expectOneLineEach(doc, QStringLiteral("summary"), sums, QStringLiteral("caption"));
        printcheck::expectNothingAloneAtEveryBreak([&form] { return form.layout(); },
                                                   [&form] { return printcheck::dropLastRow(form.qrZpvChTmp); });
    }
}

}  // namespace
