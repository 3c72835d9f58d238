// Keys as the table keeps them: a blank text reads back as NULL and a text loses its trailing
// blanks in the file, so the books must find such rows by key, refuse their duplicates, and keep
// the cache as the table is. Each case follows a user's steps through the grid and asks the table.

#include "RefFixture.h"

#include "data/CodeChecks.h"
#include "platform/memdata/MemTable.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/clAcc.h"
#include "refbooks/clBNK.h"
#include "refbooks/clBudg.h"
#include "refbooks/clItemsAddKfk.h"
#include "platform/text/UserError.h"

#include <QLineEdit>
#include "refbooks/clOTRIM.h"
#include "refbooks/clRSK.h"

namespace {

// An account of the bank 123456 ending in `tail` with a right key digit.
QString account(const QString& tail, const QString& prefix = QStringLiteral("3521")) {
    for (int d = 0; d < 10; ++d) {
        const QString acc = prefix + QString::number(d) + tail.rightJustified(9, u'0');
        if (IsAccountKeyValid("123456", acc))
            return acc;
    }
    return {};
}

template <typename Window>
bool editCell(Window& w, MemTable& cache, int row, const QString& field, const QString& text) {
    cache.setCurrentRow(row);
    EXPECT_TRUE(w.cxGrid1->cells().begin(row, w.cxGrid1->columnOf(field)));
    w.cxGrid1->cells().setText(text);
    const bool ok = w.cxGrid1->cells().commit();
    if (!ok)
        w.cxGrid1->cells().cancel();
    return ok;
}

class BookKeysTest : public RefBookTest {
protected:
    void SetUp() override {
        RefBookTest::SetUp();
        settings().MFOA = "123456";
        fill("Bnk", {{123456, "Банк", "A1"}});
        load(module->dxMemR_ZPB, dmsql::qrSelBNK);
    }
    MemTable& otr() { return module->dxMemR_OTR; }
    MemTable& acc() { return module->dxMemR_ACC; }
    QStringList recipients() { return rows("SELECT Mfop, Scep, Kokpo, Polut, Tag FROM Otrim"); }
    QStringList accounts() { return rows("SELECT Sk, Account, Naz, Kpk, Tag FROM Accounts"); }
    QString lastText() const { return ui.shown().isEmpty() ? QString() : ui.shown().last().text; }
};

TEST_F(BookKeysTest, RecipientsWithoutCodeAreChangedFoundAndDeleted) {
    // Recipients stored by the payment orders without an EDRPOU code.
    const QString a1 = account("1"), a2 = account("2");
    fill("Otrim", {{123456, a1, QVariant(), "Перший", 0}, {123456, a2, QVariant(), "Другий", 0}});
    load(otr(), dmsql::qrBookOtr);
    TfrmOTRIM w;

    // Rename: the table changes with the cache.
    EXPECT_TRUE(editCell(w, otr(), 0, "Polut", "Новий"));
    EXPECT_EQ(recipients(), (QStringList{"123456|" + a1 + "||Новий|0", "123456|" + a2 + "||Другий|0"}));

    // The duplicate test: the second one's account changed to the first one's, both without a code.
    ui.clearShown();
    EXPECT_FALSE(editCell(w, otr(), 1, "Scep", a1));
    EXPECT_EQ(lastText(), QString::fromUtf8("Подібний запис раніше вже внесено в довідник !"));
    EXPECT_EQ(otr().value(1, "Scep").toString(), a2);

    // A key column of such a row changes too, and the row is then found by its new key.
    EXPECT_TRUE(editCell(w, otr(), 1, "Kokpo", "12345678"));
    EXPECT_EQ(recipients()[1], "123456|" + a2 + "|12345678|Другий|0");

    // Delete: the record goes, the cache marks it.
    ui.answer(true);
    otr().setCurrentRow(0);
    w.acDeleteItem1Click();
    EXPECT_EQ(recipients(), QStringList{"123456|" + a2 + "|12345678|Другий|0"});
    EXPECT_EQ(w.stateOf(0), TGridBook::Deleted);

    // The data module's rename of a recipient finds a blank code too, with or without blanks.
    fill("Otrim", {{123456, a1, QVariant(), "Перший", 0}});
    EXPECT_EQ(module->UpdateOtrName("Третій", 123456, a1 + " ", "  "), 1);
    EXPECT_EQ(module->UpdateOtrName("Третій", 123456, a1, QString()), 1);
    EXPECT_EQ(recipients(), QStringList{"123456|" + a1 + "||Третій|0"});
}

TEST_F(BookKeysTest, TrailingBlanksOfKeysAreDroppedBeforeTheTestAndTheStatement) {
    settings().VidB = "ІНШЕ";  // no existence test of the programme code
    fill("Rsk", {{1, "Загальний", 0}});
    load(module->dxMemR_SK, dmsql::qrSelRSK);
    // Accounts of a local budget: the book of a budget of another kind than the state's shows those.
    const QString stored = account("1", "3541"), other = account("2", "3541"), third = account("3", "3541");
    fill("Accounts", {{1, stored, "Рахунок", 1011010, 0}});
    load(acc(), "SELECT Sk, Account, Naz, Kpk, Tag FROM Accounts");
    const QString kept = "1|" + stored + "|Рахунок|1011010|0";

    const struct {
        const char* step;
        QString typed;      // the new row's account as typed
        const char* shown;  // the last box
        int tableRows;
    } cases[] = {
        {"an account typed with a trailing blank is the stored one", stored + " ",
         "Рахунок раніше вже внесено в довідник рахунків !", 1},
        {"a new one is stored without its blank", other + "  ", "Рахунок внесено в довідник рахунків!", 2},
    };
    TfrmAcc w;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.step);
        w.acInsertItem4Click();
        const int row = acc().currentRow();
        acc().setValue("Account", k.typed);
        acc().setValue("Sk", 1);
        acc().setValue("Kpk", 1011010);
        acc().setValue("Naz", "Новий");
        acc().post();
        ui.clearShown();
        acc().setCurrentRow(row);
        w.BitBtn2Click();
        EXPECT_EQ(lastText(), QString::fromUtf8(k.shown));
        EXPECT_EQ(accounts().size(), k.tableRows);
        // The cache holds what the table will hold.
        EXPECT_EQ(acc().value(row, "Account").toString(), k.typed.trimmed());
        if (w.stateOf(row) == TGridBook::New) {  // refused: the user drops the row
            acc().setCurrentRow(row);
            acc().removeCurrent();
        }
    }
    const int added = acc().rowCount() - 1;
    ASSERT_EQ(w.stateOf(added), TGridBook::Stored);
    EXPECT_EQ(accounts()[1], "1|" + other + "|Новий|1011010|0");

    // A cell edit to a stored key with a trailing blank is a duplicate; to a new one it is
    // written and kept without the blank.
    ui.clearShown();
    EXPECT_FALSE(editCell(w, acc(), added, "Account", stored + " "));
    EXPECT_EQ(lastText(), QString::fromUtf8("Рахунок раніше вже внесено в довідник рахунків !"));
    EXPECT_TRUE(editCell(w, acc(), added, "Account", third + " "));
    EXPECT_EQ(acc().value(added, "Account").toString(), third);
    EXPECT_TRUE(editCell(w, acc(), added, "Naz", "Інший  "));
    EXPECT_EQ(acc().value(added, "Naz").toString(), QString::fromUtf8("Інший"));
    EXPECT_EQ(accounts(), (QStringList{kept, "1|" + third + "|Iнший|1011010|0"}));

    // Delete removes that one record only.
    ui.answer(true);
    acc().setCurrentRow(added);
    w.acDeleteItem1Click();
    EXPECT_EQ(accounts(), QStringList{kept});
}

TEST_F(BookKeysTest, ChangeOrDeleteOfAMissingRecordFailsAndTheCacheKeepsItsValues) {
    const QString a1 = account("1");
    fill("Otrim", {{123456, a1, "12345678", "Перший", 0}});
    load(otr(), dmsql::qrBookOtr);
    // Someone else deleted it meanwhile.
    fill("Otrim", {});
    TfrmOTRIM w;

    ui.clearShown();
    EXPECT_FALSE(editCell(w, otr(), 0, "Polut", "Новий"));
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
    EXPECT_EQ(ui.shown()[0].text, QString::fromUtf8("Запис не знайдено в таблиці Otrim.dbf: зміни не внесено!"));
    EXPECT_EQ(otr().value(0, "Polut").toString(), QString::fromUtf8("Перший"));

    ui.clearShown();
    ui.answer(true);
    otr().setCurrentRow(0);
    w.acDeleteItem1->trigger();  // Ctrl+Del
    EXPECT_EQ(lastText(), QString::fromUtf8("Запис не знайдено в таблиці Otrim.dbf: його не вилучено!"));
    EXPECT_EQ(w.stateOf(0), TGridBook::Stored);
    EXPECT_TRUE(recipients().isEmpty());

    // The bank book's cell edit alike.
    fill("Bnk", {});
    TfrmBNK banks;
    ui.clearShown();
    EXPECT_FALSE(editCell(banks, module->dxMemR_ZPB, 0, "Naz", "Інший банк"));
    EXPECT_EQ(lastText(), QString::fromUtf8("Запис не знайдено в таблиці Bnk.dbf: зміни не внесено!"));
    EXPECT_EQ(module->dxMemR_ZPB.value(0, "Naz").toString(), QString::fromUtf8("Банк"));
}

TEST_F(BookKeysTest, AddDialogsStoreTextsAsTheTableKeepsThem) {
    fill("Klvid", {});
    MemTable& kfk = module->dxMemR_ZPF;
    load(kfk, dmsql::qrSelKFK);
    auto run = [&](int mode, const QString& code, const QString& name) {
        ui.onModal("frmItemsAddKfk", [&](QDialog* d) {
            auto* dialog = static_cast<TfrmItemsAddKfk*>(d);
            dialog->code->setText(code);
            dialog->Namek->setText(name);
            dialog->Namep->setText("Повна назва  ");
            dialog->Prim->setText("   ");
            dialog->BitBtn2Click();
            return int(QDialog::Rejected);
        });
        ui.clearShown();
        EditItemsAddKfk(kfk, mode);
    };
    run(1, "11111", "Функція  ");
    EXPECT_EQ(rows("SELECT Kfk, Namek, Namep, Prim FROM Klvid"), QStringList{"11111|Функцiя|Повна назва|"});  // the Latin i, as stored
    EXPECT_EQ(kfk.value(0, "Namek").toString(), QString::fromUtf8("Функція"));
    EXPECT_EQ(kfk.value(0, "Namep").toString(), QString::fromUtf8("Повна назва"));
    EXPECT_TRUE(kfk.value(0, "Prim").isNull());

    // A change of a function that is no longer in the table fails; the cache keeps it as it was.
    fill("Klvid", {});
    kfk.setCurrentRow(0);
    run(0, "11111", "Інша");
    EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8("Запис не знайдено в таблиці Klvid.dbf: зміни не внесено!")});
    EXPECT_EQ(kfk.value(0, "Namek").toString(), QString::fromUtf8("Функція"));
}

// A fault of a lower layer with its technical text and the text a user reads.
struct LayerFault : std::runtime_error, text::UserError {
    LayerFault() : std::runtime_error("/x/NDI/Budget.dbf: field KVK N(3,0): 1000 does not fit SQL: UPDATE Budget") {}
    QString userMessage() const override { return QStringLiteral("Значення 1000 не вміщується в поле KVK файлу Budget.dbf"); }
};

TEST_F(BookKeysTest, BooksShowTheTextAUserReads) {
    EXPECT_FALSE(bookGuarded([] { throw LayerFault(); }));
    EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8("Значення 1000 не вміщується в поле KVK файлу Budget.dbf.")});
    // The program's own messages pass as they are.
    ui.clearShown();
    EXPECT_FALSE(bookGuarded([] { throw BookCheckError(QStringLiteral("Не вказано КВК!")); }));
    EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8("Не вказано КВК!")});
}

TEST_F(BookKeysTest, CellsTakeNoMoreThanTheirColumnsHold) {
    fill("Rsk", {{1, "Загальний", 0}});
    load(module->dxMemR_SK, dmsql::qrSelRSK);
    fill("Budget", {{"9900000000", "Державний бюджет", 750, 7501, 0, QVariant(), "ДБ"}});
    load(module->dxMemR_ZPBudg, dmsql::qrSelBudg);
    settings().VidB = "ДБ";
    TfrmRSK funds;
    TfrmBudg budgets;
    TfrmBNK banks;
    const QString longName = QString(54, u'Б');
    const struct {
        const char* what;
        std::function<bool()> edit;
        const char* message;
        std::function<QStringList()> table;
        QStringList unchanged;
    } cases[] = {
        {"fund code 100 in N2", [&] { return editCell(funds, module->dxMemR_SK, 0, "Sk", "100"); },
         "Число 100 не вміщується в поле «Код кошт.» (не більше 2 цифр)!",
         [&] { return rows("SELECT Sk, Nsk FROM Rsk"); }, {"1|Загальний"}},
        {"KVK 1000 in N3", [&] { return editCell(budgets, module->dxMemR_ZPBudg, 0, "Kvk", "1000"); },
         "Число 1000 не вміщується в поле «КВК» (не більше 3 цифр)!",
         [&] { return rows("SELECT Code, Kvk FROM Budget"); }, {"9900000000|750"}},
        {"a bank name of 54 characters", [&] { return editCell(banks, module->dxMemR_ZPB, 0, "Naz", longName); },
         "Значення задовге: поле «Назва банку» вміщує не більше 38 символів!",
         [&] { return rows("SELECT Mfo, Naz FROM Bnk"); }, {"123456|Банк"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ui.clearShown();
        EXPECT_FALSE(k.edit());
        EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8(k.message)});
        EXPECT_EQ(k.table(), k.unchanged);
    }
    // What fits is written.
    EXPECT_TRUE(editCell(funds, module->dxMemR_SK, 0, "Sk", "99"));
    EXPECT_TRUE(editCell(banks, module->dxMemR_ZPB, 0, "Naz", QString(38, u'Б')));
    EXPECT_EQ(rows("SELECT Sk FROM Rsk"), QStringList{"99"});
    EXPECT_EQ(rows("SELECT Naz FROM Bnk"), QStringList{QString(38, u'Б')});
}

}  // namespace
