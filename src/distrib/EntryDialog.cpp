#include "distrib/EntryDialog.h"

#include "data/CodeChecks.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "distrib/clDistribBase.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/text/Currency.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/EntryButtons.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace distr {

EntryDialog::EntryDialog(QWidget* parent) : QDialog(parent) {}

EntryDialog::~EntryDialog() = default;

void EntryDialog::run(int Mode, const std::function<std::unique_ptr<EntryDialog>()>& make) {
    settings().FormMode = Mode;
    const std::unique_ptr<EntryDialog> dialog = make();
    // A dialog that could not be filled does not open.
    if (Mode == 1 && !ia::guarded([&] { dialog->prefill(); }))
        return;
    ia::ui().runModal(dialog.get());
}

void EntryDialog::buildEntryParts(const QString& saveHint) {
    // No editor takes more characters than its column holds.
    cxCode = textEdit("cxCode", 10);
    cxPolut = textEdit("cxPolut", 38);
    cxNaz = textEdit("cxNaz", 50);
    cxS = new MoneyEdit;
    cxS->setObjectName(QStringLiteral("cxS"));
    cxS->setDecimals(2);
    cxS->setDisplayFormat(QStringLiteral(",0.00;-,0.00"));
    cxS->setValue(Currency());

    const EntryButtons entry = makeEntryButtons(this, QStringLiteral("Зберегти"));
    bSave = entry.bSave;
    bCut = entry.bCut;
    bCancel = entry.bCancel;
    acSave = entry.acSave;
    acClear = entry.acClear;
    buttonRow = entry.row;
    bSave->setToolTip(saveHint);
    bCut->setToolTip(QStringLiteral("Очистити дані на формі"));
    bCancel->setToolTip(QStringLiteral("Залишити форму"));
    // F4 moves no focus: the save takes the field it is pressed in as typed.
    connect(acSave, &QAction::triggered, this, [this] { acSaveExecute(); });
    connect(bSave, &QPushButton::clicked, this, [this] { acSaveExecute(); });
    connect(acClear, &QAction::triggered, this, [this] { ia::guarded([this] { acClearExecute(); }); });
    connect(bCut, &QPushButton::clicked, this, [this] { ia::guarded([this] { acClearExecute(); }); });
}

bool EntryDialog::saveRow(const QStringList& faults, const std::function<void()>& store, const QString& noRegister,
                          MemTable& rows) {
    if (!faults.isEmpty()) {
        ia::ui().appError(faultsText(faults));
        return false;
    }
    if (!recheckCodes(codeRechecks()))
        return false;
    if (!store) {
        ia::ui().appError(noRegister);
        return false;
    }
    rows.append();
    try {
        fillRow(rows);
        rows.post();
    } catch (const std::exception& e) {
        // A half-filled row must not reach the table.
        rows.cancel();
        ia::ui().appError(text::userMessageOf(e));
        return false;
    }
    try {
        store();
    } catch (const std::exception& e) {
        // The writer has taken the row back: the working set equals the table.
        ia::ui().appError(text::userMessageOf(e));
        return false;
    }
    return ia::guarded([this] { acClearExecute(); });
}

// --- field checks --------------------------------------------------------------------------------

std::vector<CodeRecheck> EntryDialog::codeRechecks() {
    return {{cxKekv, [this] {
                 if (!locateCode(dm->dxMemR_ZPK, QStringLiteral("KEKV"), number(cxKekv->text())))
                     return QStringLiteral("Введений КЕКВ відсутній в довіднику!");
                 Panel4->setText(nameOf(dm->dxMemR_ZPK));
                 return QString();
             }}};
}

QString EntryDialog::kekvExit() {
    cxKekv->setText(cxKekv->text().trimmed());
    if (cxKekv->text().isEmpty())
        return QStringLiteral("Відсутній КЕКВ!");
    if (!locateCode(dm->dxMemR_ZPK, QStringLiteral("KEKV"), number(cxKekv->text())))
        return QStringLiteral("Введений КЕКВ відсутній в довіднику!");
    Panel4->setText(nameOf(dm->dxMemR_ZPK));
    return {};
}

QString EntryDialog::codeExit() {
    cxCode->setText(cxCode->text().trimmed());
    return IsEdrpouValid(cxCode->text()) ? QString() : QStringLiteral("Помилка в ідентифікаційному коді одержувача");
}

// --- helpers -------------------------------------------------------------------------------------

QLabel* EntryDialog::panel(const char* name, int minWidth) {
    auto* l = new QLabel;
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumWidth(minWidth);
    return l;
}

ButtonEdit* EntryDialog::codeEdit(const char* name, int digits) {
    auto* e = new ButtonEdit;
    e->setObjectName(QString::fromLatin1(name));
    if (digits > 0)
        e->setDigitsMask(digits);
    return e;
}

QLineEdit* EntryDialog::textEdit(const char* name, int maxLength) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

QVariant EntryDialog::number(const QString& text) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(v) : QVariant();
}

QString EntryDialog::withoutBlanks(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

bool EntryDialog::locateCode(MemTable& book, const QString& column, const QVariant& code) {
    if (code.isNull() || book.fieldIndex(column) < 0)
        return false;
    return book.locate(column, {code});
}

QVariant EntryDialog::typicalProgrammeKfk(const QString& kpk) {
    const QString code = CodeAtWidth(kpk, kProgrammeCodeWidth);
    if (number(code.mid(3, 4)).isNull())
        throw FillError(QStringLiteral("Помилковий код програми: %1").arg(code));
    return KfkOfTypicalProgramme(dm->qrSelTPklvkmb, code);
}

QString EntryDialog::nameOf(const MemTable& book, const QString& column) {
    if (book.currentRow() < 0 || book.fieldIndex(column) < 0)
        return {};
    return FixUkrLetters(book.text(column));
}

QDate EntryDialog::dateOf(const QString& text) {
    const QString t = text.trimmed();
    for (const char* f : {"dd.MM.yyyy", "d.M.yyyy", "dd.MM.yy", "yyyy-MM-dd"}) {
        QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid()) {
            if (d.year() < 1950)
                d = d.addYears(100);
            return d;
        }
    }
    return {};
}

}  // namespace distr
