#pragma once
// The layouts of every table the program reads or copies: the reference books and their templates
// in NDI, the templates of the data folder (document, year, exchange, scratch and report tables)
// and the empty document tables. The program never creates a table by SQL; it copies one of these
// templates. The empty database beside the program and every test fixture are written from here,
// so a layout is stated once.
//
// Tables that are copied into one another share one layout object: a table and its template, a
// table and its exchange file. Statements fill many of them by position, so the column order is
// part of the layout.

#include "platform/dbf/DbfFile.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <stdexcept>

namespace schema {

// Widths chosen once for the whole database. Where the texts of the program fix a width (the
// statements' text parameters, the plan-of-use table) those are used; the rest are chosen here so
// that every table carrying a value gives it the same room.
namespace width {
// classification and other codes (numeric, no decimals)
inline constexpr int Kvk = 3;        // departmental code
inline constexpr int Kpol = 5;       // spending unit in the network
inline constexpr int Kpk = 7;        // programme code
inline constexpr int Kfk = 6;        // functional code
inline constexpr int Kekv = 4;       // economic code
inline constexpr int Sk = 2;         // fund code in documents and books, row kind in year tables
inline constexpr int Srk = 1;        // level of a spending unit in the network
inline constexpr int Uzl = 2;        // main regional treasury department
inline constexpr int Vzl = 2;        // district treasury department
inline constexpr int UzlLine = 3;    // UZLR of report lines: room for the subtotal marker -2
inline constexpr int Mfo = 6;        // bank code
inline constexpr int Receipt = 8;    // receipt, income and financing codes (25010100), and the
                                     // line codes of reports that carry them in KEKVR
inline constexpr int Serial = 6;     // NP, NREE, NPRZ, Np of statements, number of a purpose
inline constexpr int Register = 6;   // NR of a change row
inline constexpr int DistrNo = 5;    // number of a distribution (NRGL of Vdd)
inline constexpr int RowState = 1;   // OP, KVKD: 0..4
inline constexpr int BookState = 2;  // Tag, Nomg, Ips: 0, 3, 50
inline constexpr int PayKind = 1;    // VZK
inline constexpr int Dk = 2;         // kind of allocation: 0, 10
inline constexpr int Riv = 1;        // network level
inline constexpr int Kobl = 2;       // territory codes: region, district, settlement, territory
inline constexpr int Kraj = 3;
inline constexpr int Ksel = 5;
inline constexpr int Kter = 5;
inline constexpr int Kv = 1;         // KV of payment orders, always 0
inline constexpr int FpoRm = 5;      // columns of the network carried along, not interpreted
inline constexpr int FpoKrk = 5;
inline constexpr int FpoDok = 20;

// texts
inline constexpr int BudgetCode = 10;
inline constexpr int BudgetName = 63;
inline constexpr int UnitName = 50;      // NaVk
inline constexpr int Vidb = 5;
inline constexpr int Name = 38;          // names of banks, recipients, payers, accounts, departments
inline constexpr int Ncks = 4;
inline constexpr int Account = 14;
inline constexpr int Edrpou = 14;
inline constexpr int Purpose = 160;
inline constexpr int FundName = 40;
inline constexpr int DocNo = 16;         // document numbers of commitments
inline constexpr int OrderNo = 10;       // ND of a payment order, Nd of statements
inline constexpr int RequestNo = 10;     // NPD
inline constexpr int PaddedKpol = 12;    // RRAX of a payment order
inline constexpr int Passport = 15;      // PRM1
inline constexpr int CommitNote = 20;    // NOTE of a legal commitment
inline constexpr int ShortName = 50;     // Namek of the classification books
inline constexpr int FullName = 254;     // Namep
inline constexpr int Note = 50;          // Prim
inline constexpr int KekvFullName = 125; // Na of Klstt
inline constexpr int KekvNote = 30;      // Prim of Klstt
inline constexpr int TypicalCode = 4;    // Ktpk, kept as text so a leading zero stays
inline constexpr int CertNo = 10;        // NOM, NMIN
inline constexpr int DistrNote = 50;     // NAZ of distributions and orders
inline constexpr int SignerName = 25;
inline constexpr int SignerPost = 30;
inline constexpr int OrderNrgl = 5;      // NRGL of Order.dbf, a text
inline constexpr int UnitFullName = 150; // Npop
inline constexpr int LineText = 254;     // NKEKVR of report lines: fixed texts and book names

// amounts
inline constexpr int Money = 17;
inline constexpr int MoneyDecimals = 2;
inline constexpr int CertDecimals = 3;   // certificates hold thousands of hryvnias to the hryvnia
inline constexpr int PlanYear = 15;      // plan-of-use table, as its register creates it
inline constexpr int PlanMonth = 13;
}  // namespace width

enum class Location {
    Ndi,         // the NDI subfolder of the data folder
    DataFolder,  // the data folder itself
};

struct TableDef {
    QString fileName;  // spelled as the program's texts spell it; looked up without regard to case
    Location where = Location::DataFolder;
    QVector<dbf::Field> fields;
};

// A fault of the skeleton writer: the message names the folder or file and what is wrong.
class SkeletonError : public std::runtime_error {
public:
    explicit SkeletonError(const QString& message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Language byte of every table we write, as the program's own table creator writes it.
inline constexpr quint8 kLanguage = 0x57;

// Every table of the registry, NDI ones first.
const QVector<TableDef>& allTables();

// The table named `name` ("Zplat", "zplat.dbf", "ZPLAT.DBF" alike), or nullptr.
const TableDef* findTable(const QString& name);

// The path of the table inside a data folder: under its NDI folder (in the letter case it has on
// disk) for the books, the file name as the registry spells it.
QString tablePath(const TableDef& table, const QString& dataFolder);

// Writes an empty table of the layout at `path`, replacing whatever is there.
void createTable(const TableDef& table, const QString& path);

// Makes the empty database in `programFolder`: the NDI folder and every table of the registry that
// is missing there (found without regard to case). An existing file is never replaced or
// truncated, so running this again keeps what the user entered. Returns how many files it made.
// Throws SkeletonError when the folder is missing or NDI is not a folder, and dbf::DbfError when a
// file cannot be written (the files made before stay).
int writeSkeleton(const QString& programFolder);

// Tables the user supplies beside the data (the year's schedules, read and never written): their
// layouts as the program reads them, for test fixtures. They are kept apart from the tables above:
// allTables() does not list them, findTable() does not find them and writeSkeleton() never
// writes them. Their file names hold "gg" where the last two digits of the year go ("Rvsf_gg.dbf").
const QVector<TableDef>& suppliedTables();
// The supplied table whose name matches `name` for some year ("Rvsf_24.dbf", "RVSF_24" alike), or
// nullptr.
const TableDef* findSuppliedTable(const QString& name);
// The file name of a supplied table for a year: "Rvsf_gg.dbf" gives "Rvsf_24.dbf" for 2024.
QString suppliedFileName(const TableDef& table, int year);

// For tests: gives `folder` (a data folder) empty copies of the named tables, each in its place,
// replacing existing ones. A supplied table is named for its year ("Rvsf_24.dbf") and made under
// that name. Throws SkeletonError for a name the registry does not know.
void makeFixture(const QString& folder, const QStringList& names);

}  // namespace schema
