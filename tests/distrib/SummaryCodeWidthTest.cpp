// The summary of a distribution print shows each code at the width of its own kind: a functional
// code (KFK) in six digits wherever the summary is kept by it, a programme code (KPK) in seven.

#include "PrintFixture.h"

#include "distrib/DistribFile.h"
#include "distrib/DistribPrint.h"

#include <gtest/gtest.h>

using namespace distrib_test;

namespace {

class SummaryCodeWidthTest : public PrintTest {
protected:
    // The document of the preview that printing `path` with `print` opened.
    report::Document printed(void (*print)(), const QString& path) {
        const qsizetype before = ui.previews().size();
        ui.clearShown();
        ui.giveFileName(path);
        print();
        EXPECT_EQ(ui.previews().size(), before + 1) << ui.texts().join(" / ").toStdString();
        return ui.previews().size() > before ? ui.previews().last().document : report::Document();
    }
};

TEST_F(SummaryCodeWidthTest, TheTreasuryFileOfAProgrammeBudgetSumsByFunctionalCodesInSixDigits) {
    // A budget of programmes: each row carries its programme and the functional code of it; the
    // file written for the treasury is printed from the medium it went to.
    settings().VidB = QStringLiteral("ПКВМБ");
    settings().cxRiv = QStringLiteral("1");
    makeVdd({vddRow({{"KVKD", 4}, {"KPK", 1011010}, {"KFK", 910}, {"KEKV", 2111}, {"S1", cash("5")}}),
             vddRow({{"KVKD", 4}, {"KPK", 1011020}, {"KFK", 921}, {"KEKV", 2111}, {"S1", cash("7")}}),
             vddRow({{"KVKD", 4}, {"UZL", 27}, {"KPK", 1011010}, {"KFK", 910}, {"KEKV", 2111}, {"S1", cash("1")}})});
    ui.giveFileName(chosen() + "/vdd_123.dbf");
    distr::acSaveVddExecute(reg);
    const QString file = chosen() + "/35413345123456/vdd_123.dbf";
    ASSERT_TRUE(QFile::exists(file)) << ui.texts().join(" / ").toStdString();

    const report::Document doc = printed(PrintDistrPr, file);
    EXPECT_EQ(tagged(doc, "detail", "code"), QStringList({"1011010", "1011020", "1011010"}));
    EXPECT_EQ(tagged(doc, "sumLine", "code"), QStringList({"000910", "000921"}));
    EXPECT_EQ(tagged(doc, "sumLine", "s0"), QStringList({"6.00", "7.00"}));
}

TEST_F(SummaryCodeWidthTest, EachCodeOfTheSummaryAtTheWidthOfItsKind) {
    struct Case {
        const char* vidb;
        void (*print)();
        QList<QVariantMap> rows;
        QStringList summary;
    };
    const QList<Case> cases{
        // The functional codes stand for the programmes: six digits, as the rows print them.
        {"ТКВМБ", PrintDistrPr, {{{"KPK", QVariant()}, {"KFK", 910}}, {{"KPK", QVariant()}, {"KFK", 70101}}}, {"000910", "070101"}},
        // No functional code: the programme code at its own seven digits.
        {"ПКВМБ", PrintDistrPr, {{{"KPK", 101101}, {"KFK", 0}}}, {"0101101"}},
        {"ДБ", PrintDistrPrDb, {{{"KPK", 101101}, {"KFK", QVariant()}}, {{"KPK", 2000000}, {"KFK", 0}}}, {"0101101", "2000000"}},
        // The state form sums by the functional code too where a row has one.
        {"ДБ", PrintDistrPrDb, {{{"KPK", 101101}, {"KFK", 910}}}, {"000910"}},
        // A programme code and a functional code of the same digits are two lines, each at its width.
        {"ПКВМБ", PrintDistrPr, {{{"KPK", 910}, {"KFK", 0}}, {{"KPK", 1011010}, {"KFK", 910}}}, {"0000910", "000910"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        settings().VidB = QString::fromUtf8(c.vidb);
        QList<QVariantMap> rows;
        for (const QVariantMap& r : c.rows)
            rows << vddRow(r);
        const QString path = chosen() + QStringLiteral("/vdd%1.dbf").arg(n++);
        makeTableAt(path, QStringLiteral("Vdd.dbf"), rows);
        EXPECT_EQ(tagged(printed(c.print, path), "sumLine", "code"), c.summary) << c.vidb << " case " << n;
    }
}

}  // namespace
