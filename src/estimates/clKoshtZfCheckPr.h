#pragma once
// The protocol of the fund checks: the lines of ZZdbchTm.Dbf summed by unit, programme and plan
// code, printed where the annual estimate and the monthly plan differ, with totals over all lines.

#include "platform/memdata/MemTable.h"
#include "platform/report/Report.h"
#include "platform/text/Currency.h"

#include <QString>

class TfrmKoshtZfCheckPr {
public:
    // `flag` "Z": the general fund (annual SUTVG); "S": the special fund (annual SUTVSG).
    explicit TfrmKoshtZfCheckPr(const QString& flag);

    // Opens the form's statement on the work table; false (the message shown) when it has no rows.
    bool open();
    // Lays the report out over the opened statement.
    report::Document layout();

    // The heading under the title for the row kind of the first line.
    static QString kindHeading(int sk);

    MemTable qrZZdbchTm;
    report::Report qrKoshtZfCheck;

    static const QString kTitle;

private:
    void build();
    QVariant value(const char* field) const;
    Currency annual() const;
    Currency plan() const;

    QString m_flag;
    int m_row = 0;
    Currency m_annual, m_plan;
};

// Creates the form over ZZdbchTm.Dbf and shows its preview (or "Інформація відсутня !").
void PreviewKoshtZfCheckPr(const QString& flag);
