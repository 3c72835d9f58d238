// A table or book whose header's length field says more than its header is (its first record's
// bytes counted in the header), met as a user meets it: the legal commitments of the register
// are not shown as none, and a new commitment is not written over the last of them — both name
// the file and what was found, and the file stays byte for byte; a book so damaged is a book
// that could not be read, not a book without the code.

#include "AprilRegisterFixture.h"

#include "commitments/Register.h"
#include "commitments/clCommitUr.h"
#include "documents/clR_Docum.h"
#include "platform/dbf/DbfFile.h"
#include "platform/text/Currency.h"
#include "platform/text/Words.h"
#include "platform/widgets/Editors.h"
#include "refbooks/clKEKVn.h"
#include "schema/Schema.h"
#include "support/TableFiles.h"

#include <QComboBox>
#include <QDialog>
#include <QTabWidget>
#include <QDir>
#include <QFile>
#include <QLineEdit>

namespace {

using aprilreg::kAcc;
using aprilreg::kToday;

Currency whole(qint64 v) { return Currency::fromWhole(v); }

QVariantMap legal(int np, const QString& ndoc) {
    return {{"OP", 0},
            {"NP", np},
            {"DATER", kToday},
            {"EDRPOUR", "12345678"},
            {"RRAX", kAcc},
            {"KVK", 101},
            {"KPK", 1011010},
            {"KPOL", 12345},
            {"S", QVariant::fromValue(whole(100))},
            {"KEKV", 2240},
            {"SO", QVariant::fromValue(whole(0))},
            {"DATEDOC", QDate(2026, 4, 1)},
            {"NDOC", ndoc},
            {"SK", 1},
            {"NAMER", "Ліцей"},
            {"DATEPOCH", QDate(2026, 4, 1)},
            {"DATETERM", QDate(2026, 12, 31)},
            {"BUDGET", "9900000000"},
            {"NREE", 1}};
}

// The header's length field of the table file at `path` made `more` bytes higher.
void lengthPlus(const QString& path, int more) {
    QByteArray bytes = tablefile::bytesOf(path);
    const int length = quint8(bytes[8]) | quint8(bytes[9]) << 8;
    bytes[8] = char((length + more) & 0xFF);
    bytes[9] = char((length + more) >> 8);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QString pathOf(const char* table, const QString& folder) {
    return schema::tablePath(*schema::findTable(QString::fromLatin1(table)), folder);
}

}  // namespace

class HeaderLengthTest : public AprilRegisterTest {
protected:
    void SetUp() override {
        AprilRegisterTest::SetUp();
        // What the program tells of a table whose count disagrees with its file: it must say
        // nothing here.
        dbf::setDamageTeller([](const QString& text) { ia::ui().warning(text); });
        Settings& s = settings();
        s.NameR = QStringLiteral("Ліцей");
        s.EDRPOU = QStringLiteral("12345678");
        s.BUDG = QStringLiteral("0100000000-10-ДБ-Обласний бюджет");
        s.VidB = QStringLiteral("ДБ");
        DocTest::fill("Klstt.dbf", {{{"KEKV", 2111}, {"NAMEK", "Заробітна плата"}},
                                    {{"KEKV", 2210}, {"NAMEK", "Предмети"}},
                                    {{"KEKV", 2240}, {"NAMEK", "Послуги"}},
                                    {{"KEKV", 2250}, {"NAMEK", "Відрядження"}},
                                    {{"KEKV", 2800}, {"NAMEK", "Інші видатки"}}});
        DocTest::fill("Accounts.dbf", {{{"SK", 2}, {"ACCOUNT", kAcc}, {"NAZ", "Рахунок"}, {"KPK", 1011010}, {"TAG", 0}}});
        DocTest::fill("Budget.dbf", {{{"CODE", "0100000000"}, {"NAME", "Обласний бюджет"}, {"KVK", 10}, {"KPOL", 12345},
                                      {"TAG", 0}, {"VIDB", "ДБ"}}});
        DocTest::fill("TPklvkmb.dbf", {{{"KTPK", "1010"}, {"KFK", 70101}}});
        loadCaches();
        reg.Period = docs::PeriodKind::Month;
    }
    void TearDown() override {
        dbf::setDamageTeller(nullptr);
        AprilRegisterTest::TearDown();
    }
    void loadCaches() {
        load(dm->dxMemR_ZPK, dmsql::qrSelKEKV);
        load(dm->dxMemR_ACC, QStringLiteral("SELECT Sk, Account, Naz, Kpk, Tag FROM Accounts"));
        load(dm->dxMemR_ZPBudg, dmsql::qrSelBudg);
        load(dm->qrSelTPklvkmb, dmsql::qrSelTPklvkmb);
    }
    std::unique_ptr<TfrmCommitUr> adding() {
        auto w = std::make_unique<TfrmCommitUr>(dm->dxMemR_ZU, 1);
        w->prepare();
        w->KEKV->setText("2240");
        w->nDoc->setText("Д-7");
        w->Amount->setValue(whole(1000));
        w->Note->setText("Умова");
        return w;
    }
    QStringList errors() const {
        QStringList out;
        for (const Shown& s : ui.shown())
            if (s.kind == ia::BoxKind::Error || s.kind == ia::BoxKind::AppError)
                out << s.text;
        return out;
    }
    // Files beside the tables that a write that put a table right would have left.
    QStringList keptCopies() const {
        return QDir(folder).entryList({QStringLiteral("*.damaged*")}, QDir::Files | QDir::Hidden);
    }
};

TEST_F(HeaderLengthTest, LegalCommitmentsAreNamedAsDamagedAtTheLoadAndNoWindowOpensOverThem) {
    QList<QVariantMap> six;
    for (int np = 1; np <= 6; ++np)
        six << legal(np, QStringLiteral("Д-%1").arg(np));
    fill("URZB.dbf", six);
    const QString urzb = pathOf("URZB", folder);
    ASSERT_EQ(dbf::DbfFile(urzb, dbf::DbfFile::ReadOnly).headerLength(), 769);
    lengthPlus(urzb, 7);
    const QByteArray damaged = tablefile::bytesOf(urzb);
    const QString named = QStringLiteral("Таблицю %1 пошкоджено: за її заголовком записи починаються після 776 байтів "
                                         "файлу, а насправді — після 769, тож 7 байтів першого запису заголовок "
                                         "зараховує собі, а кожен запис прочитався б зі зсувом. Програма не читає і "
                                         "не змінює таку таблицю: відновіть її з архівної копії.")
                              .arg(QDir::toNativeSeparators(urzb));

    // The register's load: not 0 rows without a word. "Додати": no window over a table that cannot
    // be read, the error box naming it.
    docs::setDocumRegister(nullptr);
    docs::registerCommands() = docs::RegisterCommands();
    registerCommitments();
    {
        TfrmR_Docum r;
        r.FormShow();
        r.cbPeriod->setCurrentIndex(int(docs::PeriodKind::Month));
        r.aAccount->setText(kAcc);
        ui.clearShown();
        r.acExecExecute();
        EXPECT_EQ(ui.texts(), QStringList{"Неможливо загрузити файл \r\nпомилкова структура\r\n" + named});
        r.cxGrid1->setCurrentIndex(0);
        bool opened = false;
        ui.onModal("TfrmCommitUr", [&](QDialog*) {
            opened = true;
            return int(QDialog::Rejected);
        });
        ui.clearShown();
        r.acInsertItemUF->trigger();
        EXPECT_FALSE(opened);
        EXPECT_EQ(errors(), QStringList{named});
    }
    docs::registerCommands() = docs::RegisterCommands();
    docs::setDocumRegister(&reg);
    EXPECT_EQ(tablefile::bytesOf(urzb), damaged);
    EXPECT_EQ(keptCopies(), QStringList());
}

// The header spoiled while the window was open (another program wrote the file): F4 is refused,
// naming the file; the new commitment does not go over the last record, and nothing is said of
// records that stay in the table or a header put right.
TEST_F(HeaderLengthTest, TheSaveOfALegalCommitmentIsRefusedNamingTheDamage) {
    QList<QVariantMap> six;
    for (int np = 1; np <= 6; ++np)
        six << legal(np, QStringLiteral("Д-%1").arg(np));
    fill("URZB.dbf", six);
    const QString urzb = pathOf("URZB", folder);
    auto w = adding();
    lengthPlus(urzb, 7);
    const QByteArray damaged = tablefile::bytesOf(urzb);
    ui.clearShown();
    EXPECT_FALSE(w->acSaveExecute());
    ASSERT_EQ(errors().size(), 1) << ui.texts().join('\n').toStdString();
    EXPECT_TRUE(errors().front().startsWith(
        QStringLiteral("Таблицю %1 пошкоджено: за її заголовком записи починаються після 776 байтів файлу")
            .arg(QDir::toNativeSeparators(urzb))))
        << errors().front().toStdString();
    for (const QString& text : ui.texts())
        EXPECT_FALSE(text.contains(QStringLiteral("лишаються в таблиці"))) << text.toStdString();
    EXPECT_EQ(tablefile::bytesOf(urzb), damaged);
    EXPECT_EQ(keptCopies(), QStringList());
}

// The economic classification with its header length 7 too high: at the start it is a book that
// could not be read, told as a garbage book is (each with why), and a KEKV is not "wrong" against it.
// The same for the book cut inside its last record, the code 2240 lost with it: not a book without
// the code.
TEST_F(HeaderLengthTest, ABookWhoseHeaderLengthIsWrongCouldNotBeRead) {
    const QString klstt = pathOf("Klstt", folder);
    enum class Damage { Garbage, LengthTooHigh, Cut };
    for (const Damage damage : {Damage::Garbage, Damage::LengthTooHigh, Damage::Cut}) {
        const bool garbage = damage == Damage::Garbage;
        SCOPED_TRACE(garbage ? "garbage" : damage == Damage::Cut ? "cut inside its last record" : "header length 7 too high");
        DocTest::fill("Klstt.dbf", {{{"KEKV", 2111}, {"NAMEK", "Заробітна плата"}},
                                    {{"KEKV", 2240}, {"NAMEK", "Послуги"}}});
        loadCaches();
        if (garbage) {
            ASSERT_TRUE(tablefile::breakTable(klstt, tablefile::Broken::Garbage));
        } else if (damage == Damage::Cut) {
            QByteArray cut = tablefile::bytesOf(klstt);
            cut.chop(1 + 5);  // the end byte and the end of the last record
            QFile f(klstt);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(cut), cut.size());
        } else {
            lengthPlus(klstt, 7);
        }
        const QByteArray bytes = tablefile::bytesOf(klstt);
        ui.clearShown();
        dm->LoadDataFolder();
        const QStringList told = ui.texts();
        // The book is there: it could not be read, and the box says why, not that it is missing.
        const QString unread = QStringLiteral("Не вдалося прочитати довідник Klstt.dbf.\r\n");
        ASSERT_EQ(told.filter(unread).size(), 1) << told.join('\n').toStdString();
        const QString box = told.filter(unread).first();
        EXPECT_TRUE(box.contains(garbage ? QStringLiteral("не є таблицею dBase") : QStringLiteral("пошкоджено")))
            << box.toStdString();
        EXPECT_TRUE(box.endsWith(QStringLiteral("\r\nПеревірте цей файл у папці ...\\NDI"))) << box.toStdString();
        EXPECT_TRUE(told.filter(QStringLiteral("не знайдено")).isEmpty()) << told.join('\n').toStdString();

        TfrmCommitUr w(dm->dxMemR_ZU, 1);
        w.prepare();
        w.KEKV->setText("2240");
        EXPECT_EQ(w.KEKVExit(), "Не вдалося прочитати довідник Klstt.dbf.\r\nПеревірте цей файл у папці ...\\NDI");
        ui.clearShown();
        const PickResult picked = SelectKEKVn("2240");
        EXPECT_FALSE(picked.Confirmed);
        EXPECT_EQ(ui.texts(),
                  QStringList{"Не вдалося прочитати довідник Klstt.dbf.\r\nПеревірте цей файл у папці ...\\NDI"});
        EXPECT_EQ(tablefile::bytesOf(klstt), bytes);
    }
}

// URZB cut inside its last record (a copy that stopped short): the register's first load names the
// file, what its header counts and what it holds, and the register shows the five whole
// commitments; loading writes nothing and keeps no copy. Read again, it is not named twice.
TEST_F(HeaderLengthTest, ALegalCommitmentsTableCutShortIsNamedAtTheLoad) {
    QList<QVariantMap> six;
    for (int np = 1; np <= 6; ++np)
        six << legal(np, QStringLiteral("Д-%1").arg(np));
    fill("URZB.dbf", six);
    const QString urzb = pathOf("URZB", folder);
    QByteArray cut = tablefile::bytesOf(urzb);
    const int recordLength = quint8(cut[10]) | quint8(cut[11]) << 8;
    cut.chop(1 + 9);  // the end byte and the last nine bytes of the sixth commitment
    {
        QFile f(urzb);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(cut), cut.size());
    }
    const QString named = QStringLiteral("Таблицю %1 пошкоджено: заголовок каже 6 записів, у файлі 5 і ще %2 поза цілими "
                                         "записами.\r\nФайл обірвано")
                              .arg(QDir::toNativeSeparators(urzb),
                                   text::counted(recordLength - 9, QStringLiteral("байт"), QStringLiteral("байти"),
                                                 QStringLiteral("байтів")));

    DocTest::fill("Rsk.dbf", {{{"SK", 1}, {"NSK", "Загальний"}, {"TAG", 0}}});
    docs::setDocumRegister(nullptr);
    docs::registerCommands() = docs::RegisterCommands();
    registerCommitments();
    {
        ui.clearShown();
        TfrmR_Docum r;
        r.FormShow();
        r.cbPeriod->setCurrentIndex(int(docs::PeriodKind::Month));
        r.aAccount->setText(kAcc);
        r.acExecExecute();
        EXPECT_EQ(dm->dxMemR_ZU.rowCount(), 5);
        ASSERT_EQ(ui.shown().size(), 1) << ui.texts().join('\n').toStdString();
        EXPECT_EQ(ui.shown().front().kind, ia::BoxKind::WarningNote);
        EXPECT_TRUE(ui.shown().front().text.startsWith(named)) << ui.shown().front().text.toStdString();
        ui.clearShown();
        r.acExecExecute();
        EXPECT_EQ(ui.texts(), QStringList());
    }
    docs::registerCommands() = docs::RegisterCommands();
    docs::setDocumRegister(&reg);
    EXPECT_EQ(tablefile::bytesOf(urzb), cut);
    EXPECT_EQ(keptCopies(), QStringList());
}
