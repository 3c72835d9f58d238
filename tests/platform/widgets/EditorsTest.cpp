#include "platform/widgets/Editors.h"

#include "WidgetTestSupport.h"

#include <QClipboard>
#include <QGridLayout>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QRadioButton>
#include <QCalendarWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

Currency money(const char* text) { return Currency::parse(QString::fromLatin1(text)); }

// ---------------------------------------------------------------------------------------------
// ButtonEdit

struct DigitsCase {
    int maxLength;
    QString before;   // put in by the program
    QString typed;    // keys typed at the end of the text
    QString after;
};

TEST(ButtonEdit, DigitsMaskLetsOnlyFittingDigitsThrough) {
    const DigitsCase cases[] = {
        {6, "", "12a3 4-5", "12345"},
        {4, "", "123456", "1234"},
        {6, "12", "x9", "129"},
        // The program may show more than the user could type; typing into it is refused.
        {10, "9900000000-01-Бюджет", "5", "9900000000-01-Бюджет"},
        {0, "", "a1 b", "a1 b"},
    };
    for (const DigitsCase& c : cases) {
        ButtonEdit edit;
        edit.setDigitsMask(c.maxLength);
        edit.setText(c.before);
        edit.end(false);
        type(&edit, c.typed);
        EXPECT_EQ(edit.text(), c.after) << c.typed.toStdString();
    }
}

TEST(ButtonEdit, EditingKeysAndWholeSelectionsStillWork) {
    ButtonEdit edit;
    edit.setDigitsMask(4);
    edit.setText("1234");
    press(&edit, Qt::Key_Backspace, "\b");
    EXPECT_EQ(edit.text(), "123");
    edit.selectAll();
    type(&edit, "98");  // typing over a selection replaces it, so it may fill the field again
    EXPECT_EQ(edit.text(), "98");
}

TEST(ButtonEdit, PasteIsCheckedLikeTyping) {
    ButtonEdit edit;
    edit.setDigitsMask(6);
    edit.setText("12");
    edit.end(false);
    QGuiApplication::clipboard()->setText("34x");
    press(&edit, Qt::Key_V, {}, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "12");
    QGuiApplication::clipboard()->setText(" 3456 ");
    press(&edit, Qt::Key_V, {}, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "123456");
    QGuiApplication::clipboard()->setText("7");
    press(&edit, Qt::Key_V, {}, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "123456");

    // The context menu's Paste goes through the same check.
    edit.clear();
    QGuiApplication::clipboard()->setText("4x");
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), edit.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&edit, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* paste = nullptr;
    for (QAction* a : menu->actions())
        if (a->text().section('\t', 0, 0) == QLineEdit::tr("&Paste"))
            paste = a;
    ASSERT_NE(paste, nullptr);
    paste->setEnabled(true);
    paste->trigger();
    EXPECT_EQ(edit.text(), "");
    QGuiApplication::clipboard()->setText("45");
    paste->trigger();
    EXPECT_EQ(edit.text(), "45");
    menu->close();
}

TEST(ButtonEdit, ButtonSignalsWithoutTakingTheFocus) {
    ButtonEdit edit;
    int clicked = 0;
    QObject::connect(&edit, &ButtonEdit::buttonClicked, [&] { ++clicked; });
    EXPECT_EQ(edit.button()->focusPolicy(), Qt::NoFocus);
    edit.button()->click();
    EXPECT_EQ(clicked, 1);
}

TEST(FolderEdit, ButtonAsksTheChooserFromTheTypedFolder) {
    RecordingUi ui;
    FolderEdit edit;
    edit.setText("/data/old");
    ui.folderAnswer = "";  // cancelled
    edit.button()->click();
    EXPECT_EQ(edit.text(), "/data/old");
    ui.folderAnswer = "/data/new";
    edit.button()->click();
    EXPECT_EQ(edit.text(), "/data/new");
    EXPECT_EQ(ui.folderStarts, QStringList({"/data/old", "/data/old"}));
}

// ---------------------------------------------------------------------------------------------
// MoneyEdit

struct MoneyCase {
    int decimals;
    QString typed;
    QString shown;  // once Enter has committed it
    const char* value;
};

TEST(MoneyEdit, TypedAmountsAreReadAndShownWithTheSettingsDecimals) {
    const MoneyCase cases[] = {
        {2, "12.5", "12.50", "12.5"},
        {2, "1234", "1234.00", "1234"},
        {2, "7,25", "7.25", "7.25"},        // the keypad's comma is a point
        {2, "12.345", "12.34", "12.34"},    // no third decimal
        {2, "-3.1", "-3.10", "-3.1"},
        {2, "", "0.00", "0"},
        {2, "-", "0.00", "0"},
        {2, "a5b", "5.00", "5"},
        {0, "12.5", "125", "125"},          // whole hryvnias: no point at all
        {0, "-40", "-40", "-40"},
        {2, "123456789012345", "12345678901234.00", "12345678901234"},
    };
    for (const MoneyCase& c : cases) {
        MoneyEdit edit;
        edit.setDecimals(c.decimals);
        edit.clear();
        type(&edit, c.typed);
        pressEnter(&edit);
        EXPECT_EQ(edit.text(), c.shown) << c.typed.toStdString();
        EXPECT_EQ(edit.value(), money(c.value)) << c.typed.toStdString();
        EXPECT_FALSE(edit.isNull());
    }
}

TEST(MoneyEdit, PastedGroupedAmountIsTakenAsMeant) {
    MoneyEdit edit;
    edit.clear();
    edit.insert(QString::fromUtf8("1 234\u00a0567,89"));
    EXPECT_EQ(edit.text(), "1234567.89");
    edit.clear();
    edit.insert("12.3.4");
    EXPECT_EQ(edit.text(), "");
}

TEST(MoneyEdit, ValueChangedFiresForTheProgramAndTheUserOnlyOnChange) {
    MoneyEdit edit;
    QList<Currency> changed;
    QObject::connect(&edit, &MoneyEdit::valueChanged, [&](Currency v) { changed << v; });
    edit.setValue(money("10.5"));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0], money("10.5"));
    EXPECT_EQ(edit.text(), "10.50");

    edit.setValue(money("10.5"));  // the same amount again
    EXPECT_EQ(changed.size(), 1);

    edit.selectAll();
    type(&edit, "7");
    EXPECT_EQ(changed.size(), 1);  // not while typing
    pressEnter(&edit);
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[1], money("7"));

    edit.selectAll();
    type(&edit, "7.0");
    pressEnter(&edit);
    EXPECT_EQ(changed.size(), 2);  // the same amount typed differently
    EXPECT_EQ(edit.text(), "7.00");
}

TEST(MoneyEdit, KopecksShownAsWholeHryvniasAreNotLost) {
    MoneyEdit edit;
    edit.setDecimals(0);
    edit.setValue(money("12.5"));
    EXPECT_EQ(edit.text(), "13");
    EXPECT_EQ(edit.value(), money("12.5"));
    pressEnter(&edit);  // leaving without typing keeps the amount
    EXPECT_EQ(edit.value(), money("12.5"));
    edit.setDecimals(2);
    EXPECT_EQ(edit.text(), "12.50");

    edit.setDecimals(0);
    edit.selectAll();
    type(&edit, "13");  // typed by the user: what is typed is the amount
    pressEnter(&edit);
    EXPECT_EQ(edit.value(), money("13"));
}

TEST(MoneyEdit, EmptyIsZeroUnlessNullIsAllowed) {
    MoneyEdit plain;
    plain.setValue(money("5"));
    plain.clear();
    EXPECT_EQ(plain.value(), Currency());
    EXPECT_FALSE(plain.isNull());
    pressEnter(&plain);
    EXPECT_EQ(plain.text(), "0.00");

    MoneyEdit nullable;
    nullable.setAllowNull(true);
    QList<Currency> changed;
    QObject::connect(&nullable, &MoneyEdit::valueChanged, [&](Currency v) { changed << v; });
    nullable.setValue(money("5"));
    nullable.clear();
    pressEnter(&nullable);
    EXPECT_TRUE(nullable.isNull());
    EXPECT_EQ(nullable.text(), "");
    EXPECT_EQ(nullable.value(), Currency());
    EXPECT_EQ(changed.size(), 2);
    nullable.setValue(Currency());  // zero is a value, not null
    EXPECT_FALSE(nullable.isNull());
    EXPECT_EQ(nullable.text(), "0.00");
    EXPECT_EQ(changed.size(), 3);
}

// ---------------------------------------------------------------------------------------------
// DateEdit

TEST(DateEdit, EmptyShowsNothingAndReadsAsNull) {
    DateEdit edit;
    QList<QDate> changed;
    QObject::connect(&edit, &DateEdit::dateChanged, [&](const QDate& d) { changed << d; });
    EXPECT_EQ(edit.text(), "");
    EXPECT_TRUE(edit.isEmpty());
    EXPECT_TRUE(edit.date().isNull());

    edit.setDate(QDate(2024, 3, 5));
    EXPECT_EQ(edit.text(), "05.03.2024");
    EXPECT_EQ(edit.date(), QDate(2024, 3, 5));
    edit.setDate(QDate());
    EXPECT_EQ(edit.text(), "");
    EXPECT_TRUE(edit.date().isNull());
    ASSERT_EQ(changed.size(), 2);
    EXPECT_TRUE(changed[1].isNull());
}

struct DateCase {
    QString typed;  // digits typed into the mask
    QDate date;
    bool acceptable;
};

TEST(DateEdit, TypedDatesAreReadOnlyWhenWholeAndReal) {
    const DateCase cases[] = {
        {"05032024", QDate(2024, 3, 5), true},
        {"29022024", QDate(2024, 2, 29), true},
        {"29022023", QDate(), false},
        {"31042024", QDate(), false},
        {"0503", QDate(), false},
        {"", QDate(), true},
    };
    QWidget window;
    auto* edit = new DateEdit(&window);
    auto* next = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(edit);
    layout->addWidget(next);
    ASSERT_TRUE(activate(&window));
    RecordingUi ui;
    for (const DateCase& c : cases) {
        edit->setDate(QDate());
        next->setFocus(Qt::OtherFocusReason);
        settle();
        edit->setFocus(Qt::TabFocusReason);  // typing starts at the day without placing the cursor
        type(edit, c.typed);
        EXPECT_EQ(edit->date(), c.date) << c.typed.toStdString();
        EXPECT_EQ(edit->isAcceptable(), c.acceptable) << c.typed.toStdString();
        ui.errors.clear();
        pressTab(edit);
        settle();
        if (c.acceptable) {
            EXPECT_TRUE(next->hasFocus()) << c.typed.toStdString();
            EXPECT_TRUE(ui.errors.isEmpty());
            EXPECT_EQ(edit->text(), c.typed.isEmpty() ? QString() : c.date.toString("dd.MM.yyyy"));
        } else {
            // Refused: the box, the focus back and the typed text kept.
            EXPECT_TRUE(edit->hasFocus()) << c.typed.toStdString();
            ASSERT_EQ(ui.errors.size(), 1);
            EXPECT_EQ(ui.errors[0], DateEdit::invalidDateText(edit->text()));
            EXPECT_FALSE(edit->isEmpty());
        }
    }
}

TEST(DateEdit, CalendarPicksTheDay) {
    DateEdit edit;
    QList<QDate> changed;
    QObject::connect(&edit, &DateEdit::dateChanged, [&](const QDate& d) { changed << d; });
    edit.setDate(QDate(2024, 1, 10));
    edit.showCalendar();
    ASSERT_NE(edit.calendar(), nullptr);
    EXPECT_EQ(edit.calendar()->selectedDate(), QDate(2024, 1, 10));
    Q_EMIT edit.calendar()->clicked(QDate(2024, 1, 20));
    EXPECT_EQ(edit.date(), QDate(2024, 1, 20));
    EXPECT_EQ(changed.size(), 2);
}

// ---------------------------------------------------------------------------------------------
// RadioGroup

TEST(RadioGroup, ItemIndexFollowsProgramAndUserAndReportsEveryChange) {
    RadioGroup group("Фонд");
    group.setItems({"загальний", "спеціальний"});
    QList<int> seen;
    QObject::connect(&group, &RadioGroup::itemIndexChanged, [&](int i) { seen << i; });
    EXPECT_EQ(group.title(), "Фонд");
    EXPECT_EQ(group.itemIndex(), -1);

    group.setItemIndex(0);
    group.setItemIndex(0);
    group.button(1)->click();
    group.setItemIndex(-1);
    group.setItemIndex(7);  // out of range: none
    EXPECT_EQ(group.itemIndex(), -1);
    EXPECT_FALSE(group.button(0)->isChecked());
    EXPECT_FALSE(group.button(1)->isChecked());
    EXPECT_EQ(seen, QList<int>({0, 1, -1}));
}

TEST(RadioGroup, ItemsFillColumnsTopToBottom) {
    RadioGroup group;
    group.setItems({"a", "b", "c"});
    group.setColumns(2);
    auto* grid = qobject_cast<QGridLayout*>(group.layout());
    ASSERT_NE(grid, nullptr);
    const QList<QPair<int, int>> expected = {{0, 0}, {1, 0}, {0, 1}};
    for (int i = 0; i < 3; ++i) {
        int row = -1, column = -1, rs, cs;
        grid->getItemPosition(grid->indexOf(group.button(i)), &row, &column, &rs, &cs);
        EXPECT_EQ(qMakePair(row, column), expected[i]) << i;
    }
}

}  // namespace
