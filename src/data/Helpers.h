#pragma once
// Small stateless helpers the whole program shares: empty table values, the error box, the letter
// fix-ups between the program, its reference tables and the DOS programs of the treasury, the test
// of a folder, and the bounds of months and quarters.

#include "platform/text/UserError.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <stdexcept>

// `value` unless it is NULL, else `def`.
QVariant VarNvl(const QVariant& value, const QVariant& def);

// The modal error box with the error icon and OK.
void ErrorMessage(const QString& text);
// The same box for a failure: its text for the user (a layer's Ukrainian words, never the
// technical text kept for logs).
void ErrorMessage(const std::exception& e);

// Tells a load that failed, from inside the catch block that took the failure, in one box: the
// window's own words (`own`), then the file at fault and what is wrong with it. The failure then
// leaves the action as ia::SilentAbort (told already), so no second box repeats it. A file that
// could not be written is left to the application's error box alone, as it came.
[[noreturn]] void failedLoad(const QString& own);

// The reference tables came to us with some Ukrainian letters stored on the wrong bytes; these put
// them back. FixUkrLetters is for the screens, FixUkrLettersPrint for the print forms of
// distributions and orders. Note that they also turn a genuine "ї" into "є" and "Ї" into "Є".
QString FixUkrLetters(const QString& text);
QString FixUkrLettersPrint(const QString& text);

// A name typed for a book whose names the windows read through FixUkrLetters, in the bytes that
// FixUkrLetters reads back as typed: "ї" and "Ї" on the treasury's own bytes ("·" and "°"), as the
// books the treasury hands over hold them, so that the name reaches every window, document, print
// and file as the same name from a treasury book does. "є", "Є", "і" and "І" are kept as they are,
// and read back as themselves. No byte reads back as one of the stand-ins ("_", "·", "•", "°",
// "Ў", "ў"): typed, "Ў" and "ў" are kept as "У" and "у", the others as a blank. Each character
// stays one character, so a name that fits its column still fits.
QString StoredUkrLetters(const QString& typed);
// Whether the windows read the column `field` of the book `bookFile` ("Bnk.dbf", any letter case,
// as Tdm::bookFileOf names it) through the fix-ups: such a name is shown through FixUkrLetters in
// the book's own window and kept through StoredUkrLetters when it is typed there.
bool IsFixedBookName(const QString& bookFile, const QString& field);
// A name of the column `field` of `bookFile` as the windows show it (through FixUkrLetters when the
// column is read through the fix-ups), and a typed one as the book keeps it (StoredUkrLetters then).
QString ShownBookName(const QString& bookFile, const QString& field, const QString& stored);
QString KeptBookName(const QString& bookFile, const QString& field, const QString& typed);

// Ukrainian "І" and "і" as the Latin "I" and "i", as the document tables store them.
QString UkrIToLatin(const QString& text);

// "IFNULL(Kvk, 0) = IFNULL(:paKvk, 0) AND …": each of the code `columns` equals the value bound to
// its parameter (":pa" and the column's name written "Kvk"), a blank code counting as 0 on either
// side, as the entry windows take a code left empty.
QString sameCodes(const QStringList& columns);

// Text for the DOS exchange files (cp866). The treasury's DOS programs read the Ukrainian letters
// on their own bytes: Є as F4, є and ї as F5, і as F7, and the reference tables' stand-ins (byte 7,
// 149) as F9. A "!" of the text stays "!". Every other character goes through oemBytes.
QByteArray WinToDosUkr(const QString& text);
// Plain cp866 for the other texts of the exchange files, through oemBytes.
QByteArray toOem(const QString& text);
// The one rule for a character in the DOS files, shared by both: its cp866 byte; for a character
// cp866 lacks, the nearest it has, always one byte, so that the text keeps its length: І -> "I",
// і -> "i", Ґ -> "Г", ґ -> "г", the quotation marks « » “ ” „ -> '"' and ‘ ’ ‚ ‹ › -> "'", the
// dashes – — -> "-", the ellipsis … -> ".", € -> "E", and the like for the rest of the Windows page.
// So a "?" in the file is a "?" of the text, and a text that fits its field in the table fits it in
// the file. A character the Windows page lacks too goes as its near character there
// (text::nearCp1251: U+02BC -> ’ -> "'"); one with none (no table can hold it) gives a blank.
QByteArray oemBytes(QChar ch);

// A folder that is missing or could not be made. Its message is already the user's text.
class DirectoryError : public std::runtime_error, public text::UserError {
public:
    enum Kind { Missing, CannotCreate };
    DirectoryError(Kind kind, const QString& message);
    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }
    QString userMessage() const override { return m_message; }

private:
    Kind m_kind;
    QString m_message;
};

// Returns when `path` is a folder. A missing folder is made with its missing parents when
// `create` allows, else DirectoryError "Відсутній каталог: <path>"; a folder that cannot be made
// gives "Помилка утворення каталогу: <path>".
void CheckDirectory(const QString& path, bool create);

QDate FirstDayOfMonth(const QDate& date);
QDate LastDayOfMonth(const QDate& date);
// quarter is 1..4.
QDate FirstDayOfQuarter(int year, int quarter);
QDate LastDayOfQuarter(int year, int quarter);
