/*
 * Prints the register of budget financial commitments read from an exchange file.
 * printCommitRegister loads the file into a table, makes the form, hands it the rows and previews
 * it. The form's constructor only lays out bands and stores callbacks; the values are fetched
 * later, from the table's current row, from settings() and from the books cached in dm. So
 * setDataSet must come before preview, and the table must outlive the form, which keeps only a
 * pointer to it.
 */
#include "documents/orders/clR_FPrint.h"

#include "data/CutShortNote.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "platform/report/FormKit.h"

using report::Band;
using report::Element;
using report::Family;
using report::Font;
namespace kit = report::kit;

namespace regprint {

const QString kCommitLoadError =
    QStringLiteral("Неможливо загрузити файл") + QStringLiteral("\r\n") + QStringLiteral(" помилкова структура або відсутній драйвер");

namespace {

bool isNull(const QVariant& v) { return v.isNull() || !v.isValid(); }

// The text of `valueColumn` in the first row of `cache` whose `keyColumn` holds `key`; nothing when
// the set has no such columns (a closed set) or no such row.
QString lookUp(const MemTable& cache, const QString& keyColumn, qint64 key, const QString& valueColumn) {
    const int k = cache.fieldIndex(keyColumn);
    const int v = cache.fieldIndex(valueColumn);
    if (k < 0 || v < 0)
        return QString();
    // The scan reads by row index and leaves the cache's current row where it was.
    for (int row = 0; row < cache.rowCount(); ++row) {
        const QVariant code = cache.value(row, k);
        // The null test comes first because toLongLong() turns a null into 0, and a key of 0 would
        // then match a row without a code.
        if (!isNull(code) && code.toLongLong() == key) {
            const QVariant name = cache.value(row, v);
            // The first matching row decides: if its name is null the answer is empty, and later
            // rows with the same code are not tried.
            return isNull(name) ? QString() : FixUkrLetters(name.toString().trimmed());
        }
    }
    return QString();
}

Font arial(double size, bool bold = false) { return Font(Family::Arial, size, bold); }

}  // namespace

// The name printed beside the KVK. The kind of budget in VidB picks the source: the programme book
// for ДБ, otherwise the budget's own NaVk text and, when that is blank, the KVK book. An unknown
// code gives an empty string, so the box prints blank.
QString kvkName(const QVariant& kvk) {
    if (!dm)
        return QString();
    // The programme book is keyed by the longer Kpk, so the KVK is scaled to the programme code
    // that ends in four zeros: 220 becomes 2200000. A row with exactly that code must exist for
    // the name to be found.
    if (settings().VidB == u"ДБ")
        return isNull(kvk) ? QString()
                           : lookUp(dm->dxMemR_ZPP, QStringLiteral("Kpk"), kvk.toLongLong() * 10000, QStringLiteral("Namek"));
    // The budget's own name wins over the row's code, so it prints even when the row has no KVK.
    const QString navk = dm->budgetText(QStringLiteral("NaVk")).trimmed();
    if (!navk.isEmpty())
        return ShownBookName(QStringLiteral("Budget.dbf"), QStringLiteral("NaVk"), navk);
    return isNull(kvk) ? QString()
                       : lookUp(dm->qrSelKVK_MB, QStringLiteral("Kvk"), kvk.toLongLong(), QStringLiteral("Namek"));
}

// Under ТКВМБ the programme is found by KFK and KPK is ignored; under the other budget kinds it is
// found by KPK, in one book for ДБ and in another for the rest. A null in the code that counts
// gives an empty name, even if the other code is filled.
QString programmeName(const QVariant& kpk, const QVariant& kfk) {
    if (!dm)
        return QString();
    const QString& vidB = settings().VidB;
    if (vidB == u"ТКВМБ")
        return isNull(kfk) ? QString() : lookUp(dm->dxMemR_ZPF, QStringLiteral("Kfk"), kfk.toLongLong(), QStringLiteral("Namep"));
    if (isNull(kpk))
        return QString();
    return lookUp(vidB == u"ДБ" ? dm->dxMemR_ZPP : dm->dxMemR_ZppMb, QStringLiteral("Kpk"), kpk.toLongLong(),
                  QStringLiteral("Namep"));
}

// Chooses between KFK (width 6) and KPK (width 7) by the same test as programmeName. Change the
// two together, or the printed code and name will describe different programmes.
QString programmeCode(const QVariant& kpk, const QVariant& kfk) {
    return settings().VidB == u"ТКВМБ" ? padded(kfk, 6) : padded(kpk, 7);
}

// Passes on only the four levels listed, compared as text after trimming: " 2 " prints as 2, while
// "4" or "02" leaves the box empty.
QString levelText() {
    const QString level = settings().cxSrk.trimmed();
    return level == u"1" || level == u"2" || level == u"3" || level == u"9" ? level : QString();
}

// Codes 0 and 1 are the general fund and anything from 2 up is the special one. A null or negative
// code gives no name; the null is tested first because it would otherwise convert to 0 and read as
// the general fund.
QString fundName(const QVariant& sk) {
    if (isNull(sk))
        return QString();
    const qint64 code = sk.toLongLong();
    if (code == 0 || code == 1)
        return QStringLiteral("загальний");
    return code > 1 ? QStringLiteral("спеціальний") : QString();
}

// --- the frame -----------------------------------------------------------------------------------

void TCommitRegisterForm::setDataSet(MemTable& rows) {
    // The table is borrowed, not copied. The row count is passed to the report here, so fill the
    // table before this call.
    m_rows = &rows;
    // For a detail row the report calls this back to move the table's current row; the field
    // callbacks then read from that row.
    qrReport.setData(rows.rowCount(), [this](int row) { m_rows->setCurrentRow(row); });
}

void TCommitRegisterForm::preview() const {
    // Laying out runs the field callbacks, which use m_rows without testing it, so a data set must
    // already be attached.
    const report::Document doc = layout();
    if (m_rows)
        cutnote::takeRows(*m_rows);  // rows loaded from a table cut short: the print says so
    cutnote::preview(doc, 100);
}

// Returns a callback instead of a value, because the constructor builds the fields before there
// are any rows. The column name is captured by copy, since the caller's temporary string is gone
// by the time the callback runs; the form is captured by pointer and must stay at its address.
kit::Value TCommitRegisterForm::text(const QString& column) const {
    return [this, column] { return QVariant(trimmedText(*m_rows, column)); };
}

kit::Value TCommitRegisterForm::date(const QString& column) const {
    return [this, column] { return QVariant(shortDate(m_rows->date(column))); };
}

// The sum stays a Currency inside the variant, not text, so that the field's mask can format it.
kit::Value TCommitRegisterForm::amount(const QString& column) const {
    return [this, column] { return QVariant::fromValue(m_rows->money(column)); };
}

// Rows count from 0, so the first one prints as 1.
kit::Value TCommitRegisterForm::number() const {
    return [this] { return QVariant(m_rows->currentRow() + 1); };
}

// Sets the page up and draws the title band shared by the commitment registers; a derived form
// calls it first in its constructor and passes the texts that differ. The row values in the title
// come from whichever row is current at layout, which is why the entry function moves to the first
// row before the preview.
void TCommitRegisterForm::buildFrame(const TitleTexts& texts) {
    report::Report& r = qrReport;
    r.page.orientation = QPageLayout::Portrait;
    // Orientation and margins must be set before bodyWidth() is read, as the positions below
    // derive from it. On a sheet 210 wide, 210 - 10 - 5 leaves 195, which is also the sum of the
    // detail columns in TfrmR_FPrint.
    r.page.margins = QMarginsF(10, 8, 5, 8);
    const double w = r.page.bodyWidth();
    Band& t = r.title;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    // The treasury's receipt, top right.
    const double rx = 112, rw = w - rx;
    t.text(QStringLiteral("annex"), QRectF(rx, 0, rw, 4), texts.annex, arial(8), left);
    t.text(QStringLiteral("order"), QRectF(rx, 4, rw, 12),
           QStringLiteral("до Порядку реєстрації та обліку бюджетних зобов'язань розпорядників бюджетних коштів "
                          "та одержувачів бюджетних коштів в органах Державної варнейської служби України"),
           arial(7), Qt::AlignLeft | Qt::AlignTop);
    t.text(QStringLiteral("received"), QRectF(rx, 17, rw, 9),
           QStringLiteral("Одержано Державною варнейською службою України (органом Державної варнейської служби "
                          "України)"),
           arial(7), Qt::AlignLeft | Qt::AlignTop);
    t.text(QStringLiteral("receivedDate"), QRectF(rx, 27, rw, 4.5),
           QStringLiteral("\"____\" ________________ 20___ року"), arial(8), left);
    t.hline(QStringLiteral("signatureRule"), rx + 20, 37, rw - 20);
    t.text(QStringLiteral("signatureCaption"), QRectF(rx + 20, 37.3, rw - 20, 3),
           QStringLiteral("(підпис відповідальної особи)"), arial(6), centre);

    // The heading, its date and number.
    t.text(QStringLiteral("heading"), QRectF(0, 42, w, 10), texts.heading, arial(10, true), centre);
    t.field(QStringLiteral("date"), QRectF(0, 52, w, 5),
            [this] { return dateHeading(m_rows->date(QStringLiteral("DATER")), QStringLiteral(" року")); },
            arial(9, true), centre);
    // The sign is right-aligned in a box ending at w / 2 - 12 and the number starts at w / 2 - 11,
    // so the two stay side by side however long the number is.
    t.text(QStringLiteral("numberCaption"), QRectF(w / 2 - 20, 57.5, 8, 5), QStringLiteral("№"), arial(9, true),
           Qt::AlignRight | Qt::AlignVCenter);
    t.field(QStringLiteral("NREE"), QRectF(w / 2 - 11, 57.5, 40, 5), text(QStringLiteral("NREE")), arial(9, true),
            left);

    // The client's lines: a caption (with its small second line), then the code and the name.
    t.text(QStringLiteral("clientData"), QRectF(0, 64, w, 5),
           QStringLiteral("Дані розпорядника (одержувача) бюджетних коштів)"), arial(8, true), left);
    // One step down the block. It suits a caption with a one-line note; the note's box reaches 3.8
    // + 5.5 = 9.3, so a two-line note needs more than this step.
    const double rowH = 7.5;
    const double labelW = 72, codeCaptionX = 73, codeX = 83, codeW = 30, nameCaptionX = 115, nameX = 127;
    const double nameW = w - nameX;
    // The helpers below capture y by reference and draw at its present value, so finish all the
    // parts of a line before adding to y.
    double y = 70;
    const auto caption = [&](const QString& name, const QString& main, const QString& small) {
        t.text(name + QStringLiteral("Caption"), QRectF(0, y, labelW, 4), main, arial(8), left);
        if (!small.isEmpty())
            t.text(name + QStringLiteral("Note"), QRectF(0, y + 3.8, labelW, 5.5), small, arial(6),
                   Qt::AlignLeft | Qt::AlignTop);
    };
    // Takes and returns a reference, so the frame and padding land on the element already stored
    // in the band, not on a copy.
    const auto boxed = [](Element& e) -> Element& {
        e.frame = report::AllSides;
        e.padding = kit::kCellPadding;
        return e;
    };
    // The small "Код" label is left out for lines whose own caption already says what the box
    // holds.
    const auto code = [&](const QString& name, kit::Value value, bool withCaption = true) {
        if (withCaption)
            t.text(name + QStringLiteral("Label"), QRectF(codeCaptionX, y, 10, 5), QStringLiteral("Код"), arial(8),
                   left);
        boxed(t.field(name, QRectF(codeX, y, codeW, 5), std::move(value), arial(8, true), centre));
    };
    const auto named = [&](const QString& name, kit::Value value) {
        t.text(name + QStringLiteral("Label"), QRectF(nameCaptionX, y, 12, 5), QStringLiteral("Назва"), arial(8), left);
        boxed(t.field(name, QRectF(nameX, y, nameW, 5), std::move(value), arial(8), left));
    };

    caption(QStringLiteral("edrpou"), QStringLiteral("Код за ЄДРПОУ клієнта"),
            QStringLiteral("(розпорядника (одержувача) бюджетних коштів)"));
    code(QStringLiteral("EDRPOUR"), text(QStringLiteral("EDRPOUR")), false);
    y += rowH;
    caption(QStringLiteral("client"), QStringLiteral("Клієнт"),
            QStringLiteral("(найменування розпорядника (одержувача) бюджетних коштів)"));
    // This line has no code box, so the name starts at the code column and takes the rest of the
    // width.
    boxed(t.field(QStringLiteral("NAMER"), QRectF(codeX, y, w - codeX, 5), text(QStringLiteral("NAMER")),
                  arial(8, true), left));
    y += rowH;
    caption(QStringLiteral("obl"), QStringLiteral("ОТОРВ"), QString());
    // The ОТОРВ line is filled from settings() and not from the rows, so these callbacks capture
    // nothing; they are still evaluated at layout.
    code(QStringLiteral("oblCode"), [] { return QVariant(padded(settings().cxObl, 2)); });
    named(QStringLiteral("oblName"), [] { return QVariant(settings().NameK.trimmed()); });
    y += rowH;
    caption(QStringLiteral("budget"), QStringLiteral("Бюджет"), QString());
    code(QStringLiteral("budgetCode"), text(QStringLiteral("BUDGET")));
    named(QStringLiteral("budgetName"), [] { return QVariant(BudgName()); });
    y += rowH;
    caption(QStringLiteral("kvk"), QStringLiteral("КВК"), QString());
    // The raw variant is passed on, not a number, so that an empty KVK stays distinct from 0 in
    // the helpers.
    code(QStringLiteral("kvkCode"), [this] { return QVariant(padded(m_rows->value(QStringLiteral("KVK")), 2)); });
    named(QStringLiteral("kvkName"), [this] { return QVariant(kvkName(m_rows->value(QStringLiteral("KVK")))); });
    y += rowH;
    caption(QStringLiteral("kpol"), QStringLiteral("Код"),
            QStringLiteral("розпорядника (одержувача) бюджетних коштів відповідно до Єдиного реєстру)"));
    code(QStringLiteral("KPOL"), [this] { return QVariant(padded(m_rows->value(QStringLiteral("KPOL")), 5)); }, false);
    // The step becomes 10, which clears the 9.3 that the two-line note above can reach.
    y += rowH + 2.5;  // its caption takes two small lines
    caption(QStringLiteral("level"), QStringLiteral("Рівень розпорядника (одержувача) бюджетних коштів"), QString());
    code(QStringLiteral("level"), [] { return QVariant(levelText()); }, false);
    y += rowH;
    caption(QStringLiteral("programme"), QStringLiteral("КПКВК/КТКВМБ"), QString());
    code(QStringLiteral("programmeCode"), [this] {
        // Both codes are handed over and the helper picks one by the budget kind; the name
        // callback passes the same pair, so code and name agree.
        return QVariant(programmeCode(m_rows->value(QStringLiteral("KPK")), m_rows->value(QStringLiteral("KFK"))));
    });
    named(QStringLiteral("programmeName"), [this] {
        return QVariant(programmeName(m_rows->value(QStringLiteral("KPK")), m_rows->value(QStringLiteral("KFK"))));
    });
    y += rowH;
    caption(QStringLiteral("fund"), QStringLiteral("Фонд"), QString());
    code(QStringLiteral("fundCode"), [this] { return QVariant(printedFundCode(m_rows->value(QStringLiteral("SK")))); });
    named(QStringLiteral("fundName"), [this] { return QVariant(fundName(m_rows->value(QStringLiteral("SK")))); });
    y += rowH;
    caption(QStringLiteral("regNo"), QStringLiteral("Реєстраційний номер"), QString());
    boxed(t.text(QStringLiteral("regNo"), QRectF(codeX, y, codeW, 5), QStringLiteral("XXXXXXXXXX"), arial(8), centre));
    y += rowH;
    caption(QStringLiteral("accepted"), QStringLiteral("Дата прийняття"), QString());
    boxed(t.text(QStringLiteral("acceptDate"), QRectF(codeX, y, codeW, 5), QString(), arial(8), centre));
    y += rowH;
    t.text(QStringLiteral("closing"), QRectF(0, y, w, 5), texts.closing, arial(8, true), left);
    // The height follows from where the lines ended. Ten steps of 7.5 and one of 10 bring y from
    // 70 to 155, so the band is 162 high. A line added above moves the closing text and the height
    // by itself.
    t.height = y + 7;

    kit::addPageNumber(r.pageFooter, r.page, Qt::AlignRight, arial(8));
}

// Draws the two signature lines from `top` down and returns the position below the last one, so
// that a form can go on from there. Starting at 6, the lines stand at 6 and 17 and the result is
// 28.
double TCommitRegisterForm::addSignatures(Band& s, double top) {
    const Font font = arial(9);
    const Font small = arial(6);
    // The name is written from the left of its rule, so the two words of the caption line, which is
    // one text, sit under the signature and under the name.
    const auto line = [&](const QString& name, kit::Value position, kit::Value person) {
        // The position and the name are aligned to the bottom of boxes 5 high, and the rules are
        // drawn at top + 5, so the text sits just on the rules.
        s.field(name + QStringLiteral(".position"), QRectF(0, top, 82, 5), std::move(position), font,
                Qt::AlignLeft | Qt::AlignBottom);
        s.hline(name + QStringLiteral(".sign"), 85, top + 5, 19);
        s.field(name + QStringLiteral(".person"), QRectF(107, top, 78, 5), std::move(person), font,
                Qt::AlignLeft | Qt::AlignBottom);
        s.hline(name + QStringLiteral(".rule"), 107, top + 5, 78);
        s.text(name + QStringLiteral(".caption"), QRectF(88, top + 5.3, 97, 3),
               QStringLiteral("(підпис)                  (прізвище) "), small, Qt::AlignLeft | Qt::AlignTop);
        // The captured parameter itself moves, which places the next line. The caption ends at
        // 8.3, so a step of 11 leaves a gap of 2.7.
        top += 11;
    };
    line(QStringLiteral("accountant"), [] { return QVariant(positionText(settings().PBuh)); },
         [] { return QVariant(settings().Buh.trimmed()); });
    // Only the name comes from the settings here; the position is fixed text, given as a callback
    // because `line` takes both parts in that form.
    line(QStringLiteral("performer"), [] { return QVariant(QStringLiteral("Виконавець")); },
         [] { return QVariant(settings().Vik.trimmed()); });
    return top;
}

}  // namespace regprint

// --- the register of the financial commitments ------------------------------------------------------

using regprint::Column;

namespace {
// The size comes from the argument, not from the name: the header uses 6.5 and the cells 7.
Font arial7(double size) { return Font(Family::Arial, size); }
}  // namespace

// The columns requested from the exchange file, with their types. A column the form reads by name,
// in the title or in the detail, has to be in this list; it also holds some that are not printed,
// such as OP, RRAX and POLUT. NOTE is loaded as a date, which is what noteText expects.
const QList<Column> TfrmR_FPrint::printedColumns = {
    {QStringLiteral("OP"), Column::Number},       {QStringLiteral("NP"), Column::Number},
    {QStringLiteral("DATER"), Column::Date},      {QStringLiteral("EDRPOUR"), Column::Text},
    {QStringLiteral("RRAX"), Column::Text},       {QStringLiteral("KPK"), Column::Number},
    {QStringLiteral("KPOL"), Column::Number},     {QStringLiteral("KVK"), Column::Number},
    {QStringLiteral("KFK"), Column::Number},      {QStringLiteral("KEKV"), Column::Number},
    {QStringLiteral("DATEDOC"), Column::Date},    {QStringLiteral("NDOC"), Column::Text},
    {QStringLiteral("DATEDOCF"), Column::Date},   {QStringLiteral("NDOCF"), Column::Text},
    {QStringLiteral("S"), Column::Number},        {QStringLiteral("EDRPOUK"), Column::Text},
    {QStringLiteral("POLUT"), Column::Text},      {QStringLiteral("NAZB"), Column::Text},
    {QStringLiteral("MFOK"), Column::Number},     {QStringLiteral("NLSK"), Column::Text},
    {QStringLiteral("SK"), Column::Number},       {QStringLiteral("DATERZ"), Column::Date},
    {QStringLiteral("NPRZ"), Column::Number},     {QStringLiteral("NAMER"), Column::Text},
    {QStringLiteral("SO"), Column::Number},       {QStringLiteral("BUDGET"), Column::Text},
    {QStringLiteral("NREE"), Column::Number},     {QStringLiteral("NOTE"), Column::Date},
};

// Joins the valid dates, NOTE before DATERZ. Two dates are separated by a comma, a single one
// stands without it, and with none the cell stays empty.
QString TfrmR_FPrint::noteText(const QDate& note, const QDate& daterz) {
    QStringList parts;
    if (note.isValid())
        parts << regprint::shortDate(note);
    if (daterz.isValid())
        parts << regprint::shortDate(daterz);
    return parts.join(QStringLiteral(", "));
}

// Builds the whole layout before any data exists: the shared title first, then the column header,
// the detail and the summary. Nothing here may read m_rows directly, only through callbacks.
TfrmR_FPrint::TfrmR_FPrint() {
    buildFrame({QStringLiteral("Додаток 2"),
                QStringLiteral("Реєстр бюджетних фінансових зобов'язань розпорядників (одержувачів) бюджетних коштів"),
                QStringLiteral("Дані бюджетних фінансових зобов'язань")});
    report::Report& r = qrReport;
    r.caption = QStringLiteral("Реєстр фінансових зобов\"язань");

    // One grid serves the header and the detail, which keeps the captions over their cells. The
    // twelve widths add up to 195; widening one column means narrowing another.
    const kit::ColumnGrid grid(0, {7, 11, 15, 16, 15, 16, 20, 18, 19, 11, 22, 25});
    const Font head = arial7(6.5);
    const kit::CaptionGrid h(grid, 0, {7, 22});
    Band& ch = r.columnHeader;
    // The last two numbers of a caption are the columns and rows it spans. In the upper row the
    // spans 1 + 1 + 2 + 4 + 3 + 1 cover the twelve columns; the first two captions and the last
    // also take the lower row, so no captions are set there for columns 0, 1 and 11.
    h.caption(ch, QStringLiteral("h.no"), 0, 0, QStringLiteral("№ з\\п"), head, 1, 2);
    h.caption(ch, QStringLiteral("h.kekv"), 1, 0, QStringLiteral("КЕКВ/ ККК"), head, 1, 2);
    h.caption(ch, QStringLiteral("h.commitment"), 2, 0, QStringLiteral("Дані бюджетного зобов'язання"), head, 2);
    h.caption(ch, QStringLiteral("h.DATEDOC"), 2, 1, QStringLiteral("дата доку-мента"), head);
    h.caption(ch, QStringLiteral("h.NDOC"), 3, 1, QStringLiteral("номер документа"), head);
    h.caption(ch, QStringLiteral("h.financial"), 4, 0, QStringLiteral("Дані бюджетного фінансового зобов'язання"), head, 4);
    h.caption(ch, QStringLiteral("h.DATEDOCF"), 4, 1, QStringLiteral("дата доку-мента"), head);
    h.caption(ch, QStringLiteral("h.NDOCF"), 5, 1, QStringLiteral("номер документа"), head);
    h.caption(ch, QStringLiteral("h.S"), 6, 1, QStringLiteral("сума (грн.)"), head);
    h.caption(ch, QStringLiteral("h.SO"), 7, 1, QStringLiteral("у т.ч.:  попередня оплата"), head);
    h.caption(ch, QStringLiteral("h.creditor"), 8, 0, QStringLiteral("реквізити кредитора"), head, 3);
    h.caption(ch, QStringLiteral("h.EDRPOUK"), 8, 1,
              QStringLiteral("код за ЄДРПОУ кредитора або реєстраційний номер облікової картки платника податків "
                             "кредитора"),
              head);
    h.caption(ch, QStringLiteral("h.MFOK"), 9, 1, QStringLiteral("МФО бан-ку"), head);
    h.caption(ch, QStringLiteral("h.NLSK"), 10, 1, QStringLiteral("номер рахунку в банку"), head);
    h.caption(ch, QStringLiteral("h.note"), 11, 0, QStringLiteral("При-мітка"), head, 1, 2);

    Band& d = r.addDetail(QStringLiteral("detail"));
    const Font cell = arial7(7);
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const QString mask = QStringLiteral("# ### ### ##0.00");
    const unsigned all = report::AllSides;
    grid.field(d, QStringLiteral("no"), 0, 0, 4.5, number(), cell, centre, QString(), all);
    // Codes go through text() without a mask, even those loaded as numbers such as KEKV and MFOK,
    // so they are not printed like sums.
    grid.field(d, QStringLiteral("KEKV"), 1, 0, 4.5, text(QStringLiteral("KEKV")), cell, centre, QString(), all);
    grid.field(d, QStringLiteral("DATEDOC"), 2, 0, 4.5, date(QStringLiteral("DATEDOC")), cell, centre, QString(), all);
    // A document number broken inside ("ФЗ-01-1/202" over "6-ТЕР") reads as two: it is set smaller.
    grid.field(d, QStringLiteral("NDOC"), 3, 0, 4.5, text(QStringLiteral("NDOC")), cell, centre, QString(), all).oneLine =
        true;
    grid.field(d, QStringLiteral("DATEDOCF"), 4, 0, 4.5, date(QStringLiteral("DATEDOCF")), cell, centre, QString(), all);
    grid.field(d, QStringLiteral("NDOCF"), 5, 0, 4.5, text(QStringLiteral("NDOCF")), cell, centre, QString(), all)
        .oneLine = true;
    // The mask is written with a point, and decimalPoint replaces it on paper: 1234.5 prints as 1
    // 234,50.
    grid.field(d, QStringLiteral("S"), 6, 0, 4.5, amount(QStringLiteral("S")), cell, right, mask, all).decimalPoint = u',';
    grid.field(d, QStringLiteral("SO"), 7, 0, 4.5, amount(QStringLiteral("SO")), cell, right, mask, all).decimalPoint =
        u',';
    grid.field(d, QStringLiteral("EDRPOUK"), 8, 0, 4.5, text(QStringLiteral("EDRPOUK")), cell, centre, QString(), all);
    grid.field(d, QStringLiteral("MFOK"), 9, 0, 4.5, text(QStringLiteral("MFOK")), cell, centre, QString(), all);
    grid.field(d, QStringLiteral("NLSK"), 10, 0, 4.5, text(QStringLiteral("NLSK")), cell, centre, QString(), all);
    // This cell joins two columns of the row, so it needs a callback of its own instead of date().
    grid.field(
        d, QStringLiteral("note"), 11, 0, 4.5,
        [this] {
            return QVariant(noteText(m_rows->date(QStringLiteral("NOTE")), m_rows->date(QStringLiteral("DATERZ"))));
        },
        cell, centre, QString(), all);

    Band& s = r.addSummary(QStringLiteral("summary"));
    // Keeps the signatures with the band before them, so that they are not left alone on a new
    // page.
    s.keepWithPrevious = true;
    // Leaves 6 of space under the table. The returned position is not needed, as nothing follows
    // the signatures.
    addSignatures(s, 6);
}

// --- the entry -----------------------------------------------------------------------------------

namespace regprint {

// Reads the file and previews it in the form that makeForm supplies, so the caller decides the
// columns and the layout while the loading and the error message stay common. The form is made
// only once there are rows to print.
void printCommitRegister(const QString& fileName, const QString& folder, const QList<Column>& columns,
                         const QString& kindOfFile,
                         const std::function<std::unique_ptr<TCommitRegisterForm>()>& makeForm) {
    // The try also covers building the form and the preview, so a failure there shows the same
    // loading message. Only exceptions derived from std::exception are caught.
    try {
        MemTable rows;
        readExchangeFile(rows, fileName, folder, columns, kindOfFile);
        // A file without rows ends here quietly, with neither a message nor a preview.
        if (rows.isEmpty())
            return;
        // Declared after `rows` and so destroyed before it, which keeps the form's pointer to the
        // table valid for the form's whole life.
        const std::unique_ptr<TCommitRegisterForm> form = makeForm();
        form->setDataSet(rows);
        // Puts the table on its first row, from which the title takes its date, number and client
        // data.
        rows.first();
        form->preview();
    } catch (const std::exception&) {
        // One message for every failure, as the register always said; the cause is the file.
        ia::ui().message(kCommitLoadError);
    }
}

}  // namespace regprint

// Pairs the column list of TfrmR_FPrint with a factory for the same class; the two must match,
// because the form looks its columns up by name. Load errors are reported inside the call and do
// not reach the caller as a result.
void PrintCommitFinRegister(const QString& FileName, const QString& Folder) {
    regprint::printCommitRegister(FileName, Folder, TfrmR_FPrint::printedColumns,
                                  QStringLiteral("фінансових зобов'язань"),
                                  [] { return std::make_unique<TfrmR_FPrint>(); });
}
