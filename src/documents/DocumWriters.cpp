#include "documents/DocumWriters.h"

#include "data/Helpers.h"
#include "data/Progress.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/dbf/SaveLock.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Query.h"
#include "platform/text/Words.h"

#include <QVariantMap>

namespace docs {

// --- statements ----------------------------------------------------------------------------------
//
// Texts of blank-able key columns are matched with IFNULL(x, ''), because a blank field reads back
// as NULL; the bound key texts are trimmed, as the table keeps them. An order's number is matched
// trimmed, so the padding of ND never decides. An order's year is the year of :paDa: rows whose DA
// lies between its first and last day (a blank date matches a blank DA).

namespace docsql {
namespace {
const QString kOrderKey = QStringLiteral(
    "TRIM(ND) = :paND AND IFNULL(NLSA, '') = :paNLSA AND "
    "(DA BETWEEN :paYearFirst AND :paYearLast OR (:paYearFirst IS NULL AND DA IS NULL))");
const QString kCommitKey =
    QStringLiteral("NREE = :paNREE AND NP = :paNP AND IFNULL(RRAX, '') = :paRRAX AND DATER = :paDATER");
const QString kOrdersOfCommitment = QStringLiteral(
    "IFNULL(NLSA, '') = :paRRAX AND IFNULL(NLSK, '') = :paNLSK AND KEKV = :paKEKV AND IFNULL(NDOC, '') = :paNDOC "
    "AND IFNULL(DATEDOC, '') = IFNULL(:paDATEDOC, '')");
}  // namespace

const QString qrInR_ZP = QStringLiteral(
    "INSERT INTO QV (OP, ND, DA, MFOP, NLSA, KOKPOR, RRAX, KVK, KPK, KPOL, S, KFK, KEKV, S1, KEKV1, S2, KEKV2, "
    "S3, KEKV3, S4, NAZB, MFO, NLSK, KOKPO, POLUT, NAZ, VZK, SK, NAMER, DATERZ, NREE, PRM1, NDOC, DATEDOC, NDOCU, "
    "DATEDOCU) VALUES (:OP, :ND, :DA, :MFOP, :NLSA, :KOKPOR, :RRAX, :KVK, :KPK, :KPOL, :S, :KFK, :KEKV, :S1, "
    ":KEKV1, :S2, :KEKV2, :S3, :KEKV3, :S4, :NAZB, :MFO, :NLSK, :KOKPO, :POLUT, :NAZ, :VZK, :SK, :NAMER, "
    ":DATERZ, :NREE, :PRM1, :NDOC, :DATEDOC, :NDOCU, :DATEDOCU)");
const QString qrUpR_ZP = QStringLiteral(
    "UPDATE QV SET ND = :ND, DA = :DA, VZK = :VZK, MFOP = :MFOP, KOKPOR = :KOKPOR, NAMER = :NAMER, S = :S, "
    "SK = :SK, RRAX = :RRAX, KVK = :KVK, KPK = :KPK, KPOL = :KPOL, KFK = :KFK, KEKV = :KEKV, S1 = :S1, "
    "KEKV1 = :KEKV1, S2 = :S2, KEKV2 = :KEKV2, S3 = :S3, KEKV3 = :KEKV3, S4 = :S4, NAZB = :NAZB, MFO = :MFO, "
    "NLSK = :NLSK, KOKPO = :KOKPO, POLUT = :POLUT, NAZ = :NAZ, DATERZ = :DATERZ, PRM1 = :PRM1, NDOC = :NDOC, "
    "DATEDOC = :DATEDOC, NDOCU = :NDOCU, DATEDOCU = :DATEDOCU WHERE ") + kOrderKey;
const QString qrDelR_ZP = QStringLiteral("DELETE FROM QV WHERE ") + kOrderKey;
const QString qrUpOp = QStringLiteral("UPDATE QV SET OP = 3 WHERE ") + kOrderKey;

const QString qrInR_ZU = QStringLiteral(
    "INSERT INTO URZB (OP, NP, DATER, EDRPOUR, RRAX, KVK, KPK, KPOL, S, KFK, KEKV, SO, DATEDOC, NDOC, NOTE, SK, "
    "NAMER, DATEPOCH, DATETERM, BUDGET, NREE) VALUES (:OP, :NP, :DATER, :EDRPOUR, :RRAX, :KVK, :KPK, :KPOL, :S, "
    ":KFK, :KEKV, :SO, :DATEDOC, :NDOC, :NOTE, :SK, :NAMER, :DATEPOCH, :DATETERM, :BUDGET, :NREE)");
const QString qrUpR_ZU = QStringLiteral(
    "UPDATE URZB SET EDRPOUR = :EDRPOUR, NAMER = :NAMER, S = :S, SK = :SK, KVK = :KVK, KPK = :KPK, KPOL = :KPOL, "
    "KFK = :KFK, KEKV = :KEKV, SO = :SO, DATEDOC = :DATEDOC, NDOC = :NDOC, NOTE = :NOTE, DATETERM = :DATETERM, "
    "DATEPOCH = :DATEPOCH, BUDGET = :BUDGET, DATER = :DATER WHERE ") + kCommitKey;
const QString qrDelR_ZU = QStringLiteral("DELETE FROM URZB WHERE ") + kCommitKey;
const QString qrUpOpU = QStringLiteral("UPDATE URZB SET OP = 3 WHERE ") + kCommitKey;
const QString qrUrzbNp = QStringLiteral(
    "SELECT MAX(NP) AS NP1 FROM URZB WHERE DATER = :paDATER AND IFNULL(RRAX, '') = :paRRAX AND NREE = :paNREE "
    "AND IFNULL(OP, 0) <> 3");

const QString qrInR_ZF = QStringLiteral(
    "INSERT INTO FINZB (OP, NP, DATER, EDRPOUR, RRAX, KVK, KPK, KPOL, S, KFK, KEKV, SO, NAZB, MFOK, NLSK, DATEDOC, "
    "NDOC, DATEDOCF, NDOCF, NOTE, EDRPOUK, POLUT, SK, NAMER, DATERZ, NPRZ, BUDGET, NREE) VALUES (:OP, :NP, "
    ":DATER, :EDRPOUR, :RRAX, :KVK, :KPK, :KPOL, :S, :KFK, :KEKV, :SO, :NAZB, :MFOK, :NLSK, :DATEDOC, :NDOC, "
    ":DATEDOCF, :NDOCF, :NOTE, :EDRPOUK, :POLUT, :SK, :NAMER, :DATERZ, :NPRZ, :BUDGET, :NREE)");
const QString qrUpR_ZF = QStringLiteral(
    "UPDATE FINZB SET EDRPOUR = :EDRPOUR, NAMER = :NAMER, S = :S, SK = :SK, KVK = :KVK, KPK = :KPK, "
    "KPOL = :KPOL, KFK = :KFK, KEKV = :KEKV, SO = :SO, NAZB = :NAZB, MFOK = :MFOK, DATEDOC = :DATEDOC, "
    "NDOC = :NDOC, NOTE = :NOTE, NLSK = :NLSK, EDRPOUK = :EDRPOUK, POLUT = :POLUT, NPRZ = :NPRZ, "
    "DATERZ = :DATERZ, BUDGET = :BUDGET, DATEDOCF = :DATEDOCF, NDOCF = :NDOCF, DATER = :DATER WHERE ") + kCommitKey;
const QString qrDelR_ZF = QStringLiteral("DELETE FROM FINZB WHERE ") + kCommitKey;
const QString qrUpOpF = QStringLiteral("UPDATE FINZB SET OP = 3 WHERE ") + kCommitKey;
const QString qrFinzbNp = QStringLiteral(
    "SELECT MAX(NP) AS NP1 FROM FINZB WHERE DATER = :paDATER AND IFNULL(RRAX, '') = :paRRAX AND NREE = :paNREE "
    "AND IFNULL(OP, 0) <> 3");

const QString qrUpOpPF = QStringLiteral("UPDATE QV SET OP = 3 WHERE ") + kOrdersOfCommitment;
const QString qrDelR_ZPF = QStringLiteral("DELETE FROM QV WHERE ") + kOrdersOfCommitment;

const QString qrSelR_ZP1 = QStringLiteral("SELECT * FROM QV WHERE IFNULL(OP, 0) <> 3 AND ") + kOrderKey;

const QString qrMaxNdBudget =
    QStringLiteral("SELECT MAX(ND) AS ND1 FROM QV WHERE IFNULL(NLSA, '') = :paNLSA AND VZK IN (6, 2, 5)");
const QString qrMaxNdCash = QStringLiteral("SELECT MAX(ND) AS ND1 FROM QV WHERE IFNULL(NLSA, '') = :paNLSA AND VZK = 7");
QString commitmentSelect(const QString& table) {
    return QStringLiteral("SELECT * FROM\n") + table +
           QStringLiteral("\nWHERE DATER BETWEEN :stDa AND :FinDA AND RRAX = :acc AND SK = :fund");
}
const QString qrSelR_ZP =
    QStringLiteral("SELECT * FROM QV WHERE DA BETWEEN :stDa AND :FinDA AND NLSA = :acc AND SK = :fund");
}  // namespace docsql

namespace docstr {
const QString AddedOrder = QStringLiteral("Додано документ за №%1 від %2.");
const QString AddedCommitment = QStringLiteral("Додано запис за №%1 від %2.");
const QString AskMarked = QStringLiteral("Ви бажаєте вилучити відмічені записи");
const QString AskOne = QStringLiteral("Ви бажаєте вилучити запис");
const QString OfLegal = QStringLiteral(" з бази юридичних зобов\"язань?");
const QString OfFinancial = QStringLiteral(" з бази фінансових зобов\"язань?");
const QString OfOrders = QStringLiteral(" з бази платіжних документів?");
const QString ProgressHeader = QStringLiteral("вилучення відмічених документів з бази...");
const QString StepLegal = QStringLiteral("вилучення зобо\"язання №  ");
const QString StepOrder = QStringLiteral("вилучення платіжного документа № ");
const QString CascadeFirst = QStringLiteral("Фінзобо\"язання № ");
const QString CascadeAfter = QStringLiteral(" вилучено з бази фінансових зобов\"язань.");
const QString CascadeQuestion =
    QStringLiteral("Ви бажаєте одночасно вилучити платіжні доручення, які відповідають вилученому фінзобов\"язанню?");
const QString OrderNotFound =
    QStringLiteral("Платіжний документ №%1 від %2 не знайдено в базі: зміни не збережено");
const QString CommitmentNotFound = QStringLiteral("Зобов\"язання №%1 від %2 не знайдено в базі: зміни не збережено");
const QString BadOrderNo = QStringLiteral("'%1' не є цілим числом");
}  // namespace docstr

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

sql::Connection& data() { return dm->data(); }

qint64 run(const QString& sqlText, const QVariantMap& params) { return Tdm::execute(data(), sqlText, params); }

QVariant dateParam(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }
QVariant moneyParam(const MemTable& t, const QString& name) { return QVariant::fromValue(t.money(name)); }
QString trimmed(const MemTable& t, const QString& name) { return t.text(name).trimmed(); }

// The key of an order: its number, its account and the year of `date`.
QVariantMap orderKey(const QString& nd, const QString& nlsa, const QDate& date) {
    QVariantMap p;
    p.insert(QStringLiteral("paND"), nd.trimmed());
    p.insert(QStringLiteral("paNLSA"), nlsa.trimmed());
    p.insert(QStringLiteral("paYearFirst"), date.isValid() ? QVariant(QDate(date.year(), 1, 1)) : QVariant());
    p.insert(QStringLiteral("paYearLast"), date.isValid() ? QVariant(QDate(date.year(), 12, 31)) : QVariant());
    return p;
}
QVariantMap orderKeyOfRow(const MemTable& t) {
    return orderKey(t.text(QStringLiteral("ND")), t.text(QStringLiteral("NLSA")), t.date(QStringLiteral("DA")));
}

// The key of a commitment with the register date `dater`.
QVariantMap commitKey(const MemTable& t, const QDate& dater) {
    QVariantMap p;
    p.insert(QStringLiteral("paNREE"), t.integer(QStringLiteral("NREE")));
    p.insert(QStringLiteral("paNP"), t.integer(QStringLiteral("NP")));
    p.insert(QStringLiteral("paRRAX"), trimmed(t, QStringLiteral("RRAX")));
    p.insert(QStringLiteral("paDATER"), dateParam(dater));
    return p;
}

// Statement values taken from the current row of a working set, each by the rule of its column.
struct RowParams {
    const MemTable& t;
    QVariantMap p;
    void text(const char* name) { p.insert(QString::fromLatin1(name), t.text(QString::fromLatin1(name))); }
    void latin(const char* name) { p.insert(QString::fromLatin1(name), UkrIToLatin(t.text(QString::fromLatin1(name)))); }
    void integer(const char* name) { p.insert(QString::fromLatin1(name), t.integer(QString::fromLatin1(name))); }
    void money(const char* name) { p.insert(QString::fromLatin1(name), moneyParam(t, QString::fromLatin1(name))); }
    void date(const char* name) { p.insert(QString::fromLatin1(name), dateParam(t.date(QString::fromLatin1(name)))); }
};

// The values of an order row as its INSERT (insert) or UPDATE writes them.
QVariantMap orderValues(const MemTable& t, bool insert) {
    RowParams r{t, {}};
    QVariantMap& p = r.p;

    r.text("ND");
    r.date("DA");
    for (const char* n : {"MFOP", "KVK", "KPK", "KPOL", "KFK", "KEKV", "KEKV1", "KEKV2", "KEKV3", "MFO", "VZK", "SK"})
        r.integer(n);
    for (const char* n : {"KOKPOR", "RRAX", "NLSK", "KOKPO", "PRM1"})
        r.text(n);
    for (const char* n : {"S", "S1", "S2", "S3", "S4"})
        r.money(n);
    for (const char* n : {"POLUT", "NAMER", "NAZ"})
        r.latin(n);
    // The bank's name is converted only when the order is new.
    if (insert)
        r.latin("NAZB");
    else
        r.text("NAZB");
    r.date("DATERZ");
    r.date("DATEDOC");
    r.date("DATEDOCU");
    // Commitment numbers go with orders of a fund other than 0 that are not inter-budget transfers.
    const bool withCommitment =
        t.integer(QStringLiteral("SK")) != 0 && t.integer(QStringLiteral("VZK")) != 5;
    // Stored as the commitments store their numbers, so that the remainders and the cascade delete
    // find the order by the commitment's number.
    p.insert(QStringLiteral("NDOC"), withCommitment ? UkrIToLatin(t.text(QStringLiteral("NDOC"))) : QString());
    p.insert(QStringLiteral("NDOCU"), withCommitment ? UkrIToLatin(t.text(QStringLiteral("NDOCU"))) : QString());
    if (insert) {
        p.insert(QStringLiteral("OP"), 0);
        p.insert(QStringLiteral("NLSA"), t.text(QStringLiteral("NLSA")));
        p.insert(QStringLiteral("NREE"), 0);
    }
    return p;
}

// The programme and functional codes of a commitment by the kind of the current budget.
void putCodes(QVariantMap& p, const MemTable& t) {
    const QString vidB = settings().VidB;
    const bool kpk = vidB == QStringLiteral("ДБ") || vidB == QStringLiteral("ПКВМБ");
    const bool kfk = vidB == QStringLiteral("ПКВМБ") || vidB == QStringLiteral("ТКВМБ");
    p.insert(QStringLiteral("KPK"), kpk ? QVariant(t.integer(QStringLiteral("KPK"))) : QVariant());
    p.insert(QStringLiteral("KFK"), kfk ? QVariant(t.integer(QStringLiteral("KFK"))) : QVariant());
}

QVariantMap commitValues(const MemTable& t, DocTab tab, bool insert) {
    RowParams r{t, {}};
    QVariantMap& p = r.p;

    r.text("EDRPOUR");
    r.latin("NAMER");
    r.money("S");
    r.money("SO");
    for (const char* n : {"SK", "KVK", "KPOL", "KEKV"})
        r.integer(n);
    putCodes(p, t);
    r.date("DATEDOC");
    r.text("BUDGET");
    r.date("DATER");
    if (tab == DocTab::Legal) {
        r.latin("NDOC");
        r.latin("NOTE");
        r.date("DATETERM");
        r.date("DATEPOCH");
    } else {
        // The legal commitment's number, stored as the legal commitments store it.
        r.latin("NDOC");
        r.date("NOTE");  // the repayment date
        // The bank's name is converted only when the commitment is new.
        if (insert)
            r.latin("NAZB");
        else
            r.text("NAZB");
        r.integer("MFOK");
        r.text("NLSK");
        r.text("EDRPOUK");
        r.latin("POLUT");
        r.integer("NPRZ");
        r.date("DATERZ");
        r.date("DATEDOCF");
        r.latin("NDOCF");
    }
    return p;
}

// The state of a row; blank counts as 0.
qint64 opOf(const MemTable& t, int row) {
    const QVariant v = t.value(row, QStringLiteral("OP"));
    return v.isNull() ? 0 : v.toLongLong();
}

void setOp(MemTable& t, qint64 op) {
    t.setValue(QStringLiteral("OP"), op);
    t.post();
}

}  // namespace

DocumError::DocumError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}


QString padDocNo(qint64 number) { return QString::number(number).rightJustified(10, QLatin1Char(' ')); }

MemTable& TDocumWriters::set(DocTab tab) {
    switch (tab) {
    case DocTab::Legal:
        return dm->dxMemR_ZU;
    case DocTab::Financial:
        return dm->dxMemR_ZF;
    case DocTab::Orders:
        break;
    }
    return dm->dxMemR_ZP;
}

void TDocumWriters::rememberEdit(DocTab tab) {
    MemTable& t = set(tab);
    Remembered& r = m_remembered[int(tab)];
    r = {};
    if (t.currentRow() < 0)
        return;
    r.row = t.currentRow();
    for (int c = 0; c < t.fieldCount(); ++c)
        r.values << t.value(r.row, c);
    if (tab == DocTab::Orders) {
        OldDocNo = t.text(QStringLiteral("ND"));
        OldDocDate = t.date(QStringLiteral("DA"));
    }
}

// A failed update: the row gets back what the edit operation remembered, else at least the state
// it had before.
void TDocumWriters::restoreEdited(DocTab tab, int previousOp) {
    MemTable& t = set(tab);
    const Remembered& r = m_remembered[int(tab)];
    if (r.row == t.currentRow() && r.values.size() == t.fieldCount()) {
        for (int c = 0; c < t.fieldCount(); ++c)
            t.setValue(c, r.values[c]);
        t.post();
    } else {
        setOp(t, previousOp);
    }
}

void TDocumWriters::acSavePExecute() {
    MemTable& t = dm->dxMemR_ZP;
    if (t.currentRow() < 0)
        return;
    if (t.state() != MemTable::State::Browse)
        t.post();
    qint64 op = opOf(t, t.currentRow());
    if (op == 1) {
        QVariantMap p = orderValues(t, false);
        p.insert(orderKey(OldDocNo, t.text(QStringLiteral("NLSA")), OldDocDate));
        qint64 changed = 0;
        try {
            changed = run(docsql::qrUpR_ZP, p);
        } catch (...) {
            restoreEdited(DocTab::Orders, 0);
            throw;
        }
        if (changed == 0) {
            restoreEdited(DocTab::Orders, 0);
            throw DocumError(docstr::OrderNotFound.arg(OldDocNo.trimmed(), text::shortDate(OldDocDate)));
        }
        setOp(t, 0);
        op = 0;
    }
    if (op == 2) {
        try {
            run(docsql::qrInR_ZP, orderValues(t, true));
        } catch (...) {
            t.removeCurrent();
            throw;
        }
        setOp(t, 0);
        ia::ui().information(docstr::AddedOrder.arg(trimmed(t, QStringLiteral("ND")),
                                                     text::shortDate(t.date(QStringLiteral("DA")))));
    }
}

void TDocumWriters::acSaveUExecute(const QDate& oldDater) { saveCommitment(DocTab::Legal, oldDater); }
void TDocumWriters::acSaveFExecute(const QDate& oldDater) { saveCommitment(DocTab::Financial, oldDater); }

void TDocumWriters::saveCommitment(DocTab tab, const QDate& oldDater) {
    MemTable& t = set(tab);
    if (t.currentRow() < 0)
        return;
    if (t.state() != MemTable::State::Browse)
        t.post();
    const bool legal = tab == DocTab::Legal;
    qint64 op = opOf(t, t.currentRow());
    if (op == 1) {
        QVariantMap p = commitValues(t, tab, false);
        p.insert(commitKey(t, oldDater));
        qint64 changed = 0;
        try {
            changed = run(legal ? docsql::qrUpR_ZU : docsql::qrUpR_ZF, p);
        } catch (...) {
            restoreEdited(tab, 0);
            throw;
        }
        if (changed == 0) {
            const QString np = QString::number(t.integer(QStringLiteral("NP")));
            restoreEdited(tab, 0);
            throw DocumError(docstr::CommitmentNotFound.arg(np, text::shortDate(oldDater)));
        }
        setOp(t, 0);
        op = 0;
    }
    if (op == 2) {
        qint64 np = 0;
        try {
            // The next free number and the row that takes it under one save lock: another copy of
            // the program numbering a commitment of the same register waits for this one's row.
            const dbf::SaveLock lock(data().folder(), {legal ? QStringLiteral("URZB") : QStringLiteral("FINZB")});
            sql::Query q(data(), legal ? docsql::qrUrzbNp : docsql::qrFinzbNp);
            const QVariantMap key = commitKey(t, t.date(QStringLiteral("DATER")));
            q.bind(QStringLiteral("paDATER"), key.value(QStringLiteral("paDATER")));
            q.bind(QStringLiteral("paRRAX"), key.value(QStringLiteral("paRRAX")));
            q.bind(QStringLiteral("paNREE"), key.value(QStringLiteral("paNREE")));
            q.exec();
            np = (q.rowCount() > 0 ? q.value(0, 0).toLongLong() : 0) + 1;
            QVariantMap p = commitValues(t, tab, true);
            p.insert(QStringLiteral("OP"), 0);
            p.insert(QStringLiteral("NP"), np);
            p.insert(QStringLiteral("RRAX"), t.text(QStringLiteral("RRAX")));
            p.insert(QStringLiteral("NREE"), t.integer(QStringLiteral("NREE")));
            run(legal ? docsql::qrInR_ZU : docsql::qrInR_ZF, p);
        } catch (...) {
            t.removeCurrent();
            throw;
        }
        t.setValue(QStringLiteral("NP"), np);
        setOp(t, 0);
        ia::ui().information(docstr::AddedCommitment.arg(QString::number(np),
                                                         text::shortDate(t.date(QStringLiteral("DATER")))));
    }
}

QString TDocumWriters::proposeDocNo(int vzk) {
    sql::Query q(data(), vzk == 7 ? docsql::qrMaxNdCash : docsql::qrMaxNdBudget);
    q.bind(QStringLiteral("paNLSA"), Account.trimmed());
    q.exec();
    qint64 next = 1;
    const QVariant max = q.rowCount() > 0 ? q.value(0, 0) : QVariant();
    if (!max.isNull()) {
        bool ok = false;
        const qint64 n = max.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throw DocumError(docstr::BadOrderNo.arg(max.toString().trimmed()));
        next = n + 1;
    }
    NewDocNo = padDocNo(next);
    return NewDocNo;
}

bool TDocumWriters::openPrintOrder(MemTable& target) {
    const MemTable& t = dm->dxMemR_ZP;
    if (t.currentRow() < 0)
        return false;
    Tdm::load(target, data(), docsql::qrSelR_ZP1, orderKeyOfRow(t));
    return !target.isEmpty();
}

// --- delete --------------------------------------------------------------------------------------

void TDocumWriters::deleteOne(DocTab tab) {
    MemTable& t = set(tab);
    if (tab == DocTab::Orders) {
        const QVariantMap key = orderKeyOfRow(t);
        run(docsql::qrUpOp, key);
        setOp(t, 3);
        run(docsql::qrDelR_ZP, key);
    } else {
        const QVariantMap key = commitKey(t, t.date(QStringLiteral("DATER")));
        const bool legal = tab == DocTab::Legal;
        run(legal ? docsql::qrUpOpU : docsql::qrUpOpF, key);
        setOp(t, 3);
        run(legal ? docsql::qrDelR_ZU : docsql::qrDelR_ZF, key);
    }
}

void TDocumWriters::cascade() {
    MemTable& f = dm->dxMemR_ZF;
    const QString ndocf = trimmed(f, QStringLiteral("NDOCF"));
    const QDate datedocf = f.date(QStringLiteral("DATEDOCF"));
    if (!ia::ui().warningYesNo(docstr::CascadeFirst + ndocf + QStringLiteral(" від ") + text::shortDate(datedocf) +
                               docstr::CascadeAfter + kLineBreak + docstr::CascadeQuestion))
        return;
    const QString rrax = trimmed(f, QStringLiteral("RRAX"));
    const QString nlsk = trimmed(f, QStringLiteral("NLSK"));
    const qint64 kekv = f.integer(QStringLiteral("KEKV"));

    // The loaded orders of this commitment (slot 1 only), compared as the statement compares.
    MemTable& p = dm->dxMemR_ZP;
    QVector<int> loaded;
    for (int r = 0; r < p.rowCount(); ++r) {
        const QVariant kv = p.value(r, QStringLiteral("KEKV"));
        if (p.value(r, QStringLiteral("NLSA")).toString().trimmed() == rrax &&
            p.value(r, QStringLiteral("NLSK")).toString().trimmed() == nlsk && (kv.isNull() ? 0 : kv.toLongLong()) == kekv &&
            p.value(r, QStringLiteral("NDOC")).toString().trimmed() == ndocf &&
            p.value(r, QStringLiteral("DATEDOC")).toDate() == datedocf)
            loaded << r;
    }
    if (loaded.isEmpty())
        return;
    QVariantMap key;
    key.insert(QStringLiteral("paRRAX"), rrax);
    key.insert(QStringLiteral("paNLSK"), nlsk);
    key.insert(QStringLiteral("paKEKV"), kekv);
    key.insert(QStringLiteral("paNDOC"), ndocf);
    key.insert(QStringLiteral("paDATEDOC"), dateParam(datedocf));
    run(docsql::qrUpOpPF, key);
    {
        MemTable::FreezeGuard freeze(p);
        const int current = p.currentRow();
        for (int r : loaded)
            p.setValue(r, p.field(QStringLiteral("OP")), qint64(3));
        if (current >= 0)
            p.setCurrentRow(current);
    }
    run(docsql::qrDelR_ZPF, key);
}

void TDocumWriters::deleteRows(DocTab tab) {
    MemTable& t = set(tab);
    int firstMarked = -1;
    for (int r = 0; r < t.rowCount() && firstMarked < 0; ++r)
        if (opOf(t, r) == 4)
            firstMarked = r;

    const QString& second = tab == DocTab::Legal ? docstr::OfLegal
                            : tab == DocTab::Financial ? docstr::OfFinancial
                                                       : docstr::OfOrders;
    if (firstMarked < 0) {
        // The current row alone.
        if (opOf(t, t.currentRow()) == 3)
            return;
        if (!ia::ui().warningYesNo(docstr::AskOne + kLineBreak + second))
            return;
        deleteOne(tab);
        if (tab == DocTab::Financial)
            cascade();
        return;
    }

    if (!ia::ui().warningYesNo(docstr::AskMarked + kLineBreak + second))
        return;
    if (tab == DocTab::Financial) {
        // No progress here, and each deleted commitment offers its orders.
        for (int r = firstMarked; r < t.rowCount(); ++r) {
            if (opOf(t, r) != 4)
                continue;
            t.setCurrentRow(r);
            deleteOne(tab);
            cascade();
        }
        return;
    }

    struct ProgressGuard {
        ~ProgressGuard() { HideProgress(); }
    };
    ShowProgress(0, MarkedCount, 1, docstr::ProgressHeader);
    ProgressGuard hide;
    MemTable::FreezeGuard freeze(t);
    int lastDeleted = -1;
    try {
        for (int r = firstMarked; r < t.rowCount(); ++r) {
            if (opOf(t, r) != 4)
                continue;
            t.setCurrentRow(r);
            if (tab == DocTab::Legal)
                StepProgress(docstr::StepLegal + trimmed(t, QStringLiteral("NDOC")) + QStringLiteral(" від ") +
                             text::shortDate(t.date(QStringLiteral("DATEDOC"))));
            else
                StepProgress(docstr::StepOrder + trimmed(t, QStringLiteral("ND")) + QStringLiteral(" від ") +
                             text::shortDate(t.date(QStringLiteral("DA"))));
            deleteOne(tab);
            lastDeleted = r;
        }
    } catch (...) {
        // The rows still marked stay counted.
        int marked = 0;
        for (int r = 0; r < t.rowCount(); ++r)
            marked += opOf(t, r) == 4 ? 1 : 0;
        MarkedCount = marked;
        throw;
    }
    MarkedCount = 0;
    if (lastDeleted >= 0)
        t.setCurrentRow(lastDeleted);
}

void TDocumWriters::acDeleteExecute() {
    MemTable& t = set(ActiveTab);
    if (t.currentRow() < 0)
        return;
    try {
        deleteRows(ActiveTab);
    } catch (const ia::SilentAbort&) {
        throw;
    } catch (const std::exception& e) {
        if (t.state() != MemTable::State::Browse)
            t.cancel();
        ia::ui().appError(text::userMessageOf(e));
    }
}

}  // namespace docs
