// DataGrid on the offscreen platform: what it shows, pick and edit modes, refused cells.
#include "platform/widgets/DataGrid.h"

#include "platform/interaction/ScriptedInteraction.h"
#include "platform/memdata/MemTable.h"
#include "platform/memdata/MemTableModel.h"

#include <QApplication>
#include <QHeaderView>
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
