#pragma once
// A data folder of the schema registry's empty database as the program's folder, the settings
// reset around each test, a scripted interaction, and a data module connected to a folder's books
// and tables.

#include "BookFixture.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/interaction/ScriptedInteraction.h"
#include "platform/sql/Connection.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetSettings();
        folder = dir.filePath("base");
        fixture::makeDataFolder(folder);
        setProgramFolder(folder);
    }
    void TearDown() override {
        module.reset();
        resetSettings();
    }

    // Connects the data module (made before) to the books and the tables of folder `f`.
    void connectModule(const QString& f) {
        books = std::make_unique<sql::Connection>(f + "/NDI");
        data = std::make_unique<sql::Connection>(f);
        module->setConnections(books.get(), data.get());
    }

    QTemporaryDir dir;
    QString folder;
    ia::ScriptedInteraction ui;
    std::unique_ptr<sql::Connection> books, data;
    std::unique_ptr<Tdm> module;
};
