/*
 * Runs the register window of the current budget distribution. Vdd.dbf holds the current
 * distribution, VddArh.dbf the ones set aside, dm->dxMemR_DR the rows in the grid, and
 * readRecords() the rows as last read. Loading goes from the table to the working set and from
 * there to the header; an edit is checked first, then written to the table and to both copies in
 * memory. Because several copies of the program share the tables, the window compares the number
 * it shows (m_num) and the archive list (m_archive) with what is stored before it replaces or
 * renumbers a distribution. That archive list has to be reread before a number is tested against
 * it or a new one is taken from it.
 */
#include "distrib/clR_Distrib.h"

#include "distrib/DistribFile.h"
#include "distrib/DistribPrint.h"
#include "distrib/RegisterRows.h"
#include "distrib/clDistrib.h"
#include "distrib/clDistribR.h"
#include "distrib/clR_DistrHlp.h"

#include "data/Helpers.h"
#include "data/SaveSection.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/dbf/TableReplacement.h"
#include "platform/dbf/Template.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/ToolBars.h"
#include "platform/text/Words.h"
#include "refbooks/clAccD.h"
#include "refbooks/clAccKr.h"
#include "refbooks/clOTRIM.h"
#include "refbooks/clUzl.h"
#include "refbooks/clVzl.h"
#include "refbooks/clBookFrame.h"
#include "schema/Schema.h"
#include "schema/Templates.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <stdexcept>

const QString TfrmR_Distrib::kCaptionDb = QStringLiteral("Розподіл відкритих асигнувань");
const QString TfrmR_Distrib::kCaption = QStringLiteral("Розподіл виділених бюджетних асигнувань");
const QString TfrmR_Distrib::kNoObl = QStringLiteral("В налаштуванні не задано код УЗЛ !");
const QString TfrmR_Distrib::kBadFile = QStringLiteral("Неможливо загрузити файл \r\nпомилкова структура");
const QString TfrmR_Distrib::kDeleteQuestion = QStringLiteral("Ви бажаєте вилучити запис\r\n з бази розподілу ?");
const QString TfrmR_Distrib::kSignersQuestion = QStringLiteral(
    "Ви бажаєте замінити в поточному розподілі\r\n реквізити підписувачів на задані в налаштуванні ?");
const QString TfrmR_Distrib::kInserted = QStringLiteral("Запис внесено в базу розподілів !");
const QString TfrmR_Distrib::kNoNumber = QStringLiteral("Відсутній номер розподілу !");
const QString TfrmR_Distrib::kNoAccount = QStringLiteral("Не вказано рахунок, з якого здійснюється розподіл !");
const QString TfrmR_Distrib::kRecordChanged = QStringLiteral(
    "Запис не знайдено в базі розподілів: його змінено або вилучено в іншій копії програми після завантаження. "
    "Розподіл завантажено знову.");

// staleText() chooses among this text and the next two by the moment at which the difference was
// noticed: here the change was still written, while in the other two no file or no print was made.
const QString TfrmR_Distrib::kRowsChangedWritten = QStringLiteral(
    "Розподіл змінено в іншій копії програми після завантаження (його записи змінено, додано або вилучено). "
    "Зміну внесено в записи, які містить база розподілів; розподіл завантажено знову.");
const QString TfrmR_Distrib::kRowsChangedNoFile = QStringLiteral(
    "Розподіл змінено в іншій копії програми після завантаження (його записи змінено, додано або вилучено). "
    "Файл не записано; розподіл завантажено знову, відмітьте записи ще раз.");
const QString TfrmR_Distrib::kRowsChangedNoPrint = QStringLiteral(
    "Розподіл змінено в іншій копії програми після завантаження (його записи змінено, додано або вилучено). "
    "Нічого не надруковано; розподіл завантажено знову.");

namespace {

const QString kVdd = QStringLiteral("Vdd.dbf");
const QString kVddArh = QStringLiteral("VddArh.dbf");
// The template gives the columns three times over: for an empty working set, for the column lists
// of the INSERT statements, and for Vdd.dbf itself when emptyVdd() replaces it.
const QString kZvdd = QStringLiteral("Zvdd.Dbf");
// A null cell counts as 0, just as IFNULL(NRGL, 0) does in the queries, so a row without a number
// and a row numbered 0 are treated alike.
qint64 intOf(const QVariant& v) { return v.isNull() ? 0 : v.toLongLong(); }

// The working set's columns when Vdd.dbf is empty: the record number, the running number and the
// table's own columns, so a dialog can post into a set that was opened empty.
QVector<MemField> emptyFields() { return distr::workingFields(kZvdd, distr::kRecNoColumn, distr::kRecIdColumn); }

GridColumn column(const QString& field, const QString& caption, int width, GridColumn::Kind kind, bool readOnly = false) {
    return distr::gridColumn(field, caption, width, kind, readOnly);
}

}  // namespace

namespace distr {
// The list is built once, on the first call, in the template's field order. The copies between
// Vdd.dbf and VddArh.dbf name these columns on both sides, so they don't depend on the two tables
// having the same physical column order.
const QStringList& vddColumns() {
    static const QStringList columns = [] {
        QStringList out;
        for (const dbf::Field& f : schema::findTable(QStringLiteral("Zvdd.Dbf"))->fields)
            out << f.name;
        return out;
    }();
    return columns;
}
}  // namespace distr

// --- the command ------------------------------------------------------------------------------

void ShowR_Distrib() {
    distr::RegisterWindow::requireObl(TfrmR_Distrib::kNoObl);
    TfrmR_Distrib frmR_Distrib;
    // Called by hand before the modal loop, so the rows, the header and the archive menu are in
    // place when the user first sees the window.
    frmR_Distrib.FormShow();
    ia::ui().runModal(&frmR_Distrib);
}

// --- the window -------------------------------------------------------------------------------

TfrmR_Distrib::TfrmR_Distrib(QWidget* parent) : distr::RegisterWindow(parent, distr::kRecNoColumn, distr::kRecIdColumn) {
    build();
    // Registered after build(), so code that gets the window from distribRegister() finds its
    // fields already made.
    distr::setDistribRegister(this);
}

TfrmR_Distrib::~TfrmR_Distrib() {
    // Withdrawn only when this window is still the registered one; otherwise closing it would drop
    // the registration of a window opened later.
    if (distr::distribRegister() == this)
        distr::setDistribRegister(nullptr);
}

// settings().VidB is read here for the caption, the hints and the set of columns. Since build()
// runs once, from the constructor, a later change of that setting doesn't alter a window that is
// already open.
void TfrmR_Distrib::build() {
    setObjectName(QStringLiteral("frmR_Distrib"));
    setWindowTitle(settings().VidB == u"ДБ" ? kCaptionDb : kCaption);
    setSizeGripEnabled(true);

    acNew = makeAction("acNew", QStringLiteral("Новий"), QStringLiteral("Створити новий розподіл"));
    acLoad = makeAction("acLoad", QStringLiteral("Завантажити"));
    acInsert = makeAction("acInsert", QStringLiteral("Додати"), QStringLiteral("Додати запис до розподілу"));
    acSigners = makeAction("acSigners", QStringLiteral("Заміна реквізитів"),
                       QStringLiteral("Заміна реквізитів підписувачів в поточному розподілі згідно заданим в налаштуванні"));
    acDelete = makeAction("acDelete", QStringLiteral("Вилучити"));
    acEnabled = makeAction("acEnabled", QStringLiteral("Відмітити"), QStringLiteral("Відмітити запис"));
    acEnableAll = makeAction("acEnableAll", QStringLiteral("Відмітити всі записи "), QStringLiteral("Відмітити всі записи в розподілі"));
    acRecallAll = makeAction("acRecallAll", QStringLiteral("Зняти відмітку"), QStringLiteral("Зняти відмітку з записів в розподілі"));
    acSaveVdd = makeAction("acSaveVdd", QStringLiteral("Записати"), QStringLiteral("Записати відмічені записи в файл"));
    acPrintDistr = makeAction("acPrintDistr", QStringLiteral("Друк"), QStringLiteral("Друк розподілу"));
    acHelp = makeAction("acHelp", QStringLiteral("Допомога"));
    acExit = makeAction("acExit", QStringLiteral("Вихід"));
    if (settings().VidB == u"ДБ") {
        acSaveVdd->setToolTip(QStringLiteral("Записати відмічені записи в файл VDD.dbf"));
        acSaveVdd->setStatusTip(acSaveVdd->toolTip());
    }

    setShortcuts();
    routeShared();
    // The 0 means that no archived number was chosen: acExecExecute() then shows Vdd.dbf as it
    // stands, whereas the entries of the archive menu pass the number to be loaded.
    route(acLoad, [this] { acExecExecute(0); });
    route(acSigners, [this] { ToolButton11Click(); });
    route(acSaveVdd, [this] { acSaveVddClick(); });
    route(acHelp, [] { ShowR_DistrHlp(); });

    pmArchive = new QMenu(this);
    pmArchive->setObjectName(QStringLiteral("pmArchive"));
    tbArchive = new QToolButton;
    tbArchive->setObjectName(QStringLiteral("tbArchive"));
    tbArchive->setText(QStringLiteral("Розподіл з архіву"));
    tbArchive->setToolTip(
        QStringLiteral("Вибір розподілу з архівної бази для перегляду та створення нового розподілу"));
    tbArchive->setStatusTip(tbArchive->toolTip());
    ToolBars::setDropDownMenu(tbArchive, pmArchive);

    makeToolBar();
    for (QAction* a : {acInsert, acSigners, acDelete, acEnabled, acEnableAll, acRecallAll, acSaveVdd, acPrintDistr})
        ToolBar1->addAction(a);
    ToolBar1->addWidget(tbArchive);
    ToolBar1->addAction(acHelp);
    ToolBar1->addAction(acExit);
    // Neither this action nor acLoad is in the list added to the toolbar above. Adding them to the
    // window lets their shortcuts work while it is active.
    addAction(acNew);
    addAction(acLoad);

    buildGridMenu();

    // Header.
    QToolButton* btNew = makeNewButton();
    makeAccountEdit();
    connect(cxAccountEdit, &ButtonEdit::buttonClicked, this, [this] {
        ia::guarded([this] {
            const PickResult r = SelectAccD(cxAccountEdit->text());
            if (r.Confirmed && r.Code != cxAccountEdit->text()) {
                // QLineEdit::setText() emits no editingFinished and clears the modified flag, so
                // the handler below would not notice a picked account; cxAccountChange() is
                // therefore called directly. Picking the code already shown does nothing.
                cxAccountEdit->setText(r.Code);
                cxAccountChange();
            }
        });
    });
    // The account is taken when it is left or picked, as in the orders register: a handler on every
    // keystroke would refuse the first digit and send the next keys into its box.
    connect(cxAccountEdit, &QLineEdit::editingFinished, this, [this] {
        // Qt can emit editingFinished twice for one entry, on Enter and again when the focus
        // leaves, for instance to a message box. The flag is cleared before the account is
        // processed, so the second signal finds nothing to do.
        if (cxAccountEdit->isModified()) {
            cxAccountEdit->setModified(false);
            ia::guarded([this] { cxAccountChange(); });
        }
    });
    cxSkEdit = new QLineEdit;
    cxSkEdit->setObjectName(QStringLiteral("cxSk"));
    cxSkEdit->setReadOnly(true);
    makeBudgetEdit();
    cxDk = new RadioGroup;
    cxDk->setObjectName(QStringLiteral("cxDk"));
    cxDk->setItems({QStringLiteral("асигнування"), QStringLiteral("кредитування")});
    cxDk->setEnabled(false);
    BaseNumEdit = new QSpinBox;
    BaseNumEdit->setObjectName(QStringLiteral("BaseNum"));
    // The 0 stands for "no number yet" and has to be displayable, although BaseNumExit() refuses
    // to accept it from the user.
    BaseNumEdit->setRange(0, 99999);
    BaseNumEdit->setToolTip(QStringLiteral("Номер розподілу в файлі VDD.dbf"));
    connect(BaseNumEdit, &QSpinBox::editingFinished, this, [this] { ia::guarded([this] { BaseNumExit(); }); });
    makeDateEdit();
    // The number and the date of a distribution can always be edited.
    cxDaglEdit->setEnabled(true);

    auto* header = new QHBoxLayout;
    header->addWidget(btNew);
    auto* form1 = new QFormLayout;
    form1->addRow(QStringLiteral("Рахунок"), cxAccountEdit);
    form1->addRow(QStringLiteral("Фонд"), cxSkEdit);
    form1->addRow(QStringLiteral("Код бюджету"), cxBudgetEdit);
    auto* form2 = new QFormLayout;
    form2->addRow(QStringLiteral("Номер розподілу"), BaseNumEdit);
    form2->addRow(QStringLiteral("Дата розподілу"), cxDaglEdit);
    header->addLayout(form1, 2);
    header->addWidget(cxDk);
    header->addLayout(form2, 1);

    // The working set gets its columns before it is attached to the grid, so the grid columns
    // defined below have fields to refer to even while there are no rows.
    dm->dxMemR_DR.setFields(emptyFields());
    cxGrid1 = new DataGrid;
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setTable(&dm->dxMemR_DR);
    cxGrid1->setMode(DataGrid::Mode::Edit);
    QVector<GridColumn> cols;
    GridColumn s2 = column(QStringLiteral("S2"), QStringLiteral("Сума на оплату рах."), 100, GridColumn::Money);
    s2.format = DataGrid::kopecksFormat();
    s2.footerSum = true;
    s2.footerFormat = DataGrid::kopecksFormat();
    // The recipient's name keeps the letters of the book it came from (the print reads it through
    // the fix-up): shown as the print reads it, and a name typed here kept as it reads back.
    GridColumn polut = column(QStringLiteral("POLUT"), QStringLiteral("Назва організації одержувача"), 200, GridColumn::Text);
    polut.shown = FixUkrLetters;
    polut.stored = StoredUkrLetters;
    cols << distr::stateColumn() << column(distr::kRecIdColumn, QStringLiteral("№ з/п"), 50, GridColumn::Integer, true)
         << column(QStringLiteral("UZL"), QStringLiteral("Код ГУЗЛВ"), 60, GridColumn::Integer)
         << column(QStringLiteral("NOB"), QStringLiteral("Назва ГУЗЛВ"), 160, GridColumn::Text, true)
         << column(QStringLiteral("VZL"), QStringLiteral("Код УЗЛ"), 60, GridColumn::Integer)
         << column(QStringLiteral("NRA"), QStringLiteral("Назва УЗЛ"), 160, GridColumn::Text, true)
         << column(QStringLiteral("KPOL"), QStringLiteral("КПОЛ"), 60, GridColumn::Integer)
         << column(QStringLiteral("KOKPO"), QStringLiteral("Код за ЕДРПОУ"), 90, GridColumn::Text)
         << polut
         << column(QStringLiteral("MFO"), QStringLiteral("МФО"), 60, GridColumn::Integer)
         << column(QStringLiteral("NAZB"), QStringLiteral("Назва банку"), 160, GridColumn::Text)
         << column(QStringLiteral("NLSK"), QStringLiteral("№ рахунку"), 110, GridColumn::Text);
    // The two conditions overlap: "ДБ" shows KPK without KFK, "ТКВМБ" shows KFK without KPK, and
    // another value, such as "ПКВМБ", shows both.
    if (settings().VidB != u"ТКВМБ")
        cols << column(QStringLiteral("KPK"), QStringLiteral("КПК"), 70, GridColumn::Integer);
    if (settings().VidB != u"ДБ")
        cols << column(QStringLiteral("KFK"), QStringLiteral("КФК"), 60, GridColumn::Integer);
    cols << column(QStringLiteral("KEKV"), QStringLiteral("КЕКВ"), 50, GridColumn::Integer)
         << distr::transferColumn(QStringLiteral("S1")) << s2
         << column(QStringLiteral("NAZ"), QStringLiteral("Примітка"), 200, GridColumn::Text);
    cxGrid1->setColumns(cols);
    // The four fields named here are the ones cellPicker() has a branch for; a new pick field
    // needs a change in both places.
    setCellRules(cols, {QStringLiteral("UZL"), QStringLiteral("VZL"), QStringLiteral("MFO"), QStringLiteral("NLSK")});
    placeAll(header);
}

MemTable& TfrmR_Distrib::rows() const { return dm->dxMemR_DR; }

// --- DistribContext ---------------------------------------------------------------------------

QString TfrmR_Distrib::BaseNum() const { return QString::number(BaseNumEdit->value()); }
QString TfrmR_Distrib::cxAccount() const { return cxAccountEdit->text(); }
QString TfrmR_Distrib::cxDagl() const { return cxDaglEdit->text(); }
QString TfrmR_Distrib::cxBudget() const { return cxBudgetEdit->text(); }
QString TfrmR_Distrib::cxSk() const { return cxSkEdit->text(); }

// --- helpers ----------------------------------------------------------------------------------

QString TfrmR_Distrib::table(const QString& name) const { return sql::Connection::tableName(name); }

// The answer comes from m_archive as last read, not from the table. Code that decides what to
// store must call rereadArchive() first, or it misses a number that another copy has just
// archived.
bool TfrmR_Distrib::inArchive(int num) const {
    for (const TNumDate& d : m_archive)
        if (d.Num == num)
            return true;
    return false;
}

// Yields one entry for each pair of number and date, so a number whose rows carry two dates
// appears twice in the menu. The order by NRGL matters beyond the display: nextNumber() takes the
// last entry as the highest number.
QVector<TNumDate> TfrmR_Distrib::readArchive() const {
    sql::Query q(dm->data(), QStringLiteral("SELECT DISTINCT NRGL, DAGL FROM %1 ORDER BY NRGL, DAGL").arg(table(kVddArh)));
    q.exec();
    QVector<TNumDate> list;
    for (int r = 0; r < q.rowCount(); ++r)
        list << TNumDate{int(intOf(q.value(r, 0))), q.value(r, 1).toDate()};
    return list;
}

void TfrmR_Distrib::FillArchiveMenu() {
    m_archive = readArchive();
    fillMenu();
}

void TfrmR_Distrib::fillMenu() {
    if (m_archive.isEmpty())
        return;
    pmArchive->clear();
    for (const TNumDate& d : m_archive) {
        QAction* a = pmArchive->addAction(QStringLiteral("№") + QString::number(d.Num) + QStringLiteral(" від ") +
                                          text::shortDate(d.Date));
        // The number is copied into the handler because d refers to an element of m_archive, and
        // rereadArchive() may replace that list long before the entry is clicked.
        const int num = d.Num;
        connect(a, &QAction::triggered, this, [this, num] { ia::guarded([this, num] { acExecExecute(num); }); });
    }
}

// Both lists come from the same ordered query, so comparing them element by element is enough to
// see a change, and the menu is rebuilt only when there is one.
void TfrmR_Distrib::rereadArchive() {
    QVector<TNumDate> list = readArchive();
    if (list == m_archive)
        return;
    m_archive = std::move(list);
    fillMenu();
}

// Takes the highest archived number plus one: 1 for an empty archive, 8 for an archive of 3 and 7,
// without filling the gap. Vdd.dbf is not consulted, so the current distribution must be archived
// and the list reread before its number counts.
int TfrmR_Distrib::nextNumber() const { return (m_archive.isEmpty() ? 0 : m_archive.last().Num) + 1; }

// Returns the different numbers found in Vdd.dbf in ascending order, with a missing number given
// as 0. An empty list means an empty table, and callers compare the result with a list holding
// just the expected number, so a mixture of numbers doesn't pass for a match.
QList<int> TfrmR_Distrib::storedNumbers() const {
    sql::Query q(dm->data(), QStringLiteral("SELECT DISTINCT IFNULL(NRGL, 0) FROM %1").arg(table(kVdd)));
    q.exec();
    QList<int> out;
    for (int r = 0; r < q.rowCount(); ++r)
        out << int(intOf(q.value(r, 0)));
    std::sort(out.begin(), out.end());
    return out;
}

// Tells whether the grid still has rows that came from the table. A row without a record number
// has not been stored, and rows with KVKD 3 are passed over; this is how setAsideElsewhere()
// recognises a distribution that was emptied in this window.
bool TfrmR_Distrib::showsStoredRows() const {
    const MemTable& ws = dm->dxMemR_DR;
    if (ws.fieldIndex(distr::kRecNoColumn) < 0)
        return false;
    for (int r = 0; r < ws.rowCount(); ++r)
        if (!ws.value(r, distr::kRecNoColumn).isNull() && intOf(ws.value(r, QStringLiteral("KVKD"))) != 3)
            return true;
    return false;
}

// Replaces Vdd.dbf with a copy of the empty template, or creates it when the folder has none, then
// empties the rows in memory. Nothing is kept here, so callers run archiveCurrent() first.
void TfrmR_Distrib::emptyVdd() {
    const QString folder = dm->dataDir();
    const QString zvdd = files::resolve(folder + u'/' + kZvdd);
    const QString vdd = files::findTableFile(folder, kVdd);
    if (vdd.isEmpty()) {
        // No table to wait for: the template's checked copy makes it.
        schema::copyTemplateFor(zvdd, folder + u'/' + kVdd, kVdd);
    } else {
        // Emptied only from a template with every column the table has.
        schema::requireKeepsColumns(vdd, zvdd, schema::UnreadableTable::Allowed);
        dbf::TableReplacement empty(vdd, QStringLiteral("empty"));
        empty.copyFrom(zvdd);
        empty.commit();
    }
    // The working set and the record of rows as read are emptied together; if one kept its rows,
    // the window would later compare them with an empty table.
    dm->dxMemR_DR.setFields(emptyFields());
    readRecords().takeAll(dm->dxMemR_DR);
}

// Copies each numbered distribution of Vdd.dbf into the archive and leaves Vdd.dbf as it is. With
// replace false, a number already archived is left untouched; with replace true, its archived copy
// is brought up to date. The result is true when VddArh.dbf changed, and the caller must then
// reread m_archive.
bool TfrmR_Distrib::archiveCurrent(bool replace) {
    sql::Connection& db = dm->data();
    const QString cols = distr::vddColumns().join(QStringLiteral(", "));
    const QString append = QStringLiteral("INSERT INTO %1 (%3) SELECT %3 FROM %2 WHERE IFNULL(NRGL, 0) = :n")
                               .arg(table(kVddArh), table(kVdd), cols);
    bool changed = false;
    // Vdd.dbf holds one distribution; should it hold rows of several numbers, each is set aside.
    for (const int num : storedNumbers()) {
        // Rows without a number are not archived: the archive is searched by number, and 0 is what
        // the window uses for "none".
        if (num == 0)
            continue;
        const QVariantMap n{{QStringLiteral("n"), num}};
        if (!inArchive(num)) {
            // The INSERT stands to the left of the || on purpose. With changed first,
            // short-circuit evaluation would skip the copy for every number after the first one
            // archived.
            changed = Tdm::execute(db, append, n) > 0 || changed;
            continue;
        }
        if (!replace)
            continue;
        // The number is archived: the copy there is replaced when the rows have changed since, so
        // rows added to (or edited in) a loaded distribution are not lost when it is set aside.
        sql::Query cur(db, QStringLiteral("SELECT %1 FROM %2 WHERE IFNULL(NRGL, 0) = :n").arg(cols, table(kVdd)));
        cur.bind(QStringLiteral("n"), num);
        cur.exec();
        sql::Query old(db, QStringLiteral("SELECT rowid, %1 FROM %2 WHERE NRGL = :n AND IFNULL(KVKD, 0) = 0").arg(cols, table(kVddArh)));
        old.bind(QStringLiteral("n"), num);
        old.exec();
        // Different row counts settle the question without comparing cells. Otherwise the rows are
        // compared in the order the two queries return them, so the same rows in another order
        // count as changed and merely cause a fresh copy.
        bool same = cur.rowCount() == old.rowCount();
        // The archive query has rowid as its first column, hence c + 1: column 0 of the current
        // row is compared with column 1 of the archived one.
        for (int r = 0; same && r < cur.rowCount(); ++r)
            for (int c = 0; same && c < cur.columnCount(); ++c)
                same = cur.value(r, c) == old.value(r, c + 1);
        if (same)
            continue;
        // The record ids of the old copy are collected before the new rows are appended. Both sets
        // carry the same number, so deleting by number afterwards would remove the new rows too.
        // All archived rows of the number are taken here, not just those with KVKD 0 used in the
        // comparison.
        sql::Query all(db, QStringLiteral("SELECT rowid FROM %1 WHERE NRGL = :n").arg(table(kVddArh)));
        all.bind(QStringLiteral("n"), num);
        all.exec();
        // The new copy goes in before the old one is deleted, so an error between the two steps
        // leaves the archive with too many rows rather than with none.
        Tdm::execute(db, append, n);
        for (int r = 0; r < all.rowCount(); ++r)
            Tdm::execute(db, QStringLiteral("DELETE FROM %1 WHERE rowid = :rec AND NRGL = :n").arg(table(kVddArh)),
                         {{QStringLiteral("rec"), all.value(r, 0)}, {QStringLiteral("n"), num}});
        changed = true;
    }
    return changed;
}

// Prepares the header alone; the number is set separately by setNumber(), and no table is touched.
// The budget code is the part of BUDG before the first dash, so a text such as "12-name" gives
// "12".
void TfrmR_Distrib::newHeader() {
    cxAccountEdit->setEnabled(true);
    cxDaglEdit->setEnabled(true);
    cxDk->setEnabled(true);
    cxBudgetEdit->setText(settings().BUDG.section(u'-', 0, 0));
    cxDk->setItemIndex(0);
    cxDaglEdit->setDate(today());
    // The new distribution's date: leaving the field without a change writes nothing.
    m_date = cxDaglEdit->date();
}

void TfrmR_Distrib::setNumber(int num) {
    {
        const QSignalBlocker block(BaseNumEdit);
        BaseNumEdit->setValue(num);
    }
    // m_num follows the box, so when the user next leaves the field BaseNumExit() sees an
    // unchanged number and writes nothing.
    m_num = num;
}

// Shows Vdd.dbf again and decides what an empty table means. If the number shown is neither 0 nor
// archived, it belongs to a distribution that has no rows yet, and the header stays. Otherwise a
// new distribution begins: with 7 shown and 7 the last number in the archive, the header turns to
// 8. The archive list must be fresh when this is called.
void TfrmR_Distrib::refresh() {
    loadCurrent();
    noteLoaded();
    if (!dm->dxMemR_DR.isEmpty() || (m_num != 0 && !inArchive(m_num)))
        return;
    // Emptied after its distribution was set aside: a new one stands there.
    newHeader();
    setNumber(nextNumber());
}

// m_loaded remembers the number of an archived distribution that is shown with rows, and is 0 in
// other cases. setAsideElsewhere() needs it later, when those rows may have been deleted and the
// grid alone can't tell where they came from.
void TfrmR_Distrib::noteLoaded() { m_loaded = !dm->dxMemR_DR.isEmpty() && inArchive(m_num) ? m_num : 0; }

QString TfrmR_Distrib::changedElsewhereText(int shown, bool andNew) {
    QString text = QStringLiteral("Поточний розподіл змінено в іншій копії програми: це розподіл №%1, його показано в реєстрі.")
                       .arg(shown);
    if (andNew)
        text += QStringLiteral("\r\nЩоб перенести його в архів і розпочати новий розподіл, натисніть \"Новий\" ще раз.");
    return text;
}

bool TfrmR_Distrib::showsOtherCurrent(const QList<int>& numbers, bool onNew) {
    // An empty table is not another distribution, and neither is the single number shown. With 7
    // shown, a result of {8} or of {7, 8} makes the window reload.
    if (numbers.isEmpty() || numbers == QList<int>{m_num})
        return false;
    refresh();
    // The list is sorted, so when there are several numbers the message names the lowest.
    ia::ui().message(changedElsewhereText(numbers.first(), onNew));
    return true;
}

QString TfrmR_Distrib::setAsideElsewhereText(int old, int current) {
    return QStringLiteral("Розподіл №%1 уже перенесено в архів в іншій копії програми; поточним став новий розподіл №%2.")
        .arg(old)
        .arg(current);
}

// True when the table is empty and the number shown is in the archive, which is the state "Новий"
// in another copy leaves behind. The exception depends on m_loaded: if 7 was loaded from the
// archive and the grid has no stored rows left, the table is empty through this window's own
// deletions and 7 stays current.
bool TfrmR_Distrib::setAsideElsewhere(const QList<int>& numbers) const {
    // A loaded archived distribution whose rows this window deleted may go on: rows may be added.
    return numbers.isEmpty() && m_num != 0 && inArchive(m_num) && !(m_loaded == m_num && !showsStoredRows());
}

// Tells whether the stored state still belongs to the distribution on screen. On false the window
// has already been refreshed and the user told, so the caller just gives up its change. An empty
// table with a number not yet archived passes, since that is a new distribution before its first
// row.
bool TfrmR_Distrib::stillShown() {
    rereadArchive();
    const QList<int> numbers = storedNumbers();
    if (showsOtherCurrent(numbers, false))
        return false;
    if (!setAsideElsewhere(numbers))
        return true;
    // Another copy pressed "Новий": this window shows the new distribution, as that copy does, and
    // says what "Новий" says to the copy that came second.
    const int old = m_num;
    // refresh() may move the window to the next free number, which is why the old number was put
    // aside for the message first.
    refresh();
    ia::ui().message(setAsideElsewhereText(old, m_num));
    return false;
}

QString TfrmR_Distrib::recordTable() const { return table(kVdd); }
// The archive is listed as well because a change can reach it too: BaseNumExit() archives the
// distribution under its old number before renumbering it.
QStringList TfrmR_Distrib::saveTables() const { return {kVdd, kVddArh}; }
void TfrmR_Distrib::reload() { refresh(); }
QString TfrmR_Distrib::recordChangedText() const { return kRecordChanged; }

qint64 TfrmR_Distrib::storedRowCount() const {
    // Vdd.dbf holds the distribution shown alone (stillShown): each of its records is a row.
    sql::Query q(dm->data(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(table(kVdd)));
    q.exec();
    return intOf(q.value(0, 0));
}

QString TfrmR_Distrib::staleText(StaleAt at) const {
    switch (at) {
    case StaleAt::Written: return kRowsChangedWritten;
    case StaleAt::File: return kRowsChangedNoFile;
    case StaleAt::Print: return kRowsChangedNoPrint;
    }
    return {};
}

// Decides whether a row numbered num may be added and returns the refusal's text, empty when it
// may. The row's number was fixed when the dialog was filled, so it can lag behind both the table
// and the register. For example, a row for 7 is refused once Vdd.dbf holds 8, and the text names
// №8.
QString TfrmR_Distrib::rowRefusal(int num) {
    rereadArchive();
    const QList<int> numbers = storedNumbers();
    const QString head = QStringLiteral("Запис до розподілу №%1 не внесено: ").arg(num);
    const QString tail = QStringLiteral("\r\nРеєстр оновлено. Закрийте вікно введення й додайте запис знову.");
    if (!numbers.isEmpty()) {
        // The table must hold the row's number and no other; a mixture that includes it is refused
        // as well, because the row could not be told to belong to the current distribution.
        if (numbers == QList<int>{num})
            return {};
        QStringList shown;
        for (const int n : numbers)
            shown << QStringLiteral("№") + QString::number(n);
        return head + QStringLiteral("в іншій копії програми поточним став розподіл %1.").arg(shown.join(QStringLiteral(", "))) +
               tail;
    }
    // Vdd.dbf is empty: the row begins the distribution the register shows, unless that was set
    // aside meanwhile (a loaded archived one whose rows this window deleted may go on).
    if (num != m_num)
        return head + QStringLiteral("реєстр показує розподіл №%1.").arg(m_num) + tail;
    if (!setAsideElsewhere(numbers))
        return {};
    return head +
           QStringLiteral("в іншій копії програми цей розподіл перенесено в архів і розпочато новий розподіл №%1.")
               .arg(nextNumber()) +
           tail;
}

void TfrmR_Distrib::setFund(const QVariant& sk) {
    MemTable& funds = dm->dxMemR_SK;
    // Without the fund book, or when the code is not in it, the text already in the field stays. A
    // code that is found is shown with its name, as "1-name".
    if (funds.fieldIndex(QStringLiteral("SK")) < 0)
        return;
    const int row = funds.findRow(QStringLiteral("SK"), {sk});
    if (row < 0)
        return;
    cxSkEdit->setText(QString::number(intOf(sk)) + u'-' + funds.value(row, QStringLiteral("NSK")).toString());
}

void TfrmR_Distrib::loadCurrent() {
    MemTable& ws = dm->dxMemR_DR;
    ws.setFields(emptyFields());
    // The SELECT supplies the record id and a placeholder 0 for the running number in front of the
    // table's own columns, the same two extra columns that emptyFields() names. numberRows()
    // replaces the zeros once the rows are in.
    Tdm::load(ws, dm->data(),
              QStringLiteral("SELECT rowid AS %1, 0 AS %2, * FROM %3").arg(distr::kRecNoColumn, distr::kRecIdColumn, table(kVdd)));
    // With no rows the template's columns are put back, so a dialog can still add a row, and the
    // header is not touched. Callers that need a new header for an empty table, such as refresh(),
    // see to it themselves.
    if (ws.rowCount() == 0) {
        ws.setFields(emptyFields());
        readRecords().takeAll(ws);
        return;
    }
    distr::numberRows(ws, distr::kRecIdColumn);
    // The rows are recorded after numbering, so the record and the working set hold the same
    // running numbers. The header comes last because it reads the current row.
    readRecords().takeAll(ws);
    headerFill();
}

// Fills the header from the current row alone, relying on all rows of a distribution sharing the
// same account, budget, number and date.
void TfrmR_Distrib::headerFill() {
    MemTable& ws = dm->dxMemR_DR;
    setFund(ws.value(QStringLiteral("SK")));
    const QSignalBlocker block(cxAccountEdit);
    cxAccountEdit->setText(ws.text(QStringLiteral("NLSA")));
    // A distribution opened shows its account and its kind without letting them be changed; the
    // grid's checks of a recipient need the credit accounts of that account.
    cxAccountEdit->setEnabled(false);
    cxDk->setEnabled(false);
    // Must follow the setting of the account field, because loadCreditAccounts() looks up the
    // account by the text in that field.
    loadCreditAccounts();
    cxBudgetEdit->setText(ws.text(QStringLiteral("BUDGET")));
    BaseNumEdit->setValue(int(intOf(ws.value(QStringLiteral("NRGL")))));
    cxDaglEdit->setDate(ws.date(QStringLiteral("DAGL")));
    // A DK of 10 selects the first choice, and every other value, including a missing one, selects
    // the second.
    cxDk->setItemIndex(intOf(ws.value(QStringLiteral("DK"))) == 10 ? 0 : 1);
    // The number and the date are taken back from the fields rather than from the row, so the exit
    // checks compare like with like and leaving an unchanged field writes nothing.
    m_num = BaseNumEdit->value();
    m_date = cxDaglEdit->date();
}

// --- opening and closing ----------------------------------------------------------------------

void TfrmR_Distrib::FormShow() {
    // A book that could not be read has shown its message; the register opens with what it has.
    (void)dm->prepareBook(Book::AccD);
    // The fund book has to be there before loadCurrent(), because headerFill() looks up the fund's
    // name in it and shows nothing when the book has no columns.
    if (dm->dxMemR_SK.fieldCount() == 0)
        dm->prepareBook(Book::RSK);
    try {
        loadCurrent();
    } catch (const std::exception& e) {
        // Rows read in part are dropped from both copies in memory, so the window opens as an
        // empty register after telling the user of the failure.
        dm->dxMemR_DR.setFields(emptyFields());
        readRecords().takeAll(dm->dxMemR_DR);
        ia::ui().message(sql::loadFailureText(e, kBadFile));
    }
    FillArchiveMenu();
    // Can't run earlier: it needs the number set by headerFill() and the archive list just read by
    // FillArchiveMenu().
    noteLoaded();
    const QString dept = vzlRegion(settings().cxObl);
    // At levels 2 and 3 the book of VZL codes is loaded here for the user's own region. The grid
    // later reloads it for the UZL of the row being edited.
    if (settings().cxRiv == u"2" || settings().cxRiv == u"3")
        Tdm::load(dm->dxMemR_Vzl, dm->ndi(), dmsql::qrSelVzl, {{QStringLiteral("paUzl"), dept.toInt()}});
    dm->readBook(dm->dxMemR_FPO, dm->data(), QStringLiteral("Fpo.dbf"), [&] { dm->SelFpo(dept.toInt()); });
    // The user starts on the rows: the account waits for "Новий", which gives the number and the
    // date too. The number of an empty register (0) refuses to be left, so a start there would
    // stop the first "Новий" with its error.
    cxGrid1->setFocus();
}

// These tables belong to dm, not to the window, so they would otherwise keep their rows after it
// closes. The books of accounts are filled again when the register is next opened.
void TfrmR_Distrib::acExitExecute() {
    dm->dxMemR_Vzl.clear();
    dm->dxMemAccD.clear();
    dm->dxMemAccKr.clear();
    dm->dxMemR_DR.setFields(emptyFields());
    readRecords().takeAll(dm->dxMemR_DR);
    reject();
}

// --- account ----------------------------------------------------------------------------------

void TfrmR_Distrib::cxAccountChange() {
    // An account found in the book gives its fund to the header. An unknown one is reported and
    // the fund's text stays, but the credit accounts are still reloaded, so they don't remain
    // those of the previous account.
    MemTable& acc = dm->dxMemAccD;
    const QString account = cxAccountEdit->text();
    if (acc.fieldIndex(QStringLiteral("ACCOUNT")) >= 0 && acc.locate(QStringLiteral("ACCOUNT"), {account}))
        setFund(acc.value(QStringLiteral("SK")));
    else
        ErrorMessage(QStringLiteral("Рахунок ") + account + QStringLiteral(" не внесено в довідник рахунків для розподілу!"));
    loadCreditAccounts();
}

// Loads the credit accounts that fit the KPK and SK of the account in the header; for an account
// not in the book both are passed as null. A failure is shown here and not thrown, so headerFill()
// can go on to fill the remaining fields.
void TfrmR_Distrib::loadCreditAccounts() {
    MemTable& acc = dm->dxMemAccD;
    try {
        const bool has = acc.fieldIndex(QStringLiteral("ACCOUNT")) >= 0 &&
                         acc.locate(QStringLiteral("ACCOUNT"), {cxAccountEdit->text()});
        dm->SelAccKr(accDisKrMasks(settings().VidB), has ? acc.value(QStringLiteral("KPK")) : QVariant(),
                     has ? acc.value(QStringLiteral("SK")) : QVariant());
    } catch (const std::exception&) {
        ia::ui().message(kBadFile);
    }
}

// --- new, load --------------------------------------------------------------------------------

void TfrmR_Distrib::acNewExecute() {
    // The focus leaves the header first, while it still shows the distribution about to be set
    // aside: what leaving a field does (the date field's change) is done to that distribution, with
    // what the field holds, and never with the new header's date.
    cxAccountEdit->setEnabled(true);
    // The field was enabled just before because Qt doesn't give the focus to a disabled widget;
    // without that, the field being left would keep it and its exit handler would run later,
    // against the new header.
    cxAccountEdit->setFocus();
    newHeader();
    try {
        // One section spans both tables from rereading the archive to emptying Vdd.dbf, since the
        // new number and the decision to set rows aside both rest on what is read at its start.
        const SaveSection section(dm->data(), {kVdd, kVddArh});
        rereadArchive();
        const QList<int> numbers = storedNumbers();
        if (showsOtherCurrent(numbers, true))  // shown rather than set aside unseen
            return;
        // The rows shown are gone and their number archived: another copy did "Новий" first.
        const bool setAsideElsewhere = numbers.isEmpty() && showsStoredRows() && inArchive(m_num);
        // This number and the flag above are taken before emptyVdd() clears the rows and
        // setNumber() overwrites m_num; afterwards neither could be worked out.
        const int old = m_num;
        if (archiveCurrent(true))
            rereadArchive();
        // Comes after the archiving, so the number just set aside counts: with 6 the last in the
        // archive and 7 current, 7 is archived first and the new distribution gets 8.
        const int num = nextNumber();
        // The table is emptied only after archiveCurrent() has copied its rows; an exception there
        // goes straight to the handler below and Vdd.dbf keeps them.
        emptyVdd();
        setNumber(num);
        m_loaded = 0;
        if (setAsideElsewhere)
            ia::ui().message(setAsideElsewhereText(old, num));
    } catch (...) {
        failedLoad(kBadFile);  // a full disk is told by the error box, not as a bad file
    }
}

void TfrmR_Distrib::acExecExecute(int num) {
    try {
        const SaveSection section(dm->data(), {kVdd, kVddArh});
        rereadArchive();
        if (num == 0) {
            // "Завантажити" without a chosen distribution: set the current one aside when its
            // number is not archived yet, then show Vdd.dbf as it stands, or, when another copy has
            // set the distribution shown aside, the new one begun there.
            const bool setAside = setAsideElsewhere(storedNumbers());
            // An existing archived copy is left alone here, since Vdd.dbf is not going to be
            // emptied and the edits made since then stay in it.
            if (archiveCurrent(false))
                rereadArchive();
            const int old = m_num;
            refresh();
            if (setAside)
                ia::ui().message(setAsideElsewhereText(old, m_num));
            return;
        }
        // Vdd.dbf is about to be emptied, so an outdated archived copy is replaced first. This
        // also covers choosing the number that is already current: its edits reach the archive and
        // come back from there with the rows.
        const bool archived = archiveCurrent(true);
        emptyVdd();
        // Just the rows with KVKD 0 are brought back, the same ones archiveCurrent() compares on
        // the archive side when it looks for changes.
        Tdm::execute(dm->data(),
                     QStringLiteral("INSERT INTO %1 (%3) SELECT %3 FROM %2 WHERE NRGL = :n AND IFNULL(KVKD, 0) = 0")
                         .arg(table(kVdd), table(kVddArh), distr::vddColumns().join(QStringLiteral(", "))),
                     {{QStringLiteral("n"), num}});
        if (archived)
            rereadArchive();
        loadCurrent();
        // Asks whether the number loaded is archived, so it must run after the list has been
        // reread and after headerFill() has set m_num.
        noteLoaded();
    } catch (...) {
        failedLoad(kBadFile);  // a full disk is told by the error box, not as a bad file
    }
}

// --- number and date --------------------------------------------------------------------------

void TfrmR_Distrib::cxDaglExit() {
    // m_date holds the date last loaded, written or given to a new distribution. Comparing with it
    // keeps a mere pass through the field from rewriting every row.
    const QDate d = cxDaglEdit->date();
    if (d == m_date)
        return;
    // The rows of the distribution shown, while Vdd.dbf still holds it.
    writeEveryRow(
        [&] {
            Tdm::execute(dm->data(),
                         QStringLiteral("UPDATE %1 SET DAGL = :d WHERE NRGL = :n AND IFNULL(KVKD, 0) = 0").arg(table(kVdd)),
                         {{QStringLiteral("d"), d}, {QStringLiteral("n"), m_num}});
            // Changed only after the UPDATE has gone through; if that throws, m_date keeps the old
            // date and the next exit from the field tries again.
            m_date = d;
            return true;
        },
        [&] {
            // The new date goes into the rows as read as well as into the rows shown. Otherwise
            // the window's own change would look like one made by another copy at the next
            // comparison with the table.
            readRecords().setInAll(QStringLiteral("DAGL"), d);
            distr::setInAllRows(dm->dxMemR_DR, QStringLiteral("DAGL"), d);
        });
}

void TfrmR_Distrib::BaseNumExit() {
    const int num = BaseNumEdit->value();
    // The refused 0 is replaced by the number in force and the focus returns to the field. The
    // register's own number can itself be 0 when nothing has been loaded or begun.
    if (num == 0) {
        ErrorMessage(kNoNumber);
        BaseNumEdit->setValue(m_num);
        BaseNumEdit->setFocus();
        return;
    }
    if (num == m_num)
        return;
    // Renumbered only while Vdd.dbf still holds the distribution shown: the rows of another
    // distribution would be missed, and rows set aside must not come back under another number.
    writeEveryRow(
        [&] {
            // The distribution is first archived under its old number, so renumbering leaves a
            // copy behind. With 7 shown and not archived, entering 9 puts 7 into the archive and
            // turns the rows of Vdd.dbf into 9.
            if (!inArchive(m_num) && archiveCurrent(false))
                rereadArchive();
            // Tested after the step above, against the list as it then stands. If 5 is entered and
            // 5 is archived, the box goes back to the old number and the false result tells
            // writeEveryRow() that no row was changed.
            if (inArchive(num)) {
                ErrorMessage(QStringLiteral("Розподіл за № ") + QString::number(num) +
                             QStringLiteral(" існує в архівній базі розподілів! Введіть інший номер розподілу."));
                const QSignalBlocker block(BaseNumEdit);
                BaseNumEdit->setValue(m_num);
                BaseNumEdit->setFocus();
                return false;
            }
            Tdm::execute(dm->data(),
                         QStringLiteral("UPDATE %1 SET NRGL = :n WHERE NRGL = :old AND IFNULL(KVKD, 0) = 0").arg(table(kVdd)),
                         {{QStringLiteral("n"), num}, {QStringLiteral("old"), m_num}});
            // m_num changes after the UPDATE, which needs the old number to find the rows.
            // m_loaded is cleared because the renumbered rows are no longer the archived
            // distribution they came from.
            m_num = num;
            m_loaded = 0;
            return true;
        },
        [&] {
            readRecords().setInAll(QStringLiteral("NRGL"), num);
            distr::setInAllRows(dm->dxMemR_DR, QStringLiteral("NRGL"), num);
        });
}

// --- rows -------------------------------------------------------------------------------------

void TfrmR_Distrib::acInsertExecute() {
    // Each row takes its money from the account in the header, so without one no dialog opens. The
    // exception carries the text for the user to whoever called the action.
    if (cxAccountEdit->text().trimmed().isEmpty())
        throw std::runtime_error(QString(kNoAccount).toStdString());
    settings().FormMode = 1;
    const QString riv = settings().cxRiv;
    try {
        // Levels 2 and 3 share one dialog and level 1 has its own; with another level nothing
        // opens.
        if (riv == u"2" || riv == u"3")
            EditDistrib(1);
        else if (riv == u"1")
            EditDistribR(1);
    } catch (const std::exception&) {
        // The dialogs show their own failures; what escapes them here is not reported again.
    }
}

void TfrmR_Distrib::acSaveDExecute(QObject* /*Sender*/) {
    const MemTable& ws = dm->dxMemR_DR;
    // Stores the row that a dialog has added to the working set. Most columns go in as they stand,
    // and the function passed here overrides the few that need other values. The number checked by
    // rowRefusal() is the row's own and not m_num, so a dialog filled before the register moved on
    // is noticed.
    storeCurrentRow(
        distr::vddColumns(),
        [&ws](sql::Query& q) {
            // Rows are stored with KVKD 0, the value by which the date change, the renumbering and
            // the loading from the archive select them.
            q.bind(QStringLiteral("KVKD"), 0);
            q.bind(QStringLiteral("NAZ"), ws.value(QStringLiteral("NAZ")).toString());
            if (network()) {
                q.bind(QStringLiteral("NAZB"), UkrIToLatin(ws.text(QStringLiteral("NAZB"))));
            } else {
                // When network() is false the bank's name, its code and the account are stored as
                // null, whatever the working set holds for them.
                q.bind(QStringLiteral("NAZB"), QVariant());
                q.bind(QStringLiteral("MFO"), QVariant());
                q.bind(QStringLiteral("NLSK"), QVariant());
            }
        },
        "no distribution row to store", kInserted,
        {[this, &ws] { return rowRefusal(int(intOf(ws.value(QStringLiteral("NRGL"))))); },
         [this] { refresh(); },
         {}});
}

void TfrmR_Distrib::acDeleteExecute() { deleteCurrentRow(kDeleteQuestion, true); }

// --- signers, print ---------------------------------------------------------------------------

void TfrmR_Distrib::ToolButton11Click() {
    MemTable& ws = dm->dxMemR_DR;
    if (ws.isEmpty())
        return;
    if (!ia::ui().warningYesNo(kSignersQuestion))
        return;
    const Settings& s = settings();
    // The signers are converted once and the same values go to the table, to the rows as read and
    // to the grid, so the three stay equal.
    const QVariantMap values{{QStringLiteral("FN"), UkrIToLatin(s.Ker)},
                             {QStringLiteral("PON"), UkrIToLatin(s.PKer)},
                             {QStringLiteral("FB"), UkrIToLatin(s.Buh)},
                             {QStringLiteral("POB"), UkrIToLatin(s.PBuh)}};
    // A failure (a signer longer than its column) is shown and the rows keep their signers. The
    // rows are those of the distribution shown, while Vdd.dbf still holds it.
    putSettings({&Settings::Ker, &Settings::PKer, &Settings::Buh, &Settings::PBuh}, [&] {
        writeEveryRow(
            [&] {
                // There is no condition on the number: every record of Vdd.dbf gets the new
                // signers, which rests on the table holding nothing but the distribution shown.
                Tdm::execute(dm->data(),
                             QStringLiteral("UPDATE %1 SET FN = :FN, PON = :PON, FB = :FB, POB = :POB").arg(table(kVdd)),
                             values);
                return true;
            },
            [&] {
                for (auto it = values.cbegin(); it != values.cend(); ++it)
                    readRecords().setInAll(it.key(), it.value());
                MemTable::FreezeGuard frozen(ws);
                for (int r = 0; r < ws.rowCount(); ++r)
                    for (auto it = values.cbegin(); it != values.cend(); ++it)
                        ws.setValue(r, ws.field(it.key()), it.value());
            });
    });
}

void TfrmR_Distrib::acSaveVddClick() {
    // The file takes the marked rows as shown: only while they are what Vdd.dbf holds.
    if (requireShownAsStored(StaleAt::File))
        distr::acSaveVddExecute(*this);
}

void TfrmR_Distrib::acPrintDistrExecute() {
    // A difference between the grid and the table stops the print before any form is chosen, so
    // paper never shows rows that have since changed in the table.
    if (!requireShownAsStored(StaleAt::Print))
        return;
    // Each print asks for its file and tells its own failures; whatever still escapes it is told
    // in the same words.
    distr::runPrint(settings().VidB == u"ДБ" ? PrintDistrPrDb : PrintDistrPr, distr::kPrintLoadError);
}

// --- grid editing -----------------------------------------------------------------------------

void TfrmR_Distrib::CheckField(const QString& fieldName, const QVariant& value) {
    // Checks one value against the rules of its column and gathers the faults, which are thrown
    // together at the end; returning normally means the value may be stored. Nothing is written
    // here. A column without a rule passes.
    MemTable& ws = dm->dxMemR_DR;
    const QString field = fieldName.toUpper();
    const qint64 n = intOf(value);
    QStringList faults;
    if (checkCommonField(field, value, faults)) {
        // checked as in the orders register
    } else if (field == u"UZL") {
        codeFault(faults, n, dm->dxMemR_Uzl, QStringLiteral("UZL"), "Відсутній код ГУЗЛВ !",
                  "Код ГУЗЛВ відсутній в довіднику!");
    } else if (field == u"VZL") {
        // The book must already hold the codes for the row's UZL, so both cellEdited() and
        // cellPicker() reload it before they call this check. Without network() the code is not
        // checked.
        if (network() && !found(dm->dxMemR_Vzl, QStringLiteral("VZL"), n))
            faults << QStringLiteral("Код УЗЛ відсутній в довіднику!");
    } else if (field == u"KPK") {
        // The book of KPK codes depends on VidB: one for "ДБ", another for "ПКВМБ". For other
        // values the code is accepted as entered.
        if (settings().VidB == u"ДБ")
            codeFault(faults, n, dm->dxMemR_ZPP, QStringLiteral("KPK"), "Відсутній КПК!",
                      "Введений КПК відсутній в довіднику!");
        else if (settings().VidB == u"ПКВМБ")
            codeFault(faults, n, dm->dxMemR_ZppMb, QStringLiteral("KPK"), "Відсутній КПК!",
                      "Введений КПК відсутній в довіднику!");
    } else if (field == u"S1" || field == u"S2") {
        // A row pays either through S1 or through S2. With S2 at 50.00, entering 100.00 in S1 is
        // refused, but a 0 passes, so the user clears one sum first and then enters the other.
        const Currency other = ws.money(field == u"S1" ? QStringLiteral("S2") : QStringLiteral("S1"));
        if (value.value<Currency>().units() != 0 && other.units() != 0)
            faults << QStringLiteral("Одночасно не можна вводити суми на фінансування та оплату рахунків!");
    }
    throwFaults(faults);
}

void TfrmR_Distrib::UpdateField(const QString& fieldName, const QVariant& value) {
    // The column's name comes from this register's own list, never from what was typed.
    const QString field = fieldName.toUpper();
    if (!distr::vddColumns().contains(field))
        throw std::runtime_error("not a column of the distribution table");
    writeCell(field, value);
}

// Handles a value typed into the grid: normalise, check, then write. The value is passed by
// reference, so what is put in place of an empty or shortened entry is also what the cell
// receives. An exception from the check comes before any write, so a refused value doesn't reach
// the table.
void TfrmR_Distrib::cellEdited(const QString& fieldName, QVariant& value) {
    MemTable& ws = dm->dxMemR_DR;
    const QString field = fieldName.toUpper();
    // Empty entries first, as each column's rule says.
    replaceEmptyEntry(field, value,
                      {QStringLiteral("UZL"), QStringLiteral("VZL"), QStringLiteral("KPOL"), QStringLiteral("KPK"),
                       QStringLiteral("KFK"), QStringLiteral("KEKV")},
                      {QStringLiteral("S1"), QStringLiteral("S2")});
    // At level 1 the cell is set to 0 and the method ends there, without a check and without a
    // write to the table.
    if (field == u"VZL" && settings().cxRiv == u"1") {
        value = 0;
        return;
    }
    // An entry of one digit is taken as no bank: 7 becomes 0, while 12 goes on to the check as
    // typed.
    if (field == u"MFO" && QString::number(intOf(value)).size() <= 1)
        value = 0;
    // Rows with a KVKD other than 0 stop here, so the edit is neither checked nor written to
    // Vdd.dbf.
    if (intOf(ws.value(QStringLiteral("KVKD"))) != 0)
        return;
    // Loaded before the check, because a VZL code is valid only within the UZL of its row and the
    // book may still hold the codes of another row.
    if (field == u"VZL")
        Tdm::load(dm->dxMemR_Vzl, dm->ndi(), dmsql::qrSelVzl, {{QStringLiteral("paUzl"), intOf(ws.value(QStringLiteral("UZL")))}});
    CheckField(field, value);
    // All columns that follow from one edit are written inside a single call, so the code and its
    // name, or the sum and the total, belong to the same change of the record.
    writeCurrentRecord([&] {
        if (field == u"UZL" || field == u"VZL") {
            MemTable& book = field == u"UZL" ? dm->dxMemR_Uzl : dm->dxMemR_Vzl;
            const QString nameCol = field == u"UZL" ? QStringLiteral("NOB") : QStringLiteral("NRA");
            UpdateField(field, value);
            // The name is read from the book row on which the search stopped. If the code is not
            // there, the code alone has been written and the name in the row stays.
            if (found(book, field, intOf(value))) {
                // Two spellings are used: the grid gets the name as FixUkrLetters() gives it, and
                // the table gets it through UkrIToLatin().
                const QString name = FixUkrLetters(book.text(QStringLiteral("NAMEK")));
                distr::setRowValues(ws, {{nameCol, name}, {field, value}});
                UpdateField(nameCol, UkrIToLatin(name));
            }
        } else if (field == u"S1" || field == u"S2") {
            const Currency other = ws.money(field == u"S1" ? QStringLiteral("S2") : QStringLiteral("S1"));
            const Currency sum = value.value<Currency>();
            UpdateField(field, value);
            // S0 is the sum of S1 and S2, added in whole currency units to avoid rounding. The
            // other part comes from the row and the edited one from the entry: 150.00 typed into
            // S1 beside an S2 of 0 gives an S0 of 150.00.
            UpdateField(QStringLiteral("S0"), QVariant::fromValue(Currency::fromUnits(sum.units() + other.units())));
            // The grid puts the typed value into its own cell only, so the total has to be set in
            // the working set here.
            distr::setRowValues(ws, {{QStringLiteral("S0"), QVariant::fromValue(Currency::fromUnits(sum.units() + other.units()))}});
        } else {
            editCommonCell(field, value, false);
        }
    });
}

// Handles the button in a cell. The order differs from typing: the choice is put into the row
// first, then checked, then written, and the handler at the end undoes the row if either later
// step throws.
void TfrmR_Distrib::cellPicker(const QString& fieldName) {
    MemTable& ws = dm->dxMemR_DR;
    const QString field = fieldName.toUpper();
    if (ws.currentRow() < 0)
        return;
    // The pick windows for UZL and VZL take the current code as text, and an empty cell is passed
    // as "0".
    const auto numberText = [&ws](const char* col) {
        const QVariant v = ws.value(QString::fromLatin1(col));
        return v.isNull() ? QStringLiteral("0") : QString::number(v.toLongLong());
    };
    if (field == u"VZL" && (!network() || intOf(ws.value(QStringLiteral("KVKD"))) != 0))
        return;
    // Accounts are looked up by bank, so without a bank code there is nothing to choose from and
    // the button does nothing.
    if (field == u"NLSK" && intOf(ws.value(QStringLiteral("MFO"))) == 0)
        return;
    try {
        if (field == u"UZL" || field == u"VZL") {
            const bool uzl = field == u"UZL";
            MemTable& book = uzl ? dm->dxMemR_Uzl : dm->dxMemR_Vzl;
            // The list offered is limited to the codes under the row's UZL, and the same book then
            // serves the name lookup and the check below.
            if (!uzl)
                Tdm::load(dm->dxMemR_Vzl, dm->ndi(), dmsql::qrSelVzl,
                          {{QStringLiteral("paUzl"), intOf(ws.value(QStringLiteral("UZL")))}});
            const QString code = pick(uzl ? SelectUzl : SelectVzl, numberText(uzl ? "UZL" : "VZL"));
            const QString nameCol = uzl ? QStringLiteral("NOB") : QStringLiteral("NRA");
            // The name of the code: a cancelled pick leaves the book wherever the user looked last.
            const QString name = Tdm::nameInBook(book, field, code.toLongLong(), QStringLiteral("NAMEK"));
            distr::setRowValues(ws, {{field, code.toLongLong()}, {nameCol, name}});
            CheckField(field, code.toLongLong());
            writeCurrentRecord([&] {
                UpdateField(field, code.toLongLong());
                UpdateField(nameCol, UkrIToLatin(name));
            });
        } else if (field == u"MFO") {
            pickBank();
        } else if (field == u"NLSK") {
            const QString current = ws.text(QStringLiteral("NLSK"));
            QString account;
            // The sum in S2 decides which book is offered: with one, the credit accounts loaded
            // for the header's account; without it, the recipients' accounts read for the row's
            // bank.
            if (ws.money(QStringLiteral("S2")).units() != 0) {
                account = pick(SelectAccKr, current);
            } else {
                try {
                    dm->SelOtr(ws.value(QStringLiteral("MFO")));
                } catch (const std::exception&) {
                    // A failed read is reported, and the pick window still opens on whatever the
                    // book holds.
                    ia::ui().message(kBadFile);
                }
                account = pick(SelectOTRIM, current);
            }
            distr::setRowValues(ws, {{QStringLiteral("NLSK"), account}});
            CheckField(field, account);
            writeCurrentRecord([&] { UpdateField(QStringLiteral("NLSK"), account); });
        }
    } catch (...) {
        // A choice that was refused or not stored leaves the row as the table holds it.
        restoreCurrentRow();
        // Passed on after the row is restored, so the refusal's text still reaches the caller that
        // shows it.
        throw;
    }
}
