/*
 * Puts up the modal window in which the user picks one commitment from a list the caller has
 * built. The shared base sets the grid to pick mode and turns a pick in the grid or the OK button
 * into an accepted dialog; a derived window adds its title and columns. Running the window goes
 * through pick(), which reads the code from the row the list stands on once the dialog has closed.
 * SelectDoc wraps these steps for legal commitments.
 */
#include "commitments/clDoc.h"

#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/widgets/DataGrid.h"

#include <QPushButton>

TCommitPicker::TCommitPicker(MemTable& list, const QString& caption, QWidget* parent)
    : TBookFrame(list, caption, parent) {
    cxGrid1->setMode(DataGrid::Mode::Pick);
    cxGrid1->setMoneyFormat(DataGrid::kopecksFormat());
    // Enter and a double click both arrive as a pick; Enter also moves the focus on.
    connect(cxGrid1, &DataGrid::picked, this, [this](int) { confirmRow(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
}

GridColumn TCommitPicker::column(const QString& field, const QString& caption, int width, GridColumn::Kind kind,
                                 bool footerSum) {
    GridColumn c = bookColumn(field, caption, width, kind);
    c.readOnly = true;
    if (kind == GridColumn::Money) {
        c.format = DataGrid::kopecksFormat();
        c.footerFormat = DataGrid::kopecksFormat();
    }
    c.footerSum = footerSum;
    return c;
}

PickResult TCommitPicker::pick(const QString& codeField) {
    // The fitting waits until here because the columns are set in the derived constructor, which
    // runs after the base one.
    fitToColumns();
    PickResult result;
    result.Confirmed = ia::ui().runModal(this) == QDialog::Accepted;
    // A cancel gives no code at all, so the caller keeps its own field as it was.
    result.Code = result.Confirmed ? currentCode(codeField) : QString();
    return result;
}

TfrmDoc::TfrmDoc(MemTable& list, const QString& account, QWidget* parent)
    : TCommitPicker(list, QStringLiteral("Юридичні зобов\"язання по рахунку ") + account, parent) {
    setObjectName(QStringLiteral("frmDoc"));
    cxGrid1->setColumns({
        column(QStringLiteral("Datedocr"), QStringLiteral("Дата док-та"), 80, GridColumn::Date),
        column(QStringLiteral("Ndoc"), QStringLiteral("№ док-та"), 110),
        column(QStringLiteral("Kekv"), QStringLiteral("КЕКВ"), 50, GridColumn::Integer),
        column(QStringLiteral("SOr"), QStringLiteral("Сума поп.оплати"), 110, GridColumn::Money),
        column(QStringLiteral("Zso"), QStringLiteral("Зал.поп.опл."), 110, GridColumn::Money),
        column(QStringLiteral("Sr"), QStringLiteral("Сума зобов\"язання."), 120, GridColumn::Money, true),
        column(QStringLiteral("Zs"), QStringLiteral("Зал. зобов\"язання"), 120, GridColumn::Money, true),
    });
}

PickResult SelectDoc(MemTable& list, const QString& account) {
    // The window lives only for this call, while the list belongs to the caller and must outlive
    // it.
    TfrmDoc frmDoc(list, account);
    return frmDoc.pick(QStringLiteral("Ndoc"));
}
