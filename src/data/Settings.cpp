#include "data/Settings.h"

#include "platform/ini/IniFile.h"
#include "platform/text/FieldFit.h"
#include "schema/Schema.h"

#include <QCoreApplication>
#include <QDir>

#include <stdexcept>

namespace {

struct ProgramState {
    Settings values;
    QString programFolder;  // set by a test
    QDate today;            // set by a test
};

void applyDefaults(Settings& s) {
    s = Settings();
    for (const SettingKey& k : settingKeys())
        s.*k.value = k.defaultValue;
    s.BudgKind = budgKindOf(budgCode(s.BUDG));
}

ProgramState& state() {
    static ProgramState s = [] {
        ProgramState fresh;
        applyDefaults(fresh.values);
        return fresh;
    }();
    return s;
}

const QString kDash = QStringLiteral("-");

}  // namespace

Settings& settings() { return state().values; }

const QList<SettingKey>& settingKeys() {
    static const QList<SettingKey> keys{
        {"NameR", &Settings::NameR, kUndefined},
        {"EDRPOU", &Settings::EDRPOU, kUndefined},
        {"MFOA", &Settings::MFOA, kUndefined},
        {"NameA", &Settings::NameA, kUndefined},
        {"NameK", &Settings::NameK, kUndefined},
        {"EdrpouK", &Settings::EdrpouK, kUndefined},
        {"BUDG", &Settings::BUDG, kUndefined},
        {"SumK", &Settings::SumK, QStringLiteral("грн.")},
        {"Vrosp", &Settings::Vrosp, QStringLiteral("звед.")},
        {"NReg", &Settings::NReg, kUndefined},
        {"Ker", &Settings::Ker, kUndefined},
        {"PKer", &Settings::PKer, QStringLiteral("Керівник")},
        {"Buh", &Settings::Buh, kUndefined},
        {"Vik", &Settings::Vik, kUndefined},
        {"DVik", &Settings::DVik, kUndefined},
        {"PBuh", &Settings::PBuh, QStringLiteral("Головний бухгалтер")},
        {"cxRiv", &Settings::cxRiv, kUndefined},
        {"cxSrk", &Settings::cxSrk, kUndefined},
        {"cxObl", &Settings::cxObl, kUndefined},
        {"NameTer", &Settings::NameTer, kUndefined},
        {"Keru", &Settings::Keru, kUndefined},
        {"PKeru", &Settings::PKeru, QStringLiteral("Керівник установи")},
    };
    return keys;
}

const QList<StoredSetting>& storedSettings() {
    namespace w = schema::width;
    static const QList<StoredSetting> stored{
        {&Settings::NameR, w::Name, QStringLiteral("Найменування розпорядника коштів")},
        {&Settings::EDRPOU, w::Edrpou, QStringLiteral("Код за ЄДРПОУ розпорядника коштів")},
        {&Settings::PKer, w::SignerPost, QStringLiteral("Посада керівника відомства")},
        {&Settings::Ker, w::SignerName, QStringLiteral("Прізвище, ініціали керівника відомства")},
        {&Settings::PBuh, w::SignerPost, QStringLiteral("Посада головного бухгалтера")},
        {&Settings::Buh, w::SignerName, QStringLiteral("Прізвище, ініціали головного бухгалтера")},
        {&Settings::NameK, w::Name, QStringLiteral("Найменування органу Варнейства")},
        {&Settings::EdrpouK, w::Edrpou, QStringLiteral("Код за ЄДРПОУ органу Варнейства")},
        {&Settings::NameA, w::Name, QStringLiteral("Найменування банку")},
    };
    return stored;
}

const StoredSetting* storedSetting(QString Settings::*value) {
    for (const StoredSetting& s : storedSettings())
        if (s.value == value)
            return &s;
    return nullptr;
}

qsizetype storedLength(const QString& value) { return text::lengthWithoutTrailingBlanks(value); }

SettingDoesNotFit::SettingDoesNotFit(const std::exception& cause, const StoredSetting& setting)
    : std::runtime_error(cause.what()),
      m_user(text::userMessageOf(cause) +
             QStringLiteral("\rЦе значення взято з «Налаштування» («%1»): скоротіть його там до %2 символів.")
                 .arg(setting.caption)
                 .arg(setting.width)) {}

void putSettings(std::initializer_list<QString Settings::*> values, const std::function<void()>& put) {
    const StoredSetting* tooLong = nullptr;
    for (QString Settings::*value : values) {
        const StoredSetting* stored = storedSetting(value);
        if (stored && storedLength(settings().*value) > stored->width) {
            tooLong = stored;
            break;
        }
    }
    if (!tooLong) {
        put();
        return;
    }
    try {
        put();
    } catch (const std::exception& e) {
        throw SettingDoesNotFit(e, *tooLong);
    }
}

void putSetting(QString Settings::*value, const std::function<void()>& put) { putSettings({value}, put); }

void resetSettings() {
    ProgramState& s = state();
    applyDefaults(s.values);
    s.programFolder.clear();
    s.today = QDate();
}

void LoadSettings() {
    Settings& s = settings();
    s.IniPath = programFolder() + QLatin1Char('/') + kIniFileName;
    const IniFile ini(s.IniPath);
    for (const SettingKey& k : settingKeys())
        s.*k.value = ini.readString(kIniSection, QString::fromLatin1(k.key), k.defaultValue);
    s.BudgChosen = false;
    s.BudgKind = budgKindOf(budgCode(s.BUDG));
    s.VidB = budgVidb(s.BUDG);
}

QString programFolder() {
    const ProgramState& s = state();
    if (!s.programFolder.isEmpty())
        return s.programFolder;
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

void setProgramFolder(const QString& folder) {
    QString dir = QDir::fromNativeSeparators(folder);
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    state().programFolder = dir;
}

QDate today() {
    const QDate& set = state().today;
    return set.isValid() ? set : QDate::currentDate();
}

void setToday(const QDate& date) { state().today = date; }

QString MonthNamesTable::operator[](int month) const {
    static const char16_t* const names[12] = {u"січня",  u"лютого",  u"березня",  u"квітня",
                                              u"травня", u"червня",  u"липня",    u"серпня",
                                              u"вересня", u"жовтня", u"листопада", u"грудня"};
    if (month < 1 || month > 12)
        throw std::out_of_range("month outside 1..12");
    return QString::fromUtf16(names[month - 1]);
}

// ---------------------------------------------------------------------------------------------
// BUDG

QString budgCode(const QString& budg) { return budg.section(kDash, 0, 0); }

QString budgKvkText(const QString& budg) {
    const int first = budg.indexOf(kDash);
    if (first < 0)
        return QString();
    const int second = budg.indexOf(kDash, first + 1);
    return second < 0 ? budg.mid(first + 1) : budg.mid(first + 1, second - first - 1);
}

std::optional<qint64> budgKvk(const QString& budg) {
    bool ok = false;
    const qint64 kvk = budgKvkText(budg).trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return kvk;
}

QString budgVidb(const QString& budg) {
    const QStringList parts = budg.split(kDash);
    return parts.size() >= 4 ? parts[2] : QString();
}

namespace {
// What follows the n-th "-" (1-based), or nothing when there are fewer.
std::optional<QString> afterDash(const QString& budg, int n) {
    int at = -1;
    for (int i = 0; i < n; ++i) {
        at = budg.indexOf(kDash, at + 1);
        if (at < 0)
            return std::nullopt;
    }
    return budg.mid(at + 1);
}
}  // namespace

QString budgAfterSecondDash(const QString& budg) { return afterDash(budg, 2).value_or(QString()); }

QString budgPrintName(const QString& budg, bool threeParts) {
    if (!threeParts) {
        if (const auto name = afterDash(budg, 3))
            return *name;
    }
    return budgAfterSecondDash(budg);
}

QString BudgName() { return budgPrintName(settings().BUDG, settings().BudgChosen); }

QString budgKindOf(const QString& code) {
    return code == kStateBudgetCode ? QStringLiteral("ДБ") : QStringLiteral("МБ");
}

QString budgThreeParts(const QString& code, const QString& kvk, const QString& name) {
    return code + kDash + kvk + kDash + name;
}

QString budgFourParts(const QString& code, const QString& kvk, const QString& vidb, const QString& name) {
    return code + kDash + kvk + kDash + vidb + kDash + name;
}

void setBudgChosen(const QString& threeParts) {
    settings().BUDG = threeParts;
    settings().BudgChosen = true;
}

// ---------------------------------------------------------------------------------------------
// Writing

QString iniQuoted(const QString& value) {
    if (!value.isEmpty() && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.front() + value + value.back();
    return value;
}

bool writeSettingKeys(const QList<QPair<QString, QString>>& values, QString* error) {
    IniFile ini(settings().IniPath.isEmpty() ? programFolder() + QLatin1Char('/') + kIniFileName
                                             : settings().IniPath);
    if (ini.writeStrings(kIniSection, values))
        return true;
    if (error)
        *error = ini.userErrorString();
    return false;
}

bool WriteNastrSettings(QString* error) {
    const Settings& s = settings();
    return writeSettingKeys({{"NameR", iniQuoted(s.NameR)},
                             {"EDRPOU", s.EDRPOU},
                             {"MFOA", s.MFOA},
                             {"NameA", s.NameA},
                             {"EdrpouK", s.EdrpouK},
                             {"NameK", s.NameK},
                             {"Ker", s.Ker},
                             {"PKer", s.PKer},
                             {"Buh", s.Buh},
                             {"Vik", s.Vik},
                             {"PBuh", s.PBuh},
                             {"cxSrk", s.cxSrk},
                             {"cxRiv", s.cxRiv},
                             {"cxObl", s.cxObl},
                             {"Keru", s.Keru},
                             {"PKeru", s.PKeru}},
                            error);
}

bool WriteConfsumSettings(QString* error) {
    const Settings& s = settings();
    return writeSettingKeys({{"NReg", s.NReg}, {"DVik", s.DVik}, {"SumK", s.SumK}, {"Vrosp", s.Vrosp}}, error);
}

bool WriteNameTer(QString* error) { return writeSettingKeys({{"NameTer", settings().NameTer}}, error); }
