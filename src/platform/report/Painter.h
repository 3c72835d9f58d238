#pragma once
// The one painter of the page model: the preview, the printer and PDF all draw the same laid-out
// pages, item by item at their millimetre positions, so what was previewed is what prints.

#include "platform/report/Document.h"

#include <QString>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

namespace report {

// Draws one page with the paper's top-left corner at the painter's origin; `dotsPerMm` is the
// resolution of the painter's device.
void paintPage(QPainter& painter, const Page& page, double dotsPerMm);

// Draws pages from..to (0-based, inclusive) on a paged device that begins at the paper's corner,
// giving every page its own orientation. False when the device cannot be painted on.
bool paintPages(const Document& doc, QPagedPaintDevice& device, int from, int to);

// Sets a printer up for a document: A4 in the first page's orientation, the paper's corner as the
// origin (the document carries its own margins).
void preparePrinter(QPrinter& printer, const Document& doc);

// Prints the pages the printer's range asks for (all when no range was chosen), last page first
// when the printer says so. False when the printer could not start.
bool printDocument(const Document& doc, QPrinter& printer);

// Writes the whole document to a PDF file; on failure returns false and says why in *error.
bool writePdf(const Document& doc, const QString& path, QString* error = nullptr);

}  // namespace report
