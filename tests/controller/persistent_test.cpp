// A real controller object on the link's connector against a controller on loopback: connect,
// poll, write, pushed status, and a changed configuration reported by the persistent start.
#include "mivofakes.h"

#include "link/connectorsocket.h"
#include "link/conthread.h"
#include "link/linkservices.h"
#include "support/testcontroller.h"

#include "support/testmivo.h"
#include "support/testutil.h"

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>

namespace {

TEST(RequestFraming, AValueReadIsFramedByteForByte)
{
    TTestMivo m(nullptr, [](QObject*) { return std::make_unique<FakeConnector>(); });
    auto acc = std::make_unique<TzarvoSettings>();
    acc->MD5 = "abc";
    m.editAccountList().push_back(std::move(acc));
    QObject s;
    auto* con = static_cast<FakeConnector*>(m.zarvoConnector.get());
    m.getValueForGroup("1/1/1", &s, 0);
    m.setValueForGroup("1/2/3", "1", "on", &s);
    ASSERT_EQ(con->sent.size(), 2u);
    const TzarvoRequest* r = con->sent[0].req;
    EXPECT_EQ(ConnectorFraming::BuildRequest(
                  r->postcom, r->postver, r->postsubver, &r->postbody, "GETNEW", "user", "secret", "key"),
        QByteArray(
            "POST /iphone/status\r\nContent-Length: 72\r\nAppToken: GETNEW\r\nUser-Agent: ZArvo/1.0\r\n"
            "\r\nusername=user\r\npassword=secret\r\nsk=key\r\nversion=2\r\nmd5=abc\r\nid=1/1/1\r\n\r\n"));
    r = con->sent[1].req;
    EXPECT_EQ(ConnectorFraming::BuildRequest(
                  r->postcom, r->postver, r->postsubver, &r->postbody, "T", "u", "p", "k"),
        QByteArray("POST /iphone/send\r\nContent-Length: 82\r\nAppToken: T\r\nUser-Agent: ZArvo/1.0\r\n\r\n"
                   "username=u\r\npassword=p\r\nsk=k\r\nversion=2\r\nmd5=abc\r\ngroup=1/2/3\r\neis=1\r\n"
                   "value=on\r\n\r\n"));
}

class PersistentConnection : public ::testing::Test {
protected:
    TestController controller;
    DialogRecorder dialogs;
    TzarvoLanguages words;
    TzarvoTheme theme;
    std::unique_ptr<TMivo> mivo;

    void SetUp() override
    {
        InstallLinkServices(TLinkConfig());
        mivo = MakeMivo(nullptr, dialogs.services(), words, TLinkConfig(), theme);
        auto acc = std::make_unique<TzarvoSettings>();
        acc->setLocal(QStringLiteral("127.0.0.1:%1").arg(controller.port()));
        acc->Username = "user";
        acc->Password = "secret1";
        acc->SharedKey = "key";
        acc->MD5 = "abc";
        acc->appcert = controller.fingerprint();
        mivo->editAccountList().push_back(std::move(acc));
    }
    void TearDown() override
    {
        mivo->Disconnect();
        mivo.reset();
    }
};

TEST_F(PersistentConnection, PollWritePushAndChangedConfiguration)
{
    controller.startStatus = 202;
    controller.answer = [](const QString& path, const QString&) -> QByteArray {
        if (path == QLatin1String("/iphone/mstatus"))
            return "id: 1/1/1\r\nvalue: 5\r\nid: 1/1/2\r\nvalue: 0\r\n";
        return QByteArray();
    };
    auto* layout = new FakeLayout;
    mivo->setLayout(layout);
    layout->watch(mivo->statusBus());

    mivo->Reconnect();
    ASSERT_TRUE(testutil::waitUntil([&] { return mivo->connected; }, 15000));
    EXPECT_EQ(mivo->currentStatus, TConnectionStatus::Connected);
    ASSERT_EQ(dialogs.questions().size(), 1); // warning 3: the controller has another configuration
    EXPECT_TRUE(dialogs.questions()[0].startsWith("The configuration in your zarvo is not the same"));

    FakeCell a, b;
    mivo->initMultiRequest();
    mivo->getValueForGroup("1/1/1", &a, 1);
    mivo->getValueForGroup("1/1/2", &b, 2);
    mivo->doMultiRequest();
    ASSERT_TRUE(testutil::waitUntil([&] { return !a.got.isEmpty() && !b.got.isEmpty(); }, 15000));
    EXPECT_EQ(a.got, QStringList {"1/1/1=5/1"});
    EXPECT_EQ(b.got, QStringList {"1/1/2=0/2"});

    mivo->setValueForGroup("1/1/3", "1", "1", nullptr);
    ASSERT_TRUE(testutil::waitUntil([&] { return controller.requests().size() == 2; }, 15000));
    EXPECT_EQ(controller.requests()[1],
        "/iphone/send|username=user\r\npassword=secret1\r\nsk=key\r\nversion=2\r\nmd5=abc\r\n"
        "group=1/1/3\r\neis=1\r\nvalue=1\r\n\r\n");

    controller.push("S 12 I 1");
    ASSERT_TRUE(testutil::waitUntil([&] { return !layout->status.isEmpty(); }, 15000));
    EXPECT_EQ(layout->status.join('\n').trimmed(), "S 12 I 1");
    EXPECT_TRUE(testutil::waitUntil([&] { return mivo->outstandingCount() == 0; }, 15000));
}

// A controller that pushes status without end, never pausing between blocks: the user's
// commands still go out (each one waits for the end of a block, never for the end of the flood),
// and the values it pushed reach the pages meanwhile.
TEST_F(PersistentConnection, CommandsGoOutUnderAStatusFloodThatNeverPauses)
{
    // Counts what reaches the pages instead of keeping it.
    struct CountingLayout : FakeLayout {
        int count = 0;
        void onBlock(const QString&) override { ++count; }
    };
    // Held by value: the controller's thread may ask for one more block after the test ends.
    controller.unsolicitedBlock = [block = testutil::statusFlood(3000)] { return block; };
    auto* layout = new CountingLayout;
    mivo->setLayout(layout);
    layout->watch(mivo->statusBus());
    mivo->Reconnect();
    ASSERT_TRUE(testutil::waitUntil([&] { return mivo->connected; }, 15000));
    ASSERT_TRUE(testutil::waitUntil([&] { return layout->count >= 3; }, 15000)) << "no flood";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const qsizetype before = controller.requests().size();
        mivo->setValueForGroup(QStringLiteral("1/1/%1").arg(i), "1", "1", nullptr);
        EXPECT_TRUE(testutil::waitUntil([&] { return controller.requests().size() > before; }, 10000))
            << "the command waits for the end of the flood";
    }
    EXPECT_TRUE(controller.unsolicitedOn.load()) << "the flood stopped on its own";
    controller.unsolicitedOn = false;
    EXPECT_TRUE(testutil::waitUntil([&] { return mivo->outstandingCount() == 0; }, 15000));
}

// A flood of ids that never repeat while the pages take their time over each status: the
// status waiting for the UI thread grows to its cap, and reaches the pages in slices, the UI
// thread free for other work between them.
TEST_F(PersistentConnection, PushedStatusReachesABusyPageInSlices)
{
    struct SlowLayout : FakeLayout {
        qsizetype largest = 0;
        int slices = 0;
        void onBlock(const QString& s) override
        {
            largest = std::max(largest, s.size());
            ++slices;
            // A page with many cells to route every line to.
            QElapsedTimer busy;
            busy.start();
            while (busy.elapsed() < 20) { }
        }
    };
    // Shared: the controller's thread may ask for one more block after the test's frame is gone.
    auto next = std::make_shared<std::atomic<int>>(0);
    controller.unsolicitedBlock = [next] {
        QByteArray b;
        for (int i = 0; i < 3000; ++i)
            b += "S 9/" + QByteArray::number((*next)++) + " 1.001 1\r\n";
        return b;
    };
    auto* layout = new SlowLayout;
    mivo->setLayout(layout);
    layout->watch(mivo->statusBus());
    mivo->Reconnect();
    ASSERT_TRUE(testutil::waitUntil([&] { return mivo->connected; }, 15000));
    ASSERT_TRUE(testutil::waitUntil([&] { return layout->slices >= 40; }, 30000));
    // A slice is whole lines: the bound and at most the line break it left out.
    EXPECT_LE(layout->largest, TzarvoConThread::kStatusSliceChars);
    // A tap meanwhile waits for one slice at most.
    const int before = layout->slices;
    int slicesBeforeTap = -1;
    QMetaObject::invokeMethod(
        mivo.get(), [&] { slicesBeforeTap = layout->slices - before; }, Qt::QueuedConnection);
    ASSERT_TRUE(testutil::waitUntil([&] { return slicesBeforeTap >= 0; }, 15000));
    EXPECT_LE(slicesBeforeTap, 1);
    controller.unsolicitedOn = false;
}

} // namespace
