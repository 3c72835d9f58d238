#include "refbooks/clBnp.h"

#include "data/Helpers.h"
#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/clNdiHlp.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

qint64 NextBnpNom(const MemTable& cache) {
    qint64 top = dm->MaxBnpNom();
    const int nom = cache.fieldIndex(QStringLiteral("Nom"));
    const int nomg = cache.fieldIndex(QStringLiteral("Nomg"));
    if (nom >= 0 && nomg >= 0)
        for (int row = 0; row < cache.rowCount(); ++row)
            if (cache.value(row, nomg).toInt() == TGridBook::New)
                top = std::max(top, cache.value(row, nom).toLongLong());
    return top + 1;
}

const QString TfrmBnp::qrUpTag = QStringLiteral("UPDATE Bnp SET Nomg = :TAG WHERE Nom = :Nom");
const QString TfrmBnp::qrDelACC = QStringLiteral("DELETE FROM Bnp WHERE Nom = :Nom");
const QStringList TfrmBnp::qrUpBnp = {QStringLiteral("UPDATE Bnp"), QString(), QStringLiteral("SET"), QString(),
                                      QString(), QStringLiteral("WHERE Nom=:NomS and IFNULL(Nomg, 0)=0")};

TfrmBnp::TfrmBnp(QWidget* parent)
    : TGridBookEx(dm->dxMemR_BNP, QStringLiteral("Довідник призначень платежу"), parent) {
    setObjectName(QStringLiteral("frmBnp"));
    setUpdateTemplate(qrUpBnp);
    ToolButton4 = addToolButton(QStringLiteral("ToolButton4"), 0, QStringLiteral("Додати запис (Ins)"));
    ToolButton6 = addToolButton(QStringLiteral("ToolButton6"), 2, QStringLiteral("Вилучити запис (Ctrl+Del)"));
    ToolButton7 = addToolButton(QStringLiteral("ToolButton7"), 19, QStringLiteral("Допомога"));
    ToolButton8 = addHiddenToolButton(QStringLiteral("ToolButton8"), 21, QString());
    ToolButton9 = addHiddenToolButton(QStringLiteral("ToolButton9"), 21, QString());
    ToolButton9->setEnabled(false);
    acInsertItem4 = addInsertEntry(QStringLiteral("acInsertItem4"));
    acDeleteItem1 = addDeleteEntry(QStringLiteral("acDeleteItem1"));
    wireEditCommands(ToolButton4, acInsertItem4, [this] { acInsertItem4Click(); }, ToolButton6, acDeleteItem1, [this] { acDeleteItem1Click(); },
                     ToolButton7, [this] { ToolButton7Click(); });

    GridColumn tag = bookColumn(QStringLiteral("Nomg"), QStringLiteral("*"), 24, GridColumn::StateImage);
    tag.images.insert(3, formButtonImage(2));
    // The number is the book's own: shown only.
    GridColumn nom = bookColumn(QStringLiteral("Nom"), QStringLiteral("Номер"), 60, GridColumn::Integer);
    nom.readOnly = true;
    nom.filterable = false;
    nom.sortable = false;
    GridColumn nap = bookColumn(QStringLiteral("Nap"), QStringLiteral("Призначення платежу"), 420);
    nap.sortable = false;
    setBookColumns({tag, nom, nap});
}

void TfrmBnp::acInsertItem4Click() {
    MemTable& c = cache();
    if (!cxGrid1->commitEdit())
        return;
    if (c.state() != MemTable::State::Browse)
        c.post();
    if (c.currentRow() >= 0 && currentState() == New) {
        postStoredTexts();  // the cache holds the text as the table will
        CheckRow();         // a failure stops Add with its message
        insertRow();
        c.setValue(stateField(), int(Stored));
        c.post();
        ia::ui().information(storedMessage());
    }
    const qint64 nom = NextBnpNom(c);
    c.append();
    c.setValue(QStringLiteral("Nom"), nom);
    initRow(c);
    c.setValue(stateField(), int(New));
    c.post();
}

void TfrmBnp::acDeleteItem1Click() {
    DeleteAsking(QStringLiteral("Ви бажаєте вилучити запис\nз довідника призначень платежу ?"));
}

void TfrmBnp::ToolButton7Click() { ShowNdiHlp(); }

void TfrmBnp::initRow(MemTable& cache) { cache.setValue(QStringLiteral("Nap"), QString()); }

void TfrmBnp::CheckRow() {
    if (cache().text(QStringLiteral("Nap")).trimmed().isEmpty())
        throw BookCheckError(QStringLiteral("Не вказано назву призначення платежу!"));
}

void TfrmBnp::CheckValue(const QString& field, const QVariant& value) {
    if (field.compare(QStringLiteral("Nap"), Qt::CaseInsensitive) == 0 &&
        (value.isNull() || value.toString().trimmed().isEmpty()))
        throw BookCheckError(QStringLiteral("Не вказано назву  призначення платежу!"));
}

void TfrmBnp::insertRow() {
    dm->InsertBnp(cache().value(QStringLiteral("Nom")), UkrIToLatin(cache().text(QStringLiteral("Nap"))), 0);
}

QVariant TfrmBnp::writtenValue(const QString& field, const QVariant& value) const {
    return field.compare(QStringLiteral("Nap"), Qt::CaseInsensitive) == 0 ? QVariant(UkrIToLatin(value.toString()))
                                                                          : value;
}

bool ShowBnp() {
    TfrmBnp frmBnp;
    frmBnp.setPickMode();
    return ia::ui().runModal(&frmBnp) == QDialog::Accepted;
}

void ShowBnpBook(bool toolBar) {
    TfrmBnp frmBnp;
    runBook(frmBnp, toolBar);
}
