#pragma once
// What the document register offers the entry windows of payment orders and commitments: the
// register's choices (payer account, fund, period), the numbers it keeps between its operations
// (the proposed order number, the number and date of the order under edit, the count of marked
// rows, the last purpose used) and its writers. The entry windows see the open register only
// through this interface, never through the register's widgets.

#include <QDate>
#include <QString>

class MemTable;

namespace docs {

// The period choice of the register.
enum class PeriodKind { Day, Month, Quarter, Year, Free };

// The register's tabs, one per working set.
enum class DocTab { Legal, Financial, Orders };

class DocumContext {
public:
    virtual ~DocumContext() = default;

    // --- the register's choices
    QString Account;    // payer account (14 digits)
    QString FundDigit;  // fund code, one digit
    PeriodKind Period = PeriodKind::Month;
    QDate stDa, FinDA;  // bounds of the loaded period

    // --- numbers kept between operations
    QString NewDocNo;    // proposed number of a new order, right-aligned to 10 characters
    QString OldDocNo;    // number of the order under edit, as it was before the edit
    QDate OldDocDate;    // its date before the edit (a changed number is checked in its year)
    int MarkedCount = 0; // rows in state 4 (marked) on the register
    QString LastPurpose; // purpose of the last stored order, offered to the next one

    // --- the writers: each stores the CURRENT row of its working set (state 1 edited, 2 new) and
    // throws when the store failed (the working set then agrees with the table again).
    virtual void acSavePExecute() = 0;
    // oldDater: the row's register date before the edit (any date for a new row). The record an
    // edit writes is the one that still holds the whole row as the edit operation read it.
    virtual void acSaveUExecute(const QDate& oldDater) = 0;
    virtual void acSaveFExecute(const QDate& oldDater) = 0;
    // Computes NewDocNo for a new order of kind `vzk` and returns it.
    virtual QString proposeDocNo(int vzk) = 0;
    // Called by the edit operation before an entry window changes the current row of `tab`:
    // remembers the row as read, so that the store writes only the record still holding it and a
    // failed store gives the row back (for orders also OldDocNo and OldDocDate).
    virtual void rememberEdit(DocTab tab) = 0;
    // The print's data set: loads `target` with the order the current row of the payment-order
    // working set was read from, while its record still holds what the row shows. False for a row
    // this copy deleted. When the record holds something else or is gone, nothing is loaded, the
    // working set is loaded again and StaleDocument says so.
    virtual bool openPrintOrder(MemTable& target) = 0;
};

// The open register (nullptr when none is open). The register sets itself on opening and clears
// itself on closing.
DocumContext* documRegister();
void setDocumRegister(DocumContext* context);

}  // namespace docs
