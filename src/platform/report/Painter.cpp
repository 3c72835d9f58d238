#include "platform/report/Painter.h"

#include <QFileInfo>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QPrinter>

#include <algorithm>

namespace report {

namespace {

QPageSize pageSize(const Page& page) {
    const QSizeF s = page.size;
    return QPageSize(QSizeF(qMin(s.width(), s.height()), qMax(s.width(), s.height())), QPageSize::Millimeter,
                     QString(), QPageSize::FuzzyMatch);
}

// Size and orientation only: a printer keeps the margins it needs, we draw from the paper's corner.
void setUpPage(QPagedPaintDevice& device, const Page& page) {
    device.setPageSize(pageSize(page));
    device.setPageOrientation(page.orientation());
}

QRectF scaled(const QRectF& r, double k) { return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k); }

}  // namespace

void paintPage(QPainter& painter, const Page& page, double k) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    // Every change of pen is a change of state written into the page: only real changes, and the
    // rules and frames (nothing is filled, so order does not matter) before all the texts.
    QPen currentPen(Qt::NoPen);
    painter.setPen(currentPen);
    auto usePen = [&](const QPen& pen) {
        if (pen != currentPen) {
            painter.setPen(pen);
            currentPen = pen;
        }
    };
    for (const Item& item : page.items) {
        if (item.kind == Item::Line) {
            usePen(QPen(Qt::black, item.penWidth * k, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(QLineF(item.line.p1() * k, item.line.p2() * k));
        } else if (item.kind == Item::Box) {
            const QRectF r = scaled(item.rect, k);
            if (item.sides == AllSides) {
                usePen(QPen(Qt::black, item.penWidth * k, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
                painter.drawRect(r);
                continue;
            }
            usePen(QPen(Qt::black, item.penWidth * k, Qt::SolidLine, Qt::SquareCap));
            if (item.sides & LeftSide)
                painter.drawLine(r.topLeft(), r.bottomLeft());
            if (item.sides & TopSide)
                painter.drawLine(r.topLeft(), r.topRight());
            if (item.sides & RightSide)
                painter.drawLine(r.topRight(), r.bottomRight());
            if (item.sides & BottomSide)
                painter.drawLine(r.bottomLeft(), r.bottomRight());
        }
    }

    // On PDF (and so on the printer, which is fed PDF) the measured glyphs go down as they are: no
    // second shaping of every text. Elsewhere (the preview's recording) Qt draws the text itself.
    const bool glyphs = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Pdf;
    TextMetrics& metrics = TextMetrics::instance();
    QGlyphRun run;
    const Font* currentFont = nullptr;
    painter.setPen(QPen(Qt::black));
    for (const Item& item : page.items) {
        if (item.kind != Item::Text)
            continue;
        const QPointF at(item.rect.left() * k, item.baseline * k);
        if (!item.clip.isNull()) {
            painter.save();
            painter.setClipRect(scaled(item.clip, k), Qt::IntersectClip);
        }
        if (glyphs && metrics.glyphRun(item.font, item.text, k, &run)) {
            painter.drawGlyphRun(at, run);
        } else {
            if (!currentFont || !(*currentFont == item.font)) {
                painter.setFont(toQFont(item.font));
                currentFont = &item.font;
            }
            painter.drawText(at, item.text);
        }
        if (!item.clip.isNull()) {
            painter.restore();
            currentFont = nullptr;
        }
    }
    painter.restore();
}

bool paintPages(const Document& doc, QPagedPaintDevice& device, int from, int to) {
    from = qMax(0, from);
    to = qMin(to, doc.pageCount() - 1);
    if (from > to)
        return false;
    setUpPage(device, doc.pages[from]);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double k = painter.device()->logicalDpiX() / 25.4;
    for (int i = from; i <= to; ++i) {
        if (i > from) {
            if (doc.pages[i].orientation() != doc.pages[i - 1].orientation())
                setUpPage(device, doc.pages[i]);
            device.newPage();
        }
        paintPage(painter, doc.pages[i], k);
    }
    return painter.end();
}

void preparePrinter(QPrinter& printer, const Document& doc) {
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(doc.pageCount() > 0 ? doc.pages.first().orientation() : QPageLayout::Portrait);
}

bool printDocument(const Document& doc, QPrinter& printer) {
    printer.setFullPage(true);
    int from = 0;
    int to = doc.pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage() - 1;
        to = qMin(to, qMax(printer.toPage(), printer.fromPage()) - 1);
    }
    if (printer.pageOrder() != QPrinter::LastPageFirst)
        return paintPages(doc, printer, from, to);
    Document reversed;
    for (int i = to; i >= from; --i)
        reversed.pages << doc.pages[i];
    return paintPages(reversed, printer, 0, reversed.pageCount() - 1);
}

bool writePdf(const Document& doc, const QString& path, QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (doc.pageCount() == 0)
        return fail(QStringLiteral("The document has no pages to write to %1").arg(path));
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setCreator(QStringLiteral("MIRVOLKA"));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    if (!paintPages(doc, writer, 0, doc.pageCount() - 1))
        return fail(QStringLiteral("Cannot write the PDF file %1").arg(QFileInfo(path).absoluteFilePath()));
    return true;
}

}  // namespace report
