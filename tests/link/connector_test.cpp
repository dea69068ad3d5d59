// The connector and its connection threads against loopback controllers: the race, requests on
// the standing connection and one-shot, pushed status, lost and silent controllers, rejected
// certificates, and that every thread ends and is freed.
#include "base/hash.h"
#include "base/log.h"
#include "base/request.h"
#include "link/connector.h"
#include "link/httpengine.h"
#include "link/linkclock.h"
#include "link/linkconfig.h"
#include "link/linkservices.h"
#include "link/settings.h"
#include "link/statusbacklog.h"
#include "linkclocktest.h"
#include "linkdevice.h"
#include "support/codeprinters.h"
#include "support/loopbackpeers.h"
#include "support/testutil.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace linktest;
using testutil::waitUntil;

namespace {

// A port on 127.0.0.1 where nobody listens.
int closedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

int osThreadCount()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    return -1;
}

// Waits for pred without running the event loop (the UI thread busy elsewhere); generous
// deadline, false when it passed.
bool busyUntil(const std::function<bool()>& pred, int timeoutMs = 30000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        // A step of real time: the connection thread looks at each step of the test's clock.
        QThread::msleep(1);
    }
    return true;
}

struct Events {
    QList<QString> succeeded;
    QList<std::tuple<int, int, QString>> failed;
    QList<QString> disconnected;
    QList<QString> status;
    QList<TzarvoRequest*> answered;
    QList<TzarvoRequest*> requestFailed;
    int sslFails = 0;
    int settingsChanged = 0;

    void bind(TzarvoConnector& c)
    {
        c.onConnectionSucces
            = [this](int sc, const QString& s) { succeeded << QStringLiteral("%1 %2").arg(sc).arg(s); };
        c.onConnectionFailed
            = [this](int en, int sc, const QString& s) { failed << std::make_tuple(en, sc, s); };
        c.onConnectionDisconnected = [this](const QString& s) { disconnected << s; };
        c.onStatusData = [this](const QString& s) { status << s; };
        c.onRequestSucces = [this](TzarvoRequest* r) { answered << r; };
        c.onRequestFailed = [this](TzarvoRequest* r) { requestFailed << r; };
        c.onSSLFail = [this] { ++sslFails; };
        c.onSettingsChanged = [this] { ++settingsChanged; };
    }
};

std::unique_ptr<TzarvoRequest> request(const QString& path, const QString& body = QString())
{
    auto r = std::make_unique<TzarvoRequest>();
    r->postcom = path;
    r->postver = 2;
    if (!body.isEmpty())
        r->postbody = QStringList {body};
    return r;
}

class Link : public ::testing::Test {
protected:
    void SetUp() override
    {
        config.replyTimeoutMs = 1500;
        config.relayTimeoutMs = 1500;
        account.Username = QStringLiteral("anna");
        account.Password = QStringLiteral("pw");
        account.SharedKey = QStringLiteral("sk");
        remake();
    }
    void TearDown() override
    {
        if (connector) {
            connector->Disconnect();
            connector->CloseCon();
            connector.reset();
        }
        // Every connection thread ends once its connector is gone.
        EXPECT_TRUE(settled());
        InstallLinkServices(TLinkConfig());
    }
    void trust(const LinkDevice& c) { account.appcert = c.cert()->fingerprintHex(); }
    void local(const LinkDevice& c)
    {
        account.LocalHost = QStringLiteral("127.0.0.1");
        account.LocalPort = c.port();
    }
    void remote(const LinkDevice& c)
    {
        account.RemoteHost = QStringLiteral("127.0.0.1");
        account.RemotePort = c.port();
    }
    // Every connection thread has ended and what it handed to this thread has run: nothing
    // more can be reported after this.
    static bool settled()
    {
        return waitUntil([] { return TzarvoConThread::LiveCount() == 0; }, 10000) && testutil::flushPosted();
    }
    bool connect()
    {
        connector->Connect();
        return waitUntil([&] { return !events.succeeded.isEmpty() || !events.failed.isEmpty(); });
    }
    // A new connector going by config, and the web service's transport with it.
    void remake()
    {
        InstallLinkServices(config);
        connector = std::make_unique<TzarvoConnector>(config, nullptr, onClock_ ? clock : nullptr);
        connector->settings = &account;
        events.bind(*connector);
    }
    // A connector whose connections keep time by clock: it moves only when the test says.
    void onClock()
    {
        onClock_ = true;
        remake();
    }

    const std::shared_ptr<TLinkManualClock> clock = std::make_shared<TLinkManualClock>();
    bool onClock_ = false;
    TLinkConfig config;
    TzarvoSettings account;
    std::unique_ptr<TzarvoConnector> connector;
    Events events;
};

} // namespace

TEST_F(Link, LocalSideWins)
{
    LinkDevice ctl;
    trust(ctl);
    local(ctl);
    ASSERT_TRUE(connect());
    EXPECT_EQ(events.succeeded, QList<QString> {QStringLiteral("200 Connected")});
    EXPECT_EQ(connector->status, TConnectorStatus::Connected);
    EXPECT_TRUE(connector->local);
    EXPECT_TRUE(connector->activeCon);
    EXPECT_FALSE(connector->localCon);
    EXPECT_FALSE(connector->remoteCon);
    EXPECT_EQ(connector->deviceFirmware, 2006001);
    EXPECT_TRUE(events.failed.isEmpty()); // the missing remote side fails silently
}

TEST_F(Link, RemoteSideWinsAndLaterOneShotRequestsGoThere)
{
    LinkDevice ctl;
    trust(ctl);
    remote(ctl);
    account.LocalHost = QStringLiteral("127.0.0.1");
    account.LocalPort = closedPort();
    ASSERT_TRUE(connect());
    ASSERT_EQ(events.succeeded.size(), 1);
    EXPECT_FALSE(connector->local);
    EXPECT_TRUE(events.failed.isEmpty());

    auto r = request(QStringLiteral("/iphone/profiles"));
    connector->RequestEx(r.get(), false, 0);
    ASSERT_TRUE(waitUntil([&] { return !events.answered.isEmpty(); }));
    EXPECT_EQ(events.answered[0], r.get());
    EXPECT_EQ(r->requestResultString, QStringLiteral("ok:/iphone/profiles"));
    EXPECT_EQ(r->statusCode, 200);
    EXPECT_TRUE(connector->singleConnectors.empty());
}

TEST_F(Link, BothSidesFailWithTheRelayReasonFirst)
{
    SetHttpsPostImpl([](const QString&, const QByteArray&) { return HttpsPostResult {false, 500, {}, {}}; });
    account.LocalHost = QStringLiteral("127.0.0.1");
    account.LocalPort = closedPort();
    account.RemoteHost = QStringLiteral("box");
    account.useZCS = true;
    ASSERT_TRUE(connect());
    ASSERT_TRUE(settled());
    ASSERT_EQ(events.failed.size(), 1);
    EXPECT_EQ(events.failed[0], std::make_tuple(111, 98, QStringLiteral("Could not connect.")));
    EXPECT_EQ(connector->status, TConnectorStatus::Connecting);
}

TEST_F(Link, RemoteSideThroughTheRelay)
{
    LinkDevice ctl;
    trust(ctl);
    std::unique_ptr<FakeRelay> relay;
    SetHttpsPostImpl([&](const QString&, const QByteArray&) {
        return HttpsPostResult {true, 200,
            QStringLiteral("%1 1 9 127.0.0.1 %2").arg(QString(64, QLatin1Char('B'))).arg(relay->port()), {}};
    });
    account.RemoteHost = QStringLiteral("box.example");
    account.useZCS = true;
    account.cliID = 77;

    relay = std::make_unique<FakeRelay>(QList<QByteArray> {"OK"}, ctl.port());
    ASSERT_TRUE(connect());
    ASSERT_EQ(events.succeeded.size(), 1);
    EXPECT_FALSE(connector->local);
    EXPECT_EQ(relay->hellos().size(), 1);
    EXPECT_EQ(qFromLittleEndian<qint32>(relay->hellos()[0].constData() + 16), 9);
    EXPECT_EQ(qFromLittleEndian<qint64>(relay->hellos()[0].constData() + 36), 77);

    // A one-shot request afterwards takes the same road.
    auto r = request(QStringLiteral("/iphone/profiles"));
    connector->RequestEx(r.get(), false, 0);
    ASSERT_TRUE(waitUntil([&] { return !events.answered.isEmpty(); }));
    EXPECT_EQ(relay->hellos().size(), 2);

    // A relay that refuses ends the race with its number, not in silence.
    connector->Disconnect();
    relay = std::make_unique<FakeRelay>(QList<QByteArray> {"NO"}, ctl.port());
    events.succeeded.clear();
    ASSERT_TRUE(connect());
    ASSERT_EQ(events.failed.size(), 1);
    EXPECT_EQ(std::get<0>(events.failed[0]), -2);
}

TEST_F(Link, NoHostAtAll)
{
    connector->Connect();
    // Reported at once, on the caller's thread.
    ASSERT_EQ(events.failed.size(), 1);
    EXPECT_EQ(events.failed[0], std::make_tuple(0, 0, QStringLiteral("Could not connect.")));
    EXPECT_EQ(TzarvoConThread::LiveCount(), 0);
    ASSERT_TRUE(testutil::flushPosted());
    EXPECT_EQ(events.failed.size(), 1);
}

TEST_F(Link, TheSideThatLostTheRaceGivesUpItsHandshake)
{
    // The remote side hangs in its handshake far longer than the test waits.
    Server mute([](Conn& c) { c.waitClosed(30000); });
    config.connectTimeoutMs = 30000;
    remake();
    LinkDevice ctl;
    trust(ctl);
    local(ctl);
    account.RemoteHost = QStringLiteral("127.0.0.1");
    account.RemotePort = mute.port();
    // The local side wins only once the remote one is in its handshake.
    ctl.holdStarts(true);
    connector->Connect();
    ASSERT_TRUE(waitUntil([&] { return mute.accepted() == 1; }));
    std::weak_ptr<TzarvoConThread> loser = connector->remoteCon;
    ctl.holdStarts(false);
    ASSERT_TRUE(waitUntil([&] { return !events.succeeded.isEmpty(); }));
    EXPECT_TRUE(connector->local);
    ASSERT_TRUE(waitUntil([&] { return TzarvoConThread::LiveCount() == 1; }));
    // The last owner of the losing thread may let go a moment after it stopped counting.
    EXPECT_TRUE(waitUntil([&] { return loser.expired(); }));
    EXPECT_EQ(events.succeeded.size(), 1);
    EXPECT_TRUE(events.failed.isEmpty());
    EXPECT_TRUE(events.disconnected.isEmpty());
    EXPECT_EQ(connector->status, TConnectorStatus::Connected);
}

TEST_F(Link, ARaceLostBeforeItsRunBeganStillGivesUpTheHandshake)
{
    // On a busy machine the winner's Terminate may reach the loser before its run has begun.
    Server mute([](Conn& c) { c.waitClosed(30000); });
    config.connectTimeoutMs = 30000;
    remake();
    auto loser = TzarvoConThread::Create(config);
    loser->Host = QStringLiteral("127.0.0.1");
    loser->Port = mute.port();
    loser->Terminate();
    loser->startPersistant();
    EXPECT_TRUE(TzarvoConThread::WaitFinished({loser.get()}, 5000));
    EXPECT_FALSE(loser->isConnected());
}

TEST_F(Link, ARequestDuringTheRaceIsNotSent)
{
    LinkDevice ctl;
    trust(ctl);
    local(ctl);
    connector->Connect();
    auto r = request(QStringLiteral("/iphone/send"));
    connector->RequestEx(r.get(), true, 0);
    ASSERT_TRUE(waitUntil([&] { return !events.succeeded.isEmpty(); }));
    // A later request on the same connection: had the first one been kept, it would go out
    // and be answered before this one.
    auto later = request(QStringLiteral("/iphone/later"));
    connector->RequestEx(later.get(), true, 0);
    ASSERT_TRUE(waitUntil([&] { return !events.answered.isEmpty(); }));
    const QList<CtlRequest> seen = ctl.requestLog();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last().command, QStringLiteral("/iphone/later"));
    for (const CtlRequest& q : seen.mid(0, seen.size() - 1))
        EXPECT_EQ(q.command, QStringLiteral("setPC"));
    EXPECT_EQ(events.answered, QList<TzarvoRequest*> {later.get()});
    EXPECT_TRUE(events.requestFailed.isEmpty());
}

TEST_F(Link, PersistentRequestsWithRepliesSplitAnywhere)
{
    LinkDevice ctl;
    trust(ctl);
    local(ctl);
    ctl.persistentAnswer = [](const CtlRequest& q) {
        return PersistentReply(200, "Grüße §1 " + q.body.right(11), "SimuStatus: Playback\r\n");
    };
    ASSERT_TRUE(connect());
    const QByteArray sample = PersistentReply(200, "Grüße §1 version=2", "SimuStatus: Playback\r\n");
    const int marker = int(sample.indexOf(kEndMarker));
    // Inside "ü", inside both "§" of the end marker, between the marker and the ready signal.
    const std::vector<std::vector<int>> splitSets = {
        {}, {int(sample.indexOf("\xC3\xBC")) + 1}, {marker + 1, marker + 12}, {marker + 13}, {marker + 15}};
    for (const auto& splits : splitSets) {
        ctl.splits = splits;
        auto r = request(QStringLiteral("/iphone/mstatus"), QStringLiteral("version=2"));
        events.answered.clear();
        connector->RequestEx(r.get(), true, 0);
        ASSERT_TRUE(waitUntil([&] { return !events.answered.isEmpty(); })) << splits.size();
        EXPECT_EQ(r->statusCode, 200);
        EXPECT_EQ(r->contentType, 1);
        EXPECT_TRUE(r->simuPlayback);
        EXPECT_EQ(r->requestResultString, QStringLiteral("Grüße §1 version=2\r\n"));
    }
    // One connection carried all of them.
    EXPECT_EQ(ctl.connections(), 1);
}

TEST_F(Link, AReplyThatCompletesNothingFailsItsRequestAndTheConnectionGoesOn)
{
    LinkDevice ctl;
    trust(ctl);
    local(ctl);
    ctl.persistentAnswer = [](const CtlRequest& q) -> QByteArray {
        if (q.command == QLatin1String("/iphone/good"))
            return PersistentReply(200, "fine");
        if (q.command == QLatin1String("/iphone/nobody"))
            return "HTTP/1.1 200 OK\r\nServer: ZArvo Server/1.0\r\nfine" + kEndMarker + "NEXTCOMMAND";
        if (q.command == QLatin1String("/iphone/longstatus"))
            return "HTTP/1.1 1234567 OK\r\n\r\nfine" + kEndMarker + "NEXTCOMMAND";
        return "no reply at all" + kEndMarker + "NEXTCOMMAND";
    };
    ASSERT_TRUE(connect());
    for (const char* command : {"/iphone/nobody", "/iphone/longstatus", "/iphone/garbage"}) {
        auto bad = request(QString::fromLatin1(command));
        auto good = request(QStringLiteral("/iphone/good"));
        events.requestFailed.clear();
        events.answered.clear();
        connector->RequestEx(bad.get(), true, 0);
        connector->RequestEx(good.get(), true, 0);
        // Without an answer the request would wait for ever: nothing times it out any more.
        ASSERT_TRUE(waitUntil([&] { return !events.answered.isEmpty(); })) << command;
        EXPECT_EQ(events.requestFailed, QList<TzarvoRequest*> {bad.get()}) << command;
        EXPECT_EQ(bad->ErrorNr, 109) << command;
        EXPECT_EQ(events.answered, QList<TzarvoRequest*> {good.get()}) << command;
    }
    EXPECT_TRUE(events.disconnected.isEmpty());
    EXPECT_EQ(ctl.connections(), 1);
}

TEST_F(Link, RequestsQueuedAtOnceGoOutInOrderEachWithItsOwnReply)
{
    LinkDevice ctl;
    trust(ctl);
    local(ctl);
    ASSERT_TRUE(connect());
    std::vector<std::unique_ptr<TzarvoRequest>> queued;
    for (int i = 0; i < 6; ++i) {
        queued.push_back(request(QStringLiteral("/iphone/get%1").arg(i)));
        connector->RequestEx(queued.back().get(), true, 0);
    }
    ASSERT_TRUE(waitUntil([&] { return events.answered.size() == 6; }));
    const QList<CtlRequest> seen = ctl.requestLog();
    ASSERT_EQ(seen.size(), 7); // after the persistent start
    for (int i = 0; i < 6; ++i) {
        const QString command = QStringLiteral("/iphone/get%1").arg(i);
        EXPECT_EQ(seen[i + 1].command, command);
        EXPECT_EQ(events.answered[i], queued[size_t(i)].get());
        EXPECT_EQ(queued[size_t(i)]->requestResultString, QStringLiteral("ok:") + command);
    }
    EXPECT_TRUE(events.requestFailed.isEmpty());
}

TEST_F(Link, RequestsOfEverySizeOnAnIdleConnectionGoOutWholeEachWithItsOwnReply)
{
    LinkDevice ctl;
    trust(ctl);
    local(ctl);
    ctl.persistentAnswer = [](const CtlRequest& q) {
        return PersistentReply(200, q.command.toUtf8() + " " + QByteArray::number(q.body.size()));
    };
    ASSERT_TRUE(connect());
    // Small ones, around one TLS record, and more than the connection takes at once.
    for (const int size : {0, 1000, 16 * 1024 - 300, 16 * 1024 + 1, 3 * 1024 * 1024}) {
        const QString body = size ? QString(size, QLatin1Char('a' + size % 26)) : QString();
        auto r = request(QStringLiteral("/iphone/put%1").arg(size), body);
        events.answered.clear();
        connector->RequestEx(r.get(), true, 0);
        ASSERT_TRUE(waitUntil([&] { return !events.answered.isEmpty(); }, 10000)) << size;
        EXPECT_EQ(events.answered, QList<TzarvoRequest*> {r.get()}) << size;
        const CtlRequest seen = ctl.requestLog().last();
        EXPECT_EQ(seen.command, r->postcom) << size;
        EXPECT_EQ(seen.contentLength, seen.body.size()) << size;
        EXPECT_TRUE(seen.body.endsWith("version=2\r\n" + body.toUtf8() + "\r\n")) << size;
        EXPECT_EQ(r->requestResultString, QStringLiteral("%1 %2").arg(r->postcom).arg(seen.body.size()))
            << size;
    }
    EXPECT_TRUE(events.requestFailed.isEmpty());
    EXPECT_EQ(ctl.connections(), 1);
}

TEST_F(Link, AReplyIsNotHeldBackBehindASlowOne)
{
    LinkDevice ctl;
    trust(ctl);
    local(ctl);
    // Let go by the test, or by its end.
    std::promise<void> open;
    const std::shared_future<void> opened = open.get_future().share();
    ctl.persistentAnswer = [opened](const CtlRequest& q) {
        // The second request hangs until the test lets it go; the third waits behind it.
        if (q.command.endsWith(QLatin1String("slow")))
            opened.wait_for(std::chrono::seconds(10));
        return PersistentReply(200, "ok:" + q.command.toUtf8());
    };
    ASSERT_TRUE(connect());
    auto quick = request(QStringLiteral("/iphone/quick"));
    auto slow = request(QStringLiteral("/iphone/slow"));
    auto after = request(QStringLiteral("/iphone/after"));
    for (TzarvoRequest* r : {quick.get(), slow.get(), after.get()})
        connector->RequestEx(r, true, 0);
    ASSERT_TRUE(waitUntil([&] { return !events.answered.isEmpty(); }));
    EXPECT_EQ(events.answered, QList<TzarvoRequest*> {quick.get()});
    open.set_value();
    ASSERT_TRUE(waitUntil([&] { return events.answered.size() == 3; }));
    EXPECT_EQ(events.answered, (QList<TzarvoRequest*> {quick.get(), slow.get(), after.get()}));
}

TEST_F(Link, PushedStatusArrivesAndBlocksTakenTogetherAreJoined)
{
    LinkDevice ctl;
    trust(ctl);
    local(ctl);
    ASSERT_TRUE(connect());
    ctl.push("S 12 1.001 1");
    ASSERT_TRUE(waitUntil([&] { return !events.status.isEmpty(); }));
    EXPECT_EQ(events.status, QList<QString> {QStringLiteral("S 12 1.001 1")});
    events.status.clear();

    // Two blocks arrive while the UI thread is busy (no event loop): one hand-over carries both.
    const std::shared_ptr<TzarvoConThread> thread = connector->activeCon;
    ASSERT_TRUE(thread);
    const quint64 blocksBefore = thread->statusBlocksRead();
    ctl.push("S 1 x 1" + kEndMarker + "#G 1/1/1 1.001 0");
    EXPECT_TRUE(busyUntil([&] { return thread->statusBlocksRead() >= blocksBefore + 2; }));
    ASSERT_TRUE(waitUntil([&] { return !events.status.isEmpty(); }));
    ASSERT_TRUE(testutil::flushPosted());
    EXPECT_EQ(events.status, QList<QString> {QStringLiteral("S 1 x 1\nG 1/1/1 1.001 0")});
    EXPECT_GT(ctl.keepAlives(), 0);
}

// ---- replies read on the UI thread ----

namespace {
// Requests on an idle standing connection go out from the UI thread, and their replies are read
// there while the connection thread sleeps: probes until one took that way.
bool probeUntilReadOnUi(TzarvoConnector& c, Events& events)
{
    const std::shared_ptr<TzarvoConThread> thread = c.activeCon;
    if (!thread)
        return false;
    const quint64 before = thread->repliesReadOnUi();
    auto probe = request(QStringLiteral("/probe"));
    for (int i = 0; i < 50 && thread->repliesReadOnUi() == before; ++i) {
        const qsizetype answered = events.answered.size();
        c.RequestEx(probe.get(), true, 0);
        if (!waitUntil([&] { return events.answered.size() > answered; }))
            return false;
    }
    events.answered.clear();
    return thread->repliesReadOnUi() > before;
}
} // namespace

TEST_F(Link, WhatArrivesWithAReplyReadOnTheUiThreadKeepsItsOrder)
{
    const QByteArray status = "#S 5 1.001 1" + kEndMarker;
    const QByteArray reply = PersistentReply(200, "done");
    struct Case {
        const char* what;
        QByteArray answer;
        bool closeAfter;
        std::vector<int> splits;
        QStringList seen;
    };
    const std::vector<Case> cases = {
        {"the reply alone", reply, false, {}, {"answered done"}},
        {"a status block behind it", reply + status, false, {}, {"answered done", "status S 5 1.001 1"}},
        {"a status block before it", status + reply, false, {}, {"status S 5 1.001 1", "answered done"}},
        {"the reply in pieces", reply, false, {9, 30}, {"answered done"}},
        {"the connection closing behind it", reply, true, {}, {"answered done", "disconnected"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events = Events();
        LinkDevice ctl;
        ctl.persistentWriter = [&](Conn& conn, const CtlRequest& r) {
            if (r.command != QLatin1String("/iphone/case")) {
                conn.write(PersistentReply(200, "ok"));
                return;
            }
            conn.writeSplit(c.answer, c.splits);
            if (c.closeAfter)
                conn.close();
        };
        trust(ctl);
        local(ctl);
        ASSERT_TRUE(connect());
        ASSERT_TRUE(probeUntilReadOnUi(*connector, events));
        QStringList seen;
        connector->onRequestSucces
            = [&](TzarvoRequest* r) { seen << QStringLiteral("answered ") + r->requestResultString; };
        connector->onRequestFailed = [&](TzarvoRequest*) { seen << QStringLiteral("failed"); };
        connector->onStatusData = [&](const QString& s) { seen << QStringLiteral("status ") + s; };
        connector->onConnectionDisconnected = [&](const QString&) { seen << QStringLiteral("disconnected"); };
        auto r = request(QStringLiteral("/iphone/case"));
        connector->RequestEx(r.get(), true, 0);
        ASSERT_TRUE(waitUntil([&] { return seen.size() >= c.seen.size(); }));
        connector->Disconnect();
        ASSERT_TRUE(settled());
        EXPECT_EQ(seen.mid(0, c.seen.size()), c.seen);
        events.bind(*connector);
    }
}

TEST_F(Link, AReplyTheBusyUiThreadCannotReadIsReadByTheConnectionInItsTime)
{
    onClock();
    LinkDevice ctl;
    trust(ctl);
    local(ctl);
    ASSERT_TRUE(connect());
    ASSERT_TRUE(probeUntilReadOnUi(*connector, events));
    const std::shared_ptr<TzarvoConThread> thread = connector->activeCon;
    const quint64 onUi = thread->repliesReadOnUi();
    auto r = request(QStringLiteral("/iphone/status"));
    connector->RequestEx(r.get(), true, 0);
    // The UI thread stays busy: the connection thread takes the socket back when its wait ends
    // and reads the reply itself.
    ASSERT_TRUE(busyUntil([&] { return ctl.requestLog().last().command == r->postcom; }));
    const quint64 waits = thread->loopWaits();
    clock->advance(100);
    ASSERT_TRUE(busyUntil([&] { return thread->loopWaits() > waits; }));
    ASSERT_TRUE(waitUntil([&] { return !events.answered.isEmpty(); }));
    EXPECT_EQ(events.answered[0], r.get());
    EXPECT_EQ(r->requestResultString, QStringLiteral("ok:/iphone/status"));
    EXPECT_EQ(thread->repliesReadOnUi(), onUi);
    EXPECT_TRUE(events.requestFailed.isEmpty());
}

TEST_F(Link, LostConnectionReportsOnceAndRequestsGoOneShotAfterwards)
{
    LinkDevice ctl;
    trust(ctl);
    local(ctl);
    ASSERT_TRUE(connect());
    ctl.dropAll();
    ASSERT_TRUE(waitUntil([&] { return !events.disconnected.isEmpty(); }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(events.disconnected, QList<QString> {QStringLiteral("Disconnected")});
    EXPECT_EQ(connector->status, TConnectorStatus::Connected); // the value poll keeps running
    EXPECT_FALSE(connector->activeCon);

    auto r = request(QStringLiteral("/iphone/status"));
    connector->RequestEx(r.get(), true, 0);
    ASSERT_TRUE(waitUntil([&] { return !events.answered.isEmpty(); }));
    EXPECT_EQ(r->requestResultString, QStringLiteral("ok:/iphone/status"));
}

TEST_F(Link, TheConnectorMayDieWhileItsDisconnectionIsReported)
{
    LinkDevice ctl;
    trust(ctl);
    local(ctl);
    ASSERT_TRUE(connect());
    struct Seen {
        std::unique_ptr<TzarvoConnector>* connector;
        std::weak_ptr<TConListener> listener;
        bool listenerLived = false;
    } seen {&connector, connector->Listener};
    connector->onConnectionDisconnected = [s = &seen](const QString&) {
        // This handler is part of the connector: nothing of it is touched once that is gone.
        Seen* const st = s;
        // A question shown here runs a nested loop, in which the window owning the connector
        // may close.
        QTimer::singleShot(0, [st] { st->connector->reset(); });
        waitUntil([st] { return !*st->connector; });
        // The report that called us goes on after we return.
        st->listenerLived = !st->listener.expired();
    };
    ctl.dropAll();
    ASSERT_TRUE(waitUntil([&] { return !connector; }));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(seen.listenerLived);
}

TEST_F(Link, AControllerThatStopsAnsweringEndsTheConnectionAndFailsTheRequest)
{
    onClock();
    LinkDevice ctl;
    trust(ctl);
    local(ctl);
    ASSERT_TRUE(connect());
    ctl.silent = true;
    auto r = request(QStringLiteral("/iphone/status"));
    connector->RequestEx(r.get(), true, 0);
    ASSERT_TRUE(waitUntil([&] { return ctl.requestLog().last().command == r->postcom; }));
    const qint64 start = clock->nowMs();
    ASSERT_TRUE(AdvanceUntil(*clock, [&] { return !events.requestFailed.isEmpty(); }));
    // Not before its time (the keep-alives meanwhile get no answer either), and on this clock.
    EXPECT_GE(clock->nowMs() - start, 1500);
    EXPECT_LT(clock->nowMs() - start, 10000);
    EXPECT_EQ(events.requestFailed[0], r.get());
    EXPECT_EQ(r->ErrorNr, 103);
    // The disconnection came first, while the thread was still the active one.
    EXPECT_EQ(events.disconnected.size(), 1);
}

TEST_F(Link, DisconnectHandsBackWhatTheStandingConnectionStillCarried)
{
    LinkDevice ctl;
    trust(ctl);
    local(ctl);
    ASSERT_TRUE(connect());
    ctl.silent = true;
    auto first = request(QStringLiteral("/iphone/status"));
    auto second = request(QStringLiteral("/iphone/mstatus"));
    connector->RequestEx(first.get(), true, 0);
    connector->RequestEx(second.get(), true, 0);
    // The first is on the wire, the second waits behind it.
    ASSERT_TRUE(waitUntil([&] { return ctl.requestLog().last().command == first->postcom; }));
    connector->Disconnect();
    // Both come back at once, marked as handed back, and nothing more arrives about them.
    ASSERT_EQ(events.requestFailed.size(), 2);
    EXPECT_EQ(events.requestFailed[0], first.get());
    EXPECT_EQ(events.requestFailed[1], second.get());
    EXPECT_EQ(first->ErrorNr, kErrRequestHandedBack);
    EXPECT_EQ(second->ErrorNr, kErrRequestHandedBack);
    first.reset();
    second.reset();
    ASSERT_TRUE(settled());
    EXPECT_EQ(events.requestFailed.size(), 2);
    EXPECT_TRUE(events.answered.isEmpty());
}

TEST_F(Link, ARequestMadeWhileAHandedBackOneIsReportedIsNotLost)
{
    LinkDevice ctl;
    trust(ctl);
    local(ctl);
    ASSERT_TRUE(connect());
    ctl.silent = true;
    auto first = request(QStringLiteral("/iphone/status"));
    auto second = request(QStringLiteral("/iphone/retry"));
    connector->RequestEx(first.get(), true, 0);
    ASSERT_TRUE(waitUntil([&] { return ctl.requestLog().last().command == first->postcom; }));
    ctl.silent = false;
    // The handler sends again at once, as a controller object may.
    connector->onRequestFailed = [&](TzarvoRequest* r) {
        events.requestFailed << r;
        if (r == first.get())
            connector->RequestEx(second.get(), true, 0);
    };
    connector->Disconnect();
    ASSERT_EQ(events.requestFailed.size(), 1);
    ASSERT_TRUE(waitUntil([&] { return !events.answered.isEmpty() || events.requestFailed.size() > 1; }));
    EXPECT_EQ(events.answered, QList<TzarvoRequest*> {second.get()});
    EXPECT_EQ(second->requestResultString, QStringLiteral("ok:/iphone/retry"));
}

TEST_F(Link, RejectedCertificateOnTheRace)
{
    LinkDevice ctl;
    local(ctl);
    account.appcert = QString(64, QLatin1Char('0'));
    int changesBefore = events.settingsChanged;
    ASSERT_TRUE(connect());
    ASSERT_TRUE(settled());
    EXPECT_EQ(events.sslFails, 1);
    ASSERT_EQ(events.failed.size(), 1);
    EXPECT_EQ(std::get<0>(events.failed[0]), 101);
    // The code of the presented certificate reached the account before the failure.
    EXPECT_EQ(account.MVC, ConnectorFraming::ComputeMVC(ctl.cert()->fingerprintHex(), config));
    EXPECT_EQ(events.settingsChanged, changesBefore);

    // With the code typed by the user the next race accepts it and stores the fingerprint.
    account.manMVC = account.MVC;
    events.failed.clear();
    ASSERT_TRUE(connect());
    ASSERT_EQ(events.succeeded.size(), 1);
    EXPECT_EQ(account.appcert, ctl.cert()->fingerprintHex());
    EXPECT_EQ(events.settingsChanged, changesBefore + 1);
}

TEST_F(Link, UnknownCertificateIsLearntFromTheWebServiceOverVerifiedHttps)
{
    LinkDevice ctl;
    const KeyCertPtr ca = MakeCA(QStringLiteral("service root"));
    HttpServer service(
        [&](const HttpRequest& r, int) {
            const QByteArray body = r.requestLine.startsWith("POST /iphone/getAppCert.php")
                ? "OK " + ctl.cert()->fingerprintHex().toLatin1()
                : QByteArray("-1");
            return HttpReply(200, "OK", body,
                {"Content-Type: text/plain", "Content-Length: " + QByteArray::number(body.size())});
        },
        MakeLeaf(*ca, QStringLiteral("127.0.0.1")));
    QTemporaryDir dir;
    const QString caFile = dir.filePath(QStringLiteral("ca.pem"));
    QFile f(caFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ca->certPem());
    f.close();
    config.webServiceBase = service.url(QString());
    config.httpsCaFile = caFile;
    remake();
    local(ctl);
    account.RemoteHost = QStringLiteral("box.example");

    ASSERT_TRUE(connect());
    ASSERT_EQ(events.failed.size(), 1);
    EXPECT_EQ(std::get<0>(events.failed[0]), 101);
    EXPECT_EQ(events.sslFails, 1);
    EXPECT_EQ(account.appcert, ctl.cert()->fingerprintHex());
    ASSERT_EQ(service.requests().size(), 1);
    EXPECT_TRUE(service.requests()[0].body.contains("host=box.example&username=anna&password=pw"));

    events.failed.clear();
    ASSERT_TRUE(connect());
    EXPECT_EQ(events.succeeded.size(), 1);
}

TEST_F(Link, RejectedCertificateOnAOneShotRequestFailsItOnce)
{
    LinkDevice ctl;
    local(ctl);
    account.appcert = QString(64, QLatin1Char('0'));
    auto r = request(QStringLiteral("/iphone/serialget"));
    connector->RequestEx(r.get(), false, 1);
    ASSERT_TRUE(waitUntil([&] { return !events.requestFailed.isEmpty(); }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(events.requestFailed.size(), 1);
    EXPECT_EQ(r->statusCode, 88);
    EXPECT_EQ(events.sslFails, 1);
}

TEST_F(Link, OneShotRequestsWithoutHostOrWithBinaryReplies)
{
    auto r = request(QStringLiteral("/iphone/x"));
    connector->RequestS(r.get(), QString(), 2199, false, {}, {}, {}, {});
    ASSERT_EQ(events.requestFailed.size(), 1); // at once
    EXPECT_EQ(r->ErrorNr, 102);
    events.requestFailed.clear();
    connector->RequestEx(r.get(), false, 2); // the remote side has no host either
    ASSERT_EQ(events.requestFailed.size(), 1);
    EXPECT_EQ(r->ErrorNr, 102);

    LinkDevice ctl;
    ctl.oneShotAnswer
        = [](const CtlRequest&) { return OneShotReply(200, QByteArray("\x00\x01\x02", 3), "image/png"); };
    auto img = request(QStringLiteral("/iphone/image"));
    img->statusCode = 7;
    connector->RequestS(img.get(), QStringLiteral("127.0.0.1"), ctl.port(), false, QStringLiteral("u"),
        QStringLiteral("p"), QStringLiteral("k"), ctl.cert()->fingerprintHex());
    ASSERT_TRUE(waitUntil([&] { return !events.answered.isEmpty(); }));
    EXPECT_EQ(img->requestData, QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(img->statusCode, 7);
    // An explicit account check sends no app token of its own.
    EXPECT_EQ(ctl.requestLog().last().appToken, QStringLiteral("GETNEW"));
}

TEST_F(Link, BurstsOfOneShotRequestsAreAllAnsweredAndLeaveNoThreadsBehind)
{
    LinkDevice ctl;
    trust(ctl);
    local(ctl);
    ASSERT_TRUE(waitUntil([] { return TzarvoConThread::LiveCount() == 0; }));
    const int baseline = osThreadCount();
    // Threads of one burst are taken up again by the next.
    for (int burst = 0; burst < 3; ++burst) {
        events.answered.clear();
        std::vector<std::unique_ptr<TzarvoRequest>> shots;
        for (int i = 0; i < 8; ++i) {
            shots.push_back(request(QStringLiteral("/iphone/shot%1").arg(i)));
            connector->RequestEx(shots.back().get(), false, 1);
        }
        ASSERT_TRUE(waitUntil([&] { return events.answered.size() == 8; })) << burst;
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(shots[size_t(i)]->requestResultString, QStringLiteral("ok:/iphone/shot%1").arg(i));
        ASSERT_TRUE(waitUntil([] { return TzarvoConThread::LiveCount() == 0; })) << burst;
    }
    EXPECT_TRUE(events.requestFailed.isEmpty());
    // A couple of threads may wait for the next run; the rest have ended.
    EXPECT_TRUE(waitUntil([&] { return osThreadCount() <= baseline + 2; })) << osThreadCount() - baseline;
}

TEST_F(Link, NewAppTokenReachesTheConnectionsAccountNotTheCurrentOne)
{
    LinkDevice ctl;
    ctl.oneShotAnswer
        = [](const CtlRequest&) { return OneShotReply(200, "x", "text/plain", "AppToken: T-NEW\r\n"); };
    trust(ctl);
    local(ctl);
    auto r = request(QStringLiteral("/iphone/x"));
    connector->RequestEx(r.get(), false, 1);
    TzarvoSettings other; // the current account changes before the hand-over runs
    connector->settings = &other;
    ASSERT_TRUE(waitUntil([&] { return !events.answered.isEmpty(); }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(account.AppToken, QStringLiteral("T-NEW"));
    EXPECT_TRUE(other.AppToken.isEmpty());
    EXPECT_EQ(events.settingsChanged, 1);

    // The new token is a secret of the log from now on.
    QTemporaryDir logDir;
    const QString logPath = logDir.filePath(QStringLiteral("log.txt"));
    OpenLogFile(logPath);
    Log(QStringLiteral("token T-NEW"));
    CloseLogFile();
    QFile logFile(logPath);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    EXPECT_FALSE(logFile.readAll().contains("T-NEW"));

    // A hand-over for an account that is gone is dropped.
    quint64 goneId = 0;
    {
        TzarvoSettings gone;
        goneId = gone.accountId();
    }
    EXPECT_FALSE(ApplyAccountChange(goneId, {TAccountChange::Kind::AppToken, QStringLiteral("x"), 0, true}));
}

TEST_F(Link, DisconnectWhileAConnectHangsReturnsWithinItsBound)
{
    Server mute([](Conn& c) { c.waitClosed(30000); });
    config.connectTimeoutMs = 30000;
    remake();
    account.LocalHost = QStringLiteral("127.0.0.1");
    account.LocalPort = mute.port();
    connector->Connect();
    ASSERT_TRUE(waitUntil([&] { return mute.accepted() == 1; }));
    std::weak_ptr<TzarvoConThread> thread = connector->localCon;
    QElapsedTimer t;
    t.start();
    connector->Disconnect();
    EXPECT_LT(t.elapsed(), 5000); // 10 x 100 ms at most, far below the 30 s connect time-out
    EXPECT_EQ(connector->status, TConnectorStatus::Disconnected);
    ASSERT_TRUE(settled());
    // The last owner may let go a moment after the run stopped counting.
    EXPECT_TRUE(waitUntil([&] { return thread.expired(); }));
    EXPECT_TRUE(events.failed.isEmpty()); // a stopped thread reports nothing
}

TEST_F(Link, ConnectAndDropCyclesLeaveNoThreadsBehind)
{
    LinkDevice ctl;
    trust(ctl);
    local(ctl);
    ASSERT_TRUE(connect());
    std::weak_ptr<TzarvoConThread> first = connector->activeCon;
    connector->Disconnect();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(waitUntil([&] { return first.expired(); }));
    const int baseline = osThreadCount();
    std::vector<std::weak_ptr<TzarvoConThread>> threads;
    for (int i = 0; i < 200; ++i) {
        events.succeeded.clear();
        events.disconnected.clear();
        connector->Connect();
        ASSERT_TRUE(waitUntil([&] { return !events.succeeded.isEmpty(); })) << i;
        threads.push_back(connector->activeCon);
        if (i % 2 == 0) {
            ctl.dropAll();
            ASSERT_TRUE(waitUntil([&] { return !events.disconnected.isEmpty(); })) << i;
        } else {
            connector->Disconnect();
        }
    }
    ASSERT_TRUE(waitUntil([] { return TzarvoConThread::LiveCount() == 0; }, 10000));
    ASSERT_TRUE(waitUntil([&] { return ctl.openConnections() == 0; }, 10000)) << ctl.openConnections();
    ASSERT_TRUE(testutil::flushPosted());
    // The last owner of a thread may let go a moment after its run stopped counting.
    EXPECT_TRUE(waitUntil([&] {
        return std::all_of(threads.begin(), threads.end(), [](const auto& w) { return w.expired(); });
    }));
    EXPECT_TRUE(waitUntil([&] { return osThreadCount() <= baseline + 2; })) << osThreadCount() - baseline;
}

// ---- hostile controllers ----

TEST_F(Link, AFloodOfStatusOnEveryKeepAliveWaitsForTheUiThreadAndStaysBounded)
{
    // Every keep-alive is answered at once, first with a small block, then with a million lines
    // (each id once: nothing to merge).
    const QByteArray small = testutil::statusFlood(1000);
    const QByteArray flood = testutil::statusFlood(1000000);
    std::atomic<bool> flooding {false};
    onClock();
    LinkDevice ctl;
    ctl.keepAliveAnswer = [&] { return flooding.load() ? flood : small; };
    trust(ctl);
    local(ctl);
    const QString logPath = QDir::temp().filePath(QStringLiteral("flood-%1.log").arg(::getpid()));
    OpenLogFile(logPath);
    ASSERT_TRUE(connect());

    // The UI thread is busy (no event loop) while the connection thread goes round its loop 20
    // times, 100 ms of the clock each: once a block waits for the UI thread, the controller is
    // not asked again (a keep-alive after every 100 ms without traffic before).
    const std::shared_ptr<TzarvoConThread> thread = connector->activeCon;
    ASSERT_TRUE(thread);
    const int atStart = ctl.keepAlives();
    for (int i = 0; i < 20; ++i) {
        const quint64 waits = thread->loopWaits();
        // The clock moves on until the loop has looked at it once more.
        EXPECT_TRUE(busyUntil([&] {
            if (thread->loopWaits() > waits)
                return true;
            clock->advance(10);
            return false;
        }));
    }
    EXPECT_LE(ctl.keepAlives() - atStart, 2);

    // A million lines: what reaches the UI thread at once stays under the cap.
    flooding = true;
    events.status.clear();
    const int asked = ctl.keepAlives();
    ASSERT_TRUE(AdvanceUntil(
        *clock, [&] { return ctl.keepAlives() > asked; }, 100));
    ASSERT_TRUE(waitUntil([&] { return events.status.size() >= 3; }, 30000));
    qsizetype largest = 0;
    for (const QString& s : events.status)
        largest = std::max(largest, s.size());
    EXPECT_LE(largest, TStatusBacklog::kDefaultCapChars);
    CloseLogFile();
    QFile f(logPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray log = f.readAll();
    EXPECT_EQ(log.count("dropped"), 1) << log.constData(); // once a minute at most
    f.remove();
}

TEST_F(Link, ATrickledReplyFailsWithinItsTimeAndTheConnectionIsDropped)
{
    config.exchangeTimeoutMs = 1500;
    remake();
    onClock();
    LinkDevice ctl;
    PacedPeer trickle;
    // A byte now and then, well within every single wait, and never the end.
    ctl.persistentWriter = [&](Conn& c, const CtlRequest&) {
        const QByteArray head = "HTTP/1.1 200 OK\r\nX-Pad: ";
        if (c.write(head))
            trickle.serve([&] { return c.write("a"); });
    };
    trust(ctl);
    local(ctl);
    std::vector<QString> logged;
    connector->onLog = [&](const QString& s) { logged.push_back(s); };
    ASSERT_TRUE(connect());
    auto r = request(QStringLiteral("/iphone/status"));
    const qint64 start = clock->nowMs();
    connector->RequestEx(r.get(), true, 0);
    const bool failed = TrickleUntil(*clock, trickle, [&] { return !events.requestFailed.isEmpty(); });
    ASSERT_TRUE(failed) << "the trickle held the request";
    EXPECT_LT(clock->nowMs() - start, 10000);
    EXPECT_EQ(r->ErrorNr, 103);
    EXPECT_EQ(events.disconnected.size(), 1);
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const QString& l) {
        return l.startsWith(QLatin1String("Disconnected: a reply or status block did not end"));
    }));
}

TEST_F(Link, EachFailureReasonIsLoggedOncePerChange)
{
    std::vector<QString> logged;
    connector->onLog = [&](const QString& s) { logged.push_back(s); };
    account.LocalHost = QStringLiteral("127.0.0.1");
    account.LocalPort = closedPort();
    for (int i = 0; i < 3; ++i) {
        events.failed.clear();
        ASSERT_TRUE(connect());
    }
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_TRUE(logged[0].startsWith(
        QStringLiteral("Connect failed (local side, 127.0.0.1:%1): cannot connect").arg(account.LocalPort)))
        << logged[0].toStdString();
    EXPECT_EQ(connector->lastReason, logged[0].section(QStringLiteral(": "), 1));

    // Another reason: the repeats are told, then the new one, once.
    LinkDevice ctl;
    local(ctl);
    account.appcert = QString(64, QLatin1Char('0'));
    for (int i = 0; i < 2; ++i) {
        events.failed.clear();
        ASSERT_TRUE(connect());
    }
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[1], QStringLiteral("(\"%1\" came 2 more times)").arg(logged[0]));
    EXPECT_TRUE(
        logged[2].endsWith(QLatin1String("the controller's certificate does not match the one expected")))
        << logged[2].toStdString();
}
