#include "platform/interaction/GaugeWindows.h"
#include "platform/interaction/QtInteraction.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

#include <gtest/gtest.h>

TEST(RemainingTime, EstimatesFromThePaceSoFar) {
    const struct {
        int position, max;
        qint64 elapsedMs;
        QString expected;
    } cases[] = {
        {5, 100, 5000, ""},  // too early to tell
        {0, 100, 0, ""},
        {6, 100, 6000, "Залишилось 00 год. 01 хв. 34 сек."},
        {50, 100, 123456, "Залишилось 00 год. 02 хв. 03 сек."},  // half way: as long again
        {10, 100, 3600000, "Залишилось 09 год. 00 хв. 00 сек."},
        {6, 1000, 3600000, "Залишилось 165 год. 40 хв. 00 сек."},  // whole hours past a day
        {100, 100, 99000, "Залишилось 00 год. 00 хв. 00 сек."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ia::remainingTimeText(c.position, c.max, c.elapsedMs), c.expected)
            << c.position << " of " << c.max << " after " << c.elapsedMs;
}

TEST(MessageWindow, ShowingTwiceKeepsOnlyTheLastLine) {
    ia::QtInteraction ui;
    ui.hideMessageWindow();  // before any show
    EXPECT_EQ(ui.messageWindow(), nullptr);

    ui.showMessageWindow("Завантаження модулів програми ...");
    ui.showMessageWindow("Виконується стиснення бази платіжних документів!");
    ia::TfrmGauge* w = ui.messageWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->lines(), QStringList{"Виконується стиснення бази платіжних документів!"});
    ui.addMessageLine("fplat.dbf");
    EXPECT_EQ(w->lines().size(), 2);
    EXPECT_EQ(w->findChild<QPlainTextEdit*>("Memo1"), w->memo());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w->size(), QSize(360, 79));

    ui.hideMessageWindow();
    EXPECT_FALSE(w->isVisible());
    ui.addMessageLine("hidden");  // kept in the hidden list
    ui.showMessageWindow("again");
    EXPECT_EQ(ui.messageWindow(), w);  // the same window, hidden and not freed
    EXPECT_EQ(w->lines(), QStringList{"again"});
}

TEST(ProgressWindow, ShowsTheRemainingTimeFromTheSixthStep) {
    ia::QtInteraction ui;
    ui.hideProgress();
    EXPECT_EQ(ui.progressWindow(), nullptr);

    ui.showProgress(0, 100, 1, "Стиснення бази");
    ia::TfrmGauge1* w = ui.progressWindow();
    ASSERT_NE(w, nullptr);
    auto* elaps = w->findChild<QLabel*>("Elaps");
    auto* bar = w->findChild<QProgressBar*>("pb");
    ASSERT_NE(elaps, nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(w->findChild<QLabel*>("Header")->text(), "Стиснення бази");
    EXPECT_EQ(w->size(), QSize(444, 80));
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);

    for (int i = 1; i <= 5; ++i) {
        ui.stepProgress(QString("крок %1").arg(i));
        EXPECT_TRUE(elaps->text().isEmpty()) << "step " << i;
    }
    ui.stepProgress("крок 6");
    EXPECT_TRUE(elaps->text().startsWith("Залишилось ")) << elaps->text().toStdString();
    EXPECT_EQ(w->findChild<QLabel*>("Variable")->text(), "крок 6");
    EXPECT_EQ(bar->value(), 6);
    EXPECT_EQ(bar->text(), "6%");

    // A new run starts over in the same window.
    ui.hideProgress();
    EXPECT_FALSE(w->isVisible());
    ui.showProgress(10, 12, 5, "Друга");
    EXPECT_EQ(ui.progressWindow(), w);
    EXPECT_TRUE(elaps->text().isEmpty());
    EXPECT_EQ(bar->value(), 10);
    ui.stepProgress("a");
    EXPECT_EQ(bar->value(), 12);  // never past the end
}
