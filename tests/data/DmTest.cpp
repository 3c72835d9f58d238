#include "data/clDm.h"

#include "DataFolderFixture.h"
#include "support/TableFiles.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iterator>

#include <memory>
#include <set>

namespace {

using Shown = ia::ScriptedInteraction::Shown;

const QList<QVariantList> kBudgets{
    {"9900000000", "Державний бюджет", 750, 7501, 0, QVariant(), "ДБ"},
    {"0910100000", "Обласний бюджет", 991, 0, 0, "Облфінуправління", "ПКВМБ"},
    {"0920100000", "Бюджет міста Івано-Франківськ", 992, QVariant(), 0, QVariant(), "ТКВМБ"},
};

class DmTest : public DataFolderTest {
protected:
    // The data module on `folder` with BUDG as given, as the folder change leaves it.
    Tdm& start(const QString& budg = QString()) {
        module = std::make_unique<Tdm>();
        if (!budg.isNull()) {
            settings().BUDG = budg;
            settings().VidB = budgVidb(budg);
        }
        return connect(folder);
    }
    Tdm& connect(const QString& f) {
        connectModule(f);
        module->LoadDataFolder();
        return *module;
    }
    QString book(const QString& name) const { return schema::tablePath(*schema::findTable(name), folder); }

    static std::set<qint64> codes(const MemTable& t, const QString& column) {
        std::set<qint64> out;
        for (int r = 0; r < t.rowCount(); ++r)
            out.insert(t.value(r, column).toLongLong());
        return out;
    }
};

TEST_F(DmTest, AnEmptyBudgetBookLeavesBudgAndVidBAsReadAndLoadsNoProgrammes) {
    fixture::fillBook(folder, "Pklvid", {{7501010, 10, "Апарат", "Апарат", ""}});
    Tdm& m = start("9900000000-750-ДБ-Держбюджет");
    EXPECT_TRUE(m.dxMemR_ZPBudg.isEmpty());
    EXPECT_EQ(settings().BUDG, "9900000000-750-ДБ-Держбюджет");
    EXPECT_EQ(settings().VidB, "ДБ");
    EXPECT_EQ(m.dxMemR_ZPP.fieldCount(), 0);
    EXPECT_TRUE(ui.shown().isEmpty());
    EXPECT_EQ(m.dxMemR_ZPB.fieldCount(), 3);  // the empty books still give their columns
}

TEST_F(DmTest, TheBudgetIsFoundByCodeAndKvkOrTheFirstRowServes) {
    fixture::fillBook(folder, "Budget", kBudgets);
    fixture::fillBook(folder, "Pklvid", {{7501010, 111, "A", "A", ""},
                                         {9911010, 111, "B", "B", ""},
                                         {9921010, 111, "C", "C", ""},
                                         {9910160, 111, "D", "D", ""}});
    const struct {
        QString budg;
        int row;
        QString budgAfter;  // empty: unchanged
        QString vidB;
        std::set<qint64> programmes;
    } cases[] = {
        {"0910100000-991-ПКВМБ-Обласний бюджет", 1, "", "ПКВМБ", {9911010, 9910160}},
        {"0910100000-991-Обласний бюджет", 1, "", "ПКВМБ", {9911010, 9910160}},
        {"0910100000-992-ПКВМБ-Обласний", 0, "", "ДБ", {7501010}},
        {"0910100000-x-ПКВМБ-Обласний", 0, "", "ДБ", {7501010}},  // not a number: no match, no crash
        {"0910100000", 0, "", "ДБ", {7501010}},
        {"<невизначено>", 0, "9900000000-750-Державний бюджет", "ДБ", {7501010}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.budg.toStdString());
        Tdm& m = start(c.budg);
        EXPECT_EQ(m.dxMemR_ZPBudg.currentRow(), c.row);
        EXPECT_EQ(settings().BUDG, c.budgAfter.isEmpty() ? c.budg : c.budgAfter);
        EXPECT_EQ(settings().BudgChosen, !c.budgAfter.isEmpty());
        EXPECT_EQ(settings().VidB, c.vidB);
        EXPECT_EQ(codes(m.dxMemR_ZPP, "Kpk"), c.programmes);
        EXPECT_TRUE(ui.shown().isEmpty());
    }
    EXPECT_EQ(module->budgetFourParts(), "9900000000-750-ДБ-Державний бюджет");
}

// A programme belongs to the KVK its seven digits begin with; the book keeps both as numbers, so
// KVK 15 is 015, and the programme 0150101 reads 150101.
TEST_F(DmTest, TheProgrammesOfTheBudgetAreThoseOfItsKvkAtThreeDigits) {
    fixture::fillBook(folder, "Budget", {{"9900000000", "Державний бюджет", 15, 0, 0, QVariant(), "ДБ"}});
    fixture::fillBook(folder, "Pklvid", {{150101, 111, "A", "A", ""},
                                         {151010, 111, "B", "B", ""},
                                         {1501010, 111, "C", "C", ""},
                                         {1511010, 111, "D", "D", ""}});
    Tdm& m = start("9900000000-15-ДБ-Державний бюджет");
    EXPECT_EQ(codes(m.dxMemR_ZPP, "Kpk"), (std::set<qint64>{150101, 151010}));
}

TEST_F(DmTest, AMissingBookIsNamedItsCacheEmptiedAndTheNextStepRuns) {
    fixture::fillBook(folder, "Budget", kBudgets);
    fixture::fillBook(folder, "Bnk", {{820172, "ГУДКСУ", "1"}});
    fixture::fillBook(folder, "Rsk", {{1, "Загальний фонд", 0}});
    Tdm& m = start("9900000000-750-ДБ-Державний бюджет");
    ASSERT_EQ(m.dxMemR_ZPB.rowCount(), 1);

    // The same folder loses two books; the next folder change reports them in step order.
    QFile::remove(book("Bnk"));
    QFile::remove(book("KLstt"));
    QFile::remove(book("Pklvid"));
    QFile junk(book("Bnp"));  // a broken file fails its step the same way
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
    junk.write("not a table");
    junk.close();
    connect(folder);
    const QString second = "\r\nПеревірте його існування в папці ...\\NDI";
    // The broken file is there: it is named as a book that could not be read, and why.
    EXPECT_EQ(ui.texts(), QStringList({"Файл Bnk.dbf не знайдено!" + second, "Файл Pklvid.dbf не знайдено!" + second,
                                       "Файл Klstt.dbf не знайдено!" + second,
                                       "Не вдалося прочитати довідник Bnp.dbf.\r\nФайл " + book("Bnp") +
                                           " не є таблицею dBase.\r\nПеревірте цей файл у папці ...\\NDI"}));
    EXPECT_EQ(ui.shown().first().kind, ia::BoxKind::Message);
    EXPECT_TRUE(m.dxMemR_ZPB.isEmpty());
    EXPECT_EQ(m.dxMemR_ZPB.fieldCount(), 3);
    EXPECT_EQ(m.dxMemR_SK.rowCount(), 1);  // the steps after the failures ran
    EXPECT_EQ(m.dxMemR_ZPBudg.rowCount(), 3);
}

TEST_F(DmTest, LocalBudgetsReopenTheirClassificationsOnlyWhenTheFileIsThere) {
    fixture::fillBook(folder, "Budget", kBudgets);
    fixture::fillBook(folder, "TPklvkmb", {{"1010", 111, "Т", "Т", ""}});
    fixture::fillBook(folder, "Kvk_mb", {{991, "Облфін", "Обласне фінуправління"}});
    Tdm& m = start("0910100000-991-ПКВМБ-Обласний бюджет");
    EXPECT_EQ(m.qrSelTPklvkmb.rowCount(), 1);
    EXPECT_EQ(m.qrSelKVK_MB.rowCount(), 1);

    QFile::remove(book("Kvk_mb"));
    connect(folder);
    EXPECT_TRUE(ui.shown().isEmpty());
    EXPECT_EQ(m.qrSelKVK_MB.rowCount(), 0);  // not reopened, and nothing of the last folder kept
    EXPECT_EQ(m.qrSelTPklvkmb.rowCount(), 1);

    settings().BUDG = "9900000000-750-ДБ-Державний бюджет";
    connect(folder);
    EXPECT_EQ(settings().VidB, "ДБ");
    EXPECT_EQ(m.qrSelTPklvkmb.rowCount(), 0);
}

TEST_F(DmTest, EconomicCodeSubsets) {
    const qint64 all[] = {2110, 2111, 2200, 2210, 2270, 2280, 2281, 2282, 2610, 2700, 2800,
                          3120, 3210, 4110, 4113, 4120, 4002, 4112, 4210, 5000, 9000};
    QList<QVariantList> rows;
    for (qint64 k : all)
        rows.append({k, "К" + QString::number(k), QVariant(), QVariant()});
    fixture::fillBook(folder, "KLstt", rows);
    Tdm& m = start();
    EXPECT_EQ(m.dxMemR_ZPK.rowCount(), int(std::size(all)));

    const struct {
        const char* name;
        QString sql;
        std::set<qint64> in;
    } cases[] = {
        // 2110 excluded by list, 2200 by mod 100, 4110 by its thousands digit; 2800 by the or.
        {"A", dmsql::qrSelKekvA, {2111, 2210, 2281, 2282, 2610, 2800, 3210, 9000}},
        {"APv", dmsql::qrSelKekvAPv,
         {2111, 2210, 2280, 2281, 2282, 2610, 2800, 3210, 4110, 4113, 4120, 4002, 4112, 4210, 9000}},
        {"Sh", dmsql::qrSelKekvSh, {2110, 2270, 2281, 2282, 2700, 5000}},
        {"ShPv", dmsql::qrSelKekvShPv, {2110, 2270, 2281, 2282, 2700, 5000}},
        {"Cr", dmsql::qrSelKekvCr, {4002, 4110, 4113, 4112, 4210}},
        {"CrP", dmsql::qrSelKekvCrP, {4002, 4120}},
        {"pv", dmsql::qrSelKEKVpv, {2281, 2282, 3210, 2610, 4113}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m.SelKekv(c.sql);
        EXPECT_EQ(codes(m.dxMemR_ZPK, "Kekv"), c.in);
    }
    m.SelKekv(dmsql::qrSelKEKV);
    EXPECT_EQ(m.dxMemR_ZPK.value(0, "Kekv").toLongLong(), 2110);  // in code order
    EXPECT_EQ(m.dxMemR_ZPK.rowCount(), int(std::size(all)));
}

TEST(VzlRegion, FromCxObl) {
    const QStringList in{"26", "2605", "605", "", "6", " 6", "26051"};
    const QStringList out{"26", "26", "06", "00", "6", " 6", "26"};
    for (int i = 0; i < in.size(); ++i)
        EXPECT_EQ(vzlRegion(in[i]), out[i]) << in[i].toStdString();
}

TEST(AccountMasks, ByVidB) {
    EXPECT_EQ(accountMasks("ДБ"), QStringList({"351%", "352%", "37%", "31%", "44%", "44%"}));
    EXPECT_EQ(accDisKrMasks("ДБ"), QStringList({"351%", "352%", "907%", "31%", "32%"}));
    for (const QString& other : QStringList{"ПКВМБ", "ТКВМБ", ""}) {
        EXPECT_EQ(accountMasks(other), QStringList({"353%", "354%", "37%", "31%", "44%", "32%"}));
        EXPECT_EQ(accDisKrMasks(other), QStringList({"353%", "354%", "907%", "31%", "32%"}));
    }
}

TEST_F(DmTest, PayerAccountsOfOneFundKeepBlankStatesAndDropDeletedOnes) {
    fixture::fillBook(folder, "Accounts", {{1, "35411000000001", "A", 7501010, QVariant()},
                                           {1, "35412000000002", "B", 7501010, 3},
                                           {1, "32411000000003", "C", 7501010, 0},
                                           {2, "35413000000004", "D", 7501010, 1},
                                           {1, "26000000000005", "E", 7501010, 0}});
    Tdm& m = start("0910100000-991-ПКВМБ-Обласний бюджет");
    m.SelACC("1");
    QStringList accounts;
    for (int r = 0; r < m.dxMemR_ACC.rowCount(); ++r)
        accounts << m.dxMemR_ACC.value(r, "Account").toString();
    EXPECT_EQ(accounts, QStringList({"35411000000001", "32411000000003"}));

    // The book itself shows every masked account of the budget's kind.
    settings().VidB = "ДБ";
    ASSERT_TRUE(m.prepareBook(Book::Acc));
    EXPECT_EQ(m.dxMemR_ACC.rowCount(), 0);
    settings().VidB = "ПКВМБ";
    ASSERT_TRUE(m.prepareBook(Book::Acc));
    EXPECT_EQ(m.dxMemR_ACC.rowCount(), 4);
}

TEST_F(DmTest, RecipientsAndPurposesAreAddedThroughTheSharedStatements) {
    Tdm& m = start();
    EXPECT_EQ(m.MaxBnpNom(), 0);
    m.InsertBnp(m.MaxBnpNom() + 1, "Оплата праці", 0);
    m.InsertBnp(m.MaxBnpNom() + 1, "Комунальні послуги", 0);
    EXPECT_EQ(m.MaxBnpNom(), 2);

    m.InsertOtr(820172, "35411000000001", "12345678", "ТОВ Зоря", 0);
    m.InsertOtr(820172, "35411000000002", "12345678", "ТОВ Схід", 0);
    EXPECT_EQ(m.UpdateOtrName("ТОВ Зоря-2", 820172, "35411000000001", "12345678"), 1);
    m.SelOtr(820172);
    ASSERT_EQ(m.dxMemR_OTR.rowCount(), 2);
    EXPECT_EQ(m.dxMemR_OTR.value(0, "Polut").toString(), "ТОВ Зоря-2");
    EXPECT_EQ(m.dxMemR_OTR.value(1, "Polut").toString(), "ТОВ Схід");
}

TEST_F(DmTest, BookPreparations) {
    fixture::fillBook(folder, "Uzl", {{26, 0, 0, "", "", "", "Івано-Франківське"},
                                      {26, 5, 0, "", "", "", "Калуське"},
                                      {6, 1, 0, "", "", "", "Житомирське"}});
    fixture::fillBook(folder, "Budget", kBudgets);
    Tdm& m = start("0910100000-991-ПКВМБ-Обласний бюджет");
    ASSERT_EQ(m.dxMemR_Uzl.rowCount(), 1);

    // The district departments of the region: not for the republic level.
    settings().cxRiv = "1";
    settings().cxObl = "2605";
    ASSERT_TRUE(m.prepareBook(Book::AccKr));
    EXPECT_EQ(m.dxMemR_Vzl.fieldCount(), 0);
    settings().cxRiv = "2";
    ASSERT_TRUE(m.prepareBook(Book::Fpo));
    EXPECT_EQ(codes(m.dxMemR_Vzl, "Vzl"), (std::set<qint64>{0, 5}));

    // The budget book is positioned by the field's text.
    ASSERT_TRUE(m.prepareBook(Book::Budg, "0920100000-992-Бюджет"));
    EXPECT_EQ(m.dxMemR_ZPBudg.currentRow(), 2);

    // Failures: the network book names its file alone; a failed reload keeps the cache.
    QFile::remove(folder + "/Fpo.dbf");
    EXPECT_FALSE(m.prepareBook(Book::Fpo));
    QFile::remove(book("Budget"));
    EXPECT_FALSE(m.prepareBook(Book::Budg, "0920100000-992-Бюджет"));
    EXPECT_EQ(m.dxMemR_ZPBudg.rowCount(), 3);
    EXPECT_EQ(ui.texts(), QStringList({"Файл Fpo.dbf не знайдено!",
                                       "Файл Budget.dbf не знайдено!\r\nПеревірте його існування в папці ...\\NDI"}));
}

// A replaced book reloads exactly the caches read from it, by its file name in any letter case;
// a file no cache is read from reloads nothing.
TEST_F(DmTest, AReplacedBookReloadsItsOwnCaches) {
    // Row `i` of each book, by column name; every row passes the statement that loads its cache.
    const auto row = [](const QString& table, int i) {
        const QMap<QString, QVariantMap> rows{
            {"Uzl", {{"UZL", 26 + i}, {"VZL", 0}, {"NAMEK", "Обласне"}}},
            {"Bnk", {{"MFO", 300001 + i}, {"NAZ", "Банк"}}},
            {"Budget", {{"CODE", QString("09%1").arg(10100000 + i)}, {"NAME", "Бюджет"}, {"KVK", 991 + i}, {"TAG", 0},
                        {"VIDB", "ПКВМБ"}}},
            {"Pklvid", {{"KPK", 9911010 + i}, {"KFK", 111}, {"NAMEK", "Програма"}}},
            {"Klvid", {{"KFK", 1011 + i}, {"NAMEK", "Функція"}}},
            {"PklvidMb", {{"KPK", 7510160 + i}, {"NAMEK", "Програма"}}},
            {"TPklvkmb", {{"KTPK", QString::number(1010 + i)}, {"KFK", 111}, {"NAMEK", "Типова"}}},
            {"Kvk_mb", {{"KVK", 991 + i}, {"NAMEK", "Відомство"}}},
            {"Klstt", {{"KEKV", 2210 + i}, {"NAMEK", "Код"}}},
            {"Bnp", {{"NOM", 1 + i}, {"NAP", "Оплата"}, {"NOMG", 1}}},
            {"Rsk", {{"SK", 1 + i}, {"NSK", "Фонд"}}},
        };
        QVariantList values;
        for (const dbf::Field& f : schema::findTable(table)->fields)
            values << rows.value(table).value(f.name);
        return values;
    };
    const auto fillAll = [&](int rows) {
        for (const char* table : {"Uzl", "Bnk", "Budget", "Pklvid", "Klvid", "PklvidMb", "TPklvkmb", "Kvk_mb", "Klstt",
                                  "Bnp", "Rsk"}) {
            QList<QVariantList> list;
            for (int i = 0; i < rows; ++i)
                list << row(table, i);
            fixture::fillBook(folder, table, list);
        }
    };
    fillAll(1);
    Tdm& m = start("0910100000-991-ПКВМБ-Бюджет");
    // The programmes come before the budgets: the budget step reads them again too.
    const struct {
        const char* file;  // as "Запис" names it
        MemTable* cache;
    } cases[] = {
        {"Uzl.dbf", &m.dxMemR_Uzl},          {"BNK.dbf", &m.dxMemR_ZPB},         {"Pklvid.dbf", &m.dxMemR_ZPP},
        {"budget.DBF", &m.dxMemR_ZPBudg},    {"KLVID", &m.dxMemR_ZPF},           {"PklvidMB.dbf", &m.dxMemR_ZppMb},
        {"TPklvkmb.dbf", &m.qrSelTPklvkmb}, {"KVK_MB.dbf", &m.qrSelKVK_MB},     {"KLSTT.dbf", &m.dxMemR_ZPK},
        {"Bnp.dbf", &m.dxMemR_BNP},          {"Rsk.dbf", &m.dxMemR_SK},
    };
    for (const auto& c : cases)
        ASSERT_EQ(c.cache->rowCount(), 1) << c.file;

    fillAll(2);  // every book has a new edition on disk
    for (const char* other : {"Призначення 2.dat", "BNK.dat", "Accounts.dbf"})
        EXPECT_TRUE(m.reloadBook(other)) << other;
    for (const auto& c : cases)
        EXPECT_EQ(c.cache->rowCount(), 1) << c.file;

    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].file);
        EXPECT_TRUE(m.reloadBook(cases[k].file));
        for (size_t j = 0; j < std::size(cases); ++j)
            EXPECT_EQ(cases[j].cache->rowCount(), j <= k ? 2 : 1) << cases[j].file;
    }
    EXPECT_EQ(m.dxMemR_ZPBudg.currentRow(), 0);  // still the current budget
    EXPECT_EQ(settings().VidB, "ПКВМБ");
    EXPECT_TRUE(ui.shown().isEmpty()) << ui.texts().join('|').toStdString();

    // A book that cannot be read is told as the folder change tells it, and its cache emptied.
    QFile::remove(book("Bnk"));
    EXPECT_FALSE(m.reloadBook("BNK.dbf"));
    EXPECT_EQ(ui.texts(), QStringList{"Файл Bnk.dbf не знайдено!\r\nПеревірте його існування в папці ...\\NDI"});
    EXPECT_TRUE(m.dxMemR_ZPB.isEmpty());
}

TEST_F(DmTest, NetworkOfOneRegionFromTheDataFolder) {
    fixture::fillBook(folder, "Fpo", {{1, 1, 991, 26, 1, 1, 123, 26, 5, 1, 1, "Школа", "Школа №1", "1111"},
                                      {1, 1, 991, 6, 1, 1, 124, 6, 1, 1, 1, "Лікарня", "Лікарня", "2222"}});
    Tdm& m = start();
    m.SelFpo(26);
    ASSERT_EQ(m.dxMemR_FPO.rowCount(), 1);
    EXPECT_EQ(m.dxMemR_FPO.value(0, "kpol").toLongLong(), 123);
    EXPECT_EQ(m.dxMemR_FPO.fields().first().name.toLower(), "ips");
}

}  // namespace

using tablefile::Broken;

// A book whose file is there but cannot be read is reported at the folder change as unread, with
// why, and every check
// against its cache then names the book as unread, whether the cache was read before (and is now
// emptied) or never; once the book reads again, the checks find their codes.
TEST_F(DmTest, ChecksAgainstABookThatCouldNotBeReadNameTheBook) {
    const QString unread = "Не вдалося прочитати довідник Klstt.dbf.\r\nПеревірте цей файл у папці ...\\NDI";
    for (const Broken how : {Broken::Empty, Broken::Garbage, Broken::WrongHeaderLength, Broken::UnknownType}) {
        for (const bool readBefore : {false, true}) {
            SCOPED_TRACE(std::string(tablefile::brokenName(how)) + (readBefore ? ", read before" : ", never read"));
            fixture::fillBook(folder, "Budget", kBudgets);
            fixture::fillBook(folder, "Klstt", {{2210, "Предмети"}, {2240, "Послуги"}});
            if (readBefore) {
                Tdm& m = start("9900000000-750-ДБ-Державний бюджет");
                ASSERT_EQ(m.dxMemR_ZPK.rowCount(), 2);
                EXPECT_EQ(m.checkInBook(m.dxMemR_ZPK, "Kekv", 2240, "Невірний код КЕКВ"), QString());
            }
            ASSERT_TRUE(tablefile::breakTable(book("Klstt"), how));
            ui.clearShown();
            Tdm& m = readBefore ? connect(folder) : start("9900000000-750-ДБ-Державний бюджет");
            // The file is there: not "not found", but a book that could not be read, and why.
            ASSERT_EQ(ui.texts().size(), 1);
            const QString told = ui.texts()[0];
            EXPECT_TRUE(told.startsWith("Не вдалося прочитати довідник Klstt.dbf.\r\n")) << told.toStdString();
            EXPECT_TRUE(told.endsWith("\r\nПеревірте цей файл у папці ...\\NDI")) << told.toStdString();
            EXPECT_TRUE(told.contains(book("Klstt"))) << told.toStdString();
            EXPECT_FALSE(told.contains("не знайдено")) << told.toStdString();

            EXPECT_EQ(m.checkInBook(m.dxMemR_ZPK, "Kekv", 2240, "Невірний код КЕКВ"), unread);
            EXPECT_EQ(m.checkInBook(m.dxMemR_ZPK, "Kekv", QVariant(), "Невірний код КЕКВ"), "Невірний код КЕКВ");
            EXPECT_THROW(m.findInBook(m.dxMemR_ZPK, "Kekv", 2240), BookUnreadError);
            try {
                m.requireBook(m.dxMemR_ZPK);
                ADD_FAILURE() << "no error";
            } catch (const std::exception& e) {
                EXPECT_EQ(text::userMessageOf(e), unread);
            }
            // The other books read: their checks are as ever.
            EXPECT_EQ(m.checkInBook(m.dxMemR_ZPBudg, "Code", "9900000000", "Немає"), QString());

            fixture::fillBook(folder, "Klstt", {{2210, "Предмети"}, {2240, "Послуги"}});
            EXPECT_TRUE(m.reloadBook("Klstt.dbf"));
            EXPECT_EQ(m.checkInBook(m.dxMemR_ZPK, "Kekv", 2240, "Невірний код КЕКВ"), QString());
            EXPECT_EQ(m.checkInBook(m.dxMemR_ZPK, "Kekv", 2250, "Невірний код КЕКВ"), "Невірний код КЕКВ");
            module.reset();
        }
    }
}

// A book of the folder change that no load has filled has no columns: a check against it names
// the book. A cache that windows fill when they need it, or a table of the program's own, holds
// nothing until then.
TEST_F(DmTest, ACacheNeverLoadedIsABookNotReadOnlyForTheBooksOfTheFolderChange) {
    Tdm& m = start("9900000000-750-ДБ-Державний бюджет");
    MemTable own;
    const struct {
        MemTable* cache;
        const char* column;
        const char* unreadFile;  // nullptr: the code is simply not found
    } cases[] = {{&m.dxMemR_ZPK, "Kekv", "Klstt.dbf"},   {&m.dxMemR_ZPB, "Mfo", "Bnk.dbf"},
                 {&m.dxMemR_ZPF, "Kfk", "Klvid.dbf"},    {&m.dxMemR_ACC, "Account", nullptr},
                 {&m.dxMemR_OTR, "Scep", nullptr},       {&m.dxMemR_FPO, "Kpol", nullptr},
                 {&own, "Kekv", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        c.cache->setFields({});
        EXPECT_EQ(m.checkInBook(*c.cache, c.column, 1, "Немає"),
                  c.unreadFile ? bookUnreadText(QString::fromLatin1(c.unreadFile)) : QString("Немає"));
        if (c.unreadFile)
            EXPECT_THROW(m.requireBook(*c.cache, c.column), BookUnreadError);
        else
            EXPECT_NO_THROW(m.requireBook(*c.cache, c.column));
    }
    EXPECT_EQ(bookUnreadText("Fpo.dbf"), "Не вдалося прочитати довідник Fpo.dbf.");
}

// A book a window reads for itself is told and marked as the folder change tells and marks it: a
// file that is there but does not read is named as unread with why, the cache is emptied (no rows
// of an earlier read answer for it) and every check names the book until a read succeeds; a file
// that is not there is "not found", the network book of the data folder without the line of NDI;
// leaving quietly passes through with nothing said and the cache as it was.
TEST_F(DmTest, ABookAWindowReadsForItselfIsToldAndMarkedAsTheFolderChangeDoes) {
    fixture::fillBook(folder, "Budget", kBudgets);
    fixture::fillBook(folder, "Klstt", {{2210, "Предмети"}, {2240, "Послуги"}});
    Tdm& m = start("9900000000-750-ДБ-Державний бюджет");
    const auto readKlstt = [&m] {
        return m.readBook(m.dxMemR_ZPK, m.ndi(), "Klstt.dbf", [&m] { m.SelKekv(dmsql::qrSelKEKV); });
    };
    ui.clearShown();
    EXPECT_TRUE(readKlstt());
    EXPECT_EQ(m.dxMemR_ZPK.rowCount(), 2);

    // Leaving quietly.
    EXPECT_THROW(m.readBook(m.dxMemR_ZPK, m.ndi(), "Klstt.dbf", [] { throw ia::SilentAbort(); }), ia::SilentAbort);
    EXPECT_EQ(m.dxMemR_ZPK.rowCount(), 2);
    EXPECT_NO_THROW(m.requireBook(m.dxMemR_ZPK, "Kekv"));

    // There, but not a table.
    const QByteArray sound = tablefile::bytesOf(book("Klstt"));
    ASSERT_TRUE(tablefile::breakTable(book("Klstt"), Broken::Garbage));
    EXPECT_FALSE(readKlstt());
    ASSERT_EQ(ui.texts().size(), 1);
    EXPECT_TRUE(ui.texts()[0].startsWith("Не вдалося прочитати довідник Klstt.dbf.\r\n")) << ui.texts()[0].toStdString();
    EXPECT_TRUE(ui.texts()[0].contains(QDir::toNativeSeparators(book("Klstt")))) << ui.texts()[0].toStdString();
    EXPECT_TRUE(m.dxMemR_ZPK.isEmpty());
    EXPECT_EQ(m.checkInBook(m.dxMemR_ZPK, "Kekv", 2240, "Невірний код КЕКВ"),
              "Не вдалося прочитати довідник Klstt.dbf.\r\nПеревірте цей файл у папці ...\\NDI");

    // Sound again: read, and the checks find their codes.
    QFile f(book("Klstt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(sound), sound.size());
    f.close();
    ui.clearShown();
    EXPECT_TRUE(readKlstt());
    EXPECT_TRUE(ui.texts().isEmpty());
    EXPECT_EQ(m.checkInBook(m.dxMemR_ZPK, "Kekv", 2240, "Невірний код КЕКВ"), QString());

    // Not there: the network book of the data folder.
    QFile::remove(schema::tablePath(*schema::findTable("Fpo"), folder));
    EXPECT_FALSE(m.readBook(m.dxMemR_FPO, m.data(), "Fpo.dbf", [&m] { m.SelFpo(26); }));
    EXPECT_EQ(ui.texts(), QStringList{"Файл Fpo.dbf не знайдено!"});
    EXPECT_THROW(m.requireBook(m.dxMemR_FPO), BookUnreadError);
}
