#include "RefFixture.h"

#include "platform/memdata/MemTable.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/clItemsAddKfk.h"
#include "refbooks/clItemsAddKpk.h"
#include "refbooks/clItemsAddKpkMb.h"
#include "refbooks/clItemsAddkekv.h"
#include "refbooks/clKEKVn.h"
#include "refbooks/clKPK.h"
#include "refbooks/clKfk.h"
#include "refbooks/clKpkMb.h"
#include "refbooks/clKpol.h"
#include "refbooks/clKvkmb.h"
#include "refbooks/clTPKlVKMB.h"
#include "refbooks/clUzl.h"
#include "refbooks/clVzl.h"

#include "platform/widgets/Editors.h"
#include "support/BoxOpen.h"
#include "platform/widgets/EntryButtons.h"

#include <QApplication>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QClipboard>
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QComboBox>
#include <QLineEdit>

#include <memory>
#include <stdexcept>

namespace {

using Picker = PickResult (*)(const QString&);

TEST_F(RefBookTest, PickersFollowTheProtocol) {
    fill("Klvid", {{11111, "Перша", "", ""}, {22222, "Друга", "", ""}});
    fill("Pklvid", {{7500010, 11111, "Одна", "", ""}, {7500020, 22222, "Дві", "", ""}});
    fill("PklvidMb", {{7510160, "Одна", "", ""}, {7520170, "Дві", "", ""}});
    fill("TPklvkmb", {{"0160", 111, "Типова", "", ""}, {"0170", 112, "Друга", "", ""}});
    fill("Klstt", {{2110, "Оплата", "", ""}, {2120, "Нарахування", "", ""}});
    fill("Kvk_mb", {{75, "Одне", ""}, {76, "Друге", ""}});
    fill("Uzl", {{26, 0, 1, "", "", "111", "Обласне"}, {27, 0, 2, "", "", "222", "Інше"}});
    load(module->dxMemR_ZPF, dmsql::qrSelKFK);
    load(module->dxMemR_ZPP, dmsql::qrSelKPK, {{"paKpk", "75%"}});
    load(module->dxMemR_ZppMb, dmsql::qrSelKpkMb);
    load(module->qrSelTPklvkmb, dmsql::qrSelTPklvkmb);
    load(module->dxMemR_ZPK, dmsql::qrSelKEKV);
    load(module->dxMemKvkMB, dmsql::qrSelKVK_MB);
    load(module->dxMemR_Uzl, dmsql::qrSelUzl);
    load(module->dxMemR_Vzl, dmsql::qrSelVzl, {{"paUzl", 26}});
    const struct {
        Picker picker;
        MemTable* cache;
        const char* caption;
        const char* second;  // the code of the second row
    } cases[] = {
        // A functional code comes back at its book's width, as the field shows it.
        {SelectKfk, &module->dxMemR_ZPF, "Довідник функціональної класифікації (КФК)", "022222"},
        {SelectKPK, &module->dxMemR_ZPP, "Програмна класифікація видатків та кредитування державного бюджету (КПК)", "7500020"},
        {SelectKpkMb, &module->dxMemR_ZppMb, "Програмна класифікація видатків та кредитування місцевих бюджетів (ПКВКМБ) ", "7520170"},
        {SelectTPKlVKMB, &module->qrSelTPklvkmb, "Довідник типової/тимчасової програмної класифікації (МБ)", "0170"},
        {SelectKEKVn, &module->dxMemR_ZPK, "Довідник економічної класифікації (КЕКВ)", "2120"},
        {SelectKvkmb, &module->dxMemKvkMB, "Довідник відомчої класифікації МБ", "76"},
        {SelectUzl, &module->dxMemR_Uzl, "Довідник ГУЗЛВ", "27"},
    };
    for (const auto& k : cases) {
        k.cache->first();
        // Cancel after moving: Current comes back, the cache stays where the user went.
        ui.onModal([&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), QString::fromUtf8(k.caption));
            k.cache->setCurrentRow(1);
            return int(QDialog::Rejected);
        });
        PickResult r = k.picker("99");
        EXPECT_FALSE(r.Confirmed) << k.caption;
        EXPECT_EQ(r.Code, "99");
        EXPECT_EQ(k.cache->currentRow(), 1);
        // The next pick opens on that row whatever Current is; Enter in the grid confirms.
        ui.onModal([&](QDialog* d) {
            auto* w = static_cast<TBookFrame*>(d);
            EXPECT_EQ(w->cxGrid1->view()->currentIndex().row(), 1) << k.caption;
            Q_EMIT w->cxGrid1->picked(1);
            return d->result();
        });
        r = k.picker("1");
        EXPECT_TRUE(r.Confirmed);
        EXPECT_EQ(r.Code, QString::fromUtf8(k.second));
    }
    // An empty book confirmed: an empty code.
    module->dxMemR_ZPF.clear();
    ui.onModal([](QDialog* d) {
        static_cast<TBookFrame*>(d)->BitBtn2->click();
        return d->result();
    });
    const PickResult r = SelectKfk("5");
    EXPECT_TRUE(r.Confirmed);
    EXPECT_EQ(r.Code, "");
}

TEST_F(RefBookTest, ClassificationWindowsAreReadOnlyAndCtrlEnterEdits) {
    fill("Klstt", {{2110, "Оплата", "", ""}});
    load(module->dxMemR_ZPK, dmsql::qrSelKEKV);
    TfrmKEKVn w;
    EXPECT_FALSE(w.cxGrid1->editCell(0, 1));
    EXPECT_TRUE(w.acEdit->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Return)));
    EXPECT_FALSE(w.cxGrid1->columns()[1].filterable);
    EXPECT_TRUE(w.cxGrid1->columns()[0].filterable);
    int opened = 0;
    ui.onModal("frmItemsAddkekv", [&](QDialog* d) {
        ++opened;
        EXPECT_EQ(static_cast<TfrmItemsAddkekv*>(d)->code->text(), "2110");
        return int(QDialog::Rejected);
    });
    w.acEdit->trigger();
    w.acDelete->trigger();  // the hidden entry of this book runs Edit too
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(settings().FormMode, 0);
    Q_EMIT w.cxGrid1->picked(0);  // plain Enter confirms
    EXPECT_EQ(w.result(), QDialog::Accepted);

    TfrmTPKlVKMB typical;
    EXPECT_FALSE(typical.ToolBar1->isEnabled());
    EXPECT_TRUE(typical.PopupMenu1->actions().isEmpty());
}

// The books keep their codes as numbers; their windows show them at the book's width: the local
// programme 0611021 (kept as 611021), the function 070101 (kept as 70101).
TEST_F(RefBookTest, ClassificationWindowsShowCodesAtTheirBooksWidth) {
    fill("Klvid", {{70101, "Дошкільна", "", ""}});
    fill("Pklvid", {{611021, 70101, "Школи", "", ""}});
    fill("PklvidMb", {{611021, "Школи міста", "", ""}});
    load(module->dxMemR_ZPF, dmsql::qrSelKFK);
    load(module->dxMemR_ZPP, "SELECT Kpk, Kfk, Namek, Namep, Prim FROM Pklvid");
    load(module->dxMemR_ZppMb, dmsql::qrSelKpkMb);
    TfrmKpkMb local;
    EXPECT_EQ(local.cxGrid1->cellText(0, local.cxGrid1->columnOf("Kpk")), "0611021");
    TfrmKPK state;
    EXPECT_EQ(state.cxGrid1->cellText(0, state.cxGrid1->columnOf("Kpk")), "0611021");
    EXPECT_EQ(state.cxGrid1->cellText(0, state.cxGrid1->columnOf("Kfk")), "070101");
    TfrmKfk functions;
    EXPECT_EQ(functions.cxGrid1->cellText(0, functions.cxGrid1->columnOf("Kfk")), "070101");
}

TEST_F(RefBookTest, KpolGivesTheUnitOnlyOnOk) {
    MemTable units;
    units.setFields({{"Kpol", MemField::Integer}, {"Npopr", MemField::Text}, {"Kvk", MemField::Integer},
                     {"Uzl", MemField::Integer}, {"Vzl", MemField::Integer}});
    ui.onModal([](QDialog* d) {
        static_cast<TBookFrame*>(d)->BitBtn2->click();
        return d->result();
    });
    EXPECT_EQ(SelectKpol(units), 0);  // empty and confirmed
    units.appendRow({12, "Школа", 75, 26, 1});
    units.appendRow({QVariant(), "Без коду", 75, 26, 1});
    units.first();
    ui.onModal([](QDialog* d) {
        auto* w = static_cast<TfrmKpol*>(d);
        EXPECT_EQ(w->windowTitle(), "Вибір розпорядника коштів ");
        Q_EMIT w->cxGrid1->picked(0);  // Enter only moves on
        EXPECT_NE(w->result(), QDialog::Accepted);
        return d->result();
    });
    EXPECT_EQ(SelectKpol(units), 0);
    ui.onModal([](QDialog* d) {
        static_cast<TBookFrame*>(d)->BitBtn2->click();
        return d->result();
    });
    EXPECT_EQ(SelectKpol(units), 12);
    units.next();
    ui.onModal([](QDialog* d) {
        static_cast<TBookFrame*>(d)->BitBtn2->click();
        return d->result();
    });
    EXPECT_EQ(SelectKpol(units), 0);  // a confirmed row without Kpol
}

// --- the add/edit dialogs ---------------------------------------------------------------------

class ItemsAddTest : public RefBookTest {
protected:
    QStringList klvid() { return rows("SELECT Kfk, Namek, Namep, Prim FROM Klvid"); }
    // The add dialog of a local budget's programme, with one typical programme (0160) in its book.
    std::unique_ptr<TfrmItemsAddKpkMb> addingLocalProgramme() {
        fill("TPklvkmb", {{"0160", 111, "Типова", "Повна типова", ""}});
        fill("Budget", {{"0910100000", "Обласний", 75, 0, 0, "", "ПКВМБ"}});
        load(module->qrSelTPklvkmb, dmsql::qrSelTPklvkmb);
        load(module->dxMemR_ZPBudg, dmsql::qrSelBudg);
        load(module->dxMemR_ZppMb, dmsql::qrSelKpkMb);
        settings().FormMode = 1;
        return std::make_unique<TfrmItemsAddKpkMb>(module->dxMemR_ZppMb);
    }
};

TEST_F(ItemsAddTest, CodeLengthOnLeaving) {
    const struct {
        int member;  // 0 KFK, 1 KPK, 2 KEKV
        const char* code;
        const char* message;
    } cases[] = {
        {0, "1234", "Не повністю заданий код функції!"}, {0, "12345", ""},
        {1, "75001", "Не повністю заданий код програми!"}, {1, "750010", ""},
        {2, "211", "Не повністю заданий код КЕКВ!"}, {2, "2110", ""},
    };
    for (const auto& k : cases) {
        std::unique_ptr<TItemsAddBase> d;
        if (k.member == 0)
            d = std::make_unique<TfrmItemsAddKfk>(module->dxMemR_ZPF);
        else if (k.member == 1)
            d = std::make_unique<TfrmItemsAddKpk>(module->dxMemR_ZPP);
        else
            d = std::make_unique<TfrmItemsAddkekv>(module->dxMemR_ZPK);
        d->code->setText(k.code);
        EXPECT_EQ(d->codeExit(), QString::fromUtf8(k.message)) << k.code;
    }
    TfrmItemsAddkekv kekv(module->dxMemR_ZPK);
    EXPECT_EQ(kekv.code->maxLength(), 4);
    EXPECT_EQ(kekv.Namek->maxLength(), 50);
    EXPECT_EQ(kekv.Namep->maxLength(), 125);
    EXPECT_EQ(kekv.Prim->maxLength(), 30);
}

TEST_F(ItemsAddTest, ChecksRunInOrder) {
    settings().FormMode = 1;
    TfrmItemsAddKfk kfk(module->dxMemR_ZPF);
    kfk.BitBtn2Click();
    kfk.code->setText("12345");
    kfk.Namek->setText("   ");
    kfk.BitBtn2Click();
    TfrmItemsAddKpk kpk(module->dxMemR_ZPP);
    kpk.BitBtn2Click();
    kpk.code->setText("750001");
    kpk.BitBtn2Click();
    EXPECT_EQ(ui.texts(), (QStringList{"Не вказано код функції !", "Не задано коротку назву функції !",
                                       "Не вказано код програми !", "Не вказано код функції !"}));
    EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::Error);
}

TEST_F(ItemsAddTest, AddAndEditKeepTableAndCacheEqual) {
    fill("Klvid", {{11111, "Перша", "", ""}, {33333, "Поза кешем", "", ""}});
    load(module->dxMemR_ZPF, dmsql::qrSelKFK);
    MemTable& cache = module->dxMemR_ZPF;
    cache.last();
    cache.removeCurrent();  // the table holds a code the cache does not
    cache.first();

    settings().FormMode = 1;
    TfrmItemsAddKfk add(cache);
    add.code->setText("22222");
    add.Namek->setText("Із І");
    add.Namep->setText("Повна");
    add.BitBtn2Click();
    EXPECT_EQ(add.result(), 0);  // stays open
    EXPECT_EQ(klvid(), (QStringList{"11111|Перша||", "33333|Поза кешем||", "22222|Iз I|Повна|"}));
    EXPECT_EQ(cache.rowCount(), 2);
    EXPECT_EQ(cache.text("Namek"), "Із І");
    add.BitBtn2Click();  // the same code again
    add.code->setText("33333");
    add.BitBtn2Click();  // only in the table
    EXPECT_EQ(ui.texts().mid(1), (QStringList{"Функцію раніше вже внесено в довідник !",
                                              "Функцію раніше вже внесено в довідник !"}));
    EXPECT_EQ(ui.texts()[0], "Функцію внесено в довідник!");
    EXPECT_EQ(cache.rowCount(), 2);

    // Edit: no duplicate test without a change of code; a change to a used code is refused.
    ui.clearShown();
    settings().FormMode = 0;
    cache.first();
    TfrmItemsAddKfk edit(cache);
    edit.fillFromCache();
    edit.Namek->setText("Перша змінена");
    edit.BitBtn2Click();
    edit.code->setText("22222");
    edit.BitBtn2Click();
    edit.code->setText("44444");
    edit.BitBtn2Click();
    EXPECT_EQ(ui.texts(), (QStringList{"Зміни в дані про функцію внесено!", "Функцію раніше вже внесено в довідник !",
                                       "Зміни в дані про функцію внесено!"}));
    EXPECT_EQ(klvid(), (QStringList{"44444|Перша зм" "i" "нена||", "33333|Поза кешем||", "22222|Iз I|Повна|"}));
    EXPECT_EQ(cache.value(0, "Kfk").toLongLong(), 44444);

    // A failing statement: shown, nothing changes in the cache.
    QFile::remove(ndiPath("Klvid.dbf"));
    ui.clearShown();
    settings().FormMode = 1;
    add.code->setText("55555");
    add.BitBtn2Click();
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
    EXPECT_EQ(cache.rowCount(), 2);
    EXPECT_EQ(add.code->text(), "55555");
}

// A user changes a function in its book while the book ends in a record a crash left cut short:
// the change is stored and the user told of the damage in a box. While that box is open, another
// copy of the program adds a function to the same book: it does not wait for the box to be closed.
TEST_F(ItemsAddTest, AnotherCopyAddsToTheBookWhileTheBoxOfAChangeIsOpen) {
    fill("Klvid", {{11111, "Перша", "", ""}, {33333, "Друга", "", ""}});
    load(module->dxMemR_ZPF, dmsql::qrSelKFK);
    {
        QFile book(ndiPath("Klvid.dbf"));
        ASSERT_TRUE(book.open(QIODevice::ReadWrite));
        ASSERT_TRUE(book.resize(book.size() - 1));  // the end byte
        ASSERT_TRUE(book.seek(book.size()));
        ASSERT_EQ(book.write(" 4444"), 5);  // and a record never written whole
    }
    MemTable& cache = module->dxMemR_ZPF;
    settings().FormMode = 1;
    TfrmItemsAddKfk add(cache);
    add.code->setText("22222");
    add.Namek->setText("Нова");
    settings().FormMode = 0;
    cache.first();
    TfrmItemsAddKfk edit(cache);
    edit.fillFromCache();
    edit.Namek->setText("Перша змінена");

    const boxopen::Outcome o = boxopen::whileTheBoxIsOpen(
        [&] {
            settings().FormMode = 0;
            edit.BitBtn2Click();
            if (ui.texts() != QStringList{"Зміни в дані про функцію внесено!"})
                throw std::runtime_error("the change was not stored");
        },
        [&] {
            settings().FormMode = 1;
            add.BitBtn2Click();
            if (ui.texts() != QStringList{"Функцію внесено в довідник!"})
                throw std::runtime_error("the function was not added");
        });
    ASSERT_TRUE(o.boxShown) << "the damage was not told";
    EXPECT_TRUE(o.secondDoneMeanwhile) << "the other copy waited for the box";
    EXPECT_TRUE(o.firstEndedWell);
    EXPECT_TRUE(o.secondEndedWell);
    EXPECT_EQ(klvid(), (QStringList{"11111|Перша зм" "i" "нена||", "33333|Друга||", "22222|Нова||"}));
}

TEST_F(ItemsAddTest, LocalProgrammeComposesItsCode) {
    auto added = addingLocalProgramme();
    TfrmItemsAddKpkMb& d = *added;
    d.showBudgetKvk();
    d.BitBtn2Click();
    d.cxVv->setEditText("1");
    d.BitBtn2Click();
    d.cxTKpk->setText(" 0999");
    EXPECT_EQ(d.cxTKpkExit(), "Введений невірний код типової програмної класифікації! Повторіть ввод.");
    d.cxTKpk->setText("");
    EXPECT_EQ(d.cxTKpkExit(), "Відсутній код типової програмної класифікації!");
    d.cxTKpk->setText("0160 ");
    EXPECT_EQ(d.cxTKpkExit(), "");
    EXPECT_EQ(d.cxkpk->text(), "7510160");
    EXPECT_EQ(d.Namek->text(), "Типова");
    d.Namep->clear();
    d.BitBtn2Click();
    d.Namep->setText("Повна");
    d.BitBtn2Click();
    EXPECT_EQ(ui.texts(), (QStringList{"Не вказано код відповідального виконавця в системі гол. розп. !",
                                       "Не вказано код типової програмної класифікації !",
                                       "Не задано повну назву програми !", "Програму внесено в довідник!"}));
    EXPECT_EQ(rows("SELECT Kpk, Namek FROM PklvidMb"), QStringList{"7510160|Типова"});
    EXPECT_EQ(module->dxMemR_ZppMb.value(0, "Kpk").toLongLong(), 7510160);
}

// A programme's names pasted with characters no table holds as text are stored in the book with a
// blank for each of them (one that shows nothing dropped).
TEST_F(ItemsAddTest, PastedCharactersNoTableHoldsReachTheBookAsBlanks) {
    auto added = addingLocalProgramme();
    TfrmItemsAddKpkMb& d = *added;
    d.showBudgetKvk();
    d.cxVv->setEditText("1");
    d.cxTKpk->setText("0160");
    EXPECT_EQ(d.cxTKpkExit(), "");
    const auto paste = [](QLineEdit* field, const QString& text) {
        field->selectAll();
        QGuiApplication::clipboard()->setText(text);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(field, &key);
    };
    paste(d.Namek, QStringLiteral("Школи\x7F" "села\u2028А"));
    paste(d.Namep, QStringLiteral("Школи\u200Bсела\U0001F600" "\u0085Б"));
    d.BitBtn2Click();
    EXPECT_EQ(ui.texts(), QStringList{"Програму внесено в довідник!"});
    // A zero-width space shows nothing and is dropped; the rest are blanks.
    EXPECT_EQ(rows("SELECT Namek, Namep FROM PklvidMb"), QStringList{"Школи села А|Школисела  Б"});
}

// The book keeps 0611010 as the number 611010: the edit dialog takes it apart at seven digits, and
// storing it again keeps the code the estimates know.
TEST_F(ItemsAddTest, LocalProgrammeEditTakesTheCodeApartAtSevenDigits) {
    fill("TPklvkmb", {{"0010", 111, "Не та", "Не та", ""}, {"1010", 910, "Освіта", "Повна освіта", ""}});
    fill("Budget", {{"0910100000", "Обласний", 6, 0, 0, "", "ПКВМБ"}});
    fill("PklvidMb", {{611010, "Освіта", "Повна освіта", ""}});
    load(module->qrSelTPklvkmb, dmsql::qrSelTPklvkmb);
    load(module->dxMemR_ZPBudg, dmsql::qrSelBudg);
    load(module->dxMemR_ZppMb, dmsql::qrSelKpkMb);
    TfrmKpkMb book;
    int opened = 0;
    ui.onModal("frmItemsAddKpkMb", [&](QDialog* dialog) {
        ++opened;
        auto* d = static_cast<TfrmItemsAddKpkMb*>(dialog);
        EXPECT_EQ(d->cxkvk->text(), "06");
        EXPECT_EQ(d->cxVv->currentText(), "1");
        EXPECT_EQ(d->cxTKpk->text(), "1010");
        EXPECT_EQ(d->cxkpk->text(), "0611010");
        // The user types the typical code again and leaves it, and the executor too.
        d->cxTKpk->setText("1010");
        EXPECT_EQ(d->cxTKpkExit(), "");
        d->cxVvExit();
        EXPECT_EQ(d->cxkpk->text(), "0611010");
        d->Prim->setText("Оновлено");
        d->BitBtn2Click();
        return int(QDialog::Rejected);
    });
    book.acEdit->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(ui.texts(), QStringList{"Зміни в дані про програму внесено!"});
    EXPECT_EQ(rows("SELECT Kpk, Prim FROM PklvidMb"), QStringList{"611010|Оновлено"});

    // Adding under a budget whose KVK is kept as 6.
    ui.clearShown();
    settings().FormMode = 1;
    TfrmItemsAddKpkMb add(module->dxMemR_ZppMb);
    add.showBudgetKvk();
    EXPECT_EQ(add.cxkvk->text(), "06");
    add.cxVv->setEditText("2");
    add.cxTKpk->setText("1010");
    EXPECT_EQ(add.cxTKpkExit(), "");
    EXPECT_EQ(add.cxkpk->text(), "0621010");
}

// "OK" pressed from the typical code: the code's check composes the programme code and puts the
// typical programme's names over what was typed. Nothing is stored until the user has seen them;
// the next "OK" stores them.
TEST_F(ItemsAddTest, OkFromTheTypicalCodeStoresTheNamesItFillsInOnlyOnceShown) {
    auto added = addingLocalProgramme();
    TfrmItemsAddKpkMb& d = *added;
    d.showBudgetKvk();
    d.cxVv->setEditText("1");
    d.Namek->setText("Своя назва");
    d.Namep->setText("Своя повна назва");
    d.cxTKpk->setText("0160");
    d.cxTKpk->setFocus();
    d.BitBtn2Click();
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join('/').toStdString();
    EXPECT_TRUE(rows("SELECT Kpk FROM PklvidMb").isEmpty());
    EXPECT_EQ(d.Namek->text(), "Типова");
    EXPECT_EQ(d.cxkpk->text(), "7510160");
    // The dialog says in its line above the buttons what was filled in and what stores it.
    EXPECT_EQ(saveNoticeText(&d),
              "Не збережено: перевірка поля «Код типової програмної класиф.» заповнила "
              "«Код програмної класиф. (7-значний)» — «7510160», «Коротка назва бюджетної програми» — «Типова», "
              "«Повна назва бюджетної програми» — «Повна типова». Перевірте і натисніть «OK» ще раз, щоб зберегти.");
    d.BitBtn2Click();
    EXPECT_TRUE(saveNoticeText(&d).isEmpty());
    EXPECT_EQ(ui.texts(), QStringList{"Програму внесено в довідник!"});
    EXPECT_EQ(rows("SELECT Kpk, Namek, Namep FROM PklvidMb"), QStringList{"7510160|Типова|Повна типова"});
}

}  // namespace
