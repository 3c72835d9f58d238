// Boxes held back while a save holds its tables: kept in their order and shown once the work is
// over, also when it fails; nothing may wait for the user meanwhile.

#include "platform/interaction/HeldBoxes.h"
#include "platform/interaction/ScriptedInteraction.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>

using ia::BoxKind;
using ia::HeldBoxes;
using ia::ScriptedInteraction;

TEST(HeldBoxes, TellingBoxesComeInTheirOrderWhenTheWorkIsOver) {
    ScriptedInteraction ui;
    {
        std::optional<HeldBoxes> held;
        held.emplace();
        ia::ui().errorMessage(QStringLiteral("Документ раніше введено"));
        ia::ui().information(QStringLiteral("Додано"));
        {
            const HeldBoxes inner;
            ia::ui().message(QStringLiteral("Запис внесено"));
        }
        ia::guarded([] { throw std::runtime_error("не записано"); });
        ia::ui().showMessageWindow(QStringLiteral("іде запис"));
        EXPECT_TRUE(ui.shown().isEmpty());
        EXPECT_EQ(ui.windowCalls().size(), 1);
        held.reset();
    }
    EXPECT_EQ(ui.texts(), (QStringList{"Документ раніше введено", "Додано", "Запис внесено", "не записано."}));
    EXPECT_EQ(ui.shown()[0].kind, BoxKind::Error);
    EXPECT_EQ(ui.shown()[1].kind, BoxKind::Information);
    EXPECT_EQ(ui.shown()[3].kind, BoxKind::AppError);
    EXPECT_EQ(ia::installedUi(), &ui);
}

TEST(HeldBoxes, WhatWouldWaitForTheUserIsRefusedAndTheHeldBoxesStillCome) {
    ScriptedInteraction ui;
    const std::function<void()> waits[] = {
        [] { ia::ui().warningYesNo(QStringLiteral("Продовжити?")); },
        [] { ia::ui().confirmYesNo(QStringLiteral("Продовжити?")); },
        [] { ia::ui().openFileName(QStringLiteral("Файл"), QString(), QString()); },
        [] { ia::ui().runModal(nullptr); },
        [] { ia::ui().openWithShell(QStringLiteral("a.xlsx")); },
    };
    for (const auto& wait : waits) {
        ui.clearShown();
        try {
            const HeldBoxes held;
            ia::ui().errorMessage(QStringLiteral("Відмова"));
            wait();
            ADD_FAILURE() << "nothing refused";
        } catch (const std::logic_error&) {
        }
        EXPECT_EQ(ui.texts(), QStringList{"Відмова"});
        EXPECT_EQ(ia::installedUi(), &ui);
    }
}

// Over the program's own interaction (none installed), the windows that pass at once reach it: the
// holder stands in front of it, not in front of itself.
TEST(HeldBoxes, TheWindowsThatPassGoToTheProgramsOwnInteraction) {
    ASSERT_EQ(ia::installedUi(), nullptr);
    {
        const HeldBoxes held;
        EXPECT_NE(ia::installedUi(), nullptr);
        ia::ui().hideMessageWindow();
        ia::ui().hideProgress();
    }
    EXPECT_EQ(ia::installedUi(), nullptr);
}

// What a piece of work shows as its locks go (a table found damaged) comes before the boxes held
// so far, its "stored" among them, and in its own order; nested holders keep that order too.
TEST(HeldBoxes, WhatComesAsTheLocksGoIsShownFirst) {
    ScriptedInteraction ui;
    {
        const HeldBoxes held;
        ia::ui().errorMessage(QStringLiteral("Відмова"));
        {
            HeldBoxes inner;
            ia::ui().information(QStringLiteral("Додано"));
            inner.first([] {
                ia::ui().warning(QStringLiteral("Таблицю пошкоджено"));
                ia::ui().warning(QStringLiteral("Таблицю обірвано"));
            });
            ia::ui().message(QStringLiteral("Після"));
        }
        EXPECT_TRUE(ui.shown().isEmpty());
    }
    EXPECT_EQ(ui.texts(), (QStringList{"Відмова", "Таблицю пошкоджено", "Таблицю обірвано", "Додано", "Після"}));
    ui.clearShown();
    {
        HeldBoxes held;
        ia::ui().information(QStringLiteral("Додано"));
        try {
            held.first([] {
                ia::ui().warning(QStringLiteral("Таблицю пошкоджено"));
                throw std::runtime_error("збій");
            });
        } catch (const std::runtime_error&) {
        }
    }
    EXPECT_EQ(ui.texts(), (QStringList{"Таблицю пошкоджено", "Додано"}));
}
