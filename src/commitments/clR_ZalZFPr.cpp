#include "commitments/clR_ZalZFPr.h"

#include "commitments/clR_ZalZPr.h"
#include "data/CutShortNote.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "platform/report/FormKit.h"
#include "platform/sql/Connection.h"

namespace {

using namespace report;

const Font kCaptionFont(Family::Arial, 7);

}  // namespace

const QString TfrmR_ZalZFPr::kTitle = QStringLiteral("Інформація про залишки фінансових зобов\"язань");

TfrmR_ZalZFPr::TfrmR_ZalZFPr() = default;

QVariant TfrmR_ZalZFPr::value(const char* field) const {
    return qrFinzbTmp.value(m_row, QString::fromLatin1(field));
}

report::Document TfrmR_ZalZFPr::layout() {
    Tdm::load(qrFinzbTmp, dm->data(), QStringLiteral("SELECT * FROM ") + sql::Connection::tableName(QStringLiteral("FinzbTmp.dbf")));
    m_date = zalprint::statementDate();
    m_sf = zalprint::columnTotal(qrFinzbTmp, QStringLiteral("SF"));
    m_sp = zalprint::columnTotal(qrFinzbTmp, QStringLiteral("SP"));
    qrR_ZalZF = report::Report();
    build();
    return qrR_ZalZF.layout();
}

void TfrmR_ZalZFPr::build() {
    Report& r = qrR_ZalZF;
    r.setData(qrFinzbTmp.rowCount(), [this](int row) { m_row = row; });
    const zalprint::RowValue row = [this](const char* field) { return value(field); };
    zalprint::buildTitle(r, kTitle, m_date, row);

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

    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment centre = Qt::AlignCenter;
    using zalprint::kNarrow;
    using zalprint::kWide;
    zalprint::buildDetail(r, grid,
                          {{"NP", true, centre, {}},
                           {"DATEDOCF", false, centre, {}},
                           {"NDOCF", false, left, {}},
                           {"SF", true, right, kWide},
                           {"SOF", true, right, kNarrow},
                           {"DA", false, centre, {}},
                           {"ND", false, left, {}},
                           {"SP", true, right, kWide},
                           {"ZSF", true, right, kWide}},
                          row);
    zalprint::buildSummaryAndFooter(r, grid, {{QStringLiteral("SF"), 3, &m_sf}, {QStringLiteral("SP"), 7, &m_sp}});
}

void PreviewR_ZalZFPr() {
    TfrmR_ZalZFPr form;
    cutnote::preview(form.layout(), 100);
}
