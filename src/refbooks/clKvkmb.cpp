/*
 * Runs the book window over dxMemKvkMB as a picker or as a plain book, building a fresh window for
 * each call and destroying it on return.
 */
#include "refbooks/clKvkmb.h"

#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "refbooks/clItemsAddKvkMb.h"

#include <QAction>

TfrmKvkmb* frmKvkmb = nullptr;

// Unlike a book with a PRIM column, this statement and the update below name three columns only,
// so an added column must go into both.
const QString TfrmKvkmb::qrInKvk = QStringLiteral("INSERT INTO Kvk_Mb (KVK, NAMEK, NAMEP) VALUES (:KVK, :NAMEK, :NAMEP)");
const QString TfrmKvkmb::qrUpKvk = QStringLiteral("UPDATE Kvk_Mb SET KVK = :KVK, NAMEK = :NAMEK, NAMEP = :NAMEP WHERE Kvk = :KvkS");

TfrmKvkmb::TfrmKvkmb(QWidget* parent)
    : TClassBook(dm->dxMemKvkMB, QStringLiteral("Довідник відомчої класифікації МБ"), {
        classColumn(QStringLiteral("Kvk"), QStringLiteral("КВК"), 60, true, GridColumn::Integer),
        classColumn(QStringLiteral("Namek"), QStringLiteral("Коротка назва відомства"), 380, false, GridColumn::Text)},
                 EditItemsAddKvkMb, QStringLiteral("ToolButton2"), QStringLiteral("ToolButton3"), parent) {
    setObjectName(QStringLiteral("frmKvkmb"));
    // Set last, once the base class is complete, so the pointer never names a half-built base.
    frmKvkmb = this;
}

TfrmKvkmb::~TfrmKvkmb() {
    if (frmKvkmb == this)
        frmKvkmb = nullptr;
}

PickResult SelectKvkmb(const QString& Current) {
    TfrmKvkmb window;
    return runPicker(window, QStringLiteral("Kvk"), Current);
}

void ShowKvkmb(bool toolBar) {
    TfrmKvkmb window;
    runBook(window, toolBar);
}
