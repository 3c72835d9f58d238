#pragma once
// The page model: a laid-out document as pages of text, line and box items in millimetres from the
// paper's top-left corner. The layout engine makes it once; the painter draws it on the preview,
// the printer and PDF, so a reprint shows exactly what the preview showed. Every item carries the
// names of the band and the element it came from, which is what tests look for.

#include "platform/report/Font.h"

#include <QLineF>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace report {

// Sides of a frame.
enum Side : unsigned { NoSides = 0, LeftSide = 1, TopSide = 2, RightSide = 4, BottomSide = 8, AllSides = 15 };

// Pen widths of rules and frames, in millimetres.
inline constexpr double kThin = 0.2;
inline constexpr double kThick = 0.6;

struct Item {
    enum Kind { Text, Line, Box };
    Kind kind = Text;
    // Text: the box of this line of text (left edge where the text starts, its measured width,
    // the line's height). Box: the frame. Line: the line's bounding box.
    QRectF rect;
    QString text;           // Text
    Font font;              // Text
    double baseline = 0;    // Text: y of the baseline
    QRectF clip;            // Text: set when the text runs out of its element and is cut there
    QLineF line;            // Line
    unsigned sides = 0;     // Box
    double penWidth = 0;    // Line, Box
    QString band;           // the band's name
    QString element;        // the element's name
};

struct Page {
    QSizeF size;  // mm
    int number = 0;  // the printed page number (1-based, continuing through a composite document)
    QList<Item> items;

    QPageLayout::Orientation orientation() const {
        return size.width() > size.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
    }
};

class Document {
public:
    QList<Page> pages;
    // The caption of the form the document was laid out from: the title of its preview window.
    QString caption;

    int pageCount() const { return int(pages.size()); }

    // --- looking into a document (tests of the forms read it this way); page indexes are 0-based
    // The texts of a page in reading order (lines top to bottom, each left to right).
    QStringList texts(int page) const;
    // The texts of a page grouped into lines: items whose baselines lie within half a millimetre
    // of each other, left to right.
    QList<QStringList> lines(int page) const;
    // Each line of a page as one text, its items joined by a blank.
    QStringList lineTexts(int page) const;
    // The first page holding a text item equal to `text`, or -1.
    int pageOf(const QString& text) const;
    // Every page holding a text item equal to `text`.
    QList<int> pagesOf(const QString& text) const;
    struct Tagged {
        int page;
        Item item;
    };
    // The items of a band (and of one of its elements, when `element` is given), in page order.
    QList<Tagged> itemsTagged(const QString& band, const QString& element = QString()) const;
};

}  // namespace report
