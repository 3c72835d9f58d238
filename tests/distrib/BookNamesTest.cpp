// Names typed into the books of banks and of distribution accounts reach the distribution as typed:
// the entry dialog, the row stored in Vdd.dbf, the print of the distribution and the exchange file
// for the treasury (which carries them as it carries the same names from the treasury's books, and
// which the print reads back as typed).

#include "DistribFixture.h"

#include "data/Helpers.h"
#include "distrib/DistribFile.h"
#include "distrib/DistribPrint.h"
#include "platform/text/Codec.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/clAccKr.h"
#include "refbooks/clBNK.h"
#include "refbooks/clItemsAddkekv.h"
#include "support/GridTyping.h"
#include "support/TableFiles.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace distrib_test;

namespace {

class BookNamesInDistribution : public DistribEntryTest {
protected:
    // The texts of one element of every print band of the preview that printing `path` opened.
    QStringList printedTexts(const QString& path, const QString& element) {
        const qsizetype before = ui.previews().size();
        ui.giveFileName(path);
        PrintDistrPr();
        EXPECT_EQ(ui.previews().size(), before + 1) << ui.texts().join(" / ").toStdString();
        QStringList out;
        if (ui.previews().size() == before + 1)
            for (const auto& t : ui.previews().last().document.itemsTagged("detail", element))
                if (t.item.kind == report::Item::Text)
                    out << t.item.text;
        return out;
    }
};

TEST_F(BookNamesInDistribution, NamesTypedIntoTheBooksReachTheDistributionAsTyped) {
    // ї, Ї, є and і in both.
    const QString recipient = QStringLiteral("Освіта Тестової міської ради, Їжаки є");
    const QString bank = QStringLiteral("Банк у м.Київ, Їжаки, є");
    const QString account = validAccount("311528");
    fillMap("AccDisKr.dbf", {{{"SK", 1}, {"MFOP", 311528}, {"ACCOUNT", account}, {"NAZ", "Старий"},
                              {"KPK", 1011010}, {"KPOL", 201}, {"KOKPO", "1234567890"}, {"TAG", 0}}});
    load(dm->dxMemAccKr, "SELECT Sk, Uzl, Vzl, Mfop, Account, Naz, Kpk, Kpol, Kokpo, Tag FROM AccDisKr");
    {
        TfrmAccKr book;
        ASSERT_TRUE(gridtyping::typeIntoCell(*book.cxGrid1, 0, "Naz", recipient)) << ui.texts().join(" / ").toStdString();
    }
    {
        TfrmBNK book;
        const int row = dm->dxMemR_ZPB.findRow("Mfo", {311528});
        ASSERT_GE(row, 0);
        ASSERT_TRUE(gridtyping::typeIntoCell(*book.cxGrid1, row, "Naz", bank)) << ui.texts().join(" / ").toStdString();
    }

    // An economic code's name changed in its book's dialog.
    const QString kekvName = QStringLiteral("Заробітна плата Їжаків, є");
    {
        MemTable& kekv = dm->dxMemR_ZPK;
        ASSERT_TRUE(kekv.locate("Kekv", {2111}));
        TfrmItemsAddkekv edit(kekv);
        settings().FormMode = 0;
        edit.fillFromCache();
        edit.Namek->setText(kekvName);
        edit.BitBtn2Click();
        EXPECT_EQ(ui.texts().last(), "Зміни в дані про КЕКВ внесено!");
    }

    // The dialog, "оплата рахунків": the codes, the bank and the account fill their names in.
    auto d = filledDialog(1, "10");
    d->cxKekv->setText("2111");
    EXPECT_EQ(d->cxKekvExit(), "");
    EXPECT_EQ(d->Panel4->text(), kekvName);
    d->cxMfo->setText("311528");
    EXPECT_EQ(d->cxMfoExit(), "");
    EXPECT_EQ(d->bpMFO->text(), bank);
    d->cxPolut->clear();
    d->cxNlsk->setText(account);
    EXPECT_EQ(d->cxNlskExit(), "");
    EXPECT_EQ(d->cxPolut->text(), recipient);
    ASSERT_TRUE(d->acSaveExecute()) << ui.texts().join('\n').toStdString();

    // Vdd.dbf: the bank as the window shows it, the recipient as the book keeps it.
    const QStringList stored = vddRows({"POLUT", "NAZB"});
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].section(u'|', 1), bank);
    EXPECT_EQ(stored[0].section(u'|', 0, 0), StoredUkrLetters(recipient));
    EXPECT_EQ(FixUkrLetters(stored[0].section(u'|', 0, 0)), recipient);

    // The print of the distribution.
    EXPECT_EQ(printedTexts(folder + "/Vdd.dbf", "polut"), QStringList{recipient});
    ui.clearShown();

    // The exchange file: the recipient on the bytes a treasury book's name takes there, and the
    // print of the file reads it back as typed.
    MemTable& t = dm->dxMemR_DR;
    for (int r = 0; r < t.rowCount(); ++r)
        t.setValue(r, t.field(QStringLiteral("KVKD")), 4);
    ui.giveFileName(folder + "/media/vdd_123.dbf");
    distr::acSaveVddExecute(reg);
    const QString exported = folder + "/media/35413345123456/vdd_123.dbf";
    ASSERT_TRUE(QFile::exists(exported)) << ui.texts().join(" / ").toStdString();
    EXPECT_TRUE(tablefile::bytesOf(exported).contains(WinToDosUkr(StoredUkrLetters(recipient))));
    ui.clearShown();
    EXPECT_EQ(printedTexts(exported, "polut"), QStringList{recipient});
}

}  // namespace
