#pragma once
// The check of the changes entered under one certificate of the Ministry against the certificate.
//
// The current change row cites its certificate by SK, KVK, NOM and DAT. The check gathers that
// certificate's rows (its amounts from thousands into hryvnias) and every change row citing it
// into a work table made afresh from its template in the data folder, and previews the protocol
// of deviations: the annual one for a change of the annual estimate (SK 10, 20, 21), the monthly
// one otherwise. The work tables stay in the data folder until the next check; nothing else is
// written.

#include <QDate>
#include <QString>

namespace chg {

class ChangesWriter;

// The register's command "Перевірка".
void acCheckZmRExecute(ChangesWriter& reg);

// Work tables and their templates (data folder).
inline const QString kAnnualCheckTable = QStringLiteral("ZmChRTmp.Dbf");
inline const QString kAnnualCheckTemplate = QStringLiteral("ZmChR.Dbf");
inline const QString kMonthlyCheckTable = QStringLiteral("ZmChMTmp.Dbf");
inline const QString kMonthlyCheckTemplate = QStringLiteral("ZmChM.Dbf");

// Texts of the check and its protocols.
extern const QString kCheckNotLoaded;     // the register shows no change row
extern const QString kCheckNoCertificate; // %1 number, %2 date, %3 KVK
extern const QString kCheckNoInformation; // a protocol without lines
extern const QString kCheckPrintFailed;   // a protocol that could not be built

// SK of a change of the annual estimate (checked against the annual certificates).
bool isAnnualKind(int sk);

// What a change row cites.
struct CertificateRef {
    int sk = 0;
    qint64 kvk = 0;
    QString nom;
    QDate dat;
};

// The certificate message of a change row whose certificate is not there.
QString noCertificateText(const CertificateRef& ref);

// On the data module's data connection, with the change table and the certificate table (annual
// or monthly, by the row's SK) of the register's kind:
// true when the certificate table holds rows of the certificate the row cites.
bool certificateExists(const QString& certificateTable, const CertificateRef& ref);
// Makes the work table of the row's kind afresh from its template and fills it with the
// certificate's rows and the change rows citing it. Throws what a copy or a statement throws (the
// work table may then be half-filled: no protocol is to be shown over it).
void fillCheck(const QString& changeTable, const QString& certificateTable, const CertificateRef& ref);

}  // namespace chg
