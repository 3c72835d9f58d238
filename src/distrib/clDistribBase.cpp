#include "distrib/clDistribBase.h"

#include "data/CodeChecks.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "distrib/DistribContext.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/text/Currency.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/EnterAsTab.h"
#include "platform/widgets/FocusCheck.h"

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

const QString TfrmDistribBase::kBadNetwork = QStringLiteral("Неможливо загрузити файл \r\nпомилкова структура");

namespace distr {

DistribFaults::DistribFaults(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}

QString faultsText(const QStringList& faults) {
    QString text = QStringLiteral("Виявлено помилки:\r\n");
    for (const QString& f : faults)
        text += QStringLiteral("\r\n") + f;
    return text;
}

}  // namespace distr

using distr::FillError;

TfrmDistribBase::TfrmDistribBase(QWidget* parent) : distr::EntryDialog(parent) {
    setWindowTitle(QStringLiteral("Введення розподілу"));
}

TfrmDistribBase::~TfrmDistribBase() = default;

void TfrmDistribBase::buildCommon() {
    cxNrgl = panel("cxNrgl", 50);
    cxDagl = panel("cxDagl", 80);
    OperDate = panel("OperDate", 80);
    Panel3 = panel("Panel3", 240);
    Panel4 = panel("Panel4", 240);
    cxNob = panel("cxNob", 240);
    // The district's name is stored as its panel shows it.
    markStoredDisplay({cxNrgl, cxDagl, cxNob});
    cxKpk = codeEdit("cxKpk", 7);
    cxKekv = codeEdit("cxKekv", 4);
    cxUzl = codeEdit("cxUzl", 2);
    cxKpol = codeEdit("cxKpol", 5);
    buildEntryParts(QStringLiteral("Записати дані в базу розподілу"));
}

// --- helpers -------------------------------------------------------------------------------------

void TfrmDistribBase::placeBoxes(QWidget* head, const QList<BodyRow>& rows) {
    auto* body = new QGroupBox(QStringLiteral("Дані розподілу"));
    auto* g = new QGridLayout(body);
    int r = 0;
    for (const BodyRow& row : rows) {
        if (row.caption.isEmpty()) {
            g->addWidget(row.field, r++, 0, 1, 4);
            continue;
        }
        g->addWidget(new QLabel(row.caption), r, 0);
        g->addWidget(row.field, r, 1);
        if (row.name) {
            g->addWidget(new QLabel(row.nameCaption), r, 2);
            g->addWidget(row.name, r, 3);
        }
        ++r;
    }
    auto* main = new QVBoxLayout(this);
    main->addWidget(head);
    main->addWidget(body);
    main->addLayout(buttonRow);
    EnterAsTab::install(this);
}

void TfrmDistribBase::loadNetwork(const QString& uzl) {
    try {
        dm->SelFpo(number(uzl));
    } catch (const std::exception&) {
        ia::ui().message(kBadNetwork);
    }
}

void TfrmDistribBase::setNetworkCodes(int kobl, int kraj, int ksel) {
    m_kobl = kobl;
    m_kraj = kraj;
    m_ksel = ksel;
}

// --- field checks --------------------------------------------------------------------------------

QString TfrmDistribBase::uzlName() {
    cxUzl->setText(cxUzl->text().trimmed());
    if (cxUzl->text().isEmpty())
        return QStringLiteral("Відсутній код ГУЗЛВ");
    if (!locateCode(dm->dxMemR_Uzl, QStringLiteral("UZL"), number(cxUzl->text())))
        return QStringLiteral("Код ГУЗЛВ відсутній в довіднику!");
    cxNob->setText(nameOf(dm->dxMemR_Uzl));
    return {};
}

QString TfrmDistribBase::kpolExit(bool inNetwork) {
    cxKpol->setText(withoutBlanks(cxKpol->text()));
    if (cxKpol->text().isEmpty())
        return QStringLiteral("Відсутній код одержувача(КПОЛ)!");
    if (!inNetwork)
        return {};
    MemTable& fpo = dm->dxMemR_FPO;
    if (!locateCode(fpo, QStringLiteral("Kpol"), number(cxKpol->text())))
        return QStringLiteral("Код одержувача(КПОЛ) відсутній в довіднику мережі(FPO.dbf) !");
    cxCode->setText(fpo.text(QStringLiteral("Kokpo")));
    cxPolut->setText(FixUkrLetters(fpo.text(QStringLiteral("Npo"))));
    setNetworkCodes(fpo.value(QStringLiteral("Kobl")).toInt(), fpo.value(QStringLiteral("Kraj")).toInt(),
                    fpo.value(QStringLiteral("Ksel")).toInt());
    return {};
}

QString TfrmDistribBase::kpolRecheck(bool inNetwork) {
    const QString kpol = withoutBlanks(cxKpol->text());
    if (!inNetwork || kpol.isEmpty())
        return {};
    MemTable& fpo = dm->dxMemR_FPO;
    const QVariant uzl = number(cxUzl->text());
    const bool loaded = fpo.fieldIndex(QStringLiteral("Uzl")) >= 0 && fpo.rowCount() > 0 &&
                        fpo.value(0, QStringLiteral("Uzl")).toInt() == uzl.toInt();
    if (!loaded && !uzl.isNull()) {
        try {
            dm->SelFpo(uzl);
        } catch (const std::exception&) {
            return kBadNetwork;
        }
    }
    if (!locateCode(fpo, QStringLiteral("Kpol"), number(kpol)))
        return QStringLiteral("Код одержувача(КПОЛ) відсутній в довіднику мережі(FPO.dbf) !");
    setNetworkCodes(fpo.value(QStringLiteral("Kobl")).toInt(), fpo.value(QStringLiteral("Kraj")).toInt(),
                    fpo.value(QStringLiteral("Ksel")).toInt());
    return {};
}

void TfrmDistribBase::raiseFaults() {
    const QStringList found = faults();
    if (!found.isEmpty())
        throw distr::DistribFaults(distr::faultsText(found));
}

void TfrmDistribBase::recipientFaults(QStringList& out, const QString& noAmount) {
    if (!cxCode->text().isEmpty() && !IsEdrpouValid(cxCode->text()))
        out << QStringLiteral("Помилка в ідентифікаційному коді одержувача!");
    if (cxCode->text().isEmpty())
        out << QStringLiteral("Відсутній ідентифікаційний код одержувача!");
    if (cxPolut->text().isEmpty())
        out << QStringLiteral("Відсутня назва одержувача!");
    if (cxS->value().isZero())
        out << noAmount;
}

// --- save ----------------------------------------------------------------------------------------

void TfrmDistribBase::fillCommon(MemTable& t) {
    const QDate dagl = dateOf(cxDagl->text());
    if (!dagl.isValid())
        throw FillError(QStringLiteral("Помилкова дата розподілу: %1").arg(cxDagl->text()));
    const QVariant nrgl = number(cxNrgl->text());
    if (nrgl.isNull())
        throw FillError(QStringLiteral("Помилковий номер розподілу: %1").arg(cxNrgl->text()));
    const distr::DistribContext* reg = distr::distribRegister();
    const QVariant sk = reg ? number(reg->cxSk().trimmed().left(1)) : QVariant();
    const Settings& s = settings();
    t.setValue(QStringLiteral("KVKD"), 0);
    t.setValue(QStringLiteral("DAGL"), dagl);
    t.setValue(QStringLiteral("NRGL"), nrgl);
    t.setValue(QStringLiteral("SK"), sk);
    t.setValue(QStringLiteral("UZL"), number(cxUzl->text()));
    t.setValue(QStringLiteral("NOB"), cxNob->text());
    t.setValue(QStringLiteral("DK"), 0);
    t.setValue(QStringLiteral("KOBL"), m_kobl);
    t.setValue(QStringLiteral("KRAJ"), m_kraj);
    t.setValue(QStringLiteral("KSEL"), m_ksel);
    t.setValue(QStringLiteral("KTER"), 0);
    t.setValue(QStringLiteral("KOKPO"), cxCode->text());
    const QString kpol = withoutBlanks(cxKpol->text());
    t.setValue(QStringLiteral("KPOL"), kpol.isEmpty() ? QVariant() : number(kpol));
    // The recipient's name as the books keep their names: the print and the register read it
    // through the letter fix-up, as they read a name taken from the book of accounts.
    t.setValue(QStringLiteral("POLUT"), StoredUkrLetters(cxPolut->text()));
    t.setValue(QStringLiteral("KEKV"), number(cxKekv->text()));
    t.setValue(QStringLiteral("KEKVD"), 0);
    t.setValue(QStringLiteral("KFKD"), 0);
    t.setValue(QStringLiteral("S0"), QVariant::fromValue(cxS->value()));
    t.setValue(QStringLiteral("NAZ"), UkrIToLatin(cxNaz->text()));
    putSetting(&Settings::Ker, [&] { t.setValue(QStringLiteral("FN"), UkrIToLatin(s.Ker)); });
    putSetting(&Settings::PKer, [&] { t.setValue(QStringLiteral("PON"), UkrIToLatin(s.PKer)); });
    putSetting(&Settings::Buh, [&] { t.setValue(QStringLiteral("FB"), UkrIToLatin(s.Buh)); });
    putSetting(&Settings::PBuh, [&] { t.setValue(QStringLiteral("POB"), UkrIToLatin(s.PBuh)); });
    t.setValue(QStringLiteral("RIV"), number(s.cxRiv));
}

bool TfrmDistribBase::acSaveExecute() {
    // F4 leaves no field: the one it was pressed in is checked first, as leaving it would.
    if (!entrySaveChecks(this))
        return false;
    const QStringList found = faults();
    distr::DistribContext* reg = distr::distribRegister();
    return saveRow(found, reg ? std::function<void()>([this, reg] { reg->acSaveDExecute(this); }) : nullptr,
                   QStringLiteral("Реєстр розподілів не відкрито"), dm->dxMemR_DR);
}
