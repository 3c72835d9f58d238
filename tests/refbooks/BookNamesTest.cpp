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
#include "refbooks/clBudg.h"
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
#include "schema/Schema.h"
#include "platform/dbf/DbfFile.h"
#include "support/GridTyping.h"
#include "support/KeyPress.h"
#include "support/MouseClick.h"
#include "support/TableFiles.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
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
        {"budgets, the spending unit's name in a cell of the grid", &module->dxMemR_ZPBudg, "NaVk",
         "SELECT NaVk FROM Budget WHERE Code = '0910100000'", true,
         [this] {
             TfrmBudg w;
             ASSERT_TRUE(gridtyping::typeIntoCell(*w.cxGrid1, 0, "NaVk", kTyped));
         },
         [] { return std::make_unique<TfrmBudg>(); }, cellEditor("NaVk")},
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
    EXPECT_EQ(value("SELECT Na FROM Klstt WHERE Kekv = 2111"), treasury("Заробітна плата України"));
    EXPECT_EQ(FixUkrLetters(zpk.text("Na")), "Заробітна плата України");
}

// The bytes of the column `field` of the record `record` of the table file at `path`, as they lie
// in the file.
QByteArray fieldBytes(const QString& path, int record, const char* field) {
    const QByteArray file = tablefile::bytesOf(path);
    if (file.size() < 32)
        return {};
    const auto word = [&](int at) { return int(quint8(file[at])) | int(quint8(file[at + 1])) << 8; };
    const int headerLength = word(8);
    const int recordLength = word(10);
    int offset = 1;  // the deletion mark
    for (int at = 32; at + 32 <= headerLength && file[at] != '\r'; at += 32) {
        const QByteArray name = file.mid(at, 11).split('\0').first();
        const int length = quint8(file[at + 16]);
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return file.mid(headerLength + record * recordLength + offset, length);
        offset += length;
    }
    return {};
}

// An older row's names hold bytes that no typing gives back: the treasury's "·" and "ў", a "ї" on
// its own byte (read as "є"), a Cyrillic and a Latin "і". Each dialog and grid of the books, with one
// of the row's fields changed: the table keeps the bytes of every other field exactly.
TEST_F(BookNamesTest, ChangingOneFieldOfARowKeepsTheBytesOfTheOthers) {
    const QString odd = QStringLiteral("Об") + text::cp1251Char(0xBF) + QStringLiteral("кт ") + text::cp1251Char(0xB3) +
                        QStringLiteral(" i Укра") + text::cp1251Char(0xB7) + QStringLiteral("на ") + text::cp1251Char(0xA2);
    const QString changed = QStringLiteral("Нова назва Їжакова");
    struct Case {
        const char* book;
        const char* table;
        std::function<void()> fillRow;
        QStringList fields;  // the table's text columns
        std::function<void(const QString& field)> change;
    };
    // The edit dialog on the cache's only row, the field's text replaced, then "OK".
    const auto inDialog = [&](MemTable& cache, auto make) {
        return [&cache, make, changed](const QString& field) {
            cache.setCurrentRow(0);
            auto d = make(cache);
            settings().FormMode = 0;
            d->fillFromCache();
            // The full name's field is "Namep" in every dialog, whatever the table calls it.
            QLineEdit* edit = d->template findChild<QLineEdit*>(field == u"Na" ? QStringLiteral("Namep") : field);
            ASSERT_NE(edit, nullptr) << field.toStdString();
            edit->setText(changed);
            d->BitBtn2Click();
        };
    };
    MemTable& zpf = module->dxMemR_ZPF;
    MemTable& zpp = module->dxMemR_ZPP;
    MemTable& zppMb = module->dxMemR_ZppMb;
    MemTable& zpk = module->dxMemR_ZPK;
    MemTable& kvk = module->dxMemKvkMB;
    const Case cases[] = {
        {"functions", "Klvid",
         [&] {
             fill("Klvid", {{12345, odd, odd, odd}});
             load(zpf, dmsql::qrSelKFK);
         },
         {"Namek", "Namep", "Prim"},
         inDialog(zpf, [](MemTable& c) { return std::make_unique<TfrmItemsAddKfk>(c); })},
        {"programmes", "Pklvid",
         [&] {
             fill("Pklvid", {{7500010, 11111, odd, odd, odd}});
             load(zpp, dmsql::qrSelKPK, {{"paKpk", "75%"}});
         },
         {"Namek", "Namep", "Prim"},
         inDialog(zpp, [](MemTable& c) { return std::make_unique<TfrmItemsAddKpk>(c); })},
        {"programmes of local budgets", "PklvidMb",
         [&] {
             fill("PklvidMb", {{7510160, odd, odd, odd}});
             load(zppMb, dmsql::qrSelKpkMb);
         },
         {"Namek", "Namep", "Prim"},
         inDialog(zppMb, [](MemTable& c) { return std::make_unique<TfrmItemsAddKpkMb>(c); })},
        {"economic codes", "Klstt",
         [&] {
             fill("Klstt", {{2110, odd, odd, odd}});
             load(zpk, dmsql::qrSelKEKV);
         },
         {"Namek", "Na", "Prim"},
         inDialog(zpk, [](MemTable& c) { return std::make_unique<TfrmItemsAddkekv>(c); })},
        {"departments of local budgets", "Kvk_mb",
         [&] {
             fill("Kvk_mb", {{75, odd, odd}});
             load(kvk, dmsql::qrSelKVK_MB);
         },
         {"Namek", "Namep"},
         inDialog(kvk, [](MemTable& c) { return std::make_unique<TfrmItemsAddKvkMb>(c); })},
        {"budgets, a cell of the grid", "Budget",
         [&] {
             fill("Budget", {{"0910100000", odd, 75, 1, 0, odd, "ПКВМБ"}});
             load(module->dxMemR_ZPBudg, dmsql::qrSelBudg);
         },
         {"Name", "NaVk"},
         [this, changed](const QString& field) {
             TfrmBudg w;
             ASSERT_TRUE(gridtyping::typeIntoCell(*w.cxGrid1, 0, field, changed));
         }},
    };
    for (const Case& c : cases) {
        const QString path = schema::tablePath(*schema::findTable(c.table), folder);
        for (const QString& edited : c.fields) {
            SCOPED_TRACE(std::string(c.book) + ", " + edited.toStdString());
            c.fillRow();
            QMap<QString, QByteArray> before;
            for (const QString& f : c.fields)
                before.insert(f, fieldBytes(path, 0, f.toLatin1().constData()));
            ASSERT_FALSE(before.first().trimmed().isEmpty());
            ui.clearShown();
            c.change(edited);
            for (const QString& f : c.fields) {
                const QByteArray after = fieldBytes(path, 0, f.toLatin1().constData());
                if (f == edited)
                    EXPECT_NE(after, before.value(f)) << "the changed field is stored";
                else
                    EXPECT_EQ(after, before.value(f)) << f.toStdString();
            }
        }
    }
}

}  // namespace

namespace {

// The functions book's edit dialog as its user drives it: a click into «Коротка назва», a new name
// typed, Tab through «Повна назва» and «Примітка», a click on OK. The full name and the note,
// passed through and left as they were, keep the bytes an older row holds (0xBF stays 0xBF).
TEST_F(BookNamesTest, ShortNameTypedAndTheOtherFieldsTabbedThroughKeepTheirBytes) {
    const QString odd = QStringLiteral("Об") + text::cp1251Char(0xBF) + QStringLiteral("кт ") + text::cp1251Char(0xB3) +
                        QStringLiteral(" i Укра") + text::cp1251Char(0xB7) + QStringLiteral("на ") + text::cp1251Char(0xA2);
    fill("Klvid", {{12345, odd, odd, odd}});
    MemTable& zpf = module->dxMemR_ZPF;
    load(zpf, dmsql::qrSelKFK);
    const QString path = schema::tablePath(*schema::findTable(QStringLiteral("Klvid")), folder);
    const QByteArray fullBefore = fieldBytes(path, 0, "Namep");
    const QByteArray noteBefore = fieldBytes(path, 0, "Prim");
    ASSERT_TRUE(fullBefore.contains('\xBF'));
    zpf.setCurrentRow(0);
    settings().FormMode = 0;
    TfrmItemsAddKfk d(zpf);
    d.fillFromCache();
    ASSERT_TRUE(showActive(&d));
    support::clickAsUser(d.Namek);
    ASSERT_EQ(QApplication::focusWidget(), d.Namek);
    d.Namek->selectAll();
    typeText(QStringLiteral("Відділ Їжакової"));
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), d.Namep);
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), d.Prim);
    pressKey(Qt::Key_Tab);
    support::clickAsUser(d.BitBtn2);
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Зміни в дані про функцію внесено!")});
    EXPECT_EQ(fieldBytes(path, 0, "Namep"), fullBefore);
    EXPECT_EQ(fieldBytes(path, 0, "Prim"), noteBefore);
}

// A row of the functions book edited in a Klvid.dbf its header disagrees with: what the save found
// of the table is told before "Зміни ... внесено!", once, as a payment order's save tells it; a book
// cut inside a record is not read at all, and its edit stores nothing and says why, once.
TEST_F(BookNamesTest, ARowEditTellsWhatItFoundOfTheTableBeforeItsSuccessOnce) {
    struct Found {
        const char* label;
        std::function<bool(const QString& path)> damage;
        const char* first;
        bool stored;
    };
    const Found cases[] = {
        {"cut inside its second record", [](const QString& p) { return tablefile::cutTable(p, 1, 9); },
         "заголовок каже 2 записи, у файлі 1 і ще 9 байтів поза цілими записами.", false},
        {"stray bytes after its last record",
         [](const QString& p) {
             QByteArray b = tablefile::bytesOf(p);
             b.chop(1);
             b.append("garbage");
             QFile f(p);
             return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(b) == b.size();
         },
         "заголовок каже 2 записи, у файлі 2 і ще 7 байтів поза цілими записами.", true},
    };
    dbf::setDamageTeller([](const QString& text) { ia::ui().warning(text); });
    const QString path = schema::tablePath(*schema::findTable(QStringLiteral("Klvid")), folder);
    MemTable& zpf = module->dxMemR_ZPF;
    for (const Found& c : cases) {
        SCOPED_TRACE(c.label);
        fill("Klvid", {{12345, "Перша", "Перша повна", ""}, {23456, "Друга", "Друга повна", ""}});
        load(zpf, dmsql::qrSelKFK);
        ASSERT_TRUE(c.damage(path));
        zpf.setCurrentRow(0);
        settings().FormMode = 0;
        TfrmItemsAddKfk d(zpf);
        d.fillFromCache();
        ASSERT_TRUE(showActive(&d));
        support::clickAsUser(d.Namek);
        d.Namek->selectAll();
        typeText(QStringLiteral("Нова"));
        ui.clearShown();
        support::clickAsUser(d.BitBtn2);
        const QStringList texts = ui.texts();
        ASSERT_EQ(texts.size(), c.stored ? 2 : 1) << texts.join(u'\n').toStdString();
        EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Таблицю %1 пошкоджено: ").arg(QDir::toNativeSeparators(path)) +
                                        QString::fromUtf8(c.first)))
            << texts[0].toStdString();
        EXPECT_FALSE(texts[0].contains(QStringLiteral("буде"))) << texts[0].toStdString();
        if (c.stored)
            EXPECT_EQ(texts[1], QStringLiteral("Зміни в дані про функцію внесено!"));
        else
            EXPECT_TRUE(texts[0].contains(QStringLiteral("таблицю не прочитано"))) << texts[0].toStdString();
        QFile::remove(path + QStringLiteral(".damaged"));
    }
    dbf::setDamageTeller(nullptr);
}

}  // namespace
