/*
 * Turns work-table rows into what the estimate and plan forms print: texts for amounts, codes,
 * names and titles, and the column tables that bands are built from. The treasury-body book has to
 * be copied into the data folder before the work table is loaded, because the statement reads
 * names from that copy. Stored values are first normalised to money or whole numbers, then rounded
 * through a print mask as the settings ask. A form's column table gives header, cells and footers
 * one shared grid, and cell callbacks read whichever row is current. Settings and the data
 * module's cached books are shared state, consulted at each call.
 */
#include "estimates/KoshtFormParts.h"
#include "data/CodeDisplay.h"

#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/files/FileOps.h"
#include "platform/sql/Connection.h"
#include "platform/text/NumberFormat.h"

#include <cmath>

namespace est::forms {

// The match is exact, final dot included; any other SumK value means whole hryvnias.
bool kopecks() { return settings().SumK == QStringLiteral("коп."); }

// The order of the tests matters: an exact Currency or a text is taken as such, and the rest goes
// through double.
Currency money(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return Currency();
    if (value.userType() == qMetaTypeId<Currency>())
        return value.value<Currency>();
    // Text that does not parse counts as 0, like an empty field, so one such cell does not stop a
    // print.
    if (value.userType() == QMetaType::QString) {
        bool ok = false;
        const Currency c = Currency::parse(value.toString(), &ok);
        return ok ? c : Currency();
    }
    return Currency::fromDouble(value.toDouble());
}

// Used for codes and row kinds as well as numbers, so a NULL code reads as 0 and callers need no
// separate NULL test.
qint64 whole(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return 0;
    // Integer division drops the fraction towards zero: 12.99 gives 12, not 13.
    if (value.userType() == qMetaTypeId<Currency>())
        return value.value<Currency>().units() / Currency::kScale;
    return value.toLongLong();
}

// Adds the stored values unrounded; rounding is left to the formatting of the result. NULL columns
// add nothing and an empty list gives 0.
Currency sumOf(const MemTable& rows, int row, const QStringList& columns) {
    Currency s;
    for (const QString& c : columns)
        s += money(rows.value(row, c));
    return s;
}

namespace {

// Any remainder below a whole hryvnia counts, on negative amounts too, since the remainder is only
// compared with 0.
bool hasFraction(Currency c) { return c.units() % Currency::kScale != 0; }

// The value as the mask shows it, read back: whole hryvnias (rounded) or kopecks.
Currency masked(Currency value, const QString& mask) {
    // Formatting does the rounding, so the value tested later is exactly the one the reader will
    // see. Under the whole mask 1234.56 becomes "1 235"; without its blanks it is read back as
    // 1235.
    QString t = text::formatNumber(value, mask);
    t.remove(u' ');
    bool ok = false;
    const Currency c = Currency::parse(t, &ok);
    return ok ? c : Currency();
}

}  // namespace

// Zero is judged after rounding, not on the stored value. With whole hryvnias 0.40 is shown as 0,
// so it prints blank, or "0" when zeroShows is set. Under "коп." the same 0.40 is not zero and
// prints with its kopecks.
QString amountCell(Currency value, bool zeroShows) {
    const bool kop = kopecks();
    const QString mask = kop ? kKopMask : kWholeMask;
    const Currency shown = masked(value, mask);
    // A shown zero is a bare "0" even under "коп.", never with two decimals.
    if (shown.isZero())
        return zeroShows ? QStringLiteral("0") : QString();
    // Under "коп." 1500.00 prints as "1 500", while 1500.50 keeps both decimals.
    if (kop)
        return text::formatNumber(shown, hasFraction(shown) ? kKopMask : kWholeMask);
    return text::formatNumber(value, mask);
}

// The value does not pass through masked(), so a total can show kopecks that whole-hryvnia cells
// have rounded away: 1234.56 keeps its .56 whatever the setting.
QString totalText(Currency value) { return text::formatNumber(value, hasFraction(value) ? kKopMask : kWholeMask); }

// The whole mask leaves no fraction in `shown`, so the second choice of mask can pick kopecks only
// under "коп.".
QString approvedText(Currency value) {
    const Currency shown = masked(value, kopecks() ? kKopMask : kWholeMask);
    return text::formatNumber(shown, hasFraction(shown) ? kKopMask : kWholeMask).trimmed();
}

// Pads but never cuts: 5 gives "05", 123 stays "123" and NULL gives "00".
QString twoDigits(const QVariant& value) { return QStringLiteral("%1").arg(whole(value), 2, 10, QLatin1Char('0')); }

// UZL is not padded, only VZL is: 5 and 7 give "5 07". A NULL UZL prints as "0".
QString treasuryCode(const QVariant& uzl, const QVariant& vzl) {
    const QString u = QString::number(whole(uzl));
    if (settings().cxRiv == QStringLiteral("1"))
        return u;
    return u + u' ' + twoDigits(vzl);
}

// Trimming comes before the cut, so leading blanks do not use up any of the 125 characters.
QString position125(const QString& text) { return text.trimmed().left(125); }

// Needs copyUzl() to have run, since the statement reads the treasury-body book beside the work
// table. `orderBy` goes into the statement text as it stands, so it must be a valid column list;
// the work table's alias is zr.
void loadWorkTable(MemTable& rows, sql::Connection& db, const QString& table, bool specialOnly,
                   const QString& orderBy) {
    // The names come from subselects rather than an inner join, so a line whose unit or treasury
    // body is not in the books stays in the result with a NULL name. Each subselect expects at
    // most one book row per key pair. The three table names are put in by one arg() call, so a "%"
    // in one of them is not taken for a placeholder.
    QString q = QStringLiteral("SELECT zr.*, "
                               "(SELECT f.NPOP FROM %1 f WHERE f.KPOL = zr.KPOLR AND f.UZL = zr.UZLR) AS N_kpol, "
                               "(SELECT u.NAMEK FROM %2 u WHERE u.UZL = zr.UZLR AND u.VZL = zr.VZLR) AS N_uzl "
                               "FROM %3 zr")
                    .arg(sql::Connection::tableName(QStringLiteral("Fpo.dbf")), sql::Connection::tableName(kUzl),
                         sql::Connection::tableName(table));
    // A NULL SUTVSGR also fails this test, so lines with an empty special-fund amount drop out
    // together with the zero ones.
    if (specialOnly)
        q += QStringLiteral(" WHERE zr.SUTVSGR <> 0");
    q += QStringLiteral(" ORDER BY ") + orderBy;
    Tdm::load(rows, db, q);
}

// Call before loadWorkTable(). The folder is given without a closing slash; the NDI subfolder is
// the source.
void copyUzl(const QString& dataFolder) {
    files::copyFile(dataFolder + QStringLiteral("/NDI/") + kUzl, dataFolder + u'/' + kUzl);
}

// Removes the working copy and leaves the NDI book alone. Call it once loadWorkTable() is done,
// because the names are then already in the rows.
void deleteUzl(const QString& dataFolder) { files::deleteFile(dataFolder + u'/' + kUzl); }

// Tries the sources in order and ends at the settings' NameR. The state budget looks only in the
// programmes' cache; other budgets try NaVk, if the caller wants it, then the book of departmental
// codes. A found row settles the name even when its text is blank.
QString mainUnitName(const QVariant& kvk, bool stateBudget, bool preferNaVk, const QString& zppName) {
    const qint64 code = whole(kvk);
    if (stateBudget) {
        const MemTable& zpp = dm->dxMemR_ZPP;
        // A cache without these fields is passed over, and the name falls back to NameR.
        if (zpp.fieldIndex(QStringLiteral("Kpk")) >= 0 && zpp.fieldIndex(zppName) >= 0) {
            // A department's own line in the programme book has its code followed by four zeros:
            // 220 is looked up as 2200000.
            const int row = zpp.findRow(QStringLiteral("Kpk"), {code * 10000});
            if (row >= 0)
                return FixUkrLetters(zpp.value(row, zppName).toString());
        }
        return settings().NameR;
    }
    // A blank NaVk does not count as a name, and the search goes on to the departmental book.
    if (preferNaVk) {
        const QString naVk = ShownBookName(QStringLiteral("Budget.dbf"), QStringLiteral("NaVk"), dm->budgetText(QStringLiteral("NaVk")));
        if (!naVk.trimmed().isEmpty())
            return naVk;
    }
    const MemTable& kvks = dm->qrSelKVK_MB;
    if (kvks.fieldIndex(QStringLiteral("Kvk")) >= 0 && kvks.fieldIndex(QStringLiteral("Namep")) >= 0) {
        const int row = kvks.findRow(QStringLiteral("Kvk"), {code});
        if (row >= 0)
            return FixUkrLetters(kvks.value(row, QStringLiteral("Namep")).toString());
    }
    return settings().NameR;
}

// Zeros are added on the left and longer codes are not cut: kpk 210150 gives "0210150", and kfk
// 10160 under "ТКВМБ" gives "010160".
QString programmeCode(qint64 kpk, qint64 kfk) {
    if (settings().VidB == QStringLiteral("ТКВМБ"))
        return QStringLiteral("%1").arg(kfk, 6, 10, QLatin1Char('0'));
    return QStringLiteral("%1").arg(kpk, 7, 10, QLatin1Char('0'));
}

namespace {

// A missing field and a missing code both give an empty text, so callers need not check whether
// the book is loaded.
QString bookName(const MemTable& t, const QString& key, qint64 code) {
    if (t.fieldIndex(key) < 0 || t.fieldIndex(QStringLiteral("Namep")) < 0)
        return {};
    const int row = t.findRow(key, {code});
    return row < 0 ? QString() : t.value(row, QStringLiteral("Namep")).toString();
}

}  // namespace

// Only "ДБ" and "ПКВМБ" look the name up by kpk; for every other VidB value kfk is the key and kpk
// is ignored.
QString programmeName(qint64 kpk, qint64 kfk) {
    const QString& vidB = settings().VidB;
    QString name;
    if (vidB == QStringLiteral("ДБ"))
        name = bookName(dm->dxMemR_ZPP, QStringLiteral("Kpk"), kpk);
    else if (vidB == QStringLiteral("ПКВМБ"))
        name = bookName(dm->dxMemR_ZppMb, QStringLiteral("Kpk"), kpk);
    else
        name = bookName(dm->dxMemR_ZPF, QStringLiteral("Kfk"), kfk);
    return FixUkrLetters(name.trimmed());
}

// Sets both flags outright, so bold or italic already in the column's font is lost, and Regular
// clears both. BoldCentred gives only the bold here; centring is up to the band that uses the
// font.
report::Font styled(report::Font f, LineStyle s) {
    f.bold = s == LineStyle::BoldCentred || s == LineStyle::Bold || s == LineStyle::BoldItalic;
    f.italic = s == LineStyle::BoldItalic || s == LineStyle::Italic;
    return f;
}

QStringList consolidatedPlanTitle(qint64 skr, bool stateBudget, int year) {
    const QString budget = stateBudget ? QStringLiteral("державного бюджету") : QStringLiteral("місцевих бюджетів");
    const QString from = stateBudget ? QStringLiteral("з державного бюджету") : QStringLiteral("з місцевих бюджетів");
    const QString onYear = QStringLiteral("на ") + QString::number(year) + QStringLiteral(" рік");
    const QString lead = QStringLiteral("Розподіл показників зведених планів ");
    switch (skr) {
    case 11:
        return {lead + QStringLiteral("асигнувань загального фонду ") + budget,
                QStringLiteral("(за винятком надання кредитів ") + from + u')', onYear};
    case 22:
        return {lead + QStringLiteral("надання кредитів із загального фонду ") + budget, onYear, QString()};
    case 24:
        return {lead + QStringLiteral("повернення кредитів із загального фонду ") + budget, onYear, QString()};
    default:
        return {lead + QStringLiteral("спеціального фонду ") + budget,
                QStringLiteral("(за винятком власних надходжень бюджетних установ та відповідних видатків)"), onYear};
    }
}

// Kind 11 has no exclusion line here, unlike the consolidated title, so the year moves up to the
// second entry. The result still has three entries.
QStringList individualPlanTitle(qint64 skr, bool stateBudget, int year) {
    const QString budget = stateBudget ? QStringLiteral("державного бюджету") : QStringLiteral("місцевих бюджетів");
    const QString onYear = QStringLiteral("на ") + QString::number(year) + QStringLiteral(" рік");
    switch (skr) {
    case 11:
        return {QStringLiteral("План асигнувань загального фонду ") + budget, onYear, QString()};
    case 22:
        return {QStringLiteral("План надання кредитів із загального фонду ") + budget, onYear, QString()};
    case 24:
        return {QStringLiteral("План повернення кредитів із загального фонду ") + budget, onYear, QString()};
    default:
        return {QStringLiteral("План спеціального фонду ") + budget,
                QStringLiteral("(за винятком власних надходжень бюджетних установ та відповідних видатків)"), onYear};
    }
}

// Built from the current columns at each call; header, cells and amounts line up because they all
// start from this grid.
report::kit::ColumnGrid TableSpec::grid(double left) const {
    QList<double> widths;
    for (const Column& c : columns)
        widths << c.width;
    return report::kit::ColumnGrid(left, widths);
}

// The position in this list is the number addAmounts() hands to its callback, not the column
// index. In the individual plan amount 0 is column 2.
QList<int> TableSpec::amountColumns() const {
    QList<int> out;
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].kind == Column::Amount)
            out << i;
    return out;
}

}  // namespace est::forms

namespace est::forms {

// Stops at the first amount, so the lead columns must come before all amounts. The individual
// estimate gives 25 + 20 = 45; a table without amounts gives its full width.
double TableSpec::leadWidth() const {
    double w = 0;
    for (const Column& c : columns) {
        if (c.kind == Column::Amount)
            break;
        w += c.width;
    }
    return w;
}

// Captions use the same column grid as the cells, with headerRows as row heights, so a caption's
// col must be the index of the column it stands over.
void TableSpec::addHeader(report::Band& band, const report::Font& font) const {
    const report::kit::CaptionGrid head(grid(), 0, headerRows);
    for (const HeaderCaption& c : captions)
        head.caption(band, c.name, c.col, c.row, c.text, font, c.colSpan, c.rowSpan);
}

void TableSpec::addCells(report::Band& band, double height, const std::function<QString(const Column&)>& cell,
                         const report::Font& font, const report::Font& amountFont) const {
    const report::kit::ColumnGrid g = grid();
    for (int i = 0; i < columns.size(); ++i) {
        const Column& c = columns[i];
        const bool amount = c.kind == Column::Amount;
        // The callback and the column are captured by value, so the element does not depend on
        // this loop's reference or on the TableSpec living on.
        report::Element& e =
            g.field(band, c.name, i, 0, height, [cell, c] { return QVariant(cell(c)); }, amount ? amountFont : font,
                    (amount ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter, QString(), report::AllSides);
        e.padding = report::kit::kCellPadding;
    }
}

// Draws nothing over the lead columns, which leaves leadWidth() free for a caption of the
// caller's.
void TableSpec::addAmounts(report::Band& band, double top, double height, const std::function<QString(int)>& amount,
                           const report::Font& font) const {
    const report::kit::ColumnGrid g = grid();
    const QList<int> cols = amountColumns();
    for (int k = 0; k < cols.size(); ++k) {
        // `k` counts amounts while cols[k] finds the column: in the individual plan k = 1 is
        // January, column 3.
        report::Element& e = g.field(band, columns[cols[k]].name, cols[k], top, height,
                                     [amount, k] { return QVariant(amount(k)); }, font,
                                     Qt::AlignRight | Qt::AlignVCenter, QString(), report::AllSides);
        e.padding = report::kit::kCellPadding;
    }
}

namespace {

// Lead columns carry no fields; their text is chosen by kind, not by summing.
Column lead(Column::Kind kind, const char* name, double width) { return {kind, QString::fromLatin1(name), width, {}}; }
// Without explicit fields the element name doubles as the work-table field, so it must then be
// spelled exactly as that field.
Column amount(const char* name, double width, QStringList fields = {}) {
    if (fields.isEmpty())
        fields << QString::fromLatin1(name);
    return {Column::Amount, QString::fromLatin1(name), width, fields};
}
// "SUM" is only an element name; the cell adds the two fund columns and rounds once. With whole
// hryvnias, 0.40 and 0.40 leave both fund cells blank while this one shows 1.
Column sumColumn(double width) {
    return amount("SUM", width, {QStringLiteral("SUTVGR"), QStringLiteral("SUTVSGR")});
}

// Indexed from 0, while the month fields run from SUTV1R to SUTV12R; addMonths() bridges the
// difference.
const QStringList kMonths = {QStringLiteral("січень"),  QStringLiteral("лютий"),    QStringLiteral("березень"),
                             QStringLiteral("квітень"), QStringLiteral("травень"),  QStringLiteral("червень"),
                             QStringLiteral("липень"),  QStringLiteral("серпень"),  QStringLiteral("вересень"),
                             QStringLiteral("жовтень"), QStringLiteral("листопад"), QStringLiteral("грудень")};

// Columns are appended but captions are placed by `first`, so `first` must equal the number of
// columns already in `s`. Adds thirteen columns and needs two header rows.
void addMonths(TableSpec& s, int first, double width) {
    // This 22 is also subtracted in consolidatedPlanSpec(), so the two must change together.
    s.columns << amount("SUTVRR", 22);
    for (int m = 1; m <= 12; ++m)
        s.columns << amount(QStringLiteral("SUTV%1R").arg(m).toLatin1().constData(), width);
    s.captions << HeaderCaption{QStringLiteral("h.SUTVRR"), first, 0, QStringLiteral("Усього на  рік"), 1, 2}
               << HeaderCaption{QStringLiteral("h.months"), first + 1, 0, QStringLiteral("У тому числі за місяцями"), 12, 1};
    // m = 0 gives the caption "h.SUTV1R" over column first + 1, just right of the year's total.
    for (int m = 0; m < 12; ++m)
        s.captions << HeaderCaption{QStringLiteral("h.SUTV%1R").arg(m + 1), first + 1 + m, 1, kMonths[m]};
}

// As with addMonths(), `first` must be the current column count. `rows` stretches only the last
// caption; the two fund captions stand in header row 1, so the table needs at least two header
// rows.
void addFunds(TableSpec& s, int first, double fund, double sum, int rows) {
    s.columns << amount("SUTVGR", fund) << amount("SUTVSGR", fund) << sumColumn(sum);
    s.captions << HeaderCaption{QStringLiteral("h.year"), first, 0, QStringLiteral("Усього на рік, у т.ч."), 2, 1}
               << HeaderCaption{QStringLiteral("h.SUTVGR"), first, 1, QStringLiteral("загальний фонд")}
               << HeaderCaption{QStringLiteral("h.SUTVSGR"), first + 1, 1, QStringLiteral("спеціальний фонд")}
               << HeaderCaption{QStringLiteral("h.SUM"), first + 2, 0, QStringLiteral("Разом на рік"), 1, rows};
}

const QString kLevelCaption = QStringLiteral("Рівень розпорядника бюджетних коштів");
// The level column of the landscape forms is as wide as the longest word of its caption
// ("розпорядника"), so that no word of it breaks across lines.
constexpr double kLevelWidth = 17;
const QString kCodeShort = QStringLiteral("Код програм. класифікації видатків та кредитування (КПКВК) ");

}  // namespace

// Appends ten columns, five, four and one, and `first` must be the current column count. The
// subgroup codes stand in header row 2, so `rows` has to be 3 for the spans to meet. The added
// width is 3 * total + 7 * sub + 4: 197 for the consolidated form, 210 for the individual one.
void addReceipts(TableSpec& s, int first, double total, double sub, const QString& services,
                 const QString& ownReceipts, int rows) {
    s.columns << amount("SUTVSR", total);
    for (const char* f : {"S101R", "S102R", "S103R", "S104R"})
        s.columns << amount(f, sub);
    s.columns << amount("SUTVDR", total);
    for (const char* f : {"S201R", "S202R", "S203R"})
        s.columns << amount(f, sub);
    s.columns << amount("SUTVIR", total + 4);
    const QString together = QStringLiteral("разом");
    const QString bySubgroup = QStringLiteral("у т.ч. за підгрупами");
    s.captions << HeaderCaption{QStringLiteral("h.services"), first, 0, services, 5, 1}
               << HeaderCaption{QStringLiteral("h.SUTVSR"), first, 1, together, 1, rows - 1}
               << HeaderCaption{QStringLiteral("h.services.sub"), first + 1, 1, bySubgroup, 4, 1};
    // The code is built from k: 0 gives "25010100" and 3 gives "25010400", matching fields S101R
    // to S104R.
    for (int k = 0; k < 4; ++k)
        s.captions << HeaderCaption{QStringLiteral("h.S10%1R").arg(k + 1), first + 1 + k, 2,
                                    QStringLiteral("2501%1").arg(k + 1, 2, 10, QLatin1Char('0')) + QStringLiteral("00")};
    s.captions << HeaderCaption{QStringLiteral("h.own"), first + 5, 0, ownReceipts, 4, 1}
               << HeaderCaption{QStringLiteral("h.SUTVDR"), first + 5, 1, together, 1, rows - 1}
               << HeaderCaption{QStringLiteral("h.own.sub"), first + 6, 1, bySubgroup, 3, 1};
    // Same pattern for the other group: "25020100" to "25020300" over S201R to S203R.
    for (int k = 0; k < 3; ++k)
        s.captions << HeaderCaption{QStringLiteral("h.S20%1R").arg(k + 1), first + 6 + k, 2,
                                    QStringLiteral("2502%1").arg(k + 1, 2, 10, QLatin1Char('0')) + QStringLiteral("00")};
    s.captions << HeaderCaption{QStringLiteral("h.SUTVIR"), first + 9, 0, QStringLiteral("Інші надходження"), 1, rows};
}

// The widths add up to 190: 68 for the three lead columns and 122 for the funds. A change to the
// lead columns also shifts the 3 passed to addFunds().
TableSpec consolidatedEstimateSpec() {
    TableSpec s;
    s.columns << lead(Column::Level, "level", 18) << lead(Column::Code, "code", 34) << lead(Column::Kekv, "kekv", 16);
    s.headerRows = {9, 10};
    s.captions << HeaderCaption{QStringLiteral("h.level"), 0, 0, kLevelCaption, 1, 2}
               << HeaderCaption{QStringLiteral("h.code"), 1, 0,
                                QStringLiteral("Код програмної класифікації видатків та кредитування (КПКВК) "), 1, 2}
               << HeaderCaption{QStringLiteral("h.kekv"), 2, 0, QStringLiteral("КЕКВ/ ККК"), 1, 2};
    addFunds(s, 3, 38, 46, 2);
    return s;
}

// The economic code leads here, before level and programme code. The special-fund total is column
// 3, so the receipts start at 4; all widths together make 272, inside the 277 mm landscape body.
TableSpec consolidatedSpecialSpec() {
    TableSpec s;
    s.columns << lead(Column::Kekv, "kekv", 14) << lead(Column::Level, "level", kLevelWidth)
              << lead(Column::Code, "code", 22) << amount("SUTVSGR", 22);
    s.headerRows = {14, 8, 5};
    s.captions << HeaderCaption{QStringLiteral("h.kekv"), 0, 0, QStringLiteral("Показ-ники"), 1, 3}
               << HeaderCaption{QStringLiteral("h.level"), 1, 0, kLevelCaption, 1, 3}
               << HeaderCaption{QStringLiteral("h.code"), 2, 0, kCodeShort, 1, 3}
               << HeaderCaption{QStringLiteral("h.SUTVSGR"), 3, 0, QStringLiteral("Разом за спеціальним фондом"), 1, 3};
    addReceipts(s, 4, 20, 19,
                QStringLiteral("Надходження від плати за послуги, що надаються бюджетними установами згідно із "
                               "законодавством"),
                QStringLiteral("Інші джерела власних надходжень бюджетних установ"), 3);
    return s;
}

TableSpec consolidatedPlanSpec() {
    TableSpec s;
    // The code column as wide as its caption's longest word ("кредитування"); the months share
    // what the landscape body (277 mm) leaves beside the lead columns and the year's total (22 mm).
    constexpr double code = 20, kekv = 12;
    s.columns << lead(Column::Level, "level", kLevelWidth) << lead(Column::Code, "code", code)
              << lead(Column::Kekv, "kekv", kekv);
    s.headerRows = {10, 8};
    s.captions << HeaderCaption{QStringLiteral("h.level"), 0, 0, kLevelCaption, 1, 2}
               << HeaderCaption{QStringLiteral("h.code"), 1, 0, kCodeShort, 1, 2}
               << HeaderCaption{QStringLiteral("h.kekv"), 2, 0, QStringLiteral("КЕКВ/ ККК"), 1, 2};
    // Gives (277 - 17 - 20 - 12 - 22) / 12, about 17.17 mm a month, so widening a lead column
    // narrows the months instead of overrunning the page.
    addMonths(s, 3, (277 - kLevelWidth - code - kekv - 22) / 12);
    return s;
}

// There is no level column, so the funds start at 2. The widths add up to 190, as in the
// consolidated estimate.
TableSpec individualEstimateSpec() {
    TableSpec s;
    s.columns << lead(Column::Code, "code", 25) << lead(Column::Kekv, "kekv", 20);
    s.headerRows = {7, 8};
    s.captions << HeaderCaption{QStringLiteral("h.code"), 0, 0, QStringLiteral("КПК"), 1, 2}
               << HeaderCaption{QStringLiteral("h.kekv"), 1, 0, QStringLiteral("КЕКВ/ КККБ"), 1, 2};
    addFunds(s, 2, 45, 55, 2);
    return s;
}

// Lead columns and special-fund total take 60, the receipts 210, 270 in all.
TableSpec individualSpecialSpec() {
    TableSpec s;
    s.columns << lead(Column::Code, "code", 20) << lead(Column::Kekv, "kekv", 16) << amount("SUTVSGR", 24);
    s.headerRows = {11, 8, 5};
    s.captions << HeaderCaption{QStringLiteral("h.code"), 0, 0, QStringLiteral("КПК"), 1, 3}
               << HeaderCaption{QStringLiteral("h.kekv"), 1, 0, QStringLiteral("КЕКВ/ КККБ"), 1, 3}
               << HeaderCaption{QStringLiteral("h.SUTVSGR"), 2, 0, QStringLiteral("Разом за спеціальним фондом"), 1, 3};
    addReceipts(s, 3, 22, 20, QStringLiteral("Плата за послуги, що надаються бюджетними установами"),
                QStringLiteral("Інші джерела власних надходжень"), 3);
    return s;
}

// The month width is fixed here: 18 + 14 + 22 + 12 * 18.4 = 274.8, so widening a lead column means
// lowering 18.4 by hand to stay within 277.
TableSpec individualPlanSpec() {
    TableSpec s;
    s.columns << lead(Column::Code, "code", 18) << lead(Column::Kekv, "kekv", 14);
    s.headerRows = {8, 8};
    s.captions << HeaderCaption{QStringLiteral("h.code"), 0, 0, QStringLiteral("КПК"), 1, 2}
               << HeaderCaption{QStringLiteral("h.kekv"), 1, 0, QStringLiteral("КЕКВ/ КККБ"), 1, 2};
    addMonths(s, 2, 18.4);
    return s;
}

// Three lines of 4.5 with a gap of 1 after each, so the result is y + 16.5: from 20 the lines
// stand at 20, 25.5 and 31 and the return is 36.5. `width` must exceed the 22 kept for the codes.
double WorkTableForm::addUnitLines(report::Band& t, double y, double width) const {
    using report::Family;
    using report::Font;
    const Font nameFont(Family::TimesNewRoman, 9, true);
    const Font unitFont(Family::TimesNewRoman, 9, true, true);
    const double lh = 4.5;
    // The callbacks hold `this` and read the row that is current when they run, so the form must
    // outlive the band and stand on the wanted row.
    t.field(QStringLiteral("kvk"), QRectF(0, y, 20, lh), [this] { return QVariant(number(QStringLiteral("KVKR"))); },
            nameFont);
    // NaVk is not asked for here, so outside the state budget the name comes from the departmental
    // book or NameR.
    t.field(QStringLiteral("kvkName"), QRectF(22, y, width - 22, lh), [this] {
        return QVariant(
            mainUnitName(value(QStringLiteral("KVKR")), settings().BudgKind == QStringLiteral("ДБ"), false));
    }, nameFont);
    y += lh + 1;
    t.field(QStringLiteral("kpol"), QRectF(0, y, 20, lh), [this] { return QVariant(number(QStringLiteral("KPOLR"))); },
            unitFont);
    // N_kpol and, below, N_uzl exist only in rows read by loadWorkTable(); a NULL name prints as
    // empty text.
    t.field(QStringLiteral("kpolName"), QRectF(22, y, width - 22, lh),
            [this] { return QVariant(FixUkrLetters(value(QStringLiteral("N_kpol")).toString())); }, unitFont);
    y += lh + 1;
    t.field(QStringLiteral("uzl"), QRectF(0, y, 20, lh), [this] {
        return QVariant(treasuryCode(value(QStringLiteral("UZLR")), value(QStringLiteral("VZLR"))));
    }, nameFont);
    t.field(QStringLiteral("uzlName"), QRectF(22, y, width - 22, lh),
            [this] { return QVariant(FixUkrLetters(value(QStringLiteral("N_uzl")).toString())); }, nameFont);
    return y + lh + 1;
}

// -2 is a marker in UZLR, not a treasury body. A NULL UZLR reads as 0 and so counts as a detail
// line.
bool WorkTableForm::subtotalRow() const { return number(QStringLiteral("UZLR")) == -2; }

// Works on the current row, so moveTo() must come first.
QString WorkTableForm::consolidatedCellText(const Column& column) const {
    switch (column.kind) {
    case Column::Level:
        return subtotalRow() ? QString() : QString::number(number(QStringLiteral("SRKR")));
    case Column::Code:
        return programmeCodeText(number(settings().VidB == QStringLiteral("ТКВМБ") ? QStringLiteral("KFKR")
                                                                                    : QStringLiteral("KPKR")),
                                 settings().VidB == QStringLiteral("ТКВМБ"));
    case Column::Kekv: {
        const qint64 kekv = number(QStringLiteral("KEKVR"));
        // NULL reads as 0 too, so a line without an economic code leaves the cell blank.
        return kekv == 0 ? QString() : QString::number(kekv);
    }
    case Column::Amount:
        // The column's fields are summed before rounding. The subtotal flag makes a zero print as
        // "0" there, while the same zero on a detail line stays blank.
        return amountCell(sumOf(qrZdbrTmp, m_row, column.fields), subtotalRow());
    }
    return {};
}

}  // namespace est::forms
