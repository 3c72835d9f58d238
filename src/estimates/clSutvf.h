#pragma once
// The other receipts of one annual row, by income or financing code, edited in place.
//
// TSutvfGrid is the grid editor shared by the editors of other receipts (of the estimate here, of
// its changes elsewhere): the window's own list of the receipts that belong to one estimate row,
// the kind choice (income or financing codes, whose book fills dm->dxMemR_DF), and the commands.
// Every change is written to the table at once, one record at a time:
//   - a list row keeps the number of the record it was loaded from or stored as (hidden column
//     REC) and the record's economic code (hidden column KEKV); an update or delete names that
//     record and keeps the row's identity (the columns that pick the listed rows and its code, as
//     loaded) in the condition as a guard, so it never reaches another spending unit's or another
//     row kind's receipts. The record number is only a hint (another copy may have compacted,
//     replaced or emptied the table since the load): under the table's save lock the record must
//     still hold every value the list read of the row (its state, code, amount, economic code);
//     otherwise nothing is written, the user is told, and the list is read again from the table;
//   - the column Kvk doubles as the row's state: 49 a new row not yet stored, 0 a row deleted
//     while the window is open (it stays in the list with the deletion image), any other value a
//     stored row;
//   - the list changes only after the statements behind it went through: a refused or failed cell
//     edit leaves the stored value in the cell, a failed delete leaves the row as it was, a new row
//     whose insert failed stays new.
// A concrete editor says which table it works on, which rows belong to its estimate row, how a
// new row is inserted, and its texts.

#include "data/StoredRow.h"
#include "platform/memdata/MemTable.h"
#include "platform/text/Currency.h"

#include <QDialog>
#include <QString>
#include <QVariantMap>

class DataGrid;
class QAction;
class QMenu;
class QPushButton;
class QStatusBar;
class QToolBar;
class QToolButton;
class RadioGroup;

class TSutvfGrid : public QDialog {
    Q_OBJECT
public:
    enum RowState { Deleted = 0, New = 49 };
    enum Kind { Income = 0, Financing = 1 };

    explicit TSutvfGrid(QWidget* parent = nullptr);
    ~TSutvfGrid() override;

    // Fills the list with the receipts of the chosen kind and dm->dxMemR_DF with that kind's code
    // book. Throws what the statements throw; the list and the book are then as they were.
    void load();

    Kind kind() const;
    bool income() const { return kind() == Income; }
    // The state of a list row (NULL counts as 0), and of the current row (-1 without one).
    int stateOf(int row) const;
    int currentState() const;

    // --- the commands (the buttons, the grid's menu and its cells call these)
    void acInsertItem4Click();           // "Додати запис" (Ins)
    void BitBtn2Click();                 // "OK"
    void acDeleteItem1Click();           // "Вилучити запис" (Ctrl+Del)
    void ToolButton6Click();             // help
    void cxKrPropertiesButtonClick();    // the "…" of the code cell, on the current row
    void cxRadioGroup1PropertiesChange();
    // The checks of a typed code and a typed amount on the current row, which still holds its old
    // values: a stored row is written at once. An empty result accepts the value; otherwise the
    // text to show (ia::SilentAbort: refused, its message already shown).
    QString cxKrPropertiesValidate(QVariant& value);
    QString cxSUTVFPropertiesValidate(QVariant& value);

    // A trimmed text as a whole number; std::runtime_error with the text a user reads otherwise.
    static int wholeNumber(const QString& text);

    // The controls.
    RadioGroup* cxRadioGroup1;
    QToolBar* ToolBar1;
    QToolButton* ToolButton4;  // add
    QToolButton* ToolButton5;  // delete
    QToolButton* ToolButton6;  // help
    QMenu* PopupMenu1;
    QAction* acInsertItem4;
    QAction* acDeleteItem1;
    DataGrid* cxGrid1;
    QPushButton* BitBtn2;  // "OK"
    QPushButton* bCancel;  // "Закрити"
    QStatusBar* StatusBar1;

    // The list: REC (record number, hidden), RecId ("№ з/п"), Kvk, Kr, SUTVF, N_kr, KEKV (hidden).
    MemTable list;

protected:
    // --- what a concrete editor gives
    // The file of the receipts table (a plain name; it goes into SQL through Connection::tableName).
    virtual QString tableFile() const = 0;
    // The condition that picks the receipts of the estimate row out of the table, on its bare
    // column names, with its parameters; every check, update and delete keeps it.
    virtual QString rowCondition() const = 0;
    virtual QVariantMap rowParams() const = 0;
    // The rows the list shows (by default those of the condition above), with their parameters.
    // An update or delete keeps this condition as the guard of the record it names, so every
    // listed row can be changed and deleted.
    virtual QString listCondition() const { return rowCondition(); }
    virtual QVariantMap listParams() const { return rowParams(); }
    // The rows among which the code of the current stored row must stay unique when it is
    // changed (by default those of the row condition). A list wider than the row condition names
    // the current row's record as :paRec here, to find the group it belongs to.
    virtual QString recordGroupCondition() const { return rowCondition(); }
    virtual QVariantMap recordGroupParams() const { return rowParams(); }
    // Appends a record for the receipt (the code in the kind's column, 0 in the other) and gives
    // its record number.
    virtual qint64 insertReceipt(qint64 kfd, qint64 kfb, Currency amount) = 0;
    // The state a row takes once stored (the estimate row's KVK).
    virtual int storedState() const = 0;
    virtual QString duplicateMessage() const = 0;
    virtual QString storedMessage() const = 0;
    virtual QString deleteQuestion() const = 0;

    // The caption of the amount column; call setUp() once the concrete editor is constructed.
    void setUp(const QString& amountCaption);

    QString quotedTable() const;
    // Appends a receipt by `statement` (its %1 the table): the receipt's own columns of the row it
    // belongs to, bound by name, with VZL (the current network row's under a district or city
    // level, else 0), the code in the kind's column and the amount. Gives the record number.
    qint64 insertRow(const QString& statement, const QVariantMap& rowColumns, qint64 kfd, qint64 kfb,
                     Currency amount) const;

private:
    // The list's rows for the kind, read whole: REC, Kvk, Kr, SUTVF, N_kr, KEKV.
    QList<QVariantList> readList(Kind kind) const;
    void fillList(const QList<QVariantList>& rows);
    void loadBook(Kind kind);
    // Stores the current new row: checks, insert, stored state, message. False when it was not
    // stored (the reason was shown).
    bool storeCurrent();
    // The check of a new row (1 to 3): the message, or empty.
    QString checkRow() const;
    // True when a stored record of the estimate row (ofRecord: of the current stored row's group)
    // holds the code in the kind's column.
    bool codeStored(qint64 code, bool ofRecord = false) const;
    // Whether dm->dxMemR_DF holds the code; moves it onto the code's row when it does.
    static bool bookHasCode(qint64 code);
    static QString bookName(qint64 code);
    // Writes a new value of the current stored row's code or amount, by its record and guard.
    void updateCurrent(const QString& column, const QVariant& value);
    void deleteCurrent();
    // The current stored row's record and guard, as the statements name them.
    QString recordCondition() const;
    QVariantMap recordParams() const;
    // The current stored row as the list read it, and whether its record still holds it (run
    // under the table's save lock). When it does not, the list is read again from the table and
    // `failure` is thrown: nothing may be written.
    RowImage currentAsRead() const;
    void requireRecordAsRead(const RowImage& read, const QString& failure);
    // The list read again, standing on the row that holds what `read` held, if any. Best effort.
    void showTableNow(const RowImage& read);

    QString codeMissing() const;
    QString codeUnknown() const;
    QString amountMissing() const;
    QString noRecordToChange() const;
    QString noRecordToDelete() const;

    int m_kind = Income;
    bool m_switching = false;
};

// The editor of the estimate's other receipts (table Zvdbf_gg.dbf of the current year).
class TfrmSutvf : public TSutvfGrid {
    Q_OBJECT
public:
    // The estimate row, as the nine texts of EditSutvf give it (trimmed; all but the budget
    // code whole numbers, else std::runtime_error with the text a user reads).
    struct EstimateRow {
        QString budget;
        int sk = 0, uzl = 0, srk = 0, kvk = 0, kpol = 0, kpk = 0, kfk = 0, kekv = 0;
    };
    static EstimateRow parseRow(const QStringList& texts);

    explicit TfrmSutvf(const EstimateRow& row, QWidget* parent = nullptr);

    const EstimateRow& estimateRow() const { return m_row; }

    static const QString qrInSutvf;

protected:
    QString tableFile() const override;
    QString rowCondition() const override;
    QVariantMap rowParams() const override;
    qint64 insertReceipt(qint64 kfd, qint64 kfb, Currency amount) override;
    int storedState() const override { return m_row.kvk; }
    QString duplicateMessage() const override;
    QString storedMessage() const override;
    QString deleteQuestion() const override;

private:
    EstimateRow m_row;
    QString m_table;
};

// The file name of the year's receipts table: "Zvdbf_26.dbf" in 2026.
QString sutvfTableFile();

// Opens the editor for an estimate row given by nine texts (budget code, SK, UZL, SRK, KVK,
// KPOL, KPK, KFK, KEKV). A text that is no whole number, or a list or book that cannot be read,
// shows its failure and the editor does not open.
void EditSutvf(const QString& budget, const QString& sk, const QString& uzl, const QString& srk,
               const QString& kvk, const QString& kpol, const QString& kpk, const QString& kfk,
               const QString& kekv);
