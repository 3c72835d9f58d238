#pragma once
// What the two entry dialogs of a distribution row share: the registration head, the programme
// code, the regional department, the recipient's network code, the network codes of the last
// recipient taken from the network, the save into dm->dxMemR_DR through the distribution register's
// writer and the check of the whole row before it.

#include "distrib/EntryDialog.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <stdexcept>

class ButtonEdit;
class MemTable;
class QHBoxLayout;
class QLabel;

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

class TfrmDistribBase : public distr::EntryDialog {
    Q_OBJECT
public:
    ~TfrmDistribBase() override;

    bool acSaveExecute() override;
    // The faults of the dialog in their fixed order, the checked fields trimmed.
    virtual QStringList faults() = 0;

    // The network codes of the last recipient taken from the network.
    int kobl() const { return m_kobl; }
    int kraj() const { return m_kraj; }
    int ksel() const { return m_ksel; }

    QLabel *cxNrgl, *cxDagl, *OperDate, *Panel3, *cxNob;
    ButtonEdit *cxKpk, *cxUzl, *cxKpol;

protected:
    explicit TfrmDistribBase(QWidget* parent);

    // Builds the shared controls and connects the buttons and keys.
    void buildCommon();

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

    // The faults of faults() raised as one error (nothing when there is none).
    void raiseFaults();
    // The faults of the recipient's EDRPOU code and name and of the amount (`noAmount` when it is
    // 0), the fields already trimmed.
    void recipientFaults(QStringList& out, const QString& noAmount);

    // Shared field checks; each returns the refusal's text, empty when the field may be left.
    QString uzlName();  // the department looked up, cxNob filled
    // The recipient's network code: blanks removed, looked up in the network when `inNetwork`.
    QString kpolExit(bool inNetwork);
    // The same code looked up again at the save: the network of the row's department is loaded
    // first when the book holds another one (it is loaded only when the department is left), and
    // the network codes come from the recipient found.
    QString kpolRecheck(bool inNetwork);

    // The row's columns both dialogs fill alike.
    void fillCommon(MemTable& row);
    void setNetworkCodes(int kobl, int kraj, int ksel);

    // Loads the network of a department; a failure shows the message of a bad file.
    static void loadNetwork(const QString& uzl);

    static const QString kBadNetwork;

private:
    int m_kobl = 0, m_kraj = 0, m_ksel = 0;
};
