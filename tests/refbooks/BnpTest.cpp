#include "RefFixture.h"

#include "platform/memdata/MemTable.h"
#include "refbooks/clBnp.h"

namespace {

class BnpTest : public RefBookTest {
protected:
    void book(const QList<QVariantList>& rs) {
        fill("Bnp", rs);
        load(bnp(), dmsql::qrSelBnp);
    }
    MemTable& bnp() { return module->dxMemR_BNP; }
    QStringList table() { return rows("SELECT Nom, Nap, Nomg FROM Bnp"); }
    void type(const QString& nap) {
        bnp().setValue("Nap", nap);
        bnp().post();
    }
};

TEST_F(BnpTest, NewRowsAreNumberedAboveTableAndUnsavedRows) {
    book({});
    TfrmBnp w;
    w.acInsertItem4Click();
    EXPECT_EQ(bnp().integer("Nom"), 1);
    EXPECT_TRUE(table().isEmpty());
    // A stored current row: a new row, nothing stored; two unsaved rows never share a number.
    bnp().setCurrentRow(0);
    type("Оплата");
    w.BitBtn2Click();
    EXPECT_EQ(ui.shown().last().text, QString::fromUtf8("Призначення платежу внесено в довідник!"));
    w.acInsertItem4Click();
    bnp().setCurrentRow(0);  // Add looks at the current row, a stored one here
    w.acInsertItem4Click();
    ASSERT_EQ(bnp().rowCount(), 3);
    EXPECT_EQ(bnp().value(1, "Nom").toInt(), 2);
    EXPECT_EQ(bnp().value(2, "Nom").toInt(), 3);
    EXPECT_EQ(table(), QStringList{"1|Оплата|0"});
    // The same text twice gets two numbers; each is stored alone.
    bnp().setCurrentRow(1);
    type("Оплата");
    w.acInsertItem4Click();  // stores row 2 and appends row 4
    bnp().setCurrentRow(2);
    type("Оплата");
    w.BitBtn2Click();
    EXPECT_EQ(table(), (QStringList{"1|Оплата|0", "2|Оплата|0", "3|Оплата|0"}));
    EXPECT_EQ(NextBnpNom(bnp()), 5);  // row 4 is waiting unsaved

    // Checks: the row check and the cell check (two blanks).
    ui.clearShown();
    bnp().setCurrentRow(3);
    w.BitBtn2Click();
    EXPECT_EQ(ui.shown().last().text, QString::fromUtf8("Не вказано назву призначення платежу!"));
    EXPECT_NO_THROW(w.ValidateCell("Nap", " "));  // a new row is checked when stored
    bnp().setCurrentRow(0);
    try {
        w.ValidateCell("Nap", " ");
        FAIL();
    } catch (const BookCheckError& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("Не вказано назву  призначення платежу!"));
    }
    // Delete removes one number only.
    bnp().setCurrentRow(1);
    ui.answer(true);
    w.acDeleteItem1Click();
    EXPECT_EQ(ui.shown().last().text, QString::fromUtf8("Ви бажаєте вилучити запис\nз довідника призначень платежу ?"));
    EXPECT_EQ(table(), (QStringList{"1|Оплата|0", "3|Оплата|0"}));
}

TEST_F(BnpTest, ShowBnpConfirmsOrNot) {
    book({{1, "Оплата", 0}});
    ui.onModal([](QDialog* d) { return int(QDialog::Rejected); });
    EXPECT_FALSE(ShowBnp());
    ui.onModal([](QDialog* d) { return int(QDialog::Accepted); });
    EXPECT_TRUE(ShowBnp());
}

}  // namespace
