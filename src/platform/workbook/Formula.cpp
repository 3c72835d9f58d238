#include "platform/workbook/Formula.h"

#include <QRegularExpression>

#include <algorithm>

namespace wb {

using Token = FormulaPattern::Token;
using Corner = FormulaPattern::Corner;

namespace {

constexpr size_t npos = std::string_view::npos;

bool isLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isWordChar(unsigned char c) {
    return isLetter(c) || isDigit(c) || c == '_' || c == '.' || c == '\\' || c == '?' || c == '$' || c >= 0x80;
}

std::string letters(int column) {
    std::string out;
    while (column > 0) {
        const int rem = (column - 1) % 26;
        out.insert(out.begin(), char('A' + rem));
        column = (column - 1) / 26;
    }
    return out;
}

// One corner from position i: [$]letters[$]digits, or only one of the two halves.
size_t parseCorner(std::string_view s, size_t i, bool wantCol, bool wantRow, Corner& c) {
    const size_t n = s.size();
    size_t j = i;
    c = Corner{};
    if (wantCol) {
        if (j < n && s[j] == '$') {
            c.absCol = true;
            ++j;
        }
        int col = 0, count = 0;
        while (j < n && isLetter(s[j]) && count < 4) {
            col = col * 26 + (std::toupper(static_cast<unsigned char>(s[j])) - 'A' + 1);
            ++j;
            ++count;
        }
        if (count == 0 || count > 3 || col > kMaxColumns)
            return npos;
        c.col = col;
    }
    if (wantRow) {
        if (j < n && s[j] == '$') {
            c.absRow = true;
            ++j;
        }
        long row = 0;
        int count = 0;
        while (j < n && isDigit(s[j]) && count < 8) {
            row = row * 10 + (s[j] - '0');
            ++j;
            ++count;
        }
        if (count == 0 || count > 7 || row < 1 || row > kMaxRows)
            return npos;
        c.row = int(row);
    }
    return j;
}

bool boundaryAt(std::string_view s, size_t k) {
    if (k >= s.size())
        return true;
    const unsigned char c = s[k];
    return !(isWordChar(c) || c == '(' || c == '[' || c == '!' || c == '\'' || c == '"');
}

// A reference starting at i: an area, a cell, whole rows or whole columns.
size_t matchReference(std::string_view s, size_t i, Token& p) {
    const size_t n = s.size();
    Corner a, b;
    size_t j = parseCorner(s, i, true, true, a);
    if (j != npos) {
        if (j < n && s[j] == ':') {
            const size_t k = parseCorner(s, j + 1, true, true, b);
            if (k != npos && boundaryAt(s, k)) {
                p.shape = Token::Area;
                p.a = a;
                p.b = b;
                return k;
            }
        }
        if (boundaryAt(s, j)) {
            p.shape = Token::Cell;
            p.a = a;
            return j;
        }
    }
    j = parseCorner(s, i, false, true, a);
    if (j != npos && j < n && s[j] == ':') {
        const size_t k = parseCorner(s, j + 1, false, true, b);
        if (k != npos && boundaryAt(s, k)) {
            p.shape = Token::Rows;
            p.a = a;
            p.b = b;
            return k;
        }
    }
    j = parseCorner(s, i, true, false, a);
    if (j != npos && j < n && s[j] == ':') {
        const size_t k = parseCorner(s, j + 1, true, false, b);
        if (k != npos && boundaryAt(s, k)) {
            p.shape = Token::Columns;
            p.a = a;
            p.b = b;
            return k;
        }
    }
    return npos;
}

void addText(std::vector<Token>& parts, std::string_view text) {
    if (text.empty())
        return;
    if (!parts.empty() && parts.back().shape == Token::Text)
        parts.back().text.append(text);
    else
        parts.push_back(Token{Token::Text, std::string(text), {}, {}, {}});
}

std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> parts;
    const size_t n = s.size();
    size_t i = 0;
    bool wordBefore = false;  // the previous character continues a word: no reference can start here
    while (i < n) {
        const unsigned char c = s[i];
        if (c == '"') {
            size_t j = i + 1;
            while (j < n) {
                if (s[j] == '"') {
                    if (j + 1 < n && s[j + 1] == '"') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            j = std::min(n, j + 1);
            addText(parts, s.substr(i, j - i));
            i = j;
            wordBefore = false;
            continue;
        }
        if (c == '\'') {
            size_t j = i + 1;
            std::string name;
            while (j < n) {
                if (s[j] == '\'') {
                    if (j + 1 < n && s[j + 1] == '\'') {
                        name += '\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                name += s[j];
                ++j;
            }
            if (j < n && j + 1 < n && s[j + 1] == '!') {
                Token p;
                const size_t end = matchReference(s, j + 2, p);
                if (end != npos) {
                    p.text = std::string(s.substr(i, j + 2 - i));
                    p.sheet = name;
                    parts.push_back(std::move(p));
                    i = end;
                    wordBefore = false;
                    continue;
                }
            }
            j = std::min(n, j + 1);
            addText(parts, s.substr(i, j - i));
            i = j;
            wordBefore = false;
            continue;
        }
        if (c == '[') {
            int depth = 0;
            size_t j = i;
            while (j < n) {
                if (s[j] == '[')
                    ++depth;
                else if (s[j] == ']' && --depth == 0)
                    break;
                ++j;
            }
            j = std::min(n, j + 1);
            addText(parts, s.substr(i, j - i));
            i = j;
            wordBefore = true;
            continue;
        }
        if (c == '#') {
            size_t j = i + 1;
            while (j < n && (isLetter(s[j]) || isDigit(s[j]) || s[j] == '/' || s[j] == '_'))
                ++j;
            if (j < n && (s[j] == '!' || s[j] == '?'))
                ++j;
            addText(parts, s.substr(i, j - i));
            i = j;
            wordBefore = false;
            continue;
        }
        if (isWordChar(c) && !wordBefore) {
            size_t j = i;
            while (j < n && isWordChar(s[j]))
                ++j;
            if (j < n && s[j] == '!') {
                Token p;
                const size_t end = matchReference(s, j + 1, p);
                if (end != npos) {
                    p.text = std::string(s.substr(i, j + 1 - i));
                    p.sheet = std::string(s.substr(i, j - i));
                    parts.push_back(std::move(p));
                    i = end;
                    wordBefore = false;
                    continue;
                }
                addText(parts, s.substr(i, j + 1 - i));
                i = j + 1;
                wordBefore = false;
                continue;
            }
            Token p;
            const size_t end = matchReference(s, i, p);
            if (end != npos) {
                parts.push_back(std::move(p));
                i = end;
                wordBefore = false;
                continue;
            }
            addText(parts, s.substr(i, j - i));
            i = j;
            wordBefore = true;
            continue;
        }
        addText(parts, s.substr(i, 1));
        wordBefore = isWordChar(c);
        ++i;
    }
    return parts;
}

void appendCorner(std::string& out, const Corner& c, bool col, bool row) {
    if (col) {
        if (c.absCol)
            out += '$';
        out += letters(c.col);
    }
    if (row) {
        if (c.absRow)
            out += '$';
        out += std::to_string(c.row);
    }
}

void render(std::string& out, const Token& p) {
    if (p.shape == Token::Text) {
        out += p.text;
        return;
    }
    out += p.text;
    switch (p.shape) {
    case Token::Cell:
        appendCorner(out, p.a, true, true);
        break;
    case Token::Area:
        appendCorner(out, p.a, true, true);
        out += ':';
        appendCorner(out, p.b, true, true);
        break;
    case Token::Rows:
        appendCorner(out, p.a, false, true);
        out += ':';
        appendCorner(out, p.b, false, true);
        break;
    case Token::Columns:
        appendCorner(out, p.a, true, false);
        out += ':';
        appendCorner(out, p.b, true, false);
        break;
    case Token::Text:
        break;
    }
}

void renderError(std::string& out, const Token& p) {
    out += p.text;
    out += "#REF!";
}

bool hasRows(const Token& p) { return p.shape == Token::Cell || p.shape == Token::Area || p.shape == Token::Rows; }
bool hasColumns(const Token& p) {
    return p.shape == Token::Cell || p.shape == Token::Area || p.shape == Token::Columns;
}

// Moves the rows of one reference; false when nothing of it is left.
bool shiftToken(Token& p, const RowShift& shift) {
    if (!hasRows(p))
        return true;
    if (shift.kind == RowShift::Insert) {
        auto move = [&](int r) { return r >= shift.first ? r + shift.count : r; };
        if (p.shape == Token::Cell) {
            p.a.row = move(p.a.row);
            return p.a.row <= kMaxRows;
        }
        p.a.row = move(p.a.row);
        p.b.row = move(p.b.row);
        if (std::min(p.a.row, p.b.row) > kMaxRows)
            return false;
        p.a.row = std::min(p.a.row, kMaxRows);
        p.b.row = std::min(p.b.row, kMaxRows);
        return true;
    }
    const int first = shift.first, last = shift.last();
    if (p.shape == Token::Cell) {
        if (p.a.row >= first && p.a.row <= last)
            return false;
        if (p.a.row > last)
            p.a.row -= shift.count;
        return true;
    }
    Corner& top = p.a.row <= p.b.row ? p.a : p.b;
    Corner& bottom = p.a.row <= p.b.row ? p.b : p.a;
    int r1 = top.row, r2 = bottom.row;
    r1 = (r1 >= first && r1 <= last) ? first : (r1 > last ? r1 - shift.count : r1);
    r2 = (r2 >= first && r2 <= last) ? first - 1 : (r2 > last ? r2 - shift.count : r2);
    if (r2 < r1)
        return false;
    top.row = r1;
    bottom.row = r2;
    return true;
}

bool offsetToken(Token& p, int dr, int dc) {
    auto moveCorner = [&](Corner& c) {
        if (hasRows(p) && !c.absRow)
            c.row += dr;
        if (hasColumns(p) && !c.absCol)
            c.col += dc;
        return (!hasRows(p) || (c.row >= 1 && c.row <= kMaxRows)) &&
               (!hasColumns(p) || (c.col >= 1 && c.col <= kMaxColumns));
    };
    bool ok = moveCorner(p.a);
    if (p.shape != Token::Cell)
        ok = moveCorner(p.b) && ok;
    return ok;
}

}  // namespace

// ------------------------------------------------------------------------------------------------

QString columnName(int column) {
    if (column < 1 || column > kMaxColumns)
        return {};
    return QString::fromLatin1(letters(column).c_str());
}

int columnNumber(QStringView text) {
    if (text.isEmpty() || text.size() > 3)
        return 0;
    int col = 0;
    for (QChar ch : text) {
        const char16_t c = ch.toUpper().unicode();
        if (c < u'A' || c > u'Z')
            return 0;
        col = col * 26 + (c - u'A' + 1);
    }
    return col <= kMaxColumns ? col : 0;
}

QString cellName(int row, int column, bool absoluteRow, bool absoluteColumn) {
    QString out;
    if (absoluteColumn)
        out += u'$';
    out += columnName(column);
    if (absoluteRow)
        out += u'$';
    out += QString::number(row);
    return out;
}

QString areaName(const Area& area, bool absolute) {
    const QString first = cellName(area.row1, area.col1, absolute, absolute);
    if (area.row1 == area.row2 && area.col1 == area.col2)
        return first;
    return first + u':' + cellName(area.row2, area.col2, absolute, absolute);
}

std::optional<Area> parseArea(QStringView text) {
    const std::optional<RangeRef> r = parseRangeRef(text.toString());
    if (!r || !r->sheet.isEmpty())
        return std::nullopt;
    return r->area;
}

QString quoteSheetName(const QString& name) {
    static const QRegularExpression kCellLike(QStringLiteral("^[A-Za-z]{1,3}[0-9]+$|^[RrCc]([0-9]+)?([RrCc][0-9]*)?$"));
    bool plain = !name.isEmpty() && !name.front().isDigit() && !kCellLike.match(name).hasMatch();
    for (QChar c : name)
        plain = plain && (c.isLetterOrNumber() || c == u'_' || c == u'.');
    if (plain)
        return name;
    QString quoted = name;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

std::optional<RangeRef> parseRangeRef(const QString& text) {
    QString t = text.trimmed();
    if (t.startsWith(u'='))
        t = t.mid(1).trimmed();
    const QByteArray utf8 = t.toUtf8();
    const std::vector<Token> parts = tokenize(std::string_view(utf8.constData(), size_t(utf8.size())));
    if (parts.size() != 1 || parts.front().shape == Token::Text)
        return std::nullopt;
    const Token& p = parts.front();
    RangeRef r;
    r.sheet = QString::fromUtf8(p.sheet.data(), qsizetype(p.sheet.size()));
    switch (p.shape) {
    case Token::Cell:
        r.area = Area{p.a.row, p.a.col, p.a.row, p.a.col};
        break;
    case Token::Area:
        r.area = Area{std::min(p.a.row, p.b.row), std::min(p.a.col, p.b.col), std::max(p.a.row, p.b.row),
                      std::max(p.a.col, p.b.col)};
        break;
    case Token::Rows:
        r.area = Area{std::min(p.a.row, p.b.row), 1, std::max(p.a.row, p.b.row), kMaxColumns};
        break;
    case Token::Columns:
        r.area = Area{1, std::min(p.a.col, p.b.col), kMaxRows, std::max(p.a.col, p.b.col)};
        break;
    case Token::Text:
        return std::nullopt;
    }
    return r;
}

std::string shiftFormula(std::string_view formula, const RowShift& shift, const QString& sheetName,
                         bool unqualifiedOnSheet, bool* changed) {
    std::vector<Token> parts = tokenize(formula);
    bool any = false;
    std::string out;
    out.reserve(formula.size() + 8);
    for (Token& p : parts) {
        if (p.shape == Token::Text) {
            out += p.text;
            continue;
        }
        const bool onSheet = p.text.empty()
                                 ? unqualifiedOnSheet
                                 : QString::fromUtf8(p.sheet.data(), qsizetype(p.sheet.size()))
                                           .compare(sheetName, Qt::CaseInsensitive) == 0;
        if (!onSheet) {
            render(out, p);
            continue;
        }
        const Token before = p;
        if (shiftToken(p, shift)) {
            render(out, p);
            any = any || p.a.row != before.a.row || p.b.row != before.b.row;
        } else {
            renderError(out, p);
            any = true;
        }
    }
    if (changed)
        *changed = any;
    return any ? out : std::string(formula);
}

QString shiftFormula(const QString& formula, const RowShift& shift, const QString& sheetName,
                     bool unqualifiedOnSheet, bool* changed) {
    const QByteArray utf8 = formula.toUtf8();
    bool any = false;
    const std::string out =
        shiftFormula(std::string_view(utf8.constData(), size_t(utf8.size())), shift, sheetName, unqualifiedOnSheet, &any);
    if (changed)
        *changed = any;
    return any ? QString::fromUtf8(out.data(), qsizetype(out.size())) : formula;
}

FormulaPattern::FormulaPattern(std::string_view formula) : m_tokens(tokenize(formula)) {}

bool FormulaPattern::hasReferences() const {
    return std::any_of(m_tokens.begin(), m_tokens.end(), [](const Token& p) { return p.shape != Token::Text; });
}

std::string FormulaPattern::at(int rowOffset, int columnOffset) const {
    std::string out;
    for (const Token& part : m_tokens) {
        if (part.shape == Token::Text) {
            out += part.text;
            continue;
        }
        Token p = part;
        if (offsetToken(p, rowOffset, columnOffset))
            render(out, p);
        else
            renderError(out, p);
    }
    return out;
}

std::string offsetFormula(std::string_view formula, int rowOffset, int columnOffset) {
    return FormulaPattern(formula).at(rowOffset, columnOffset);
}

}  // namespace wb
