#pragma once
// A user in a book's picker: reads the codes the grid lists, goes down to one of them and presses
// Enter (the picker stays open and is cancelled when the code is not listed).

#include "refbooks/clBookFrame.h"
#include "platform/widgets/DataGrid.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QDialog>
#include <QStringList>
#include <QTableView>

namespace support {

// The handler of the picker's modal run for ScriptedInteraction::onModal; `listed` receives the
// codes of the grid's first column.
inline auto pickCodeInBook(QStringList& listed, const QString& code) {
    return [&listed, code](QDialog* d) {
        auto* picker = static_cast<TBookFrame*>(d);
        const QAbstractItemModel* grid = picker->cxGrid1->view()->model();
        for (int r = 0; r < grid->rowCount(); ++r)
            listed << grid->index(r, 0).data().toString();
        if (const int row = int(listed.indexOf(code)); row >= 0) {
            picker->cxGrid1->view()->setCurrentIndex(grid->index(row, 0));
            Q_EMIT picker->cxGrid1->picked(row);
        }
        return d->result();
    };
}

}  // namespace support
