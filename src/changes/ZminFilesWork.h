#pragma once
// The work behind the exchange files of a register of changes, without its windows: the names of
// the files of a register, the writing of a file of the change layout, the certificates of a
// chosen file, and the import's read, check and merge. The register's actions in ZminFiles.cpp put
// dialogs and messages around these; the benchmark times them directly.
//
// Every file here has the change tables' layout (the template Zmin.Dbf, 38 columns). Both
// registers of changes use them, each with its own tables (RegisterProfile::changeStem) and its
// own working and scratch files (exchangeNames).

#include "changes/ChangesContext.h"
#include "estimates/KoshtFilesWork.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class MemTable;

namespace sql {
class Connection;
}

namespace chg::files {

// The 38 columns of a change table, in its order; the import updates the last 25.
const QStringList& changeColumns();
const QStringList& amountColumns();
// The import's key, in the order it is compared.
const QStringList& keyColumns();

// What differs between the two registers' exchange files and texts (the profile's values).
struct ExchangeNames {
    QString workPrefix;  // the export's working file: prefix + kind letter + "_" + gg + ".dbf"
    QString scratch;     // the import's table of the marked certificates' rows
    QString notLoaded;   // the export with nothing loaded
    QString formed;      // the export done; %1 the file written
};
ExchangeNames exchangeNames(const RegisterProfile& profile);

// "fZmnv_26.dbf": the export's working file of a kind (empty for another kind).
QString workFileName(const RegisterProfile& profile, int kind, const QDate& date);

// Copies the template Zmin.Dbf of `dataDir` over `target` (a file of dataDir) and fills it with the
// rows of the change table whose NOM is one of `numbers` (each bound, never spliced). The file
// appears whole or not at all (::files::writeWhole): a failure leaves an earlier `target` as it was.
void writeCertificates(sql::Connection& data, const QString& dataDir, const QString& changeTable,
                       const QString& target, const QStringList& numbers);
// The same with the rows of one spending unit.
void writeUnit(sql::Connection& data, const QString& dataDir, const QString& changeTable, const QString& target,
               qint64 kpol);

// Fills `marks` (columns Op, Nr, Nom, Dat; Op 0) with the distinct certificates of a table: the
// change table on `connection` when `name` is a data table, or a chosen file on its own read-only
// connection (fileTable true).
void loadCertificates(MemTable& marks, sql::Connection& connection, const QString& name, bool fileTable);
// The numbers of the marked certificates (Op 4) from the first marked row on; each mark taken is
// set back to 0.
QStringList takeMarked(MemTable& marks);

// Reads a chosen file where it lies and checks it whole against the change table at
// `changeTablePath` (columns, kinds of type, whole numbers in codes, widths); its text keeps to the
// rule of text typed (est::files::readCheckedFile counts the values it changed). Throws
// est::files::ImportCheckError.
est::files::CheckedRows readChangeFile(const QString& folder, const QString& name, const QString& changeTablePath);
// The rows whose NOM is one of `numbers` (trailing blanks do not count), in file order, with the
// count of text values the read changed in each.
est::files::CheckedRows rowsOfCertificates(const est::files::CheckedRows& rows, const QStringList& numbers);

// Copies Zmin.Dbf beside `scratch` in `dataDir`, appends the rows there, each value bound, and
// renames the copy onto `scratch`: the scratch table holds the rows of the last import or of the
// one before, never a part of them.
void fillScratch(const QString& dataDir, const QString& scratch, const est::files::CheckedRows& rows);

// Merges rows into the change table `changeTable` of `dataDir`, whole or not at all (see
// est::files::mergeWhole; `backup` gets the table as it was): a row whose key (KPOL, KPK, KFK,
// KEKV, UZL, SK, NOM, NR; blank codes as 0) matches live rows (KVK not 0) sets their 25 amounts,
// every one of them; any other row is appended with its 38 values. Returns the rows counted.
// Throws what the statements and the files throw, the change table then being as it was.
int mergeChanges(const QString& dataDir, const QString& changeTable, const QString& backup,
                 const est::files::CheckedRows& rows, const est::files::MergeProgress& progress = {});

}  // namespace chg::files
