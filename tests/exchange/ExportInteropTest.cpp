// An exchange file the export wrote is a plain dBase file: a foreign reader (Python's dbfread, cp1251)
// finds in it, column for column, the values of the marked rows after the value rules, and our own
// layer reads it back in place from the medium.

#include "ExportFixture.h"
#include "platform/dbf/DbfTestUtil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>

using namespace exptest;
using xexp::Page;

namespace {

// Prints the records dbfread yields as a list of objects; dates as ISO text.
const char* kReader = R"(
import datetime, json, sys
import dbfread
rows = []
for record in dbfread.DBF(sys.argv[1], encoding="cp1251", char_decode_errors="strict"):
    rows.append({k: (v.isoformat() if isinstance(v, datetime.date) else v) for k, v in record.items()})
print(json.dumps(rows, ensure_ascii=True))
)";

using dbftest::pythonWithDbfread;

// Runs the script above with `path` as its argument and parses the JSON it prints. The checks are
// EXPECT because ASSERT cannot be used in a function that returns a value: when the script does
// not start or fails before it prints, the result is an empty array, so callers must check the
// size before they index.
QJsonArray readWithDbfread(const QString& python, const QString& path) {
    QProcess p;
    p.start(python, {"-c", kReader, path});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// Whether dbfread's value is what we meant to write into a field of type `type`.
::testing::AssertionResult sameValue(char type, const QVariant& want, const QJsonValue& got) {
    // The value is wrapped in an array because a JSON document holds an array or an object at its
    // top, not a bare number or text.
    const auto fail = [&] {
        return ::testing::AssertionFailure() << "wanted " << want.toString().toStdString() << " got "
                                             << QJsonDocument(QJsonArray{got}).toJson(QJsonDocument::Compact).toStdString();
    };
    // Blanks come first: QJsonValue::toString() gives an empty text for null and for numbers
    // alike, so the text comparison at the end would take a 0 for a blank. Here a blank text must
    // be a JSON string and a blank number or date a JSON null.
    if (want.isNull()) {
        // A blank text reads as an empty string, a blank number or date as None.
        const bool ok = type == 'C' ? got.toString() == QString() && got.isString() : got.isNull();
        return ok ? ::testing::AssertionSuccess() : fail();
    }
    if (want.typeId() == QMetaType::QDate)
        return got.toString() == want.toDate().toString(Qt::ISODate) ? ::testing::AssertionSuccess() : fail();
    // The type id is compared too, so that a value merely convertible to Currency is left to the
    // branches below. The float from the file goes back through Currency, which spares a
    // comparison of binary fractions such as 400.05.
    if (want.canConvert<Currency>() && want.userType() == qMetaTypeId<Currency>())
        return got.isDouble() && Currency::fromDouble(got.toDouble()) == want.value<Currency>().rounded(2)
                   ? ::testing::AssertionSuccess()
                   : fail();
    if (want.typeId() == QMetaType::LongLong || want.typeId() == QMetaType::Int)
        return got.isDouble() && qint64(got.toDouble()) == want.toLongLong() ? ::testing::AssertionSuccess() : fail();
    return got.toString() == want.toString() ? ::testing::AssertionSuccess() : fail();
}

class ExportInterop : public ExportTest {};

// The expected values come from xexp::exchangeValues, so the loop proves that the file holds what
// the rules gave; the literal checks at the end pin some of the rules themselves.
TEST_F(ExportInterop, DbfreadFindsTheRowsAfterTheValueRules) {
    const QString python = pythonWithDbfread();
    ASSERT_FALSE(python.isEmpty()) << "python3 with dbfread (python3-dbfread) is needed";
    // Under this kind of budget a commitment carries both KPK and KFK, so both columns get values
    // to compare in the first two files.
    settings().VidB = QStringLiteral("ПКВМБ");

    fill("URZB.dbf", {commitment(1, {{"NOTE", "Умова і строк"}, {"NDOC", "  Д-1"}, {"DATEDOC", QDate(2009, 1, 2)},
                                     {"DATETERM", QVariant()}, {"EDRPOUR", "12345678"}, {"BUDGET", "9900000000"}}),
                      commitment(2, {{"KPK", QVariant()}, {"SO", money(-15)}, {"NAMER", "Ґанок Її"}})});
    fill("FINZB.dbf", {commitment(3, {{"NOTE", QDate(2009, 12, 31)}, {"NAZB", "Банк і"}, {"MFOK", 300001},
                                      {"NLSK", "26001000000001"}, {"EDRPOUK", "87654321"}, {"POLUT", "Іванов і син"},
                                      {"DATERZ", kDay}, {"NPRZ", 4}, {"NDOCF", "Ф-7"}, {"DATEDOCF", QDate(2009, 2, 3)}}),
                       commitment(4, {{"NOTE", QVariant()}, {"MFOK", QVariant()}})});
    // The second order keeps the Д-1 and У-1 it gets from order(), but its VZK 5 and SK 0 make the
    // export blank both numbers.
    fill("QV.dbf", {order(1, {{"POLUT", "Київ і Ірпінь"}, {"NAMER", "Іван"}, {"PRM1", "КІ 123456"}, {"NAZB", "Банк і"},
                              {"KV", 7}, {"NPD", "17"}, {"RRAX", "000000000123"}, {"MFOP", 820172}, {"MFO", 300001},
                              {"KOKPOR", "02012345"}, {"KOKPO", "87654321"}, {"NLSK", "26001000000001"},
                              {"KEKV1", 2210}, {"S1", money(60000)}, {"S2", money(40005)}, {"DATERZ", kDay},
                              {"DATEDOC", QDate(2009, 1, 2)}, {"DATEDOCU", QDate(2009, 1, 3)}, {"KPOL", 123}}),
                    order(2, {{"VZK", 5}, {"SK", 0}, {"KPK", QVariant()}})});

    TfrmExpR_Docum& w = loaded();
    for (Page page : {Page::Legal, Page::Financial, Page::Orders}) {
        SCOPED_TRACE(int(page));
        onPage(w, page);
        w.acEnableAllExecute();
        const MemTable& set = xexp::pageSet(page);
        // Every row is marked, so the expected rows are the whole set in its order. They are taken
        // before the write, which changes OP in the set.
        QList<QVariantMap> expected;
        for (int r = 0; r < set.rowCount(); ++r)
            expected << xexp::exchangeValues(page, set, r, settings().VidB);
        const QString name = QStringLiteral("exchange%1.dbf").arg(int(page));
        ui.giveFileName(medium + "/" + name);
        w.acSaveFplatExecute();
        const QString path = onMedium(name);
        ASSERT_TRUE(QFileInfo::exists(path));

        const QJsonArray rows = readWithDbfread(python, path);
        ASSERT_EQ(rows.size(), expected.size());
        const schema::TableDef* layout =
            schema::findTable(page == Page::Legal ? "Zurzb1.Dbf" : page == Page::Financial ? "Zfinzb.Dbf" : "Zplat.Dbf");
        for (int r = 0; r < rows.size(); ++r) {
            const QJsonObject got = rows[r].toObject();
            // The loop goes over the layout's fields and would miss a column the file has in
            // excess; the count catches it.
            EXPECT_EQ(got.size(), layout->fields.size());
            for (const dbf::Field& f : layout->fields)
                EXPECT_TRUE(sameValue(f.type, expected[r].value(f.name), got.value(f.name))) << r << " " << f.name.toStdString();
        }
        // Read back in place from the medium by our own layer.
        EXPECT_EQ(fileRows(path, "COUNT(*), MIN(OP), MAX(OP)"), QStringList{QStringLiteral("%1|0|0").arg(set.rowCount())});
    }

    // A few of the rules, as the foreign reader sees them.
    const QJsonArray legal = readWithDbfread(python, onMedium("exchange0.dbf"));
    EXPECT_EQ(legal[0].toObject().value("NOTE").toString(), latinI("Умова і строк"));
    EXPECT_EQ(legal[0].toObject().value("NDOC").toString(), "  Д-1");
    EXPECT_TRUE(legal[0].toObject().value("DATETERM").isNull());
    EXPECT_EQ(legal[1].toObject().value("NAMER").toString(), "Ґанок Її");
    EXPECT_EQ(legal[1].toObject().value("KPK").toInt(), 0);
    // money() counts kopecks, so money(-15) is -0.15.
    EXPECT_EQ(legal[1].toObject().value("SO").toDouble(), -0.15);
    const QJsonArray orders = readWithDbfread(python, onMedium("exchange2.dbf"));
    EXPECT_EQ(orders[0].toObject().value("POLUT").toString(), latinI("Київ і Ірпінь"));
    // The bank's name keeps its Ukrainian letter, unlike POLUT in the same row, and KV goes out as
    // 0 although the table holds 7.
    EXPECT_EQ(orders[0].toObject().value("NAZB").toString(), "Банк і");
    EXPECT_EQ(orders[0].toObject().value("KV").toInt(), 0);
    EXPECT_EQ(orders[0].toObject().value("ND").toString(), docs::padDocNo(1));
    EXPECT_EQ(orders[0].toObject().value("NDOC").toString(), "Д-1");
    EXPECT_EQ(orders[1].toObject().value("NDOC").toString(), "");
    EXPECT_EQ(orders[1].toObject().value("NDOCU").toString(), "");
    EXPECT_EQ(orders[0].toObject().value("S2").toDouble(), 400.05);
}

}  // namespace
