#pragma once
// What the print forms build again and again: a column grid shared by the column header, the
// detail and the footers of a table; boxed multi-level column captions; a text over a rule with a
// small caption under it (growing to more lines for long texts); approval and signature blocks;
// page numbers and the print date in the page footer.

#include "platform/report/Report.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace report::kit {

using Value = std::function<QVariant()>;

inline constexpr double kCellPadding = 0.5;  // mm of blank between a cell's frame and its text

// The x positions of a table's columns (mm from the left margin).
class ColumnGrid {
public:
    ColumnGrid() = default;
    ColumnGrid(double left, const QList<double>& widths);

    int count() const { return int(m_widths.size()); }
    double left(int col) const;
    double right(int col, int span = 1) const { return left(col) + width(col, span); }
    double width(int col, int span = 1) const;
    double totalWidth() const { return width(0, count()); }
    QRectF cell(int col, double top, double height, int span = 1) const;

    // A cell of a table line: a fixed text or a value, one line, cut at the cell, `frame` drawn around.
    Element& text(Band& band, const QString& name, int col, double top, double height, const QString& text,
                  const Font& font, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, unsigned frame = NoSides,
                  int span = 1) const;
    Element& field(Band& band, const QString& name, int col, double top, double height, Value value,
                   const Font& font, Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter,
                   const QString& mask = QString(), unsigned frame = NoSides, int span = 1) const;
    // Vertical rules at every column edge from `top` down `height` (named prefix0..prefixN).
    void rules(Band& band, const QString& prefix, double top, double height, double pen = kThin) const;

private:
    double m_left = 0;
    QList<double> m_widths;
};

// Boxed column captions: rows of given heights over a column grid; a caption may span columns and
// rows and is framed, wrapped and centred in its cell.
class CaptionGrid {
public:
    CaptionGrid(const ColumnGrid& columns, double top, const QList<double>& rowHeights);

    Element& caption(Band& band, const QString& name, int col, int row, const QString& text, const Font& font,
                     int colSpan = 1, int rowSpan = 1, double pen = kThin) const;
    // A row of boxed column numbers 1..n (named prefix1..prefixN).
    void numbers(Band& band, const QString& prefix, int row, const Font& font, double pen = kThin) const;
    double rowTop(int row) const;
    double bottom() const { return rowTop(int(m_rows.size())); }

private:
    ColumnGrid m_columns;
    double m_top;
    QList<double> m_rows;
};

// A text over a rule with a small caption under the rule: "name", "name.rule", "name.caption".
// With thresholds the text takes one more line for every threshold its length exceeds, and the
// rule, the caption and everything lower in the band move down with it.
struct CaptionedField {
    QString name;
    QRectF rect;  // the first line of the text; the rule runs along its bottom
    Font font;
    Qt::Alignment align = Qt::AlignHCenter | Qt::AlignBottom;
    QString caption;
    Font captionFont{Family::Arial, 6};
    QList<int> thresholds;
    double pen = kThin;
};
// Adds the three elements; the text shows `value` when given, else `text`. Returns the text element.
Element& addCaptionedField(Band& band, const CaptionedField& field, Value value = Value(),
                           const QString& text = QString());
// The height the three elements take when the text has one line.
double captionedFieldHeight(const CaptionedField& field);

// Lays elements one under another in a column of a band; what grows pushes the rest down.
class Stack {
public:
    Stack(Band& band, double left, double top, double width) : m_band(band), m_left(left), m_y(top), m_width(width) {}

    Element& text(const QString& name, const QString& text, const Font& font, Qt::Alignment align = Qt::AlignLeft);
    Element& field(const QString& name, Value value, const Font& font, Qt::Alignment align = Qt::AlignLeft,
                   const QString& mask = QString());
    // A text of one line that grows by as many lines as it needs.
    Element& paragraph(const QString& name, Value value, const Font& font, Qt::Alignment align = Qt::AlignLeft);
    Element& captioned(const QString& name, Value value, const Font& font, const QString& caption,
                       const Font& captionFont, const QList<int>& thresholds = {});
    void gap(double mm) { m_y += mm; }
    double y() const { return m_y; }
    double left() const { return m_left; }
    double width() const { return m_width; }

private:
    Band& m_band;
    double m_left, m_y, m_width;
};

// Who signs: the position and the name (each trimmed and cut by the form as it needs).
struct Signatory {
    Value position;
    Value person;
};

// The approval block at the top right of a title: the heading ("ЗАТВЕРДЖУЮ" in quotes), the
// position over a rule with its caption, the name over a rule with its caption and the seal and
// date line. Elements: name.heading, name.position(.rule/.caption), name.person(.rule/.caption),
// name.seal. Lines the form needs in between it adds to the stack itself.
struct ApprovalTexts {
    QString heading;
    QString positionCaption;
    QString personCaption;
    QString sealLine;
};
void addApproval(Stack& stack, const QString& name, const ApprovalTexts& texts, const Signatory& who,
                 const Font& font, const Font& headingFont, const Font& captionFont);

// A signature line of a summary: the position at the left, a rule for the signature with its
// caption in the middle, and the name centred over a rule with its caption at the right.
// Elements: name.position, name.sign(.rule/.caption), name.person(.rule/.caption). Returns the
// bottom of the line.
struct SignatureColumns {
    double positionLeft = 0, positionWidth = 80;
    double signLeft = 85, signWidth = 35;
    double personLeft = 125, personWidth = 55;
};
double addSignatureLine(Band& band, const QString& name, double top, const SignatureColumns& columns,
                        const Signatory& who, const QString& signCaption, const QString& personCaption,
                        const Font& font, const Font& captionFont);

// The page number ("Стор." and the number) across the body width, at the left or the right.
Element& addPageNumber(Band& footer, const PageSetup& page, Qt::Alignment side, const Font& font,
                       const QString& prefix = QStringLiteral("Стор."), double top = 0);
// The date of printing ("Віддрук. " and dd.MM.yyyy) across the body width, at the left or the right.
Element& addPrintDate(Band& footer, const PageSetup& page, Qt::Alignment side, const Font& font, const QDate& date,
                      const QString& prefix = QStringLiteral("Віддрук. "), double top = 0);

}  // namespace report::kit
