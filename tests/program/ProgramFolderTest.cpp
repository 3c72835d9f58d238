// The program folder the run command starts the program from, outside the build tree: an install
// into it brings the program, its templates and its help up to date and gives it the tables it
// lacks, and leaves the user's tables, books and settings as they are.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(data);
}

// `cmake --install` of this build into `folder`, as scripts/run.sh does it.
void install(const QString& folder) {
    QProcess cmake;
    cmake.start(QStringLiteral(MIR_CMAKE_COMMAND),
                {QStringLiteral("--install"), QStringLiteral(MIR_BINARY_DIR), QStringLiteral("--prefix"), folder});
    ASSERT_TRUE(cmake.waitForFinished(120000));
    ASSERT_EQ(cmake.exitCode(), 0) << cmake.readAllStandardError().toStdString();
}

}  // namespace

TEST(ProgramFolder, AnInstallReplacesTheProgramAndKeepsTheUsersData) {
    QTemporaryDir home;
    const QString dir = home.filePath(QStringLiteral("mirvolka"));
    const QString built = QStringLiteral(MIR_BINARY_DIR) + QStringLiteral("/src/");
    install(dir);
    const QStringList program{QStringLiteral("mirvolka"), QStringLiteral("help.html"), QStringLiteral("Zvdb.xltx"),
                              QStringLiteral("Urzb.xltx"), QStringLiteral("Uzvdb.xltx"), QStringLiteral("Zmin.xltx")};
    for (const QString& name : program)
        EXPECT_EQ(bytes(dir + u'/' + name), bytes(built + name)) << name.toStdString();
    EXPECT_TRUE(QFileInfo(dir + QStringLiteral("/mirvolka")).isExecutable());
    for (const QString& table : {QStringLiteral("QV.dbf"), QStringLiteral("URZB.dbf"), QStringLiteral("NDI")})
        EXPECT_TRUE(QFileInfo::exists(dir + u'/' + table)) << table.toStdString();
    // Nothing of the build tree comes along.
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/CMakeFiles")));
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/app")));

    // The user works: a table and a book change, the settings are written, a table goes missing;
    // an older program, help and template lie there.
    const QByteArray table = QByteArrayLiteral("the orders the user typed");
    const QByteArray settings = QByteArrayLiteral("[DBConnection]\r\nMFOA=820172\r\n");
    write(dir + QStringLiteral("/QV.dbf"), table);
    const QStringList books = QDir(dir + QStringLiteral("/NDI")).entryList(QDir::Files);
    ASSERT_FALSE(books.isEmpty());
    const QString book = dir + QStringLiteral("/NDI/") + books.first();
    write(book, table);
    write(dir + QStringLiteral("/QZ5Svr.INI"), settings);
    ASSERT_TRUE(QFile::remove(dir + QStringLiteral("/URZB.dbf")));
    for (const QString& name : program)
        write(dir + u'/' + name, QByteArrayLiteral("older"));

    install(dir);
    for (const QString& name : program)
        EXPECT_EQ(bytes(dir + u'/' + name), bytes(built + name)) << name.toStdString();
    EXPECT_EQ(bytes(dir + QStringLiteral("/QV.dbf")), table);
    EXPECT_EQ(bytes(book), table);
    EXPECT_EQ(bytes(dir + QStringLiteral("/QZ5Svr.INI")), settings);
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/URZB.dbf")));
}
