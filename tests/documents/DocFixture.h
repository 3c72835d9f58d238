#pragma once
// The books' fixture (data folder, data module, scripted interaction) with the working sets loaded
// and the register's writers: what the tests of the document tables start from.

#include "documents/DocumWriters.h"
#include "refbooks/RefFixture.h"

#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

class DocTest : public RefBookTest {
protected:
    void SetUp() override {
        RefBookTest::SetUp();
        reload();
    }
    void fill(const QString& table, const QList<QVariantMap>& rows) { fillMap(table, rows); }
    // The working sets as the register loads them: every stored row with its record number and the
    // table's columns.
    void reload() {
        Tdm::load(dm->dxMemR_ZP, *data, QStringLiteral("SELECT rowid AS RECNO, * FROM QV"));
        Tdm::load(dm->dxMemR_ZU, *data, QStringLiteral("SELECT rowid AS RECNO, * FROM URZB"));
        Tdm::load(dm->dxMemR_ZF, *data, QStringLiteral("SELECT rowid AS RECNO, * FROM FINZB"));
    }
    // What an entry window does: appends (or edits the current row), sets the values, posts.
    static void post(MemTable& t, const QVariantMap& values, bool append) {
        if (append)
            t.append();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            t.setValue(it.key(), it.value());
        t.post();
    }
    // The rows of a statement as text, "a|b|c" per row (NULL as "").
    QStringList rows(const QString& sqlText) {
        sql::Query q(*data, sqlText);
        q.exec();
        QStringList out;
        for (int r = 0; r < q.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < q.columnCount(); ++c) {
                const QVariant v = q.value(r, c);
                cells << (v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString());
            }
            out << cells.join('|');
        }
        return out;
    }
    // A column of every row of a working set, as text.
    static QStringList column(const MemTable& t, const QString& name) {
        QStringList out;
        for (int r = 0; r < t.rowCount(); ++r)
            out << t.value(r, name).toString();
        return out;
    }

    docs::TDocumWriters reg;
};

// Readable texts in the failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
