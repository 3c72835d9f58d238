#pragma once
// Maintenance of the bases, from the main window's service and estimates menus: compaction of the
// document tables, of the reference books and of the current year's estimate and change tables,
// archive copies of the document tables and of the year tables, and the clearing of document
// tables (the window TfrmClear, clClear.h).
//
// Everything works on whole files. A table is never rewritten in place: the new file is written
// beside it and renamed into place, so a failure at any point leaves the old table or the new one,
// never a half-written one. Names are looked up in their folder without regard to letter case, so
// "Qv.Bak" and "QV.Bak", "VDD.dbf" and "Vdd.dbf" are one file each.
//
// Progress goes to the message window; errors go to plain message boxes. The caches of the data
// module are not reloaded afterwards.

#include <QDate>
#include <QString>

#include <functional>

class QWidget;
struct MainEntryPoints;

namespace sql {
class Connection;
}

// Runs one step group of a maintenance operation: an error that leaves it is shown in a plain
// message box and the caller goes on. False when the group failed.
bool runGroup(const std::function<void()>& body);

// The table's backup name: its name with ".Bak" in place of its extension ("QV.dbf" -> "QV.Bak").
QString bakName(const QString& table);
// The two digits of the year tables' names for `date` ("24" for 2024).
QString yearDigits(const QDate& date);
// The day-of-week folder of the year tables' archive: "1" for Sunday to "7" for Saturday.
QString dayFolderName(const QDate& date);

// Rebuilds `table` of the connection's folder without its deleted records (and, with `where`, only
// with the rows that pass that SQL condition): the template is copied to the work table, the work
// table filled by column name from the table, the table copied to its backup, the work table
// renamed into its place. A table of the template's own layout goes across record by record, as
// stored. A template that lacks a column of the table, or a value that does not fit the template's
// field, throws and leaves the table as it was (the work table stays behind).
// The table's lock (dbf::TableLock) is held throughout, from before the work table is made to the
// rename, so a row another program appends meanwhile waits and then goes to the new table; under
// it, the hidden copies a killed compaction of this table left beside it are removed first.
// The backup is made by dbf::backUpBeforeReplacement: a table that does not read whole (see
// dbf::unreadableText) never takes the backup's place; it is compacted all the same (its whole
// records go to the new table) and kept beside itself as found, and the words that tell the user
// so are returned. Empty when the backup was made.
QString compactTable(sql::Connection& connection, const QString& table, const QString& templ, const QString& work,
                     const QString& where = QString());

// The six commands. The compactions take the connections of the data folder and of its NDI
// folder; the archives and the clearing the data folder itself.
void CompressDocuments(sql::Connection& data);                   // "Стиснути базу документів"
void CompressBooks(sql::Connection& ndi, sql::Connection& data);  // "Стиснути базу довідників"
void CompressYearTables(sql::Connection& data);                  // the estimates menu's compaction
// "Зберегти базу документів в архів". A folder ARCHIVE that cannot be made throws DirectoryError
// (for the application's error box) before anything is copied.
void ArchiveDocuments(const QString& dataFolder);
void ArchiveYearTables(const QString& dataFolder);  // the estimates menu's archive
// "Очистити базу даних документів": TfrmClear, modally.
void ShowClear(const QString& dataFolder, QWidget* parent = nullptr);

// Puts the six commands into the main window's command table, working on the data module's
// connections (the folder shown in the main window).
void installMaintenance(MainEntryPoints& points);
