#include "commitments/clR_ZalZFPr.h"

#include "commitments/clR_ZalZPr.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "platform/report/FormKit.h"
#include "platform/sql/Connection.h"

namespace {

using namespace report;

const Font kTitleFont(Family::TimesNewRoman, 12, true);
const Font kLineFont(Family::TimesNewRoman, 10);
const Font kCaptionFont(Family::Arial, 7);
const Font kCellFont(Family::Arial, 7);
const Font kFooterFont(Family::Arial, 7);
const QString kWide = QStringLiteral("# ### ### ##0.00");
const QString kNarrow = QStringLiteral("### ### ##0.00");
const QString kTotal = QStringLiteral("### ### ### ##0.00");

}  // namespace

const QString TfrmR_ZalZFPr::kTitle = QStringLiteral("Інформація про залишки фінансових зобов\"язань");

TfrmR_ZalZFPr::TfrmR_ZalZFPr() = default;

QVariant TfrmR_ZalZFPr::value(const char* field) const {
    return qrFinzbTmp.value(m_row, QString::fromLatin1(field));
}

report::Document TfrmR_ZalZFPr::layout() {
    Tdm::load(qrFinzbTmp, dm->data(), QStringLiteral("SELECT * FROM ") + sql::Connection::tableName(QStringLiteral("FinzbTmp.dbf")));
    m_date = zalprint::statementDate();
    m_sf = m_sp = Currency();
    for (int r = 0; r < qrFinzbTmp.rowCount(); ++r) {
        m_sf += qrFinzbTmp.value(r, QStringLiteral("SF")).value<Currency>();
        m_sp += qrFinzbTmp.value(r, QStringLiteral("SP")).value<Currency>();
    }
    qrR_ZalZF = report::Report();
    build();
    return qrR_ZalZF.layout();
}

void TfrmR_ZalZFPr::build() {
    Report& r = qrR_ZalZF;
    r.setData(qrFinzbTmp.rowCount(), [this](int row) { m_row = row; });
    const double width = r.page.bodyWidth();

    Band& t = r.title;
    t.text(QStringLiteral("title"), QRectF(0, 0, width, 6), kTitle, kTitleFont, Qt::AlignHCenter);
    t.field(QStringLiteral("date"), QRectF(0, 7, width, 5),
            [this] { return zalprint::dateLine(m_date, value("RRAX").toString()); }, kLineFont, Qt::AlignHCenter);
    t.text(QStringLiteral("kekvCaption"), QRectF(0, 13, 12, 5), QStringLiteral("КЕКВ"), kLineFont);
    t.field(QStringLiteral("kekv"), QRectF(12, 13, 12, 5), [this] { return value("KEKV"); }, kLineFont.withBold());
    t.field(QStringLiteral("kekvName"), QRectF(25, 13, width - 25, 5),
            [this] { return zalprint::kekvName(value("KEKV")); }, kLineFont.withBold());
    t.height = 21;

    const kit::ColumnGrid grid(0, {8, 18, 24, 24, 20, 18, 18, 24, 36});
    kit::CaptionGrid head(grid, 0, {6, 10});
    Band& h = r.columnHeader;
    head.caption(h, QStringLiteral("np"), 0, 0, QStringLiteral("№ з/п"), kCaptionFont, 1, 2);
    head.caption(h, QStringLiteral("financial"), 1, 0, QStringLiteral("Дані фінансового зобов'язання"), kCaptionFont, 4);
    head.caption(h, QStringLiteral("dateDocF"), 1, 1, QStringLiteral("Дата до-кумента"), kCaptionFont);
    head.caption(h, QStringLiteral("nDocF"), 2, 1, QStringLiteral("Номер документа"), kCaptionFont);
    head.caption(h, QStringLiteral("sf"), 3, 1, QStringLiteral("Сума  (грн.)"), kCaptionFont);
    head.caption(h, QStringLiteral("sof"), 4, 1, QStringLiteral("у т.ч.:  попередня оплата"), kCaptionFont);
    head.caption(h, QStringLiteral("payments"), 5, 0, QStringLiteral("Хід виконання фінансового зобов'язання"),
                 kCaptionFont, 3);
    head.caption(h, QStringLiteral("da"), 5, 1, QStringLiteral("Дата плат. до-кумента"), kCaptionFont);
    head.caption(h, QStringLiteral("nd"), 6, 1, QStringLiteral("Номер плат. документа"), kCaptionFont);
    head.caption(h, QStringLiteral("sp"), 7, 1, QStringLiteral("Сума плат. документа  (грн.)"), kCaptionFont);
    head.caption(h, QStringLiteral("zsf"), 8, 0, QStringLiteral("Залишок суми фінансових зобов\"язань"), kCaptionFont,
                 1, 2);

    Band& d = r.addDetail(QStringLiteral("detail"));
    const double lh = 4;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment centre = Qt::AlignCenter;
    const Font bold = kCellFont.withBold();
    struct Cell {
        const char* field;
        Font font;
        Qt::Alignment align;
        QString mask;
    };
    const Cell cells[] = {{"NP", bold, centre, {}},      {"DATEDOCF", kCellFont, centre, {}},
                          {"NDOCF", kCellFont, left, {}}, {"SF", bold, right, kWide},
                          {"SOF", bold, right, kNarrow},  {"DA", kCellFont, centre, {}},
                          {"ND", kCellFont, left, {}},    {"SP", bold, right, kWide},
                          {"ZSF", bold, right, kWide}};
    for (int c = 0; c < 9; ++c) {
        const Cell& cell = cells[c];
        Element& e = grid.field(d, QString::fromLatin1(cell.field), c, 0, lh,
                                [this, f = cell.field] { return value(f); }, cell.font, cell.align, cell.mask, AllSides);
        e.padding = kit::kCellPadding;
    }

    Band& s = r.addSummary(QStringLiteral("summary"));
    grid.text(s, QStringLiteral("caption"), 0, 0, lh, QStringLiteral("Усього"), bold, left, AllSides, 3);
    grid.field(s, QStringLiteral("SF"), 3, 0, lh, [this] { return QVariant::fromValue(m_sf); }, bold, right, kTotal,
               AllSides);
    grid.field(s, QStringLiteral("SP"), 7, 0, lh, [this] { return QVariant::fromValue(m_sp); }, bold, right, kTotal,
               AllSides);

    kit::addPageNumber(r.pageFooter, r.page, Qt::AlignLeft, kFooterFont);
    kit::addPrintDate(r.pageFooter, r.page, Qt::AlignRight, kFooterFont, today());
}

void PreviewR_ZalZFPr() {
    TfrmR_ZalZFPr form;
    ia::ui().showPreview(form.layout(), 100);
}
