#include "plans/PlanChecks.h"

#include "app/Maintenance.h"
#include "data/ExportTarget.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "estimates/KoshtChecks.h"
#include "estimates/KoshtFilesWork.h"
#include "plans/clPvZfCheckPr.h"
#include "plans/clR_PlanV.h"
#include "platform/dbf/Template.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/text/Currency.h"
#include "platform/text/UserError.h"
#include "platform/sql/CutShort.h"
#include "schema/Templates.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace plans {

const QString kCheckFailed = QStringLiteral("Неможливо загрузити файл\r помилкова структура або невірні дані!");
const QString kNotLoaded = QStringLiteral("Потрібно завантажити дані!");
const QString kSumsDiffer = QStringLiteral(
    "Виявлено помилки:\r\rСуми річного плану використання бюджетних коштів\rне відповідають сумам помісячного "
    "плану!\r\rВи бажаєте виконати запис на змінний магнітний носій ?");
const QString kExportFormed =
    QStringLiteral("Файл річного та помісячного плану використання бюджетних коштів %1 зформовано!");
const QString kExportCaption = QStringLiteral("Зберегти документи в файлі DBF ");

namespace {

// The work table's columns in stored order: it is filled by position.
const QString kCheckColumns =
    QStringLiteral("BUDGET, KVKR, KPOL, UZL, VZL, KPK, KFK, KEKVB, KEKVR, SKR, SUTVGR, SUTVSGR, SUTVRR");

QString dataPath(const QString& name) { return QDir(dm->dataDir()).filePath(name); }
QString yearTable() { return sql::Connection::tableName(TfrmR_PlanV::yearTableName(today())); }
Currency money(const QVariant& v) { return v.isNull() ? Currency() : Currency::fromDouble(v.toDouble()); }

// The line of the monthly plan each annual code folds into, as one expression: the annual rows
// are read once for every line, not once per line. The fold is the one the estimate check uses,
// so the two checks agree on every code (2281 and 2282 fold into themselves).
QString foldExpression() {
    QStringList whens;
    for (const est::FoldLine& line : est::foldTable()) {
        QStringList ranges;
        for (const auto& [lo, hi] : line.ranges)
            ranges << (lo == hi ? QStringLiteral("KEKV = %1").arg(lo)
                                : QStringLiteral("KEKV BETWEEN %1 AND %2").arg(lo).arg(hi));
        whens << QStringLiteral("WHEN ") + ranges.join(QStringLiteral(" OR ")) + QStringLiteral(" THEN ") +
                     QString::number(line.planCode);
    }
    return QStringLiteral("CASE ") + whens.join(u' ') + QStringLiteral(" END");
}

}  // namespace

QString exchangeFileName(const QDate& date) { return u'f' + TfrmR_PlanV::yearTableName(date); }

void fillCheck() {
    const QString source = yearTable();
    schema::copyTemplateFor(dataPath(kCheckTemplate), dataPath(kCheckTable));
    const QString target = QStringLiteral("INSERT INTO ") + sql::Connection::tableName(kCheckTable) +
                           QStringLiteral(" (") + kCheckColumns + QStringLiteral(")\n");
    Tdm::execute(dm->data(),
                 target + QStringLiteral("SELECT BUDGET, MAX(KVK), KPOL, UZL, VZL, KPK, KFK, KEKVB, LINE, MAX(SK), "
                                         "SUM(SUTVG), SUM(SUTVSG), 0\nFROM (SELECT *, ") +
                     foldExpression() + QStringLiteral(" AS LINE FROM ") + source +
                     QStringLiteral(" WHERE SK = 10)\nWHERE LINE IS NOT NULL\n"
                                    "GROUP BY BUDGET, KPOL, UZL, VZL, KPK, KFK, KEKVB, LINE"));
    Tdm::execute(dm->data(), target + QStringLiteral("SELECT BUDGET, KVK, KPOL, UZL, VZL, KPK, KFK, KEKVB, KEKV, SK, "
                                                     "SUTVG, SUTVSG, SUTVR\nFROM ") +
                                 source + QStringLiteral("\nWHERE SK = 11"));
}

QList<qint64> differingKvks() {
    // One pass: every KVK with a row of either side is a group; a side without rows sums to NULL,
    // which counts 0.
    sql::Query q(dm->data(), QStringLiteral("SELECT KVK,\n"
                                            "  sum(CASE WHEN SK = 10 THEN SUTVG END),\n"
                                            "  sum(CASE WHEN SK = 11 THEN SUTVR END)\n"
                                            "FROM %1\nWHERE SK IN (10, 11)\nGROUP BY KVK ORDER BY KVK")
                                 .arg(yearTable()));
    q.exec();
    QList<qint64> out;
    for (int r = 0; r < q.rowCount(); ++r)
        if (money(q.value(r, 1)) != money(q.value(r, 2)))
            out << (q.value(r, 0).isNull() ? 0 : q.value(r, 0).toLongLong());
    return out;
}

void writeExchangeFile() {
    // Filled under a work name beside the exchange file, which takes its place only when whole.
    est::files::makeTableFile(dataPath(kExchangeTemplate), dataPath(exchangeFileName(today())), [](const QString& work) {
        const QString columns = TfrmR_PlanV::columns().join(QStringLiteral(", "));
        Tdm::execute(dm->data(), QStringLiteral("INSERT INTO %1 (%2)\nSELECT %2\nFROM %3")
                                     .arg(sql::Connection::fileTableName(QFileInfo(work).fileName()), columns,
                                          yearTable()));
    });
}

void checkPlan() {
    try {
        fillCheck();
        PreviewPvZfCheckPr(QStringLiteral("Z"));
    } catch (const std::exception& e) {
        ia::ui().appError(text::failureTextOf(e, kCheckFailed));  // a full disk is told as one
    }
}

void exportPlan() {
    const MemTable& ws = dm->dxMemPvdb_gg;
    if (ws.rowCount() == 0 || ws.currentRow() < 0) {
        ia::ui().message(kNotLoaded);
        return;
    }
    // A year table cut short makes a file of its whole records, and the message says so.
    sql::CutShortWatch cut;
    cut.add(ws.cutShortReads());
    if (!differingKvks().isEmpty() && !ia::ui().warningYesNo(kSumsDiffer))
        return;
    writeExchangeFile();
    // The dialog starts in the home folder: the medium is wherever the user puts it.
    const QString offered = TfrmR_PlanV::yearTableName(today());
    const QString target = ia::ui().saveFileName(kExportCaption, QDir::homePath(),
                                                 QStringLiteral("Файл бази даних (*.dbf)|*.dbf"), offered);
    if (target.isEmpty())
        return;
    // The offered name is the year table's own: the data folder must not take it.
    checkExportTarget(target);
    est::files::copyTableFile(dataPath(exchangeFileName(today())), target);
    ia::ui().message(cut.told(kExportFormed.arg(QDir::toNativeSeparators(target))));
}

}  // namespace plans
