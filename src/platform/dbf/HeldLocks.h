#pragma once
// The table locks this thread holds: the header locks of appends, changes in place and
// replacements (a statement's run of changes included), and the save locks. Another copy of the
// program that writes one of those tables waits as long as one is held, so nothing that waits for
// a person may run meanwhile: what a lock holder has to tell the user (a table found damaged at
// its first write, a table cut short) is put off until the thread holds no table lock any more,
// and is then told in its order. Nothing put off is dropped, but for a finding told again (below).
//
// A process forked from this one is another copy of the program: it holds none of these locks,
// and what this one put off is not its to tell.

#include <QString>

#include <functional>

namespace dbf {

// Counted by whoever takes and lets go of a table lock (DbfFile, TableLock, SaveLock). The last
// lock let go runs what was put off meanwhile (see afterTableLocks), before this returns.
void noteTableLockTaken() noexcept;
void noteTableLockLetGo() noexcept;

// Whether this thread holds any table lock now.
bool tableLocksHeldHere() noexcept;

// Runs `tell` now when this thread holds no table lock, else once the last one it holds is let
// go. `tell` must not throw; a failure of it is swallowed.
void afterTableLocks(std::function<void()> tell);

// The same for what is told of one finding, named by `finding` (the first line of its text: the
// file and what was found in it). A finding waiting already is told once, by the later `tell`
// (which knows more: the write that put the header right after the read that found the cut), in
// the place of the first. A finding told already in the action running (see FindingsOfAction) is
// not told again in it.
void afterTableLocks(const QString& finding, std::function<void()> tell);

// One action of the user, while it lives on this thread (the innermost of those alive counts):
// each finding is told once in it, whichever of its reads and writes came upon it.
class FindingsOfAction {
public:
    FindingsOfAction();
    ~FindingsOfAction();
    FindingsOfAction(const FindingsOfAction&) = delete;
    FindingsOfAction& operator=(const FindingsOfAction&) = delete;
};

}  // namespace dbf
