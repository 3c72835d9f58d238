#pragma once
// What the annual estimate dialog and the monthly plan dialog share beyond the code fields of
// every entry dialog: the row kind shown, the running totals over the year table of the register's
// kind, the check of the whole row before a save and the register's writer.
//
// Both dialogs write one row of dm->dxMemZvdb_gg. The derived sums are worked out again by the save
// from their parts, whatever the screen showed last: a save by F4 moves no focus, so the sums
// recomputed on leaving a field may still be stale then.

#include "estimates/CodeEntryBase.h"
#include "platform/text/Currency.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <vector>

class MemTable;
class MoneyEdit;
class QLabel;

namespace est {

// A fill of an edited row that cannot be completed: its text is the user's.
using KoshtFillError = EntryFillError;

// The year table of a kind of schedule for today's year: "Zvdb_26.dbf", "Zkdb_26.dbf", "Zpdb_26.dbf".
QString koshtYearTable(int kind);

// The name shown beside a KVK: under "ДБ" that of the state programme whose code is the KVK
// followed by four zeros (empty when there is none); under the other kinds of budget the current
// budget's NaVk, or when that is empty the name of the KVK in the local KVK book.
QString koshtKvkName(const QVariant& kvk);

}  // namespace est

class TfrmKoshtBase : public TfrmCodeEntryBase {
    Q_OBJECT
public:
    ~TfrmKoshtBase() override;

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

    // Empties the economic code and the amounts and brings the totals up to date.
    void acClearExecute() override;

    // The kind of schedule of the register (1, 2 or 3).
    int kind() const { return m_kind; }
    // The row kind shown.
    int sk() const;

    // The control of the row kind.
    QLabel* cxSk;

protected:
    TfrmKoshtBase(int mode, QWidget* parent);

    // One running total: the stored sum of an amount column over the rows of one KVK, programme
    // code or spending unit and one row kind.
    struct Total {
        enum By { Kvk, Programme, Unit };
        QString column;  // SUTVG, SUTVSG or SUTVR
        By by = Kvk;
        MoneyEdit* field = nullptr;
        bool ran = false;     // its query ran since the dialog opened
        QVariantMap params;   // the parameters it last ran with
        Currency sum;         // the sum it last gave
    };
    static Total makeTotal(const QString& column, Total::By by, MoneyEdit* field);

    // Runs a total with these parameters and shows its stored sum.
    void runTotal(Total& total, const QVariantMap& params);
    // Runs it when it has not run and its code field holds a code; false when it did not run.
    bool runIfNotRun(Total& total);
    // The parameters of a total for the current fields.
    QVariantMap kvkParams(const QVariant& kvk, int sk) const;
    QVariantMap programmeParams(int sk) const;
    QVariantMap unitParams(const QVariant& kvk, int sk) const;

    // --- what each dialog does its own way
    virtual QString captionOfSk(int sk) const = 0;
    // The row kind of a new row for the register's kind.
    virtual int newRowSk() const = 0;
    virtual QString newCaption() const = 0;
    // The end of the duplicate fault.
    virtual QString duplicateTail() const = 0;
    // Empties the amounts.
    virtual void clearAmounts() = 0;
    // Every total of the dialog.
    virtual std::vector<Total*> totals() = 0;

    QString entryTable() const override;
    MemTable& kpkBook() const override;
    QString kvkName(const QVariant& kvk) const override;
    void prefillHead() override;
    void fillHead(const MemTable& row) override;
    void checkWriter() const override;
    QVariant rowSk() const override;
    void passToWriter(const StoredKey& old) override;

    int m_kind;
    bool m_tkvmb;
};
