// Copies A and B of the program both show the payment orders of one account: №5 (a deleted record
// before it), №5 200.00 and №6 300.00. B deletes №6 and stores a new order, which "за видатками"
// numbers 6 again (another date, 777.00, another KEKV). A, still showing the old №6, changes its
// amount, deletes it or prints it, or deletes the financial commitment both orders pay with its
// orders: B's order is neither overwritten, deleted nor printed, A is told, and A's register shows
// the table as it is.

#include "PayBaseFixture.h"

#include "commitments/Register.h"
#include "documents/clR_Docum.h"
#include "documents/orders/Register.h"
#include "platform/report/Document.h"
#include "support/TwoCopies.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QTabWidget>

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class PayStaleCopy : public PayTest {
protected:
    void SetUp() override {
        PayTest::SetUp();
        docs::setDocumRegister(nullptr);
        fill("Rsk.dbf", {{{"SK", 1}, {"NSK", "Загальний"}, {"TAG", 0}}});
        docs::registerCommands() = docs::RegisterCommands();
        registerPayOrders();
        registerCommitments();
    }
    void TearDown() override {
        docs::registerCommands() = docs::RegisterCommands();
        PayTest::TearDown();
    }

    // The financial commitments the orders pay, in the register of 01.03.24.
    void makeCommitments() {
        QVariantMap f1 = commitment("F-1", "U-1", QDate(2024, 1, 10), 2210, "5000.00"),
                    f2 = commitment("F-2", "U-2", QDate(2024, 2, 11), 2240, "5000.00");
        for (QVariantMap* f : {&f1, &f2}) {
            (*f)["DATER"] = QDate(2024, 3, 1);
            (*f)["NREE"] = 1;
        }
        f2["NP"] = 2;
        fill("FINZB.dbf", {f1, f2});
    }

    // A register loaded on the payer account's March, its order tab shown.
    static std::unique_ptr<TfrmR_Docum> openRegister(int tab = 2) {
        auto r = std::make_unique<TfrmR_Docum>();
        r->FormShow();
        r->cbPeriod->setCurrentIndex(int(docs::PeriodKind::Month));
        r->aAccount->setText(paytest::kPayer);
        r->acExecExecute();
        r->cxGrid1->setCurrentIndex(tab);
        return r;
    }
    // "за видатками" in `r`: a new order of `number` (0: as proposed) for `amount` from commitment
    // F-1 (KEKV 2210), or with `otherKekv` from F-2 (KEKV 2240) on `date`.
    void addOrder(TfrmR_Docum& r, int number, const char* amount, bool otherKekv = false,
                  const QDate& date = QDate(2024, 3, 15)) {
        ui.onModal("TfrmPayOrder", [&](QDialog* d) {
            auto* w = static_cast<TfrmPayBase*>(d);
            fillValid(*w, QString::fromLatin1(amount));
            if (number > 0)
                w->cxBaseNum->setValue(number);
            if (otherKekv) {
                type(w->KEKV[0], QStringLiteral("2240"));
                w->cS[0]->setValue(Currency::parse(QString::fromLatin1(amount)));
                leave(w->cS[0]);
                w->Notes->setPlainText(QStringLiteral("Послуги 2240"));
                type(w->nDoc, QStringLiteral("F-2"));
            }
            w->BaseDate->setDate(date);
            w->acSave->trigger();
            return int(QDialog::Rejected);
        });
        r.acInsertItem->trigger();
    }
    static bool standOnOrder(const char* nd) { return dm->dxMemR_ZP.locate("ND", {docs::padDocNo(QString::fromLatin1(nd).toLongLong())}); }
    // №5 stored and deleted, then №5 200.00 and №6 300.00, all through the register.
    void makeOrders() {
        makeCommitments();
        fill("QV.dbf", {});
        auto r = openRegister();
        addOrder(*r, 5, "100.00");
        ASSERT_TRUE(standOnOrder("5"));
        ui.answer(true);
        r->acDelete->trigger();
        addOrder(*r, 5, "200.00");
        addOrder(*r, 0, "300.00");
        ASSERT_EQ(rows("SELECT TRIM(ND), S, KEKV, NDOC FROM QV"), (QStringList{"5|200|2210|F-1", "6|300|2210|F-1"}));
        ui.clearShown();
    }
    // B: deletes №6 and stores a new order, which takes number 6.
    QStringList deleteSixAndAddAnother() {
        auto b = openRegister();
        ui.clearShown();
        standOnOrder("6");
        ui.answer(true);
        b->acDelete->trigger();
        addOrder(*b, 0, "777.00", true, QDate(2024, 3, 14));
        return ui.texts();
    }
    QString qvPath() const { return schema::tablePath(*schema::findTable("QV.dbf"), folder); }
    static QStringList shownOrders() {
        QStringList out;
        const MemTable& t = dm->dxMemR_ZP;
        for (int r = 0; r < t.rowCount(); ++r)
            out << t.value(r, "ND").toString().trimmed() + u'|' + t.value(r, "S").value<Currency>().toString(2) + u'|' +
                       t.value(r, "KEKV").toString();
        return out;
    }
};

TEST_F(PayStaleCopy, AStaleEditOrDeleteOfAnOrderWhoseNumberAnotherCopyStoredAgainWritesNothing) {
    const QString gone = QStringLiteral("Платіжний документ №6 від 15.03.24 ");
    for (const bool deleting : {false, true}) {
        SCOPED_TRACE(deleting ? "delete" : "edit");
        makeOrders();
        auto a = openRegister();
        ASSERT_EQ(shownOrders(), (QStringList{"5|200.00|2210", "6|300.00|2210"}));

        const twocopies::Copy b =
            twocopies::detail::finish(twocopies::detail::start(false, [&] { return deleteSixAndAddAnother(); }));
        ASSERT_EQ(b.status, 0) << b.shown.join(u'/').toStdString();
        ASSERT_EQ(b.shown, (QStringList{"Ви бажаєте вилучити запис\r\n з бази платіжних документів?",
                                        "Додано документ за №6 від 14.03.24."}));
        const QStringList afterB{"5|200|2210|2024-03-15", "6|777|2240|2024-03-14"};
        ASSERT_EQ(rows("SELECT TRIM(ND), S, KEKV, DA FROM QV"), afterB);
        const QByteArray before = bytesOf(qvPath());

        // A, on its stale №6.
        docs::setDocumRegister(a.get());
        ASSERT_TRUE(standOnOrder("6"));
        ui.clearShown();
        if (deleting) {
            ui.answer(true);
            a->acDelete->trigger();
            EXPECT_EQ(ui.texts(), (QStringList{"Ви бажаєте вилучити запис\r\n з бази платіжних документів?",
                                               gone + "уже вилучено в іншій копії програми. Нічого не вилучено, "
                                                      "документи завантажено знову."}));
        } else {
            int result = -1;
            ui.onModal("TfrmPayOrder", [&](QDialog* d) {
                auto* w = static_cast<TfrmPayBase*>(d);
                w->cS[0]->setValue(Currency::fromWhole(150));
                leave(w->cS[0]);
                w->acSave->trigger();
                result = w->result();
                return result;
            });
            a->acUpdateExecute();
            EXPECT_EQ(ui.texts(), QStringList{gone + "вилучено в іншій копії програми після завантаження: зміни не "
                                                     "збережено. Документи завантажено знову."});
            EXPECT_EQ(result, int(QDialog::Rejected));
        }
        EXPECT_EQ(bytesOf(qvPath()), before);
        EXPECT_EQ(rows("SELECT TRIM(ND), S, KEKV, DA FROM QV"), afterB);
        // A shows the table as it is, on B's №6 where its own stood.
        EXPECT_EQ(shownOrders(), (QStringList{"5|200.00|2210", "6|777.00|2240"}));
        EXPECT_EQ(dm->dxMemR_ZP.currentRow(), 1);
        a.reset();
    }
}

// A deletes financial commitment F-1 and its orders as it shows them; B had meanwhile deleted №6 and
// stored a new №6 of F-1: the commitment goes, its orders do not, and A is told.
TEST_F(PayStaleCopy, TheOrdersOfADeletedCommitmentGoOnlyAsTheRegisterReadThem) {
    for (const bool meanwhile : {false, true}) {
        SCOPED_TRACE(meanwhile ? "B stored №6 again" : "alone");
        makeOrders();
        auto a = openRegister(1);
        ASSERT_TRUE(dm->dxMemR_ZF.locate("NDOCF", {"F-1"}));
        QStringList orders{"5|200|F-1", "6|300|F-1"};
        if (meanwhile) {
            const twocopies::Copy b = twocopies::detail::finish(twocopies::detail::start(false, [&] {
                auto r = openRegister();
                ui.clearShown();
                standOnOrder("6");
                ui.answer(true);
                r->acDelete->trigger();
                addOrder(*r, 0, "300.00");
                return ui.texts();
            }));
            ASSERT_EQ(b.status, 0) << b.shown.join(u'/').toStdString();
            ASSERT_EQ(b.shown.last(), "Додано документ за №6 від 15.03.24.");
        }
        ASSERT_EQ(rows("SELECT TRIM(ND), S, NDOC FROM QV"), orders);
        const QByteArray before = bytesOf(qvPath());
        docs::setDocumRegister(a.get());
        ui.clearShown();
        ui.answer(true);
        ui.answer(true);
        a->acDelete->trigger();
        EXPECT_EQ(rows("SELECT NDOCF FROM FINZB"), QStringList{"F-2"});
        if (meanwhile) {
            EXPECT_EQ(ui.texts().value(2), "Платіжний документ №6 від 15.03.24 змінено або вилучено в іншій копії програми "
                                           "після завантаження. Платіжні доручення фінзобов\"язання не вилучено, документи "
                                           "завантажено знову.");
            EXPECT_EQ(bytesOf(qvPath()), before);
            EXPECT_EQ(shownOrders(), (QStringList{"5|200.00|2210", "6|300.00|2210"}));
        } else {
            EXPECT_EQ(ui.texts().size(), 2);
            EXPECT_TRUE(rows("SELECT ND FROM QV").isEmpty());
            EXPECT_EQ(column(dm->dxMemR_ZP, "OP"), (QStringList{"3", "3"}));
        }
        a.reset();
    }
}

// A prints its №6 after B deleted it and stored another №6: nothing is printed, A is told and shows
// the table as it is; the rows it then shows print what the table holds.
TEST_F(PayStaleCopy, APrintOfAnOrderAnotherCopyReplacedPrintsNothing) {
    makeOrders();
    auto a = openRegister();
    const twocopies::Copy b =
        twocopies::detail::finish(twocopies::detail::start(false, [&] { return deleteSixAndAddAnother(); }));
    ASSERT_EQ(b.status, 0) << b.shown.join(u'/').toStdString();
    docs::setDocumRegister(a.get());
    ASSERT_TRUE(standOnOrder("6"));
    ui.clearShown();
    qsizetype previews = ui.previews().size();
    a->acPrintPd->trigger();
    EXPECT_EQ(ui.previews().size(), previews);
    EXPECT_EQ(ui.texts(), QStringList{"Платіжний документ №6 від 15.03.24 вилучено в іншій копії програми після "
                                      "завантаження. Нічого не надруковано, документи завантажено знову."});
    EXPECT_EQ(shownOrders(), (QStringList{"5|200.00|2210", "6|777.00|2240"}));

    const struct {
        const char* nd;
        const char* amount;
    } current[] = {{"6", "777,00"}, {"5", "200,00"}};
    for (const auto& c : current) {
        SCOPED_TRACE(c.nd);
        ui.clearShown();
        ASSERT_TRUE(standOnOrder(c.nd));
        a->acPrintPd->trigger();
        EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(u'\n').toStdString();
        ASSERT_EQ(ui.previews().size(), ++previews);
        QStringList amount;
        for (const report::Document::Tagged& t : ui.previews().last().document.itemsTagged("DetailBand1", "c2.S"))
            if (t.page == 0 && t.item.kind == report::Item::Text)
                amount << t.item.text;
        EXPECT_EQ(amount, QStringList{QString::fromLatin1(c.amount)});
    }
    a.reset();
}
