#pragma once
// SQL over a folder of dBase tables. A Connection is an in-memory SQLite database whose catalogue
// is a folder: a table named in a statement is a file of that folder (found without regard to case,
// with or without ".dbf"), reached through our own "dbf" virtual-table module. A second folder can
// be offered under a prefix, so that one statement joins a file the user chose with the books.

#include "platform/text/UserError.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <stdexcept>

struct sqlite3;

namespace sql {

// A fault of a statement or of the files it names. what() and message() are the technical text
// (SQLite's or the table file's message, and the statement) for logs and tests; userMessage() says
// in Ukrainian which file or folder is concerned and what is wrong with it, never the statement.
class SqlError : public std::runtime_error, public text::UserError {
public:
    // Without a text for the user, the box says that the data could not be worked with.
    // `writeFailure`: a table file could not be written (see text::UserError). `damaged`: a table
    // file was found damaged (dbf::Fault::Damaged), which userMessage() names.
    explicit SqlError(const QString& message, const QString& userMessage = QString(), bool writeFailure = false,
                      bool damaged = false);
    const QString& message() const { return m_message; }
    QString userMessage() const override;
    bool isWriteFailure() const override { return m_writeFailure; }
    bool isDamage() const { return m_damaged; }

private:
    QString m_message;
    QString m_userMessage;
    bool m_writeFailure = false;
    bool m_damaged = false;
};

// The text of a failed load for a window whose own words for it (`own`, "Неможливо загрузити файл
// помилкова структура") do not say which file: those, and for a table file found damaged the
// words that name it and what was found, on the lines after them.
QString loadFailureText(const std::exception& e, const QString& own);
// What a failure says for the user of the file at fault, for the lines after a window's own words:
// its user text (the file and what is wrong with it, a disk that would not give the bytes), or
// empty when it has no words of its own (a library's text, the generic text of a failed statement).
QString failureReason(const std::exception& e);
// The same for the failure being handled, in a `catch (...)` that shows a load message before it
// passes the failure on; a failure that is no std::exception gives `own`.
QString loadFailureText(const QString& own);

class Connection {
public:
    // ReadWrite and ReadOnly read tables tolerantly: the program's own tables, whose count may lag
    // behind records an append left. Chosen and ChosenDos are ReadOnly for files the program did not
    // make (a file the user chose to import, view, print or install as a book): a table is read only
    // when its file is whole (dbf::DbfFile::requireWhole, checked when the table is first named and
    // again whenever the file changed), and its text in the code page byte 29 names; a file whose
    // byte says nothing is Windows text under Chosen, DOS text under ChosenDos. A file that is not
    // whole fails the statement that names it, before a row is read.
    enum Mode { ReadWrite, ReadOnly, Chosen, ChosenDos };
    static bool readsOnly(Mode mode) { return mode != ReadWrite; }

    // Throws SqlError when the folder does not exist.
    explicit Connection(const QString& folder, Mode mode = ReadWrite);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& folder() const;
    Mode mode() const;

    // Offers `folder` as a second catalogue: `prefix.table` (e.g. `ext.Fp00012` or
    // `ext."Fp00012.dbf"`) names a file there, resolved by the same rules. The prefix must be a
    // plain identifier; offering it again re-binds it. A folder offered ReadOnly, Chosen or ChosenDos
    // (a medium, an exchange file the user chose) is read only: a statement that would insert into,
    // update or delete from one of its tables is refused when it is prepared, before it touches
    // anything; Chosen and ChosenDos read its files strictly, as above.
    void attachFolder(const QString& prefix, const QString& folder, Mode mode = ReadWrite);

    // A table cut short (see dbf::DbfFile::cutShortText) is read as the records it holds whole,
    // and a statement of a ReadWrite or ReadOnly connection that read it tells the user once in
    // the run, when it is done, naming the file (dbf::tellCutShortOnce), whatever lock it runs
    // under (told once the locks go); what a write finds of the same table is told in its place
    // (dbf::setDamageTeller). With `refuse` a statement that would read it fails instead
    // (SqlError::isDamage), as for a folder of books, which are no use short; but not while this
    // thread holds the table's save lock: a save or a whole replacement (compaction, clearing)
    // working on the table reads its whole records and tells at its write.
    void setRefusesCutTables(bool refuse);

    // Runs SQL without parameters or results (BEGIN, COMMIT, ROLLBACK, ...).
    void exec(const QString& sql);

    // A table name that must vary (year tables, scratch tables, files picked by the user), checked to
    // be a plain file name (letters, digits, '_', '-', '.', no path, no quote) and returned quoted
    // for splicing into SQL text: "Zvdb_25.dbf" -> "\"Zvdb_25.dbf\"". Throws SqlError otherwise.
    static QString tableName(const QString& name);
    // The same for a file the user picked from a medium, which may have any extension (".dat"),
    // blanks, letters of any script or quotes: anything but a folder separator, a control
    // character, "." or "..". Returned quoted (inner quotes doubled); the statement then opens
    // exactly that file (a name with its own extension gets no ".dbf" added while it exists).
    // Throws SqlError otherwise.
    static QString fileTableName(const QString& name);

    sqlite3* handle() const;

    struct Impl;

private:
    friend class Query;
    std::unique_ptr<Impl> d;
};

}  // namespace sql
