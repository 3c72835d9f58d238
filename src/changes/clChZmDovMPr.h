#pragma once
// The protocol of deviations of the changes of the monthly plan from their certificate: the rows
// of ZmChMTmp.Dbf grouped by programme, functional and economic code with the year and the twelve
// months (odd months on the upper line of a row, even months on the lower), each group closed by
// its thirteen deviations, the total deviations at the end.

#include "changes/ZmCheckPrint.h"
#include "platform/memdata/MemTable.h"
#include "platform/report/Report.h"

#include <QString>
#include <QVariant>

class TfrmChZmDovMPr {
public:
    TfrmChZmDovMPr();

    // Loads the work table; false (the message shown) when it has no rows.
    bool open();
    // Lays the report out over the loaded rows; every layout starts its deviations from zero.
    report::Document layout();

    MemTable qrZmChMTmp;
    report::Report qrChZmDovM;

    static const QString kTitle;
    // The second line of the title by SK: the general fund (11, 22, 24) or the special one.
    static QString fundHeading(int sk);
    // The amount columns: the year (index 0) and the months 1..12.
    static QString amountColumn(int index);

private:
    void build();
    QVariant value(const QString& field) const;
    bool certificateRow() const;
    std::vector<Currency> amounts() const;

    int m_row = 0;
    chg::checkprint::Deviations m_deviations;
};

// Creates the form over ZmChMTmp.Dbf and shows its preview ("Інформація відсутня !" when empty).
void PrintChZmDovM();
