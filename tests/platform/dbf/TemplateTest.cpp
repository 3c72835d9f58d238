// Tables made from a template, and tables replaced whole: a template is sound only when every
// reader reads it as this program does, and a backup is only replaced by a table that does.

#include "DbfTestUtil.h"

#include "platform/dbf/Template.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace dbf;
using namespace dbftest;

namespace {

const QVector<Field> kLayout = {field("NAME", 'C', 20), field("CNT", 'N', 6)};
constexpr int kHeaderLength = 32 + 2 * 32 + 1;
constexpr int kRecordLength = 1 + 20 + 6;

class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString pathOf(const QString& name) const { return m_dir.filePath(name); }
    // A table of `rows` records, changed by `change`.
    QByteArray table(const QString& path, int rows, const std::function<void(QByteArray&)>& change) {
        DbfFile::create(path, kLayout);
        {
            DbfFile f(path, DbfFile::ReadWrite);
            for (int i = 0; i < rows; ++i)
                f.append({QStringLiteral("r%1").arg(i), i + 1});
        }
        QByteArray b = readAll(path);
        if (change)
            change(b);
        writeAll(path, b);
        return b;
    }
    QTemporaryDir m_dir;
};

// A template that this program would read but another reader would not (a field of a type no
// reader knows, a record the count leaves out) is named, and nothing is made of it.
TEST_F(TemplateTest, ATemplateOtherReadersReadOtherwiseMakesNothing) {
    const struct {
        const char* label;
        int rows;
        std::function<void(QByteArray&)> change;
        const char* says;
    } cases[] = {
        {"a field typed X", 0, [](QByteArray& b) { b[32 + 32 + 11] = 'X'; }, "поле CNT має в заголовку файлу тип «X»"},
        {"a record past a count of none", 1, [](QByteArray& b) { setLe32(b, 4, 0); }, "у ньому 1 запис, а в заголовку зазначено 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString templ = pathOf(QStringLiteral("Ztempl.Dbf"));
        const QString target = pathOf(QStringLiteral("made.dbf"));
        QFile::remove(target);
        const QByteArray bytes = table(templ, c.rows, c.change);
        try {
            copyTemplate(templ, target);
            ADD_FAILURE() << "made";
        } catch (const DbfError& e) {
            EXPECT_EQ(e.file(), templ);
            EXPECT_TRUE(e.userMessage().startsWith(QStringLiteral("Не вдалося прочитати шаблон %1, тож із нього нічого не "
                                                                  "створено і нічого не змінено.\r\n")
                                                       .arg(QDir::toNativeSeparators(templ))))
                << e.userMessage().toStdString();
            EXPECT_TRUE(e.userMessage().contains(QString::fromUtf8(c.says))) << e.userMessage().toStdString();
        }
        EXPECT_EQ(readAll(templ), bytes);
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Ztempl.Dbf"});
    }
}

// A table replaced whole is copied to its backup only when every reader reads it whole; one whose
// count leaves out records it holds reads short to every other reader, so the backup keeps what
// it holds and the table is kept beside itself as found.
TEST_F(TemplateTest, ABackupIsNotReplacedByATableWhoseCountIsTooLow) {
    const QString path = pathOf(QStringLiteral("URZB.dbf"));
    const QString backup = pathOf(QStringLiteral("URZB.Bak"));
    const struct {
        const char* label;
        std::function<void(QByteArray&)> change;
        QString says;  // empty: the backup is made
    } cases[] = {
        {"sound", {}, {}},
        {"records after the count, with the end byte", [](QByteArray& b) { setLe32(b, 4, 4); },
         QStringLiteral("заголовок каже 4 записи, а у файлі їх 6, тож інші програми прочитали б із неї лише 4.")},
        {"records after the count, without the end byte",
         [](QByteArray& b) {
             setLe32(b, 4, 5);
             b.chop(1);
         },
         QStringLiteral("заголовок каже 5 записів, а у файлі їх 6")},
        {"a count too high", [](QByteArray& b) { setLe32(b, 4, 9); }, QStringLiteral("заголовок каже 9 записів, у файлі 6.")},
        {"cut inside its last record", [](QByteArray& b) { b.chop(4); },
         QStringLiteral("заголовок каже 6 записів, у файлі 5 і ще")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (const QString& e : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(pathOf(e));
        writeAll(backup, "an earlier backup");
        const QByteArray bytes = table(path, 6, c.change);
        EXPECT_EQ(unreadableText(path).isEmpty(), c.says.isEmpty()) << unreadableText(path).toStdString();
        const QString told = backUpBeforeReplacement(path, backup);
        if (c.says.isEmpty()) {
            EXPECT_EQ(told, QString());
            EXPECT_EQ(readAll(backup), bytes);
            continue;
        }
        EXPECT_TRUE(told.startsWith(QStringLiteral("Таблицю %1 пошкоджено: ").arg(QDir::toNativeSeparators(path))))
            << told.toStdString();
        EXPECT_TRUE(told.contains(c.says)) << told.toStdString();
        EXPECT_EQ(readAll(backup), "an earlier backup");
        EXPECT_EQ(readAll(path + QStringLiteral(".damaged")), bytes);
        EXPECT_EQ(readAll(path), bytes);
    }
}

}  // namespace
