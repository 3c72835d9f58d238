// A file of each kind written by the export to the medium is what the viewer shows, deletes from
// and prints: the two windows agree on the exchange layouts end to end.

#include "exchange/ExportFixture.h"

#include "exchange/clImR_Docum.h"
#include "platform/widgets/DataGrid.h"

#include <QAction>
#include <QToolButton>

using namespace exptest;

namespace {

class RoundTrip : public ExportTest {};

TEST_F(RoundTrip, TheViewerShowsDeletesFromAndPrintsWhatTheExportWrote) {
    fill("URZB.dbf", {commitment(1, {{"NDOC", "Д-1"}}), commitment(2, {{"NDOC", "Д-2"}})});
    fill("FINZB.dbf", {commitment(3, {{"NDOCF", "Ф-3"}, {"MFOK", 300001}, {"NLSK", "26001000000001"}}),
                       commitment(4, {{"NDOCF", "Ф-4"}, {"MFOK", 300001}, {"NLSK", "26001000000001"}})});
    fill("QV.dbf", {order(1, {{"NAZ", "Оплата за зв'язок"}, {"MFOP", 820172}, {"MFO", 300001}}),
                    order(2, {{"MFOP", 820172}, {"MFO", 300001}})});

    TfrmExpR_Docum& exporter = loaded();
    const xexp::Page exportPages[] = {xexp::Page::Legal, xexp::Page::Financial, xexp::Page::Orders};
    const imr::Page viewPages[] = {imr::Page::Legal, imr::Page::Financial, imr::Page::Orders};
    QStringList written;
    for (xexp::Page page : exportPages) {
        onPage(exporter, page);
        exporter.acEnableAllExecute();
        const QString name = xexp::offeredName(page, 123, kDay);
        ui.giveFileName(medium + "/" + name);
        exporter.acSaveFplatExecute();
        written << onMedium(name);
        ASSERT_TRUE(QFileInfo::exists(written.last())) << ui.texts().join('\n').toStdString();
    }

    TfrmImR_Docum viewer;
    viewer.FormShow();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(written[i].toStdString());
        const imr::Page page = viewPages[i];
        viewer.setActivePage(page);
        viewer.PageControl1Change();
        ui.clearShown();
        ui.giveFileName(written[i]);
        viewer.Action1Execute();
        EXPECT_TRUE(ui.shown().isEmpty()) << ui.texts().join('\n').toStdString();
        DataGrid* g = viewer.grid(page);
        ASSERT_EQ(g->shownRowCount(), 2);
        const int s = g->columnOf("S");
        EXPECT_EQ(g->footerText(s), g->formatValue(s, money(i == 0 ? 30000 : i == 1 ? 70000 : 30010)));

        // Its register print, and on the order page the bank form too.
        const size_t before = ui.previews().size();
        if (page == imr::Page::Orders) {
            viewer.acPrintRee->trigger();
            viewer.acPrintPd->trigger();
        } else {
            viewer.tbPrint->click();
        }
        EXPECT_TRUE(ui.shown().isEmpty()) << ui.texts().join('\n').toStdString();
        EXPECT_EQ(ui.previews().size(), before + (page == imr::Page::Orders ? 2 : 1));

        // The delete takes the chosen row out of the file on the medium, and only that row.
        ui.answer(true);
        viewer.acDeleteExecute();
        sql::Connection c(QFileInfo(written[i]).path(), sql::Connection::ReadOnly);
        sql::Query q(c, QStringLiteral("SELECT COUNT(*) FROM %1").arg(sql::Connection::fileTableName(QFileInfo(written[i]).fileName())));
        q.exec();
        EXPECT_EQ(q.value(0, 0).toInt(), 1);
    }
}

}  // namespace
