/*
 * Shows the caller's query as a pick list and turns the row left current into a numeric code. The
 * window and SelectKpol share that one table, so the choice is read from the query itself once the
 * dialog has ended.
 */
#include "refbooks/clKpol.h"

#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/ClassBook.h"

#include <QPushButton>

TfrmKpol::TfrmKpol(MemTable& query, QWidget* parent)
    : TBookFrame(query, QStringLiteral("Вибір розпорядника коштів "), parent) {
    setObjectName(QStringLiteral("frmKpol"));
    cxGrid1->setMode(DataGrid::Mode::Pick);
    cxGrid1->setColumns({classColumn(QStringLiteral("Kpol"), QStringLiteral("Код розп."), 70, true),
                         classColumn(QStringLiteral("Npopr"), QStringLiteral("Найменування розпорядника"), 320, true,
                                     GridColumn::Text),
                         classColumn(QStringLiteral("Kvk"), QStringLiteral("КВК"), 50, true),
                         classColumn(QStringLiteral("Uzl"), QStringLiteral("Код ГУЗЛВ"), 70, true),
                         classColumn(QStringLiteral("Vzl"), QStringLiteral("Код УЗЛ"), 70, true)});
    // Enter (and a double click, which the grid reports the same way) only moves the focus.
    connect(cxGrid1, &DataGrid::picked, this, [this](int) { focusNextChild(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    adjustSize();
}

qint64 SelectKpol(MemTable& query) {
    TfrmKpol frmKpol(query);
    // An empty list can still be confirmed with the button; the row check then gives 0 instead of
    // reading a row that is not there.
    if (ia::ui().runModal(&frmKpol) != QDialog::Accepted || query.currentRow() < 0)
        return 0;
    const QVariant kpol = query.value(QStringLiteral("Kpol"));
    // Text " 1234 " gives 1234; text that is not a whole number gives 0, which callers cannot tell
    // from a cancelled choice.
    return kpol.isValid() ? kpol.toString().trimmed().toLongLong() : 0;
}
