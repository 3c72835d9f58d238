#pragma once
// What the two entry dialogs of a distribution row share: the registration head, the economic
// code, the regional department, the recipient's network code, EDRPOU code and name, the amount
// and the note, the network codes of the last recipient taken from the network, the save through
// the register's writer and the check of the whole row before it.
//
// A save appends one row to dm->dxMemR_DR. A row whose filling failed is cancelled at once and
// never reaches the table; a row the writer could not store is taken back by the writer itself,
// so after any failure the working set equals the table and the dialog keeps its fields.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariant>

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

// The faults of a row found by the check before a save; the text is the user's.
class DistribFaults : public std::runtime_error {
public:
    explicit DistribFaults(const QString& message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The one box of the faults: the heading, a blank line, one fault per line.
QString faultsText(const QStringList& faults);

}  // namespace distr

class TfrmDistribBase : public QDialog {
    Q_OBJECT
public:
    ~TfrmDistribBase() override;

    // The save: check, append and fill the row, post it, have the register store it, clear. True
    // when stored; every failure is shown in the application's error box.
    bool acSaveExecute();
    // "Очистити".
    virtual void acClearExecute() = 0;
    // The faults of the dialog in their fixed order, the checked fields trimmed.
    virtual QStringList faults() = 0;

    // The network codes of the last recipient taken from the network.
    int kobl() const { return m_kobl; }
    int kraj() const { return m_kraj; }
    int ksel() const { return m_ksel; }

    QLabel *cxNrgl, *cxDagl, *OperDate, *Panel3, *Panel4, *cxNob;
    ButtonEdit *cxKpk, *cxKekv, *cxUzl, *cxKpol;
    QLineEdit *cxCode, *cxPolut, *cxNaz;
    MoneyEdit* cxS;
    QPushButton *bSave, *bCut, *bCancel;
    QHBoxLayout* buttonRow = nullptr;  // the three buttons, for the dialog's layout to place
    QAction *acSave, *acClear;

protected:
    explicit TfrmDistribBase(QWidget* parent);

    // Builds the shared controls and connects the buttons and keys.
    void buildCommon();
    static QLabel* panel(const char* name, int minWidth = 60);
    static ButtonEdit* codeEdit(const char* name, int digits);
    static QLineEdit* textEdit(const char* name, int maxLength);

    // One row of the box "Дані розподілу": a caption and its field, and a name's caption with its
    // panel when given. A row without a caption is its field alone across the box.
    struct BodyRow {
        QString caption;
        QWidget* field;
        QString nameCaption = {};
        QWidget* name = nullptr;
    };
    // Places the head box, the box of the rows and the buttons, and makes Enter move on.
    void placeBoxes(QWidget* head, const QList<BodyRow>& rows);

    // Fills the current (appended) row of the working set; throws when a value cannot be taken.
    virtual void fillRow(MemTable& row) = 0;

    // Shared field checks; each returns the refusal's text, empty when the field may be left.
    QString kekvExit();
    QString uzlName();  // the department looked up, cxNob filled
    // The recipient's network code: blanks removed, looked up in the network when `inNetwork`.
    QString kpolExit(bool inNetwork);
    // The EDRPOU code trimmed; an empty code is wrong too.
    QString codeExit();

    // The row's columns both dialogs fill alike.
    void fillCommon(MemTable& row);
    void setNetworkCodes(int kobl, int kraj, int ksel);

    // Loads the network of a department; a failure shows the message of a bad file.
    static void loadNetwork(const QString& uzl);

    // Small helpers for the code fields.
    static QVariant number(const QString& text);
    static QString withoutBlanks(const QString& text);
    static bool locateCode(MemTable& book, const QString& column, const QVariant& code);
    static QString nameOf(const MemTable& book, const QString& column = QStringLiteral("Namek"));
    // The text of a date as the register shows it.
    static QDate dateOf(const QString& text);

    static const QString kBadNetwork;

private:
    int m_kobl = 0, m_kraj = 0, m_ksel = 0;
};
