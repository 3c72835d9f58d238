#include "estimates/clDoh.h"

#include "data/clDm.h"
#include "platform/widgets/DataGrid.h"

#include <QPushButton>

TfrmDoh::TfrmDoh(QWidget* parent)
    : TBookFrame(dm->dxMemR_DF, QStringLiteral("Довідник класифікації доходів (фінансування)"), parent) {
    setObjectName(QStringLiteral("frmDoh"));
    cxGrid1->setMode(DataGrid::Mode::Pick);
    GridColumn code = bookColumn(QStringLiteral("Kr"), QStringLiteral("Код"), 90, GridColumn::Integer);
    code.readOnly = true;
    GridColumn name = bookColumn(QStringLiteral("Namep"), QStringLiteral("Назва доходів ( фінансування )"), 460);
    name.readOnly = true;
    name.filterable = false;
    cxGrid1->setColumns({code, name});
    connect(cxGrid1, &DataGrid::picked, this, [this](int) { confirmRow(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
}

int SelectDoh(int current) {
    TfrmDoh frmDoh;
    const PickResult result = runPicker(frmDoh, QStringLiteral("Kr"), QString::number(current));
    if (!result.Confirmed)
        return current;
    bool ok = false;
    const int code = result.Code.trimmed().toInt(&ok);
    return ok ? code : current;  // an empty list has no row to give
}
