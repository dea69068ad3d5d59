/*
 * Runs TDiscovery against a plain UDP socket that plays the controller: the search goes out, the
 * test reads the sender's port from it, and replies go back to that port. Parsing and address text
 * are checked on their own, without a network. The controller socket has to be bound before the
 * discovery options are built, since they carry its port number. Time limits are tested on a
 * manual clock, while the flood test runs in real time with two sender threads. The last test
 * follows a found controller through the main window to the settings window.
 */
#include "app/appcontext.h"
#include "app/discovery.h"
#include "app/functionwindows.h"
#include "app/mainform.h"
#include "app/settingswindow.h"
#include "base/clock.h"
#include "support/programwindow.h"
#include "support/testutil.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <time.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Loopback only: the server and the fake controller both sit on 127.0.0.1.
DiscoveryOptions loopback(quint16 targetPort)
{
    DiscoveryOptions o;
    o.bindAddress = QHostAddress::LocalHost;
    // Port 0 lets the system pick a free port, so tests do not collide with each other or with a
    // running program; localPort() tells which one it became.
    o.bindPort = 0;
    o.target = QHostAddress::LocalHost;
    o.targetPort = targetPort;
    return o;
}

// CPU time of the calling thread alone, so the flood's sender threads do not count when the UI
// thread calls this. 1 s and 500000000 ns give 1.5.
double threadCpuSeconds()
{
    timespec t {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

} // namespace

TEST(Discovery, ReplyParsing)
{
    // For a datagram that is not valid, name and port are placeholders that the loop never
    // compares.
    struct Case {
        const char* datagram;
        bool valid;
        const char* name;
        int port;
    };
    // The dash form has no port of its own and gets 2199. In the # form the port runs up to the
    // first dash and the rest is the name, so "2200-Living-room" keeps its second dash. Ports 1
    // and 65535 are the accepted ends, 0 and 65536 the first refused values. The name ends at the
    // line break, yet "Vorlig" on a later line still refuses the whole datagram.
    const Case cases[] = {
        {"Here I am - Kitchen", true, "Kitchen", 2199},
        {"Here I am - Kitchen\nsecond line - ignored", true, "Kitchen", 2199},
        {"Here I am - ", true, "", 2199},
        {"Here I am # 2200-Living-room", true, "Living-room", 2200},
        {"Here I am # 2200", true, "", 2200},
        {"Here I am # 2200\n# 3000-other", true, "", 2200},
        {"Here I am # 1-a", true, "a", 1},
        {"Here I am # 65535-a", true, "a", 65535},
        {"Here I am # abc-x", false, "", 0},
        {"Here I am # -x", false, "", 0},
        {"Here I am # 0-x", false, "", 0},
        {"Here I am # 65536-x", false, "", 0},
        {"Here I am # -1-x", false, "", 0},
        {"Here I am - Vorlig panel", false, "", 0},
        {"Here I am - panel\nVorlig", false, "", 0},
        {"here I am - lower case", false, "", 0},
        {"Searching zarvos\n", false, "", 0},
        {"", false, "", 0},
        {" Here I am - leading blank", false, "", 0},
    };
    for (const Case& c : cases) {
        // Names the datagram in a failure message, since all rows share the same checks.
        SCOPED_TRACE(c.datagram);
        const auto r = ParseDiscoveryReply(QByteArray(c.datagram));
        ASSERT_EQ(r.has_value(), c.valid);
        if (!r)
            continue;
        EXPECT_EQ(r->name, QString::fromLatin1(c.name));
        EXPECT_EQ(r->port, c.port);
    }
    // A datagram no controller sends is not read at all.
    EXPECT_FALSE(ParseDiscoveryReply("Here I am - " + QByteArray(8000, 'x')));
}

// A socket open to both IP versions reports an IPv4 sender as ::ffff:a.b.c.d. The prefix has to go
// from the host text, while a real IPv6 address stays as it is.
TEST(Discovery, SenderAddressWithoutIPv6Mapping)
{
    EXPECT_EQ(DiscoveryHostText(QHostAddress("::ffff:192.168.1.7")), "192.168.1.7");
    EXPECT_EQ(DiscoveryHostText(QHostAddress("127.0.0.1")), "127.0.0.1");
    EXPECT_EQ(DiscoveryHostText(QHostAddress("fe80::1")), "fe80::1");
}

TEST(Discovery, SearchGoesOutAndTheFirstValidReplyWins)
{
    QUdpSocket controller;
    // Bound before the discovery is made: its target port is the one the system hands out here.
    ASSERT_TRUE(controller.bind(QHostAddress::LocalHost, 0));
    TDiscovery discovery(nullptr, loopback(controller.localPort()));
    int found = 0;
    discovery.onDeviceFound = [&] { ++found; };
    ASSERT_TRUE(discovery.discoveryBroadcast());

    ASSERT_TRUE(testutil::waitUntil([&] { return controller.hasPendingDatagrams(); }));
    QHostAddress from;
    quint16 fromPort = 0;
    // The buffer is larger than the search, so a search that grew would show up in full instead of
    // being cut to the expected length.
    QByteArray search(64, 0);
    search.resize(controller.readDatagram(search.data(), search.size(), &from, &fromPort));
    EXPECT_EQ(search, QByteArray("Searching zarvos\n"));
    // 16 characters and the line feed. The size is checked as well, so a terminating zero sent
    // along would fail here.
    EXPECT_EQ(search.size(), 17);
    // The search leaves from the port that listens, which is why a controller can answer simply by
    // replying to the sender.
    EXPECT_EQ(fromPort, discovery.localPort());

    // Replies of other devices and malformed replies leave nothing behind.
    controller.writeDatagram("Here I am - Vorlig", QHostAddress::LocalHost, fromPort);
    controller.writeDatagram("Here I am # abc-x", QHostAddress::LocalHost, fromPort);
    controller.writeDatagram("Here I am # 70000-x", QHostAddress::LocalHost, fromPort);
    // That nothing happens cannot be waited for, so the replies get a fixed time to arrive before
    // the check.
    testutil::spin(100);
    EXPECT_FALSE(discovery.found());

    // The line feed at the end must not become part of the name, which is compared below without
    // it.
    controller.writeDatagram("Here I am # 2200-Living-room\n", QHostAddress::LocalHost, fromPort);
    ASSERT_TRUE(testutil::waitUntil([&] { return discovery.found().has_value(); }));
    // A second valid reply, with another name and the default port: if it replaced the first, the
    // checks on name and port below would fail.
    controller.writeDatagram("Here I am - Kitchen", QHostAddress::LocalHost, fromPort);
    testutil::spin(100);
    EXPECT_EQ(discovery.found()->host, "127.0.0.1");
    EXPECT_EQ(discovery.found()->name, "Living-room");
    EXPECT_EQ(discovery.found()->port, 2200);
    EXPECT_EQ(found, 1);
    // Discovery has what it needs: the port is closed again.
    EXPECT_FALSE(discovery.listening());
    // A second socket can take the port only if the first one has really let go of it, which
    // listening() alone would not prove.
    QUdpSocket again;
    EXPECT_TRUE(again.bind(QHostAddress::LocalHost, fromPort));
}

TEST(Discovery, ThePortClosesWhenNoControllerAnswersInTime)
{
    // Created before the discovery, so that its 10 s limit runs on the manual clock and the test
    // does not wait for it.
    TManualClockScope clock;
    QUdpSocket controller;
    ASSERT_TRUE(controller.bind(QHostAddress::LocalHost, 0));
    DiscoveryOptions o = loopback(controller.localPort());
    o.listenMs = 10000;
    TDiscovery discovery(nullptr, o);
    ASSERT_TRUE(discovery.discoveryBroadcast());
    // Noted while the port is still open, because the checks after closing need the number.
    const quint16 port = discovery.localPort();
    // One millisecond short of the limit the port is still open; the next advance reaches 10000
    // exactly and closes it.
    clock.advance(9999);
    EXPECT_TRUE(discovery.listening());
    clock.advance(1);
    EXPECT_FALSE(discovery.listening());
    // This socket stays bound to the end of the test, so the late reply below lands here and not
    // in the discovery.
    QUdpSocket again;
    EXPECT_TRUE(again.bind(QHostAddress::LocalHost, port));
    // A reply after that time finds nobody.
    controller.writeDatagram("Here I am - late", QHostAddress::LocalHost, port);
    testutil::spin(50);
    EXPECT_FALSE(discovery.found());
}

// Junk at full speed on the discovery port: the UI thread goes on with its work, only a bounded
// number of datagrams is judged, and a controller's reply after the flood still counts.
TEST(Discovery, AFloodNeitherHoldsTheUiThreadNorIsJudgedBeyondItsBound)
{
    QUdpSocket controller;
    ASSERT_TRUE(controller.bind(QHostAddress::LocalHost, 0));
    DiscoveryOptions o = loopback(controller.localPort());
    // Longer than the flood and the wait for the answer together, so the port cannot close by its
    // time limit during the test.
    o.listenMs = 60000;
    // The budget for one slice of 100 ms. A flood of 1520 ms may have at most (15 + 2) * 100 =
    // 1700 datagrams judged; the 2 covers the slices begun at either end.
    o.datagramsPerSlice = 100;
    TDiscovery discovery(nullptr, o);
    ASSERT_TRUE(discovery.discoveryBroadcast());
    const quint16 port = discovery.localPort();

    // Both are atomic because the sender threads and the UI thread use them at the same time.
    std::atomic<bool> flooding {true};
    std::atomic<qint64> sent {0};
    // Captures by reference, so the threads have to be joined before this frame ends. Plain system
    // sockets keep Qt's event handling out of the sender threads.
    auto flood = [&] {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        // Begins like a real reply and fails only at its port, so judging it takes more than a
        // look at the first bytes. The terminating zero is left out when sending.
        const char junk[] = "Here I am # no-port";
        while (flooding)
            if (::sendto(fd, junk, sizeof junk - 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) > 0)
                ++sent;
        ::close(fd);
    };
    std::thread floods[] = {std::thread(flood), std::thread(flood)};
    QElapsedTimer flow;
    flow.start();
    // The longest time between two ticks of a 10 ms timer on the UI thread, which shows how long
    // the event loop was held up at worst.
    qint64 longestGap = 0;
    qint64 last = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, flow.elapsed() - last);
        last = flow.elapsed();
    });
    tick.start(10);
    const double uiCpuBefore = threadCpuSeconds();
    // The wait keeps the event loop going, so the discovery and the ticks both run in it. The
    // second number is only a ceiling.
    testutil::waitUntil([&] { return flow.elapsed() >= 1500; }, 10000);
    const double uiCpuMs = (threadCpuSeconds() - uiCpuBefore) * 1000;
    flooding = false;
    for (std::thread& t : floods)
        t.join();
    const qint64 floodMs = flow.elapsed();
    tick.stop();
    // Counts the time since the last tick too; a stall that lasted to the end of the flood would
    // otherwise go unseen.
    longestGap = std::max(longestGap, floodMs - last);
    std::printf(
        "flood: %lld datagrams in %lld ms, %lld judged, UI thread busy %.0f ms, longest UI gap %lld ms\n",
        static_cast<long long>(sent.load()), static_cast<long long>(floodMs),
        static_cast<long long>(discovery.judged()), uiCpuMs, static_cast<long long>(longestGap));
    // With few datagrams sent, the limits below would hold even without a bound. More than ten
    // sent for each one judged shows that the bound was at work.
    EXPECT_GT(sent.load(), 10 * discovery.judged()) << "the flood was too thin to tell";
    // The UI thread spends its time on its own work (the ticks), not on the datagrams.
    EXPECT_LT(uiCpuMs, 0.2 * double(floodMs));
    EXPECT_LT(longestGap, 500);
    // Every slice of 100 ms judges at most its budget.
    EXPECT_LE(discovery.judged(), (floodMs / 100 + 2) * o.datagramsPerSlice);

    // Once the flood's rest has been read away the reader hears a controller again (sent until
    // then: the system drops what a full buffer has no room for).
    EXPECT_TRUE(discovery.listening());
    // Repeats the answer from the event loop while waitUntil runs, as a single datagram could be
    // lost.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout,
        [&] { controller.writeDatagram("Here I am - after", QHostAddress::LocalHost, port); });
    answer.start(50);
    ASSERT_TRUE(testutil::waitUntil([&] { return discovery.found().has_value(); }, 20000));
    EXPECT_EQ(discovery.found()->name, "after");
}

TEST(Discovery, PortInUseMeansNoDiscovery)
{
    QUdpSocket other;
    ASSERT_TRUE(other.bind(QHostAddress::LocalHost, 0));
    DiscoveryOptions o = loopback(other.localPort());
    // The port is held by the other socket, so binding fails. That socket is also the target, so a
    // search sent in spite of the failure would arrive there and be seen.
    o.bindPort = other.localPort();
    TDiscovery discovery(nullptr, o);
    EXPECT_FALSE(discovery.discoveryBroadcast());
    EXPECT_FALSE(discovery.listening());
    // Asking again sends nothing more.
    EXPECT_FALSE(discovery.discoveryBroadcast());
    testutil::spin(50);
    EXPECT_FALSE(other.hasPendingDatagrams());
    EXPECT_FALSE(discovery.found());
}

// The main window's discovery is the one the settings window asks for a new account.
TEST(Discovery, TheSettingsWindowFillsInWhatTheMainWindowsSearchFound)
{
    QUdpSocket controller;
    ASSERT_TRUE(controller.bind(QHostAddress::LocalHost, 0));
    // The connector factory returns a null pointer: the program is built without a link, and only
    // the discovery talks to the controller.
    MainFormOptions o
        = ProgramOptions(QSize(1280, 900), [](QObject*) { return std::unique_ptr<TzarvoConnectorBase>(); });
    o.parts.discovery = loopback(controller.localPort());
    // Has to come before the program is built, since the function windows are made from what is
    // registered at that moment.
    RegisterSettingsWindow();
    // Takes the registration back even when an ASSERT leaves the test early. Declared before the
    // program, it is destroyed after it.
    struct Unregister {
        ~Unregister() { RegisterFunctionWindow(FunctionWindow::Settings, {}); }
    } unregister;
    TAppContext program(o);
    TMainForm& form = program.mainWindow();
    // Gives null when another kind of window stands in this place, which the check below turns
    // into a failure.
    auto* found
        = dynamic_cast<TAppSettingsWindow*>(program.functionWindows().window(FunctionWindow::Settings));
    ASSERT_TRUE(found);
    TAppSettingsWindow& settings = *found;
    ASSERT_TRUE(settings.hooks.discovered);
    // Before any search the hook gives an empty result, so the value checked at the end can only
    // come from the reply.
    EXPECT_FALSE(settings.hooks.discovered());

    TDiscovery* discovery = form.parts()->discovery();
    ASSERT_TRUE(discovery && discovery->discoveryBroadcast());
    ASSERT_TRUE(testutil::waitUntil([&] { return controller.hasPendingDatagrams(); }));
    QHostAddress from;
    quint16 fromPort = 0;
    QByteArray search(64, 0);
    // The text of the search is not checked here; the read is needed for the sender's port, to
    // which the reply goes.
    controller.readDatagram(search.data(), search.size(), &from, &fromPort);
    controller.writeDatagram("Here I am # 2200-Hall\n", QHostAddress::LocalHost, fromPort);
    ASSERT_TRUE(testutil::waitUntil([&] { return discovery->found().has_value(); }));

    const std::optional<TDiscoveredController> got = settings.hooks.discovered();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->host, "127.0.0.1");
    EXPECT_EQ(got->name, "Hall");
    EXPECT_EQ(got->port, 2200);
}
