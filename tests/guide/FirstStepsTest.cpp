// The help guide's "Перші кроки", followed as a new user follows them: on the empty database the
// build makes, through the windows of the whole program, step by step in the guide's order, with
// the treasury's book files on a medium and nothing done that the guide does not say. The walk
// ends at a saved and printed payment order and a saved estimate row.
#include "ProgramFixture.h"

#include "app/clNastr.h"
#include "commitments/clCommitFin.h"
#include "commitments/clCommitUr.h"
#include "data/CodeChecks.h"
#include "documents/clR_Docum.h"
#include "documents/orders/clPayOrder.h"
#include "estimates/clKosht.h"
#include "estimates/clKoshtBase.h"
#include "estimates/clR_Kosht.h"
#include "platform/dbf/DbfFile.h"
#include "platform/report/Painter.h"
#include "platform/text/Currency.h"
#include "platform/widgets/Editors.h"
#include "refbooks/ClassBook.h"
#include "refbooks/clBudg.h"
#include "refbooks/clItemsAddKpkMb.h"
#include "refbooks/clNDI.h"
#include "schema/Schema.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>

namespace {

// What the treasury and the institution hand the new user: the bank of the treasury body and the
// recipient's bank, the economic codes, the typical programmes of local budgets, payment purposes,
// the treasury departments and the network of spending units.
constexpr int kTreasuryMfo = 820172;
constexpr int kBankMfo = 300465;
constexpr int kRegion = 9;      // the main regional department (ГУДКСУ) of the region
constexpr int kDistrict = 1;    // the district department within it
constexpr int kKvk = 6;         // the budget's departmental code (education)
constexpr int kKpol = 12345;    // the institution's code in the network
const QString kTypical = QStringLiteral("1021");
const QString kProgramme = QStringLiteral("0611021");  // KVK 06, executor 1, typical 1021

// An account of `mfo` from 14 digits, its fifth digit made the key.
QString withKey(int mfo, QString account) {
    for (int d = 0; d <= 9; ++d) {
        account[4] = QChar(u'0' + d);
        if (IsAccountKeyValid(QString::number(mfo), account))
            return account;
    }
    return {};
}
// An EDRPOU code from seven digits and its check digit.
QString edrpou(const QString& seven) {
    for (int d = 0; d <= 9; ++d)
        if (IsEdrpouValid(seven + QChar(u'0' + d)))
            return seven + QChar(u'0' + d);
    return {};
}
const QString kPayer = withKey(kTreasuryMfo, QStringLiteral("35410001012345"));
const QString kRecipient = withKey(kBankMfo, QStringLiteral("26000000001234"));

// A table of the registry's layout `layout` at `path`, rows given by column names.
void makeTable(const QString& path, const QString& layout, const QList<QVariantMap>& rows) {
    const schema::TableDef* def = schema::findTable(layout);
    ASSERT_NE(def, nullptr) << layout.toStdString();
    schema::createTable(*def, path);
    dbf::DbfFile file(path, dbf::DbfFile::ReadWrite);
    for (const QVariantMap& r : rows) {
        QVariantList row;
        for (const dbf::Field& f : def->fields)
            row << r.value(f.name);
        file.append(row);
    }
}

class FirstStepsTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        medium = dir.filePath(QStringLiteral("medium"));
        ASSERT_TRUE(QDir().mkpath(medium));
        writeTreasuryFiles();
    }

    void writeTreasuryFiles() {
        makeTable(medium + "/BNK.dbf", "Bnk.dbf",
                  {{{"MFO", kTreasuryMfo}, {"NAZ", "ГУДКСУ у м.Києві"}},
                   {{"MFO", kBankMfo}, {"NAZ", "АТ Ощадбанк"}}});
        makeTable(medium + "/KLSTT.dbf", "Klstt.dbf",
                  {{{"KEKV", 2111}, {"NAMEK", "Заробітна плата"}},
                   {{"KEKV", 2210}, {"NAMEK", "Предмети, матеріали, обладнання та інвентар"}},
                   {{"KEKV", 2240}, {"NAMEK", "Оплата послуг (крім комунальних)"}}});
        makeTable(medium + "/TPklvkmb.dbf", "TPklvkmb.dbf",
                  {{{"KTPK", kTypical}, {"KFK", 921}, {"NAMEK", "Загальна середня освіта"},
                    {"NAMEP", "Надання загальної середньої освіти загальноосвітніми навчальними закладами"}}});
        makeTable(medium + "/Bnp.dbf", "Bnp.dbf", {{{"NOM", 1}, {"NAP", "Оплата за товари"}, {"NOMG", 0}}});
        makeTable(medium + "/Uzl.dbf", "Uzl.dbf",
                  {{{"UZL", kRegion}, {"VZL", 0}, {"MFO", kTreasuryMfo}, {"KOKPO", "37955989"},
                    {"NAMEK", "ГУДКСУ у Київській області"}},
                   {{"UZL", kRegion}, {"VZL", kDistrict}, {"MFO", kTreasuryMfo}, {"KOKPO", "37956001"},
                    {"NAMEK", "УДКСУ у Білоцерківському районі"}}});
        makeTable(medium + "/Fpo.dbf", "Fpo.dbf",
                  {{{"KVK", kKvk}, {"KPOL", kKpol}, {"NPO", "Ліцей №1"}, {"NPOP", "Білоцерківський ліцей №1"},
                    {"KOKPO", "22200111"}, {"UZL", kRegion}, {"VZL", kDistrict}, {"SRK", 3}, {"IPS", 0}}});
    }

    QString medium;
};

TEST_F(FirstStepsTest, TheFirstStepsLeadFromAnEmptyDatabaseToAPrintedOrderAndAnEstimateRow) {
    startProgram();
    TfrmMainForm& f = *form;
    shownSinceLast();

    // 1. The treasury's books: "Довідники → Поновлення довідників", one file after another.
    ui.onModal("TfrmNDI", [&](QDialog* d) {
        auto* w = static_cast<TfrmNDI*>(d);
        for (const char* name : {"BNK.dbf", "KLSTT.dbf", "TPklvkmb.dbf", "Bnp.dbf", "Uzl.dbf"}) {
            SCOPED_TRACE(name);
            const QString path = medium + '/' + QString::fromLatin1(name);
            ui.giveFileName(path);
            w->Action1Execute();
            EXPECT_TRUE(w->isLoaded());
            // The open dialog offers the file among the books.
            const QString books = ui.fileAsks().last().filter.section(u'|', 1, 1);
            EXPECT_TRUE(books.split(u';').contains(QString::fromLatin1(name))) << books.toStdString();
            ui.answer(true);
            w->Action4Execute();
            EXPECT_EQ(shownSinceLast(), ("Ви бажаєте внести файл \r" + path + " до бази довідників?\nФайл " + path +
                                         " записано в базу довідників!")
                                            .toStdString());
        }
        return int(QDialog::Rejected);
    });
    f.books[int(Book::NDI)]->trigger();
    // 2. The network of spending units goes into the program's folder itself, beside the tables.
    ASSERT_TRUE(QFile::remove(folder + "/Fpo.dbf"));
    ASSERT_TRUE(QFile::copy(medium + "/Fpo.dbf", folder + "/Fpo.dbf"));

    // 3. The budget book: the budget typed in, with its departmental code, the institution's code
    // in the network, its name and the kind of classification.
    ui.onModal("TfrmBudg", [&](QDialog* d) {
        auto* w = static_cast<TfrmBudg*>(d);
        w->Add();
        EXPECT_TRUE(typeCell(*w, "Code", "1055100000"));
        EXPECT_TRUE(typeCell(*w, "Name", "Бюджет Білоцерківської міської територіальної громади"));
        w->cxVidbChoose("ПКВМБ");  // the kind, from the list of the cell's "…"
        EXPECT_TRUE(typeCell(*w, "Kvk", QString::number(kKvk)));
        EXPECT_TRUE(typeCell(*w, "Kpol", QString::number(kKpol)));
        EXPECT_TRUE(typeCell(*w, "NaVk", "Білоцерківський ліцей №1"));
        w->Ok();
        EXPECT_EQ(shownSinceLast(), "Бюджет внесено в довідник !");
        return int(QDialog::Accepted);
    });
    f.books[int(Book::Budg)]->trigger();
    // 4. The current budget, chosen with the field's button.
    ui.onModal("TfrmBudg", [&](QDialog*) { return int(QDialog::Accepted); });
    f.cxBudgetPropertiesButtonClick();
    // 5. The settings: the unit, the treasury body and its bank's MFO.
    ui.onModal("frmNastr", [&](QDialog* d) {
        auto* w = static_cast<TfrmNastr*>(d);
        EXPECT_TRUE(type(w->NameR, "Білоцерківський ліцей №1"));
        EXPECT_TRUE(type(w->Edrpou, edrpou("2220011")));
        EXPECT_TRUE(type(w->ker, "Петренко О.І."));
        EXPECT_TRUE(type(w->buh, "Коваль Н.В."));
        w->cxRiv->setCurrentIndex(2);
        w->cxSrk->setCurrentIndex(2);
        EXPECT_TRUE(type(w->cxObl, "0901"));
        EXPECT_TRUE(type(w->NameK, "УДКСУ у Білоцерківському районі"));
        EXPECT_TRUE(type(w->EdrpouK, edrpou("3795600")));
        EXPECT_TRUE(type(w->MFOA, QString::number(kTreasuryMfo)));
        EXPECT_EQ(w->NameA->text(), "ГУДКСУ у м.Києві");
        return int(QDialog::Accepted);
    });
    f.btNastr->click();
    EXPECT_EQ(shownSinceLast(), "");
    EXPECT_EQ(settings().MFOA, QString::number(kTreasuryMfo));
    EXPECT_EQ(settings().VidB, "ПКВМБ");


    // 6. The funds.
    ui.onModal("frmRSK", [&](QDialog* d) {
        auto* w = static_cast<TGridBook*>(d);
        w->Add();
        EXPECT_TRUE(typeCell(*w, "Sk", "1"));
        EXPECT_TRUE(typeCell(*w, "Nsk", "Загальний фонд"));
        w->Ok();
        EXPECT_EQ(shownSinceLast(), "Фонд внесено в довідник !");
        return int(QDialog::Accepted);
    });
    f.books[int(Book::RSK)]->trigger();
    // 7. The programmes of the local budget, each composed from a typical programme.
    ui.onModal("frmItemsAddKpkMb", [&](QDialog* d) {
        auto* w = static_cast<TfrmItemsAddKpkMb*>(d);
        EXPECT_EQ(w->cxkvk->text(), "06");
        w->cxVv->setEditText("1");
        EXPECT_TRUE(FocusCheck::of(w->cxVv) == nullptr || FocusCheck::of(w->cxVv)->run());
        EXPECT_TRUE(type(w->cxTKpk, kTypical));
        EXPECT_EQ(w->cxkpk->text(), kProgramme);
        w->BitBtn2Click();
        EXPECT_EQ(shownSinceLast(), "Програму внесено в довідник!");
        return int(QDialog::Accepted);
    });
    ui.onModal("TfrmKpkMb", [&](QDialog* d) {
        static_cast<TClassBook*>(d)->AddCommand();
        return int(QDialog::Accepted);
    });
    f.books[int(Book::KpkMb)]->trigger();
    // 8. The institution's account at the treasury, with its fund and programme.
    ui.onModal("TfrmAcc", [&](QDialog* d) {
        auto* w = static_cast<TGridBook*>(d);
        w->Add();
        EXPECT_TRUE(typeCell(*w, "Account", kPayer));
        EXPECT_TRUE(typeCell(*w, "Sk", "1"));
        EXPECT_TRUE(typeCell(*w, "Kpk", kProgramme));
        EXPECT_TRUE(typeCell(*w, "Naz", "Ліцей, загальний фонд"));
        w->Ok();
        EXPECT_EQ(shownSinceLast(), "Рахунок внесено в довідник рахунків!");
        return int(QDialog::Accepted);
    });
    f.books[int(Book::Acc)]->trigger();

    // 9. "Платіжні документи": the fund and the account, "Завантажити", a legal commitment and a
    // financial one under it. 10. The order under that, saved and printed.
    ui.onModal("TfrmR_Docum", [&](QDialog* d) {
        auto* r = static_cast<TfrmR_Docum*>(d);
        ui.onModal("frmRSK", [](QDialog*) { return int(QDialog::Accepted); });
        r->fundPick();
        ui.onModal("TfrmAcc", [](QDialog*) { return int(QDialog::Accepted); });
        r->accountPick();
        EXPECT_EQ(r->aAccount->text(), kPayer);
        r->acExecExecute();
        EXPECT_EQ(shownSinceLast(), "");

        r->cxGrid1->setCurrentIndex(0);
        ui.onModal("TfrmCommitUr", [&](QDialog* d) {
            auto* w = static_cast<TfrmCommitUr*>(d);
            EXPECT_TRUE(type(w->KEKV, "2210"));
            EXPECT_TRUE(type(w->nDoc, "Д-1"));
            w->Amount->setValue(Currency::fromWhole(1000));
            EXPECT_TRUE(w->acSaveExecute());
            EXPECT_EQ(shownSinceLast(), "Додано запис за №1 від 10.03.26.");
            return int(QDialog::Rejected);
        });
        r->acInsertItemUF->trigger();

        r->cxGrid1->setCurrentIndex(1);
        ui.onModal("TfrmCommitFin", [&](QDialog* d) {
            auto* w = static_cast<TfrmCommitFin*>(d);
            EXPECT_TRUE(type(w->KEKV, "2210"));
            EXPECT_TRUE(type(w->nDoc, "Д-1"));
            EXPECT_TRUE(type(w->nDocF, "Ф-1"));
            w->Amount->setValue(Currency::fromWhole(400));
            EXPECT_TRUE(type(w->bMFO, QString::number(kBankMfo)));
            EXPECT_TRUE(type(w->bAccount, kRecipient));
            EXPECT_TRUE(type(w->bCode, edrpou("3333333")));
            EXPECT_TRUE(type(w->bName, "ТОВ Книжковий світ"));
            w->Note->setDate(QDate(2026, 3, 31));
            EXPECT_TRUE(w->acSaveExecute());
            EXPECT_EQ(shownSinceLast(), "Додано запис за №1 від 10.03.26.");
            return int(QDialog::Rejected);
        });
        r->acInsertItemUF->trigger();

        // 10.
        r->cxGrid1->setCurrentIndex(2);
        ui.onModal("TfrmPayOrder", [&](QDialog* d) {
            auto* w = static_cast<TfrmPayOrder*>(d);
            EXPECT_TRUE(type(w->bMFO, QString::number(kBankMfo)));
            EXPECT_TRUE(type(w->bAccount, kRecipient));
            EXPECT_TRUE(type(w->bCode, edrpou("3333333")));
            EXPECT_TRUE(type(w->bName, "ТОВ Книжковий світ"));
            w->Notes->setPlainText("Оплата за підручники згідно рахунку №15, КЕКВ 2210");
            EXPECT_TRUE(type(w->KEKV[0], "2210"));
            w->cS[0]->setValue(Currency::fromWhole(150));
            EXPECT_TRUE(type(w->nDoc, "Ф-1"));
            w->acSaveExecute();
            EXPECT_EQ(shownSinceLast(), "Додано документ за №1 від 10.03.26.");
            return int(QDialog::Rejected);
        });
        r->acInsertItem->trigger();
        // "Друк ПД" on the saved order.
        r->acPrintPd->trigger();
        return int(QDialog::Rejected);
    });
    f.btDocum->click();
    EXPECT_EQ(shownSinceLast(), "");

    // The order as the table holds it, and as the print shows it.
    sql::Connection data(folder);
    EXPECT_EQ(rows(data, "SELECT TRIM(ND), DA, S, NLSA, NLSK, KEKV, MFO FROM QV"),
              "1|2026-03-10|150|" + kPayer.toStdString() + '|' + kRecipient.toStdString() + "|2210|300465");
    ASSERT_EQ(ui.previews().size(), 1);
    const QString pdf = dir.filePath("order.pdf");
    QString error;
    ASSERT_TRUE(report::writePdf(ui.previews().front().document, pdf, &error)) << error.toStdString();
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished());
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("Платіжне доручення № 1"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("150,00")) || printed.contains(QStringLiteral("150.00")))
        << printed.toStdString();
    EXPECT_TRUE(printed.contains(kRecipient)) << printed.toStdString();

    // 11. An estimate row: "Кошториси → Кошторис та помісячний план", "Завантажити", then a row of
    // the annual estimate. The department and the spending unit come from the settings and the
    // network.
    ui.onModal("frmR_Kosht", [&](QDialog* d) {
        auto* r = static_cast<TfrmR_Kosht*>(d);
        r->acExecExecute();
        EXPECT_EQ(shownSinceLast(), "");
        ui.onModal("TfrmKosht", [&](QDialog* d) {
            auto* w = static_cast<TfrmKosht*>(d);
            EXPECT_EQ(w->cxUzl->text().toInt(), kRegion);
            EXPECT_EQ(w->cxKpol->text().toInt(), kKpol);
            EXPECT_TRUE(type(w->cxKpk, kProgramme));
            EXPECT_TRUE(type(w->cxKekv, "2210"));
            w->cxSUTVG->setValue(Currency::fromWhole(12000));
            EXPECT_TRUE(w->acSaveExecute());
            EXPECT_EQ(shownSinceLast(), "Запис внесено в базу кошторисів !");
            return int(QDialog::Rejected);
        });
        r->acInsertItemExecute();
        return int(QDialog::Rejected);
    });
    f.kosht[0]->trigger();
    EXPECT_EQ(shownSinceLast(), "");
    EXPECT_EQ(rows(data, "SELECT KPOL, UZL, KPK, KEKV, SUTVG FROM " +
                             sql::Connection::tableName(est::koshtYearTable(1))),
              "12345|9|611021|2210|12000");

    EXPECT_TRUE(ui.scriptDone());
    EXPECT_EQ(ui.unscripted(), QStringList());
}

}  // namespace
