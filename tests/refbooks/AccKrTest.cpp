#include "RefFixture.h"

#include "data/CodeChecks.h"
#include "platform/memdata/MemTable.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/clAccD.h"
#include "refbooks/clAccKr.h"

#include <QMenu>
#include <QTableView>

namespace {

const QString kPlain = "35219000000001";

// An account of the bank 123456 that starts with `prefix` and has a right key digit (the 5th).
QString validAccount(const QString& prefix) {
    for (int d = 0; d < 10; ++d) {
        const QString acc = (prefix + "0000").left(4) + QString::number(d) + "000000001";
        if (IsAccountKeyValid("123456", acc))
            return acc;
    }
    return {};
}

// An eight-digit EDRPOU code with a right (or wrong) check digit.
QString edrpou(bool valid) {
    for (int d = 0; d < 10; ++d) {
        const QString code = "1234567" + QString::number(d);
        if (IsEdrpouValid(code) == valid)
            return code;
    }
    return {};
}

class DistrTest : public RefBookTest {
protected:
    void SetUp() override {
        RefBookTest::SetUp();
        settings().MFOA = "123456";
        settings().cxRiv = "1";
        settings().VidB = "ДБ";
        fill("Bnk", {{123456, "Банк", "1234"}});
        load(module->dxMemR_ZPB, dmsql::qrSelBNK);
        // UZL, VZL, MFO, NLS, NLSSF, KOKPO, NAMEK
        fill("Uzl", {{9, 0, 123456, "", "", "", "ГУ 9"}, {9, 1, 123456, "", "", "", "Район 9-1"},
                     {8, 0, 123456, "", "", "", "ГУ 8"}, {8, 5, 123456, "", "", "", "Район 8-5"}});
        load(module->dxMemR_Uzl, dmsql::qrSelUzl);
        load(module->dxMemR_Vzl, dmsql::qrSelVzl, {{"paUzl", 8}});  // another region's districts
        fill("Pklvid", {{1011010, 1010, "Програма", "", ""}});
        load(module->dxMemR_ZPP, "SELECT Kpk FROM Pklvid");
        fill("Klvid", {{1010, "Функція", "", ""}});
        load(module->dxMemR_ZPF, "SELECT Kfk FROM Klvid");
        fill("PklvidMb", {{1011020, "Місцева", "", ""}});
        load(module->dxMemR_ZppMb, "SELECT Kpk FROM PklvidMb");
        fill("Rsk", {{1, "Загальний", 0}});
        load(module->dxMemR_SK, dmsql::qrSelRSK);
    }
    void credit(const QList<QVariantList>& rs) {
        fill("AccDisKr", rs);
        load(kr(), "SELECT Sk, Uzl, Vzl, Mfop, Account, Naz, Kpk, Kpol, Kokpo, Tag FROM AccDisKr");
    }
    void debit(const QList<QVariantList>& rs) {
        fill("AccDistr", rs);
        load(d(), dmsql::qrSelAccD);
    }
    MemTable& kr() { return module->dxMemAccKr; }
    MemTable& d() { return module->dxMemAccD; }
    QStringList krTable() { return rows("SELECT Sk, Uzl, Vzl, Mfop, Account, Naz, Kpk, Kpol, Kokpo, Tag FROM AccDisKr"); }
    QStringList dTable() { return rows("SELECT Sk, Account, Naz, Kpk, Tag FROM AccDistr"); }
    bool editCell(TGridBook& w, int row, const QString& field, const QString& text) {
        const int col = w.cxGrid1->columnOf(field);
        w.cache().setCurrentRow(row);
        if (!w.cxGrid1->cells().begin(row, col))
            return false;
        w.cxGrid1->cells().setText(text);
        const bool ok = w.cxGrid1->cells().commit();
        if (!ok)
            w.cxGrid1->cells().cancel();
        return ok;
    }
};

struct KrRow {
    QVariant mfop = 123456;
    QString account = kPlain;
    int sk = 1, kpk = 5;
    QString naz = "Одержувач";
    int uzl = 9, vzl = 0, kpol = 100;
    QString kokpo = edrpou(true);
};

TEST_F(DistrTest, CreditRowChecksInTheirOrder) {
    auto row = [](auto change) {
        KrRow r;
        change(r);
        return r;
    };
    const struct {
        const char* riv;
        KrRow r;
        const char* message;  // "" : stored
    } cases[] = {
        {"1", row([](KrRow& r) { r.mfop = QVariant(); }), "Невірний код МФО."},
        {"1", row([](KrRow& r) { r.account = "12345"; }), "Не повністю заданий рахунок!"},
        {"1", row([](KrRow& r) { r.account = "35218000000001"; }), "Помилка значення рахунку!"},
        {"1", row([](KrRow& r) { r.sk = 0; }), "Не вказано код коштів!"},
        {"1", row([](KrRow& r) { r.kpk = 0; }), "Не вказано код програми/функції!"},
        {"1", row([](KrRow& r) { r.naz = " "; }), "Не вказано назву рахунка!"},
        {"1", row([](KrRow& r) { r.uzl = 0; }), "Відсутній код ГУЗЛВ !"},
        {"1", row([](KrRow& r) { r.uzl = 7; }), "Код ГУЗЛВ відсутній в довіднику!"},
        {"2", row([](KrRow& r) { r.vzl = 5; }), "Код УЗЛ відсутній в довіднику!"},
        {"1", row([](KrRow& r) { r.kpol = 0; }), "Відсутній код за мережею (КПОЛ)!"},
        {"1", row([](KrRow& r) { r.kokpo = "  "; }), "Відсутній ідентифікаційний код!"},
        {"1", row([](KrRow& r) { r.kokpo = edrpou(false); }), "Помилка в ідентифікаційному коді одержувача!"},
        {"1", row([](KrRow& r) { r.vzl = 7; }), ""},  // no districts at level 1
        {"3", row([](KrRow& r) { r.vzl = 1; }), ""},  // a district of the row's own department
        {"1", row([](KrRow& r) { r.account = validAccount("37"); r.sk = 0; r.kpk = 0; }), ""},
        {"1", row([](KrRow& r) { r.account = validAccount("32"); r.sk = 0; r.kpk = 0; }), ""},
        {"1", row([](KrRow& r) { r.kokpo = "000000000"; }), ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.message) + " " + k.r.account.toStdString());
        credit({});
        settings().cxRiv = k.riv;
        ui.clearShown();
        TfrmAccKr w;
        w.acInsertItem4Click();
        EXPECT_EQ(kr().value("Mfop").toInt(), 123456);  // the treasury body's bank
        kr().setValue("Mfop", k.r.mfop);
        kr().setValue("Account", k.r.account);
        kr().setValue("Sk", k.r.sk);
        kr().setValue("Kpk", k.r.kpk);
        kr().setValue("Naz", k.r.naz);
        kr().setValue("Uzl", k.r.uzl);
        kr().setValue("Vzl", k.r.vzl);
        kr().setValue("Kpol", k.r.kpol);
        kr().setValue("Kokpo", k.r.kokpo);
        kr().post();
        w.BitBtn2Click();
        ASSERT_EQ(ui.shown().size(), 1);
        if (*k.message) {
            EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
            EXPECT_EQ(ui.shown()[0].text, QString::fromUtf8(k.message));
            EXPECT_TRUE(krTable().isEmpty());
        } else {
            EXPECT_EQ(ui.shown()[0].text, QString::fromUtf8("Рахунок внесено в довідник рахунків!"));
            EXPECT_EQ(krTable(), QStringList{QString("%1|9|%2|123456|%3|Одержувач|%4|100|%5|0")
                                                 .arg(k.r.sk).arg(k.r.vzl).arg(k.r.account).arg(k.r.kpk)
                                                 .arg(k.r.kokpo)});
        }
    }
}

TEST_F(DistrTest, TheDistrictCheckLeavesTheSharedDistrictsAsTheyWere) {
    settings().cxRiv = "2";
    const QStringList shared{"8|0", "8|5"};  // another region's districts, loaded before
    auto districts = [this] {
        QStringList out;
        for (int r = 0; r < module->dxMemR_Vzl.rowCount(); ++r)
            out << module->dxMemR_Vzl.value(r, "Uzl").toString() + "|" + module->dxMemR_Vzl.value(r, "Vzl").toString();
        return out;
    };
    ASSERT_EQ(districts(), shared);
    const struct {
        int uzl, vzl;
        const char* message;  // "" : stored
    } cases[] = {
        {9, 1, ""},                                  // a district of the row's own department
        {9, 5, "Код УЗЛ відсутній в довіднику!"},    // the loaded districts' one, not the row's
        {8, 5, ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(QString("%1-%2").arg(k.uzl).arg(k.vzl).toStdString());
        credit({});
        TfrmAccKr w;
        w.acInsertItem4Click();
        kr().setValue("Account", kPlain);
        kr().setValue("Sk", 1);
        kr().setValue("Kpk", 5);
        kr().setValue("Naz", "Одержувач");
        kr().setValue("Uzl", k.uzl);
        kr().setValue("Vzl", k.vzl);
        kr().setValue("Kpol", 100);
        kr().setValue("Kokpo", edrpou(true));
        kr().post();
        ui.clearShown();
        w.BitBtn2Click();
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_EQ(ui.shown()[0].text, *k.message ? QString::fromUtf8(k.message)
                                                 : QString::fromUtf8("Рахунок внесено в довідник рахунків!"));
        EXPECT_EQ(krTable().size(), *k.message ? 0 : 1);
        EXPECT_EQ(districts(), shared);
    }
}

TEST_F(DistrTest, OneCreditAccountServesSeveralSpendingUnits) {
    const QString code = edrpou(true);
    credit({{1, 9, 0, 123456, kPlain, "Перший", 5, 100, code, 0}});
    TfrmAccKr w;
    w.acInsertItem4Click();
    for (auto [f, v] : QList<std::pair<const char*, QVariant>>{
             {"Account", kPlain}, {"Sk", 1}, {"Kpk", 5}, {"Naz", "Другий"}, {"Uzl", 9}, {"Kpol", 100}, {"Kokpo", code}})
        kr().setValue(f, v);
    kr().post();
    w.acInsertItem4Click();
    EXPECT_EQ(ui.shown().last().text, QString::fromUtf8("Рахунок раніше вже внесено в довідник рахунків !"));
    kr().setCurrentRow(1);
    kr().setValue("Kpol", 200);
    kr().post();
    w.BitBtn2Click();
    EXPECT_EQ(krTable().size(), 2);

    // A cell edit and a delete touch one of the two rows.
    EXPECT_TRUE(editCell(w, 1, "Naz", "Другий і"));
    EXPECT_FALSE(editCell(w, 1, "Kpol", "100"));  // re-keying onto the other unit
    EXPECT_FALSE(editCell(w, 0, "Mfop", "654321"));
    EXPECT_EQ(ui.shown().last().text, QString::fromUtf8("Код МФО відсутній в довіднику!"));
    EXPECT_FALSE(editCell(w, 0, "Vzl", "1"));  // level 1: the district is not edited
    ui.answer(true);
    kr().setCurrentRow(0);
    w.acDeleteItem1Click();
    EXPECT_EQ(ui.shown().last().text, QString::fromUtf8("Ви бажаєте вилучити рахунок\nз довідника рахунків ?"));
    EXPECT_EQ(krTable(), QStringList{"1|9|0|123456|" + kPlain + "|Другий i|5|200|" + code + "|0"});
}

TEST_F(DistrTest, CreditCellChecks) {
    settings().cxRiv = "2";
    const QString a37 = validAccount("37");
    credit({{1, 9, 1, 123456, a37, "Перший", 5, 100, edrpou(true), 0},
            {1, 9, 1, 123456, kPlain, "Другий", 5, 100, edrpou(true), 0}});
    TfrmAccKr w;
    const struct {
        int row;
        const char* field;
        QString text;
        const char* message;
    } cases[] = {
        {0, "Sk", "", ""},  // a "37" account needs no fund
        {1, "Sk", "", "Не вказано код коштів!"},
        {0, "Kpk", "", ""},
        {1, "Kpk", "", "Не вказано код програми/функції!"},
        {1, "Account", "123", "Не повністю заданий рахунок!"},
        {1, "Account", "35218000000001", "Помилка значення рахунку!"},
        {1, "Uzl", "0", "Відсутній код ГУЗЛВ !"},
        {1, "Uzl", "7", "Код ГУЗЛВ відсутній в довіднику!"},
        {1, "Vzl", "5", "Код УЗЛ відсутній в довіднику!"},
        {1, "Vzl", "1", ""},  // the districts of the row's department are loaded first
        {1, "Kpol", "", "Відсутній код за мережею (КПОЛ)!"},
        {1, "Kokpo", " ", "Відсутній ідентифікаційний код!"},
        {1, "Kokpo", edrpou(false), "Помилка в ідентифікаційному коді одержувача!"},
        {1, "Naz", "", "Не вказано назву рахунка!"},
        {1, "Mfop", "", "Невірний код МФО!"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.field) + " " + k.message);
        ui.clearShown();
        EXPECT_EQ(editCell(w, k.row, k.field, k.text), !*k.message);
        EXPECT_EQ(ui.texts(), *k.message ? QStringList{QString::fromUtf8(k.message)} : QStringList());
    }
    EXPECT_EQ(krTable()[0], "|9|1|123456|" + a37 + "|Перший|0|100|" + edrpou(true) + "|0");
}

TEST_F(DistrTest, KpolPickerHidesTheBankColumns) {
    credit({{1, 9, 0, 123456, kPlain, "Перший", 5, 100, "", 0}, {1, 9, 0, 123456, kPlain, "Другий", 5, 200, "", 0}});
    ui.onModal("frmAccKr", [&](QDialog* dialog) {
        auto* w = static_cast<TfrmAccKr*>(dialog);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Головні розпорядники коштів"));
        for (const char* f : {"Mfop", "Account", "Kokpo"})
            EXPECT_TRUE(w->cxGrid1->view()->isColumnHidden(w->cxGrid1->columnOf(f)));
        EXPECT_FALSE(w->cxGrid1->view()->isColumnHidden(w->cxGrid1->columnOf("Kpol")));
        EXPECT_TRUE(w->PopupMenu1->actions().isEmpty());
        EXPECT_TRUE(w->actions().isEmpty());
        kr().setCurrentRow(1);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(SelectAccKrKpol("7").Code, "200");
    EXPECT_EQ(kr().text("Naz"), QString::fromUtf8("Другий"));
    ui.onModal("frmAccKr", [&](QDialog*) { return int(QDialog::Accepted); });
    EXPECT_EQ(SelectAccKr("x").Code, kPlain);
}

TEST_F(DistrTest, DebitChecksListEveryFailedRule) {
    const QString a3142 = validAccount("3142"), a3152 = validAccount("3152");
    const struct {
        const char *vidB, *riv;
        QString account;
        int sk, kpk;
        const char* message;  // "" : stored
    } cases[] = {
        {"ДБ", "1", "12345", 0, 0,
         "\nНе повністю заданий рахунок!\nПомилка значення рахунку!\nНе вказано код коштів!"},
        {"ДБ", "1", kPlain, 1, 0, ""},
        {"ДБ", "1", a3142, 0, 0, ""},
        {"ДБ", "2", a3142, 0, 0, "\nНе вказано код програмної класифікації!"},
        {"ДБ", "3", kPlain, 0, 999, "\nНе вказано код коштів!\nНе вірний код програмної класифікації!"},
        {"ДБ", "2", kPlain, 1, 1011010, ""},
        {"ТКВМБ", "1", kPlain, 1, 0,
         "\nНе вказано код тимчасової класифікації видатків та кредитування місцевих бюджетів!"},
        {"ТКВМБ", "1", kPlain, 1, 999,
         "\nНе вірний код тимчасової класифікації видатків та кредитування місцевих бюджетів!"},
        {"ТКВМБ", "1", kPlain, 1, 1010, ""},
        {"ТКВМБ", "2", a3152, 0, 999, ""},
        {"ПКВМБ", "1", kPlain, 1, 0,
         "\nНе вказано код програмної класифікації видатків та кредитування місцевих бюджетів!"},
        {"ПКВМБ", "1", kPlain, 1, 1011010,
         "\nНе вірний код програмної класифікації видатків та кредитування місцевих бюджетів!"},
        {"ПКВМБ", "1", a3142, 0, 0, ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.vidB) + " " + k.riv + " " + k.account.toStdString());
        debit({});
        settings().VidB = QString::fromUtf8(k.vidB);
        settings().cxRiv = k.riv;
        ui.clearShown();
        TfrmAccD w;
        w.ToolButton3Click();
        EXPECT_EQ(w.cxGrid1->currentColumn(), 1);  // the new row's first cell
        d().setValue("Account", k.account);
        d().setValue("Sk", k.sk);
        d().setValue("Kpk", k.kpk);
        d().setValue("Naz", "Рахунок і");
        d().post();
        w.BitBtn2Click();
        ASSERT_EQ(ui.shown().size(), 1);
        if (*k.message) {
            EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
            EXPECT_EQ(ui.shown()[0].text, QString::fromUtf8(k.message));
            EXPECT_TRUE(dTable().isEmpty());
        } else {
            EXPECT_EQ(ui.shown()[0].text, QString::fromUtf8("Запис внесено в довідник !"));
            EXPECT_EQ(dTable(), QStringList{QString("%1|%2|Рахунок i|%3|0").arg(k.sk).arg(k.account).arg(k.kpk)});
        }
    }
}

TEST_F(DistrTest, DebitCellEditsAndDuplicates) {
    settings().VidB = "ТКВМБ";
    debit({{1, kPlain, "Перший", 1010, 0}, {1, validAccount("3142"), "Другий", 1010, 0}});
    TfrmAccD w;
    EXPECT_FALSE(editCell(w, 0, "Kpk", "999"));
    EXPECT_EQ(ui.shown().last().text,
              QString::fromUtf8("\nНевірний код тимчасової класифікації видатків та кредитування місцевих бюджетів !"));
    EXPECT_TRUE(editCell(w, 0, "Kpk", ""));  // emptied: 0, allowed under this kind
    EXPECT_FALSE(editCell(w, 0, "Sk", ""));
    EXPECT_EQ(ui.shown().last().text, QString::fromUtf8("\nНе вказано код коштів!"));
    EXPECT_FALSE(editCell(w, 0, "Account", "12345"));
    EXPECT_EQ(ui.shown().last().text, QString::fromUtf8("\nНе повністю заданий рахунок!\nПомилка значення рахунку!"));
    EXPECT_TRUE(editCell(w, 1, "Naz", ""));  // the table follows the grid
    settings().VidB = "ПКВМБ";
    EXPECT_FALSE(editCell(w, 1, "Kpk", "1011010"));
    EXPECT_EQ(ui.shown().last().text,
              QString::fromUtf8("\nНевірний код програмної класифікації видатків та кредитування місцевих бюджетів!"));
    EXPECT_EQ(dTable(), (QStringList{"1|" + kPlain + "|Перший|0|0", "1|" + validAccount("3142") + "||1010|0"}));

    w.ToolButton3Click();
    d().setValue("Account", kPlain);
    d().setValue("Sk", 1);
    d().setValue("Kpk", 1011020);
    d().post();
    w.BitBtn2Click();
    EXPECT_EQ(ui.shown().last().text, QString::fromUtf8("Рахунок раніше вже внесено в довідник рахунків !"));
    EXPECT_EQ(dTable().size(), 2);

    ui.onModal("frmAccD", [&](QDialog*) {
        d().setCurrentRow(1);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(SelectAccD("x").Code, validAccount("3142"));
}

}  // namespace
