#pragma once
// The register of the financial commitments of an exchange file. The file is read in place.
//
// Also what both commitment registers share: the long title band made from the file's first
// row and the settings, the signatures of the summary, and the names printed for the codes.

#include "documents/orders/clR_ZPRPrint.h"
#include "platform/report/FormKit.h"

#include <QString>

#include <functional>
#include <memory>

// Any error on the way shows kCommitLoadError in a message box; an empty file shows nothing.
void PrintCommitFinRegister(const QString& FileName, const QString& Folder);

namespace regprint {

// What the commitment registers say when a file cannot be read or printed.
extern const QString kCommitLoadError;

// The names and codes of the title band, by the current VidB and the reference caches; a code
// the caches do not hold gives an empty name.
// The KVK's name: "ДБ": Namek of the programme whose Kpk is KVK x 10000; otherwise the current
// budget's NaVk, or when that is empty Namek of the departmental code KVK (none while that set is
// closed).
QString kvkName(const QVariant& kvk);
// The programme's name: "ДБ" Namep of the programme KPK; "ТКВМБ" Namep of the functional code
// KFK; otherwise Namep of the local programme KPK.
QString programmeName(const QVariant& kpk, const QVariant& kfk);
// "ТКВМБ": KFK padded to 6; otherwise KPK padded to 7.
QString programmeCode(const QVariant& kpk, const QVariant& kfk);
// cxSrk when it is "1", "2", "3" or "9", else nothing.
QString levelText();
// "загальний" for SK 0 or 1, "спеціальний" above 1, nothing else.
QString fundName(const QVariant& sk);

// The frame of a commitment register: A4 portrait, the title band from the first row, the page
// footer, and the signatures; the column header, detail and the rest of the summary are the
// register's own.
class TCommitRegisterForm {
public:
    virtual ~TCommitRegisterForm() = default;

    void setDataSet(MemTable& rows);
    report::Document layout() const { return qrReport.layout(); }
    void preview() const;

    report::Report qrReport;

protected:
    struct TitleTexts {
        QString annex;    // "Додаток 1" / "Додаток 2"
        QString heading;  // the register's name
        QString closing;  // the line over the table
    };
    void buildFrame(const TitleTexts& texts);
    // The chief accountant and the performer from `top` of the summary; returns the bottom.
    double addSignatures(report::Band& summary, double top);
    // Functions of the current row for the bands.
    report::kit::Value text(const QString& column) const;
    report::kit::Value date(const QString& column) const;
    report::kit::Value amount(const QString& column) const;
    report::kit::Value number() const;

    MemTable* m_rows = nullptr;
};

// The entry of a commitment register: reads the exchange file (`columns`, `kindOfFile` as
// readExchangeFile takes them), and when it has rows previews them in the form `makeForm` makes.
// Any failure shows kCommitLoadError; an empty file shows nothing.
void printCommitRegister(const QString& fileName, const QString& folder, const QList<Column>& columns,
                         const QString& kindOfFile,
                         const std::function<std::unique_ptr<TCommitRegisterForm>()>& makeForm);

}  // namespace regprint

class TfrmR_FPrint : public regprint::TCommitRegisterForm {
public:
    // What the form reads of a file with the layout of FINZB.dbf.
    static const QList<regprint::Column> printedColumns;

    TfrmR_FPrint();

    // The note column: NOTE (the due date) and DATERZ as dd.MM.yyyy joined by ", ".
    static QString noteText(const QDate& note, const QDate& daterz);
};
