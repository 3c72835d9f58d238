// A template's own query: when it runs, what refuses it, and what the guard of its connection stops.

#include "xlreport/XlRpt.h"

#include "platform/workbook/PackageCheck.h"
#include "platform/workbook/WorkbookFixture.h"

#include "platform/dbf/DbfFile.h"
#include "platform/interaction/ScriptedInteraction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fixture;
using ia::BoxKind;
using Shown = ia::ScriptedInteraction::Shown;

namespace {

// GoogleTest builds a new fixture for each test, so every test has its own folder, its own Books
// table and an empty list of shown boxes. `dir` is declared first and therefore destroyed last,
// after the members that may refer to paths in it.
class TemplateQueryTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString data;
    ia::ScriptedInteraction ui;

    void SetUp() override {
        // This setting lives outside the fixture and would outlast it, so TearDown sets it again;
        // otherwise later tests would inherit a path into a deleted folder.
        SetReportsFolder(dir.filePath(QStringLiteral("Звіти")));
        data = dir.filePath(QStringLiteral("data"));
        QDir().mkpath(data);
        dbf::DbfFile::create(QDir(data).filePath(QStringLiteral("Books.dbf")),
                             {{QStringLiteral("NAME"), 'C', 20}, {QStringLiteral("SUM"), 'N', 12, 2}});
        dbf::DbfFile books(QDir(data).filePath(QStringLiteral("Books.dbf")), dbf::DbfFile::ReadWrite);
        // The larger sum goes in first, so that a query ordered by SUM gives another order than
        // the file's own.
        books.append({QStringLiteral("Бета"), 2.5});
        books.append({QStringLiteral("Альфа"), 1.25});
    }
    void TearDown() override {
        SetReportsFolder(QString());
        // A test passes only if no box came up unscripted and the queued answers were used up.
        // Queue an answer only where a box that asks for one is certain to come.
        EXPECT_TRUE(ui.unscripted().isEmpty()) << ui.unscripted().join(u'\n').toStdString();
        EXPECT_TRUE(ui.scriptDone());
    }

    // The raw bytes are compared rather than the rows, so that a change in the header or a
    // deletion mark shows as well.
    QByteArray booksFile() const {
        QFile f(QDir(data).filePath(QStringLiteral("Books.dbf")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A sheet with a Data block and, when given, the template's own query and connection string.
    QString writeTpl(const QString& query, bool withQuery = true, const QString& connStr = QString()) {
        Template t;
        // Row 1 is the heading and row 2 the Data block, so in the finished workbook the first
        // record stands in row 2 and the second in row 3. The checks on row 3 below rest on this.
        t.sheets << Sheet{QStringLiteral("Аркуш1"), row(1, {str("A1", "Книги")}) + row(2, {blank("A2", kBordered), blank("B2", kMoneyStyle)}),
                          QString()};
        t.names << Name{QStringLiteral("Data"), QStringLiteral("Аркуш1!$A$2:$B$2")};
        // The name holds a string constant as a formula, in which a quote within the text is
        // written twice. Leaving the name out is a different case from giving it a blank query,
        // and each has its own message.
        if (withQuery)
            t.names << Name{QStringLiteral("Meta_Query"), u'"' + QString(query).replace(u'"', QStringLiteral("\"\"")) + u'"'};
        if (!connStr.isEmpty())
            t.names << Name{QStringLiteral("Meta_ConnStr"), u'"' + connStr + u'"'};
        // The file name is fixed: each call replaces the template before it, and its base name is
        // the "Q" in the expected box texts.
        const QString path = dir.filePath(QStringLiteral("Q.xltx"));
        writeTemplate(path, t);
        return path;
    }

    std::unique_ptr<wb::Workbook> run(const QString& tpl, sql::Connection* connection) {
        auto rep = TExcelReport::Create(nullptr);
        rep->SetTemplate(tpl);
        rep->SetConnection(connection);
        rep->Execute();
        // The report is destroyed before its output is looked at, so the workbook is checked and
        // opened only after the report has finished with it.
        rep.reset();
        if (ui.openedWithShell().isEmpty())
            return nullptr;
        EXPECT_EQ(pkgcheck::problems(ui.openedWithShell().last()), QStringList());
        return wb::Workbook::open(ui.openedWithShell().last());
    }
};

}  // namespace

// The closing semicolon and blanks must not count as a second statement. Ordered by SUM, the
// record with 1.25 lands in row 2 and the one with 2.5 in row 3. The name that held the query must
// be gone from the finished workbook.
TEST_F(TemplateQueryTest, ASingleSelectRunsOnTheCallersFolder) {
    sql::Connection connection(data);
    auto out = run(writeTpl(QStringLiteral("SELECT NAME, SUM FROM Books ORDER BY SUM;  ")), &connection);
    ASSERT_TRUE(out);
    EXPECT_TRUE(ui.shown().isEmpty());
    EXPECT_EQ(out->cellValue(0, 2, 1), QVariant(QStringLiteral("Альфа")));
    EXPECT_EQ(out->cellValue(0, 3, 2), QVariant(2.5));
    EXPECT_EQ(out->findName(QStringLiteral("Meta_Query"), -1), -1);
}

// A refusal does not stop the report: the box is answered and a workbook still comes out, only
// without records. A forbidden keyword is named ahead of the semicolon, so the second case reports
// DELETE and the third, which has no such word, reports ";".
TEST_F(TemplateQueryTest, RefusedQueriesAreReportedAndNeverRun) {
    sql::Connection connection(data);
    const QByteArray before = booksFile();
    const struct {
        const char* query;
        const char* word;
    } cases[] = {
        {"DELETE FROM Books", "DELETE"},
        {"SELECT * FROM Books; DELETE FROM Books", "DELETE"},
        {"SELECT * FROM Books; SELECT 1", ";"},
        {"PRAGMA writable_schema = 1", "PRAGMA"},
        {"ATTACH DATABASE '/tmp/x' AS x", "ATTACH"},
        {"INSERT INTO Books (NAME) VALUES ('x')", "INSERT"},
    };
    for (const auto& c : cases) {
        ui.clearShown();
        // Queued before the run, since the box comes up inside Execute.
        ui.answerButton(0);
        const QString tpl = writeTpl(QString::fromLatin1(c.query));
        auto out = run(tpl, &connection);
        ASSERT_TRUE(out);
        ASSERT_EQ(ui.shown().size(), 1) << c.query;
        // The two-argument arg() fills both places in one pass, so a percent sign in the path
        // cannot be taken for a place marker.
        EXPECT_EQ(ui.shown().front(), (Shown{BoxKind::ThreeButton, QStringLiteral("Зауваження"),
                                             QStringLiteral("Q!Аркуш1\r\nНеприпустимий оператор: %1\r\n. File = \r\n%2")
                                                 .arg(QString::fromLatin1(c.word), tpl)}))
            << c.query;
        // Books has two records, so a query that had run would have filled row 3.
        EXPECT_FALSE(out->hasCell(0, 3, 1)) << c.query;
    }
    EXPECT_EQ(booksFile(), before);
}

// The three cases differ in what is lacking: the name itself, a text in it, or the connection.
// Each stops with its own message in a box that wants an answer, so an answer is queued before
// each run.
TEST_F(TemplateQueryTest, MissingQueryOrConnectionIsReported) {
    sql::Connection connection(data);
    const QString noQuery = writeTpl(QString(), false);
    ui.answerButton(0);
    run(noQuery, &connection);
    EXPECT_EQ(ui.shown(), (QList<Shown>{{BoxKind::ThreeButton, QStringLiteral("Помилка"),
                                         QStringLiteral("Q!Аркуш1\r\nMeta_Query not found. File = \r\n") + noQuery}}));

    ui.clearShown();
    const QString empty = writeTpl(QStringLiteral("   "));
    ui.answerButton(0);
    run(empty, &connection);
    EXPECT_EQ(ui.shown(), (QList<Shown>{{BoxKind::ThreeButton, QStringLiteral("Помилка"),
                                         QStringLiteral("Q!Аркуш1\r\nMeta_Query is empty. File = \r\n") + empty}}));

    // Without the caller's connection nothing runs, whatever connection the template names.
    ui.clearShown();
    const QString withConnStr = writeTpl(QStringLiteral("SELECT * FROM Books"), true, QStringLiteral("Provider=X;Data Source=/etc"));
    ui.answerButton(0);
    auto out = run(withConnStr, nullptr);
    ASSERT_TRUE(out);
    EXPECT_EQ(ui.shown(), (QList<Shown>{{BoxKind::ThreeButton, QStringLiteral("Помилка"),
                                         QStringLiteral("Q!Аркуш1\r\nConnection information don't set. (Meta_ConnStr)")}}));
    EXPECT_FALSE(out->hasCell(0, 3, 1));
    // The connection string is removed from the finished workbook even though it was not used.
    EXPECT_EQ(out->findName(QStringLiteral("Meta_ConnStr"), -1), -1);
}

// The query is a single SELECT and passes the check of its text; it fails only when it runs. That
// gives an ErrorBox, for which no answer is queued, and the workbook is still handed over.
TEST_F(TemplateQueryTest, AFailingQueryStopsTheSheetWithAnErrorBox) {
    sql::Connection connection(data);
    auto out = run(writeTpl(QStringLiteral("SELECT * FROM NoSuchTable")), &connection);
    ASSERT_TRUE(out);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown().front().kind, BoxKind::ErrorBox);
    EXPECT_TRUE(ui.shown().front().text.contains(QStringLiteral("NoSuchTable"))) << ui.shown().front().text.toStdString();
}

// RunTemplateQuery is called directly with the folder, so neither a template nor a box takes part.
// Statements that would leave Books alone, such as BEGIN or attaching a database in memory, must
// throw as well as those that write.
TEST_F(TemplateQueryTest, TheConnectionGuardRefusesAllButReading) {
    const QByteArray before = booksFile();
    const char* refused[] = {
        "ATTACH DATABASE ':memory:' AS x",
        "PRAGMA table_info(Books)",
        "BEGIN",
        "INSERT INTO Books (NAME) VALUES ('x')",
        "DELETE FROM Books",
        "CREATE TABLE t (a)",
        "DROP TABLE Books",
    };
    for (const char* q : refused) {
        MemTable table;
        EXPECT_ANY_THROW(RunTemplateQuery(data, QString::fromLatin1(q), table)) << q;
    }
    // Throwing alone is not enough: a statement could have written before it failed, so the file
    // must be the same to the byte.
    EXPECT_EQ(booksFile(), before);
    MemTable table;
    // An ordinary read with a function and a condition must still get through the guard. Of the
    // sums 2.5 and 1.25 only the first is above 2, hence the count of 1.
    RunTemplateQuery(data, QStringLiteral("SELECT COUNT(*) AS N FROM Books WHERE SUM > 2"), table);
    ASSERT_EQ(table.rowCount(), 1);
    EXPECT_EQ(table.value(0, 0).toLongLong(), 1);
}
