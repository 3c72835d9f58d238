// The certificate entry windows: the opening on the certificate entered last, the head of the
// current budget, the checks on leaving the fields, the running totals, the save through the
// register's writer (its checks of the number and the dates first, the row check, no duplicate
// test), the clear after it, the fund of the monthly window, and what a failed store leaves.

#include "ChangesFixture.h"

#include "changes/Register.h"
#include "changes/clDovKoshtZmf.h"
#include "changes/clDovplanZmf.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/FocusCheck.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include <memory>
#include <stdexcept>

namespace {

using namespace chg_test;

// Amount fields take a Currency, so tests write figures as plain doubles and convert them here.
// The fractions used are sums of halves, quarters and eighths, which a double holds exactly, so
// the totals can be compared with EXPECT_EQ and no tolerance.
Currency thousands(double v) { return Currency::fromDouble(v); }

// Drives the entry windows without showing them: a test puts the register on a kind, opens a
// window over it, types into the fields, runs their leave checks directly, and then reads the
// table file, the working set in `dm` and the boxes recorded by `ui`.
class DovTest : public ChangesTest {
protected:
    // The order matters: the books are written first, loadCaches() reads them into the shared
    // sets, and the register is built on those. FormMode is set last, so it is 1 at the start of
    // each test whatever the construction did to it.
    void SetUp() override {
        ChangesTest::SetUp();
        settings().BudgKind = QStringLiteral("ДБ");
        fillMap("Budget.dbf", {{{"CODE", "9900000000"}, {"NAME", "Державний бюджет"}, {"KVK", 220}, {"KPOL", 1},
                                {"TAG", 0}, {"NAVK", ""}, {"VIDB", "ДБ"}}});
        // Department 220 gets its name from programme 2200000, while 2201010 and 2201020 are the
        // codes a test can enter. A code outside these rows, such as 2209999, is the unknown one.
        fillMap("Pklvid.dbf", {{{"KPK", 2200000}, {"KFK", 0}, {"NAMEK", "Міністерство охорони здоров'я"}},
                               {{"KPK", 2201010}, {"KFK", 0}, {"NAMEK", "Керівництво"}},
                               {{"KPK", 2201020}, {"KFK", 0}, {"NAMEK", "Лікування"}}});
        fillMap("Klvid.dbf", {{{"KFK", 70101}, {"NAMEK", "Дошкільна освіта"}}});
        fillMap("Kvk_mb.dbf", {{{"KVK", 220}, {"NAMEK", "Управління охорони здоров'я"}}});
        loadCaches();
        register_ = std::make_unique<TfrmR_KoshtZm>();
        settings().FormMode = 1;
    }
    void TearDown() override {
        // The register goes before the base class tears down, while the data and the settings it
        // was built on still exist.
        register_.reset();
        ChangesTest::TearDown();
    }
    // Windows look up codes and names in these shared sets and not in the book files, so a book
    // changed after this call has no effect until it is loaded again.
    void loadCaches() {
        load(dm->dxMemR_ZPBudg, dmsql::qrSelBudg);
        load(dm->dxMemR_ZPP, QStringLiteral("SELECT Kpk, Kfk, Namek, Namep, Prim FROM Pklvid"));
        load(dm->dxMemR_ZPF, dmsql::qrSelKFK);
        load(dm->dxMemR_ZPK, dmsql::qrSelKEKV);
        load(dm->qrSelKVK_MB, dmsql::qrSelKVK_MB);
    }
    // The register on kind `kind` with its sets loaded, as its add command finds it.
    void onKind(int kind) {
        // Kinds count from 1 and the tabs from 0, so kind 3 is tab 2. The execute command then
        // loads the sets for the chosen tab.
        register_->cxNrgl->setCurrentIndex(kind - 1);
        register_->acExecExecute();
    }
    // prepare() fills the window without running it modally, so the test keeps control and can set
    // the fields itself. The window works on a reference to `register_`, so it has to be destroyed
    // before the register is.
    template <class Window>
    std::unique_ptr<Window> opened() {
        auto w = std::make_unique<Window>(*register_);
        w->prepare();
        return w;
    }
    // Collects the texts of error boxes alone. The information box after a successful save is left
    // out, so an empty list means nothing was refused, not that nothing was shown.
    QStringList errors() const {
        QStringList out;
        for (const auto& s : ui.shown())
            if (s.kind == ia::BoxKind::Error || s.kind == ia::BoxKind::AppError)
                out << s.text;
        return out;
    }
    // Runs the check that a real change of focus would run, since focus does not move in these
    // tests. True means the field may be left; a field without a check can be left at any time.
    static bool leave(QWidget* field) {
        FocusCheck* check = FocusCheck::of(field);
        return !check || check->run();
    }
    static bool enter(QLineEdit* field, const QString& text) {
        field->setText(text);
        return leave(field);
    }
    static double amount(const MoneyEdit* e) { return e->value().toDouble(); }
    // A window with its number, programme and economic codes entered.
    template <class Window>
    std::unique_ptr<Window> withCodes(const QString& nmin, const QString& kekv) {
        // Entering the number also reads the stored totals for it, so a certificate already in the
        // table shows its sums before any amount is typed. The date is set without its leave
        // check. Amounts stay at zero for the test to fill.
        auto w = opened<Window>();
        EXPECT_TRUE(enter(w->cxNmin, nmin));
        w->cxDtsp->setDate(QDate(2026, 4, 1));
        EXPECT_TRUE(enter(w->cxKpk, "2201010"));
        EXPECT_TRUE(enter(w->cxKekv, kekv));
        return w;
    }

    // Held by pointer so that TearDown can destroy it ahead of the base fixture.
    std::unique_ptr<TfrmR_KoshtZm> register_;
};

// --- opening ---------------------------------------------------------------------------------------

TEST_F(DovTest, EachKindGivesItsCaptionRowKindAndTable) {
    // The row kind depends on both the kind and the window: kind 2 gives 20 in the annual window
    // and 22 in the monthly one. The monthly values are those of the first radio item; the second
    // item has its own, 23 for kind 2.
    const struct {
        int kind;
        const char *annualCaption, *monthlyCaption;
        int annualSk, monthlySk;
    } cases[] = {
        {1, "Довідка про зміни річного розпису асигнувань", "Довідка про зміни помісячного розпису асигнувань", 10, 11},
        {2, "Довідка про зміни річного розпису надання кредитів",
         "Довідка про зміни помісячного розпису надання кредитів", 20, 22},
        {3, "Довідка про зміни річного розпису повернення кредитів",
         "Довідка про зміни помісячного розпису повернення кредитів", 21, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        onKind(c.kind);
        auto a = opened<TfrmDovKoshtZmf>();
        EXPECT_EQ(a->windowTitle(), QString::fromUtf8(c.annualCaption));
        EXPECT_EQ(a->sk(), c.annualSk);
        auto m = opened<TfrmDovplanZmf>();
        EXPECT_EQ(m->windowTitle(), QString::fromUtf8(c.monthlyCaption));
        EXPECT_EQ(m->sk(), c.monthlySk);
        EXPECT_EQ(m->cxRadioGroup1->itemIndex(), 0);
    }
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(DovTest, AnEmptyTableOpensWithoutNumberAndDateAndTodayAsTheInputDate) {
    onKind(1);
    auto w = opened<TfrmDovKoshtZmf>();
    EXPECT_EQ(w->cxNmin->text(), "");
    EXPECT_TRUE(w->cxDtsp->isEmpty());
    // This is the fixed day of the test clock. The certificate date stays empty because there is
    // no earlier row to copy it from.
    EXPECT_EQ(w->cxDatvv->date(), QDate(2026, 5, 14));
    EXPECT_EQ(w->focusWidget(), w->cxNmin);
    EXPECT_EQ(w->cxkvk->text(), "220");
    // For a state budget the department name is looked up among the programmes (2200000 for 220);
    // a local budget takes it from its own book of departments.
    EXPECT_EQ(w->Panel8->text(), "Міністерство охорони здоров'я");
    EXPECT_EQ(w->cxBudget->text(), "9900000000");
    EXPECT_EQ(w->Panel2->text(), "Державний бюджет");
    // A state budget enters the programme code, so the functional code is hidden and also
    // disabled, which keeps it out of the tab order.
    EXPECT_FALSE(w->cxKpk->isHidden());
    EXPECT_TRUE(w->cxKfk->isHidden());
    EXPECT_FALSE(w->cxKfk->isEnabled());
}

// The second row belongs to department 999 and the third is deleted, so 16/2 is the last one that
// counts. The monthly table is read separately, and its last row supplies 21 although both its
// department 555 and its row kind 12 differ from the window's.
TEST_F(DovTest, NumberAndDateComeFromTheLastLiveRowWhateverItsDepartment) {
    Row first = certificate("15", 2111, 10, 1);
    Row second = certificate("16/2", 2111, 10, 1, 999);
    second["DTSP"] = QDate(2026, 4, 20);
    Row deleted = certificate("17", 2111, 10, 1);
    annual({first, second, deleted});
    monthly({first, certificate("21", 2110, 12, 1, 555)});
    // Rows are numbered from 1 in the order they were given, so this deletes certificate 17.
    Tdm::execute(*data, "DELETE FROM Dvdrv_26 WHERE rowid = 3");
    onKind(1);
    auto a = opened<TfrmDovKoshtZmf>();
    EXPECT_EQ(a->cxNmin->text(), "16/2");
    EXPECT_EQ(a->cxDtsp->date(), QDate(2026, 4, 20));
    auto m = opened<TfrmDovplanZmf>();
    EXPECT_EQ(m->cxNmin->text(), "21");
    EXPECT_EQ(m->cxDtsp->date(), QDate(2026, 3, 1));
}

TEST_F(DovTest, AWindowWhoseTableCannotBeReadDoesNotOpen) {
    onKind(1);
    // The file is removed after onKind() has filled the register's sets, so it is the window's own
    // read of the last certificate that fails.
    ASSERT_TRUE(QFile::remove(path("Dvdrv_26.dbf")));
    // No modal run is scripted: an opened window would fail the test. The failure is shown.
    EditDovKoshtZmf(dm->dxMemDvdrv_gg, 1);
    ASSERT_EQ(ui.shown().size(), 1);
    ui.clearShown();
    // The main spending unit's register keeps no certificates: its modes open nothing either.
    TfrmR_KoshtZm mainUnit(chg::mainUnitProfile());
    // No box appears this time, unlike the unreadable table above: a register without certificates
    // is a normal case and the call just returns. The mode passed in still ends up in FormMode.
    EditDovKoshtZmf(dm->dxMemDvdrv_gg, 11);
    EditDovplanZmf(dm->dxMemDvdmv_gg, 11);
    EXPECT_EQ(settings().FormMode, 11);
    EXPECT_TRUE(ui.unscripted().isEmpty());
    EXPECT_TRUE(ui.shown().isEmpty());
    EXPECT_EQ(stored("Dvdmv_26.dbf", "NMIN").size(), 0);
}

TEST_F(DovTest, TheMonthlyWindowIsFilledInItsTabOrder) {
    onKind(1);
    auto w = opened<TfrmDovplanZmf>();
    QStringList order;
    QWidget* f = w->cxNmin;
    // Follows the focus chain once round from the number. isVisibleTo() is needed because the
    // window itself is not shown, so isVisible() would be false for every field; it still leaves
    // out fields hidden on purpose.
    do {
        if ((f->focusPolicy() & Qt::TabFocus) && f->isVisibleTo(w.get()) && f->isEnabled())
            order << (f->objectName().isEmpty() ? QString::fromLatin1(f->metaObject()->className()) : f->objectName());
        f = f->nextInFocusChain();
    } while (f != w->cxNmin && order.size() < 40);
    // The fund's two radio buttons have no object names and so appear under their class name. The
    // functional code is missing because this is a state budget.
    QStringList expected{"cxNmin", "cxDtsp", "cxDatvv", "QRadioButton", "QRadioButton", "cxKpk", "cxKekv"};
    for (int m = 1; m <= 12; ++m)
        expected << QStringLiteral("cxSUTV%1").arg(m);
    expected << "bSave" << "bCut" << "bCancel";
    EXPECT_EQ(order, expected);
}

// --- leaving the fields ----------------------------------------------------------------------------

TEST_F(DovTest, TheNumberIsCheckedOnLeavingAndTheTotalsReadForIt) {
    // Certificate 12 has 1.5 + 2 = 3.5 in department 220; the 4 of department 999 must not be
    // added. certificate() writes the same amount to both funds, hence equal fund totals and a
    // grand total of twice that, 7.
    annual({certificate("12", 2111, 10, 1.5), certificate("12", 2110, 10, 2), certificate("12", 2111, 10, 4, 999),
            certificate("13", 2111, 10, 8)});
    onKind(1);
    const struct {
        const char* typed;
        bool leaves;
        QStringList shown;
        double general;  // the general fund total after leaving
    } cases[] = {
        {" 12 ", true, {}, 3.5},
        {"", false, {TfrmDovZmBase::kNoNumber}, 3.5},  // the totals stay as they were
        {"12345678901", false, {TfrmDovZmBase::kLongNumber}, 0},
        {"13", true, {}, 8},
    };
    // One window serves all the cases, so each starts from the totals the previous one left. The
    // two refusals differ: an empty number keeps 3.5, while a number of 11 characters, one over
    // the limit, brings the totals down to 0.
    auto w = opened<TfrmDovKoshtZmf>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ui.clearShown();
        EXPECT_EQ(enter(w->cxNmin, QString::fromUtf8(c.typed)), c.leaves);
        EXPECT_EQ(errors(), c.shown);
        EXPECT_EQ(amount(w->cxTotalG), c.general);
        EXPECT_EQ(amount(w->cxTotalS), c.general);
        EXPECT_EQ(amount(w->cxTotal), 2 * c.general);
    }
    EXPECT_EQ(w->cxNmin->text(), "13");
    // A table that cannot be read gives the message of an empty number.
    ui.clearShown();
    ASSERT_TRUE(QFile::remove(path("Dvdrv_26.dbf")));
    EXPECT_FALSE(enter(w->cxNmin, "12"));
    EXPECT_EQ(errors(), QStringList{TfrmDovZmBase::kNoNumber});
    // The failed read leaves the totals of certificate 13 in place.
    EXPECT_EQ(amount(w->cxTotalG), 8);
}

TEST_F(DovTest, DatesAndCodesAreCheckedOnLeaving) {
    onKind(1);
    auto w = opened<TfrmDovKoshtZmf>();
    // Cases run in order on one window, each refused value followed by an accepted one, so the
    // field is shown to recover. The name label is compared only where a code is accepted.
    const struct {
        QLineEdit* field;
        const char* typed;
        const char* refusal;  // "" when let go
        QLabel* name;
        const char* shownName;
    } cases[] = {
        {w->cxDtsp, "", "Не вказано дату довідки змін розпису!", nullptr, ""},
        {w->cxDtsp, "01.04.2026", "", nullptr, ""},
        {w->cxDatvv, "", "Не вказано дату вводу довідки!", nullptr, ""},
        {w->cxDatvv, "14.05.2026", "", nullptr, ""},
        {w->cxKpk, " ", "Відсутній КПК!", nullptr, ""},
        {w->cxKpk, "2209999", "Введений КПК відсутній в довіднику!", nullptr, ""},
        {w->cxKpk, "2201020", "", w->Panel3, "Лікування"},
        {w->cxKekv, "", "Відсутній КЕКВ!", nullptr, ""},
        {w->cxKekv, "2210", "Введений КЕКВ відсутній в довіднику!", nullptr, ""},
        {w->cxKekv, "2111", "", w->Panel4, "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ui.clearShown();
        const QString refusal = QString::fromUtf8(c.refusal);
        EXPECT_EQ(enter(c.field, QString::fromUtf8(c.typed)), refusal.isEmpty());
        EXPECT_EQ(errors(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        if (c.name) {
            EXPECT_EQ(c.name->text(), QString::fromUtf8(c.shownName));
        }
    }
}

// --- running totals --------------------------------------------------------------------------------

TEST_F(DovTest, AnnualTotalsAddTheAmountsToTheStoredSumsOfTheCertificate) {
    // The two funds get different sums so that a total read from the wrong column would show.
    Row row = certificate("12", 2111, 10, 0);
    row["SUTVG"] = 10.5;
    row["SUTVSG"] = 2.25;
    annual({row});
    onKind(1);
    auto w = withCodes<TfrmDovKoshtZmf>("12", "2110");
    EXPECT_EQ(amount(w->cxTotalG), 10.5);
    EXPECT_EQ(amount(w->cxTotalS), 2.25);
    // Setting the value is enough here, with no leave check. The entered sum is 1.125, the general
    // total 10.5 + 1.125 = 11.625, and the grand total adds the untouched 2.25 to give 13.875.
    w->cxSUTVG->setValue(thousands(1.125));
    EXPECT_EQ(amount(w->cxRazom), 1.125);
    EXPECT_EQ(amount(w->cxTotalG), 11.625);
    EXPECT_EQ(amount(w->cxTotal), 13.875);
    w->cxSUTVSG->setValue(thousands(3));
    // 1.125 + 3 = 4.125 entered; the special fund becomes 2.25 + 3 = 5.25 and the grand total
    // 11.625 + 5.25 = 16.875.
    EXPECT_EQ(amount(w->cxRazom), 4.125);
    EXPECT_EQ(amount(w->cxTotalS), 5.25);
    EXPECT_EQ(amount(w->cxTotal), 16.875);
    EXPECT_EQ(w->cxSUTVG->displayFormat(), ",0.000;-,0.000");
    EXPECT_EQ(w->cxSUTVG->decimals(), 3);
}

TEST_F(DovTest, TheMonthlyFundSetsTheRowKindAndTheTotalCountsThatKindOnly) {
    // Two row kinds of one certificate, and a third row of another department that would turn 7
    // into 8 if it were counted.
    monthly({certificate("12", 2110, 22, 5), certificate("12", 2110, 23, 7), certificate("12", 2110, 23, 1, 999)},
            "Dvdmk_26.dbf");
    onKind(2);
    auto w = withCodes<TfrmDovplanZmf>("12", "4110");
    EXPECT_EQ(w->sk(), 22);
    EXPECT_EQ(amount(w->cxTotal), 5);
    // Changing the fund changes the row kind from 22 to 23 and reads the stored sum again for the
    // new kind.
    w->cxRadioGroup1->setItemIndex(1);
    EXPECT_EQ(w->sk(), 23);
    EXPECT_EQ(amount(w->cxTotal), 7);
    EXPECT_EQ(w->windowTitle(), "Довідка про зміни помісячного розпису надання кредитів");
    // January and December: the year on leaving a month, the total with it.
    w->cxSUTV[0]->setValue(thousands(100));
    // The leave check is what adds the months up, so it has to run after each value. The year
    // becomes 100 + 50 = 150 and the total 7 stored + 150 entered = 157.
    ASSERT_TRUE(leave(w->cxSUTV[0]));
    w->cxSUTV[11]->setValue(thousands(50));
    ASSERT_TRUE(leave(w->cxSUTV[11]));
    EXPECT_EQ(amount(w->cxSUTVR), 150);
    EXPECT_EQ(amount(w->cxTotal), 157);
    ASSERT_TRUE(w->acSaveExecute());
    EXPECT_EQ(stored("Dvdmk_26.dbf", "NMIN, KEKV, SK, SUTVR, SUTV1, SUTV12").last(), "12|4110|23|150|100|50");
    // The total is the same as before the save but made up differently: the stored sum is now 7 +
    // 150 and the cleared year adds 0. The fund chosen survives the clear.
    EXPECT_EQ(amount(w->cxTotal), 157);
    EXPECT_EQ(amount(w->cxSUTVR), 0);
    EXPECT_EQ(w->sk(), 23);
}

// --- save ------------------------------------------------------------------------------------------

TEST_F(DovTest, TheRowCheckReportsTheMissingCodesInOneBoxAndSavesNothing) {
    // The number and date are filled in, because they are checked before the row and would
    // otherwise stop the save with a box of their own.
    onKind(1);
    auto w = opened<TfrmDovKoshtZmf>();
    ASSERT_TRUE(enter(w->cxNmin, "12"));
    w->cxDtsp->setDate(QDate(2026, 4, 1));
    EXPECT_FALSE(w->acSaveExecute());
    EXPECT_EQ(errors(), QStringList{"Виявлено помилки:\r\rВідсутній КПК !\rВідсутній КЕКВ!"});
    EXPECT_TRUE(stored("Dvdrv_26.dbf", "NMIN").isEmpty());
    // The row must be missing from the working set too, or the register's grid would show a row
    // that the table does not hold.
    EXPECT_EQ(dm->dxMemDvdrv_gg.rowCount(), 0);
}

TEST_F(DovTest, ASavedRowIsStoredTheWindowClearedAndTheTotalsHoldIt) {
    annual({certificate("12", 2111, 10, 1)});
    onKind(1);
    auto w = withCodes<TfrmDovKoshtZmf>("12", "2110");
    w->cxSUTVG->setValue(thousands(2.5));
    w->cxSUTVSG->setValue(thousands(0.125));
    ASSERT_TRUE(w->acSaveExecute());
    // The head columns come from the current budget and the fixed clock, and the row kind 10 from
    // the register's kind; the rest was typed. KFK is stored as 0 for a state budget.
    EXPECT_EQ(stored("Dvdrv_26.dbf", "BUDGET, DATVV, NMIN, DTSP, KVK, KPK, KFK, KEKV, SK, SUTVG, SUTVSG").last(),
              "9900000000|2026-05-14|12|2026-04-01|220|2201010|0|2110|10|2.5|0.125");
    EXPECT_EQ(working(dm->dxMemDvdrv_gg, "RECNO,NMIN,KEKV,SUTVG").last(), "2|12|2110|2.5");
    EXPECT_EQ(ui.texts(), QStringList{"Запис внесено в базу довідок про зміни розпису !"});
    // Cleared for the next row of the same certificate.
    EXPECT_EQ(w->cxKekv->text(), "");
    EXPECT_EQ(amount(w->cxSUTVG), 0);
    EXPECT_EQ(amount(w->cxSUTVSG), 0);
    EXPECT_EQ(w->cxNmin->text(), "12");
    EXPECT_EQ(w->cxKpk->text(), "2201010");
    EXPECT_EQ(w->cxDtsp->date(), QDate(2026, 4, 1));
    // The stored sums are read again after the save: 1 + 2.5 = 3.5 and 1 + 0.125 = 1.125. With the
    // amounts back at zero, nothing is counted twice.
    EXPECT_EQ(amount(w->cxTotalG), 3.5);
    EXPECT_EQ(amount(w->cxTotalS), 1.125);
    EXPECT_EQ(w->focusWidget(), w->cxKpk);
    // Zero amounts are accepted, and the same row again is stored again: there is no duplicate test.
    for (int i = 0; i < 2; ++i) {
        // The economic code is the one code the clear empties, so it alone has to be typed again;
        // number, dates and programme carry over from the row before.
        ASSERT_TRUE(enter(w->cxKekv, "2111"));
        ASSERT_TRUE(w->acSaveExecute());
    }
    EXPECT_EQ(stored("Dvdrv_26.dbf", "NMIN, KEKV, SUTVG, SUTVSG"),
              (QStringList{"12|2111|1|1", "12|2110|2.5|0.125", "12|2111|0|0", "12|2111|0|0"}));
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
}

TEST_F(DovTest, ALocalBudgetEntersAndStoresTheFunctionalCode) {
    // Set before the window opens, since the kind of budget decides which code field it shows.
    settings().BudgKind = QStringLiteral("МБ");
    settings().VidB = QStringLiteral("ПКВМБ");  // the kind of budget decides, not its classification
    onKind(1);
    auto w = opened<TfrmDovKoshtZmf>();
    EXPECT_FALSE(w->cxKfk->isHidden());
    EXPECT_TRUE(w->cxKfk->isEnabled());
    EXPECT_TRUE(w->cxKpk->isHidden());
    EXPECT_EQ(w->Panel8->text(), "Управління охорони здоров'я");
    ASSERT_TRUE(enter(w->cxNmin, "5"));
    w->cxDtsp->setDate(QDate(2026, 4, 1));
    EXPECT_FALSE(w->acSaveExecute());
    EXPECT_EQ(errors(), QStringList{"Виявлено помилки:\r\rВідсутній КФК !\rВідсутній КЕКВ!"});
    // The refused save kept the number and date, so the two missing codes are enough for the next
    // one to succeed.
    ASSERT_TRUE(enter(w->cxKfk, "70101"));
    EXPECT_EQ(w->Panel3->text(), "Дошкільна освіта");
    EXPECT_EQ(w->cxKfk->text(), "070101");  // as its book writes it and the grids show it
    ASSERT_TRUE(enter(w->cxKekv, "2111"));
    ASSERT_TRUE(w->acSaveExecute());
    // The leading zero is for display: the field shows 070101 and the table keeps the number
    // 70101, with 0 for the programme that was not asked for.
    EXPECT_EQ(stored("Dvdrv_26.dbf", "KPK, KFK, KEKV"), QStringList{"0|70101|2111"});
    EXPECT_EQ(w->focusWidget(), w->cxKfk);
}

// Each case starts from a window with valid codes and then changes one field without its leave
// check, as happens when the save key is pressed while the cursor is still in the field. The save
// has to repeat the checks itself.
TEST_F(DovTest, ASaveByF4ChecksTheNumberAndTheDatesFirstAndWorksOutTheYear) {
    struct Case {
        const char* name;
        bool monthly;
        std::function<void(TfrmDovZmBase&)> type;
        const char* shown;  // "" when stored
        const char* focus;  // the field that has the focus back
    };
    const Case cases[] = {
        {"long number", false, [](TfrmDovZmBase& w) { w.cxNmin->setText("12345678901"); },
         "Довжина номера довідки змін розпису не може перевищувати 10 символів.", "cxNmin"},
        {"empty number", true, [](TfrmDovZmBase& w) { w.cxNmin->setText(" "); },
         "Не задано номер довідки змін розпису !", "cxNmin"},
        {"empty date", false, [](TfrmDovZmBase& w) { w.cxDtsp->clear(); }, "Не вказано дату довідки змін розпису!",
         "cxDtsp"},
        {"empty input date", true, [](TfrmDovZmBase& w) { w.cxDatvv->clear(); }, "Не вказано дату вводу довідки!",
         "cxDatvv"},
        {"a month typed", true,
         [](TfrmDovZmBase& w) { static_cast<TfrmDovplanZmf&>(w).cxSUTV[4]->setText("7.5"); }, "", ""},
    };
    onKind(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clearShown();
        std::unique_ptr<TfrmDovZmBase> w;
        if (c.monthly)
            w = withCodes<TfrmDovplanZmf>("12", "2110");
        else
            w = withCodes<TfrmDovKoshtZmf>("12", "2111");
        // Boxes from filling the window are dropped, so the list holds what the save alone
        // reports.
        ui.clearShown();
        // Cases share the two tables, so a save is judged by the change in the row count and not
        // by the count itself.
        const int before = stored(c.monthly ? "Dvdmv_26.dbf" : "Dvdrv_26.dbf", "NMIN").size();
        c.type(*w);
        w->acSave->trigger();
        const QString shown = QString::fromUtf8(c.shown);
        const int after = stored(c.monthly ? "Dvdmv_26.dbf" : "Dvdrv_26.dbf", "NMIN").size();
        if (shown.isEmpty()) {
            EXPECT_EQ(after, before + 1);
            EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
        } else {
            EXPECT_EQ(after, before);
            EXPECT_EQ(errors(), QStringList{shown});
            // After a refusal the focus must be on the field to be corrected.
            EXPECT_EQ(w->focusWidget()->objectName(), QString::fromLatin1(c.focus));
        }
    }
    // Index 4 is the fifth month, stored in SUTV5. The year equals it although the month field was
    // not left, so the save adds the months up itself. The single row also shows that the refused
    // monthly cases stored nothing.
    EXPECT_EQ(stored("Dvdmv_26.dbf", "NMIN, SUTVR, SUTV5"), QStringList{"12|7.5|7.5"});
}

// --- failures of the store -------------------------------------------------------------------------

TEST_F(DovTest, AFailedStoreIsShownAndLeavesNeitherRowNorChangedFields) {
    // A KVK too long for its field: the register's writer refuses the row.
    MemTable& budget = dm->dxMemR_ZPBudg;
    // Changed in the loaded set and not in the book, and before the window opens, because the
    // window takes its department from this row.
    budget.setValue(0, budget.field("KVK"), 12345);
    annual({certificate("12", 2111, 10, 1)});
    onKind(1);
    auto w = withCodes<TfrmDovKoshtZmf>("12", "2110");
    w->cxSUTVG->setValue(thousands(4));
    EXPECT_FALSE(w->acSaveExecute());
    ASSERT_EQ(errors().size(), 1);
    // The one row is the one loaded at the start: the row posted for the save has been taken out
    // again. The fields keep what was typed, so the entry can be corrected and saved again.
    EXPECT_EQ(dm->dxMemDvdrv_gg.rowCount(), 1);
    EXPECT_EQ(stored("Dvdrv_26.dbf", "KEKV"), QStringList{"2111"});
    EXPECT_EQ(w->cxKekv->text(), "2110");
    EXPECT_EQ(amount(w->cxSUTVG), 4);
}

// A writer that fails without taking the row back.
class BrokenWriter : public chg::ChangesWriter {
public:
    // Profile and kind are real ones, so the window finds its table and caption as usual and the
    // save is the part that fails.
    const chg::RegisterProfile& profile() const override { return chg::ministryProfile(); }
    int kind() const override { return 1; }
    QString kindText() const override { return QStringLiteral("1 - асигнування"); }
    void acSaveDExecute(QObject*, int, int, int, int, int, int, const QString&, const RowImage&) override {}
    // Throws without touching the row the window has already posted to the working set, which
    // leaves the removal to the window.
    void acSaveDRExecute(QObject*) override { throw std::runtime_error("the certificate table is locked"); }
    void acSaveDMExecute(QObject*) override { throw std::runtime_error("the certificate table is locked"); }
};

TEST_F(DovTest, ARowAWriterFailedToStoreLeavesTheWorkingSet) {
    // This row also supplies the number and date when the window opens, which is why the test
    // enters only the codes.
    monthly({certificate("12", 2110, 11, 1)});
    onKind(1);
    BrokenWriter broken;
    TfrmDovplanZmf w(broken);
    w.prepare();
    ASSERT_TRUE(enter(w.cxKpk, "2201010"));
    ASSERT_TRUE(enter(w.cxKekv, "2110"));
    w.cxSUTV[0]->setValue(thousands(3));
    EXPECT_FALSE(w.acSaveExecute());
    EXPECT_EQ(errors().size(), 1);
    // Just the loaded row is left, with its own sum of 1; the posted row with 3 is gone from the
    // set but still in the field.
    EXPECT_EQ(working(dm->dxMemDvdmv_gg, "RECNO,NMIN,SUTVR"), QStringList{"1|12|1"});
    EXPECT_EQ(amount(w.cxSUTV[0]), 3);
}

// --- through the register --------------------------------------------------------------------------

TEST_F(DovTest, TheRegistersAddCommandOpensTheWindowOfTheTabShown) {
    // SetUp leaves the table of entry windows empty, so they have to be registered before the add
    // command can open one.
    registerChanges();
    onKind(1);
    QStringList opened;
    // The script runs inside the window's modal call and saves there. Returning Rejected
    // afterwards does not undo the row, since the save has already written it.
    ui.onModal("frmDovKoshtZmf", [&](QDialog* d) {
        auto* w = static_cast<TfrmDovKoshtZmf*>(d);
        opened << w->windowTitle();
        EXPECT_TRUE(enter(w->cxNmin, "31"));
        w->cxDtsp->setDate(QDate(2026, 5, 2));
        EXPECT_TRUE(enter(w->cxKpk, "2201010"));
        EXPECT_TRUE(enter(w->cxKekv, "2111"));
        w->cxSUTVG->setValue(thousands(9));
        EXPECT_TRUE(w->acSaveExecute());
        return int(QDialog::Rejected);
    });
    ui.onModal("frmDovplanZmf", [&](QDialog* d) {
        opened << d->windowTitle();
        return int(QDialog::Rejected);
    });
    // The add command chooses the window by the grid tab shown, annual first and then monthly,
    // which is the order expected in `opened`.
    register_->cxGrid1->setCurrentIndex(register_->annualTabIndex());
    register_->acInsertExecute();
    register_->cxGrid1->setCurrentIndex(register_->monthlyTabIndex());
    register_->acInsertExecute();
    EXPECT_EQ(opened, (QStringList{"Довідка про зміни річного розпису асигнувань",
                                   "Довідка про зміни помісячного розпису асигнувань"}));
    EXPECT_EQ(stored("Dvdrv_26.dbf", "NMIN, KEKV, SUTVG"), QStringList{"31|2111|9"});
    EXPECT_EQ(working(dm->dxMemDvdrv_gg, "RECNO,NMIN"), QStringList{"1|31"});
    EXPECT_EQ(settings().FormMode, 1);
}

TEST_F(DovTest, APickerPutsItsCodeIntoTheField) {
    onKind(1);
    auto w = opened<TfrmDovKoshtZmf>();
    // The scripted picker moves the current row of the shared set of economic codes to 2110 and
    // accepts. The field is then filled from that current row, as nothing else is passed back.
    ui.onModal("TfrmKEKVn", [](QDialog*) {
        dm->dxMemR_ZPK.locate("KEKV", {2110});
        return int(QDialog::Accepted);
    });
    w->cxKekvButtonClick();
    EXPECT_EQ(w->cxKekv->text(), "2110");
}

}  // namespace
