// The first step of every entry window's save: the focused field's check runs, and the save goes on
// only when that check changed no other field of the window that the save stores and asked the
// user nothing; the save's later look-ups of the row's codes stop it the same way.

#include "platform/widgets/EntryButtons.h"

#include "platform/interaction/ScriptedInteraction.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/FocusCheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// An entry window of every kind of field; the check of `code` does what the case asks of it.
class EntrySaveChecksTest : public ::testing::Test {
public:  // the cases' checks reach the fields through the fixture
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        panel->setReadOnly(true);
        total->setReadOnly(true);
        markStoredDisplay(storedLabel);
        amount->setValue(Currency::parse("10"));
        date->setDate(QDate(2024, 3, 15));
        memo->setPlainText("Оплата");
        kind->addItems({"перша", "друга"});
        for (QWidget* w : std::initializer_list<QWidget*>{code, other, panel, label, storedLabel, total, amount, date, memo, tick, kind, number, hidden, hiddenGroup})
            layout->addWidget(w);
        // Fields the user cannot see: one hidden itself, two in a hidden group.
        hidden->setVisible(false);
        markStoredDisplay(hiddenStored);
        auto* group = new QVBoxLayout(hiddenGroup);
        group->addWidget(inHiddenGroup);
        group->addWidget(hiddenStored);
        hiddenGroup->setVisible(false);
        FocusCheck::attach(code, FocusCheck::Handler([this](FocusCheck& c) { checkOfCode(c); }));
        code->setText(" 12346 ");
        code->setFocus();
    }

    ia::ScriptedInteraction ui;
    QDialog window;
    QLineEdit* code = new QLineEdit(&window);
    QLineEdit* other = new QLineEdit(&window);
    QLineEdit* panel = new QLineEdit(&window);
    QLabel* label = new QLabel(&window);        // a name shown for a code
    QLabel* storedLabel = new QLabel(&window);  // a code or name the save stores
    MoneyEdit* total = new MoneyEdit(&window);  // a running total
    MoneyEdit* amount = new MoneyEdit(&window);
    DateEdit* date = new DateEdit(&window);
    MemoEdit* memo = new MemoEdit(&window);
    QCheckBox* tick = new QCheckBox(&window);
    QComboBox* kind = new QComboBox(&window);
    QSpinBox* number = new QSpinBox(&window);
    QLineEdit* hidden = new QLineEdit(&window);  // a number the save looks up again itself
    QWidget* hiddenGroup = new QWidget(&window);
    QLineEdit* inHiddenGroup = new QLineEdit(hiddenGroup);
    QLabel* hiddenStored = new QLabel(hiddenGroup);
    std::function<void(FocusCheck&)> checkOfCode = [](FocusCheck&) {};
};

TEST_F(EntrySaveChecksTest, TheSaveGoesOnOnlyWhenTheCheckChangedNoOtherFieldAndAskedNothing) {
    struct Case {
        const char* what;
        std::function<void(EntrySaveChecksTest&, FocusCheck&)> check;
        bool goesOn;
    };
    const Case cases[] = {
        {"tidies its own text", [](auto& t, auto&) { t.code->setText(t.code->text().trimmed()); }, true},
        {"fills a name label and a running total",
         [](auto& t, auto&) {
             t.label->setText("Назва");
             t.total->setValue(Currency::parse("500"));
         },
         true},
        {"refills a read-only field", [](auto& t, auto&) { t.panel->setText("Назва"); }, false},
        {"refills a label the save stores", [](auto& t, auto&) { t.storedLabel->setText("1011010"); }, false},
        {"puts the same values back",
         [](auto& t, auto&) {
             t.amount->setValue(Currency::parse("10.00"));
             t.date->setDate(QDate(2024, 3, 15));
             t.other->setText(t.other->text());
         },
         true},
        {"shows an error and lets the field go", [](auto&, auto&) { ia::ui().errorMessage("Увага"); }, true},
        {"fills another field", [](auto& t, auto&) { t.other->setText("22222"); }, false},
        {"empties another field", [](auto& t, auto&) { t.memo->clear(); }, false},
        {"changes an amount", [](auto& t, auto&) { t.amount->setValue(Currency::parse("700")); }, false},
        {"changes a date", [](auto& t, auto&) { t.date->setDate(QDate(2024, 1, 15)); }, false},
        {"ticks a box", [](auto& t, auto&) { t.tick->setChecked(true); }, false},
        {"chooses another item", [](auto& t, auto&) { t.kind->setCurrentIndex(1); }, false},
        {"changes a number", [](auto& t, auto&) { t.number->setValue(3); }, false},
        {"asks a question",
         [](auto& t, auto&) {
             t.ui.answer(true);
             ia::ui().confirmYesNo("Продовжити?");
         },
         false},
        {"runs a chooser that is closed without a pick",
         [](auto& t, auto&) {
             QDialog chooser(&t.window);
             t.ui.onModal([](QDialog*) { return int(QDialog::Rejected); });
             ia::ui().runModal(&chooser);
         },
         false},
        {"refuses", [](auto&, auto& c) { c.refuse("Невірний код"); }, false},
        // What the user cannot see never stops the save: nothing would show why it stopped.
        {"fills a hidden field", [](auto& t, auto&) { t.hidden->setText("7"); }, true},
        {"fills fields of a hidden group",
         [](auto& t, auto&) {
             t.inHiddenGroup->setText("Назва");
             t.hiddenStored->setText("1011010");
         },
         true},
        {"fills a hidden field and a shown one",
         [](auto& t, auto&) {
             t.hidden->setText("8");
             t.other->setText("33333");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        checkOfCode = [this, &c](FocusCheck& check) { c.check(*this, check); };
        EXPECT_EQ(entrySaveChecks(&window), c.goesOn);
        EXPECT_EQ(window.focusWidget(), code);
        // The window is left as the check made it; the next save takes it as it now stands.
        checkOfCode = [](FocusCheck&) {};
        EXPECT_TRUE(entrySaveChecks(&window));
    }
    EXPECT_TRUE(ui.scriptDone());
}

TEST_F(EntrySaveChecksTest, ACheckRunsItsFieldsOwnQuestionsThroughTheUsersInteraction) {
    // What the check asks reaches the interaction the window uses, answered as it answers.
    bool answer = true;
    checkOfCode = [&](FocusCheck&) { answer = ia::ui().confirmYesNo("Додати?"); };
    ui.answer(false);
    EXPECT_FALSE(entrySaveChecks(&window));
    EXPECT_FALSE(answer);
    EXPECT_EQ(ui.texts(), QStringList{"Додати?"});
    EXPECT_EQ(&ia::ui(), &ui);
}

TEST_F(EntrySaveChecksTest, ALookUpOfTheRowsCodesStopsTheSaveAsTheFocusedCheckDoes) {
    struct Case {
        const char* what;
        std::function<QString(EntrySaveChecksTest&)> lookup;
        bool goesOn;
        QStringList texts;
    };
    const Case cases[] = {
        {"finds the code and fills a name", [](auto& t) { return t.label->setText("Назва"), QString(); }, true, {}},
        {"tidies its own field", [](auto& t) { return t.other->setText("22222"), QString(); }, true, {}},
        {"refills another field", [](auto& t) { return t.code->setText("12347"), QString(); }, false, {}},
        {"refills a read-only field", [](auto& t) { return t.panel->setText("3"), QString(); }, false, {}},
        {"refills a label the save stores", [](auto& t) { return t.storedLabel->setText("Банк"), QString(); },
         false, {}},
        {"fills a hidden field", [](auto& t) { return t.hidden->setText("9"), QString(); }, true, {}},
        {"refills a stored label of a hidden group",
         [](auto& t) { return t.hiddenStored->setText("Інший банк"), QString(); }, true, {}},
        {"asks a question",
         [](auto& t) {
             t.ui.answer(true);
             ia::ui().confirmYesNo("Додати?");
             return QString();
         },
         false, {"Додати?"}},
        {"refuses the code", [](auto&) { return QStringLiteral("Невірний код"); }, false, {"Невірний код"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.clearShown();
        code->setFocus();
        std::function<QString()> lookup = [this, &c] { return c.lookup(*this); };
        EXPECT_EQ(recheckCodes({{other, lookup}}), c.goesOn);
        EXPECT_EQ(ui.texts(), c.texts);
        // A refusal puts the focus on its field; a stop leaves the window as it is.
        EXPECT_EQ(window.focusWidget(), c.texts == QStringList{"Невірний код"} ? other : code);
        // The window as the look-up left it: the next save takes it.
        EXPECT_TRUE(recheckCodes({{other, [] { return QString(); }}}));
    }
    // Every code is looked up before the save stops, so that one stop shows all the books give;
    // a refusal after a change is still shown.
    ui.clearShown();
    EXPECT_FALSE(recheckCodes({{other, [this] { return panel->setText("4"), QString(); }},
                               {number, [this] { return storedLabel->setText("Інший банк"), QString(); }}}));
    EXPECT_EQ(panel->text(), "4");
    EXPECT_EQ(storedLabel->text(), "Інший банк");
    EXPECT_TRUE(ui.texts().isEmpty());
    EXPECT_FALSE(recheckCodes({{other, [this] { return panel->setText("5"), QString(); }},
                               {number, [] { return QStringLiteral("Невірний код"); }}}));
    EXPECT_EQ(ui.texts(), QStringList{"Невірний код"});
    EXPECT_TRUE(ui.scriptDone());
}

}  // namespace
