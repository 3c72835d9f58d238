#include "platform/files/FileOps.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

FileError::FileError(const QString& message, const QString& userText)
    : std::runtime_error(message.toStdString()), m_message(message), m_userText(userText) {}

namespace {

QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }

[[noreturn]] void cannotOpen(const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    throw FileError(QStringLiteral("Cannot open file %1").arg(shown),
                    QFileInfo::exists(path) ? QStringLiteral("Не вдається відкрити файл %1.").arg(shown)
                                            : QStringLiteral("Файл %1 не знайдено.").arg(shown));
}
[[noreturn]] void cannotCreate(const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    throw FileError(QStringLiteral("Cannot create file %1").arg(shown),
                    QStringLiteral("Не вдається створити файл %1.").arg(shown));
}

bool isRegularFile(const QString& path, struct stat* st = nullptr) {
    struct stat s;
    if (::stat(nativePath(path).constData(), &s) != 0 || !S_ISREG(s.st_mode))
        return false;
    if (st)
        *st = s;
    return true;
}

bool writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Copies the bytes of `from` into the new file `temp` and gives it the source's modification time.
// The caller removes `temp` when this fails.
bool copyContents(int in, const struct stat& st, const QString& temp) {
    const int out = ::open(nativePath(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0)
        return false;
    static constexpr qint64 kBlock = 1 << 18;
    QByteArray buffer(kBlock, Qt::Uninitialized);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), size_t(kBlock));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (!writeAll(out, buffer.constData(), n)) {
            ok = false;
            break;
        }
    }
    // Keep the modification time to the nanosecond: other programs judge a table by it.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (ok && ::futimens(out, times) != 0)
        ok = false;
    if (::close(out) != 0)
        ok = false;
    return ok;
}

QString joined(const QString& folder, const QString& name) {
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

}  // namespace

QString findInFolder(const QString& folder, const QString& name) {
    if (name.isEmpty())
        return {};
    const QString dir = folder.isEmpty() ? QStringLiteral(".") : folder;
    if (QFileInfo::exists(joined(dir, name)))
        return name;
    const QStringList entries =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entries)
        if (QString::compare(e, name, Qt::CaseInsensitive) == 0)
            return e;
    return {};
}

QString resolve(const QString& path) {
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const QString p = QDir::fromNativeSeparators(path);
    const bool absolute = p.startsWith(u'/');
    const QStringList parts = p.split(u'/', Qt::SkipEmptyParts);
    QString out = absolute ? QStringLiteral("/") : QString();
    bool lost = false;  // once a folder is missing, nothing below it can be found
    for (const QString& part : parts) {
        QString name = part;
        if (!lost && part != u"." && part != u"..") {
            const QString found = findInFolder(out.isEmpty() ? QStringLiteral(".") : out, part);
            if (found.isEmpty())
                lost = true;
            else
                name = found;
        }
        out = out.isEmpty() ? name : joined(out, name);
    }
    if (p.endsWith(u'/') && !out.endsWith(u'/'))
        out += u'/';
    return out;
}

bool exists(const QString& path) { return isRegularFile(resolve(path)); }

QString tempPathBeside(const QString& target) {
    static std::atomic<unsigned> counter{0};
    const QFileInfo fi(target);
    const QString folder = fi.path();
    for (;;) {
        const QString name = QStringLiteral(".%1.%2-%3.tmp")
                                 .arg(fi.fileName())
                                 .arg(::getpid())
                                 .arg(counter.fetch_add(1));
        const QString candidate = joined(folder, name);
        struct stat st;
        if (::lstat(nativePath(candidate).constData(), &st) != 0)
            return candidate;
    }
}

QString canonicalPath(const QString& path) {
    if (path.isEmpty())
        return {};
    const QString onDisk = resolve(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    // The deepest folder that exists is asked for its real path; what lies below it is not there
    // yet and keeps its spelling.
    QString head = onDisk;
    QStringList tail;
    while (!QFileInfo::exists(head)) {
        const QString up = QFileInfo(head).path();
        if (up == head)
            break;
        tail.prepend(QFileInfo(head).fileName());
        head = up;
    }
    QString out = QFileInfo(head).canonicalFilePath();
    if (out.isEmpty())
        out = head;
    for (const QString& part : tail)
        out = joined(out, part);
    return out;
}

bool liesIn(const QString& path, const QString& folder) {
    struct stat want;
    if (folder.isEmpty() || ::stat(nativePath(resolve(folder)).constData(), &want) != 0 || !S_ISDIR(want.st_mode))
        return false;
    // The folder the system would write into when given the path as it stands, and the one its
    // canonical text names: a symbolic link followed by ".." may part the two, and either counts.
    const QString asGiven = QFileInfo(resolve(path)).path();
    const QString canonical = QFileInfo(canonicalPath(path)).path();
    for (const QString& candidate : {asGiven, canonical}) {
        struct stat st;
        if (!candidate.isEmpty() && ::stat(nativePath(candidate).constData(), &st) == 0 && st.st_dev == want.st_dev &&
            st.st_ino == want.st_ino)
            return true;
    }
    return false;
}

WorkFileError::WorkFileError(const QString& technical, const QString& user)
    : std::runtime_error(technical.toStdString()), m_user(user) {}

void writeWhole(const QString& target, const std::function<void(const QString& workPath)>& write, WorkName name) {
    const QString onDisk = resolve(target);
    QString workFolder;  // the hidden folder of a work file that keeps the target's name
    QString work = tempPathBeside(onDisk);
    if (name == WorkName::TargetsOwn) {
        workFolder = work;
        if (::mkdir(nativePath(workFolder).constData(), 0777) != 0)
            throw WorkFileError(QStringLiteral("Cannot create folder %1").arg(QDir::toNativeSeparators(workFolder)),
                                QStringLiteral("Неможливо створити файл %1").arg(QDir::toNativeSeparators(target)));
        work = joined(workFolder, QFileInfo(onDisk).fileName());
    }
    const auto clean = [&] {
        if (workFolder.isEmpty())
            ::unlink(nativePath(work).constData());
        else
            QDir(workFolder).removeRecursively();
    };
    // The texts of a failure name the target where they named the work file.
    const auto named = [&](QString text) {
        text.replace(QDir::toNativeSeparators(work), QDir::toNativeSeparators(target));
        text.replace(work, target);
        if (workFolder.isEmpty())
            text.replace(QFileInfo(work).fileName(), QFileInfo(target).fileName());
        return text;
    };
    try {
        write(work);
    } catch (const std::exception& e) {
        clean();
        throw WorkFileError(named(QString::fromUtf8(e.what())), named(text::userMessageOf(e)));
    }
    if (!isRegularFile(work) || ::rename(nativePath(work).constData(), nativePath(onDisk).constData()) != 0) {
        const int err = errno;
        clean();
        throw WorkFileError(QStringLiteral("Cannot create file %1: %2")
                                .arg(QDir::toNativeSeparators(target), QString::fromLocal8Bit(std::strerror(err))),
                            QStringLiteral("Неможливо створити файл %1").arg(QDir::toNativeSeparators(target)));
    }
    if (!workFolder.isEmpty())
        QDir(workFolder).removeRecursively();
}

void replaceFile(const QString& temp, const QString& target) {
    // Rename onto the spelling already on disk: one rename replaces it, and readers never see the
    // table missing. Only a target that does not exist in any spelling takes the given one.
    const QString onDisk = resolve(target);
    if (::rename(nativePath(temp).constData(), nativePath(onDisk).constData()) != 0) {
        const int err = errno;
        ::unlink(nativePath(temp).constData());
        errno = err;
        cannotCreate(target);
    }
}

void copyFile(const QString& from, const QString& to) {
    const QString source = resolve(from);
    struct stat st;
    if (!isRegularFile(source, &st))
        cannotOpen(from);
    const int in = ::open(nativePath(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        cannotOpen(from);

    const QString target = resolve(to);
    const QString folder = QFileInfo(target).path();
    if (!QDir().mkpath(folder)) {
        ::close(in);
        cannotCreate(to);
    }
    const QString temp = tempPathBeside(target);
    const bool ok = copyContents(in, st, temp);
    ::close(in);
    if (!ok) {
        ::unlink(nativePath(temp).constData());
        cannotCreate(to);
    }
    replaceFile(temp, target);
}

void moveFile(const QString& from, const QString& to) {
    const QString source = resolve(from);
    struct stat st;
    if (!isRegularFile(source, &st))
        cannotOpen(from);
    QString target = resolve(to);
    const QString folder = QFileInfo(target).path();
    if (!QDir().mkpath(folder))
        cannotCreate(to);

    // Renaming a file to another spelling of its own name must not delete it.
    struct stat tst;
    if (isRegularFile(target, &tst) && tst.st_dev == st.st_dev && tst.st_ino == st.st_ino)
        target = joined(folder, QFileInfo(to).fileName());

    if (::rename(nativePath(source).constData(), nativePath(target).constData()) == 0)
        return;
    if (errno != EXDEV)
        cannotCreate(to);
    copyFile(source, target);
    ::unlink(nativePath(source).constData());
}

bool deleteFile(const QString& path) {
    const QString p = resolve(path);
    if (!isRegularFile(p))
        return false;
    return ::unlink(nativePath(p).constData()) == 0;
}

bool readAt(int fd, char* data, qint64 size, qint64 offset) {
    while (size > 0) {
        const ssize_t n = ::pread(fd, data, size_t(size), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

bool writeAt(int fd, const char* data, qint64 size, qint64 offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size_t(size), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

}  // namespace files
