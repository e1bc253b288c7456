// The main of every test executable: a QApplication on the offscreen platform, fixed clock and
// scripted dialogs installed by the tests that need them, then GoogleTest.
#include "framework/startup_backup.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                      : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // A test that wants the start-up backup sets its delay; the others run without it.
    framework::StartupBackup::setDelay(std::nullopt);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
