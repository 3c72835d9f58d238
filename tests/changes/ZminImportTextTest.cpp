// Text that comes into the change table from an imported file keeps to the rule of text typed into
// a field: a control byte, DEL or the hole of cp1251 (0x98) becomes a blank as the file is read, a
// soft hyphen (which shows nothing) is dropped, the marking picker shows the certificate numbers so,
// and the import's closing message says how many values of the merged rows were changed.

#include "ChangesFixture.h"

#include "changes/Register.h"
#include "changes/ZminFilesWork.h"

#include <QAction>
#include <QComboBox>
#include <QDir>

#include <memory>

namespace {

using chg_test::Row;

const QString kTable = QStringLiteral("Zminv_26.dbf");
const QString kDone = QStringLiteral("Дані з магнітного носія дописано в БД змін кошторису !");

class ZminImportTextTest : public chg_test::ChangesTest {
protected:
    void SetUp() override {
        ChangesTest::SetUp();
        medium = dir.filePath(QStringLiteral("medium"));
        QDir().mkpath(medium);
        registerChanges();
    }
    void TearDown() override {
        reg.reset();
        ChangesTest::TearDown();
    }
    QString chosen() const { return medium + u'/' + kTable; }
    static Row with(Row r, const char* column, const QVariant& value) {
        r.insert(QString::fromLatin1(column), value);
        return r;
    }
    void import() {
        reg = std::make_unique<TfrmR_KoshtZm>(chg::ministryProfile());
        reg->cxNrgl->setCurrentIndex(0);
        reg->acExecExecute();
        ui.clearShown();
        ui.giveFileName(chosen());
        reg->acImport->trigger();
    }

    QString medium;
    std::unique_ptr<TfrmR_KoshtZm> reg;
};

TEST_F(ZminImportTextTest, ControlBytesOfTheMarkedCertificatesAreStoredAsBlanksAndCounted) {
    changes({change(1, "1", 2111, 10, 100)});
    makeTableAt(chosen(), QStringLiteral("Zmin.Dbf"),
                {
                    // Matches the stored row: its amounts are taken, its text read all the same.
                    with(change(1, "1", 2111, 10, 111), "BUDGET", QByteArray("10\x01" "0\x7F" "00000")),
                    with(with(change(2, "1", 2111, 10, 7), "NOM", QByteArray("2\x98" "5")), "BUDGET",
                         QByteArray("100\xAD" "000000")),
                    // A certificate left unmarked: not merged, not counted.
                    with(change(3, "3", 2111, 10, 8), "BUDGET", QByteArray("1\x02" "00000000")),
                });
    QStringList offered;
    mark({"1", "2 5"}, true, &offered);
    import();
    offered.sort();
    EXPECT_EQ(offered, QStringList({"7|1|2026-03-02", "7|2 5|2026-03-02", "7|3|2026-03-02"}));
    EXPECT_EQ(ui.texts(),
              QStringList{kDone + "\rТекстових значень, у яких недруковані символи замінено пропусками або вилучено: 3."});
    EXPECT_EQ(stored(kTable, "KPOL, NOM, BUDGET, SUTVG"), QStringList({"1|1|1000000000|111", "2|2 5|100000000|7"}));
}

}  // namespace
