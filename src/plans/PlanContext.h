#pragma once
// What the register of plans of use offers its entry windows: the appropriation-level code its
// field holds and the writer that stores the current row of dm->dxMemPvdb_gg. The entry windows
// see the open register only through this interface.

#include <QString>

struct RowImage;

class QObject;

namespace plans {

// The hidden column of dm->dxMemPvdb_gg with the record number of each row in the year table
// (null on a row not yet stored). The writer sets it on a row it has just inserted; an entry
// window leaves it alone.
inline const QString kRecNoColumn = QStringLiteral("RECNO");
// The running number "№ з/п" the grid shows (1, 2, 3, ... as loaded).
inline const QString kRecIdColumn = QStringLiteral("RecId");

class PlanContext {
public:
    virtual ~PlanContext() = default;

    // The register's appropriation-level code (KEKVB) as its field shows it.
    virtual QString cxKekvb() const = 0;

    // Stores the current row of dm->dxMemPvdb_gg, just posted by an entry window: FormMode 1
    // appends it (with its message), 0 updates the stored row the window was opened on, found by
    // its record while that record still holds `Read` (the row as the window read it, before its
    // edit), with the old key as a guard too. Throws when the store failed; the working set then
    // agrees with the table (an added row is removed; after a failed edit the set is loaded again).
    virtual void acSaveDExecute(QObject* Sender, int Kpol, int Kpk, int Kfk, int Kekvb, int Kekv, int Sk,
                                const RowImage& Read) = 0;
};

// The open register (nullptr when none is open).
PlanContext* planRegister();
void setPlanRegister(PlanContext* context);

}  // namespace plans
