/*
 * Turns the table registry into empty files on disk, either the whole database or a chosen set for
 * a test. Both ways settle the NDI folder first, pick each table's folder by its location and pass
 * its layout to one creator. They part over existing files: the database writer skips a name
 * already present, the fixture maker does not look.
 */
#include "platform/files/FileOps.h"
#include "schema/Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QPair>

namespace schema {

// The base class gets the text as UTF-8 for what(), while the QString copy serves message()
// without converting back.
SkeletonError::SkeletonError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

namespace {

const QString kNdi = QStringLiteral("NDI");

QString joined(const QString& folder, const QString& name) { return QDir(folder).filePath(name); }

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// The NDI folder of a data folder, in whatever letter case it has on disk; made when missing.
QString ensureNdi(const QString& dataFolder) {
    // The lookup yields the name as it stands on disk, so a folder "ndi" is used as it is and no
    // second "NDI" is made beside it.
    const QString found = files::findInFolder(dataFolder, kNdi);
    const QString path = joined(dataFolder, found.isEmpty() ? kNdi : found);
    if (found.isEmpty() && !QDir(dataFolder).mkdir(kNdi))
        throw SkeletonError(QStringLiteral("%1: cannot create the folder").arg(native(path)));
    if (!QFileInfo(path).isDir())
        throw SkeletonError(QStringLiteral("%1: is not a folder").arg(native(path)));
    return path;
}

// ndiFolder may be empty for a table of the data folder; for an NDI table the caller must have
// filled it.
QString folderOf(const TableDef& table, const QString& dataFolder, const QString& ndiFolder) {
    return table.where == Location::Ndi ? ndiFolder : dataFolder;
}

}  // namespace

// Creates nothing: with no NDI folder on disk the path is still built, with the name "NDI".
QString tablePath(const TableDef& table, const QString& dataFolder) {
    QString ndi;
    if (table.where == Location::Ndi) {
        const QString found = files::findInFolder(dataFolder, kNdi);
        ndi = joined(dataFolder, found.isEmpty() ? kNdi : found);
    }
    return joined(folderOf(table, dataFolder, ndi), table.fileName);
}

void createTable(const TableDef& table, const QString& path) {
    dbf::DbfFile::create(path, table.fields, kLanguage);
}

int writeSkeleton(const QString& programFolder) {
    // An empty path must stop here, because QDir would take it for the current directory.
    if (programFolder.isEmpty() || !QFileInfo(programFolder).isDir())
        throw SkeletonError(QStringLiteral("%1: the program folder does not exist").arg(native(programFolder)));
    const QString ndi = ensureNdi(programFolder);
    int made = 0;
    for (const TableDef& table : allTables()) {
        const QString folder = folderOf(table, programFolder, ndi);
        // Whatever stands under the name in any letter case is the user's: leave it alone.
        if (!files::findInFolder(folder, table.fileName).isEmpty())
            continue;
        createTable(table, joined(folder, table.fileName));
        ++made;
    }
    return made;
}

void makeFixture(const QString& folder, const QStringList& names) {
    // Each table with the file name it gets: the registry's spelling, or for a supplied table the
    // name asked for (it carries the year).
    QVector<QPair<const TableDef*, QString>> tables;
    // All names are resolved before anything is written, so an unknown one leaves the folder
    // untouched.
    for (const QString& name : names) {
        if (const TableDef* t = findTable(name)) {
            tables.append({t, t->fileName});
        } else if (const TableDef* s = findSuppliedTable(name)) {
            // "RVSF_24" becomes "RVSF_24.dbf", keeping the caller's letter case.
            QString file = name.trimmed();
            if (!file.endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive))
                file += QStringLiteral(".dbf");
            tables.append({s, file});
        } else {
            throw SkeletonError(QStringLiteral("%1: no such table in the schema").arg(name));
        }
    }
    if (!QFileInfo(folder).isDir())
        throw SkeletonError(QStringLiteral("%1: the folder does not exist").arg(native(folder)));
    QString ndi;
    for (const auto& [t, file] : tables) {
        // The folder is made once, and only if a requested table belongs there.
        if (t->where == Location::Ndi && ndi.isEmpty())
            ndi = ensureNdi(folder);
        createTable(*t, joined(folderOf(*t, folder, ndi), file));
    }
}

}  // namespace schema
