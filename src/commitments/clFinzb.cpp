/*
 * Offers the financial commitments of an account for picking and returns the chosen NDOCF. The
 * window only supplies a title and columns; the pick mode, the confirming and the reading of the
 * code come from TCommitPicker.
 */
#include "commitments/clFinzb.h"

#include "platform/widgets/DataGrid.h"

TfrmFinzb::TfrmFinzb(MemTable& list, const QString& account, QWidget* parent)
    : TCommitPicker(list, QStringLiteral("Фінансові зобов\"язання по рахунку ") + account, parent) {
    setObjectName(QStringLiteral("frmFinzb"));
    // Built apart from the others because column() has no parameter for the alignment, which is
    // changed before the column goes into the list.
    GridColumn kekv = column(QStringLiteral("Kekv"), QStringLiteral("КЕКВ"), 50, GridColumn::Integer);
    kekv.alignment = Qt::AlignHCenter;
    cxGrid1->setColumns({
        column(QStringLiteral("DateDocr"), QStringLiteral("Дата док-та"), 80, GridColumn::Date),
        column(QStringLiteral("NdocF"), QStringLiteral("№ документа"), 110),
        kekv,
        column(QStringLiteral("Edrpoukr_"), QStringLiteral("ЄДРПОУ_К"), 90),
        column(QStringLiteral("Nlsk"), QStringLiteral("Рахунок"), 110),
        column(QStringLiteral("SOf_"), QStringLiteral("Сума поп.оплати"), 110, GridColumn::Money, true),
        column(QStringLiteral("Sf_"), QStringLiteral("Сума фін.зобов."), 110, GridColumn::Money, true),
        column(QStringLiteral("Zs"), QStringLiteral("Залишок суми фін.зобов\"язань"), 150, GridColumn::Money, true),
    });
}

PickResult SelectFinzb(MemTable& list, const QString& account) {
    TfrmFinzb frmFinzb(list, account);
    return frmFinzb.pick(QStringLiteral("NdocF"));
}
