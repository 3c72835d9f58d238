// The help guide's "Перші кроки", followed as a new user follows them: on the empty database the
// build makes, through the windows of the whole program, step by step in the guide's order, with
// the treasury's book files on a medium and nothing done that the guide does not say. The walk
// ends at a saved and printed payment order and a saved estimate row, for each kind of budget the
// guide gives steps for.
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
// recipient's bank, the economic codes, payment purposes, the treasury departments, the network of
// spending units and the classification books of the budget's kind.
constexpr int kTreasuryMfo = 820172;
constexpr int kBankMfo = 300465;
constexpr int kRegion = 9;      // the main regional department (ГУДКСУ) of the region
constexpr int kDistrict = 1;    // the district department within it
constexpr int kKpol = 12345;    // the institution's code in the network

// A kind of budget as the guide leads its user: the budget typed into the budget book, the
// classification book files the treasury supplies for it, and the code the account, the
// documents and the estimate carry (the programme's, or the function's under ТКВМБ).
struct BudgetKind {
    const char* name;           // the case's name
    QString vidb;               // "Вид бюджету"
    QString code;               // the budget's code
    int kvk;                    // the departmental code
    QStringList books;          // the kind's own book files, beside the ones every budget needs
    QString classCode;          // what the user types as the programme or function
    QString accountStart;       // the treasury's account of this kind of budget, before its key
    std::string orderCodes;     // KVK|KPK|KFK as the payment order stores them
    std::string estimateCodes;  // and as the estimate row does
};
// The case's name where a test names its parameter.
void PrintTo(const BudgetKind& kind, std::ostream* out) { *out << kind.name; }

const BudgetKind kKinds[] = {
    // A local budget by programmes: the programme composed from a typical one.
    {"LocalByProgrammes", "ПКВМБ", "1055100000", 6, {"TPklvkmb.dbf"}, "0611021", "35410001012345",
     "6|611021|921", "6|611021|0"},
    // The state budget: the programmes come whole from the treasury's book.
    {"State", "ДБ", "9900000000", 220, {"Pklvid.dbf"}, "2201160", "35210001012345",
     "220|2201160|950", "220|2201160|0"},
    // A local budget by functions: the functional code typed into its book.
    {"LocalByFunctions", "ТКВМБ", "1055100000", 6, {}, "070201", "35410001012345", "6|0|70201",
     "6|0|70201"},
};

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

// The typical programme of local budgets that the local budget's programme is composed from.
const QString kTypical = QStringLiteral("1021");

class FirstStepsTest : public ProgramTest, public ::testing::WithParamInterface<BudgetKind> {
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
        // The programmes of the state budget, of every department: the program keeps those of
        // the budget's own.
        makeTable(medium + "/Pklvid.dbf", "Pklvid.dbf",
                  {{{"KPK", 2201010}, {"KFK", 980}, {"NAMEK", "Керівництво у сфері освіти"},
                    {"NAMEP", "Загальне керівництво та управління у сфері освіти і науки"}},
                   {{"KPK", 2201160}, {"KFK", 950}, {"NAMEK", "Підготовка кадрів"},
                    {"NAMEP", "Підготовка кадрів закладами професійної освіти"}},
                   {{"KPK", 3501010}, {"KFK", 110}, {"NAMEK", "Керівництво у сфері фінансів"},
                    {"NAMEP", "Керівництво та управління у сфері фінансів"}}});
        makeTable(medium + "/Bnp.dbf", "Bnp.dbf", {{{"NOM", 1}, {"NAP", "Оплата за товари"}, {"NOMG", 0}}});
        makeTable(medium + "/Uzl.dbf", "Uzl.dbf",
                  {{{"UZL", kRegion}, {"VZL", 0}, {"MFO", kTreasuryMfo}, {"KOKPO", "37955989"},
                    {"NAMEK", "ГУДКСУ у Київській області"}},
                   {{"UZL", kRegion}, {"VZL", kDistrict}, {"MFO", kTreasuryMfo}, {"KOKPO", "37956001"},
                    {"NAMEK", "УДКСУ у Білоцерківському районі"}}});
        makeTable(medium + "/Fpo.dbf", "Fpo.dbf",
                  {{{"KVK", GetParam().kvk}, {"KPOL", kKpol}, {"NPO", "Ліцей №1"},
                    {"NPOP", "Білоцерківський ліцей №1"}, {"KOKPO", "22200111"}, {"UZL", kRegion},
                    {"VZL", kDistrict}, {"SRK", 3}, {"IPS", 0}}});
    }

    QString medium;
};

TEST_P(FirstStepsTest, TheFirstStepsLeadFromAnEmptyDatabaseToAPrintedOrderAndAnEstimateRow) {
    const BudgetKind& kind = GetParam();
    const bool state = kind.vidb == u"ДБ";
    const bool byFunctions = kind.vidb == u"ТКВМБ";
    const QString payer = withKey(kTreasuryMfo, kind.accountStart);
    startProgram();
    TfrmMainForm& f = *form;
    shownSinceLast();

    // 1. The treasury's books: "Довідники → Поновлення довідників", one file after another, those
    // every budget needs and those of its kind.
    ui.onModal("TfrmNDI", [&](QDialog* d) {
        auto* w = static_cast<TfrmNDI*>(d);
        for (const QString& name : QStringList{"BNK.dbf", "KLSTT.dbf", "Bnp.dbf", "Uzl.dbf"} + kind.books) {
            SCOPED_TRACE(name.toStdString());
            const QString path = medium + '/' + name;
            ui.giveFileName(path);
            w->Action1Execute();
            EXPECT_TRUE(w->isLoaded());
            // The open dialog offers the file among the books.
            const QString books = ui.fileAsks().last().filter.section(u'|', 1, 1);
            EXPECT_TRUE(books.split(u';').contains(name)) << books.toStdString();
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
    // in the network, for a local budget its spending unit's name, and the kind of classification.
    ui.onModal("TfrmBudg", [&](QDialog* d) {
        auto* w = static_cast<TfrmBudg*>(d);
        w->Add();
        EXPECT_TRUE(typeCell(*w, "Code", kind.code));
        EXPECT_TRUE(typeCell(*w, "Name", state ? "Державний бюджет України"
                                               : "Бюджет Білоцерківської міської територіальної громади"));
        w->cxVidbChoose(kind.vidb);  // the kind, from the list of the cell's "…"
        EXPECT_TRUE(typeCell(*w, "Kvk", QString::number(kind.kvk)));
        EXPECT_TRUE(typeCell(*w, "Kpol", QString::number(kKpol)));
        if (!state) {
            EXPECT_TRUE(typeCell(*w, "NaVk", "Білоцерківський ліцей №1"));
        }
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
    EXPECT_EQ(settings().VidB.toStdString(), kind.vidb.toStdString());
    EXPECT_EQ(settings().BudgKind.toStdString(), state ? "ДБ" : "МБ");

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
    // 7. The programmes: under ДБ those of the budget's department are in "Програми (ДБ)"
    // already; under ПКВМБ each is composed from a typical programme; under ТКВМБ the functional
    // codes are typed into "Функції".
    if (state) {
        ui.onModal("TfrmKPK", [&](QDialog* d) {
            MemTable& programmes = static_cast<TClassBook*>(d)->cache();
            EXPECT_EQ(programmes.rowCount(), 2);
            EXPECT_TRUE(programmes.locate("Kpk", {kind.classCode.toInt()}));
            return int(QDialog::Rejected);
        });
        f.books[int(Book::KPK)]->trigger();
    } else if (byFunctions) {
        ui.onModal("frmItemsAddKfk", [&](QDialog* d) {
            auto* w = static_cast<TItemsAddBase*>(d);
            EXPECT_TRUE(type(w->code, kind.classCode));
            EXPECT_TRUE(type(w->Namek, "Загальноосвітні школи"));
            EXPECT_TRUE(type(w->Namep, "Загальноосвітні школи (в т.ч. школа-дитячий садок, інтернат при школі)"));
            w->BitBtn2Click();
            EXPECT_EQ(shownSinceLast(), "Функцію внесено в довідник!");
            return int(QDialog::Accepted);
        });
        ui.onModal("TfrmKfk", [&](QDialog* d) {
            static_cast<TClassBook*>(d)->AddCommand();
            return int(QDialog::Accepted);
        });
        f.books[int(Book::Kfk)]->trigger();
    } else {
        ui.onModal("frmItemsAddKpkMb", [&](QDialog* d) {
            auto* w = static_cast<TfrmItemsAddKpkMb*>(d);
            EXPECT_EQ(w->cxkvk->text(), "06");
            w->cxVv->setEditText("1");
            EXPECT_TRUE(FocusCheck::of(w->cxVv) == nullptr || FocusCheck::of(w->cxVv)->run());
            EXPECT_TRUE(type(w->cxTKpk, kTypical));
            EXPECT_EQ(w->cxkpk->text(), kind.classCode);
            w->BitBtn2Click();
            EXPECT_EQ(shownSinceLast(), "Програму внесено в довідник!");
            return int(QDialog::Accepted);
        });
        ui.onModal("TfrmKpkMb", [&](QDialog* d) {
            static_cast<TClassBook*>(d)->AddCommand();
            return int(QDialog::Accepted);
        });
        f.books[int(Book::KpkMb)]->trigger();
    }
    EXPECT_EQ(shownSinceLast(), "");
    // 8. The institution's account at the treasury, with its fund and programme.
    ui.onModal("TfrmAcc", [&](QDialog* d) {
        auto* w = static_cast<TGridBook*>(d);
        w->Add();
        EXPECT_TRUE(typeCell(*w, "Account", payer));
        EXPECT_TRUE(typeCell(*w, "Sk", "1"));
        EXPECT_TRUE(typeCell(*w, "Kpk", kind.classCode));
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
        EXPECT_EQ(r->aAccount->text(), payer);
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
    EXPECT_EQ(rows(data, "SELECT TRIM(ND), DA, S, NLSA, NLSK, KEKV, MFO, KVK, KPK, KFK FROM QV"),
              "1|2026-03-10|150|" + payer.toStdString() + '|' + kRecipient.toStdString() + "|2210|300465|" +
                  kind.orderCodes);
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

    // 11. An estimate row: "Кошториси → Кошторис та помісячний план", "Завантажити", the tab of the
    // annual estimate (the register opens on the schedule, where "Додати запис" is hidden), then a
    // row of the annual estimate. The department and the spending unit come from the settings and
    // the network.
    ui.onModal("frmR_Kosht", [&](QDialog* d) {
        auto* r = static_cast<TfrmR_Kosht*>(d);
        r->acExecExecute();
        EXPECT_EQ(shownSinceLast(), "");
        EXPECT_EQ(r->cxGrid1->tabText(r->cxGrid1->currentIndex()), "Розпис асигнувань(перегляд)");
        QAction* add = r->findChild<QAction*>("tbInsertEntry");  // "Додати запис" on the tool bar
        EXPECT_TRUE(add && !add->isVisible());
        r->cxGrid1->setCurrentIndex(1);
        EXPECT_EQ(r->cxGrid1->tabText(1), "Річний кошторис та помісячний план асигнувань");
        EXPECT_TRUE(add && add->isVisible());
        ui.onModal("TfrmKosht", [&](QDialog* d) {
            auto* w = static_cast<TfrmKosht*>(d);
            EXPECT_EQ(w->cxUzl->text().toInt(), kRegion);
            EXPECT_EQ(w->cxKpol->text().toInt(), kKpol);
            EXPECT_TRUE(type(byFunctions ? w->cxKfk : w->cxKpk, kind.classCode));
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
    EXPECT_EQ(rows(data, "SELECT KPOL, UZL, KVK, KPK, KFK, KEKV, SUTVG FROM " +
                             sql::Connection::tableName(est::koshtYearTable(1))),
              "12345|9|" + kind.estimateCodes + "|2210|12000");

    EXPECT_TRUE(ui.scriptDone());
    EXPECT_EQ(ui.unscripted(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(BudgetKinds, FirstStepsTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<BudgetKind>& info) { return std::string(info.param.name); });

}  // namespace
