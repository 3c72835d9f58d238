/*
 * Small helpers for building and showing report texts, mostly free functions that keep nothing
 * between calls; the program folder and one compiled pattern are held in statics. The largest part
 * fills a format from a stored list of values: FormatProxy first cuts the specifiers that have no
 * value, then formatValues walks what is left and hands each value to a helper for its notation.
 * Errors in a format or a version text are thrown, not returned. The two message boxes pass their
 * texts to ia::ui() and turn the index of the pressed button into a result number.
 */
#include "xlreport/Comm.h"

#include "platform/text/Currency.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QObject>
#include <QRegularExpression>
#include <QWidget>

#include <pwd.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <string>

// The base class gets the text as UTF-8 for what(), while message() keeps the QString, so Cyrillic
// text needs no decoding when shown.
EConvertError::EConvertError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
EVersionError::EVersionError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}

// An invalid moment gives an empty text.
QString DateTimeToText(const QDateTime& moment) { return moment.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")); }

// Asks the system's user database for the effective user, and turns to the USER variable only when
// there is no entry or its name is empty. With neither, the result is empty.
QString CurrentUserName() {
    QString name;
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        name = QString::fromLocal8Bit(pw->pw_name);
    if (name.isEmpty())
        name = QString::fromLocal8Bit(qgetenv("USER"));
    return name.left(253);
}

// A line feed without a carriage return before it is not matched and stays in the text.
QString CrLfToSpace(const QString& text) {
    // The blank a line often ends in before its break is not doubled: "файл \r\nпомилкова" reads
    // "файл помилкова".
    static const QRegularExpression breaks(QStringLiteral(" *(?:\r\n?)+ *"));
    QString out = text;
    return out.replace(breaks, QStringLiteral(" "));
}

bool FindWord(const QString& word, const QString& text, const QString& left, const QString& right) {
    if (word.isEmpty())
        return false;
    // A hit with a wrong neighbour does not end the search: "sum" in "sums sum", with a blank in
    // both lists, fails at 0 because of the "s" after it and succeeds at 5.
    for (qsizetype pos = text.indexOf(word); pos >= 0; pos = text.indexOf(word, pos + word.size())) {
        // The test for position 0 must come first, since text[pos - 1] does not exist there. The
        // check for the end of the text below guards text[end] the same way.
        const bool before = pos == 0 || text[pos - 1].unicode() < 0x20 || left.contains(text[pos - 1]);
        const qsizetype end = pos + word.size();
        const bool after = end == text.size() || text[end].unicode() < 0x20 || right.contains(text[end]);
        if (before && after)
            return true;
    }
    return false;
}

// Only direct children count, so a grandchild may bear the same name. Without an owner every name
// is free. With children "Chart" and "Chart_1", asking for "Chart" gives "Chart_2".
QString UniqueComponentName(const QObject* owner, const QString& name) {
    auto taken = [&](const QString& n) {
        return owner && owner->findChild<QObject*>(n, Qt::FindDirectChildrenOnly) != nullptr;
    };
    if (!taken(name))
        return name;
    for (int i = 1;; ++i) {
        const QString candidate = name + u'_' + QString::number(i);
        if (!taken(candidate))
            return candidate;
    }
}

// Numbers are compared by value, not as text: "1.10" against "1.9" gives 1, as 10 > 9. Only the
// second text is checked and may throw; an empty first text is simply the older one.
int CompareVersions(const QString& aText, const QString& bText) {
    const QString a = aText.trimmed(), b = bText.trimmed();
    if (b.isEmpty() || !b.front().isDigit())
        throw EVersionError(QStringLiteral("versionY"));
    if (a.isEmpty())
        return -1;
    // Each step reads the run of digits at the current place of each text, then steps over what
    // separates it from the next number.
    auto readNumber = [](const QString& s, qsizetype& i, bool& has) {
        qint64 n = 0;
        has = false;
        while (i < s.size() && s[i].isDigit()) {
            n = std::min<qint64>(n * 10 + s[i].digitValue(), qint64(1) << 60);
            has = true;
            ++i;
        }
        while (i < s.size() && !s[i].isDigit())
            ++i;
        return n;
    };
    qsizetype i = 0, j = 0;
    while (j < b.size()) {
        bool hasA = false, hasB = false;
        const qint64 na = readNumber(a, i, hasA);
        const qint64 nb = readNumber(b, j, hasB);
        if (!hasB)
            break;
        // The first text ran out of numbers while the second still has one, so "1.2" is older than
        // "1.2.0". A first text that begins with a letter ends here too.
        if (!hasA)
            return -1;
        if (na != nb)
            return na > nb ? 1 : -1;
    }
    // All numbers of the second text were matched. What remains of the first makes it newer, so
    // "1.2.1" against "1.2" gives 1; a trailing separator was already stepped over, so "1.2."
    // equals "1.2".
    return i >= a.size() ? 0 : 1;
}

// With a count of 1, "%s: %d" becomes "%s: ". The cut takes exactly two characters, so a longer
// specifier leaves its tail as plain text: a surplus "%5d" leaves "d".
QString DropSurplusSpecifiers(const QString& format, int count) {
    QString out;
    out.reserve(format.size());
    int seen = 0;
    for (qsizetype i = 0; i < format.size();) {
        if (format[i] != u'%') {
            out += format[i++];
            continue;
        }
        if (i + 1 >= format.size()) {
            out += u'%';
            ++i;
            continue;
        }
        // The pair is copied whole and not counted; otherwise its second "%" would be taken for
        // the start of a specifier.
        if (format[i + 1] == u'%') {
            out += QStringLiteral("%%");
            i += 2;
            continue;
        }
        // Only the "%" is copied here; the rest of the specifier follows as ordinary characters on
        // the next turns.
        if (++seen <= count) {
            out += u'%';
            ++i;
            continue;
        }
        i += 2;
    }
    return out;
}

namespace {

// Being noreturn, it can end a switch branch or an else without a break or a value after it.
[[noreturn]] void invalidFormat(const QString& format) {
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

// The stored type itself is tested, not whether the value could be converted: the text "12" or a
// bool is refused for "%d".
bool isInteger(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Whole numbers are not accepted, so an int given to "%f" raises an error. Money counts as a
// floating number.
bool isFloat(const QVariant& v) {
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float || v.typeId() == qMetaTypeId<Currency>();
}

// Groups the whole part of a plain decimal text by three with blanks.
QString grouped(const QString& number) {
    // The sign is set aside so that it is not counted as a digit: "-1234567.89" becomes "-1 234
    // 567.89", and "-123" gets no blank after its minus.
    const qsizetype sign = number.startsWith(u'-') ? 1 : 0;
    qsizetype point = number.indexOf(u'.');
    if (point < 0)
        point = number.size();
    QString whole = number.mid(sign, point - sign);
    for (qsizetype k = whole.size() - 3; k > 0; k -= 3)
        whole.insert(k, u' ');
    return number.left(sign) + whole + number.mid(point);
}

// A double in fixed notation, rounded half away from zero on its shortest decimal form (the digits
// a reader sees), as the program rounds everywhere else.
QString fixedDouble(double v, int decimals) {
    // Infinity and NaN have no digits to round and come back as Qt writes them.
    if (!std::isfinite(v))
        return QString::number(v);
    // The longest fixed forms, near the ends of the range of double, take fewer than 350
    // characters, so the buffer holds every finite value.
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    std::string s(buf, r.ptr);
    const bool minus = !s.empty() && s[0] == '-';
    if (minus)
        s.erase(0, 1);
    const size_t point = s.find('.');
    std::string whole = point == std::string::npos ? s : s.substr(0, point);
    std::string frac = point == std::string::npos ? std::string() : s.substr(point + 1);
    // The first dropped digit alone decides. For 2.675 with two decimals it is the 5, giving 2.68,
    // though the binary value lies slightly below 2.675.
    const bool up = frac.size() > size_t(decimals) && frac[size_t(decimals)] >= '5';
    frac.resize(size_t(decimals), '0');
    std::string digits = whole + frac;
    // The carry runs through whole part and fraction as one string of digits. For 9.995 with two
    // decimals, "999" turns to "000" and gets a leading 1, making "1000".
    if (up) {
        size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    // Counted from the right after the carry, as the whole part may have grown: "1000" with two
    // decimals splits into "10" and "00".
    const size_t wholeLen = digits.size() - size_t(decimals);
    std::string out = digits.substr(0, wholeLen);
    if (decimals > 0)
        out += '.' + digits.substr(wholeLen);
    // A value that rounds to nothing loses its minus: -0.004 with two decimals reads "0.00".
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    return QString::fromLatin1((minus && !zero ? "-" : "") + out);
}

// Fixed notation with `decimals` places: money exactly, doubles as fixedDouble rounds them.
QString fixedText(const QVariant& v, int decimals) {
    if (v.typeId() == qMetaTypeId<Currency>()) {
        // Money is not turned into a double here. Places beyond the fourth are added as zeros, so
        // six decimals are the text with four plus "00".
        const Currency c = v.value<Currency>();
        if (decimals <= 4)
            return c.toString(decimals);
        return c.toString(4) + QString(decimals - 4, u'0');
    }
    return fixedDouble(v.toDouble(), decimals);
}

// Qt writes at least two exponent digits, so the exponent is taken apart and padded: 1500 with 3
// digits goes from "1.50E+03" to "1.50E+003".
QString scientificText(double d, int digits) {
    // d.ddd...E+ddd with `digits` significant digits and at least three exponent digits.
    QString s = QString::number(d, 'e', std::max(digits - 1, 0)).toUpper();
    const qsizetype e = s.indexOf(u'E');
    if (e < 0)
        return s;
    QString exp = s.mid(e + 1);
    QChar sign = u'+';
    if (exp.startsWith(u'-') || exp.startsWith(u'+')) {
        sign = exp.front();
        exp = exp.mid(1);
    }
    return s.left(e + 1) + sign + exp.rightJustified(3, u'0');
}

// The exponent is shortened here, without plus or leading zeros: "1E+20" becomes "1E20" and
// "1E-07" becomes "1E-7".
QString generalText(double d, int digits) {
    QString s = QString::number(d, 'g', digits).toUpper();
    const qsizetype e = s.indexOf(u'E');
    if (e >= 0) {
        QString exp = s.mid(e + 1);
        QChar sign = u'+';
        if (exp.startsWith(u'-') || exp.startsWith(u'+')) {
            sign = exp.front();
            exp = exp.mid(1);
        }
        while (exp.size() > 1 && exp.startsWith(u'0'))
            exp = exp.mid(1);
        s = s.left(e + 1) + (sign == u'-' ? QStringLiteral("-") : QString()) + exp;
    }
    return s;
}

// Reads each specifier from left to right in the order index, minus, width, precision, type. The
// order matters because "*" takes values as it is met: "%*.*f" uses one for the width, the next
// for the precision and the third as the number.
QString formatValues(const QString& format, const QVariantList& args) {
    QString out;
    int next = 0;
    const qsizetype n = format.size();
    // Moves to the next value with each call and refuses to run past the list, whatever index the
    // format named.
    auto take = [&]() -> const QVariant& {
        if (next < 0 || next >= args.size())
            throw EConvertError(QStringLiteral("No argument for format '%1'").arg(format));
        return args[next++];
    };
    auto readNumber = [&](qsizetype& j, int& value) {
        if (j < n && format[j] == u'*') {
            const QVariant& v = take();
            if (!isInteger(v))
                invalidFormat(format);
            value = int(v.toLongLong());
            ++j;
            return true;
        }
        bool any = false;
        value = 0;
        while (j < n && format[j].isDigit()) {
            // The cap keeps a long run of digits from overflowing int and bounds the padding a
            // written width can ask for.
            value = std::min(value * 10 + format[j].digitValue(), 1 << 20);
            ++j;
            any = true;
        }
        return any;
    };
    for (qsizetype i = 0; i < n;) {
        if (format[i] != u'%') {
            out += format[i++];
            continue;
        }
        qsizetype j = i + 1;
        if (j < n && format[j] == u'%') {
            out += u'%';
            i = j + 1;
            continue;
        }
        int value = 0;
        qsizetype mark = j;
        // Digits are an index only when a colon follows; otherwise reading goes back to the mark
        // and they become the width, as in "%5d". An index moves the position for later specifiers
        // too: after "%1:s" a plain "%s" takes value 2.
        if (j < n && format[j].isDigit() && readNumber(j, value) && j < n && format[j] == u':') {
            next = value;
            ++j;
        } else {
            j = mark;
        }
        bool leftAlign = false;
        if (j < n && format[j] == u'-') {
            leftAlign = true;
            ++j;
        }
        int width = 0;
        readNumber(j, width);
        int precision = -1;
        if (j < n && format[j] == u'.') {
            ++j;
            int p = 0;
            // A point without digits means precision 0. A negative precision, possible only
            // through "*", acts as if none were given.
            if (!readNumber(j, p))
                p = 0;
            precision = p;
        }
        // The format ended before a type letter. A lone "%" at the end, which
        // DropSurplusSpecifiers keeps, also raises the error here.
        if (j >= n)
            invalidFormat(format);
        const QChar type = format[j].toLower();
        const QVariant& v = take();
        QString text;
        switch (type.unicode()) {
        case u'd':
        case u'u':
        case u'x': {
            if (!isInteger(v))
                invalidFormat(format);
            const qint64 x = v.toLongLong();
            bool minus = false;
            QString digits;
            if (type == u'x') {
                // A negative int is shown in its own 32 bits: -1 gives FFFFFFFF, not sixteen F's.
                digits = QString::number(v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Short ? quint64(quint32(x)) : quint64(x), 16).toUpper();
            } else if (type == u'u') {
                digits = QString::number(v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Short ? quint64(quint32(x)) : v.toULongLong());
            } else {
                minus = x < 0;
                // Adding 1 before the negation keeps the smallest 64-bit number from overflowing,
                // as its positive counterpart does not fit qint64.
                digits = QString::number(minus ? -(x + 1) + quint64(1) : quint64(x));
            }
            // Zeros are added before the minus, so the sign does not count: "%.3d" with -5 gives
            // "-005".
            if (precision > 0)
                digits = digits.rightJustified(precision, u'0');
            text = (minus ? QStringLiteral("-") : QString()) + digits;
            break;
        }
        case u'e':
            if (!isFloat(v))
                invalidFormat(format);
            text = scientificText(v.toDouble(), precision < 0 ? 15 : std::clamp(precision, 1, 18));
            break;
        case u'f':
            if (!isFloat(v))
                invalidFormat(format);
            text = fixedText(v, precision < 0 ? 2 : std::min(precision, 18));
            break;
        case u'g':
            if (!isFloat(v))
                invalidFormat(format);
            text = generalText(v.toDouble(), precision < 0 ? 15 : std::clamp(precision, 1, 18));
            break;
        case u'n':
        case u'm':
            if (!isFloat(v))
                invalidFormat(format);
            text = grouped(fixedText(v, precision < 0 ? 2 : std::min(precision, 18)));
            if (type == u'm')
                text += QStringLiteral(" грн.");
            break;
        case u's':
            if (v.typeId() == QMetaType::QString)
                text = v.toString();
            else if (v.typeId() == QMetaType::QChar)
                text = QString(v.toChar());
            else
                invalidFormat(format);
            // For texts the precision is the greatest length: "%.3s" with "report" gives "rep".
            if (precision >= 0)
                text = text.left(precision);
            break;
        default:
            invalidFormat(format);
        }
        if (text.size() < width)
            text = leftAlign ? text.leftJustified(width, u' ') : text.rightJustified(width, u' ');
        out += text;
        i = j + 1;
    }
    return out;
}

}  // namespace

QString FormatProxy(const TOpenArrayProxy& proxy, const QString& format) {
    // Specifiers are cut before filling, so a format with more of them than values shortens its
    // text instead of raising an error.
    const QString trimmed = DropSurplusSpecifiers(format, proxy.Count());
    if (proxy.Count() == 0)
        return trimmed;
    return formatValues(trimmed, proxy.Values());
}

QWidget* VisibleFormHandle(QWidget* window) {
    for (QWidget* w = window; w; w = w->parentWidget())
        if (w->isVisible())
            return w;
    return nullptr;
}

QString AppDir() {
    static QString dir;
    // The folder is stored only once the application object exists. A call before that gets the
    // current directory, which is not kept, so a later call can still find the real folder.
    if (dir.isEmpty() && QCoreApplication::instance()) {
        dir = QCoreApplication::applicationDirPath();
        if (!dir.endsWith(u'/'))
            dir += u'/';
    }
    return dir.isEmpty() ? QDir::currentPath() + u'/' : dir;
}

QString DateInWords(const QDate& date) {
    static const char* const kMonths[] = {"січня", "лютого", "березня", "квітня", "травня", "червня",
                                          "липня", "серпня", "вересня", "жовтня", "листопада", "грудня"};
    // This check also keeps the month within 1 to 12, the range the array of names needs.
    if (!date.isValid())
        return {};
    return QString::number(date.day()).rightJustified(2, u' ') + u' ' + QString::fromUtf8(kMonths[date.month() - 1]) + u' ' +
           QString::number(date.year()).rightJustified(4, u' ') + QStringLiteral(" р.");
}

int ButtonMessageBox(QWidget* owner, const QString& text, const QString& caption, ia::Icon icon, MsgButtons buttons,
                     const QList<int>& icons, const QStringList& hints, const QStringList& captions) {
    (void)owner;  // the platform's box finds its own parent window
    (void)icons;  // its hints are plain tooltips, without icons
    // The two lists run in parallel: the button at an index gives the result at the same index.
    struct Layout {
        QList<int> results;
        QStringList texts;
    };
    Layout layout;
    switch (buttons) {
    case MsgButtons::Ok:
        layout = {{1}, {QStringLiteral("OK")}};
        break;
    case MsgButtons::OkCancel:
        layout = {{1, 2}, {QStringLiteral("OK"), QStringLiteral("Скасувати")}};
        break;
    case MsgButtons::AbortRetryIgnore:
        layout = {{3, 4, 5}, {QStringLiteral("Перервати"), QStringLiteral("Повторити"), QStringLiteral("Пропустити")}};
        break;
    case MsgButtons::YesNoCancel:
        layout = {{6, 7, 2}, {QStringLiteral("Так"), QStringLiteral("Ні"), QStringLiteral("Скасувати")}};
        break;
    case MsgButtons::YesNo:
        layout = {{6, 7}, {QStringLiteral("Так"), QStringLiteral("Ні")}};
        break;
    case MsgButtons::RetryCancel:
        layout = {{4, 2}, {QStringLiteral("Повторити"), QStringLiteral("Скасувати")}};
        break;
    }
    QStringList shownHints;
    for (qsizetype i = 0; i < layout.texts.size(); ++i) {
        if (i < captions.size() && !captions[i].isEmpty())
            layout.texts[i] = captions[i];
        // Each button gets an entry, empty when no hint was given, so the hints stay in step with
        // the captions.
        shownHints << (i < hints.size() ? hints[i].left(1000) : QString());
    }
    const int chosen = ia::ui().threeButtons(caption, text, icon, layout.texts, shownHints);
    // An index outside the layout counts as the last button, so it gives 2 for YesNoCancel and 7
    // for YesNo.
    return chosen >= 0 && chosen < layout.results.size() ? layout.results[chosen] : layout.results.last();
}

void ErrorBox(QWidget* owner, const QString& text) {
    (void)owner;
    // noquote writes the text without the quotes and escapes qDebug puts around a QString.
    qDebug().noquote() << QStringLiteral("ErrorBox: ") + text;
    ia::ui().errorBox(QStringLiteral("Помилка!"), text);
}
