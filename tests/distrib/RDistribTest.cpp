// The distribution register: opening, numbering, the archive (set aside, loaded, replaced when
// changed), "Завантажити" without a chosen item, number and date edits, the writer, the delete by
// record, the marks and the signers.

#include "app/Maintenance.h"
#include "data/ExportTarget.h"
#include "data/Helpers.h"
#include "distrib/DistribContext.h"
#include "distrib/clR_DistrHlp.h"
#include "distrib/clR_Distrib.h"
#include "platform/dbf/DbfFile.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/Editors.h"
#include "refbooks/RefFixture.h"
#include "schema/Schema.h"
#include "support/FailingWrites.h"
#include "support/KeyPress.h"
#include "support/MouseClick.h"
#include "platform/dbf/HeldLocks.h"
#include "support/TableFiles.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

#include <functional>

namespace {

using Row = QVariantMap;

class RDistribTest : public RefBookTest {
protected:
    void SetUp() override {
        RefBookTest::SetUp();
        setToday(QDate(2026, 5, 14));
        settings().VidB = QStringLiteral("ДБ");
        settings().cxObl = QStringLiteral("26");
        settings().cxRiv = QStringLiteral("2");
        settings().BUDG = QStringLiteral("2600000000-123-Обласний");
        makeVdd(QStringLiteral("Vdd.dbf"), {});
        makeVdd(QStringLiteral("VddArh.dbf"), {});
    }
    void TearDown() override {
        setToday(QDate());
        RefBookTest::TearDown();
    }

    QString path(const QString& name) const { return folder + u'/' + name; }

    static Row row(int nrgl, const char* kokpo, int kekv, double s1, double s2 = 0, int kvkd = 0) {
        return {{"KVK", 123},       {"DAGL", QDate(2026, 3, 1)}, {"NRGL", nrgl},      {"UZL", 26},
                {"VZL", 1},         {"DK", 0},                   {"NLSA", "35110000000001"},
                {"KOKPO", kokpo},   {"KPOL", 7},                 {"POLUT", "Школа"},  {"KEKV", kekv},
                {"KPK", 1011010},   {"S0", s1 + s2},             {"S1", s1},          {"S2", s2},
                {"RIV", 2},         {"SK", 1},                   {"BUDGET", "2600000000"}, {"KVKD", kvkd}};
    }
    void makeVdd(const QString& name, const QList<Row>& rows) {
        schema::createTable(*schema::findTable(QStringLiteral("Zvdd.Dbf")), path(name));
        dbf::DbfFile file(path(name), dbf::DbfFile::ReadWrite);
        for (const Row& r : rows) {
            QVariantList values;
            for (const QString& c : distr::vddColumns())
                values << r.value(c);
            file.append(values);
        }
    }
    // The stored rows as "NRGL|KOKPO|KEKV|S1|S2|KVKD" in record order.
    QStringList stored(const QString& name) {
        sql::Query q(*data, QStringLiteral("SELECT NRGL, KOKPO, KEKV, S1, S2, KVKD FROM ") + sql::Connection::tableName(name));
        q.exec();
        QStringList out;
        for (int r = 0; r < q.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < q.columnCount(); ++c)
                cells << q.value(r, c).toString();
            out << cells.join('|');
        }
        return out;
    }
    static QStringList shownRows() {
        MemTable& ws = dm->dxMemR_DR;
        QStringList out;
        for (int r = 0; r < ws.rowCount(); ++r)
            out << QStringLiteral("%1|%2|%3|%4").arg(ws.value(r, "NRGL").toString(), ws.value(r, "KOKPO").toString(),
                                                     ws.value(r, "KEKV").toString(), ws.value(r, "KVKD").toString());
        return out;
    }
    static QStringList menuTexts(TfrmR_Distrib& w) {
        QStringList out;
        for (QAction* a : w.pmArchive->actions())
            out << a->text().section(u' ', 0, 0);
        return out;
    }
    // What an entry dialog does before it calls the writer.
    static void post(const Row& values) {
        MemTable& ws = dm->dxMemR_DR;
        ws.append();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            ws.setValue(it.key(), it.value());
        ws.post();
    }
    std::unique_ptr<TfrmR_Distrib> open() {
        auto w = std::make_unique<TfrmR_Distrib>();
        w->FormShow();
        return w;
    }
};

// --- opening ------------------------------------------------------------------------------------

TEST_F(RDistribTest, OpeningWithoutTheTreasuryCodeIsRefused) {
    for (const char* obl : {"", "  ", "<невизначено>"}) {
        settings().cxObl = QString::fromUtf8(obl);
        try {
            ShowR_Distrib();
            FAIL() << obl;
        } catch (const std::exception& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), TfrmR_Distrib::kNoObl);
        }
    }
}

TEST_F(RDistribTest, OpeningFillsTheHeaderFromTheStoredDistribution) {
    makeVdd("Vdd.dbf", {row(4, "111", 2110, 10), row(4, "222", 2120, 20)});
    fill("Rsk.dbf", {{1, "Загальний", 0}});
    settings().VidB = QStringLiteral("ДБ");
    auto w = open();
    EXPECT_EQ(w->windowTitle(), TfrmR_Distrib::kCaptionDb);
    EXPECT_EQ(w->BaseNum(), "4");
    EXPECT_EQ(w->cxAccount(), "35110000000001");
    EXPECT_EQ(w->cxBudget(), "2600000000");
    EXPECT_EQ(w->cxSk(), "1-Загальний");
    EXPECT_EQ(w->cxDaglEdit->date(), QDate(2026, 3, 1));
    // Rows carry DK 0, so a loaded distribution shows "кредитування".
    EXPECT_EQ(w->cxDk->itemIndex(), 1);
    EXPECT_EQ(w->rememberedNumber(), 4);
    EXPECT_EQ(shownRows(), (QStringList{"4|111|2110|0", "4|222|2120|0"}));
    EXPECT_EQ(dm->dxMemR_DR.value(1, distr::kRecIdColumn).toInt(), 2);
    EXPECT_EQ(dm->dxMemR_DR.value(1, distr::kRecNoColumn).toInt(), 2);
    // ДБ hides "КФК".
    EXPECT_EQ(w->cxGrid1->columnOf("KFK"), -1);
    EXPECT_GE(w->cxGrid1->columnOf("KPK"), 0);
}

TEST_F(RDistribTest, ColumnsHiddenByKindOfBudget) {
    struct Case {
        const char* vidB;
        bool kpk, kfk;
        const QString& caption;
    } cases[] = {{"ДБ", true, false, TfrmR_Distrib::kCaptionDb},
                 {"ПКВМБ", true, true, TfrmR_Distrib::kCaption},
                 {"ТКВМБ", false, true, TfrmR_Distrib::kCaption}};
    for (const Case& c : cases) {
        settings().VidB = QString::fromUtf8(c.vidB);
        TfrmR_Distrib w;
        EXPECT_EQ(w.cxGrid1->columnOf("KPK") >= 0, c.kpk) << c.vidB;
        EXPECT_EQ(w.cxGrid1->columnOf("KFK") >= 0, c.kfk) << c.vidB;
        EXPECT_EQ(w.windowTitle(), c.caption);
    }
}

TEST_F(RDistribTest, TheGridMenuNamesTheSaveAWriteToAFile) {
    TfrmR_Distrib w;
    QStringList items;
    for (QAction* a : w.pmGrid->actions())
        items << a->text();
    EXPECT_EQ(items, (QStringList{"Завантажити", "Додати", "Вилучити", "Відмітити", "Відмітити всі записи ",
                                  "Зняти відмітку", "Записати в файл", "Друк"}));
    EXPECT_EQ(w.acSaveVdd->text(), "Записати");  // the tool bar's button keeps its short caption
    QAction* save = w.pmGrid->actions().value(6);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    // The item is the tool bar's command: it goes where that goes.
    w.acSaveVdd->setEnabled(false);
    EXPECT_FALSE(save->isEnabled());
    w.acSaveVdd->setEnabled(true);
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(save->statusTip(), w.acSaveVdd->statusTip());
}

TEST_F(RDistribTest, MissingArchiveKeepsTheRegisterShut) {
    QFile::remove(path("VddArh.dbf"));
    EXPECT_ANY_THROW(open());
}

TEST_F(RDistribTest, CurrentTableWithAWrongHeaderLengthIsNamedAndLeftAsItIs) {
    makeVdd(QStringLiteral("Vdd.dbf"), {row(5, "11111111", 2240, 100), row(5, "22222222", 2240, 200)});
    ASSERT_TRUE(tablefile::headerLengthPlus(path("Vdd.dbf"), 7));
    const QByteArray before = tablefile::bytesOf(path("Vdd.dbf"));
    auto w = open();
    // The register's own words, then the file and what was found in it.
    const QStringList texts = ui.texts();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.first().startsWith(TfrmR_Distrib::kBadFile + QStringLiteral("\r\n"))) << texts.first().toStdString();
    EXPECT_TRUE(texts.first().contains(QStringLiteral("Vdd.dbf"))) << texts.first().toStdString();
    EXPECT_TRUE(dm->dxMemR_DR.isEmpty());
    w->acExitExecute();
    w.reset();
    EXPECT_EQ(tablefile::bytesOf(path("Vdd.dbf")), before);
}

// Vdd cut inside its last row (a copy that stopped short): the register opens on the whole row and
// names the file and what was lost, before anything is printed or exported from it; the file stays
// as it was.
TEST_F(RDistribTest, CurrentTableCutShortIsNamedWhenTheRegisterOpens) {
    makeVdd(QStringLiteral("Vdd.dbf"), {row(5, "11111111", 2240, 100), row(5, "22222222", 2240, 200)});
    QByteArray cut = tablefile::bytesOf(path("Vdd.dbf"));
    cut.chop(1 + 5);  // the end byte and the end of the second row
    {
        QFile f(path("Vdd.dbf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(cut), cut.size());
    }
    dbf::setDamageTeller([](const QString& text) { ia::ui().warning(text); });
    ui.clearShown();
    auto w = open();
    dbf::setDamageTeller(nullptr);
    ASSERT_EQ(ui.shown().size(), 1) << ui.texts().join(u'\n').toStdString();
    EXPECT_EQ(ui.shown().front().kind, ia::BoxKind::WarningNote);
    EXPECT_TRUE(ui.shown().front().text.startsWith(QStringLiteral("Таблицю %1 пошкоджено: заголовок каже 2 записи, у файлі 1 і ще ")
                                                       .arg(QDir::toNativeSeparators(path("Vdd.dbf")))))
        << ui.shown().front().text.toStdString();
    EXPECT_EQ(dm->dxMemR_DR.rowCount(), 1);
    w->acExitExecute();
    w.reset();
    EXPECT_EQ(tablefile::bytesOf(path("Vdd.dbf")), cut);
}

// After the warning of the load, "Записати" still makes the treasury file of the rows the table
// holds whole (the user's way to them), and its message says that the file lacks the records the
// header counts, naming the table and what puts it right.
TEST_F(RDistribTest, AFileMadeFromTheCurrentTableCutShortSaysWhatItLacks) {
    // Rows whole enough for the treasury's file.
    const auto complete = [](Row r) {
        r.insert({{"KOBL", 1}, {"KRAJ", 2}, {"KSEL", 3}, {"KTER", 0}, {"KEKVD", 2240}, {"KFKD", 0}, {"NOB", "ГУ"}});
        return r;
    };
    makeVdd(QStringLiteral("Vdd.dbf"),
            {complete(row(5, "11111111", 2240, 100, 0, 4)), complete(row(5, "22222222", 2240, 50, 0, 4))});
    ASSERT_TRUE(tablefile::cutTable(path("Vdd.dbf"), 1, 9));
    const QByteArray cut = tablefile::bytesOf(path("Vdd.dbf"));
    dbf::setDamageTeller([](const QString& text) { ia::ui().warning(text); });
    auto w = open();
    ASSERT_EQ(dm->dxMemR_DR.rowCount(), 1);
    ui.clearShown();
    const QString chosen = dir.filePath(QStringLiteral("medium/vdd.dbf"));
    ui.giveFileName(chosen);
    w->acSaveVdd->trigger();
    dbf::setDamageTeller(nullptr);
    const QString target = accountTarget(chosen, QStringLiteral("35110000000001"));
    ASSERT_EQ(ui.shown().size(), 1) << ui.texts().join(u'\n').toStdString();
    const QString text = ui.shown().front().text;
    EXPECT_EQ(text, QStringLiteral("Файл розподілу асигнувань %1 зформовано!\r\n"
                                   "Таблицю %2 обірвано: заголовок каже 2 записи, а цілими у файлі є 1.\r\n"
                                   "У файлі лише записи, що є в таблиці цілими: решти записів, що їх рахує заголовок, у "
                                   "ньому немає.\r\n"
                                   "Якщо записів має бути більше, відновіть таблицю з архівної копії й сформуйте файл "
                                   "знову.")
                        .arg(QDir::toNativeSeparators(target), QDir::toNativeSeparators(path("Vdd.dbf"))))
        << text.toStdString();
    // The file holds the one whole row, 100.00 of the 150.00 the table held.
    dbf::DbfFile made(target, dbf::DbfFile::ReadOnly);
    ASSERT_EQ(made.recordCount(), 1);
    EXPECT_EQ(made.readValues(0).at(made.fieldIndex(QStringLiteral("S0"))).toDouble(), 100.0);
    w->acExitExecute();
    w.reset();
    EXPECT_EQ(tablefile::bytesOf(path("Vdd.dbf")), cut) << "the table is left for the user to restore";
}


// The register opened on a whole Vdd.dbf, which is then found cut (its header counts two records
// more than the file holds, with no end byte): "Завантажити" reloads under the save lock of the
// distribution's tables and says so once the lock goes; a second reload says nothing more, and the
// treasury file made after it says what it lacks.
TEST_F(RDistribTest, AReloadThatFindsTheCurrentTableCutSaysSoAndTheFileMadeAfterCarriesTheNote) {
    const auto complete = [](Row r) {
        r.insert({{"KOBL", 1}, {"KRAJ", 2}, {"KSEL", 3}, {"KTER", 0}, {"KEKVD", 2240}, {"KFKD", 0}, {"NOB", "ГУ"}});
        return r;
    };
    QList<Row> rows;
    for (int i = 0; i < 5; ++i)
        rows << complete(row(5, QByteArray::number(11111111 + i).constData(), 2240, 10 * (i + 1), 0, 4));
    makeVdd(QStringLiteral("Vdd.dbf"), rows);
    dbf::setDamageTeller([](const QString& text) { ia::ui().warning(text); });
    auto w = open();
    ASSERT_EQ(dm->dxMemR_DR.rowCount(), 5);
    ASSERT_TRUE(ui.shown().isEmpty()) << ui.texts().join(u'\n').toStdString();
    {
        QByteArray bytes = tablefile::bytesOf(path("Vdd.dbf"));
        ASSERT_EQ(bytes.back(), '\x1A');
        bytes.chop(1);
        bytes[4] = char(7);
        QFile f(path("Vdd.dbf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    const QByteArray cut = tablefile::bytesOf(path("Vdd.dbf"));
    w->acExecExecute(0);
    ASSERT_EQ(ui.shown().size(), 1) << ui.texts().join(u'\n').toStdString();
    EXPECT_EQ(ui.shown().front().kind, ia::BoxKind::WarningNote);
    EXPECT_TRUE(ui.shown().front().text.startsWith(QStringLiteral("Таблицю %1 пошкоджено: заголовок каже 7 записів, у файлі 5.")
                                                       .arg(QDir::toNativeSeparators(path("Vdd.dbf")))))
        << ui.shown().front().text.toStdString();
    EXPECT_EQ(dm->dxMemR_DR.rowCount(), 5);
    ui.clearShown();
    w->acExecExecute(0);
    EXPECT_TRUE(ui.shown().isEmpty()) << ui.texts().join(u'\n').toStdString();

    const QString chosen = dir.filePath(QStringLiteral("medium/vdd.dbf"));
    ui.giveFileName(chosen);
    w->acSaveVdd->trigger();
    dbf::setDamageTeller(nullptr);
    ASSERT_EQ(ui.shown().size(), 1) << ui.texts().join(u'\n').toStdString();
    const QString text = ui.shown().front().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Файл розподілу асигнувань %1 зформовано!\r\n"
                                               "Таблицю %2 обірвано: заголовок каже 7 записів, а цілими у файлі є 5.")
                                    .arg(QDir::toNativeSeparators(accountTarget(chosen, QStringLiteral("35110000000001"))),
                                         QDir::toNativeSeparators(path("Vdd.dbf")))))
        << text.toStdString();
    w->acExitExecute();
    w.reset();
    EXPECT_EQ(tablefile::bytesOf(path("Vdd.dbf")), cut) << "the table is left for the user to restore";
}
// The same as the user does it in the register's window: F9 while the table is whole says nothing;
// the table is then found cut, and F9 says so once the lock of the reload is let go (never while it
// is held), once; «Відмітити всі записи» and «Записати» from the toolbar make the file of the five
// whole records, and its message carries the note of what the table lacks.
TEST_F(RDistribTest, F9ThenMarkAllAndWriteByTheToolbarTellTheCutOnceAndTheFileCarriesTheNote) {
    const auto complete = [](Row r) {
        r.insert({{"KOBL", 1}, {"KRAJ", 2}, {"KSEL", 3}, {"KTER", 0}, {"KEKVD", 2240}, {"KFKD", 0}, {"NOB", "ГУ"}});
        return r;
    };
    QList<Row> rows;
    for (int i = 0; i < 5; ++i)
        rows << complete(row(5, QByteArray::number(11111111 + i).constData(), 2240, 10 * (i + 1), 0, 4));
    makeVdd(QStringLiteral("Vdd.dbf"), rows);
    static bool toldUnderLock = false;
    toldUnderLock = false;
    dbf::setDamageTeller([](const QString& text) {
        toldUnderLock = toldUnderLock || dbf::tableLocksHeldHere();
        ia::ui().warning(text);
    });
    auto w = open();
    ASSERT_TRUE(showActive(w.get()));
    pressKey(Qt::Key_F9);
    ASSERT_EQ(dm->dxMemR_DR.rowCount(), 5);
    ASSERT_TRUE(ui.shown().isEmpty()) << ui.texts().join(u'\n').toStdString();
    {
        QByteArray bytes = tablefile::bytesOf(path("Vdd.dbf"));
        ASSERT_EQ(bytes.back(), '\x1A');
        bytes.chop(1);
        bytes[4] = char(7);
        QFile f(path("Vdd.dbf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    const QString found = QStringLiteral("Таблицю %1 пошкоджено: заголовок каже 7 записів, у файлі 5.")
                              .arg(QDir::toNativeSeparators(path("Vdd.dbf")));
    pressKey(Qt::Key_F9);
    ASSERT_EQ(ui.shown().size(), 1) << ui.texts().join(u'\n').toStdString();
    EXPECT_EQ(ui.shown().front().kind, ia::BoxKind::WarningNote);
    EXPECT_TRUE(ui.shown().front().text.startsWith(found)) << ui.shown().front().text.toStdString();
    EXPECT_EQ(dm->dxMemR_DR.rowCount(), 5);
    ui.clearShown();

    support::clickAsUser(w->ToolBar1->widgetForAction(w->acEnableAll));
    EXPECT_TRUE(ui.shown().isEmpty()) << ui.texts().join(u'\n').toStdString();
    const QString chosen = dir.filePath(QStringLiteral("medium/vdd.dbf"));
    ui.giveFileName(chosen);
    support::clickAsUser(w->ToolBar1->widgetForAction(w->acSaveVdd));
    dbf::setDamageTeller(nullptr);
    EXPECT_FALSE(toldUnderLock);
    ASSERT_EQ(ui.shown().size(), 1) << ui.texts().join(u'\n').toStdString();
    const QString target = accountTarget(chosen, QStringLiteral("35110000000001"));
    EXPECT_TRUE(ui.shown().front().text.startsWith(
        QStringLiteral("Файл розподілу асигнувань %1 зформовано!\r\n"
                       "Таблицю %2 обірвано: заголовок каже 7 записів, а цілими у файлі є 5.")
            .arg(QDir::toNativeSeparators(target), QDir::toNativeSeparators(path("Vdd.dbf")))))
        << ui.shown().front().text.toStdString();
    EXPECT_EQ(dbf::DbfFile(target, dbf::DbfFile::ReadOnly).recordCount(), 5);
    w->acExitExecute();
}

TEST_F(RDistribTest, UnreadableCurrentTableIsShownAndTheRegisterOpensEmpty) {
    for (const QByteArray& bytes : {QByteArray("garbage bytes, not a table"), QByteArray("\x03\x7a\x01", 3)}) {
        {
            QFile f(path("Vdd.dbf"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        ui.clearShown();
        auto w = open();
        EXPECT_TRUE(ui.texts().contains(TfrmR_Distrib::kBadFile));
        EXPECT_TRUE(dm->dxMemR_DR.isEmpty());
        EXPECT_GE(dm->dxMemR_DR.fieldIndex("KVKD"), 0);
        QFile f(path("Vdd.dbf"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bytes);  // nothing written
    }
}

// --- where the user starts ----------------------------------------------------------------------

TEST_F(RDistribTest, OpensOnItsRowsAndItsFirstNewGoesStraightToTheAccount) {
    // The account is closed until "Новий", which also gives the number and the date; the rows are
    // what the user works on. An empty register's number 0 refuses to be left, so a register that
    // opened on it would stop the user's first "Новий" with "Відсутній номер розподілу !".
    const struct {
        const char* what;
        QList<Row> current;
        const char* next;
    } cases[] = {{"empty register", {}, "1"}, {"a distribution stored", {row(4, "111", 2110, 10)}, "5"}};
    for (const auto& c : cases) {
        makeVdd("Vdd.dbf", c.current);
        auto w = open();
        w->show();
        QApplication::setActiveWindow(w.get());
        QCoreApplication::processEvents();
        QWidget* start = QApplication::focusWidget();
        EXPECT_TRUE(start && (start == w->cxGrid1 || w->cxGrid1->isAncestorOf(start)))
            << c.what << ": " << (start ? start->metaObject()->className() : "nothing") << " "
            << (start ? start->objectName().toStdString() : "");
        ui.clearShown();
        w->acNew->trigger();
        EXPECT_TRUE(ui.texts().isEmpty()) << c.what << ": " << ui.texts().join(u'|').toStdString();
        EXPECT_EQ(QApplication::focusWidget(), w->cxAccountEdit) << c.what;
        EXPECT_EQ(w->BaseNum().toStdString(), c.next) << c.what;
        w->hide();
    }
}

// --- numbering and the archive ------------------------------------------------------------------

TEST_F(RDistribTest, NewGivesTheNextNumberAfterTheArchive) {
    struct Case {
        QList<int> archived;
        int expected;
    } cases[] = {{{}, 1}, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 11}, {{3, 1}, 4}};
    for (const Case& c : cases) {
        QList<Row> rows;
        for (int n : c.archived)
            rows << row(n, "111", 2110, 1);
        makeVdd("VddArh.dbf", rows);
        makeVdd("Vdd.dbf", {});
        auto w = open();
        w->acNewExecute();
        EXPECT_EQ(w->BaseNum(), QString::number(c.expected));
        // A distribution that never got a row adds nothing: New again gives the same number.
        w->acNewExecute();
        EXPECT_EQ(w->BaseNum(), QString::number(c.expected));
        EXPECT_EQ(w->rememberedNumber(), c.expected);
        EXPECT_EQ(stored("VddArh.dbf").size(), rows.size());
        EXPECT_TRUE(w->cxAccountEdit->isEnabled());
        EXPECT_EQ(w->cxDk->itemIndex(), 0);
        EXPECT_EQ(w->cxDaglEdit->date(), QDate(2026, 5, 14));
        EXPECT_EQ(w->cxBudget(), "2600000000");
    }
}

TEST_F(RDistribTest, ADamagedArchiveStopsNewAndLoadInOneBoxNamingIt) {
    struct Case {
        const char* name;
        std::function<void(TfrmR_Distrib&)> act;
    } cases[] = {{"Новий", [](TfrmR_Distrib& w) { w.acNewExecute(); }},
                 {"Завантажити", [](TfrmR_Distrib& w) { w.acExecExecute(0); }},
                 {"an archived one", [](TfrmR_Distrib& w) { w.acExecExecute(3); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeVdd("VddArh.dbf", {row(3, "31", 2110, 1)});
        makeVdd("Vdd.dbf", {row(4, "111", 2110, 10)});
        auto w = open();
        ASSERT_TRUE(tablefile::damageTable(path("VddArh.dbf"), tablefile::Damage::HeaderLengthPlusOne));
        ui.clearShown();
        EXPECT_FALSE(ia::guarded([&] { c.act(*w); }));
        // One refusal, one box: the register's words, then the file and what is wrong with it.
        ASSERT_EQ(ui.shown().size(), 1) << ui.texts().join(" | ").toStdString();
        EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::Message);
        EXPECT_TRUE(ui.shown()[0].text.contains("VddArh.dbf")) << ui.shown()[0].text.toStdString();
        EXPECT_EQ(stored("Vdd.dbf"), QStringList{"4|111|2110|10|0|0"});
    }
}

TEST_F(RDistribTest, NewSetsAnUnarchivedDistributionAside) {
    makeVdd("Vdd.dbf", {row(5, "111", 2110, 10), row(5, "222", 2120, 20)});
    makeVdd("VddArh.dbf", {row(2, "1", 2110, 1), row(4, "1", 2110, 1)});
    auto w = open();
    w->acNewExecute();
    EXPECT_EQ(w->BaseNum(), "6");
    EXPECT_EQ(stored("VddArh.dbf"),
              (QStringList{"2|1|2110|1|0|0", "4|1|2110|1|0|0", "5|111|2110|10|0|0", "5|222|2120|20|0|0"}));
    EXPECT_TRUE(stored("Vdd.dbf").isEmpty());
    EXPECT_TRUE(dm->dxMemR_DR.isEmpty());
    EXPECT_EQ(menuTexts(*w), (QStringList{"№2", "№4", "№5"}));
}

TEST_F(RDistribTest, AnOpenedDistributionKeepsItsAccountLoadsItsCreditAccountsAndLetsTheDateBeEdited) {
    fill("AccDistr.dbf", {{1, "35110000000001", "Розподіл", 1011010, 0}});
    makeVdd("VddArh.dbf", {row(3, "31", 2110, 1)});
    makeVdd("Vdd.dbf", {row(4, "111", 2110, 10)});
    auto w = open();
    EXPECT_TRUE(w->cxDaglEdit->isEnabled());
    EXPECT_FALSE(w->cxAccountEdit->isEnabled());
    // The credit accounts of the account are there for the grid's recipient checks.
    EXPECT_GE(dm->dxMemAccKr.fieldIndex("ACCOUNT"), 0);
    // "Новий", then an archived distribution loaded: its account and kind are shown, not offered.
    w->acNewExecute();
    EXPECT_TRUE(w->cxAccountEdit->isEnabled());
    dm->dxMemAccKr.setFields({});
    w->acExecExecute(3);
    EXPECT_FALSE(w->cxAccountEdit->isEnabled());
    EXPECT_FALSE(w->cxDk->isEnabled());
    EXPECT_TRUE(w->cxDaglEdit->isEnabled());
    EXPECT_GE(dm->dxMemAccKr.fieldIndex("ACCOUNT"), 0);
}

TEST_F(RDistribTest, LoadingSetsTheCurrentAsideAndTakesStoredRowsOnly) {
    makeVdd("VddArh.dbf", {row(3, "31", 2110, 1), row(3, "32", 2110, 2, 0, 3), row(3, "33", 2120, 3), row(4, "41", 2110, 4)});
    makeVdd("Vdd.dbf", {row(7, "71", 2110, 7)});
    auto w = open();
    w->acExecExecute(3);
    EXPECT_EQ(stored("Vdd.dbf"), (QStringList{"3|31|2110|1|0|0", "3|33|2120|3|0|0"}));
    EXPECT_EQ(shownRows(), (QStringList{"3|31|2110|0", "3|33|2120|0"}));
    EXPECT_EQ(stored("VddArh.dbf").last(), "7|71|2110|7|0|0");
    EXPECT_EQ(menuTexts(*w), (QStringList{"№3", "№4", "№7"}));
    EXPECT_EQ(w->BaseNum(), "3");
    EXPECT_EQ(w->rememberedNumber(), 3);
}

// A loaded archived distribution that changed replaces its archived rows when it is set aside;
// one that did not change leaves the archive as it was; a number change never touches it.
TEST_F(RDistribTest, ArchivedDistributionIsReplacedOnlyWhenItChanged) {
    const QStringList archive3{"3|31|2110|1|0|0", "3|33|2120|3|0|0"};
    enum Step { AddRowThenNew, NoChangeThenNew, NumberChange };
    struct Case {
        Step step;
        QStringList archiveAfter;  // the rows of 3 in the archive, in record order
    } cases[] = {
        {AddRowThenNew, {"3|31|2110|1|0|0", "3|33|2120|3|0|0", "3|99|2240|5|0|0"}},
        {NoChangeThenNew, archive3},
        {NumberChange, archive3},
    };
    for (const Case& c : cases) {
        makeVdd("VddArh.dbf", {row(3, "31", 2110, 1), row(3, "33", 2120, 3)});
        makeVdd("Vdd.dbf", {});
        auto w = open();
        w->acExecExecute(3);
        ui.clearShown();
        if (c.step == AddRowThenNew) {
            post(row(3, "99", 2240, 5));
            w->acSaveDExecute(nullptr);
            EXPECT_EQ(ui.texts(), QStringList{TfrmR_Distrib::kInserted});
            w->acNewExecute();
            EXPECT_EQ(w->BaseNum(), "4");
            EXPECT_TRUE(stored("Vdd.dbf").isEmpty());
        } else if (c.step == NoChangeThenNew) {
            w->acNewExecute();
            EXPECT_EQ(w->BaseNum(), "4");
        } else {
            w->BaseNumEdit->setValue(8);
            w->BaseNumExit();
            EXPECT_EQ(w->BaseNum(), "8");
            EXPECT_EQ(stored("Vdd.dbf"), (QStringList{"8|31|2110|1|0|0", "8|33|2120|3|0|0"}));
        }
        QStringList of3;
        for (const QString& r : stored("VddArh.dbf"))
            if (r.startsWith("3|"))
                of3 << r;
        EXPECT_EQ(of3, c.archiveAfter) << int(c.step);
    }
}

TEST_F(RDistribTest, NumberChangedToAnArchivedOneIsRefusedAndTheOldIsArchivedAnyway) {
    makeVdd("VddArh.dbf", {row(2, "21", 2110, 1)});
    makeVdd("Vdd.dbf", {row(5, "51", 2110, 5)});
    auto w = open();
    w->BaseNumEdit->setValue(2);
    w->BaseNumExit();
    EXPECT_EQ(ui.texts(), QStringList{"Розподіл за № 2 існує в архівній базі розподілів! Введіть інший номер розподілу."});
    EXPECT_EQ(w->BaseNum(), "5");
    EXPECT_EQ(stored("VddArh.dbf"), (QStringList{"2|21|2110|1|0|0", "5|51|2110|5|0|0"}));
    EXPECT_EQ(stored("Vdd.dbf"), QStringList{"5|51|2110|5|0|0"});
    ui.clearShown();
    w->BaseNumEdit->setValue(0);
    w->BaseNumExit();
    EXPECT_EQ(ui.texts(), QStringList{TfrmR_Distrib::kNoNumber});
    EXPECT_EQ(w->BaseNum(), "5");
}

// The rows shown are what the table holds: they take the change as they stand, their marks kept,
// and nothing is said.
TEST_F(RDistribTest, NumberAndDateEditsReachTheTableAndTheWorkingSet) {
    makeVdd("Vdd.dbf", {row(5, "51", 2110, 5), row(5, "52", 2110, 6)});
    auto w = open();
    dm->dxMemR_DR.setCurrentRow(1);
    w->acEnabledExecute();
    ui.clearShown();
    w->BaseNumEdit->setValue(9);
    w->BaseNumExit();
    w->cxDaglEdit->setDate(QDate(2026, 4, 2));
    w->cxDaglExit();
    sql::Query q(*data, "SELECT NRGL, DAGL FROM Vdd");
    q.exec();
    ASSERT_EQ(q.rowCount(), 2);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(q.value(r, 0).toInt(), 9);
        EXPECT_EQ(q.value(r, 1).toDate(), QDate(2026, 4, 2));
        EXPECT_EQ(dm->dxMemR_DR.value(r, "NRGL").toInt(), 9);
        EXPECT_EQ(dm->dxMemR_DR.value(r, "DAGL").toDate(), QDate(2026, 4, 2));
    }
    // 5 was not archived: the number change set it aside first.
    EXPECT_EQ(stored("VddArh.dbf"), (QStringList{"5|51|2110|5|0|0", "5|52|2110|6|0|0"}));
    EXPECT_EQ(w->rememberedNumber(), 9);
    EXPECT_EQ(w->rememberedDate(), QDate(2026, 4, 2));
    EXPECT_EQ(shownRows(), (QStringList{"9|51|2110|0", "9|52|2110|4"}));
    EXPECT_TRUE(ui.texts().isEmpty());
}

TEST_F(RDistribTest, LoadWithoutAnItemArchivesAndRereadsWithoutEmptying) {
    makeVdd("Vdd.dbf", {row(5, "51", 2110, 5)});
    auto w = open();
    // A row stored behind the register's back shows up after the reload.
    makeVdd("Vdd.dbf", {row(5, "51", 2110, 5), row(5, "52", 2120, 6)});
    w->acExecExecute(0);
    EXPECT_EQ(stored("Vdd.dbf"), (QStringList{"5|51|2110|5|0|0", "5|52|2120|6|0|0"}));
    EXPECT_EQ(shownRows(), (QStringList{"5|51|2110|0", "5|52|2120|0"}));
    EXPECT_EQ(stored("VddArh.dbf").size(), 2);
    EXPECT_EQ(menuTexts(*w), QStringList{"№5"});
    // Archived now: a second F9 archives nothing more.
    w->acExecExecute(0);
    EXPECT_EQ(stored("VddArh.dbf").size(), 2);
}

TEST_F(RDistribTest, FailedArchiveListKeepsTheMenuItems) {
    makeVdd("VddArh.dbf", {row(2, "21", 2110, 1)});
    auto w = open();
    ASSERT_EQ(menuTexts(*w), QStringList{"№2"});
    QFile::remove(path("VddArh.dbf"));
    EXPECT_ANY_THROW(w->FillArchiveMenu());
    EXPECT_EQ(menuTexts(*w), QStringList{"№2"});
}

// --- the writer -----------------------------------------------------------------------------------

TEST_F(RDistribTest, WriterStoresTheRowWithItsRecordNumber) {
    struct Case {
        const char* riv;
        const char* nazb;  // as stored
        const char* mfo;
        const char* nlsk;
    } cases[] = {{"2", "Bank i", "300001", "26001"}, {"1", "", "", ""}};
    for (const Case& c : cases) {
        settings().cxRiv = QString::fromUtf8(c.riv);
        makeVdd("Vdd.dbf", {row(5, "51", 2110, 5)});
        auto w = open();
        Row r = row(5, "52", 2120, 0, 7, 4);
        r["NAZB"] = QStringLiteral("Bank і");
        r["MFO"] = 300001;
        r["NLSK"] = QStringLiteral("26001");
        post(r);
        w->acSaveDExecute(nullptr);
        sql::Query q(*data, "SELECT rowid, NAZB, MFO, NLSK, KVKD, NAZ FROM Vdd");
        q.exec();
        ASSERT_EQ(q.rowCount(), 2);
        EXPECT_EQ(q.value(1, 1).toString(), QString::fromUtf8(c.nazb)) << c.riv;
        EXPECT_EQ(q.value(1, 2).toString(), QString::fromUtf8(c.mfo)) << c.riv;
        EXPECT_EQ(q.value(1, 3).toString(), QString::fromUtf8(c.nlsk)) << c.riv;
        EXPECT_EQ(q.value(1, 4).toInt(), 0);
        EXPECT_EQ(dm->dxMemR_DR.value(1, distr::kRecNoColumn).toInt(), 2);
        EXPECT_EQ(dm->dxMemR_DR.value(1, "KVKD").toInt(), 0);
    }
}

TEST_F(RDistribTest, FailedWriteRemovesThePostedRow) {
    auto w = open();
    post(row(1, "11", 2110, 5));
    QFile::remove(path("Vdd.dbf"));  // the table is gone: the insert fails
    EXPECT_ANY_THROW(w->acSaveDExecute(nullptr));
    EXPECT_TRUE(dm->dxMemR_DR.isEmpty());
    EXPECT_TRUE(ui.texts().isEmpty());
}

// A row the disk cannot take, at each write of its append: the save fails with the table's name
// and that the disk is full, says nothing of a stored row, the working set holds only the stored
// row and the table is byte for byte as it was; the signers' change of every row is taken back
// whole. With room again the row is stored.
TEST_F(RDistribTest, WritesTheDiskCannotTakeAreRefusedAndTheTableStaysAsItWas) {
    makeVdd("Vdd.dbf", {row(5, "51", 2110, 5)});
    auto w = open();
    const QByteArray before = [&] {
        QFile f(path("Vdd.dbf"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const auto unchanged = [&] {
        QFile f(path("Vdd.dbf"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
        EXPECT_EQ(dm->dxMemR_DR.rowCount(), 1);
    };
    for (int nth = 1; nth <= 3; ++nth) {
        SCOPED_TRACE(nth);
        post(row(5, "52", 2120, 0, 7, 4));
        ui.clearShown();
        const failtest::FailingWrite failing(nth, ENOSPC, 0, "Vdd.dbf");
        try {
            w->acSaveDExecute(nullptr);
            ADD_FAILURE() << "stored";
        } catch (const std::exception& e) {
            EXPECT_TRUE(text::isWriteFailure(e));
            EXPECT_EQ(text::userMessageOf(e), "Файл " + path("Vdd.dbf") +
                                                  " не записано: на диску немає вільного місця. Звільніть місце на "
                                                  "диску й повторіть дію.");
        }
        EXPECT_TRUE(ui.texts().isEmpty());
        unchanged();
    }
    settings().Ker = QStringLiteral("Новий");
    {
        const failtest::FailingWrite failing(1, EIO, 0, "Vdd.dbf");
        ui.answer(true);
        EXPECT_ANY_THROW(w->ToolButton11Click());
        unchanged();
    }
    post(row(5, "52", 2120, 0, 7, 4));
    w->acSaveDExecute(nullptr);
    EXPECT_EQ(stored("Vdd.dbf").size(), 2);
    EXPECT_EQ(dm->dxMemR_DR.rowCount(), 2);
}

// --- another copy of the program on the same folder -----------------------------------------------
// What another copy did is written straight into the tables here; the races themselves, two copies
// at one moment, are in TwoCopiesTest.

// A row saved for distribution №1 after another copy has changed what Vdd.dbf holds: stored only
// where it still belongs to №1; otherwise refused with what happened, the register showing the new
// state and neither table touched.
TEST_F(RDistribTest, ARowForADistributionAnotherCopyHasChangedIsStoredOnlyWhereItStillBelongs) {
    const QString tail = QStringLiteral("\r\nРеєстр оновлено. Закрийте вікно введення й додайте запис знову.");
    enum Mine { Shows1, Loaded3RowsDeleted };
    const struct {
        const char* what;
        Mine mine;
        QList<Row> otherVdd, otherArchive;  // what the other copy left
        Row row;                            // posted by the dialog
        QString refusal;                    // empty: stored
        QStringList vddAfter;
        const char* numberAfter;
        QStringList shownAfter;
    } cases[] = {
        {"set aside and a new one begun", Shows1, {}, {row(1, "11", 2110, 1)}, row(1, "12", 2110, 2),
         "Запис до розподілу №1 не внесено: в іншій копії програми цей розподіл перенесено в архів і розпочато "
         "новий розподіл №2." + tail,
         {}, "2", {}},
        {"another one made current", Shows1, {row(2, "21", 2110, 3)}, {row(1, "11", 2110, 1)}, row(1, "12", 2110, 2),
         "Запис до розподілу №1 не внесено: в іншій копії програми поточним став розподіл №2." + tail,
         {"2|21|2110|3|0|0"}, "2", {"2|21|2110|0"}},
        {"a row added to the same", Shows1, {row(1, "11", 2110, 1), row(1, "13", 2110, 4)}, {}, row(1, "12", 2110, 2),
         "", {"1|11|2110|1|0|0", "1|13|2110|4|0|0", "1|12|2110|2|0|0"}, "1", {"1|11|2110|0", "1|12|2110|0"}},
        {"its rows deleted by the other", Shows1, {}, {}, row(1, "12", 2110, 2), "", {"1|12|2110|2|0|0"}, "1",
         {"1|11|2110|0", "1|12|2110|0"}},
        {"a number the register does not show", Shows1, {}, {}, row(2, "12", 2110, 2),
         "Запис до розподілу №2 не внесено: реєстр показує розподіл №1." + tail, {}, "1", {}},
        {"a loaded archived one whose rows it deleted itself", Loaded3RowsDeleted, {}, {row(3, "31", 2110, 1)},
         row(3, "32", 2110, 2), "", {"3|32|2110|2|0|0"}, "3", {"3|31|2110|3", "3|32|2110|0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeVdd("VddArh.dbf", {});
        makeVdd("Vdd.dbf", {row(1, "11", 2110, 1)});
        auto w = open();
        if (c.mine == Loaded3RowsDeleted) {
            makeVdd("VddArh.dbf", {row(3, "31", 2110, 1)});
            w->acExecExecute(3);
            ui.answer(true);
            w->acDeleteExecute();
            ASSERT_TRUE(stored("Vdd.dbf").isEmpty());
        }
        makeVdd("Vdd.dbf", c.otherVdd);
        makeVdd("VddArh.dbf", c.otherArchive);
        ui.clearShown();
        post(c.row);
        QString refusal;
        try {
            w->acSaveDExecute(nullptr);
            EXPECT_EQ(ui.texts(), QStringList{TfrmR_Distrib::kInserted});
        } catch (const std::exception& e) {
            refusal = QString::fromUtf8(e.what());
            EXPECT_TRUE(ui.texts().isEmpty());
        }
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(stored("Vdd.dbf"), c.vddAfter);
        QStringList archive;
        for (const Row& r : c.otherArchive)
            archive << QStringLiteral("%1|%2|%3|%4|0|0").arg(r["NRGL"].toString(), r["KOKPO"].toString(),
                                                              r["KEKV"].toString(), r["S1"].toString());
        EXPECT_EQ(stored("VddArh.dbf"), archive);
        EXPECT_EQ(w->BaseNum(), QString::fromLatin1(c.numberAfter));
        EXPECT_EQ(shownRows(), c.shownAfter);
    }
}

// "Новий" and a number change in a register whose distribution another copy has set aside for
// another one: the other is shown first, with what happened, and nothing is archived or renumbered
// unseen; a second "Новий" then sets the one shown aside.
TEST_F(RDistribTest, NewOrANumberChangeOverAnotherCopysCurrentDistributionShowsItFirst) {
    for (const bool renumber : {false, true}) {
        SCOPED_TRACE(renumber ? "number" : "new");
        makeVdd("VddArh.dbf", {});
        makeVdd("Vdd.dbf", {row(1, "11", 2110, 1)});
        auto w = open();
        makeVdd("VddArh.dbf", {row(1, "11", 2110, 1)});
        makeVdd("Vdd.dbf", {row(2, "21", 2110, 3)});
        ui.clearShown();
        if (renumber) {
            w->BaseNumEdit->setValue(5);
            w->BaseNumExit();
        } else {
            w->acNewExecute();
        }
        EXPECT_EQ(ui.texts(), QStringList{TfrmR_Distrib::changedElsewhereText(2, !renumber)});
        EXPECT_EQ(w->BaseNum(), "2");
        EXPECT_EQ(w->rememberedNumber(), 2);
        EXPECT_EQ(shownRows(), QStringList{"2|21|2110|0"});
        EXPECT_EQ(stored("Vdd.dbf"), QStringList{"2|21|2110|3|0|0"});
        EXPECT_EQ(stored("VddArh.dbf"), QStringList{"1|11|2110|1|0|0"});
        EXPECT_EQ(menuTexts(*w), QStringList{"№1"});
    }
    ui.clearShown();
    auto w = open();
    w->acNewExecute();
    EXPECT_TRUE(ui.texts().isEmpty());
    EXPECT_EQ(w->BaseNum(), "3");
    EXPECT_EQ(stored("VddArh.dbf"), (QStringList{"1|11|2110|1|0|0", "2|21|2110|3|0|0"}));
    EXPECT_TRUE(stored("Vdd.dbf").isEmpty());
}

// --- delete, marks, signers -----------------------------------------------------------------------

TEST_F(RDistribTest, DeleteNamesTheRecordOfTwoSharingAKey) {
    // A financing row and a payment row of one recipient share NRGL + KOKPO + KEKV + KPK.
    for (int victim : {0, 1}) {
        makeVdd("Vdd.dbf", {row(5, "51", 2110, 5, 0), row(5, "51", 2110, 0, 8)});
        auto w = open();
        ui.clearShown();
        dm->dxMemR_DR.setCurrentRow(victim);
        ui.answer(true);
        w->acDeleteExecute();
        EXPECT_EQ(ui.texts(), QStringList{TfrmR_Distrib::kDeleteQuestion});
        EXPECT_EQ(stored("Vdd.dbf"), QStringList{victim == 0 ? "5|51|2110|0|8|0" : "5|51|2110|5|0|0"});
        EXPECT_EQ(dm->dxMemR_DR.value(victim, "KVKD").toInt(), 3);
        EXPECT_EQ(dm->dxMemR_DR.value(1 - victim, "KVKD").toInt(), 0);
    }
}

TEST_F(RDistribTest, DeleteAsksOnlyForAStoredRowAndShowsItsFailure) {
    makeVdd("Vdd.dbf", {row(5, "51", 2110, 5), row(5, "52", 2110, 6)});
    auto w = open();
    // A marked row: nothing asked, nothing deleted.
    w->acEnabledExecute();
    w->acDeleteExecute();
    EXPECT_TRUE(ui.texts().isEmpty());
    EXPECT_EQ(stored("Vdd.dbf").size(), 2);
    // No answered: nothing.
    dm->dxMemR_DR.setCurrentRow(1);
    ui.answer(false);
    w->acDeleteExecute();
    EXPECT_EQ(stored("Vdd.dbf").size(), 2);
    EXPECT_EQ(dm->dxMemR_DR.value(1, "KVKD").toInt(), 0);
    // The record went away behind the register's back: the failure is shown, and the register
    // shows the distribution as the table holds it now.
    makeVdd("Vdd.dbf", {row(5, "51", 2110, 5)});
    ui.clearShown();
    ui.answer(true);
    w->acDeleteExecute();
    ASSERT_EQ(ui.shown().size(), 2);
    EXPECT_EQ(ui.shown().at(1).kind, ia::BoxKind::AppError);
    EXPECT_EQ(ui.shown().at(1).text, TfrmR_Distrib::kRecordChanged);
    EXPECT_EQ(shownRows(), QStringList{"5|51|2110|0"});
    EXPECT_EQ(stored("Vdd.dbf"), QStringList{"5|51|2110|5|0|0"});
}

// Another copy's "Стиснути базу документів" renumbers Vdd.dbf between the load and the write: a
// deleted record before the rows goes, the record number read for the financing row p now names the
// payment row q of the same key, and q's is gone. A delete or a cell edit of either writes nothing,
// says so, and the register shows the table as it is now; done again, it reaches the row meant.
TEST_F(RDistribTest, AWriteAfterAnotherCopyCompactedTheTableReachesTheRowShownOnly) {
    enum Write { Delete, Note };
    const struct {
        const char* what;
        Write write;
        int row;
        QStringList after;  // KOKPO|S1|S2|NAZ once done again
    } cases[] = {
        {"delete p", Delete, 0, {"51|0|8|"}},
        {"delete q", Delete, 1, {"51|5|0|"}},
        {"note of p", Note, 0, {"51|5|0|нова", "51|0|8|"}},
        {"note of q", Note, 1, {"51|5|0|", "51|0|8|нова"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeVdd("Vdd.dbf", {row(5, "59", 2110, 1), row(5, "51", 2110, 5, 0), row(5, "51", 2110, 0, 8)});
        ASSERT_EQ(Tdm::execute(*data, QStringLiteral("DELETE FROM Vdd WHERE KOKPO = '59'")), 1);
        auto w = open();
        compactTable(*data, QStringLiteral("Vdd.dbf"), QStringLiteral("Zvdd.Dbf"), QStringLiteral("VddTmp.Dbf"));
        const auto write = [&] {
            dm->dxMemR_DR.setCurrentRow(c.row);
            ui.clearShown();
            QString refused;
            try {
                if (c.write == Delete) {
                    ui.answer(true);
                    w->acDeleteExecute();
                } else {
                    QVariant v = QStringLiteral("нова");
                    w->cellEdited("NAZ", v);
                }
            } catch (const std::exception& e) {
                refused = QString::fromUtf8(e.what());
            }
            QStringList told = ui.texts();
            if (!refused.isEmpty())
                told << refused;
            return told;
        };
        const QStringList question = c.write == Delete ? QStringList{TfrmR_Distrib::kDeleteQuestion} : QStringList{};
        EXPECT_EQ(write(), question + QStringList{TfrmR_Distrib::kRecordChanged});
        EXPECT_EQ(dataRows("SELECT rowid, KOKPO, S1, S2, IFNULL(NAZ, '') FROM Vdd"), (QStringList{"1|51|5|0|", "2|51|0|8|"}));
        EXPECT_EQ(shownRows(), (QStringList{"5|51|2110|0", "5|51|2110|0"}));
        EXPECT_EQ(write(), question);
        EXPECT_EQ(dataRows("SELECT KOKPO, S1, S2, IFNULL(NAZ, '') FROM Vdd"), c.after);
    }
}

// The writer stores some values otherwise than the row shows them (at level 1 no bank, account or
// bank name; a department's name with Latin "i"): a row the register stored or edited itself is
// edited and deleted again as the record it is, never refused as changed by another copy.
TEST_F(RDistribTest, ARowTheRegisterWroteItselfIsWrittenAgain) {
    settings().cxRiv = QStringLiteral("1");
    fillMap("Uzl.dbf", {{{"UZL", 26}, {"VZL", 0}, {"NAMEK", "ГУ і область"}}});
    makeVdd("Vdd.dbf", {row(5, "51", 2110, 5)});
    auto w = open();
    Tdm::load(dm->dxMemR_Uzl, *ndi, dmsql::qrSelUzl);
    Row r = row(5, "52", 2120, 0, 7);
    r["MFO"] = 300001;
    r["NLSK"] = QStringLiteral("26001");
    r["NAZB"] = QStringLiteral("Банк і");
    r["NAZ"] = QVariant();
    post(r);
    w->acSaveDExecute(nullptr);
    MemTable& ws = dm->dxMemR_DR;
    ASSERT_EQ(ws.currentRow(), 1);
    QVariant uzl = 26;
    w->cellEdited("UZL", uzl);
    QVariant sum = QVariant::fromValue(Currency::parse("9"));
    w->cellEdited("S2", sum);
    EXPECT_EQ(dataRows("SELECT KOKPO, NOB, S2, S0, IFNULL(MFO, 0) FROM Vdd"),
              (QStringList{"51||0|5|0", "52|" + UkrIToLatin("ГУ і область") + "|9|9|0"}));
    ui.clearShown();
    ui.answer(true);
    w->acDeleteExecute();
    EXPECT_EQ(ui.texts(), QStringList{TfrmR_Distrib::kDeleteQuestion});
    EXPECT_EQ(stored("Vdd.dbf"), QStringList{"5|51|2110|5|0|0"});
}

// "Новий" (its button or Ctrl+N) pressed with the cursor in "Дата розподілу", nothing changed there:
// the distribution set aside keeps its date; the new one has today's, and leaving the date field
// unchanged then writes nothing.
TEST_F(RDistribTest, NewFromTheDateFieldKeepsTheDateOfTheDistributionItSetsAside) {
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Ctrl+N" : "button");
        makeVdd("VddArh.dbf", {});
        makeVdd("Vdd.dbf", {row(4, "41", 2110, 1), row(4, "42", 2110, 2)});
        auto w = open();
        ASSERT_TRUE(showActive(w.get()));
        w->cxDaglEdit->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), w->cxDaglEdit);
        ui.clearShown();
        if (byKey)
            pressKey(Qt::Key_N, Qt::ControlModifier);
        else
            w->findChild<QToolButton*>(QStringLiteral("btNew"))->click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(ui.texts().isEmpty());
        EXPECT_EQ(w->BaseNum(), "5");
        EXPECT_EQ(dataRows("SELECT NRGL, KOKPO, DAGL FROM VddArh"), (QStringList{"4|41|2026-03-01", "4|42|2026-03-01"}));
        EXPECT_TRUE(stored("Vdd.dbf").isEmpty());
        EXPECT_EQ(w->cxDaglEdit->date(), QDate(2026, 5, 14));
        EXPECT_EQ(QApplication::focusWidget(), w->cxAccountEdit);
        w->hide();
    }
}

TEST_F(RDistribTest, MarkToggleMatrix) {
    struct Case {
        QVariant before;
        int after;
    } cases[] = {{0, 4}, {QVariant(), 4}, {4, 0}, {3, 3}};
    for (const Case& c : cases) {
        makeVdd("Vdd.dbf", {row(5, "51", 2110, 5)});
        auto w = open();
        dm->dxMemR_DR.setValue(0, dm->dxMemR_DR.field("KVKD"), c.before);
        w->acEnabledExecute();
        EXPECT_EQ(dm->dxMemR_DR.value(0, "KVKD").toInt(), c.after) << c.before.toString().toStdString();
    }
    makeVdd("Vdd.dbf", {row(5, "1", 2110, 5), row(5, "2", 2110, 5), row(5, "3", 2110, 5)});
    auto w = open();
    dm->dxMemR_DR.setValue(1, dm->dxMemR_DR.field("KVKD"), 3);
    dm->dxMemR_DR.setCurrentRow(2);
    w->acEnableAllExecute();
    EXPECT_EQ(shownRows(), (QStringList{"5|1|2110|4", "5|2|2110|3", "5|3|2110|4"}));
    EXPECT_EQ(dm->dxMemR_DR.currentRow(), 0);
    dm->dxMemR_DR.setCurrentRow(2);
    w->acRecallAllExecute();
    EXPECT_EQ(shownRows(), (QStringList{"5|1|2110|0", "5|2|2110|3", "5|3|2110|0"}));
    EXPECT_EQ(dm->dxMemR_DR.currentRow(), 0);
    // The marks never reach the table.
    EXPECT_EQ(stored("Vdd.dbf"), (QStringList{"5|1|2110|5|0|0", "5|2|2110|5|0|0", "5|3|2110|5|0|0"}));
}

TEST_F(RDistribTest, SignersReplacedThroughTheLetterFix) {
    makeVdd("Vdd.dbf", {row(5, "51", 2110, 5), row(5, "52", 2110, 6)});
    settings().Ker = QStringLiteral("Іванів І.І.");
    settings().PKer = QStringLiteral("Директор");
    settings().Buh = QStringLiteral("Петрів П.П.");
    settings().PBuh = QStringLiteral("Головний бухгалтер");
    auto w = open();
    ui.answer(true);
    w->ToolButton11Click();
    EXPECT_EQ(ui.shown().at(0).text, TfrmR_Distrib::kSignersQuestion);
    sql::Query q(*data, "SELECT FN, PON, FB, POB FROM Vdd");
    q.exec();
    ASSERT_EQ(q.rowCount(), 2);
    const QStringList expected{UkrIToLatin(settings().Ker), UkrIToLatin(settings().PKer), UkrIToLatin(settings().Buh),
                               UkrIToLatin(settings().PBuh)};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(q.value(r, c).toString(), expected[c]);
            EXPECT_EQ(dm->dxMemR_DR.value(r, c == 0 ? "FN" : c == 1 ? "PON" : c == 2 ? "FB" : "POB").toString(), expected[c]);
        }
}

// A signer longer than its column: the failure is shown and neither the table nor the rows change.
TEST_F(RDistribTest, FailedSignersReplacementIsShownAndChangesNothing) {
    Row first = row(5, "51", 2110, 5);
    first["FN"] = QStringLiteral("Старий");
    makeVdd("Vdd.dbf", {first, row(5, "52", 2110, 6)});
    auto w = open();
    const auto signers = [] {
        QStringList out;
        for (int r = 0; r < dm->dxMemR_DR.rowCount(); ++r)
            out << QStringLiteral("%1|%2").arg(dm->dxMemR_DR.value(r, "FN").toString(),
                                                   dm->dxMemR_DR.value(r, "PON").toString());
        return out;
    };
    const QStringList before = signers();
    settings().Ker = QString(26, QChar(u'Я'));
    settings().PKer = QStringLiteral("Директор");
    ui.answer(true);
    w->acSigners->trigger();
    ASSERT_EQ(ui.shown().size(), 2);
    EXPECT_EQ(ui.shown().at(1).kind, ia::BoxKind::AppError);
    EXPECT_FALSE(ui.shown().at(1).text.contains("UPDATE")) << ui.shown().at(1).text.toStdString();
    EXPECT_TRUE(ui.shown().at(1).text.endsWith("\rЦе значення взято з «Налаштування» («Прізвище, ініціали керівника "
                                               "відомства»): скоротіть його там до 25 символів."))
        << ui.shown().at(1).text.toStdString();
    sql::Query q(*data, "SELECT IFNULL(FN, ''), IFNULL(PON, '') FROM Vdd");
    q.exec();
    ASSERT_EQ(q.rowCount(), 2);
    EXPECT_EQ(q.value(0, 0).toString(), "Старий");
    EXPECT_EQ(q.value(1, 0).toString(), "");
    EXPECT_EQ(q.value(0, 1).toString(), "");
    EXPECT_EQ(signers(), before);
}

TEST_F(RDistribTest, AddingNeedsAnAccount) {
    auto w = open();
    try {
        w->acInsertExecute();
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), TfrmR_Distrib::kNoAccount);
    }
}

TEST_F(RDistribTest, RegisterIsTheOpenContext) {
    {
        TfrmR_Distrib w;
        EXPECT_EQ(distr::distribRegister(), &w);
    }
    EXPECT_EQ(distr::distribRegister(), nullptr);
}

TEST_F(RDistribTest, HelpWindowOpensModally) {
    QString seen;
    ui.onModal([&seen](QDialog* d) {
        seen = d->windowTitle();
        return int(QDialog::Rejected);
    });
    ShowR_DistrHlp();
    EXPECT_EQ(seen, "Допомога");
    EXPECT_TRUE(TfrmR_DistrHlp::helpText().contains("Відмітити"));
}

}  // namespace

namespace {

TEST_F(RDistribTest, AccountChoiceSetsTheFundOrSaysTheAccountIsMissing) {
    fill("Rsk.dbf", {{1, "Загальний", 0}, {2, "Спеціальний", 0}});
    fill("AccDistr.dbf", {{2, "35120000000002", "Рахунок", 1011010, 0}});
    auto w = open();
    w->acNewExecute();
    ui.clearShown();
    // Typed key by key: nothing is said until the field is left.
    const auto type = [&](const QString& account) {
        for (int i = 1; i <= account.size(); ++i) {
            w->cxAccountEdit->setText(account.left(i));
            w->cxAccountEdit->setModified(true);
        }
        EXPECT_TRUE(ui.texts().isEmpty());
        Q_EMIT w->cxAccountEdit->editingFinished();
    };
    type("35120000000002");
    EXPECT_EQ(w->cxSk(), "2-Спеціальний");
    EXPECT_TRUE(ui.texts().isEmpty());
    type("35190000000009");
    EXPECT_EQ(ui.texts(), QStringList{"Рахунок 35190000000009 не внесено в довідник рахунків для розподілу!"});
    EXPECT_EQ(w->cxSk(), "2-Спеціальний");  // left as it was
    // The credit accounts were reloaded all the same.
    EXPECT_GE(dm->dxMemAccKr.fieldIndex("ACCOUNT"), 0);
}

}  // namespace
