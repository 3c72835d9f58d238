/*
 * Adds the changes of a year to its base table and stores the sum per key as a new dbf file,
 * working through SQL statements over one folder. Base and change rows first go into a common work
 * table; a grouped statement then fills a second file, and a rename puts that file in place of the
 * refined table. The column lists come from the schema's layouts, so values and columns are paired
 * by position and the stored order of the templates matters. The table names depend on kind and
 * day alone, so a later reader must pass the same pair to find what a build has written.
 */
#include "estimates/KoshtUzBuild.h"

#include "app/Maintenance.h"
#include "platform/dbf/DbfFile.h"
#include "platform/dbf/Template.h"
#include "platform/files/FileOps.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "schema/Schema.h"
#include "schema/Templates.h"

#include <stdexcept>

namespace est::uz {

namespace {

// Indexed by kind - 1: kind 1 gives v, kind 2 gives k, kind 3 gives p.
const char* const kLetters = "vkp";

QString named(const char* head, int kind, const char* tail, const QDate& day) {
    // Keeps the index into kLetters in range; buildRefined tests for the empty name before it
    // touches a file.
    if (kind < 1 || kind > 3)
        return {};
    return QString::fromLatin1(head) + QLatin1Char(kLetters[kind - 1]) + QString::fromLatin1(tail) + yearDigits(day) +
           QStringLiteral(".dbf");
}

QStringList fieldsOf(const QString& layout) {
    QStringList out;
    for (const dbf::Field& f : schema::findTable(layout)->fields)
        out << f.name;
    return out;
}

// The key columns and the level, as the base and the change tables name them.
const QStringList& codeColumns() {
    // The number of names counts as well as their spelling: refinedAmounts skips this many columns
    // at the front of the refined layout.
    static const QStringList c{QStringLiteral("BUDGET"), QStringLiteral("SRK"), QStringLiteral("KVK"),
                               QStringLiteral("KPOL"),   QStringLiteral("UZL"), QStringLiteral("VZL"),
                               QStringLiteral("KPK"),    QStringLiteral("KFK"), QStringLiteral("KEKV"),
                               QStringLiteral("SK")};
    return c;
}

void exec(sql::Connection& data, const QString& text, const QVariantMap& params = {}) {
    sql::Query q(data, text);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
}

// Rows of a base or change table with KVK <> 0 into the work table, `dated` giving DAGLR.
void gather(sql::Connection& data, const QString& from, const QString& dated, const QVariantMap& params = {}) {
    // Ten codes, then the amounts, then the date: the work layout's fields must stand in this same
    // order, since the INSERT pairs them by position and their names differ (VZL goes into VZLR).
    const QString columns = (codeColumns() + refinedAmounts()).join(QStringLiteral(", "));
    exec(data,
         QStringLiteral("INSERT INTO %1 (%2)\nSELECT %3, %4\nFROM %5\nWHERE KVK <> 0")
             .arg(sql::Connection::tableName(kWorkTable), fieldsOf(kWorkTemplate).join(QStringLiteral(", ")),
                  columns, dated, sql::Connection::tableName(from)),
         params);
}

}  // namespace

QString baseTable(int kind, const QDate& day) { return named("Z", kind, "db_", day); }
QString changeTable(Certificates by, int kind, const QDate& day) {
    return named(by == Certificates::Ministry ? "Zmin" : "Zmgl", kind, "_", day);
}
QString refinedTable(int kind, const QDate& day) { return named("UZ", kind, "db_", day); }
QString refinedWorkTable(int kind, const QDate& day) { return named("UZ", kind, "dbW_", day); }

const QStringList& refinedColumns() {
    static const QStringList c = fieldsOf(kRefinedTemplate);
    return c;
}

const QStringList& refinedAmounts() {
    static const QStringList a = [] {
        QStringList out = refinedColumns();
        // With 36 columns, 10 of them codes, this takes 36 - 10 - 1 = 25 from position 10.
        out = out.mid(codeColumns().size(), out.size() - codeColumns().size() - 1);  // without DAGL
        return out;
    }();
    return a;
}

BuildResult buildRefined(sql::Connection& data, int kind, const QDate& day) {
    const QString folder = data.folder() + u'/';
    const QString base = baseTable(kind, day);
    if (base.isEmpty())
        throw std::runtime_error("no refined estimate for this kind of schedule");
    if (!files::exists(folder + base))
        throw std::runtime_error(("the year table " + base + " is missing").toStdString());

    // 1. Base rows dated 1 January, then the change rows of both registers where they exist.
    schema::copyTemplateFor(folder + kWorkTemplate, folder + kWorkTable);
    // The date is SQL text here: a placeholder for the base rows, the DAT column for the change
    // rows, which therefore need no parameters.
    gather(data, base, QStringLiteral(":rd"), {{QStringLiteral("rd"), QDate(day.year(), 1, 1)}});
    // Unlike the base table, a change table may be absent; with neither present the result is the
    // base rows summed per key.
    for (Certificates by : {Certificates::Ministry, Certificates::MainUnit}) {
        const QString changes = changeTable(by, kind, day);
        if (files::exists(folder + changes))
            gather(data, changes, QStringLiteral("DAT"));
    }

    // 2. The sum per key under the work name, renamed over the refined table once it is whole.
    const QString work = refinedWorkTable(kind, day);
    const QString target = folder + refinedTable(kind, day);
    // The target is not touched before the rename, so a failure while filling costs just the work
    // copy.
    try {
        schema::copyTemplateFor(folder + kRefinedTemplate, folder + work);
        // Must follow the order of refinedColumns. SRKR is not part of the grouping: rows of one
        // key with levels 2 and 3 become one row with level 3.
        QStringList select{QStringLiteral("BUDGET"), QStringLiteral("MAX(SRKR)"), QStringLiteral("KVK"),
                           QStringLiteral("KPOL"),   QStringLiteral("UZL"),       QStringLiteral("VZLR"),
                           QStringLiteral("KPK"),    QStringLiteral("KFK"),       QStringLiteral("KEKV"),
                           QStringLiteral("SK")};
        for (const QString& a : refinedAmounts())
            select << QStringLiteral("SUM(%1R)").arg(a);
        select << QStringLiteral("MAX(DAGLR)");
        // Amounts add up with their signs: a base row of 1000 and a change of -200 under the same
        // key give 800, dated by the later of the two.
        exec(data, QStringLiteral("INSERT INTO %1 (%2)\nSELECT %3\nFROM %4\n"
                                  "GROUP BY BUDGET, KVK, KPOL, UZL, VZLR, KPK, KFK, KEKV, SK")
                       .arg(sql::Connection::tableName(work), refinedColumns().join(QStringLiteral(", ")),
                            select.join(QStringLiteral(", ")), sql::Connection::tableName(kWorkTable)));
        files::replaceFile(files::resolve(folder + work), files::resolve(target));
    } catch (...) {
        files::deleteFile(folder + work);
        throw;
    }

    // 3. The rows with a negative amount, kept apart for the user to look at.
    schema::copyTemplateFor(folder + kRefinedTemplate, folder + kNegativeTable);
    QStringList below;
    // Joined with OR, so a row with several negative amounts is still copied once.
    for (const QString& a : refinedAmounts())
        below << a + QStringLiteral(" < 0");
    const QString columns = refinedColumns().join(QStringLiteral(", "));
    exec(data, QStringLiteral("INSERT INTO %1 (%2)\nSELECT %2\nFROM %3\nWHERE %4")
                   .arg(sql::Connection::tableName(kNegativeTable), columns,
                        sql::Connection::tableName(refinedTable(kind, day)), below.join(QStringLiteral(" OR "))));
    // One row is enough to answer whether there are negatives.
    sql::Query any(data, QStringLiteral("SELECT KVK FROM %1 LIMIT 1").arg(sql::Connection::tableName(kNegativeTable)));
    any.exec();

    BuildResult result;
    result.refinedPath = files::resolve(target);
    result.negatives = any.rowCount() > 0;
    return result;
}

int refinedSpendingUnits(sql::Connection& data, int kind, const QDate& day) {
    sql::Query q(data, QStringLiteral("SELECT DISTINCT KPOL FROM %1").arg(sql::Connection::tableName(refinedTable(kind, day))));
    q.exec();
    return q.rowCount();
}

}  // namespace est::uz
