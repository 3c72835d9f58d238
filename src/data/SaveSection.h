#pragma once
// The part of a save that must not share its tables with another copy of the program: the checks
// that read other rows (a number unique per account and date, a commitment's remainder, the next
// free number, a duplicate key) and the write, run while a SaveSection lives. It holds the save
// lock of the tables concerned (dbf::SaveLock) and holds back the boxes shown meanwhile (a check's
// refusal, the writer's "stored" message) until the tables are free again, so another copy never
// waits while a user reads a box; nothing in the section may ask the user anything.
//
//     {
//         const SaveSection section(dm->data(), {QStringLiteral("QV")});
//         if (numberTaken()) { ErrorMessage(...); return; }   // shown when the section ends
//         writer.store();
//     }

#include "platform/dbf/SaveLock.h"
#include "platform/interaction/HeldBoxes.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace sql {
class Connection;
}

class SaveSection {
public:
    // Locks the tables `tables` (as statements name them) of the connection's folder, waiting for
    // another copy's save to them to end. Throws dbf::DbfError when a table cannot be locked.
    SaveSection(const sql::Connection& connection, const QStringList& tables);

    // Lets go of the lock, then shows the boxes held: first what was found of the tables while
    // they were locked (a table cut short, damaged at its first write: told once the last table
    // lock goes, in the words true after the write), then the section's own, its "stored" among
    // them. Every save that holds back its boxes ends here.
    ~SaveSection();
    SaveSection(const SaveSection&) = delete;
    SaveSection& operator=(const SaveSection&) = delete;

private:
    // Made first and gone last: the held boxes come out once the lock is let go.
    ia::HeldBoxes m_boxes;
    std::optional<dbf::SaveLock> m_lock;
};
