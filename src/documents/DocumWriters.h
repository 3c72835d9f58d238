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
// what it held before the edit, and the writer throws DocumError. An update that finds no stored
// row is such a failure. A payment order is found by its number, its payer account and the
// calendar year of its date, because numbers start again in another year.

#include "documents/DocumContext.h"

#include "platform/text/UserError.h"

#include <QString>
#include <QVariantList>

#include <stdexcept>

class MemTable;

namespace docs {

// The statements of the document tables. Table names are the files' base names in the data folder.
namespace docsql {
extern const QString qrInR_ZP, qrUpR_ZP, qrDelR_ZP, qrUpOp;
extern const QString qrInR_ZU, qrUpR_ZU, qrDelR_ZU, qrUpOpU, qrUrzbNp;
extern const QString qrInR_ZF, qrUpR_ZF, qrDelR_ZF, qrUpOpF, qrFinzbNp;
extern const QString qrUpOpPF, qrDelR_ZPF;
// The stored order of a number, account and year that is not deleted (the print's data set).
extern const QString qrSelR_ZP1;
// The largest order number of an account: budget kinds 6, 2, 5 / cash orders 7.
extern const QString qrMaxNdBudget, qrMaxNdCash;
// The register's load of a period, an account and a fund: the commitment table's name goes on its
// own line at run time (one statement for both commitment tables); the orders' statement.
QString commitmentSelect(const QString& table);
extern const QString qrSelR_ZP;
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
}  // namespace docstr

// A store or a number proposal that failed; the message is the user's text.
class DocumError : public std::runtime_error, public text::UserError {
public:
    explicit DocumError(const QString& message);
    QString userMessage() const override { return m_message; }

private:
    QString m_message;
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
    // Yes. A failing statement stops the delete at that row and shows the failure in the
    // application's error box; the rows deleted before it stay deleted.
    void acDeleteExecute();

protected:
    static MemTable& set(DocTab tab);

private:
    void saveCommitment(DocTab tab, const QDate& oldDater);
    void restoreEdited(DocTab tab, int previousOp);
    void deleteRows(DocTab tab);
    void deleteOne(DocTab tab);          // the current row: UPDATE to state 3, then DELETE
    void cascade();                      // after a deleted financial commitment (current row of ZF)

    // The remembered row of the last edit, per tab: its index and its values.
    struct Remembered {
        int row = -1;
        QVariantList values;
    };
    Remembered m_remembered[3];
};

}  // namespace docs
