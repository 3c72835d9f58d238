#include "estimates/KoshtFiles.h"

#include "data/ExportTarget.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "estimates/ImportProgress.h"
#include "estimates/KoshtFilesWork.h"
#include "estimates/clR_Kosht.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/sql/CutShort.h"
#include "platform/text/UserError.h"
#include "refbooks/clKpol.h"

#include <QDir>
#include <QFileInfo>

namespace est {

const QString kFilesNotLoaded = QStringLiteral("Потрібно завантажити дані!");
const QString kExportFormed = QStringLiteral("Файл річного кошторису та помісячного плану %1 зформовано!");
const QString kImportFailed = QStringLiteral("Неможливо загрузити файл\r помилкова структура або невірні дані!");
const QString kImportEmpty = QStringLiteral("Дані на магнітному носії відсутні !");
const QString kImportDone = QStringLiteral("Дані з магнітного носія дописано в БД кошторису !");
const QString kSplitFormed = QStringLiteral("Індивідуальний кошторис %1 зформовано!");
const QString kExportCaption = QStringLiteral("Запис кошторису на змінний магнітний носій ");
const QString kImportCaption = QStringLiteral("Файл кошторису та плану асигнувань в форматі Dbf");
const QString kImportProgress = QStringLiteral("Дозапис інформації з магнітного носія в БД кошторису");

namespace {

const QString kDbfFilter = QStringLiteral("Файл бази даних (*.dbf)|");

bool loaded() { return dm->dxMemZvdb_gg.currentRow() >= 0; }

// "Zvdb_26" for kind 1 in 2026: the year table's name without ".dbf", which every file here
// starts with.
QString baseName(const TfrmR_Kosht& reg) {
    const QString table = TfrmR_Kosht::yearTableName(reg.kind(), today());
    if (table.isEmpty())
        throw std::runtime_error("no year table for this kind of schedule");
    return table.chopped(4);
}

// The prefix of the kind ("Zvdb_"): the base without its two year digits.
QString prefixOf(const QString& base) { return base.chopped(2); }

QString dataPath(const QString& name) { return QDir(dm->dataDir()).filePath(name); }

}  // namespace

void acSaveZvdbExecute(TfrmR_Kosht& reg) {
    if (!loaded()) {
        ia::ui().message(kFilesNotLoaded);
        return;
    }
    const QString base = baseName(reg);
    const QString table = base + QStringLiteral(".dbf");
    // A year table cut short makes a file of its whole records, and the message says so.
    sql::CutShortWatch cut;
    const QString problems = files::exportSumCheck(dm->data(), table, reg.kind());
    if (!problems.isEmpty() &&
        !ia::ui().warningYesNo(QStringLiteral("Виявлено помилки:\r") + problems +
                               QStringLiteral("\r\rВи бажаєте виконати запис на змінний магнітний носій ?")))
        return;

    QString offered = base;
    if (settings().Vrosp == u"інд.") {
        // The budget's Kpol as it is, no zeros added in front.
        const QVariant kpol = dm->budgetValue(QStringLiteral("KPOL"));
        offered += u'_' + (kpol.isNull() ? QString() : QString::number(kpol.toLongLong()));
    }
    offered += QStringLiteral(".dbf");
    const QString made = u'f' + offered;
    files::writeYearFile(dm->data(), dm->dataDir(), table, made);

    // The dialog starts in the home folder: the medium is wherever the user puts it.
    const QString target =
        ia::ui().saveFileName(kExportCaption, QDir::homePath(), kDbfFilter + QStringLiteral("*.dbf"), offered);
    if (target.isEmpty())
        return;
    // The offered name is the year table's own: the data folder must not take it.
    checkExportTarget(target);
    files::copyTableFile(dataPath(made), target);
    ia::ui().message(cut.told(kExportFormed.arg(QDir::toNativeSeparators(target))));
}

void acAddllAllExecute(TfrmR_Kosht& reg) {
    const QString base = baseName(reg);
    const QString chosen = ia::ui().openFileName(kImportCaption, QStringLiteral("a:"),
                                                 kDbfFilter + prefixOf(base) + QStringLiteral("??.dbf"));
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    const QString table = base + QStringLiteral(".dbf");

    // The whole file is read and checked before the backup and the first write: a file that
    // cannot be merged leaves the data folder as it was.
    files::CheckedRows rows;
    try {
        rows = files::readCheckedFile(info.absolutePath(), info.fileName(), ::files::resolve(dataPath(table)));
    } catch (const std::exception& e) {
        files::logImportFailure(chosen, e);
        ia::ui().appError(files::importFailureText(e, kImportFailed));
        return;
    }
    if (rows.rows.isEmpty()) {
        ia::ui().message(kImportEmpty);
        return;
    }
    int counted = 0;
    try {
        // Whole or not at all: the rows go into a work copy that replaces the year table, and the
        // backup keeps the table as it was before this import.
        ImportProgress progress(kImportProgress, int(rows.rows.size()));
        counted = files::mergeRows(dm->dataDir(), table, base + QStringLiteral(".bak"), rows, progress.callback());
    } catch (const std::exception& e) {
        // A full disk is no fault of the file: the user is told that instead.
        files::logImportFailure(chosen, e);
        ia::ui().appError(files::importFailureText(e, kImportFailed));
        return;
    }
    // The grid is not reloaded: the user loads again to see the merged rows. Text the read had to
    // change is told, so that the user knows the rows are not byte for byte the file's.
    if (counted > 0) {
        const QString changed = files::changedTextsLine(rows.changedTextCount());
        ia::ui().message(changed.isEmpty() ? kImportDone : kImportDone + QStringLiteral("\r") + changed);
    }
}

void acPartAllExecute(TfrmR_Kosht& reg) {
    if (!loaded()) {
        ia::ui().message(kFilesNotLoaded);
        return;
    }
    const QString base = baseName(reg);
    const QString table = base + QStringLiteral(".dbf");
    sql::CutShortWatch cut;
    // The spending units of the year table, each with its name from the network of the data folder.
    MemTable units;
    Tdm::load(units, dm->data(),
              QStringLiteral("SELECT DISTINCT z.KPOL AS Kpol,\n"
                             "  (SELECT f.NPOP FROM Fpo f WHERE f.KPOL = z.KPOL AND f.UZL = z.UZL LIMIT 1) AS Npopr,\n"
                             "  z.KVK AS Kvk, z.UZL AS Uzl, z.VZL AS Vzl\n"
                             "FROM %1 z\nORDER BY Kvk, Kpol, Uzl, Vzl")
                  .arg(sql::Connection::tableName(table)));
    units.first();
    if (SelectKpol(units) == 0)
        return;
    // The rows of the KPOL of the row the picker was left on, whatever their KVK or UZL.
    const qint64 kpol = units.value(QStringLiteral("Kpol")).toLongLong();
    const QString individual =
        base + u'_' + QStringLiteral("%1").arg(kpol, 5, 10, QLatin1Char('0')) + QStringLiteral(".dbf");
    files::writeYearFile(dm->data(), dm->dataDir(), table, individual, kpol);

    const QString temp = dataPath(QStringLiteral("TEMP"));
    CheckDirectory(temp, true);
    const QString copy = QDir(temp).filePath(base + QStringLiteral(".dbf"));
    files::copyTableFile(dataPath(individual), copy);
    ia::ui().message(cut.told(kSplitFormed.arg(QDir::toNativeSeparators(copy))));
}

}  // namespace est
