#pragma once
// A data folder with the empty database, a data module connected to it, and a scripted
// interaction: what every test of the book windows starts from.

#include "data/BookFixture.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/interaction/ScriptedInteraction.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class RefBookTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetSettings();
        folder = dir.filePath("base");
        fixture::makeDataFolder(folder);
        module = std::make_unique<Tdm>();
        connect();
    }
    void TearDown() override {
        module.reset();
        resetSettings();
    }
    void connect() {
        module->setConnections(nullptr, nullptr);
        ndi = std::make_unique<sql::Connection>(folder + "/NDI");
        data = std::make_unique<sql::Connection>(folder);
        module->setConnections(ndi.get(), data.get());
    }
    void fill(const QString& table, const QList<QVariantList>& rows) { fixture::fillBook(folder, table, rows); }
    // Loads a cache as the data module does.
    void load(MemTable& cache, const QString& sqlText, const QVariantMap& params = {}) {
        Tdm::load(cache, *ndi, sqlText, params);
    }
    // The rows of a statement on a connection as text, "a|b|c" per row (NULL as "").
    static QStringList textRows(sql::Connection& c, const QString& sqlText) {
        sql::Query q(c, sqlText);
        q.exec();
        QStringList out;
        for (int r = 0; r < q.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < q.columnCount(); ++c)
                cells << q.value(r, c).toString();
            out << cells.join('|');
        }
        return out;
    }
    // The rows of a book, and of a statement on the data folder.
    QStringList rows(const QString& sqlText) { return textRows(*ndi, sqlText); }
    QStringList dataRows(const QString& sqlText) { return textRows(*data, sqlText); }
    // A row of a table given by column names, in the registry's column order.
    static QVariantList rowOf(const QString& table, const QVariantMap& values) {
        const schema::TableDef* def = schema::findTable(table);
        QVariantList row;
        for (const dbf::Field& f : def->fields)
            row << values.value(f.name);
        return row;
    }
    // Rewrites a table with rows given by column names.
    void fillMap(const QString& table, const QList<QVariantMap>& rows) {
        QList<QVariantList> list;
        for (const QVariantMap& r : rows)
            list << rowOf(table, r);
        fixture::fillBook(folder, table, list);
    }
    // A table at `path` with the registry's layout of `layout`, holding rows given by column names.
    static void makeTableAt(const QString& path, const QString& layout, const QList<QVariantMap>& rows) {
        const schema::TableDef* def = schema::findTable(layout);
        schema::createTable(*def, path);
        dbf::DbfFile file(path, dbf::DbfFile::ReadWrite);
        for (const QVariantMap& r : rows)
            file.append(rowOf(layout, r));
    }
    QString ndiPath(const QString& file) const { return folder + "/NDI/" + file; }

    QTemporaryDir dir;
    QString folder;
    ia::ScriptedInteraction ui;
    std::unique_ptr<Tdm> module;
    std::unique_ptr<sql::Connection> ndi, data;
};

using Shown = ia::ScriptedInteraction::Shown;
