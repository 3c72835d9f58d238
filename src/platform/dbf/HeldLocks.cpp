#include "platform/dbf/HeldLocks.h"

#include <QSet>

#include <algorithm>
#include <vector>

#include <pthread.h>

namespace dbf {

namespace {

struct Waiting {
    QString finding;  // empty for a tell of no finding
    std::function<void()> tell;
};

thread_local int t_locks = 0;
thread_local std::vector<Waiting> t_waiting;
// The findings told in each action alive, innermost last.
thread_local std::vector<QSet<QString>> t_actions;

void forgetInChild() {
    t_locks = 0;
    t_waiting.clear();
    t_actions.clear();
}
[[maybe_unused]] const int g_atFork = ::pthread_atfork(nullptr, nullptr, forgetInChild);

bool toldInAction(const QString& finding) { return !t_actions.empty() && t_actions.back().contains(finding); }

void run(const Waiting& w) noexcept {
    try {
        if (!w.finding.isEmpty()) {
            if (toldInAction(w.finding))
                return;
            // An action that runs inside another is part of it: the one around it knows it told too.
            for (QSet<QString>& told : t_actions)
                told.insert(w.finding);
        }
        w.tell();
    } catch (...) {
    }
}

void tellOrPutOff(Waiting w) {
    if (t_locks == 0) {
        run(w);
        return;
    }
    if (!w.finding.isEmpty()) {
        const auto same = std::find_if(t_waiting.begin(), t_waiting.end(),
                                       [&](const Waiting& o) { return o.finding == w.finding; });
        if (same != t_waiting.end()) {
            same->tell = std::move(w.tell);
            return;
        }
    }
    t_waiting.push_back(std::move(w));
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
        std::vector<Waiting> waiting;
        waiting.swap(t_waiting);
        for (const Waiting& w : waiting)
            run(w);
    }
}

bool tableLocksHeldHere() noexcept { return t_locks > 0; }

void afterTableLocks(std::function<void()> tell) { tellOrPutOff({QString(), std::move(tell)}); }

void afterTableLocks(const QString& finding, std::function<void()> tell) {
    tellOrPutOff({finding, std::move(tell)});
}

FindingsOfAction::FindingsOfAction() { t_actions.emplace_back(); }

FindingsOfAction::~FindingsOfAction() {
    if (!t_actions.empty())
        t_actions.pop_back();
}

}  // namespace dbf
