// The register window itself opens the four payment-order windows: its new-order keys each open
// their kind's window, its edit opens the window of the row's kind, and what the windows store
// ends in QV.dbf and in the register's working set alike.

#include "PayBaseFixture.h"

#include "documents/clR_Docum.h"
#include "documents/orders/Register.h"

#include <QAction>
#include <QComboBox>

class PayRegister : public PayTest {
protected:
    void SetUp() override {
        PayTest::SetUp();
        docs::setDocumRegister(nullptr);
        fill("Rsk.dbf", {{{"SK", 1}, {"NSK", "Загальний"}, {"TAG", 0}}});
        docs::registerCommands() = docs::RegisterCommands();
        registerPayOrders();
    }
    void TearDown() override {
        window.reset();
        docs::registerCommands() = docs::RegisterCommands();
        PayTest::TearDown();
    }
    std::unique_ptr<TfrmR_Docum> window;
};

TEST_F(PayRegister, NewOrderKeysAndTheEditOpenTheKindsWindowAndStoreThroughTheRegister) {
    // A cash order of last year: cash orders are numbered on from it, apart from the others.
    fill("QV.dbf", {{{"OP", 0}, {"ND", docs::padDocNo(5)}, {"DA", QDate(2023, 12, 5)}, {"NLSA", paytest::kPayer},
                     {"VZK", 7}, {"S", 1.0}, {"NAZ", "Торік"}}});
    window = std::make_unique<TfrmR_Docum>();
    TfrmR_Docum& r = *window;
    r.FormShow();
    r.cbPeriod->setCurrentIndex(int(docs::PeriodKind::Month));
    r.aAccount->setText(paytest::kPayer);
    r.acExecExecute();
    r.cxGrid1->setCurrentIndex(2);
    ASSERT_EQ(docs::documRegister(), &r);

    const struct {
        QAction* action;
        const char* window;
        const char* amount;
    } keys[] = {{r.acInsertItem, "TfrmPayOrder", "11.00"},
                {r.acInsertItem3, "TfrmPaySubv", "12.00"},
                {r.acInsertItem1, "TfrmPayCash", "13.00"},
                {r.acInsertItem2, "TfrmPayOther", "14.00"}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.window);
        ui.onModal(k.window, [&](QDialog* d) {
            auto* w = static_cast<TfrmPayBase*>(d);
            fillValid(*w, QString::fromLatin1(k.amount));
            w->acSave->trigger();
            return int(QDialog::Rejected);
        });
        k.action->trigger();
    }
    EXPECT_EQ(rows("SELECT TRIM(ND), VZK, S, OP FROM QV"),
              (QStringList{"5|7|1|0", "1|6|11|0", "2|5|12|0", "6|7|13|0", "3|2|14|0"}))
        << ui.texts().join('/').toStdString();
    ASSERT_EQ(dm->dxMemR_ZP.rowCount(), 4);

    // Each order changed through the register's edit: its own window opens on it.
    for (int row = 0; row < 4; ++row) {
        dm->dxMemR_ZP.setCurrentRow(row);
        const QString name = row == 0 ? "TfrmPayOrder" : row == 1 ? "TfrmPaySubv" : row == 2 ? "TfrmPayCash" : "TfrmPayOther";
        ui.onModal(name, [](QDialog* d) {
            auto* w = static_cast<TfrmPayBase*>(d);
            w->Notes->setPlainText(w->Notes->toPlainText() + " змінено");
            w->acSave->trigger();
            return w->result();
        });
        r.acUpdateExecute();
    }
    EXPECT_EQ(rows("SELECT TRIM(ND), VZK, NAZ, OP FROM QV"),
              (QStringList{"5|7|Торік|0", "1|6|Оплата 2210 змiнено|0", "2|5|Оплата 2210 змiнено|0",
                           "6|7|Оплата 2210 змiнено|0",
                           "3|2|Оплата змiнено|0"}));
    EXPECT_EQ(column(dm->dxMemR_ZP, "OP"), (QStringList{"0", "0", "0", "0"}));
}
