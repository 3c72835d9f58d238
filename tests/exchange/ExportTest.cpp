// The export window: the names of its files, its load, its marks, the write of the marked rows into
// the working file and onto the medium, and every way that write can fail.

#include "ExportFixture.h"

#include "app/EntryPoints.h"
#include "data/ExportTarget.h"
#include "exchange/Register.h"
#include "exchange/clExpR_ZPHlp.h"
#include "platform/widgets/DataGrid.h"

#include "platform/files/FileOps.h"
#include "support/TableFiles.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>

using namespace exptest;
using xexp::Page;

namespace {

TEST(ExportNames, FilesAndOfferedNames) {
    struct Case {
        Page page;
        QString account;
        QVariant kpol;
        QDate date;
        QString working, offered;
    };
    // The working name takes up to three digits of the trimmed account from the sixth on:
    // 35412000123456 gives 000, 3541207 gives 07 and 3541 gives none. The offered name is the
    // page's prefix, KPOL padded with zeros to five digits, and the date as ddMMyyyy: 5 on 1
    // December 2010 gives 00005 and 01122010. A longer KPOL such as 1234567 is not cut, and a
    // blank one counts as 00000.
    const Case cases[] = {
        {Page::Legal, "35412000123456", 123, QDate(2009, 6, 15), "f000u.dbf", "Fu0012315062009.dbf"},
        {Page::Financial, " 35412000123456 ", 123, QDate(2009, 6, 15), "f000f.dbf", "Ff0012315062009.dbf"},
        {Page::Orders, "35412000123456", 123, QDate(2009, 3, 5), "fplat.dbf", "Fp0012305032009.dbf"},
        {Page::Orders, "35412000123456", 1234567, QDate(2009, 3, 5), "fplat.dbf", "Fp123456705032009.dbf"},
        {Page::Legal, "3541207", 5, QDate(2010, 12, 1), "f07u.dbf", "Fu0000501122010.dbf"},
        {Page::Financial, "3541", QVariant(), QDate(2010, 12, 1), "ff.dbf", "Ff0000001122010.dbf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offered.toStdString());
        EXPECT_EQ(xexp::workingFileName(c.page, c.account), c.working);
        EXPECT_EQ(xexp::offeredName(c.page, c.kpol, c.date), c.offered);
    }
}

// The account becomes a folder name, so a slash or a dot in it could lead the file elsewhere.
// Spaces around the digits are allowed, spaces between them are not, and a blank text names
// nothing.
TEST(ExportNames, OnlyDigitsNameAFolder) {
    for (const char* good : {"35412000123456", " 3541 ", "0"})
        EXPECT_TRUE(xexp::isAccountText(QString::fromUtf8(good))) << good;
    // ３５ is written with full-width digits, which Unicode counts as digits: a test by
    // QChar::isDigit() would let them in.
    for (const char* bad : {"", "   ", "3541x", "35 41", "../3541", "3541/..", "３５", "354.1"})
        EXPECT_FALSE(xexp::isAccountText(QString::fromUtf8(bad))) << bad;
}

// The target is the chosen file's folder, then the account, then the chosen file name. The account
// is added once: a folder whose last part already is the account is taken as it is, so choosing
// the folder of a previous export does not nest a second one.
TEST(ExportNames, TheFileGoesIntoTheAccountFolderInsideTheChosenFolder) {
    // The chosen folder stands for the medium, wherever it lies.
    EXPECT_EQ(accountTarget("/media/stick/exchange/deep/my.dbf", kAcc),
              "/media/stick/exchange/deep/" + kAcc + "/my.dbf");
    EXPECT_EQ(accountTarget("/home/user/Fp0012305032009.dbf", kAcc), "/home/user/" + kAcc + "/Fp0012305032009.dbf");
    // A folder that already bears the account's name takes the file itself.
    EXPECT_EQ(accountTarget("/media/stick/" + kAcc + "/my.dbf", kAcc), "/media/stick/" + kAcc + "/my.dbf");
}

// The insert lists its columns by name, and the name lists are compared with the schema in order
// as well as in content. A column added to, dropped from or moved in a document table therefore
// has to change in exchangeColumns too.
TEST(ExportNames, TheInsertNamesEveryColumnOfItsKindAndTheWorkingFile) {
    const QString sql = xexp::insertStatement(Page::Legal, "f000u.dbf");
    EXPECT_TRUE(sql.startsWith("INSERT INTO\n\"f000u.dbf\"\n(OP, NP, DATER, ")) << sql.toStdString();
    EXPECT_EQ(xexp::exchangeColumns(Page::Legal).size(), 23);
    EXPECT_EQ(xexp::exchangeColumns(Page::Financial).size(), 28);
    EXPECT_EQ(xexp::exchangeColumns(Page::Orders).size(), 38);
    // The exchange files are the tables column for column.
    for (auto [page, table] : {std::pair{Page::Legal, "URZB"}, {Page::Financial, "FINZB"}, {Page::Orders, "QV"}}) {
        QStringList names;
        for (const dbf::Field& f : schema::findTable(QString::fromLatin1(table))->fields)
            names << f.name;
        EXPECT_EQ(xexp::exchangeColumns(page), names) << table;
    }
}

// Three of the five accounts reach the cache. A blank TAG or a blank SK does not keep a row out,
// TAG 3 does, and 35300000000005 is left out although its SK and TAG equal those of the first row,
// so there the account number decides.
TEST_F(ExportTest, OpeningShowsTodayAndTheAccountsOfEveryFund) {
    fill("Accounts.dbf", {{{"SK", 1}, {"ACCOUNT", "35112000000001"}, {"TAG", 0}},
                          {{"SK", 2}, {"ACCOUNT", "35223000000002"}, {"TAG", QVariant()}},
                          {{"SK", QVariant()}, {"ACCOUNT", "37000000000003"}, {"TAG", 0}},
                          {{"SK", 1}, {"ACCOUNT", "35112000000004"}, {"TAG", 3}},
                          {{"SK", 1}, {"ACCOUNT", "35300000000005"}, {"TAG", 0}}});
    TfrmExpR_Docum& w = open();
    EXPECT_EQ(w.windowTitle(), "Експорт документів");
    EXPECT_EQ(w.stDa->date(), QDate(2009, 6, 20));
    EXPECT_EQ(w.PageControl1->currentIndex(), 0);
    EXPECT_EQ(column(dm->dxMemR_ACC, "Account"),
              (QStringList{"35112000000001", "35223000000002", "37000000000003"}));
    EXPECT_TRUE(ui.shown().isEmpty());

    // The account's button picks from that cache: an account of another fund can be chosen.
    ui.onModal("frmAcc", [](QDialog*) {
        // This handler stands in for the user in the modal window: row 1, counted from 0, is the
        // second account, and Accepted makes the window take it into the field.
        dm->dxMemR_ACC.setCurrentRow(1);
        return int(QDialog::Accepted);
    });
    Q_EMIT w.aAccount->buttonClicked();
    EXPECT_EQ(w.aAccount->text(), "35223000000002");
    ui.onModal("frmAcc", [](QDialog*) { return int(QDialog::Rejected); });
    Q_EMIT w.aAccount->buttonClicked();
    EXPECT_EQ(w.aAccount->text(), "35223000000002");
}

TEST_F(ExportTest, OpeningWithoutTheAccountBookSaysSoAndStaysOpen) {
    // Both spellings are removed because the name's letter case matters on some file systems;
    // removing a file that is not there merely returns false.
    QFile::remove(ndiPath("Accounts.dbf"));
    QFile::remove(ndiPath("ACCOUNTS.DBF"));
    open();
    EXPECT_EQ(ui.texts(), QStringList{"Файл Accounts.dbf не знайдено!\r\nПеревірте його існування в папці ...\\NDI"});
}

TEST_F(ExportTest, ToolBarAndKeysAreThoseOfTheWindow) {
    TfrmExpR_Docum& w = open();
    QStringList tools;
    for (QAction* a : w.ToolBar1->actions())
        tools << a->objectName();
    EXPECT_EQ(tools, (QStringList{"acExec", "acEnable", "acEnableAll", "acRecallAll", "acSaveFplat", "ToolButton28",
                                  "acExit"}));
    QStringList menu;
    for (QAction* a : w.PopupMenu1->actions())
        menu << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(menu, (QStringList{"acExec", "-", "acEnable", "acEnableAll", "acRecallAll", "-", "acSaveFplat"}));
    EXPECT_EQ(w.acExec->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_EQ(w.acEnable->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
    EXPECT_EQ(w.acEnableAll->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    EXPECT_EQ(w.acRecallAll->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(w.acSaveFplat->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(w.acEnable->toolTip(), "Відмітити запис");
    EXPECT_EQ(w.acEnableAll->toolTip(), "Відмітити всі записи в реєстрі");
    EXPECT_EQ(w.acRecallAll->toolTip(), "Зняти відмітку з записів в реєстрі");
    EXPECT_EQ(w.PageControl1->tabText(0), "Юридичні зобов\"язання");
    EXPECT_EQ(w.PageControl1->tabText(1), "Фінансові зобов\"язання");
    EXPECT_EQ(w.PageControl1->tabText(2), "Платіжні доручення");
}

// Ctrl+A and Ctrl+Z select and undo in a text field (the field claims them before the window's
// shortcuts see them); in the grids they mark all and unmark all.
TEST_F(ExportTest, EditingKeysStayWithTextFields) {
    // Qt offers a key to the focused widget as a ShortcutOverride first; accepting that event
    // keeps the shortcut from firing and lets the key arrive as ordinary input.
    TfrmExpR_Docum& w = open();
    for (Qt::Key key : {Qt::Key_A, Qt::Key_Z}) {
        for (QWidget* field : std::initializer_list<QWidget*>{w.aAccount, w.stDa}) {
            QKeyEvent e(QEvent::ShortcutOverride, key, Qt::ControlModifier);
            // A new event starts out accepted, so it is ignored first; otherwise the check below
            // would hold for a widget that did nothing.
            e.ignore();
            QApplication::sendEvent(field, &e);
            EXPECT_TRUE(e.isAccepted()) << field->objectName().toStdString();
        }
        QKeyEvent e(QEvent::ShortcutOverride, key, Qt::ControlModifier);
        e.ignore();
        QApplication::sendEvent(w.dxDBGrid2->view(), &e);
        EXPECT_FALSE(e.isAccepted());
    }
}

TEST_F(ExportTest, LoadTakesTheDayOfTheAccountWithoutDeletedRows) {
    // Of the commitments 1 and 5 stay: 2 is deleted (OP 3), 3 is of the next day, 4 belongs to
    // another account, and a blank OP does not count as deleted. Commitments are chosen by DATER
    // and RRAX, orders by DA and NLSA.
    fill("URZB.dbf", {commitment(1), commitment(2, {{"OP", 3}}), commitment(3, {{"DATER", kDay.addDays(1)}}),
                      commitment(4, {{"RRAX", "35412000000009"}}), commitment(5, {{"OP", QVariant()}})});
    fill("FINZB.dbf", {commitment(7)});
    fill("QV.dbf", {order(1), order(2, {{"OP", 3}}), order(3, {{"DA", kDay.addDays(-1)}}), order(4, {{"OP", 1}}),
                    order(5, {{"NLSA", "35412000000009"}})});
    TfrmExpR_Docum& w = loaded();
    EXPECT_EQ(column(dm->dxMemR_ZU, "NP"), (QStringList{"1", "5"}));
    EXPECT_EQ(column(dm->dxMemR_ZF, "NP"), QStringList{"7"});
    EXPECT_EQ(column(dm->dxMemR_ZP, "ND"), (QStringList{docs::padDocNo(1), docs::padDocNo(4)}));
    EXPECT_EQ(dm->dxMemR_ZP.currentRow(), 0);
    EXPECT_TRUE(ui.shown().isEmpty());

    // The grids: the state column, the document's band and the budget's band, the sum of S.
    EXPECT_EQ(w.dxDBGrid2->columns().front().kind, GridColumn::StateImage);
    // Orders 1 and 4 are 100.05 and 400.05, so the footer shows 500.10; commitments 1 and 5 are
    // 100.00 and 500.00.
    EXPECT_EQ(w.dxDBGrid2->footerText(w.dxDBGrid2->columnOf("S")), "500.10");
    EXPECT_EQ(w.dxDBGrid1->footerText(w.dxDBGrid1->columnOf("S")), "600.00");
    for (DataGrid* g : {w.dxDBGrid1, w.vg, w.dxDBGrid2}) {
        const QVector<GridColumn>& cols = g->columns();
        EXPECT_EQ(cols[0].images.keys().size(), 4) << g->objectName().toStdString();
        EXPECT_GT(g->columnOf("KPOL"), g->columnOf("S")) << g->objectName().toStdString();
    }
    EXPECT_EQ(w.dxDBGrid2->columnOf("S4"), w.dxDBGrid2->columns().size() - 1);
}

TEST_F(ExportTest, LoadAsksForTheAccountAndReportsABrokenTable) {
    TfrmExpR_Docum& w = open();
    // The date is filled at opening but the account is empty, and the load refuses to start
    // without it.
    w.acExecExecute();
    EXPECT_EQ(ui.texts(), QStringList{"Потрібно задати параметри відбору!"});
    ui.clearShown();

    fill("URZB.dbf", {commitment(1)});
    QFile qv(folder + "/QV.dbf");
    ASSERT_TRUE(qv.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Eleven bytes are fewer than the 32 of a dBase header, so the file cannot be opened as a
    // table.
    qv.write("not a table");
    qv.close();
    w.aAccount->setText(kAcc);
    w.stDa->setDate(kDay);
    w.acExecExecute();
    EXPECT_EQ(ui.texts(), QStringList{"Неможливо загрузити файл \r\nпомилкова структура"});
    // The sets loaded before the failure stay as loaded.
    EXPECT_EQ(column(dm->dxMemR_ZU, "NP"), QStringList{"1"});
}

// The rows start with OP 0, blank, 1, 2 and 4. acEnable toggles: 0 and blank become 4, a 4 becomes
// 0, while 1 and 2 stay. The row stored as 4 therefore ends unmarked after the first pass and
// marked after the double click.
TEST_F(ExportTest, MarksMoveOnlyBetweenStoredAndMarked) {
    fill("QV.dbf", {order(1), order(2, {{"OP", QVariant()}}), order(3, {{"OP", 1}}), order(4, {{"OP", 2}}),
                    order(5, {{"OP", 4}})});
    TfrmExpR_Docum& w = loaded();
    onPage(w, Page::Orders);
    mark(w, {0, 1, 2, 3, 4});
    EXPECT_EQ(states(dm->dxMemR_ZP), (QStringList{"4", "4", "1", "2", "0"}));
    // The double click of a grid runs the same action.
    dm->dxMemR_ZP.setCurrentRow(4);
    Q_EMIT w.dxDBGrid2->rowDoubleClicked(4);
    EXPECT_EQ(states(dm->dxMemR_ZP), (QStringList{"4", "4", "1", "2", "4"}));
    // Marking one row leaves the cursor on it, whereas unmarking the whole page below ends on the
    // first row.
    EXPECT_EQ(dm->dxMemR_ZP.currentRow(), 4);

    w.acRecallAllExecute();
    // Unmarking gives 0, also to the row that was blank before it was marked; the blank is not
    // restored.
    EXPECT_EQ(states(dm->dxMemR_ZP), (QStringList{"0", "0", "1", "2", "0"}));
    EXPECT_EQ(dm->dxMemR_ZP.currentRow(), 0);
    w.acEnableAllExecute();
    EXPECT_EQ(states(dm->dxMemR_ZP), (QStringList{"4", "4", "1", "2", "4"}));
}

TEST_F(ExportTest, MarksOfOnePageAreUntouchedByAnother) {
    fill("URZB.dbf", {commitment(1), commitment(2)});
    fill("FINZB.dbf", {commitment(1)});
    fill("QV.dbf", {order(1)});
    TfrmExpR_Docum& w = loaded();
    onPage(w, Page::Legal);
    w.acEnableAllExecute();
    onPage(w, Page::Orders);
    w.acEnableAllExecute();
    w.acRecallAllExecute();
    onPage(w, Page::Financial);
    w.acEnableExecute();
    EXPECT_EQ(states(dm->dxMemR_ZU), (QStringList{"4", "4"}));
    EXPECT_EQ(states(dm->dxMemR_ZF), QStringList{"4"});
    EXPECT_EQ(states(dm->dxMemR_ZP), QStringList{"0"});
}

// The write checks in turn for loaded rows and for marked rows, with a message of its own for each
// page, and stops before the file dialog in both cases.
TEST_F(ExportTest, WriteAsksForALoadAndForMarks) {
    TfrmExpR_Docum& w = open();
    for (Page p : {Page::Legal, Page::Financial, Page::Orders}) {
        onPage(w, p);
        w.acSaveFplatExecute();
    }
    EXPECT_EQ(ui.texts(), (QStringList{"Потрібно завантажити юридичні зобов\"язання !",
                                       "Потрібно завантажити фінансові зобов\"язання !",
                                       "Потрібно завантажити платіжні доручення !"}));
    ui.clearShown();
    fill("URZB.dbf", {commitment(1)});
    fill("FINZB.dbf", {commitment(1)});
    fill("QV.dbf", {order(1)});
    w.aAccount->setText(kAcc);
    w.stDa->setDate(kDay);
    w.acExecExecute();
    for (Page p : {Page::Legal, Page::Financial, Page::Orders}) {
        onPage(w, p);
        w.acSaveFplatExecute();
    }
    EXPECT_EQ(ui.texts(), (QStringList{"Відсутні відмічені юридичні зобов\"язання !",
                                       "Відсутні відмічені фінансові зобов\"язання !",
                                       "Відсутні відмічені платіжні доручення !"}));
    EXPECT_TRUE(ui.fileAsks().isEmpty());
}

TEST_F(ExportTest, MarkedOrdersGoIntoTheAccountFolderInsideTheChosenFolder) {
    fill("QV.dbf", {order(1), order(2), order(3)});
    TfrmExpR_Docum& w = loaded();
    onPage(w, Page::Orders);
    mark(w, {1, 2});
    ui.giveFileName(medium + "/exchange/my.dbf");
    w.acSaveFplatExecute();

    ASSERT_EQ(ui.fileAsks().size(), 1);
    const auto& ask = ui.fileAsks().front();
    EXPECT_EQ(ask.kind, "save");
    EXPECT_EQ(ask.caption, "Зберегти документи в файлі DBF");
    EXPECT_EQ(ask.startDir, "a:\\");
    // Fp, then KPOL 123 from the fixture's budget as 00123, then the orders' date 05.03.2009;
    // today is 20 June in this fixture, so the date is not the current one.
    EXPECT_EQ(ask.suggestedName, "Fp0012305032009.dbf");
    const QString dest = medium + "/exchange/" + kAcc + "/my.dbf";
    EXPECT_EQ(ui.texts(), QStringList{"Файл платіжних доручень " + dest + " зформовано!"});
    EXPECT_FALSE(QFileInfo::exists(medium + "/exchange/my.dbf"));
    // Rows 1 and 2 of the set are orders 2 and 3. Their OP goes out as 0, though it is 4 in the
    // set while they are marked.
    EXPECT_EQ(fileRows(dest, "OP, ND"), (QStringList{"0|" + docs::padDocNo(2), "0|" + docs::padDocNo(3)}));
    // The working file stays in the data folder; the document table is not touched.
    EXPECT_EQ(fileRows(folder + "/fplat.dbf", "ND"), (QStringList{docs::padDocNo(2), docs::padDocNo(3)}));
    EXPECT_EQ(rows("SELECT OP FROM QV"), (QStringList{"0", "0", "0"}));
    EXPECT_EQ(states(dm->dxMemR_ZP), (QStringList{"0", "0", "0"}));
    EXPECT_EQ(dm->dxMemR_ZP.currentRow(), 0);

    // Written rows lost their marks: a second write finds none.
    ui.clearShown();
    w.acSaveFplatExecute();
    EXPECT_EQ(ui.texts(), QStringList{"Відсутні відмічені платіжні доручення !"});
}

// A folder of the home directory stands for the medium: the account's folder is made inside it,
// never at the root of the file system that holds it.
TEST_F(ExportTest, AHomeFolderTakesTheAccountFolderInsideIt) {
    fill("QV.dbf", {order(1)});
    const QString home = dir.filePath("home/user");
    QDir().mkpath(home);
    TfrmExpR_Docum& w = loaded();
    onPage(w, Page::Orders);
    mark(w, {0});
    ui.giveFileName(home + "/Fp0012305032009.dbf");
    w.acSaveFplatExecute();
    const QString dest = home + "/" + kAcc + "/Fp0012305032009.dbf";
    EXPECT_EQ(ui.texts(), QStringList{"Файл платіжних доручень " + dest + " зформовано!"});
    EXPECT_EQ(fileRows(dest, "TRIM(ND)"), QStringList{"1"});
    EXPECT_FALSE(QFileInfo::exists("/" + kAcc));
    // Hidden entries are listed too, so a temporary file left beside the account's folder would
    // show up here.
    EXPECT_EQ(QDir(home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{kAcc});
}

// A target that is a table of the data folder or a book of NDI is refused before anything is
// written, also when a folder bearing the account's name leads there.
TEST_F(ExportTest, ATargetInTheDataFolderOrTheBooksIsRefusedAndTheTableStaysAsItWas) {
    fill("QV.dbf", {order(1)});
    const QString viaData = dir.filePath("viaData"), viaBooks = dir.filePath("viaBooks");
    QDir().mkpath(viaData);
    QDir().mkpath(viaBooks);
    // A folder that already bears the account's name is used as it is, so through these links the
    // chosen path really ends in the data folder and in NDI. The refusal must therefore look at
    // where a path leads, not at its text.
    ASSERT_TRUE(QFile::link(folder, viaData + "/" + kAcc));
    ASSERT_TRUE(QFile::link(ndiPath(""), viaBooks + "/" + kAcc));
    TfrmExpR_Docum& w = loaded();
    onPage(w, Page::Orders);
    const QString table = files::resolve(folder + "/QV.dbf"), book = files::resolve(ndiPath("Accounts.dbf"));
    const QByteArray tableBytes = bytesOf(table), bookBytes = bytesOf(book);
    // The second case writes the table's name in another letter case, which must be refused in the
    // same way.
    struct Case {
        QString chosen, place;
    } cases[] = {
        {viaData + "/" + kAcc + "/QV.dbf", "папка даних програми"},
        {viaData + "/" + kAcc + "/qv.DBF", "папка даних програми"},
        {viaBooks + "/" + kAcc + "/" + QFileInfo(book).fileName(), "папка довідників NDI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        ui.clearShown();
        // Each turn marks anew because the refusal comes after the working file was made, when the
        // marks are already cleared. acEnable toggles, so a mark left from the turn before would
        // be taken off here and the write would find nothing to export.
        mark(w, {0});
        ui.giveFileName(c.chosen);
        w.acSaveFplatExecute();
        EXPECT_EQ(ui.shown(), (QList<Shown>{{ia::BoxKind::AppError, ia::applicationTitle(),
                                             "Файл " + c.chosen + " не записано: це " + c.place +
                                                 ", її таблиці експорт не замінює. Виберіть іншу папку."}}));
        EXPECT_EQ(bytesOf(table), tableBytes);
        EXPECT_EQ(bytesOf(book), bookBytes);
    }
}

TEST_F(ExportTest, ThreePagesGoIntoThreeFilesEachWithItsOwnRows) {
    fill("URZB.dbf", {commitment(1), commitment(2)});
    fill("FINZB.dbf", {commitment(3), commitment(4)});
    fill("QV.dbf", {order(5)});
    // An earlier export's working file of the same name is replaced, whatever its letter case.
    QFile::copy(folder + "/Zplat.Dbf", folder + "/FPLAT.DBF");
    TfrmExpR_Docum& w = loaded();
    const std::tuple<Page, QList<int>, QString, QString> runs[] = {
        {Page::Legal, {1}, "Fu0012305032009.dbf", "f000u.dbf"},
        {Page::Financial, {0, 1}, "Ff0012305032009.dbf", "f000f.dbf"},
        {Page::Orders, {0}, "Fp0012305032009.dbf", "fplat.dbf"}};
    for (const auto& [page, marks, offered, working] : runs) {
        onPage(w, page);
        mark(w, marks);
        ui.giveFileName(medium + "/" + offered);
        w.acSaveFplatExecute();
        EXPECT_EQ(ui.fileAsks().back().suggestedName, offered);
        EXPECT_TRUE(files::exists(folder + "/" + working)) << working.toStdString();
    }
    // Row 1 of the legal page is commitment 2. The numbers differ between the pages, so a row
    // written into the wrong file would show.
    EXPECT_EQ(fileRows(onMedium("Fu0012305032009.dbf"), "NP"), QStringList{"2"});
    EXPECT_EQ(fileRows(onMedium("Ff0012305032009.dbf"), "NP"), (QStringList{"3", "4"}));
    EXPECT_EQ(fileRows(onMedium("Fp0012305032009.dbf"), "TRIM(ND)"), QStringList{"5"});
    EXPECT_EQ(ui.texts(), (QStringList{"Файл юридичних зобов\"язань " + onMedium("Fu0012305032009.dbf") + " зформовано!",
                                       "Файл фінансових зобов\"язань " + onMedium("Ff0012305032009.dbf") + " зформовано!",
                                       "Файл платіжних доручень " + onMedium("Fp0012305032009.dbf") + " зформовано!"}));
    QStringList plat;
    // A new fplat.dbf beside the old FPLAT.DBF would make two entries where letter case matters;
    // the names are therefore counted without regard to case.
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        if (name.compare("fplat.dbf", Qt::CaseInsensitive) == 0)
            plat << name;
    EXPECT_EQ(plat.size(), 1);
}

// Each page's table cut short inside its last record: the load reads the whole ones, and the file
// made of them says that it lacks the records the header counts, naming the table.
TEST_F(ExportTest, AFileMadeFromATableCutShortSaysWhatItLacks) {
    fill("URZB.dbf", {commitment(1), commitment(2), commitment(3), commitment(4), commitment(5), commitment(6)});
    fill("FINZB.dbf", {commitment(1), commitment(2), commitment(3)});
    fill("QV.dbf", {order(1), order(2)});
    // `whole` is the number of records left entire, which is also how many rows the load finds.
    // The header counts 6, 3 and 2 also bring out two plural forms of the Ukrainian word, записів
    // and записи.
    const struct {
        Page page;
        const char* table;
        int whole;
        QList<int> marks;
        const char* offered;
        const char* what;
        const char* counted;
        const char* column;
        QStringList rows;
    } cases[] = {
        {Page::Legal, "URZB.dbf", 5, {0, 1, 2, 3, 4}, "Fu0012305032009.dbf", "Файл юридичних зобов\"язань",
         "заголовок каже 6 записів, а цілими у файлі є 5", "NP", {"1", "2", "3", "4", "5"}},
        {Page::Financial, "FINZB.dbf", 2, {0, 1}, "Ff0012305032009.dbf", "Файл фінансових зобов\"язань",
         "заголовок каже 3 записи, а цілими у файлі є 2", "NP", {"1", "2"}},
        {Page::Orders, "QV.dbf", 1, {0}, "Fp0012305032009.dbf", "Файл платіжних доручень",
         "заголовок каже 2 записи, а цілими у файлі є 1", "TRIM(ND)", {"1"}},
    };
    for (const auto& c : cases)
        ASSERT_TRUE(tablefile::cutTable(folder + "/" + c.table, c.whole, 11)) << c.table;
    TfrmExpR_Docum& w = loaded();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        onPage(w, c.page);
        mark(w, c.marks);
        ui.clearShown();
        ui.giveFileName(medium + "/" + c.offered);
        w.acSaveFplatExecute();
        ASSERT_EQ(ui.shown().size(), 1);
        const QString text = ui.shown().front().text;
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.what) + " " + onMedium(c.offered) + " зформовано!\r\nТаблицю " +
                                    QDir::toNativeSeparators(folder + "/" + c.table) + " обірвано: " +
                                    QString::fromUtf8(c.counted) + ".\r\n"))
            << text.toStdString();
        EXPECT_TRUE(text.contains("решти записів, що їх рахує заголовок, у ньому немає")) << text.toStdString();
        EXPECT_TRUE(text.endsWith("відновіть таблицю з архівної копії й сформуйте файл знову.")) << text.toStdString();
        // The message is a warning, not a refusal: the whole records are exported all the same.
        EXPECT_EQ(fileRows(onMedium(c.offered), c.column), c.rows);
    }
}

TEST_F(ExportTest, TheNameCarriesTheDateOfTheFirstMarkedRow) {
    fill("URZB.dbf", {commitment(1), commitment(2)});
    TfrmExpR_Docum& w = loaded();
    // The field moves on after the load; the rows keep their date.
    w.stDa->setDate(QDate(2009, 6, 15));
    // Row 0 keeps 5 March while row 1 and the date field now say 15 June. Row 1 is marked first,
    // yet the name carries 05032009: the first row in the order of the set counts, not the one
    // marked first nor the field.
    dm->dxMemR_ZU.setValue(1, dm->dxMemR_ZU.field("DATER"), QDate(2009, 6, 15));
    mark(w, {1, 0});
    // An empty name stands for a cancelled dialog.
    ui.giveFileName(QString());
    w.acSaveFplatExecute();
    EXPECT_EQ(ui.fileAsks().front().suggestedName, "Fu0012305032009.dbf");
}

// The working file is made before the dialog opens, and the marks go with that write, not with the
// copy to the medium. A cancel therefore leaves both rows in fplat.dbf and nothing on the medium.
TEST_F(ExportTest, ACancelledDialogStillClearsTheWrittenMarks) {
    fill("QV.dbf", {order(1), order(2)});
    TfrmExpR_Docum& w = loaded();
    onPage(w, Page::Orders);
    mark(w, {0, 1});
    ui.giveFileName(QString());
    w.acSaveFplatExecute();
    EXPECT_TRUE(ui.shown().isEmpty());
    EXPECT_EQ(states(dm->dxMemR_ZP), (QStringList{"0", "0"}));
    EXPECT_TRUE(QDir(medium).isEmpty());
    EXPECT_EQ(fileRows(folder + "/fplat.dbf", "TRIM(ND)"), (QStringList{"1", "2"}));
}

TEST_F(ExportTest, AnAccountWithOtherThanDigitsStopsTheWrite) {
    fill("QV.dbf", {order(1)});
    TfrmExpR_Docum& w = loaded();
    onPage(w, Page::Orders);
    mark(w, {0});
    // The account is checked at the write because the field can be edited after the load. The row
    // is marked once, before the loop: a refusal at this point keeps the mark, so the second turn
    // has something to write as well.
    for (const QString& bad : {QStringLiteral("../../etc"), QStringLiteral("3541 2000")}) {
        ui.clearShown();
        w.aAccount->setText(bad);
        w.acSaveFplatExecute();
        EXPECT_EQ(ui.shown(), (QList<Shown>{{ia::BoxKind::AppError, ia::applicationTitle(),
                                             "Рахунок \"" + bad + "\" має складатися лише з цифр: файл не сформовано."}}));
    }
    EXPECT_TRUE(ui.fileAsks().isEmpty());
    EXPECT_EQ(states(dm->dxMemR_ZP), QStringList{"4"});
    EXPECT_FALSE(files::exists(folder + "/fplat.dbf"));
}

// A working file that cannot be made is not offered, and every row of that write is marked again.
class ExportFailure : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        fill("QV.dbf", {order(1), order(2, {{"NAZ", "Довге призначення платежу"}}), order(3), order(4)});
    }
    // Marks rows 0, 1, 3 and writes; expects a message holding `part` and no dialog. `loadedRows`
    // may change the loaded rows first.
    void writeExpectingFailure(const QString& part, const std::function<void(MemTable&)>& loadedRows = {}) {
        // A fresh window and load reset OP to the table's values, which lets a test call this more
        // than once; acEnable would otherwise toggle the marks that were given back.
        TfrmExpR_Docum& w = loaded();
        // The change goes into the loaded set, after the load and before the write, so the table
        // in the folder keeps its values.
        if (loadedRows)
            loadedRows(dm->dxMemR_ZP);
        onPage(w, Page::Orders);
        mark(w, {0, 1, 3});
        w.acSaveFplatExecute();
        // A failed ASSERT leaves this helper but not the test that called it, whose later checks
        // still run.
        ASSERT_EQ(ui.shown().size(), 1);
        // A failed write into the working file is told by an ordinary message, a failed copy to
        // the medium by the application's error box (AppError).
        EXPECT_EQ(ui.shown().front().kind, ia::BoxKind::Message);
        EXPECT_TRUE(ui.shown().front().text.contains(part)) << ui.shown().front().text.toStdString();
        EXPECT_TRUE(ui.fileAsks().isEmpty());
        // Row 2 was not marked and must stay so: the marks are given back to the rows of this
        // write, not to the whole page.
        EXPECT_EQ(states(dm->dxMemR_ZP), (QStringList{"4", "4", "0", "4"}));
        EXPECT_TRUE(QDir(medium).isEmpty());
        // No work file stays beside the working file.
        EXPECT_EQ(QDir(folder).entryList({".*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
    // Rewrites the orders' template with another layout.
    void templateOf(const std::function<void(QVector<dbf::Field>&)>& change) {
        // `change` works on a copy of the schema's fields, so the schema itself stays as it is for
        // the other tests and for the comparison with the template.
        QVector<dbf::Field> fields = schema::findTable("Zplat.Dbf")->fields;
        change(fields);
        QFile::remove(folder + "/Zplat.Dbf");
        dbf::DbfFile::create(folder + "/Zplat.Dbf", fields);
    }
};

TEST_F(ExportFailure, TemplateWithoutAColumn) {
    // The template is named with the column it lacks, not the working file that would lack it.
    templateOf([](QVector<dbf::Field>& f) { f.removeIf([](const dbf::Field& x) { return x.name == u"PRM1"; }); });
    writeExpectingFailure("Шаблон " + folder + "/Zplat.Dbf не відповідає таблиці QV.dbf, тож із нього нічого не "
                          "створено і нічого не змінено:\r\nнемає поля PRM1 (C 15).");
    // The text fplat is not a part of Zplat.Dbf, so the template's own name does not set off this
    // check.
    EXPECT_FALSE(ui.shown().front().text.contains("fplat")) << ui.shown().front().text.toStdString();
}

TEST_F(ExportFailure, ARowThatDoesNotFitAfterOthersWereWritten) {
    // The second marked row's bank code is longer than the file holds (the working set does not
    // hold codes to a width): the first row is already in the working file, and still gets its
    // mark back.
    const auto longCode = [](MemTable& t) { t.setValue(1, t.field(QStringLiteral("MFO")), 12345678); };
    // 12345678 has eight digits and the field N 6.0 holds six. The code sits in row 1, so row 0
    // has been written when the error comes.
    const QString told = "Значення 12345678 не вміщується в поле MFO (N 6.0) таблиці " + folder + "/fplat.dbf.";
    // An earlier export's working file stays as it was: the rows written before the failure went
    // into a work file that is gone.
    QFile::copy(folder + "/Zplat.Dbf", folder + "/fplat.dbf");
    const QByteArray earlier = bytesOf(folder + "/fplat.dbf");
    writeExpectingFailure(told, longCode);
    EXPECT_EQ(bytesOf(folder + "/fplat.dbf"), earlier);
    // The earlier file was a copy of the template without rows; a row here would be order 1 from
    // the failed write.
    EXPECT_TRUE(fileRows(folder + "/fplat.dbf", "TRIM(ND)").isEmpty());
    // Without an earlier one, nothing at all is left.
    QFile::remove(folder + "/fplat.dbf");
    ui.clearShown();
    writeExpectingFailure(told, longCode);
    EXPECT_FALSE(files::exists(folder + "/fplat.dbf"));
}

TEST_F(ExportFailure, TemplateThatIsNotATable) {
    QFile templ(folder + "/Zplat.Dbf");
    ASSERT_TRUE(templ.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // This text is shorter than the 32 bytes of a dBase header, so no field can be compared: the
    // message says that the template was not read, not which column differs.
    templ.write("not a table at all");
    templ.close();
    // The template is named, not the working file that was to be made of it.
    writeExpectingFailure("Не вдалося прочитати шаблон " + folder + "/Zplat.Dbf, тож із нього нічого не створено");
    EXPECT_FALSE(files::exists(folder + "/fplat.dbf"));
}

// A template whose header the program reads but no other reader does (a field of a type no reader
// knows) is the file at fault: named, and nothing is made of it.
TEST_F(ExportFailure, TemplateWithAFieldOfATypeNoReaderKnows) {
    ASSERT_TRUE(tablefile::damageTable(folder + "/Zplat.Dbf", tablefile::Damage::UnknownType));
    writeExpectingFailure("Не вдалося прочитати шаблон " + folder + "/Zplat.Dbf, тож із нього нічого не створено");
    EXPECT_FALSE(files::exists(folder + "/fplat.dbf"));
    EXPECT_FALSE(ui.shown().front().text.contains("fplat")) << ui.shown().front().text.toStdString();
}

TEST_F(ExportFailure, MissingTemplate) {
    // A template that is absent gets a message other than a damaged one: it could not be opened,
    // rather than read.
    QFile::remove(folder + "/Zplat.Dbf");
    writeExpectingFailure("Неможливо відкрити файл " + folder + "/Zplat.Dbf");
}

TEST_F(ExportFailure, WorkingFileThatCannotBeWritten) {
    // A folder with something in it holds the working file's name; it can be neither overwritten
    // as a file nor removed as an empty folder.
    QDir().mkpath(folder + "/fplat.dbf/inside");
    writeExpectingFailure("Неможливо створити файл " + folder + "/fplat.dbf");
}

TEST_F(ExportTest, AFailedCopyToTheMediumShowsTheErrorBoxAndNoSuccess) {
    fill("QV.dbf", {order(1)});
    TfrmExpR_Docum& w = loaded();
    onPage(w, Page::Orders);

    // The account's folder cannot be made: a file holds its name.
    QFile blocker(medium + "/" + kAcc);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    mark(w, {0});
    ui.giveFileName(medium + "/Fp0012305032009.dbf");
    w.acSaveFplatExecute();
    EXPECT_EQ(ui.shown(), (QList<Shown>{{ia::BoxKind::AppError, ia::applicationTitle(),
                                         "Помилка утворення каталогу: " + medium + "/" + kAcc + "."}}));

    // The file cannot be written: a folder holds its name.
    QFile::remove(medium + "/" + kAcc);
    QDir().mkpath(onMedium("Fp0012305032009.dbf") + "/inside");
    ui.clearShown();
    // The failed copy left the row unmarked, since the working file had been written, so it has to
    // be marked again.
    mark(w, {0});
    ui.giveFileName(medium + "/Fp0012305032009.dbf");
    w.acSaveFplatExecute();
    EXPECT_EQ(ui.shown(), (QList<Shown>{{ia::BoxKind::AppError, ia::applicationTitle(),
                                         "Неможливо записати файл " + onMedium("Fp0012305032009.dbf") + "."}}));
    // The rows were written into the working file, so they lost their marks, as after a cancel.
    EXPECT_EQ(states(dm->dxMemR_ZP), QStringList{"0"});
}

TEST_F(ExportTest, ValueRulesOfOrders) {
    fill("QV.dbf", {order(1, {{"POLUT", "Київ і Ірпінь"}, {"NAMER", "Іван"}, {"PRM1", "КІ 123"}, {"NAZB", "Банк і"},
                              {"KV", 7}, {"NPD", "17"}, {"RRAX", "000000000123"}, {"KPK", QVariant()},
                              {"DATEDOC", QVariant()}, {"KVK", 12}}),
                    order(2, {{"VZK", 5}}), order(3, {{"SK", 0}}), order(4, {{"SK", 2}, {"VZK", 2}})});
    loaded();
    const MemTable& t = dm->dxMemR_ZP;
    // ТКВМБ would empty the KPK of a commitment; an order ignores the kind of budget, and its
    // blank KPK goes out as 0.
    const QVariantMap v = xexp::exchangeValues(Page::Orders, t, 0, "ТКВМБ");
    EXPECT_EQ(v.size(), 38);
    EXPECT_EQ(v["OP"], 0);
    EXPECT_EQ(v["KV"], 0);
    EXPECT_EQ(v["POLUT"], latinI("Київ і Ірпінь"));
    // The Cyrillic і and the Latin i look the same on screen; this line makes sure that the text
    // really changed.
    EXPECT_NE(v["POLUT"], "Київ і Ірпінь");
    EXPECT_EQ(v["NAMER"], latinI("Іван"));
    EXPECT_EQ(v["NAZ"], latinI("Оплата за інтернет"));
    EXPECT_EQ(v["PRM1"], latinI("КІ 123"));
    EXPECT_EQ(v["NAZB"], "Банк і");
    EXPECT_EQ(v["NPD"], "17");
    EXPECT_EQ(v["RRAX"], "000000000123");
    EXPECT_EQ(v["ND"], docs::padDocNo(1));
    // Codes of an order are always its own, whatever the kind of budget; empty reads as 0.
    EXPECT_EQ(v["KVK"], 12);
    EXPECT_EQ(v["KPK"], 0);
    EXPECT_EQ(v["KFK"], 0);
    EXPECT_EQ(v["NREE"], 0);
    // Blank codes become 0, but a blank date stays blank.
    EXPECT_TRUE(v["DATEDOC"].isNull());
    EXPECT_EQ(v["DA"].toDate(), kDay);
    // Order 1 is 10005 kopecks, and Currency counts 10000 units to the whole: 100.05 is 1000500
    // units.
    EXPECT_EQ(v["S"].value<Currency>(), Currency::fromUnits(1000500));
    // By row: VZK 6 with SK 1 keeps both numbers, VZK 5 drops them, SK 0 drops them even with VZK
    // 6, and VZK 2 with SK 2 keeps them. All four table rows hold Д-1 and У-1.
    const char* const commitmentNumbers[][2] = {{"Д-1", "У-1"}, {"", ""}, {"", ""}, {"Д-1", "У-1"}};
    for (int r = 0; r < 4; ++r) {
        const QVariantMap x = xexp::exchangeValues(Page::Orders, t, r, "ДБ");
        EXPECT_EQ(x["NDOC"].toString(), QString::fromUtf8(commitmentNumbers[r][0])) << r;
        EXPECT_EQ(x["NDOCU"].toString(), QString::fromUtf8(commitmentNumbers[r][1])) << r;
        // An empty literal starts with its zero byte, which marks the rows where the value must be
        // null and not merely an empty text.
        EXPECT_EQ(x["NDOC"].isNull(), commitmentNumbers[r][0][0] == 0) << r;
    }
}

TEST_F(ExportTest, CodesOfCommitmentsFollowTheKindOfBudget) {
    fill("URZB.dbf", {commitment(1, {{"NOTE", "Умова і строк"}, {"POLUT", "Іванов"}, {"EDRPOUK", "123"}})});
    fill("FINZB.dbf", {commitment(1, {{"NOTE", QDate(2009, 12, 31)}, {"NAZB", "Банк і"}, {"NDOCF", "Ф і"}})});
    loaded();
    struct Case {
        const char* vidB;
        QVariant kpk, kfk;
    };
    // ДБ carries KPK alone, ТКВМБ carries KFK alone and ПКВМБ both; an empty text or another one,
    // such as МБ, carries neither.
    const Case cases[] = {{"ДБ", 1234567, QVariant()},
                          {"ПКВМБ", 1234567, 70101},
                          {"ТКВМБ", QVariant(), 70101},
                          {"", QVariant(), QVariant()},
                          {"МБ", QVariant(), QVariant()}};
    for (Page page : {Page::Legal, Page::Financial}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.vidB);
            const QVariantMap v = xexp::exchangeValues(page, xexp::pageSet(page), 0, QString::fromUtf8(c.vidB));
            // Null is compared on its own because toLongLong() turns a null into 0, which would
            // hide a code written as 0 instead of left blank.
            EXPECT_EQ(v["KPK"].isNull(), c.kpk.isNull());
            EXPECT_EQ(v["KFK"].isNull(), c.kfk.isNull());
            if (!c.kpk.isNull()) {
                EXPECT_EQ(v["KPK"].toLongLong(), c.kpk.toLongLong());
            }
            if (!c.kfk.isNull()) {
                EXPECT_EQ(v["KFK"].toLongLong(), c.kfk.toLongLong());
            }
        }
    }
    const QVariantMap legal = xexp::exchangeValues(Page::Legal, dm->dxMemR_ZU, 0, "ДБ");
    EXPECT_EQ(legal.size(), 23);
    EXPECT_EQ(legal["NOTE"], latinI("Умова і строк"));
    EXPECT_EQ(legal["POLUT"], latinI("Іванов"));
    EXPECT_EQ(legal["NAMER"], latinI("Розпорядник і Ко"));
    EXPECT_EQ(legal["EDRPOUK"], "123");
    const QVariantMap fin = xexp::exchangeValues(Page::Financial, dm->dxMemR_ZF, 0, "ДБ");
    EXPECT_EQ(fin.size(), 28);
    // On this page NOTE is a date and passes unchanged; NAZB and NDOCF keep their Ukrainian
    // letters, unlike NOTE, POLUT and NAMER of the legal page.
    EXPECT_EQ(fin["NOTE"].toDate(), QDate(2009, 12, 31));
    EXPECT_EQ(fin["NAZB"], "Банк і");
    EXPECT_EQ(fin["NDOCF"], "Ф і");
    EXPECT_EQ(fin["RRAX"], kAcc);
}

TEST_F(ExportTest, UnderTypeClassificationALegalCommitmentCarriesOnlyTheFunctionalCode) {
    settings().VidB = QStringLiteral("ТКВМБ");
    fill("URZB.dbf", {commitment(1)});
    TfrmExpR_Docum& w = loaded();
    // A newly opened window stands on the legal page, so no page is chosen here.
    mark(w, {0});
    ui.giveFileName(medium + "/x.dbf");
    w.acSaveFplatExecute();
    // IFNULL shows the blank KPK as a word; without it a blank would be hard to tell from an empty
    // text in the row.
    EXPECT_EQ(fileRows(onMedium("x.dbf"), "IFNULL(KPK, 'empty'), KFK"), QStringList{"empty|70101"});
}

TEST_F(ExportTest, HelpAndTheMainWindowEntry) {
    TfrmExpR_Docum& w = open();
    QString text;
    ui.onModal("frmExpR_ZPHlp", [&](QDialog* d) {
        text = d->findChild<QTextEdit*>("RichEdit1")->toPlainText();
        EXPECT_EQ(d->windowTitle(), "Допомога");
        return int(QDialog::Rejected);
    });
    w.ToolButton9Click();
    for (const char* button : {"Завантажити", "Відмітити", "Відмітити всі записи", "Зняти відмітку з записів",
                               "Записати", "Допомога", "Вихід"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(button))) << button;
    // The first window goes before the entry point opens another, because both work on the same
    // sets of dm.
    window.reset();

    registerExchange();
    fill("QV.dbf", {order(1)});
    bool shown = false;
    ui.onModal("frmExpR_Docum", [&](QDialog* d) {
        auto* x = static_cast<TfrmExpR_Docum*>(d);
        shown = true;
        EXPECT_EQ(x->stDa->date(), QDate(2009, 6, 20));
        x->aAccount->setText(kAcc);
        x->stDa->setDate(kDay);
        x->acExecExecute();
        // The rows are counted inside the handler because closing the window empties the sets.
        EXPECT_EQ(dm->dxMemR_ZP.rowCount(), 1);
        x->acExit->trigger();
        return int(QDialog::Rejected);
    });
    entryPoints().ShowExpR_Docum();
    // The checks in the handler count for nothing if no window opened; the flag proves that it
    // ran.
    EXPECT_TRUE(shown);
    // Closing empties the working sets.
    EXPECT_EQ(dm->dxMemR_ZP.rowCount(), 0);
}

}  // namespace
