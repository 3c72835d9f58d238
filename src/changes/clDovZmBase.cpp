/*
 * Holds the common part of the certificate entry windows: the fields, their checks, and the saving
 * of one row at a time. A derived constructor calls buildCommon(), creates its amount fields and
 * calls layOut(); prepare() then fills in the starting values. Leaving a field runs its check, and
 * leaving the number also reads the certificate's totals. acSaveExecute() repeats the checks,
 * store() appends the row to the working set and hands it to the writer, and acClearExecute()
 * readies the window for the next row. The derived class supplies the table, the amounts and the
 * writer command through virtual methods.
 */
#include "changes/clDovZmBase.h"

#include "changes/ChangesContext.h"
#include "data/CodeDisplay.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "estimates/CodeEntryBase.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/EnterAsTab.h"
#include "platform/widgets/EntryButtons.h"
#include "platform/widgets/FocusCheck.h"
#include "platform/widgets/StatusHints.h"
#include "refbooks/clKEKVn.h"
#include "refbooks/clKPK.h"
#include "refbooks/clKfk.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <stdexcept>

const QString TfrmDovZmBase::kNoNumber = QStringLiteral("Не задано номер довідки змін розпису !");
const QString TfrmDovZmBase::kLongNumber =
    QStringLiteral("Довжина номера довідки змін розпису не може перевищувати 10 символів.");
const QString TfrmDovZmBase::kNoDate = QStringLiteral("Не вказано дату довідки змін розпису!");
const QString TfrmDovZmBase::kNoInputDate = QStringLiteral("Не вказано дату вводу довідки!");

namespace {

// The one budget kind treated as the state budget; with any other setting the window works as for
// a local budget.
const QString kStateBudget = QStringLiteral("ДБ");
// The certificate number's field in the tables (C10).
constexpr int kNumberWidth = 10;

using est::locateCode;

QString nameOf(const MemTable& book) { return est::bookName(book); }

// An empty book is left alone, as it has no first row to go to.
void toFirstRow(MemTable& book) {
    if (book.rowCount() > 0)
        book.first();
}

// The department beside the KVK: under the state budget the programme whose code is the KVK
// followed by four zeros, under a local budget the KVK in the local department book.
QString departmentName(const QVariant& kvk, bool local) {
    // Under the state budget KVK 220 is looked up as KPK 2200000, under a local one as 220 itself.
    // A null KVK, an empty book, a missing column or an unknown code all give an empty name, not
    // an error.
    const qint64 k = kvk.toLongLong();
    const MemTable& book = local ? dm->qrSelKVK_MB : dm->dxMemR_ZPP;
    const QString column = local ? QStringLiteral("Kvk") : QStringLiteral("KPK");
    if (kvk.isNull() || book.rowCount() == 0 || book.fieldIndex(column) < 0)
        return {};
    const int row = book.findRow(column, {local ? k : k * 10000});
    return row < 0 ? QString() : FixUkrLetters(book.value(row, QStringLiteral("Namek")).toString());
}

}  // namespace

TfrmDovZmBase::TfrmDovZmBase(chg::ChangesWriter& writer, QWidget* parent) : QDialog(parent), m_writer(writer) {
    const int k = writer.kind();
    // A kind outside 1 to 3 falls back to 1, so the overrides that choose by kind need to handle
    // just these three.
    m_kind = k >= 1 && k <= 3 ? k : 1;
    m_local = settings().BudgKind != kStateBudget;
}

TfrmDovZmBase::~TfrmDovZmBase() = default;

QVariant TfrmDovZmBase::number(const QString& text) { return est::codeNumber(text); }

// The fields work in thousands, so three decimals reach down to a single unit. A field that is not
// editable also refuses focus, which keeps calculated totals out of the Tab order.
MoneyEdit* TfrmDovZmBase::amountEdit(const char* name, bool editable) {
    auto* m = new MoneyEdit;
    m->setObjectName(QString::fromLatin1(name));
    m->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m->setDecimals(3);
    m->setDisplayFormat(QStringLiteral(",0.000;-,0.000"));
    m->setValue(Currency());
    if (!editable) {
        m->setReadOnly(true);
        m->setFocusPolicy(Qt::NoFocus);
    }
    return m;
}

void TfrmDovZmBase::buildCommon() {
    // The widgets made here without a parent get one only when layOut() puts them into the
    // dialog's layouts, so each constructor must call both methods.
    const auto panel = est::namePanel;
    cxkvk = panel("cxkvk", 50);
    Panel8 = panel("Panel8", 300);
    cxSk = panel("cxSk", 30);
    cxBudget = panel("cxBudget", 90);
    Panel2 = panel("Panel2", 240);
    Panel3 = panel("Panel3", 240);
    Panel4 = panel("Panel4", 240);
    laKpk = new QLabel(QStringLiteral("КПК"));
    laKfk = new QLabel(QStringLiteral("КФК"));

    cxNmin = new QLineEdit;
    cxNmin->setObjectName(QStringLiteral("cxNmin"));
    cxDtsp = new DateEdit;
    cxDtsp->setObjectName(QStringLiteral("cxDtsp"));
    cxDatvv = new DateEdit;
    cxDatvv->setObjectName(QStringLiteral("cxDatvv"));

    cxKpk = est::codeField("cxKpk", 7);
    cxKfk = est::codeField("cxKfk", 6);
    cxKekv = est::codeField("cxKekv", 4);
    // Only the code of the budget's kind is entered; the other is stored as 0.
    laKfk->setVisible(m_local);
    cxKfk->setVisible(m_local);
    cxKfk->setEnabled(m_local);
    laKpk->setVisible(!m_local);
    cxKpk->setVisible(!m_local);
    cxKpk->setEnabled(!m_local);

    const EntryButtons entry = makeEntryButtons(this, QStringLiteral("&Зберегти"));
    bSave = entry.bSave;
    bCut = entry.bCut;
    bCancel = entry.bCancel;
    acSave = entry.acSave;
    acClear = entry.acClear;
    m_buttonRow = entry.row;
    bSave->setToolTip(QStringLiteral("Записати дані в базу довідок"));
    acSave->setToolTip(QStringLiteral("Збереження строчки кошторису в базі даних"));
    bCut->setToolTip(QStringLiteral("Очистити дані на формі"));
    acClear->setToolTip(QStringLiteral("Очистити дані на формі"));
    bCancel->setToolTip(QStringLiteral("Залишити форму"));
    // F4 moves no focus: the save itself runs the checks of the fields it must not store unchecked.
    connect(acSave, &QAction::triggered, this, [this] { acSaveExecute(); });
    connect(bSave, &QPushButton::clicked, this, [this] { acSaveExecute(); });
    connect(acClear, &QAction::triggered, this, [this] { acClearExecute(); });
    connect(bCut, &QPushButton::clicked, this, [this] { acClearExecute(); });

    connect(cxKpk, &ButtonEdit::buttonClicked, this, [this] { cxKpkButtonClick(); });
    connect(cxKfk, &ButtonEdit::buttonClicked, this, [this] { cxKfkButtonClick(); });
    connect(cxKekv, &ButtonEdit::buttonClicked, this, [this] { cxKekvButtonClick(); });

    // The number's handler receives the check itself because it can refuse and still go on to read
    // the totals. The other handlers return a text, where an empty one lets the focus leave.
    FocusCheck::attach(cxNmin, FocusCheck::Handler([this](FocusCheck& check) { cxNminExit(check); }));
    FocusCheck::attach(cxDtsp, [this] { return cxDtspExit(); });
    FocusCheck::attach(cxDatvv, [this] { return cxDatvvExit(); });
    FocusCheck::attach(cxKpk, [this] { return cxKpkExit(); });
    FocusCheck::attach(cxKfk, [this] { return cxKfkExit(); });
    FocusCheck::attach(cxKekv, [this] { return cxKekvExit(); });

    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
}

void TfrmDovZmBase::layOut(QWidget* amounts, QWidget* totals, QWidget* fund) {
    auto* head = new QGroupBox(QStringLiteral("Розпорядник коштів"));
    auto* hl = new QHBoxLayout(head);
    hl->addWidget(new QLabel(QStringLiteral("КВК")));
    hl->addWidget(cxkvk);
    hl->addWidget(Panel8, 1);

    auto* body = new QWidget;
    auto* g = new QGridLayout(body);
    int row = 0;
    g->addWidget(new QLabel(QStringLiteral("Код виду розпису")), row, 0);
    g->addWidget(cxSk, row, 1);
    ++row;
    g->addWidget(new QLabel(QStringLiteral("Код бюджету")), row, 0);
    g->addWidget(cxBudget, row, 1);
    g->addWidget(Panel2, row, 2, 1, 3);
    ++row;
    g->addWidget(new QLabel(QStringLiteral("№ довідки")), row, 0);
    g->addWidget(cxNmin, row, 1);
    g->addWidget(new QLabel(QStringLiteral("від")), row, 2);
    g->addWidget(cxDtsp, row, 3);
    ++row;
    g->addWidget(new QLabel(QStringLiteral("Дата вводу")), row, 0);
    g->addWidget(cxDatvv, row, 1);
    ++row;
    // The fund block is optional; the running row counter lets the code rows move up when there is
    // none, so no fixed row numbers may be used below.
    if (fund) {
        g->addWidget(fund, row, 0, 1, 4);
        ++row;
    }
    // The programme code's label and field for both kinds of budget share the place; one is shown.
    g->addWidget(laKpk, row, 0);
    g->addWidget(cxKpk, row, 1);
    g->addWidget(laKfk, row, 0);
    g->addWidget(cxKfk, row, 1);
    g->addWidget(Panel3, row, 2, 1, 3);
    ++row;
    g->addWidget(new QLabel(QStringLiteral("КЕКВ")), row, 0);
    g->addWidget(cxKekv, row, 1);
    g->addWidget(Panel4, row, 2, 1, 3);

    // Installing the layout on the dialog makes it the parent of the widgets placed in it, which
    // then live and die with the window.
    auto* main = new QVBoxLayout(this);
    main->addWidget(head);
    main->addWidget(body);
    main->addWidget(amounts);
    main->addWidget(totals);
    main->addLayout(m_buttonRow);
    main->addWidget(StatusBar1);
    // The window always takes the size its contents ask for and the user cannot resize it.
    main->setSizeConstraint(QLayout::SetFixedSize);

    setWindowModality(Qt::ApplicationModal);
    StatusHints::attach(this, StatusBar1);
    EnterAsTab::install(this);
}

QString TfrmDovZmBase::table() const { return tableOf(m_kind); }

// Text that is not a number gives 0, and so does the field before prepare() has filled it.
int TfrmDovZmBase::sk() const { return cxSk->text().trimmed().toInt(); }

// Kept out of the constructor because it calls virtual methods of the derived class, which are not
// yet in place while the base is being built, and because its queries may throw.
void TfrmDovZmBase::prepare() {
    toFirstRow(dm->dxMemR_ZPK);
    toFirstRow(m_local ? dm->dxMemR_ZPF : dm->dxMemR_ZPP);
    setWindowTitle(captionOfKind(m_kind));
    cxSk->setText(QString::number(firstSk(m_kind)));

    // Entry goes on under the certificate of the row stored last: the live record with the
    // highest number, found without reading the rows themselves.
    const QString t = sql::Connection::tableName(table());
    sql::Query last(dm->data(),
                    QStringLiteral("SELECT NMIN, DTSP FROM %1 WHERE rowid = (SELECT MAX(rowid) FROM %1)").arg(t));
    last.exec();
    // With an empty table the number and date stay as they were created, and the user has to enter
    // them.
    if (last.rowCount() > 0) {
        cxNmin->setText(last.value(0, 0).isNull() ? QString() : last.value(0, 0).toString().trimmed());
        cxDtsp->setDate(last.value(0, 1).toDate());
    }
    cxDatvv->setDate(today());

    const QVariant kvk = dm->budgetValue(QStringLiteral("KVK"));
    // readTotals() takes the KVK from this field's text, so it must be filled before the totals
    // are read for the first time.
    cxkvk->setText(dm->budgetText(QStringLiteral("KVK")));
    cxBudget->setText(dm->budgetText(QStringLiteral("Code")));
    Panel2->setText(dm->budgetText(QStringLiteral("Name")));
    Panel8->setText(departmentName(kvk, m_local));
    // Starting in the number field means that moving on from it runs cxNminExit(), which reads the
    // totals of the proposed certificate.
    cxNmin->setFocus();
}

// --- leaving the fields --------------------------------------------------------------------------

bool TfrmDovZmBase::refreshTotals(const QString& nmin) {
    // Remembered even if the read fails, so that acClearExecute() asks again for the same
    // certificate.
    m_totalsNumber = nmin;
    // A failed read becomes false here, and each caller reports it in its own way: one refuses to
    // leave the field, the other shows a message.
    try {
        readTotals(number(cxkvk->text()), nmin);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TfrmDovZmBase::cxNminExit(FocusCheck& check) {
    cxNmin->setText(cxNmin->text().trimmed());
    const QString nmin = cxNmin->text();
    // An empty number stops here, so the totals and the remembered number stay those of the last
    // certificate read.
    if (nmin.isEmpty()) {
        check.refuse(kNoNumber);
        return;
    }
    // A number too long for its field is refused; the totals are read all the same.
    if (nmin.size() > kNumberWidth)
        check.refuse(kLongNumber);
    if (!refreshTotals(nmin))
        check.refuse(kNoNumber);
}

// An empty text means the date is accepted; anything else is shown as the reason for refusing.
QString TfrmDovZmBase::cxDtspExit() const { return cxDtsp->date().isValid() ? QString() : kNoDate; }

QString TfrmDovZmBase::cxDatvvExit() const { return cxDatvv->date().isValid() ? QString() : kNoInputDate; }

QString TfrmDovZmBase::checkCode(ButtonEdit* field, MemTable& book, const QString& column, const QString& empty,
                                 const QString& unknown, QLabel* name) {
    // The result is empty when the code is good and otherwise the text of the fault. The padded
    // code and the name are written only after the code was found, so a refused entry stays as
    // typed, apart from outer spaces.
    field->setText(field->text().trimmed());
    if (field->text().isEmpty())
        return empty;
    if (const QString fault = dm->checkInBook(book, column, number(field->text()), unknown); !fault.isEmpty())
        return fault;
    // A code found reads as its book writes it, as the grids show it ("000990" for "0990").
    if (const int width = codeWidthOf(column); width > 0)
        field->setText(text::codeText(field->text(), width));
    // nameOf() is given the book but no code, so it relies on the row the lookup above has found;
    // nothing may move the book in between.
    name->setText(nameOf(book));
    return {};
}

QString TfrmDovZmBase::cxKpkExit() {
    return checkCode(cxKpk, dm->dxMemR_ZPP, QStringLiteral("KPK"), QStringLiteral("Відсутній КПК!"),
                     QStringLiteral("Введений КПК відсутній в довіднику!"), Panel3);
}

QString TfrmDovZmBase::cxKfkExit() {
    return checkCode(cxKfk, dm->dxMemR_ZPF, QStringLiteral("KFK"), QStringLiteral("Відсутній КФК!"),
                     QStringLiteral("Введений КФК відсутній в довіднику!"), Panel3);
}

QString TfrmDovZmBase::cxKekvExit() {
    return checkCode(cxKekv, dm->dxMemR_ZPK, QStringLiteral("KEKV"), QStringLiteral("Відсутній КЕКВ!"),
                     QStringLiteral("Введений КЕКВ відсутній в довіднику!"), Panel4);
}

// Only the code is taken from the chosen entry, here and in the two methods below. The name beside
// it appears when the field's check next runs, on leaving it or on saving.
void TfrmDovZmBase::cxKpkButtonClick() { cxKpk->setText(SelectKPK(cxKpk->text().trimmed()).Code); }

void TfrmDovZmBase::cxKfkButtonClick() { cxKfk->setText(SelectKfk(cxKfk->text().trimmed()).Code); }

void TfrmDovZmBase::cxKekvButtonClick() { cxKekv->setText(SelectKEKVn(cxKekv->text().trimmed()).Code); }

// --- save and clear ------------------------------------------------------------------------------

QStringList TfrmDovZmBase::rowFaults() const {
    // Gathers every missing code instead of stopping at the first, so the user sees them in one
    // message. Just the programme code of the current budget kind is required, since the other
    // field is hidden.
    QStringList faults;
    if (!m_local && cxKpk->text().trimmed().isEmpty())
        faults << QStringLiteral("Відсутній КПК !");
    if (m_local && cxKfk->text().trimmed().isEmpty())
        faults << QStringLiteral("Відсутній КФК !");
    if (cxKekv->text().trimmed().isEmpty())
        faults << QStringLiteral("Відсутній КЕКВ!");
    return faults;
}

bool TfrmDovZmBase::acSaveExecute() {
    // F4 leaves no field: the one it was pressed in is checked first, as leaving it would.
    if (!entrySaveChecks(this))
        return false;
    // The checks of the number and the dates, as leaving them runs them: the first that refuses
    // has shown its text and has the focus back.
    for (QWidget* field : {static_cast<QWidget*>(cxNmin), static_cast<QWidget*>(cxDtsp),
                           static_cast<QWidget*>(cxDatvv)}) {
        // A field without an attached check counts as passed.
        FocusCheck* check = FocusCheck::of(field);
        if (check && !check->run())
            return false;
    }
    const QStringList faults = rowFaults();
    if (!faults.isEmpty()) {
        ErrorMessage(QStringLiteral("Виявлено помилки:\r\r") + faults.join(u'\r'));
        return false;
    }
    // The codes are looked up again in their books.
    if (!recheckCodes({{m_local ? cxKfk : cxKpk, [this] { return m_local ? cxKfkExit() : cxKpkExit(); }},
                       {cxKekv, [this] { return cxKekvExit(); }}}))
        return false;
    // An error from store() ends the save with the form untouched, so the user can correct the
    // entry and try again without retyping it.
    if (!ia::guarded([this] { store(); }))
        return false;
    // Reached only after the writer has succeeded, so the totals read again here include the row
    // just stored.
    acClearExecute();
    return true;
}

void TfrmDovZmBase::store() {
    MemTable& set = workingSet();
    // A set that was never loaded has no columns to write to. The condition 1 = 0 brings in the
    // table's structure without any rows, plus the two service columns.
    if (set.fieldCount() == 0)
        Tdm::load(set, dm->data(),
                  QStringLiteral("SELECT rowid AS %1, 0 AS %2, * FROM %3 WHERE 1 = 0")
                      .arg(chg::kRecNoColumn, chg::kRecIdColumn, sql::Connection::tableName(table())));
    // Say the set holds 5 rows, and 6 after the post. If the writer fails and leaves 6, the
    // unnumbered row is removed below; if it has already taken the row back, 5 > 5 is false and no
    // other row is touched.
    const int before = set.rowCount();
    try {
        set.append();
        set.setValue(QStringLiteral("NMIN"), cxNmin->text().trimmed());
        set.setValue(QStringLiteral("DTSP"), cxDtsp->date());
        set.setValue(QStringLiteral("DATVV"), cxDatvv->date());
        set.setValue(QStringLiteral("SK"), number(cxSk->text()));
        set.setValue(QStringLiteral("BUDGET"), cxBudget->text());
        set.setValue(QStringLiteral("KVK"), number(cxkvk->text()));
        set.setValue(QStringLiteral("KEKV"), number(cxKekv->text()));
        // Both code columns are filled in every row, the unused one with 0 and never null.
        set.setValue(QStringLiteral("KPK"), m_local ? QVariant(0) : number(cxKpk->text()));
        set.setValue(QStringLiteral("KFK"), m_local ? number(cxKfk->text()) : QVariant(0));
        // The derived window's amounts must go in before the post, while the new row is still
        // open.
        writeAmounts(set);
        set.post();
    } catch (...) {
        // Nothing reached the writer: the working set goes back to what it was.
        if (set.state() != MemTable::State::Browse)
            set.cancel();
        // Passed on so that the guarded call in acSaveExecute() sees the failure and the form is
        // not cleared.
        throw;
    }
    // Noted before the writer runs, since the writer works on the same set and may leave another
    // row current.
    const int posted = set.currentRow();
    try {
        callWriter();
    } catch (...) {
        // A row that was not stored does not stay in the set as if it were. The writer takes it
        // back itself; should it not have, it goes here.
        if (set.rowCount() > before && posted >= 0 && posted < set.rowCount() &&
            set.value(posted, chg::kRecNoColumn).isNull()) {
            // An edit still open has to be dropped before the current row is moved to the one
            // being removed.
            if (set.state() != MemTable::State::Browse)
                set.cancel();
            set.setCurrentRow(posted);
            set.removeCurrent();
        }
        throw;
    }
}

void TfrmDovZmBase::acClearExecute() {
    // Only the economic code, its name and the amounts are cleared. The certificate's number, its
    // dates and the programme code stay, so several rows of one certificate can be entered in a
    // run.
    cxKekv->clear();
    Panel4->clear();
    clearAmounts();
    // The totals of the certificate as last read: after a save they hold the new row.
    if (!refreshTotals(m_totalsNumber))
        ErrorMessage(kNoNumber);
    (m_local ? cxKfk : cxKpk)->setFocus();
}
