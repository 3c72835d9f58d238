#include "data/Helpers.h"

#include "platform/interaction/Interaction.h"
#include "platform/interaction/ScriptedInteraction.h"
#include "platform/sql/Connection.h"
#include "platform/text/Codec.h"
#include "platform/text/Printable.h"

#include <QDir>
#include <QFileInfo>

QVariant VarNvl(const QVariant& value, const QVariant& def) { return value.isNull() ? def : value; }

void ErrorMessage(const QString& text) { ia::ui().errorMessage(text); }

void ErrorMessage(const std::exception& e) { ia::ui().errorMessage(text::userMessageOf(e)); }

void failedLoad(const QString& own) {
    try {
        throw;
    } catch (const ia::SilentAbort&) {
        throw;
    } catch (const ia::ScriptError&) {
        throw;  // a test's script fell short: the test must fail on it
    } catch (const std::exception& e) {
        if (text::isWriteFailure(e))
            throw;
        // A damaged table is named with what was found in it; any other failure with its own words
        // for the user, which name the file (a text meant for no user adds nothing).
        QString shown = sql::loadFailureText(e, own);
        if (shown == own) {
            const QString reason = text::userMessageOf(e);
            if (reason != text::internalFaultText())
                shown += QStringLiteral("\r\n") + reason;
        }
        ia::ui().message(shown);
    } catch (...) {
        ia::ui().message(own);
    }
    throw ia::SilentAbort();
}

namespace {

// The tables are kept as the bytes of the reference tables and compared on the decoded text; the
// cp1251 codec gives every byte its own character, so nothing is lost either way.
struct ByteSwap {
    unsigned char from;
    unsigned char to;
};

QString swapBytes(const QString& text, const ByteSwap* table, size_t count) {
    QString result = text;
    for (QChar& c : result) {
        for (size_t i = 0; i < count; ++i) {
            if (c == text::cp1251Char(table[i].from)) {
                c = text::cp1251Char(table[i].to);
                break;
            }
        }
    }
    return result;
}

constexpr ByteSwap kFixUkr[] = {
    {0x07, 0xBA}, {0x5F, 0xB2}, {0x95, 0xBF}, {0xA1, 0xB2}, {0xA2, 0xB3},
    {0xAF, 0xAA}, {0xB0, 0xAF}, {0xB7, 0xBF}, {0xBF, 0xBA},
};
constexpr ByteSwap kFixUkrPrint[] = {
    {0x07, 0xBA}, {0x5F, 0xB3}, {0x95, 0xBF}, {0xA1, 0xB2}, {0xA2, 0xB3},
    {0xAF, 0xAF}, {0xB0, 0xAA}, {0xB7, 0xBF}, {0xBF, 0xBA},
};
constexpr ByteSwap kUkrIToLatin[] = {{0xB2, 'I'}, {0xB3, 'i'}};

}  // namespace

QString FixUkrLetters(const QString& text) { return swapBytes(text, kFixUkr, std::size(kFixUkr)); }

QString FixUkrLettersPrint(const QString& text) { return swapBytes(text, kFixUkrPrint, std::size(kFixUkrPrint)); }

QString StoredUkrLetters(const QString& typed) {
    QString result = typed;
    for (QChar& c : result) {
        switch (c.unicode()) {
        case u'ї': c = text::cp1251Char(0xB7); break;
        case u'Ї': c = text::cp1251Char(0xB0); break;
        case u'Ў': c = u'У'; break;
        case u'ў': c = u'у'; break;
        default:
            // The bytes the fix-ups read as other letters: typed, they would come back changed.
            for (const ByteSwap& swap : kFixUkr)
                if (c == text::cp1251Char(swap.from)) {
                    c = u' ';
                    break;
                }
        }
    }
    return result;
}

bool IsFixedBookName(const QString& bookFile, const QString& field) {
    // The books whose names some window, print or file of the program reads through the fix-ups
    // (a name read only raw everywhere is kept as typed). Every reader of these names reads them
    // through the fix-ups (ShownBookName), so that one name reads alike everywhere.
    struct Book {
        const char* file;
        const char* fields[4];
    };
    static const Book kBooks[] = {
        {"Bnk.dbf", {"Naz"}},
        {"Budget.dbf", {"NaVk"}},
        {"Klvid.dbf", {"Namek", "Namep"}},
        {"Pklvid.dbf", {"Namek", "Namep"}},
        {"PklvidMB.dbf", {"Namek", "Namep"}},
        {"TPklvkmb.dbf", {"Namek", "Namep", "Prim"}},
        {"Klstt.dbf", {"Namek", "Na"}},
        {"Kvk_mb.dbf", {"Namek", "Namep"}},
        {"Uzl.dbf", {"Namek"}},
        {"AccDisKr.dbf", {"Naz"}},
    };
    for (const Book& book : kBooks) {
        if (bookFile.compare(QLatin1String(book.file), Qt::CaseInsensitive) != 0)
            continue;
        for (const char* f : book.fields)
            if (field.compare(QLatin1String(f), Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

QString ShownBookName(const QString& bookFile, const QString& field, const QString& stored) {
    return IsFixedBookName(bookFile, field) ? FixUkrLetters(stored) : stored;
}

QString KeptBookName(const QString& bookFile, const QString& field, const QString& typed) {
    return IsFixedBookName(bookFile, field) ? StoredUkrLetters(typed) : typed;
}

QString sameCodes(const QStringList& columns) {
    QStringList parts;
    for (const QString& c : columns)
        parts << QStringLiteral("IFNULL(%1, 0) = IFNULL(:pa%2%3, 0)").arg(c, c.left(1).toUpper(), c.mid(1).toLower());
    return parts.join(QStringLiteral(" AND "));
}

QString UkrIToLatin(const QString& text) { return swapBytes(text, kUkrIToLatin, std::size(kUkrIToLatin)); }

namespace {

// What the DOS code page has nearest to a character of the Windows page it lacks: the treasury's
// programs print these texts, and a bare "?" there would read as a question nobody asked. Each is
// one character for one, so that a text that fits its field in the table fits it in the file:
// quotation marks and dashes become their plain forms, the ellipsis a full stop, a sign the letter
// it is drawn from (€ E, © C, ® R, ™ T, § S, ¶ P, ‰ %, ± +), and the letters of other Cyrillic
// alphabets the Ukrainian or Latin letter nearest in look or sound (Љ Л, Њ Н, Ђ and Џ Д, the first
// letters of how Ukrainian writes them).
struct OemNear {
    char16_t ch;
    char16_t near;
};
constexpr OemNear kOemNear[] = {
    {u'І', u'I'},  {u'і', u'i'},  {u'Ґ', u'Г'},  {u'ґ', u'г'},
    {u'«', u'"'},  {u'»', u'"'},  {u'“', u'"'},  {u'”', u'"'},  {u'„', u'"'},
    {u'‘', u'\''}, {u'’', u'\''}, {u'‚', u'\''}, {u'‹', u'\''}, {u'›', u'\''},
    {u'–', u'-'},  {u'—', u'-'},  {u'…', u'.'},  {u'•', u'∙'},  {u'¬', u'-'},
    {u'†', u'+'},  {u'‡', u'+'},  {u'±', u'+'},  {u'¦', u'|'},  {u'‰', u'%'},
    {u'€', u'E'},  {u'™', u'T'},  {u'©', u'C'},  {u'®', u'R'},  {u'§', u'S'},
    {u'¶', u'P'},  {u'µ', u'u'},
    {0x00AD, u'-'},  // the soft hyphen is a hyphen where the line breaks
    {u'Ѓ', u'Г'},  {u'ѓ', u'г'},  {u'Ќ', u'К'},  {u'ќ', u'к'},  {u'Ј', u'J'},
    {u'ј', u'j'},  {u'Ѕ', u'S'},  {u'ѕ', u's'},  {u'Љ', u'Л'},  {u'љ', u'л'},
    {u'Њ', u'Н'},  {u'њ', u'н'},  {u'Ђ', u'Д'},  {u'ђ', u'д'},  {u'Ћ', u'Ч'},
    {u'ћ', u'ч'},  {u'Џ', u'Д'},  {u'џ', u'д'},
};

char oemByte(QChar ch) {
    const int b = text::cp866Byte(ch);
    if (b >= 0)
        return char(b);
    for (const OemNear& n : kOemNear)
        if (ch.unicode() == n.ch)
            return char(text::cp866Byte(QChar(n.near)));
    // A character the Windows page lacks as well but has a near one of (an apostrophe U+02BC, a
    // minus U+2212): the DOS character for that one.
    if (const char16_t near = text::nearCp1251(ch.unicode()); near && near != ch.unicode())
        return oemByte(QChar(near));
    // Nothing near it (a character none of our tables holds): a blank, as a text field takes it.
    return ' ';
}

}  // namespace

QByteArray oemBytes(QChar ch) { return QByteArray(1, oemByte(ch)); }

QByteArray toOem(const QString& text) {
    QByteArray result;
    result.reserve(text.size());
    for (QChar c : text)
        result += oemByte(c);
    return result;
}

QByteArray WinToDosUkr(const QString& text) {
    // The DOS programs' letters, by the cp1251 byte of the character. Each entry is what the three
    // passes of the old conversion made of that byte, written down directly, except that a "!"
    // of the text is no longer taken for the byte 7 and turned into F9 as well.
    struct DosLetter {
        unsigned char win;
        unsigned char dos;
    };
    static constexpr DosLetter kDos[] = {
        {0x07, 0xF9},  // the tables' stand-in for є
        {0x5F, 0xF7},  // "_": the tables' stand-in for і, as ў
        {0x95, 0xF9},
        {0xAA, 0xF4},  // Є, read as Ї
        {0xB3, 0xF7},  // і, read as ў
        {0xBA, 0xF5},  // є, read as ї
        {0xBF, 0xF5},  // ї
    };
    QByteArray result;
    result.reserve(text.size());
    for (QChar c : text) {
        char out = 0;
        bool special = false;
        for (const DosLetter& d : kDos) {
            if (c == text::cp1251Char(d.win)) {
                out = char(d.dos);
                special = true;
                break;
            }
        }
        if (special)
            result += out;
        else
            result += oemByte(c);
    }
    return result;
}

DirectoryError::DirectoryError(Kind kind, const QString& message)
    : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message) {}

void CheckDirectory(const QString& path, bool create) {
    if (!path.isEmpty() && QFileInfo(path).isDir())
        return;
    if (!create)
        throw DirectoryError(DirectoryError::Missing, QStringLiteral("Відсутній каталог: ") + path);
    if (path.isEmpty() || !QDir().mkpath(path) || !QFileInfo(path).isDir())
        throw DirectoryError(DirectoryError::CannotCreate, QStringLiteral("Помилка утворення каталогу: ") + path);
}

QDate FirstDayOfMonth(const QDate& date) { return QDate(date.year(), date.month(), 1); }

QDate LastDayOfMonth(const QDate& date) { return QDate(date.year(), date.month(), date.daysInMonth()); }

QDate FirstDayOfQuarter(int year, int quarter) { return QDate(year, 3 * quarter - 2, 1); }

QDate LastDayOfQuarter(int year, int quarter) { return LastDayOfMonth(QDate(year, 3 * quarter, 1)); }
