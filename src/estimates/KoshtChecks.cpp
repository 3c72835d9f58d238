/*
 * Compares annual estimates, monthly plans and schedules by way of work tables. Each action checks
 * what it needs, has a fill function renew a work table from its template and insert rows from the
 * sources with SQL, and then opens the protocol. The work tables have fixed names, so a new check
 * replaces the rows of the previous one. The fill functions report failure by exceptions, which
 * the actions catch and show to the user.
 */
#include "estimates/KoshtChecks.h"

#include "app/Maintenance.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "estimates/clKoshtZfCheckPr.h"
#include "estimates/clR_Kosht.h"
#include "estimates/clRvSfCheckPr.h"
#include "estimates/clRvdbCheckPr.h"
#include "platform/dbf/Template.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/text/UserError.h"
#include "schema/Templates.h"

#include <QStringList>

namespace est {

const QString kCheckFailed = QStringLiteral("Неможливо загрузити файл\r помилкова структура або невірні дані!");
const QString kNoSpecialSchedule = QStringLiteral(
    "Перевірка кошторису на відповідність розпису витрат не можлива через відсутність файла розпису витрат СФ!");
const QString kNoSchedule = QStringLiteral("Відсутній файл річного розпису видатків !");
const QString kNotLoaded = QStringLiteral("Потрібно завантажити дані!");
const QString kNoInformation = QStringLiteral("Інформація відсутня !");

namespace {

// The columns of the work tables, in stored order: they are filled by position.
const QString kFundCheckColumns =
    QStringLiteral("BUDGET, KVKR, KPOL, UZL, VZL, KPK, KFK, KEKVR, SKR, SUTVGR, SUTVSGR, SUTVRR");
// Four key columns come first, then seven amounts from the estimate (one R) and the same seven
// from the schedule (RR). Each SELECT that fills the table must give its 18 values in this order.
const QString kSpecialCheckColumns = QStringLiteral(
    "KVK, KPK, KFKR, SKR, S101R, S102R, S103R, S104R, S201R, S202R, S203R, "
    "S101RR, S102RR, S103RR, S104RR, S201RR, S202RR, S203RR");
const QString kScheduleCheckColumns = QStringLiteral(
    "BUDGET, SRKR, KVKR, KPOLR, UZLR, VZLR, KPK, KFK, KEKV, SK, SUTVGR, SUTVSGR, SUTVR, "
    "SUTV1R, SUTV2R, SUTV3R, SUTV4R, SUTV5R, SUTV6R, SUTV7R, SUTV8R, SUTV9R, SUTV10R, SUTV11R, SUTV12R");
// The order matches the S101R to S203R columns, as the sums are inserted by position.
const char* const kSpecialAmounts[] = {"S101", "S102", "S103", "S104", "S201", "S202", "S203"};

QString dataPath(const QString& name) { return dm->dataDir() + u'/' + name; }

// A work table that could not be made: the technical text for the log, the file for the user.
class WorkTableError : public std::runtime_error, public text::UserError {
public:
    WorkTableError(const std::string& what, const QString& userText) : std::runtime_error(what), m_user(userText) {}
    QString userMessage() const override { return m_user; }

private:
    QString m_user;
};

// The work table made afresh: its empty template copied over it.
void renew(const QString& templ, const QString& table) {
    // Tested before copying, so that a missing template gets its own message and the old work
    // table is left as it was.
    if (!files::exists(dataPath(templ)))
        throw WorkTableError("template missing: " + templ.toStdString(), missingTableText(templ, false));
    // Both kinds of file failure become one error type, which keeps the technical text in what()
    // and carries a readable one for the user.
    try {
        schema::copyTemplateFor(dataPath(templ), dataPath(table));
    } catch (const files::FileError& e) {
        throw WorkTableError(e.what(), QStringLiteral("Не вдалося створити робочу таблицю %1 з шаблону %2.")
                                           .arg(table, templ));
    } catch (const files::WorkFileError& e) {
        throw WorkTableError(e.what(), QStringLiteral("Не вдалося створити робочу таблицю %1 з шаблону %2.")
                                           .arg(table, templ));
    }
}

void run(const QString& sqlText, const QVariantMap& params = {}) { Tdm::execute(dm->data(), sqlText, params); }

QString yearTable(int kind) {
    const QString name = TfrmR_Kosht::yearTableName(kind, today());
    // An empty name means that the kind has no year table; stopping here keeps an empty table name
    // out of the SQL.
    if (name.isEmpty())
        throw std::invalid_argument("no year table for this kind of schedule");
    return sql::Connection::tableName(name);
}

// The monthly rows a fund check compares, by kind and fund (kinds 2 and 3 take their annual rows
// the same way: they are not folded).
QString monthlyKinds(int kind, QChar fund) {
    // The result is put straight into an SK IN (...) list. Fund 'Z' takes the first variant and
    // any other letter the second, so the caller has to check the letter beforehand.
    const bool general = fund == u'Z';
    switch (kind) {
    case 1: return general ? QStringLiteral("11") : QStringLiteral("12");
    case 2: return general ? QStringLiteral("20, 22") : QStringLiteral("20, 23");
    default: return general ? QStringLiteral("21, 24") : QStringLiteral("21, 25");
    }
}

}  // namespace

const QVector<FoldLine>& foldTable() {
    // Each line gives a plan code and the inclusive ranges of annual codes that fold into it. The
    // ranges do not overlap, so an annual row is counted under one plan code at most; keep it so
    // when adding a range, or sums will be doubled.
    static const QVector<FoldLine> table{
        {5000, {{2240, 2260}, {2410, 2630}, {2800, 9000}, {2210, 2210}}},
        {2110, {{2111, 2112}}},
        {2120, {{2120, 2120}}},
        {2220, {{2220, 2220}}},
        {2230, {{2230, 2230}}},
        {2270, {{2271, 2275}}},
        {2281, {{2281, 2281}}},
        {2282, {{2282, 2282}}},
        {2700, {{2710, 2730}}},
    };
    return table;
}

// Goes through the ranges in table order and returns the first match: 2272 gives 2270 and 2250
// gives 5000. A code outside the ranges gives 0; that includes 2110, a plan code whose own range
// starts at 2111.
int foldedCode(int annualCode) {
    for (const FoldLine& line : foldTable())
        for (const auto& [lo, hi] : line.ranges)
            if (annualCode >= lo && annualCode <= hi)
                return line.planCode;
    return 0;
}

QString specialScheduleName(const QDate& date) {
    return QStringLiteral("Rvsf_") + yearDigits(date) + QStringLiteral(".dbf");
}

const QVector<int>& specialReceiptCodes() {
    // The order is tied to the S101RR to S203RR columns: the position of a code here decides which
    // column its receipts go to.
    static const QVector<int> codes{25010100, 25010200, 25010300, 25010400, 25020100, 25020200, 25020300};
    return codes;
}

void fillFundCheck(int kind, QChar fund) {
    // Refused before any file is touched, so a wrong argument does not cost the previous work
    // table.
    if (kind < 1 || kind > 3 || (fund != u'Z' && fund != u'S'))
        throw std::invalid_argument("fund check of an unknown kind or fund");
    // Found before the table is renewed, because this call throws when the kind has no year table.
    const QString source = yearTable(kind);
    renew(kFundCheckTemplate, kFundCheckTable);
    const QString target = QStringLiteral("INSERT INTO ") + sql::Connection::tableName(kFundCheckTable) + QStringLiteral(" (") +
                           kFundCheckColumns + QStringLiteral(") ");
    if (kind == 1) {
        // One statement per plan code; the codes and ranges are the program's own constants.
        for (const FoldLine& line : foldTable()) {
            // Builds the condition for one plan code. For 2110 it is KEKV BETWEEN 2111 AND 2112,
            // for 2120 simply KEKV = 2120.
            QStringList ranges;
            for (const auto& [lo, hi] : line.ranges)
                ranges << (lo == hi ? QStringLiteral("KEKV = %1").arg(lo)
                                    : QStringLiteral("KEKV BETWEEN %1 AND %2").arg(lo).arg(hi));
            // Adds up the annual rows (SK 10) of the line's ranges for each unit and programme,
            // and stores them under the plan code. The monthly amount, SUTVRR, is 0 here and comes
            // with the statement after the loop. KVK and SK are not grouping keys, so MAX picks
            // one value for each group.
            run(target +
                    QStringLiteral("SELECT BUDGET, MAX(KVK), KPOL, UZL, VZL, KPK, KFK, :code, MAX(SK), SUM(SUTVG), "
                                   "SUM(SUTVSG), 0 FROM ") +
                    source + QStringLiteral(" WHERE SK = 10 AND (") + ranges.join(QStringLiteral(" OR ")) +
                    QStringLiteral(") GROUP BY BUDGET, KPOL, UZL, VZL, KPK, KFK"),
                {{QStringLiteral("code"), line.planCode}});
        }
    }
    // Runs for every kind. For kind 1 it sets the monthly rows beside the folded annual ones; for
    // kinds 2 and 3 it brings all the rows. Kind 2 with fund 'S', for example, takes SK 20 and 23.
    // Rows are copied without summing, so one key can have several.
    run(target + QStringLiteral("SELECT BUDGET, KVK, KPOL, UZL, VZL, KPK, KFK, KEKV, SK, SUTVG, SUTVSG, SUTVR FROM ") +
        source + QStringLiteral(" WHERE SK IN (") + monthlyKinds(kind, fund) + u')');
}

void fillSpecialScheduleCheck() {
    // The source is the year table of kind 1 whatever the register shows, so the caller has to
    // make sure that this kind is meant.
    const QString source = yearTable(1);
    const QString schedule = sql::Connection::tableName(specialScheduleName(today()));
    renew(kSpecialCheckTemplate, kSpecialCheckTable);
    const QString target = QStringLiteral("INSERT INTO ") + sql::Connection::tableName(kSpecialCheckTable) + QStringLiteral(" (") +
                           kSpecialCheckColumns + QStringLiteral(") ");
    QStringList sums;
    for (const char* a : kSpecialAmounts)
        sums << QStringLiteral("SUM(%1)").arg(QString::fromLatin1(a));
    // The estimate's side: one row for each KVK and KPK with the seven sums, and zeros in the
    // schedule's seven columns. Rows with a zero SUTVSG are left out.
    run(target + QStringLiteral("SELECT KVK, KPK, NULL, MAX(SK), ") + sums.join(QStringLiteral(", ")) +
        QStringLiteral(", 0, 0, 0, 0, 0, 0, 0 FROM ") + source +
        QStringLiteral(" WHERE SK = 10 AND SUTVSG <> 0 GROUP BY KVK, KPK"));
    const QVector<int>& codes = specialReceiptCodes();
    // The schedule's side keeps one receipt code in a row, while the work table has a column for
    // each. One statement per code puts S1 into the code's column and zeros into the rest: for
    // 25010200, i is 1 and the list is 0, S1, 0, 0, 0, 0, 0, which fills S102RR.
    for (int i = 0; i < codes.size(); ++i) {
        QStringList amounts;
        for (int j = 0; j < codes.size(); ++j)
            amounts << (i == j ? QStringLiteral("S1") : QStringLiteral("0"));
        run(target + QStringLiteral("SELECT KVK, KPK, KFK, NULL, 0, 0, 0, 0, 0, 0, 0, ") +
                amounts.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + schedule +
                QStringLiteral(" WHERE KFK = :code"),
            {{QStringLiteral("code"), codes[i]}});
    }
}

void fillScheduleCheck(int kind) {
    const QString source = yearTable(kind);
    const QString schedule = sql::Connection::tableName(TfrmR_Kosht::scheduleName(kind, today()));
    renew(kScheduleCheckTemplate, kScheduleCheckTable);
    const QString target = QStringLiteral("INSERT INTO ") + sql::Connection::tableName(kScheduleCheckTable) + QStringLiteral(" (") +
                           kScheduleCheckColumns + QStringLiteral(") ");
    // The 15 amounts in the order of the last 15 work columns; both statements below build their
    // lists from it, so they cannot drift apart.
    QStringList amounts{QStringLiteral("SUTVG"), QStringLiteral("SUTVSG"), QStringLiteral("SUTVR")};
    for (int m = 1; m <= 12; ++m)
        amounts << QStringLiteral("SUTV%1").arg(m);
    // The estimate goes in with its own sign and the schedule with the opposite one, so adding up
    // the rows of a key gives the deviation: 500 and -500 cancel out, 500 and -480 leave 20.
    QStringList sums, negated;
    for (const QString& a : amounts) {
        sums << QStringLiteral("SUM(") + a + u')';
        negated << QStringLiteral("-") + a;
    }
    // Sums over all spending units, as KPOL is not among the grouping keys; the unit columns are
    // filled with NULL.
    run(target + QStringLiteral("SELECT BUDGET, NULL, MAX(KVK), NULL, NULL, NULL, KPK, KFK, KEKV, SK, ") +
        sums.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + source +
        QStringLiteral(" GROUP BY BUDGET, KPK, KFK, KEKV, SK"));
    // The schedule's programme code by the budget's classification: the functional code under
    // ТКВМБ, the programme code otherwise.
    const QString code = settings().VidB == u"ТКВМБ" ? QStringLiteral("0, KFK") : QStringLiteral("KPK, 0");
    // The schedule's rows are inserted singly, without grouping.
    run(target + QStringLiteral("SELECT BUDGET, NULL, KVK, NULL, NULL, NULL, ") + code +
        QStringLiteral(", KEKV, SK, ") + negated.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + schedule);
}

// --- the actions -------------------------------------------------------------------------------

namespace {

// A fund check with its protocol; false (the failure shown) when it failed.
bool fundCheck(int kind, QChar fund) {
    try {
        // Filling comes first, so a failure while filling means that no protocol opens. The try
        // block covers the preview too.
        fillFundCheck(kind, fund);
        PreviewKoshtZfCheckPr(QString(fund));
        return true;
    } catch (const std::exception& e) {
        ia::ui().appError(text::failureTextOf(e, kCheckFailed));  // a full disk is told as one
        return false;
    }
}

}  // namespace

void acCheckZfExecute(TfrmR_Kosht& reg) { fundCheck(reg.kind(), u'Z'); }

void acCheckSfExecute(TfrmR_Kosht& reg) {
    const int kind = reg.kind();
    // The failure has already been shown, so the second check is dropped without another message.
    if (!fundCheck(kind, u'S'))
        return;
    // The comparison with the special fund schedule follows only for the ДБ budget and kind 1, the
    // kind whose year table the fill function reads.
    if (settings().VidB != u"ДБ" || kind != 1)
        return;
    // Tested here so that a missing schedule is named as the cause, and before the work table is
    // renewed.
    if (!files::exists(dataPath(specialScheduleName(today())))) {
        ErrorMessage(kNoSpecialSchedule);
        return;
    }
    try {
        fillSpecialScheduleCheck();
        PreviewRvSfCheckPr();
    } catch (const std::exception& e) {
        ia::ui().appError(text::failureTextOf(e, kCheckFailed));
    }
}

void acCheckRvExecute(TfrmR_Kosht& reg) {
    const MemTable& ws = dm->dxMemZvdb_gg;
    // Needs loaded data with a current row, though the check itself reads the tables on disk.
    if (ws.rowCount() == 0 || ws.currentRow() < 0) {
        ia::ui().message(kNotLoaded);
        return;
    }
    const int kind = reg.kind();
    const QString schedule = TfrmR_Kosht::scheduleName(kind, today());
    // The empty name is tested first: without that the path would be the data folder itself and
    // not a schedule file.
    if (schedule.isEmpty() || !files::exists(dataPath(schedule))) {
        ErrorMessage(kNoSchedule);
        return;
    }
    try {
        fillScheduleCheck(kind);
        PreviewRvdbCheckPr();
    } catch (const std::exception& e) {
        // Unlike the other checks, this one passes no general failure text of its own.
        ia::ui().appError(text::userMessageOf(e));
    }
}

}  // namespace est
