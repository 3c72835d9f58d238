/*
 * Gathers budget change rows, lets the user pick one certificate among them, and fills a work
 * table that the print calls then follow. The consolidated path runs through ConsolidatedChanges:
 * pick() stores the choice in m_chosen, and fill() receives it together with SQL conditions that
 * say which rows count. The print functions at the end read settings().Vrosp to take the
 * consolidated or the individual path, and go on only when settings().DialogConfirmed is set after
 * the choice. Both consolidated annual registers are built in the same work table, so the first
 * has to be printed before the second is built.
 */
#include "changes/ZmReports.h"

#include "changes/ChangesContext.h"
#include "changes/ZmForms.h"
#include "changes/ZmFormsI.h"
#include "changes/ZmReportsI.h"
#include "changes/ZmReportsWork.h"
#include "changes/clNDov.h"
#include "data/Helpers.h"
#include "data/Progress.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "estimates/KoshtReportData.h"
#include "estimates/RollUp.h"
#include "platform/dbf/Template.h"
#include "platform/files/FileOps.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "schema/Schema.h"
#include "schema/Templates.h"

#include <QStringList>
#include <QVector>

namespace chg {

using est::ReportDataError;

namespace {

// This one gives the layout of the collected source table; the two below give the layouts of the
// annual and the plan work tables. All three are copied from the data folder.
const QString kZminTemplate = QStringLiteral("Zmin.Dbf");
const QString kZzminrTemplate = QStringLiteral("Zzminr.Dbf");
const QString kZzminmTemplate = QStringLiteral("Zzminm.Dbf");

}  // namespace

namespace work {

// The order matters twice: fill() pairs sums with columns by position, and specialFundCondition()
// takes everything after the first name. A new stem must therefore not be put before SUTVG.
const QStringList& annualStems() {
    static const QStringList stems{QStringLiteral("SUTVG"), QStringLiteral("SUTVSG"), QStringLiteral("SUTVS"),
                                   QStringLiteral("S101"),  QStringLiteral("S102"),   QStringLiteral("S103"),
                                   QStringLiteral("S104"),  QStringLiteral("SUTVD"),  QStringLiteral("S201"),
                                   QStringLiteral("S202"),  QStringLiteral("S203"),   QStringLiteral("SUTVI")};
    return stems;
}

// Thirteen names: SUTVR, then SUTV1 to SUTV12. The lambda runs once, on the first call, and later
// calls return the same list.
const QStringList& planStems() {
    static const QStringList stems = [] {
        QStringList s{QStringLiteral("SUTVR")};
        for (int m = 1; m <= 12; ++m)
            s << QStringLiteral("SUTV%1").arg(m);
        return s;
    }();
    return stems;
}

// Target column names, matched by position with rowIdentity() and with the value lists built in
// fill(). A change to one of these thirteen-entry lists has to be made in all of them, or values
// land in the wrong columns.
const QStringList& lineIdentity() {
    static const QStringList names{QStringLiteral("BUDGETR"), QStringLiteral("SRKR"),  QStringLiteral("NR"),
                                   QStringLiteral("NOM"),     QStringLiteral("DAT"),   QStringLiteral("KVKR"),
                                   QStringLiteral("KPOLR"),   QStringLiteral("UZLR"),  QStringLiteral("VZLR"),
                                   QStringLiteral("KPKR"),    QStringLiteral("KFKR"),  QStringLiteral("KEKVR"),
                                   QStringLiteral("SKR")};
    return names;
}

// Source column names in the order of lineIdentity(). fill() replaces entries 2, 3 and 4 (NR, NOM,
// DAT) by index, so those positions are fixed.
const QStringList& rowIdentity() {
    static const QStringList names{QStringLiteral("BUDGET"), QStringLiteral("SRK"), QStringLiteral("NR"),
                                   QStringLiteral("NOM"),    QStringLiteral("DAT"), QStringLiteral("KVK"),
                                   QStringLiteral("KPOL"),   QStringLiteral("UZL"), QStringLiteral("VZL"),
                                   QStringLiteral("KPK"),    QStringLiteral("KFK"), QStringLiteral("KEKV"),
                                   QStringLiteral("SK")};
    return names;
}

// Turns source names into target names, for example S101 with the suffix R into S101R; the order
// is kept.
QStringList withSuffix(const QStringList& names, const QString& suffix) {
    QStringList out;
    for (const QString& n : names)
        out << n + suffix;
    return out;
}

QString dataPath(const QString& name) { return dm->dataDir() + u'/' + name; }

// Binds only the parameters whose placeholder occurs in the statement, so one map can serve
// several statements that use different parts of it. The test is a plain substring search, so no
// key may be the beginning of another key.
void bindAll(sql::Query& q, const QString& statement, const QVariantMap& params) {
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        if (statement.contains(u':' + it.key()))
            q.bind(it.key(), it.value());
}

// Serves both SELECT and INSERT statements; the callers that insert ignore the returned rows.
QVector<QVariantList> run(const QString& statement, const QVariantMap& params) {
    sql::Query q(dm->data(), statement);
    bindAll(q, statement, params);
    q.exec();
    return q.rows();
}

// Turns the VidB setting into the scheme that decides how fill() rounds the codes. An unknown
// value throws instead of falling back to a default, because a wrong scheme would give wrong
// subtotals.
Scheme schemeOf(const QString& vidB) {
    if (vidB == QStringLiteral("ДБ"))
        return Scheme::State;
    if (vidB == QStringLiteral("ПКВМБ"))
        return Scheme::Programme;
    if (vidB == QStringLiteral("ТКВМБ"))
        return Scheme::Functional;
    throw ReportDataError("unknown budget classification kind '" + vidB.toStdString() + "'");
}

void hideMessageWindow() { HideMessageWindow(); }

namespace {

// The codes a subtotal takes the largest of: BUDGET, SRK, KVK, KPOL, UZL, VZL, SK.
const QStringList kLargest{QStringLiteral("BUDGET"), QStringLiteral("SRK"), QStringLiteral("KVK"),
                           QStringLiteral("KPOL"),   QStringLiteral("UZL"), QStringLiteral("VZL"),
                           QStringLiteral("SK")};
// Indexes into kLargest and Group::largest; the order must stay the same as in kLargest.
enum Largest { lBudget, lSrk, lKvk, lKpol, lUzl, lVzl, lSk };

// One (KPK, KFK) group of the reported rows.
struct Group {
    // Both codes are kept as read from the query, because they are tested by the roll-ups and also
    // written out as the codes of the group's own line.
    QVariant kpk, kfk;
    QVariantList largest;  // kLargest
    // One total for each stem, in the order of the stem list in use.
    QVariantList sums;
};

}  // namespace

// Rebuilds the work table for one register in layers: first the subtotals, then for consolidated
// registers the lines by KPK, KFK and KEKV, and last the change rows themselves. b.firstLevel only
// decides which upper codes are listed; the amounts come from the rows that meet b.reported.
void fill(const Build& b) {
    const Scheme scheme = b.scheme;
    const QString work = b.annual ? kZminrTmp : kZminmTmp;
    const QString kpkTmp = sql::Connection::tableName(est::kKpkTmp);
    const QStringList& stems = b.annual ? annualStems() : planStems();
    // Thirteen identity columns followed by the amounts: 25 columns for an annual register, 26 for
    // a plan. Every insert below must supply its values in this order.
    const QStringList columns = lineIdentity() + withSuffix(stems, QStringLiteral("R"));

    // The code list: the upper level, then the lower, each ascending, so that the first code (the
    // one summed with the short pattern) is the smallest upper-level code.
    schema::copyTemplateFor(dm->ndiDir() + u'/' + est::kZKpkTemplate, dataPath(est::kKpkTmp));
    struct Level {
        QString kpk, kfk, where;
        // Number of leading digits used for the roll-up; 0 means that the scheme does not have
        // this level.
        int length = 0;
    } upper, lower;
    switch (scheme) {
    case Scheme::State:
        // KPK 1011020 gives the upper code 1010000, of which 3 digits count, and the lower code
        // 1011000, of which 4 count.
        upper = {QStringLiteral("INT(KPK / 10000) * 10000"), QStringLiteral("KFK"), b.firstLevel, 3};
        lower = {QStringLiteral("INT(KPK / 1000) * 1000"), QStringLiteral("KFK"), b.reported, 4};
        break;
    case Scheme::Programme:
        // One digit shorter than the state scheme at both levels: KPK 1014030 gives 1000000 with 2
        // digits and 1010000 with 3.
        upper = {QStringLiteral("INT(KPK / 100000) * 100000"), QStringLiteral("KFK"), b.firstLevel, 2};
        lower = {QStringLiteral("INT(KPK / 10000) * 10000"), QStringLiteral("KFK"), b.reported, 3};
        break;
    case Scheme::Functional:
        // Here KPK stays whole and KFK is rounded down to ten thousands, so 91205 becomes 90000.
        // The upper level keeps length 0 and is skipped.
        lower = {QStringLiteral("KPK"), QStringLiteral("INT(KFK / 10000) * 10000"), b.reported, 4};
        break;
    }
    for (const Level* level : {&upper, &lower}) {
        if (level->length == 0)
            continue;
        // DISTINCT works within one level only, so a code that comes out the same at both levels
        // is listed twice. KPK 1010020 in the state scheme gives 1010000 as upper and as lower
        // code.
        run(QStringLiteral("INSERT INTO %1 (KPKR, KFKR) SELECT DISTINCT %2 AS KPKR, %3 AS KFKR FROM %4 WHERE %5 "
                           "ORDER BY 1, 2")
                .arg(kpkTmp, level->kpk, level->kfk, b.source, level->where),
            b.params);
    }

    // Done before the check for an empty code list, so that the work table is set up even when
    // there is nothing to put in it.
    schema::copyTemplateFor(dataPath(b.annual ? kZzminrTemplate : kZzminmTemplate), dataPath(work));

    QVector<QPair<qint64, qint64>> codes;
    {
        // Reading by rowid keeps the order of insertion. Sorting by code instead would mix the two
        // levels, and codes[0] would no longer be sure to be an upper code.
        sql::Query q(dm->data(), QStringLiteral("SELECT KPKR, KFKR FROM %1 ORDER BY rowid").arg(kpkTmp));
        q.exec();
        for (int r = 0; r < q.rowCount(); ++r)
            codes.append({q.value(r, 0).toLongLong(), q.value(r, 1).toLongLong()});
    }
    if (codes.isEmpty())
        return;

    // The reported rows by programme, read once: each roll-up is a sum of whole groups.
    QVector<Group> groups;
    {
        QStringList select{QStringLiteral("KPK"), QStringLiteral("KFK")};
        for (const QString& c : kLargest)
            select << QStringLiteral("MAX(%1)").arg(c);
        for (const QString& s : stems)
            select << QStringLiteral("SUM(%1)").arg(s);
        const auto rows = run(QStringLiteral("SELECT %1 FROM %2 WHERE %3 GROUP BY KPK, KFK ORDER BY KPK, KFK")
                                  .arg(select.join(QStringLiteral(", ")), b.source, b.reported),
                              b.params);
        // Columns 0 and 1 are the codes, 2 to 8 the seven maxima, and everything from 9 on the
        // sums, so the cut must follow the order in which the select list was built.
        for (const QVariantList& r : rows)
            groups.append({r[0], r[1], r.mid(2, kLargest.size()), r.mid(2 + kLargest.size())});
    }

    QList<QVariantList> lines;
    // Makes one output line from any set of groups. The maxima are merged with larger() and the
    // amounts added stem by stem, which equals a query over the rows because each row belongs to
    // exactly one group. An empty set still produces a line.
    const auto subtotal = [&](const QVector<const Group*>& summed, const QVariant& kpkr, const QVariant& kfkr) {
        QVariantList m(kLargest.size());
        QVector<Sum> sums(stems.size());
        for (const Group* g : summed) {
            for (int i = 0; i < m.size(); ++i)
                m[i] = larger(m[i], g->largest[i]);
            for (int i = 0; i < sums.size(); ++i)
                sums[i].add(g->sums[i]);
        }
        // Both forms hold thirteen values in the order of lineIdentity(). An individual line keeps
        // the largest SRK, KPOL, UZL and VZL, while a consolidated one writes the fixed values 1,
        // 0, -2 and null there. KEKV is 0 in both, since a subtotal spans economic codes.
        QVariantList line =
            b.individual
                ? QVariantList{m[lBudget], m[lSrk], b.entry.nr, b.entry.nom, b.entry.dat, m[lKvk], m[lKpol],
                               m[lUzl],    m[lVzl], kpkr,       kfkr,        0,           m[lSk]}
                : QVariantList{m[lBudget], 1,  b.entry.nr, b.entry.nom, b.entry.dat, m[lKvk], 0,
                               -2,         QVariant(), kpkr, kfkr, 0, m[lSk]};
        for (const Sum& s : sums)
            line << s.value();
        lines.append(line);
    };
    const auto rollUp = [&](const est::RollUp& r) {
        // Pointers are enough here: groups is not changed once it has been read, so they stay
        // valid.
        QVector<const Group*> summed;
        for (const Group& g : groups)
            if (r.matches(g.kpk, g.kfk))
                summed.append(&g);
        subtotal(summed, r.code, r.kfkr);
    };

    // Index of the first code to be summed with the lower length. It moves to 1 when codes[0] has
    // been used for the upper roll-up, which keeps that entry from being summed a second time.
    int next = 0;
    if (scheme == Scheme::Functional) {
        if (!b.individual) {
            est::RollUp total;
            total.testKfk = false;  // the budget total: every reported row
            rollUp(total);
        }
    } else {
        rollUp({codes[0].first, upper.length, codes[0].second});
        next = 1;
    }
    for (int i = next; i < codes.size(); ++i)
        rollUp({codes[i].first, lower.length, codes[i].second});
    // One line for each KPK and KFK pair, without rounding.
    for (const Group& g : groups)
        subtotal({&g}, g.kpk, g.kfk);
    // Written in a single call before the SQL inserts below, so the subtotals come first in the
    // table.
    est::appendRows(work, columns, lines);

    const QString target = sql::Connection::tableName(work);
    // A copy, because b is const and the certificate's values are needed only by the inserts
    // below.
    QVariantMap params = b.params;
    params.insert(QStringLiteral("entryNr"), b.entry.nr);
    params.insert(QStringLiteral("entryNom"), b.entry.nom);
    params.insert(QStringLiteral("entryDat"), b.entry.dat);
    // By programme and economic code (the consolidated registers), then the change rows themselves.
    if (!b.individual) {
        // Follows lineIdentity() position by position, with the same fixed values as the
        // consolidated subtotal lines. Here KEKV carries the real code, because the grouping goes
        // down to it.
        QStringList select{QStringLiteral("MAX(BUDGET)"), QStringLiteral("1"),        QStringLiteral(":entryNr"),
                           QStringLiteral(":entryNom"),   QStringLiteral(":entryDat"), QStringLiteral("MAX(KVK)"),
                           QStringLiteral("0"),           QStringLiteral("-2"),        QStringLiteral("NULL"),
                           QStringLiteral("KPK"),         QStringLiteral("KFK"),       QStringLiteral("KEKV"),
                           QStringLiteral("MAX(SK)")};
        for (const QString& s : stems)
            select << QStringLiteral("SUM(%1)").arg(s);
        run(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 WHERE %5 GROUP BY KPK, KFK, KEKV")
                .arg(target, columns.join(QStringLiteral(", ")), select.join(QStringLiteral(", ")), b.source,
                     b.reported),
            params);
    }
    QStringList copied = rowIdentity();
    if (b.individual) {
        // An individual register shows the chosen certificate's number, name and date on each row
        // in place of the row's own; a consolidated one copies what the row holds.
        copied[2] = QStringLiteral(":entryNr");
        copied[3] = QStringLiteral(":entryNom");
        copied[4] = QStringLiteral(":entryDat");
    }
    run(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 WHERE %5")
            .arg(target, columns.join(QStringLiteral(", ")), (copied + stems).join(QStringLiteral(", ")), b.source,
                 b.reported),
        params);
}

// Shows the entries in the dialog and returns the chosen one, or a default ChosenCertificate when
// no name comes back or the list is empty. An empty statement skips the query but still opens the
// dialog, with no entries.
ChosenCertificate pick(const QString& statement, const QVariantMap& params) {
    MemTable entries;
    entries.setFields({{QStringLiteral("Nr"), MemField::Integer, 0, 0},
                       {QStringLiteral("Nom"), MemField::Text, 20, 0},
                       {QStringLiteral("Dat"), MemField::Date, 0, 0},
                       {QStringLiteral("Sk"), MemField::Integer, 0, 0}});
    if (!statement.isEmpty()) {
        for (const QVariantList& r : run(statement, params))
            entries.appendRow(r);
    }
    entries.first();
    // Cleared before the dialog so that a confirmation left from an earlier run cannot count; the
    // print functions read the flag afterwards.
    settings().DialogConfirmed = false;
    const QString nom = SelectNDov(entries);
    ChosenCertificate c;
    if (nom.isEmpty() || entries.rowCount() == 0)
        return c;
    // The other fields come from the row on which entries stands after the dialog, so nothing may
    // move it in between.
    c.nr = entries.value(QStringLiteral("Nr")).toInt();
    c.nom = nom;
    c.dat = entries.value(QStringLiteral("Dat")).toDate();
    c.sk = entries.value(QStringLiteral("Sk")).toInt();
    return c;
}

// The select list must keep the field order set up in pick(), because the rows are appended there
// by position. DISTINCT reduces a certificate with many change rows to one entry.
QString entriesStatement(const QString& table, const QString& where) {
    return QStringLiteral("SELECT DISTINCT NR, NOM, DAT, SK FROM %1 WHERE %2 ORDER BY NR, NOM, DAT, SK").arg(table, where);
}

// Called before a table name is derived from the kind, so that a kind outside 1 to 3 ends in a
// clear error.
void requireKind(int kind) {
    if (kind < 1 || kind > 3)
        throw ReportDataError("no change table for kind " + std::to_string(kind));
}

}  // namespace work

namespace {

using namespace work;

// True for a row with a nonzero amount in at least one annual stem other than SUTVG. The outer
// brackets are required: the caller puts "NOM = :nom AND" in front, and without them the OR terms
// would let in rows of other certificates.
QString specialFundCondition() {
    QStringList any;
    for (const QString& s : annualStems().mid(1))
        any << s + QStringLiteral(" <> 0");
    return u'(' + any.join(QStringLiteral(" OR ")) + u')';
}

}  // namespace

// Works in two steps: collect the rows and let the user choose, then fill the work table. It
// returns false when nothing was chosen. The collected table and m_chosen stay in place for
// acFormKoshtZmFV2Sf().
bool ConsolidatedChanges::acFormKoshtZmFV2() {
    // Reset first, so that a failed or cancelled choice does not leave an earlier certificate in
    // force.
    m_chosen = {};
    const RegisterProfile& p = m_reg.profile();
    const int kind = m_reg.kind();
    const bool picked = guardedBuild("consolidated changes", [&] {
        requireKind(kind);
        // The source: the appropriation changes with the credit-granting ones (kinds 1 and 2
        // alike), or the credit repayments (kind 3), in the change tables' layout.
        const QString tm = sql::Connection::tableName(kZminrTm);
        schema::copyTemplateFor(dataPath(kZminTemplate), dataPath(kZminrTm));
        QStringList columns;
        // The columns are named explicitly from the template's schema, so the copy does not depend
        // on the column order of the change tables.
        for (const dbf::Field& f : schema::findTable(kZminTemplate)->fields)
            columns << f.name;
        const QString list = columns.join(QStringLiteral(", "));
        // Adds the rows of one kind that carry the given SK. An optional table that does not exist
        // is passed over, while a required one goes straight to the query.
        const auto append = [&](int k, int sk, bool required) {
            const QString name = changeTable(p, k, today());
            if (!required && !files::exists(dataPath(name)))
                return;
            sql::Query q(dm->data(), QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 WHERE SK = :sk")
                                         .arg(tm, list, sql::Connection::tableName(name)));
            q.bind(QStringLiteral("sk"), sk);
            q.exec();
        };
        if (kind == 3) {
            append(3, 21, false);
        } else {
            append(1, 10, true);
            append(2, 20, false);
        }
        m_chosen = pick(entriesStatement(tm, QStringLiteral("1 = 1")), {});
        return m_chosen.chosen();
    });
    if (!picked)
        return false;
    // Shown only after the choice, when the longer work begins.
    ShowMessageWindow(QStringLiteral("Формування даних для звіту про зміни показників річного кошторису..."));
    guardedBuild("consolidated changes", [&] {
        fill({sql::Connection::tableName(kZminrTm), QStringLiteral("NOM = :nom"), QStringLiteral("1 = 1"),
              {{QStringLiteral("nom"), m_chosen.nom}}, true, m_chosen, schemeOf(settings().VidB)});
    });
    return true;
}

// Depends on an earlier acFormKoshtZmFV2() on the same object, which supplies both the collected
// rows and the certificate. Without a chosen certificate it does nothing. It refills the same work
// table, this time with rows that meet the special fund condition, for the codes as well as the
// amounts.
void ConsolidatedChanges::acFormKoshtZmFV2Sf() {
    if (!m_chosen.chosen())
        return;
    ShowMessageWindow(QStringLiteral("Формування даних для реєстру змін зведення показників спеціального фонду ..."));
    guardedBuild("consolidated changes, special fund", [&] {
        const QString special = QStringLiteral("NOM = :nom AND ") + specialFundCondition();
        fill({sql::Connection::tableName(kZminrTm), special, special, {{QStringLiteral("nom"), m_chosen.nom}}, true,
              m_chosen, schemeOf(settings().VidB)});
    });
}

bool ConsolidatedChanges::acFormPlanZmZf() {
    m_chosen = {};
    const int kind = m_reg.kind();
    // Declared outside the first step because the second step fills from it.
    QString table;
    const bool picked = guardedBuild("consolidated plan changes", [&] {
        requireKind(kind);
        const QString name = changeTable(m_reg.profile(), kind, today());
        const int general = est::planRowKind(kind, QStringLiteral("ZF"));
        const int special = est::planRowKind(kind, QStringLiteral("SF"));
        // Only the appropriation table is required; without a credit table there is nothing to
        // choose.
        if (kind == 1 || files::exists(dataPath(name))) {
            table = sql::Connection::tableName(name);
            // Offers entries of both funds. The SK of the chosen entry is stored with it and later
            // limits the register to that fund's rows.
            m_chosen = pick(entriesStatement(table, QStringLiteral("SK IN (:general, :special)")),
                            {{QStringLiteral("general"), general}, {QStringLiteral("special"), special}});
        } else {
            // Still opens the dialog, with an empty list, and clears DialogConfirmed, so this case
            // ends like a cancelled choice.
            m_chosen = pick({}, {});
        }
        return m_chosen.chosen();
    });
    if (!picked)
        return false;
    ShowMessageWindow(QStringLiteral("Формування даних для звіту про зміни розподілу показників поміс. плану ..."));
    guardedBuild("consolidated plan changes", [&] {
        fill({table, QStringLiteral("SK = :sk AND NOM = :nom"), QStringLiteral("SK = :sk"),
              {{QStringLiteral("sk"), m_chosen.sk}, {QStringLiteral("nom"), m_chosen.nom}}, false, m_chosen,
              schemeOf(settings().VidB)});
    });
    return true;
}

// Counts different KPOL values over the whole change table of the current kind, before any
// certificate is chosen. Rows with a null KPOL are not counted, as COUNT(DISTINCT) leaves nulls
// out.
int changeSpendingUnitCount(ChangesWriter& reg) {
    return guardedBuild("spending unit count", [&] {
        requireKind(reg.kind());
        sql::Query q(dm->data(), QStringLiteral("SELECT COUNT(DISTINCT KPOL) FROM %1")
                                     .arg(sql::Connection::tableName(changeTable(reg.profile(), reg.kind(), today()))));
        q.exec();
        return q.rowCount() ? q.value(0, 0).toInt() : 0;
    });
}

namespace {

// The individual registers are for one spending unit: with none there is nothing to build, with
// more the user is told how many.
bool oneSpendingUnit(ChangesWriter& reg) {
    const int units = changeSpendingUnitCount(reg);
    if (units == 1)
        return true;
    if (units > 1) {
        // The progress window is taken down first, so that it is not on screen together with the
        // message.
        HideMessageWindow();
        ErrorMessage(QStringLiteral("Зміни річного кошторису містить дані по %1 розпорядниках коштів. Звіт формуватися не буде!")
                         .arg(units));
    }
    return false;
}

// Vrosp is compared with two exact texts; with any other value both tests fail and the print
// functions do nothing.
bool consolidated() { return settings().Vrosp == QStringLiteral("звед."); }
bool individual() { return settings().Vrosp == QStringLiteral("інд."); }

}  // namespace

void acPrintKoshtZmFExecute(ChangesWriter& reg) {
    closingOnFailure([&] {
        if (consolidated()) {
            ConsolidatedChanges build(reg);
            if (!build.acFormKoshtZmFV2() || !settings().DialogConfirmed)
                return;
            // Must come before the next build, which copies the template over the work table this
            // print relies on.
            PrintR_koshtZm();
            build.acFormKoshtZmFV2Sf();
            PrintR_koshtZmZsf();
        } else if (individual() && oneSpendingUnit(reg)) {
            // acFormKoshtZmFI() hands back no result here, so the flag is the only sign that the
            // user confirmed. It has to be cleared first, or an old confirmation would lead to
            // printing.
            settings().DialogConfirmed = false;
            acFormKoshtZmFI(reg);
            if (!settings().DialogConfirmed)
                return;
            PrintR_ikoshtZm();
            PrintR_ikoshtZmZsf();
        }
    });
}

// Same pattern as the annual version, but with a single register on each path, so no second build
// follows the print.
void acPrintPlanZmZfExecute(ChangesWriter& reg) {
    closingOnFailure([&] {
        if (consolidated()) {
            ConsolidatedChanges build(reg);
            if (build.acFormPlanZmZf() && settings().DialogConfirmed)
                PrintR_PlanZm();
        } else if (individual() && oneSpendingUnit(reg)) {
            settings().DialogConfirmed = false;
            acFormPlanZmZfI(reg);
            if (settings().DialogConfirmed)
                PrintR_iPlanZm();
        }
    });
}

}  // namespace chg
