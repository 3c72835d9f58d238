#include "refbooks/clKEKVn.h"

#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "refbooks/clItemsAddkekv.h"

#include <QAction>

TfrmKEKVn* frmKEKVn = nullptr;

const QString TfrmKEKVn::qrInKekv = QStringLiteral("INSERT INTO Klstt (KEKV, NAMEK, NA, PRIM) VALUES (:KEKV, :NAMEK, :NA, :PRIM)");
const QString TfrmKEKVn::qrUpKekv = QStringLiteral("UPDATE Klstt SET KEKV = :KEKV, NAMEK = :NAMEK, NA = :NA, PRIM = :PRIM WHERE Kekv = :KekvS");

TfrmKEKVn::TfrmKEKVn(QWidget* parent)
    : TClassBook(dm->dxMemR_ZPK, QStringLiteral("Довідник економічної класифікації (КЕКВ)"), {
        classColumn(QStringLiteral("Kekv"), QStringLiteral("КЕКВ"), 70, true, GridColumn::Integer),
        classColumn(QStringLiteral("Namek"), QStringLiteral("Коротка назва видатків"), 380, false, GridColumn::Text)},
                 EditItemsAddkekv, QStringLiteral("ToolButton3"), QStringLiteral("ToolButton4"), parent) {
    setObjectName(QStringLiteral("frmKEKVn"));
    frmKEKVn = this;
    // The hidden "Вилучити запис" of this book runs the Edit command (Ctrl+Del opens the dialog).
    connect(acDelete, &QAction::triggered, this, [this] { bookGuarded([this] { EditCommand(); }); });
}

TfrmKEKVn::~TfrmKEKVn() {
    if (frmKEKVn == this)
        frmKEKVn = nullptr;
}

PickResult SelectKEKVn(const QString& Current) {
    TfrmKEKVn window;
    return runPicker(window, QStringLiteral("Kekv"), Current);
}

void ShowKEKVn(bool toolBar) {
    TfrmKEKVn window;
    runBook(window, toolBar);
}
