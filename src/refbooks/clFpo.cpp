#include "refbooks/clFpo.h"

#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/widgets/DataGrid.h"
#include "schema/Schema.h"

#include <QEvent>
#include <QPushButton>
#include <QTableView>

namespace {

const QString kNumber = QStringLiteral("NomZp");

// The window shows a copy of the network with the record number as a column of its own; the grid
// never edits it, and the network's own cursor follows the copy's.
MemTable* numberedCopy(const MemTable& network) {
    auto* rows = new MemTable;
    QVector<MemField> fields = network.fields();
    fields.append(MemField{kNumber, MemField::Integer, schema::width::Serial});
    rows->setFields(fields);
    for (int row = 0; row < network.rowCount(); ++row) {
        QVariantList values;
        for (int col = 0; col < network.fieldCount(); ++col)
            values << network.value(row, col);
        values << row + 1;
        rows->appendRow(values);
    }
    if (network.currentRow() >= 0)
        rows->setCurrentRow(network.currentRow());
    return rows;
}

}  // namespace

TfrmFpo::TfrmFpo(QWidget* parent) : TBookFrame(*numberedCopy(dm->dxMemR_FPO), QStringLiteral("Довідник мережі"), parent) {
    setObjectName(QStringLiteral("frmFpo"));
    cache().setParent(this);
    connect(&cache(), &MemTable::currentRowChanged, this, [](int row) {
        MemTable& network = dm->dxMemR_FPO;
        if (row >= 0 && row < network.rowCount())
            network.setCurrentRow(row);
    });

    auto column = [](const QString& field, const QString& caption, int width,
                     GridColumn::Kind kind = GridColumn::Integer) {
        GridColumn c = bookColumn(field, caption, width, kind);
        c.readOnly = true;
        return c;
    };
    GridColumn ips = column(QStringLiteral("Ips"), QStringLiteral("*"), 24, GridColumn::StateImage);
    ips.images.insert(3, formButtonImage(2));
    ips.sortable = false;
    ips.filterable = false;
    cxGrid1->setColumns({ips, column(kNumber, QStringLiteral("№ з/п"), 50),
                         column(QStringLiteral("Kvk"), QStringLiteral("КВК"), 45),
                         column(QStringLiteral("Kpol"), QStringLiteral("КПОЛ"), 60),
                         column(QStringLiteral("Npo"), QStringLiteral("Назва"), 260, GridColumn::Text),
                         column(QStringLiteral("Uzl"), QStringLiteral("Код ГУТОРВ"), 70),
                         column(QStringLiteral("Vzl"), QStringLiteral("Код УТОРВ"), 70),
                         column(QStringLiteral("Srk"), QStringLiteral("Рів.розп."), 60),
                         column(QStringLiteral("Kokpo"), QStringLiteral("ЄДРПОУ"), 90, GridColumn::Text)});
    cxGrid1->setMode(DataGrid::Mode::Edit);
    cxGrid1->view()->viewport()->installEventFilter(this);
    connect(cxGrid1, &DataGrid::picked, this, [this](int) { confirmRow(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    setSizeGripEnabled(true);
}

void TfrmFpo::setPickMode() { cxGrid1->setMode(DataGrid::Mode::Pick); }

void TfrmFpo::BitBtn2Click() { done(QDialog::Accepted); }

bool TfrmFpo::eventFilter(QObject* watched, QEvent* event) {
    // A double click chooses nothing here, unlike in the other pickers.
    if (watched == cxGrid1->view()->viewport() && event->type() == QEvent::MouseButtonDblClick)
        return true;
    return TBookFrame::eventFilter(watched, event);
}

PickResult SelectFpo(const QString& Current) {
    TfrmFpo frmFpo;
    frmFpo.setPickMode();
    PickResult result;
    result.Confirmed = ia::ui().runModal(&frmFpo) == QDialog::Accepted;
    if (!result.Confirmed) {
        result.Code = Current;
        return result;
    }
    const QString kpol = frmFpo.currentCode(QStringLiteral("Kpol")).trimmed();
    result.Code = kpol.isEmpty() ? QStringLiteral("0") : kpol;
    return result;
}

void ShowFpo(bool) {
    // No tool bar: the network is not edited here.
    TfrmFpo frmFpo;
    runBook(frmFpo, false);
}
