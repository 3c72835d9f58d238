#pragma once
// What the six print forms of the estimates register share: reading a work table with the names of
// its spending units and treasury bodies, the amount cells' formatting, the treasury-body code, the
// name of the main spending unit, the plan titles and the column tables the bands are made from.

#include "platform/memdata/MemTable.h"
#include "platform/report/FormKit.h"
#include "platform/text/Currency.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <stdexcept>

namespace sql {
class Connection;
}

namespace est::forms {

// A print that cannot go on for a reason of its own data (an approved sum without words); its
// text is for the user's box.
struct FormError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline const QString kWholeMask = QStringLiteral("### ### ### ##0");
inline const QString kKopMask = QStringLiteral("### ### ### ##0.00");
inline const QString kZdbrTmp = QStringLiteral("ZdbrTmp.dbf");
inline const QString kZdbmTmp = QStringLiteral("ZdbmTmp.dbf");
inline const QString kUzl = QStringLiteral("Uzl.Dbf");

// SumK is "коп.": amounts show their kopecks.
bool kopecks();

// A numeric value of a row: NULL (an empty field) as 0.
Currency money(const QVariant& value);
qint64 whole(const QVariant& value);

// The sum of these columns of a row.
Currency sumOf(const MemTable& rows, int row, const QStringList& columns);

// An amount of a line: the value as the mask shows it (kopecks under "коп.", else whole hryvnias),
// read back without its blanks. 0 prints blank unless `zeroShows`; under "коп." the number is
// shown again with kopecks only when it has them, otherwise the masked text stays.
QString amountCell(Currency value, bool zeroShows);
// A total: with kopecks only when it has them, whatever SumK says.
QString totalText(Currency value);
// The approved sum of an individual form: as amountCell, then shown with kopecks only when the
// masked value has them (so without "коп." it is whole hryvnias), 0 as "0".
QString approvedText(Currency value);

// "12 05": UZL, a blank and VZL padded to two digits; UZL alone under cxRiv "1".
QString treasuryCode(const QVariant& uzl, const QVariant& vzl);
// A code padded on the left with "0" to two digits.
QString twoDigits(const QVariant& value);
// Trimmed and cut to 125 characters (the positions of the signers).
QString position125(const QString& text);

// Reads the work table into `rows` with two names joined to every line: N_kpol, the spending unit's
// full name from the network Fpo.dbf (by KPOL and treasury body UZL, as the exchange files name a
// unit), and N_uzl, the treasury body's name from the copy of Uzl.Dbf in the same folder.
// `specialOnly` keeps the lines with a special-fund amount; `orderBy` is the form's order.
void loadWorkTable(MemTable& rows, sql::Connection& db, const QString& table, bool specialOnly,
                   const QString& orderBy);

// Copies NDI's book of treasury bodies into the data folder, where the work table's statement
// finds it; removes that copy.
void copyUzl(const QString& dataFolder);
void deleteUzl(const QString& dataFolder);

// The name of the main spending unit of a departmental code.
// The consolidated forms: outside the state budget the current budget's NaVk when it has one.
// `zppName`: the column of the programmes' cache that names a unit in the state budget (the full
// name, or "Namek", the short one, where a form wants it).
QString mainUnitName(const QVariant& kvk, bool stateBudget, bool preferNaVk,
                     const QString& zppName = QStringLiteral("Namep"));

// The three lines of a plan's title by the row kind of its first line.
QStringList consolidatedPlanTitle(qint64 skr, bool stateBudget, int year);
QStringList individualPlanTitle(qint64 skr, bool stateBudget, int year);

// The programme code of a certificate-like heading: KPKR of seven digits, or KFKR of six under
// "ТКВМБ"; and its name from the book of the budget's classification (the state budget's
// programmes, the local programmes under "ПКВМБ", else the functional codes), empty when none.
QString programmeCode(qint64 kpk, qint64 kfk);
QString programmeName(qint64 kpk, qint64 kfk);

// A line's font in the name and code columns, and the font it makes of a column's font.
enum class LineStyle { BoldCentred, Bold, BoldItalic, Italic, Regular };
report::Font styled(report::Font f, LineStyle s);

// A column of a form's table: what its cells show.
struct Column {
    enum Kind { Level, Code, Kekv, Amount };
    Kind kind = Amount;
    QString name;         // element name in the bands
    double width = 20;
    QStringList fields;   // the amount columns summed in this cell
};

// A caption of the column header: its cell in the caption grid.
struct HeaderCaption {
    QString name;
    int col = 0, row = 0;
    QString text;
    int colSpan = 1, rowSpan = 1;
};

struct TableSpec {
    QList<Column> columns;
    QList<double> headerRows;
    QList<HeaderCaption> captions;

    report::kit::ColumnGrid grid(double left = 0) const;
    // The columns' indexes of the amounts, in order.
    QList<int> amountColumns() const;
    // The width of the columns before the first amount.
    double leadWidth() const;
    // The boxed captions of the column header.
    void addHeader(report::Band& band, const report::Font& font) const;
    // One framed cell per column of a table line, named after its column, showing `cell(column)`.
    void addCells(report::Band& band, double height, const std::function<QString(const Column&)>& cell,
                  const report::Font& font, const report::Font& amountFont) const;
    // Framed cells of the amount columns only (footers, headers of groups), `amount(i)` the text
    // of the i-th amount column.
    void addAmounts(report::Band& band, double top, double height, const std::function<QString(int)>& amount,
                    const report::Font& font) const;
};

// The receipt columns of a special-fund breakdown from column `first` on: the services group of
// five (its caption `services`), the other own receipts of four (`ownReceipts`) and the other
// receipts; the captions take `rows` header rows.
void addReceipts(TableSpec& s, int first, double total, double sub, const QString& services,
                 const QString& ownReceipts, int rows);

// The column tables of the six forms.
TableSpec consolidatedEstimateSpec();
TableSpec consolidatedSpecialSpec();
TableSpec consolidatedPlanSpec();
TableSpec individualEstimateSpec();
TableSpec individualSpecialSpec();
TableSpec individualPlanSpec();

// What the consolidated and the individual forms keep alike: the variant (estimate, its special
// fund, plan) with its column table, the rows of the work table and the current one, the report.
class WorkTableForm {
public:
    enum Variant { Estimate, SpecialFund, Plan };
    using SpecMaker = TableSpec (*)();

    virtual ~WorkTableForm() = default;

    Variant variant() const { return m_variant; }
    // The form's own work table.
    QString workTable() const { return m_variant == Plan ? kZdbmTmp : kZdbrTmp; }
    // Makes `row` current.
    void moveTo(int row) { m_row = row; }

    MemTable qrZdbrTmp;
    report::Report report;

protected:
    // `specs`: the column tables of the estimate, the special fund and the plan, in that order; only
    // the variant's is made.
    WorkTableForm(Variant variant, const SpecMaker (&specs)[3]) : m_variant(variant), m_spec(specs[variant]()) {}

    // A field of the current row, and the same as a whole number.
    QVariant value(const QString& field) const { return qrZdbrTmp.value(m_row, field); }
    qint64 number(const QString& field) const { return whole(value(field)); }
    // The lines under an individual form's title, from `y` across `width`: the main spending unit
    // (KVKR and its name), the spending unit (KPOLR, N_kpol) and the treasury body (UZLR and VZLR,
    // N_uzl). Gives the y below them.
    double addUnitLines(report::Band& title, double y, double width) const;
    // A consolidated register's line: a subtotal is one of treasury body -2; its cells show the
    // level (blank on a subtotal), the programme code (the functional one under "ТКВМБ"), the
    // economic code (blank for 0) and the amounts (0 blank on a detail line).
    bool subtotalRow() const;
    QString consolidatedCellText(const Column& column) const;

    Variant m_variant;
    TableSpec m_spec;
    int m_row = 0;
};

}  // namespace est::forms
