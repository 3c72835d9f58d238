// The layout engine: runs a report's bands over its rows and cuts the result into pages.

#include "platform/report/Report.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

constexpr double kEps = 0.01;  // mm: what is closer than this counts as touching

// A band printing turned into items, not yet on a page.
struct Block {
    double height = 0;
    QList<Item> items;    // relative to the band's top-left corner
    QList<Element> late;  // page-number texts, finished where the band lands
    QString band;
    bool keepWithNext = false;
    QStringList keepWith;
    bool keepWithPrevious = false;
    bool fullPage = false;

    bool keptWith(const Block& next) const {
        return keepWithNext || next.keepWithPrevious || keepWith.contains(next.band);
    }
};

// How a text element is cut into lines and how high it ends up.
struct TextPlan {
    QStringList lines;
    double lineHeight = 0;
    double ascent = 0;
    int shown = 0;        // lines the element is high enough for
    double height = 0;    // the element's height after growing
};

bool isBreak(QChar c) { return c == u'\n' || c == u'\r'; }

// A text of digits with blanks, signs and separators only: an amount, a code, a date.
bool isFigure(const QString& text) {
    bool digit = false;
    for (QChar c : text) {
        if (c.isDigit())
            digit = true;
        else if (!c.isSpace() && c != u'.' && c != u',' && c != u'-' && c != u'+' && c != u'\u2212')
            return false;
    }
    return digit;
}

// Sets a figure (or a text kept on one line) wider than its box in smaller type, down to
// kSmallestFigure, so that it stays on one line. Tenths of a point down from the size that would just
// fit, so rounding never leaves it a hair too wide.
void fitFigure(Element& e) {
    if (e.kind != Element::Text || e.pageNumber || e.text.isEmpty() || !(e.oneLine || isFigure(e.text)))
        return;
    TextMetrics& m = TextMetrics::instance();
    const double room = e.rect.width() - 2 * e.padding;
    // Trailing blanks (the masks of amounts end in one) never break a line; leading ones do count.
    QString text = e.text;
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    while (e.font.size > kSmallestFigure && m.width(e.font, text) > room + kEps) {
        double size = std::floor(10 * e.font.size * room / m.width(e.font, text)) / 10;
        if (size >= e.font.size)
            size = e.font.size - 0.1;
        e.font.size = qMax(kSmallestFigure, size);
    }
}

QStringList explicitLines(const QString& text) {
    bool any = false;
    for (QChar c : text)
        if (isBreak(c)) {
            any = true;
            break;
        }
    if (!any)
        return QStringList{text};
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s.split(QLatin1Char('\n'));
}

// The lines of a text: its own line breaks kept; a line wider than the box broken at words. A
// line that fits keeps its trailing blanks (the masks of amounts end in one to keep a gap).
QStringList textLines(const Element& e) {
    if (e.text.isEmpty())
        return {};
    TextMetrics& m = TextMetrics::instance();
    const double room = e.rect.width() - 2 * e.padding;
    QStringList lines;
    for (const QString& line : explicitLines(e.text)) {
        if (m.width(e.font, line) <= room + kEps)
            lines << line;
        else
            lines << m.wrap(e.font, line, room);
    }
    return lines;
}

TextPlan planText(const Element& e, bool mayGrow) {
    TextMetrics& m = TextMetrics::instance();
    TextPlan plan;
    plan.lineHeight = m.lineHeight(e.font);
    plan.ascent = m.ascent(e.font);
    // A text whose lines the form counts (by thresholds or exactly) is always set as a paragraph.
    const bool counted = e.lines > 0 || !e.lineThresholds.isEmpty();
    if (!mayGrow)
        plan.lines = explicitLines(e.text);
    else if (counted && !e.text.isEmpty())
        plan.lines = m.wrap(e.font, e.text, e.rect.width() - 2 * e.padding);
    else
        plan.lines = textLines(e);
    const int fit = qMax(1, int(std::floor((e.rect.height() + kEps) / plan.lineHeight)));
    int shown = fit;
    if (mayGrow) {
        if (e.lines > 0) {
            shown = e.lines;
        } else if (!e.lineThresholds.isEmpty()) {
            shown = 1;
            for (int t : e.lineThresholds)
                if (e.text.size() > t)
                    ++shown;
        }
        shown = qMax(shown, int(plan.lines.size()));
    }
    plan.shown = shown;
    plan.height = e.rect.height() + qMax(0, shown - fit) * plan.lineHeight;
    return plan;
}

void renderText(const Element& e, const QRectF& box, const TextPlan& plan, const QString& band, QList<Item>& out) {
    const int n = int(qMin<qsizetype>(plan.lines.size(), plan.shown));
    if (n <= 0)
        return;
    TextMetrics& m = TextMetrics::instance();
    const double block = n * plan.lineHeight;
    double y0 = box.top();
    if (e.align & Qt::AlignVCenter)
        y0 = box.top() + (box.height() - block) / 2;
    else if (e.align & Qt::AlignBottom)
        y0 = box.bottom() - block;
    for (int k = 0; k < n; ++k) {
        const QString& s = plan.lines[k];
        if (s.isEmpty())
            continue;
        const double w = m.width(e.font, s);
        double x = box.left() + e.padding;
        if (e.align & Qt::AlignRight)
            x = box.right() - e.padding - w;
        else if (e.align & Qt::AlignHCenter)
            x = box.left() + (box.width() - w) / 2;
        Item item;
        item.kind = Item::Text;
        item.rect = QRectF(x, y0 + k * plan.lineHeight, w, plan.lineHeight);
        item.text = s;
        item.font = e.font;
        item.baseline = item.rect.top() + plan.ascent;
        // Cut at the sides of the box only: a line a little taller than its box keeps its descenders.
        if (item.rect.left() < box.left() - kEps || item.rect.right() > box.right() + kEps) {
            const double top = qMin(box.top(), item.rect.top());
            item.clip = QRectF(box.left(), top, box.width(), qMax(box.bottom(), item.rect.bottom()) - top);
        }
        item.band = band;
        item.element = e.name;
        out << std::move(item);
    }
}

void renderShape(const Element& e, const QRectF& box, const QString& band, QList<Item>& out) {
    Item item;
    item.band = band;
    item.element = e.name;
    item.penWidth = e.penWidth;
    if (e.kind == Element::Line) {
        item.kind = Item::Line;
        item.line = QLineF(box.topLeft(), box.bottomRight());
        item.rect = box;
    } else {
        item.kind = Item::Box;
        item.rect = box;
        item.sides = e.frame;
    }
    out << std::move(item);
}

// Moves what lies below a grown element down by its growth; an element that reaches across the
// bottom of a grown one (a column rule, the other cells of its row) stretches with it.
class Pusher {
public:
    void grow(double top, double bottom, double delta) { m_grown.push_back({top, bottom, delta, 0}); }
    bool any() const { return !m_grown.empty(); }
    void settle() {
        std::sort(m_grown.begin(), m_grown.end(), [](const G& a, const G& b) { return a.bottom < b.bottom; });
        // Sorted by bottom, whatever lies above a grown element comes before it.
        for (std::size_t i = 0; i < m_grown.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (m_grown[j].bottom <= m_grown[i].top + kEps)
                    m_grown[i].shift = qMax(m_grown[i].shift, m_grown[j].shift + m_grown[j].delta);
    }
    double push(double y) const {
        double p = 0;
        for (const G& g : m_grown) {
            if (g.bottom > y + kEps)
                break;
            p = qMax(p, g.shift + g.delta);
        }
        return p;
    }

private:
    struct G {
        double top, bottom, delta, shift;
    };
    std::vector<G> m_grown;
};

Block renderBand(const BandPrint& bp, const Band& def) {
    Block block;
    block.band = bp.name;
    block.keepWithNext = def.keepWithNext;
    block.keepWith = def.keepWith;
    block.keepWithPrevious = def.keepWithPrevious;
    block.fullPage = def.fullPage;

    double height = bp.height;
    block.items.reserve(bp.elements.size() * 2);
    QList<TextPlan> plans(bp.elements.size());
    Pusher pusher;
    for (qsizetype i = 0; i < bp.elements.size(); ++i) {
        const Element& e = bp.elements[i];
        height = qMax(height, e.rect.bottom());
        if (!e.visible || e.kind != Element::Text || e.pageNumber)
            continue;
        plans[i] = planText(e, true);
        if (plans[i].height > e.rect.height() + kEps)
            pusher.grow(e.rect.top(), e.rect.bottom(), plans[i].height - e.rect.height());
    }
    if (pusher.any())
        pusher.settle();

    for (qsizetype i = 0; i < bp.elements.size(); ++i) {
        const Element& e = bp.elements[i];
        if (!e.visible)
            continue;
        QRectF box = e.rect;
        if (pusher.any()) {
            const double top = e.rect.top() + pusher.push(e.rect.top());
            // A grown text stretches further with what grew more beside it: the cells of one table
            // line keep one height, and their frames close under the tallest of them.
            double bottom = e.rect.bottom() + pusher.push(e.rect.bottom());
            if (e.kind == Element::Text && plans[i].height > e.rect.height() + kEps)
                bottom = qMax(bottom, top + plans[i].height);
            box = QRectF(e.rect.left(), top, e.rect.width(), bottom - top);
        }
        if (e.kind == Element::Text) {
            if (e.pageNumber) {
                Element late = e;
                late.rect = box;
                block.late << late;
            } else {
                renderText(e, box, plans[i], bp.name, block.items);
            }
            if (e.frame != NoSides)
                renderShape(e, box, bp.name, block.items);
        } else {
            renderShape(e, box, bp.name, block.items);
        }
    }
    block.height = pusher.any() ? height + pusher.push(height) : height;
    return block;
}

class Layout {
public:
    explicit Layout(Document& doc) : m_doc(doc) {}

    void run(const Report& r) {
        m_r = &r;
        m_chain.clear();
        const int rows = r.rowCount();
        if (rows > 0)
            r.moveTo(0);
        startPage(true);

        const std::deque<Group>& groups = r.groups();
        const int levels = int(groups.size());
        QList<QVariant> prev, cur;
        for (int row = 0; row < rows; ++row) {
            r.moveTo(row);
            cur.clear();
            for (const Group& g : groups)
                cur << (g.key ? g.key() : QVariant());
            int level = 0;
            if (row > 0) {
                level = levels;
                for (int l = 0; l < levels; ++l)
                    if (cur[l] != prev[l]) {
                        level = l;
                        break;
                    }
                if (level < levels) {
                    // The ending groups' footers see their own last row.
                    r.moveTo(row - 1);
                    for (int l = levels - 1; l >= level; --l)
                        emitBand(groups[l].footer);
                    r.moveTo(row);
                }
            }
            for (int l = level; l < levels; ++l)
                emitBand(groups[l].header);
            for (const Band& detail : r.details())
                emitBand(detail);
            prev = cur;
        }
        if (rows > 0) {
            r.moveTo(rows - 1);
            for (int l = levels - 1; l >= 0; --l)
                emitBand(groups[l].footer);
        }
        for (const Band& summary : r.summaries())
            emitBand(summary);
        flush();
        finishPage();
    }

private:
    Page& page() { return m_doc.pages[m_pageIndex]; }

    // Evaluates a band and runs its hooks; false when it does not print.
    bool evaluate(const Band& def, Block& block) {
        if (def.isEmpty())
            return false;
        BandPrint bp;
        bp.name = def.name;
        bp.height = def.effectiveHeight();
        bp.pageNumber = m_pageIndex + 1;
        bp.elements = def.elements;
        for (Element& e : bp.elements)
            if (e.kind == Element::Text && e.value)
                e.text = displayText(e.value(), e.mask, e.decimalPoint);
        const bool printed = def.beforePrint ? def.beforePrint(bp) : true;
        if (printed) {
            for (Element& e : bp.elements)
                fitFigure(e);
            block = renderBand(bp, def);
        }
        if (def.afterPrint)
            def.afterPrint(printed);
        return printed;
    }

    void emitBand(const Band& def) {
        Block block;
        if (!evaluate(def, block))
            return;
        if (block.height <= 0 && block.items.isEmpty() && block.late.isEmpty())
            return;
        if (!m_chain.isEmpty() && m_chain.last().keptWith(block)) {
            m_chain << std::move(block);
            return;
        }
        flush();
        m_chain << std::move(block);
    }

    // Places the waiting chain of bands kept together: on this page when all of it fits, else on
    // the next; a chain taller than a page is split where it must be.
    void flush() {
        if (m_chain.isEmpty())
            return;
        QList<Block> chain;
        chain.swap(m_chain);
        double total = 0;
        for (const Block& b : chain)
            total += b.fullPage ? 0 : b.height;
        if (!m_bodyEmpty && m_y + total > m_bodyBottom + kEps)
            newPage();
        for (Block& b : chain) {
            if (b.fullPage) {
                if (!m_bodyEmpty)
                    newPage();
                b.height = qMax(b.height, m_bodyBottom - m_y);
                place(b);
                continue;
            }
            if (!m_bodyEmpty && m_y + b.height > m_bodyBottom + kEps)
                newPage();
            place(b);
        }
    }

    void place(const Block& b) {
        const double dx = m_r->page.margins.left();
        const double dy = m_y;
        QList<Item>& items = page().items;
        for (Item item : b.items) {
            item.rect.translate(dx, dy);
            if (item.kind == Item::Text) {
                item.baseline += dy;
                if (!item.clip.isNull())
                    item.clip.translate(dx, dy);
            } else if (item.kind == Item::Line) {
                item.line.translate(dx, dy);
            }
            items << std::move(item);
        }
        for (Element e : b.late) {
            e.text += QString::number(page().number);
            e.rect.translate(dx, dy);
            renderText(e, e.rect, planText(e, false), b.band, items);
        }
        m_y += b.height;
        m_bodyEmpty = false;
    }

    // Page bands go where they belong at once.
    bool placeNow(const Band& def) {
        Block block;
        if (!evaluate(def, block))
            return false;
        place(block);
        return true;
    }

    void startPage(bool first) {
        Page p;
        p.size = m_r->page.paperSize();
        p.number = int(m_doc.pages.size()) + 1;
        m_doc.pages << p;
        m_pageIndex = int(m_doc.pages.size()) - 1;
        m_y = m_r->page.margins.top();
        m_bodyBottom = p.size.height() - m_r->page.margins.bottom() - m_r->pageFooter.effectiveHeight();
        placeNow(m_r->pageHeader);
        m_bodyEmpty = true;
        if (first && placeNow(m_r->title))
            m_bodyEmpty = false;
        const bool empty = m_bodyEmpty;
        placeNow(m_r->columnHeader);
        m_bodyEmpty = empty;
    }

    void finishPage() {
        m_y = page().size.height() - m_r->page.margins.bottom() - m_r->pageFooter.effectiveHeight();
        placeNow(m_r->pageFooter);
    }

    void newPage() {
        finishPage();
        startPage(false);
    }

    Document& m_doc;
    const Report* m_r = nullptr;
    int m_pageIndex = -1;
    double m_y = 0;
    double m_bodyBottom = 0;
    bool m_bodyEmpty = true;
    QList<Block> m_chain;
};

}  // namespace

namespace {

// A form that names no caption is called by the heading it prints: the lines of its title band's
// elements "title", "heading", "title1", "title2", ... on the first page, in their order.
QString printedHeading(const Document& doc) {
    if (doc.pages.isEmpty())
        return {};
    static const QRegularExpression heading(QStringLiteral("^(title|heading)\\d*$"));
    QStringList lines;
    for (const Item& item : doc.pages.first().items)
        if (item.kind == Item::Text && item.band == u"title" && heading.match(item.element).hasMatch() &&
            !item.text.trimmed().isEmpty())
            lines << item.text.simplified();
    return lines.join(u' ');
}

}  // namespace

Document layout(const QList<const Report*>& parts) {
    Document doc;
    Layout engine(doc);
    for (const Report* r : parts) {
        if (!r)
            continue;
        if (doc.caption.isEmpty())
            doc.caption = r->caption;
        engine.run(*r);
    }
    if (doc.caption.isEmpty())
        doc.caption = printedHeading(doc);
    return doc;
}

}  // namespace report
