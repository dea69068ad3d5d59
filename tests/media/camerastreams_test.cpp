// The cameras' shared stream threads and when a camera streams: a few reader threads serve many
// cameras (the rest wait for one), RTSP players have places of their own, and on a page of many
// cameras only those in sight stream, from after the page's first paint, until a grace after they
// leave it.
#include "base/clock.h"
#include "cameratestkit.h"
#include "media/cameracell.h"
#include "media/cameraframe.h"
#include "media/camerastreams.h"
#include "media/cameraview.h"
#include "media/mediacells.h"
#include "media/mjpegdecoder.h"
#include "model/pagecomponent.h"
#include "pages/listpage.h"
#include "pages/pagecontroller.h"
#include "pages/pageframework.h"
#include "pages/pages.h"
#include "pages/zwidgets.h"
#include "support/fakecontroller.h"
#include "support/testpagekit.h"
#include "support/testutil.h"

#include <QScopeGuard>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

using cameratest::FakeCamera;
using cameratest::Jpeg;
using testutil::waitUntil;

TEST(CameraStreams, AtMostTheReaderThreadsRunTheRestWaitAndIdleThreadsEnd)
{
    TCameraStreams::Limits limits;
    limits.readers = 3;
    limits.players = 2;
    limits.idleMs = 100;
    auto streams = TCameraStreams::Create(limits);
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    std::atomic<int> running {0}, most {0}, done {0};
    auto releaseAll = [&] {
        {
            std::lock_guard lock(m);
            release = true;
        }
        cv.notify_all();
    };
    // The tasks end whatever the checks find.
    const auto always = qScopeGuard([&] {
        releaseAll();
        waitUntil([&] { return done.load() == 8; });
    });
    for (int i = 0; i < 8; ++i) {
        streams->run([&] {
            const int now = ++running;
            for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) { }
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return release; });
            --running;
            ++done;
        });
    }
    ASSERT_TRUE(waitUntil([&] { return running.load() == 3; }));
    EXPECT_EQ(streams->readerThreads(), 3);
    EXPECT_EQ(streams->waitingTasks(), 5);
    releaseAll();
    ASSERT_TRUE(waitUntil([&] { return done.load() == 8; }));
    EXPECT_EQ(most.load(), 3);
    // Without work the threads end.
    EXPECT_TRUE(waitUntil([&] { return streams->readerThreads() == 0; }));

    std::shared_ptr<void> a = streams->takePlayerPlace(), b = streams->takePlayerPlace();
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(streams->takePlayerPlace());
    EXPECT_EQ(streams->players(), 2);
    a.reset();
    EXPECT_TRUE(streams->takePlayerPlace());
}

namespace {

class SharedReaders : public ::testing::Test {
protected:
    void SetUp() override { MJPEGLimits().readTimeoutMs = 2000; }
    void TearDown() override
    {
        decoders.clear();
        MJPEGLimits() = TMJPEGLimits {};
        EXPECT_TRUE(waitUntil([] { return TMJPEGDecoder::LiveCount() == 0; }));
    }
    TFakeController door;
    TTestPageKit pk {door};
    cameratest::ControllerHere here {door};
    std::vector<std::unique_ptr<TMJPEGDecoder>> decoders;
};

} // namespace

TEST_F(SharedReaders, TwelveCamerasOnFourThreadsTheOthersWaitForAFreeOne)
{
    TCameraStreams::Limits limits;
    limits.readers = 4;
    auto streams = TCameraStreams::Create(limits);
    FakeCamera cam(FakeCamera::Stream(Jpeg(Qt::red), 20));
    std::vector<int> frames(12, 0);
    for (int i = 0; i < 12; ++i) {
        decoders.push_back(std::make_unique<TMJPEGDecoder>(door, streams));
        decoders.back()->OnFrame = [&frames, i](TMJPEGDecoder*, const QImage&) { ++frames[size_t(i)]; };
        decoders.back()->Connect(cam.url(), false);
    }
    EXPECT_EQ(streams->readerThreads(), 4);
    EXPECT_TRUE(waitUntil([&] { return streams->waitingTasks() == 8; }));
    auto streamingCameras
        = [&] { return int(std::count_if(frames.begin(), frames.end(), [](int n) { return n > 0; })); };
    ASSERT_TRUE(waitUntil([&] { return streamingCameras() == 4; }));
    EXPECT_EQ(cam.connections(), 4);
    // Two cameras stop: two of the waiting ones take their threads.
    int stopped = 0;
    for (size_t i = 0; i < decoders.size() && stopped < 2; ++i) {
        if (frames[i] > 0) {
            decoders[i]->Disconnect();
            frames[i] = -1000000;
            ++stopped;
        }
    }
    ASSERT_TRUE(waitUntil([&] { return streamingCameras() == 4; }));
    EXPECT_EQ(cam.connections(), 6);
    EXPECT_EQ(streams->readerThreads(), 4);
    EXPECT_TRUE(waitUntil([&] { return streams->waitingTasks() == 6; }));
}

namespace {

// A page of thirty cameras on a loopback camera, in a shown stack of 480 x 900, and a second
// page to push over it.
class CamerasInSight : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterPageKinds(pk.parts);
        RegisterMediaCells(pk.parts, streams);
        root = std::make_unique<TzarvoPageComponent>();
        root->setComponentType(QStringLiteral("page"));
        TzarvoPageComponent* section = root->addChild({QStringLiteral("section")});
        cameras = section->addChild(
            {QStringLiteral("page"), QStringLiteral("Cameras"), {}, {}, QStringLiteral("1")});
        cameras->addChild({QStringLiteral("section")});
        other = section->addChild(
            {QStringLiteral("page"), QStringLiteral("Other"), {}, {}, QStringLiteral("2")});
        other->addChild({QStringLiteral("section")});
        const QString options
            = QStringLiteral("size=320x240,url=") + QString::fromLatin1(cam.url().toUtf8().toHex());
        for (int i = 0; i < 30; ++i)
            cameras->getSection(0)
                ->addChild(
                    {QStringLiteral("camera"), QStringLiteral("Camera %1").arg(i), {}, {}, {}, options})
                ->Init();
    }
    void TearDown() override
    {
        delete stack;
        MJPEGLimits() = TMJPEGLimits {};
    }
    void build()
    {
        host.resize(480, 900);
        stack = new TzarvoPages(pk.kit, nullptr, cameras, root.get());
        stack->setParent(&host);
        stack->setGeometry(0, 0, 480, 900);
        host.show();
    }
    TzarvoListPage* list() const { return stack->pagesL.first()->listpage; }
    QList<TCameraView*> views() const { return list()->findChildren<TCameraView*>(); }
    int streaming() const
    {
        int n = 0;
        for (TCameraView* v : views())
            n += v->streaming() ? 1 : 0;
        return n;
    }
    // Every view streams exactly when it can be seen.
    bool streamingAsSeen() const
    {
        for (TCameraView* v : views())
            if (v->streaming() != WidgetCanBeSeen(v))
                return false;
        return true;
    }
    int seen() const
    {
        int n = 0;
        for (TCameraView* v : views())
            n += WidgetCanBeSeen(v) ? 1 : 0;
        return n;
    }

    TManualClockScope clock;
    TFakeController door;
    TTestPageKit pk {door};
    cameratest::ControllerHere here {door};
    std::shared_ptr<TCameraStreams> streams = TCameraStreams::Create();
    FakeCamera cam {FakeCamera::Stream(Jpeg(Qt::red), 50)};
    std::unique_ptr<TzarvoPageComponent> root;
    TzarvoPageComponent* cameras = nullptr;
    TzarvoPageComponent* other = nullptr;
    QWidget host;
    TzarvoPages* stack = nullptr;
};

// Notes how many cameras streamed when the window first painted.
class AtFirstPaint : public QObject {
public:
    std::function<int()> count;
    int streamingThen = -1;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && streamingThen < 0)
            streamingThen = count();
        return false;
    }
};

} // namespace

TEST_F(CamerasInSight, OnlyTheCamerasInSightStreamAndOnlyOnceThePageHasPainted)
{
    AtFirstPaint paint;
    paint.count = [this] { return streaming(); };
    host.installEventFilter(&paint);
    build();
    ASSERT_EQ(views().size(), 30);
    // Built, connected by the factory, shown: not one stream before the page painted.
    EXPECT_EQ(streaming(), 0);
    ASSERT_TRUE(waitUntil([&] { return streaming() > 0; }));
    EXPECT_EQ(paint.streamingThen, 0);
    clock.advance(300); // the list places its cells
    ASSERT_TRUE(waitUntil([&] { return streamingAsSeen(); }));
    EXPECT_GE(seen(), 1);
    EXPECT_LE(seen(), 4);
    ASSERT_TRUE(waitUntil([&] { return cam.connections() == seen(); }));
    // The page's refresh polls connect its cameras again: still only those in sight.
    stack->top()->RefreshValues(nullptr);
    EXPECT_TRUE(streamingAsSeen());
}

TEST_F(CamerasInSight, CamerasOutOfSightStopAfterTheGraceAndStartWhenSeenAgain)
{
    build();
    clock.advance(300);
    ASSERT_TRUE(waitUntil([&] { return streaming() > 0 && streamingAsSeen(); }));
    const QList<TCameraView*> first = [&] {
        QList<TCameraView*> s;
        for (TCameraView* v : views())
            if (v->streaming())
                s << v;
        return s;
    }();

    // Scrolled to the end: the cameras now in sight start, those that left stream on for the grace.
    list()->verticalScrollBar()->setValue(list()->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitUntil([&] {
        int n = 0;
        for (TCameraView* v : views())
            n += WidgetCanBeSeen(v) && v->streaming() ? 1 : 0;
        return n == seen();
    }));
    for (TCameraView* v : first)
        EXPECT_TRUE(v->streaming());
    clock.advance(kCameraStreamGraceMs - 1);
    for (TCameraView* v : first)
        EXPECT_TRUE(v->streaming());
    clock.advance(1);
    EXPECT_TRUE(streamingAsSeen());
    for (TCameraView* v : first)
        EXPECT_FALSE(v->streaming());

    // Another page pushed over it: its cameras stop after the grace too.
    stack->PushPage(other, false);
    ASSERT_EQ(stack->pagesL.size(), 2);
    clock.advance(kCameraStreamGraceMs);
    EXPECT_EQ(streaming(), 0);
    // Back on the page: its refresh poll starts the cameras in sight again.
    stack->popPage();
    stack->top()->RefreshValues(nullptr);
    ASSERT_TRUE(waitUntil([&] { return streaming() > 0 && streamingAsSeen(); }));
}
