#include "platform/interaction/ScriptedInteraction.h"
#include "platform/text/UserError.h"

#include <QDialog>
#include <QEvent>

#include <gtest/gtest.h>

#include <stdexcept>

using ia::BoxKind;
using ia::ScriptedInteraction;
using ia::ScriptError;
using Shown = ScriptedInteraction::Shown;

namespace ia {
void PrintTo(const ScriptedInteraction::Shown& s, std::ostream* os) {
    *os << "{" << int(s.kind) << ", " << s.caption.toStdString() << ", " << s.text.toStdString() << "}";
}
void PrintTo(const ScriptedInteraction::WindowCall& c, std::ostream* os) {
    *os << "{" << c.call.toStdString() << ", " << c.text.toStdString() << "}";
}
}  // namespace ia

TEST(AppErrorText, FullStopOnlyAfterLetterOrDigit) {
    const struct {
        QString in, out;
    } cases[] = {
        {"Файл не знайдено", "Файл не знайдено."},
        {"Error 42", "Error 42."},
        {"Готово.", "Готово."},
        {"Що робити?", "Що робити?"},
        {"Увага!", "Увага!"},
        {"(fplat.dbf)", "(fplat.dbf)"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ia::appErrorText(c.in), c.out) << c.in.toStdString();
}

TEST(Guarded, ShowsTheApplicationErrorBoxForAnException) {
    ScriptedInteraction ui;
    EXPECT_FALSE(ia::guarded([] { throw std::runtime_error("Відсутній каталог: /tmp/x"); }));
    EXPECT_FALSE(ia::guarded([] { throw std::logic_error("Рядок 5"); }));
    EXPECT_TRUE(ia::guarded([] {}));
    const QList<Shown> expected{
        {BoxKind::AppError, "MIRVOLKA", "Відсутній каталог: /tmp/x."},
        {BoxKind::AppError, "MIRVOLKA", "Рядок 5."},
    };
    EXPECT_EQ(ui.shown(), expected);
}

namespace {
// A layer's error: technical text for the log, its own words for the user.
struct FileFault : std::runtime_error, text::UserError {
    FileFault() : std::runtime_error("/data/NDI/Budget.dbf: field KVK N(3,0): 1000 does not fit SQL: UPDATE Budget") {}
    QString userMessage() const override { return "Значення 1000 не вміщується в поле KVK файлу /data/NDI/Budget.dbf"; }
};
}  // namespace

TEST(Guarded, ShowsALayersErrorInItsWordsForTheUser) {
    ScriptedInteraction ui;
    EXPECT_FALSE(ia::guarded([] { throw FileFault(); }));
    EXPECT_FALSE(ia::guarded([] { throw 42; }));
    const QList<Shown> expected{
        {BoxKind::AppError, "MIRVOLKA", "Значення 1000 не вміщується в поле KVK файлу /data/NDI/Budget.dbf."},
        {BoxKind::AppError, "MIRVOLKA", "Невідома помилка."},
    };
    EXPECT_EQ(ui.shown(), expected);
}

TEST(Guarded, NoLibraryTextReachesTheUser) {
    // A text without a Cyrillic letter came from a library or a layer below the windows.
    ScriptedInteraction ui;
    for (const char* english : {"Cannot open file /data/Zdvdr.Dbf", "std::bad_alloc", "vector::_M_range_check"})
        EXPECT_FALSE(ia::guarded([english] { throw std::runtime_error(english); }));
    ASSERT_EQ(ui.shown().size(), 3);
    for (const Shown& s : ui.shown()) {
        EXPECT_EQ(s.text, text::internalFaultText());
        EXPECT_FALSE(s.text.contains("Cannot")) << s.text.toStdString();
    }
}

TEST(Guarded, ShowsNothingForSilentAbort) {
    ScriptedInteraction ui;
    EXPECT_FALSE(ia::guarded([] { throw ia::SilentAbort(); }));
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST(Guarded, LetsAnUnscriptedQuestionReachTheTest) {
    ScriptedInteraction ui;
    try {
        ia::guarded([] { ia::ui().confirmYesNo("Видалити документ?"); });
        FAIL() << "no ScriptError";
    } catch (const ScriptError& e) {
        EXPECT_TRUE(e.message().contains("Видалити документ?"));
    }
    EXPECT_EQ(ui.unscripted().size(), 1);
    // The question was still recorded, and no error box came of it.
    EXPECT_EQ(ui.shown(), (QList<Shown>{{BoxKind::Confirm, "Confirm", "Видалити документ?"}}));
}

TEST(ScriptedInteraction, RecordsEveryBoxWithTheCaptionTheUserWouldSee) {
    ScriptedInteraction ui;
    ui.answer(true);
    ui.answer(false);
    ui.answerButton(2);
    ia::ui().errorMessage("e");
    ia::ui().appError("a");
    ia::ui().message("m");
    ia::ui().information("i");
    EXPECT_TRUE(ia::ui().warningYesNo("w"));
    EXPECT_FALSE(ia::ui().confirmYesNo("c\rd"));
    ia::ui().errorBox("Помилка!", "b");
    EXPECT_EQ(ia::ui().threeButtons("Вибір", "t", ia::Icon::Question, {"Так", "Ні", "Всі"}, {"1", "2", "3"}), 2);
    const QList<Shown> expected{
        {BoxKind::Error, "Error", "e"},         {BoxKind::AppError, "MIRVOLKA", "a."},
        {BoxKind::Message, "MIRVOLKA", "m"},    {BoxKind::Information, "Information", "i"},
        {BoxKind::Warning, "Warning", "w"},     {BoxKind::Confirm, "Confirm", "c\rd"},
        {BoxKind::ErrorBox, "Помилка!", "b"},  {BoxKind::ThreeButton, "Вибір", "t"},
    };
    EXPECT_EQ(ui.shown(), expected);
    EXPECT_EQ(ui.texts(), (QStringList{"e", "a.", "m", "i", "w", "c\rd", "b", "t"}));
    EXPECT_TRUE(ui.scriptDone());
}

TEST(ScriptedInteraction, RefusesAnswersOfTheWrongKind) {
    ScriptedInteraction ui;
    ui.answerButton(0);
    EXPECT_THROW(ia::ui().warningYesNo("Продовжити?"), ScriptError);
    ScriptedInteraction other;
    other.answer(true);
    EXPECT_THROW(ia::ui().threeButtons("Вибір", "t", ia::Icon::None, {"А", "Б", "В"}, {}), ScriptError);
    ScriptedInteraction third;
    third.answerButton(3);
    EXPECT_THROW(ia::ui().threeButtons("Вибір", "t", ia::Icon::None, {"А", "Б", "В"}, {}), ScriptError);
    EXPECT_THROW(ia::ui().information("x"); ia::ui().confirmYesNo("Вийти?"), ScriptError);
}

TEST(ScriptedInteraction, GivesFileNamesInOrderAndFailsWhenOutOfThem) {
    ScriptedInteraction ui;
    ui.giveFileName("/tmp/a.dbf");
    ui.giveFileName("");
    ui.giveFileName("/tmp/out");
    EXPECT_EQ(ia::ui().openFileName("Відкрити", "a:", "Таблиці|*.dbf"), "/tmp/a.dbf");
    EXPECT_EQ(ia::ui().saveFileName("Зберегти", "/tmp", "Excel|*.xlsx", "zvit.xlsx"), "");
    EXPECT_EQ(ia::ui().folderName("Каталог", "/tmp"), "/tmp/out");
    try {
        ia::ui().openFileName("Файл розподілу", "", "");
        FAIL() << "no ScriptError";
    } catch (const ScriptError& e) {
        EXPECT_TRUE(e.message().contains("Файл розподілу"));
    }
    ASSERT_EQ(ui.fileAsks().size(), 4);
    EXPECT_EQ(ui.fileAsks()[0].filter, "Таблиці|*.dbf");
    EXPECT_EQ(ui.fileAsks()[1].suggestedName, "zvit.xlsx");
    EXPECT_EQ(ui.fileAsks()[2].kind, "folder");
}

TEST(ScriptedInteraction, InstallsItselfAndPutsThePreviousOneBack) {
    ScriptedInteraction outer;
    {
        ScriptedInteraction inner;
        EXPECT_EQ(&ia::ui(), &inner);
    }
    EXPECT_EQ(&ia::ui(), &outer);
    EXPECT_EQ(ia::installedUi(), &outer);
}

TEST(ScriptedInteraction, KeepsTheWindowsStateInsteadOfShowingThem) {
    ScriptedInteraction ui;
    ia::ui().hideMessageWindow();  // before any show: nothing to hide
    ia::ui().showMessageWindow("Перший");
    ia::ui().showMessageWindow("Другий");
    ia::ui().addMessageLine("Третій");
    EXPECT_EQ(ui.messageLines(), (QStringList{"Другий", "Третій"}));
    EXPECT_TRUE(ui.messageWindowVisible());
    ia::ui().hideMessageWindow();
    EXPECT_FALSE(ui.messageWindowVisible());

    ia::ui().showProgress(0, 3, 2, "Стиснення");
    ia::ui().stepProgress("fplat");
    ia::ui().stepProgress("fzp");
    EXPECT_EQ(ui.progress().position, 3);
    EXPECT_EQ(ui.progress().variable, "fzp");
    ia::ui().hideProgress();
    EXPECT_FALSE(ui.progress().visible);
    using Call = ScriptedInteraction::WindowCall;
    EXPECT_EQ(ui.windowCalls().size(), 9);
    EXPECT_EQ(ui.windowCalls()[5], (Call{"showProgress", "Стиснення"}));
}

namespace {

// A window that counts the activations it gets, as windows refreshing themselves on activation do.
class Counting : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    int activations = 0;

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::WindowActivate)
            ++activations;
        return QDialog::event(e);
    }
};

class TfrmPicker : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
};

}  // namespace

TEST(ScriptedInteraction, DrivesANestedModalChainFromOneTest) {
    ScriptedInteraction ui;
    Counting registerTop;  // the register the entry window is opened from
    auto* entry = new Counting(&registerTop);
    entry->setObjectName("TfrmEntry");
    QStringList order;

    ui.onModal("TfrmEntry", [&](QDialog* d) {
        order << "entry";
        TfrmPicker picker(d);
        const int picked = ia::ui().runModal(&picker);
        EXPECT_EQ(picked, QDialog::Accepted);
        EXPECT_EQ(picker.result(), QDialog::Accepted);
        EXPECT_EQ(static_cast<Counting*>(d)->activations, 1);  // the picker closed over it
        TfrmPicker second(d);
        EXPECT_EQ(ia::ui().runModal(&second), QDialog::Rejected);
        EXPECT_EQ(static_cast<Counting*>(d)->activations, 2);
        return int(QDialog::Accepted);
    });
    ui.onModal("TfrmPicker", [&](QDialog*) {
        order << "picker";
        return order.size() == 2 ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });

    EXPECT_EQ(ia::ui().runModal(entry), QDialog::Accepted);
    EXPECT_EQ(order, (QStringList{"entry", "picker", "picker"}));
    EXPECT_EQ(registerTop.activations, 1);
    EXPECT_EQ(entry->result(), QDialog::Accepted);
}

TEST(ScriptedInteraction, RunsQueuedHandlersOnceAndFailsOnAnUnscriptedModalRun) {
    ScriptedInteraction ui;
    ui.onModal([](QDialog* d) {
        d->setProperty("seen", true);
        return int(QDialog::Accepted);
    });
    QDialog first;
    EXPECT_EQ(ia::ui().runModal(&first), QDialog::Accepted);
    EXPECT_TRUE(first.property("seen").toBool());
    EXPECT_TRUE(ui.scriptDone());

    QDialog second;
    second.setWindowTitle("Довідник банків");
    try {
        ia::ui().runModal(&second);
        FAIL() << "no ScriptError";
    } catch (const ScriptError& e) {
        EXPECT_TRUE(e.message().contains("Довідник банків"));
    }
}

TEST(ScriptedInteraction, SurvivesAHandlerThatDeletesItsWindow) {
    ScriptedInteraction ui;
    QDialog below;
    auto* doomed = new QDialog(&below);
    ui.onModal([](QDialog* d) {
        delete d;
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(ia::ui().runModal(doomed), QDialog::Rejected);
}

#include "ScriptedInteractionTest.moc"
