#include "platform/widgets/ScreenFit.h"

#include "WidgetTestSupport.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A field that needs a fixed room, as a group of fields does.
QWidget* block(QWidget* parent, QSize size) {
    auto* w = new QWidget(parent);
    w->setMinimumSize(size);
    return w;
}

// Contents that ask for a room and make do with less, as a grid or a memo does.
class Asking : public QWidget {
public:
    Asking(QWidget* parent, QSize wanted) : QWidget(parent), m_wanted(wanted) {}
    QSize sizeHint() const override { return m_wanted; }
    QSize minimumSizeHint() const override { return {50, 50}; }

private:
    QSize m_wanted;
};

// An entry window built the way the payment orders are: its fields made first, then the buttons
// row, then the fields moved into a scroll area that keeps the buttons in sight.
struct EntryWindow {
    QDialog window;
    QSpinBox* number = new QSpinBox(&window);
    QLineEdit* account = new QLineEdit(&window);
    QPushButton* save = new QPushButton(QStringLiteral("&Зберегти"), &window);
    QPushButton* cancel = new QPushButton(QStringLiteral("Закрити"), &window);
    QScrollArea* area = nullptr;

    explicit EntryWindow(int fieldsHeight) {
        auto* root = new QVBoxLayout(&window);
        root->addWidget(number);
        root->addWidget(account);
        root->addWidget(block(&window, QSize(300, fieldsHeight)));
        auto* row = new QHBoxLayout;
        row->addWidget(save);
        row->addWidget(cancel);
        root->addLayout(row);
        save->setDefault(true);
        area = screenfit::scrollFields(root, 1);
    }
};

TEST(ScreenFit, AWindowOpensAtTheSizeItsContentsAskForWithinTheScreen) {
    QDialog window;
    const QSize most = screenfit::maxClientSize(&window);
    // More than the toolkit's two thirds of the screen, less than the screen.
    const QSize wanted(most.width() * 9 / 10, most.height() * 9 / 10);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Asking(&window, wanted));
    ASSERT_TRUE(activate(&window));
    EXPECT_EQ(window.size(), wanted);

    // More than the screen: as much as the screen gives, the title bar and the borders left over.
    QDialog big;
    auto* bigLayout = new QVBoxLayout(&big);
    bigLayout->addWidget(new QLabel(QStringLiteral("Поле"), &big));
    auto* area = new QScrollArea(&big);
    area->setWidget(block(nullptr, most * 2));
    area->setMinimumSize(100, 100);
    bigLayout->addWidget(area);
    big.setMinimumSize(100, 100);
    ASSERT_TRUE(activate(&big));
    EXPECT_LE(big.width(), most.width());
    EXPECT_LE(big.height(), most.height());

    // A size the program gave the window stands.
    QDialog sized;
    auto* sizedLayout = new QVBoxLayout(&sized);
    sizedLayout->addWidget(block(&sized, QSize(50, 50)));
    sized.resize(400, 300);
    ASSERT_TRUE(activate(&sized));
    EXPECT_EQ(sized.size(), QSize(400, 300));
}

TEST(ScreenFit, AWindowWidenedByItsContentsStaysOnTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog window;
    window.resize(300, 200);
    window.move(screen.right() - 400, 100);
    ASSERT_TRUE(activate(&window));
    // A book of many columns is loaded: the window takes the width of its grid.
    window.resize(screen.width() - 100, 200);
    EXPECT_GE(window.geometry().left(), screen.left());
    EXPECT_LE(window.geometry().right(), screen.right());
    // Wider than the screen: no wider than it, and on it.
    window.resize(screen.width() * 2, 200);
    EXPECT_LE(window.width(), screen.width() - 2 * screenfit::kBorder);
    EXPECT_GE(window.geometry().left(), screen.left());
    EXPECT_LE(window.geometry().right(), screen.right());
    EXPECT_GE(window.geometry().top(), screen.top());
}

TEST(ScreenFit, AnEntryWindowOpensOnItsFirstFieldWithItsFieldsFirstInTheTabOrder) {
    EntryWindow e(100);
    ASSERT_TRUE(activate(&e.window));
    EXPECT_EQ(QApplication::focusWidget(), e.number);
    // The fields have room: they show whole, nothing to scroll.
    EXPECT_EQ(e.area->verticalScrollBar()->maximum(), 0);

    QStringList order;
    for (int i = 0; i < 4; ++i) {
        order << QApplication::focusWidget()->metaObject()->className();
        pressTab(QApplication::focusWidget());
    }
    EXPECT_EQ(order, (QStringList{"QSpinBox", "QLineEdit", "QPushButton", "QPushButton"}));
}

TEST(ScreenFit, AWindowThatWouldOpenOnAPushButtonOpensOnItsFirstField) {
    // Its buttons made before its fields: the toolkit would start the user on the default button.
    QDialog window;
    auto* save = new QPushButton(QStringLiteral("&Зберегти"), &window);
    auto* number = new QSpinBox(&window);
    auto* root = new QVBoxLayout(&window);
    root->addWidget(number);
    root->addWidget(save);
    save->setDefault(true);
    ASSERT_TRUE(activate(&window));
    EXPECT_EQ(QApplication::focusWidget(), number);

    // A window that chose where its user starts keeps it.
    QDialog chosen;
    auto* ok = new QPushButton(QStringLiteral("Так"), &chosen);
    auto* field = new QLineEdit(&chosen);
    auto* layout = new QVBoxLayout(&chosen);
    layout->addWidget(field);
    layout->addWidget(ok);
    ok->setFocus();
    ASSERT_TRUE(activate(&chosen));
    EXPECT_EQ(QApplication::focusWidget(), ok);
}

TEST(ScreenFit, ARegisterWhoseToolBarComesFirstOpensOnItsFirstFieldOrItsGrid) {
    // Registers are built bar first: the toolkit would start the user on a command of the bar.
    // Typing and Enter do nothing there; the first field, or the grid where the window has no
    // field, is where the work begins. A closed field, a row of tabs and a button beside the
    // fields are passed over.
    struct Case {
        const char* what;
        bool field;       // a field between the bar and the grid
        bool closedField; // a field before it, not open yet
        bool tabs;        // the grid on the first of two tabs
        const char* starts;
    };
    const Case cases[] = {
        {"bar, field, grid", true, false, false, "field"},
        {"bar, closed field, button, field, grid", true, true, false, "field"},
        {"bar, grid", false, false, false, "grid"},
        {"bar, tabs of grids", false, false, true, "grid"},
    };
    for (const Case& c : cases) {
        QDialog window;
        auto* root = new QVBoxLayout(&window);
        auto* bar = new QToolBar(&window);
        auto* drop = new QToolButton(bar);
        drop->setText(QStringLiteral("Друк "));
        bar->addWidget(drop);
        bar->addAction(QStringLiteral("Вихід"));
        root->addWidget(bar);
        if (c.closedField) {
            auto* closed = new QLineEdit(&window);
            closed->setEnabled(false);
            root->addWidget(closed);
            auto* beside = new QToolButton(&window);
            beside->setText(QStringLiteral("Новий"));
            root->addWidget(beside);
        }
        if (c.field) {
            auto* field = new QLineEdit(&window);
            field->setObjectName(QStringLiteral("field"));
            root->addWidget(field);
        }
        auto* grid = new QTableView;
        grid->setObjectName(QStringLiteral("grid"));
        if (c.tabs) {
            auto* tabs = new QTabWidget(&window);
            tabs->addTab(grid, QStringLiteral("Юридичні"));
            tabs->addTab(new QTableView, QStringLiteral("Фінансові"));
            root->addWidget(tabs);
        } else {
            grid->setParent(&window);
            root->addWidget(grid);
        }
        ASSERT_TRUE(activate(&window)) << c.what;
        ASSERT_TRUE(QApplication::focusWidget()) << c.what;
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), c.starts) << c.what;
    }

    // A window whose only stops are commands keeps the toolkit's start.
    QDialog commands;
    auto* bar = new QToolBar(&commands);
    auto* only = new QToolButton(bar);
    only->setText(QStringLiteral("Вихід"));
    bar->addWidget(only);
    (new QVBoxLayout(&commands))->addWidget(bar);
    ASSERT_TRUE(activate(&commands));
    EXPECT_EQ(QApplication::focusWidget(), only);
}

TEST(ScreenFit, FieldsTallerThanTheScreenScrollAndTheButtonsStayInSight) {
    const int screenHeight = QGuiApplication::primaryScreen()->availableGeometry().height();
    EntryWindow e(screenHeight * 2);
    ASSERT_TRUE(activate(&e.window));
    EXPECT_LE(e.window.height(), screenfit::maxClientSize(&e.window).height());
    EXPECT_GT(e.area->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(e.save->visibleRegion().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), e.number);
}

}  // namespace
