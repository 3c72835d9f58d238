#pragma once
// What the two certificate entry windows share: the department strip and the budget, the number
// and dates of the certificate, the programme (or functional) and economic codes with their pickers
// and the checks made on leaving them, the check before a save, the save through the open
// register's writer and the clear that readies the window for the next row of the same certificate.
//
// Certificate rows are only ever added. The window opens on the number and date of the row stored
// last, so that entry goes on under the certificate entered last, and stays open after each save.
// A save first runs the checks of the number and the two dates as leaving them would: a number
// longer than its field or an empty date never reaches the table, also when the save is pressed
// (F4) inside the field. There is no test for a row saved twice: the check of changes shows it.

#include "platform/text/Currency.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariant>

class ButtonEdit;
class DateEdit;
class FocusCheck;
class MemTable;
class MoneyEdit;
class QAction;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace chg {
class ChangesWriter;
}

class TfrmDovZmBase : public QDialog {
    Q_OBJECT
public:
    ~TfrmDovZmBase() override;

    // Readies the window for a new row: caption and row kind by the register's kind, the number and
    // date of the last stored certificate row, today as the input date, the current budget and its
    // department. Throws when the certificate table cannot be read.
    void prepare();

    // The checks made on leaving the fields (FocusCheck::run runs them as leaving would).
    void cxNminExit(FocusCheck& check);
    QString cxDtspExit() const;
    QString cxDatvvExit() const;
    QString cxKpkExit();
    QString cxKfkExit();
    QString cxKekvExit();
    // The picker buttons.
    void cxKpkButtonClick();
    void cxKfkButtonClick();
    void cxKekvButtonClick();

    // The faults of the row the save reports together, in their order.
    QStringList rowFaults() const;
    // The save: the checks of the number and the dates, the row check, the row into the register's
    // working set and through its writer into the table, then the clear. True when stored. A failed
    // store is shown and the window keeps its fields; the row is not left in the working set.
    bool acSaveExecute();
    // Empties the economic code and the amounts, reads the certificate totals again and puts the
    // focus on the programme code.
    void acClearExecute();

    int kind() const { return m_kind; }
    // The row kind shown.
    int sk() const;
    // The local budget enters the functional code, the state budget the programme code.
    bool localBudget() const { return m_local; }

    QLabel *cxkvk, *Panel8, *cxSk, *cxBudget, *Panel2, *Panel3, *Panel4;
    QLabel *laKpk, *laKfk;
    QLineEdit* cxNmin;
    DateEdit *cxDtsp, *cxDatvv;
    ButtonEdit *cxKpk, *cxKfk, *cxKekv;
    QPushButton *bSave, *bCut, *bCancel;
    QAction *acSave, *acClear;
    QStatusBar* StatusBar1;

    static const QString kNoNumber;    // also what a failed read of the totals shows
    static const QString kLongNumber;
    static const QString kNoDate;
    static const QString kNoInputDate;

protected:
    TfrmDovZmBase(chg::ChangesWriter& writer, QWidget* parent);

    // Builds the shared controls; layOut places them around the window's own `amounts`.
    void buildCommon();
    void layOut(QWidget* amounts, QWidget* totals, QWidget* fund = nullptr);
    // An amount in thousands of hryvnias, three decimals.
    static MoneyEdit* amountEdit(const char* name, bool editable);
    static QVariant number(const QString& text);
    // The certificate table of the kind the window reads and the register writes.
    QString table() const;
    chg::ChangesWriter& writer() const { return m_writer; }
    // Reads the totals through readTotals; a failure shows the message of an empty number.
    bool refreshTotals(const QString& nmin);

    // --- what each window does its own way
    virtual QString captionOfKind(int kind) const = 0;
    virtual int firstSk(int kind) const = 0;
    virtual QString tableOf(int kind) const = 0;
    virtual MemTable& workingSet() const = 0;
    // Reads the stored totals of the certificate `nmin` of the current KVK; throws on failure.
    virtual void readTotals(const QVariant& kvk, const QString& nmin) = 0;
    // The amount columns of the new row, the derived sum worked out from its parts.
    virtual void writeAmounts(MemTable& set) = 0;
    virtual void clearAmounts() = 0;
    virtual void callWriter() = 0;

    int m_kind = 1;
    bool m_local = false;

private:
    QString checkCode(ButtonEdit* field, MemTable& book, const QString& column, const QString& empty,
                      const QString& unknown, QLabel* name);
    void store();

    chg::ChangesWriter& m_writer;
    QString m_totalsNumber;
    QHBoxLayout* m_buttonRow = nullptr;
};
