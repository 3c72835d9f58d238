// Clearing and compaction write a table anew from its template: only from a template that reads
// whole and holds every column of the table, each of its type and width, and only over a table
// whose every column the template gives back. Each refusal names the file at fault, writes
// nothing, and leaves the backup as it was; a clearing that replaces a damaged table says what it
// did without a word that says otherwise.

#include "app/Maintenance.h"
#include "app/clClear.h"
#include "data/BookFixture.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "platform/dbf/DbfFile.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/ScriptedInteraction.h"
#include "platform/sql/Connection.h"
#include "schema/Schema.h"
#include "support/LayoutDamages.h"
#include "support/TableFiles.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A damage written over a file: the header damages of every table file, and the layout damages
// of the table's own columns. Returns a part of what a refusal says ("" for the file's name alone).
struct Damaging {
    std::string name;
    std::function<QString(const QString& path, const QString& table)> apply;
    bool writesAnew = false;  // writes an empty file of its own layout
};

QVector<Damaging> headerDamages() {
    QVector<Damaging> out;
    for (tablefile::Damage how : tablefile::kDamages)
        out.push_back({tablefile::damageName(how), [how](const QString& path, const QString&) {
                           EXPECT_TRUE(tablefile::damageTable(path, how));
                           return QString();
                       },
                       false});
    return out;
}

QVector<Damaging> layoutDamages(const QStringList& only = {}) {
    QVector<Damaging> out;
    for (const layoutdamage::Case& c : layoutdamage::cases())
        if (only.isEmpty() || only.contains(QString::fromLatin1(c.name)))
            out.push_back({c.name, c.write, true});
    return out;
}

// A command that writes QV.dbf anew from Zplat.Dbf.
struct Command {
    const char* name;
    std::function<void(const QString& folder, sql::Connection& data)> run;
    const char* success;  // a part of what it says when it has done its work
};

const Command kCommands[] = {
    {"clearing",
     [](const QString& folder, sql::Connection&) {
         TfrmClear window(folder);
         window.cxCheckBox3->setChecked(true);
         window.btOKClick();
     },
     "очищено від записів"},
    {"compaction", [](const QString&, sql::Connection& data) { CompressDocuments(data); }, "стиснуто успішно"},
};

class TemplateLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetSettings();
        setToday(QDate(2024, 5, 15));
        folder = dir.filePath("base");
        fixture::makeDataFolder(folder);
        setProgramFolder(folder);
        data = std::make_unique<sql::Connection>(folder);
        sound = tablefile::bytesOf(path("Zplat.Dbf"));
    }
    void TearDown() override { resetSettings(); }

    QString path(const QString& name) const { return folder + "/" + name; }
    QString shown(const QString& name) const { return QDir::toNativeSeparators(path(name)); }

    // QV.dbf with three orders (the second deleted) and an older backup; the template as made.
    void freshTables() {
        for (const QString& name : {QStringLiteral("QV.dbf"), QStringLiteral("Qv.Bak")}) {
            QFile::remove(path(name));
            schema::createTable(*schema::findTable("QV.dbf"), path(name));
        }
        {
            dbf::DbfFile qv(path("QV.dbf"), dbf::DbfFile::ReadWrite);
            for (int i = 1; i <= 3; ++i)
                qv.append({QVariant(), QStringLiteral("%1").arg(i)});
            qv.setDeleted(1, true);
        }
        dbf::DbfFile(path("Qv.Bak"), dbf::DbfFile::ReadWrite).append({QVariant(), QStringLiteral("old")});
        QFile f(path("Zplat.Dbf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(sound);
        for (const QString& left : QDir(folder).entryList({"QV.dbf.damaged*", "QvTmp*"}, QDir::Files))
            QFile::remove(path(left));
    }

    // The boxes of a run, one text each.
    static QStringList texts(const ia::ScriptedInteraction& run) {
        QStringList out;
        for (const auto& s : run.shown())
            out << s.text;
        return out;
    }

    QTemporaryDir dir;
    QString folder;
    QByteArray sound;
    std::unique_ptr<sql::Connection> data;
};

// A template that does not read, or that lacks a column of QV.dbf or holds it of another type or
// width: neither command writes anything, and the one box names the template and what differs,
// never the work table, never as a success.
TEST_F(TemplateLayoutTest, ATemplateWithoutTheTablesColumnsIsNamedAndNothingIsWritten) {
    QVector<Damaging> damages = headerDamages();
    damages += layoutDamages();
    for (const Command& command : kCommands) {
        for (const Damaging& damage : damages) {
            SCOPED_TRACE(std::string(command.name) + ": " + damage.name);
            freshTables();
            const QByteArray table = tablefile::bytesOf(path("QV.dbf"));
            const QByteArray backup = tablefile::bytesOf(path("Qv.Bak"));
            const QString says = damage.apply(path("Zplat.Dbf"), "QV.dbf");
            ia::ScriptedInteraction run;
            run.answer(true);

            command.run(folder, *data);

            EXPECT_EQ(tablefile::bytesOf(path("QV.dbf")), table);
            EXPECT_EQ(tablefile::bytesOf(path("Qv.Bak")), backup);
            EXPECT_EQ(QDir(folder).entryList({"QV.dbf.damaged*", "QvTmp*"}, QDir::Files), QStringList());
            const QStringList boxes = texts(run);
            const QStringList naming = boxes.filter(shown("Zplat.Dbf"));
            ASSERT_EQ(naming.size(), 1) << boxes.join(" / ").toStdString();
            EXPECT_TRUE(naming[0].contains(says)) << naming[0].toStdString();
            for (const QString& box : boxes) {
                EXPECT_FALSE(box.contains(command.success)) << box.toStdString();
                EXPECT_FALSE(box.contains("QvTmp", Qt::CaseInsensitive)) << box.toStdString();
                EXPECT_FALSE(box.contains("внутрішня помилка")) << box.toStdString();
            }
        }
    }
}

// The template's refusal says which table it was to make and that nothing was made of it.
TEST_F(TemplateLayoutTest, TheTemplatesRefusalTellsTheTableTheColumnAndWhatDiffers) {
    freshTables();
    layoutdamage::writeChanged(path("Zplat.Dbf"), "QV.dbf", [](QVector<dbf::Field>& f) {
        f.removeIf([](const dbf::Field& x) { return x.name == u"ND"; });
    });
    ia::ScriptedInteraction run;
    run.answer(true);
    TfrmClear window(folder);
    window.cxCheckBox3->setChecked(true);
    window.btOKClick();
    const dbf::Field nd = *std::find_if(schema::findTable("QV.dbf")->fields.cbegin(),
                                        schema::findTable("QV.dbf")->fields.cend(),
                                        [](const dbf::Field& x) { return x.name == u"ND"; });
    EXPECT_EQ(texts(run).value(1), "Шаблон " + shown("Zplat.Dbf") +
                                       " не відповідає таблиці QV.dbf, тож із нього нічого не створено і нічого не "
                                       "змінено:\r\nнемає поля ND (C " +
                                       QString::number(nd.length) + ").");
}

// A table whose columns are not those of its layout: a compaction refuses it naming the table,
// whose header reads or not, never the sound template; the table stays as it was.
TEST_F(TemplateLayoutTest, ACompactionNamesTheTableWhoseColumnsItCannotKeep) {
    QVector<Damaging> damages = headerDamages();
    damages += layoutDamages({"a column renamed", "a name of 11 bytes with no zero byte", "two columns of one name"});
    for (const Damaging& damage : damages) {
        SCOPED_TRACE(damage.name);
        freshTables();
        damage.apply(path("QV.dbf"), "QV.dbf");
        if (damage.writesAnew) {
            // Records go into a table whose header the table layer reads; one it refuses (a name
            // with no zero byte) stays without them, and is refused all the same.
            try {
                dbf::DbfFile qv(path("QV.dbf"), dbf::DbfFile::ReadWrite);
                for (int i = 1; i <= 3; ++i)
                    qv.append({QVariant(), QStringLiteral("%1").arg(i)});
            } catch (const dbf::DbfError&) {
            }
        }
        const QByteArray table = tablefile::bytesOf(path("QV.dbf"));
        const QByteArray backup = tablefile::bytesOf(path("Qv.Bak"));
        ia::ScriptedInteraction run;

        CompressDocuments(*data);

        EXPECT_EQ(tablefile::bytesOf(path("QV.dbf")), table);
        EXPECT_EQ(tablefile::bytesOf(path("Qv.Bak")), backup);
        const QStringList boxes = texts(run);
        ASSERT_EQ(boxes.size(), 1) << boxes.join(" / ").toStdString();
        EXPECT_TRUE(boxes[0].contains(shown("QV.dbf"))) << boxes[0].toStdString();
        EXPECT_FALSE(boxes[0].startsWith("У шаблоні")) << boxes[0].toStdString();
        EXPECT_FALSE(boxes[0].startsWith("Шаблон")) << boxes[0].toStdString();
        EXPECT_TRUE(QDir(folder).entryList({"QvTmp*"}, QDir::Files).isEmpty());
    }
}

// A table whose header does not read is cleared from its template (that is the way back), and the
// one box says so without a word that the program leaves such a table alone: the damaged file
// kept as found, the backup as it was, the table emptied from the template named.
TEST_F(TemplateLayoutTest, ClearingADamagedTableTellsWhatWasDone) {
    for (tablefile::Damage how : tablefile::kDamages) {
        SCOPED_TRACE(tablefile::damageName(how));
        freshTables();
        ASSERT_TRUE(tablefile::damageTable(path("QV.dbf"), how));
        const QByteArray damaged = tablefile::bytesOf(path("QV.dbf"));
        const QByteArray backup = tablefile::bytesOf(path("Qv.Bak"));
        ia::ScriptedInteraction run;
        run.answer(true);
        TfrmClear window(folder);
        window.cxCheckBox3->setChecked(true);

        window.btOKClick();

        EXPECT_EQ(tablefile::bytesOf(path("QV.dbf")), sound);
        EXPECT_EQ(tablefile::bytesOf(path("Qv.Bak")), backup);
        EXPECT_EQ(tablefile::bytesOf(path("QV.dbf.damaged")), damaged);
        ASSERT_EQ(run.shown().size(), 2);
        const QString text = run.shown()[1].text;
        EXPECT_TRUE(text.startsWith("Бази документів \r\nQV.dbf \r\nочищено від записів!\r\n")) << text.toStdString();
        EXPECT_FALSE(text.contains("не змінює")) << text.toStdString();
        EXPECT_FALSE(text.contains("Програма не читає")) << text.toStdString();
        EXPECT_TRUE(text.contains(shown("QV.dbf.damaged"))) << text.toStdString();
        EXPECT_TRUE(text.contains("Копію " + shown("Qv.Bak") + " не замінено")) << text.toStdString();
        EXPECT_TRUE(text.endsWith("Таблицю " + shown("QV.dbf") + " очищено із шаблону " + shown("Zplat.Dbf") + "."))
            << text.toStdString();
    }
}

// A table that reads with a column the template would not give back is not cleared: the table
// is named with the column, and nothing is written.
TEST_F(TemplateLayoutTest, ClearingRefusesATableWithAColumnItsTemplateLacks) {
    freshTables();
    layoutdamage::writeChanged(path("QV.dbf"), "QV.dbf",
                               [](QVector<dbf::Field>& f) { f.append(dbf::Field{QStringLiteral("EXTRA"), 'C', 5}); });
    dbf::DbfFile(path("QV.dbf"), dbf::DbfFile::ReadWrite).append({QVariant(), QStringLiteral("1")});
    const QByteArray table = tablefile::bytesOf(path("QV.dbf"));
    const QByteArray backup = tablefile::bytesOf(path("Qv.Bak"));
    ia::ScriptedInteraction run;
    run.answer(true);
    TfrmClear window(folder);
    window.cxCheckBox3->setChecked(true);

    window.btOKClick();

    EXPECT_EQ(tablefile::bytesOf(path("QV.dbf")), table);
    EXPECT_EQ(tablefile::bytesOf(path("Qv.Bak")), backup);
    ASSERT_EQ(run.shown().size(), 2);
    EXPECT_TRUE(run.shown()[1].text.startsWith("Таблиця " + shown("QV.dbf") + " має поле EXTRA"))
        << run.shown()[1].text.toStdString();
    EXPECT_FALSE(run.shown()[1].text.contains("очищено")) << run.shown()[1].text.toStdString();
}

}  // namespace
