#pragma once
// The protocol of the estimate and plan against the schedule of appropriations: the lines of
// ZdbATmp.Dbf summed by programme, economic code and row kind (estimate minus schedule), printed
// where any of the fifteen sums is not 0. Landscape, no totals.

#include "platform/memdata/MemTable.h"
#include "platform/report/Report.h"
#include "platform/text/Currency.h"

#include <QString>
#include <QStringList>

class TfrmRvdbCheckPr {
public:
    TfrmRvdbCheckPr();

    // Opens the form's statement on the work table; false (the message shown) when it has no rows.
    bool open();
    report::Document layout();

    // The fifteen amount columns of the statement: SUTVGR, SUTVSGR, SUTVR, SUTV1R ... SUTV12R.
    static const QStringList& amountColumns();

    MemTable qrZdbATmp;
    report::Report qrRvdbCheck;

private:
    void build();
    Currency amount(int i) const;

    int m_row = 0;
};

// Creates the form over ZdbATmp.Dbf and shows its preview (or "Інформація відсутня !").
void PreviewRvdbCheckPr();
