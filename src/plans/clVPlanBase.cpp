/*
 * Carries an annual or monthly plan row from its code fields, through checks, to the register's
 * writer, and keeps the sums shown beside it. The base class drives the steps through overrides:
 * prefillHead or fillHead sets the head, validateRow gathers faults, checkWriter confirms a
 * register is open, and passToWriter hands the row over. The register is reached through
 * plans::planRegister(), while sums and the duplicate check query the year table directly. One
 * flag, m_mb, decides throughout whether the programme or the functional code identifies the row;
 * the other is taken as 0.
 */
#include "plans/clVPlanBase.h"

#include "app/Maintenance.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "plans/PlanContext.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/widgets/Editors.h"
#include "refbooks/clFpo.h"
#include "refbooks/clKEKVn.h"
#include "refbooks/clKPK.h"
#include "refbooks/clKfk.h"
#include "refbooks/clUzl.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

TfrmCodeEntryBase::Options planOptions() {
    TfrmCodeEntryBase::Options o;
    // The budget kind is read once, as the window is built, so a later change of the setting does
    // not affect an open window.
    o.byKfk = settings().BudgKind == QStringLiteral("МБ");
    o.headTitle = QStringLiteral("Одержувач бюджетних коштів");
    o.guardedPickers = true;
    o.zeroForNoVzl = true;
    return o;
}

}  // namespace

// m_mb copies the base's m_byKfk, which is possible because the base constructor has already run
// with planOptions().
TfrmVPlanBase::TfrmVPlanBase(MemTable& data, int mode, QWidget* parent)
    : TfrmCodeEntryBase(data, mode, planOptions(), parent), m_mb(m_byKfk) {
    cxKekvb = new QLineEdit;
    cxKekvb->setObjectName(QStringLiteral("cxKekvb"));
    // The code comes only from prefillHead or fillHead; read-only and without focus, the field
    // cannot be typed into or reached by Tab.
    cxKekvb->setReadOnly(true);
    cxKekvb->setFocusPolicy(Qt::NoFocus);

    cxKpk->setToolTip(QStringLiteral("Код програмної класифікації видатків"));
    cxKfk->setToolTip(QStringLiteral("Код функціональної класифікації видатків"));
    cxKpol->setToolTip(QStringLiteral("Код одержувача за мережею"));
    cxKekv->setToolTip(QStringLiteral("Показники плану використання бюджетних коштів"));
    cxSrk->setToolTip(
        QStringLiteral("Рівень розпорядника чи одержувача бюджетних коштів відповідно до мережі"));
    bCut->setToolTip(QStringLiteral("Очистити дані на формі"));
}

TfrmVPlanBase::~TfrmVPlanBase() = default;

// The year is worked out on every call, so a window left open over New Year turns to the next
// year's table.
QString TfrmVPlanBase::yearTable() { return QStringLiteral("Pvdb_") + yearDigits(today()) + QStringLiteral(".dbf"); }

QString TfrmVPlanBase::entryTable() const { return yearTable(); }

QString TfrmVPlanBase::kvkName(const QVariant& kvk) const { return est::kvkNameOf(!m_mb, kvk); }

QVariant TfrmVPlanBase::windowKvk() const { return number(cxkvk->text()); }

// --- running sums -----------------------------------------------------------------------------

TfrmVPlanBase::Total TfrmVPlanBase::makeTotal(const QString& column, Total::By by, MoneyEdit* field) {
    Total t;
    t.column = column;
    t.by = by;
    t.field = field;
    return t;
}

// A KVK sum is always ready. The other two need their code field filled, and blanks alone do not
// count as a code. The final return is reached only by a value outside the enum.
bool TfrmVPlanBase::totalReady(const Total& total) const {
    switch (total.by) {
    case Total::Kvk:
        return true;
    case Total::Programme:
        return !programmeField()->text().trimmed().isEmpty();
    case Total::Unit:
        return !withoutBlanks(cxKpol->text()).isEmpty();
    }
    return false;
}

// Builds a condition for the kind of sum, binds its codes and reads one SUM from the year table.
// The state of the total changes only after the query has run, so an exception from it leaves the
// previous sum and flags in place.
void TfrmVPlanBase::runTotal(Total& total, int sk) {
    QString where;
    // The row kind limits all three sums, so annual and monthly amounts are not added together.
    QVariantMap params{{QStringLiteral("paSk"), sk}};
    switch (total.by) {
    case Total::Kvk:
        where = sameCodes({QStringLiteral("Kvk"), QStringLiteral("Sk")});
        // Parameter names are the column names with "pa" in front; a column added to the condition
        // needs a value under the matching name here.
        params[QStringLiteral("paKvk")] = windowKvk();
        break;
    case Total::Programme:
        // The rows of a code carry the other code as 0, as the hidden field does.
        where = sameCodes({QStringLiteral("Kpk"), QStringLiteral("Kfk"), QStringLiteral("Sk")});
        params[QStringLiteral("paKpk")] = m_mb ? QVariant(0) : number(cxKpk->text());
        params[QStringLiteral("paKfk")] = m_mb ? number(cxKfk->text()) : QVariant(0);
        break;
    case Total::Unit:
        where = sameCodes({QStringLiteral("Kvk"), QStringLiteral("Kpol"), QStringLiteral("Sk")});
        params[QStringLiteral("paKvk")] = windowKvk();
        params[QStringLiteral("paKpol")] = number(withoutBlanks(cxKpol->text()));
        break;
    }
    sql::Query q(dm->data(), QStringLiteral("SELECT SUM(%1) FROM %2 WHERE %3")
                                 .arg(total.column, sql::Connection::tableName(yearTable()), where));
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
    // No result row and a null sum both count as 0, so a code without stored rows still gives a
    // total that ran.
    const QVariant v = q.rowCount() > 0 ? VarNvl(q.value(0, 0), 0) : QVariant(0);
    total.sum = Currency::fromDouble(v.toDouble());
    total.ran = true;
    total.held = false;
    total.field->setValue(total.sum);
}

// The stored sum itself is not altered, so repeated calls do not pile up. With 100.00 read, a
// delta of 25.00 shows 125.00, and a following delta of 10.00 shows 110.00.
void TfrmVPlanBase::showTotal(const Total& total, Currency delta) {
    total.field->setValue(total.ran ? total.sum + delta : Currency());
}

// Leaves the held flag as it was; only runTotal clears it here.
void TfrmVPlanBase::dropTotal(Total& total) {
    total.ran = false;
    total.sum = Currency();
    total.field->setValue(Currency());
}

// --- filling ----------------------------------------------------------------------------------

void TfrmVPlanBase::prefillHead() {
    const plans::PlanContext* reg = plans::planRegister();
    // Without an open register the field stays empty instead of failing; checkWriter is what
    // refuses the save.
    cxKekvb->setText(reg ? reg->cxKekvb().trimmed() : QString());
}

void TfrmVPlanBase::fillHead(const MemTable& row) {
    // Kept as the stored value, not as text, for keyChanged to compare with the number in the
    // field.
    m_oldKekvb = row.value(QStringLiteral("KEKVB"));
    cxKekvb->setText(row.text(QStringLiteral("KEKVB")));
}

// --- pickers ----------------------------------------------------------------------------------

namespace {
// The pickers receive the field's current code as their argument, and an empty field is passed as
// "0".
QString orZero(const QString& text) { return text.isEmpty() ? QStringLiteral("0") : text; }
}  // namespace

void TfrmVPlanBase::cxKpkButtonClick() {
    // Trimming first makes a field of blanks count as empty, so it too reaches the picker as "0".
    cxKpk->setText(cxKpk->text().trimmed());
    cxKpk->setText(SelectKPK(orZero(cxKpk->text())).Code);
}

void TfrmVPlanBase::cxKfkButtonClick() {
    cxKfk->setText(cxKfk->text().trimmed());
    cxKfk->setText(SelectKfk(orZero(cxKfk->text())).Code);
}

void TfrmVPlanBase::cxUzlButtonClick() { cxUzl->setText(SelectUzl(orZero(cxUzl->text())).Code); }

void TfrmVPlanBase::cxKpolButtonClick() { cxKpol->setText(SelectFpo(orZero(cxKpol->text())).Code); }

void TfrmVPlanBase::cxKekvButtonClick() {
    cxKekv->setText(cxKekv->text().trimmed());
    cxKekv->setText(SelectKEKVn(orZero(cxKekv->text())).Code);
}

// --- the check before a save ------------------------------------------------------------------

bool TfrmVPlanBase::keyChanged() const {
    return TfrmCodeEntryBase::keyChanged() || keyDiffers(number(cxKekvb->text()), m_oldKekvb);
}

// Also tidies the fields while checking: codes are trimmed, and the recipient loses its blanks.
// Checking does not stop at the first fault, so the user sees them together.
QStringList TfrmVPlanBase::rowFaults() {
    QStringList faults;
    if (!m_mb) {
        cxKpk->setText(cxKpk->text().trimmed());
        if (cxKpk->text().isEmpty())
            faults << QStringLiteral("Відсутній КПК !");
    } else {
        cxKfk->setText(cxKfk->text().trimmed());
        if (cxKfk->text().isEmpty())
            faults << QStringLiteral("Відсутній КФК !");
    }
    cxKekv->setText(cxKekv->text().trimmed());
    if (cxKekv->text().isEmpty())
        faults << QStringLiteral("Відсутній КЕКВ!");
    cxUzl->setText(cxUzl->text().trimmed());
    if (cxUzl->text().isEmpty())
        faults << QStringLiteral("Відсутній код ГУЗЛВ !");
    cxKpol->setText(withoutBlanks(cxKpol->text()));
    if (cxKpol->text().isEmpty())
        faults << QStringLiteral("Відсутній код одержувача(КПОЛ) !");
    cxSrk->setText(cxSrk->text().trimmed());
    if (cxSrk->text().isEmpty())
        faults << QStringLiteral("Відсутній рівень розпорядника !");
    // An edited row whose key is unchanged is skipped, because the query would find that row's own
    // record and report it as a duplicate.
    if (m_mode != 0 || keyChanged()) {
        // Six codes make a row unique. The department and the KVK are not among them, so two rows
        // that differ only in those are duplicates.
        sql::Query q(dm->data(),
                     QStringLiteral("SELECT Kpol FROM %1 WHERE %2")
                         .arg(sql::Connection::tableName(yearTable()),
                              sameCodes({QStringLiteral("Kpol"), QStringLiteral("Kpk"), QStringLiteral("Kfk"),
                                         QStringLiteral("Kekvb"), QStringLiteral("Kekv"), QStringLiteral("Sk")})));
        q.bind(QStringLiteral("paKpol"), number(cxKpol->text()));
        // The unused code is bound as 0, the way rows store it; an empty value would not match
        // them.
        q.bind(QStringLiteral("paKpk"), m_mb ? QVariant(0) : number(cxKpk->text()));
        q.bind(QStringLiteral("paKfk"), m_mb ? number(cxKfk->text()) : QVariant(0));
        q.bind(QStringLiteral("paKekvb"), number(cxKekvb->text()));
        q.bind(QStringLiteral("paKekv"), number(cxKekv->text()));
        q.bind(QStringLiteral("paSk"), sk());
        q.exec();
        // The recipient is padded to five digits in the message only: 123 is shown as 00123, and a
        // longer code is left whole.
        if (q.rowCount() > 0)
            faults << QStringLiteral("По одержувачу бюджетних коштів: ") +
                          cxKpol->text().rightJustified(5, QLatin1Char('0')) + QStringLiteral("; КПК: ") +
                          cxKpk->text() + QStringLiteral("; КФК: ") + cxKfk->text() + QStringLiteral("; КЕКВ: ") +
                          cxKekvb->text() + QStringLiteral("; Код показника: ") + cxKekv->text() +
                          QStringLiteral("\r\n") + duplicateTail();
    }
    return faults;
}

bool TfrmVPlanBase::validateRow() {
    QStringList faults;
    // If the check itself breaks off, the row is refused without the fault list, since a partly
    // filled list proves nothing.
    if (!ia::guarded([&] { faults = rowFaults(); }))
        return false;
    if (faults.isEmpty())
        return true;
    // Every fault begins on a line of its own, the first after an empty line.
    QString text = QStringLiteral("Виявлено помилки:\r\n");
    for (const QString& f : faults)
        text += QStringLiteral("\r\n") + f;
    ErrorMessage(text);
    return false;
}

// --- save and clear ---------------------------------------------------------------------------

void TfrmVPlanBase::checkWriter() const {
    if (!plans::planRegister())
        throw std::runtime_error("the register of plans of use is not open");
}

QVariant TfrmVPlanBase::rowSk() const { return sk(); }

void TfrmVPlanBase::writeOwnKey(MemTable& t) { t.setValue(QStringLiteral("KEKVB"), number(cxKekvb->text())); }

void TfrmVPlanBase::readOwnKey(const MemTable& t, StoredKey& key) const {
    key.kekvb = int(t.integer(QStringLiteral("KEKVB")));
}

// The arguments are the key and image of the row as it was read, not the codes now on screen. The
// writer needs them to find the record and to tell whether it still holds what was read; the new
// values travel in the working set.
void TfrmVPlanBase::passToWriter(const StoredKey& old) {
    plans::planRegister()->acSaveDExecute(this, old.kpol, old.kpk, old.kfk, old.kekvb, old.kekv, old.sk, old.read);
}

// Programme, department and recipient stay filled, so several indicators can be entered for one
// recipient in turn.
void TfrmVPlanBase::acClearExecute() {
    cxKekv->clear();
    Panel4->clear();
    clearAmounts();
    // After a save the sums hold the new row; a sum whose code field is still empty shows 0.
    for (Total* total : totals()) {
        // Sums are read again from the table instead of being adjusted by the amount just saved,
        // so rows stored by others are counted too.
        if (totalReady(*total))
            runTotal(*total, sk());
        else
            dropTotal(*total);
    }
    programmeField()->setFocus();
}
