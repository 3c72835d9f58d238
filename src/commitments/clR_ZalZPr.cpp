#include "commitments/clR_ZalZPr.h"

#include "data/CutShortNote.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "documents/DocumContext.h"
#include "platform/interaction/Interaction.h"
#include "platform/report/FormKit.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"

namespace zalprint {

QString dateLine(const QDate& date, const QString& account) {
    return QStringLiteral("на ") + QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0')) + u' ' +
           MonthNames[date.month()] + u' ' + QString::number(date.year()) + QStringLiteral("р.,") +
           QStringLiteral(" рахунок № ") + account;
}

QString kekvName(const QVariant& kekv) {
    const MemTable& book = dm->dxMemR_ZPK;
    if (kekv.isNull() || book.fieldIndex(QStringLiteral("Kekv")) < 0 || book.fieldIndex(QStringLiteral("Namek")) < 0)
        return {};
    const int row = book.findRow(QStringLiteral("Kekv"), {kekv});
    return row < 0 ? QString() : FixUkrLetters(book.value(row, QStringLiteral("Namek")).toString());
}

QDate statementDate() {
    const docs::DocumContext* reg = docs::documRegister();
    return reg && reg->FinDA.isValid() ? reg->FinDA : today();
}

}  // namespace zalprint

namespace {

using namespace report;

const Font kTitleFont(Family::TimesNewRoman, 12, true);
const Font kLineFont(Family::TimesNewRoman, 10);
const Font kCaptionFont(Family::Arial, 7);
const Font kCellFont(Family::Arial, 7);
const Font kFooterFont(Family::Arial, 7);
const QString kTotal = QStringLiteral("### ### ### ##0.00");
const double kLineHeight = 4;

}  // namespace

namespace zalprint {

const QString kWide = QStringLiteral("# ### ### ##0.00");
const QString kNarrow = QStringLiteral("### ### ##0.00");

Currency columnTotal(const MemTable& table, const QString& field) {
    Currency sum;
    for (int r = 0; r < table.rowCount(); ++r)
        sum += table.value(r, field).value<Currency>();
    return sum;
}

void buildTitle(Report& r, const QString& title, const QDate& date, const RowValue& value) {
    const double width = r.page.bodyWidth();
    Band& t = r.title;
    t.text(QStringLiteral("title"), QRectF(0, 0, width, 6), title, kTitleFont, Qt::AlignHCenter);
    t.field(QStringLiteral("date"), QRectF(0, 7, width, 5),
            [&date, value] { return dateLine(date, value("RRAX").toString()); }, kLineFont, Qt::AlignHCenter);
    t.text(QStringLiteral("kekvCaption"), QRectF(0, 13, 12, 5), QStringLiteral("КЕКВ"), kLineFont);
    t.field(QStringLiteral("kekv"), QRectF(12, 13, 12, 5), [value] { return value("KEKV"); }, kLineFont.withBold());
    t.field(QStringLiteral("kekvName"), QRectF(25, 13, width - 25, 5), [value] { return kekvName(value("KEKV")); },
            kLineFont.withBold());
    t.height = 21;
}

void buildDetail(Report& r, const kit::ColumnGrid& grid, const std::vector<Cell>& cells, const RowValue& value) {
    Band& d = r.addDetail(QStringLiteral("detail"));
    const Font bold = kCellFont.withBold();
    for (int c = 0; c < int(cells.size()); ++c) {
        const Cell& cell = cells[c];
        Element& e = grid.field(d, QString::fromLatin1(cell.field), c, 0, kLineHeight,
                                [value, f = cell.field] { return value(f); }, cell.bold ? bold : kCellFont,
                                cell.align, cell.mask, AllSides);
        e.padding = kit::kCellPadding;
    }
}

void buildSummaryAndFooter(Report& r, const kit::ColumnGrid& grid, const std::vector<Total>& totals) {
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Font bold = kCellFont.withBold();
    Band& s = r.addSummary(QStringLiteral("summary"));
    grid.text(s, QStringLiteral("caption"), 0, 0, kLineHeight, QStringLiteral("Усього"), bold, left, AllSides, 3);
    for (const Total& total : totals)
        grid.field(s, total.name, total.col, 0, kLineHeight, [sum = total.sum] { return QVariant::fromValue(*sum); },
                   bold, right, kTotal, AllSides);

    kit::addPageNumber(r.pageFooter, r.page, Qt::AlignLeft, kFooterFont);
    kit::addPrintDate(r.pageFooter, r.page, Qt::AlignRight, kFooterFont, today());
}

}  // namespace zalprint

const QString TfrmR_ZalZPr::kTitle = QStringLiteral("Інформація про залишки юридичних зобов\"язань");

TfrmR_ZalZPr::TfrmR_ZalZPr() = default;

QVariant TfrmR_ZalZPr::value(const char* field) const {
    return qrUrzbTmp1.value(m_row, QString::fromLatin1(field));
}

report::Document TfrmR_ZalZPr::layout() {
    Tdm::load(qrUrzbTmp1, dm->data(), QStringLiteral("SELECT * FROM ") + sql::Connection::tableName(QStringLiteral("UrzbTmp1.dbf")));
    m_date = zalprint::statementDate();
    m_su = zalprint::columnTotal(qrUrzbTmp1, QStringLiteral("SU"));
    m_sf = zalprint::columnTotal(qrUrzbTmp1, QStringLiteral("SF"));
    qrR_ZalZ = report::Report();
    build();
    return qrR_ZalZ.layout();
}

void TfrmR_ZalZPr::build() {
    Report& r = qrR_ZalZ;
    r.setData(qrUrzbTmp1.rowCount(), [this](int row) { m_row = row; });
    const zalprint::RowValue row = [this](const char* field) { return value(field); };
    zalprint::buildTitle(r, kTitle, m_date, row);

    const kit::ColumnGrid grid(0, {8, 17, 22, 22, 19, 17, 22, 22, 19, 22});
    kit::CaptionGrid head(grid, 0, {6, 10});
    Band& h = r.columnHeader;
    head.caption(h, QStringLiteral("np"), 0, 0, QStringLiteral("№ з/п"), kCaptionFont, 1, 2);
    head.caption(h, QStringLiteral("legal"), 1, 0, QStringLiteral("Дані зобов'язання"), kCaptionFont, 4);
    head.caption(h, QStringLiteral("dateDoc"), 1, 1, QStringLiteral("Дата до-кумента"), kCaptionFont);
    head.caption(h, QStringLiteral("nDoc"), 2, 1, QStringLiteral("Номер документа"), kCaptionFont);
    head.caption(h, QStringLiteral("su"), 3, 1, QStringLiteral("Сума  (грн.)"), kCaptionFont);
    head.caption(h, QStringLiteral("sou"), 4, 1, QStringLiteral("у т.ч.:  попередня оплата"), kCaptionFont);
    head.caption(h, QStringLiteral("financial"), 5, 0, QStringLiteral("Дані фінансового зобов'язання"), kCaptionFont, 4);
    head.caption(h, QStringLiteral("dateDocF"), 5, 1, QStringLiteral("Дата"), kCaptionFont);
    head.caption(h, QStringLiteral("nDocF"), 6, 1, QStringLiteral("Номер документа"), kCaptionFont);
    head.caption(h, QStringLiteral("sf"), 7, 1, QStringLiteral("Сума (грн.)"), kCaptionFont);
    head.caption(h, QStringLiteral("sof"), 8, 1, QStringLiteral("у т.ч.:  поперед-ня оплата"), kCaptionFont);
    head.caption(h, QStringLiteral("zsu"), 9, 0, QStringLiteral("Залишок суми зобов\"язань"), kCaptionFont, 1, 2);

    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment centre = Qt::AlignCenter;
    using zalprint::kNarrow;
    using zalprint::kWide;
    zalprint::buildDetail(r, grid,
                          {{"NP", true, centre, {}},
                           {"DATEDOC", false, centre, {}},
                           {"NDOC", false, left, {}},
                           {"SU", true, right, kWide},
                           {"SOU", true, right, kNarrow},
                           {"DATEDOCF", false, centre, {}},
                           {"NDOCF", false, left, {}},
                           {"SF", true, right, kWide},
                           {"SOF", true, right, kNarrow},
                           {"ZSU", true, right, kWide}},
                          row);
    zalprint::buildSummaryAndFooter(r, grid, {{QStringLiteral("SU"), 3, &m_su}, {QStringLiteral("SF"), 7, &m_sf}});
}

void PreviewR_ZalZPr() {
    TfrmR_ZalZPr form;
    cutnote::preview(form.layout(), 100);
}
