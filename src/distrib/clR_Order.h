#pragma once
// The register of orders for expenditures of a local budget.
//
// Every order lives in Order.dbf; the register shows one order number at a time in the working set
// dm->dxMemR_OR, loaded on demand. Each row keeps, in a hidden column (ord::kRecNoColumn), the
// record it was read from or written to. That number is only a hint: another copy of the program
// may have compacted or cleared Order.dbf since (renumbering its records), so a delete or a
// one-cell update writes the record only while, under the save lock of Order.dbf, it still holds
// every value the register read of it; otherwise nothing is written and the order is loaded
// again. A date change writes the rows Order.dbf holds of the order and, when they are not the rows
// shown, shows them and says so; the exchange file and the print go on only while the rows shown are
// what the table holds. The number is text in the table and may be stored right-aligned: every
// statement compares it with its leading blanks removed.

#include "distrib/OrderContext.h"
#include "distrib/RegisterWindow.h"

#include <QDate>
#include <QString>
#include <QVariant>

class QComboBox;
class QLineEdit;
class QToolButton;

void ShowR_Order();
// The help window of the register.
void ShowR_OrderHlp();

class TfrmR_Order : public distr::RegisterWindow, public ord::OrderContext {
    Q_OBJECT
public:
    explicit TfrmR_Order(QWidget* parent = nullptr);
    ~TfrmR_Order() override;

    // --- OrderContext
    QString cxNrgl() const override;
    QString cxAccount() const override;
    QString cxDagl() const override;
    QString cxBudget() const override;
    void acSaveDExecute(QObject* Sender) override;

    // --- the window's operations, callable by tests on a window that is not shown
    void FormShow();
    void acExecExecute();
    void acNewExecute() override;
    void acInsertExecute() override;
    void acDeleteExecute() override;
    void acSaveVddExecute();
    void acPrintDistrExecute() override;
    void acExitExecute() override;
    void cxNrglClick(int index);
    void cxAccountChange();
    void cxDaglExit() override;
    void cxTerExit();

    // The number "New" gives: after the number of the last record, the first one not stored.
    // Throws (with the user's text) when the last number is not a whole number.
    //
    // An order exists once its first row is stored, so two copies of the program that press
    // "Новий" at once are given one number: the writer, under the save lock of Order.dbf, refuses
    // the first row of a new order whose number another copy has stored meanwhile and gives the
    // window the next free number instead.
    QString nextNumber() const;
    // The text of that refusal: the number `taken` stored by another copy, `next` given instead.
    static QString takenElsewhereText(const QString& taken, const QString& next);

    // --- grid editing: one cell at a time, checked against the books and written at once
    void CheckField(const QString& field, const QVariant& value) override;
    void UpdateField(const QString& field, const QVariant& value) override;
    void cellEdited(const QString& field, QVariant& value) override;
    // The "…" button of the cells "МФО" and "№ рахунку".
    void cellPicker(const QString& field) override;

    QDate rememberedDate() const { return m_date; }

    QLineEdit* cxTerEdit;
    QComboBox* cxNrglEdit;
    QToolButton* btLoad;

    static const QString kCaption;
    static const QString kNoObl;
    static const QString kBadFile;
    static const QString kDeleteQuestion;
    static const QString kInserted;
    static const QString kNoNumber;
    static const QString kNoAccount;
    static const QString kUnknownAccount;
    static const QString kPrintFailed;
    // A row's record no longer holds what the register read (another copy changed or removed it).
    static const QString kRecordChanged;
    // The rows shown were not what Order.dbf held (another copy changed, deleted or added rows): the
    // date went into the rows stored, the exchange file was not written, nothing was printed; the
    // register shows the order again.
    static const QString kRowsChangedWritten;
    static const QString kRowsChangedNoFile;
    static const QString kRowsChangedNoPrint;

protected:
    MemTable& rows() const override;
    QString recordTable() const override;
    QStringList saveTables() const override;
    // The order whose rows are shown, loaded again.
    void reload() override;
    QString recordChangedText() const override;
    qint64 storedRowCount() const override;
    QString staleText(StaleAt at) const override;

private:
    void build();
    void fillNumbers();
    // The rows of order `num` into the working set, and what the register read of their records.
    void loadRows(const QString& num);
    // Why the row of order `num` may not be stored now; empty when it may. Under the save lock.
    QString rowRefusal(const QString& num);
    QDate m_date;
    // The number "Новий" gave while no row of it is stored by this window (empty otherwise).
    QString m_fresh;
    // The number of the order whose rows the working set holds: loaded, or given by "Новий" (empty
    // while none is).
    QString m_shown;
    // The number a refusal gives the window in place of one another copy took.
    QString m_renumbered;
};
