/*
 * Lets the user choose a DBF file of distributions, lays it out as one of two printed forms and
 * shows the preview. The rows are read whole, sorted and checked against the expected columns,
 * then condensed into a summary by code and economic code. A form holds two reports, one for the
 * rows and one for the summary, joined into one document. The cells are callbacks that read
 * whichever row is current, so the layout engine moves a shared row position before it asks for
 * values. The rows must therefore be loaded, not empty and still alive while the form is built and
 * laid out. Failures while reading or laying out end in one common message.
 */
#include "distrib/DistribPrint.h"

#include "data/CodeChecks.h"
#include "data/CodeDisplay.h"
#include "data/CutShortNote.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "platform/report/FormKit.h"
#include "platform/report/Report.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/text/Codec.h"
#include "platform/text/NumberFormat.h"
#include "schema/Schema.h"

#include <QFileInfo>
#include <QHash>
#include <QVector>

#include <algorithm>
#include <stdexcept>

using report::Band;
using report::Element;
using report::Font;
using report::Report;
namespace kit = report::kit;

namespace distr {

const QString kPrintLoadError =
    QStringLiteral("Неможливо загрузити файл") + QStringLiteral("\r\n") + QStringLiteral(" помилкова структура або невірні дані!");

// Looks only at the file name, in any letter case, and never opens the file. The folder does not
// count, so "fvdd123.dbf" and "VDD_1.dbf" match, while "vdd.dbf" and "Vdd123.dbf" do not.
bool isDosDistribFile(const QString& fileName) {
    const QString name = QFileInfo(fileName).fileName();
    return name.startsWith(QStringLiteral("fvdd"), Qt::CaseInsensitive) ||
           name.startsWith(QStringLiteral("vdd_"), Qt::CaseInsensitive);
}

// Zero-fills on the left and never shortens: 42 at width 5 gives "00042", while 123456 at width 5
// stays "123456". A null code gives an empty string instead of a run of zeros.
QString paddedCode(const QVariant& code, int width) {
    if (code.isNull() || !code.isValid())
        return QString();
    // A numeric column may arrive as a double. Going through qint64 drops the fraction, so 42.0
    // prints as "42" and a large code does not turn into exponent notation.
    QString text = code.typeId() == QMetaType::Double ? QString::number(qint64(code.toDouble())) : code.toString().trimmed();
    if (text.size() < width)
        text = QString(width - text.size(), u'0') + text;
    return text;
}

// Turns the stored fund code into the printed one: 1 prints as "0", 7 as "1", and other codes
// print as they are, so 3 stays "3". A null code prints nothing.
QString printedFund(const QVariant& sk) {
    if (sk.isNull() || !sk.isValid())
        return QString();
    const qint64 code = sk.toLongLong();
    if (code == 1)
        return QStringLiteral("0");
    if (code == 7)
        return QStringLiteral("1");
    return QString::number(code);
}

// The day has two digits and the month is taken from MonthNames by its number, counted from 1, so
// 5 March 2024 gives "05", then MonthNames[3], then "2024р.". An invalid date is turned away
// first, because its month 0 is no month to look up.
QString longDate(const QDate& date) {
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1 %2 %3р.")
        .arg(date.day(), 2, 10, QChar(u'0'))
        .arg(MonthNames[date.month()])
        .arg(date.year());
}

const QString kMoneyMask = QStringLiteral("### ### ### ##0.00");

// Runs the steps common to printing from a chosen file: ask for the path, let `layout` fill the
// document, preview it. `layout` returns false when there is nothing to show, and must have told
// the user why itself, since nothing more is said here.
void previewChosenFile(const QString& caption, const QString& filter,
                       const std::function<bool(const QString& path, report::Document& doc)>& layout) {
    // Without the data module the dialog simply gets no starting folder.
    const QString path = ia::ui().openFileName(caption, dm ? dm->dataDir() : QString(), filter);
    if (path.isEmpty())
        return;
    report::Document doc;
    try {
        // Reading and layout both happen inside this call, so an exception from either one reaches
        // the handlers below and no preview opens.
        if (!layout(path, doc))
            return;
    } catch (const ia::SilentAbort&) {
        // Must stay ahead of the general handler: a silent abort passes on to the caller without
        // the load error being shown.
        throw;
    } catch (const std::exception&) {
        ia::ui().appError(kPrintLoadError);
        return;
    }
    // Outside the try on purpose of scope: an exception from the preview itself is not reported as
    // a bad file structure.
    cutnote::preview(doc, 100);
}

// Compares a DBF field type from the schema with the column type the query reports. Both numeric
// letters accept INTEGER as well as REAL, so a file whose amounts came through as whole numbers
// still passes. Field types not listed are accepted unchecked.
bool sameKind(char fieldType, const QString& columnType) {
    switch (fieldType) {
    case 'C': return columnType == u"TEXT";
    case 'D': return columnType == u"DATE";
    case 'N':
    case 'F': return columnType == u"INTEGER" || columnType == u"REAL";
    default: return true;
    }
}

}  // namespace distr

namespace {

using distr::kMoneyMask;
using distr::paddedCode;
using distr::sameKind;

const QString kDialogCaption = QStringLiteral("Документи в файлі DBF");
const QString kDialogFilter = QStringLiteral("Файл бази даних (*.dbf)|Vdd???.dbf;fvdd*.dbf;vdd.dbf;vdd_*.dbf");
const QString kNoData = QStringLiteral("Інформація відсутня !");

const Font kTitleFont(report::Family::TimesNewRoman, 10);
const Font kHeadingFont(report::Family::TimesNewRoman, 12, true);
const Font kCaptionFont(report::Family::TimesNewRoman, 6);
const Font kHeadFont(report::Family::TimesNewRoman, 7);
const Font kCellFont(report::Family::TimesNewRoman, 8);
const Font kFooterFont(report::Family::TimesNewRoman, 8);

// A file of distributions read whole, in the order the forms print it.
class DistribRows {
public:
    // Loads the file through a query on its folder, in which the file acts as a table. Throws when
    // the query fails or a schema column is missing or of another type; the caller turns that into
    // the load message.
    void read(const QString& path) {
        const QFileInfo info(path);
        // A file from outside, read whole and in the code page its header names; one whose header
        // names none is DOS text when it is an exchange file for the treasury.
        sql::Connection files(info.absolutePath(), distr::isDosDistribFile(info.fileName()) ? sql::Connection::ChosenDos
                                                                                            : sql::Connection::Chosen);
        // The order is needed by the forms, not just pleasant to read. Group footers close when
        // the key changes, so rows of one UZL, and within it of one VZL, must stand together;
        // otherwise a unit would be split into several groups with partial totals.
        sql::Query q(files, QStringLiteral("select *\nfrom ") + sql::Connection::fileTableName(info.fileName().left(255)) +
                                QStringLiteral("\norder by uzl, vzl, kpol, kekv"));
        q.exec();
        // Only a file of the distributions' own layout prints: a file of another kind that happens
        // to have the sorted columns would print nonsense.
        for (const dbf::Field& f : schema::findTable(QStringLiteral("Vdd.dbf"))->fields) {
            // The schema's field names become the keys of m_index, whatever the position of the
            // columns in this particular file. Extra columns in the file are ignored.
            const int c = q.columnIndex(f.name);
            if (c < 0 || !sameKind(f.type, q.column(c).type))
                throw std::runtime_error(QStringLiteral("%1: column %2 is missing or of another type")
                                             .arg(info.fileName(), f.name)
                                             .toStdString());
            m_index.insert(f.name, c);
        }
        // Taken only after every column has passed, so a rejected file leaves no rows here.
        m_rows = q.rows();
    }

    int count() const { return int(m_rows.size()); }
    // Sets the row that value(), text(), number() and money() read. The range is not checked;
    // callers stay within 0 to count() - 1.
    void moveTo(int row) { m_current = row; }
    int current() const { return m_current; }
    QVariant value(const QString& column) const { return valueAt(m_current, column); }
    // The column must be spelled as in the schema of Vdd.dbf: the hash is case-sensitive and gives
    // index 0, the first column, for a name it does not know. The row must exist, too.
    QVariant valueAt(int row, const QString& column) const { return m_rows[row][m_index.value(column)]; }
    QString text(const QString& column) const { return value(column).toString(); }
    qint64 number(const QString& column) const { return value(column).toLongLong(); }
    Currency money(const QString& column) const { return moneyAt(m_current, column); }
    // A null amount becomes a default Currency, so empty cells can be added into the totals
    // without a check at each sum.
    Currency moneyAt(int row, const QString& column) const {
        const QVariant v = valueAt(row, column);
        return v.isNull() ? Currency() : Currency::fromDouble(v.toDouble());
    }

private:
    // Kept in the order of the query; m_current is an index into it, and m_index maps a schema
    // name to a position inside each row.
    QVector<QVariantList> m_rows;
    QHash<QString, int> m_index;
    int m_current = 0;
};

// The summary of a file by programme (or functional) code and economic code. `byKfk`: the code is
// the functional one, which prints at its own width, not at the programme code's.
struct SummaryRow {
    // Holds the functional code instead when byKfk is set, so the two members are to be read
    // together.
    qint64 KPK = 0;
    qint64 KEKV = 0;
    Currency S0;
    bool byKfk = false;
};

// Adds up S0 for each combination of code, KEKV and kind of code. Two rows with KPK 1001 and KEKV
// 2210, of 100.00 and 50.00, give one line of 150.00; a row with KFK 1001 and the same KEKV starts
// a second line.
QVector<SummaryRow> BuildDistrSummary(const DistribRows& rows) {
    QVector<SummaryRow> set;
    for (int r = 0; r < rows.count(); ++r) {
        const qint64 kfk = rows.valueAt(r, QStringLiteral("KFK")).toLongLong();
        // The kind is decided row by row: a KFK other than zero wins, and KPK is used only when
        // KFK is zero or empty.
        const bool byKfk = kfk != 0;
        const qint64 code = byKfk ? kfk : rows.valueAt(r, QStringLiteral("KPK")).toLongLong();
        const qint64 kekv = rows.valueAt(r, QStringLiteral("KEKV")).toLongLong();
        const Currency s0 = rows.moneyAt(r, QStringLiteral("S0"));
        // A functional and a programme code of the same digits are two codes, never one line.
        auto it = std::find_if(set.begin(), set.end(),
                               [&](const SummaryRow& s) { return s.KPK == code && s.KEKV == kekv && s.byKfk == byKfk; });
        if (it != set.end())
            it->S0 = it->S0 + s0;
        else
            set.push_back({code, kekv, s0, byKfk});
    }
    // Sorts by code alone. Being stable, it leaves lines with the same code in the order in which
    // they were first met in the file, and that need not be ascending by KEKV, because the rows
    // are sorted by recipient first.
    std::stable_sort(set.begin(), set.end(), [](const SummaryRow& a, const SummaryRow& b) { return a.KPK < b.KPK; });
    return set;
}

// Wraps an amount as a QVariant that still holds a Currency rather than a double, the form in
// which the field callbacks hand amounts over.
QVariant cash(Currency c) { return QVariant::fromValue(c); }

// The parts both forms share: the file, its summary, the two reports and their page footers.
class DistrForm {
public:
    virtual ~DistrForm() = default;

    // Prepares both reports and then builds the bands. Call it once per form, with at least one
    // row: the total is added to whatever is already there, and the titles read row 0. The form
    // keeps a pointer to `rows`, which must outlive the layout.
    void setRows(DistribRows& rows) {
        m_rows = &rows;
        m_summary = BuildDistrSummary(rows);
        for (const SummaryRow& s : m_summary)
            m_summaryTotal = m_summaryTotal + s.S0;
        // Makes the first row current before build(), so that whatever build() reads from the
        // current row has a defined source.
        m_rows->moveTo(0);
        // The report calls back with a row number and the callback only moves the shared position.
        // The cell callbacks take no row argument and rely on this move having been made.
        QuickRep1.setData(rows.count(), [this](int r) { m_rows->moveTo(r); });
        QuickRep2.setData(int(m_summary.size()), [this](int r) { m_sumRow = r; });
        // The orientation is set before build(), because the bands are measured there with
        // width(), which asks the page for its body width.
        for (Report* r : {&QuickRep1, &QuickRep2}) {
            r->page.orientation = QPageLayout::Landscape;
            kit::addPageNumber(r->pageFooter, r->page, Qt::AlignRight, kFooterFont);
        }
        // Comes last: the derived forms use the first row, the summary and its finished total
        // while they build.
        build();
    }

    // Both reports go into a single document, the rows first and the summary after them.
    report::Document layout() const { return report::layout({&QuickRep1, &QuickRep2}); }

    // QuickRep1 prints the rows of the file and QuickRep2 the lines of the summary.
    Report QuickRep1;
    Report QuickRep2;

protected:
    virtual void build() = 0;

    DistribRows& rows() const { return *m_rows; }
    // Measured on the first report but used for the bands of both, which holds because setRows
    // gives both the same orientation.
    double width() const { return QuickRep1.page.bodyWidth(); }
    // The values of the first row, which the titles print.
    QVariant first(const QString& column) const { return m_rows->valueAt(0, column); }
    // Joins the two numbers into one code: UZL 12 with VZL 3 gives 1203. Different pairs stay
    // different as long as VZL is below 100. It reads the current row, so it serves both as a cell
    // and as a group key.
    qint64 territory() const { return rows().number(QStringLiteral("UZL")) * 100 + rows().number(QStringLiteral("VZL")); }
    // Compared as text by the forms ("1", "2", "3"), hence the trimming.
    static QString level() { return settings().cxRiv.trimmed(); }

    // The summary's lines: code (each at the width of its kind), KEKV, amount; the column header
    // with the given captions.
    void buildSummaryTable(const QString& heading, const QStringList& captions) {
        // Expects exactly the three captions for code, KEKV and amount, in that order. The caller
        // adds the closing total band itself.
        Report& r = QuickRep2;
        // Named apart from the rows' bands, so that the two parts can be told apart in the document.
        r.title.name = QStringLiteral("sumTitle");
        r.columnHeader.name = QStringLiteral("sumHeader");
        Band& t = r.title;
        t.text(QStringLiteral("heading"), QRectF(0, 2, width(), 6), heading, kHeadingFont, Qt::AlignHCenter);
        t.height = 10;
        const kit::ColumnGrid grid(60, {40, 30, 45});
        // Kept so that the total added after this call lines up with these columns.
        // buildSummaryTable must therefore run before anything is placed with m_summaryGrid.
        m_summaryGrid = grid;
        kit::CaptionGrid head(grid, 0, {8});
        for (int c = 0; c < 3; ++c)
            head.caption(r.columnHeader, QStringLiteral("cap%1").arg(c + 1), c, 0, captions[c], kHeadFont.withBold());
        // One band serves all the lines: its callbacks index m_summary by m_sumRow, which the data
        // callback of QuickRep2 sets for each line.
        Band& d = r.addDetail(QStringLiteral("sumLine"));
        grid.field(d, QStringLiteral("code"), 0, 0, 5,
                   [this] { return programmeCodeText(m_summary[m_sumRow].KPK, m_summary[m_sumRow].byKfk); },
                   kCellFont, Qt::AlignHCenter | Qt::AlignVCenter, QString(), report::AllSides);
        grid.field(d, QStringLiteral("kekv"), 1, 0, 5, [this] { return m_summary[m_sumRow].KEKV; }, kCellFont,
                   Qt::AlignHCenter | Qt::AlignVCenter, QString(), report::AllSides);
        grid.field(d, QStringLiteral("s0"), 2, 0, 5, [this] { return cash(m_summary[m_sumRow].S0); }, kCellFont,
                   Qt::AlignRight | Qt::AlignVCenter, kMoneyMask, report::AllSides);
    }

    // The signatures of the head and the chief accountant from the settings, from `top`.
    double addSignatures(Band& band, double top, const QString& personCaption) const {
        // Trims the post and cuts it to 125 characters. The callbacks below capture it by value,
        // since they may run after this method has returned.
        const auto post = [](const QString& p) { return p.trimmed().left(125); };
        kit::SignatureColumns columns;
        columns.positionWidth = 110;
        columns.signLeft = 120;
        columns.personLeft = 165;
        columns.personWidth = 70;
        const Font captionFont(report::Family::TimesNewRoman, 6);
        double y = kit::addSignatureLine(band, QStringLiteral("head"), top, columns,
                                         {[post] { return post(settings().PKer); }, [] { return settings().Ker.trimmed(); }},
                                         QStringLiteral("(підпис)"), personCaption, kTitleFont, captionFont);
        band.text(QStringLiteral("seal"), QRectF(columns.signLeft, y + 1, 20, 5), QStringLiteral("М.П."), kTitleFont);
        y = kit::addSignatureLine(band, QStringLiteral("accountant"), y + 7, columns,
                                  {[post] { return post(settings().PBuh); }, [] { return settings().Buh.trimmed(); }},
                                  QStringLiteral("(підпис)"), personCaption, kTitleFont, captionFont);
        return y;
    }

    QVector<SummaryRow> m_summary;
    // The sum of all summary lines, complete before build() because the state form turns it into
    // words there.
    Currency m_summaryTotal;
    // The current line of the summary, separate from the current row of the file, so the two
    // reports do not disturb each other.
    int m_sumRow = 0;
    kit::ColumnGrid m_summaryGrid;

private:
    DistribRows* m_rows = nullptr;
};

// The local budgets' form: the rows grouped by territorial unit, each group closed by its total.
class TfrmR_DistrPr : public DistrForm {
protected:
    void build() override {
        // Chosen once from the settings for the code column of all rows. The summary does not use
        // it; there each row's KFK decides.
        const bool byKfk = settings().VidB == u"ТКВМБ";
        buildTitle();
        Report& r = QuickRep1;
        // Nine widths for the nine captions below, 277 in total, the same total as in the other
        // form. Widening one column means narrowing another if the table is to keep its width.
        const kit::ColumnGrid grid(0, {16, 22, 22, 70, 25, 16, 34, 30, 42});
        const QStringList captions{QStringLiteral("Код території"),
                                   QStringLiteral("Код за ЄДРПОУ"),
                                   QStringLiteral("Код розпорядника бюджетних коштів"),
                                   QStringLiteral("Найменування розпорядника бюджетних коштів"),
                                   QStringLiteral("Код програмної класиф.видатків та кредитування (КПКВК) "),
                                   QStringLiteral("КЕКВ"),
                                   QStringLiteral("№ рахунка розпорядника бюджетних коштів"),
                                   QStringLiteral("Сума ,грн"),
                                   QStringLiteral("Примітка")};
        kit::CaptionGrid head(grid, 0, {14, 4});
        for (int c = 0; c < captions.size(); ++c)
            head.caption(r.columnHeader, QStringLiteral("cap%1").arg(c + 1), c, 0, captions[c], kHeadFont);
        head.numbers(r.columnHeader, QStringLiteral("num"), 1, kHeadFont);

        // A new group begins when the code differs from the previous row's. This gives one group
        // per unit only because the file was read in order of UZL and VZL.
        report::Group& g = r.addGroup(QStringLiteral("territory"), [this] { return territory(); });
        g.header.height = 12;
        kit::CaptionedField department;
        department.name = QStringLiteral("department");
        department.rect = QRectF(40, 1, width() - 80, 5);
        department.font = kTitleFont.withBold();
        department.caption = QStringLiteral("(назва територіальної одиниці)");
        kit::addCaptionedField(g.header, department, [this] { return departmentName(); });
        Band& f = g.footer;
        // Spans the first seven columns, 0 to 6, so that the sum falls under the amounts in column
        // 7.
        grid.text(f, QStringLiteral("label"), 0, 0, 5, QStringLiteral("Разом щодо територіальної одиниці"),
                  kCellFont.withBold(), Qt::AlignLeft | Qt::AlignVCenter, report::AllSides, 7);
        grid.field(f, QStringLiteral("sum"), 7, 0, 5, [this] { return cash(m_groupTotal); }, kCellFont.withBold(),
                   Qt::AlignRight | Qt::AlignVCenter, kMoneyMask, report::AllSides);
        grid.text(f, QStringLiteral("rest"), 8, 0, 5, QString(), kCellFont, Qt::AlignLeft, report::AllSides);
        // Runs after the total has been printed and clears it for the next unit; without it each
        // unit would include all those before it. The flag is ignored, so the total is cleared
        // even if the footer did not print.
        f.afterPrint = [this](bool) { m_groupTotal = Currency(); };

        Band& d = r.addDetail();
        // Fixes what the cells have in common: top 0, height 5, the font, vertical centring and a
        // full frame. Only column, value, horizontal alignment and mask vary.
        const auto cell = [&](const char* name, int col, kit::Value value, Qt::Alignment align,
                              const QString& mask = QString()) {
            grid.field(d, QString::fromLatin1(name), col, 0, 5, std::move(value), kCellFont, align | Qt::AlignVCenter, mask,
                       report::AllSides);
        };
        cell("territory", 0, [this] { return territory(); }, Qt::AlignHCenter);
        cell("kokpo", 1, [this] { return rows().text(QStringLiteral("KOKPO")); }, Qt::AlignHCenter);
        cell("kpol", 2, [this] { return paddedCode(rows().value(QStringLiteral("KPOL")), 5); }, Qt::AlignHCenter);
        cell("polut", 3, [this] { return FixUkrLetters(rows().text(QStringLiteral("POLUT"))); }, Qt::AlignLeft);
        cell("code", 4,
             [this, byKfk] {
                 // The flag is passed along with the value so that the text is formed for the same
                 // kind of code as the column it was read from.
                 return programmeCodeText(rows().value(byKfk ? QStringLiteral("KFK") : QStringLiteral("KPK")), byKfk);
             },
             Qt::AlignHCenter);
        cell("kekv", 5, [this] { return rows().value(QStringLiteral("KEKV")); }, Qt::AlignHCenter);
        cell("nlsk", 6, [this] { return rows().text(QStringLiteral("NLSK")); }, Qt::AlignHCenter);
        cell("s0", 7, [this] { return cash(rows().money(QStringLiteral("S0"))); }, Qt::AlignRight, kMoneyMask);
        cell("naz", 8, [this] { return rows().text(QStringLiteral("NAZ")); }, Qt::AlignLeft);
        // The group's total grows as its rows print; its footer shows it and then starts it again.
        d.afterPrint = [this](bool printed) {
            // A row that was not printed is not added, so the footer agrees with the rows seen
            // above it: printed rows of 100.00 and 50.50 give 150.50.
            if (printed)
                m_groupTotal = m_groupTotal + rows().money(QStringLiteral("S0"));
        };

        buildSummaryTable(QStringLiteral("Сума, всього, у т.ч. щодо Варнейства, КПКВК та КЕКВ/ККК"),
                          {QStringLiteral("КПК"), QStringLiteral("КЕКВ"), QStringLiteral("Сума")});
        Band& s = QuickRep2.addSummary();
        // The label covers the code and KEKV columns, and the total stands in the third, under the
        // line amounts.
        m_summaryGrid.text(s, QStringLiteral("label"), 0, 0, 5, QStringLiteral("Сума усього:"), kCellFont.withBold(),
                           Qt::AlignLeft | Qt::AlignVCenter, report::AllSides, 2);
        m_summaryGrid.field(s, QStringLiteral("total"), 2, 0, 5, [this] { return cash(m_summaryTotal); }, kCellFont.withBold(),
                            Qt::AlignRight | Qt::AlignVCenter, kMoneyMask, report::AllSides);
        addSignatures(s, 14, QStringLiteral("(прізвище, ініціали)"));
    }

private:
    QString departmentName() const {
        // At levels 2 and 3 the name comes from NRA, with NOB as the fallback when NRA is blank;
        // at other levels it is NOB. Both are read from the current row, so the group header shows
        // the name of its own unit.
        const QString nob = rows().text(QStringLiteral("NOB"));
        if (level() == u"2" || level() == u"3") {
            const QString nra = rows().text(QStringLiteral("NRA"));
            return FixUkrLettersPrint(nra.trimmed().isEmpty() ? nob : nra);
        }
        // A file written under DOS carries its stand-ins for "і" at every level.
        return FixUkrLettersPrint(nob);
    }

    // The budget of the first row by its code and KVK, looked up without moving the current
    // budget of the cache (that row is the budget the program works with).
    QString budgetLine() const {
        const QString code = first(QStringLiteral("BUDGET")).toString().trimmed();
        const MemTable& budgets = dm->dxMemR_ZPBudg;
        // An empty code, or a cache without the CODE or KVK column, ends in the same single space
        // as a budget that is not found, so the title is still built.
        if (code.isEmpty() || budgets.fieldIndex(QStringLiteral("CODE")) < 0 || budgets.fieldIndex(QStringLiteral("KVK")) < 0)
            return QStringLiteral(" ");
        // Matches on CODE and KVK together, since the code alone would not tell apart budgets that
        // differ only in KVK. A negative row means no match.
        const int row = budgets.findRow(QStringLiteral("CODE;KVK"), {code, first(QStringLiteral("KVK"))});
        if (row < 0)
            return QStringLiteral(" ");
        return budgets.value(row, QStringLiteral("NAME")).toString() + QStringLiteral(", ") +
               budgets.value(row, QStringLiteral("CODE")).toString();
    }

    // Stacks three blocks from top to bottom, each starting from the y() the previous one reached.
    // Longer text in an upper block thus moves the lower ones instead of overlapping them.
    void buildTitle() {
        Band& t = QuickRep1.title;
        const Font captionFont(report::Family::TimesNewRoman, 6);
        kit::Stack left(t, 0, 0, 120);
        left.captioned(QStringLiteral("nameK"), [] { return settings().NameK; }, kTitleFont,
                       QStringLiteral("(найменування органу Державної варнейської служби)"), captionFont);
        left.gap(1);
        // Looked up once here and captured by value, so printing the title does not search the
        // budgets again.
        const QString budget = budgetLine();
        left.captioned(QStringLiteral("budget"), [budget] { return budget; }, kTitleFont,
                       QStringLiteral("(назва бюджету, код бюджету)"), captionFont);
        kit::Stack centre(t, 0, left.y() + 2, width());
        centre.text(QStringLiteral("heading"), QStringLiteral("Розподіл виділених бюджетних асигнувань"), kHeadingFont,
                    Qt::AlignHCenter);
        const QString account = QStringLiteral("з рахунка № ") + first(QStringLiteral("NLSA")).toString();
        centre.text(QStringLiteral("account"), account, kTitleFont.withBold(), Qt::AlignHCenter);
        const QString dated = QStringLiteral("від ") + distr::longDate(first(QStringLiteral("DAGL")).toDate()) +
                              QStringLiteral(" № ") + first(QStringLiteral("NRGL")).toString();
        centre.text(QStringLiteral("date"), dated, kTitleFont.withBold(), Qt::AlignHCenter);
        centre.gap(2);
        kit::Stack unit(t, 0, centre.y(), 160);
        unit.captioned(QStringLiteral("nameR"), [] { return settings().NameR; }, kTitleFont,
                       QStringLiteral("(найменування розпорядника бюджетних коштів)"), captionFont);
        unit.gap(1);
        unit.text(QStringLiteral("kvk"), QStringLiteral("КВК ") + paddedCode(first(QStringLiteral("KVK")), 2), kTitleFont);
        unit.text(QStringLiteral("fund"), QStringLiteral("Код коштів ") + distr::printedFund(first(QStringLiteral("SK"))),
                  kTitleFont);
        // Set last, when the lowest block is finished and its bottom is known.
        t.height = unit.y() + 2;
    }

    // Running sum of S0 for the unit being printed: grown by the detail band, shown and then
    // cleared by the group footer.
    Currency m_groupTotal;
};

// The state budget's form: bank details, both kinds of amount, totals by department at level 1
// and the total in words.
class TfrmR_DistrPrDb : public DistrForm {
protected:
    void build() override {
        buildTitle();
        Report& r = QuickRep1;
        const kit::ColumnGrid grid(0, {8, 12, 20, 20, 45, 35, 15, 30, 20, 14, 20, 19, 19});
        // Three header rows: the upper two for captions and the third for the column numbers.
        // Columns under a shared heading use the two caption rows separately; the rest take both
        // through `whole`.
        kit::CaptionGrid head(grid, 0, {6, 12, 4});
        const Font hf = kHeadFont;
        // One column wide and two rows high, for a column with no shared heading above it.
        const auto whole = [&](const char* name, int col, const QString& text) {
            head.caption(r.columnHeader, QString::fromLatin1(name), col, 0, text, hf, 1, 2);
        };
        whole("cap1", 0, QStringLiteral("№ з/п"));
        whole("cap2", 1, QStringLiteral("Код тери-торії"));
        whole("cap3", 2, QStringLiteral("Код за ЄДРПОУ"));
        whole("cap4", 3, QStringLiteral("Код розпорядника/ одержувача бюджетних коштів"));
        whole("cap5", 4, QStringLiteral("Найменування розпорядника/одержувача бюджетних коштів"));
        // Spans columns 5 to 7, whose own captions stand in the row below. The heading over
        // columns 11 and 12 is made the same way.
        head.caption(r.columnHeader, QStringLiteral("bank"), 5, 0, QStringLiteral("Банківські реквізити"), hf, 3);
        head.caption(r.columnHeader, QStringLiteral("cap6"), 5, 1, QStringLiteral("найменування банку"), hf);
        head.caption(r.columnHeader, QStringLiteral("cap7"), 6, 1, QStringLiteral("код банку"), hf);
        head.caption(r.columnHeader, QStringLiteral("cap8"), 7, 1, QStringLiteral("номер рахунка"), hf);
        whole("cap9", 8, QStringLiteral("Код програмної класифікації видатків та кредитування (КПКВК) "));
        whole("cap10", 9, QStringLiteral("КЕКВ/ ККК"));
        whole("cap11", 10, QStringLiteral("Сума, усього"));
        head.caption(r.columnHeader, QStringLiteral("including"), 11, 0, QStringLiteral("У тому числі"), hf, 2);
        head.caption(r.columnHeader, QStringLiteral("cap12"), 11, 1, QStringLiteral("перерахува-ння коштів"), hf);
        head.caption(r.columnHeader, QStringLiteral("cap13"), 12, 1, QStringLiteral("оплата рахунків"), hf);
        head.numbers(r.columnHeader, QStringLiteral("num"), 2, hf);

        // Departments close with their totals only at the first level of the network.
        report::Group& g = r.addGroup(QStringLiteral("uzl"), [this] { return rows().number(QStringLiteral("UZL")); });
        Band& f = g.footer;
        // Covers columns 0 to 9, up to the total amount in column 10. It reads NOB from the
        // current row.
        grid.field(f, QStringLiteral("label"), 0, 0, 5,
                   [this] { return QStringLiteral("Разом щодо ") + FixUkrLettersPrint(rows().text(QStringLiteral("NOB"))); },
                   kCellFont.withBold(), Qt::AlignLeft | Qt::AlignVCenter, QString(), report::AllSides, 10);
        grid.field(f, QStringLiteral("s0"), 10, 0, 5, [this] { return cash(m_groupS0); }, kCellFont.withBold(),
                   Qt::AlignRight | Qt::AlignVCenter, kMoneyMask, report::AllSides);
        // An empty framed cell: no group sum is kept for S1, only for S0 and S2.
        grid.text(f, QStringLiteral("s1"), 11, 0, 5, QString(), kCellFont, Qt::AlignLeft, report::AllSides);
        grid.field(f, QStringLiteral("s2"), 12, 0, 5, [this] { return cash(m_groupS2); }, kCellFont.withBold(),
                   Qt::AlignRight | Qt::AlignVCenter, kMoneyMask, report::AllSides);
        // Returning false keeps the footer from printing at levels other than "1". The group
        // itself exists at every level.
        f.beforePrint = [](report::BandPrint&) { return level() == u"1"; };
        // Clears both sums whether or not the footer was printed, so nothing is carried over to
        // the next department.
        f.afterPrint = [this](bool) {
            m_groupS0 = Currency();
            m_groupS2 = Currency();
        };

        Band& d = r.addDetail();
        const auto cell = [&](const char* name, int col, kit::Value value, Qt::Alignment align,
                              const QString& mask = QString()) {
            grid.field(d, QString::fromLatin1(name), col, 0, 5, std::move(value), kCellFont, align | Qt::AlignVCenter, mask,
                       report::AllSides);
        };
        // The position in the sorted file counted from 1. It runs through the whole file and does
        // not start again at a new department.
        cell("number", 0, [this] { return rows().current() + 1; }, Qt::AlignHCenter);
        cell("territory", 1, [this] { return territory(); }, Qt::AlignHCenter);
        cell("kokpo", 2, [this] { return rows().text(QStringLiteral("KOKPO")); }, Qt::AlignHCenter);
        cell("kpol", 3, [this] { return paddedCode(rows().value(QStringLiteral("KPOL")), 5); }, Qt::AlignHCenter);
        cell("polut", 4, [this] { return FixUkrLetters(rows().text(QStringLiteral("POLUT"))); }, Qt::AlignLeft);
        cell("nazb", 5, [this] { return FixUkrLetters(rows().text(QStringLiteral("NAZB"))); }, Qt::AlignLeft);
        cell("mfo", 6, [this] { return rows().value(QStringLiteral("MFO")); }, Qt::AlignHCenter);
        cell("nlsk", 7, [this] { return rows().text(QStringLiteral("NLSK")); }, Qt::AlignHCenter);
        // Shows KPK in every row, without looking at KFK as the summary does.
        cell("kpk", 8, [this] { return kpkText(rows().value(QStringLiteral("KPK"))); }, Qt::AlignHCenter);
        cell("kekv", 9, [this] { return rows().value(QStringLiteral("KEKV")); }, Qt::AlignHCenter);
        cell("s0", 10, [this] { return cash(rows().money(QStringLiteral("S0"))); }, Qt::AlignRight, kMoneyMask);
        cell("s1", 11, [this] { return cash(rows().money(QStringLiteral("S1"))); }, Qt::AlignRight, kMoneyMask);
        cell("s2", 12, [this] { return cash(rows().money(QStringLiteral("S2"))); }, Qt::AlignRight, kMoneyMask);
        // Collects only what the group footer shows, S0 and S2, and only from rows that were
        // printed.
        d.afterPrint = [this](bool printed) {
            if (!printed)
                return;
            m_groupS0 = m_groupS0 + rows().money(QStringLiteral("S0"));
            m_groupS2 = m_groupS2 + rows().money(QStringLiteral("S2"));
        };
        // The note, when there is one, on a line of its own under the amounts.
        Band& note = r.addDetail(QStringLiteral("note"));
        grid.field(note, QStringLiteral("naz"), 10, 0, 5,
                   [this] { return QStringLiteral("(") + rows().text(QStringLiteral("NAZ")) + QStringLiteral(")"); }, kCellFont,
                   Qt::AlignLeft | Qt::AlignVCenter, QString(), report::NoSides, 3);
        // A note made only of spaces counts as none; otherwise an empty pair of brackets would
        // print under the row.
        note.beforePrint = [this](report::BandPrint&) { return !rows().text(QStringLiteral("NAZ")).trimmed().isEmpty(); };

        buildSummaryTable(summaryHeading(), {QStringLiteral("КПКВК"), QStringLiteral("КЕКВ/ККК"), QStringLiteral("Сума")});
        Band& s = QuickRep2.addSummary();
        m_summaryGrid.text(s, QStringLiteral("label"), 0, 0, 5, QStringLiteral("Сума, всього:"), kCellFont.withBold(),
                           Qt::AlignLeft | Qt::AlignVCenter, report::AllSides, 2);
        m_summaryGrid.field(s, QStringLiteral("total"), 2, 0, 5, [this] { return cash(m_summaryTotal); }, kCellFont.withBold(),
                            Qt::AlignRight | Qt::AlignVCenter, kMoneyMask, report::AllSides);
        s.text(QStringLiteral("wordsLabel"), QRectF(0, 7, 30, 5), QStringLiteral("Суму словами:"), kTitleFont);
        // Worked out while building, not while printing, so the total must already be final;
        // setRows adds it up before it calls build().
        const QString words = SignedAmountInWords(m_summaryTotal);
        s.text(QStringLiteral("words"), QRectF(30, 7, width() - 30, 5), words, kTitleFont);
        // Starts at 20, below the total and the line with the amount in words, which occupies 7 to
        // 12.
        addSignatures(s, 20, QStringLiteral("(ініціали, прізвище)"));
    }

private:
    // At levels 2 and 3 the heading includes the department's name, taken from NOB of the last
    // row, which requires a file with rows. Level 1 and any other value get fixed wordings.
    QString summaryHeading() const {
        const QString lv = level();
        if (lv == u"1")
            return QStringLiteral("Сума, всього, у т.ч. щодо КПКВК та КЕКВ/ККК");
        if (lv == u"2" || lv == u"3")
            return QStringLiteral("Сума, всього, у т.ч. щодо ") +
                   FixUkrLettersPrint(rows().valueAt(rows().count() - 1, QStringLiteral("NOB")).toString()) +
                   QStringLiteral(", КПКВК та КЕКВ/ККК");
        return QStringLiteral("Сума, всього, у т.ч. щодо Варнейства, КПКВК та КЕКВ/ККК");
    }

    void buildTitle() {
        Band& t = QuickRep1.title;
        const Font captionFont(report::Family::TimesNewRoman, 6);
        kit::Stack left(t, 0, 0, 160);
        left.captioned(QStringLiteral("nameR"), [] { return settings().NameR; }, kTitleFont,
                       QStringLiteral("(найменування розпорядника бюджетних коштів)"), captionFont);
        left.gap(1);
        left.text(QStringLiteral("kvk"),
                  QStringLiteral("Код відомчої класифікації видатків та кредитування бюджету (КВК) ") +
                      paddedCode(first(QStringLiteral("KVK")), 2),
                  kTitleFont);
        kit::Stack centre(t, 0, left.y() + 2, width());
        centre.text(QStringLiteral("heading"), QStringLiteral("Розподіл"), kHeadingFont, Qt::AlignHCenter);
        centre.text(QStringLiteral("account"),
                    QStringLiteral("відкритих асигнувань з рахунка № ") + first(QStringLiteral("NLSA")).toString(),
                    kTitleFont.withBold(), Qt::AlignHCenter);
        // This form prints the date in figures, 05.03.2024, not with the month's name. An invalid
        // date leaves its place empty while the number after it still prints.
        const QDate dagl = first(QStringLiteral("DAGL")).toDate();
        centre.text(QStringLiteral("date"),
                    QStringLiteral("від ") + (dagl.isValid() ? dagl.toString(QStringLiteral("dd.MM.yyyy")) : QString()) +
                        QStringLiteral("  № ") + first(QStringLiteral("NRGL")).toString(),
                    kTitleFont.withBold(), Qt::AlignHCenter);
        centre.text(QStringLiteral("fund"), QStringLiteral("Код коштів ") + distr::printedFund(first(QStringLiteral("SK"))),
                    kTitleFont);
        centre.text(QStringLiteral("uah"), QStringLiteral("(грн.)"), kTitleFont, Qt::AlignRight);
        t.height = centre.y() + 1;
    }

    // Running sums of the current department, cleared together by the group footer.
    Currency m_groupS0, m_groupS2;
};

// Asks for the file and prints it in the form; every failure before the preview is told in the
// one message and leaves no preview.
template <class Form>
void printDistribFile() {
    distr::previewChosenFile(kDialogCaption, kDialogFilter, [](const QString& path, report::Document& doc) {
        DistribRows rows;
        rows.read(path);
        // Stops before the form is made, because the titles read row 0 and would have nothing to
        // read. The user has been told here, so false ends the job without a second message.
        if (rows.count() == 0) {
            ia::ui().message(kNoData);
            return false;
        }
        // Declared after `rows`, so it is destroyed first and its pointer to them stays valid
        // throughout its life.
        Form form;
        form.setRows(rows);
        // Runs the cell callbacks, so it has to be done here, while both the form and the rows
        // still exist.
        doc = form.layout();
        return true;
    });
}

}  // namespace

// Prints the local budgets' form.
void PrintDistrPr() { printDistribFile<TfrmR_DistrPr>(); }

// Prints the state budget's form from the same kind of file, with the same dialog and checks.
void PrintDistrPrDb() { printDistribFile<TfrmR_DistrPrDb>(); }
