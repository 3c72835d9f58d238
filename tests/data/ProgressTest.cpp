#include "data/Progress.h"

#include "platform/interaction/ScriptedInteraction.h"

#include <gtest/gtest.h>

TEST(ProgressFunctions, GoToTheCurrentInteraction) {
    ia::ScriptedInteraction ui;
    HideMessageWindow();
    HideProgress();
    ShowMessageWindow("Завантаження модулів програми ...");
    ShowMessageWindow("Виконується стиснення бази платіжних документів!");
    AddMessageLine("fplat.dbf");
    EXPECT_EQ(ui.messageLines(), (QStringList{"Виконується стиснення бази платіжних документів!", "fplat.dbf"}));
    HideMessageWindow();
    EXPECT_FALSE(ui.messageWindowVisible());

    ShowProgress(0, 100, 1, "Стиснення");
    for (int i = 0; i < 50; ++i)
        StepProgress("fplat");
    EXPECT_EQ(ui.progress().position, 50);
    EXPECT_EQ(ui.progress().header, "Стиснення");
    HideProgress();
    EXPECT_FALSE(ui.progress().visible);
    EXPECT_EQ(ui.windowCalls().size(), 2 + 3 + 1 + 1 + 50 + 1);
}
