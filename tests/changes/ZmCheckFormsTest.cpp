// Both protocols of the check of changes against a certificate printed as they are handed over:
// the longest certificate number, codes as wide as the tables hold them, amounts of the widest a
// money column holds and groups enough for several pages; nothing cut, no deviation alone on a
// page, every amount on one line of its cell.

#include "support/PrintLayoutChecks.h"

#include "ChangesFixture.h"

#include "changes/ZmCheck.h"
#include "changes/clChZmDovMPr.h"
#include "changes/clChZmDovRPr.h"

#include <QComboBox>

namespace {

using namespace chg_test;

class ZmCheckForms : public ChangesTest {
protected:
    // The largest number a numeric column of the change table holds.
    static qint64 widest(const char* field) {
        return printcheck::widestNumber(QStringLiteral("Zmin.Dbf"), QString::fromLatin1(field));
    }
};

TEST_F(ZmCheckForms, BothProtocolsPrintTheWidestCodesAndAmountsWholeAndKeepTheDeviationsWithTheirLines) {
    const struct {
        const char* budgKind;
        int kindIndex;
        const char *changeTable, *certificateTable;
        int sk;
        bool annual;
    } cases[] = {
        {"ДБ", 0, "Zminv_26.dbf", "Dvdrv_26.dbf", 10, true},
        {"МБ", 2, "Zminp_26.dbf", "Dvdrp_26.dbf", 21, true},
        {"ДБ", 0, "Zminv_26.dbf", "Dvdmv_26.dbf", 11, false},
        {"ДБ", 0, "Zminv_26.dbf", "Dvdmv_26.dbf", 12, false},  // the special fund's longer title
        {"МБ", 1, "Zmink_26.dbf", "Dvdmk_26.dbf", 23, false},
    };
    const QString nom = QString(printcheck::fieldWidth(QStringLiteral("Zmin.Dbf"), QStringLiteral("NOM")), u'9')
                            .replace(4, 1, u'/');
    const QDate dat(2026, 11, 30);  // the longest month's name in the certificate line
    const qint64 kvk = widest("KVK"), kpk = widest("KPK"), kfk = widest("KFK");
    const int groups = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.budgKind) + " " + std::to_string(c.sk));
        settings().BudgKind = QString::fromUtf8(c.budgKind);
        // Certificates in thousands to the hryvnia, changes in hryvnias and kopecks, both as wide
        // as a signed amount of the work table goes.
        const double thousands = 9999999999.999, hryvnias = 4999999999999.99;
        QStringList columns{QStringLiteral("SUTVG"), QStringLiteral("SUTVSG")};
        if (!c.annual) {
            columns = QStringList{QStringLiteral("SUTVR")};
            for (int m = 1; m <= 12; ++m)
                columns << QStringLiteral("SUTV%1").arg(m);
        }
        QList<Row> certificates, changeRows;
        for (int g = 0; g < groups; ++g) {
            Row cert{{"BUDGET", "9999999999"}, {"DATVV", dat}, {"NMIN", nom}, {"DTSP", dat}, {"KVK", kvk},
                     {"KPK", kpk - g},         {"KFK", kfk - g}, {"KEKV", 2111 + g % 2}, {"SK", c.sk}};
            for (const QString& col : columns)
                cert[col] = (g % 2 ? -1 : 1) * (thousands - g);
            certificates << cert;
            // Two changes of opposite signs: the group's deviation is the certificate's whole
            // amount, of the widest.
            for (int k = 0; k < 2; ++k) {
                Row ch{{"BUDGET", "9999999999"}, {"SRK", 9},        {"NR", widest("NR")},   {"NOM", nom},
                       {"DAT", dat},             {"KVK", kvk},      {"KPOL", widest("KPOL") - g * 2 - k},
                       {"UZL", widest("UZL")},   {"VZL", widest("VZL")}, {"KPK", kpk - g}, {"KFK", kfk - g},
                       {"KEKV", 2111 + g % 2},   {"SK", c.sk}};
                for (const QString& col : columns)
                    ch[col] = (k ? -1 : 1) * (hryvnias - g);
                changeRows << ch;
            }
        }
        changes(changeRows, QString::fromLatin1(c.changeTable));
        makeTable(QString::fromLatin1(c.certificateTable),
                  c.annual ? QStringLiteral("Zdvdr.Dbf") : QStringLiteral("Zdvdm.Dbf"), certificates);

        TfrmR_KoshtZm w;
        if (c.kindIndex != 0)
            w.cxNrgl->setCurrentIndex(c.kindIndex);
        w.acExecExecute();
        dm->dxMemZminv_gg.setCurrentRow(0);
        ui.clearShown();
        const int before = int(ui.previews().size());
        chg::acCheckZmRExecute(w);
        EXPECT_EQ(ui.texts(), QStringList());
        ASSERT_EQ(ui.previews().size(), before + 1);
        const report::Document& doc = ui.previews().last().document;

        // The form again over the work table the check left, for its fixed texts.
        TfrmChZmDovRPr annualForm;
        TfrmChZmDovMPr monthlyForm;
        QStringList amountNames;
        if (c.annual) {
            ASSERT_TRUE(annualForm.open());
            annualForm.layout();
            printcheck::expectWordsUnbroken(doc, printcheck::fixedTexts(annualForm.qrChZmDovR));
            amountNames = QStringList{QStringLiteral("SUTVGR"), QStringLiteral("SUTVSGR")};
        } else {
            ASSERT_TRUE(monthlyForm.open());
            monthlyForm.layout();
            printcheck::expectWordsUnbroken(doc, printcheck::fixedTexts(monthlyForm.qrChZmDovM));
            amountNames << QStringLiteral("SUTVRR");
            for (int m = 1; m <= 12; ++m)
                amountNames << QStringLiteral("SUTV%1R").arg(m);
        }
        const qint64 code = settings().BudgKind == u"ДБ" ? kpk : kfk;
        printcheck::expectNoTextOverlaps(doc);
        printcheck::expectHandedOverWhole(doc, {chg::checkprint::certificateLine(nom, dat), QString::number(kvk),
                                                QString::number(code), QString::number(code - groups + 1),
                                                QString::number(widest("KPOL") - 2 * groups + 1)});
        printcheck::expectOneLineEach(doc, QStringLiteral("detail"), amountNames, QStringLiteral("KEKV"));
        printcheck::expectOneLineEach(doc, QStringLiteral("group.footer"), amountNames, QStringLiteral("KEKV"));
        printcheck::expectOneLineEach(doc, QStringLiteral("summary"), amountNames, QStringLiteral("caption"));
        if (c.annual)
            printcheck::expectNothingAloneAtEveryBreak([&annualForm] { return annualForm.layout(); },
                                                       [&annualForm] { return printcheck::dropLastRow(annualForm.qrZmChRTmp); });
        else
            printcheck::expectNothingAloneAtEveryBreak([&monthlyForm] { return monthlyForm.layout(); },
                                                       [&monthlyForm] { return printcheck::dropLastRow(monthlyForm.qrZmChMTmp); });
    }
}

}  // namespace
