#include "platform/workbook/Formula.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>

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

// The cells a reference covers, its corners in order.
Area areaOf(const Token& p) {
    switch (p.shape) {
    case Token::Cell:
        return Area{p.a.row, p.a.col, p.a.row, p.a.col};
    case Token::Area:
        return Area{std::min(p.a.row, p.b.row), std::min(p.a.col, p.b.col), std::max(p.a.row, p.b.row),
                    std::max(p.a.col, p.b.col)};
    case Token::Rows:
        return Area{std::min(p.a.row, p.b.row), 1, std::max(p.a.row, p.b.row), kMaxColumns};
    case Token::Columns:
        return Area{1, std::min(p.a.col, p.b.col), kMaxRows, std::max(p.a.col, p.b.col)};
    case Token::Text:
        break;
    }
    return {};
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
    r.area = areaOf(p);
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

// ---- values ---------------------------------------------------------------------------------------

namespace {

using Int = __int128;

// A number: exact as coef / 10^scale while the digits fit, a double beyond that.
struct Num {
    bool exact = true;
    Int coef = 0;
    int scale = 0;
    double approx = 0;
};

constexpr int kMaxScale = 30;
constexpr int kMaxDigits = 36;  // of coef, so that aligning two scales stays inside 128 bits

Int pow10(int n) {
    Int p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

const Int kCoefLimit = pow10(kMaxDigits);

std::string coefDigits(Int v) {
    if (v == 0)
        return "0";
    std::string out;
    const bool negative = v < 0;
    while (v != 0) {
        const int d = int(v % 10);
        out.push_back(char('0' + (d < 0 ? -d : d)));
        v /= 10;
    }
    if (negative)
        out.push_back('-');
    std::reverse(out.begin(), out.end());
    return out;
}

double toDouble(const Num& n) {
    if (!n.exact)
        return n.approx;
    const std::string text = coefDigits(n.coef) + "e-" + std::to_string(n.scale);
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

Num inexact(double v) {
    Num n;
    n.exact = false;
    n.approx = v;
    return n;
}

// Drops trailing zeros of the fraction; a coefficient too long for the limit goes inexact.
Num normalized(Num n) {
    if (!n.exact)
        return n;
    while (n.scale > 0 && n.coef % 10 == 0) {
        n.coef /= 10;
        --n.scale;
    }
    if (n.coef >= kCoefLimit || n.coef <= -kCoefLimit || n.scale > kMaxScale)
        return inexact(toDouble(n));
    return n;
}

// A number as a cell stores it or a formula writes it: [sign] digits [. digits] [E [sign] digits].
std::optional<Num> parseNumber(std::string_view s) {
    size_t i = 0;
    const size_t n = s.size();
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    Int coef = 0;
    int digits = 0, fraction = 0, significant = 0;
    bool overflow = false;
    auto digit = [&](char c, bool inFraction) {
        ++digits;
        if (inFraction)
            ++fraction;
        if (significant == 0 && c == '0')
            return;
        if (++significant > kMaxDigits)
            overflow = true;
        else
            coef = coef * 10 + (c - '0');
    };
    for (; i < n && isDigit(s[i]); ++i)
        digit(s[i], false);
    if (i < n && s[i] == '.')
        for (++i; i < n && isDigit(s[i]); ++i)
            digit(s[i], true);
    if (digits == 0)
        return std::nullopt;
    long exponent = 0;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool minus = false;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            minus = s[i++] == '-';
        const size_t start = i;
        for (; i < n && isDigit(s[i]); ++i)
            exponent = std::min(exponent * 10 + (s[i] - '0'), 100000L);
        if (i == start)
            return std::nullopt;
        if (minus)
            exponent = -exponent;
    }
    if (i != n)
        return std::nullopt;
    const long scale = long(fraction) - exponent;
    if (overflow || scale > kMaxScale || (scale < 0 && significant - scale > kMaxDigits)) {
        double v = 0;
        const auto r = std::from_chars(s.data() + (s[0] == '+' ? 1 : 0), s.data() + n, v);
        if (r.ec != std::errc() || !std::isfinite(v))
            return std::nullopt;
        return inexact(v);
    }
    Num out;
    out.coef = negative ? -coef : coef;
    out.scale = int(scale);
    if (out.scale < 0) {
        out.coef *= pow10(-out.scale);
        out.scale = 0;
    }
    return normalized(out);
}

std::optional<Num> add(const Num& a, const Num& b) {
    if (a.exact && b.exact) {
        const int scale = std::max(a.scale, b.scale);
        Int x = 0, y = 0;
        Num n;
        n.scale = scale;
        if (!__builtin_mul_overflow(a.coef, pow10(scale - a.scale), &x) &&
            !__builtin_mul_overflow(b.coef, pow10(scale - b.scale), &y) && !__builtin_add_overflow(x, y, &n.coef))
            return normalized(n);
    }
    const double v = toDouble(a) + toDouble(b);
    return std::isfinite(v) ? std::optional<Num>(inexact(v)) : std::nullopt;
}

Num negate(Num n) {
    n.coef = -n.coef;
    n.approx = -n.approx;
    return n;
}

std::optional<Num> multiply(const Num& a, const Num& b) {
    if (a.exact && b.exact) {
        Int product = 0;
        if (!__builtin_mul_overflow(a.coef, b.coef, &product) && a.scale + b.scale <= 2 * kMaxScale) {
            Num n;
            n.coef = product;
            n.scale = a.scale + b.scale;
            while (n.scale > 0 && n.coef % 10 == 0) {
                n.coef /= 10;
                --n.scale;
            }
            if (n.scale <= kMaxScale)
                return normalized(n);
        }
    }
    const double v = toDouble(a) * toDouble(b);
    return std::isfinite(v) ? std::optional<Num>(inexact(v)) : std::nullopt;
}

std::optional<Num> divide(const Num& a, const Num& b) {
    const double d = toDouble(b);
    if (d == 0)
        return std::nullopt;  // #DIV/0!
    const double v = toDouble(a) / d;
    if (!std::isfinite(v))
        return std::nullopt;
    // A quotient that is a short decimal (120000 / 4, 10 / 8) stays exact.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    if (std::optional<Num> q = parseNumber(std::string_view(buf, size_t(r.ptr - buf))); q && q->exact)
        if (std::optional<Num> back = multiply(*q, b); back && back->exact && a.exact && back->coef == a.coef &&
                                                        back->scale == a.scale)
            return q;
    return inexact(v);
}

std::string numberText(const Num& n) {
    if (n.exact) {
        std::string digits = coefDigits(n.coef < 0 ? -n.coef : n.coef);
        // More digits than a double holds: the reader gets the nearest double anyway.
        if (digits.size() <= 17) {
            if (n.scale > 0) {
                if (digits.size() <= size_t(n.scale))
                    digits.insert(0, size_t(n.scale) + 1 - digits.size(), '0');
                digits.insert(digits.size() - size_t(n.scale), 1, '.');
            }
            return (n.coef < 0 ? "-" : "") + digits;
        }
    }
    const double v = toDouble(n);
    if (v == 0)
        return "0";
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The pieces of a formula, its references already found by the tokenizer.
struct Lex {
    enum Kind { Number, Ref, Function, Open, Close, Comma, Plus, Minus, Times, Divide, End };
    Kind kind = End;
    std::string text;  // Number: the literal; Function: the name in upper case; Ref: the sheet
    Area area;
    bool single = false;  // Ref: one cell
};

bool isBlank(unsigned char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

bool lex(const std::vector<Token>& tokens, std::vector<Lex>& out) {
    for (const Token& t : tokens) {
        if (t.shape != Token::Text) {
            Lex l;
            l.kind = Lex::Ref;
            l.text = t.sheet;
            l.area = areaOf(t);
            l.single = t.shape == Token::Cell;
            out.push_back(std::move(l));
            continue;
        }
        const std::string_view s = t.text;
        size_t i = 0;
        while (i < s.size()) {
            const unsigned char c = s[i];
            if (isBlank(c)) {
                ++i;
                continue;
            }
            Lex l;
            if (isDigit(c) || c == '.') {
                size_t j = i;
                while (j < s.size() && (isDigit(s[j]) || s[j] == '.'))
                    ++j;
                if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
                    size_t k = j + 1;
                    if (k < s.size() && (s[k] == '+' || s[k] == '-'))
                        ++k;
                    if (k < s.size() && isDigit(s[k])) {
                        while (k < s.size() && isDigit(s[k]))
                            ++k;
                        j = k;
                    }
                }
                if (j < s.size() && isWordChar(s[j]))
                    return false;
                l.kind = Lex::Number;
                l.text = std::string(s.substr(i, j - i));
                i = j;
            } else if (isLetter(c) || c == '_') {
                size_t j = i;
                while (j < s.size() && isWordChar(s[j]))
                    ++j;
                if (j >= s.size() || s[j] != '(')
                    return false;  // a name or a constant such as TRUE: not computed here
                l.kind = Lex::Function;
                for (size_t k = i; k < j; ++k)
                    l.text += char(std::toupper(static_cast<unsigned char>(s[k])));
                i = j;
            } else {
                switch (c) {
                case '(': l.kind = Lex::Open; break;
                case ')': l.kind = Lex::Close; break;
                case ',': l.kind = Lex::Comma; break;
                case '+': l.kind = Lex::Plus; break;
                case '-': l.kind = Lex::Minus; break;
                case '*': l.kind = Lex::Times; break;
                case '/': l.kind = Lex::Divide; break;
                default: return false;  // strings, errors, other operators
                }
                ++i;
            }
            out.push_back(std::move(l));
        }
    }
    out.push_back(Lex{});
    return true;
}

class Evaluator {
public:
    Evaluator(const std::vector<Lex>& lexes, const FormulaCells& cells) : m_lex(lexes), m_cells(cells) {}

    std::optional<Num> run() {
        std::optional<Num> v = expression();
        if (!v || peek() != Lex::End)
            return std::nullopt;
        return v;
    }

private:
    Lex::Kind peek() const { return m_lex[m_pos].kind; }
    Lex::Kind peekAt(size_t ahead) const {
        return m_pos + ahead < m_lex.size() ? m_lex[m_pos + ahead].kind : Lex::End;
    }

    std::optional<Num> expression() {
        std::optional<Num> v = term();
        while (v && (peek() == Lex::Plus || peek() == Lex::Minus)) {
            const bool minus = m_lex[m_pos++].kind == Lex::Minus;
            const std::optional<Num> r = term();
            if (!r)
                return std::nullopt;
            v = add(*v, minus ? negate(*r) : *r);
        }
        return v;
    }

    std::optional<Num> term() {
        std::optional<Num> v = unary();
        while (v && (peek() == Lex::Times || peek() == Lex::Divide)) {
            const bool times = m_lex[m_pos++].kind == Lex::Times;
            const std::optional<Num> r = unary();
            if (!r)
                return std::nullopt;
            v = times ? multiply(*v, *r) : divide(*v, *r);
        }
        return v;
    }

    std::optional<Num> unary() {
        if (peek() == Lex::Plus || peek() == Lex::Minus) {
            const bool minus = m_lex[m_pos++].kind == Lex::Minus;
            if (++m_depth > kMaxDepth)
                return std::nullopt;
            std::optional<Num> v = unary();
            --m_depth;
            return v && minus ? std::optional<Num>(negate(*v)) : v;
        }
        return primary();
    }

    std::optional<Num> primary() {
        const Lex& l = m_lex[m_pos];
        switch (l.kind) {
        case Lex::Number:
            ++m_pos;
            return parseNumber(l.text);
        case Lex::Ref:
            ++m_pos;
            return l.single ? cellNumber(l) : std::nullopt;  // an area in arithmetic: not computed here
        case Lex::Open: {
            ++m_pos;
            if (++m_depth > kMaxDepth)
                return std::nullopt;
            std::optional<Num> v = expression();
            --m_depth;
            if (!v || peek() != Lex::Close)
                return std::nullopt;
            ++m_pos;
            return v;
        }
        case Lex::Function:
            if (l.text == "SUM" && peekAt(1) == Lex::Open) {
                m_pos += 2;
                if (++m_depth > kMaxDepth)
                    return std::nullopt;
                std::optional<Num> v = sum();
                --m_depth;
                return v;
            }
            return std::nullopt;
        default:
            return std::nullopt;
        }
    }

    // The arguments of SUM up to its closing parenthesis.
    std::optional<Num> sum() {
        Num total;
        for (;;) {
            std::optional<Num> v;
            // A reference on its own is summed as an area: its texts and booleans are skipped.
            if (peek() == Lex::Ref && (peekAt(1) == Lex::Comma || peekAt(1) == Lex::Close))
                v = areaSum(m_lex[m_pos++]);
            else
                v = expression();
            if (!v)
                return std::nullopt;
            const std::optional<Num> t = add(total, *v);
            if (!t)
                return std::nullopt;
            total = *t;
            if (peek() == Lex::Comma) {
                ++m_pos;
                continue;
            }
            if (peek() != Lex::Close)
                return std::nullopt;
            ++m_pos;
            return total;
        }
    }

    std::optional<Num> areaSum(const Lex& ref) {
        Num total;
        bool ok = true;
        const bool known = m_cells.visit(ref.text, ref.area, [&](const CellInput& in) {
            if (in.kind == CellInput::Unknown) {
                ok = false;
            } else if (in.kind == CellInput::Number) {
                const std::optional<Num> n = parseNumber(in.number);
                const std::optional<Num> t = n ? add(total, *n) : std::nullopt;
                if (t)
                    total = *t;
                else
                    ok = false;
            }
            return ok;
        });
        return known && ok ? std::optional<Num>(total) : std::nullopt;
    }

    std::optional<Num> cellNumber(const Lex& ref) {
        std::optional<Num> v = Num{};
        const bool known = m_cells.visit(ref.text, ref.area, [&](const CellInput& in) {
            if (in.kind == CellInput::Number || in.kind == CellInput::Bool)
                v = parseNumber(in.number);
            else if (in.kind != CellInput::Empty)
                v = std::nullopt;  // a text or an error in arithmetic
            return false;
        });
        return known ? v : std::nullopt;
    }

    static constexpr int kMaxDepth = 100;
    const std::vector<Lex>& m_lex;
    const FormulaCells& m_cells;
    size_t m_pos = 0;
    int m_depth = 0;
};

}  // namespace

std::optional<std::string> evaluateFormula(std::string_view formula, const FormulaCells& cells) {
    std::vector<Lex> lexes;
    if (!lex(tokenize(formula), lexes))
        return std::nullopt;
    const std::optional<Num> v = Evaluator(lexes, cells).run();
    if (!v)
        return std::nullopt;
    return numberText(*v);
}

}  // namespace wb
