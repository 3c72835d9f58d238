#pragma once
// What the entry dialogs of a distribution row and of an order row share: the recipient's EDRPOU
// code and name, the economic code, the amount and the note, the buttons "Зберегти", "Очистити",
// "Вихід" with their keys, the save of one row through the open register's writer, and the small
// helpers of the code fields.
//
// A save appends one row to the register's working set. A row whose filling failed is cancelled at
// once and never reaches the table; a row the writer could not store is taken back by the writer
// itself, so after any failure the working set equals the table and the dialog keeps its fields.

#include "platform/text/UserError.h"
#include "platform/widgets/EntryButtons.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>

class ButtonEdit;
class MemTable;
class MoneyEdit;
class QAction;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace distr {

// A value the working set cannot take while a row is filled: the row is given up.
class FillError : public std::runtime_error, public text::UserError {
public:
    explicit FillError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString userMessage() const override { return m_message; }

private:
    QString m_message;
};

class EntryDialog : public QDialog {
    Q_OBJECT
public:
    ~EntryDialog() override;

    // Opens the dialog `make` builds, `Mode` set in the settings first. Mode 1 fills it first; a
    // dialog that could not be filled does not open.
    static void run(int Mode, const std::function<std::unique_ptr<EntryDialog>()>& make);

    // The fill of a new row from the register's head, the settings, the budget and the books;
    // throws when it cannot.
    virtual void prefill() = 0;
    // The save: check, append and fill the row, post it, have the register store it, clear. True
    // when stored; every failure is shown in the application's error box.
    virtual bool acSaveExecute() = 0;
    // "Очистити".
    virtual void acClearExecute() = 0;

    QLabel* Panel4;
    ButtonEdit* cxKekv;
    QLineEdit *cxCode, *cxPolut, *cxNaz;
    MoneyEdit* cxS;
    QPushButton *bSave, *bCut, *bCancel;
    QHBoxLayout* buttonRow = nullptr;  // the three buttons, for the dialog's layout to place
    QAction *acSave, *acClear;

protected:
    explicit EntryDialog(QWidget* parent);

    // Builds the recipient's code and name, the note, the amount and the buttons; `saveHint` is
    // the tool tip of "Зберегти".
    void buildEntryParts(const QString& saveHint);

    // Fills the current (appended) row of the working set; throws when a value cannot be taken.
    virtual void fillRow(MemTable& row) = 0;
    // The save of acSaveExecute with the dialog's `faults`: `store` is the open register's writer
    // (empty when no register is open, `noRegister` is then shown), `rows` its working set.
    bool saveRow(const QStringList& faults, const std::function<void()>& store, const QString& noRegister,
                 MemTable& rows);

    // The codes of the row the save looks up again in their books once the row's faults are
    // none (the economic code here; the dialogs add theirs).
    virtual std::vector<CodeRecheck> codeRechecks();
    // Shared field checks; each returns the refusal's text, empty when the field may be left.
    QString kekvExit();
    // The EDRPOU code trimmed; an empty code is wrong too.
    QString codeExit();

    // Small helpers for the fields.
    static QLabel* panel(const char* name, int minWidth = 60);
    static ButtonEdit* codeEdit(const char* name, int digits);
    static QLineEdit* textEdit(const char* name, int maxLength);
    static QVariant number(const QString& text);
    static QString withoutBlanks(const QString& text);
    static bool locateCode(MemTable& book, const QString& column, const QVariant& code);
    // The functional code of the typical programme a local programme code belongs to, from the
    // data module's book of typical programmes (KfkOfTypicalProgramme). NULL when the book has none;
    // a code whose typical part is no number throws FillError.
    static QVariant typicalProgrammeKfk(const QString& kpk);
    static QString nameOf(const MemTable& book, const QString& column = QStringLiteral("Namek"));
    // The text of a date as the register shows it.
    static QDate dateOf(const QString& text);
};

}  // namespace distr
