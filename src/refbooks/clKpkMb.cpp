/*
 * Gives the table dxMemR_ZppMb a book window that serves both as a picker and as a book to open by
 * command. The constructor passes the table, title, columns and edit routine to the base class.
 * SelectKpkMb and ShowKpkMb differ only in the runner they hand the window to.
 */
#include "refbooks/clKpkMb.h"

#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "refbooks/clItemsAddKpkMb.h"

#include <QAction>

TfrmKpkMb* frmKpkMb = nullptr;

const QString TfrmKpkMb::qrInKpkMb = QStringLiteral("INSERT INTO PklvidMb (KPK, NAMEK, NAMEP, PRIM) VALUES (:KPK, :NAMEK, :NAMEP, :PRIM)");
const QString TfrmKpkMb::qrUpKpkMb = QStringLiteral("UPDATE PklvidMb SET KPK = :KPK, NAMEK = :NAMEK, NAMEP = :NAMEP, PRIM = :PRIM WHERE Kpk = :KpkS");

// dm must exist before a window is built, since the base class is initialised from its table.
TfrmKpkMb::TfrmKpkMb(QWidget* parent)
    : TClassBook(dm->dxMemR_ZppMb, QStringLiteral("Програмна класифікація видатків та кредитування місцевих бюджетів (ПКВКМБ) "), {
        classColumn(QStringLiteral("Kpk"), QStringLiteral("КПКВ"), 80, true, GridColumn::Integer),
        classColumn(QStringLiteral("Namek"), QStringLiteral("Коротка назва програми"), 380, false, GridColumn::Text)},
                 EditItemsAddKpkMb, QStringLiteral("ToolButton2"), QStringLiteral("ToolButton3"), parent) {
    setObjectName(QStringLiteral("frmKpkMb"));
    frmKpkMb = this;
}

TfrmKpkMb::~TfrmKpkMb() {
    // A window built later has overwritten the pointer, so only the one it still names may clear
    // it.
    if (frmKpkMb == this)
        frmKpkMb = nullptr;
}

PickResult SelectKpkMb(const QString& Current) {
    TfrmKpkMb window;
    return runPicker(window, QStringLiteral("Kpk"), Current);
}

void ShowKpkMb(bool toolBar) {
    TfrmKpkMb window;
    runBook(window, toolBar);
}
