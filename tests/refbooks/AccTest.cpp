/*
 * Drives the book of bank accounts through its window: values go into the shared cache, a button
 * or a cell commit runs the checks, and the tests compare the boxes shown, the cache and the
 * Accounts table. The fixture first fills the reference tables and loads them into their caches,
 * as the accepted rows use codes from them. The kind of budget, VidB, is set before a window is
 * made and decides the width of codes, which codes are accepted and which accounts may be stored.
 * A new row is checked as a whole when stored, a stored row cell by cell with fewer tests.
 */
#include "RefFixture.h"

#include "data/CodeChecks.h"
#include "platform/memdata/MemTable.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/clAcc.h"

namespace {

// An account of the bank 123456 that starts with `prefix` and has a right key digit (the 5th).
QString validAccount(const QString& prefix) {
    // The digit is found by trial. For "44" the candidates run from 44000000000001 to
    // 44009000000001; a prefix longer than four characters replaces the candidate whole, so it is
    // tested just as given.
    for (int d = 0; d < 10; ++d) {
        QString acc = (prefix + "0000").left(4) + QString::number(d) + "000000001";
        if (prefix.size() > 4)
            acc = prefix;
        if (IsAccountKeyValid("123456", acc))
            return acc;
    }
    // Empty when no digit fits; the table of cases below tests for this before it uses an account.
    return {};
}

class AccTest : public RefBookTest {
protected:
    void SetUp() override {
        RefBookTest::SetUp();
        // The key digit is checked against the bank, so this must be the same MFO that
        // validAccount tries.
        settings().MFOA = "123456";
        // Each classification table gets one code that the others lack (1011010, 1010, 1011020),
        // so a case can show which table a kind of budget is checked against.
        fill("Pklvid", {{1011010, 1010, "Програма", "", ""}});
        load(module->dxMemR_ZPP, "SELECT Kpk FROM Pklvid");
        fill("Klvid", {{1010, "Функція", "", ""}});
        load(module->dxMemR_ZPF, "SELECT Kfk FROM Klvid");
        fill("PklvidMb", {{1011020, "Місцева", "", ""}});
        load(module->dxMemR_ZppMb, "SELECT Kpk FROM PklvidMb");
        fill("Rsk", {{1, "Загальний", 0}, {2, "Спеціальний", 0}});
        load(module->dxMemR_SK, dmsql::qrSelRSK);
    }
    // Table first, then cache: the load reads the rows just filled, so both start equal, and an
    // empty list clears both.
    void book(const QList<QVariantList>& rs) {
        fill("Accounts", rs);
        load(acc(), "SELECT Sk, Account, Naz, Kpk, Tag FROM Accounts");
    }
    MemTable& acc() { return module->dxMemR_ACC; }
    QStringList table() { return rows("SELECT Sk, Account, Naz, Kpk, Tag FROM Accounts"); }
    // Returns whether the edit was accepted. The cache row is made current to match the grid row
    // being edited, and a refused edit is cancelled so that it is not left pending for the next
    // call.
    bool editCell(TfrmAcc& w, int row, const QString& field, const QString& text) {
        const int col = w.cxGrid1->columnOf(field);
        acc().setCurrentRow(row);
        EXPECT_TRUE(w.cxGrid1->cells().begin(row, col));
        w.cxGrid1->cells().setText(text);
        const bool ok = w.cxGrid1->cells().commit();
        if (!ok)
            w.cxGrid1->cells().cancel();
        return ok;
    }
};

// The programme or functional code of an account, kept as a number, shows at the width of the
// book of the budget's kind: 0611021 for a programme, 070101 for a function; no code stays 0.
TEST_F(AccTest, TheCodeOfAnAccountShowsAtTheWidthOfItsBook) {
    book({{1, "35219000000001", "Школа", 611021, 0}, {1, "35219000000002", "Ліцей", 70101, 0},
          {1, "37219000000003", "Казна", 0, 0}});
    const struct {
        const char* vidB;
        QStringList shown;
    } cases[] = {{"ДБ", {"0611021", "0070101", "0"}}, {"ТКВМБ", {"611021", "070101", "0"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vidB);
        // Set before the window is built, so each kind gets its own grid. 70101 shows as 0070101
        // in seven places and as 070101 in six.
        settings().VidB = QString::fromUtf8(c.vidB);
        TfrmAcc w;
        QStringList shown;
        for (int r = 0; r < 3; ++r)
            shown << w.cxGrid1->cellText(r, w.cxGrid1->columnOf("Kpk"));
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(AccTest, RowChecksInTheirOrderByKindOfBudget) {
    const QString plain = "35219000000001";
    ASSERT_TRUE(IsAccountKeyValid("123456", plain));
    // An account of a local budget, which a state budget's book does not show, and the reverse.
    const QString local = validAccount("3544");
    // An empty kind drops the phrase that names the budget, so one template serves both forms of
    // the message.
    const auto unseen = [](const QString& account, const char* kind, const char* starts) {
        return QString("Рахунок %1 не буде видно в довіднику!\nДовідник%2 показує рахунки, що починаються з %3.")
            .arg(account, *kind ? QString(" для бюджету виду «%1»").arg(kind) : QString(), starts);
    };
    const char* stateStarts = "351, 352, 37, 31 або 44";
    const char* localStarts = "353, 354, 37, 31, 44 або 32";
    // Makes sure that the case with this account fails on its key digit, 8 where 9 is right, since
    // its length is correct.
    ASSERT_FALSE(IsAccountKeyValid("123456", "35218000000001"));
    // Accounts starting with 3144, 44 or 37 can be stored without a fund or code, but under ДБ the
    // first two still need an existing programme code, so 0 is refused there. With an empty kind
    // the code is not looked up: 5 is in none of the tables and is stored.
    const struct {
        const char* vidB;
        QString account;
        int sk, kpk;
        QString message;  // empty: stored
    } cases[] = {
        {"ДБ", "12345", 1, 1011010, "Не повністю заданий рахунок!"},
        {"ДБ", "  12345  ", 1, 1011010, "Не повністю заданий рахунок!"},
        {"ДБ", "35218000000001", 1, 1011010, "Помилка значення рахунку!"},
        {"ДБ", plain, 0, 1011010, "Не вказано код коштів!"},
        {"ДБ", plain, 1, 0, "Не вказано код програми/функції!"},
        {"ДБ", plain, 1, 999, "Не вірний код програмної класифікації!"},
        {"ДБ", validAccount("3144"), 0, 0, "Не вірний код програмної класифікації!"},
        {"ДБ", validAccount("44"), 0, 0, "Не вірний код програмної класифікації!"},
        {"ДБ", validAccount("37"), 0, 0, ""},
        {"ДБ", plain, 1, 1011010, ""},
        // The book would store it and never show it again.
        {"ДБ", local, 1, 1011010, unseen(local, "ДБ", stateStarts)},
        {"ДБ", validAccount("3534"), 1, 1011010, unseen(validAccount("3534"), "ДБ", stateStarts)},
        {"ТКВМБ", plain, 1, 1010, unseen(plain, "ТКВМБ", localStarts)},
        {"ПКВМБ", plain, 1, 1011020, unseen(plain, "ПКВМБ", localStarts)},
        {"", plain, 1, 5, unseen(plain, "", localStarts)},
        {"ТКВМБ", local, 1, 1011010, "Не вірний код тимчасової класифікації видатків та кредитування місцевих бюджетів!"},
        {"ТКВМБ", local, 1, 1010, ""},
        {"ТКВМБ", validAccount("3144"), 0, 0, ""},
        {"ТКВМБ", validAccount("32"), 0, 0, ""},
        {"ПКВМБ", local, 1, 1011010, "Не вірний код програмної класифікації видатків та кредитування місцевих бюджетів!"},
        {"ПКВМБ", local, 1, 1011020, ""},
        {"ПКВМБ", validAccount("44"), 0, 0, ""},
        {"ПКВМБ", validAccount("37"), 0, 0, ""},
        {"", local, 1, 5, ""},
        {"", local, 0, 5, "Не вказано код коштів!"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.account.toStdString() + " " + k.vidB);
        ASSERT_FALSE(k.account.isEmpty());
        // Each case starts from an empty book, so no earlier account can make it a duplicate and
        // the table shows only what this case stored.
        book({});
        settings().VidB = QString::fromUtf8(k.vidB);
        ui.clearShown();
        TfrmAcc w;
        w.acInsertItem4Click();
        acc().setValue("Account", k.account);
        acc().setValue("Sk", k.sk);
        acc().setValue("Kpk", k.kpk);
        acc().setValue("Naz", "Рахунок і");
        acc().post();
        w.BitBtn2Click();
        // Exactly one box per case: a refusal stops at its first message. The assertion also
        // guards the reads of element 0 below.
        ASSERT_EQ(ui.shown().size(), 1);
        if (!k.message.isEmpty()) {
            EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
            EXPECT_EQ(ui.shown()[0].text, k.message);
            EXPECT_TRUE(table().isEmpty());
            EXPECT_EQ(w.currentState(), 50);
        } else {
            EXPECT_EQ(ui.shown()[0].text, QString::fromUtf8("Рахунок внесено в довідник рахунків!"));
            // The Ukrainian і typed into the name comes back from the table as a Latin i, so the
            // expected text differs in that letter.
            EXPECT_EQ(table(), QStringList{QString("%1|%2|Рахунок i|%3|0").arg(k.sk).arg(k.account).arg(k.kpk)});
        }
    }
}

TEST_F(AccTest, DuplicatesAndDeleteByAccount) {
    settings().VidB = "";
    const QString local = validAccount("3544");  // a local budget's: the book of no kind shows others
    book({{1, local, "Перший", 5, 0}});
    TfrmAcc w;
    w.acInsertItem4Click();
    acc().setValue("Account", local);
    acc().setValue("Sk", 1);
    acc().setValue("Kpk", 5);
    acc().post();
    // Add on an unsaved row first tries to store it, and there the duplicate is found. The name
    // was never filled in, yet the duplicate is the message left showing.
    w.acInsertItem4Click();
    EXPECT_EQ(ui.shown().last().text, QString::fromUtf8("Рахунок раніше вже внесено в довідник рахунків !"));
    EXPECT_EQ(table().size(), 1);
    // The refused row is still in the cache; it is dropped so that only the stored one is left to
    // delete.
    acc().setCurrentRow(1);
    acc().removeCurrent();

    acc().setCurrentRow(0);
    // The answer has to be set before the click, because the delete asks for confirmation while it
    // runs.
    ui.answer(true);
    w.acDeleteItem1Click();
    EXPECT_EQ(ui.shown().last().text, QString::fromUtf8("Ви бажаєте вилучити рахунок\nз довідника рахунків ?"));
    EXPECT_TRUE(table().isEmpty());
    EXPECT_EQ(w.currentState(), 3);
}

TEST_F(AccTest, CellEditsAndPickedValuesOfStoredRows) {
    settings().VidB = "ДБ";
    const QString a3144 = validAccount("3144");
    book({{1, a3144, "Особовий", 1011010, 0}, {1, "35219000000001", "Інший", 1011010, 0}});
    TfrmAcc w;
    // No existence test on the cell path; the one-character test refuses "0" even for 3144.
    EXPECT_TRUE(editCell(w, 0, "Kpk", "999"));
    EXPECT_FALSE(editCell(w, 0, "Kpk", "0"));
    EXPECT_EQ(ui.shown().last().text, QString::fromUtf8("Не вказано код програми/функції!"));
    EXPECT_FALSE(editCell(w, 1, "Kpk", ""));  // emptied: 0
    EXPECT_FALSE(editCell(w, 1, "Naz", "  "));
    EXPECT_EQ(ui.shown().last().text, QString::fromUtf8("Не вказано назву рахунка!"));
    EXPECT_FALSE(editCell(w, 1, "Account", "35218000000001"));
    EXPECT_EQ(ui.shown().last().text, QString::fromUtf8("Помилка значення рахунку!"));
    // Re-keyed to a local budget's account, the row would drop out of sight.
    const QString local = validAccount("3544");
    EXPECT_FALSE(editCell(w, 1, "Account", local));
    EXPECT_TRUE(ui.shown().last().text.startsWith("Рахунок " + local + " не буде видно в довіднику!"));
    // Re-keying onto another stored account is refused.
    EXPECT_FALSE(editCell(w, 1, "Account", a3144));
    EXPECT_EQ(ui.shown().last().text, QString::fromUtf8("Рахунок раніше вже внесено в довідник рахунків !"));
    // Of the cell edits above only the first was accepted, so 999 is the one change in the table.
    EXPECT_EQ(table(), (QStringList{"1|" + a3144 + "|Особовий|999|0", "1|35219000000001|Інший|1011010|0"}));

    // The fund button: a pick that fails its check is taken back; one that passes is written.
    acc().setCurrentRow(1);
    ui.onModal("frmRSK", [&](QDialog*) {
        // The last row is worked out at each call, so one handler serves both picks: fund 2 now,
        // fund 0 once that row is appended.
        module->dxMemR_SK.setCurrentRow(module->dxMemR_SK.rowCount() - 1);
        return int(QDialog::Accepted);
    });
    w.cxSkPropertiesButtonClick();
    EXPECT_EQ(acc().value(1, "Sk").toInt(), 2);
    EXPECT_EQ(table()[1], "2|35219000000001|Інший|1011010|0");
    // Appended to the cache only, which is enough for the dialog's handler to pick a fund that the
    // check refuses.
    module->dxMemR_SK.appendRow({0, "Нуль", 0});
    EXPECT_FALSE(ia::guarded([&] { w.cxSkPropertiesButtonClick(); }));
    EXPECT_EQ(ui.shown().last().text, QString::fromUtf8("Не вказано код коштів!"));
    // Cache and table are both compared, since a pick taken back in only one of them would leave
    // the two apart.
    EXPECT_EQ(acc().value(1, "Sk").toInt(), 2);
    EXPECT_EQ(table()[1], "2|35219000000001|Інший|1011010|0");
}

}  // namespace
