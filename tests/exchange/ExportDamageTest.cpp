// The documents' export and the files it reads: a template or a document table that does not read,
// or that lacks a column of its layout, is named as itself with what is wrong with it, never as
// the working file made of it nor as a fault of the program; nothing is written then and every
// mark stays.

#include "ExportFixture.h"

#include "platform/dbf/Template.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"
#include "support/LayoutDamages.h"
#include "support/TableFiles.h"

#include <QDir>
#include <QFile>

using namespace exptest;
using xexp::Page;

namespace {

struct PageFiles {
    Page page;
    const char* table;
    const char* templ;
    const char* working;
};
const PageFiles kPages[] = {{Page::Legal, "URZB.dbf", "Zurzb1.Dbf", "f000u.dbf"},
                            {Page::Financial, "FINZB.dbf", "Zfinzb.Dbf", "f000f.dbf"},
                            {Page::Orders, "QV.dbf", "Zplat.Dbf", "fplat.dbf"}};

// A damage written over a file, and a part of what its refusal says ("" for the file's name alone).
struct Damaging {
    std::string name;
    std::function<QString(const QString& path, const QString& table)> apply;
};

QVector<Damaging> damages(const QStringList& layouts) {
    QVector<Damaging> out;
    for (tablefile::Damage how : tablefile::kDamages)
        out.push_back({tablefile::damageName(how),
                       [how](const QString& path, const QString&) {
                           EXPECT_TRUE(tablefile::damageTable(path, how));
                           return QString();
                       }});
    for (const layoutdamage::Case& c : layoutdamage::cases())
        if (layouts.isEmpty() || layouts.contains(QString::fromLatin1(c.name)))
            out.push_back({c.name, c.write});
    return out;
}

class ExportDamageTest : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        for (const PageFiles& p : kPages)
            sound[p.templ] = bytesOf(folder + "/" + p.templ);
    }
    void freshTables() {
        fill("URZB.dbf", {commitment(1), commitment(2)});
        fill("FINZB.dbf", {commitment(3), commitment(4)});
        fill("QV.dbf", {order(1), order(2)});
        for (auto it = sound.cbegin(); it != sound.cend(); ++it) {
            QFile f(folder + "/" + it.key());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(it.value());
        }
        for (const PageFiles& p : kPages)
            QFile::remove(folder + "/" + p.working);
    }
    QString shownPath(const char* name) const { return QDir::toNativeSeparators(folder + "/" + name); }

    QMap<QString, QByteArray> sound;
};

// Every page with a template that does not read, or that lacks a column of its table or holds it
// of another type or width: the write names the template and what differs, makes no working
// file, offers nothing for saving, and gives every mark back.
TEST_F(ExportDamageTest, ATemplateThatDoesNotHoldItsTableIsNamedAndNothingIsMade) {
    for (const PageFiles& p : kPages) {
        for (const Damaging& damage : damages({})) {
            SCOPED_TRACE(std::string(p.templ) + ": " + damage.name);
            freshTables();
            const QString says = damage.apply(folder + "/" + p.templ, p.table);
            ui.clearShown();
            TfrmExpR_Docum& w = loaded();
            ASSERT_TRUE(ui.shown().isEmpty()) << ui.texts().join(" / ").toStdString();
            onPage(w, p.page);
            mark(w, {0, 1});

            w.acSaveFplatExecute();

            ASSERT_EQ(ui.shown().size(), 1);
            const QString text = ui.shown().front().text;
            EXPECT_TRUE(text.contains(shownPath(p.templ))) << text.toStdString();
            EXPECT_TRUE(text.contains(says)) << text.toStdString();
            EXPECT_FALSE(text.contains(p.working)) << text.toStdString();
            EXPECT_FALSE(text.contains("внутрішня помилка")) << text.toStdString();
            EXPECT_TRUE(ui.fileAsks().isEmpty());
            EXPECT_EQ(states(xexp::pageSet(p.page)), (QStringList{"4", "4"}));
            EXPECT_FALSE(files::exists(folder + "/" + p.working));
            EXPECT_TRUE(QDir(medium).isEmpty());
        }
    }
}

// Every page's table that does not read, or lacks a column the export reads: the load names the
// table, and a write afterwards asks for a load, never tells of a fault of the program.
TEST_F(ExportDamageTest, ATableThatDoesNotHoldItsColumnsIsNamedAtTheLoad) {
    for (const PageFiles& p : kPages) {
        for (const Damaging& damage :
             damages({"a column left out", "a column renamed", "a name of 11 bytes with no zero byte"})) {
            SCOPED_TRACE(std::string(p.table) + ": " + damage.name);
            freshTables();
            damage.apply(folder + "/" + p.table, p.table);
            ui.clearShown();
            TfrmExpR_Docum& w = loaded();

            ASSERT_EQ(ui.shown().size(), 1) << ui.texts().join(" / ").toStdString();
            const QString text = ui.shown().front().text;
            EXPECT_TRUE(text.startsWith(xexp::LoadFailed + "\r\n")) << text.toStdString();
            EXPECT_TRUE(text.contains(shownPath(p.table))) << text.toStdString();

            ui.clearShown();
            onPage(w, p.page);
            w.acEnableAllExecute();
            w.acSaveFplatExecute();
            for (const QString& shown : ui.texts())
                EXPECT_FALSE(shown.contains("внутрішня помилка")) << shown.toStdString();
            EXPECT_FALSE(files::exists(folder + "/" + p.working));
        }
    }
}

}  // namespace

namespace {

// QV.dbf whose header counts more orders than the file holds, the file closed by its end byte
// (as a writer killed between the count and the records leaves it, or a count edited by hand): the
// export says of the table what the archive, the compaction and the clearing say, that its header
// counts records the file lacks, and exports nothing of it as if it were the whole day.
TEST_F(ExportDamageTest, ATableCountingRecordsItLacksIsNamedWithWhatItLacks) {
    dbf::setDamageTeller([](const QString& text) { ia::ui().warning(text); });
    freshTables();
    fixture::setStoredCount(folder + "/QV.dbf", 5);
    // What the archive, the compaction and the clearing say of it.
    const QString finding = dbf::unreadableText(folder + "/QV.dbf");
    ASSERT_EQ(finding, "Таблицю " + shownPath("QV.dbf") + " пошкоджено: заголовок каже 5 записів, у файлі 2.");
    ui.clearShown();
    TfrmExpR_Docum& w = loaded();
    onPage(w, Page::Orders);
    w.acEnableAllExecute();
    ui.giveFileName("");
    w.acSaveFplatExecute();
    dbf::setDamageTeller({});

    const QStringList texts = ui.texts();
    const QString all = texts.join(" / ");
    EXPECT_EQ(texts.filter(finding).size(), 1) << all.toStdString();
    EXPECT_TRUE(all.contains("решти записів немає")) << all.toStdString();
    EXPECT_FALSE(all.contains("внутрішня помилка")) << all.toStdString();
    EXPECT_TRUE(QDir(medium).isEmpty());
}

}  // namespace
