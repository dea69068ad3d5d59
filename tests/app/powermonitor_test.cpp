/*
 * Runs TPowerMonitor against a login manager played by the test on a private D-Bus daemon. The
 * monitor asks FakeLogin for an inhibitor and gets the write end of a pipe; the test keeps the
 * read end and learns from end of file that the monitor has let go. Sleep signals sent from two
 * connections then drive the suspend and resume callbacks. The bus has to be up, and the fake
 * registered on it, before the monitor is built.
 */
#include "app/powermonitor.h"
#include "support/testutil.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <vector>

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");

// A bus of the test's own: nothing reaches the machine's system bus.
class PrivateBus {
public:
    // Any failure on the way leaves address_ empty, which the tests take as the reason to skip.
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty() || !dir_.isValid())
            return;
        const QString config = dir_.filePath(QStringLiteral("bus.conf"));
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly))
            return;
        // The policy lets any client own any name, without which the fake could not claim the
        // login manager's name.
        f.write(QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                               "<auth>EXTERNAL</auth><policy context=\"default\">"
                               "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                    .arg(dir_.path())
                    .toUtf8());
        f.close();
        // Without forking the daemon stays a child of process_, so the destructor can end it. The
        // config names only a directory for the socket, so the real address has to be read from
        // the daemon's output.
        process_.start(daemon,
            {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                QStringLiteral("--print-address")});
        if (!process_.waitForStarted(10000))
            return;
        testutil::waitUntil([&] { return process_.canReadLine(); }, 10000);
        address_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    // Asks politely first and kills after five seconds. The daemon has to be gone before dir_
    // removes the directory holding its socket.
    ~PrivateBus()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(5000))
                process_.kill();
            process_.waitForFinished(5000);
        }
    }
    QString address() const { return address_; }

private:
    QTemporaryDir dir_;
    QProcess process_;
    QString address_;
};

// The login manager as far as the monitor uses it: Inhibit hands out the write end of a pipe
// whose read end the test keeps, so it sees when every copy was closed.
class FakeLogin : public QDBusVirtualObject {
public:
    ~FakeLogin() override
    {
        for (int fd : readEnds)
            ::close(fd);
    }
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& c) override
    {
        // False tells Qt the message was not handled, so the caller gets an error reply.
        if (m.interface() != kInterface || m.member() != QLatin1String("Inhibit"))
            return false;
        lastArguments = m.arguments();
        int p[2];
        if (::pipe(p) != 0)
            return false;
        readEnds.push_back(p[0]);
        // QDBusUnixFileDescriptor keeps a duplicate, so the original must be closed here. Left
        // open, it would hold the pipe open in this process and released() could not turn true.
        QDBusUnixFileDescriptor fd(p[1]);
        ::close(p[1]);
        c.send(m.createReply(QVariant::fromValue(fd)));
        return true;
    }
    std::vector<int> readEnds;
    QList<QVariant> lastArguments;
};

// The other side of the pipe is closed everywhere.
bool released(int readEnd)
{
    // The zero timeout keeps this from blocking. While a write end is open and nothing is written,
    // poll returns 0 and the answer is false; once the last one closes, poll reports the hang-up
    // and read returns 0.
    pollfd p {readEnd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0)
        return false;
    char c;
    return ::read(readEnd, &c, 1) == 0;
}

// The path, interface and member are the same for every caller, so only the sending connection
// tells a real signal from a stranger's.
void sendSleepSignal(QDBusConnection& from, bool start)
{
    QDBusMessage s = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("PrepareForSleep"));
    s << start;
    from.send(s);
}

} // namespace

TEST(PowerMonitor, SuspendReleasesTheInhibitorAndResumeTakesANewOne)
{
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    QDBusConnection login = QDBusConnection::connectToBus(bus.address(), QStringLiteral("fake-login1"));
    ASSERT_TRUE(login.isConnected());
    FakeLogin fake;
    ASSERT_TRUE(login.registerVirtualObject(kPath, &fake));
    ASSERT_TRUE(login.registerService(QStringLiteral("org.freedesktop.login1")));
    QDBusConnection stranger = QDBusConnection::connectToBus(bus.address(), QStringLiteral("stranger"));
    ASSERT_TRUE(stranger.isConnected());

    {
        // The inner scope destroys the monitor while the bus and the fake are still there, so the
        // release can be observed afterwards.
        TPowerMonitor monitor(nullptr, bus.address());
        int suspends = 0, resumes = 0;
        bool heldDuringSuspend = false;
        monitor.onSuspend = [&] {
            ++suspends;
            // Sampled inside the callback, because the inhibitor has to last until onSuspend has
            // finished its work.
            heldDuringSuspend = monitor.inhibiting() && !released(fake.readEnds.back());
        };
        monitor.onResume = [&] { ++resumes; };
        ASSERT_TRUE(monitor.active());
        ASSERT_TRUE(testutil::waitUntil([&] { return monitor.inhibiting(); }));
        ASSERT_EQ(fake.readEnds.size(), 1u);
        ASSERT_EQ(fake.lastArguments.size(), 4);
        EXPECT_EQ(fake.lastArguments[0].toString(), "sleep");
        EXPECT_EQ(fake.lastArguments[3].toString(), "delay");
        EXPECT_FALSE(released(fake.readEnds[0]));

        // Only the login manager's own signal counts.
        sendSleepSignal(stranger, true);
        // An ignored signal gives nothing to wait for, so the test allows a fixed time for a wrong
        // callback to arrive.
        testutil::spin(200);
        EXPECT_EQ(suspends, 0);

        sendSleepSignal(login, true);
        ASSERT_TRUE(testutil::waitUntil([&] { return suspends == 1; }));
        EXPECT_TRUE(heldDuringSuspend);
        EXPECT_TRUE(testutil::waitUntil([&] { return released(fake.readEnds[0]); }));
        EXPECT_FALSE(monitor.inhibiting());

        sendSleepSignal(login, false);
        ASSERT_TRUE(testutil::waitUntil([&] { return resumes == 1; }));
        ASSERT_TRUE(testutil::waitUntil([&] { return monitor.inhibiting(); }));
        // Resuming made a second Inhibit call, so index 0 is the released pipe and index 1 the one
        // now held.
        EXPECT_EQ(fake.readEnds.size(), 2u);
        EXPECT_EQ(suspends, 1);
    }
    // The monitor gone, its inhibitor goes with it.
    EXPECT_TRUE(testutil::waitUntil([&] { return released(fake.readEnds[1]); }));
    login.unregisterObject(kPath);
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-login1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("stranger"));
}

TEST(PowerMonitor, NoLoginManagerNoInhibitorNoError)
{
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    TPowerMonitor monitor(nullptr, bus.address());
    // Being active needs only the bus connection; the inhibitor also needs someone to answer on
    // it.
    EXPECT_TRUE(monitor.active());
    testutil::spin(200);
    EXPECT_FALSE(monitor.inhibiting());
}

TEST(PowerMonitor, NoBusNoNotifications)
{
    QTemporaryDir dir;
    // The directory is new and empty, so no socket exists at this path and connecting fails.
    TPowerMonitor monitor(nullptr, QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("none")));
    int calls = 0;
    monitor.onSuspend = [&] { ++calls; };
    monitor.onResume = [&] { ++calls; };
    EXPECT_FALSE(monitor.active());
    EXPECT_FALSE(monitor.inhibiting());
    testutil::spin(50);
    EXPECT_EQ(calls, 0);
}
