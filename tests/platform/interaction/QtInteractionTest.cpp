#include "platform/interaction/QtInteraction.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

TEST(QtFileFilter, TurnsTheOldSyntaxIntoCaselessQtFilters) {
    const struct {
        QString in, out;
    } cases[] = {
        {"Таблиці|*.dbf", "Таблиці (*.[dD][bB][fF])"},
        {"Файли DBF|*.dbf;*.txt|Усі файли|*.*", "Файли DBF (*.[dD][bB][fF] *.[tT][xX][tT]);;Усі файли (*.*)"},
        {"Звіти|ZV*.xls", "Звіти ([zZ][vV]*.[xX][lL][sS])"},
        {"Розподіл|р??_1.txt", "Розподіл ([рР]??_1.[tT][xX][tT])"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ia::qtFileFilter(c.in), c.out) << c.in.toStdString();
}

TEST(QtFileFilter, PatternsMatchWhateverTheLetterCase) {
    const QString filter = ia::qtFileFilter("Таблиці|*.dbf");
    const QString pattern = filter.mid(filter.indexOf('(') + 1).chopped(1);
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern));
    for (const char* name : {"fplat.dbf", "FPLAT.DBF", "Fplat.Dbf"})
        EXPECT_TRUE(re.match(name).hasMatch()) << name;
    EXPECT_FALSE(re.match("fplat.dbt").hasMatch());
}

TEST(DialogStartFolder, FloppyDriveMeansTheFirstRemovableMedium) {
    const QStringList mounts{"/", "/home", "/media/ivan/USB2", "/media/ivan/USB1/", "/media/petro/OTHER",
                             "/run/media/ivan/ZKEY", "/media/ivan/USB1/inner"};
    EXPECT_EQ(ia::firstRemovableMedium(mounts, "ivan"), "/media/ivan/USB1");
    EXPECT_EQ(ia::firstRemovableMedium({"/run/media/ivan/KEY"}, "ivan"), "/run/media/ivan/KEY");
    EXPECT_EQ(ia::firstRemovableMedium({"/media/ivan", "/media/petro/X", "/mnt/usb"}, "ivan"), "");

    const struct {
        QString start;
        QStringList mounts;
        QString expected;
    } cases[] = {
        {"a:", mounts, "/media/ivan/USB1"},
        {"A:\\", mounts, "/media/ivan/USB1"},
        {"a:", {"/"}, "/home/ivan"},
        {"/data/exchange", mounts, "/data/exchange"},
        {"", mounts, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ia::dialogStartFolder(c.start, c.mounts, "ivan", "/home/ivan"), c.expected) << c.start.toStdString();
}

TEST(BoxText, OldLineBreaksBecomeNewlines) {
    EXPECT_EQ(ia::boxText("Рядок 1\rРядок 2\r\nРядок 3\n"), "Рядок 1\nРядок 2\nРядок 3\n");
}

TEST(QtTranslations, StandardButtonsSpeakUkrainian) {
    const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_uk.qm";
    if (!QFile::exists(file))
        GTEST_SKIP() << "Qt's Ukrainian translations are not installed";
    EXPECT_TRUE(ia::installQtTranslations());
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Yes");
}

namespace {

// Looks at the box the next call opens, from inside its own event loop, and answers it there.
void onNextBox(std::function<void(QMessageBox*)> inspect) {
    QTimer::singleShot(0, [inspect] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        inspect(box);
        if (box->isVisible())
            box->done(0);
    });
}

void pressEscape(QWidget* w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

QStringList buttonTexts(QMessageBox* box) {
    QStringList result;
    for (QAbstractButton* b : box->buttons())
        result << b->text();
    result.sort();
    return result;
}

}  // namespace

TEST(UkrainianLocale, MonthAndDayNamesAndTheShortDateAreUkrainianWhateverTheMachine) {
    const QLocale before;
    QLocale::setDefault(QLocale::c());  // a machine on C.UTF-8
    ia::useUkrainianLocale();
    const QLocale locale;
    EXPECT_EQ(locale.language(), QLocale::Ukrainian);
    EXPECT_EQ(locale.standaloneMonthName(12), QStringLiteral("грудень"));
    EXPECT_EQ(locale.standaloneMonthName(3), QStringLiteral("березень"));
    EXPECT_EQ(locale.standaloneDayName(1), QStringLiteral("понеділок"));
    EXPECT_EQ(locale.toString(QDate(2026, 3, 6), QLocale::ShortFormat), QStringLiteral("06.03.26"));
    // A calendar pop-up made afterwards speaks it too.
    QCalendarWidget calendar;
    EXPECT_EQ(calendar.locale().language(), QLocale::Ukrainian);
    EXPECT_EQ(calendar.locale().standaloneMonthName(12), QStringLiteral("грудень"));
    EXPECT_EQ(calendar.firstDayOfWeek(), Qt::Monday);
    QLocale::setDefault(before);
}

TEST(QtInteraction, BoxesCarryTheirCaptionIconAndText) {
    ia::QtInteraction ui;
    struct Seen {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };
    const struct {
        std::function<void()> call;
        Seen expected;
    } cases[] = {
        {[&] { ui.errorMessage("Невірна сума"); }, {"Error", "Невірна сума", QMessageBox::Critical}},
        {[&] { ui.appError("Файл не знайдено"); }, {"MIRVOLKA", "Файл не знайдено.", QMessageBox::Critical}},
        {[&] { ui.message("Готово"); }, {"MIRVOLKA", "Готово", QMessageBox::NoIcon}},
        {[&] { ui.information("Рядок 1\rРядок 2"); }, {"Information", "Рядок 1\nРядок 2", QMessageBox::Information}},
        {[&] { ui.errorBox("Помилка!", "Немає коду"); }, {"Помилка!", "Немає коду", QMessageBox::Critical}},
    };
    for (const auto& c : cases) {
        Seen seen;
        onNextBox([&](QMessageBox* box) {
            seen = {box->windowTitle(), box->text(), box->icon()};
            box->button(QMessageBox::Ok)->click();
        });
        c.call();
        EXPECT_EQ(seen.title, c.expected.title);
        EXPECT_EQ(seen.text, c.expected.text);
        EXPECT_EQ(seen.icon, c.expected.icon);
    }
}

TEST(QtInteraction, QuestionsAnswerYesOrNoAndEscapeMeansNo) {
    ia::QtInteraction ui;
    QString title;
    onNextBox([&](QMessageBox* box) {
        title = box->windowTitle();
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(ui.confirmYesNo("Видалити?"));
    EXPECT_EQ(title, "Confirm");

    onNextBox([&](QMessageBox* box) {
        title = box->windowTitle();
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        pressEscape(box);
    });
    EXPECT_FALSE(ui.warningYesNo("Продовжити?"));
    EXPECT_EQ(title, "Warning");
}

TEST(QtInteraction, ThreeButtonsHaveNoEscapeOrCloseAnswer) {
    ia::QtInteraction ui;
    bool stillOpen = false;
    QStringList texts;
    QString hint;
    onNextBox([&](QMessageBox* box) {
        pressEscape(box);
        box->close();
        stillOpen = box->isVisible();
        texts = buttonTexts(box);
        QAbstractButton* no = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == "Всі")
                hint = b->toolTip();
            if (b->text() == "Ні")
                no = b;
        }
        ASSERT_NE(no, nullptr);
        no->click();
    });
    EXPECT_EQ(ui.threeButtons("Вибір", "Замінити?", ia::Icon::Question, {"Так", "Ні", "Всі"},
                              {"Замінити цей", "Пропустити", "Замінити всі"}),
              1);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(texts, (QStringList{"Всі", "Ні", "Так"}));
    EXPECT_EQ(hint, "Замінити всі");
}

namespace {

// A shown, active window with two fields, the second one focused.
struct TwoFields {
    QWidget window;
    QLineEdit* first = new QLineEdit;
    QLineEdit* second = new QLineEdit;
    TwoFields() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        window.activateWindow();
        for (int i = 0; i < 100 && !window.isActiveWindow(); ++i)
            QApplication::processEvents();
        second->setFocus();
        QApplication::processEvents();
    }
};

}  // namespace

TEST(QtInteraction, TheFocusGoesBackToItsWidgetAfterEveryBox) {
    ia::QtInteraction ui;
    TwoFields w;
    ASSERT_TRUE(w.window.isActiveWindow());
    ASSERT_EQ(QApplication::focusWidget(), w.second);
    const std::function<void()> calls[] = {
        [&] { ui.information("Запис внесено"); },
        [&] { ui.errorMessage("Невірний код"); },
        [&] { ui.appError("Файл не знайдено"); },
        [&] { ui.confirmYesNo("Видалити?"); },
        [&] { ui.threeButtons("Вибір", "Замінити?", ia::Icon::Question, {"Так", "Ні"}, {}); },
    };
    for (const auto& call : calls) {
        QWidget* during = nullptr;
        onNextBox([&](QMessageBox* box) {
            box->activateWindow();
            for (int i = 0; i < 100 && !box->isActiveWindow(); ++i)
                QApplication::processEvents();
            during = QApplication::focusWidget();
            box->buttons().first()->click();
        });
        call();
        QApplication::processEvents();
        EXPECT_NE(during, w.second);  // the box had the keyboard meanwhile
        EXPECT_EQ(QApplication::focusWidget(), w.second);
        EXPECT_EQ(w.second->text(), "");
    }
}

TEST(QtInteraction, TheFocusIsNotGivenToAWidgetThatWentAway) {
    TwoFields w;
    {
        ia::FocusReturn keep;
        EXPECT_EQ(keep.widget(), w.second);
        w.first->setFocus();
        w.second->hide();
    }
    EXPECT_EQ(QApplication::focusWidget(), w.first);
    w.second->show();
    w.second->setFocus();
    {
        ia::FocusReturn keep;
        w.first->setFocus();
        delete w.second;
        EXPECT_EQ(keep.widget(), nullptr);
    }
    EXPECT_EQ(QApplication::focusWidget(), w.first);
}
