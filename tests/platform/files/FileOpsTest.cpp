#include "platform/files/FileOps.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

struct timespec mtimeOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mtim;
}

class FileOpsTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString path(const QString& name) const { return tmp.filePath(name); }
};

TEST_F(FileOpsTest, FindsNamesWithoutRegardToCase) {
    writeFile(path("fplat.dbf"), "x");
    writeFile(path("Довідник.DBF"), "y");
    struct Case {
        const char* asked;
        const char* found;
    };
    const Case cases[] = {
        {"fplat.dbf", "fplat.dbf"},   {"Fplat.Dbf", "fplat.dbf"}, {"FPLAT.DBF", "fplat.dbf"},
        {"довідник.dbf", "Довідник.DBF"}, {"ДОВІДНИК.Dbf", "Довідник.DBF"}, {"nothing.dbf", ""},
    };
    for (const Case& c : cases) {
        const QString asked = QString::fromUtf8(c.asked);
        EXPECT_EQ(files::findInFolder(tmp.path(), asked), QString::fromUtf8(c.found)) << c.asked;
        EXPECT_EQ(files::exists(path(asked)), *c.found != 0) << c.asked;
    }
}

TEST_F(FileOpsTest, ExactSpellingWinsOverAnotherCase) {
    writeFile(path("a.dbf"), "lower");
    writeFile(path("A.DBF"), "upper");
    EXPECT_EQ(files::findInFolder(tmp.path(), "A.DBF"), "A.DBF");
    EXPECT_EQ(files::findInFolder(tmp.path(), "a.dbf"), "a.dbf");
}

TEST_F(FileOpsTest, ResolvesEveryComponent) {
    QDir(tmp.path()).mkpath("Data/Year");
    writeFile(path("Data/Year/Zvdb.dbf"), "z");
    EXPECT_EQ(files::resolve(path("DATA/year/ZVDB.DBF")), path("Data/Year/Zvdb.dbf"));
    // Components that are not there are kept as given.
    EXPECT_EQ(files::resolve(path("data/New/x.dbf")), path("Data/New/x.dbf"));
    EXPECT_FALSE(files::exists(path("data")));  // a folder is not a file
}

TEST_F(FileOpsTest, CopyReplacesTheFileOfAnotherCaseKeepingTime) {
    writeFile(path("src.dbf"), "new contents");
    struct timespec old = {1000000000, 123456789};
    const struct timespec times[2] = {old, old};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path("src.dbf")).constData(), times, 0), 0);
    writeFile(path("fplat.dbf"), "old");

    files::copyFile(path("SRC.DBF"), path("Fplat.Dbf"));

    EXPECT_EQ(entries(tmp.path()), (QStringList{"fplat.dbf", "src.dbf"}));
    EXPECT_EQ(readFile(path("fplat.dbf")), "new contents");
    const struct timespec kept = mtimeOf(path("fplat.dbf"));
    EXPECT_EQ(kept.tv_sec, old.tv_sec);
    EXPECT_EQ(kept.tv_nsec, old.tv_nsec);
}

TEST_F(FileOpsTest, CopyCreatesMissingFolders) {
    writeFile(path("t.dbf"), "template");
    files::copyFile(path("t.dbf"), path("a/b/c/T2.dbf"));
    EXPECT_EQ(readFile(path("a/b/c/T2.dbf")), "template");
    EXPECT_EQ(entries(path("a/b/c")), QStringList{"T2.dbf"});  // no temporary left behind
}

TEST_F(FileOpsTest, ErrorsNameThePathAndLoseNothing) {
    writeFile(path("keep.dbf"), "precious");
    try {
        files::copyFile(path("missing.dbf"), path("keep.dbf"));
        FAIL() << "copy of a missing file succeeded";
    } catch (const files::FileError& e) {
        EXPECT_EQ(e.message(), "Cannot open file " + path("missing.dbf"));
        // The user reads it in Ukrainian, whoever catches it on the way to a box.
        EXPECT_EQ(text::userMessageOf(e), "Файл " + path("missing.dbf") + " не знайдено.");
    }
    EXPECT_THROW(files::moveFile(path("missing.dbf"), path("keep.dbf")), files::FileError);
    EXPECT_EQ(readFile(path("keep.dbf")), "precious");

    // A target under a plain file cannot be created.
    try {
        files::copyFile(path("keep.dbf"), path("keep.dbf/inner.dbf"));
        FAIL() << "copy under a file succeeded";
    } catch (const files::FileError& e) {
        EXPECT_EQ(e.message(), "Cannot create file " + path("keep.dbf/inner.dbf"));
        EXPECT_EQ(e.userMessage(), "Не вдається створити файл " + path("keep.dbf/inner.dbf") + ".");
    }
    EXPECT_EQ(entries(tmp.path()), QStringList{"keep.dbf"});
}

TEST_F(FileOpsTest, MoveReplacesAndRenamesCase) {
    writeFile(path("new.dbf"), "new");
    writeFile(path("ZPB.dbf"), "old");
    files::moveFile(path("NEW.dbf"), path("zpb.DBF"));
    EXPECT_EQ(entries(tmp.path()), QStringList{"ZPB.dbf"});
    EXPECT_EQ(readFile(path("ZPB.dbf")), "new");

    // Moving a file onto another spelling of its own name renames it.
    files::moveFile(path("ZPB.dbf"), path("zpb.dbf"));
    EXPECT_EQ(entries(tmp.path()), QStringList{"zpb.dbf"});
    EXPECT_EQ(readFile(path("zpb.dbf")), "new");
}

TEST_F(FileOpsTest, DeleteFindsTheFileInAnyCase) {
    writeFile(path("Kvit.dbf"), "k");
    EXPECT_TRUE(files::deleteFile(path("KVIT.DBF")));
    EXPECT_FALSE(files::deleteFile(path("KVIT.DBF")));
    EXPECT_TRUE(entries(tmp.path()).isEmpty());
}

TEST_F(FileOpsTest, ReplaceFilePutsTheTempInPlace) {
    writeFile(path("Scratch.dbf"), "old");
    const QString temp = files::tempPathBeside(path("SCRATCH.DBF"));
    EXPECT_FALSE(QFile::exists(temp));
    EXPECT_EQ(QFileInfo(temp).path(), tmp.path());
    EXPECT_NE(temp, files::tempPathBeside(path("SCRATCH.DBF")));
    writeFile(temp, "new");
    files::replaceFile(temp, path("SCRATCH.DBF"));
    EXPECT_EQ(entries(tmp.path()), QStringList{"Scratch.dbf"});
    EXPECT_EQ(readFile(path("Scratch.dbf")), "new");
}

}  // namespace
