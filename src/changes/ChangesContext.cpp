#include "changes/ChangesContext.h"

#include "app/Maintenance.h"
#include "changes/clR_KoshtZmHlp.h"

#include <QHash>

namespace chg {

const QStringList& kindTexts() {
    static const QStringList texts{QStringLiteral("1 - асигнування"), QStringLiteral("2 - надання кредитів"),
                                   QStringLiteral("3 - повернення кредитів ")};
    return texts;
}

namespace {

const QString kWhat[3] = {QStringLiteral("асигнувань"), QStringLiteral("надання кредитів"),
                          QStringLiteral("повернення кредитів")};

QString yearName(const QString& stem, int kind, const QDate& date) {
    static const char letters[3] = {'v', 'k', 'p'};
    if (stem.isEmpty() || kind < 1 || kind > 3)
        return {};
    return stem + QLatin1Char(letters[kind - 1]) + u'_' + yearDigits(date) + QStringLiteral(".dbf");
}

QHash<const RegisterProfile*, ChangesWriter*>& openWriters() {
    static QHash<const RegisterProfile*, ChangesWriter*> writers;
    return writers;
}

}  // namespace

const RegisterProfile& ministryProfile() {
    static const RegisterProfile p = [] {
        RegisterProfile r;
        r.objectName = QStringLiteral("frmR_KoshtZm");
        r.caption = QStringLiteral(
            "Зміни кошторису та плану асигнувань видатків, надання і повернення кредитів за довідками Мінфіну");
        r.changeStem = QStringLiteral("Zmin");
        r.annualStem = QStringLiteral("Dvdr");
        r.monthlyStem = QStringLiteral("Dvdm");
        r.otherStem = QStringLiteral("Zmnvf");
        r.addMode = 1;
        r.editMode = 0;
        for (int k = 0; k < 3; ++k) {
            r.annualTab[k] = QStringLiteral("Довідки про зміни розпису ") + kWhat[k];
            r.monthlyTab[k] = QStringLiteral("Довідки про зміни помісячного розпису ") + kWhat[k];
            r.changesTab[k] = QStringLiteral("Зміни кошторису та плану ") + kWhat[k];
        }
        r.loading = QStringLiteral("Завантажуються зміни кошторису та поміс. плану за довідками МФУ...");
        r.changesHint = QStringLiteral("Перегляд та введення показників змін річного кошторису та помісячного плану");
        r.changeInserted = QStringLiteral("Запис внесено в базу змін кошторисів !");
        r.certInserted = QStringLiteral("Запис внесено в базу довідок про зміни розпису !");
        r.deleteAnnual = QStringLiteral(
            "Ви бажаєте вилучити запис \r\nз бази змін кошторису та плану асигнувань за довідками Мінфіну ?");
        r.deleteMonthly =
            QStringLiteral("Ви бажаєте вилучити запис \r\nз бази довідок Мінфіну про зміни помісячного плану ?");
        r.deleteChange = QStringLiteral("Ви бажаєте вилучити запис\r\nз бази змін річного кошторису та помісячного плану ?");
        r.help = [] { ShowR_KoshtZmHlp(); };
        r.repaymentMissing = QStringLiteral(
            "повернення кредитів до бюджету (розписати за кодами програмно\u00B7 класифікаці\u00B7 видатків та "
            "кредитування бюджету, класифікаці\u00B7 кредитування бюджету");
        r.chooseKind = QStringLiteral("Виберіть вид розпису!");
        r.importHint = QStringLiteral(
            "Дозапис інформації з магнітного носія в БД змін кошторису та помісячного плану за довідками Мінфіну");
        r.printHints = {QStringLiteral("Друк змін  річного кошторису за довідками Мінфіну"),
                        QStringLiteral("Друк змін помісячного плану за довідками Мінфіну"),
                        QStringLiteral("Друк довідки про зміни індивідуального кошторису"),
                        QStringLiteral(
                            "Друк довідки про зміни індивідуального плану асигнувань загального фонду бюджету")};
        r.exportPrefix = QStringLiteral("fZmn");
        r.importScratch = QStringLiteral("ZminTmp.Dbf");
        r.exportNotLoaded = QStringLiteral("Потрібно завантажити зміни кошторису та помісячного плану за довідками Мінфіну !");
        r.exportFormed =
            QStringLiteral("Файл змін річного кошторису та помісячного плану за довідками Мінфіну %1 зформовано!");
        return r;
    }();
    return p;
}

const RegisterProfile& mainUnitProfile() {
    static const RegisterProfile p = [] {
        RegisterProfile r = ministryProfile();
        r.objectName = QStringLiteral("frmR_KoshtZmGl");
        r.caption = QStringLiteral(
            "Зміни кошторису та плану асигнувань видатків, надання і повернення кредитів за довідками ГРК");
        r.changeStem = QStringLiteral("Zmgl");
        r.annualStem.clear();
        r.monthlyStem.clear();
        r.otherStem = QStringLiteral("Zmnvg");
        r.addMode = 11;
        r.editMode = 12;
        for (int k = 0; k < 3; ++k) {
            r.annualTab[k].clear();
            r.monthlyTab[k].clear();
            r.changesTab[k] = QStringLiteral("Зміни кошторису та плану ") + kWhat[k] + QStringLiteral(" за довідками ГРК");
        }
        r.loading = QStringLiteral("Завантажуються зміни кошторису та поміс. плану за довідками ГРК...");
        r.changesHint = QStringLiteral("Перегляд змін річного розпису та помісячного плану асигнувань за довідками ГРК");
        r.deleteChange = QStringLiteral(
            "Ви бажаєте вилучити запис\r\n з бази з бази змін кошторису та плану асигнувань за довідками ГРК ?");
        r.help = [] { ShowR_KoshtZmGHlp(); };
        r.repaymentMissing = QStringLiteral(
            "Повернення кредитів до бюджету (розписати за кодами програмно\u00B7 класифікаці\u00B7 видатків та "
            "кредитування, класифікаці\u00B7 кредитування");
        r.chooseKind = QStringLiteral("Виберіть вид розпису !");
        r.importHint = QStringLiteral(
            "Дозапис інформації з магнітного носія в БД змін кошторису та помісячного плану за довідками ГРК");
        r.printHints = {
            QStringLiteral("Друк змін річного кошторису за довідками головного розпорядника"),
            QStringLiteral(
                "Друк змін помісячного плану загального та спеціального фондів за довідками головного розпорядника"),
            QStringLiteral("Друк довідки про зміни індивідуального кошторису"),
            QStringLiteral("Друк довідки про зміни індивідуального плану асигнувань загального фонду бюджету")};
        r.exportPrefix = QStringLiteral("fZmg");
        r.importScratch = QStringLiteral("ZminGTmp.Dbf");
        r.exportNotLoaded = QStringLiteral("Потрібно завантажити зміни кошторису та помісячного плану за довідками ГРК !");
        r.exportFormed =
            QStringLiteral("Файл змін річного кошторису та помісячного плану за довідками ГРК %1 зформовано!");
        return r;
    }();
    return p;
}

QString changeTable(const RegisterProfile& p, int kind, const QDate& date) { return yearName(p.changeStem, kind, date); }
QString annualTable(const RegisterProfile& p, int kind, const QDate& date) { return yearName(p.annualStem, kind, date); }
QString monthlyTable(const RegisterProfile& p, int kind, const QDate& date) {
    return yearName(p.monthlyStem, kind, date);
}
QString otherTable(const RegisterProfile& p, const QDate& date) {
    return p.otherStem.isEmpty() ? QString() : p.otherStem + u'_' + yearDigits(date) + QStringLiteral(".dbf");
}

ChangesWriter* changesWriter(int formMode) {
    for (auto it = openWriters().cbegin(); it != openWriters().cend(); ++it)
        if (it.key()->addMode == formMode || it.key()->editMode == formMode)
            return it.value();
    // The twin's writer also takes 1 and 0; with only the twin open it serves them.
    if (formMode == 0 || formMode == 1)
        for (ChangesWriter* w : openWriters())
            return w;
    return nullptr;
}

void setChangesWriter(const RegisterProfile& profile, ChangesWriter* writer) {
    if (writer)
        openWriters().insert(&profile, writer);
    else
        openWriters().remove(&profile);
}

ChangeEntryWindows& changeEntryWindows() {
    static ChangeEntryWindows windows;
    return windows;
}

ChangeCommands& changeCommands() {
    static ChangeCommands commands;
    return commands;
}

}  // namespace chg
