#pragma once
// The work behind the exchange files of the estimates register, without its windows: the check of
// sums before an export, the writing of a file of the year table's layout, and the import's two
// halves (read and check the chosen file, then merge it). The register's actions in KoshtFiles.cpp
// put dialogs and messages around these; the benchmark times them directly.

#include "platform/text/UserError.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <stdexcept>

namespace sql {
class Connection;
}

namespace est::files {

// The 35 columns of the year table, in its order; the import updates the last 25.
const QStringList& yearColumns();
const QStringList& amountColumns();
// The import's key, in the order it is compared.
const QStringList& keyColumns();

// The row kinds (annual, monthly general, monthly special) of a kind of schedule: 10, 11, 12 for
// kind 1; 20, 22, 23 for kind 2; 21, 24, 25 for kind 3.
struct RowKinds {
    int annual = 0, general = 0, special = 0;
};
RowKinds rowKinds(int kind);

// A failure of the exchange files that the user reads in Ukrainian (what() keeps the technical text).
class FilesError : public std::runtime_error, public text::UserError {
public:
    FilesError(const QString& technical, const QString& user);
    QString userMessage() const override { return m_user; }

private:
    QString m_user;
};

// files::copyFile, whose failure names in Ukrainian the file that could not be read or made.
void copyTableFile(const QString& from, const QString& to);
// A file made from the template at `templatePath` over `target` (see dbf::makeFromTemplate), a
// missing template told as copyTableFile tells it.
void makeTableFile(const QString& templatePath, const QString& target, const std::function<void(const QString&)>& fill);

// The export's check of sums, KVK by KVK over every KVK that has rows of the three kinds on either
// side (a side without rows counts 0): annual SUTVG against the monthly general rows' SUTVR, annual
// SUTVSG against the monthly special rows' SUTVR. Empty when everything agrees, else the lines of
// the question, each fund named once.
QString exportSumCheck(sql::Connection& data, const QString& yearTable, int kind);

// Copies the template Zzdb.Dbf of `dataDir` over `target` (a file of dataDir) and fills it with the
// rows of the year table, all of them or those of one KPOL when `kpol` is given. The file appears
// whole or not at all (::files::writeWhole): a failure leaves an earlier `target` as it was.
void writeYearFile(sql::Connection& data, const QString& dataDir, const QString& yearTable, const QString& target,
                   const QVariant& kpol = QVariant());

// A file that cannot be merged: what() says why, for logs and tests; the user sees the import's
// own failure text followed by reason(), the same in Ukrainian (which columns differ, which record
// and field holds a value the table cannot take), where there is one.
class ImportCheckError : public std::runtime_error {
public:
    explicit ImportCheckError(const QString& why, const QString& reason = QString());
    const QString& reason() const { return m_reason; }

private:
    QString m_reason;
};

// The box of an import that failed with `e`: the import's own words `own`, and on the next line
// why, in the user's words (an ImportCheckError's reason, or the Ukrainian text of a lower layer's
// error: a table that cannot be read). A file that could not be written (a full disk) is no fault
// of the imported file: its own text alone.
QString importFailureText(const std::exception& e, const QString& own);

// The rows of a chosen file, values in the order of yearColumns(), as they will be written.
struct CheckedRows {
    QVector<QVariantList> rows;
    // For each row, how many of its text values the read changed to what a table holds (see
    // readCheckedFile); empty when the read changed none.
    QVector<int> changedTexts;

    // How many text values of the rows the read changed.
    int changedTextCount() const;
};

// The line of an import's closing message that says how many text values of the merged rows had
// characters no table holds (changedTextCount()); empty for none.
QString changedTextsLine(int count);

// Reads `name` in `folder` where it lies, as a file from outside (sql::Connection::Chosen: only
// whole, every value readable, text in its code page), and checks it against the year table at
// `yearTablePath` before anything is written: its columns are exactly the year table's (names,
// types, widths and decimals; order and letter case aside, dbf::DbfFile::columnsDiffer); a value
// of a column without decimals is a whole number; no amount has more decimals than its field (it
// would be rounded); every value fits its field of the year table. Text comes in under the rule
// of text typed into a field (text::blankUnprintableCp1251): a character that shows nothing (a soft
// hyphen) is dropped and any other the table cannot show (a control byte, DEL, 0x98) becomes a
// blank, each value so changed counted in changedTexts. A file that the data layer
// refuses to read fails the same way. Throws ImportCheckError, whose what() names the file and,
// for a value, the record and the column.
CheckedRows readCheckedFile(const QString& folder, const QString& name, const QString& yearTablePath);
// The same check for a file of another table's layout: the file has the layout of the table at
// `tablePath`, whose `columns` are read, in that order (the exchange files of changes).
CheckedRows readCheckedFile(const QString& folder, const QString& name, const QString& tablePath,
                            const QStringList& columns);

// Puts in the program's log why the import of `file` failed, in the technical words of what().
void logImportFailure(const QString& file, const std::exception& e);

// Text as the data layer compares it: trailing blanks do not count.
QString keyText(const QVariant& v);

// How a merge matches a row of a file with the live rows (KVK not 0) of a table: `numbers`, at
// most eight, read by `number` (a blank as 0), then `text`, where there is one, by keyText.
struct MergeKey {
    QStringList numbers;
    QString text;
    qint64 (*number)(const QVariant&) = nullptr;
};
// How far a merge has come: `done` of `total` rows written (0 before the first).
using MergeProgress = std::function<void(int done, int total)>;

// Merges rows whose values stand in the order of `columns` into the table of the file `tableFile`
// of the connection's folder (which a failure names; any name a file may have, a hidden work copy
// too): a row whose key matches live rows sets their `amounts` (the last columns), every one of
// them; any other row is appended with all its values. The live keys are read once with their
// record numbers, and each update names its record with the key as a guard: the key and KVK are
// all the merge reads of a row, and it reads and writes them in one run on a file no other copy
// writes meanwhile (mergeWhole's work copy, under the table's lock), so no compaction or
// replacement can renumber the records between the read and the writes. `progress`, when
// given, hears of every row. Returns the rows counted (each once). Throws what the statements
// throw; rows written before a failure stay written in that file, so an import merges into a work
// copy of its table (mergeWhole) and never into the table itself.
int mergeKeyedRows(sql::Connection& data, const QString& tableFile, const QStringList& columns,
                   const QStringList& amounts, const MergeKey& key, const CheckedRows& rows,
                   const MergeProgress& progress = {});

// Merges checked rows into the year table `yearTable` of `dataDir`, whole or not at all (see
// mergeWhole; `backup` gets the table as it was): a row whose key (KPOL, KPK, KFK, KEKV, UZL, SK;
// blank as 0) matches live rows (KVK not 0) sets their 25 amounts, every one of them; any other
// row is appended with its 35 values. Returns the rows counted (each once). Throws what the
// statements and the files throw, the year table then being as it was.
int mergeRows(const QString& dataDir, const QString& yearTable, const QString& backup, const CheckedRows& file,
              const MergeProgress& progress = {});

}  // namespace est::files
