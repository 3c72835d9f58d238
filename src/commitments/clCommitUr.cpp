/*
 * Runs the entry window for one legal commitment, either a new one or the current row of the
 * register's working set. The window is built once, then prepare fills it from that row or from
 * the settings, the open register and the shared caches of dm. Field checks run as the focus
 * leaves a field, and saving repeats the essential ones before it takes the save lock, looks for a
 * duplicate and settles the register number. The row is then posted to the working set and the
 * register's writer puts it into storage, so an open register is needed from start to finish. A
 * stored edit closes the window, while a stored addition clears the document fields for the next
 * one.
 */
#include "commitments/clCommitUr.h"

#include "commitments/CommitSql.h"
#include "data/CodeChecks.h"
#include "data/CodeDisplay.h"
#include "data/Helpers.h"
#include "data/SaveSection.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "documents/DocumContext.h"
#include "documents/DocumWriters.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/Words.h"
#include "platform/widgets/NamePanel.h"
#include "platform/widgets/EntryButtons.h"
#include "platform/widgets/EnterAsTab.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/FocusCheck.h"
#include "platform/widgets/ReadOnlyLook.h"
#include "platform/widgets/StatusHints.h"
#include "refbooks/clKEKVn.h"
#include "schema/Schema.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

const QString TfrmCommitUr::kCaption = QStringLiteral("Юридичне зобов'язання");
const QString TfrmCommitUr::kBadFile = QStringLiteral("Неможливо загрузити файл \r\nпомилкова структура");

namespace {

// These are compared with settings().VidB, which decides the classification code in use: the first
// two kinds work with KPK, the third with KFK. The choice affects the visible field, the cache
// consulted, the checks on saving and the columns written, so a new kind has to be added in each
// of those places.
const QString kVidDb = QStringLiteral("ДБ");
const QString kVidPkvmb = QStringLiteral("ПКВМБ");
const QString kVidTkvmb = QStringLiteral("ТКВМБ");

// The bounds of a contract's term.
const QDate kTermFirst(1990, 1, 1);
const QDate kTermLast(2050, 12, 31);
const QString kMoneyMask = QStringLiteral("### ### ##0.00");

// Like the other makers here, it returns a widget without a parent. Adding it to a group box's
// layout gives it one, and from then on the window's widget tree deletes it.
QLabel* panel(const char* name, int minWidth = 90) {
    auto* l = new QLabel;
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumWidth(minWidth);
    return l;
}

DateEdit* dateEdit(const char* name) {
    auto* d = new DateEdit;
    d->setObjectName(QString::fromLatin1(name));
    return d;
}

MoneyEdit* moneyEdit(const char* name) {
    auto* m = new MoneyEdit;
    m->setObjectName(QString::fromLatin1(name));
    m->setDisplayFormat(kMoneyMask);
    m->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return m;
}

// Turns typed text into a number for a column or a query parameter. " 2210 " gives 2210, while an
// empty string, "22a" or a number too large for 64 bits gives a null value, so a missing code is
// not confused with 0.
QVariant intOrNull(const QString& text) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(v) : QVariant();
}

// An empty date editor must reach the table and the queries as null, not as an invalid date.
QVariant dateOrNull(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }

// Takes the first column of the first row. A sum over no rows comes back from SQL as NULL, and
// that counts as zero here, as does an empty result. Errors are thrown to the caller.
Currency sumOf(const QString& sqlText, const QVariantMap& params) {
    sql::Query q(dm->data(), sqlText);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
    if (q.rowCount() == 0 || q.value(0, 0).isNull())
        return Currency();
    return Currency::fromDouble(q.value(0, 0).toDouble());
}

}  // namespace

// Does nothing when no register is open, because both the account and the writer come from it. The
// window lives on the stack, so it is gone when the modal run ends.
void EditCommitUr(MemTable& DataSet, int Mode) {
    if (!docs::documRegister())
        return;
    settings().FormMode = Mode;
    TfrmCommitUr window(DataSet, Mode);
    // A table that cannot be read leaves the window unopened, with its reason in the error box.
    if (!ia::guarded([&] { window.prepare(); }))
        return;
    ia::ui().runModal(&window);
}

TfrmCommitUr::TfrmCommitUr(MemTable& dataSet, int mode, QWidget* parent)
    : QDialog(parent), m_set(dataSet), m_mode(mode) {
    build();
    attachChecks();
}

TfrmCommitUr::~TfrmCommitUr() = default;

void TfrmCommitUr::build() {
    setObjectName(QStringLiteral("frmCommitUr"));
    setWindowTitle(kCaption);

    OperDate = dateEdit("OperDate");
    ReadOnlyLook::showOnly(OperDate);
    BaseNum = new QSpinBox;
    BaseNum->setObjectName(QStringLiteral("BaseNum"));
    // The range also bounds what store writes to NREE, since a spin box clamps any value set
    // outside it.
    BaseNum->setRange(0, 999999);
    // Tab passes the register number by: it is set by the window and rarely changed.
    BaseNum->setFocusPolicy(Qt::ClickFocus);
    aCode = panel("aCode");
    aName = new NamePanel(nullptr, 240);  // a long name must not widen the window
    aName->setObjectName(QStringLiteral("aName"));
    aAccount = panel("aAccount", 120);
    aBal = panel("aBal", 110);
    aBal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    laBal = new QLabel(QStringLiteral("Залишок"));
    laBal->setObjectName(QStringLiteral("laBal"));
    Np = panel("Np", 50);
    BaseDate = dateEdit("BaseDate");
    KPK = panel("KPK");
    KFK = panel("KFK");
    laKPK = new QLabel(QStringLiteral("КПК"));
    laKFK = new QLabel(QStringLiteral("КФК"));
    KEKV = new ButtonEdit;
    KEKV->setObjectName(QStringLiteral("KEKV"));
    KEKV->setDigitsMask(4);
    KEKV->setToolTip(QStringLiteral("Код економічної класифікації видатків (кнопка - довідник)"));
    Budget = panel("Budget");
    kvk = panel("kvk", 50);
    Kpol = panel("Kpol", 60);
    DateDoc = dateEdit("DateDoc");
    nDoc = new QLineEdit;
    nDoc->setObjectName(QStringLiteral("nDoc"));
    nDoc->setToolTip(QStringLiteral("Номер документа юридичного зобов\"язання"));
    DatePoch = dateEdit("DatePoch");
    DateTerm = dateEdit("DateTerm");
    DatePoch->setDateRange(kTermFirst, kTermLast);
    DateTerm->setDateRange(kTermFirst, kTermLast);
    Amount = moneyEdit("Amount");
    Amount->setToolTip(QStringLiteral("Сума зобов\"язання"));
    cS1 = moneyEdit("cS1");
    cS1->setToolTip(QStringLiteral("Сума попередньої оплати"));
    Note = new QLineEdit;
    Note->setObjectName(QStringLiteral("Note"));
    // No more than NOTE holds.
    Note->setMaxLength(schema::width::CommitNote);
    Note->setToolTip(QStringLiteral("Інші суттєві умови"));

    auto* reg = new QGroupBox(QStringLiteral("Реєстраційні дані"));
    auto* rg = new QGridLayout(reg);
    int row = 0;
    rg->addWidget(new QLabel(QStringLiteral("Дата")), row, 0);
    rg->addWidget(OperDate, row, 1);
    rg->addWidget(new QLabel(QStringLiteral("№ реєстру")), row, 2);
    rg->addWidget(BaseNum, row, 3);
    ++row;
    rg->addWidget(new QLabel(QStringLiteral("Код ЄДРПОУ")), row, 0);
    rg->addWidget(aCode, row, 1);
    rg->addWidget(new QLabel(QStringLiteral("Назва")), row, 2);
    rg->addWidget(aName, row, 3, 1, 3);
    ++row;
    rg->addWidget(new QLabel(QStringLiteral("Рахунок")), row, 0);
    rg->addWidget(aAccount, row, 1);
    rg->addWidget(laBal, row, 2);
    rg->addWidget(aBal, row, 3);
    rg->addWidget(new QLabel(QStringLiteral("№ з/п")), row, 4);
    rg->addWidget(Np, row, 5);
    ++row;
    rg->addWidget(new QLabel(QStringLiteral("Дата реєстрації")), row, 0);
    rg->addWidget(BaseDate, row, 1);
    rg->addWidget(laKPK, row, 2);
    rg->addWidget(KPK, row, 3);
    // The KFK pair sits in the same cells as the KPK pair, row 3, columns 2 and 3. The visibility
    // calls at the end of build leave just one of the pairs showing; without them the two would
    // overlap.
    rg->addWidget(laKFK, row, 2);
    rg->addWidget(KFK, row, 3);
    rg->addWidget(new QLabel(QStringLiteral("КЕКВ")), row, 4);
    rg->addWidget(KEKV, row, 5);
    ++row;
    rg->addWidget(new QLabel(QStringLiteral("Код бюджету")), row, 0);
    rg->addWidget(Budget, row, 1);
    rg->addWidget(new QLabel(QStringLiteral("КВК")), row, 2);
    rg->addWidget(kvk, row, 3);
    rg->addWidget(new QLabel(QStringLiteral("Код платника")), row, 4);
    rg->addWidget(Kpol, row, 5);

    auto* doc = new QGroupBox(QStringLiteral("Дані юридичного зобов\"язання"));
    auto* dg = new QGridLayout(doc);
    dg->addWidget(new QLabel(QStringLiteral("Дата документа")), 0, 0);
    dg->addWidget(DateDoc, 0, 1);
    dg->addWidget(new QLabel(QStringLiteral("Номер документа")), 0, 2);
    dg->addWidget(nDoc, 0, 3);
    dg->addWidget(new QLabel(QStringLiteral("Cтрок дії договору: дата початку")), 1, 0);
    dg->addWidget(DatePoch, 1, 1);
    dg->addWidget(new QLabel(QStringLiteral("дата закінчення")), 1, 2);
    dg->addWidget(DateTerm, 1, 3);
    dg->addWidget(new QLabel(QStringLiteral("Сума зобов\"язання")), 2, 0);
    dg->addWidget(Amount, 2, 1);

    auto* notes = new QGroupBox(QStringLiteral("Примітки"));
    auto* ng = new QGridLayout(notes);
    ng->addWidget(new QLabel(QStringLiteral("Попередня оплата")), 0, 0);
    ng->addWidget(cS1, 0, 1);
    ng->addWidget(new QLabel(QStringLiteral("Інші суттєві умови")), 1, 0);
    ng->addWidget(Note, 1, 1, 1, 3);

    // F4 saves here as it does in the other entry windows.
    const EntryButtons entry = makeEntryButtons(this, QStringLiteral("&Зберегти"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    bSave = entry.bSave;
    bCut = entry.bCut;
    bCancel = entry.bCancel;
    acSave = entry.acSave;
    acClear = entry.acClear;
    // The field the save is started from is checked first, as leaving it would.
    const auto save = [this] {
        if (entrySaveChecks(this))
            acSaveExecute();
    };
    // The shortcut and the button share one path, so both check the focused field first. A direct
    // call of acSaveExecute skips that step.
    connect(acSave, &QAction::triggered, this, save);
    connect(bSave, &QPushButton::clicked, this, save);
    connect(acClear, &QAction::triggered, this, [this] { acClearExecute(); });
    connect(bCut, &QPushButton::clicked, this, [this] { acClearExecute(); });
    connect(KEKV, &ButtonEdit::buttonClicked, this, [this] { pickKekv(); });

    QHBoxLayout* buttons = entry.row;

    sb = new QStatusBar;
    sb->setObjectName(QStringLiteral("sb"));
    sb->setSizeGripEnabled(false);

    auto* main = new QVBoxLayout(this);
    main->addWidget(reg);
    main->addWidget(doc);
    main->addWidget(notes);
    main->addLayout(buttons);
    main->addWidget(sb);
    // The window follows its layout's size hint and cannot be resized by hand. When prepareAdd
    // hides the balance, the window adapts by itself.
    main->setSizeConstraint(QLayout::SetFixedSize);

    StatusHints::attach(this, sb);
    EnterAsTab::install(this);

    // Read once, when the window is built. The later steps read the setting again, so it must not
    // change while the window is open.
    const bool tkvmb = settings().VidB == kVidTkvmb;
    KFK->setVisible(tkvmb);
    laKFK->setVisible(tkvmb);
    KPK->setVisible(!tkvmb);
    laKPK->setVisible(!tkvmb);
}

// Each check returns the text of the refusal, or an empty string when the field may be left.
void TfrmCommitUr::attachChecks() {
    FocusCheck::attach(KEKV, [this] { return KEKVExit(); });
    FocusCheck::attach(nDoc, [this] { return nDocExit(); });
    FocusCheck::attach(Amount, [this] { return AmountExit(); });
    FocusCheck::attach(cS1, [this] { return cS1Exit(); });
}

// The code is looked up as a number in the KEKV cache, so text that is not a number goes in as
// null.
QString TfrmCommitUr::KEKVExit() {
    return dm->checkInBook(dm->dxMemR_ZPK, QStringLiteral("KEKV"), intOrNull(KEKV->text()),
                           QStringLiteral("Невірний код КЕКВ"));
}

// Writes the trimmed number back before measuring it, so blanks around it do not count towards the
// limit. The test uses schema::width::DocNo while the message spells out 16, so the two have to be
// changed together.
QString TfrmCommitUr::nDocExit() {
    nDoc->setText(nDoc->text().trimmed());
    if (nDoc->text().isEmpty())
        return QStringLiteral("Не задано номер документу !");
    if (nDoc->text().size() > schema::width::DocNo)
        return QStringLiteral("Довжина номера зобов\"язання не може перевищувати 16 символів.");
    return {};
}

QString TfrmCommitUr::AmountExit() const {
    return Amount->value().isZero() ? QStringLiteral("Відсутня сума!") : QString();
}

// The prepayment is compared only with a positive amount. With an amount of 100.00, a prepayment
// of 100.00 passes and 100.01 is refused; with a zero or negative amount there is no upper bound
// to hold it to.
QString TfrmCommitUr::cS1Exit() const {
    if (Amount->value() > Currency() && cS1->value() > Amount->value())
        return QStringLiteral("Сума попередньої оплати не може перевищувати суму зобов\"язання!");
    return {};
}

void TfrmCommitUr::pickKekv() {
    const PickResult r = SelectKEKVn(KEKV->text());
    if (r.Confirmed)
        KEKV->setText(r.Code);
}

// Moves the current row of the programme cache that belongs to the kind of budget; the position is
// its only result. A null or unknown code puts the cache on its first row, and a cache that lacks
// the code field is left alone. Any kind other than the two named here uses dxMemR_ZPP.
void TfrmCommitUr::locateProgramme(const QVariant& code) {
    const QString vidB = settings().VidB;
    MemTable& cache = vidB == kVidTkvmb ? dm->dxMemR_ZPF : vidB == kVidPkvmb ? dm->dxMemR_ZppMb : dm->dxMemR_ZPP;
    const QString field = vidB == kVidTkvmb ? QStringLiteral("KFK") : QStringLiteral("KPK");
    if (cache.fieldIndex(field) < 0)
        return;
    if (code.isNull() || !cache.locate(field, {code}))
        cache.first();
}

void TfrmCommitUr::prepare() {
    OperDate->setDate(today());
    if (m_mode == 0)
        prepareEdit();
    else
        prepareAdd();
}

void TfrmCommitUr::prepareEdit() {
    const MemTable& t = m_set;
    // The key of the row as it was opened. isDuplicate compares the fields with it to tell an
    // unchanged commitment from a renamed one. It is read outside the try block below, so a
    // failure here reaches EditCommitUr and the window does not open.
    m_oldDater = t.date(QStringLiteral("DATER"));
    m_oldDateDoc = t.date(QStringLiteral("DATEDOC"));
    m_oldKekv = t.text(QStringLiteral("KEKV"));
    m_oldNdoc = t.text(QStringLiteral("NDOC")).trimmed();
    // Whatever cannot be filled stays empty: the window opens all the same.
    try {
        // The shared caches are moved to this row's codes. The field test comes first so that a
        // cache without that column is not searched.
        if (dm->dxMemR_ZPK.fieldIndex(QStringLiteral("KEKV")) >= 0)
            dm->dxMemR_ZPK.locate(QStringLiteral("KEKV"), {t.value(QStringLiteral("KEKV"))});
        locateProgramme(t.value(settings().VidB == kVidTkvmb ? QStringLiteral("KFK") : QStringLiteral("KPK")));
        if (dm->dxMemR_ACC.fieldIndex(QStringLiteral("Account")) >= 0)
            dm->dxMemR_ACC.locate(QStringLiteral("Account"), {t.text(QStringLiteral("RRAX"))});
        laBal->show();
        aBal->show();
        // Handles its own read errors with a message, so a failed balance does not stop the fields
        // below from being filled.
        showBalance();
        ReadOnlyLook::showOnly(BaseNum);
        BaseNum->setValue(int(t.integer(QStringLiteral("NREE"))));
        aName->setText(settings().NameR);
        BaseDate->setDate(t.date(QStringLiteral("DATER")));
        DateDoc->setDate(t.date(QStringLiteral("DATEDOC")));
        nDoc->setText(t.text(QStringLiteral("NDOC")));
        Np->setText(t.text(QStringLiteral("NP")));
        aAccount->setText(t.text(QStringLiteral("RRAX")));
        aCode->setText(t.text(QStringLiteral("EDRPOUR")));
        Amount->setValue(t.money(QStringLiteral("S")));
        KEKV->setText(t.text(QStringLiteral("KEKV")));
        cS1->setValue(t.money(QStringLiteral("SO")));
        KPK->setText(kpkText(t.value(QStringLiteral("KPK"))));
        KFK->setText(kfkText(t.value(QStringLiteral("KFK"))));
        Budget->setText(t.text(QStringLiteral("BUDGET")));
        kvk->setText(t.text(QStringLiteral("KVK")));
        Kpol->setText(t.text(QStringLiteral("KPOL")));
        DatePoch->setDate(t.date(QStringLiteral("DATEPOCH")));
        DateTerm->setDate(t.date(QStringLiteral("DATETERM")));
        Note->setText(t.text(QStringLiteral("NOTE")));
    } catch (const std::exception&) {
    }
}

// Subtracts the result of qrSelFinS from that of qrSelUrS, both asked for the same account, KEKV
// and document number. These come from the stored row and not from the fields, so typing does not
// change the balance. Sums of 1000.00 and 1200.00 show -200.00 in red. If either query fails, the
// reason is shown and the balance reads 0.00.
void TfrmCommitUr::showBalance() {
    const MemTable& t = m_set;
    Currency balance;
    try {
        const QVariantMap p{{QStringLiteral("Rrax"), t.text(QStringLiteral("RRAX")).trimmed()},
                            {QStringLiteral("Kekv"), t.value(QStringLiteral("KEKV"))},
                            {QStringLiteral("Ndoc"), t.text(QStringLiteral("NDOC")).trimmed()}};
        balance = sumOf(commit::sql::qrSelUrS, p) - sumOf(commit::sql::qrSelFinS, p);
    } catch (const std::exception& e) {
        ia::ui().message(sql::loadFailureText(e, kBadFile));
        balance = Currency();
    }
    aBal->setText(text::formatNumber(balance, QStringLiteral(",0.00")));
    aBal->setStyleSheet(balance < Currency() ? QStringLiteral("color: red;") : QString());
}

QString TfrmCommitUr::balanceText() const { return aBal->text(); }

void TfrmCommitUr::prepareAdd() {
    const docs::DocumContext* reg = docs::documRegister();
    for (MemTable* cache : {&dm->dxMemR_ZPK, &dm->dxMemR_ACC})
        cache->first();
    locateProgramme(QVariant());
    laBal->hide();
    aBal->hide();
    const QString account = reg ? reg->Account : QString();
    aAccount->setText(account);
    ReadOnlyLook::showOnly(BaseDate);
    // A register opened for a single day gives its own date to the new commitment; for any other
    // period, or with no register, today is used. This date also takes part in choosing the
    // register number below.
    const QDate day = reg && reg->Period == docs::PeriodKind::Day ? reg->stDa : today();
    BaseDate->setDate(day);
    DateDoc->setDate(day);
    DatePoch->setDate(day);
    DateTerm->setDate(LastDayOfMonth(day));

    // Every legal commitment of one account and register date shares one register number; a new
    // date or account takes the next after the largest of the whole table.
    const qint64 nree = commit::registerNumber(true, day, account);
    // Remembered so that saving can tell an untouched proposal, which may be renumbered, from a
    // number the user typed, which is kept.
    m_proposedNree = nree;
    BaseNum->setValue(int(nree));

    aName->setText(settings().NameR);
    aCode->setText(settings().EDRPOU);
    Budget->setText(budgCode(settings().BUDG));
    kvk->setText(dm->budgetText(QStringLiteral("Kvk")));
    Kpol->setText(dm->budgetText(QStringLiteral("Kpol")));
    // The programme code comes from the account's row in the accounts cache and goes into
    // whichever of KPK and KFK is in use. If the account is not found the field stays empty, and
    // acSaveExecute will then refuse to save for the kinds that require it.
    if (dm->dxMemR_ACC.fieldIndex(QStringLiteral("Account")) >= 0 &&
        dm->dxMemR_ACC.locate(QStringLiteral("Account"), {account})) {
        const QVariant kpk = dm->dxMemR_ACC.value(QStringLiteral("Kpk"));
        (settings().VidB == kVidTkvmb ? KFK : KPK)->setText(programmeCodeText(kpk, settings().VidB == kVidTkvmb));
    } else {
        dm->dxMemR_ACC.first();
    }
}

// Shows the message itself when it finds a match, so the caller only has to stop. It is meant to
// run under the save lock; otherwise the answer could be out of date before the row is stored.
bool TfrmCommitUr::isDuplicate() {
    const QString number = nDoc->text().trimmed();
    // An edit that leaves date, KEKV, number and document date alone would find its own stored
    // row, so the query is skipped. Changing just the amount therefore saves without a false
    // alarm. The account is not compared because the window shows it in a label that cannot be
    // edited.
    if (m_mode == 0 && BaseDate->date() == m_oldDater && KEKV->text() == m_oldKekv && number == m_oldNdoc &&
        DateDoc->date() == m_oldDateDoc)
        return false;
    sql::Query q(dm->data(), commit::sql::qrChUrNdoc);
    q.bind(QStringLiteral("paDater"), dateOrNull(BaseDate->date()));
    q.bind(QStringLiteral("paRrax"), aAccount->text().trimmed());
    q.bind(QStringLiteral("paKekv"), intOrNull(KEKV->text()));
    // The table keeps the number as the writer stores it.
    q.bind(QStringLiteral("paNDoc"), UkrIToLatin(number));
    q.bind(QStringLiteral("paDatedoc"), dateOrNull(DateDoc->date()));
    q.exec();
    if (q.rowCount() == 0)
        return false;
    ErrorMessage(QStringLiteral("У реєстрі від ") + text::shortDate(BaseDate->date()).trimmed() +
                 QStringLiteral(" присутній документ за № ") + number + QStringLiteral(" від ") +
                 text::shortDate(DateDoc->date()) + QStringLiteral(" з реквізитами: рахунок - ") + aAccount->text() +
                 QStringLiteral(", КЕКВ - ") + KEKV->text() + QStringLiteral(" !"));
    return true;
}

// Returns true only when the row was stored. The cheap field checks come first, before the lock is
// taken, and they repeat some exit checks because this method can be called without any field
// losing the focus.
bool TfrmCommitUr::acSaveExecute() {
    const QString vidB = settings().VidB;
    // Always returns false, so a check can report and leave in one statement.
    auto refuse = [](const QString& text, QWidget* focus = nullptr) {
        ErrorMessage(text);
        if (focus)
            focus->setFocus();
        return false;
    };
    if (aAccount->text().isEmpty())
        return refuse(QStringLiteral("Не вказано рахунок платника!"));
    if (nDoc->text().trimmed().isEmpty())
        return refuse(QStringLiteral("Не задано номер документу !"));
    if (aCode->text().isEmpty())
        return refuse(QStringLiteral("Не вказано ідентифікаційний код платника!"));
    if (aName->text().isEmpty())
        return refuse(QStringLiteral("Не вказано назву платника (налаштування)."));
    if (KPK->text().isEmpty() && (vidB == kVidDb || vidB == kVidPkvmb))
        return refuse(QStringLiteral("Не вказано код програмної класифікації!"));
    if (KFK->text().isEmpty() && vidB == kVidTkvmb)
        return refuse(QStringLiteral("Не вказано код функціональної класифікації!"));
    if (KEKV->text().isEmpty())
        return refuse(QStringLiteral("Не вказано код економічної класифікації видатків!"));
    if (Amount->value().isZero())  // a negative amount passes
        return refuse(QStringLiteral("Відсутня сума!"), Amount);
    // Another copy of the program may be storing the same commitment, or numbering one of the same
    // register, at this very moment: the duplicate test and the store (which numbers the row) run
    // under the save lock of the table; their boxes come once it is free.
    std::optional<SaveSection> section;
    // The section is optional so that it can be released before the end of the method. If the lock
    // cannot be taken, nothing has been changed yet and the window stays as it is.
    if (!ia::guarded([&] { section.emplace(dm->data(), QStringList{QStringLiteral("URZB")}); }))
        return false;
    bool duplicate = false;
    // A query that fails stops the save just as a duplicate does, since the absence of a duplicate
    // was not established.
    if (!ia::guarded([&] { duplicate = isDuplicate(); }) || duplicate)
        return false;

    // A register number left as the window proposed it is taken again now: another copy may have
    // opened a register under it since, and the row must join the register its date and account
    // have now. The user is told the number it went under when it is not the one shown.
    qint64 proposed = 0, nree = 0;
    // For an edit or a number typed by the user both variables stay 0, so the notice after the
    // store is not shown. If the window proposed 12 and the register is now 13, they become 12 and
    // 13, the row is stored under 13 and the user is told.
    if (m_mode == 1 && BaseNum->value() == m_proposedNree) {
        if (!ia::guarded([&] { nree = commit::registerNumber(true, BaseDate->date(), aAccount->text()); }))
            return false;
        proposed = m_proposedNree;
        // The new number becomes the proposal, so the next save still sees it as untouched and
        // asks for it again. This matters when adding, where the window stays open for another
        // commitment.
        m_proposedNree = nree;
        BaseNum->setValue(int(nree));
    }

    // A failed store is shown in the standard error box; the window keeps its fields, unless the
    // commitment is no longer what the register read: nothing was written, the register shows the
    // table again, and the window has no commitment left to change.
    bool stale = false;
    if (!ia::guarded([&] {
            // The inner block only notes that the row was stale and throws on, so that the guard
            // outside it still shows the error.
            try {
                store();
            } catch (const docs::StaleDocument&) {
                stale = true;
                throw;
            }
        })) {
        if (stale) {
            // The lock is released before the window closes, so other copies are not kept waiting.
            section.reset();
            reject();
        }
        return false;
    }
    if (proposed != nree)
        ia::ui().information(commit::registerNumberChanged(proposed, nree));
    section.reset();
    if (m_mode == 0)
        accept();
    else
        acClearExecute();
    return true;
}

// Takes the fund from the account's row in the cache, which also moves the cache to that row.
// Without such a row it falls back to the register's fund digit, and to null when that is not a
// number or no register is open.
QVariant TfrmCommitUr::fundOf(const QString& account) const {
    MemTable& acc = dm->dxMemR_ACC;
    if (acc.fieldIndex(QStringLiteral("Account")) >= 0 && acc.locate(QStringLiteral("Account"), {account}))
        return acc.value(QStringLiteral("Sk"));
    const docs::DocumContext* reg = docs::documRegister();
    return reg ? intOrNull(reg->FundDigit) : QVariant();
}

// Copies the fields to the working set, posts the row and then calls the register's writer, which
// needs the posted row. Failures leave as exceptions, so the caller has to guard the call. The
// register number must be settled beforehand, because it is taken from BaseNum as it stands.
void TfrmCommitUr::store() {
    docs::DocumContext* reg = docs::documRegister();
    if (!reg)
        throw std::runtime_error("no register is open");
    MemTable& t = m_set;
    const QString vidB = settings().VidB;
    QDate oldDater;
    try {
        if (m_mode == 1) {
            t.append();
            t.setValue(QStringLiteral("OP"), 2);
        } else {
            // The old date has to be read before DATER is overwritten below, because the writer is
            // given it. When adding, it stays an invalid date.
            oldDater = t.date(QStringLiteral("DATER"));
            t.edit();
            t.setValue(QStringLiteral("OP"), 1);
        }
        const QString account = aAccount->text();
        t.setValue(QStringLiteral("DATER"), dateOrNull(BaseDate->date()));
        t.setValue(QStringLiteral("RRAX"), account);
        // The payer's code and name are those of the settings.
        putSetting(&Settings::EDRPOU, [&] { t.setValue(QStringLiteral("EDRPOUR"), aCode->text()); });
        putSetting(&Settings::NameR, [&] { t.setValue(QStringLiteral("NAMER"), aName->text()); });
        t.setValue(QStringLiteral("SK"), fundOf(account));
        t.setValue(QStringLiteral("KPOL"), intOrNull(Kpol->text()));
        // Each kind of budget fills its own set of columns. The first derives KVK from the
        // programme code and uses the fixed state budget code, while the other two take both from
        // the window. Columns a branch does not name keep what the row already held.
        if (vidB == kVidDb) {
            t.setValue(QStringLiteral("KVK"), intOrNull(KvkOfStateProgramme(KPK->text())));
            t.setValue(QStringLiteral("KPK"), intOrNull(KPK->text()));
            t.setValue(QStringLiteral("BUDGET"), kStateBudgetCode);
        } else if (vidB == kVidPkvmb) {
            t.setValue(QStringLiteral("KVK"), intOrNull(kvk->text()));
            t.setValue(QStringLiteral("KPK"), intOrNull(KPK->text()));
            // The functional code of the typical programme at the tail of the programme code.
            const QVariant kfk = KfkOfTypicalProgramme(dm->qrSelTPklvkmb, KPK->text());
            // When no functional code is found, KFK is not touched, so an edited row keeps its
            // earlier value.
            if (kfk.isValid())
                t.setValue(QStringLiteral("KFK"), kfk);
            t.setValue(QStringLiteral("BUDGET"), Budget->text());
        } else if (vidB == kVidTkvmb) {
            t.setValue(QStringLiteral("KVK"), intOrNull(kvk->text()));
            t.setValue(QStringLiteral("KFK"), intOrNull(KFK->text()));
            t.setValue(QStringLiteral("BUDGET"), Budget->text());
        }
        t.setValue(QStringLiteral("NDOC"), nDoc->text().trimmed());
        t.setValue(QStringLiteral("DATEDOC"), dateOrNull(DateDoc->date()));
        t.setValue(QStringLiteral("KEKV"), intOrNull(KEKV->text()));
        t.setValue(QStringLiteral("S"), QVariant::fromValue(Amount->value()));
        t.setValue(QStringLiteral("SO"), QVariant::fromValue(cS1->value()));
        t.setValue(QStringLiteral("DATEPOCH"), dateOrNull(DatePoch->date()));
        t.setValue(QStringLiteral("DATETERM"), dateOrNull(DateTerm->date()));
        t.setValue(QStringLiteral("NOTE"), Note->text());
        t.setValue(QStringLiteral("NREE"), BaseNum->value());
        t.post();
    } catch (...) {
        // Nothing reached the writer: the working set goes back to what it was.
        if (t.state() != MemTable::State::Browse)
            t.cancel();
        throw;
    }
    // The writer takes back a row it could not store and throws.
    reg->acSaveUExecute(oldDater);
}

// Empties only the number, note and sums. The dates, KEKV, account and register number stay, so a
// run of similar commitments can be entered without retyping them. It serves both the clear button
// and the end of a successful addition.
void TfrmCommitUr::acClearExecute() {
    nDoc->clear();
    Note->clear();
    Amount->setValue(Currency());
    cS1->setValue(Currency());
    DateDoc->setFocus();
}
