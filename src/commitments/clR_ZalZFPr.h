#pragma once
// The print of the financial commitments' remainders: the statement the remainders window built in
// FinzbTmp.Dbf, one line a row, with the totals of the commitments and of their payments.

#include "platform/memdata/MemTable.h"
#include "platform/report/Report.h"

#include <QDate>
#include <QString>

class TfrmR_ZalZFPr {
public:
    TfrmR_ZalZFPr();

    // Opens the form's own statement on the scratch table and lays the report out.
    report::Document layout();

    MemTable qrFinzbTmp;
    report::Report qrR_ZalZF;

    static const QString kTitle;

private:
    void build();
    QVariant value(const char* field) const;

    int m_row = 0;
    QDate m_date;
    Currency m_sf, m_sp;
};

// Creates the form, shows the preview of its report and returns when the preview is closed.
void PreviewR_ZalZFPr();
