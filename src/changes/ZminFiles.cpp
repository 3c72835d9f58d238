#include "changes/ZminFiles.h"

#include "changes/ZminFilesWork.h"
#include "data/ExportTarget.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "estimates/ImportProgress.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/text/UserError.h"
#include "platform/sql/CutShort.h"
#include "refbooks/clKpol.h"

#include "changes/clNDov.h"

#include <QDir>
#include <QFileInfo>

namespace chg {

const QString kZminNothingMarked = QStringLiteral("Відсутні відмічені довідки для запису на магнітний носій !");
const QString kZminSplitNotLoaded = QStringLiteral("Потрібно завантажити дані!");
const QString kZminImportFailed = QStringLiteral("Неможливо загрузити файл\r помилкова структура або невірні дані!");
const QString kZminImportEmpty = QStringLiteral("Дані на магнітному носії відсутні !");
const QString kZminImportDone = QStringLiteral("Дані з магнітного носія дописано в БД змін кошторису !");
const QString kZminSplitFormed = QStringLiteral("Файл індивідуальних змін кошторису %1 зформовано!");
const QString kZminExportCaption = QStringLiteral("Зберегти документи в файлі DBF ");
const QString kZminImportCaption = QStringLiteral("Файл змін кошторису та помісячного плану в форматі Dbf");

namespace {

const QString kDbfFilter = QStringLiteral("Файл бази даних (*.dbf)|");

bool loaded() { return dm->dxMemZminv_gg.currentRow() >= 0; }

// The change table of the register's kind ("Zminv_26.dbf").
QString tableOf(const ChangesWriter& reg) {
    const QString table = changeTable(reg.profile(), reg.kind(), today());
    if (table.isEmpty())
        throw std::runtime_error("no change table for this kind of schedule");
    return table;
}

QString dataPath(const QString& name) { return QDir(dm->dataDir()).filePath(name); }

// Offers the certificates of `marks` for marking: false when there are none, the choice was left
// or nothing was marked (which is told).
bool certificatesMarked(MemTable& marks) {
    if (marks.isEmpty())
        return false;
    marks.first();
    SelectNDovW(marks);
    if (!settings().DialogConfirmed)
        return false;
    if (marks.findRow(QStringLiteral("Op"), {4}) < 0) {
        ia::ui().message(kZminNothingMarked);
        return false;
    }
    return true;
}

}  // namespace

void acSaveZminfExecute(ChangesWriter& reg) {
    const files::ExchangeNames names = files::exchangeNames(reg.profile());
    if (!loaded()) {
        ia::ui().message(names.notLoaded);
        return;
    }
    const QString table = tableOf(reg);
    // A change table cut short makes a file of its whole records, and the message says so.
    sql::CutShortWatch cut;
    // Every certificate of the table, not only those loaded.
    MemTable& marks = dm->dxMemNDov;
    files::loadCertificates(marks, dm->data(), table, false);
    if (!certificatesMarked(marks))
        return;
    const QString made = files::workFileName(reg.profile(), reg.kind(), today());
    files::writeCertificates(dm->data(), dm->dataDir(), table, made, files::takeMarked(marks));

    QString offered = table.chopped(4);
    if (settings().Vrosp == u"інд.") {
        // The budget's Kpol as it is, no zeros added in front.
        const QVariant kpol = dm->budgetValue(QStringLiteral("KPOL"));
        offered += u'_' + (kpol.isNull() ? QString() : QString::number(kpol.toLongLong()));
    }
    offered += QStringLiteral(".dbf");
    const QString target =
        ia::ui().saveFileName(kZminExportCaption, QDir::homePath(), kDbfFilter + QStringLiteral("*.dbf"), offered);
    if (target.isEmpty())
        return;
    // The offered name is the change table's own: the data folder must not take it.
    checkExportTarget(target);
    est::files::copyTableFile(dataPath(made), target);
    ia::ui().message(cut.told(names.formed.arg(QDir::toNativeSeparators(target))));
}

void acAddllAllExecute(ChangesWriter& reg) {
    const QString table = tableOf(reg);
    const QString chosen = ia::ui().openFileName(
        kZminImportCaption, QStringLiteral("a:"),
        kDbfFilter + table.left(reg.profile().changeStem.size() + 2) + QStringLiteral("??.dbf"));
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    const files::ExchangeNames names = files::exchangeNames(reg.profile());
    try {
        // The whole file is read and checked before the first write: a file that cannot be merged
        // leaves the data folder as it was.
        const est::files::CheckedRows rows =
            files::readChangeFile(info.absolutePath(), info.fileName(), ::files::resolve(dataPath(table)));

        // The certificates of the file itself, read where it lies.
        MemTable& marks = dm->dxMemNDov;
        {
            sql::Connection medium(info.absolutePath(), sql::Connection::Chosen);
            files::loadCertificates(marks, medium, info.fileName(), true);
        }
        if (!certificatesMarked(marks))
            return;
        const est::files::CheckedRows chosenRows = files::rowsOfCertificates(rows, files::takeMarked(marks));
        files::fillScratch(dm->dataDir(), names.scratch, chosenRows);
        if (chosenRows.rows.isEmpty()) {
            ia::ui().message(kZminImportEmpty);
            return;
        }
        // Whole or not at all: the rows go into a work copy that replaces the change table, and the
        // backup, taken only now that there is something to merge, keeps the table as it was
        // before this import.
        int counted = 0;
        {
            est::ImportProgress progress(reg.profile().importHint, int(chosenRows.rows.size()));
            counted = files::mergeChanges(dm->dataDir(), table, table.chopped(4) + QStringLiteral(".bak"), chosenRows,
                                          progress.callback());
        }
        // The grid is not reloaded: the user loads again to see the merged rows. Text the read had
        // to change is told, so that the user knows the rows are not byte for byte the file's.
        if (counted > 0) {
            const QString changed = est::files::changedTextsLine(chosenRows.changedTextCount());
            ia::ui().message(changed.isEmpty() ? kZminImportDone : kZminImportDone + QStringLiteral("\r") + changed);
        }
    } catch (const std::exception& e) {
        // The check, the scratch table or the merge failed: the import says so in its own words,
        // unless a file could not be written (a full disk), and the change table is as it was. The
        // log tells what it was.
        est::files::logImportFailure(chosen, e);
        ia::ui().appError(est::files::importFailureText(e, kZminImportFailed));
    }
}

void acPartAllExecute(ChangesWriter& reg) {
    if (!loaded()) {
        ia::ui().message(kZminSplitNotLoaded);
        return;
    }
    const QString table = tableOf(reg);
    sql::CutShortWatch cut;
    // The spending units of the change table, each with its name from the network of the data folder.
    MemTable units;
    Tdm::load(units, dm->data(),
              QStringLiteral("SELECT DISTINCT z.KVK AS Kvk, z.KPOL AS Kpol, z.UZL AS Uzl, z.VZL AS Vzl,\n"
                             "  (SELECT f.NPOP FROM Fpo f WHERE f.KPOL = z.KPOL AND f.UZL = z.UZL LIMIT 1) AS Npopr\n"
                             "FROM %1 z")
                  .arg(sql::Connection::tableName(table)));
    units.first();
    if (SelectKpol(units) == 0)
        return;
    // The rows of the KPOL of the row the picker was left on, whatever their KVK or UZL.
    const qint64 kpol = units.value(QStringLiteral("Kpol")).toLongLong();
    const QString individual =
        table.chopped(4) + u'_' + QStringLiteral("%1").arg(kpol, 5, 10, QLatin1Char('0')) + QStringLiteral(".dbf");
    files::writeUnit(dm->data(), dm->dataDir(), table, individual, kpol);

    // TEMP is not made here: without it the copy fails, says so, and the individual file stays.
    const QString temp = dataPath(QStringLiteral("TEMP"));
    const QString copy = QDir(temp).filePath(table);
    if (!QFileInfo(temp).isDir())
        throw est::files::FilesError(QStringLiteral("%1: no such folder").arg(temp),
                                     QStringLiteral("Неможливо створити файл %1").arg(QDir::toNativeSeparators(copy)));
    est::files::copyTableFile(dataPath(individual), copy);
    ia::ui().message(cut.told(kZminSplitFormed.arg(QDir::toNativeSeparators(copy))));
}

}  // namespace chg
