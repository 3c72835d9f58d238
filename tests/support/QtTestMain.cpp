// Test main for folders whose tests need widgets: one QApplication for the whole run.
#include "platform/widgets/ReadOnlyLook.h"
#include "platform/widgets/TextFieldGuard.h"
#include "platform/widgets/ScreenFit.h"

#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("MIRVOLKA"));
    // The program's windows run in the Ukrainian locale whatever the machine's (see main.cpp).
    QLocale::setDefault(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
    // The program's fields take no control characters (see main.cpp).
    TextFieldGuard::install();
    // Read-only fields look and take a click as the program's do.
    ReadOnlyLook::install();
    // Windows open and stay on the screen as the program's do.
    screenfit::install();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
