#include "changes/clSutvfZm.h"

#include "changes/ChangesContext.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "platform/interaction/Interaction.h"
#include "refbooks/clBookFrame.h"

#include <stdexcept>

namespace {

QDate dateOf(const QString& text) {
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("d.M.yyyy"));
    if (!d.isValid())
        throw std::runtime_error(QStringLiteral("\"%1\" не є датою").arg(t).toStdString());
    return d;
}

}  // namespace

const QString TfrmSutvfZm::qrInSutvf = QStringLiteral(
    "INSERT INTO %1 (BUDGET, SRK, NR, NOM, DAT, KVK, KPOL, UZL, VZL, KPK, KFK, KEKV, SK, KFD, KFB, SUTVF) "
    "VALUES (:BUDGET, :SRK, :NR, :NOM, :DAT, :KVK, :KPOL, :UZL, :VZL, :KPK, :KFK, :KEKV, :SK, :KFD, :KFB, :SUTVF)");

TfrmSutvfZm::ChangeRow TfrmSutvfZm::parseRow(const QStringList& texts) {
    if (texts.size() != 12)
        throw std::invalid_argument("twelve texts expected");
    // In the order given, so the first text that is no number is the one named.
    ChangeRow r;
    r.budget = texts[0].trimmed();
    r.sk = wholeNumber(texts[1]);
    r.nr = wholeNumber(texts[2]);
    r.nom = texts[3].trimmed();
    r.dat = dateOf(texts[4]);
    r.uzl = wholeNumber(texts[5]);
    r.srk = wholeNumber(texts[6]);
    r.kvk = wholeNumber(texts[7]);
    r.kpol = wholeNumber(texts[8]);
    r.kpk = wholeNumber(texts[9]);
    r.kfk = wholeNumber(texts[10]);
    r.kekv = wholeNumber(texts[11]);
    // The programme code that VidB does not use is 0, in the statements as in a stored row.
    if (settings().VidB == u"ТКВМБ")
        r.kpk = 0;
    else
        r.kfk = 0;
    return r;
}

const chg::RegisterProfile& TfrmSutvfZm::profileOf(int mode) {
    const chg::RegisterProfile& main = chg::mainUnitProfile();
    return mode == main.addMode || mode == main.editMode ? main : chg::ministryProfile();
}

// The year's table is named once: a window left open over midnight of 31 December stays on it.
TfrmSutvfZm::TfrmSutvfZm(int mode, const ChangeRow& row, QWidget* parent)
    : TSutvfGrid(parent), m_mode(mode), m_row(row), m_table(chg::otherTable(profileOf(mode), today())) {
    setObjectName(QStringLiteral("frmSutvfZm"));
    setUp(QStringLiteral("Сума змін доходів (фінанс.)"));
}

// The receipts of the change row's spending unit and row kind under its certificate and programme,
// whatever their economic code: a consolidated table holds other units' receipts with the same
// codes, and a change row of kind 2 or 3 finds its own again.
QString TfrmSutvfZm::listCondition() const {
    return QStringLiteral("NOM = :paNom AND ") +
           sameCodes({QStringLiteral("SK"), QStringLiteral("KPOL"), QStringLiteral("KPK"), QStringLiteral("KFK")});
}

QVariantMap TfrmSutvfZm::listParams() const {
    return {{QStringLiteral("paSk"), m_row.sk},
            {QStringLiteral("paNom"), m_row.nom},
            {QStringLiteral("paKpol"), m_row.kpol},
            {QStringLiteral("paKpk"), m_row.kpk},
            {QStringLiteral("paKfk"), m_row.kfk}};
}

// A new receipt is one of the change row's economic code.
QString TfrmSutvfZm::rowCondition() const { return listCondition() + QStringLiteral(" AND ") + sameCodes({QStringLiteral("KEKV")}); }

QVariantMap TfrmSutvfZm::rowParams() const {
    QVariantMap params = listParams();
    params.insert(QStringLiteral("paKekv"), m_row.kekv);
    return params;
}

// A listed receipt keeps its code unique among those of its own economic code, which may be
// another than the change row's.
QString TfrmSutvfZm::recordGroupCondition() const {
    return listCondition() +
           QStringLiteral(" AND KEKV = (SELECT g.KEKV FROM %1 g WHERE g.rowid = :paRec)").arg(quotedTable());
}

QVariantMap TfrmSutvfZm::recordGroupParams() const {
    QVariantMap params = listParams();
    params.insert(QStringLiteral("paRec"), list.value(QStringLiteral("REC")));
    return params;
}

qint64 TfrmSutvfZm::insertReceipt(qint64 kfd, qint64 kfb, Currency amount) {
    return insertRow(qrInSutvf,
                     {{QStringLiteral("BUDGET"), m_row.budget}, {QStringLiteral("SRK"), m_row.srk},
                      {QStringLiteral("NR"), m_row.nr},         {QStringLiteral("NOM"), m_row.nom},
                      {QStringLiteral("DAT"), m_row.dat},       {QStringLiteral("KVK"), m_row.kvk},
                      {QStringLiteral("KPOL"), m_row.kpol},     {QStringLiteral("UZL"), m_row.uzl},
                      {QStringLiteral("KPK"), m_row.kpk},       {QStringLiteral("KFK"), m_row.kfk},
                      {QStringLiteral("KEKV"), m_row.kekv},     {QStringLiteral("SK"), m_row.sk}},
                     kfd, kfb, amount);
}

QString TfrmSutvfZm::duplicateMessage() const {
    return income() ? QStringLiteral("Цей код доходів вже внесено в базу змін інших надходжень!")
                    : QStringLiteral("Цей код фінансування вже внесено в базу змін інших надходжень!");
}

QString TfrmSutvfZm::storedMessage() const {
    return QStringLiteral("Запис внесено в базу змін інших надходжень ( інші доходи, фінансування )!");
}

QString TfrmSutvfZm::deleteQuestion() const {
    return QStringLiteral("Ви бажаєте вилучити запис \r\n з бази змін інших надходжень ( інші доходи, фінансування ) ?");
}

void EditSutvfZm(int Mode, const QString& Budget, const QString& Sk, const QString& Nr, const QString& Nom,
                 const QString& Dat, const QString& Uzl, const QString& Srk, const QString& Kvk,
                 const QString& Kpol, const QString& Kpk, const QString& Kfk, const QString& Kekv) {
    ia::guarded([&] {
        const TfrmSutvfZm::ChangeRow row =
            TfrmSutvfZm::parseRow({Budget, Sk, Nr, Nom, Dat, Uzl, Srk, Kvk, Kpol, Kpk, Kfk, Kekv});
        TfrmSutvfZm frmSutvfZm(Mode, row);
        frmSutvfZm.load();  // a window that could not be filled does not open
        fitWindowToGrid(&frmSutvfZm, frmSutvfZm.cxGrid1);
        ia::ui().runModal(&frmSutvfZm);
    });
}
