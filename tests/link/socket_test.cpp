// The controller socket against loopback peers: exact request bytes, reply headers, the
// persistent start, the certificate decision and the relay hello.
#include "base/hash.h"
#include "link/connectorapi.h"
#include "link/connectorsocket.h"
#include "link/httpengine.h"
#include "link/linkclock.h"
#include "link/linkconfig.h"
#include "link/linkservices.h"
#include "link/linksocket.h"
#include "link/relayhello.h"
#include "link/settings.h"
#include "linkclocktest.h"
#include "linkdevice.h"
#include "support/loopbackpeers.h"
#include "support/testutil.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <openssl/ssl.h>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

using namespace linktest;

namespace {

// Fixture for the tests of the controller socket. Each test gets a fresh object, so config, the
// recorded account changes and the manual clock start anew. A test that needs other settings
// changes config before it constructs its socket from it.
class ControllerSocket : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These two limits are the 1500 that the time-out tests compare the clock with, so a
        // change here has to be made there too.
        config.replyTimeoutMs = 1500;
        config.relayTimeoutMs = 1500;
        InstallLinkServices(config);
    }
    // Puts services with a default config back, so that the next test does not inherit this one's
    // limits.
    void TearDown() override { InstallLinkServices(TLinkConfig()); }

    // A socket aimed at the controller, trusting its certificate.
    void aim(TzarvoConnectorSocket& s, LinkDevice& c)
    {
        // Called before a test's own overrides: those that need another port, fingerprint or token
        // set it afterwards, or these lines would undo it. FxAppToken is left alone, which is why
        // the requests go out with GETNEW.
        s.Host = QStringLiteral("127.0.0.1");
        s.Port = c.port();
        s.CertStr = c.cert()->fingerprintHex();
        s.FxUsername = QStringLiteral("anna");
        s.FxPassword = QStringLiteral("pw");
        s.FxSharedKey = QStringLiteral("sk");
        s.accountId = account_.accountId();
        // Account changes are only recorded here, in the order they come. The callback captures
        // the fixture and runs on whichever thread the socket calls it from, so changes_ is to be
        // read once the socket call has returned.
        s.onAccountChange = [this](const TAccountChange& ch) { changes_.push_back(ch); };
    }

    // Runs fn on a thread of its own; once ready holds, the clock moves until fn has returned.
    // False when fn did not return within two minutes of clock time (the socket is then closed
    // so the thread ends).
    bool runOnClock(TzarvoConnectorSocket& s, const std::function<void()>& fn,
        const std::function<bool()>& ready, qint64 stepMs = 50)
    {
        // Atomic because the runner sets it while this thread polls it. It is set after fn, and
        // the join below comes before the return, so a caller may read variables that fn wrote
        // without further locking.
        std::atomic<bool> done {false};
        std::thread runner([&] {
            fn();
            done.store(true);
        });
        // The clock stands still until ready holds, so connecting cannot use up the time-out under
        // test. Looking at done as well lets an fn that fails early end the wait at once instead
        // of leaving it to run out.
        const bool ended = testutil::waitUntil([&] { return ready() || done.load(); })
            && AdvanceUntil(
                *clock_, [&] { return done.load(); }, stepMs);
        // Has to come before the join: a runner still blocked in the socket would otherwise never
        // return, and the test would hang instead of failing.
        if (!ended)
            s.CloseCon();
        runner.join();
        return ended;
    }

    TLinkConfig config;
    TzarvoSettings account_;
    std::vector<TAccountChange> changes_;
    // Shared with the sockets through setClock. It is not reset between the cases of one test, so
    // tests measure from a start value they take themselves rather than from zero.
    const std::shared_ptr<TLinkManualClock> clock_ = std::make_shared<TLinkManualClock>();
};

} // namespace

TEST_F(ControllerSocket, OneShotRequestBytesAndTextReply)
{
    LinkDevice ctl;
    ctl.oneShotAnswer
        = [](const CtlRequest&) { return OneShotReply(200, "grüße", "text/plain; charset=utf-8"); };
    TzarvoConnectorSocket s(config);
    aim(s, ctl);
    ASSERT_TRUE(s.ConnectSSL()) << s.ErrorNr;
    const QStringList body = {QStringLiteral("a=1\r\nb=2")};
    ASSERT_TRUE(s.POST(QStringLiteral("/iphone/serialget"), 3, -1, &body)) << s.ErrorNr;
    EXPECT_EQ(s.FStatusCode, 200);
    EXPECT_EQ(s.FContentType, QStringLiteral("text/plain; charset=utf-8"));
    // The length counts UTF-8 bytes, not characters: the five characters of the text take seven
    // bytes, since ü and ß need two each.
    EXPECT_EQ(s.FContentLength, QByteArray("grüße").size());
    EXPECT_EQ(s.readCompleteBufferUTF8(), QStringLiteral("grüße"));
    ASSERT_EQ(ctl.requestLog().size(), 1);
    // The expected bytes come from the same builder with the same arguments. This shows that the
    // socket sends the built request unchanged and fills in GETNEW for the empty token; it does
    // not pin the request format itself.
    EXPECT_EQ(ctl.requestLog()[0].raw,
        ConnectorFraming::BuildRequest(QStringLiteral("/iphone/serialget"), 3, -1, &body,
            QStringLiteral("GETNEW"), QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("sk")));
    EXPECT_EQ(ctl.requestLog()[0].appToken, QStringLiteral("GETNEW"));
}

TEST_F(ControllerSocket, ReplyHeaderFailures)
{
    struct Case {
        const char* what;
        QByteArray reply;
        int errorNr;
        int status;
    };
    // The body of most replies is harmless, so each case fails for one header reason: 110 for the
    // status, 105 for the server line, which is compared with regard to case, and 104 for headers
    // that cannot be read or do not end.
    const std::vector<Case> cases = {
        {"status outside 2xx", OneShotReply(404, "x"), 110, 404},
        {"server line in another case", OneShotReply(200, "x", "text/plain", {}, "Server: zArvo Server/1.0"),
            105, 200},
        {"unknown server", OneShotReply(200, "x", "text/plain", {}, "Server: nginx"), 105, 200},
        {"length no number", "HTTP/1.1 200 OK\r\nServer: zarvo/1.0\r\nContent-Length: lots\r\n\r\n", 104,
            200},
        {"status no number", "HTTP/1.1 abc OK\r\nServer: zarvo/1.0\r\n\r\n", 104, 0},
        {"closed before the headers end", "HTTP/1.1 200 OK\r\nServer: zarvo/1.0\r\n", 104, 200},
        // 104 MB: over the cap, refused before any of the body is read.
        {"longer than the program accepts",
            "HTTP/1.1 200 OK\r\nServer: zarvo/1.0\r\nContent-Length: 109051904\r\n\r\n", kErrReplyTooLarge,
            200},
    };
    // Controller and socket are built anew for each case, because a failed request drops the
    // connection and would leave nothing to reuse.
    for (const Case& c : cases) {
        LinkDevice ctl;
        ctl.oneShotAnswer = [&](const CtlRequest&) { return c.reply; };
        TzarvoConnectorSocket s(config);
        aim(s, ctl);
        ASSERT_TRUE(s.ConnectSSL()) << c.what;
        EXPECT_FALSE(s.POST(QStringLiteral("/iphone/x"), 2, -1, nullptr)) << c.what;
        EXPECT_EQ(s.ErrorNr, c.errorNr) << c.what;
        // A status of 0 in the table means that it is not compared, as in the case whose status
        // line holds no number.
        if (c.status) {
            EXPECT_EQ(s.FStatusCode, c.status) << c.what;
        }
        EXPECT_FALSE(s.FConnectedX) << c.what; // a failed request ends its connection
    }
}

TEST_F(ControllerSocket, StrayCharactersBeforeTheStatusAndBinaryBody)
{
    LinkDevice ctl;
    // The length is given by hand because the data ends in two zero bytes. Without it the
    // constructor would stop at the first of them and keep 8 bytes instead of 10, and the test
    // would no longer cover zeros in a body.
    const QByteArray png("\x89PNG\r\n\x1a\n\0\0", 10);
    // Two stray carriage returns go ahead of the status line and must be skipped. The 203 shows
    // that success is not tied to 200 alone.
    ctl.oneShotAnswer = [&](const CtlRequest&) { return "\r\r" + OneShotReply(203, png, "image/png"); };
    TzarvoConnectorSocket s(config);
    aim(s, ctl);
    ASSERT_TRUE(s.ConnectSSL());
    ASSERT_TRUE(s.POST(QStringLiteral("/iphone/img"), 2, -1, nullptr)) << s.ErrorNr;
    EXPECT_EQ(s.FStatusCode, 203);
    EXPECT_EQ(s.readBuffer(), png);
}

TEST_F(ControllerSocket, SilentControllerTimesOutWith103)
{
    LinkDevice ctl;
    ctl.silent = true;
    TzarvoConnectorSocket s(config);
    s.setClock(clock_);
    aim(s, ctl);
    ASSERT_TRUE(s.ConnectSSL());
    const qint64 start = clock_->nowMs();
    // Starts as true so that the check for false below proves that POST returned a failure, not
    // merely that the variable was left untouched.
    bool ok = true;
    ASSERT_TRUE(runOnClock(
        s, [&] { ok = s.POST(QStringLiteral("/iphone/x"), 2, -1, nullptr); },
        [&] { return ctl.requestLog().size() == 1; }));
    EXPECT_FALSE(ok);
    EXPECT_EQ(s.ErrorNr, 103);
    // Not before its time, and on this clock: a time-out on real time would come only after
    // about a minute of it, as it moves 50 ms a step.
    EXPECT_GE(clock_->nowMs() - start, 1500);
    EXPECT_LT(clock_->nowMs() - start, 10000);
}

TEST_F(ControllerSocket, AppTokenIsHandedOverOnlyWhenNew)
{
    LinkDevice ctl;
    // The controller echoes SAME when it was sent and hands out FRESH otherwise. The pass with
    // SAME must therefore report nothing, while the pass with an empty token, sent as GETNEW, must
    // report FRESH.
    ctl.oneShotAnswer = [](const CtlRequest& r) {
        return OneShotReply(200, "x", "text/plain",
            r.appToken == QLatin1String("SAME") ? "AppToken: SAME\r\n" : "AppToken: FRESH\r\n");
    };
    for (const QString& sent : {QStringLiteral("SAME"), QString()}) {
        changes_.clear();
        TzarvoConnectorSocket s(config);
        aim(s, ctl);
        s.FxAppToken = sent;
        ASSERT_TRUE(s.ConnectSSL());
        ASSERT_TRUE(s.POST(QStringLiteral("/iphone/x"), 2, -1, nullptr));
        // Connecting reports changes of its own, such as the MVC number from the certificate
        // check. They are dropped here so that the count below covers tokens only.
        std::erase_if(
            changes_, [](const TAccountChange& ch) { return ch.kind != TAccountChange::Kind::AppToken; });
        if (sent.isEmpty()) {
            ASSERT_EQ(changes_.size(), 1u);
            EXPECT_EQ(changes_[0].kind, TAccountChange::Kind::AppToken);
            EXPECT_EQ(changes_[0].text, QStringLiteral("FRESH"));
            EXPECT_TRUE(changes_[0].save);
            EXPECT_EQ(s.FxAppToken, QStringLiteral("GETNEW")); // the socket keeps what it sent
        } else {
            EXPECT_TRUE(changes_.empty());
        }
    }
}

TEST_F(ControllerSocket, PersistentStart)
{
    struct Case {
        QByteArray line;
        int status;
        bool ok;
        int errorNr;
        int firmware;
    };
    // A confirmation without a number, or with one that cannot be read, still counts as a start
    // and gives firmware 2005000, while 2005007 is taken as sent. The spelling Persistant is part
    // of the protocol: the line with an e is refused with 106. A bad status fails with 110 even
    // when the line is right.
    const std::vector<Case> cases = {
        {"Persistant OK 2005007", 200, true, 0, 2005007},
        {"Persistant OK", 200, true, 0, 2005000},
        {"Persistant OK beta", 200, true, 0, 2005000},
        {"Persistent OK 2005007", 200, false, 106, 0},
        {"Persistant OK 2005007", 500, false, 110, 0},
    };
    for (const Case& c : cases) {
        LinkDevice ctl;
        ctl.persistentLine = c.line;
        ctl.startStatus = c.status;
        TzarvoConnectorSocket s(config);
        aim(s, ctl);
        EXPECT_EQ(s.ConnectPersistant(), c.ok) << c.line.constData();
        EXPECT_EQ(s.ErrorNr, c.errorNr) << c.line.constData();
        if (c.ok) {
            EXPECT_EQ(s.firmwareversion, c.firmware);
            EXPECT_TRUE(s.FPersistant);
            // The ready signal after the line is kept for the reader.
            QByteArray rest;
            // Reads before it waits, so bytes that came in together with the confirmation line are
            // picked up first. It stops at 11 bytes, the length of NEXTCOMMAND, and the 100 rounds
            // keep a missing signal from looping forever.
            for (int i = 0; i < 100 && rest.size() < 11; ++i) {
                s.readAvailable(rest);
                s.waitReadable(20);
            }
            EXPECT_EQ(rest, QByteArray("NEXTCOMMAND"));
        }
        ASSERT_EQ(ctl.requestLog().size(), 1);
        EXPECT_EQ(ctl.requestLog()[0].command, QStringLiteral("setPC"));
        EXPECT_TRUE(ctl.requestLog()[0].raw.endsWith("version=2\r\n\r\n"));
    }
}

TEST_F(ControllerSocket, PersistentStartNeverConfirmedFailsInsteadOfHanging)
{
    LinkDevice ctl;
    // With no confirmation line and no ready signal, nothing the controller sends can complete the
    // start, so only the reply time-out is left to end it.
    ctl.persistentLine = QByteArray();
    ctl.sendReadyAfterStart = false;
    TzarvoConnectorSocket s(config);
    s.setClock(clock_);
    aim(s, ctl);
    const qint64 start = clock_->nowMs();
    bool ok = true;
    ASSERT_TRUE(runOnClock(
        s, [&] { ok = s.ConnectPersistant(); }, [&] { return ctl.requestLog().size() == 1; }));
    EXPECT_FALSE(ok);
    EXPECT_EQ(s.ErrorNr, 103);
    EXPECT_GE(clock_->nowMs() - start, 1500);
    EXPECT_LT(clock_->nowMs() - start, 10000);
}

TEST_F(ControllerSocket, UnknownCertificateIsRefusedAndItsFingerprintFetched)
{
    LinkDevice ctl;
    QList<QString> urls;
    // The lookup answers with the controller's true fingerprint, and still the connection must be
    // refused: a fetched fingerprint is reported but does not let this attempt through.
    SetHttpsPostImpl([&](const QString& url, const QByteArray&) {
        urls << url;
        return HttpsPostResult {true, 200, QStringLiteral("OK ") + ctl.cert()->fingerprintHex(), {}};
    });
    TzarvoConnectorSocket s(config);
    aim(s, ctl);
    // Undoes the fingerprint that aim has just set, which leaves the socket with nothing to
    // compare the certificate with.
    s.CertStr.clear();
    EXPECT_FALSE(s.ConnectSSL());
    EXPECT_EQ(s.ErrorNr, 101);
    EXPECT_TRUE(s.sslfail);
    ASSERT_EQ(urls.size(), 1);
    EXPECT_TRUE(urls[0].endsWith(QLatin1String("/iphone/getAppCert.php")));
    // The order matters: first the fetched fingerprint, marked as not to be saved, then the number
    // computed from the certificate that the peer showed.
    ASSERT_EQ(changes_.size(), 2u);
    EXPECT_EQ(changes_[0].kind, TAccountChange::Kind::AppCert);
    EXPECT_EQ(changes_[0].text, ctl.cert()->fingerprintHex());
    EXPECT_FALSE(changes_[0].save);
    EXPECT_EQ(changes_[1].kind, TAccountChange::Kind::MVC);
    EXPECT_EQ(changes_[1].number, ConnectorFraming::ComputeMVC(ctl.cert()->fingerprintHex(), config));
}

TEST_F(ControllerSocket, CertificateDecisions)
{
    LinkDevice ctl;
    const QString fp = ctl.cert()->fingerprintHex();
    const int code = ConnectorFraming::ComputeMVC(fp, config);
    struct Case {
        const char* what;
        QString certStr;
        int manMVC;
        bool accepted;
        bool stored;
    };
    // A manMVC of -1 stands for no code typed. Only a connection accepted through the typed code
    // stores the fingerprint; one that matched already has nothing to store. The modulo keeps the
    // wrong code within seven digits: 9999999 becomes 0 and not 10000000.
    const std::vector<Case> cases = {
        {"expected fingerprint", fp, -1, true, false},
        {"expected fingerprint in upper case", fp.toUpper(), -1, true, false},
        {"other fingerprint", QString(64, QLatin1Char('0')), -1, false, false},
        {"other fingerprint, code typed", QString(64, QLatin1Char('0')), code, true, true},
        {"nothing known, code typed", QString(), code, true, true},
        {"other fingerprint, wrong code", QString(64, QLatin1Char('0')), (code + 1) % 10000000, false, false},
    };
    // The lookup brings back only a default result, so that acceptance has to come from the stored
    // fingerprint or the typed code.
    SetHttpsPostImpl([](const QString&, const QByteArray&) { return HttpsPostResult {}; });
    for (const Case& c : cases) {
        changes_.clear();
        TzarvoConnectorSocket s(config);
        aim(s, ctl);
        s.CertStr = c.certStr;
        s.manMVC = c.manMVC;
        EXPECT_EQ(s.ConnectSSL(), c.accepted) << c.what;
        EXPECT_EQ(s.sslfail, !c.accepted) << c.what;
        const bool stored = std::any_of(changes_.begin(), changes_.end(), [&](const TAccountChange& ch) {
            return ch.kind == TAccountChange::Kind::AppCert && ch.save && ch.text == fp;
        });
        EXPECT_EQ(stored, c.stored) << c.what;
        // Guards the call of back() below, which is undefined on an empty vector. The number is
        // reported last whether the certificate was accepted or refused.
        ASSERT_FALSE(changes_.empty()) << c.what;
        EXPECT_EQ(changes_.back().kind, TAccountChange::Kind::MVC) << c.what;
    }
}

TEST_F(ControllerSocket, MakersIssuerIsAcceptedOnlyWithThePinnedFingerprint)
{
    const KeyCertPtr cert = MakeSelfSigned(QStringLiteral("maker device"), QStringLiteral("maker"));
    LinkDevice ctl(cert);
    // The certificate is self-signed, so its issuer is its own subject. This text has to match the
    // names given to MakeSelfSigned above, or the socket would take the ordinary account path and
    // the test would prove nothing about the pin.
    config.makerIssuer = QStringLiteral("/O=maker/CN=maker device");
    // The right pin passes; an empty one and a wrong one do not. The wrong one has 95 characters,
    // the length of 32 bytes written as hex pairs with 31 colons between them, so it fails by its
    // content and not by its length.
    for (const auto& [pin, ok] : std::vector<std::pair<QString, bool>> {
             {cert->fingerprintColon(), true}, {QString(), false}, {QString(95, QLatin1Char('A')), false}}) {
        config.makerPinnedFingerprint = pin;
        changes_.clear();
        TzarvoConnectorSocket s(config);
        aim(s, ctl);
        s.CertStr = cert->fingerprintHex(); // an account pin does not count for the maker's issuer
        EXPECT_EQ(s.ConnectSSL(), ok) << pin.toStdString();
        // Unlike the account path, this one reports neither a fingerprint nor a number, whatever
        // the outcome.
        EXPECT_TRUE(changes_.empty());
    }
}

TEST_F(ControllerSocket, CloseConEndsAHangingHandshakeAtOnce)
{
    // A peer that accepts and then says nothing.
    Server mute([](Conn& c) { c.waitClosed(20000); });
    // Twice the 10 seconds allowed below, so an end within that time can only come from CloseCon
    // and not from the connect time-out.
    config.connectTimeoutMs = 20000;
    TzarvoConnectorSocket s(config);
    s.Host = QStringLiteral("127.0.0.1");
    s.Port = mute.port();
    // Closed once the peer has taken the connection: the handshake is under way or about to be.
    std::thread stopper([&] {
        // Bounds the spin, so that this thread ends and can be joined even if the connection never
        // reaches the peer.
        QDeadlineTimer deadline(10000);
        while (mute.accepted() == 0 && !deadline.hasExpired())
            std::this_thread::yield();
        s.CloseCon();
    });
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(s.ConnectSSL());
    EXPECT_LT(t.elapsed(), 10000);
    stopper.join();
    EXPECT_FALSE(s.POST(QStringLiteral("/x"), 2, -1, nullptr)); // closed for good
}

TEST(LinkSocket, RecordsTheTlsLayerReadAheadAreSeenByTheWait)
{
    // Two records in one burst, and a peer that then stays silent but open.
    std::atomic<bool> written {false};
    auto cert = MakeSelfSigned(QStringLiteral("peer"));
    SSL_CTX* serverCtx = MakeServerCtx(*cert);
    Server peer([&](Conn& c) {
        if (!c.startTls(serverCtx))
            return;
        c.write("first");
        c.write("second");
        written.store(true);
        c.waitClosed(20000);
    });
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    // Lets OpenSSL take more off the socket than the record it needs. The second record can then
    // sit inside the library while the descriptor shows nothing to read, and a wait that polled
    // only the descriptor would run its full time.
    SSL_CTX_set_read_ahead(ctx, 1);
    TLinkSocket s;
    ASSERT_TRUE(s.connectTcp(QStringLiteral("127.0.0.1"), peer.port(), 5000));
    ASSERT_TRUE(s.startTls(ctx, QString(), 5000));
    // Both records must be written before the first read, or the second might come later through
    // the socket and the case under test would not arise.
    ASSERT_TRUE(testutil::waitUntil([&] { return written.load(); }));

    // Taking exactly the first record leaves the second in the TLS layer, not on the socket.
    QByteArray got;
    ASSERT_TRUE(s.readExact(5, got, 5000));
    EXPECT_EQ(got, "first");
    EXPECT_EQ(s.waitReadable(10000), TLinkSocket::Wait::Readable);
    got.clear();
    ASSERT_TRUE(s.readAvailable(got));
    EXPECT_EQ(got, "second");
    s.close();
    // The peer is stopped before the contexts are freed, since its thread uses serverCtx.
    peer.stop();
    SSL_CTX_free(ctx);
    SSL_CTX_free(serverCtx);
}

TEST(LinkSocket, AWriteThatCouldNotFinishAtOnceGoesOnWithTheSameBytes)
{
    // A peer that reads nothing until the writer has filled the connection, then everything.
    auto cert = MakeSelfSigned(QStringLiteral("peer"));
    SSL_CTX* serverCtx = MakeServerCtx(*cert);
    // Carries the total size to the peer, which waits for it before it reads. That keeps the
    // connection from draining while the writer fills it.
    std::promise<qsizetype> filled;
    // Handed over once the peer has read it all: the test never looks at bytes still being read.
    std::promise<QByteArray> arrived;
    auto received = arrived.get_future();
    Server peer([&](Conn& c) {
        if (!c.startTls(serverCtx))
            return;
        auto total = filled.get_future();
        if (total.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
            return;
        QByteArray bytes;
        c.readExact(total.get(), bytes, 20000);
        arrived.set_value(bytes);
    });
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    TLinkSocket s;
    ASSERT_TRUE(s.connectTcp(QStringLiteral("127.0.0.1"), peer.port(), 5000));
    ASSERT_TRUE(s.startTls(ctx, QString(), 5000));

    QByteArray expected;
    QByteArray chunk;
    bool stalled = false;
    // The limit is 4000 chunks of a little over 16 KB, some 62 MB, after which the test gives up
    // on a stall. Chunk 1 and chunk 27 both consist of the letter b, but the number at the end
    // tells them apart.
    for (int i = 0; i < 4000 && !stalled; ++i) {
        // Every chunk differs, so a chunk repeated, dropped or cut shows in what arrives.
        chunk = QByteArray(16 * 1024, char('a' + i % 26)) + QByteArray::number(i);
        // Added before the write is tried, so the chunk that stalls is counted once, here.
        // writeAll then finishes it without adding to the expected bytes.
        expected += chunk;
        stalled = !s.writeNow(chunk);
    }
    ASSERT_TRUE(stalled) << "the connection never filled";
    // writeNow returns false both for a full connection and for a dead one; isBroken tells them
    // apart. Here the connection must still be usable.
    EXPECT_FALSE(s.isBroken());
    // Has to come before writeAll: the peer starts to read only once it has the size, and until
    // then the rest of the chunk has nowhere to go.
    filled.set_value(expected.size());
    // The stalled chunk went out in part: only its very bytes may follow.
    ASSERT_TRUE(s.writeAll(chunk, 20000));
    ASSERT_EQ(received.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(received.get() == expected);
    s.close();
    peer.stop();

    // A peer that has gone: the write fails for good instead of being retried.
    std::atomic<bool> closed {false};
    Server gone([&](Conn& c) {
        if (c.startTls(serverCtx))
            c.close();
        closed.store(true);
    });
    TLinkSocket t;
    ASSERT_TRUE(t.connectTcp(QStringLiteral("127.0.0.1"), gone.port(), 5000));
    ASSERT_TRUE(t.startTls(ctx, QString(), 5000));
    ASSERT_TRUE(testutil::waitUntil([&] { return closed.load(); }));
    // The first write still reaches the kernel; the peer's reset fails the next.
    bool failed = false;
    for (int i = 0; i < 100 && !failed; ++i)
        failed = !t.writeNow("request\r\n");
    ASSERT_TRUE(failed);
    EXPECT_TRUE(t.isBroken());
    EXPECT_FALSE(t.writeAll("request\r\n", 5000));
    t.close();
    gone.stop();
    SSL_CTX_free(ctx);
    SSL_CTX_free(serverCtx);
}

TEST(LinkSocket, APeerThatStallsHalfwayTimesOutInsteadOfHoldingTheReader)
{
    // Part of what was announced arrives, then the peer stays silent but open.
    struct Case {
        const char* what;
        QByteArray sent;
        // Returns whether the read succeeded and sets the flag when it ended on a time-out.
        std::function<bool(TLinkSocket&, bool&)> read;
    };
    const std::vector<Case> cases = {
        {"a body cut short", "abc",
            [](TLinkSocket& s, bool& timedOut) {
                QByteArray got;
                timedOut = true; // readExact does not tell a time-out apart
                return s.readExact(10, got, 200);
            }},
        {"a line without its end", "HTTP/1.1 200",
            [](TLinkSocket& s, bool& timedOut) {
                QByteArray line;
                return s.readLine(line, 200, 65536, &timedOut);
            }},
    };
    for (const Case& c : cases) {
        std::atomic<bool> written {false};
        Server peer([&](Conn& conn) {
            conn.write(c.sent);
            written.store(true);
            conn.waitClosed(20000);
        });
        auto clock = std::make_shared<TLinkManualClock>();
        TLinkSocket s;
        s.setClock(clock);
        ASSERT_TRUE(s.connectTcp(QStringLiteral("127.0.0.1"), peer.port(), 5000)) << c.what;
        // The clock does not move until the partial data has been sent, so the time-out strikes a
        // read that has something to start with and not the connect.
        ASSERT_TRUE(testutil::waitUntil([&] { return written.load(); })) << c.what;
        std::atomic<bool> done {false};
        bool ok = true;
        bool timedOut = false;
        std::thread reader([&] {
            ok = c.read(s, timedOut);
            done.store(true);
        });
        // The clock moves 20 ms a step, so the 200 ms limit of the reads is reached after ten
        // steps.
        const bool ended = AdvanceUntil(
            *clock, [&] { return done.load(); }, 20, 60000);
        if (!ended)
            s.stop(); // lets the reader go so the test can end
        reader.join();
        EXPECT_TRUE(ended) << c.what << ": the time-out never fired";
        EXPECT_FALSE(ok) << c.what;
        EXPECT_TRUE(timedOut) << c.what;
        s.close();
        peer.stop();
    }
}

// ---- relay ----

namespace {
struct RelayCase {
    const char* what;
    QList<QByteArray> answers;
    bool ok;
    int errorNr;
    // Hellos that the relay must have received by the end. A wait answer makes the socket send its
    // hello again, so two waits and an OK make three.
    int hellos;
    // The attempt ends on a time-out after the last hello.
    bool endsOnTime = false;
};
} // namespace

TEST_F(ControllerSocket, RelayAnswers)
{
    LinkDevice ctl;
    const QString hash(64, QLatin1Char('C'));
    QList<QByteArray> thirtyOneWaits;
    for (int i = 0; i < 31; ++i)
        thirtyOneWaits << "WA00";
    // Digits after EC become the error number, so EC105 gives 105. Letters after EC, and a plain
    // refusal, both give -2.
    const std::vector<RelayCase> cases = {
        {"ok", {"OK"}, true, 0, 1},
        {"two waits", {"WA01", "WA02", "OK"}, true, 0, 3},
        {"error number", {"EC105"}, false, 105, 1},
        {"error letters", {"ECabc"}, false, -2, 1},
        {"refusal", {"NO"}, false, -2, 1},
        // The thirty-first wait ends the hello; the TLS start then fails by itself.
        {"too many waits", thirtyOneWaits, false, 101, 31, true},
    };
    for (const RelayCase& c : cases) {
        FakeRelay relay(c.answers, ctl.port());
        TzarvoConnectorSocket s(config);
        s.setClock(clock_);
        aim(s, ctl);
        s.Host = QStringLiteral("127.0.0.1");
        s.Port = relay.port();
        s.relayDeviceId = -1;
        s.relayClientId = 1;
        // The pause after each wait passes as the clock moves; once the last hello is in, the
        // clock stands still for the handshake and the persistent start, unless the case
        // ends on a time-out.
        bool ok = !c.ok;
        std::atomic<bool> done {false};
        std::thread runner([&] {
            ok = s.ConnectZCS(hash, true);
            done.store(true);
        });
        const bool ended = testutil::waitUntil(
            [&] {
                if (done.load())
                    return true;
                // The clock is moved from inside the polled condition, 15 ms at a time, and only
                // while hellos are still due. Moving it further would let the handshake and the
                // persistent start run into their time-outs on a slow machine.
                if (relay.hellos().size() < c.hellos || c.endsOnTime)
                    clock_->advance(15);
                return false;
            },
            20000);
        if (!ended)
            s.CloseCon();
        runner.join();
        ASSERT_TRUE(ended) << c.what;
        EXPECT_EQ(ok, c.ok) << c.what;
        EXPECT_EQ(s.ErrorNr, c.errorNr) << c.what;
        ASSERT_EQ(relay.hellos().size(), c.hellos) << c.what;
        const QByteArray h = relay.hellos().first();
        // The hash of 64 letters C reads as bytes of 0xCC, but only 16 of them lead the hello: at
        // offset 16 come four bytes of 0xFF, matching the device id of -1. The client id of 1
        // stands at offset 36 as eight bytes, lowest first, and the next field follows directly at
        // 44.
        EXPECT_EQ(h.mid(0, 16), QByteArray(16, '\xCC'));
        EXPECT_EQ(h.mid(16, 4), QByteArray(4, '\xFF'));
        EXPECT_EQ(qFromLittleEndian<qint64>(h.constData() + 36), 1);
        EXPECT_EQ(h.mid(44, 28), QByteArray("3132372E302E302E312032313939"));
        if (c.ok) {
            EXPECT_EQ(s.firmwareversion, 2006001) << c.what; // TLS and the persistent start end to end
            EXPECT_EQ(ctl.requestLog().last().command, QStringLiteral("setPC"));
        }
    }
}

TEST_F(ControllerSocket, RelayThatHangsUpGivesMinusTwo)
{
    LinkDevice ctl;
    FakeRelay relay({"OK"}, ctl.port());
    // The relay hangs up although an OK is listed for it. The socket must report this with the
    // same -2 as a refusal.
    relay.closeInstead = true;
    TzarvoConnectorSocket s(config);
    aim(s, ctl);
    // aim has set the controller's own port; the hello has to go to the relay instead.
    s.Port = relay.port();
    EXPECT_FALSE(s.ConnectZCS(QString(64, QLatin1Char('0')), false));
    EXPECT_EQ(s.ErrorNr, -2);
}

// ---- trickling peers ----

TEST_F(ControllerSocket, EveryExchangeEndsInItsTimeHoweverTheBytesTrickle)
{
    // A byte every 100 ms of the clock keeps every single wait (1.5 s) alive; only a bound on
    // the whole exchange ends it.
    struct Case {
        const char* what;
        QByteArray before; // sent at once, then the trickle
        bool persistent;
        std::function<bool(TzarvoConnectorSocket&)> run;
        int errorNr;
    };
    // POST returns once the header is accepted, so a body that does not end shows only later:
    // readBuffer has to run first, and readBufferOk then tells whether the body was complete.
    auto oneShot = [](TzarvoConnectorSocket& s) {
        if (!s.ConnectSSL() || !s.POST(QStringLiteral("/iphone/status"), 2, -1, nullptr))
            return false;
        s.readBuffer();
        return s.readBufferOk();
    };
    // The trickled letters never end a header line or the confirmation line. The body would be
    // complete after 100 bytes at 100 ms each, 10 seconds, so it has to fail before that. Its
    // errorNr of 0 means that the number is not compared.
    const std::vector<Case> cases = {
        {"the persistent start's header", "HTTP/1.1 200 OK\r\nServer: ZArvo Server/1.0\r\nX-Pad: ", true,
            [](TzarvoConnectorSocket& s) { return s.ConnectPersistant(); }, 104},
        {"the persistent start's confirmation",
            "HTTP/1.1 200 OK\r\nServer: ZArvo Server/1.0\r\n\r\nPersistant OK", true,
            [](TzarvoConnectorSocket& s) { return s.ConnectPersistant(); }, 103},
        {"a one-shot reply's header", "HTTP/1.1 200 OK\r\nServer: ZArvo Server/1.0\r\nX-Pad: ", false,
            oneShot, 104},
        {"a one-shot reply's body",
            "HTTP/1.1 200 OK\r\nServer: ZArvo Server/1.0\r\nContent-Type: text/plain\r\nContent-Length: "
            "100\r\n\r\n",
            false, oneShot, 0},
    };
    KeyCertPtr kc = MakeSelfSigned(QStringLiteral("trickle"));
    SSL_CTX* ctx = MakeServerCtx(*kc);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PacedPeer trickle;
        Server peer([&](Conn& conn) {
            CtlRequest r;
            if (!conn.startTls(ctx) || !ReadControllerRequest(conn, r))
                return;
            conn.write(c.before);
            trickle.serve([&] { return conn.write("a"); });
        });
        TzarvoConnectorSocket s(config);
        s.setClock(clock_);
        // Set by hand because the peer here is a bare server and not a LinkDevice, which aim
        // needs.
        s.Host = QStringLiteral("127.0.0.1");
        s.Port = peer.port();
        s.CertStr = kc->fingerprintHex();
        s.accountId = account_.accountId();
        std::atomic<bool> done {false};
        bool ok = true;
        std::thread runner([&] {
            ok = c.run(s);
            done.store(true);
        });
        // The first turn waits until the request is in: the clock stands still for the connect.
        const qint64 start = clock_->nowMs();
        const bool ended = TrickleUntil(*clock_, trickle, [&] { return done.load(); });
        if (!ended)
            s.CloseCon();
        runner.join();
        EXPECT_TRUE(ended) << "the trickle held the exchange";
        EXPECT_LT(clock_->nowMs() - start, 10000);
        EXPECT_FALSE(ok);
        if (c.errorNr) {
            EXPECT_EQ(s.ErrorNr, c.errorNr);
        }
        // The numbers alone do not prove the point, since 103 and 104 also arise from a silent
        // controller and from a broken header. The text shows that the bound on the whole exchange
        // ended it.
        EXPECT_TRUE(s.ErrorText.contains(QLatin1String("did not end in time"))) << s.ErrorText.toStdString();
        peer.stop();
    }
    SSL_CTX_free(ctx);
}
