#include "estimates/KoshtReportData.h"

#include "estimates/GroupSums.h"

#include "data/Progress.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "estimates/RollUp.h"
#include "estimates/clR_Kosht.h"
#include "platform/dbf/Template.h"
#include "platform/files/FileOps.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "schema/Schema.h"
#include "schema/Templates.h"

#include <QStringList>
#include <QVector>

namespace est {

int annualRowKind(int kind) {
    switch (kind) {
    case 1: return 10;
    case 2: return 20;
    case 3: return 21;
    default: return 0;
    }
}

int planRowKind(int kind, const QString& fund) {
    const bool general = fund == QLatin1String("ZF");
    switch (kind) {
    case 1: return general ? 11 : 12;
    case 2: return general ? 22 : 23;
    case 3: return general ? 24 : 25;
    default: return 0;
    }
}

namespace {

// How the programme codes are rolled up: the classification of the budget.
enum class Scheme {
    State,        // "ДБ": departments (3 digits) and their subdivisions (4 digits)
    Programme,    // "ПКВМБ": the local programme classification (2 and 3 digits)
    Functional,   // "ТКВМБ": sections of the functional classification, a grand total on top
    Local,        // "МБ" of the individual reports: sections of the functional classification
};

// One level of KpkTmp: the expressions of its roll-up codes over the source columns, and how many
// digits of the seven-digit programme code its subtotals compare.
struct Level {
    QString kpk;
    QString kfk;
    int length = 0;
};

struct Build {
    QString source;      // SQL name of the source table
    int sk = 0;          // the row kind read; 0: every row
    Scheme scheme = Scheme::State;
    bool consolidated = true;
    bool annual = true;
    qint64 passOver = 0;  // a lower-level code that is a multiple of this (with KFKR 0) is passed over; 0: none
};

const QStringList& annualStems() {
    static const QStringList stems{QStringLiteral("SUTVG"), QStringLiteral("SUTVSG"), QStringLiteral("SUTVS"),
                                   QStringLiteral("S101"),  QStringLiteral("S102"),   QStringLiteral("S103"),
                                   QStringLiteral("S104"),  QStringLiteral("SUTVD"),  QStringLiteral("S201"),
                                   QStringLiteral("S202"),  QStringLiteral("S203"),   QStringLiteral("SUTVI")};
    return stems;
}

const QStringList& planStems() {
    static const QStringList stems = [] {
        QStringList s{QStringLiteral("SUTVR")};
        for (int m = 1; m <= 12; ++m)
            s << QStringLiteral("SUTV%1").arg(m);
        return s;
    }();
    return stems;
}

// The report columns filled from the amount columns of the source: the source name with "R".
QStringList amountTargets(bool annual) {
    QStringList out;
    for (const QString& s : annual ? annualStems() : planStems())
        out << s + QLatin1Char('R');
    return out;
}

const QStringList kIdentityTargets{QStringLiteral("BUDGETR"), QStringLiteral("SRKR"), QStringLiteral("KVKR"),
                                   QStringLiteral("KPOLR"),   QStringLiteral("UZLR"), QStringLiteral("VZLR"),
                                   QStringLiteral("KPKR"),    QStringLiteral("KFKR"), QStringLiteral("KEKVR"),
                                   QStringLiteral("SKR")};

QString dataPath(const QString& name) { return dm->dataDir() + u'/' + name; }

void run(sql::Query& q) { q.exec(); }

void exec(const QString& text, const QVariantMap& params = {}) {
    sql::Query q(dm->data(), text);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bind(it.key(), it.value());
    run(q);
}

QString skCondition(const Build& b) { return b.sk ? QStringLiteral("SK = :sk") : QStringLiteral("1 = 1"); }

void bindSk(sql::Query& q, const Build& b) {
    if (b.sk)
        q.bind(QStringLiteral("sk"), b.sk);
}

// The INSERT column list and the SELECT list of a subtotal row; `kpk`, `kfk`, `kekv` are the
// expressions of its codes.
QString subtotalStatement(const Build& b, const QString& work, const QString& kpk, const QString& kfk,
                          const QString& kekv) {
    QStringList select;
    select << QStringLiteral("MAX(BUDGET)");
    if (b.consolidated)
        select << QStringLiteral("1") << QStringLiteral("MAX(KVK)") << QStringLiteral("0") << QStringLiteral("-2")
               << QStringLiteral("NULL");
    else
        select << QStringLiteral("MAX(SRK)") << QStringLiteral("MAX(KVK)") << QStringLiteral("MAX(KPOL)")
               << QStringLiteral("MAX(UZL)") << QStringLiteral("MAX(VZL)");
    select << kpk << kfk << kekv << QStringLiteral("MAX(SK)");
    for (const QString& s : b.annual ? annualStems() : planStems())
        select << QStringLiteral("SUM(%1)").arg(s);
    return QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
        .arg(sql::Connection::tableName(work), (kIdentityTargets + amountTargets(b.annual)).join(QStringLiteral(", ")),
             select.join(QStringLiteral(", ")), b.source);
}

// One (KPK, KFK) group of the source: its codes, the largest identity values and the sums.
struct Group {
    QVariant kpk, kfk;
    QVariantList largest;  // BUDGET, SRK, KVK, KPOL, UZL, VZL, SK
    QVariantList sums;
};

// A subtotal over groups, accumulated.
struct Subtotal : est::GroupTotals {
    explicit Subtotal(int amounts) : GroupTotals(7, amounts) {}
    void add(const Group& g) { GroupTotals::add(g.largest, g.sums); }
    // The report row with these codes: identities by the builder's convention.
    QVariantList row(bool consolidated, const QVariant& kpkr, const QVariant& kfkr, const QVariant& kekvr) const {
        QVariantList r{largest[0]};
        if (consolidated)
            r << 1 << largest[2] << 0 << -2 << QVariant();
        else
            r << largest[1] << largest[2] << largest[3] << largest[4] << largest[5];
        r << kpkr << kfkr << kekvr << largest[6];
        return r + sumValues();
    }
};

// Appends rows to a work table, many in one statement (each statement opens the table file anew).
class RowWriter {
public:
    RowWriter(const QString& work, const QStringList& columns) : m_work(work), m_columns(columns) {}
    ~RowWriter() = default;
    void add(QVariantList row) {
        m_rows.append(std::move(row));
        if (m_rows.size() >= kRowsPerStatement)
            flush();
    }
    void flush() {
        if (m_rows.isEmpty())
            return;
        QStringList tuples;
        tuples.reserve(m_rows.size());
        int p = 0;
        for (const QVariantList& r : m_rows) {
            QStringList marks;
            for (int i = 0; i < r.size(); ++i)
                marks << QStringLiteral(":v%1").arg(p++);
            tuples << QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        sql::Query q(dm->data(), QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                     .arg(sql::Connection::tableName(m_work), m_columns.join(QStringLiteral(", ")),
                                          tuples.join(QStringLiteral(", "))));
        p = 0;
        for (const QVariantList& r : m_rows)
            for (const QVariant& v : r)
                q.bind(QStringLiteral("v%1").arg(p++), v);
        run(q);
        m_rows.clear();
    }

private:
    // Parameters are looked up by name, at a cost that grows with their number: a few hundred a
    // statement keep the lookups cheap and the statements few.
    static constexpr int kRowsPerStatement = 20;
    QString m_work;
    QStringList m_columns;
    QVector<QVariantList> m_rows;
};

void fill(const Build& b) {
    const QString work = b.annual ? kZdbrTmp : kZdbmTmp;
    const QString kpkTmp = sql::Connection::tableName(kKpkTmp);
    const QStringList& stems = b.annual ? annualStems() : planStems();
    const QStringList columns = kIdentityTargets + amountTargets(b.annual);

    // 1, 2: the roll-up codes, the upper level first, then the lower, each ascending.
    schema::copyTemplateFor(dm->ndiDir() + u'/' + kZKpkTemplate, dataPath(kKpkTmp));
    Level upper, lower;
    switch (b.scheme) {
    case Scheme::State:
        upper = {QStringLiteral("INT(KPK / 10000) * 10000"), QStringLiteral("KFK"), 3};
        lower = {QStringLiteral("INT(KPK / 1000) * 1000"), QStringLiteral("KFK"), 4};
        break;
    case Scheme::Programme:
        upper = {QStringLiteral("INT(KPK / 100000) * 100000"), QStringLiteral("KFK"), 2};
        lower = {QStringLiteral("INT(KPK / 10000) * 10000"), QStringLiteral("KFK"), 3};
        break;
    case Scheme::Functional:
    case Scheme::Local:
        lower = {QStringLiteral("KPK"), QStringLiteral("INT(KFK / 10000) * 10000"), 4};
        break;
    }
    for (const Level* level : {&upper, &lower}) {
        if (level->length == 0)
            continue;
        sql::Query q(dm->data(), QStringLiteral("INSERT INTO %1 (KPKR, KFKR) SELECT DISTINCT %2 AS KPKR, %3 AS KFKR "
                                                "FROM %4 WHERE %5 ORDER BY 1, 2")
                                     .arg(kpkTmp, level->kpk, level->kfk, b.source, skCondition(b)));
        bindSk(q, b);
        run(q);
    }

    // 3: the work table from its template.
    schema::copyTemplateFor(dataPath(b.annual ? kZzdbrTemplate : kZzdbmTemplate), dataPath(work));

    // 4: the codes in the order they were written.
    QVector<QPair<qint64, qint64>> codes;
    {
        sql::Query q(dm->data(), QStringLiteral("SELECT KPKR, KFKR FROM %1 ORDER BY rowid").arg(kpkTmp));
        run(q);
        codes.reserve(q.rowCount());
        for (int r = 0; r < q.rowCount(); ++r)
            codes.append({q.value(r, 0).toLongLong(), q.value(r, 1).toLongLong()});
    }
    if (codes.isEmpty())
        return;

    // The programme groups, read once: every roll-up subtotal is a sum over whole groups (each row
    // lies in exactly one), so the roll-ups and the programme subtotals come from one scan of the
    // source instead of one scan per roll-up code.
    QVector<Group> groups;
    {
        QStringList select{QStringLiteral("KPK"),      QStringLiteral("KFK"),      QStringLiteral("MAX(BUDGET)"),
                           QStringLiteral("MAX(SRK)"), QStringLiteral("MAX(KVK)"), QStringLiteral("MAX(KPOL)"),
                           QStringLiteral("MAX(UZL)"), QStringLiteral("MAX(VZL)"), QStringLiteral("MAX(SK)")};
        for (const QString& s : stems)
            select << QStringLiteral("SUM(%1)").arg(s);
        sql::Query q(dm->data(), QStringLiteral("SELECT %1 FROM %2 WHERE %3 GROUP BY KPK, KFK ORDER BY KPK, KFK")
                                     .arg(select.join(QStringLiteral(", ")), b.source, skCondition(b)));
        bindSk(q, b);
        run(q);
        groups.reserve(q.rowCount());
        for (const QVariantList& r : q.rows())
            groups.append({r[0], r[1], r.mid(2, 7), r.mid(9)});
    }

    RowWriter out(work, columns);
    const auto rollUp = [&](const RollUp& r) {
        Subtotal t(stems.size());
        for (const Group& g : groups)
            if (r.matches(g.kpk, g.kfk))
                t.add(g);
        out.add(t.row(b.consolidated, r.code, r.kfkr, 0));
    };

    // 5: the top row.
    int next = 0;
    if (b.scheme == Scheme::State || b.scheme == Scheme::Programme) {
        rollUp({codes[0].first, upper.length, codes[0].second});
        next = 1;
    } else if (b.scheme == Scheme::Functional) {
        RollUp total;
        total.testKfk = false;  // the sums of every source row
        rollUp(total);
    }
    // 6: the lower level (and any further upper-level code).
    for (int i = next; i < codes.size(); ++i) {
        const auto& [kpkr, kfkr] = codes[i];
        if (b.passOver && kpkr % b.passOver == 0 && kfkr == 0)
            continue;
        rollUp({kpkr, lower.length, kfkr});
    }
    // 7: the programme subtotals.
    for (const Group& g : groups) {
        Subtotal t(stems.size());
        t.add(g);
        out.add(t.row(b.consolidated, g.kpk, g.kfk, 0));
    }
    out.flush();

    // 8: by programme and economic code.
    if (b.consolidated) {
        sql::Query q(dm->data(), subtotalStatement(b, work, QStringLiteral("KPK"), QStringLiteral("KFK"),
                                                   QStringLiteral("KEKV")) +
                                     QStringLiteral(" WHERE %1 GROUP BY KPK, KFK, KEKV").arg(skCondition(b)));
        bindSk(q, b);
        run(q);
    }

    // 9: the detail rows.
    const QStringList sourceColumns = QStringList{QStringLiteral("BUDGET"), QStringLiteral("SRK"), QStringLiteral("KVK"),
                                                  QStringLiteral("KPOL"),   QStringLiteral("UZL"), QStringLiteral("VZL"),
                                                  QStringLiteral("KPK"),    QStringLiteral("KFK"), QStringLiteral("KEKV"),
                                                  QStringLiteral("SK")} +
                                      stems;
    sql::Query q(dm->data(), QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 WHERE %5")
                                 .arg(sql::Connection::tableName(work), columns.join(QStringLiteral(", ")),
                                      sourceColumns.join(QStringLiteral(", ")), b.source, skCondition(b)));
    bindSk(q, b);
    run(q);
}

Scheme consolidatedScheme() {
    const QString& vidB = settings().VidB;
    if (vidB == QStringLiteral("ДБ"))
        return Scheme::State;
    if (vidB == QStringLiteral("ПКВМБ"))
        return Scheme::Programme;
    if (vidB == QStringLiteral("ТКВМБ"))
        return Scheme::Functional;
    throw ReportDataError("unknown budget classification kind '" + vidB.toStdString() + "'");
}

Scheme individualScheme() {
    return settings().BudgKind == QStringLiteral("ДБ") ? Scheme::State : Scheme::Local;
}

QString yearTable(int kind) {
    const QString name = TfrmR_Kosht::yearTableName(kind, today());
    if (name.isEmpty())
        throw ReportDataError("no year table for kind " + std::to_string(kind));
    return name;
}

// Runs a builder's body; every failure becomes the builder's own.
template <typename F>
void guardedBuild(const char* builder, F&& body) {
    try {
        body();
    } catch (const ReportDataError&) {
        throw;
    } catch (const std::exception& e) {
        throw ReportDataError(std::string(builder) + ": " + e.what());
    }
}

}  // namespace

void appendRows(const QString& table, const QStringList& columns, const QList<QVariantList>& rows) {
    RowWriter out(table, columns);
    for (const QVariantList& r : rows)
        out.add(r);
    out.flush();
}

int spendingUnitCount(int kind) {
    int count = 0;
    guardedBuild("spending unit count", [&] {
        sql::Query q(dm->data(), QStringLiteral("SELECT COUNT(DISTINCT KPOL) FROM %1")
                                     .arg(sql::Connection::tableName(yearTable(kind))));
        q.exec();
        count = q.rowCount() ? q.value(0, 0).toInt() : 0;
    });
    return count;
}

void acFormKoshtV2(int kind) {
    guardedBuild("consolidated estimate", [&] {
        const Scheme scheme = consolidatedScheme();
        // The source: Zvdb_gg's appropriations with Zkdb_gg's granted credits (kinds 1, 2) or
        // Zpdb_gg's repaid credits (kind 3), as a table of the year-table layout.
        const QString tm = sql::Connection::tableName(kZdbrTm);
        schema::copyTemplateFor(dataPath(kZzdbTemplate), dataPath(kZdbrTm));
        QStringList columns;
        for (const dbf::Field& f : schema::findTable(kZzdbTemplate)->fields)
            columns << f.name;
        const QString list = columns.join(QStringLiteral(", "));
        const auto append = [&](int k, int sk, bool required) {
            const QString name = TfrmR_Kosht::yearTableName(k, today());
            if (!required && !files::exists(dataPath(name)))
                return;
            exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 WHERE SK = :sk")
                     .arg(tm, list, sql::Connection::tableName(name)),
                 {{QStringLiteral("sk"), sk}});
        };
        if (kind == 1 || kind == 2) {
            append(1, 10, true);
            append(2, 20, false);
        } else if (kind == 3) {
            append(3, 21, false);
        } else {
            throw ReportDataError("no year table for kind " + std::to_string(kind));
        }
        fill({tm, 0, scheme, true, true, scheme == Scheme::Programme ? 100000 : 10000});
    });
}

void acFormKoshtI(int kind) {
    guardedBuild("individual estimate", [&] {
        fill({sql::Connection::tableName(yearTable(kind)), annualRowKind(kind), individualScheme(), false, true, 10000});
    });
}

void acFormPlan(int kind, const QString& fund) {
    ShowMessageWindow(QStringLiteral("Формування даних для звіту про розподіл показників звед. поміс. плану ..."));
    guardedBuild("consolidated plan", [&] {
        fill({sql::Connection::tableName(yearTable(kind)), planRowKind(kind, fund), consolidatedScheme(), true, false, 0});
    });
}

void acFormPlanI(int kind, const QString& fund) {
    ShowMessageWindow(QStringLiteral("Формування даних для звіту про розподіл показників поміс. плану ..."));
    guardedBuild("individual plan", [&] {
        fill({sql::Connection::tableName(yearTable(kind)), planRowKind(kind, fund), individualScheme(), false, false, 0});
    });
}

}  // namespace est
