#include "platform/dbf/SaveLock.h"

#include "platform/dbf/DbfFile.h"
#include "platform/dbf/HeldLocks.h"
#include "platform/files/FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbf {

namespace {

// One byte at 2 GB - 2: no writer puts anything there in a table the program can read, and it lies
// well away from the header that appends lock. Locks on bytes a file does not have are allowed.
constexpr off_t kSaveByte = 0x7FFFFFFE;

SaveLock::Hook g_hook = nullptr;

struct Key {
    quint64 device = 0, inode = 0;
    bool operator==(const Key&) const = default;
};

// The save locks this thread holds, one per table file, with how many SaveLocks count in each.
struct Held {
    Key key;
    int fd = -1;
    int command = 0;
    int count = 0;
};
thread_local std::vector<Held> t_held;

// A process forked from this one is another copy of the program: it holds none of the locks of its
// parent, and its own saves wait for them. Its copies of the descriptors go (the parent's still
// keep the locks).
void forgetLocksInChild() {
    for (const Held& h : t_held)
        ::close(h.fd);
    t_held.clear();
}
[[maybe_unused]] const int g_atFork = ::pthread_atfork(nullptr, nullptr, forgetLocksInChild);

Held* heldOf(const Key& key) {
    for (Held& h : t_held)
        if (h.key == key)
            return &h;
    return nullptr;
}

Key keyOf(const struct stat& st) { return {quint64(st.st_dev), quint64(st.st_ino)}; }

QString systemText(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

[[noreturn]] void cannotOpen(const QString& path, int e) {
    throw DbfError(Fault::CannotRead, path, QStringLiteral("cannot open for a save: %1").arg(systemText(e)),
                   QStringLiteral("Не вдається відкрити таблицю %1: %2.")
                       .arg(QDir::toNativeSeparators(path), files::reasonOf(e)));
}

[[noreturn]] void cannotLock(const QString& path, int e) {
    throw DbfError(Fault::CannotWrite, path, QStringLiteral("cannot take the save lock: %1").arg(systemText(e)),
                   QStringLiteral("Не вдається заблокувати таблицю %1 для запису: %2.")
                       .arg(QDir::toNativeSeparators(path), files::reasonOf(e)));
}

struct flock saveRegion(short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kSaveByte;
    fl.l_len = 1;
    return fl;
}

// fcntl with the command, retried when interrupted.
int lockCall(int fd, int command, short type) {
    struct flock fl = saveRegion(type);
    int r;
    do
        r = ::fcntl(fd, command, &fl);
    while (r < 0 && errno == EINTR);
    return r;
}

// Takes the save byte of `fd`, waiting for another holder; the open file description's own lock
// where the kernel has them (see TableLock), else the process's. Returns the command that took
// it, to release it with, or -1 with errno set.
int lockSaveByte(int fd, short type) {
#ifdef F_OFD_SETLKW
    int tryCommand = F_OFD_SETLK, waitCommand = F_OFD_SETLKW;
    int r = lockCall(fd, tryCommand, type);
    if (r < 0 && errno == EINVAL) {  // a kernel without open file description locks
        tryCommand = F_SETLK;
        waitCommand = F_SETLKW;
        r = lockCall(fd, tryCommand, type);
    }
#else
    const int tryCommand = F_SETLK, waitCommand = F_SETLKW;
    int r = lockCall(fd, tryCommand, type);
#endif
    if (r == 0)
        return waitCommand;
    if (errno != EAGAIN && errno != EACCES)
        return -1;
    if (g_hook)
        g_hook(SaveLock::Moment::Waiting);
    if (lockCall(fd, waitCommand, type) != 0)
        return -1;
    return waitCommand;
}

void unlockSaveByte(int fd, int command) { lockCall(fd, command, F_UNLCK); }

void release(const Key& key) {
    for (auto it = t_held.begin(); it != t_held.end(); ++it) {
        if (!(it->key == key))
            continue;
        if (--it->count == 0) {
            unlockSaveByte(it->fd, it->command);
            ::close(it->fd);
            t_held.erase(it);
            noteTableLockLetGo();
        }
        return;
    }
}

int openFile(const QByteArray& native, int flags) {
    int fd;
    do
        fd = ::open(native.constData(), flags | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Locks the table at `path` for this thread, or counts once more in the lock it holds. Nothing
// when the path names no file.
std::optional<Key> acquire(const QString& path, bool* taken) {
    const QByteArray native = QFile::encodeName(path);
    for (;;) {
        // A write lock needs a descriptor open for writing; a table this user may only read takes
        // a read lock, which keeps the writing saves of others out just the same.
        short type = F_WRLCK;
        int fd = openFile(native, O_RDWR);
        if (fd < 0 && (errno == EACCES || errno == EROFS)) {
            type = F_RDLCK;
            fd = openFile(native, O_RDONLY);
        }
        if (fd < 0) {
            if (errno == ENOENT)
                return std::nullopt;
            cannotOpen(path, errno);
        }
        struct stat open {};
        if (::fstat(fd, &open) != 0) {
            const int e = errno;
            ::close(fd);
            cannotOpen(path, e);
        }
        const Key key = keyOf(open);
        if (Held* h = heldOf(key)) {
            ::close(fd);
            ++h->count;
            return key;
        }
        const int command = lockSaveByte(fd, type);
        if (command < 0) {
            const int e = errno;
            ::close(fd);
            cannotLock(path, e);
        }
        // The table may have been replaced while this waited: the lock must be on the file there now.
        struct stat named {};
        const bool found = ::stat(native.constData(), &named) == 0;
        const bool gone = !found && errno == ENOENT;
        if (found && keyOf(named) == key) {
            t_held.push_back({key, fd, command, 1});
            noteTableLockTaken();
            *taken = true;
            return key;
        }
        unlockSaveByte(fd, command);
        ::close(fd);
        if (gone)
            return std::nullopt;
    }
}

}  // namespace

SaveLock::SaveLock(const QStringList& tablePaths) { lockAll(tablePaths); }

SaveLock::SaveLock(const QString& folder, const QStringList& tableNames) {
    QStringList paths;
    for (const QString& name : tableNames) {
        const QString path = files::findTableFile(folder, name);
        if (!path.isEmpty())
            paths << path;
    }
    lockAll(paths);
}

void SaveLock::lockAll(QStringList paths) {
    for (QString& p : paths)
        p = files::resolve(p);
    std::sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
        const int byName = QFileInfo(a).fileName().compare(QFileInfo(b).fileName(), Qt::CaseInsensitive);
        return byName != 0 ? byName < 0 : a < b;
    });
    std::vector<Key> keys;
    bool taken = false;
    try {
        for (const QString& p : paths)
            if (const std::optional<Key> key = acquire(p, &taken))
                keys.push_back(*key);
    } catch (...) {
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            release(*it);
        throw;
    }
    for (const Key& k : keys)
        m_files.push_back({k.device, k.inode});
    if (taken && g_hook)
        g_hook(Moment::Held);
}

SaveLock::~SaveLock() {
    for (auto it = m_files.rbegin(); it != m_files.rend(); ++it)
        release(Key{it->first, it->second});
}

bool SaveLock::heldHere(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(files::resolve(path)).constData(), &st) != 0)
        return false;
    return heldOf(keyOf(st)) != nullptr;
}

void SaveLock::setHookForTesting(Hook hook) { g_hook = hook; }

}  // namespace dbf
