#include "platform/report/Report.h"

#include "platform/text/Currency.h"
#include "platform/text/NumberFormat.h"

#include <QDate>
#include <QHash>

#include <stdexcept>

namespace report {

namespace {

// A long register formats the same few masks thousands of times: read each once.
const text::NumberFormat& numberFormat(const QString& mask) {
    static QHash<QString, text::NumberFormat> formats;
    auto it = formats.constFind(mask);
    if (it == formats.constEnd())
        it = formats.insert(mask, text::NumberFormat(mask));
    return *it;
}

[[noreturn]] void noSuchElement(const QString& band, const QString& element) {
    throw std::invalid_argument(
        QStringLiteral("report band \"%1\" has no element \"%2\"").arg(band, element).toStdString());
}

}  // namespace

Element& BandPrint::operator[](const QString& element) {
    if (Element* e = find(element))
        return *e;
    noSuchElement(name, element);
}

Element* BandPrint::find(const QString& element) {
    for (Element& e : elements)
        if (e.name == element)
            return &e;
    return nullptr;
}

Element& Band::add(Element element) {
    if (!element.name.isEmpty() && find(element.name))
        throw std::invalid_argument(QStringLiteral("report band \"%1\" already has an element \"%2\"")
                                        .arg(name, element.name)
                                        .toStdString());
    elements.append(std::move(element));
    return elements.last();
}

Element& Band::text(const QString& name, const QRectF& rect, const QString& text, const Font& font,
                    Qt::Alignment align) {
    Element e;
    e.name = name;
    e.rect = rect;
    e.text = text;
    e.font = font;
    e.align = align;
    return add(std::move(e));
}

Element& Band::field(const QString& name, const QRectF& rect, std::function<QVariant()> value, const Font& font,
                     Qt::Alignment align, const QString& mask) {
    Element e;
    e.name = name;
    e.rect = rect;
    e.value = std::move(value);
    e.font = font;
    e.align = align;
    e.mask = mask;
    return add(std::move(e));
}

Element& Band::hline(const QString& name, double left, double y, double width, double pen) {
    Element e;
    e.kind = Element::Line;
    e.name = name;
    e.rect = QRectF(left, y, width, 0);
    e.penWidth = pen;
    return add(std::move(e));
}

Element& Band::vline(const QString& name, double x, double top, double height, double pen) {
    Element e;
    e.kind = Element::Line;
    e.name = name;
    e.rect = QRectF(x, top, 0, height);
    e.penWidth = pen;
    return add(std::move(e));
}

Element& Band::box(const QString& name, const QRectF& rect, unsigned sides, double pen) {
    Element e;
    e.kind = Element::Box;
    e.name = name;
    e.rect = rect;
    e.frame = sides;
    e.penWidth = pen;
    return add(std::move(e));
}

Element& Band::element(const QString& name) {
    for (Element& e : elements)
        if (e.name == name)
            return e;
    noSuchElement(this->name, name);
}

const Element* Band::find(const QString& name) const {
    for (const Element& e : elements)
        if (e.name == name)
            return &e;
    return nullptr;
}

double Band::effectiveHeight() const {
    double h = height;
    for (const Element& e : elements)
        h = qMax(h, e.rect.bottom());
    return h;
}

QSizeF PageSetup::paperSize() const {
    return orientation == QPageLayout::Landscape ? QSizeF(297, 210) : QSizeF(210, 297);
}

void Report::setData(int rowCount, std::function<void(int)> moveTo) {
    m_rowCount = qMax(0, rowCount);
    m_moveTo = std::move(moveTo);
}

void Report::moveTo(int row) const {
    if (m_moveTo)
        m_moveTo(row);
}

Group& Report::addGroup(const QString& name, std::function<QVariant()> key) {
    Group g;
    g.name = name;
    g.key = std::move(key);
    g.header.name = name + QStringLiteral(".header");
    g.footer.name = name + QStringLiteral(".footer");
    // A group's line names the lines under it: it goes to the next page with the first of them. Its
    // total closes them: it stays on the page of the last one.
    g.header.keepWithNext = true;
    g.footer.keepWithPrevious = true;
    m_groups.push_back(std::move(g));
    return m_groups.back();
}

Band& Report::addDetail(const QString& name, double height) {
    m_details.emplace_back(name, height);
    return m_details.back();
}

Band& Report::addSummary(const QString& name, double height) {
    m_summaries.emplace_back(name, height);
    m_summaries.back().keepWithPrevious = true;
    return m_summaries.back();
}

Document Report::layout() const { return report::layout(QList<const Report*>{this}); }

QString displayText(const QVariant& value, const QString& mask, QChar decimalPoint) {
    if (!value.isValid() || value.isNull())
        return QString();
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<Currency>()) {
        const Currency c = value.value<Currency>();
        return numberFormat(mask).format(c, decimalPoint);
    }
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return mask.isEmpty() ? value.toString() : numberFormat(mask).format(value.toLongLong(), decimalPoint);
    case QMetaType::Double:
    case QMetaType::Float:
        // A value read back from SQL REAL: to exact units first, like every amount.
        return numberFormat(mask).format(Currency::fromDouble(value.toDouble()), decimalPoint);
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    default:
        return value.toString();
    }
}

}  // namespace report
