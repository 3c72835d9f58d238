/*
 * Fills the work tables behind the individual forms of a register of changes and prints the two
 * certificates of changes. The register builders pick an entry and hand its row conditions to the
 * shared fill(), which writes the lines. The certificate actions first require exactly one
 * spending unit in the appropriation table, then pick an entry, list its programmes and, for each,
 * rebuild the work tables and print. Build and print must alternate, because every programme
 * reuses the same work tables. Database steps run inside guardedBuild, so a failure leaves the
 * loop before the print that would read a half-built table.
 */
#include "changes/ZmReportsI.h"

#include "changes/ChangesContext.h"
#include "changes/ZmFormsI.h"
#include "changes/ZmReportsWork.h"
#include "data/Helpers.h"
#include "data/Progress.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "estimates/KoshtReportData.h"
#include "platform/dbf/Template.h"
#include "platform/files/FileOps.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "schema/Templates.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace chg {

using namespace work;
using est::ReportDataError;

namespace {

const QString kZzminrTemplate = QStringLiteral("Zzminr.Dbf");
const QString kZzminmTemplate = QStringLiteral("Zzminm.Dbf");
const QString kZzminriTemplate = QStringLiteral("Zzminri.Dbf");
const QString kZzminri1Template = QStringLiteral("Zzminri1.Dbf");
const QString kZKekvTemplate = QStringLiteral("ZKekv.Dbf");
const QString kKlstt = QStringLiteral("Klstt.Dbf");
const QString kKldoh = QStringLiteral("kldoh.Dbf");
const QString kKlfin = QStringLiteral("klfin.Dbf");

// Both this setting and the budget kind below are matched against exact stored texts; any other
// spelling simply counts as "not this mode".
bool individual() { return settings().Vrosp == QStringLiteral("інд."); }
bool functional() { return settings().VidB == QStringLiteral("ТКВМБ"); }

// The roll-ups of the individual registers follow the budget's kind: the state budget by
// department and its programme groups, a local budget by programme within the functional section.
Scheme individualScheme() {
    return settings().BudgKind == QStringLiteral("ДБ") ? Scheme::State : Scheme::Functional;
}

// The work table comes first here, the reverse of copyTemplateFor. Copying the empty template over
// it is what drops the lines of the previous run or programme.
void recreate(const QString& work, const QString& templ) {
    schema::copyTemplateFor(dataPath(templ), dataPath(work));
}

// The data folder's copy of an NDI book, brought up to date when NDI holds a newer one (a missing
// copy counts as older).
void refreshBook(const QString& name) {
    const QString source = files::resolve(dm->ndiDir() + u'/' + name);
    const QString target = files::resolve(dataPath(name));
    // Equal modification times count as up to date, so the copy is replaced only when the NDI book
    // is strictly newer or the data folder has none.
    if (files::exists(target) && QFileInfo(target).lastModified() >= QFileInfo(source).lastModified())
        return;
    files::copyFile(source, target);
}

bool dataTableExists(const QString& name) { return files::exists(dataPath(name)); }
QString sqlName(const QString& name) { return sql::Connection::tableName(name); }

// The individual register of one kind's table: the picker over the entries of `kinds`, then the
// lines.
void buildIndividual(ChangesWriter& reg, bool annual) {
    const int kind = reg.kind();
    QString table;
    // Table and entry are declared outside the guarded step because the second step, after the
    // picker has closed, builds from the same two values.
    ChosenCertificate chosen;
    const bool picked = guardedBuild("individual changes", [&] {
        requireKind(kind);
        table = sqlName(changeTable(reg.profile(), kind, today()));
        QVariantMap kinds;
        // Annual rows of both funds share one row kind, so the IN list simply holds it twice;
        // monthly rows have separate kinds for ZF and SF. This lets one statement serve both
        // cases.
        if (annual) {
            kinds = {{QStringLiteral("general"), est::annualRowKind(kind)},
                     {QStringLiteral("special"), est::annualRowKind(kind)}};
        } else {
            kinds = {{QStringLiteral("general"), est::planRowKind(kind, QStringLiteral("ZF"))},
                     {QStringLiteral("special"), est::planRowKind(kind, QStringLiteral("SF"))}};
        }
        chosen = pick(entriesStatement(table, QStringLiteral("SK IN (:general, :special)")), kinds);
        return chosen.chosen();
    });
    // Without a chosen entry fill() must not run: its conditions would be bound to an empty
    // number.
    if (!picked)
        return;
    ShowMessageWindow(annual ? QStringLiteral("Формування даних для звіту про зміни показників річного кошторису...")
                             : QStringLiteral("Формування даних для звіту про зміни розподілу показників поміс. плану ..."));
    guardedBuild("individual changes", [&] {
        Build b;
        b.source = table;
        // The reported rows are those of the chosen certificate, identified by row kind and number
        // together. The first-level condition leaves the number out, so it spans every certificate
        // of that row kind; :nom is then used by the reported condition alone.
        b.reported = QStringLiteral("SK = :sk AND NOM = :nom");
        b.firstLevel = QStringLiteral("SK = :sk");
        b.params = {{QStringLiteral("sk"), chosen.sk}, {QStringLiteral("nom"), chosen.nom}};
        b.annual = annual;
        b.entry = chosen;
        b.scheme = individualScheme();
        // Set together with the scheme so that the shared fill() works for an individual register
        // rather than a consolidated one.
        b.individual = true;
        fill(b);
    });
}

// --- the certificates -----------------------------------------------------------------------------

// The certificates are for one spending unit of the appropriation table (whatever kind the
// register shows): with none nothing happens, with more the user is told how many.
bool oneUnitOfAppropriations(ChangesWriter& reg) {
    const int units = guardedBuild("spending unit count", [&] {
        // Kind 1 is fixed here instead of reg.kind(), since the certificates start from the
        // appropriations. COUNT(DISTINCT) ignores NULL, so a table whose KPOL is blank throughout
        // counts as 0 units and prints nothing.
        sql::Query q(dm->data(),
                     QStringLiteral("SELECT COUNT(DISTINCT KPOL) FROM %1").arg(sqlName(changeTable(reg.profile(), 1, today()))));
        q.exec();
        return q.rowCount() ? q.value(0, 0).toInt() : 0;
    });
    if (units == 1)
        return true;
    if (units > 1) {
        // The message window is taken down before the error is shown, so that the two do not stand
        // on the screen together.
        HideMessageWindow();
        ErrorMessage(QStringLiteral("Зміни кошторису містять дані по %1 розпорядниках коштів. Звіт формуватися не буде!")
                         .arg(units));
    }
    return false;
}

// The programme codes of a chosen certificate, ascending.
QVector<QPair<qint64, qint64>> programmes(const QString& table, const ChosenCertificate& c) {
    // Blank codes are read as 0, so rows with KPK NULL and KPK 0 form one pair and the programme
    // is printed once. The row filters of the builders apply the same IFNULL; changing one side
    // only would lose the rows with blank codes.
    QVector<QPair<qint64, qint64>> out;
    for (const QVariantList& r :
         run(QStringLiteral("SELECT DISTINCT IFNULL(KPK, 0), IFNULL(KFK, 0) FROM %1 WHERE SK = :sk AND NOM = :nom "
                            "ORDER BY 1, 2").arg(table),
             {{QStringLiteral("sk"), c.sk}, {QStringLiteral("nom"), c.nom}}))
        out.append({r[0].toLongLong(), r[1].toLongLong()});
    return out;
}

// "КПК: 2201010. <what>" (the functional code under "ТКВМБ").
QString programmeMessage(qint64 kpk, qint64 kfk, const QString& what) {
    // The functional code replaces the programme code under "ТКВМБ"; only one of the two is ever
    // shown.
    return functional() ? QStringLiteral("КФК: %1. ").arg(kfk) + what : QStringLiteral("КПК: %1. ").arg(kpk) + what;
}

// The names of a book by code.
QHash<qint64, QVariant> names(const QString& book, const QString& code, const QString& name) {
    // Where a code occurs more than once the first row by rowid wins, and rows without a code are
    // skipped. A later lookup of an unknown code yields a blank name, not an error.
    QHash<qint64, QVariant> out;
    for (const QVariantList& r : run(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY rowid").arg(code, name, sqlName(book)), {}))
        if (!r[0].isNull() && !out.contains(r[0].toLongLong()))
            out.insert(r[0].toLongLong(), r[1]);
    return out;
}

using Amount = work::Sum;

QVariant sumOf(const QVariant& a, const QVariant& b) {
    // Two blank amounts must stay blank, so that a line without data is not printed as zero.
    if (a.isNull() && b.isNull())
        return {};
    Amount s;
    s.add(a);
    s.add(b);
    return s.value();
}

// The code columns BUDGET .. KFK of a line (11 values).
constexpr int kCodes = 11;
// Aggregates the eleven code columns into one row. Without GROUP BY, SQL returns that row even
// when nothing matches, with every value NULL; the callers rely on it being there. The order must
// equal that of kCodeCols, because code reads it by position: 4 is DAT, 9 is KPK, 10 is KFK.
const QString kCodeMax = QStringLiteral("MAX(BUDGET), MAX(SRK), MAX(NR), MAX(NOM), MAX(DAT), MAX(KVK), MAX(KPOL), "
                                        "MAX(UZL), MAX(VZL), MAX(KPK), MAX(KFK)");
const QString kCodeCols = QStringLiteral("BUDGET, SRK, NR, NOM, DAT, KVK, KPOL, UZL, VZL, KPK, KFK");

// The certificate's lines of one programme, in print order.
class CertificateLines {
public:
    // The profile is kept by reference and must outlive the object; the entry is copied. The row
    // kind is not among the parameters, since each statement writes its own (10, 20 or 21) as a
    // literal.
    CertificateLines(const RegisterProfile& p, const ChosenCertificate& c, qint64 kpk, qint64 kfk)
        : m_profile(p), m_entry(c) {
        m_params = {{QStringLiteral("nom"), c.nom}, {QStringLiteral("kpk"), kpk}, {QStringLiteral("kfk"), kfk}};
    }

    void build();

private:
    // Appends one line of 17 values: the eleven codes, then code, row kind, general, special,
    // total and text, in the column order build() passes to appendRows. A longer code list is cut
    // to eleven and a shorter one is padded with blanks, so an empty list still leaves the amounts
    // in their columns.
    void add(const QVariantList& codes, qint64 kekv, const QVariant& general, const QVariant& special,
             const QVariant& total, const QVariant& text, const QVariant& sk = 10) {
        QVariantList l = codes.mid(0, kCodes);
        while (l.size() < kCodes)
            l << QVariant();
        l << kekv << sk << general << special << total << text;
        m_lines << l;
    }
    QVariantList totals();
    // `tc` is the row returned by totals(): its first eleven values serve as the codes of a line,
    // and its amounts start at position 13.
    void receipts(const QVariantList& tc);
    void otherReceipts(const QVariantList& tc, const QString& kind, const QString& code, qint64 line,
                       const QString& text, const QString& book, const QString& bookCode);
    void repayment(const QVariantList& tc);
    void expenditures();
    void grantedCredits();

    const RegisterProfile& m_profile;
    ChosenCertificate m_entry;
    QVariantMap m_params;
    // Loaded by build() before the parts that look up names in it.
    QHash<qint64, QVariant> m_kekvNames;
    // Collected in print order and written in one go at the end of build(), so the order of the
    // add() calls is the order on the form.
    QList<QVariantList> m_lines;
};

// A blank code of an imported row is code 0, as the programmes are listed.
const QString kProgrammeRows =
    QStringLiteral("NOM = :nom AND IFNULL(KPK, 0) = IFNULL(:kpk, 0) AND IFNULL(KFK, 0) = IFNULL(:kfk, 0)");

// Returns the programme's total row: 13 identity values followed by the amounts of annualStems().
// An empty list means that no total row with a KVKR came out, and build() then leaves out the
// receipts and the expenditure total.
QVariantList CertificateLines::totals() {
    // ZmnriT: the sums of the appropriations and of the granted credits; ZmnriTm: their total.
    recreate(kZmnriT, kZzminri1Template);
    QStringList sums;
    for (const QString& s : annualStems())
        sums << QStringLiteral("SUM(%1)").arg(s);
    const QStringList tColumns = withSuffix(rowIdentity() + annualStems(), QStringLiteral("RR"));
    // Inserts one summed row per source table. The literal 0 fills the economic code, which has no
    // meaning in a sum over all codes, and MAX(SK) keeps the row kind.
    const auto aggregate = [&](const QString& table, int sk) {
        run(QStringLiteral("INSERT INTO %1 (%2) SELECT %3, 0, MAX(SK), %4 FROM %5 WHERE SK = %6 AND %7")
                .arg(sqlName(kZmnriT), tColumns.join(QStringLiteral(", ")), kCodeMax, sums.join(QStringLiteral(", ")),
                     sqlName(table), QString::number(sk), kProgrammeRows),
            m_params);
    };
    aggregate(changeTable(m_profile, 1, today()), 10);
    // The table of granted credits is optional, so it is tested first; the appropriation table is
    // read without a test, and its absence is an error.
    const QString credits = changeTable(m_profile, 2, today());
    if (dataTableExists(credits))
        aggregate(credits, 20);

    recreate(kZmnriTm, kZzminrTemplate);
    QStringList select;
    for (int i = 0; i < kCodes; ++i)
        select << QStringLiteral("MAX(%1)").arg(tColumns[i]);
    // MIN ignores NULL, so the total carries row kind 10 when the certificate has appropriations
    // and 20 when it has only granted credits.
    select << QStringLiteral("0") << QStringLiteral("MIN(SKRR)");
    for (int i = 0; i < annualStems().size(); ++i)
        select << QStringLiteral("SUM(%1)").arg(tColumns[rowIdentity().size() + i]);
    const QStringList tmColumns = lineIdentity() + withSuffix(annualStems(), QStringLiteral("R"));
    run(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
            .arg(sqlName(kZmnriTm), tmColumns.join(QStringLiteral(", ")), select.join(QStringLiteral(", ")),
                 sqlName(kZmnriT)),
        {});
    // Summing over no rows still produced a row, one with blank codes; the KVKR condition turns
    // that case into an empty result.
    const auto rows = run(QStringLiteral("SELECT %1 FROM %2 WHERE KVKR IS NOT NULL ORDER BY rowid")
                              .arg(tmColumns.join(QStringLiteral(", ")), sqlName(kZmnriTm)),
                          {});
    return rows.isEmpty() ? QVariantList() : rows.first();
}

void CertificateLines::receipts(const QVariantList& tc) {
    // Tc's columns: 13 identity columns, then the twelve amounts in annualStems() order.
    const auto amount = [&](const QString& stem) { return tc.value(13 + annualStems().indexOf(stem)); };
    // Amounts are found by stem name, offset by the 13 identity columns. A stem absent from
    // annualStems() would give index -1 and silently read column 12, the row kind, so the names
    // used below must match that list.
    const QVariant general = amount(QStringLiteral("SUTVG")), special = amount(QStringLiteral("SUTVSG"));
    // Headings and totals put small numbers such as 10, 14 or 18 in the code column, where detail
    // lines put a classification code. They are not unique: 18 is used again by build().
    add(tc, 10, general, special, sumOf(general, special), QStringLiteral("НАДХОДЖЕННЯ - усього"));
    add(tc, 18, {}, {}, {}, UkrIToLatin(QStringLiteral("у тому числі:")));
    // The books must be refreshed before names() reads them, because it reads the copies in the
    // data folder.
    refreshBook(kKldoh);
    refreshBook(kKlfin);
    const QHash<qint64, QVariant> receiptNames = names(kKldoh, QStringLiteral("KFK"), QStringLiteral("NAMEP"));
    const QList<QPair<const char*, qint64>> receiptLines{
        {"SUTVS", 25010000}, {"S101", 25010100}, {"S102", 25010200}, {"S103", 25010300}, {"S104", 25010400},
        {"SUTVD", 25020000}, {"S201", 25020100}, {"S202", 25020200}, {"S203", 25020300}};
    for (const auto& [stem, code] : receiptLines) {
        const QVariant v = amount(QString::fromLatin1(stem));
        // The test is made in whole kopecks: 0.004 rounds to 0 and is dropped, while 0.01 and
        // -0.01 are kept.
        if (v.isNull() || qRound64(v.toDouble() * 100.0) == 0)
            continue;
        // Own receipts belong to the special fund alone, so the general amount is 0 and the total
        // repeats the special one.
        add(tc, code, 0, v, v, receiptNames.value(code));
    }
    const QVariant other = amount(QStringLiteral("SUTVI"));
    if (!other.isNull() && qRound64(other.toDouble() * 100.0) != 0)
        add(tc, 14, 0, other, other, UkrIToLatin(QStringLiteral("- інші надходження, у т.ч.")));
    // The two sorts are told apart by which code is zero: rows with KFB = 0 are grouped by KFD,
    // rows with KFD = 0 by KFB. The KFD values are looked up in the KFK column of the income book.
    otherReceipts(tc, QStringLiteral("KFB = 0"), QStringLiteral("KFD"), 14,
                  QStringLiteral("Доходи (розписати за кодами класифікаці\u00B7 доходів бюджету)"), kKldoh,
                  QStringLiteral("KFK"));
    otherReceipts(tc, QStringLiteral("KFD = 0"), QStringLiteral("KFB"), 15,
                  QStringLiteral("Фінансування(розписати за кодами класифікаці\u00B7 фінансування за типом боргового "
                                 "зобов\"язання)"),
                  kKlfin, QStringLiteral("KFB"));
}

// The aggregate line of the other receipts of one sort (always written), then one line per code.
void CertificateLines::otherReceipts(const QVariantList& tc, const QString& kind, const QString& code, qint64 line,
                                     const QString& text, const QString& book, const QString& bookCode) {
    const QString other = sqlName(otherTable(m_profile, today()));
    // The programme codes come from the total row, positions 9 and 10, so this must be called with
    // a non-empty `tc`. A blank code there is matched as 0 through IFNULL.
    QVariantMap params{{QStringLiteral("kpk"), tc.value(9)}, {QStringLiteral("kfk"), tc.value(10)},
                       {QStringLiteral("nom"), m_entry.nom}};
    const QString where = QStringLiteral("SK = 10 AND NOM = :nom AND IFNULL(KPK, 0) = IFNULL(:kpk, 0) AND "
                                               "IFNULL(KFK, 0) = IFNULL(:kfk, 0) AND ") + kind;
    const auto total = run(QStringLiteral("SELECT %1, SUM(SUTVF) FROM %2 WHERE %3").arg(kCodeMax, other, where), params);
    // Indexing codes[4] relies on the aggregate returning its single row even when nothing
    // matched. The date is then taken from the chosen entry, so the line has one although its
    // other codes may be blank.
    QVariantList codes = total.value(0);
    codes[4] = m_entry.dat;
    const QVariant sum = codes.value(kCodes);
    add(codes, line, {}, sum, sum, UkrIToLatin(text));
    // `kind` and `code` are spliced into the SQL as text, so they must stay fixed fragments from
    // receipts() and never come from data.
    const auto rows = run(QStringLiteral("SELECT %1, %2, SUM(SUTVF) FROM %3 WHERE %4 GROUP BY %2 ORDER BY %2")
                              .arg(kCodeMax, code, other, where),
                          params);
    if (rows.isEmpty())
        return;
    const QHash<qint64, QVariant> bookNames = names(book, bookCode, QStringLiteral("NAMEP"));
    // Taken by value, since the date is overwritten in each row.
    for (QVariantList r : rows) {
        r[4] = m_entry.dat;
        const qint64 c = r.value(kCodes).toLongLong();
        const QVariant s = r.value(kCodes + 1);
        add(r, c, {}, s, s, bookNames.value(c));
    }
}

void CertificateLines::repayment(const QVariantList& tc) {
    const QString table = changeTable(m_profile, 3, today());
    if (!dataTableExists(table)) {
        add(tc, 16, {}, {}, {}, UkrIToLatin(m_profile.repaymentMissing));
        return;
    }
    const QString where = QStringLiteral("SK = 21 AND ") + kProgrammeRows;
    const auto total =
        run(QStringLiteral("SELECT %1, SUM(SUTVG), SUM(SUTVSG) FROM %2 WHERE %3").arg(kCodeMax, sqlName(table), where),
            m_params);
    // The layout is eleven codes, then the two sums. With no matching rows all are blank, and so
    // is the total from sumOf().
    const QVariantList t = total.value(0);
    add(t, 16, t.value(kCodes), t.value(kCodes + 1), sumOf(t.value(kCodes), t.value(kCodes + 1)),
        UkrIToLatin(QStringLiteral("повернення кредитів до бюджету (розписати за кодами програмно\u00B7 класифікаці\u00B7 "
                                   "видатків та кредитування, класифікаці\u00B7 кредитування")));
    // One line per table row, without grouping: two rows with the same KEKV give two lines, in
    // table order. After the codes, r[11] is KEKV, r[12] the row kind, r[13] and r[14] the two
    // funds.
    for (const QVariantList& r :
         run(QStringLiteral("SELECT %1, KEKV, SK, SUTVG, SUTVSG FROM %2 WHERE %3 ORDER BY KEKV, rowid")
                 .arg(kCodeCols, sqlName(table), where),
             m_params))
        add(r, r[kCodes].toLongLong(), r[kCodes + 2], r[kCodes + 3], sumOf(r[kCodes + 2], r[kCodes + 3]),
            m_kekvNames.value(r[kCodes].toLongLong()), r[kCodes + 1]);
}

// The economic codes of the programme's appropriations with their thousands and hundreds; each
// whose two funds do not cancel gets a line summing the codes its pattern takes.
void CertificateLines::expenditures() {
    struct ByCode {
        qint64 kekv;
        QVariantList codes;
        QVariant general, special;
    };
    QList<ByCode> rows;
    // GROUP BY gives one entry per economic code; a NULL code is converted to 0.
    for (const QVariantList& r : run(QStringLiteral("SELECT KEKV, %1, SUM(SUTVG), SUM(SUTVSG) FROM %2 WHERE SK = 10 AND "
                                                    "%3 GROUP BY KEKV ORDER BY KEKV")
                                         .arg(kCodeMax, sqlName(changeTable(m_profile, 1, today())), kProgrammeRows),
                                     m_params))
        rows.append({r[0].toLongLong(), r.mid(1, kCodes), r[1 + kCodes], r[2 + kCodes]});

    // Code 2111 adds 2000, 2100 and 2111; 2120 then adds only 2120, as the set already holds the
    // upper two. The tens level is not derived: 2110 gets a line only when the table has a row
    // with that very code.
    QSet<qint64> levelSet;
    for (const ByCode& r : rows)
        levelSet << (r.kekv / 1000) * 1000 << (r.kekv / 100) * 100 << r.kekv;
    QList<qint64> levels(levelSet.begin(), levelSet.end());
    // The set has no order. Sorting by number places each upper code before its details, for
    // example 2000, 2100, 2111.
    std::sort(levels.begin(), levels.end());
    // This template comes from the NDI folder, not from the data folder as in recreate(). The
    // table receives the codes with blank names; the lines below are computed from `levels` in
    // memory, not read back from it.
    schema::copyTemplateFor(dm->ndiDir() + u'/' + kZKekvTemplate, dataPath(kKekvTmp));
    QList<QVariantList> kekvRows;
    for (qint64 c : levels)
        kekvRows << QVariantList{c, QVariant()};
    est::appendRows(kKekvTmp, {QStringLiteral("KEKVR"), QStringLiteral("NAR")}, kekvRows);

    for (qint64 c : levels) {
        const QString pattern = kekvPattern(c);
        const bool prefix = pattern.endsWith(u'%');
        const QString stem = prefix ? pattern.chopped(1) : pattern;
        QVariantList codes(kCodes);
        Amount general, special;
        // Each level is summed afresh from the detail rows, not from other levels, so nothing is
        // counted twice within a line. For 2100 the pattern is "21%", the stem "21", and 2111 and
        // 2120 are both taken.
        for (const ByCode& r : rows) {
            const QString text = QString::number(r.kekv);
            if (prefix ? !text.startsWith(stem) : text != stem)
                continue;
            for (int i = 0; i < kCodes; ++i)
                codes[i] = larger(codes[i], r.codes[i]);
            general.add(r.general);
            special.add(r.special);
        }
        // The check is on the sum of both funds: -500.00 general with +500.00 special gives no
        // line. Likewise +100.00 on 2111 and -100.00 on 2120 drop the 2100 line, while both detail
        // lines remain.
        if (general.kop + special.kop == 0)
            continue;
        add(codes, c, general.value(), special.value(), sumOf(general.value(), special.value()), m_kekvNames.value(c));
    }
}

void CertificateLines::grantedCredits() {
    const QString table = changeTable(m_profile, 2, today());
    // Unlike the repayments, a missing table leaves no line at all.
    if (!dataTableExists(table))
        return;
    for (const QVariantList& r :
         run(QStringLiteral("SELECT %1, KEKV, SK, SUTVG, SUTVSG FROM %2 WHERE SK = 20 AND %3 ORDER BY KEKV, rowid")
                 .arg(kCodeCols, sqlName(table), kProgrammeRows),
             m_params))
        add(r, r[kCodes].toLongLong(), r[kCodes + 2], r[kCodes + 3], sumOf(r[kCodes + 2], r[kCodes + 3]),
            m_kekvNames.value(r[kCodes].toLongLong()), r[kCodes + 1]);
}

// The steps run in the order of the printed form: receipts, repayments, the expenditure total,
// expenditures by code, granted credits. Names and totals come first because the later steps read
// them. Call it once per object, since the collected lines are never cleared.
void CertificateLines::build() {
    refreshBook(kKlstt);
    m_kekvNames = names(kKlstt, QStringLiteral("KEKV"), QStringLiteral("NA"));
    const QVariantList tc = totals();
    recreate(kZmnriTmp, kZzminriTemplate);
    if (!tc.isEmpty())
        receipts(tc);
    repayment(tc);
    if (!tc.isEmpty()) {
        // Read by position, not by name: the first two entries of annualStems() are taken as the
        // general and special amounts, so reordering that list would change this line.
        const auto amount = [&](int i) { return tc.value(13 + i); };
        add(tc, 17, amount(0), amount(1), sumOf(amount(0), amount(1)),
            QStringLiteral("ВИДАТКИ ТА НАДАННЯ КРЕДИТIВ-усього"));  // the "I" is Latin, as stored
        add(tc, 18, {}, {}, {}, UkrIToLatin(QStringLiteral("у тому числі:")));
    }
    expenditures();
    grantedCredits();
    // These 17 names must keep the order in which add() lays out its values; a column added in one
    // place has to be added in the other.
    const QStringList identity{QStringLiteral("BUDGETR"), QStringLiteral("SRKR"),  QStringLiteral("NRR"),
                               QStringLiteral("NOMR"),    QStringLiteral("DATR"),  QStringLiteral("KVKR"),
                               QStringLiteral("KPOLR"),   QStringLiteral("UZLR"),  QStringLiteral("VZLR"),
                               QStringLiteral("KPKR"),    QStringLiteral("KFKR"),  QStringLiteral("KEKVR"),
                               QStringLiteral("SKR"),     QStringLiteral("SUTVGR"), QStringLiteral("SUTVSGR"),
                               QStringLiteral("SUTVTGR"), QStringLiteral("NKEKVR")};
    est::appendRows(kZmnriTmp, identity, m_lines);
}

// The chosen certificate of the appropriation table's row kind `sk`, or none.
ChosenCertificate pickAppropriations(ChangesWriter& reg, int sk) {
    // The callers pass 10 for the annual certificate and 11 for the plan. A picker closed without
    // a choice returns an entry whose chosen() is false.
    return guardedBuild("certificate of changes", [&] {
        return pick(entriesStatement(sqlName(changeTable(reg.profile(), 1, today())), QStringLiteral("SK = :sk")),
                    {{QStringLiteral("sk"), sk}});
    });
}

// The nine lines of the plan certificate of one programme.
void planLines(const RegisterProfile& p, const ChosenCertificate& c, qint64 kpk, qint64 kfk) {
    const QString table = sqlName(changeTable(p, 1, today()));
    const QVariantMap params{{QStringLiteral("sk"), c.sk}, {QStringLiteral("nom"), c.nom}, {QStringLiteral("kpk"), kpk},
                             {QStringLiteral("kfk"), kfk}};
    const QStringList stems = planStems();
    const QStringList identity = rowIdentity();
    const auto rows = run(QStringLiteral("SELECT %1, %2 FROM %3 WHERE SK = :sk AND %4 ORDER BY rowid")
                              .arg(identity.join(QStringLiteral(", ")), stems.join(QStringLiteral(", ")), table,
                                   kProgrammeRows),
                          params);
    recreate(kZminmTmp, kZzminmTemplate);
    const int kekvAt = identity.indexOf(QStringLiteral("KEKV"));
    QList<QVariantList> lines;
    // The codes are read through the NDI connection, and their order in the book sets the order of
    // the lines. A code the book lacks gets no line.
    sql::Query book(dm->ndi(), QStringLiteral("SELECT KEKV FROM %1 WHERE KEKV IN (2110, 2120, 2220, 2230, 2270, 2281, "
                                              "2282, 2700, 5000) ORDER BY rowid")
                                   .arg(sqlName(QStringLiteral("Klstt.dbf"))));
    book.exec();
    for (int b = 0; b < book.rowCount(); ++b) {
        const qint64 kekv = book.value(b, 0).toLongLong();
        // Points into `rows`, which is const and outlives the loop, so the pointer stays valid.
        const QVariantList* first = nullptr;
        QVector<Amount> sums(stems.size());
        for (const QVariantList& r : rows) {
            if (r[kekvAt].isNull() || r[kekvAt].toLongLong() != kekv)
                continue;
            if (!first)
                first = &r;
            for (int i = 0; i < stems.size(); ++i)
                sums[i].add(r[identity.size() + i]);
        }
        // A code without rows borrows the identity of the programme's first row, so its line still
        // carries the certificate's codes. If the programme has no rows at all, the identity is
        // padded with blanks.
        QVariantList line = first ? first->mid(0, identity.size()) : rows.value(0).mid(0, identity.size());
        while (line.size() < identity.size())
            line << QVariant();
        // The borrowed identity may hold another economic code, so the code is always overwritten,
        // as is the row kind in the last identity column.
        line[kekvAt] = kekv;
        line[identity.size() - 1] = c.sk;
        // A code without rows gets explicit zeros, whereas a code with rows keeps whatever its
        // sums give.
        for (const Amount& s : sums)
            line << (first ? s.value() : QVariant(0.0));
        lines << line;
    }
    est::appendRows(kZminmTmp, lineIdentity() + withSuffix(stems, QStringLiteral("R")), lines);
}

}  // namespace

QString kekvPattern(qint64 code) {
    // The tests run from the largest step down, because 2000 is also divisible by 100 and 10.
    // Examples: 2000 gives "2%", 2200 gives "22%", 2270 gives "227%", 2281 gives "2281". Code 0
    // passes the first test and gives "0%".
    if (code % 1000 == 0)
        return QString::number(code / 1000) + u'%';
    if (code % 100 == 0)
        return QString::number(code / 100) + u'%';
    if (code % 10 == 0)
        return QString::number(code / 10) + u'%';
    return QString::number(code);
}

// Uses a new CertificateLines per programme, so no lines carry over from the one before, and
// re-creates the work tables it fills.
void fillCertificateLines(const RegisterProfile& p, const ChosenCertificate& c, qint64 kpk, qint64 kfk) {
    guardedBuild("certificate of changes", [&] {
        CertificateLines lines(p, c, kpk, kfk);
        lines.build();
    });
}

void acFormKoshtZmFI(ChangesWriter& reg) { buildIndividual(reg, true); }
void acFormPlanZmZfI(ChangesWriter& reg) { buildIndividual(reg, false); }

void acFormKoshtZmI2(ChangesWriter& reg) {
    const ChosenCertificate c = pickAppropriations(reg, 10);
    if (!c.chosen())
        return;
    const RegisterProfile& p = reg.profile();
    // The programme list is read in full before the loop, so printing does not run over an open
    // result.
    const auto list = guardedBuild("certificate of changes",
                                   [&] { return programmes(sqlName(changeTable(p, 1, today())), c); });
    for (const auto& [kpk, kfk] : list) {
        ShowMessageWindow(programmeMessage(kpk, kfk,
                                           QStringLiteral("Формування даних для звіту про зміни індивідуального кошторису ...")));
        fillCertificateLines(p, c, kpk, kfk);
        // Set before each print, inside the loop, so every programme's form starts with the
        // register's own mode.
        settings().FormMode = p.addMode;
        PrintR_ikoshtZm2(kpk, kfk);
    }
}

void acFormPlanZmZFI2(ChangesWriter& reg) {
    const ChosenCertificate c = pickAppropriations(reg, 11);
    if (!c.chosen())
        return;
    const RegisterProfile& p = reg.profile();
    const auto list = guardedBuild("plan certificate of changes",
                                   [&] { return programmes(sqlName(changeTable(p, 1, today())), c); });
    for (const auto& [kpk, kfk] : list) {
        ShowMessageWindow(programmeMessage(
            kpk, kfk, QStringLiteral("Формування даних для звіту про зміни плану асигнувань загального фонду бюджету ...")));
        // One guard covers both the book refresh and the lines, so if either fails the print below
        // is not reached.
        guardedBuild("plan certificate of changes", [&] {
            refreshBook(kKlstt);
            planLines(p, c, kpk, kfk);
        });
        settings().FormMode = p.addMode;
        PrintR_iplanZm2(kpk, kfk);
    }
}

void acPrintKoshtZmI2Execute(ChangesWriter& reg) {
    if (!individual())
        return;
    // The unit count reads the database too, so it runs inside the wrapper that takes down the
    // message window on failure.
    closingOnFailure([&] {
        if (oneUnitOfAppropriations(reg))
            acFormKoshtZmI2(reg);
    });
}

void acPrintPlanZmZFI2Execute(ChangesWriter& reg) {
    if (!individual())
        return;
    // The count is checked before the picker opens, so with several spending units the user is
    // told at once instead of after choosing a certificate.
    closingOnFailure([&] {
        if (oneUnitOfAppropriations(reg))
            acFormPlanZmZFI2(reg);
    });
}

}  // namespace chg
