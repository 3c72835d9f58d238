/*
 * Runs the entry and editing of one row of changes to estimates on top of TfrmCodeEntryBase. An
 * add takes its certificate defaults from the row stored last; an edit loads the current row of
 * the working set and remembers its key. Leaving the number field rereads the certificate totals,
 * each shown as the stored sum plus the typed amount, less the row's old amount when editing. The
 * save goes through the checks of number and date, the row faults and the writer of the register
 * that belongs to the mode, and a failed add is taken out of the set again.
 */
#include "changes/clKoshtZmBase.h"

#include "data/CodeDisplay.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "estimates/clKoshtBase.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/FocusCheck.h"
#include "refbooks/clFpo.h"
#include "refbooks/clKEKVn.h"
#include "refbooks/clKPK.h"
#include "refbooks/clKfk.h"
#include "refbooks/clKpkMb.h"
#include "refbooks/clUzl.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <stdexcept>

const QString TfrmKoshtZmBase::kNoNumber = QStringLiteral("Не задано номер довідки змін розпису !");

namespace {

// The two values of VidB that are told apart here. kVidTkvmb switches entry from KPK to KFK,
// kVidPkvmb keeps KPK but takes its codes from another book, and any other value means KPK with
// dxMemR_ZPP.
const QString kVidPkvmb = QStringLiteral("ПКВМБ");
const QString kVidTkvmb = QStringLiteral("ТКВМБ");
// The certificate number's column holds ten characters.
constexpr int kNomWidth = 10;

QString programmeColumn() { return settings().VidB == kVidTkvmb ? QStringLiteral("KFK") : QStringLiteral("KPK"); }

using est::locateCode;

QString nameOf(const MemTable& book) { return est::bookName(book); }

TfrmCodeEntryBase::Options changeOptions() {
    TfrmCodeEntryBase::Options o;
    o.byKfk = settings().VidB == kVidTkvmb;
    o.headTitle = QStringLiteral("Розпорядник коштів");
    o.networkMustLoad = true;
    return o;
}

[[noreturn]] void noRegister() { throw std::runtime_error("no register of changes is open for this mode"); }

}  // namespace

TfrmKoshtZmBase::TfrmKoshtZmBase(MemTable& set, int mode, QWidget* parent)
    : TfrmCodeEntryBase(set, mode, changeOptions(), parent), m_writer(chg::changesWriter(mode)) {
    // Modes 1 and 11 add a row, every other mode edits one. The flag decides whether a total
    // leaves out the old amount, whether the duplicate test is unconditional and whether a failed
    // save removes the row.
    m_add = mode == 1 || mode == 11;
    // A mode without a writer is let through here with kind 1, so that the window can be built;
    // prepare and entryTable then throw.
    m_kind = m_writer ? m_writer->kind() : 1;
    if (m_kind < 1 || m_kind > 3)
        m_kind = 1;
    buildHead();
}

TfrmKoshtZmBase::~TfrmKoshtZmBase() = default;

void TfrmKoshtZmBase::buildHead() {
    cxSk = panel("cxSk", 30);

    BaseNum = new QSpinBox;
    BaseNum->setObjectName(QStringLiteral("BaseNum"));
    BaseNum->setRange(0, 999999);  // NR holds six digits
    // An empty table offers no register number: 0 shows as an empty field.
    BaseNum->setSpecialValueText(QStringLiteral(" "));
    cxNdov = new QLineEdit;
    cxNdov->setObjectName(QStringLiteral("cxNdov"));
    Dat = new DateEdit;
    Dat->setObjectName(QStringLiteral("Dat"));

    cxSrk->setFocusPolicy(Qt::NoFocus);
    cxSrk->setToolTip(QStringLiteral("Рівень розпорядника чи одержувача бюджетних коштів відповідно до мережі"));
    bSave->setToolTip(QStringLiteral("Записати дані в базу змін кошторисів"));

    // The number's check shows the length refusal itself and reads the totals all the same.
    FocusCheck::attach(cxNdov, [this](FocusCheck& check) {
        const QString refusal = cxNdovExit();
        if (!refusal.isEmpty())
            check.refuse(refusal);
    });
    FocusCheck::attach(Dat, [this] { return DatExit(); });
}

// Fills two grid rows, or three when besideDate is given, and returns the next free one: starting
// at row 0 the result is 2 without that widget and 3 with it. The caller continues its own rows
// from there.
int TfrmKoshtZmBase::addHeadRows(QGridLayout* g, int row, QWidget* besideDate) {
    g->addWidget(new QLabel(QStringLiteral("Код бюджету")), row, 0);
    g->addWidget(cxBudget, row, 1);
    g->addWidget(Panel2, row, 2, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Код виду розпису")), row, 4);
    g->addWidget(cxSk, row, 5);
    ++row;
    g->addWidget(new QLabel(QStringLiteral("№ реєстру змін")), row, 0);
    g->addWidget(BaseNum, row, 1);
    g->addWidget(new QLabel(QStringLiteral("№ довідки")), row, 2);
    g->addWidget(cxNdov, row, 3);
    g->addWidget(new QLabel(QStringLiteral("від")), row, 4);
    g->addWidget(Dat, row, 5);
    ++row;
    if (besideDate)
        g->addWidget(besideDate, row++, 0, 1, 6);
    return row;
}

// The field's text is the only source of the row kind, so it has to be filled before any total is
// read; text that is not a number gives 0.
int TfrmKoshtZmBase::sk() const { return cxSk->text().trimmed().toInt(); }

QString TfrmKoshtZmBase::entryTable() const {
    if (!m_writer)
        noRegister();
    // Today's date takes part in choosing the table, and the choice is made anew on each call.
    return chg::changeTable(m_writer->profile(), m_kind, today());
}

QString TfrmKoshtZmBase::changeTableName() const { return sql::Connection::tableName(entryTable()); }

// Selects the table's rowid under the name kRecNoColumn next to the stored columns. passToWriter
// relies on this column being null in a row that was added but not stored.
QString TfrmKoshtZmBase::entryColumns() const { return QStringLiteral("rowid AS %1, *").arg(chg::kRecNoColumn); }

MemTable& TfrmKoshtZmBase::kpkBook() const {
    // cxKpkButtonClick branches on the same setting to choose its picker, so the two conditions
    // must change together.
    return settings().VidB == kVidPkvmb ? dm->dxMemR_ZppMb : dm->dxMemR_ZPP;
}

QString TfrmKoshtZmBase::kvkName(const QVariant& kvk) const { return est::koshtKvkName(kvk); }

void TfrmKoshtZmBase::fillHead(const MemTable&) {}

void TfrmKoshtZmBase::programmeLeft() {}

void TfrmKoshtZmBase::unitLeft() {}

void TfrmKoshtZmBase::prefillTotals(bool) {}

// --- totals -----------------------------------------------------------------------------------

TfrmKoshtZmBase::Total TfrmKoshtZmBase::makeTotal(const QString& column, MoneyEdit* field) {
    // The column name is spliced into the SUM by readTotals rather than bound as a parameter, so
    // it must be a real column of the change table.
    Total t;
    t.column = column;
    t.field = field;
    return t;
}

void TfrmKoshtZmBase::readTotals(const QVariant& kvk, const QString& nom, int rowSk) {
    const QString table = changeTableName();
    // Runs one query per total, all for the same KVK, certificate number and row kind. When a
    // query throws, the totals before it already show new sums and the later ones keep their
    // previous state.
    for (Total* total : totals()) {
        sql::Query q(dm->data(), QStringLiteral("SELECT SUM(%1) AS S_kvk FROM %2 WHERE NOM = :paNom AND %3")
                                     .arg(total->column, table, sameCodes({QStringLiteral("KVK"), QStringLiteral("SK")})));
        q.bind(QStringLiteral("paKvk"), number(kvk.toString()));
        q.bind(QStringLiteral("paNom"), nom);
        q.bind(QStringLiteral("paSk"), rowSk);
        q.exec();
        // A certificate with no rows yet gives a NULL sum, which counts as 0.
        const QVariant v = q.rowCount() > 0 ? VarNvl(q.value(0, 0), 0) : QVariant(0);
        total->sum = Currency::fromDouble(v.toDouble());
        total->ran = true;
        showTotal(*total, typedAmount(*total));
    }
}

void TfrmKoshtZmBase::showTotal(Total& total, Currency typed) {
    // Before its first reading a total stays as it is.
    if (!total.ran)
        return;
    // When editing, the stored sum already contains the row's old amount, so that is taken off
    // before the typed one counts: 100 stored, 30 old and 45 typed show 115. An add has nothing to
    // take off, so 100 stored and 45 typed show 145.
    total.field->setValue(total.sum + typed - (m_add ? Currency() : total.old));
}

// --- filling ----------------------------------------------------------------------------------

void TfrmKoshtZmBase::prepare() {
    // The base class must not start filling the window without a writer, since the table name is
    // derived from the writer's profile.
    if (!m_writer)
        noRegister();
    TfrmCodeEntryBase::prepare();
}

void TfrmKoshtZmBase::prefillHead() {
    cxSk->setText(QString::number(newRowSk()));
    setWindowTitle(newCaption());

    // The defaults of the certificate: the live record added last, whatever its budget or KVK.
    const QString table = changeTableName();
    sql::Query last(dm->data(), QStringLiteral("SELECT NR, NOM, DAT FROM %1 WHERE rowid = (SELECT MAX(rowid) FROM %1)")
                                    .arg(table));
    last.exec();
    // With an empty table the number, certificate and date fields are left as they were built, to
    // be filled in by hand.
    if (last.rowCount() > 0) {
        BaseNum->setValue(last.value(0, 0).toInt());
        cxNdov->setText(last.value(0, 1).toString().trimmed());
        Dat->setDate(last.value(0, 2).toDate());
    }
}

void TfrmKoshtZmBase::fillFromRow() {
    const MemTable& row = m_data;
    // Editing needs a current row in the working set; without one there is no key to remember and
    // the fill stops before any field changes.
    if (row.currentRow() < 0)
        throw std::runtime_error(QString(QStringLiteral("Відсутній запис для редагування!")).toStdString());
    // The key is remembered before the fields are filled. keyChanged compares the fields with it
    // later, and the number is trimmed here because it is compared with trimmed text.
    m_oldKpol = row.value(QStringLiteral("KPOL"));
    m_oldKpk = row.value(QStringLiteral("KPK"));
    m_oldKfk = row.value(QStringLiteral("KFK"));
    m_oldKekv = row.value(QStringLiteral("KEKV"));
    m_oldNom = row.text(QStringLiteral("NOM")).trimmed();
    const int rowSk = int(row.integer(QStringLiteral("SK")));

    setWindowTitle(captionOfSk(rowSk));
    locateCode(dm->dxMemR_ZPK, QStringLiteral("KEKV"), m_oldKekv);
    const QString progColumn = programmeColumn();
    programmeField()->setText(programmeCodeText(row.value(progColumn), m_byKfk));
    Panel3->setText(locateCode(programmeBook(), progColumn, row.value(progColumn)) ? nameOf(programmeBook())
                                                                                   : QString());
    cxSk->setText(row.text(QStringLiteral("SK")));
    cxkvk->setText(row.text(QStringLiteral("KVK")));
    Panel8->setText(est::koshtKvkName(row.value(QStringLiteral("KVK"))));
    cxBudget->setText(row.text(QStringLiteral("BUDGET")));
    Panel2->setText(dm->budgetText(QStringLiteral("Name")));
    BaseNum->setValue(int(row.integer(QStringLiteral("NR"))));
    cxNdov->setText(m_oldNom.toString());
    Dat->setDate(row.value(QStringLiteral("DAT")).toDate());
    const QString uzl = row.text(QStringLiteral("UZL"));
    cxUzl->setText(uzl);

    // The recipients are selected by the row's UZL first, because the lookup of KPOL on the next
    // line works on the book as it stands.
    dm->SelFpo(number(uzl));
    locateCode(dm->dxMemR_FPO, QStringLiteral("Kpol"), m_oldKpol);
    cxNob->setText(locateCode(dm->dxMemR_Uzl, QStringLiteral("Uzl"), number(uzl)) ? nameOf(dm->dxMemR_Uzl)
                                                                                  : QString());
    cxKpol->setText(row.text(QStringLiteral("KPOL")));
    cxSrk->setText(row.text(QStringLiteral("SRK")));
    cxKekv->setText(row.text(QStringLiteral("KEKV")));
    Panel4->setText(locateCode(dm->dxMemR_ZPK, QStringLiteral("KEKV"), m_oldKekv) ? nameOf(dm->dxMemR_ZPK)
                                                                                  : QString());
    fillRest(row);
}

// --- leaving the fields -------------------------------------------------------------------------

QString TfrmKoshtZmBase::cxNdovExit() {
    // The trimmed text is written back, so the totals, the length test and the save work on the
    // same number.
    cxNdov->setText(cxNdov->text().trimmed());
    if (cxNdov->text().isEmpty())
        return kNoNumber;
    const bool tooLong = cxNdov->text().size() > kNomWidth;
    // The totals follow the number typed, even one that is refused for its length.
    bool read = false;
    // A failed read is not passed on as an exception: it leaves read false and ends in the message
    // for a missing number. The length refusal comes first when both apply.
    try {
        readTotals(budgetKvk(), cxNdov->text(), sk());
        read = true;
    } catch (const std::exception&) {
    }
    if (tooLong)
        return QStringLiteral("Довжина номера довідки змін розпису не може перевищувати 10 символів.");
    return read ? QString() : kNoNumber;
}

QString TfrmKoshtZmBase::DatExit() {
    if (Dat->isEmpty())
        return QStringLiteral("Не вказано дату довідки змін розпису!");
    return Dat->refusal();
}

// --- pickers ----------------------------------------------------------------------------------

void TfrmKoshtZmBase::cxKpkButtonClick() {
    const QString current = cxKpk->text().trimmed();
    cxKpk->setText((settings().VidB == kVidPkvmb ? SelectKpkMb(current) : SelectKPK(current)).Code);
}

void TfrmKoshtZmBase::cxKfkButtonClick() { cxKfk->setText(SelectKfk(cxKfk->text().trimmed()).Code); }

void TfrmKoshtZmBase::cxUzlButtonClick() { cxUzl->setText(SelectUzl(cxUzl->text()).Code); }

void TfrmKoshtZmBase::cxKpolButtonClick() { cxKpol->setText(SelectFpo(cxKpol->text()).Code); }

void TfrmKoshtZmBase::cxKekvButtonClick() { cxKekv->setText(SelectKEKVn(cxKekv->text().trimmed()).Code); }

// --- the check before a save ------------------------------------------------------------------

bool TfrmKoshtZmBase::keyChanged() const {
    // The certificate number is part of this window's key, so moving a row to another certificate
    // counts as a key change even when its codes stay the same.
    return TfrmCodeEntryBase::keyChanged() || cxNdov->text().trimmed() != m_oldNom.toString();
}

QStringList TfrmKoshtZmBase::rowFaults() {
    QStringList faults;
    // Faults are collected instead of stopping at the first, so one message can list them all.
    // Only the programme code in use, KPK or KFK, is required.
    if (!m_byKfk && cxKpk->text().trimmed().isEmpty())
        faults << QStringLiteral("Відсутній КПК !");
    if (m_byKfk && cxKfk->text().trimmed().isEmpty())
        faults << QStringLiteral("Відсутній КФК !");
    if (cxKekv->text().trimmed().isEmpty())
        faults << QStringLiteral("Відсутній КЕКВ!");
    if (cxUzl->text().trimmed().isEmpty())
        faults << QStringLiteral("Відсутній код ГУЗЛВ !");
    const QString kpol = withoutBlanks(cxKpol->text());
    if (kpol.isEmpty())
        faults << QStringLiteral("Відсутній код одержувача(КПОЛ) !");
    if (cxSrk->text().trimmed().isEmpty())
        faults << QStringLiteral("Відсутній рівень розпорядника !");
    // An edit that keeps its key skips this query, which would otherwise find the row's own stored
    // record and report it as a duplicate.
    if (m_add || keyChanged()) {
        sql::Query q(dm->data(), QStringLiteral("SELECT Nom, Kpol, Kpk, Kfk, Kekv, Sk FROM %1 WHERE NOM = :paNom AND %2")
                                     .arg(changeTableName(),
                                          sameCodes({QStringLiteral("KPOL"), QStringLiteral("KPK"), QStringLiteral("KFK"),
                                                     QStringLiteral("KEKV"), QStringLiteral("SK")})));
        q.bind(QStringLiteral("paNom"), cxNdov->text().trimmed());
        q.bind(QStringLiteral("paKpol"), number(kpol));
        // The code not in use is searched as 0, so a KPK row is matched with KFK 0 and a KFK row
        // with KPK 0.
        q.bind(QStringLiteral("paKpk"), m_byKfk ? QVariant(0) : number(cxKpk->text()));
        q.bind(QStringLiteral("paKfk"), m_byKfk ? number(cxKfk->text()) : QVariant(0));
        q.bind(QStringLiteral("paKekv"), number(cxKekv->text()));
        q.bind(QStringLiteral("paSk"), sk());
        q.exec();
        // The recipient's code is padded to five digits in the message, so 42 reads 00042; the
        // query above used the plain number.
        if (q.rowCount() > 0)
            faults << QStringLiteral("По розпоряднику: ") + kpol.rightJustified(5, QLatin1Char('0')) +
                          QStringLiteral("; КПК: ") + cxKpk->text() + QStringLiteral("; КФК: ") + cxKfk->text() +
                          QStringLiteral("; КЕКВ: ") + cxKekv->text() + QStringLiteral("; № довідки: ") +
                          cxNdov->text() + duplicateTail();
    }
    return faults;
}

bool TfrmKoshtZmBase::validateRow() {
    QStringList faults;
    // rowFaults queries the table and may throw; guarded then returns false and the save stops,
    // since the duplicate test has no answer.
    if (!ia::guarded([&] { faults = rowFaults(); }))
        return false;
    if (faults.isEmpty())
        return true;
    QString text = QStringLiteral("Виявлено помилки:\n");
    for (const QString& f : faults)
        text += QLatin1Char('\n') + f;
    ErrorMessage(text);
    return false;
}

// --- save and clear ---------------------------------------------------------------------------

bool TfrmKoshtZmBase::checkBeforeSave() {
    // F4 leaves no field: the number and the date are checked here as leaving them would.
    for (QWidget* field : {static_cast<QWidget*>(cxNdov), static_cast<QWidget*>(Dat)})
        if (FocusCheck* check = FocusCheck::of(field); check && !check->run())
            return false;
    return true;
}

void TfrmKoshtZmBase::checkWriter() const {
    // The writer is looked up again by mode. passToWriter uses the same lookup without testing for
    // null, so this check has to come before it.
    if (!chg::changesWriter(m_mode))
        noRegister();
}

QVariant TfrmKoshtZmBase::rowSk() const { return number(cxSk->text()); }

void TfrmKoshtZmBase::readOwnKey(const MemTable& row, StoredKey& key) const {
    // The number and certificate of the stored row are read for the writer before writeOwnKey
    // replaces them; after that the set no longer holds the old key.
    key.nr = int(row.integer(QStringLiteral("NR")));
    key.nom = row.text(QStringLiteral("NOM"));
}

void TfrmKoshtZmBase::writeOwnKey(MemTable& row) {
    row.setValue(QStringLiteral("NR"), BaseNum->value());
    row.setValue(QStringLiteral("NOM"), cxNdov->text().trimmed());
    row.setValue(QStringLiteral("DAT"), Dat->date());
}

void TfrmKoshtZmBase::passToWriter(const StoredKey& old) {
    MemTable& t = m_data;
    // The row just posted was appended to the set by an add.
    const int rowsBefore = t.rowCount() - (m_add ? 1 : 0);
    try {
        // The old key values go along with the call because the row in the set already carries the
        // new ones.
        chg::changesWriter(m_mode)->acSaveDExecute(this, old.kpol, old.kpk, old.kfk, old.kekv, old.sk, old.nr,
                                                    old.nom, old.read);
    } catch (...) {
        // The writer takes back a row it could not store; an added row must not stay in any case.
        if (m_add && t.rowCount() > rowsBefore && t.currentRow() >= 0 && t.value(chg::kRecNoColumn).isNull())
            t.removeCurrent();
        // The failure goes on to the caller after the set is put right, so it is not taken for a
        // stored row.
        throw;
    }
}

void TfrmKoshtZmBase::acClearExecute() {
    // Only the economic code and the amounts are emptied. The certificate number, date and other
    // codes stay for the next row.
    cxKekv->clear();
    Panel4->clear();
    // The amounts are cleared before the totals are read, because showTotal adds what is typed: a
    // row of 20 just saved into a sum of 120 would otherwise show as 140.
    clearAmounts();
    // After a save the totals hold the rows just written.
    readTotals(budgetKvk(), cxNdov->text().trimmed(), sk());
    programmeField()->setFocus();
}
