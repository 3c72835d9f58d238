#include "platform/report/Document.h"

#include <algorithm>
#include <cmath>

namespace report {

namespace {

constexpr double kSameLine = 0.5;  // mm between baselines still read as one line

}  // namespace

QList<QStringList> Document::lines(int page) const {
    QList<QStringList> result;
    if (page < 0 || page >= pageCount())
        return result;
    QList<const Item*> texts;
    for (const Item& item : pages[page].items)
        if (item.kind == Item::Text)
            texts << &item;
    std::stable_sort(texts.begin(), texts.end(),
                     [](const Item* a, const Item* b) { return a->baseline < b->baseline; });
    qsizetype i = 0;
    while (i < texts.size()) {
        const double first = texts[i]->baseline;
        qsizetype end = i;
        while (end < texts.size() && texts[end]->baseline - first <= kSameLine)
            ++end;
        QList<const Item*> line(texts.begin() + i, texts.begin() + end);
        std::stable_sort(line.begin(), line.end(),
                         [](const Item* a, const Item* b) { return a->rect.left() < b->rect.left(); });
        QStringList words;
        for (const Item* item : line)
            words << item->text;
        result << words;
        i = end;
    }
    return result;
}

QStringList Document::texts(int page) const {
    QStringList result;
    for (const QStringList& line : lines(page))
        result << line;
    return result;
}

QStringList Document::lineTexts(int page) const {
    QStringList result;
    for (const QStringList& line : lines(page))
        result << line.join(QLatin1Char(' '));
    return result;
}

QList<int> Document::pagesOf(const QString& text) const {
    QList<int> result;
    for (int p = 0; p < pageCount(); ++p)
        for (const Item& item : pages[p].items)
            if (item.kind == Item::Text && item.text == text) {
                result << p;
                break;
            }
    return result;
}

int Document::pageOf(const QString& text) const {
    const QList<int> all = pagesOf(text);
    return all.isEmpty() ? -1 : all.first();
}

QList<Document::Tagged> Document::itemsTagged(const QString& band, const QString& element) const {
    QList<Tagged> result;
    for (int p = 0; p < pageCount(); ++p)
        for (const Item& item : pages[p].items)
            if (item.band == band && (element.isNull() || item.element == element))
                result << Tagged{p, item};
    return result;
}

}  // namespace report
