// A name typed into a book whose names the windows read through the letter fix-ups is kept in the
// bytes they read back as typed, and the book's own window shows the names as they read them.

#include "RefFixture.h"

#include "data/Helpers.h"
#include "platform/memdata/MemTable.h"
#include "platform/text/Codec.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/Editors.h"
#include "refbooks/clAccKr.h"
#include "refbooks/clBNK.h"
#include "refbooks/clItemsAddBnk.h"
#include "refbooks/clItemsAddKfk.h"
#include "refbooks/clItemsAddKpk.h"
#include "refbooks/clItemsAddKpkMb.h"
#include "refbooks/clItemsAddKvkMb.h"
#include "refbooks/clItemsAddkekv.h"
#include "refbooks/clKEKVn.h"
#include "refbooks/clKPK.h"
#include "refbooks/clKfk.h"
#include "refbooks/clKpkMb.h"
#include "refbooks/clKvkmb.h"
#include "refbooks/clTPKlVKMB.h"
#include "refbooks/clUzl.h"
#include "support/GridTyping.h"

#include <QComboBox>
#include <QLineEdit>

#include <functional>
#include <memory>

namespace {

// ї, Ї, є and і, as in the names of most public bodies ("-ої").
const QString kTyped = QStringLiteral("Їдальня Київської області є");

// The treasury's own bytes: "·" for ї, "ў" for і.
QString treasury(const char* utf8) {
    QString s = QString::fromUtf8(utf8);
    s.replace(u'ї', text::cp1251Char(0xB7));
    s.replace(u'і', text::cp1251Char(0xA2));
    return s;
}

class BookNamesTest : public RefBookTest {
protected:
    void SetUp() override {
        RefBookTest::SetUp();
        settings().MFOA = "123456";
        settings().cxRiv = "1";
        settings().VidB = "ДБ";
        fill("Bnk", {{123456, "Банк", "1234"}});
        load(module->dxMemR_ZPB, dmsql::qrSelBNK);
        fill("AccDisKr", {{1, 0, 0, 123456, "37110000000001", "Старий", 1011010, 11, "12345678", 0}});
        load(module->dxMemAccKr, "SELECT Sk, Uzl, Vzl, Mfop, Account, Naz, Kpk, Kpol, Kokpo, Tag FROM AccDisKr");
        fill("Budget", {{"0910100000", "Обласний", 75, 0, 0, "", "ПКВМБ"}});
        load(module->dxMemR_ZPBudg, dmsql::qrSelBudg);
        fill("TPklvkmb", {{"0160", 111, "Типова", "Повна типова", ""}});
        load(module->qrSelTPklvkmb, dmsql::qrSelTPklvkmb);
        load(module->dxMemR_ZPF, dmsql::qrSelKFK);
        load(module->dxMemR_ZPP, dmsql::qrSelKPK, {{"paKpk", "75%"}});
        load(module->dxMemR_ZppMb, dmsql::qrSelKpkMb);
        load(module->dxMemR_ZPK, dmsql::qrSelKEKV);
        load(module->dxMemKvkMB, dmsql::qrSelKVK_MB);
    }

    // The first value of a statement on the book folder.
    QString value(const QString& sqlText) {
        const QStringList r = rows(sqlText);
        return r.isEmpty() ? QString() : r.first();
    }
    // What a grid shows in the cell of `field` on the cache's row `tableRow`.
    static QString shown(const TBookFrame& w, int tableRow, const QString& field) {
        return w.cxGrid1->cellText(w.cxGrid1->shownRowOf(tableRow), w.cxGrid1->columnOf(field));
    }
};

// Each book that the windows read through the fix-ups, typed into as its user types: the table, the
// cache (read as every window, print and file reads it), the book's grid in both modes, and the
// editor that opens on the name.
TEST_F(BookNamesTest, ANameTypedIntoABookReadsBackAsTyped) {
    struct Case {
        const char* book;
        MemTable* cache;
        const char* nameField;    // the cache's column
        const char* storedSql;    // the name as the table keeps it
        bool latin;               // the book's writer keeps "і" as the Latin "i"
        std::function<void()> type;
        std::function<std::unique_ptr<TBookFrame>()> window;
        // The editor on the name of the cache's current row: its text.
        std::function<QString(TBookFrame&)> editor;
    };
    const auto dialogEditor = [](auto make) {
        return [make](TBookFrame&) {
            auto d = make();
            settings().FormMode = 0;
            d->fillFromCache();
            return d->Namek->text() + u'|' + d->Namep->text();
        };
    };
    const auto cellEditor = [](const char* field) {
        return [field](TBookFrame& w) {
            const int row = w.cache().currentRow();
            EXPECT_TRUE(w.cxGrid1->cells().begin(row, w.cxGrid1->columnOf(field)));
            const QString text = w.cxGrid1->cells().originalText();
            w.cxGrid1->cells().cancel();
            return text;
        };
    };
    const auto dialog = [](TItemsAddBase& d, const QString& code) {
        settings().FormMode = 1;
        if (d.code)
            d.code->setText(code);
        d.Namek->setText(kTyped);
        d.Namep->setText(kTyped);
        d.BitBtn2Click();
    };
    MemTable& zpf = module->dxMemR_ZPF;
    MemTable& zpp = module->dxMemR_ZPP;
    MemTable& zppMb = module->dxMemR_ZppMb;
    MemTable& zpk = module->dxMemR_ZPK;
    MemTable& kvk = module->dxMemKvkMB;
    const Case cases[] = {
        {"banks, a cell of the grid", &module->dxMemR_ZPB, "Naz", "SELECT Naz FROM Bnk WHERE Mfo = 123456", false,
         [this] {
             TfrmBNK w;
             ASSERT_TRUE(gridtyping::typeIntoCell(*w.cxGrid1, 0, "Naz", kTyped));
         },
         [] { return std::make_unique<TfrmBNK>(); }, cellEditor("Naz")},
        {"banks, the add dialog", &module->dxMemR_ZPB, "Naz", "SELECT Naz FROM Bnk WHERE Mfo = 300002", true,
         [this] {
             TfrmItemsAddBnk d(module->dxMemR_ZPB);
             d.Mfo->setText("300002");
             d.Naz->setText(kTyped);
             d.BitBtn2Click();
         },
         [] { return std::make_unique<TfrmBNK>(); }, cellEditor("Naz")},
        {"distribution accounts, a cell of the grid", &module->dxMemAccKr, "Naz",
         "SELECT Naz FROM AccDisKr WHERE Kpol = 11", true,
         [this] {
             TfrmAccKr w;
             ASSERT_TRUE(gridtyping::typeIntoCell(*w.cxGrid1, 0, "Naz", kTyped));
         },
         [] { return std::make_unique<TfrmAccKr>(); }, cellEditor("Naz")},
        {"functions", &zpf, "Namek", "SELECT Namek || '|' || Namep FROM Klvid WHERE Kfk = 12345", true,
         [&] {
             TfrmItemsAddKfk d(zpf);
             dialog(d, "12345");
         },
         [] { return std::make_unique<TfrmKfk>(); }, dialogEditor([&zpf] { return std::make_unique<TfrmItemsAddKfk>(zpf); })},
        {"programmes", &zpp, "Namek", "SELECT Namek || '|' || Namep FROM Pklvid WHERE Kpk = 7500010", true,
         [&] {
             TfrmItemsAddKpk d(zpp);
             d.kfk->setText("11111");
             dialog(d, "7500010");
         },
         [] { return std::make_unique<TfrmKPK>(); }, dialogEditor([&zpp] { return std::make_unique<TfrmItemsAddKpk>(zpp); })},
        {"programmes of local budgets", &zppMb, "Namek",
         "SELECT Namek || '|' || Namep FROM PklvidMb WHERE Kpk = 7510160", true,
         [&] {
             TfrmItemsAddKpkMb d(zppMb);
             settings().FormMode = 1;
             d.showBudgetKvk();
             d.cxVv->setEditText("1");
             d.cxTKpk->setText("0160");
             ASSERT_EQ(d.cxTKpkExit(), "");
             d.Namek->setText(kTyped);
             d.Namep->setText(kTyped);
             d.BitBtn2Click();
         },
         [] { return std::make_unique<TfrmKpkMb>(); },
         dialogEditor([&zppMb] { return std::make_unique<TfrmItemsAddKpkMb>(zppMb); })},
        {"economic codes", &zpk, "Namek", "SELECT Namek || '|' || Na FROM Klstt WHERE Kekv = 2110", true,
         [&] {
             TfrmItemsAddkekv d(zpk);
             dialog(d, "2110");
         },
         [] { return std::make_unique<TfrmKEKVn>(); }, dialogEditor([&zpk] { return std::make_unique<TfrmItemsAddkekv>(zpk); })},
        {"departments of local budgets", &kvk, "Namek", "SELECT Namek || '|' || Namep FROM Kvk_mb WHERE Kvk = 75", true,
         [&] {
             TfrmItemsAddKvkMb d(kvk);
             dialog(d, "75");
         },
         [] { return std::make_unique<TfrmKvkmb>(); }, dialogEditor([&kvk] { return std::make_unique<TfrmItemsAddKvkMb>(kvk); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.book);
        ui.clearShown();
        c.type();
        // Stored, with the book's own word for it and nothing else.
        EXPECT_LE(ui.texts().size(), 1) << ui.texts().join(" / ").toStdString();
        // The table keeps the treasury's bytes for ї and Ї: the fix-ups read them back as typed.
        const QString kept = StoredUkrLetters(c.latin ? UkrIToLatin(kTyped) : kTyped);
        const QString stored = value(c.storedSql);
        EXPECT_TRUE(stored == kept || stored == kept + u'|' + kept) << stored.toStdString();
        EXPECT_EQ(FixUkrLetters(stored.section(u'|', 0, 0)), c.latin ? UkrIToLatin(kTyped) : kTyped);
        EXPECT_EQ(FixUkrLettersPrint(stored.section(u'|', 0, 0)).contains(u'ї'), true);
        // The cache holds what the table holds: every window reads it through the fix-ups.
        MemTable& cache = *c.cache;
        ASSERT_GE(cache.currentRow(), 0);
        EXPECT_EQ(FixUkrLetters(cache.text(c.nameField)), kTyped);
        // The book shows it as typed, for editing and for a pick alike, and so does its editor.
        const int row = cache.currentRow();
        for (bool pick : {false, true}) {
            auto w = c.window();
            if (pick)
                w->cxGrid1->setMode(DataGrid::Mode::Pick);
            EXPECT_EQ(shown(*w, row, c.nameField), kTyped) << pick;
        }
        cache.setCurrentRow(row);
        auto w = c.window();
        const QString editorText = c.editor(*w);
        EXPECT_TRUE(editorText == kTyped || editorText == kTyped + u'|' + kTyped) << editorText.toStdString();
    }
}

// The books the treasury hands over hold ї and і on their own bytes: their windows show the names as
// every other window does, and an edit there keeps the treasury's bytes.
TEST_F(BookNamesTest, TheTreasurysNamesShowAsTheWindowsReadThem) {
    fill("Klstt", {{2111, treasury("Оплата праці"), treasury("Заробітна плата України"), ""}});
    load(module->dxMemR_ZPK, dmsql::qrSelKEKV);
    fill("TPklvkmb", {{"0160", 111, treasury("Освіта України"), "", ""}});
    load(module->qrSelTPklvkmb, dmsql::qrSelTPklvkmb);
    fill("Uzl", {{26, 0, 1, "", "", "111", treasury("ГУ в Київській області")}});
    load(module->dxMemR_Uzl, dmsql::qrSelUzl);
    const struct {
        std::function<std::unique_ptr<TBookFrame>()> window;
        int row;
        const char* field;
        const char* shownName;
    } cases[] = {
        {[] { return std::make_unique<TfrmKEKVn>(); }, 0, "Namek", "Оплата праці"},
        {[] { return std::make_unique<TfrmTPKlVKMB>(); }, 0, "Namek", "Освіта України"},
        {[] { return std::make_unique<TfrmUzl>(); }, 0, "Namek", "ГУ в Київській області"},
    };
    for (const auto& c : cases) {
        auto w = c.window();
        EXPECT_EQ(shown(*w, c.row, c.field), QString::fromUtf8(c.shownName));
    }

    // The edit dialog opens on the names as shown; stored again, they keep the treasury's ї.
    MemTable& zpk = module->dxMemR_ZPK;
    zpk.setCurrentRow(0);
    TfrmItemsAddkekv d(zpk);
    settings().FormMode = 0;
    d.fillFromCache();
    EXPECT_EQ(d.Namek->text(), "Оплата праці");
    EXPECT_EQ(d.Namep->text(), "Заробітна плата України");
    d.BitBtn2Click();
    EXPECT_EQ(ui.texts().last(), "Зміни в дані про КЕКВ внесено!");
    EXPECT_EQ(value("SELECT Na FROM Klstt WHERE Kekv = 2111"),
              QString("Заробiтна плата Укра") + text::cp1251Char(0xB7) + "ни");
    EXPECT_EQ(FixUkrLetters(zpk.text("Na")), "Заробітна плата України");
}

}  // namespace
