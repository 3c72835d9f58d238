#include "platform/widgets/ToolBars.h"

#include "WidgetTestSupport.h"
#include "support/MenuClick.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A register's bar: plain commands, a print drop-down and a button placed as widgets, and "Вихід".
struct Register {
    QDialog window;
    QToolBar* bar = ToolBars::make(&window);
    QLineEdit* field = new QLineEdit(&window);
    QMenu* prints = new QMenu(&window);
    QToolButton* printButton = new QToolButton;
    QToolButton* archive = new QToolButton;
    QAction* exit = new QAction(QStringLiteral("Вихід"), &window);
    int exits = 0, archived = 0;

    Register() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(bar);
        layout->addWidget(field);
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        for (const char* caption : {"Додати запис", "Змінити", "&Вилучити", "Перевірка кошторису", "Дозапис"})
            bar->addAction(QString::fromUtf8(caption));
        prints->addAction(QStringLiteral("Річний кошторис"));
        prints->addAction(QStringLiteral("Помісячний план ЗФ"));
        printButton->setText(QStringLiteral("Друк кошторису"));
        printButton->setMenu(prints);
        printButton->setPopupMode(QToolButton::InstantPopup);
        bar->addWidget(printButton);
        archive->setText(QStringLiteral("Архів"));
        QObject::connect(archive, &QToolButton::clicked, [this] { ++archived; });
        bar->addWidget(archive);
        bar->addSeparator();
        bar->addAction(exit);
        QObject::connect(exit, &QAction::triggered, [this] { ++exits; });
    }
};

TEST(ToolBars, EveryCommandIsOnTheBarOrInTheOverflowList) {
    Register r;
    r.window.resize(220, 200);
    r.window.setMaximumWidth(220);  // as narrow as a small screen would leave it
    ASSERT_TRUE(activate(&r.window));
    const QStringList overflow = ToolBars::overflowCaptions(r.bar);
    EXPECT_TRUE(overflow.contains("Друк кошторису")) << overflow.join('|').toStdString();
    EXPECT_TRUE(overflow.contains("Архів"));
    EXPECT_TRUE(overflow.contains("Вихід"));
    EXPECT_EQ(ToolBars::unreachable(r.bar), QStringList());

    // The drop-down comes as its own menu, the button as an entry that clicks it.
    QMenu* menu = r.bar->findChild<QToolButton*>("qt_toolbar_ext_button")->menu();
    for (QAction* a : menu->actions()) {
        if (a->text() == u"Друк кошторису") {
            EXPECT_EQ(a->menu(), r.prints);
        }
        if (a->text() == u"Архів")
            a->trigger();
    }
    EXPECT_EQ(r.archived, 1);
}

TEST(ToolBars, ADropDownCommandOpensItsMenuOnAClickAnywhereOnIt) {
    Register r;
    ASSERT_TRUE(activate(&r.window));
    QMenu added;
    added.addAction(QStringLiteral("річний кошторис"));
    int clicks = 0;
    QObject::connect(r.archive, &QToolButton::clicked, [&clicks] { ++clicks; });
    // A button of the bar that is a drop-down on one tab and a plain button on another.
    ToolBars::setDropDownMenu(r.archive, &added);
    EXPECT_EQ(support::menuOpenedByClick(r.archive), &added);
    ToolBars::setDropDownMenu(r.archive, nullptr);
    EXPECT_EQ(support::menuOpenedByClick(r.archive), nullptr);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(r.archived, 1);
}

TEST(ToolBars, TheWindowOpensWideEnoughForItsCommands) {
    Register r;
    r.window.resize(200, 200);
    ASSERT_TRUE(activate(&r.window));
    EXPECT_GT(r.window.width(), 200);
    EXPECT_GE(r.bar->width(), std::min(r.bar->sizeHint().width(), r.window.screen()->availableGeometry().width() - 40));
}

TEST(ToolBars, TheWindowOpensWideEnoughForTheCommandsAnotherTabShows) {
    // A register whose second tab has commands of its own, hidden while the first tab is shown.
    QDialog window;
    QToolBar* bar = ToolBars::make(&window);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(bar);
    layout->addWidget(new QLineEdit(&window));
    for (const char* caption : {"Завантажити", "Додати запис"})
        bar->addAction(QString::fromUtf8(caption));
    QList<QAction*> secondTab;
    for (const char* caption : {"Дозапис", "Запис", "Індивідуальний", "Excel"}) {
        secondTab << bar->addAction(QString::fromUtf8(caption));
        secondTab.last()->setVisible(false);
    }
    bar->addAction(QStringLiteral("Вихід"));
    window.resize(150, 200);
    ASSERT_TRUE(activate(&window));
    const int opened = window.width();
    for (QAction* a : secondTab)
        a->setVisible(true);
    settle();
    EXPECT_EQ(window.width(), opened);  // the window does not jump under the mouse
    EXPECT_EQ(ToolBars::overflowCaptions(bar), QStringList());
}

TEST(ToolBars, EscapeRunsTheExitCommandInsteadOfRejecting) {
    Register r;
    ASSERT_TRUE(activate(&r.window));
    r.field->setFocus(Qt::OtherFocusReason);
    press(r.field, Qt::Key_Escape);
    EXPECT_EQ(r.exits, 1);
    EXPECT_TRUE(r.window.isVisible());  // this exit command keeps it open: no reject behind its back

    r.exit->setEnabled(false);
    press(r.field, Qt::Key_Escape);
    EXPECT_EQ(r.exits, 1);
    EXPECT_TRUE(r.window.isVisible());
}

}  // namespace
