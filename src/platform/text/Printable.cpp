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

char16_t nearCp1251(char32_t ucs) {
    // Fullwidth forms of the ASCII characters, as East Asian input methods and some web pages give
    // them: the ASCII character they are a wide drawing of.
    if (ucs >= 0xFF01 && ucs <= 0xFF5E)
        return char16_t(ucs - 0xFF01 + 0x21);
    if (ucs >= 0x2000 && ucs <= 0x200A)  // spaces of other widths
        return ucs == 0x2007 ? u'\u00A0' : u' ';  // the figure space does not break
    switch (ucs) {
    case 0x02BC:  // modifier letter apostrophe: the Ukrainian apostrophe of keyboards and official texts
    case 0x02B9:  // modifier letter prime
    case 0x2032:  // prime
        return u'\u2019';
    case 0x02BB:  // modifier letter turned comma
    case 0x201B:  // single high-reversed-9 quotation mark
        return u'\u2018';
    case 0x2033:  // double prime
        return u'"';
    case 0x201F:  // double high-reversed-9 quotation mark
        return u'\u201C';
    case 0x2010:  // hyphen
    case 0x2011:  // non-breaking hyphen
    case 0x2012:  // figure dash
    case 0x2043:  // hyphen bullet
    case 0x2212:  // minus sign
    case 0xFE63:  // small hyphen-minus
        return u'-';
    case 0x2015:  // horizontal bar (the quotation dash)
    case 0x2E3A:  // two-em dash
    case 0x2E3B:  // three-em dash
    case 0xFE58:  // small em dash
        return u'\u2014';
    case 0x202F:  // narrow no-break space
        return u'\u00A0';
    case 0x205F:  // medium mathematical space
    case 0x3000:  // ideographic space
        return u' ';
    case 0x2024:  // one dot leader
        return u'.';
    case 0x2044:  // fraction slash
    case 0x2215:  // division slash
        return u'/';
    case 0x2236:  // ratio
        return u':';
    case 0x2217:  // asterisk operator
        return u'*';
    case 0x02C6:  // modifier letter circumflex accent
        return u'^';
    case 0x02DC:  // small tilde
        return u'~';
    default:
        return 0;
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
        } else if (const char16_t near = nearCp1251(ucs)) {
            out.append(QChar(near));  // one character for one: every position stays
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
