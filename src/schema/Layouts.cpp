// The layouts themselves. Each function below is one layout; tables that are copied into one
// another take the same function, so they cannot drift apart.

#include "schema/Schema.h"

namespace schema {

namespace {

namespace w = width;
using Fields = QVector<dbf::Field>;

// All the column helpers below end here. The name is copied into a QString, so callers may pass a
// pointer into a temporary. A dBase field name has room for ten characters; the longest built in
// these layouts, such as SUTVSGRR, takes eight, which limits how far a suffix can grow.
dbf::Field field(const char* name, char type, int length, int decimals = 0) {
    dbf::Field f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.length = length;
    f.decimals = decimals;
    return f;
}
dbf::Field C(const char* name, int length) { return field(name, 'C', length); }
dbf::Field N(const char* name, int length) { return field(name, 'N', length); }
// A dBase date is stored as eight digits, year, month and day, so the length is fixed.
dbf::Field D(const char* name) { return field(name, 'D', 8); }
dbf::Field M(const char* name) { return field(name, 'N', w::Money, w::MoneyDecimals); }
// Same total width as M() but its own number of decimals, so certificate amounts and ordinary
// amounts are not interchangeable columns.
dbf::Field Cert(const char* name) { return field(name, 'N', w::Money, w::CertDecimals); }

// The twelve monthly amounts with a suffix on every name: "R" gives SUTV1R .. SUTV12R.
void addMonths(Fields& f, const char* suffix, dbf::Field (*make)(const char*)) {
    // make decides the numeric format: callers pass M for ordinary amounts and Cert for
    // certificate ones. An empty suffix gives SUTV1 to SUTV12.
    for (int m = 1; m <= 12; ++m) {
        const QByteArray name = "SUTV" + QByteArray::number(m) + suffix;
        f << make(name.constData());
    }
}

// The receipt breakdown of an annual row, SUTVG to SUTVI, with a suffix on every name.
void addAnnualAmounts(Fields& f, const char* sfx) {
    // Twelve columns, and their order here is their order in the table. With "RR" the first
    // becomes SUTVGRR. SUTVR, the total of the monthly layouts, is not among them and is added by
    // the callers that need it.
    for (const char* stem : {"SUTVG", "SUTVSG", "SUTVS", "S101", "S102", "S103", "S104", "SUTVD", "S201",
                             "S202", "S203", "SUTVI"})
        f << M((QByteArray(stem) + sfx).constData());
}

// --- NDI books --------------------------------------------------------------------------------

Fields budget() {
    return {C("CODE", w::BudgetCode), C("NAME", w::BudgetName), N("KVK", w::Kvk), N("KPOL", w::Kpol),
            N("TAG", w::BookState), C("NAVK", w::UnitName), C("VIDB", w::Vidb)};
}

Fields bnk() { return {N("MFO", w::Mfo), C("NAZ", w::Name), C("NCKS", w::Ncks)}; }

Fields klvid() {
    return {N("KFK", w::Kfk), C("NAMEK", w::ShortName), C("NAMEP", w::FullName), C("PRIM", w::Note)};
}

Fields pklvid() {
    // The columns of klvid() with KPK placed in front.
    return {N("KPK", w::Kpk), N("KFK", w::Kfk), C("NAMEK", w::ShortName), C("NAMEP", w::FullName),
            C("PRIM", w::Note)};
}

Fields pklvidMb() {
    return {N("KPK", w::Kpk), C("NAMEK", w::ShortName), C("NAMEP", w::FullName), C("PRIM", w::Note)};
}

Fields tpklvkmb() {
    // KTPK is a character column, so leading zeros in it survive; KFK beside it is numeric and
    // would lose them.
    return {C("KTPK", w::TypicalCode), N("KFK", w::Kfk), C("NAMEK", w::ShortName), C("NAMEP", w::FullName),
            C("PRIM", w::Note)};
}

Fields klstt() {
    // The full name is called NA here, not NAMEP as in the neighbouring books, and it and the note
    // have widths of their own.
    return {N("KEKV", w::Kekv), C("NAMEK", w::ShortName), C("NA", w::KekvFullName), C("PRIM", w::KekvNote)};
}

Fields kvkMb() { return {N("KVK", w::Kvk), C("NAMEK", w::ShortName), C("NAMEP", w::FullName)}; }

// NAP is as wide as NAZ in plat(), so a purpose taken from this book fits a payment order uncut.
Fields bnp() { return {N("NOM", w::Serial), C("NAP", w::Purpose), N("NOMG", w::BookState)}; }

Fields rsk() { return {N("SK", w::Sk), C("NSK", w::FundName), N("TAG", w::BookState)}; }

// Accounts.dbf and AccDistr.dbf: compacted through the one template ZAccount.dbf by position.
Fields accounts() {
    // Because copying goes by position, a column added or moved here must not be given to one of
    // the three files alone; all of them take this function.
    return {N("SK", w::Sk), C("ACCOUNT", w::Account), C("NAZ", w::Name), N("KPK", w::Kpk),
            N("TAG", w::BookState)};
}

Fields accDisKr() {
    // Wider than accounts() and compacted through its own template, ZAccDist.dbf, which takes this
    // same function.
    return {N("SK", w::Sk),         N("UZL", w::Uzl),      N("VZL", w::Vzl),
            N("MFOP", w::Mfo),      C("ACCOUNT", w::Account), C("NAZ", w::Name),
            N("KPK", w::Kpk),       N("KPOL", w::Kpol),    C("KOKPO", w::Edrpou),
            N("TAG", w::BookState)};
}

Fields otrim() {
    // MFOP, SCEP and KOKPO together are the key that TfrmOTRIM searches by. The account, code and
    // name widths equal those of NLSK, KOKPO and POLUT in plat(), so a recipient can be copied
    // into an order without cutting.
    return {N("MFOP", w::Mfo), C("SCEP", w::Account), C("KOKPO", w::Edrpou), C("POLUT", w::Name),
            N("TAG", w::BookState)};
}

// The department's name goes into NOB of distributions, hence the name width.
Fields uzl() {
    // Both levels of departments share this table: rows with VZL = 0 are the regional ones that
    // TfrmUzl shows.
    return {N("UZL", w::Uzl),          N("VZL", w::Vzl),           N("MFO", w::Mfo),   C("NLS", w::Account),
            C("NLSSF", w::Account),    C("KOKPO", w::Edrpou),      C("NAMEK", w::Name)};
}

// KFK has the width of a receipt code here, not the w::Kfk of most other tables, and matches KFD
// and KFB in zzdbf().
Fields kldoh() { return {N("KFK", w::Receipt), C("NAMEP", w::FullName)}; }

Fields klfin() { return {N("KFB", w::Receipt), C("NAMEP", w::FullName)}; }

Fields zKpk() { return {N("KPKR", w::Kpk), N("KFKR", w::Kfk)}; }

Fields zKekv() { return {N("KEKVR", w::Kekv), C("NAR", w::KekvFullName)}; }

// --- document tables and their exchange files ---------------------------------------------------

Fields plat() {
    // The codes and sums are offset by one: in column order KEKV stands before S1, KEKV1 before
    // S2, KEKV2 before S3 and KEKV3 before S4, while S stands apart ahead of them. RRAX takes the
    // PaddedKpol width, whereas in the commitment tables the same name is as wide as an account.
    return {N("OP", w::RowState),     C("ND", w::OrderNo),        D("DA"),
            N("MFOP", w::Mfo),        C("NLSA", w::Account),      C("KOKPOR", w::Edrpou),
            C("RRAX", w::PaddedKpol), N("KVK", w::Kvk),           N("KPK", w::Kpk),
            N("KPOL", w::Kpol),       M("S"),                     N("KFK", w::Kfk),
            N("KEKV", w::Kekv),       M("S1"),                    N("KEKV1", w::Kekv),
            M("S2"),                  N("KEKV2", w::Kekv),        M("S3"),
            N("KEKV3", w::Kekv),      M("S4"),                    C("NAZB", w::Name),
            N("MFO", w::Mfo),         C("NLSK", w::Account),      C("KOKPO", w::Edrpou),
            C("POLUT", w::Name),      C("NAZ", w::Purpose),       N("VZK", w::PayKind),
            N("SK", w::Sk),           C("NAMER", w::Name),        D("DATERZ"),
            N("NREE", w::Serial),     C("PRM1", w::Passport),     C("NDOC", w::DocNo),
            D("DATEDOC"),             C("NDOCU", w::DocNo),       D("DATEDOCU"),
            C("NPD", w::RequestNo),   N("KV", w::Kv)};
}

Fields urzb() {
    // NOTE is text in this layout but a date in finzb(), so the two commitment tables cannot be
    // copied into one another by column name.
    return {N("OP", w::RowState),    N("NP", w::Serial),       D("DATER"),
            C("EDRPOUR", w::Edrpou), C("RRAX", w::Account),    N("KVK", w::Kvk),
            N("KPK", w::Kpk),        N("KPOL", w::Kpol),       M("S"),
            N("KFK", w::Kfk),        N("KEKV", w::Kekv),       M("SO"),
            D("DATEDOC"),            C("NDOC", w::DocNo),      C("NOTE", w::CommitNote),
            N("SK", w::Sk),          C("NAMER", w::Name),      D("DATEPOCH"),
            D("DATETERM"),           C("BUDGET", w::BudgetCode), N("NREE", w::Serial),
            C("EDRPOUK", w::Edrpou), C("POLUT", w::Name)};
}

Fields finzb() {
    // Carries the bank details NAZB, MFOK and NLSK, which urzb() lacks, and two pairs of document
    // date and number: DATEDOC with NDOC, and DATEDOCF with NDOCF.
    return {N("OP", w::RowState),    N("NP", w::Serial),       D("DATER"),
            C("EDRPOUR", w::Edrpou), C("RRAX", w::Account),    N("KVK", w::Kvk),
            N("KPK", w::Kpk),        N("KPOL", w::Kpol),       M("S"),
            N("KFK", w::Kfk),        N("KEKV", w::Kekv),       M("SO"),
            C("NAZB", w::Name),      N("MFOK", w::Mfo),        C("NLSK", w::Account),
            D("DATEDOC"),            C("NDOC", w::DocNo),      D("DATEDOCF"),
            C("NDOCF", w::DocNo),    D("NOTE"),                C("EDRPOUK", w::Edrpou),
            C("POLUT", w::Name),     N("SK", w::Sk),           C("NAMER", w::Name),
            D("DATERZ"),             N("NPRZ", w::Serial),     C("BUDGET", w::BudgetCode),
            N("NREE", w::Serial)};
}

// Statement of the legal commitments' remainders.
Fields urzbf1() {
    return {N("NP", w::Serial),   C("RRAX", w::Account), M("SU"),           N("KEKV", w::Kekv),
            M("SOU"),             D("DATEDOC"),          C("NDOC", w::DocNo), D("DATERU"),
            C("NDOCF", w::DocNo), D("DATERF"),           D("DATEDOCF"),     M("SF"),
            M("SOF"),             M("ZSU")};
}

// Statement of the financial commitments' remainders.
Fields finzbP() {
    return {N("NP", w::Serial), C("RRAX", w::Account), N("KEKV", w::Kekv), M("SF"),
            M("SOF"),           D("DATEDOCF"),         C("NDOCF", w::DocNo), D("DATERF"),
            C("ND", w::OrderNo), D("DA"),              M("SP"),             M("ZSF")};
}

// Commitment chooser of the payment-order windows.
Fields finzbP1() {
    // DATEDOCR and EDRPOUKR carry an R that the columns of finzb() do not, so a query filling this
    // table has to name them explicitly.
    return {N("KEKV", w::Kekv),      D("DATEDOCR"), C("NDOCF", w::DocNo), C("NLSK", w::Account),
            C("EDRPOUKR", w::Edrpou), M("SF"),      M("SOF"),             M("SP")};
}

// Legal-commitment browser of the financial-commitment window.
Fields urzbf() {
    return {N("KEKV", w::Kekv), D("DATEDOCR"), C("NDOC", w::DocNo), M("SR"), M("SOR"), M("SF"), M("SOF")};
}

// --- distributions, orders, network -----------------------------------------------------------

Fields vdd() {
    // NRGL is numeric here but text in order(), so a number moved between the two needs
    // converting. KVKD has the width of a row state, not of KVK, and is too easily taken for a
    // second KVK.
    return {N("KVK", w::Kvk),        D("DAGL"),                N("NRGL", w::DistrNo),
            N("UZL", w::Uzl),        N("VZL", w::Vzl),         N("DK", w::Dk),
            N("KOBL", w::Kobl),      N("KRAJ", w::Kraj),       N("KSEL", w::Ksel),
            N("KTER", w::Kter),      C("NOB", w::Name),        C("NRA", w::Name),
            C("NLSA", w::Account),   C("KOKPO", w::Edrpou),    N("KPOL", w::Kpol),
            C("POLUT", w::Name),     C("NAZB", w::Name),       N("MFO", w::Mfo),
            C("NLSK", w::Account),   N("KEKV", w::Kekv),       N("KEKVD", w::Kekv),
            N("KFK", w::Kfk),        N("KPK", w::Kpk),         N("KFKD", w::Kfk),
            M("S0"),                 M("S1"),                  M("S2"),
            C("NAZ", w::DistrNote),  C("FN", w::SignerName),   C("PON", w::SignerPost),
            C("FB", w::SignerName),  C("POB", w::SignerPost),  N("RIV", w::Riv),
            N("SK", w::Sk),          C("BUDGET", w::BudgetCode), N("KVKD", w::RowState)};
}

Fields order() {
    // KOKPOR is numeric with the width of KPOL, although plat() has a text column of that name as
    // wide as an identification code.
    return {N("KVK", w::Kvk),        D("DAGL"),                C("NRGL", w::OrderNrgl),
            N("UZL", w::Uzl),        N("VZL", w::Vzl),         C("NOB", w::Name),
            N("MFOP", w::Mfo),       N("DK", w::Dk),           C("NRA", w::Name),
            C("NLSA", w::Account),   C("KOKPO", w::Edrpou),    N("KPOL", w::Kpol),
            C("POLUT", w::Name),     C("NAZB", w::Name),       N("MFO", w::Mfo),
            C("NLSK", w::Account),   N("KEKV", w::Kekv),       N("KFK", w::Kfk),
            N("KPK", w::Kpk),        M("S0"),                  C("NAZ", w::DistrNote),
            C("FN", w::SignerName),  C("PON", w::SignerPost),  C("FB", w::SignerName),
            C("POB", w::SignerPost), N("RIV", w::Riv),         N("SK", w::Sk),
            C("BUDGET", w::BudgetCode), C("NAMER", w::Name),   N("KOKPOR", w::Kpol),
            N("KVKD", w::RowState)};
}

// The exchange file of orders: the columns of Order.dbf less MFOP and KVKD, in the same order.
Fields order1() {
    // Filtering instead of listing keeps the two in step: order() has 31 columns and 29 remain. A
    // column added to order() therefore enters the exchange file too, unless it is also excluded
    // here.
    Fields f;
    for (const dbf::Field& x : order())
        if (x.name != u"MFOP" && x.name != u"KVKD")
            f << x;
    return f;
}

Fields fpo() {
    return {N("RM", w::FpoRm),   N("IPS", w::BookState),      N("KVK", w::Kvk),       N("KOBL", w::Kobl),
            N("KRAJ", w::Kraj),  N("KSEL", w::Ksel),          N("KPOL", w::Kpol),     N("UZL", w::Uzl),
            N("VZL", w::Vzl),    N("SRK", w::Srk),            N("KRK", w::FpoKrk),    C("NPO", w::Name),
            C("NPOP", w::UnitFullName), C("KOKPO", w::Edrpou), C("DOK", w::FpoDok)};
}

// --- estimates and plans ----------------------------------------------------------------------

// The year table (Zvdb_gg, Zkdb_gg, Zpdb_gg), its exchange and individual files.
Fields zzdb() {
    // Ten identity columns, twelve annual amounts, the total SUTVR and twelve months make 35.
    // zzdbu() builds on this list, so a change here reaches it as well.
    Fields f{C("BUDGET", w::BudgetCode), N("SRK", w::Srk), N("KVK", w::Kvk),   N("KPOL", w::Kpol),
             N("UZL", w::Uzl),           N("VZL", w::Vzl), N("KPK", w::Kpk),   N("KFK", w::Kfk),
             N("KEKV", w::Kekv),         N("SK", w::Sk)};
    addAnnualAmounts(f, "");
    f << M("SUTVR");
    addMonths(f, "", M);
    return f;
}

// The refined estimate: the year table and the date of its latest change.
Fields zzdbu() {
    // DAGL goes last, which leaves the 35 columns of the year table at their usual positions.
    Fields f = zzdb();
    f << D("DAGL");
    return f;
}

// Base rows and change rows before the refined estimate sums them.
Fields zzdbu1() {
    // Matches zzdbu() column for column, 36 in each, but some names differ: SRK, VZL, the amounts
    // and the date gain an R, while the other identity columns keep their plain names. A grouping
    // query can thus use both spellings without a clash.
    Fields f{C("BUDGET", w::BudgetCode), N("SRKR", w::Srk), N("KVK", w::Kvk), N("KPOL", w::Kpol),
             N("UZL", w::Uzl),           N("VZLR", w::Vzl), N("KPK", w::Kpk), N("KFK", w::Kfk),
             N("KEKV", w::Kekv),         N("SK", w::Sk)};
    addAnnualAmounts(f, "R");
    f << M("SUTVRR");
    addMonths(f, "R", M);
    f << D("DAGLR");
    return f;
}

// Other receipts of an individual estimate (Zvdbf_gg).
Fields zzdbf() {
    // The ten identity columns of zzdb(), followed by two receipt codes and a single amount.
    return {C("BUDGET", w::BudgetCode), N("SRK", w::Srk),   N("KVK", w::Kvk),  N("KPOL", w::Kpol),
            N("UZL", w::Uzl),           N("VZL", w::Vzl),   N("KPK", w::Kpk),  N("KFK", w::Kfk),
            N("KEKV", w::Kekv),         N("SK", w::Sk),     N("KFD", w::Receipt), N("KFB", w::Receipt),
            M("SUTVF")};
}

// The identity of a report line: BUDGETR .. SKR, with `sfx` after every name ("R" or "RR").
Fields lineIdentity(const char* sfx, bool withKekvb = false) {
    // Joins a stem and the suffix, so "SRK" with "RR" gives SRKRR. The returned array lives until
    // the end of the expression that uses it, by which time field() has copied the name.
    auto n = [sfx](const char* stem) { return QByteArray(stem) + sfx; };
    Fields f{C(n("BUDGET").constData(), w::BudgetCode), N(n("SRK").constData(), w::Srk),
             N(n("KVK").constData(), w::Kvk),           N(n("KPOL").constData(), w::Kpol),
             N(n("UZL").constData(), w::UzlLine),       N(n("VZL").constData(), w::Vzl),
             N(n("KPK").constData(), w::Kpk),           N(n("KFK").constData(), w::Kfk)};
    // The plans of use ask for this extra code; it stands directly before KEKV, making eleven
    // columns instead of ten.
    if (withKekvb)
        f << N(n("KEKVB").constData(), w::Kekv);
    // KEKV is as wide as a receipt code here, and UZL above uses UzlLine, so a report line can
    // hold values that would not fit the columns of the year table.
    f << N(n("KEKV").constData(), w::Receipt) << N(n("SK").constData(), w::Sk);
    return f;
}

// Annual estimate lines (ZdbrTmp, ZdbriTm).
Fields zzdbr() {
    // Ten identity columns and twelve amounts; zzdbri1() has the same shape with "RR" after the
    // names.
    Fields f = lineIdentity("R");
    addAnnualAmounts(f, "R");
    return f;
}

// Monthly plan lines (ZdbmTmp, ZdbmiTmp).
Fields zzdbm() {
    // SUTVR with its suffix becomes SUTVRR, one R belonging to the stem, and the months follow as
    // SUTV1R to SUTV12R.
    Fields f = lineIdentity("R");
    f << M("SUTVRR");
    addMonths(f, "R", M);
    return f;
}

// Lines of the second-form estimate.
Fields zzdbri() {
    // The amounts are written out because SUTVTGR has to stand right after SUTVSGR, where
    // addAnnualAmounts has no place for it. The rest keep the usual order, and the line's text
    // closes the row.
    Fields f = lineIdentity("R");
    f << M("SUTVGR") << M("SUTVSGR") << M("SUTVTGR");
    for (const char* stem : {"SUTVSR", "S101R", "S102R", "S103R", "S104R", "SUTVDR", "S201R", "S202R", "S203R",
                             "SUTVIR"})
        f << M(stem);
    f << C("NKEKVR", w::LineText);
    return f;
}

// Sums rows of the second-form estimate.
Fields zzdbri1() {
    // The double suffix keeps these names distinct from those of zzdbri(), so both tables can be
    // used in one query without qualifying columns.
    Fields f = lineIdentity("RR");
    addAnnualAmounts(f, "RR");
    return f;
}

// Check of the annual estimate against the monthly plan.
Fields zzdbch() {
    // R is added to KVK, KEKV, SK and the three amounts alone; the remaining identity columns keep
    // their plain names, so the suffix must not be assumed for a whole row.
    return {C("BUDGET", w::BudgetCode), N("KVKR", w::Kvk), N("KPOL", w::Kpol), N("UZL", w::Uzl),
            N("VZL", w::Vzl),           N("KPK", w::Kpk),  N("KFK", w::Kfk),   N("KEKVR", w::Kekv),
            N("SKR", w::Sk),            M("SUTVGR"),       M("SUTVSGR"),       M("SUTVRR")};
}

// Check of the year table against the schedule.
Fields zzdbA() {
    // The total is named SUTVR here, while the months beside it carry the R suffix; in zzdbm() the
    // total is SUTVRR.
    Fields f{C("BUDGET", w::BudgetCode), N("SRKR", w::Srk), N("KVKR", w::Kvk), N("KPOLR", w::Kpol),
             N("UZLR", w::Uzl),          N("VZLR", w::Vzl), N("KPK", w::Kpk),  N("KFK", w::Kfk),
             N("KEKV", w::Kekv),         N("SK", w::Sk),    M("SUTVGR"),       M("SUTVSGR"),
             M("SUTVR")};
    addMonths(f, "R", M);
    return f;
}

// Check of the special fund against its expenditure schedule.
Fields zzrvsf() {
    // KFKR holds a receipt code, as KFK does in specialSchedule(), and needs that width.
    Fields f{N("KVK", w::Kvk), N("KPK", w::Kpk), N("KFKR", w::Receipt), N("SKR", w::Sk)};
    // The suffix is the outer loop, so the seven R amounts stand together before the seven RR
    // ones: S101R to S203R, then S101RR to S203RR, 18 columns with the identity.
    for (const char* sfx : {"R", "RR"})
        for (const char* stem : {"S101", "S102", "S103", "S104", "S201", "S202", "S203"})
            f << M((QByteArray(stem) + sfx).constData());
    return f;
}

// --- changes to estimates and plans -------------------------------------------------------------

// The change tables (Zminv_gg .. Zmglp_gg) and every exchange, scratch and individual file of
// change rows.
Fields zmin() {
    // The identity of zzdb() with NR, NOM and DAT inserted after SRK, which shifts the later
    // columns by three: copying between the two by position would misplace them. There are 38
    // columns in all.
    Fields f{C("BUDGET", w::BudgetCode), N("SRK", w::Srk),     N("NR", w::Register), C("NOM", w::CertNo),
             D("DAT"),                   N("KVK", w::Kvk),     N("KPOL", w::Kpol),   N("UZL", w::Uzl),
             N("VZL", w::Vzl),           N("KPK", w::Kpk),     N("KFK", w::Kfk),     N("KEKV", w::Kekv),
             N("SK", w::Sk)};
    addAnnualAmounts(f, "");
    f << M("SUTVR");
    addMonths(f, "", M);
    return f;
}

Fields certHead() {
    // Nine columns shared by the annual and the monthly certificate tables. The number and date
    // are NMIN and DTSP here, not NOM and DAT as in the change tables.
    return {C("BUDGET", w::BudgetCode), D("DATVV"), C("NMIN", w::CertNo), D("DTSP"), N("KVK", w::Kvk),
            N("KPK", w::Kpk),           N("KFK", w::Kfk), N("KEKV", w::Kekv), N("SK", w::Sk)};
}

Fields zdvdr() {
    Fields f = certHead();
    f << Cert("SUTVG") << Cert("SUTVSG");
    return f;
}

Fields zdvdm() {
    // The same head with the total and twelve months, 22 columns. Cert is passed on to addMonths
    // so that the months get the same decimals as the total.
    Fields f = certHead();
    f << Cert("SUTVR");
    addMonths(f, "", Cert);
    return f;
}

// Other-receipt changes (Zmnvf_gg, Zmnvg_gg).
Fields zzminf() {
    // The first thirteen columns repeat those of zmin(); the two receipt codes and the amount
    // follow.
    return {C("BUDGET", w::BudgetCode), N("SRK", w::Srk),     N("NR", w::Register), C("NOM", w::CertNo),
            D("DAT"),                   N("KVK", w::Kvk),     N("KPOL", w::Kpol),   N("UZL", w::Uzl),
            N("VZL", w::Vzl),           N("KPK", w::Kpk),     N("KFK", w::Kfk),     N("KEKV", w::Kekv),
            N("SK", w::Sk),             N("KFD", w::Receipt), N("KFB", w::Receipt), M("SUTVF")};
}

Fields zDvd() { return {C("NOM", w::CertNo), D("DAT")}; }

// The first thirteen columns of both check tables of changes against certificates.
Fields checkHead() {
    // These thirteen columns are also written out in zmin() and zzminf(), so a change to the
    // identity of a change row has to be made in all three places.
    return {C("BUDGET", w::BudgetCode), N("SRK", w::Srk),  N("NR", w::Register), C("NOM", w::CertNo),
            D("DAT"),                   N("KVK", w::Kvk),  N("KPOL", w::Kpol),   N("UZL", w::Uzl),
            N("VZL", w::Vzl),           N("KPK", w::Kpk),  N("KFK", w::Kfk),     N("KEKV", w::Kekv),
            N("SK", w::Sk)};
}

Fields zmChR() {
    // Compares the two annual totals only, so the receipt breakdown is left out.
    Fields f = checkHead();
    f << M("SUTVGR") << M("SUTVSGR");
    return f;
}

Fields zmChM() {
    // The monthly counterpart of zmChR(): the total SUTVRR and the months SUTV1R to SUTV12R, 26
    // columns with the head.
    Fields f = checkHead();
    f << M("SUTVRR");
    addMonths(f, "R", M);
    return f;
}

// Identity of a line of a change register: BUDGET..SKR with the certificate in the middle.
Fields changeLineIdentity(const char* sfx, const char* certSfx) {
    // The certificate columns have their own suffix. With "R" and "" the line gives BUDGETR beside
    // plain NR, NOM and DAT; with "R" and "R" they become NRR, NOMR and DATR. The R that ends NR
    // belongs to the stem and does not mark a suffixed name.
    auto n = [](const char* stem, const char* s) { return QByteArray(stem) + s; };
    return {C(n("BUDGET", sfx).constData(), w::BudgetCode), N(n("SRK", sfx).constData(), w::Srk),
            N(n("NR", certSfx).constData(), w::Register),   C(n("NOM", certSfx).constData(), w::CertNo),
            D(n("DAT", certSfx).constData()),               N(n("KVK", sfx).constData(), w::Kvk),
            N(n("KPOL", sfx).constData(), w::Kpol),         N(n("UZL", sfx).constData(), w::UzlLine),
            N(n("VZL", sfx).constData(), w::Vzl),           N(n("KPK", sfx).constData(), w::Kpk),
            N(n("KFK", sfx).constData(), w::Kfk),           N(n("KEKV", sfx).constData(), w::Receipt),
            N(n("SK", sfx).constData(), w::Sk)};
}

Fields zzminr() {
    // An empty second suffix leaves the certificate columns as they are named in zmin(); zzminm()
    // does the same.
    Fields f = changeLineIdentity("R", "");
    addAnnualAmounts(f, "R");
    return f;
}

Fields zzminm() {
    Fields f = changeLineIdentity("R", "");
    f << M("SUTVRR");
    addMonths(f, "R", M);
    return f;
}

Fields zzminri() {
    // The certificate columns are suffixed here as well, unlike in zzminr(), so queries must ask
    // for NRR, NOMR and DATR.
    Fields f = changeLineIdentity("R", "R");
    f << M("SUTVGR") << M("SUTVSGR") << M("SUTVTGR") << C("NKEKVR", w::LineText);
    return f;
}

Fields zzminri1() {
    // With "RR" on both parts the register number becomes NRRR, and no name coincides with one in
    // zzminri().
    Fields f = changeLineIdentity("RR", "RR");
    addAnnualAmounts(f, "RR");
    return f;
}

// --- plans of use -------------------------------------------------------------------------------

// The fixed layout of the plan-of-use year table (Pvdb_gg), which its register creates itself;
// its exchange file and report source are copies of it.
Fields pvdb() {
    // KEKVB before KEKV makes eleven identity columns, one more than in the year table of
    // estimates.
    Fields f{C("BUDGET", w::BudgetCode), N("SRK", w::Srk),    N("KVK", w::Kvk),   N("KPOL", w::Kpol),
             N("UZL", w::Uzl),           N("VZL", w::Vzl),    N("KPK", w::Kpk),   N("KFK", w::Kfk),
             N("KEKVB", w::Kekv),        N("KEKV", w::Kekv),  N("SK", w::Sk)};
    // field() is called directly because M() would give the ordinary money width, while this table
    // has separate widths for yearly and monthly amounts. For the same reason the months below do
    // not go through addMonths.
    for (const char* name : {"SUTVG", "SUTVSG", "SUTVR"})
        f << field(name, 'N', w::PlanYear, w::MoneyDecimals);
    for (int m = 1; m <= 12; ++m)
        f << field(("SUTV" + QByteArray::number(m)).constData(), 'N', w::PlanMonth, w::MoneyDecimals);
    return f;
}

Fields zzpvCh() {
    // The columns of zzdbch() with KEKVB added before KEKVR, 13 in all.
    return {C("BUDGET", w::BudgetCode), N("KVKR", w::Kvk),  N("KPOL", w::Kpol),  N("UZL", w::Uzl),
            N("VZL", w::Vzl),           N("KPK", w::Kpk),   N("KFK", w::Kfk),    N("KEKVB", w::Kekv),
            N("KEKVR", w::Kekv),        N("SKR", w::Sk),    M("SUTVGR"),         M("SUTVSGR"),
            M("SUTVRR")};
}

Fields zzpvdbr() {
    // Eleven identity columns and two totals; plans of use carry no receipt breakdown, so
    // addAnnualAmounts is not called.
    Fields f = lineIdentity("R", true);
    f << M("SUTVGR") << M("SUTVSGR");
    return f;
}

Fields zzpvdbm() {
    Fields f = lineIdentity("R", true);
    f << M("SUTVRR");
    addMonths(f, "R", M);
    return f;
}

Fields zzpvri() {
    // Built on the annual lines, so a column added to zzpvdbr() lands here too, ahead of the text.
    Fields f = zzpvdbr();
    f << C("NKEKVR", w::LineText);
    return f;
}

Fields zzpvri1() {
    // Takes the same thirteen columns as zzpvdbr() under "RR" names, so a change there has to be
    // repeated here by hand.
    Fields f = lineIdentity("RR", true);
    f << M("SUTVGRR") << M("SUTVSGRR");
    return f;
}

// --- tables the user supplies ---------------------------------------------------------------

// The schedule of appropriations (and of credits): the columns the checks and the register read,
// in the order of the year table, with its widths.
Fields schedule() {
    // SRK, KPOL, UZL, VZL and the receipt breakdown of the year table are absent, so rows cannot
    // be matched by department.
    Fields f{C("BUDGET", w::BudgetCode), N("KVK", w::Kvk), N("KPK", w::Kpk), N("KFK", w::Kfk),
             N("KEKV", w::Kekv),         N("SK", w::Sk),   M("SUTVG"),        M("SUTVSG"), M("SUTVR")};
    addMonths(f, "", M);
    return f;
}

// The special-fund expenditure schedule: KFK holds a receipt code here, S1 its amount.
Fields specialSchedule() { return {N("KVK", w::Kvk), N("KPK", w::Kpk), N("KFK", w::Receipt), M("S1")}; }

QVector<TableDef> buildSupplied() {
    // These names are patterns: "gg" stands for two year digits, filled in by suppliedFileName and
    // recognised by findSuppliedTable. The tables stay out of build(), so findTable does not know
    // them.
    const Location data = Location::DataFolder;
    const Fields sched = schedule();
    return {
        {QStringLiteral("Rvdb_gg.dbf"), data, sched},
        {QStringLiteral("Rkdb_gg.dbf"), data, sched},
        {QStringLiteral("Rpdb_gg.dbf"), data, sched},
        {QStringLiteral("Rvsf_gg.dbf"), data, specialSchedule()},
    };
}

QVector<TableDef> build() {
    const Location ndi = Location::Ndi;
    const Location data = Location::DataFolder;
    // A layout used more than once is built once and given to the template and to its tables
    // alike: plat_, for instance, serves both Zplat.Dbf and QV.dbf. File names must differ by more
    // than case, since findTable returns the first match.
    const Fields acc = accounts();
    const Fields plat_ = plat();
    const Fields urzb_ = urzb();
    const Fields finzb_ = finzb();
    const Fields vdd_ = vdd();
    const Fields order_ = order();
    const Fields fpo_ = fpo();
    const Fields pvdb_ = pvdb();
    return {
        // reference books and their templates in NDI
        {QStringLiteral("Budget.dbf"), ndi, budget()},
        {QStringLiteral("Bnk.dbf"), ndi, bnk()},
        {QStringLiteral("Klvid.dbf"), ndi, klvid()},
        {QStringLiteral("Pklvid.dbf"), ndi, pklvid()},
        {QStringLiteral("PklvidMb.dbf"), ndi, pklvidMb()},
        {QStringLiteral("TPklvkmb.dbf"), ndi, tpklvkmb()},
        {QStringLiteral("Klstt.dbf"), ndi, klstt()},
        {QStringLiteral("Kvk_mb.dbf"), ndi, kvkMb()},
        {QStringLiteral("Bnp.dbf"), ndi, bnp()},
        {QStringLiteral("Rsk.dbf"), ndi, rsk()},
        {QStringLiteral("Accounts.dbf"), ndi, acc},
        {QStringLiteral("AccDistr.dbf"), ndi, acc},
        {QStringLiteral("AccDisKr.dbf"), ndi, accDisKr()},
        {QStringLiteral("Otrim.dbf"), ndi, otrim()},
        {QStringLiteral("Uzl.dbf"), ndi, uzl()},
        {QStringLiteral("kldoh.dbf"), ndi, kldoh()},
        {QStringLiteral("klfin.dbf"), ndi, klfin()},
        {QStringLiteral("ZAccount.dbf"), ndi, acc},
        {QStringLiteral("ZAccDist.dbf"), ndi, accDisKr()},
        {QStringLiteral("ZOtrim.dbf"), ndi, otrim()},
        {QStringLiteral("ZRsk.dbf"), ndi, rsk()},
        {QStringLiteral("ZBudget.dbf"), ndi, budget()},
        {QStringLiteral("ZBnp.dbf"), ndi, bnp()},
        {QStringLiteral("ZKpk.Dbf"), ndi, zKpk()},
        {QStringLiteral("ZKekv.Dbf"), ndi, zKekv()},

        // templates of tables and exchange files in the data folder
        {QStringLiteral("Zplat.Dbf"), data, plat_},
        {QStringLiteral("Zurzb1.Dbf"), data, urzb_},
        {QStringLiteral("Zfinzb.Dbf"), data, finzb_},
        {QStringLiteral("Zvdd.Dbf"), data, vdd_},
        {QStringLiteral("Zorder.Dbf"), data, order_},
        {QStringLiteral("Zorder1.Dbf"), data, order1()},
        {QStringLiteral("Zfpo.dbf"), data, fpo_},
        {QStringLiteral("Zzdb.Dbf"), data, zzdb()},
        {QStringLiteral("Zzdbf.Dbf"), data, zzdbf()},
        {QStringLiteral("Zmin.Dbf"), data, zmin()},
        {QStringLiteral("Zdvdr.Dbf"), data, zdvdr()},
        {QStringLiteral("Zdvdm.Dbf"), data, zdvdm()},
        {QStringLiteral("Zzminf.Dbf"), data, zzminf()},
        {QStringLiteral("Zzdbu.Dbf"), data, zzdbu()},
        {QStringLiteral("ZzPvdb.Dbf"), data, pvdb_},

        // scratch and work-table templates
        {QStringLiteral("ZfinzbP.Dbf"), data, finzbP()},
        {QStringLiteral("ZfinzbP1.Dbf"), data, finzbP1()},
        {QStringLiteral("ZUrzbf.Dbf"), data, urzbf()},
        {QStringLiteral("ZUrzbf1.Dbf"), data, urzbf1()},
        {QStringLiteral("ZzdbA.Dbf"), data, zzdbA()},
        {QStringLiteral("ZZdbch.Dbf"), data, zzdbch()},
        {QStringLiteral("ZZrvsf.Dbf"), data, zzrvsf()},
        {QStringLiteral("Zzdbr.Dbf"), data, zzdbr()},
        {QStringLiteral("Zzdbm.Dbf"), data, zzdbm()},
        {QStringLiteral("Zzdbri.Dbf"), data, zzdbri()},
        {QStringLiteral("Zzdbri1.Dbf"), data, zzdbri1()},
        {QStringLiteral("Zzdbu1.Dbf"), data, zzdbu1()},
        {QStringLiteral("ZDvd.Dbf"), data, zDvd()},
        {QStringLiteral("ZmChR.Dbf"), data, zmChR()},
        {QStringLiteral("ZmChM.Dbf"), data, zmChM()},
        {QStringLiteral("Zzminr.Dbf"), data, zzminr()},
        {QStringLiteral("Zzminm.Dbf"), data, zzminm()},
        {QStringLiteral("Zzminri.Dbf"), data, zzminri()},
        {QStringLiteral("Zzminri1.Dbf"), data, zzminri1()},
        {QStringLiteral("ZZpvCh.dbf"), data, zzpvCh()},
        {QStringLiteral("Zzpvdbr.Dbf"), data, zzpvdbr()},
        {QStringLiteral("Zzpvdbm.Dbf"), data, zzpvdbm()},
        {QStringLiteral("Zzpvri.Dbf"), data, zzpvri()},
        {QStringLiteral("Zzpvri1.Dbf"), data, zzpvri1()},

        // the empty data tables
        {QStringLiteral("QV.dbf"), data, plat_},
        {QStringLiteral("URZB.dbf"), data, urzb_},
        {QStringLiteral("FINZB.dbf"), data, finzb_},
        {QStringLiteral("Vdd.dbf"), data, vdd_},
        {QStringLiteral("VddArh.dbf"), data, vdd_},
        {QStringLiteral("Order.dbf"), data, order_},
        {QStringLiteral("Fpo.dbf"), data, fpo_},
    };
}

}  // namespace

const QVector<TableDef>& allTables() {
    // Built on the first call and kept until the program ends. The vector is const, so references
    // to it and pointers to its elements, such as those from findTable, stay valid.
    static const QVector<TableDef> tables = build();
    return tables;
}

namespace {

QString withExtension(const QString& name) {
    // "qv" becomes "qv.dbf", while " QV.DBF " is just trimmed. An empty name turns into ".dbf",
    // which matches no table.
    QString key = name.trimmed();
    if (!key.endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive))
        key += QStringLiteral(".dbf");
    return key;
}

// Its two characters are what the at + 2 in findSuppliedTable skips; a mark of another length
// would need that changed too.
const QString kYearMark = QStringLiteral("gg");

}  // namespace

// Accepts a name with or without extension in any case, so "zplat" finds Zplat.Dbf. An unknown
// name gives nullptr, which the caller has to test.
const TableDef* findTable(const QString& name) {
    const QString key = withExtension(name);
    for (const TableDef& t : allTables())
        if (t.fileName.compare(key, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const QVector<TableDef>& suppliedTables() {
    // Kept for the life of the program in the same way as allTables(), so findSuppliedTable can
    // hand out pointers into it.
    static const QVector<TableDef> tables = buildSupplied();
    return tables;
}

// Turns a real file name back into its pattern: "rvdb_24" becomes "rvdb_24.dbf", the parts "rvdb_"
// and ".dbf" on either side of the mark agree, "24" are digits, and the Rvdb_gg.dbf entry is
// returned.
const TableDef* findSuppliedTable(const QString& name) {
    const QString key = withExtension(name);
    for (const TableDef& t : suppliedTables()) {
        const qsizetype at = t.fileName.indexOf(kYearMark);
        // Equal lengths guarantee that key[at] and key[at + 1] exist below; the second test passes
        // over an entry without a year mark.
        if (key.size() != t.fileName.size() || at < 0)
            continue;
        const bool same = QStringView(key).left(at).compare(QStringView(t.fileName).left(at), Qt::CaseInsensitive) == 0 &&
                          QStringView(key).mid(at + 2).compare(QStringView(t.fileName).mid(at + 2), Qt::CaseInsensitive) == 0;
        // isDigit() accepts decimal digits of other scripts too, hence the limit to codes under
        // 128. The pattern name itself, with "gg" in place of digits, does not match.
        if (same && key[at].isDigit() && key[at + 1].isDigit() && key[at].unicode() < 128 && key[at + 1].unicode() < 128)
            return &t;
    }
    return nullptr;
}

// The year is reduced to two digits, so 2024 gives Rvdb_24.dbf and 2005 gives Rvdb_05.dbf. The
// century is lost: 1924 and 2024 share a name.
QString suppliedFileName(const TableDef& table, int year) {
    QString name = table.fileName;
    const qsizetype at = name.indexOf(kYearMark);
    // In C++ the remainder of a negative number is negative, so 100 is added before the second
    // remainder: -1 gives 99. A name without the mark is returned unchanged.
    if (at >= 0)
        name.replace(at, kYearMark.size(), QStringLiteral("%1").arg(((year % 100) + 100) % 100, 2, 10, QLatin1Char('0')));
    return name;
}

}  // namespace schema
