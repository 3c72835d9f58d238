// What a register does at its opening when a file it needs is spoilt.
//
// The registers that read a book for themselves (when they open, or when a kind or an account is
// chosen) tell a book that is there but cannot be read as the start-up does: that the book could not
// be read, why, and where to look; "not found" stays for a book that is not there. Either way the
// register opens, as the main window goes on after such a book at start-up, and every check against
// the book then names it as unread.
//
// A register whose year table is made at its opening from a template stays closed when the
// template is refused: the refusal is the one box, and no table is made.
#include "RegisterParts.h"
#include "app/EntryPoints.h"
#include "changes/clR_KoshtZm.h"
#include "data/BookFixture.h"
#include "data/clDm.h"
#include "distrib/clR_Order.h"
#include "changes/ChangesContext.h"
#include "data/Settings.h"
#include "estimates/clR_Kosht.h"
#include "platform/files/FileOps.h"
#include "platform/ini/IniFile.h"
#include "support/MainWindowFixture.h"
#include "support/TableFiles.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QList<QVariantList> kBudgets{
    {"9900000000", "Державний бюджет", 750, 7501, 0, QVariant(), "ДБ"},
    {"0920100000", "Бюджет міста Івано-Франківськ", 992, QVariant(), 0, QVariant(), "ТКВМБ"},
};

class UnreadBookTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        registerEveryPart();
        fixture::fillBook(folder, "Budget", kBudgets);
        IniFile ini(folder + "/QZ5Svr.INI");
        ini.writeString("DBConnection", "BUDG", "0920100000-992-ТКВМБ-Бюджет міста Івано-Франківськ");
        ini.writeString("DBConnection", "cxObl", "10");
        ini.writeString("DBConnection", "cxRiv", "1");
        ini.writeString("DBConnection", "cxSrk", "1");
        MainWindowTest::start();
    }
};

// How the book's file is spoiled.
enum class Spoilt { WrongHeaderLength, Garbage, Missing };

const char* spoiltName(Spoilt how) {
    switch (how) {
    case Spoilt::WrongHeaderLength: return "wrong header length";
    case Spoilt::Garbage: return "garbage";
    case Spoilt::Missing: return "missing";
    }
    return "";
}

void spoil(const QString& path, Spoilt how) {
    switch (how) {
    case Spoilt::WrongHeaderLength:
        ASSERT_TRUE(tablefile::breakTable(path, tablefile::Broken::WrongHeaderLength));
        break;
    case Spoilt::Garbage:
        ASSERT_TRUE(tablefile::breakTable(path, tablefile::Broken::Garbage));
        break;
    case Spoilt::Missing:
        ASSERT_TRUE(QFile::remove(path));
        break;
    }
}

TEST_F(UnreadBookTest, ABookThatIsThereButDoesNotReadIsNamedAsUnreadAndTheRegisterOpens) {
    struct Case {
        const char* window;
        const char* book;       // as the register names it
        bool dataFolder;        // the network book lies in the data folder, the others in NDI
        std::function<void()> open;
        std::function<void(QDialog*)> inside;  // what the user does there to have the book read
        MemTable* cache;
        const char* column;
    };
    const auto none = [](QDialog*) {};
    const auto chooseKind2 = [](QDialog* d) {
        if (auto* w = qobject_cast<TfrmR_Kosht*>(d))
            w->cxNrgl->setCurrentIndex(1);
        if (auto* w = qobject_cast<TfrmR_KoshtZm*>(d))
            w->cxNrgl->setCurrentIndex(1);
    };
    const Case cases[] = {
        {"TfrmR_Docum", "Rsk.dbf", false, [] { entryPoints().ShowR_Docum(); }, none, &dm->dxMemR_SK, "Sk"},
        {"TfrmR_Docum", "Accounts.dbf", false, [] { entryPoints().ShowR_Docum(); }, none, &dm->dxMemR_ACC, "Account"},
        {"TfrmExpR_Docum", "Accounts.dbf", false, [] { entryPoints().ShowExpR_Docum(); }, none, &dm->dxMemR_ACC,
         "Account"},
        {"TfrmR_Order", "AccDistr.dbf", false, [] { entryPoints().ShowR_Order(); }, none, &dm->dxMemAccD, "Account"},
        {"TfrmR_Order", "Kvk_MB.dbf", false, [] { entryPoints().ShowR_Order(); },
         [](QDialog* d) { qobject_cast<TfrmR_Order*>(d)->cxAccountChange(); }, &dm->dxMemKvkMB, "Kvk"},
        {"TfrmR_Distrib", "Fpo.dbf", true, [] { entryPoints().ShowR_Distrib(); }, none, &dm->dxMemR_FPO, "Kpol"},
        {"TfrmR_Kosht", "Klstt.dbf", false, [] { entryPoints().ShowR_Kosht(); }, chooseKind2, &dm->dxMemR_ZPK, "Kekv"},
        {"TfrmR_KoshtZm", "Klstt.dbf", false, [] { entryPoints().ShowR_KoshtZm(); }, chooseKind2, &dm->dxMemR_ZPK,
         "Kekv"},
    };
    for (const Case& c : cases) {
        for (const Spoilt how : {Spoilt::WrongHeaderLength, Spoilt::Garbage, Spoilt::Missing}) {
            SCOPED_TRACE(std::string(c.window) + ", " + c.book + ", " + spoiltName(how));
            const QString book = QString::fromLatin1(c.book);
            const QString where = c.dataFolder ? folder : folder + "/NDI";
            const QString path = files::findTableFile(where, book);
            ASSERT_FALSE(path.isEmpty());
            const QString sound = path + ".sound";
            ASSERT_TRUE(QFile::copy(path, sound));
            spoil(path, how);

            ui.clearShown();
            bool opened = false;
            QStringList toldInside;
            ui.onModal([&](QDialog* d) {
                opened = QString::fromLatin1(d->metaObject()->className()) == QString::fromLatin1(c.window);
                c.inside(d);
                toldInside = ui.texts();
                return int(QDialog::Rejected);
            });
            c.open();
            EXPECT_TRUE(opened);

            QStringList told;
            for (const QString& t : toldInside)
                if (t.contains(book, Qt::CaseInsensitive))
                    told << t;
            ASSERT_EQ(told.size(), 1) << ui.texts().join(" | ").toStdString();
            const QString text = told[0];
            const QString ndiLine = c.dataFolder ? QString() : QStringLiteral("\r\nПеревірте цей файл у папці ...\\NDI");
            if (how == Spoilt::Missing) {
                EXPECT_EQ(text, missingTableText(book, !c.dataFolder));
            } else {
                EXPECT_TRUE(text.startsWith(QStringLiteral("Не вдалося прочитати довідник %1.\r\n").arg(book)))
                    << text.toStdString();
                EXPECT_TRUE(text.endsWith(ndiLine)) << text.toStdString();
                // Why, on its own line: the file is named where it lies.
                EXPECT_TRUE(text.contains(QDir::toNativeSeparators(path))) << text.toStdString();
                EXPECT_FALSE(text.contains("не знайдено")) << text.toStdString();
                // Every check against the book names it as unread.
                EXPECT_THROW(dm->requireBook(*c.cache, QString::fromLatin1(c.column)), BookUnreadError);
            }

            QFile::remove(path);
            ASSERT_TRUE(QFile::rename(sound, path));
        }
    }
}

TEST_F(UnreadBookTest, ARegisterWhoseYearTableIsRefusedStaysClosed) {
    const QDate now = today();
    const struct {
        const char* window;
        const char* templ;
        QString made;  // the year table its opening makes
        std::function<void()> open;
    } cases[] = {
        {"TfrmR_Kosht", "Zzdb.Dbf", TfrmR_Kosht::yearTableName(1, now), [] { entryPoints().ShowR_Kosht(); }},
        {"TfrmR_KoshtZm", "Zmin.Dbf", chg::changeTable(chg::ministryProfile(), 1, now),
         [] { entryPoints().ShowR_KoshtZm(); }},
        {"TfrmR_KoshtZmGl", "Zmin.Dbf", chg::changeTable(chg::mainUnitProfile(), 1, now),
         [] { entryPoints().ShowR_KoshtZmGl(); }},
    };
    for (const auto& c : cases) {
        for (const tablefile::Broken how : {tablefile::Broken::WrongHeaderLength, tablefile::Broken::Garbage}) {
            SCOPED_TRACE(std::string(c.window) + ", " + tablefile::brokenName(how));
            const QString templ = files::findTableFile(folder, QString::fromLatin1(c.templ));
            ASSERT_FALSE(templ.isEmpty());
            const QString made = folder + "/" + c.made;
            QFile::remove(files::resolve(made));
            ASSERT_TRUE(QFile::copy(templ, templ + ".sound"));
            ASSERT_TRUE(tablefile::breakTable(templ, how));

            ui.clearShown();
            bool opened = false;
            ui.onModal([&](QDialog*) {
                opened = true;
                return int(QDialog::Rejected);
            });
            c.open();
            EXPECT_FALSE(opened);
            ASSERT_EQ(ui.shown().size(), 1) << ui.texts().join(" | ").toStdString();
            EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
            EXPECT_TRUE(ui.texts()[0].contains(QString::fromLatin1(c.templ), Qt::CaseInsensitive))
                << ui.texts()[0].toStdString();
            EXPECT_FALSE(files::exists(made));

            // A sound template again: the register opens and its table is made.
            ASSERT_TRUE(QFile::remove(templ));
            ASSERT_TRUE(QFile::rename(templ + ".sound", templ));
            ui.clearShown();
            c.open();
            EXPECT_TRUE(opened);
            EXPECT_TRUE(files::exists(made));
            EXPECT_TRUE(ui.shown().isEmpty()) << ui.texts().join(" | ").toStdString();
        }
    }
}

}  // namespace
