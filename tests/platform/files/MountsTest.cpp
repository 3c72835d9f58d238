// The mount root of a path, from the system and with a temporary folder standing for a medium.

#include "platform/files/Mounts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace {

struct MediumGuard {
    ~MediumGuard() { files::setMountRoot(QString()); }
};

}  // namespace

TEST(Mounts, AFolderStandsForAMediumForThePathsInsideIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString medium = dir.filePath(QStringLiteral("STICK"));
    ASSERT_TRUE(QDir().mkpath(medium + QStringLiteral("/2024")));
    QFile f(medium + QStringLiteral("/2024/Rvsf_24.dbf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString system = QStorageInfo(dir.path()).rootPath();
    ASSERT_FALSE(system.isEmpty());

    MediumGuard guard;
    files::setMountRoot(medium + u'/');
    const struct {
        QString path;
        QString root;
    } cases[] = {
        {medium + QStringLiteral("/2024/Rvsf_24.dbf"), medium},        // a file on it
        {medium, medium},                                              // the medium itself
        {medium + QStringLiteral("/2024/../2024/"), medium},           // spelled otherwise
        {medium + QStringLiteral("/new/Ex.dbf"), medium},              // a file still to be written
        {dir.filePath(QStringLiteral("STICK2/x.dbf")), system},        // beside it, not in it
        {dir.path(), system},                                          // above it
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(files::mountRoot(c.path), c.root) << c.path.toStdString();

    files::setMountRoot(QString());
    EXPECT_EQ(files::mountRoot(medium + QStringLiteral("/2024/Rvsf_24.dbf")), system);
    EXPECT_EQ(files::mountRoot(medium + QStringLiteral("/no/such/folder/x.dbf")), system);
    EXPECT_EQ(files::mountRoot(QStringLiteral("/")), QStorageInfo(QStringLiteral("/")).rootPath());
}
