#pragma once
// Which characters a table can hold as text. The tables and the settings file are cp1251: a text
// field takes only the characters that page holds and that show as something, a blank included.
// Anything else (control characters, DEL, C1 controls, line and paragraph separators, zero-width
// and other format characters, the one hole of the page at 0x98, and whatever the page lacks:
// emoji, most of Unicode) would be stored as a byte nobody sees or as a bare '?', so it becomes a
// blank as it comes in.

#include <QString>

namespace text {

// Whether the character `ucs` (a code point, not half of a surrogate pair) is a printable
// character of cp1251. The no-break space is; the soft hyphen (a format character) is not.
bool isPrintableCp1251(char32_t ucs);

// Whether `text` holds a character that is not printable in cp1251 (a line feed passes where
// `keepLineFeeds`). A surrogate pair is one character; a lone surrogate is one too.
bool hasUnprintableCp1251(const QString& text, bool keepLineFeeds = false);

// `text` with every character that is not printable in cp1251 made one blank (a line feed kept
// where `keepLineFeeds`). A character written as a surrogate pair (an emoji) is one character and
// becomes one blank, so the text may get shorter: `pos`, a position in `text`, is moved to the same
// place in the result (a position inside a pair goes before the blank that took its place).
QString blankUnprintableCp1251(const QString& text, bool keepLineFeeds = false, int* pos = nullptr);

}  // namespace text
