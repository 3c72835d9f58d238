#pragma once
// A child process that runs an import's writes and dies at one moment of them, as a process
// killed there would: a stage of the table merge (a row's number with MergeStage::Row), or a
// write of an append. The parent waits for it and then looks at what the kill left.

#include "estimates/TableMerge.h"
#include "platform/dbf/DbfFile.h"

#include <functional>

#include <sys/types.h>
#include <unistd.h>

namespace killtest {

using est::files::MergeStage;

// The moment the child dies at; the hooks are plain functions, so it stands in globals.
inline MergeStage g_stage = MergeStage::Locked;
inline int g_row = 0;
inline int g_writesLeft = 0;

inline void dieAtStage(MergeStage stage, int row) {
    if (stage == g_stage && (stage != MergeStage::Row || row == g_row))
        ::_exit(0);
}
inline void dieAtWrite(int) {
    if (--g_writesLeft == 0)
        ::_exit(0);
}

// Forks a child that runs `writes` and dies (exit status 0) at `stage` (at row `row` with
// MergeStage::Row) or, with `write` > 0, at that write of an append instead. A child the moment
// never came to exits with 1, one whose writes threw with 2. Returns the child's id to the
// parent (negative where the fork failed); the child never returns.
inline pid_t forkDyingAt(MergeStage stage, int row, int write, const std::function<void()>& writes) {
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    g_stage = write > 0 ? MergeStage::Row : stage;
    g_row = write > 0 ? -1 : row;
    g_writesLeft = write;
    est::files::setMergeHookForTesting(dieAtStage);
    if (write > 0)
        dbf::DbfFile::setWriteHookForTesting(dieAtWrite);
    try {
        writes();
    } catch (...) {
        ::_exit(2);
    }
    ::_exit(1);  // the moment never came
}

}  // namespace killtest
