// The controller object: activation, timers, reconnecting, connection status and its icon,
// routing of pushed status.
#include "mivofakes.h"

#include "base/log.h"
#include "controller/democontroller.h"
#include "model/pagecomponent.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

class MivoObject : public MivoFixture { };

TEST_F(MivoObject, ActivationStartsGraceAndReconnectTimerOnce)
{
    EXPECT_FALSE(mivo->reconnectTimerActive());
    // Set beforehand, so the checks below show that activation really resets the warnings and
    // lastCertLoad.
    mivo->OtherWarning = mivo->OtherWarning5 = mivo->UPSKStatusWarning3 = true;
    mivo->lastCertLoad = 99;
    mivo->setActive(true);
    EXPECT_TRUE(mivo->justActive);
    EXPECT_TRUE(mivo->activeTimerRunning());
    EXPECT_TRUE(mivo->reconnectTimerActive());
    EXPECT_FALSE(mivo->OtherWarning || mivo->OtherWarning5 || mivo->UPSKStatusWarning3);
    EXPECT_EQ(mivo->lastCertLoad, 0);

    // Changed by hand so that a second setActive(true) would be seen if it did its work again: it
    // must neither clear the warning nor restart the grace period.
    mivo->justActive = false;
    mivo->OtherWarning = true;
    mivo->setActive(true); // no change
    EXPECT_TRUE(mivo->OtherWarning);
    EXPECT_FALSE(mivo->justActive);

    mivo->setActive(false);
    EXPECT_FALSE(mivo->reconnectTimerActive());
    mivo->setActive(true);
    EXPECT_FALSE(mivo->OtherWarning);
    EXPECT_TRUE(mivo->justActive);
}

TEST_F(MivoObject, GracePeriodEndsWithOneValuePollAfterTwoSeconds)
{
    // Has to exist before setActive() starts the timers, so that they run on manual time.
    TManualClockScope clock;
    auto* layout = new FakeLayout; // owned by the controller object
    mivo->setLayout(layout);
    mivo->setActive(true);
    // The grace period is 2000 ms: at 1999 no value has been polled, at 2000 justActive falls and
    // the layout refreshes once. The timer then stops, so a further minute adds nothing.
    clock.advance(1999);
    EXPECT_TRUE(mivo->justActive);
    EXPECT_EQ(layout->refreshes, 0);
    clock.advance(1);
    EXPECT_FALSE(mivo->justActive);
    EXPECT_EQ(layout->refreshes, 1);
    EXPECT_FALSE(mivo->activeTimerRunning());
    clock.advance(60'000);
    EXPECT_EQ(layout->refreshes, 1);

    // Coming back starts a new grace period of its own.
    mivo->setActive(false);
    // Time spent inactive does not count: 500 ms away and 1999 ms back make more than 2 s, yet
    // justActive still holds.
    clock.advance(500);
    mivo->setActive(true);
    clock.advance(1999);
    EXPECT_TRUE(mivo->justActive);
    clock.advance(1);
    EXPECT_EQ(layout->refreshes, 2);
}

TEST_F(MivoObject, ReconnectTimerTicksEveryTwoSecondsWhileActive)
{
    TManualClockScope clock;
    mivo->setActive(true);
    clock.advance(1999);
    EXPECT_EQ(con->reconnects, 0);
    clock.advance(1);
    EXPECT_EQ(con->reconnects, 1);
    // Ends the attempt begun by the first tick. While connecting is set a tick does nothing, so
    // without this the second reconnect at 4000 ms would not come.
    mivo->ConnectionFailed(101, 0, "x");
    clock.advance(1999);
    EXPECT_EQ(con->reconnects, 1);
    clock.advance(1);
    EXPECT_EQ(con->reconnects, 2);
    // Leaves the controller ready to retry, so that the quiet minute below is due to the stopped
    // timer alone.
    mivo->ConnectionFailed(101, 0, "x");
    mivo->setActive(false);
    clock.advance(60'000);
    EXPECT_EQ(con->reconnects, 2);
}

TEST_F(MivoObject, ReconnectNeedsAHostAndCredentials)
{
    struct Case {
        const char* name;
        QString local, remote, user, password;
        bool races;
    };
    // Either host is enough, but user name and password are both required. A complete account
    // starts a connection attempt; a gap makes Reconnect() disconnect the link and show Idle.
    const std::vector<Case> cases = {
        {"complete", "10.0.0.2", "", "u", "p", true},
        {"remote only", "", "r.example", "u", "p", true},
        {"no password", "", "r.example", "u", "", false},
        {"no user", "10.0.0.2", "", "", "p", false},
        {"no host", "", "", "u", "p", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        account().LocalHost = c.local;
        account().RemoteHost = c.remote;
        account().Username = c.user;
        account().Password = c.password;
        // An earlier case may have left an attempt open. The counters run on through all cases, so
        // each case compares differences.
        mivo->connecting = false;
        const int reconnects = con->reconnects, disconnects = con->disconnects;
        mivo->Reconnect();
        EXPECT_EQ(con->settings, &account());
        EXPECT_EQ(mivo->connecting, c.races);
        EXPECT_EQ(con->reconnects - reconnects, c.races ? 1 : 0);
        EXPECT_EQ(con->disconnects - disconnects, c.races ? 0 : 1);
        EXPECT_EQ(mivo->currentStatus, c.races ? TConnectionStatus::Connecting : TConnectionStatus::Idle);
    }
}

TEST_F(MivoObject, ReconnectTimerRetriesOnlyWhenIdleWithAHost)
{
    // Ticks are called by hand, without a clock. An attempt under way, an open configuration
    // window, a live connection and a missing host each hold the retry back, so reconnects grows
    // only on the first tick and after the window closes.
    mivo->onReconnectTimer();
    EXPECT_EQ(con->reconnects, 1);
    mivo->onReconnectTimer(); // still connecting
    EXPECT_EQ(con->reconnects, 1);
    mivo->ConnectionFailed(101, 0, "x");
    mivo->setConfigWindowOpen(true);
    mivo->onReconnectTimer();
    EXPECT_EQ(con->reconnects, 1);
    mivo->setConfigWindowOpen(false);
    mivo->onReconnectTimer();
    EXPECT_EQ(con->reconnects, 2);
    mivo->ConnectionSucces(200, "Connected");
    mivo->onReconnectTimer();
    EXPECT_EQ(con->reconnects, 2);
    mivo->ConnectionDisconnect("Disconnected");
    account().LocalHost.clear();
    account().RemoteHost.clear();
    mivo->onReconnectTimer();
    EXPECT_EQ(con->reconnects, 2);
    // Without a password the timer keeps calling Reconnect, which keeps showing idle.
    account().RemoteHost = "r";
    account().Password.clear();
    mivo->onReconnectTimer();
    mivo->onReconnectTimer();
    // One for each tick without a password. The tick without a host added none, so it stops before
    // Reconnect() is called.
    EXPECT_EQ(con->disconnects, 2);
    EXPECT_EQ(mivo->currentStatus, TConnectionStatus::Idle);
}

TEST_F(MivoObject, ConnectionEventsSetFlagsStatusAndLog)
{
    QStringList logged;
    mivo->onLog = [&](const QString& s) { logged << s; };
    mivo->Reconnect();
    mivo->ConnectionSucces(200, "Connected");
    EXPECT_TRUE(mivo->connected);
    EXPECT_FALSE(mivo->connecting);
    EXPECT_EQ(mivo->currentStatus, TConnectionStatus::Connected);
    mivo->ConnectionDisconnect("Disconnected");
    EXPECT_FALSE(mivo->connected);
    EXPECT_EQ(mivo->currentStatus, TConnectionStatus::Lost);
    // A failed retry after a lost connection keeps showing Lost; it takes the deliberate
    // Disconnect() to return to Idle.
    mivo->ConnectionFailed(101, 0, "Could not connect.");
    EXPECT_EQ(mivo->currentStatus, TConnectionStatus::Lost);
    mivo->Disconnect();
    EXPECT_EQ(mivo->currentStatus, TConnectionStatus::Idle);
    EXPECT_EQ(logged, (QStringList {"Connected", "Disconnected", "Could not connect."}));
}

TEST_F(MivoObject, AConnectionThatFailsTheSameWayEveryRetryIsLoggedOncePerChange)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    OpenLogFile(path);
    const QString refused = QStringLiteral("cannot connect to 127.0.0.1:2199 (Connection refused)");
    const QString cert = QStringLiteral("the controller's certificate does not match the one expected");
    // Plays one retry per round. The reason is set before ConnectionFailed() because the log line
    // is built from con->lastReason and not from the message argument.
    auto fail = [&](const QString& reason, int times) {
        for (int i = 0; i < times; ++i) {
            mivo->Reconnect();
            con->lastReason = reason;
            mivo->ConnectionFailed(101, 0, QStringLiteral("Could not connect."));
        }
    };
    fail(refused, 1000); // 2 s apart: over half an hour
    fail(cert, 3);
    mivo->Reconnect();
    con->lastReason.clear();
    mivo->ConnectionSucces(200, QStringLiteral("Connected"));
    con->lastReason = QStringLiteral("no answer within 30 s");
    mivo->ConnectionDisconnect(QStringLiteral("Disconnected"));
    CloseLogFile();

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList lines;
    // Cuts off what precedes the first " - " in each line, so that only the message is compared.
    for (const QByteArray& l : f.readAll().mid(3).split('\n'))
        if (!l.trimmed().isEmpty())
            lines << QString::fromUtf8(l.trimmed()).section(QStringLiteral(" - "), 1);
    // 1000 equal failures leave one line and, once the reason changes, a count of the other 999;
    // three with the next reason leave one line and a count of 2. Mivo.Reconnect appears once for
    // 1004 calls, although other lines stand between them.
    EXPECT_EQ(lines,
        (QStringList {QStringLiteral("Mivo.Reconnect"), QStringLiteral("Mivo.ConnectionFailed: ") + refused,
            QStringLiteral("Mivo.WarningNR ConnectFailed"),
            QStringLiteral("(\"Mivo.ConnectionFailed: %1\" came 999 more times)").arg(refused),
            QStringLiteral("Mivo.ConnectionFailed: ") + cert,
            QStringLiteral("(\"Mivo.ConnectionFailed: %1\" came 2 more times)").arg(cert),
            QStringLiteral("Mivo.ConnectionSucces"),
            QStringLiteral("Mivo.ConnectionDisconnect: no answer within 30 s")}));
}

TEST_F(MivoObject, StatusIconFollowsTheStatus)
{
    FakeHeader header;
    mivo->basePage = std::make_unique<TzarvoPageComponent>();
    mivo->basePage->addChild({});
    mivo->setLayout(new FakeLayout);
    mivo->setStatusIconHeader(&header);
    EXPECT_TRUE(header.icons.isEmpty()); // no status yet
    using S = TConnectionStatus;
    // Connecting, Lost and Connected draw 415, 411 and 419; Idle and None add no icon.
    for (S s : {S::Connecting, S::Lost, S::Connected, S::Idle, S::None})
        mivo->setConnectionStatus(s);
    EXPECT_EQ(header.icons, (QList<int> {415, 411, 419}));
    mivo->setConnectionStatus(S::Lost);
    mivo->setConnectionStatus(S::Lost); // the image already shows it
    EXPECT_EQ(header.icons.size(), 4);
    mivo->updateStatusIcon(); // always redraws
    EXPECT_EQ(header.icons.size(), 5);

    FakeHeader second;
    // A newly attached header is drawn at once with the current status, here Lost.
    mivo->setStatusIconHeader(&second);
    EXPECT_EQ(second.icons, QList<int> {411});
    // In demo mode all three statuses show 419. It is drawn three times, so an equal icon number
    // does not suppress drawing; above it was the unchanged status that did.
    mivo->demo = 2;
    for (S s : {S::Connecting, S::Lost, S::Connected})
        mivo->setConnectionStatus(s);
    EXPECT_EQ(second.icons, (QList<int> {411, 419, 419, 419}));
}

TEST_F(MivoObject, AFreedHeaderIsForgotten)
{
    auto header = std::make_unique<FakeHeader>();
    mivo->setStatusIconHeader(header.get());
    // The controller does not own the header and has to drop its pointer when the header is
    // destroyed; the status change below would otherwise reach freed memory.
    header.reset();
    EXPECT_EQ(mivo->statusIconHeader(), nullptr);
    mivo->setConnectionStatus(TConnectionStatus::Connecting);
    EXPECT_EQ(mivo->currentStatus, TConnectionStatus::Connecting);
}

TEST_F(MivoObject, PushedStatusGoesToTheLayoutOfItsSource)
{
    auto* layout = new FakeLayout;
    mivo->setLayout(layout);
    layout->watch(mivo->statusBus());
    mivo->ProcessStatusData("S 1 I 1");
    mivo->ProcessStatusDataDemo("S 2 I 1");
    // demo picks the source that counts. Up to here the link's lines pass and the demo device's
    // are dropped; from now on it is the other way round, so S 1 and S 4 arrive.
    mivo->demo = 1;
    mivo->ProcessStatusData("S 3 I 1");
    mivo->ProcessStatusDataDemo("S 4 I 1");
    EXPECT_EQ(layout->status, (QStringList {"S 1 I 1", "S 4 I 1"}));
}

TEST_F(MivoObject, RelaysReachLayoutTreeAndMainWindow)
{
    auto* layout = new FakeLayout;
    mivo->basePage = std::make_unique<TzarvoPageComponent>();
    int userActions = 0, account = -1;
    mivo->onUserAction = [&] { ++userActions; };
    mivo->onGotoAccount = [&](int i) { account = i; };
    mivo->GotoPageNr(3); // no layout yet: nothing
    mivo->setLayout(layout);
    mivo->GotoPageNr(5);
    mivo->resetVisiblePageComponents();
    mivo->resetVisEnToAppOpen();
    mivo->UserAction();
    mivo->GotoAccount(2);
    // Page 3, asked for before a layout existed, is dropped and not replayed.
    EXPECT_EQ(layout->pages, QList<int> {5});
    EXPECT_EQ(layout->iconUpdates, 1);
    EXPECT_EQ(userActions, 1);
    EXPECT_EQ(account, 2);
}

TEST_F(MivoObject, ATokenStoredByTheLinkIsSavedToTheSettingsFile)
{
    // Removed first, so the file found later can only come from the callback.
    QFile::remove(TMivo::settingsFilePath());
    account().AppToken = QStringLiteral("fresh-token");
    ASSERT_TRUE(con->onSettingsChanged);
    con->onSettingsChanged();
    ASSERT_TRUE(QFile::exists(TMivo::settingsFilePath()));
    // Wiped in memory, so the token checked below must have been read from the file.
    account().AppToken.clear();
    mivo->loadSettings(TMivo::settingsFilePath());
    EXPECT_EQ(mivo->accountList().front()->AppToken, QStringLiteral("fresh-token"));
}

TEST_F(MivoObject, ConfigurationNodesReadTheirValuesThroughTheController)
{
    mivo->setAccountNr(3);
    mivo->demo = 0;
    con->status = TConnectorStatus::Connected;
    TzarvoPageComponent node {&mivo->nodeBinding()};
    node.setStatusGroup(QStringLiteral("1/2/3"));
    node.setRawOptions(QStringLiteral("vis=2,viscid=77"));
    node.initVisEn();
    // The name joins account number, dot, group and suffix: 3, then 1/2/3, then .I1.
    EXPECT_EQ(node.statusName(".I1"), QStringLiteral("3.1/2/3.I1"));
    // The visibility value has been asked for but not answered, and until then the node stays
    // hidden.
    EXPECT_FALSE(node.isVisible());
    ASSERT_FALSE(con->sent.empty());
    EXPECT_TRUE(last()->postbody.join(QString()).contains(QStringLiteral("id=77")));
    EXPECT_EQ(last()->sender, node.senderObject());
    // Sender and senderNode together lead back to the node, so an answer can be delivered to it;
    // the tag marks the value as the one for visibility.
    EXPECT_EQ(TzarvoPageComponent::fromSender(last()->sender, last()->senderNode), &node);
    EXPECT_EQ(last()->tag, kVisibleTag);
}

TEST_F(MivoObject, ALayoutFreedWithItsParentIsNotFreedAgain)
{
    auto* layout = new FakeLayout;
    mivo->setLayout(layout);
    // The layout normally belongs to the controller. If something else deletes it, the controller
    // has to notice, because releasing the old pointer in setLayout() would free it twice.
    delete layout; // as when the main panel goes first
    mivo->setLayout(nullptr);
    EXPECT_EQ(mivo->layout, nullptr);
}

TEST_F(MivoObject, DemoReadsAnswerCellsThroughTheDemoDevice)
{
    ASSERT_NE(mivo->demoDevice(), nullptr);
    mivo->demo = 1;
    FakeCell cell;
    auto* layout = new FakeLayout;
    mivo->setLayout(layout);
    layout->watch(mivo->statusBus());
    // The read is answered within the call, so it works before the manual clock exists; the write
    // below needs the clock because its push is delayed.
    mivo->getValueForGroup("1", &cell, 4); // a status id of the demo device
    ASSERT_EQ(cell.got.size(), 1);
    EXPECT_TRUE(cell.got[0].startsWith("1="));
    TManualClockScope clock; // the demo device pushes on the program's clock
    mivo->setValueForGroup("0/0/8", "1", "1", &cell);
    clock.advance(1000);
    EXPECT_FALSE(layout->status.isEmpty());
    // In demo mode neither the read nor the write may reach the real link.
    EXPECT_TRUE(con->sent.empty());
}

} // namespace
