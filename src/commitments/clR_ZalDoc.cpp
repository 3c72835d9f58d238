/*
 * Shows, for the account of the open register and one KEKV, how much of each commitment is left on
 * the register's end date. The active tab decides the statement: legal commitments reduced by
 * financial ones, or financial commitments reduced by payment orders. Either builder copies an
 * empty template over a scratch table, writes each group of rows there with a running remainder,
 * and loads the result into the memory table behind its grid. Printing comes after a successful
 * fill; it takes over the cut-short note, empties the grid and opens the matching preview. Both
 * tabs share the KEKV field and the print action.
 */
#include "commitments/clR_ZalDoc.h"

#include "commitments/CommitSql.h"
#include "commitments/clR_ZalZFPr.h"
#include "commitments/clR_ZalZPr.h"
#include "data/CutShortNote.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "documents/DocumContext.h"
#include "platform/dbf/Template.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/EnterAsTab.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/FocusCheck.h"
#include "platform/widgets/ReadOnlyLook.h"
#include "platform/widgets/StatusHints.h"
#include "platform/widgets/ToolBars.h"
#include "platform/sql/CutShort.h"
#include "refbooks/clKEKVn.h"
#include "schema/Schema.h"
#include "schema/Templates.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

const QString TfrmR_ZalDoc::kCaption =
    QStringLiteral("Інформація про залишки юридичних та фінансових зобо\"язань");
const QString TfrmR_ZalDoc::kBadFile = QStringLiteral("Неможливо загрузити файл \r\nпомилкова структура");

namespace {

// Each template serves twice: its schema gives the grid its fields before the first fill, and its
// file is copied over the scratch table at the start of each build.
const QString kUrTemplate = QStringLiteral("ZUrzbf1.Dbf");
const QString kUrScratch = QStringLiteral("UrzbTmp1.Dbf");
const QString kFinTemplate = QStringLiteral("ZfinzbP.Dbf");
const QString kFinScratch = QStringLiteral("FinzbTmp.Dbf");
const QString kAmounts = QStringLiteral(",0.00;-,0.00");

// The columns of a scratch layout, so that a grid has them before its first build.
QVector<MemField> fieldsOf(const QString& table) {
    QVector<MemField> out;
    // The table name must be known to the schema, since the result of the lookup is used straight
    // away.
    for (const dbf::Field& f : schema::findTable(table)->fields) {
        MemField m;
        m.name = f.name;
        m.size = f.length;
        m.decimals = f.decimals;
        // Decimals separate money from whole numbers: an N field with 2 decimals becomes Money, an
        // N field with 0 decimals becomes Integer. A type other than D and N is treated as Text.
        m.type = f.type == 'D'                    ? MemField::Date
                 : f.type == 'N' && f.decimals > 0 ? MemField::Money
                 : f.type == 'N'                   ? MemField::Integer
                                                   : MemField::Text;
        out << m;
    }
    return out;
}

// `sum` takes effect for money columns only; for another kind it is ignored.
GridColumn column(const char* field, const QString& caption, int width, GridColumn::Kind kind, bool sum = false) {
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = caption;
    c.width = width;
    c.kind = kind;
    c.readOnly = true;
    if (kind == GridColumn::Money) {
        c.format = kAmounts;
        c.footerSum = sum;
        c.footerFormat = kAmounts;
    }
    return c;
}

// An empty amount counts as zero, so it leaves the running remainder unchanged.
Currency money(const QVariant& v) { return v.isNull() ? Currency() : Currency::fromDouble(v.toDouble()); }
QVariant cash(Currency c) { return QVariant::fromValue(c); }

// Copies the empty template over the scratch table of the data folder.
void copyTemplate(const QString& templ, const QString& scratch) {
    // The template and the scratch table both lie in the data folder, and the copy drops the rows
    // of the previous build. Without it a new statement would be appended to the old one.
    const QString folder = dm->dataDir();
    schema::copyTemplateFor(folder + u'/' + templ, folder + u'/' + scratch);
}

// Binds the account, the KEKV and the end date every query of the statements takes.
void bindStatement(sql::Query& q, const QString& account, qint64 kekv, const QDate& date) {
    // The commitment number is not bound here: it changes from group to group, so the builders
    // bind it themselves before each run of the inner query.
    q.bind(QStringLiteral("paRrax"), account);
    q.bind(QStringLiteral("paKekv"), kekv);
    q.bind(QStringLiteral("paDate"), date);
}

// Runs the scratch table's insert with these values, nothing else bound.
void insertRow(sql::Query& ins, const QVariantMap& values) {
    // The same insert serves rows that fill different columns. Without the clearing, a value such
    // as Su from a legal row would still be bound when the financial row after it is written.
    ins.clearBindings();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ins.bind(it.key(), it.value());
    ins.exec();
}

}  // namespace

// Needs an open register and does nothing without one. Level 1 opens the window on the legal tab,
// any other value on the financial tab.
void ShowR_ZalDoc(int Level) {
    if (!docs::documRegister())
        return;
    TfrmR_ZalDoc window(Level);
    ia::ui().runModal(&window);
}

TfrmR_ZalDoc::TfrmR_ZalDoc(int level, QWidget* parent) : QDialog(parent) {
    // The fallbacks, an empty account and today's date, matter only when the window is created
    // directly, because ShowR_ZalDoc returns early when there is no register.
    const docs::DocumContext* reg = docs::documRegister();
    m_account = reg ? reg->Account : QString();
    m_date = reg ? reg->FinDA : today();
    build(level);
}

TfrmR_ZalDoc::~TfrmR_ZalDoc() = default;

void TfrmR_ZalDoc::build(int level) {
    setObjectName(QStringLiteral("frmR_ZalDoc"));
    setWindowTitle(kCaption);
    setSizeGripEnabled(true);

    OperDate = new DateEdit;
    OperDate->setObjectName(QStringLiteral("OperDate"));
    // The field only displays the date; the builders are given m_date, not the contents of this
    // editor.
    ReadOnlyLook::showOnly(OperDate);
    OperDate->setDate(m_date);
    aAccount = new QLabel(m_account);
    aAccount->setObjectName(QStringLiteral("aAccount"));
    aAccount->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    aAccount->setMinimumWidth(120);
    KEKV = new ButtonEdit;
    KEKV->setObjectName(QStringLiteral("KEKV"));
    KEKV->setDigitsMask(4);
    KEKV->setToolTip(QStringLiteral("Код економічної класифікації видатків (кнопка - довідник)"));
    connect(KEKV, &ButtonEdit::buttonClicked, this, [this] {
        // The current code is passed to the reference book, and a cancelled choice leaves the
        // field as it was.
        const PickResult r = SelectKEKVn(KEKV->text());
        if (r.Confirmed)
            KEKV->setText(r.Code);
    });
    FocusCheck::attach(KEKV, [this] { return KEKVExit(); });

    ToolBar1 = ToolBars::make();
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    acZalZ = new QAction(QStringLiteral("Залишки"), this);
    acZalZ->setObjectName(QStringLiteral("acZalZ"));
    acZalZ->setToolTip(QStringLiteral("Завантажити"));
    acPrintZal = new QAction(QStringLiteral("Друк"), this);
    acPrintZal->setObjectName(QStringLiteral("acPrintZal"));
    acPrintZal->setToolTip(QStringLiteral("Друк залишків"));
    // Stays hidden until a fill has found rows; acZalZExecute hides it again when a later fill
    // finds nothing.
    acPrintZal->setVisible(false);
    acExit = new QAction(QStringLiteral("Вихід"), this);
    acExit->setObjectName(QStringLiteral("acExit"));
    acExit->setToolTip(QStringLiteral("Вихід"));
    connect(acZalZ, &QAction::triggered, this, [this] { ia::guarded([this] { acZalZExecute(); }); });
    connect(acPrintZal, &QAction::triggered, this, [this] { ia::guarded([this] { acPrintZalExecute(); }); });
    connect(acExit, &QAction::triggered, this, [this] {
        closeGrid(qrUrzbTmp1);
        closeGrid(qrFinzbTmp);
        reject();
    });
    for (QAction* a : {acZalZ, acPrintZal, acExit})
        ToolBar1->addAction(a);
    // The tool buttons take no focus: the KEKV field is not left by a press on them.
    for (QAction* a : {acZalZ, acPrintZal, acExit})
        if (QWidget* w = ToolBar1->widgetForAction(a))
            w->setFocusPolicy(Qt::NoFocus);

    qrUrzbTmp1.setFields(fieldsOf(kUrTemplate));
    qrFinzbTmp.setFields(fieldsOf(kFinTemplate));
    gridUr = new DataGrid;
    gridUr->setObjectName(QStringLiteral("gridUr"));
    gridUr->setMode(DataGrid::Mode::Pick);
    gridUr->setTable(&qrUrzbTmp1);
    // The amounts are totalled in the footer but ZSU is not: it is a running remainder, and adding
    // up its successive states would give a meaningless figure.
    gridUr->setColumns({
        column("NP", QStringLiteral("№ з/п"), 45, GridColumn::Integer),
        column("DATERU", QStringLiteral("Дата реєстрації"), 80, GridColumn::Date),
        column("DATEDOC", QStringLiteral("Дата зобов."), 80, GridColumn::Date),
        column("NDOC", QStringLiteral("№ док-та зобов."), 110, GridColumn::Text),
        column("SU", QStringLiteral("Сума зобов\"язання"), 100, GridColumn::Money, true),
        column("SOU", QStringLiteral("Сума поп. оплати"), 100, GridColumn::Money, true),
        column("DATEDOCF", QStringLiteral("Дата фінас. зобов."), 80, GridColumn::Date),
        column("NDOCF", QStringLiteral("№ док-та фін. зобов."), 110, GridColumn::Text),
        column("SF", QStringLiteral("Сума фін. зобов."), 100, GridColumn::Money, true),
        column("SOF", QStringLiteral("Сума поп. оплати"), 100, GridColumn::Money, true),
        column("ZSU", QStringLiteral("Залишок зобов\"язань"), 100, GridColumn::Money),
    });
    gridFin = new DataGrid;
    gridFin->setObjectName(QStringLiteral("gridFin"));
    gridFin->setMode(DataGrid::Mode::Pick);
    gridFin->setTable(&qrFinzbTmp);
    // Commitment rows and payment rows share these columns: the former fill DATERF to SOF, the
    // latter DA, ND and SP. ZSF is a running remainder, so it has no footer total.
    gridFin->setColumns({
        column("NP", QStringLiteral("№ з/п"), 45, GridColumn::Integer),
        column("DATERF", QStringLiteral("Дата реєстрації"), 80, GridColumn::Date),
        column("DATEDOCF", QStringLiteral("Дата фін. зобов."), 80, GridColumn::Date),
        column("NDOCF", QStringLiteral("   №  док-та    фін. зобов."), 110, GridColumn::Text),
        column("SF", QStringLiteral("Сума фін. зобов\"язання"), 100, GridColumn::Money, true),
        column("SOF", QStringLiteral("Сума поп.оплати"), 100, GridColumn::Money, true),
        column("DA", QStringLiteral("Дата плат. док-та"), 80, GridColumn::Date),
        column("ND", QStringLiteral("№ плат. док-та"), 80, GridColumn::Text),
        column("SP", QStringLiteral("Сума плат. док-та"), 100, GridColumn::Money, true),
        column("ZSF", QStringLiteral("Залишок суми фін.зобов\"язань"), 110, GridColumn::Money),
    });
    cxGrid1 = new QTabWidget;
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    // The order of the two tabs matters: legalTabActive() and the choice of the starting tab both
    // rely on the legal grid having index 0.
    cxGrid1->addTab(gridUr, QStringLiteral("Залишки юридичних зобов\"язань"));
    cxGrid1->addTab(gridFin, QStringLiteral("Залишки фінансових зобов\"язань"));
    cxGrid1->setCurrentIndex(level == 1 ? 0 : 1);

    sb = new QStatusBar;
    sb->setObjectName(QStringLiteral("sb"));

    auto* choice = new QHBoxLayout;
    choice->addWidget(new QLabel(QStringLiteral("На дату")));
    choice->addWidget(OperDate);
    choice->addWidget(new QLabel(QStringLiteral("Рахунок")));
    choice->addWidget(aAccount);
    choice->addWidget(new QLabel(QStringLiteral("КЕКВ")));
    choice->addWidget(KEKV);
    choice->addStretch();

    // The widgets above were created without a parent. Adding them to the layout of this window,
    // directly or through the tabs and the nested row, hands their ownership to the window.
    auto* main = new QVBoxLayout(this);
    main->addWidget(ToolBar1);
    main->addLayout(choice);
    main->addWidget(cxGrid1, 1);
    main->addWidget(sb);
    resize(900, 500);

    StatusHints::attach(this, sb);
    EnterAsTab::install(this);
}

bool TfrmR_ZalDoc::legalTabActive() const { return cxGrid1->currentIndex() == 0; }

// Text that is not a whole number, an empty field included, is looked up as a null value rather
// than as 0; "2210" is looked up as the number 2210. The text returned is the outcome of the check
// in the KEKV book.
QString TfrmR_ZalDoc::KEKVExit() {
    bool ok = false;
    const qint64 code = KEKV->text().trimmed().toLongLong(&ok);
    return dm->checkInBook(dm->dxMemR_ZPK, QStringLiteral("KEKV"), ok ? QVariant(code) : QVariant(),
                           QStringLiteral("Невірний код КЕКВ"));
}

void TfrmR_ZalDoc::closeGrid(MemTable& grid) { grid.clear(); }

// Fills the active tab for the entered KEKV. The three outcomes differ: a failure leaves the grid
// and the print action as they were, an empty result clears the grid and hides printing, and a
// found one shows printing.
void TfrmR_ZalDoc::acZalZExecute() {
    const QString k = KEKV->text().trimmed();
    if (k.isEmpty()) {
        ia::ui().message(QStringLiteral("Для перегляду залишків зобов\"язань потрібно задати КЕКВ!"));
        return;
    }
    // Read once, so that the build, the clearing, the messages and the cut-short note all concern
    // the same tab.
    const bool legal = legalTabActive();
    bool found = false;
    // The remainders are worked out in a scratch table: what it was filled from cut short, its
    // print says.
    sql::CutShortWatch cut;
    try {
        found = legal ? buildLegal(m_account, k.toLongLong(), m_date) : buildFinancial(m_account, k.toLongLong(), m_date);
    } catch (const std::exception& e) {
        // What the statements before the failing one inserted stays in the scratch table; the
        // grid keeps what it showed. A full disk is told as one.
        ia::ui().message(text::failureTextOf(e, kBadFile));
        return;
    }
    if (!found) {
        // A builder that finds nothing returns before loading, so the grid would otherwise go on
        // showing the rows of the previous KEKV.
        closeGrid(legal ? qrUrzbTmp1 : qrFinzbTmp);
        acPrintZal->setVisible(false);
        ia::ui().message(legal ? QStringLiteral("Відсутні юридичні зобов\"язання по рахунку ") + m_account +
                                     QStringLiteral(" КЕКВ ") + k
                               : QStringLiteral("Відсутні фінансові зобов\"яання по рахунку ") + m_account +
                                     QStringLiteral(" КЕКВ ") + k);
        return;
    }
    (legal ? qrUrzbTmp1 : qrFinzbTmp).addCutShortReads(cut.reads());
    acPrintZal->setVisible(true);
}

// Writes each legal commitment followed by the financial commitments taken against it, with the
// remainder after every row. For a commitment of 1000.00 with financial ones of 300.00 and 200.00,
// ZSU reads 1000.00, 700.00 and 500.00. Returns false when the account has no legal commitment for
// the KEKV; by then the scratch table has already been replaced with an empty one.
bool TfrmR_ZalDoc::buildLegal(const QString& account, qint64 kekv, const QDate& date) {
    sql::Connection& data = dm->data();
    copyTemplate(kUrTemplate, kUrScratch);
    const QString acc = account.trimmed();
    sql::Query legal(data, commit::sql::qrUrzbD);
    bindStatement(legal, acc, kekv, date);
    legal.exec();
    if (legal.rowCount() == 0)
        return false;

    sql::Query fin(data, commit::sql::qrFinzbNdoc);
    bindStatement(fin, acc, kekv, date);
    sql::Query ins(data, commit::sql::qrInUrTmpD(sql::Connection::tableName(kUrScratch)));
    qint64 n = 0;
    auto insert = [&](const QVariantMap& values) { insertRow(ins, values); };
    const int ndoc = legal.columnIndex(QStringLiteral("NDOC"));
    // The loop has no step of its own: the inner loop moves `i` past the whole group. This needs
    // rows with the same NDOC to stand next to each other; a number that came back later would
    // start a second group and have its financial commitments listed and subtracted again.
    for (int i = 0; i < legal.rowCount();) {
        const QVariant group = legal.value(i, ndoc);
        Currency r;
        for (; i < legal.rowCount() && legal.value(i, ndoc) == group; ++i) {
            const Currency s = money(legal.value(i, QStringLiteral("S")));
            // Rows with the same number add up before anything is subtracted: 1000.00 and then
            // 500.00 show remainders of 1000.00 and 1500.00.
            r += s;
            // Np runs on through all groups. A legal row fills Ndoc and leaves NdocF empty, and a
            // financial row does the reverse, which tells the two kinds apart in the grid.
            insert({{QStringLiteral("Np"), ++n},
                    {QStringLiteral("Rrax"), legal.value(i, QStringLiteral("RRAX"))},
                    {QStringLiteral("Su"), cash(s)},
                    {QStringLiteral("Kekv"), legal.value(i, QStringLiteral("KEKV"))},
                    {QStringLiteral("Sou"), cash(money(legal.value(i, QStringLiteral("SO"))))},
                    {QStringLiteral("Datedoc"), legal.value(i, QStringLiteral("DATEDOC"))},
                    {QStringLiteral("Ndoc"), group},
                    {QStringLiteral("Dateru"), legal.value(i, QStringLiteral("DATER"))},
                    {QStringLiteral("NdocF"), QString()},
                    {QStringLiteral("ZSu"), cash(r)}});
        }
        // Only the number changes between runs; the account, KEKV and date bound before the loop
        // stay in force.
        fin.bind(QStringLiteral("paNdoc"), group);
        fin.exec();
        for (int j = 0; j < fin.rowCount(); ++j) {
            const Currency s = money(fin.value(j, QStringLiteral("S")));
            // Nothing stops the remainder at zero: if the financial commitments exceed the legal
            // one, it goes negative and is shown so.
            r -= s;
            insert({{QStringLiteral("Np"), ++n},
                    {QStringLiteral("Rrax"), fin.value(j, QStringLiteral("RRAX"))},
                    {QStringLiteral("Kekv"), fin.value(j, QStringLiteral("KEKV"))},
                    {QStringLiteral("Ndoc"), QString()},
                    {QStringLiteral("NdocF"), fin.value(j, QStringLiteral("NDOCF"))},
                    {QStringLiteral("Daterf"), fin.value(j, QStringLiteral("DATER"))},
                    {QStringLiteral("Datedocf"), fin.value(j, QStringLiteral("DATEDOCF"))},
                    {QStringLiteral("Sf"), cash(s)},
                    {QStringLiteral("Sof"), cash(money(fin.value(j, QStringLiteral("SO"))))},
                    {QStringLiteral("ZSu"), cash(r)}});
        }
    }
    // The grid's table is touched only here, after all inserts, which is why an exception from an
    // earlier statement leaves the former rows on display.
    Tdm::load(qrUrzbTmp1, data, QStringLiteral("SELECT * FROM ") + sql::Connection::tableName(kUrScratch));
    return true;
}

// Works as buildLegal does, one level down: the groups are financial commitments by NDOCF, and
// what reduces them are payment orders. Returns false, with the scratch table already emptied,
// when there is no financial commitment.
bool TfrmR_ZalDoc::buildFinancial(const QString& account, qint64 kekv, const QDate& date) {
    sql::Connection& data = dm->data();
    copyTemplate(kFinTemplate, kFinScratch);
    const QString acc = account.trimmed();
    sql::Query fin(data, commit::sql::qrFinzbD);
    bindStatement(fin, acc, kekv, date);
    fin.exec();
    if (fin.rowCount() == 0)
        return false;

    sql::Query orders(data, commit::sql::qrQvSlots);
    bindStatement(orders, acc, kekv, date);
    // The two lists are paired by position: the amount for KEKV is S1, for KEKV1 it is S2, and so
    // on. A change in the order of one must be made in the other.
    static const char* const codes[] = {"KEKV", "KEKV1", "KEKV2", "KEKV3"};
    static const char* const amounts[] = {"S1", "S2", "S3", "S4"};
    sql::Query ins(data, commit::sql::qrInFinTmpD(sql::Connection::tableName(kFinScratch)));
    qint64 n = 0;
    auto insert = [&](const QVariantMap& values) { insertRow(ins, values); };
    const int ndocf = fin.columnIndex(QStringLiteral("NDOCF"));
    // As in buildLegal, the inner loop does the advancing, and rows of one NDOCF must be adjacent
    // for the group to be complete before its orders are subtracted.
    for (int i = 0; i < fin.rowCount();) {
        const QVariant group = fin.value(i, ndocf);
        Currency r;
        for (; i < fin.rowCount() && fin.value(i, ndocf) == group; ++i) {
            const Currency s = money(fin.value(i, QStringLiteral("S")));
            r += s;
            insert({{QStringLiteral("Np"), ++n},
                    {QStringLiteral("Rrax"), fin.value(i, QStringLiteral("RRAX"))},
                    {QStringLiteral("NdocF"), group},
                    {QStringLiteral("Datedocf"), fin.value(i, QStringLiteral("DATEDOCF"))},
                    {QStringLiteral("Kekv"), fin.value(i, QStringLiteral("KEKV"))},
                    {QStringLiteral("Sf"), cash(s)},
                    {QStringLiteral("Sof"), cash(money(fin.value(i, QStringLiteral("SO"))))},
                    {QStringLiteral("Daterf"), fin.value(i, QStringLiteral("DATER"))},
                    {QStringLiteral("Nd"), QString()},
                    {QStringLiteral("ZSf"), cash(r)}});
        }
        // A group is its number alone; an order is matched by account, number and KEKV slot. The
        // orders of the group are read once and taken slot by slot, in record order within a slot.
        orders.bind(QStringLiteral("paNdoc"), group);
        orders.exec();
        // One order can split its sum over several KEKVs, so each slot is tested by itself and an
        // order gives a row for each slot that matches. With a commitment of 400.00 and one order
        // holding the KEKV in the first slot with 100.00 and in the third with 50.00, ZSF goes
        // 400.00, 300.00, 250.00.
        for (int k = 0; k < 4; ++k) {
            const int code = orders.columnIndex(QString::fromLatin1(codes[k]));
            const int amount = orders.columnIndex(QString::fromLatin1(amounts[k]));
            for (int j = 0; j < orders.rowCount(); ++j) {
                // The null test comes first because an empty slot would convert to 0 and so match
                // a KEKV of 0.
                if (orders.value(j, code).isNull() || orders.value(j, code).toLongLong() != kekv)
                    continue;
                const Currency s = money(orders.value(j, amount));
                r -= s;
                // The order's number and date go to Nd and Da while NdocF stays empty, so the row
                // reads as a payment under the commitment above it. The KEKV is taken from the
                // matching slot, not always from the KEKV column.
                insert({{QStringLiteral("Np"), ++n},
                        {QStringLiteral("Rrax"), orders.value(j, QStringLiteral("NLSA"))},
                        {QStringLiteral("Kekv"), orders.value(j, code)},
                        {QStringLiteral("NdocF"), QString()},
                        {QStringLiteral("Nd"), orders.value(j, QStringLiteral("ND"))},
                        {QStringLiteral("Da"), orders.value(j, QStringLiteral("DA"))},
                        {QStringLiteral("Sp"), cash(s)},
                        {QStringLiteral("ZSf"), cash(r)}});
            }
        }
    }
    Tdm::load(qrFinzbTmp, data, QStringLiteral("SELECT * FROM ") + sql::Connection::tableName(kFinScratch));
    return true;
}

// Prints the statement of the active tab. The print action is shared, so it can be visible while
// this tab is still empty; the row count keeps an empty statement from being opened.
void TfrmR_ZalDoc::acPrintZalExecute() {
    if (legalTabActive()) {
        if (qrUrzbTmp1.rowCount() > 0) {
            // The order matters: the note about cut-short reads is taken from the table before the
            // table is emptied, and the preview opens last.
            cutnote::takeRows(qrUrzbTmp1);
            closeGrid(qrUrzbTmp1);
            PreviewR_ZalZPr();
        }
    } else if (qrFinzbTmp.rowCount() > 0) {
        cutnote::takeRows(qrFinzbTmp);
        closeGrid(qrFinzbTmp);
        PreviewR_ZalZFPr();
    }
}
