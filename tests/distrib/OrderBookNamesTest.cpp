// A name typed into the book of distribution accounts reaches the order as typed: the entry dialog
// and the row of Order.dbf, which the order's print shows as it stands.

#include "OrderFixture.h"

#include "data/Helpers.h"
#include "distrib/clOrder.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/clAccKr.h"
#include "support/GridTyping.h"

#include <QLineEdit>

using namespace order_test;

namespace {

TEST_F(OrderEntryTest, ANameTypedIntoTheBookOfAccountsReachesTheOrderAsTyped) {
    const QString typed = QStringLiteral("Освіта Тестової міської ради, Їжаки є");
    newOrder();
    MemTable& acc = dm->dxMemAccKr;
    const int row = acc.findRow("ACCOUNT", {account});
    ASSERT_GE(row, 0);
    {
        TfrmAccKr book;
        ASSERT_TRUE(gridtyping::typeIntoCell(*book.cxGrid1, row, "Naz", typed)) << ui.texts().join('/').toStdString();
    }
    EXPECT_EQ(FixUkrLetters(acc.value(row, "Naz").toString()), typed);
    // The dialog reads the book again from its table, which keeps "і" as the Latin "i".
    auto d = filledDialog();
    EXPECT_EQ(d->cxPolut->text(), UkrIToLatin(typed));
    ASSERT_TRUE(d->acSaveExecute()) << ui.texts().join('/').toStdString();
    EXPECT_EQ(stored("POLUT"), QStringList{UkrIToLatin(typed)});
}

}  // namespace
