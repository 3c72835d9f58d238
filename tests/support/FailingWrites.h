#pragma once
// Writes that fail as they do on a full disk or a failing medium, where a real one cannot be had:
// one chosen write of the program's files (files::setWriteFaultForTesting), or every write past a
// file's room. A test goes through each stage of a write by failing the first, the second, ...
// write until the operation no longer meets the failure.

#include "platform/files/FileOps.h"

#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <memory>

namespace failtest {

struct Counts {
    int seen = 0;        // writes to the files concerned
    bool struck = false;  // the chosen one came and failed
};

// Whether `file`, as the system names it, is the file `name` (letter case aside; an empty name
// means every file, the work files of a replacement included).
inline bool concerns(const QString& file, const QString& name) {
    return name.isEmpty() || QFileInfo(file).fileName().compare(name, Qt::CaseInsensitive) == 0;
}

// The `nth` write (from 1) to the file named `name` puts `kept` of its bytes in and fails with
// `error`; the writes before and after it go through.
class FailingWrite {
public:
    explicit FailingWrite(int nth, int error = ENOSPC, qint64 kept = 0, const QString& name = QString())
        : m_counts(std::make_shared<Counts>()) {
        files::setWriteFaultForTesting([counts = m_counts, nth, error, kept, name](const QString& file, qint64 size,
                                                                                  qint64) -> files::WriteFault {
            if (!concerns(file, name) || ++counts->seen != nth)
                return {};
            counts->struck = true;
            return {std::min(kept, size), error};
        });
    }
    ~FailingWrite() { files::setWriteFaultForTesting({}); }
    FailingWrite(const FailingWrite&) = delete;
    FailingWrite& operator=(const FailingWrite&) = delete;

    bool struck() const { return m_counts->struck; }
    int seen() const { return m_counts->seen; }

private:
    std::shared_ptr<Counts> m_counts;
};

// A disk that fills up under the files named `name`: they may not grow past `limit` bytes. A write
// that would takes what fits and fails with ENOSPC, as the system does when the disk is full;
// writes over bytes a file already has go through.
class FullDisk {
public:
    FullDisk(const QString& name, qint64 limit) : m_counts(std::make_shared<Counts>()) {
        files::setWriteFaultForTesting([counts = m_counts, name, limit](const QString& file, qint64 size,
                                                                       qint64 offset) -> files::WriteFault {
            if (!concerns(file, name))
                return {};
            ++counts->seen;
            const qint64 at = offset < 0 ? QFileInfo(file).size() : offset;
            if (at + size <= std::max(limit, QFileInfo(file).size()))
                return {};
            counts->struck = true;
            return {std::max<qint64>(0, limit - at), ENOSPC};
        });
    }
    ~FullDisk() { files::setWriteFaultForTesting({}); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool struck() const { return m_counts->struck; }

private:
    std::shared_ptr<Counts> m_counts;
};

}  // namespace failtest
