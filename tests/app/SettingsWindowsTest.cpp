#include "app/clConfsum.h"
#include "app/clNastr.h"

#include "data/BookFixture.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/ini/IniFile.h"
#include "platform/interaction/ScriptedInteraction.h"
#include "platform/text/Codec.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/FocusCheck.h"
#include "schema/Schema.h"
#include "support/FailingWrites.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Shown = ia::ScriptedInteraction::Shown;

class SettingsWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetSettings();
        setProgramFolder(dir.path());
        module = std::make_unique<Tdm>();
        module->dxMemR_ZPB.setFields({{"Mfo", MemField::Integer}, {"Naz", MemField::Text, 38}});
        // The bank book stores "і" on byte 0xA2; the window shows it fixed.
        module->dxMemR_ZPB.appendRow({820172, QString("ГУДКСУ у Вінницьк") + QChar(0x045E) + "й обл."});
    }
    void TearDown() override {
        module.reset();
        resetSettings();
    }
    QString ini(const QString& key) const {
        return IniFile(dir.filePath("QZ5Svr.INI")).readString("DBConnection", key, "(none)");
    }
    QStringList iniKeys() const {
        QFile f(dir.filePath("QZ5Svr.INI"));
        QStringList keys;
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (line.contains('='))
                    keys << QString::fromLatin1(line.left(line.indexOf('=')));
        return keys;
    }
    static void key(QWidget* w, int k, const QString& text = {}) {
        QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(w, &down);
    }
    // Typing as the user does: each character a key press at the focused widget.
    static void type(const QString& text) {
        for (QChar c : text)
            key(QApplication::focusWidget(), c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A, QString(c));
    }
    // A press and a release of the left button in the middle of `w`, as the user clicks it: the
    // system first gives the focus to a widget that takes it on a click.
    static void click(QWidget* w) {
        if (w->focusPolicy() & Qt::ClickFocus)
            w->setFocus(Qt::MouseFocusReason);
        const QPointF at = QRectF(w->rect()).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    }
    // Escape where the user presses it: in the focused field, which leaves it to the window.
    static void escape(QWidget* window) {
        QWidget* focused = QApplication::focusWidget();
        key(focused && focused->window() == window ? focused : window, Qt::Key_Escape);
    }
    static void showActive(QWidget* w) {
        w->show();
        w->activateWindow();
        for (int i = 0; i < 100 && !w->isActiveWindow(); ++i)
            QApplication::processEvents();
    }
    QByteArray iniBytes() const {
        QFile f(dir.filePath("QZ5Svr.INI"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    ia::ScriptedInteraction ui;
    std::unique_ptr<Tdm> module;
};

TEST_F(SettingsWindowsTest, NastrShowsTheSettingsAndSavesWhateverItHoldsOnClosing) {
    settings().cxRiv = "3";
    settings().NameA = "Банк";
    ui.onModal("TfrmNastr", [](QDialog* d) {
        auto* w = static_cast<TfrmNastr*>(d);
        EXPECT_EQ(w->windowTitle(), "Налаштування програми");
        EXPECT_EQ(w->cxRiv->currentText(), "3");
        EXPECT_EQ(w->pker->text(), "Керівник");
        EXPECT_EQ(w->NameA->text(), "Банк");
        w->NameR->setText("\"ТОВ Зоря\"");
        w->cxRiv->setCurrentIndex(1);  // "2 - обл"
        w->cxSrk->setEditText("9 - одержувач");
        w->Edrpou->setText("123");  // wrong, and never checked: not taken
        w->ker->setText("Іваненко І.І.");
        return int(QDialog::Rejected);  // Escape
    });
    ShowSettings();
    EXPECT_EQ(settings().cxRiv, "2");
    EXPECT_EQ(settings().cxSrk, "9");
    EXPECT_EQ(settings().EDRPOU, kUndefined);
    EXPECT_EQ(ini("cxRiv"), "2");
    EXPECT_EQ(ini("Ker"), "Іваненко І.І.");
    EXPECT_EQ(ini("NameR"), "\"ТОВ Зоря\"");
    EXPECT_EQ(iniKeys(), QStringList({"NameR", "EDRPOU", "MFOA", "NameA", "EdrpouK", "NameK", "Ker", "PKer", "Buh",
                                      "Vik", "PBuh", "cxSrk", "cxRiv", "cxObl", "Keru", "PKeru"}));
    EXPECT_EQ(ui.texts(), QStringList({"Не збережено, залишились попередні значення:\r«Код за ЄДРПОУ розпорядника "
                                       "коштів»: Помилка в ідентифікаційному коді розпорядника"}));
}

TEST_F(SettingsWindowsTest, NastrReportsAFailedWriteAndClosesAllTheSame) {
    QDir(dir.path()).mkdir("QZ5Svr.INI");
    ui.onModal("TfrmNastr", [](QDialog* d) {
        static_cast<TfrmNastr*>(d)->NameK->setText("Казначейство");
        return int(QDialog::Accepted);
    });
    ShowSettings();
    EXPECT_EQ(ui.shown(), (QList<Shown>{{ia::BoxKind::Error, "Error",
                                         TfrmNastr::kWriteError + "\r\nФайл налаштувань " + dir.filePath("QZ5Svr.INI") +
                                             " не записано: на його місці стоїть папка"}}));
    EXPECT_EQ(settings().NameK, "Казначейство");
    EXPECT_EQ(TfrmNastr::kWriteError, "Помилка запису параметрів налаштування в файл QZ5svr.ini!");
}

// A settings file the disk cannot take: the window's own words, then the file and that the disk is
// full; the file keeps the settings it had.
TEST_F(SettingsWindowsTest, NastrOnAFullDiskSaysSoAndTheFileKeepsItsSettings) {
    {
        QFile f(dir.filePath("QZ5Svr.INI"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[DBConnection]\r\nNameK=Old\r\n");
    }
    const QByteArray before = iniBytes();
    ui.onModal("TfrmNastr", [](QDialog* d) {
        static_cast<TfrmNastr*>(d)->NameK->setText("Казначейство");
        return int(QDialog::Accepted);
    });
    {
        const failtest::FailingWrite failing(1, ENOSPC, 20);
        ShowSettings();
        EXPECT_TRUE(failing.struck());
    }
    EXPECT_EQ(ui.shown(), (QList<Shown>{{ia::BoxKind::Error, "Error",
                                         TfrmNastr::kWriteError + "\r\nФайл налаштувань " + dir.filePath("QZ5Svr.INI") +
                                             " не записано: на диску немає вільного місця. Звільніть місце на диску й "
                                             "повторіть дію."}}));
    EXPECT_EQ(iniBytes(), before);
    EXPECT_EQ(QDir(dir.path()).entryList({".*"}, QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(SettingsWindowsTest, NastrFieldChecks) {
    TfrmNastr w;
    w.FormActivate();
    const auto edit = [&](QWidget* field, const QString& text) {
        if (auto* box = qobject_cast<QComboBox*>(field))
            box->setEditText(text);
        else
            static_cast<QLineEdit*>(field)->setText(text);
    };
    const struct {
        QWidget* field;
        QString text;
        ia::BoxKind kind;
        QString message;  // empty: passes
    } cases[] = {
        {w.cxRiv, "  ", ia::BoxKind::Error, "Відсутній рівень розподілу !"},
        {w.cxRiv, "2 - обл", ia::BoxKind::Error, ""},
        {w.cxSrk, "", ia::BoxKind::Error, "Відсутній рівень розпорядника коштів!"},
        {w.Edrpou, " 1234567 ", ia::BoxKind::Error, "Помилка в ідентифікаційному коді розпорядника"},
        {w.Edrpou, "1234567890", ia::BoxKind::Error, ""},
        {w.EdrpouK, "<невизначено>", ia::BoxKind::Error, "Помилка в ідентифікаційному коді варнейства"},
        {w.MFOA, " ", ia::BoxKind::Error, "Відсутній код МФО!"},
        {w.MFOA, "820", ia::BoxKind::Error, "Невірний код МФО!"},
        {w.cxObl, "  ", ia::BoxKind::AppError, "Відсутній код УЗЛ."},
        {w.cxObl, " 2605", ia::BoxKind::AppError, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        ui.clearShown();
        edit(c.field, c.text);
        const bool passed = FocusCheck::of(c.field)->run();
        EXPECT_EQ(passed, c.message.isEmpty());
        if (c.message.isEmpty()) {
            EXPECT_TRUE(ui.shown().isEmpty());
        } else {
            ASSERT_EQ(ui.shown().size(), 1);
            EXPECT_EQ(ui.shown()[0].kind, c.kind);
            EXPECT_EQ(ui.shown()[0].text, c.message);
        }
    }
    EXPECT_EQ(w.Edrpou->text(), "1234567890");  // trimmed in the field
    EXPECT_EQ(w.cxObl->text(), "2605");
    EXPECT_EQ(w.NameA->text(), "<невизначено>");  // a wrong MFO leaves the bank's name

    w.MFOA->setText("820172 ");
    EXPECT_TRUE(FocusCheck::of(w.MFOA)->run());
    EXPECT_EQ(w.MFOA->text(), "820172");
    EXPECT_EQ(w.NameA->text(), "ГУДКСУ у Вінницькій обл.");
}

// A bank's name typed into the book of banks is kept there in the bytes the windows read back as
// typed: the settings show it and write it to their file as typed.
TEST_F(SettingsWindowsTest, ABankNameTypedIntoTheBookReachesTheSettingsFileAsTyped) {
    const QString typed = "ГУ ДКСУ у м.Київ, Їжакове, є";
    module->dxMemR_ZPB.appendRow({300002, StoredUkrLetters(typed)});
    settings().MFOA = "820172";
    ui.onModal("TfrmNastr", [&](QDialog* d) {
        auto* w = static_cast<TfrmNastr*>(d);
        showActive(w);
        w->MFOA->setFocus();
        w->MFOA->setText("300002");
        EXPECT_TRUE(FocusCheck::of(w->MFOA)->run());
        EXPECT_EQ(w->NameA->text(), typed);
        click(w->btOk);
        if (w->isVisible())
            click(w->btOk);
        EXPECT_FALSE(w->isVisible());
        return int(QDialog::Accepted);
    });
    ShowSettings();
    EXPECT_EQ(settings().NameA, typed);
    EXPECT_EQ(ini("NameA"), typed);
}

TEST_F(SettingsWindowsTest, TheMfoFieldTakesDigitsOnly) {
    TfrmNastr w;
    w.MFOA->setText("82");
    w.MFOA->setCursorPosition(2);
    key(w.MFOA, Qt::Key_0, "0");
    key(w.MFOA, Qt::Key_A, "a");
    key(w.MFOA, Qt::Key_Backspace, "\b");
    EXPECT_EQ(w.MFOA->text(), "820");
    w.MFOA->setCursorPosition(0);
    key(w.MFOA, Qt::Key_Delete);  // Delete still works
    EXPECT_EQ(w.MFOA->text(), "20");
    w.MFOA->selectAll();
    key(w.MFOA, Qt::Key_9, "9");  // and so does overtyping a selection
    EXPECT_EQ(w.MFOA->text(), "9");
}

TEST_F(SettingsWindowsTest, OpeningAndClosingLeavesTheFileByteForByte) {
    // Values longer than the fields let the user type, written the way a hand or another
    // program would write them: the window says so when it opens, and writes them back as they
    // came (never cut).
    const QString longName = "\"Управління освіти і науки Вінницької міської ради\"";
    const QByteArray longValues = text::toCp1251(
        "[DBConnection]\r\n"
        "NameR=\"" + longName + "\"\r\n"
        "EDRPOU=1234567890123456\r\n"
        "MFOA=820172000001\r\n"
        "NameA=Головне управління Державної казначейської служби України\r\n"
        "EdrpouK=<невизначено>\r\n"
        "NameK=Управління Державної казначейської служби у м. Вінниці\r\n"
        "Ker=Костянтинопольський-Задунайський К.К.\r\n"
        "PKer=Заступник начальника управління з питань фінансів\r\n"
        "Buh=Іваненко І.І.\r\n"
        "Vik=Петренко\r\n"
        "PBuh=Головний бухгалтер централізованої бухгалтерії\r\n"
        "cxSrk=<невизначено>\r\n"
        "cxRiv=2\r\n"
        "cxObl=2605\r\n"
        "Keru=<невизначено>\r\n"
        "PKeru=Керівник установи\r\n");
    for (const bool fromDefaults : {true, false}) {
        SCOPED_TRACE(fromDefaults);
        ui.clearShown();
        QFile::remove(dir.filePath("QZ5Svr.INI"));
        if (!fromDefaults) {
            QFile f(dir.filePath("QZ5Svr.INI"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(longValues);
        }
        LoadSettings();
        ui.onModal("TfrmNastr", [](QDialog*) { return int(QDialog::Accepted); });
        ShowSettings();
        if (fromDefaults) {
            // The first closing writes the defaults whole.
            for (const char* k : {"NameR", "EDRPOU", "MFOA", "NameA", "cxSrk", "cxRiv", "cxObl"})
                EXPECT_EQ(ini(k), kUndefined) << k;
            EXPECT_EQ(ini("PBuh"), "Головний бухгалтер");
        }
        const QByteArray before = fromDefaults ? iniBytes() : longValues;
        LoadSettings();
        ui.onModal("TfrmNastr", [](QDialog*) { return int(QDialog::Rejected); });
        ShowSettings();
        EXPECT_EQ(iniBytes(), before);
        if (fromDefaults) {
            EXPECT_TRUE(ui.shown().isEmpty());
        } else {
            // One box at each opening, naming every value that the documents could not store.
            ASSERT_EQ(ui.shown().size(), 2);
            for (const Shown& box : ui.shown()) {
                EXPECT_EQ(box.kind, ia::BoxKind::Error);
                EXPECT_EQ(box.text.count("не більше"), 7) << box.text.toStdString();
                EXPECT_TRUE(box.text.contains("«Найменування розпорядника коштів»: не більше 38 символів (зараз 51)"))
                    << box.text.toStdString();
                EXPECT_FALSE(box.text.contains("«Прізвище, ініціали головного бухгалтера»")) << box.text.toStdString();
            }
        }
    }
    EXPECT_EQ(settings().NameR, longName);
}

// A value longer than the columns the documents store it in (the payer's name NAMER, 38) is
// refused by the window: named with the longest allowed when the window opens with it, when its
// field is left, and when the window closes, which keeps the value the setting had.
TEST_F(SettingsWindowsTest, AValueLongerThanItsColumnsIsRefused) {
    const QString name70 = QString(70, u'Ш');
    const QString refusal = QStringLiteral(
        "«Найменування розпорядника коштів»: не більше 38 символів (зараз 70), бо довше значення не вміщується в "
        "документи.");
    // Opening with such a value from the settings file.
    settings().NameR = name70;
    settings().Ker = QStringLiteral("Іваненко І.І.");
    ui.onModal("TfrmNastr", [&](QDialog* d) {
        auto* w = static_cast<TfrmNastr*>(d);
        EXPECT_EQ(w->NameR->text(), name70);  // shown whole, never cut
        return int(QDialog::Rejected);
    });
    ShowSettings();
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::Error);
    EXPECT_EQ(ui.shown()[0].text, "Значення з файлу налаштувань довші, ніж вміщується в документи:\r" + refusal +
                                      "\rДокументи з ними не буде збережено: скоротіть їх.");
    EXPECT_EQ(settings().NameR, name70);  // left as it came
    EXPECT_EQ(ini("NameR"), name70);

    // Leaving a field that holds one: every field whose value the documents store.
    TfrmNastr w;
    w.FormActivate();
    const struct {
        QLineEdit* field;
        int width;
        const char* caption;
    } cases[] = {
        {w.NameR, 38, "Найменування розпорядника коштів"},
        {w.Edrpou, 14, "Код за ЄДРПОУ розпорядника коштів"},
        {w.pker, 30, "Посада керівника відомства"},
        {w.ker, 25, "Прізвище, ініціали керівника відомства"},
        {w.pbuh, 30, "Посада головного бухгалтера"},
        {w.buh, 25, "Прізвище, ініціали головного бухгалтера"},
        {w.NameK, 38, "Найменування органу Варнейства"},
        {w.EdrpouK, 14, "Код за ЄДРПОУ органу Варнейства"},
        {w.NameA, 38, "Найменування банку"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        const QString kept = c.field->text();
        ui.clearShown();
        c.field->setText(QString(c.width + 1, u'1'));
        EXPECT_FALSE(FocusCheck::of(c.field)->run());
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_EQ(ui.shown()[0].text, QStringLiteral("«%1»: не більше %2 символів (зараз %3), бо довше значення не "
                                                     "вміщується в документи.")
                                          .arg(QString::fromUtf8(c.caption))
                                          .arg(c.width)
                                          .arg(c.width + 1));
        c.field->setText(QString(c.width, u'1') + "   ");  // trailing blanks are not stored
        ui.clearShown();
        FocusCheck::of(c.field)->run();
        for (const Shown& box : ui.shown())
            EXPECT_FALSE(box.text.contains("не більше")) << box.text.toStdString();
        c.field->setText(kept);
    }

    // Closing with one typed in keeps the value the setting had, and says so.
    settings().NameR = QStringLiteral("Школа №1");
    settings().NameK = QStringLiteral("Казначейство");
    w.FormActivate();
    w.NameR->setText(QString(39, u'Ж'));
    w.NameK->setText(QStringLiteral("Управління казначейства"));
    ui.clearShown();
    w.FormClose();
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::Error);
    EXPECT_EQ(ui.shown()[0].text, "Не збережено, залишились попередні значення:\r«Найменування розпорядника коштів»: не "
                                  "більше 38 символів (зараз 39), бо довше значення не вміщується в документи.");
    EXPECT_EQ(settings().NameR, "Школа №1");
    EXPECT_EQ(ini("NameR"), "Школа №1");
    EXPECT_EQ(settings().NameK, "Управління казначейства");  // the other fields are taken
}

// Typing stops at the longest value the documents can store, and the status bar says how long.
TEST_F(SettingsWindowsTest, TypingPastTheColumnsIsStoppedAndTold) {
    TfrmNastr w;
    w.NameR->clear();
    for (int i = 0; i < 40; ++i)
        key(w.NameR, Qt::Key_A, "a");
    EXPECT_EQ(w.NameR->text(), QString(38, u'a'));
    EXPECT_EQ(w.sb->currentMessage(), "«Найменування розпорядника коштів»: не більше 38 символів.");
}

TEST_F(SettingsWindowsTest, TypingIsLimitedButWhatTheProgramPutsInStaysWhole) {
    TfrmNastr w;
    const struct {
        QLineEdit* field;
        int limit;
    } cases[] = {
        {w.NameR, 38},
        {w.Edrpou, 14},
        {w.NameK, 38},
        {w.EdrpouK, 14},
        {w.MFOA, 10},
        {w.NameA, 38},
        // the signatories, as wide as the columns of the distributions and orders
        {w.ker, schema::width::SignerName},
        {w.buh, schema::width::SignerName},
        {w.pker, schema::width::SignerPost},
        {w.pbuh, schema::width::SignerPost},
    };
    EXPECT_EQ(schema::width::SignerName, 25);
    EXPECT_EQ(schema::width::SignerPost, 30);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field->objectName().toStdString());
        const QString set(c.limit + 7, '7');
        c.field->setText(set);
        EXPECT_EQ(c.field->text(), set);
        c.field->end(false);
        key(c.field, Qt::Key_1, "1");
        EXPECT_EQ(c.field->text(), set);  // a longer value does not grow
        c.field->selectAll();
        key(c.field, Qt::Key_5, "5");  // but can be overtyped
        EXPECT_EQ(c.field->text(), "5");

        c.field->clear();
        for (int i = 0; i < c.limit + 3; ++i)
            key(c.field, Qt::Key_5, "5");
        EXPECT_EQ(c.field->text(), QString(c.limit, '5'));

        c.field->setText("12");
        c.field->setCursorPosition(1);
        c.field->insert(QString(c.limit, '9'));  // pasted into the middle
        EXPECT_EQ(c.field->text(), "1" + QString(c.limit - 2, '9') + "2");
        EXPECT_EQ(c.field->cursorPosition(), c.limit - 1);
    }
}

TEST_F(SettingsWindowsTest, TheMfoFieldLetsMovingKeysThrough) {
    TfrmNastr w;
    w.FormActivate();
    showActive(&w);
    ASSERT_TRUE(w.isActiveWindow());
    w.MFOA->setText("820172");
    w.MFOA->setFocus();
    key(w.MFOA, Qt::Key_Home);
    EXPECT_EQ(w.MFOA->cursorPosition(), 0);
    key(w.MFOA, Qt::Key_End);
    key(w.MFOA, Qt::Key_Left);
    EXPECT_EQ(w.MFOA->cursorPosition(), 5);
    key(w.MFOA, Qt::Key_Tab, "\t");
    EXPECT_EQ(QApplication::focusWidget(), w.NameA);
    w.MFOA->setFocus();
    QKeyEvent backTab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::sendEvent(w.MFOA, &backTab);
    EXPECT_EQ(QApplication::focusWidget(), w.EdrpouK);
    EXPECT_EQ(w.MFOA->text(), "820172");
}

TEST_F(SettingsWindowsTest, TheBankNameFollowsACorrectedMfoHoweverTheFieldIsLeft) {
    module->dxMemR_ZPB.appendRow({300001, "АТ Старий банк"});
    enum Leave { Enter, Tab, ClickOk };
    for (const Leave leave : {Enter, Tab, ClickOk}) {
        SCOPED_TRACE(int(leave));
        settings().MFOA = "300001";
        settings().NameA = "АТ Старий банк";
        ui.clearShown();
        QString shownName;
        ui.onModal("TfrmNastr", [&](QDialog* d) {
            auto* w = static_cast<TfrmNastr*>(d);
            showActive(w);
            w->MFOA->setFocus();
            w->MFOA->selectAll();
            type("999");
            key(w->MFOA, Qt::Key_Return, "\r");
            QApplication::processEvents();
            EXPECT_EQ(ui.texts(), QStringList({"Невірний код МФО!"}));
            EXPECT_EQ(QApplication::focusWidget(), w->MFOA);
            type("820172");  // over the selected wrong code
            if (leave == Enter)
                key(w->MFOA, Qt::Key_Return, "\r");
            else if (leave == Tab)
                key(w->MFOA, Qt::Key_Tab, "\t");
            if (leave != ClickOk) {
                QApplication::processEvents();
                shownName = w->NameA->text();
            }
            // A click on "OK" checks the field first: the window stays open to show the bank's
            // name, and the next click closes it.
            click(w->btOk);
            if (leave == ClickOk) {
                EXPECT_TRUE(w->isVisible());
                shownName = w->NameA->text();
                click(w->btOk);
            }
            EXPECT_FALSE(w->isVisible());
            return int(QDialog::Accepted);
        });
        ShowSettings();
        EXPECT_EQ(ui.texts(), QStringList({"Невірний код МФО!"}));
        EXPECT_EQ(shownName, "ГУДКСУ у Вінницькій обл.");
        EXPECT_EQ(settings().MFOA, "820172");
        EXPECT_EQ(settings().NameA, "ГУДКСУ у Вінницькій обл.");
        EXPECT_EQ(ini("NameA"), "ГУДКСУ у Вінницькій обл.");
    }
}

// Every way of closing the window saves it. "OK", "Закрити" and the close box first check the field
// being left: a refused code keeps the window open on the field, and a code the check finds fills in
// its bank's name and keeps the window open to show it; the next closing saves the two. Escape closes
// at once and takes only what passed: a code whose check never ran keeps the code and the name the
// settings had, and says so. The file always holds the name of the bank of the code it holds.
TEST_F(SettingsWindowsTest, ClosingChecksTheFieldBeingLeftAndStoresTheNameOfTheStoredCode) {
    module->dxMemR_ZPB.appendRow({300001, "АТ Старий банк"});
    const QString newName = "ГУДКСУ у Вінницькій обл.";
    const QString notTaken = "Не збережено, залишились попередні значення:\r«МФО» і «Найменування банку»: ";
    enum Way { Ok, Close, CloseBox, Escape };
    const auto closeBy = [](TfrmNastr* w, Way way) {
        switch (way) {
        case Ok: click(w->btOk); break;
        case Close: click(w->btClose); break;
        case CloseBox: w->close(); break;
        case Escape: escape(w); break;
        }
        QApplication::processEvents();
    };
    const struct {
        QString typed;
        Way way;
        QStringList boxes;  // at the first closing, then when the window has closed
        bool stored;        // the typed code and its bank's name, else the old two
    } cases[] = {
        {"820", Ok, {"Невірний код МФО!", notTaken + "Невірний код МФО!"}, false},
        {"820", Close, {"Невірний код МФО!", notTaken + "Невірний код МФО!"}, false},
        {"820", CloseBox, {"Невірний код МФО!", notTaken + "Невірний код МФО!"}, false},
        {"820", Escape, {notTaken + "Невірний код МФО!"}, false},
        {"820172", Ok, {}, true},
        {"820172", Close, {}, true},
        {"820172", CloseBox, {}, true},
        {"820172", Escape, {notTaken + "назву банку з кодом 820172 не було показано."}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.typed + " " + QString::number(int(c.way))).toStdString());
        QFile::remove(dir.filePath("QZ5Svr.INI"));
        settings().MFOA = "300001";
        settings().NameA = "АТ Старий банк";
        ui.clearShown();
        ui.onModal("TfrmNastr", [&](QDialog* d) {
            auto* w = static_cast<TfrmNastr*>(d);
            showActive(w);
            w->MFOA->setFocus();
            w->MFOA->selectAll();
            type(c.typed);
            closeBy(w, c.way);
            if (c.way == Escape) {
                EXPECT_FALSE(w->isVisible());
                return int(QDialog::Rejected);
            }
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), w->MFOA);
            EXPECT_EQ(w->MFOA->text(), c.typed);
            EXPECT_EQ(w->NameA->text(), c.stored ? newName : "АТ Старий банк");
            // A refused code: Escape still closes. A found one: the same way again closes.
            closeBy(w, c.stored ? c.way : Escape);
            EXPECT_FALSE(w->isVisible());
            return int(QDialog::Accepted);
        });
        ShowSettings();
        EXPECT_EQ(ui.texts(), c.boxes);
        EXPECT_EQ(settings().MFOA, c.stored ? c.typed : "300001");
        EXPECT_EQ(settings().NameA, c.stored ? newName : "АТ Старий банк");
        EXPECT_EQ(ini("MFOA"), settings().MFOA);
        EXPECT_EQ(ini("NameA"), settings().NameA);
    }
}

// The other checked fields keep the window open the same way, and Escape leaves their settings when
// their checks refuse what they hold.
TEST_F(SettingsWindowsTest, ARefusedFieldKeepsTheWindowOpenAndEscapeKeepsItsSetting) {
    TfrmNastr probe;
    const struct {
        QString field;
        QString typed;
        QString Settings::*value;
        QString refusal;   // the field's own box
        QString notTaken;  // the line of the box at closing
    } cases[] = {
        {"Edrpou", "123", &Settings::EDRPOU, "Помилка в ідентифікаційному коді розпорядника",
         "«Код за ЄДРПОУ розпорядника коштів»: Помилка в ідентифікаційному коді розпорядника"},
        {"EdrpouK", "1", &Settings::EdrpouK, "Помилка в ідентифікаційному коді варнейства",
         "«Код за ЄДРПОУ органу Варнейства»: Помилка в ідентифікаційному коді варнейства"},
        {"cxObl", " ", &Settings::cxObl, "Відсутній код УЗЛ.", "«Код УТОРВ»: Відсутній код УЗЛ"},
        {"cxRiv", " ", &Settings::cxRiv, "Відсутній рівень розподілу !", "«Рівень мережі»: Відсутній рівень розподілу !"},
        {"cxSrk", " ", &Settings::cxSrk, "Відсутній рівень розпорядника коштів!",
         "«Рівень розп. коштів»: Відсутній рівень розпорядника коштів!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        resetSettings();
        setProgramFolder(dir.path());
        settings().*c.value = "7";
        ui.clearShown();
        ui.onModal("TfrmNastr", [&](QDialog* d) {
            auto* w = static_cast<TfrmNastr*>(d);
            showActive(w);
            auto* field = w->findChild<QWidget*>(c.field);
            field->setFocus();
            if (auto* box = qobject_cast<QComboBox*>(field))
                box->lineEdit()->selectAll();
            else
                static_cast<QLineEdit*>(field)->selectAll();
            type(c.typed);
            click(w->btOk);
            QApplication::processEvents();
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), field);
            escape(w);
            EXPECT_FALSE(w->isVisible());
            return int(QDialog::Rejected);
        });
        ShowSettings();
        EXPECT_EQ(ui.texts(), QStringList({c.refusal, "Не збережено, залишились попередні значення:\r" + c.notTaken}));
        EXPECT_EQ(settings().*c.value, "7");
    }
}

// A field that holds "<невизначено>" has it selected whole however it gets the focus, so that what
// the user types replaces it, and the window stores what was typed.
TEST_F(SettingsWindowsTest, APlaceholderIsSelectedWholeSoThatTypingReplacesIt) {
    enum How { Opening, Click, Tab, Enter };
    const struct {
        const char* window;
        const char* field;
        How how;
        const char* from;  // the field the focus leaves for Tab and Enter
        QString typed;
        QString Settings::*value;
        QString stored;
    } cases[] = {
        {"TfrmNastr", "NameR", Opening, nullptr, "Ліцей №1", &Settings::NameR, "Ліцей №1"},
        {"TfrmNastr", "NameK", Click, nullptr, "Казначейство", &Settings::NameK, "Казначейство"},
        {"TfrmNastr", "NameK", Enter, "cxObl", "Казначейство", &Settings::NameK, "Казначейство"},
        {"TfrmNastr", "vik", Tab, "cxSrk", "Петренко", &Settings::Vik, "Петренко"},
        {"TfrmNastr", "MFOA", Click, nullptr, "820172", &Settings::MFOA, "820172"},
        {"TfrmNastr", "cxRiv", Click, nullptr, "2", &Settings::cxRiv, "2"},
        {"TfrmConfsum", "NReg", Click, nullptr, "Вінниця", &Settings::NReg, "Вінниця"},
        {"TfrmConfsum", "dvik", Click, nullptr, "Відділ освіти", &Settings::DVik, "Відділ освіти"},
        {"TfrmConfsum", "dvik", Enter, "NReg", "Відділ освіти", &Settings::DVik, "Відділ освіти"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(int(c.how)));
        resetSettings();
        setProgramFolder(dir.path());
        settings().cxObl = "2605";  // a code that lets its field go
        settings().cxSrk = "3";
        ui.clearShown();
        ui.onModal(c.window, [&](QDialog* d) {
            showActive(d);
            auto* field = d->findChild<QWidget*>(c.field);
            auto* line = qobject_cast<QComboBox*>(field) ? static_cast<QComboBox*>(field)->lineEdit()
                                                         : static_cast<QLineEdit*>(field);
            EXPECT_EQ(line->text(), kUndefined);
            switch (c.how) {
            case Opening: break;
            case Click: click(line); break;
            case Tab:
            case Enter: {
                auto* from = d->findChild<QWidget*>(c.from);
                from->setFocus();
                if (c.how == Tab)
                    key(from, Qt::Key_Tab, "\t");
                else
                    key(from, Qt::Key_Return, "\r");
                QApplication::processEvents();
                break;
            }
            }
            EXPECT_EQ(QApplication::focusWidget(), field);
            EXPECT_EQ(line->selectedText(), kUndefined);
            type(c.typed);
            // A level's list completes the digit typed with its item ("2 - обл").
            EXPECT_TRUE(line->text().startsWith(c.typed)) << line->text().toStdString();
            // Closed as the user does: from the field (the MFO shows its bank's name first).
            QPushButton* close = d->findChild<QPushButton*>(c.window == QString("TfrmNastr") ? "btOk" : "btClose");
            for (int i = 0; i < 2 && d->isVisible(); ++i)
                click(close);
            EXPECT_FALSE(d->isVisible());
            return int(QDialog::Accepted);
        });
        if (c.window == QString("TfrmNastr"))
            ShowSettings();
        else
            ShowEstimateSettings();
        EXPECT_EQ(settings().*c.value, c.stored);
        for (const SettingKey& k : settingKeys())
            if (k.value == c.value)
                EXPECT_EQ(ini(QString::fromLatin1(k.key)), c.stored);
        EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(" | ").toStdString();
    }
}

TEST_F(SettingsWindowsTest, ConfsumAppliesItsChoicesAtOnceAndSavesOnClosing) {
    settings().NReg = "Вінниця";
    ui.onModal("TfrmConfsum", [](QDialog* d) {
        auto* w = static_cast<TfrmConfsum*>(d);
        EXPECT_EQ(w->cxRadioGroup1->itemIndex(), 0);
        EXPECT_EQ(w->cxRadioGroup2->itemIndex(), 0);
        EXPECT_EQ(w->NReg->text(), "Вінниця");
        w->cxRadioGroup1->setItemIndex(1);  // "дані з копійками"
        EXPECT_EQ(settings().SumK, "коп.");
        w->cxRadioGroup2->setItemIndex(1);
        EXPECT_EQ(settings().Vrosp, "інд.");
        w->dvik->setText("Відділ освіти");
        return int(QDialog::Rejected);
    });
    ShowEstimateSettings();
    EXPECT_EQ(settings().DVik, "Відділ освіти");
    EXPECT_EQ(iniKeys(), QStringList({"NReg", "DVik", "SumK", "Vrosp"}));
    EXPECT_EQ(ini("SumK"), "коп.");
    EXPECT_EQ(ini("Vrosp"), "інд.");
    EXPECT_EQ(ini("NReg"), "Вінниця");
}

TEST_F(SettingsWindowsTest, ConfsumShowsOtherValuesWithoutChangingThem) {
    settings().SumK = "xyz";
    settings().Vrosp = "xyz";
    TfrmConfsum w;
    w.FormActivate();
    EXPECT_EQ(w.cxRadioGroup1->itemIndex(), 1);
    EXPECT_EQ(w.cxRadioGroup2->itemIndex(), -1);
    EXPECT_EQ(settings().SumK, "xyz");
    EXPECT_EQ(settings().Vrosp, "xyz");

    QDir(dir.path()).mkdir("QZ5Svr.INI");
    w.FormClose();
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
    EXPECT_EQ(ui.shown()[0].text,
              "Файл налаштувань " + dir.filePath("QZ5Svr.INI") + " не записано: на його місці стоїть папка.");
}

}  // namespace
