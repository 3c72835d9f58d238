// The document tables, their templates and exchange files keep one layout, column for column.

#include "schema/Schema.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

namespace w = schema::width;

// "NAME C 14", "S N 17.2", "DA D 8".
QStringList describe(const QVector<dbf::Field>& fields) {
    QStringList out;
    for (const dbf::Field& f : fields) {
        QString s = f.name + ' ' + QChar::fromLatin1(f.type) + ' ' + QString::number(f.length);
        if (f.decimals)
            s += '.' + QString::number(f.decimals);
        out << s;
    }
    return out;
}

// These four build the same text as describe(), so layouts are compared as plain strings:
// C("NDOC", 16) gives "NDOC C 16". Dates have a fixed width of 8 and amounts a fixed 17.2. A
// change in the wording of describe() has to be made here as well.
QString C(const char* n, int width) { return QStringLiteral("%1 C %2").arg(QLatin1String(n)).arg(width); }
QString N(const char* n, int width) { return QStringLiteral("%1 N %2").arg(QLatin1String(n)).arg(width); }
QString D(const char* n) { return QStringLiteral("%1 D 8").arg(QLatin1String(n)); }
QString M(const char* n) { return QStringLiteral("%1 N 17.2").arg(QLatin1String(n)); }

// The order of the entries counts, since the lists are compared position by position. Widths
// written as w:: names move with the schema's constants; those written as numbers are fixed here.
const QStringList kOrders = {
    N("OP", 1),       C("ND", w::OrderNo), D("DA"),           N("MFOP", w::Mfo),  C("NLSA", 14),
    C("KOKPOR", 14),  C("RRAX", 12),       N("KVK", 3),       N("KPK", 7),        N("KPOL", w::Kpol),
    M("S"),           N("KFK", 6),         N("KEKV", 4),      M("S1"),            N("KEKV1", 4),
    M("S2"),          N("KEKV2", 4),       M("S3"),           N("KEKV3", 4),      M("S4"),
    C("NAZB", 38),    N("MFO", w::Mfo),    C("NLSK", 14),     C("KOKPO", 14),     C("POLUT", 38),
    C("NAZ", 160),    N("VZK", w::PayKind), N("SK", 2),       C("NAMER", 38),     D("DATERZ"),
    N("NREE", 6),     C("PRM1", 15),       C("NDOC", 16),     D("DATEDOC"),       C("NDOCU", 16),
    D("DATEDOCU"),    C("NPD", 10),        N("KV", w::Kv)};

// RRAX is 14 wide here and in the financial list but 12 in the orders.
const QStringList kLegal = {
    N("OP", 1),      N("NP", 6),       D("DATER"),     C("EDRPOUR", 14), C("RRAX", 14),   N("KVK", 3),
    N("KPK", 7),     N("KPOL", w::Kpol), M("S"),       N("KFK", 6),      N("KEKV", 4),    M("SO"),
    D("DATEDOC"),    C("NDOC", 16),    C("NOTE", 20),  N("SK", 2),       C("NAMER", 38),  D("DATEPOCH"),
    D("DATETERM"),   C("BUDGET", 10),  N("NREE", 6),   C("EDRPOUK", 14), C("POLUT", 38)};

// NOTE is a date in this list and a text of 20 in the legal one, so a value cannot simply be
// carried over by its field name.
const QStringList kFinancial = {
    N("OP", 1),      N("NP", 6),       D("DATER"),      C("EDRPOUR", 14), C("RRAX", 14),  N("KVK", 3),
    N("KPK", 7),     N("KPOL", w::Kpol), M("S"),        N("KFK", 6),      N("KEKV", 4),   M("SO"),
    C("NAZB", 38),   N("MFOK", w::Mfo), C("NLSK", 14),  D("DATEDOC"),     C("NDOC", 16),  D("DATEDOCF"),
    C("NDOCF", 16),  D("NOTE"),        C("EDRPOUK", 14), C("POLUT", 38),  N("SK", 2),     C("NAMER", 38),
    D("DATERZ"),     N("NPRZ", 6),     C("BUDGET", 10), N("NREE", 6)};

TEST(DocumentLayouts, TablesTemplatesAndExchangeFilesMatchTheirColumnLists) {
    const struct {
        const char* table;
        const QStringList* columns;
        int count;
    } cases[] = {
        {"QV.dbf", &kOrders, 38},     {"Zplat.Dbf", &kOrders, 38},   {"URZB.dbf", &kLegal, 23},
        {"Zurzb1.Dbf", &kLegal, 23},  {"FINZB.dbf", &kFinancial, 28}, {"Zfinzb.Dbf", &kFinancial, 28},
    };
    // Each list is held against two tables, so a column changed in one of the pair alone fails the
    // test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const schema::TableDef* def = schema::findTable(QString::fromLatin1(c.table));
        // ASSERT and not EXPECT, because def is dereferenced right below.
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->where, schema::Location::DataFolder);
        // Checks the expected list itself: a column taken out of both the list and the schema
        // would pass the comparison below but not this count.
        EXPECT_EQ(c.columns->size(), c.count);
        EXPECT_EQ(describe(def->fields), *c.columns);
    }
}

}  // namespace
