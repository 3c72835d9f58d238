#pragma once
// The bank form of a payment order, two copies a page: of the register's chosen order, or of every
// order of an exchange file.

#include "platform/report/Report.h"

#include <QHash>
#include <QString>
#include <QStringList>

class MemTable;

// `order`: the register's print data set (one stored order).
void PrintPayOrder(MemTable& order);
void PrintPayOrdersFile(const QString& FileName, const QString& Folder);

// The purpose as the form prints it: line 1 of at most 72 characters, line 2 of at most 74, the
// rest on line 3 (never shortened: the form wraps a line wider than the sheet). A line ends at a
// separator (blank - . , ; :), which stays on it; a text without a separator where a line must
// end leaves that line empty and goes on to the next.
struct PaymentPurposeLines {
    QString Line1, Line2, Line3;
    bool operator==(const PaymentPurposeLines&) const = default;
};
PaymentPurposeLines SplitPaymentPurpose(const QString& Text);

// A bank name on the form's two lines: cut at the last blank among its first 17 characters or the
// last punctuation mark among its first 16, whichever comes later; without either, after the 16th.
struct BankNameLines {
    QString Line1, Line2;
    bool operator==(const BankNameLines&) const = default;
};
BankNameLines SplitBankName(const QString& Name);

// The print form itself: never shown, it lays out the report over a data set with the columns of
// QV.dbf, one page of two copies per row, and shows it in the preview.
class TfrmR_ZPDPrint {
public:
    // The bank book's row of a code, on the books' connection.
    static const QString qrSelR_BNK;
    // The columns the form reads; a data set without one of them cannot be printed.
    static const QStringList printedColumns;

    TfrmR_ZPDPrint();

    // Sets the report's data set; throws std::runtime_error with the user's text when it lacks a
    // column the form reads or holds one of another type, or when an order of it has a negative
    // amount (named by its number and date; the form has no words for it).
    void setDataSet(MemTable& data, const QString& source);
    // Lays the report out (amounts in words, bank names and purposes made for every row).
    report::Document layout();
    // Lays out and shows the preview; returns when it is closed.
    void preview();

    report::Report qrR_ZPD;

private:
    // What one order prints beyond its stored values, made when its row becomes current.
    struct Derived {
        QString number, dateLine, amount, words, prm1;
        BankNameLines payerBank, recipientBank;
        PaymentPurposeLines purpose;
    };

    void build();
    void buildCopy(report::Band& band, const QString& prefix, double top);
    void moveTo(int row);
    QString column(const QString& name) const;
    BankNameLines bankName(const QVariant& mfo);

    MemTable* m_data = nullptr;
    Derived m_row;
    QHash<qint64, QString> m_banks;  // the book's names by code, looked up once a print
};

