#pragma once
// What the tests of the three register prints of exchange files share: a medium folder beside the
// data folder, exchange files written there in the registry's layouts, rows of each layout with
// plain values, and readers of the page model.

#include "documents/DocFixture.h"

#include "platform/dbf/DbfFile.h"
#include "platform/report/Document.h"
#include "platform/text/Currency.h"
#include "schema/Schema.h"

#include <QDir>
#include <QFile>

class RegPrintTest : public DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        medium = dir.filePath("medium");
        QDir().mkpath(medium);
    }
    void TearDown() override {
        setToday(QDate());
        DocTest::TearDown();
    }

    // Writes a file of the layout `table` ("QV.dbf", "URZB.dbf", "FINZB.dbf") into `folder` (the
    // medium by default); returns its path.
    QString writeFile(const QString& table, const QString& name, const QList<QVariantMap>& rows,
                      QString folder = QString()) {
        if (folder.isEmpty())
            folder = medium;
        const QString path = folder + "/" + name;
        QFile::remove(path);
        schema::createTable(*schema::findTable(table), path);
        dbf::DbfFile file(path, dbf::DbfFile::ReadWrite);
        for (const QVariantMap& r : rows)
            file.append(rowOf(table, r));
        return path;
    }
    static QByteArray bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The files of a folder with their contents.
    static QMap<QString, QByteArray> snapshot(const QString& folder) {
        QMap<QString, QByteArray> out;
        for (const QString& n : QDir(folder).entryList(QDir::Files))
            out.insert(n, bytes(folder + "/" + n));
        return out;
    }

    static QVariant money(const char* s) { return QVariant::fromValue(Currency::parse(QString::fromLatin1(s))); }

    // A payment order with the values every test starts from.
    static QVariantMap order(const QString& nd, const QString& nlsa, const char* s, const QVariant& kekv, const char* s1,
                             const QVariantMap& more = {}) {
        QVariantMap m{{"OP", 0},          {"ND", nd},
                      {"DA", QDate(2010, 3, 5)},
                      {"MFOP", 820172},   {"NLSA", nlsa},
                      {"KOKPOR", "02012345"},
                      {"S", money(s)},    {"KEKV", kekv},
                      {"S1", money(s1)},  {"MFO", 300711},
                      {"NLSK", "26001000054321"},
                      {"KOKPO", "12345678"},
                      {"POLUT", "ТОВ Канцтовари"},
                      {"NAMER", "Школа № 5"},
                      {"VZK", 6},         {"SK", 1},
                      {"NDOC", "ФЗ-17"}};
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            m.insert(it.key(), it.value());
        return m;
    }
    // A legal commitment.
    static QVariantMap legal(int np, const QVariantMap& more = {}) {
        QVariantMap m{{"OP", 0},
                      {"NP", np},
                      {"DATER", QDate(2009, 6, 15)},
                      {"EDRPOUR", "02012345"},
                      {"RRAX", "35412000123456"},
                      {"KVK", 7},
                      {"KPK", 701010},
                      {"KPOL", 123},
                      {"S", money("1234.5")},
                      {"KFK", 1010},
                      {"KEKV", 2210},
                      {"SO", money("100")},
                      {"DATEDOC", QDate(2009, 6, 1)},
                      {"NDOC", "Д-15"},
                      {"NOTE", "оплата частинами"},
                      {"SK", 1},
                      {"NAMER", "Школа № 5"},
                      {"DATEPOCH", QDate(2009, 1, 1)},
                      {"DATETERM", QDate(2009, 12, 31)},
                      {"BUDGET", "1234567890"},
                      {"NREE", 12},
                      {"EDRPOUK", "12345678"},
                      {"POLUT", "ТОВ Канцтовари"}};
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            m.insert(it.key(), it.value());
        return m;
    }
    // A financial commitment.
    static QVariantMap financial(int np, const QVariantMap& more = {}) {
        QVariantMap m{{"OP", 0},
                      {"NP", np},
                      {"DATER", QDate(2009, 6, 15)},
                      {"EDRPOUR", "02012345"},
                      {"RRAX", "35412000123456"},
                      {"KVK", 7},
                      {"KPK", 701010},
                      {"KPOL", 123},
                      {"S", money("1234.5")},
                      {"KFK", 1010},
                      {"KEKV", 2210},
                      {"SO", money("100")},
                      {"NAZB", "АТ КБ ПРИВАТБАНК"},
                      {"MFOK", 300711},
                      {"NLSK", "26001000054321"},
                      {"DATEDOC", QDate(2009, 6, 1)},
                      {"NDOC", "Д-15"},
                      {"DATEDOCF", QDate(2009, 6, 10)},
                      {"NDOCF", "Р-3"},
                      {"NOTE", QDate(2009, 7, 10)},
                      {"EDRPOUK", "12345678"},
                      {"POLUT", "ТОВ Канцтовари"},
                      {"SK", 1},
                      {"NAMER", "Школа № 5"},
                      {"DATERZ", QDate(2009, 6, 16)},
                      {"NPRZ", 4},
                      {"BUDGET", "1234567890"},
                      {"NREE", 12}};
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            m.insert(it.key(), it.value());
        return m;
    }

    // The text items of one element of a band, over every page, in page order.
    static QStringList texts(const report::Document& doc, const QString& band, const QString& element) {
        QStringList out;
        for (const report::Document::Tagged& t : doc.itemsTagged(band, element))
            if (t.item.kind == report::Item::Text)
                out << t.item.text;
        return out;
    }
    // Those items joined by a blank (the lines of a wrapped text).
    static QString textOf(const report::Document& doc, const QString& band, const QString& element) {
        return texts(doc, band, element).join(u' ');
    }
    // The pages an element of a band lands on.
    static QList<int> pagesOf(const report::Document& doc, const QString& band, const QString& element) {
        QList<int> out;
        for (const report::Document::Tagged& t : doc.itemsTagged(band, element))
            if (!out.contains(t.page))
                out << t.page;
        return out;
    }

    QString medium;
};
