#pragma once
// The distribution register: the distributions of an account and a date, kept and archived.
//
// The current distribution lives in Vdd.dbf (the rows of exactly one number), the ones set aside in
// VddArh.dbf. The working set dm->dxMemR_DR holds the rows of Vdd.dbf, each with the running number
// the grid shows ("RecId") and, in a hidden column (kRecNoColumn), the record it was read from or
// written to: the delete names that record and keeps the row's key as a guard, since a financing
// row and a payment row of one recipient legitimately share the key.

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

protected:
    MemTable& rows() const override;

private:
    void build();
    QString table(const QString& name) const;
    bool inArchive(int num) const;
    // Sets the current distribution aside before another takes its place. Returns true when
    // something was written to the archive. `replace`: an archived number whose rows differ from
    // its archived rows gets them replaced.
    bool archiveCurrent(bool replace);
    void emptyVdd();
    void loadCurrent();
    void headerFill();
    void setFund(const QVariant& sk);
    void restoreCurrentRow();
    QVector<TNumDate> m_archive;
    int m_num = 0;
    QDate m_date;
};
