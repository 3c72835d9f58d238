// The "dbf" virtual-table module: a table file of a folder as an SQLite table.
//
// Nothing is kept open between statements: a scan opens the file and reads its header in xFilter,
// a writer lives from the first write to the end of the transaction. Records are read in big
// blocks and a column is decoded only when SQLite asks for it. The rowid of a row is its 1-based
// record number.

#include "platform/dbf/SaveLock.h"
#include "platform/sql/SqlInternal.h"

#include "platform/text/Codec.h"
#include "platform/text/CodecTables.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <sys/vfs.h>
#include <time.h>

namespace sql::detail {
namespace {

constexpr qint64 kBlockBytes = 256 * 1024;
constexpr qsizetype kPendingBytes = 1024 * 1024;
// At most this many bytes of each record are kept beside an index.
constexpr int kCoveredBytes = 64;
// Up to this many records an equality index is built at the first lookup; larger tables get one
// only when a statement looks into the same column a second time (a join, a correlated sub-select).
constexpr qint64 kSmallTable = 65536;
// File times of FAT media and network shares may be as coarse as two seconds.
constexpr qint64 kCoarseTimesNs = 2'000'000'000;

enum IdxNum { kScan = 0, kLookup = 1, kRowid = 2 };
constexpr quint32 kNoSlot = ~quint32(0);
enum class Kind { Text, Integer, Real, Date, Logical };

Kind kindOf(const dbf::Field& f) {
    switch (f.type) {
    case 'N':
    case 'F':
        return f.decimals > 0 ? Kind::Real : Kind::Integer;
    case 'D':
        return Kind::Date;
    case 'L':
        return Kind::Logical;
    default:
        return Kind::Text;
    }
}

QString declaredType(const dbf::Field& f) {
    switch (kindOf(f)) {
    case Kind::Integer:
        return QStringLiteral("INTEGER(%1)").arg(f.length);
    case Kind::Real:
        return QStringLiteral("REAL(%1,%2)").arg(f.length).arg(f.decimals);
    case Kind::Date:
        return QStringLiteral("DATE");
    case Kind::Logical:
        return QStringLiteral("INTEGER(1)");
    case Kind::Text:
        break;
    }
    return QStringLiteral("TEXT(%1) COLLATE CP1251").arg(f.length);
}

quint64 fieldKeyOf(const dbf::Field& f) {
    return quint64(quint32(f.offset)) << 32 | quint64(quint16(f.length)) << 16 |
           quint64(uchar(f.type)) << 8 | quint64(uchar(f.decimals));
}

inline bool isBlankByte(char c) { return c == ' ' || c == '\0'; }

// ---- decoding straight from the record -----------------------------------------------------

enum class Num { Null, Int, Real, Slow };

// The common shapes of a numeric field, read the way DbfFile::decode reads them; anything unusual
// (exponents, stray characters, very long numbers) answers Slow and goes to DbfFile::decode.
Num parseNumber(const char* p, int length, int decimals, qint64* iv, double* dv) {
    const char* b = p;
    const char* e = p + length;
    while (e - b >= 8) {  // numbers are right-justified behind blanks
        quint64 w;
        std::memcpy(&w, b, 8);
        if ((w & 0xDFDFDFDFDFDFDFDFull) != 0)
            break;
        b += 8;
    }
    while (b < e && isBlankByte(*b))
        ++b;
    while (e > b && isBlankByte(e[-1]))
        --e;
    if (b == e)
        return Num::Null;
    bool negative = false;
    if (*b == '-' || *b == '+') {
        negative = *b == '-';
        ++b;
    }
    quint64 mantissa = 0;
    int digits = 0, fracDigits = 0;
    bool point = false, any = false;
    for (const char* c = b; c < e; ++c) {
        const char ch = *c;
        if (ch >= '0' && ch <= '9') {
            any = true;
            if (point)
                ++fracDigits;
            if (mantissa == 0 && ch == '0')
                continue;
            if (++digits > 17)
                return Num::Slow;
            mantissa = mantissa * 10 + quint64(ch - '0');
        } else if ((ch == '.' || ch == ',') && !point) {
            point = true;
        } else {
            return Num::Slow;
        }
    }
    if (!any)
        return Num::Slow;
    if (!point && decimals == 0) {
        *iv = negative ? -qint64(mantissa) : qint64(mantissa);
        return Num::Int;
    }
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (mantissa >= (quint64(1) << 53) || fracDigits > 22)
        return Num::Slow;
    const double v = double(mantissa) / kPow10[fracDigits];
    *dv = negative && v != 0 ? -v : v;
    return Num::Real;
}

// A numeric field as a number: false when it is NULL.
bool numberOf(const dbf::Field& f, const char* rec, double* out) {
    qint64 iv = 0;
    double dv = 0;
    switch (parseNumber(rec + f.offset, f.length, f.decimals, &iv, &dv)) {
    case Num::Null:
        return false;
    case Num::Int:
        *out = double(iv);
        return true;
    case Num::Real:
        *out = dv;
        return true;
    case Num::Slow:
        break;
    }
    const QVariant v = dbf::DbfFile::decode(f, rec);
    if (v.isNull())
        return false;
    *out = v.toDouble();
    return true;
}

// Date digits of a D field when it holds a valid date.
bool dateOf(const dbf::Field& f, const char* rec, int* y, int* m, int* d) {
    if (f.length != 8)
        return false;
    const char* p = rec + f.offset;
    int v[8];
    for (int i = 0; i < 8; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        v[i] = p[i] - '0';
    }
    *y = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
    *m = v[4] * 10 + v[5];
    *d = v[6] * 10 + v[7];
    return QDate::isValid(*y, *m, *d);
}

// Text fields are mostly padding: skip it eight bytes at a time (a byte is blank when it is ' ' or
// NUL, i.e. nothing but bit 5 may be set).
int trimmedLength(const char* p, int n) {
    while (n >= 8) {
        quint64 w;
        std::memcpy(&w, p + n - 8, 8);
        if ((w & 0xDFDFDFDFDFDFDFDFull) != 0)
            break;
        n -= 8;
    }
    while (n > 0 && isBlankByte(p[n - 1]))
        --n;
    return n;
}

// ---- keys: one normalised form of a value for equality ------------------------------------
// Text: its cp1251 bytes; numbers and logicals: the 8 bytes of the double; dates: YYYYMMDD. So the
// text '2210' finds the number 2210, as SQLite's own comparison with the column's affinity would.

std::string_view doubleKey(double x, char* scratch) {
    if (x == 0)
        x = 0;  // no negative zero
    std::memcpy(scratch, &x, 8);
    return std::string_view(scratch, 8);
}

// The key of a field of a record; false for NULL.
bool fieldKey(const dbf::Field& f, Kind kind, const char* rec, char* scratch, std::string_view* out) {
    switch (kind) {
    case Kind::Text: {
        const int n = trimmedLength(rec + f.offset, f.length);
        if (n == 0)
            return false;
        *out = std::string_view(rec + f.offset, size_t(n));
        return true;
    }
    case Kind::Integer:
    case Kind::Real: {
        double x;
        if (!numberOf(f, rec, &x))
            return false;
        *out = doubleKey(x, scratch);
        return true;
    }
    case Kind::Date: {
        int y, m, d;
        if (!dateOf(f, rec, &y, &m, &d))
            return false;
        *out = std::string_view(rec + f.offset, 8);
        return true;
    }
    case Kind::Logical:
        switch (rec[f.offset]) {
        case 'T': case 't': case 'Y': case 'y':
            *out = doubleKey(1, scratch);
            return true;
        case 'F': case 'f': case 'N': case 'n':
            *out = doubleKey(0, scratch);
            return true;
        default:
            return false;
        }
    }
    return false;
}

enum class ArgKey { Null, Impossible, Ok };

QString valueText(sqlite3_value* v) {
    const void* p = sqlite3_value_text16(v);
    const int bytes = sqlite3_value_bytes16(v);
    return p ? QString(reinterpret_cast<const QChar*>(p), bytes / 2) : QString();
}

// The key a value from the statement would have in this column. Impossible: no field equals it.
ArgKey argKey(Kind kind, sqlite3_value* v, std::string* out) {
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL)
        return ArgKey::Null;
    if (type == SQLITE_BLOB)
        return ArgKey::Impossible;
    char scratch[8];
    switch (kind) {
    case Kind::Text: {
        QString s;
        if (type == SQLITE_TEXT) {
            s = valueText(v);
        } else {
            // A number meets a text column as SQLite would write it.
            sqlite3_value* copy = sqlite3_value_dup(v);
            s = valueText(copy);
            sqlite3_value_free(copy);
        }
        if (s.isEmpty())
            return ArgKey::Impossible;
        out->resize(size_t(s.size()));
        for (qsizetype i = 0; i < s.size(); ++i) {
            const int b = text::cp1251Byte(s[i]);
            if (b < 0)
                return ArgKey::Impossible;
            (*out)[size_t(i)] = char(b);
        }
        return ArgKey::Ok;
    }
    case Kind::Integer:
    case Kind::Real:
    case Kind::Logical: {
        double x;
        if (type == SQLITE_TEXT) {
            sqlite3_value* copy = sqlite3_value_dup(v);
            const int t = sqlite3_value_numeric_type(copy);
            x = sqlite3_value_double(copy);
            sqlite3_value_free(copy);
            if (t != SQLITE_INTEGER && t != SQLITE_FLOAT)
                return ArgKey::Impossible;
        } else {
            x = type == SQLITE_INTEGER ? double(sqlite3_value_int64(v)) : sqlite3_value_double(v);
        }
        if (std::isnan(x))
            return ArgKey::Impossible;
        out->assign(doubleKey(x, scratch));
        return ArgKey::Ok;
    }
    case Kind::Date: {
        if (type != SQLITE_TEXT)
            return ArgKey::Impossible;
        const QString s = valueText(v);
        if (s.size() != 10 || s[4] != u'-' || s[7] != u'-')
            return ArgKey::Impossible;
        out->clear();
        for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
            if (s[i] < u'0' || s[i] > u'9')
                return ArgKey::Impossible;
            out->push_back(char(s[i].unicode()));
        }
        return ArgKey::Ok;
    }
    }
    return ArgKey::Impossible;
}

quint64 hashKey(std::string_view key) { return quint64(std::hash<std::string_view>{}(key)); }

// One pushed-down comparison: column = value, column IN (...), or column <> value.
struct Filter {
    int field = 0;
    Kind kind = Kind::Text;
    bool notEqual = false;
    enum State { Keys, Never, AnyNonNull } state = Keys;
    std::vector<std::string> keys;
    std::unordered_set<std::string_view> keySet;  // for long IN lists

    void finish() {
        if (keys.size() > 8)
            keySet.insert(keys.begin(), keys.end());
    }
    bool contains(std::string_view k) const {
        if (!keySet.empty())
            return keySet.count(k) != 0;
        for (const std::string& s : keys)
            if (s == k)
                return true;
        return false;
    }
    bool matches(const dbf::Field& f, const char* rec) const {
        char scratch[8];
        std::string_view k;
        if (!fieldKey(f, kind, rec, scratch, &k))
            return false;  // NULL equals nothing and differs from nothing
        if (state == AnyNonNull)
            return true;
        return notEqual ? !contains(k) : contains(k);
    }
};

// Whether a file opened for a scan still has the columns its virtual table was declared with.
bool sameLayout(const QVector<dbf::Field>& a, const QVector<dbf::Field>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const dbf::Field& x = a[i];
        const dbf::Field& y = b[i];
        if (x.type != y.type || x.length != y.length || x.decimals != y.decimals || x.offset != y.offset ||
            x.name.compare(y.name, Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

// ---- the table and its cursor ----------------------------------------------------------------

struct DbfCursor : sqlite3_vtab_cursor {
    std::optional<dbf::DbfFile> file;
    qint64 count = 0;  // records when the scan began: rows appended by the statement itself stay out
    int recordLength = 0;
    QByteArray block;
    qint64 blockFirst = 0, blockRecords = 0, perBlock = 0;
    qint64 rec = -1;
    const char* cur = nullptr;
    bool eof = true;
    bool useCandidates = false;
    std::vector<std::pair<quint32, quint32>> candidates;  // (record, slot in `covered` or kNoSlot)
    std::shared_ptr<const std::vector<char>> covered;     // of the index the candidates came from
    std::vector<std::pair<int, int>> coveredSpans;
    int coveredBytes = 0;
    quint64 colUsed = ~quint64(0);  // columns the statement reads (bit 63: any from 63 on)
    size_t candidatePos = 0;
    std::vector<Filter> filters;
    std::vector<char16_t> text;
};

DbfTable* tableOf(sqlite3_vtab_cursor* c) { return static_cast<DbfTable*>(c->pVtab); }

void setError(sqlite3_vtab* vt, const QString& message) {
    sqlite3_free(vt->zErrMsg);
    vt->zErrMsg = sqlite3_mprintf("%s", message.toUtf8().constData());
}

// A table file's fault: the technical text for SQLite's message, the Ukrainian one kept for the
// SqlError the statement will throw.
void setFault(DbfTable* t, const dbf::DbfError& e, bool writing) {
    setError(t, e.message());
    t->conn->faultText = userTextOf(e, writing);
    t->conn->faultWrite = e.isWriteFailure();
    t->conn->faultDamage = e.fault() == dbf::Fault::Damaged;
}

void setFault(DbfTable* t, const QString& message, const QString& userText) {
    setError(t, message);
    t->conn->faultText = userText;
    t->conn->faultWrite = false;
    t->conn->faultDamage = false;
}

QString unquoteArgument(const char* arg) {
    QString s = QString::fromUtf8(arg).trimmed();
    if (s.size() >= 2 && (s.front() == u'\'' || s.front() == u'"') && s.back() == s.front()) {
        const QChar q = s.front();
        s = s.mid(1, s.size() - 2);
        s.replace(QString(2, q), QString(q));
    }
    return s;
}

int xConnect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** err) {
    auto* conn = static_cast<Connection::Impl*>(aux);
    if (argc < 4) {
        *err = sqlite3_mprintf("dbf: no file named");
        return SQLITE_ERROR;
    }
    const QString path = unquoteArgument(argv[3]);
    try {
        const dbf::DbfFile file(path, dbf::DbfFile::ReadOnly);
        const Connection::Mode mode = conn->modeOf(QString::fromUtf8(argv[1]));
        const bool strict = mode == Connection::Chosen || mode == Connection::ChosenDos;
        if (strict)
            file.requireWhole();
        QStringList columns;
        QSet<QString> seen;
        for (const dbf::Field& f : file.fields()) {
            QString name = f.name;
            for (int k = 2; seen.contains(name.toLower()); ++k)
                name = f.name + QStringLiteral("_%1").arg(k);
            seen.insert(name.toLower());
            columns << quoteIdentifier(name) + u' ' + declaredType(f);
        }
        const QString ddl = QStringLiteral("CREATE TABLE x(%1)").arg(columns.join(QStringLiteral(", ")));
        const int rc = sqlite3_declare_vtab(db, ddl.toUtf8().constData());
        if (rc != SQLITE_OK) {
            *err = sqlite3_mprintf("%s: %s", path.toUtf8().constData(), sqlite3_errmsg(db));
            return rc;
        }
        auto* t = new DbfTable;
        t->conn = conn;
        t->schema = QString::fromUtf8(argv[1]).toLower();
        t->name = QString::fromUtf8(argv[2]);
        t->path = path;
        t->fields = file.fields();
        t->signature = file.signature();
        t->identity = file.identity();
        t->knownCount = file.recordCount();
        t->strict = strict;
        if (strict) {
            t->codePage = dbf::codePageOf(file.header().language, mode == Connection::ChosenDos ? dbf::CodePage::Dos
                                                                                                 : dbf::CodePage::Windows);
            t->checked = t->identity;
        }
        t->file = conn->fileState(path);
        conn->tables.insert(Connection::Impl::tableKey(t->schema, t->name), t);
        *out = t;
        return SQLITE_OK;
    } catch (const dbf::DbfError& e) {
        *err = sqlite3_mprintf("%s", e.message().toUtf8().constData());
        conn->faultText = userTextOf(e, false);
        conn->faultWrite = false;
        conn->faultDamage = e.fault() == dbf::Fault::Damaged;
        return SQLITE_ERROR;
    }
}

int xDisconnect(sqlite3_vtab* vt) {
    auto* t = static_cast<DbfTable*>(vt);
    const QString key = Connection::Impl::tableKey(t->schema, t->name);
    if (t->conn->tables.value(key) == t)
        t->conn->tables.remove(key);
    t->closeWriter();
    delete t;
    return SQLITE_OK;
}

bool collationAllowsBytes(const char* coll) {
    // Equality under our collation and under BINARY is equality of the cp1251 bytes.
    return !coll || sqlite3_stricmp(coll, "BINARY") == 0 || sqlite3_stricmp(coll, "CP1251") == 0;
}

int xBestIndex(sqlite3_vtab* vt, sqlite3_index_info* info) {
    auto* t = static_cast<DbfTable*>(vt);
    t->conn->noteTouched(t->schema, t->name);
    const double n = double(std::max<qint64>(t->knownCount, 1));

    int rowidConstraint = -1;
    struct Use {
        int constraint;
        int field;
        bool notEqual;
    };
    std::vector<Use> uses;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (!c.usable)
            continue;
        if (c.iColumn < 0) {
            if (c.op == SQLITE_INDEX_CONSTRAINT_EQ && rowidConstraint < 0)
                rowidConstraint = i;
            continue;
        }
        if (c.iColumn >= t->fields.size())
            continue;
        if (c.op != SQLITE_INDEX_CONSTRAINT_EQ && c.op != SQLITE_INDEX_CONSTRAINT_NE)
            continue;
        if (kindOf(t->fields[c.iColumn]) == Kind::Text &&
            (t->codePage != dbf::CodePage::Windows || !collationAllowsBytes(sqlite3_vtab_collation(info, i))))
            continue;  // keys are cp1251 bytes: a DOS file's text is compared by SQLite on what it decodes
        uses.push_back({i, c.iColumn, c.op == SQLITE_INDEX_CONSTRAINT_NE});
    }

    if (rowidConstraint >= 0) {
        info->aConstraintUsage[rowidConstraint].argvIndex = 1;
        info->aConstraintUsage[rowidConstraint].omit = 1;
        info->idxNum = kRowid;
        info->estimatedCost = 1;
        info->estimatedRows = 1;
        info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
        return SQLITE_OK;
    }

    // The looked-up column goes first; the other comparisons are checked on the raw records.
    std::stable_partition(uses.begin(), uses.end(), [](const Use& u) { return !u.notEqual; });
    const bool lookup = !uses.empty() && !uses.front().notEqual;
    QByteArray plan = 'C' + QByteArray::number(quint64(info->colUsed)) + ';';
    int argv = 0;
    for (const Use& u : uses) {
        info->aConstraintUsage[u.constraint].argvIndex = ++argv;
        info->aConstraintUsage[u.constraint].omit = 1;
        bool in = false;
        if (!u.notEqual && sqlite3_vtab_in(info, u.constraint, -1)) {
            sqlite3_vtab_in(info, u.constraint, 1);
            in = true;
        }
        plan += QByteArray::number(u.field) + (u.notEqual ? 'N' : (in ? 'I' : 'E')) + ';';
    }
    info->idxNum = lookup ? kLookup : kScan;
    info->idxStr = sqlite3_mprintf("%s", plan.constData());
    info->needToFreeIdxStr = 1;
    if (lookup) {
        const double rows = std::max(1.0, std::min(n, 10.0));
        info->estimatedRows = sqlite3_int64(rows);
        info->estimatedCost = std::log2(n + 1) + rows;
    } else {
        info->estimatedRows = sqlite3_int64(uses.empty() ? n : std::max(1.0, n * 0.9));
        info->estimatedCost = n;
    }
    return SQLITE_OK;
}

int xOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    *out = new DbfCursor;
    return SQLITE_OK;
}

int xClose(sqlite3_vtab_cursor* c) {
    delete static_cast<DbfCursor*>(c);
    return SQLITE_OK;
}

bool passes(const DbfTable* t, const DbfCursor* c, const char* rec) {
    if (dbf::DbfFile::isDeletedRecord(rec))
        return false;
    for (const Filter& f : c->filters)
        if (!f.matches(t->fields[f.field], rec))
            return false;
    return true;
}

void advance(DbfCursor* c) {
    const DbfTable* t = tableOf(c);
    if (c->useCandidates) {
        while (c->candidatePos < c->candidates.size()) {
            const auto [r, slot] = c->candidates[c->candidatePos++];
            if (r >= c->count)
                continue;
            if (slot != kNoSlot) {
                char* rec = c->block.data();
                const char* from = c->covered->data() + size_t(slot) * size_t(c->coveredBytes);
                rec[0] = ' ';  // only live records are indexed
                for (const auto& [offset, length] : c->coveredSpans) {
                    std::memcpy(rec + offset, from, size_t(length));
                    from += length;
                }
            } else if (c->file->readRaw(r, 1, c->block.data()) != 1) {
                continue;
            }
            if (!passes(t, c, c->block.constData()))
                continue;
            c->rec = r;
            c->cur = c->block.constData();
            return;
        }
    } else {
        for (;;) {
            const qint64 r = c->rec + 1;
            if (r >= c->count)
                break;
            if (r >= c->blockFirst + c->blockRecords) {
                const qint64 got = c->file->readRaw(r, std::min(c->perBlock, c->count - r), c->block.data());
                if (got <= 0)
                    break;  // another program cut the file short
                c->blockFirst = r;
                c->blockRecords = got;
            }
            c->rec = r;
            const char* rec = c->block.constData() + (r - c->blockFirst) * c->recordLength;
            if (!passes(t, c, rec))
                continue;
            c->cur = rec;
            return;
        }
    }
    c->eof = true;
    c->cur = nullptr;
}

// The fields a lookup needs beside its key: those the statement reads and those it filters on.
quint64 neededFields(const DbfCursor* c) {
    quint64 mask = c->colUsed;
    for (const Filter& f : c->filters)
        mask |= f.field < 63 ? quint64(1) << f.field : quint64(1) << 63;
    return mask;
}

// Reads every live record once and files its key, and the bytes of the `needed` fields when they
// are few.
void buildIndex(DbfCursor* c, const QVector<dbf::Field>& fields, const dbf::Field& f, quint64 needed,
                ColumnIndex* index) {
    const Kind kind = kindOf(f);
    index->entries.clear();
    index->entries.reserve(size_t(c->count));
    index->coveredFields = 0;
    index->coveredSpans.clear();
    index->coveredBytes = 0;
    index->covered.reset();
    if (!(needed >> 63)) {
        int bytes = 0;
        for (int i = 0; i < fields.size() && i < 63; ++i)
            if (needed >> i & 1)
                bytes += fields[i].length;
        if (bytes <= kCoveredBytes) {
            index->coveredFields = needed;
            index->coveredBytes = bytes;
            for (int i = 0; i < fields.size() && i < 63; ++i)
                if (needed >> i & 1) {
                    auto& spans = index->coveredSpans;
                    if (!spans.empty() && spans.back().first + spans.back().second == fields[i].offset)
                        spans.back().second += fields[i].length;  // neighbours: one copy
                    else
                        spans.emplace_back(fields[i].offset, fields[i].length);
                }
        }
    }
    const bool cover = index->coveredBytes > 0;
    std::vector<char> covered;
    if (cover)
        covered.reserve(size_t(c->count) * size_t(index->coveredBytes));
    char scratch[8];
    for (qint64 first = 0; first < c->count;) {
        const qint64 got = c->file->readRaw(first, std::min(c->perBlock, c->count - first), c->block.data());
        if (got <= 0)
            break;
        for (qint64 i = 0; i < got; ++i) {
            const char* rec = c->block.constData() + i * c->recordLength;
            std::string_view k;
            if (dbf::DbfFile::isDeletedRecord(rec) || !fieldKey(f, kind, rec, scratch, &k))
                continue;
            index->entries.push_back({hashKey(k), quint32(first + i), quint32(index->entries.size())});
            if (cover)
                for (const auto& [offset, length] : index->coveredSpans)
                    covered.insert(covered.end(), rec + offset, rec + offset + length);
        }
        first += got;
    }
    c->blockFirst = c->blockRecords = 0;  // the block buffer was used for the build
    std::sort(index->entries.begin(), index->entries.end());
    size_t distinct = 0;
    for (size_t i = 0; i < index->entries.size(); ++i)
        if (i == 0 || index->entries[i].hash != index->entries[i - 1].hash)
            ++distinct;
    index->count = c->count;
    // Keys that each stand in a sixteenth of the table or more are read faster by a scan.
    index->useless = c->count > kSmallTable && distinct > 0 && qint64(index->entries.size() / distinct) * 16 > c->count;
    if (index->useless) {
        std::vector<IndexEntry>().swap(index->entries);
        index->coveredFields = 0;
        index->coveredBytes = 0;
        index->coveredSpans.clear();
    } else if (cover) {
        index->covered = std::make_shared<const std::vector<char>>(std::move(covered));
    }
}

qint64 nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

std::atomic<quint64> gIndexBuilds{0};

// Candidate records of an equality lookup, from the column's index when it is there and current
// (or worth building now). False: scan instead.
//
// An index outlives its statement only when it can be trusted to stay exact: the file keeps its
// identity (device, inode, size, modification and change times) and this connection wrote nothing.
// A write by another program always changes the size or the times, except one that falls within
// the file system's clock granularity of the last write: so an index is kept for later statements
// only when the file's times were older than that granularity before the identity was taken.
bool lookUp(DbfCursor* c, DbfTable* t, const Filter& key) {
    FileState& fs = *t->file;
    const quint64 serial = t->conn->statementSerial;
    const dbf::Field& f = t->fields[key.field];
    const quint64 fk = fieldKeyOf(f);
    const qint64 before = nowNs();
    const dbf::FileIdentity id = c->file->identity();

    auto it = fs.indexes.find(fk);
    const bool valid = it != fs.indexes.end() && it->second.identity == id &&
                       it->second.generation == fs.generation && it->second.count == c->count &&
                       (it->second.stable || it->second.serial == serial);
    if (!valid) {
        if (fs.timeGranularityNs < 0)
            fs.timeGranularityNs = timeGranularityNs(t->path);
        const bool settled = before - std::max(id.mtimeNs, id.ctimeNs) > fs.timeGranularityNs;
        LookupCount& seen = fs.lookups[fk];
        if (!(seen.identity == id && seen.generation == fs.generation && seen.count == c->count))
            seen = LookupCount{id, fs.generation, c->count, 0, 0, 0};
        if (seen.serial != serial) {
            seen.serial = serial;
            seen.inStatement = 0;
            ++seen.statements;
        }
        ++seen.inStatement;
        // One lookup into a big table costs less as a scan than as an index; an index that cannot
        // be kept is worth building only for a statement that looks again (a join, a sub-select).
        if (c->count > kSmallTable && seen.inStatement < 2 && !(settled && seen.statements >= 2))
            return false;
        ColumnIndex& index = fs.indexes[fk];
        buildIndex(c, t->fields, f, neededFields(c), &index);
        gIndexBuilds.fetch_add(1, std::memory_order_relaxed);
        index.identity = id;
        index.generation = fs.generation;
        index.serial = serial;
        index.stable = settled;
        it = fs.indexes.find(fk);
    }
    const ColumnIndex& index = it->second;
    if (index.useless)
        return false;
    c->candidates.clear();
    const bool covered = index.covered && (neededFields(c) & ~index.coveredFields) == 0;
    if (covered) {
        c->covered = index.covered;
        c->coveredSpans = index.coveredSpans;
        c->coveredBytes = index.coveredBytes;
    }
    for (const std::string& k : key.keys) {
        const quint64 h = hashKey(k);
        auto lo = std::lower_bound(index.entries.begin(), index.entries.end(), IndexEntry{h, 0, 0});
        for (; lo != index.entries.end() && lo->hash == h; ++lo)
            c->candidates.emplace_back(lo->record, covered ? lo->slot : kNoSlot);
    }
    if (key.keys.size() > 1) {
        std::sort(c->candidates.begin(), c->candidates.end());
        c->candidates.erase(std::unique(c->candidates.begin(), c->candidates.end()), c->candidates.end());
    }
    // Many hits are read faster by one pass through the file than one by one.
    if (!covered && qint64(c->candidates.size()) * 16 > c->count && c->count > 4096)
        return false;
    return true;
}

// The file a scan of the running statement reads (see DbfTable::scanned).
void noteScanned(DbfTable* t, const std::pair<quint64, quint64>& file) {
    const quint64 serial = t->conn->statementSerial;
    if (t->scanSerial != serial) {
        t->scanSerial = serial;
        t->scanned = file;
        t->scannedMany = false;
    } else if (t->scanned != file) {
        t->scannedMany = true;
    }
}

int xFilter(sqlite3_vtab_cursor* vc, int idxNum, const char* idxStr, int argc, sqlite3_value** argv) {
    auto* c = static_cast<DbfCursor*>(vc);
    DbfTable* t = tableOf(c);
    c->eof = true;
    c->cur = nullptr;
    c->rec = -1;
    c->blockFirst = c->blockRecords = 0;
    c->useCandidates = false;
    c->candidates.clear();
    c->candidatePos = 0;
    c->filters.clear();
    c->covered.reset();
    c->colUsed = ~quint64(0);
    try {
        // A sub-select runs its scan once per outer row: within the statement the descriptor is
        // kept, but every scan reads the header afresh.
        if (!t->file->pendingTables.empty())
            flushPending(*t->file);  // this connection's own appends are part of what it reads
        if (c->file && c->file->path() == t->path)
            c->file->refresh();
        else
            c->file.emplace(t->path, dbf::DbfFile::ReadOnly);
        if (!sameLayout(c->file->fields(), t->fields)) {
            c->file.reset();
            setFault(t, QStringLiteral("%1: the table's layout changed").arg(t->path),
                     QStringLiteral("Будову файлу %1 змінено під час роботи з ним: повторіть дію.").arg(shownPath(t->path)));
            return SQLITE_SCHEMA;
        }
        if (t->strict) {
            // A file from outside is read only whole; it is checked again only when it changed.
            const dbf::FileIdentity now = c->file->identity();
            if (now != t->checked) {
                c->file->requireWhole();
                t->checked = now;
            }
        }
        const bool refused = t->conn->refusesCut;
        if (c->file->header().storedCount > c->file->recordCount() && !t->strict &&
            !(refused && dbf::SaveLock::heldHere(t->path))) {
            // A table cut short: refused, or told when the statement is done, not with the box in
            // the middle of a scan, whatever lock the statement runs under (a reload under a save's
            // lock writes nothing that would tell). A save or a replacement that works on the table
            // (its save lock held) reads its whole records, and what its write finds of the same
            // cut is told in the place of this (dbf::tellCutShortOnce). A connection that refuses
            // such tables lets a save or a replacement working on one read its whole records.
            if (refused)
                c->file->requireNotCut();
            else if (const std::optional<dbf::DbfFile::CutShort> cut = c->file->cutShort()) {
                if (!t->conn->cutShort.contains(cut->text))
                    t->conn->cutShort << cut->text;
                addCutShort(t->conn->cutReads, {t->path, cut->stored, cut->held});
            }
        }
        noteScanned(t, c->file->fileKey());
        c->count = c->file->recordCount();
        c->recordLength = c->file->recordLength();
        t->knownCount = c->count;
        c->perBlock = std::max<qint64>(1, kBlockBytes / c->recordLength);
        if (c->block.size() < c->perBlock * c->recordLength)
            c->block.resize(c->perBlock * c->recordLength);

        if (idxNum == kRowid) {
            sqlite3_value* copy = sqlite3_value_dup(argv[0]);
            const int type = sqlite3_value_numeric_type(copy);
            const double d = sqlite3_value_double(copy);
            const qint64 r = sqlite3_value_int64(copy);
            sqlite3_value_free(copy);
            c->useCandidates = true;
            if ((type == SQLITE_INTEGER || (type == SQLITE_FLOAT && d == double(r))) && r >= 1 && r <= c->count)
                c->candidates.emplace_back(quint32(r - 1), kNoSlot);
        } else {
            // The plan: "C<columns the statement reads>;", then "<field><E|I|N>;" for each
            // argument, in argument order.
            const QByteArray plan(idxStr ? idxStr : "");
            int arg = 0;
            for (const QByteArray& item : plan.split(';')) {
                if (item.startsWith('C')) {
                    c->colUsed = item.mid(1).toULongLong();
                    continue;
                }
                if (item.isEmpty() || arg >= argc)
                    continue;
                Filter flt;
                flt.field = item.left(item.size() - 1).toInt();
                flt.kind = kindOf(t->fields[flt.field]);
                const char op = item.back();
                flt.notEqual = op == 'N';
                sqlite3_value* v = argv[arg++];
                std::string key;
                if (op == 'I') {
                    sqlite3_value* item2 = nullptr;
                    for (int rc = sqlite3_vtab_in_first(v, &item2); rc == SQLITE_OK && item2;
                         rc = sqlite3_vtab_in_next(v, &item2))
                        if (argKey(flt.kind, item2, &key) == ArgKey::Ok)
                            flt.keys.push_back(key);
                    if (flt.keys.empty())
                        flt.state = Filter::Never;
                } else {
                    switch (argKey(flt.kind, v, &key)) {
                    case ArgKey::Null:
                        flt.state = Filter::Never;
                        break;
                    case ArgKey::Impossible:
                        flt.state = flt.notEqual ? Filter::AnyNonNull : Filter::Never;
                        break;
                    case ArgKey::Ok:
                        flt.keys.push_back(key);
                        break;
                    }
                }
                flt.finish();
                if (flt.state == Filter::Never)
                    return SQLITE_OK;  // no row can pass
                c->filters.push_back(std::move(flt));
            }
            if (idxNum == kLookup && !c->filters.empty() && !c->filters.front().notEqual)
                c->useCandidates = lookUp(c, t, c->filters.front());
        }
        c->eof = false;
        advance(c);
        return SQLITE_OK;
    } catch (const dbf::DbfError& e) {
        c->file.reset();
        c->eof = true;
        // A flush of this connection's own appends writes; anything else here reads.
        setFault(t, e, e.what_().startsWith(QLatin1String("cannot write")) || e.what_().startsWith(QLatin1String("cannot lock")));
        return SQLITE_ERROR;
    }
}

int xNext(sqlite3_vtab_cursor* vc) {
    auto* c = static_cast<DbfCursor*>(vc);
    try {
        advance(c);
        return SQLITE_OK;
    } catch (const dbf::DbfError& e) {
        c->eof = true;
        c->file.reset();
        setFault(tableOf(c), e, false);
        return SQLITE_ERROR;
    }
}

int xEof(sqlite3_vtab_cursor* vc) { return static_cast<DbfCursor*>(vc)->eof ? 1 : 0; }

// cp1251 bytes to UTF-16 units through the table; false when one of them is NUL.
inline bool decodeBytes(const unsigned char* s, int n, char16_t* d) {
    unsigned char all = 0xFF;
    for (int i = 0; i < n; ++i) {
        d[i] = text::detail::kCp1251[s[i]];
        all &= s[i] ? 0xFF : 0;
    }
    return all;
}

#if defined(__SSE2__)
// Eight bytes when each is ASCII (not NUL) or a basic Cyrillic letter (C0..FF are А..я, U+0410 on):
// nearly every text of our tables. False, writing nothing, for any other byte.
inline bool decodeEight(const unsigned char* s, char16_t* d) {
    const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
    const __m128i zero = _mm_setzero_si128();
    // As signed bytes, 80..BF are the ones below -64.
    const __m128i odd = _mm_or_si128(_mm_cmplt_epi8(b, _mm_set1_epi8(-64)), _mm_cmpeq_epi8(b, zero));
    if ((_mm_movemask_epi8(odd) & 0xFF) != 0)
        return false;
    const __m128i w = _mm_unpacklo_epi8(b, zero);
    const __m128i cyr = _mm_cmpgt_epi16(w, _mm_set1_epi16(0x7F));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_add_epi16(w, _mm_and_si128(cyr, _mm_set1_epi16(0x350))));
    return true;
}
#endif

void resultText16(sqlite3_context* ctx, DbfCursor* c, const char* p, int n) {
    if (c->text.size() < size_t(n) + 1)
        c->text.resize(size_t(n) + 1);
    char16_t* d = c->text.data();
    const auto* s = reinterpret_cast<const unsigned char*>(p);
    bool all = true;
    int i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= n; i += 8)
        if (!decodeEight(s + i, d + i))
            all &= decodeBytes(s + i, 8, d + i);
    // The last few again as the eight ending the text, when it has eight.
    if (i < n && n >= 8 && decodeEight(s + n - 8, d + n - 8))
        i = n;
#endif
    all &= decodeBytes(s + i, n - i, d + i);
    d[n] = 0;
    // Handing SQLite a terminated text saves it growing the value again when the caller reads it
    // with sqlite3_column_text16(); a NUL inside the text needs the explicit length.
    sqlite3_result_text16(ctx, d, all ? -1 : n * 2, SQLITE_TRANSIENT);
}

void resultVariant(sqlite3_context* ctx, const QVariant& v) {
    if (v.isNull()) {
        sqlite3_result_null(ctx);
    } else if (v.typeId() == QMetaType::LongLong) {
        sqlite3_result_int64(ctx, v.toLongLong());
    } else if (v.typeId() == QMetaType::Double) {
        sqlite3_result_double(ctx, v.toDouble());
    } else {
        const QString s = v.toString();
        sqlite3_result_text16(ctx, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
    }
}

int xColumn(sqlite3_vtab_cursor* vc, sqlite3_context* ctx, int i) {
    // An UPDATE that does not assign this column: leave it unread, and xUpdate leaves it unwritten.
    if (sqlite3_vtab_nochange(ctx))
        return SQLITE_OK;
    auto* c = static_cast<DbfCursor*>(vc);
    const DbfTable* t = tableOf(c);
    if (!c->cur || i < 0 || i >= t->fields.size()) {
        sqlite3_result_null(ctx);
        return SQLITE_OK;
    }
    const dbf::Field& f = t->fields[i];
    const char* p = c->cur + f.offset;
    switch (kindOf(f)) {
    case Kind::Text: {
        const int n = trimmedLength(p, f.length);
        if (n == 0) {
            sqlite3_result_null(ctx);
        } else if (t->codePage == dbf::CodePage::Dos) {
            const QString s = text::fromCp866(p, n);
            sqlite3_result_text16(ctx, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
        } else {
            resultText16(ctx, c, p, n);
        }
        break;
    }
    case Kind::Integer:
    case Kind::Real: {
        qint64 iv = 0;
        double dv = 0;
        switch (parseNumber(p, f.length, f.decimals, &iv, &dv)) {
        case Num::Null:
            sqlite3_result_null(ctx);
            break;
        case Num::Int:
            sqlite3_result_int64(ctx, iv);
            break;
        case Num::Real:
            sqlite3_result_double(ctx, dv);
            break;
        case Num::Slow:
            resultVariant(ctx, dbf::DbfFile::decode(f, c->cur));
            break;
        }
        break;
    }
    case Kind::Date: {
        int y, m, d;
        if (!dateOf(f, c->cur, &y, &m, &d)) {
            sqlite3_result_null(ctx);
            break;
        }
        char16_t iso[10] = {char16_t(p[0]), char16_t(p[1]), char16_t(p[2]), char16_t(p[3]), u'-',
                            char16_t(p[4]), char16_t(p[5]), u'-',          char16_t(p[6]), char16_t(p[7])};
        sqlite3_result_text16(ctx, iso, 20, SQLITE_TRANSIENT);
        break;
    }
    case Kind::Logical:
        switch (*p) {
        case 'T': case 't': case 'Y': case 'y':
            sqlite3_result_int(ctx, 1);
            break;
        case 'F': case 'f': case 'N': case 'n':
            sqlite3_result_int(ctx, 0);
            break;
        default:
            sqlite3_result_null(ctx);
        }
        break;
    }
    return SQLITE_OK;
}

int xRowid(sqlite3_vtab_cursor* vc, sqlite3_int64* rowid) {
    *rowid = static_cast<DbfCursor*>(vc)->rec + 1;
    return SQLITE_OK;
}

// ---- writing -------------------------------------------------------------------------------

QVariant variantOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return QVariant(valueText(v));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    default:
        return {};
    }
}

// The common values of an INSERT written straight into the record: text into C fields, whole
// numbers into N fields, ISO dates into D fields. Anything else, and anything that does not fit,
// goes the general way through DbfFile::encode, which also words the errors.
bool encodeFast(const dbf::Field& f, sqlite3_value* v, char* dest) {
    const int type = sqlite3_value_type(v);
    if (f.type == 'C' && type == SQLITE_TEXT) {
        const auto* p = static_cast<const char16_t*>(sqlite3_value_text16(v));
        qsizetype n = sqlite3_value_bytes16(v) / 2;
        while (n > 0 && p[n - 1] == u' ')
            --n;
        if (n > f.length)
            return false;
        static const auto cyrillic = [] {  // U+0400..U+04FF, the letters of nearly every text
            std::array<qint16, 256> bytes{};
            for (int i = 0; i < 256; ++i)
                bytes[size_t(i)] = qint16(text::cp1251Byte(QChar(char16_t(0x400 + i))));
            return bytes;
        }();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t ch = p[i];
            int b = ch < 0x80 ? int(ch)
                    : (ch & 0xFF00) == 0x400 ? int(cyrillic[ch & 0xFF])
                                             : text::cp1251Byte(QChar(ch));
            if (b < 0)
                b = '?';
            dest[i] = char(b);
        }
        std::memset(dest + n, ' ', size_t(f.length - n));
        return true;
    }
    if ((f.type == 'N' || f.type == 'F') && type == SQLITE_FLOAT && f.decimals <= 4) {
        // Amounts: to 1/10000 as everywhere, then half away from zero to the field's decimals,
        // as DbfFile::encode writes them.
        const double x = sqlite3_value_double(v);
        if (!(std::fabs(x) < 9e14))
            return false;
        static constexpr qint64 kStep[] = {10000, 1000, 100, 10, 1};
        const qint64 step = kStep[f.decimals];
        qint64 units = std::llround(x * 1e4);
        const qint64 q = units / step;
        const qint64 r = units % step;
        units = (r >= 0 ? 2 * r >= step : -2 * r >= step) ? q + (units < 0 ? -1 : 1) : q;  // in steps now
        quint64 u = units < 0 ? quint64(0) - quint64(units) : quint64(units);
        char rev[32];
        int n = 0;
        for (int k = 0; k < f.decimals; ++k) {
            rev[n++] = char('0' + u % 10);
            u /= 10;
        }
        if (f.decimals > 0)
            rev[n++] = '.';
        do {
            rev[n++] = char('0' + u % 10);
            u /= 10;
        } while (u);
        if (units < 0)
            rev[n++] = '-';
        if (n > f.length)
            return false;
        std::memset(dest, ' ', size_t(f.length - n));
        for (int k = 0; k < n; ++k)
            dest[f.length - 1 - k] = rev[k];
        return true;
    }
    if ((f.type == 'N' || f.type == 'F') && type == SQLITE_INTEGER) {
        const qint64 x = sqlite3_value_int64(v);
        char digits[48];
        int len = 0;
        quint64 u = x < 0 ? quint64(0) - quint64(x) : quint64(x);
        char rev[24];
        int r = 0;
        do {
            rev[r++] = char('0' + u % 10);
            u /= 10;
        } while (u);
        if (x < 0)
            digits[len++] = '-';
        while (r)
            digits[len++] = rev[--r];
        if (f.decimals > 0) {
            if (f.decimals > 20)
                return false;
            digits[len++] = '.';
            for (int k = 0; k < f.decimals; ++k)
                digits[len++] = '0';
        }
        if (len > f.length)
            return false;
        std::memset(dest, ' ', size_t(f.length - len));
        std::memcpy(dest + f.length - len, digits, size_t(len));
        return true;
    }
    if (f.type == 'D' && f.length == 8 && type == SQLITE_TEXT && sqlite3_value_bytes16(v) == 20) {
        const auto* p = static_cast<const char16_t*>(sqlite3_value_text16(v));
        if (p[4] != u'-' || p[7] != u'-')
            return false;
        char out[8];
        int k = 0;
        for (int i = 0; i < 10; ++i) {
            if (i == 4 || i == 7)
                continue;
            if (p[i] < u'0' || p[i] > u'9')
                return false;
            out[k++] = char(p[i]);
        }
        const int y = (out[0] - '0') * 1000 + (out[1] - '0') * 100 + (out[2] - '0') * 10 + (out[3] - '0');
        const int m = (out[4] - '0') * 10 + (out[5] - '0');
        const int d = (out[6] - '0') * 10 + (out[7] - '0');
        if (!QDate::isValid(y, m, d))
            return false;
        std::memcpy(dest, out, 8);
        return true;
    }
    return false;
}

// Whether a value SQLite hands back for a column is the one the record already holds: an UPDATE
// must not rewrite what it did not change (leading zeros, odd spacing stay as they were).
bool holdsValue(const dbf::Field& f, const char* rec, const QVariant& v) {
    const QVariant cur = dbf::DbfFile::decode(f, rec);
    if (v.isNull() || cur.isNull())
        return v.isNull() && cur.isNull();
    switch (cur.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double) &&
               cur.toDouble() == v.toDouble();
    case QMetaType::QDate:
        return v.typeId() == QMetaType::QString && cur.toDate().toString(Qt::ISODate) == v.toString();
    default:
        return v.typeId() == QMetaType::QString && cur.toString() == v.toString();
    }
}

dbf::DbfFile& writerOf(DbfTable* t) {
    if (!t->writer) {
        auto w = std::make_unique<dbf::DbfFile>(t->path, dbf::DbfFile::ReadWrite);
        if (!sameLayout(w->fields(), t->fields))
            throw dbf::DbfError(t->path, QStringLiteral("the table's layout changed"));
        // A statement that fails takes back what it wrote (see finishStatement).
        w->beginUndo();
        t->writerIdentity = w->identity();
        t->writer = std::move(w);
    }
    return *t->writer;
}

// The writer for a change of a record the running statement found by its scans. A writer kept
// from an earlier statement of the transaction whose file the table has left since (the scans
// read another) is ended first, when the running statement wrote nothing through it: the record
// was found in the table's file of now.
dbf::DbfFile& changerOf(DbfTable* t) {
    const quint64 serial = t->conn->statementSerial;
    if (t->writer && t->scanSerial == serial && !t->scannedMany && t->writer->fileKey() != t->scanned &&
        t->changedIn != serial && t->pendingCount == 0)
        t->closeWriter();
    return writerOf(t);
}

// Whether the record numbers of the running statement's scans name records of the writer's file:
// a record number found in one file names another record, or none, in a file that replaced it.
bool foundInWriter(const DbfTable* t, const dbf::DbfFile& w) {
    if (t->scanSerial != t->conn->statementSerial)
        return true;  // no scan to go by
    return !t->scannedMany && t->scanned == w.fileKey();
}

// A record the statement found is not in the table any more: the file it was found in was
// replaced (a compaction, a clearing, an emptying by another copy of the program) or removed.
// Nothing is written to it. A statement that has changed nothing yet simply has not changed that
// record (it is not counted, so a caller that asks how many records changed hears "none"); one
// that has already changed records before the replacement fails, saying so.
int recordGone(DbfTable* t, const QString& why) {
    Connection::Impl& conn = *t->conn;
    if (t->changedIn == conn.statementSerial) {
        const bool removed = !QFileInfo::exists(t->path);
        setFault(t,
                 QStringLiteral("%1: %2, after this statement had changed records of it%3")
                     .arg(t->path, why, removed ? QStringLiteral("; the table is removed") : QString()),
                 (removed ? QStringLiteral("Файл таблиці %1 вилучено, поки в ній змінювали записи: таблиці в теці даних "
                                           "уже немає, тож змінити її записи не вдалося. Відновіть таблицю з копії й "
                                           "повторіть дію.")
                          : QStringLiteral("Таблицю %1 замінено новою (її стиснула, очистила чи заповнила заново інша "
                                           "копія програми), поки в ній змінювали записи: частину їх змінено ще до "
                                           "заміни, решти в новій таблиці вже немає. Перегляньте таблицю й за потреби "
                                           "повторіть дію."))
                     .arg(shownPath(t->path)));
        return SQLITE_ERROR;
    }
    ++conn.unwritten;
    return SQLITE_OK;
}

qint64 recordIndexOf(dbf::DbfFile& w, sqlite3_value* rowid) {
    const qint64 index = sqlite3_value_int64(rowid) - 1;
    if (index >= w.recordCount())
        w.refresh();  // appended by somebody since the writer opened
    return index;
}

int xUpdate(sqlite3_vtab* vt, int argc, sqlite3_value** argv, sqlite3_int64* rowid) {
    auto* t = static_cast<DbfTable*>(vt);
    if (Connection::readsOnly(t->conn->mode) || t->conn->readOnlyPrefixes.contains(t->schema)) {
        setFault(t, QStringLiteral("%1: the connection is read-only").arg(t->path),
                 QStringLiteral("Файл %1 відкрито лише для читання: змінювати його не можна.").arg(shownPath(t->path)));
        return SQLITE_READONLY;
    }
    const bool change = argc == 1 || sqlite3_value_type(argv[0]) != SQLITE_NULL;
    try {
        dbf::DbfFile& w = change ? changerOf(t) : writerOf(t);
        ++t->file->generation;
        if (change) {
            // A change of a record must find every appended one on disk. Another table of the file
            // appends through a descriptor of its own, which would wait for the lock this one holds.
            if (!t->file->pendingTables.empty()) {
                w.releaseLock();
                flushPending(*t->file);
            }
            if (!foundInWriter(t, w))
                return recordGone(t, QStringLiteral("the record was found in a file the table has left"));
            // The statement's changes go under one take of the table's lock, to its end
            // (finishStatement, abandonStatement, or the writer's end in autocommit mode).
            w.holdLock();
        }
        if (argc == 1) {
            w.setDeleted(recordIndexOf(w, argv[0]), true);
            t->changedIn = t->conn->statementSerial;
            return SQLITE_OK;
        }
        const int nFields = int(t->fields.size());
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
            if (sqlite3_value_type(argv[1]) != SQLITE_NULL) {
                setFault(t, QStringLiteral("%1: a new row goes after the last record; its rowid cannot be chosen").arg(t->path),
                         QStringLiteral("Новий запис файлу %1 додається лише в кінець файлу.").arg(shownPath(t->path)));
                return SQLITE_CONSTRAINT;
            }
            const qsizetype rl = w.recordLength();
            const qsizetype at = t->pending.size();
            if (t->pending.capacity() < kPendingBytes + rl)
                t->pending.reserve(kPendingBytes + rl);  // kept across flushes: no page faults per batch
            t->pending.resize(at + rl, ' ');
            char* record = t->pending.data() + at;
            try {
                for (int i = 0; i < nFields && i + 2 < argc; ++i) {
                    if (sqlite3_value_type(argv[i + 2]) == SQLITE_NULL)
                        continue;
                    const dbf::Field& f = t->fields[i];
                    if (!encodeFast(f, argv[i + 2], record + f.offset))
                        dbf::DbfFile::encode(f, variantOf(argv[i + 2]), record + f.offset, t->path);
                }
            } catch (...) {
                t->pending.truncate(at);  // the refused row never happened
                throw;
            }
            FileState& fs = *t->file;
            if (t->pendingCount > 0 && t->pendingFirstAppend + quint64(t->pendingCount) != fs.nextAppend) {
                // Another table of this file appended since: keep each run in the order given.
                const QByteArray mine = t->pending.right(rl);
                t->pending.truncate(at);
                flushPending(fs);
                t->pending.append(mine);
            }
            if (t->pendingCount == 0) {
                t->pendingBase = w.recordCount();
                t->pendingFirstAppend = fs.nextAppend;
                fs.pendingTables.push_back(t);
            }
            ++t->pendingCount;
            t->conn->lastAppendFile = &fs;
            t->conn->lastAppend = fs.nextAppend++;
            // What SQLite is told; the record's real place is known once it is written, when
            // another program may have appended first (see recordOfAppend).
            *rowid = t->pendingBase + t->pendingCount;
            if (t->pending.size() >= kPendingBytes)
                flushPending(*t->file);
            return SQLITE_OK;
        }
        if (sqlite3_value_type(argv[1]) != SQLITE_INTEGER ||
            sqlite3_value_int64(argv[1]) != sqlite3_value_int64(argv[0])) {
            setFault(t, QStringLiteral("%1: the rowid is the record number and cannot be changed").arg(t->path),
                     QStringLiteral("Номер запису файлу %1 змінити не можна.").arg(shownPath(t->path)));
            return SQLITE_CONSTRAINT;
        }
        const qint64 index = recordIndexOf(w, argv[0]);
        const QByteArray current = w.readRecord(index);
        QVector<int> which;
        QVariantList values;
        QByteArray bytes;
        for (int i = 0; i < nFields && i + 2 < argc; ++i) {
            sqlite3_value* v = argv[i + 2];
            if (sqlite3_value_nochange(v))
                continue;
            const dbf::Field& f = t->fields[i];
            const QVariant value = variantOf(v);
            bytes.resize(f.length);
            dbf::DbfFile::encode(f, value, bytes.data(), t->path);
            if (std::memcmp(bytes.constData(), current.constData() + f.offset, size_t(f.length)) == 0 ||
                holdsValue(f, current.constData(), value))
                continue;
            which << i;
            values << value;
        }
        w.updateFields(index, which, values);
        t->changedIn = t->conn->statementSerial;
        return SQLITE_OK;
    } catch (const dbf::DbfError& e) {
        if (change && e.fault() == dbf::Fault::Replaced)
            return recordGone(t, e.what_());
        setFault(t, e, true);
        return SQLITE_ERROR;
    }
}

int xBegin(sqlite3_vtab*) { return SQLITE_OK; }

// SQLite honours what xSync answers, not what xCommit does: a commit is refused, and the
// transaction rolled back, only by its xSync. So the held appends go to disk here, before the
// statement (in autocommit mode) may report that it is done. The stamp of the file's date waits
// for the writer's end: it is bookkeeping, not data.
int xSync(sqlite3_vtab* vt) {
    auto* t = static_cast<DbfTable*>(vt);
    try {
        flushPending(*t->file);
    } catch (const dbf::DbfError& e) {
        setFault(t, e, true);
        return e.isWriteFailure() ? SQLITE_IOERR_WRITE : SQLITE_ERROR;
    }
    return SQLITE_OK;
}

// Transactions are not undone: the writes of statements that ended well stay written, whether
// the transaction commits or not. Only a failed statement takes back its own (finishStatement).
int xCommit(sqlite3_vtab* vt) {
    static_cast<DbfTable*>(vt)->closeWriter();
    return SQLITE_OK;
}

// Reached when a statement in autocommit mode failed, its xSync included, or when SQLite gives up
// a transaction: the writes of the failing statement are taken back here, the ones of statements
// that ended before it were kept when they ended.
int xRollback(sqlite3_vtab* vt) {
    auto* t = static_cast<DbfTable*>(vt);
    t->dropPending();
    if (t->writer) {
        try {
            t->writer->undoWrites();
        } catch (const dbf::DbfError&) {
            // The statement's own failure is what the caller hears of.
        }
    }
    t->closeWriter();
    return SQLITE_OK;
}

sqlite3_module makeModule() {
    sqlite3_module m{};
    m.iVersion = 1;
    m.xCreate = xConnect;
    m.xConnect = xConnect;
    m.xBestIndex = xBestIndex;
    m.xDisconnect = xDisconnect;
    m.xDestroy = xDisconnect;
    m.xOpen = xOpen;
    m.xClose = xClose;
    m.xFilter = xFilter;
    m.xNext = xNext;
    m.xEof = xEof;
    m.xColumn = xColumn;
    m.xRowid = xRowid;
    m.xUpdate = xUpdate;
    m.xBegin = xBegin;
    m.xSync = xSync;
    m.xCommit = xCommit;
    m.xRollback = xRollback;
    return m;
}

const sqlite3_module kModule = makeModule();

}  // namespace

void flushPending(FileState& fs) {
    while (!fs.pendingTables.empty()) {
        DbfTable* t = fs.pendingTables.back();
        t->flushPending();
        fs.pendingTables.pop_back();
    }
}

void DbfTable::flushPending() {
    if (pendingCount == 0 || !writer)
        return;
    const qint64 first = writer->appendRaw(pending.constData(), pendingCount);
    file->flushed.push_back({pendingFirstAppend, first, pendingCount});
    if (file->flushed.size() > 256)
        file->flushed.pop_front();
    pending.resize(0);
    pendingCount = 0;
}

qint64 recordOfAppend(FileState& fs, quint64 append) {
    const auto find = [&]() -> qint64 {
        for (auto it = fs.flushed.rbegin(); it != fs.flushed.rend(); ++it)
            if (append >= it->firstAppend && append < it->firstAppend + quint64(it->count))
                return it->firstRecord + qint64(append - it->firstAppend);
        return -1;
    };
    for (const DbfTable* t : fs.pendingTables)
        if (t->pendingCount > 0 && append >= t->pendingFirstAppend) {
            flushPending(fs);
            break;
        }
    return find();
}

void DbfTable::dropPending() noexcept {
    pending.resize(0);
    pendingCount = 0;
    auto& list = file->pendingTables;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void finishStatement(Connection::Impl& conn) {
    for (auto it = conn.files.begin(); it != conn.files.end(); ++it) {
        FileState& fs = *it->second;
        if (fs.pendingTables.empty())
            continue;
        try {
            flushPending(fs);
        } catch (const dbf::DbfError&) {
            abandonStatement(conn);
            throw;
        }
    }
    for (DbfTable* t : conn.tables)
        if (t->writer) {
            t->writer->releaseLock();
            t->writer->beginUndo();  // what it wrote stands; the next statement's writes are new
        }
}

void abandonStatement(Connection::Impl& conn) noexcept {
    for (DbfTable* t : conn.tables) {
        t->dropPending();
        if (!t->writer)
            continue;
        try {
            t->writer->undoWrites();
        } catch (const dbf::DbfError&) {
            // The statement's own failure is what the caller hears of.
        }
        t->writer->releaseLock();
        t->writer->beginUndo();
    }
}

void DbfTable::closeWriter() noexcept {
    if (!writer)
        return;
    // Nothing a statement that ended well gave is pending any more (finishStatement, xSync).
    dropPending();
    try {
        writer->finish();
        identity = writer->identity();
    } catch (...) {
    }
    writer.reset();
}

qint64 timeGranularityNs(const QString& path) {
    struct statfs s{};
    if (::statfs(QFile::encodeName(path).constData(), &s) == 0) {
        switch (quint64(quint32(s.f_type))) {
        case 0xEF53:      // ext2, ext3, ext4
        case 0x58465342:  // xfs
        case 0x9123683E:  // btrfs
        case 0x01021994:  // tmpfs
        case 0xF2F52010:  // f2fs
        case 0x2FC12FC1:  // zfs
        case 0x794C7630:  // overlay (over one of these)
        {
            // Their times come from the kernel's coarse clock: a tick apart, with a wide margin.
            timespec res{};
            clock_getres(CLOCK_REALTIME_COARSE, &res);
            const qint64 tick = qint64(res.tv_sec) * 1'000'000'000 + res.tv_nsec;
            return std::max<qint64>(20'000'000, 4 * tick);
        }
        default:
            break;
        }
    }
    return kCoarseTimesNs;
}

quint64 indexBuildCount() { return gIndexBuilds.load(std::memory_order_relaxed); }

void registerModule(sqlite3* db, Connection::Impl* conn) {
    sqlite3_create_module_v2(db, "dbf", &kModule, conn, nullptr);
}

}  // namespace sql::detail
