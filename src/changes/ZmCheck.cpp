/*
 * Compares the changes entered under a certificate with the certificate itself. The command takes
 * the citation from the current register row, picks the change and certificate tables by register
 * profile, kind and date, and makes sure the certificate has rows. It then rebuilds a work table
 * from its template, inserts certificate and change rows in one common layout, and opens the
 * annual or monthly protocol over it. The SK of the row decides annual or monthly throughout:
 * amount columns, certificate table, work table and protocol must all agree.
 */
#include "changes/ZmCheck.h"

#include "changes/ChangesContext.h"
#include "changes/clChZmDovMPr.h"
#include "changes/clChZmDovRPr.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/dbf/Template.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/text/UserError.h"
#include "platform/text/Words.h"
#include "schema/Templates.h"

#include <QStringList>

#include <stdexcept>

namespace chg {

const QString kCheckNotLoaded = QStringLiteral("Потрібно завантажити дані!");
const QString kCheckNoCertificate =
    QStringLiteral("Звірка змін з довідкою не виконується із-за відсутності довідки №%1 від %2 по КВК %3 !");
const QString kCheckNoInformation = QStringLiteral("Інформація відсутня !");
const QString kCheckPrintFailed = QStringLiteral("Неможливо загрузити файл\r помилкова структура або невірні дані!");

namespace {

// The columns every work table starts with, in stored order, and what a certificate row puts
// there: it belongs to no spending unit and no register, which is how the protocols tell it.
const QString kHeadColumns =
    QStringLiteral("BUDGET, SRK, NR, NOM, DAT, KVK, KPOL, UZL, VZL, KPK, KFK, KEKV, SK");
// Matches kHeadColumns position by position, 13 entries each: NMIN lands in NOM, DTSP in DAT, and
// the zeros in SRK, KPOL, UZL and VZL. Change both lists together, or values slide into the wrong
// columns.
const QString kCertificateHead =
    QStringLiteral("BUDGET, 0, NULL, NMIN, DTSP, KVK, 0, 0, 0, KPK, KFK, KEKV, SK");

// The amounts of each kind of work table: the stem of the certificate and change columns and the
// work table's column.
struct Amount {
    QString source, target;
};
// The annual list has two pairs. The monthly one has 13: SUTVR, then SUTV1 to SUTV12, each target
// being the source name plus R, so month 3 goes from SUTV3 to SUTV3R.
QVector<Amount> amounts(bool annual) {
    if (annual)
        return {{QStringLiteral("SUTVG"), QStringLiteral("SUTVGR")}, {QStringLiteral("SUTVSG"), QStringLiteral("SUTVSGR")}};
    QVector<Amount> list{{QStringLiteral("SUTVR"), QStringLiteral("SUTVRR")}};
    for (int m = 1; m <= 12; ++m)
        list.append({QStringLiteral("SUTV%1").arg(m), QStringLiteral("SUTV%1R").arg(m)});
    return list;
}

// The certificate the change row cites; the certificate table names it NMIN / DTSP.
const QString kCertificateMatch = QStringLiteral(" WHERE SK = :sk AND KVK = :kvk AND NMIN = :nom AND DTSP = :dat");
// Uses the same parameter names as kCertificateMatch, so a single params() map serves both
// statements.
const QString kChangeMatch = QStringLiteral(" WHERE SK = :sk AND KVK = :kvk AND NOM = :nom AND DAT = :dat");

// The number goes in exactly as the change row stores it; only the message text trims it.
QVariantMap params(const CertificateRef& ref) {
    return {{QStringLiteral("sk"), ref.sk},
            {QStringLiteral("kvk"), ref.kvk},
            {QStringLiteral("nom"), ref.nom},
            {QStringLiteral("dat"), ref.dat}};
}

// A work table that could not be made: the technical text for the log, the file for the user.
class WorkTableError : public std::runtime_error, public text::UserError {
public:
    WorkTableError(const std::string& what, const QString& userText) : std::runtime_error(what), m_user(userText) {}
    QString userMessage() const override { return m_user; }

private:
    QString m_user;
};

// A check that cannot name its tables (a register without certificates, no kind chosen).
class CheckError : public std::runtime_error, public text::UserError {
public:
    CheckError(const std::string& what, const QString& userText) : std::runtime_error(what), m_user(userText) {}
    QString userMessage() const override { return m_user; }

private:
    QString m_user;
};

QString dataPath(const QString& name) { return dm->dataDir() + u'/' + name; }

// The work table made afresh: its empty template copied over it.
void renew(const QString& templ, const QString& table) {
    // Tested before the copy so that an absent template gets its own message, distinct from a
    // failed copy.
    if (!files::exists(dataPath(templ)))
        throw WorkTableError("template missing: " + templ.toStdString(), missingTableText(templ, false));
    try {
        schema::copyTemplateFor(dataPath(templ), dataPath(table));
    } catch (const files::FileError& e) {
        // Both catches give the user the same sentence, with the work table as %1 and the template
        // as %2, and keep the technical cause in what().
        throw WorkTableError(e.what(), QStringLiteral("Не вдалося створити робочу таблицю %1 з шаблону %2.")
                                           .arg(table, templ));
    } catch (const files::WorkFileError& e) {
        throw WorkTableError(e.what(), QStringLiteral("Не вдалося створити робочу таблицю %1 з шаблону %2.")
                                           .arg(table, templ));
    }
}

}  // namespace

bool isAnnualKind(int sk) { return sk == 10 || sk == 20 || sk == 21; }

QString noCertificateText(const CertificateRef& ref) {
    // The three texts are substituted in a single arg() call, so a percent sign inside the
    // certificate number is not taken for a placeholder. That form needs strings, hence
    // QString::number for KVK.
    return kCheckNoCertificate.arg(ref.nom.trimmed(), text::shortDate(ref.dat),
                                   QString::number(ref.kvk));
}

// Only existence matters here: DISTINCT folds the certificate's rows for different codes together,
// and no amount is read.
bool certificateExists(const QString& certificateTable, const CertificateRef& ref) {
    sql::Query q(dm->data(), QStringLiteral("SELECT DISTINCT NMIN, DTSP FROM ") +
                                 sql::Connection::tableName(certificateTable) + kCertificateMatch);
    const QVariantMap values = params(ref);
    // Binding is by name, so the map's alphabetical key order does no harm.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
    return q.rowCount() > 0;
}

void fillCheck(const QString& changeTable, const QString& certificateTable, const CertificateRef& ref) {
    const bool annual = isAnnualKind(ref.sk);
    const QString changes = sql::Connection::tableName(changeTable);
    const QString certificates = sql::Connection::tableName(certificateTable);
    const QString table = annual ? kAnnualCheckTable : kMonthlyCheckTable;
    // Must come before the inserts: the fresh copy drops the rows of the previous check, which
    // would otherwise be added to this one's deviations.
    renew(annual ? kAnnualCheckTemplate : kMonthlyCheckTemplate, table);

    QStringList target, fromCertificate, fromChange;
    // The three lists grow in step, so the n-th target column receives the n-th expression of
    // either SELECT.
    for (const Amount& a : amounts(annual)) {
        target << a.target;
        // Certificates are kept in thousands of hryvnias, changes in hryvnias.
        fromCertificate << a.source + QStringLiteral(" * 1000");
        fromChange << a.source;
    }
    // Both statements share this beginning, up to and including SELECT. Each then supplies its own
    // head columns, amounts, source table and condition.
    const QString insert = QStringLiteral("INSERT INTO ") + sql::Connection::tableName(table) + QStringLiteral(" (") +
                           kHeadColumns + QStringLiteral(", ") + target.join(QStringLiteral(", ")) +
                           QStringLiteral(") SELECT ");
    const QVariantMap values = params(ref);
    // A certificate amount of 5 is stored as 5000, so change rows of 3000 and 1500 under it leave
    // a deviation of 500.
    Tdm::execute(dm->data(),
                 insert + kCertificateHead + QStringLiteral(", ") + fromCertificate.join(QStringLiteral(", ")) +
                     QStringLiteral(" FROM ") + certificates + kCertificateMatch,
                 values);
    // Copies the citing rows one by one, without summing, so the protocol can list each with its
    // own unit and register data.
    Tdm::execute(dm->data(),
                 insert + kHeadColumns + QStringLiteral(", ") + fromChange.join(QStringLiteral(", ")) +
                     QStringLiteral(" FROM ") + changes + kChangeMatch,
                 values);
}

void acCheckZmRExecute(ChangesWriter& reg) {
    const MemTable& ws = dm->dxMemZminv_gg;
    // An empty register and one without a current row get the same message, since the citation
    // below is read from the current row.
    if (ws.rowCount() == 0 || ws.currentRow() < 0) {
        ia::ui().message(kCheckNotLoaded);
        return;
    }
    // Declared outside the try because the protocol is chosen after it. The initial value is never
    // used: any path that skips the assignment below ends in a return.
    bool annual = true;
    try {
        const RegisterProfile& profile = reg.profile();
        const CertificateRef ref{int(ws.integer(QStringLiteral("SK"))), ws.integer(QStringLiteral("KVK")),
                                 ws.text(QStringLiteral("NOM")), ws.date(QStringLiteral("DAT"))};
        annual = isAnnualKind(ref.sk);
        // The date is taken once, so both table names are worked out for the same day even if
        // midnight passes in between.
        const QDate now = today();
        const int kind = reg.kind();
        const QString changes = changeTable(profile, kind, now);
        const QString certificates =
            annual ? annualTable(profile, kind, now) : monthlyTable(profile, kind, now);
        // An empty name means the profile has no such table for this kind; stopping here keeps an
        // empty name out of the SQL.
        if (changes.isEmpty() || certificates.isEmpty())
            throw CheckError("no change or certificate table for this register and kind",
                             QStringLiteral("Для цього реєстру та виду розпису довідок Мінфіну немає."));
        // Asked before fillCheck, so a missing certificate ends the command with the previous work
        // table still untouched.
        if (!certificateExists(certificates, ref)) {
            ia::ui().message(noCertificateText(ref));
            return;
        }
        fillCheck(changes, certificates, ref);
    } catch (const std::exception& e) {
        // The work table may be half-filled: no protocol over it.
        ia::ui().appError(text::userMessageOf(e));
        return;
    }
    // Reached only after fillCheck has completed; the protocol follows the same flag that chose
    // the work table.
    if (annual)
        PrintChZmDovR();
    else
        PrintChZmDovM();
}

}  // namespace chg
