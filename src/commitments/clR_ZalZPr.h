#pragma once
// The print of the legal commitments' remainders: the statement the remainders window built in
// UrzbTmp1.Dbf, one line a row, with the totals of the commitments and of their financial
// commitments.

#include "platform/memdata/MemTable.h"
#include "platform/report/Report.h"

#include <QDate>
#include <QString>

namespace zalprint {
// "на 05 травня 2026р., рахунок № <account>": the line under a remainders print's title.
QString dateLine(const QDate& date, const QString& account);
// The KEKV book's short name of `kekv` (letters fixed for print), empty when the book lacks it.
QString kekvName(const QVariant& kekv);
// The end date of the statement: the open register's, else today.
QDate statementDate();
}  // namespace zalprint

class TfrmR_ZalZPr {
public:
    TfrmR_ZalZPr();

    // Opens the form's own statement on the scratch table and lays the report out.
    report::Document layout();

    MemTable qrUrzbTmp1;
    report::Report qrR_ZalZ;

    static const QString kTitle;

private:
    void build();
    QVariant value(const char* field) const;

    int m_row = 0;
    QDate m_date;
    Currency m_su, m_sf;
};

// Creates the form, shows the preview of its report and returns when the preview is closed.
void PreviewR_ZalZPr();
