#pragma once
// The protocol of deviations of the changes of the annual estimate from their certificate: the
// rows of ZmChRTmp.Dbf grouped by programme, functional and economic code, each group closed by
// the deviation of the general and the special fund, the total deviation at the end.

#include "changes/ZmCheckPrint.h"
#include "platform/memdata/MemTable.h"
#include "platform/report/Report.h"

#include <QString>
#include <QVariant>

class TfrmChZmDovRPr {
public:
    TfrmChZmDovRPr();

    // Loads the work table; false (the message shown) when it has no rows.
    bool open();
    // Lays the report out over the loaded rows; every layout starts its deviations from zero.
    report::Document layout();

    MemTable qrZmChRTmp;
    report::Report qrChZmDovR;

    static const QString kTitle;
    static const QString kCertificateRow;  // the row's kind in the column "Довідка/зміни"
    static const QString kChangeRow;

private:
    void build();
    QVariant value(const QString& field) const;
    bool certificateRow() const;
    std::vector<Currency> amounts() const;

    int m_row = 0;
    chg::checkprint::Deviations m_deviations;
};

// Creates the form over ZmChRTmp.Dbf and shows its preview ("Інформація відсутня !" when empty).
void PrintChZmDovR();
