#pragma once
// The band engine. A print form builds a Report: page setup, bands made of elements (texts, rules,
// boxes) and the data cursor; layout() runs the bands over the rows and returns the page model.
//
// Bands print in this order: on every page the page header, then on page 1 the title (evaluated
// with the first row current), then the column header on every page. For each row: the headers of
// the groups that start there (outer first), then the detail bands. Where a group ends, its footer
// prints with the group's last row still current (inner first); a change of an outer key ends
// every inner group too. After the last row: the open groups' footers and the summary bands. The
// page footer sits at the bottom of every page and is evaluated when the page is done.
//
// Each band may have a before-print hook, which gets this printing's copy of the band (texts
// already evaluated) and may change it or veto it by returning false, and an after-print hook,
// which runs whether or not the band printed; running totals live in the form and are kept there.
//
// Geometry is in millimetres: an element's x counts from the left margin, its y from the top of
// its band. A band is as high as its `height` or its lowest element, whichever is more. A text
// that grows pushes what lies below it down, stretches what reaches across its bottom (the other
// cells of its row, column rules) and makes its band taller.

#include "platform/report/Document.h"
#include "platform/report/Font.h"

#include <QChar>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <deque>
#include <functional>

namespace report {

// The smallest type a figure is set in to keep it on one line of its box.
inline constexpr double kSmallestFigure = 4;

struct Element {
    enum Kind { Text, Line, Box };
    Kind kind = Text;
    QString name;
    // Text and box: the element's box. Line: from the top-left to the bottom-right corner, so a
    // rule has height 0 and a vertical line width 0.
    QRectF rect;
    bool visible = true;

    // --- text
    QString text;                      // a fixed text; a value's text once evaluated
    std::function<QVariant()> value;   // evaluated for every printing, before the hooks
    QString mask;                      // number mask (NumberFormat) for a numeric value
    QChar decimalPoint = u'.';
    Font font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    double padding = 0;                // blank kept inside the box at the left and right
    // Nothing a form prints is ever cut: a line wider than its box breaks at words (inside a word
    // only when it does not fit alone) and the box grows by as many lines as the text needs,
    // pushing what lies below down and stretching what reaches across it. A box high enough for
    // several lines shows them without growing.
    // A figure (a text of digits, blanks, signs and separators: an amount, a code, a date) broken
    // over two lines reads as two figures: one wider than its box is set in smaller type instead,
    // as far as kSmallestFigure points, and only a figure wider still breaks.
    // A text that reads as one piece though it is not a figure (a document number such as
    // "ФЗ-01-1/2026-ТЕР", whose halves on two lines read as two numbers) is kept on one line the
    // way a figure is.
    bool oneLine = false;
    // When set, the box is at least this many lines high, chosen by the length of the text: one
    // line, and one more for every threshold the length exceeds (125, 250: one, two or three lines).
    QList<int> lineThresholds;
    // Set by a hook: at least this many lines (0: decided as above).
    int lines = 0;
    // The text is followed by the number of the page the band lands on.
    bool pageNumber = false;

    // --- frames and rules
    unsigned frame = NoSides;  // sides drawn around a text, or around a box (a box draws all by default)
    double penWidth = kThin;
};

// One printing of a band, as its before-print hook sees and may change it.
class BandPrint {
public:
    QString name;
    double height = 0;
    int pageNumber = 0;  // the page being filled when the band was evaluated
    QList<Element> elements;

    // The element of that name; an unknown name is the form's mistake and throws
    // std::invalid_argument naming the band and the element.
    Element& operator[](const QString& element);
    Element* find(const QString& element);
};

class Band {
public:
    QString name;
    double height = 0;
    QList<Element> elements;
    std::function<bool(BandPrint&)> beforePrint;  // false: the band does not print this time
    std::function<void(bool printed)> afterPrint;  // runs whether or not the band printed
    // Keep-with-next chains: a band kept with the next one moves to a new page with it when both do
    // not fit; a band kept with the previous one pulls that one along. `keepWith` keeps it only with
    // a band of one of those names that follows it directly (a unit's footer with the directorate
    // footer or the summary, not with the next unit's header).
    bool keepWithNext = false;
    QStringList keepWith;
    bool keepWithPrevious = false;
    // The band fills a whole page body on its own: every printing starts a page of its own.
    bool fullPage = false;

    Band() = default;
    explicit Band(const QString& bandName, double bandHeight = 0) : name(bandName), height(bandHeight) {}

    // Adds an element; a second element of the same (non-empty) name throws std::invalid_argument.
    Element& add(Element element);
    Element& text(const QString& name, const QRectF& rect, const QString& text, const Font& font = Font(),
                  Qt::Alignment align = Qt::AlignLeft);
    Element& field(const QString& name, const QRectF& rect, std::function<QVariant()> value,
                   const Font& font = Font(), Qt::Alignment align = Qt::AlignLeft, const QString& mask = QString());
    Element& hline(const QString& name, double left, double y, double width, double pen = kThin);
    Element& vline(const QString& name, double x, double top, double height, double pen = kThin);
    Element& box(const QString& name, const QRectF& rect, unsigned sides = AllSides, double pen = kThin);

    // The element of that name; throws std::invalid_argument when there is none.
    Element& element(const QString& name);
    const Element* find(const QString& name) const;

    // `height`, or the bottom of the lowest element when that is lower.
    double effectiveHeight() const;
    bool isEmpty() const { return elements.isEmpty() && height <= 0 && !beforePrint && !afterPrint; }
};

struct Group {
    QString name;
    std::function<QVariant()> key;  // any expression of the current row
    Band header;
    Band footer;
};

// A4 in either orientation with margins in millimetres.
struct PageSetup {
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{10, 10, 10, 10};  // left, top, right, bottom

    QSizeF paperSize() const;
    double bodyWidth() const { return paperSize().width() - margins.left() - margins.right(); }
    double bodyHeight() const { return paperSize().height() - margins.top() - margins.bottom(); }
};

class Report {
public:
    PageSetup page;
    // The form's caption, which its preview window shows as its title. Left empty, the form is
    // called by the heading it prints (the lines of its title band's elements "title", "heading",
    // "title1", "title2", ... on the first page).
    QString caption;
    Band title{QStringLiteral("title")};
    Band pageHeader{QStringLiteral("pageHeader")};
    Band columnHeader{QStringLiteral("columnHeader")};
    Band pageFooter{QStringLiteral("pageFooter")};

    // The rows: the engine calls moveTo(i) to make row i current before it evaluates anything of
    // that row; the form's expressions read the current row themselves.
    void setData(int rowCount, std::function<void(int row)> moveTo);
    int rowCount() const { return m_rowCount; }

    // Groups nest in the order they are added (outermost first). Bands are named after the group:
    // "<name>.header", "<name>.footer".
    // A total or a signature never stands on a page without the table it closes: group footers and
    // summary bands come kept with the band before them. A group's line never ends a page: group
    // headers come kept with the band after them. A form may unset either.
    Group& addGroup(const QString& name, std::function<QVariant()> key);
    Band& addDetail(const QString& name = QStringLiteral("detail"), double height = 0);
    Band& addSummary(const QString& name = QStringLiteral("summary"), double height = 0);

    const std::deque<Group>& groups() const { return m_groups; }
    const std::deque<Band>& details() const { return m_details; }
    const std::deque<Band>& summaries() const { return m_summaries; }
    void moveTo(int row) const;

    // Lays the report out as a document of its own.
    Document layout() const;

private:
    int m_rowCount = 0;
    std::function<void(int)> m_moveTo;
    std::deque<Group> m_groups;
    std::deque<Band> m_details;
    std::deque<Band> m_summaries;
};

// A composite document: each report starts on a new page, page numbers run on. It bears the caption
// of its first report that has one.
Document layout(const QList<const Report*>& parts);

// The text a value prints as: a Currency or a number through the mask (NumberFormat), a date as
// dd.MM.yyyy, a null value as nothing, anything else as its text.
QString displayText(const QVariant& value, const QString& mask = QString(), QChar decimalPoint = u'.');

}  // namespace report
