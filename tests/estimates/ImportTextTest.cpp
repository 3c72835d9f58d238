// Text that comes into the year table from an imported file keeps to the rule of text typed into a
// field: a control byte, DEL or the hole of cp1251 (0x98) becomes a blank as the file is read, a
// soft hyphen (which shows nothing) is dropped, and the import's closing message says how many
// values were changed so.

#include "estimates/KoshtFiles.h"
#include "estimates/KoshtFilesWork.h"
#include "estimates/clR_Kosht.h"
#include "platform/dbf/DbfFile.h"
#include "support/RegisterDayFixture.h"
#include "support/TableFiles.h"

#include <QComboBox>
#include <QDir>

namespace {

using Row = QVariantMap;

const QString kYear = QStringLiteral("Zvdb_26.dbf");
const QString kDone = QStringLiteral("Дані з магнітного носія дописано в БД кошторису !");

Row row(int kpol, const QVariant& budget, double sutvg) {
    return {{"BUDGET", budget}, {"SRK", 3},   {"KVK", 123}, {"KPOL", kpol}, {"UZL", 26},       {"VZL", 1},
            {"KPK", 1234567},   {"KFK", 0},   {"KEKV", 2111}, {"SK", 10},   {"SUTVG", sutvg}};
}

class ImportTextTest : public RegisterDayTest {
protected:
    void SetUp() override {
        RegisterDayTest::SetUp();
        stateBudgetSummary();
        medium = dir.filePath(QStringLiteral("medium"));
        QDir().mkpath(medium);
    }
    void TearDown() override {
        reg.reset();
        RegisterDayTest::TearDown();
    }
    QString chosen() const { return medium + u'/' + kYear; }
    // A table of the year table's layout; a text given as bytes is written as it stands.
    static void writeTable(const QString& at, const QList<Row>& rows) { makeTableAt(at, QStringLiteral("Zzdb.Dbf"), rows); }
    void import() {
        reg = std::make_unique<TfrmR_Kosht>();
        reg->cxNrgl->setCurrentIndex(0);
        reg->acExecExecute();
        ui.clearShown();
        ui.giveFileName(chosen());
        est::acAddllAllExecute(*reg);
    }
    QStringList stored() {
        return dataRows(QStringLiteral("SELECT KPOL, BUDGET, SUTVG FROM ") + sql::Connection::tableName(kYear));
    }

    QString medium;
    std::unique_ptr<TfrmR_Kosht> reg;
};

TEST_F(ImportTextTest, ControlBytesOfAFileAreStoredAsBlanksAndTheMessageCountsThem) {
    writeTable(path(kYear), {row(1, "1000000000", 100)});
    writeTable(chosen(), {
                             // Matches the stored row: its amounts are taken, its text read all the same.
                             row(1, QByteArray("1\x01" "2\x7F" "3\x98" "456"), 111),
                             row(2, QByteArray("12\xAD" "3456789"), 7),  // a soft hyphen shows nothing
                             row(3, "1000000000", 8),
                             row(4, QByteArray("\x1F" "000000000"), 9),
                         });
    import();
    EXPECT_EQ(ui.texts(),
              QStringList{kDone + "\rТекстових значень, у яких недруковані символи замінено пропусками або вилучено: 3."});
    EXPECT_EQ(stored(), QStringList({"1|1000000000|111", "2|123456789|7", "3|1000000000|8", "4| 000000000|9"}));

    // What the read gives the merge, byte for byte on disk: no control byte reaches the table.
    const est::files::CheckedRows read = est::files::readCheckedFile(medium, kYear, path(kYear));
    EXPECT_EQ(read.changedTexts, (QVector<int>{1, 1, 0, 1}));
    EXPECT_EQ(read.rows.value(0).value(0).toString(), "1 2 3 456");
    int header = 0;
    {
        const dbf::DbfFile file(path(kYear), dbf::DbfFile::ReadOnly);
        header = file.headerLength();
    }
    const QByteArray records = tablefile::bytesOf(path(kYear)).mid(header);
    for (char c : {'\x01', '\x1F', '\x7F', '\x98', '\xAD'})
        EXPECT_FALSE(records.contains(c)) << int(uchar(c));
}

// A file whose text is all printable merges with the message as it always was.
TEST_F(ImportTextTest, AFileOfPrintableTextIsMergedWithThePlainMessage) {
    writeTable(path(kYear), {});
    writeTable(chosen(), {row(1, "1000000000", 5), row(2, QString::fromUtf8("10\u00A0000"), 6)});
    import();
    EXPECT_EQ(ui.texts(), QStringList{kDone});
    EXPECT_EQ(stored(), QStringList({"1|1000000000|5", QString::fromUtf8("2|10\u00A0000|6")}));
    EXPECT_TRUE(est::files::readCheckedFile(medium, kYear, path(kYear)).changedTexts.isEmpty());
}

}  // namespace
