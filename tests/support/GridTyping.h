#pragma once
// Typing into a grid's cell as the user does: the cell's editor opened, the text typed, the edit
// committed (and cancelled again when the grid refused it).

#include "platform/widgets/DataGrid.h"

#include <QLineEdit>
#include <QString>

namespace gridtyping {

// False when the cell cannot be edited or the grid refused the text.
inline bool typeIntoCell(DataGrid& grid, int row, const QString& field, const QString& text) {
    if (!grid.editCell(row, grid.columnOf(field)))
        return false;
    auto* line = qobject_cast<QLineEdit*>(grid.editor());
    if (!line)
        line = qobject_cast<QLineEdit*>(grid.editor()->focusProxy());
    line->setText(text);
    const bool ok = grid.commitEdit();
    if (!ok)
        grid.cancelEdit();
    return ok;
}

}  // namespace gridtyping
