#pragma once
// The print of the legal commitments' remainders: the statement the remainders window built in
// UrzbTmp1.Dbf, one line a row, with the totals of the commitments and of their financial
// commitments.

#include "platform/memdata/MemTable.h"
#include "platform/report/FormKit.h"
#include "platform/report/Report.h"

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

namespace zalprint {
// "на 05 травня 2026р., рахунок № <account>": the line under a remainders print's title.
QString dateLine(const QDate& date, const QString& account);
// The KEKV book's short name of `kekv` (letters fixed for print), empty when the book lacks it.
QString kekvName(const QVariant& kekv);
// The end date of the statement: the open register's, else today.
QDate statementDate();
// The sum of a money column over the whole statement.
Currency columnTotal(const MemTable& table, const QString& field);

// Both remainders prints lay out the same bands over different columns; these build them.
// `RowValue` reads a field of the statement's current row.
using RowValue = std::function<QVariant(const char*)>;
extern const QString kWide;
extern const QString kNarrow;
// A column of the detail line: the statement's field, bold or plain, its alignment and mask.
struct Cell {
    const char* field;
    bool bold;
    Qt::Alignment align;
    QString mask;
};
// A total of the summary line: its name, the column it stands under and the sum it shows.
struct Total {
    QString name;
    int col;
    const Currency* sum;
};
// The title band: the title, the date line (read from `date` when printed) and the KEKV line.
void buildTitle(report::Report& r, const QString& title, const QDate& date, const RowValue& value);
// One framed cell a column in the detail band.
void buildDetail(report::Report& r, const report::kit::ColumnGrid& grid, const std::vector<Cell>& cells,
                 const RowValue& value);
// "Усього" over the first three columns with the totals, then the page number and the print date.
void buildSummaryAndFooter(report::Report& r, const report::kit::ColumnGrid& grid, const std::vector<Total>& totals);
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
