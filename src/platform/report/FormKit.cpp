#include "platform/report/FormKit.h"

#include <stdexcept>

namespace report::kit {

namespace {

double lineHeight(const Font& font) { return TextMetrics::instance().lineHeight(font); }

}  // namespace

ColumnGrid::ColumnGrid(double left, const QList<double>& widths) : m_left(left), m_widths(widths) {}

double ColumnGrid::left(int col) const {
    if (col < 0 || col > count())
        throw std::out_of_range(QStringLiteral("column grid has no column %1").arg(col).toStdString());
    double x = m_left;
    for (int i = 0; i < col; ++i)
        x += m_widths[i];
    return x;
}

double ColumnGrid::width(int col, int span) const {
    if (col < 0 || span < 0 || col + span > count())
        throw std::out_of_range(
            QStringLiteral("column grid has no columns %1..%2").arg(col).arg(col + span - 1).toStdString());
    double w = 0;
    for (int i = col; i < col + span; ++i)
        w += m_widths[i];
    return w;
}

QRectF ColumnGrid::cell(int col, double top, double height, int span) const {
    return QRectF(left(col), top, width(col, span), height);
}

Element& ColumnGrid::text(Band& band, const QString& name, int col, double top, double height, const QString& text,
                          const Font& font, Qt::Alignment align, unsigned frame, int span) const {
    Element& e = band.text(name, cell(col, top, height, span), text, font, align);
    e.padding = kCellPadding;
    e.frame = frame;
    return e;
}

Element& ColumnGrid::field(Band& band, const QString& name, int col, double top, double height, Value value,
                           const Font& font, Qt::Alignment align, const QString& mask, unsigned frame, int span) const {
    Element& e = band.field(name, cell(col, top, height, span), std::move(value), font, align, mask);
    e.padding = kCellPadding;
    e.frame = frame;
    return e;
}

void ColumnGrid::rules(Band& band, const QString& prefix, double top, double height, double pen) const {
    for (int i = 0; i <= count(); ++i)
        band.vline(prefix + QString::number(i), left(i), top, height, pen);
}

CaptionGrid::CaptionGrid(const ColumnGrid& columns, double top, const QList<double>& rowHeights)
    : m_columns(columns), m_top(top), m_rows(rowHeights) {}

double CaptionGrid::rowTop(int row) const {
    if (row < 0 || row > m_rows.size())
        throw std::out_of_range(QStringLiteral("caption grid has no row %1").arg(row).toStdString());
    double y = m_top;
    for (int i = 0; i < row; ++i)
        y += m_rows[i];
    return y;
}

Element& CaptionGrid::caption(Band& band, const QString& name, int col, int row, const QString& text,
                              const Font& font, int colSpan, int rowSpan, double pen) const {
    const double top = rowTop(row);
    const double height = rowTop(row + rowSpan) - top;
    Element& e = band.text(name, m_columns.cell(col, top, height, colSpan), text, font, Qt::AlignCenter);
    e.padding = kCellPadding;
    e.frame = AllSides;
    e.penWidth = pen;
    return e;
}

void CaptionGrid::numbers(Band& band, const QString& prefix, int row, const Font& font, double pen) const {
    for (int col = 0; col < m_columns.count(); ++col)
        caption(band, prefix + QString::number(col + 1), col, row, QString::number(col + 1), font, 1, 1, pen);
}

Element& addCaptionedField(Band& band, const CaptionedField& f, Value value, const QString& text) {
    Element e;
    e.name = f.name;
    e.rect = f.rect;
    e.text = text;
    e.value = std::move(value);
    e.font = f.font;
    e.align = f.align;
    e.lineThresholds = f.thresholds;
    Element& added = band.add(std::move(e));
    const QString name = added.name;
    band.hline(f.name + QStringLiteral(".rule"), f.rect.left(), f.rect.bottom(), f.rect.width(), f.pen);
    band.text(f.name + QStringLiteral(".caption"),
              QRectF(f.rect.left(), f.rect.bottom() + 0.2, f.rect.width(), lineHeight(f.captionFont)), f.caption,
              f.captionFont, Qt::AlignHCenter | Qt::AlignTop);
    return band.element(name);
}

double captionedFieldHeight(const CaptionedField& f) { return f.rect.height() + 0.2 + lineHeight(f.captionFont); }

Element& Stack::text(const QString& name, const QString& text, const Font& font, Qt::Alignment align) {
    const double h = lineHeight(font);
    Element& e = m_band.text(name, QRectF(m_left, m_y, m_width, h), text, font, align);
    m_y += h;
    return e;
}

Element& Stack::field(const QString& name, Value value, const Font& font, Qt::Alignment align, const QString& mask) {
    const double h = lineHeight(font);
    Element& e = m_band.field(name, QRectF(m_left, m_y, m_width, h), std::move(value), font, align, mask);
    m_y += h;
    return e;
}

Element& Stack::paragraph(const QString& name, Value value, const Font& font, Qt::Alignment align) {
    const double h = lineHeight(font);
    Element& e = m_band.field(name, QRectF(m_left, m_y, m_width, h), std::move(value), font, align);
    m_y += h;
    return e;
}

Element& Stack::captioned(const QString& name, Value value, const Font& font, const QString& caption,
                          const Font& captionFont, const QList<int>& thresholds) {
    CaptionedField f;
    f.name = name;
    f.rect = QRectF(m_left, m_y, m_width, lineHeight(font));
    f.font = font;
    f.caption = caption;
    f.captionFont = captionFont;
    f.thresholds = thresholds;
    Element& e = addCaptionedField(m_band, f, std::move(value));
    const QString added = e.name;
    m_y += captionedFieldHeight(f);
    return m_band.element(added);
}

void addApproval(Stack& stack, const QString& name, const ApprovalTexts& texts, const Signatory& who,
                 const Font& font, const Font& headingFont, const Font& captionFont) {
    stack.text(name + QStringLiteral(".heading"), texts.heading, headingFont, Qt::AlignHCenter);
    stack.gap(1);
    stack.captioned(name + QStringLiteral(".position"), who.position, font, texts.positionCaption, captionFont);
    stack.gap(1);
    stack.captioned(name + QStringLiteral(".person"), who.person, font, texts.personCaption, captionFont);
    stack.gap(1);
    if (!texts.sealLine.isEmpty())
        stack.text(name + QStringLiteral(".seal"), texts.sealLine, font, Qt::AlignLeft);
}

double addSignatureLine(Band& band, const QString& name, double top, const SignatureColumns& c, const Signatory& who,
                        const QString& signCaption, const QString& personCaption, const Font& font,
                        const Font& captionFont) {
    const double h = lineHeight(font);
    band.field(name + QStringLiteral(".position"), QRectF(c.positionLeft, top, c.positionWidth, h), who.position, font,
               Qt::AlignLeft | Qt::AlignBottom);
    CaptionedField sign;
    sign.name = name + QStringLiteral(".sign");
    sign.rect = QRectF(c.signLeft, top, c.signWidth, h);
    sign.font = font;
    sign.caption = signCaption;
    sign.captionFont = captionFont;
    addCaptionedField(band, sign);
    CaptionedField person = sign;
    person.name = name + QStringLiteral(".person");
    person.rect = QRectF(c.personLeft, top, c.personWidth, h);
    person.caption = personCaption;
    addCaptionedField(band, person, who.person);
    return top + captionedFieldHeight(sign);
}

Element& addPageNumber(Band& footer, const PageSetup& page, Qt::Alignment side, const Font& font,
                       const QString& prefix, double top) {
    Element& e = footer.text(QStringLiteral("pageNumber"), QRectF(0, top, page.bodyWidth(), lineHeight(font)),
                             prefix, font, side);
    e.pageNumber = true;
    return e;
}

Element& addPrintDate(Band& footer, const PageSetup& page, Qt::Alignment side, const Font& font, const QDate& date,
                      const QString& prefix, double top) {
    return footer.text(QStringLiteral("printDate"), QRectF(0, top, page.bodyWidth(), lineHeight(font)),
                       prefix + date.toString(QStringLiteral("dd.MM.yyyy")), font, side);
}

}  // namespace report::kit
