// The entry windows of the plan of use, annual and monthly: the duplicate test on the key with
// KEKVB and the row kind, the budget kinds, the year's sum worked out at save, the fund of an
// edited monthly row, the department prefill, the running sums (0 until their codes are read), the
// window that cannot be filled, and the add that stays open for the next row.

#include "refbooks/RefFixture.h"

#include "app/Maintenance.h"
#include "plans/PlanContext.h"
#include "plans/clVPlanR.h"
#include "plans/clVPlanm.h"
#include "platform/dbf/DbfFile.h"
#include "platform/memdata/MemTable.h"
#include "platform/text/Currency.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/FocusCheck.h"
#include "schema/Schema.h"
#include "platform/widgets/EntryButtons.h"
#include "support/SaveFromField.h"
#include "support/TwoCopies.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <ostream>
#include <stdexcept>

// GoogleTest finds this overload by argument-dependent lookup, because QString lives in the global
// namespace. Moved into the anonymous namespace below, it would no longer be found, and a failed
// comparison would print QString as a container of characters instead of readable text.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const QDate kToday(2026, 3, 10);
// The alias under which makeTable loads SQLite's rowid into the working set. The register below
// puts the record number of a new row in the same column and finds an edited row by it.
const QString kRec = QStringLiteral("RECNO");
// Only the layout goes by this name: it picks the field list and the structure of the table made
// for a test. The table itself is named by TfrmVPlanBase::yearTable().
const QString kLayout = QStringLiteral("ZzPvdb.Dbf");

Currency whole(qint64 v) { return Currency::fromWhole(v); }
QVariant cash(qint64 v) { return QVariant::fromValue(whole(v)); }

// The column names in schema order. The register builds both its SQL text and its bindings from
// this one list, so a field added to the schema reaches INSERT and UPDATE without a change here.
QStringList tableColumns() {
    QStringList out;
    for (const dbf::Field& f : schema::findTable(kLayout)->fields)
        out << f.name;
    return out;
}

// The register as the windows see it: its KEKVB field, and a writer that stores the posted row by
// plain SQL (by its record when editing, the old key as guard) and keeps the working set in step
// with the table when the store fails.
class FakePlanRegister : public plans::PlanContext {
public:
    // The old key as the window hands it over, not the key being saved. An edit passes the key the
    // row had before, an add passes six zeros. The defaulted comparison lets a test compare the
    // whole call list with EXPECT_EQ.
    struct Call {
        int kpol, kpk, kfk, kekvb, kekv, sk;
        bool operator==(const Call&) const = default;
    };
    QString cxKekvb() const override { return kekvb; }
    // The arguments carry only the old key; the new values are read from the current row of
    // dxMemPvdb_gg, so the window has to fill that row before it calls. FormMode, not the key,
    // decides between INSERT and UPDATE.
    void acSaveDExecute(QObject*, int Kpol, int Kpk, int Kfk, int Kekvb, int Kekv, int Sk, const RowImage&) override {
        // Recorded before anything can throw, so a failed store counts as a call too. An empty
        // list therefore proves that the window refused the row by itself.
        calls.push_back({Kpol, Kpk, Kfk, Kekvb, Kekv, Sk});
        MemTable& t = dm->dxMemPvdb_gg;
        const QString table = sql::Connection::tableName(TfrmVPlanBase::yearTable());
        const QStringList columns = tableColumns();
        const bool adding = settings().FormMode == 1;
        try {
            if (failNext) {
                // Cleared before the throw, so exactly one store fails and the next one works
                // again.
                failNext = false;
                throw std::runtime_error("the plan table cannot be written");
            }
            if (adding) {
                QStringList names;
                // Each placeholder is its column name with a colon in front, which is why the loop
                // below can bind by the bare column name.
                for (const QString& c : columns)
                    names << ':' + c;
                sql::Query q(dm->data(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                             .arg(table, columns.join(", "), names.join(", ")));
                for (const QString& c : columns)
                    q.bind(c, t.value(c));
                q.exec();
                // The record number is known only after the INSERT. It goes into the row before
                // post, so that the same row can later be edited by rowid without reloading the
                // set.
                t.setValue(kRec, q.lastInsertRecord());
                t.post();
            } else {
                QStringList sets;
                // KVK and BUDGET are not rewritten by an edit. The binding loop below has to skip
                // the same two columns, or the bound names would no longer match the placeholders
                // of the statement.
                for (const QString& c : columns)
                    if (c != u"KVK" && c != u"BUDGET")
                        sets << c + " = :" + c;
                // The old key is bound under names with an "o" in front, because the new values
                // already use :KPOL, :KPK and the rest in the same statement. When a monthly row
                // moves from SK 11 to 12, :SK is 12 and :oSk is 11.
                sql::Query q(dm->data(), QStringLiteral("UPDATE %1 SET %2 WHERE rowid = :rec AND KPOL = :oKpol AND "
                                                        "KPK = :oKpk AND KFK = :oKfk AND KEKVB = :oKekvb AND "
                                                        "KEKV = :oKekv AND SK = :oSk")
                                             .arg(table, sets.join(", ")));
                for (const QString& c : columns)
                    if (c != u"KVK" && c != u"BUDGET")
                        q.bind(c, t.value(c));
                q.bind("rec", t.value(kRec));
                q.bind("oKpol", Kpol);
                q.bind("oKpk", Kpk);
                q.bind("oKfk", Kfk);
                q.bind("oKekvb", Kekvb);
                q.bind("oKekv", Kekv);
                q.bind("oSk", Sk);
                q.exec();
                // An UPDATE that matches no row is no SQL error, so it is turned into an exception
                // here; otherwise the window would report a save that changed nothing.
                if (q.rowsAffected() == 0)
                    throw std::runtime_error("the edited record is gone");
            }
        } catch (...) {
            // Only an add has a row of its own to take back; an edited row stands for a record
            // that is still stored, so it stays in the set. The exception goes on to the window,
            // which shows it.
            if (adding)
                t.removeCurrent();
            throw;
        }
    }

    // The value a window takes for KEKVB in a new row. A test that wants another one sets it
    // before it creates the window.
    QString kekvb = QStringLiteral("2281");
    bool failNext = false;
    std::vector<Call> calls;
};

// Every test starts with the same reference books, an empty year table and a fresh register; rows
// of the plan are added by the test itself through makeTable.
class VPlanWindowsTest : public RefBookTest {
protected:
    void SetUp() override {
        RefBookTest::SetUp();
        setToday(kToday);
        Settings& s = settings();
        s.BUDG = QStringLiteral("9900000000-101-Державний бюджет");
        s.BudgKind = QStringLiteral("ДБ");
        s.SumK = QStringLiteral("грн.");
        // With level "1" the department is not filled from the region, so tests type it. The tests
        // of the prefill switch to level "2" and give a region that starts with 26.
        s.cxRiv = QStringLiteral("1");
        s.cxObl = QStringLiteral("0605");
        fillMap("Budget.dbf", {{{"CODE", "9900000000"}, {"NAME", "Державний бюджет"}, {"KVK", 101}, {"KPOL", 1},
                                {"TAG", 0}, {"NAVK", ""}, {"VIDB", "ДБ"}}});
        // Programme 1011010 has KFK 910 in this book, yet the rows saved with it hold KFK 0: the
        // window does not copy the functional code from the programme.
        fillMap("Pklvid.dbf", {{{"KPK", 1010000}, {"KFK", 0}, {"NAMEK", "Міністерство освіти"}},
                               {{"KPK", 1011010}, {"KFK", 910}, {"NAMEK", "Загальна середня освіта"}},
                               {{"KPK", 1011020}, {"KFK", 920}, {"NAMEK", "Позашкільна освіта"}}});
        fillMap("Klvid.dbf", {{{"KFK", 70101}, {"NAMEK", "Дошкільна освіта"}}, {{"KFK", 70201}, {"NAMEK", "Школи"}}});
        fillMap("Klstt.dbf", {{{"KEKV", 2111}, {"NAMEK", "Заробітна плата"}},
                              {{"KEKV", 2120}, {"NAMEK", "Нарахування"}},
                              {{"KEKV", 2281}, {"NAMEK", "Програми"}},
                              {{"KEKV", 2282}, {"NAMEK", "Окремі заходи"}}});
        fillMap("Uzl.dbf", {{{"UZL", 6}, {"VZL", 0}, {"NAMEK", "Житомирське ГУ"}},
                            {{"UZL", 7}, {"VZL", 0}, {"NAMEK", "Закарпатське ГУ"}},
                            {{"UZL", 26}, {"VZL", 0}, {"NAMEK", "Івано-Франківське ГУ"}}});
        fillMap("Kvk_mb.dbf", {{{"KVK", 101}, {"NAMEK", "Освіта громади"}}});
        // Departments 6 and 26 have one recipient each, department 7 has two. The prefill test
        // relies on 310 being alone in department 26, and the test of a row that cannot be shown
        // relies on 999 being absent.
        fillMap("Fpo.dbf", {{{"KVK", 101}, {"KPOL", 123}, {"UZL", 6}, {"VZL", 5}, {"SRK", 3}, {"NPO", "Ліцей"}},
                            {{"KVK", 101}, {"KPOL", 201}, {"UZL", 7}, {"VZL", 8}, {"SRK", 2}, {"NPO", "Школа 1"}},
                            {{"KVK", 101}, {"KPOL", 202}, {"UZL", 7}, {"VZL", 9}, {"SRK", 3}, {"NPO", "Школа 2"}},
                            {{"KVK", 101}, {"KPOL", 310}, {"UZL", 26}, {"VZL", 4}, {"SRK", 1}, {"NPO", "Гімназія"}}});
        // The books are read into memory only after their files are filled. A test that changed a
        // book file later would have to load it again.
        load(dm->dxMemR_ZPBudg, dmsql::qrSelBudg);
        load(dm->dxMemR_ZPP, QStringLiteral("SELECT Kpk, Kfk, Namek, Namep, Prim FROM Pklvid"));
        load(dm->dxMemR_ZPF, dmsql::qrSelKFK);
        load(dm->dxMemR_ZPK, dmsql::qrSelKEKV);
        load(dm->dxMemR_Uzl, dmsql::qrSelUzl);
        load(dm->qrSelKVK_MB, dmsql::qrSelKVK_MB);
        makeTable();
        // The register is a member of the fixture and only its address is handed over, so TearDown
        // has to withdraw it before the fixture is destroyed.
        plans::setPlanRegister(&reg);
    }
    void TearDown() override {
        plans::setPlanRegister(nullptr);
        setToday(QDate());
        RefBookTest::TearDown();
    }

    QString tablePath() const { return folder + '/' + TfrmVPlanBase::yearTable(); }
    // The year table, empty or with these rows, and the working set loaded from it with the
    // record numbers in a hidden column.
    void makeTable(const QList<QVariantMap>& rows = {}) {
        // The table is made first and read second, so the set always mirrors what is stored.
        // Calling this again in a test replaces both, and the row numbers given to editing()
        // follow the order of the rows passed here.
        makeTableAt(tablePath(), kLayout, rows);
        Tdm::load(dm->dxMemPvdb_gg, *data,
                  QStringLiteral("SELECT rowid AS %1, * FROM %2")
                      .arg(kRec, sql::Connection::tableName(TfrmVPlanBase::yearTable())));
    }
    // A stored row: department 6, recipient 123 of level 3, programme 1011010, KEKVB 2281.
    static QVariantMap row(int sk, int kekv, const QVariantMap& amounts = {}, int kvk = 101, int kpol = 123) {
        // Amounts not passed in are left out of the row and read back as empty text, while a row
        // saved by a window has 0 there. The expected strings of the tests depend on that
        // difference.
        QVariantMap r{{"BUDGET", "9900000000"}, {"SRK", 3},     {"KVK", kvk},   {"KPOL", kpol}, {"UZL", 6},
                      {"VZL", 5},               {"KPK", 1011010}, {"KFK", 0},   {"KEKVB", 2281}, {"KEKV", kekv},
                      {"SK", sk}};
        // Written over the defaults, so a key that is already in the row would be replaced and not
        // added twice.
        for (auto it = amounts.cbegin(); it != amounts.cend(); ++it)
            r[it.key()] = it.value();
        return r;
    }
    // Row kind 10 is the annual plan; the two amounts are its general and special funds.
    static QVariantMap annual(int kekv, qint64 general, qint64 special = 0, int kvk = 101, int kpol = 123) {
        return row(10, kekv, {{"SUTVG", cash(general)}, {"SUTVSG", cash(special)}}, kvk, kpol);
    }
    // Row kind 11 or 12 picks the monthly fund. The whole year is put into the first month, so the
    // stored year agrees with the sum of its months.
    static QVariantMap monthly(int sk, int kekv, qint64 year) {
        return row(sk, kekv, {{"SUTVR", cash(year)}, {"SUTV1", cash(year)}});
    }
    // One string per row, its columns joined by "|". The query has no ORDER BY, so the expected
    // lists follow the order in which the rows were put into the table.
    QStringList stored(const QString& columns) {
        return dataRows(QStringLiteral("SELECT %1 FROM %2")
                            .arg(columns, sql::Connection::tableName(TfrmVPlanBase::yearTable())));
    }
    // Texts gather here over the whole test; a test that checks several saves calls
    // ui.clearShown() between them or expects the list to have grown.
    QStringList errors() const {
        QStringList out;
        for (const auto& s : ui.shown())
            if (s.kind == ia::BoxKind::Error || s.kind == ia::BoxKind::AppError)
                out << s.text;
        return out;
    }
    // Runs the check that leaving the field would run, without moving the focus. A field that has
    // no check counts as left successfully.
    static bool leave(QWidget* field) {
        FocusCheck* check = FocusCheck::of(field);
        return !check || check->run();
    }
    // setText alone leaves the code unread, so the check is run right after it; this is what looks
    // the code up and refreshes the sums that depend on it.
    static bool enter(QLineEdit* field, const QString& text) {
        field->setText(text);
        return leave(field);
    }
    static double amount(const MoneyEdit* e) { return e->value().toDouble(); }

    template <class W>
    std::unique_ptr<W> adding() {
        // The mode is set twice on purpose: the window gets it as an argument, the register reads
        // it from the settings when the row is stored. The two have to agree, or a new row would
        // go to the UPDATE branch.
        settings().FormMode = 1;
        auto w = std::make_unique<W>(dm->dxMemPvdb_gg, 1);
        w->prepare();
        return w;
    }
    template <class W>
    std::unique_ptr<W> editing(int r) {
        // The window shows the current row of the set, so the row is chosen before the window is
        // built.
        dm->dxMemPvdb_gg.setCurrentRow(r);
        settings().FormMode = 0;
        auto w = std::make_unique<W>(dm->dxMemPvdb_gg, 0);
        w->prepare();
        return w;
    }
    // A new row with its codes entered and left: programme 1011010 (under "МБ" functional code
    // 70101), department 6, recipient 123.
    template <class W>
    std::unique_ptr<W> addingWithCodes(const QString& kekv) {
        auto w = adding<W>();
        // The budget kind decides which code field is in use, so a test has to set BudgKind before
        // calling this.
        const bool mb = settings().BudgKind == QStringLiteral("МБ");
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns a window. The department goes in before the recipient, who is
        // looked up in that department's network.
        EXPECT_TRUE(enter(mb ? w->cxKfk : w->cxKpk, mb ? "70101" : "1011010"));
        EXPECT_TRUE(enter(w->cxUzl, "6"));
        EXPECT_TRUE(enter(w->cxKpol, "123"));
        EXPECT_TRUE(enter(w->cxKekv, kekv));
        return w;
    }

    FakePlanRegister reg;
};

}  // namespace

// The stored rows are of kinds 10 and 11, so the annual window and monthly fund 0 meet a row of
// their own kind. Fund 1 is kind 12, which is free, so the same codes are accepted there.
TEST_F(VPlanWindowsTest, ASecondRowWithTheSameKeyAndKindIsRefusedWithItsKeyLine) {
    const QString annualTail = " показники плану використання бюджетних коштів раніше внесені в базу!";
    const QString monthlyTail = " показники помісячного плану використання бюджетних коштів раніше внесені в базу!";
    // The recipient is padded to five digits in the message: 123 is shown as 00123.
    const QString key = "Виявлено помилки:\r\n\r\nПо одержувачу бюджетних коштів: 00123; КПК: 1011010; КФК: 0; "
                        "КЕКВ: 2281; Код показника: 2282\r\n";
    // The same key once in the annual plan and once in each fund of the monthly plan.
    makeTable({annual(2282, 10), monthly(11, 2282, 20)});
    const struct {
        int fund;  // -1 annual, else the monthly fund
        QString refusal;
    } cases[] = {{-1, key + annualTail}, {0, key + monthlyTail}, {1, ""}};
    for (const auto& c : cases) {
        ui.clearShown();
        bool saved = false;
        if (c.fund < 0) {
            auto w = addingWithCodes<TfrmVPlanR>("2282");
            w->cxSUTVG->setValue(whole(5));
            saved = w->acSaveExecute();
        } else {
            auto w = addingWithCodes<TfrmVPlanm>("2282");
            w->cxRadioGroup1->setItemIndex(c.fund);
            w->cxSUTV[1]->setValue(whole(5));
            saved = w->acSaveExecute();
        }
        // An empty refusal text stands for a save that has to succeed, so the same field drives
        // both checks.
        EXPECT_EQ(saved, c.refusal.isEmpty());
        EXPECT_EQ(errors(), c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal});
    }
    // The two refused saves left their rows untouched. The accepted row has 5 in SUTVR although
    // only the first month was set, since the year is summed at save.
    EXPECT_EQ(stored("SK, KEKVB, KEKV, SUTVG, SUTVR"), (QStringList{"10|2281|2282|10|", "11|2281|2282||20", "12|2281|2282|0|5"}));
}

// Two copies of the program on one data folder, each adding the annual row of one key, F4 at the
// same moment: one stores it, the other copy gets the key line.
TEST_F(VPlanWindowsTest, OfTwoCopiesAddingOneKeyAtOnceOneStoresIt) {
    // Both windows pass their code checks while the table is still empty, so neither could have
    // been warned of the other's row when it was filled in.
    auto first = addingWithCodes<TfrmVPlanR>("2282");
    first->cxSUTVG->setValue(whole(5));
    auto second = addingWithCodes<TfrmVPlanR>("2282");
    second->cxSUTVG->setValue(whole(7));
    const twocopies::AtOnce at = twocopies::pressSaveAtOnce(ui, *first, *second);
    EXPECT_TRUE(at.raced);
    EXPECT_EQ(at.first.shown, QStringList());
    EXPECT_EQ(at.second.shown,
              QStringList{"Виявлено помилки:\r\n\r\nПо одержувачу бюджетних коштів: 00123; КПК: 1011010; КФК: 0; "
                          "КЕКВ: 2281; Код показника: 2282\r\n показники плану використання бюджетних коштів раніше "
                          "внесені в базу!"});
    // The amount tells whose row was stored: 5 belongs to the first window, 7 would be the second
    // one's.
    EXPECT_EQ(stored("SK, KEKV, SUTVG"), QStringList{"10|2282|5"});
}

TEST_F(VPlanWindowsTest, UnderLocalBudgetsTheFunctionalCodeIsStoredAndTheProgrammeIsZero) {
    // Set before the window is made, because the visible code field and the captions depend on it.
    settings().BudgKind = QStringLiteral("МБ");
    auto w = addingWithCodes<TfrmVPlanR>("2111");
    EXPECT_FALSE(w->cxKpk->isVisibleTo(w.get()));
    // The hidden programme field holds "0" rather than empty text, and that zero is what is stored
    // in KPK and named in the key line.
    EXPECT_EQ(w->cxKpk->text(), "0");
    EXPECT_EQ(w->laKpkG->text(), "ЗФ по КФК");
    w->cxSUTVG->setValue(whole(40));
    ASSERT_TRUE(w->acSaveExecute());
    EXPECT_EQ(stored("KPK, KFK, KEKVB, KEKV, SUTVG"), QStringList{"0|70101|2281|2111|40"});
    EXPECT_EQ(amount(w->cxCurrencyEdit12), 40);  // the sum by functional code holds the new row

    // The add window stays open after a save and keeps its other codes, so entering the KEKV again
    // is enough to repeat the key just stored.
    ASSERT_TRUE(enter(w->cxKekv, "2111"));
    EXPECT_FALSE(w->acSaveExecute());
    EXPECT_EQ(errors(), QStringList{"Виявлено помилки:\r\n\r\nПо одержувачу бюджетних коштів: 00123; КПК: 0; "
                                    "КФК: 70101; КЕКВ: 2281; Код показника: 2111\r\n показники плану використання "
                                    "бюджетних коштів раніше внесені в базу!"});
}

// The two cases use different KEKV codes so that the second row is not refused as a duplicate of
// the first.
TEST_F(VPlanWindowsTest, TheMonthsMakeTheYearAlsoWhenSavedFromAMonthField) {
    const struct {
        bool f4;
        QString kekv;
    } cases[] = {{false, "2281"}, {true, "2282"}};
    for (const auto& c : cases) {
        auto w = addingWithCodes<TfrmVPlanm>(c.kekv);
        w->cxSUTV[1]->setValue(whole(100));
        ASSERT_TRUE(leave(w->cxSUTV[1]));
        if (c.f4) {
            // setText leaves 200 as text that no check has read. The save has to take it in and
            // sum the year again before storing: 100 + 200 = 300.
            w->cxSUTV[2]->setText("200");  // typed, never left
            w->acSave->trigger();
        } else {
            w->cxSUTV[2]->setValue(whole(200));
            ASSERT_TRUE(leave(w->cxSUTV[2]));
            EXPECT_EQ(amount(w->cxSUTVR), 300);
            EXPECT_TRUE(w->acSaveExecute());
        }
        EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
    }
    // Both ways of saving give the same amounts, and the months not entered and the annual columns
    // are stored as 0, not left empty.
    EXPECT_EQ(stored("SK, KEKV, SUTVR, SUTV1, SUTV2, SUTV3, SUTVG, SUTVSG"),
              (QStringList{"11|2281|300|100|200|0|0|0", "11|2282|300|100|200|0|0|0"}));
}

// A code typed and saved by F4 from inside its field, never left: refused with the field's own
// text, the focus kept on it, nothing stored; in the annual and the monthly window alike.
TEST_F(VPlanWindowsTest, F4FromACodeFieldChecksItAgainstItsBookAndStoresNothing) {
    const struct {
        const char* field;
        const char* text;
        const char* message;
    } cases[] = {{"cxKekv", "9999", "Введений КЕКВ відсутній в довіднику!"},
                 {"cxKpk", "1019999", "Введений КПК відсутній в довіднику!"}};
    // A generic lambda, because the two windows are different types; that also makes the
    // "template" keyword before findChild necessary. An ASSERT that fails in here ends only the
    // lambda, not the test.
    const auto check = [&](auto& w, QWidget* amountField, const char* window) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(window) + " " + c.field);
            auto* field = w.template findChild<QLineEdit*>(QString::fromLatin1(c.field));
            ASSERT_TRUE(field);
            const QString was = field->text();
            field->setText(QString::fromLatin1(c.text));
            // The save checks the field that has the focus, so the focus has to be on the wrong
            // code before the action is triggered.
            field->setFocus();
            ui.clearShown();
            w.acSave->trigger();
            EXPECT_EQ(errors(), QStringList{QString::fromUtf8(c.message)});
            EXPECT_EQ(w.focusWidget(), field);
            EXPECT_TRUE(stored("KPOL").isEmpty());
            EXPECT_TRUE(reg.calls.empty());
            // The good code goes back in, so that the next case has one wrong code only and gives
            // exactly one message.
            field->setText(was);
        }
        // The same row with its codes in their books is stored.
        amountField->setFocus();
        ui.clearShown();
        w.acSave->trigger();
        EXPECT_TRUE(errors().isEmpty()) << window << ": " << errors().join('\n').toStdString();
        EXPECT_EQ(stored("KPK, KEKV"), QStringList{"1011010|2282"}) << window;
        // Empties the table and the call list for the next window, whose first checks expect that
        // nothing is stored and no call was made.
        makeTable();
        reg.calls.clear();
    };
    {
        auto w = addingWithCodes<TfrmVPlanR>("2282");
        w->cxSUTVG->setValue(whole(100));
        check(*w, w->cxSUTVG, "annual");
    }
    {
        auto w = addingWithCodes<TfrmVPlanm>("2282");
        w->cxSUTV[1]->setValue(whole(100));
        ASSERT_TRUE(leave(w->cxSUTV[1]));
        check(*w, w->cxSUTV[1], "monthly");
    }
}

TEST_F(VPlanWindowsTest, AMonthlyRowMayChangeItsFundUnlessTheOtherFundHoldsTheKey) {
    // Rows 0 and 1 hold one key in both funds, row 2 holds its key in fund 11 only. Moving row 0
    // to fund 12 therefore meets row 1, while row 2 can move freely.
    makeTable({monthly(11, 2281, 10), monthly(12, 2281, 20), monthly(11, 2282, 30)});
    {
        auto w = editing<TfrmVPlanm>(0);
        EXPECT_EQ(w->cxSk->text(), "11");
        w->cxRadioGroup1->setItemIndex(1);
        EXPECT_EQ(w->cxSk->text(), "12");
        EXPECT_FALSE(w->acSaveExecute());
        EXPECT_EQ(errors(), QStringList{"Виявлено помилки:\r\n\r\nПо одержувачу бюджетних коштів: 00123; КПК: 1011010; "
                                        "КФК: 0; КЕКВ: 2281; Код показника: 2281\r\n показники помісячного плану "
                                        "використання бюджетних коштів раніше внесені в базу!"});
        // The refusal comes from the window's own duplicate test, before the register is asked to
        // store anything.
        EXPECT_TRUE(reg.calls.empty());
    }
    ui.clearShown();
    auto w = editing<TfrmVPlanm>(2);
    w->cxRadioGroup1->setItemIndex(1);
    EXPECT_TRUE(w->acSaveExecute());
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(stored("SK, KEKV, SUTVR"), (QStringList{"11|2281|10", "12|2281|20", "12|2282|30"}));
    // The last number is 11, the fund before the change: the register finds the record by its old
    // key while the row already carries 12.
    EXPECT_EQ(reg.calls, (std::vector<FakePlanRegister::Call>{{123, 1011010, 0, 2281, 2282, 11}}));
}

TEST_F(VPlanWindowsTest, TheDepartmentComesFromTheRegionAndItsOnlyRecipientFillsTheRow) {
    // Level "2" turns on the prefill, and region 2601 gives department 26. The monthly prefill
    // test below gets the same department from "26" alone.
    settings().cxRiv = QStringLiteral("2");
    settings().cxObl = QStringLiteral("2601");
    // Both rows count in the sums by KVK: 70 + 5 = 75 and 8 + 1 = 9. Only the first belongs to
    // recipient 310, so the recipient's sums are 70 and 8.
    makeTable({annual(2111, 70, 8, 101, 310), annual(2120, 5, 1, 101, 123)});
    auto w = adding<TfrmVPlanR>();
    EXPECT_EQ(w->cxUzl->text(), "26");
    EXPECT_EQ(w->cxNob->text(), "Івано-Франківське ГУ");
    EXPECT_EQ(w->cxKpol->text(), "310");
    EXPECT_EQ(w->cxSrk->text(), "1");
    EXPECT_EQ(w->cxKekvb->text(), "2281");
    EXPECT_EQ(w->cxkvk->text(), "101");
    EXPECT_EQ(amount(w->cxCurrencyEdit10), 75);  // by KVK
    EXPECT_EQ(amount(w->cxCurrencyEdit11), 9);
    EXPECT_EQ(amount(w->cxCurrencyEdit14), 70);  // by recipient, read at once for the only one
    EXPECT_EQ(amount(w->cxCurrencyEdit15), 8);
    ASSERT_TRUE(enter(w->cxKpk, "1011010"));
    ASSERT_TRUE(enter(w->cxKekv, "2282"));
    w->cxSUTVG->setValue(whole(1));
    ASSERT_TRUE(w->acSaveExecute());
    // VZL 4 and SRK 1 come from the network row of recipient 310; neither the department nor the
    // recipient was typed in this test.
    EXPECT_EQ(stored("UZL, VZL, KPOL, SRK, KEKV").last(), "26|4|310|1|2282");
}

TEST_F(VPlanWindowsTest, ASumShowsZeroUntilItsCodeIsReadAndThenTheStoredSumWithTheAmount) {
    // Both rows share KVK and programme, but only the first is of recipient 123. With 7 typed, the
    // sums are 1000 + 50 + 7 = 1057 by KVK and programme, and 1000 + 7 = 1007 by recipient.
    makeTable({annual(2111, 1000, 300), annual(2120, 50, 0, 101, 201)});
    auto w = adding<TfrmVPlanR>();
    w->cxSUTVG->setValue(whole(7));
    EXPECT_EQ(amount(w->cxCurrencyEdit10), 1057);  // the KVK's sum was read on opening
    // Zero and not 7: the typed amount is not added to a sum whose code has not been read yet.
    EXPECT_EQ(amount(w->cxCurrencyEdit12), 0);
    EXPECT_EQ(amount(w->cxCurrencyEdit14), 0);
    ASSERT_TRUE(enter(w->cxKpk, "1011010"));
    EXPECT_EQ(amount(w->cxCurrencyEdit12), 1057);
    EXPECT_EQ(amount(w->cxCurrencyEdit13), 300);
    EXPECT_EQ(amount(w->cxCurrencyEdit14), 0);
    ASSERT_TRUE(enter(w->cxUzl, "6"));
    ASSERT_TRUE(enter(w->cxKpol, "123"));
    EXPECT_EQ(amount(w->cxCurrencyEdit14), 1007);
    // No field is left here: in the annual window the sums follow the value itself. The special
    // fund gives 300 + 2 = 302 in all three.
    w->cxSUTVSG->setValue(whole(2));
    EXPECT_EQ(amount(w->cxCurrencyEdit11), 302);
    EXPECT_EQ(amount(w->cxCurrencyEdit13), 302);
    EXPECT_EQ(amount(w->cxCurrencyEdit15), 302);
}

TEST_F(VPlanWindowsTest, AChangeOfFundShowsTheProgrammeAndRecipientSumsAsZeroUntilTheirFieldsAreLeft) {
    makeTable({monthly(11, 2111, 10), monthly(12, 2111, 70)});
    auto w = addingWithCodes<TfrmVPlanm>("2282");
    EXPECT_EQ(amount(w->cxCurrencyEdit15), 10);
    EXPECT_EQ(amount(w->cxCurrencyEdit13), 10);
    EXPECT_EQ(amount(w->cxCurrencyEdit11), 10);
    // The new fund's sum by KVK is read at once, 70 instead of 10. The sums by programme and
    // recipient still belong to the old fund, so they drop to 0 until their codes are read again.
    w->cxRadioGroup1->setItemIndex(1);
    EXPECT_EQ(amount(w->cxCurrencyEdit15), 70);
    EXPECT_EQ(amount(w->cxCurrencyEdit13), 0);
    EXPECT_EQ(amount(w->cxCurrencyEdit11), 0);
    w->cxSUTV[1]->setValue(whole(5));
    ASSERT_TRUE(leave(w->cxSUTV[1]));
    EXPECT_EQ(amount(w->cxCurrencyEdit15), 75);
    EXPECT_EQ(amount(w->cxCurrencyEdit13), 0);
    EXPECT_EQ(amount(w->cxCurrencyEdit11), 0);
    // The code has not changed, but leaving its field reads the sum again: 70 stored in fund 12
    // plus the 5 typed gives 75.
    ASSERT_TRUE(leave(w->cxKpk));
    EXPECT_EQ(amount(w->cxCurrencyEdit13), 75);
    ASSERT_TRUE(leave(w->cxKpol));
    EXPECT_EQ(amount(w->cxCurrencyEdit11), 75);
}

TEST_F(VPlanWindowsTest, AnEditedAnnualRowMovesItsSumsByTheChangeAndKeepsItsKey) {
    makeTable({annual(2111, 1000), annual(2120, 400)});
    auto w = editing<TfrmVPlanR>(0);
    EXPECT_EQ(amount(w->cxSUTVG), 1000);
    EXPECT_EQ(amount(w->cxCurrencyEdit10), 1400);
    // The sums already contain the row's stored 1000, so only the difference is added: 1400 - 1000
    // + 1500 = 1900. Adding the full amount would count the row twice and show 2900.
    w->cxSUTVG->setValue(whole(1500));
    EXPECT_EQ(amount(w->cxCurrencyEdit10), 1900);
    EXPECT_EQ(amount(w->cxCurrencyEdit12), 1900);
    EXPECT_EQ(amount(w->cxCurrencyEdit14), 1900);
    EXPECT_TRUE(w->acSaveExecute());
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(stored("SK, KEKVB, KEKV, SUTVG"), (QStringList{"10|2281|2111|1500", "10|2281|2120|400"}));
    EXPECT_EQ(reg.calls, (std::vector<FakePlanRegister::Call>{{123, 1011010, 0, 2281, 2111, 10}}));
}

TEST_F(VPlanWindowsTest, ARowThatCannotBeShownDoesNotOpenItsWindow) {
    // The recipient is not in the network of its department.
    makeTable({annual(2111, 1000, 0, 101, 999), monthly(11, 2111, 5)});
    dm->dxMemPvdb_gg.setCurrentRow(0);
    int opened = 0;
    // Stands in for the user at a modal window: it counts the opening and closes it at once, so
    // the test cannot block if a window does open.
    ui.onModal([&](QDialog*) {
        ++opened;
        return QDialog::Rejected;
    });
    EditVPlanR(QString(), dm->dxMemPvdb_gg, 0);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(errors(), QStringList{"Код одержувача(КПОЛ) відсутній в довіднику мережі(FPO.dbf) !"});
    // A row that can be shown opens.
    dm->dxMemPvdb_gg.setCurrentRow(1);
    EditVPlanm(QString(), dm->dxMemPvdb_gg, 0);
    // The counter was never reset, so 1 means that the second call opened its window and the first
    // did not.
    EXPECT_EQ(opened, 1);
}

TEST_F(VPlanWindowsTest, AnAddStaysOpenWithTheCodesAndSumsThatHoldTheNewRow) {
    makeTable({annual(2111, 100, 10)});
    reg.kekvb = QStringLiteral("2282");
    auto w = addingWithCodes<TfrmVPlanR>("2120");
    w->cxSUTVG->setValue(whole(30));
    w->cxSUTVSG->setValue(whole(4));
    EXPECT_TRUE(w->acSaveExecute());
    // The new row carries KEKVB 2282 from the register, the older one keeps 2281. SUTVR is empty
    // in the row made by the fixture and 0 in the row saved by the window.
    EXPECT_EQ(stored("SK, BUDGET, SRK, KVK, UZL, VZL, KPOL, KPK, KFK, KEKVB, KEKV, SUTVG, SUTVSG, SUTVR"),
              (QStringList{"10|9900000000|3|101|6|5|123|1011010|0|2281|2111|100|10|",
                           "10|9900000000|3|101|6|0|123|1011010|0|2282|2120|30|4|0"}));
    EXPECT_EQ(reg.calls, (std::vector<FakePlanRegister::Call>{{0, 0, 0, 0, 0, 0}}));
    EXPECT_EQ(dm->dxMemPvdb_gg.rowCount(), 2);
    EXPECT_NE(w->result(), QDialog::Accepted);
    EXPECT_EQ(w->cxKpk->text(), "1011010");
    EXPECT_EQ(w->cxKpol->text(), "123");
    // Only the KEKV and the amounts are cleared for the next row; the programme and the recipient
    // stay.
    EXPECT_EQ(w->cxKekv->text(), "");
    EXPECT_EQ(amount(w->cxSUTVG), 0);
    EXPECT_EQ(amount(w->cxSUTVSG), 0);
    // 100 stored before plus 30 just saved. The amount field is back at 0, so the new row is
    // counted once; the special fund gives 10 + 4 = 14 in the same way.
    for (MoneyEdit* e : {w->cxCurrencyEdit10, w->cxCurrencyEdit12, w->cxCurrencyEdit14})
        EXPECT_EQ(amount(e), 130) << e->objectName().toStdString();
    for (MoneyEdit* e : {w->cxCurrencyEdit11, w->cxCurrencyEdit13, w->cxCurrencyEdit15})
        EXPECT_EQ(amount(e), 14) << e->objectName().toStdString();

    // A store that fails is shown; the window keeps what was typed and the set what was stored.
    ASSERT_TRUE(enter(w->cxKekv, "2281"));
    w->cxSUTVG->setValue(whole(9));
    reg.failNext = true;
    EXPECT_FALSE(w->acSaveExecute());
    // The shown messages were not cleared since the test began, so a single one also proves that
    // the first save raised none.
    EXPECT_EQ(errors().size(), 1);
    EXPECT_EQ(w->cxKekv->text(), "2281");
    // The register removed the row it could not store, so the set still matches the two rows of
    // the table.
    EXPECT_EQ(dm->dxMemPvdb_gg.rowCount(), 2);
    EXPECT_EQ(stored("KEKV").size(), 2);
}

TEST_F(VPlanWindowsTest, AmountsShowKopecksOnlyUnderTheKopecksSetting) {
    const struct {
        QString sumK, mask;
        int decimals;
    } cases[] = {{"грн.", ",0;-,0", 0}, {"коп.", ",0.00;-,0.00", 2}};
    for (const auto& c : cases) {
        settings().SumK = c.sumK;
        // The windows are built but not prepared, so the format has to be set in their
        // constructors, from the setting as it stands at that moment.
        TfrmVPlanR r(dm->dxMemPvdb_gg, 1);
        TfrmVPlanm m(dm->dxMemPvdb_gg, 1);
        for (MoneyEdit* e : {r.cxSUTVG, r.cxSUTVSG, m.cxSUTV[1], m.cxSUTV[12]}) {
            EXPECT_EQ(e->decimals(), c.decimals) << e->objectName().toStdString();
            EXPECT_EQ(e->displayFormat(), c.mask) << e->objectName().toStdString();
        }
        // These boxes show computed sums, so only their mask is compared, not the number of
        // decimals that can be typed.
        for (MoneyEdit* e : {r.cxCurrencyEdit10, m.cxSUTVR, m.cxCurrencyEdit15})
            EXPECT_EQ(e->displayFormat(), c.mask) << e->objectName().toStdString();
    }
}

TEST_F(VPlanWindowsTest, AMonthlyRecipientFoundByThePrefillIsReadWithTheFirstYearSum) {
    settings().cxRiv = QStringLiteral("2");
    settings().cxObl = QStringLiteral("26");
    // The year is 25 with no months given. The row counts for the KVK sum at once, while recipient
    // 310, though already filled in, shows 0 until the first month is left.
    makeTable({row(11, 2111, {{"SUTVR", cash(25)}}, 101, 310)});
    auto w = adding<TfrmVPlanm>();
    EXPECT_EQ(w->cxKpol->text(), "310");
    EXPECT_EQ(amount(w->cxCurrencyEdit15), 25);
    EXPECT_EQ(amount(w->cxCurrencyEdit11), 0);
    EXPECT_EQ(amount(w->cxCurrencyEdit13), 0);  // no programme code yet
    // Leaving the month brings the year to 10: the KVK sum becomes 25 + 10 = 35, and the
    // recipient's sum is read along with it and shows 35 too.
    w->cxSUTV[1]->setValue(whole(10));
    ASSERT_TRUE(leave(w->cxSUTV[1]));
    EXPECT_EQ(amount(w->cxCurrencyEdit15), 35);
    EXPECT_EQ(amount(w->cxCurrencyEdit11), 35);
    EXPECT_EQ(amount(w->cxCurrencyEdit13), 0);
}

TEST_F(VPlanWindowsTest, AnEmptyRowListsEveryMissingCodeAndStoresNothing) {
    auto w = adding<TfrmVPlanm>();
    // A lone space has to count as no recipient; the save trims it, and the field is empty
    // afterwards.
    w->cxKpol->setText(" ");
    EXPECT_FALSE(w->acSaveExecute());
    // All missing codes come in one message, so the test expects a list of one text with five
    // lines. The level is among them because it comes with the recipient.
    EXPECT_EQ(errors(), QStringList{"Виявлено помилки:\r\n\r\nВідсутній КПК !\r\nВідсутній КЕКВ!\r\nВідсутній код ГУЗЛВ "
                                    "!\r\nВідсутній код одержувача(КПОЛ) !\r\nВідсутній рівень розпорядника !"});
    EXPECT_EQ(w->cxKpol->text(), "");
    EXPECT_TRUE(reg.calls.empty());
    EXPECT_EQ(dm->dxMemPvdb_gg.rowCount(), 0);
}

// A stored monthly row whose year is not the sum of its months: a save stores the year the window
// shows, from whatever month the keys are in (or the year), by F4 or «Зберегти»; a month changed
// takes the year with it. The annual window keeps no sum of parts: its two funds are typed.
TEST_F(VPlanWindowsTest, AStoredYearThatIsNotItsMonthsIsStoredAsShownWhateverFieldHasTheKeys) {
    using support::KeysBy;
    // The amounts below have kopecks, so the setting has to allow them before a window is made.
    settings().SumK = QStringLiteral("коп.");
    // Twelve months of 100.01 make 1200.12, far from the stored 9999.99, so any recalculation of
    // the year during a plain save would show.
    QVariantMap amounts{{"SUTVR", QVariant::fromValue(Currency::parse("9999.99"))}};
    QStringList months;
    for (int m = 1; m <= 12; ++m) {
        amounts[QStringLiteral("SUTV%1").arg(m)] = QVariant::fromValue(Currency::parse("100.01"));
        months << QStringLiteral("cxSUTV%1").arg(m);
    }
    const QString columns = "SUTVR, SUTV1, SUTV6, SUTV12";
    for (const support::SaveFrom& c : support::savesFrom(months, {"cxSUTVR"})) {
        SCOPED_TRACE(describe(c));
        // The row is made anew for each way of saving, so a year changed by one save cannot hide a
        // fault in the next.
        makeTable({row(11, 2281, amounts)});
        const QStringList asStored = stored(columns);
        auto w = editing<TfrmVPlanm>(0);
        // The window is really shown and active here, because keys and clicks are sent to it as a
        // user would send them.
        ASSERT_TRUE(showActive(w.get()));
        auto* field = w->findChild<MoneyEdit*>(c.field);
        ASSERT_TRUE(field);
        ASSERT_TRUE(support::keysInto(field, c.keys));
        // Entering a field, by whatever means, must not sum the months again.
        EXPECT_EQ(amount(w->cxSUTVR), 9999.99);
        ui.clearShown();
        support::saveBy(c.saved, w->bSave);
        EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
        EXPECT_EQ(saveNoticeText(w.get()), "");
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(stored(columns), asStored);
    }

    makeTable({row(11, 2281, amounts)});
    auto w = editing<TfrmVPlanm>(0);
    ASSERT_TRUE(showActive(w.get()));
    ASSERT_TRUE(support::keysInto(w->cxSUTV[6], KeysBy::Click));
    // With the old text selected, the typed 0 replaces it instead of being inserted into it.
    w->cxSUTV[6]->selectAll();
    typeText("0");
    // Eleven months of 100.01 are left: 1100.11. The year changes while the key focus is still in
    // the month, before F4 is pressed.
    EXPECT_EQ(amount(w->cxSUTVR), 1100.11);
    pressKey(Qt::Key_F4);
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
    EXPECT_EQ(stored("SUTVR, SUTV6"), QStringList{"1100.11|0"});
}
