/*
 * Tests the window that edits the book of recipients, calling its button handlers and grid cells
 * directly. The fixture writes rows to the Otrim table and loads them into the module's cache; the
 * window works on that cache, and the tests read the table back to see what was really stored.
 * Messages come from the scripted interaction, whose last entry belongs to the step just taken.
 * One test follows new rows through Add and OK, the other edits and deletes stored rows.
 */
#include "RefFixture.h"

#include "platform/memdata/MemTable.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/clOTRIM.h"

namespace {

class OtrimTest : public RefBookTest {
protected:
    // The base SetUp goes first, since it makes the folder, module and connections that fill and
    // load use. With 123456 as the single bank in the book, 654321 in the cases below is an
    // unknown one.
    void SetUp() override {
        RefBookTest::SetUp();
        fill("Bnk", {{123456, "Банк", "A1"}});
        load(module->dxMemR_ZPB, dmsql::qrSelBNK);
    }
    void book(const QList<QVariantList>& rs) {
        fill("Otrim", rs);
        load(otr(), dmsql::qrBookOtr);
    }
    MemTable& otr() { return module->dxMemR_OTR; }
    QStringList table() { return rows("SELECT Mfop, Scep, Kokpo, Polut, Tag FROM Otrim"); }
    void type(const QVariant& mfo, const QString& scep, const QString& kokpo, const QString& polut) {
        otr().setValue("Mfop", mfo);
        otr().setValue("Scep", scep);
        otr().setValue("Kokpo", kokpo);
        otr().setValue("Polut", polut);
        otr().post();
    }
    // Returns what commit answered. A refused edit is cancelled here, so the next call does not
    // begin while a cell is still being edited.
    bool editCell(TfrmOTRIM& w, int row, const QString& field, const QString& text) {
        otr().setCurrentRow(row);
        EXPECT_TRUE(w.cxGrid1->cells().begin(row, w.cxGrid1->columnOf(field)));
        w.cxGrid1->cells().setText(text);
        const bool ok = w.cxGrid1->cells().commit();
        if (!ok)
            w.cxGrid1->cells().cancel();
        return ok;
    }
};

TEST_F(OtrimTest, RowChecksInTheirOrder) {
    // The last case repeats this row's bank, account and code under another name and is refused,
    // so the name does not make a recipient distinct.
    book({{123456, "35219000000001", "12345678", "Перший", 0}});
    const struct {
        QVariant mfo;
        const char* scep;
        const char* kokpo;
        const char* polut;
        const char* message;  // as the error box shows it
    } cases[] = {
        {QVariant(), "35219000000001", "000000000", "Назва", "Невірний код МФО."},
        {654321, "35219000000001", "000000000", "Назва", "Код МФО відсутній в довіднику!"},
        {123456, " 12345 ", "000000000", "Назва", "Не повністю заданий рахунок!"},
        {123456, "35218000000001", "000000000", "Назва", "Помилка значення рахунку!"},
        {123456, "35219000000001", "1234", "Назва", "Помилка в ідентифікаційному коді одержувача."},
        {123456, "35219000000001", "000000000", "  ", "Не вказано назву одержувача."},
        {123456, "35219000000001", "12345678", "Дубль", "Подібний запис раніше вже внесено в довідник !"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.message);
        TfrmOTRIM w;
        w.acInsertItem4Click();
        const int row = otr().currentRow();
        type(k.mfo, k.scep, k.kokpo, QString::fromUtf8(k.polut));
        ui.clearShown();
        otr().setCurrentRow(row);
        w.BitBtn2Click();
        ASSERT_FALSE(ui.shown().isEmpty());
        EXPECT_EQ(ui.shown().last().text, QString::fromUtf8(k.message));
        EXPECT_EQ(table().size(), 1);
        // Makes the typed row current again, wherever the refusal left the cursor, and removes it,
        // so the next case starts from the stored row alone.
        otr().setCurrentRow(row);
        otr().removeCurrent();
    }
    // EDRPOU "000000000" passes; another code of the same account is another recipient; Add and
    // OK name the stored record differently.
    TfrmOTRIM w;
    w.acInsertItem4Click();
    type(123456, "35219000000001", "000000000", "Інший");
    ui.clearShown();
    // This second Add stores the row typed above, then appends the one that the next type call
    // fills.
    w.acInsertItem4Click();
    EXPECT_EQ(ui.shown().last().text, QString::fromUtf8("Запис внесено в довідник !"));
    type(123456, "35219000000001", "12345", "Третій");
    w.BitBtn2Click();
    EXPECT_EQ(ui.shown().last().text, QString::fromUtf8("Помилка в ідентифікаційному коді одержувача."));  // the error box ends it
    otr().setValue("Kokpo", "1234567890");
    otr().post();
    w.BitBtn2Click();
    EXPECT_EQ(ui.shown().last().text, QString::fromUtf8("Запис внесено в довідник!"));
    EXPECT_EQ(table().size(), 3);
    // The expected name begins with a Latin I, while the test typed a Cyrillic one; retyping this
    // string by hand can break the comparison.
    EXPECT_EQ(table()[1], "123456|35219000000001|000000000|Iнший|0");
}

TEST_F(OtrimTest, CellEditsKeepKeysUnique) {
    // The rows share bank and account and differ in code, so giving the first one 000000000, the
    // last refused case, would make their keys equal.
    book({{123456, "35219000000001", "12345678", "Перший", 0}, {123456, "35219000000001", "000000000", "Другий", 0}});
    TfrmOTRIM w;
    EXPECT_TRUE(editCell(w, 0, "Polut", QString::fromUtf8("Новий")));
    const struct {
        const char* field;
        const char* text;
        const char* message;
    } refused[] = {
        {"Mfop", "654321", "Код МФО відсутній в довіднику!"},
        {"Scep", "35218000000001", "Помилка значення рахунку!"},
        {"Kokpo", "12", "Помилка в ідентифікаційному коді одержувача!"},
        {"Polut", " ", "Не вказано назву одержувача!"},
        {"Kokpo", "000000000", "Подібний запис раніше вже внесено в довідник !"},
    };
    for (const auto& k : refused) {
        ui.clearShown();
        EXPECT_FALSE(editCell(w, 0, k.field, k.text)) << k.message;
        ASSERT_FALSE(ui.shown().isEmpty());
        EXPECT_EQ(ui.shown().last().text, QString::fromUtf8(k.message));
    }
    EXPECT_EQ(table()[0], "123456|35219000000001|12345678|Новий|0");

    ui.answer(true);
    otr().setCurrentRow(1);
    w.acDeleteItem1Click();
    EXPECT_EQ(ui.shown().last().text, QString::fromUtf8("Ви бажаєте вилучити запис\nз довідника ?"));
    EXPECT_EQ(table().size(), 1);
}

}  // namespace
