// The program under a controller that answers every keep-alive with a million status lines
// while its UI thread is busy with the last ones: memory stays bounded, and SIGTERM still
// shuts down in order, saving the settings and the values.
#include "app/mainform.h"
#include "app/signalwatch.h"
#include "base/modulestate.h"
#include "base/valuestore.h"
#include "controller/mivo.h"
#include "support/program.h"
#include "support/testcontroller.h"
#include "support/testutil.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace {

qint64 statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The program on the real link to a loopback controller, warning in its own dialogs.
class HostileController : public TProgram<> {
protected:
    HostileController()
        : TProgram({.screen = QSize(1920, 1080), .recordControllerDialogs = false})
    {
    }
    TestController ctl;
};

TEST_F(HostileController, AMillionLinesOnEveryKeepAliveStayBoundedAndSigtermStillSaves)
{
    // By value: the controller outlives the test's frame and may ask for one more block.
    const QByteArray flood = testutil::statusFlood(1000000);
    ctl.keepAliveAnswer = [flood] { return flood; };
    UseOnlyAccount(*mivo, AccountOn(ctl));
    SetStatusValue(QStringLiteral("0.kept.S1"), QStringLiteral("yes"));

    // The peak is measured from here on.
    const qint64 baseKb = statusKb("VmRSS:");
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    // The UI thread is busy most of the time, as with many pages to route each block to.
    QTimer busy;
    QObject::connect(&busy, &QTimer::timeout, [] {
        QElapsedTimer b;
        b.start();
        while (b.elapsed() < 150) { }
    });
    busy.start(10);
    mivo->Reconnect();
    // A set number of floods, however long the machine takes over them (the time is a ceiling):
    // the first fills what waits for the UI thread, each later one comes only once the program
    // asks again.
    constexpr int kFloods = 3;
    QElapsedTimer t;
    t.start();
    bool runaway = false;
    const bool floodsCame = testutil::waitUntil(
        [&] {
            // Stops the run before it could take the machine down.
            runaway = statusKb("VmRSS:") - baseKb > 1500 * 1024;
            return runaway || ctl.keepAlives() >= kFloods;
        },
        180000);
    std::printf("%d floods in %lld ms\n", ctl.keepAlives(), static_cast<long long>(t.elapsed()));
    EXPECT_FALSE(runaway) << "memory grows without bound";
    ASSERT_TRUE(floodsCame) << ctl.keepAlives() << " floods came";
    const qint64 peakMb = (statusKb("VmHWM:") - baseKb) / 1024;
    EXPECT_LT(peakMb, 1000);

    // SIGTERM while the flood goes on.
    TSignalWatcher watcher;
    ASSERT_TRUE(watcher.installed());
    QPointer<TMainForm> f(form.get());
    watcher.onSignal = [f](int) {
        if (f)
            f->shutdownAndQuit();
    };
    QElapsedTimer s;
    s.start();
    ::raise(SIGTERM);
    const bool done = testutil::waitUntil([&] { return form->shutdownDone(); }, 10000);
    const qint64 savedMs = s.elapsed();
    std::printf("peak memory %lld MB (%lld MB above the start); settings saved %lld ms after SIGTERM\n",
        static_cast<long long>(statusKb("VmHWM:") / 1024), static_cast<long long>(peakMb),
        static_cast<long long>(savedMs));
    ASSERT_TRUE(done) << "SIGTERM was not honoured";
    EXPECT_TRUE(QFile::exists(TMivo::settingsFilePath()));
    QFile values(DataFolder + QStringLiteral("status.zlf"));
    ASSERT_TRUE(values.open(QIODevice::ReadOnly));
    EXPECT_TRUE(values.readAll().contains("0.kept.S1=yes"));
    form.reset();
}

} // namespace
