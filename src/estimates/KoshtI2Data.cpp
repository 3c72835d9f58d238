/*
 * Builds the work tables of the individual estimate and the monthly plan for one programme of a
 * spending unit, and runs their previews. The two print functions choose the unit, list its
 * programmes and, for each, call a builder and then the previews, which must come before the next
 * build replaces the rows. The estimate builder reads year tables into Row, adds them up in Sums,
 * and collects Line objects in print order before writing them in one go. Amounts stay optional on
 * the way, so that SQL NULL and zero remain distinct. A builder failure costs only its own
 * programme.
 */
#include "estimates/KoshtI2Data.h"

#include "app/Maintenance.h"
#include "data/Helpers.h"
#include "data/Progress.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "estimates/KoshtI2Forms.h"
#include "estimates/KoshtReportData.h"
#include "estimates/clR_Kosht.h"
#include "platform/dbf/Template.h"
#include "platform/files/FileOps.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/text/Currency.h"
#include "refbooks/clKpol.h"
#include "schema/Templates.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <optional>

namespace est {

// The numbers 10 to 18 go into the same column as real classification codes, so they also serve as
// line codes there. Any other number gives a null string.
QString koshtI2LineName(int line) {
    switch (line) {
    case 10: return QStringLiteral("НАДХОДЖЕННЯ - усього");
    case 11: return UkrIToLatin(QStringLiteral("Надходження коштів до спеціального фонду бюджету"));
    case 12: return UkrIToLatin(QStringLiteral("Надходження коштів із загального фонду бюджету"));
    case 13: return UkrIToLatin(QStringLiteral("Надходження коштів із спеціального фонду бюджету, у т.ч."));
    case 14: return UkrIToLatin(QStringLiteral("- інші надходження, у т.ч."));
    case 15: return UkrIToLatin(QStringLiteral("-інші доходи (розписати за кодами класифікаці· доходів)"));
    case 16:
        return UkrIToLatin(QStringLiteral("-фінансування (розписати за кодами класифікаці· фінансування за типом "
                                          "боргового зобов\"язання)"));
    case 17:
        return UkrIToLatin(QStringLiteral("-повернення кредитів до бюджету (розписати за кодами програмно· "
                                          "класифікаці· видатків та кредитування, класифікаці· кредитування"));
    case 18: return QStringLiteral("ВИДАТКИ ТА НАДАННЯ КРЕДИТIВ-усього");  // the "I" is Latin, as stored
    default: return {};
    }
}

namespace {

// Decides only which code the progress messages name. The queries filter by both KPK and KFK
// whatever this returns.
bool functional() { return settings().VidB == QStringLiteral("ТКВМБ"); }

}  // namespace

QString koshtI2Message(qint64 kpk, qint64 kfk) {
    return (functional() ? QStringLiteral("КФК: %1") : QStringLiteral("КПК: %1")).arg(functional() ? kfk : kpk) +
           QStringLiteral(". Формування даних для звіту про розподіл показників річного індивід. кошторису ...");
}

QString planI2Message(qint64 kpk, qint64 kfk) {
    return (functional() ? QStringLiteral("КФК: %1") : QStringLiteral("КПК: %1")).arg(functional() ? kfk : kpk) +
           QStringLiteral(". Формування даних для індивідуального плану асигнувань загального фонду ...");
}

namespace {

// An amount as SQL holds it: NULL where no value was summed.
using Amount = std::optional<Currency>;

Amount amountOf(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return Currency::fromDouble(v.toDouble());
}
QVariant toVariant(const Amount& a) { return a ? QVariant(a->toDouble()) : QVariant(); }
// Works like SQL's SUM: NULL, 5, NULL gives 5, while NULLs alone leave the sum empty.
void addTo(Amount& sum, const Amount& v) {
    if (v)
        sum = sum ? *sum + *v : *v;
}
// Both funds of a line: an empty fund counts as 0, two empty ones stay empty.
Amount both(const Amount& general, const Amount& special) {
    if (!general && !special)
        return std::nullopt;
    return general.value_or(Currency()) + special.value_or(Currency());
}
// An empty amount counts as zero here, so callers need no separate NULL test.
bool nonZero(const Amount& a) { return a && !a->isZero(); }

// A present zero, stored as 0; a default Amount would be stored as NULL.
const Amount kZero = Currency();

// The largest of two values as SQL's MAX takes them: NULL gives way, numbers by value, texts by
// their characters.
QVariant larger(const QVariant& a, const QVariant& b) {
    if (a.isNull())
        return b;
    if (b.isNull())
        return a;
    // One text operand is enough to compare both as text, where "9" is larger than "10".
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString() < b.toString() ? b : a;
    return a.toDouble() < b.toDouble() ? b : a;
}
// Meant for the row kind, so it compares numbers only. NULL gives way here too: kinds 10 and 20
// give 10, NULL and 20 give 20.
QVariant smaller(const QVariant& a, const QVariant& b) {
    if (a.isNull())
        return b;
    if (b.isNull())
        return a;
    return b.toDouble() < a.toDouble() ? b : a;
}

// The order is fixed by the code below: these are values 0 to 7 of each row read, kKvk points into
// them, and the work tables take them in the same order.
const QStringList kIdentity{QStringLiteral("BUDGET"), QStringLiteral("SRK"), QStringLiteral("KVK"),
                            QStringLiteral("KPOL"),   QStringLiteral("UZL"), QStringLiteral("VZL"),
                            QStringLiteral("KPK"),    QStringLiteral("KFK")};
constexpr int kKvk = 2;

// The annual amounts of the year tables: the two funds, then the ten receipt columns.
const QStringList kStems{QStringLiteral("SUTVG"), QStringLiteral("SUTVSG"), QStringLiteral("SUTVS"),
                         QStringLiteral("S101"),  QStringLiteral("S102"),   QStringLiteral("S103"),
                         QStringLiteral("S104"),  QStringLiteral("SUTVD"),  QStringLiteral("S201"),
                         QStringLiteral("S202"),  QStringLiteral("S203"),   QStringLiteral("SUTVI")};
// Must equal the length of kStems, whose positions index Row::a: 0 is the general fund, 1 the
// special fund, 2 to 11 the receipts.
constexpr int kAmounts = 12;
// The first and the last of the ten receipt columns, so kStems.mid(kSutvs) yields exactly those
// ten names.
constexpr int kSutvs = 2, kSutvi = 11;

QStringList suffixed(const QStringList& names, const QString& sfx) {
    QStringList out;
    for (const QString& n : names)
        out << n + sfx;
    return out;
}

using Amounts = std::array<Amount, kAmounts>;

// A row of a source table, or the sums of several: identity, code, row kind and amounts.
struct Row {
    // The parentheses give eight empty values, which Sums::add indexes without a check; braces
    // would give a list holding the single number 8.
    QVariantList id = QVariantList(8);
    QVariant kekv;
    QVariant sk;
    Amounts a;
};

// Sums over rows: the largest identity values and row kind, the amounts summed.
struct Sums {
    Row row;
    int count = 0;
    void add(const Row& r) {
        // Each column takes its maximum on its own, so the result may combine values of different
        // rows: UZL 5 with VZL 1 and UZL 3 with VZL 2 give UZL 5 with VZL 2.
        for (int i = 0; i < row.id.size(); ++i)
            row.id[i] = larger(row.id[i], r.id[i]);
        row.sk = larger(row.sk, r.sk);
        for (int i = 0; i < kAmounts; ++i)
            addTo(row.a[i], r.a[i]);
        ++count;
    }
    // The test for "there was something to sum": without rows the identity stays NULL. Rows that
    // all lack KVK count as nothing too.
    bool hasKvk() const { return !row.id[kKvk].isNull(); }
};

// A line of ZdbriTmp.dbf.
struct Line {
    QVariantList id = QVariantList(8);
    qint64 kekv = 0;
    QVariant sk;
    Amount general, special, total;
    std::array<Amount, 10> receipts;  // SUTVSR .. SUTVIR
    QVariant name;

    // The order must match lineColumns(), because values and names are paired by position: 8
    // identity values, code, kind, 3 sums, 10 receipts and the name, 24 in all.
    QVariantList values() const {
        QVariantList v = id;
        v << kekv << sk << toVariant(general) << toVariant(special) << toVariant(total);
        for (const Amount& a : receipts)
            v << toVariant(a);
        v << name;
        return v;
    }
};

const QStringList& lineColumns() {
    static const QStringList c = [] {
        // The two fund stems are left out of the suffixed list and written by hand, because the
        // line has a third sum, SUTVTGR, between them and the receipts.
        QStringList out = suffixed(kIdentity, QStringLiteral("R"));
        out << QStringLiteral("KEKVR") << QStringLiteral("SKR") << QStringLiteral("SUTVGR") << QStringLiteral("SUTVSGR")
            << QStringLiteral("SUTVTGR");
        out += suffixed(kStems.mid(kSutvs), QStringLiteral("R"));
        out << QStringLiteral("NKEKVR");
        return out;
    }();
    return c;
}

// A line from a row (or sums row) with its own identity, row kind and amounts.
Line lineOf(const Row& r, qint64 kekv) {
    // The name stays NULL; the caller sets it where it is wanted. The total is worked out here,
    // since the year tables are not read for one.
    Line l;
    l.id = r.id;
    l.kekv = kekv;
    l.sk = r.sk;
    l.general = r.a[0];
    l.special = r.a[1];
    l.total = both(l.general, l.special);
    for (int i = 0; i < 10; ++i)
        l.receipts[i] = r.a[kSutvs + i];
    return l;
}

// A line with the identity of the totals row, every amount 0.
Line zeroLine(const Row& t, qint64 kekv, const QVariant& sk) {
    Line l;
    l.id = t.id;
    l.kekv = kekv;
    l.sk = sk;
    // Zeros, not NULLs, so the line prints as a present one without money.
    l.general = l.special = l.total = kZero;
    l.receipts.fill(kZero);
    return l;
}

QString dataPath(const QString& name) { return dm->dataDir() + u'/' + name; }
QString ndiPath(const QString& name) { return dm->ndiDir() + u'/' + name; }

void recreate(const QString& work, const QString& templ) {
    // Starts the work table from its template again, so that rows of the programme built before do
    // not stay in it.
    schema::copyTemplateFor(dataPath(templ), dataPath(work));
}

bool dataTableExists(const QString& name) { return files::exists(dataPath(name)); }

// The copy of an NDI book in the data folder is brought up to date when NDI holds a newer one; a
// missing copy counts as older.
void refreshBook(const QString& name) {
    const QString source = files::resolve(ndiPath(name));
    const QString target = files::resolve(dataPath(name));
    // Equal times keep the copy, and so does a missing NDI book as long as a copy exists. With
    // both missing the copy is still attempted, which leaves the failure to copyFile.
    if (files::exists(target) &&
        (!files::exists(source) || QFileInfo(target).lastModified() >= QFileInfo(source).lastModified()))
        return;
    files::copyFile(source, target);
}

// The rows of a programme of one spending unit: a missing code counts as 0, as the dispatch
// passes it.
const QString kProgrammeRows = QStringLiteral("SK = :sk AND IFNULL(KPK, 0) = :kpk AND IFNULL(KFK, 0) = :kfk "
                                              "AND IFNULL(KPOL, 0) = :kpol");

struct Programme {
    qint64 kpk, kfk, kpol;
};

QVector<QVariantList> programmeQuery(const QString& select, const QString& table, int sk, const Programme& p) {
    // Table and column names go into the SQL text, while the codes are bound. There is no ORDER
    // BY, so callers that need an order sort for themselves.
    sql::Query q(dm->data(), QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                 .arg(select, sql::Connection::tableName(table), kProgrammeRows));
    q.bind(QStringLiteral("sk"), sk);
    q.bind(QStringLiteral("kpk"), p.kpk);
    q.bind(QStringLiteral("kfk"), p.kfk);
    q.bind(QStringLiteral("kpol"), p.kpol);
    q.exec();
    return q.rows();
}

// The annual rows of a year table with row kind `sk` for the programme, in record order.
QList<Row> annualRows(const QString& table, int sk, const Programme& p) {
    const QStringList select = kIdentity + QStringList{QStringLiteral("KEKV"), QStringLiteral("SK")} + kStems;
    const QVector<QVariantList> found = programmeQuery(select.join(QStringLiteral(", ")), table, sk, p);
    QList<Row> rows;
    rows.reserve(found.size());
    for (const QVariantList& v : found) {
        Row r;
        // Positions follow the select list above: 0 to 7 identity, 8 the economic code, 9 the row
        // kind, 10 to 21 the amounts. A column added before kStems shifts them all.
        r.id = v.mid(0, 8);
        r.kekv = v[8];
        r.sk = v[9];
        for (int i = 0; i < kAmounts; ++i)
            r.a[i] = amountOf(v[10 + i]);
        rows.append(std::move(r));
    }
    return rows;
}

Sums sumsOf(const QList<Row>& rows) {
    Sums s;
    for (const Row& r : rows)
        s.add(r);
    return s;
}

// A sums row of ZdbriT.dbf: KEKVRR 0.
QVariantList sumsRowValues(const Row& r) {
    QVariantList v = r.id;
    // The 0 stands in the code column, as a sum has no economic code of its own. Sums over no rows
    // still give a full row here, with NULL in the other columns.
    v << 0 << r.sk;
    for (const Amount& a : r.a)
        v << toVariant(a);
    return v;
}

// The names of a book by code (the first row of a code names it).
QHash<qint64, QString> namesOf(const QString& book, const QString& code, const QString& name) {
    sql::Query q(dm->data(), QStringLiteral("SELECT %1, %2 FROM %3").arg(code, name, sql::Connection::tableName(book)));
    q.exec();
    QHash<qint64, QString> out;
    for (const QVariantList& v : q.rows())
        if (!v[0].isNull() && !out.contains(v[0].toLongLong()))
            out.insert(v[0].toLongLong(), v[1].toString());
    return out;
}

QVariant nameFrom(const QHash<qint64, QString>& names, qint64 code) {
    const auto it = names.constFind(code);
    // An unknown code gives a NULL name, not an error; the line is printed all the same.
    return it == names.constEnd() ? QVariant() : QVariant(*it);
}

// NULL becomes 0, the same convention as IFNULL in kProgrammeRows.
qint64 codeOf(const QVariant& v) { return v.isNull() ? 0 : v.toLongLong(); }

// The other receipts of one kind (income or financing): the numbered line, then one line per code
// in ascending order; without rows the numbered line alone with zeros.
void otherReceipts(QList<Line>& out, QList<Line>& scratch, int number, const QList<QPair<qint64, Row>>& rows,
                   const QHash<qint64, QString>& names, const Row& t) {
    // This branch leaves scratch as it was. The caller loses nothing by that, as it clears scratch
    // again before relying on it.
    if (rows.isEmpty()) {
        Line l = zeroLine(t, number, 10);
        l.name = koshtI2LineName(number);
        out << l;
        return;
    }
    // The detail table has one amount, kept in a[0]. It belongs to the special fund, so it fills
    // special and total, while the general fund and the receipts stay NULL.
    const auto lineOfSums = [](const Sums& s, qint64 code) {
        Line l;
        l.id = s.row.id;
        l.kekv = code;
        l.sk = s.row.sk;
        l.special = l.total = s.row.a[0];
        return l;
    };
    Sums all;
    QMap<qint64, Sums> byCode;
    // Each row is added twice, to the numbered line and to its own code, so the code lines add up
    // to the line above them.
    for (const auto& [code, r] : rows) {
        all.add(r);
        byCode[code].add(r);
    }
    Line head = lineOfSums(all, number);
    head.name = koshtI2LineName(number);
    out << head;
    scratch.clear();
    // QMap iterates by key, which gives the ascending order of codes.
    for (auto it = byCode.cbegin(); it != byCode.cend(); ++it) {
        Line l = lineOfSums(*it, it.key());
        l.name = nameFrom(names, it.key());
        scratch << l;
    }
    out += scratch;
}

// The sums of a group code over the rows whose economic code, as decimal text, begins with
// `prefix`.
Sums groupSums(const QList<Row>& rows, const QString& prefix) {
    Sums s;
    // Prefix "21" takes 2110 and 2120, and also a row stored under 2100 itself. Rows without a
    // code never match.
    for (const Row& r : rows)
        if (!r.kekv.isNull() && QString::number(r.kekv.toLongLong()).startsWith(prefix))
            s.add(r);
    return s;
}

// The lines of one economic code of the expenditure or credit list.
void economicLines(QList<Line>& out, qint64 code, const QList<Row>* rows, const Row& t) {
    // A null list means that the year table does not exist, and the code goes straight to the zero
    // line. An empty list ends there as well, after a search that finds nothing.
    if (rows) {
        // A code not ending in 0, such as 2281, is looked up exactly. Several rows with that code
        // give one line each, not a sum, and a row found is kept even if its amounts are zero.
        if (code % 10 != 0) {
            bool found = false;
            for (const Row& r : *rows)
                if (!r.kekv.isNull() && r.kekv.toLongLong() == code) {
                    out << lineOf(r, code);
                    found = true;
                }
            if (found)
                return;
        } else {
            // Trailing zeros, three at most, are dropped to get the prefix: 2000 gives 2, 2200
            // gives 22, 2280 gives 228, so 2280 sums 2281 and 2282.
            const qint64 digits = code % 1000 == 0 ? code / 1000 : code % 100 == 0 ? code / 100 : code / 10;
            const Sums s = groupSums(*rows, QString::number(digits));
            const Amount funds = both(s.row.a[0], s.row.a[1]);
            // A group whose two funds add up to zero or are empty becomes the plain zero line,
            // with the identity of the totals row and zero receipts.
            if (s.count > 0 && nonZero(funds)) {
                out << lineOf(s.row, code);
                return;
            }
        }
    }
    // Every code asked for leaves at least one line, so the printed list has no gaps.
    out << zeroLine(t, code, t.sk);
}

template <typename F>
void asBuilder(const char* builder, F&& body) {
    // A ReportDataError passes through unchanged, so nested use does not prefix its text twice.
    // Other standard exceptions become one, with the builder's name in front of the message.
    try {
        body();
    } catch (const ReportDataError&) {
        throw;
    } catch (const std::exception& e) {
        throw ReportDataError(std::string(builder) + ": " + e.what());
    }
}

// Kind 1 is read here for appropriations, 2 for granted credits, 3 for repaid credits. The name
// follows the current date, so the tables used change with it.
QString yearTable(int kind) { return TfrmR_Kosht::yearTableName(kind, today()); }

}  // namespace

void acFormKoshtI2(qint64 kpk, qint64 kfk, qint64 kpol) {
    ShowMessageWindow(koshtI2Message(kpk, kfk));
    asBuilder("second-form estimate", [&] {
        const Programme p{kpk, kfk, kpol};
        const QString klstt = QStringLiteral("Klstt.Dbf");
        // The names of economic codes are read later through the data connection, so the book must
        // lie in the data folder before that.
        files::copyFile(files::resolve(ndiPath(klstt)), dataPath(klstt));

        // The sums rows: appropriations (A), then granted credits where their table exists.
        recreate(kZdbriT, kZzdbri1Template);
        const QStringList sumsColumns = suffixed(kIdentity, QStringLiteral("RR")) +
                                        QStringList{QStringLiteral("KEKVRR"), QStringLiteral("SKRR")} +
                                        suffixed(kStems, QStringLiteral("RR"));
        const QList<Row> spending = annualRows(yearTable(1), 10, p);
        const Sums a = sumsOf(spending);
        // Written even if the programme has no appropriations; the row then carries NULLs.
        appendRows(kZdbriT, sumsColumns, {sumsRowValues(a.row)});

        recreate(kZdbriTmp, kZzdbriTemplate);
        recreate(kZdbriTmv, kZzdbriTemplate);
        // With a totals row this finishes as the economic lines; without one it holds the repaid
        // credits or nothing. Its uses in between are only temporary.
        QList<Line> scratch;  // what the scratch table holds at the end
        if (a.hasKvk()) {
            Line l = lineOf(a.row, 11);
            l.sk = 10;
            l.name = koshtI2LineName(11);
            scratch << l;
        }

        const bool credits = dataTableExists(yearTable(2));
        QList<Row> granted;
        Row t = a.row;
        if (credits) {
            granted = annualRows(yearTable(2), 20, p);
            const Sums c = sumsOf(granted);
            appendRows(kZdbriT, sumsColumns, {sumsRowValues(c.row)});
            // Identity values of A win unless the credit row has larger ones. If A is empty, the
            // credits supply the whole identity, and the totals lines are still printed.
            for (int i = 0; i < t.id.size(); ++i)
                t.id[i] = larger(t.id[i], c.row.id[i]);
            // The smaller kind keeps 10 whenever there are appropriations; 20 remains only for a
            // programme with credits alone.
            t.sk = smaller(a.row.sk, c.row.sk);
            for (int i = 0; i < kAmounts; ++i)
                addTo(t.a[i], c.row.a[i]);
        }

        // The totals row T.
        recreate(kZdbriTm, kZzdbrTemplate);
        {
            QVariantList v = t.id;
            v << 0 << t.sk;
            for (const Amount& x : t.a)
                v << toVariant(x);
            appendRows(kZdbriTm, suffixed(kIdentity, QStringLiteral("R")) +
                                     QStringList{QStringLiteral("KEKVR"), QStringLiteral("SKR")} +
                                     suffixed(kStems, QStringLiteral("R")),
                       {v});
        }
        // Guards the numbered lines below, which copy their identity from T and would otherwise be
        // written without one.
        const bool totals = !t.id[kKvk].isNull();

        QList<Line> out;
        // A numbered line with the identity of T, row kind 10 and the given amounts.
        const auto numbered = [&](int number, Amount general, Amount special, Amount total,
                                  const std::array<Amount, 10>& receipts) {
            Line l;
            l.id = t.id;
            l.kekv = number;
            l.sk = 10;
            l.general = general;
            l.special = special;
            l.total = total;
            l.receipts = receipts;
            l.name = koshtI2LineName(number);
            out << l;
        };
        std::array<Amount, 10> zeros;
        zeros.fill(kZero);
        std::array<Amount, 10> tReceipts;
        for (int i = 0; i < 10; ++i)
            tReceipts[i] = t.a[kSutvs + i];

        if (totals) {
            // Both refreshes must precede namesOf, which reads the copies in the data folder.
            refreshBook(QStringLiteral("kldoh.Dbf"));
            // Financing rows name their codes from klfin, which the annual dialog copies only when
            // other receipts were entered through it: the builder brings it along itself.
            refreshBook(QStringLiteral("klfin.Dbf"));
            const QHash<qint64, QString> incomeNames =
                namesOf(QStringLiteral("kldoh.Dbf"), QStringLiteral("KFK"), QStringLiteral("NAMEP"));

            numbered(10, t.a[0], t.a[1], both(t.a[0], t.a[1]), tReceipts);
            // The line was built from A, so it gets the identity of T here to agree with its
            // neighbours; its amounts stay those of A.
            for (Line l : scratch) {
                l.id = t.id;
                out << l;
            }
            numbered(12, t.a[0], kZero, t.a[0], zeros);
            numbered(13, kZero, t.a[1], t.a[1], zeros);

            // The own receipts by code: the services group and its four subgroups, the other own
            // receipts and their three.
            static const qint64 kReceiptCodes[] = {25010000, 25010100, 25010200, 25010300, 25010400,
                                                   25020000, 25020100, 25020200, 25020300};
            scratch.clear();
            for (int i = 0; i < 9; ++i) {
                Line l = zeroLine(t, kReceiptCodes[i], 10);
                l.general = kZero;
                l.special = l.total = t.a[kSutvs + i];
                l.name = nameFrom(incomeNames, kReceiptCodes[i]);
                scratch << l;
            }
            out += scratch;
            numbered(14, kZero, t.a[kSutvi], t.a[kSutvi], zeros);

            const QString others = QStringLiteral("Zvdbf_") + yearDigits(today()) + QStringLiteral(".dbf");
            if (dataTableExists(others) && nonZero(t.a[kSutvi])) {
                const QVector<QVariantList> found = programmeQuery(
                    (kIdentity + QStringList{QStringLiteral("SK"), QStringLiteral("KFD"), QStringLiteral("KFB"),
                                             QStringLiteral("SUTVF")})
                        .join(QStringLiteral(", ")),
                    others, 10, p);
                QList<QPair<qint64, Row>> income, financing;
                for (const QVariantList& v : found) {
                    Row r;
                    r.id = v.mid(0, 8);
                    r.sk = v[8];
                    r.a[0] = amountOf(v[11]);
                    // Positions 8 to 11 are SK, KFD, KFB and SUTVF. The two tests are independent:
                    // a row with only KFD is income and one with only KFB financing, while a row
                    // with neither enters both lists under code 0.
                    if (codeOf(v[10]) == 0)
                        income.append({codeOf(v[9]), r});
                    if (codeOf(v[9]) == 0)
                        financing.append({codeOf(v[10]), r});
                }
                otherReceipts(out, scratch, 15, income, incomeNames, t);
                otherReceipts(out, scratch, 16, financing,
                              namesOf(QStringLiteral("klfin.Dbf"), QStringLiteral("KFB"), QStringLiteral("NAMEP")), t);
            } else {
                otherReceipts(out, scratch, 15, {}, {}, t);
                otherReceipts(out, scratch, 16, {}, {}, t);
            }
        }

        const QHash<qint64, QString> economicNames = namesOf(klstt, QStringLiteral("KEKV"), QStringLiteral("NA"));

        // Repaid credits, row by row.
        QList<Row> repaid;
        // The year table of repaid credits may be absent, which is treated like having no rows.
        if (dataTableExists(yearTable(3)))
            repaid = annualRows(yearTable(3), 21, p);
        if (!repaid.isEmpty()) {
            // The head line takes identity and row kind from the repaid rows, not from T, so it is
            // complete even when T is empty.
            Line head = lineOf(sumsOf(repaid).row, 17);
            head.name = koshtI2LineName(17);
            out << head;
            // A stable sort keeps rows of one code in record order. They are not summed, and rows
            // without a code come first, as 0.
            std::stable_sort(repaid.begin(), repaid.end(),
                             [](const Row& x, const Row& y) { return codeOf(x.kekv) < codeOf(y.kekv); });
            scratch.clear();
            for (const Row& r : repaid) {
                Line l = lineOf(r, codeOf(r.kekv));
                l.name = nameFrom(economicNames, l.kekv);
                scratch << l;
            }
            out += scratch;
        } else {
            Line l = zeroLine(t, 17, 10);
            // Without repaid credits the three sums are NULL, unlike the other empty lines, which
            // hold 0; the receipts stay 0.
            l.general = l.special = l.total = std::nullopt;
            l.name = koshtI2LineName(17);
            out << l;
        }

        if (totals) {
            numbered(18, t.a[0], t.a[1], both(t.a[0], t.a[1]), tReceipts);

            // Every code of the expenditure and credit lists of the book, in the book's order.
            static const QSet<qint64> kNotExpenditure{5000, 2100};
            static const QSet<qint64> kNotCredit{4000, 4100, 4120, 4121, 4122, 4123, 4200, 4220, 5000};
            // The order comes from the NDI book itself, while the names came from its copy in the
            // data folder.
            sql::Query codes(dm->ndi(), QStringLiteral("SELECT KEKV FROM %1").arg(sql::Connection::tableName(klstt)));
            codes.exec();
            QList<qint64> expenditure, credit;
            for (const QVariantList& v : codes.rows()) {
                if (v[0].isNull())
                    continue;
                const qint64 code = v[0].toLongLong();
                // The thousands digit divides the lists: 2110 goes to expenditure and 4110 to
                // credits. Codes in the two sets, such as 2100 and 4120, go to neither.
                if (code / 1000 != 4 && !kNotExpenditure.contains(code))
                    expenditure << code;
                else if (code / 1000 == 4 && !kNotCredit.contains(code))
                    credit << code;
            }
            scratch.clear();
            for (qint64 code : expenditure)
                economicLines(scratch, code, &spending, t);
            for (qint64 code : credit)
                economicLines(scratch, code, credits ? &granted : nullptr, t);
            // Only this copy is sorted and named. The scratch list keeps the book's order,
            // expenditure before credits, and NULL names, and goes to kZdbriTmv like that.
            QList<Line> ordered = scratch;
            // Sorting by number puts the credit codes among the expenditure codes; lines with the
            // same code keep their order.
            std::stable_sort(ordered.begin(), ordered.end(),
                             [](const Line& x, const Line& y) { return x.kekv < y.kekv; });
            for (Line& l : ordered)
                l.name = nameFrom(economicNames, l.kekv);
            out += ordered;
        }

        QList<QVariantList> values;
        values.reserve(out.size());
        for (const Line& l : out)
            values << l.values();
        // The order of out is the order of the printed lines, so the rows are appended as they
        // were collected.
        appendRows(kZdbriTmp, lineColumns(), values);
        values.clear();
        for (const Line& l : scratch)
            values << l.values();
        appendRows(kZdbriTmv, lineColumns(), values);
    });
}

// The codes come in the opposite order to acFormKoshtI2: kpol, kfk, kpk here, kpk, kfk, kpol
// there. All are qint64, so a mix-up compiles.
void acFormPlanI2(int sk, qint64 kpol, qint64 kfk, qint64 kpk) {
    ShowMessageWindow(planI2Message(kpk, kfk));
    asBuilder("second-form plan", [&] {
        // SUTVR and the twelve months make 13 amounts, the number of zeros a filled-in line needs
        // below.
        QStringList amounts{QStringLiteral("SUTVR")};
        for (int m = 1; m <= 12; ++m)
            amounts << QStringLiteral("SUTV%1").arg(m);
        const QStringList select = kIdentity + QStringList{QStringLiteral("KEKV"), QStringLiteral("SK")} + amounts;
        const QVector<QVariantList> plan =
            programmeQuery(select.join(QStringLiteral(", ")), yearTable(1), sk, {kpk, kfk, kpol});
        // printPlanI2 passes only programmes that have rows of this kind in the same year table,
        // so this exit is for other callers; it leaves the work tables untouched.
        if (plan.isEmpty())
            return;

        // The nine lines of the monthly plan, in the book's order.
        static const QSet<qint64> kPlanCodes{2110, 2120, 2220, 2230, 2270, 2281, 2282, 2700, 5000};
        sql::Query codes(dm->ndi(), QStringLiteral("SELECT KEKV FROM %1")
                                        .arg(sql::Connection::tableName(QStringLiteral("Klstt.Dbf"))));
        codes.exec();
        QList<QVariantList> lines;
        for (const QVariantList& c : codes.rows()) {
            if (c[0].isNull() || !kPlanCodes.contains(c[0].toLongLong()))
                continue;
            const qint64 code = c[0].toLongLong();
            bool found = false;
            // Each matching row gives its own line; position 8 is KEKV, as in the select list.
            for (const QVariantList& r : plan)
                if (!r[8].isNull() && r[8].toLongLong() == code) {
                    lines << r;
                    found = true;
                }
            if (!found) {
                // A missing code borrows identity and row kind from the first plan row, so the
                // line still belongs to the programme. With code, kind and 13 zeros it has the
                // same 23 values as a row that was read.
                QVariantList l = plan.first().mid(0, 8);
                l << code << plan.first()[9];
                for (int i = 0; i < 13; ++i)
                    l << 0.0;
                lines << l;
            }
        }
        const QStringList columns = suffixed(select, QStringLiteral("R"));
        // Both tables get the same rows, recreated only now that all reading has succeeded.
        recreate(kZdbmiTmv, kZzdbmTemplate);
        appendRows(kZdbmiTmv, columns, lines);
        recreate(kZdbmiTmp, kZzdbmTemplate);
        appendRows(kZdbmiTmp, columns, lines);
    });
}

namespace {

// The spending unit the print is for: asked when the year table holds more than one; 0 when there
// is none or the user cancelled.
qint64 chooseSpendingUnit() {
    MemTable units;
    // Units are distinct by KVK, KPOL, UZL and VZL together, so one KPOL under two KVK codes
    // counts as two and the user is asked. A unit not found in Fpo.dbf is still listed, with a
    // NULL name.
    Tdm::load(units, dm->data(),
              QStringLiteral("SELECT u.KPOL AS Kpol, "
                             "(SELECT f.NPOP FROM %1 f WHERE f.KPOL = u.KPOL AND f.UZL = u.UZL) AS Npopr, "
                             "u.KVK AS Kvk, u.UZL AS Uzl, u.VZL AS Vzl "
                             "FROM (SELECT DISTINCT KVK, KPOL, UZL, VZL FROM %2) u")
                  .arg(sql::Connection::tableName(QStringLiteral("Fpo.dbf")), sql::Connection::tableName(yearTable(1))));
    if (units.rowCount() == 0)
        return 0;
    // A single unit is taken without asking. If its code is NULL the result is 0, which callers
    // read as no unit.
    if (units.rowCount() == 1)
        return codeOf(units.value(0, QStringLiteral("Kpol")));
    return SelectKpol(units);
}

// The programme codes of the spending unit with rows of that kind, in ascending order.
QList<QPair<qint64, qint64>> programmes(qint64 kpol, int sk) {
    // NULL and 0 fall into one pair, just as kProgrammeRows matches them later, so no programme is
    // built twice.
    sql::Query q(dm->data(), QStringLiteral("SELECT DISTINCT IFNULL(KPK, 0), IFNULL(KFK, 0) FROM %1 "
                                            "WHERE IFNULL(KPOL, 0) = :kpol AND SK = :sk ORDER BY 1, 2")
                                 .arg(sql::Connection::tableName(yearTable(1))));
    q.bind(QStringLiteral("kpol"), kpol);
    q.bind(QStringLiteral("sk"), sk);
    q.exec();
    QList<QPair<qint64, qint64>> out;
    for (const QVariantList& v : q.rows())
        out.append({v[0].toLongLong(), v[1].toLongLong()});
    return out;
}

// Requires the exact text, unlike formModeOf, which takes anything but "звед." as individual. With
// any other setting the print functions below do nothing.
bool individual() { return settings().Vrosp == QStringLiteral("інд."); }

// The spending unit (0: none, or cancelled) and its programme codes; a failure here ends the
// print.
qint64 dispatchList(int sk, QList<QPair<qint64, qint64>>& out) {
    // On 0 the list stays empty, so the callers' loops do not run and need no test of their own.
    // An exception is not caught here or in the print functions.
    qint64 kpol = 0;
    asBuilder("second-form dispatch", [&] {
        kpol = chooseSpendingUnit();
        if (kpol != 0)
            out = programmes(kpol, sk);
    });
    return kpol;
}

// A builder that failed says so and its programme gets no preview.
template <typename F>
bool built(F&& builder) {
    // The builder opened the message window, so it is closed before the error is shown. After a
    // success it is left open for the preview that follows.
    try {
        builder();
        return true;
    } catch (const std::exception& e) {
        HideMessageWindow();
        ErrorMessage(e);
        return false;
    }
}

}  // namespace

// Row kind 10 is used both to list the programmes and, inside the builder, to read them, so each
// listed programme has annual rows.
void printKoshtI2() {
    if (!individual())
        return;
    QList<QPair<qint64, qint64>> list;
    const qint64 kpol = dispatchList(10, list);
    for (const auto& [kpk, kfk] : list) {
        if (!built([&] { acFormKoshtI2(kpk, kfk, kpol); }))
            continue;
        // Both previews run for each programme built, whatever the first one did, and before the
        // next build recreates the work tables.
        PreviewR_ikoshtPr2(kpk, kfk);
        PreviewR_ikoshtzsfPr2();
    }
}

// The caller's row kind selects the programmes and the rows read for them; passing different kinds
// to the two calls would list programmes without a plan.
void printPlanI2(int sk) {
    if (!individual())
        return;
    QList<QPair<qint64, qint64>> list;
    const qint64 kpol = dispatchList(sk, list);
    for (const auto& [kpk, kfk] : list) {
        if (!built([&] { acFormPlanI2(sk, kpol, kfk, kpk); }))
            continue;
        PreviewR_iplanPr2(kpk, kfk);
    }
}

}  // namespace est
