#pragma once
// What the tests of the print forms of distribution and order files share: the folder the user
// picks files from, the texts tagged in a document, every file of the temporary folder with its
// bytes, the files that cannot be printed, and the check that printing one of them is refused in
// the one message and leaves everything as it was.

#include "DistribFixture.h"

#include "distrib/DistribPrint.h"
#include "platform/dbf/DbfFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace distrib_test {

class PrintTest : public DistribTest {
protected:
    void SetUp() override {
        DistribTest::SetUp();
        QDir().mkpath(chosen());
    }

    // The folder the user picks files from: outside the data folder.
    QString chosen() const { return dir.filePath("stick"); }
    static QStringList tagged(const report::Document& doc, const QString& band, const QString& element) {
        QStringList out;
        for (const auto& t : doc.itemsTagged(band, element))
            if (t.item.kind == report::Item::Text)
                out << t.item.text;
        return out;
    }
    // Every file under the temporary folder with its bytes.
    QMap<QString, QByteArray> snapshot() const {
        QMap<QString, QByteArray> out;
        QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            QFile f(p);
            f.open(QIODevice::ReadOnly);
            out[p] = f.readAll();
        }
        return out;
    }

    // Files that cannot be printed: `bytes` in place of a table, in the chosen folder.
    QString garbageFile(const QString& name, const QByteArray& bytes) const {
        const QString p = chosen() + u'/' + name;
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return p;
    }
    // The file at `path` cut to `size` bytes.
    static QString truncated(const QString& path, qint64 size) {
        QFile f(path);
        f.open(QIODevice::ReadWrite);
        f.resize(size);
        return path;
    }
    // A table of the layout `layout` but for column `dropped`, with `row`, in the chosen folder.
    QString withoutColumn(const QString& name, const QString& layout, const QString& dropped,
                          const QVariantMap& row) const {
        QVector<dbf::Field> fields;
        for (const dbf::Field& f : schema::findTable(layout)->fields)
            if (f.name != dropped)
                fields << f;
        const QString p = chosen() + u'/' + name;
        schema::createTable(schema::TableDef{name, schema::Location::DataFolder, fields}, p);
        dbf::DbfFile file(p, dbf::DbfFile::ReadWrite);
        QVariantList values;
        for (const dbf::Field& f : fields)
            values << row.value(f.name);
        file.append(values);
        return p;
    }
    // Printing `path` with `print` says distr::kPrintLoadError alone, opens no preview and changes
    // no file.
    void expectRefused(void (*print)(), const QString& path, const char* what) {
        const QMap<QString, QByteArray> before = snapshot();
        ui.clearShown();
        ui.giveFileName(path);
        print();
        EXPECT_EQ(ui.texts(), QStringList{distr::kPrintLoadError}) << what;
        EXPECT_TRUE(ui.previews().isEmpty()) << what;
        EXPECT_EQ(snapshot(), before) << what;
    }
};

}  // namespace distrib_test
