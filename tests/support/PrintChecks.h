#pragma once
// Checks of a printed form as the clerk who hands it over sees the paper: nothing cut off, and no
// total or signature on a page without the table it closes.

#include "platform/report/Document.h"
#include "schema/Schema.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace printcheck {

// A name as long as a field of `width` characters allows, of numbered words ("Назва01 Назва02 …")
// so that a test can find every one of them on the pages.
inline QString longName(int width, const QString& stem = QStringLiteral("Назва")) {
    QString text;
    for (int i = 1;; ++i) {
        const QString word = stem + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        const int room = width - int(text.size()) - (text.isEmpty() ? 0 : 1);
        if (room < word.size())
            break;
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += word;
    }
    return text;
}

// The width of a text field of a table in the schema registry (0 when there is none).
inline int fieldWidth(const QString& table, const QString& field) {
    if (const schema::TableDef* def = schema::findTable(table))
        for (const auto& f : def->fields)
            if (f.name.compare(field, Qt::CaseInsensitive) == 0)
                return f.length;
    return 0;
}

// The largest whole number a numeric field of a table in the schema registry holds (all nines).
inline qint64 widestNumber(const QString& table, const QString& field) {
    qint64 n = 0;
    for (int i = 0; i < fieldWidth(table, field); ++i)
        n = n * 10 + 9;
    return n;
}

// All the text of the document in the order it was laid out (the lines of one text follow each
// other), without blanks: a text printed whole, on however many lines and wherever broken, is a
// part of it.
inline QString bareText(const report::Document& doc) {
    QString all;
    for (const report::Page& p : doc.pages)
        for (const report::Item& i : p.items)
            if (i.kind == report::Item::Text)
                all += i.text;
    return all.remove(QLatin1Char(' '));
}
inline QString bare(QString text) { return text.remove(QLatin1Char(' ')); }

// No text item is cut at its box, and every one of `texts` is printed whole.
inline void expectNothingCut(const report::Document& doc, const QStringList& texts) {
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const report::Item& i : doc.pages[p].items)
            if (i.kind == report::Item::Text) {
                EXPECT_TRUE(i.clip.isNull()) << "page " << p + 1 << ", " << i.band.toStdString() << "/"
                                             << i.element.toStdString() << ": " << i.text.toStdString();
            }
    const QString all = bareText(doc);
    for (const QString& t : texts)
        EXPECT_TRUE(all.contains(bare(t))) << "not printed whole: \"" << t.toStdString() << "\"";
}

// Of each of `texts` that prints at all (a form may leave some out) all is printed.
inline void expectWholeWherePrinted(const report::Document& doc, const QStringList& texts) {
    const QString all = bareText(doc);
    for (const QString& t : texts) {
        const QString first = t.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        if (all.contains(first)) {
            EXPECT_TRUE(all.contains(bare(t))) << "printed in part: \"" << t.toStdString() << "\"";
        }
    }
}

inline bool framing(const QString& band) {
    return band == QLatin1String("pageHeader") || band == QLatin1String("columnHeader") ||
           band == QLatin1String("pageFooter") || band == QLatin1String("title");
}
inline bool closing(const QString& band) {
    return band.contains(QLatin1String("summary"), Qt::CaseInsensitive) ||
           band.contains(QLatin1String("total"), Qt::CaseInsensitive) || band.endsWith(QLatin1String(".footer"));
}

// Every page that carries a total or the signatures (a summary or group-footer band) also carries
// at least one line of the table they close.
inline void expectNothingAlone(const report::Document& doc) {
    for (int p = 0; p < doc.pageCount(); ++p) {
        bool closes = false, table = false;
        for (const report::Item& i : doc.pages[p].items) {
            if (framing(i.band))
                continue;
            (closing(i.band) ? closes : table) = true;
        }
        EXPECT_TRUE(!closes || table) << "page " << p + 1 << " of " << doc.pageCount()
                                      << " holds totals or signatures without a line of their table";
    }
}

// No group line (the code and name of a treasury body, a spending unit…, a band "<group>.header")
// is the last band on a page: it names the lines that follow it and goes over with the first one.
inline void expectNoGroupLineLast(const report::Document& doc) {
    for (int p = 0; p + 1 < doc.pageCount(); ++p) {
        QString last;
        double bottom = -1;
        for (const report::Item& i : doc.pages[p].items)
            if (!framing(i.band) && i.rect.bottom() > bottom) {
                bottom = i.rect.bottom();
                last = i.band;
            }
        EXPECT_FALSE(last.endsWith(QLatin1String(".header")))
            << "page " << p + 1 << " of " << doc.pageCount() << " ends with the group line " << last.toStdString();
    }
}

// All three checks, and that the form did break a page (the lines are enough to test the keeping).
inline void expectHandedOverWhole(const report::Document& doc, const QStringList& texts, bool breaksPage = true) {
    if (breaksPage) {
        EXPECT_GT(doc.pageCount(), 1) << "too few lines to break a page";
    }
    expectNothingCut(doc, texts);
    expectNothingAlone(doc);
    expectNoGroupLineLast(doc);
}

// Every word a band prints is a whole word of one of `texts` (its captions): a caption broken
// inside a word ("розпоряд" over "ника") stands in a column too narrow for it. A word written with
// a hyphen may break after the hyphen.
inline void expectWordsWhole(const report::Document& doc, const QString& band, const QStringList& texts) {
    QStringList words;
    for (const QString& t : texts)
        for (const QString& w : t.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            words << w;
            const qsizetype hyphen = w.indexOf(QLatin1Char('-'));
            if (hyphen > 0 && hyphen + 1 < w.size())
                words << w.left(hyphen + 1) << w.mid(hyphen + 1);
        }
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const report::Item& i : doc.pages[p].items) {
            if (i.kind != report::Item::Text || i.band != band)
                continue;
            for (const QString& w : i.text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                EXPECT_TRUE(words.contains(w)) << "page " << p + 1 << ", " << band.toStdString() << "/"
                                               << i.element.toStdString() << ": \"" << i.text.toStdString()
                                               << "\" breaks a word";
        }
}

}  // namespace printcheck
