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
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

const QString TfrmKoshtBase::kBadFile = QStringLiteral("Неможливо загрузити файл \r\nпомилкова структура");

namespace {

const QString kVidDb = QStringLiteral("ДБ");
const QString kVidPkvmb = QStringLiteral("ПКВМБ");
const QString kVidTkvmb = QStringLiteral("ТКВМБ");
const QString kKopecks = QStringLiteral("коп.");

// The book of the programme codes of the budget kind and its code column.
MemTable& programmeBook() {
    const QString vidB = settings().VidB;
    return vidB == kVidTkvmb ? dm->dxMemR_ZPF : vidB == kVidPkvmb ? dm->dxMemR_ZppMb : dm->dxMemR_ZPP;
}
QString programmeColumn() { return settings().VidB == kVidTkvmb ? QStringLiteral("KFK") : QStringLiteral("KPK"); }

// Stands `book` on the row whose `column` holds `code`; false when the code is not a number, the
// book has no such column or no row holds it.
bool locateCode(MemTable& book, const QString& column, const QVariant& code) {
    if (code.isNull() || book.fieldIndex(column) < 0)
        return false;
    return book.locate(column, {code});
}

// The name column of a book row, as the screens show it.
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

}  // namespace

namespace est {

KoshtFillError::KoshtFillError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

QString koshtYearTable(int kind) {
    static const char* const prefixes[] = {"Zvdb_", "Zkdb_", "Zpdb_"};
    const int i = kind >= 1 && kind <= 3 ? kind - 1 : 0;
    return QString::fromLatin1(prefixes[i]) + yearDigits(today()) + QStringLiteral(".dbf");
}

QString koshtKvkName(const QVariant& kvk) {
    const qint64 k = kvk.toLongLong();
    if (settings().VidB == kVidDb) {
        MemTable& zpp = dm->dxMemR_ZPP;
        if (zpp.fieldIndex(QStringLiteral("KPK")) < 0)
            return {};
        const int row = zpp.findRow(QStringLiteral("KPK"), {k * 10000});
        return row < 0 ? QString() : FixUkrLetters(zpp.value(row, QStringLiteral("Namek")).toString());
    }
    const QString naVk = dm->budgetText(QStringLiteral("NaVk"));
    if (!naVk.isEmpty())
        return naVk;
    const MemTable& mb = dm->qrSelKVK_MB;
    if (mb.rowCount() == 0 || mb.fieldIndex(QStringLiteral("Kvk")) < 0)
        return {};
    const int row = mb.findRow(QStringLiteral("Kvk"), {k});
    return row < 0 ? QString() : FixUkrLetters(mb.value(row, QStringLiteral("Namek")).toString());
}

}  // namespace est

TfrmKoshtBase::TfrmKoshtBase(int mode, QWidget* parent) : QDialog(parent), m_mode(mode) {
    const est::KoshtContext* reg = est::koshtRegister();
    m_kind = reg ? reg->kind() : 1;
    if (m_kind < 1 || m_kind > 3)
        m_kind = 1;
    m_tkvmb = settings().VidB == kVidTkvmb;
    buildCommon();
}

TfrmKoshtBase::~TfrmKoshtBase() = default;

QLabel* TfrmKoshtBase::panel(const char* name, int minWidth) {
    auto* l = new QLabel;
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumWidth(minWidth);
    return l;
}

MoneyEdit* TfrmKoshtBase::moneyEdit(const char* name, bool editable) {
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

void TfrmKoshtBase::buildCommon() {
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
    cxSrk->setFocusPolicy(Qt::ClickFocus);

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
    buttonRow = entry.row;
    bSave->setToolTip(QStringLiteral("Записати дані в базу кошторисів "));
    bCancel->setToolTip(QStringLiteral("Залишити форму"));
    // F4 moves no focus: the field it is pressed in is not left, and the save takes it as typed.
    connect(acSave, &QAction::triggered, this, [this] { acSaveExecute(); });
    connect(bSave, &QPushButton::clicked, this, [this] { acSaveExecute(); });
    connect(acClear, &QAction::triggered, this, [this] { ia::guarded([this] { acClearExecute(); }); });
    connect(bCut, &QPushButton::clicked, this, [this] { ia::guarded([this] { acClearExecute(); }); });

    connect(cxKpk, &ButtonEdit::buttonClicked, this, [this] { cxKpkButtonClick(); });
    connect(cxKfk, &ButtonEdit::buttonClicked, this, [this] { cxKfkButtonClick(); });
    connect(cxUzl, &ButtonEdit::buttonClicked, this, [this] { cxUzlButtonClick(); });
    connect(cxKpol, &ButtonEdit::buttonClicked, this, [this] { cxKpolButtonClick(); });
    connect(cxKekv, &ButtonEdit::buttonClicked, this, [this] { cxKekvButtonClick(); });

    FocusCheck::attach(cxKpk, [this] { return cxKpkExit(); });
    FocusCheck::attach(cxKfk, [this] { return cxKfkExit(); });
    FocusCheck::attach(cxUzl, [this] { return cxUzlExit(); });
    FocusCheck::attach(cxKpol, [this] { return cxKpolExit(); });
    FocusCheck::attach(cxKekv, [this] { return cxKekvExit(); });

    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
}

int TfrmKoshtBase::addCodeRows(QGridLayout* g, int row, int nameSpan) {
    // The programme code's label and field for both budget kinds share the place; only one is shown.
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

void TfrmKoshtBase::layOut(QWidget* body, QWidget* totals) {
    auto* head = new QGroupBox(QStringLiteral("Розпорядник коштів"));
    auto* hl = new QHBoxLayout(head);
    hl->addWidget(new QLabel(QStringLiteral("КВК")));
    hl->addWidget(cxkvk);
    hl->addWidget(Panel8, 1);

    QHBoxLayout* buttons = buttonRow;

    auto* main = new QVBoxLayout(this);
    main->addWidget(head);
    main->addWidget(body);
    main->addWidget(totals);
    main->addLayout(buttons);
    main->addWidget(StatusBar1);
    main->setSizeConstraint(QLayout::SetFixedSize);

    StatusHints::attach(this, StatusBar1);
    EnterAsTab::install(this);
}

ButtonEdit* TfrmKoshtBase::programmeField() const { return m_tkvmb ? cxKfk : cxKpk; }

int TfrmKoshtBase::sk() const { return cxSk->text().trimmed().toInt(); }

QVariant TfrmKoshtBase::number(const QString& text) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(v) : QVariant();
}

QVariant TfrmKoshtBase::budgetKvk() { return dm->budgetValue(QStringLiteral("KVK")); }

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
        where = QStringLiteral("Kvk = :paKvk AND Sk = :paSk");
        alias = QStringLiteral("S_kvk");
        break;
    case Total::Programme:
        where = QStringLiteral("Kpk = :paKpk AND Kfk = :paKfk AND Sk = :paSk");
        alias = QStringLiteral("S_kpk");
        break;
    case Total::Unit:
        where = QStringLiteral("Kvk = :paKvk AND Kpol = :paKpol AND Sk = :paSk");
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

// --- network ----------------------------------------------------------------------------------

bool TfrmKoshtBase::loadNetwork(const QString& uzl) {
    try {
        dm->SelFpo(number(uzl));
        return true;
    } catch (const std::exception&) {
        ia::ui().message(kBadFile);
        return false;
    }
}

void TfrmKoshtBase::takeSingleUnit(bool emptyWhenSeveral) {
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

void TfrmKoshtBase::prepare() {
    if (m_mode == 1)
        prefill();
    else if (m_mode == 0)
        fillFromRow();
}

void TfrmKoshtBase::prefill() {
    dm->dxMemR_ZPK.first();
    programmeBook().first();
    cxSk->setText(QString::number(newRowSk()));
    setWindowTitle(newCaption());
    const QVariant kvk = budgetKvk();
    cxkvk->setText(dm->budgetText(QStringLiteral("KVK")));
    Panel8->setText(est::koshtKvkName(kvk));
    cxBudget->setText(dm->budgetText(QStringLiteral("Code")));
    Panel2->setText(dm->budgetText(QStringLiteral("Name")));

    bool single = false;
    const QString riv = settings().cxRiv;
    if (riv == QLatin1String("2") || riv == QLatin1String("3")) {
        const QString uzl = vzlRegion(settings().cxObl);
        cxUzl->setText(uzl);
        cxNob->setText(locateCode(dm->dxMemR_Uzl, QStringLiteral("Uzl"), number(uzl)) ? nameOf(dm->dxMemR_Uzl)
                                                                                        : QString());
        if (loadNetwork(uzl)) {
            takeSingleUnit(false);
            single = dm->dxMemR_FPO.rowCount() == 1;
        }
    }
    // A total that cannot be read is shown and the dialog opens all the same.
    ia::guarded([&] { prefillTotals(single); });
}

void TfrmKoshtBase::fillFromRow() {
    const MemTable& row = dm->dxMemZvdb_gg;
    if (row.currentRow() < 0)
        throw est::KoshtFillError(QStringLiteral("Відсутній запис для редагування!"));
    m_oldKpol = row.value(QStringLiteral("KPOL"));
    m_oldKpk = row.value(QStringLiteral("KPK"));
    m_oldKfk = row.value(QStringLiteral("KFK"));
    m_oldKekv = row.value(QStringLiteral("KEKV"));
    m_oldSk = row.value(QStringLiteral("SK"));

    // Every code of the row must be found in its book: the names beside them, and the network row
    // whose department code the save stores, are taken from the row found.
    if (!locateCode(dm->dxMemR_ZPK, QStringLiteral("KEKV"), m_oldKekv))
        throw est::KoshtFillError(QStringLiteral("Введений КЕКВ відсутній в довіднику!"));
    const QString progColumn = programmeColumn();
    if (!locateCode(programmeBook(), progColumn, row.value(progColumn)))
        throw est::KoshtFillError(m_tkvmb ? QStringLiteral("Введений КФК відсутній в довіднику!")
                                          : QStringLiteral("Введений КПК відсутній в довіднику!"));
    programmeField()->setText(row.text(progColumn));
    Panel3->setText(nameOf(programmeBook()));

    cxSk->setText(row.text(QStringLiteral("SK")));
    setWindowTitle(captionOfSk(int(row.integer(QStringLiteral("SK")))));
    cxkvk->setText(row.text(QStringLiteral("KVK")));
    Panel8->setText(est::koshtKvkName(row.value(QStringLiteral("KVK"))));
    cxBudget->setText(row.text(QStringLiteral("BUDGET")));
    Panel2->setText(dm->budgetText(QStringLiteral("Name")));

    const QString uzl = row.text(QStringLiteral("UZL"));
    cxUzl->setText(uzl);
    if (!locateCode(dm->dxMemR_Uzl, QStringLiteral("Uzl"), number(uzl)))
        throw est::KoshtFillError(QStringLiteral("Код ГУТОРВ відсутній в довіднику!"));
    cxNob->setText(nameOf(dm->dxMemR_Uzl));
    dm->SelFpo(number(uzl));
    if (!locateCode(dm->dxMemR_FPO, QStringLiteral("Kpol"), m_oldKpol))
        throw est::KoshtFillError(
            QStringLiteral("Код одержувача(КПОЛ) відсутній в довіднику мережі(FPO.dbf) !"));
    cxKpol->setText(row.text(QStringLiteral("KPOL")));
    cxSrk->setText(row.text(QStringLiteral("SRK")));
    cxKekv->setText(row.text(QStringLiteral("KEKV")));
    Panel4->setText(nameOf(dm->dxMemR_ZPK));

    fillRest(row);
}

// --- leaving the code fields --------------------------------------------------------------------

QString TfrmKoshtBase::checkProgramme(ButtonEdit* field) {
    field->setText(field->text().trimmed());
    const bool kfk = field == cxKfk;
    if (field->text().isEmpty())
        return kfk ? QStringLiteral("Відсутній КФК!") : QStringLiteral("Відсутній КПК!");
    MemTable& book = kfk ? dm->dxMemR_ZPF
                         : settings().VidB == kVidPkvmb ? dm->dxMemR_ZppMb : dm->dxMemR_ZPP;
    if (!locateCode(book, kfk ? QStringLiteral("KFK") : QStringLiteral("KPK"), number(field->text())))
        return kfk ? QStringLiteral("Введений КФК відсутній в довіднику!")
                   : QStringLiteral("Введений КПК відсутній в довіднику!");
    Panel3->setText(nameOf(book));
    programmeLeft();
    return {};
}

QString TfrmKoshtBase::cxKpkExit() { return checkProgramme(cxKpk); }

QString TfrmKoshtBase::cxKfkExit() { return checkProgramme(cxKfk); }

QString TfrmKoshtBase::cxUzlExit() {
    cxUzl->setText(cxUzl->text().trimmed());
    if (cxUzl->text().isEmpty())
        return QStringLiteral("Відсутній код ГУТОРВ");
    if (!locateCode(dm->dxMemR_Uzl, QStringLiteral("Uzl"), number(cxUzl->text())))
        return QStringLiteral("Код ГУТОРВ відсутній в довіднику!");
    cxNob->setText(nameOf(dm->dxMemR_Uzl));
    // A network that cannot be read leaves the level and the spending unit as they were; the user
    // may go on.
    if (loadNetwork(cxUzl->text()))
        takeSingleUnit(true);
    return {};
}

QString TfrmKoshtBase::cxKpolExit() {
    cxKpol->setText(withoutBlanks(cxKpol->text()));
    if (cxKpol->text().isEmpty())
        return QStringLiteral("Відсутній код одержувача(КПОЛ)!");
    if (!locateCode(dm->dxMemR_FPO, QStringLiteral("Kpol"), number(cxKpol->text())))
        return QStringLiteral("Код одержувача(КПОЛ) відсутній в довіднику мережі(FPO.dbf) !");
    cxSrk->setText(dm->dxMemR_FPO.text(QStringLiteral("Srk")));
    unitLeft();
    return {};
}

QString TfrmKoshtBase::cxKekvExit() {
    cxKekv->setText(cxKekv->text().trimmed());
    if (cxKekv->text().isEmpty())
        return QStringLiteral("Відсутній КЕКВ!");
    if (!locateCode(dm->dxMemR_ZPK, QStringLiteral("KEKV"), number(cxKekv->text())))
        return QStringLiteral("Введений КЕКВ відсутній в довіднику!");
    Panel4->setText(nameOf(dm->dxMemR_ZPK));
    return {};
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

bool TfrmKoshtBase::keyChanged() const {
    auto differs = [](const QVariant& field, const QVariant& old) {
        return field.isNull() != old.isNull() || field.toLongLong() != old.toLongLong();
    };
    return differs(number(withoutBlanks(cxKpol->text())), m_oldKpol) || differs(number(cxKpk->text()), m_oldKpk) ||
           differs(number(cxKfk->text()), m_oldKfk) || differs(number(cxKekv->text()), m_oldKekv);
}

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
        sql::Query q(dm->data(), QStringLiteral("SELECT Kpol, Kpk, Kfk, Kekv, Sk FROM %1 WHERE Kpol = :paKpol "
                                                "AND Kpk = :paKpk AND Kfk = :paKfk AND Kekv = :paKekv AND Sk = :paSk")
                                     .arg(table));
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

bool TfrmKoshtBase::acSaveExecute() {
    MemTable& t = dm->dxMemZvdb_gg;
    if (m_mode == 1 && t.fieldCount() == 0) {
        // The register keeps its working set open; a closed one takes the year table's columns.
        const bool opened = ia::guarded([&] {
            Tdm::load(t, dm->data(),
                      QStringLiteral("SELECT * FROM %1 WHERE 1 = 0")
                          .arg(sql::Connection::tableName(est::koshtYearTable(m_kind))));
        });
        if (!opened)
            return false;
    }
    if (!validateRow())
        return false;
    if (!ia::guarded([this] { store(); }))
        return false;
    if (m_mode == 0)
        accept();
    else
        ia::guarded([this] { acClearExecute(); });
    return true;
}

void TfrmKoshtBase::store() {
    est::KoshtContext* reg = est::koshtRegister();
    if (!reg)
        throw std::runtime_error("the estimates register is not open");
    MemTable& t = dm->dxMemZvdb_gg;
    int oldKpol = 0, oldKpk = 0, oldKfk = 0, oldKekv = 0, oldSk = 0;
    try {
        if (m_mode == 1) {
            t.append();
        } else {
            oldKpol = int(t.integer(QStringLiteral("KPOL")));
            oldKpk = int(t.integer(QStringLiteral("KPK")));
            oldKfk = int(t.integer(QStringLiteral("KFK")));
            oldKekv = int(t.integer(QStringLiteral("KEKV")));
            oldSk = int(t.integer(QStringLiteral("SK")));
            t.edit();
        }
        t.setValue(QStringLiteral("SK"), number(cxSk->text()));
        t.setValue(QStringLiteral("BUDGET"), cxBudget->text());
        t.setValue(QStringLiteral("SRK"), number(cxSrk->text()));
        t.setValue(QStringLiteral("KVK"), number(cxkvk->text()));
        t.setValue(QStringLiteral("UZL"), number(cxUzl->text()));
        const QString riv = settings().cxRiv;
        const MemTable& fpo = dm->dxMemR_FPO;
        QVariant vzl = 0;
        if ((riv == QLatin1String("2") || riv == QLatin1String("3")) && fpo.currentRow() >= 0 &&
            fpo.fieldIndex(QStringLiteral("Vzl")) >= 0)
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
        // Nothing reached the writer: the working set goes back to what it was.
        if (t.state() != MemTable::State::Browse)
            t.cancel();
        throw;
    }
    // The writer takes back a row it could not store and throws.
    reg->acSaveDExecute(this, oldKpol, oldKpk, oldKfk, oldKekv, oldSk);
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
