#include "platform/interaction/QtInteraction.h"
#include "platform/report/Document.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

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

namespace {

// Every text a dialog can show, on its pages in view or not: titles, captions of buttons, labels,
// groups and tabs, list entries, hints and its commands. The paper-size list is left out: Qt's
// catalogue keeps the paper names as they are known ("A4", "Letter / ANSI A").
QStringList dialogTexts(QWidget* dialog) {
    QStringList texts{dialog->windowTitle()};
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        texts << w->toolTip() << w->windowTitle();
        if (auto* l = qobject_cast<QLabel*>(w))
            texts << l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            texts << b->text();
        if (auto* g = qobject_cast<QGroupBox*>(w))
            texts << g->title();
        if (auto* t = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < t->count(); ++i)
                texts << t->tabText(i);
        if (auto* c = qobject_cast<QComboBox*>(w); c && c->findText(QStringLiteral("A4")) < 0 && c->isEditable() == false)
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
    }
    for (QAction* a : dialog->findChildren<QAction*>())
        texts << a->text() << a->toolTip();
    texts.removeAll(QString());
    texts.removeDuplicates();
    return texts;
}

// The texts that hold an English word. Names that Ukrainian keeps as they are pass: PDF, OK
// (Qt's catalogue writes it so) and the units' signs.
QStringList english(const QStringList& texts) {
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    static const QStringList kept{"PDF", "OK", "in", "pt", "mm", "cm", "DD", "CC"};
    QStringList result;
    for (const QString& t : texts) {
        auto it = word.globalMatch(t);
        while (it.hasNext())
            if (!kept.contains(it.next().captured())) {
                result << t;
                break;
            }
    }
    return result;
}

// Opens the modal window that `open` brings up and hands it to `inspect` from its own event loop.
void onNextModal(std::function<void(QWidget*)> inspect) {
    QTimer::singleShot(0, [inspect] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        inspect(w);
        w->close();
    });
}

}  // namespace

TEST(QtTranslations, PrintPreviewAndFileDialogsSpeakUkrainian) {
    const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_uk.qm";
    if (!QFile::exists(file))
        GTEST_SKIP() << "Qt's Ukrainian translations are not installed";
    ASSERT_TRUE(ia::installQtTranslations());
    QPrinter printer(QPrinter::HighResolution);

    QPrintDialog print(&printer);
    print.show();
    QApplication::processEvents();
    const QStringList printTexts = dialogTexts(&print);
    EXPECT_TRUE(printTexts.contains("Двосторонній друк")) << printTexts.join('|').toStdString();
    EXPECT_EQ(english(printTexts), QStringList()) << "print dialog";
    // Its printer's properties.
    QPushButton* properties = print.findChild<QPushButton*>("properties");
    ASSERT_NE(properties, nullptr);
    QStringList propertyTexts;
    onNextModal([&](QWidget* w) { propertyTexts = dialogTexts(w); });
    properties->click();
    EXPECT_FALSE(propertyTexts.isEmpty());
    EXPECT_EQ(english(propertyTexts), QStringList()) << "printer properties";
    print.close();

    QPageSetupDialog pageSetup(&printer);
    EXPECT_EQ(english(dialogTexts(&pageSetup)), QStringList()) << "page setup";

    report::Document doc;
    doc.pages << report::Page{QSizeF(210, 297), 1, {}};
    std::unique_ptr<QPrintPreviewDialog> preview(ia::makePreviewDialog(doc, 100, &printer));
    EXPECT_EQ(english(dialogTexts(preview.get())), QStringList()) << "preview";

    for (auto mode : {QFileDialog::ExistingFile, QFileDialog::AnyFile, QFileDialog::Directory}) {
        QFileDialog files(nullptr, QStringLiteral("Вибір файлу"), QDir::tempPath());
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.setFileMode(mode);
        files.setAcceptMode(mode == QFileDialog::AnyFile ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        files.show();
        QApplication::processEvents();
        QStringList texts = dialogTexts(&files);
        texts.removeAll(QDir::toNativeSeparators(QDir::tempPath()));
        EXPECT_EQ(english(texts), QStringList()) << "file dialog, mode " << int(mode);
        files.close();
    }
}
