/*
 * Opens a read-only picker over qrSelTPklvkmb: TClassBook receives the data set and three columns,
 * and SelectTPKlVKMB returns the choice from a window that exists just for that call.
 */
#include "refbooks/clTPKlVKMB.h"

#include "data/clDm.h"
#include "platform/interaction/Interaction.h"

#include <QAction>

TfrmTPKlVKMB* frmTPKlVKMB = nullptr;


TfrmTPKlVKMB::TfrmTPKlVKMB(QWidget* parent)
    : TClassBook(dm->qrSelTPklvkmb, QStringLiteral("Довідник типової/тимчасової програмної класифікації (МБ)"), {
        classColumn(QStringLiteral("Ktpk"), QStringLiteral("Код ТПКВКМБ/ ТКВКБМС"), 110, true, GridColumn::Text),
        classColumn(QStringLiteral("Namek"), QStringLiteral("Коротка назва програми"), 380, false, GridColumn::Text),
        classColumn(QStringLiteral("Kfk"), QStringLiteral("КФК"), 70, true, GridColumn::Integer)},
                 Dialog(), QStringLiteral("ToolButton2"), QStringLiteral("ToolButton3"), parent) {
    setObjectName(QStringLiteral("frmTPKlVKMB"));
    frmTPKlVKMB = this;
}

TfrmTPKlVKMB::~TfrmTPKlVKMB() {
    // The constructor overwrites the pointer unconditionally, so this test keeps an older window
    // from clearing one that a newer window has set.
    if (frmTPKlVKMB == this)
        frmTPKlVKMB = nullptr;
}

PickResult SelectTPKlVKMB(const QString& Current) {
    TfrmTPKlVKMB window;
    return runPicker(window, QStringLiteral("Ktpk"), Current);
}
