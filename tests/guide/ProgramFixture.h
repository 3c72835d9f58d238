#pragma once
// The whole program on the empty database the build makes: every part registered as main()
// registers them, the skeleton tool's tables in a program folder of its own, a scripted
// interaction, and the start-up as main() and the first showing run it.

#include "RegisterParts.h"
#include "app/EntryPoints.h"
#include "app/Maintenance.h"
#include "app/clMainForm.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/interaction/ScriptedInteraction.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/FocusCheck.h"
#include "refbooks/GridBook.h"

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetSettings();
        // The table as main() finds it: the main window's own maintenance commands, then every part.
        entryPoints() = MainEntryPoints();
        installMaintenance(entryPoints());
        registerEveryPart();
        setToday(QDate(2026, 3, 10));
        // The program folder as the build leaves it: the empty database of the skeleton tool.
        folder = dir.filePath(QStringLiteral("mirvolka"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(QProcess::execute(QStringLiteral(MIR_SKELETON_TOOL), {folder}), 0);
        setProgramFolder(folder);
    }
    void TearDown() override {
        form.reset();
        module.reset();
        entryPoints() = MainEntryPoints();
        setProgramFolder(QString());
        setToday(QDate());
        resetSettings();
    }


    // The program as main() starts it on its own folder.
    void startProgram() {
        form = std::make_unique<TfrmMainForm>();
        module = std::make_unique<Tdm>();
        form->FormShow();
        form->FormActivate();
    }

    // Types into a field and leaves it: true when the field let the user go on.
    static bool type(QLineEdit* field, const QString& text) {
        field->setText(text);
        FocusCheck* check = FocusCheck::of(field);
        return check ? check->run() : true;
    }
    // Types into a cell of a book's grid and leaves it: true when the cell took the value.
    static bool typeCell(TGridBook& book, const QString& field, const QString& text) {
        DataGrid* grid = book.cxGrid1;
        const int row = book.cache().currentRow();
        if (!grid->cells().begin(row, grid->columnOf(field)))
            return false;
        grid->cells().setText(text);
        if (grid->cells().commit())
            return true;
        grid->cells().cancel();
        return false;
    }
    // The rows of a statement, "a|b" each, one a line.
    static std::string rows(sql::Connection& c, const QString& statement) {
        sql::Query q(c, statement);
        q.exec();
        QStringList out;
        for (int r = 0; r < q.rowCount(); ++r) {
            QStringList cells;
            for (int col = 0; col < q.columnCount(); ++col)
                cells << q.value(r, col).toString();
            out << cells.join(u'|');
        }
        return out.join(u'\n').toStdString();
    }
    // The boxes shown since the last look, one a line, and the look cleared.
    std::string shownSinceLast() {
        const QStringList texts = ui.texts();
        ui.clearShown();
        return texts.join(u'\n').toStdString();
    }

    QTemporaryDir dir;
    QString folder;
    ia::ScriptedInteraction ui;
    std::unique_ptr<TfrmMainForm> form;
    std::unique_ptr<Tdm> module;
};
