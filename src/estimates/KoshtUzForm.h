#pragma once
// The print forms of the refined estimate (the base estimate with its changes applied), read
// straight from the refined table of a kind (UZvdb_gg.dbf, UZkdb_gg.dbf, UZpdb_gg.dbf) for the
// lines of one row kind. Unlike the register's forms they carry no approval block and no
// signatures, date their titles with today's full date and close every group with its totals:
//
//  - consolidated: lines grouped by treasury body, then by spending unit;
//  - individual (one spending unit): grouped by spending unit, then by programme code.
//
// The running totals live in the form and start from 0 with every layout, so a print that stopped
// part way carries nothing into the next one.

#include "estimates/KoshtFormParts.h"
#include "platform/report/Report.h"

#include <QString>
#include <QVector>

namespace sql {
class Connection;
}

namespace est {

// The refined table of a kind of schedule for today's year: "UZvdb_26.dbf", "UZkdb_26.dbf",
// "UZpdb_26.dbf". Throws std::invalid_argument for a kind outside 1..3.
QString koshtUzTable(int kind);

class KoshtUzForm : public forms::WorkTableForm {
public:
    enum Scope { Consolidated, Individual };

    KoshtUzForm(Scope scope, Variant variant);

    // The row kind the form prints: by the kind of schedule (1..3) and, for the plan, the fund
    // (1 general, 2 special).
    static int rowKind(Variant variant, int kind, int fund);

    // Reads the lines of row kind `sk` of the refined table `table` (with the spending units' names
    // from Fpo.dbf and the treasury bodies' from the copy of Uzl.Dbf beside it) and makes the
    // report's bands. The table's columns are read under the work tables' names (SUTVG as SUTVGR,
    // …), so the forms share the register's column tables.
    void open(sql::Connection& db, const QString& table, int sk);
    // One print: the running totals from 0, the document laid out.
    report::Document layout();

    Scope scope() const { return m_scope; }
    // The detail band (a test stops a print part way through it).
    report::Band& detailBand() { return *m_detail; }

private:
    bool tkvmb() const;
    // The programme code of a line: KFK under "ТКВМБ", otherwise KPK.
    qint64 programme() const;
    QString cellText(const forms::Column& column) const;
    QString totalCell(int amount, Currency value) const;
    QString dateText() const;
    QStringList titleLines() const;
    void build();
    void buildTitle();
    void buildGroups();
    void buildDetail();

    Scope m_scope;
    report::Band* m_detail = nullptr;
    // The running totals of the amount columns: of the outer group and of the inner one.
    QVector<Currency> m_outer, m_inner;
};

}  // namespace est
