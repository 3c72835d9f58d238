#pragma once
// The roll-up match shared by the reports that subtotal over the upper levels of the programme
// (or functional) classification: the estimate prints, the change reports and the plan-of-use
// reports.
//
// A row matches the roll-up code c with pattern length n (2 to 7: how many leading digits of the
// seven-digit code the level keeps) and the functional roll-up code f when
//
//     INT(KPK / 10^(7-n)) = INT(c / 10^(7-n))   and   INT(KFK / 10000) * 10000 = f.
//
// The code c = 0 matches every row (the KFK test still applies unless it is switched off). The
// comparison is on numbers, never on the codes' decimal text: a code stored without its leading
// zero (department 02 as 210150) matches only its own department's roll-up code (200000 with n 2
// covers 200000-299999, not 2000000-2999999 as a text prefix "2" would).
//
// Usage in SQL: put condition() into the WHERE clause and bind() the three values on the query:
//
//     sql::Query q(conn, "SELECT SUM(SUTVG) FROM t WHERE " + est::RollUp::condition());
//     est::RollUp{2200000, 3, 0}.bind(q);
//
// Several roll-ups in one statement take distinct prefixes (condition("a"), condition("b")).
//
// A report that needs many roll-ups over one source need not scan it once per code: every row
// lies in exactly one (KPK, KFK) group, so a roll-up is the sum of the groups that matches()
// accepts (the estimate prints do it that way).

#include <QString>
#include <QVariant>

namespace sql {
class Query;
}

namespace est {

struct RollUp {
    qint64 code = 0;    // c, the roll-up programme code (0: every programme)
    int length = 7;     // n, the number of leading digits of the 7-digit code compared
    qint64 kfkr = 0;    // f, the functional code rounded down to a multiple of 10000
    bool testKfk = true;  // false: the functional code is not compared (a grand total)

    // The divisor 10^(7-n) (1 for n >= 7, 10^7 for n <= 0).
    qint64 scale() const;
    // Whether a row with these codes matches (the same test as the SQL condition).
    bool matches(qint64 kpk, qint64 kfk) const;
    // The same for stored values, as SQL decides it: a NULL code matches only where its test does
    // not apply (KPK under code 0, KFK without the functional test).
    bool matches(const QVariant& kpk, const QVariant& kfk) const;

    // The SQL condition over the columns `kpk` and `kfk` with the parameters :<prefix>Scale,
    // :<prefix>Top, :<prefix>All, :<prefix>Kfk and :<prefix>NoKfk.
    static QString condition(const QString& prefix = QStringLiteral("ru"), const QString& kpk = QStringLiteral("KPK"),
                             const QString& kfk = QStringLiteral("KFK"));
    // Binds the values of this roll-up to the parameters of condition(prefix).
    void bind(sql::Query& query, const QString& prefix = QStringLiteral("ru")) const;
};

}  // namespace est
