#include "platform/sql/Connection.h"

#include "platform/files/FileOps.h"
#include "platform/sql/SqlInternal.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <exception>

namespace sql {

SqlError::SqlError(const QString& message, const QString& userMessage, bool writeFailure, bool damaged)
    : std::runtime_error(message.toStdString()),
      m_message(message),
      m_userMessage(userMessage),
      m_writeFailure(writeFailure),
      m_damaged(damaged) {}

QString loadFailureText(const std::exception& e, const QString& own) {
    const auto* s = dynamic_cast<const SqlError*>(&e);
    if (s && s->isDamage())
        return own + QStringLiteral("\r\n") + s->userMessage();
    if (const auto* d = dynamic_cast<const dbf::DbfError*>(&e); d && d->fault() == dbf::Fault::Damaged)
        return own + QStringLiteral("\r\n") + d->userMessage();
    return own;
}

QString failureReason(const std::exception& e) {
    const QString reason = text::userMessageOf(e);
    if (reason == text::internalFaultText() || reason == SqlError(QString()).userMessage())
        return QString();
    return reason;
}

QString loadFailureText(const QString& own) {
    try {
        if (const std::exception_ptr current = std::current_exception())
            std::rethrow_exception(current);
    } catch (const std::exception& e) {
        return loadFailureText(e, own);
    } catch (...) {
    }
    return own;
}

QString SqlError::userMessage() const {
    if (!m_userMessage.isEmpty())
        return m_userMessage;
    return QStringLiteral("Не вдалося виконати дію з таблицями даних.");
}

namespace detail {

QString shownPath(const QString& path) { return QDir::toNativeSeparators(QDir::cleanPath(path)); }

QString userTextOf(const dbf::DbfError& e, bool writing) {
    // The table layer words its own faults (the file and what is wrong with it); whether the
    // statement was writing is already in the fault it names.
    (void)writing;
    return e.userMessage();
}

QString quoteIdentifier(const QString& name) {
    QString s = name;
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() >= 0x80; }

// Index just past a quoted run starting at i (quote doubled inside), or the end of the text.
qsizetype skipQuoted(const QString& s, qsizetype i, QChar close) {
    for (++i; i < s.size(); ++i) {
        if (s[i] == close) {
            if (i + 1 < s.size() && s[i + 1] == close && close != u']') {
                ++i;
                continue;
            }
            return i + 1;
        }
    }
    return s.size();
}

}  // namespace

QString quoteDbfNames(const QString& s) {
    QString out;
    out.reserve(s.size() + 8);
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s[i];
        qsizetype j = i;
        if (c == u'\'' || c == u'"' || c == u'`') {
            j = skipQuoted(s, i, c);
        } else if (c == u'[') {
            j = skipQuoted(s, i, u']');
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            j = s.indexOf(u'\n', i);
            j = j < 0 ? n : j + 1;
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            j = s.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
        } else if (isWordChar(c)) {
            while (j < n && isWordChar(s[j]))
                ++j;
            const bool parameter = i > 0 && (s[i - 1] == u':' || s[i - 1] == u'@' || s[i - 1] == u'$' || s[i - 1] == u'?');
            if (!parameter && j + 4 <= n && s[j] == u'.' &&
                s.mid(j + 1, 3).compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0 &&
                (j + 4 == n || !isWordChar(s[j + 4]))) {
                out += quoteIdentifier(s.mid(i, j + 4 - i));
                i = j + 4;
                continue;
            }
        } else {
            j = i + 1;
        }
        out += QStringView(s).mid(i, j - i);
        i = j;
    }
    return out;
}

}  // namespace detail

// ------------------------------------------------------------------------------------------------
// Impl

QString Connection::Impl::tableKey(const QString& schema, const QString& name) {
    // SQLite folds only ASCII letters in names; so do we.
    QString key = schema.toLower() + u'\x1f' + name;
    for (QChar& c : key)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return key;
}

QString Connection::Impl::folderOf(const QString& schema) const {
    const QString s = schema.toLower();
    if (s.isEmpty() || s == u"main" || s == u"temp")
        return folder;
    return attached.value(s);
}

Connection::Mode Connection::Impl::modeOf(const QString& schema) const {
    const QString s = schema.toLower();
    if (s.isEmpty() || s == u"main" || s == u"temp")
        return mode;
    if (chosenPrefixes.contains(s))
        return chosenPrefixes.value(s);
    return readOnlyPrefixes.contains(s) ? ReadOnly : ReadWrite;
}

std::shared_ptr<detail::FileState> Connection::Impl::fileState(const QString& path) {
    auto& slot = files[QFileInfo(path).absoluteFilePath().toStdString()];
    if (!slot)
        slot = std::make_shared<detail::FileState>();
    return slot;
}

void Connection::Impl::noteTouched(const QString& schema, const QString& name) {
    if (collecting) {
        const QString key = tableKey(schema, name);
        if (!collecting->contains(key))
            collecting->append(key);
    }
}

namespace {

// Sees every table a statement of the caller reads or writes while it is prepared (our own
// statements that make and drop virtual tables run with `collecting` unset).
int authorizer(void* data, int action, const char* a, const char*, const char* schema, const char*) {
    auto* impl = static_cast<Connection::Impl*>(data);
    if (!impl->collecting || !a || !schema)
        return SQLITE_OK;
    const bool write = action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE;
    if (!write && action != SQLITE_READ)
        return SQLITE_OK;
    const QString s = QString::fromUtf8(schema);
    const QString table = QString::fromUtf8(a);
    if (write && !impl->readOnlyPrefixes.isEmpty() && impl->readOnlyPrefixes.contains(s.toLower()) &&
        !table.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)) {
        const detail::DbfTable* t = impl->tables.value(Connection::Impl::tableKey(s, table));
        const QString file = t ? t->path : QDir(impl->folderOf(s)).filePath(table);
        impl->refusal = QStringLiteral("%1: the folder is attached read-only").arg(file);
        impl->refusalText = QStringLiteral("Папку %1 відкрито лише для читання: файл %2 змінювати не можна.")
                                .arg(detail::shownPath(impl->folderOf(s)), detail::shownPath(file));
        return SQLITE_DENY;
    }
    impl->noteTouched(s, table);
    return SQLITE_OK;
}

}  // namespace

QString Connection::Impl::errorMessage() const {
    const void* p = sqlite3_errmsg16(db);
    return p ? QString::fromUtf16(static_cast<const char16_t*>(p)) : QStringLiteral("unknown error");
}

QString Connection::Impl::generalText(const QStringList& touched, const QString& shownText) const {
    QStringList files;
    const auto add = [&](const detail::DbfTable* t) {
        const QString shown = detail::shownPath(t->path);
        if (!files.contains(shown))
            files << shown;
    };
    for (const QString& key : touched)
        if (const detail::DbfTable* t = tables.value(key))
            add(t);
    if (files.isEmpty() && !shownText.isEmpty()) {
        // A statement refused before SQLite looked into its tables (a misspelt column): the known
        // tables its text names.
        for (const detail::DbfTable* t : tables) {
            const QRegularExpression word(QStringLiteral("(^|[^\\w.])%1($|[^\\w])").arg(QRegularExpression::escape(t->name)),
                                          QRegularExpression::CaseInsensitiveOption);
            if (word.match(shownText).hasMatch())
                add(t);
        }
    }
    if (files.isEmpty())
        return QStringLiteral("Не вдалося виконати дію з таблицями даних.");
    return QStringLiteral("Не вдалося виконати дію з таблицями: %1.").arg(files.join(QStringLiteral(", ")));
}

void Connection::Impl::fail(const QString& message, const QString& shownText, const QStringList& touched,
                            const QString& userText, bool writeFailure, bool damaged) const {
    const bool noted = userText.isEmpty() && !faultText.isEmpty();
    const QString user = !userText.isEmpty() ? userText : noted ? faultText : generalText(touched, shownText);
    const bool cannotWrite = noted ? faultWrite : writeFailure;
    const bool damage = noted ? faultDamage : damaged;
    if (shownText.trimmed().isEmpty())
        throw SqlError(message, user, cannotWrite, damage);
    throw SqlError(message + QStringLiteral("\nSQL: ") + shownText.trimmed(), user, cannotWrite, damage);
}

void Connection::Impl::clearFault() {
    faultText.clear();
    faultWrite = false;
    faultDamage = false;
}

void Connection::Impl::execInternal(const QString& sqlText) {
    QStringList* saved = collecting;
    collecting = nullptr;
    const int rc = sqlite3_exec(db, sqlText.toUtf8().constData(), nullptr, nullptr, nullptr);
    collecting = saved;
    if (rc != SQLITE_OK)
        fail(errorMessage(), sqlText, {}, QStringLiteral("Не вдалося виконати дію з таблицями даних."));
}

void Connection::Impl::createVtab(const QString& schema, const QString& name, const QString& path) {
    QString quotedPath = path;
    quotedPath.replace(u'\'', QStringLiteral("''"));
    const QString ddl = QStringLiteral("CREATE VIRTUAL TABLE %1.%2 USING dbf('%3')")
                            .arg(detail::quoteIdentifier(schema), detail::quoteIdentifier(name), quotedPath);
    QStringList* saved = collecting;
    collecting = nullptr;
    const int rc = sqlite3_exec(db, ddl.toUtf8().constData(), nullptr, nullptr, nullptr);
    collecting = saved;
    if (rc != SQLITE_OK)  // the file's fault, named by DbfError
        throw SqlError(errorMessage(),
                       faultText.isEmpty() ? QStringLiteral("Не вдалося відкрити файл %1.").arg(detail::shownPath(path))
                                           : faultText,
                       false, !faultText.isEmpty() && faultDamage);
}

void Connection::Impl::dropVtab(const QString& schema, const QString& name) {
    execInternal(QStringLiteral("DROP TABLE IF EXISTS %1.%2").arg(detail::quoteIdentifier(schema), detail::quoteIdentifier(name)));
}

void Connection::Impl::createTableFor(const QString& qualifiedName) {
    struct Candidate {
        QString schema;  // empty: not named
        QString name;
    };
    QVector<Candidate> candidates;
    const qsizetype dot = qualifiedName.indexOf(u'.');
    if (dot > 0) {
        const QString schema = qualifiedName.left(dot).toLower();
        if (schema == u"main" || schema == u"temp" || attached.contains(schema))
            candidates.append({schema, qualifiedName.mid(dot + 1)});
    }
    candidates.append({QString(), qualifiedName});
    for (const Candidate& c : candidates) {
        const QString path = files::findTableFile(folderOf(c.schema), c.name);
        if (!path.isEmpty()) {
            // Tables of the data folder live in temp, which SQLite searches first, so a name
            // without a prefix never lands on a file of an attached folder.
            createVtab(c.schema.isEmpty() ? QStringLiteral("temp") : c.schema, c.name, path);
            return;
        }
    }
    const Candidate& c = candidates.first();
    QString shown = c.name;
    if (!shown.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive))
        shown += QStringLiteral(".dbf");
    const QString where = QDir::toNativeSeparators(folderOf(c.schema));
    throw SqlError(QStringLiteral("no table file %1 in %2").arg(shown, where),
                   QStringLiteral("Файл %1 не знайдено в папці %2.").arg(shown, where));
}

namespace {

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Whether every mention of `name` in a statement is written with the prefix `schema` ("s.name",
// "s.\"name\"", "\"s\".\"name\"", any letter case). No mention at all counts as unprefixed.
bool onlyWithPrefix(const QString& text, const QString& schema, const QString& name) {
    if (text.isEmpty() || name.isEmpty())
        return false;
    bool seen = false;
    for (qsizetype at = text.indexOf(name, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(name, at + 1, Qt::CaseInsensitive)) {
        qsizetype before = at;
        const bool quoted = before > 0 && text[before - 1] == u'"';
        if (quoted)
            --before;
        const qsizetype after = at + name.size();
        if (quoted ? (after >= text.size() || text[after] != u'"')
                   : ((before > 0 && isNameChar(text[before - 1])) || (after < text.size() && isNameChar(text[after]))))
            continue;  // a part of another name
        seen = true;
        if (before == 0 || text[before - 1] != u'.')
            return false;
        qsizetype end = before - 1;
        if (end > 0 && text[end - 1] == u'"')
            --end;
        const qsizetype start = end - schema.size();
        if (start < 0 || QStringView(text).mid(start, schema.size()).compare(schema, Qt::CaseInsensitive) != 0 ||
            (start > 0 && isNameChar(text[start - 1])))
            return false;
    }
    return seen;
}

}  // namespace

bool Connection::Impl::refreshTables(const QStringList& touched, const QString& text) {
    bool remade = false;
    for (const QString& key : touched) {
        detail::DbfTable* t = tables.value(key);
        if (!t)
            continue;
        // A writer is open only inside a transaction: until it ends, the transaction keeps
        // writing the file it began with (a stat per statement would halve the speed of a run of
        // single-row inserts, and replacing a table under an open transaction is no use anyway).
        if (t->writer)
            continue;
        const dbf::FileIdentity id = dbf::identityOf(t->path);
        if (id == t->identity)
            continue;
        const QString schema = t->schema;
        const QString name = t->name;
        QString path = t->path;
        if (id.inode == 0 && id.device == 0)
            path = files::findTableFile(folderOf(schema), name);  // gone, or another spelling now
        QByteArray signature;
        dbf::FileIdentity seen;
        if (!path.isEmpty()) {
            try {
                const dbf::DbfFile file(path, dbf::DbfFile::ReadOnly);
                signature = file.signature();
                seen = file.identity();
            } catch (const dbf::DbfError& e) {
                throw SqlError(e.message(), detail::userTextOf(e, false), false, e.fault() == dbf::Fault::Damaged);
            }
        }
        if (path == t->path && signature == t->signature) {
            t->identity = seen;
            continue;
        }
        // Another layout (a template of other fields copied over a scratch name) or another file:
        // statements must be prepared against the new columns.
        dropVtab(schema, name);
        if (!path.isEmpty())
            createVtab(schema, name, path);
        remade = true;
    }
    // A name without prefix must mean the data folder even when an attached folder has a table of
    // that name already.
    for (const QString& key : touched) {
        detail::DbfTable* t = tables.value(key);
        if (!t || t->schema == u"temp" || t->schema == u"main")
            continue;
        if (tables.contains(tableKey(QStringLiteral("temp"), t->name)))
            continue;
        // A statement that names the table with its prefix only never means the data folder's
        // file of that name: that file is not even opened.
        if (onlyWithPrefix(text, t->schema, t->name))
            continue;
        const QString path = files::findTableFile(folder, t->name);
        if (!path.isEmpty()) {
            createVtab(QStringLiteral("temp"), t->name, path);
            remade = true;
        }
    }
    return remade;
}

sqlite3_stmt* Connection::Impl::prepare(const QString& text, qsizetype from, qsizetype* tail, QStringList* touched,
                                        bool persistent, const QString& shownText) {
    const auto* base = reinterpret_cast<const char16_t*>(text.utf16());
    // Each round makes at most one missing table, or re-makes changed ones; a statement names few.
    bool refreshedAll = false;
    for (int round = 0; round < 200; ++round) {
        QStringList seen;
        collecting = &seen;
        refusal.clear();
        refusalText.clear();
        clearFault();
        sqlite3_stmt* stmt = nullptr;
        const void* end = nullptr;
        const int rc = sqlite3_prepare16_v3(db, base + from, int((text.size() - from) * 2),
                                            persistent ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, &end);
        collecting = nullptr;
        if (rc == SQLITE_OK) {
            if (tail)
                *tail = end ? static_cast<const char16_t*>(end) - base : text.size();
            if (!stmt)
                return nullptr;
            bool remade = false;
            try {
                remade = refreshTables(seen, text.mid(from));
            } catch (const SqlError& e) {
                sqlite3_finalize(stmt);
                fail(e.message(), shownText, {}, e.userMessage(), e.isWriteFailure(), e.isDamage());
            }
            if (remade) {
                sqlite3_finalize(stmt);
                continue;
            }
            if (touched)
                *touched = seen;
            return stmt;
        }
        const QString message = refusal.isEmpty() ? errorMessage() : refusal;
        sqlite3_finalize(stmt);
        if (!refusal.isEmpty())
            fail(message, shownText, seen, refusalText);
        static const QString kNoSuchTable = QStringLiteral("no such table: ");
        if (message.startsWith(kNoSuchTable)) {
            try {
                createTableFor(message.mid(kNoSuchTable.size()));
            } catch (const SqlError& e) {
                fail(e.message(), shownText, {}, e.userMessage(), e.isWriteFailure(), e.isDamage());
            }
            continue;
        }
        // "no such column" and the like may come from a table whose file took another layout since
        // its virtual table was made: look at every table once before giving up.
        bool remade = false;
        if (!refreshedAll) {
            refreshedAll = true;
            // What the statement's own table said as SQLite opened it (a file that no longer
            // reads) is what the caller hears of, not a fault of another table met while looking.
            const QString ownText = faultText;
            const bool ownWrite = faultWrite, ownDamage = faultDamage;
            try {
                remade = refreshTables(tables.keys());
            } catch (const SqlError&) {
            }
            clearFault();
            if (!remade) {
                faultText = ownText;
                faultWrite = ownWrite;
                faultDamage = ownDamage;
            }
        }
        if (!remade)
            fail(message, shownText, seen);
    }
    fail(QStringLiteral("the statement names too many tables"), shownText);
}

// ------------------------------------------------------------------------------------------------
// Connection

Connection::Connection(const QString& folder, Mode mode) : d(std::make_unique<Impl>()) {
    const QFileInfo info(folder);
    if (!info.isDir())
        throw SqlError(QStringLiteral("no folder %1").arg(QDir::toNativeSeparators(folder)),
                       QStringLiteral("Папку %1 не знайдено.").arg(detail::shownPath(folder)));
    d->folder = info.absoluteFilePath();
    d->mode = mode;
    if (sqlite3_open_v2(":memory:", &d->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        const QString message = d->db ? d->errorMessage() : QStringLiteral("out of memory");
        sqlite3_close(d->db);
        throw SqlError(QStringLiteral("cannot open SQLite: %1").arg(message));
    }
    // Text stays UTF-16 from the record to the QString: no UTF-8 round trip on the way.
    d->execInternal(QStringLiteral("PRAGMA encoding = 'UTF-16le'"));
    sqlite3_extended_result_codes(d->db, 1);
    detail::registerFunctions(d->db);
    detail::registerModule(d->db, d.get());
    sqlite3_set_authorizer(d->db, authorizer, d.get());
}

Connection::~Connection() {
    for (detail::StatementOwner* owner : QSet<detail::StatementOwner*>(d->owners))
        owner->connectionClosing();
    d->owners.clear();
    sqlite3_close_v2(d->db);
}

const QString& Connection::folder() const { return d->folder; }
Connection::Mode Connection::mode() const { return d->mode; }
void Connection::setRefusesCutTables(bool refuse) { d->refusesCut = refuse; }
sqlite3* Connection::handle() const { return d->db; }

void Connection::attachFolder(const QString& prefix, const QString& folder, Mode mode) {
    static const QRegularExpression kPlain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QString p = prefix.toLower();
    if (!kPlain.match(prefix).hasMatch() || p == u"main" || p == u"temp")
        throw SqlError(QStringLiteral("\"%1\" cannot name a folder in SQL").arg(prefix));
    const QFileInfo info(folder);
    if (!info.isDir())
        throw SqlError(QStringLiteral("no folder %1").arg(QDir::toNativeSeparators(folder)),
                       QStringLiteral("Папку %1 не знайдено.").arg(detail::shownPath(folder)));
    if (d->attached.contains(p)) {
        d->execInternal(QStringLiteral("DETACH DATABASE %1").arg(detail::quoteIdentifier(p)));
        d->attached.remove(p);
    }
    d->execInternal(QStringLiteral("ATTACH DATABASE ':memory:' AS %1").arg(detail::quoteIdentifier(p)));
    d->attached.insert(p, info.absoluteFilePath());
    if (readsOnly(mode))
        d->readOnlyPrefixes.insert(p);
    else
        d->readOnlyPrefixes.remove(p);
    if (mode == Chosen || mode == ChosenDos)
        d->chosenPrefixes.insert(p, mode);
    else
        d->chosenPrefixes.remove(p);
}

void Connection::exec(const QString& sqlText) {
    const QString text = detail::quoteDbfNames(sqlText);
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype tail = text.size();
        QStringList touched;
        sqlite3_stmt* stmt = d->prepare(text, from, &tail, &touched, false, sqlText);
        if (!stmt)
            break;
        ++d->statementSerial;
        d->unwritten = 0;
        d->clearFault();
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            const QString message = d->errorMessage();
            sqlite3_finalize(stmt);
            detail::abandonStatement(*d);
            d->fail(message, sqlText, touched);
        }
        sqlite3_finalize(stmt);
        try {
            detail::finishStatement(*d);
        } catch (const dbf::DbfError& e) {
            d->fail(e.message(), sqlText, touched, detail::userTextOf(e, true), e.isWriteFailure(),
                    e.fault() == dbf::Fault::Damaged);
        }
        from = tail;
    }
}

QString Connection::tableName(const QString& name) {
    bool ok = !name.isEmpty() && !name.startsWith(u'.') && !name.contains(QStringLiteral(".."));
    for (QChar c : name)
        ok = ok && (c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.');
    if (!ok)
        throw SqlError(QStringLiteral("\"%1\" is not a plain table file name").arg(name),
                       QStringLiteral("«%1» не може бути назвою файлу таблиці.").arg(name));
    return u'"' + name + u'"';
}

QString Connection::fileTableName(const QString& name) {
    bool ok = !name.isEmpty() && name != u"." && name != u"..";
    for (QChar c : name)
        ok = ok && c != u'/' && c != u'\\' && c.unicode() >= 0x20 && c.unicode() != 0x7f;
    if (!ok)
        throw SqlError(QStringLiteral("\"%1\" is not a plain file name").arg(name),
                       QStringLiteral("«%1» не може бути назвою файлу.").arg(name));
    return detail::quoteIdentifier(name);
}

}  // namespace sql
