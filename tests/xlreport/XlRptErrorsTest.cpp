// What the user is told when a written report's workbook cannot be shown: where it lies.

#include "xlreport/XlRpt.h"

#include "platform/workbook/WorkbookFixture.h"

#include "platform/interaction/ScriptedInteraction.h"
#include "platform/memdata/MemTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Lets the test library print a QString as readable text when a check fails. It has to stand in
// the global namespace, where QString is declared, to be found by argument-dependent lookup.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

using namespace fixture;
using ia::BoxKind;
using Shown = ia::ScriptedInteraction::Shown;

namespace {

// A desktop that has no application for workbooks.
class NoShellInteraction : public ia::ScriptedInteraction {
public:
    // The base call still records the path, so openedWithShell() can be checked; only the result
    // is replaced by a failure.
    bool openWithShell(const QString& path) override {
        ScriptedInteraction::openWithShell(path);
        return false;
    }
};

Template oneSheet() {
    Template t;
    t.sheets << Sheet{QStringLiteral("Реєстр"), row(1, {str("A1", "Заголовок")}), QString()};
    t.names << Name{QStringLiteral("Data"), QStringLiteral("Реєстр!$A$3:$B$3")};
    return t;
}

std::unique_ptr<MemTable> twoRecords() {
    auto t = std::make_unique<MemTable>();
    t->setFields({{QStringLiteral("Num"), MemField::Text, 10}});
    t->appendRow({QStringLiteral("1")});
    t->appendRow({QStringLiteral("2")});
    t->first();
    return t;
}

class XlRptErrorsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // The reports folder is a setting outside the fixture. TearDown() resets it while dir still
    // exists, so a later test does not inherit a deleted folder.
    void SetUp() override { SetReportsFolder(dir.filePath(QStringLiteral("Звіти"))); }
    void TearDown() override { SetReportsFolder(QString()); }

    // The callers' pattern with one sheet.
    void run(const QString& tpl) {
        // Declared before the report and so destroyed after it: the report holds a plain pointer
        // to this table.
        auto data = twoRecords();
        auto rep = TExcelReport::Create(nullptr);
        rep->SetTemplate(tpl);
        rep->KeepFlags = 266;
        rep->SetSheetIndex(1);
        rep->SetDataSet(data.get());
        rep->Execute();
        rep->KeepFlags = 0;
        rep->Finish(false);
    }
};

}  // namespace

TEST_F(XlRptErrorsTest, AWorkbookTheDesktopCannotOpenIsNamedInTheErrorBox) {
    NoShellInteraction ui;
    writeTemplate(dir.filePath(QStringLiteral("Urzb.xltx")), oneSheet());
    run(dir.filePath(QStringLiteral("Urzb.xltx")));
    // The box shows the path with native separators, while the shell call below gets forward
    // slashes.
    const QString written = QDir::toNativeSeparators(dir.filePath(QStringLiteral("Звіти/Urzb1.xlsx")));
    // Failing to open the workbook must not cost the user the file.
    ASSERT_TRUE(QFile::exists(written));
    EXPECT_EQ(ui.openedWithShell(), QStringList{dir.filePath(QStringLiteral("Звіти/Urzb1.xlsx"))});
    EXPECT_EQ(ui.shown(), (QList<Shown>{{BoxKind::AppError, ia::applicationTitle(),
                                         QStringLiteral("Звіт записано у файл %1, але відкрити його не вдалося.").arg(written)}}));
}
