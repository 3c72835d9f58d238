/*
 * Finds, copies, moves, deletes and atomically replaces files on a case-sensitive disk as if
 * letter case did not matter. A caller's path goes through resolve(), which turns it into the
 * spelling on disk, and the system calls then work on that spelling. New content is built under a
 * hidden name from tempPathBeside() in the target's folder and renamed over the target at the end,
 * so a failure before the rename leaves the old file untouched. Descriptor writes meet in
 * writeThrough(), which also consults the shared test hook. Low-level helpers answer false or an
 * errno value, and the whole-file operations turn that into exceptions carrying a technical text
 * and a Ukrainian one for the user.
 */
#include "platform/files/FileOps.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

// The base class receives the message as UTF-8, which is why workFileError() can decode what()
// with fromUtf8(); m_message keeps the QString itself.
FileError::FileError(const QString& message, const QString& userText, bool cannotWrite)
    : std::runtime_error(message.toStdString()), m_message(message), m_userText(userText), m_cannotWrite(cannotWrite) {}

// The texts are fragments without a capital or full stop, because failureText() puts them after a
// colon. Errors that mean the same to a user share one text, and an unlisted one shows its number
// so that it can still be looked up.
QString reasonOf(int error) {
    switch (error) {
    case ENOENT:
        return QStringLiteral("файл не знайдено");
    case EACCES:
    case EPERM:
        return QStringLiteral("немає прав доступу");
    case EROFS:
        return QStringLiteral("диск доступний лише для читання");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("на диску немає вільного місця");
    case EFBIG:
        return QStringLiteral("файл завеликий");
    case EISDIR:
        return QStringLiteral("це папка, а не файл");
    case ENOTDIR:
        return QStringLiteral("частина шляху не є папкою");
    case ENAMETOOLONG:
        return QStringLiteral("задовгий шлях до файлу");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("відкрито забагато файлів");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("файл зайнятий іншою програмою");
    case EIO:
        return QStringLiteral("помилка введення-виведення диска");
    case ENOLCK:
        return QStringLiteral("система не може більше тримати блокувань файлів");
    case EDEADLK:
        return QStringLiteral("дві програми чекали б одна на одну");
    default:
        return QStringLiteral("системна помилка %1").arg(error);
    }
}

// EDQUOT counts as a full disk because freeing files cures both; failureText() and isWriteError()
// rely on this grouping.
bool isNoSpace(int error) { return error == ENOSPC || error == EDQUOT; }

namespace {

QString shownPath(const QString& path) { return QDir::toNativeSeparators(path); }

// Begins with a space since failureText() appends it straight after a finished sentence.
const QString kMakeRoom = QStringLiteral(" Звільніть місце на диску й повторіть дію.");

}  // namespace

QString failureText(const QString& start, int error) {
    // Both values go into one arg() call, so a "%2" inside a file name in `start` is not mistaken
    // for a placeholder. With "Файл a.dbf не записано" and ENOSPC this gives "Файл a.dbf не
    // записано: на диску немає вільного місця." and the advice of kMakeRoom follows.
    const QString text = QStringLiteral("%1: %2.").arg(start, reasonOf(error));
    return isNoSpace(error) ? text + kMakeRoom : text;
}

QString cannotWriteText(const QString& path, int error) {
    return failureText(QStringLiteral("Файл %1 не записано").arg(shownPath(path)), error);
}

QString cannotCreateText(const QString& path, int error) {
    return failureText(QStringLiteral("Не вдається створити файл %1").arg(shownPath(path)), error);
}

namespace {

// The result is a temporary: constData() on it stays valid until the end of the full expression,
// long enough for a system call in the same statement but not for a stored pointer.
QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }

// One hook for the whole process, created empty on first use. It is returned by reference so that
// setWriteFaultForTesting() can assign to it.
WriteFaultHook& faultHook() {
    static WriteFaultHook hook;
    return hook;
}

// The file a descriptor writes, as the system names it: for the test hook only.
QString fileOf(int fd) {
    const QByteArray link = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd);
    char buf[4096];
    const ssize_t n = ::readlink(link.constData(), buf, sizeof buf);
    // readlink() adds no terminating zero, so the length must come from its result.
    return n > 0 ? QFile::decodeName(QByteArray(buf, int(n))) : QString();
}

// What the test hook makes of a write: the bytes that go through before it fails (`size` and an
// error of 0 when it does not).
std::pair<qint64, int> faultOf(int fd, qint64 size, qint64 offset) {
    const WriteFaultHook& hook = faultHook();
    // Without a hook the descriptor's name is not looked up, which spares ordinary writes a
    // readlink() each.
    if (!hook)
        return {size, 0};
    const WriteFault f = hook(fileOf(fd), size, offset);
    if (f.written < 0)
        return {size, 0};
    // The cut is capped at the size of the request. For a 512-byte write and a hook answer of
    // written = 100, error = 0, the result is {100, ENOSPC}: 100 bytes reach the file and then the
    // write fails. An answer of 512 or more still fails, after all the bytes have gone out.
    return {std::min(f.written, size), f.error != 0 ? f.error : ENOSPC};
}

// One write at `offset` (or the descriptor's position when it is negative) that goes on after short
// transfers and signals.
bool writeThrough(int fd, const char* data, qint64 size, qint64 offset) {
    const auto [allowed, error] = faultOf(fd, size, offset);
    qint64 done = 0;
    // `done` carries the progress over short transfers: if 300 of 512 bytes were taken, the next
    // round starts at data + 300 and asks for 212. With an explicit offset the file position
    // advances by the same amount, while write() moves the descriptor's position itself.
    while (done < allowed) {
        const ssize_t n = offset < 0 ? ::write(fd, data + done, size_t(allowed - done))
                                     : ::pwrite(fd, data + done, size_t(allowed - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = ENOSPC;  // the system took nothing: there is no room left
            return false;
        }
        done += n;
    }
    // Reached after the permitted bytes are really in the file, so a simulated failure leaves a
    // partly written file as a real one would. errno is set last for callers to read.
    if (error != 0) {
        errno = error;
        return false;
    }
    return true;
}

// The user's text depends on whether the path exists at this moment: a folder given in place of a
// file, say, is reported as one that cannot be opened, not as missing. Being noreturn, it lets
// callers carry on without a return after it.
[[noreturn]] void cannotOpen(const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    throw FileError(QStringLiteral("Cannot open file %1").arg(shown),
                    QFileInfo::exists(path) ? QStringLiteral("Не вдається відкрити файл %1.").arg(shown)
                                            : QStringLiteral("Файл %1 не знайдено.").arg(shown));
}
// Leaves the cannotWrite flag at its default, so isWriteFailure() answers false for these errors.
// copyFile() throws its own FileError where the write itself may be at fault.
[[noreturn]] void cannotCreate(const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    throw FileError(QStringLiteral("Cannot create file %1").arg(shown),
                    QStringLiteral("Не вдається створити файл %1.").arg(shown));
}

// stat() follows symbolic links, so a link to a regular file passes and a folder does not. `st` is
// filled in only when the answer is true.
bool isRegularFile(const QString& path, struct stat* st = nullptr) {
    struct stat s;
    if (::stat(nativePath(path).constData(), &s) != 0 || !S_ISREG(s.st_mode))
        return false;
    if (st)
        *st = s;
    return true;
}

// How a copy went: 0, or the error of the write (or the creation) that failed, or -1 when the source
// could not be read.
constexpr int kSourceUnreadable = -1;

// Copies the bytes of `from` into the new file `temp` and gives it the source's modification time.
// The caller removes `temp` when this fails.
int copyContents(int in, const struct stat& st, const QString& temp) {
    // O_EXCL makes the open fail if something has taken the name since it was chosen, so a file of
    // another process is not overwritten.
    const int out = ::open(nativePath(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0)
        return errno;
    static constexpr qint64 kBlock = 1 << 18;
    QByteArray buffer(kBlock, Qt::Uninitialized);
    int result = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), size_t(kBlock));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // A read error gets its own code, which no errno value can equal since those are
            // positive; copyFile() uses it to blame the source instead of the target.
            result = kSourceUnreadable;
            break;
        }
        if (n == 0)
            break;
        if (!writeAll(out, buffer.constData(), n)) {
            result = errno;
            break;
        }
    }
    // Keep the modification time to the nanosecond: other programs judge a table by it.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    // Must come after the last write, because each write sets the modification time to the
    // present.
    if (result == 0 && ::futimens(out, times) != 0)
        result = errno;
    // closeWritten() stands first in the condition so that the descriptor is closed on failure
    // too; its own error counts only when nothing failed earlier.
    if (!closeWritten(out) && result == 0)
        result = errno;
    return result;
}

// Whether a failure to make a file is one of writing it rather than of where it was to go.
bool isWriteError(int error) { return isNoSpace(error) || error == EIO || error == EFBIG; }

QString joined(const QString& folder, const QString& name) {
    if (folder.isEmpty())
        return name;
    // Keeps the root from doubling its slash: "/" and "data" give "/data", not "//data".
    if (folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

}  // namespace

QString findInFolder(const QString& folder, const QString& name) {
    if (name.isEmpty())
        return {};
    const QString dir = folder.isEmpty() ? QStringLiteral(".") : folder;
    // The exact spelling is tried first, both to spare reading the folder and so that "A.dbf" is
    // not answered with "a.dbf" when both exist.
    if (QFileInfo::exists(joined(dir, name)))
        return name;
    const QStringList entries =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // If several entries differ from `name` only in case, the first in the listing is taken. The
    // result is the entry's bare name, not a path.
    for (const QString& e : entries)
        if (QString::compare(e, name, Qt::CaseInsensitive) == 0)
            return e;
    return {};
}

QString findTableFile(const QString& folder, const QString& name) {
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == u"." || name == u"..")
        return {};
    const QDir dir(folder);
    for (const QString& candidate : {name, name + QStringLiteral(".dbf")}) {
        const QString found = findInFolder(folder, candidate);
        // The isFile() test lets the search go on when a folder bears the name: for "fplat" beside
        // a folder fplat and a file fplat.dbf, the first candidate hits the folder and is passed
        // over, and the second gives the file.
        if (!found.isEmpty() && QFileInfo(dir.filePath(found)).isFile())
            return dir.filePath(found);
        // A name that already ends in ".dbf" is not tried with a second one, so "a.dbf" never
        // finds "a.dbf.dbf".
        if (candidate.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive))
            break;
    }
    return {};
}

QString resolve(const QString& path) {
    // A path that exists as spelled is returned unchanged, without a walk through its folders.
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const QString p = QDir::fromNativeSeparators(path);
    const bool absolute = p.startsWith(u'/');
    const QStringList parts = p.split(u'/', Qt::SkipEmptyParts);
    QString out = absolute ? QStringLiteral("/") : QString();
    bool lost = false;  // once a folder is missing, nothing below it can be found
    for (const QString& part : parts) {
        QString name = part;
        // Each part is looked up in the folder found so far. With /data/fplat.dbf on disk,
        // "/Data/FPLAT.DBF" first finds "data" in "/", then "fplat.dbf" in "/data". The parts "."
        // and ".." are steps, not names, and are copied as they are.
        if (!lost && part != u"." && part != u"..") {
            const QString found = findInFolder(out.isEmpty() ? QStringLiteral(".") : out, part);
            if (found.isEmpty())
                lost = true;
            else
                name = found;
        }
        out = out.isEmpty() ? name : joined(out, name);
    }
    // Splitting drops a final slash, so it is put back for callers that gave one.
    if (p.endsWith(u'/') && !out.endsWith(u'/'))
        out += u'/';
    return out;
}

bool exists(const QString& path) { return isRegularFile(resolve(path)); }

QString tempPathBeside(const QString& target) {
    // Shared by all threads: the atomic counter gives simultaneous calls different numbers, and
    // the process id keeps two running programs apart.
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
        // lstat() does not follow links, so even a dangling link counts as taken. The name is only
        // looked at, not reserved, so whoever creates the file should open it with O_EXCL.
        if (::lstat(nativePath(candidate).constData(), &st) != 0)
            return candidate;
    }
}

bool isTempPathBeside(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    if (!name.startsWith(u'.') || !name.endsWith(QLatin1String(".tmp")))
        return false;
    // For ".fplat.dbf.4711-0.tmp" the stem is ".fplat.dbf.4711-0", its last dot is at 10, and
    // "4711-0" splits into two runs of digits. The process number is not compared with the running
    // one, so files left by an earlier run match as well.
    const QStringView stem = QStringView(name).chopped(4);
    const qsizetype dot = stem.lastIndexOf(u'.');
    const QStringView numbers = stem.mid(dot + 1);
    const qsizetype dash = numbers.indexOf(u'-');
    const auto digits = [](QStringView v) {
        return !v.isEmpty() && std::all_of(v.begin(), v.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    // dot > 0 demands a second dot after the leading one: ".4711-0.tmp" has no file name between
    // them and is refused.
    return dot > 0 && dash > 0 && digits(numbers.left(dash)) && digits(numbers.mid(dash + 1));
}

QString writeBeside(const QString& target, const QByteArray& bytes) {
    // Another process may take the fresh name between the look and the open: take the next one.
    QString temp;
    int fd = -1;
    for (int attempt = 0; attempt < 10 && fd < 0; ++attempt) {
        temp = tempPathBeside(target);
        fd = ::open(nativePath(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken is worth another try; a missing folder or a lack of permission
        // would fail the same way each time.
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return QString();
    // The sync comes before the caller's rename, so that the new name does not come to stand for
    // data that has not reached the disk.
    bool written = writeAll(fd, bytes.constData(), bytes.size()) && ::fsync(fd) == 0;
    // Saved at once, because closing and unlinking may overwrite errno; it has meaning only when
    // `written` is false.
    int error = errno;
    if (!closeWritten(fd) && written) {
        written = false;
        error = errno;
    }
    if (written)
        return temp;
    ::unlink(nativePath(temp).constData());
    errno = error;
    return QString();
}

QString canonicalPath(const QString& path) {
    if (path.isEmpty())
        return {};
    // The path is made absolute and its ".." folded as text before the lookup, so the loop below
    // climbs through plain folder names.
    const QString onDisk = resolve(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    // The deepest folder that exists is asked for its real path; what lies below it is not there
    // yet and keeps its spelling.
    QString head = onDisk;
    QStringList tail;
    // Climbs until something exists. For "/data/new/x.dbf" with only /data present, `tail` becomes
    // "new", "x.dbf" and `head` "/data"; prepending keeps the parts in their order. The root is
    // its own parent, which ends the loop.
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
        // Device and inode together identify a folder whatever text led to it, so links and
        // spellings need no comparison of strings.
        if (!candidate.isEmpty() && ::stat(nativePath(candidate).constData(), &st) == 0 && st.st_dev == want.st_dev &&
            st.st_ino == want.st_ino)
            return true;
    }
    return false;
}

WorkFileError::WorkFileError(const QString& technical, const QString& user, bool cannotWrite)
    : std::runtime_error(technical.toStdString()), m_user(user), m_cannotWrite(cannotWrite) {}

WorkFileError workFileError(const std::exception& e, const QString& work, const QString& target) {
    // In a hidden work folder the file already bears the target's own name, so only a hidden
    // file's bare name has to be replaced in the texts.
    const bool hidden = QFileInfo(work).fileName().startsWith(u'.');  // named by tempPathBeside
    const auto named = [&](QString text) {
        // Full paths go before the bare name: replacing the name first would change the path
        // inside the text, and the path would no longer be found.
        text.replace(QDir::toNativeSeparators(work), QDir::toNativeSeparators(target));
        text.replace(work, target);
        if (hidden)
            text.replace(QFileInfo(work).fileName(), QFileInfo(target).fileName());
        return text;
    };
    return WorkFileError(named(QString::fromUtf8(e.what())), named(text::userMessageOf(e)), text::isWriteFailure(e));
}

void writeWhole(const QString& target, const std::function<void(const QString& workPath)>& write, WorkName name) {
    const QString onDisk = resolve(target);
    QString workFolder;  // the hidden folder of a work file that keeps the target's name
    QString work = tempPathBeside(onDisk);
    // For "/d/fplat.dbf" the folder is named like "/d/.fplat.dbf.4711-0.tmp" and the work file is
    // fplat.dbf inside it. Both lie on the target's file system, which the final rename needs.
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
    try {
        write(work);
    } catch (const std::exception& e) {
        clean();
        throw workFileError(e, work, target);
    }
    // A writer that returns normally but leaves no regular file at the work path fails here too,
    // before the target is touched.
    if (!isRegularFile(work) || ::rename(nativePath(work).constData(), nativePath(onDisk).constData()) != 0) {
        const int err = errno;
        clean();
        throw WorkFileError(QStringLiteral("Cannot create file %1: %2")
                                .arg(QDir::toNativeSeparators(target), QString::fromLocal8Bit(std::strerror(err))),
                            QStringLiteral("Неможливо створити файл %1").arg(QDir::toNativeSeparators(target)));
    }
    // After the rename the folder goes with whatever else the writer put beside its table.
    if (!workFolder.isEmpty())
        QDir(workFolder).removeRecursively();
}

void replaceFile(const QString& temp, const QString& target) {
    // Rename onto the spelling already on disk: one rename replaces it, and readers never see the
    // table missing. Only a target that does not exist in any spelling takes the given one.
    const QString onDisk = resolve(target);
    // `temp` must be on the target's file system, as rename() cannot cross to another. On failure
    // `temp` is deleted, so the caller must not use it after the exception.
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
    // The source is opened before any folder is created, so one that cannot be read leaves no
    // empty folders behind.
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
    const int result = copyContents(in, st, temp);
    ::close(in);
    if (result != 0) {
        ::unlink(nativePath(temp).constData());
        if (result == kSourceUnreadable)
            cannotOpen(from);
        // Why, in the user's words: no space, no permission, a disk that is read-only.
        throw FileError(QStringLiteral("Cannot create file %1: %2")
                            .arg(shownPath(to), QString::fromLocal8Bit(std::strerror(result))),
                        cannotCreateText(to, result), isWriteError(result));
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
    // With fplat.dbf on disk and "Fplat.DBF" asked for, resolve() leads back to the source itself,
    // and renaming it onto its own name would change nothing. The spelling the caller gave is used
    // instead.
    if (isRegularFile(target, &tst) && tst.st_dev == st.st_dev && tst.st_ino == st.st_ino)
        target = joined(folder, QFileInfo(to).fileName());

    if (::rename(nativePath(source).constData(), nativePath(target).constData()) == 0)
        return;
    // EXDEV means the two paths are on different file systems, the one failure that copying can
    // get round.
    if (errno != EXDEV)
        cannotCreate(to);
    // copyFile() throws on failure, so the source is unlinked only once the copy stands in its
    // place.
    copyFile(source, target);
    ::unlink(nativePath(source).constData());
}

bool deleteFile(const QString& path) {
    const QString p = resolve(path);
    // Keeps folders out. For a symbolic link to a file the test looks at the file, but unlink()
    // removes the link and leaves the file alone.
    if (!isRegularFile(p))
        return false;
    return ::unlink(nativePath(p).constData()) == 0;
}

bool readAt(int fd, char* data, qint64 size, qint64 offset) {
    while (size > 0) {
        const ssize_t n = ::pread(fd, data, size_t(size), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the file ended before `size` bytes were read; the front of the buffer may
        // already have been filled by then.
        if (n <= 0)
            return false;
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

bool writeAt(int fd, const char* data, qint64 size, qint64 offset) {
    // A negative offset would make writeThrough() write at the descriptor's position, so it is
    // raised to 0.
    return writeThrough(fd, data, size, std::max<qint64>(0, offset));
}

bool writeAll(int fd, const char* data, qint64 size) { return writeThrough(fd, data, size, -1); }

bool closeWritten(int fd) {
    // Linux closes the descriptor whatever close() answers, so it is never retried.
    return ::close(fd) == 0 || errno == EINTR;
}

// An empty hook switches the simulation off. The hook has no lock, so set it while no other thread
// is writing.
void setWriteFaultForTesting(WriteFaultHook hook) { faultHook() = std::move(hook); }

}  // namespace files
