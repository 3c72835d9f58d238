#pragma once
// Two copies of the program on one data folder, as two processes forked from the test, while the
// first one's box is open: the first runs its work up to the first text it gives the damage
// teller (the warning box of a table found damaged) and stays there, as a user who has not yet
// closed the box; meanwhile the second runs its work. Only then is the first one's box closed.
// A second copy that waits for a lock the first holds is given a bounded time here, not the
// test's whole run.

#include "platform/dbf/DbfFile.h"

#include <functional>

#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace boxopen {

struct Outcome {
    bool boxShown = false;          // the first copy came to its box
    bool secondDoneMeanwhile = false;  // the second copy's work ended while that box was open
    bool firstEndedWell = false;    // each copy's work returned (and the copy exited 0)
    bool secondEndedWell = false;
};

namespace detail {

// The byte that comes on `fd` within `ms` milliseconds; 0 when none came.
inline char awaitByte(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    char c = 0;
    if (::poll(&p, 1, ms) != 1 || ::read(fd, &c, 1) != 1)
        return 0;
    return c;
}

// Forks a copy that runs `job` and then sends 'E' up `up`; it exits 2 when the job threw.
inline pid_t start(int up, const std::function<void()>& job) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    int status = 0;
    try {
        job();
        (void)!::write(up, "E", 1);
    } catch (...) {
        status = 2;
    }
    ::_exit(status);
}

// Whether the copy ended with exit status 0 within a minute; one that did not is ended.
inline bool endedWell(pid_t pid) {
    if (pid <= 0)
        return false;
    int status = 0;
    for (int i = 0; i < 600; ++i) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (r < 0)
            return false;
        ::usleep(100 * 1000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return false;
}

}  // namespace detail

// Runs `first` in one copy, whose damage teller keeps its first box open, and `second` in another
// once that box is open; gives what came of it. `second` is given `waitMs` milliseconds.
inline Outcome whileTheBoxIsOpen(const std::function<void()>& first, const std::function<void()>& second,
                                 int waitMs = 10000) {
    using namespace detail;
    Outcome out;
    int up[2], go[2], done[2];
    if (::pipe(up) != 0 || ::pipe(go) != 0 || ::pipe(done) != 0)
        return out;
    const pid_t a = start(up[1], [&] {
        dbf::setDamageTeller([&](const QString&) {
            (void)!::write(up[1], "B", 1);
            char closed = 0;
            (void)!::read(go[0], &closed, 1);
        });
        first();
    });
    out.boxShown = awaitByte(up[0], 60000) == 'B';
    pid_t b = -1;
    if (out.boxShown) {
        b = start(done[1], [&] {
            dbf::setDamageTeller([](const QString&) {});
            second();
        });
        out.secondDoneMeanwhile = awaitByte(done[0], waitMs) == 'E';
    }
    (void)!::write(go[1], "G", 1);  // the box is closed
    out.secondEndedWell = endedWell(b);
    out.firstEndedWell = endedWell(a);
    for (int fd : {up[0], up[1], go[0], go[1], done[0], done[1]})
        ::close(fd);
    return out;
}

}  // namespace boxopen
