/*
 * Fills the work tables of the budget-use reports and runs the actions that print them. An action
 * lists the codes or combinations found in the year table, then builds and previews them one at a
 * time, because the reports of a kind share one work table. Consolidated reports go through
 * fillConsolidated, individual ones through formPlanVrI and formPlanVmI. In the year table SK
 * separates the annual rows (10) from the monthly ones (11). Builders turn failures into
 * PlanReportError, and the print actions close the message window before passing them on.
 */
#include "plans/PlanReports.h"

#include "estimates/GroupSums.h"

#include "data/Helpers.h"
#include "data/Progress.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "estimates/KoshtReportData.h"
#include "estimates/RollUp.h"
#include "plans/PlanForms.h"
#include "plans/clR_PlanV.h"
#include "platform/dbf/Template.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "schema/Templates.h"

#include <QFileInfo>
#include <QVector>

namespace plans {

namespace {

const QString kZzpvdb = QStringLiteral("Zzpvdb.Dbf");
const QString kZzpvdbr = QStringLiteral("Zzpvdbr.Dbf");
const QString kZzpvdbm = QStringLiteral("Zzpvdbm.Dbf");
const QString kZzpvri = QStringLiteral("Zzpvri.Dbf");
const QString kZzpvri1 = QStringLiteral("Zzpvri1.Dbf");
const QString kZKpk = QStringLiteral("ZKpk.Dbf");
const QString kZKekv = QStringLiteral("ZKekv.Dbf");
const QString kKlstt = QStringLiteral("Klstt.Dbf");

// The identity columns of every line table, in stored order.
const QStringList kIdentity{QStringLiteral("BUDGETR"), QStringLiteral("SRKR"),  QStringLiteral("KVKR"),
                            QStringLiteral("KPOLR"),   QStringLiteral("UZLR"),  QStringLiteral("VZLR"),
                            QStringLiteral("KPKR"),    QStringLiteral("KFKR"),  QStringLiteral("KEKVBR"),
                            QStringLiteral("KEKVR"),   QStringLiteral("SKR")};

// The amount columns of the year table. The work tables use the same names with an R added, so
// SUTV3 becomes SUTV3R and SUTVR the SUTVRR that the monthly form prints as its year total. The
// year comes first, before the months.
QStringList stems(bool annual) {
    if (annual)
        return {QStringLiteral("SUTVG"), QStringLiteral("SUTVSG")};
    QStringList s{QStringLiteral("SUTVR")};
    for (int m = 1; m <= 12; ++m)
        s << QStringLiteral("SUTV%1").arg(m);
    return s;
}

QStringList suffixed(const QStringList& names, const QString& suffix) {
    QStringList out;
    for (const QString& n : names)
        out << n + suffix;
    return out;
}

QString dataPath(const QString& name) { return dm->dataDir() + u'/' + name; }
QString yearTable() { return sql::Connection::tableName(TfrmR_PlanV::yearTableName(today())); }
bool stateBudget() { return settings().BudgKind == QStringLiteral("ДБ"); }

// A work table made afresh from its template (of the data folder, or of NDI).
void fromTemplate(const QString& folder, const QString& templ, const QString& work) {
    schema::copyTemplateFor(folder + u'/' + templ, dataPath(work));
}

// Runs on the data connection only. Parameter names are given without the colon that the SQL text
// puts before them.
void exec(const QString& text, const QVariantMap& params = {}) {
    sql::Query q(dm->data(), text);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
}

// Takes the connection, unlike `exec`, because formPlanVmI also reads the book in NDI. The rows
// come back as a complete list, so a caller can write to other tables while going through them.
QList<QVariantList> select(sql::Connection& db, const QString& text, const QVariantMap& params = {}) {
    sql::Query q(db, text);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
    return q.rows();
}

// Rows grouped by some codes: the largest identity values and the sums.
struct Group {
    // KPK and KFK in fillConsolidated, KEKV alone in formPlanVrI.
    QVariantList keys;
    // In the order of the select list that produced them; the lines are later put together from
    // these values by position.
    QVariantList largest;
    QVariantList sums;
};

// Running totals over groups. The two counts have to equal the lengths of a group's `largest` and
// `sums`: 3 with 2 or 13 in fillConsolidated, 9 with 2 in formPlanVrI.
struct Accumulated : est::GroupTotals {
    Accumulated(int identities, int amounts) : GroupTotals(identities, amounts) {}
    void add(const Group& g) { GroupTotals::add(g.largest, g.sums); }
};

// Runs a build and puts its name before the text of a standard exception, which goes on as a
// PlanReportError. One that is a PlanReportError already passes unchanged, so nested builds don't
// pile up prefixes.
template <typename F>
void guardedBuild(const char* builder, F&& body) {
    try {
        body();
    } catch (const PlanReportError&) {
        throw;
    } catch (const std::exception& e) {
        throw PlanReportError(std::string(builder) + ": " + e.what());
    }
}

// A failed build leaves its tables half filled: the message window goes and the failure goes on
// to the action's guard, so no preview opens over them.
template <typename F>
void closingOnFailure(F&& body) {
    try {
        body();
    } catch (...) {
        HideMessageWindow();
        throw;
    }
}

// One consolidated report: where its rows come from.
struct Consolidated {
    QString source;     // SQL name of the table read
    QString rows;       // condition of the report's rows
    QString codeRows;   // condition of the rows the code list is made from
    QVariantMap params;      // of `rows`
    QVariantMap codeParams;  // of `codeRows`
    bool annual = true;
    // Written to KEKVBR in the lines of the work table. It doesn't filter anything by itself; that
    // is left to `rows` and its parameters.
    int kekvb = 0;
};

// Makes the work table anew and fills it in a fixed order: the total, the roll-ups by code, one
// line per programme, the programmes by economic code, and last the source rows themselves.
void fillConsolidated(const Consolidated& c) {
    const QStringList amounts = stems(c.annual);
    const QString work = c.annual ? kZpvdrTmp : kZpvdmTmp;
    const QStringList columns = kIdentity + suffixed(amounts, QStringLiteral("R"));
    const QString kpkTmp = sql::Connection::tableName(kKpkTmp);
    const bool state = stateBudget();

    // The code list, level by level, each level ascending.
    fromTemplate(dm->ndiDir(), kZKpk, kKpkTmp);
    struct Level {
        QString kpk, kfk;
    };
    // A state budget rolls the programme code up twice and keeps the functional code: 2201010
    // gives 2200000 and 2201000. A local budget keeps the programme code and rolls up the
    // functional one: 70101 gives 70000.
    const QList<Level> levels =
        state ? QList<Level>{{QStringLiteral("INT(KPK / 10000) * 10000"), QStringLiteral("KFK")},
                             {QStringLiteral("INT(KPK / 1000) * 1000"), QStringLiteral("KFK")}}
              : QList<Level>{{QStringLiteral("KPK"), QStringLiteral("INT(KFK / 10000) * 10000")}};
    // One statement per level, so the rowids run through the coarser level first. The list is read
    // back by rowid, and the state total below depends on its first entry.
    for (const Level& l : levels)
        exec(QStringLiteral("INSERT INTO %1 (KPKR, KFKR) SELECT DISTINCT %2 AS KPKR, %3 AS KFKR FROM %4 WHERE %5 "
                            "ORDER BY 1, 2")
                 .arg(kpkTmp, l.kpk, l.kfk, c.source, c.codeRows),
             c.codeParams);

    fromTemplate(dm->dataDir(), c.annual ? kZzpvdbr : kZzpvdbm, work);

    // Null codes become 0 here.
    QVector<QPair<qint64, qint64>> codes;
    for (const QVariantList& r : select(dm->data(), QStringLiteral("SELECT KPKR, KFKR FROM %1 ORDER BY rowid").arg(kpkTmp)))
        codes.append({r[0].toLongLong(), r[1].toLongLong()});
    // Without codes the work table stays as it was copied from the template.
    if (codes.isEmpty())
        return;

    // The programme groups, read once: a roll-up subtotal is the sum of whole groups, so every
    // roll-up and programme line comes from this one scan.
    QVector<Group> groups;
    {
        // The result rows are cut by position below into two keys, three largest values and the
        // sums, so a column added here must be matched in those `mid` calls.
        QStringList sel{QStringLiteral("KPK"), QStringLiteral("KFK"), QStringLiteral("MAX(BUDGET)"),
                        QStringLiteral("MAX(KVK)"), QStringLiteral("MAX(SK)")};
        for (const QString& s : amounts)
            sel << QStringLiteral("SUM(%1)").arg(s);
        for (const QVariantList& r :
             select(dm->data(), QStringLiteral("SELECT %1 FROM %2 WHERE %3 GROUP BY KPK, KFK ORDER BY KPK, KFK")
                                    .arg(sel.join(QStringLiteral(", ")), c.source, c.rows),
                    c.params))
            groups.append({r.mid(0, 2), r.mid(2, 3), r.mid(5)});
    }

    QList<QVariantList> out;
    const auto line = [&](const Accumulated& a, const QVariant& kpkr, const QVariant& kfkr) {
        // Follows kIdentity and then the amounts, position by position. Computed lines belong to
        // no single unit and carry SRKR 1, KPOLR 0 and UZLR -2 instead; KEKVR is 0 because they
        // span the economic codes.
        out << (QVariantList{a.largest[0], 1, a.largest[1], 0, -2, QVariant(), kpkr, kfkr, c.kekvb, 0, a.largest[2]} +
                a.sumValues());
    };
    // Adds up the groups that match and writes one line. Groups aren't used up, so the same
    // programme counts in the total and again in each narrower roll-up.
    const auto rollUp = [&](const est::RollUp& r) {
        Accumulated a(3, int(amounts.size()));
        for (const Group& g : groups)
            if (r.matches(g.keys[0], g.keys[1]))
                a.add(g);
        line(a, r.code, r.kfkr);
    };

    int next = 0;
    // In a state budget the first listed code serves as the total line, so the loop below starts
    // after it. In a local one the total is a roll-up that doesn't test the functional code, and
    // the loop takes the whole list.
    if (state) {
        rollUp({codes[0].first, 3, codes[0].second});
        next = 1;
    } else {
        est::RollUp total;
        total.testKfk = false;
        rollUp(total);
    }
    for (int i = next; i < codes.size(); ++i) {
        const auto& [kpkr, kfkr] = codes[i];
        // The annual report passes over a lower code that stands for a whole department.
        if (c.annual && kpkr % 10000 == 0 && kfkr == 0)
            continue;
        // With a functional code of 0, the annual report has skipped 2210000 by now but still gets
        // a line for 2211000; the monthly report gets both.
        rollUp({kpkr, 4, kfkr});
    }
    // A programme line is the total of a single group, passed through the same `line` so that its
    // fixed columns match those of the roll-ups.
    for (const Group& g : groups) {
        Accumulated a(3, int(amounts.size()));
        a.add(g);
        line(a, g.keys[0], g.keys[1]);
    }
    // Written before the two inserts below, which puts the total, roll-up and programme lines
    // ahead of the detail in the table.
    est::appendRows(work, columns, out);

    // The constant column has its own parameter, because the filter may not have one: the annual
    // call passes the condition 1 = 1 and no values.
    QVariantMap params = c.params;
    params.insert(QStringLiteral("kekvbr"), c.kekvb);
    QStringList sums;
    for (const QString& s : amounts)
        sums << QStringLiteral("SUM(%1)").arg(s);
    // The select list has to follow `columns` exactly, since an INSERT with SELECT pairs them by
    // position. The fixed values are the same as in `line`, except that KEKV is now the real code.
    exec(QStringLiteral("INSERT INTO %1 (%2) SELECT MAX(BUDGET), 1, MAX(KVK), 0, -2, NULL, KPK, KFK, :kekvbr, KEKV, "
                        "MAX(SK), %3 FROM %4 WHERE %5 GROUP BY KPK, KFK, KEKV")
             .arg(sql::Connection::tableName(work), columns.join(QStringLiteral(", ")), sums.join(QStringLiteral(", ")),
                  c.source, c.rows),
         params);
    // The source rows without summing, with their real SRK, KPOL, UZL and VZL.
    exec(QStringLiteral("INSERT INTO %1 (%2) SELECT BUDGET, SRK, KVK, KPOL, UZL, VZL, KPK, KFK, :kekvbr, KEKV, SK, %3 "
                        "FROM %4 WHERE %5")
             .arg(sql::Connection::tableName(work), columns.join(QStringLiteral(", ")),
                  amounts.join(QStringLiteral(", ")), c.source, c.rows),
         params);
}

// The condition of one combination of the individual reports (a NULL code matches NULL).
const QString kCombination = QStringLiteral("SK = :sk AND KEKVB = :kekvb AND KPK IS :kpk AND KFK IS :kfk");

// The keys must match the placeholders in kCombination. The two codes stay variants so that a null
// one can be matched by IS; as a number it would become 0 and find nothing.
QVariantMap combination(int sk, int kekvb, const QVariant& kpk, const QVariant& kfk) {
    return {{QStringLiteral("sk"), sk}, {QStringLiteral("kekvb"), kekvb}, {QStringLiteral("kpk"), kpk},
            {QStringLiteral("kfk"), kfk}};
}

// Only the kind ТКВМБ is described by its functional code; the others show the programme code.
QString combinationLine(const QString& report, int kekvb, const QVariant& kpk, const QVariant& kfk) {
    const bool byKfk = settings().VidB == QStringLiteral("ТКВМБ");
    return QStringLiteral("КЕКВ: %1, %2: %3. Формування даних для звіту: %4")
        .arg(QString::number(kekvb), byKfk ? QStringLiteral("КФК") : QStringLiteral("КПК"),
             (byKfk ? kfk : kpk).toString(), report);
}

// The data folder's copy of the economic classification, refreshed when NDI's is newer.
void refreshKlstt() {
    const QString ndi = files::resolve(dm->ndiDir() + u'/' + kKlstt);
    const QString copy = files::resolve(dataPath(kKlstt));
    // An existing copy is overwritten at the path `resolve` gave for it, and the plain path serves
    // only the first copy. A copy as new as the book, or newer, is left alone.
    if (!files::exists(copy) || QFileInfo(ndi).lastModified() > QFileInfo(copy).lastModified())
        files::copyFile(ndi, files::exists(copy) ? copy : dataPath(kKlstt));
}

// The LIKE pattern of a code of the hierarchy as the code's leading digits ("2%" for 2000), or the
// code itself; matched here against the decimal text of a row's KEKV.
bool kekvMatches(qint64 code, const QVariant& kekv) {
    if (kekv.isNull())
        return false;
    const QString text = QString::number(kekv.toLongLong());
    // The widest scale that divides the code decides: 2000 is compared as 2, 2200 as 22, 2210 as
    // 221, and 2111 must match in full. Trying 10 first would compare 2000 as 200 and miss 2110.
    for (qint64 scale : {1000, 100, 10})
        if (code % scale == 0)
            return text.startsWith(QString::number(code / scale));
    return text == QString::number(code);
}

// Each triple becomes one individual report. The codes are returned as variants, so a null one
// still finds its rows later.
QList<QVariantList> combinations(int sk) {
    return select(dm->data(),
                  QStringLiteral("SELECT DISTINCT KEKVB, KPK, KFK FROM %1 WHERE SK = :sk ORDER BY 1, 2, 3").arg(yearTable()),
                  {{QStringLiteral("sk"), sk}});
}

// The individual reports are one spending unit's: with none there is nothing to print, with more
// the user is told how many.
bool oneSpendingUnit(const QString& several) {
    int units = 0;
    guardedBuild("spending unit count", [&] {
        // COUNT(DISTINCT) passes over nulls, so rows without a KPOL count as no unit. In that
        // case, as with an empty table, the action ends without a message.
        const QList<QVariantList> r = select(dm->data(), QStringLiteral("SELECT COUNT(DISTINCT KPOL) FROM ") + yearTable());
        units = r.isEmpty() ? 0 : r[0][0].toInt();
    });
    if (units == 1)
        return true;
    HideMessageWindow();
    if (units > 1)
        ErrorMessage(several.arg(units));
    return false;
}

}  // namespace

// The year table's name with its first four characters replaced, so both names follow the same
// date.
QString creditTableName() {
    QString name = TfrmR_PlanV::yearTableName(today());
    return name.replace(0, 4, QStringLiteral("Pkdb"));
}

QList<int> kekvbList(int sk) {
    QList<int> out;
    guardedBuild("KEKVB list", [&] {
        for (const QVariantList& r :
             select(dm->data(), QStringLiteral("SELECT DISTINCT KEKVB FROM %1 WHERE SK = :sk ORDER BY 1").arg(yearTable()),
                    {{QStringLiteral("sk"), sk}}))
            out << r[0].toInt();
    });
    return out;
}

// Copies the annual rows of one kekvb to a table of their own. fillConsolidated then reads that
// table whole, which is why both of its conditions are 1 = 1.
void acFormPlanVr(int kekvb) {
    ShowMessageWindow(QStringLiteral("КЕКВ: %1. Формування даних про розподіл показників зведених планів "
                                     "використання бюджетних коштів ...")
                          .arg(kekvb));
    guardedBuild("consolidated plan of use", [&] {
        const QString tm = sql::Connection::tableName(kZpvdbTm);
        fromTemplate(dm->dataDir(), kZzpvdb, kZpvdbTm);
        // One list serves both sides of the insert, so the columns pair by name whatever their
        // stored order in the two tables.
        const QString list = TfrmR_PlanV::columns().join(QStringLiteral(", "));
        exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 WHERE SK = 10 AND KEKVB = :kekvb").arg(tm, list, yearTable()),
             {{QStringLiteral("kekvb"), kekvb}});
        fillConsolidated({tm, QStringLiteral("1 = 1"), QStringLiteral("1 = 1"), {}, {}, true, kekvb});
    });
}

void acFormPlanVm(int kekvb) {
    ShowMessageWindow(QStringLiteral("Формування даних про розподіл показників зведених помісячних планів "
                                     "використання бюджетних коштів ..."));
    guardedBuild("consolidated monthly plan of use", [&] {
        // Reads the year table directly. The code list is made from all monthly rows and not just
        // those of this kekvb, so the set of roll-up codes is the same for each kekvb.
        fillConsolidated({yearTable(), QStringLiteral("SK = 11 AND KEKVB = :kekvb"), QStringLiteral("SK = 11"),
                          {{QStringLiteral("kekvb"), kekvb}}, {}, false, kekvb});
    });
}

// Builds the annual plan of one combination in three tables: the totals of its sources in kZpvriT,
// their sum as one row in kZpvriTm, and in kZpvriTmp the lines the form prints, the overall line
// followed by the hierarchy of economic codes.
void formPlanVrI(int kekvb, const QVariant& kpk, const QVariant& kfk) {
    ShowMessageWindow(combinationLine(settings().VidB == QStringLiteral("ТКВМБ")
                                          ? QStringLiteral("план використання бюджетних коштів...")
                                          : QStringLiteral("план використання бюджетних коштів ..."),
                                      kekvb, kpk, kfk));
    guardedBuild("individual plan of use", [&] {
        // Comes first because the main codes and the line names are read from this copy further
        // down.
        refreshKlstt();
        const QStringList partial{QStringLiteral("BUDGETRR"), QStringLiteral("SRKRR"),   QStringLiteral("KVKRR"),
                                  QStringLiteral("KPOLRR"),   QStringLiteral("UZLRR"),   QStringLiteral("VZLRR"),
                                  QStringLiteral("KPKRR"),    QStringLiteral("KFKRR"),   QStringLiteral("KEKVBRR"),
                                  QStringLiteral("KEKVRR"),   QStringLiteral("SKRR"),    QStringLiteral("SUTVGRR"),
                                  QStringLiteral("SUTVSGRR")};
        const QString t = sql::Connection::tableName(kZpvriT);
        fromTemplate(dm->dataDir(), kZzpvri1, kZpvriT);
        // An aggregate without GROUP BY returns a row even when nothing matches, with null codes
        // and sums. Such a row does no harm to the MAX and SUM that follow, which ignore nulls.
        const auto partialTotal = [&](const QString& source, int sk) {
            exec(QStringLiteral("INSERT INTO %1 (%2) SELECT MAX(BUDGET), MAX(SRK), MAX(KVK), MAX(KPOL), MAX(UZL), "
                                "MAX(VZL), MAX(KPK), MAX(KFK), MAX(KEKVB), 0, MAX(SK), SUM(SUTVG), SUM(SUTVSG) "
                                "FROM %3 WHERE %4")
                     .arg(t, partial.join(QStringLiteral(", ")), source, kCombination),
                 combination(sk, kekvb, kpk, kfk));
        };
        partialTotal(yearTable(), 10);
        // The credit-granting plan is read when someone has put it there; nothing here writes it.
        if (files::exists(dataPath(creditTableName())))
            partialTotal(sql::Connection::tableName(creditTableName()), 20);

        const QStringList lineColumns = kIdentity + QStringList{QStringLiteral("SUTVGR"), QStringLiteral("SUTVSGR"),
                                                                QStringLiteral("NKEKVR")};
        fromTemplate(dm->dataDir(), kZzpvri, kZpvriTm);
        // Joins the partial totals into one row. MIN(SKRR) gives 10 when the annual plan has rows,
        // and 20 when only the credit plan has.
        exec(QStringLiteral("INSERT INTO %1 (%2) SELECT MAX(BUDGETRR), MAX(SRKRR), MAX(KVKRR), MAX(KPOLRR), "
                            "MAX(UZLRR), MAX(VZLRR), MAX(KPKRR), MAX(KFKRR), MAX(KEKVBRR), 0, MIN(SKRR), "
                            "SUM(SUTVGRR), SUM(SUTVSGRR), NULL FROM %3")
                 .arg(sql::Connection::tableName(kZpvriTm), lineColumns.join(QStringLiteral(", ")), t));
        // Made before the early return below, so that a combination without data leaves a fresh
        // table and not the lines of the previous one.
        fromTemplate(dm->dataDir(), kZzpvri, kZpvriTmp);

        // With no data in either source the single row has a null KVKR, and this condition turns
        // it into an empty result.
        const QList<QVariantList> overall = select(
            dm->data(), QStringLiteral("SELECT %1 FROM %2 WHERE KVKR IS NOT NULL")
                            .arg(lineColumns.join(QStringLiteral(", ")), sql::Connection::tableName(kZpvriTm)));
        if (overall.isEmpty())
            return;
        const QVariantList& o = overall[0];
        QList<QVariantList> out;
        // The first nine identity values are kept, KEKVR changes from 0 to 17 and SKR is set to
        // 10; o[11] and o[12] are the two sums. It has to be the first line, since the form takes
        // the approved sum from row 0.
        out << (o.mid(0, 9) + QVariantList{17, 10, o[11], o[12], kOverallLine});

        // The rows of the combination by economic code, read once: every level of the hierarchy is
        // a sum over these groups.
        QVector<Group> groups;
        // Only rows with SK 10 are read, so amounts of the credit plan appear in the overall line
        // and not in the lines below it.
        for (const QVariantList& r :
             select(dm->data(), QStringLiteral("SELECT KEKV, MAX(BUDGET), MAX(SRK), MAX(KVK), MAX(KPOL), MAX(UZL), "
                                               "MAX(VZL), MAX(KPK), MAX(KFK), MAX(KEKVB), SUM(SUTVG), SUM(SUTVSG) "
                                               "FROM %1 WHERE %2 GROUP BY KEKV")
                                    .arg(yearTable(), kCombination),
                    combination(10, kekvb, kpk, kfk)))
            groups.append({r.mid(0, 1), r.mid(1, 9), r.mid(10)});

        // The hierarchy: the book's main lines, then the codes' hundreds, tens and the codes.
        fromTemplate(dm->ndiDir(), kZKekv, kKekvTmp);
        const QString kekvTmp = sql::Connection::tableName(kKekvTmp);
        const QString klstt = sql::Connection::tableName(kKlstt);
        // These four are listed whether or not the plan has money under them, provided the book
        // contains them.
        exec(QStringLiteral("INSERT INTO %1 (KEKVR, NAR) SELECT KEKV, NA FROM %2 WHERE KEKV IN (2000, 3000, 4110, 4210)")
                 .arg(kekvTmp, klstt));
        QList<QVariantList> levels;
        // Codes 2111 and 2120 give 2100 at scale 100, 2110 and 2120 at 10, and 2111 and 2120 at 1.
        // `seen` stops repeats within a scale; those between scales, such as 2120, are removed by
        // the DISTINCT below.
        for (qint64 scale : {100, 10, 1}) {
            QList<qint64> seen;
            for (const Group& g : groups) {
                if (g.keys[0].isNull())
                    continue;
                const qint64 code = g.keys[0].toLongLong() / scale * scale;
                if (!seen.contains(code)) {
                    seen << code;
                    levels << QVariantList{code, QVariant()};
                }
            }
        }
        est::appendRows(kKekvTmp, {QStringLiteral("KEKVR"), QStringLiteral("NAR")}, levels);

        // Names are looked up by code, because the levels were added without one. The exclusion
        // drops the 4100 and 4200 that rounding to hundreds makes out of codes such as 4110 and
        // 4210.
        for (const QVariantList& k :
             select(dm->data(), QStringLiteral("SELECT DISTINCT k.KEKVR, (SELECT b.NA FROM %1 b WHERE b.KEKV = k.KEKVR) "
                                               "FROM %2 k WHERE k.KEKVR NOT IN (4100, 4200) ORDER BY 1")
                                    .arg(klstt, kekvTmp))) {
            const qint64 code = k[0].toLongLong();
            Accumulated a(9, 2);
            for (const Group& g : groups)
                if (kekvMatches(code, g.keys[0]))
                    a.add(g);
            const QVariantList sums = a.sumValues();
            // A line with money takes its identity values from the groups it sums. Without money
            // there may be no group at all, so the line borrows the overall line's first eight
            // values and prints zeros; this is how 3000 appears in a plan that has nothing under
            // it.
            if (a.sums[0].kop + a.sums[1].kop != 0)
                out << (a.largest + QVariantList{code, 10} + sums + QVariantList{k[1]});
            else
                out << (o.mid(0, 8) + QVariantList{kekvb, code, o[10], 0, 0, k[1]});
        }
        est::appendRows(kZpvriTmp, lineColumns, out);
    });
}

// Builds the monthly plan as a fixed list of codes without subtotals: each code gets its own row
// of the plan or a line of zeros.
void formPlanVmI(int kekvb, const QVariant& kpk, const QVariant& kfk) {
    ShowMessageWindow(combinationLine(QStringLiteral("помісячний план використання бюджетних коштів ..."), kekvb, kpk, kfk));
    guardedBuild("individual monthly plan of use", [&] {
        const QStringList amounts = stems(false);
        // The columns are selected in the order of kIdentity and the stems, which lets a found row
        // be appended below unchanged.
        const QList<QVariantList> rows = select(
            dm->data(), QStringLiteral("SELECT BUDGET, SRK, KVK, KPOL, UZL, VZL, KPK, KFK, KEKVB, KEKV, SK, %1 FROM %2 "
                                       "WHERE %3")
                            .arg(amounts.join(QStringLiteral(", ")), yearTable(), kCombination),
            combination(11, kekvb, kpk, kfk));
        // At least one row is needed, because rows[0] supplies the identity values of the zero
        // lines.
        if (rows.isEmpty())
            return;
        fromTemplate(dm->dataDir(), kZzpvdbm, kZpvmiTmp);
        QList<QVariantList> out;
        // The fixed list of monthly codes, in the order the book lists them.
        for (const QVariantList& k : select(dm->ndi(), QStringLiteral("SELECT KEKV FROM %1 WHERE KEKV IN (2110, 2120, "
                                                                      "2220, 2230, 2270, 2281, 2282, 2700, 5000) "
                                                                      "ORDER BY rowid")
                                                           .arg(sql::Connection::tableName(kKlstt)))) {
            const qint64 code = k[0].toLongLong();
            const QVariantList* found = nullptr;
            // The first row with the code is taken and later ones are not added to it, so the
            // result is complete only if a combination has one row per code.
            for (const QVariantList& r : rows)
                if (!r[9].isNull() && r[9].toLongLong() == code) {
                    found = &r;
                    break;
                }
            if (found) {
                out << *found;
            } else {
                // Nine identity values of the first row, then the code and that row's SK, then
                // thirteen zeros for the year and the months.
                QVariantList zero = rows[0].mid(0, 9) + QVariantList{code, rows[0][10]};
                for (int i = 0; i < amounts.size(); ++i)
                    zero << 0;
                out << zero;
            }
        }
        est::appendRows(kZpvmiTmp, kIdentity + suffixed(amounts, QStringLiteral("R")), out);
    });
}

// The preview of one combination must finish before the next is built, since formPlanVrI starts
// the shared table afresh.
void acFormPlanVrI() {
    QList<QVariantList> list;
    guardedBuild("combinations", [&] { list = combinations(10); });
    for (const QVariantList& c : list) {
        // The builder gets the codes as variants, so a null matches null rows. The preview gets
        // them as numbers, which it needs only for its message.
        formPlanVrI(c[0].toInt(), c[1], c[2]);
        settings().FormMode = 1;
        PreviewR_iPlanVrPr(c[0].toInt(), c[1].toLongLong(), c[2].toLongLong(), settings().FormMode);
    }
}

// The same cycle for the monthly rows; here too each build replaces the table that the last
// preview showed.
void acFormPlanVmI() {
    QList<QVariantList> list;
    guardedBuild("combinations", [&] { list = combinations(11); });
    for (const QVariantList& c : list) {
        formPlanVmI(c[0].toInt(), c[1], c[2]);
        PreviewR_iPlanVmPr(c[0].toInt(), c[1].toLongLong(), c[2].toLongLong());
    }
}

// Previews one consolidated report per kekvb, in ascending order. A failed build ends the whole
// run, while a form that fails to open shows its message and the loop goes on.
void acPrintPlanVrExecute() {
    closingOnFailure([] {
        for (int kekvb : kekvbList(10)) {
            acFormPlanVr(kekvb);
            PreviewR_PlanVrPr(kekvb);
        }
    });
}

// The monthly counterpart, over the codes found in rows with SK 11.
void acPrintPlanVmExecute() {
    closingOnFailure([] {
        for (int kekvb : kekvbList(11)) {
            acFormPlanVm(kekvb);
            PreviewR_planVmPr(kekvb);
        }
    });
}

// Two conditions come before the work: the setting must be exactly "інд.", which is tested without
// touching the database, and the year table must hold a single spending unit.
void acPrintPlanVRIExecute() {
    if (settings().Vrosp != QStringLiteral("інд.")) {
        ia::ui().message(kNotIndividual);
        return;
    }
    closingOnFailure([] {
        if (oneSpendingUnit(QStringLiteral("Плану використання містять дані по %1 розпорядниках коштів. "
                                           "Звіт формуватися не буде!")))
            acFormPlanVrI();
    });
}

void acPrintPlanVMIExecute() {
    if (settings().Vrosp != QStringLiteral("інд.")) {
        ia::ui().message(kNotIndividual);
        return;
    }
    // The unit count is inside the guard as well, so a failed query also closes the message window
    // before the error goes on.
    closingOnFailure([] {
        if (oneSpendingUnit(QStringLiteral("План використання містить дані по %1 розпорядниках коштів. "
                                           "Звіт формуватися не буде!")))
            acFormPlanVmI();
    });
}

}  // namespace plans
