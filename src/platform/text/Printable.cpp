#include "platform/text/Printable.h"

#include "platform/text/Codec.h"

namespace text {

bool isPrintableCp1251(char32_t ucs) {
    if (ucs > 0xFFFF || QChar::isSurrogate(ucs))
        return false;  // cp1251 has nothing beyond the basic plane
    // The page's own controls (below the blank, DEL, and U+0098 at its hole) and its soft hyphen
    // are not printable; everything else it holds is.
    return QChar::isPrint(ucs) && cp1251Byte(QChar(char16_t(ucs))) >= 0;
}

bool showsNothing(char32_t ucs) {
    switch (ucs) {
    case 0x00AD:  // soft hyphen
    case 0x061C:  // Arabic letter mark
    case 0x200B:  // zero-width space
    case 0x200C:  // zero-width non-joiner
    case 0x200D:  // zero-width joiner
    case 0x200E:  // left-to-right mark
    case 0x200F:  // right-to-left mark
    case 0x2060:  // word joiner
    case 0xFEFF:  // byte order mark (zero-width no-break space)
        return true;
    default:
        // Embeddings and overrides, then isolates.
        return (ucs >= 0x202A && ucs <= 0x202E) || (ucs >= 0x2066 && ucs <= 0x2069);
    }
}

namespace {

// The code point at `i` of `text` and how many QChars it takes (2 for a whole surrogate pair).
char32_t codePointAt(const QString& text, qsizetype i, int* width) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        *width = 2;
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    }
    *width = 1;
    return c.unicode();
}

bool kept(char32_t ucs, bool keepLineFeeds) {
    return isPrintableCp1251(ucs) || (keepLineFeeds && ucs == u'\n');
}

}  // namespace

bool hasUnprintableCp1251(const QString& text, bool keepLineFeeds) {
    for (qsizetype i = 0; i < text.size();) {
        int width = 1;
        if (!kept(codePointAt(text, i, &width), keepLineFeeds))
            return true;
        i += width;
    }
    return false;
}

QString blankUnprintableCp1251(const QString& text, bool keepLineFeeds, int* pos) {
    if (!hasUnprintableCp1251(text, keepLineFeeds))
        return text;
    QString out;
    out.reserve(text.size());
    int moved = pos ? *pos : 0;
    for (qsizetype i = 0; i < text.size();) {
        int width = 1;
        const char32_t ucs = codePointAt(text, i, &width);
        if (kept(ucs, keepLineFeeds)) {
            out.append(text.constData() + i, width);
        } else if (showsNothing(ucs)) {
            // Gone altogether: a position after it moves back by one.
            if (pos && *pos > i)
                --moved;
        } else {
            out.append(u' ');
            // The pair's second half is gone: a position after it moves back by one.
            if (pos && width == 2 && *pos > i)
                --moved;
        }
        i += width;
    }
    if (pos)
        *pos = moved;
    return out;
}

}  // namespace text
