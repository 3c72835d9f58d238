#include "changes/clKoshtZmBase.h"

#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "estimates/clKoshtBase.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/widgets/EntryButtons.h"
#include "platform/widgets/EnterAsTab.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/FocusCheck.h"
#include "platform/widgets/StatusHints.h"
#include "refbooks/clFpo.h"
#include "refbooks/clKEKVn.h"
#include "refbooks/clKPK.h"
#include "refbooks/clKfk.h"
#include "refbooks/clKpkMb.h"
#include "refbooks/clUzl.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

#include <stdexcept>

const QString TfrmKoshtZmBase::kNoNumber = QStringLiteral("Не задано номер довідки змін розпису !");
const QString TfrmKoshtZmBase::kBadFile = QStringLiteral("Неможливо загрузити файл \r\nпомилкова структура");

namespace {

const QString kVidPkvmb = QStringLiteral("ПКВМБ");
const QString kVidTkvmb = QStringLiteral("ТКВМБ");
const QString kKopecks = QStringLiteral("коп.");
// The certificate number's column holds ten characters.
constexpr int kNomWidth = 10;

MemTable& programmeBook() {
    const QString vidB = settings().VidB;
    return vidB == kVidTkvmb ? dm->dxMemR_ZPF : vidB == kVidPkvmb ? dm->dxMemR_ZppMb : dm->dxMemR_ZPP;
}
QString programmeColumn() { return settings().VidB == kVidTkvmb ? QStringLiteral("KFK") : QStringLiteral("KPK"); }

bool locateCode(MemTable& book, const QString& column, const QVariant& code) {
    if (code.isNull() || book.fieldIndex(column) < 0)
        return false;
    return book.locate(column, {code});
}

QString nameOf(const MemTable& book, const QString& column = QStringLiteral("Namek")) {
    if (book.currentRow() < 0 || book.fieldIndex(column) < 0)
        return {};
    return FixUkrLetters(book.text(column));
}

QString withoutBlanks(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

bool regionLevel() {
    const QString riv = settings().cxRiv;
    return riv == QLatin1String("2") || riv == QLatin1String("3");
}

}  // namespace

TfrmKoshtZmBase::TfrmKoshtZmBase(MemTable& set, int mode, QWidget* parent)
    : QDialog(parent), m_set(set), m_writer(chg::changesWriter(mode)), m_mode(mode) {
    m_add = mode == 1 || mode == 11;
    m_kind = m_writer ? m_writer->kind() : 1;
    if (m_kind < 1 || m_kind > 3)
        m_kind = 1;
    m_tkvmb = settings().VidB == kVidTkvmb;
    buildCommon();
}

TfrmKoshtZmBase::~TfrmKoshtZmBase() = default;

QLabel* TfrmKoshtZmBase::panel(const char* name, int minWidth) {
    auto* l = new QLabel;
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumWidth(minWidth);
    return l;
}

MoneyEdit* TfrmKoshtZmBase::moneyEdit(const char* name, bool editable) {
    const bool kop = settings().SumK == kKopecks;
    auto* m = new MoneyEdit;
    m->setObjectName(QString::fromLatin1(name));
    m->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m->setDecimals(editable && kop ? 2 : editable ? 0 : 2);
    m->setDisplayFormat(kop ? QStringLiteral(",0.00;-,0.00") : QStringLiteral(",0;-,0"));
    m->setValue(Currency());
    if (!editable) {
        m->setReadOnly(true);
        m->setFocusPolicy(Qt::NoFocus);
    }
    return m;
}

void TfrmKoshtZmBase::buildCommon() {
    cxkvk = panel("cxkvk", 50);
    Panel8 = panel("Panel8", 300);
    cxSk = panel("cxSk", 30);
    cxBudget = panel("cxBudget", 90);
    Panel2 = panel("Panel2", 240);
    Panel3 = panel("Panel3", 240);
    cxNob = panel("cxNob", 240);
    cxNob->setToolTip(QStringLiteral("Назва району/області"));
    Panel4 = panel("Panel4", 240);
    laKpk = new QLabel(QStringLiteral("КПК"));
    laKfk = new QLabel(QStringLiteral("КФК"));

    BaseNum = new QSpinBox;
    BaseNum->setObjectName(QStringLiteral("BaseNum"));
    BaseNum->setRange(0, 999999);  // NR holds six digits
    // An empty table offers no register number: 0 shows as an empty field.
    BaseNum->setSpecialValueText(QStringLiteral(" "));
    cxNdov = new QLineEdit;
    cxNdov->setObjectName(QStringLiteral("cxNdov"));
    Dat = new DateEdit;
    Dat->setObjectName(QStringLiteral("Dat"));

    auto codeEdit = [](const char* name, int digits) {
        auto* e = new ButtonEdit;
        e->setObjectName(QString::fromLatin1(name));
        e->setDigitsMask(digits);
        return e;
    };
    cxKpk = codeEdit("cxKpk", 7);
    cxKfk = codeEdit("cxKfk", 6);
    cxUzl = codeEdit("cxUzl", 2);
    cxKpol = codeEdit("cxKpol", 5);
    cxKekv = codeEdit("cxKekv", 4);
    cxSrk = new QLineEdit;
    cxSrk->setObjectName(QStringLiteral("cxSrk"));
    cxSrk->setReadOnly(true);
    cxSrk->setFocusPolicy(Qt::NoFocus);
    cxSrk->setToolTip(QStringLiteral("Рівень розпорядника чи одержувача бюджетних коштів відповідно до мережі"));

    // The code of the other kind of budget is stored as 0.
    (m_tkvmb ? cxKpk : cxKfk)->setText(QStringLiteral("0"));
    laKfk->setVisible(m_tkvmb);
    cxKfk->setVisible(m_tkvmb);
    cxKfk->setEnabled(m_tkvmb);
    laKpk->setVisible(!m_tkvmb);
    cxKpk->setVisible(!m_tkvmb);

    const EntryButtons entry = makeEntryButtons(this, QStringLiteral("&Зберегти"));
    bSave = entry.bSave;
    bCut = entry.bCut;
    bCancel = entry.bCancel;
    acSave = entry.acSave;
    acClear = entry.acClear;
    m_buttonRow = entry.row;
    bSave->setToolTip(QStringLiteral("Записати дані в базу змін кошторисів"));
    bCancel->setToolTip(QStringLiteral("Залишити форму"));
    connect(acSave, &QAction::triggered, this, [this] { acSaveExecute(); });
    connect(bSave, &QPushButton::clicked, this, [this] { acSaveExecute(); });
    connect(acClear, &QAction::triggered, this, [this] { ia::guarded([this] { acClearExecute(); }); });
    connect(bCut, &QPushButton::clicked, this, [this] { ia::guarded([this] { acClearExecute(); }); });

    connect(cxKpk, &ButtonEdit::buttonClicked, this, [this] { cxKpkButtonClick(); });
    connect(cxKfk, &ButtonEdit::buttonClicked, this, [this] { cxKfkButtonClick(); });
    connect(cxUzl, &ButtonEdit::buttonClicked, this, [this] { cxUzlButtonClick(); });
    connect(cxKpol, &ButtonEdit::buttonClicked, this, [this] { cxKpolButtonClick(); });
    connect(cxKekv, &ButtonEdit::buttonClicked, this, [this] { cxKekvButtonClick(); });

    // The number's check shows the length refusal itself and reads the totals all the same.
    FocusCheck::attach(cxNdov, [this](FocusCheck& check) {
        const QString refusal = cxNdovExit();
        if (!refusal.isEmpty())
            check.refuse(refusal);
    });
    FocusCheck::attach(Dat, [this] { return DatExit(); });
    FocusCheck::attach(cxKpk, [this] { return cxKpkExit(); });
    FocusCheck::attach(cxKfk, [this] { return cxKfkExit(); });
    FocusCheck::attach(cxUzl, [this] { return cxUzlExit(); });
    FocusCheck::attach(cxKpol, [this] { return cxKpolExit(); });
    FocusCheck::attach(cxKekv, [this] { return cxKekvExit(); });

    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
}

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

int TfrmKoshtZmBase::addCodeRows(QGridLayout* g, int row, int nameSpan) {
    g->addWidget(laKpk, row, 0);
    g->addWidget(cxKpk, row, 1);
    g->addWidget(laKfk, row, 0);
    g->addWidget(cxKfk, row, 1);
    g->addWidget(new QLabel(QStringLiteral("Назва")), row, 2);
    g->addWidget(Panel3, row, 3, 1, nameSpan);
    ++row;
    g->addWidget(new QLabel(QStringLiteral("Код ГУТОРВ")), row, 0);
    g->addWidget(cxUzl, row, 1);
    g->addWidget(new QLabel(QStringLiteral("Назва")), row, 2);
    g->addWidget(cxNob, row, 3, 1, nameSpan);
    ++row;
    g->addWidget(new QLabel(QStringLiteral("Код одерж. (КПОЛ)")), row, 0);
    g->addWidget(cxKpol, row, 1);
    g->addWidget(new QLabel(QStringLiteral("Рівень розпорядника")), row, 2);
    g->addWidget(cxSrk, row, 3);
    ++row;
    g->addWidget(new QLabel(QStringLiteral("КЕКВ")), row, 0);
    g->addWidget(cxKekv, row, 1);
    g->addWidget(new QLabel(QStringLiteral("Назва")), row, 2);
    g->addWidget(Panel4, row, 3, 1, nameSpan);
    return row + 1;
}

void TfrmKoshtZmBase::layOut(QWidget* body, QWidget* totalsBox) {
    auto* head = new QGroupBox(QStringLiteral("Розпорядник коштів"));
    auto* hl = new QHBoxLayout(head);
    hl->addWidget(new QLabel(QStringLiteral("КВК")));
    hl->addWidget(cxkvk);
    hl->addWidget(Panel8, 1);

    auto* main = new QVBoxLayout(this);
    main->addWidget(head);
    main->addWidget(body);
    main->addWidget(totalsBox);
    main->addLayout(m_buttonRow);
    main->addWidget(StatusBar1);
    main->setSizeConstraint(QLayout::SetFixedSize);

    StatusHints::attach(this, StatusBar1);
    EnterAsTab::install(this);
}

ButtonEdit* TfrmKoshtZmBase::programmeField() const { return m_tkvmb ? cxKfk : cxKpk; }

int TfrmKoshtZmBase::sk() const { return cxSk->text().trimmed().toInt(); }

QVariant TfrmKoshtZmBase::number(const QString& text) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(v) : QVariant();
}

QVariant TfrmKoshtZmBase::budgetKvk() { return dm->budgetValue(QStringLiteral("KVK")); }

QString TfrmKoshtZmBase::changeTableName() const {
    if (!m_writer)
        throw std::runtime_error("no register of changes is open for this mode");
    return sql::Connection::tableName(chg::changeTable(m_writer->profile(), m_kind, today()));
}

// --- totals -----------------------------------------------------------------------------------

TfrmKoshtZmBase::Total TfrmKoshtZmBase::makeTotal(const QString& column, MoneyEdit* field) {
    Total t;
    t.column = column;
    t.field = field;
    return t;
}

void TfrmKoshtZmBase::readTotals(const QVariant& kvk, const QString& nom, int rowSk) {
    const QString table = changeTableName();
    for (Total* total : totals()) {
        sql::Query q(dm->data(), QStringLiteral("SELECT SUM(%1) AS S_kvk FROM %2 WHERE KVK = :paKvk AND NOM = :paNom "
                                                "AND SK = :paSk")
                                     .arg(total->column, table));
        q.bind(QStringLiteral("paKvk"), number(kvk.toString()));
        q.bind(QStringLiteral("paNom"), nom);
        q.bind(QStringLiteral("paSk"), rowSk);
        q.exec();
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
    total.field->setValue(total.sum + typed - (m_add ? Currency() : total.old));
}

// --- network ----------------------------------------------------------------------------------

bool TfrmKoshtZmBase::loadNetwork(const QString& uzl) {
    try {
        dm->SelFpo(number(uzl));
        return true;
    } catch (const std::exception&) {
        ia::ui().message(kBadFile);
        return false;
    }
}

void TfrmKoshtZmBase::takeSingleUnit(bool emptyWhenSeveral) {
    MemTable& fpo = dm->dxMemR_FPO;
    fpo.first();
    if (fpo.rowCount() == 1) {
        cxSrk->setText(fpo.text(QStringLiteral("Srk")));
        cxKpol->setText(fpo.text(QStringLiteral("Kpol")));
    } else if (emptyWhenSeveral) {
        cxSrk->clear();
        cxKpol->clear();
    }
}

// --- filling ----------------------------------------------------------------------------------

void TfrmKoshtZmBase::prepare() {
    if (!m_writer)
        throw std::runtime_error("no register of changes is open for this mode");
    if (m_add)
        prefill();
    else if (m_mode == 0 || m_mode == 12)
        fillFromRow();
}

void TfrmKoshtZmBase::prefill() {
    dm->dxMemR_ZPK.first();
    programmeBook().first();
    cxSk->setText(QString::number(newRowSk()));
    setWindowTitle(newCaption());

    // The defaults of the certificate: the live record added last, whatever its budget or KVK.
    const QString table = changeTableName();
    sql::Query last(dm->data(), QStringLiteral("SELECT NR, NOM, DAT FROM %1 WHERE rowid = (SELECT MAX(rowid) FROM %1)")
                                    .arg(table));
    last.exec();
    if (last.rowCount() > 0) {
        BaseNum->setValue(last.value(0, 0).toInt());
        cxNdov->setText(last.value(0, 1).toString().trimmed());
        Dat->setDate(last.value(0, 2).toDate());
    }

    cxkvk->setText(dm->budgetText(QStringLiteral("KVK")));
    Panel8->setText(est::koshtKvkName(budgetKvk()));
    cxBudget->setText(dm->budgetText(QStringLiteral("Code")));
    Panel2->setText(dm->budgetText(QStringLiteral("Name")));

    if (regionLevel()) {
        const QString uzl = vzlRegion(settings().cxObl);
        cxUzl->setText(uzl);
        cxNob->setText(locateCode(dm->dxMemR_Uzl, QStringLiteral("Uzl"), number(uzl)) ? nameOf(dm->dxMemR_Uzl)
                                                                                        : QString());
        // A network that cannot be read keeps the window closed.
        dm->SelFpo(number(uzl));
        takeSingleUnit(false);
    }
}

void TfrmKoshtZmBase::fillFromRow() {
    const MemTable& row = m_set;
    if (row.currentRow() < 0)
        throw std::runtime_error(QString(QStringLiteral("Відсутній запис для редагування!")).toStdString());
    m_oldKpol = row.value(QStringLiteral("KPOL"));
    m_oldKpk = row.value(QStringLiteral("KPK"));
    m_oldKfk = row.value(QStringLiteral("KFK"));
    m_oldKekv = row.value(QStringLiteral("KEKV"));
    m_oldNom = row.text(QStringLiteral("NOM")).trimmed();
    const int rowSk = int(row.integer(QStringLiteral("SK")));

    setWindowTitle(captionOfSk(rowSk));
    locateCode(dm->dxMemR_ZPK, QStringLiteral("KEKV"), m_oldKekv);
    const QString progColumn = programmeColumn();
    programmeField()->setText(row.text(progColumn));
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
    cxNdov->setText(cxNdov->text().trimmed());
    if (cxNdov->text().isEmpty())
        return kNoNumber;
    const bool tooLong = cxNdov->text().size() > kNomWidth;
    // The totals follow the number typed, even one that is refused for its length.
    bool read = false;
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

QString TfrmKoshtZmBase::checkProgramme(ButtonEdit* field) {
    field->setText(field->text().trimmed());
    const bool kfk = field == cxKfk;
    if (field->text().isEmpty())
        return kfk ? QStringLiteral("Відсутній КФК!") : QStringLiteral("Відсутній КПК!");
    MemTable& book = kfk ? dm->dxMemR_ZPF : settings().VidB == kVidPkvmb ? dm->dxMemR_ZppMb : dm->dxMemR_ZPP;
    if (!locateCode(book, kfk ? QStringLiteral("KFK") : QStringLiteral("KPK"), number(field->text())))
        return kfk ? QStringLiteral("Введений КФК відсутній в довіднику!")
                   : QStringLiteral("Введений КПК відсутній в довіднику!");
    Panel3->setText(nameOf(book));
    return {};
}

QString TfrmKoshtZmBase::cxKpkExit() { return checkProgramme(cxKpk); }

QString TfrmKoshtZmBase::cxKfkExit() { return checkProgramme(cxKfk); }

QString TfrmKoshtZmBase::cxUzlExit() {
    cxUzl->setText(cxUzl->text().trimmed());
    if (cxUzl->text().isEmpty())
        return QStringLiteral("Відсутній код ГУТОРВ");
    if (!locateCode(dm->dxMemR_Uzl, QStringLiteral("Uzl"), number(cxUzl->text())))
        return QStringLiteral("Код ГУТОРВ відсутній в довіднику!");
    cxNob->setText(nameOf(dm->dxMemR_Uzl));
    // A network that cannot be read leaves the level and the spending unit as they were.
    if (loadNetwork(cxUzl->text()))
        takeSingleUnit(true);
    return {};
}

QString TfrmKoshtZmBase::cxKpolExit() {
    cxKpol->setText(withoutBlanks(cxKpol->text()));
    if (cxKpol->text().isEmpty())
        return QStringLiteral("Відсутній код одержувача(КПОЛ)!");
    if (!locateCode(dm->dxMemR_FPO, QStringLiteral("Kpol"), number(cxKpol->text())))
        return QStringLiteral("Код одержувача(КПОЛ) відсутній в довіднику мережі(FPO.dbf) !");
    cxSrk->setText(dm->dxMemR_FPO.text(QStringLiteral("Srk")));
    return {};
}

QString TfrmKoshtZmBase::cxKekvExit() {
    cxKekv->setText(cxKekv->text().trimmed());
    if (cxKekv->text().isEmpty())
        return QStringLiteral("Відсутній КЕКВ!");
    if (!locateCode(dm->dxMemR_ZPK, QStringLiteral("KEKV"), number(cxKekv->text())))
        return QStringLiteral("Введений КЕКВ відсутній в довіднику!");
    Panel4->setText(nameOf(dm->dxMemR_ZPK));
    return {};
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
    auto differs = [](const QVariant& field, const QVariant& old) {
        return field.isNull() != old.isNull() || field.toLongLong() != old.toLongLong();
    };
    return differs(number(withoutBlanks(cxKpol->text())), m_oldKpol) || differs(number(cxKpk->text()), m_oldKpk) ||
           differs(number(cxKfk->text()), m_oldKfk) || differs(number(cxKekv->text()), m_oldKekv) ||
           cxNdov->text().trimmed() != m_oldNom.toString();
}

QStringList TfrmKoshtZmBase::rowFaults() {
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
    if (m_add || keyChanged()) {
        sql::Query q(dm->data(), QStringLiteral("SELECT Nom, Kpol, Kpk, Kfk, Kekv, Sk FROM %1 WHERE NOM = :paNom AND "
                                                "KPOL = :paKpol AND KPK = :paKpk AND KFK = :paKfk AND KEKV = :paKekv "
                                                "AND SK = :paSk")
                                     .arg(changeTableName()));
        q.bind(QStringLiteral("paNom"), cxNdov->text().trimmed());
        q.bind(QStringLiteral("paKpol"), number(kpol));
        q.bind(QStringLiteral("paKpk"), m_tkvmb ? QVariant(0) : number(cxKpk->text()));
        q.bind(QStringLiteral("paKfk"), m_tkvmb ? number(cxKfk->text()) : QVariant(0));
        q.bind(QStringLiteral("paKekv"), number(cxKekv->text()));
        q.bind(QStringLiteral("paSk"), sk());
        q.exec();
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

bool TfrmKoshtZmBase::acSaveExecute() {
    // F4 leaves no field: the number and the date are checked here as leaving them would.
    for (QWidget* field : {static_cast<QWidget*>(cxNdov), static_cast<QWidget*>(Dat)})
        if (FocusCheck* check = FocusCheck::of(field); check && !check->run())
            return false;
    if (m_add && m_set.fieldCount() == 0) {
        // The register keeps its working set open; a closed one takes the change table's columns.
        const bool opened = ia::guarded([&] {
            Tdm::load(m_set, dm->data(),
                      QStringLiteral("SELECT rowid AS %1, * FROM %2 WHERE 1 = 0").arg(chg::kRecNoColumn, changeTableName()));
        });
        if (!opened)
            return false;
    }
    if (!validateRow())
        return false;
    if (!ia::guarded([this] { store(); }))
        return false;
    if (!m_add)
        accept();
    else
        ia::guarded([this] { acClearExecute(); });
    return true;
}

void TfrmKoshtZmBase::store() {
    chg::ChangesWriter* writer = chg::changesWriter(m_mode);
    if (!writer)
        throw std::runtime_error("no register of changes is open for this mode");
    MemTable& t = m_set;
    int oldKpol = 0, oldKpk = 0, oldKfk = 0, oldKekv = 0, oldSk = 0, oldNr = 0;
    QString oldNom;
    const int rowsBefore = t.rowCount();
    try {
        if (m_add) {
            t.append();
        } else {
            oldKpol = int(t.integer(QStringLiteral("KPOL")));
            oldKpk = int(t.integer(QStringLiteral("KPK")));
            oldKfk = int(t.integer(QStringLiteral("KFK")));
            oldKekv = int(t.integer(QStringLiteral("KEKV")));
            oldSk = int(t.integer(QStringLiteral("SK")));
            oldNr = int(t.integer(QStringLiteral("NR")));
            oldNom = t.text(QStringLiteral("NOM"));
            t.edit();
        }
        t.setValue(QStringLiteral("NR"), BaseNum->value());
        t.setValue(QStringLiteral("NOM"), cxNdov->text().trimmed());
        t.setValue(QStringLiteral("DAT"), Dat->date());
        t.setValue(QStringLiteral("SK"), number(cxSk->text()));
        t.setValue(QStringLiteral("BUDGET"), cxBudget->text());
        t.setValue(QStringLiteral("SRK"), number(cxSrk->text()));
        t.setValue(QStringLiteral("KVK"), number(cxkvk->text()));
        t.setValue(QStringLiteral("UZL"), number(cxUzl->text()));
        const MemTable& fpo = dm->dxMemR_FPO;
        QVariant vzl = 0;
        if (regionLevel() && fpo.currentRow() >= 0 && fpo.fieldIndex(QStringLiteral("Vzl")) >= 0)
            vzl = fpo.value(QStringLiteral("Vzl"));
        t.setValue(QStringLiteral("VZL"), vzl);
        t.setValue(QStringLiteral("KPOL"), number(withoutBlanks(cxKpol->text())));
        t.setValue(QStringLiteral("KEKV"), number(cxKekv->text()));
        if (m_tkvmb) {
            t.setValue(QStringLiteral("KPK"), 0);
            t.setValue(QStringLiteral("KFK"), number(cxKfk->text()));
        } else {
            t.setValue(QStringLiteral("KPK"), number(cxKpk->text()));
            t.setValue(QStringLiteral("KFK"), 0);
        }
        writeAmounts(t);
        t.post();
    } catch (...) {
        if (t.state() != MemTable::State::Browse)
            t.cancel();
        throw;
    }
    try {
        writer->acSaveDExecute(this, oldKpol, oldKpk, oldKfk, oldKekv, oldSk, oldNr, oldNom);
    } catch (...) {
        // The writer takes back a row it could not store; an added row must not stay in any case.
        if (m_add && t.rowCount() > rowsBefore && t.currentRow() >= 0 && t.value(chg::kRecNoColumn).isNull())
            t.removeCurrent();
        throw;
    }
}

void TfrmKoshtZmBase::acClearExecute() {
    cxKekv->clear();
    Panel4->clear();
    clearAmounts();
    // After a save the totals hold the rows just written.
    readTotals(budgetKvk(), cxNdov->text().trimmed(), sk());
    programmeField()->setFocus();
}
