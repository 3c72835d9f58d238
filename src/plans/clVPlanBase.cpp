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
#include "platform/widgets/EnterAsTab.h"
#include "platform/widgets/EntryButtons.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/FocusCheck.h"
#include "platform/widgets/StatusHints.h"
#include "refbooks/clFpo.h"
#include "refbooks/clKEKVn.h"
#include "refbooks/clKPK.h"
#include "refbooks/clKfk.h"
#include "refbooks/clUzl.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

const QString TfrmVPlanBase::kBadFile = QStringLiteral("Неможливо загрузити файл \r\nпомилкова структура");

namespace {

const QString kKopecks = QStringLiteral("коп.");

// The book of the programme codes of the budget kind and its code column.
MemTable& programmeBook(bool mb) { return mb ? dm->dxMemR_ZPF : dm->dxMemR_ZPP; }
QString programmeColumn(bool mb) { return mb ? QStringLiteral("KFK") : QStringLiteral("KPK"); }

// Stands `book` on the row whose `column` holds `code`; false when the code is not a number, the
// book has no such column or no row holds it.
bool locateCode(MemTable& book, const QString& column, const QVariant& code) {
    if (code.isNull() || book.fieldIndex(column) < 0)
        return false;
    return book.locate(column, {code});
}

// The name column of a book's current row, as the screens show it.
QString nameOf(const MemTable& book) {
    if (book.currentRow() < 0 || book.fieldIndex(QStringLiteral("Namek")) < 0)
        return {};
    return FixUkrLetters(book.text(QStringLiteral("Namek")));
}

// The name shown beside a KVK: under "ДБ" that of the programme whose code is the KVK followed by
// four zeros; under "МБ" the current budget's NaVk, or when that is empty the KVK's name in the
// local KVK book.
QString kvkName(bool mb, const QVariant& kvk) {
    const qint64 k = kvk.toLongLong();
    if (!mb) {
        MemTable& zpp = dm->dxMemR_ZPP;
        if (zpp.fieldIndex(QStringLiteral("KPK")) < 0)
            return {};
        const int row = zpp.findRow(QStringLiteral("KPK"), {k * 10000});
        return row < 0 ? QString() : FixUkrLetters(zpp.value(row, QStringLiteral("Namek")).toString());
    }
    const QString naVk = dm->budgetText(QStringLiteral("NaVk"));
    if (!naVk.isEmpty())
        return naVk;
    const MemTable& local = dm->qrSelKVK_MB;
    if (local.rowCount() == 0 || local.fieldIndex(QStringLiteral("Kvk")) < 0)
        return {};
    const int row = local.findRow(QStringLiteral("Kvk"), {k});
    return row < 0 ? QString() : FixUkrLetters(local.value(row, QStringLiteral("Namek")).toString());
}

}  // namespace

namespace plans {

VPlanFillError::VPlanFillError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

}  // namespace plans

TfrmVPlanBase::TfrmVPlanBase(MemTable& data, int mode, QWidget* parent)
    : QDialog(parent), m_data(data), m_mode(mode), m_mb(settings().BudgKind == QStringLiteral("МБ")) {
    buildCommon();
}

TfrmVPlanBase::~TfrmVPlanBase() = default;

QString TfrmVPlanBase::yearTable() { return QStringLiteral("Pvdb_") + yearDigits(today()) + QStringLiteral(".dbf"); }

QLabel* TfrmVPlanBase::panel(const char* name, int minWidth) {
    auto* l = new QLabel;
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumWidth(minWidth);
    return l;
}

MoneyEdit* TfrmVPlanBase::moneyEdit(const char* name, bool editable) {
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

void TfrmVPlanBase::buildCommon() {
    cxkvk = panel("cxkvk", 50);
    Panel8 = panel("Panel8", 300);
    cxBudget = panel("cxBudget", 90);
    Panel2 = panel("Panel2", 240);
    Panel3 = panel("Panel3", 240);
    cxNob = panel("cxNob", 240);
    cxNob->setToolTip(QStringLiteral("Назва району/області"));
    Panel4 = panel("Panel4", 240);
    laKpk = new QLabel(QStringLiteral("КПК"));
    laKfk = new QLabel(QStringLiteral("КФК"));

    cxKekvb = new QLineEdit;
    cxKekvb->setObjectName(QStringLiteral("cxKekvb"));
    cxKekvb->setReadOnly(true);
    cxKekvb->setFocusPolicy(Qt::NoFocus);

    auto codeEdit = [](const char* name, int digits, const char* hint) {
        auto* e = new ButtonEdit;
        e->setObjectName(QString::fromLatin1(name));
        e->setDigitsMask(digits);
        if (hint)
            e->setToolTip(QString::fromUtf8(hint));
        return e;
    };
    cxKpk = codeEdit("cxKpk", 7, "Код програмної класифікації видатків");
    cxKfk = codeEdit("cxKfk", 6, "Код функціональної класифікації видатків");
    cxUzl = codeEdit("cxUzl", 2, nullptr);
    cxKpol = codeEdit("cxKpol", 5, "Код одержувача за мережею");
    cxKekv = codeEdit("cxKekv", 4, "Показники плану використання бюджетних коштів");
    cxSrk = new QLineEdit;
    cxSrk->setObjectName(QStringLiteral("cxSrk"));
    cxSrk->setReadOnly(true);
    cxSrk->setFocusPolicy(Qt::ClickFocus);
    cxSrk->setToolTip(
        QStringLiteral("Рівень розпорядника чи одержувача бюджетних коштів відповідно до мережі"));

    // The code of the other kind of budget is stored as 0.
    (m_mb ? cxKpk : cxKfk)->setText(QStringLiteral("0"));
    laKfk->setVisible(m_mb);
    cxKfk->setVisible(m_mb);
    cxKfk->setEnabled(m_mb);
    laKpk->setVisible(!m_mb);
    cxKpk->setVisible(!m_mb);

    const EntryButtons entry = makeEntryButtons(this, QStringLiteral("&Зберегти"));
    bSave = entry.bSave;
    bCut = entry.bCut;
    bCancel = entry.bCancel;
    acSave = entry.acSave;
    acClear = entry.acClear;
    m_buttonRow = entry.row;
    bCut->setToolTip(QStringLiteral("Очистити дані на формі"));
    bCancel->setToolTip(QStringLiteral("Залишити форму"));
    // F4 moves no focus: the field it is pressed in is not left, and the save takes it as typed.
    connect(acSave, &QAction::triggered, this, [this] { acSaveExecute(); });
    connect(bSave, &QPushButton::clicked, this, [this] { acSaveExecute(); });
    connect(acClear, &QAction::triggered, this, [this] { ia::guarded([this] { acClearExecute(); }); });
    connect(bCut, &QPushButton::clicked, this, [this] { ia::guarded([this] { acClearExecute(); }); });

    connect(cxKpk, &ButtonEdit::buttonClicked, this, [this] { ia::guarded([this] { cxKpkButtonClick(); }); });
    connect(cxKfk, &ButtonEdit::buttonClicked, this, [this] { ia::guarded([this] { cxKfkButtonClick(); }); });
    connect(cxUzl, &ButtonEdit::buttonClicked, this, [this] { ia::guarded([this] { cxUzlButtonClick(); }); });
    connect(cxKpol, &ButtonEdit::buttonClicked, this, [this] { ia::guarded([this] { cxKpolButtonClick(); }); });
    connect(cxKekv, &ButtonEdit::buttonClicked, this, [this] { ia::guarded([this] { cxKekvButtonClick(); }); });

    FocusCheck::attach(cxKpk, [this] { return cxKpkExit(); });
    FocusCheck::attach(cxKfk, [this] { return cxKfkExit(); });
    FocusCheck::attach(cxUzl, [this] { return cxUzlExit(); });
    FocusCheck::attach(cxKpol, [this] { return cxKpolExit(); });
    FocusCheck::attach(cxKekv, [this] { return cxKekvExit(); });

    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
}

int TfrmVPlanBase::addCodeRows(QGridLayout* g, int row, int nameSpan) {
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

void TfrmVPlanBase::layOut(QWidget* body, QWidget* totals) {
    auto* head = new QGroupBox(QStringLiteral("Одержувач бюджетних коштів"));
    auto* hl = new QHBoxLayout(head);
    hl->addWidget(new QLabel(QStringLiteral("КВК")));
    hl->addWidget(cxkvk);
    hl->addWidget(Panel8, 1);

    auto* main = new QVBoxLayout(this);
    main->addWidget(head);
    main->addWidget(body);
    main->addWidget(totals);
    main->addLayout(m_buttonRow);
    main->addWidget(StatusBar1);
    main->setSizeConstraint(QLayout::SetFixedSize);

    StatusHints::attach(this, StatusBar1);
    EnterAsTab::install(this);
}

ButtonEdit* TfrmVPlanBase::programmeField() const { return m_mb ? cxKfk : cxKpk; }

QVariant TfrmVPlanBase::number(const QString& text) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(v) : QVariant();
}

QString TfrmVPlanBase::withoutBlanks(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

QVariant TfrmVPlanBase::windowKvk() const { return number(cxkvk->text()); }

// --- running sums -----------------------------------------------------------------------------

TfrmVPlanBase::Total TfrmVPlanBase::makeTotal(const QString& column, Total::By by, MoneyEdit* field) {
    Total t;
    t.column = column;
    t.by = by;
    t.field = field;
    return t;
}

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

void TfrmVPlanBase::runTotal(Total& total, int sk) {
    QString where;
    QVariantMap params{{QStringLiteral("paSk"), sk}};
    switch (total.by) {
    case Total::Kvk:
        where = QStringLiteral("Kvk = :paKvk AND Sk = :paSk");
        params[QStringLiteral("paKvk")] = windowKvk();
        break;
    case Total::Programme:
        // The rows of a code carry the other code as 0, as the hidden field does.
        where = QStringLiteral("Kpk = :paKpk AND Kfk = :paKfk AND Sk = :paSk");
        params[QStringLiteral("paKpk")] = m_mb ? QVariant(0) : number(cxKpk->text());
        params[QStringLiteral("paKfk")] = m_mb ? number(cxKfk->text()) : QVariant(0);
        break;
    case Total::Unit:
        where = QStringLiteral("Kvk = :paKvk AND Kpol = :paKpol AND Sk = :paSk");
        params[QStringLiteral("paKvk")] = windowKvk();
        params[QStringLiteral("paKpol")] = number(withoutBlanks(cxKpol->text()));
        break;
    }
    sql::Query q(dm->data(), QStringLiteral("SELECT SUM(%1) FROM %2 WHERE %3")
                                 .arg(total.column, sql::Connection::tableName(yearTable()), where));
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
    const QVariant v = q.rowCount() > 0 ? VarNvl(q.value(0, 0), 0) : QVariant(0);
    total.sum = Currency::fromDouble(v.toDouble());
    total.ran = true;
    total.held = false;
    total.field->setValue(total.sum);
}

void TfrmVPlanBase::showTotal(const Total& total, Currency delta) {
    total.field->setValue(total.ran ? total.sum + delta : Currency());
}

void TfrmVPlanBase::dropTotal(Total& total) {
    total.ran = false;
    total.sum = Currency();
    total.field->setValue(Currency());
}

// --- network ----------------------------------------------------------------------------------

bool TfrmVPlanBase::loadNetwork(const QString& uzl) {
    try {
        dm->SelFpo(number(uzl));
        return true;
    } catch (const std::exception&) {
        ia::ui().message(kBadFile);
        return false;
    }
}

void TfrmVPlanBase::takeSingleUnit(bool emptyWhenSeveral) {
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

void TfrmVPlanBase::prepare() {
    if (m_mode == 1)
        prefill();
    else if (m_mode == 0)
        fillFromRow();
}

void TfrmVPlanBase::prefill() {
    dm->dxMemR_ZPK.first();
    programmeBook(m_mb).first();
    const plans::PlanContext* reg = plans::planRegister();
    cxKekvb->setText(reg ? reg->cxKekvb().trimmed() : QString());
    cxkvk->setText(dm->budgetText(QStringLiteral("KVK")));
    Panel8->setText(kvkName(m_mb, dm->budgetValue(QStringLiteral("KVK"))));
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
    // A sum that cannot be read is shown and the window opens all the same: nothing stored is at
    // stake in a new row.
    ia::guarded([&] { prefillTotals(single); });
}

void TfrmVPlanBase::fillFromRow() {
    const MemTable& row = m_data;
    if (row.currentRow() < 0)
        throw plans::VPlanFillError(QStringLiteral("Відсутній запис для редагування!"));
    m_oldKpol = row.value(QStringLiteral("KPOL"));
    m_oldKpk = row.value(QStringLiteral("KPK"));
    m_oldKfk = row.value(QStringLiteral("KFK"));
    m_oldKekvb = row.value(QStringLiteral("KEKVB"));
    m_oldKekv = row.value(QStringLiteral("KEKV"));
    m_oldSk = row.value(QStringLiteral("SK"));

    // Every code of the row must be found in its book: the names beside them, and the network row
    // whose department code the save stores, are taken from the row found.
    if (!locateCode(dm->dxMemR_ZPK, QStringLiteral("KEKV"), m_oldKekv))
        throw plans::VPlanFillError(QStringLiteral("Введений КЕКВ відсутній в довіднику!"));
    const QString progColumn = programmeColumn(m_mb);
    if (!locateCode(programmeBook(m_mb), progColumn, row.value(progColumn)))
        throw plans::VPlanFillError(m_mb ? QStringLiteral("Введений КФК відсутній в довіднику!")
                                         : QStringLiteral("Введений КПК відсутній в довіднику!"));
    programmeField()->setText(row.text(progColumn));
    Panel3->setText(nameOf(programmeBook(m_mb)));

    cxKekvb->setText(row.text(QStringLiteral("KEKVB")));
    cxkvk->setText(row.text(QStringLiteral("KVK")));
    Panel8->setText(kvkName(m_mb, row.value(QStringLiteral("KVK"))));
    cxBudget->setText(row.text(QStringLiteral("BUDGET")));
    Panel2->setText(dm->budgetText(QStringLiteral("Name")));

    const QString uzl = row.text(QStringLiteral("UZL"));
    cxUzl->setText(uzl);
    if (!locateCode(dm->dxMemR_Uzl, QStringLiteral("Uzl"), number(uzl)))
        throw plans::VPlanFillError(QStringLiteral("Код ГУТОРВ відсутній в довіднику!"));
    cxNob->setText(nameOf(dm->dxMemR_Uzl));
    dm->SelFpo(number(uzl));
    if (!locateCode(dm->dxMemR_FPO, QStringLiteral("Kpol"), m_oldKpol))
        throw plans::VPlanFillError(
            QStringLiteral("Код одержувача(КПОЛ) відсутній в довіднику мережі(FPO.dbf) !"));
    cxKpol->setText(row.text(QStringLiteral("KPOL")));
    cxSrk->setText(row.text(QStringLiteral("SRK")));
    cxKekv->setText(row.text(QStringLiteral("KEKV")));
    Panel4->setText(nameOf(dm->dxMemR_ZPK));

    fillRest(row);
}

// --- leaving the code fields --------------------------------------------------------------------

QString TfrmVPlanBase::checkProgramme(ButtonEdit* field) {
    field->setText(field->text().trimmed());
    const bool kfk = field == cxKfk;
    if (field->text().isEmpty())
        return kfk ? QStringLiteral("Відсутній КФК!") : QStringLiteral("Відсутній КПК!");
    MemTable& book = programmeBook(kfk);
    if (!locateCode(book, programmeColumn(kfk), number(field->text())))
        return kfk ? QStringLiteral("Введений КФК відсутній в довіднику!")
                   : QStringLiteral("Введений КПК відсутній в довіднику!");
    Panel3->setText(nameOf(book));
    programmeLeft();
    return {};
}

QString TfrmVPlanBase::cxKpkExit() { return checkProgramme(cxKpk); }

QString TfrmVPlanBase::cxKfkExit() { return checkProgramme(cxKfk); }

QString TfrmVPlanBase::cxUzlExit() {
    cxUzl->setText(cxUzl->text().trimmed());
    if (cxUzl->text().isEmpty())
        return QStringLiteral("Відсутній код ГУТОРВ");
    if (!locateCode(dm->dxMemR_Uzl, QStringLiteral("Uzl"), number(cxUzl->text())))
        return QStringLiteral("Код ГУТОРВ відсутній в довіднику!");
    cxNob->setText(nameOf(dm->dxMemR_Uzl));
    // A network that cannot be read leaves the level and the recipient as they were.
    if (loadNetwork(cxUzl->text()))
        takeSingleUnit(true);
    return {};
}

QString TfrmVPlanBase::cxKpolExit() {
    cxKpol->setText(withoutBlanks(cxKpol->text()));
    if (cxKpol->text().isEmpty())
        return QStringLiteral("Відсутній код одержувача(КПОЛ)!");
    if (!locateCode(dm->dxMemR_FPO, QStringLiteral("Kpol"), number(cxKpol->text())))
        return QStringLiteral("Код одержувача(КПОЛ) відсутній в довіднику мережі(FPO.dbf) !");
    cxSrk->setText(dm->dxMemR_FPO.text(QStringLiteral("Srk")));
    unitLeft();
    return {};
}

QString TfrmVPlanBase::cxKekvExit() {
    cxKekv->setText(cxKekv->text().trimmed());
    if (cxKekv->text().isEmpty())
        return QStringLiteral("Відсутній КЕКВ!");
    if (!locateCode(dm->dxMemR_ZPK, QStringLiteral("KEKV"), number(cxKekv->text())))
        return QStringLiteral("Введений КЕКВ відсутній в довіднику!");
    Panel4->setText(nameOf(dm->dxMemR_ZPK));
    return {};
}

// --- pickers ----------------------------------------------------------------------------------

namespace {
QString orZero(const QString& text) { return text.isEmpty() ? QStringLiteral("0") : text; }
}  // namespace

void TfrmVPlanBase::cxKpkButtonClick() {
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
    auto differs = [](const QVariant& field, const QVariant& old) {
        return field.isNull() != old.isNull() || field.toLongLong() != old.toLongLong();
    };
    return differs(number(withoutBlanks(cxKpol->text())), m_oldKpol) || differs(number(cxKpk->text()), m_oldKpk) ||
           differs(number(cxKfk->text()), m_oldKfk) || differs(number(cxKekvb->text()), m_oldKekvb) ||
           differs(number(cxKekv->text()), m_oldKekv);
}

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
    if (m_mode != 0 || keyChanged()) {
        sql::Query q(dm->data(),
                     QStringLiteral("SELECT Kpol FROM %1 WHERE Kpol = :paKpol AND Kpk = :paKpk AND Kfk = :paKfk "
                                    "AND Kekvb = :paKekvb AND Kekv = :paKekv AND Sk = :paSk")
                         .arg(sql::Connection::tableName(yearTable())));
        q.bind(QStringLiteral("paKpol"), number(cxKpol->text()));
        q.bind(QStringLiteral("paKpk"), m_mb ? QVariant(0) : number(cxKpk->text()));
        q.bind(QStringLiteral("paKfk"), m_mb ? number(cxKfk->text()) : QVariant(0));
        q.bind(QStringLiteral("paKekvb"), number(cxKekvb->text()));
        q.bind(QStringLiteral("paKekv"), number(cxKekv->text()));
        q.bind(QStringLiteral("paSk"), sk());
        q.exec();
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

bool TfrmVPlanBase::acSaveExecute() {
    if (m_mode == 1 && m_data.fieldCount() == 0) {
        // The register keeps its working set open; a closed one takes the year table's columns.
        const bool opened = ia::guarded([&] {
            Tdm::load(m_data, dm->data(),
                      QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(sql::Connection::tableName(yearTable())));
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

void TfrmVPlanBase::store() {
    plans::PlanContext* reg = plans::planRegister();
    if (!reg)
        throw std::runtime_error("the register of plans of use is not open");
    MemTable& t = m_data;
    int oldKpol = 0, oldKpk = 0, oldKfk = 0, oldKekvb = 0, oldKekv = 0, oldSk = 0;
    try {
        if (m_mode == 1) {
            t.append();
        } else {
            oldKpol = int(t.integer(QStringLiteral("KPOL")));
            oldKpk = int(t.integer(QStringLiteral("KPK")));
            oldKfk = int(t.integer(QStringLiteral("KFK")));
            oldKekvb = int(t.integer(QStringLiteral("KEKVB")));
            oldKekv = int(t.integer(QStringLiteral("KEKV")));
            oldSk = int(t.integer(QStringLiteral("SK")));
            t.edit();
        }
        t.setValue(QStringLiteral("SK"), sk());
        t.setValue(QStringLiteral("BUDGET"), cxBudget->text());
        t.setValue(QStringLiteral("SRK"), number(cxSrk->text()));
        t.setValue(QStringLiteral("KVK"), number(cxkvk->text()));
        t.setValue(QStringLiteral("UZL"), number(cxUzl->text()));
        // The department's sub-code is that of the recipient's network row, where the program
        // works for a region or district; elsewhere there is none.
        const QString riv = settings().cxRiv;
        const MemTable& fpo = dm->dxMemR_FPO;
        QVariant vzl = 0;
        if ((riv == QLatin1String("2") || riv == QLatin1String("3")) && fpo.currentRow() >= 0 &&
            fpo.fieldIndex(QStringLiteral("Vzl")) >= 0)
            vzl = VarNvl(fpo.value(QStringLiteral("Vzl")), 0);
        t.setValue(QStringLiteral("VZL"), vzl);
        t.setValue(QStringLiteral("KPOL"), number(cxKpol->text()));
        t.setValue(QStringLiteral("KEKVB"), number(cxKekvb->text()));
        t.setValue(QStringLiteral("KEKV"), number(cxKekv->text()));
        if (m_mb) {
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
    reg->acSaveDExecute(this, oldKpol, oldKpk, oldKfk, oldKekvb, oldKekv, oldSk);
}

void TfrmVPlanBase::acClearExecute() {
    cxKekv->clear();
    Panel4->clear();
    clearAmounts();
    // After a save the sums hold the new row; a sum whose code field is still empty shows 0.
    for (Total* total : totals()) {
        if (totalReady(*total))
            runTotal(*total, sk());
        else
            dropTotal(*total);
    }
    programmeField()->setFocus();
}
