// The registry's layouts: every table can be made and read back, tables copied into one another
// share their layout, and the widths and column orders the program relies on are there.

#include "platform/dbf/DbfFile.h"
#include "schema/Schema.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include <ostream>

// Lets gtest show a QString as text in failure messages. It stands outside the unnamed namespace
// because gtest finds it by the namespace of its argument type, and it is inline so that another
// test source of the same program may hold the same definition.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace {

// Looks a table up by name and throws when the registry lacks it, so a misspelt name fails the
// running test with that name in the message instead of dereferencing null. The reference leads to
// the registry's own entry, not a copy, which is why its address can be compared below.
const schema::TableDef& table(const char* name) {
    const schema::TableDef* t = schema::findTable(QString::fromLatin1(name));
    if (!t)
        throw std::runtime_error(std::string("no table ") + name);
    return *t;
}

// Joins the names with one blank between them, so a whole column order compares as a single string
// and a failure shows both orders in full.
QString namesOf(const QVector<dbf::Field>& fields) {
    QStringList out;
    for (const dbf::Field& f : fields)
        out << f.name;
    return out.join(u' ');
}

// Finds a column without regard to case, or returns null. The pointer leads into the fields of `t`
// and must not outlive them; callers here pass registry entries.
const dbf::Field* fieldOf(const schema::TableDef& t, const QString& name) {
    for (const dbf::Field& f : t.fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

TEST(Schema, EveryTableIsMadeEmptyAndReadsBackWithItsLayout) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Names are collected in lower case because two entries differing in case alone would mean the
    // same table to findTable, and the same file on a file system that ignores case.
    QSet<QString> seen;
    for (const schema::TableDef& t : schema::allTables()) {
        SCOPED_TRACE(t.fileName.toStdString());
        EXPECT_FALSE(seen.contains(t.fileName.toLower())) << "listed twice";
        seen.insert(t.fileName.toLower());
        const QString path = dir.filePath(t.fileName);
        // The tables are made side by side in one folder, whatever location the registry gives
        // them, since this test is about layouts and not about places.
        schema::createTable(t, path);
        dbf::DbfFile f(path, dbf::DbfFile::ReadOnly);
        // The signature read from the file is compared with one computed from the registry's
        // fields, so a column changed on its way through writing and reading shows up here.
        EXPECT_EQ(f.signature(), dbf::DbfFile::signatureOf(t.fields));
        EXPECT_EQ(f.header().language, schema::kLanguage);
        EXPECT_EQ(f.header().version, 3);
        EXPECT_EQ(f.recordCount(), 0);
        for (const dbf::Field& x : t.fields)
            EXPECT_EQ(x.name, x.name.toUpper()) << "field names are stored in upper case";
    }
}

// A lookup ignores letter case, a missing extension and blanks around the name. Comparing
// addresses proves that the spellings lead to one and the same registry entry. An unknown or null
// name gives nullptr rather than an exception, so callers have to test the result.
TEST(Schema, FindsTablesWithoutRegardToCaseOrExtension) {
    for (const char* name : {"Zplat", "zplat.dbf", "ZPLAT.DBF", " Zplat.Dbf "})
        EXPECT_EQ(schema::findTable(QString::fromLatin1(name)), &table("Zplat.Dbf")) << name;
    EXPECT_EQ(schema::findTable(QStringLiteral("Zvdb_26.dbf")), nullptr);
    EXPECT_EQ(schema::findTable(QString()), nullptr);
    EXPECT_EQ(table("Budget").where, schema::Location::Ndi);
    EXPECT_EQ(table("ZKpk").where, schema::Location::Ndi);
    EXPECT_EQ(table("QV").where, schema::Location::DataFolder);
    // The path joins the folder, the NDI subfolder and the registry's spelling of the file.
    // Separators are made uniform first, so the comparison holds on Windows as well.
    EXPECT_EQ(QDir::fromNativeSeparators(schema::tablePath(table("ZKekv"), QStringLiteral("/d"))),
              QStringLiteral("/d/NDI/ZKekv.Dbf"));
}

// Tables that are copied into one another (template, table, exchange file, compaction template).
TEST(Schema, TablesSharingATemplateHaveOneLayout) {
    // The first name of a group is the reference for the rest of it. Rows move between such tables
    // by position, as in INSERT with SELECT *, so a column added to one member has to be added to
    // the others too.
    const QVector<QVector<const char*>> groups = {
        {"Accounts", "AccDistr", "ZAccount"}, {"AccDisKr", "ZAccDist"}, {"Otrim", "ZOtrim"},
        {"Rsk", "ZRsk"},                      {"Budget", "ZBudget"},   {"Bnp", "ZBnp"},
        {"QV", "Zplat"},                      {"URZB", "Zurzb1"},      {"FINZB", "Zfinzb"},
        {"Vdd", "VddArh", "Zvdd"},            {"Order", "Zorder"},     {"Fpo", "Zfpo"},
    };
    for (const auto& group : groups)
        for (const char* other : group) {
            SCOPED_TRACE(other);
            // The reference is also compared with itself, which is harmless and keeps the loop
            // plain.
            EXPECT_EQ(dbf::DbfFile::signatureOf(table(other).fields),
                      dbf::DbfFile::signatureOf(table(group.front()).fields));
        }
}

TEST(Schema, DerivedLayoutsFollowTheirSource) {
    // Works on a copy, so the registry stays as it is. Order has 31 columns; without MFOP and KVKD
    // 29 remain, and the size check below would notice if one of the two were no longer there to
    // remove. The upper-case comparison relies on the stored names being upper case, which the
    // first test verifies.
    QVector<dbf::Field> order1 = table("Order").fields;
    order1.removeIf([](const dbf::Field& f) { return f.name == u"MFOP" || f.name == u"KVKD"; });
    EXPECT_EQ(dbf::DbfFile::signatureOf(table("Zorder1").fields), dbf::DbfFile::signatureOf(order1));
    EXPECT_EQ(table("Zorder1").fields.size(), 29);

    // Zzdbu is Zzdb with one date column, DAGL, at its end: 36 columns against 35. Once that
    // column is taken off, the two signatures must agree. The size is asserted first, since last
    // and removeLast need a list that is not empty.
    QVector<dbf::Field> refined = table("Zzdbu").fields;
    ASSERT_EQ(refined.size(), 36);
    EXPECT_EQ(refined.last().name, QStringLiteral("DAGL"));
    EXPECT_EQ(refined.last().type, 'D');
    refined.removeLast();
    EXPECT_EQ(dbf::DbfFile::signatureOf(refined), dbf::DbfFile::signatureOf(table("Zzdb").fields));
}

// One expected column order. The names are separated by single blanks, just as namesOf joins them,
// so a literal split over several source lines needs a blank at the end of each part but the last.
struct Order {
    const char* table;
    int count;
    const char* names;
};

// Column orders that statements rely on when they fill or read by position.
TEST(Schema, ColumnOrdersAreThoseTheStatementsUse) {
    // Swapping two columns keeps the count right and yet sends values to the wrong place in a
    // statement that fills by position, hence the full lists. Some orders are related: Zmin is
    // Zzdb with NR, NOM and DAT put in after SRK, so 35 columns become 38, and a change to their
    // common part concerns both.
    const Order cases[] = {
        {"QV", 38,
         "OP ND DA MFOP NLSA KOKPOR RRAX KVK KPK KPOL S KFK KEKV S1 KEKV1 S2 KEKV2 S3 KEKV3 S4 NAZB MFO NLSK "
         "KOKPO POLUT NAZ VZK SK NAMER DATERZ NREE PRM1 NDOC DATEDOC NDOCU DATEDOCU NPD KV"},
        {"URZB", 23,
         "OP NP DATER EDRPOUR RRAX KVK KPK KPOL S KFK KEKV SO DATEDOC NDOC NOTE SK NAMER DATEPOCH DATETERM "
         "BUDGET NREE EDRPOUK POLUT"},
        {"FINZB", 28,
         "OP NP DATER EDRPOUR RRAX KVK KPK KPOL S KFK KEKV SO NAZB MFOK NLSK DATEDOC NDOC DATEDOCF NDOCF NOTE "
         "EDRPOUK POLUT SK NAMER DATERZ NPRZ BUDGET NREE"},
        {"Vdd", 36,
         "KVK DAGL NRGL UZL VZL DK KOBL KRAJ KSEL KTER NOB NRA NLSA KOKPO KPOL POLUT NAZB MFO NLSK KEKV KEKVD "
         "KFK KPK KFKD S0 S1 S2 NAZ FN PON FB POB RIV SK BUDGET KVKD"},
        {"Order", 31,
         "KVK DAGL NRGL UZL VZL NOB MFOP DK NRA NLSA KOKPO KPOL POLUT NAZB MFO NLSK KEKV KFK KPK S0 NAZ FN PON "
         "FB POB RIV SK BUDGET NAMER KOKPOR KVKD"},
        {"Zzdb", 35,
         "BUDGET SRK KVK KPOL UZL VZL KPK KFK KEKV SK SUTVG SUTVSG SUTVS S101 S102 S103 S104 SUTVD S201 S202 "
         "S203 SUTVI SUTVR SUTV1 SUTV2 SUTV3 SUTV4 SUTV5 SUTV6 SUTV7 SUTV8 SUTV9 SUTV10 SUTV11 SUTV12"},
        {"Zmin", 38,
         "BUDGET SRK NR NOM DAT KVK KPOL UZL VZL KPK KFK KEKV SK SUTVG SUTVSG SUTVS S101 S102 S103 S104 SUTVD "
         "S201 S202 S203 SUTVI SUTVR SUTV1 SUTV2 SUTV3 SUTV4 SUTV5 SUTV6 SUTV7 SUTV8 SUTV9 SUTV10 SUTV11 SUTV12"},
        {"Zdvdr", 11, "BUDGET DATVV NMIN DTSP KVK KPK KFK KEKV SK SUTVG SUTVSG"},
        {"Zdvdm", 22,
         "BUDGET DATVV NMIN DTSP KVK KPK KFK KEKV SK SUTVR SUTV1 SUTV2 SUTV3 SUTV4 SUTV5 SUTV6 SUTV7 SUTV8 "
         "SUTV9 SUTV10 SUTV11 SUTV12"},
        {"ZzPvdb", 26,
         "BUDGET SRK KVK KPOL UZL VZL KPK KFK KEKVB KEKV SK SUTVG SUTVSG SUTVR SUTV1 SUTV2 SUTV3 SUTV4 SUTV5 "
         "SUTV6 SUTV7 SUTV8 SUTV9 SUTV10 SUTV11 SUTV12"},
        {"Zzdbu1", 36,
         "BUDGET SRKR KVK KPOL UZL VZLR KPK KFK KEKV SK SUTVGR SUTVSGR SUTVSR S101R S102R S103R S104R SUTVDR "
         "S201R S202R S203R SUTVIR SUTVRR SUTV1R SUTV2R SUTV3R SUTV4R SUTV5R SUTV6R SUTV7R SUTV8R SUTV9R "
         "SUTV10R SUTV11R SUTV12R DAGLR"},
        {"Zzminri", 17, "BUDGETR SRKR NRR NOMR DATR KVKR KPOLR UZLR VZLR KPKR KFKR KEKVR SKR SUTVGR SUTVSGR SUTVTGR NKEKVR"},
        {"Zzminri1", 25,
         "BUDGETRR SRKRR NRRR NOMRR DATRR KVKRR KPOLRR UZLRR VZLRR KPKRR KFKRR KEKVRR SKRR SUTVGRR SUTVSGRR "
         "SUTVSRR S101RR S102RR S103RR S104RR SUTVDRR S201RR S202RR S203RR SUTVIRR"},
        {"ZmChR", 15, "BUDGET SRK NR NOM DAT KVK KPOL UZL VZL KPK KFK KEKV SK SUTVGR SUTVSGR"},
        {"ZZpvCh", 13, "BUDGET KVKR KPOL UZL VZL KPK KFK KEKVB KEKVR SKR SUTVGR SUTVSGR SUTVRR"},
        {"Zzpvri", 14, "BUDGETR SRKR KVKR KPOLR UZLR VZLR KPKR KFKR KEKVBR KEKVR SKR SUTVGR SUTVSGR NKEKVR"},
        {"ZUrzbf1", 14, "NP RRAX SU KEKV SOU DATEDOC NDOC DATERU NDOCF DATERF DATEDOCF SF SOF ZSU"},
        {"ZfinzbP", 12, "NP RRAX KEKV SF SOF DATEDOCF NDOCF DATERF ND DA SP ZSF"},
        {"Accounts", 5, "SK ACCOUNT NAZ KPK TAG"},
        {"AccDisKr", 10, "SK UZL VZL MFOP ACCOUNT NAZ KPK KPOL KOKPO TAG"},
        {"Budget", 7, "CODE NAME KVK KPOL TAG NAVK VIDB"},
        {"Uzl", 7, "UZL VZL MFO NLS NLSSF KOKPO NAMEK"},
        {"ZKpk", 2, "KPKR KFKR"},
    };
    for (const Order& c : cases) {
        SCOPED_TRACE(c.table);
        // The count is checked apart from the names, so a lost or added column is evident before
        // the long strings are compared.
        EXPECT_EQ(table(c.table).fields.size(), c.count);
        EXPECT_EQ(namesOf(table(c.table).fields), QString::fromLatin1(c.names));
    }
}

// One expected column format. For a numeric column the length covers the whole field, decimals and
// point included: 17 with 2 decimals leaves 14 places before the point, a minus sign among them.
struct Width {
    const char* table;
    const char* field;
    char type;
    int length;
    int decimals;
};

TEST(Schema, WidthsTheProgramReliesOn) {
    // A name does not settle a format across tables: RRAX has 12 characters in QV but 14 in URZB,
    // and NOTE is text in URZB but a date in FINZB. Before copying a value between tables, compare
    // both ends; a 14-character account does not fit the shorter column.
    const Width cases[] = {
        {"Budget", "CODE", 'C', 10, 0},     {"Budget", "NAME", 'C', 63, 0},      {"Budget", "NAVK", 'C', 50, 0},
        {"Budget", "VIDB", 'C', 5, 0},      {"Budget", "KPOL", 'N', 5, 0},       {"Bnk", "NAZ", 'C', 38, 0},
        {"Bnk", "NCKS", 'C', 4, 0},         {"Bnp", "NAP", 'C', 160, 0},         {"Rsk", "NSK", 'C', 40, 0},
        {"Accounts", "ACCOUNT", 'C', 14, 0}, {"Accounts", "NAZ", 'C', 38, 0},    {"AccDisKr", "KOKPO", 'C', 14, 0},
        {"Otrim", "SCEP", 'C', 14, 0},      {"Otrim", "POLUT", 'C', 38, 0},      {"Klvid", "NAMEP", 'C', 254, 0},
        {"Klvid", "PRIM", 'C', 50, 0},      {"Klstt", "NA", 'C', 125, 0},        {"Klstt", "PRIM", 'C', 30, 0},
        {"Klstt", "KEKV", 'N', 4, 0},       {"Pklvid", "KPK", 'N', 7, 0},        {"Fpo", "NPO", 'C', 38, 0},
        {"Fpo", "NPOP", 'C', 150, 0},       {"QV", "ND", 'C', 10, 0},            {"QV", "RRAX", 'C', 12, 0},
        {"QV", "NAZ", 'C', 160, 0},         {"QV", "PRM1", 'C', 15, 0},          {"QV", "NDOCU", 'C', 16, 0},
        {"QV", "S", 'N', 17, 2},            {"QV", "DA", 'D', 8, 0},             {"URZB", "RRAX", 'C', 14, 0},
        {"URZB", "NOTE", 'C', 20, 0},       {"FINZB", "NOTE", 'D', 8, 0},        {"Vdd", "NAZ", 'C', 50, 0},
        {"Vdd", "FN", 'C', 25, 0},          {"Vdd", "PON", 'C', 30, 0},          {"Order", "NRGL", 'C', 5, 0},
        {"Zmin", "NOM", 'C', 10, 0},        {"Zmin", "SRK", 'N', 1, 0},          {"Zmin", "KVK", 'N', 3, 0},
        {"Zmin", "KPOL", 'N', 5, 0},        {"Zmin", "UZL", 'N', 2, 0},          {"Zmin", "KFK", 'N', 6, 0},
        {"Zmin", "SK", 'N', 2, 0},          {"Zmin", "SUTV12", 'N', 17, 2},      {"Zdvdr", "SUTVG", 'N', 17, 3},
        {"Zzdb", "SUTVSG", 'N', 17, 2},     {"ZzPvdb", "KEKVB", 'N', 4, 0},      {"ZzPvdb", "SUTVR", 'N', 15, 2},
        {"ZzPvdb", "SUTV12", 'N', 13, 2},   {"Zzdbri", "NKEKVR", 'C', 254, 0},   {"Zzminri", "KEKVR", 'N', 8, 0},
        {"ZZrvsf", "KFKR", 'N', 8, 0},      {"Zzdbr", "UZLR", 'N', 3, 0},
    };
    for (const Width& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.field);
        const dbf::Field* f = fieldOf(table(c.table), QString::fromLatin1(c.field));
        // A fatal check, because the lines below dereference the pointer. It leaves the whole
        // test, so the rows after a missing column are not examined in that run.
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->type, c.type);
        EXPECT_EQ(f->length, c.length);
        EXPECT_EQ(f->decimals, c.decimals);
    }
}

// The plan-of-use layout is the one the register's own table creator writes.
TEST(Schema, PlanOfUseTemplateHasTheCreatorsHeader) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    schema::makeFixture(dir.path(), {QStringLiteral("ZzPvdb")});
    dbf::DbfFile f(dir.filePath(QStringLiteral("ZzPvdb.Dbf")), dbf::DbfFile::ReadOnly);
    // The header is 32 bytes, then 32 for each of the 26 columns, then one closing byte: 32 + 832
    // + 1 = 865. The record length of 248 is one byte for the deletion mark and 247 for the column
    // widths together, so changing a width alters the second number and adding a column alters
    // both.
    EXPECT_EQ(f.headerLength(), 865);
    EXPECT_EQ(f.recordLength(), 248);
}

}  // namespace
