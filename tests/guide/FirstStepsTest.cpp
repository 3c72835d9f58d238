// The help guide's "Перші кроки", followed as a new user follows them: on the empty database the
// build makes, through the windows of the whole program, step by step in the guide's order, with
// the treasury's book files on a medium and nothing done that the guide does not say. The walk
// ends at a saved and printed payment order and a saved estimate row, for each kind of budget the
// guide gives steps for.
#include "GuideWalk.h"

#include "documents/clR_Docum.h"
#include "estimates/clKosht.h"
#include "estimates/clKoshtBase.h"
#include "estimates/clR_Kosht.h"
#include "platform/report/Painter.h"
#include "platform/text/Currency.h"
#include "platform/widgets/Editors.h"

#include <QAction>
#include <QPushButton>
#include <QTabWidget>

namespace {

using namespace guide;

class FirstStepsTest : public GuideWalk {};

TEST_P(FirstStepsTest, TheFirstStepsLeadFromAnEmptyDatabaseToAPrintedOrderAndAnEstimateRow) {
    const BudgetKind& kind = GetParam();
    const bool byFunctions = kind.vidb == u"ТКВМБ";
    const QString payer = payerAccount();
    startProgram();
    TfrmMainForm& f = *form;
    shownSinceLast();

    // 1.-8. The treasury's books, the network, the budget, the settings, the funds, the
    // programmes and the institution's account.
    firstSteps();

    // 9. "Платіжні документи": the fund and the account, "Завантажити", a legal commitment and a
    // financial one under it. 10. The order under that, saved, and "Друк ПД" on it.
    commitmentsAndOrder([](TfrmR_Docum& r) { r.acPrintPd->trigger(); });

    // The order as the table holds it, and as the print shows it.
    sql::Connection data(folder);
    EXPECT_EQ(rows(data, "SELECT TRIM(ND), DA, S, NLSA, NLSK, KEKV, MFO, KVK, KPK, KFK FROM QV"),
              "1|2026-03-10|150|" + payer.toStdString() + '|' + kRecipient.toStdString() + "|2210|300465|" +
                  kind.orderCodes);
    ASSERT_EQ(ui.previews().size(), 1);
    const QString pdf = dir.filePath("order.pdf");
    QString error;
    ASSERT_TRUE(report::writePdf(ui.previews().front().document, pdf, &error)) << error.toStdString();
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished());
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("Платіжне доручення № 1"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("150,00")) || printed.contains(QStringLiteral("150.00")))
        << printed.toStdString();
    EXPECT_TRUE(printed.contains(kRecipient)) << printed.toStdString();

    // 11. An estimate row: "Кошториси → Кошторис та помісячний план", "Завантажити", the tab of the
    // annual estimate (the register opens on the schedule, where "Додати запис" is hidden), then a
    // row of the annual estimate. The department and the spending unit come from the settings and
    // the network.
    ui.onModal("frmR_Kosht", [&](QDialog* d) {
        auto* r = static_cast<TfrmR_Kosht*>(d);
        r->acExecExecute();
        EXPECT_EQ(shownSinceLast(), "");
        EXPECT_EQ(r->cxGrid1->tabText(r->cxGrid1->currentIndex()), "Розпис асигнувань(перегляд)");
        QAction* add = r->findChild<QAction*>("tbInsertEntry");  // "Додати запис" on the tool bar
        EXPECT_TRUE(add && !add->isVisible());
        r->cxGrid1->setCurrentIndex(1);
        EXPECT_EQ(r->cxGrid1->tabText(1), "Річний кошторис та помісячний план асигнувань");
        EXPECT_TRUE(add && add->isVisible());
        ui.onModal("TfrmKosht", [&](QDialog* d) {
            auto* w = static_cast<TfrmKosht*>(d);
            EXPECT_EQ(w->cxUzl->text().toInt(), kRegion);
            EXPECT_EQ(w->cxKpol->text().toInt(), kKpol);
            EXPECT_TRUE(type(byFunctions ? w->cxKfk : w->cxKpk, kind.classCode));
            EXPECT_TRUE(type(w->cxKekv, "2210"));
            w->cxSUTVG->setValue(Currency::fromWhole(12000));
            EXPECT_TRUE(w->acSaveExecute());
            EXPECT_EQ(shownSinceLast(), "Запис внесено в базу кошторисів !");
            return int(QDialog::Rejected);
        });
        r->acInsertItemExecute();
        return int(QDialog::Rejected);
    });
    f.kosht[0]->trigger();
    EXPECT_EQ(shownSinceLast(), "");
    EXPECT_EQ(rows(data, "SELECT KPOL, UZL, KVK, KPK, KFK, KEKV, SUTVG FROM " +
                             sql::Connection::tableName(est::koshtYearTable(1))),
              "12345|9|" + kind.estimateCodes + "|2210|12000");

    EXPECT_TRUE(ui.scriptDone());
    EXPECT_EQ(ui.unscripted(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(BudgetKinds, FirstStepsTest, ::testing::ValuesIn(kKinds), kindName);

}  // namespace
