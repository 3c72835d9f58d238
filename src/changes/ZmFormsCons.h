#pragma once
// The band form of the consolidated registers of changes, in its three variants: the general
// register of annual changes (Estimate), its special-fund breakdown (SpecialFund) and the register
// of monthly plan changes (Plan). The subtotal lines (treasury body -2) open the register as one
// block; then come the change rows grouped by treasury body and spending unit, each group closed
// by the sums of its printed lines.

#include "estimates/KoshtFormParts.h"
#include "platform/report/Report.h"
#include "platform/text/Currency.h"

#include <QString>
#include <QVector>

namespace sql {
class Connection;
}

namespace chg {

class TfrmR_koshtZmCons : public est::forms::WorkTableForm {
public:
    explicit TfrmR_koshtZmCons(Variant variant);

    QString orderBy() const;
    // The message-window line of the opener; empty for the special fund.
    QString messageLine() const;
    // Reads the variant's work table with the names of units and bodies, in the form's order.
    void open(sql::Connection& db);
    // One print: the running sums from 0, the bands made afresh, the document laid out.
    report::Document layout();

private:
    bool linePrints() const;
    void build();
    void buildTitle();
    void buildGroups();
    void buildDetail();
    void buildSummary();

    QVector<Currency> m_unit, m_body;
};

}  // namespace chg
