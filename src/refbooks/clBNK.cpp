#include "refbooks/clBNK.h"

#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Query.h"
#include "platform/text/UserError.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/GridBook.h"
#include "refbooks/clItemsAddBnk.h"
#include "refbooks/clNdiHlp.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

const QStringList TfrmBNK::qrUpBnk = {QStringLiteral("UPDATE Bnk"), QString(), QStringLiteral("SET"), QString(),
                                      QString(), QStringLiteral("WHERE Mfo=:MfoS")};

namespace {
bool is(const QString& field, const char16_t* name) {
    return field.compare(QString::fromUtf16(name), Qt::CaseInsensitive) == 0;
}
}  // namespace

TfrmBNK::TfrmBNK(QWidget* parent) : TBookFrame(dm->dxMemR_ZPB, QStringLiteral("Довідник банків"), parent) {
    setObjectName(QStringLiteral("frmBNK"));
    m_update = qrUpBnk;
    cxGrid1->setMode(DataGrid::Mode::Edit);
    connect(cxGrid1, &DataGrid::picked, this, [this](int) { confirmRow(); });
    connect(cxGrid1, &DataGrid::rowDoubleClicked, this, [this](int) { done(QDialog::Accepted); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });

    ToolButton3 = addToolButton(QStringLiteral("ToolButton3"), 0, QStringLiteral("Додати"));
    ToolButton2 = addToolButton(QStringLiteral("ToolButton2"), 19, QStringLiteral("Допомога"));
    connect(ToolButton3, &QToolButton::clicked, this, [this] { bookGuarded([this] { ToolButton3Click(); }); });
    connect(ToolButton2, &QToolButton::clicked, this, [this] { bookGuarded([this] { ToolButton2Click(); }); });
    acInsert = addInsertEntry(QStringLiteral("acInsert"));
    acDelete = addDeleteEntry(QStringLiteral("acDelete"));

    QVector<GridColumn> columns = {bookColumn(QStringLiteral("Mfo"), QStringLiteral("МФО"), 80, GridColumn::Integer),
                                   bookColumn(QStringLiteral("Naz"), QStringLiteral("Назва банку"), 300),
                                   bookColumn(QStringLiteral("Ncks"), QString(), 60)};
    columns[2].sortable = false;
    columns[2].filterable = false;
    for (GridColumn& c : columns) {
        const QString field = c.field;
        const QString caption = c.caption;
        c.validate = [this, field, caption](int, QVariant& value) {
            // The cache takes what the table will hold: a text without its trailing blanks.
            value = bookPostedValue(cache(), QStringLiteral("Bnk"), field, caption, value);
            try {
                ValidateCell(field, value);
            } catch (const text::UserError& e) {
                throw BookCheckError(e.userMessage());  // the grid shows the text a user reads
            }
            return QString();
        };
    }
    cxGrid1->setColumns(columns);
    cxGrid1->sortBy(0, Qt::AscendingOrder);
}

void TfrmBNK::setPickMode() { cxGrid1->setMode(DataGrid::Mode::Pick); }

void TfrmBNK::ToolButton3Click() {
    settings().FormMode = 1;
    EditItemsAddBnk(cache(), 1);
}

void TfrmBNK::ToolButton2Click() { ShowNdiHlp(); }

void TfrmBNK::CheckValue(const QString& field, const QVariant& value) {
    const QString text = value.isNull() ? QString() : value.toString();
    if (is(field, u"Mfo") && text.isEmpty())
        throw BookCheckError(QStringLiteral("Не вказано МФО !"));
    if (is(field, u"Naz") && text.trimmed().isEmpty())
        throw BookCheckError(QStringLiteral("Не вказано назву банку!"));
    if (is(field, u"Ncks") && text.trimmed().isEmpty())
        throw BookCheckError(QStringLiteral("Не вказано Ncks !"));
}

void TfrmBNK::ValidateCell(const QString& field, const QVariant& typed) {
    MemTable& c = cache();
    if (c.currentRow() < 0)
        return;
    const QVariant value = bookPostedValue(c, QStringLiteral("Bnk"), field, field, typed);
    CheckValue(field, value);
    if (is(field, u"Mfo") && value.toLongLong() != c.integer(QStringLiteral("Mfo"))) {
        // A new MFO must not be another bank's.
        bool duplicate = false;
        for (int row = 0; row < c.rowCount() && !duplicate; ++row)
            duplicate = row != c.currentRow() && c.value(row, QStringLiteral("Mfo")).toLongLong() == value.toLongLong();
        if (!duplicate) {
            sql::Query q(dm->ndi(), QStringLiteral("SELECT COUNT(*) FROM Bnk WHERE Mfo = :Mfo"));
            q.bind(QStringLiteral("Mfo"), value.toLongLong());
            q.exec();
            duplicate = q.rowCount() > 0 && q.value(0, 0).toLongLong() > 0;
        }
        if (duplicate) {
            ErrorMessage(QStringLiteral("Банк раніше вже внесено в довідник !"));
            throw ia::SilentAbort();
        }
    }
    UpdateColumn(field, value);
}

void TfrmBNK::UpdateColumn(const QString& field, const QVariant& value) {
    MemTable& c = cache();
    const MemField& f = c.fields()[c.field(field)];
    m_update[3] = f.name + QStringLiteral("=:") + f.name;
    qint64 changed = 0;
    try {
        changed = Tdm::execute(dm->ndi(), m_update.join(u'\n'),
                               {{QStringLiteral("MfoS"), c.value(QStringLiteral("Mfo"))}, {f.name, MemTable::convert(f, value)}});
    } catch (const std::exception& e) {
        throw BookCheckError(text::userMessageOf(e));  // the user reads the file and the fault
    }
    // No bank with the row's MFO (changed or deleted meanwhile): the cell keeps its value.
    if (changed == 0)
        throw BookCheckError(QStringLiteral("Запис не знайдено в таблиці Bnk.dbf: зміни не внесено!"));
}

PickResult SelectBNK(const QString& Current) {
    TfrmBNK frmBNK;
    frmBNK.setPickMode();
    return runPicker(frmBNK, QStringLiteral("Mfo"), Current);
}

void ShowBNK(bool toolBar) {
    TfrmBNK frmBNK;
    runBook(frmBNK, toolBar);
}
