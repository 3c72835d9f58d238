#include "platform/dbf/HeldLocks.h"

#include <vector>

#include <pthread.h>

namespace dbf {

namespace {

thread_local int t_locks = 0;
thread_local std::vector<std::function<void()>> t_waiting;

void forgetInChild() {
    t_locks = 0;
    t_waiting.clear();
}
[[maybe_unused]] const int g_atFork = ::pthread_atfork(nullptr, nullptr, forgetInChild);

void run(const std::function<void()>& tell) noexcept {
    try {
        tell();
    } catch (...) {
    }
}

}  // namespace

void noteTableLockTaken() noexcept { ++t_locks; }

void noteTableLockLetGo() noexcept {
    // A lock inherited from the parent of a forked copy goes uncounted.
    if (t_locks > 0)
        --t_locks;
    // What is told may take and let go of locks of its own: each round takes what waits now, and
    // what a tell puts off meanwhile comes after it.
    while (t_locks == 0 && !t_waiting.empty()) {
        std::vector<std::function<void()>> waiting;
        waiting.swap(t_waiting);
        for (const auto& tell : waiting)
            run(tell);
    }
}

bool tableLocksHeldHere() noexcept { return t_locks > 0; }

void afterTableLocks(std::function<void()> tell) {
    if (t_locks == 0) {
        run(tell);
        return;
    }
    t_waiting.push_back(std::move(tell));
}

}  // namespace dbf
