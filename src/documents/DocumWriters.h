#pragma once
// The writers of the document tables QV.dbf (payment orders), URZB.dbf (legal commitments) and
// FINZB.dbf (financial commitments), and their delete. They work on the data module's working sets
// dm->dxMemR_ZP, dxMemR_ZU and dxMemR_ZF, which hold exactly the columns of their tables, and on
// the data folder's connection dm->data(). The register window derives from this class.
//
// Row state OP: 0 stored, 1 edited (update pending), 2 new (insert pending), 3 deleted, 4 marked
// (never stored). A blank OP counts as 0.
//
// A store never fails silently: OP becomes 0 (and a new commitment gets its NP) only after the
// statement succeeded; when it fails, an appended row is taken back and an edited row gets back
// what it held before the edit, and the writer throws DocumError.
//
// Another copy of the program may have changed or deleted a document since the register read it,
// and stored a new one under the same number (an order's number is the highest + 1 again once the
// last one is deleted; a commitment's NP likewise). So a document is known by what the register
// read, not by its number: the edit operation keeps the row as read (RowImage), the delete takes
// it as the grid shows it, and the writer changes or deletes a record (the print of an order reads
// one) only while, under the save lock of its table, the record still holds every value read
// (recordHolds; the record number the register loaded in RECNO is only a hint). Otherwise nothing
// is written (or printed), the working set is loaded again (the register then shows the table as
// it is, on the row now holding what was read, else where it stood) and StaleDocument says the
// document was changed or deleted in another copy. After every write the row takes what its record holds, so that the next write
// through it compares what the table keeps (a Latin "i", a bank name left as stored).

#include "data/StoredRow.h"
#include "documents/DocumContext.h"

#include "platform/text/UserError.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

#include <stdexcept>

class MemTable;

namespace docs {

// The record number of a row in the register's working sets (NULL: not known).
inline const QString kRecNoColumn = QStringLiteral("RECNO");

// The statements of the document tables. Table names are the files' base names in the data folder.
namespace docsql {
extern const QString qrInR_ZP, qrUpR_ZP, qrDelR_ZP, qrUpOp;
extern const QString qrInR_ZU, qrUpR_ZU, qrDelR_ZU, qrUpOpU, qrUrzbNp;
extern const QString qrInR_ZF, qrUpR_ZF, qrDelR_ZF, qrUpOpF, qrFinzbNp;
// The order of record :paRec, not deleted (the print's data set).
extern const QString qrSelR_ZP1;
// The largest order number of an account: budget kinds 6, 2, 5 / cash orders 7.
extern const QString qrMaxNdBudget, qrMaxNdCash;
// The register's load of a period, an account and a fund: the commitment table's name goes on its
// own line at run time (one statement for both commitment tables); the orders' statement.
QString commitmentSelect(const QString& table);
extern const QString qrSelR_ZP;
// The register's own load of a tab: the statement above with each row's record number in RECNO.
QString registerSelect(DocTab tab);
}  // namespace docsql

// The texts the user sees.
namespace docstr {
extern const QString AddedOrder;       // "Додано документ за №%1 від %2."
extern const QString AddedCommitment;  // "Додано запис за №%1 від %2."
extern const QString AskMarked, AskOne;
extern const QString OfLegal, OfFinancial, OfOrders;
extern const QString ProgressHeader, StepLegal, StepOrder;
extern const QString CascadeFirst, CascadeAfter, CascadeQuestion;
extern const QString OrderNotFound, CommitmentNotFound, BadOrderNo;
// A write refused because the document is no longer what the register read; %1 names it.
extern const QString ChangedNotSaved;    // an edit, the record read holds something else now
extern const QString GoneNotSaved;       // an edit, the record read is deleted and no other holds it
extern const QString ChangedNotDeleted;  // a delete, the record read holds something else now
extern const QString AlreadyDeleted;     // a delete, the record read is deleted and no other holds it
extern const QString ChangedNotPrinted;  // a print, the record read holds something else now
extern const QString GoneNotPrinted;     // a print, the record read is deleted and no other holds it
extern const QString CascadeRefused;     // the orders of a deleted financial commitment
// How the texts above name a document: an order by its number and date, a commitment by its
// document's number and date.
extern const QString NamedOrder, NamedLegal, NamedFinancial;
}  // namespace docstr

// A store or a number proposal that failed; the message is the user's text.
class DocumError : public std::runtime_error, public text::UserError {
public:
    explicit DocumError(const QString& message);
    QString userMessage() const override { return m_message; }

private:
    QString m_message;
};

// A write refused because the document was changed or deleted in another copy of the program
// since the register read it; nothing was written and the working set was loaded again.
class StaleDocument : public DocumError {
public:
    using DocumError::DocumError;
};

// A number right-aligned with blanks to the width of ND (10).
QString padDocNo(qint64 number);

class TDocumWriters : public DocumContext {
public:
    TDocumWriters() = default;

    // The tab the delete works on (the register's active tab).
    DocTab ActiveTab = DocTab::Orders;

    void acSavePExecute() override;
    void acSaveUExecute(const QDate& oldDater) override;
    void acSaveFExecute(const QDate& oldDater) override;
    QString proposeDocNo(int vzk) override;
    void rememberEdit(DocTab tab) override;
    bool openPrintOrder(MemTable& target) override;

    // Deletes on the active tab every row in state 4, or else the current row, after the user's
    // Yes: each one only while its record holds what the grid shows; when one does not, none is
    // deleted, the tab is loaded again and the user is told which. A failing statement stops the
    // delete at that row and shows the failure in the application's error box; the rows deleted
    // before it stay deleted.
    void acDeleteExecute();

    // Loads the working set of `tab` as the register shows it: the documents of the payer account,
    // fund and period the register was last loaded with (LoadedWith; the choice now until then),
    // each with its record number. Throws what the load throws.
    void loadSet(DocTab tab);
    // The choice of the last load: stDa, FinDA, acc, fund.
    QVariantMap LoadedWith;
    // The choice now (Account, FundDigit, stDa, FinDA) as the loads take it.
    QVariantMap choiceNow() const;

    // Row `row` of the working set of `tab` as a write compares it with its record.
    static RowImage rowAsRead(DocTab tab, int row);

protected:
    static MemTable& set(DocTab tab);

private:
    void saveCommitment(DocTab tab, const QDate& oldDater);
    void restoreEdited(DocTab tab, int previousOp);
    // The UPDATE of the current row of `tab` (state 1) through the record the edit read.
    void updateRead(DocTab tab, QVariantMap params);
    void deleteRows(DocTab tab);
    // Deletes the rows `rows` of `tab` (their images `reads`) under the save lock of its table,
    // after checking every one; the rows deleted get state 3.
    void deleteRead(DocTab tab, const QVector<int>& rows, QVector<RowImage> reads, bool progress);
    void cascade();                      // after a deleted financial commitment (current row of ZF)
    // Refuses a write through `read` (row `at` of `tab`): loads the set again, stands on the row
    // holding what was read, and throws StaleDocument with `text`.
    [[noreturn]] void refuse(DocTab tab, const RowImage& read, int at, const QString& text);
    // The row `row` takes what record `rec` of its table holds now, with its record number.
    static void takeRecord(DocTab tab, int row, const QVariant& rec);

    // The remembered row of the last edit, per tab: its index, its values and its image as read.
    struct Remembered {
        int row = -1;
        QVariantList values;
        RowImage read;
    };
    Remembered m_remembered[3];
};

}  // namespace docs
