#include "distrib/clDistribBase.h"

#include "data/CodeChecks.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "distrib/DistribContext.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/text/Currency.h"
#include "platform/text/UserError.h"
#include "platform/widgets/EntryButtons.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/EnterAsTab.h"
#include "platform/widgets/FocusCheck.h"

#include <QAction>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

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

namespace {

// A value the working set cannot take while a row is filled: the row is given up.
class FillError : public std::runtime_error, public text::UserError {
public:
    explicit FillError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString userMessage() const override { return m_message; }

private:
    QString m_message;
};

}  // namespace

TfrmDistribBase::TfrmDistribBase(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Введення розподілу"));
}

TfrmDistribBase::~TfrmDistribBase() = default;

QLabel* TfrmDistribBase::panel(const char* name, int minWidth) {
    auto* l = new QLabel;
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumWidth(minWidth);
    return l;
}

ButtonEdit* TfrmDistribBase::codeEdit(const char* name, int digits) {
    auto* e = new ButtonEdit;
    e->setObjectName(QString::fromLatin1(name));
    if (digits > 0)
        e->setDigitsMask(digits);
    return e;
}

QLineEdit* TfrmDistribBase::textEdit(const char* name, int maxLength) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

void TfrmDistribBase::buildCommon() {
    cxNrgl = panel("cxNrgl", 50);
    cxDagl = panel("cxDagl", 80);
    OperDate = panel("OperDate", 80);
    Panel3 = panel("Panel3", 240);
    Panel4 = panel("Panel4", 240);
    cxNob = panel("cxNob", 240);
    cxKpk = codeEdit("cxKpk", 7);
    cxKekv = codeEdit("cxKekv", 4);
    cxUzl = codeEdit("cxUzl", 2);
    cxKpol = codeEdit("cxKpol", 5);
    // No editor takes more characters than its column holds.
    cxCode = textEdit("cxCode", 10);
    cxPolut = textEdit("cxPolut", 38);
    cxNaz = textEdit("cxNaz", 50);
    cxS = new MoneyEdit;
    cxS->setObjectName(QStringLiteral("cxS"));
    cxS->setDecimals(2);
    cxS->setDisplayFormat(QStringLiteral(",0.00;-,0.00"));
    cxS->setValue(Currency());

    const EntryButtons entry = makeEntryButtons(this, QStringLiteral("Зберегти"));
    bSave = entry.bSave;
    bCut = entry.bCut;
    bCancel = entry.bCancel;
    acSave = entry.acSave;
    acClear = entry.acClear;
    buttonRow = entry.row;
    bSave->setToolTip(QStringLiteral("Записати дані в базу розподілу"));
    bCut->setToolTip(QStringLiteral("Очистити дані на формі"));
    bCancel->setToolTip(QStringLiteral("Залишити форму"));
    // F4 moves no focus: the save takes the field it is pressed in as typed.
    connect(acSave, &QAction::triggered, this, [this] { acSaveExecute(); });
    connect(bSave, &QPushButton::clicked, this, [this] { acSaveExecute(); });
    connect(acClear, &QAction::triggered, this, [this] { ia::guarded([this] { acClearExecute(); }); });
    connect(bCut, &QPushButton::clicked, this, [this] { ia::guarded([this] { acClearExecute(); }); });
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

QVariant TfrmDistribBase::number(const QString& text) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(v) : QVariant();
}

QString TfrmDistribBase::withoutBlanks(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

bool TfrmDistribBase::locateCode(MemTable& book, const QString& column, const QVariant& code) {
    if (code.isNull() || book.fieldIndex(column) < 0)
        return false;
    return book.locate(column, {code});
}

QString TfrmDistribBase::nameOf(const MemTable& book, const QString& column) {
    if (book.currentRow() < 0 || book.fieldIndex(column) < 0)
        return {};
    return FixUkrLetters(book.text(column));
}

QDate TfrmDistribBase::dateOf(const QString& text) {
    const QString t = text.trimmed();
    for (const char* f : {"dd.MM.yyyy", "d.M.yyyy", "dd.MM.yy", "yyyy-MM-dd"}) {
        QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid()) {
            if (d.year() < 1950)
                d = d.addYears(100);
            return d;
        }
    }
    return {};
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

QString TfrmDistribBase::kekvExit() {
    cxKekv->setText(cxKekv->text().trimmed());
    if (cxKekv->text().isEmpty())
        return QStringLiteral("Відсутній КЕКВ!");
    if (!locateCode(dm->dxMemR_ZPK, QStringLiteral("KEKV"), number(cxKekv->text())))
        return QStringLiteral("Введений КЕКВ відсутній в довіднику!");
    Panel4->setText(nameOf(dm->dxMemR_ZPK));
    return {};
}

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
    cxPolut->setText(fpo.text(QStringLiteral("Npo")));
    setNetworkCodes(fpo.value(QStringLiteral("Kobl")).toInt(), fpo.value(QStringLiteral("Kraj")).toInt(),
                    fpo.value(QStringLiteral("Ksel")).toInt());
    return {};
}

QString TfrmDistribBase::codeExit() {
    cxCode->setText(cxCode->text().trimmed());
    return IsEdrpouValid(cxCode->text()) ? QString() : QStringLiteral("Помилка в ідентифікаційному коді одержувача");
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
    t.setValue(QStringLiteral("POLUT"), cxPolut->text());
    t.setValue(QStringLiteral("KEKV"), number(cxKekv->text()));
    t.setValue(QStringLiteral("KEKVD"), 0);
    t.setValue(QStringLiteral("KFKD"), 0);
    t.setValue(QStringLiteral("S0"), QVariant::fromValue(cxS->value()));
    t.setValue(QStringLiteral("NAZ"), UkrIToLatin(cxNaz->text()));
    t.setValue(QStringLiteral("FN"), UkrIToLatin(s.Ker));
    t.setValue(QStringLiteral("PON"), UkrIToLatin(s.PKer));
    t.setValue(QStringLiteral("FB"), UkrIToLatin(s.Buh));
    t.setValue(QStringLiteral("POB"), UkrIToLatin(s.PBuh));
    t.setValue(QStringLiteral("RIV"), number(s.cxRiv));
}

bool TfrmDistribBase::acSaveExecute() {
    const QStringList found = faults();
    if (!found.isEmpty()) {
        ia::ui().appError(distr::faultsText(found));
        return false;
    }
    distr::DistribContext* reg = distr::distribRegister();
    if (!reg) {
        ia::ui().appError(QStringLiteral("Реєстр розподілів не відкрито"));
        return false;
    }
    MemTable& t = dm->dxMemR_DR;
    t.append();
    try {
        fillRow(t);
        t.post();
    } catch (const std::exception& e) {
        // A half-filled row must not reach the table.
        t.cancel();
        ia::ui().appError(text::userMessageOf(e));
        return false;
    }
    try {
        reg->acSaveDExecute(this);
    } catch (const std::exception& e) {
        // The writer has taken the row back: the working set equals the table.
        ia::ui().appError(text::userMessageOf(e));
        return false;
    }
    return ia::guarded([this] { acClearExecute(); });
}
