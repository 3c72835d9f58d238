#pragma once
// TExcelReport: fills a workbook from a template. Each Execute writes the rows of one data set into
// one sheet and fills the template's named cells with the caller's parameters; problems go to the
// warning manager. The last Finish that lets the workbook go writes it as "<template><n>.xlsx"
// into the "Звіти" folder of the user's documents and hands it to the desktop.
//
// What a template may carry (see resources/templates/README.md): a block named "Data" that
// receives the rows, a field list "NN", named cells filled from parameters ("Date", ...), metadata
// rows "Meta_Delete" with the flags "Meta_Col1Mis" / "Meta_AutoNum", and the page header and footer
// texts that the "^PageSetup_CenterHeader" / "^PageSetup_CenterFooter" parameters format.

#include "xlreport/Comm.h"
#include "xlreport/WarnMgrStd.h"
#include "xlreport/XlUt.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

class MemTable;
class QWidget;
namespace sql {
class Connection;
}

// Names with a meaning of their own in a template, in this order.
extern const QStringList ExcelReservedNames;

// Statements a template's own query must not contain, upper-case.
class TQueryInjectionList : public QStringList {
public:
    TQueryInjectionList();
    // The keyword the query holds as a whole word (bounded by the text's ends, control characters,
    // blanks or ASCII punctuation), searched from the list's last entry to its first; empty if none.
    QString Find(const QString& query) const;
};

struct TExcelParam {
    QString Name;
    TOpenArrayProxy Values;
};

class TExcelReport {
public:
    // KeepFlags: what Finish keeps.
    enum : quint16 {
        kfDataSet = 1,
        kfConnection = 2,
        kfSheet = 4,           // also keeps the workbook and the application
        kfWorkbook = 8,        // also keeps the application
        kfExcel = 16,
        kfConnectionString = 32,
        kfQueryText = 64,
        kfParams = 256,
        kfNoMessageList = 512,  // Finish does not call the notifier's Finish
        kfExcelSettings = 4096,
    };
    // OwnFlags: what the engine made itself.
    enum : quint16 { ofDataSet = 1, ofConnection = 2, ofExcel = 16, ofConnectionString = 32, ofQueryText = 64 };
    // Options read from the template.
    enum : quint8 { optCol1Mis = 1, optAutoNum = 2 };

    // With a warning manager of its own for the owner window, captioned "Звіт у форматі Microsoft Excel".
    static std::unique_ptr<TExcelReport> Create(QWidget* owner);
    // With the given warning manager, or a new one without owner window.
    static std::unique_ptr<TExcelReport> CreateWithNotifier(IWarnMgrNtfPtr notifier);
    ~TExcelReport();
    TExcelReport(const TExcelReport&) = delete;
    TExcelReport& operator=(const TExcelReport&) = delete;

    void SetTemplate(const QString& fileName);
    void SetConnection(sql::Connection* connection);
    void SetDataSet(MemTable* dataSet);
    void SetParam(const QString& name, const QVariantList& values);
    void SetSheetIndex(int index);
    // Fills one sheet. Raises nothing: every problem goes to the warning manager.
    void Execute();
    // Releases what KeepFlags does not keep (a released workbook is written and opened).
    void Finish(bool silent);
    bool Notify(int type, int code, WarnMgrNtf_Rez_E flags, const QString& operation, const QString& message);

    MemTable* DataSet = nullptr;
    sql::Connection* Connection = nullptr;
    QString TemplateFile;
    int SheetIndex = 1;
    XlObject Sheet;
    XlObject Workbook;
    XlApp ExcelApp;
    QVector<TExcelParam> Params;
    quint16 KeepFlags = 0;
    quint16 OwnFlags = 0;
    quint8 Options = 0;
    IWarnMgrNtfPtr Notifier;
    quint8 StartMode = 2;
    QString QueryText;
    QString ConnectionString;
    TQueryInjectionList Keywords;

private:
    explicit TExcelReport(IWarnMgrNtfPtr notifier);
    QString operation() const;
    void executeSteps();
    void templateQuery();
    void openOwnDataSet();
    void readMetadata();
    void fill();
    void fillParameters();
    void fillPageTexts();
    void fillWorkbookNames();
    void releaseWorkbook();

    std::unique_ptr<MemTable> m_ownDataSet;
    bool m_queryPending = false;
};

// The folder filled workbooks are written to: "Звіти" under the user's documents folder, unless
// set otherwise (an empty text restores it).
QString ReportsFolder();
void SetReportsFolder(const QString& folder);

// The row ranges the first block row is filled down over: 2000 rows each, every one starting on
// the last row of the one before (for R = 5, N = 2500: (5, 2004), (2004, 2504)).
QVector<QPair<int, int>> FillDownRanges(int firstRow, int records);
// The chunks the records are written in: (first record, count), 4000 records each.
QVector<QPair<int, int>> WriteChunks(int records);

// Why a template's own query may not run: "" when it is a single SELECT (nothing but blanks after
// its end), else the offending word (the first word of another statement, or ";" for a second one).
QString TemplateQueryRefusal(const QString& query);
// Runs a template's own query on a read-only connection of `folder` that refuses to attach,
// detach, change settings, open transactions or write anything, and loads the rows into `table`.
void RunTemplateQuery(const QString& folder, const QString& query, MemTable& table);
