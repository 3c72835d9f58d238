#pragma once
// The program's main window over a data folder of the schema registry's empty database: the
// settings and the entry points reset around each test, a scripted interaction, and the start-up
// as main() and the first showing run it.

#include "app/EntryPoints.h"
#include "app/clMainForm.h"
#include "data/BookFixture.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/interaction/ScriptedInteraction.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetSettings();
        entryPoints() = MainEntryPoints();
        folder = dir.filePath("base");
        fixture::makeDataFolder(folder);
        setProgramFolder(folder);
    }
    void TearDown() override {
        form.reset();
        module.reset();
        entryPoints() = MainEntryPoints();
        resetSettings();
    }

    // The program's start-up up to the first loading, as main() and the first showing do it.
    TfrmMainForm& start() {
        form = std::make_unique<TfrmMainForm>();
        module = std::make_unique<Tdm>();
        form->FormShow();
        form->FormActivate();
        return *form;
    }

    QTemporaryDir dir;
    QString folder;
    ia::ScriptedInteraction ui;
    std::unique_ptr<TfrmMainForm> form;
    std::unique_ptr<Tdm> module;
};
