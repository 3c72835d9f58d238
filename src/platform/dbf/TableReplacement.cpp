/*
 * Swaps a table for a new version by way of a hidden work file in the same folder. Constructing a
 * TableReplacement locks the table, refuses one that is not writable, clears old work files and
 * picks a fresh name. The caller then fills the work file, through copyTable, copyFrom or its own
 * writes to workPath, and calls commit to rename it over the table. Without a commit the
 * destructor deletes it. The free functions do the block copy and the clearing by name pattern.
 */
#include "platform/dbf/TableReplacement.h"
#include "platform/dbf/Template.h"

#include "platform/files/FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

namespace dbf {

namespace {

QString suffixedName(const QString& tablePath, const QString& purpose) {
    return QFileInfo(tablePath).fileName() + u'.' + purpose;
}

// The copy is a hidden work file: the user's text names the table it copies.
[[noreturn]] void cannotWrite(const QString& copy, const QString& of, const QString& why, int error = 0) {
    const QString start = QStringLiteral("Не вдається записати копію файлу %1").arg(QDir::toNativeSeparators(of));
    throw DbfError(Fault::CannotWrite, copy, why, error != 0 ? files::failureText(start, error) : start + u'.');
}

// Signal 0 delivers nothing and only asks whether the process exists; EPERM means it does but
// belongs to another user. Zero and negative numbers would address process groups, so they are
// refused first. The cast there and back catches numbers too big for pid_t: with 32 bits,
// 4294967297 would otherwise be taken for process 1.
bool processRuns(qint64 pid) {
    if (pid <= 0 || pid != qint64(pid_t(pid)))
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Removes the entries of `folder` that `pattern` (case aside) matches, ".<name>…<process>-<n>.tmp"
// with the process captured first; with `endedOnly` only those whose process no longer runs here.
int removeMatching(const QString& folder, const QString& pattern, bool endedOnly) {
    const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
    const QDir dir(folder);
    int removed = 0;
    // The names are listed before the first removal, so deleting inside the loop does not disturb
    // it. Names with a leading dot appear only with the Hidden filter.
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = re.match(entry);
        if (!m.hasMatch() || (endedOnly && processRuns(m.captured(1).toLongLong())))
            continue;
        if (QFile::remove(dir.filePath(entry)))
            ++removed;
    }
    return removed;
}

}  // namespace

int removeStaleCopies(const QString& folder, const QString& name, bool endedOnly) {
    // For "a.dbf" this matches ".a.dbf.812-3.tmp" but not ".a.dbf.merge.812-3.tmp", because digits
    // must follow the name directly. Escaping keeps the dots in the name literal.
    return removeMatching(
        folder, QStringLiteral("^\\.%1\\.([0-9]+)-[0-9]+\\.tmp$").arg(QRegularExpression::escape(name)), endedOnly);
}

void copyToNewFile(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw DbfError(Fault::CannotRead, from, QStringLiteral("cannot open: %1").arg(in.errorString()),
                       QStringLiteral("Не вдається відкрити файл %1.").arg(QDir::toNativeSeparators(from)));
    // O_EXCL makes the open fail when the name is already there, so an existing file is never
    // overwritten.
    const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        const int error = errno;
        cannotWrite(to, from, QStringLiteral("cannot create: %1").arg(QString::fromLocal8Bit(std::strerror(error))),
                    error);
    }
    // Never returns, since cannotWrite throws. The error comes in as an argument, read before
    // closing the file can change errno.
    const auto failed = [&](int error) {
        files::closeWritten(out);
        cannotWrite(to, from, QStringLiteral("cannot write: %1").arg(QString::fromLocal8Bit(std::strerror(error))), error);
    };
    static constexpr qint64 kBlock = qint64(1) << 20;
    QByteArray buffer(kBlock, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), kBlock);
        if (n < 0) {
            files::closeWritten(out);
            throw DbfError(Fault::CannotRead, from, QStringLiteral("cannot read: %1").arg(in.errorString()),
                           QStringLiteral("Не вдається прочитати файл %1.").arg(QDir::toNativeSeparators(from)));
        }
        if (n == 0)
            break;
        if (!files::writeAll(out, buffer.constData(), n))
            failed(errno);
    }
    // A write error may surface only at close, so the copy does not count as made until this
    // succeeds.
    if (!files::closeWritten(out)) {
        const int error = errno;
        cannotWrite(to, from, QStringLiteral("cannot close: %1").arg(QString::fromLocal8Bit(std::strerror(error))), error);
    }
    QFile::setPermissions(to, in.permissions());
}

TableReplacement::TableReplacement(const QString& tablePath, const QString& purpose)
    : m_table(files::resolve(tablePath)), m_lock(m_table) {
    // A rename needs only the folder's permission: a table this user may not write must not be
    // replaced for all that.
    if (!QFileInfo(m_table).isWritable())
        throw DbfError(Fault::CannotWrite, m_table, QStringLiteral("the table is read-only"),
                       QStringLiteral("Файл %1 доступний лише для читання.").arg(QDir::toNativeSeparators(m_table)));
    // Must run before this object's own work file exists: the pattern would match that one too.
    removeLeftovers(m_table);
    m_work = files::tempPathBeside(QDir(QFileInfo(m_table).path()).filePath(suffixedName(m_table, purpose)));
}

int TableReplacement::removeLeftovers(const QString& tablePath) {
    const QFileInfo table(tablePath);
    return removeMatching(table.path(),
                          QStringLiteral("^\\.%1\\.[A-Za-z]+\\.([0-9]+)-[0-9]+\\.tmp$")
                              .arg(QRegularExpression::escape(table.fileName())),
                          false);
}

TableReplacement::~TableReplacement() {
    if (!m_committed)
        QFile::remove(m_work);
}

QString TableReplacement::workName() const { return QFileInfo(m_work).fileName(); }

void TableReplacement::copyTable() { copyToNewFile(m_table, m_work); }

void TableReplacement::copyFrom(const QString& source) {
    // A table is emptied only with a template that reads whole, into a copy that reads back.
    requireSoundTemplate(source);
    copyToNewFile(source, m_work);
    // Checked before commit, so a copy that does not read back throws here while the table is
    // still untouched.
    requireReadsWhole(m_work);
    QFile::setPermissions(m_work, QFile::permissions(m_table));
}

void TableReplacement::commit() {
    try {
        files::replaceFile(m_work, m_table);
    } catch (const files::FileError& e) {
        throw DbfError(Fault::CannotWrite, m_table, e.message(),
                       QStringLiteral("Не вдається замінити файл %1 його новою версією.")
                           .arg(QDir::toNativeSeparators(m_table)));
    }
    // Reached only after the rename succeeded; it stops the destructor from removing the work
    // path.
    m_committed = true;
}

}  // namespace dbf
