#pragma once
// What the tests of the estimates and changes registers start from: the books' fixture with the
// clock fixed on a working day of 2026 (set back after the test), the settings of a state budget's
// summary estimate in hryvnias, the register's entry dialogs answered by cancelling, and tables of
// the data folder made with rows given by column names.

#include "platform/dbf/DbfFile.h"
#include "refbooks/RefFixture.h"
#include "schema/Schema.h"

#include <QDialog>

class RegisterDayTest : public RefBookTest {
protected:
    void SetUp() override {
        RefBookTest::SetUp();
        setToday(QDate(2026, 5, 14));
    }
    void TearDown() override {
        setToday(QDate());
        RefBookTest::TearDown();
    }

    QString path(const QString& name) const { return folder + u'/' + name; }

    // A state budget's summary estimate, amounts in hryvnias.
    void stateBudgetSummary() {
        settings().VidB = QStringLiteral("ДБ");
        settings().Vrosp = QStringLiteral("звед.");
        settings().SumK = QStringLiteral("грн.");
    }
    // Keyed handlers: the entry dialogs, whatever they are by now, are cancelled.
    void cancelEntryDialogs() {
        for (const char* name : {"TfrmKosht", "TfrmPlan"})
            ui.onModal(QString::fromLatin1(name), [](QDialog*) { return int(QDialog::Rejected); });
    }

    // A table of a layout holding these rows (columns by name, the rest blank).
    void makeTable(const QString& name, const QVector<dbf::Field>& fields, const QList<QVariantMap>& rows) {
        schema::createTable(schema::TableDef{name, schema::Location::DataFolder, fields}, path(name));
        dbf::DbfFile file(path(name), dbf::DbfFile::ReadWrite);
        for (const QVariantMap& r : rows) {
            QVariantList values;
            for (const dbf::Field& f : fields)
                values << r.value(f.name);
            file.append(values);
        }
    }
};
