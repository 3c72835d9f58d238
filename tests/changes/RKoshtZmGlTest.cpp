// The register of changes by the main spending unit's certificates: its opening from the main
// window and the tables it makes, its kinds, its own certificate filter, the single grid with every
// button and its texts, amounts shown as stored, the delete with its question, the exchange files
// under its own names, bad files refused whole, the two registers never touching each other's
// files, and its changes reaching the refined estimate beside the Ministry's.

#include "KoshtZmfFixture.h"

#include "app/EntryPoints.h"
#include "changes/Register.h"
#include "changes/clKoshtZmf.h"
#include "changes/clNDov.h"
#include "changes/clPlanZmf.h"
#include "changes/clR_KoshtZmGl.h"
#include "estimates/clR_KoshtUz.h"
#include "platform/files/FileOps.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/clBookFrame.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <functional>

using namespace chg_test;

namespace {

// Compared exactly, with its inner \r. The import puts another \r and the particular reason after
// it.
const QString kFailed = QStringLiteral("Неможливо загрузити файл\r помилкова структура або невірні дані!");

// A file that cannot be opened gives empty bytes, the same as an empty file, so two missing files
// compare equal. Where existence matters, check it separately.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Adds to ZmfTest a folder that plays the exchange medium and helpers that list or snapshot the
// data folder, so a test can compare the files before and after a command.
class RKoshtZmGl : public ZmfTest {
protected:
    void SetUp() override {
        // gtest calls just this override, so the base set-up has to be called by hand; it comes
        // first because the lines below build on the fixture.
        ZmfTest::SetUp();
        registerChanges();
        medium = dir.filePath(QStringLiteral("medium"));
        QDir().mkpath(medium);
        // Moves the home folder into the test's own directory, so that whatever a command keeps
        // under home does not reach the real one.
        qputenv("HOME", dir.path().toLocal8Bit());
    }

    // The files of the data folder and its TEMP whose names (TEMP/ included) match, with their bytes.
    QMap<QString, QByteArray> filesMatching(const QRegularExpression& names) const {
        QMap<QString, QByteArray> out;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // The path relative to the data folder keeps a copy in TEMP apart from the file of the
            // same name above it, and lets the patterns be anchored at the start.
            const QString name = QDir(folder).relativeFilePath(file);
            // The NDI folder is left out whatever the pattern. The result maps names to bytes, so
            // comparing two snapshots finds a file made, removed or altered.
            if (!name.startsWith(QLatin1String("NDI/")) && names.match(name).hasMatch())
                out.insert(name, bytesOf(file));
        }
        return out;
    }
    // Top folder only, sorted by name. Tests take the list before a command and remove those names
    // from the list after it, which leaves what the command made.
    QStringList dataFiles() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    // The codes now held by the shared in-memory book, in row order. The register narrows this
    // book to the codes of the chosen kind, so the list tells which subset is in force.
    QStringList codesOfTheBook() const {
        QStringList codes;
        for (int r = 0; r < dm->dxMemR_ZPK.rowCount(); ++r)
            codes << dm->dxMemR_ZPK.value(r, QStringLiteral("KEKV")).toString();
        return codes;
    }

    // Stands for the exchange medium: exports are sent here, and the files to import are prepared
    // here.
    QString medium;
};

// --- opening, kinds, filter --------------------------------------------------------------------

TEST_F(RKoshtZmGl, OpensFromTheMainWindowMakingOnlyItsKindOneTables) {
    // The year of the working date gives the table names their ending: 2024 makes Zmglv_24.dbf.
    setToday(QDate(2024, 2, 10));
    ASSERT_TRUE(entryPoints().ShowR_KoshtZmGl);
    const struct {
        const char* vrosp;
        // Files that opening alone should create. The individual setting adds Zmnvg_24.dbf to the
        // table of kind 1.
        QStringList made;
    } cases[] = {{"звед.", {"Zmglv_24.dbf"}}, {"інд.", {"Zmglv_24.dbf", "Zmnvg_24.dbf"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vrosp);
        // Both tables go before each case, since a table left by the first case would not count as
        // made in the second.
        for (const QString& t : QStringList{"Zmglv_24.dbf", "Zmnvg_24.dbf"})
            QFile::remove(path(t));
        settings().Vrosp = QString::fromUtf8(c.vrosp);
        const QStringList before = dataFiles();
        // The window is checked inside the modal handler, which simply would not run if the window
        // did not open; this flag turns that into a failure.
        bool seen = false;
        ui.onModal(QStringLiteral("frmR_KoshtZmGl"), [&](QDialog* d) {
            auto* w = qobject_cast<TfrmR_KoshtZmGl*>(d);
            EXPECT_NE(w, nullptr);
            EXPECT_EQ(w->windowTitle(),
                      "Зміни кошторису та плану асигнувань видатків, надання і повернення кредитів за довідками ГРК");
            EXPECT_EQ(w->cxNrgl->currentText(), "1 - асигнування");
            EXPECT_EQ(w->cxNom->count(), 1);
            EXPECT_EQ(w->cxNom->currentText(), "ВСІ довідки");
            // Opening makes the table but loads nothing; rows come with the load command.
            EXPECT_EQ(dm->dxMemZminv_gg.rowCount(), 0);
            // A single grid: no tabs, its caption above it.
            EXPECT_EQ(w->cxGrid1->count(), 1);
            EXPECT_TRUE(w->cxGrid1->tabBarAutoHide());
            EXPECT_EQ(w->lbCaption->text(), "Зміни кошторису та плану асигнувань за довідками ГРК");
            EXPECT_TRUE(w->lbCaption->isVisibleTo(w));
            // While the window is open it is registered as the writer for mode 11, the main unit's
            // add mode. After it closes the same call must give null.
            EXPECT_EQ(chg::changesWriter(11), w);
            seen = true;
            return int(QDialog::Rejected);
        });
        entryPoints().ShowR_KoshtZmGl();
        EXPECT_TRUE(seen);
        QStringList made = dataFiles();
        for (const QString& f : before)
            made.removeOne(f);
        EXPECT_EQ(made, c.made);
        // The new table is a byte for byte copy of the template Zmin.Dbf; the individual table
        // below is checked against Zzminf.Dbf in the same way.
        EXPECT_EQ(bytesOf(path("Zmglv_24.dbf")), bytesOf(path("Zmin.Dbf")));
        if (c.made.size() > 1) {
            EXPECT_EQ(bytesOf(path("Zmnvg_24.dbf")), bytesOf(path("Zzminf.Dbf")));
        }
        // Closed, the window gives the writer's place up and the whole book back.
        EXPECT_EQ(chg::changesWriter(11), nullptr);
        EXPECT_EQ(codesOfTheBook().size(), 7);
        EXPECT_TRUE(ui.shown().isEmpty());
    }
}

TEST_F(RKoshtZmGl, EachKindMakesItsTableCaptionAndCodesAndEmptiesTheGrid) {
    // One stored row of kind 1, so that the first load puts something into the grid for the change
    // of kind to empty.
    changes({change(5, "1", 2111, 10, 1)}, QStringLiteral("Zmglv_26.dbf"));
    const struct {
        // Position in the list of kinds, counted from 0: index 1 is kind 2 and makes Zmglk_26.dbf.
        int index;
        const char *table, *caption;
        QStringList codes;
    } cases[] = {
        {1, "Zmglk_26.dbf", "Зміни кошторису та плану надання кредитів за довідками ГРК", {"4110", "4111"}},
        {2, "Zmglp_26.dbf", "Зміни кошторису та плану повернення кредитів за довідками ГРК", {"4120", "4121"}},
        // Back to kind 1: the credit codes stay until an add or edit takes its own subset.
        {0, "Zmglv_26.dbf", "Зміни кошторису та плану асигнувань за довідками ГРК", {"4120", "4121"}},
    };
    // One window serves the whole sequence. The last case expects the codes left by the case
    // before it, so a new window per case or another order would break it.
    TfrmR_KoshtZmGl w;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // Loads the kind chosen so far before switching. On the first pass this brings in the row
        // of Zmglv_26.dbf, so the zero row count below shows that the switch emptied the grid.
        w.acExecExecute();
        w.cxNrgl->setCurrentIndex(c.index);
        EXPECT_TRUE(files::exists(path(c.table)));
        EXPECT_EQ(w.lbCaption->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(codesOfTheBook(), c.codes);
        EXPECT_EQ(dm->dxMemZminv_gg.rowCount(), 0);
    }
    // Walking through the kinds must not create the Ministry's tables, nor the individual table of
    // this register.
    for (const char* t : {"Zminv_26.dbf", "Zmink_26.dbf", "Dvdrv_26.dbf", "Dvdmk_26.dbf", "DvdTmp.Dbf", "Zmnvg_26.dbf"})
        EXPECT_FALSE(files::exists(path(t))) << t;
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(RKoshtZmGl, EachRegistersFilterHoldsOnlyTheNumbersOfItsOwnTables) {
    changes({change(5, "M1", 2111, 10, 1)});
    // The Ministry's register also takes numbers from its annual certificates, so D1 must appear
    // in its filter beside M1.
    annual({certificate("D1", 2111, 10, 1)});
    // G1 occurs twice and must be offered once; the row of unit 8 has no number and must not be
    // offered at all.
    changes({change(5, "G1", 2111, 10, 1), change(6, "G1", 2111, 10, 2), change(7, "G2", 2111, 10, 3),
             change(8, "", 2111, 10, 4)},
            QStringLiteral("Zmglv_26.dbf"));
    const struct {
        const chg::RegisterProfile* profile;
        QStringList filter;
    } cases[] = {{&chg::mainUnitProfile(), {"ВСІ довідки", "G1", "G2"}},
                 {&chg::ministryProfile(), {"ВСІ довідки", "D1", "M1"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile->objectName.toStdString());
        TfrmR_KoshtZm w(*c.profile);
        QStringList filter;
        for (int i = 0; i < w.cxNom->count(); ++i)
            if (!w.cxNom->itemText(i).isEmpty())
                filter << w.cxNom->itemText(i);
        QStringList expected = c.filter;
        // Both lists are sorted, so the test checks which numbers are offered and not their order.
        filter.sort();
        expected.sort();
        EXPECT_EQ(filter, expected);
    }
    // The load takes the pattern: all numbered rows, or the one number typed.
    TfrmR_KoshtZmGl w;
    w.acExecExecute();
    // With the filter left on all certificates the load takes three of the four rows, numbered
    // from 1; the row without a number stays out.
    EXPECT_EQ(working(dm->dxMemZminv_gg, "RecId, KPOL, NOM"), (QStringList{"1|5|G1", "2|6|G1", "3|7|G2"}));
    // The spaces around the typed number must not spoil the match: the row of G2 is still found.
    w.cxNom->setEditText(QStringLiteral(" G2 "));
    w.acExecExecute();
    EXPECT_EQ(working(dm->dxMemZminv_gg, "KPOL"), QStringList{"7"});
    EXPECT_EQ(ui.windowCalls().value(0).text, "Завантажуються зміни кошторису та поміс. плану за довідками ГРК...");
}

// --- the window -------------------------------------------------------------------------------

TEST_F(RKoshtZmGl, EveryButtonIsShownWithItsHintAndThePrintMenuNamesTheMainUnit) {
    TfrmR_KoshtZmGl w;
    EXPECT_EQ(w.lbChoose->text(), "Виберіть вид розпису !");
    EXPECT_EQ(w.cxGrid1->statusTip(), "Перегляд змін річного розпису та помісячного плану асигнувань за довідками ГРК");
    const QList<std::pair<QString, QString>> expected{
        {"acExec", "Завантажити"},
        {"tbInsertEntry",
         "Додати запис до довідки про зміни річного розпису асигнувань/помісячного розпису асигнувань"},
        {"acUpdate", "Перегляд та зміна значень полів змін річного кошторису або помісячного плану "},
        {"acDelete", "Вилучити"},
        {"acImport", "Дозапис інформації з магнітного носія в БД змін кошторису та помісячного плану за довідками ГРК"},
        {"acExport", "Записати дані змін кошторису та помісячного плану в файл Dbf"},
        {"acIndividual", "Формування індивідуальних змін кошторису та помісячного плану із зведених"},
        {"tbPrintEntry", "Друк змін зведеного річного кошторису та помісячного плану"},
        {"Excel_Export", "Записати документи в таблицю Excel"},
        {"acHelp", ""},
        {"acExit", "Вихід"},
    };
    // Collected in toolbar order and compared as one list, so a button moved, added or dropped
    // fails as surely as a changed hint.
    QList<std::pair<QString, QString>> bar;
    for (QAction* a : w.ToolBar1->actions()) {
        EXPECT_TRUE(a->isVisible()) << a->objectName().toStdString();
        QString hint = a->statusTip();
        // The Add and Print entries stand for tool buttons, so their hints are read elsewhere: for
        // Add from the button's default action, for Print from the button itself.
        if (a->objectName() == u"tbInsertEntry")
            hint = w.tbInsert->defaultAction()->statusTip();
        else if (a->objectName() == u"tbPrintEntry")
            hint = w.tbPrint->statusTip();
        bar << std::pair{a->objectName(), hint};
    }
    EXPECT_EQ(bar, expected);
    EXPECT_EQ(w.acHelp->text(), "Допомога");
    // The Add button offers the two change entries.
    ASSERT_EQ(w.tbInsert->menu(), w.pmInsert);
    EXPECT_EQ(w.pmInsert->actions(), (QList<QAction*>{w.acInsertKosht, w.acInsertPlan}));
    EXPECT_EQ(w.acInsertKosht->text(), "зміни річного кошторису");
    EXPECT_EQ(w.acInsertPlan->text(), "зміни помісячного плану");

    const QStringList items{"Зміни річного кошторису|Друк змін річного кошторису за довідками головного розпорядника",
                            "Зміни помісячного плану|Друк змін помісячного плану загального та спеціального фондів за "
                            "довідками головного розпорядника",
                            "Довідка про зміни кошторису|Друк довідки про зміни індивідуального кошторису",
                            "Довідка про зміни плану асигнувань ЗФ|Друк довідки про зміни індивідуального плану "
                            "асигнувань загального фонду бюджету"};
    const struct {
        const char* vrosp;
        // How many items show, counted from the top of the list above: the two registers of
        // changes in the consolidated setting, the two individual certificates as well in the
        // other.
        int shown;
    } menus[] = {{"звед.", 2}, {"інд.", 4}};
    for (const auto& m : menus) {
        settings().Vrosp = QString::fromUtf8(m.vrosp);
        // The items are shown or hidden when the menu is about to open. The test calls that step
        // itself, so the new setting takes effect without showing the menu.
        w.printMenuAboutToShow();
        QStringList shown;
        for (QAction* a : w.pmPrint->actions())
            if (a->isVisible())
                shown << a->text() + u'|' + a->statusTip();
        EXPECT_EQ(shown, items.mid(0, m.shown)) << m.vrosp;
    }
    // Help opens this register's own help window.
    bool help = false;
    ui.onModal(QStringLiteral("frmR_KoshtZmGHlp"), [&](QDialog*) {
        help = true;
        return int(QDialog::Rejected);
    });
    w.acHelp->trigger();
    EXPECT_TRUE(help);
    // The Ministry's print menu keeps its own hints.
    TfrmR_KoshtZm twin;
    EXPECT_EQ(twin.acPrintKoshtZm->statusTip(), "Друк змін  річного кошторису за довідками Мінфіну");
    // isVisible would be false for any child of a window that was never shown; isVisibleTo asks
    // whether the label would appear along with its window.
    EXPECT_FALSE(twin.lbCaption->isVisibleTo(&twin));
}

TEST_F(RKoshtZmGl, AmountCellsFollowTheSumsSettingAsTheFootersDo) {
    // The same three rows go into both registers' tables, so the cases differ by the profile and
    // the setting alone.
    changes({change(5, "1", 2111, 10, 1000.25), change(6, "1", 2111, 10, 500), change(7, "1", 2111, 10, -3.5)});
    changes({change(5, "1", 2111, 10, 1000.25), change(6, "1", 2111, 10, 500), change(7, "1", 2111, 10, -3.5)},
            QStringLiteral("Zmglv_26.dbf"));
    const struct {
        const chg::RegisterProfile* profile;
        const char* sumK;
        QStringList cells;
        const char* footer;
    } cases[] = {
        {&chg::mainUnitProfile(), "коп.", {"1 000.25", "500.00", "-3.50"}, "1 496.75"},
        {&chg::mainUnitProfile(), "грн.", {"1 000", "500", "-4"}, "1 497"},
        {&chg::ministryProfile(), "коп.", {"1 000.25", "500.00", "-3.50"}, "1 496.75"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile->objectName.toStdString() + ' ' + c.sumK);
        settings().SumK = QString::fromUtf8(c.sumK);
        TfrmR_KoshtZm w(*c.profile);
        w.acExecExecute();
        // Looked up by field name, so the check does not depend on the order of the grid's
        // columns.
        const int sutvg = w.gridChanges->columnOf(QStringLiteral("SUTVG"));
        QStringList cells;
        for (int r = 0; r < w.gridChanges->shownRowCount(); ++r)
            cells << w.gridChanges->cellText(r, sutvg);
        EXPECT_EQ(cells, c.cells);
        EXPECT_EQ(w.gridChanges->footerText(sutvg), QString::fromUtf8(c.footer));
    }
}

// --- delete -------------------------------------------------------------------------------------

TEST_F(RKoshtZmGl, DeleteAsksTheDoubledQuestionAndRemovesOnlyTheRecordShown) {
    const QString question =
        QStringLiteral("Ви бажаєте вилучити запис\r\n з бази з бази змін кошторису та плану асигнувань за довідками ГРК ?");
    // The second budget setting is tried with a row that has KFK filled and KPK at 0, so finding
    // the record to delete must work with either code.
    Row functional = change(5, "1", 2111, 10, 2);
    functional["KPK"] = 0;
    functional["KFK"] = 70101;
    const struct {
        const char* vidB;
        Row twin;  // two stored records of one key: the second is the one shown and deleted
    } cases[] = {{"ДБ", change(5, "1", 2111, 10, 2)}, {"ТКВМБ", functional}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vidB);
        settings().VidB = QString::fromUtf8(c.vidB);
        Row first = c.twin;
        // The twins differ in this amount alone, 1 against 2, so the rows left in the table tell
        // which of them was deleted.
        first["SUTVG"] = 1;
        changes({first, c.twin, change(6, "1", 2111, 10, 3)}, QStringLiteral("Zmglv_26.dbf"));
        TfrmR_KoshtZmGl w;
        w.acExecExecute();
        // Rows count from 0, so this is the second twin. A delete that took the first record with
        // a matching key would remove the wrong one.
        dm->dxMemZminv_gg.setCurrentRow(1);
        const QByteArray before = bytesOf(path("Zmglv_26.dbf"));
        // First the answer is no: the question must be asked, and neither the table's bytes nor
        // the loaded rows may change.
        ui.answer(false);
        w.acDeleteExecute();
        const QList<Shown> asked{Shown{ia::BoxKind::Warning, QStringLiteral("Warning"), question}};
        EXPECT_EQ(ui.shown(), asked);
        EXPECT_EQ(bytesOf(path("Zmglv_26.dbf")), before);
        EXPECT_EQ(working(dm->dxMemZminv_gg, "KVK"), (QStringList{"220", "220", "220"}));

        ui.clearShown();
        ui.answer(true);
        w.acDeleteExecute();
        EXPECT_EQ(ui.texts(), QStringList{question});
        // The record with amount 2 is gone, while its twin with amount 1 and the row of unit 6
        // remain.
        EXPECT_EQ(stored("Zmglv_26.dbf", "KPOL, SUTVG"), (QStringList{"5|1", "6|3"}));
        // The row stays listed as deleted; a second delete asks nothing.
        EXPECT_EQ(working(dm->dxMemZminv_gg, "KVK"), (QStringList{"220", "0", "220"}));
        ui.clearShown();
        w.acDeleteExecute();
        EXPECT_TRUE(ui.shown().isEmpty());
        // The scripted answers must all be used up. None was queued for the second delete, since
        // it should not ask.
        EXPECT_TRUE(ui.scriptDone());
    }
}

// --- exchange files -------------------------------------------------------------------------------

TEST_F(RKoshtZmGl, ExportWritesItsWorkingFileAndOffersItsTableName) {
    setToday(QDate(2024, 6, 3));
    changes({change(5, "1", 2111, 10, 1), change(6, "2", 2111, 10, 2)}, QStringLiteral("Zmglv_24.dbf"));
    const QString target = medium + QStringLiteral("/Zmglv_24.dbf");
    const struct {
        const char* name;
        // The cases stop the export at successive steps: without a load, without a marked
        // certificate, and finally not at all. texts and made hold what each should say and
        // create.
        bool load;
        QStringList marked;
        QStringList texts;
        QStringList made;
    } cases[] = {
        {"nothing loaded", false, {}, {"Потрібно завантажити зміни кошторису та помісячного плану за довідками ГРК !"}, {}},
        {"nothing marked", true, {}, {"Відсутні відмічені довідки для запису на магнітний носій !"}, {}},
        {"one certificate", true, {"2"},
         {"Файл змін річного кошторису та помісячного плану за довідками ГРК " + target + " зформовано!"},
         {"fZmgv_24.dbf"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmR_KoshtZmGl w;
        if (c.load)
            w.acExecExecute();
        // Listed after the window has opened and loaded, so that files made by those steps are not
        // put down to the export.
        const QStringList before = dataFiles();
        ui.clearShown();
        if (c.load)
            mark(c.marked);
        // A file name is queued just for the case that gets as far as asking for one; scriptDone
        // below fails if it was not taken.
        if (!c.made.isEmpty())
            ui.giveFileName(target);
        w.acExport->trigger();
        EXPECT_EQ(ui.texts(), c.texts);
        QStringList made = dataFiles();
        for (const QString& f : before)
            made.removeOne(f);
        EXPECT_EQ(made, c.made);
        EXPECT_TRUE(ui.scriptDone());
    }
    ASSERT_EQ(ui.fileAsks().size(), 1);
    EXPECT_EQ(ui.fileAsks().front().suggestedName, "Zmglv_24.dbf");
    // The file on the medium is an exact copy of the working file in the data folder, and that
    // holds only the marked certificate 2.
    EXPECT_EQ(bytesOf(target), bytesOf(path("fZmgv_24.dbf")));
    EXPECT_EQ(stored("fZmgv_24.dbf", "KPOL, NOM"), QStringList{"6|2"});
}

TEST_F(RKoshtZmGl, ImportReadsTheFileWhereItLiesAndMakesOnlyItsBackupAndScratch) {
    setToday(QDate(2024, 6, 3));
    changes({change(5, "1", 2111, 10, 1)}, QStringLiteral("Zmglv_24.dbf"));
    const QByteArray table = bytesOf(path("Zmglv_24.dbf"));
    const QString chosen = medium + QStringLiteral("/Zmglv_24.dbf");
    // One row with the key of the stored row but amount 7 instead of 1, and one new row of unit 9,
    // so the import has both to replace and to add.
    makeTableAt(chosen, QStringLiteral("Zmin.Dbf"), {change(5, "1", 2111, 10, 7), change(9, "1", 2111, 10, 8)});
    // Kept to show that the import reads the chosen file without altering it.
    const QByteArray file = bytesOf(chosen);
    TfrmR_KoshtZmGl w;
    const QStringList before = dataFiles();
    mark({"1"});
    ui.giveFileName(chosen);
    w.acImport->trigger();
    ASSERT_EQ(ui.fileAsks().size(), 1);
    // The two question marks stand for the year, so the tables of this kind are offered for any
    // year.
    EXPECT_EQ(ui.fileAsks().front().filter, "Файл бази даних (*.dbf)|Zmglv_??.dbf");
    EXPECT_EQ(ui.fileAsks().front().startDir, "a:");
    EXPECT_EQ(ui.texts(), QStringList{"Дані з магнітного носія дописано в БД змін кошторису !"});
    // The row of unit 5 now has the imported 7 and occurs once, and unit 9 is added. The backup
    // checked below holds the table as it was before, with 1.
    EXPECT_EQ(stored("Zmglv_24.dbf", "KPOL, SUTVG"), (QStringList{"5|7", "9|8"}));
    EXPECT_EQ(bytesOf(chosen), file);
    EXPECT_EQ(bytesOf(path("Zmglv_24.bak")), table);
    QStringList made = dataFiles();
    for (const QString& f : before)
        made.removeOne(f);
    // The two names differ in the case of their letters; sorting without regard to case gives the
    // comparison a fixed order.
    made.sort(Qt::CaseInsensitive);
    EXPECT_EQ(made, (QStringList{"Zmglv_24.bak", "ZminGTmp.Dbf"}));
}

// Every bad file is refused whole before the backup: nothing is written in the data folder.
TEST_F(RKoshtZmGl, BadImportFilesWriteNothingAndMakeNoBackup) {
    const struct {
        const char* name;
        // Writes the bad file at the given path. It returns nothing because gtest's ASSERT macros
        // need a void function; a failed ASSERT ends this function, not the test.
        std::function<void(const QString&)> make;
        QString says;  // in the box, after the import's own words
    } cases[] = {
        {"garbage bytes",
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // The length is given because the text contains a zero byte, at which a plain C
             // string would end. 17 bytes repeated 30 times make 510.
             f.write(QByteArray("\x03\x7f not a table \x00\x01", 17).repeated(30));
         },
         "пошкоджено"},
        {"a column missing",
         [](const QString& p) {
             QVector<dbf::Field> fields = schema::findTable(QStringLiteral("Zmin.Dbf"))->fields;
             // The schema's own fields are copied and the last but one dropped, so the rest of the
             // layout is right and the message must name exactly this column.
             fields.removeAt(fields.size() - 2);  // SUTV11
             dbf::DbfFile::create(p, fields);
         },
         "Поля файлу не такі, як у таблиці Zmglv_26.dbf: немає поля SUTV11 (N 17.2)."},
        {"the other receipts' layout",
         [](const QString& p) { makeTableAt(p, QStringLiteral("Zzminf.Dbf"), {{{"NOM", "1"}, {"KVK", 220}}}); },
         "Поля файлу не такі, як у таблиці Zmglv_26.dbf: "},
    };
    changes({change(5, "1", 2111, 10, 1)}, QStringLiteral("Zmglv_26.dbf"));
    TfrmR_KoshtZmGl w;
    w.acExecExecute();
    // Taken after the load; from here on neither the list of files nor the table's bytes may
    // change through any of the refused imports.
    const QStringList before = dataFiles();
    const QByteArray table = bytesOf(path("Zmglv_26.dbf"));
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each bad file gets a numbered folder, because the file name itself has to stay that of
        // the register's table.
        const QString file = medium + QStringLiteral("/%1/Zmglv_26.dbf").arg(++n);
        QDir().mkpath(QFileInfo(file).absolutePath());
        c.make(file);
        ui.giveFileName(file);
        w.acImport->trigger();
        // An ASSERT, since front() below needs a box to be there; one box per file also means that
        // the refusal is reported once.
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_EQ(ui.shown().front().kind, ia::BoxKind::AppError);
        const QString box = ui.shown().front().text;
        EXPECT_TRUE(box.startsWith(kFailed + "\r")) << box.toStdString();
        EXPECT_TRUE(box.contains(c.says)) << box.toStdString();
        EXPECT_EQ(dataFiles(), before);
        EXPECT_EQ(bytesOf(path("Zmglv_26.dbf")), table);
        ui.clearShown();
    }
}

// --- the two registers apart ------------------------------------------------------------------

// Everything one register does, through its window, its entry windows and its exchange files,
// leaves every file of the other register's family as it was, byte for byte.
TEST_F(RKoshtZmGl, NeitherRegisterTouchesTheOtherRegistersFiles) {
    // Names of the Ministry's family, in the data folder or in TEMP. Near names fall on the right
    // side: ZminTmp. is here, ZminGTmp. belongs to the other pattern, and the template Zmin.Dbf
    // matches neither.
    const QRegularExpression ministryFiles(QStringLiteral("^(TEMP/)?(Zmin[vkp]_|Zmnvf_|fZmn|ZminTmp\\.|Dvd)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression mainUnitFiles(QStringLiteral("^(TEMP/)?(Zmgl|Zmnvg_|fZmg|ZminGTmp\\.)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const struct {
        const chg::RegisterProfile* profile;
        // The family that must stay unchanged while the profile beside it is at work, so each
        // register is paired with the other one's pattern.
        const QRegularExpression* others;
        const char* stem;
    } sides[] = {{&chg::mainUnitProfile(), &ministryFiles, "Zmgl"}, {&chg::ministryProfile(), &mainUnitFiles, "Zmin"}};

    // With the individual setting the individual tables of both registers take part too.
    settings().Vrosp = QStringLiteral("інд.");
    QDir().mkpath(path("TEMP"));
    // Both registers start with the same single row, certificate 7 with 100, so the same commands
    // should have the same outcome on either side.
    for (const char* stem : {"Zmin", "Zmgl"})
        changes({change(123, "7", 2111, 10, 100)}, QString::fromLatin1(stem) + QStringLiteral("v_26.dbf"));
    for (const char* other : {"Zmnvf_26.dbf", "Zmnvg_26.dbf"})
        makeTable(QString::fromLatin1(other), QStringLiteral("Zzminf.Dbf"), {{{"NOM", "7"}, {"KVK", 220}}});

    // The entry windows store a new row of certificate 8 or set SUTVG of the row edited; each notes
    // the mode it was opened in.
    QList<int> modes;
    ui.onModal(QStringLiteral("frmKoshtZmf"), [&](QDialog* d) {
        auto* w = static_cast<TfrmKoshtZmf*>(d);
        modes << settings().FormMode;
        // One handler serves both adding and editing: an added row gets amount 5 and certificate
        // 8, the edited row gets 60.
        if (w->adding()) {
            enterCodes(*w, "8", "2111");
            w->cxSUTVG->setValue(whole(5));
        } else {
            w->cxSUTVG->setValue(whole(60));
        }
        EXPECT_TRUE(w->acSaveExecute());
        return int(QDialog::Rejected);
    });
    ui.onModal(QStringLiteral("frmPlanZmf"), [&](QDialog* d) {
        auto* w = static_cast<TfrmPlanZmf*>(d);
        modes << settings().FormMode;
        enterCodes(*w, "8", "2110");
        w->cxSUTV[1]->setValue(whole(3));
        EXPECT_TRUE(w->acSaveExecute());
        return int(QDialog::Rejected);
    });

    for (const auto& side : sides) {
        SCOPED_TRACE(side.stem);
        const QString stem = QString::fromLatin1(side.stem);
        const QString own = stem + QStringLiteral("v_26.dbf");
        // The file to import lies on the medium under the register's own table name and holds a
        // row found in neither table: unit 202, certificate 9, amount 4.
        makeTableAt(medium + u'/' + own, QStringLiteral("Zmin.Dbf"), {change(202, "9", 2111, 10, 4)});
        // Taken once per register, before its first command, and compared after each one. On the
        // second pass it also covers the files that the first register has made by then.
        const QMap<QString, QByteArray> others = filesMatching(*side.others);
        // An empty snapshot would leave no file to watch, and the comparisons would prove little.
        ASSERT_FALSE(others.isEmpty());
        modes.clear();
        // The order matters: the load gives row 0, the two adds append rows 1 and 2, and the edit
        // and the delete then address rows by these positions. The close comes last because it
        // destroys the window.
        const struct {
            const char* name;
            std::function<void()> run;
        } commands[] = {
            {"open and choose every kind",
             [&] {
                 openRegister(*side.profile);
                 reg->cxGrid1->setCurrentIndex(reg->changesTabIndex());
                 // Ends on index 0, so the commands that follow work with kind 1 and its table.
                 for (int k : {1, 2, 0})
                     reg->cxNrgl->setCurrentIndex(k);
             }},
            {"load", [&] { reg->acExecExecute(); }},
            {"add an estimate change", [&] { reg->acInsertKosht->trigger(); }},
            {"add a plan change", [&] { reg->acInsertPlan->trigger(); }},
            {"edit",
             [&] {
                 dm->dxMemZminv_gg.setCurrentRow(0);
                 reg->acUpdate->trigger();
             }},
            {"delete",
             [&] {
                 // Row 2 is the plan row added just before; that is why it is missing from the
                 // stored rows checked after the commands.
                 dm->dxMemZminv_gg.setCurrentRow(2);
                 ui.answer(true);
                 reg->acDelete->trigger();
             }},
            {"export",
             [&] {
                 mark({"7"});
                 // Goes to a folder of its own: the export has the same name as the file waiting
                 // to be imported and would otherwise overwrite it.
                 ui.giveFileName(medium + QStringLiteral("/out/") + own);
                 QDir().mkpath(medium + QStringLiteral("/out"));
                 reg->acExport->trigger();
             }},
            {"import",
             [&] {
                 mark({"9"});
                 ui.giveFileName(medium + u'/' + own);
                 reg->acImport->trigger();
             }},
            {"split",
             [&] {
                 // Registered without a window name, so it answers whatever dialog the split
                 // opens. It presses the button and passes on the result which that gave the
                 // dialog.
                 ui.onModal([](QDialog* d) {
                     static_cast<TBookFrame*>(d)->BitBtn2->click();
                     return d->result();
                 });
                 reg->acIndividual->trigger();
             }},
            {"close",
             [&] {
                 reg->acExit->trigger();
                 reg->FormClose();
                 reg.reset();
             }},
        };
        for (const auto& c : commands) {
            SCOPED_TRACE(c.name);
            c.run();
            // Checked after each command, so the trace names the command that touched a file of
            // the other register.
            EXPECT_EQ(filesMatching(*side.others), others);
            // Failure boxes such as kFailed contain this word, so a command that failed with a
            // message cannot pass just because it changed nothing.
            for (const QString& text : ui.texts())
                EXPECT_FALSE(text.contains(QLatin1String("Неможливо"))) << text.toStdString();
            EXPECT_TRUE(ui.scriptDone());
            ui.clearShown();
        }
        // The register's own table took it all: the edit, the added rows (the plan row deleted),
        // the imported row; its own family holds the working file, the individual file and its copy.
        EXPECT_EQ(stored(own, "KPOL, NOM, SK, SUTVG"),
                  (QStringList{"123|7|10|60", "123|8|10|5", "202|9|10|4"}));
        // Three modes are expected: both adds, of the estimate and of the plan, open in the
        // register's one add mode, then the edit in its edit mode.
        const int add = side.profile->addMode, edit = side.profile->editMode;
        EXPECT_EQ(modes, (QList<int>{add, add, edit}));
        // Zmgl gives the working file fZmgv_26.dbf and Zmin gives fZmnv_26.dbf. The individual
        // file carries the unit's number padded to five digits, 00123.
        for (const QString& made : {QStringLiteral("f%1v_26.dbf").arg(QLatin1String(stem == u"Zmgl" ? "Zmg" : "Zmn")),
                                    stem + QStringLiteral("v_26_00123.dbf"), QStringLiteral("TEMP/") + own})
            EXPECT_TRUE(QFile::exists(path(made))) << made.toStdString();
    }
}

// --- the refined estimate -------------------------------------------------------------------------

TEST_F(RKoshtZmGl, ChangesOfBothRegistersReachTheRefinedEstimate) {
    // A base row of the key the entry windows store for unit 123 (no sub-department).
    Row base = change(123, "", 2111, 10, 100);
    // The base row is built from a change row, so the certificate's own columns are taken out
    // before it goes into the estimate's table.
    for (const char* c : {"NR", "NOM", "DAT"})
        base.remove(QString::fromLatin1(c));
    base["VZL"] = 0;
    makeTable(QStringLiteral("Zvdb_26.dbf"), QStringLiteral("Zzdb.Dbf"), {base});
    const struct {
        const chg::RegisterProfile* profile;
        const char* nom;
        QDate dat;
        qint64 amount;
    } entries[] = {{&chg::ministryProfile(), "8", {2026, 3, 2}, 5}, {&chg::mainUnitProfile(), "9", {2026, 3, 5}, 30}};
    // Each register is opened, given one change through its entry window and closed before the
    // next, so the refined estimate has to find both changes in the stored tables.
    for (const auto& e : entries) {
        openRegister(*e.profile);
        ui.onModal(QStringLiteral("frmKoshtZmf"), [&](QDialog* d) {
            auto* w = static_cast<TfrmKoshtZmf*>(d);
            EXPECT_EQ(settings().FormMode, e.profile->addMode);
            enterCodes(*w, QString::fromLatin1(e.nom), "2111");
            w->Dat->setDate(e.dat);
            w->cxSUTVG->setValue(whole(e.amount));
            EXPECT_TRUE(w->acSaveExecute());
            return int(QDialog::Rejected);
        });
        reg->acInsertKosht->trigger();
        reg->acExit->trigger();
        reg.reset();
    }
    // Each change has to be in its own register's table and nowhere else; otherwise the total
    // below could be right with both rows in one table.
    EXPECT_EQ(stored("Zminv_26.dbf", "KPOL, NOM, SUTVG"), QStringList{"123|8|5"});
    EXPECT_EQ(stored("Zmglv_26.dbf", "KPOL, NOM, SUTVG"), QStringList{"123|9|30"});

    TfrmR_KoshtUz refined;
    ui.clearShown();
    EXPECT_TRUE(ia::guarded([&] { refined.acSumAllExecute(); }));
    EXPECT_EQ(ui.shown().size(), 1);
    // The base 100 plus the Ministry's 5 and the main unit's 30 make 135 in a single row. The date
    // is the later of the two certificates', 5 March against 2 March.
    EXPECT_EQ(stored("UZvdb_26.dbf", "KPOL, KEKV, SK, SUTVG, DAGL"), QStringList{"123|2111|10|135|2026-03-05"});
}

}  // namespace
