// The refined estimate window: the build and its messages, the load into the shared working set,
// the grid's footers, the kind field, the print menu's choice of forms, the Excel report, the
// help window and the window as the forms' context.

#include "KoshtUzFixture.h"
#include "support/TableFiles.h"
#include "support/WorkbookCaptions.h"

#include "app/EntryPoints.h"
#include "estimates/Register.h"
#include "estimates/clR_KoshtUz.h"
#include "estimates/clR_KoshtUzHlp.h"
#include "platform/widgets/DataGrid.h"
#include "platform/workbook/Workbook.h"
#include "xlreport/Comm.h"
#include "xlreport/XlRpt.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>

using namespace uz_test;
using est::uz::Certificates;

namespace {

// What the print menu called, in order.
QStringList g_opened;

// Base of the window's tests. What the print menu opened is kept in a list outside the fixture,
// because the recording openers capture nothing, so each test has to begin with that list empty.
class KoshtUzRegister : public KoshtUzTest {
protected:
    void SetUp() override {
        KoshtUzTest::SetUp();
        g_opened.clear();
    }
    // Runs an operation as its tool button does: what escapes goes to the standard error box.
    void run(TfrmR_KoshtUz& w, void (TfrmR_KoshtUz::*op)()) { ia::guarded([&] { (w.*op)(); }); }
    // Forms that only note their call.
    static void record(TfrmR_KoshtUz& w) {
        // Each opener appends its own name, and the two plan openers add the fund they were given,
        // so "planUz 1" and "planUz 2" tell the two plan entries of the menu apart.
        w.openers.koshtUz = [] { g_opened << "koshtUz"; };
        w.openers.koshtzsfUz = [] { g_opened << "koshtzsfUz"; };
        w.openers.planUz = [](int fund) { g_opened << QStringLiteral("planUz %1").arg(fund); };
        w.openers.ikoshtUz = [] { g_opened << "ikoshtUz"; };
        w.openers.ikoshtzsfUz = [] { g_opened << "ikoshtzsfUz"; };
        w.openers.iplanUz = [](int fund) { g_opened << QStringLiteral("iplanUz %1").arg(fund); };
    }
    // Turns the shared working set into one string per row, in table order, with cells joined by
    // "|". The columns argument must be separated by exactly a comma and a space, since that pair
    // is what the split looks for.
    static QStringList loaded(const QString& columns) {
        QStringList out;
        const MemTable& t = dm->dxMemZvdb_gg;
        for (int r = 0; r < t.rowCount(); ++r) {
            QStringList cells;
            for (const QString& c : columns.split(", ")) {
                const QVariant v = t.value(r, c);
                // A QVariant turns a user type into text only where a converter is registered, so
                // Currency goes through its own toString, which gives "3.00" for 3. An amount that
                // was not set comes out as an empty cell, as in "100.25||2026-01-01".
                cells << (v.userType() == qMetaTypeId<Currency>() ? v.value<Currency>().toString() : v.toString());
            }
            out << cells.join(u'|');
        }
        return out;
    }
    // Builds the expected record of a box. Shown is compared whole, so the caption counts too:
    // "Error" for an Error box and the application title for the other kinds.
    static Shown box(ia::BoxKind kind, const QString& text) {
        const QString caption = kind == ia::BoxKind::Error ? QStringLiteral("Error") : ia::applicationTitle();
        return {kind, caption, text};
    }
};

TEST_F(KoshtUzRegister, BuildReportsCompletionAndNegativesAndTouchesNotTheGrid) {
    makeBase({base(2111, 10, {{"SUTVG", 100}})});
    TfrmR_KoshtUz w;
    // The completion message names the written file with the platform's own separators, so the
    // expected path is converted before it goes into the template.
    const QString formed = TfrmR_KoshtUz::kFormed.arg(QDir::toNativeSeparators(path("UZvdb_26.dbf")));

    run(w, &TfrmR_KoshtUz::acSumAllExecute);
    EXPECT_EQ(ui.shown(), QList<Shown>{box(ia::BoxKind::Message, formed)});
    // The build writes the refined file only; rows reach the working set through acExecExecute.
    EXPECT_EQ(dm->dxMemZvdb_gg.rowCount(), 0);

    ui.clearShown();
    // The certificate takes 101 from a base of 100, leaving -1, the smallest whole step below
    // zero. A negative sum does not stop the build: the warning comes first and the completion
    // message still follows.
    makeChanges(Certificates::Ministry, {change(2111, 10, QDate(2026, 2, 2), {{"SUTVG", -101}})});
    run(w, &TfrmR_KoshtUz::acSumAllExecute);
    EXPECT_EQ(ui.shown(), (QList<Shown>{box(ia::BoxKind::Message,
                                            "Увага! Уточнений кошторис містить рядки з від\"ємними сумами!"),
                                        box(ia::BoxKind::Message, formed)}));
}

TEST_F(KoshtUzRegister, BuildFailuresAreShownWithoutACompletionMessage) {
    TfrmR_KoshtUz w;
    // Index 1 selects the kind whose base is Zkdb_26.dbf, which this test has not created, so the
    // build must stop before it leaves a work table behind.
    w.cxNrglBox->setCurrentIndex(1);
    run(w, &TfrmR_KoshtUz::acSumAllExecute);
    EXPECT_EQ(ui.shown(), QList<Shown>{box(ia::BoxKind::Error,
                                           "Файл річного кошторису та помісячного плану Zkdb_26.dbf відсутній!")});
    EXPECT_FALSE(files::exists(path(est::uz::kWorkTable)));

    // A sum that fails keeps the previous refined table and shows the failure alone.
    ui.clearShown();
    w.cxNrglBox->setCurrentIndex(0);
    makeBase({base(2111, 10, {{"SUTVG", 1}})});
    // A good build comes first so that there is a refined table for the failing one to spoil; its
    // bytes are the reference for the last check.
    run(w, &TfrmR_KoshtUz::acSumAllExecute);
    const QByteArray before = bytes(path("UZvdb_26.dbf"));
    // The base holds 1, so the sum would be 100 000 000 000 000, fifteen digits where the change
    // itself has fourteen. Each addend is accepted alone; it is their sum that the build has to
    // refuse.
    makeChanges(Certificates::MainUnit, {change(2111, 10, QDate(2026, 2, 1), {{"SUTVG", 99999999999999.0}})});
    ui.clearShown();
    run(w, &TfrmR_KoshtUz::acSumAllExecute);
    ASSERT_EQ(ui.shown().size(), 1);
    // The kind differs from the missing base above: that was an Error box with the register's own
    // words, while this failure arrives as an AppError box.
    EXPECT_EQ(ui.shown().front().kind, ia::BoxKind::AppError);
    EXPECT_FALSE(ui.shown().front().text.contains(QStringLiteral("зформовано")));
    EXPECT_EQ(bytes(path("UZvdb_26.dbf")), before);
}

TEST_F(KoshtUzRegister, LoadNumbersTheRowsAndKeepsThemAcrossAKindChange) {
    Row a = base(2111, 10, {{"SUTVG", 100.25}});
    // This row is given first but has the higher KPOL. After the load it is expected second,
    // behind KPOL 123 with KEKV 2120, so rows are ordered by KPOL before KEKV and RecId numbers
    // them in that final order.
    a["KPOL"] = 124;
    makeBase({a, base(2120, 11, {{"SUTVG", 3}, {"SUTV1", 3}})});
    TfrmR_KoshtUz w;
    EXPECT_EQ(w.cxNrgl(), "1 - асигнування");
    EXPECT_EQ(w.cxGrid1->tabText(0), "Уточнений кошторис асигнувань (з урахуванням змін)");
    run(w, &TfrmR_KoshtUz::acSumAllExecute);
    ui.clearShown();

    run(w, &TfrmR_KoshtUz::acExecExecute);
    EXPECT_TRUE(ui.shown().isEmpty());
    EXPECT_EQ(loaded("RecId, KPOL, KEKV, SUTVG, SUTV1, DAGL"),
              (QStringList{"1|123|2120|3.00|3.00|2026-01-01", "2|124|2111|100.25||2026-01-01"}));
    // The load leaves the cursor on the first row, not on the last one appended.
    EXPECT_EQ(dm->dxMemZvdb_gg.currentRow(), 0);

    // Only the caption follows the kind; the rows stay until the next load.
    w.cxNrglBox->setCurrentIndex(2);
    EXPECT_EQ(w.cxGrid1->tabText(0), "Уточнений кошторис повернення кредитів (з урахуванням змін)");
    EXPECT_EQ(dm->dxMemZvdb_gg.rowCount(), 2);
    run(w, &TfrmR_KoshtUz::acExecExecute);
    EXPECT_EQ(ui.shown(), QList<Shown>{box(ia::BoxKind::Error,
                                           "Файл уточненого річного кошторису та помісячного плану UZpdb_26.dbf відсутній!")});
    // A load refused for a missing file must not empty the working set, so the two rows of the
    // first kind are still there.
    EXPECT_EQ(dm->dxMemZvdb_gg.rowCount(), 2);
}

TEST_F(KoshtUzRegister, LoadOfAnEmptyOrBrokenRefinedTableIsReported) {
    TfrmR_KoshtUz w;
    // A well-formed table without rows is not an error: the load answers with a plain message and
    // leaves the working set empty.
    makeTableAt(path("UZvdb_26.dbf"), est::uz::kRefinedTemplate, {});
    run(w, &TfrmR_KoshtUz::acExecExecute);
    EXPECT_EQ(ui.shown(), QList<Shown>{box(ia::BoxKind::Message, "Дані відсутні !")});
    EXPECT_EQ(dm->dxMemZvdb_gg.rowCount(), 0);

    ui.clearShown();
    QFile f(path("UZvdb_26.dbf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("garbage");
    // The file is closed before the load so that the buffered bytes are on disk. Seven bytes are
    // fewer than the 32 of a DBF header's fixed part, so the table cannot even be opened.
    f.close();
    run(w, &TfrmR_KoshtUz::acExecExecute);
    // One refusal, one box: the register's words, then the file and what is wrong with it.
    ASSERT_EQ(ui.shown().size(), 1) << ui.texts().join(" | ").toStdString();
    EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::Message);
    EXPECT_TRUE(ui.shown()[0].text.startsWith("Неможливо загрузити файл \rпомилкова структура\r\n")) << ui.shown()[0].text.toStdString();
    EXPECT_TRUE(ui.shown()[0].text.contains("UZvdb_26.dbf")) << ui.shown()[0].text.toStdString();

    // A table whose header is damaged: the same one box.
    makeTableAt(path("UZvdb_26.dbf"), est::uz::kRefinedTemplate, {});
    // The table has just been written anew, so the header length, raised by one, is the only thing
    // wrong with it. The outcome is asserted because an undamaged table would lead to the
    // empty-table message instead.
    ASSERT_TRUE(tablefile::damageTable(path("UZvdb_26.dbf"), tablefile::Damage::HeaderLengthPlusOne));
    ui.clearShown();
    run(w, &TfrmR_KoshtUz::acExecExecute);
    ASSERT_EQ(ui.shown().size(), 1) << ui.texts().join(" | ").toStdString();
    EXPECT_TRUE(ui.shown()[0].text.startsWith("Неможливо загрузити файл \rпомилкова структура\r\n")) << ui.shown()[0].text.toStdString();
    EXPECT_TRUE(ui.shown()[0].text.contains("UZvdb_26.dbf")) << ui.shown()[0].text.toStdString();
}

TEST_F(KoshtUzRegister, CellsAndFootersFollowTheSumsSetting) {
    struct Case {
        const char* sumK;
        const char* footer;
        const char* cell;  // what a cell of 1 234.50 shows
    } cases[] = {{"коп.", "1 234.50", "1 234.50"}, {"грн.", "1 235", "1 235"}};
    // The SUTVG footer is 1000.25 + 234.25 = 1234.50. Shown in whole units it becomes 1 235, so
    // the half is rounded up and not cut off.
    makeBase({base(2111, 10, {{"SUTVG", 1000.25}, {"SUTVR", 1}}), base(2120, 10, {{"SUTVG", 234.25}})});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sumK);
        // The setting is in place before the window is constructed, and each case gets a window of
        // its own; a change made while a window is open is not covered here.
        settings().SumK = QString::fromUtf8(c.sumK);
        TfrmR_KoshtUz w;
        run(w, &TfrmR_KoshtUz::acSumAllExecute);
        run(w, &TfrmR_KoshtUz::acExecExecute);
        DataGrid* g = w.cxGrid1DBTableView1;
        EXPECT_EQ(g->footerText(g->columnOf("SUTVG")).trimmed(), QString::fromUtf8(c.footer));
        for (const char* footed : {"SUTVSG", "SUTVS", "SUTVD", "SUTVI", "SUTVR"})
            EXPECT_FALSE(g->footerText(g->columnOf(footed)).isEmpty()) << footed;
        // SUTV1 is the counterexample: it is an amount column like the others but carries no
        // footer.
        EXPECT_TRUE(g->footerText(g->columnOf("SUTV1")).isEmpty());
        // Every amount cell, S203 among them, shows what its footer counts.
        for (const char* amount : {"SUTVG", "S203"})
            EXPECT_EQ(g->formatValue(g->columnOf(amount), QVariant::fromValue(Currency::parse("1234.50"))).trimmed(),
                      QString::fromUtf8(c.cell))
                << amount;
    }
}

TEST_F(KoshtUzRegister, PrintMenuChoosesTheFormsByTheScheduleMode) {
    struct Case {
        const char* vrosp;
        QList<QVariantMap> rows;  // the refined table's, empty for none
        QStringList annual, planZf, planSf;
        QString error;
    } cases[] = {
        {"звед.", {}, {"koshtUz", "koshtzsfUz"}, {"planUz 1"}, {"planUz 2"}, {}},
        {"інд.", {base(2111, 10), base(2120, 10)}, {"ikoshtUz", "ikoshtzsfUz"}, {"iplanUz 1"}, {"iplanUz 2"}, {}},
        {"інд.", {base(2111, 10), base(2111, 10, {}, 101, 124)}, {}, {}, {},
         "Уточнений кошторис містить дані по 2 розпорядниках коштів. Звіт формуватися не буде!"},
        // An empty refined table: nothing, and nothing said.
        {"інд.", {}, {}, {}, {}, {}},
        {"інше", {base(2111, 10)}, {}, {}, {}, {}},
    };
    // The refusal depends on how many different KPOL values the table holds, not on its row count:
    // two rows of one KPOL open the forms, while two rows with different KPOL are turned down.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vrosp) + " " + std::to_string(c.rows.size()));
        settings().Vrosp = QString::fromUtf8(c.vrosp);
        // The refined table is written directly, without a build, so that a case can hold whatever
        // rows it needs, or none.
        makeTableAt(path("UZvdb_26.dbf"), est::uz::kRefinedTemplate, c.rows);
        TfrmR_KoshtUz w;
        record(w);
        const QList<Shown> expected =
            c.error.isEmpty() ? QList<Shown>{} : QList<Shown>{box(ia::BoxKind::Error, c.error)};
        // The order matters. The special plan sets FormMode to 2, the annual print must leave that
        // 2 alone, and the general plan then sets 1. Because each case ends on 1, the 2 expected
        // at the start of the next one is a real change.
        const struct {
            void (TfrmR_KoshtUz::*op)();
            QStringList opened;
            int formMode;
        } entries[] = {{&TfrmR_KoshtUz::acPrintPlanZmSfExecute, c.planSf, 2},
                       {&TfrmR_KoshtUz::acPrintKoshtZmFExecute, c.annual, 2},  // the annual print keeps FormMode
                       {&TfrmR_KoshtUz::acPrintPlanZmZfExecute, c.planZf, 1}};
        for (const auto& e : entries) {
            g_opened.clear();
            ui.clearShown();
            run(w, e.op);
            EXPECT_EQ(g_opened, e.opened);
            EXPECT_EQ(ui.shown(), expected);
            // This is checked for the refused, empty and unknown-mode cases as well, so the plan
            // entries set FormMode whether or not a form opens afterwards.
            EXPECT_EQ(settings().FormMode, e.formMode);
        }
    }
}

TEST_F(KoshtUzRegister, PrintsReadTheTableOfTheKindChosenNotTheRowsLoaded) {
    settings().Vrosp = QStringLiteral("інд.");
    makeBase({base(2111, 10, {{"SUTVG", 1}})});
    // The second kind's table holds two KPOL values while the rows loaded below come from a table
    // with one. The refusal can therefore come only from reading the file of the kind now chosen.
    makeTableAt(path("UZkdb_26.dbf"), est::uz::kRefinedTemplate, {base(4111, 10), base(4111, 10, {}, 101, 124)});
    TfrmR_KoshtUz w;
    record(w);
    run(w, &TfrmR_KoshtUz::acSumAllExecute);
    run(w, &TfrmR_KoshtUz::acExecExecute);
    // The kind changes without a new load, so the working set still holds the first kind's single
    // row.
    w.cxNrglBox->setCurrentIndex(1);
    ui.clearShown();
    run(w, &TfrmR_KoshtUz::acPrintKoshtZmFExecute);
    EXPECT_TRUE(g_opened.isEmpty());
    EXPECT_EQ(ui.shown(), QList<Shown>{box(ia::BoxKind::Error,
                                           "Уточнений кошторис містить дані по 2 розпорядниках коштів. Звіт формуватися не буде!")});
    // Of a kind never built, the individual print cannot read its table.
    w.cxNrglBox->setCurrentIndex(2);
    ui.clearShown();
    run(w, &TfrmR_KoshtUz::acPrintKoshtZmFExecute);
    EXPECT_EQ(ui.shown(), QList<Shown>{box(ia::BoxKind::Message, TfrmR_KoshtUz::kPrintFailed)});
    EXPECT_TRUE(g_opened.isEmpty());
}

TEST_F(KoshtUzRegister, WindowIsTheFormsContextWhileOpenAndClosesTheWorkingSet) {
    registerEstimates();
    ASSERT_TRUE(entryPoints().ShowR_KoshtUz);
    makeBase({base(2111, 10, {{"SUTVG", 1}})});
    bool seen = false;
    // The handler is set before the window is shown, because the modal call returns only after the
    // window has closed. The checks inside count only if it ran, which is what the flag proves.
    ui.onModal("frmR_KoshtUz", [&](QDialog* d) {
        auto* w = qobject_cast<TfrmR_KoshtUz*>(d);
        // The window is cast to its context base so that both sides of the comparison have the
        // same pointer type.
        EXPECT_EQ(est::koshtUzRegister(), static_cast<est::KoshtUzContext*>(w));
        EXPECT_EQ(w->windowTitle(), "Уточнений кошторис (з урахуванням змін)");
        EXPECT_EQ(w->cxNrglBox->count(), 3);
        EXPECT_EQ(w->cxNrglBox->itemText(2), "3 - повернення кредитів ");
        EXPECT_FALSE(w->cxNrglBox->isEditable());
        w->cxNrglBox->setCurrentIndex(1);
        EXPECT_EQ(est::koshtUzRegister()->cxNrgl(), "2 - надання кредитів");
        // Back to the first kind, the only one with a base table here, before the build and the
        // load.
        w->cxNrglBox->setCurrentIndex(0);
        w->acSumAllExecute();
        w->acExecExecute();
        EXPECT_EQ(dm->dxMemZvdb_gg.rowCount(), 1);
        seen = true;
        return int(QDialog::Rejected);
    });
    entryPoints().ShowR_KoshtUz();
    EXPECT_TRUE(seen);
    // Once the window closes, the forms have no context and the shared working set is empty again,
    // though one row was loaded inside.
    EXPECT_EQ(est::koshtUzRegister(), nullptr);
    EXPECT_EQ(dm->dxMemZvdb_gg.rowCount(), 0);
}

TEST_F(KoshtUzRegister, HelpWindowShowsAFixedTextWithOneCloseButton) {
    bool seen = false;
    ui.onModal("frmR_KoshtUzHlp", [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "frmR_KoshtUzHlp");
        const auto buttons = d->findChildren<QPushButton*>();
        EXPECT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons.value(0)->text(), "Закрити");
        auto* text = d->findChild<QTextEdit*>();
        EXPECT_TRUE(text->isReadOnly());
        EXPECT_TRUE(text->toPlainText().contains("Уточнений кошторис (з урахуванням змін)"));
        EXPECT_TRUE(text->toPlainText().contains("Uzvdb_gg.dbf"));
        seen = true;
        return int(QDialog::Rejected);
    });
    TfrmR_KoshtUz w;
    // The help is opened through its action, not by calling a method, so the link between the
    // action and the window is tested as well.
    w.acHelp->trigger();
    EXPECT_TRUE(seen);
}

// Adds the real report template and a reports folder inside the test's own directory, so exported
// books do not land among real reports.
class KoshtUzExcel : public KoshtUzRegister {
protected:
    void SetUp() override {
        KoshtUzRegister::SetUp();
        // The template packed by the build lies beside the program.
        setProgramFolder(QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../../src")).absolutePath());
        SetReportsFolder(dir.filePath(QStringLiteral("Звіти")));
    }
    void TearDown() override {
        // Both folders are set through free functions and would outlast the test, so they are
        // reset before the base fixture is torn down.
        SetReportsFolder(QString());
        setProgramFolder(QString());
        KoshtUzRegister::TearDown();
    }
};

TEST_F(KoshtUzExcel, WritesTheLoadedRowsOnOneSheet) {
    ASSERT_TRUE(QFile::exists(programFolder() + QStringLiteral("/Uzvdb.xltx")));
    makeBase({base(2111, 10, {{"SUTVG", 100.25}, {"S203", 2}}), base(2120, 11, {{"SUTVR", 4}})});
    // The certificate adds 1 to 100.25, so the 101.25 expected in the sheet shows that the report
    // carries refined sums and not the base ones.
    makeChanges(Certificates::Ministry, {change(2111, 10, QDate(2026, 2, 3), {{"SUTVG", 1}})});
    TfrmR_KoshtUz w;
    run(w, &TfrmR_KoshtUz::acSumAllExecute);
    run(w, &TfrmR_KoshtUz::acExecExecute);
    ui.clearShown();

    run(w, &TfrmR_KoshtUz::Excel_Export_1Execute);

    EXPECT_TRUE(ui.shown().isEmpty()) << (ui.shown().isEmpty() ? "" : ui.shown().first().text.toStdString());
    ASSERT_EQ(ui.openedWithShell(), QStringList{dir.filePath(QStringLiteral("Звіти/Uzvdb1.xlsx"))});
    auto book = wb::Workbook::open(ui.openedWithShell().first());
    ASSERT_EQ(book->sheetCount(), 1);
    // Sheets are counted from 0, rows and columns from 1. Row 1 is the title and the loaded rows
    // start at row 3.
    EXPECT_EQ(book->cellText(0, 1, 1), "Уточнений кошторис (з урахуванням змін) станом на " + DateInWords(today()));
    // № з/п, budget, SRK, KVK, KPOL, UZL, VZL, KPK, KFK, KEKV, SK, the 25 amounts, DAGL.
    EXPECT_EQ(book->cellValue(0, 3, 1), QVariant(1.0));
    EXPECT_EQ(book->cellText(0, 3, 2), "9900000000");
    EXPECT_EQ(book->cellValue(0, 3, 10), QVariant(2111.0));
    // The programme and functional codes as texts at their book's width, not as numbers; the
    // functional code the row has none of (0) empty.
    EXPECT_EQ(book->cellValue(0, 3, 8), QVariant(QStringLiteral("1011010")));
    EXPECT_EQ(book->cellValue(0, 3, 9), QVariant());
    EXPECT_EQ(book->cellValue(0, 3, 12), QVariant(101.25));
    // The amounts start in column 12, so S203 in column 22 is the eleventh of them. With 25
    // amounts they end in column 36, which puts DAGL in 37.
    EXPECT_EQ(book->cellValue(0, 3, 22), QVariant(2.0));
    EXPECT_EQ(book->cellValue(0, 4, 1), QVariant(2.0));
    EXPECT_EQ(book->cellValue(0, 4, 24), QVariant(4.0));
    EXPECT_FALSE(book->cellText(0, 3, 37).isEmpty());
    EXPECT_EQ(book->cellText(0, 6, 1), "Разом");
    // Column 12 is L. The total is a live formula whose range runs from the first data row to row
    // 5, the row just above the total.
    EXPECT_EQ(book->cellFormula(0, 6, 12), "SUM(L3:L5)");
}

TEST_F(KoshtUzExcel, EveryAmountCaptionHeadsItsOwnField) {
    // Each amount field gets a value of its own, so a caption standing over a neighbour's column
    // cannot match by chance.
    const QVariantMap amounts = wbcaption::distinctAmounts();
    makeBase({base(2111, 10, amounts)});
    // No changes are entered, so the refined amounts stay equal to the base ones and the same map
    // serves as the expected values.
    makeChanges(Certificates::Ministry, {});
    TfrmR_KoshtUz w;
    run(w, &TfrmR_KoshtUz::acSumAllExecute);
    run(w, &TfrmR_KoshtUz::acExecExecute);
    ui.clearShown();

    run(w, &TfrmR_KoshtUz::Excel_Export_1Execute);

    ASSERT_EQ(ui.openedWithShell().size(), 1);
    auto book = wb::Workbook::open(ui.openedWithShell().first());
    ASSERT_TRUE(book);
    wbcaption::expectCaptionsOverTheirFields(*book, 0, 2, 3, amounts);
}

TEST_F(KoshtUzExcel, AReportThatCannotBeWrittenIsShown) {
    // An ordinary file takes the place of a parent folder. A directory cannot be created beneath a
    // file, so writing the report has to fail.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SetReportsFolder(dir.filePath(QStringLiteral("file/Звіти")));
    TfrmR_KoshtUz w;
    ui.answerButton(0);  // the warning manager's box: go on
    run(w, &TfrmR_KoshtUz::Excel_Export_1Execute);
    EXPECT_TRUE(ui.openedWithShell().isEmpty());
    // Asserted, not merely expected, because the next line takes the last box and the list must
    // not be empty.
    ASSERT_FALSE(ui.shown().isEmpty());
    EXPECT_TRUE(ui.shown().back().text.contains(QStringLiteral("звіт не записано"))) << ui.shown().back().text.toStdString();

    // A missing template is shown too.
    ui.clearShown();
    setProgramFolder(dir.filePath(QStringLiteral("nowhere")));
    run(w, &TfrmR_KoshtUz::Excel_Export_1Execute);
    ASSERT_FALSE(ui.shown().isEmpty());
    EXPECT_TRUE(ui.shown().front().text.contains(QStringLiteral("Uzvdb.xltx"))) << ui.shown().front().text.toStdString();
}

}  // namespace

// The window, its build and the real forms together: the consolidated estimate of a built refined
// table previews with the window as the forms' context (its special-fund breakdown has nothing to
// show), and the individual plan of the other fund says it has nothing to print.
TEST_F(KoshtUzRegister, BuiltTableReachesTheRealForms) {
    fill("Uzl.dbf", {{6, 5, 0, QString(), QString(), QString(), QStringLiteral("УДКСУ району")}});
    makeBase({base(2111, 10, {{"SUTVG", 100}}), base(2111, 11, {{"SUTVR", 100}, {"SUTV1", 100}})});
    TfrmR_KoshtUz w;
    run(w, &TfrmR_KoshtUz::acSumAllExecute);
    ui.clearShown();
    // The openers are not replaced here, so the annual print runs both of its real forms: one
    // gives the single preview, the other the single message.
    run(w, &TfrmR_KoshtUz::acPrintKoshtZmFExecute);
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Інформація відсутня !")});
    ASSERT_EQ(ui.previews().size(), 1);

    settings().Vrosp = QStringLiteral("інд.");
    // Previews are compared with the count taken just before, since the one from the annual print
    // is already in the list.
    const int before = int(ui.previews().size());
    run(w, &TfrmR_KoshtUz::acPrintPlanZmZfExecute);
    EXPECT_EQ(int(ui.previews().size()), before + 1) << ui.texts().join('\n').toStdString();
    ui.clearShown();
    run(w, &TfrmR_KoshtUz::acPrintPlanZmSfExecute);
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Інформація відсутня !")});
}
