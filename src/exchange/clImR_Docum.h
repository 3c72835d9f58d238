#pragma once
// The viewer of exchange files: the documents of a written file, their delete from the file and their prints.
//
// Each of the three pages (legal commitments, financial commitments, payment orders) shows one
// file of its kind, read where it lies on a connection of its own that cannot write; only the
// delete of a row writes, and then to exactly that row's record.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

class DataGrid;
class MemTable;
class QAction;
class QMenu;
class QTabWidget;
class QToolBar;
class QToolButton;
struct GridBand;
struct GridColumn;

namespace imr {

enum class Page { Legal = 0, Financial = 1, Orders = 2 };

// What the page's open dialog offers.
QString dialogFilter(Page page);
inline const QString kDialogTitle = QStringLiteral("Документи в файлі DBF на ГМД");

// The chosen path as the window keeps it: the file's own name and the folder that holds it.
struct ChosenFile {
    QString name;
    QString folder;
    bool operator==(const ChosenFile&) const = default;
};
ChosenFile splitChosenPath(const QString& path);

// The name the read gives each row's record number. A dBase field name has at most ten
// characters, so no column of a file can take it.
inline const QString kRecordColumn = QStringLiteral("RECORD_NUMBER");

// The texts the user reads.
inline const QString kLoadError =
    QStringLiteral("Неможливо загрузити файл\r\n помилкова структура або відсутній драйвер");
inline const QString kEmptyFile = QStringLiteral("По вказаних параметрах відсутня інформація!");
QString deleteQuestion(Page page);

// The columns of each page's grid (state image first) and the two captions over them.
QVector<GridColumn> pageColumns(Page page);
QVector<GridBand> pageBands(Page page, const QVector<GridColumn>& shown);

// The row's key the delete checks against the record before it touches it: orders ND; commitments
// NREE, NP, RRAX and DATER.
QStringList deleteKey(Page page);

// Reads the exchange file `name` of `folder` into `target` for `page`, each row with its record
// number in kRecordColumn. The file must be a whole dBase table with the page's exchange layout;
// otherwise this throws and `target` is left as it was.
void readExchangeFile(Page page, const QString& name, const QString& folder, MemTable& target);

}  // namespace imr

class TfrmImR_Docum : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImR_Docum(QWidget* parent = nullptr);
    ~TfrmImR_Docum() override;

    QToolBar* ToolBar1;
    QToolButton* tbPrint;  // "Друк ": plain on the commitment pages, with a drop-down on the order page
    QMenu* pmPrint;        // the print button's drop-down on the order page
    QTabWidget* PageControl1;
    DataGrid *dxDBGrid1, *dxDBGrid2, *vg;  // legal, financial, payment orders
    QMenu *pmCommit, *pmOrders;            // the grids' pop-up menus

    QAction *Action1, *acDelete, *acPrintReeUF, *acPrintPd, *acPrintRee, *Action8, *acExit;

    void FormShow();
    void PageControl1Change();
    // Opens a file on the active page.
    void Action1Execute();
    // Deletes the current row of the active page from its file.
    void acDeleteExecute();
    void acPrintReeUFExecute();
    void acPrintPdExecute();
    void acPrintReeExecute();
    void ToolButton6Click();  // help of the active page
    void FormDestroy();

    imr::Page activePage() const;
    void setActivePage(imr::Page page);
    DataGrid* grid(imr::Page page) const;
    static MemTable& pageSet(imr::Page page);
    // The file shown on a page (both empty until one was opened there).
    const imr::ChosenFile& pageFile(imr::Page page) const { return m_files[size_t(page)]; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void applyColumns(imr::Page page);
    void deleteRow(imr::Page page);
    bool m_closed = false;
    std::array<imr::ChosenFile, 3> m_files;
};

// Creates the viewer, shows it modally and frees it.
void ShowImR_Docum();
