#pragma once
// What the walks of the help guide share: the files the treasury hands a new user on a medium, the
// kinds of budget the guide gives steps for, and the guide's "Перші кроки" up to the institution's
// account, walked through the windows of the whole program on the empty database the build makes.
// A walk that goes on from there (a payment order, the year's plans, distributions and orders)
// starts with firstSteps().

#include "ProgramFixture.h"

#include "app/clNastr.h"
#include "commitments/clCommitFin.h"
#include "commitments/clCommitUr.h"
#include "documents/clR_Docum.h"
#include "documents/orders/clPayOrder.h"
#include "data/CodeChecks.h"
#include "platform/dbf/DbfFile.h"
#include "platform/report/Document.h"
#include "platform/text/Currency.h"
#include "platform/widgets/Editors.h"
#include "refbooks/ClassBook.h"
#include "refbooks/ItemsAdd.h"
#include "refbooks/clBudg.h"
#include "refbooks/clItemsAddKpkMb.h"
#include "refbooks/clNDI.h"
#include "schema/Schema.h"

#include <QComboBox>
#include <QPushButton>
#include <QFile>

#include <functional>
#include <ostream>

namespace guide {

// What the treasury and the institution hand the new user: the bank of the treasury body and the
// recipient's bank, the economic codes, payment purposes, the treasury departments, the network of
// spending units and the classification books of the budget's kind.
inline constexpr int kTreasuryMfo = 820172;
inline constexpr int kBankMfo = 300465;
inline constexpr int kRegion = 9;      // the main regional department (ГУДКСУ) of the region
inline constexpr int kDistrict = 1;    // the district department within it
inline constexpr int kKpol = 12345;    // the institution's code in the network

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
inline void PrintTo(const BudgetKind& kind, std::ostream* out) { *out << kind.name; }

inline const BudgetKind kKinds[] = {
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

// The case names of the kinds, for INSTANTIATE_TEST_SUITE_P.
inline std::string kindName(const ::testing::TestParamInfo<BudgetKind>& info) { return info.param.name; }

// An account of `mfo` from 14 digits, its fifth digit made the key.
inline QString withKey(int mfo, QString account) {
    for (int d = 0; d <= 9; ++d) {
        account[4] = QChar(u'0' + d);
        if (IsAccountKeyValid(QString::number(mfo), account))
            return account;
    }
    return {};
}
// An EDRPOU code from seven digits and its check digit.
inline QString edrpou(const QString& seven) {
    for (int d = 0; d <= 9; ++d)
        if (IsEdrpouValid(seven + QChar(u'0' + d)))
            return seven + QChar(u'0' + d);
    return {};
}
inline const QString kRecipient = withKey(kBankMfo, QStringLiteral("26000000001234"));

// A table of the registry's layout `layout` at `path`, rows given by column names.
inline void makeTable(const QString& path, const QString& layout, const QList<QVariantMap>& rows) {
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
inline const QString kTypical = QStringLiteral("1021");

class GuideWalk : public ProgramTest, public ::testing::WithParamInterface<BudgetKind> {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        medium = dir.filePath(QStringLiteral("medium"));
        ASSERT_TRUE(QDir().mkpath(medium));
        writeTreasuryFiles();
    }

    // The economic codes of the treasury's KLSTT.dbf.
    virtual QList<QVariantMap> treasuryEconomicCodes() const {
        return {{{"KEKV", 2111}, {"NAMEK", "Заробітна плата"}},
                {{"KEKV", 2210}, {"NAMEK", "Предмети, матеріали, обладнання та інвентар"}},
                {{"KEKV", 2240}, {"NAMEK", "Оплата послуг (крім комунальних)"}}};
    }

    void writeTreasuryFiles() {
        makeTable(medium + "/BNK.dbf", "Bnk.dbf",
                  {{{"MFO", kTreasuryMfo}, {"NAZ", "ГУДКСУ у м.Києві"}},
                   {{"MFO", kBankMfo}, {"NAZ", "АТ Ощадбанк"}}});
        makeTable(medium + "/KLSTT.dbf", "Klstt.dbf", treasuryEconomicCodes());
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

    // The lines of every page of a preview.
    static QStringList printedLines(const report::Document& doc) {
        QStringList out;
        for (int p = 0; p < doc.pageCount(); ++p)
            out << doc.lineTexts(p);
        return out;
    }

    // The institution's account at the treasury, of the budget's kind.
    QString payerAccount() const { return withKey(kTreasuryMfo, GetParam().accountStart); }

    // The guide's first steps 1 to 8, through the windows, on the started program: the treasury's
    // books, the network, the budget and the current budget, the settings, the funds, the
    // programmes of the budget's kind and the institution's account.
    void firstSteps() {
        const BudgetKind& kind = GetParam();
        const bool state = kind.vidb == u"ДБ";
        const bool byFunctions = kind.vidb == u"ТКВМБ";
        const QString payer = payerAccount();
        TfrmMainForm& f = *form;

        // 1. The treasury's books: "Довідники → Поновлення довідників", one file after another,
        // those every budget needs and those of its kind.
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
                EXPECT_EQ(shownSinceLast(), ("Ви бажаєте внести файл \r" + path + " до бази довідників?\nФайл " +
                                             path + " записано в базу довідників!")
                                                .toStdString());
            }
            return int(QDialog::Rejected);
        });
        f.books[int(Book::NDI)]->trigger();
        // 2. The network of spending units goes into the program's folder itself, beside the tables.
        ASSERT_TRUE(QFile::remove(folder + "/Fpo.dbf"));
        ASSERT_TRUE(QFile::copy(medium + "/Fpo.dbf", folder + "/Fpo.dbf"));

        // 3. The budget book: the budget typed in, with its departmental code, the institution's
        // code in the network, for a local budget its spending unit's name, and the kind of
        // classification.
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
        // already; under ПКВМБ each is composed from a typical programme; under ТКВМБ the
        // functional codes are typed into "Функції".
        if (state) {
            ui.onModal("TfrmKPK", [&](QDialog* d) {
                MemTable& programmes = static_cast<TClassBook*>(d)->cache();
                EXPECT_EQ(programmes.rowCount(), 2);
                EXPECT_TRUE(programmes.locate("Kpk", {kind.classCode.toInt()}));
                return int(QDialog::Rejected);
            });
            f.books[int(Book::KPK)]->trigger();
        } else if (byFunctions) {
            addFunction(kind.classCode, "Загальноосвітні школи",
                        "Загальноосвітні школи (в т.ч. школа-дитячий садок, інтернат при школі)");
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
    }

    // The guide's first steps 9 and 10: "Платіжні документи", the fund and the account,
    // "Завантажити", a legal commitment (Д-1, 1000.00) and a financial one under it (Ф-1, 400.00),
    // then a payment order of 150.00 under that, each saved with F4. `inRegister` goes on in the
    // register before it is closed.
    void commitmentsAndOrder(const std::function<void(TfrmR_Docum&)>& inRegister = {}) {
        const QString payer = payerAccount();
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
            if (inRegister)
                inRegister(*r);
            return int(QDialog::Rejected);
        });
        form->btDocum->click();
        EXPECT_EQ(shownSinceLast(), "");
    }

    // "Довідники → Функції", "Додати запис": a functional code with its names, "OK", and the
    // window closed.
    void addFunction(const QString& code, const QString& shortName, const QString& fullName) {
        ui.onModal("frmItemsAddKfk", [this, code, shortName, fullName](QDialog* d) {
            auto* w = static_cast<TItemsAddBase*>(d);
            EXPECT_TRUE(type(w->code, code));
            EXPECT_TRUE(type(w->Namek, shortName));
            EXPECT_TRUE(type(w->Namep, fullName));
            w->BitBtn2Click();
            EXPECT_EQ(shownSinceLast(), "Функцію внесено в довідник!");
            return int(QDialog::Accepted);
        });
        ui.onModal("TfrmKfk", [](QDialog* d) {
            static_cast<TClassBook*>(d)->AddCommand();
            return int(QDialog::Accepted);
        });
        form->books[int(Book::Kfk)]->trigger();
    }

    QString medium;
};

}  // namespace guide
