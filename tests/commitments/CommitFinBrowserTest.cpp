// The financial commitment window with the tables around it: the browser of legal commitments and
// the number button over the commitment picker, the upkeep of the recipients book, writer
// failures, and tables of another layout.

#include "CommitFinFixture.h"

#include "commitments/clDoc.h"
#include "documents/orders/PayOrderData.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/clBookFrame.h"
#include "schema/Schema.h"
#include "support/TableFiles.h"

#include <QAbstractItemModel>
#include <QPushButton>
#include <QTableView>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <unistd.h>

using namespace finfix;

namespace {

// Compared as the whole text where a table has another layout, and as the first two lines of a
// longer text where a header is damaged. A change of wording here must fit both kinds of
// expectation.
const QString kLoadError = QStringLiteral("Неможливо загрузити файл \r\nпомилкова структура");

// The rows of a list as "a|b|c", the columns given.
QStringList listRows(const MemTable& t, const QStringList& columns) {
    // Amounts are written with two decimals and dates in ISO form, so the expected strings do not
    // follow the locale of the machine. Rows are read by index, which leaves the list's current
    // row alone; the picker scripts check that row and move it afterwards.
    QStringList out;
    for (int r = 0; r < t.rowCount(); ++r) {
        QStringList cells;
        for (const QString& c : columns) {
            const QVariant v = t.value(r, c);
            // Currency is a type of the program and has no QMetaType constant, so its id comes
            // from qMetaTypeId. This test stands before the toString fallback, which would
            // otherwise decide how an amount looks.
            if (v.typeId() == qMetaTypeId<Currency>())
                cells << v.value<Currency>().toString(2);
            else if (v.typeId() == QMetaType::QDate)
                cells << v.toDate().toString(Qt::ISODate);
            else
                cells << v.toString();
        }
        out << cells.join('|');
    }
    return out;
}

// Rewrites a table of the data folder with another table's layout.
void replaceLayout(const QString& folder, const QString& table, const QString& layoutOf) {
    // The path is looked up through the schema under the table's own name, so the new file stands
    // exactly where the program reads it: right name, foreign columns. The rows that were there
    // are gone.
    const QString path = schema::tablePath(*schema::findTable(table), folder);
    QFile::remove(path);
    dbf::DbfFile::create(path, schema::findTable(layoutOf)->fields);
}

}  // namespace

// Adds to the legal commitment L-1 of the base fixture the cases the browser must tell apart: a
// number stored in two rows (L-2), a row in state 3 (L-3) and a row of another payer account
// (L-4). Financial commitments F-1 and F-2 use up part of L-2 and L-1, while F-3, in state 3, must
// not count. The rows go into the lists first, then whole into the tables, and reload() comes last
// so that the register's working sets see them.
class CommitFinBrowser : public CommitFinTest {
protected:
    void SetUp() override {
        CommitFinTest::SetUp();
        // The two rows of L-2 differ in date and amount: 300.00 of 2 March and 200.00 of 5 March.
        // The browser is expected to show them as one line with the sum 500.00 and the later date.
        QVariantMap a = legalRow(2, "L-2", 2210, "300.00", 0, QDate(2026, 3, 2));
        QVariantMap b = legalRow(3, "L-2", 2210, "200.00", 0, QDate(2026, 3, 5));
        a["SO"] = money("100.00");
        b["SO"] = money("100.00");
        QVariantMap gone = legalRow(4, "L-3", 2210, "900.00", 3);
        QVariantMap other = legalRow(5, "L-4", 2210, "900.00");
        other["RRAX"] = "35219999999999";
        legal << a << b << gone << other;
        fill("URZB.dbf", legal);
        // F-1 is moved to KEKV 2210 to agree with L-2, which it draws on: 150.00 of the amount and
        // 50.00 of the SO part.
        QVariantMap f1 = finRow(1, "L-2", "F-1", "150.00");
        f1["KEKV"] = 2210;
        f1["SO"] = money("50.00");
        QVariantMap f2 = finRow(2, "L-1", "F-2", "600.00");
        QVariantMap f3 = finRow(3, "L-1", "F-3", "1000.00", 3);
        financial << f1 << f2 << f3;
        fill("FINZB.dbf", financial);
        reload();
    }
};

TEST_F(CommitFinBrowser, ListsWhatIsLeftOfEachLegalCommitmentAndFillsFromThePick) {
    // The window's list has the same member name as the register's working set, dxMemR_ZU. The
    // register's set is put on its last row here, so that a browser working on the wrong one would
    // show in the numbers or in the current row at the end.
    const QStringList registerBefore = column(dm->dxMemR_ZU, "NDOC");
    dm->dxMemR_ZU.last();
    const int registerRow = dm->dxMemR_ZU.currentRow();
    auto w = window(1);
    QStringList seen;
    QString caption;
    // The script is set before the click because the picker runs modally inside SpeedButton1Click.
    // What the lambda returns stands for the button the user pressed, and the row it leaves
    // current is the one picked.
    ui.onModal("TfrmDoc", [&](QDialog* d) {
        caption = d->windowTitle();
        MemTable& list = static_cast<TBookFrame*>(d)->cache();
        EXPECT_EQ(&list, &w->dxMemR_ZU);
        seen = listRows(list, {"DATEDOCR", "NDOC", "KEKV", "SOR", "SR", "Zs", "Zso"});
        // A new commitment has no legal commitment yet, so the list opens on its first row; an
        // edit opens on its own one instead.
        EXPECT_EQ(list.currentRow(), 0);
        EXPECT_TRUE(list.locate("NDOC", {"L-2"}));
        return int(QDialog::Accepted);
    });
    w->SpeedButton1Click();
    EXPECT_EQ(caption, "Юридичні зобов\"язання по рахунку " + kAcc);
    // L-1: Zs is 1000.00 - 600.00 (F-2) = 400.00, the 1000.00 of F-3 being left out because of its
    // state 3. L-2: SR is 300 + 200 = 500.00 and Zs 500 - 150 = 350.00; SOR is 100 + 100 = 200.00
    // and Zso 200 - 50 = 150.00. L-3 and L-4 are absent.
    EXPECT_EQ(seen, (QStringList{"2026-03-01|L-1|2240|0.00|1000.00|400.00|0.00",
                                 "2026-03-05|L-2|2210|200.00|500.00|350.00|150.00"}));
    EXPECT_EQ(w->nDoc->text(), "L-2");
    EXPECT_EQ(w->DateDoc->date(), QDate(2026, 3, 5));
    EXPECT_EQ(w->KEKV->text(), "2210");
    // The pick offers what is left, not the full sum: 350 from Zs here and 150 from Zso in cS1.
    // The same 350 becomes the earlier amount of the window.
    EXPECT_EQ(w->Amount->value(), Currency::parse("350"));
    EXPECT_EQ(w->cS1->value(), Currency::parse("150"));
    EXPECT_EQ(w->earlierAmount(), Currency::parse("350"));
    EXPECT_EQ(w->bCode->text(), "55554444");
    EXPECT_EQ(w->bName->text(), "Постачальник");
    // L-2 stands in rows 2 and 3 of URZB; the number taken over is that of the first of them.
    EXPECT_EQ(w->NPRZ->text(), "2");
    EXPECT_EQ(w->KPK->text(), "2201010");
    EXPECT_EQ(w->Budget->text(), "9900000000");
    EXPECT_TRUE(ui.texts().isEmpty());
    // The register's working set of legal commitments is not the browser's list.
    EXPECT_EQ(column(dm->dxMemR_ZU, "NDOC"), registerBefore);
    EXPECT_EQ(dm->dxMemR_ZU.currentRow(), registerRow);
    EXPECT_EQ(w->dxMemR_ZU.rowCount(), 0);  // closed after the pick
    // The list is built through a scratch table in the data folder, which is still there after the
    // window's list is closed. The row counts below show that the two commitment tables themselves
    // got no rows from it: 1 + 4 legal and 3 financial ones.
    EXPECT_TRUE(QFileInfo::exists(folder + "/UrzbTmp.Dbf"));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM URZB"), QStringList{"5"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM FINZB"), QStringList{"3"});
}

TEST_F(CommitFinBrowser, EditStandsOnTheRowsOwnLegalCommitmentAndCancelChangesNothing) {
    // The order matters: the working set is first put on F-1, rememberEdit then takes that row as
    // the one to edit, and window(0) opens on it.
    ASSERT_TRUE(dm->dxMemR_ZF.locate("NDOCF", {"F-1"}));
    reg.rememberEdit(docs::DocTab::Financial);
    auto w = window(0);
    EXPECT_EQ(w->aBal->text(), "150.00");
    QString current;
    ui.onModal("TfrmDoc", [&](QDialog* d) {
        current = static_cast<TBookFrame*>(d)->cache().text("NDOC");
        return int(QDialog::Rejected);
    });
    w->SpeedButton1Click();
    // The browser finds the legal commitment of the edited row by itself: the script reads the
    // current row without a locate of its own.
    EXPECT_EQ(current, "L-2");
    EXPECT_EQ(w->nDoc->text(), "L-2");
    EXPECT_EQ(w->Amount->value(), Currency::parse("150"));
    // A cancelled browser must leave the earlier amount at the 150 of the stored row. Had the
    // remainder of L-2 been taken over, as on a pick, 350 would stand here.
    EXPECT_EQ(w->earlierAmount(), Currency::parse("150"));
}

// A commitment table whose header's length field is 7 too high: where the window reads it, its
// load message names the file and what was found, and the file stays byte for byte.
TEST_F(CommitFinBrowser, TableWithAWrongHeaderLengthIsNamedWhereItIsRead) {
    struct Case {
        const char* table;
        std::function<void()> act;
    } cases[] = {
        {"FINZB.dbf", [this] { (void)window(1); }},                    // the register number of a new one
        {"URZB.dbf", [this] { window(1)->SpeedButton1Click(); }},  // the browser of legal commitments
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QString file = schema::tablePath(*schema::findTable(QString::fromLatin1(c.table)), folder);
        const QByteArray whole = tablefile::bytesOf(file);
        ASSERT_TRUE(tablefile::headerLengthPlus(file, 7));
        // The bytes are taken again after the damage, because the later comparison is with the
        // damaged file: reading it must neither repair nor rewrite it.
        const QByteArray damaged = tablefile::bytesOf(file);
        ui.clearShown();
        // Should the list open in spite of the message, it is closed without a pick, so the test
        // does not depend on whether it opens.
        ui.onModal("TfrmDoc", [](QDialog*) { return int(QDialog::Rejected); });
        c.act();
        // Other messages may come along, so the texts are filtered: one counts when it has further
        // lines after the load error and holds the name of the damaged table.
        QStringList named;
        for (const QString& text : ui.texts())
            if (text.startsWith(kLoadError + QStringLiteral("\r\n")) && text.contains(QString::fromLatin1(c.table)))
                named << text;
        EXPECT_FALSE(named.isEmpty()) << ui.texts().join(" / ").toStdString();
        EXPECT_EQ(tablefile::bytesOf(file), damaged);
        // The whole file is put back before the next case. Otherwise FINZB would still be damaged
        // while the message about URZB is looked for, since opening a new commitment reads FINZB
        // too.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(whole), whole.size());
    }
}

TEST_F(CommitFinBrowser, MessagesInsteadOfTheList) {
    // The cases share one data folder and the loop restores nothing between them, so their order
    // counts: the two about the account come first, while the template and the tables are still as
    // SetUp left them.
    const struct {
        const char* what;
        std::function<void(TfrmCommitFin&)> arrange;
        QString message;
    } cases[] = {
        {"no account", [](TfrmCommitFin& w) { w.aAccount->clear(); },
         "Для перегляду юридичних зобов\"язань потрібно задати рахунок!"},
        {"no legal commitment", [](TfrmCommitFin& w) { w.aAccount->setText("35210000000000"); },
         "Відсутні юридичні зобов\"язання по рахунку 35210000000000"},
        {"template missing", [&](TfrmCommitFin&) { QFile::remove(folder + "/ZUrzbf.Dbf"); }, kLoadError},
        {"template of another layout", [&](TfrmCommitFin&) { replaceLayout(folder, "ZUrzbf.Dbf", "Otrim.dbf"); },
         kLoadError},
        {"template that is no table",
         [&](TfrmCommitFin&) {
             QFile f(folder + "/ZUrzbf.Dbf");
             f.open(QIODevice::WriteOnly | QIODevice::Truncate);
             f.write("not a table at all");
         },
         kLoadError},
        {"legal commitments of another layout", [&](TfrmCommitFin&) { replaceLayout(folder, "URZB.dbf", "Otrim.dbf"); },
         kLoadError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = window(1);
        fillValid(*w);
        c.arrange(*w);
        // Opening the window on a folder changed by an earlier case may already have shown
        // something; clearing here leaves just what the button says.
        ui.clearShown();
        w->SpeedButton1Click();  // no picker: the script would refuse it
        // The whole record is compared: one box, a plain message and not an error, under the
        // program's title. The checks after it show that the fields keep what fillValid put there.
        EXPECT_EQ(ui.shown(), (QList<Shown>{{ia::BoxKind::Message, ia::applicationTitle(), c.message}}));
        EXPECT_EQ(w->nDoc->text(), "L-1");
        EXPECT_EQ(w->Amount->value(), Currency::parse("100"));
    }
    EXPECT_EQ(rows("SELECT COUNT(*) FROM FINZB"), QStringList{"3"});
}

// The number button lists the stored rows of the KEKV; the save then finds the legal commitment of
// the number in the field, even when the field was never left.
TEST_F(CommitFinBrowser, NumberButtonThenF4StoresThePickedLegalCommitment) {
    addLegal(9, "L-9", 2240, "1000.00");
    auto w = window(1);
    fillValid(*w);
    // Leaving the number ties the window to L-1, row 1 of URZB. This sets up the point of the
    // test: the pick below has to replace that tie.
    EXPECT_TRUE(leave(w->nDoc));
    EXPECT_EQ(w->NPRZ->text(), "1");

    QStringList seen;
    ui.onModal("TfrmDoc", [&](QDialog* d) {
        MemTable& list = static_cast<TBookFrame*>(d)->cache();
        seen = listRows(list, {"NDOC", "KEKV", "Sr", "EDRPOUK"});
        EXPECT_TRUE(list.locate("NDOC", {"L-9"}));
        return int(QDialog::Accepted);
    });
    w->nDocButtonClick();
    // Just the commitments of KEKV 2240 are offered; the rows of L-2, L-3 and L-4 have 2210. Sr is
    // the full sum here, so L-1 shows 1000.00 although F-2 has used 600.00 of it.
    EXPECT_EQ(seen, (QStringList{"L-1|2240|1000.00|55554444", "L-9|2240|1000.00|55554444"}));
    EXPECT_EQ(w->nDoc->text(), "L-9");
    w->acSave->trigger();
    // The last row must carry 9, the number of L-9. With the 1 found when the field was left, the
    // new commitment would point to L-1 while naming L-9. The number F-1 occurs twice because the
    // fixture's own F-1, against L-2, stays.
    EXPECT_EQ(stored("NDOCF, NDOC, NPRZ"), (QStringList{"F-1|L-2|1", "F-2|L-1|1", "F-3|L-1|1", "F-1|L-9|9"}));
}

// The legal commitment is its number and its date: the number button's picker shows each one's
// date, and a pick fills the date with the number. The financial commitment stores it, and a
// payment order that pays it takes it as the date of its legal commitment (DATEDOCU).
TEST_F(CommitFinBrowser, TheNumberPickerShowsTheDateAndAPickFillsItWithTheNumber) {
    // The date lies before the fixture's other legal commitments and differs from the day the
    // window fills in, so 20 February in the field can come from the picked row alone.
    legal << legalRow(9, "L-9", 2240, "1000.00", 0, QDate(2026, 2, 20));
    fill("URZB.dbf", legal);
    reload();
    auto w = window(1);
    fillValid(*w);
    // A precondition of the test: the field starts on today, so the later check sees a real
    // change.
    ASSERT_EQ(w->DateDoc->date(), kToday());
    QStringList shown;
    ui.onModal("TfrmDoc", [&](QDialog* d) {
        auto* picker = static_cast<TBookFrame*>(d);
        const int column = picker->cxGrid1->columnOf("Datedocr");
        EXPECT_GE(column, 0);
        // The dates are read through the grid's model in its display role, that is as the user
        // sees them, and not from the cache, which could hold a date the grid leaves blank.
        const QAbstractItemModel* model = picker->cxGrid1->view()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            shown << model->index(r, column).data(Qt::DisplayRole).toString();
        EXPECT_TRUE(picker->cache().locate("NDOC", {"L-9"}));
        return int(QDialog::Accepted);
    });
    w->nDocButtonClick();
    EXPECT_EQ(shown.size(), 2);
    for (const QString& date : shown)
        EXPECT_FALSE(date.trimmed().isEmpty()) << shown.join('|').toStdString();
    // The grid may write the year with two digits or four; the test accepts both.
    EXPECT_TRUE(shown.contains("20.02.2026") || shown.contains("20.02.26")) << shown.join('|').toStdString();
    EXPECT_EQ(w->nDoc->text(), "L-9");
    EXPECT_EQ(w->DateDoc->date(), QDate(2026, 2, 20));

    w->acSave->trigger();
    EXPECT_EQ(rows("SELECT NDOCF, NDOC, DATEDOC FROM FINZB WHERE NDOC = 'L-9'"), QStringList{"F-1|L-9|2026-02-20"})
        << ui.texts().join('/').toStdString();
    // The fixture's F-1 against L-2 is stored under KEKV 2210, while the one just saved has 2240,
    // the KEKV passed here. The result must therefore be L-9 with its date.
    const auto legalOfOrder = orders::findFinCommitment(dm->data(), {kAcc, "F-1", creditorAcc}, "2240");
    ASSERT_TRUE(legalOfOrder.has_value());
    EXPECT_EQ(legalOfOrder->number, "L-9");
    EXPECT_EQ(legalOfOrder->date, QDate(2026, 2, 20));
}

TEST_F(CommitFinBrowser, CancelledNumberPickerKeepsTheNumber) {
    auto w = window(1);
    fillValid(*w);
    w->nDoc->setText("typed");
    ui.onModal("TfrmDoc", [&](QDialog*) { return int(QDialog::Rejected); });
    w->nDocButtonClick();
    EXPECT_EQ(w->nDoc->text(), "typed");
    w->KEKV->clear();  // without a KEKV the button does nothing
    // No picker is scripted for this second press, so one that opened would be refused by the
    // script.
    w->nDocButtonClick();
    EXPECT_EQ(w->nDoc->text(), "typed");
}

// --- the recipients book -------------------------------------------------------------------------

class CommitFinBooks : public CommitFinTest {
protected:
    // The book is looked at from two sides: otrim() reads the table on disk, cache() the
    // recipients the window works with. TAG is read from the table alone.
    QStringList otrim() { return rows("SELECT MFOP, SCEP, KOKPO, POLUT, TAG FROM Otrim"); }
    QStringList cache() { return listRows(dm->dxMemR_OTR, {"Mfop", "Scep", "Kokpo", "Polut"}); }
    // Ndi rows, not data rows.
    QStringList rows(const QString& sqlText) { return RefBookTest::rows(sqlText); }
};

TEST_F(CommitFinBooks, BankFieldNamesTheBankAndLoadsItsRecipients) {
    fill("Otrim.dbf", {{{"MFOP", 820172}, {"SCEP", creditorAcc}, {"KOKPO", "1234567890"}, {"POLUT", "Кредитор"}},
                       {{"MFOP", 300001}, {"SCEP", "26000000000000"}, {"KOKPO", "1"}, {"POLUT", "Інший"}}});
    auto w = window(1);
    // An unknown code keeps the user in the field. The next value has a leading blank and must
    // still find bank 820172.
    w->bMFO->setText("999999");
    EXPECT_FALSE(leave(w->bMFO));
    EXPECT_EQ(ui.texts(), QStringList{"Невірний код МФО"});
    w->bMFO->setText(" 820172");
    EXPECT_TRUE(leave(w->bMFO));
    EXPECT_EQ(w->bpMFO->text(), "Казначейство");
    // The cache holds the recipients of the chosen bank; the row of 300001 stays in the table but
    // is not loaded.
    EXPECT_EQ(cache(), QStringList{"820172|" + creditorAcc + "|1234567890|Кредитор"});

    // A known recipient fills the code and the name from the account.
    w->bAccount->setText(creditorAcc);
    w->bCode->setText("1234567890");
    EXPECT_TRUE(leave(w->bAccount));
    EXPECT_EQ(w->bName->text(), "Кредитор");
    ui.clearShown();
    w->bAccount->setText("12345");
    EXPECT_FALSE(leave(w->bAccount));
    EXPECT_EQ(ui.texts().value(0), "Не повністю заданий рахунок!");
}

TEST_F(CommitFinBooks, AccountButtonTakesTheRecipientsCode) {
    fill("Otrim.dbf", {{{"MFOP", 820172}, {"SCEP", creditorAcc}, {"KOKPO", "1234567890"}, {"POLUT", "Кредитор"}}});
    auto w = window(1);
    // Leaving the bank comes before the account button because it loads that bank's recipients
    // into the cache.
    w->bMFO->setText(kMfo);
    ASSERT_TRUE(leave(w->bMFO));
    // The script accepts without moving, so the pick is the current row, here the one row of the
    // book.
    ui.onModal("TfrmOTRIM", [](QDialog*) { return int(QDialog::Accepted); });
    w->bAccountButtonClick();
    EXPECT_EQ(w->bAccount->text(), creditorAcc);
    EXPECT_EQ(w->bCode->text(), "1234567890");
    // The pick names the creditor at once: "Зберегти" pressed straight away goes past the name.
    EXPECT_EQ(w->bName->text(), "Кредитор");
    w->KEKV->setText("2240");
    w->nDoc->setText("L-1");
    w->nDocF->setText("F-1");
    w->Amount->setValue(Currency::parse("100"));
    w->Note->setDate(QDate(2026, 4, 1));
    // The name field is not left between the pick and the save, so no leaving step could fill it.
    // Just the absence of the complaint about the name is checked, not whether the save goes
    // through.
    ui.clearShown();
    w->bSave->click();
    EXPECT_FALSE(ui.texts().contains("Не вказано назву кредитора.")) << ui.texts().join('/').toStdString();
}

TEST_F(CommitFinBooks, CreditorGoesIntoTheBookOnlyWhenWholeAndRightlyKeyed) {
    // The key of an account is checked together with the bank code, so the wrong account is made
    // for kMfo.
    const QString wrong = misKeyed(kMfo, "26000000012345");
    const struct {
        const char* what;
        QString account, code, name;
        bool passes;
        QStringList book;
    } cases[] = {
        {"no code", creditorAcc, "", "Новий", true, {}},
        {"wrong key", wrong, "1234567890", "Новий", false, {}},
        {"whole", creditorAcc, "1234567890", "Нова Іра", true,
         {"820172|" + creditorAcc + "|1234567890|Нова Iра|0"}},
    };
    // The book is not emptied between the cases. The two that must store nothing come first, and
    // the whole creditor, which leaves a row behind, comes last.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = window(1);
        w->bMFO->setText(kMfo);
        ASSERT_TRUE(leave(w->bMFO));
        w->bAccount->setText(c.account);
        w->bCode->setText(c.code);
        w->bName->setText(c.name);
        ui.clearShown();
        // A creditor without a code passes the field but is not stored, while a wrong key stops
        // the user and moves the focus to the bank code.
        EXPECT_EQ(leave(w->bName), c.passes);
        if (!c.passes) {
            EXPECT_EQ(ui.texts(), QStringList{"Помилка значення рахунку!"});
            EXPECT_EQ(w->focusWidget(), w->bMFO);
        }
        EXPECT_EQ(otrim(), c.book);
        EXPECT_EQ(cache().size(), c.book.size());
    }
}

TEST_F(CommitFinBooks, KnownCreditorIsRenamed) {
    fill("Otrim.dbf", {{{"MFOP", 820172}, {"SCEP", creditorAcc}, {"KOKPO", "1234567890"}, {"POLUT", "Старе"}, {"TAG", 0}}});
    auto w = window(1);
    w->bMFO->setText(kMfo);
    ASSERT_TRUE(leave(w->bMFO));
    w->bAccount->setText(creditorAcc);
    w->bCode->setText("1234567890");
    w->bName->setText("Нове ім'я");
    EXPECT_TRUE(leave(w->bName));
    // The table and the cache differ in one letter that looks the same: the table holds a Latin i
    // where the cache has the Ukrainian one. The expected texts must keep that difference. One row
    // in both shows that the creditor was changed and not added again.
    EXPECT_EQ(otrim(), QStringList{"820172|" + creditorAcc + "|1234567890|Нове iм'я|0"});
    EXPECT_EQ(cache(), QStringList{"820172|" + creditorAcc + "|1234567890|Нове ім'я"});
}

// A book statement that fails leaves the cache as the table is and shows the failure.
TEST_F(CommitFinBooks, FailingBookStatementLeavesTheCacheAsTheTable) {
    const struct {
        const char* what;
        bool known;
    } cases[] = {{"adding", false}, {"renaming", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The account is the same in both cases and the code decides: with "1" in the book, the
        // typed 1234567890 is a new creditor to add; with 1234567890 it is a known one to rename.
        fill("Otrim.dbf", {{{"MFOP", 820172}, {"SCEP", creditorAcc}, {"KOKPO", c.known ? "1234567890" : "1"},
                            {"POLUT", "Старе"}, {"TAG", 0}}});
        auto w = window(1);
        w->bMFO->setText(kMfo);
        ASSERT_TRUE(leave(w->bMFO));
        const QStringList before = cache();
        // The book turns into a table of another layout behind the window's back.
        const QString path = ndiPath("Otrim.dbf");
        // The swap has to come after the bank was left: the cache is then loaded from a sound
        // book, and the failure falls on the statement that writes the creditor.
        QFile::remove(path);
        dbf::DbfFile::create(path, schema::findTable("Bnk.dbf")->fields);
        w->bAccount->setText(creditorAcc);
        w->bCode->setText("1234567890");
        w->bName->setText("Нове");
        ui.clearShown();
        leave(w->bName);
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
        // The cache must not run ahead of the table: neither the new creditor nor the new name may
        // appear in it when the statement failed.
        EXPECT_EQ(cache(), before);
    }
}

// --- writer failures and tables of another layout ---------------------------------------------

TEST_F(CommitFinTest, FailedStoreShowsTheErrorAndKeepsTheFields) {
    // Declared outside the loop because the module keeps using this connection after arrange
    // returns, up to the setConnections at the end of the round.
    std::unique_ptr<sql::Connection> readOnly;
    const struct {
        const char* what;
        std::function<bool(TfrmCommitFin&)> arrange;  // false: not possible here
    } cases[] = {
        {"read-only table",
         [&](TfrmCommitFin&) {
             if (::geteuid() != 0)
                 return QFile::setPermissions(folder + "/FINZB.dbf", QFile::ReadOwner | QFile::ReadGroup);
             // Permissions do not stop root: the data folder is then reached read-only instead.
             readOnly = std::make_unique<sql::Connection>(folder, sql::Connection::ReadOnly);
             module->setConnections(ndi.get(), readOnly.get());
             return true;
         }},
        {"amount the column cannot hold",
         [&](TfrmCommitFin& w) {
             // Negative, so that the remainder lets it through; S holds 17 characters.
             w.Amount->setValue(Currency::fromWhole(-100000000000000));
             // With its sign, 15 digits, the point and two decimals the amount takes 19
             // characters, two more than fit.
             return true;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = window(1);
        fillValid(*w);
        if (!c.arrange(*w))
            continue;
        ui.clearShown();
        EXPECT_FALSE(w->acSaveExecute());
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
        // The user's words, never the statement.
        EXPECT_FALSE(ui.shown()[0].text.isEmpty());
        EXPECT_FALSE(ui.shown()[0].text.contains("INSERT")) << ui.shown()[0].text.toStdString();
        // The user can correct and save again without retyping: the fields stay filled, and
        // neither the table nor the working set has got a row.
        EXPECT_EQ(w->nDocF->text(), "F-1");
        EXPECT_EQ(w->bName->text(), "Кредитор");
        EXPECT_FALSE(w->Amount->value().isZero());
        EXPECT_TRUE(stored().isEmpty());
        EXPECT_EQ(dm->dxMemR_ZF.rowCount(), 0);
        // Both ways of blocking the write are undone after the round; otherwise the next case
        // would fail for the read-only table and not for its amount.
        QFile::setPermissions(folder + "/FINZB.dbf", QFile::ReadOwner | QFile::WriteOwner);
        module->setConnections(ndi.get(), data.get());
    }
}

// The stored commitment went away after the register read it: nothing is written, the user is told,
// the window closes and the register shows the table as it is.
TEST_F(CommitFinTest, AnEditOfACommitmentGoneMeanwhileWritesNothingAndClosesTheWindow) {
    addFinancial(finRow(1, "L-1", "F-1", "10.00"));
    ASSERT_TRUE(dm->dxMemR_ZF.locate("NP", {1}));
    reg.rememberEdit(docs::DocTab::Financial);
    auto w = window(0);
    // Emptying the table after the window has opened stands for another copy of the program
    // deleting the row: the register and the window still hold F-1.
    fill("FINZB.dbf", QList<QVariantMap>{});
    w->Amount->setValue(Currency::parse("20"));
    EXPECT_FALSE(w->acSaveExecute());
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
    EXPECT_TRUE(ui.shown()[0].text.startsWith("Фінансове зобов\"язання №F-1 від ")) << ui.shown()[0].text.toStdString();
    // The start and the end of the text are compared; what stands after "від" is left open.
    EXPECT_TRUE(ui.shown()[0].text.endsWith(" вилучено в іншій копії програми після завантаження: зміни не збережено. "
                                            "Документи завантажено знову."));
    EXPECT_EQ(w->result(), QDialog::Rejected);
    EXPECT_TRUE(workingSet().isEmpty());
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(CommitFinTest, FinancialTableOfAnotherLayoutStoresNothing) {
    // The table is replaced before the window opens, and opening a new commitment already reads
    // it. Messages from that are cleared below, so that the one compared comes from the save.
    replaceLayout(folder, "FINZB.dbf", "Otrim.dbf");
    auto w = window(1);
    fillValid(*w);
    ui.clearShown();
    EXPECT_FALSE(w->acSaveExecute());
    EXPECT_EQ(ui.shown(), (QList<Shown>{{ia::BoxKind::Message, ia::applicationTitle(), kLoadError}}));
    EXPECT_EQ(dm->dxMemR_ZF.rowCount(), 0);
    EXPECT_EQ(w->nDocF->text(), "F-1");
}

// Added, changed and deleted through the register's writers: the table and the working set agree
// after each step.
TEST_F(CommitFinTest, AddChangeDeleteKeepTableAndWorkingSetInAgreement) {
    // These columns must follow the order in which stored() gives its own, since agree compares
    // both results with one list.
    const QStringList columns{"NP", "NDOC", "NDOCF", "S", "NPRZ", "OP"};
    auto agree = [&](const QStringList& expected) {
        EXPECT_EQ(stored(), expected);
        QStringList ws = workingSet(columns);
        EXPECT_EQ(ws, expected);
    };
    {
        auto w = window(1);
        fillValid(*w, "100.00", "F-1");
        ASSERT_TRUE(w->acSaveExecute());
        // A window opened for a new commitment takes the next one after a save; the two get the
        // numbers 1 and 2.
        fillValid(*w, "200.00", "F-2");
        ASSERT_TRUE(w->acSaveExecute());
    }
    agree({"1|L-1|F-1|100|1|0", "2|L-1|F-2|200|1|0"});

    ASSERT_TRUE(dm->dxMemR_ZF.locate("NDOCF", {"F-2"}));
    reg.rememberEdit(docs::DocTab::Financial);
    {
        auto w = window(0);
        w->Amount->setValue(Currency::parse("250"));
        ASSERT_TRUE(w->acSaveExecute()) << ui.texts().join('\n').toStdString();
    }
    // The edit changes S of row 2 from 200 to 250 and leaves its number alone; no third row
    // appears.
    agree({"1|L-1|F-1|100|1|0", "2|L-1|F-2|250|1|0"});

    ASSERT_TRUE(dm->dxMemR_ZF.locate("NDOCF", {"F-1"}));
    // The answer to the delete question is given in advance, as the question is asked inside
    // acDeleteExecute. scriptDone then shows that it was really asked.
    ui.answer(true);
    reg.acDeleteExecute();
    EXPECT_TRUE(ui.scriptDone());
    // A deleted row leaves the table's scans and shows state 3 in the working set.
    EXPECT_EQ(stored("NDOCF, OP"), QStringList{"F-2|0"});
    EXPECT_EQ(workingSet({"NDOCF", "OP"}), (QStringList{"F-1|3", "F-2|0"}));
}
