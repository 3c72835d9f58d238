#pragma once
// What the estimates register offers its entry dialogs: the chosen kind of schedule and the writer
// that stores the current row of dm->dxMemZvdb_gg into the year table of that kind. The dialogs
// see the open register only through this interface.

#include <QString>

struct RowImage;

class QObject;

namespace est {

// The hidden column of dm->dxMemZvdb_gg with the record number of each row in the year table
// (null on a row not yet stored). The writer sets it on a row it has just inserted; a dialog that
// edits a row leaves it alone.
inline const QString kRecNoColumn = QStringLiteral("RECNO");
// The running number "№ з/п" the grids show (1, 2, 3, ... as loaded).
inline const QString kRecIdColumn = QStringLiteral("RecId");

class KoshtContext {
public:
    virtual ~KoshtContext() = default;

    // The kind of schedule, 1, 2 or 3, and the text of the kind field.
    virtual int kind() const = 0;
    virtual QString kindText() const = 0;

    // Stores the current row of dm->dxMemZvdb_gg: a new record when settings().FormMode is 1, else
    // the record the row was loaded from, while that record still holds `Read` (the row as the
    // dialog read it, before its edit), with its old key (OldKpol, OldKpk, OldKfk, OldKekv, OldSk)
    // as a guard too. Throws when the store failed; the working set then agrees with the table.
    virtual void acSaveDExecute(QObject* Sender, int OldKpol, int OldKpk, int OldKfk, int OldKekv, int OldSk,
                                const RowImage& Read) = 0;
};

// The open register (nullptr when none is open).
KoshtContext* koshtRegister();
void setKoshtRegister(KoshtContext* context);

}  // namespace est
