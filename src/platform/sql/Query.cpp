/*
 * Runs a single SQL statement through SQLite and either collects its rows in memory or passes them
 * to a sink as they are stepped. Setting the text and binding values only record state; the
 * statement is prepared on the first run and kept for later ones until the text changes, a table
 * takes another layout or a table turns out to be gone. A run refreshes or prepares, resets,
 * binds, steps and then finishes the statement on the connection, in that order. The connection
 * and the query know each other: a closing connection finalizes the statement, after which
 * collected rows can still be read but a new run throws.
 */
#include "platform/sql/Query.h"

#include "platform/sql/RowReader.h"
#include "platform/sql/SqlInternal.h"
#include "platform/text/Currency.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace sql {

struct Query::Impl : detail::StatementOwner {
    Connection::Impl* conn = nullptr;
    QString sqlText;
    QString preparedText;  // sqlText as prepared (file names quoted)
    sqlite3_stmt* stmt = nullptr;
    QStringList touched;
    QHash<QString, QVector<int>> positions;  // lower-case name without the colon -> its places
    // Bound values in the order first bound, found by name; each with its places in the prepared
    // statement once they are looked up (a run of single-row inserts binds the same names again
    // and again: no hashing per run).
    struct Binding {
        QString key;  // lower-case name without the colon
        QVariant value;
    };
    QVector<Binding> bindings;
    // Maps a key to its index in bindings, so the two must be filled and cleared together.
    QHash<QString, int> bindingSlot;
    QVector<QVector<int>> bindingPositions;  // parallel to bindings while placesKnown
    // Goes false when a name is added or the statement is prepared anew; giving a known name
    // another value leaves it true, which is what makes repeated runs cheap.
    bool placesKnown = false;
    QVector<Column> columns;
    // Parallel to columns; spares the row loop a string comparison per cell.
    QVector<bool> dateColumn;
    QVector<QVariantList> rows;
    qint64 affected = 0;
    detail::RowReader* reader = nullptr;  // while exec(RowSink&) runs
    detail::FileState* appendFile = nullptr;  // the last record the last run appended
    // Means something only while appendFile is set; the two together identify the appended record
    // for lastInsertRecord().
    quint64 append = 0;
    CutShortReads cutReads;  // of the last run

    // The statement has to be finalized while the database is still open. Clearing conn afterwards
    // makes exec() refuse to run and keeps the destructor from touching the connection.
    void connectionClosing() override {
        finalize();
        conn = nullptr;
    }
    // May be called repeatedly: the pointer is nulled, so a second call does nothing and exec()
    // sees that it must prepare again.
    void finalize() {
        if (stmt)
            sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    void prepare();
    void bindAll();
    void readColumns();
    // With a connection the error goes through it, along with the SQL and the touched tables; once
    // the connection has closed, the error is built here from the message and the SQL alone.
    [[noreturn]] void fail(const QString& message, const QString& userText = QString(),
                           bool writeFailure = false, bool damaged = false) const {
        if (conn)
            conn->fail(message, sqlText, touched, userText, writeFailure, damaged);
        throw SqlError(message + QStringLiteral("\nSQL: ") + sqlText.trimmed(), userText, writeFailure, damaged);
    }
};

namespace {

// Gives bind() and prepare() the same spelling of a name, so " :Id", "ID" and ":id" all become
// "id". One leading colon is removed; other prefixes stay part of the key.
QString parameterKey(const QString& name) {
    bool plain = !name.isEmpty();
    for (QChar c : name)
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_')) {
            plain = false;
            break;
        }
    if (plain)
        return name;  // the usual spelling: nothing to fold
    QString key = name.trimmed().toLower();
    if (key.startsWith(u':'))
        key.remove(0, 1);
    return key;
}

// Splits a declared type into name, width and decimals: "REAL(17,2)" gives REAL, 17 and 2, while
// "TEXT(38) COLLATE ..." gives TEXT, 38 and 0. SQLite reports no declared type for an expression,
// so such a column carries just its name.
Column describe(sqlite3_stmt* stmt, int i) {
    Column c;
    if (const void* name = sqlite3_column_name16(stmt, i))
        c.name = QString::fromUtf16(static_cast<const char16_t*>(name));
    const void* decl = sqlite3_column_decltype16(stmt, i);
    if (!decl)
        return c;
    // Our tables declare "TEXT(38) COLLATE ...", "REAL(17,2)", "INTEGER(6)", "DATE".
    const QString type = QString::fromUtf16(static_cast<const char16_t*>(decl)).trimmed();
    const qsizetype open = type.indexOf(u'(');
    c.type = (open < 0 ? type.section(u' ', 0, 0) : type.left(open)).trimmed().toUpper();
    if (open >= 0) {
        const qsizetype close = type.indexOf(u')', open);
        const QStringList args = type.mid(open + 1, close - open - 1).split(u',');
        // A missing argument comes back as an empty string, which toInt() turns into 0.
        c.width = args.value(0).trimmed().toInt();
        c.decimals = args.value(1).trimmed().toInt();
    }
    return c;
}

// Turns text of the form 2024-03-07 into a QDate. Whatever does not fit, such as 2024-02-30 or a
// blank, is returned as the text it is, so no content is lost.
QVariant dateFrom(const char16_t* p, int n) {
    // The length is tested first; it keeps the fixed indexes here and below inside the buffer.
    if (n == 10 && p[4] == u'-' && p[7] == u'-') {
        int v[10];
        bool digits = true;
        // Skips the dashes at 4 and 7; those two slots of v are neither set nor read.
        for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
            digits = digits && p[i] >= u'0' && p[i] <= u'9';
            v[i] = p[i] - u'0';
        }
        if (digits) {
            const QDate d(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[5] * 10 + v[6], v[8] * 10 + v[9]);
            if (d.isValid())
                return d;
        }
    }
    // Copies the characters, because SQLite's buffer does not outlive the next step.
    return QString(reinterpret_cast<const QChar*>(p), n);
}

// Whether nothing but blanks, semicolons and comments follows the statement.
bool onlySeparators(const QString& text, qsizetype i) {
    while (i < text.size()) {
        if (text[i].isSpace() || text[i] == u';') {
            ++i;
        } else if (text.mid(i, 2) == u"--") {
            const qsizetype end = text.indexOf(u'\n', i);
            // A line comment without a newline, like an unclosed block comment below, runs to the
            // end of the text and counts as a separator.
            i = end < 0 ? text.size() : end + 1;
        } else if (text.mid(i, 2) == u"/*") {
            const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? text.size() : end + 2;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

void Query::Impl::prepare() {
    finalize();
    preparedText = detail::quoteDbfNames(sqlText);
    const QString& text = preparedText;
    qsizetype tail = text.size();
    stmt = conn->prepare(text, 0, &tail, &touched, true, sqlText);
    if (!stmt)
        fail(QStringLiteral("no statement"));
    // SQLite compiles just the first statement of a text and leaves the rest at tail. "DELETE FROM
    // a; -- done" passes, while "DELETE FROM a; DELETE FROM b" is refused instead of silently
    // losing its second half.
    if (!onlySeparators(text, tail)) {
        finalize();
        fail(QStringLiteral("one statement at a time"));
    }
    // Parameter numbers belong to one prepared statement, so the places found for the bindings are
    // dropped with the old one.
    positions.clear();
    placesKnown = false;
    // SQLite numbers parameters from 1 and gives a repeated :id a single number, but :id and :ID
    // get two; both are gathered here under "id". An unnamed parameter has no name to file it
    // under and is skipped.
    const int n = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= n; ++i)
        if (const char* name = sqlite3_bind_parameter_name(stmt, i))
            positions[parameterKey(QString::fromUtf8(name))].append(i);
    readColumns();
}

void Query::Impl::readColumns() {
    const int n = sqlite3_column_count(stmt);
    columns.resize(n);
    dateColumn.resize(n);
    for (int i = 0; i < n; ++i) {
        columns[i] = describe(stmt, i);
        // The comparison can be exact because describe() has upper-cased the type.
        dateColumn[i] = columns[i].type == u"DATE";
    }
}

namespace {

// Returns SQLite's result code. An unsupported type is reported through supported alone, with
// SQLITE_OK as the code, so the caller must look at supported first.
int bindValue(sqlite3_stmt* stmt, int pos, const QVariant& v, bool* supported) {
    *supported = true;
    const int id = v.typeId();
    if (id == QMetaType::QString) {
        // Points at the string inside the variant itself, not at a temporary; that is what lets
        // the text be bound without a copy. The length is given in bytes, two per UTF-16 unit.
        const auto* s = static_cast<const QString*>(v.constData());
        // The text stays alive in the query's bindings until it is bound anew before the next
        // run, so SQLite may read it where it lies instead of copying every value.
        return sqlite3_bind_text16(stmt, pos, s->utf16(), int(s->size() * 2), SQLITE_STATIC);
    }
    if (!v.isValid() || v.isNull())
        return sqlite3_bind_null(stmt, pos);
    if (v.metaType() == QMetaType::fromType<Currency>())
        return sqlite3_bind_double(stmt, pos, v.value<Currency>().toDouble());
    switch (id) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong: case QMetaType::Char:
    case QMetaType::SChar: case QMetaType::UChar:
        return sqlite3_bind_int64(stmt, pos, v.toLongLong());
    case QMetaType::ULongLong:
        // SQLite integers are signed 64-bit. A value above 9223372036854775807 goes in as a
        // double, keeping its magnitude but not every digit.
        if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return sqlite3_bind_double(stmt, pos, double(v.toULongLong()));
        return sqlite3_bind_int64(stmt, pos, v.toLongLong());
    case QMetaType::Double: case QMetaType::Float:
        return sqlite3_bind_double(stmt, pos, v.toDouble());
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, pos, v.toBool() ? 1 : 0);
    case QMetaType::QDate: {
        const QDate d = *static_cast<const QDate*>(v.constData());
        int y = 0, m = 0, day = 0;
        if (d.isValid())
            d.getDate(&y, &m, &day);
        // An invalid date leaves y at 0 and so ends here too, as does a year that would not fit
        // four digits.
        if (y < 1 || y > 9999)
            return sqlite3_bind_null(stmt, pos);  // a blank date
        // Writes the same form dateFrom() reads: 7 March 2024 becomes 2024-03-07, with 2024 / 100
        // % 10 giving the 0 and 2024 / 10 % 10 the 2.
        const char16_t iso[10] = {char16_t(u'0' + y / 1000),      char16_t(u'0' + y / 100 % 10),
                                  char16_t(u'0' + y / 10 % 10),   char16_t(u'0' + y % 10),
                                  u'-',                           char16_t(u'0' + m / 10),
                                  char16_t(u'0' + m % 10),        u'-',
                                  char16_t(u'0' + day / 10),      char16_t(u'0' + day % 10)};
        // Twenty bytes are ten UTF-16 units. SQLite must copy them, since iso is gone when this
        // function returns.
        return sqlite3_bind_text16(stmt, pos, iso, 20, SQLITE_TRANSIENT);
    }
    default:
        *supported = false;
        return SQLITE_OK;
    }
}

}  // namespace

void Query::Impl::bindAll() {
    // A reset keeps old bindings, and these may point into strings replaced since the last run.
    // Clearing them also leaves a parameter nobody bound as NULL.
    sqlite3_clear_bindings(stmt);
    if (!placesKnown) {
        bindingPositions.resize(bindings.size());
        for (qsizetype i = 0; i < bindings.size(); ++i) {
            const auto at = positions.constFind(bindings[i].key);
            // A bound name the statement lacks is an error; a parameter without a bound value is
            // not.
            if (at == positions.cend())
                fail(QStringLiteral("no parameter :%1 in the statement").arg(bindings[i].key));
            bindingPositions[i] = at.value();
        }
        // Set only after every name was found, so a failed lookup is repeated on the next run.
        placesKnown = true;
    }
    for (qsizetype i = 0; i < bindings.size(); ++i) {
        const Binding& b = bindings[i];
        for (int pos : bindingPositions[i]) {  // one name may stand at several places
            bool supported = true;
            const int rc = bindValue(stmt, pos, b.value, &supported);
            if (!supported)
                fail(QStringLiteral("a value of type %1 cannot be bound to :%2")
                         .arg(QString::fromLatin1(b.value.typeName()), b.key));
            if (rc != SQLITE_OK)
                fail(conn->errorMessage());
        }
    }
}

// Registers with the connection but prepares nothing; errors in the SQL surface in exec().
Query::Query(Connection& connection, const QString& sqlText) : d(std::make_unique<Impl>()) {
    d->conn = connection.d.get();
    d->conn->owners.insert(d.get());
    d->sqlText = sqlText;
}

Query::~Query() {
    d->finalize();
    // Otherwise the connection would keep a pointer to a destroyed object and call it on closing.
    if (d->conn)
        d->conn->owners.remove(d.get());
}

void Query::setSql(const QString& sqlText) {
    d->finalize();
    d->sqlText = sqlText;
    d->bindings.clear();
    d->bindingSlot.clear();
    d->placesKnown = false;
    d->touched.clear();
    d->positions.clear();
    d->columns.clear();
    d->rows.clear();
    d->affected = 0;
    d->appendFile = nullptr;
}

const QString& Query::sqlText() const { return d->sqlText; }

void Query::bind(const QString& name, const QVariant& value) {
    const QString key = parameterKey(name);
    const auto at = d->bindingSlot.constFind(key);
    if (at != d->bindingSlot.cend()) {
        d->bindings[at.value()].value = value;
        return;
    }
    // Taken before the append, so the size is the index the new entry gets: 0 for the first name.
    d->bindingSlot.insert(key, int(d->bindings.size()));
    d->bindings.append({key, value});
    d->placesKnown = false;
}

void Query::clearBindings() {
    d->bindings.clear();
    d->bindingSlot.clear();
    d->placesKnown = false;
}

// Leaves the loop by returning after success or by throwing; it goes round again only for a
// missing table.
void Query::exec() {
    if (!d->conn)
        throw SqlError(QStringLiteral("the connection is closed"));
    if (d->sqlText.trimmed().isEmpty())
        throw SqlError(QStringLiteral("no SQL to run"));
    // A query run repeatedly tends to return a similar number of rows, so the last count sizes the
    // new list.
    const qsizetype lastCount = d->rows.size();
    d->rows.clear();
    d->rows.reserve(lastCount);
    d->affected = 0;
    d->appendFile = nullptr;
    for (int attempt = 0;; ++attempt) {
        d->conn->clearFault();
        if (!d->stmt) {
            d->prepare();
        } else {
            bool remade = false;
            try {
                remade = d->conn->refreshTables(d->touched, d->preparedText);
            } catch (const SqlError& e) {
                d->fail(e.message(), e.userMessage(), e.isWriteFailure(), e.isDamage());
            }
            if (remade)
                d->prepare();  // a file took another layout: the columns are new
        }
        // SQLite refuses to bind to a statement that is still mid-way, so the reset has to precede
        // bindAll().
        sqlite3_reset(d->stmt);
        d->bindAll();
        ++d->conn->statementSerial;
        // The connection's notes for a run are emptied after preparing and binding, right before
        // the first step, so that what is picked up after the loop belongs to this run.
        d->conn->unwritten = 0;
        d->conn->lastAppendFile = nullptr;
        d->conn->clearFault();
        d->conn->cutShort.clear();
        d->conn->cutReads.clear();
        d->cutReads.clear();
        sqlite3_stmt* stmt = d->stmt;
        const int n = sqlite3_column_count(stmt);
        const bool* dateColumn = d->dateColumn.constData();
        // One remembered text per column. It starts null, which differs from an empty text, so the
        // first cell always builds its string.
        QVector<QString> lastText(n);
        if (d->reader)
            d->reader->begin(d->columns);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (d->reader) {
                // Rows given to a sink are not kept: rows stays empty and rowCount() is 0 after
                // such a run.
                d->reader->row(stmt);
                continue;
            }
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i) {
                // The value itself, not the column accessors: one call less per cell, and no
                // connection mutex (a connection is used by one thread).
                sqlite3_value* v = sqlite3_column_value(stmt, i);
                switch (sqlite3_value_type(v)) {
                case SQLITE_INTEGER:
                    row.emplaceBack(qint64(sqlite3_value_int64(v)));
                    break;
                case SQLITE_FLOAT:
                    row.emplaceBack(sqlite3_value_double(v));
                    break;
                case SQLITE_TEXT: {
                    const auto* p = static_cast<const char16_t*>(sqlite3_value_text16(v));
                    // Asked for after the text, because the text call may convert the value to
                    // UTF-16 and the byte count must be that of the converted form.
                    const int len = sqlite3_value_bytes16(v) / 2;
                    if (dateColumn[i]) {
                        row.emplaceBack(dateFrom(p, len));
                        break;
                    }
                    // Registers repeat the same texts down a column (banks, accounts, codes): the
                    // rows share one string instead of holding copies.
                    QString& last = lastText[i];
                    // A column reading EUR, EUR, USD builds two strings for three rows. An empty
                    // text is stored as non-null, so the next empty cell matches it and it stays
                    // distinct from NULL.
                    if (last.isNull() || last.size() != len || std::memcmp(last.constData(), p, size_t(len) * 2) != 0)
                        last = len > 0 ? QString(reinterpret_cast<const QChar*>(p), len) : QStringLiteral("");
                    row.emplaceBack(last);
                    break;
                }
                case SQLITE_BLOB:
                    row.emplaceBack(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
                    break;
                default:
                    // NULL becomes an invalid QVariant.
                    row.emplaceBack();
                }
            }
            d->rows.emplaceBack(std::move(row));
        }
        if (rc == SQLITE_DONE) {
            // SQLite's change count survives a read-only statement, which would otherwise report
            // the changes of an earlier one. With 5 changes and 2 counted as unwritten the result
            // is 3.
            d->affected = sqlite3_stmt_readonly(stmt)
                              ? 0
                              : std::max<qint64>(0, sqlite3_changes64(d->conn->db) - d->conn->unwritten);
            sqlite3_reset(stmt);
            // Inside a transaction nothing has written the held appends yet: the statement is done
            // only when they are on disk.
            try {
                detail::finishStatement(*d->conn);
            } catch (const dbf::DbfError& e) {
                // The rows were complete, but the statement as a whole failed, so no result of it
                // may remain.
                d->rows.clear();
                d->affected = 0;
                d->fail(e.message(), detail::userTextOf(e, true), e.isWriteFailure(),
                        e.fault() == dbf::Fault::Damaged);
            }
            if (d->conn->lastAppendFile) {
                // Copied into the query because the next statement on the same connection clears
                // the connection's own note.
                d->appendFile = d->conn->lastAppendFile;
                d->append = d->conn->lastAppend;
            }
            // What the run read cut short, for what is made of its rows (CutShortWatch).
            d->cutReads = std::exchange(d->conn->cutReads, {});
            for (const CutShortRead& read : d->cutReads)
                CutShortWatch::noteRead(read);
            // Tables cut short that the statement read, told now that nothing of it runs (once
            // the locks it runs under go); what its write found of the same table is told instead
            // (dbf::tellCutShortOnce).
            for (const QString& text : std::exchange(d->conn->cutShort, {}))
                dbf::tellCutShortOnce(text);
            return;
        }
        // Read before the reset and the undoing below, which may replace the connection's last
        // error.
        const QString message = d->conn->errorMessage();
        sqlite3_reset(stmt);
        // What the statement wrote before it failed is taken back: it never happened.
        detail::abandonStatement(*d->conn);
        // A table dropped since the statement was prepared: prepare again, which makes it anew or
        // names the missing file.
        if (message.startsWith(QLatin1String("no such table: ")) && d->rows.isEmpty() && attempt < 2) {
            // Without a statement the next round goes through prepare(). Attempts 0 and 1 may
            // retry; the third failure is reported.
            d->finalize();
            continue;
        }
        d->rows.clear();
        d->fail(message);
    }
}

// Lends the local reader to exec() for one run. The pointer has to be cleared on both ways out, or
// a later plain exec() would use a reader that no longer exists.
void Query::exec(RowSink& sink) {
    detail::RowReader reader(sink);
    d->reader = &reader;
    try {
        exec();
    } catch (...) {
        d->reader = nullptr;
        if (d->stmt)
            sqlite3_reset(d->stmt);  // a sink that threw leaves the statement mid-way
        throw;
    }
    d->reader = nullptr;
}

int Query::rowCount() const { return int(d->rows.size()); }
int Query::columnCount() const { return int(d->columns.size()); }

const Column& Query::column(int i) const {
    if (i < 0 || i >= d->columns.size())
        throw SqlError(QStringLiteral("no column %1 in the result").arg(i));
    return d->columns[i];
}

// Ignores case and returns the first match, so a later column of the same name can be reached by
// index only.
int Query::columnIndex(const QString& name) const {
    for (qsizetype i = 0; i < d->columns.size(); ++i)
        if (d->columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// The reference points into the collected rows and holds until the next exec() or setSql()
// replaces them.
const QVariant& Query::value(int row, int col) const {
    if (row < 0 || row >= d->rows.size() || col < 0 || col >= d->columns.size())
        throw SqlError(QStringLiteral("no value at row %1, column %2 of the result").arg(row).arg(col));
    return d->rows[row][col];
}

QVariant Query::value(int row, const QString& name) const {
    const int col = columnIndex(name);
    if (col < 0)
        throw SqlError(QStringLiteral("no column %1 in the result").arg(name));
    return value(row, col);
}

const QVector<QVariantList>& Query::rows() const { return d->rows; }
const CutShortReads& Query::cutShortReads() const { return d->cutReads; }

qint64 Query::rowsAffected() const { return d->affected; }

// Gives the record number counted from 1, or -1 when the last run appended nothing, no record is
// found or the connection has closed.
qint64 Query::lastInsertRecord() const {
    if (!d->appendFile || !d->conn)
        return -1;
    try {
        const qint64 index = detail::recordOfAppend(*d->appendFile, d->append);
        // The index counts from 0, so index 0 is record 1.
        return index < 0 ? -1 : index + 1;
    } catch (const dbf::DbfError& e) {
        d->fail(e.message(), detail::userTextOf(e, true), e.isWriteFailure(), e.fault() == dbf::Fault::Damaged);
    }
}

}  // namespace sql
