#include "platform/widgets/Editors.h"

#include "platform/widgets/EnterAsTab.h"

#include "WidgetTestSupport.h"

#include <QClipboard>
#include <QGridLayout>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QCalendarWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

Currency money(const char* text) { return Currency::parse(QString::fromLatin1(text)); }

// A window holding an editor over a plain field, the one Tab leaves the editor for; the window
// owns both.
template <class Editor>
struct EditorThenField {
    QWidget window;
    Editor* edit = new Editor(&window);
    QLineEdit* next = new QLineEdit(&window);
    EditorThenField() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(next);
    }
};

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

TEST(ButtonEdit, F4AndAltDownPressTheButton) {
    ButtonEdit edit;
    int clicked = 0;
    QObject::connect(&edit, &ButtonEdit::buttonClicked, [&] { ++clicked; });
    edit.setText("12");
    press(&edit, Qt::Key_F4);
    press(&edit, Qt::Key_Down, {}, Qt::AltModifier);
    EXPECT_EQ(clicked, 2);
    press(&edit, Qt::Key_F4, {}, Qt::ShiftModifier);  // not these
    press(&edit, Qt::Key_Down);
    edit.button()->setEnabled(false);
    press(&edit, Qt::Key_F4);
    EXPECT_EQ(clicked, 2);
    EXPECT_EQ(edit.text(), "12");
}

TEST(FolderEdit, ButtonAsksTheChooserFromTheTypedFolder) {
    RecordingUi ui;
    FolderEdit edit;
    QStringList chosen;  // the text as each choice left it
    QObject::connect(&edit, &FolderEdit::folderChosen, [&] { chosen << edit.text(); });
    edit.setText("/data/old");
    ui.folderAnswer = "";  // cancelled
    edit.button()->click();
    EXPECT_EQ(edit.text(), "/data/old");
    ui.folderAnswer = "/data/new";
    edit.button()->click();
    EXPECT_EQ(edit.text(), "/data/new");
    ui.folderAnswer = "/data/new";  // the same folder again is a choice all the same
    edit.button()->click();
    EXPECT_EQ(ui.folderStarts, QStringList({"/data/old", "/data/old", "/data/new"}));
    EXPECT_EQ(chosen, QStringList({"/data/new", "/data/new"}));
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
        {0, "12.5", "12.5", "0"},           // whole hryvnias: the point stays in sight, nothing taken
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

// Where sums are typed in whole hryvnias, a typed separator is refused in sight and never dropped
// (dropping it made "100.57" read as 10057): the text keeps it, Enter takes nothing, leaving the
// field says why and keeps the focus, and the amount stays the one last taken. Under kopecks the
// same typing is the amount.
TEST(MoneyEdit, ASeparatorTypedForWholeHryvniasIsRefusedInSightNeverDropped) {
    const struct {
        int decimals;
        const char* typed;
        const char* shown;     // as typed, before leaving
        const char* refused;   // the text named by the refusal; nullptr: let go
        const char* value;     // once the field was left (or not)
    } cases[] = {
        {0, "100.57", "100.57", "100.57", "0"},
        {0, "100,57", "100.57", "100.57", "0"},
        {0, "-3.", "-3.", "-3.", "0"},
        {0, "100", "100", nullptr, "100"},
        {2, "100.57", "100.57", nullptr, "100.57"},
        {2, "100,57", "100.57", nullptr, "100.57"},
    };
    EditorThenField<MoneyEdit> form;
    auto& [window, edit, next] = form;
    ASSERT_TRUE(activate(&window));
    RecordingUi ui;
    QList<Currency> changed;
    QObject::connect(edit, &MoneyEdit::valueChanged, [&](Currency v) { changed << v; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        edit->setDecimals(c.decimals);
        edit->setValue(Currency());
        next->setFocus(Qt::OtherFocusReason);
        settle();
        changed.clear();
        ui.errors.clear();
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        type(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text(), c.shown);
        pressEnter(edit);
        settle();
        if (c.refused) {
            EXPECT_EQ(edit->refusal(), MoneyEdit::wholeHryvniasText(QString::fromLatin1(c.refused)));
            EXPECT_TRUE(edit->hasFocus());  // Enter moved nowhere
            pressTab(edit);
            settle();
            EXPECT_TRUE(edit->hasFocus());
            EXPECT_EQ(ui.errors, QStringList{MoneyEdit::wholeHryvniasText(QString::fromLatin1(c.refused))});
            EXPECT_EQ(edit->text(), c.shown);  // the typing kept for correcting
            EXPECT_TRUE(changed.isEmpty());
            EXPECT_EQ(edit->value(), money(c.value));  // the amount last taken, never 10057
            EXPECT_FALSE(MoneyEdit::acceptAll(&window));
            EXPECT_EQ(ui.errors.size(), 2);
            // Corrected, it is taken.
            edit->selectAll();
            type(edit, QStringLiteral("100"));
            pressTab(edit);
            settle();
            EXPECT_TRUE(next->hasFocus());
            EXPECT_EQ(edit->value(), Currency::fromWhole(100));
            EXPECT_TRUE(MoneyEdit::acceptAll(&window));
        } else {
            EXPECT_TRUE(edit->refusal().isEmpty());
            EXPECT_TRUE(ui.errors.isEmpty());
            EXPECT_TRUE(MoneyEdit::acceptAll(&window));
        }
        EXPECT_EQ(ui.errors.size(), c.refused ? 2 : 0);
        if (!c.refused) {
            EXPECT_EQ(edit->value(), money(c.value));
        }
        EXPECT_NE(edit->value(), Currency::fromWhole(10057));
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

// A sum kept over its parts shows what they hold as it changes: while a part is typed in (before
// it is left), when the program sets one, with kopecks a whole-hryvnia part does not show, and on
// through a sum that is itself a part of another.
TEST(MoneyEdit, AKeptSumFollowsItsPartsAsTheyAreTypedSetAndLeft) {
    QWidget window;
    auto* a = new MoneyEdit(&window);
    auto* b = new MoneyEdit(&window);
    auto* sum = new MoneyEdit(&window);
    auto* other = new MoneyEdit(&window);
    auto* total = new MoneyEdit(&window);
    MoneyEdit::keepSum(sum, {a, b});
    MoneyEdit::keepSum(total, {sum, other});
    QList<Currency> totals;
    QObject::connect(total, &MoneyEdit::valueChanged, [&](Currency v) { totals << v; });

    a->selectAll();
    type(a, "300");
    EXPECT_EQ(sum->value(), money("300"));  // typed, not left
    EXPECT_EQ(total->value(), money("300"));
    pressEnter(a);
    EXPECT_EQ(total->value(), money("300"));
    b->setValue(money("20.5"));
    EXPECT_EQ(sum->value(), money("320.5"));
    other->setValue(money("1"));
    EXPECT_EQ(total->value(), money("321.5"));
    b->setDecimals(0);  // shows 21, keeps its kopecks
    EXPECT_EQ(total->value(), money("321.5"));
    a->selectAll();
    type(a, "5");
    EXPECT_EQ(total->value(), money("26.5"));
    a->selectAll();
    press(a, Qt::Key_Backspace);
    EXPECT_EQ(total->value(), money("21.5"));  // an emptied part counts as nothing
    // Each change of the total was told once, as its value changed.
    EXPECT_EQ(totals, (QList<Currency>{money("3"), money("30"), money("300"), money("320.5"), money("321.5"),
                                       money("26.5"), money("21.5")}));
}

// A sum stored unequal to its parts (a row from another program) stays as it stands while its parts
// are only entered and left, by Tab and by the program's focus, each shown through its mask and
// back: nothing typed is no change. The first part changed makes the sum the sum of its parts.
TEST(MoneyEdit, AKeptSumMovesOnlyWhenAPartChanges) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* a = new MoneyEdit;
    auto* b = new MoneyEdit;
    auto* sum = new MoneyEdit;
    auto* after = new MoneyEdit;
    for (MoneyEdit* e : {a, b, sum, after}) {
        e->setDisplayFormat(QStringLiteral(",0.00;-,0.00"));
        layout->addWidget(e);
    }
    sum->setReadOnly(true);
    sum->setFocusPolicy(Qt::ClickFocus);
    MoneyEdit::keepSum(sum, {a, b});
    a->setValue(money("100.10"));
    b->setValue(money("200.20"));
    sum->setValue(money("999.99"));
    ASSERT_TRUE(activate(&window));
    int moves = 0;
    QObject::connect(sum, &MoneyEdit::valueChanged, [&] { ++moves; });
    a->setFocus(Qt::TabFocusReason);
    pressTab(a);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), b);
    pressTab(b);
    settle();
    sum->setFocus(Qt::MouseFocusReason);
    a->setFocus(Qt::OtherFocusReason);
    pressEnter(a);
    settle();
    EXPECT_EQ(sum->value(), money("999.99"));
    EXPECT_EQ(moves, 0);
    a->selectAll();
    type(a, "1");
    EXPECT_EQ(sum->value(), money("201.20"));
    EXPECT_EQ(moves, 1);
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

struct MaskCase {
    const char* mask;
    const char* value;
    int decimals;
    QString unfocused;  // shown while the field does not have the focus
    QString focused;    // shown in the focus, for typing
};

TEST(MoneyEdit, DisplayMaskShowsOutsideTheFocusAndLeavesTheValue) {
    const MaskCase cases[] = {
        {"### ### ##0.00", "1234567.5", 2, "1 234 567.50", "1234567.50"},
        {"### ### ##0.00", "0", 2, "0.00", "0.00"},
        {"### ### ##0.00", "-1234.5", 2, "-1 234.50", "-1234.50"},
        {",0;-,0", "12345.67", 2, "12 346", "12345.67"},  // the mask may round; the value does not
        {"### ### ##0.00", "12.5", 0, "12.50", "13"},
        {"", "1234.5", 2, "1234.50", "1234.50"},         // no mask: as before
    };
    EditorThenField<MoneyEdit> form;
    auto& [window, edit, next] = form;
    ASSERT_TRUE(activate(&window));
    for (const MaskCase& c : cases) {
        next->setFocus(Qt::OtherFocusReason);
        edit->setDecimals(c.decimals);
        edit->setDisplayFormat(QString::fromLatin1(c.mask));
        edit->setValue(money(c.value));
        EXPECT_EQ(edit->text(), c.unfocused) << c.mask << " " << c.value;
        EXPECT_EQ(edit->value(), money(c.value)) << c.mask << " " << c.value;
        edit->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(edit->text(), c.focused) << c.mask << " " << c.value;
        next->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(edit->text(), c.unfocused) << c.mask << " " << c.value;
        EXPECT_EQ(edit->value(), money(c.value)) << c.mask << " " << c.value;
    }

    // What is typed becomes the value and is shown in the mask once the field is left.
    QList<Currency> changed;
    QObject::connect(edit, &MoneyEdit::valueChanged, [&](Currency v) { changed << v; });
    edit->setDecimals(2);
    edit->setDisplayFormat("### ### ##0.00");
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    type(edit, "9876.5");
    next->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edit->text(), "9 876.50");
    EXPECT_EQ(edit->value(), money("9876.5"));
    EXPECT_EQ(changed, QList<Currency>{money("9876.5")});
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
    EditorThenField<DateEdit> form;
    auto& [window, edit, next] = form;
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

struct RangeCase {
    QDate minimum;
    QDate maximum;
    QString typed;
    const char* refusal;  // nullptr: let go
};

TEST(DateEdit, DatesOutsideTheBoundsAreRefusedNamingThem) {
    const QDate jan1(2024, 1, 1), dec31(2024, 12, 31);
    const RangeCase cases[] = {
        {jan1, dec31, "15062024", nullptr},
        {jan1, dec31, "01012024", nullptr},
        {jan1, dec31, "31122024", nullptr},
        {jan1, dec31, "31122023", "Дата 31.12.2023 поза межами: допустимі дати з 01.01.2024 по 31.12.2024"},
        {jan1, dec31, "01012025", "Дата 01.01.2025 поза межами: допустимі дати з 01.01.2024 по 31.12.2024"},
        {jan1, {}, "31122023", "Дата 31.12.2023 поза межами: допустимі дати не раніше 01.01.2024"},
        {jan1, {}, "01012099", nullptr},
        {{}, dec31, "01012025", "Дата 01.01.2025 поза межами: допустимі дати не пізніше 31.12.2024"},
        {jan1, dec31, "31022024", "Невірна дата: 31.02.2024"},  // an impossible date says so first
        {jan1, dec31, "", nullptr},
    };
    EditorThenField<DateEdit> form;
    auto& [window, edit, next] = form;
    ASSERT_TRUE(activate(&window));
    RecordingUi ui;
    QList<QDate> changed;
    QObject::connect(edit, &DateEdit::dateChanged, [&](const QDate& d) { changed << d; });
    for (const RangeCase& c : cases) {
        edit->setDate(QDate());
        edit->setDateRange(c.minimum, c.maximum);
        next->setFocus(Qt::OtherFocusReason);
        settle();
        changed.clear();
        edit->setFocus(Qt::TabFocusReason);
        type(edit, c.typed);
        ui.errors.clear();
        pressTab(edit);
        settle();
        if (!c.refusal) {
            EXPECT_TRUE(next->hasFocus()) << c.typed.toStdString();
            EXPECT_TRUE(ui.errors.isEmpty()) << c.typed.toStdString();
            EXPECT_TRUE(edit->isAcceptable()) << c.typed.toStdString();
        } else {
            EXPECT_TRUE(edit->hasFocus()) << c.typed.toStdString();
            EXPECT_EQ(ui.errors, QStringList{QString::fromUtf8(c.refusal)}) << c.typed.toStdString();
            EXPECT_FALSE(edit->isAcceptable()) << c.typed.toStdString();
            EXPECT_TRUE(changed.isEmpty()) << c.typed.toStdString();  // nothing taken
            EXPECT_FALSE(edit->isEmpty());                            // the typing kept
        }
    }
}

TEST(DateEdit, ProgramDatesOutsideTheBoundsAreShownAndTheCalendarKeepsWithin) {
    DateEdit edit;
    edit.setDateRange(QDate(2024, 1, 1), QDate(2024, 12, 31));
    edit.setDate(QDate(2023, 6, 1));
    EXPECT_EQ(edit.text(), "01.06.2023");
    EXPECT_EQ(edit.date(), QDate(2023, 6, 1));
    EXPECT_EQ(edit.refusal(), edit.outOfRangeText(QDate(2023, 6, 1)));
    edit.showCalendar();
    ASSERT_NE(edit.calendar(), nullptr);
    EXPECT_EQ(edit.calendar()->minimumDate(), QDate(2024, 1, 1));
    EXPECT_EQ(edit.calendar()->maximumDate(), QDate(2024, 12, 31));
    edit.calendar()->parentWidget()->hide();
    edit.setDateRange({}, {});
    EXPECT_TRUE(edit.isAcceptable());
    EXPECT_LT(edit.calendar()->minimumDate(), QDate(1900, 1, 1));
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
// MemoEdit

QMimeData* textData(const QString& text) {
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

struct MemoCase {
    int limit;
    QString set;    // put in by the program
    enum { Type, Paste, Drop } how;
    QString input;  // at the end of the text
    QString after;
};

TEST(MemoEdit, TypedPastedAndDroppedTextStopsAtTheLimit) {
    const MemoCase cases[] = {
        {10, "", MemoCase::Type, "Оплата за", "Оплата за"},
        {10, "", MemoCase::Type, "Оплата за послуги", "Оплата за "},
        {10, "12345678", MemoCase::Type, "\rab", "12345678\na"},  // a line break is one character
        {10, "", MemoCase::Paste, "Оплата за послуги", "Оплата за "},
        {10, "Дог.", MemoCase::Paste, "\r\n№ 12 від", "Дог.\n№ 12 "},
        {10, "", MemoCase::Drop, "Оплата за послуги", "Оплата за "},
        {5, "Текст довший за межу", MemoCase::Type, "x", "Текст довший за межу"},  // the program's is kept
        {0, "", MemoCase::Paste, "Оплата за послуги", "Оплата за послуги"},
    };
    for (const MemoCase& c : cases) {
        MemoEdit memo;
        memo.setMaxLength(c.limit);
        memo.setPlainText(c.set);
        memo.moveCursor(QTextCursor::End);
        QGuiApplication::clipboard()->setText(c.input);
        switch (c.how) {
        case MemoCase::Type:
            for (QChar ch : c.input) {
                if (ch == u'\r')
                    pressEnter(&memo);
                else
                    type(&memo, QString(ch));
            }
            break;
        case MemoCase::Paste:
            press(&memo, Qt::Key_V, {}, Qt::ControlModifier);
            break;
        case MemoCase::Drop: {
            std::unique_ptr<QMimeData> data(textData(c.input));
            const QPoint at = memo.cursorRect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(memo.viewport(), &enter);
            QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(memo.viewport(), &drop);
            break;
        }
        }
        EXPECT_EQ(memo.toPlainText(), c.after) << c.input.toStdString();
        if (c.limit > 0) {
            EXPECT_LE(memo.length(), qMax(c.limit, int(c.set.size()))) << c.input.toStdString();
        }
    }
}

// The text a table stores keeps the no-break space (cp1251 holds it, and a line edit keeps it),
// however it came in; lines stay lines.
TEST(MemoEdit, ItsTextKeepsTheNoBreakSpace) {
    MemoEdit memo;
    memo.setPlainText(QStringLiteral("Оплата\u00A0за\nрах.\u00A0№\u00A05"));
    EXPECT_EQ(memo.text(), QStringLiteral("Оплата\u00A0за\nрах.\u00A0№\u00A05"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("Оплата за\nрах. № 5"));  // what the toolkit gives
    memo.moveCursor(QTextCursor::End);
    QGuiApplication::clipboard()->setText(QStringLiteral("\u00A0від\u00A0"));
    press(&memo, Qt::Key_V, {}, Qt::ControlModifier);
    type(&memo, QStringLiteral("\u00A0"));
    EXPECT_EQ(memo.text(), QStringLiteral("Оплата\u00A0за\nрах.\u00A0№\u00A05\u00A0від\u00A0\u00A0"));
    EXPECT_EQ(memo.length(), int(memo.text().size()));
}

TEST(MemoEdit, SelectionGivesItsRoomAndEnterMayMoveOn) {
    MemoEdit memo;
    memo.setMaxLength(6);
    memo.setPlainText("abcdef");
    memo.selectAll();
    QGuiApplication::clipboard()->setText("1234567");
    press(&memo, Qt::Key_V, {}, Qt::ControlModifier);
    EXPECT_EQ(memo.toPlainText(), "123456");
    press(&memo, Qt::Key_Backspace, "\b");
    type(&memo, "xy");
    EXPECT_EQ(memo.toPlainText(), "12345x");

    QDialog window;
    auto* purpose = new MemoEdit(&window);
    auto* next = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(purpose);
    layout->addWidget(next);
    purpose->setMaxLength(160);
    purpose->setEnterMovesFocus(true);
    EnterAsTab::install(&window);
    ASSERT_TRUE(activate(&window));
    purpose->setFocus(Qt::OtherFocusReason);
    type(purpose, "Аванс");
    pressEnter(purpose);
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(purpose->toPlainText(), "Аванс");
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
