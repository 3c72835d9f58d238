// Copies A and B of the program both show the commitments of one register. B deletes the second
// commitment and adds another, which takes its serial number (NP 2) again. A, still showing the
// deleted one, changes it in its window or deletes it: nothing is written over B's commitment, A is
// told, and A's register shows the table as it is.

#include "CommitFinFixture.h"

#include "commitments/clCommitUr.h"
#include "support/TwoCopies.h"

#include <QFile>

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class StaleCommitTest : public CommitFinTest {
protected:
    void SetUp() override {
        CommitFinTest::SetUp();
        reg.stDa = QDate(2026, 3, 1);
        reg.FinDA = QDate(2026, 3, 31);
    }
    QString path(const char* table) const { return folder + "/" + QString::fromLatin1(table); }
    static QStringList shownDocuments(const MemTable& t, const char* column) {
        QStringList out;
        for (int r = 0; r < t.rowCount(); ++r)
            out << t.value(r, QString::fromLatin1(column)).toString().trimmed() + u'|' +
                       QString::number(t.value(r, QStringLiteral("S")).value<Currency>().toDouble());
        return out;
    }
};

TEST_F(StaleCommitTest, AStaleEditOrDeleteOfACommitmentWhoseNumberAnotherCopyReusedWritesNothing) {
    for (const bool isLegal : {true, false}) {
        for (const bool deleting : {false, true}) {
            SCOPED_TRACE(std::string(isLegal ? "legal" : "financial") + (deleting ? ", delete" : ", edit"));
            const docs::DocTab tab = isLegal ? docs::DocTab::Legal : docs::DocTab::Financial;
            MemTable& t = isLegal ? dm->dxMemR_ZU : dm->dxMemR_ZF;
            const char* table = isLegal ? "URZB.dbf" : "FINZB.dbf";
            const char* number = isLegal ? "NDOC" : "NDOCF";
            legal = {legalRow(1, "L-1", 2240, "1000.00")};
            financial.clear();
            if (isLegal) {
                legal << legalRow(2, "Д-3", 2240, "500.00");
            } else {
                financial << finRow(1, "L-1", "F-1", "10.00") << finRow(2, "L-1", "Р-3", "30.00");
            }
            fill("URZB.dbf", legal);
            fill("FINZB.dbf", financial);
            reload();
            ASSERT_TRUE(t.locate(QString::fromLatin1(number), {isLegal ? "Д-3" : "Р-3"}));

            // B deletes it and adds another commitment of the register, which takes NP 2.
            const twocopies::Copy b = twocopies::detail::finish(twocopies::detail::start(false, [&] {
                ui.clearShown();
                reg.ActiveTab = tab;
                ui.answer(true);
                ui.answer(false);  // the financial commitment's orders: none are loaded
                reg.acDeleteExecute();
                QVariantMap added = isLegal ? legalRow(0, "Д-7", 2240, "999.00") : finRow(0, "L-1", "F-7", "77.00");
                added["OP"] = 2;
                post(t, added, true);
                isLegal ? reg.acSaveUExecute(QDate()) : reg.acSaveFExecute(QDate());
                return ui.texts();
            }));
            ASSERT_EQ(b.status, 0) << b.shown.join(u'/').toStdString();
            ASSERT_EQ(b.shown.last(), QString("Додано запис за №2 від ") + (isLegal ? "01" : "10") + ".03.26.") << b.shown.join(u'/').toStdString();
            const QStringList afterB = isLegal ? QStringList{"1|L-1|1000", "2|Д-7|999"}
                                               : QStringList{"1|L-1|F-1|10", "2|L-1|F-7|77"};
            ASSERT_EQ(rows(isLegal ? "SELECT NP, NDOC, S FROM URZB" : "SELECT NP, NDOC, NDOCF, S FROM FINZB"), afterB);
            const QByteArray before = bytesOf(path(table));

            // A, still showing the deleted commitment.
            ui.clearShown();
            const QString name = isLegal ? "Юридичне зобов\"язання №Д-3 від 01.03.26" : "Фінансове зобов\"язання №Р-3 від 10.03.26";
            if (deleting) {
                reg.ActiveTab = tab;
                ui.answer(true);
                reg.acDeleteExecute();
                EXPECT_EQ(ui.texts().value(1),
                          name + " уже вилучено в іншій копії програми. Нічого не вилучено, документи завантажено знову.");
            } else {
                reg.rememberEdit(tab);
                settings().FormMode = 0;
                if (isLegal) {
                    TfrmCommitUr w(t, 0);
                    w.prepare();
                    w.Amount->setValue(Currency::fromWhole(333));
                    EXPECT_FALSE(w.acSaveExecute());
                    EXPECT_EQ(w.result(), int(QDialog::Rejected));
                } else {
                    auto w = window(0);
                    w->Amount->setValue(Currency::fromWhole(20));
                    EXPECT_FALSE(w->acSaveExecute());
                    EXPECT_EQ(w->result(), int(QDialog::Rejected));
                }
                EXPECT_EQ(ui.texts(), QStringList{name + " вилучено в іншій копії програми після завантаження: зміни не "
                                                         "збережено. Документи завантажено знову."});
            }
            EXPECT_EQ(bytesOf(path(table)), before);
            // No stale row is kept: the register shows B's commitment where A's was.
            EXPECT_EQ(shownDocuments(t, number), isLegal ? (QStringList{"L-1|1000", "Д-7|999"})
                                                          : (QStringList{"F-1|10", "F-7|77"}));
            EXPECT_EQ(t.currentRow(), 1);
        }
    }
}
