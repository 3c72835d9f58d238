/*
 * Tests the book of banks in three ways: adding through the dialog, editing cells in the grid, and
 * picking a bank for a caller. All of them work on one cache loaded from the Bnk table, so the
 * tests compare messages, cache and table after a step to show that a refusal changes nothing.
 */
#include "RefFixture.h"

#include "platform/memdata/MemTable.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/clBNK.h"
#include "refbooks/clItemsAddBnk.h"

#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

namespace {

class BnkTest : public RefBookTest {
protected:
    void book(const QList<QVariantList>& rs) {
        fill("Bnk", rs);
        load(bnk(), dmsql::qrSelBNK);
    }
    MemTable& bnk() { return module->dxMemR_ZPB; }
    QStringList table() { return rows("SELECT Mfo, Naz, Ncks FROM Bnk"); }
    // Gives the commit's result; after a refusal the edit is cancelled so that the next one can
    // begin on the same cell.
    bool editCell(TfrmBNK& w, int row, const QString& field, const QString& text) {
        const int col = w.cxGrid1->columnOf(field);
        bnk().setCurrentRow(row);
        EXPECT_TRUE(w.cxGrid1->cells().begin(row, col));
        w.cxGrid1->cells().setText(text);
        const bool ok = w.cxGrid1->cells().commit();
        if (!ok)
            w.cxGrid1->cells().cancel();
        return ok;
    }
};

TEST_F(BnkTest, AddDialogChecksAndStaysOpen) {
    book({{300001, "Перший банк", "A1"}});
    // The dialog is never executed: the test fills its fields and calls the OK handler directly,
    // so one instance lives through all the steps.
    TfrmItemsAddBnk d(bnk());
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Банки"));
    for (QString typed : {QString("12a"), QString("1 2")}) {
        int pos = 0;
        // Invalid, unlike Intermediate, makes a line edit reject the keystroke, so letters and
        // blanks cannot be typed at all.
        EXPECT_EQ(d.Mfo->validator()->validate(typed, pos), QValidator::Invalid) << typed.toStdString();
    }
    EXPECT_EQ(d.Mfo->maxLength(), 10);
    const struct {
        const char* mfo;
        const char* naz;
        const char* message;
    } cases[] = {
        {"", "Банк", "Не вказано МФО !"},
        {"123456", "   ", "Не вказано назву банку !"},
        {"300001", "Банк", "Банк раніше вже внесено в довідник !"},
    };
    // Each case has a single fault, and 300001 is a duplicate because the book was loaded with it.
    // Table and cache must both stay at one row.
    for (const auto& k : cases) {
        ui.clearShown();
        d.Mfo->setText(k.mfo);
        d.Naz->setText(QString::fromUtf8(k.naz));
        d.BitBtn2Click();
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_EQ(ui.shown()[0].text, QString::fromUtf8(k.message));
        EXPECT_EQ(table().size(), 1);
        EXPECT_EQ(bnk().rowCount(), 1);
    }
    ui.clearShown();
    d.Mfo->setText("123456");
    d.Naz->setText(QString::fromUtf8("Ірпінь"));
    d.Ncks->setText("I1");
    d.BitBtn2Click();
    EXPECT_EQ(ui.shown().last().text, QString::fromUtf8("Банк внесено в довідник!"));
    EXPECT_EQ(table().last(), "123456|Iрпiнь|I1");
    EXPECT_EQ(bnk().text("Naz"), QString::fromUtf8("Ірпінь"));
    EXPECT_EQ(d.Naz->maxLength(), 38);
    EXPECT_EQ(d.Ncks->maxLength(), 4);
    // Still open with the same texts: a second OK is the duplicate.
    d.BitBtn2Click();
    EXPECT_EQ(ui.shown().last().text, QString::fromUtf8("Банк раніше вже внесено в довідник !"));
    EXPECT_EQ(table().size(), 2);

    // The new bank takes its place in MFO order.
    TfrmBNK w;
    EXPECT_EQ(w.cxGrid1->sortColumn(), 0);
}

TEST_F(BnkTest, CellEdits) {
    book({{300001, "Перший", "A1"}, {300002, "Другий", "A2"}});
    TfrmBNK w;
    EXPECT_TRUE(editCell(w, 0, "Naz", QString::fromUtf8("Інший")));
    // The first row's key is now 300005, and the refused edits below still address it as row 0.
    EXPECT_TRUE(editCell(w, 0, "Mfo", "300005"));
    const struct {
        const char* field;
        const char* text;
        const char* message;
    } refused[] = {
        {"Ncks", "  ", "Не вказано Ncks !"},
        {"Naz", " ", "Не вказано назву банку!"},
        {"Mfo", "300002", "Банк раніше вже внесено в довідник !"},
    };
    for (const auto& k : refused) {
        ui.clearShown();
        EXPECT_FALSE(editCell(w, 0, k.field, k.text));
        ASSERT_FALSE(ui.shown().isEmpty());
        EXPECT_EQ(ui.shown().last().text, QString::fromUtf8(k.message));
    }
    // Only the two accepted edits show; a refused key such as 300002 must not reach the table.
    EXPECT_EQ(table(), (QStringList{"300005|Інший|A1", "300002|Другий|A2"}));
}

TEST_F(BnkTest, PickerGivesTheMfo) {
    book({{300001, "Перший", "A1"}});
    ui.onModal([](QDialog* d) {
        // Clicks the real button and passes on the result it sets, so the test also covers the
        // button closing the dialog as accepted.
        static_cast<TBookFrame*>(d)->BitBtn2->click();
        return d->result();
    });
    // No bank has the MFO 9, so the code returned comes from the row picked and not from the
    // argument.
    const PickResult r = SelectBNK("9");
    EXPECT_TRUE(r.Confirmed);
    EXPECT_EQ(r.Code, "300001");
}

}  // namespace
