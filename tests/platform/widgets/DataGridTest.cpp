// DataGrid on the offscreen platform: what it shows, pick and edit modes, refused cells.
#include "platform/widgets/DataGrid.h"

#include "platform/interaction/ScriptedInteraction.h"
#include "platform/memdata/MemTable.h"
#include "platform/memdata/MemTableModel.h"

#include "WidgetTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

Currency money(const char* t) { return Currency::parse(QString::fromLatin1(t)); }
QVariant mv(const char* t) { return QVariant::fromValue(money(t)); }

GridColumn column(const QString& field, const QString& caption, GridColumn::Kind kind = GridColumn::Text) {
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.kind = kind;
    return c;
}

void key(QWidget* target, int k) {
    QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, k, Qt::NoModifier);
    QApplication::sendEvent(target, &up);
}

void mouse(QTableView* view, const QModelIndex& index, QEvent::Type type) {
    const QPointF pos = view->visualRect(index).center();
    QMouseEvent e(type, pos, view->viewport()->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &e);
}

// A working set in the shape of a distribution: state, number, department, two amounts.
class GridTest : public ::testing::Test {
protected:
    enum { Kvkd, RecId, Uzl, S1, S2 };

    void SetUp() override {
        table.setFields({{"Kvkd", MemField::Integer}, {"RecId", MemField::Integer}, {"Uzl", MemField::Integer},
                         {"S1", MemField::Money, 0, 2}, {"S2", MemField::Money, 0, 2}});
        table.appendRow({0, 1, 2, mv("1234.5"), mv("0")});
        table.appendRow({3, 2, 5, mv("1000"), mv("0.25")});
        table.appendRow({0, 3, 2, mv("-0.25"), mv("7")});
        table.first();

        QPixmap red(8, 8);
        red.fill(Qt::red);
        GridColumn state = column("Kvkd", "*", GridColumn::StateImage);
        state.images.insert(3, QIcon(red));
        GridColumn rec = column("RecId", "№ з/п", GridColumn::Integer);
        rec.readOnly = true;
        GridColumn uzl = column("Uzl", "Код ГУЗЛВ", GridColumn::Integer);
        GridColumn s1 = column("S1", "Сума на перерах.", GridColumn::Money);
        s1.footerSum = true;
        s1.validate = [](int, QVariant& v) {
            return v.isValid() && v.value<Currency>() < Currency() ? QStringLiteral("Сума не може бути від'ємною")
                                                                    : QString();
        };
        GridColumn s2 = column("S2", "Сума на оплату рах.", GridColumn::Money);
        s2.footerSum = true;
        s2.format = ",0.000;-,0.000";
        grid.setTable(&table);
        grid.setColumns({state, rec, uzl, s1, s2});
        grid.resize(600, 300);
    }

    // Shows the grid in an active window, so that focus moves send their events.
    void showActive() {
        grid.show();
        QApplication::setActiveWindow(&grid);
        grid.view()->setFocus();
        QCoreApplication::processEvents();
    }

    QStringList shownTexts() const {
        QStringList out;
        for (const auto& s : ui.shown())
            out << s.text;
        return out;
    }

    ia::ScriptedInteraction ui;
    MemTable table;
    DataGrid grid;
};

}  // namespace

TEST_F(GridTest, FooterSumsUnderBothMoneyFormats) {
    grid.setMoneyFormat(DataGrid::wholeFormat());
    EXPECT_EQ(grid.cellText(0, S1), "1 235");
    EXPECT_EQ(grid.footerText(S1), "2 234");
    EXPECT_EQ(grid.footerText(S2), "7.250");  // a column's own format stays
    EXPECT_EQ(grid.footerText(Uzl), "");

    grid.setMoneyFormat(DataGrid::kopecksFormat());
    EXPECT_EQ(grid.cellText(0, S1), "1 234.50");
    EXPECT_EQ(grid.cellText(2, S1), "-0.25");
    EXPECT_EQ(grid.footerText(S1), "2 234.25");

    // Sums follow the table and the header filter.
    table.setCurrentRow(1);
    table.setValue("S1", "2000");
    table.post();
    EXPECT_EQ(grid.footerText(S1), "3 234.25");
    grid.setFilter(Uzl, 2);
    EXPECT_EQ(grid.shownRowCount(), 2);
    EXPECT_EQ(grid.footerText(S1), "1 234.25");
    grid.clearFilters();
    EXPECT_EQ(grid.footerText(S1), "3 234.25");
}

TEST_F(GridTest, PickModeEnterAndDoubleClickConfirm) {
    QVector<int> picked;
    QObject::connect(&grid, &DataGrid::picked, [&](int row) { picked.append(row); });
    grid.setMode(DataGrid::Mode::Pick);
    grid.sortBy(RecId, Qt::DescendingOrder);
    showActive();

    table.setCurrentRow(0);
    EXPECT_EQ(grid.view()->currentIndex().row(), 2);  // row 0 is shown last
    key(grid.view(), Qt::Key_Return);
    EXPECT_EQ(picked, QVector<int>{0});

    key(grid.view(), Qt::Key_Up);  // the user moves: the table follows
    EXPECT_EQ(table.currentRow(), 1);
    key(grid.view(), Qt::Key_Enter);
    EXPECT_EQ(picked, (QVector<int>{0, 1}));

    mouse(grid.view(), grid.view()->model()->index(0, Uzl), QEvent::MouseButtonDblClick);
    EXPECT_EQ(picked, (QVector<int>{0, 1, 2}));
    EXPECT_FALSE(grid.isEditing());
    EXPECT_TRUE(grid.view()->selectionModel()->isRowSelected(grid.view()->currentIndex().row(), {}));
}

// A grid that goes over to pick mode (a book window set up for editing, then opened to pick)
// selects the whole current row at once, not only the cell that was current.
TEST_F(GridTest, PickModeSelectsTheWholeCurrentRowWhateverCameBefore) {
    struct Case {
        const char* before;
        std::function<void()> setUp;
    } cases[] = {
        {"edit mode on the row", [&] { table.setCurrentRow(1); }},
        {"edit mode, another cell", [&] {
             table.setCurrentRow(1);
             grid.view()->setCurrentIndex(grid.view()->model()->index(1, S1));
         }},
        {"selection cleared", [&] {
             table.setCurrentRow(1);
             grid.view()->selectionModel()->clearSelection();
         }},
    };
    for (const Case& c : cases) {
        grid.setMode(DataGrid::Mode::Edit);
        c.setUp();
        grid.setMode(DataGrid::Mode::Pick);
        QItemSelectionModel* selection = grid.view()->selectionModel();
        EXPECT_TRUE(selection->isRowSelected(1, {})) << c.before;
        EXPECT_EQ(selection->selectedIndexes().size(), grid.columns().size()) << c.before;
    }
}

TEST_F(GridTest, RefusedCellKeepsItsEditor) {
    showActive();
    ASSERT_TRUE(grid.editCell(0, S1));
    auto* line = qobject_cast<QLineEdit*>(grid.editor());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "1234.50");

    line->setText("-5");
    key(line, Qt::Key_Return);
    EXPECT_EQ(shownTexts(), QStringList{"Сума не може бути від'ємною."});
    EXPECT_TRUE(grid.isEditing());
    EXPECT_EQ(grid.editor(), line);
    EXPECT_EQ(line->text(), "-5");
    EXPECT_EQ(table.value(0, "S1").value<Currency>(), money("1234.5"));

    // A click on another cell neither moves nor asks again.
    mouse(grid.view(), grid.view()->model()->index(2, Uzl), QEvent::MouseButtonPress);
    EXPECT_TRUE(grid.isEditing());
    EXPECT_EQ(grid.view()->currentIndex(), grid.view()->model()->index(0, S1));
    EXPECT_EQ(ui.shown().size(), 1);

    // A good value is written and Enter goes on to the next cell.
    line->setText("7");
    key(line, Qt::Key_Return);
    EXPECT_FALSE(grid.isEditing());
    EXPECT_EQ(table.value(0, "S1").value<Currency>(), money("7"));
    EXPECT_EQ(table.state(), MemTable::State::Browse);
    EXPECT_EQ(grid.view()->currentIndex(), grid.view()->model()->index(0, S2));
    EXPECT_EQ(grid.footerText(S1), "1 006.75");

    // Escape drops what was typed.
    ASSERT_TRUE(grid.editCell(1, Uzl));
    qobject_cast<QLineEdit*>(grid.editor())->setText("9");
    key(grid.editor(), Qt::Key_Escape);
    EXPECT_FALSE(grid.isEditing());
    EXPECT_EQ(table.value(1, "Uzl").toLongLong(), 5);
}

TEST_F(GridTest, EnterMovesToTheNextCellInEditMode) {
    showActive();
    grid.view()->setCurrentIndex(grid.view()->model()->index(0, RecId));
    key(grid.view(), Qt::Key_Return);
    EXPECT_EQ(grid.currentColumn(), Uzl);
    grid.view()->setCurrentIndex(grid.view()->model()->index(0, S2));
    key(grid.view(), Qt::Key_Return);
    EXPECT_EQ(grid.view()->currentIndex(), grid.view()->model()->index(1, RecId));  // past the image column
    EXPECT_EQ(table.currentRow(), 1);
    EXPECT_FALSE(grid.isEditing());
}

TEST_F(GridTest, SortFilterAndWhatCellsShow) {
    grid.sortBy(S1);
    EXPECT_EQ(grid.tableRowOf(0), 2);
    EXPECT_EQ(grid.cellText(0, S1), "-0.25");
    grid.sortBy(Kvkd);  // images do not sort
    EXPECT_EQ(grid.sortColumn(), S1);
    grid.sortBy(-1);
    EXPECT_EQ(grid.tableRowOf(0), 0);

    EXPECT_EQ(grid.filterValues(Uzl), (QVariantList{qint64(2), qint64(5)}));
    grid.setFilter(Uzl, "5");
    EXPECT_TRUE(grid.hasFilter(Uzl));
    EXPECT_EQ(grid.shownRowCount(), 1);
    EXPECT_EQ(grid.shownRowOf(0), -1);

    QAbstractItemModel* m = grid.view()->model();
    EXPECT_FALSE(m->index(0, Kvkd).data(Qt::DecorationRole).isNull());  // state 3 has its image
    EXPECT_EQ(m->headerData(RecId, Qt::Horizontal).toString(), "№ з/п");
    EXPECT_FALSE(m->flags(m->index(0, RecId)) & Qt::ItemIsEditable);
    EXPECT_TRUE(m->flags(m->index(0, Uzl)) & Qt::ItemIsEditable);
}

TEST_F(GridTest, DoubleClickMarksAndHookColours) {
    QVector<int> clicked;
    QObject::connect(&grid, &DataGrid::rowDoubleClicked, [&](int row) { clicked.append(row); });
    grid.setMarkOnDoubleClick(true);
    grid.setBackgroundHook([](int row, int column) { return row == 2 && column == Uzl ? QColor(Qt::cyan) : QColor(); });
    grid.setBands({{"Юридичне зобов\"язання", RecId, 2}, {"Суми", S1, 2}});
    grid.setFrozenColumns(2);
    showActive();

    QAbstractItemModel* m = grid.view()->model();
    mouse(grid.view(), m->index(1, Uzl), QEvent::MouseButtonDblClick);
    EXPECT_EQ(clicked, QVector<int>{1});
    EXPECT_TRUE(table.isMarked(1));
    EXPECT_EQ(m->index(2, Uzl).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::cyan));
    EXPECT_TRUE(m->index(1, S1).data(Qt::BackgroundRole).value<QColor>().isValid());  // marked
    EXPECT_FALSE(m->index(0, S1).data(Qt::BackgroundRole).isValid());
    EXPECT_GT(grid.view()->horizontalHeader()->sizeHint().height(), QHeaderView(Qt::Horizontal).sizeHint().height());
    EXPECT_FALSE(grid.grab().isNull());  // paints bands, frozen columns and footer
}

TEST_F(GridTest, FrozenTableDisplayFollowsOnlyAtThaw) {
    showActive();
    {
        MemTable::FreezeGuard freeze(table);
        EXPECT_FALSE(grid.view()->updatesEnabled());
        for (table.first(); !table.eof(); table.next())
            table.setValue("Uzl", 9);
        EXPECT_EQ(grid.view()->currentIndex().row(), 0);
    }
    EXPECT_TRUE(grid.view()->updatesEnabled());
    EXPECT_EQ(grid.view()->currentIndex().row(), 2);
    EXPECT_EQ(grid.cellText(1, Uzl), "9");
}

TEST_F(GridTest, EllipsisButtonRunsTheColumnsPicker) {
    QVector<GridColumn> cols = grid.columns();
    QVector<int> asked;
    cols[Uzl].picker = [&](int row) {
        asked.append(row);
        table.setCurrentRow(row);
        table.setValue("Uzl", 26);  // what the book gave back
        table.post();
    };
    grid.setColumns(cols);
    showActive();
    ASSERT_TRUE(grid.editCell(2, Uzl));
    auto* button = grid.editor()->findChild<QToolButton*>();
    ASSERT_NE(button, nullptr);
    qobject_cast<QLineEdit*>(grid.editor()->focusProxy())->setText("77");  // dropped: the picker decides
    button->click();
    EXPECT_EQ(asked, QVector<int>{2});
    EXPECT_FALSE(grid.isEditing());
    EXPECT_EQ(table.value(2, "Uzl").toLongLong(), 26);
    EXPECT_EQ(grid.cellText(2, Uzl), "26");
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(GridTest, FooterTakesAFormatOfItsOwnAndCellsKeepTheirs) {
    QVector<GridColumn> cols = grid.columns();
    // Kopecks in the footer only when the sum has them.
    cols[S1].footerFormatOf = [](Currency sum) {
        return sum.rounded(0) == sum ? QStringLiteral(",0;-,0") : QStringLiteral(",0.00;-,0.00");
    };
    cols[S2].footerFormat = "#0.0";
    grid.setColumns(cols);
    grid.setMoneyFormat(DataGrid::wholeFormat());

    struct Case {
        const char* row2;  // S1 of the last row
        const char* footer;
        const char* cell;  // what that row's cell shows
    };
    const Case cases[] = {
        {"-0.25", "2 234.25", "0"},
        {"765.5", "3 000", "766"},
        {"-2234.5", "0", "-2 235"},
    };
    for (const Case& c : cases) {
        table.setCurrentRow(2);
        table.setValue("S1", mv(c.row2));
        table.post();
        EXPECT_EQ(grid.footerText(S1), c.footer) << c.row2;
        EXPECT_EQ(grid.cellText(2, S1), c.cell) << c.row2;
    }
    EXPECT_EQ(grid.footerText(S2), "7.3");
    EXPECT_EQ(grid.cellText(2, S2), "7.000");
}

TEST_F(GridTest, EmptyCellsShowTheColumnsText) {
    QVector<GridColumn> cols = grid.columns();
    cols[Uzl].emptyText = "0";
    grid.setColumns(cols);
    table.setCurrentRow(1);
    table.setValue("Uzl", QVariant());
    table.setValue("S1", QVariant());
    table.post();
    EXPECT_EQ(grid.cellText(1, Uzl), "0");
    EXPECT_EQ(grid.cellText(1, S1), "");  // a column without one shows nothing
    EXPECT_EQ(grid.cellText(0, Uzl), "2");
    showActive();
    ASSERT_TRUE(grid.editCell(1, Uzl));
    EXPECT_EQ(qobject_cast<QLineEdit*>(grid.editor())->text(), "");  // the editor opens empty
    grid.cancelEdit();
    EXPECT_FALSE(table.value(1, "Uzl").isValid());
}

// Under the sums setting a cell never hides the kopecks its footer counts: the cells show the
// setting's format and the footers have kopecks where the setting keeps them and a sum has them.
TEST_F(GridTest, AmountCellsFollowTheSumsSettingAsTheFootersDo) {
    const struct {
        bool kopecks;
        const char* row2;  // S1 of the last row
        const char *cell0, *cell2, *footer;
    } cases[] = {
        {true, "-0.25", "1 234.50", "-0.25", "2 234.25"},
        {true, "-0.5", "1 234.50", "-0.50", "2 234"},  // a whole sum: no kopecks in the footer
        {false, "-0.25", "1 235", "0", "2 234"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row2);
        grid.setSumsInKopecks(c.kopecks);
        table.setCurrentRow(2);
        table.setValue("S1", mv(c.row2));
        table.post();
        EXPECT_EQ(grid.cellText(0, S1), c.cell0);
        EXPECT_EQ(grid.cellText(2, S1), c.cell2);
        EXPECT_EQ(grid.footerText(S1), c.footer);
        EXPECT_EQ(grid.footerText(S2), "7.250");  // a column's own format stays, in the footer too
    }
}

// A sum may outgrow every amount its column was fitted to: the column widens so that the footer
// shows every digit ("100 000 000 036 000.49", not its last twenty characters).
TEST_F(GridTest, AFooterSumWidensItsColumnToShowEveryDigit) {
    showActive();
    table.setCurrentRow(0);
    table.setValue("S1", mv("100000000036000.49"));
    table.setCurrentRow(2);
    table.setValue("S1", mv("-1000"));
    table.post();
    QCoreApplication::processEvents();
    const QString sum = grid.footerText(S1);
    EXPECT_EQ(sum, "100 000 000 036 000.49");
    EXPECT_GE(grid.view()->horizontalHeader()->sectionSize(S1), grid.fontMetrics().horizontalAdvance(sum) + 6);
}

// A sum column cut by the grid's right edge: its footer shows the whole figure in the part in view,
// or nothing where that part cannot hold it, never the last digits of it ("25" for "1 006.25").
TEST_F(GridTest, AFooterSumCutByTheGridsEdgeShowsWholeOrNotAtAll) {
    showActive();
    QTableView* view = grid.view();
    const QString sum = grid.footerText(S2);
    const int textWidth = grid.fontMetrics().horizontalAdvance(sum);
    struct Case {
        int inView;  // how much of the column is in view
        bool shown;
    } cases[] = {{textWidth / 2, false}, {textWidth + 2, false}, {textWidth + 10, true}};
    for (const Case& c : cases) {
        // The grid's width that leaves `inView` pixels of the last column in view.
        for (int i = 0; i < 3; ++i) {
            const int want = view->horizontalHeader()->sectionViewportPosition(S2) + c.inView;
            grid.resize(grid.width() + want - view->viewport()->width(), 300);
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(view->viewport()->width() - view->horizontalHeader()->sectionViewportPosition(S2), c.inView);
        ASSERT_LT(c.inView, view->horizontalHeader()->sectionSize(S2));
        const QRect r = grid.footerTextRect(S2);
        const int viewRight = view->viewport()->mapTo(&grid, QPoint(view->viewport()->width(), 0)).x();
        if (!c.shown) {
            EXPECT_TRUE(r.isEmpty()) << c.inView << " " << r.width();
            continue;
        }
        ASSERT_FALSE(r.isEmpty()) << c.inView;
        EXPECT_GE(r.width(), textWidth) << c.inView;
        EXPECT_LE(r.right(), viewRight) << c.inView;
        EXPECT_GE(r.left(), viewRight - c.inView) << c.inView;
    }
    EXPECT_FALSE(grid.grab().isNull());
}

TEST(GridFooterPlace, AFigureGoesWholeAtTheRightOfItsShownCellOrNowhere) {
    struct Case {
        QRect shown;
        int textWidth;
        QRect place;
    } cases[] = {
        {QRect(100, 0, 80, 20), 40, QRect(137, 0, 40, 20)},  // right-aligned, the inset kept
        {QRect(100, 0, 46, 20), 40, QRect(103, 0, 40, 20)},  // just fits
        {QRect(100, 0, 45, 20), 40, QRect()},                // would lose a digit: nothing
        {QRect(100, 0, 10, 20), 40, QRect()},
        {QRect(100, 0, 80, 20), 0, QRect()},  // no sum
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataGrid::footerPlace(c.shown, c.textWidth), c.place) << c.shown.width() << " " << c.textWidth;
}

// A code kept as a number shows, and opens for editing, at its book's width.
TEST(GridCodes, ACodeColumnShowsTheLeadingZerosItsNumberLost) {
    MemTable t;
    t.setFields({{"Kpk", MemField::Integer, 7}, {"Kfk", MemField::Integer, 6}});
    t.appendRow({611021, 70101});
    t.appendRow({0, QVariant()});
    t.appendRow({1011010, 910});
    GridColumn kpk = column("Kpk", "КПК", GridColumn::Integer);
    kpk.codeWidth = 7;
    GridColumn kfk = column("Kfk", "КФК", GridColumn::Integer);
    kfk.codeWidth = 6;
    DataGrid g;
    g.setTable(&t);
    g.setColumns({kpk, kfk});
    const QStringList expected{"0611021|070101", "0|", "1011010|000910"};
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(g.cellText(r, 0) + '|' + g.cellText(r, 1), expected[r]);
    g.show();
    ASSERT_TRUE(g.editCell(0, 0));
    EXPECT_EQ(qobject_cast<QLineEdit*>(g.editor())->text(), "0611021");
    EXPECT_TRUE(g.commitEdit());
    EXPECT_EQ(t.value(0, "Kpk").toLongLong(), 611021);  // stored as it was
}

// A code column is wide enough for its code: a budget code kept as a text of ten digits (digits are
// wider than the average letter), a programme code whose field is narrower than its book's width,
// each under a narrow width the caller asked for.
TEST(GridCodes, ACodeColumnIsWideEnoughForItsCode) {
    MemTable t;
    t.setFields({{"Budget", MemField::Text, 10}, {"Kpk", MemField::Integer, 6}, {"Kfk", MemField::Integer, 0}});
    t.appendRow({"1055400000", 611010, 70101});
    t.appendRow({"8888888888", 999999, 999999});
    GridColumn budget = column("Budget", "Бюджет");
    budget.width = 40;
    GridColumn kpk = column("Kpk", "КПК", GridColumn::Integer);
    kpk.codeWidth = 7;
    kpk.width = 20;
    GridColumn kfk = column("Kfk", "КФК", GridColumn::Integer);
    kfk.codeWidth = 6;
    kfk.width = 20;
    DataGrid g;
    g.setTable(&t);
    g.setColumns({budget, kpk, kfk});
    for (int r = 0; r < t.rowCount(); ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(g.cutText(r, c), "") << r << " " << c << " " << g.cellText(r, c).toStdString();
    EXPECT_EQ(g.cellText(0, 1), "0611010");
}

namespace {

// A book in the shape of the fund codes and budgets: a state, codes N2 and N3 (the second with a
// picker), a name of 54 characters, an amount N(15,2) and a note whose limit only the column gives.
class BookGridTest : public ::testing::Test {
protected:
    enum { Tag, Sk, Kvk, Naz, S, Note };

    void SetUp() override {
        table.setFields({{"Tag", MemField::Integer, 1}, {"Sk", MemField::Integer, 2}, {"Kvk", MemField::Integer, 3},
                         {"Naz", MemField::Text, 54}, {"S", MemField::Money, 15, 2}, {"Note", MemField::Text}});
        table.appendRow({0, 1, 750, "Загальний фонд", mv("10.5"), QVariant()});
        table.appendRow({3, 2, 751, "Спеціальний фонд", QVariant(), QVariant()});
        table.appendRow({0, 3, QVariant(), "Інший", mv("0"), "abcdef"});
        table.first();

        GridColumn tag = column("Tag", "*", GridColumn::StateImage);
        tag.width = 24;
        GridColumn sk = column("Sk", "Код кошт.", GridColumn::Integer);
        sk.width = 10;
        GridColumn kvk = column("Kvk", "КВК", GridColumn::Integer);
        kvk.width = 10;
        kvk.picker = [this](int row) { picked.append(row); };
        GridColumn naz = column("Naz", "Назва фонду");
        naz.width = 10;
        GridColumn s = column("S", "Сума", GridColumn::Money);
        s.width = 500;  // the caller's wider width stays
        GridColumn note = column("Note", "Примітка");
        note.width = 40;
        note.maxLength = 3;
        grid.setTable(&table);
        grid.setColumns({tag, sk, kvk, naz, s, note});
        grid.resize(900, 300);
    }

    void showActive() {
        grid.show();
        QApplication::setActiveWindow(&grid);
        grid.view()->setFocus();
        QCoreApplication::processEvents();
    }

    // The open cell editor's line (inside the box that holds it beside its "…" button).
    QLineEdit* line() const {
        QWidget* editor = grid.editor();
        if (editor && editor->focusProxy())
            editor = editor->focusProxy();
        return qobject_cast<QLineEdit*>(editor);
    }

    ia::ScriptedInteraction ui;
    MemTable table;
    DataGrid grid;
    QVector<int> picked;
};

}  // namespace

TEST_F(BookGridTest, CellEditorsTakeNoMoreThanTheirColumnsHold) {
    struct Case {
        int row;
        int column;
        bool over;          // typed over the whole text, else at its end
        QString typed;
        QString shown;      // in the editor
        QString stored;     // the cell once Enter took it
    };
    const QString longName = QString(60, QChar(u'я'));
    const Case cases[] = {
        {0, Sk, true, "100", "10", "10"},                 // a fund code 100 in N2
        {0, Kvk, true, "1000", "100", "100"},             // a KVK 1000 in N3
        {0, Kvk, true, "-999", "-99", "-99"},
        {0, Naz, true, longName, longName.left(54), longName.left(54)},
        {0, S, true, "1.239", "1.23", "1.23"},
        {0, S, true, "1234567890123", "123456789012", "123 456 789 012.00"},
        {0, Note, true, "abcd", "abc", "abc"},
        {2, Note, false, "x", "abcdef", "abcdef"},       // the program's longer text is kept, not grown
    };
    showActive();
    for (const Case& c : cases) {
        ASSERT_TRUE(grid.editCell(c.row, c.column)) << c.typed.toStdString();
        QLineEdit* edit = line();
        ASSERT_NE(edit, nullptr);
        if (c.over)
            edit->selectAll();
        else
            edit->end(false);
        type(edit, c.typed);
        EXPECT_EQ(edit->text(), c.shown) << c.typed.toStdString();
        key(edit, Qt::Key_Return);
        EXPECT_FALSE(grid.isEditing()) << c.typed.toStdString();
        EXPECT_EQ(grid.cellText(c.row, c.column), c.stored) << c.typed.toStdString();
    }
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(BookGridTest, PasteIntoACellStopsAtTheLimitAndRefusesANumberThatDoesNotFit) {
    showActive();
    QTableView* view = grid.view();
    const QString pasted = QString::fromUtf8("Назва банку, довша за п'ятдесят чотири символи, обрізається на межі");
    QGuiApplication::clipboard()->setText(pasted);
    view->setCurrentIndex(view->model()->index(0, Naz));
    press(view, Qt::Key_V, {}, Qt::ControlModifier);
    ASSERT_TRUE(grid.isEditing());
    EXPECT_EQ(line()->text(), pasted.left(54));
    key(line(), Qt::Key_Return);
    EXPECT_EQ(table.value(0, "Naz").toString(), pasted.left(54));

    QGuiApplication::clipboard()->setText("1000");
    view->setCurrentIndex(view->model()->index(0, Kvk));
    press(view, Qt::Key_V, {}, Qt::ControlModifier);
    ASSERT_TRUE(grid.isEditing());
    EXPECT_EQ(line()->text(), "750");  // refused whole: cut digits would be another number
    key(line(), Qt::Key_Return);
    EXPECT_EQ(table.value(0, "Kvk").toLongLong(), 750);
}

TEST_F(BookGridTest, RowsTheHookRefusesOpenNothingWhicheverWayAsked) {
    grid.setEditableHook([this](int row, int) { return table.value(row, "Tag").toLongLong() != 3; });
    QGuiApplication::clipboard()->setText("7");
    struct Action {
        const char* name;
        std::function<void(QWidget*)> run;
    };
    const Action actions[] = {
        {"F2", [](QWidget* v) { key(v, Qt::Key_F2); }},
        {"typing", [](QWidget* v) { press(v, Qt::Key_5, "5"); }},
        {"paste", [](QWidget* v) { press(v, Qt::Key_V, {}, Qt::ControlModifier); }},
        {"F4", [](QWidget* v) { key(v, Qt::Key_F4); }},
        {"Alt+Down", [](QWidget* v) { press(v, Qt::Key_Down, {}, Qt::AltModifier); }},
    };
    showActive();
    QTableView* view = grid.view();
    for (const Action& a : actions) {
        for (int row : {0, 1}) {
            picked.clear();
            view->setCurrentIndex(view->model()->index(row, Kvk));
            a.run(view);
            const bool opened = grid.isEditing() || !picked.isEmpty();
            EXPECT_EQ(opened, row == 0) << a.name << " row " << row;
            grid.cancelEdit();
            EXPECT_EQ(table.value(row, "Kvk").toLongLong(), row == 0 ? 750 : 751) << a.name;
        }
    }
    EXPECT_FALSE(view->model()->flags(view->model()->index(1, Naz)) & Qt::ItemIsEditable);
    EXPECT_TRUE(view->model()->flags(view->model()->index(0, Naz)) & Qt::ItemIsEditable);
    EXPECT_FALSE(grid.editCell(1, Naz));
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(BookGridTest, F4AndAltDownOpenThePickerAsItsButtonDoes) {
    showActive();
    QTableView* view = grid.view();
    // From the open editor.
    ASSERT_TRUE(grid.editCell(2, Kvk));
    key(line(), Qt::Key_F4);
    EXPECT_EQ(picked, QVector<int>{2});
    EXPECT_FALSE(grid.isEditing());
    ASSERT_TRUE(grid.editCell(0, Kvk));
    press(line(), Qt::Key_Down, {}, Qt::AltModifier);
    EXPECT_EQ(picked, (QVector<int>{2, 0}));

    // A column without a picker: the keys do nothing of the sort.
    view->setCurrentIndex(view->model()->index(0, Naz));
    key(view, Qt::Key_F4);
    EXPECT_FALSE(grid.isEditing());
    EXPECT_EQ(picked.size(), 2);

    // Pick mode chooses rows; it opens no picker.
    grid.setMode(DataGrid::Mode::Pick);
    view->setCurrentIndex(view->model()->index(0, Kvk));
    key(view, Qt::Key_F4);
    EXPECT_EQ(picked.size(), 2);
}

TEST_F(BookGridTest, ColumnsFitCaptionsAndFieldsAndTheGridAsksForRoomForAll) {
    QHeaderView* header = grid.view()->horizontalHeader();
    const QFontMetrics captions = header->fontMetrics();
    const QFontMetrics fm = grid.view()->fontMetrics();
    for (int c : {Sk, Kvk, Naz, Note})
        EXPECT_GT(header->sectionSize(c), captions.horizontalAdvance(grid.columns()[c].caption)) << c;
    EXPECT_GE(header->sectionSize(Kvk), fm.horizontalAdvance("999"));
    EXPECT_GE(header->sectionSize(Naz), fm.averageCharWidth() * 54);
    EXPECT_EQ(header->sectionSize(S), 500);
    EXPECT_EQ(header->sectionSize(S), grid.fittingWidth(S));

    int all = 0;
    for (int c = 0; c < grid.columns().size(); ++c)
        all += header->sectionSize(c);
    EXPECT_GT(grid.sizeHint().width(), all);
    grid.view()->setColumnHidden(S, true);  // a hidden column asks for no room
    EXPECT_LT(grid.sizeHint().width(), all);
    grid.view()->setColumnHidden(S, false);

    // A load that widens a field widens its column; widths the user set are otherwise kept.
    header->resizeSection(Sk, 300);
    const int before = header->sectionSize(Naz);
    QVector<MemField> fields = table.fields();
    fields[Naz].size = 60;
    table.setFields(fields);
    EXPECT_GT(header->sectionSize(Naz), before);
    EXPECT_EQ(header->sectionSize(Sk), 300);
}

TEST_F(BookGridTest, CutCellTextShowsWholeAsATooltip) {
    QHeaderView* header = grid.view()->horizontalHeader();
    QAbstractItemModel* m = grid.view()->model();
    header->resizeSection(Note, grid.view()->fontMetrics().horizontalAdvance("abcdef") + 12);
    EXPECT_EQ(grid.cutText(2, Note), "");
    table.setCurrentRow(2);
    table.setValue("Note", "abcdef abcdef abcdef");
    table.post();
    EXPECT_EQ(grid.cutText(2, Note), "abcdef abcdef abcdef");
    EXPECT_EQ(m->index(2, Note).data(Qt::ToolTipRole).toString(), "abcdef abcdef abcdef");
    EXPECT_FALSE(m->index(0, Sk).data(Qt::ToolTipRole).isValid());
    EXPECT_FALSE(m->index(0, Tag).data(Qt::ToolTipRole).isValid());
}
