#pragma once
// The print forms of the plans of use: the consolidated annual and monthly distributions (one
// preview per KEKVB) and the individual annual and monthly plans of one spending unit (one preview
// per KEKVB and programme), with the openers the report builders (PlanReports.h) call.
//
// An opener copies the books its form joins into the data folder, reads the work table, closes
// the message window the builder opened and previews; a failure shows its message and opens no
// preview. The forms keep their running sums themselves and start them at 0 with every layout.

#include "estimates/KoshtFormParts.h"
#include "platform/memdata/MemTable.h"
#include "platform/report/Report.h"
#include "platform/text/Currency.h"

#include <QString>
#include <QVector>

namespace sql {
class Connection;
}

namespace plans {

void PreviewR_PlanVrPr(int kekvb);
void PreviewR_planVmPr(int kekvb);
void PreviewR_iPlanVrPr(int kekvb, qint64 kpk, qint64 kfk, int mode);
void PreviewR_iPlanVmPr(int kekvb, qint64 kpk, qint64 kfk);

// What the four forms share: the rows read and the current one, the report.
class PlanForm {
public:
    virtual ~PlanForm() = default;
    // Reads the form's work table with its looked-up names on the data folder's connection.
    virtual void open(sql::Connection& db) = 0;
    // Makes the bands afresh and lays the document out (the running sums from 0).
    virtual report::Document layout() = 0;

    MemTable rows;
    report::Report report;

protected:
    QVariant value(const QString& field) const { return rows.value(m_row, field); }
    qint64 number(const QString& field) const { return est::forms::whole(value(field)); }
    Currency amount(const QString& field) const { return est::forms::money(value(field)); }
    void bindRows();

    int m_row = 0;
};

// The consolidated distribution over ZpvdrTmp (annual) or ZpvdmTmp (monthly).
class TfrmR_PlanVCons : public PlanForm {
public:
    explicit TfrmR_PlanVCons(bool annual);
    void open(sql::Connection& db) override;
    report::Document layout() override;

private:
    bool subtotalRow() const;
    void buildTitle();
    void buildGroups();
    void buildDetail();
    void buildSummary();

    bool m_annual;
    est::forms::TableSpec m_spec;
    QVector<Currency> m_unit, m_body;
};

// The individual plan of use over ZpvriTmp (annual) or ZpvmiTmp (monthly).
class TfrmR_iPlanV : public PlanForm {
public:
    explicit TfrmR_iPlanV(bool annual);
    void open(sql::Connection& db) override;
    // Throws est::forms::FormError when the approved sum has no words (a negative sum).
    report::Document layout() override;

    // The approved sum: the overall line's two funds (annual), the year column summed (monthly).
    Currency approved() const { return m_approved; }

private:
    void buildTitle();
    void buildDetail();
    void buildSummary();

    bool m_annual;
    est::forms::TableSpec m_spec;
    Currency m_approved;
    QString m_words;
    report::Font m_style;          // the style of the line printed last (kept where no rule applies)
    QVector<Currency> m_totals;    // the final line of the monthly form
};

// "0123456", "012345": the programme code of an individual form and its name, by VidB (a budget
// whose rows carry functional codes prints the functional code and its name).
QString individualCode(qint64 kpkr, qint64 kfkr);
QString individualCodeName(qint64 kpkr, qint64 kfkr);

}  // namespace plans
