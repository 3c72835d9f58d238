#include "exchange/clImR_Docum.h"

#include "data/CodeDisplay.h"
#include "data/clDm.h"
#include "documents/orders/clR_FPrint.h"
#include "documents/orders/clR_ZPDPrint.h"
#include "documents/orders/clR_ZPRPrint.h"
#include "documents/orders/clR_ZPrint.h"
#include "exchange/clImR_DocumHlp.h"
#include "platform/dbf/DbfFile.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/ToolBars.h"
#include "refbooks/clBookFrame.h"
#include "schema/Schema.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace imr {

namespace {

// The exchange layout of each page: the template the export copies for it.
const schema::TableDef& layoutOf(Page page) {
    static const char* const kTemplates[] = {"Zurzb1.Dbf", "Zfinzb.Dbf", "Zplat.Dbf"};
    const schema::TableDef* def = schema::findTable(QString::fromLatin1(kTemplates[int(page)]));
    if (!def)
        throw std::logic_error("the registry lacks an exchange layout");
    return *def;
}

// What a field holds, whatever its width: a file written by another version of the export with
// wider columns is still a file of the page, one whose NOTE is a date where a text belongs is not.
char kindOf(char type) {
    switch (type) {
    case 'N':
    case 'F': return 'N';
    default: return type;
    }
}

// A file the page cannot show: the window's load message for the user, followed by the record and
// the field at fault when a value is; what is wrong for logs.
class NotAnExchangeFile : public std::runtime_error, public text::UserError {
public:
    explicit NotAnExchangeFile(const QString& what, const QString& detail = QString())
        : std::runtime_error(what.toStdString()), m_detail(detail) {}
    QString userMessage() const override { return m_detail.isEmpty() ? kLoadError : kLoadError + QStringLiteral("\r\n") + m_detail; }

private:
    QString m_detail;
};

// The file must be a table of the page's layout: a file of another page would show a grid of empty
// columns whose delete key it does not even hold. That it is whole the strict read of the
// connection sees to as well; a value it cannot read is named to the user here.
void checkFile(Page page, const QString& path) {
    const dbf::DbfFile file(path, dbf::DbfFile::ReadOnly);
    try {
        file.requireWhole();
    } catch (const dbf::DbfError& e) {
        if (e.fault() != dbf::Fault::BadValue)
            throw;
        throw NotAnExchangeFile(e.message(), e.userMessage());
    }
    for (const dbf::Field& wanted : layoutOf(page).fields) {
        const int at = file.fieldIndex(wanted.name);
        if (at < 0)
            throw NotAnExchangeFile(QStringLiteral("%1: no field %2").arg(path, wanted.name));
        if (kindOf(file.fields().at(at).type) != kindOf(wanted.type))
            throw NotAnExchangeFile(QStringLiteral("%1: field %2 is of type %3, not %4")
                                        .arg(path, wanted.name)
                                        .arg(QChar::fromLatin1(file.fields().at(at).type))
                                        .arg(QChar::fromLatin1(wanted.type)));
    }
}

GridColumn col(const char* field, const char* caption, int width, GridColumn::Kind kind = GridColumn::Text) {
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = QString::fromUtf8(caption);
    c.width = width;
    c.kind = kind;
    c.readOnly = true;
    if (kind == GridColumn::Integer)
        c.codeWidth = codeWidthOf(c.field);
    return c;
}
GridColumn money(const char* field, const char* caption, bool sum = false) {
    GridColumn c = col(field, caption, 100, GridColumn::Money);
    c.format = DataGrid::kopecksFormat();
    c.footerSum = sum;
    c.footerFormat = DataGrid::kopecksFormat();
    return c;
}
GridColumn state() {
    GridColumn c = col("OP", "", 24, GridColumn::StateImage);
    // The row states of the documents' grids: 2 new, 1 edited, 3 deleted, 4 marked. A file shows
    // 0 as read and 3 once a row of it is deleted here.
    c.images.insert(2, formButtonImage(0));
    c.images.insert(1, formButtonImage(1));
    c.images.insert(3, formButtonImage(2));
    c.images.insert(4, formButtonImage(3));
    c.sortable = false;
    c.filterable = false;
    return c;
}

// The columns that go under the second caption.
bool isBudgetCode(const QString& field) {
    static const QStringList kCodes = {"KEKV", "KVK",   "KPK", "KFK",   "KPOL", "S1", "KEKV1",
                                       "S2",   "KEKV2", "S3",  "KEKV3", "S4"};
    return kCodes.contains(field, Qt::CaseInsensitive);
}

}  // namespace

QString dialogFilter(Page page) {
    switch (page) {
    case Page::Legal: return QStringLiteral("Файл бази даних (*.dbf)|fu*.dbf;f???u.dbf");
    case Page::Financial: return QStringLiteral("Файл бази даних (*.dbf)|ff*.dbf;f???f.dbf");
    case Page::Orders: break;
    }
    return QStringLiteral("Файл бази даних (*.dbf)|Fp*.dbf;fplat.dbf");
}

ChosenFile splitChosenPath(const QString& path) {
    const QFileInfo info(QDir::cleanPath(path));
    return {info.fileName(), info.absolutePath()};
}

QString deleteQuestion(Page page) {
    static const char* const kWhat[] = {"юридичних зобов\"язань", "фінансових зобов\"язань", "платіжних документів"};
    return QStringLiteral("Ви бажаєте вилучити запис\r\n з бази %1?").arg(QString::fromUtf8(kWhat[int(page)]));
}

QVector<GridColumn> pageColumns(Page page) {
    using K = GridColumn;
    switch (page) {
    case Page::Legal:
        return {state(),
                col("RRAX", "Рахунок", 110),
                col("DATER", "Дата реєстру", 80, K::Date),
                col("NREE", "№ реєстру", 60, K::Integer),
                col("NP", "№ з/п", 50, K::Integer),
                col("NDOC", "№ док-та", 100),
                col("DATEDOC", "Дата док-та", 80, K::Date),
                money("S", "Сума", true),
                money("SO", "Сума передоплати"),
                col("DATETERM", "Термін дії", 80, K::Date),
                col("NOTE", "Інші суттєві умови", 150),
                col("KEKV", "КЕКВ", 50, K::Integer),
                col("KVK", "КВК", 40, K::Integer),
                col("KPK", "КПК", 60, K::Integer),
                col("KFK", "КФК", 60, K::Integer),
                col("KPOL", "КПОЛ", 60, K::Integer)};
    case Page::Financial:
        return {state(),
                col("RRAX", "Рахунок", 110),
                col("DATER", "Дата реєстру", 80, K::Date),
                col("NREE", "№ реєстру", 60, K::Integer),
                col("NP", "№ з/п", 50, K::Integer),
                col("DATEDOC", "Дата док-та", 80, K::Date),
                col("NDOC", "№ док-та", 100),
                col("DATEDOCF", "Дата док.фінзобов.", 80, K::Date),
                col("NDOCF", "№ док.фінзобов.", 100),
                money("S", "Сума", true),
                money("SO", "Сума передоплати"),
                col("EDRPOUK", "ЄДРПОУ_К", 90),
                col("POLUT", "Одержувач", 200),
                col("NAZB", "Назва банку", 150),
                col("MFOK", "МФО_К", 60, K::Integer),
                col("NLSK", "Рахунок_К", 110),
                col("DATERZ", "Дата прийняття", 80, K::Date),
                col("NPRZ", "№ з/п у реєстрі", 60, K::Integer),
                col("KEKV", "КЕКВ", 50, K::Integer),
                col("KVK", "КВК", 40, K::Integer),
                col("KPK", "КПК", 60, K::Integer),
                col("KFK", "КФК", 60, K::Integer),
                col("KPOL", "КПОЛ", 60, K::Integer)};
    case Page::Orders: break;
    }
    return {state(),
            col("NLSA", "Рахунок", 110),
            col("ND", "№ док-та", 80),
            col("DA", "Дата док-та", 80, K::Date),
            col("DATERZ", "Дата введення", 80, K::Date),
            money("S", "Сума по документу", true),
            col("KOKPO", "ЄДРПОУ_К", 90),
            col("POLUT", "Одержувач", 200),
            col("MFO", "МФО_К", 60, K::Integer),
            col("NAZB", "Назва банку", 150),
            col("NLSK", "Рахунок_К", 110),
            col("NAZ", "Призначення платежу", 250),
            col("NDOC", "№ фінзоб.", 100),
            col("DATEDOC", "Дата фінзоб.", 80, K::Date),
            col("DATEDOCU", "Дата зобов.", 80, K::Date),
            col("NDOCU", "№ зобов.", 100),
            col("KVK", "КВК", 40, K::Integer),
            col("KPK", "КПК", 60, K::Integer),
            col("KFK", "КФК", 60, K::Integer),
            col("KPOL", "КПОЛ", 60, K::Integer),
            col("KEKV", "КЕКВ", 50, K::Integer),
            money("S1", "Сума 1"),
            col("KEKV1", "КЕКВ 2", 50, K::Integer),
            money("S2", "Сума 2"),
            col("KEKV2", "КЕКВ 3", 50, K::Integer),
            money("S3", "Сума 3"),
            col("KEKV3", "КЕКВ 4", 50, K::Integer),
            money("S4", "Сума 4")};
}

QVector<GridBand> pageBands(Page page, const QVector<GridColumn>& shown) {
    static const char* const kDocument[] = {"Юридичне зобов\"язання", "Фінансове зобов\"язання", "Платіжне доручення"};
    int codes = 0;
    while (codes < shown.size() && !isBudgetCode(shown[codes].field))
        ++codes;
    QVector<GridBand> bands;
    if (codes > 0)
        bands << GridBand{QString::fromUtf8(kDocument[int(page)]), 0, codes};
    if (codes < shown.size())
        bands << GridBand{QStringLiteral("За рахунок бюджетних призначень"), codes, int(shown.size()) - codes};
    return bands;
}

QStringList deleteKey(Page page) {
    if (page == Page::Orders)
        return {QStringLiteral("ND")};
    return {QStringLiteral("NREE"), QStringLiteral("NP"), QStringLiteral("RRAX"), QStringLiteral("DATER")};
}

void readExchangeFile(Page page, const QString& name, const QString& folder, MemTable& target) {
    // The file is read where it lies and on a connection that cannot write: looking at a file
    // never changes it, and no copy of it ever lands in the data folder. It is read as a file from
    // outside: a file cut short, with more or fewer records than its header counts, or with a value
    // that does not read, is refused rather than shown in part or with blanks.
    sql::Connection files(folder, sql::Connection::Chosen);
    checkFile(page, QDir(folder).filePath(name));
    sql::Query q(files, QStringLiteral("SELECT rowid AS %1, *\nFROM %2")
                            .arg(kRecordColumn, sql::Connection::fileTableName(name)));
    target.load(q);
}

}  // namespace imr

using imr::Page;

TfrmImR_Docum::TfrmImR_Docum(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmImR_Docum"));
    setWindowTitle(QStringLiteral("Документи на магнітному носієві"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);

    auto action = [this](const char* name, const char* text, const QKeySequence& key,
                         void (TfrmImR_Docum::*handler)()) {
        auto* a = new QAction(QString::fromUtf8(text), this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        connect(a, &QAction::triggered, this, [this, handler] { ia::guarded([&] { (this->*handler)(); }); });
        addAction(a);
        return a;
    };
    Action1 = action("Action1", "Відкрити", {}, &TfrmImR_Docum::Action1Execute);
    Action1->setToolTip(QStringLiteral("Відкрити (файли DBF)"));
    acDelete = action("acDelete", "Вилучити", QKeySequence(Qt::CTRL | Qt::Key_Delete), &TfrmImR_Docum::acDeleteExecute);
    acPrintReeUF = action("acPrintReeUF", "Друк реєстра зобов\"язань", {}, &TfrmImR_Docum::acPrintReeUFExecute);
    acPrintPd = action("acPrintPd", "Друк платіжних документів", QKeySequence(Qt::CTRL | Qt::Key_P),
                       &TfrmImR_Docum::acPrintPdExecute);
    acPrintRee = action("acPrintRee", "Друк реєстра ПД", {}, &TfrmImR_Docum::acPrintReeExecute);
    Action8 = action("Action8", "Допомога", {}, &TfrmImR_Docum::ToolButton6Click);
    acExit = action("ToolButton30", "Вихід", {}, &TfrmImR_Docum::FormDestroy);
    acExit->setToolTip(QStringLiteral("Вихід"));
    Action1->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    acDelete->setIcon(formButtonImage(2));
    Action8->setIcon(formButtonImage(19));

    // --- tool bar: open, delete, print, help, exit
    ToolBar1 = ToolBars::make(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar1->addActions({Action1, acDelete});
    tbPrint = new QToolButton(this);
    tbPrint->setObjectName(QStringLiteral("tbPrint"));
    tbPrint->setText(QStringLiteral("Друк "));
    tbPrint->setToolTip(QStringLiteral("Друк "));
    tbPrint->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    tbPrint->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button itself always runs the commitment register's print, which does nothing on the
    // order page: there its drop-down offers the order prints.
    connect(tbPrint, &QToolButton::clicked, acPrintReeUF, &QAction::trigger);
    pmPrint = new QMenu(this);
    pmPrint->setObjectName(QStringLiteral("pmPrint"));
    pmPrint->addActions({acPrintPd, acPrintRee});
    ToolBar1->addWidget(tbPrint);
    ToolBar1->addActions({Action8, acExit});
    layout->addWidget(ToolBar1);

    // --- pop-up menus: their own items, showing the keys; the keys themselves belong to the
    // window's actions (and Ctrl+O, which only the menus offer, to the grids)
    auto item = [](QMenu* menu, QAction* source, const QKeySequence& key = {}) {
        QAction* a = menu->addAction(source->text());
        a->setShortcut(key.isEmpty() ? source->shortcut() : key);
        a->setShortcutVisibleInContextMenu(true);
        a->setShortcutContext(Qt::WidgetShortcut);
        connect(a, &QAction::triggered, source, &QAction::trigger);
        return a;
    };
    pmCommit = new QMenu(this);
    pmCommit->setObjectName(QStringLiteral("pmCommit"));
    item(pmCommit, Action1, QKeySequence(Qt::CTRL | Qt::Key_O));
    item(pmCommit, acDelete);
    item(pmCommit, acPrintReeUF);
    pmOrders = new QMenu(this);
    pmOrders->setObjectName(QStringLiteral("pmOrders"));
    item(pmOrders, Action1, QKeySequence(Qt::CTRL | Qt::Key_O));
    item(pmOrders, acDelete);
    item(pmOrders, acPrintPd);
    item(pmOrders, acPrintRee);

    // --- the pages
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto makeGrid = [this](const char* name, Page page, QMenu* menu, const char* caption) {
        auto* g = new DataGrid(PageControl1);
        g->setObjectName(QString::fromLatin1(name));
        g->setMoneyFormat(DataGrid::kopecksFormat());
        g->setTable(&pageSet(page));
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QWidget::customContextMenuRequested, this,
                [g, menu](const QPoint& p) { menu->popup(g->mapToGlobal(p)); });
        auto* open = new QAction(g);
        open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
        open->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(open, &QAction::triggered, Action1, &QAction::trigger);
        g->addAction(open);
        PageControl1->addTab(g, QString::fromUtf8(caption));
        return g;
    };
    dxDBGrid1 = makeGrid("dxDBGrid1", Page::Legal, pmCommit, "Юридичні зобов\"язання");
    dxDBGrid2 = makeGrid("dxDBGrid2", Page::Financial, pmCommit, "Фінансові зобов\"язання");
    vg = makeGrid("vg", Page::Orders, pmOrders, "Платіжні доручення");
    layout->addWidget(PageControl1, 1);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });

    // A page shows only a file opened on it: whatever another window left in the working sets goes.
    for (Page page : {Page::Legal, Page::Financial, Page::Orders}) {
        try {
            pageSet(page).clear();
        } catch (const std::exception&) {
        }
        applyColumns(page);
    }
    resize(1000, 600);
}

TfrmImR_Docum::~TfrmImR_Docum() { FormDestroy(); }

void TfrmImR_Docum::FormShow() {
    setActivePage(Page::Legal);
    PageControl1Change();
}

Page TfrmImR_Docum::activePage() const { return Page(qBound(0, PageControl1->currentIndex(), 2)); }

void TfrmImR_Docum::setActivePage(Page page) { PageControl1->setCurrentIndex(int(page)); }

DataGrid* TfrmImR_Docum::grid(Page page) const {
    switch (page) {
    case Page::Legal: return dxDBGrid1;
    case Page::Financial: return dxDBGrid2;
    case Page::Orders: break;
    }
    return vg;
}

MemTable& TfrmImR_Docum::pageSet(Page page) {
    switch (page) {
    case Page::Legal: return dm->dxMemR_ZU;
    case Page::Financial: return dm->dxMemR_ZF;
    case Page::Orders: break;
    }
    return dm->dxMemR_ZP;
}

void TfrmImR_Docum::applyColumns(Page page) {
    DataGrid* g = grid(page);
    QVector<GridColumn> shown;
    for (const GridColumn& c : imr::pageColumns(page))
        if (g->table()->fieldIndex(c.field) >= 0)
            shown << c;
    g->setColumns(shown);
    g->setBands(imr::pageBands(page, shown));
}

void TfrmImR_Docum::PageControl1Change() {
    ToolBars::setDropDownMenu(tbPrint, activePage() == Page::Orders ? pmPrint : nullptr);
}

void TfrmImR_Docum::Action1Execute() {
    const Page page = activePage();
    const QString path = ia::ui().openFileName(imr::kDialogTitle, QStringLiteral("a:"), imr::dialogFilter(page));
    if (path.isEmpty())
        return;
    const imr::ChosenFile chosen = imr::splitChosenPath(path);
    MemTable& set = pageSet(page);
    try {
        // A file that cannot be shown leaves the page as it was: the rows of the file opened
        // before stay, and so do the name and folder the delete and the prints use.
        imr::readExchangeFile(page, chosen.name, chosen.folder, set);
    } catch (const ia::SilentAbort&) {
        throw;
    } catch (const imr::NotAnExchangeFile& e) {
        ia::ui().message(e.userMessage());  // the load message, and a value at fault named after it
        return;
    } catch (const std::exception&) {
        ia::ui().message(imr::kLoadError);
        return;
    }
    m_files[size_t(page)] = chosen;
    applyColumns(page);
    set.first();
    if (set.isEmpty())
        ia::ui().message(imr::kEmptyFile);
}

void TfrmImR_Docum::acDeleteExecute() { deleteRow(activePage()); }

void TfrmImR_Docum::deleteRow(Page page) {
    MemTable& set = pageSet(page);
    const imr::ChosenFile& file = m_files[size_t(page)];
    if (set.isEmpty() || set.currentRow() < 0 || file.name.isEmpty())
        return;
    // A blank state reads as NULL and counts as 0; a row deleted already has nothing left to delete.
    if (set.integer(QStringLiteral("OP")) != 0)
        return;
    if (!ia::ui().warningYesNo(imr::deleteQuestion(page)))
        return;
    const int row = set.currentRow();
    const qint64 record = set.value(row, imr::kRecordColumn).toLongLong();
    ia::guarded([&] {
        // The delete acts on the record the row was read from, and only while that record still
        // holds the row's key: two rows sharing a number (two orders of one ND, two commitments
        // differing in NREE alone) stay apart, and a file changed since it was read is left alone.
        sql::Connection files(file.folder, sql::Connection::ReadWrite);
        const QString table = sql::Connection::fileTableName(file.name);
        QString where = QStringLiteral("rowid = :rec");
        sql::Query up(files);
        for (const QString& name : imr::deleteKey(page))
            where += QStringLiteral(" AND %1 IS :%1").arg(name);
        up.setSql(QStringLiteral("UPDATE %1 SET OP = 3\nWHERE %2").arg(table, where));
        up.bind(QStringLiteral("rec"), record);
        for (const QString& name : imr::deleteKey(page))
            up.bind(name, set.value(row, name));
        up.exec();
        if (up.rowsAffected() != 1) {
            ia::ui().appError(QStringLiteral("Документ не вилучено: запис %1 файлу %2 змінився після того, як файл "
                                             "було відкрито. Відкрийте файл знову.")
                                  .arg(record)
                                  .arg(QDir(file.folder).filePath(file.name)));
            return;
        }
        // The file says 3 now, and so does the grid, whatever the mark of the record does next.
        set.setCurrentRow(row);
        set.setValue(QStringLiteral("OP"), 3);
        set.post();
        sql::Query del(files, QStringLiteral("DELETE FROM %1\nWHERE rowid = :rec").arg(table));
        del.bind(QStringLiteral("rec"), record);
        del.exec();
    });
}

void TfrmImR_Docum::acPrintReeUFExecute() {
    const Page page = activePage();
    if (page == Page::Orders || pageSet(page).isEmpty())
        return;
    const imr::ChosenFile& file = m_files[size_t(page)];
    if (file.name.isEmpty())
        return;
    if (page == Page::Legal)
        PrintCommitUrRegister(file.name, file.folder);
    else
        PrintCommitFinRegister(file.name, file.folder);
}

void TfrmImR_Docum::acPrintPdExecute() {
    MemTable& set = pageSet(Page::Orders);
    const imr::ChosenFile& file = m_files[size_t(Page::Orders)];
    if (set.isEmpty() || file.name.isEmpty())
        return;
    set.first();
    PrintPayOrdersFile(file.name, file.folder);
}

void TfrmImR_Docum::acPrintReeExecute() {
    const imr::ChosenFile& file = m_files[size_t(Page::Orders)];
    if (pageSet(Page::Orders).isEmpty() || file.name.isEmpty())
        return;
    PrintPayOrderRegister(file.name, file.folder);
}

void TfrmImR_Docum::ToolButton6Click() {
    switch (activePage()) {
    case Page::Legal: ShowImR_ZUHlp(); break;
    case Page::Financial: ShowImR_ZFHlp(); break;
    case Page::Orders: ShowImR_ZPHlp(); break;
    }
}

void TfrmImR_Docum::FormDestroy() {
    if (!m_closed) {
        m_closed = true;
        if (dm) {
            for (Page page : {Page::Legal, Page::Financial, Page::Orders}) {
                try {
                    pageSet(page).clear();
                } catch (const std::exception&) {
                }
            }
        }
    }
    if (isVisible())
        reject();
}

void TfrmImR_Docum::closeEvent(QCloseEvent* event) {
    FormDestroy();
    QDialog::closeEvent(event);
}

void ShowImR_Docum() {
    ia::guarded([] {
        TfrmImR_Docum frmImR_Docum;
        frmImR_Docum.FormShow();
        ia::ui().runModal(&frmImR_Docum);
    });
}
