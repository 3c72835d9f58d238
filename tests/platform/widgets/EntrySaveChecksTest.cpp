// The first step of every entry window's save: the focused field's check runs, and the save goes on
// only when that check changed no other field of the window that the save stores and asked the
// user nothing; the save's later look-ups of the row's codes stop it the same way.

#include "platform/widgets/EntryButtons.h"

#include "platform/interaction/ScriptedInteraction.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/FocusCheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QAction>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
        // A stop says so in the window; a refusal has said so in its box.
        const bool refused = QString::fromLatin1(c.what) == u"refuses";
        EXPECT_EQ(saveNoticeText(&window).isEmpty(), c.goesOn || refused) << saveNoticeText(&window).toStdString();
        // The window is left as the check made it; the next save takes it as it now stands.
        checkOfCode = [](FocusCheck&) {};
        EXPECT_TRUE(entrySaveChecks(&window));
        EXPECT_TRUE(saveNoticeText(&window).isEmpty());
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
        // A stop that no box explained says so in the window.
        EXPECT_EQ(saveNoticeText(&window).isEmpty(), c.goesOn || !c.texts.isEmpty() && !c.texts.contains("Додати?"))
            << saveNoticeText(&window).toStdString();
        clearSaveNotice(&window);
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

// A save that stops tells why in one line of the window, above its buttons: the field whose check
// stopped it and what that check filled in, each field by the caption the window shows beside it
// with the value it now holds, and the key that stores it all. The line stays until the next save.
class SaveNoticeTest : public ::testing::Test {
public:
    void SetUp() override {
        auto* main = new QVBoxLayout(&window);
        auto* grid = new QGridLayout;
        grid->addWidget(new QLabel("МФО"), 0, 0);
        grid->addWidget(mfo, 0, 1);
        grid->addWidget(new QLabel("Назва банку"), 0, 2);
        grid->addWidget(bank, 0, 3);
        grid->addWidget(new QLabel("Рахунок:"), 1, 0);
        grid->addWidget(account, 1, 1);
        grid->addWidget(tick, 2, 1);
        main->addLayout(grid);
        auto* form = new QFormLayout;
        form->addRow("&Примітка", note);
        main->addLayout(form);
        main->addLayout(buttons);
        buttons->addWidget(save);
        markStoredDisplay(bank);
        account->setText("26000000012345");
        FocusCheck::attach(mfo, FocusCheck::Handler([this](FocusCheck&) { checkOfMfo(); }));
        mfo->setFocus();
    }

    ia::ScriptedInteraction ui;
    QDialog window;
    QLineEdit* mfo = new QLineEdit(&window);
    QLabel* bank = new QLabel(&window);
    QLineEdit* account = new QLineEdit(&window);
    QCheckBox* tick = new QCheckBox("Бюджетна установа", &window);
    QLineEdit* note = new QLineEdit(&window);
    QHBoxLayout* buttons = new QHBoxLayout;
    QPushButton* save = new QPushButton("Зберегти", &window);
    std::function<void()> checkOfMfo = [] {};
};

TEST_F(SaveNoticeTest, AStopSaysWhatTheCheckFilledInAndThatTheNextSaveStoresIt) {
    auto* f4 = new QAction(&window);
    f4->setShortcut(QKeySequence(Qt::Key_F4));
    window.addAction(f4);
    const QString again = QStringLiteral(". Перевірте і натисніть F4 ще раз, щоб зберегти.");
    const struct {
        const char* what;
        std::function<void(SaveNoticeTest&)> check;
        QString notice;
    } cases[] = {
        {"fills the bank of the typed code", [](auto& t) { t.bank->setText("ГУ Казначейства у м. Києві"); },
         "Не збережено: перевірка поля «МФО» заповнила «Назва банку» — «ГУ Казначейства у м. Києві»" + again},
        {"puts the default code in its empty field and its bank",
         [](auto& t) {
             t.mfo->setText("820172");
             t.bank->setText("Казначейство");
         },
         "Не збережено: перевірка поля «МФО» заповнила «МФО» — «820172», «Назва банку» — «Казначейство»" + again},
        {"empties the account, ticks a box and fills a form row",
         [](auto& t) {
             t.account->clear();
             t.tick->setChecked(!t.tick->isChecked());
             t.note->setText("Оплата");
         },
         QString()},
        {"asks", [](auto& t) { t.ui.answer(true), ia::ui().confirmYesNo("Додати?"); },
         "Не збережено: перевірка поля «МФО» запитувала вас" + again},
        {"asks and fills",
         [](auto& t) {
             t.ui.answer(true);
             ia::ui().confirmYesNo("Додати?");
             t.bank->setText(QString(80, u'Б'));
         },
         "Не збережено: перевірка поля «МФО» заповнила «Назва банку» — «" + QString(59, u'Б') + QChar(0x2026) +
             "» після вашої відповіді" + again},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool ticked = tick->isChecked();
        checkOfMfo = [this, &c] { c.check(*this); };
        mfo->setText(" 311528 ");
        EXPECT_FALSE(entrySaveChecks(&window));
        const QString notice = saveNoticeText(&window);
        if (c.notice.isEmpty())
            EXPECT_EQ(notice, "Не збережено: перевірка поля «МФО» заповнила «Рахунок» — порожньо, «Бюджетна установа» — " +
                                  QString(ticked ? "не відмічено" : "відмічено") + ", «Примітка» — «Оплата»" + again);
        else
            EXPECT_EQ(notice, c.notice);
        // One line of the window, shown above its buttons, that keyboard users meet in sight.
        auto* line = window.findChild<QLabel*>("saveNotice");
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->isVisibleTo(&window));
        EXPECT_EQ(line->focusPolicy(), Qt::NoFocus);
        auto* main = static_cast<QBoxLayout*>(window.layout());
        EXPECT_EQ(main->indexOf(line) + 1, main->indexOf(buttons));
        EXPECT_EQ(window.focusWidget(), mfo);
        // The next save takes the window as it stands, and the line goes.
        checkOfMfo = [] {};
        EXPECT_TRUE(entrySaveChecks(&window));
        EXPECT_TRUE(saveNoticeText(&window).isEmpty());
        EXPECT_FALSE(line->isVisibleTo(&window));
        EXPECT_EQ(window.findChildren<QLabel*>("saveNotice").size(), 1);
    }
    // A check that only tidies its own text stops nothing and says nothing.
    checkOfMfo = [this] { mfo->setText(mfo->text().trimmed()); };
    mfo->setText(" 311528 ");
    EXPECT_TRUE(entrySaveChecks(&window));
    EXPECT_TRUE(saveNoticeText(&window).isEmpty());
    EXPECT_TRUE(ui.scriptDone());
}

TEST_F(SaveNoticeTest, AWindowSavedByItsButtonNamesTheButtonAndALookUpNamesItsField) {
    // Without F4 the window's saving button is named; "Закрити" that only closes is not.
    auto* close = new QPushButton("Закрити", &window);
    FocusCheck::setExempt(close);
    buttons->insertWidget(0, close);
    save->setText("&OK");
    checkOfMfo = [this] { bank->setText("Казначейство"); };
    EXPECT_FALSE(entrySaveChecks(&window));
    EXPECT_EQ(saveNoticeText(&window), "Не збережено: перевірка поля «МФО» заповнила «Назва банку» — «Казначейство». "
                                       "Перевірте і натисніть «OK» ще раз, щоб зберегти.");
    // The save's look-ups of the row's codes: every one that changed the window is named.
    EXPECT_TRUE(entrySaveChecks(&window));
    EXPECT_FALSE(recheckCodes({{mfo, [this] { return bank->setText("Інший банк"), QString(); }},
                               {account, [this] { return note->setText("Оплата"), QString(); }},
                               {note, [] { return QString(); }}}));
    EXPECT_EQ(saveNoticeText(&window),
              "Не збережено: перевірка полів «МФО», «Рахунок» заповнила «Назва банку» — «Інший банк», «Примітка» — «Оплата». "
              "Перевірте і натисніть «OK» ще раз, щоб зберегти.");
    EXPECT_TRUE(ui.scriptDone());
}

// A sum kept of its parts is what the row stores for it, read-only as it is: a check run at the save
// that works it out again stops the save, and the line names it by the label over it (the amounts
// of a group stand under their codes), with its group's title where another group has a field of
// the same caption. A running total the save does not store stops nothing, and the next save
// takes the window as it then stands.
TEST(SaveNoticeOfSums, ACheckThatChangesAKeptSumStopsTheSaveAndNamesItByTheLabelOverIt) {
    ia::ScriptedInteraction ui;
    QDialog window;
    auto* main = new QVBoxLayout(&window);
    const auto group = [main](const QString& title, const QString& code, MoneyEdit* part, MoneyEdit* sum) {
        auto* box = new QGroupBox(title);
        auto* grid = new QGridLayout(box);
        grid->addWidget(new QLabel(code), 0, 0);
        grid->addWidget(part, 1, 0);
        grid->addWidget(new QLabel("Всього"), 0, 1);
        grid->addWidget(sum, 1, 1);
        main->addWidget(box);
    };
    auto* services = new MoneyEdit;
    auto* servicesSum = new MoneyEdit;
    auto* own = new MoneyEdit;
    auto* ownSum = new MoneyEdit;
    auto* total = new MoneyEdit;  // a running total
    group("Плата за послуги", "25010100", services, servicesSum);
    group("Інші джерела", "25020100", own, ownSum);
    auto* totals = new QHBoxLayout;
    totals->addWidget(new QLabel("по КВК"));
    totals->addWidget(total);
    main->addLayout(totals);
    for (MoneyEdit* e : {servicesSum, ownSum, total})
        e->setReadOnly(true);
    auto* f4 = new QAction(&window);
    f4->setShortcut(QKeySequence(Qt::Key_F4));
    window.addAction(f4);
    MoneyEdit::keepSum(servicesSum, {services});
    MoneyEdit::keepSum(ownSum, {own});
    // A row stored with its sums unequal to their parts.
    services->setValue(Currency::parse("100.10"));
    servicesSum->setValue(Currency::parse("999.99"));
    own->setValue(Currency::parse("10.01"));
    ownSum->setValue(Currency::parse("77.77"));
    std::function<void()> checkOfOwn = [] {};
    FocusCheck::attach(own, [&checkOfOwn] { return checkOfOwn(), QString(); });
    own->setFocus();
    const auto captions = savedFieldCaptions(&window);
    const auto captionOf = [&](const QWidget* w) {
        for (const auto& [field, caption] : captions)
            if (field == w)
                return caption;
        return QStringLiteral("(not compared)");
    };
    EXPECT_EQ(captionOf(services), "25010100");
    EXPECT_EQ(captionOf(servicesSum), "Всього (Плата за послуги)");
    EXPECT_EQ(captionOf(ownSum), "Всього (Інші джерела)");
    EXPECT_EQ(captionOf(total), "(not compared)");

    checkOfOwn = [&] {
        total->setValue(Currency::parse("5"));
        ownSum->setValue(own->value());
    };
    EXPECT_FALSE(entrySaveChecks(&window));
    EXPECT_EQ(saveNoticeText(&window), "Не збережено: перевірка поля «25020100» заповнила «Всього (Інші джерела)» — "
                                       "«10.01». Перевірте і натисніть F4 ще раз, щоб зберегти.");
    EXPECT_TRUE(entrySaveChecks(&window));
    EXPECT_EQ(saveNoticeText(&window), "");
    checkOfOwn = [&] { total->setValue(Currency::parse("7")); };
    EXPECT_TRUE(entrySaveChecks(&window));
    EXPECT_TRUE(ui.scriptDone());
}

}  // namespace
