#include "refbooks/clKPK.h"

#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "refbooks/clItemsAddKpk.h"

#include <QAction>

TfrmKPK* frmKPK = nullptr;

const QString TfrmKPK::qrInKPK = QStringLiteral("INSERT INTO Pklvid (KPK, KFK, NAMEK, NAMEP, PRIM) VALUES (:KPK, :KFK, :NAMEK, :NAMEP, :PRIM)");
const QString TfrmKPK::qrUpKPK = QStringLiteral("UPDATE Pklvid SET KPK = :KPK, KFK = :KFK, NAMEK = :NAMEK, NAMEP = :NAMEP, PRIM = :PRIM WHERE KPK = :KpkS");

TfrmKPK::TfrmKPK(QWidget* parent)
    : TClassBook(dm->dxMemR_ZPP, QStringLiteral("Програмна класифікація видатків та кредитування державного бюджету (КПК)"), {
        classColumn(QStringLiteral("Kpk"), QStringLiteral("КПК"), 80, true, GridColumn::Integer),
        classColumn(QStringLiteral("Kfk"), QStringLiteral("КФК"), 70, true, GridColumn::Integer),
        classColumn(QStringLiteral("Namek"), QStringLiteral("Коротка назва програми"), 380, false, GridColumn::Text)},
                 EditItemsAddKpk, QStringLiteral("ToolButton2"), QStringLiteral("ToolButton3"), parent) {
    setObjectName(QStringLiteral("frmKPK"));
    frmKPK = this;
}

TfrmKPK::~TfrmKPK() {
    if (frmKPK == this)
        frmKPK = nullptr;
}

PickResult SelectKPK(const QString& Current) {
    TfrmKPK window;
    return runPicker(window, QStringLiteral("Kpk"), Current);
}

void ShowKPK(bool toolBar) {
    TfrmKPK window;
    runBook(window, toolBar);
}
