/*
 * Lets a user enter or change one financial commitment against a legal one and hands the row to
 * the document register's writer. EditCommitFin builds the window, prepare fills it from the
 * working set or from the settings and the register, and exit checks test fields as they are left.
 * acSaveExecute repeats the decisive tests under a save lock, then store fills the working set and
 * calls acSaveFExecute. The code caches in dm are shared: checks and pickers move their current
 * rows, and later lines read those rows.
 */
#include "commitments/clCommitFin.h"

#include "commitments/CommitSql.h"
#include "commitments/clDoc.h"
#include "data/CodeChecks.h"
#include "data/CodeDisplay.h"
#include "data/Helpers.h"
#include "data/SaveSection.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "documents/DocumContext.h"
#include "documents/DocumWriters.h"
#include "platform/dbf/Template.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/Words.h"
#include "platform/widgets/NamePanel.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/EnterAsTab.h"
#include "platform/widgets/EntryButtons.h"
#include "platform/widgets/FocusCheck.h"
#include "platform/widgets/ReadOnlyLook.h"
#include "platform/widgets/StatusHints.h"
#include "refbooks/clBNK.h"
#include "refbooks/clKEKVn.h"
#include "refbooks/clOTRIM.h"
#include "schema/Templates.h"

#include <QAction>
#include <QDir>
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
#include <stdexcept>

namespace {

// --- statements on the data folder ----------------------------------------------------------

const QString qrSelUrzb = QStringLiteral(
    "SELECT NP, DATER FROM URZB WHERE RRAX = :Rrax AND KEKV = :Kekv AND NDOC = :Ndoc AND IFNULL(OP, 0) <> 3");
// The financial commitment and the parts of payment orders that pay it, one per KEKV slot.
const QString qrFinS = QStringLiteral(
    "SELECT SUM(S) AS S1 FROM FINZB WHERE RRAX = :Rrax AND KEKV = :Kekv AND NDOCF = :Ndocf AND NLSK = :Nlsk "
    "AND IFNULL(OP, 0) <> 3");
// %1 is the amount column of a slot and %2 its code column; column names cannot be bound as
// parameters, so prepareEdit splices them in with arg from its own fixed list.
const QString qrQvSlot = QStringLiteral(
    "SELECT SUM(%1) AS S FROM QV WHERE IFNULL(OP, 0) <> 3 AND NLSA = :Nlsa AND NDOC = :Ndoc AND NLSK = :Nlsk "
    "AND %2 = :Kekv");
// Deleted leftovers (state 3) are no duplicates.
const QString qrNdocfFinzb = QStringLiteral(
    "SELECT NDOCF FROM FINZB WHERE DATER = :Dater AND RRAX = :Rrax AND KEKV = :Kekv AND NDOCF = :Ndocf "
    "AND DATEDOCF = :Datedocf AND EDRPOUK = :Edrpouk AND NDOC = :Ndoc AND DATEDOC = :Datedoc AND MFOK = :Mfok "
    "AND NLSK = :Nlsk AND IFNULL(OP, 0) <> 3");
// The date goes under the name the picker shows it by, as in the browser's list.
const QString qrSelDoc = QStringLiteral(
    "SELECT NDOC, DATEDOC AS DATEDOCR, KEKV, SO AS SOr, EDRPOUK, S AS Sr, POLUT, KPK FROM URZB WHERE RRAX = :Rrax "
    "AND KEKV = :Kekv AND IFNULL(OP, 0) <> 3");
// One row per legal commitment number and KEKV goes into the scratch statement, with SF and SOF at
// 0 for qrUpUrTmp to add to. A number registered in several rows shows its latest document date:
// rows of 500.00 and 300.00 under one number and KEKV become one row with SR 800.00.
const QString qrUrzb = QStringLiteral(
    "INSERT INTO %1 (KEKV, DATEDOCR, NDOC, SR, SOR, SF, SOF) SELECT KEKV, MAX(DATEDOC), NDOC, SUM(S), SUM(SO), "
    "0, 0 FROM URZB WHERE RRAX = :Rrax AND IFNULL(OP, 0) <> 3 GROUP BY NDOC, KEKV");
// Grouped by the same NDOC and KEKV as qrUrzb, so each result row meets at most one row of the
// scratch statement.
const QString qrFinzb = QStringLiteral(
    "SELECT NDOC, KEKV, SUM(S) AS SS, SUM(SO) AS SSO FROM FINZB WHERE RRAX = :Rrax AND IFNULL(OP, 0) <> 3 "
    "GROUP BY NDOC, KEKV");
// IFNULL keeps a blank SF or SOF from turning the whole sum into null, since null plus a number is
// null in SQL. A financial group whose number and KEKV have no legal row matches nothing and
// changes nothing.
const QString qrUpUrTmp =
    QStringLiteral("UPDATE %1 SET SF = IFNULL(SF, 0) + :S, SOF = IFNULL(SOF, 0) + :So WHERE KEKV = :Kekv AND NDOC = :Ndoc");
// Zs and Zso are what remains of the legal sum and of its prepayment; rounding to two places
// removes the residue of floating-point subtraction. With SR 800.00 and SF 650.00 the list shows
// Zs 150.00.
const QString qrUrzbTmp = QStringLiteral(
    "SELECT DATEDOCR, NDOC, KEKV, SOR, SR, ROUND(IFNULL(SR, 0) - IFNULL(SF, 0), 2) AS Zs, "
    "ROUND(IFNULL(SOR, 0) - IFNULL(SOF, 0), 2) AS Zso FROM %1 ORDER BY DATEDOCR");
// Reads the ungrouped rows of the legal commitment picked in the list, because the grouped scratch
// statement is filled with no creditor, programme or budget data.
const QString qrSelUr = QStringLiteral(
    "SELECT NDOC, DATEDOC, KEKV, SO, EDRPOUK, S, POLUT, KPK, KFK, KVK, KPOL, BUDGET, DATER, NP FROM URZB "
    "WHERE RRAX = :Rrax AND KEKV = :Kekv AND NDOC = :Ndoc AND IFNULL(OP, 0) <> 3");

const QString kScratch = QStringLiteral("UrzbTmp.Dbf");
const QString kTemplate = QStringLiteral("ZUrzbf.Dbf");

// --- texts ----------------------------------------------------------------------------------

const QString kLoadError = QStringLiteral("Неможливо загрузити файл \r\nпомилкова структура");
const QString kRemainder = QStringLiteral(" УВАГА ! Залишок коштiв юридичного зобов\"язання складає:  ");
const QString kBadAccount = QStringLiteral("Помилка значення рахунку!");
// The first two hints belong to a stored commitment when an edit opens, the last two to the moment
// the prepayment field is left; in each pair the SO one applies when the prepayment is not zero.
const QString kHintDebtSO = QStringLiteral("Термін погашення попередньої оплати");
const QString kHintDebt = QStringLiteral("Термін погашення бюджетного фінансового зобов\"язання");
const QString kHintDateSO = QStringLiteral("Дата погашення попередньої оплати");
const QString kHintDate = QStringLiteral("Дата погашення зобов\"язання");

// A statement failed where the window shows its two-line load message; `text` is that message,
// with the damaged table's name and what was found when that was the cause.
struct LoadFailure {
    // The type does not derive from std::exception, so a handler for std::exception lets it
    // through: code that calls runLoad, sumOf or legalRemainder needs a LoadFailure handler
    // somewhere above it.
    QString text = kLoadError;
};

QVariant nvl(const QVariant& v, const QVariant& def) { return v.isNull() || !v.isValid() ? def : v; }

// Null becomes zero, so an empty SUM can be added or subtracted like any other amount. A value
// that is Currency already is passed on unchanged; anything else goes through double and is
// rounded to two places, so 150.00000001 becomes 150.00.
Currency moneyOf(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == qMetaTypeId<Currency>())
        return v.value<Currency>();
    return Currency::fromDouble(v.toDouble()).rounded(2);
}

// Runs a statement on the data folder; any failure is a LoadFailure.
void runLoad(sql::Query& q) {
    try {
        q.exec();
    } catch (const std::exception& e) {
        throw LoadFailure{sql::loadFailureText(e, kLoadError)};
    }
}

// The keys of params are the parameter names without the colon. A SUM without GROUP BY returns one
// row even when nothing matches, with null in it; moneyOf turns that into zero, so a missing
// commitment and one of sum 0 look alike to the caller.
Currency sumOf(const QString& sqlText, const QVariantMap& params) {
    sql::Query q(dm->data(), sqlText);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bind(it.key(), it.value());
    runLoad(q);
    return q.rowCount() > 0 ? moneyOf(q.value(0, 0)) : Currency();
}

// Gives dates a text form that sorts as the dates do, with an empty string for an absent date,
// which sorts before any real one. Two absent dates compare equal.
QString dayKey(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QString(); }
QVariant dateParam(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }
QString textOfCell(const QVariant& v) { return v.isNull() || !v.isValid() ? QString() : v.toString(); }

QLabel* panel(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(60);
    return l;
}

// A cache that was never loaded (no columns) is left alone.
void standOn(MemTable& cache, const char* field, const QVariant& value) {
    if (cache.fieldIndex(QLatin1String(field)) >= 0)
        cache.locate(QLatin1String(field), {value});
}

// Going through a whole number gives one spelling whatever numeric type the column delivers, so a
// floating 2210 becomes "2210" and compares equal to the text typed in KEKV.
QString kekvText(const QVariant& v) { return v.isNull() || !v.isValid() ? QString() : QString::number(v.toLongLong()); }

}  // namespace

// The window keeps a reference to the working set, so the set has to outlive it; store changes its
// current row or appends to it. build has to run before attachChecks, which hangs its checks on
// the widgets build creates.
TfrmCommitFin::TfrmCommitFin(MemTable& dataSet, int mode, QWidget* parent)
    : QDialog(parent), m_dataSet(dataSet), m_mode(mode) {
    setObjectName(QStringLiteral("frmCommitFin"));
    setWindowTitle(QStringLiteral("Фінансове зобов'язання"));
    build();
    attachChecks();
}

TfrmCommitFin::~TfrmCommitFin() = default;

// Creates the widgets, their layout and the signal connections but fills in no commitment: prepare
// does that afterwards. Handlers that query or write are wrapped in ia::guarded, so that a failure
// is reported there and does not escape into Qt's event loop.
void TfrmCommitFin::build() {
    auto* top = new QVBoxLayout(this);

    // Register and payer.
    auto* gReg = new QGroupBox(QStringLiteral("Дані зобов\"язання та реєстрації "), this);
    auto* g1 = new QGridLayout(gReg);
    OperDate = new DateEdit(gReg);
    ReadOnlyLook::showOnly(OperDate);
    BaseNum = new QSpinBox(gReg);
    BaseNum->setRange(0, 999999);
    BaseNum->setFocusPolicy(Qt::ClickFocus);  // Tab passes it by
    aCode = panel(gReg);
    aName = new NamePanel(gReg, 60);  // a long name must not widen the window
    aAccount = panel(gReg);
    SpeedButton1 = new QToolButton(gReg);
    SpeedButton1->setText(QStringLiteral("…"));
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setToolTip(QStringLiteral("Перегляд та вибір юридичного зобов\"язання по рахунку"));
    laBal = new QLabel(QStringLiteral("Залишок"), gReg);
    aBal = panel(gReg);
    laBal->setVisible(false);
    aBal->setVisible(false);
    Np = panel(gReg);
    BaseDate = new DateEdit(gReg);
    laKPK = new QLabel(QStringLiteral("КПК"), gReg);
    KPK = panel(gReg);
    laKFK = new QLabel(QStringLiteral("КФК"), gReg);
    KFK = panel(gReg);
    laKFK->setVisible(false);
    KFK->setVisible(false);
    KEKV = new ButtonEdit(gReg);
    KEKV->setDigitsMask(4);
    Budget = panel(gReg);
    kvk = panel(gReg);
    Kpol = panel(gReg);
    DateDoc = new DateEdit(gReg);
    nDoc = new ButtonEdit(gReg);  // its length is checked after trimming, on leaving it

    int r = 0;
    g1->addWidget(new QLabel(QStringLiteral("Дата"), gReg), r, 0);
    g1->addWidget(OperDate, r, 1);
    g1->addWidget(new QLabel(QStringLiteral("№ реєстру"), gReg), r, 2);
    g1->addWidget(BaseNum, r, 3);
    g1->addWidget(new QLabel(QStringLiteral("№ з/п"), gReg), r, 4);
    g1->addWidget(Np, r, 5);
    ++r;
    g1->addWidget(new QLabel(QStringLiteral("Код ЄДРПОУ"), gReg), r, 0);
    g1->addWidget(aCode, r, 1);
    g1->addWidget(new QLabel(QStringLiteral("Назва"), gReg), r, 2);
    g1->addWidget(aName, r, 3, 1, 3);
    ++r;
    g1->addWidget(new QLabel(QStringLiteral("Рахунок"), gReg), r, 0);
    g1->addWidget(aAccount, r, 1);
    g1->addWidget(SpeedButton1, r, 2);
    g1->addWidget(laBal, r, 3);
    g1->addWidget(aBal, r, 4, 1, 2);
    ++r;
    g1->addWidget(new QLabel(QStringLiteral("Дата реєстрації"), gReg), r, 0);
    g1->addWidget(BaseDate, r, 1);
    // The programme and functional codes share the same two grid cells, so one pair at a time may
    // be visible; prepare picks it by VidB.
    g1->addWidget(laKPK, r, 2);
    g1->addWidget(KPK, r, 3);
    g1->addWidget(laKFK, r, 2);
    g1->addWidget(KFK, r, 3);
    g1->addWidget(new QLabel(QStringLiteral("КЕКВ"), gReg), r, 4);
    g1->addWidget(KEKV, r, 5);
    ++r;
    g1->addWidget(new QLabel(QStringLiteral("Код бюджету"), gReg), r, 0);
    g1->addWidget(Budget, r, 1);
    g1->addWidget(new QLabel(QStringLiteral("КВК"), gReg), r, 2);
    g1->addWidget(kvk, r, 3);
    g1->addWidget(new QLabel(QStringLiteral("Код платника"), gReg), r, 4);
    g1->addWidget(Kpol, r, 5);
    ++r;
    g1->addWidget(new QLabel(QStringLiteral("Дата документа"), gReg), r, 0);
    g1->addWidget(DateDoc, r, 1);
    g1->addWidget(new QLabel(QStringLiteral("Номер документа"), gReg), r, 2);
    g1->addWidget(nDoc, r, 3, 1, 3);
    top->addWidget(gReg);

    // The financial commitment and its creditor.
    auto* gFin = new QGroupBox(QStringLiteral("Дані фінансового зобов'язання"), this);
    auto* g2 = new QGridLayout(gFin);
    DateDocF = new DateEdit(gFin);
    nDocF = new QLineEdit(gFin);
    Amount = new MoneyEdit(gFin);
    Amount->setDisplayFormat(QStringLiteral("### ### ##0.00"));
    cS1 = new MoneyEdit(gFin);
    cS1->setDisplayFormat(QStringLiteral("### ### ##0.00"));
    bMFO = new ButtonEdit(gFin);
    bMFO->setDigitsMask(6);
    bpMFO = panel(gFin);
    markStoredDisplay(bpMFO);  // the bank's name is stored as shown
    bpMFO->setAccessibleName(QStringLiteral("Назва банку"));
    bAccount = new ButtonEdit(gFin);
    bAccount->setDigitsMask(14);
    bCode = new QLineEdit(gFin);
    bCode->setMaxLength(14);  // the width of EDRPOUK
    bName = new QLineEdit(gFin);
    bName->setMaxLength(38);  // the width of POLUT
    r = 0;
    g2->addWidget(new QLabel(QStringLiteral("Дата документа"), gFin), r, 0);
    g2->addWidget(DateDocF, r, 1);
    g2->addWidget(new QLabel(QStringLiteral("Номер документа"), gFin), r, 2);
    g2->addWidget(nDocF, r, 3);
    ++r;
    g2->addWidget(new QLabel(QStringLiteral("Сума зобов\"язання"), gFin), r, 0);
    g2->addWidget(Amount, r, 1);
    g2->addWidget(new QLabel(QStringLiteral("у т.ч. попер. оплата"), gFin), r, 2);
    g2->addWidget(cS1, r, 3);
    ++r;
    g2->addWidget(new QLabel(QStringLiteral("МФО"), gFin), r, 0);
    g2->addWidget(bMFO, r, 1);
    g2->addWidget(new QLabel(QStringLiteral("Назва"), gFin), r, 2);
    g2->addWidget(bpMFO, r, 3);
    ++r;
    g2->addWidget(new QLabel(QStringLiteral("Номер рахунку в банку"), gFin), r, 0);
    g2->addWidget(bAccount, r, 1);
    g2->addWidget(new QLabel(QStringLiteral("Код ЕДРПОУ кредитора"), gFin), r, 2);
    g2->addWidget(bCode, r, 3);
    ++r;
    g2->addWidget(new QLabel(QStringLiteral("Назва"), gFin), r, 0);
    g2->addWidget(bName, r, 1, 1, 3);
    top->addWidget(gFin);

    auto* gNote = new QGroupBox(QStringLiteral("Примітки"), this);
    auto* g3 = new QGridLayout(gNote);
    laNote = new QLabel(QStringLiteral("Дата погашення фінзобов’язання"), gNote);
    Note = new DateEdit(gNote);
    Daterz = new DateEdit(gNote);
    NPRZ = new QLineEdit(gNote);
    // An invisible field that carries the NP of the legal commitment from the lookup to store,
    // which writes it as NPRZ.
    NPRZ->setVisible(false);
    g3->addWidget(laNote, 0, 0);
    g3->addWidget(Note, 0, 1);
    g3->addWidget(new QLabel(QStringLiteral("Дата прийняття фінзобов’язання"), gNote), 1, 0);
    g3->addWidget(Daterz, 1, 1);
    top->addWidget(gNote);

    auto* buttons = new QHBoxLayout;
    bSave = new QPushButton(QStringLiteral("&Зберегти"), this);
    bCut = new QPushButton(QStringLiteral("Очистити"), this);
    bCancel = new QPushButton(QStringLiteral("Закрити"), this);
    buttons->addStretch();
    buttons->addWidget(bSave);
    buttons->addWidget(bCut);
    buttons->addWidget(bCancel);
    top->addLayout(buttons);
    StatusBar1 = new QStatusBar(this);
    top->addWidget(StatusBar1);

    acSave = new QAction(QStringLiteral("Зберегти"), this);
    acSave->setShortcut(QKeySequence(Qt::Key_F4));
    acSave->setShortcutContext(Qt::WindowShortcut);
    addAction(acSave);
    acClear = new QAction(QStringLiteral("Очистити"), this);
    acClear->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    addAction(acClear);
    // The field the save is started from is checked first, as leaving it would; the button takes
    // no focus from it on a click.
    bSave->setFocusPolicy(Qt::TabFocus);
    // The shortcut and the button share this path: entrySaveChecks has to pass before
    // acSaveExecute runs.
    const auto save = [this] {
        if (entrySaveChecks(this))
            ia::guarded([this] { acSaveExecute(); });
    };
    connect(acSave, &QAction::triggered, this, save);
    connect(bSave, &QPushButton::clicked, this, save);
    connect(acClear, &QAction::triggered, this, [this] { acClearExecute(); });
    connect(bCut, &QPushButton::clicked, this, [this] { acClearExecute(); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Closing or clearing must work while the field being left holds a bad value; without the
    // exemption its check would run first and could hold the user there.
    FocusCheck::setExempt(bCancel);
    FocusCheck::setExempt(bCut);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { ia::guarded([this] { SpeedButton1Click(); }); });
    connect(KEKV, &ButtonEdit::buttonClicked, this, [this] { ia::guarded([this] { KEKVButtonClick(); }); });
    connect(nDoc, &ButtonEdit::buttonClicked, this, [this] { ia::guarded([this] { nDocButtonClick(); }); });
    connect(bMFO, &ButtonEdit::buttonClicked, this, [this] { ia::guarded([this] { bMFOButtonClick(); }); });
    connect(bAccount, &ButtonEdit::buttonClicked, this,
            [this] { ia::guarded([this] { bAccountButtonClick(); }); });

    // Room for what each field holds: a date, an account of 14 digits, a code.
    auto fit = [](QWidget* w, int chars) {
        w->setMinimumWidth(w->fontMetrics().horizontalAdvance(QString(chars, u'0')) + 36);
    };
    for (QWidget* w : {static_cast<QWidget*>(OperDate), static_cast<QWidget*>(BaseDate),
                       static_cast<QWidget*>(DateDoc), static_cast<QWidget*>(DateDocF),
                       static_cast<QWidget*>(Note), static_cast<QWidget*>(Daterz)})
        fit(w, 10);
    for (QWidget* w : {static_cast<QWidget*>(aCode), static_cast<QWidget*>(aAccount),
                       static_cast<QWidget*>(Budget), static_cast<QWidget*>(bAccount), static_cast<QWidget*>(bCode)})
        fit(w, 14);
    for (QWidget* w : {static_cast<QWidget*>(KEKV), static_cast<QWidget*>(KPK), static_cast<QWidget*>(KFK),
                       static_cast<QWidget*>(bMFO)})
        fit(w, 7);

    StatusHints::attach(this, StatusBar1);
    EnterAsTab::install(this);
}

// --- leaving the fields ------------------------------------------------------------------------

void TfrmCommitFin::attachChecks() {
    FocusCheck::attach(KEKV, [this](FocusCheck& c) {
        const QString code = KEKV->text().trimmed();
        const QString fault = dm->checkInBook(dm->dxMemR_ZPK, QStringLiteral("Kekv"),
                                              code.isEmpty() ? QVariant() : QVariant(code.toLongLong()),
                                              QStringLiteral("Невірний код КЕКВ"));
        if (!fault.isEmpty())
            c.refuse(fault);
        // The legal commitment is found by account, KEKV and number together, so a changed KEKV
        // needs a new lookup even when the number stayed.
        SelURZB();
    });
    FocusCheck::attach(nDoc, [this](FocusCheck& c) {
        const QString no = nDoc->text().trimmed();
        nDoc->setText(no);
        if (no.isEmpty())
            c.refuse(QStringLiteral("Не задано номер документу зобов\"язання !"));
        else if (no.size() > 16)
            c.refuse(QStringLiteral("Довжина номера зобов\"язання не може перевищувати 16 символів."));
        SelURZB();
    });
    FocusCheck::attach(nDocF, [this](FocusCheck& c) {
        const QString no = nDocF->text().trimmed();
        nDocF->setText(no);
        if (no.isEmpty())
            c.refuse(QStringLiteral("Не задано номер документу фінансового зобов\"язання !"));
        else if (no.size() > 16)
            c.refuse(QStringLiteral("Довжина номера фінансового зобов\"язання не може перевищувати 16 символів."));
    });
    FocusCheck::attach(Amount, [this](FocusCheck& c) {
        const Currency amount = Amount->value();
        if (amount.isZero()) {
            c.refuse(QStringLiteral("Відсутня сума!"));
            return;
        }
        // Without account, KEKV and number there is no legal commitment to measure against; the
        // sum passes for now, and the save, which requires all three, makes the comparison.
        if (account().isEmpty() || KEKV->text().trimmed().isEmpty() || nDoc->text().trimmed().isEmpty())
            return;
        Currency rest;
        try {
            rest = legalRemainder();
        } catch (const LoadFailure& f) {
            // A failed read is told but does not hold the user in the field, because the save
            // reads the remainder again.
            ia::ui().message(f.text);
            return;
        }
        // Refuses once the sum exceeds the remainder plus m_earlier by Currency::fromUnits(100) or
        // more; a smaller excess passes. On an edit of a stored 200.00 with 300.00 left, m_earlier
        // lets the sum rise to 500.00, since the stored 200.00 has already been taken off the
        // remainder.
        if (rest + m_earlier - amount + Currency::fromUnits(100) <= Currency())
            c.refuse(kRemainder + text::formatNumber(rest, QStringLiteral("0.00")) + QStringLiteral(" грн"), Amount);
    });
    FocusCheck::attach(cS1, [this](FocusCheck& c) {
        const Currency so = cS1->value();
        // A prepayment covers the whole commitment or nothing: with a sum of 500.00, both 0.00 and
        // 500.00 pass and 200.00 is refused.
        if (so != Amount->value() && so > Currency())
            c.refuse(QStringLiteral("Сума попередньої оплати може бути відсутня або дорівнювати сумі зобов\"язання!"),
                     Amount);
        setNoteHints(so.isZero() ? kHintDate : kHintDateSO);
    });
    FocusCheck::attach(bMFO, [this](FocusCheck& c) {
        const QString mfo = bMFO->text().trimmed();
        bMFO->setText(mfo);
        const QString fault = dm->checkInBook(dm->dxMemR_ZPB, QStringLiteral("Mfo"),
                                              mfo.isEmpty() ? QVariant() : QVariant(mfo.toLongLong()),
                                              QStringLiteral("Невірний код МФО"));
        if (!fault.isEmpty()) {
            c.refuse(fault);
            return;
        }
        // Reads the bank name from the cache's current row, so it has to come after the check
        // above has found the MFO there; with a refused code the return keeps a wrong name out.
        bpMFO->setText(FixUkrLetters(dm->dxMemR_ZPB.text(QStringLiteral("Naz"))));
        // The recipients of that bank; a book that is there but does not read is told as such.
        dm->readBook(dm->dxMemR_OTR, dm->ndi(), QStringLiteral("Otrim.dbf"),
                     [mfo] { dm->SelOtr(mfo.toLongLong()); });
    });
    FocusCheck::attach(bAccount, [this](FocusCheck& c) {
        // Any std::exception thrown while the account is looked up or its key is tested is
        // reported as a wrong account.
        try {
            bAccount->setText(bAccount->text().trimmed());
            bCode->setText(bCode->text().trimmed());
            const QString acc = bAccount->text();
            if (acc.size() == 5)
                c.refuse(QStringLiteral("Не повністю заданий рахунок!"));
            // The key test needs the bank's MFO beside the account, so without one nothing more is
            // tested here; the save refuses an empty MFO.
            if (bMFO->text().trimmed().isEmpty())
                return;
            // A recipient already in the book is found by account and code together and fills code
            // and name; for an unknown one the account key is tested instead.
            const int row = findRecipient(acc, bCode->text());
            if (row >= 0) {
                bCode->setText(textOfCell(dm->dxMemR_OTR.value(row, QStringLiteral("Kokpo"))));
                bName->setText(textOfCell(dm->dxMemR_OTR.value(row, QStringLiteral("Polut"))));
            } else if (!IsAccountKeyValid(bMFO->text().trimmed(), acc)) {
                c.refuse(kBadAccount, bMFO);
            }
        } catch (const std::exception&) {
            c.refuse(kBadAccount, bAccount);
        }
    });
    FocusCheck::attach(bCode, [this](FocusCheck& c) {
        bCode->setText(bCode->text().trimmed());
        const int row = findRecipient(bAccount->text().trimmed(), bCode->text());
        if (row >= 0)
            bName->setText(textOfCell(dm->dxMemR_OTR.value(row, QStringLiteral("Polut"))));
        else if (!IsEdrpouValid(bCode->text()))
            c.refuse(QStringLiteral("Помилка в ідентифікаційному коді одержувача"));
    });
    FocusCheck::attach(bName, [this](FocusCheck& c) {
        bName->setText(bName->text().trimmed());
        // The book is kept clean: only a creditor given whole goes into it.
        if (bMFO->text().trimmed().isEmpty() || bAccount->text().trimmed().isEmpty() ||
            bCode->text().trimmed().isEmpty() || bName->text().isEmpty())
            return;
        // An account new to the book has its key tested before keepRecipient may store it; a pair
        // already there goes straight on, so that a changed name can be saved.
        if (findRecipient(bAccount->text().trimmed(), bCode->text().trimmed()) < 0 &&
            !IsAccountKeyValid(bMFO->text().trimmed(), bAccount->text().trimmed())) {
            c.refuse(kBadAccount, bMFO);
            return;
        }
        keepRecipient();
    });
}

// Looks for the account and code as a pair and gives the row index, or -1 when nothing matches or
// the cache lacks the columns, as before its first load. It reads by index and leaves the cache's
// current row where it was; acc and code have to come trimmed, and the first of several equal
// pairs wins.
int TfrmCommitFin::findRecipient(const QString& acc, const QString& code) const {
    const MemTable& t = dm->dxMemR_OTR;
    if (t.fieldIndex(QStringLiteral("Scep")) < 0 || t.fieldIndex(QStringLiteral("Kokpo")) < 0)
        return -1;
    for (int r = 0; r < t.rowCount(); ++r)
        if (textOfCell(t.value(r, QStringLiteral("Scep"))).trimmed() == acc &&
            textOfCell(t.value(r, QStringLiteral("Kokpo"))).trimmed() == code)
            return r;
    return -1;
}

// Adds the creditor to the recipients book or gives a known one its new name. A statement that
// fails leaves the cache as the table is, and the failure is shown in the application's box.
void TfrmCommitFin::keepRecipient() {
    MemTable& t = dm->dxMemR_OTR;
    const QString acc = bAccount->text().trimmed();
    const QString code = bCode->text().trimmed();
    const QString name = bName->text();
    const qint64 mfo = bMFO->text().trimmed().toLongLong();
    const int row = findRecipient(acc, code);
    if (row >= 0) {
        const QVariant old = t.value(row, QStringLiteral("Polut"));
        if (textOfCell(old) == name)
            return;
        // setValue writes to the current row, so the cache has to stand on the found recipient
        // first; the catch block below relies on the same row when it puts the old name back.
        t.setCurrentRow(row);
        t.setValue(QStringLiteral("Polut"), name);
        t.post();
        ia::guarded([&] {
            try {
                // A count of 0 means that the table has no such recipient although the cache shows
                // one; throwing takes the same way back as a failed statement. The table receives
                // the name through UkrIToLatin, while the cache keeps it as typed.
                if (dm->UpdateOtrName(UkrIToLatin(name), mfo, acc, code) == 0)
                    throw std::runtime_error(
                        QStringLiteral("Одержувача з рахунком %1 не знайдено в довіднику одержувачів").arg(acc).toStdString());
            } catch (...) {
                t.setValue(QStringLiteral("Polut"), old);
                t.post();
                throw;
            }
        });
        return;
    }
    // A cache that was never loaded has no columns to set values in; these five are the ones a new
    // recipient fills below.
    if (t.fieldCount() == 0)
        t.setFields({{QStringLiteral("Mfop"), MemField::Integer},
                     {QStringLiteral("Scep"), MemField::Text},
                     {QStringLiteral("Kokpo"), MemField::Text},
                     {QStringLiteral("Polut"), MemField::Text},
                     {QStringLiteral("Tag"), MemField::Integer}});
    t.append();
    t.setValue(QStringLiteral("Mfop"), mfo);
    t.setValue(QStringLiteral("Scep"), acc);
    t.setValue(QStringLiteral("Kokpo"), code);
    t.setValue(QStringLiteral("Polut"), name);
    t.setValue(QStringLiteral("Tag"), 0);
    t.post();
    ia::guarded([&] {
        try {
            dm->InsertOtr(mfo, acc, code, UkrIToLatin(name), 0);
        } catch (...) {
            // The appended row is still the current one here, so removing the current row takes
            // back just that append.
            t.removeCurrent();
            throw;
        }
    });
}

void TfrmCommitFin::loadRecipients(const QString& failureText) {
    try {
        // An empty MFO would become 0 here, so prepare tests the field first. A failure is told
        // and goes no further: the window still opens, without that bank's recipients.
        dm->SelOtr(bMFO->text().trimmed().toLongLong());
    } catch (const std::exception&) {
        ia::ui().message(failureText);
    }
}

void TfrmCommitFin::setNoteHints(const QString& hint) {
    Note->setToolTip(hint);
    Note->setStatusTip(hint);
    laNote->setToolTip(hint);
    laNote->setStatusTip(hint);
}

QString TfrmCommitFin::account() const { return aAccount->text().trimmed(); }

// Sums the legal commitment and takes off the financial ones drawn on it under the same account,
// KEKV and number: 1000.00 less 400.00 and 250.00 leaves 350.00. On an edit the stored row being
// changed is among those taken off, so callers add its sum back. The number is converted with
// UkrIToLatin because the tables are searched by that form. A failed read leaves as LoadFailure.
Currency TfrmCommitFin::legalRemainder() {
    const QVariantMap p{{QStringLiteral("Rrax"), account()},
                        {QStringLiteral("Kekv"), KEKV->text().trimmed().toLongLong()},
                        {QStringLiteral("Ndoc"), UkrIToLatin(nDoc->text().trimmed())}};
    return sumOf(commit::sql::qrSelUrS, p) - sumOf(commit::sql::qrSelFinS, p);
}

// Looks up the legal commitment and keeps the NP of its first row in the hidden NPRZ field. With
// one of the three keys empty it does nothing. A commitment that is not found brings an error
// message but no refusal, and NPRZ keeps its former text; acSaveExecute repeats the lookup and
// refuses then.
void TfrmCommitFin::SelURZB() {
    const QString acc = account();
    const QString code = KEKV->text().trimmed();
    const QString no = nDoc->text().trimmed();
    if (acc.isEmpty() || code.isEmpty() || no.isEmpty())
        return;
    try {
        sql::Query q(dm->data(), qrSelUrzb);
        q.bind(QStringLiteral("Rrax"), acc);
        q.bind(QStringLiteral("Kekv"), code.toLongLong());
        q.bind(QStringLiteral("Ndoc"), UkrIToLatin(no));
        runLoad(q);
        if (q.rowCount() > 0)
            NPRZ->setText(textOfCell(q.value(0, 0)));
        else
            ErrorMessage(QStringLiteral("Зобов\"язання №") + nDoc->text() + QStringLiteral(" по рахунку") + acc +
                         QStringLiteral(",КЕКВ ") + KEKV->text() +
                         QStringLiteral(" вiдсутнє в базi юридичних зобов\"язань!"));
    } catch (const LoadFailure& f) {
        ia::ui().message(f.text);
    }
}

// --- preparing ---------------------------------------------------------------------------------

void TfrmCommitFin::prepare() {
    // Has to run after construction and before the window is shown. For VidB ТКВМБ the functional
    // code is visible, otherwise the programme code.
    const QString vidB = settings().VidB;
    const bool tkvmb = vidB == u"ТКВМБ";
    laKFK->setVisible(tkvmb);
    KFK->setVisible(tkvmb);
    laKPK->setVisible(!tkvmb);
    KPK->setVisible(!tkvmb);
    if (isEditing())
        prepareEdit();
    else
        prepareAdd();
    if (!bMFO->text().trimmed().isEmpty())
        loadRecipients(kLoadError);
}

void TfrmCommitFin::prepareEdit() {
    // Fills the form from the current row of the working set, so the set has to stand on the
    // commitment being changed. Values set by code run no exit check, which means stored values
    // appear even when they would be refused if typed.
    MemTable& t = m_dataSet;
    try {
        const QString vidB = settings().VidB;
        standOn(dm->dxMemR_ZPK, "Kekv", t.value(QStringLiteral("KEKV")));
        if (vidB == u"ТКВМБ")
            standOn(dm->dxMemR_ZPF, "Kfk", t.value(QStringLiteral("KFK")));
        else if (vidB == u"ПКВМБ")
            standOn(dm->dxMemR_ZppMb, "Kpk", t.value(QStringLiteral("KPK")));
        else
            standOn(dm->dxMemR_ZPP, "Kpk", t.value(QStringLiteral("KPK")));
        standOn(dm->dxMemR_ACC, "Account", t.text(QStringLiteral("RRAX")));
        standOn(dm->dxMemR_ZPB, "Mfo", t.value(QStringLiteral("MFOK")));

        // What is left of this financial commitment once the payment orders that pay it in any of
        // their four KEKV slots are taken off.
        Currency rest;
        try {
            const QString acc = t.text(QStringLiteral("RRAX")).trimmed();
            const QString nlsk = t.text(QStringLiteral("NLSK")).trimmed();
            const QString ndocf = t.text(QStringLiteral("NDOCF")).trimmed();
            const QVariant kekv = t.value(QStringLiteral("KEKV"));
            // Takes all four slots off the commitment's own sum: for one of 1000.00, an order with
            // 300.00 in slot one and 200.00 in slot three under the same KEKV leaves 500.00. The
            // orders are tied to it by account, document number, creditor account and KEKV.
            rest = sumOf(qrFinS, {{QStringLiteral("Rrax"), acc},
                                  {QStringLiteral("Kekv"), kekv},
                                  {QStringLiteral("Ndocf"), ndocf},
                                  {QStringLiteral("Nlsk"), nlsk}});
            // Amount columns count from S1 while the first code column has no digit, so the pairs
            // are offset by one: S2 belongs to KEKV1.
            const char* slots[4][2] = {{"S1", "KEKV"}, {"S2", "KEKV1"}, {"S3", "KEKV2"}, {"S4", "KEKV3"}};
            for (const auto& s : slots)
                rest -= sumOf(qrQvSlot.arg(QLatin1String(s[0]), QLatin1String(s[1])),
                              {{QStringLiteral("Nlsa"), acc},
                               {QStringLiteral("Ndoc"), ndocf},
                               {QStringLiteral("Nlsk"), nlsk},
                               {QStringLiteral("Kekv"), kekv}});
        } catch (const LoadFailure& f) {
            // LoadFailure has to be caught here, as the outer handler takes std::exception and
            // would not stop it. The balance then shows zero and the rest of the form is still
            // filled.
            ia::ui().message(f.text);
            rest = Currency();
        }
        aBal->setText(text::formatNumber(rest, QStringLiteral(",0.00")));
        aBal->setStyleSheet(rest < Currency() ? QStringLiteral("color: red") : QString());
        laBal->setVisible(true);
        aBal->setVisible(true);

        ReadOnlyLook::showOnly(BaseNum);
        OperDate->setDate(today());
        BaseNum->setValue(int(t.integer(QStringLiteral("NREE"))));
        aName->setText(settings().NameR);
        BaseDate->setDate(t.date(QStringLiteral("DATER")));
        Np->setText(textOfCell(t.value(QStringLiteral("NP"))));
        aAccount->setText(t.text(QStringLiteral("RRAX")));
        aCode->setText(t.text(QStringLiteral("EDRPOUR")));
        KEKV->setText(kekvText(t.value(QStringLiteral("KEKV"))));
        KPK->setText(kpkText(t.value(QStringLiteral("KPK"))));
        KFK->setText(kfkText(t.value(QStringLiteral("KFK"))));
        Budget->setText(t.text(QStringLiteral("BUDGET")));
        kvk->setText(textOfCell(t.value(QStringLiteral("KVK"))));
        Kpol->setText(textOfCell(t.value(QStringLiteral("KPOL"))));
        DateDoc->setDate(t.date(QStringLiteral("DATEDOC")));
        nDoc->setText(t.text(QStringLiteral("NDOC")));
        DateDocF->setDate(t.date(QStringLiteral("DATEDOCF")));
        nDocF->setText(t.text(QStringLiteral("NDOCF")));
        Amount->setValue(t.money(QStringLiteral("S")));
        cS1->setValue(t.money(QStringLiteral("SO")));
        bMFO->setText(textOfCell(t.value(QStringLiteral("MFOK"))));
        bpMFO->setText(t.text(QStringLiteral("NAZB")));
        bAccount->setText(t.text(QStringLiteral("NLSK")));
        bCode->setText(t.text(QStringLiteral("EDRPOUK")));
        bName->setText(t.text(QStringLiteral("POLUT")));
        Note->setDate(t.date(QStringLiteral("NOTE")));
        Daterz->setDate(t.date(QStringLiteral("DATERZ")));
        NPRZ->setText(textOfCell(t.value(QStringLiteral("NPRZ"))));
        // The stored sum is remembered before the user can change the field: the remainder counts
        // it as spent, and without adding it back an unchanged commitment could be refused.
        m_earlier = t.money(QStringLiteral("S"));
        m_own = m_earlier;
        setNoteHints(t.money(QStringLiteral("SO")).isZero() ? kHintDebt : kHintDebtSO);
    } catch (const std::exception&) {
        // The window opens with whatever was filled.
    }
}

void TfrmCommitFin::prepareAdd() {
    const QString vidB = settings().VidB;
    // The register may be absent: the account is then empty and the day is today. store does need
    // it and throws without one.
    const docs::DocumContext* reg = docs::documRegister();
    dm->dxMemR_ZPK.first();
    if (vidB == u"ТКВМБ")
        dm->dxMemR_ZPF.first();
    else if (vidB == u"ПКВМБ")
        dm->dxMemR_ZppMb.first();
    else
        dm->dxMemR_ZPP.first();
    dm->dxMemR_ACC.first();
    dm->dxMemR_ZPB.first();

    // Has to come before the register number is asked for, because account() reads this label.
    aAccount->setText(reg ? reg->Account : QString());
    // Read-only on an add, so the register number proposed below and the one taken at the save are
    // for the same date.
    ReadOnlyLook::showOnly(BaseDate);
    OperDate->setDate(today());
    // A register opened for a single day registers under that day and not under today; for other
    // periods today is used.
    const QDate day = reg && reg->Period == docs::PeriodKind::Day ? reg->stDa : today();
    BaseDate->setDate(day);
    DateDoc->setDate(day);
    DateDocF->setDate(day);

    // One register number for the financial commitments of one register date and account; a new
    // date or account opens the next number after the largest in the table.
    qint64 nree = 1;
    try {
        // The proposal reserves nothing; m_proposedNree remembers it so that the save can tell an
        // untouched number from one the user typed. If the lookup fails, the message is shown and
        // the field gets 1.
        nree = commit::registerNumber(false, day, account());
        m_proposedNree = nree;
    } catch (const std::exception& e) {
        ia::ui().message(sql::loadFailureText(e, kLoadError));
    }
    BaseNum->setValue(int(nree));

    aName->setText(settings().NameR);
    aCode->setText(settings().EDRPOU);
    Budget->setText(budgCode(settings().BUDG));
    kvk->setText(dm->budgetText(QStringLiteral("Kvk")));
    Kpol->setText(dm->budgetText(QStringLiteral("Kpol")));
    // The account book supplies the programme code, after a column test that a cache not yet
    // loaded would fail. The same Kpk column feeds KFK for VidB ТКВМБ and KPK otherwise.
    if (dm->dxMemR_ACC.fieldIndex(QStringLiteral("Account")) >= 0 &&
        dm->dxMemR_ACC.locate(QStringLiteral("Account"), {account()})) {
        const QVariant kpk = dm->dxMemR_ACC.value(QStringLiteral("Kpk"));
        (vidB == u"ТКВМБ" ? KFK : KPK)->setText(programmeCodeText(kpk, vidB == u"ТКВМБ"));
    }
    Daterz->setDate(today());
    m_earlier = Currency();
    m_own = Currency();
}

// --- buttons -----------------------------------------------------------------------------------

void TfrmCommitFin::KEKVButtonClick() {
    // r.Code is taken without asking Confirmed, so the picker decides what stays in the field when
    // nothing is chosen. The same holds for the MFO and account buttons.
    const PickResult r = SelectKEKVn(KEKV->text());
    KEKV->setText(r.Code);
}

void TfrmCommitFin::bMFOButtonClick() {
    const PickResult r = SelectBNK(bMFO->text());
    bMFO->setText(r.Code);
}

void TfrmCommitFin::bAccountButtonClick() {
    const PickResult r = SelectOTRIM(bAccount->text());
    bAccount->setText(r.Code);
    // The pick names the creditor whole: the save that follows at once must not find it unnamed.
    if (r.Confirmed) {
        // Code and name are read from the recipients cache, which relies on the picker leaving it
        // on the chosen row.
        bCode->setText(dm->dxMemR_OTR.text(QStringLiteral("Kokpo")));
        bName->setText(dm->dxMemR_OTR.text(QStringLiteral("Polut")));
    }
}

void TfrmCommitFin::nDocButtonClick() {
    // Lists the legal commitments of the account and KEKV, so both have to be filled; without them
    // the button does nothing. An empty list opens no picker and changes no field.
    const QString acc = account();
    const QString code = KEKV->text().trimmed();
    if (acc.isEmpty() || code.isEmpty())
        return;
    const QString remembered = nDoc->text();
    try {
        sql::Query q(dm->data(), qrSelDoc);
        q.bind(QStringLiteral("Rrax"), acc);
        q.bind(QStringLiteral("Kekv"), code.toLongLong());
        runLoad(q);
        dxMemR_ZU.loadFrom(q);
        if (!dxMemR_ZU.isEmpty()) {
            if (isEditing()) {
                if (!dxMemR_ZU.locate(QStringLiteral("EDRPOUK"), {bCode->text()}))
                    dxMemR_ZU.last();
            } else {
                dxMemR_ZU.first();
            }
            const PickResult r = SelectDoc(dxMemR_ZU, acc);
            // The legal commitment is its number and its date: the pick fills both.
            if (r.Confirmed) {
                nDoc->setText(r.Code);
                // A blank number means nothing usable was picked; the date is left as it was and
                // the number is restored below.
                if (!r.Code.trimmed().isEmpty())
                    DateDoc->setDate(dxMemR_ZU.date(QStringLiteral("DATEDOCR")));
            }
        }
    } catch (const LoadFailure& f) {
        ia::ui().message(f.text);
    } catch (const MemTableError&) {
        ia::ui().message(kLoadError);
    }
    if (nDoc->text().trimmed().isEmpty())
        nDoc->setText(remembered);
}

// The account's legal commitments, one row per number and KEKV with what the financial
// commitments left of them. The list is the window's own: the register's working set of legal
// commitments stays as it is.
void TfrmCommitFin::SpeedButton1Click() {
    const QString acc = account();
    if (acc.isEmpty()) {
        ia::ui().message(QStringLiteral("Для перегляду юридичних зобов\"язань потрібно задати рахунок!"));
        return;
    }
    try {
        const QString folder = dm->dataDir();
        try {
            schema::copyTemplateFor(QDir(folder).filePath(kTemplate), QDir(folder).filePath(kScratch));
        } catch (const std::exception& e) {
            throw LoadFailure{sql::loadFailureText(e, kLoadError)};
        }
        const QString scratch = sql::Connection::tableName(kScratch);
        // Three steps fill the list: legal totals per number and KEKV are inserted, financial
        // totals are read by the same grouping, and each is then added to its row. The insert must
        // come first, as the update changes existing rows and creates none.
        sql::Query ins(dm->data(), qrUrzb.arg(scratch));
        ins.bind(QStringLiteral("Rrax"), acc);
        runLoad(ins);
        sql::Query fin(dm->data(), qrFinzb);
        fin.bind(QStringLiteral("Rrax"), acc);
        runLoad(fin);
        sql::Query up(dm->data(), qrUpUrTmp.arg(scratch));
        for (int r = 0; r < fin.rowCount(); ++r) {
            up.bind(QStringLiteral("S"), nvl(fin.value(r, QStringLiteral("SS")), 0));
            up.bind(QStringLiteral("So"), nvl(fin.value(r, QStringLiteral("SSO")), 0));
            up.bind(QStringLiteral("Kekv"), fin.value(r, QStringLiteral("KEKV")));
            up.bind(QStringLiteral("Ndoc"), fin.value(r, QStringLiteral("NDOC")));
            runLoad(up);
        }
        sql::Query list(dm->data(), qrUrzbTmp.arg(scratch));
        runLoad(list);
        try {
            dxMemR_ZU.loadFrom(list);
        } catch (const MemTableError&) {
            throw LoadFailure{};
        }
        if (dxMemR_ZU.isEmpty()) {
            ia::ui().message(QStringLiteral("Відсутні юридичні зобов\"язання по рахунку ") + acc);
            return;
        }
        if (isEditing()) {
            // The list holds one row per number and KEKV, so both are needed to find the
            // commitment being edited; a number alone could stop at another KEKV.
            const int row = dxMemR_ZU.findRow(QStringLiteral("NDOC;KEKV"),
                                              {nDoc->text().trimmed(), KEKV->text().trimmed().toLongLong()});
            if (row >= 0)
                dxMemR_ZU.setCurrentRow(row);
            else
                dxMemR_ZU.last();
        } else {
            dxMemR_ZU.first();
        }
        const PickResult picked = SelectDoc(dxMemR_ZU, acc);
        if (picked.Confirmed) {
            const QString no = dxMemR_ZU.text(QStringLiteral("NDOC"));
            const QVariant code = dxMemR_ZU.value(QStringLiteral("KEKV"));
            sql::Query ur(dm->data(), qrSelUr);
            ur.bind(QStringLiteral("Rrax"), acc);
            ur.bind(QStringLiteral("Kekv"), code);
            ur.bind(QStringLiteral("Ndoc"), no);
            runLoad(ur);
            // The fields take the values as they are: none of their exit checks runs here.
            nDoc->setText(no);
            DateDoc->setDate(dxMemR_ZU.date(QStringLiteral("DATEDOCR")));
            // The offered sums are the whole remainder of the commitment and of its prepayment,
            // which the user may lower before saving.
            Amount->setValue(moneyOf(dxMemR_ZU.value(QStringLiteral("Zs"))));
            cS1->setValue(moneyOf(dxMemR_ZU.value(QStringLiteral("Zso"))));
            m_earlier = Amount->value();
            KEKV->setText(kekvText(code));
            if (ur.rowCount() > 0) {
                auto cell = [&](const char* name) { return textOfCell(ur.value(0, QLatin1String(name))); };
                bCode->setText(cell("EDRPOUK"));
                bName->setText(cell("POLUT"));
                kvk->setText(cell("KVK"));
                Kpol->setText(cell("KPOL"));
                if (settings().VidB == u"ТКВМБ")
                    KFK->setText(kfkText(cell("KFK")));
                else
                    KPK->setText(kpkText(cell("KPK")));
                Budget->setText(cell("BUDGET"));
                NPRZ->setText(cell("NP"));
            }
        }
        dxMemR_ZU.clear();
    } catch (const LoadFailure& f) {
        ia::ui().message(f.text);
    }
}

// --- saving ------------------------------------------------------------------------------------

bool TfrmCommitFin::refuse(const QString& text, QWidget* focus) {
    // Shows the text, moves the focus when a widget is given and returns false, so a failed test
    // ends the save in one return statement. A null widget is passed for payer data shown in
    // labels, which the user cannot type into.
    ErrorMessage(text);
    if (focus)
        focus->setFocus();
    return false;
}

bool TfrmCommitFin::acSaveExecute() {
    // Works in stages: required fields, then under the lock the duplicate search, the remainder,
    // the legal commitment and the register number, then store. It returns true once the row was
    // written; refusals and failures return false and leave the window open, except for a stale
    // commitment, which closes it. The trimmed copies are the values the tests compare.
    const QString vidB = settings().VidB;
    const QString mfo = bMFO->text().trimmed();
    const QString acc = bAccount->text().trimmed();
    const QString no = nDoc->text().trimmed();
    const QString noF = nDocF->text().trimmed();
    const QString code = KEKV->text().trimmed();
    if (mfo.isEmpty())
        return refuse(QStringLiteral("Не вказано МФО банку одержувача."), bMFO);
    if (acc.isEmpty())
        return refuse(QStringLiteral("Не вказано рахунок одержувача."), bAccount);
    if (!IsAccountKeyValid(mfo, acc))
        return refuse(QStringLiteral("Помилка значення рахунку."), bMFO);
    if (no.isEmpty())
        return refuse(QStringLiteral("Не задано номер документу зобов\"язання."), nDoc);
    // F4 saves without leaving the field, so its own length check may not have run yet.
    if (no.size() > 16)
        return refuse(QStringLiteral("Довжина номера зобов\"язання не може перевищувати 16 символів."), nDoc);
    if (noF.isEmpty())
        return refuse(QStringLiteral("Не задано номер документу фінансового зобов\"язання."), nDocF);
    if (noF.size() > 16)
        return refuse(QStringLiteral("Довжина номера фінансового зобов\"язання не може перевищувати 16 символів."),
                      nDocF);
    if (account().isEmpty())
        return refuse(QStringLiteral("Не вказано рахунок платника."), nullptr);
    if (aCode->text().trimmed().isEmpty())
        return refuse(QStringLiteral("Не вказано ідентифікаційний код платника."), nullptr);
    if (aName->text().trimmed().isEmpty())
        return refuse(QStringLiteral("Не вказано назву платника (налаштування)."), nullptr);
    if (bCode->text().trimmed().isEmpty())
        return refuse(QStringLiteral("Не вказано код ЕДРПОУ кредитора."), bCode);
    if (bName->text().trimmed().isEmpty())
        return refuse(QStringLiteral("Не вказано назву кредитора."), bName);
    // The code required is the one store writes for the VidB: KPK for ДБ and ПКВМБ, KFK for ТКВМБ.
    // No widget is focused because these are labels.
    if (KPK->text().trimmed().isEmpty() && (vidB == u"ДБ" || vidB == u"ПКВМБ"))
        return refuse(QStringLiteral("Не вказано код програмної класифікації!"), nullptr);
    if (KFK->text().trimmed().isEmpty() && vidB == u"ТКВМБ")
        return refuse(QStringLiteral("Не вказано код функціональної класифікації!"), nullptr);
    if (code.isEmpty())
        return refuse(QStringLiteral("Не вказано код економічної класифікації видатків."), KEKV);
    if (Note->date().isNull())
        return refuse(QStringLiteral("Не вказано дату погашення."), Note);
    // The dates are compared as yyyyMMdd text, where an empty one sorts first, so a missing
    // acceptance date is refused beside a filled document date.
    if (dayKey(Daterz->date()) < dayKey(DateDocF->date()))
        return refuse(QStringLiteral("Дата прийняття фінзобов’язання до виконання не може бути відсутня або "
                                     "менша за дату документа!"),
                      Daterz);
    const Currency amount = Amount->value();
    if (amount.isZero())
        return refuse(QStringLiteral("Відсутня сума!"), Amount);

    // Another copy of the program may be storing the same commitment, or drawing on the same legal
    // commitment, at this very moment: the duplicate test, the remainder and the store (which numbers
    // the row) run under the save lock of both commitment tables; their boxes come once it is free.
    std::optional<SaveSection> section;
    // Both stay 0 unless the number is taken anew below, so an edit or a number typed by the user
    // shows no notice about a changed register.
    qint64 proposed = 0, nree = 0;
    const QStringList tables{QStringLiteral("FINZB"), QStringLiteral("URZB")};
    if (!ia::guarded([&] { section.emplace(dm->data(), tables); }))
        return false;
    try {
        // Duplicate: the same ten values as a stored financial commitment.
        const MemTable& t = m_dataSet;
        // An edit that keeps these values would find its own stored row and take it for a
        // duplicate, so the search is skipped. The account, the tenth value, is not compared
        // because nothing changes its label after prepare. Once one value differs, the stored row
        // no longer matches the search.
        const bool unchanged =
            isEditing() && dayKey(BaseDate->date()) == dayKey(t.date(QStringLiteral("DATER"))) &&
            code == kekvText(t.value(QStringLiteral("KEKV"))) &&
            UkrIToLatin(noF) == t.text(QStringLiteral("NDOCF")).trimmed() &&
            dayKey(DateDocF->date()) == dayKey(t.date(QStringLiteral("DATEDOCF"))) &&
            bCode->text().trimmed() == t.text(QStringLiteral("EDRPOUK")).trimmed() &&
            UkrIToLatin(no) == UkrIToLatin(t.text(QStringLiteral("NDOC")).trimmed()) && mfo == textOfCell(t.value(QStringLiteral("MFOK"))) &&
            acc == t.text(QStringLiteral("NLSK")).trimmed() &&
            dayKey(DateDoc->date()) == dayKey(t.date(QStringLiteral("DATEDOC")));
        if (!unchanged) {
            sql::Query q(dm->data(), qrNdocfFinzb);
            q.bind(QStringLiteral("Dater"), dateParam(BaseDate->date()));
            q.bind(QStringLiteral("Rrax"), account());
            q.bind(QStringLiteral("Kekv"), code.toLongLong());
            q.bind(QStringLiteral("Ndocf"), UkrIToLatin(noF));
            q.bind(QStringLiteral("Datedocf"), dateParam(DateDocF->date()));
            q.bind(QStringLiteral("Edrpouk"), bCode->text().trimmed());
            q.bind(QStringLiteral("Ndoc"), UkrIToLatin(no));
            q.bind(QStringLiteral("Datedoc"), dateParam(DateDoc->date()));
            q.bind(QStringLiteral("Mfok"), mfo.toLongLong());
            q.bind(QStringLiteral("Nlsk"), acc);
            runLoad(q);
            if (q.rowCount() > 0)
                return refuse(QStringLiteral("У реєстрі від %1 присутній документ за № %2 від %3 з реквізитами: "
                                             "рахунок платника- %4, № зобов. %5 від %6, КЕКВ - %7, ЄДРПОУ "
                                             "кредитора- %8, рахунок одерж.- %9 !")
                                  .arg(text::shortDate(BaseDate->date()).trimmed(), noF,
                                       text::shortDate(DateDocF->date()), account(), no,
                                       text::shortDate(DateDoc->date()), code, bCode->text().trimmed(), acc),
                              nDocF);
        }

        // What is left of the legal commitment; an edit adds its own stored amount back.
        const Currency rest = legalRemainder();
        // m_own is set by the prepare methods alone, unlike m_earlier, which a pick from the
        // commitment list overwrites. With 300.00 left and 200.00 stored, a sum of 500.00 passes
        // and 600.00 is refused.
        if (rest + m_own - amount + Currency::fromUnits(100) <= Currency())
            return refuse(kRemainder + text::formatNumber(rest, QString()) + QStringLiteral(" грн"), Amount);

        // The save finds the legal commitment itself, so the stored NPRZ is that of the number in the
        // field, however the number got there.
        sql::Query q(dm->data(), qrSelUrzb);
        q.bind(QStringLiteral("Rrax"), account());
        q.bind(QStringLiteral("Kekv"), code.toLongLong());
        q.bind(QStringLiteral("Ndoc"), UkrIToLatin(no));
        runLoad(q);
        if (q.rowCount() == 0)
            return refuse(QStringLiteral("Зобов\"язання №") + nDoc->text() + QStringLiteral(" по рахунку") +
                              account() + QStringLiteral(",КЕКВ ") + KEKV->text() +
                              QStringLiteral(" вiдсутнє в базi юридичних зобов\"язань!"),
                          nDoc);
        NPRZ->setText(textOfCell(q.value(0, 0)));

        // A register number left as the window proposed it is taken again now: another copy may
        // have opened a register under it since, and the row must join the register its date and
        // account have now. The user is told the number it went under when it is not the one shown.
        if (!isEditing() && BaseNum->value() == m_proposedNree) {
            try {
                nree = commit::registerNumber(false, BaseDate->date(), account());
            } catch (const std::exception& e) {
                throw LoadFailure{sql::loadFailureText(e, kLoadError)};
            }
            // proposed keeps the number the user saw, for the notice. m_proposedNree moves on to
            // the new one, so that if store fails and the user tries again, the number still
            // counts as untouched.
            proposed = m_proposedNree;
            m_proposedNree = nree;
            BaseNum->setValue(int(nree));
        }
    } catch (const LoadFailure& f) {
        ia::ui().message(f.text);
        return false;
    }

    try {
        // The lock is still held here, so no other copy that takes it can slip a row in between
        // the tests above and this write.
        store();
    } catch (const docs::StaleDocument& e) {
        // The commitment is no longer what the register read: nothing was written, the register
        // shows the table again, and the window has no commitment left to change.
        ia::ui().appError(e.userMessage());
        section.reset();
        reject();
        return false;
    } catch (const std::exception& e) {
        // The writer took back its row: the window keeps what was typed for another try.
        ia::ui().appError(text::userMessageOf(e));
        return false;
    }
    if (proposed != nree)
        ia::ui().information(commit::registerNumberChanged(proposed, nree));
    section.reset();
    // An edit has finished its work and closes; an add clears the form and stays open for the next
    // commitment.
    if (isEditing())
        accept();
    else
        acClearExecute();
    return true;
}

void TfrmCommitFin::store() {
    // Copies the fields into the working set and then lets the register write the table from it.
    // The fields are expected to have passed acSaveExecute: they are not tested again here, and
    // KEKV and MFO are converted to numbers without a check.
    docs::DocumContext* reg = docs::documRegister();
    if (!reg)
        throw std::logic_error("the financial commitment window needs the open document register");
    MemTable& t = m_dataSet;
    const QString vidB = settings().VidB;
    // The former register date is taken from the row before DATER is overwritten, because the
    // writer receives it; for an add it is the new date itself.
    QDate oldDater = BaseDate->date();
    if (isEditing()) {
        oldDater = t.date(QStringLiteral("DATER"));
        t.edit();
        t.setValue(QStringLiteral("OP"), 1);
    } else {
        t.append();
        t.setValue(QStringLiteral("OP"), 2);
    }
    try {
        t.setValue(QStringLiteral("DATER"), dateParam(BaseDate->date()));
        t.setValue(QStringLiteral("RRAX"), account());
        // The payer's code and name are those of the settings.
        putSetting(&Settings::EDRPOU, [&] { t.setValue(QStringLiteral("EDRPOUR"), aCode->text()); });
        putSetting(&Settings::NameR, [&] { t.setValue(QStringLiteral("NAMER"), aName->text()); });
        // The fund of the row comes from its own payer account; the accounts cache holds only the
        // register's fund, so an account it lacks belongs to that fund.
        QVariant sk;
        if (dm->dxMemR_ACC.fieldIndex(QStringLiteral("Account")) >= 0 &&
            dm->dxMemR_ACC.locate(QStringLiteral("Account"), {account()}))
            sk = dm->dxMemR_ACC.value(QStringLiteral("Sk"));
        else
            sk = reg->FundDigit.trimmed().isEmpty() ? QVariant() : QVariant(reg->FundDigit.trimmed().toLongLong());
        t.setValue(QStringLiteral("SK"), sk);
        t.setValue(QStringLiteral("KPOL"), Kpol->text().trimmed().isEmpty() ? QVariant() : QVariant(Kpol->text()));
        auto orNull = [](const QString& s) { return s.trimmed().isEmpty() ? QVariant() : QVariant(s.trimmed()); };
        // The kinds of VidB fill the codes differently: ДБ derives KVK from the programme code and
        // uses the fixed state budget code; ПКВМБ keeps the shown KVK and adds KFK when one is
        // found for the programme; ТКВМБ writes KFK and leaves KPK alone.
        if (vidB == u"ДБ") {
            const QString kpk = KPK->text().trimmed();
            t.setValue(QStringLiteral("KVK"), orNull(KvkOfStateProgramme(kpk)));
            t.setValue(QStringLiteral("KPK"), orNull(kpk));
            t.setValue(QStringLiteral("BUDGET"), kStateBudgetCode);
        } else if (vidB == u"ПКВМБ") {
            const QString kpk = KPK->text().trimmed();
            t.setValue(QStringLiteral("KVK"), orNull(kvk->text()));
            t.setValue(QStringLiteral("KPK"), orNull(kpk));
            const QVariant kfk = KfkOfTypicalProgramme(dm->qrSelTPklvkmb, kpk);
            if (kfk.isValid())
                t.setValue(QStringLiteral("KFK"), kfk);
            t.setValue(QStringLiteral("BUDGET"), Budget->text());
        } else if (vidB == u"ТКВМБ") {
            t.setValue(QStringLiteral("KVK"), orNull(kvk->text()));
            t.setValue(QStringLiteral("KFK"), orNull(KFK->text()));
            t.setValue(QStringLiteral("BUDGET"), Budget->text());
        }
        t.setValue(QStringLiteral("NDOC"), nDoc->text().trimmed());
        t.setValue(QStringLiteral("DATEDOC"), dateParam(DateDoc->date()));
        t.setValue(QStringLiteral("NDOCF"), nDocF->text().trimmed());
        t.setValue(QStringLiteral("DATEDOCF"), dateParam(DateDocF->date()));
        t.setValue(QStringLiteral("KEKV"), KEKV->text().trimmed().toLongLong());
        t.setValue(QStringLiteral("S"), QVariant::fromValue(Amount->value()));
        t.setValue(QStringLiteral("SO"), QVariant::fromValue(cS1->value()));
        t.setValue(QStringLiteral("NOTE"), dateParam(Note->date()));
        t.setValue(QStringLiteral("NAZB"), bpMFO->text());
        t.setValue(QStringLiteral("MFOK"), bMFO->text().trimmed().toLongLong());
        t.setValue(QStringLiteral("NLSK"), bAccount->text().trimmed());
        t.setValue(QStringLiteral("EDRPOUK"), bCode->text().trimmed());
        t.setValue(QStringLiteral("POLUT"), bName->text().trimmed());
        t.setValue(QStringLiteral("DATERZ"), dateParam(Daterz->date()));
        t.setValue(QStringLiteral("NPRZ"), orNull(NPRZ->text()));
        t.setValue(QStringLiteral("NREE"), BaseNum->value());
        // The try block ends with post: a failure while the row is being filled is undone by
        // cancel.
        t.post();
    } catch (...) {
        // Nothing reached the writer: the working set is given back as it was.
        t.cancel();
        throw;
    }
    // Outside the try block, since cancel is meant for a row not yet posted; an exception from the
    // writer passes straight to acSaveExecute.
    reg->acSaveFExecute(oldDater);
}

// Prepares the form for another commitment of the same payer: account, codes, register number,
// KEKV and the dates other than Daterz stay. Setting values by code runs no exit check, so the
// emptied fields are not refused.
void TfrmCommitFin::acClearExecute() {
    bMFO->clear();
    bpMFO->clear();
    bAccount->clear();
    bCode->clear();
    nDoc->clear();
    nDocF->clear();
    NPRZ->clear();
    bName->clear();
    Daterz->setDate(today());
    Amount->setValue(Currency());
    cS1->setValue(Currency());
    DateDoc->setFocus();
}

void EditCommitFin(MemTable& DataSet, int Mode) {
    // The mode goes into the shared settings as well as into the window, and this function does
    // not set it back afterwards. prepare has to run before runModal, so that the window opens
    // filled.
    settings().FormMode = Mode;
    TfrmCommitFin frmCommitFin(DataSet, Mode);
    frmCommitFin.prepare();
    ia::ui().runModal(&frmCommitFin);
}
