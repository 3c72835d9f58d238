#include "platform/dbf/DbfFile.h"
#include "platform/dbf/Findings.h"
#include "platform/dbf/HeldLocks.h"
#include "platform/dbf/SaveLock.h"

#include "platform/files/FileOps.h"
#include "platform/text/Codec.h"
#include "platform/text/Currency.h"
#include "platform/text/FieldFit.h"
#include "platform/text/Words.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbf {

QString recordsFoundText(const QString& path, qint64 stored, qint64 held, qint64 loose) {
    QString found = QStringLiteral("Таблицю %1 пошкоджено: заголовок каже %2, у файлі %3")
                        .arg(QDir::toNativeSeparators(path),
                             text::counted(stored, QStringLiteral("запис"), QStringLiteral("записи"), QStringLiteral("записів")),
                             QString::number(held));
    if (loose > 0)
        found += QStringLiteral(" і ще %1 поза цілими записами")
                     .arg(text::counted(loose, QStringLiteral("байт"), QStringLiteral("байти"), QStringLiteral("байтів")));
    return found + u'.';
}

QString restoreAdvice() {
    return QStringLiteral("Програма не читає і не змінює таку таблицю: відновіть її з архівної копії.");
}

// ------------------------------------------------------------------------------------------------
// DbfError

DbfError::DbfError(const QString& file, const QString& what) : DbfError(Fault::Other, file, what, QString()) {}

DbfError::DbfError(Fault fault, const QString& file, const QString& what, const QString& userText)
    : std::runtime_error((file.isEmpty() ? what : file + QStringLiteral(": ") + what).toStdString()),
      m_file(file),
      m_what(what),
      m_user(userText),
      m_fault(fault) {}

QString DbfError::message() const {
    return m_file.isEmpty() ? m_what : m_file + QStringLiteral(": ") + m_what;
}

QString DbfError::userMessage() const {
    if (!m_user.isEmpty())
        return m_user;
    // The thrower had no words of its own for the case: say at least which table and what kind.
    const QString file = m_file.isEmpty() ? QStringLiteral("(без назви)") : m_file;
    switch (m_fault) {
    case Fault::BadValue:
        return QStringLiteral("Значення не вміщується в поле таблиці %1.").arg(file);
    case Fault::Missing:
        return QStringLiteral("Файл %1 не знайдено.").arg(file);
    case Fault::CannotRead:
        return QStringLiteral("Не вдається прочитати файл %1.").arg(file);
    case Fault::CannotWrite:
        return QStringLiteral("Не вдається записати у файл %1.").arg(file);
    case Fault::NotATable:
        return QStringLiteral("Файл %1 не є таблицею dBase.").arg(file);
    case Fault::Damaged:
        return QStringLiteral("Таблицю %1 пошкоджено.").arg(file);
    case Fault::Layout:
        return QStringLiteral("Структура таблиці %1 не та, на яку розраховано: її змінила інша програма.").arg(file);
    case Fault::Replaced:
        return QStringLiteral("Запису в таблиці %1 не знайдено: таблицю тим часом замінено новою. Нічого не записано.")
            .arg(file);
    case Fault::Other:
        break;
    }
    return QStringLiteral("Не вдалося виконати дію з таблицею %1.").arg(file);
}

namespace {

constexpr int kHeaderFixed = 32;     // the fixed part of the header
constexpr int kDescriptorSize = 32;  // one field descriptor
constexpr char kTerminator = 0x0D;   // ends the descriptors
constexpr char kEndOfFile = 0x1A;

quint32 le32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}
quint16 le16(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint16(u[0] | u[1] << 8);
}
void putLe32(char* p, quint32 v) {
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}
void putLe16(char* p, quint16 v) {
    p[0] = char(v & 0xFF);
    p[1] = char(v >> 8);
}

QString errnoText(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// pread that goes on after short transfers and signals: the bytes read (fewer only at the end of the
// file) or -1. Writes go through files::writeAt, which tests can make fail.
qint64 preadAll(int fd, char* buf, qint64 n, qint64 offset) {
    qint64 done = 0;
    while (done < n) {
        const ssize_t r = ::pread(fd, buf + done, size_t(n - done), off_t(offset + done));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (r == 0)
            break;
        done += r;
    }
    return done;
}

// Cuts the file to `size` bytes; false with errno set when it could not.
bool truncateTo(int fd, qint64 size) {
    int r;
    do
        r = ::ftruncate(fd, off_t(size));
    while (r < 0 && errno == EINTR);
    return r == 0;
}

// The records the file on `fd` holds at `count` and after it (see DbfFile::refresh): whole records
// marked live or deleted, up to the end byte or the end of the file. Sets *endByte to the byte
// after them, or -1 at the end of the file.
qint64 countCommitted(int fd, qint64 hl, qint64 rl, qint64 count, qint64 size, int* endByte) {
    *endByte = -1;
    // Only the first byte of each record matters; they are read a block of records at a time,
    // which in the normal case is one byte: the end byte right after the counted records.
    QByteArray block;
    for (;;) {
        const qint64 at = hl + count * rl;
        if (at >= size)
            return count;
        const qint64 whole = (size - at) / rl;  // records wholly in the file from here
        const qint64 n = std::clamp<qint64>(whole, 1, std::max<qint64>(1, (qint64(1) << 16) / rl));
        const qint64 span = whole == 0 ? 1 : (n - 1) * rl + 1;
        block.resize(span);
        const qint64 got = preadAll(fd, block.data(), span, at);
        if (got <= 0)
            return count;
        for (qint64 i = 0; i < n; ++i) {
            if (i * rl >= got)
                return count;
            const char mark = block[i * rl];
            if ((mark != ' ' && mark != '*') || i >= whole) {
                *endByte = quint8(mark);
                return count;
            }
            ++count;
        }
    }
}

bool knownVersion(quint8 v) {
    // dBase III/IV/5, FoxBase, FoxPro and Visual FoxPro files, with or without memo; they all share
    // the layout read here.
    switch (v) {
    case 0x02: case 0x03: case 0x04: case 0x05: case 0x07:
    case 0x30: case 0x31: case 0x32:
    case 0x43: case 0x63: case 0x83: case 0x8B: case 0x8E: case 0xCB: case 0xE5: case 0xF5: case 0xFB:
        return true;
    default:
        return false;
    }
}

// The field types this program reads (C, N, F, D and L by their values, the others as the bytes
// they hold) that the standard readers read as well: dBase's and FoxPro's own, memo, binary,
// general and picture blocks, integers, currency, date-times, doubles, autoincrements and the
// null flags. Any other byte is a descriptor gone wrong, and a file no other reader opens: a
// table of one is never read, made from, cleared or installed over. FoxPro's varchar (V) is left
// out, as its length is kept apart from its bytes.
bool knownType(char t) {
    switch (t) {
    case 'C': case 'N': case 'F': case 'D': case 'L':
    case 'M': case 'B': case 'G': case 'P': case 'I': case 'Y': case 'T': case 'O': case '@': case '+': case '0':
        return true;
    default:
        return false;
    }
}

QString layoutText(const Field& f) {
    if (f.type == 'N' || f.type == 'F')
        return QStringLiteral("%1 %2(%3,%4)").arg(f.name).arg(QChar::fromLatin1(f.type)).arg(f.length).arg(f.decimals);
    return QStringLiteral("%1 %2(%3)").arg(f.name).arg(QChar::fromLatin1(f.type)).arg(f.length);
}

bool isBlankByte(char c) { return c == ' ' || c == '\0'; }

// ---- numbers on disk ---------------------------------------------------------------------------

// Parses an N/F field's text straight from the record. Returns false when the field is blank or not
// a number (both read as NULL).
bool parseNumber(const Field& f, const char* p, QVariant* out) {
    const char* b = p;
    const char* e = p + f.length;
    while (b < e && isBlankByte(*b))
        ++b;
    while (e > b && isBlankByte(e[-1]))
        --e;
    if (b == e)
        return false;
    const char* s = b;
    bool negative = false;
    if (*s == '-' || *s == '+') {
        negative = *s == '-';
        ++s;
    }
    quint64 mantissa = 0;
    int digits = 0;     // significant digits gathered into the mantissa
    int fracDigits = 0; // digits after the point
    bool point = false;
    bool any = false;
    bool exact = true;  // the mantissa holds every digit
    for (const char* c = s; c < e; ++c) {
        if (*c >= '0' && *c <= '9') {
            any = true;
            if (point)
                ++fracDigits;
            if (mantissa == 0 && *c == '0')
                continue;
            if (digits < 18) {
                mantissa = mantissa * 10 + quint64(*c - '0');
                ++digits;
            } else {
                exact = false;
            }
        } else if ((*c == '.' || *c == ',') && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!any)
        return false;
    if (!point && f.decimals == 0 && exact) {
        const qint64 v = qint64(mantissa);
        *out = QVariant(negative ? -v : v);
        return true;
    }
    // An integer below 2^53 divided by an exact power of ten is correctly rounded by one division.
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (exact && mantissa < (quint64(1) << 53) && fracDigits <= 22) {
        const double v = double(mantissa) / kPow10[fracDigits];
        *out = QVariant(negative && v != 0 ? -v : v);
        return true;
    }
    char buf[260];
    int n = 0;
    for (const char* c = b; c < e && n < int(sizeof buf); ++c)
        buf[n++] = *c == ',' ? '.' : *c;
    const char* from = buf;
    if (*from == '+')
        ++from;
    double v = 0;
    const auto r = std::from_chars(from, buf + n, v);
    if (r.ec != std::errc() || r.ptr != buf + n)
        return false;
    *out = QVariant(v == 0 ? 0.0 : v);
    return true;
}

// A decimal number as digit strings, rounded and laid out right-justified into a field.
struct DecimalDigits {
    bool negative = false;
    std::string whole;  // digits before the point
    std::string frac;   // digits after it
};

// Rounds half away from zero to `decimals` places and writes the text right-justified into
// dest[0..width). False when it does not fit.
bool layOut(DecimalDigits d, int decimals, char* dest, int width) {
    std::string& w = d.whole;
    std::string& fr = d.frac;
    bool up = false;
    if (int(fr.size()) > decimals) {
        up = fr[size_t(decimals)] >= '5';
        fr.resize(size_t(decimals));
    } else {
        fr.append(size_t(decimals) - fr.size(), '0');
    }
    if (up) {
        std::string all = w + fr;
        int k = int(all.size()) - 1;
        while (k >= 0 && all[size_t(k)] == '9')
            all[size_t(k--)] = '0';
        if (k < 0)
            all.insert(all.begin(), '1');
        else
            ++all[size_t(k)];
        w = all.substr(0, all.size() - size_t(decimals));
        fr = all.substr(all.size() - size_t(decimals));
    }
    const size_t firstNonZero = w.find_first_not_of('0');
    w = firstNonZero == std::string::npos ? std::string("0") : w.substr(firstNonZero);
    const bool zero = w == "0" && fr.find_first_not_of('0') == std::string::npos;
    std::string text;
    text.reserve(w.size() + fr.size() + 2);
    if (d.negative && !zero)
        text += '-';
    text += w;
    if (decimals > 0) {
        text += '.';
        text += fr;
    }
    if (int(text.size()) > width)
        return false;
    std::memset(dest, ' ', size_t(width - int(text.size())));
    std::memcpy(dest + (width - int(text.size())), text.data(), text.size());
    return true;
}

DecimalDigits digitsOf(quint64 magnitude, bool negative) {
    DecimalDigits d;
    d.negative = negative;
    d.whole = std::to_string(magnitude);
    return d;
}

DecimalDigits digitsOfUnits(qint64 units) {
    const bool negative = units < 0;
    const quint64 a = negative ? quint64(-(units + 1)) + 1 : quint64(units);
    DecimalDigits d = digitsOf(a / quint64(Currency::kScale), negative);
    std::string f = std::to_string(a % quint64(Currency::kScale));
    d.frac = std::string(4 - f.size(), '0') + f;
    return d;
}

// Exact parse of decimal text: blanks, sign, digits, '.' or ',' and digits. False when not a number.
bool parseDecimalText(const QString& text, DecimalDigits* d) {
    const QString s = text.trimmed();
    qsizetype i = 0;
    d->negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
        d->negative = s[i] == u'-';
        ++i;
    }
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i)
        d->whole += char(s[i].unicode());
    if (i < s.size() && (s[i] == u'.' || s[i] == u',')) {
        ++i;
        for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i)
            d->frac += char(s[i].unicode());
    }
    return i == s.size() && !(d->whole.empty() && d->frac.empty());
}

bool isIntegerType(int id) {
    switch (id) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Short: case QMetaType::Long:
    case QMetaType::Char: case QMetaType::SChar:
        return true;
    default:
        return false;
    }
}
bool isUnsignedType(int id) {
    switch (id) {
    case QMetaType::UInt: case QMetaType::ULongLong: case QMetaType::UShort: case QMetaType::ULong:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}
bool isTextType(int id) { return id == QMetaType::QString || id == QMetaType::QByteArray; }
QString textOf(const QVariant& v) {
    return v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray()) : v.toString();
}

QString shownValue(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>().toString(4);
    return v.toString();
}

// "KVK (N 3.0)", "NAME (C 38)": a field as a message to the user names it.
QString userLayoutText(const Field& f) {
    if (f.type == 'N' || f.type == 'F')
        return QStringLiteral("%1 (%2 %3.%4)").arg(f.name).arg(QChar::fromLatin1(f.type)).arg(f.length).arg(f.decimals);
    return QStringLiteral("%1 (%2 %3)").arg(f.name).arg(QChar::fromLatin1(f.type)).arg(f.length);
}

QString quoted(const QString& s) { return QStringLiteral("«%1»").arg(s); }

// A value refused by a field. `userStart` begins the Ukrainian sentence up to the field ("Значення
// 1000 не вміщується в"); the field and the table follow.
[[noreturn]] void fieldFail(const QString& fileName, const Field& f, const QString& what, const QString& userStart) {
    throw DbfError(Fault::BadValue, fileName, QStringLiteral("field %1: %2").arg(layoutText(f), what),
                   QStringLiteral("%1 поле %2 таблиці %3.").arg(userStart, userLayoutText(f), fileName));
}


void encodeNumber(const Field& f, const QVariant& v, char* dest, const QString& fileName) {
    const int id = v.typeId();
    DecimalDigits d;
    if (isIntegerType(id)) {
        const qint64 x = v.toLongLong();
        d = digitsOf(x < 0 ? quint64(-(x + 1)) + 1 : quint64(x), x < 0);
    } else if (isUnsignedType(id)) {
        d = digitsOf(v.toULongLong(), false);
    } else if (v.metaType() == QMetaType::fromType<Currency>()) {
        const Currency c = v.value<Currency>();
        d = digitsOfUnits(f.decimals < 4 ? c.rounded(f.decimals).units() : c.units());
    } else if (id == QMetaType::Double || id == QMetaType::Float) {
        const double x = v.toDouble();
        if (!std::isfinite(x))
            fieldFail(fileName, f, QStringLiteral("%1 is not a number").arg(v.toString()),
                      QStringLiteral("Значення %1 не є числом і не може бути записане в").arg(v.toString()));
        // Amounts come back from SQL as doubles; they take the same road to 1/10000 as everywhere
        // else, then round to the field. Finer fields and huge values go by the shortest decimal
        // text of the double instead.
        if (f.decimals <= 4 && std::fabs(x) < 9e14) {
            d = digitsOfUnits(Currency::fromDouble(x).rounded(f.decimals).units());
        } else {
            char buf[400];
            const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
            if (r.ec != std::errc() || !parseDecimalText(QString::fromLatin1(buf, r.ptr - buf), &d))
                fieldFail(fileName, f, QStringLiteral("%1 is not a number").arg(v.toString()),
                          QStringLiteral("Значення %1 не є числом і не може бути записане в").arg(v.toString()));
        }
    } else if (isTextType(id)) {
        const QString s = textOf(v);
        if (s.trimmed().isEmpty()) {
            std::memset(dest, ' ', size_t(f.length));
            return;
        }
        if (!parseDecimalText(s, &d))
            fieldFail(fileName, f, QStringLiteral("\"%1\" is not a number").arg(s),
                      QStringLiteral("Значення %1 не є числом і не може бути записане в").arg(quoted(s)));
    } else {
        fieldFail(fileName, f, QStringLiteral("a value of type %1 is not a number").arg(QString::fromLatin1(v.typeName())),
                  QStringLiteral("Значення %1 не є числом і не може бути записане в").arg(quoted(v.toString())));
    }
    if (!layOut(std::move(d), f.decimals, dest, f.length))
        fieldFail(fileName, f, QStringLiteral("%1 does not fit").arg(shownValue(v)),
                  QStringLiteral("Значення %1 не вміщується в").arg(shownValue(v)));
}

void encodeText(const Field& f, const QVariant& v, char* dest, const QString& fileName) {
    QByteArray bytes;
    const int id = v.typeId();
    if (id == QMetaType::QByteArray) {
        bytes = v.toByteArray();  // already cp1251
    } else if (v.metaType() == QMetaType::fromType<Currency>()) {
        QString s = v.value<Currency>().toString(4);
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
        bytes = s.toLatin1();
    } else {
        bytes = text::toCp1251(v.toString());
    }
    qsizetype n = bytes.size();
    while (n > 0 && bytes[n - 1] == ' ')
        --n;
    if (n > f.length) {
        const QString shown = text::fromCp1251(bytes.constData(), n);
        throw DbfError(Fault::BadValue, fileName,
                       QStringLiteral("field %1: \"%2\" is %3 characters long").arg(layoutText(f), shown).arg(n),
                       text::textTooLongMessage(shown, n, f.name, f.length, fileName));
    }
    std::memcpy(dest, bytes.constData(), size_t(n));
    std::memset(dest + n, ' ', size_t(f.length - n));
}

bool parseIsoDate(const QString& s, QDate* out) {
    QString digits;
    if (s.size() == 10 && s[4] == u'-' && s[7] == u'-')
        digits = s.left(4) + s.mid(5, 2) + s.mid(8, 2);
    else if (s.size() == 8)
        digits = s;
    else
        return false;
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return false;
    *out = QDate(digits.left(4).toInt(), digits.mid(4, 2).toInt(), digits.mid(6, 2).toInt());
    return out->isValid();
}

void encodeDate(const Field& f, const QVariant& v, char* dest, const QString& fileName) {
    QDate date;
    const int id = v.typeId();
    if (id == QMetaType::QDate) {
        date = v.toDate();
    } else if (id == QMetaType::QDateTime) {
        date = v.toDateTime().date();
    } else if (isTextType(id)) {
        const QString s = textOf(v).trimmed();
        if (!s.isEmpty() && !parseIsoDate(s, &date))
            fieldFail(fileName, f, QStringLiteral("\"%1\" is not a date").arg(s),
                      QStringLiteral("Значення %1 не є датою і не може бути записане в").arg(quoted(s)));
    } else {
        fieldFail(fileName, f, QStringLiteral("a value of type %1 is not a date").arg(QString::fromLatin1(v.typeName())),
                  QStringLiteral("Значення %1 не є датою і не може бути записане в").arg(quoted(v.toString())));
    }
    if (!date.isValid()) {
        std::memset(dest, ' ', size_t(f.length));
        return;
    }
    if (date.year() < 1 || date.year() > 9999)
        fieldFail(fileName, f, QStringLiteral("%1 is out of range").arg(date.toString(Qt::ISODate)),
                  QStringLiteral("Дату %1 не можна записати в").arg(date.toString(QStringLiteral("dd.MM.yyyy"))));
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", date.year(), date.month(), date.day());
    std::memcpy(dest, buf, 8);
}

void encodeLogical(const Field& f, const QVariant& v, char* dest, const QString& fileName) {
    const int id = v.typeId();
    char c = 0;
    if (id == QMetaType::Bool) {
        c = v.toBool() ? 'T' : 'F';
    } else if (isIntegerType(id) || isUnsignedType(id) || id == QMetaType::Double) {
        c = v.toDouble() != 0 ? 'T' : 'F';
    } else if (isTextType(id)) {
        const QString s = textOf(v).trimmed().toUpper();
        if (s.isEmpty())
            c = ' ';
        else if (s == u"T" || s == u"Y" || s == u"TRUE" || s == u"1")
            c = 'T';
        else if (s == u"F" || s == u"N" || s == u"FALSE" || s == u"0")
            c = 'F';
        else
            fieldFail(fileName, f, QStringLiteral("\"%1\" is not a logical value").arg(textOf(v)),
                      QStringLiteral("Значення %1 не є ознакою «так» чи «ні» і не може бути записане в").arg(quoted(textOf(v))));
    } else {
        fieldFail(fileName, f, QStringLiteral("a value of type %1 is not a logical value").arg(QString::fromLatin1(v.typeName())),
                  QStringLiteral("Значення %1 не є ознакою «так» чи «ні» і не може бути записане в").arg(quoted(v.toString())));
    }
    dest[0] = c;
    std::memset(dest + 1, ' ', size_t(f.length - 1));
}

// The table locks this process has taken (tableLocksTaken).
std::atomic<quint64> g_tableLocks{0};

// The table's lock is an advisory lock on its fixed header, held by appends while the count is
// read and written back and by whatever replaces the table while it reads the records. Open file
// description locks belong to a descriptor, so two DbfFile objects of one process exclude each
// other too, and closing another descriptor of the file does not drop the lock. Returns the
// fcntl command that took it (to release it with), or -1 with errno set.
struct flock headerRegion(short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = kHeaderFixed;
    return fl;
}

int lockHeader(int fd, short type) {
#ifdef F_OFD_SETLKW
    int command = F_OFD_SETLKW;
#else
    int command = F_SETLKW;
#endif
    struct flock fl = headerRegion(type);
    int r;
    do
        r = ::fcntl(fd, command, &fl);
    while (r < 0 && errno == EINTR);
#ifdef F_OFD_SETLKW
    if (r < 0 && errno == EINVAL) {  // a kernel without open file description locks
        command = F_SETLKW;
        fl = headerRegion(type);
        do
            r = ::fcntl(fd, command, &fl);
        while (r < 0 && errno == EINTR);
    }
#endif
    if (r < 0)
        return -1;
    g_tableLocks.fetch_add(1, std::memory_order_relaxed);
    noteTableLockTaken();
    return command;
}

// Lets go of a lock lockHeader() took; what was put off while this thread held table locks is
// told once it holds none (see tellOfBody).
void unlockHeader(int fd, int command) {
    struct flock fl = headerRegion(F_UNLCK);
    ::fcntl(fd, command, &fl);
    noteTableLockLetGo();
}

[[noreturn]] void cannotLock(const QString& path, int e) {
    throw DbfError(Fault::CannotWrite, path, QStringLiteral("cannot lock the header: %1").arg(errnoText(e)),
                   QStringLiteral("Не вдається заблокувати таблицю %1 для запису: %2.").arg(path, files::reasonOf(e)));
}

}  // namespace

quint64 tableLocksTaken() { return g_tableLocks.load(std::memory_order_relaxed); }

// The table's lock on the object's own descriptor around one write. In a run (holdLock) the first
// write takes it for the run and later ones find it held; nothing is let go before releaseLock().
class DbfFile::WriteLock {
public:
    explicit WriteLock(DbfFile& file) : m_file(file) {
        if (file.m_heldCommand >= 0)
            return;
        m_command = lockHeader(file.m_fd, F_WRLCK);
        if (m_command < 0)
            cannotLock(file.m_path, errno);
        if (file.m_holdLock)
            file.m_heldCommand = std::exchange(m_command, -1);
    }
    ~WriteLock() {
        if (m_command >= 0)
            unlockHeader(m_file.m_fd, m_command);
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

private:
    DbfFile& m_file;
    int m_command = -1;
};

namespace {

// The test hook of appends (DbfFile::setWriteHookForTesting).
DbfFile::WriteHook g_writeHook = nullptr;

QByteArray encodedPath(const QString& path) { return QFile::encodeName(path); }

FileIdentity identityFromStat(const struct stat& st) {
    FileIdentity id;
    id.device = quint64(st.st_dev);
    id.inode = quint64(st.st_ino);
    id.size = qint64(st.st_size);
    id.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return id;
}

// ---- the header's length -----------------------------------------------------------------------

// What writers leave between the 0x0D that ends the descriptors and the first record: nothing,
// NULs (dBase puts one after the 0x0D), blanks. A record is never made of NULs, and its first
// byte is a deletion mark (' ' or '*'). An end byte there is an empty table's, read one byte late.
bool isHeaderPadding(char c) { return c == '\0' || c == ' '; }

// Visual FoxPro keeps 263 bytes after the 0x0D for the path of the database the table belongs to:
// a path and NULs, whatever they hold.
constexpr int kBacklink = 263;
bool hasBacklink(quint8 version) { return version == 0x30 || version == 0x31 || version == 0x32; }

// Reads `n` bytes of the file at `offset` into `dest`; returns how many it could (fewer at the end
// of the file, -1 when it cannot read).
using ReadAt = std::function<qint64(qint64 offset, qint64 n, char* dest)>;

// The byte at `offset`, or -1 when it cannot be had.
int byteAt(const ReadAt& read, qint64 offset) {
    char c = 0;
    return offset >= 0 && read(offset, 1, &c) == 1 ? int(quint8(c)) : -1;
}

// How long a tail after the end byte may be, of end bytes and NULs, for a file padded to a block.
constexpr qint64 kPaddedTail = 4096;

// Whether the stated header length and the count give the file's size: the counted records end
// with the file, or with an end byte, after which a tail padded to a block (more end bytes or
// NULs) may follow. A last record that ends in an end byte is none: the header's length is one
// too high and the file's end byte is taken for the last record's. An empty table whose header
// counts an end byte after its 0x0D has no record to read shifted: every reader reads it empty,
// and a record appended goes after the header as it says.
bool sizeAgrees(const Header& h, qint64 fileSize, const ReadAt& read) {
    const qint64 end = qint64(h.headerLength) + h.storedCount * h.recordLength;
    if (fileSize < end)
        return false;
    if (fileSize == end && h.storedCount == 0)
        return true;
    const int before = byteAt(read, end - 1);
    if (before < 0)
        return false;
    if (fileSize == end)
        return before != quint8(kEndOfFile);
    if (fileSize - end - 1 > kPaddedTail || (h.storedCount > 0 && before == quint8(kEndOfFile)))
        return false;
    QByteArray tail(int(fileSize - end), Qt::Uninitialized);
    if (read(end, tail.size(), tail.data()) != tail.size() || tail[0] != kEndOfFile)
        return false;
    for (qsizetype i = 1; i < tail.size(); ++i)
        if (tail[i] != kEndOfFile && tail[i] != '\0')
            return false;
    return true;
}

// How many records are sampled at either end of a file to see where records begin.
constexpr qint64 kRecordsSampled = 16;

// Whether `record` reads as one: a deletion mark first, and in each number, date and logical field
// what writers put there (blanks and NULs for an empty value).
bool looksLikeRecord(const char* record, const Header& h) {
    if (record[0] != ' ' && record[0] != '*')
        return false;
    for (const Field& f : h.fields) {
        const char* v = record + f.offset;
        for (int i = 0; i < f.length; ++i) {
            const char c = v[i];
            if (c == ' ' || c == '\0')
                continue;
            switch (f.type) {
            case 'N':
            case 'F':
                if (!(c >= '0' && c <= '9') && c != '.' && c != '-' && c != '+' && c != ',' && c != '*')
                    return false;
                break;
            case 'D':
                if (c < '0' || c > '9')
                    return false;
                break;
            case 'L':
                if (!std::strchr("TtFfYyNn?", c))
                    return false;
                break;
            default:
                break;
            }
        }
    }
    return true;
}

// Whether records begin at `start`: the first and the last few of those the file holds whole from
// there read as records. False when none is whole from there.
bool recordsFrom(qint64 start, const Header& h, qint64 fileSize, const ReadAt& read) {
    if (start < 0 || fileSize <= start)
        return false;
    const qint64 rl = h.recordLength;
    const qint64 whole = (fileSize - start) / rl;
    if (whole <= 0)
        return false;
    QByteArray record(int(rl), Qt::Uninitialized);
    for (qint64 i = 0; i < whole; ++i) {
        if (i == kRecordsSampled && whole > 2 * kRecordsSampled)
            i = whole - kRecordsSampled;
        if (read(start + i * rl, rl, record.data()) != rl || !looksLikeRecord(record.constData(), h))
            return false;
    }
    return true;
}

// A header whose length field says more than the header is: every record would be read that many
// bytes late, its first bytes taken for the header's, and a write would go over the record that
// follows the last one it counts.
//
// Where the stated length and the count give the file's size (sizeAgrees), the header stands,
// whatever lies between the 0x0D that ends the descriptors and the records: writers put there a
// NUL, blanks, a line feed, an end byte, a path, anything. Only where they disagree is that area
// looked at. A length too high shows as records that end with the file when they begin earlier
// than the header says, where a record can begin: after the descriptors and their padding, at a
// deletion mark followed by blanks up to the stated length (the first fields of a record left
// blank) or by bytes no writer pads with. A file with its end byte, read from one byte too late,
// would even seem to fit: its last record would end in the end byte, which no record holds.
// Without the end byte, records must read as records from there (looksLikeRecord) and not from
// the stated length; else the file was cut short inside a record (see DbfFile::cutShortText) and
// its header is right. Bytes no writer pads with, where no earlier start fits, are a record's
// unless records read as records from the stated length (a file cut short, or holding records
// past its count, whatever its writer put before them). Throws DbfError (Fault::Damaged) naming
// the file.
void checkHeaderLength(const Header& h, const char* p, int terminator, qint64 fileSize, const ReadAt& read,
                       const QString& fileName) {
    const int padFrom = terminator + 1 + (hasBacklink(h.version) ? kBacklink : 0);
    if (padFrom >= h.headerLength)
        return;  // nothing after the descriptors, as the program's own tables have it
    if (sizeAgrees(h, fileSize, read))
        return;
    int data = -1;  // the first byte that is no padding
    for (int i = padFrom; i < h.headerLength && data < 0; ++i)
        if (!isHeaderPadding(p[i]))
            data = i;
    // Where the counted records would begin to end with the file, with its end byte or without.
    int begin = -1;
    // Without the end byte, records may read as records both from there and from the stated
    // length (a text field's trailing blanks taken for a deletion mark and blank fields). Where
    // the bytes the header would count as its own from there are a record's, not padding, the
    // file leaves two starts possible, and either would give other values: it is not read.
    bool twoStarts = false;
    const qint64 body = h.storedCount * h.recordLength;
    if (h.storedCount > 0 && fileSize - body - 1 < h.headerLength) {
        const int last = byteAt(read, fileSize - 1);
        for (const qint64 start : {fileSize - body - 1, fileSize - body}) {
            if (start < padFrom || start >= h.headerLength || (p[start] != ' ' && p[start] != '*'))
                continue;
            if (start == fileSize - body - 1 && last >= 0 && last != quint8(kEndOfFile))
                continue;
            bool blanks = true;
            bool recordBytes = p[start] == '*';
            for (qint64 i = start + 1; i < h.headerLength; ++i) {
                blanks = blanks && p[i] == ' ';
                recordBytes = recordBytes || !isHeaderPadding(p[i]);
            }
            if (start == fileSize - body) {
                if (!recordsFrom(start, h, fileSize, read))
                    continue;
                if (recordsFrom(h.headerLength, h, fileSize, read)) {
                    // Padding up to the stated length is what writers leave: a file cut short.
                    if (!recordBytes)
                        continue;
                    twoStarts = true;
                }
            }
            if (blanks || data >= 0) {
                begin = int(start);
                break;
            }
        }
    }
    if (begin < 0 && (data < 0 || recordsFrom(h.headerLength, h, fileSize, read)))
        return;
    const QString shown = QDir::toNativeSeparators(fileName);
    const QString advice = restoreAdvice();
    // "після 101 байта", "після 104 байтів": the count in the genitive the preposition asks for.
    const auto bytesBefore = [](qint64 n) {
        return text::counted(n, QStringLiteral("байта"), QStringLiteral("байтів"), QStringLiteral("байтів"));
    };
    if (twoStarts)
        throw DbfError(Fault::Damaged, fileName,
                       QStringLiteral("broken header: header length %1, but the %2 records it counts end with the "
                                      "file from byte %3 as well, and read as records from either start")
                           .arg(h.headerLength)
                           .arg(h.storedCount)
                           .arg(begin),
                       QStringLiteral("Таблицю %1 пошкоджено: за її заголовком записи починаються після %2 "
                                      "файлу, але всі %3, які він зазначає, закінчуються разом із файлом, якщо "
                                      "починаються після %4, і тоді %5 першого запису заголовок зараховує собі. "
                                      "Записи читаються як записи з обох місць, і з кожного мали б інші значення, "
                                      "тож невідомо, де вони насправді починаються. %6")
                           .arg(shown, bytesBefore(h.headerLength),
                                text::counted(h.storedCount, QStringLiteral("запис"), QStringLiteral("записи"),
                                              QStringLiteral("записів")),
                                QString::number(begin))
                           .arg(text::counted(h.headerLength - begin, QStringLiteral("байт"), QStringLiteral("байти"),
                                              QStringLiteral("байтів")),
                                advice));
    if (begin >= 0)
        throw DbfError(Fault::Damaged, fileName,
                       QStringLiteral("broken header: header length %1, but the records begin after %2 bytes "
                                      "(%3 bytes of the first record are counted in the header)")
                           .arg(h.headerLength)
                           .arg(begin)
                           .arg(h.headerLength - begin),
                       QStringLiteral("Таблицю %1 пошкоджено: за її заголовком записи починаються після %2 "
                                      "файлу, а насправді — після %3, тож %4 першого запису заголовок зараховує "
                                      "собі, а кожен запис прочитався б зі зсувом. %5")
                           .arg(shown, bytesBefore(h.headerLength), QString::number(begin))
                           .arg(text::counted(h.headerLength - begin, QStringLiteral("байт"), QStringLiteral("байти"),
                                              QStringLiteral("байтів")),
                                advice));
    throw DbfError(Fault::Damaged, fileName,
                   QStringLiteral("broken header: header length %1, but byte %2 after the field descriptors "
                                  "(which end at byte %3) is data, not padding")
                       .arg(h.headerLength)
                       .arg(data)
                       .arg(terminator),
                   QStringLiteral("Таблицю %1 пошкоджено: за її заголовком записи починаються після %2 "
                                  "файлу, але опис полів закінчується на %3-му байті, а між ним і записами стоять "
                                  "дані, а не порожнє доповнення заголовка (з %4-го байта). %5")
                       .arg(shown, bytesBefore(h.headerLength), QString::number(terminator + 1),
                            QString::number(data + 1), advice));
}

}  // namespace

// ------------------------------------------------------------------------------------------------
// Header

namespace {

// "3 байти", "101 байт": a count of bytes in the nominative.
QString bytesCounted(qint64 n) {
    return text::counted(n, QStringLiteral("байт"), QStringLiteral("байти"), QStringLiteral("байтів"));
}

// The field types this program does not read although other readers do: Visual FoxPro's varchar,
// varbinary and blob, whose lengths are kept apart from their bytes.
bool foxProVariable(char t) { return t == 'V' || t == 'Q' || t == 'W'; }

// parseHeader() but for the header's length: *terminator gets where the 0x0D is.
//
// Every fault of the header is told in the words of one sentence, "Таблицю <file> пошкоджено:
// <what is wrong>.", naming the field where a field is at fault and what is wrong with it, so
// that every command that meets the table (every one opens it through here) tells the same.
Header parseDescriptors(const QByteArray& bytes, qint64 fileSize, const QString& fileName, int* terminator) {
    // What begins as a dBase header but breaks later is a damaged table; anything else is not one.
    const auto notATable = [&](const QString& what) {
        throw DbfError(Fault::NotATable, fileName, what, QStringLiteral("Файл %1 не є таблицею dBase.").arg(fileName));
    };
    const auto broken = [&](const QString& what, const QString& userWhat) {
        throw DbfError(Fault::Damaged, fileName, what,
                       QStringLiteral("Таблицю %1 пошкоджено: %2.").arg(fileName, userWhat));
    };
    if (fileSize < kHeaderFixed || bytes.size() < kHeaderFixed)
        notATable(QStringLiteral("not a dBase table: the file is %1 bytes long, shorter than a header").arg(std::min<qint64>(fileSize, bytes.size())));
    const char* p = bytes.constData();
    Header h;
    h.version = quint8(p[0]);
    if (!knownVersion(h.version))
        notATable(QStringLiteral("not a dBase table: unknown version byte 0x%1").arg(h.version, 2, 16, QLatin1Char('0')));
    h.year = 1900 + quint8(p[1]);
    h.month = quint8(p[2]);
    h.day = quint8(p[3]);
    h.storedCount = le32(p + 4);
    h.headerLength = le16(p + 8);
    h.recordLength = le16(p + 10);
    h.language = quint8(p[29]);
    if (h.headerLength < kHeaderFixed + 1)
        broken(QStringLiteral("broken header: header length %1 is too small").arg(h.headerLength),
               QStringLiteral("її заголовок каже, що сам займає %1, а найкоротший заголовок займає %2")
                   .arg(bytesCounted(h.headerLength), bytesCounted(kHeaderFixed + 1)));
    if (h.headerLength > fileSize)
        broken(QStringLiteral("broken header: header length %1 is past the end of the file (%2 bytes)").arg(h.headerLength).arg(fileSize),
               QStringLiteral("її заголовок каже, що сам займає %1, а весь файл — лише %2")
                   .arg(bytesCounted(h.headerLength), bytesCounted(fileSize)));
    if (bytes.size() < h.headerLength)
        broken(QStringLiteral("broken header: only %1 of %2 header bytes could be read").arg(bytes.size()).arg(h.headerLength),
               QStringLiteral("із %1 її заголовка прочитано лише %2").arg(bytesCounted(h.headerLength)).arg(bytes.size()));

    // Descriptors follow until 0x0D; writers differ in what they put between it and the data
    // (nothing, a NUL, FoxPro's backlink area), so only its presence inside the header is required.
    int pos = kHeaderFixed;
    int offset = 1;
    for (;;) {
        if (pos >= h.headerLength || (p[pos] != kTerminator && pos + kDescriptorSize > h.headerLength))
            broken(QStringLiteral("broken header: no 0x0D after %1 field descriptors (byte %2 of a header of %3)")
                       .arg(h.fields.size()).arg(pos).arg(h.headerLength),
                   h.fields.isEmpty()
                       ? QStringLiteral("опис полів у її заголовку не закінчується байтом 0x0D, яким має закінчуватися")
                       : QStringLiteral("опис полів у її заголовку не закінчується байтом 0x0D, яким має закінчуватися: "
                                        "після опису %1 його немає")
                             .arg(text::counted(h.fields.size(), QStringLiteral("поля"), QStringLiteral("полів"),
                                                QStringLiteral("полів"))));
        if (p[pos] == kTerminator)
            break;
        const char* d = p + pos;
        int nameLength = 0;
        while (nameLength < 11 && d[nameLength] != '\0')
            ++nameLength;
        while (nameLength > 0 && d[nameLength - 1] == ' ')
            --nameLength;
        const int number = int(h.fields.size()) + 1;
        if (nameLength == 0)
            broken(QStringLiteral("broken field descriptor %1: no name").arg(number),
                   QStringLiteral("поле № %1 не має в заголовку файлу назви").arg(number));
        for (int i = 0; i < nameLength; ++i)
            if (quint8(d[i]) < 0x20)
                broken(QStringLiteral("broken field descriptor %1: control byte in the name").arg(number),
                       QStringLiteral("назва поля № %1 має в заголовку файлу керівний байт з кодом %2")
                           .arg(number)
                           .arg(quint8(d[i])));
        Field f;
        f.name = text::fromCp1251(d, nameLength);
        // A name ends in a zero byte within its 11: one that fills them all is read as 11 letters by
        // some readers and cut to 10 by others, so the table has no one layout.
        if (d[10] != '\0' && d[10] != ' ')
            broken(QStringLiteral("broken field descriptor %1 (%2): the name fills all 11 bytes with no zero byte")
                       .arg(number)
                       .arg(f.name),
                   QStringLiteral("назва поля %1 займає в заголовку файлу всі 11 байтів, без нульового байта в "
                                  "кінці, тож програми для таблиць dBase читають її по-різному")
                       .arg(f.name));
        // Two fields of one name (letter case aside, as every reader looks names up): a reader takes
        // the values of one of them for both, or drops one.
        for (const Field& other : std::as_const(h.fields)) {
            if (other.name.compare(f.name, Qt::CaseInsensitive) != 0)
                continue;
            const int first = int(&other - h.fields.constData()) + 1;
            broken(QStringLiteral("broken field descriptor %1 (%2): the name of field %3 (%4) again")
                       .arg(number)
                       .arg(f.name)
                       .arg(first)
                       .arg(other.name),
                   other.name == f.name
                       ? QStringLiteral("два поля мають у заголовку файлу одну назву %1 (поля № %2 і № %3)")
                             .arg(f.name)
                             .arg(first)
                             .arg(number)
                       : QStringLiteral("поля %1 (№ %2) і %3 (№ %4) мають у заголовку файлу одну назву: великі й "
                                        "малі літери в назвах полів не розрізняються")
                             .arg(other.name)
                             .arg(first)
                             .arg(f.name)
                             .arg(number));
        }
        f.type = d[11];
        if (!knownType(f.type)) {
            const QString shownType = quint8(f.type) > 0x20 && quint8(f.type) < 0x7F
                                          ? QStringLiteral("«%1»").arg(QChar::fromLatin1(f.type))
                                          : QStringLiteral("з кодом %1").arg(quint8(f.type));
            broken(QStringLiteral("broken field descriptor %1 (%2): unknown type byte 0x%3")
                       .arg(number)
                       .arg(f.name)
                       .arg(quint8(f.type), 2, 16, QLatin1Char('0')),
                   foxProVariable(f.type)
                       ? QStringLiteral("поле %1 має в заголовку файлу тип %2 (поле змінної довжини з Visual FoxPro), "
                                        "якого ця програма не читає")
                             .arg(f.name, shownType)
                       : QStringLiteral("поле %1 має в заголовку файлу тип %2, якого не читає жодна програма для "
                                        "таблиць dBase")
                             .arg(f.name, shownType));
        }
        f.length = quint8(d[16]);
        f.decimals = quint8(d[17]);
        switch (f.type) {
        case 'C':
            // Clipper and FoxPro keep the high byte of a long text field's length in the
            // decimals byte; dBase leaves it 0 there, so both read the same way.
            f.length += f.decimals * 256;
            f.decimals = 0;
            break;
        case 'N':
        case 'F':
            if (f.length > 0 && f.decimals > 0 && f.decimals >= f.length)
                broken(QStringLiteral("broken field descriptor %1 (%2): %3 decimals in a field of %4 bytes")
                           .arg(number).arg(f.name).arg(f.decimals).arg(f.length),
                       QStringLiteral("поле %1 має %2 після коми при ширині %3, тож число в ньому не вміщується")
                           .arg(f.name,
                                text::counted(f.decimals, QStringLiteral("знак"), QStringLiteral("знаки"),
                                              QStringLiteral("знаків")))
                           .arg(f.length));
            break;
        default:
            f.decimals = 0;
            break;
        }
        if (f.length <= 0)
            broken(QStringLiteral("broken field descriptor %1 (%2): zero length").arg(number).arg(f.name),
                   QStringLiteral("поле %1 має ширину 0").arg(f.name));
        // Binary values are read at their one width by every reader that knows them: an integer or
        // an autoincrement in 4 bytes; currency, a date-time, a double (Visual FoxPro's B as well) in 8.
        int width = 0;
        switch (f.type) {
        case 'D': case 'Y': case 'T': case '@': case 'O': width = 8; break;
        case 'L': width = 1; break;
        case 'I': case '+': width = 4; break;
        case 'B': width = hasBacklink(h.version) ? 8 : 0; break;
        default: break;
        }
        if (width > 0 && f.length != width)
            broken(QStringLiteral("broken field descriptor %1 (%2): type %3 of length %4")
                       .arg(number).arg(f.name).arg(QChar::fromLatin1(f.type)).arg(f.length),
                   QStringLiteral("поле %1 типу «%2» має ширину %3, а читають його лише шириною %4")
                       .arg(f.name, QChar::fromLatin1(f.type))
                       .arg(f.length)
                       .arg(width));
        f.offset = offset;
        offset += f.length;
        h.fields.push_back(f);
        pos += kDescriptorSize;
    }
    if (h.fields.isEmpty())
        broken(QStringLiteral("broken header: no fields"), QStringLiteral("у її заголовку не описано жодного поля"));
    if (offset != h.recordLength)
        broken(QStringLiteral("broken header: record length %1 does not match the fields (%2 bytes)").arg(h.recordLength).arg(offset),
               QStringLiteral("довжина запису в її заголовку — %1, а поля разом із позначкою вилучення займають %2")
                   .arg(bytesCounted(h.recordLength), bytesCounted(offset)));
    h.recordCount = std::min<qint64>(h.storedCount, (fileSize - h.headerLength) / h.recordLength);
    *terminator = pos;
    return h;
}

}  // namespace

Header parseHeader(const QByteArray& bytes, qint64 fileSize, const QString& fileName) {
    int terminator = 0;
    Header h = parseDescriptors(bytes, fileSize, fileName, &terminator);
    // `bytes` may hold the header alone: what lies past it cannot be had then.
    const ReadAt read = [&](qint64 offset, qint64 n, char* dest) -> qint64 {
        if (offset < 0 || offset >= bytes.size())
            return offset < fileSize ? -1 : 0;
        const qint64 got = std::min<qint64>(n, bytes.size() - offset);
        std::memcpy(dest, bytes.constData() + offset, size_t(got));
        return got < n && offset + got < fileSize ? -1 : got;
    };
    checkHeaderLength(h, bytes.constData(), terminator, fileSize, read, fileName);
    return h;
}

namespace {

// Opens `path`, retrying when interrupted; -1 with errno set on failure.
int openPath(const QString& path, int flags) {
    int fd;
    do
        fd = ::open(encodedPath(path).constData(), flags | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

[[noreturn]] void cannotOpen(const QString& path, int e) {
    if (e == ENOENT) {
        const QFileInfo info(path);
        if (!info.dir().exists())
            throw DbfError(Fault::Missing, path, QStringLiteral("file not found"),
                           QStringLiteral("Папку %1 не знайдено.").arg(info.path()));
        throw DbfError(Fault::Missing, path, QStringLiteral("file not found"),
                       QStringLiteral("Файл %1 не знайдено.").arg(path));
    }
    throw DbfError(Fault::CannotRead, path, QStringLiteral("cannot open: %1").arg(errnoText(e)),
                   QStringLiteral("Не вдається відкрити файл %1: %2.").arg(path, files::reasonOf(e)));
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

FileIdentity identityOf(const QString& path) {
    struct stat st {};
    if (::stat(encodedPath(path).constData(), &st) != 0)
        return {};
    return identityFromStat(st);
}

// ------------------------------------------------------------------------------------------------
// A table whose header disagrees with its file

namespace {

// What the file of a table holds against what its header says.
struct BodyFinding {
    qint64 stored = 0;  // records the header counts
    qint64 held = 0;    // records the file holds, as every reader of it reads them
    qint64 loose = 0;   // bytes after them that no end byte closes off: what a write goes over
    qint64 size = 0;
    // A header whose length does not match where the records begin (checkHeaderLength): nothing
    // is counted then, and nothing can be put right by a write.
    std::optional<DbfError> broken;
    bool closed = false;  // an end byte follows the whole records
    bool disagrees() const { return !broken && (stored > held || loose > 0); }
    // The file holds fewer records than its header counts: it ends before them, or its end byte
    // follows its whole ones. Either way the records counted and not there are missing from
    // whatever is read, shown or made of the table.
    bool cutShort() const { return !broken && stored > held; }
};

// Reads the header afresh from `fd` (the table at `path`) and counts what the file holds. Empty
// when the header itself cannot be read: whoever reads the table reports that in words of its own.
std::optional<BodyFinding> examineBody(int fd, const QString& path) {
    char fixed[kHeaderFixed];
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || preadAll(fd, fixed, kHeaderFixed, 0) != kHeaderFixed)
        return std::nullopt;
    const qint64 hl = le16(fixed + 8);
    const qint64 rl = le16(fixed + 10);
    if (!knownVersion(quint8(fixed[0])) || hl <= kHeaderFixed || rl <= 0 || hl > qint64(st.st_size))
        return std::nullopt;
    BodyFinding f;
    f.stored = le32(fixed + 4);
    f.size = st.st_size;
    // The records are counted from where the header says they begin: first whether they do.
    QByteArray header(hl, Qt::Uninitialized);
    if (preadAll(fd, header.data(), hl, 0) == hl) {
        // Descriptors that do not read leave no record to count: the header is the finding, as
        // every reader of the table names it, and nothing of the file is told or kept before that.
        try {
            int terminator = 0;
            const Header h = parseDescriptors(header, f.size, path, &terminator);
            checkHeaderLength(h, header.constData(), terminator, f.size,
                              [fd](qint64 offset, qint64 n, char* dest) { return preadAll(fd, dest, n, offset); },
                              path);
        } catch (const DbfError& e) {
            f.broken = e;
            return f;
        }
    }
    int endByte = -1;
    f.held = countCommitted(fd, hl, rl, std::min(f.stored, (f.size - hl) / rl), f.size, &endByte);
    const qint64 end = hl + f.held * rl;
    f.closed = end < f.size && endByte == quint8(kEndOfFile);
    if (end < f.size && endByte != kEndOfFile)
        f.loose = f.size - end;
    return f;
}

QString shownFile(const QString& path) { return QDir::toNativeSeparators(path); }

constexpr qint64 kCopyBlock = qint64(1) << 20;  // a table is copied and compared a block at a time

// Whether the file at `copy` holds the `size` bytes of the file on `fd`, and nothing else.
bool holdsBytesOf(const QString& copy, int fd, qint64 size) {
    QFile other(copy);
    if (!other.open(QIODevice::ReadOnly) || other.size() != size)
        return false;
    QByteArray mine(std::min(size, kCopyBlock), Qt::Uninitialized);
    QByteArray theirs(mine.size(), Qt::Uninitialized);
    for (qint64 at = 0; at < size;) {
        const qint64 n = std::min(kCopyBlock, size - at);
        if (preadAll(fd, mine.data(), n, at) != n || other.read(theirs.data(), n) != n ||
            std::memcmp(mine.constData(), theirs.constData(), size_t(n)) != 0)
            return false;
        at += n;
    }
    return true;
}

// Copies the `size` bytes of the file on `fd` into a new file beside `target`, named as
// files::tempPathBeside names it, and syncs it: a block at a time, so a table of any size takes
// one block of memory. Returns its path; on failure nothing is left behind, the result is empty,
// errno says why and *reading tells whether it was the table that could not be read.
QString copyBeside(int fd, qint64 size, const QString& target, bool* reading) {
    *reading = false;
    QString temp;
    int out = -1;
    // Another process may take the fresh name between the look and the open: take the next one.
    for (int attempt = 0; attempt < 10 && out < 0; ++attempt) {
        temp = files::tempPathBeside(target);
        out = ::open(encodedPath(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (out < 0 && errno != EEXIST)
            break;
    }
    if (out < 0)
        return QString();
    QByteArray block(std::min(size, kCopyBlock), Qt::Uninitialized);
    bool written = true;
    for (qint64 at = 0; at < size && written;) {
        const qint64 n = std::min(kCopyBlock, size - at);
        const qint64 got = preadAll(fd, block.data(), n, at);
        if (got != n) {
            *reading = true;
            if (got >= 0)
                errno = EIO;  // the file ended before its size: cut meanwhile
            written = false;
            break;
        }
        written = files::writeAll(out, block.constData(), n);
        at += n;
    }
    written = written && ::fsync(out) == 0;
    int error = errno;
    if (!files::closeWritten(out) && written) {
        written = false;
        error = errno;
    }
    if (written)
        return temp;
    ::unlink(encodedPath(temp).constData());
    errno = error;
    return QString();
}

// Keeps the file on `fd`, the table at `path`, as it stands in a file beside the table that no
// other file has the name of (in any letter case): "<name>.damaged", "<name>.damaged-2", ... One
// such file that already holds the same bytes (kept by an earlier run that met the same damage,
// or by one that made the copy and then wrote nothing) is kept instead of another. With the
// table's lock held, no other copy of the program picks the same name meanwhile. Returns the
// copy's path; throws DbfError when it cannot be made (nothing is left behind then).
QString keepAsFound(int fd, const QString& path, qint64 size) {
    const QFileInfo table(path);
    QString copy;
    for (int n = 1; copy.isEmpty(); ++n) {
        const QString name = table.fileName() + (n == 1 ? QStringLiteral(".damaged") : QStringLiteral(".damaged-%1").arg(n));
        const QString found = files::findInFolder(table.path(), name);
        if (found.isEmpty())
            copy = QDir(table.path()).filePath(name);
        else if (holdsBytesOf(QDir(table.path()).filePath(found), fd, size))
            return QDir(table.path()).filePath(found);
    }
    const QString refused = QStringLiteral("Таблицю %1 пошкоджено, і зберегти її копію %2 перед записом не вдалося, тож "
                                           "нічого не записано")
                                .arg(shownFile(path), shownFile(copy));
    bool reading = false;
    const QString temp = copyBeside(fd, size, copy, &reading);
    if (temp.isEmpty() && reading) {
        const int e = errno;
        throw DbfError(Fault::CannotRead, path, QStringLiteral("cannot read the table to keep it: %1").arg(errnoText(e)),
                       files::failureText(refused, e));
    }
    if (temp.isEmpty() || ::rename(encodedPath(temp).constData(), encodedPath(copy).constData()) != 0) {
        const int e = errno;
        if (!temp.isEmpty())
            ::unlink(encodedPath(temp).constData());
        throw DbfError(Fault::CannotWrite, path, QStringLiteral("cannot keep the table as %1: %2").arg(copy, errnoText(e)),
                       files::failureText(refused, e));
    }
    return copy;
}

QString foundText(const QString& path, const BodyFinding& f) { return recordsFoundText(path, f.stored, f.held, f.loose); }

// What the user is told of a finding, in two tenses: `written` when it is told after the write
// that put the header right (the write ran under a lock, and the box waited for the last lock to
// go), else before that write.
QString bodyText(const QString& path, const BodyFinding& f, const QString& copy, bool written) {
    QStringList lines{foundText(path, f)};
    lines << (written ? QStringLiteral("Записи, що є у файлі цілими, лишилися в таблиці, а її заголовок виправлено.")
                      : QStringLiteral("Записи, що є у файлі цілими, лишаються в таблиці, а її заголовок буде виправлено."));
    if (!copy.isEmpty())
        lines << (written ? QStringLiteral("Перед записом файл у тому вигляді, в якому його знайдено, збережено як %1, "
                                           "бо байти поза цілими записами запис міг перезаписати.")
                          : QStringLiteral("Файл у тому вигляді, в якому його знайдено, збережено як %1, бо байти поза "
                                           "цілими записами буде перезаписано."))
                     .arg(shownFile(copy));
    if (f.stored > f.held)
        lines << QStringLiteral("Якщо записів має бути більше, відновіть таблицю з архівної копії.");
    return lines.join(QStringLiteral("\r\n"));
}

// A finding to tell: its first line (the file and what was found, alike in the words of a read
// that found a table cut short), and the text before and after the write.
struct BodyTold {
    QString finding;
    QString before;
    QString after;
};

// The first line of a finding's text: what names it.
QString findingOf(const QString& text) { return text.section(QStringLiteral("\r\n"), 0, 0); }

std::mutex g_toldMutex;
QSet<QString> g_told;  // the findings told in this run
QSet<QString> g_toldFindings;  // their first lines, for a read that finds the same cut (tellCutShortOnce)
DamageTeller g_teller;

// Holds the table on `fd` (the file at `path`) against its header, with the table's lock held:
// keeps what a write would go over and gives the text to tell, once for one finding. Throws
// DbfError when the copy cannot be made.
//
// A header whose length does not match where the records begin is no finding a write could put
// right: with `refuseBroken` (a write to come) it is thrown (DbfError, Fault::Damaged, naming the
// file and what was found), else left to whoever reads the table, with nothing kept or told.
std::optional<BodyTold> settleBody(int fd, const QString& path, bool refuseBroken) {
    const std::optional<BodyFinding> found = examineBody(fd, path);
    if (found && found->broken) {
        if (refuseBroken)
            throw *found->broken;
        return std::nullopt;
    }
    struct stat st {};
    if (!found || !found->disagrees() || ::fstat(fd, &st) != 0)
        return std::nullopt;
    const QString finding = QStringLiteral("%1|%2|%3|%4|%5")
                                .arg(QFileInfo(path).absoluteFilePath())
                                .arg(quint64(st.st_dev))
                                .arg(quint64(st.st_ino))
                                .arg(found->stored)
                                .arg(found->size);
    const std::lock_guard<std::mutex> guard(g_toldMutex);
    if (g_told.contains(finding))
        return std::nullopt;
    const QString copy = found->loose > 0 ? keepAsFound(fd, path, found->size) : QString();
    g_told.insert(finding);
    g_toldFindings.insert(foundText(path, *found));
    return BodyTold{foundText(path, *found), bodyText(path, *found, copy, false), bodyText(path, *found, copy, true)};
}

// A box that fails must not fail the write the user asked for: the copy is made already.
void tellNow(const QString& text) noexcept {
    try {
        if (g_teller) {
            g_teller(text);
            return;
        }
    } catch (...) {
    }
    qWarning().noquote() << text;
}

// A box waits for a person, and another copy of the program would wait with it for a lock this
// thread holds (a statement's run of changes, a save, a replacement): the text is told once the
// thread holds no table lock. Told at once, it comes before the write that puts the header right;
// put off, after it, and says so.
void tellOfBody(const BodyTold& told) noexcept {
    try {
        const QString text = tableLocksHeldHere() ? told.after : told.before;
        afterTableLocks(told.finding, [text] { tellNow(text); });
    } catch (...) {
        qWarning().noquote() << told.before;
    }
}

// The check of a table about to be replaced whole, made before the locks of the replacement are
// taken, so that the box keeps no other copy of the program waiting. A read lock of the header keeps
// appends out as well. A file that cannot be opened or locked is left to TableLock to report.
void checkBeforeReplacement(const QString& path) {
    const int fd = openPath(path, O_RDONLY | O_NONBLOCK);  // whatever the path names, nothing waits here
    if (fd < 0)
        return;
    std::optional<BodyTold> text;
    const int command = lockHeader(fd, F_RDLCK);
    if (command >= 0) {
        try {
            text = settleBody(fd, path, false);
        } catch (...) {
            unlockHeader(fd, command);
            ::close(fd);
            throw;
        }
        unlockHeader(fd, command);
    }
    ::close(fd);
    if (text)
        tellOfBody(*text);
}

std::unique_ptr<SaveLock> checkedSaveLock(const QString& path, bool check) {
    if (check)
        checkBeforeReplacement(path);
    return std::make_unique<SaveLock>(QStringList{path});
}

}  // namespace

void setDamageTeller(DamageTeller teller) { g_teller = std::move(teller); }

namespace {
QSet<QString> g_toldCut;  // the cut tables told by tellCutShortOnce() in this run, by their text
}  // namespace

void tellCutShortOnce(const QString& text) {
    if (text.isEmpty())
        return;
    // A write's finding of the same cut, waiting or told, says more (the header put right, the copy
    // kept): the cut is not told beside it.
    const QString finding = findingOf(text);
    {
        const std::lock_guard<std::mutex> guard(g_toldMutex);
        if (g_toldCut.contains(text) || g_toldFindings.contains(finding))
            return;
        g_toldCut.insert(text);
    }
    try {
        afterTableLocks(finding, [text] { tellNow(text); });
    } catch (...) {
        qWarning().noquote() << text;
    }
}

void DbfFile::checkBody() {
    requireWritable();
    // The file open is the one refresh() last looked at: a descriptor keeps its file, so every
    // write of a run needs no system call to know it was checked.
    const std::pair<quint64, quint64> file = m_fileKey;
    if (file == m_checked)
        return;
    if (files::isTempPathBeside(m_path)) {
        m_checked = file;
        return;
    }
    std::optional<BodyTold> text;
    {
        const WriteLock lock(*this);
        text = settleBody(m_fd, m_path, true);
    }
    m_checked = file;
    if (text)
        tellOfBody(*text);
}

// ------------------------------------------------------------------------------------------------
// TableLock

TableLock::TableLock(const QString& path, Replacement replacement)
    : m_saves(checkedSaveLock(path, replacement == KeepsRecords)), m_path(path) {
    const QByteArray native = encodedPath(path);
    for (;;) {
        // A write lock needs a descriptor open for writing; a table this user may only read takes
        // a read lock, which keeps appends out just the same.
        short type = F_WRLCK;
        int fd;
        do
            fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);
        if (fd < 0 && (errno == EACCES || errno == EROFS)) {
            type = F_RDLCK;
            do
                fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
            while (fd < 0 && errno == EINTR);
        }
        if (fd < 0)
            cannotOpen(path, errno);
        const int command = lockHeader(fd, type);
        if (command < 0) {
            const int e = errno;
            ::close(fd);
            cannotLock(path, e);
        }
        // The file may have been replaced while this waited: the lock must be on the one there now.
        struct stat open {}, named {};
        if (::fstat(fd, &open) != 0 || ::stat(native.constData(), &named) != 0) {
            const int e = errno;
            unlockHeader(fd, command);
            ::close(fd);
            cannotOpen(path, e);
        }
        if (sameFile(open, named)) {
            m_fd = fd;
            m_command = command;
            return;
        }
        unlockHeader(fd, command);
        ::close(fd);
    }
}

TableLock::~TableLock() {
    unlockHeader(m_fd, m_command);
    ::close(m_fd);
}

// ------------------------------------------------------------------------------------------------
// DbfFile: opening and closing

DbfFile::DbfFile(const QString& path, Mode mode) : m_path(path), m_mode(mode) {
    m_fd = openPath(path, mode == ReadWrite ? O_RDWR : O_RDONLY);
    if (m_fd < 0)
        cannotOpen(path, errno);
    try {
        refresh();
    } catch (...) {
        close();
        throw;
    }
}

DbfFile::~DbfFile() {
    if (m_dirty && m_fd >= 0 && m_mode == ReadWrite) {
        try {
            finish();
        } catch (...) {
        }
    }
    close();
}

DbfFile::DbfFile(DbfFile&& other) noexcept
    : m_path(std::move(other.m_path)),
      m_mode(other.m_mode),
      m_fd(std::exchange(other.m_fd, -1)),
      m_header(std::move(other.m_header)),
      m_fileKey(other.m_fileKey),
      m_dirty(std::exchange(other.m_dirty, false)),
      m_holdLock(std::exchange(other.m_holdLock, false)),
      m_heldCommand(std::exchange(other.m_heldCommand, -1)),
      m_checked(other.m_checked),
      m_undo(std::exchange(other.m_undo, false)),
      m_overwritten(std::move(other.m_overwritten)),
      m_appended(std::move(other.m_appended)) {}

DbfFile& DbfFile::operator=(DbfFile&& other) noexcept {
    if (this != &other) {
        if (m_dirty && m_fd >= 0 && m_mode == ReadWrite) {
            try {
                finish();
            } catch (...) {
            }
        }
        close();
        m_path = std::move(other.m_path);
        m_mode = other.m_mode;
        m_fd = std::exchange(other.m_fd, -1);
        m_header = std::move(other.m_header);
        m_fileKey = other.m_fileKey;
        m_dirty = std::exchange(other.m_dirty, false);
        m_holdLock = std::exchange(other.m_holdLock, false);
        m_heldCommand = std::exchange(other.m_heldCommand, -1);
        m_checked = other.m_checked;
        m_undo = std::exchange(other.m_undo, false);
        m_overwritten = std::move(other.m_overwritten);
        m_appended = std::move(other.m_appended);
    }
    return *this;
}

void DbfFile::close() noexcept {
    releaseLock();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void DbfFile::fail(const QString& what) const { throw DbfError(m_path, what); }

void DbfFile::outOfRange(qint64 index) const {
    fail(Fault::CannotRead, QStringLiteral("record %1 is out of range (%2 records)").arg(index).arg(m_header.recordCount),
         QStringLiteral("Запису %1 у таблиці %2 немає: у ній %3.")
             .arg(QString::number(index + 1), m_path, text::counted(m_header.recordCount, QStringLiteral("запис"),
                                                                    QStringLiteral("записи"), QStringLiteral("записів"))));
}

void DbfFile::fail(Fault fault, const QString& what, const QString& userText) const {
    throw DbfError(fault, m_path, what, userText);
}

void DbfFile::failErrno(Fault fault, int error, const QString& what) const {
    const QString user = fault == Fault::CannotWrite
                             ? files::cannotWriteText(m_path, error)
                             : QStringLiteral("Не вдається прочитати файл %1: %2.").arg(m_path, files::reasonOf(error));
    fail(fault, QStringLiteral("%1: %2").arg(what, errnoText(error)), user);
}

void DbfFile::requireWritable() const {
    if (m_fd < 0)
        fail(QStringLiteral("the file is not open"));
    if (m_mode != ReadWrite)
        fail(QStringLiteral("the file is open for reading only"));
}

void DbfFile::setWriteHookForTesting(WriteHook hook) { g_writeHook = hook; }

void DbfFile::writeBytes(const char* data, qint64 size, qint64 offset, int* writes) {
    m_dirty = true;
    if (!files::writeAt(m_fd, data, size, offset))
        failErrno(Fault::CannotWrite, errno, offset < m_header.headerLength
                                                  ? QStringLiteral("cannot write the header")
                                                  : QStringLiteral("cannot write at byte %1").arg(offset));
    if (writes && g_writeHook)
        g_writeHook(++*writes);
}

namespace {

[[noreturn]] void cannotReadHeader(const QString& path, int e) {
    throw DbfError(Fault::CannotRead, path, QStringLiteral("cannot read: %1").arg(errnoText(e)),
                   QStringLiteral("Не вдається прочитати файл %1: %2.").arg(path, files::reasonOf(e)));
}

// The header of the file on `fd` of `size` bytes, judged with the bytes that follow it.
Header headerOf(int fd, qint64 size, const QString& path) {
    QByteArray bytes(int(std::min<qint64>(size, kHeaderFixed)), Qt::Uninitialized);
    qint64 got = preadAll(fd, bytes.data(), bytes.size(), 0);
    if (got < 0)
        cannotReadHeader(path, errno);
    bytes.truncate(got);
    if (bytes.size() == kHeaderFixed) {
        const int headerLength = le16(bytes.constData() + 8);
        const int wanted = int(std::min<qint64>(size, headerLength));
        if (wanted > kHeaderFixed) {
            bytes.resize(wanted);
            got = preadAll(fd, bytes.data() + kHeaderFixed, wanted - kHeaderFixed, kHeaderFixed);
            if (got < 0)
                cannotReadHeader(path, errno);
            bytes.truncate(kHeaderFixed + got);
        }
    }
    int terminator = 0;
    Header h = parseDescriptors(bytes, size, path, &terminator);
    checkHeaderLength(h, bytes.constData(), terminator, size,
                      [fd](qint64 offset, qint64 n, char* dest) { return preadAll(fd, dest, n, offset); }, path);
    return h;
}

}  // namespace

Header readHeader(int fd, const QString& fileName) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        cannotReadHeader(fileName, errno);
    return headerOf(fd, st.st_size, fileName);
}

void DbfFile::refresh() {
    if (m_fd < 0)
        fail(QStringLiteral("the file is not open"));
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        failErrno(Fault::CannotRead, errno, QStringLiteral("cannot read"));
    if (!S_ISREG(st.st_mode))
        fail(Fault::NotATable, QStringLiteral("not a file"), QStringLiteral("%1 не є файлом таблиці.").arg(m_path));
    m_fileKey = {quint64(st.st_dev), quint64(st.st_ino)};
    const qint64 size = st.st_size;
    Header h = headerOf(m_fd, size, m_path);
    // A normal file ends one end byte after the counted records: nothing to look at then.
    if (h.recordCount == h.storedCount && size >= h.headerLength + (h.recordCount + 1) * h.recordLength) {
        m_header = h;  // committedCount() reads the layout from the member
        int endByte = 0;
        h.recordCount = committedCount(h.recordCount, size, &endByte);
    }
    m_header = std::move(h);
}

namespace {

// The table on `fd` (the file at `path`) held against its header under the table's read lock, when
// it is cut short; empty otherwise, and when it cannot be locked (whoever writes it reports that).
std::optional<BodyFinding> cutFinding(int fd, const QString& path) {
    const int command = lockHeader(fd, F_RDLCK);
    if (command < 0)
        return std::nullopt;
    std::optional<BodyFinding> found;
    try {
        found = examineBody(fd, path);
    } catch (...) {
        unlockHeader(fd, command);
        throw;
    }
    unlockHeader(fd, command);
    if (!found || !found->cutShort())
        return std::nullopt;
    return found;
}

}  // namespace

std::optional<DbfFile::CutShort> DbfFile::cutShort() const {
    if (m_fd < 0 || m_header.storedCount <= m_header.recordCount)
        return std::nullopt;
    const std::optional<BodyFinding> found = cutFinding(m_fd, m_path);
    if (!found)
        return std::nullopt;
    QStringList lines{foundText(m_path, *found)};
    lines << (found->closed ? QStringLiteral("Після цих записів файл закінчується, тож у вікнах, друці й файлах, "
                                             "зроблених з цієї таблиці, решти записів немає.")
                            : QStringLiteral("Файл обірвано: програма читає лише записи, що є в ньому цілими, тож у "
                                             "вікнах, друці й файлах, зроблених з цієї таблиці, решти записів немає."));
    lines << QStringLiteral("Якщо записів має бути більше, відновіть таблицю з архівної копії.");
    return CutShort{found->stored, found->held, lines.join(QStringLiteral("\r\n"))};
}

QString DbfFile::cutShortText() const {
    const std::optional<CutShort> found = cutShort();
    return found ? found->text : QString();
}

void DbfFile::requireNotCut() const {
    if (m_fd < 0 || m_header.storedCount <= m_header.recordCount)
        return;
    const std::optional<BodyFinding> found = cutFinding(m_fd, m_path);
    if (!found)
        return;
    fail(Fault::Damaged,
         QStringLiteral("cut short: the header counts %1 records, the file holds %2 whole and %3 bytes more")
             .arg(found->stored)
             .arg(found->held)
             .arg(found->loose),
         foundText(m_path, *found) +
             (found->closed ? QStringLiteral(" Решти записів у файлі немає, тож таблицю не прочитано: відновіть її з "
                                             "архівної копії.")
                            : QStringLiteral(" Файл обірвано, тож таблицю не прочитано: відновіть її з архівної копії.")));
}

qint64 DbfFile::committedCount(qint64 count, qint64 size, int* endByte) const {
    return countCommitted(m_fd, m_header.headerLength, m_header.recordLength, count, size, endByte);
}

// ------------------------------------------------------------------------------------------------
// Files from outside

CodePage codePageOf(quint8 language, CodePage unsaid) {
    switch (language) {
    case 0x26:
    case 0x65:
        return CodePage::Dos;
    case 0x57:
    case 0xC9:
    case 0x03:
        return CodePage::Windows;
    default:
        return unsaid;
    }
}

namespace {

bool blankField(const Field& f, const char* p) {
    for (int i = 0; i < f.length; ++i)
        if (!isBlankByte(p[i]))
            return false;
    return true;
}

// The digits a number's text has after its point, trailing zeros not counted: what the field would
// have to round away.
int decimalsOf(const Field& f, const char* p) {
    const char* e = p + f.length;
    while (e > p && isBlankByte(e[-1]))
        --e;
    const char* point = std::find_if(p, e, [](char c) { return c == '.' || c == ','; });
    if (point == e)
        return 0;
    while (e > point + 1 && e[-1] == '0')
        --e;
    return int(e - point - 1);
}

constexpr const char* kRounded = "has more decimals than its field";

// Why a non-blank value of a numeric, date or logical field does not read as one; null when it does
// (or the field is of another type). A number with more decimal places than its field declares
// reads, but only rounded: every reader would show, sum or store another amount than the file holds.
const char* unreadable(const Field& f, const char* record) {
    const char* p = record + f.offset;
    switch (f.type) {
    case 'N':
    case 'F': {
        // GDAL writes a number it has no value for as asterisks: every reader reads it empty.
        if (blankField(f, p) ||
            std::all_of(p, p + f.length, [](char c) { return c == '*' || isBlankByte(c); }))
            return nullptr;
        QVariant v;
        if (!parseNumber(f, p, &v))
            return "not a number";
        return decimalsOf(f, p) > f.decimals ? kRounded : nullptr;
    }
    case 'D': {
        if (blankField(f, p) || std::all_of(p, p + f.length, [](char c) { return c == '0'; }))
            return nullptr;  // some writers mark an empty date with zeros
        return DbfFile::decode(f, record).isNull() ? "not a date" : nullptr;
    }
    case 'L':
        if (isBlankByte(*p) || *p == '?')
            return nullptr;  // dBase's own mark of a logical never set
        return DbfFile::decode(f, record).isNull() ? "not a logical value" : nullptr;
    default:
        return nullptr;
    }
}

}  // namespace

void DbfFile::requireWhole() const {
    if (m_fd < 0)
        fail(QStringLiteral("the file is not open"));
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        failErrno(Fault::CannotRead, errno, QStringLiteral("cannot read"));
    const qint64 size = st.st_size;
    const Header& h = m_header;
    const qint64 whole = (size - h.headerLength) / h.recordLength;
    if (whole < h.storedCount)
        fail(Fault::Damaged,
             QStringLiteral("the file holds %1 whole records of the %2 its header counts").arg(whole).arg(h.storedCount),
             QStringLiteral("Файл %1 пошкоджено: він обривається на записі %2 з %3.")
                 .arg(m_path)
                 .arg(whole + 1)
                 .arg(h.storedCount));
    int endByte = 0;
    const qint64 held = committedCount(h.storedCount, size, &endByte);
    if (held > h.storedCount)
        fail(Fault::Damaged,
             QStringLiteral("%1 whole records follow the %2 its header counts").arg(held - h.storedCount).arg(h.storedCount),
             QStringLiteral("Файл %1 пошкоджено: у ньому %2, а в заголовку зазначено %3.")
                 .arg(m_path,
                      text::counted(held, QStringLiteral("запис"), QStringLiteral("записи"), QStringLiteral("записів")),
                      QString::number(h.storedCount)));

    QVector<const Field*> judged;
    for (const Field& f : h.fields)
        if (f.type == 'N' || f.type == 'F' || f.type == 'D' || f.type == 'L')
            judged << &f;
    if (judged.isEmpty() || h.storedCount == 0)
        return;
    const qint64 rl = h.recordLength;
    const qint64 perBlock = std::max<qint64>(1, (qint64(1) << 16) / rl);
    QByteArray block(int(perBlock * rl), Qt::Uninitialized);
    for (qint64 first = 0; first < h.storedCount; first += perBlock) {
        const qint64 want = std::min(perBlock, h.storedCount - first);
        const qint64 got = preadAll(m_fd, block.data(), want * rl, h.headerLength + first * rl);
        if (got < 0)
            failErrno(Fault::CannotRead, errno, QStringLiteral("cannot read"));
        if (got < want * rl)
            fail(Fault::Damaged, QStringLiteral("the file was cut while it was read"),
                 QStringLiteral("Файл %1 пошкоджено: він коротший, ніж зазначено в заголовку.").arg(m_path));
        for (qint64 k = 0; k < want; ++k) {
            const char* rec = block.constData() + k * rl;
            if (isDeletedRecord(rec))
                continue;
            for (const Field* f : judged) {
                if (const char* why = unreadable(*f, rec)) {
                    int n = f->length;
                    const char* p = rec + f->offset;
                    while (n > 0 && isBlankByte(p[n - 1]))
                        --n;
                    const QString shown = text::fromCp1251(p, n).trimmed();
                    const qint64 number = first + k + 1;
                    const bool rounded = why == kRounded;
                    fail(Fault::BadValue,
                         rounded ? QStringLiteral("record %1, field %2: \"%3\" %4 (%5)")
                                       .arg(number)
                                       .arg(f->name, shown, QLatin1String(why))
                                       .arg(f->decimals)
                                 : QStringLiteral("record %1, field %2: \"%3\" is %4")
                                       .arg(number)
                                       .arg(f->name, shown, QLatin1String(why)),
                         rounded ? QStringLiteral("Файл %1 пошкоджено: значення «%2» поля %3 у записі %4 має більше "
                                                  "десяткових знаків, ніж поле (%5): його неможливо прочитати без "
                                                  "округлення.")
                                       .arg(m_path, shown, f->name)
                                       .arg(number)
                                       .arg(f->decimals)
                                 : QStringLiteral("Файл %1 пошкоджено: значення «%2» поля %3 у записі %4 неможливо прочитати.")
                                       .arg(m_path, shown, f->name)
                                       .arg(number));
                }
            }
        }
    }
}

bool DbfFile::fitsDecimals(const Field& f, const QVariant& v) {
    if ((f.type != 'N' && f.type != 'F') || v.isNull())
        return true;
    QString text;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double x = v.toDouble();
        if (!std::isfinite(x))
            return true;  // encode() refuses it anyway
        // The shortest text that reads back as the same double: the decimals the value really has.
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
        if (r.ec != std::errc())
            return true;
        text = QString::fromLatin1(buf, int(r.ptr - buf));
    } else if (v.metaType() == QMetaType::fromType<Currency>()) {
        text = v.value<Currency>().toString(4);
    } else if (isTextType(v.typeId())) {
        text = textOf(v).trimmed();
    } else {
        return true;  // whole numbers, booleans
    }
    const qsizetype point = std::max(text.indexOf(u'.'), text.indexOf(u','));
    if (point < 0)
        return true;
    qsizetype end = text.size();
    while (end > point + 1 && text[end - 1] == u'0')
        --end;
    return end - point - 1 <= f.decimals;
}

namespace {

QString fieldText(const Field& f) {
    return f.decimals > 0 ? QStringLiteral("%1(%2.%3)").arg(QChar::fromLatin1(f.type)).arg(f.length).arg(f.decimals)
                          : QStringLiteral("%1(%2)").arg(QChar::fromLatin1(f.type)).arg(f.length);
}

const Field* namedField(const QVector<Field>& fields, const QString& name) {
    const auto it = std::find_if(fields.cbegin(), fields.cend(),
                                 [&](const Field& f) { return f.name.compare(name, Qt::CaseInsensitive) == 0; });
    return it == fields.cend() ? nullptr : &*it;
}

}  // namespace

QString DbfFile::columnsDiffer(const QVector<Field>& file, const QVector<Field>& wanted) {
    QStringList out;
    for (const Field& w : wanted) {
        const Field* f = namedField(file, w.name);
        if (!f)
            out << QStringLiteral("no %1 %2").arg(w.name, fieldText(w));
        else if (f->type != w.type || f->length != w.length || f->decimals != w.decimals)
            out << QStringLiteral("%1 %2, not %3").arg(w.name, fieldText(*f), fieldText(w));
    }
    for (const Field& f : file)
        if (!namedField(wanted, f.name))
            out << QStringLiteral("extra %1 %2").arg(f.name, fieldText(f));
    if (out.isEmpty() && file.size() != wanted.size())  // a name the file gives twice
        out << QStringLiteral("%1 columns, not %2").arg(file.size()).arg(wanted.size());
    return out.join(QStringLiteral("; "));
}

bool DbfFile::replacedOnDisk() const {
    struct stat open {}, named {};
    if (::fstat(m_fd, &open) != 0)
        failErrno(Fault::CannotRead, errno, QStringLiteral("cannot read"));
    if (::stat(encodedPath(m_path).constData(), &named) != 0) {
        if (errno == ENOENT)
            cannotOpen(m_path, ENOENT);  // removed: the rows would go to a file nobody sees
        return false;  // cannot tell: keep to the file we have
    }
    return !sameFile(open, named);
}

void DbfFile::reopen() {
    const int fd = openPath(m_path, m_mode == ReadWrite ? O_RDWR : O_RDONLY);
    if (fd < 0)
        cannotOpen(m_path, errno);
    const QByteArray before = signature();
    // A run's lock belongs to the descriptor that goes: the run takes it again on the new one.
    if (m_heldCommand >= 0)
        unlockHeader(m_fd, std::exchange(m_heldCommand, -1));
    ::close(m_fd);
    m_fd = fd;
    m_dirty = false;  // whatever was written went to the file that was replaced
    m_overwritten.clear();
    m_appended.clear();
    refresh();
    if (signature() != before)
        fail(Fault::Layout, QStringLiteral("the table was replaced by one of another layout"),
             QStringLiteral("Таблицю %1 замінила інша програма, і її структура тепер інша; повторіть дію.").arg(m_path));
}

void DbfFile::create(const QString& path, const QVector<Field>& fields, quint8 language) {
    auto fail = [&](const QString& what) -> void { throw DbfError(path, what); };
    if (fields.isEmpty())
        fail(QStringLiteral("cannot create a table without fields"));
    const qint64 headerLength = kHeaderFixed + qint64(fields.size()) * kDescriptorSize + 1;
    if (headerLength > 0xFFFF)
        fail(QStringLiteral("cannot create a table of %1 fields").arg(fields.size()));
    QByteArray bytes(int(headerLength + 1), '\0');
    char* p = bytes.data();
    qint64 recordLength = 1;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const Field& f = fields[i];
        const QByteArray name = text::toCp1251(f.name);
        bool nameOk = !name.isEmpty() && name.size() <= 10;
        for (qsizetype k = 0; nameOk && k < f.name.size(); ++k)
            nameOk = f.name[k].unicode() > 0x20 && text::cp1251Byte(f.name[k]) >= 0;
        if (!nameOk)
            fail(QStringLiteral("field %1: \"%2\" is not a field name").arg(i + 1).arg(f.name));
        for (qsizetype k = 0; k < i; ++k)
            if (fields[k].name.compare(f.name, Qt::CaseInsensitive) == 0)
                fail(QStringLiteral("field %1: the name %2 is used twice").arg(i + 1).arg(f.name));
        bool sizeOk = false;
        switch (f.type) {
        case 'C':
            sizeOk = f.length >= 1 && f.length <= 254;
            break;
        case 'N':
        case 'F':
            sizeOk = f.length >= 1 && f.length <= 20 && f.decimals >= 0 &&
                     (f.decimals == 0 || f.decimals <= f.length - 2);
            break;
        case 'D':
            sizeOk = f.length == 8;
            break;
        case 'L':
            sizeOk = f.length == 1;
            break;
        default:
            fail(QStringLiteral("field %1 (%2): type %3 cannot be created").arg(i + 1).arg(f.name).arg(QChar::fromLatin1(f.type)));
        }
        if (!sizeOk)
            fail(QStringLiteral("field %1: invalid size %2").arg(i + 1).arg(layoutText(f)));
        char* d = p + kHeaderFixed + i * kDescriptorSize;
        std::memcpy(d, name.constData(), size_t(name.size()));
        d[11] = f.type;
        d[16] = char(f.length);
        d[17] = (f.type == 'N' || f.type == 'F') ? char(f.decimals) : '\0';
        recordLength += f.length;
    }
    if (recordLength > 0xFFFF)
        fail(QStringLiteral("the record of %1 bytes is too long").arg(recordLength));
    const QDate today = QDate::currentDate();
    p[0] = 0x03;
    p[1] = char(std::clamp(today.year() - 1900, 0, 255));
    p[2] = char(today.month());
    p[3] = char(today.day());
    putLe32(p + 4, 0);
    putLe16(p + 8, quint16(headerLength));
    putLe16(p + 10, quint16(recordLength));
    p[29] = char(language);
    p[headerLength - 1] = kTerminator;
    p[headerLength] = kEndOfFile;

    // Written beside the target and renamed over it (over whatever spelling of the name is on disk),
    // so a reader never meets half a header.
    const QString temp = files::writeBeside(path, bytes);
    if (temp.isEmpty()) {
        const int e = errno;
        throw DbfError(Fault::CannotWrite, path, QStringLiteral("cannot create: %1").arg(errnoText(e)),
                       files::cannotCreateText(path, e));
    }
    try {
        files::replaceFile(temp, path);
    } catch (const files::FileError& e) {
        throw DbfError(Fault::CannotWrite, path, e.message(), QStringLiteral("Не вдається створити файл %1.").arg(path));
    }
}

// ------------------------------------------------------------------------------------------------
// Layout

int DbfFile::fieldIndex(const QString& name) const {
    for (qsizetype i = 0; i < m_header.fields.size(); ++i)
        if (m_header.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

FileIdentity DbfFile::identity() const {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return {};
    return identityFromStat(st);
}

QByteArray DbfFile::signature() const { return signatureOf(m_header.fields); }

QByteArray DbfFile::signatureOf(const QVector<Field>& fields) {
    QByteArray out;
    for (const Field& f : fields) {
        out += f.name.toUpper().toUtf8();
        out += '\0';
        out += f.type;
        char n[3];
        putLe16(n, quint16(f.length));
        n[2] = char(f.decimals);
        out.append(n, 3);
    }
    return out;
}

// ------------------------------------------------------------------------------------------------
// Reading

qint64 DbfFile::readRaw(qint64 first, qint64 count, char* dest) const {
    if (m_fd < 0)
        fail(QStringLiteral("the file is not open"));
    if (first < 0 || count <= 0 || first >= m_header.recordCount)
        return 0;
    count = std::min(count, m_header.recordCount - first);
    const qint64 bytes = count * m_header.recordLength;
    const qint64 got = preadAll(m_fd, dest, bytes, m_header.headerLength + first * m_header.recordLength);
    if (got < 0)
        failErrno(Fault::CannotRead, errno, QStringLiteral("cannot read"));
    return got / m_header.recordLength;  // another program may have cut the file meanwhile
}

QByteArray DbfFile::readRecord(qint64 index) const {
    if (index < 0 || index >= m_header.recordCount)
        outOfRange(index);
    QByteArray out(m_header.recordLength, Qt::Uninitialized);
    if (readRaw(index, 1, out.data()) != 1)
        fail(Fault::CannotRead, QStringLiteral("record %1 could not be read").arg(index),
             QStringLiteral("Не вдається прочитати запис %1 таблиці %2: файл коротший, ніж має бути.").arg(index + 1).arg(m_path));
    return out;
}

bool DbfFile::isDeleted(qint64 index) const {
    if (index < 0 || index >= m_header.recordCount)
        outOfRange(index);
    char mark = 0;
    const qint64 got = preadAll(m_fd, &mark, 1, m_header.headerLength + index * m_header.recordLength);
    if (got != 1)
        fail(Fault::CannotRead, QStringLiteral("record %1 could not be read").arg(index),
             QStringLiteral("Не вдається прочитати запис %1 таблиці %2: файл коротший, ніж має бути.").arg(index + 1).arg(m_path));
    return mark == '*';
}

QVariantList DbfFile::readValues(qint64 index) const {
    const QByteArray record = readRecord(index);
    QVariantList out;
    out.reserve(m_header.fields.size());
    for (const Field& f : m_header.fields)
        out.push_back(decode(f, record.constData()));
    return out;
}

QVariant DbfFile::decode(const Field& f, const char* record, CodePage page) {
    if (page == CodePage::Windows || f.type == 'N' || f.type == 'F' || f.type == 'D' || f.type == 'L')
        return decode(f, record);
    const char* p = record + f.offset;
    int n = f.length;
    while (n > 0 && isBlankByte(p[n - 1]))
        --n;
    if (n == 0)
        return {};
    return QVariant(text::fromCp866(p, n));
}

QVariant DbfFile::decode(const Field& f, const char* record) {
    const char* p = record + f.offset;
    switch (f.type) {
    case 'N':
    case 'F': {
        QVariant v;
        parseNumber(f, p, &v);
        return v;
    }
    case 'D': {
        if (f.length != 8)
            return {};
        int parts[3] = {0, 0, 0};
        static constexpr int kStart[] = {0, 4, 6, 8};
        for (int k = 0; k < 3; ++k) {
            for (int i = kStart[k]; i < kStart[k + 1]; ++i) {
                if (p[i] < '0' || p[i] > '9')
                    return {};
                parts[k] = parts[k] * 10 + (p[i] - '0');
            }
        }
        const QDate date(parts[0], parts[1], parts[2]);
        return date.isValid() ? QVariant(date) : QVariant();
    }
    case 'L':
        switch (p[0]) {
        case 'T': case 't': case 'Y': case 'y':
            return QVariant(true);
        case 'F': case 'f': case 'N': case 'n':
            return QVariant(false);
        default:
            return {};
        }
    default: {
        int n = f.length;
        while (n > 0 && isBlankByte(p[n - 1]))
            --n;
        if (n == 0)
            return {};
        return QVariant(text::fromCp1251(p, n));
    }
    }
}

void DbfFile::encode(const Field& f, const QVariant& v, char* dest, const QString& fileName) {
    if (!v.isValid() || v.isNull()) {
        std::memset(dest, ' ', size_t(f.length));
        return;
    }
    switch (f.type) {
    case 'C':
        encodeText(f, v, dest, fileName);
        break;
    case 'N':
    case 'F':
        encodeNumber(f, v, dest, fileName);
        break;
    case 'D':
        encodeDate(f, v, dest, fileName);
        break;
    case 'L':
        encodeLogical(f, v, dest, fileName);
        break;
    default:
        fieldFail(fileName, f, QStringLiteral("fields of type %1 are not written").arg(QChar::fromLatin1(f.type)),
                  QStringLiteral("Програма не записує значень у"));
    }
}

// ------------------------------------------------------------------------------------------------
// Writing

qint64 DbfFile::append(const QVariantList& values) {
    requireWritable();
    if (values.size() > m_header.fields.size())
        fail(QStringLiteral("%1 values for %2 fields").arg(values.size()).arg(m_header.fields.size()));
    QByteArray record(m_header.recordLength, ' ');
    for (qsizetype i = 0; i < values.size(); ++i) {
        const Field& f = m_header.fields[i];
        encode(f, values[i], record.data() + f.offset, m_path);
    }
    return appendRaw(record.constData());
}

qint64 DbfFile::appendRaw(const char* record) { return appendRaw(record, 1); }

qint64 DbfFile::appendRaw(const char* records, qint64 n) {
    requireWritable();
    if (n <= 0)
        return m_header.recordCount;
    for (;;) {
        checkBody();  // again after reopen(): the table is another file then
        // Whoever replaced the table by rename held this lock until the rename: a file that is no
        // longer the one at the path is out of the table now, and the records go to its successor
        // (the lock is let go first: it belongs to the descriptor that reopen() closes).
        {
            const WriteLock lock(*this);
            if (!replacedOnDisk())
                return appendLocked(records, n);
        }
        reopen();
    }
}

qint64 DbfFile::appendLocked(const char* records, qint64 n) {
    const qint64 rl = m_header.recordLength;
    // Another program may have appended since we opened: the file's count is the one that
    // counts, with the records a writer killed before its count follow it.
    char fixed[kHeaderFixed];
    if (preadAll(m_fd, fixed, kHeaderFixed, 0) != kHeaderFixed)
        fail(Fault::CannotRead, QStringLiteral("cannot read the header"),
             QStringLiteral("Не вдається прочитати заголовок таблиці %1.").arg(m_path));
    if (le16(fixed + 8) != m_header.headerLength || le16(fixed + 10) != rl)
        fail(Fault::Layout, QStringLiteral("the table's layout changed while it was open"),
             QStringLiteral("Структуру таблиці %1 змінила інша програма під час роботи з нею; повторіть дію.").arg(m_path));
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        failErrno(Fault::CannotRead, errno, QStringLiteral("cannot read"));
    const qint64 size = st.st_size;
    const qint64 available = (size - m_header.headerLength) / rl;
    qint64 count = std::max<qint64>(0, std::min<qint64>(le32(fixed + 4), available));
    int endByte = -1;
    count = committedCount(count, size, &endByte);
    if (count + n >= 0xFFFFFFFFLL)
        fail(Fault::CannotWrite, QStringLiteral("the table is full"),
             QStringLiteral("Таблиця %1 заповнена до краю: більше записів у неї не додати.").arg(m_path));

    // Until the first byte of the first record goes in, the end byte at `end` keeps every reader
    // from the new records, whether it stops at that byte or at the count: so everything else
    // is written first. A file that ends there without the byte gets it first.
    const qint64 end = m_header.headerLength + count * rl;
    int writes = 0;
    const char eof = kEndOfFile;
    const qint64 bytes = rl * n;
    char stackBuffer[1024];
    QByteArray heapBuffer;
    char* buf = stackBuffer;
    if (bytes > qint64(sizeof stackBuffer)) {
        heapBuffer.resize(bytes);
        buf = heapBuffer.data();
    }
    std::memcpy(buf, records + 1, size_t(bytes - 1));
    buf[bytes - 1] = kEndOfFile;
    try {
        if (endByte != kEndOfFile)
            writeBytes(&eof, 1, end, &writes);
        writeBytes(buf, bytes, end + 1, &writes);
        writeBytes(records, 1, end, &writes);  // the records are part of the table from here on
        char countBytes[4];
        putLe32(countBytes, quint32(count + n));
        writeBytes(countBytes, 4, 4, &writes);
    } catch (const DbfError&) {
        // A full disk takes part of the records, or none: what did go in must not stay as a torn
        // tail, nor as records the caller is told were not stored.
        takeBackAppend(end, endByte, fixed + 4, size);
        throw;
    }
    m_header.storedCount = count + n;
    m_header.recordCount = count + n;
    if (m_undo)
        m_appended.push_back({count, n});
    return count;
}

void DbfFile::takeBackAppend(qint64 end, int endByte, const char* storedCount, qint64 size) noexcept {
    // Out of the table first, for readers that stop at the end byte and those that trust the
    // count; then the length, which only a file system that frees no space on a cut would refuse.
    if (endByte >= 0) {
        const char was = char(endByte);
        files::writeAt(m_fd, &was, 1, end);
    }
    files::writeAt(m_fd, storedCount, 4, 4);
    truncateTo(m_fd, size);
}

QByteArray DbfFile::readSpan(qint64 index, qint64 offset, qint64 size) const {
    QByteArray span(size, Qt::Uninitialized);
    if (preadAll(m_fd, span.data(), size, offset) != size)
        fail(Fault::CannotRead, QStringLiteral("record %1 could not be read").arg(index),
             QStringLiteral("Не вдається прочитати запис %1 таблиці %2: файл коротший, ніж має бути.").arg(index + 1).arg(m_path));
    return span;
}

void DbfFile::overwrite(const QByteArray& data, const QByteArray& before, qint64 offset, const QString& what) {
    m_dirty = true;
    if (!files::writeAt(m_fd, data.constData(), data.size(), offset)) {
        const int error = errno;
        files::writeAt(m_fd, before.constData(), before.size(), offset);  // a part may have gone in
        failErrno(Fault::CannotWrite, error, what);
    }
    if (m_undo)
        m_overwritten.push_back({offset, before});
}

void DbfFile::writeRecord(qint64 index, const QVariantList& values) {
    requireWritable();
    if (index < 0 || index >= m_header.recordCount)
        outOfRange(index);
    if (values.size() > m_header.fields.size())
        fail(QStringLiteral("%1 values for %2 fields").arg(values.size()).arg(m_header.fields.size()));
    QByteArray record(m_header.recordLength, ' ');
    for (qsizetype i = 0; i < values.size(); ++i) {
        const Field& f = m_header.fields[i];
        encode(f, values[i], record.data() + f.offset, m_path);
    }
    checkBody();
    const WriteLock lock(*this);
    requireInTable(index);
    // The deletion mark is not a value: it stays as it is.
    const qint64 at = m_header.headerLength + index * m_header.recordLength + 1;
    overwrite(record.mid(1), readSpan(index, at, m_header.recordLength - 1), at,
              QStringLiteral("cannot write record %1").arg(index));
}

void DbfFile::updateFields(qint64 index, const QVector<int>& fieldIndexes, const QVariantList& values) {
    requireWritable();
    if (index < 0 || index >= m_header.recordCount)
        outOfRange(index);
    if (fieldIndexes.size() != values.size())
        fail(QStringLiteral("%1 values for %2 fields").arg(values.size()).arg(fieldIndexes.size()));
    int lo = m_header.recordLength, hi = 0;
    for (int k : fieldIndexes) {
        if (k < 0 || k >= m_header.fields.size())
            fail(QStringLiteral("there is no field %1").arg(k));
        const Field& f = m_header.fields[k];
        lo = std::min(lo, f.offset);
        hi = std::max(hi, f.offset + f.length);
    }
    // Every value is encoded before anything is read or written, so a value that does not fit
    // leaves the record untouched.
    QByteArray encoded(m_header.recordLength, ' ');
    for (qsizetype i = 0; i < fieldIndexes.size(); ++i) {
        const Field& f = m_header.fields[fieldIndexes[i]];
        encode(f, values[i], encoded.data() + f.offset, m_path);
    }
    checkBody();
    const WriteLock lock(*this);
    // Nothing to change is still a record that must be in the table: the caller is told the
    // record holds those values.
    requireInTable(index);
    if (fieldIndexes.isEmpty())
        return;
    // One read and one write of the span the fields cover; the bytes read go back when the write
    // fails.
    const qint64 at = m_header.headerLength + index * m_header.recordLength + lo;
    const QByteArray before = readSpan(index, at, hi - lo);
    QByteArray span = before;
    for (int k : fieldIndexes) {
        const Field& f = m_header.fields[k];
        std::memcpy(span.data() + (f.offset - lo), encoded.constData() + f.offset, size_t(f.length));
    }
    overwrite(span, before, at, QStringLiteral("cannot write record %1").arg(index));
}

void DbfFile::setDeleted(qint64 index, bool deleted) {
    requireWritable();
    if (index < 0 || index >= m_header.recordCount)
        outOfRange(index);
    checkBody();
    const WriteLock lock(*this);
    requireInTable(index);
    const qint64 at = m_header.headerLength + index * m_header.recordLength;
    overwrite(QByteArray(1, deleted ? '*' : ' '), readSpan(index, at, 1), at,
              QStringLiteral("cannot write record %1").arg(index));
}

DbfFile::Standing DbfFile::standing() const {
    // The open file is the one refresh() last looked at: a descriptor keeps its file.
    struct stat named {};
    if (::stat(encodedPath(m_path).constData(), &named) != 0)
        // Anything but a missing file cannot be told: keep to the file we have.
        return errno == ENOENT ? Standing::Removed : Standing::InTable;
    return m_fileKey == std::pair<quint64, quint64>{quint64(named.st_dev), quint64(named.st_ino)} ? Standing::InTable
                                                                                                  : Standing::Replaced;
}

void DbfFile::requireInTable(qint64 index) const {
    switch (standing()) {
    case Standing::InTable:
        return;
    case Standing::Replaced:
        fail(Fault::Replaced,
             QStringLiteral("record %1 not found: the table was replaced since the file was opened").arg(index),
             QStringLiteral("Запису %1 у таблиці %2 не знайдено: таблицю тим часом замінено новою (її стиснула, "
                            "очистила чи заповнила заново інша копія програми). Нічого не записано.")
                 .arg(index + 1)
                 .arg(shownFile(m_path)));
    case Standing::Removed:
        fail(Fault::Replaced, QStringLiteral("record %1 not found: the table was removed since the file was opened").arg(index),
             QStringLiteral("Запису %1 у таблиці %2 не знайдено: файл таблиці тим часом вилучено. Нічого не записано.")
                 .arg(index + 1)
                 .arg(shownFile(m_path)));
    }
}

void DbfFile::holdLock() { m_holdLock = true; }

void DbfFile::releaseLock() noexcept {
    m_holdLock = false;
    if (m_heldCommand >= 0 && m_fd >= 0)
        unlockHeader(m_fd, m_heldCommand);
    m_heldCommand = -1;
}

void DbfFile::beginUndo() {
    m_undo = true;
    m_overwritten.clear();
    m_appended.clear();
}

void DbfFile::keepWrites() {
    m_undo = false;
    m_overwritten.clear();
    m_appended.clear();
}

void DbfFile::undoWrites() {
    const QVector<Overwritten> overwritten = std::exchange(m_overwritten, {});
    const QVector<Appended> appended = std::exchange(m_appended, {});
    m_undo = false;
    if (m_fd < 0 || m_mode != ReadWrite || (overwritten.isEmpty() && appended.isEmpty()))
        return;
    int failed = 0;
    // Under the table's lock, like the writes taken back; what a replacement of the table took
    // along is out of reach, and the file it left is nobody's.
    const WriteLock lock(*this);
    if (!outOfTable()) {
        // Records changed in place first: one of them may be an appended record that goes next.
        for (auto it = overwritten.crbegin(); it != overwritten.crend(); ++it)
            if (!files::writeAt(m_fd, it->bytes.constData(), it->bytes.size(), it->offset) && failed == 0)
                failed = errno;
    }
    if (!appended.isEmpty()) {
        if (!replacedOnDisk()) {
            const qint64 hl = m_header.headerLength;
            const qint64 rl = m_header.recordLength;
            char fixed[kHeaderFixed];
            struct stat st {};
            if (preadAll(m_fd, fixed, kHeaderFixed, 0) != kHeaderFixed || ::fstat(m_fd, &st) != 0)
                fail(Fault::CannotRead, QStringLiteral("cannot read the header"),
                     QStringLiteral("Не вдається прочитати заголовок таблиці %1.").arg(m_path));
            int endByte = -1;
            qint64 count = committedCount(std::clamp<qint64>(le32(fixed + 4), 0, (st.st_size - hl) / rl), st.st_size, &endByte);
            for (auto it = appended.crbegin(); it != appended.crend(); ++it) {
                if (it->first + it->count == count) {
                    // Nobody appended after these: the table ends before them again.
                    const char eof = kEndOfFile;
                    char countBytes[4];
                    putLe32(countBytes, quint32(it->first));
                    const qint64 end = hl + it->first * rl;
                    if (!files::writeAt(m_fd, &eof, 1, end) || !files::writeAt(m_fd, countBytes, 4, 4)) {
                        if (failed == 0)
                            failed = errno;
                        continue;
                    }
                    if (!truncateTo(m_fd, end + 1) && failed == 0)
                        failed = errno;
                    count = it->first;
                    continue;
                }
                // Another writer's records follow: these keep their places, out of use.
                const char mark = '*';
                for (qint64 r = it->first; r < it->first + it->count && r < count; ++r)
                    if (!files::writeAt(m_fd, &mark, 1, hl + r * rl) && failed == 0)
                        failed = errno;
            }
            m_header.storedCount = count;
            m_header.recordCount = count;
        }
    }
    if (failed != 0)
        failErrno(Fault::CannotWrite, failed, QStringLiteral("cannot take back a failed statement"));
}

void DbfFile::finish() {
    checkBody();
    const WriteLock lock(*this);
    // A file that is out of the table (replaced or removed meanwhile) is not worth a stamp.
    struct stat open {}, named {};
    if (::fstat(m_fd, &open) == 0 &&
        (::stat(encodedPath(m_path).constData(), &named) == 0 ? !sameFile(open, named) : errno == ENOENT)) {
        m_dirty = false;
        return;
    }
    char fixed[kHeaderFixed];
    if (preadAll(m_fd, fixed, kHeaderFixed, 0) != kHeaderFixed)
        fail(Fault::CannotRead, QStringLiteral("cannot read the header"),
             QStringLiteral("Не вдається прочитати заголовок таблиці %1.").arg(m_path));
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        failErrno(Fault::CannotRead, errno, QStringLiteral("cannot read"));
    const qint64 size = st.st_size;
    const qint64 available = (size - m_header.headerLength) / m_header.recordLength;
    const qint64 stored = le32(fixed + 4);
    int endByte = -1;
    const qint64 count = committedCount(std::max<qint64>(0, std::min<qint64>(stored, available)), size, &endByte);
    const QDate today = QDate::currentDate();
    char head[7] = {char(std::clamp(today.year() - 1900, 0, 255)), char(today.month()), char(today.day())};
    // The count of records a killed writer left uncounted goes in with the date.
    putLe32(head + 3, quint32(count));
    try {
        writeBytes(head, count == stored ? 3 : 7, 1, nullptr);
        if (endByte != kEndOfFile) {
            const char end = kEndOfFile;
            writeBytes(&end, 1, m_header.headerLength + count * m_header.recordLength, nullptr);
        }
    } catch (const DbfError&) {
        // The stamp is all that failed: the header goes back to what it said.
        files::writeAt(m_fd, fixed + 1, 7, 1);
        truncateTo(m_fd, size);
        throw;
    }
    m_header.year = today.year();
    m_header.month = today.month();
    m_header.day = today.day();
    m_header.storedCount = count;
    m_header.recordCount = count;
    m_dirty = false;
}

// ------------------------------------------------------------------------------------------------
// A damaged table kept aside

QString keepDamagedCopy(const QString& path) {
    const int fd = openPath(path, O_RDONLY);
    if (fd < 0)
        cannotOpen(path, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        cannotOpen(path, e);
    }
    try {
        const QString copy = keepAsFound(fd, path, qint64(st.st_size));
        ::close(fd);
        return copy;
    } catch (...) {
        ::close(fd);
        throw;
    }
}

}  // namespace dbf
