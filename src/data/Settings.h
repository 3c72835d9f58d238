#pragma once
// The program's settings and the few values every window shares. The settings file QZ5Svr.INI
// lies beside the program, in cp1251, one section "DBConnection"; it is read once at start-up into
// the values below, and written back only by the settings windows, the main window on closing and
// the orders register (NameTer).
//
// Everything program-wide lives in one Settings object, so that a test can put the whole program
// back to its first state with resetSettings().

#include "platform/text/UserError.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>

// The text of a setting that was never given.
inline const QString kUndefined = QStringLiteral("<невизначено>");
// The code of the state budget; every other code is a local budget.
inline const QString kStateBudgetCode = QStringLiteral("9900000000");
inline const QString kIniSection = QStringLiteral("DBConnection");
inline const QString kIniFileName = QStringLiteral("QZ5Svr.INI");

struct Settings {
    QString IniPath;  // the settings file; set by LoadSettings

    // The keys of the settings file, in the order LoadSettings reads them.
    QString NameR, EDRPOU, MFOA, NameA, NameK, EdrpouK, BUDG, SumK, Vrosp, NReg;
    QString Ker, PKer, Buh, Vik, DVik, PBuh, cxRiv, cxSrk, cxObl, NameTer, Keru, PKeru;

    // The current budget's kind: "ДБ" for the state budget, else "МБ".
    QString BudgKind;
    // The current budget's classification kind ("ДБ", "ПКВМБ", "ТКВМБ"), empty when unknown.
    QString VidB;
    // BUDG holds code, KVK and name (a budget was chosen in this run) rather than the file's
    // code, KVK, kind and name. The name for printing is cut by this, so a hyphenated name prints
    // whole in either form.
    bool BudgChosen = false;

    // The mode of the entry window about to open (0 edit, 1 add, 11/12 in the main spending unit's
    // change register, 1/2 as the fund of two prints).
    int FormMode = 0;
    // Set by the certificate pickers: the user confirmed.
    bool DialogConfirmed = false;
};

// The program's one Settings object.
Settings& settings();

// Every value back to its default, the clock back to the system's and the program folder back to
// the application's. For tests.
void resetSettings();

// One key of the settings file: its name, where its value lives and its default.
struct SettingKey {
    const char* key;
    QString Settings::*value;
    QString defaultValue;
};
// The 22 keys in the order LoadSettings reads them.
const QList<SettingKey>& settingKeys();

// A key of the settings window whose value the documents store in columns of their tables (the
// payer's name and code, the treasury body's, the signatories): the narrowest of those columns,
// and the words that name the value to the user. A longer value would make every save that
// stores it fail.
struct StoredSetting {
    QString Settings::*value;
    int width;
    QString caption;  // "Найменування розпорядника коштів"
};
const QList<StoredSetting>& storedSettings();
const StoredSetting* storedSetting(QString Settings::*value);  // nullptr for a key not stored so
// The length a column counts of a value (trailing blanks are not stored).
qsizetype storedLength(const QString& value);

// A save that failed on a value of the settings: the column's own refusal, followed by where the
// value comes from and how long it may be, so the user knows where to shorten it.
class SettingDoesNotFit : public std::runtime_error, public text::UserError {
public:
    SettingDoesNotFit(const std::exception& cause, const StoredSetting& setting);
    QString userMessage() const override { return m_user; }

private:
    QString m_user;
};

// Runs `put`, which puts the value of the setting `value` into a row; when the row refuses it,
// throws SettingDoesNotFit instead (the value does not fit its column). Other keys: `put` as it is.
void putSetting(QString Settings::*value, const std::function<void()>& put);
// The same for a statement that stores several: the first of `values` (in the order of the
// statement's columns) that is too long is named.
void putSettings(std::initializer_list<QString Settings::*> values, const std::function<void()>& put);

// Reads the settings file into settings() and derives BudgKind and VidB from BUDG. A missing file
// or key gives the key's default.
void LoadSettings();

// The folder of the program file, without a trailing separator. The settings file and the help
// live there, and it is the first data folder.
QString programFolder();
void setProgramFolder(const QString& folder);  // for tests; an empty text undoes it

// Today's date: the system's, unless a test set another. Year-table names follow it.
QDate today();
void setToday(const QDate& date);  // a null date goes back to the system's clock

// The genitive month names, MonthNames[1] "січня" to MonthNames[12] "грудня".
struct MonthNamesTable {
    // Throws std::out_of_range for a month outside 1..12.
    QString operator[](int month) const;
};
inline constexpr MonthNamesTable MonthNames{};

// --- BUDG -------------------------------------------------------------------------------------
// The settings file holds code-KVK-kind-name; once a budget is chosen memory holds code-KVK-name.

// The text before the first "-" (the whole text when there is none).
QString budgCode(const QString& budg);
// The text between the first and the second "-" (to the end when there is no second).
QString budgKvkText(const QString& budg);
// That text as a whole number, or nothing when it is missing or not a whole number.
std::optional<qint64> budgKvk(const QString& budg);
// The third of four parts; empty when no "-" follows it.
QString budgVidb(const QString& budg);
// Everything after the second "-" (empty when there is no second): what the status bar shows.
QString budgAfterSecondDash(const QString& budg);
// The budget's name for printing: after the third "-" of the stored four-part form, after the
// second of the three-part form; a stored text with no third "-" gives what follows the second.
QString budgPrintName(const QString& budg, bool threeParts);
// The name for printing of the current BUDG. Every print form takes the name from here.
QString BudgName();
// "ДБ" for the state budget's code, else "МБ".
QString budgKindOf(const QString& code);
// The two forms from a row of the budget book.
QString budgThreeParts(const QString& code, const QString& kvk, const QString& name);
QString budgFourParts(const QString& code, const QString& kvk, const QString& vidb, const QString& name);
// BUDG := the three-part form.
void setBudgChosen(const QString& threeParts);

// --- writing the settings file ----------------------------------------------------------------

// A value that begins and ends with the same quote (" or ') gets one more on each side, since the
// reader strips one such pair. Only NameR is written this way.
QString iniQuoted(const QString& value);

// Writes keys to the settings file at IniPath in the order given. False when the file could not be
// written; `error` then says why, in Ukrainian for the user's box. Memory is not touched.
bool writeSettingKeys(const QList<QPair<QString, QString>>& values, QString* error = nullptr);

// The writers of the windows that own the keys.
bool WriteNastrSettings(QString* error = nullptr);    // the 16 keys of TfrmNastr
bool WriteConfsumSettings(QString* error = nullptr);  // NReg, DVik, SumK, Vrosp
bool WriteNameTer(QString* error = nullptr);          // the orders register's NameTer
