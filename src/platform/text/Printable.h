#pragma once
// Which characters a table can hold as text. The tables and the settings file are cp1251: a text
// field takes only the characters that page holds and that show as something, a blank included.
//
// A character that shows nothing where it stands (a soft hyphen, a zero-width space or joiner, a
// word joiner, a byte order mark, a direction mark or another bidirectional format control) comes
// with text copied from a web page or a word processor, often inside a word: it is dropped, so
// that "Рома<soft hyphen>шка" stays one word. Anything else the page cannot show (control
// characters, DEL, C1 controls, line and paragraph separators, the one hole of the page at 0x98,
// and whatever the page lacks: emoji, other scripts, most of Unicode) shows something, or stands
// between words, and would be stored as a byte nobody sees or as a bare '?': it becomes one blank,
// unless the page has a character of the same meaning (nearCp1251). Then it becomes that character,
// so that a name written with the Ukrainian apostrophe U+02BC keeps its apostrophe ("Григор’єв").

#include <QString>

namespace text {

// Whether the character `ucs` (a code point, not half of a surrogate pair) is a printable
// character of cp1251. The no-break space is; the soft hyphen (a format character) is not.
bool isPrintableCp1251(char32_t ucs);

// Whether `ucs` shows nothing where it stands in a text: the soft hyphen U+00AD, the zero-width
// space, non-joiner and joiner U+200B..U+200D, the word joiner U+2060, the byte order mark U+FEFF,
// and the bidirectional format characters (the marks U+200E, U+200F, U+061C, the embeddings and
// overrides U+202A..U+202E, the isolates U+2066..U+2069). Such a character is dropped, not blanked.
bool showsNothing(char32_t ucs);

// The one character of cp1251 that means what `ucs` means, where the page lacks `ucs`; 0 for any
// other character. The apostrophes (the modifier letter apostrophe U+02BC that the Ukrainian
// keyboard types and official texts use, the primes U+02B9, U+2032) are the right single quotation
// mark ’, which cp1251 holds; the turned and reversed commas ʻ ‛ its left one ‘; the double prime
// and ‟ the double quotes; the hyphens U+2010, U+2011, the figure dash, the hyphen bullet, the
// minus U+2212 and the small hyphen-minus are '-', the horizontal bar and the long and small em
// dashes '—'; the spaces of other widths a blank (the no-break ones, U+2007 and U+202F, the
// no-break space); the one-dot leader '.', the fraction and division slashes '/', the ratio ':',
// the asterisk operator '*', the modifier circumflex and tilde '^' and '~'; and every fullwidth
// form of the ASCII characters (U+FF01..U+FF5E) and the ideographic space that character.
char16_t nearCp1251(char32_t ucs);

// Whether `text` holds a character that is not printable in cp1251 (a line feed passes where
// `keepLineFeeds`). A surrogate pair is one character; a lone surrogate is one too.
bool hasUnprintableCp1251(const QString& text, bool keepLineFeeds = false);

// `text` as a table may hold it: every character that shows nothing (showsNothing) dropped, every
// other one that is not printable in cp1251 made its near character (nearCp1251) or, where it has
// none, one blank (a line feed kept where
// `keepLineFeeds`). A character written as a surrogate pair (an emoji) is one character and becomes
// one blank, so the text may get shorter: `pos`, a position in `text`, is moved to the same place in
// the result (a position inside a pair goes before the blank that took its place, one after a
// dropped character moves back with the text after it).
QString blankUnprintableCp1251(const QString& text, bool keepLineFeeds = false, int* pos = nullptr);

}  // namespace text
