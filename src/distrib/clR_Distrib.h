#pragma once
// The distribution register: the distributions of an account and a date, kept and archived.
//
// The current distribution lives in Vdd.dbf (the rows of exactly one number), the ones set aside in
// VddArh.dbf. The working set dm->dxMemR_DR holds the rows of Vdd.dbf, each with the running number
// the grid shows ("RecId") and, in a hidden column (kRecNoColumn), the record it was read from or
// written to. That number is only a hint: an edit or a delete writes the record only while it still
// holds every value the register read of it (a financing row and a payment row of one recipient
// legitimately share the key, and a record number may name another row once another copy has
// emptied or compacted the table).
//
// Other copies of the program may work on the same folder. "Новий", loading, a number change and
// the writer decide from Vdd.dbf and VddArh.dbf as they are while they hold the save lock of both,
// not from what the window read before: another copy may have set the distribution aside or made
// another one current meanwhile. The window then shows the tables as they are and tells the user;
// a row meant for a distribution that is no longer current is refused, never stored under another,
// and no edit, delete, number, date or signers' change goes through a distribution set aside.
// A number, date or signers' change writes the rows Vdd.dbf holds; when those are not the rows shown
// (another copy deleted, added or changed one), the window then shows them and says so. "Записати"
// and "Друк" go on only while the rows shown are what the table holds; otherwise the window shows
// the table again, says so, and writes and prints nothing.

#include "distrib/DistribContext.h"
#include "distrib/RegisterWindow.h"

#include <QDate>
#include <QString>
#include <QVector>

class QAction;
class QLineEdit;
class QMenu;
class QSpinBox;
class QToolButton;
class RadioGroup;

void ShowR_Distrib();

namespace distr {
// The hidden column of dm->dxMemR_DR with each row's record number in Vdd.dbf (null on a row not
// yet stored) and the running number "№ з/п" the grid shows.
inline const QString kRecNoColumn = QStringLiteral("RECNO");
inline const QString kRecIdColumn = QStringLiteral("RecId");
// The 36 columns of Vdd.dbf in the order the writer inserts them.
const QStringList& vddColumns();
}  // namespace distr

// An archived distribution: its number and date, as the archive menu's items carry them.
struct TNumDate {
    int Num = 0;
    QDate Date;
    bool operator==(const TNumDate&) const = default;
};

class TfrmR_Distrib : public distr::RegisterWindow, public distr::DistribContext {
    Q_OBJECT
public:
    explicit TfrmR_Distrib(QWidget* parent = nullptr);
    ~TfrmR_Distrib() override;

    // --- DistribContext
    QString BaseNum() const override;
    QString cxAccount() const override;
    QString cxDagl() const override;
    QString cxBudget() const override;
    QString cxSk() const override;
    void acSaveDExecute(QObject* Sender) override;

    // --- the window's operations, callable by tests on a window that is not shown
    // What the window does as it is shown. Throws (the register then does not open) when the
    // archive or, at levels 2 and 3, the departments cannot be read.
    void FormShow();
    void acNewExecute() override;
    // Loads archived distribution `num`; 0 is "Завантажити" without a chosen item (F9): the current
    // distribution is archived when its number is not, and Vdd.dbf is read again, never emptied.
    void acExecExecute(int num = 0);
    void acInsertExecute() override;
    void acDeleteExecute() override;
    void ToolButton11Click();  // the signers from the settings into every row
    // "Записати": the marked rows into the exchange file, while they are what Vdd.dbf holds.
    void acSaveVddClick();
    void acPrintDistrExecute() override;
    void acExitExecute() override;
    void cxDaglExit() override;
    void BaseNumExit();
    void cxAccountChange();
    // The credit accounts of the account shown (dm->dxMemAccKr), which the grid's recipient checks use.
    void loadCreditAccounts();
    // Rebuilds the archive list and its menu; throws what reading VddArh.dbf throws, the menu's
    // items then stay as they were.
    void FillArchiveMenu();

    // --- grid editing: one cell at a time, checked against the books and written at once
    void CheckField(const QString& field, const QVariant& value) override;
    // Sets one column of the current row's record in Vdd.dbf.
    void UpdateField(const QString& field, const QVariant& value) override;
    void cellEdited(const QString& field, QVariant& value) override;
    // The "…" button of the cells "Код ГУЗЛВ", "Код УЗЛ", "МФО" and "№ рахунку".
    void cellPicker(const QString& field) override;

    const QVector<TNumDate>& archive() const { return m_archive; }
    int rememberedNumber() const { return m_num; }
    QDate rememberedDate() const { return m_date; }

    QLineEdit* cxSkEdit;
    RadioGroup* cxDk;
    QSpinBox* BaseNumEdit;
    QAction* acSigners;
    QToolButton* tbArchive;
    QMenu* pmArchive;

    static const QString kCaptionDb;
    static const QString kCaption;
    static const QString kNoObl;
    static const QString kBadFile;
    static const QString kDeleteQuestion;
    static const QString kSignersQuestion;
    static const QString kInserted;
    static const QString kNoNumber;
    static const QString kNoAccount;
    // A row's record no longer holds what the register read (another copy changed or removed it).
    static const QString kRecordChanged;
    // The rows shown were not what Vdd.dbf held (another copy changed, deleted or added rows): a
    // change of every row went into the rows stored, the exchange file was not written, nothing was
    // printed; the register shows the distribution again.
    static const QString kRowsChangedWritten;
    static const QString kRowsChangedNoFile;
    static const QString kRowsChangedNoPrint;

    // The texts of a state another copy of the program has changed: the current distribution is
    // now `shown` (Vdd.dbf holds its rows); `andNew` adds how to start a new one all the same.
    static QString changedElsewhereText(int shown, bool andNew);
    // "Новий" found the distribution `old` it showed set aside by another copy, and `current` begun.
    static QString setAsideElsewhereText(int old, int current);

protected:
    MemTable& rows() const override;
    QString recordTable() const override;
    QStringList saveTables() const override;
    // Vdd.dbf holds the distribution shown (or it is a new one, or a loaded archived one whose rows
    // this window deleted, still empty); otherwise the register shows what another copy made of it:
    // another distribution made current, or the one shown set aside and a new one begun.
    bool stillShown() override;
    void reload() override;
    QString recordChangedText() const override;
    qint64 storedRowCount() const override;
    QString staleText(StaleAt at) const override;

private:
    void build();
    QString table(const QString& name) const;
    bool inArchive(int num) const;
    // The archive list as VddArh.dbf holds it now.
    QVector<TNumDate> readArchive() const;
    void fillMenu();
    // Reads the archive list again, its menu rebuilt only when it changed.
    void rereadArchive();
    // The number after the last archived one.
    int nextNumber() const;
    // The numbers the records of Vdd.dbf carry now, ascending: one, or none when it is empty.
    QList<int> storedNumbers() const;
    // When Vdd.dbf holds (`numbers`) another distribution than the one shown, since another copy
    // made it current: shows it, with the text of `onNew` "Новий", and returns true.
    bool showsOtherCurrent(const QList<int>& numbers, bool onNew);
    // Whether the working set shows a row stored in Vdd.dbf and not deleted.
    bool showsStoredRows() const;
    // Sets the current distribution aside before another takes its place: the rows of each number
    // Vdd.dbf holds that the archive does not, or, with `replace`, that differ from the archived
    // rows of their number, which they replace. Returns true when the archive list may have
    // changed. Run under the save lock of both tables.
    bool archiveCurrent(bool replace);
    // Vdd.dbf replaced by a copy of its template under the table's lock: an append of another copy
    // waits for it and then goes into the empty table.
    void emptyVdd();
    // The header of a new distribution, its number aside.
    void newHeader();
    void setNumber(int num);
    // The window shows Vdd.dbf as it is now: its rows, or, when it is empty and the number shown
    // was set aside, the next new distribution.
    void refresh();
    // Why the row of distribution `num` may not be stored now; empty when it may.
    QString rowRefusal(int num);
    // Remembers whether the rows shown were loaded from the archive.
    void noteLoaded();
    void loadCurrent();
    void headerFill();
    void setFund(const QVariant& sk);
    // Whether the distribution shown was set aside by another copy's "Новий", by what Vdd.dbf holds
    // now (`numbers`) and the archive list.
    bool setAsideElsewhere(const QList<int>& numbers) const;
    QVector<TNumDate> m_archive;
    int m_num = 0;
    QDate m_date;
    // The archived number whose rows Vdd.dbf held when the window last read it (0 for none): rows
    // may go on being added to it even when all that were there are deleted.
    int m_loaded = 0;
};
