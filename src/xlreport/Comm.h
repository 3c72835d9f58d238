#pragma once
// General routines of the report library: formatting with a stored list of values, version
// comparison, whole-word search, unique component names, the user's login name, the program's
// folder, the date in words, and the library's two message boxes.

#include "platform/interaction/Interaction.h"

#include <QDate>
#include <QDateTime>
#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <stdexcept>

class QObject;
class QWidget;

// A value of the wrong type for its format specifier, a missing value, or a bad specifier.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const QString& message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Raised when CompareVersions gets a second operand that is not a version.
class EVersionError : public std::runtime_error {
public:
    explicit EVersionError(const QString& message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A copy of a list of values of simple types (texts, integers, floating numbers, money), owned
// by the proxy: the values of one report parameter.
class TOpenArrayProxy {
public:
    TOpenArrayProxy() = default;
    explicit TOpenArrayProxy(const QVariantList& values) : m_values(values) {}
    int Count() const { return int(m_values.size()); }
    const QVariantList& Values() const { return m_values; }

private:
    QVariantList m_values;
};

// "dd.mm.yyyy hh:mm:ss".
QString DateTimeToText(const QDateTime& moment);
// The login name of the user running the program, up to 253 characters.
QString CurrentUserName();
// The text on one line: its line breaks (CR LF or a CR alone), a run of them with the blanks on
// either side, each one blank.
QString CrLfToSpace(const QString& text);
// True when Word occurs in Text as a whole word: at the start of Text or after a control character
// or a character of Left, and before the end, a control character or a character of Right.
bool FindWord(const QString& word, const QString& text, const QString& left, const QString& right);
// Name itself when the owner has no child of that name, else Name + "_" + the first free number.
QString UniqueComponentName(const QObject* owner, const QString& name);
// 1, 0 or -1, comparing the numbers of two version texts in turn. Throws EVersionError "versionY"
// when B is empty or does not begin with a number.
int CompareVersions(const QString& a, const QString& b);
// The format with every "%" specifier beyond the first `count` losing its "%" and the character
// after it; "%%" always stays, and so does a "%" at the very end.
QString DropSurplusSpecifiers(const QString& format, int count);
// The format filled with the proxy's values, after DropSurplusSpecifiers with their number. The
// specifiers are the classic ones: %[index:][-][width][.precision]type with d, u, x, e, f, g, n, m
// and s; "*" takes a width or precision from the values; "%%" is a percent sign. With no values
// the format comes back as DropSurplusSpecifiers left it. A value of the wrong type for its
// specifier raises EConvertError. Formats come from outside files: nothing here trusts them.
QString FormatProxy(const TOpenArrayProxy& proxy, const QString& format);
// The widget, or its first visible parent; nullptr when none in the chain is visible.
QWidget* VisibleFormHandle(QWidget* window);
// The bits of a flag set as an integer.
template <typename Enum>
int SetToInt(QFlags<Enum> set) {
    return int(set.toInt());
}

// The folder of the program file, with a trailing separator; computed once.
QString AppDir();
// " 5 березня 2024 р.": the day padded to two places with a blank, the month in the genitive.
QString DateInWords(const QDate& date);

// Button layouts of ButtonMessageBox, with the results their buttons give.
enum class MsgButtons {
    Ok,                // 1
    OkCancel,          // 1, 2
    AbortRetryIgnore,  // 3, 4, 5
    YesNoCancel,       // 6, 7, 2
    YesNo,             // 6, 7
    RetryCancel,       // 4, 2
};
// Hint icons: 0 none, 1 information, 2 warning, 3 error.
enum BalloonIcon { biNone = 0, biInformation = 1, biWarning = 2, biError = 3 };

// A message box whose buttons carry the given captions and hints (up to three; a missing caption
// keeps the button's usual text). Returns the result of the chosen button (see MsgButtons).
int ButtonMessageBox(QWidget* owner, const QString& text, const QString& caption, ia::Icon icon, MsgButtons buttons,
                     const QList<int>& icons, const QStringList& hints, const QStringList& captions);
// Writes "ErrorBox: " + text to the debug output, then shows the error box captioned "Помилка!".
void ErrorBox(QWidget* owner, const QString& text);
