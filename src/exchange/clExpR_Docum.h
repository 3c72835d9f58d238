#pragma once
// The export of the marked documents of a day and an account to exchange files on the medium.
//
// The window loads the legal commitments, financial commitments and payment orders of one date and
// one payer account into the data module's working sets, lets the user mark rows (OP 4) and writes
// the marked rows of the active page into a copy of the page's template in the data folder (the
// working file), which is then copied into the account's folder inside the folder the user chose
// in the save dialog (that folder stands for the medium; a file is never written at the root of
// the file system that holds it). The export only reads the document tables.
//
// What happens to the marks: a row written into the working file loses its mark, so the page shows
// what went out, also when the user then cancels the save dialog. When the working file cannot be
// made (the template cannot be copied, a row cannot be inserted) nothing is offered for saving and
// every row of that write gets its mark back: a half-filled or an earlier export's file is never
// handed over as this one. The rows are written into a work file beside the working file, which
// takes its place only when whole, so a failure leaves no half-filled file in the data folder.

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <stdexcept>

#include "platform/text/UserError.h"

class ButtonEdit;
class DataGrid;
class DateEdit;
class MemTable;
class QAction;
class QMenu;
class QStatusBar;
class QTabWidget;
class QToolBar;

namespace xexp {

// The three pages, in their order on the window.
enum class Page { Legal, Financial, Orders };

// Statements of the export. The commitment selection names its table on a line of its own.
QString selectCommitments(const QString& table);
extern const QString qrSelR_ZP;
extern const QString qrSelACC;  // the account cache, by the six masks and without a fund condition
// The INSERT of a page into a working file (its name goes through sql::Connection::fileTableName:
// the rows are written under the working file's hidden work name).
QString insertStatement(Page page, const QString& workingFile);
// The columns a page's INSERT names, in the table's order.
const QStringList& exchangeColumns(Page page);

// The names of the files.
QString templateName(Page page);  // "Zurzb1.Dbf", "Zfinzb.Dbf", "Zplat.Dbf"
// "f" + characters 6 to 8 of the trimmed account + "u.dbf" / "f.dbf"; "fplat.dbf" for orders.
QString workingFileName(Page page, const QString& account);
// The spending-unit code as text padded on the left with "0" to five characters (a longer one whole).
QString kpol5(const QVariant& kpol);
// "Fu" / "Ff" / "Fp" + KPOL(5) + DDMMYYYY + ".dbf".
QString offeredName(Page page, const QVariant& kpol, const QDate& date);
// Whether an account text (trimmed) may name a folder and a working file: digits only, at least one.
bool isAccountText(const QString& account);

// The values an exchange file gets for row `row` of a page's working set, by the value rules:
// OP 0; empty integers 0; empty dates blank; Latin "I" in the names (and the purpose and passport
// of an order); the programme and functional codes of commitments by the budget's kind `vidB`;
// KV 0 and the commitment numbers of an order only for a fund other than 0 outside inter-budget
// transfers. Keyed by column name.
QVariantMap exchangeValues(Page page, const MemTable& set, int row, const QString& vidB);

// The texts the user reads, per page.
QString needLoadText(Page page);    // "Потрібно завантажити ... !"
QString noMarksText(Page page);     // "Відсутні відмічені ... !"
QString writtenText(Page page);     // "Файл ... %1 зформовано!"
QString pageCaption(Page page);
extern const QString SaveCaption;   // "Зберегти документи в файлі DBF"
extern const QString NeedChoice;    // "Потрібно задати параметри відбору!"
extern const QString LoadFailed;    // "Неможливо загрузити файл " LF "помилкова структура"

// A step of the write that failed, with the user's text.
class ExportError : public std::runtime_error, public text::UserError {
public:
    explicit ExportError(const QString& message);
    QString userMessage() const override { return m_message; }

private:
    QString m_message;
};

// The working set of a page (dm->dxMemR_ZU, dxMemR_ZF, dxMemR_ZP).
MemTable& pageSet(Page page);

// Loads the three working sets with the documents of `date` and `account` that are not deleted
// (all three, whatever page is active). Throws what the statements throw; the sets replaced
// before the failure stay as loaded.
void loadDocuments(const QDate& date, const QString& account);

// Mark commands on a page's working set (OP 0 or blank <-> 4; other states stay).
void toggleMark(MemTable& set);
void markAll(MemTable& set, bool mark);

// The write of the marked rows of a page (all of it: messages, the working file, the save dialog,
// the copy to the medium). Returns the path written on the medium, empty when nothing was.
QString writeMarked(Page page, const QString& account);

}  // namespace xexp

class TfrmExpR_Docum : public QDialog {
    Q_OBJECT
public:
    explicit TfrmExpR_Docum(QWidget* parent = nullptr);
    ~TfrmExpR_Docum() override;

    DateEdit* stDa;
    ButtonEdit* aAccount;
    QToolBar* ToolBar1;
    QTabWidget* PageControl1;  // TabSheet1 legal, TabSheet2 financial, TabSheet3 orders
    DataGrid *dxDBGrid1, *vg, *dxDBGrid2;
    QMenu* PopupMenu1;
    QStatusBar* StatusBar1;

    QAction *acExec, *acEnable, *acEnableAll, *acRecallAll, *acSaveFplat, *ToolButton28, *acExit;

    // Opening: the first page, today's date, the account cache of every fund.
    void FormShow();
    void acExecExecute();
    void acEnableExecute();
    void acEnableAllExecute();
    void acRecallAllExecute();
    void acSaveFplatExecute();
    void ToolButton9Click();
    // Closing: the working sets are emptied; errors are ignored.
    void FormDestroy();

    xexp::Page activePage() const;
    DataGrid* grid(xexp::Page page) const;
    // The account cache with the export's own statement; false when it failed (its message shown).
    bool reloadAccounts();

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int r) override;

private:
    void applyColumns();
    void accountPick();
    bool m_closed = false;
};

// Creates the export window, shows it modally and frees it.
void ShowExpR_Docum();
