/*
 * Extends the grid protocol with a delete under a caller's question and with values set from
 * outside the cell editor, and holds checks for account and MFO codes that refuse by throwing.
 */
#include "refbooks/GridBookEx.h"

#include "data/CodeChecks.h"
#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"

void TGridBookEx::DeleteAsking(const QString& question) {
    MemTable& c = cache();
    if (c.currentRow() < 0 || currentState() != Stored)
        return;
    if (!ia::ui().warningYesNo(question))
        return;
    deleteCurrentRecord();
}

void TGridBookEx::pickIntoCell(const QString& field, const QVariant& value) {
    MemTable& c = cache();
    if (c.currentRow() < 0)
        return;
    const QVariant posted = postedValue(field, value);
    // Must come before setValue: the UPDATE finds its record by the key the cache still holds.
    if (currentState() == Stored)
        ValidateCell(field, posted);  // throws to refuse; nothing changed then
    c.setValue(field, posted);
    c.post();
}

bool cacheHasCode(const MemTable& cache, const QString& field, qint64 code) {
    const int col = cache.fieldIndex(field);
    if (col < 0)
        return false;
    for (int row = 0; row < cache.rowCount(); ++row) {
        const QVariant v = cache.value(row, col);
        // Without the null test an empty cell would convert to 0 and match code 0.
        if (!v.isNull() && v.toLongLong() == code)
            return true;
    }
    return false;
}

void checkAccount(const QString& mfo, const QString& account) {
    // Five characters are refused here; six go on to the key check.
    if (account.size() <= 5)
        throw BookCheckError(QStringLiteral("Не повністю заданий рахунок!"));
    if (!IsAccountKeyValid(mfo, account))
        throw BookCheckError(QStringLiteral("Помилка значення рахунку!"));
}

void checkMfoCell(const QString& text, const QVariant& value) {
    if (text.isEmpty())
        throw BookCheckError(QStringLiteral("Невірний код МФО!"));
    // A value that is no number converts to 0 and is looked up as 0.
    if (!cacheHasCode(dm->dxMemR_ZPB, QStringLiteral("Mfo"), value.toLongLong()))
        throw BookCheckError(QStringLiteral("Код МФО відсутній в довіднику!"));
}
