// The commitment windows against a book whose file could not be read (empty, not a table, or with
// a header that does not fit the file), whether its cache was read before or never: every check
// and picker against that book names it as unread, and nothing is stored.

#include "CommitFinFixture.h"

#include "commitments/clCommitUr.h"
#include "commitments/clR_ZalDoc.h"
#include "refbooks/clKEKVn.h"
#include "schema/Schema.h"
#include "support/TableFiles.h"

#include <QAction>
#include <QDir>
#include <QFile>

#include <functional>

namespace {

using tablefile::Broken;

QString unread(const char* file) {
    return QStringLiteral("Не вдалося прочитати довідник %1.\r\nПеревірте цей файл у папці ...\\NDI")
        .arg(QLatin1String(file));
}

}  // namespace

class BookUnreadTest : public CommitFinTest {
protected:
    // Breaks the economic classification and the banks as `how` says and reloads them as a change
    // of folder would, their caches read before or never.
    void breakBooks(Broken how, bool readBefore) {
        for (const char* book : {"Klstt", "Bnk"}) {
            ASSERT_TRUE(
                tablefile::breakTable(schema::tablePath(*schema::findTable(QString::fromLatin1(book)), folder), how));
            if (!readBefore)
                (QString::fromLatin1(book) == "Klstt" ? dm->dxMemR_ZPK : dm->dxMemR_ZPB).setFields({});
        }
        ui.clearShown();
        EXPECT_FALSE(dm->reloadBook("Klstt.dbf"));
        EXPECT_FALSE(dm->reloadBook("Bnk.dbf"));
        // The files are there: each is named as a book that could not be read, and why.
        ASSERT_EQ(ui.texts().size(), 2);
        for (int i : {0, 1}) {
            const QString& told = ui.texts()[i];
            EXPECT_TRUE(told.startsWith(QStringLiteral("Не вдалося прочитати довідник %1.\r\n")
                                            .arg(i == 0 ? "Klstt.dbf" : "Bnk.dbf")))
                << told.toStdString();
            EXPECT_TRUE(told.endsWith("\r\nПеревірте цей файл у папці ...\\NDI")) << told.toStdString();
        }
        ui.clearShown();
    }
};

TEST_F(BookUnreadTest, EveryCheckAndPickerNamesTheBookThatCouldNotBeRead) {
    const struct {
        const char* name;
        std::function<QStringList()> run;
        QString shown;
    } windows[] = {
        {"legal commitment, leaving KEKV",
         [this] {
             TfrmCommitUr w(dm->dxMemR_ZU, 1);
             w.prepare();
             w.KEKV->setText("2240");
             return QStringList{w.KEKVExit()};
         },
         unread("Klstt.dbf")},
        {"legal commitment, F4 in KEKV",
         [this] {
             TfrmCommitUr w(dm->dxMemR_ZU, 1);
             w.prepare();
             w.KEKV->setText("2240");
             w.nDoc->setText("Д-1");
             w.Amount->setValue(Currency::fromWhole(10));
             w.show();
             w.activateWindow();
             w.KEKV->setFocus();
             w.acSave->trigger();
             return ui.texts();
         },
         unread("Klstt.dbf")},
        {"financial commitment, leaving KEKV",
         [this] {
             auto w = window(1);
             w->KEKV->setText("2240");
             leave(w->KEKV);
             return ui.texts();
         },
         unread("Klstt.dbf")},
        {"financial commitment, leaving the bank",
         [this] {
             auto w = window(1);
             w->bMFO->setText(finfix::kMfo);
             leave(w->bMFO);
             return ui.texts();
         },
         unread("Bnk.dbf")},
        {"remainders, leaving KEKV",
         [] {
             TfrmR_ZalDoc w(1);
             w.KEKV->setText("2240");
             return QStringList{w.KEKVExit()};
         },
         unread("Klstt.dbf")},
        {"KEKV picker",
         [this] {
             const PickResult r = SelectKEKVn("2240");
             EXPECT_FALSE(r.Confirmed);
             EXPECT_EQ(r.Code, "2240");
             return ui.texts();
         },
         unread("Klstt.dbf")},
    };
    for (const Broken how : {Broken::Empty, Broken::Garbage, Broken::WrongHeaderLength}) {
        for (const bool readBefore : {true, false}) {
            for (const auto& w : windows) {
                SCOPED_TRACE(std::string(w.name) + ", book " + tablefile::brokenName(how) +
                             (readBefore ? ", read before" : ", never read"));
                fill("Klstt.dbf", {{{"KEKV", 2240}, {"NAMEK", "Оплата послуг"}}});
                fill("Bnk.dbf", {{{"MFO", 820172}, {"NAZ", "Казначейство"}}});
                loadCaches();
                breakBooks(how, readBefore);
                const QStringList before = rows("SELECT NP FROM URZB");
                EXPECT_EQ(w.run(), QStringList{w.shown});
                EXPECT_EQ(rows("SELECT NP FROM URZB"), before);
            }
        }
    }
}

// Leaving the creditor's bank code reads that bank's recipients: a recipients' book that is there
// but does not read is named as a book that could not be read, with why; one that is not there as
// not found.
TEST_F(CommitFinTest, LeavingTheBankCodeNamesARecipientsBookThatDoesNotReadAsUnread) {
    const QString book = schema::tablePath(*schema::findTable("Otrim"), folder);
    ASSERT_TRUE(QFile::copy(book, book + ".sound"));
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "missing" : "wrong header length");
        if (missing)
            ASSERT_TRUE(QFile::remove(book));
        else
            ASSERT_TRUE(tablefile::breakTable(book, Broken::WrongHeaderLength));
        auto w = window(1);
        ui.clearShown();
        w->bMFO->setText("820172");
        EXPECT_TRUE(leave(w->bMFO));
        ASSERT_EQ(ui.texts().size(), 1) << ui.texts().join(" | ").toStdString();
        const QString told = ui.texts()[0];
        if (missing) {
            EXPECT_EQ(told, "Файл Otrim.dbf не знайдено!\r\nПеревірте його існування в папці ...\\NDI");
        } else {
            EXPECT_TRUE(told.startsWith(unread("Otrim.dbf").section("\r\n", 0, 0) + "\r\n")) << told.toStdString();
            EXPECT_TRUE(told.contains(QDir::toNativeSeparators(book))) << told.toStdString();
            EXPECT_TRUE(told.endsWith("\r\nПеревірте цей файл у папці ...\\NDI")) << told.toStdString();
        }
        EXPECT_THROW(dm->requireBook(dm->dxMemR_OTR, "Scep"), BookUnreadError);
        QFile::remove(book);
        ASSERT_TRUE(QFile::copy(book + ".sound", book));
    }
    auto w = window(1);
    ui.clearShown();
    w->bMFO->setText("820172");
    EXPECT_TRUE(leave(w->bMFO));
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(" | ").toStdString();
    EXPECT_NO_THROW(dm->requireBook(dm->dxMemR_OTR, "Scep"));
}
