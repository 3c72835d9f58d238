#pragma once
// What the annual and the monthly entry windows of the plan of use share: the head (KVK, budget,
// the appropriation-level code KEKVB the register hands over), the programme, department,
// recipient and indicator code fields with their pickers and the checks made on leaving them, the
// running sums over the year table, the check of the whole row before a save, and the save itself
// through the register's writer.
//
// Both windows write one row of the working set the register passes (dm->dxMemPvdb_gg). A window
// that adds stays open for the next row; one that edits closes once the row is stored. The save
// works the derived sums out again from their parts, whatever the screen showed last: F4 moves no
// focus, so a sum recomputed on leaving a field may still be stale then.
//
// A running sum shows 0 until its query has run: a sum that never read the table would otherwise
// show a typed amount as if it were the whole. The monthly window reads a programme or recipient
// sum on the first change of the year's sum when its code is there.

#include "estimates/CodeEntryBase.h"
#include "platform/text/Currency.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class MemTable;
class MoneyEdit;
class QLineEdit;

namespace plans {

// A fill of an edited row that cannot be completed: its text is the user's.
using VPlanFillError = est::EntryFillError;

}  // namespace plans

class TfrmVPlanBase : public TfrmCodeEntryBase {
    Q_OBJECT
public:
    ~TfrmVPlanBase() override;

    // The year table of the plan of use for today's year: "Pvdb_26.dbf".
    static QString yearTable();

    // The picker buttons.
    void cxKpkButtonClick() override;
    void cxKfkButtonClick() override;
    void cxUzlButtonClick() override;
    void cxKpolButtonClick() override;
    void cxKekvButtonClick() override;

    // Checks the whole row; the faults in one error box. True when there is none.
    bool validateRow() override;
    // The faults of the row, in the order they are reported.
    QStringList rowFaults();

    // Empties the indicator code and the amounts and reads the running sums again.
    void acClearExecute() override;

    // The row kind of the window: 10 annual, 11 or 12 monthly.
    virtual int sk() const = 0;

    // The appropriation-level code the register hands over.
    QLineEdit* cxKekvb;

protected:
    TfrmVPlanBase(MemTable& data, int mode, QWidget* parent);

    // One running sum: the stored sum of an amount column over the rows of one KVK, programme
    // code or recipient and one row kind.
    struct Total {
        enum By { Kvk, Programme, Unit };
        QString column;  // SUTVG, SUTVSG or SUTVR
        By by = Kvk;
        MoneyEdit* field = nullptr;
        bool ran = false;   // its query ran for what the window shows now
        bool held = false;  // shows 0 until its code field is left, even where it could be read
        Currency sum;      // the sum it last gave
    };
    static Total makeTotal(const QString& column, Total::By by, MoneyEdit* field);

    // Runs a sum for the KVK (the budget's when adding, the row's when editing) and the row kind
    // and shows what it read.
    void runTotal(Total& total, int sk);
    // Shows a sum that follows an amount: what was read plus `delta`, or 0 when nothing was read.
    static void showTotal(const Total& total, Currency delta);
    // Forgets what a sum read: it shows 0 until its code field is left again.
    static void dropTotal(Total& total);
    // Whether the code field a sum is read for holds a code.
    bool totalReady(const Total& total) const;
    // The KVK of the window.
    QVariant windowKvk() const;

    // --- what each window does its own way
    // The end of the duplicate fault.
    virtual QString duplicateTail() const = 0;
    virtual void clearAmounts() = 0;
    virtual std::vector<Total*> totals() = 0;

    bool keyChanged() const override;
    QString entryTable() const override;
    QString kvkName(const QVariant& kvk) const override;
    void prefillHead() override;
    void fillHead(const MemTable& row) override;
    void checkWriter() const override;
    QVariant rowSk() const override;
    void writeOwnKey(MemTable& row) override;
    void readOwnKey(const MemTable& row, StoredKey& key) const override;
    void passToWriter(const StoredKey& old) override;

    bool m_mb;  // "МБ": the functional code stands for the programme
    // The edited row's appropriation-level code as it was loaded.
    QVariant m_oldKekvb;
};
