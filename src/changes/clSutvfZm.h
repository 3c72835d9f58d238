#pragma once
// The window of the other-receipt changes of one change row (incomes and financing by code).
//
// The grid editor of the estimate's other receipts (TSutvfGrid) over the other-receipt changes
// table of the register the mode belongs to (Zmnvf_gg.dbf for the Ministry's certificates, modes 0
// and 1; Zmnvg_gg.dbf for the main spending unit's, modes 11 and 12). The list shows the receipts
// of the change row's spending unit, row kind, certificate and programme under every economic code
// of the certificate; a new row is checked for a duplicate under the change row's economic code.
// A listed row stored under another economic code is changed and deleted like any other: the
// writes name its record.

#include "estimates/clSutvf.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace chg {
struct RegisterProfile;
}

class TfrmSutvfZm : public TSutvfGrid {
    Q_OBJECT
public:
    // The change row, as the texts of EditSutvfZm give it: the budget code and the certificate
    // number trimmed, the date from its text (dd.MM.yyyy), the others whole numbers; a text that
    // is none throws std::runtime_error with the text a user reads. The programme code that VidB
    // does not use is 0.
    struct ChangeRow {
        QString budget, nom;
        QDate dat;
        int sk = 0, nr = 0, uzl = 0, srk = 0, kvk = 0, kpol = 0, kpk = 0, kfk = 0, kekv = 0;
    };
    // The twelve texts in the order of EditSutvfZm after the mode.
    static ChangeRow parseRow(const QStringList& texts);

    TfrmSutvfZm(int mode, const ChangeRow& row, QWidget* parent = nullptr);

    int formMode() const { return m_mode; }
    const ChangeRow& changeRow() const { return m_row; }
    // The register whose tables the mode names: the main spending unit's for 11 and 12.
    static const chg::RegisterProfile& profileOf(int mode);

    static const QString qrInSutvf;

protected:
    QString tableFile() const override { return m_table; }
    QString rowCondition() const override;
    QVariantMap rowParams() const override;
    QString listCondition() const override;
    QVariantMap listParams() const override;
    QString recordGroupCondition() const override;
    QVariantMap recordGroupParams() const override;
    qint64 insertReceipt(qint64 kfd, qint64 kfb, Currency amount) override;
    int storedState() const override { return m_row.kvk; }
    QString duplicateMessage() const override;
    QString storedMessage() const override;
    QString deleteQuestion() const override;

private:
    int m_mode;
    ChangeRow m_row;
    QString m_table;
};

// Opens the window for the change row the texts name; a code that is not a whole number stops
// the opening with the conversion error.
void EditSutvfZm(int Mode, const QString& Budget, const QString& Sk, const QString& Nr, const QString& Nom,
                 const QString& Dat, const QString& Uzl, const QString& Srk, const QString& Kvk,
                 const QString& Kpol, const QString& Kpk, const QString& Kfk, const QString& Kekv);
