#include "estimates/clKoshtBase.h"

#include "app/Maintenance.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "estimates/KoshtContext.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/widgets/Editors.h"
#include "refbooks/clFpo.h"
#include "refbooks/clKEKVn.h"
#include "refbooks/clKPK.h"
#include "refbooks/clKfk.h"
#include "refbooks/clKpkMb.h"
#include "refbooks/clUzl.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kVidDb = QStringLiteral("ДБ");
const QString kVidPkvmb = QStringLiteral("ПКВМБ");
const QString kVidTkvmb = QStringLiteral("ТКВМБ");

TfrmCodeEntryBase::Options koshtOptions() {
    TfrmCodeEntryBase::Options o;
    o.byKfk = settings().VidB == kVidTkvmb;
    o.headTitle = QStringLiteral("Розпорядник коштів");
    return o;
}

}  // namespace

namespace est {

QString koshtYearTable(int kind) {
    static const char* const prefixes[] = {"Zvdb_", "Zkdb_", "Zpdb_"};
    const int i = kind >= 1 && kind <= 3 ? kind - 1 : 0;
    return QString::fromLatin1(prefixes[i]) + yearDigits(today()) + QStringLiteral(".dbf");
}

QString koshtKvkName(const QVariant& kvk) { return kvkNameOf(settings().VidB == kVidDb, kvk); }

}  // namespace est

TfrmKoshtBase::TfrmKoshtBase(int mode, QWidget* parent)
    : TfrmCodeEntryBase(dm->dxMemZvdb_gg, mode, koshtOptions(), parent) {
    const est::KoshtContext* reg = est::koshtRegister();
    m_kind = reg ? reg->kind() : 1;
    if (m_kind < 1 || m_kind > 3)
        m_kind = 1;
    m_tkvmb = m_byKfk;
    cxSk = panel("cxSk", 30);
    bSave->setToolTip(QStringLiteral("Записати дані в базу кошторисів "));
}

TfrmKoshtBase::~TfrmKoshtBase() = default;

int TfrmKoshtBase::sk() const { return cxSk->text().trimmed().toInt(); }

QString TfrmKoshtBase::entryTable() const { return est::koshtYearTable(m_kind); }

MemTable& TfrmKoshtBase::kpkBook() const {
    return settings().VidB == kVidPkvmb ? dm->dxMemR_ZppMb : dm->dxMemR_ZPP;
}

QString TfrmKoshtBase::kvkName(const QVariant& kvk) const { return est::koshtKvkName(kvk); }

// --- totals -----------------------------------------------------------------------------------

TfrmKoshtBase::Total TfrmKoshtBase::makeTotal(const QString& column, Total::By by, MoneyEdit* field) {
    Total t;
    t.column = column;
    t.by = by;
    t.field = field;
    return t;
}

QVariantMap TfrmKoshtBase::kvkParams(const QVariant& kvk, int sk) const {
    return {{QStringLiteral("paKvk"), number(kvk.toString())}, {QStringLiteral("paSk"), sk}};
}

QVariantMap TfrmKoshtBase::programmeParams(int sk) const {
    // The rows of a code carry the other code as 0.
    if (m_tkvmb)
        return {{QStringLiteral("paKpk"), 0}, {QStringLiteral("paKfk"), number(cxKfk->text())},
                {QStringLiteral("paSk"), sk}};
    return {{QStringLiteral("paKpk"), number(cxKpk->text())}, {QStringLiteral("paKfk"), 0},
            {QStringLiteral("paSk"), sk}};
}

QVariantMap TfrmKoshtBase::unitParams(const QVariant& kvk, int sk) const {
    return {{QStringLiteral("paKvk"), number(kvk.toString())},
            {QStringLiteral("paKpol"), number(withoutBlanks(cxKpol->text()))},
            {QStringLiteral("paSk"), sk}};
}

void TfrmKoshtBase::runTotal(Total& total, const QVariantMap& params) {
    const QString table = sql::Connection::tableName(est::koshtYearTable(m_kind));
    QString where;
    QString alias;
    switch (total.by) {
    case Total::Kvk:
        where = sameCodes({QStringLiteral("Kvk"), QStringLiteral("Sk")});
        alias = QStringLiteral("S_kvk");
        break;
    case Total::Programme:
        where = sameCodes({QStringLiteral("Kpk"), QStringLiteral("Kfk"), QStringLiteral("Sk")});
        alias = QStringLiteral("S_kpk");
        break;
    case Total::Unit:
        where = sameCodes({QStringLiteral("Kvk"), QStringLiteral("Kpol"), QStringLiteral("Sk")});
        alias = QStringLiteral("S_kpol");
        break;
    }
    sql::Query q(dm->data(), QStringLiteral("SELECT SUM(%1) AS %2 FROM %3 WHERE %4")
                                 .arg(total.column, alias, table, where));
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
    const QVariant v = q.rowCount() > 0 ? VarNvl(q.value(0, 0), 0) : QVariant(0);
    total.sum = Currency::fromDouble(v.toDouble());
    total.params = params;
    total.ran = true;
    total.field->setValue(total.sum);
}

bool TfrmKoshtBase::runIfNotRun(Total& total) {
    if (total.ran)
        return false;
    switch (total.by) {
    case Total::Kvk:
        runTotal(total, kvkParams(budgetKvk(), sk()));
        return true;
    case Total::Programme:
        if (programmeField()->text().trimmed().isEmpty())
            return false;
        runTotal(total, programmeParams(sk()));
        return true;
    case Total::Unit:
        if (withoutBlanks(cxKpol->text()).isEmpty())
            return false;
        runTotal(total, unitParams(budgetKvk(), sk()));
        return true;
    }
    return false;
}

// --- filling ----------------------------------------------------------------------------------

void TfrmKoshtBase::prefillHead() {
    cxSk->setText(QString::number(newRowSk()));
    setWindowTitle(newCaption());
}

void TfrmKoshtBase::fillHead(const MemTable& row) {
    cxSk->setText(row.text(QStringLiteral("SK")));
    setWindowTitle(captionOfSk(int(row.integer(QStringLiteral("SK")))));
}

// --- pickers ----------------------------------------------------------------------------------

void TfrmKoshtBase::cxKpkButtonClick() {
    const QString current = cxKpk->text().trimmed();
    cxKpk->setText((settings().VidB == kVidPkvmb ? SelectKpkMb(current) : SelectKPK(current)).Code);
}

void TfrmKoshtBase::cxKfkButtonClick() { cxKfk->setText(SelectKfk(cxKfk->text().trimmed()).Code); }

void TfrmKoshtBase::cxUzlButtonClick() { cxUzl->setText(SelectUzl(cxUzl->text()).Code); }

void TfrmKoshtBase::cxKpolButtonClick() { cxKpol->setText(SelectFpo(cxKpol->text()).Code); }

void TfrmKoshtBase::cxKekvButtonClick() { cxKekv->setText(SelectKEKVn(cxKekv->text().trimmed()).Code); }

// --- the check before a save ------------------------------------------------------------------

QStringList TfrmKoshtBase::rowFaults() {
    QStringList faults;
    if (!m_tkvmb && cxKpk->text().trimmed().isEmpty())
        faults << QStringLiteral("Відсутній КПК !");
    if (m_tkvmb && cxKfk->text().trimmed().isEmpty())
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
    if (m_mode != 0 || keyChanged()) {
        // The same spending unit, programme code, economic code and row kind: whatever the
        // department, one row only.
        const QString table = sql::Connection::tableName(est::koshtYearTable(m_kind));
        sql::Query q(dm->data(), QStringLiteral("SELECT Kpol, Kpk, Kfk, Kekv, Sk FROM %1 WHERE %2")
                                     .arg(table, sameCodes({QStringLiteral("Kpol"), QStringLiteral("Kpk"),
                                                            QStringLiteral("Kfk"), QStringLiteral("Kekv"),
                                                            QStringLiteral("Sk")})));
        const QVariantMap prog = programmeParams(sk());
        q.bind(QStringLiteral("paKpol"), number(kpol));
        q.bind(QStringLiteral("paKpk"), prog.value(QStringLiteral("paKpk")));
        q.bind(QStringLiteral("paKfk"), prog.value(QStringLiteral("paKfk")));
        q.bind(QStringLiteral("paKekv"), number(cxKekv->text()));
        q.bind(QStringLiteral("paSk"), sk());
        q.exec();
        if (q.rowCount() > 0)
            faults << QStringLiteral("По розпоряднику: ") + kpol.rightJustified(5, QLatin1Char('0')) +
                          QStringLiteral("; КПК: ") + cxKpk->text() + QStringLiteral("; КФК: ") + cxKfk->text() +
                          QStringLiteral("; КЕКВ: ") + cxKekv->text() + duplicateTail();
    }
    return faults;
}

bool TfrmKoshtBase::validateRow() {
    QStringList faults;
    if (!ia::guarded([&] { faults = rowFaults(); }))
        return false;
    if (faults.isEmpty())
        return true;
    ErrorMessage(QStringLiteral("Виявлено помилки:\r\n") + faults.join(QStringLiteral("\r\n")));
    return false;
}

// --- save and clear ---------------------------------------------------------------------------

void TfrmKoshtBase::checkWriter() const {
    if (!est::koshtRegister())
        throw std::runtime_error("the estimates register is not open");
}

QVariant TfrmKoshtBase::rowSk() const { return number(cxSk->text()); }

void TfrmKoshtBase::passToWriter(const StoredKey& old) {
    est::koshtRegister()->acSaveDExecute(this, old.kpol, old.kpk, old.kfk, old.kekv, old.sk, old.read);
}

void TfrmKoshtBase::acClearExecute() {
    cxKekv->clear();
    clearAmounts();
    // Totals that ran are read again with what they ran with: after a save they hold the new row.
    for (Total* total : totals())
        if (total->ran)
            runTotal(*total, total->params);
    programmeField()->setFocus();
}
