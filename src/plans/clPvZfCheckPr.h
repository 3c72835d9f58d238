#pragma once
// The protocol of the check of the plan of use: the lines of ZpvChTmp.Dbf summed by unit,
// programme, KEKVB and line code, printed where the annual plan and the monthly plan differ,
// with totals over all lines.

#include "platform/memdata/MemTable.h"
#include "platform/report/Report.h"
#include "platform/text/Currency.h"

#include <QString>

class TfrmPvZfCheckPr {
public:
    // `flag` "Z": the general fund (annual SUTVGR), the only one this register checks.
    explicit TfrmPvZfCheckPr(const QString& flag);

    // Opens the form's statement on the work table; false (the message shown) when it has no rows.
    bool open();
    // Lays the report out over the opened statement.
    report::Document layout();

    MemTable qrZpvChTmp;
    report::Report qrPvZfCheck;

private:
    void build();
    QVariant value(const char* field) const;
    Currency annual() const;
    Currency plan() const;

    QString m_flag;
    int m_row = 0;
    Currency m_annual, m_plan;
};

// Creates the form over ZpvChTmp.Dbf and shows its preview (or "Інформація відсутня !"). Throws
// what the statement or the layout throws; no preview is then shown.
void PreviewPvZfCheckPr(const QString& flag);
