/*
 * Checks, looks up and writes payment orders for their entry windows, without widgets. At a save
 * the number lookup, the remainder test and the search of the purpose for economic codes can run
 * separately; then classCodes and orderFund give values that the caller puts into OrderValues for
 * fillOrderRow. The commitment chooser is filled by loadCommitmentChooser, placed by
 * locateChooserRow and read by commitmentDetails, which takes the list's current row, so the list
 * must stand on the wanted row first. Remainders and chooser sums are worked out from the stored
 * FINZB and QV rows at each call. Nothing here posts an order: fillOrderRow only sets columns of a
 * row the caller has opened.
 */
#include "documents/orders/PayOrderData.h"

#include "data/CodeChecks.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "documents/DocumWriters.h"
#include "platform/dbf/Template.h"
#include "platform/files/FileOps.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/text/NumberFormat.h"
#include "schema/Templates.h"

#include <QDir>

#include <cmath>

namespace orders {

PayDataError::PayDataError(const QString& technical, const QString& userText)
    : std::runtime_error(technical.toStdString()), m_userText(userText) {}

// The looked-up column of each statement comes first: the data layer keeps an equality index of the
// first compared column, and a commitment number or an order number narrows a big table to a few
// rows where an account would leave thousands.
namespace paysql {
// There is no OP condition here, unlike in the sums below, so an order marked 3 still holds its
// number. ND is compared as padded text, so the caller must bind it through padDocNo.
const QString qrNdQv = QStringLiteral(
    "SELECT ND FROM QV WHERE ND = :paNd AND NLSA = :paNlsa AND DA BETWEEN :paDa_n AND :paDa_k");
const QString qrFinS = QStringLiteral(
    "SELECT SUM(S) AS S1 FROM FINZB WHERE NDOCF = :paNdoc AND RRAX = :paRrax AND KEKV = :paKekv "
    "AND NLSK = :paNlsk AND IFNULL(OP, 0) <> 3");
namespace {
// Builds the paid sum for one slot. With "S2", "KEKV1" and "S21" it reads SELECT SUM(S2) AS S21
// ... AND KEKV1 = :paKekv. The parameter names are those of qrFinS, which lets
// GetCommitFinRemainder bind all five statements with the same code.
QString slotSum(const char* amount, const char* code, const char* alias) {
    return QStringLiteral("SELECT SUM(%1) AS %3 FROM QV WHERE NDOC = :paNdoc AND NLSA = :paRrax AND %2 = :paKekv "
                          "AND NLSK = :paNlsk AND IFNULL(OP, 0) <> 3")
        .arg(QLatin1String(amount), QLatin1String(code), QLatin1String(alias));
}
}  // namespace
// The code columns are numbered one behind the amount columns: S1 goes with KEKV, S2 with KEKV1,
// and S4 with KEKV3. A mismatched pair would still run and give a wrong sum.
const QString qrQvS1 = slotSum("S1", "KEKV", "S11");
const QString qrQvS2 = slotSum("S2", "KEKV1", "S21");
const QString qrQvS3 = slotSum("S3", "KEKV2", "S31");
const QString qrQvS4 = slotSum("S4", "KEKV3", "S41");
// Plain equality never matches NULL, so a row with a blank code or recipient account is not found
// here, while qrSelFin finds it through IS. DATEDOCF is selected rather than compared because one
// number may name commitments of several dates.
const QString qrFin_nDoc = QStringLiteral(
    "SELECT DATEDOC, NDOC, NDOCF, DATEDOCF FROM FINZB WHERE NDOCF = :paNdocF AND RRAX = :paRrax AND KEKV = :paKekv "
    "AND NLSK = :paNlsk AND IFNULL(OP, 0) <> 3");
// A list row may carry a blank date, code or recipient account (NULL): IS finds its row all the same.
const QString qrSelFin = QStringLiteral(
    "SELECT DATEDOC, NDOC, MFOK, NAZB, POLUT, KPK, KVK, KPOL, KFK FROM FINZB WHERE NDOCF = :paNdocF "
    "AND RRAX = :paRrax AND KEKV IS :paKekv AND DATEDOCF IS :paDateDocF AND NLSK IS :paNlsk "
    "AND IFNULL(OP, 0) <> 3");
}  // namespace paysql

namespace paystr {
const QString NumberTaken = QStringLiteral("Документ за №%1, рахунок %2 раніше введено в базу документів!");
// The "i" of "коштiв" is a Latin letter in the program's text, and stays so.
const QString RemainderHead = QStringLiteral("УВАГА! Залишок коштiв фінзобов\"язання док.№%1 складає:");
const QString RemainderLine = QStringLiteral("    КЕКВ %1:  %2 грн.");
const QString KekvQuestionHead = QStringLiteral("В призначенні платежу помилкове або відсутнє значення КЕКВ: ");
const QString KekvQuestionTail = QStringLiteral("Ви бажаєте виправити його?");
const QString NeedAccount = QStringLiteral("Для перегляду фінансових зобов\"язань потрібно задати рахунок!");
const QString NoCommitments = QStringLiteral("Відсутні фінансові зобов\"язання по рахунку ");
}  // namespace paystr

namespace {

const QString kNoCode = QStringLiteral("0000000000");

// A value of a query's row as the windows show it: NULL as "", whole numbers without decimals.
QString textOf(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return QString();
    // A whole double loses its decimals, so 2210.0 becomes "2210", and 12.5 becomes "12.50". The
    // 1e15 bound keeps the cast to qint64 within range and the digits exact.
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (std::floor(d) == d && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'f', 2);
    }
    return v.toString();
}

// A code panel's text for a numeric column: a blank panel writes a blank field.
QVariant numberOrNull(const QString& text) {
    // The value stays a text even when it holds digits; turning it into the column's type is left
    // to the table's setValue.
    const QString t = text.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

QVariant money(Currency c) { return QVariant::fromValue(c); }

// A SUM without GROUP BY gives one row holding NULL when nothing matches, so both the missing row
// and the NULL are turned into zero.
Currency sumOf(sql::Query& q) {
    q.exec();
    if (q.rowCount() == 0)
        return Currency();
    const QVariant v = q.value(0, 0);
    return v.isNull() ? Currency() : Currency::fromDouble(v.toDouble());
}

// Only an empty text and exactly "0" count as unused; "00" would count as a code in use.
bool inUse(const QString& code) {
    const QString t = code.trimmed();
    return !t.isEmpty() && t != u"0";
}

}  // namespace

// --- the number lookup -----------------------------------------------------------------------------

bool numberLookupNeeded(bool isNew, qint64 number, const QString& oldDocNo, const QDate& date,
                        const QDate& oldDocDate) {
    if (isNew)
        return true;
    // The lookup cannot tell the edited order from others, so with the number and year unchanged
    // it would find the order's own stored row and report a clash. Once either has changed, that
    // stored row lies outside the search. The stored text is trimmed because ND is padded on the
    // left.
    if (QString::number(number) != oldDocNo.trimmed())
        return true;
    // Numbers start again every year: an order moved into another year may meet a namesake there.
    return date.isValid() && oldDocDate.isValid() && date.year() != oldDocDate.year();
}

// The span is the whole calendar year of the date, both ends included: 5 March 2024 searches from
// 1 January to 31 December 2024. The date must be valid, since its year builds both bounds.
bool orderNumberTaken(sql::Connection& data, qint64 number, const QString& account, const QDate& date) {
    sql::Query q(data, paysql::qrNdQv);
    q.bind(QStringLiteral("paNd"), docs::padDocNo(number));
    q.bind(QStringLiteral("paNlsa"), account.trimmed());
    q.bind(QStringLiteral("paDa_n"), QDate(date.year(), 1, 1));
    q.bind(QStringLiteral("paDa_k"), QDate(date.year(), 12, 31));
    q.exec();
    return q.rowCount() > 0;
}

QString numberTakenMessage(qint64 number, const QString& account) {
    return paystr::NumberTaken.arg(QString::number(number), account);
}

// --- remainders ------------------------------------------------------------------------------------

qint64 kekvNumber(const QString& kekv) {
    // toLongLong also refuses an empty text, so a blank slot that reaches this point raises the
    // error instead of counting as code 0.
    bool ok = false;
    const qint64 n = kekv.trimmed().toLongLong(&ok);
    if (!ok)
        throw PayDataError(QStringLiteral("KEKV '%1' is not a whole number").arg(kekv),
                           QStringLiteral("'%1' не є правильним цілим числом").arg(kekv));
    return n;
}

// An order may carry the code in any of its four slots, so every slot has its own paid sum. With
// 1000 in FINZB, 300 paid through slot 1 and 200 through slot 3, the result is 500. It can be
// negative when more was paid than committed.
Currency GetCommitFinRemainder(sql::Connection& data, const CommitRef& ref, const QString& kekv) {
    const qint64 code = kekvNumber(kekv);
    auto bindAll = [&](sql::Query& q) {
        q.bind(QStringLiteral("paRrax"), ref.account.trimmed());
        q.bind(QStringLiteral("paKekv"), code);
        // The number goes through UkrIToLatin here as in findFinCommitment and locateChooserRow,
        // so the three look for the same spelling. Changing one of them alone would make them
        // disagree about which commitment a number names.
        q.bind(QStringLiteral("paNdoc"), UkrIToLatin(ref.nDoc.trimmed()));
        q.bind(QStringLiteral("paNlsk"), ref.recipientAccount.trimmed());
    };
    sql::Query fin(data, paysql::qrFinS);
    bindAll(fin);
    Currency remainder = sumOf(fin);
    for (const QString* text : {&paysql::qrQvS1, &paysql::qrQvS2, &paysql::qrQvS3, &paysql::qrQvS4}) {
        sql::Query paid(data, *text);
        bindAll(paid);
        remainder -= sumOf(paid);
    }
    return remainder;
}

bool fundHasRemainderTest(qint64 sk) { return sk == 1 || sk == 2 || sk == 3 || sk == 7; }

QVector<int> remainderSlots(OrderKind kind, const Slots& slots) {
    QVector<int> out;
    switch (kind) {
    case OrderKind::Expenditure: {
        const QString first = slots[0].kekv.trimmed();
        // An empty first code is not among the exceptions, so the slot is tested and
        // GetCommitFinRemainder then throws PayDataError for it.
        if (first != u"0" && first != u"2620" && first != u"3220")
            out << 0;
        for (int i = 1; i < 4; ++i)
            if (inUse(slots[i].kekv))
                out << i;
        break;
    }
    case OrderKind::Cash:
        out << 0;
        // Here "0" counts as a filled slot and is tested as code 0, while the expenditure branch
        // skips it through inUse.
        for (int i = 1; i < 4; ++i)
            if (!slots[i].kekv.trimmed().isEmpty())
                out << i;
        break;
    case OrderKind::Transfer:
    case OrderKind::Other:
        break;
    }
    return out;
}

// The stored order has already lowered the remainder, so its loaded amount is added back before
// the new one is taken off. If 300 is left after an order of 200, changing it to 500 gives 300 +
// 200 - 500 + 0.01, which is above zero and fits; 500.01 gives exactly zero and fails. The 100
// units are one kopeck, which turns the strict comparison into "not more than is left".
bool slotExceedsRemainder(Currency remainder, Currency loaded, Currency amount) {
    return !(remainder + loaded - amount + Currency::fromUnits(100) > Currency());
}

// Runs five statements for each slot tested. The remainder kept in a shortfall is the one read
// from the tables, without the loaded amount added back.
QVector<Shortfall> checkRemainders(sql::Connection& data, OrderKind kind, const CommitRef& ref, const Slots& slots) {
    QVector<Shortfall> out;
    for (int i : remainderSlots(kind, slots)) {
        const Currency r = GetCommitFinRemainder(data, ref, slots[i].kekv);
        if (slotExceedsRemainder(r, slots[i].loaded, slots[i].amount))
            out.push_back({i, slots[i].kekv.trimmed(), r});
    }
    return out;
}

QString remainderMessage(const QString& nDoc, const QVector<Shortfall>& shortfalls) {
    QStringList lines;
    for (const Shortfall& s : shortfalls)
        lines << paystr::RemainderLine.arg(s.kekv, text::formatNumber(s.remainder, QStringLiteral("0.00")));
    return paystr::RemainderHead.arg(u' ' + nDoc) + kLineBreak + lines.join(kLineBreak);
}

// --- economic codes in the purpose ---------------------------------------------------------------

QStringList kekvMissingFromPurpose(OrderKind kind, const std::array<QString, 4>& kekv, const QString& purpose) {
    QVector<int> checked;
    switch (kind) {
    case OrderKind::Expenditure:
        // Only "0" frees the first slot. An empty first code is checked and ends up among the
        // missing ones.
        if (kekv[0].trimmed() != u"0")
            checked << 0;
        for (int i = 1; i < 4; ++i)
            if (inUse(kekv[i]))
                checked << i;
        break;
    case OrderKind::Transfer:
        checked << 0;
        break;
    case OrderKind::Cash:
        checked << 0;
        for (int i = 1; i < 4; ++i)
            if (!kekv[i].trimmed().isEmpty())
                checked << i;
        break;
    case OrderKind::Other:
        break;
    }
    QStringList missing;
    for (int i : checked) {
        const QString code = kekv[i].trimmed();
        // contains() is true for an empty text, so the blank code needs its own test to be
        // reported. The search is for a plain run of characters: "2210" is also found inside a
        // longer number.
        if (code.isEmpty() || !purpose.contains(code))
            missing << code;
    }
    return missing;
}

QString kekvQuestion(const QStringList& missing) {
    QString list;
    for (const QString& code : missing)
        list += kLineBreak + QStringLiteral("     %1 ").arg(code);
    return paystr::KekvQuestionHead + list + kLineBreak + paystr::KekvQuestionTail;
}

// --- commitment lookups ----------------------------------------------------------------------------

std::optional<LegalCommitment> findFinCommitment(sql::Connection& data, const CommitRef& ref, const QString& kekv1,
                                                 const QDate& finDate) {
    bool ok = false;
    const qint64 code = kekv1.trimmed().toLongLong(&ok);
    // A code that is not a number means "no commitment" here, where kekvNumber would throw, so a
    // half-filled window can ask without handling an error.
    if (!ok || ref.nDoc.trimmed().isEmpty())
        return std::nullopt;
    sql::Query q(data, paysql::qrFin_nDoc);
    q.bind(QStringLiteral("paRrax"), ref.account.trimmed());
    q.bind(QStringLiteral("paKekv"), code);
    q.bind(QStringLiteral("paNdocF"), UkrIToLatin(ref.nDoc.trimmed()));
    q.bind(QStringLiteral("paNlsk"), ref.recipientAccount.trimmed());
    q.exec();
    if (q.rowCount() == 0)
        return std::nullopt;
    // The rows of one commitment share its date; another date is another commitment of that number.
    LegalCommitment found;
    // Row 0 is the answer unless a row of the wanted date turns up, so a finDate that matches
    // nothing still gives the first commitment.
    int taken = 0;
    for (int i = 0; i < q.rowCount(); ++i) {
        const QDate date = q.value(i, QStringLiteral("DATEDOCF")).toDate();
        // Skipping dates already seen keeps finDates free of duplicates and makes taken the first
        // row of its date. For rows of 1 March, 1 March and 5 April with finDate 5 April, finDates
        // gets two entries and taken becomes 2.
        if (found.finDates.contains(date))
            continue;
        found.finDates << date;
        if (finDate.isValid() && date == finDate)
            taken = i;
    }
    found.number = textOf(q.value(taken, QStringLiteral("NDOC")));
    found.date = q.value(taken, QStringLiteral("DATEDOC")).toDate();
    found.finDate = q.value(taken, QStringLiteral("DATEDOCF")).toDate();
    return found;
}

// The key is read from the row the list stands on, and its values are bound as they are, NULL
// included, which the IS comparisons of qrSelFin need. Only number and date are set in legal;
// finDate and finDates stay empty.
std::optional<CommitmentDetails> commitmentDetails(sql::Connection& data, const QString& account,
                                                   const MemTable& chooserList) {
    sql::Query q(data, paysql::qrSelFin);
    q.bind(QStringLiteral("paRrax"), account.trimmed());
    q.bind(QStringLiteral("paKekv"), chooserList.value(QStringLiteral("KEKV")));
    q.bind(QStringLiteral("paNdocF"), chooserList.value(QStringLiteral("NDOCF")));
    q.bind(QStringLiteral("paDateDocF"), chooserList.value(QStringLiteral("DATEDOCR")));
    q.bind(QStringLiteral("paNlsk"), chooserList.value(QStringLiteral("NLSK")));
    q.exec();
    if (q.rowCount() == 0)
        return std::nullopt;
    CommitmentDetails d;
    d.legal.number = textOf(q.value(0, QStringLiteral("NDOC")));
    d.legal.date = q.value(0, QStringLiteral("DATEDOC")).toDate();
    d.mfo = textOf(q.value(0, QStringLiteral("MFOK")));
    d.bankName = textOf(q.value(0, QStringLiteral("NAZB")));
    d.recipientName = textOf(q.value(0, QStringLiteral("POLUT")));
    d.kpk = textOf(q.value(0, QStringLiteral("KPK")));
    d.kvk = textOf(q.value(0, QStringLiteral("KVK")));
    d.kpol = textOf(q.value(0, QStringLiteral("KPOL")));
    d.kfk = textOf(q.value(0, QStringLiteral("KFK")));
    return d;
}

// --- the chooser -----------------------------------------------------------------------------------

namespace {

// The five statements that fill the scratch table. "A commitment number" is a NDOC neither NULL nor
// blank: orders without one would make groups of their own with a negative remainder.
QStringList chooserFills(const QString& scratch, bool cash) {
    // Each SELECT must give its values in this column order. SF receives the committed amount and
    // SP the paid one, so a row from FINZB carries 0 in SP and a row from QV carries 0 in SF and
    // SOF.
    const QString into =
        QStringLiteral("INSERT INTO %1 (KEKV, DATEDOCR, NDOCF, NLSK, EDRPOUKR, SF, SOF, SP) ").arg(scratch);
    // These placeholders are in the text only for the cash list, so loadCommitmentChooser binds
    // them under the same condition.
    const QString finCash = cash ? QStringLiteral(" AND EDRPOUK = :paCode AND MFOK = :paMfo AND NLSK LIKE :paNlsk")
                                 : QString();
    const QString qvCash = cash ? QStringLiteral(" AND KOKPO = :paCode AND MFO = :paMfo AND NLSK LIKE :paNlsk")
                                : QString();
    QStringList out;
    out << into + QStringLiteral("SELECT KEKV, DATEDOCF, NDOCF, NLSK, EDRPOUK, S, SO, 0 FROM FINZB "
                                 "WHERE RRAX = :paRrax AND IFNULL(OP, 0) <> 3") +
               finCash;
    const char* slots[4][2] = {{"KEKV", "S1"}, {"KEKV1", "S2"}, {"KEKV2", "S3"}, {"KEKV3", "S4"}};
    // One order gives up to four rows, one for each slot. Slots 2 to 4 are left out when their
    // code is blank or 0; slot 1 goes in whatever its code, so a payment with a blank first code
    // forms a group under that blank code.
    for (int i = 0; i < 4; ++i) {
        QString s = into + QStringLiteral("SELECT %1, DATEDOC, NDOC, NLSK, KOKPO, 0, 0, %2 FROM QV "
                                          "WHERE NLSA = :paRrax AND IFNULL(OP, 0) <> 3 AND IFNULL(NDOC, '') <> ''")
                               .arg(QLatin1String(slots[i][0]), QLatin1String(slots[i][1]));
        if (i > 0)
            s += QStringLiteral(" AND IFNULL(%1, 0) <> 0").arg(QLatin1String(slots[i][0]));
        out << s + qvCash;
    }
    return out;
}

}  // namespace

void loadCommitmentChooser(sql::Connection& data, const QString& account, MemTable& list,
                           const std::optional<ChooserFilter>& cash) {
    try {
        const QDir folder(data.folder());
        // The fresh copy must come before the fills: they only insert, so rows left from an
        // earlier load would be added to the new sums.
        schema::copyTemplateFor(folder.filePath(kChooserTemplate), folder.filePath(kChooserScratch));
        const QString scratch = sql::Connection::tableName(kChooserScratch);
        // The bank code is converted once, ahead of the loop, so a text that is not a number stops
        // the load before any row is inserted.
        QVariant mfo;
        if (cash) {
            bool ok = false;
            const qint64 n = cash->mfo.trimmed().toLongLong(&ok);
            if (!ok)
                throw PayDataError(QStringLiteral("bank code '%1' is not a number").arg(cash->mfo),
                                   QStringLiteral("Код банку \"%1\" не є числом").arg(cash->mfo));
            mfo = n;
        }
        for (const QString& text : chooserFills(scratch, cash.has_value())) {
            sql::Query fill(data, text);
            fill.bind(QStringLiteral("paRrax"), account.trimmed());
            if (cash) {
                fill.bind(QStringLiteral("paCode"), cash->code.trimmed());
                fill.bind(QStringLiteral("paMfo"), mfo);
                fill.bind(QStringLiteral("paNlsk"), QStringLiteral("12%"));
            }
            fill.exec();
        }
        // A commitment and its payments meet in one group only when code, date, number and
        // recipient account all agree. A commitment of 1000 with payments of 300 and 200 gives Sf_
        // 1000 and Zs 500. EDRPOUKR is not part of the key, so MAX picks one value for the group.
        sql::Query grouped(data, QStringLiteral("SELECT KEKV AS Kekv, DATEDOCR AS Datedocr, NDOCF AS NdocF, NLSK AS Nlsk, "
                                                "MAX(EDRPOUKR) AS Edrpoukr_, SUM(SF) AS Sf_, SUM(SOF) AS SOf_, "
                                                "SUM(SF - SP) AS Zs FROM %1 GROUP BY KEKV, DATEDOCR, NDOCF, NLSK "
                                                "ORDER BY DATEDOCR")
                                     .arg(scratch));
        // The window's list is touched only at this last step, so a failure in the copy or in any
        // statement leaves its old rows in place.
        list.load(grouped);
    } catch (const PayDataError&) {
        // This handler must stay ahead of the std::exception one, which would also catch
        // PayDataError and wrap it again. The other handlers turn each kind of fault into the one
        // type the windows expect.
        throw;
    } catch (const MemTableError& e) {
        throw PayDataError(e.message(), e.message());
    } catch (const files::FileError& e) {
        throw PayDataError(e.message(), e.userMessage());
    } catch (const std::exception& e) {
        throw PayDataError(QString::fromUtf8(e.what()), text::userMessageOf(e));
    }
}

bool locateChooserRow(MemTable& list, const QString& kekv1, const QString& nDoc, const QString& recipientAccount) {
    bool ok = false;
    const qint64 code = kekv1.trimmed().toLongLong(&ok);
    // The column test covers a list that has not been loaded and so has no fields to search.
    if (!ok || list.fieldIndex(QStringLiteral("KEKV")) < 0)
        return false;
    // A hit moves the list's current row, which is the row commitmentDetails reads afterwards.
    return list.locate(QStringLiteral("KEKV;NDOCF;NLSK"), {code, UkrIToLatin(nDoc.trimmed()), recipientAccount.trimmed()});
}

QString chooserLoadMessage(OrderKind kind) {
    // The two windows word the first line apart, one with a blank at its end.
    if (kind == OrderKind::Cash)
        return QStringLiteral("Неможливо загрузити файл") + kLineBreak + QStringLiteral("помилкова структура");
    return QStringLiteral("Неможливо загрузити файл ") + kLineBreak + QStringLiteral("помилкова структура");
}

QString noCommitmentsMessage(const QString& account) { return paystr::NoCommitments + account; }

// --- purposes ------------------------------------------------------------------------------------

QString programmePart(const QString& vidB, const QString& kpk, const QString& kfk) {
    // rightJustified pads but does not cut, so "611010" becomes "0611010" and a longer text passes
    // unchanged. An empty code gives a field of zeros.
    if (vidB == u"ТКВМБ")
        return kfk.trimmed().rightJustified(6, u'0');
    return kpk.trimmed().rightJustified(7, u'0');
}

QString purposeAmount(Currency amount) { return text::formatNumber(amount, QStringLiteral("0.00"), u','); }

Currency vatOf(Currency total) {
    // A sixth, to the kopeck (100 units), rounded half away from zero.
    return Currency::fromUnits(roundHalfAwayFromZero(total.units(), 600) / 6);
}

namespace {

// The coded head of the expenditure and cash builders up to the tax part: the programme, then the
// code-and-amount pairs #KEKV-S#,##, one after the other.
QString slotsHead(const PurposeInput& in) {
    // With programme 0611010, code 2210 and 100.00 the head is "#0611010#,#2210-100,00#,##,". A
    // second code 2240 with 50.00 adds "#2240-50,00#,##,". The tax part follows straight after, so
    // the trailing separators belong to the format.
    QString s = u'#' + programmePart(in.vidB, in.kpk, in.kfk) + QStringLiteral("#,#") + in.kekv[0];
    // At least two characters are asked for, so a "0" in slot 2 counts as no code. Slots 3 and 4
    // are looked at only when slot 2 is filled, and then need exactly four characters.
    if (in.kekv[1].trimmed().size() >= 2) {
        s += u'-' + purposeAmount(in.amounts[0]) + QStringLiteral("#,##,");
        s += u'#' + in.kekv[1] + u'-' + purposeAmount(in.amounts[1]) + QStringLiteral("#,##,");
        for (int i = 2; i < 4; ++i)
            if (in.kekv[i].trimmed().size() == 4)
                s += u'#' + in.kekv[i] + u'-' + purposeAmount(in.amounts[i]) + QStringLiteral("#,##,");
    } else {
        s += u'-' + purposeAmount(in.amounts[0]) + QStringLiteral("#,##,");
    }
    return s;
}

// The transfer's head: the code alone, no amount after it.
QString transferHead(const PurposeInput& in) {
    return u'#' + programmePart(in.vidB, in.kpk, in.kfk) + QStringLiteral("#,#") + in.kekv[0] + QStringLiteral("#,##,");
}

const QString kVatPart = QStringLiteral("##,#в т.ч.ПДВ-%1#");
const QString kNoVatPart = QStringLiteral("##,#без ПДВ#");

}  // namespace

// The old purpose is kept whole behind the head, or in front of the addition for other clients.
// The tax amount is put into its pattern before the purpose is joined on, so a percent sign typed
// by the user is not taken for a placeholder. The transfer takes its tax from amounts[0], the
// other two coded kinds from total.
QString sbCreate1Purpose(OrderKind kind, const PurposeInput& in) {
    switch (kind) {
    case OrderKind::Expenditure:
    case OrderKind::Cash:
        return slotsHead(in) + kVatPart.arg(purposeAmount(vatOf(in.total))) + in.purpose;
    case OrderKind::Transfer:
        return transferHead(in) + kVatPart.arg(purposeAmount(vatOf(in.amounts[0]))) + in.purpose;
    case OrderKind::Other:
        return in.purpose + QStringLiteral("За ") + in.payerName.trimmed();
    }
    return in.purpose;
}

QString sbCreate2Purpose(OrderKind kind, const PurposeInput& in) {
    switch (kind) {
    case OrderKind::Expenditure:
    case OrderKind::Cash:
        return slotsHead(in) + kNoVatPart + in.purpose;
    case OrderKind::Transfer:
        return transferHead(in) + kNoVatPart + in.purpose;
    case OrderKind::Other:
        return in.purpose + QStringLiteral(",ПДВ-") + text::formatNumber(vatOf(in.total), QStringLiteral("0.00")) +
               QStringLiteral("грн.");
    }
    return in.purpose;
}

// Does not read in.purpose, because its result replaces that text. For programme 0611010 with 2210
// at 100.00 and 2240 at 50.00 it gives "*;101; ;КПКВК 0611010 КЕКВ 2210-100,00 2240-50,00". Each
// later slot is judged by itself here, so slot 3 appears even when slot 2 is empty, unlike in
// slotsHead.
QString sbCreatePurpose(const PurposeInput& in) {
    const QString part = programmePart(in.vidB, in.kpk, in.kfk);
    QString s = (in.vidB == u"ТКВМБ" ? QStringLiteral("*;101; ;КТКВКМБ ") : QStringLiteral("*;101; ;КПКВК ")) + part;
    s += QStringLiteral(" КЕКВ ") + in.kekv[0] + u'-' + purposeAmount(in.amounts[0]);
    for (int i = 1; i < 4; ++i)
        if (in.kekv[i].trimmed().size() == 4)
            s += u' ' + in.kekv[i] + u'-' + purposeAmount(in.amounts[i]);
    return s;
}

// --- codes and fund ------------------------------------------------------------------------------

std::optional<QString> kfkOfProgramme(const MemTable& programmes, const QString& kpk) {
    // The KPK is compared as a number, so leading zeros do not matter. A programme found with a
    // blank Kfk gives an empty text, not nothing, and fillOrderRow treats the two differently.
    bool ok = false;
    const qint64 code = kpk.trimmed().toLongLong(&ok);
    if (!ok || programmes.fieldIndex(QStringLiteral("Kpk")) < 0 || programmes.fieldIndex(QStringLiteral("Kfk")) < 0)
        return std::nullopt;
    const int row = programmes.findRow(QStringLiteral("Kpk"), {code});
    if (row < 0)
        return std::nullopt;
    return textOf(programmes.value(row, QStringLiteral("Kfk")));
}

std::optional<QString> kfkOfTypical(const MemTable& typical, const QString& kpk) {
    const QVariant kfk = KfkOfTypicalProgramme(typical, kpk);
    if (!kfk.isValid())
        return std::nullopt;
    return textOf(kfk);
}

ClassCodes classCodes(OrderKind kind, const QString& vidB, const QString& kpk, const QString& kfk, const QString& kvk,
                      const MemTable& programmes, const MemTable& typical) {
    ClassCodes c;
    if (kind == OrderKind::Other)
        return c;
    const bool db = vidB == u"ДБ", pkvmb = vidB == u"ПКВМБ", tkvmb = vidB == u"ТКВМБ";
    // The budget kind decides which panels count. Here the KVK panel is used only by the transfer;
    // the other kinds take the code from the KPK.
    if (db) {
        c.kpk = kpk.trimmed();
        c.kfk = kfkOfProgramme(programmes, kpk);
        c.kvk = kind == OrderKind::Transfer ? kvk.trimmed() : KvkOfStateProgramme(kpk);
    } else if (pkvmb) {
        c.kvk = kvk.trimmed();
        c.kpk = kpk.trimmed();
        c.kfk = kfkOfTypical(typical, kpk);
    } else if (tkvmb) {
        c.kvk = kvk.trimmed();
        c.kfk = kfk.trimmed();
    } else if (kind == OrderKind::Transfer) {
        c.kvk = kvk.trimmed();  // the transfer writes its departmental code under every kind of budget
    }
    return c;
}

qint64 orderFund(MemTable& accounts, const QString& account, const QString& fundDigit) {
    // The column tests come first, so a cache without these fields is not searched. locate leaves
    // the cache on the account, and integer() reads Sk from that row.
    if (accounts.fieldIndex(QStringLiteral("Account")) >= 0 && accounts.fieldIndex(QStringLiteral("Sk")) >= 0 &&
        accounts.locate(QStringLiteral("Account"), {account.trimmed()}))
        return accounts.integer(QStringLiteral("Sk"));
    bool ok = false;
    const qint64 fund = fundDigit.trimmed().toLongLong(&ok);
    return ok ? fund : 0;
}

std::optional<qint64> bookFund(sql::Connection& ndi, const QString& account) {
    // TRIM lets an account stored with blanks around it match. A NULL Sk is left out by the
    // statement, since toLongLong would turn it into fund 0 and hide that the book gives none.
    sql::Query q(ndi, QStringLiteral("SELECT Sk FROM Accounts WHERE TRIM(Account) = :paAccount AND Sk IS NOT NULL"));
    q.bind(QStringLiteral("paAccount"), account.trimmed());
    q.exec();
    if (q.rowCount() == 0)
        return std::nullopt;
    return q.value(0, 0).toLongLong();
}

// --- the row -------------------------------------------------------------------------------------

void fillOrderRow(MemTable& zp, const OrderValues& v) {
    auto set = [&](const char* column, const QVariant& value) { zp.setValue(QLatin1String(column), value); };
    // Three outcomes are kept apart: no code leaves the column as the row holds it, an empty code
    // writes NULL over it, and a text is written as the new value.
    auto setCode = [&](const char* column, const std::optional<QString>& code) {
        if (code)
            set(column, numberOrNull(*code));
    };
    // A slot's code: its text, or 0 for an empty field.
    auto slotCode = [](const QString& text) -> QVariant {
        // An empty slot code is stored as 0 rather than NULL, unlike the panel codes that go
        // through numberOrNull.
        const QString t = text.trimmed();
        return t.isEmpty() ? QVariant(qint64(0)) : QVariant(t);
    };

    set("OP", qint64(v.isNew ? 2 : 1));
    set("ND", docs::padDocNo(v.number));
    set("DA", v.date);
    set("DATERZ", v.operDate);
    set("MFOP", numberOrNull(v.payerMfo));
    set("NLSA", v.payerAccount);
    // The payer's code and name are those of the settings.
    putSetting(&Settings::EDRPOU, [&] { set("KOKPOR", v.payerCode); });
    putSetting(&Settings::NameR, [&] { set("NAMER", v.payerName); });
    set("VZK", qint64(vzkOf(v.kind)));
    set("SK", v.sk);
    set("NAZB", v.bankName);
    set("MFO", numberOrNull(v.mfo));
    set("NLSK", v.recipientAccount);
    set("KOKPO", v.recipientCode);
    set("POLUT", v.recipientName);
    set("NAZ", v.purpose);

    // Decides whether the passport reaches PRM1 for expenditure orders and other clients. Cash
    // writes it whatever the code, and the transfer leaves PRM1 alone.
    const bool noCode = v.recipientCode.trimmed() == kNoCode;
    switch (v.kind) {
    case OrderKind::Expenditure:
    case OrderKind::Cash: {
        set("S", money(v.total));
        set("KPOL", numberOrNull(v.kpol));
        set("RRAX", v.kpol.trimmed().rightJustified(12, u'0'));
        setCode("KVK", v.codes.kvk);
        setCode("KPK", v.codes.kpk);
        setCode("KFK", v.codes.kfk);
        set("KEKV", slotCode(v.slots[0].kekv));
        set("S1", money(v.slots[0].amount));
        // Both arrays begin at the second slot, hence the i - 1 below: slots[1] goes to KEKV1 and
        // S2.
        const char* codes[] = {"KEKV1", "KEKV2", "KEKV3"};
        const char* amounts[] = {"S2", "S3", "S4"};
        for (int i = 1; i < 4; ++i) {
            const Slot& s = v.slots[i];
            // A code with no amount is stored as 0: 2240 with 0.00 writes KEKV1 = 0 and S2 = 0.
            // The amount itself is written as it stands.
            const bool written = !s.kekv.trimmed().isEmpty() && !s.amount.isZero();
            set(codes[i - 1], written ? slotCode(s.kekv) : QVariant(qint64(0)));
            set(amounts[i - 1], money(s.amount));
        }
        set("DATEDOC", v.commitDate);
        // An order without a commitment stores an empty NDOC, which is what the chooser's fills
        // test for when they leave such orders out.
        const QString nDoc = v.nDoc.trimmed();
        set("NDOC", nDoc);
        // The legal commitment goes with a financial one; an order without one is dated by itself.
        if (!nDoc.isEmpty()) {
            set("DATEDOCU", v.legal.date);
            set("NDOCU", v.legal.number);
        } else {
            set("DATEDOCU", v.date);
            set("NDOCU", QString());
        }
        // The cash window carries the stored passport through an edit; the expenditure one writes it
        // only for a private person without a code.
        if (v.kind == OrderKind::Cash || noCode)
            set("PRM1", v.passport);
        break;
    }
    case OrderKind::Transfer:
        set("S", money(v.slots[0].amount));
        set("KPOL", numberOrNull(v.kpol));
        set("RRAX", v.kpol.trimmed().rightJustified(12, u'0'));
        setCode("KVK", v.codes.kvk);
        setCode("KPK", v.codes.kpk);
        setCode("KFK", v.codes.kfk);
        set("KEKV", slotCode(v.slots[0].kekv));
        set("S1", money(v.slots[0].amount));
        // The unused slots are written as zeros, not skipped, because an edited row would
        // otherwise keep the codes and amounts it held before.
        for (const char* c : {"KEKV1", "KEKV2", "KEKV3"})
            set(c, qint64(0));
        for (const char* c : {"S2", "S3", "S4"})
            set(c, money(Currency()));
        set("DATEDOC", v.date);
        set("DATEDOCU", v.date);
        break;
    // The whole total goes into S1 under code 0, so S and S1 agree although the kind has no slots.
    // The classification columns, KPOL, RRAX and the commitment numbers are not set and keep what
    // the row holds.
    case OrderKind::Other:
        set("S", money(v.total));
        set("KEKV", qint64(0));
        set("S1", money(v.total));
        for (const char* c : {"KEKV1", "KEKV2", "KEKV3"})
            set(c, qint64(0));
        for (const char* c : {"S2", "S3", "S4"})
            set(c, money(Currency()));
        set("DATEDOC", v.date);
        set("DATEDOCU", v.date);
        if (noCode)
            set("PRM1", v.passport);
        break;
    }
}

}  // namespace orders
