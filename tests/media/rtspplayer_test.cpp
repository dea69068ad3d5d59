// RTSP through FFmpeg against a real RTSP server on loopback (GStreamer's), over TCP and UDP:
// pictures arrive, a stop returns at once and the worker is gone right after.
#include "cameratestkit.h"
#include "media/camerastreams.h"
#include "media/cameraview.h"
#include "media/rtspplayer.h"
#include "support/fakecontroller.h"
#include "support/testpagekit.h"
#include "support/testutil.h"

#ifdef ZARVO_RTSP_SOURCE
#include "support/rtsp/rtspsource.h"
#endif

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdlib>

#include <gtest/gtest.h>

using testutil::waitUntil;

#ifdef ZARVO_RTSP_SOURCE

TEST(RtspPlayer, PicturesArriveOverTcpAndOverUdp)
{
    TRtspTestSource source;
    ASSERT_TRUE(source.ok());
    for (bool tcp : {true, false}) {
        TRtspPlayer player;
        QList<QImage> frames;
        QString failed;
        player.onFrame = [&](const QImage& f) { frames << f; };
        player.onFailed = [&](const QString& why) { failed = why; };
        TRtspPlayer::Options o;
        o.tcp = tcp;
        player.play(source.url(), o);
        ASSERT_TRUE(waitUntil([&] { return frames.size() >= 5 || !failed.isEmpty(); }, 15000)) << tcp;
        EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
        ASSERT_GE(frames.size(), 5);
        EXPECT_EQ(frames.last().size(), QSize(320, 240));
        EXPECT_EQ(player.frames(), frames.size());
    }
}

TEST(RtspPlayer, AStopReturnsAtOnceAndTheWorkerEndsRightAfter)
{
    TRtspTestSource source;
    ASSERT_TRUE(source.ok());
    const int before = TRtspPlayer::LiveCount();
    TRtspPlayer player;
    int frames = 0;
    player.onFrame = [&](const QImage&) { ++frames; };
    player.play(source.url(), {});
    ASSERT_TRUE(waitUntil([&] { return frames >= 3; }, 15000));
    QElapsedTimer t;
    t.start();
    player.stop();
    EXPECT_LT(t.elapsed(), 100);
    EXPECT_FALSE(player.playing());
    // FFmpeg looks at the interrupt between waits of at most 100 ms.
    ASSERT_TRUE(waitUntil([&] { return TRtspPlayer::LiveCount() == before; }, 1000));
    EXPECT_LT(t.elapsed(), 250);
    const int seen = frames;
    testutil::spin(100);
    EXPECT_EQ(frames, seen);
}

TEST(RtspPlayer, TheCameraViewShowsTheStreamAndRestartsItAfterBeingHidden)
{
    TFakeController door;
    TTestPageKit pk {door};
    cameratest::ControllerHere here(door);
    TRtspTestSource source;
    ASSERT_TRUE(source.ok());
    TCameraView view(pk.cells(), TCameraStreams::Create());
    view.resize(320, 240);
    view.setRTSPurl(source.url());
    view.show();
    view.Connect();
    ASSERT_TRUE(waitUntil([&] { return !view.picture().isNull(); }, 15000));
    EXPECT_EQ(view.picture().size(), QSize(320, 240));
    view.willHide();
    EXPECT_EQ(view.rtspPlayer(), nullptr);
    view.didShow();
    ASSERT_NE(view.rtspPlayer(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return view.rtspPlayer()->frames() > 0; }, 15000));
    // A photo page tells its icons only that they hide: showing the view again restarts it.
    view.willHide();
    view.hide();
    EXPECT_EQ(view.rtspPlayer(), nullptr);
    view.show();
    ASSERT_NE(view.rtspPlayer(), nullptr);
}

// A worker still closing when the program ends is stopped and waited for before the application
// object goes: none is left inside FFmpeg or handing over while the statics are torn down. The
// program's end is a child run of this test program.
TEST(RtspPlayer, NoWorkerOutlivesTheApplication)
{
    if (qEnvironmentVariableIsSet("ZARVO_RTSP_EXIT_CHILD")) {
        TRtspTestSource source;
        ASSERT_TRUE(source.ok());
        TRtspPlayer player;
        int frames = 0;
        player.onFrame = [&](const QImage&) { ++frames; };
        player.play(source.url(), {});
        ASSERT_TRUE(waitUntil([&] { return frames >= 1; }, 15000));
        // Runs after main has destroyed the application.
        std::atexit([] { std::_Exit(TRtspPlayer::LiveCount() == 0 ? 0 : 3); });
        return; // the player stops without waiting, right before the program ends
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZARVO_RTSP_EXIT_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=RtspPlayer.NoWorkerOutlivesTheApplication")});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << "3: a worker was still running after the application's end";
}

#endif

TEST(RtspPlayer, AnAddressWithoutServerFails)
{
    TRtspPlayer player;
    QString failed;
    player.onFailed = [&](const QString& why) { failed = why; };
    player.play(QStringLiteral("rtsp://127.0.0.1:1/none"), {});
    ASSERT_TRUE(waitUntil([&] { return !failed.isEmpty(); }, 10000));
    EXPECT_FALSE(player.playing());
}
