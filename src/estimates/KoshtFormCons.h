#pragma once
// The consolidated print forms: the distribution of the consolidated estimate (general and special
// fund), its special-fund breakdown by receipt subgroups and the distribution of the consolidated
// monthly plan. The budget-wide roll-up and subtotal lines come first (the builder marks them with
// treasury body -2 and spending unit 0), then the lines grouped by treasury body and spending
// unit, each group closed by its totals.

#include "estimates/KoshtFormParts.h"
#include "platform/memdata/MemTable.h"
#include "platform/report/Report.h"

#include <QString>
#include <QVector>

namespace sql {
class Connection;
}

class TfrmR_koshtCons : public est::forms::WorkTableForm {
public:
    explicit TfrmR_koshtCons(Variant variant);

    // The form's own order of the work table.
    QString orderBy() const;
    // The message-window line of the opener; empty for the special-fund breakdown.
    QString messageLine() const;

    // Reads the work table (the form's rows, in its order) on the data folder's connection.
    void open(sql::Connection& db, const QString& table);
    // Makes the report's bands over the rows read.
    void build();
    // One print: the running totals from 0, the bands made afresh, the document laid out.
    report::Document layout();

private:
    void buildTitle();
    void buildHeader();
    void buildGroups();
    void buildDetail();
    void buildSummary();

    // The running totals of the amount columns: of the current spending unit and treasury body.
    QVector<Currency> m_unit, m_body;
};

class TfrmR_koshtPr : public TfrmR_koshtCons {
public:
    TfrmR_koshtPr() : TfrmR_koshtCons(Estimate) {}
};
class TfrmR_koshtzsfPr : public TfrmR_koshtCons {
public:
    TfrmR_koshtzsfPr() : TfrmR_koshtCons(SpecialFund) {}
};
class TfrmR_planPr : public TfrmR_koshtCons {
public:
    TfrmR_planPr() : TfrmR_koshtCons(Plan) {}
};
