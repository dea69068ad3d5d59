// Entry point of the desktop tests: like every test binary (a throw-away per-user folder), but
// on a private X server with a window manager instead of the offscreen platform. Without one
// the tests skip and say why.
#include "desktop/xsession.h"
#include "support/testhome.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || QByteArray(argv[i]).startsWith("--gtest_list_tests");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    UseTestHome(home);

    TXSession session;
    if (listing) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else if (session.start(QSize(1280, 800))) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", session.display().toLatin1());
        qunsetenv("ZARVO_DESKTOP_UNAVAILABLE");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("ZARVO_DESKTOP_UNAVAILABLE", session.unavailable().toUtf8());
    }

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int rc = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        ::testing::UnitTest::GetInstance()->listeners().Append(new TFreshDataFolder(home));
        rc = RUN_ALL_TESTS();
    }
    return rc;
}
