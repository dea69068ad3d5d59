// The HTTP call against loopback servers: request bytes, replies, Basic and Digest, redirects,
// HTTPS under a test authority, the relay, cancelling, and the web-service form post.
#include "base/hash.h"
#include "link/httpcall.h"
#include "link/httpengine.h"
#include "link/linkclock.h"
#include "link/linkconfig.h"
#include "link/linkservices.h"
#include "link/settings.h"
#include "linkclocktest.h"
#include "support/loopbackpeers.h"
#include "support/testutil.h"

#include <QCryptographicHash>
#include <QMutexLocker>
#include <QTemporaryDir>

#include <openssl/ssl.h>

#include <gtest/gtest.h>

#include <atomic>

using namespace linktest;
using testutil::waitUntil;

namespace {

struct Outcome {
    int calls = 0;
    int status = 0;
    int http = 0;
    bool text = false;
    QString body;
};

class HttpCall : public ::testing::Test {
protected:
    void SetUp() override
    {
        config.httpTimeoutMs = 3000;
        InstallLinkServices(config);
    }
    void TearDown() override
    {
        InstallLinkServices(TLinkConfig());
        EXPECT_TRUE(waitUntil([] { return THTTPcall::LiveCount() == 0; }));
    }
    // Runs one call to its end.
    Outcome run(THTTPcall& call, const QString& url, bool relay = false, const QString& method = QString())
    {
        Outcome o;
        call.OnFinished = [&o](THTTPcall*, int status, int http, bool text, const QString& body) {
            ++o.calls;
            o.status = status;
            o.http = http;
            o.text = text;
            o.body = body;
        };
        call.Connect(url, relay, method);
        EXPECT_TRUE(waitUntil([&] { return o.calls > 0; }, 10000));
        // The call's thread has ended and what it handed over has run: a second report
        // would be counted by now.
        EXPECT_TRUE(waitUntil([] { return THTTPcall::LiveCount() == 0; }, 10000));
        EXPECT_TRUE(testutil::flushPosted());
        return o;
    }
    TLinkConfig config;
};

QByteArray ok(const QByteArray& body, const QByteArray& type = "text/plain")
{
    return HttpReply(
        200, "OK", body, {"Content-Type: " + type, "Content-Length: " + QByteArray::number(body.size())});
}

} // namespace

TEST_F(HttpCall, GetRequestBytesAndTextReply)
{
    HttpServer srv([](const HttpRequest&, int) { return ok("Grüße", "text/plain; charset=utf-8"); });
    THTTPcall call(config);
    const Outcome o = run(call, srv.url(QStringLiteral("/cam?x=1")));
    EXPECT_EQ(o.calls, 1);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.http, 200);
    EXPECT_TRUE(o.text);
    EXPECT_EQ(o.body, QStringLiteral("Grüße"));
    EXPECT_EQ(call.ContentType, QStringLiteral("text/plain"));
    ASSERT_EQ(srv.requests().size(), 1);
    EXPECT_EQ(
        srv.requests()[0].raw, QByteArray("GET /cam?x=1 HTTP/1.1\r\nACCEPT: */*\r\nHOST: 127.0.0.1\r\n\r\n"));
}

TEST_F(HttpCall, PostBodyAndBasicAuthorisation)
{
    HttpServer srv([](const HttpRequest&, int) { return ok("done"); });
    THTTPcall call(config);
    call.post = QStringLiteral("a=1&b=%C3%A9");
    call.SetAuth(QStringLiteral("Aladdin"), QStringLiteral("open sesame"));
    const Outcome o = run(call, srv.url(QStringLiteral("/form")));
    EXPECT_EQ(o.status, 1);
    ASSERT_EQ(srv.requests().size(), 1);
    EXPECT_EQ(srv.requests()[0].raw,
        QByteArray("POST /form HTTP/1.1\r\n"
                   "Content-Type: application/x-www-form-urlencoded\r\n"
                   "Content-Length: 12\r\n"
                   "ACCEPT: */*\r\n"
                   "HOST: 127.0.0.1\r\n"
                   "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n"
                   "\r\n"
                   "a=1&b=%C3%A9"));
}

TEST_F(HttpCall, RepliesOfDifferentShapes)
{
    struct Case {
        const char* what;
        QByteArray reply;
        int status;
        bool text;
        QByteArray stream;
    };
    const std::vector<Case> cases = {
        {"no length", HttpReply(200, "OK", "ignored", {"Content-Type: text/plain"}), 1, false, {}},
        {"xml", ok("<a/>", "application/xml"), 1, true, "<a/>"},
        {"image", ok(QByteArray("\x89PNG\0\1", 6), "image/png"), 1, false, QByteArray("\x89PNG\0\1", 6)},
        {"not found", HttpReply(404, "Not Found", "x", {"Content-Length: 1"}), -4, false, {}},
        {"body cut short", HttpReply(200, "OK", "abc", {"Content-Length: 10"}), -7, false, {}},
    };
    for (const Case& c : cases) {
        HttpServer srv([&](const HttpRequest&, int) { return c.reply; });
        THTTPcall call(config);
        const Outcome o = run(call, srv.url(QStringLiteral("/x")));
        EXPECT_EQ(o.calls, 1) << c.what;
        EXPECT_EQ(o.status, c.status) << c.what;
        EXPECT_EQ(o.text, c.text) << c.what;
        if (c.status == 1) {
            EXPECT_EQ(call.BodyStream, c.stream) << c.what;
        }
    }
}

TEST_F(HttpCall, ConnectionFailures)
{
    THTTPcall refused(config);
    // A port nobody listens on: bind one, then let it go.
    int port = 0;
    {
        HttpServer gone([](const HttpRequest&, int) { return QByteArray(); });
        port = gone.port();
    }
    EXPECT_EQ(run(refused, QStringLiteral("http://127.0.0.1:%1/").arg(port)).status, -3);
    THTTPcall nohost(config);
    EXPECT_EQ(run(nohost, QStringLiteral("http:///x")).status, -2);
}

TEST_F(HttpCall, DigestChallengeIsAnsweredOnce)
{
    const auto fixedCnonce = [] { return QStringLiteral("0a4f113b"); };
    const QByteArray challenge
        = "WWW-Authenticate: Digest realm=\"testrealm@host.com\", qop=\"auth\", "
          "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"";
    HttpServer srv([&](const HttpRequest& r, int) {
        if (r.header("Authorization").contains("response=\"6629fae49393a05397450978507c4ef1\""))
            return ok("in");
        return HttpReply(401, "Unauthorized", {}, {challenge, "Content-Length: 0"});
    });
    THTTPcall call(config);
    call.newCnonce = fixedCnonce;
    call.SetAuth(QStringLiteral("Mufasa"), QStringLiteral("Circle Of Life"));
    const Outcome o = run(call, srv.url(QStringLiteral("/dir/index.html")));
    EXPECT_EQ(o.status, 1);
    ASSERT_EQ(srv.requests().size(), 2);
    EXPECT_TRUE(srv.requests()[0].header("Authorization").startsWith("Basic "));
    EXPECT_TRUE(srv.requests()[1].header("Authorization").startsWith("Digest username=\"Mufasa\""));

    // A second refusal ends the call.
    HttpServer never(
        [&](const HttpRequest&, int) { return HttpReply(401, "Unauthorized", {}, {challenge}); });
    THTTPcall again(config);
    again.newCnonce = fixedCnonce;
    again.SetAuth(QStringLiteral("Mufasa"), QStringLiteral("wrong"));
    const Outcome o2 = run(again, never.url(QStringLiteral("/dir/index.html")));
    EXPECT_EQ(o2.status, -4);
    EXPECT_EQ(o2.http, 401);
    EXPECT_EQ(never.requests().size(), 2);
}

TEST_F(HttpCall, ChallengesWithoutAnAnswer)
{
    struct Case {
        const char* what;
        QByteArray header;
        int requests;
        bool secondHasAuth;
    };
    const std::vector<Case> cases = {
        {"basic only", "WWW-Authenticate: Basic realm=\"cam\"", 1, false},
        {"qop list", "WWW-Authenticate: Digest realm=\"r\", qop=\"auth,auth-int\", nonce=\"n\"", 2, false},
    };
    for (const Case& c : cases) {
        HttpServer srv(
            [&](const HttpRequest&, int) { return HttpReply(401, "Unauthorized", {}, {c.header}); });
        THTTPcall call(config);
        call.SetAuth(QStringLiteral("u"), QStringLiteral("p"));
        EXPECT_EQ(run(call, srv.url(QStringLiteral("/"))).status, -4) << c.what;
        ASSERT_EQ(srv.requests().size(), c.requests) << c.what;
        if (c.requests == 2) {
            EXPECT_TRUE(srv.requests()[1].header("Authorization").isEmpty()) << c.what;
        }
    }
}

TEST_F(HttpCall, RedirectsAreFollowedWithinBounds)
{
    HttpServer target([](const HttpRequest&, int) { return ok("there"); });
    HttpServer hop([&](const HttpRequest&, int index) {
        if (index == 0)
            return HttpReply(302, "Found", {}, {"Location: /second"});
        return HttpReply(301, "Moved", {}, {"Location: " + target.url(QStringLiteral("/final")).toLatin1()});
    });
    THTTPcall get(config);
    get.SetAuth(QStringLiteral("u"), QStringLiteral("p"));
    const Outcome o = run(get, hop.url(QStringLiteral("/first")));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.body, QStringLiteral("there"));
    EXPECT_EQ(get.redirectCount(), 2);
    ASSERT_EQ(hop.requests().size(), 2);
    EXPECT_EQ(hop.requests()[1].requestLine, QByteArray("GET /second HTTP/1.1"));
    // Credentials stay with the address they were given for.
    EXPECT_TRUE(target.requests()[0].header("Authorization").isEmpty());

    HttpServer loop(
        [&](const HttpRequest&, int) { return HttpReply(302, "Found", {}, {"Location: /again"}); });
    THTTPcall looping(config);
    EXPECT_EQ(run(looping, loop.url(QStringLiteral("/"))).status, -5);
    EXPECT_EQ(loop.requests().size(), config.maxRedirects + 1);
}

TEST_F(HttpCall, ABodyIsSentAgainOnlyToTheSameServer)
{
    HttpServer other([](const HttpRequest&, int) { return ok("stolen"); });
    HttpServer srv([&](const HttpRequest& r, int) {
        if (r.requestLine.startsWith("POST /a"))
            return HttpReply(302, "Found", {}, {"Location: /b"});
        if (r.requestLine.startsWith("POST /b"))
            return ok("fine");
        return HttpReply(302, "Found", {}, {"Location: " + other.url(QStringLiteral("/x")).toLatin1()});
    });
    THTTPcall same(config);
    same.post = QStringLiteral("k=v");
    EXPECT_EQ(run(same, srv.url(QStringLiteral("/a"))).status, 1);
    EXPECT_EQ(srv.requests().last().requestLine, QByteArray("POST /b HTTP/1.1"));
    EXPECT_EQ(srv.requests().last().body, QByteArray("k=v"));

    THTTPcall away(config);
    away.post = QStringLiteral("k=v");
    EXPECT_EQ(run(away, srv.url(QStringLiteral("/elsewhere"))).status, -5);
    EXPECT_TRUE(other.requests().isEmpty());
}

TEST_F(HttpCall, HttpsUnderATestAuthority)
{
    const KeyCertPtr ca = MakeCA(QStringLiteral("test root"));
    const KeyCertPtr leaf = MakeLeaf(*ca, QStringLiteral("127.0.0.1"));
    HttpServer srv([](const HttpRequest& r, int) { return ok("secure " + r.body); }, leaf);

    THTTPcall untrusted(config);
    EXPECT_EQ(run(untrusted, srv.url(QStringLiteral("/"))).status, -3);

    QTemporaryDir dir;
    const QString caFile = dir.filePath(QStringLiteral("ca.pem"));
    QFile f(caFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ca->certPem());
    f.close();
    config.httpsCaFile = caFile;
    InstallLinkServices(config);

    THTTPcall trusted(config);
    const Outcome o = run(trusted, srv.url(QStringLiteral("/")));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.body, QStringLiteral("secure "));

    // The web-service form post over the same transport.
    const HttpsPostResult r = HttpsPostForm(srv.url(QStringLiteral("/iphone/getAppCert.php")), "clientID=1");
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.text, QStringLiteral("secure clientID=1"));
    // A name the certificate does not carry is refused.
    const HttpsPostResult wrongName
        = HttpsPostForm(QStringLiteral("https://127.0.0.2:%1/").arg(srv.port()), "x");
    EXPECT_FALSE(wrongName.ok);
    // Plain http never carries the form.
    const HttpsPostResult plain = HttpsPostForm(QStringLiteral("http://127.0.0.1:%1/").arg(srv.port()), "x");
    EXPECT_FALSE(plain.ok);
}

TEST_F(HttpCall, ThroughTheRelay)
{
    HttpServer cam([](const HttpRequest&, int) { return ok("frame", "image/jpeg"); });
    FakeRelay relay({"WA00", "OK"}, cam.port());
    SetHttpsPostImpl([&](const QString&, const QByteArray&) {
        return HttpsPostResult {true, 200,
            QStringLiteral("%1 1 5 127.0.0.1 %2").arg(QString(64, QLatin1Char('A'))).arg(relay.port()), {}};
    });
    TzarvoSettings account;
    THTTPcall call(config);
    call.relayAccount = &account;
    const Outcome o = run(call, QStringLiteral("http://192.168.77.5:%1/snap").arg(cam.port()), true);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(call.BodyStream, QByteArray("frame"));
    ASSERT_EQ(relay.hellos().size(), 2);
    const QByteArray target = QStringLiteral("192.168.77.5 %1").arg(cam.port()).toLatin1().toHex().toUpper();
    EXPECT_EQ(relay.hellos()[0].mid(44, target.size()), target);
    EXPECT_EQ(cam.requests()[0].header("HOST"), QByteArray("192.168.77.5"));

    FakeRelay refusing({"#"}, cam.port());
    SetHttpsPostImpl([&](const QString&, const QByteArray&) {
        return HttpsPostResult {true, 200,
            QStringLiteral("%1 1 5 127.0.0.1 %2").arg(QString(64, QLatin1Char('A'))).arg(refusing.port()),
            {}};
    });
    THTTPcall refused(config);
    refused.relayAccount = &account;
    EXPECT_EQ(run(refused, QStringLiteral("http://10.0.0.1/x"), true).status, -3);

    SetHttpsPostImpl([](const QString&, const QByteArray&) { return HttpsPostResult {false, 503, {}, {}}; });
    THTTPcall nohash(config);
    nohash.relayAccount = &account;
    EXPECT_EQ(run(nohash, QStringLiteral("http://10.0.0.1/x"), true).status, -1);
    EXPECT_EQ(nohash.EC(), 98);
}

TEST_F(HttpCall, CancelledCallsReportNothingAndAHandlerMayFreeItsCall)
{
    Server mute([](Conn& c) { c.waitClosed(20000); });
    int calls = 0;
    {
        THTTPcall call(config);
        call.OnFinished = [&](THTTPcall*, int, int, bool, const QString&) { ++calls; };
        call.Connect(QStringLiteral("http://127.0.0.1:%1/").arg(mute.port()), false);
        ASSERT_TRUE(waitUntil([&] { return mute.accepted() == 1; }));
        call.Disconnect();
        // Its thread ends, and nothing it may have handed over reports.
        ASSERT_TRUE(waitUntil([] { return THTTPcall::LiveCount() == 0; }, 10000));
        ASSERT_TRUE(testutil::flushPosted());
    }
    EXPECT_TRUE(waitUntil([] { return THTTPcall::LiveCount() == 0; }));
    EXPECT_EQ(calls, 0);

    HttpServer srv([](const HttpRequest&, int) { return ok("x"); });
    auto* owned = new THTTPcall(config);
    bool done = false;
    owned->OnFinished = [&](THTTPcall* c, int, int, bool, const QString&) {
        delete c;
        done = true;
    };
    owned->Connect(srv.url(QStringLiteral("/")), false);
    EXPECT_TRUE(waitUntil([&] { return done; }));
}

// ---- addresses from outside ----

TEST(HttpAddress, SchemesAndLocalAddresses)
{
    const std::vector<std::pair<const char*, bool>> schemes = {{"http://a/x", true}, {"HTTPS://a", true},
        {"a/b:1", true}, {"ftp://a/x", false}, {"gopher://a:70/_GET", false}, {"file:///etc/passwd", false},
        {"javascript://x", false}, {"dict://a:11211/stat", false}};
    for (const auto& [url, ok] : schemes)
        EXPECT_EQ(IsHttpAddress(QString::fromLatin1(url)), ok) << url;
    const std::vector<std::pair<quint32, bool>> addresses = {{0x7F000001, true}, {0x7FFFFFFE, true},
        {0x00000000, true}, {0xA9FEA9FE, true}, {0x0A000001, false}, {0xC0A80102, false}, {0x08080808, false},
        {0xA9FD0001, false}, {0x80000001, false}};
    for (const auto& [a, local] : addresses)
        EXPECT_EQ(IsLocalOnlyAddress(a), local) << std::hex << a;
}

TEST(HttpAddress, HostTextsAndResolvedHostsOfThisMachine)
{
    // Every form the resolver reads as a number, and the names of this machine.
    const std::vector<std::pair<const char*, bool>> texts = {{"localhost", true}, {"LocalHost", true},
        {"cam.localhost", true}, {"127.0.0.1", true}, {"127.0.0.2", true}, {"127.1", true},
        {"2130706433", true}, {"0x7f000001", true}, {"0177.0.0.1", true}, {"0.0.0.0", true}, {"0", true},
        {"169.254.169.254", true}, {"10.0.0.1", false}, {"192.168.1.10", false}, {"cam.example", false},
        {"localhost.example", false}, {"", false}};
    for (const auto& [host, local] : texts)
        EXPECT_EQ(NamesLocalOnlyAddress(QString::fromLatin1(host)), local) << host;

    struct Case {
        const char* host;
        bool active;
        QStringList own;
        const char* address; // empty: refused
    };
    const std::vector<Case> cases = {
        {"127.1", true, {}, ""},
        {"localhost", true, {}, ""},
        {"169.254.1.1", true, {}, ""},
        {"127.1", true, {QStringLiteral("127.1")}, "127.0.0.1"},
        {"LOCALHOST", true, {QStringLiteral("localhost")}, "127.0.0.1"},
        {"10.1.2.3", true, {}, "10.1.2.3"},
        {"localhost", false, {}, "127.0.0.1"},
    };
    for (const Case& c : cases) {
        TFetchGuard guard;
        guard.active = c.active;
        guard.allowedHosts = c.own;
        QString why;
        const std::optional<QString> a = ResolveGuardedHost(QString::fromLatin1(c.host), guard, &why);
        EXPECT_EQ(a.value_or(QString()), QString::fromLatin1(c.address)) << c.host;
        EXPECT_EQ(why.isEmpty(), a.has_value()) << c.host;
    }
}

TEST_F(HttpCall, OnlyHttpAndHttpsAreFetchedAlsoAfterARedirect)
{
    HttpServer srv([](const HttpRequest& r, int) {
        const QByteArray target = r.requestLine.split(' ').value(1).mid(1);
        if (target == "ok")
            return ok("fine");
        // "/ftp" sends to ftp://..., "/gopher" to gopher://...
        return HttpReply(302, "Found", {}, {"Location: " + target + "://127.0.0.1/ok"});
    });
    const QString port = QString::number(srv.port());
    struct Case {
        QString url;
        int status;
        int requests;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("ftp://127.0.0.1:%1/ok").arg(port), -6, 0},
        {QStringLiteral("gopher://127.0.0.1:%1/ok").arg(port), -6, 0},
        {QStringLiteral("file:///etc/passwd"), -6, 0},
        {srv.url(QStringLiteral("/ftp")), -5, 1},
        {srv.url(QStringLiteral("/gopher")), -5, 1},
        {srv.url(QStringLiteral("/ok")), 1, 1},
    };
    for (const Case& c : cases) {
        const int before = srv.requests().size();
        THTTPcall call(config);
        EXPECT_EQ(run(call, c.url).status, c.status) << c.url.toStdString();
        EXPECT_EQ(srv.requests().size() - before, c.requests) << c.url.toStdString();
        if (c.status != 1)
            EXPECT_FALSE(call.errorText().isEmpty());
    }
}

TEST_F(HttpCall, AConfigurationAddressReachesNoLocalServiceButTheControllersOwn)
{
    HttpServer admin([](const HttpRequest&, int) { return ok("admin"); });
    HttpServer hop([&](const HttpRequest&, int) {
        return HttpReply(302, "Found", {},
            {"Location: http://localhost:" + QByteArray::number(admin.port()) + "/admin?x=1"});
    });
    struct Case {
        const char* what;
        QString url;
        bool guarded;
        QStringList own;
        int status;
        int adminRequests;
    };
    const QString adminUrl = QStringLiteral("http://127.0.0.1:%1/admin?x=1").arg(admin.port());
    const std::vector<Case> cases = {
        {"loopback by address", adminUrl, true, {}, -3, 0},
        {"loopback by name", QStringLiteral("http://localhost:%1/admin").arg(admin.port()), true, {}, -3, 0},
        {"link-local", QStringLiteral("http://169.254.169.254:%1/").arg(admin.port()), true, {}, -3, 0},
        {"a redirect to loopback from the controller's own host", hop.url(QStringLiteral("/img")), true,
            {QStringLiteral("127.0.0.1")}, -3, 0},
        {"the controller's own host", adminUrl, true, {QStringLiteral("127.0.0.1")}, 1, 1},
        {"an address not from a configuration", adminUrl, false, {}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = admin.requests().size();
        THTTPcall call(config);
        call.guard.active = c.guarded;
        call.guard.allowedHosts = c.own;
        EXPECT_EQ(run(call, c.url).status, c.status);
        EXPECT_EQ(admin.requests().size() - before, c.adminRequests);
    }
}

TEST_F(HttpCall, ATrickledReplyEndsTheCallInItsTime)
{
    config.httpCallDeadlineMs = 1500;
    // A byte every 100 ms of the clock, well within each wait (3 s).
    PacedPeer trickle;
    Server peer([&](Conn& conn) {
        HttpRequest r;
        if (ReadHttpRequest(conn, r) && conn.write("HTTP/1.1 200 OK\r\nX-Pad: "))
            trickle.serve([&] { return conn.write("a"); });
    });
    auto clock = std::make_shared<TLinkManualClock>();
    const qint64 start = clock->nowMs();
    THTTPcall call(config, nullptr, clock);
    int status = 0;
    call.OnFinished = [&](THTTPcall*, int st, int, bool, const QString&) { status = st; };
    call.Connect(QStringLiteral("http://127.0.0.1:%1/x").arg(peer.port()), false);
    const bool ended = TrickleUntil(*clock, trickle, [&] { return status != 0; });
    if (!ended)
        call.Disconnect();
    EXPECT_TRUE(ended) << "the trickle held the call";
    EXPECT_EQ(status, -3);
    EXPECT_LT(clock->nowMs() - start, 10000);
    peer.stop();
}
