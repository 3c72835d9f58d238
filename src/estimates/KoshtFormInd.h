#pragma once
// The individual print forms of one spending unit: its annual estimate ("Кошторис"), the estimate's
// special-fund breakdown and its monthly plan. They carry what a signed paper estimate carries: the
// approval block with the approved sum in figures and words, the budget, the codes and names of
// the main spending unit, the unit and its treasury body, and the signatures. The lines are the
// work table's in code order, its subtotal and roll-up lines among them.

#include "estimates/KoshtFormParts.h"
#include "platform/memdata/MemTable.h"
#include "platform/report/Report.h"

#include <QString>

namespace sql {
class Connection;
}

class TfrmR_ikoshtInd : public est::forms::WorkTableForm {
public:
    explicit TfrmR_ikoshtInd(Variant variant);

    QString messageLine() const;

    void open(sql::Connection& db, const QString& table);
    // The approved sum: the amounts of the economic-code lines (KEKVR not 0), which the builder
    // writes once each, so it is the whole estimate or plan whatever roll-ups stand above them.
    Currency approvedSum() const;
    // Lays the document out. Throws est::forms::FormError with the words' failure for a negative sum.
    report::Document layout();

private:
    void build();
    void buildTitle();
    void buildSummary();

    Currency m_approved;
    QString m_words;
};

class TfrmR_ikoshtPr : public TfrmR_ikoshtInd {
public:
    TfrmR_ikoshtPr() : TfrmR_ikoshtInd(Estimate) {}
};
class TfrmR_ikoshtzsfPr : public TfrmR_ikoshtInd {
public:
    TfrmR_ikoshtzsfPr() : TfrmR_ikoshtInd(SpecialFund) {}
};
class TfrmR_iplanPr : public TfrmR_ikoshtInd {
public:
    TfrmR_iplanPr() : TfrmR_ikoshtInd(Plan) {}
};
