#pragma once
// The print forms of the second, programme-by-programme form of an individual estimate, over the
// work tables its builders fill: the estimate (ZdbriTmp.dbf, portrait: receipts, then expenditures
// and credits by economic code), its special-fund summary (the same table, landscape) and the
// monthly plan of allocations (ZdbmiTmp.dbf, landscape). Lines print in the order the builder
// wrote them; each line's font follows its code, and a code the style tables do not name keeps
// the style of the line before it.

#include "estimates/KoshtFormParts.h"
#include "platform/report/Report.h"

#include <QHash>
#include <QList>
#include <QString>

namespace sql {
class Connection;
}

namespace est {

// What the estimate and the plan show when the table holds nothing for the programme.
QString i2NoDataMessage(qint64 kpk, qint64 kfk);

// The openers: each reads its work table on the data folder, closes the message window and shows
// the modal preview; it reports its own failures ("Неможливо загрузити файл ...") and returns.
void PreviewR_ikoshtPr2(qint64 kpk, qint64 kfk);
void PreviewR_ikoshtzsfPr2();
void PreviewR_iplanPr2(qint64 kpk, qint64 kfk);

}  // namespace est

class TfrmR_i2Form : public est::forms::WorkTableForm {
public:
    QString messageLine() const;
    // The plan's opener copies NDI's Klstt.Dbf into the data folder, where its statement reads the
    // names of the economic codes; the copy stays.
    void prepare();
    void open(sql::Connection& db);
    // Lays the document out. Throws est::forms::FormError with the words' failure for a negative
    // approved sum.
    report::Document layout();

    // The approved sum in figures and in words (estimate and plan).
    QString approvedFigure() const;
    Currency approvedForWords() const;

protected:
    explicit TfrmR_i2Form(Variant variant);

private:
    void build();
    void buildTitle();
    void buildDetail();
    void buildSummary();
    QString amountText(const est::forms::Column& c) const;
    QString codeText() const;

    Currency m_planTotal;  // SUTVRRf: the plan's year over the whole table
    QString m_words;
    // The styles carried from line to line.
    est::forms::LineStyle m_nameStyle = est::forms::LineStyle::Regular;
    est::forms::LineStyle m_codeStyle = est::forms::LineStyle::Regular;
    bool m_technicalCodePrinted = false;
    QHash<int, QList<Currency>> m_groupTotals;  // the plan's group sums, by the group's last row
};

class TfrmR_ikoshtPr2 : public TfrmR_i2Form {
public:
    TfrmR_ikoshtPr2() : TfrmR_i2Form(Estimate) {}
};
class TfrmR_ikoshtzsfPr2 : public TfrmR_i2Form {
public:
    TfrmR_ikoshtzsfPr2() : TfrmR_i2Form(SpecialFund) {}
};
class TfrmR_iplanPr2 : public TfrmR_i2Form {
public:
    TfrmR_iplanPr2() : TfrmR_i2Form(Plan) {}
};
