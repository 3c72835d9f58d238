// The two remainders prints as they are handed over: document numbers as long as their columns
// hold, the KEKV book's longest name, statements of more than a page; nothing cut off, and the
// totals never on a page without a line of the statement.

#include "AprilRegisterFixture.h"
#include "support/PrintChecks.h"

#include "commitments/clR_ZalDoc.h"
#include "commitments/clR_ZalZFPr.h"
#include "commitments/clR_ZalZPr.h"
#include "platform/text/Currency.h"

#include "platform/widgets/Editors.h"

#include <QAction>

namespace {

using aprilreg::kAcc;

QVariant cash(const char* amount) { return QVariant::fromValue(Currency::parse(QString::fromLatin1(amount))); }

class ZalFormsTest : public AprilRegisterTest {
protected:
    // The KEKV book with one code of the longest name its column holds.
    QString kekvBook() {
        const QString name = printcheck::longName(printcheck::fieldWidth("Klstt.dbf", "NAMEK"), "Видаток");
        DocTest::fill("Klstt.dbf", {{{"KEKV", 2240}, {"NAMEK", name}}});
        load(dm->dxMemR_ZPK, dmsql::qrSelKEKV);
        return name;
    }
    // Builds the statement of one tab through the window and prints it as its print command does.
    const report::Document* print(int level) {
        TfrmR_ZalDoc w(level);
        w.KEKV->setText(QStringLiteral("2240"));
        w.acZalZExecute();
        if (!ui.shown().isEmpty())
            return nullptr;
        const qsizetype before = ui.previews().size();
        w.acPrintZal->trigger();
        if (ui.previews().size() != before + 1)
            return nullptr;
        return &ui.previews().back().document;
    }
    // The statement cut back line by line across the end of the first page, each length printed
    // again: wherever the last line falls, the totals keep one with them.
    template <class Form>
    void sweepTheFirstPageEnd(const report::Document& doc, const QString& table) {
        int onFirst = 0;
        for (const report::Document::Tagged& t : doc.itemsTagged("detail", "NP"))
            onFirst += t.page == 0 && t.item.kind == report::Item::Text;
        ASSERT_GT(onFirst, 3);
        for (int n = onFirst + 2; n >= onFirst - 3; --n) {
            SCOPED_TRACE(n);
            sql::Query(*data, QStringLiteral("DELETE FROM %1 WHERE NP > %2").arg(table).arg(n)).exec();
            Form form;
            const report::Document cut = form.layout();
            printcheck::expectNothingAlone(cut);
            int lines = 0;
            for (const report::Document::Tagged& t : cut.itemsTagged("detail", "NP"))
                lines += t.item.kind == report::Item::Text;
            EXPECT_EQ(lines, n);  // every line printed, none twice
        }
    }
};

// Numbers of documents that fill their column: words a line may break between, or one word of
// wide capitals that can only break inside.
struct NumberKind {
    const char* name;
    std::function<QString(const QString& prefix, int n)> make;
};

const NumberKind kNumberKinds[] = {
    {"numbered words",
     [](const QString& prefix, int n) {
         return printcheck::longName(printcheck::fieldWidth("URZB.dbf", "NDOC"),
                                     prefix + QStringLiteral("%1-").arg(n, 3, 10, QLatin1Char('0')));
     }},
    {"one word of capitals",
     [](const QString& prefix, int n) {
         const QString head = prefix + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
         return head + QString(printcheck::fieldWidth("URZB.dbf", "NDOC") - head.size(), u'Ж');
     }},
};

TEST_F(ZalFormsTest, TheLegalRemaindersPrintWholeAndKeepTheirTotalsWithTheStatement) {
    const QString kekvName = kekvBook();
    for (const NumberKind& kind : kNumberKinds) {
        SCOPED_TRACE(kind.name);
        QList<QVariantMap> legal, financial;
        QStringList texts{kekvName, kAcc};
        for (int g = 1; g <= 30; ++g) {
            const QString ndoc = kind.make(QStringLiteral("Д"), g);
            texts << ndoc;
            legal << QVariantMap{{"OP", 0},          {"DATER", QDate(2026, 4, 2)},       {"RRAX", kAcc},
                                 {"KEKV", 2240},     {"S", cash("987654321.99")},        {"SO", cash("98765432.19")},
                                 {"NDOC", ndoc},     {"DATEDOC", QDate(2026, 3, 1)}};
            for (int k = 1; k <= 2; ++k) {
                const QString ndocf = kind.make(QStringLiteral("Ф%1").arg(k), g);
                texts << ndocf;
                financial << QVariantMap{{"OP", 0},       {"DATER", QDate(2026, 4, 7)}, {"RRAX", kAcc},
                                         {"KEKV", 2240},  {"S", cash("123456789.01")},  {"SO", cash("12345678.9")},
                                         {"NDOC", ndoc},  {"NDOCF", ndocf},             {"DATEDOCF", QDate(2026, 4, 6)}};
            }
        }
        fill("URZB.dbf", legal);
        fill("FINZB.dbf", financial);
        const report::Document* doc = print(1);
        ASSERT_NE(doc, nullptr) << ui.texts().join('\n').toStdString();
        texts << "987 654 321.99" << "98 765 432.19" << "123 456 789.01" << "12 345 678.90";
        printcheck::expectHandedOverWhole(*doc, texts);
        sweepTheFirstPageEnd<TfrmR_ZalZPr>(*doc, QStringLiteral("UrzbTmp1"));
        ui.clearShown();
    }
}

TEST_F(ZalFormsTest, TheFinancialRemaindersPrintWholeAndKeepTheirTotalsWithTheStatement) {
    const QString kekvName = kekvBook();
    const int orderNo = printcheck::fieldWidth("QV.dbf", "ND");
    for (const NumberKind& kind : kNumberKinds) {
        SCOPED_TRACE(kind.name);
        QList<QVariantMap> financial, orders;
        QStringList texts{kekvName, kAcc};
        for (int g = 1; g <= 30; ++g) {
            const QString ndocf = kind.make(QStringLiteral("Ф"), g);
            texts << ndocf;
            financial << QVariantMap{{"OP", 0},       {"DATER", QDate(2026, 4, 7)}, {"RRAX", kAcc},
                                     {"KEKV", 2240},  {"S", cash("987654321.99")},  {"SO", cash("98765432.19")},
                                     {"NDOC", "Д-1"}, {"NDOCF", ndocf},             {"DATEDOCF", QDate(2026, 4, 6)}};
            for (int k = 1; k <= 2; ++k) {
                // Order numbers of the column's whole width, as the entry windows pad them.
                const QString nd = QStringLiteral("%1%2").arg(g, orderNo - 1, 10, QLatin1Char('0')).arg(k);
                texts << nd;
                orders << QVariantMap{{"OP", 0},      {"ND", nd},          {"DA", QDate(2026, 4, 10)},
                                      {"NLSA", kAcc}, {"NDOC", ndocf},     {"KEKV", 2240},
                                      {"S1", cash("123456789.01")},        {"S", cash("123456789.01")},
                                      {"VZK", 6},     {"SK", 1}};
            }
        }
        fill("FINZB.dbf", financial);
        fill("QV.dbf", orders);
        const report::Document* doc = print(2);
        ASSERT_NE(doc, nullptr) << ui.texts().join('\n').toStdString();
        texts << "987 654 321.99" << "98 765 432.19" << "123 456 789.01";
        printcheck::expectHandedOverWhole(*doc, texts);
        sweepTheFirstPageEnd<TfrmR_ZalZFPr>(*doc, QStringLiteral("FinzbTmp"));
        ui.clearShown();
    }
}

}  // namespace
