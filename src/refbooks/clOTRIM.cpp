/*
 * Supplies TGridBookEx with what is particular to recipients: the SQL, the starting values, the
 * checks and the conversion of names. CheckRow tests a whole row and CheckValue a single cell by
 * much the same rules, so a changed rule usually belongs in both. insertRow and writtenValue pass
 * the name through the same conversion, so a name is spelled alike whichever way it is stored. The
 * statements find a row by Mfop, Scep and Kokpo together, and m_viaOk carries the command in
 * progress to storedMessage.
 */
#include "refbooks/clOTRIM.h"

#include "data/CodeChecks.h"
#include "data/Helpers.h"
#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/clNdiHlp.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {
// Case is ignored, so "MFOP" and "Mfop" select the same branch in CheckValue and writtenValue.
bool is(const QString& field, const char16_t* name) {
    return field.compare(QString::fromUtf16(name), Qt::CaseInsensitive) == 0;
}
}  // namespace

const QString TfrmOTRIM::qrInOTR = dmsql::qrInOTR;
// A recipient without an account or a code reads them back as NULL: blank and NULL are one key.
const QString TfrmOTRIM::qrUpTag = QStringLiteral(
    "UPDATE Otrim SET TAG = :TAG WHERE IFNULL(Mfop, 0) = IFNULL(:Mfop, 0) AND IFNULL(Scep, '') = :Scep "
    "AND IFNULL(Kokpo, '') = :Kokpo");
// Scep and Kokpo must be bound as empty text when blank: a NULL parameter equals nothing in SQL,
// so no row would match. Mfop is wrapped on both sides and may be bound as NULL or 0.
const QString TfrmOTRIM::qrDelOTR = QStringLiteral(
    "DELETE FROM Otrim WHERE IFNULL(Mfop, 0) = IFNULL(:Mfop, 0) AND IFNULL(Scep, '') = :Scep "
    "AND IFNULL(Kokpo, '') = :Kokpo");
// The S suffix keeps the key being searched for apart from parameters named after the columns, so
// a key column can itself be changed. The Tag test leaves rows with a non-zero Tag untouched: for
// them the statement succeeds but updates nothing.
const QStringList TfrmOTRIM::qrUpOTR = {
    QStringLiteral("UPDATE Otrim"), QString(), QStringLiteral("SET"), QString(), QString(),
    QStringLiteral("WHERE IFNULL(Mfop, 0)=IFNULL(:MfopS, 0) and IFNULL(Scep, '')=:ScepS and "
                   "IFNULL(Kokpo, '')=:KokpoS and IFNULL(Tag, 0)=0")};

TfrmOTRIM::TfrmOTRIM(QWidget* parent)
    : TGridBookEx(dm->dxMemR_OTR, QStringLiteral("Довідник отримувачів коштів"), parent) {
    setObjectName(QStringLiteral("frmOTRIM"));
    setUpdateTemplate(qrUpOTR);
    // "Вибір", "Змінити" and two more buttons the tool bar never shows.
    ToolButton1 = addHiddenToolButton(QStringLiteral("ToolButton1"), 21, QStringLiteral("Вибір"));
    ToolButton1->setEnabled(false);
    ToolButton2 = addHiddenToolButton(QStringLiteral("ToolButton2"), 21, QString());
    ToolButton2->setEnabled(false);
    ToolButton3 = addToolButton(QStringLiteral("ToolButton3"), 0, QStringLiteral("Додати запис (Ins)"));
    ToolButton4 = addHiddenToolButton(QStringLiteral("ToolButton4"), 1, QStringLiteral("Змінити"));
    ToolButton5 = addToolButton(QStringLiteral("ToolButton5"), 2, QStringLiteral("Вилучити запис (Ctrl+Del)"));
    ToolButton6 = addToolButton(QStringLiteral("ToolButton6"), 19, QStringLiteral("Допомога"));
    ToolButton7 = addHiddenToolButton(QStringLiteral("ToolButton7"), 21, QString());
    acInsertItem4 = addInsertEntry(QStringLiteral("acInsertItem4"));
    acDeleteItem1 = addDeleteEntry(QStringLiteral("acDeleteItem1"));
    wireEditCommands(ToolButton3, acInsertItem4, [this] { acInsertItem4Click(); }, ToolButton5, acDeleteItem1, [this] { acDeleteItem1Click(); },
                     ToolButton6, [this] { ToolButton6Click(); });
    // OK names the stored record in its own words.
    disconnect(BitBtn2, nullptr, this, nullptr);
    // With the earlier links from the button to this window cut, one click runs BitBtn2Click
    // alone; had they stayed, a click would run those handlers as well.
    connect(BitBtn2, &QPushButton::clicked, this, [this] { bookGuarded([this] { BitBtn2Click(); }); });

    GridColumn tag = bookColumn(QStringLiteral("Tag"), QStringLiteral("*"), 24, GridColumn::StateImage);
    tag.images.insert(3, formButtonImage(2));
    setBookColumns({tag, bookColumn(QStringLiteral("Mfop"), QStringLiteral("МФО"), 70, GridColumn::Integer),
                    bookColumn(QStringLiteral("Scep"), QStringLiteral("Рахунок"), 120),
                    bookColumn(QStringLiteral("Kokpo"), QStringLiteral("ЄДРПОУ"), 90),
                    bookColumn(QStringLiteral("Polut"), QStringLiteral("Назва одержувача"), 280)});
}

void TfrmOTRIM::acInsertItem4Click() {
    // Cleared here too, because an exception out of Ok() skips the reset in BitBtn2Click and Add
    // would then report with the wording of OK.
    m_viaOk = false;
    Add();
}

void TfrmOTRIM::BitBtn2Click() {
    // Must be set before Ok(), since storedMessage picks its text by this flag at the moment it is
    // called.
    m_viaOk = true;
    Ok();
    m_viaOk = false;
}

void TfrmOTRIM::acDeleteItem1Click() { DeleteAsking(QStringLiteral("Ви бажаєте вилучити запис\nз довідника ?")); }

void TfrmOTRIM::ToolButton6Click() { ShowNdiHlp(); }

void TfrmOTRIM::initRow(MemTable& cache) {
    cache.setValue(QStringLiteral("Mfop"), 0);
    cache.setValue(QStringLiteral("Scep"), QString());
    cache.setValue(QStringLiteral("Kokpo"), QString());
    cache.setValue(QStringLiteral("Polut"), QString());
}

void TfrmOTRIM::CheckRow() {
    const MemTable& c = cache();
    const QString mfop = c.text(QStringLiteral("Mfop"));
    // The tests run from the bank code to the name and the first failure throws, so one message
    // appears at a time. The bank code comes first because the account is checked together with
    // it.
    if (mfop.isEmpty())
        throw BookCheckError(QStringLiteral("Невірний код МФО"));
    if (!cacheHasCode(dm->dxMemR_ZPB, QStringLiteral("Mfo"), c.integer(QStringLiteral("Mfop"))))
        throw BookCheckError(QStringLiteral("Код МФО відсутній в довіднику!"));
    const QString scep = c.text(QStringLiteral("Scep")).trimmed();
    checkAccount(mfop, scep);
    if (!IsEdrpouValid(c.text(QStringLiteral("Kokpo")).trimmed()))
        throw BookCheckError(QStringLiteral("Помилка в ідентифікаційному коді одержувача"));
    if (c.text(QStringLiteral("Polut")).trimmed().isEmpty())
        throw BookCheckError(QStringLiteral("Не вказано назву одержувача"));
}

void TfrmOTRIM::CheckValue(const QString& field, const QVariant& value) {
    const QString text = value.isNull() ? QString() : value.toString();
    if (is(field, u"Mfop")) {
        checkMfoCell(text, value);
    } else if (is(field, u"Scep")) {
        // The account is judged against the bank code now in the cache, so the same account may
        // pass or fail depending on the Mfop of its row.
        checkAccount(cache().text(QStringLiteral("Mfop")), text.trimmed());
    } else if (is(field, u"Kokpo")) {
        if (!IsEdrpouValid(text.trimmed()))
            throw BookCheckError(QStringLiteral("Помилка в ідентифікаційному коді одержувача!"));
    } else if (is(field, u"Polut")) {
        if (text.trimmed().isEmpty())
            throw BookCheckError(QStringLiteral("Не вказано назву одержувача!"));
    }
}

void TfrmOTRIM::insertRow() {
    const MemTable& c = cache();
    // The key fields are bound through text() where the SQL compares them with '', and Tag starts
    // at 0, the state in which qrUpOTR lets a row be edited.
    exec(qrInOTR, {{QStringLiteral("Mfop"), c.value(QStringLiteral("Mfop"))},
                   {QStringLiteral("Scep"), c.text(QStringLiteral("Scep"))},
                   {QStringLiteral("Kokpo"), c.text(QStringLiteral("Kokpo"))},
                   {QStringLiteral("Polut"), UkrIToLatin(c.text(QStringLiteral("Polut")))},
                   {QStringLiteral("Tag"), 0}});
}

QVariant TfrmOTRIM::writtenValue(const QString& field, const QVariant& value) const {
    return is(field, u"Polut") ? QVariant(UkrIToLatin(value.toString())) : value;
}

PickResult SelectOTRIM(const QString& Current) {
    TfrmOTRIM frmOTRIM;
    // Pick mode has to be set before runPicker shows the window. Scep is one part of the
    // three-field key, so the code alone need not identify a recipient.
    frmOTRIM.setPickMode();
    return runPicker(frmOTRIM, QStringLiteral("Scep"), Current);
}

void ShowOTRIM(bool toolBar) {
    TfrmOTRIM frmOTRIM;
    runBook(frmOTRIM, toolBar);
}
