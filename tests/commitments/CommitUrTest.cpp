// The legal commitment window: its filling from the register or the edited row, the register
// number, the checks on leaving a field and on saving (in their order), the row stored by the kind
// of budget through the register's writer, and what a failed store leaves behind.

#include "AprilRegisterFixture.h"

#include "support/FailingWrites.h"

#include "commitments/Register.h"
#include "commitments/clCommitUr.h"
#include "documents/clR_Docum.h"
#include "platform/text/Currency.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/Editors.h"
#include "refbooks/clBookFrame.h"
#include "refbooks/clNDI.h"
#include "support/BookPick.h"
#include "support/TwoCopies.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QTableView>
#include <QDir>
#include <QKeyEvent>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>

namespace {

using aprilreg::kAcc;
const QString kOtherAcc = QStringLiteral("35419999999999");
using aprilreg::kToday;

Currency whole(qint64 v) { return Currency::fromWhole(v); }
QVariant cash(qint64 v) { return QVariant::fromValue(whole(v)); }

// A stored legal commitment.
QVariantMap legal(int np, const QString& ndoc, qint64 s, const QDate& dater = kToday, int nree = 1) {
    return {{"OP", 0},        {"NP", np},         {"DATER", dater},  {"EDRPOUR", "12345678"}, {"RRAX", kAcc},
            {"KVK", 101},     {"KPK", 1011010},   {"KPOL", 12345},   {"S", cash(s)},          {"KEKV", 2240},
            {"SO", cash(0)},  {"DATEDOC", QDate(2026, 4, 1)},        {"NDOC", ndoc},          {"SK", 1},
            {"NAMER", "Ліцей"}, {"DATEPOCH", QDate(2026, 4, 1)},     {"DATETERM", QDate(2026, 12, 31)},
            {"BUDGET", "9900000000"}, {"NREE", nree}};
}

class CommitUrTest : public AprilRegisterTest {
protected:
    void SetUp() override {
        AprilRegisterTest::SetUp();
        Settings& s = settings();
        s.NameR = QStringLiteral("Ліцей");
        s.EDRPOU = QStringLiteral("12345678");
        s.BUDG = QStringLiteral("0100000000-10-ДБ-Обласний бюджет");
        s.VidB = QStringLiteral("ДБ");
        DocTest::fill("Klstt.dbf", {{{"KEKV", 2210}, {"NAMEK", "Предмети"}}, {{"KEKV", 2240}, {"NAMEK", "Послуги"}}});
        DocTest::fill("Accounts.dbf", {{{"SK", 2}, {"ACCOUNT", kAcc}, {"NAZ", "Рахунок"}, {"KPK", 1011010}, {"TAG", 0}}});
        DocTest::fill("Budget.dbf", {{{"CODE", "0100000000"}, {"NAME", "Обласний бюджет"}, {"KVK", 10}, {"KPOL", 12345},
                                      {"TAG", 0}, {"VIDB", "ДБ"}}});
        DocTest::fill("TPklvkmb.dbf", {{{"KTPK", "0150"}, {"KFK", 10116}},
                                       {{"KTPK", "1010"}, {"KFK", 70101}},
                                       {{"KTPK", "0010"}, {"KFK", 111}}});
        loadCaches();
        reg.Period = docs::PeriodKind::Month;
    }
    void loadCaches() {
        load(dm->dxMemR_ZPK, dmsql::qrSelKEKV);
        load(dm->dxMemR_ACC, QStringLiteral("SELECT Sk, Account, Naz, Kpk, Tag FROM Accounts"));
        load(dm->dxMemR_ZPBudg, dmsql::qrSelBudg);
        load(dm->qrSelTPklvkmb, dmsql::qrSelTPklvkmb);
    }
    // A window that adds, filled from the register, with a commitment that passes every check.
    std::unique_ptr<TfrmCommitUr> adding() {
        auto w = std::make_unique<TfrmCommitUr>(dm->dxMemR_ZU, 1);
        w->prepare();
        w->KEKV->setText("2240");
        w->nDoc->setText("Д-1");
        w->Amount->setValue(whole(1000));
        w->Note->setText("Умова");
        return w;
    }
    // A window that edits row `row` of the working set, as the register opens it.
    std::unique_ptr<TfrmCommitUr> editing(int row) {
        dm->dxMemR_ZU.setCurrentRow(row);
        reg.rememberEdit(docs::DocTab::Legal);
        auto w = std::make_unique<TfrmCommitUr>(dm->dxMemR_ZU, 0);
        w->prepare();
        return w;
    }
    QStringList errors() const {
        QStringList out;
        for (const Shown& s : ui.shown())
            if (s.kind == ia::BoxKind::Error || s.kind == ia::BoxKind::AppError)
                out << s.text;
        return out;
    }
    // The stored rows and the working set, as "NP|NDOC|S|OP" each, in record order.
    QStringList stored() { return rows("SELECT NP, NDOC, S, OP FROM URZB"); }
    QStringList working() {
        QStringList out;
        const MemTable& t = dm->dxMemR_ZU;
        for (int r = 0; r < t.rowCount(); ++r)
            out << QStringList{t.value(r, "NP").toString(), t.value(r, "NDOC").toString(),
                               t.value(r, "S").value<Currency>().toString(0), t.value(r, "OP").toString()}
                       .join('|');
        return out;
    }
};

TEST_F(CommitUrTest, AddingTakesTheRegistersDayOrTodayAndTheEndOfItsMonth) {
    const struct {
        docs::PeriodKind period;
        QDate day, end;
    } cases[] = {{docs::PeriodKind::Month, kToday, QDate(2026, 4, 30)},
                 {docs::PeriodKind::Day, QDate(2026, 2, 3), QDate(2026, 2, 28)}};
    for (const auto& c : cases) {
        reg.Period = c.period;
        reg.stDa = QDate(2026, 2, 3);
        TfrmCommitUr w(dm->dxMemR_ZU, 1);
        w.prepare();
        for (DateEdit* d : {w.BaseDate, w.DateDoc, w.DatePoch})
            EXPECT_EQ(d->date(), c.day) << d->objectName().toStdString();
        EXPECT_EQ(w.DateTerm->date(), c.end);
        EXPECT_EQ(w.OperDate->date(), kToday);
        // The register date shows the register's day: read-only, not disabled, so that a click on it
        // takes the keys to it.
        EXPECT_TRUE(w.BaseDate->isReadOnly());
        EXPECT_TRUE(w.BaseDate->isEnabled());
        EXPECT_TRUE(w.OperDate->isReadOnly());
        EXPECT_TRUE(w.OperDate->isEnabled());
        EXPECT_TRUE(w.BaseNum->isEnabled());
        EXPECT_FALSE(w.BaseNum->isReadOnly());
        EXPECT_EQ(w.BaseNum->focusPolicy(), Qt::ClickFocus);
        EXPECT_TRUE(w.aBal->isHidden());
        EXPECT_EQ(w.aAccount->text(), kAcc);
        EXPECT_EQ(w.aName->text(), "Ліцей");
        EXPECT_EQ(w.aCode->text(), "12345678");
        EXPECT_EQ(w.Budget->text(), "0100000000");
        EXPECT_EQ(w.kvk->text(), "10");
        EXPECT_EQ(w.Kpol->text(), "12345");
        EXPECT_EQ(w.KPK->text(), "1011010");
        EXPECT_EQ(w.windowTitle(), "Юридичне зобов'язання");
    }
}

TEST_F(CommitUrTest, RegisterNumberIsSharedByADateAndAccountElseTheNextAfterTheLargest) {
    QVariantMap deleted = legal(9, "Д-9", 5, kToday.addDays(-5), 40);
    deleted["OP"] = 3;
    QVariantMap other = legal(1, "Д-2", 5, kToday, 7);
    other["RRAX"] = kOtherAcc;
    const struct {
        QList<QVariantMap> rows;
        int nree;
    } cases[] = {{{}, 1},
                 {{legal(1, "Д-1", 5, kToday, 3), other, deleted}, 3},
                 {{legal(1, "Д-1", 5, kToday.addDays(-1), 3), other, deleted}, 8},
                 {{other}, 8}};
    for (const auto& c : cases) {
        fill("URZB.dbf", c.rows);
        TfrmCommitUr w(dm->dxMemR_ZU, 1);
        w.prepare();
        EXPECT_EQ(w.BaseNum->value(), c.nree);
    }
}

TEST_F(CommitUrTest, FieldsAreCheckedWhenLeft) {
    auto w = adding();
    const struct {
        std::function<void()> set;
        std::function<QString()> check;
        QString message;
    } cases[] = {
        {[&] { w->KEKV->setText(""); }, [&] { return w->KEKVExit(); }, "Невірний код КЕКВ"},
        {[&] { w->KEKV->setText("2999"); }, [&] { return w->KEKVExit(); }, "Невірний код КЕКВ"},
        {[&] { w->KEKV->setText("2210"); }, [&] { return w->KEKVExit(); }, ""},
        {[&] { w->nDoc->setText("   "); }, [&] { return w->nDocExit(); }, "Не задано номер документу !"},
        {[&] { w->nDoc->setText(" " + QString(17, 'N') + " "); }, [&] { return w->nDocExit(); },
         "Довжина номера зобов\"язання не може перевищувати 16 символів."},
        {[&] { w->nDoc->setText("  " + QString(16, 'N') + " "); }, [&] { return w->nDocExit(); }, ""},
        {[&] { w->Amount->setValue(Currency()); }, [&] { return w->AmountExit(); }, "Відсутня сума!"},
        {[&] { w->Amount->setValue(whole(-5)); }, [&] { return w->AmountExit(); }, ""},
        {[&] { w->Amount->setValue(whole(100)), w->cS1->setValue(whole(101)); }, [&] { return w->cS1Exit(); },
         "Сума попередньої оплати не може перевищувати суму зобов\"язання!"},
        {[&] { w->Amount->setValue(whole(100)), w->cS1->setValue(whole(100)); }, [&] { return w->cS1Exit(); }, ""},
        {[&] { w->Amount->setValue(Currency()), w->cS1->setValue(whole(101)); }, [&] { return w->cS1Exit(); }, ""},
    };
    for (const auto& c : cases) {
        c.set();
        EXPECT_EQ(c.check(), c.message);
    }
    // The number was trimmed in the field, and neither it nor a 17-character one is cut by the editor.
    EXPECT_EQ(w->nDoc->text(), QString(16, 'N'));
    w->nDoc->setText(QString(17, 'N'));
    EXPECT_EQ(w->nDoc->text().size(), 17);
    // The note takes what NOTE holds.
    w->Note->setText(QString(25, 'x'));
    EXPECT_EQ(w->Note->text().size(), 20);
}

// A new edition of the economic codes put in by "Поновлення довідників" is known to the window at
// once: its code passes the check and the field's picker offers it.
TEST_F(CommitUrTest, AnEconomicCodeOfANewlyInstalledBookIsTakenAtOnce) {
    const QString medium = dir.filePath("media");
    QDir().mkpath(medium);
    makeTableAt(medium + "/KLSTT.dbf", "Klstt",
                {{{"KEKV", 2210}, {"NAMEK", "Предмети"}}, {{"KEKV", 2273}, {"NAMEK", "Електроенергія"}}});
    {
        TfrmNDI update;
        ui.giveFileName(medium + "/KLSTT.dbf");
        update.Action1Execute();
        ui.answer(true);
        update.Action4Execute();
    }
    auto w = adding();
    w->KEKV->setText("");
    QStringList listed;
    ui.onModal(support::pickCodeInBook(listed, "2273"));  // down to the code, Enter
    Q_EMIT w->KEKV->buttonClicked();
    EXPECT_EQ(listed, (QStringList{"2210", "2273"}));
    EXPECT_EQ(w->KEKV->text(), "2273");
    EXPECT_EQ(w->KEKVExit(), "");
}

// A number and a note pasted with characters no table holds as text (a tab, a line break, DEL, a
// C1 control, a line separator, an emoji) are checked and stored with a blank for each, and so
// travel on to no exchange file as an invisible byte or a bare "?"; a zero-width space or a soft
// hyphen, which shows nothing, is dropped.
TEST_F(CommitUrTest, PastedCharactersNoTableHoldsAreStoredAsBlanks) {
    const struct {
        QString pasted, stored;
    } cases[] = {
        {QStringLiteral("ДАТИ-1ДОГ\tТАБ\n1"), QStringLiteral("ДАТИ-1ДОГ ТАБ 1")},
        {QStringLiteral("Д-1\x7F" "2\u0085" "3"), QStringLiteral("Д-1 2 3")},
        {QStringLiteral("ТОВ\u2028Рома\u200Bшка"), QStringLiteral("ТОВ Ромашка")},  // a zero-width space is dropped
        {QStringLiteral("Д\U0001F600" "7\u00AD" "8"), QStringLiteral("Д 78")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted.toStdString());
        auto w = adding();
        for (QLineEdit* field : {w->nDoc, w->Note}) {
            field->clear();
            QGuiApplication::clipboard()->setText(c.pasted);
            QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
            QApplication::sendEvent(field, &paste);
            EXPECT_EQ(field->text(), c.stored);
        }
        EXPECT_EQ(w->nDocExit(), "");
        ASSERT_TRUE(w->acSaveExecute()) << errors().join('\n').toStdString();
        const QStringList stored = rows("SELECT NDOC, NOTE FROM URZB");
        ASSERT_EQ(stored.size(), ++n);
        EXPECT_EQ(stored.last(), c.stored + u'|' + c.stored);
    }
}

TEST_F(CommitUrTest, TermDatesKeepToTheirRangeAndAmountsShowTheirMask) {
    auto w = adding();
    const struct {
        QDate date;
        bool refused;
    } cases[] = {{QDate(1990, 1, 1), false}, {QDate(1989, 12, 31), true}, {QDate(2050, 12, 31), false},
                 {QDate(2051, 1, 1), true}};
    for (DateEdit* d : {w->DatePoch, w->DateTerm}) {
        for (const auto& c : cases) {
            d->setText(c.date.toString("dd.MM.yyyy"));
            EXPECT_EQ(!d->refusal().isEmpty(), c.refused) << c.date.toString().toStdString();
        }
    }
    w->Amount->setValue(Currency::fromUnits(12345675000));
    EXPECT_EQ(w->Amount->text(), "1 234 567.50");
    EXPECT_EQ(w->Amount->value(), Currency::fromUnits(12345675000));
    EXPECT_EQ(w->cS1->displayFormat(), "### ### ##0.00");
}

TEST_F(CommitUrTest, SaveChecksRunInTheirOrder) {
    // Stored with a Latin "i", as the writer stores it.
    fill("URZB.dbf", {legal(1, "Дi-1", 500)});
    reload();
    const QString dup =
        "У реєстрі від 10.04.26 присутній документ за № Ді-1 від 01.04.26 з реквізитами: рахунок - "
        "35412345678901, КЕКВ - 2240 !";
    const struct {
        const char* vidB;
        std::function<void(TfrmCommitUr&)> spoil;
        QString message;
    } cases[] = {
        {"ДБ", [](TfrmCommitUr& w) { w.aAccount->clear(), w.nDoc->clear(); }, "Не вказано рахунок платника!"},
        {"ДБ", [](TfrmCommitUr& w) { w.nDoc->setText("  "), w.aCode->clear(); }, "Не задано номер документу !"},
        {"ДБ", [](TfrmCommitUr& w) { w.aCode->clear(), w.aName->clear(); }, "Не вказано ідентифікаційний код платника!"},
        {"ДБ", [](TfrmCommitUr& w) { w.aName->clear(), w.KPK->clear(); }, "Не вказано назву платника (налаштування)."},
        {"ДБ", [](TfrmCommitUr& w) { w.KPK->clear(), w.KEKV->clear(); }, "Не вказано код програмної класифікації!"},
        {"ПКВМБ", [](TfrmCommitUr& w) { w.KPK->clear(); }, "Не вказано код програмної класифікації!"},
        {"ТКВМБ", [](TfrmCommitUr& w) { w.KFK->clear(), w.KEKV->clear(); }, "Не вказано код функціональної класифікації!"},
        {"ДБ", [](TfrmCommitUr& w) { w.KEKV->clear(), w.Amount->setValue(Currency()); },
         "Не вказано код економічної класифікації видатків!"},
        {"ДБ", [](TfrmCommitUr& w) { w.Amount->setValue(Currency()); }, "Відсутня сума!"},
        // A Cyrillic "і" in the field is the same number as the stored Latin one.
        {"ДБ", [](TfrmCommitUr& w) { w.DateDoc->setDate(QDate(2026, 4, 1)), w.nDoc->setText(" Ді-1 "); }, dup},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        settings().VidB = QString::fromUtf8(c.vidB);
        auto w = adding();
        w->KFK->setText("70101");
        c.spoil(*w);
        ui.clearShown();
        EXPECT_FALSE(w->acSaveExecute());
        EXPECT_EQ(errors(), QStringList{c.message});
        EXPECT_EQ(dm->dxMemR_ZU.rowCount(), 1);
        if (c.message == "Відсутня сума!") {
            EXPECT_EQ(w->focusWidget(), w->Amount);
        }
    }
    EXPECT_EQ(stored(), QStringList{"1|Дi-1|500|0"});

    // A negative amount passes.
    auto w = adding();
    w->Amount->setValue(whole(-300));
    ui.clearShown();
    EXPECT_TRUE(w->acSaveExecute());
    EXPECT_EQ(errors(), QStringList());
    EXPECT_EQ(stored(), (QStringList{"1|Дi-1|500|0", "2|Д-1|-300|0"}));
}

TEST_F(CommitUrTest, TheRowIsStoredByTheKindOfBudget) {
    const struct {
        const char* vidB;
        const char* kpk;
        const char* kfk;
        const char* expected;  // KVK|KPK|KFK|BUDGET
    } cases[] = {{"ДБ", "1011010", "", "101|1011010||9900000000"},
                 {"ДБ", "150101", "", "15|150101||9900000000"},
                 {"ПКВМБ", "1011010", "", "10|1011010|70101|0100000000"},
                 // 0611010 as the account's KPK gives it: the typical programme 1010, not 0010.
                 {"ПКВМБ", "611010", "", "10|611010|70101|0100000000"},
                 // No typical programme: the writer stores the unset KFK as 0.
                 {"ПКВМБ", "1019999", "", "10|1019999|0|0100000000"},
                 {"ТКВМБ", "", "70101", "10||70101|0100000000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        fill("URZB.dbf", {});
        reload();
        settings().VidB = QString::fromUtf8(c.vidB);
        auto w = adding();
        w->KPK->setText(c.kpk);
        w->KFK->setText(c.kfk);
        ASSERT_TRUE(w->acSaveExecute());
        EXPECT_EQ(rows("SELECT KVK, KPK, KFK, BUDGET FROM URZB"), QStringList{c.expected});
        EXPECT_EQ(rows("SELECT NP, NREE, DATER, RRAX, EDRPOUR, SK, KPOL, NDOC, KEKV, S, SO, DATEDOC, DATEPOCH, "
                       "DATETERM, NOTE FROM URZB"),
                  QStringList{"1|1|2026-04-10|35412345678901|12345678|2|12345|Д-1|2240|1000|0|2026-04-10|2026-04-10|"
                              "2026-04-30|Умова"});
        EXPECT_EQ(working(), QStringList{"1|Д-1|1000|0"});
        // The window stays for the next commitment, cleared.
        EXPECT_EQ(w->nDoc->text(), "");
        EXPECT_EQ(w->Note->text(), "");
        EXPECT_TRUE(w->Amount->value().isZero());
        EXPECT_EQ(w->BaseDate->date(), kToday);
        EXPECT_EQ(w->result(), 0);
    }
}

TEST_F(CommitUrTest, FundOfTheStoredRowComesFromItsOwnAccount) {
    // Known account: the cache's fund 2. Unknown account: the register's fund digit.
    for (const auto& [account, sk] : {std::pair{kAcc, 2}, std::pair{kOtherAcc, 1}}) {
        fill("URZB.dbf", {});
        reload();
        reg.Account = account;
        auto w = adding();
        w->KPK->setText("1011010");
        ASSERT_TRUE(w->acSaveExecute());
        EXPECT_EQ(rows("SELECT SK, RRAX FROM URZB"), QStringList{QString::number(sk) + "|" + account});
    }
}

TEST_F(CommitUrTest, EditShowsTheRemainderAndSkipsTheDuplicateTestForTheSameKey) {
    QVariantMap second = legal(2, "Д-1", 300);
    second["KEKV"] = 2210;
    fill("URZB.dbf", {legal(1, "Д-1", 500), second, legal(3, "Д-1", 200)});
    fill("FINZB.dbf", {{{"OP", 0}, {"RRAX", kAcc}, {"KEKV", 2240}, {"NDOC", "Д-1"}, {"S", cash(900)}},
                       {{"OP", 3}, {"RRAX", kAcc}, {"KEKV", 2240}, {"NDOC", "Д-1"}, {"S", cash(50)}}});
    reload();

    auto w = editing(0);
    EXPECT_FALSE(w->aBal->isHidden());
    EXPECT_EQ(w->balanceText(), "-200.00");
    EXPECT_TRUE(w->aBal->styleSheet().contains("red"));
    EXPECT_TRUE(w->BaseNum->isReadOnly());
    EXPECT_TRUE(w->BaseNum->isEnabled());
    EXPECT_FALSE(w->BaseDate->isReadOnly());
    EXPECT_EQ(w->Np->text(), "1");
    EXPECT_EQ(w->nDoc->text(), "Д-1");
    EXPECT_EQ(w->Amount->value(), whole(500));

    // Only the amount changes: no duplicate test, although the third row shares the key.
    w->Amount->setValue(whole(700));
    EXPECT_TRUE(w->acSaveExecute());
    EXPECT_EQ(w->result(), int(QDialog::Accepted));
    EXPECT_EQ(rows("SELECT NP, S, OP FROM URZB"), (QStringList{"1|700|0", "2|300|0", "3|200|0"}));

    // The KEKV moved onto the second row's: refused.
    auto k = editing(0);
    k->KEKV->setText("2210");
    ui.clearShown();
    EXPECT_FALSE(k->acSaveExecute());
    EXPECT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors().value(0).startsWith("У реєстрі від 10.04.26 присутній документ за № Д-1"));
    EXPECT_EQ(rows("SELECT KEKV FROM URZB WHERE NP = 1"), QStringList{"2240"});

    // A balance that cannot be read: the two-line message, 0 and the window still fills.
    QFile f(folder + "/FINZB.dbf");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("not a table");
    f.close();
    ui.clearShown();
    auto b = editing(1);
    EXPECT_EQ(ui.texts(), QStringList{"Неможливо загрузити файл \r\nпомилкова структура"});
    EXPECT_EQ(b->balanceText(), "0.00");
    EXPECT_EQ(b->KEKV->text(), "2210");
}

TEST_F(CommitUrTest, FailedStoreShowsTheErrorAndTheWorkingSetEqualToTheTable) {
    fill("URZB.dbf", {legal(1, "Д-1", 500)});
    reload();
    auto w = editing(0);
    // Someone else deleted the row meanwhile: nothing is written, the window closes and the
    // register shows the table as it is.
    fill("URZB.dbf", {});
    w->Amount->setValue(whole(800));
    w->Note->setText("Нова");
    ui.clearShown();
    EXPECT_FALSE(w->acSaveExecute());
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
    EXPECT_EQ(ui.shown()[0].text, "Юридичне зобов\"язання №Д-1 від 01.04.26 вилучено в іншій копії програми після "
                                  "завантаження: зміни не збережено. Документи завантажено знову.");
    EXPECT_EQ(w->result(), int(QDialog::Rejected));
    EXPECT_EQ(working(), QStringList());
    EXPECT_EQ(stored(), QStringList());

    // An appended row the table refuses (URZB of another layout, without the term dates) is taken back.
    auto a = adding();
    schema::createTable(*schema::findTable("FINZB.dbf"), folder + "/URZB.dbf");
    ui.clearShown();
    EXPECT_FALSE(a->acSaveExecute());
    EXPECT_EQ(errors().size(), 1);
    EXPECT_EQ(a->nDoc->text(), "Д-1");
    EXPECT_EQ(working(), QStringList());
}

// A disk that cannot take the commitment, at each write of its append, or full for several saves
// in a row: every save says that the disk is full and names the table, none says "Додано", the
// window keeps what was typed, the working set holds only what the table holds and the table is
// whole. Once there is room again the same save stores the commitment under the next number.
TEST_F(CommitUrTest, ASaveTheDiskCannotTakeIsRefusedAndTheWindowKeepsItsFields) {
    fill("URZB.dbf", {legal(1, "Д-1", 500)});
    reload();
    const QString table = folder + "/URZB.dbf";
    const QByteArray before = [&] {
        QFile f(table);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const QString full = "Файл " + table + " не записано: на диску немає вільного місця. Звільніть місце на диску й "
                                           "повторіть дію.";
    auto w = adding();
    w->nDoc->setText("Д-2");
    const auto refused = [&](const char* how) {
        SCOPED_TRACE(how);
        ui.clearShown();
        EXPECT_FALSE(w->acSaveExecute());
        EXPECT_EQ(ui.texts(), QStringList{full});
        EXPECT_EQ(errors(), QStringList{full});
        EXPECT_EQ(w->nDoc->text(), "Д-2");
        EXPECT_EQ(w->Amount->value(), whole(1000));
        EXPECT_EQ(w->Note->text(), "Умова");
        EXPECT_EQ(working(), QStringList{"1|Д-1|500|0"});
        EXPECT_EQ(stored(), QStringList{"1|Д-1|500|0"});
        QFile f(table);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
    };
    for (int nth = 1; nth <= 3; ++nth) {
        const failtest::FailingWrite failing(nth, ENOSPC, 10, "URZB.dbf");
        refused(("write " + std::to_string(nth)).c_str());
        EXPECT_TRUE(failing.struck());
    }
    {
        const failtest::FullDisk disk("URZB.dbf", before.size());
        for (int attempt = 0; attempt < 4; ++attempt)
            refused("a full disk");
    }
    ui.clearShown();
    EXPECT_TRUE(w->acSaveExecute());
    EXPECT_EQ(ui.texts(), QStringList{"Додано запис за №2 від 10.04.26."});
    EXPECT_EQ(working(), (QStringList{"1|Д-1|500|0", "2|Д-2|1000|0"}));
    EXPECT_EQ(stored(), working());
}

// An edit the disk cannot take: refused in the same words, the window keeps the edit, the row
// keeps in the working set what the table holds.
TEST_F(CommitUrTest, AnEditTheDiskCannotTakeIsRefusedAndTheRowKeepsWhatTheTableHolds) {
    fill("URZB.dbf", {legal(1, "Д-1", 500)});
    reload();
    auto w = editing(0);
    w->Amount->setValue(whole(800));
    ui.clearShown();
    {
        const failtest::FailingWrite failing(1, EIO, 4, "URZB.dbf");
        EXPECT_FALSE(w->acSaveExecute());
    }
    EXPECT_EQ(errors(), QStringList{"Файл " + folder + "/URZB.dbf не записано: помилка введення-виведення диска."});
    EXPECT_EQ(w->Amount->value(), whole(800));
    EXPECT_EQ(stored(), QStringList{"1|Д-1|500|0"});
    EXPECT_EQ(working(), stored());
}

// The payer's name of the settings longer than its column is refused in the words of every
// writer, the field and its width named, and says where the name comes from: no row in the
// working set or the table.
TEST_F(CommitUrTest, ASettingsNameLongerThanItsColumnIsRefusedAndNothingIsStored) {
    settings().NameR = QStringLiteral("Комунальний заклад загальної середньої освіти І-ІІІ ступенів № 125 міста");
    reload();
    const int rows = dm->dxMemR_ZU.rowCount();
    auto a = adding();
    ui.clearShown();
    EXPECT_FALSE(a->acSaveExecute());
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
    EXPECT_EQ(ui.shown()[0].text.toStdString(),
              "Текст «Комунальний заклад загальної середньої освіти І-ІІІ ступенів № 125 міста» (72 символи) не "
              "вміщується в поле NAMER (C 38).\rЦе значення взято з «Налаштування» («Найменування розпорядника коштів»): скоротіть його там до 38 символів.");
    EXPECT_EQ(dm->dxMemR_ZU.rowCount(), rows);
    EXPECT_EQ(dm->dxMemR_ZU.state(), MemTable::State::Browse);
    EXPECT_EQ(stored(), QStringList());
    EXPECT_EQ(a->nDoc->text(), "Д-1");
}

TEST_F(CommitUrTest, TableOfAnotherLayoutKeepsTheAddWindowClosed) {
    schema::createTable(*schema::findTable("ZfinzbP.Dbf"), folder + "/URZB.dbf");
    int opened = 0;
    ui.onModal("TfrmCommitUr", [&](QDialog*) { return ++opened, int(QDialog::Rejected); });
    EditCommitUr(dm->dxMemR_ZU, 1);
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
    EXPECT_FALSE(ui.shown()[0].text.isEmpty());
    EXPECT_EQ(dm->dxMemR_ZU.rowCount(), 0);
}

TEST_F(CommitUrTest, F4SavesAndClearEmptiesTheDocumentFields) {
    auto w = adding();
    EXPECT_EQ(w->acSave->shortcut(), QKeySequence(Qt::Key_F4));
    EXPECT_EQ(w->acClear->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    w->cS1->setValue(whole(10));
    w->acSave->trigger();
    EXPECT_EQ(stored(), QStringList{"1|Д-1|1000|0"});
    EXPECT_EQ(ui.texts(), QStringList{"Додано запис за №1 від 10.04.26."});

    w->nDoc->setText("Д-2");
    w->Note->setText("x");
    w->Amount->setValue(whole(5));
    w->cS1->setValue(whole(5));
    w->acClear->trigger();
    EXPECT_EQ(w->focusWidget(), w->DateDoc);
    EXPECT_EQ(w->nDoc->text(), "");
    EXPECT_EQ(w->Note->text(), "");
    EXPECT_TRUE(w->Amount->value().isZero());
    EXPECT_TRUE(w->cS1->value().isZero());
    EXPECT_EQ(w->KEKV->text(), "2240");
    EXPECT_EQ(w->DatePoch->date(), kToday);
    EXPECT_EQ(w->BaseNum->value(), 1);
}

// Through the register: added, changed and deleted, the table and the working set agree.
TEST_F(CommitUrTest, RegisterAddsChangesAndDeletes) {
    docs::setDocumRegister(nullptr);
    docs::registerCommands() = docs::RegisterCommands();
    registerCommitments();
    DocTest::fill("Rsk.dbf", {{{"SK", 2}, {"NSK", "Спеціальний"}, {"TAG", 0}}});
    TfrmR_Docum r;
    r.FormShow();
    r.cbPeriod->setCurrentIndex(int(docs::PeriodKind::Month));
    r.aAccount->setText(kAcc);
    r.acExecExecute();
    loadCaches();
    r.cxGrid1->setCurrentIndex(0);

    ui.onModal("TfrmCommitUr", [&](QDialog* d) {
        auto* w = static_cast<TfrmCommitUr*>(d);
        if (w->mode() == 1) {
            for (const char* n : {"Д-1", "Д-2"}) {
                w->KEKV->setText("2240");
                w->nDoc->setText(n);
                w->Amount->setValue(whole(100));
                EXPECT_TRUE(w->acSaveExecute());
            }
            return int(QDialog::Rejected);
        }
        w->Amount->setValue(whole(250));
        EXPECT_TRUE(w->acSaveExecute());
        return w->result();
    });
    r.acInsertItemUF->trigger();
    EXPECT_EQ(stored(), (QStringList{"1|Д-1|100|0", "2|Д-2|100|0"}));
    EXPECT_EQ(working(), stored());

    dm->dxMemR_ZU.setCurrentRow(0);
    r.acUpdate->trigger();
    EXPECT_EQ(stored(), (QStringList{"1|Д-1|250|0", "2|Д-2|100|0"}));
    EXPECT_EQ(working(), stored());

    dm->dxMemR_ZU.setCurrentRow(1);
    ui.answer(true);
    r.acDelete->trigger();
    EXPECT_EQ(rows("SELECT NP, OP FROM URZB"), QStringList{"1|0"});
    EXPECT_EQ(working(), (QStringList{"1|Д-1|250|0", "2|Д-2|100|3"}));
    EXPECT_EQ(errors(), QStringList());
    docs::registerCommands() = docs::RegisterCommands();
}

// Two copies of the program on one data folder, F4 at the same moment: of two commitments of one
// number, date and KEKV exactly one is stored and the other copy gets the duplicate's refusal; two
// different ones of one register both go in, each with a number of its own.
TEST_F(CommitUrTest, TwoCopiesSavingAtOnce) {
    const QString dup =
        "У реєстрі від 10.04.26 присутній документ за № Д-1 від 10.04.26 з реквізитами: рахунок - "
        "35412345678901, КЕКВ - 2240 !";
    const struct {
        const char* secondNumber;
        QStringList second;
        QStringList stored;
    } cases[] = {
        {"Д-1", {dup}, {"1|Д-1|1000|0"}},
        {"Д-2", {"Додано запис за №2 від 10.04.26."}, {"1|Д-1|1000|0", "2|Д-2|1000|0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.secondNumber);
        fill("URZB.dbf", QList<QVariantMap>());
        reload();
        auto first = adding();
        auto second = adding();
        second->nDoc->setText(QString::fromUtf8(c.secondNumber));
        const twocopies::AtOnce at = twocopies::pressSaveAtOnce(ui, *first, *second);
        EXPECT_TRUE(at.raced);
        EXPECT_EQ(at.first.shown, QStringList{"Додано запис за №1 від 10.04.26."});
        EXPECT_EQ(at.second.shown, c.second);
        EXPECT_EQ(stored(), c.stored);
    }
}

// Two windows opened on one account under different register days both propose the number after
// the largest (2). Saved at once, the second one's proposed number is taken again under the lock:
// its day opens register 3, and the user is told so; a number typed in stays as typed, and a
// second window of the same day joins the first one's register.
TEST_F(CommitUrTest, TwoCopiesTakeAProposedRegisterNumberAgainAtTheSave) {
    const QString notice =
        QStringLiteral("Номер реєстру 2 тим часом отримав інший реєстр: зобов'язання записано до реєстру № 3.");
    const struct {
        const char* name;
        QDate secondDay;
        int typed;  // 0: the proposed number is left
        QStringList second;
        QStringList stored;
    } cases[] = {
        {"another day", QDate(2026, 4, 7), 0, {"Додано запис за №1 від 07.04.26.", notice},
         {"1|1|2026-04-01", "1|2|2026-04-06", "1|3|2026-04-07"}},
        {"the same day", QDate(2026, 4, 6), 0, {"Додано запис за №2 від 06.04.26."},
         {"1|1|2026-04-01", "1|2|2026-04-06", "2|2|2026-04-06"}},
        {"a typed number", QDate(2026, 4, 7), 5, {"Додано запис за №1 від 07.04.26."},
         {"1|1|2026-04-01", "1|2|2026-04-06", "1|5|2026-04-07"}},
    };
    reg.Period = docs::PeriodKind::Day;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill("URZB.dbf", {legal(1, "Д-0", 5, QDate(2026, 4, 1), 1)});
        reload();
        reg.stDa = QDate(2026, 4, 6);
        auto first = adding();
        reg.stDa = c.secondDay;
        auto second = adding();
        second->nDoc->setText("Д-2");
        if (c.typed)
            second->BaseNum->setValue(c.typed);
        EXPECT_EQ(first->BaseNum->value(), 2);
        const twocopies::AtOnce at = twocopies::pressSaveAtOnce(ui, *first, *second);
        EXPECT_TRUE(at.raced);
        EXPECT_EQ(at.first.shown, QStringList{"Додано запис за №1 від 06.04.26."});
        EXPECT_EQ(at.second.shown, c.second);
        EXPECT_EQ(rows("SELECT NP, NREE, DATER FROM URZB ORDER BY NREE, DATER, NP"), c.stored);
    }
}

}  // namespace
