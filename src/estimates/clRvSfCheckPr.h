#pragma once
// The protocol of the special fund against the main spending unit's expenditure schedule: per
// department and programme three rows of six receipt codes (schedule, estimate, deviation) and
// the total deviation per code.

#include "platform/memdata/MemTable.h"
#include "platform/report/Report.h"
#include "platform/text/Currency.h"

#include <QString>
#include <QVector>

class TfrmRvSfCheckPr {
public:
    TfrmRvSfCheckPr();

    // Opens the form's statement on the work table; false (the message shown) when it has no rows.
    bool open();
    report::Document layout();

    // The receipt codes the protocol prints (25020300 is filled into the work table, not printed).
    static const QVector<int>& printedCodes();

    MemTable qrZZrvsfTm;
    report::Report qrRvSfCheck;

private:
    void build();
    // The sum of code `i` (0..5): from the schedule (RR) or from the estimate (R).
    Currency schedule(int i) const;
    Currency estimate(int i) const;

    int m_row = 0;
    QVector<Currency> m_schedule, m_estimate;  // totals per code
};

// Creates the form over ZZrvsfTm.Dbf and shows its preview (or "Інформація відсутня !").
void PreviewRvSfCheckPr();
