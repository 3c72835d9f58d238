/*
 * Checks that a window's rectangle passes from a closed window to a new one of the same object
 * name through a settings file, and that a nameless window or a damaged entry changes nothing.
 * Each test starts with its own empty temporary directory, so the file is absent until a test
 * causes it to be written.
 */
#include "platform/widgets/Placement.h"

#include "WidgetTestSupport.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PlacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        // The path is process-wide and does not reach QSettings objects that already exist, so it
        // is set before a test touches Placement.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path());
    }
    QTemporaryDir home;
};

TEST_F(PlacementTest, WindowComesBackWhereItWasClosed) {
    const QRect where(120, 90, 330, 210);
    {
        QWidget window;
        window.setObjectName("TfrmNastr");
        EXPECT_FALSE(Placement::keep(&window));  // nothing stored yet
        window.show();
        window.setGeometry(where);
        QCoreApplication::processEvents();
        window.close();
    }
    EXPECT_TRUE(Placement::fileName().startsWith(home.path()));
    EXPECT_TRUE(QFile::exists(Placement::fileName()));

    QWidget again;
    again.setObjectName("TfrmNastr");
    EXPECT_TRUE(Placement::keep(&again));
    EXPECT_EQ(again.geometry(), where);

    QWidget stranger;  // another window's name has nothing stored
    stranger.setObjectName("TfrmBudg");
    EXPECT_FALSE(Placement::restore(&stranger));
}

TEST_F(PlacementTest, NamelessWindowsAndDamagedEntriesAreLeftAsTheyAre) {
    QWidget nameless;
    nameless.setGeometry(10, 20, 200, 100);
    Placement::save(&nameless);
    EXPECT_FALSE(QFile::exists(Placement::fileName()));

    {
        // The destructor at the end of the block writes the entry out before restore() looks for
        // it.
        QSettings damaged(Placement::fileName(), QSettings::IniFormat);
        damaged.setValue("TfrmMain/geometry", QByteArray("not a geometry"));
    }
    QWidget window;
    window.setObjectName("TfrmMain");
    window.setGeometry(10, 20, 200, 100);
    EXPECT_FALSE(Placement::restore(&window));
    EXPECT_EQ(window.geometry(), QRect(10, 20, 200, 100));
}

}  // namespace
