#include "platform/files/FileOps.h"

#include "support/FailingWrites.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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

// A copy, and a file made whole, whose bytes the disk cannot take: each write of the copy fails in
// turn, whole or after a part; the target keeps what it had, no work file stays behind to fill the
// disk further, and the user reads which file could not be made and why. The failure is told as
// one of writing, so that a caller whose own words speak of bad data says this instead.
TEST_F(FileOpsTest, ACopyTheDiskCannotTakeLeavesTheTargetAndSaysWhy) {
    writeFile(path("source.dbf"), QByteArray(700 * 1024, 'x'));  // three blocks of the copy
    writeFile(path("keep.dbf"), "precious");
    const QString noSpace = "на диску немає вільного місця. Звільніть місце на диску й повторіть дію.";
    const struct {
        int error;
        qint64 kept;
        QString says;
    } failures[] = {{ENOSPC, 0, noSpace}, {ENOSPC, 4096, noSpace}, {EDQUOT, 1, noSpace},
                    {EIO, 0, "помилка введення-виведення диска."}};
    for (const auto& how : failures) {
        for (int nth = 1; nth <= 3; ++nth) {
            SCOPED_TRACE(std::to_string(how.error) + " at write " + std::to_string(nth));
            try {
                const failtest::FailingWrite failing(nth, how.error, how.kept);
                files::copyFile(path("source.dbf"), path("keep.dbf"));
                ADD_FAILURE() << "no failure";
            } catch (const files::FileError& e) {
                EXPECT_TRUE(e.isWriteFailure());
                EXPECT_EQ(e.userMessage(), "Не вдається створити файл " + path("keep.dbf") + ": " + how.says);
            }
            {
                const failtest::FailingWrite failing(nth, how.error, how.kept);
                try {
                    files::writeWhole(path("made.dbf"), [&](const QString& work) { files::copyFile(path("source.dbf"), work); });
                    ADD_FAILURE() << "no failure";
                } catch (const files::WorkFileError& e) {
                    EXPECT_TRUE(text::isWriteFailure(e));
                    EXPECT_EQ(e.userMessage(), "Не вдається створити файл " + path("made.dbf") + ": " + how.says);
                }
            }
            EXPECT_EQ(readFile(path("keep.dbf")), "precious");
            EXPECT_EQ(entries(tmp.path()), QStringList({"keep.dbf", "source.dbf"}));
        }
    }
    // Nothing wrong with writing: not a write failure.
    try {
        files::copyFile(path("missing.dbf"), path("keep.dbf"));
    } catch (const files::FileError& e) {
        EXPECT_FALSE(e.isWriteFailure());
    }
}

}  // namespace

// Spellings of one folder are one folder: letter case of existing names, symbolic links, "." and
// "..", a path that runs through a folder not there yet. Only the entries directly inside count.
TEST_F(FileOpsTest, LiesInComparesTheFoldersAsTheSystemSeesThem) {
    QDir().mkpath(path("base/NDI"));
    QDir().mkpath(path("base/sub"));
    QDir().mkpath(path("other"));
    writeFile(path("base/Zvdb_26.dbf"), "live");
    ASSERT_TRUE(QFile::link(path("base"), path("link")));
    const QString base = path("base");
    struct Case {
        QString path;
        bool inside;
    } cases[] = {
        {path("base/Zvdb_26.dbf"), true},
        {path("base/ZVDB_26.DBF"), true},
        {path("BASE/zvdb_26.dbf"), true},
        {path("base/new.dbf"), true},
        {path("base/./Zvdb_26.dbf"), true},
        {path("base/sub/../Zvdb_26.dbf"), true},
        {path("base/missing/../Zvdb_26.dbf"), true},
        {path("other/../base/x.dbf"), true},
        {path("link/Zvdb_26.dbf"), true},
        {path("LINK/x.dbf"), true},
        {path("base/sub/Zvdb_26.dbf"), false},
        {path("base/NDI/Bnk.dbf"), false},
        {path("base/missing/Zvdb_26.dbf"), false},
        {path("other/Zvdb_26.dbf"), false},
        {path("base"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(files::liesIn(c.path, base), c.inside) << c.path.toStdString();
    EXPECT_TRUE(files::liesIn(path("base/NDI/Bnk.dbf"), path("link/ndi")));
    EXPECT_FALSE(files::liesIn(path("base/x.dbf"), path("gone")));
    EXPECT_FALSE(files::liesIn(path("base/x.dbf"), QString()));
    EXPECT_EQ(files::canonicalPath(path("LINK/sub/../Zvdb_26.dbf")), QDir(tmp.path()).canonicalPath() + "/base/Zvdb_26.dbf");
    EXPECT_EQ(files::canonicalPath(path("link/new/deeper.dbf")), QDir(tmp.path()).canonicalPath() + "/base/new/deeper.dbf");
}

// A file made whole or not at all: the work file is hidden beside the target, matched by no
// "*.dbf" pattern, and gone after a success as after a failure; a failure keeps the old target and
// names the target, never the work file.
TEST_F(FileOpsTest, WriteWholeRenamesWhenDoneAndLeavesNothingWhenItFails) {
    writeFile(path("fvdd345.dbf"), "earlier");
    QString seen;
    files::writeWhole(path("FVDD345.DBF"), [&](const QString& work) {
        seen = work;
        EXPECT_EQ(QFileInfo(work).path(), tmp.path());
        EXPECT_TRUE(QFileInfo(work).fileName().startsWith(u'.'));
        for (const char* pattern : {"*.dbf", "fvdd*.dbf", "Vdd???.dbf", "*.DBF"})
            EXPECT_FALSE(QRegularExpression::fromWildcard(QString::fromLatin1(pattern), Qt::CaseInsensitive)
                             .match(QFileInfo(work).fileName())
                             .hasMatch())
                << pattern;
        writeFile(work, "whole");
    });
    EXPECT_FALSE(QFileInfo::exists(seen));
    EXPECT_EQ(entries(tmp.path()), QStringList{"fvdd345.dbf"});
    EXPECT_EQ(readFile(path("fvdd345.dbf")), "whole");

    // Failing half-way: the target keeps what it had.
    try {
        files::writeWhole(path("fvdd345.dbf"), [&](const QString& work) {
            writeFile(work, "half");
            throw std::runtime_error(("Не вдалося записати " + work).toStdString());
        });
        ADD_FAILURE() << "no failure";
    } catch (const files::WorkFileError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "Не вдалося записати " + path("fvdd345.dbf"));
        EXPECT_EQ(e.userMessage(), "Не вдалося записати " + path("fvdd345.dbf"));
    }
    EXPECT_EQ(entries(tmp.path()), QStringList{"fvdd345.dbf"});
    EXPECT_EQ(readFile(path("fvdd345.dbf")), "whole");

    // Without an earlier file nothing at all stays.
    EXPECT_THROW(files::writeWhole(path("fr010326.dbf"),
                                   [](const QString& work) {
                                       writeFile(work, "half");
                                       throw std::runtime_error("refused");
                                   }),
                 files::WorkFileError);
    EXPECT_EQ(entries(tmp.path()), QStringList{"fvdd345.dbf"});

    // A target that cannot be replaced (a folder holds its name) says so in the user's words.
    QDir().mkpath(path("fplat.dbf/inside"));
    try {
        files::writeWhole(path("fplat.dbf"), [](const QString& work) { writeFile(work, "whole"); });
        ADD_FAILURE() << "no failure";
    } catch (const files::WorkFileError& e) {
        EXPECT_EQ(e.userMessage(), "Неможливо створити файл " + path("fplat.dbf"));
    }
    EXPECT_EQ(entries(tmp.path()), QStringList{"fvdd345.dbf"});
}

// A writer that names a table by its stem gets the target's own name inside a hidden folder beside
// the target; the folder goes with the work file, after a success as after a failure.
TEST_F(FileOpsTest, WriteWholeCanKeepTheTargetsNameInAHiddenFolder) {
    QString seen;
    files::writeWhole(
        path("fvdd345.dbf"),
        [&](const QString& work) {
            seen = work;
            EXPECT_EQ(QFileInfo(work).fileName(), "fvdd345.dbf");
            EXPECT_EQ(QFileInfo(QFileInfo(work).path()).path(), tmp.path());
            EXPECT_TRUE(QFileInfo(QFileInfo(work).path()).fileName().startsWith(u'.'));
            writeFile(work, "whole");
        },
        files::WorkName::TargetsOwn);
    EXPECT_EQ(readFile(path("fvdd345.dbf")), "whole");
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"fvdd345.dbf"});
    try {
        files::writeWhole(
            path("fvdd345.dbf"),
            [&](const QString& work) {
                writeFile(work, "half");
                throw std::runtime_error(("Переповнення у " + work).toStdString());
            },
            files::WorkName::TargetsOwn);
        ADD_FAILURE() << "no failure";
    } catch (const files::WorkFileError& e) {
        EXPECT_EQ(e.userMessage(), "Переповнення у " + path("fvdd345.dbf"));
    }
    EXPECT_EQ(readFile(path("fvdd345.dbf")), "whole");
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"fvdd345.dbf"});
}
