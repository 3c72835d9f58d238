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

namespace sql {
class Connection;
}

class SaveSection {
public:
    // Locks the tables `tables` (as statements name them) of the connection's folder, waiting for
    // another copy's save to them to end. Throws dbf::DbfError when a table cannot be locked.
    SaveSection(const sql::Connection& connection, const QStringList& tables);

private:
    // Made first and gone last: the held boxes come out once the lock is let go.
    ia::HeldBoxes m_boxes;
    dbf::SaveLock m_lock;
};
