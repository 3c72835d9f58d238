#pragma once
// Checks of the layout of a printed form beyond what is cut or left alone: an amount on one line of
// its cell, no word of a caption broken, no text over another, and totals kept with their table
// wherever the page breaks.

#include "support/PrintChecks.h"

#include "platform/memdata/MemTable.h"
#include "platform/report/Report.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <string>

namespace printcheck {

// Each of `elements` of `band` prints on one line every time it prints (an amount broken over two
// lines of its cell reads as two amounts): on no page has it more text items than `reference`, an
// element of the band that prints one line each time.
inline void expectOneLineEach(const report::Document& doc, const QString& band, const QStringList& elements,
                              const QString& reference) {
    const auto count = [&doc, &band](int page, const QString& element) {
        int n = 0;
        for (const report::Document::Tagged& t : doc.itemsTagged(band, element))
            if (t.page == page && t.item.kind == report::Item::Text)
                ++n;
        return n;
    };
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const QString& e : elements)
            EXPECT_LE(count(p, e), count(p, reference))
                << "page " << p + 1 << ", " << band.toStdString() << "/" << e.toStdString() << " broken over lines";
}

// The fixed texts of a report's bands (captions, headings, row names), not its values.
struct FixedText {
    QString band, element, text;
};
inline QList<FixedText> fixedTexts(const report::Report& r) {
    QList<FixedText> out;
    const auto take = [&out](const report::Band& b) {
        for (const report::Element& e : b.elements)
            if (e.kind == report::Element::Text && !e.value && !e.text.trimmed().isEmpty())
                out << FixedText{b.name, e.name, e.text};
    };
    for (const report::Band* b : {&r.title, &r.pageHeader, &r.columnHeader, &r.pageFooter})
        take(*b);
    for (const report::Group& g : r.groups()) {
        take(g.header);
        take(g.footer);
    }
    for (const report::Band& b : r.details())
        take(b);
    for (const report::Band& b : r.summaries())
        take(b);
    return out;
}

// No word of a fixed text is broken inside (a column too narrow for one of its words breaks it
// there): wherever the text prints, each of its words lies within one line of it.
inline void expectWordsUnbroken(const report::Document& doc, const QList<FixedText>& texts) {
    for (const FixedText& t : texts) {
        QStringList lines;
        for (const report::Document::Tagged& i : doc.itemsTagged(t.band, t.element))
            if (i.item.kind == report::Item::Text)
                lines << i.item.text;
        if (lines.isEmpty())
            continue;  // not printed: a form may leave a text out
        // A word that carries its own hyphen ("показ-ника") may break after it.
        for (const QString& word :
             t.text.split(QRegularExpression(QStringLiteral("\\s+|(?<=-)")), Qt::SkipEmptyParts)) {
            bool whole = false;
            for (const QString& l : lines)
                whole = whole || l.contains(word);
            EXPECT_TRUE(whole) << t.band.toStdString() << "/" << t.element.toStdString() << ": \"" << word.toStdString()
                               << "\" of \"" << t.text.toStdString() << "\" broken across lines";
        }
    }
}

// Takes the last row from a form's data; false when only one is left (for
// expectNothingAloneAtEveryBreak).
inline bool dropLastRow(MemTable& rows) {
    if (rows.rowCount() <= 1)
        return false;
    rows.setCurrentRow(rows.rowCount() - 1);
    rows.removeCurrent();
    return true;
}

// Lays a form out again and again, one line of its table fewer each time (`dropLastLine` takes the
// last row from the form's data and says false when only one is left), as long as it breaks a
// page, and checks every such layout: wherever the break falls, no total or signature stands on a
// page without a line of its table.
inline void expectNothingAloneAtEveryBreak(const std::function<report::Document()>& layout,
                                           const std::function<bool()>& dropLastLine) {
    int lines = 0;
    bool broke = false;
    do {
        ++lines;
        const report::Document doc = layout();
        if (doc.pageCount() < 2)
            break;  // fewer lines still break no page
        broke = true;
        SCOPED_TRACE(std::to_string(lines - 1) + " lines dropped");
        expectNothingAlone(doc);
        if (::testing::Test::HasFailure())
            return;
    } while (dropLastLine());
    EXPECT_TRUE(broke) << "too few lines to break a page";
}

// No two texts of a page lie over each other (a text that grew must push what lies below it).
inline void expectNoTextOverlaps(const report::Document& doc) {
    for (int p = 0; p < doc.pageCount(); ++p) {
        QList<const report::Item*> texts;
        for (const report::Item& i : doc.pages[p].items)
            if (i.kind == report::Item::Text)
                texts << &i;
        std::sort(texts.begin(), texts.end(),
                  [](const report::Item* a, const report::Item* b) { return a->rect.top() < b->rect.top(); });
        for (qsizetype a = 0; a < texts.size(); ++a)
            for (qsizetype b = a + 1; b < texts.size() && texts[b]->rect.top() < texts[a]->rect.bottom(); ++b) {
                // A line's box holds its leading too: only what overlaps by more than a hair counts.
                const QRectF both = texts[a]->rect.intersected(texts[b]->rect);
                EXPECT_FALSE(both.width() > 0.3 && both.height() > 0.8)
                    << "page " << p + 1 << ": \"" << texts[a]->text.toStdString() << "\" ("
                    << texts[a]->band.toStdString() << "/" << texts[a]->element.toStdString() << ") over \""
                    << texts[b]->text.toStdString() << "\" (" << texts[b]->band.toStdString() << "/"
                    << texts[b]->element.toStdString() << ")";
            }
    }
}

}  // namespace printcheck
