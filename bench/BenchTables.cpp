/*
 * Generates DBF tables whose values come from the row number and the caller's arguments, with no
 * randomness, so a repeated run gets the same records. Each public writer works out its column
 * positions and row spacing, then passes a fill callback to writeRows, which creates the file,
 * hands over blank records in ascending row order and completes the header. Commitment tables and
 * order tables are separate files that match only because their writers build numbers, dates,
 * accounts and codes by the same formulas. A change to a formula on one side therefore has to be
 * made on the other.
 */
#include "BenchTables.h"

#include "platform/text/Currency.h"

#include <QDate>
#include <QVariantMap>

#include <algorithm>
#include <optional>

#include <QFile>
#include <QtEndian>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace bench {
namespace {

// Leaves the offset alone. The writers place text by offset, so they use the fields writeRows
// reads back from the created file, not these.
dbf::Field field(const char* name, char type, int len, int dec = 0) {
    dbf::Field f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.length = len;
    f.decimals = dec;
    return f;
}

// Writes the records after the header that DbfFile::create() made, then the count and 0x1A.
template <typename Fill>
void writeRows(const QString& path, const QVector<dbf::Field>& fields, qint64 rows, Fill fill) {
    dbf::DbfFile::create(path, fields);
    int headerLength = 0, recordLength = 0;
    QVector<dbf::Field> laid;
    {
        // The inner scope ends this object before the same path is opened again for raw writing;
        // only the two lengths and the laid-out fields are kept.
        dbf::DbfFile f(path, dbf::DbfFile::ReadOnly);
        headerLength = f.headerLength();
        recordLength = f.recordLength();
        laid = f.fields();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw std::runtime_error("cannot open bench table");
    file.seek(headerLength);
    const qint64 perBlock = 4096;
    QByteArray block;
    for (qint64 done = 0; done < rows;) {
        // The last block may be short: 10,000 rows go out as 4096, 4096 and 1808.
        const qint64 n = qMin(perBlock, rows - done);
        // Refilling with spaces clears the previous block's values. It also means that a column
        // the callback skips stays blank, and that the first byte of each record, the deletion
        // flag, reads as not deleted unless the callback sets it.
        block.fill(' ', n * recordLength);
        for (qint64 i = 0; i < n; ++i)
            fill(done + i, block.data() + i * recordLength, laid);
        file.write(block);
        done += n;
    }
    file.write("\x1A", 1);
    uchar count[4];
    // A DBF header holds its record count as a little-endian 32-bit number at byte 4. The header
    // was made before there were rows, so without this step readers would not learn of the records
    // appended after it.
    qToLittleEndian<quint32>(quint32(rows), count);
    file.seek(4);
    file.write(reinterpret_cast<const char*>(count), 4);
}

// Pads with spaces to the field's width and keeps only the leading bytes of a longer text, on
// either alignment: "12345" in a field of 4 becomes "1234". Nothing outside the field is touched.
void put(char* rec, const dbf::Field& f, const QByteArray& text, bool right) {
    const int n = qMin<int>(text.size(), f.length);
    char* dst = rec + f.offset;
    std::memset(dst, ' ', f.length);
    std::memcpy(right ? dst + f.length - n : dst, text.constData(), n);
}

// With two decimals, 7920 is written as "79.20" and 105 as "1.05"; with other field settings the
// number is written whole, so 2210 stays "2210". The split by / and % relies on a value of zero or
// more.
void putNum(char* rec, const dbf::Field& f, qint64 units100) {  // value in 1/100 for 2 decimals
    QByteArray t;
    if (f.decimals == 2)
        t = QByteArray::number(units100 / 100) + '.' + QByteArray::number(units100 % 100).rightJustified(2, '0');
    else
        t = QByteArray::number(units100);
    put(rec, f, t, true);
}

}  // namespace

// A variable that is set wins over the fallback even when it holds no number: atoll then gives 0,
// which is raised to the minimum of 10.
qint64 benchRows(qint64 fallback) {
    if (const char* env = std::getenv("MIR_BENCH_ROWS"))
        return qMax<qint64>(10, std::atoll(env));
    return fallback;
}

// The order matters: writePayOrders addresses these fields by position, f[0] to f[14], so a field
// added or moved here shifts its columns.
QVector<dbf::Field> payOrderFields() {
    return {field("OP", 'N', 1),       field("ND", 'C', 10),    field("DA", 'D', 8),
            field("MFOP", 'N', 6),     field("NLSA", 'C', 14),  field("KOKPOR", 'C', 14),
            field("KPK", 'N', 7),      field("S", 'N', 17, 2),  field("KEKV", 'N', 4),
            field("NAZB", 'C', 38),    field("MFO", 'N', 6),    field("NLSK", 'C', 14),
            field("POLUT", 'C', 38),   field("NAZ", 'C', 160),  field("SK", 'N', 1)};
}

// Pads i to nine digits between "3541" and a closing zero, which makes 14 characters, the width of
// NLSA: 12 gives "35410000000120".
QString accountNo(int i) { return QStringLiteral("3541%1").arg(i, 9, 10, QLatin1Char('0')) + u'0'; }

// The account texts are built once, before the rows, because the callback runs for each record.
// With rows to write, `accounts` must be at least 1, since the row number is taken modulo it.
void writePayOrders(const QString& path, qint64 rows, int accounts) {
    QVector<QByteArray> accountBytes;
    for (int i = 0; i < accounts; ++i)
        accountBytes << accountNo(i).toLatin1();
    // cp1251 names, as the real tables hold them.
    const QByteArray bank("\xc3\xd3\x20\xc4\xca\xd1\xd3\x20\xf3\x20\xcb\xfc\xe2\xb3\xe2\xf1\xfc\xea\xb3\xe9\x20\xee\xe1\xeb\x2e");
    const QByteArray name("\xd2\xce\xc2\x20\x22\xcf\xee\xf1\xf2\xe0\xf7\xe0\xeb\xfc\xed\xe8\xea\x22");
    const QByteArray purpose("\xce\xef\xeb\xe0\xf2\xe0\x20\xe7\xe0\x20\xf2\xee\xe2\xe0\xf0\xe8\x20\xe7\xe3\xb3\xe4\xed\xee\x20\xe4\xee\xe3\xee\xe2\xee\xf0\xf3\x20\xb9");
    writeRows(path, payOrderFields(), rows, [&](qint64 i, char* rec, const QVector<dbf::Field>& f) {
        // Rows 49, 99, 149 and so on get the DBF deletion mark in the flag byte.
        rec[0] = (i % 50 == 49) ? '*' : ' ';
        putNum(rec, f[0], (i % 7 == 6) ? 3 : 0);
        put(rec, f[1], QByteArray::number(i % 100000 + 1), true);
        put(rec, f[2], QByteArray("2026") + QByteArray::number(101 + i % 12 * 100 + i % 28), false);
        putNum(rec, f[3], 820172);
        put(rec, f[4], accountBytes[int(i % accounts)], false);
        put(rec, f[5], "02012345", false);
        putNum(rec, f[6], 2301000 + i % 90);
        // Spreads the amounts from 0.01 to 100,000.00 without following the row order: row 0 gets
        // 0.01, row 1 gets 79.20.
        putNum(rec, f[7], (i * 7919) % 10000000 + 1);
        putNum(rec, f[8], 2210 + 10 * (i % 9));
        put(rec, f[9], bank, false);
        putNum(rec, f[10], 300000 + i % 1000);
        put(rec, f[11], "26001" + QByteArray::number(i % 100000), false);
        put(rec, f[12], name + ' ' + QByteArray::number(i % 500), false);
        put(rec, f[13], purpose + QByteArray::number(i), false);
        putNum(rec, f[14], 1 + i % 2);
    });
}

// The codes do not repeat as long as `rows` is not a multiple of 7919, which is prime. With 10
// rows the first three codes are 1, 10 and 9. KOD is six digits wide, so the book can hold at most
// 999,999 rows before codes are cut.
void writeBook(const QString& path, int rows) {
    writeRows(path, {field("KOD", 'N', 6), field("NAME", 'C', 100)}, rows,
              [&](qint64 i, char* rec, const QVector<dbf::Field>& f) {
                  // A permutation of 1..rows, so the book is not in key order.
                  const qint64 code = (i * 7919) % rows + 1;
                  putNum(rec, f[0], code);
                  put(rec, f[1], "Name of " + QByteArray::number(code), false);
              });
}

void writeRefs(const QString& path, int rows, int bookRows) {
    writeRows(path, {field("KOD", 'N', 6), field("S", 'N', 17, 2)}, rows,
              [&](qint64 i, char* rec, const QVector<dbf::Field>& f) {
                  // The result lies in 1..bookRows, so each reference finds its code in a book of
                  // that size: with 100 book rows, row 4 refers to 124 % 100 + 1 = 25. bookRows
                  // must not be 0.
                  putNum(rec, f[0], (i * 31) % bookRows + 1);
                  // Row 3 gets 305 hundredths, that is 3.05, so the amount tells which row it came
                  // from.
                  putNum(rec, f[1], i * 100 + 5);
              });
}

// --- financial commitments and the orders that pay them (bench_payorders) ---------------------

namespace {

// Returns the first match, ignoring case, and throws when there is none. The writers look up their
// columns before calling writeRows, so a layout that lacks one fails before the table is created.
// The position is later used on the fields read back from the file, which must keep the caller's
// order.
int fieldAt(const QVector<dbf::Field>& fields, const char* name) {
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return i;
    throw std::runtime_error(std::string("bench layout lacks ") + name);
}

// The arithmetic supplies the leading zeros: 2026, 1, 5 becomes 20260105. It needs a four-digit
// year to fill the eight characters.
void putDate(char* rec, const dbf::Field& f, int year, int month, int day) {
    put(rec, f, QByteArray::number(year * 10000 + month * 100 + day), false);
}

// cp1251 texts, as the real tables hold them: "Ф-" for commitment numbers, a bank, a recipient and
// a purpose of the usual length.
const QByteArray kCommitPrefix("\xd4-");
const QByteArray kBankName("\xc3\xd3\x20\xc4\xca\xd1\xd3\x20\xf3\x20\xcc\x2e\x20\xca\xe8\xdf\xe2\xb3");
const QByteArray kRecipient("\xd2\xce\xc2\x20\x22\xcf\xee\xf1\xf2\xe0\xf7\xe0\xeb\xfc\xed\xe8\xea\x22");
const QByteArray kPurpose("#0002111#,#2210-10,00#,##,##,#\xe1\xe5\xe7\x20\xcf\xc4\xc2#\x20\xce\xef\xeb\xe0\xf2\xe0"
                          "\x20\xe7\xe0\x20\xf2\xee\xe2\xe0\xf0\xe8\x20\xe7\xe3\xb3\xe4\xed\xee\x20\xe4\xee\xe3\xee"
                          "\xe2\xee\xf0\xf3\x20\xb9");

// The same number as commitmentNo(k), but in the table's own bytes; k = 0 gives number 1 in both.
// The two must change together, or a search by commitmentNo would miss the written rows.
QByteArray commitmentBytes(int k) { return kCommitPrefix + QByteArray::number(k + 1); }

}  // namespace

QString commitmentNo(int k) { return QStringLiteral("Ф-%1").arg(k + 1); }
// Ten padded digits after "2600" make 14 characters: k = 7 gives "26000000000007".
QString commitmentRecipient(int k) { return QStringLiteral("2600%1").arg(k, 10, 10, QLatin1Char('0')); }
// Both tables of the scene take their codes from here: line n of a commitment and slot n of an
// order get the same code, which is how a payment finds its line.
int commitmentKekv(int line) {
    static const int codes[] = {2210, 2240, 2250, 2800};
    return codes[line % 4];
}

void writeFinancialCommitments(const QString& path, const QVector<dbf::Field>& fields, qint64 rows,
                               const PayScene& scene) {
    const int op = fieldAt(fields, "OP"), np = fieldAt(fields, "NP"), dater = fieldAt(fields, "DATER"),
              rrax = fieldAt(fields, "RRAX"), kvk = fieldAt(fields, "KVK"), kpk = fieldAt(fields, "KPK"),
              kpol = fieldAt(fields, "KPOL"), s = fieldAt(fields, "S"), kfk = fieldAt(fields, "KFK"),
              kekv = fieldAt(fields, "KEKV"), so = fieldAt(fields, "SO"), nazb = fieldAt(fields, "NAZB"),
              mfok = fieldAt(fields, "MFOK"), nlsk = fieldAt(fields, "NLSK"), datedoc = fieldAt(fields, "DATEDOC"),
              ndoc = fieldAt(fields, "NDOC"), datedocf = fieldAt(fields, "DATEDOCF"), ndocf = fieldAt(fields, "NDOCF"),
              edrpouk = fieldAt(fields, "EDRPOUK"), polut = fieldAt(fields, "POLUT"), sk = fieldAt(fields, "SK");
    const QByteArray account = scene.account.toLatin1();
    const qint64 lines = qint64(qMax(1, scene.commitments)) * 4;
    // Spreads the scene's rows through the whole table. With 1,000,000 rows and 1000 commitments
    // there are 4000 lines, one every 250 rows: rows 0, 250, 500 and 750 are the four lines of
    // commitment 0, and row 1000 starts commitment 1. With fewer rows than lines the step is 1 and
    // the later commitments are not written.
    const qint64 every = qMax<qint64>(1, rows / lines);
    writeRows(path, fields, rows, [&](qint64 i, char* rec, const QVector<dbf::Field>& f) {
        const qint64 line = i / every;
        // The second test stops after the last line, since rounding the step down can leave more
        // multiples of it than there are lines. `k` has a meaning only where this is true.
        const bool ours = i % every == 0 && line < lines;
        const qint64 k = line / 4;
        putNum(rec, f[np], i % 100000 + 1);
        putDate(rec, f[dater], scene.year, 1, 1 + int(i % 28));
        putNum(rec, f[kvk], 10);
        putNum(rec, f[kpk], 2111);
        putNum(rec, f[kpol], 12345);
        putNum(rec, f[kfk], 70101);
        putNum(rec, f[so], 0);
        put(rec, f[nazb], kBankName, false);
        putNum(rec, f[mfok], 820172);
        put(rec, f[edrpouk], "12345678", false);
        put(rec, f[polut], kRecipient, false);
        putNum(rec, f[sk], 1);
        if (ours) {
            putNum(rec, f[op], 0);
            put(rec, f[rrax], account, false);
            putNum(rec, f[kekv], commitmentKekv(int(line % 4)));
            // Under the default scene 20 orders pay 10.00 each into a line, 200.00 in all, so the
            // payments stay far below this amount.
            putNum(rec, f[s], 100000000);  // 1,000,000.00
            put(rec, f[nlsk], commitmentRecipient(int(k)).toLatin1(), false);
            // These four values must equal what writeOrdersOfCommitments puts in an order, under
            // other column names: DATEDOCF and NDOCF here are DATEDOC and NDOC there, while
            // DATEDOC and NDOC here are DATEDOCU and NDOCU. One "U-" number serves several
            // commitments: 0, 100 and 200 all have "U-1".
            putDate(rec, f[datedocf], scene.year, 1, 1 + int(k % 28));
            put(rec, f[ndocf], commitmentBytes(int(k)), false);
            putDate(rec, f[datedoc], scene.year, 1, 1);
            put(rec, f[ndoc], "U-" + QByteArray::number(k % 100 + 1), false);
        } else {
            putNum(rec, f[op], i % 7 == 0 ? 3 : 0);
            // Generated accounts end in 0 and the scene's default account ends in 1, so these 997
            // accounts cannot coincide with it. A caller who sets another account has to keep that
            // distance.
            put(rec, f[rrax], accountNo(int(i % 997) + 1).toLatin1(), false);
            putNum(rec, f[kekv], 2210 + 10 * (i % 9));
            putNum(rec, f[s], (i % 100000) * 100 + 25);
            // Can repeat a recipient of the scene: row 7, when it falls here, gets the account of
            // commitment 7. The recipient alone therefore does not single out the scene's rows.
            put(rec, f[nlsk], "2600" + QByteArray::number(i).rightJustified(10, '0'), false);
            putDate(rec, f[datedocf], scene.year - int(i % 2), 1 + int(i % 12), 1 + int(i % 28));
            // The "x" keeps these numbers apart from the scene's, which have a digit right after
            // the prefix.
            put(rec, f[ndocf], kCommitPrefix + "x" + QByteArray::number(i), false);
            putDate(rec, f[datedoc], scene.year - int(i % 2), 1, 1);
            put(rec, f[ndoc], "U-" + QByteArray::number(i % 5000), false);
        }
    });
}

void writeOrdersOfCommitments(const QString& path, const QVector<dbf::Field>& fields, qint64 rows,
                              const PayScene& scene) {
    const int op = fieldAt(fields, "OP"), nd = fieldAt(fields, "ND"), da = fieldAt(fields, "DA"),
              mfop = fieldAt(fields, "MFOP"), nlsa = fieldAt(fields, "NLSA"), kokpor = fieldAt(fields, "KOKPOR"),
              rrax = fieldAt(fields, "RRAX"), kvk = fieldAt(fields, "KVK"), kpk = fieldAt(fields, "KPK"),
              kpol = fieldAt(fields, "KPOL"), s = fieldAt(fields, "S"), kfk = fieldAt(fields, "KFK"),
              nazb = fieldAt(fields, "NAZB"), mfo = fieldAt(fields, "MFO"), nlsk = fieldAt(fields, "NLSK"),
              kokpo = fieldAt(fields, "KOKPO"), polut = fieldAt(fields, "POLUT"), naz = fieldAt(fields, "NAZ"),
              vzk = fieldAt(fields, "VZK"), sk = fieldAt(fields, "SK"), namer = fieldAt(fields, "NAMER"),
              daterz = fieldAt(fields, "DATERZ"), ndoc = fieldAt(fields, "NDOC"), datedoc = fieldAt(fields, "DATEDOC"),
              ndocu = fieldAt(fields, "NDOCU"), datedocu = fieldAt(fields, "DATEDOCU");
    // Slot n pairs codes[n] with amounts[n], and the names are out of step by one: KEKV goes with
    // S1, KEKV1 with S2, up to KEKV3 with S4.
    const int codes[4] = {fieldAt(fields, "KEKV"), fieldAt(fields, "KEKV1"), fieldAt(fields, "KEKV2"),
                          fieldAt(fields, "KEKV3")};
    const int amounts[4] = {fieldAt(fields, "S1"), fieldAt(fields, "S2"), fieldAt(fields, "S3"), fieldAt(fields, "S4")};
    const QByteArray account = scene.account.toLatin1();
    // Same spacing as for the commitments: 1,000,000 rows with 20,000 naming orders give one every
    // 50 rows. With ordersNaming at 0 the inner qMax avoids a division by zero, and no row counts
    // as ours.
    const qint64 every = qMax<qint64>(1, rows / qMax<qint64>(1, scene.ordersNaming));
    writeRows(path, fields, rows, [&](qint64 i, char* rec, const QVector<dbf::Field>& f) {
        const qint64 j = i / every;
        const bool ours = i % every == 0 && j < scene.ordersNaming;
        // The scene's orders are exempt from the deletion mark, so the number of orders that pay a
        // commitment does not depend on where the spacing puts them.
        rec[0] = (!ours && i % 50 == 49) ? '*' : ' ';
        putNum(rec, f[mfop], 820172);
        put(rec, f[kokpor], "02012345", false);
        put(rec, f[rrax], "000000012345", false);
        putNum(rec, f[kvk], 10);
        putNum(rec, f[kpk], 2111);
        putNum(rec, f[kpol], 12345);
        putNum(rec, f[kfk], 70101);
        put(rec, f[nazb], kBankName, false);
        putNum(rec, f[mfo], 820172);
        put(rec, f[kokpo], "12345678", false);
        put(rec, f[polut], kRecipient, false);
        put(rec, f[naz], kPurpose + QByteArray::number(i), false);
        putNum(rec, f[vzk], 6);
        putNum(rec, f[sk], 1);
        put(rec, f[namer], kRecipient, false);
        if (ours) {
            // Deals the orders out in turn: with 1000 commitments, orders 0, 1000 and 2000 all
            // name commitment 0.
            const int k = int(j % qMax(1, scene.commitments));
            putNum(rec, f[op], 0);
            put(rec, f[nd], QByteArray::number(j + 1), true);
            putDate(rec, f[da], scene.year, 1 + int(j % 12), 1 + int(j % 28));
            put(rec, f[nlsa], account, false);
            // 40.00, the sum of the four slots of 10.00 below; change them together.
            putNum(rec, f[s], 4000);
            for (int slot = 0; slot < 4; ++slot) {
                putNum(rec, f[codes[slot]], commitmentKekv(slot));
                putNum(rec, f[amounts[slot]], 1000);  // 10.00
            }
            put(rec, f[nlsk], commitmentRecipient(k).toLatin1(), false);
            put(rec, f[ndoc], commitmentBytes(k), false);
            // Has to repeat the commitment's DATEDOCF formula, so that number and date together
            // lead to the same commitment.
            putDate(rec, f[datedoc], scene.year, 1, 1 + k % 28);
            put(rec, f[ndocu], "U-" + QByteArray::number(k % 100 + 1), false);
            putDate(rec, f[datedocu], scene.year, 1, 1);
            putDate(rec, f[daterz], scene.year, 1 + int(j % 12), 1 + int(j % 28));
        } else {
            putNum(rec, f[op], i % 7 == 6 ? 3 : 0);
            put(rec, f[nd], QByteArray::number(i % 100000 + 1), true);
            putDate(rec, f[da], scene.year - int(i % 2), 1 + int(i % 12), 1 + int(i % 28));
            put(rec, f[nlsa], accountNo(int(i % 997) + 1).toLatin1(), false);
            putNum(rec, f[s], (i % 100000) * 100 + 25);
            putNum(rec, f[codes[0]], 2210 + 10 * (i % 9));
            // The whole amount of the order sits in the first slot; the other three get zeros, not
            // blanks.
            putNum(rec, f[amounts[0]], (i % 100000) * 100 + 25);
            for (int slot = 1; slot < 4; ++slot) {
                putNum(rec, f[codes[slot]], 0);
                putNum(rec, f[amounts[slot]], 0);
            }
            put(rec, f[nlsk], "2600" + QByteArray::number(i % 100000).rightJustified(10, '0'), false);
            // A third of the other accounts' orders name commitments of their own.
            if (i % 3 == 0) {
                // Number and date are set only here; in the remaining two thirds both columns keep
                // the blanks from writeRows. Row 3 names "x1", and the numbers start over after
                // 50,000.
                put(rec, f[ndoc], kCommitPrefix + "x" + QByteArray::number(i / 3 % 50000), false);
                putDate(rec, f[datedoc], scene.year, 1, 1);
            }
            putDate(rec, f[daterz], scene.year - int(i % 2), 1 + int(i % 12), 1 + int(i % 28));
        }
    });
}

namespace zal {

// --- commitments: FINZB.dbf and QV.dbf in the registry's layouts (bench_commitments) ----------------------------------

namespace {

// The position of each named column in `layout`; a name the layout lacks is an error of the caller.
QVector<int> columnsOf(const QVector<dbf::Field>& layout, const QStringList& names) {
    // The result follows the order of `names`, so callers index it by a name's place in their own
    // list; inserting a name in the middle shifts the indexes after it. Where a layout repeats a
    // name, the last one is taken, while fieldAt takes the first.
    QVector<int> out;
    for (const QString& n : names) {
        int found = -1;
        for (int i = 0; i < layout.size(); ++i)
            if (layout[i].name.compare(n, Qt::CaseInsensitive) == 0)
                found = i;
        if (found < 0)
            throw std::runtime_error("bench table: no column " + n.toStdString());
        out << found;
    }
    return out;
}

// Pads both parts to two digits: month 3, day 5 gives "20260305".
QByteArray dateBytes(int month, int day) {
    return "2026" + QByteArray::number(month).rightJustified(2, '0') + QByteArray::number(day).rightJustified(2, '0');
}

}  // namespace

// Inside zal this hides the outer commitmentNo, and it counts from 0: commitment 0 is "F/0".
QByteArray commitmentNo(int i) { return "F/" + QByteArray::number(i); }

void writeFinancialCommitments(const QString& path, const QVector<dbf::Field>& layout, const QString& account,
                               int kekv, int count, qint64 others) {
    const QVector<int> c = columnsOf(layout, {"OP", "NP", "DATER", "RRAX", "KEKV", "S", "SO", "NDOC", "DATEDOCF",
                                              "NDOCF", "SK", "NREE"});
    const QByteArray ours = account.toLatin1();
    writeRows(path, layout, count + others, [&](qint64 i, char* rec, const QVector<dbf::Field>& f) {
        const bool mine = i < count;
        // Rows of other accounts run through our numbers again: with a count of 1000, row 1005
        // carries "F/5" like row 5. A statement must therefore compare the account as well as the
        // number. The qMax keeps a count of 0 from dividing by zero.
        const int n = int(mine ? i : i % qMax(1, count));
        // Only our rows are affected: 19, 39, 59 and so on get OP 3, the others 0.
        putNum(rec, f[c[0]], mine && i % 20 == 19 ? 3 : 0);
        putNum(rec, f[c[1]], i + 1);
        put(rec, f[c[2]], dateBytes(3, 1 + int(i % 28)), false);
        put(rec, f[c[3]], mine ? ours : accountNo(int(i % 997) + 1).toLatin1(), false);
        putNum(rec, f[c[4]], kekv);
        putNum(rec, f[c[5]], 100000 + (i % 1000) * 100);
        putNum(rec, f[c[6]], 0);
        put(rec, f[c[7]], "U/" + QByteArray::number(n / 10), false);
        put(rec, f[c[8]], dateBytes(2, 1 + int(i % 28)), false);
        put(rec, f[c[9]], commitmentNo(n), false);
        putNum(rec, f[c[10]], 1);
        putNum(rec, f[c[11]], 1 + i % 50);
    });
}

void writeCommitmentOrders(const QString& path, const QVector<dbf::Field>& layout, qint64 rows,
                           const QString& account, int kekv, int commitments, int perCommitment) {
    const QVector<int> c = columnsOf(layout, {"OP", "ND", "DA", "NLSA", "S", "KEKV", "S1", "KEKV1", "S2", "KEKV2",
                                              "S3", "KEKV3", "S4", "VZK", "SK", "NDOC"});
    const QByteArray ours = account.toLatin1();
    // Widened before multiplying, so a large product does not overflow int. If either factor is 0
    // no row is `mine`, and the divisions by perCommitment further down are not reached. With
    // fewer rows than this, the last commitments get fewer orders or none.
    const qint64 paying = qint64(commitments) * perCommitment;
    writeRows(path, layout, rows, [&](qint64 i, char* rec, const QVector<dbf::Field>& f) {
        const bool mine = i < paying;
        // Applies to the account's own orders too: rows 6, 13, 20 and so on have OP 3, so not
        // every paying order has OP 0.
        putNum(rec, f[c[0]], i % 7 == 6 ? 3 : 0);
        put(rec, f[c[1]], QByteArray::number(i % 100000 + 1), true);
        // Months 4 to 11, later than the March register dates of the commitments.
        put(rec, f[c[2]], dateBytes(4 + int(i % 8), 1 + int(i % 28)), false);
        put(rec, f[c[3]], mine ? ours : accountNo(int(i % 997) + 1).toLatin1(), false);
        putNum(rec, f[c[4]], 1000);
        // Slots: the commitment's KEKV in one of them, other codes in the rest.
        const int slot = mine ? int((i / perCommitment + i % perCommitment) % 4) : int(i % 4);
        static const int otherCodes[] = {2210, 2220, 2230, 2250};
        for (int k = 0; k < 4; ++k) {
            // The replacement 2282 keeps the commitment's code from showing up in a second slot.
            // For kekv 2210 in slot 2 the codes are 2282, 2220, 2210 and 2250. Codes sit at c[5],
            // c[7], c[9] and c[11], each with its amount in the next place, so this relies on the
            // order of the names above.
            putNum(rec, f[c[5 + 2 * k]], k == slot ? kekv : otherCodes[k] == kekv ? 2282 : otherCodes[k]);
            putNum(rec, f[c[6 + 2 * k]], k == slot ? 1000 : 250);
        }
        putNum(rec, f[c[13]], 6);
        putNum(rec, f[c[14]], 1);
        // Among the other accounts' orders, each row number divisible by 4 repeats one of our
        // commitment numbers, so matching on NDOC without the account finds foreign orders.
        const QByteArray ndoc = mine         ? commitmentNo(int(i / perCommitment))
                                : i % 4 == 0 ? commitmentNo(int(i % qMax(1, commitments)))
                                             : "N/" + QByteArray::number(i % 200000);
        put(rec, f[c[15]], ndoc, false);
    });
}

}  // namespace zal

// A sum, not joined text: 17 gives "1017" and 1999 gives "2999".
QString changeCertificate(int c) { return QString::number(1000 + c); }

// Encodes the fixed columns once, copies them into each record and then encodes only what varies,
// which saves most of the encoding per row. With no runs, or only empty ones, the callback is not
// called and the table has no records.
void writeChangeRows(const QString& path, const QVector<dbf::Field>& layout, const QVector<ChangeRun>& runs) {
    qint64 total = 0;
    for (const ChangeRun& run : runs)
        total += run.count;
    // The fields as laid out, a record of the fixed values, then per row only the fields that vary.
    struct Laid {
        // These point into the field list that writeRows owns, so they are valid only while that
        // call runs.
        const dbf::Field *nom, *dat, *kpol, *kpk, *kekv, *sk, *g, *sg, *s101, *r, *r1;
        QByteArray base;
    };
    // Filled at the first row, because the offsets are known only once the file exists. A missing
    // column is therefore reported after the table has been created.
    std::optional<Laid> laid;
    const auto prepare = [&](const QVector<dbf::Field>& fields) {
        auto field = [&](const char* name) -> const dbf::Field* {
            for (const dbf::Field& fd : fields)
                if (fd.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                    return &fd;
            throw std::runtime_error(std::string("the change layout has no field ") + name);
        };
        Laid l{field("NOM"), field("DAT"),  field("KPOL"),  field("KPK"),   field("KEKV"), field("SK"),
               field("SUTVG"), field("SUTVSG"), field("S101"), field("SUTVR"), field("SUTV1"), {}};
        // Starts at 1 for the deletion flag, then reaches to the end of the furthest field; base
        // must not be longer than a record, as it is copied whole into each one.
        int length = 1;
        for (const dbf::Field& fd : fields)
            length = std::max(length, fd.offset + fd.length);
        l.base.fill(' ', length);
        const QVariantMap fixed = {{"BUDGET", "1000000000"}, {"SRK", 3}, {"NR", 7},
                                   {"KVK", 220},            {"UZL", 6}, {"VZL", 5}, {"KFK", 0}};
        for (auto it = fixed.cbegin(); it != fixed.cend(); ++it) {
            const dbf::Field* fd = field(it.key().toLatin1().constData());
            dbf::DbfFile::encode(*fd, it.value(), l.base.data() + fd->offset, path);
        }
        return l;
    };
    const QDate day(2026, 5, 14);
    int run = 0;
    qint64 runStart = 0;
    writeRows(path, layout, total, [&](qint64 n, char* rec, const QVector<dbf::Field>& fields) {
        if (!laid)
            laid = prepare(fields);
        // Moves to the run that holds row n, passing over empty runs: for counts 3, 0 and 5, row 3
        // goes straight to the third. It only moves forward, so it depends on writeRows calling in
        // ascending order, and n below `total` keeps the index in range.
        while (n - runStart >= runs[run].count)
            runStart += runs[run++].count;
        const ChangeRun& cr = runs[run];
        // With first 10 and stride 4 the run's third row is number 18. Two runs can thus
        // interleave, or repeat the same row numbers with another scale.
        const qint64 r = cr.first + (n - runStart) * cr.stride;
        const Laid& l = *laid;
        std::memcpy(rec, l.base.constData(), size_t(l.base.size()));
        const int cert = int(r % kChangeCertificates);
        const int department = 101 + int(r % 40);
        // Advances once per 40 rows, after all 40 departments have had a turn, so the 400 pairs of
        // department and programme are all reached.
        const int programme = int(r % 400) / 40;
        // Goes through the table's encoder, unlike the outer put that it hides, so the values are
        // typed and not ready text.
        const auto put = [&](const dbf::Field* fd, const QVariant& v) {
            dbf::DbfFile::encode(*fd, v, rec + fd->offset, path);
        };
        const auto money = [&](qint64 units) { return QVariant::fromValue(Currency::fromUnits(units * cr.scale)); };
        put(l.nom, changeCertificate(cert));
        put(l.dat, day.addDays(-(cert % 120)));
        put(l.kpol, 100 + int(r / kChangeCertificates) % 1000);
        // Row 445 has department 106 and programme 1, which gives 1060110; its economic code is
        // 2110 + 25 * 10 = 2360.
        put(l.kpk, department * 10000 + programme * 100 + 10);
        put(l.kekv, 2110 + int(r % 60) * 10);
        if (r % 2 == 0) {
            put(l.sk, 10);
            put(l.g, money((r % 1000 + 1) * 100));
            if (r % 3 == 0) {
                // Reached for row numbers divisible by 6. The two columns get the same amount; in
                // the other even rows they stay blank.
                put(l.sg, money(500));
                put(l.s101, money(500));
            }
        } else {
            // Row 1 gets 11, row 3 gets 12, row 5 gets 11 again. The annual columns stay blank in
            // these rows, as the monthly ones do in even rows.
            put(l.sk, r % 4 == 1 ? 11 : 12);
            put(l.r, money((r % 1000 + 1) * 100));
            put(l.r1, money((r % 1000 + 1) * 100));
        }
    });
}

}  // namespace bench
