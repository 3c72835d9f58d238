#pragma once
// Two copies of the program saving to one data folder at the same moment, as two processes forked
// from the test. Each copy runs a save as the user's F4 runs it (a window built and filled by the
// test before) and reports the texts it showed.
//
// The moment is made, not hoped for: the first copy stops as soon as it holds the save lock of its
// tables (before it reads anything under it); the second is started then, runs its save up to
// that lock and reports that it waits for it; only then does the first go on. So the second has
// passed every check it makes before its lock while the first had not yet written, as when both
// pressed F4 at once, and what it does under the lock decides. A copy that never comes to its
// lock (refused before it) simply ends, and the other goes on.

#include "platform/dbf/SaveLock.h"
#include "platform/interaction/ScriptedInteraction.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>

#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace twocopies {

// What one copy did: its exit status (0 when its save returned; 2 when it threw, `shown` then
// holding the exception's text) and the texts it showed, in order.
struct Copy {
    int status = -1;
    QStringList shown;
};

namespace detail {

// The hook runs in the child, so what it needs stands in globals of the child.
inline int g_signal = -1;   // child -> parent
inline int g_go = -1;       // parent -> child
inline bool g_first = false;

inline void hook(dbf::SaveLock::Moment moment) {
    if (g_first && moment == dbf::SaveLock::Moment::Held) {
        const char held = 'H';
        (void)!::write(g_signal, &held, 1);
        char go = 0;
        (void)!::read(g_go, &go, 1);
    } else if (!g_first && moment == dbf::SaveLock::Moment::Waiting) {
        const char waiting = 'W';
        (void)!::write(g_signal, &waiting, 1);
    }
}

struct Child {
    pid_t pid = -1;
    int signal = -1;  // the parent's end of the child's signals and report
    int go = -1;      // the parent's end of the go
};

inline void writeAll(int fd, const QByteArray& bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

// Forks a copy that runs `save`. The report after the signal byte: the texts shown, each ended by
// a 0x1E.
inline Child start(bool first, const std::function<QStringList()>& save) {
    int up[2], down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0)
        return {};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(up[0]);
        ::close(down[1]);
        g_signal = up[1];
        g_go = down[0];
        g_first = first;
        dbf::SaveLock::setHookForTesting(hook);
        int status = 0;
        QStringList shown;
        try {
            shown = save();
        } catch (const std::exception& e) {
            status = 2;
            shown = {QString::fromLocal8Bit(e.what())};
        } catch (...) {
            status = 2;
        }
        // A signal byte first, in case the save never came to its lock.
        QByteArray report(1, '.');
        for (const QString& s : shown)
            report += s.toUtf8() + '\x1e';
        writeAll(up[1], report);
        ::_exit(status);
    }
    ::close(up[1]);
    ::close(down[0]);
    return {pid, up[0], down[1]};
}

// Waits for the child's signal byte (false when it ended without one or a minute passed).
inline bool awaitSignal(const Child& c, char* got) {
    pollfd p{c.signal, POLLIN, 0};
    if (::poll(&p, 1, 60000) != 1)
        return false;
    return ::read(c.signal, got, 1) == 1;
}

inline Copy finish(const Child& c) {
    Copy copy;
    QByteArray report;
    char buffer[4096];
    for (;;) {
        pollfd p{c.signal, POLLIN, 0};
        if (::poll(&p, 1, 60000) != 1) {
            ::kill(c.pid, SIGKILL);
            break;
        }
        const ssize_t n = ::read(c.signal, buffer, sizeof buffer);
        if (n <= 0)
            break;
        report.append(buffer, n);
    }
    int status = 0;
    if (::waitpid(c.pid, &status, 0) == c.pid && WIFEXITED(status))
        copy.status = WEXITSTATUS(status);
    ::close(c.signal);
    ::close(c.go);
    // The report starts with the signal byte a copy that never locked writes.
    if (report.startsWith('.'))
        report.remove(0, 1);
    for (const QByteArray& s : report.split('\x1e'))
        if (!s.isEmpty())
            copy.shown << QString::fromUtf8(s);
    return copy;
}

}  // namespace detail

// What the two copies did, and whether the moment was made: the first held its lock while the
// second waited for it. A save that takes no lock never makes it.
struct AtOnce {
    Copy first, second;
    bool raced = false;
};

// Runs the two saves as two copies at once (see above) and gives what each did.
inline AtOnce saveAtOnce(const std::function<QStringList()>& first, const std::function<QStringList()>& second) {
    using namespace detail;
    AtOnce out;
    const Child a = start(true, first);
    char got = 0;
    if (awaitSignal(a, &got) && got == 'H') {
        const Child b = start(false, second);
        char waits = 0;
        out.raced = awaitSignal(b, &waits) && waits == 'W';
        const char go = 'G';
        (void)!::write(a.go, &go, 1);
        out.first = finish(a);
        out.second = finish(b);
        return out;
    }
    // The first never held a lock: the copies run one after the other.
    out.first = finish(a);
    out.second = finish(start(false, second));
    return out;
}

// The F4 of two entry windows at once: each copy saves its window and reports the texts `ui`
// showed meanwhile.
template <class Window>
AtOnce pressSaveAtOnce(ia::ScriptedInteraction& ui, Window& first, Window& second) {
    const auto save = [&ui](Window& w) {
        ui.clearShown();
        w.acSave->trigger();
        return ui.texts();
    };
    return saveAtOnce([&] { return save(first); }, [&] { return save(second); });
}

}  // namespace twocopies
