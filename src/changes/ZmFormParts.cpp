/*
 * Supplies the building blocks of the printed change registers. Some functions adapt an estimate
 * form's table specification by renaming captions and adding a header row over the amounts;
 * loadRegisterTable fetches the rows together with their names; the rest place the approval block,
 * the numbered title and the signatures on report bands. Those that place blocks on a band return
 * the height reached, so that the caller can continue below.
 */
#include "changes/ZmFormParts.h"

#include "data/Settings.h"
#include "changes/ZmReports.h"
#include "platform/report/FormKit.h"
#include "platform/sql/Connection.h"

using namespace est::forms;

namespace chg::forms {

// Returns the first match, or null. The pointer leads into s.captions, so use it before captions
// are added or removed.
HeaderCaption* captionNamed(TableSpec& s, const QString& name) {
    for (HeaderCaption& c : s.captions)
        if (c.name == name)
            return &c;
    return nullptr;
}

// A name the form does not have is passed over silently, which lets one list of titles serve
// differing forms.
void retitle(TableSpec& s, const QString& name, const QString& text) {
    if (HeaderCaption* c = captionNamed(s, name))
        c->text = text;
}

// Puts a new top row into the header. A caption in row 0 left of the amounts stretches upwards, a
// span of 2 becoming 3, while all others move down a row. The specification needs at least one
// amount column, as the first one marks the boundary.
void addChangeRow(TableSpec& s, double height) {
    s.headerRows.prepend(height);
    const int first = s.amountColumns().first();
    for (HeaderCaption& c : s.captions) {
        if (c.col < first && c.row == 0)
            ++c.rowSpan;
        else
            ++c.row;
    }
    // Appended after the loop, or the loop would push this caption down too. It covers everything
    // from the first amount to the last column: with 20 columns and first = 6 it spans 14.
    s.captions << HeaderCaption{QStringLiteral("h.change"), first, 0, kChangeCaption, int(s.columns.size()) - first, 1};
}

QString registerMessageLine(WorkTableForm::Variant variant) {
    switch (variant) {
    case WorkTableForm::Estimate:
        return QStringLiteral("Формування звіту про зміни показників звед. кошторисів ...");
    case WorkTableForm::Plan:
        return QStringLiteral("Формування звіту про зміни розподілу показників звед. поміс. плану ...");
    case WorkTableForm::SpecialFund:
        // The special fund has no message here and gets the empty string returned below.
        break;
    }
    return {};
}

// `where` follows the table alias directly, so it must be empty or begin with a blank and its own
// WHERE; `orderBy` is only the column list and must not be empty.
void loadRegisterTable(MemTable& rows, sql::Connection& db, bool plan, const QString& where, const QString& orderBy) {
    // Names come from subqueries rather than joins, so a row whose recipient or unit is not in the
    // directory stays in the register with a NULL name.
    const QString q = QStringLiteral("SELECT zr.*, "
                                     "(SELECT f.NPOP FROM %1 f WHERE f.KPOL = zr.KPOLR) AS N_kpol, "
                                     "(SELECT u.NAMEK FROM %2 u WHERE u.UZL = zr.UZLR AND u.VZL = zr.VZLR) AS N_uzl "
                                     "FROM %3 zr%4 ORDER BY %5")
                          .arg(sql::Connection::tableName(QStringLiteral("Fpo.dbf")), sql::Connection::tableName(kUzl),
                               sql::Connection::tableName(plan ? kZminmTmp : kZminrTmp), where, orderBy);
    Tdm::load(rows, db, q);
}

// The block sits against the right edge: for a width of 190 and a block of 70 it starts at 120.
// Returns the y below it.
double addRegisterApproval(report::Band& t, double width, double blockWidth, const QString& seal) {
    using namespace registerFonts;
    report::kit::Stack approval(t, width - blockWidth, 0, blockWidth);
    report::kit::addApproval(approval, QStringLiteral("approval"),
                             {QStringLiteral("\"ЗАТВЕРДЖУЮ\""), QStringLiteral("( посада )"),
                              QStringLiteral("(підпис, ініціали, прізвище)"), seal},
                             {[] { return QVariant(position125(settings().PKer)); },
                              [] { return QVariant(settings().Ker.trimmed()); }},
                             kPlainFont, kTitleFont, kSmallFont);
    return approval.y();
}

// The number and today's date are read inside the closure, when the field is evaluated, not when
// the title is added.
void addRegisterNumber(report::kit::Stack& titles, const std::function<qint64()>& nr) {
    titles.field(QStringLiteral("title"), [nr] {
        return QVariant(QStringLiteral("РЕЄСТР ЗМІН № ") + QString::number(nr()) + QStringLiteral(" від ") +
                        dateText(today()));
    }, registerFonts::kTitleFont, Qt::AlignHCenter);
}

// Needs a valid date, because month() indexes MonthNames directly. The day is padded to two
// digits, so the 5th prints as 05.
QString dateText(const QDate& d) {
    return QStringLiteral("%1 %2 %3р.").arg(d.day(), 2, 10, QLatin1Char('0')).arg(MonthNames[d.month()]).arg(d.year());
}

// The columns are shares of the width with gaps of 5% between them: at 180 the position takes 0 to
// 72, the signature 81 to 113.4 and the name 122.4 to 180.
double addUnitSignatures(report::Band& s, double width, double top, const QString& personCaption,
                         const report::Font& font, const report::Font& captionFont) {
    report::kit::SignatureColumns cols;
    cols.positionLeft = 0;
    cols.positionWidth = width * 0.4;
    cols.signLeft = width * 0.45;
    cols.signWidth = width * 0.18;
    cols.personLeft = width * 0.68;
    cols.personWidth = width * 0.32;
    double y = report::kit::addSignatureLine(s, QStringLiteral("head"), top + 4, cols,
                                             {[] { return QVariant(position125(settings().PKeru)); },
                                              [] { return QVariant(settings().Keru.trimmed()); }},
                                             QStringLiteral("(підпис)"), personCaption, font, captionFont);
    // Starts from the y returned by the first line, so the second moves down if that one grows
    // taller.
    y = report::kit::addSignatureLine(s, QStringLiteral("buh"), y + 3, cols,
                                      {[] { return QVariant(position125(settings().PBuh)); },
                                       [] { return QVariant(settings().Buh.trimmed()); }},
                                      QStringLiteral("(підпис)"), personCaption, font, captionFont);
    s.text(QStringLiteral("seal"), QRectF(0, y + 3, 30, 5), QStringLiteral("М.П."), font);
    s.text(QStringLiteral("date"), QRectF(0, y + 9, width / 2, 5), QStringLiteral("   \"____\" ___________________20___р."),
           font);
    // The date line starts at y + 9 and is 5 high, so this is its lower edge.
    return y + 14;
}

}  // namespace chg::forms
