#pragma once
// The register of the payment orders of an exchange file with its totals by KEKV. The file is read in place.
//
// Also what the three register prints of exchange files share: reading a file where it lies
// (never a copy in the data folder, which could take the name of one of our own tables) and the
// value rules every register prints by.

#include "platform/memdata/MemTable.h"
#include "platform/report/Report.h"
#include "platform/text/UserError.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <stdexcept>

// Lets an error reach the caller, which shows it in the standard error box (with the Ukrainian text
// of a RegisterFileError, a DbfError or an SqlError, never a statement).
void PrintPayOrderRegister(const QString& FileName, const QString& Folder);

namespace regprint {

// A file that cannot be printed as the register it was given to.
class RegisterFileError : public std::runtime_error, public text::UserError {
public:
    RegisterFileError(const QString& technical, const QString& userText);
    QString userMessage() const override { return m_user; }

private:
    QString m_user;
};

// A column a register reads and the kind of value it must hold.
struct Column {
    enum Kind { Text, Number, Date };
    QString name;
    Kind kind;
};

// Reads every row of the exchange file `fileName` of `folder` into `rows`, on a read-only
// connection of that folder; the file is never written nor copied. A file cut short before its
// last record throws dbf::DbfError; a file that lacks one of `columns` or holds one of another
// kind throws RegisterFileError naming the file, `kindOfFile` ("платіжних доручень", ...) and the
// columns. An empty file is read without a check: it prints nothing either way.
void readExchangeFile(MemTable& rows, const QString& fileName, const QString& folder,
                      const QList<Column>& columns, const QString& kindOfFile);

// The fund code as the registers print it: 1 as "0", 7 as "1", any other unchanged, none as nothing.
QString printedFundCode(const QVariant& sk);
// "від 05 березня 2010" + suffix ("р." or " року"); "від " + suffix alone for no date.
QString dateHeading(const QDate& date, const QString& suffix);
// A code padded on the left with "0" to `width` (a longer one kept); none prints as zeros.
QString padded(const QVariant& code, int width);
QString padded(const QString& code, int width);
// A signatory's position: trimmed and cut to 155 characters.
QString positionText(const QString& position);
// The text of a column of the current row: trimmed, NULL as nothing.
QString trimmedText(const MemTable& rows, const QString& column);
// dd.MM.yyyy, nothing for no date.
QString shortDate(const QDate& date);

// "Стор." and the page number at the right of the page footer.
void addPageFooter(report::Report& r);

}  // namespace regprint

// The print form: never shown; lays out the register of the orders and the totals by KEKV as one
// document and shows it in the preview.
class TfrmR_ZPRPrint {
public:
    // What the form reads of a file with the layout of QV.dbf.
    static const QList<regprint::Column> printedColumns;

    TfrmR_ZPRPrint();

    // Sets the orders (the rows of a file, read whole) and builds the totals by KEKV.
    void setDataSet(MemTable& orders);
    // Both reports laid out as one document.
    report::Document layout() const;
    void preview() const;

    // The totals by (NLSA, KEKV) in the order in which they were first made.
    MemTable dxMemR_ZPS;
    // The orders counted while the totals were made.
    int orderCount = 0;

    report::Report qrR_ZPR;  // the register of the orders
    report::Report qrR_ZPS;  // "По КЕКВ:"

private:
    void buildRegister();
    void buildTotals();
    void makeTotals();

    MemTable* m_orders = nullptr;
    Currency m_orderSum, m_totalSum;
};
