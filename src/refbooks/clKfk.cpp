/*
 * Builds the book window over dxMemR_ZPF and runs it either as a picker handing back a code or as
 * a book opened by command. In both cases the window is a local object that lives for one call.
 */
#include "refbooks/clKfk.h"

#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "refbooks/clItemsAddKfk.h"

#include <QAction>

TfrmKfk* frmKfk = nullptr;

const QString TfrmKfk::qrInKfk = QStringLiteral("INSERT INTO Klvid (KFK, NAMEK, NAMEP, PRIM) VALUES (:KFK, :NAMEK, :NAMEP, :PRIM)");
// :KFK is the new code and :KfkS the stored one, so a code can itself be changed: 100 becomes 200
// with KFK = 200 and KfkS = 100.
const QString TfrmKfk::qrUpKfk = QStringLiteral("UPDATE Klvid SET KFK = :KFK, NAMEK = :NAMEK, NAMEP = :NAMEP, PRIM = :PRIM WHERE Kfk = :KfkS");

TfrmKfk::TfrmKfk(QWidget* parent)
    : TClassBook(dm->dxMemR_ZPF, QStringLiteral("Довідник функціональної класифікації (КФК)"), {
        classColumn(QStringLiteral("Kfk"), QStringLiteral("КФК"), 70, true, GridColumn::Integer),
        classColumn(QStringLiteral("Namek"), QStringLiteral("Коротка назва функції"), 380, false, GridColumn::Text)},
                 EditItemsAddKfk, QStringLiteral("ToolButton2"), QStringLiteral("ToolButton3"), parent) {
    setObjectName(QStringLiteral("frmKfk"));
    frmKfk = this;
}

TfrmKfk::~TfrmKfk() {
    if (frmKfk == this)
        frmKfk = nullptr;
}

PickResult SelectKfk(const QString& Current) {
    TfrmKfk window;
    return runPicker(window, QStringLiteral("Kfk"), Current);
}

void ShowKfk(bool toolBar) {
    TfrmKfk window;
    runBook(window, toolBar);
}
