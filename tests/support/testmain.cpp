// Test entry point shared by every test binary: Qt on its offscreen platform and a per-run
// temporary per-user data folder, so no test ever reads or writes the real one.
#include "support/testhome.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    UseTestHome(home);

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TFreshDataFolder(home));
    return RUN_ALL_TESTS();
}
