#pragma once
// What the change window of the annual estimate and the change window of the monthly plan share:
// the head (register number, certificate number and date, KVK and budget), the programme,
// department, spending-unit and economic-code fields with their pickers and the checks made on
// leaving them, the running totals of the certificate, the check of the whole row and the save
// through the open register's writer.
//
// Both windows write one row of the register's working set of changes. A window that adds stays
// open for the next row of the certificate; one that edits closes once the row is stored. The
// mode alone says which register the window serves: 1 / 0 the Ministry's, 11 / 12 the main
// spending unit's (its writer is found by chg::changesWriter).
//
// A save first runs the checks of the certificate number and the date as leaving them would: F4
// moves no focus, so without them a number too long for its column or an empty date could reach
// the table. The derived sums are worked out again by the save from their parts for the same
// reason.

#include "changes/ChangesContext.h"
#include "estimates/CodeEntryBase.h"
#include "platform/text/Currency.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class DateEdit;
class MemTable;
class MoneyEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QSpinBox;

// The code fields, their checks, the network of the department, the fill of a new row and the save
// through the writer are those of the estimates' entry dialogs.
class TfrmKoshtZmBase : public TfrmCodeEntryBase {
    Q_OBJECT
public:
    ~TfrmKoshtZmBase() override;

    // Fills the window for its mode: a new row (add modes) or the set's current row (edit modes).
    // Throws at the first step that fails: a window that could not read its defaults or show the
    // stored row is never opened (a save would overwrite the row with blanks).
    void prepare() override;

    // The checks made on leaving the certificate's number and date: the text of the refusal, or
    // empty when the field may be left. The number's check also reads the totals again.
    QString cxNdovExit();
    QString DatExit();
    // The picker buttons.
    void cxKpkButtonClick() override;
    void cxKfkButtonClick() override;
    void cxUzlButtonClick() override;
    void cxKpolButtonClick() override;
    void cxKekvButtonClick() override;

    // The faults of the row in the order they are reported, and the check showing them in one box.
    QStringList rowFaults();
    bool validateRow() override;

    // Empties the economic code and the amounts and reads the totals again.
    void acClearExecute() override;

    bool adding() const override { return m_add; }
    bool editing() const override { return m_mode == 0 || m_mode == 12; }
    // The kind of schedule of the register (1, 2 or 3) and the row kind shown.
    int kind() const { return m_kind; }
    int sk() const;

    QLabel* cxSk;
    QSpinBox* BaseNum;
    QLineEdit* cxNdov;
    DateEdit* Dat;

    static const QString kNoNumber;

protected:
    TfrmKoshtZmBase(MemTable& set, int mode, QWidget* parent);

    // One running total of the certificate: the stored sum of a column over the rows of one KVK,
    // certificate number and row kind, shown with the amount being typed.
    struct Total {
        QString column;
        MoneyEdit* field = nullptr;
        bool ran = false;  // read since the window opened
        Currency sum;      // the stored sum last read
        Currency old;      // the edited row's amount as it was loaded
    };
    static Total makeTotal(const QString& column, MoneyEdit* field);
    // Reads every total for a KVK, number and row kind and shows them with the typed amounts.
    void readTotals(const QVariant& kvk, const QString& nom, int sk);
    // Shows a total that was read: the stored sum with the amount typed (less the loaded one).
    void showTotal(Total& total, Currency typed);

    // The change table of the register's kind for today's year.
    QString changeTableName() const;
    // The captions end by the register.
    bool mainUnit() const { return m_mode == 11 || m_mode == 12; }

    // The head rows (budget, row kind, numbers and date) into `g` from `row`; returns the next row.
    int addHeadRows(QGridLayout* g, int row, QWidget* besideDate);

    // --- what each window does its own way
    virtual QString captionOfSk(int sk) const = 0;
    virtual int newRowSk() const = 0;
    virtual QString newCaption() const = 0;
    virtual QString duplicateTail() const = 0;
    virtual void clearAmounts() = 0;
    virtual std::vector<Total*> totals() = 0;
    // The amount a total adds to its stored sum.
    virtual Currency typedAmount(const Total& total) const = 0;

    // --- the estimates' hooks, as the change windows fill them
    QString entryTable() const override;
    QString entryColumns() const override;
    bool checkBeforeSave() override;
    MemTable& kpkBook() const override;
    QString kvkName(const QVariant& kvk) const override;
    void prefillHead() override;
    void fillHead(const MemTable& row) override;
    void programmeLeft() override;
    void unitLeft() override;
    void prefillTotals(bool singleUnit) override;
    void fillFromRow() override;
    bool keyChanged() const override;
    void checkWriter() const override;
    QVariant rowSk() const override;
    void writeOwnKey(MemTable& row) override;
    void readOwnKey(const MemTable& row, StoredKey& key) const override;
    void passToWriter(const StoredKey& old) override;

    chg::ChangesWriter* m_writer;
    bool m_add;
    int m_kind;
    // The edited row's certificate number as it was loaded.
    QVariant m_oldNom;

private:
    void buildHead();
};
