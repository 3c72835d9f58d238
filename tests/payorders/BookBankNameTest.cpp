// A bank's name typed into the book of banks reaches the payment order as typed: its window, the
// order stored in QV.dbf and the printed order (the payer's bank and the recipient's).

#include "PayBaseFixture.h"

#include "data/Helpers.h"
#include "documents/orders/clR_ZPDPrint.h"
#include "platform/report/Document.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/clBNK.h"
#include "support/GridTyping.h"

namespace {

class BookBankName : public PayTest {
protected:
    // The name typed into the book's cell of the bank `mfo`, as its user types it.
    void typeBankName(const QString& mfo, const QString& name) {
        TfrmBNK book;
        MemTable& banks = dm->dxMemR_ZPB;
        const int row = banks.findRow("Mfo", {mfo.toLongLong()});
        ASSERT_GE(row, 0);
        ASSERT_TRUE(gridtyping::typeIntoCell(*book.cxGrid1, row, "Naz", name));
        EXPECT_EQ(book.cxGrid1->cellText(book.cxGrid1->shownRowOf(row), book.cxGrid1->columnOf("Naz")), name);
    }
    static QString printed(const report::Document& doc, const QString& element) {
        QStringList parts;
        for (const report::Document::Tagged& t : doc.itemsTagged("DetailBand1", element))
            if (t.page == 0 && t.item.kind == report::Item::Text)
                parts << t.item.text;
        return parts.join(u' ').trimmed();
    }
};

// ї, Ї, є and і in the names of both banks.
TEST_F(BookBankName, ANameTypedIntoTheBookReachesTheOrderAsTyped) {
    const QString treasury = QStringLiteral("ГУ ДКСУ у м. Київ, Їжакове");
    const QString bank = QStringLiteral("АТ Їжак-банк, є філія");
    typeBankName(paytest::kTreasuryMfo, treasury);
    typeBankName(paytest::kBankMfo, bank);

    auto w = window(Kind::Expenditure);
    fillValid(*w);
    EXPECT_EQ(w->bpMFO->text(), bank);  // the window
    const QStringList saved = save(*w);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(saved[0].startsWith("Додано документ")) << saved[0].toStdString();
    // The order keeps the name as the window showed it (with the Latin I, as the documents do).
    const QStringList nazb = rows("SELECT NAZB FROM QV");
    ASSERT_EQ(nazb.size(), 1);
    EXPECT_TRUE(nazb[0] == bank || nazb[0] == UkrIToLatin(bank)) << nazb[0].toStdString();

    MemTable order;
    Tdm::load(order, *data, "SELECT * FROM QV");
    ia::ScriptedInteraction own;
    PrintPayOrder(order);
    ASSERT_EQ(own.previews().size(), 1);
    const report::Document& doc = own.previews().front().document;
    // Each bank's name on its two lines of the form, in both copies.
    const struct {
        const char* element;
        QString name;
    } uses[] = {
        {"c1.payerBank", treasury},
        {"c2.payerBank", treasury},
        {"c1.recipientBank", bank},
        {"c2.recipientBank", bank},
    };
    for (const auto& u : uses) {
        const QString lines = (printed(doc, QString(u.element) + "1") + " " + printed(doc, QString(u.element) + "2")).trimmed();
        EXPECT_EQ(lines, u.name) << u.element;
    }
}

}  // namespace
