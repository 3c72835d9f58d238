/*
 * Supplies TGridBook with the SQL, starting values, checks and name conversion for the book of
 * fund codes, and opens it as a book or as a picker. The constructor hands over the UPDATE
 * template and builds the buttons and columns. A new row starts from initRow, is tested by
 * CheckRow and is written by insertRow; an edited cell is tested by CheckValue and converted by
 * writtenValue. Sk alone is the key in each statement that looks for a row.
 */
#include "refbooks/clRSK.h"

#include "data/Helpers.h"
#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/clNdiHlp.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

const QString TfrmRSK::qrInRsk = QStringLiteral("INSERT INTO Rsk (SK, NSK, Tag) VALUES (:Sk, :Nsk, :Tag)");
const QString TfrmRSK::qrUpTag = QStringLiteral("UPDATE Rsk SET TAG = :TAG WHERE Sk = :Sk");
const QString TfrmRSK::qrDelRsk = QStringLiteral("DELETE FROM Rsk WHERE Sk = :Sk");
// SkS names the key to search for, apart from any parameter called Sk, so the code itself can be
// edited. A row whose Tag is neither NULL nor 0 does not match and stays as it was.
const QStringList TfrmRSK::qrUpRsk = {QStringLiteral("UPDATE Rsk"), QString(), QStringLiteral("SET"), QString(),
                                      QString(), QStringLiteral("WHERE Sk=:SkS and IFNULL(Tag, 0) = 0")};

TfrmRSK::TfrmRSK(QWidget* parent) : TGridBook(dm->dxMemR_SK, QStringLiteral("Довідник кодiв коштiв"), parent) {
    setObjectName(QStringLiteral("frmRSK"));
    setUpdateTemplate(qrUpRsk);

    ToolButton1 = addHiddenToolButton(QStringLiteral("ToolButton1"), 21, QStringLiteral("Вибір"));
    ToolButton1->setEnabled(false);
    ToolButton2 = addToolButton(QStringLiteral("ToolButton2"), 0, QStringLiteral("Додати"));
    ToolButton4 = addToolButton(QStringLiteral("ToolButton4"), 2, QStringLiteral("Вилучити"));
    ToolButton5 = addToolButton(QStringLiteral("ToolButton5"), 19, QStringLiteral("Допомога"));

    acInsertItem4 = addInsertEntry(QStringLiteral("acInsertItem4"));
    acDeleteItem1 = addDeleteEntry(QStringLiteral("acDeleteItem1"));
    PopupMenu1->addSeparator();

    wireEditCommands(ToolButton2, acInsertItem4, [this] { acInsertItem4Click(); }, ToolButton4, acDeleteItem1, [this] { acDeleteItem1Click(); },
                     ToolButton5, [this] { ToolButton5Click(); });

    GridColumn tag = bookColumn(QStringLiteral("Tag"), QStringLiteral("*"), 24, GridColumn::StateImage);
    tag.images.insert(3, formButtonImage(2));
    GridColumn sk = bookColumn(QStringLiteral("Sk"), QStringLiteral("Код кошт."), 80, GridColumn::Integer);
    GridColumn naz = bookColumn(QStringLiteral("Nsk"), QStringLiteral("Назва"), 320);
    naz.sortable = false;
    setBookColumns({tag, sk, naz});
}

void TfrmRSK::ToolButton5Click() { ShowNdiHlp(); }

void TfrmRSK::initRow(MemTable& cache) {
    // Zero marks a code not yet entered: CheckRow refuses it, so an untouched new row cannot be
    // stored.
    cache.setValue(QStringLiteral("Sk"), 0);
    cache.setValue(QStringLiteral("Nsk"), QString());
}

void TfrmRSK::CheckRow() {
    if (cache().integer(QStringLiteral("Sk")) == 0)
        throw BookCheckError(QStringLiteral("Не вказано код коштів!"));
    // The name is trimmed for the test alone, so one made of spaces is refused while spaces around
    // a real name stay in the cache.
    if (cache().text(QStringLiteral("Nsk")).trimmed().isEmpty())
        throw BookCheckError(QStringLiteral("Не вказано назву фонду!"));
}

void TfrmRSK::CheckValue(const QString& field, const QVariant& value) {
    // toLongLong() gives 0 for a NULL value and for text that is not a number, so both are refused
    // along with a typed 0.
    if (field.compare(QStringLiteral("Sk"), Qt::CaseInsensitive) == 0 && value.toLongLong() == 0)
        throw BookCheckError(QStringLiteral("Не вказано код коштів!"));
    if (field.compare(QStringLiteral("Nsk"), Qt::CaseInsensitive) == 0 && value.toString().trimmed().isEmpty())
        throw BookCheckError(QStringLiteral("Не вказано назву фонду!"));
}

void TfrmRSK::insertRow() {
    // The name goes in as typed; only a cell edit writes it with the Latin I.
    exec(qrInRsk, {{QStringLiteral("Sk"), cache().value(QStringLiteral("Sk"))},
                   {QStringLiteral("Nsk"), cache().text(QStringLiteral("Nsk"))},
                   {QStringLiteral("Tag"), 0}});
}

QVariant TfrmRSK::writtenValue(const QString& field, const QVariant& value) const {
    // Applies to Nsk alone; the code and other fields are returned unchanged.
    if (field.compare(QStringLiteral("Nsk"), Qt::CaseInsensitive) == 0)
        return UkrIToLatin(value.toString());
    return value;
}

PickResult SelectRSK(const QString& Current) {
    TfrmRSK frmRSK;
    // Must precede runPicker, which shows the window in the mode set by then.
    frmRSK.setPickMode();
    return runPicker(frmRSK, QStringLiteral("Sk"), Current);
}

void ShowRSK(bool toolBar) {
    TfrmRSK frmRSK;
    runBook(frmRSK, toolBar);
}
